// The frame loop's own cost: Game::Tick and Game::Render (logic steps, the
// per-frame work, visible-entity gathering and the render passes) with no
// render thread behind them, on an empty scene, on a scene of 10k entities
// and at 8k, 16k and 32k entities. The time of each subsystem comes from the profiler's counters.
// The gathering is set beside a plain loop that tests the same 10k boxes
// against the same six planes and collects the visible ones.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Core/BoundingBox4.h"
#include "Core/GameConsole.h"
#include "Core/Matrix.h"
#include "Core/Timer.h"
#include "Engine/Framework/EngineTimer.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityGathering.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameDelegate.h"
#include "Engine/Framework/Profiler.h"

namespace
{
const float WorldHalf = 500.0f;  // a 1000 x 1000 world in 50-unit cells
const float Cell = 50.0f;
const double FrameSeconds = 1.0 / 35.0;

int64_t gClockTicks = 0;
// The profiler keeps a pointer to its enabled set: it lives as long as the program.
uint32_t gEnabledSet[Profiler::MASK_WORDS];
int64_t BenchmarkClock() { return gClockTicks; }
void BenchmarkSleep(uint32_t) {}

// The view of the benchmark: the half of the world with x < 0, every height.
void HalfWorldView(GatheringView& view)
{
    view.MinX = -WorldHalf;
    view.MaxX = 0.0f;
    view.MinZ = -WorldHalf;
    view.MaxZ = WorldHalf;
    view.Planes[0] = Vector(0, 1, 0, 1000);
    view.Planes[1] = Vector(0, -1, 0, 1000);
    view.Planes[2] = Vector(-1, 0, 0, 0);
    view.Planes[3] = Vector(1, 0, 0, WorldHalf);
    view.Planes[4] = Vector(0, 0, -1, WorldHalf);
    view.Planes[5] = Vector(0, 0, 1, WorldHalf);
    view.QualityLevel = 4;
    view.FrameCounter = 0;
}

// The counters reported per frame, in milliseconds.
const struct
{
    uint32_t Id;
    const char* Name;
} Counters[] = {
    {PROFILE_GAMETICK, "logic_ms"},
    {PROFILE_TESTD, "frame_work_ms"},
    {PROFILE_RENDERFRAME, "render_ms"},
    {PROFILE_CULLING, "gathering_ms"},
};

// The Game on a world of `count` entities spread over a grid of positions.
struct FrameLoopWorld
{
    explicit FrameLoopWorld(int count)
    {
        Game::SetTimeSource(&BenchmarkClock, &BenchmarkSleep);
        gClockTicks = static_cast<int64_t>(10.0 * Timer::TicksPerSecond);
        gEngineTimer.ResetAt(Game::Now());
        GameConsole::Shutdown();
        Template.SetName("bench/Box");
        gEntityManager.Init(BoundingBox4(Vector(-WorldHalf, -25, -WorldHalf, 1), Vector(WorldHalf, 200, WorldHalf, 1)),
                            Cell);
        // Up to 10k entities 10 units apart; more come closer together, so
        // that every count fills the same world.
        int side = 100;
        while (side * side < count)
            ++side;
        const float spacing = 2.0f * WorldHalf / static_cast<float>(side);
        for (int i = 0; i < count; ++i)
        {
            Matrix m;
            m.LoadTranslationXYZ(-WorldHalf + spacing * (0.5f + static_cast<float>(i % side)), 0.0f,
                                 -WorldHalf + spacing * (0.5f + static_cast<float>(i / side)));
            gEntityManager.CreateEntity(&Template, nullptr, m, 0);
        }
        GatheringView::SetSource(&HalfWorldView);
        PreviousDelegate = gGame.Delegate;
        gGame.Init(nullptr, 1280, 720, &Delegate, 0, 0);
        std::memset(gEnabledSet, 0xFF, sizeof(gEnabledSet));
        gProfiler.Init(gEnabledSet);
        gProfiler.EnableProfiler(nullptr, true);
    }
    ~FrameLoopWorld()
    {
        gGame.Close();
        // A closed game keeps its delegate; this one goes with the world.
        gGame.Delegate = PreviousDelegate;
        gProfiler.DisableProfiler(nullptr);
        gProfiler.Close();
        GatheringView::SetSource(nullptr);
        gEntityManager.Clear();
        Game::SetTimeSource(nullptr, nullptr);
    }

    void Run(benchmark::State& state)
    {
        double sums[sizeof(Counters) / sizeof(Counters[0])] = {};
        for (auto _ : state)
        {
            gClockTicks += static_cast<int64_t>(FrameSeconds * Timer::TicksPerSecond);
            gGame.Tick();
            gGame.Render(false);
            for (size_t i = 0; i < sizeof(Counters) / sizeof(Counters[0]); ++i)
                sums[i] += gProfiler.GetCounter(Counters[i].Id).Value;
        }
        state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                                 benchmark::Counter::kIsRate);
        for (size_t i = 0; i < sizeof(Counters) / sizeof(Counters[0]); ++i)
            state.counters[Counters[i].Name] = sums[i] / static_cast<double>(state.iterations());
        state.counters["visible"] = static_cast<double>(Visible());
    }

    // Entities the last gathering kept (gathered again outside the frame).
    static int Visible()
    {
        GatheringView view;
        HalfWorldView(view);
        gEntityManager.GatherVisibleEntities(view, false, 0, 0);
        const int count = gEntityManager.GetVisibleEntities().Size();
        gEntityManager.ClearVisibleEntities();
        return count;
    }

    GameDelegate Delegate;  // overrides nothing: fixed steps, no scripts
    GameDelegate* PreviousDelegate = nullptr;
    EntityTemplate Template;
};

void BM_FrameLoop_EmptyScene(benchmark::State& state)
{
    FrameLoopWorld world(0);
    world.Run(state);
}
BENCHMARK(BM_FrameLoop_EmptyScene)->Unit(benchmark::kMicrosecond);

void BM_FrameLoop_10kEntities(benchmark::State& state)
{
    FrameLoopWorld world(10000);
    world.Run(state);
}
BENCHMARK(BM_FrameLoop_10kEntities)->Unit(benchmark::kMicrosecond);

// The frame at 8k, 16k and 32k entities (the entity limit): the cost per
// entity stays flat when every step of the frame is linear.
void BM_FrameLoop_Entities(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    FrameLoopWorld world(count);
    world.Run(state);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameLoop_Entities)->Arg(8192)->Arg(16384)->Arg(32767)->Unit(benchmark::kMicrosecond);

// The gathering alone on the 10k scene.
void BM_Gathering_10kEntities(benchmark::State& state)
{
    FrameLoopWorld world(10000);
    GatheringView view;
    HalfWorldView(view);
    for (auto _ : state)
    {
        gEntityManager.GatherVisibleEntities(view, false, 0, 0);
        benchmark::DoNotOptimize(gEntityManager.GetVisibleEntities().Size());
        gEntityManager.ClearVisibleEntities();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Gathering_10kEntities)->Unit(benchmark::kMicrosecond);

// Reference: a plain loop over the same 10k world boxes and planes.
void BM_PlainFrustumLoop_10kBoxes(benchmark::State& state)
{
    GatheringView view;
    HalfWorldView(view);
    std::vector<BoundingBox4> boxes;
    std::vector<Matrix> worlds;
    for (int i = 0; i < 10000; ++i)
    {
        Matrix m;
        m.LoadTranslationXYZ(-WorldHalf + 5.0f + 10.0f * (i % 100), 0.0f, -WorldHalf + 5.0f + 10.0f * (i / 100));
        worlds.push_back(m);
        boxes.push_back(BoundingBox4(Vector(-1, -1, -1, 1), Vector(1, 1, 1, 1)));
    }
    std::vector<const Matrix*> visible;
    visible.reserve(10000);
    for (auto _ : state)
    {
        visible.clear();
        for (size_t i = 0; i < boxes.size(); ++i)
            if (boxes[i].IntersectsTransformed(view.Planes, worlds[i]))
                visible.push_back(&worlds[i]);
        benchmark::DoNotOptimize(visible.data());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_PlainFrustumLoop_10kBoxes)->Unit(benchmark::kMicrosecond);
}  // namespace
