/*
 * Keeps the player's saved games, game history, game log and achievements in memory, in local
 * files and, where available, in the cloud key-value store. Init runs LoadData, which chooses the
 * local or the cloud side from the saved games and histories, and reads the remaining records from
 * that side. The save methods all go through SaveRecord, which can hold writes back until
 * ReleaseHeldWrites. LoadCurrentSave and SaveCurrentGame move the first saved game to and from the
 * live systems; they share a pending flag and a hash so that a continued game repeats its random
 * draws.
 */
#include "Ostrak/Flow/QVOstrakGamerProfile.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "Core/ClassFactory.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RandomSeed.h"
#include "Core/SimpleGUIDSeed.h"
#include "Engine/Framework/CloudKeyValueStore.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Ostrak/Components/OstrakShelterAttackSystem.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Data/OstrakScenariosConfig.h"
#include "Ostrak/Flow/OstrakDateTime.h"
#include "Ostrak/Flow/OstrakGameSetup.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakProfileRecordIO.h"
#include "Ostrak/Flow/OstrakSavedGameHash.h"
#include "Ostrak/Flow/OstrakScavengeReturnSystem.h"
#include "Ostrak/Psyche/OstrakTraumaSystem.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakVisitsSystem.h"
#include "iPhone/GameCenter.h"

RTTIPropertyManager* QVOstrakGamerProfile::GetPropertyManager() const { return BuildPropertyManager(); }
RTTI_IMPLEMENT_BUILDER(QVOstrakGamerProfile, LocalGamerProfile::BuildPropertyManager(), "LocalGamerProfile",
                       "The game's player profile",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "LocalGamerProfile",
                            &RTTIRegistration::CreateForFactory<QVOstrakGamerProfile>),
                        manager->CreateFunction = &RTTIRegistration::Create<QVOstrakGamerProfile>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<QVOstrakGamerProfile>))

void QVOstrakGamerProfile::RegisterProperties(RTTIPropertyManager*) {}

const char* const QVOstrakGamerProfile::ACHIEVEMENTS_FILE_NAME = "narrelachievements_cloud_release";
const char* const QVOstrakGamerProfile::SAVED_GAMES_FILE_NAME = "narrelsavedgames_cloud_release";
// Only the saved games have a cloud key that differs from their file name; the other three records
// use the file name as the key.
const char* const QVOstrakGamerProfile::SAVED_GAMES_CLOUD_KEY = "savedgames_cloud_release";
const char* const QVOstrakGamerProfile::GAME_HISTORY_FILE_NAME = "narrelgamehistory_cloud_release";
const char* const QVOstrakGamerProfile::GAME_LOG_FILE_NAME = "narrelgamelog_cloud_release";
// One stamp for each record, passed by reference to the base class's Load and Save. Being static,
// they are shared by all profile objects and outlive each of them.
uint32_t QVOstrakGamerProfile::AchievementsStamp = 0;
uint32_t QVOstrakGamerProfile::SavedGamesStamp = 0;
uint32_t QVOstrakGamerProfile::GameHistoryStamp = 0;
uint32_t QVOstrakGamerProfile::GameLogStamp = 0;

namespace
{
constexpr uint8_t CHANNEL = 2;

// The signature follows from the record's property layout and goes along with each local load and
// save as the version. Changing a record's properties can therefore change the version its files
// are looked up with.
uint32_t LayoutVersion(const RTTIPropertiesBase& record)
{
    return record.GetPropertyManager()->GetLayoutSignature(&record);
}

// A record's bytes read from one side; freed with the object.
struct RecordBytes
{
    void* Data = nullptr;
    uint32_t Size = 0;

    RecordBytes() = default;
    RecordBytes(const RecordBytes&) = delete;
    RecordBytes& operator=(const RecordBytes&) = delete;
    ~RecordBytes() { Free(); }
    bool Present() const { return Data != nullptr; }
    // Resets the fields after freeing, so a second call or the destructor finds nothing left to
    // free. Copying is deleted because two holders of one block would free it twice.
    void Free()
    {
        if (Data)
            MemoryFree(Data);
        Data = nullptr;
        Size = 0;
    }
};

// There is no return value: the caller learns the outcome from out.Present(). The object should
// come in empty, since its pointer is overwritten without being freed.
void ReadCloud(const char* key, const char* what, RecordBytes& out)
{
    GameConsole::Print(1, CHANNEL, "[iCloud] Retrieve %s from cloud", what);
    CloudKeyValueStore::GetDataForKey(key, out.Data, out.Size, true);
    if (out.Present())
        GameConsole::Print(1, CHANNEL, "[iCloud] Read %s from cloud: dataSize=%u", what, out.Size);
    else
        GameConsole::PrintError(CHANNEL, "[iCloud] Readed data is null!");
}

enum HeldRecord : uint32_t
{
    // Bits of HeldRecords, so several records can wait at once: saved games and the game log
    // together give 1 + 4 = 5.
    HELD_SAVED_GAMES = 1,
    HELD_GAME_HISTORY = 2,
    HELD_GAME_LOG = 4,
    HELD_ACHIEVEMENTS = 8,
};

// Whether the bytes hold one whole saved-games record whose first saved game
// gives every system back whole. Read into scratch systems: the live game is
// not touched.
bool SavedGamesReadWhole(const void* data, uint32_t size)
{
    const char* bytes = static_cast<const char*>(data);
    if (!bytes)
        return false;
    OstrakSavedGamesProfileData scratch;
    const uint32_t used = scratch.SolidDeserialize(bytes, bytes + size, 0);
    // A record that decodes but leaves bytes over is refused as well, so the size must match
    // exactly.
    if (used == RTTI_READ_FAILED || used != size)
        return false;
    const OstrakSavedGameData* save = scratch.GetFirstSave();
    // A record without a saved game is valid: it is what remains after the saves were deleted.
    if (!save)
        return true;
    std::unique_ptr<OstrakGlobalState> state(new OstrakGlobalState());
    // An empty global state buffer is not treated as damage; only one with content has to decode.
    if (!save->GlobalStateBuffer.IsEmpty() && !save->Apply(*state))
        return false;
    std::unique_ptr<OstrakDiary> diary(new OstrakDiary());
    OstrakCurrentDateTime clock;
    std::unique_ptr<OstrakShelterAttackSystem> attacks(new OstrakShelterAttackSystem());
    std::unique_ptr<OstrakScavengeReturnSystem> returns(new OstrakScavengeReturnSystem());
    std::unique_ptr<OstrakTraumaSystem> trauma(new OstrakTraumaSystem());
    std::unique_ptr<OstrakVisitsSystem> visits(new OstrakVisitsSystem());
    // The first argument is null because the global state was already tried separately above.
    return save->Apply(OstrakSavedGameData::Systems(nullptr, diary.get(), &clock, attacks.get(), returns.get(),
                                                    trauma.get(), visits.get()));
}

bool LocalCopyExists(const char* profileName, const char* fileName)
{
    // Either of the two file names is enough. The test is for existence only, so a file whose
    // content is refused still counts.
    for (const char* suffix : {"", ".alt"})
    {
        char path[FILESYSTEM_MAX_PATH];
        // snprintf returns the length it wanted to write, so a result not below the buffer size
        // means a cut path, which must not be tested.
        const int n = std::snprintf(path, sizeof(path), "%s/%s%s", profileName, fileName, suffix);
        if (n > 0 && size_t(n) < sizeof(path) && FileSystem::FileExists(path, nullptr, "project"))
            return true;
    }
    return false;
}

// Reads saved games into a scratch record and answers the first save's day
// (from its global state buffer, decoded into a scratch state) and GUID.
void PeekFirstSave(const RecordBytes& bytes, uint32_t& day, SimpleGUID& guid)
{
    // Set first so that each early return leaves day 0 and the zero GUID. If only the global state
    // fails to decode, the GUID is still given and the day stays 0.
    day = 0;
    guid = SimpleGUID::ZERO;
    OstrakSavedGamesProfileData scratch;
    const char* data = static_cast<const char*>(bytes.Data);
    if (!data || scratch.SolidDeserialize(data, data + bytes.Size, 0) == RTTI_READ_FAILED)
        return;
    const OstrakSavedGameData* save = scratch.GetFirstSave();
    if (!save)
        return;
    guid = save->GUID;
    OstrakGlobalState state;
    if (save->Apply(state))
        day = state.CurrentDay;
}
}  // namespace

// The base class comes first, then the script's OnInit, then the records. The tier promotion comes
// last because it reads the game log and history that LoadData fills; it runs even when the base
// class reports failure.
bool QVOstrakGamerProfile::Init(const NameString& profileName, uint32_t extra)
{
    LoadedFromBackup = false;
    const bool initialised = LocalGamerProfile::Init(profileName, extra);
    if (initialised)
    {
        gLua.CallEntityMethod(this, "OnInit", 0, 0);
        LoadData();
    }
    PromoteComplicationTier();
    return initialised;
}

void QVOstrakGamerProfile::Release()
{
    // The script hook runs before the base class releases the profile, the reverse of the order in
    // Init.
    gLua.CallEntityMethod(this, "OnRelease", 0, 0);
    LocalGamerProfile::Release();
}

// Deletes the saves in memory only; the stored copies stay as they are until the next save of the
// saved games.
void QVOstrakGamerProfile::ResetData() { SavedGames.Save.DeleteSaves(); }

// Gathers the local and cloud bytes first, then chooses one side, and only then decodes into the
// live records. The buffers free themselves at the end of the block.
void QVOstrakGamerProfile::LoadData()
{
    // Stays true when neither side has saved games, so the game log and the achievements are then
    // read from the local files.
    bool localSide = true;
    if (IsInitialized())
    {
        RecordBytes localSaves, localHistory, cloudSaves, cloudHistory;
        // Copies of the static stamps, so that a load does not move the shared ones directly; they
        // are taken over below where that is wanted.
        uint32_t savesStamp = SavedGamesStamp, historyStamp = GameHistoryStamp;
        // A copy whose game does not read counts as absent, as one with a bad
        // checksum does: the other copy is taken, and the bad one is what the
        // next save replaces.
        Load(SAVED_GAMES_FILE_NAME, SAVED_GAMES_RECORD_ID, LayoutVersion(SavedGames), localSaves.Data,
             localSaves.Size, savesStamp, nullptr, false, &SavedGamesReadWhole);
        // The next save must be newer than every local copy, a refused one too.
        if (savesStamp > SavedGamesStamp)
            SavedGamesStamp = savesStamp;
        // Remembers that a stored copy exists even if it was refused. This is what later separates
        // a new player without saves from one whose saves cannot be read.
        bool storedSaves = LocalCopyExists(GetProfileName().GetTextSafe(), SAVED_GAMES_FILE_NAME);
        Load(GAME_HISTORY_FILE_NAME, HISTORY_RECORD_ID, LayoutVersion(GameHistory), localHistory.Data,
             localHistory.Size, historyStamp, nullptr, false);
        if (CloudKeyValueStore::IsAvailable())
        {
            ReadCloud(SAVED_GAMES_CLOUD_KEY, "SavedGames", cloudSaves);
            ReadCloud(GAME_HISTORY_FILE_NAME, "Game History", cloudHistory);
            if (cloudSaves.Present())
            {
                storedSaves = true;
                if (!SavedGamesReadWhole(cloudSaves.Data, cloudSaves.Size))
                {
                    GameConsole::PrintError(CHANNEL, "[iCloud] the saved games do not read; the cloud copy is ignored");
                    // Freeing makes Present() false, so the choice below treats the refused cloud
                    // copy as absent.
                    cloudSaves.Free();
                }
            }
        }

        const RecordBytes* saves = nullptr;
        const RecordBytes* history = nullptr;
        if (!localSaves.Present() && !cloudSaves.Present())
        {
        }
        else if (!cloudSaves.Present())
        {
            saves = &localSaves;
            // The history always comes from the same side as the saves, even if that side has
            // none, so the two do not describe different progress.
            history = &localHistory;
        }
        else if (!localSaves.Present())
        {
            saves = &cloudSaves;
            history = &cloudHistory;
            localSide = false;
        }
        else
        {
            uint32_t localDay = 0, cloudDay = 0;
            SimpleGUID localGuid, cloudGuid;
            PeekFirstSave(localSaves, localDay, localGuid);
            PeekFirstSave(cloudSaves, cloudDay, cloudGuid);
            bool takeCloud = false;
            // Different GUIDs mean two different games, whose days cannot be compared, so the
            // number of relevant games decides instead.
            if (!(localGuid == cloudGuid))
            {
                GameConsole::Print(0, 0, "[iCLoud] we have different save GUID, search for better");
                if (localHistory.Present() && cloudHistory.Present())
                {
                    // GameHistory serves as a work area for both counts; the chosen side is
                    // decoded into it again below. The local count must be copied out before the
                    // second Deserialize overwrites it. Counts of 4 local and 5 cloud take the
                    // cloud; 5 and 5 keep the local side.
                    GameHistory.Deserialize(static_cast<const char*>(localHistory.Data), localHistory.Size);
                    const int32_t localCount = GameHistory.RelevantGamesCount;
                    GameHistory.Deserialize(static_cast<const char*>(cloudHistory.Data), cloudHistory.Size);
                    takeCloud = GameHistory.RelevantGamesCount > localCount;
                }
                else
                {
                    // Only one side knows how far the player got: trust it.
                    takeCloud = cloudHistory.Present();
                }
            }
            else
            {
                // For one and the same game the later day wins: local day 7 against cloud day 9
                // takes the cloud, while 9 against 9 stays local.
                takeCloud = cloudDay > localDay;
            }
            saves = takeCloud ? &cloudSaves : &localSaves;
            history = takeCloud ? &cloudHistory : &localHistory;
            localSide = !takeCloud;
        }

        SavedGameUnreadable = false;
        // The null test has to come first, because saves is still null when neither side had a
        // usable copy.
        if (!saves || !ReadSavedGames(static_cast<const char*>(saves->Data), saves->Size))
        {
            SavedGameUnreadable = storedSaves;
            if (storedSaves)
                GameConsole::PrintError(CHANNEL, "QVOstrakGamerProfile::LoadRecords [%s]: the saved games do not read; "
                                                 "there is no game to continue",
                                        GetProfileName().GetTextSafe());
            // Drops whatever an earlier load left in memory, so that an old game cannot be
            // continued or stored in place of the unreadable one.
            SavedGames.Save.DeleteSaves();
        }
        if (history && history->Present() &&
            GameHistory.Deserialize(static_cast<const char*>(history->Data), history->Size))
        {
            // Only a local load delivers a stamp; after a cloud load the shared stamp keeps its
            // value.
            if (localSide)
                GameHistoryStamp = historyStamp;
        }
        else
        {
            GameHistory.Reset();
        }
    }
    if (IsInitialized())
        GameConsole::Print(1, CHANNEL, "QVOstrakGamerProfile::LoadRecords [%s]: %s side, %d saved game(s)",
                           GetProfileName().GetTextSafe(), localSide ? "local" : "cloud",
                           SavedGames.Save.Saves.Size());
    // These two records are not compared between the sides; they simply follow the side chosen for
    // the saved games.
    LoadGameLog(localSide);
    LoadAchievements(localSide);
}

bool QVOstrakGamerProfile::ReadSavedGames(const char* data, uint32_t size)
{
    // Checked on a scratch record first so that bad bytes change nothing.
    OstrakSavedGamesProfileData scratch;
    if (!data)
        return false;
    // Same whole-size rule as in SavedGamesReadWhole, but without decoding the systems inside the
    // save.
    const uint32_t used = scratch.SolidDeserialize(data, data + size, 0);
    if (used == RTTI_READ_FAILED || used != size)
        return false;
    SavedGames.SolidDeserialize(data, data + size, 0);
    return true;
}

// Takes only the local copies, the older one on request. The stamp and the backup flag change only
// after the bytes were decoded, so a failed call leaves the profile as it was.
bool QVOstrakGamerProfile::LoadSavedGames(bool useOlder)
{
    if (!IsInitialized())
        return false;
    RecordBytes bytes;
    uint32_t stamp = SavedGamesStamp;
    if (!Load(SAVED_GAMES_FILE_NAME, SAVED_GAMES_RECORD_ID, LayoutVersion(SavedGames), bytes.Data, bytes.Size, stamp,
              nullptr, useOlder, &SavedGamesReadWhole))
        return false;
    if (!ReadSavedGames(static_cast<const char*>(bytes.Data), bytes.Size))
        return false;
    SavedGamesStamp = stamp;
    LoadedFromBackup = useOlder;
    return true;
}

// Shared path of the game log and the achievements, which differ only in names, ids and the two
// callbacks. A copy that is not found resets the record; without a cloud store the record is left
// untouched. The stamp is passed on only for a local load.
bool QVOstrakGamerProfile::LoadFollowingRecord(RTTIPropertiesBase& record, bool preferLocal, const char* fileName,
                                               uint32_t id, uint32_t& stamp, const char* what,
                                               const std::function<void()>& reset,
                                               const std::function<bool(const char*, uint32_t)>& read)
{
    if (!IsInitialized())
        return false;
    RecordBytes bytes;
    if (preferLocal)
    {
        if (!Load(fileName, id, LayoutVersion(record), bytes.Data, bytes.Size, stamp, nullptr, false))
        {
            reset();
            return false;
        }
    }
    else
    {
        if (!CloudKeyValueStore::IsAvailable())
            return false;
        ReadCloud(fileName, what, bytes);
        if (!bytes.Present())
        {
            reset();
            return false;
        }
    }
    return read(static_cast<const char*>(bytes.Data), bytes.Size);
}

bool QVOstrakGamerProfile::LoadGameLog(bool preferLocal)
{
    // The game log uses the same record id as the game history; the file name and the stamp keep
    // the two apart.
    return LoadFollowingRecord(
        GameLog, preferLocal, GAME_LOG_FILE_NAME, HISTORY_RECORD_ID, GameLogStamp, "GameLog", [this] { GameLog.Reset(); },
        [this](const char* data, uint32_t size) { return GameLog.Deserialize(data, size); });
}

bool QVOstrakGamerProfile::LoadAchievements(bool preferLocal)
{
    return LoadFollowingRecord(
        Achievements, preferLocal, ACHIEVEMENTS_FILE_NAME, ACHIEVEMENTS_RECORD_ID, AchievementsStamp, "Achievements",
        [this] { Achievements.Reset(); },
        [this](const char* data, uint32_t size) { return Achievements.Deserialize(data, size); });
}

bool QVOstrakGamerProfile::SaveRecord(RTTIPropertiesBase& record, const char* fileName, const char* cloudKey,
                                      uint32_t id, uint32_t& stamp, const char* what, bool replaceNewest)
{
    if (!IsInitialized())
        return false;
    // While writes are held, only a bit is noted and true is returned, so true does not mean that
    // anything was stored.
    if (WritesHeld)
    {
        // The record is recognised by its address, and whatever is not one of the first three
        // counts as achievements. A fifth record would need its own bit and its own case here.
        HeldRecords |= &record == &SavedGames    ? HELD_SAVED_GAMES
                       : &record == &GameHistory ? HELD_GAME_HISTORY
                       : &record == &GameLog     ? HELD_GAME_LOG
                                                 : HELD_ACHIEVEMENTS;
        // Once one held save has asked to replace the newest copy, later requests without that
        // wish do not cancel it.
        if (&record == &SavedGames)
            HeldReplaceNewest = HeldReplaceNewest || replaceNewest;
        GameConsole::Print(1, CHANNEL, "QVOstrakGamerProfile: %s kept until the player has read the message", what);
        return true;
    }
    uint32_t size = 0;
    char* buffer = OstrakProfileRecordIO::Serialize(record, size);
    if (!buffer)
        return false;
    // The cloud gets its bytes before the buffer is handed to GamerProfile::Save; this method
    // neither frees nor reads the buffer after that call.
    if (CloudKeyValueStore::IsAvailable())
    {
        GameConsole::Print(1, CHANNEL, "[iCloud] Save %s to cloud", what);
        CloudKeyValueStore::SetDataForKey(cloudKey, buffer, size, true);
    }
    // StoredLine belongs to the saved games, so other records pass null. It is cleared afterwards
    // so that a later save does not report the same line again.
    const bool savedGames = &record == &SavedGames;
    GamerProfile::Save(fileName, id, LayoutVersion(record), buffer, size, stamp, nullptr, replaceNewest,
                       savedGames ? StoredLine.c_str() : nullptr);
    if (savedGames)
        StoredLine.clear();
    return true;
}

// Receives the outcome of a write, which SaveRecord does not return. The atomic increment keeps
// the count right even if failures are reported from several threads.
void QVOstrakGamerProfile::OnAfterSave(bool written)
{
    if (written)
        return;
    GameConsole::PrintError(CHANNEL, "QVOstrakGamerProfile: a record could not be written; its previous copy is kept");
    FailedWrites.fetch_add(1, std::memory_order_acq_rel);
}

bool QVOstrakGamerProfile::SaveSavedGames(bool replaceNewest)
{
    return SaveRecord(SavedGames, SAVED_GAMES_FILE_NAME, SAVED_GAMES_CLOUD_KEY, SAVED_GAMES_RECORD_ID,
                      SavedGamesStamp, "SavedGames", replaceNewest);
}

bool QVOstrakGamerProfile::SaveGameHistory()
{
    return SaveRecord(GameHistory, GAME_HISTORY_FILE_NAME, GAME_HISTORY_FILE_NAME, HISTORY_RECORD_ID,
                      GameHistoryStamp, "GameHistory", false);
}

bool QVOstrakGamerProfile::SaveGameLog()
{
    return SaveRecord(GameLog, GAME_LOG_FILE_NAME, GAME_LOG_FILE_NAME, HISTORY_RECORD_ID, GameLogStamp,
                      "GameLog", false);
}

bool QVOstrakGamerProfile::SaveAchievements()
{
    return SaveRecord(Achievements, ACHIEVEMENTS_FILE_NAME, ACHIEVEMENTS_FILE_NAME, ACHIEVEMENTS_RECORD_ID,
                      AchievementsStamp, "Achievements", false);
}

// replaceNewest reaches only the saved games. The results of the four saves are not passed on: the
// method returns true in every case.
bool QVOstrakGamerProfile::Save(bool replaceNewest)
{
    GameConsole::Print(1, CHANNEL, "QVOstrakGamerProfile::Save::Begin");
    SaveSavedGames(replaceNewest);
    SaveGameHistory();
    SaveGameLog();
    SaveAchievements();
    GameConsole::Print(1, CHANNEL, "QVOstrakGamerProfile::Save::End");
    return true;
}

void QVOstrakGamerProfile::ReleaseHeldWrites()
{
    // Must be cleared before the saves below, or SaveRecord would hold them again.
    WritesHeld = false;
    // The mask and the flag are copied and reset before anything is saved. Each noted record is
    // written once, however often it was held, and with its content of this moment, not of the
    // moment it was held.
    const uint32_t held = HeldRecords;
    const bool replaceNewest = HeldReplaceNewest;
    HeldRecords = 0;
    HeldReplaceNewest = false;
    if (held & HELD_SAVED_GAMES)
        SaveSavedGames(replaceNewest);
    if (held & HELD_GAME_HISTORY)
        SaveGameHistory();
    if (held & HELD_GAME_LOG)
        SaveGameLog();
    if (held & HELD_ACHIEVEMENTS)
        SaveAchievements();
}

OstrakSavedGameData* QVOstrakGamerProfile::AddSaveRecord()
{
    OstrakSavedGameData* save = new OstrakSavedGameData();
    SavedGames.Save.Saves.Add(save);
    // The pointer is the one the list holds, so the caller fills the save in place and must not
    // delete it.
    return save;
}

void QVOstrakGamerProfile::ReseedGameRandom(uint32_t hash)
{
    // Both generators start from the same hash, so the same save leads to the same draws in engine
    // code and in scripts. The C library's generator is global, which means every other user of
    // rand is reseeded too.
    gRandomSeed.Reseed(hash);
    // The scripts' math.random draws from the C library's generator.
    std::srand(hash);
    GameConsole::Print(1, CHANNEL, "Saved game: random state drawn again from hash %08x", hash);
}

void QVOstrakGamerProfile::SaveCurrentGame()
{
    if (!IsInitialized())
        return;
    // The current game lives in slot 0; the slot is created when the list is empty or holds null
    // there.
    DynArray<OstrakSavedGameData*>& saves = SavedGames.Save.Saves;
    if (saves.IsEmpty())
        AddSaveRecord();
    else if (!saves[0])
        saves[0] = new OstrakSavedGameData();
    SavedGames.Save.LastTimelineName = gOstrakGlobalState.GameSetup.ActiveTimelineName;
    // A continued game's first save is taken at the moment its save was:
    // what it stores beyond that save's bytes did not read back as it was.
    std::unique_ptr<OstrakSavedGameData> continued;
    if (ContinuedSavePending)
    {
        continued.reset(new OstrakSavedGameData());
        // These copies must be made before Capture below, which refills the buffers of the same
        // save object.
        continued->GlobalStateBuffer = saves[0]->GlobalStateBuffer;
        continued->DiaryBuffer = saves[0]->DiaryBuffer;
        continued->CurrentDateTimeBuffer = saves[0]->CurrentDateTimeBuffer;
        continued->ShelterAttackSystemBuffer = saves[0]->ShelterAttackSystemBuffer;
        continued->ScavengeReturnSystemBuffer = saves[0]->ScavengeReturnSystemBuffer;
        continued->TraumaSystemBuffer = saves[0]->TraumaSystemBuffer;
        continued->VisitSystemBuffer = saves[0]->VisitSystemBuffer;
    }
    saves[0]->Capture();
    const uint32_t hash = OstrakSavedGameHash(*saves[0]);
    // A line longer than the buffer is cut by snprintf, never written past its end.
    char line[GamerProfile::MAX_WRITTEN_LINE + 1];
    std::snprintf(line, sizeof(line), "Saved game: hash %08x stored on day %u, %08x as a load makes it", hash,
                  gOstrakGlobalState.CurrentDay, OstrakLoadedGameHash(*saves[0], true));
    // Both lines are said by the save once the saved games are in their place.
    StoredLine = saves[0]->GetCapturedLine() + "\n" + line;
    if (continued)
        OstrakLogSavedGameDifferences("re-stored", *saves[0], *continued);
    // A continued game is seeded with the hash of the save it was loaded from, even if the newly
    // captured one hashes differently; otherwise the morning would draw differently from the one
    // first played. Later saves use their own hash.
    ReseedGameRandom(ContinuedSavePending ? ContinuedSaveHash : hash);
    // Cleared only after both uses above, so that just the first save after a load is treated as a
    // continued one.
    ContinuedSavePending = false;
    // StoredLine has to be complete by now, since this call passes it on and clears it.
    SaveSavedGames(false);
    SaveAchievements();
    SaveGameHistory();
    SaveGameLog();
}

void QVOstrakGamerProfile::OnDayBegin(uint32_t day)
{
    // The history and the log take in the new day first, because SaveCurrentGame writes them along
    // with the saved game.
    GameHistory.OnDayBegin(day);
    GameLog.SetDaysSurvived(day);
    SaveCurrentGame();
    // A game that came from the older copy is stored a second time, now replacing the newest one.
    // The flag is not cleared here, so this repeats on each day begun while it is set.
    if (LoadedFromBackup)
        Save(true);
}

// Applies the first saved game in memory to the live systems. It reads nothing from storage, so
// LoadData or LoadSavedGames must have run before.
bool QVOstrakGamerProfile::LoadCurrentSave()
{
    if (!IsInitialized())
        return false;
    OstrakSavedGameData* save = SavedGames.GetFirstSave();
    if (!save)
        return false;
    // A seeded run (a played script) makes its GUIDs from here on from a
    // sequence of this save's own, not again the one that made the saved
    // entities' (its scavenger away from the scene keeps its GUID there).
    const uint32_t hash = OstrakSavedGameHash(*save);
    // Comes before Apply, so that GUIDs generated while the systems are being rebuilt already
    // belong to the new sequence.
    ReseedSimpleGUIDGenerator(hash);
    // On failure the random state and the pending flag stay untouched, so the next SaveCurrentGame
    // does not take itself for the first save of a continued game.
    if (!save->Apply())
    {
        GameConsole::PrintError(CHANNEL, "QVOstrakGamerProfile::LoadCurrentSave [%s]: the saved game does not read",
                                GetProfileName().GetTextSafe());
        return false;
    }
    gOstrakGlobalState.HomeCarriesItemModifiers = true;
    // The loaded game draws from the save's hash, and the morning it resumes
    // draws again from there once it is stored: the draws the storing run
    // made after its save.
    ReseedGameRandom(hash);
    // SaveCurrentGame uses this pair at its next call: the flag selects the comparison with the
    // old buffers, the hash seeds the generators again.
    ContinuedSaveHash = hash;
    ContinuedSavePending = true;
    // The live systems written again: the hash a load of the save makes, as
    // logged when it was stored, when they hold the saved game and nothing
    // left from before; and the save's own bytes as read.
    GameConsole::Print(1, CHANNEL, "Saved game: hash %08x loaded on day %u, %08x as read",
                       OstrakLiveGameHash(OstrakSavedGameData::Systems::Live(), save), gOstrakGlobalState.CurrentDay,
                       OstrakSavedGameHash(*save));
    return true;
}

void QVOstrakGamerProfile::ShowAchievementsUI(const char* viewName)
{
    // The name is compared without regard to case; null and any other view are ignored silently.
    if (!viewName || strcasecmp(viewName, "Achievements") != 0)
        return;
    GameConsole::Print(0, CHANNEL, "[GameCenter] Display achievements overlay UI");
    GameCenter::ShowAchievements();
}

int32_t QVOstrakGamerProfile::GetUnlockedComplicationTier() const
{
    return int32_t(gOstrakMainParams.GetComplicationTier(uint32_t(GameHistory.RelevantGamesCount)));
}

// Raises the relevant games count when the game log shows finished scenarios of a higher tier than
// that count unlocks. The tier is derived from the count, so the count is the value to change.
void QVOstrakGamerProfile::PromoteComplicationTier()
{
    int32_t highestTier = 0;
    int32_t count = 0;
    for (const OstrakScenarioDef& scenario : gOstrakScenariosConfig.Scenarios)
    {
        const OstrakPlaythroughInfo* played = GameLog.FindFinishedPlaythrough(scenario.Name);
        // A logged playthrough counts as played if it has any survived day or either of the two
        // flags.
        if (!played || !(played->DaysSurvived != 0 || played->SurvivedTheWar || played->Finished))
            continue;
        if (scenario.ComplicationTier > highestTier)
            highestTier = scenario.ComplicationTier;
        // One day below the configured minimum is enough: with a minimum of 10, a playthrough of 9
        // days is counted.
        if (played->DaysSurvived >= uint32_t(gOstrakMainParams.MinDaysToStoreGameHistory - 1))
            ++count;
    }
    if (uint32_t(highestTier) <= uint32_t(GetUnlockedComplicationTier()))
        return;
    const DynArray<uint32_t>& thresholds = gOstrakMainParams.ComplicationTierMaxGamesPlayed;
    // A threshold of 6 for the highest tier gives 5 needed games; with 3 counted playthroughs the
    // target is 5, with 7 it is 7. A tier beyond the table needs 0, so the counted playthroughs
    // alone decide. The index cannot be negative, as highestTier starts at 0 and only grows.
    const int32_t needed = highestTier < thresholds.Size() ? int32_t(thresholds[highestTier]) - 1 : 0;
    const int32_t target = needed > count ? needed : count;
    // The count is only ever raised here, so running this at each Init does not take progress
    // away.
    if (GameHistory.RelevantGamesCount < target)
    {
        GameConsole::Print(0, CHANNEL, "Old RelevantGamesCount: %d, new: %d", GameHistory.RelevantGamesCount, target);
        GameHistory.SetRelevantGamesCount(target);
    }
}

// Changes the records in memory only; SaveSavedGames and SaveGameLog, or Save, have to follow for
// the change to be stored.
void QVOstrakGamerProfile::ClearSavesAndAddPlaythrough()
{
    SavedGames.Save.DeleteSaves();
    GameLog.AddPlaythrough();
}
