/*
 * Keeps a count of unclaimed signals and a queue of waiting threads under one mutex. A signal goes
 * straight to the oldest waiter if there is one and otherwise raises the count; a wait takes from
 * the count or queues an entry that lives on its own stack. PendingCount mirrors the count so that
 * SignalOnce can skip the lock. Create must come before a wait.
 */
#include "Core/Semaphore.h"

#include <ctime>

#include "Core/Memory.h"

Semaphore::~Semaphore() { Destroy(); }

void Semaphore::Create(uint32_t initialCount)
{
    if (!BR_CHECK(!IsCreated() && "Semaphore created twice"))
        return;
    const int res = pthread_mutex_init(&Mutex, nullptr);
    BR_ASSERT(res==0);
    Count = initialCount;
    PendingCount.store(initialCount, std::memory_order_relaxed);
    Head = Tail = nullptr;
    // Stored last with release order: a thread that sees the semaphore as created also sees the
    // initialised mutex and count.
    Created.store(true, std::memory_order_release);
}

void Semaphore::Destroy()
{
    // The exchange lets one call through, so the destructor after an explicit Destroy, or without
    // any Create, leaves the mutex alone.
    if (!Created.exchange(false, std::memory_order_acq_rel))
        return;
    BR_ASSERT(Head == nullptr && "Semaphore destroyed while a thread waits on it");
    pthread_mutex_destroy(&Mutex);
}

void Semaphore::Signal()
{
    if (!IsCreated())
        return;
    pthread_mutex_lock(&Mutex);
    // A signal handed to a waiter never touches Count, so a thread that arrives later cannot take
    // it first. With two waiters and one signal, the older leaves the queue and Count stays 0.
    if (Waiter* waiter = Head)
    {
        Head = waiter->Next;
        if (!Head)
            Tail = nullptr;
        waiter->Signalled = true;
        // Signalled while the mutex is held: the waiter cannot return and destroy its condition
        // before the unlock below.
        pthread_cond_signal(&waiter->Condition);
    }
    else
    {
        ++Count;
        PendingCount.store(Count, std::memory_order_relaxed);
    }
    pthread_mutex_unlock(&Mutex);
}

void Semaphore::SignalOnce()
{
    // Pairs with the fence behind every wait: either this thread sees the
    // pending count a later wait consumes, or that wait sees this thread's
    // writes.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (PendingCount.load(std::memory_order_relaxed) > 0 && IsCreated())
        return;
    Signal();
}

void Semaphore::Wait() { WaitUntil(nullptr); }

bool Semaphore::TimedWait(float seconds)
{
    if (seconds < 0.0f)
        seconds = 0.0f;
    struct timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    const long wholeSeconds = static_cast<long>(seconds);
    const long nanoseconds = static_cast<long>((seconds - static_cast<float>(wholeSeconds)) * 1e9f);
    deadline.tv_sec += wholeSeconds;
    deadline.tv_nsec += nanoseconds;
    // Carry into the seconds, as tv_nsec must stay below one billion: a clock at 10 s + 500000000
    // ns plus 1.75 s gives 11 s + 1250000000 ns, stored as 12 s + 250000000 ns.
    if (deadline.tv_nsec >= 1000000000L)
    {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    return WaitUntil(&deadline);
}

bool Semaphore::WaitUntil(const struct timespec* deadline)
{
    if (!BR_CHECK(IsCreated() && "Semaphore used before Create"))
        return false;
    pthread_mutex_lock(&Mutex);
    // Count is above 0 only while the queue is empty, so taking from it here overtakes nobody.
    if (Count > 0)
    {
        --Count;
        PendingCount.store(Count, std::memory_order_relaxed);
        pthread_mutex_unlock(&Mutex);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        return true;
    }

    // Each waiter queues itself with its own condition, so Signal wakes the
    // oldest waiter and nobody else.
    Waiter self;
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    // The deadline from TimedWait is read from the monotonic clock, so the condition must measure
    // by the same one.
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(&self.Condition, &attributes);
    pthread_condattr_destroy(&attributes);
    self.Next = nullptr;
    self.Signalled = false;
    if (Tail)
        Tail->Next = &self;
    else
        Head = &self;
    Tail = &self;

    // The flag decides, not the wakeup: a condition may wake without a signal.
    while (!self.Signalled)
    {
        const int res = deadline ? pthread_cond_timedwait(&self.Condition, &Mutex, deadline)
                                 : pthread_cond_wait(&self.Condition, &Mutex);
        // A signal that arrives together with the timeout still counts. Signal has already
        // unlinked this entry, and reporting a timeout would lose that signal.
        if (res != 0 && !self.Signalled)
        {
            // Timed out: leave the queue.
            Waiter** link = &Head;
            Waiter* previous = nullptr;
            // An unsignalled entry is still queued, so the walk finds it. If it was the only one,
            // previous stays null and the queue ends up empty.
            while (*link != &self)
            {
                previous = *link;
                link = &(*link)->Next;
            }
            *link = self.Next;
            if (Tail == &self)
                Tail = previous;
            break;
        }
    }
    const bool signalled = self.Signalled;
    pthread_mutex_unlock(&Mutex);
    // Either Signal or the timeout branch has unlinked the entry by now, so no other thread can
    // reach the condition.
    pthread_cond_destroy(&self.Condition);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    return signalled;
}

uint32_t Semaphore::GetWaiterCount()
{
    if (!IsCreated())
        return 0;
    pthread_mutex_lock(&Mutex);
    uint32_t count = 0;
    for (Waiter* waiter = Head; waiter; waiter = waiter->Next)
        ++count;
    pthread_mutex_unlock(&Mutex);
    return count;
}
