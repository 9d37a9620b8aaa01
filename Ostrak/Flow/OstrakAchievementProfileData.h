// OstrakAchievementProfileData: the achievement bookkeeping kept in the
// player's profile: the progress counters of the achievements that take more
// than one step, the candidate lists of the end-of-game checks and the
// charity graffiti collected. Reflected with class version 2: the two
// graffiti properties appeared in version 2, so a record stored before them
// leaves them at their defaults (NewHelvinGraffiti true, nothing collected).
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"

class OstrakAchievementProfileData : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakAchievementProfileData)
public:
    OstrakAchievementProfileData() = default;
    ~OstrakAchievementProfileData() override = default;
    OstrakAchievementProfileData(const OstrakAchievementProfileData&) = delete;
    OstrakAchievementProfileData& operator=(const OstrakAchievementProfileData&) = delete;

    // Back to the construction defaults.
    void Reset();
    // Adds a charity graffiti to the collection: true when it was new. A
    // graffiti met again while the collection is complete unlocks the
    // collection achievement, as does the graffiti that completes it.
    bool AddHelvinGraffiti(const NameString& name);

    // The compact binary form of the record (two passes: measure, then
    // write); the caller frees the CountedMalloc buffer. Null with size 0
    // when there is nothing to write.
    char* Serialize(uint32_t& size);
    // Reads a record written by Serialize (or an older version of it); false,
    // with the record reset, when the bytes do not hold one whole record.
    bool Deserialize(const char* data, uint32_t size);

    bool WinterStarted = false;
    uint32_t FirstDayOfWinter = 0;
    uint32_t RadioUsageCounter = 0;
    DynArray<NameString> StoryItems;
    DynArray<NameString> BrokenCandidates;
    DynArray<NameString> WoundedCandidates;
    DynArray<NameString> IllCandidates;
    DynArray<NameString> DwellersWarmMeal;
    DynArray<NameString> InitDwellersNames;
    DynArray<NameString> DwellersCoffeStimulants;
    DynArray<NameString> DwellersCigaretteStimulants;
    DynArray<NameString> VisitedLocationNames;
    bool NewHelvinGraffiti = true;              // since version 2
    DynArray<NameString> UnlockedHelvinGraffiti;  // since version 2
};
