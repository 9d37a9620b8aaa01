// OstrakGameLogProfileData: the profile's log of playthroughs: for each game
// its scenario and location pack, the days it lasted, whether it ended and
// whether the war was survived. The scenario selector reads a scenario's
// best record from it, and the profile derives its tier progress from it.
// Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Ostrak/Data/OstrakConfigBase.h"

struct OstrakGameSetupInfo;

struct OstrakPlaythroughInfo
{
    NameString ScenarioName;
    NameString LocationPackName;
    uint32_t DaysSurvived = 0;
    bool SurvivedTheWar = false;
    bool Finished = false;
    DynArray<OstrakKeyValueNameString> AdditionalData;

    RTTI_DECLARE_RECORD(OstrakPlaythroughInfo)
};

class OstrakGameLogProfileData : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakGameLogProfileData)
public:
    static constexpr int MAX_PLAYTHROUGHS = 100;

    OstrakGameLogProfileData() = default;
    ~OstrakGameLogProfileData() override = default;
    OstrakGameLogProfileData(const OstrakGameLogProfileData&) = delete;
    OstrakGameLogProfileData& operator=(const OstrakGameLogProfileData&) = delete;

    void Reset() { Playthroughs.Reset(); }
    // At 100 or more records first removes one of the first scenario seen
    // twice (the unfinished one, or the one with fewer days); then appends a
    // record of the running game's (or the given) setup.
    void AddPlaythrough();
    void AddPlaythrough(const OstrakGameSetupInfo& info);
    // Adds a record first when the log is empty.
    void SetDaysSurvived(uint32_t day);
    // Finishes the last record; an empty log gets a record first.
    void FinishPlaythrough(bool survived);
    // The first record of the scenario that survived the war, else the one
    // with the most days (a finished one beats an unfinished one with more);
    // null when the scenario has no record.
    const OstrakPlaythroughInfo* FindFinishedPlaythrough(const NameString& scenario) const;

    char* Serialize(uint32_t& size);
    bool Deserialize(const char* data, uint32_t size);

    DynArray<OstrakPlaythroughInfo> Playthroughs;
};
