// Ambient sound entities: the pauses drawn from the engine's congruential
// generator, the repeat scheduled on the game clock from each play, loops
// that play until stopped, and a stop that cancels the repeat and fades the
// entity's sounds. The sound engine runs on a loopback device so the stop's
// fade reaches it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Core/RandomSeed.h"
#include "Core/Timer.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/ScriptScheduler.h"
#include "Engine/Scene/EntityScriptCalls.h"
#include "Engine/Sound/AmbientSoundEntity.h"
#include "Engine/Sound/SoundEngine.h"
#include "Engine/Sound/SoundEntriesContainer.h"
#include "Tests/Engine/Sound/SoundTestSupport.h"

namespace
{
int64_t Ticks(double seconds) { return static_cast<int64_t>(seconds * Timer::TicksPerSecond); }

class AmbientSoundEntityTest : public testing::Test
{
protected:
    void SetUp() override
    {
        gGame.GameTimer.Reset();
        gGame.GameplayTimer.Reset();
        gGame.CreateScriptSchedulers();
        SoundEntryParams gust;
        gust.AddSound("wind_gust");
        gust.RandomDelay = 5.0f;
        gust.RandomVar = 5.0f;
        ASSERT_TRUE(gSoundEntriesContainer.AddSoundEntry("AmbientTestGust", &gust));
        SoundEntryParams hum;
        hum.AddSound("generator_hum");
        hum.Loop = true;
        hum.RandomDelay = 2.0f;
        hum.RandomVar = 0.0f;
        ASSERT_TRUE(gSoundEntriesContainer.AddSoundEntry("AmbientTestHum", &hum));
        Saved = gRandomSeed;
        gRandomSeed.Words[0] = 0;
    }
    void TearDown() override
    {
        for (AmbientSoundEntity* e : Made)
            e->Destroy();
        Made.clear();
        Templates.clear();
        gGame.ReleaseScriptSchedulers();
        gSoundEntriesContainer.RemoveAllSoundEntries();
        gRandomSeed = Saved;
        SoundTest::HandleStoppedEnginePosts();
    }
    // An entity of a new template of the entry (the templates outlive the
    // entities).
    AmbientSoundEntity* Make(const char* entry)
    {
        Templates.push_back(std::make_unique<AmbientSoundTemplate>());
        AmbientSoundTemplate& t = *Templates.back();
        t.SoundEntry = NameString(entry);
        auto* e = static_cast<AmbientSoundEntity*>(t.CreateEntity());
        e->SetTemplate(&t, ENTITYCREATION_NOGUIDGENERATION | ENTITYCREATION_DONOTCREATERENDERINGCONTEXT);
        Made.push_back(e);
        return e;
    }
    // The due times (seconds) of the repeats scheduled on the game clock (a
    // cancelled call stays listed as a script without text).
    static std::vector<double> Repeats(Entity* e)
    {
        std::vector<double> due;
        for (const ScriptCall& c : gGame.ScriptCallScheduler->GetCalls())
            if (!(c.Flags & SCRIPTCALL_SCRIPT) && c.Target.Get() == e &&
                c.CallbackNumber == AmbientSoundEntity::CALLBACK_REPEAT)
                due.push_back(double(c.DueTime) / Timer::TicksPerSecond);
        return due;
    }
    // Moves the game clock to `seconds` and runs what is due.
    static void RunUntil(double seconds)
    {
        gGame.GameTimer.ResetTime(Time(Ticks(seconds)));
        gGame.ScriptCallScheduler->Run(gGame.GameTimer.GetGameTime());
    }

    // Everything posted so far has run on the sound thread.
    static void Settle()
    {
        gSoundEngine.Suspend();
        gSoundEngine.Resume();
    }

    RandomSeed Saved;
    std::vector<AmbientSoundEntity*> Made;
    std::vector<std::unique_ptr<AmbientSoundTemplate>> Templates;
};
}  // namespace

TEST_F(AmbientSoundEntityTest, TemplateIsRegisteredAsACompoundOfItsOwnType)
{
    AmbientSoundEntity* e = Make("AmbientTestGust");
    const AmbientSoundTemplate& t = *Templates.back();
    EXPECT_EQ(t.GetType(), uint32_t(ENTITY_AMBIENTSOUND));
    EXPECT_STREQ(TemplateRegister::GetInstance().GetClassName(ENTITY_AMBIENTSOUND), "AmbientSoundTemplate");
    EXPECT_TRUE(TemplateRegister::GetInstance().IsA(ENTITY_AMBIENTSOUND, ENTITY_COMPOUND));
    EXPECT_EQ(AmbientSoundEntity::From(e), e);
    EXPECT_TRUE(e->ActiveAtStart);
    EXPECT_STREQ(t.GetEntityClassName(), "AmbientSoundEntity");
}

// With the generator's state at 0 the first two draws are 0 and 38 / 65536:
// the pauses are exactly 5 and 5 + 5 x 38 / 65536 seconds, each measured
// from the play that the repeat makes.
TEST_F(AmbientSoundEntityTest, RepeatsAfterPausesDrawnFromTheCongruentialGenerator)
{
    AmbientSoundEntity* e = Make("AmbientTestGust");
    RunUntil(10.0);
    e->Start(true);
    EXPECT_TRUE(e->IsPlaying());
    EXPECT_TRUE(e->HasAudioStub());  // it played at once
    ASSERT_EQ(Repeats(e).size(), 1u);
    EXPECT_DOUBLE_EQ(Repeats(e)[0], 15.0);
    EXPECT_EQ(gRandomSeed.Words[0], 2531011u);

    RunUntil(14.9);
    ASSERT_EQ(Repeats(e).size(), 1u);
    RunUntil(15.0);
    ASSERT_EQ(Repeats(e).size(), 1u);
    EXPECT_NEAR(Repeats(e)[0], 20.0 + 5.0 * 38.0 / 65536.0, 1e-6);

    // Any state: every pause lies in [5, 10).
    for (uint32_t seed : {1u, 0x80000000u, 0xFFFFFFFFu, 12345u})
    {
        gRandomSeed.Words[0] = seed;
        float pause = 0.0f;
        ASSERT_TRUE(AmbientSoundEntity::DrawPause("AmbientTestGust", pause));
        EXPECT_GE(pause, 5.0f);
        EXPECT_LT(pause, 10.0f);
        EXPECT_FLOAT_EQ(pause, 5.0f + 5.0f * float(seed >> 16) / 65536.0f) << seed;
    }
    float pause = 0.0f;
    const uint32_t before = gRandomSeed.Words[0];
    EXPECT_FALSE(AmbientSoundEntity::DrawPause("NoSuchEntry", pause));
    EXPECT_EQ(gRandomSeed.Words[0], before);
}

TEST_F(AmbientSoundEntityTest, StartingTwiceNeitherPlaysNorSchedulesTwice)
{
    AmbientSoundEntity* e = Make("AmbientTestGust");
    e->OnInit();  // ActiveAtStart: started without playing
    EXPECT_TRUE(e->IsPlaying());
    EXPECT_FALSE(e->HasAudioStub());
    ASSERT_EQ(Repeats(e).size(), 1u);
    e->Start(true);
    EXPECT_FALSE(e->HasAudioStub());
    EXPECT_EQ(Repeats(e).size(), 1u);

    AmbientSoundEntity* off = Make("AmbientTestGust");
    off->ActiveAtStart = false;
    off->OnInit();
    EXPECT_FALSE(off->IsPlaying());
    EXPECT_TRUE(Repeats(off).empty());
}

// A looped entry started by the scene plays once after the pause and then
// nothing more is scheduled; started by a script it plays at once and
// schedules nothing.
TEST_F(AmbientSoundEntityTest, LoopsPlayOnceAndScheduleNothingMore)
{
    AmbientSoundEntity* e = Make("AmbientTestHum");
    e->OnInit();
    ASSERT_EQ(Repeats(e).size(), 1u);
    EXPECT_DOUBLE_EQ(Repeats(e)[0], 2.0);
    RunUntil(2.0);
    EXPECT_TRUE(e->HasAudioStub());
    EXPECT_TRUE(Repeats(e).empty());
    EXPECT_TRUE(e->IsPlaying());

    AmbientSoundEntity* now = Make("AmbientTestHum");
    now->Start(true);
    EXPECT_TRUE(now->HasAudioStub());
    EXPECT_TRUE(Repeats(now).empty());
}

TEST_F(AmbientSoundEntityTest, AMissingEntryStaysStartedAndSilent)
{
    AmbientSoundEntity* e = Make("NoSuchAmbientEntry");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    e->Start(true);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(e->IsPlaying());
    EXPECT_TRUE(Repeats(e).empty());
}

// Stop cancels the repeat on every clock and fades the entity's sounds over
// 0.3 s; a later start plays at once again.
TEST_F(AmbientSoundEntityTest, StopCancelsTheRepeatAndFadesOut)
{
    testing::internal::CaptureStderr();
    gSoundEngine.SetDeviceOpener(SoundTest::OpenLoopbackDevice);
    gSoundEngine.Start();
    testing::internal::GetCapturedStderr();
    AmbientSoundEntity* e = Make("AmbientTestGust");
    e->Start(true);
    ASSERT_EQ(Repeats(e).size(), 1u);
    Settle();
    const uint32_t stops = gSoundEngine.GetCommandCount(SoundEngine::COMMAND_STOP);
    e->Stop();
    EXPECT_FALSE(e->IsPlaying());
    EXPECT_TRUE(Repeats(e).empty());
    Settle();
    EXPECT_EQ(gSoundEngine.GetCommandCount(SoundEngine::COMMAND_STOP), stops + 1);
    e->Stop();  // not started: nothing
    Settle();
    EXPECT_EQ(gSoundEngine.GetCommandCount(SoundEngine::COMMAND_STOP), stops + 1);
    RunUntil(30.0);
    EXPECT_TRUE(Repeats(e).empty());
    e->Start(true);
    EXPECT_EQ(Repeats(e).size(), 1u);
    for (AmbientSoundEntity* m : Made)
        m->Destroy();
    Made.clear();
    Settle();
    gSoundEngine.Shutdown();
    gSoundEngine.SetDeviceOpener(nullptr);
}
