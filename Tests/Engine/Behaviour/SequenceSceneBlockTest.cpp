// A scene's sequence block written by an independent writer
// (sequence_block_writer.py), loaded alone and inside a binary scene.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Engine/Scene/EntityManager.h"
#include "Support/RTTITestClasses.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"
#include "Tests/Engine/Behaviour/SequenceTestSupport.h"

using namespace SequenceTest;

namespace
{
// Two sequences in name order: "Count" waits for three rings, "Morning"
// rings three times and raises a semaphore.
const char* const kDescription = R"({"sequences": [
  {"name": "Count", "tracks": [{"name": "Wait", "actions": [
     {"class": "SequenceActionWaitForGlobalCountingSemaphoreToReach", "Semaphore": "Bell", "Value": 3},
     {"class": "SequenceActionRaiseGlobalSemaphore", "Semaphore": "Counted"}]}]},
  {"name": "Morning", "skippable": true, "after_skip": "Count", "repeating": true, "tracks": [
     {"name": "Bells", "actions": [
       {"class": "SequenceActionIncreaseGlobalCountingSemaphore", "Semaphore": "Bell", "time": 0.1},
       {"class": "SequenceActionIncreaseGlobalCountingSemaphore", "Semaphore": "Bell", "time": 0.1},
       null,
       {"class": "SequenceActionIncreaseGlobalCountingSemaphore", "Semaphore": "Bell", "Value": 1, "time": 0.1,
        "comment": "third", "flags": 0}]},
     {"name": "Flag", "actions": [
       {"class": "SequenceActionCheckGlobalSemaphore", "Semaphore": "Never", "IfNo": "Count"},
       {"class": "SequenceActionRaiseGlobalSemaphore", "Semaphore": "MorningReady", "start": 1.5}]}]}
]})";

// Puts a live entity manager and a temporary directory on top of the shared sequence fixture. The
// helpers form a chain: Block turns a JSON description into block bytes, Scene wraps such bytes in
// a scene file, and LoadScene feeds that file to the entity manager.
class SequenceSceneBlockTest : public Fixture
{
protected:
    // The base runs first, so the sequence system is already empty and the console callback set
    // when the entity manager starts. If no directory could be made, the fatal assertion leaves
    // SetUp early; gtest then skips the test body but still calls TearDown.
    void SetUp() override
    {
        Fixture::SetUp();
        Root = TestSupport::MakeTempDir("brenil_sequences_");
        ASSERT_FALSE(Root.empty());
        TestSupport::Stderr([] {
            gEntityManager.Clear();
            gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
        });
    }
    // Undoes SetUp in reverse: the entity manager is cleared while the base's delegate and timers
    // are still in place, and only then does the base restore the saved ones.
    void TearDown() override
    {
        TestSupport::Stderr([] { gEntityManager.Clear(); });
        TestSupport::RemoveTree(Root);
        Fixture::TearDown();
    }

    // Gets the block from the Python writer, which reads the description from a file and prints
    // the bytes as hex text.
    std::vector<char> Block(const char* description)
    {
        const std::string json = Root + "/block.json";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the script opens it.
        std::ofstream(json) << description;
        std::string hex = TestSupport::RunTestScript("sequence_block_writer.py", "'" + json + "'");
        // The script's output ends in a line break; it is cut off so that FromHex is given the
        // digits alone.
        while (!hex.empty() && (hex.back() == '\n' || hex.back() == '\r'))
            hex.pop_back();
        // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in
        // functions returning void. After a failure here the test goes on with whatever an empty
        // string yields.
        EXPECT_FALSE(hex.empty());
        return FromHex(hex);
    }

    // A binary scene of no entities that carries the given block, written by
    // the independent scene writer; extra fields are added to the scene's.
    std::vector<char> Scene(const std::vector<char>& block, const std::string& extra = "")
    {
        const std::string hex = ToHex(block.data(), block.size());
        const std::string path = Root + "/Block.BinaryScene";
        // The extra text is spliced in right behind the closing quote of the hex value, so it has
        // to begin with a comma. An empty block becomes an empty "sequence" string.
        std::ofstream(Root + "/scene.json") << "{\"files\": [{\"kind\": \"scene\", \"path\": \"" << path
                                            << "\", \"root\": {}, \"entities\": [], \"sequence\": \"" << hex << "\""
                                            << extra << "}]}";
        TestSupport::RunTestScript("binary_scene_writer.py", "'" + Root + "/scene.json'");
        const std::string bytes = TestSupport::ReadFile(path);
        return std::vector<char>(bytes.begin(), bytes.end());
    }

    // Takes the scene by value, so the loader works on a writable buffer of this call's own. The
    // returned text is what was printed to stderr; whether the load succeeded is asked separately
    // through GetLastLoadSucceeded.
    std::string LoadScene(std::vector<char> scene)
    {
        return TestSupport::Stderr([&] {
            gEntityManager.LoadBinaryScene(scene.data(), static_cast<uint32_t>(scene.size()),
                                           SCENELOADFLAG_SEQUENCES | SCENELOADFLAG_NONEWSCENE, 0, SCENE_ALL_VARIATIONS);
        });
    }

    // Holds block.json, scene.json and Block.BinaryScene. The names are fixed, so a second call of
    // a helper in the same test overwrites the files of the first.
    std::string Root;
};
}  // namespace

TEST_F(SequenceSceneBlockTest, AnIndependentlyWrittenBlockLoadsAndPrintsItsActionClasses)
{
    const std::vector<char> block = Block(kDescription);
    bool loaded = false;
    const std::string printed = TestSupport::Stderr(
        [&] { loaded = gSequenceSystem.LoadSceneBlock(block.data(), static_cast<uint32_t>(block.size())); });
    ASSERT_TRUE(loaded) << printed;
    for (const char* line : {"SequenceActionWaitForGlobalCountingSemaphoreToReach\n",
                             "SequenceActionIncreaseGlobalCountingSemaphore\n", "SequenceActionCheckGlobalSemaphore\n"})
        EXPECT_NE(printed.find(line), std::string::npos) << printed;
    // Three and not four: the null between the second and third ring prints nothing. The line
    // break in the searched text keeps a longer class name from matching.
    EXPECT_EQ(TestSupport::CountOccurrences(printed, "SequenceActionIncreaseGlobalCountingSemaphore\n"), 3);

    // Fatal on purpose, since the checks below index sequence 1.
    ASSERT_EQ(gSequenceSystem.GetSequenceCount(), 2);
    EXPECT_STREQ(gSequenceSystem.GetSequenceName(1), "Morning");
    EXPECT_TRUE(gSequenceSystem.IsSequenceRepeatingAllowed(1));
    EXPECT_STREQ(gSequenceSystem.GetTrackName(1, 1), "Flag");
    // The empty entry of the data is gone.
    EXPECT_EQ(gSequenceSystem.GetActionsCount(1, 0), 3);
    EXPECT_STREQ(gSequenceSystem.GetActionName(1, 1, 0), "SequenceActionCheckGlobalSemaphore");
    // Parameter order: own class, then the bases, SequenceAction's five last.
    const char* const countingParams[] = {"Value",    "Skippable",          "Semaphore",        "Time",
                                          "Minimal start time", "EditorHelperTime", "Designer comment", "Editor flags"};
    // Indices are sequence, track, action: 0, 0, 0 is the counting wait of "Count". Fatal, because
    // the loop reads all eight names.
    ASSERT_EQ(gSequenceSystem.GetParamCount(0, 0, 0), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_STREQ(gSequenceSystem.GetParamName(0, 0, 0, i), countingParams[i]);
    EXPECT_EQ(gSequenceSystem.GetParamType(0, 0, 0, 0), 11);
    EXPECT_EQ(gSequenceSystem.GetIntParamValue(0, 0, 0, 0), 3);
    EXPECT_STREQ(gSequenceSystem.GetStringParamValue(0, 0, 0, 2), "Bell");
    // The third ring is action 2 now that the null is gone. This class has no "Skippable", so only
    // Value and Semaphore precede the five base parameters and the designer comment sits at 2 + 3
    // = 5, not at 6 as for the wait.
    EXPECT_STREQ(gSequenceSystem.GetStringParamValue(1, 0, 2, 5), "third");
    // The raise action has one parameter of its own, Semaphore at 0; Time follows at 1 and the
    // minimal start time, the "start" of the data, at 2.
    EXPECT_FLOAT_EQ(gSequenceSystem.GetFloatParamValue(1, 1, 1, 2), 1.5f);
    // A getter that does not fit the kind answers the zero value.
    EXPECT_EQ(gSequenceSystem.GetStringParamValue(0, 0, 0, 0), nullptr);

    // It plays: three rings, then the counting wait of "Count" (started by
    // the conditional's IfNo) passes and raises its semaphore.
    gSequenceSystem.StartSequence("morning", false);
    // The rings last 0.1 s each, so one falls in each of the first three passes. The fourth pass
    // gives "Count" a turn after the third ring wherever it stands in the update order.
    for (int i = 0; i < 4; ++i)
        Pass();
    EXPECT_TRUE(gSequenceSystem.IsGlobalSemaphoreRaised(NameString("MorningReady")));
    EXPECT_TRUE(gSequenceSystem.IsGlobalSemaphoreRaised(NameString("Counted")));
    EXPECT_EQ(gSequenceSystem.GetGlobalCountingSemaphore(NameString("Bell")), 3);
}

TEST_F(SequenceSceneBlockTest, ABlockWhoseSizeLiesChangesNothing)
{
    Sequence* kept = Add("Kept", 1);
    Put(kept, 0, new Recorder("kept"), 30.0f);
    // This sequence runs for 30 s and serves as the witness: a refused load must leave it both
    // registered and active.
    gSequenceSystem.StartSequence("Kept", false);
    const std::vector<char> block = Block(kDescription);
    for (const uint32_t size : {static_cast<uint32_t>(block.size() - 1), static_cast<uint32_t>(block.size() - 7), 3u})
    {
        SCOPED_TRACE(size);
        // An exact-size copy, so a read past the stated size is caught.
        std::vector<char> cut(block.begin(), block.begin() + size);
        // Starts as true, so the check below passes only if the loader really answered false.
        bool loaded = true;
        TestSupport::Stderr([&] { loaded = gSequenceSystem.LoadSceneBlock(cut.data(), size); });
        EXPECT_FALSE(loaded);
        EXPECT_EQ(gSequenceSystem.GetSequenceCount(), 1);
        EXPECT_EQ(gSequenceSystem.ActiveSequences.Size(), 1);
    }
    // Longer than its data: what remains is not the registry's.
    std::vector<char> longer = block;
    longer.push_back(0);
    EXPECT_FALSE(gSequenceSystem.LoadSceneBlock(longer.data(), static_cast<uint32_t>(longer.size())));
    EXPECT_EQ(kept->State, SEQSTATE_ACTIVE);
}

TEST_F(SequenceSceneBlockTest, TheSceneLoadReadsTheBlockRefusesALyingOneAndKeepsSequencesForAnEmptyOne)
{
    // The order of the four loads matters. The empty and the refused ones must all leave "Kept"
    // alone, and only the last one replaces it.
    Sequence* kept = Add("Kept", 1);
    Put(kept, 0, new Recorder("kept"), 30.0f);
    gSequenceSystem.StartSequence("Kept", false);

    // Size 0: the running sequence goes on.
    std::string err = LoadScene(Scene({}));
    EXPECT_TRUE(gEntityManager.GetLastLoadSucceeded()) << err;
    // Compares the pointer and not just the name, so a rebuilt sequence called "Kept" would fail.
    EXPECT_EQ(gSequenceSystem.FindSequence("Kept"), kept);
    EXPECT_EQ(kept->State, SEQSTATE_ACTIVE);

    // A block one byte short of its stated size, the byte after it: refused.
    std::vector<char> block = Block(kDescription);
    // Kept aside for two uses: as the stray byte behind the shortened block, and to complete the
    // block again for the last load.
    const char last = block.back();
    block.pop_back();
    const std::string trailing = ", \"trailing\": \"" + ToHex(&last, 1) + "\"";
    err = LoadScene(Scene(block, trailing));
    EXPECT_FALSE(gEntityManager.GetLastLoadSucceeded());
    EXPECT_NE(err.find("Binary scene is corrupt"), std::string::npos) << err;
    EXPECT_EQ(gSequenceSystem.FindSequence("Kept"), kept);

    // A block whose data ends early: refused likewise.
    std::vector<char> shortData(block.begin(), block.end() - 5);
    // The block had already lost its last byte, so this one is six bytes short of the full data,
    // and nothing follows it in place of the missing part.
    err = LoadScene(Scene(shortData));
    EXPECT_FALSE(gEntityManager.GetLastLoadSucceeded());
    EXPECT_NE(err.find("Binary scene is corrupt (sequence data"), std::string::npos) << err;
    EXPECT_EQ(gSequenceSystem.FindSequence("Kept"), kept);

    // The whole block: the registry is the scene's, the running one forgotten.
    block.push_back(last);
    err = LoadScene(Scene(block));
    EXPECT_TRUE(gEntityManager.GetLastLoadSucceeded()) << err;
    // From here on the pointer kept must not be followed; the remaining checks ask the registry
    // and the trace instead.
    EXPECT_EQ(gSequenceSystem.FindSequence("Kept"), nullptr);
    EXPECT_EQ(gSequenceSystem.GetSequenceCount(), 2);
    EXPECT_TRUE(gSequenceSystem.ActiveSequences.IsEmpty());
    // Replacing the registry forgets the running action without calling its OnStop hook.
    EXPECT_FALSE(Has("kept:stop"));
}

TEST_F(SequenceSceneBlockTest, EmptyEntriesOfTheDataAreDroppedAtLoad)
{
    // Nulls stand at all three levels: two among the sequences, two among the tracks and one among
    // the actions. One entry of each level remains.
    const std::vector<char> block = Block(R"({"sequences": [null, {"name": "Holes", "tracks": [null,
        {"name": "T", "actions": [null, {"class": "SequenceActionRaiseGlobalSemaphore", "Semaphore": "Up"}]}, null]},
        null]})");
    TestSupport::Stderr([&] { EXPECT_TRUE(gSequenceSystem.LoadSceneBlock(block.data(), block.size())); });
    ASSERT_EQ(gSequenceSystem.GetSequenceCount(), 1);
    ASSERT_EQ(gSequenceSystem.GetTracksCount(0), 1);
    EXPECT_EQ(gSequenceSystem.GetActionsCount(0, 0), 1);
    // The one action left takes no time, so a single pass raises "Up". The update and the dump
    // both run after the load, on lists that no longer hold the empty entries.
    gSequenceSystem.StartSequence("Holes", false);
    Pass();
    gSequenceSystem.Log(0, 4);
    EXPECT_TRUE(gSequenceSystem.IsGlobalSemaphoreRaised(NameString("Up")));
}
