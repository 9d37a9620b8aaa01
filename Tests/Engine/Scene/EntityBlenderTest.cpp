/*
 * Checks how blenders scale an entity's local colour over game time and when they join or leave
 * the static list of active ones. Each frame ticks the global smooth game timer and then runs the
 * colour animators, which write the result into the entity's rendering context, where the tests
 * read it back. The fixture relies on global state: the active list must be empty at the start,
 * and the timer and lighting mode are put back at the end.
 */
#include <gtest/gtest.h>

#include "Core/HDRColor.h"
#include "Core/Timer.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityBlender.h"
#include "Engine/Scene/EntityRenderingContext.h"
#include "Engine/Framework/Game.h"

namespace
{
// The product is cut to whole ticks, so a fraction of a tick is dropped.
Time Seconds(double seconds) { return Time(static_cast<int64_t>(seconds * Timer::TicksPerSecond)); }

// A drawn entity with a fixed local colour; its context keeps the last colour.
class TintedEntity : public Entity
{
public:
    TintedEntity() { RenderingContext = new EntityRenderingContext(); }
    const HDRColor& GetLocalColor() const override { return Color; }
    const Vector& Applied() const { return RenderingContext->Color; }
    HDRColor Color = HDRColor(255, 0, 0, 255, 2.0f);  // (2, 0, 0, 1)
};

class EntityBlenderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The list is shared by the whole process, so a blender left over from another test would
        // falsify the counts and the head checks below.
        ASSERT_EQ(EntityBlender::GetFirstActive(), nullptr);
        // Colours as they are before a renderer switches the scene to linear
        // lighting (which lasts for the rest of the process).
        savedLightingMode = SceneLightingModeSet;
        SceneLightingModeSet = 0;
        gGame.SmoothGameTimer.Reset();
        gGame.SmoothGameTimer.ResetTime(Seconds(100));
        entity = new TintedEntity();
    }
    void TearDown() override
    {
        // A test that destroys the entity itself sets the pointer to null, which keeps this from
        // destroying it twice.
        if (entity)
            entity->Destroy();
        gGame.SmoothGameTimer.Reset();
        SceneLightingModeSet = savedLightingMode;
    }
    static void Frame(double seconds)
    {
        // The tick comes first, because the animators work from the time it sets.
        gGame.SmoothGameTimer.Tick(static_cast<float>(seconds));
        UpdateColorAnimators();
    }
    static int ActiveCount()
    {
        int n = 0;
        for (EntityBlender* b = EntityBlender::GetFirstActive(); b; b = b->GetNextActive())
            ++n;
        return n;
    }

    TintedEntity* entity = nullptr;
    uint8_t savedLightingMode = 0;
};
}  // namespace

TEST_F(EntityBlenderTest, IdleUntilBlendOrMultiplierLinksIt)
{
    EntityBlender blender(entity);
    EXPECT_FALSE(blender.IsInActiveList());
    EXPECT_EQ(blender.GetValue(), 1.0f);
    EXPECT_EQ(blender.GetColorMultiplier(), Vector(1.0f, 1.0f, 1.0f, 1.0f));
    Frame(0.1);
    EXPECT_EQ(entity->Applied(), Vector(1.0f, 1.0f, 1.0f, 1.0f));  // untouched
}

TEST_F(EntityBlenderTest, BlendWithoutDurationAppliesOnceInTheNextFrame)
{
    EntityBlender blender(entity);
    blender.Blend(FLOATTRANSITION_LINEAR, 0.5f, 0.0f);
    EXPECT_EQ(blender.GetValue(), 0.5f);  // at once
    EXPECT_TRUE(blender.IsInActiveList());
    Frame(0.1);
    EXPECT_EQ(entity->Applied(), Vector(1.0f, 0.0f, 0.0f, 0.5f));  // local colour times 0.5
    EXPECT_FALSE(blender.IsInActiveList());  // it left in that frame
}

TEST_F(EntityBlenderTest, SineInOutFromOneToZeroPassesAHalfAtHalfTime)
{
    EntityBlender blender(entity);
    blender.SetColorMultiplier(Vector(0.5f, 1.0f, 1.0f, 1.0f));
    blender.Blend(FLOATTRANSITION_SINE_EASEINOUT, 0.0f, 2.0f);
    // Halfway through the 2 seconds the sine ease is symmetric: 0.5 - 0.5 * cos(pi / 2) = 0.5, the
    // same as a linear blend would give.
    Frame(1.0);
    EXPECT_NEAR(blender.GetValue(), 0.5f, 1e-5f);
    // Local red 2, multiplier 0.5 and blend value 0.5 give 0.5; w has multiplier 1, so it is just
    // the blend value.
    EXPECT_NEAR(entity->Applied().x, 2.0f * 0.5f * 0.5f, 1e-5f);
    EXPECT_NEAR(entity->Applied().w, 0.5f, 1e-5f);
    EXPECT_TRUE(blender.IsInActiveList());
    Frame(1.5);  // past the end: the final value is still applied
    EXPECT_EQ(blender.GetValue(), 0.0f);
    EXPECT_EQ(entity->Applied(), Vector(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(blender.IsInActiveList());
}

TEST_F(EntityBlenderTest, ABlenderOfADestroyedEntityLeavesWithoutTouchingIt)
{
    EntityBlender blender(entity);
    EntityBlender other(entity);
    blender.Blend(FLOATTRANSITION_LINEAR, 0.0f, 5.0f);
    other.Blend(FLOATTRANSITION_LINEAR, 0.0f, 5.0f);
    EXPECT_EQ(ActiveCount(), 2);
    entity->Destroy();
    entity = nullptr;
    // Both blends still have almost 5 seconds to run, so only the loss of their target can take
    // them out of the list.
    Frame(0.1);
    EXPECT_EQ(ActiveCount(), 0);
    EXPECT_EQ(blender.GetTarget(), nullptr);
}

TEST_F(EntityBlenderTest, ListLinksAtTheHeadCopiesLinkAndDestructionUnlinks)
{
    EntityBlender first(entity);
    first.Blend(FLOATTRANSITION_LINEAR, 0.0f, 5.0f);
    {
        EntityBlender second(entity);
        second.SetColorMultiplier(Vector(1.0f, 1.0f, 1.0f, 0.5f));
        EXPECT_EQ(EntityBlender::GetFirstActive(), &second);
        EXPECT_EQ(second.GetNextActive(), &first);
        EntityBlender copy(first);  // linked because the source is
        EXPECT_TRUE(copy.IsInActiveList());
        EXPECT_EQ(copy.GetTransition().Target, 0.0f);
        EXPECT_EQ(ActiveCount(), 3);
        EntityBlender idle(entity);
        // Copying takes over the linked state as well as the values, so a copy of an idle blender
        // stays idle.
        EntityBlender idleCopy(idle);
        EXPECT_FALSE(idleCopy.IsInActiveList());
    }
    EXPECT_EQ(ActiveCount(), 1);  // the destroyed ones are gone at once
    EXPECT_EQ(EntityBlender::GetFirstActive(), &first);
    EntityBlender assigned(entity);
    assigned = first;
    EXPECT_TRUE(assigned.IsInActiveList());
    EXPECT_EQ(ActiveCount(), 2);
}

TEST_F(EntityBlenderTest, ABlendStartsFromTheValueReached)
{
    EntityBlender blender(entity);
    blender.Blend(FLOATTRANSITION_LINEAR, 0.0f, 1.0f);
    Frame(0.5);
    EXPECT_NEAR(blender.GetValue(), 0.5f, 1e-5f);
    // The new blend covers the distance from 0.5 to 1, so half its time adds 0.25 and gives 0.75.
    // Starting again from 0 would give 0.5, and from 1 it would stay at 1.
    blender.Blend(FLOATTRANSITION_LINEAR, 1.0f, 1.0f);  // back up from 0.5
    Frame(0.5);
    EXPECT_NEAR(blender.GetValue(), 0.75f, 1e-5f);
}
