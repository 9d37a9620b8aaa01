// The host's run statistics: per-second frame counts and their median, the
// grouping of numbered worker threads, and per-thread CPU times read from
// the kernel's counters (a busy named thread shows with its own time).
#include <gtest/gtest.h>

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "Standin/HostRunStatistics_Linux.h"

namespace
{
TEST(HostRunStatisticsTest, MedianOfWholeSeconds)
{
    struct Case
    {
        std::vector<uint32_t> counts;
        double median;
    };
    const Case cases[] = {{{}, 0.0}, {{35}, 35.0}, {{35, 20, 34}, 34.0}, {{10, 36, 30, 35}, 32.5}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(HostRunStatistics::Median(c.counts), c.median);
}

TEST(HostRunStatisticsTest, NumberedWorkersShareAGroup)
{
    const std::pair<const char*, const char*> cases[] = {
        {"llvmpipe-0", "llvmpipe"}, {"llvmpipe-12", "llvmpipe"}, {"Renderer", "Renderer"},
        {"Ostrak:disk$0", "Ostrak:disk$0"}, {"a-b", "a-b"}, {"-3", "-3"}, {"end-", "end-"}};
    for (const auto& c : cases)
        EXPECT_EQ(HostRunStatistics::GroupName(c.first), c.second) << c.first;
}

TEST(HostRunStatisticsTest, TicksCloseEachWholeSecondOfTheWindow)
{
    HostRunStatistics statistics;
    statistics.Tick(5.0, {10, 10});  // before Begin: nothing
    statistics.Begin(10.0, {100, 40});
    statistics.Tick(10.5, {117, 40});
    statistics.Tick(11.01, {135, 41});  // second 1: 35 frames presented, 1 drawn
    statistics.Tick(13.2, {190, 56});   // seconds 2 and 3: the frames of both fall in the first
    EXPECT_EQ(statistics.GetFramesPerSecond(), (std::vector<uint32_t>{35, 55, 0}));
    EXPECT_EQ(statistics.GetDrawnFramesPerSecond(), (std::vector<uint32_t>{1, 15, 0}));
}

uint64_t OwnCpuNanoseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

TEST(HostRunStatisticsTest, ABusyThreadShowsWithItsOwnCpuTime)
{
    std::atomic<int> stage{0};
    std::atomic<uint64_t> own{0};
    std::mutex mutex;
    std::condition_variable woken;
    std::thread worker([&]() {
        pthread_setname_np(pthread_self(), "StatsBusy-7");
        volatile uint64_t sink = 0;
        while (OwnCpuNanoseconds() < 20000000ull)  // 20 ms of CPU
            sink = sink + 1;
        own = OwnCpuNanoseconds();
        // Asleep until told: its CPU time stays what it read, however long
        // the reader takes on a busy machine.
        std::unique_lock<std::mutex> lock(mutex);
        stage = 1;
        woken.notify_all();
        woken.wait(lock, [&]() { return stage.load() == 2; });
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        woken.wait(lock, [&]() { return stage.load() == 1; });
    }
    bool found = false;
    for (const ThreadCpuTime& t : HostRunStatistics::ReadThreadTimes())
    {
        if (t.Name != "StatsBusy-7")
            continue;
        found = true;
        // Read after the thread's own reading: at least that much, and no
        // more than the few steps between its reading and its sleep.
        EXPECT_GE(t.Nanoseconds, own.load());
        EXPECT_LT(t.Nanoseconds, own.load() + 5000000ull);
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        stage = 2;
    }
    woken.notify_all();
    worker.join();
    EXPECT_TRUE(found);

    bool mainFound = false;
    for (const ThreadCpuTime& t : HostRunStatistics::ReadThreadTimes())
        mainFound = mainFound || t.Name == "main";
    EXPECT_TRUE(mainFound);
}

TEST(HostRunStatisticsTest, ReportNamesTheWindowAndEveryGroup)
{
    HostRunStatistics statistics;
    char buffer[2048] = {};
    FILE* out = fmemopen(buffer, sizeof(buffer) - 1, "w");
    ASSERT_NE(out, nullptr);
    statistics.Report(out, 1.0, {10, 10}, "unbegun");  // nothing before Begin
    statistics.Begin(0.0, {0, 0});
    statistics.Tick(2.0, {70, 7});
    statistics.Report(out, 2.0, {70, 7}, "the window");
    std::fclose(out);
    const std::string text = buffer;
    EXPECT_EQ(text.find("unbegun"), std::string::npos);
    // Frames presented and frames drawn side by side: a headless run
    // presents frames it never draws.
    EXPECT_NE(text.find("Ostrak: the window: 70 frames presented and 7 drawn in 2.00 s, 35.0 and 3.5 frames per "
                        "second (whole seconds: median 35.0 and 3.5, lowest 0 and 0, highest 70 and 7 of 2)"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Ostrak: the window: frames presented/drawn in each whole second: 70/7 0/0\n"),
              std::string::npos)
        << text;
    // Groups in name order; the test process's first thread among them.
    EXPECT_NE(text.find("Ostrak: the window: CPU ms per frame presented: "), std::string::npos) << text;
    EXPECT_NE(text.find(" main "), std::string::npos) << text;
    EXPECT_NE(text.find(" all threads "), std::string::npos) << text;
}
}  // namespace
