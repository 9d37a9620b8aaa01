// OstrakPersonalityComponent: the source of a character's personal record.
// Whoever needs a character's names, biography texts, portraits, sex, group
// tags or GUID sends it OSTRAK_EVENT_GETPERSONALINFO (full record) or
// OSTRAK_EVENT_GETPERSONALINFO_SIMPLE (without the group tags). It answers
// whether another character shares one of its groups, registers the
// character in the diary when it joins a scene, and carries the end-of-story
// choice of the story episode. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/Vector.h"
#include "Ostrak/Entities/OstrakComponentBase.h"

class OstrakPersonalInfo;

class OstrakPersonalityComponentConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakPersonalityComponentConfig)
public:
    OstrakPersonalityComponentConfig();
    ~OstrakPersonalityComponentConfig() override = default;

    const char* GetClassName() const override { return "OstrakPersonalityComponentConfig"; }
    OstrakComponent* CreateComponent() override;
    // The template's preparation: PreloadPortraits.
    void PrefetchDependencies() override { PreloadPortraits(); }
    // Loads the three portrait textures, blocking, when the game delegate's
    // texture preloading is on; nothing otherwise.
    void PreloadPortraits();

    NameString Name;
    NameString ProtectorName;        // since version 2
    DynArray<uint16_t> CustomName;   // UTF-16 code units
    uint32_t Sex = 0;                // 0 "Male", 1 "Female"
    DynArray<NameString> GroupTags;
    NameString SkillsTxt;
    NameString DeathNote;
    NameString Bio;
    NameString BioLogID;
    NameString PortraitTextureName;
    NameString PortraitEyesClosedTextureName;
    Vector PortraitTextureTileData;
    NameString PortraitWithProtectorTextureName;  // since version 2
    Vector PortraitWithProtectorTextureTileData;  // since version 2
};

class OstrakPersonalityComponent : public OstrakComponent
{
    RTTI_DECLARE_CLASS(OstrakPersonalityComponent)
public:
    explicit OstrakPersonalityComponent(OstrakPersonalityComponentConfig* config = nullptr);
    ~OstrakPersonalityComponent() override = default;

    const char* GetClassName() const override { return "OstrakPersonalityComponent"; }
    // Registers the events, then adds the character to the diary unless the
    // diary knows its Name.
    void OnAddToHost(OstrakComponentHost* host) override;
    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;
    // The configuration's Lua class, when it names one, hears of the adding
    // and the removal.
    bool HasLuaHooks() const override { return GetConfig() && !GetConfig()->LuaClassName.IsEmpty(); }

    void FillPersonalInfo(OstrakPersonalInfo& record, bool simple) const;
    // Opens the "MessageBox" panel of the end-of-story decision.
    void OpenEndGameDecision();
    // The answer (0 OK, 1 Yes, 2 No); nothing without a host.
    void OnEndGameDecision(int button);

private:
    const OstrakPersonalityComponentConfig* GetPersonalityConfig() const;
};
