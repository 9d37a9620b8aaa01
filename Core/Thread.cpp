/*
 * Runs a detached platform thread whose loop sleeps, wakes and handles messages from its own
 * queue. A post goes through Reserve, which takes the posting lock if there is one and opens a
 * record, then the write calls, then EndMessage, which commits, wakes the thread and releases the
 * lock. On the other side Run calls ProcessMessages, and DispatchMessages empties the queue,
 * turning records into built-in actions or virtual handlers. Stop and Flush pass the thread the
 * address of a semaphore on the caller's stack and wait for it to be signalled.
 */
#include "Core/Thread.h"

#include <unistd.h>

#include <chrono>
#include <cstring>

#include "Core/CriticalSection.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"

namespace
{
thread_local Thread* tCurrentThread = nullptr;
// Shared by all threads, so a host that refuses priorities is reported once per process, not once
// per thread.
std::atomic<bool> PriorityRefusalLogged{false};

// A null name becomes an empty string, so Name can be printed without a check. The destructor
// frees the copy.
char* CopyName(const char* name)
{
    const size_t length = name ? std::strlen(name) : 0;
    char* copy = static_cast<char*>(CountedMalloc(length + 1));
    if (length)
        std::memcpy(copy, name, length);
    copy[length] = 0;
    return copy;
}
}  // namespace

Thread::Thread(const char* name, uint32_t queueSize, bool postingLocked, int32_t waitTime, uint32_t stackSize)
    : Queue(queueSize, MESSAGE_NONE),
      Name(CopyName(name)),
      CurrentWaitTime(waitTime),
      WaitTime(waitTime),
      StackSize(stackSize),
      PostingLock(postingLocked ? new CriticalSection() : nullptr)
{
}

Thread::~Thread()
{
    BR_ASSERT(!ThreadHandle);
    delete StepSemaphore;
    delete PostingLock;
    MemoryFree(Name);
}

void Thread::Start()
{
    if (!BR_CHECK(!ThreadHandle))
        return;
    WakeSemaphore.Create(0);
    FlushSemaphore.Create(0);
    // A stop leaves this set and a wait-mode message may have changed the wait, so both are reset
    // for a restart. This happens before the thread exists and needs no lock.
    StopSemaphore = nullptr;
    CurrentWaitTime = WaitTime;

    pthread_attr_t attributes;
    int res = pthread_attr_init(&attributes);
    BR_ASSERT(!res);
    res = pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    BR_ASSERT(!res);
    pthread_t handle = 0;
    res = pthread_create(&handle, &attributes, &Thread::Entry, this);
    BR_ASSERT(!res);
    pthread_attr_destroy(&attributes);
    if (res)
    {
        WakeSemaphore.Destroy();
        FlushSemaphore.Destroy();
        return;
    }
    Id = handle;
    // Set before the first post: if the queue is full, Reserve waits for room only when IsRunning
    // is true.
    ThreadHandle.store(handle, std::memory_order_release);
    BeginMessage(MESSAGE_STARTED, 0);
    EndMessage();
}

void Thread::Stop()
{
    if (!IsRunning())
        return;
    if (!BR_CHECK(tCurrentThread != this && "A thread cannot stop itself"))
        return;
    Semaphore stopped;
    stopped.Create(0);
    const uint64_t address = reinterpret_cast<uintptr_t>(&stopped);
    BeginMessage(MESSAGE_STOP, sizeof(address));
    WriteMessageData(&address, sizeof(address));
    EndMessage();
    stopped.Wait();
    stopped.Destroy();
    WakeSemaphore.Destroy();
    FlushSemaphore.Destroy();
    ThreadHandle.store(0, std::memory_order_release);
}

// The thread-local pointer is what lets Stop and Flush detect a call from the thread itself, which
// would wait for its own signal forever. Once Run returns the object may be gone, so only the
// thread-local is touched after it.
void* Thread::Entry(void* thread)
{
    tCurrentThread = static_cast<Thread*>(thread);
    static_cast<Thread*>(thread)->Run();
    tCurrentThread = nullptr;
    return nullptr;
}

void Thread::Run()
{
    while (!StopSemaphore)
    {
        // Negative sleeps until signalled, zero polls without sleeping, and 250 gives a wait of at
        // most 0.25 s. Messages are processed after a timeout too, which gives overrides of
        // ProcessMessages their regular turn.
        if (CurrentWaitTime < 0)
            WakeSemaphore.Wait();
        else if (CurrentWaitTime > 0)
            WakeSemaphore.TimedWait(static_cast<float>(CurrentWaitTime) / 1000.0f);
        ProcessMessages();
    }
    // The stopper may destroy this object as soon as it is signalled.
    Semaphore* stop = StopSemaphore;
    stop->Signal();
}

// On success the posting lock stays held until EndMessage, so records of different posters cannot
// mix. A refused waiting post also keeps it and is counted in RefusedPosts, because its EndMessage
// still comes; a refused try releases it here.
bool Thread::Reserve(uint32_t type, uint32_t length, bool wait)
{
    if (PostingLock)
        PostingLock->Enter(true);
    // A nested post from the poster's own thread (an assertion while a message
    // is being written) must not open a second record.
    bool ok = BR_CHECK(!WritingRecord && "Message posted while another is being written") &&
              BR_CHECK(length <= Queue.GetMaxPayload() && "Message larger than the thread's queue");
    bool woken = false;
    while (ok)
    {
        // Sampled before the attempt: if the reader frees room just after a failed BeginWrite, the
        // position already differs and the wait below ends at once.
        const uint32_t readPosition = Queue.GetReadPosition();
        if (Queue.BeginWrite(type, length))
            break;
        if (!wait || !BR_CHECK(IsRunning() && "Queue full and the thread is not running"))
        {
            ok = false;
            break;
        }
        // With AutoWake off the queue may have filled without a signal, so the thread could be
        // asleep. One signal per post is enough to get it draining.
        if (!woken)
        {
            WakeSemaphore.Signal();
            woken = true;
        }
        // Retries as soon as the reader has moved on, and at the latest after
        // 20 ms.
        SpaceWaiters.fetch_add(1, std::memory_order_seq_cst);
        {
            // The reader notifies under the same mutex, so a notification cannot fall between the
            // predicate's check and the sleep.
            std::unique_lock<std::mutex> lock(SpaceMutex);
            SpaceCondition.wait_for(lock, std::chrono::milliseconds(20),
                                    [&] { return Queue.GetReadPosition() != readPosition; });
        }
        SpaceWaiters.fetch_sub(1, std::memory_order_relaxed);
    }
    if (ok)
        WritingRecord = true;
    else if (wait)
        ++RefusedPosts;  // the EndMessage that follows only releases the lock
    else if (PostingLock)
        PostingLock->Leave();
    return ok;
}

bool Thread::BeginMessage(uint32_t type, uint32_t length) { return Reserve(type, length, true); }

bool Thread::TryBeginMessage(uint32_t type, uint32_t length) { return Reserve(type, length, false); }

void Thread::WriteMessageData(const void* data, uint32_t length)
{
    // Both tests matter: with a refused post nested inside an open record, WritingRecord is still
    // true, and the nested data must not land in the outer record.
    if (WritingRecord && !RefusedPosts)
        Queue.Write(data, length);
}

void Thread::SkipMessageData(uint32_t length)
{
    if (WritingRecord && !RefusedPosts)
        Queue.Skip(length);
}

uint32_t Thread::AlignMessageData() { return WritingRecord && !RefusedPosts ? Queue.Align() : 0; }

void Thread::EndMessage()
{
    // Refused posts are the innermost ones, so they unwind first. An outer record stays open,
    // keeps its own hold on the lock and is committed by its own EndMessage.
    if (RefusedPosts)
    {
        --RefusedPosts;
        if (PostingLock)
            PostingLock->Leave();
        return;
    }
    const bool committed = WritingRecord;
    if (committed)
    {
        // Commit comes before the signal, so the woken thread finds the message.
        Queue.EndWrite();
        WritingRecord = false;
        // A wake already pending covers this message too.
        if (AutoWake)
            WakeSemaphore.Signal();
    }
    if (PostingLock)
        PostingLock->Leave();
    // Uses the local copy, since after the lock is released WritingRecord may already belong to
    // another poster.
    if (committed && StepSemaphore)
        StepSemaphore->Signal();
}

bool Thread::BeginFunctionCall(FunctionCall function, uint32_t argument, uint32_t payloadLength)
{
    // The function pointer travels ahead of the caller's payload and is added to its length: with
    // 8-byte pointers, a payload of 12 is passed on as 20. RunFunctionCall reads it back first,
    // leaving the caller's data next in line.
    const bool ok = BeginMemberCall(&Thread::RunFunctionCall, argument, sizeof(FunctionCall) + payloadLength);
    if (ok)
        WriteMessageData(&function, sizeof(function));
    return ok;
}

void Thread::RunFunctionCall(uint32_t argument)
{
    FunctionCall function = nullptr;
    if (Queue.Read(&function, sizeof(function)) && BR_CHECK(function))
        function(*this, argument);
}

void Thread::VisitWaitingMessages(MessageQueue::Visitor visit, void* context)
{
    // A running thread is itself reading the queue, so a visit is allowed only while it is
    // stopped; the lock then keeps posters out.
    if (IsRunning())
        return;
    if (PostingLock)
        PostingLock->Enter(true);
    Queue.VisitUnread(visit, context);
    if (PostingLock)
        PostingLock->Leave();
}

bool Thread::ReadMessageData(void* destination, uint32_t length) { return Queue.Read(destination, length); }

bool Thread::SkipReadData(uint32_t length) { return Queue.SkipRead(length); }

uint32_t Thread::AlignReadData() { return Queue.AlignRead(); }

void Thread::Flush()
{
    if (!IsRunning())
        return;
    if (!BR_CHECK(tCurrentThread != this && "Flush from the thread itself"))
        return;
    // Each flusher waits on its own semaphore, so that two flushing threads
    // cannot take each other's signal and return early.
    Semaphore done;
    done.Create(0);
    const uint64_t address = reinterpret_cast<uintptr_t>(&done);
    const bool posted = BeginMessage(MESSAGE_FLUSH, sizeof(address));
    WriteMessageData(&address, sizeof(address));
    EndMessage();
    // A refused flush would never be signalled, so waiting for it would hang.
    if (posted)
        done.Wait();
    done.Destroy();
}

void Thread::SetWaitMode(uint8_t mode)
{
    // Sent as a message so that the change takes its place among earlier posts and CurrentWaitTime
    // is written by the running thread alone.
    BeginMessage(MESSAGE_WAIT_MODE, 1);
    WriteMessageData(&mode, 1);
    EndMessage();
}

void Thread::SetPriority(int priority)
{
    const pthread_t handle = ThreadHandle.load(std::memory_order_acquire);
    if (!handle)
        return;
    if (!PlatformSetThreadPriority(handle, priority) && !PriorityRefusalLogged.exchange(true))
        GameConsole::Print(0, 2, "Thread priority %d of \"%s\" not permitted here; threads keep the default priority",
                           priority, Name);
}

void Thread::AssertRunning() const { BR_ASSERT(ThreadHandle); }

ThreadId Thread::GetCurrentThreadId() { return PlatformGetCurrentThread(); }

Thread* Thread::GetCurrentThread() { return tCurrentThread; }

void Thread::ProcessMessages()
{
    ++ProcessCount;
    DispatchMessages();
}

void Thread::DispatchMessages()
{
    if (!Queue.BeginRead())
    {
        // Idle time runs from the first empty pass to the next pass with a message. Empty passes
        // at 10, 20 and 30 ms and a message at 45 ms add 35 ms.
        if (IdleRunCount == 0)
            IdleStart.LoadHardwareTime();
        ++IdleRunCount;
        return;
    }
    if (IdleRunCount)
    {
        Time now;
        now.LoadHardwareTime();
        IdleTotal += now - IdleStart;
        IdleRunCount = 0;
    }

    do
    {
        const uint32_t type = Queue.GetReadType();
        bool step = true;
        switch (type)
        {
        case MESSAGE_NONE:
            step = false;
            break;
        case MESSAGE_STARTED:
            PlatformSetThreadName(Name);
            OnThreadStart();
            break;
        case MESSAGE_STOP:
        {
            uint64_t address = 0;
            Queue.Read(&address, sizeof(address));
            OnThreadExit();
            // Only recorded here. Run looks at it after the queue has drained, so messages already
            // behind this one are still handled.
            StopSemaphore = reinterpret_cast<Semaphore*>(static_cast<uintptr_t>(address));
            step = false;
            break;
        }
        case MESSAGE_WAIT_MODE:
        {
            uint8_t mode = 0;
            Queue.Read(&mode, 1);
            CurrentWaitTime = mode ? -1 : WaitTime;
            step = false;
            break;
        }
        case MESSAGE_FLUSH:
        {
            // Runs before the signal, because the flusher continues as soon as it is signalled.
            OnFlushRequest();
            uint64_t address = 0;
            if (Queue.GetReadRemaining() >= sizeof(address) && Queue.Read(&address, sizeof(address)))
                reinterpret_cast<Semaphore*>(static_cast<uintptr_t>(address))->Signal();
            else
                FlushSemaphore.Signal();
            break;
        }
        case MESSAGE_MEMBER_CALL:
        {
            MemberCall call;
            uint32_t argument = 0;
            // The handler finds the read position just past the argument, at its own payload.
            // EndRead comes after the call, so the record is still held while the handler reads.
            if (Queue.Read(&call, sizeof(call)) && Queue.Read(&argument, sizeof(argument)))
                (this->*call)(argument);
            break;
        }
        default:
            OnMessage(type);
            break;
        }
        Queue.EndRead();
        // Posters waiting for room learn of it at once. The fence orders the
        // read position's store before the look at the waiter count.
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (SpaceWaiters.load(std::memory_order_relaxed))
        {
            std::lock_guard<std::mutex> lock(SpaceMutex);
            SpaceCondition.notify_all();
        }
        // In stepping mode the thread pauses here after a message until EndMessage's signal for a
        // committed post lets it go on.
        if (step && StepSemaphore)
            StepSemaphore->Wait();
    } while (Queue.BeginRead());
}
