// QVOstrakGamerProfile: the game's player profile, kept in the profile's
// local files. It carries the achievement record, the game history (the
// games started, from which the unlocked scenario tier follows) and the game
// log of playthroughs; the saved games and the cloud copies join it with the
// code that fills them.
//
// "narrelachievements_cloud_release": record id 0xBCEB222D, version the
// layout signature of OstrakAchievementProfileData, the record's compact
// binary form as payload. Game thread only.
#pragma once

#include <cstdint>

#include "Engine/Framework/GamerProfile.h"
#include "Ostrak/Flow/OstrakAchievementProfileData.h"
#include "Ostrak/Flow/OstrakGameHistoryProfileData.h"
#include "Ostrak/Flow/OstrakGameLogProfileData.h"

class QVOstrakGamerProfile : public LocalGamerProfile
{
    RTTI_DECLARE_CLASS(QVOstrakGamerProfile)
public:
    static constexpr uint32_t ACHIEVEMENTS_RECORD_ID = 0xBCEB222Du;
    static const char* const ACHIEVEMENTS_FILE_NAME;

    QVOstrakGamerProfile() = default;
    ~QVOstrakGamerProfile() override = default;
    QVOstrakGamerProfile(const QVOstrakGamerProfile&) = delete;
    QVOstrakGamerProfile& operator=(const QVOstrakGamerProfile&) = delete;

    const char* GetLuaClassName() const override { return "QVOstrakGamerProfile"; }
    // The engine profile's initialisation; on success the records are read.
    bool Init(const NameString& profileName, uint32_t extra = 0) override;
    void ResetData() override;
    void LoadData() override;

    // Reads the newest local copy of the achievement record; false, with the
    // record reset, when none is readable.
    bool LoadAchievements();
    // Queues the write of the achievement record; false when not initialised
    // or when there is nothing to write.
    bool SaveAchievements();

    OstrakAchievementProfileData& GetAchievementData() { return Achievements; }
    OstrakGameHistoryProfileData& GetGameHistory() { return GameHistory; }
    const OstrakGameHistoryProfileData& GetGameHistory() const { return GameHistory; }
    OstrakGameLogProfileData& GetGameLog() { return GameLog; }

    // The index of the first threshold of the main parameters'
    // ComplicationTierMaxGamesPlayed above the history's RelevantGamesCount,
    // or the number of thresholds.
    int32_t GetUnlockedComplicationTier() const;
    // A new game begins: the saved games go and the game log gets a record
    // of the running game.
    void ClearSavesAndAddPlaythrough();
    // A continued game applies the current save (none is kept yet).
    void LoadCurrentSave() {}
    // The end of a game finishes the game log's last record.
    void UpdateGameLogEnding(bool survived) { GameLog.FinishPlaythrough(survived); }
    void PrintGameHistory() const { GameHistory.Print(); }

    // The stamp of the achievement record's copies, shared by every profile.
    static uint32_t AchievementsStamp;

private:
    OstrakAchievementProfileData Achievements;
    OstrakGameHistoryProfileData GameHistory;
    OstrakGameLogProfileData GameLog;
};
