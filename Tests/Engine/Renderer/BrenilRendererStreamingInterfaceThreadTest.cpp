// Renderer objects and resource-creation jobs: deletion on the render thread
// only, jobs that wait for the tasks written before them, budgets, deferred
// calls and the full creation queue. Runs under ThreadSanitizer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Core/GameConsole.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/BrenilRendererObject.h"
#include "Engine/Renderer/BrenilRendererStreamingInterface.h"
#include "Engine/Graphics/RenderingDeviceBase.h"
#include "Support/ExpectedAssertions.h"

namespace
{
template <class Predicate>
bool WaitUntil(Predicate predicate, int milliseconds = 5000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!predicate())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// How often `text` occurs in what standard error received since the capture
// began: the captured stream is a file, read here without moving its offset.
size_t CountInCapturedStderr(const std::string& text)
{
    GameConsole::Flush();
    std::string captured;
    char buffer[4096];
    for (off_t at = 0;;)
    {
        const ssize_t n = pread(STDERR_FILENO, buffer, sizeof(buffer), at);
        if (n <= 0)
            break;
        captured.append(buffer, static_cast<size_t>(n));
        at += n;
    }
    size_t count = 0;
    for (size_t at = captured.find(text); at != std::string::npos; at = captured.find(text, at + 1))
        ++count;
    return count;
}

std::mutex gLogMutex;
std::vector<std::string> gLog;
void Log(const std::string& entry)
{
    std::lock_guard<std::mutex> lock(gLogMutex);
    gLog.push_back(entry);
}
std::vector<std::string> TakeLog()
{
    std::lock_guard<std::mutex> lock(gLogMutex);
    return gLog;
}

void LogTaskHandler(BrenilRenderer*, uint32_t, RenderTaskStream&) { Log("task"); }

Semaphore* gRenderGate = nullptr;
std::atomic<bool> gInGate{false};
void GateHandler(BrenilRenderer*, uint32_t, RenderTaskStream&)
{
    gInGate = true;
    gRenderGate->Wait();
    gInGate = false;
}

struct TrackedObject : BrenilRendererObject
{
    explicit TrackedObject(std::atomic<Thread*>* deletedOn) : DeletedOn(deletedOn) {}
    ~TrackedObject() override { DeletedOn->store(Thread::GetCurrentThread()); }
    std::atomic<Thread*>* DeletedOn;
};

struct LoggingJob : BrenilRendererStreamingInterface
{
    LoggingJob(const char* name, bool detached) : BrenilRendererStreamingInterface(false, false, detached), Name(name) {}
    ~LoggingJob() override
    {
        if (!IsDetached())
            Wait();
    }
    uint32_t GetCost() override { return 50; }
    bool Execute() override
    {
        Log(Name);
        return true;
    }
    const char* Name;
};

class BrenilRendererJobsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        {
            std::lock_guard<std::mutex> lock(gLogMutex);
            gLog.clear();
        }
        gBrenilRenderer.SetInitialScreenSize(320, 240, 12, 0);
        ASSERT_TRUE(gBrenilRenderer.Init(0, false, false));
    }
    void TearDown() override { gBrenilRenderer.Close(); }
};

TEST_F(BrenilRendererJobsTest, ObjectsAreDeletedOnTheRenderThreadOnly)
{
    // Through the task stream, through a detached queue job, and waiting.
    for (int path = 0; path < 3; ++path)
    {
        SCOPED_TRACE(path);
        std::atomic<Thread*> deletedOn{nullptr};
        TrackedObject* object = new TrackedObject(&deletedOn);
        object->HandOverToRenderThread();
        EXPECT_TRUE(object->ControlledByBRThread);
        object->ScheduleDeletion(path == 0, path == 2);
        if (path == 2)
        {
            EXPECT_EQ(deletedOn.load(), &gBrenilRenderer) << "waiting returns after the deletion";
        }
        gBrenilRenderer.FlushTasks(true);
        EXPECT_EQ(deletedOn.load(), &gBrenilRenderer);
    }
}

TEST_F(BrenilRendererJobsTest, MisuseOfObjectsIsReported)
{
    const TestSupport::ExpectedAssertions assertionsExpected{
        "!ScheduledForDeletion && !ControlledByBRThread",
        "!ScheduledForDeletion && ControlledByBRThread",
        "!waitUntilDeleted"};
    std::atomic<Thread*> deletedOn{nullptr};
    TrackedObject* object = new TrackedObject(&deletedOn);
    testing::internal::CaptureStderr();
    object->ScheduleDeletion(false, false);  // never handed over
    gBrenilRenderer.FlushTasks(true);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("!ScheduledForDeletion && ControlledByBRThread"), std::string::npos);

    TrackedObject* twice = new TrackedObject(&deletedOn);
    testing::internal::CaptureStderr();
    twice->HandOverToRenderThread();
    twice->HandOverToRenderThread();
    twice->ScheduleDeletion(true, true);  // waiting is not possible on the stream path
    gBrenilRenderer.FlushTasks(true);
    log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("!ScheduledForDeletion && !ControlledByBRThread"), std::string::npos);
    EXPECT_NE(log.find("!waitUntilDeleted"), std::string::npos);
    EXPECT_EQ(deletedOn.load(), &gBrenilRenderer);
}

// A detached job queued behind a task that still uses its resource runs only
// after that task, although the queue is read on every idle step.
TEST_F(BrenilRendererJobsTest, DetachedJobWaitsForTheTasksWrittenBeforeIt)
{
    gBrenilRenderer.BeginCall(LogTaskHandler, 0, 0);
    (new LoggingJob("job", true))->Submit(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(TakeLog().empty()) << "neither the unflushed task nor the job behind it ran";
    gBrenilRenderer.FlushTasks(false);
    ASSERT_TRUE(WaitUntil([] { return TakeLog().size() == 2; }));
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"task", "job"}));
    EXPECT_TRUE(WaitUntil([] { return gBrenilRenderer.GetExecutedJobCounter() == gBrenilRenderer.GetQueuedJobCounter(); }));
}

TEST_F(BrenilRendererJobsTest, ImmediateJobRunsWithTheCurrentChunk)
{
    for (bool semaphore : {false, true})
    {
        struct StepJob : BrenilRendererStreamingInterface
        {
            explicit StepJob(bool semaphore) : BrenilRendererStreamingInterface(true, semaphore, false) {}
            ~StepJob() override { Wait(); }
            bool Execute() override { return ++Steps == 4; }
            std::atomic<int> Steps{0};
        } job(semaphore);
        const uint32_t queued = gBrenilRenderer.GetQueuedJobCounter();
        EXPECT_TRUE(job.Submit(true));
        EXPECT_TRUE(job.IsDone());
        EXPECT_EQ(job.Steps.load(), 4);
        EXPECT_FALSE(job.HasSemaphore());
        EXPECT_EQ(gBrenilRenderer.GetQueuedJobCounter(), queued) << "immediate jobs bypass the creation queue";
    }
}

// Budgets, on the render thread: a job of 1000 units spends the present
// budget in one step; an unfinished job stays active; an empty queue answers
// false at once. A job in flight is not queued again.
TEST_F(BrenilRendererJobsTest, CreationBudgetsAndJobsInFlight)
{
    struct CostlyJob : BrenilRendererStreamingInterface
    {
        CostlyJob() : BrenilRendererStreamingInterface(false, true, false) {}
        ~CostlyJob() override { Wait(); }
        uint32_t GetCost() override { return 1000; }
        bool Execute() override { return ++Steps == 3; }
        std::atomic<int> Steps{0};
    } job;
    static CostlyJob* sJob = &job;
    static std::vector<std::pair<bool, int>> sProbe;  // render thread writes, read after a waiting flush
    sProbe.clear();

    Semaphore gate;
    gate.Create(0);
    gRenderGate = &gate;
    gBrenilRenderer.BeginCall(GateHandler, 0, 0);
    gBrenilRenderer.FlushTasks(false);
    job.Submit(false);
    const uint32_t queued = gBrenilRenderer.GetQueuedJobCounter();
    job.Submit(false);  // still in flight
    EXPECT_EQ(gBrenilRenderer.GetQueuedJobCounter(), queued);

    gBrenilRenderer.BeginCall(
        [](BrenilRenderer* renderer, uint32_t, RenderTaskStream&) {
            for (int i = 0; i < 4; ++i)
            {
                const bool more = renderer->ProcessCreationQueue(1000, 1000.0f);
                sProbe.emplace_back(more, sJob->Steps.load());
            }
        },
        0, 0);
    gBrenilRenderer.FlushTasks(false);
    gate.Signal();
    gBrenilRenderer.FlushTasks(true);
    const std::vector<std::pair<bool, int>> expected = {{true, 1}, {true, 2}, {true, 3}, {false, 3}};
    EXPECT_EQ(sProbe, expected);
    EXPECT_TRUE(job.Wait());
    gRenderGate = nullptr;
    gate.Destroy();
}

TEST_F(BrenilRendererJobsTest, DeferredCallsFromAnotherThread)
{
    static std::vector<std::string> sCalls;  // render thread writes, read after a waiting flush
    sCalls.clear();
    std::thread loader([] {
        for (uint32_t i = 0; i < 40; ++i)
        {
            const uint64_t object = 0x1000 + i;
            gBrenilRenderer.BeginQueuedCall(
                [](BrenilRenderer*, uint32_t argument, RenderTaskStream& stream) {
                    const uint64_t object = stream.Get<uint64_t>();
                    char text[8] = {};
                    stream.Read(text, argument);
                    sCalls.push_back(std::to_string(object - 0x1000) + ":" + text);
                },
                0, reinterpret_cast<const void*>(static_cast<uintptr_t>(object)), 3, 3);
            const std::string text = std::to_string(100 + i);
            gBrenilRenderer.WriteQueuedCallData(text.data(), 3);
            gBrenilRenderer.EndQueuedCall();
        }
    });
    loader.join();
    gBrenilRenderer.FlushTasks(true);
    ASSERT_EQ(sCalls.size(), 40u);
    EXPECT_EQ(sCalls[0], "0:100");
    EXPECT_EQ(sCalls[39], "39:139");
    EXPECT_EQ(gBrenilRenderer.GetExecutedJobCounter(), gBrenilRenderer.GetQueuedJobCounter());
}

// 32 entries of 16 bytes fill the 1024-byte ring with its 512 bytes kept free
// (one fewer when the ring wraps in between: the wrap wastes the end); the
// 33rd writer waits, warning at its first try and every 10th after.
TEST_F(BrenilRendererJobsTest, FullCreationQueueDelaysTheWriterWithAWarning)
{
    Semaphore gate;
    gate.Create(0);
    gRenderGate = &gate;
    gBrenilRenderer.BeginCall(GateHandler, 0, 0);
    gBrenilRenderer.FlushTasks(false);
    // The render thread drains the creation queue until it holds at the
    // gate; on a busy machine it may reach the gate only after the writer
    // has started.
    EXPECT_TRUE(WaitUntil([] { return gInGate.load(); }));

    const uint32_t queuedBefore = gBrenilRenderer.GetQueuedJobCounter();
    const char* const warning = "Resource creation queue is causing delay!!!";
    testing::internal::CaptureStderr();
    std::atomic<bool> writerDone{false};
    const auto start = std::chrono::steady_clock::now();
    std::thread loader([&] {
        for (int i = 0; i < 33; ++i)
            (new LoggingJob("job", true))->Submit(false);
        writerDone = true;
    });
    // The writer has found the queue full once it has warned.
    const bool warned = WaitUntil([&] { return CountInCapturedStderr(warning) >= 1; });
    EXPECT_TRUE(warned) << "the blocked writer warns at its first try";
    EXPECT_FALSE(writerDone.load());
    const uint32_t fitted = gBrenilRenderer.GetQueuedJobCounter() - queuedBefore;
    EXPECT_TRUE(fitted == 31 || fitted == 32) << fitted << ": the 33rd entry does not fit";
    gate.Signal();
    loader.join();
    const double blockedMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    gBrenilRenderer.FlushTasks(true);
    GameConsole::Flush();
    const std::string log = testing::internal::GetCapturedStderr();

    size_t warnings = 0;
    for (size_t at = log.find(warning); at != std::string::npos; at = log.find(warning, at + 1))
        ++warnings;
    // Each writer that waits warns at its first try, then once per ten
    // retries of at least 10 ms each. With 31 entries in the ring the 32nd
    // writer waits as well as the 33rd, once the ring has been read from.
    EXPECT_GE(warnings, 1u);
    EXPECT_LE(warnings, static_cast<size_t>(blockedMs / 100.0) + (33 - fitted));
    EXPECT_EQ(TakeLog().size(), 33u);
    EXPECT_EQ(gBrenilRenderer.GetExecutedJobCounter(), gBrenilRenderer.GetQueuedJobCounter());
    gRenderGate = nullptr;
    gate.Destroy();
}

// Resource release jobs from a loader thread while the game thread writes
// tasks that use the resources: every job runs once, after its tasks.
TEST_F(BrenilRendererJobsTest, LoaderJobsInterleavedWithTheTaskStream)
{
    static std::atomic<int> sTasksRun{0};
    sTasksRun = 0;
    std::atomic<bool> stop{false};
    std::atomic<int> jobsSubmitted{0};
    std::thread loader([&] {
        do
        {
            DeviceTexture* texture = new DeviceTexture();
            texture->AddRef();
            BrenilRendererStreamingInterface::AddRefResourceJob(texture, false);
            BrenilRendererStreamingInterface::ReleaseTextureJob(texture, false);
            BrenilRendererStreamingInterface::ReleaseResourceJob(texture, false);
            BrenilRendererStreamingInterface::ReleaseResourceJob(texture, false);  // the last one deletes it
            jobsSubmitted.fetch_add(4);
        } while (!stop.load());
    });
    // The frames below run while the loader submits, however late it starts.
    EXPECT_TRUE(WaitUntil([&] { return jobsSubmitted.load() > 0; }));
    for (int frame = 0; frame < 200; ++frame)
    {
        for (int i = 0; i < 20; ++i)
            gBrenilRenderer.BeginCall([](BrenilRenderer*, uint32_t, RenderTaskStream&) { sTasksRun.fetch_add(1); }, 0, 0);
        gBrenilRenderer.FlushTasks(frame % 50 == 49);
    }
    stop = true;
    loader.join();
    gBrenilRenderer.FlushTasks(true);
    EXPECT_EQ(sTasksRun.load(), 4000);
    EXPECT_EQ(gBrenilRenderer.GetExecutedJobCounter(), gBrenilRenderer.GetQueuedJobCounter());
    EXPECT_FALSE(BrenilRendererStreamingInterface::ReleaseResourceJob(nullptr, false));
    EXPECT_GT(jobsSubmitted.load(), 0);
}
}  // namespace
