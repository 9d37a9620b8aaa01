// The render thread's side of BrenilRenderer: its processing step, the
// present cap, loading-screen frames, device set-up and the creation queue.
#include <limits>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Core/PlatformClock.h"
#include "Engine/Renderer/BrenilPresentRate.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/UI/UIRendering.h"
#include "Engine/UI/UIScreen.h"
#include "Engine/Renderer/BrenilRendererStreamingInterface.h"
#include "Engine/Framework/Profiler.h"
#include "Engine/Graphics/RenderingDeviceBase.h"

namespace
{
// The machine's clock at the last present (render thread).
int64_t gPreviousPresentReal = 0;
// The present cap's chain of due times (render thread): when the last
// present was due, in milliseconds of the clock it was paced on, whether
// that was the machine's clock, and the interval it kept (0: no chain).
double gPresentDue = 0.0;
bool gPresentDueOnRealClock = false;
float gPresentDueInterval = 0.0f;
}  // namespace

// ---------------------------------------------------------------------------
// Processing step

void BrenilRenderer::ProcessMessages()
{
    Thread::ProcessMessages();

    // On the host's game clock no time passes while the render thread idles:
    // loading-screen frames come only between the tasks (as the clock moves
    // from frame to frame), never from a wait here.
    const bool onGameClock = PlatformIsGameClockHeld();
    if (State.LoadingScreen && !PresentFailed.load(std::memory_order_relaxed) && RenderTargetsCreated && !onGameClock)
    {
        // Idle while loading: draw the loading screen about every 0.06 s, but
        // wake at once for a message. The wait happens without the rendering
        // lock: held across it, the lock was released only for an instant
        // between waits, and a game thread asking for it (to switch
        // rendering off) could starve for minutes.
        const float left = LOADING_SCREEN_FRAME_INTERVAL - SecondsSince(LastLoadingScreenFrame);
        if (left <= 0.0f || !StepSemaphore->TimedWait(left))
        {
            if (RenderingLock.Enter(false))
            {
                LastLoadingScreenFrame = Now();
                RenderLoadingScreenFrame();
                RenderingLock.Leave();
            }
            else if (StepSemaphore->TimedWait(0.001f))
            {
                StepSemaphore->Signal();  // the game holds the lock: try again shortly
            }
        }
        else
        {
            StepSemaphore->Signal();  // the wake-up belongs to the message
        }
    }
    else if (IdleRunCount > IDLE_STEPS_BEFORE_BLOCKING)
    {
        StepSemaphore->Wait();
        StepSemaphore->Signal();
    }

    if (QueuedJobCounter.load(std::memory_order_acquire) != ExecutedJobCounter.load(std::memory_order_relaxed))
        ProcessCreationQueue(1000, 0.01f);
}

// ---------------------------------------------------------------------------
// Frames

void BrenilRenderer::ExecutePresent(RenderTaskStream& stream)
{
    const float elapsed = static_cast<float>(static_cast<double>(Now() - PreviousPresentEnd) / Timer::TicksPerMillisecond);
    gProfiler.SetValue(PROFILE_RENDERROUND, PROFILERTHREAD_RENDER, elapsed);
    const uint64_t argument = stream.Get<uint64_t>();
    gProfiler.StartTimer(PROFILE_D3DPRESENT, PROFILERTHREAD_RENDER);
    const uint32_t rate = BrenilPresentRate::Get();
    const float interval =
        rate == BrenilPresentRate::DEFAULT ? PRESENT_INTERVAL_MS : rate ? 1000.0f / static_cast<float>(rate) : 0.0f;
    // The cap paces the machine: on a held game clock, which moves only
    // from frame to frame, it is measured on the machine's own clock.
    // Presents are due an interval apart, each an interval after the one
    // before was due: a frame that comes early waits (the whole
    // milliseconds) until it is due, one that comes late by less than an
    // interval leaves the next less to wait. So the present's own time (the
    // software rasteriser draws the frame inside it) and a sleep that
    // overruns fall inside the interval, and a machine that draws faster
    // than the cap presents at the cap. The chain starts an interval after
    // the previous present ended (a run's first present, the cap or its
    // clock changed), and again from now when a present comes more than an
    // interval late: a slow moment is not made up by a burst.
    if (interval > 0.0f)
    {
        const bool onRealClock = PlatformIsGameClockHeld();
        const double now = onRealClock ? static_cast<double>(PlatformGetRealTime()) / 1e6
                                       : static_cast<double>(Now()) / Timer::TicksPerMillisecond;
        const double previousEnd = onRealClock ? static_cast<double>(gPreviousPresentReal) / 1e6
                                               : static_cast<double>(PreviousPresentEnd) / Timer::TicksPerMillisecond;
        const bool chained = PreviousPresentEnd != 0 && gPresentDueInterval == interval &&
                             gPresentDueOnRealClock == onRealClock;
        double due = (chained ? gPresentDue : previousEnd) + interval;
        if (now - due > interval)
            due = now;
        if (now < due)
            Sleep(static_cast<uint32_t>(due - now));
        gPresentDue = due;
        gPresentDueOnRealClock = onRealClock;
    }
    gPresentDueInterval = interval;

    gProfiler.StartTimer(PROFILE_GPUSYNC, PROFILERTHREAD_RENDER);
    const bool presented = Device ? Device->Present(static_cast<uint32_t>(argument)) : true;
    gProfiler.StopTimer(PROFILE_GPUSYNC, PROFILERTHREAD_RENDER);
    if (!presented)
        PresentFailed.store(true, std::memory_order_release);
    if (Device)
        Device->SetFrameUnseen(false);
    gProfiler.StopTimer(PROFILE_D3DPRESENT, PROFILERTHREAD_RENDER);

    PreviousPresentEnd = Now();
    gPreviousPresentReal = PlatformGetRealTime();
    ExecutedFrameCounter.fetch_add(1, std::memory_order_acq_rel);
    FrameSemaphore.Signal();
    // The video engine's render-task hook comes here; it does nothing.
    ProcessCreationQueue(1000, 0.005f);
}

void BrenilRenderer::TickLoadingScreen()
{
    if (!RenderTargetsCreated || SecondsSince(LastLoadingScreenFrame) + 0.001f < LOADING_SCREEN_FRAME_INTERVAL)
        return;
    if (!RenderingLock.Enter(false))
        return;
    LastLoadingScreenFrame = Now();
    RenderLoadingScreenFrame();
    RenderingLock.Leave();
}

void BrenilRenderer::RenderLoadingScreenFrame()
{
    if (!Device || !Device->IsReady())
        return;
    ScopedCriticalSection lock(RenderingLock);
    if (!RenderingEnabled || !RenderTargetsCreated || RenderTargetsReleased)
        return;
    // The screen itself, under a camera over the UI's virtual size, is drawn
    // by the UI system's render operations inside this pass.
    static const float kClear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    BeginSceneNow(nullptr, false);
    Device->BeginPass(25, kClear, 0);
    if (UIScreen* screen = State.LoadingScreen)
        DrawLoadingScreenUI(screen);
    Device->EndPass(25);
    EndSceneNow();
    gProfiler.StartTimer(PROFILE_GPUSYNC, PROFILERTHREAD_RENDER);
    const bool presented = Device->Present(0);
    gProfiler.StopTimer(PROFILE_GPUSYNC, PROFILERTHREAD_RENDER);
    if (!presented)
        PresentFailed.store(true, std::memory_order_release);
    if (Device)
        Device->SetFrameUnseen(false);
    LoadingScreenFrameCounter.fetch_add(1, std::memory_order_acq_rel);
}

void BrenilRenderer::DrawLoadingScreenUI(UIScreen* screen)
{
    // A perspective camera over the UI's virtual size, scaled so that the
    // whole UI shows centred and undistorted inside the viewport.
    const float w = gProjectConfig.UIScreenWidth > 0.0f ? gProjectConfig.UIScreenWidth : 1.0f;
    const float h = gProjectConfig.UIScreenHeight > 0.0f ? gProjectConfig.UIScreenHeight : 1.0f;
    const float vw = static_cast<float>(Device->CurrentViewportSizeX ? Device->CurrentViewportSizeX : 1u);
    const float vh = static_cast<float>(Device->CurrentViewportSizeY ? Device->CurrentViewportSizeY : 1u);
    const float r = (w * vh) / (h * vw);
    const float aspectX = r > 1.0f ? 1.0f : r, aspectY = r > 1.0f ? 1.0f / r : 1.0f;
    Matrix projection, orthographic, scale, view;
    projection.LoadPerspectiveOffCenterLH(-w * 0.5f, w * 0.5f, h * 0.5f, -h * 0.5f, w, 10.0f * w);
    orthographic.LoadOrthoOffCenterLH(-w * 0.5f, w * 0.5f, h * 0.5f, -h * 0.5f, w, 10.0f * w);
    scale.LoadScale3(aspectX, aspectY, 1.0f);
    projection.Mul(scale, projection);
    orthographic.Mul(scale, orthographic);
    view.LoadTranslationXYZ(-w * 0.5f, -h * 0.5f, w);
    SetCameraMatrices(view, projection, Matrix::ONE, false);
    Time now;
    now.LoadHardwareTime();
    UIRendering::SetupUIFrame(projection, orthographic, now, gUIActionClocks.GameplayTime, w, h, aspectX, aspectY,
                              Vector(0.0f, 0.0f, 0.0f, 0.0f));
    UIRendering::RenderUIPass(screen);
}

void BrenilRenderer::ExecuteSetLoadingScreen(RenderTaskStream& stream)
{
    UIScreen* screen = stream.GetPointer<UIScreen>();
    stream.Skip(2);  // two flags the render thread does not use
    if (screen == State.LoadingScreen)
        return;
    State.LoadingScreen = screen;
    if (screen)
    {
        // A new loading screen starts without actions, opaque white or
        // fading in from transparent white.
        screen->RemoveRenderActions(-1);
        if (screen->BlendingWhenUsedAsLoadingScreen)
        {
            screen->SetRenderColor(Vector(1.0f, 1.0f, 1.0f, 0.0f));
            screen->AttachRenderAction(new UIActionChangeColor(Vector(1.0f, 1.0f, 1.0f, 1.0f), 0, 0, 0.3f));
        }
        else
        {
            screen->SetRenderColor(Vector(1.0f, 1.0f, 1.0f, 1.0f));
        }
    }
    // The first frame is drawn at once.
    LastLoadingScreenFrame = Now();
    RenderLoadingScreenFrame();
}

// ---------------------------------------------------------------------------
// Creation queue (render thread)

void BrenilRenderer::RunJobImmediately(BrenilRendererStreamingInterface* job)
{
    if (!BR_CHECK(job))
        return;
    while (!job->Execute())
    {
    }
    job->Finish();
}

bool BrenilRenderer::ProcessCreationQueue(uint32_t maxUnits, float maxSeconds)
{
    bool blocked = false;
    return ProcessCreationQueue(maxUnits, maxSeconds, blocked);
}

bool BrenilRenderer::ProcessCreationQueue(uint32_t maxUnits, float maxSeconds, bool& blockedByStamp)
{
    blockedByStamp = false;
    uint64_t units = 0;
    bool clockStarted = false;
    int64_t start = 0;
    for (;;)
    {
        if (!ActiveResourceAccessJob)
        {
            if (!CreationQueue.BeginRead())
                return false;
            if (!clockStarted)
            {
                start = Now();
                clockStarted = true;
            }
            switch (CreationQueue.GetReadType())
            {
            case 0:
                break;
            case 1:
            {
                uint64_t address = 0;
                if (CreationQueue.Read(&address, 8))
                    ActiveResourceAccessJob =
                        reinterpret_cast<BrenilRendererStreamingInterface*>(static_cast<uintptr_t>(address));
                break;
            }
            case 2:
            {
                uint64_t words[2] = {0, 0};
                uint32_t argument = 0;
                if (CreationQueue.Read(words, 16) && CreationQueue.Read(&argument, 4) && BR_CHECK(words[0] && !words[1]))
                {
                    RenderTaskStream stream(CreationQueue.GetReadCursor(), CreationQueue.GetReadRemaining());
                    reinterpret_cast<RenderTaskCallHandler>(static_cast<uintptr_t>(words[0]))(this, argument, stream);
                    BR_ASSERT(!stream.HasFailed() && "Queued call read past its entry");
                }
                ExecutedJobCounter.fetch_add(1, std::memory_order_acq_rel);
                StepSemaphore->Wait();
                break;
            }
            default:
                BR_ASSERT(false);
                break;
            }
            CreationQueue.EndRead();
            if (SecondsSince(start) > maxSeconds)
                return true;
            continue;
        }

        // A job never runs before every task written before it was queued.
        if (static_cast<int32_t>(ActiveResourceAccessJob->Stamp - ExecutedTaskCounter.load(std::memory_order_acquire)) > 0)
        {
            blockedByStamp = true;
            return true;
        }
        if (!clockStarted)
        {
            start = Now();
            clockStarted = true;
        }
        BrenilRendererStreamingInterface* job = ActiveResourceAccessJob;
        const uint32_t cost = job->GetCost();
        if (job->Execute())
        {
            ActiveResourceAccessJob = nullptr;
            job->Finish();
            ExecutedJobCounter.fetch_add(1, std::memory_order_acq_rel);
            StepSemaphore->Wait();
        }
        units += cost;
        if (units >= maxUnits || SecondsSince(start) > maxSeconds)
            return true;
    }
}

void BrenilRenderer::DrainCreationQueue()
{
    bool blocked = false;
    while (ProcessCreationQueue(std::numeric_limits<uint32_t>::max(), std::numeric_limits<float>::infinity(), blocked))
    {
        // Only a job stamped past every written task could block here, and
        // none can be while the writer waits for this drain.
        if (!BR_CHECK(!blocked && "Creation job waits for tasks that were never written"))
            break;
    }
}
