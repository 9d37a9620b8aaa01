// Physical debris without physics, without a render thread: an emitter has
// its instance only while active, the instance never finishes (nothing is
// thrown), a deactivated emitter keeps its instance until its context is
// made again, and its render flags are those of a debris emitter.
#include <gtest/gtest.h>

#include "Engine/Effects/PhysicalEffect.h"

TEST(PhysicalEffectEntity, AnInstanceOnlyWhileActiveThatNeverFinishes)
{
    PhysicalEffectTemplate t;
    PhysicalEffectEntity e;
    e.SetTemplate(&t, 0);
    EXPECT_EQ(e.GetEnforcedRenderingFlags() & 0x120u, 0x120u);
    e.RecreateRenderingContext(false);
    auto* context = static_cast<PhysicalEffectRenderingContext*>(e.GetRenderingContext());
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->RenderFlags, uint32_t(PhysicalEffectRenderingContext::RENDERFLAGS));
    EXPECT_EQ(context->GetInstance(), nullptr) << "inactive: no instance";

    e.Activate();
    context = static_cast<PhysicalEffectRenderingContext*>(e.GetRenderingContext());
    ASSERT_NE(context, nullptr);
    ASSERT_NE(context->GetInstance(), nullptr);
    EXPECT_FALSE(context->GetInstance()->IsFinished());
    // Drawn in any pass, it draws nothing and stays unfinished.
    context->GatherRenderTasks(Matrix::ONE, Vector(1, 1, 1, 1), 0x8, 0);
    EXPECT_FALSE(context->GetInstance()->IsFinished());

    e.Deactivate();
    EXPECT_FALSE(e.IsActive());
    EXPECT_EQ(e.GetEnforcedRenderingFlags() & 0xE0u, 0xE0u);
    EXPECT_EQ(e.GetRenderingContext(), context);
    EXPECT_NE(context->GetInstance(), nullptr) << "kept until the context is made again";
    e.RecreateRenderingContext(false);
    EXPECT_EQ(static_cast<PhysicalEffectRenderingContext*>(e.GetRenderingContext())->GetInstance(), nullptr);
    e.DeleteRenderingContext();
}
