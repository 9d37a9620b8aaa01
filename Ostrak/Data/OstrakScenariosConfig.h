// OstrakScenariosConfig: the catalogue every new game is assembled from
// (gOstrakScenariosConfig, "common/OstrakScenariosConfig.bin"): the
// scenarios and what they name - shelter setups, dweller sets, timelines,
// the presentation of major events, the night raid rules and the two
// seasonal steal tables - plus the shelter scene's spawn points. Records
// refer to each other by exact interned names; nothing is resolved at load
// time, and every lookup returns the first match or null, silently.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIRegistration.h"
#include "Core/Vector.h"
#include "Ostrak/Data/OstrakConfigBase.h"
#include "Ostrak/Data/OstrakInitialSetup.h"
#include "Ostrak/Data/OstrakStealTable.h"
#include "Ostrak/Data/OstrakTimelineDef.h"
#include "Ostrak/Shelter/OstrakShelterAttackConfig.h"

struct OstrakScenarioDef
{
    NameString Name;
    int32_t ComplicationTier = 0;
    NameString DwellerSetName;
    NameString HomeSceneName;
    NameString LocationPackName;
    NameString ShelterSetupName;
    DynArray<NameString> TimelineNames;
    NameString TextureName;
    // x = tile column, y = tile row, z = tile columns, w = tile rows.
    Vector TextureTileData = Vector(0.0f, 0.0f, 1.0f, 1.0f);

    RTTI_DECLARE_RECORD(OstrakScenarioDef)
};

// A shelter setup and a dweller set that belong together (registered only).
struct OstrakInitialSetupIdPair
{
    uint32_t ComplicationTier = 0;
    NameString ShelterSetupName;
    NameString DwellerSetName;

    RTTI_DECLARE_RECORD(OstrakInitialSetupIdPair)
};

class OstrakScenariosConfig : public OstrakConfigBase
{
    RTTI_DECLARE_CLASS(OstrakScenariosConfig)
public:
    OstrakScenariosConfig();
    ~OstrakScenariosConfig() override;
    OstrakScenariosConfig(const OstrakScenariosConfig&) = delete;
    OstrakScenariosConfig& operator=(const OstrakScenariosConfig&) = delete;

    const char* GetConfigName() const override { return "OstrakScenariosConfig"; }
    const char* GetDisplayName() const override { return "Ostrak Scenarios Config"; }
    // Every list emptied, the count 0, the layer parent empty, the raid
    // rules emptied ("Enabled" stays).
    void Clear() override;
    // Prefetches every template of every dweller set, in order.
    void PreloadTemplates() override;
    // Appends the non-empty pictures of the major events, then the texture
    // of every scenario (empty ones too).
    void CollectResourceNames(DynArray<NameString>& names) override;
    // Sorts the Summer, then the Winter steal table by priority.
    void OnAfterDeserialize(uint32_t flags) override;

    OstrakScenarioDef* FindScenario(const NameString& name) const;
    OstrakTimelineDef* FindTimeline(const NameString& name) const;
    OstrakInitialShelterSetup* FindShelterSetup(const NameString& name) const;
    OstrakInitialDwellerSet* FindDwellerSet(const NameString& name) const;
    OstrakMajorEventDefinition* FindMajorEventDefinition(uint32_t majorEventId) const;
    OstrakShelterAttackRuleSet* FindShelterAttackRuleSet(const NameString& name) const;

    // The base list is [0, end) and the story-pack list [begin, size): a
    // count of 0 makes both lists every scenario; a count above the number
    // of scenarios counts as that number.
    int GetClassicScenariosEnd() const;
    int GetStoryPackScenariosBegin() const;

    int32_t ClassicScenariosCount = 0;
    DynArray<OstrakScenarioDef> Scenarios;
    NameString ShelterInitialSetupLayerParent;
    DynArray<NameString> ShelterSpawnPoints;
    DynArray<NameString> ShelterChildrenSpawnPoints;
    DynArray<OstrakInitialShelterSetup> ShelterSetups;
    DynArray<OstrakInitialDwellerSet> DwellerSets;
    DynArray<OstrakTimelineDef> Timelines;
    DynArray<OstrakMajorEventDefinition> MajorEventsDefinitions;
    OstrakShelterAttackConfig ShelterAttackConfig;
    OstrakGlobalStealTable Winter;
    OstrakGlobalStealTable Summer;
};

extern OstrakScenariosConfig gOstrakScenariosConfig;
