/*
 * Carries a job from the thread that submits it to the render thread and back. Submit clears the
 * done flag and queues the job, the render thread repeats Execute until it returns true and then
 * calls Finish, and Wait blocks the submitter until that has happened. The done flag and the
 * optional semaphore are the state both threads share. The small job classes here wrap one device
 * pointer each, and are submitted detached, so the render thread deletes them.
 */
#include "Engine/Renderer/BrenilRendererStreamingInterface.h"

#include <unistd.h>

#include "Core/Memory.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/BrenilRendererObject.h"
#include "Engine/Graphics/RenderingDeviceBase.h"

namespace
{
BrenilRendererStreamingInterface::RefillFunction gRefill = nullptr;

// Detached jobs of 50 units around one pointer.
class AddRefResourceJobType : public BrenilRendererStreamingInterface
{
public:
    AddRefResourceJobType(DeviceResource* resource, bool immediate)
        : BrenilRendererStreamingInterface(immediate, false, true), Resource(resource)
    {
    }
    // Against the 1000 units ProcessMessages allows per step, 20 such queued jobs use up the
    // budget (20 * 50 = 1000), if its time limit does not end the step first.
    uint32_t GetCost() override { return 50; }
    bool Execute() override
    {
        // The reference is taken only when the job runs, so the caller must keep the resource
        // alive until then.
        Resource->AddRef();
        return true;
    }

private:
    DeviceResource* Resource;
};

// Queued, the release waits for the render tasks written before it, so those tasks can still use
// the resource.
class ReleaseResourceJobType : public BrenilRendererStreamingInterface
{
public:
    ReleaseResourceJobType(DeviceResource* resource, bool immediate)
        : BrenilRendererStreamingInterface(immediate, false, true), Resource(resource)
    {
    }
    uint32_t GetCost() override { return 50; }
    bool Execute() override
    {
        BrenilRenderer::SafeRelease(Resource);
        return true;
    }

private:
    DeviceResource* Resource;
};

class ReleaseTextureJobType : public BrenilRendererStreamingInterface
{
public:
    ReleaseTextureJobType(DeviceTexture* texture, bool immediate)
        : BrenilRendererStreamingInterface(immediate, false, true), Texture(texture)
    {
    }
    uint32_t GetCost() override { return 50; }
    bool Execute() override
    {
        BrenilRenderer::SafeRelease(Texture);
        return true;
    }

private:
    DeviceTexture* Texture;
};

// True means the job was handed over, not that it has run.
template <class Job, class T>
bool SubmitDetached(T* pointer, bool immediate)
{
    if (!pointer)
        return false;
    return (new Job(pointer, immediate))->Submit(false);
}
}  // namespace

BrenilRendererStreamingInterface::BrenilRendererStreamingInterface(bool immediate, bool wantsSemaphore, bool detached)
{
    Reinit(immediate, wantsSemaphore, detached);
}

BrenilRendererStreamingInterface::~BrenilRendererStreamingInterface()
{
    // A detached job is deleted with its done flag still 0; waiting here would block the render
    // thread on itself.
    if (!Detached)
        Wait();
    BR_ASSERT(!SemaphorePresent);
}

void BrenilRendererStreamingInterface::Reinit(bool immediate, bool wantsSemaphore, bool detached)
{
    BR_ASSERT(IsDone() && "Reinit of a job in flight");
    Stamp = 0;
    Done.store(1, std::memory_order_release);
    Immediate = immediate;
    Detached = detached;
    WantsSemaphore = wantsSemaphore && !detached;
}

bool BrenilRendererStreamingInterface::Submit(bool wait)
{
    // Read before queueing: a detached job may be deleted by the render thread
    // as soon as it is queued.
    const bool immediate = Immediate != 0;
    const bool detached = Detached != 0;
    if (IsDone())
    {
        // The flag and the semaphore must be set up before the job is queued, because the render
        // thread may finish it at once.
        Done.store(0, std::memory_order_release);
        if (WantsSemaphore)
        {
            BR_ASSERT(!SemaphorePresent);
            JobSemaphore.Create(0);
            SemaphorePresent = 1;
        }
        std::atomic_thread_fence(std::memory_order_seq_cst);
        gBrenilRenderer.QueueCreationJob(this, immediate);
    }
    if (immediate)
        gBrenilRenderer.FlushTasks(false);
    if (wait && BR_CHECK(!detached && "A detached job cannot be waited for"))
        return Wait();
    return true;
}

// A job with a semaphore becomes idle again only through this call. Until then IsDone stays false,
// even after the last step has run, and another Submit does not queue it.
bool BrenilRendererStreamingInterface::Wait()
{
    if (IsDone())
        return true;
    if (SemaphorePresent)
    {
        // A queued job is awaited in slices of 10 ms with a refill after each; an immediate one
        // blocks without refilling.
        if (Immediate)
            JobSemaphore.Wait();
        else
            while (!JobSemaphore.TimedWait(0.01f))
                RefillStreams();
        JobSemaphore.Destroy();
        SemaphorePresent = 0;
    }
    else
    {
        while (!IsDone())
        {
            if (!Immediate)
                RefillStreams();
            usleep(10000);
        }
    }
    Done.store(1, std::memory_order_release);
    return true;
}

void BrenilRendererStreamingInterface::Finish()
{
    // Nothing may touch a detached job after this, which is why ProcessCreationQueue clears its
    // active job first. With a semaphore the done flag stays 0: were it set here, Wait could
    // return at its first test and leave the semaphore undestroyed.
    if (Detached)
    {
        BR_ASSERT(!SemaphorePresent);
        delete this;
    }
    else if (SemaphorePresent)
        JobSemaphore.Signal();  // the waiter marks the job done
    else
        Done.store(1, std::memory_order_release);
}

bool BrenilRendererStreamingInterface::AddRefResourceJob(DeviceResource* resource, bool immediate)
{
    return SubmitDetached<AddRefResourceJobType>(resource, immediate);
}

bool BrenilRendererStreamingInterface::ReleaseResourceJob(DeviceResource* resource, bool immediate)
{
    return SubmitDetached<ReleaseResourceJobType>(resource, immediate);
}

bool BrenilRendererStreamingInterface::ReleaseTextureJob(DeviceTexture* texture, bool immediate)
{
    return SubmitDetached<ReleaseTextureJobType>(texture, immediate);
}

bool BrenilRendererStreamingInterface::DestroyObjectJob(BrenilRendererObject* object, bool immediate)
{
    if (!object)
        return false;
    return (new DestroyRendererObjectJob(object, immediate, true))->Submit(false);
}

void BrenilRendererStreamingInterface::SetStreamingRefill(RefillFunction refill) { gRefill = refill; }

void BrenilRendererStreamingInterface::RefillStreams()
{
    if (RefillFunction refill = gRefill)
        refill();
}

bool DestroyRendererObjectJob::Execute()
{
    if (Object)
        Object->DeleteRendererObject();
    return true;
}
