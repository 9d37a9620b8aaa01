// The sound synchronisation object as a running animation updates it: which
// events each update plays (passed since the last one, after a wrap those up
// to the new time), how they are played, and what stops them; and the sample
// family's craft loop, whose strikes sound in the step that passes them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/Framework/Game.h"
#include "Engine/Meshes/AnimationSoundSyncObject.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Meshes/MeshHierarchyState.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Sound/SoundEngine.h"
#include "Tests/Engine/Meshes/MeshFixtures.h"

namespace
{
struct Played
{
    std::string Name;
    bool Positional;
    float Volume;
    uint32_t Channel;
    float FullVolumeRange;
    float ZeroVolumeRange;
};
std::vector<Played> gPlayed;

uint32_t Record(Entity*, const char* name, const SoundParamWrapper& params, bool positional)
{
    gPlayed.push_back({name ? name : "", positional, params.Volume, params.Channel, params.FullVolumeRange,
                       params.ZeroVolumeRange});
    return 1;
}

class AnimationSoundSyncObjectTest : public testing::Test
{
protected:
    void SetUp() override
    {
        gPlayed.clear();
        AnimationSoundSyncObject::PlayEventSound = &Record;
    }
    void TearDown() override
    {
        AnimationSoundSyncObject::PlayEventSound = &AnimationSoundSyncObject::DefaultPlayEventSound;
    }
    std::string Names()
    {
        std::string names;
        for (const Played& p : gPlayed)
            names += (names.empty() ? "" : " ") + p.Name;
        gPlayed.clear();
        return names;
    }

    std::unique_ptr<Entity> Owner{new Entity()};
};
}  // namespace

// Events at 0.1 and 0.9 over updates at 0.0, 0.5, 0.95 and (wrapped) 0.2.
TEST_F(AnimationSoundSyncObjectTest, EachUpdatePlaysTheEventsPassedSinceTheLast)
{
    AnimationSoundSyncObject sync(Owner.get());
    sync.AddSoundEventInScriptOrder(0.1f, "Early", 0.0f, 0.0f, 0);
    sync.AddSoundEventInScriptOrder(0.9f, "Late", 0.0f, 0.0f, 0);
    struct Step
    {
        float Time;
        const char* Expected;
    };
    const Step steps[] = {{0.0f, ""}, {0.5f, "Early"}, {0.95f, "Late"}, {0.2f, "Early"},
                          // Standing still plays nothing again; a full loop in one step plays both.
                          {0.2f, ""}, {0.15f, "Early"}, {0.99f, "Late"}};
    for (const Step& s : steps)
    {
        sync.Update(true, s.Time, 1.0f);
        EXPECT_EQ(Names(), s.Expected) << "update at " << s.Time;
        EXPECT_EQ(sync.GetLastTime(), uint32_t(s.Time * 65536.0f));
    }
}

// An event at the very start plays at the first update; backwards nothing
// plays, but the time is still kept; once the entity is gone nothing plays.
TEST_F(AnimationSoundSyncObjectTest, TheStartBackwardsAndAGoneEntity)
{
    AnimationSoundSyncObject sync(Owner.get());
    sync.AddSoundEventInScriptOrder(0.0f, "Start", 0.0f, 0.0f, 0);
    sync.AddSoundEventInScriptOrder(0.5f, "Half", 0.0f, 0.0f, 0);
    sync.Update(true, 0.0f, 1.0f);
    EXPECT_EQ(Names(), "Start");
    sync.Update(false, 0.7f, 1.0f);
    EXPECT_EQ(Names(), "");
    EXPECT_EQ(sync.GetLastTime(), uint32_t(0.7f * 65536.0f));
    sync.Update(true, 0.8f, 1.0f);
    EXPECT_EQ(Names(), "") << "0.5 was passed backwards";
    // Times outside 0..1 are clamped.
    sync.Update(true, 1.5f, 1.0f);
    EXPECT_EQ(sync.GetLastTime(), 65536u);
    Owner.reset();
    sync.Update(true, 0.6f, 1.0f);
    EXPECT_EQ(Names(), "");
}

// A positive full-volume range plays on the entity with the event's ranges,
// channel and the animation's volume; otherwise a plain sound.
TEST_F(AnimationSoundSyncObjectTest, TheRangeChoosesAPositionalSound)
{
    AnimationSoundSyncObject sync(Owner.get());
    sync.AddSoundEventInScriptOrder(0.25f, "Near", 4.0f, 12.0f, 3);
    sync.AddSoundEventInScriptOrder(0.25f, "Plain", 0.0f, 0.0f, 1);
    sync.Update(true, 0.1f, 1.0f);
    sync.Update(true, 0.3f, 0.5f);
    ASSERT_EQ(gPlayed.size(), 2u);
    EXPECT_EQ(gPlayed[0].Name, "Near");
    EXPECT_TRUE(gPlayed[0].Positional);
    EXPECT_FLOAT_EQ(gPlayed[0].Volume, 0.5f);
    EXPECT_EQ(gPlayed[0].Channel, 3u);
    EXPECT_FLOAT_EQ(gPlayed[0].FullVolumeRange, 4.0f);
    EXPECT_FLOAT_EQ(gPlayed[0].ZeroVolumeRange, 12.0f);
    EXPECT_EQ(gPlayed[1].Name, "Plain");
    EXPECT_FALSE(gPlayed[1].Positional);
    EXPECT_EQ(gPlayed[1].Channel, 1u);
}

#ifdef BRENIL_SAMPLE_DATA_DIR
namespace
{
float gNow = 0.0f;
std::vector<float> gStruck;

uint32_t Strike(Entity*, const char*, const SoundParamWrapper&, bool)
{
    gStruck.push_back(gNow);
    return 1;
}

class CraftLoopSyncTest : public MeshFixtures::SampleTemplates
{
protected:
    void SetUp() override
    {
        SampleTemplates::SetUp();
        std::string log;
        MeshTemplate* body = Load("Chars/DwellerBody", log);
        ASSERT_NE(body, nullptr) << log;
        testing::internal::CaptureStderr();
        body->LoadAnimationResources(true);
        testing::internal::GetCapturedStderr();
        SavedClock = gGame.GameTimer;
        Body->SetTemplate(body, ENTITYCREATION_NOGUIDGENERATION | ENTITYCREATION_DONOTCREATERENDERINGCONTEXT);
        gStruck.clear();
        gNow = 0.0f;
        AnimationSoundSyncObject::PlayEventSound = &Strike;
    }
    void TearDown() override
    {
        AnimationSoundSyncObject::PlayEventSound = &AnimationSoundSyncObject::DefaultPlayEventSound;
        Sync.reset();
        Body.reset();
        gGame.GameTimer = SavedClock;
        SampleTemplates::TearDown();
    }
    void Run(float seconds, float step)
    {
        for (float t = 0.0f; t < seconds - 1e-4f; t += step)
        {
            gGame.GameTimer.Tick(step);
            gNow += step;
            Body->GetHierarchyState()->Invalidate();
            Body->Animate();
        }
    }

    GameTimer SavedClock;
    std::unique_ptr<MeshEntity> Body{new MeshEntity()};
    std::unique_ptr<AnimationSoundSyncObject> Sync{new AnimationSoundSyncObject(Body.get())};
};
}  // namespace

// The craft loop (1 s) with strikes at a quarter and three quarters, as the
// sample's workbench starts it: over two loops in 0.1 s steps each strike
// sounds once, in the step that passes its point; played backwards, none.
TEST_F(CraftLoopSyncTest, EachStrikeSoundsInTheStepThatPassesItsPoint)
{
    Sync->AddSoundEventInScriptOrder(0.25f, "Hammer.wav", 0.0f, 0.0f, 0);
    Sync->AddSoundEventInScriptOrder(0.75f, "Hammer.wav", 0.0f, 0.0f, 0);
    AnimationParams params;
    params.Flags = ANIMFLAG_LOOP;
    params.SetSyncObject(Sync.get());
    ASSERT_TRUE(Body->StartAnimation("root", "craft", &params));
    Run(2.0f, 0.1f);
    const float synced[] = {0.25f, 0.75f, 1.25f, 1.75f};
    ASSERT_EQ(gStruck.size(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_GE(gStruck[i], synced[i] - 1e-3f) << i;
        EXPECT_LT(gStruck[i], synced[i] + 0.1f) << i;
    }

    // The forward loop goes at once (a fading one would still strike).
    Body->StopAllAnimations("root", 0.0f);
    Run(0.1f, 0.1f);
    gStruck.clear();
    params.SpeedMultiplier = -1.0f;
    ASSERT_TRUE(Body->StartAnimation("root", "craft", &params));
    Run(1.0f, 0.1f);
    EXPECT_TRUE(gStruck.empty());
}
#endif
