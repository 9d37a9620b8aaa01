// The particle entity without a render thread (commands apply at once): its
// system spawns only when asked, stops on request, and a rebuilt system keeps
// the spawning wish.
#include <gtest/gtest.h>

#include "Core/Timer.h"
#include "Engine/Effects/ParticleEntity.h"
#include "Engine/Effects/ParticleSystemContext.h"
#include "Engine/Framework/ProjectConfig.h"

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
