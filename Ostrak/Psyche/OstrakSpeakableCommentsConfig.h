// OstrakSpeakableCommentsConfig: the dwellers' comments on items, story items and peeping. Loaded from "common/OstrakCommentsConfig.bin".
// The configuration takes its place in the game delegate's table with its
// file and editor names; its records join it together with the code that
// reads them, so for now it registers no properties and Clear has nothing to
// empty.
#pragma once

#include "Core/RTTIRegistration.h"
#include "Core/NameString.h"
#include "Ostrak/Data/OstrakConfigBase.h"

class Entity;
class OstrakDiaryEntry;
class OstrakGameEntity;

class OstrakSpeakableCommentsConfig : public OstrakConfigBase
{
    RTTI_DECLARE_CLASS(OstrakSpeakableCommentsConfig)
public:
    OstrakSpeakableCommentsConfig() = default;
    ~OstrakSpeakableCommentsConfig() override = default;
    OstrakSpeakableCommentsConfig(const OstrakSpeakableCommentsConfig&) = delete;
    OstrakSpeakableCommentsConfig& operator=(const OstrakSpeakableCommentsConfig&) = delete;

    const char* GetConfigName() const override { return "OstrakCommentsConfig"; }
    const char* GetDisplayName() const override { return "Ostrak Comments Config"; }
    void Clear() override {}

    // A diary entry offered to a dweller's comments (none are loaded yet, so
    // nothing reacts).
    void OnEvent(OstrakGameEntity* dweller, OstrakDiaryEntry* entry) { (void)dweller, (void)entry; }
    // A dweller used a story item, peeped at an entity or used an action
    // item: the comment timeline of the running game picks the dweller's
    // line. Without a comment timeline (none are loaded yet) nothing is said.
    void OnStoryItemUse(OstrakGameEntity* dweller, Entity* storyItem) { (void)dweller, (void)storyItem; }
    void OnPeepAction(OstrakGameEntity* dweller, Entity* entity) { (void)dweller, (void)entity; }
    void OnItemUse(OstrakGameEntity* dweller, Entity* item) { (void)dweller, (void)item; }
    // A character entered a trigger (nothing reacts yet).
    void OnTrigger(const NameString& characterName, const NameString& triggerName)
    {
        (void)characterName, (void)triggerName;
    }
};

extern OstrakSpeakableCommentsConfig gOstrakSpeakableCommentsConfig;
