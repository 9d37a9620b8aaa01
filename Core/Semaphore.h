// A counting semaphore; waiters are woken in the order they began to wait.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

class Semaphore
{
public:
    Semaphore() = default;
    ~Semaphore();

    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Create before use; Destroy only when nobody waits. Signalling a destroyed
    // semaphore does nothing.
    void Create(uint32_t initialCount);
    void Destroy();
    bool IsCreated() const { return Created.load(std::memory_order_acquire); }

    void Signal();
    // Signal, unless a signal is already pending (the next wait passes
    // anyway); takes no lock then. A wait that returns after either sees
    // what the signalling thread wrote before the call.
    void SignalOnce();
    void Wait();
    // True when signalled before the time ran out.
    bool TimedWait(float seconds);

    // Threads waiting right now (diagnostics and tests).
    uint32_t GetWaiterCount();

private:
    struct Waiter
    {
        pthread_cond_t Condition;
        Waiter* Next;
        bool Signalled;
    };

    bool WaitUntil(const struct timespec* deadline);

    pthread_mutex_t Mutex;
    uint32_t Count = 0;
    std::atomic<uint32_t> PendingCount{0};  // Count, for SignalOnce to read without the lock
    Waiter* Head = nullptr;
    Waiter* Tail = nullptr;
    std::atomic<bool> Created{false};
};
