/*
 * Drives a worker thread through a subclass that records what runs on it: the start and exit
 * hooks, posted values, member calls and loop passes. A test opens a message with BeginMessage or
 * BeginMemberCall, writes the payload, closes it with EndMessage, then calls Flush or Stop before
 * it looks at the results. That order matters because the vectors, the string and the bools are
 * plain fields written on the worker. The counters read while the worker may still be running are
 * atomic instead.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Core/Thread.h"
#include "Support/TestHelpers.h"
#include "Support/ExpectedAssertions.h"

namespace
{
using TestSupport::Eventually;

class RecordingThread : public Thread
{
public:
    enum
    {
        MESSAGE_VALUE = 6,  // u32 value
        MESSAGE_BLOCK = 7,  // waits on Gate
    };

    RecordingThread(const char* name, uint32_t queueSize, bool locked, int32_t waitTime)
        : Thread(name, queueSize, locked, waitTime, 4 << 20)
    {
        // Starting at zero makes the handler of MESSAGE_BLOCK wait until a test signals.
        Gate.Create(0);
    }
    // The worker must have ended by now, because Gate and the overrides are gone before the base
    // destructor runs.
    ~RecordingThread() override { Gate.Destroy(); }

    void PostValue(uint32_t value)
    {
        BeginMessage(MESSAGE_VALUE, 4);
        WriteMessageData(&value, 4);
        EndMessage();
    }
    void PostBlock()
    {
        BeginMessage(MESSAGE_BLOCK, 0);
        EndMessage();
    }

    // Member call: the argument is the poster, the payload its serial number.
    void Count(uint32_t poster)
    {
        uint32_t serial = 0;
        ReadMessageData(&serial, 4);
        // NextSerial and CallsOf have 8 slots; a higher poster number is counted in Calls alone.
        if (poster < 8)
        {
            // After serials 0, 1 and 2 the slot holds 3, so a 4 arriving next sets the flag, which
            // stays set, and the slot moves on to 5.
            if (serial != NextSerial[poster])
                OutOfOrder = true;
            NextSerial[poster] = serial + 1;
        }
        if (poster < 8)
            CallsOf[poster].fetch_add(1);
        Calls.fetch_add(1);
    }
    // Takes the same steps as the writer of the message: lead is both the call argument and the
    // number of bytes to skip before aligning.
    void ReadAligned(uint32_t lead)
    {
        SkipReadData(lead);
        AlignReadData();
        uint8_t block[16];
        // The read comes first in the condition, so the uninitialised block is not examined when
        // it fails.
        AlignedOk = ReadMessageData(block, 16) && block[0] == 0xA5 && block[15] == 0x5A;
    }
    void FlushSelf(uint32_t) { Flush(); }

    void SetAutoWake(bool on) { AutoWake = on; }
    // For a stop delivered by hand: the loop has ended, nothing is running.
    void ForgetHandle()
    {
        WakeSemaphore.Destroy();
        FlushSemaphore.Destroy();
        ThreadHandle.store(0);
    }
    void PostRawStop(Semaphore* semaphore)
    {
        // The payload is the semaphore's address, not a copy, so the semaphore must live until the
        // worker has signalled it.
        const uint64_t address = reinterpret_cast<uintptr_t>(semaphore);
        BeginMessage(MESSAGE_STOP, 8);
        WriteMessageData(&address, 8);
        EndMessage();
    }

    std::vector<std::string> Events;  // on the thread; read after Flush/Stop
    std::vector<uint32_t> Values;
    std::string NameSeenByOS;
    uint32_t NextSerial[8] = {};
    bool OutOfOrder = false;
    bool AlignedOk = false;
    std::atomic<int> Calls{0};
    std::atomic<int> CallsOf[8] = {};
    std::atomic<int> Passes{0};
    Semaphore Gate;

protected:
    // Runs on the worker, so pthread_self gives the new thread and not the one that called Start.
    void OnThreadStart() override
    {
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        NameSeenByOS = name;
        Events.push_back("start");
    }
    void OnThreadExit() override { Events.push_back("exit"); }
    void OnMessage(uint32_t type) override
    {
        if (type == MESSAGE_VALUE)
        {
            uint32_t value = 0;
            ReadMessageData(&value, 4);
            Values.push_back(value);
            Events.push_back("value");
        }
        else if (type == MESSAGE_BLOCK)
        {
            Gate.Wait();
        }
    }
    void ProcessMessages() override
    {
        // Counted before the base call, so passes that find no message count too.
        Passes.fetch_add(1);
        Thread::ProcessMessages();
    }
};
}  // namespace

TEST(Thread, StartsNamedHandlesMessagesInOrderAndStops)
{
    RecordingThread thread("A very long worker thread name", 4096, false, -1);
    EXPECT_FALSE(thread.IsRunning());
    thread.Start();
    EXPECT_TRUE(thread.IsRunning());
    for (uint32_t i = 0; i < 100; ++i)
        thread.PostValue(i);
    // No Flush comes first, so this also shows that messages queued ahead of the stop are still
    // handled.
    thread.Stop();
    EXPECT_FALSE(thread.IsRunning());

    EXPECT_EQ(thread.NameSeenByOS, "A very long wor");  // 15 characters
    // 100 values plus start and exit.
    ASSERT_EQ(thread.Events.size(), 102u);
    EXPECT_EQ(thread.Events.front(), "start");
    EXPECT_EQ(thread.Events.back(), "exit");
    for (uint32_t i = 0; i < 100; ++i)
        EXPECT_EQ(thread.Values[i], i);
}

TEST(Thread, StopOfANeverStartedThreadDoesNothing)
{
    RecordingThread thread("Idle", 4096, false, -1);
    thread.Stop();
    // There is no worker to answer, so a Flush that waited would hang here.
    thread.Flush();
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_TRUE(thread.Events.empty());
}

TEST(Thread, FlushWaitsForMemberCallsOfSeveralPosters)
{
    // The 12000 calls carry 48000 bytes of payload, more than the queue holds, so it has to drain
    // while posters are still writing.
    RecordingThread thread("Counter", 16384, true, -1);
    thread.Start();
    const int posters = 4;
    const int callsEach = 3000;
    std::vector<std::thread> threads;
    std::atomic<bool> allSeen{true};
    for (int p = 0; p < posters; ++p)
        threads.emplace_back([&, p] {
            for (uint32_t i = 0; i < callsEach; ++i)
            {
                thread.BeginMemberCall(&RecordingThread::Count, static_cast<uint32_t>(p), 4);
                thread.WriteMessageData(&i, 4);
                thread.EndMessage();
            }
            thread.Flush();
            // Every call this poster made ran before its flush returned.
            if (thread.CallsOf[p].load() != callsEach)
                allSeen = false;
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_TRUE(allSeen.load());
    EXPECT_EQ(thread.Calls.load(), posters * callsEach);
    thread.Stop();
    EXPECT_FALSE(thread.OutOfOrder) << "one poster's calls arrive in its order";
    // 3000 means that serial 2999 was the last one handled.
    for (int p = 0; p < posters; ++p)
        EXPECT_EQ(thread.NextSerial[p], static_cast<uint32_t>(callsEach));
}

// The exit hook runs when the stop is handled, yet the 7 queued behind it is still handled in that
// pass, so "exit" comes before "value" in the events.
TEST(Thread, MessagesAfterStopInTheSamePassAreHandledLaterOnesNever)
{
    RecordingThread thread("Stopper", 4096, false, -1);
    thread.Start();
    thread.PostBlock();
    Semaphore stopped;
    stopped.Create(0);
    // While the thread is held inside the first message, queue stop then a value.
    thread.PostRawStop(&stopped);
    thread.PostValue(7);
    thread.Gate.Signal();
    // The plain fields read below depend on this wait, which returns once the worker has signalled
    // the posted semaphore.
    stopped.Wait();
    stopped.Destroy();
    thread.ForgetHandle();

    ASSERT_EQ(thread.Values.size(), 1u);
    EXPECT_EQ(thread.Values[0], 7u);
    const std::vector<std::string> expected = {"start", "exit", "value"};
    EXPECT_EQ(thread.Events, expected);

    // The loop has ended: a later post is never handled.
    thread.PostValue(8);
    // The absence of a message cannot be waited for, so a loop that still ran gets 20 ms to pick
    // up the 8.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(thread.Values.size(), 1u);
}

TEST(Thread, WaitModeSwitchesBetweenSleepingAndConfiguredWait)
{
    RecordingThread thread("Ticker", 4096, false, 10);
    thread.Start();
    // Wait time 10: passes keep coming without any message.
    int before = thread.Passes.load();
    EXPECT_TRUE(Eventually([&] { return thread.Passes.load() >= before + 5; }));

    thread.SetWaitMode(1);
    thread.Flush();
    // One pass may still be under way when Flush returns, hence the allowance of one below. Passes
    // that kept coming as before would add several in 60 ms.
    before = thread.Passes.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_LE(thread.Passes.load(), before + 1) << "sleeps until woken";

    thread.SetWaitMode(0);
    before = thread.Passes.load();
    EXPECT_TRUE(Eventually([&] { return thread.Passes.load() >= before + 5; }));
    thread.Stop();
}

TEST(Thread, FullQueueWakesASleepingThreadAndWaits)
{
    RecordingThread thread("Full", 1024, false, -1);
    thread.Start();
    thread.Flush();
    thread.SetAutoWake(false);
    // Without auto-wake only the poster's wake on a full queue drains it.
    for (uint32_t i = 0; i < 200; ++i)
        thread.PostValue(i);
    // The last values may still be queued with nothing to wake the worker, so auto-wake returns
    // before Flush waits for them.
    thread.SetAutoWake(true);
    thread.Flush();
    thread.Stop();
    ASSERT_EQ(thread.Values.size(), 200u);
    EXPECT_EQ(thread.Values.back(), 199u);
}

TEST(Thread, MessageThatCanNeverFitIsRefused)
{
    const TestSupport::ExpectedAssertions assertionsExpected{
        "length <= Queue.GetMaxPayload() && \"Message larger than the thread's queue\""};
    RecordingThread thread("Small", 1024, true, -1);
    thread.Start();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(thread.BeginMessage(RecordingThread::MESSAGE_VALUE, 600));
    // Writing and ending after a refused begin must leave the queue usable; the 3 arriving as the
    // single value shows that it does.
    thread.WriteMessageData("abcd", 4);
    thread.EndMessage();
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("Message larger than the thread's queue"), std::string::npos) << out;
    thread.PostValue(3);
    thread.Flush();
    thread.Stop();
    ASSERT_EQ(thread.Values.size(), 1u);
    EXPECT_EQ(thread.Values[0], 3u);
}

TEST(Thread, AlignedPayloadReadsBackAtSixteenBytes)
{
    RecordingThread thread("Align", 4096, false, -1);
    thread.Start();
    const uint32_t lead = 5;
    // 5 lead bytes, up to 15 bytes of padding and the 16-byte block make 36, enough for the worst
    // alignment.
    thread.BeginMemberCall(&RecordingThread::ReadAligned, lead, lead + 15 + 16);
    thread.SkipMessageData(lead);
    thread.AlignMessageData();
    uint8_t block[16] = {};
    block[0] = 0xA5;
    block[15] = 0x5A;
    thread.WriteMessageData(block, 16);
    thread.EndMessage();
    thread.Flush();
    thread.Stop();
    EXPECT_TRUE(thread.AlignedOk);
}

TEST(Thread, FlushFromTheThreadItselfIsRefused)
{
    const TestSupport::ExpectedAssertions assertionsExpected{
        "tCurrentThread != this && \"Flush from the thread itself\""};
    RecordingThread thread("SelfFlush", 4096, false, -1);
    thread.Start();
    testing::internal::CaptureStderr();
    thread.BeginMemberCall(&RecordingThread::FlushSelf, 0, 0);
    thread.EndMessage();
    // This Flush, from the test thread, waits for FlushSelf to run, so the assertion text is
    // written before the capture ends.
    thread.Flush();
    const std::string out = testing::internal::GetCapturedStderr();
    thread.Stop();
    EXPECT_NE(out.find("Flush from the thread itself"), std::string::npos) << out;
}

TEST(Thread, RefusedPriorityIsNotAFailure)
{
    RecordingThread thread("Priority", 4096, false, -1);
    thread.Start();
    // Whether the system grants a priority depends on the rights of the process, so the test
    // checks just that messages are still handled.
    thread.SetPriority(95);
    thread.SetPriority(10);
    thread.PostValue(1);
    thread.Flush();
    thread.Stop();
    EXPECT_EQ(thread.Values.size(), 1u);
}

TEST(Thread, StartTwiceIsReported)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"!ThreadHandle"};
    RecordingThread thread("Twice", 4096, false, -1);
    thread.Start();
    testing::internal::CaptureStderr();
    thread.Start();
    const std::string out = testing::internal::GetCapturedStderr();
    thread.Stop();
    EXPECT_NE(out.find("(!ThreadHandle)"), std::string::npos) << out;
    // A second worker would have added a start of its own.
    EXPECT_EQ(thread.Events.size(), 2u) << "one start, one exit";
}
