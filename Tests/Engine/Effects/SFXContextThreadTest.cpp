// Effect commands through the renderer's task stream: encoded on this
// thread, decoded and applied on the render thread in the order they were
// sent; the frame schedule advances registered effects on their clock; a
// released effect is deleted there.
#include <gtest/gtest.h>

#include "Engine/Effects/SFXContext.h"
#include "Engine/Effects/SFXDefinition.h"
#include "Engine/Effects/SFXElementContext.h"
#include "Engine/Effects/SFXElementDefinition.h"
#include "Engine/Graphics/RenderingDeviceNull.h"
#include "Engine/Renderer/BrenilRenderer.h"

namespace
{
// Runs its tests against the global renderer started over a null device, so that effect commands
// really pass through the task stream instead of applying at once.
class SFXContextThreadTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The factory is set before Init and taken back only after Close, so a later test never
        // inherits the null device.
        BrenilRenderer::SetDeviceFactory([]() -> RenderingDeviceBase* { return new RenderingDeviceNull(); });
        gBrenilRenderer.SetInitialScreenSize(64, 64, 12, 0);
        testing::internal::CaptureStderr();
        ASSERT_TRUE(gBrenilRenderer.Init(7, true, false));
        testing::internal::GetCapturedStderr();
    }
    void TearDown() override
    {
        testing::internal::CaptureStderr();
        if (gBrenilRenderer.IsThreadInterfaceInitialized())
            gBrenilRenderer.Close();
        testing::internal::GetCapturedStderr();
        BrenilRenderer::SetDeviceFactory(nullptr);
    }
};
}  // namespace

TEST_F(SFXContextThreadTest, CommandsReachTheRenderThreadInOrder)
{
    ASSERT_TRUE(gBrenilRenderer.IsThreadInterfaceInitialized());
    SFXDefinition definition;
    for (const char* name : {"Ring", "Glow"})
    {
        auto* element = new SFXSoundElementDefinition();
        element->Scale.AddKey(Vector(1, 1, 1, 0), -1, 0.0f);
        element->Scale.AddKey(Vector(2, 2, 2, 0), -1, 1.0f);
        EnvelopeLoop loop;
        // Loop ends are in key units, 1024 to the second, so this loop spans the whole curve.
        loop.End = 1024;
        loop.Name.Set("Loop");
        element->Scale.Loops.Add(loop);
        element->SetPropertyFromString("Description", name);
        definition.ElementDefinitions.Add(element);
    }
    definition.OnAfterDeserialize(0);
    const int32_t live = SFXContext::GetLiveCount();
    // The game clock (flags without 4 or 8).
    auto* context = new SFXContext(nullptr, nullptr, 1);
    context->Init(&definition, Matrix::ONE, false, 0);
    context->Start();
    context->SetSpawnRateMultiplier(-2.0f);
    context->SetSpeedMultiplier(0.5f);
    context->SetSpeedMultiplier(2.0f);  // the later command wins
    context->SetElementLocalColor("Glow", Vector(0, 1, 0, 1));
    context->BreakLoop("Loop");
    context->AdvanceTime(0.25f);
    // The checks below read state that the render thread writes, so the queued commands have to be
    // carried out first.
    gBrenilRenderer.FlushTasks(true);

    EXPECT_TRUE(context->IsActive());
    EXPECT_TRUE(context->IsRegistered());
    EXPECT_EQ(context->GetSpawnRateMultiplier(), 0.0f);
    EXPECT_EQ(context->GetSpeedMultiplier(), 2.0f);
    ASSERT_EQ(context->GetElementCount(), 2u);
    EXPECT_EQ(context->GetElementContext(0)->LocalColor, Vector(1, 1, 1, 1));
    EXPECT_EQ(context->GetElementContext(1)->LocalColor, Vector(0, 1, 0, 1));
    // GetState takes a byte offset. Two states in lies the state of Scale, the envelope that was
    // given the loop.
    EXPECT_EQ(context->GetElementContext(1)->GetState(2 * sizeof(EnvelopeState)).ExitedLoops, 1u);
    // AdvanceTime moves the play time by 0.25 as given, although the speed was already 2 when it
    // was applied.
    EXPECT_FLOAT_EQ(context->GetElementContext(0)->GetState(2 * sizeof(EnvelopeState)).PlayTime, 0.25f);

    // One frame of 0.25 s on the game clock at speed 2.
    gBrenilRenderer.ScheduleFrame(0, 0.1f, 0, 0.25f, 0, 0.0f, 0);
    // The frame adds 0.25 s * 2 = 0.5 to the 0.25 already played, giving 0.75.
    gBrenilRenderer.FlushTasks(true);
    EXPECT_FLOAT_EQ(context->GetElementContext(0)->GetState(2 * sizeof(EnvelopeState)).PlayTime, 0.75f);
    // A second such frame reaches 1.25, beyond the last key at 1.0. An unbroken loop would have
    // kept the effect going.
    gBrenilRenderer.ScheduleFrame(0, 0.1f, 0, 0.25f, 0, 0.0f, 0);
    gBrenilRenderer.FlushTasks(true);
    EXPECT_TRUE(context->IsFinished()) << "the loop was broken: past the last key";

    // Release unbinds the context from its definition on this thread at once, but the object
    // itself goes only when the render thread handles the task. The pointer must not be used after
    // this.
    context->Release();
    EXPECT_EQ(definition.GetFirstContext(), nullptr);
    gBrenilRenderer.FlushTasks(true);
    EXPECT_EQ(SFXContext::GetLiveCount(), live) << "deleted on the render thread";
}
