// OstrakGameHistoryProfileData: the profile's history of the games this
// player started (timeline, location pack, shelter setup and dweller set of
// each, at most 100, oldest first), the progress counter from which the
// profile derives the unlocked scenario tier, and the flags that let the
// rating prompt appear at most once on day 7 and once on day 12. Reflected
// with class version 2 ("AnniversaryInfo" since version 2). Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Ostrak/Flow/OstrakGameSetup.h"

class OstrakGameHistoryProfileData : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakGameHistoryProfileData)
public:
    static constexpr int MAX_GAMES = 100;
    enum : uint32_t
    {
        RATE_FLAG_DAY_7 = 1,
        RATE_FLAG_DAY_12 = 2,
    };

    OstrakGameHistoryProfileData() = default;
    ~OstrakGameHistoryProfileData() override = default;
    OstrakGameHistoryProfileData(const OstrakGameHistoryProfileData&) = delete;
    OstrakGameHistoryProfileData& operator=(const OstrakGameHistoryProfileData&) = delete;

    // Empty history, counter 0, AnniversaryInfo false; the rating flags stay.
    void Reset();
    // Day 0 records the running game's setup (unless all its names are
    // empty); the day before MinDaysToStoreGameHistory raises a flag.
    void OnDayBegin(uint32_t day);
    void OnDayBegin(uint32_t day, const OstrakGameSetupInfo& info);
    // Appends the names; past 100 records the oldest goes.
    void AddGame(const OstrakGameSetupInfo& info);
    // Day 7 and day 12 each ask for the rating prompt once per profile.
    void CheckRatePrompt(uint32_t day);
    void SetRelevantGamesCount(int32_t count) { RelevantGamesCount = count; }
    int32_t CountGamesWithLocationPack(const NameString& pack) const;
    // The history on the game channel.
    void Print() const;

    // The compact binary form (the caller frees the CountedMalloc buffer);
    // null with size 0 when there is nothing to write.
    char* Serialize(uint32_t& size);
    // False, with the record reset, when the bytes do not hold one record.
    bool Deserialize(const char* data, uint32_t size);

    bool IsStoreDayReached() const { return StoreDayReached; }

    int32_t RelevantGamesCount = 0;
    DynArray<OstrakGameSetupInfo> GameInfoHistory;
    uint32_t iRateFlag = 0;
    bool AnniversaryInfo = false;  // since version 2

private:
    bool StoreDayReached = false;  // not saved
};
