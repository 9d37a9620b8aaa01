// The sound synchronisation object as a running animation updates it: which
// events each update plays (passed since the last one, after a wrap those up
// to the new time), how they are played, and what stops them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/Meshes/AnimationSoundSyncObject.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Sound/SoundEngine.h"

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
