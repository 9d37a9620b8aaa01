// Sound entries read from a table written by an independent Python struct
// writer, played into a sound engine that is never started (what they post
// stays in its queue for the test to read), and the entity audio stub's
// messages, memory and sound-thread state.
#include <gtest/gtest.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#endif
#endif

#include <cstdlib>
#include <cstring>
#include <string>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameCameraController.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Sound/EntityAudioStub.h"
#include "Engine/Sound/SoundEntriesContainer.h"
#include "Engine/Sound/SoundEngine.h"
#include "LuaPackages/LuaPackageTestSupport.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"
#include "Tests/Engine/Sound/SoundTestSupport.h"

namespace
{
// Checks how a named sound entry becomes a play command, and how an entity's audio stub passes its
// state to the sound thread. Tables are written as JSON, converted by a script into the mounted
// folder and loaded; PlayEntry then picks a list and a sound and posts to the probe engine, whose
// queue the tests read back in posting order. Stub tests that need messages to run use a separate
// engine, started without a device, and flush it before reading the stub. The last test goes
// through Lua and the process-wide container instead.
typedef SoundTest::PlayProbe Probe;

// The identity with its translation in the fourth row, z being 0; the stub tests tell transforms
// apart by x and y.
Matrix At(float x, float y = 0.0f)
{
    Matrix m = Matrix::ONE;
    m.v[3] = Vector(x, y, 0.0f, 1.0f);
    return m;
}

class SoundEntriesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Sends the plays to the fixture's own engine. As its thread is not started, a posted
        // command waits until a test takes it out.
        Entries.SetSoundEngine(&Engine);
        FileSystem::UnmountAll();
        Dir = TestSupport::MakeTempDir("brenil_sentries_");
        ASSERT_TRUE(FileSystem::MountDirectory("Sounds", Dir.c_str()));
    }
    void TearDown() override
    {
        FileSystem::UnmountAll();
        TestSupport::RemoveTree(Dir);
    }
    // The script puts SoundTable.bin into the mounted folder, so this has to run before
    // LoadSoundTable.
    void WriteTable(const std::string& json)
    {
        TestSupport::WriteFile(Dir + "/entries.json", json);
        TestSupport::RunTestScript("sound_table_writer.py", Dir + "/SoundTable.bin " + Dir + "/entries.json");
    }
    // Plays the entry and takes the resulting command out of the queue again, so successive calls
    // do not see each other's sounds. A refused play returns an empty string.
    std::string PlayedName(const char* entry, EntityAudioStub* stub = nullptr,
                           const DynArray<NameString>* tags = nullptr)
    {
        if (!Entries.PlayEntry(entry, stub, 0, tags, 0, nullptr, 0.0f, 1.0f))
            return "";
        SoundParamWrapper params;
        std::string name;
        Engine.NextPlay(params, name);
        return name;
    }

    // Declared before Entries, which points to it, and therefore destroyed after it.
    Probe Engine;
    SoundEntriesContainer Entries;
    std::string Dir;
};
}  // namespace

TEST_F(SoundEntriesTest, EntriesFromATableWrittenByAnIndependentWriter)
{
    WriteTable(R"([
      {"name": "Amb", "lists": [{"group": "Days", "tags": ["day"], "sounds": ["Day.ogg"]},
                                {"group": "Wet", "tags": ["night", "rain"], "sounds": ["Rain.ogg"]},
                                {"group": "Nights", "tags": ["night"], "sounds": ["Night.ogg"]}],
       "2d": true, "loop": true, "delay": 7.5, "delay_var": 2.5},
      {"name": "Door", "lists": [{"sounds": ["Door.wav"]}], "2d": true, "volume": 0.7},
      {"name": "Door_Winter", "lists": [{"sounds": ["DoorWinter.wav"]}], "2d": true},
      {"name": "Far", "lists": [{"sounds": ["Far.wav"]}], "range_min": -1, "range_max": -1, "true3d": true,
       "limit": 2, "emitter_limit": 1},
      {"name": "Step", "lists": [{"sounds": ["Step.wav"]}], "range_min": 30, "range_max": 60, "pitch": 1.25}
    ])");
    ASSERT_TRUE(Entries.LoadSoundTable());
    ASSERT_EQ(Entries.GetEntryCount(), 5);

    // The suffix is joined to the requested name, and case is ignored: "door" with "_winter" finds
    // Door_Winter.
    Entries.SetSoundEntriesNameSuffix("_winter");
    EXPECT_EQ(PlayedName("door"), "DoorWinter.wav");
    // There is no Door_Summer, so the lookup falls back to the plain name.
    Entries.SetSoundEntriesNameSuffix("_summer");
    EXPECT_EQ(PlayedName("door"), "Door.wav");
    // Cleared so that the plays below use the plain names.
    Entries.SetSoundEntriesNameSuffix(nullptr);

    DynArray<NameString> night;
    night.Add(NameString("night"));
    // The "Wet" list asks for rain as well, so with the night tag alone it is passed over for the
    // third list.
    EXPECT_EQ(PlayedName("Amb", nullptr, &night), "Night.ogg");
    int list = 0;
    EXPECT_STREQ(Entries.GetGroupByTags("amb", night, list).GetTextSafe(), "Nights");
    // The index counts from 0 in table order: Days, Wet, Nights.
    EXPECT_EQ(list, 2);
    night.Add(NameString("rain"));
    // Both night lists now have all their tags met. The one chosen stands earlier and also names
    // more tags.
    EXPECT_EQ(PlayedName("Amb", nullptr, &night), "Rain.ogg");
    EXPECT_EQ(PlayedName("Amb"), "Day.ogg");  // no tags: the first list

    float delay = 0, variation = 0;
    EXPECT_TRUE(Entries.GetSoundEntryRandomTimeValues("AMB", delay, variation));
    // 7.5 and 2.5 have exact float values, so plain equality works here; 0.7 has none and is
    // compared with a tolerance.
    EXPECT_EQ(delay, 7.5f);
    EXPECT_EQ(variation, 2.5f);
    EXPECT_TRUE(Entries.IsSoundEntryLooped("amb"));
    EXPECT_FLOAT_EQ(Entries.GetEntryVolume("Door"), 0.7f);

    // Ranges: a negative "Range min" takes the default 50; without True3D the
    // listener's altitude widens them.
    EntityAudioStub* stub = new EntityAudioStub(Matrix::ONE, &Engine);
    SoundParamWrapper params;
    std::string name;
    // The channel 2, the delay 0.5 and the volume 2 come back in the posted parameters; this entry
    // sets no volume of its own.
    Entries.PlayEntry("Far", stub, 2, nullptr, 0, nullptr, 0.5f, 2.0f);
    ASSERT_TRUE(Engine.NextPlay(params, name));
    EXPECT_EQ(params.FullVolumeRange, 50.0f);
    // A negative "range_max" becomes 0, where the negative minimum became 50.
    EXPECT_EQ(params.ZeroVolumeRange, 0.0f);
    EXPECT_EQ(params.Flags, static_cast<uint32_t>(SOUNDSTARTFLAG_TRUE3D));
    EXPECT_EQ(params.Channel, 2u);
    EXPECT_EQ(params.StartDelay, 0.5f);
    EXPECT_EQ(params.Volume, 2.0f);
    // An entry that does not loop is posted with a count of one.
    EXPECT_EQ(params.LoopCount, 1u);
    EXPECT_EQ(params.PlayedSoundsLimit, 2u);
    EXPECT_EQ(params.EmitterSoundsLimit, 1u);

    GameCameraController* savedController = gGame.CameraController;
    GameCameraController camera(640, 360);
    camera.SetSoundListenerAltitude(10.0f);
    gGame.CameraController = &camera;
    Entries.PlayEntry("Step", stub, 0, nullptr, 0, nullptr, 0.0f, 1.0f);
    // Put back before the next assertion: a failed ASSERT leaves the test, and gGame would then
    // keep a pointer to a camera on a dead stack frame.
    gGame.CameraController = savedController;
    ASSERT_TRUE(Engine.NextPlay(params, name));
    // The altitude joins the range as the other side of a right triangle: sqrt(30 * 30 + 10 * 10)
    // = 31.6228, and for the outer range sqrt(60 * 60 + 10 * 10) = sqrt(3700), about 60.83.
    EXPECT_NEAR(params.FullVolumeRange, 31.6228f, 1e-4f);
    EXPECT_NEAR(params.ZeroVolumeRange, std::sqrt(3700.0f), 1e-4f);
    EXPECT_EQ(params.FrequencyRatio, 1.25f);
    stub->Release();  // freed at once: the probe's thread never runs
    EXPECT_TRUE(Engine.Empty());

    // Refusals.
    std::string log = TestSupport::Stderr([&] {
        // While playing is switched off, an existing and an unknown entry are both refused with 0
        // and without a message.
        Entries.EnableSoundsPlay(false);
        EXPECT_EQ(Entries.PlayEntry("Door", nullptr, 0, nullptr, 0, nullptr, 0.0f, 1.0f), 0u);
        EXPECT_EQ(Entries.PlayEntry("Missing", nullptr, 0, nullptr, 0, nullptr, 0.0f, 1.0f), 0u);
        Entries.EnableSoundsPlay(true);
        GameConsole::Flush();
    });
    EXPECT_EQ(log, "");
    EXPECT_TRUE(Engine.Empty());
    log = TestSupport::Stderr([&] {
        // Step is not marked 2d, so it needs an emitter, and none is given.
        EXPECT_EQ(Entries.PlayEntry("Step", nullptr, 0, nullptr, 0, nullptr, 0.0f, 1.0f), 0u);
        EXPECT_EQ(Entries.PlayEntry("Nope", nullptr, 0, nullptr, 0, nullptr, 0.0f, 1.0f), 0u);
        SoundEntryParams params2;
        params2.AddSound("X.wav");
        // Names are compared without regard to case, so this collides with Door.
        EXPECT_FALSE(Entries.AddSoundEntry("DOOR", &params2));
        EXPECT_TRUE(Entries.AddSoundEntry("Bell", &params2));
        GameConsole::Flush();
    });
    EXPECT_NE(log.find("SoundEntriesContainer: Attempt to play 3d sound entry Step without entity specified!!!"),
              std::string::npos);
    EXPECT_NE(log.find("SoundEntriesContainer: Attempt to play nonexistent sound entry Nope !!!"), std::string::npos);
    EXPECT_NE(log.find("Attempt to add sound entry with already existing name DOOR !!!"), std::string::npos);
    ASSERT_EQ(Entries.GetEntryCount(), 6);
    // The new entry stands between Amb and Door: the container keeps its entries in name order.
    EXPECT_STREQ(Entries.GetEntry(1)->EntryName.GetTextSafe(), "Bell");
    EXPECT_TRUE(Engine.Empty());
}

TEST_F(SoundEntriesTest, StubMessagesHaveTheirSizes)
{
    EntityAudioStub* stub = new EntityAudioStub(At(1.0f), &Engine);
    stub->SetTransform(At(2.0f));
    const float velocity[4] = {1, 2, 3, 0};
    stub->SetVelocity(velocity);
    stub->SetAltitudeOverride(5.0f);
    const uint32_t id = stub->PlaySound("Abc.wav", nullptr, "Entry");
    EXPECT_NE(id, 0u);
    // A null sound name returns 0 and posts nothing, so four messages are expected below, not
    // five.
    EXPECT_EQ(stub->PlaySound(nullptr, nullptr, nullptr), 0u);
    // Released while no thread runs, it is freed at once and its waiting
    // messages no longer name it (the 28-byte header ends with the stub).
    stub->Release();
    // In posting order, each with the 28-byte header: 64 bytes of matrix make 92, four floats 44,
    // one float 32. The play message has 97 fixed bytes plus the 5 letters of "Entry" and the 7 of
    // "Abc.wav".
    const uint32_t expected[] = {92, 44, 32, 97 + 5 + 7};
    for (uint32_t size : expected)
    {
        Probe::Message m;
        ASSERT_TRUE(Engine.Next(m));
        EXPECT_EQ(m.Type, static_cast<uint32_t>(Thread::MESSAGE_MEMBER_CALL));
        // The member call puts 20 bytes of its own in front of the stub's message.
        EXPECT_EQ(m.Payload.size() - 20, size);
        // Starts as 1 so that the zero found afterwards must come from the message. The stub's
        // pointer fills the last 8 bytes of the header, at offset 20 + 28 - 8 = 40.
        uint64_t named = 1;
        std::memcpy(&named, m.Payload.data() + 20 + EntityAudioStub::MESSAGE_HEADER - 8, 8);
        EXPECT_EQ(named, 0u);
    }
    EXPECT_TRUE(Engine.Empty());
    // The released stub is freed by the thread that runs the message.
    SoundEngine runner;
    // Opening no device is enough here: the thread still runs and handles its messages.
    runner.SetDeviceOpener([](const ALCint**) -> ALCdevice* { return nullptr; });
    EntityAudioStub* other = new EntityAudioStub(At(0.0f), &runner);
    TestSupport::Stderr([&] {
        runner.Start();
        other->SetTransform(At(3.0f, 2.0f));
        other->SetAltitudeOverride(5.0f);
        // Waits until the thread has handled the messages above; without it the stub could still
        // hold its old transform.
        runner.Flush();
        EXPECT_EQ(other->GetTransform().v[3].y, 5.0f);
        other->SetTransform(At(4.0f, 7.0f));
        runner.Flush();
        // The override outlasts a new transform: x follows to 4 while y stays at 5.
        EXPECT_EQ(other->GetTransform().v[3].y, 5.0f);
        EXPECT_EQ(other->GetTransform().v[3].x, 4.0f);
        // A negative altitude lifts the override, and y returns to 7, the height of the latest
        // transform.
        other->SetAltitudeOverride(-1.0f);
        runner.Flush();
        EXPECT_EQ(other->GetTransform().v[3].y, 7.0f);
        other->Release();
        runner.Shutdown();
        GameConsole::Flush();
    });
}

// An emitter released while the sound thread is stopped is freed then (it
// used to wait for a release message that a thread never started never
// ran); the thread started later runs the other emitters' waiting messages
// and skips the freed one's.
TEST_F(SoundEntriesTest, AnEmitterReleasedWithoutASoundThreadIsFreedAtOnce)
{
    SoundEngine stopped;
    stopped.SetDeviceOpener([](const ALCint**) -> ALCdevice* { return nullptr; });
    EntityAudioStub* gone = new EntityAudioStub(At(0.0f), &stopped);
    EntityAudioStub* kept = new EntityAudioStub(At(0.0f), &stopped);
    gone->SetTransform(At(1.0f));
    EXPECT_NE(gone->PlaySound("Abc.wav", nullptr, "Entry"), 0u);
    kept->SetTransform(At(3.0f, 2.0f));
    // Posted after the message of the other stub, so the skipped messages lie on both sides of one
    // that must still run.
    gone->SetAltitudeOverride(5.0f);
    gone->Release();
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    // AddressSanitizer marks freed memory as poisoned, which makes the release visible at once,
    // before a thread has run.
    EXPECT_TRUE(__asan_address_is_poisoned(gone));
#endif
#endif
    TestSupport::Stderr([&] {
        stopped.Start();
        stopped.Flush();
        EXPECT_EQ(kept->GetTransform().v[3].x, 3.0f);
        EXPECT_EQ(kept->GetTransform().v[3].y, 2.0f);
        kept->Release();
        stopped.Shutdown();
        GameConsole::Flush();
    });
}

TEST_F(SoundEntriesTest, RememberedSoundsAreNotRepeated)
{
    // A fixed seed makes the std::rand sequence the same on each run.
    std::srand(1234);
    EntityAudioStub* stub = new EntityAudioStub(Matrix::ONE, &Engine);
    // 99 is not a valid index, so the first two rounds cannot clash with it.
    uint32_t last[2] = {99, 99};
    for (int i = 0; i < 1000; ++i)
    {
        // Three sounds with two remembered leave one candidate, so from the third round on the
        // pick is forced.
        const uint32_t pick = stub->PickSoundIndex("Door", 0, 3, 2);
        ASSERT_LT(pick, 3u);
        ASSERT_NE(pick, last[0]);
        ASSERT_NE(pick, last[1]);
        // Picking alone records nothing; the choice counts as played through this call, which gets
        // the same list size and memory length.
        stub->RememberPlayed("Door", 0, pick, 3, 2);
        last[0] = last[1];
        last[1] = pick;
    }
    // Remembering as many as the list holds remembers nothing: repeats happen.
    int repeats = 0;
    uint32_t previous = 99;
    for (int i = 0; i < 300; ++i)
    {
        const uint32_t pick = stub->PickSoundIndex("Knock", 0, 3, 3);
        stub->RememberPlayed("Knock", 0, pick, 3, 3);
        repeats += pick == previous;
        previous = pick;
    }
    // Free picks among three sounds repeat in about a third of the rounds, near 100 of 300, so 30
    // leaves a wide margin.
    EXPECT_GT(repeats, 30);
    // One name, lists of 5 and 3 sounds in turn (a suffix switch): every
    // pick stays within its list.
    for (int i = 0; i < 500; ++i)
    {
        // Even rounds use five sounds and remember four, odd rounds use three and remember two. An
        // index of 3 or 4 remembered from the longer list does not exist in the shorter one.
        const uint32_t k = (i & 1) ? 3 : 5;
        const uint32_t n = k - 1;
        const uint32_t pick = stub->PickSoundIndex("Wind", 0, k, n);
        ASSERT_LT(pick, k);
        stub->RememberPlayed("Wind", 0, pick, k, n);
    }
    delete stub;
}

TEST_F(SoundEntriesTest, SilentEntitiesHaveNoStub)
{
    Entity* entity = new Entity();
    // These three calls on an entity that has played nothing must do no work that creates a stub.
    entity->StopAllSounds(0.0f);
    entity->ExitLoop(0xFFFFFFFFu);
    entity->SetVolume(0, 0xFFFFFFFFu, 0.5f, 0.0f);
    EXPECT_FALSE(entity->HasAudioStub());
    delete entity;
}

namespace
{
class SoundEntriesPackageTest : public LuaPackageTest
{
};
}  // namespace

TEST_F(SoundEntriesPackageTest, RandomTimeValuesOfAMissingEntryComeBackUnchanged)
{
    // For the unknown entry the passed 3 and 4 come back along with false. LuaBell sets a delay of
    // 2 but no variation, so the 5 is the default of the parameters, and it is found again in
    // lower case.
    MustRun("local found, delay, var = gSoundEntriesContainer:GetSoundEntryRandomTimeValues('missing', 3, 4)\n"
            "assert(found == false and delay == 3 and var == 4)\n"
            "local p = SoundEntryParams.Instance(); p:AddSound('Bell.wav'); p.Attenuate = true; p.RandomDelay = 2\n"
            "assert(gSoundEntriesContainer:AddSoundEntry('LuaBell', p))\n"
            "local f2, d2, v2 = gSoundEntriesContainer:GetSoundEntryRandomTimeValues('luabell', 0, 0)\n"
            "assert(f2 == true and d2 == 2 and v2 == 5)");
    // The container is global, so the entry added from Lua would otherwise remain for later tests
    // in the process.
    gSoundEntriesContainer.RemoveAllSoundEntries();
}
