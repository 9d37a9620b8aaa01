// The particle entity without a render thread (commands apply at once): its
// system spawns only when asked, stops on request, and a rebuilt system keeps
// the spawning wish; and a particle template's preview in the renderer's
// queue.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Core/Timer.h"
#include "Engine/Effects/ParticleEntity.h"
#include "Engine/Effects/ParticleSystemContext.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/RenderTask.h"
#include "Tests/Engine/Renderer/RendererTestSupport.h"

namespace
{
class ParticleEntityFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (Timer::TicksPerSecond <= 0.0)
            Timer::Init();
        ParticleRendering::InitDevice();
        ParticleRendering::SetFrameValues(4, 0);
    }
    void TearDown() override { ParticleRendering::CloseDevice(); }
};
}  // namespace

TEST_F(ParticleEntityFixture, SpawnsOnlyWhenAskedAndKeepsTheWishAcrossRebuilds)
{
    ParticleTemplate t;
    ParticleEntity e;
    e.SpawnInGame = false;
    e.SetTemplate(&t, 0);
    e.RecreateRenderingContext(false);
    auto* context = static_cast<ParticleEntityRenderingContext*>(e.GetRenderingContext());
    ASSERT_NE(context, nullptr);
    ParticleSystemContext* first = context->GetRenderSystem();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(context->GetContextFlags(), uint32_t(PARTICLECONTEXT_PAUSE_OFFSCREEN));

    // "Spawn in game" off: nothing spawns after the start.
    e.OnInit();
    ParticleSystemContext* system = context->GetRenderSystem();
    ASSERT_NE(system, nullptr);
    EXPECT_NE(system, first) << "rebuilt in game";
    EXPECT_FALSE(system->IsSpawning());
    ParticleRendering::SimulateAndGather(0.0f, 0.5f, 0.0f);
    EXPECT_EQ(system->GetLiveCount(), 0u);

    e.StartSpawning();
    EXPECT_TRUE(system->IsSpawning());
    system->DrawStamp = system->ContextTime;
    ParticleRendering::SimulateAndGather(0.0f, 0.5f, 0.0f);
    EXPECT_GT(system->GetLiveCount(), 0u);

    // A rebuild keeps spawning on; a stop lets the live particles die out.
    const auto current = [&e] { return static_cast<ParticleEntityRenderingContext*>(e.GetRenderingContext()); };
    e.ApplyTemplateOverrides();
    system = current()->GetRenderSystem();
    EXPECT_TRUE(system->IsSpawning());
    e.StopSpawning();
    EXPECT_FALSE(system->IsSpawning());
    EXPECT_FALSE(e.IsSpawning());
    e.ApplyTemplateOverrides();
    EXPECT_FALSE(current()->GetRenderSystem()->IsSpawning()) << "stopped stays stopped";

    // The device's resources go and come back (the application's trip to the
    // background): the context is made again, the spawning wish kept.
    e.StartSpawning();
    e.ReleaseRenderingContextIf(1);
    EXPECT_EQ(e.GetRenderingContext(), nullptr);
    e.RestoreRenderingContextIf(1);
    ASSERT_NE(current(), nullptr);
    EXPECT_TRUE(current()->GetRenderSystem()->IsSpawning());

    e.DeleteRenderingContext();
}

// A particle template shown without an entity: its preview system is placed
// where it is shown and drawn with the renderer's particle draw task, which
// carries the system, the matrix, the template's unit box and the colour.
namespace
{
class ParticlePreviewQueueTest : public RendererTestSupport::RendererFixture
{
};
}  // namespace

TEST_F(ParticlePreviewQueueTest, PreviewIsDrawnWithTheParticleDrawTask)
{
    Start(64, 64);
    ParticleTemplate t;
    t.ParticleSystemDefinition.SpawnRate = 10.0f;
    ParticleSystemContext* preview = t.CreateParticlePreview();
    ASSERT_NE(preview, nullptr);
    Matrix world;
    world.LoadTranslation(Vector(3, 4, 5, 1));
    const Vector color(0.5f, 0.25f, 1.0f, 1.0f);
    EXPECT_FALSE(t.RenderParticlePreview(world, color, preview)) << "a particle template has no shape of its own";

    // The draw task is the last one written: opcode word and 120 bytes.
    const uint32_t size = gBrenilRenderer.GetOpenChunkSize();
    ASSERT_GE(size, 124u);
    const uint8_t* task = gBrenilRenderer.GetOpenChunk() + size - 124;
    uint32_t opcode = 0;
    std::memcpy(&opcode, task, 4);
    EXPECT_EQ(opcode, uint32_t(RENDERTASK_RENDER_PARTICLE_SYSTEM));
    uint64_t address = 0;
    std::memcpy(&address, task + 4, 8);
    EXPECT_EQ(address, uint64_t(reinterpret_cast<uintptr_t>(preview)));
    float words[28];
    std::memcpy(words, task + 12, sizeof(words));
    EXPECT_EQ(std::vector<float>(words + 12, words + 16), std::vector<float>({3, 4, 5, 1})) << "the matrix";
    EXPECT_EQ(std::vector<float>(words + 16, words + 24), std::vector<float>({-1, -1, -1, 1, 1, 1, 1, 1}))
        << "the unit box";
    EXPECT_EQ(std::vector<float>(words + 24, words + 28), std::vector<float>({0.5f, 0.25f, 1.0f, 1.0f}));

    // On the render thread the preview took the matrix and spawns.
    gBrenilRenderer.FlushTasks(true);
    EXPECT_TRUE(preview->IsSpawning());
    EXPECT_EQ(preview->CurrentTransform.v[3], Vector(3, 4, 5, 1));
    t.ReleaseParticlePreview(preview);
    gBrenilRenderer.FlushTasks(true);
}
