// Engine worker threads: a detached platform thread that owns a MessageQueue
// and does its work by handling the messages other threads post to it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <cstdint>

#include "Core/MessageQueue.h"
#include "Core/Platform.h"
#include "Core/Semaphore.h"
#include "Core/Timer.h"

class CriticalSection;

class Thread
{
public:
    // Message types every thread understands; subclasses use 6 and above.
    enum
    {
        MESSAGE_NONE = 0,        // padding and wrap markers
        MESSAGE_STARTED = 1,     // names the thread, then OnThreadStart
        MESSAGE_STOP = 2,        // u64 address of the stopper's semaphore
        MESSAGE_WAIT_MODE = 3,   // u8: nonzero sleeps until woken, 0 the configured wait
        MESSAGE_FLUSH = 4,       // optional u64 address of the flusher's semaphore
        MESSAGE_MEMBER_CALL = 5, // member function, u32 argument, the call's payload
        MESSAGE_FIRST_USER = 6,
    };

    // A member function of the thread's class (or a base) run on the thread;
    // it reads its payload with ReadMessageData.
    typedef void (Thread::*MemberCall)(uint32_t argument);

    // waitTime in ms: -1 sleeps until woken, 0 never sleeps, n wakes at least
    // every n ms. The stack size is recorded only; threads get the default.
    Thread(const char* name, uint32_t queueSize, bool postingLocked, int32_t waitTime, uint32_t stackSize);
    virtual ~Thread();

    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    virtual void Start();
    // Returns once the thread has left its loop; nothing when it is not running.
    virtual void Stop();

    // Posting, from any thread when posting is locked, else from one thread.
    // While the queue is full the poster wakes the thread and retries when
    // the thread has handled a message, or after 20 ms at the latest. A payload that can never fit is refused with an assertion; the
    // caller still calls EndMessage, which then posts nothing.
    bool BeginMessage(uint32_t type, uint32_t length);
    // Like BeginMessage but refuses at once when the queue is full. On false
    // no EndMessage follows.
    bool TryBeginMessage(uint32_t type, uint32_t length);
    void WriteMessageData(const void* data, uint32_t length);
    void SkipMessageData(uint32_t length);
    uint32_t AlignMessageData();
    void EndMessage();

    // Posts a member call of this thread's class; the caller writes the
    // call's payload and calls EndMessage.
    template <class T>
    bool BeginMemberCall(void (T::*function)(uint32_t), uint32_t argument, uint32_t payloadLength)
    {
        const MemberCall call = static_cast<MemberCall>(function);
        const bool ok = BeginMessage(MESSAGE_MEMBER_CALL, sizeof(MemberCall) + 4 + payloadLength);
        if (ok)
        {
            WriteMessageData(&call, sizeof(call));
            WriteMessageData(&argument, 4);
        }
        return ok;
    }

    // A plain function run on the thread, for work queued by code outside the
    // thread's class (profile saves on the resource loader): posted as a
    // member call; the function reads its payload with ReadMessageData. The
    // caller writes the payload and calls EndMessage.
    typedef void (*FunctionCall)(Thread& thread, uint32_t argument);
    bool BeginFunctionCall(FunctionCall function, uint32_t argument, uint32_t payloadLength);

    // While the thread is not running: visits the messages waiting for its
    // next start (see MessageQueue::VisitUnread); nothing while it runs.
    void VisitWaitingMessages(MessageQueue::Visitor visit, void* context);

    // On the thread, inside a handler: the payload of the message being handled.
    bool ReadMessageData(void* destination, uint32_t length);
    bool SkipReadData(uint32_t length);
    uint32_t AlignReadData();
    uint32_t GetReadDataRemaining() const { return Queue.GetReadRemaining(); }

    // Returns when the thread has handled every message posted before the
    // call. Not from the thread itself.
    void Flush();
    void SetWaitMode(uint8_t mode);
    // Scheduling priority of the running thread, its policy kept. A host that
    // refuses is noted once in the log and otherwise ignored.
    void SetPriority(int priority);
    void AssertRunning() const;
    bool IsRunning() const { return ThreadHandle.load(std::memory_order_acquire) != 0; }
    const char* GetName() const { return Name; }

    static ThreadId GetCurrentThreadId();
    // The Thread whose loop runs on the calling thread, or null.
    static Thread* GetCurrentThread();

    // Statistics (read on the thread, or after it stopped).
    uint32_t GetProcessCount() const { return ProcessCount; }
    Time GetIdleTotal() const { return IdleTotal; }

protected:
    virtual void OnThreadStart() {}
    virtual void OnThreadExit() {}
    virtual void OnMessage(uint32_t type) { (void)type; }
    // Counts the call and dispatches the queued messages; device-polling
    // threads override it, call the base, then poll.
    virtual void ProcessMessages();
    // On the thread, when a flush reaches it, before the flusher is let go.
    virtual void OnFlushRequest() {}

    void DispatchMessages();
    Semaphore& GetWakeSemaphore() { return WakeSemaphore; }

    MessageQueue Queue;
    char* Name;
    Semaphore* StepSemaphore = nullptr;  // owned; set by subclasses that step
    bool AutoWake = true;
    Semaphore WakeSemaphore;
    Semaphore FlushSemaphore;
    Semaphore* StopSemaphore = nullptr;
    std::atomic<pthread_t> ThreadHandle{0};
    ThreadId Id = 0;
    int32_t CurrentWaitTime;
    int32_t WaitTime;
    uint32_t StackSize;
    CriticalSection* PostingLock;

    uint32_t ProcessCount = 0;
    uint32_t IdleRunCount = 0;
    Time IdleStart;
    Time IdleTotal;

private:
    static void* Entry(void* thread);
    void RunFunctionCall(uint32_t argument);
    void Run();
    bool Reserve(uint32_t type, uint32_t length, bool wait);

    // Posters waiting for room in a full queue; the thread notifies them as
    // it removes messages.
    std::atomic<uint32_t> SpaceWaiters{0};
    std::mutex SpaceMutex;
    std::condition_variable SpaceCondition;

    // Guarded by the posting lock (or owned by the one posting thread).
    bool WritingRecord = false;
    uint32_t RefusedPosts = 0;
};
