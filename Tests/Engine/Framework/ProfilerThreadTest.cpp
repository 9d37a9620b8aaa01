#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "Engine/Framework/Profiler.h"

// Counters of other threads (sound, loader) are fed while the render thread
// samples them; no update may be lost between the two.
TEST(ProfilerThread, OtherThreadCountersLoseNoUpdatesWhileSampled)
{
    std::unique_ptr<Profiler> profiler(new Profiler());
    uint32_t set[3] = {0, 0, 0};
    profiler->Init(set);
    profiler->EnableProfiler("NetSentB");
    profiler->EnableProfiler("SoundDecodeTime");

    const int kUpdates = 20000;
    std::atomic<bool> started{false};
    std::thread feeder([&] {
        started = true;
        for (int i = 0; i < kUpdates; ++i)
        {
            profiler->Accumulate(PROFILE_NETSENTB, PROFILERTHREAD_OTHER, 1.0f);
            profiler->StartTimer(PROFILE_SOUNDDECODETIME, PROFILERTHREAD_OTHER);
            profiler->StopTimer(PROFILE_SOUNDDECODETIME, PROFILERTHREAD_OTHER);
        }
    });
    while (!started)
        std::this_thread::yield();
    // Fewer frames than history slots, so every sample stays in the history.
    for (int frame = 0; frame < 120; ++frame)
        profiler->Render(640, 480);
    feeder.join();

    const ProfilerCounter& counter = profiler->GetCounter(PROFILE_NETSENTB);
    ASSERT_EQ(counter.SampleCount, 120u);
    double total = counter.Value;
    for (uint32_t i = 0; i < counter.SampleCount; ++i)
        total += counter.History[i];
    EXPECT_EQ(total, static_cast<double>(kUpdates));
    profiler->Close();
}

// "ResourceLoading" is timed by the loader thread and, for a synchronous load,
// by the game thread at the same time: the nesting count stays exact and no
// timer is left running.
TEST(ProfilerThread, AnOtherThreadTimerFedFromTwoThreadsAtOnce)
{
    std::unique_ptr<Profiler> profiler(new Profiler());
    uint32_t set[3] = {0, 0, 0};
    profiler->Init(set);
    profiler->EnableProfiler("ResourceLoading");
    ASSERT_TRUE(profiler->IsRenderEnabled(PROFILE_RESOURCELOADING));

    const int kLoads = 20000;
    // Counts starts only: both loads may be over before this thread looks.
    std::atomic<int> started{0};
    auto load = [&] {
        started.fetch_add(1);
        for (int i = 0; i < kLoads; ++i)
        {
            profiler->StartTimer(PROFILE_RESOURCELOADING, PROFILERTHREAD_OTHER);
            profiler->StopTimer(PROFILE_RESOURCELOADING, PROFILERTHREAD_OTHER);
        }
    };
    std::thread loader(load);
    std::thread synchronousLoad(load);
    while (started.load() == 0)
        std::this_thread::yield();
    for (int frame = 0; frame < 100; ++frame)
        profiler->Render(640, 480);
    loader.join();
    synchronousLoad.join();

    const ProfilerCounter& counter = profiler->GetCounter(PROFILE_RESOURCELOADING);
    EXPECT_EQ(counter.TimerEnabledCount, 0);
    EXPECT_FALSE(counter.TimerEnabled);
    EXPECT_EQ(counter.SampleCount, 100u);
    profiler->Close();
}
