// QVOstrakGamerProfile: the game's player profile with its four records:
// the saved games, the game history (the games started, from which the
// unlocked scenario tier follows), the game log of playthroughs and the
// achievement record. Each is kept twice: in the profile's local files
// (stamped copies; version word the record's layout signature, payload its
// compact binary form) and as one compressed blob in the cloud store.
//
//   record         local file                          cloud key                          id
//   saved games    "narrelsavedgames_cloud_release"    "savedgames_cloud_release"         0xBABEFACE
//   game history   "narrelgamehistory_cloud_release"   (same as the file)                 0xBCEB200D
//   game log       "narrelgamelog_cloud_release"       (same as the file)                 0xBCEB200D
//   achievements   "narrelachievements_cloud_release"  (same as the file)                 0xBCEB222D
//
// Game thread only.
#pragma once

#include <string>

#include <atomic>

#include <cstdint>
#include <functional>

#include "Engine/Framework/GamerProfile.h"
#include "Ostrak/Flow/OstrakAchievementProfileData.h"
#include "Ostrak/Flow/OstrakGameHistoryProfileData.h"
#include "Ostrak/Flow/OstrakGameLogProfileData.h"
#include "Ostrak/Flow/OstrakSavedGamesProfileData.h"

class QVOstrakGamerProfile : public LocalGamerProfile
{
    RTTI_DECLARE_CLASS(QVOstrakGamerProfile)
public:
    static constexpr uint32_t ACHIEVEMENTS_RECORD_ID = 0xBCEB222Du;
    static constexpr uint32_t SAVED_GAMES_RECORD_ID = 0xBABEFACEu;
    static constexpr uint32_t HISTORY_RECORD_ID = 0xBCEB200Du;
    static const char* const ACHIEVEMENTS_FILE_NAME;
    static const char* const SAVED_GAMES_FILE_NAME;
    static const char* const SAVED_GAMES_CLOUD_KEY;
    static const char* const GAME_HISTORY_FILE_NAME;
    static const char* const GAME_LOG_FILE_NAME;

    QVOstrakGamerProfile() = default;
    ~QVOstrakGamerProfile() override = default;
    QVOstrakGamerProfile(const QVOstrakGamerProfile&) = delete;
    QVOstrakGamerProfile& operator=(const QVOstrakGamerProfile&) = delete;

    const char* GetLuaClassName() const override { return "QVOstrakGamerProfile"; }
    // The engine profile's initialisation (which resets the saved games);
    // on success the profile's Lua method "OnInit" and the reading of the
    // records; then the complication tier is promoted from the game log.
    bool Init(const NameString& profileName, uint32_t extra = 0) override;
    // The profile's Lua method "OnRelease", then the engine profile's
    // release (which deletes the profile).
    void Release() override;
    // Deletes every saved game.
    void ResetData() override;
    // Reads saved games and game history from the local files and the cloud
    // and keeps the better pair, then the game log and the achievements
    // from the side so chosen. The live game state is left as it was.
    void LoadData() override;

    // The newest (or, with useOlder, the older) local saved-games copy
    // replaces the saved games; false, changing nothing, when unreadable.
    // A copy counts as readable only when its record and its first saved
    // game read whole; otherwise the other copy is taken.
    bool LoadSavedGames(bool useOlder);
    // From the local copy (preferLocal) or the cloud; false when nothing was
    // read (a missing record is reset, except when the cloud is off).
    bool LoadGameLog(bool preferLocal);
    bool LoadAchievements(bool preferLocal = true);

    // Writes all four records; only the saved games may replace the newest
    // local copy.
    bool Save(bool replaceNewest);
    using LocalGamerProfile::Save;
    // Each writes one record to the cloud (when available) and queues the
    // local save; false when not initialised or there is nothing to write.
    bool SaveSavedGames(bool replaceNewest);
    bool SaveGameHistory();
    bool SaveGameLog();
    bool SaveAchievements();
    // Stores the game setup's timeline name, captures the running game into
    // the first saved game (made when there is none, or when entry 0 is
    // empty) and writes the records. The game's random state then starts
    // again from the save's hash (or, for the morning a continued game
    // resumes, from the hash of the save it loaded): what the morning draws
    // after its save depends on the saved game alone, so a continued game
    // resolves the night as the run that stored it did.
    void SaveCurrentGame();
    // The day's history and log updates, then the saves.
    void OnDayBegin(uint32_t day);

    // A first saved game exists (an empty entry 0 counts as none).
    bool HasSavedGame() const { return SavedGames.GetFirstSave() != nullptr; }
    OstrakSavedGameData* GetCurrentSave() const { return IsInitialized() ? SavedGames.GetFirstSave() : nullptr; }
    OstrakSavedGameData* GetSave(int index) const { return SavedGames.Save.Saves[index]; }
    OstrakSavedGameData* AddSaveRecord();
    void DeleteSavedGame() { SavedGames.Save.DeleteSaves(); }
    NameString GetLastTimelineName() const
    {
        return IsInitialized() ? SavedGames.Save.LastTimelineName : NameString();
    }
    bool IsLoadedFromBackup() const { return LoadedFromBackup; }
    // Reads the story edition's saved games from the cloud store again (with
    // the flag, even when a read has been done). No edition store exists on
    // this platform: the requests are only counted.
    void LoadEditionSavesFromCloud(bool force)
    {
        (void)force;
        ++EditionSaveReloads;
    }
    int GetEditionSaveReloadCount() const { return EditionSaveReloads; }
    // Shows the platform's achievements view for the name "Achievements"
    // (any case); anything else does nothing.
    void ShowAchievementsUI(const char* viewName);

    OstrakSavedGamesProfileData& GetSavedGames() { return SavedGames; }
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
    // A continued game applies the first saved game to the live game;
    // whether one exists and was applied whole (a save that does not read
    // is reported on the console and answers false; the stored copies stay
    // until the next save).
    bool LoadCurrentSave();
    // Saved games were stored (a local copy exists, or the cloud holds some)
    // but none read at the last load: the player's game is lost, not absent.
    bool IsSavedGameUnreadable() const { return SavedGameUnreadable; }
    // While held, the record writes are only noted; ReleaseHeldWrites makes
    // them (with the records as they are then). A new game begun in place of
    // a lost one holds them until the player has read why.
    void HoldWrites() { WritesHeld = true; }
    void ReleaseHeldWrites();
    // Forgets the held writes (their records stay unwritten) and holds no more.
    void DropHeldWrites()
    {
        WritesHeld = false;
        HeldRecords = 0;
        HeldReplaceNewest = false;
    }
    bool AreWritesHeld() const { return WritesHeld; }
    // Game thread: whether a record copy could not be written since the last
    // call (the other copy, the previous save, stays as it was).
    bool TakeFailedWrite() { return FailedWrites.exchange(0, std::memory_order_acq_rel) != 0; }
    // The end of a game finishes the game log's last record.
    void UpdateGameLogEnding(bool survived) { GameLog.FinishPlaythrough(survived); }
    void PrintGameHistory() const { GameHistory.Print(); }

    // The stamps of the records' copies, shared by every profile.
    static uint32_t AchievementsStamp;
    static uint32_t SavedGamesStamp;
    static uint32_t GameHistoryStamp;
    static uint32_t GameLogStamp;

protected:
    // The saving thread: a copy not written is counted for the game thread.
    void OnAfterSave(bool written) override;

private:
    // Raises RelevantGamesCount to what the finished playthroughs of the
    // game log show the player reached.
    void PromoteComplicationTier();
    // Replaces the saved games with the bytes when they hold one whole
    // record; false, changing nothing, otherwise.
    bool ReadSavedGames(const char* data, uint32_t size);
    bool SaveRecord(RTTIPropertiesBase& record, const char* fileName, const char* cloudKey, uint32_t id,
                    uint32_t& stamp, const char* what, bool replaceNewest);
    // The game log or the achievements from the local copy or the cloud.
    // The engine's random state and the C library's generator start again
    // from a saved game's hash.
    static void ReseedGameRandom(uint32_t hash);
    bool LoadFollowingRecord(RTTIPropertiesBase& record, bool preferLocal, const char* fileName, uint32_t id,
                             uint32_t& stamp, const char* what, const std::function<void()>& reset,
                             const std::function<bool(const char*, uint32_t)>& read);

    bool LoadedFromBackup = false;
    // The hash of the save a continued game loaded, until the morning it
    // resumes is stored again: that morning draws from the loaded save's
    // hash, as the run that stored it did.
    uint32_t ContinuedSaveHash = 0;
    bool ContinuedSavePending = false;
    bool SavedGameUnreadable = false;
    bool WritesHeld = false;
    // Records whose write waits for ReleaseHeldWrites (bits in the order of
    // Save), and whether the saved games asked to replace the newest copy.
    uint32_t HeldRecords = 0;
    bool HeldReplaceNewest = false;
    // The current game's "Saved game: ... stored" line, printed by the save
    // of the saved games once that copy is in its place.
    std::string StoredLine;
    std::atomic<uint32_t> FailedWrites{0};
    OstrakSavedGamesProfileData SavedGames;
    OstrakAchievementProfileData Achievements;
    OstrakGameHistoryProfileData GameHistory;
    int EditionSaveReloads = 0;
    OstrakGameLogProfileData GameLog;
};
