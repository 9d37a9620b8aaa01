// The sound tasks heard on an OpenAL Soft loopback device: a sound table
// written by Tests/scripts/sound_table_writer.py maps its entries to tones
// (Python's wave module) that the test tells apart by their frequency in
// what OpenAL mixed. Started sounds are remembered on the blackboard and
// stopped by that name; table sounds follow the body's animation tags; a
// character's noise is a scene noise that plays its table sound.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Sound/SoundEntriesContainer.h"
#include "Ostrak/Flow/OstrakSoundParams.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakSceneSound.h"
#include "Ostrak/Tasks/OstrakBTTaskConditions.h"
#include "Ostrak/Tasks/OstrakBTTaskEvents.h"
#include "Support/TestFiles.h"
#include "Tests/Engine/Sound/SoundTestSupport.h"
#include "Tests/Ostrak/Tasks/OstrakConditionTaskFixture.h"

using SoundTest::LoopbackEngine;

namespace
{
class OstrakBTTaskSoundsTest : public TaskTest::ConditionTaskFixture
{
protected:
    void SetUp() override
    {
        ConditionTaskFixture::SetUp();
        Dir = TestSupport::MakeTempDir("brenil_tasksounds_");
        FileSystem::UnmountAll();
        ASSERT_TRUE(FileSystem::MountDirectory("sounds", Dir.c_str()));
        for (const auto& tone : {std::make_pair("Low.wav", 500), std::make_pair("High.wav", 1500)})
            TestSupport::RunTestScript("sound_fixtures.py", "tone-wav " + Dir + "/" + tone.first + " 1 44100 3.0 " +
                                                                std::to_string(tone.second) + " 0.5");
        // "Alarm" plays anywhere; "Steps" needs an emitter and picks its
        // list by the emitter's animation tags.
        TestSupport::WriteFile(Dir + "/entries.json",
                               R"([{"name": "Alarm", "lists": [{"sounds": ["Low.wav"]}], "2d": true},
                                   {"name": "Steps", "lists": [{"tags": ["Sitting"], "sounds": ["High.wav"]},
                                                               {"sounds": ["Low.wav"]}]}])");
        TestSupport::RunTestScript("sound_table_writer.py", Dir + "/SoundTable.bin " + Dir + "/entries.json");
        ASSERT_TRUE(gSoundEntriesContainer.LoadSoundTable());
        SavedNoises = gOstrakSoundParams.Entries;
        OstrakSoundParamsEntry shout;
        shout.Name = NameString("Shout");
        shout.SoundTableEntryName = NameString("Steps");
        shout.Range = 6.0f;
        shout.Duration = 1.0f;
        gOstrakSoundParams.Entries.Add(shout);
        ASSERT_TRUE(Engine.Start());
    }
    void TearDown() override
    {
        // The character's emitter is released while the thread still runs.
        ConditionTaskFixture::TearDown();
        Engine.Stop();
        gOstrakSoundParams.Entries = SavedNoises;
        gSoundEntriesContainer.RemoveAllSoundEntries();
        FileSystem::UnmountAll();
        TestSupport::RemoveTree(Dir);
    }
    // The frequency of the next half second (after the sound thread gave a
    // sound a source, when one is expected to play).
    double Heard(bool playing)
    {
        if (playing)
            EXPECT_TRUE(Engine.AwaitPlaying());
        return LoopbackEngine::Frequency(Engine.Render(0.5));
    }
    int32_t Remembered(const char* name) { return Board().GetSoundInstanceId(NameString(name))->Value; }
    MeshEntity* Body()
    {
        BodyTemplate.Type = ENTITY_MESH;
        Entity* body = gEntityManager.CreateEntity(&BodyTemplate, Dweller, Matrix::ONE, 0);
        body->RaiseFlags(ENTITYFLAG_COMPOUNDCHILD, false);
        EXPECT_EQ(Dweller->GetCollidableChild(), body);
        return Dweller->GetCollidableChild();
    }

    LoopbackEngine Engine;
    std::string Dir;
    DynArray<OstrakSoundParamsEntry> SavedNoises;
    // Outlives the scene's entities, which the fixture clears.
    MeshTemplate BodyTemplate;
};
}  // namespace

// A started sound is heard and its id kept under the remembered name; a stop
// of that name silences it and clears the id, a stop without a name stops
// nothing, and a start without a sound plays nothing and writes nothing.
TEST_F(OstrakBTTaskSoundsTest, AStartedSoundIsRememberedAndStoppedByName)
{
    auto* start = Build(new BTTaskOstrakStartSoundFX());
    start->SoundId = NameString("Alarm");
    start->RememberSoundAs = NameString("Siren");
    EXPECT_EQ(start->OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
    const int32_t id = Remembered("Siren");
    EXPECT_NE(id, 0);
    EXPECT_NEAR(Heard(true), 500.0, 25.0);

    auto* stop = Build(new BTTaskOstrakStopSoundFX());
    EXPECT_EQ(stop->OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_NEAR(Heard(true), 500.0, 25.0);
    EXPECT_EQ(Remembered("Siren"), id);

    stop->SoundName = NameString("Siren");
    EXPECT_EQ(stop->OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(Remembered("Siren"), 0);
    EXPECT_EQ(Heard(false), 0.0);
    EXPECT_TRUE(TestSupport::Eventually([&] { return Engine.PlayingSources() == 0; }));

    // Nothing to play: no sound, no error, the remembered id left alone.
    Board().GetSoundInstanceId(NameString("Siren"))->Value = id;
    start = Build(new BTTaskOstrakStartSoundFX());
    start->RememberSoundAs = NameString("Siren");
    const std::string log = TestSupport::Stderr([&] {
        EXPECT_EQ(start->OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
        GameConsole::Flush();
    });
    EXPECT_EQ(log, "");
    EXPECT_EQ(Remembered("Siren"), id);
    EXPECT_EQ(Heard(false), 0.0);
}

// A sound that needs an emitter plays only when mounted on a named entity;
// the stop finds it there too.
TEST_F(OstrakBTTaskSoundsTest, AMountedSoundPlaysFromItsEntity)
{
    auto* start = Build(new BTTaskOstrakStartSoundFX());
    start->SoundId = NameString("Steps");
    start->RememberSoundAs = NameString("Walk");
    const std::string log = TestSupport::Stderr([&] {
        EXPECT_EQ(start->OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
        GameConsole::Flush();
    });
    EXPECT_NE(log.find("without entity specified"), std::string::npos) << log;
    EXPECT_EQ(Remembered("Walk"), 0);
    EXPECT_EQ(Heard(false), 0.0);

    start->MountToEntity = NameString("Dweller");
    EXPECT_EQ(start->OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_NE(Remembered("Walk"), 0);
    EXPECT_NEAR(Heard(true), 1500.0, 50.0);

    auto* stop = Build(new BTTaskOstrakStopSoundFX());
    stop->SoundName = NameString("Walk");
    EXPECT_EQ(stop->OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(Heard(false), 0.0);
}

// The table sound plays on the character, its list picked by the animation
// tags of the character's body: the first list without a body, else the
// first whose tags the body holds.
TEST_F(OstrakBTTaskSoundsTest, TableSoundsFollowTheBodysAnimationTags)
{
    auto* play = Build(new BTTaskOstrakEntityPlaySoundFromTable());
    play->SoundId = NameString("Steps");
    EXPECT_EQ(play->OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_NEAR(Heard(true), 1500.0, 50.0);
    gSoundEngine.StopSound(SoundEngine::ALL_IDS, 0, 0.0f);
    EXPECT_EQ(Heard(false), 0.0);

    MeshEntity* body = Body();
    const struct
    {
        const char* tag;
        double frequency;
    } cases[] = {{nullptr, 500.0}, {"Sitting", 1500.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.tag ? c.tag : "no tag");
        if (c.tag)
            body->AddAnimationTag(NameString(c.tag));
        EXPECT_EQ(play->OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
        EXPECT_NEAR(Heard(true), c.frequency, c.frequency / 30.0);
        gSoundEngine.StopSound(SoundEngine::ALL_IDS, 0, 0.0f);
        EXPECT_EQ(Heard(false), 0.0);
    }
}

// A character's noise is a scene noise of the character, at its position
// with the noise's range, that plays the noise's table sound on it; an
// unknown noise makes nothing.
TEST_F(OstrakBTTaskSoundsTest, ANoiseIsASceneSoundOfTheCharacter)
{
    Dweller->SetGlobalPosition(Vector(2.0f, 0.0f, 0.0f, 1.0f));
    auto* noise = Build(new BTTaskOstrakEntityMakeSound());
    noise->SoundId = NameString("Unknown");
    EXPECT_EQ(noise->OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(gOstrakScene->GetSoundEntryCount(), 0);
    EXPECT_EQ(Heard(false), 0.0);

    noise->SoundId = NameString("Shout");
    EXPECT_EQ(noise->OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
    ASSERT_EQ(gOstrakScene->GetSoundEntryCount(), 1);
    const OstrakSoundEntry* entry = gOstrakScene->GetSoundEntry(0);
    EXPECT_EQ(entry->Owner.Get(), Dweller);
    EXPECT_FLOAT_EQ(entry->Range, 6.0f);
    EXPECT_FLOAT_EQ(entry->Position.x, 2.0f);
    EXPECT_NE(entry->SoundHandle, 0u);
    EXPECT_NEAR(Heard(true), 1500.0, 50.0);
}
