// OstrakVisitsSystemConfig: the neighbours who knock on the shelter door. It
// holds the visit types with their daily points, every visit definition, the
// visit groups a story's timeline selects, and the initial states of dwellers
// who join through a visit. Loaded from "common/OstrakVisitsConfig.bin";
// read-only after loading. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIRegistration.h"
#include "Ostrak/Data/OstrakConfigBase.h"
#include "Ostrak/Visits/OstrakVisitsSystemEntries.h"

// The daily points of one visit type; its position in the configuration's
// list is its Priority (lower is preferred).
class OstrakVisitTypeInfo : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakVisitTypeInfo)
public:
    OstrakVisitTypeInfo() = default;
    ~OstrakVisitTypeInfo() override = default;

    virtual const char* GetClassName() const { return "OstrakVisitTypeInfo"; }
    // The points of one day; takes one draw of the shared generator (none for
    // a Helper type below the configuration's least overall state).
    virtual float GetDailyPoints();

    uint32_t Type = OSTRAK_VISIT_HELPER;
    float DailyPointsGain = 0.0f;
    float DailyPointsRandMin = 0.0f;
    float DailyPointsRandMax = 0.0f;
    uint32_t Priority = 0;
};

// A Dweller type whose fixed gain depends on the shelter's head count.
class OstrakVisitTypeDwellerJoinInfo : public OstrakVisitTypeInfo
{
    RTTI_DECLARE_CLASS(OstrakVisitTypeDwellerJoinInfo)
public:
    const char* GetClassName() const override { return "OstrakVisitTypeDwellerJoinInfo"; }
    float GetDailyPoints() override;

    DynArray<float> DailyPointGainsWithDwellers;
};

struct OstrakVisitEntryInGroup
{
    NameString Name;
    NameString ValidFromEnterTrigger;
    NameString ValidFromEvent;
    NameString RequiredNPCAlive;
    int32_t FixedDaysAfterPassRequirments = -1;
    int32_t ValidFromDay = -1;
    int32_t ValidToDay = -1;
    bool ExactDay = false;

    RTTI_DECLARE_RECORD(OstrakVisitEntryInGroup)
};

struct OstrakVisitEntryGroup
{
    NameString Name;
    DynArray<OstrakVisitEntryInGroup> Visits;

    RTTI_DECLARE_RECORD(OstrakVisitEntryGroup)
};

// Initial states of joining dwellers: by day range, equally likely variants
// of parameter values applied together.
struct OstrakJoiningDwellerInitialStateVariantParamEntry
{
    NameString Param;
    float ParamValue = 0.0f;

    RTTI_DECLARE_RECORD(OstrakJoiningDwellerInitialStateVariantParamEntry)
};

struct OstrakJoiningDwellerInitialStateVariantEntry
{
    DynArray<OstrakJoiningDwellerInitialStateVariantParamEntry> Params;

    RTTI_DECLARE_RECORD(OstrakJoiningDwellerInitialStateVariantEntry)
};

struct OstrakJoiningDwellerInitialStateEntry
{
    int32_t DayFrom = 0;
    int32_t DayTo = 1;
    DynArray<OstrakJoiningDwellerInitialStateVariantEntry> Variants;

    // Negative bounds are open.
    bool Contains(int32_t day) const
    {
        return (DayFrom < 0 || DayFrom <= day) && (DayTo < 0 || day <= DayTo);
    }

    RTTI_DECLARE_RECORD(OstrakJoiningDwellerInitialStateEntry)
};

class OstrakVisitsSystemConfig : public OstrakConfigBase
{
    RTTI_DECLARE_CLASS(OstrakVisitsSystemConfig)
public:
    OstrakVisitsSystemConfig() = default;
    ~OstrakVisitsSystemConfig() override;
    OstrakVisitsSystemConfig(const OstrakVisitsSystemConfig&) = delete;
    OstrakVisitsSystemConfig& operator=(const OstrakVisitsSystemConfig&) = delete;

    const char* GetConfigName() const override { return "OstrakVisitsConfig"; }
    const char* GetDisplayName() const override { return "Ostrak Visits Config"; }
    // Deletes the owned types and visits and empties every list; the scalar
    // settings keep their values.
    void Clear() override;
    void PreloadTemplates() override;
    void CollectResourceNames(DynArray<NameString>& names) override;
    // Each visit type's Priority becomes its position in VisitTypes.
    void OnAfterDeserialize(uint32_t flags) override;

    // First match in list order, or null.
    OstrakVisitTypeInfo* GetVisitTypeInfo(uint32_t type) const;
    const OstrakVisitEntryGroup* FindVisitGroup(const NameString& name) const;
    OstrakVisitEntry* FindVisitEntry(const NameString& name) const;
    // The first initial-state entry whose day range holds the day, or null.
    const OstrakJoiningDwellerInitialStateEntry* FindInitialState(int32_t day) const;

    DynArray<OstrakVisitTypeInfo*> VisitTypes;
    DynArray<OstrakVisitEntryGroup> VisitGroups;
    DynArray<OstrakVisitEntry*> Visits;
    float DailyPointsVisitTreshold = 1.0f;
    uint32_t SpawnHourMin = 8;
    uint32_t SpawnHourMax = 10;
    NameString SpawnPointEntityName;
    bool DebugMode = false;
    float MinOverallStateForHelpers = 3.0f;
    uint32_t MinDaysBetweenHelpers = 5;
    float FollowingStoryVisitProbability = 0.7f;
    float NewStoryVisitProbability = 0.1f;
    float SimpleQuestVisitProbability = 0.2f;
    uint32_t DefaultDepression = 0;
    DynArray<OstrakJoiningDwellerInitialStateEntry> JoiningDwellersInitialStates;
};

extern OstrakVisitsSystemConfig gOstrakVisitsSystemConfig;
