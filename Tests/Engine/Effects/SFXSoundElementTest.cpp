// Sound elements of effects, over a sound engine that is never started (the
// test reads back what is posted) and a sound table from the independent
// writer: the entry plays from the first update while the start envelope is
// above 0 and fades out over 0.3 s when it drops; a re-initialisation that
// keeps state keeps the playing sound instead of starting it again.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Core/FileSystem.h"
#include "Engine/Effects/SFXContext.h"
#include "Engine/Effects/SFXDefinition.h"
#include "Engine/Effects/SFXElementContext.h"
#include "Engine/Effects/SFXElementDefinition.h"
#include "Engine/Sound/EntityAudioStub.h"
#include "Engine/Sound/SoundEntriesContainer.h"
#include "Support/TestFiles.h"
#include "Tests/Engine/Sound/SoundTestSupport.h"

namespace
{
// Points the global sound entry container at this fixture's Engine and at a sound table generated
// in a temporary directory. The tests step an effect by hand through explicit times, and Drain
// reads back the commands each stretch of updates left in Engine's queue.
class SFXSoundElementTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The container is global and now refers to a member of this fixture, so TearDown has to
        // clear the pointer before Engine is destroyed.
        gSoundEntriesContainer.SetSoundEngine(&Engine);
        FileSystem::UnmountAll();
        Dir = TestSupport::MakeTempDir("brenil_sfxsound_");
        ASSERT_TRUE(FileSystem::MountDirectory("Sounds", Dir.c_str()));
        TestSupport::WriteFile(Dir + "/entries.json",
                               R"([{"name": "Hum", "lists": [{"sounds": ["Hum.wav"]}], "2d": true, "loop": true}])");
        // The script takes its output first and its input second. Both lie in the directory
        // mounted as "Sounds", and the table has to be written before LoadSoundTable looks for it.
        TestSupport::RunTestScript("sound_table_writer.py", Dir + "/SoundTable.bin " + Dir + "/entries.json");
        ASSERT_TRUE(gSoundEntriesContainer.LoadSoundTable());
    }
    void TearDown() override
    {
        gSoundEntriesContainer.RemoveAllSoundEntries();
        gSoundEntriesContainer.SetSoundEngine(nullptr);
        FileSystem::UnmountAll();
        TestSupport::RemoveTree(Dir);
    }

    // "Hum" while the start envelope is 1, from 0 s to 1 s.
    SFXSoundElementDefinition* Hum()
    {
        auto* sound = new SFXSoundElementDefinition();
        sound->SoundEntryName.Set("Hum");
        // Without interpolation the value holds at 1 up to the second key and then steps to 0: it
        // is still 1 at 0.9 s and 0 at 1.05 s.
        sound->SoundStartEnvelope.InterpolationType = ENVELOPE_INTERPOLATION_NONE;
        sound->SoundStartEnvelope.AddKey(Vector(1, 0, 0, 0), -1, 0.0f);
        sound->SoundStartEnvelope.AddKey(Vector(0, 0, 0, 0), -1, 1.0f);
        return sound;
    }

    // The commands posted since the last call, by type; plays are counted
    // with their sound name.
    struct Posted
    {
        int Plays = 0;
        std::string Played;
        int Volumes = 0, ExitLoops = 0;
        // -1 marks that no volume command was seen, since 0 is a real target: the one a fade-out
        // uses.
        float LastTarget = -1.0f, LastTime = -1.0f;
    };
    // Empties the queue, so each call covers just the commands posted since the one before. A
    // command that is neither a volume change nor a loop exit counts as a play if its payload
    // holds the sound's file name, and is dropped otherwise.
    Posted Drain()
    {
        Posted out;
        SoundTest::PlayProbe::Message m;
        while (Engine.Next(m))
        {
            if (m.Type == SoundEngine::COMMAND_VOLUME)
            {
                ++out.Volumes;
                // The payload is raw bytes with the target volume as a float at byte 12 and the
                // fade time in seconds at byte 16. Later volume commands overwrite earlier ones,
                // so the values belong to the last.
                std::memcpy(&out.LastTarget, m.Payload.data() + 12, 4);
                std::memcpy(&out.LastTime, m.Payload.data() + 16, 4);
            }
            else if (m.Type == SoundEngine::COMMAND_EXIT_LOOP)
                ++out.ExitLoops;
            else if (m.Payload.find("Hum.wav") != std::string::npos)
            {
                ++out.Plays;
                out.Played = "Hum.wav";
            }
        }
        return out;
    }

    SoundTest::PlayProbe Engine;
    std::string Dir;
};
}  // namespace

TEST_F(SFXSoundElementTest, PlaysWhileTheStartEnvelopeIsUpAndFadesOut)
{
    SFXDefinition definition;
    definition.ElementDefinitions.Add(Hum());
    // The definition is built in code, not loaded, so the test makes the after-load call itself
    // before Init uses it.
    definition.OnAfterDeserialize(0);
    auto* context = new SFXContext(nullptr, nullptr, 0);
    context->Init(&definition, Matrix::ONE, false, 0);
    context->Start();
    auto* element = static_cast<SFXSoundElementContext*>(context->GetElementContext(0));
    ASSERT_NE(element, nullptr);
    EntityAudioStub* proxy = element->Proxy;
    ASSERT_NE(proxy, nullptr);
    // Throws away whatever Init and Start posted, so that the next Drain shows the first update
    // alone.
    Drain();

    context->UpdateOnRenderThread(0, 0.1, 0, 0, 0.1f, 0);
    Posted first = Drain();
    EXPECT_EQ(first.Plays, 1) << "from the first update";
    EXPECT_EQ(first.Played, "Hum.wav");
    EXPECT_NE(element->SoundId, 0u);
    // Times 0.2 to 0.9 s, all before the envelope's second key at 1 s.
    for (int step = 2; step <= 9; ++step)
        context->UpdateOnRenderThread(0, 0.1 * step, 0, 0, 0.1f, 0);
    Posted playing = Drain();
    EXPECT_EQ(playing.Plays, 0) << "one sound while the envelope stays up";
    EXPECT_EQ(playing.Volumes, 0) << "the volume does not change";

    // The first update past the drop; its step of 0.15 s is 1.05 - 0.9. The looping sound needs
    // both commands: the fade to 0 and the exit from its loop.
    context->UpdateOnRenderThread(0, 1.05, 0, 0, 0.15f, 0);
    Posted ended = Drain();
    EXPECT_EQ(ended.Volumes, 1);
    EXPECT_EQ(ended.LastTarget, 0.0f);
    EXPECT_FLOAT_EQ(ended.LastTime, 0.3f) << "a 0.3 s fade";
    EXPECT_EQ(ended.ExitLoops, 1);
    // The element gives up its id as soon as the fade is posted, not when the fade is over.
    EXPECT_EQ(element->SoundId, 0u);
    context->UpdateOnRenderThread(0, 1.2, 0, 0, 0.15f, 0);
    EXPECT_EQ(Drain().Plays, 0) << "not again while the envelope is down";

    // The engine's thread never runs: the release frees the proxy at once.
    context->Release();
    Drain();
}

TEST_F(SFXSoundElementTest, KeepStateReinitialisationKeepsThePlayingSound)
{
    SFXDefinition definition;
    definition.ElementDefinitions.Add(Hum());
    definition.OnAfterDeserialize(0);
    auto* context = new SFXContext(nullptr, nullptr, 0);
    context->Init(&definition, Matrix::ONE, false, 0);
    context->Start();
    auto* before = static_cast<SFXSoundElementContext*>(context->GetElementContext(0));
    context->UpdateOnRenderThread(0, 0.1, 0, 0, 0.1f, 0);
    // The id is copied out before the second Init replaces the element context; after that,
    // `before` serves just as an address to compare with.
    const uint32_t playing = before->SoundId;
    ASSERT_NE(playing, 0u);
    Drain();

    // The third argument, false in the first Init, asks to keep the state of the running elements.
    context->Init(&definition, Matrix::ONE, true, 0);
    auto* after = static_cast<SFXSoundElementContext*>(context->GetElementContext(0));
    ASSERT_NE(after, before);
    EXPECT_EQ(after->SoundId, playing) << "handed over";
    Posted handover = Drain();
    EXPECT_EQ(handover.Volumes, 0) << "the old context does not stop the sound it handed over";
    EXPECT_EQ(handover.ExitLoops, 0);
    // At 0.2 s the envelope is still 1, so an element that had lost its sound would post a new
    // play here.
    context->UpdateOnRenderThread(0, 0.2, 0, 0, 0.1f, 0);
    EXPECT_EQ(Drain().Plays, 0) << "no restart";

    context->Release();
    Drain();
}
