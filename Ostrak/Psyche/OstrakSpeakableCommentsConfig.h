// OstrakSpeakableCommentsConfig: the dwellers' comments on items, story items and peeping. Loaded from "common/OstrakCommentsConfig.bin".
// It holds the numbered comment packages from which an item entity draws a
// line when a script asks a dweller to comment on it (the picker lives in
// the item entity), and one comment timeline per scenario timeline. The
// timelines are loaded; the handlers that speak their lines do not react yet.
// Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIRegistration.h"
#include "Ostrak/Data/OstrakConfigBase.h"

class Entity;
class OstrakDiaryEntry;
class OstrakGameEntity;

// A line of a comment package (also the general comments' element). Every
// comment entry begins with the text, the quest event (constructed as
// "default") and the quest event group.
struct OstrakSpeakableCommentEntryBase
{
    NameString Text;
    NameString Event = NameString("default");
    NameString EventGroup;

    RTTI_DECLARE_RECORD(OstrakSpeakableCommentEntryBase)
};

// A line valid from one day to another, both included.
struct OstrakTimeDependantSpeakableCommentEntry : OstrakSpeakableCommentEntryBase
{
    int32_t ValidFrom = 0;
    int32_t ValidTo = 0;

    RTTI_DECLARE_RECORD(OstrakTimeDependantSpeakableCommentEntry)
};

// A line tied to a named state.
struct OstrakStateDependantSpeakableCommentEntry : OstrakSpeakableCommentEntryBase
{
    NameString StateName;

    RTTI_DECLARE_RECORD(OstrakStateDependantSpeakableCommentEntry)
};

// One numbered pool of lines; items name it by their "Speak package Id".
struct OstrakSpeakableCommentPackageEntry
{
    DynArray<OstrakTimeDependantSpeakableCommentEntry> TimeComments;
    DynArray<OstrakStateDependantSpeakableCommentEntry> StateComments;
    DynArray<OstrakSpeakableCommentEntryBase> GeneralComments;
    int32_t PackageId = 0;

    RTTI_DECLARE_RECORD(OstrakSpeakableCommentPackageEntry)
};

// The line said when a story item is used.
struct OstrakStoryItemCommentEntry : OstrakSpeakableCommentEntryBase
{
    NameString StoryItemName;

    RTTI_DECLARE_RECORD(OstrakStoryItemCommentEntry)
};

// A one-shot line for holding an item, with an optional quest event.
struct OstrakOnItemFindCommentEntry : OstrakSpeakableCommentEntryBase
{
    NameString ItemName;
    bool Active = true;

    RTTI_DECLARE_RECORD(OstrakOnItemFindCommentEntry)
};

// A one-shot line for using, opening or peeping at an entity.
struct OstrakOnItemUseCommentEntry : OstrakSpeakableCommentEntryBase
{
    NameString ItemName;
    bool Active = true;

    RTTI_DECLARE_RECORD(OstrakOnItemUseCommentEntry)
};

// A named dweller's line for a kind of diary entry.
struct OstrakOnEventCommentEntry : OstrakSpeakableCommentEntryBase
{
    NameString EventName;  // the diary entry kind
    NameString DwellerName;

    RTTI_DECLARE_RECORD(OstrakOnEventCommentEntry)
};

// A one-shot line for a dweller entering a named trigger.
struct OstrakOnTriggerCommentEntry : OstrakSpeakableCommentEntryBase
{
    NameString Tag;
    NameString TriggerName;
    NameString DwellerName;  // personal name; empty: any dweller
    bool Active = true;

    RTTI_DECLARE_RECORD(OstrakOnTriggerCommentEntry)
};

// The lines of one scenario timeline (class version 2: the peep lines).
struct OstrakCommentTimeline
{
    NameString Timeline;
    DynArray<OstrakStoryItemCommentEntry> StoryItemComments;
    DynArray<OstrakOnItemFindCommentEntry> OnItemFindComments;
    DynArray<OstrakOnItemUseCommentEntry> OnItemUseComments;
    DynArray<OstrakOnItemUseCommentEntry> OnPeepActionComments;
    DynArray<OstrakOnEventCommentEntry> OnEventComments;
    DynArray<OstrakOnTriggerCommentEntry> OnTriggerComments;

    RTTI_DECLARE_RECORD(OstrakCommentTimeline)
};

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
    // Releases the packages and the timelines.
    void Clear() override;

    // The first package of that id; null when none has it.
    const OstrakSpeakableCommentPackageEntry* FindPackage(int32_t packageId) const;

    // A diary entry offered to a dweller's comments (the timelines' lines do
    // not react yet).
    void OnEvent(OstrakGameEntity* dweller, OstrakDiaryEntry* entry) { (void)dweller, (void)entry; }
    // A dweller used a story item, peeped at an entity or used an action
    // item: the comment timeline of the running game would pick the
    // dweller's line; nothing is said yet.
    void OnStoryItemUse(OstrakGameEntity* dweller, Entity* storyItem) { (void)dweller, (void)storyItem; }
    void OnPeepAction(OstrakGameEntity* dweller, Entity* entity) { (void)dweller, (void)entity; }
    void OnItemUse(OstrakGameEntity* dweller, Entity* item) { (void)dweller, (void)item; }
    // A dweller closed the inventory of a searched entity: the timeline's
    // line on what was found would be picked; nothing is said yet.
    void OnItemFind(OstrakGameEntity* dweller, Entity* searched) { (void)dweller, (void)searched; }
    // The dweller who waits to say a comment says it with priority 1000; the
    // waiting comment is dropped either way (none waits yet: the timelines
    // that leave comments waiting do not speak yet).
    void SpeakPendingComment() {}
    // A character entered a trigger (nothing reacts yet).
    void OnTrigger(const NameString& characterName, const NameString& triggerName)
    {
        (void)characterName, (void)triggerName;
    }

    DynArray<OstrakSpeakableCommentPackageEntry> Comments;
    DynArray<OstrakCommentTimeline> Timelines;
};

extern OstrakSpeakableCommentsConfig gOstrakSpeakableCommentsConfig;
