/*
 * Runs contexts against a live render thread to check the order of posted commands. The test posts
 * a transform, a layer and a release, then waits in FlushTasks. The context notes its position and
 * thread at deletion, and the test reads both back from atomics.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/RendererSceneSubdivisionGrid.h"
#include "Engine/Scene/EntityRenderingContext.h"

namespace
{
// Written by the render thread and read by the test thread, hence atomic.
std::atomic<float> gDeletedAtX{0.0f};
std::atomic<std::thread::id> gDeletedOn{};

// Records the transform it was deleted with, and on which thread.
class RecordingContext : public EntityRenderingContext
{
public:
    // World is read before the object deletes itself; no member may be touched after that.
    void DeleteOnRenderThread() override
    {
        gDeletedAtX.store(World.v[3].x);
        gDeletedOn.store(std::this_thread::get_id());
        delete this;
    }
};

class EntityRenderingContextThreadTest : public testing::Test
{
protected:
    void SetUp() override
    {
        gBrenilRenderer.SetInitialScreenSize(640, 360, 12, 0);
        ASSERT_TRUE(gBrenilRenderer.Init(7, true, false));
    }
    void TearDown() override
    {
        gBrenilRenderer.Close();
        EXPECT_EQ(_RendererSceneSubdivisionGrid.CountAllEntries(), 0);
        _RendererSceneSubdivisionGrid.Reset();
    }
};
}  // namespace

// The game thread only posts: a transform sent before Release is applied
// before the render thread deletes the context.
TEST_F(EntityRenderingContextThreadTest, ATransformPostedBeforeReleaseIsAppliedFirst)
{
    BuildRenderGrid(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
    // Each round uses a new x, so a value left from the round before would fail the check.
    for (int i = 1; i <= 20; ++i)
    {
        auto* context = new RecordingContext();
        Matrix world;
        world.LoadTranslationXYZ(static_cast<float>(i), 0.0f, 0.0f);
        context->SetTransform(world, Matrix::ONE, false, BoundingBox4(Vector(-1, -1, -1, 1), Vector(1, 1, 1, 1)));
        context->SetLayer(3);
        context->Release();
        // Waits for the posted work; without it the loads below could run before the deletion.
        gBrenilRenderer.FlushTasks(true);
        EXPECT_EQ(gDeletedAtX.load(), static_cast<float>(i));
        EXPECT_NE(gDeletedOn.load(), std::this_thread::get_id());
    }
}
