// The player profile's records in the local files and the cloud: which side
// is taken at log-in, the files as an independent reader sees them, cloud
// blobs from an independent writer, the complication tier, the achievements
// view and the achievements Game Center reports.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Core/CoreInit.h"
#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/RandomSeed.h"
#include "Core/Thread.h"
#include "Engine/Framework/CloudKeyValueStore.h"
#include "Engine/Framework/EngineConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Flow/OstrakAchievementTracker.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/QVOstrakGamerProfile.h"
#include "iPhone/UbiquitousKeyValueStore.h"
#include "Support/TestFiles.h"
#include "iPhone/GameCenter.h"

namespace
{
// Serves both as the profile's name and as the directory under the root that holds its records,
// see PathOf.
const char* const USER = "ProfileUser";

// Gives each test an empty project directory, its own engine configuration and an in-memory cloud
// store. All of these are reached through globals or statics, so whatever SetUp installs, TearDown
// has to take back.
class QVOstrakGamerProfileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        FileSystem::UnmountAll();
        Root = TestSupport::MakeTempDir("ostrakprofile");
        ASSERT_FALSE(Root.empty());
        ASSERT_TRUE(FileSystem::MountDirectory("project", Root.c_str()));
        // The profile's directory is made before any profile is initialised, since the records are
        // kept inside it.
        ASSERT_EQ(mkdir((Root + "/" + USER).c_str(), 0777), 0);
        // The save thread is set for the whole class, not for one profile. It points at a member
        // of this fixture, so TearDown resets it to null before the member is destroyed.
        GamerProfile::SetSaveThread(&Idle);
        PreviousConfig = GetCoreConfig();
        SetCoreConfig(&Config);
        UbiquitousKeyValueStore::UseMemory();
        SavedDay = gOstrakGlobalState.CurrentDay;
    }
    void TearDown() override
    {
        gOstrakGlobalState.CurrentDay = SavedDay;
        UbiquitousKeyValueStore::Remove();
        // Config is a member too; the previous configuration goes back before the fixture and its
        // Config disappear.
        SetCoreConfig(PreviousConfig);
        GamerProfile::SetSaveThread(nullptr);
        FileSystem::UnmountAll();
        TestSupport::RemoveTree(Root);
    }

    // Writes every record of a profile holding one saved game of the day,
    // with the cloud on or off.
    void Write(bool cloud, uint32_t day, int32_t relevantGames, uint32_t radioUses, bool newGame)
    {
        // Changes the fixture's live configuration and leaves it that way, so a test sets
        // EnableCloud again before it initialises its own profile.
        Config.EnableCloud = cloud;
        QVOstrakGamerProfile writer;
        // gtest allows one stderr capture at a time. It is closed by Captured() at the end, so
        // Write must not be called while a test has a capture open.
        testing::internal::CaptureStderr();
        ASSERT_TRUE(writer.Init(NameString(USER)));
        // Deleting and adding a record starts a different game. With newGame false, the game that
        // Init found is kept and saved again, which lets two writes count as the same save with
        // different progress.
        if (newGame || !writer.HasSavedGame())
        {
            writer.DeleteSavedGame();
            writer.AddSaveRecord();
        }
        writer.GetGameHistory().RelevantGamesCount = relevantGames;
        writer.GetAchievementData().RadioUsageCounter = radioUses;
        // SaveCurrentGame takes the day from the live global state, so the wanted day is swapped
        // in just for that call and the live one is put back.
        const uint32_t live = gOstrakGlobalState.CurrentDay;
        gOstrakGlobalState.CurrentDay = day;
        writer.SaveCurrentGame();
        gOstrakGlobalState.CurrentDay = live;
        Captured();
    }
    static std::string Captured()
    {
        // Flushes first, or console lines still pending would be missing from the text. Each call
        // ends the capture that was opened before it.
        GameConsole::Flush();
        return testing::internal::GetCapturedStderr();
    }
    std::string PathOf(const char* file) const { return Root + "/" + USER + "/" + file; }
    // The first saved game's day, read without touching the live state.
    static uint32_t SavedDayOf(const QVOstrakGamerProfile& profile)
    {
        // Applies the save to a scratch state instead of the global one. It returns 0 both without
        // a save and when the save cannot be applied, which matches the 0 used in the case table.
        OstrakGlobalState scratch;
        const OstrakSavedGameData* save = profile.GetCurrentSave();
        return save && save->Apply(scratch) ? scratch.CurrentDay : 0;
    }

    std::string Root;
    EngineConfig Config;
    CoreConfig* PreviousConfig = nullptr;
    uint32_t SavedDay = 0;
    Thread Idle{"OstrakProfileIdle", 4096, false, -1, 0};
};
}  // namespace

TEST_F(QVOstrakGamerProfileTest, LogInTakesTheBetterSideAndLeavesTheLiveGame)
{
    enum Setup
    {
        NOTHING,
        LOCAL_ONLY_CLOUD_OFF,
        SAME_GAME_CLOUD_AHEAD,
        OTHER_GAME_CLOUD_MORE_GAMES,
        CLOUD_ONLY,
    };
    const struct
    {
        const char* name;
        Setup setup;
        bool cloudAtLogIn;
        uint32_t day;  // 0: no saved game
        int32_t relevantGames;
        uint32_t radioUses;
        // Null means that no particular line is required.
        const char* expectedLine;
        // Whether "[iCloud]" occurs in the log at all. The search is case-sensitive, so the
        // "[iCLoud]" line expected above does not count towards it.
        bool anyCloudLine;
    } cases[] = {
        {"first start", NOTHING, true, 0, 0, 0, nullptr, true},
        {"local only, cloud off", LOCAL_ONLY_CLOUD_OFF, false, 4, 2, 1, nullptr, false},
        {"same game, cloud a day ahead", SAME_GAME_CLOUD_AHEAD, true, 6, 7, 9, nullptr, true},
        {"other game, cloud more games", OTHER_GAME_CLOUD_MORE_GAMES, true, 8, 8, 5,
         "[iCLoud] we have different save GUID, search for better", true},
        {"cloud only", CLOUD_ONLY, true, 3, 4, 2, nullptr, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new in-memory store for each case, so that blobs written by the previous one do not
        // take part in the choice.
        UbiquitousKeyValueStore::UseMemory();
        std::remove(PathOf(QVOstrakGamerProfile::SAVED_GAMES_FILE_NAME).c_str());
        for (const char* file : {QVOstrakGamerProfile::SAVED_GAMES_FILE_NAME, QVOstrakGamerProfile::GAME_HISTORY_FILE_NAME,
                                 QVOstrakGamerProfile::GAME_LOG_FILE_NAME, QVOstrakGamerProfile::ACHIEVEMENTS_FILE_NAME})
        {
            // Saves alternate between the base file and ".alt", so both go; one left behind would
            // bring back a record of the previous case.
            std::remove(PathOf(file).c_str());
            std::remove((PathOf(file) + ".alt").c_str());
        }
        switch (c.setup)
        {
        case NOTHING:
            break;
        case LOCAL_ONLY_CLOUD_OFF:
            Write(false, 4, 2, 1, true);
            break;
        // The table expects 6, 7 and 9, the values of the first write. The local 5, 3 and 1 must
        // lose, although they were written later.
        case SAME_GAME_CLOUD_AHEAD:
            Write(true, 6, 7, 9, true);    // both sides
            Write(false, 5, 3, 1, false);  // the local side falls a day behind, same save
            break;
        // The local game has the later day, 12 against 8, but fewer relevant games, 2 against 8.
        // The table expects 8, 8 and 5, so a later day does not win between different games.
        case OTHER_GAME_CLOUD_MORE_GAMES:
            Write(true, 8, 8, 5, true);
            Write(false, 12, 2, 1, true);  // a new game on this device, fewer games played
            break;
        case CLOUD_ONLY:
            // Writes both sides, then removes the local files, so that only the cloud copies
            // remain.
            Write(true, 3, 4, 2, true);
            for (const char* file : {QVOstrakGamerProfile::SAVED_GAMES_FILE_NAME, QVOstrakGamerProfile::GAME_HISTORY_FILE_NAME,
                                     QVOstrakGamerProfile::GAME_LOG_FILE_NAME, QVOstrakGamerProfile::ACHIEVEMENTS_FILE_NAME})
            {
                std::remove(PathOf(file).c_str());
                std::remove((PathOf(file) + ".alt").c_str());
            }
            break;
        }

        Config.EnableCloud = c.cloudAtLogIn;
        // A day that no case uses. If log-in applied the chosen save to the live game, the check
        // for 42 below would fail.
        gOstrakGlobalState.CurrentDay = 42;
        QVOstrakGamerProfile profile;
        testing::internal::CaptureStderr();
        ASSERT_TRUE(profile.Init(NameString(USER)));
        const std::string log = Captured();

        EXPECT_EQ(gOstrakGlobalState.CurrentDay, 42u);
        EXPECT_EQ(profile.HasSavedGame(), c.day != 0);
        EXPECT_EQ(SavedDayOf(profile), c.day);
        EXPECT_EQ(profile.GetGameHistory().RelevantGamesCount, c.relevantGames);
        EXPECT_EQ(profile.GetAchievementData().RadioUsageCounter, c.radioUses);
        EXPECT_TRUE(profile.GetAchievementData().NewHelvinGraffiti);
        if (c.expectedLine)
        {
            EXPECT_NE(log.find(c.expectedLine), std::string::npos) << log;
        }
        EXPECT_EQ(log.find("[iCloud]") != std::string::npos, c.anyCloudLine) << log;
    }
}

TEST_F(QVOstrakGamerProfileTest, TheAchievementFilesReadWithAnIndependentReader)
{
    Config.EnableCloud = false;
    QVOstrakGamerProfile profile;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(profile.Init(NameString(USER)));
    profile.GetAchievementData().RadioUsageCounter = 3;
    ASSERT_TRUE(profile.SaveAchievements());
    // The stamp of the first save. The second save takes the next one, which is how the two files
    // are told apart below.
    const uint32_t firstStamp = QVOstrakGamerProfile::AchievementsStamp;
    profile.GetAchievementData().RadioUsageCounter = 4;
    ASSERT_TRUE(profile.SaveAchievements());
    Captured();

    uint32_t size = 0;
    // The serialised buffer belongs to the caller, who releases it with MemoryFree once it has
    // been turned into hex.
    char* expected = profile.GetAchievementData().Serialize(size);
    ASSERT_NE(expected, nullptr);
    const uint32_t version = profile.GetAchievementData().GetPropertyManager()->GetLayoutSignature(
        &profile.GetAchievementData());
    std::string expectedHex;
    char digits[3];
    for (uint32_t i = 0; i < size; ++i)
    {
        // Without the cast, a signed char such as 0xdd would widen to ffffffdd, and the three-byte
        // buffer would keep only "ff".
        std::snprintf(digits, sizeof(digits), "%02x", uint8_t(expected[i]));
        expectedHex += digits;
    }
    MemoryFree(expected);
    // Sixteen digits are the first eight bytes. The expected data comes from the same serialiser
    // that wrote the file, so a change to these bytes would go unnoticed without a fixed value.
    EXPECT_EQ(expectedHex.substr(0, 16), "0dd0adde02000000");

    // Base and ".alt" take the stamps in turn; the newer holds the last save.
    std::string newest;
    std::string older;
    std::string newestSuffix;
    for (const std::string suffix : {"", ".alt"})
    {
        int status = 0;
        const std::string out = TestSupport::RunTestScript(
            "gamer_profile_fixture.py", "read " + PathOf(QVOstrakGamerProfile::ACHIEVEMENTS_FILE_NAME) + suffix,
            &status);
        ASSERT_EQ(status, 0) << out;
        unsigned id = 0, fileVersion = 0, stamp = 0, raw = 0, crcOk = 0;
        char hex[4096] = {};
        // The width leaves room for the terminator in the 4096-byte buffer. A count of 6 also
        // requires that the payload is not empty.
        ASSERT_EQ(std::sscanf(out.c_str(), "%u %u %u %u %u %4095s", &id, &fileVersion, &stamp, &raw, &crcOk, hex), 6);
        EXPECT_EQ(id, QVOstrakGamerProfile::ACHIEVEMENTS_RECORD_ID);
        EXPECT_EQ(fileVersion, version);
        EXPECT_EQ(crcOk, 1u);
        (stamp == firstStamp + 1 ? newest : older) = hex;
        if (stamp == firstStamp + 1)
            newestSuffix = suffix;
    }
    EXPECT_EQ(newest, expectedHex);
    EXPECT_NE(older, expectedHex);
    // If both files carried the newest stamp, older would stay empty and the inequality above
    // would pass for nothing.
    EXPECT_FALSE(older.empty());

    // A damaged newest copy falls back to the other one and takes its stamp.
    const std::string base = PathOf(QVOstrakGamerProfile::ACHIEVEMENTS_FILE_NAME);
    // Which file a save goes to depends on the files found, not on the
    // stamp's parity: damage the one that holds the newest stamp.
    const std::string damaged = base + newestSuffix;
    std::string bytes = TestSupport::ReadFile(damaged);
    // Makes sure that the byte at index 18, changed next, exists.
    ASSERT_GT(bytes.size(), 20u);
    // XOR with a value other than zero always alters the byte, whatever it was.
    bytes[18] = char(bytes[18] ^ 0x5A);
    TestSupport::WriteFile(damaged, bytes);
    testing::internal::CaptureStderr();
    // True asks for the local files; the cloud tests pass false.
    EXPECT_TRUE(profile.LoadAchievements(true));
    Captured();
    // Memory still held 4 from the second save; 3 shows that the record of the first save was read
    // over it.
    EXPECT_EQ(profile.GetAchievementData().RadioUsageCounter, 3u);
    EXPECT_EQ(QVOstrakGamerProfile::AchievementsStamp, firstStamp);
}

TEST_F(QVOstrakGamerProfileTest, CloudBlobsFromAnIndependentWriterAndWrongTags)
{
    Config.EnableCloud = true;
    QVOstrakGamerProfile profile;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(profile.Init(NameString(USER)));
    Captured();

    OstrakGameLogProfileData source;
    source.AddPlaythrough();
    source.AddPlaythrough();
    uint32_t size = 0;
    char* data = source.Serialize(size);
    ASSERT_NE(data, nullptr);
    const std::string dataPath = Root + "/log.bin";
    // The length is passed explicitly, because serialised data may contain zero bytes that would
    // end a C string early.
    TestSupport::WriteFile(dataPath, std::string(data, size));
    MemoryFree(data);
    int status = 0;
    const std::string out =
        TestSupport::RunTestScript("cloud_blob_fixture.py", dataPath + " " + dataPath + ".blob", &status);
    ASSERT_EQ(status, 0) << out;
    std::string blob = TestSupport::ReadFile(dataPath + ".blob");
    UbiquitousKeyValueStore* store = UbiquitousKeyValueStore::DefaultStore();
    ASSERT_NE(store, nullptr);
    // The game log uses its file name as its cloud key as well, whereas saved games have a key of
    // their own. Setting it here replaces whatever was stored under that key.
    store->SetDataForKey(blob.data(), uint32_t(blob.size()), QVOstrakGamerProfile::GAME_LOG_FILE_NAME);

    testing::internal::CaptureStderr();
    EXPECT_TRUE(profile.LoadGameLog(false));
    std::string log = Captured();
    EXPECT_EQ(profile.GetGameLog().Playthroughs.Size(), 2) << log;
    EXPECT_NE(log.find("[iCloud] Read GameLog from cloud: dataSize="), std::string::npos) << log;

    // Flipping one bit of the first byte is enough for the blob to be refused.
    blob[0] = char(blob[0] ^ 1);
    store->SetDataForKey(blob.data(), uint32_t(blob.size()), QVOstrakGamerProfile::GAME_LOG_FILE_NAME);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(profile.LoadGameLog(false));
    log = Captured();
    EXPECT_NE(log.find("GetDataKey [narrelgamelog_cloud_release] - invalid magic. Ignoring"), std::string::npos)
        << log;
    // A refused blob does not leave the earlier data in place: the two playthroughs read before
    // are gone. This differs from a load with the cloud off, checked below.
    EXPECT_EQ(profile.GetGameLog().Playthroughs.Size(), 0);

    // With the cloud off the record stays as it is.
    profile.GetGameLog().AddPlaythrough();
    Config.EnableCloud = false;
    EXPECT_FALSE(profile.LoadGameLog(false));
    EXPECT_EQ(profile.GetGameLog().Playthroughs.Size(), 1);
}

// A cloud blob of saved games whose record does not read (whole zeros, from
// the independent writer) counts as absent: the local game is taken, and
// without one the profile knows the stored game is lost.
TEST_F(QVOstrakGamerProfileTest, CloudSavedGamesThatDoNotReadAreIgnored)
{
    const std::string dataPath = Root + "/zeros.bin";
    TestSupport::WriteFile(dataPath, std::string(64, '\0'));
    int status = 0;
    const std::string out =
        TestSupport::RunTestScript("cloud_blob_fixture.py", dataPath + " " + dataPath + ".blob", &status);
    // The script has wrapped the 64 zeros into a blob, so it is the record inside that fails, not
    // the blob's magic as in the test above.
    ASSERT_EQ(status, 0) << out;
    const std::string blob = TestSupport::ReadFile(dataPath + ".blob");
    UbiquitousKeyValueStore* store = UbiquitousKeyValueStore::DefaultStore();
    ASSERT_NE(store, nullptr);

    for (const bool local : {true, false})
    {
        SCOPED_TRACE(local ? "with a local game" : "cloud only");
        if (local)
            Write(false, 3, 1, 0, true);
        // Write has turned the cloud off in the first round. It has to be on again, with the blob
        // stored, before Init compares the two sides.
        Config.EnableCloud = true;
        store->SetDataForKey(blob.data(), uint32_t(blob.size()), QVOstrakGamerProfile::SAVED_GAMES_CLOUD_KEY);
        QVOstrakGamerProfile profile;
        testing::internal::CaptureStderr();
        ASSERT_TRUE(profile.Init(NameString(USER)));
        const std::string log = Captured();
        EXPECT_NE(log.find("[iCloud] the saved games do not read; the cloud copy is ignored"), std::string::npos)
            << log;
        EXPECT_EQ(profile.HasSavedGame(), local);
        // The flag is raised only when nothing could be taken instead; a readable local game keeps
        // it down.
        EXPECT_EQ(profile.IsSavedGameUnreadable(), !local);
        if (local)
            EXPECT_EQ(SavedDayOf(profile), 3u);
        // Removes the local game of the first round, so that the second one really has the cloud
        // blob alone. The directory itself is needed again and is made anew.
        TestSupport::RemoveTree(Root + "/" + USER);
        ASSERT_EQ(mkdir((Root + "/" + USER).c_str(), 0777), 0);
    }
    Config.EnableCloud = false;
}

TEST_F(QVOstrakGamerProfileTest, TierViewAndReportedAchievements)
{
    Config.EnableCloud = false;
    QVOstrakGamerProfile profile;
    // This capture stays open until the Captured() call after the achievement report, so log
    // covers everything in between.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(profile.Init(NameString(USER)));

    // The thresholds are global parameters, so they are copied here and put back after the loop.
    DynArray<uint32_t> savedThresholds = gOstrakMainParams.ComplicationTierMaxGamesPlayed;
    gOstrakMainParams.ComplicationTierMaxGamesPlayed.Reset();
    for (uint32_t threshold : {2u, 5u, 9u})
        gOstrakMainParams.ComplicationTierMaxGamesPlayed.Add(threshold);
    // The tier is the number of thresholds that the games played have reached. With 2, 5 and 9,
    // one game gives tier 0, exactly two give 1, eight still give 2, and ten stay at 3, as no
    // further threshold exists.
    const struct
    {
        int32_t games;
        int32_t tier;
    } tiers[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {5, 2}, {8, 2}, {9, 3}, {10, 3}};
    for (const auto& t : tiers)
    {
        profile.GetGameHistory().RelevantGamesCount = t.games;
        EXPECT_EQ(profile.GetUnlockedComplicationTier(), t.tier) << t.games;
    }
    gOstrakMainParams.ComplicationTierMaxGamesPlayed = savedThresholds;

    // The request count is global; clearing it makes the 0 and 1 below belong to this test alone.
    GameCenter::ClearAchievementsViewRequests();
    profile.ShowAchievementsUI("Leaderboard");
    profile.ShowAchievementsUI(nullptr);
    EXPECT_EQ(GameCenter::GetAchievementsViewRequestCount(), 0u);
    profile.ShowAchievementsUI("achievements");
    EXPECT_EQ(GameCenter::GetAchievementsViewRequestCount(), 1u);
    GameCenter::ClearAchievementsViewRequests();

    // The tracker is global and may already be filled. It is initialised only when empty, and
    // cleared at the end only if that was done here.
    const bool ownTracker = gOstrakAchievementTracker.GetCount() == 0;
    if (ownTracker)
        gOstrakAchievementTracker.Init();
    const std::string longId(70, 'X');
    // The reported "ESCAPE_M" unlocks the tracker's "ESCAPE", so reported ids are not the
    // tracker's names unchanged. The one-character and the 70-character id must both be ignored
    // with a log line.
    const char* reported[] = {"ESCAPE_M", "X", longId.c_str()};
    GameCenter::InjectUnlockedAchievements(reported, 3);
    gOstrakGameDelegate.OnGameCenterAchievementsReported();
    // Takes the injected list back, so that it does not remain for later users of Game Center.
    GameCenter::InjectUnlockedAchievements(nullptr, 0);
    const std::string log = Captured();
    const OstrakAchievement* escape = gOstrakAchievementTracker.Find(NameString("ESCAPE"));
    ASSERT_NE(escape, nullptr);
    EXPECT_TRUE(escape->Unlocked);
    EXPECT_NE(log.find("Ignoring reported achievement [X]"), std::string::npos) << log;
    EXPECT_NE(log.find("Ignoring reported achievement [XXXX"), std::string::npos) << log;
    if (ownTracker)
        gOstrakAchievementTracker.Clear();
}

namespace
{
// What the game draws next: the engine's two generators and the C library's.
std::vector<uint32_t> NextDraws()
{
    // Drawing moves all three generators on, so a call is also a way to disturb them. Two results
    // are equal only if all twelve values agree, in the same order.
    std::vector<uint32_t> draws;
    for (int i = 0; i < 4; ++i)
    {
        draws.push_back(gRandomSeed.MultiplyCarryRandom());
        draws.push_back(gRandomSeed.CongruentialRandom16());
        draws.push_back(uint32_t(std::rand()));
    }
    return draws;
}
}  // namespace

TEST_F(QVOstrakGamerProfileTest, AMorningDrawsTheSameAfterItsSaveAsTheGameContinuedFromIt)
{
    const RandomSeed savedSeed = gRandomSeed;
    const int32_t savedFeed = gOstrakGlobalState.KV1_BriselFeed;
    Config.EnableCloud = false;
    testing::internal::CaptureStderr();
    std::vector<uint32_t> stored;
    {
        // The block ends the writer's life before the reader is created, so what the reader knows
        // comes from the files.
        QVOstrakGamerProfile writer;
        ASSERT_TRUE(writer.Init(NameString(USER)));
        writer.DeleteSavedGame();
        gOstrakGlobalState.CurrentDay = 3;
        gOstrakGlobalState.KV1_BriselFeed = 2;
        gRandomSeed.Init(1234);
        writer.SaveCurrentGame();
        // Drawn after the save, so these values follow from the random state that saving leaves
        // behind.
        stored = NextDraws();
    }
    // Another process: its own draws before the load and between the load
    // and the morning's save, which finds the live game a little changed.
    gRandomSeed.Init(98765);
    std::srand(98765);
    // Differs from the saved day 3, so the check after loading shows that the load really replaced
    // it.
    gOstrakGlobalState.CurrentDay = 7;
    QVOstrakGamerProfile reader;
    ASSERT_TRUE(reader.Init(NameString(USER)));
    ASSERT_TRUE(reader.LoadCurrentSave());
    EXPECT_EQ(gOstrakGlobalState.CurrentDay, 3u);
    // The result is dropped on purpose; the call only moves the generators on between load and
    // save.
    NextDraws();
    gOstrakGlobalState.KV1_BriselFeed = 5;
    reader.SaveCurrentGame();
    // Holds despite other seeds, extra draws and a feed of 5 instead of 2: the first save after a
    // load has to bring back the random state of the save that was loaded.
    EXPECT_EQ(NextDraws(), stored);
    // The next morning draws from its own save.
    reader.SaveCurrentGame();
    // Day and feed are the same as at the save before, yet the draws must differ: the repetition
    // covers only the first save after a load.
    const std::vector<uint32_t> next = NextDraws();
    EXPECT_NE(next, stored);
    const std::string log = Captured();
    EXPECT_NE(log.find("Saved game: random state drawn again from hash"), std::string::npos) << log;
    // The feed and the engine's seed are not covered by TearDown, which restores only the day, so
    // they are put back here.
    gOstrakGlobalState.KV1_BriselFeed = savedFeed;
    gRandomSeed = savedSeed;
}
