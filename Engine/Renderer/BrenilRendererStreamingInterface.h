// Resource-creation jobs: work that any thread hands to the render thread,
// because only that thread talks to the device. A job runs through the task
// stream (immediate, render task 44, game thread only) or through the creation
// queue, where it waits until every render task written before it has run.
#pragma once

#include <atomic>
#include <cstdint>

#include "Core/Semaphore.h"

class DeviceResource;
class DeviceTexture;
class BrenilRendererObject;

class BrenilRendererStreamingInterface
{
public:
    // A detached job never wants a semaphore: nobody waits for it, and the
    // render thread deletes it when it is finished.
    BrenilRendererStreamingInterface(bool immediate, bool wantsSemaphore, bool detached);
    // Waits for the job unless detached; reports "!SemaphorePresent" when a
    // semaphore is left. A derived job should wait in its own destructor, so
    // that the render thread never runs a half-destroyed job.
    virtual ~BrenilRendererStreamingInterface();
    BrenilRendererStreamingInterface(const BrenilRendererStreamingInterface&) = delete;
    BrenilRendererStreamingInterface& operator=(const BrenilRendererStreamingInterface&) = delete;

    // Units of work one Execute step costs against the creation budgets.
    virtual uint32_t GetCost() { return 0; }
    // Render thread: one step of the job; true when it is finished.
    virtual bool Execute() { return true; }

    // Makes an idle job new again with other modes.
    void Reinit(bool immediate, bool wantsSemaphore, bool detached);
    // Queues an idle job (a job still in flight is not queued again); an
    // immediate job is handed over with the current chunk. With `wait`,
    // returns when the job is finished. A detached job cannot be waited for.
    bool Submit(bool wait);
    // Returns when the job is finished (at once when idle).
    bool Wait();
    bool IsDone() const { return Done.load(std::memory_order_acquire) != 0; }
    bool IsDetached() const { return Detached != 0; }
    bool IsImmediate() const { return Immediate != 0; }
    bool HasSemaphore() const { return SemaphorePresent != 0; }

    // Render thread: the job's last step has run. Deletes a detached job,
    // signals the waiter's semaphore or marks the job done.
    void Finish();

    // Detached queued jobs of 50 units around one pointer; a null pointer does
    // nothing and returns false.
    static bool AddRefResourceJob(DeviceResource* resource, bool immediate);
    static bool ReleaseResourceJob(DeviceResource* resource, bool immediate);
    static bool ReleaseTextureJob(DeviceTexture* texture, bool immediate);
    static bool DestroyObjectJob(BrenilRendererObject* object, bool immediate);

    // Called between the slices of a queued job's wait, so that a loader thread
    // that waits for the render thread keeps streamed sounds fed.
    typedef void (*RefillFunction)();
    static void SetStreamingRefill(RefillFunction refill);
    static void RefillStreams();

    // WrittenTaskCounter when the job entered the creation queue.
    uint32_t Stamp = 0;

private:
    std::atomic<uint8_t> Done{1};
    Semaphore JobSemaphore;
    uint8_t SemaphorePresent = 0;
    uint8_t WantsSemaphore = 0;
    uint8_t Detached = 0;
    uint8_t Immediate = 0;
};

// The job behind BrenilRendererObject::ScheduleDeletion on the queue path.
class DestroyRendererObjectJob : public BrenilRendererStreamingInterface
{
public:
    DestroyRendererObjectJob(BrenilRendererObject* object, bool immediate, bool detached)
        : BrenilRendererStreamingInterface(immediate, false, detached), Object(object)
    {
    }
    uint32_t GetCost() override { return 50; }
    bool Execute() override;

private:
    BrenilRendererObject* Object;
};
