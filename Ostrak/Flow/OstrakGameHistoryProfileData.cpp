/*
 * Keeps a profile's list of started games and its rating prompt flags, and registers them as
 * properties so that the record helper can write and read them. The beginning of day 0 hands the
 * game's setup to AddGame, which trims the list from the front. CheckRatePrompt works on bits of
 * its own that Reset leaves alone. StoreDayReached is not registered, so it lives only in memory.
 */
#include "Ostrak/Flow/OstrakGameHistoryProfileData.h"

#include "Core/GameConsole.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Framework/LUAConfigHelper.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakProfileRecordIO.h"

RTTIPropertyManager* OstrakGameHistoryProfileData::GetPropertyManager() const { return BuildPropertyManager(); }
RTTI_IMPLEMENT_BUILDER(OstrakGameHistoryProfileData, (void)0, "RTTIPropertiesBase",
                       "The games a player profile started",
                       (manager->CreateFunction = &RTTIRegistration::Create<OstrakGameHistoryProfileData>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakGameHistoryProfileData>,
                        manager->SetClassVersion(2)))

void OstrakGameHistoryProfileData::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakGameHistoryProfileData C;
    m->AddIntProperty("RelevantGamesCount", &C::RelevantGamesCount, 0, nullptr,
                      "Progress counter of the unlocked scenario tier");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakGameSetupInfo>>(
        "GameInfoHistory", &C::GameInfoHistory, 0, nullptr, "One record per game started, oldest first");
    m->AddMemberProperty<RTTIPropertyUnsigned>("iRateFlag", &C::iRateFlag, 0, nullptr,
                                               "Rating prompts asked: 1 day 7, 2 day 12");
    m->AddBoolProperty("AnniversaryInfo", &C::AnniversaryInfo, 0, nullptr, "Stored and reset with the history");
    // Applies to the property added just before it, so it has to stay directly behind
    // AnniversaryInfo; a property inserted between them would take the version instead.
    m->SetLastPropertyVersion(2);
}

void OstrakGameHistoryProfileData::Reset()
{
    RelevantGamesCount = 0;
    GameInfoHistory.Reset();
    AnniversaryInfo = false;
    StoreDayReached = false;
}

void OstrakGameHistoryProfileData::OnDayBegin(uint32_t day) { OnDayBegin(day, gOstrakGlobalState.GameSetup.Info); }

void OstrakGameHistoryProfileData::OnDayBegin(uint32_t day, const OstrakGameSetupInfo& info)
{
    // With a minimum of 4, day 3 raises the flag. The 64-bit arithmetic matters for a minimum of
    // 0: the target becomes -1, which no unsigned day equals, where 32-bit unsigned arithmetic
    // would wrap to 4294967295. The test stands before the return below because the day is usually
    // not 0.
    if (int64_t(day) == int64_t(gOstrakMainParams.MinDaysToStoreGameHistory) - 1)
        StoreDayReached = true;
    if (day != 0)
        return;
    // One name that is set is enough to record the game.
    if (info.TimelineName.GetText() || info.LocationPackName.GetText() || info.InitialShelterSetupName.GetText() ||
        info.InitialDwellerSetName.GetText())
        AddGame(info);
}

void OstrakGameHistoryProfileData::AddGame(const OstrakGameSetupInfo& info)
{
    // Only the four names are copied; any other field of the record keeps its default, so later
    // readers of the history cannot rely on more than these.
    OstrakGameSetupInfo record;
    record.TimelineName = info.TimelineName;
    record.LocationPackName = info.LocationPackName;
    record.InitialShelterSetupName = info.InitialShelterSetupName;
    record.InitialDwellerSetName = info.InitialDwellerSetName;
    GameInfoHistory.Add(record);
    // Adding comes first, so the list briefly holds 101 records before the oldest, at index 0, is
    // dropped.
    if (GameInfoHistory.Size() > MAX_GAMES)
        GameInfoHistory.Remove(0);
}

void OstrakGameHistoryProfileData::CheckRatePrompt(uint32_t day)
{
    uint32_t flag = 0;
    if (day == 7)
        flag = RATE_FLAG_DAY_7;
    else if (day == 12)
        flag = RATE_FLAG_DAY_12;
    // Other days leave the flag 0 and stop here. After the day 7 prompt iRateFlag is 1; on day 12
    // the flag is 2, 1 & 2 is 0, so the prompt shows and iRateFlag becomes 3. A second day 12 then
    // stops here.
    if (!flag || (iRateFlag & flag))
        return;
    iRateFlag |= flag;
    LUAConfigHelper::DisplayRatePrompt();
}

// Counts repeated games separately, but only among the records still kept: a game pushed out by
// the limit no longer counts.
int32_t OstrakGameHistoryProfileData::CountGamesWithLocationPack(const NameString& pack) const
{
    int32_t count = 0;
    for (const OstrakGameSetupInfo& info : GameInfoHistory)
        if (info.LocationPackName == pack)
            ++count;
    return count;
}

void OstrakGameHistoryProfileData::Print() const
{
    const char* const separator = "=== === === === === === === ==== === === === === === === ===";
    GameConsole::Print(1, 4, "=== === === === === === GAME HISTORY === === === === === ===");
    GameConsole::Print(1, 4, "Played [%d] Games", GameInfoHistory.Size());
    for (const OstrakGameSetupInfo& info : GameInfoHistory)
    {
        GameConsole::Print(1, 4, "%s", separator);
        GameConsole::Print(1, 4, "Location Pack: [%s]", info.LocationPackName.GetTextSafe());
        GameConsole::Print(1, 4, "Timeline:      [%s]", info.TimelineName.GetTextSafe());
        GameConsole::Print(1, 4, "ShelterSetup:  [%s]", info.InitialShelterSetupName.GetTextSafe());
        GameConsole::Print(1, 4, "DwellerSet:    [%s]", info.InitialDwellerSetName.GetTextSafe());
    }
    GameConsole::Print(1, 4, "%s", separator);
}

char* OstrakGameHistoryProfileData::Serialize(uint32_t& size) { return OstrakProfileRecordIO::Serialize(*this, size); }

bool OstrakGameHistoryProfileData::Deserialize(const char* data, uint32_t size)
{
    return OstrakProfileRecordIO::Deserialize(*this, data, size, [this] {
        // Reset keeps the rating flags, so they are cleared separately here; otherwise the bits of
        // the previous contents would outlast the reset and hold back prompts.
        Reset();
        iRateFlag = 0;
    });
}
