/*
 * Lets the game thread drive a separate render thread. Senders append small tasks, an opcode with
 * a raw payload, to a chunk in memory; a commit copies that chunk into the thread's message queue
 * when it is full or when a flush, a present or a frame wait asks for it. Resource creation has a
 * second route, a locked queue announced by a semaphore. Task counts let creation jobs wait for
 * tasks written before them, and frame counts keep the game from running too far ahead. Init must
 * come before the task senders and Close before destruction.
 */
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/BrenilPresentRate.h"
#include "Engine/UI/UIElement.h"

#include <unistd.h>

#include <atomic>
#include <cstring>

#include "Core/BoundingBox4.h"
#include "Core/GameConsole.h"
#include "Core/HDRColor.h"
#include "Core/Matrix.h"
#include "Core/Memory.h"
#include "Engine/Renderer/BrenilRendererStreamingInterface.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/Profiler.h"
#include "Engine/Graphics/RenderingDeviceBase.h"
#include "Engine/Renderer/ShaderUniformRegister.h"

BrenilRenderer gBrenilRenderer;

namespace
{
BrenilRenderer::DeviceFactory gDeviceFactory = nullptr;
// Relaxed order is enough, because the value stands alone: no other data is published through it.
std::atomic<uint32_t> gPresentRate{BrenilPresentRate::DEFAULT};
// The renderer whose stream takes the profiler's calls. It is set at the end of Init and cleared
// by Close; while it is null, PostProfilerTask runs payloads directly in the caller.
BrenilRenderer* gProfilerRenderer = nullptr;

int64_t HardwareClock()
{
    Time now;
    now.LoadHardwareTime();
    return now.Ticks;
}

void SleepMilliseconds(uint32_t milliseconds) { usleep(milliseconds * 1000u); }

// Rounds up to a multiple of four: 13 becomes 16, and 16 stays 16. Opcodes in the chunk are placed
// at such positions.
inline uint32_t AlignUp4(uint32_t value) { return (value + 3u) & ~3u; }

// The profiler's bounded payload, carried by render task 40.
void ProfilerCallHandler(BrenilRenderer*, uint32_t length, RenderTaskStream& stream)
{
    const uint8_t* payload = stream.Take(length);
    if (payload)
        Profiler::ExecuteRenderTask(payload, length);
}
// Sent by ReleaseDeletedUIElements, which collects the elements only after a waiting flush, when
// this call is done.
void HandOverDeletedUIElementsHandler(BrenilRenderer*, uint32_t, RenderTaskStream&)
{
    UIElement::HandOverAllDeletedElements();
}
}  // namespace

BrenilRenderer::BrenilRenderer()
    : Thread("Renderer", QUEUE_SIZE, false, 0, 0), CreationQueue(CREATION_QUEUE_SIZE, 0)
{
    std::memset(Chunk, 0, sizeof(Chunk));
    // ResetFrameState reads State.LoadingScreen in order to keep it, so the state has to be zeroed
    // before that first call.
    std::memset(static_cast<void*>(&State), 0, sizeof(State));
    ResetFrameState();
    // The render thread never sleeps on the base wake signal: it idles on the
    // pending-message semaphore, which every commit signals.
    AutoWake = false;
    StepSemaphore = new Semaphore();
    StepSemaphore->Create(0);
    FrameSemaphore.Create(0);
    Clock = HardwareClock;
    Sleep = SleepMilliseconds;
}

BrenilRenderer::~BrenilRenderer()
{
    // The checks expect a completed Close, or a renderer that was never started.
    BR_ASSERT(!ThreadInterfaceInitialized);
    BR_ASSERT(!ActiveResourceAccessJob);
    BR_ASSERT(!State.LoadingScreen && "!_LoadingScreen");
    BR_ASSERT(!Device);
    BR_ASSERT(!Instancing && "!_InstancingManager");
    BR_ASSERT(!_RenderGatheringTaskArray && "!_RenderGatheringTaskArray");
    BR_ASSERT(!_RenderGatheringDistanceArray && "!_RenderGatheringDistanceArray");
    for (const PredefinedShapeBuffers& shape : Shapes)
        BR_ASSERT(!shape.VertexBuffer && !shape.WireIndexBuffer && !shape.SolidIndexBuffer && !shape.Declaration);
    // A thread that still runs has to stop before FrameSemaphore and the other members it works
    // with are destroyed.
    if (IsRunning())
        Thread::Stop();
    FrameSemaphore.Destroy();
}

// Null selects the built-in function for that argument alone, so Clock and Sleep can be called
// without a check.
void BrenilRenderer::SetClock(ClockFunction clock, SleepFunction sleep)
{
    Clock = clock ? clock : HardwareClock;
    Sleep = sleep ? sleep : SleepMilliseconds;
}

// Init is what reads the factory, so it takes effect only when set before Init. With null,
// CreateRenderingDevice supplies the device.
void BrenilRenderer::SetDeviceFactory(DeviceFactory factory) { gDeviceFactory = factory; }

void BrenilRenderer::SetPresentCapped(bool capped) { BrenilPresentRate::Set(capped ? BrenilPresentRate::DEFAULT : 0); }

bool BrenilRenderer::IsPresentCapped() { return BrenilPresentRate::Get() != 0; }

void BrenilPresentRate::Set(uint32_t framesPerSecond) { gPresentRate.store(framesPerSecond, std::memory_order_relaxed); }

uint32_t BrenilPresentRate::Get() { return gPresentRate.load(std::memory_order_relaxed); }

// Zeroes the whole state, then sets the fields whose start value is not zero. The loading screen
// pointer is carried across the memset, and the delegate comes from GameThreadDelegate, so one
// that was set before Init is still in place when the thread starts.
void BrenilRenderer::ResetFrameState()
{
    // The loading screen is owned state, not a setting: Close must have dropped it.
    UIScreen* const loadingScreen = State.LoadingScreen;
    std::memset(static_cast<void*>(&State), 0, sizeof(State));
    for (uint32_t& word : State.LayerMask)
        word = 0xFFFFFFFFu;
    State.EnabledTechniques = 0xFFFFFFFFu;
    State.FrontToBackSorting = 1;
    State.NearPlane = 1.0f;
    State.FarPlane = 1000.0f;
    State.FieldOfView = 60.0f;
    State.AspectRatio = 16.0f / 9.0f;
    State.AmbientLightListVersion = 0xFFFFFFFFu;
    State.Delegate = GameThreadDelegate;
    State.LoadingScreen = loadingScreen;
}

int64_t BrenilRenderer::Now() const { return Clock(); }

float BrenilRenderer::SecondsSince(int64_t ticks) const
{
    // The difference is taken in integer ticks and divided in double; only the result is narrowed
    // to float, which could not hold a large tick count exactly.
    return static_cast<float>(static_cast<double>(Now() - ticks) / Timer::TicksPerSecond);
}

// ---------------------------------------------------------------------------
// Start and shutdown

bool BrenilRenderer::Init(uint32_t deviceParameter, bool scaledResolution, bool deviceFlag)
{
    GameConsole::Print(1, 2, "BrenilRenderer::Init");
    BR_ASSERT(!ThreadInterfaceInitialized);
    BR_ASSERT(!D3DInitOk && "!_D3DInitOk");
    // A repeated call leaves the running thread alone and returns the current device result.
    if (ThreadInterfaceInitialized || IsRunning())
        return D3DInitOk.load();

    // From here to Start no render thread is alive, so state, counters and semaphores can be
    // rewritten without a lock. Moving any of this behind Start would race with the new thread.
    Device = gDeviceFactory ? gDeviceFactory() : CreateRenderingDevice();
    gShaderUniformRegister.Build();

    // Settings the render thread took from tasks of an earlier run (lighting
    // mode, camera planes, techniques...) do not carry over into this one.
    BR_ASSERT(!State.LoadingScreen && "!_LoadingScreen");
    ResetFrameState();
    RenderTargetsReleased = false;
    SceneClearColorChosen = false;

    // A new run starts from clean counters and semaphores: a stopped thread
    // may have left a signal behind.
    StepSemaphore->Destroy();
    StepSemaphore->Create(0);
    FrameSemaphore.Destroy();
    FrameSemaphore.Create(0);
    ScheduledFrameCounter.store(0);
    AcknowledgedFrameCounter = 0;
    ExecutedFrameCounter.store(0);
    PresentFailed.store(false);
    PreviousPresentEnd = 0;  // the first present of a run measures from time zero
    LastLoadingScreenFrame = 0;
    // Tasks written while no render thread ran are dropped with their chunk:
    // they count as executed, or creation jobs stamped behind them would wait
    // for them for ever.
    ChunkUsed = 0;
    ChunkTaskCount = 0;
    ExecutedTaskCounter.store(WrittenTaskCounter.load(std::memory_order_acquire), std::memory_order_release);
    Start();

    // The layout is computed and announced on the calling thread, before the init task is sent, so
    // the hook must not count on that task having run.
    ComputeScreenLayout(0, 0, true, scaledResolution, ComputedLayout);
    CurrentLayout = ComputedLayout;
    if (GetHooks().ScreenLayoutChanged)
        GetHooks().ScreenLayoutChanged(ComputedLayout);
    BeginTaskWriter(RENDERTASK_INIT_DEVICE, 6).Put(deviceParameter).PutBool(scaledResolution).PutBool(deviceFlag);
    // Has to be set before the flush: FlushTasks returns at once while it is false, and the init
    // task would stay in the chunk. The flush then waits for that task, so D3DInitOk can be
    // returned below as its outcome.
    ThreadInterfaceInitialized = true;
    FlushTasks(true);

    gProfilerRenderer = this;
    Profiler::SetRenderTaskPoster(&BrenilRenderer::PostProfilerTask);
    return D3DInitOk.load();
}

void BrenilRenderer::Close()
{
    GameConsole::Print(1, 2, "BrenilRenderer closing...");
    if (ThreadInterfaceInitialized)
    {
        // The profiler is detached first, so that its calls no longer enter a stream that is about
        // to end. If another renderer has registered since, its registration is left alone.
        if (gProfilerRenderer == this)
        {
            Profiler::SetRenderTaskPoster(nullptr);
            gProfilerRenderer = nullptr;
        }
        BeginTask(RENDERTASK_CLOSE_DEVICE, 0);
        FlushTasks(true);
        // Written out by hand because FlushTasks(false) sends nothing for an empty chunk, and the
        // waiting flush has just emptied it.
        WriteTerminator(RENDERTASK_END_OF_CHUNK);
        CommitChunk();
        ThreadInterfaceInitialized = false;
    }
    Thread::Stop();
    // No frame hands deleted elements back any more: what waits goes now.
    UIElement::ReleaseAllPendingDeletion();
    GameConsole::Print(1, 2, "BrenilRenderer closed");
    gShaderUniformRegister.Clear();
    D3DInitOk.store(false);
}

void BrenilRenderer::ReleaseDeletedUIElements()
{
    // A released element's destruction may end a delete action of another:
    // rounds until one hands nothing back, a few at most.
    int total = 0;
    for (int round = 0; round < 8 && CanWriteTasks(); ++round)
    {
        BeginCall(HandOverDeletedUIElementsHandler, 0, 0);
        // The wait guarantees that the hand-over has run before the elements are collected on this
        // side.
        FlushTasks(true);
        const int released = UIElement::ReleaseHandedOverElements();
        if (released == 0)
            break;
        total += released;
        // Tasks written while those elements were being destroyed are executed before the next
        // round looks again.
        FlushTasks(true);
    }
    if (total > 0)
        GameConsole::Print(1, 2, "BrenilRenderer: %d deleted UI elements released at the close", total);
}

// ---------------------------------------------------------------------------
// The task stream

uint8_t* BrenilRenderer::BeginTask(uint32_t opcode, uint32_t payloadSize)
{
    if (!BR_CHECK(payloadSize <= RENDERTASK_MAX_PAYLOAD && "Render task payload larger than a chunk"))
        return nullptr;
    CountWrittenTask();
    ++ChunkTaskCount;
    uint32_t position = AlignUp4(ChunkUsed);
    // The 8 is the 4-byte opcode plus 4 bytes kept free for a terminator. At position 100 a
    // 20-byte payload needs 28 bytes left and then occupies 100 to 123, opcode included. With less
    // room the chunk is closed and committed, and the task starts at 0 of the next one.
    if (RENDERTASK_CHUNK_SIZE - position < payloadSize + 8)
    {
        ChunkUsed = position;
        WriteTerminator(RENDERTASK_END_OF_CHUNK);
        CommitChunk();
        position = 0;
    }
    std::memcpy(Chunk + position, &opcode, 4);
    ChunkUsed = position + 4 + payloadSize;
    return Chunk + position + 4;
}

// Sends a function to run instead of a dedicated opcode. The header is the handler address and a
// zero word, 8 bytes each, then the 4-byte argument; the caller puts payloadSize further bytes
// through the returned writer. An oversized payload starts no task and yields a writer built on a
// null pointer.
RenderTaskWriter BrenilRenderer::BeginCall(RenderTaskCallHandler handler, uint32_t argument, uint32_t payloadSize)
{
    if (!BR_CHECK(payloadSize <= RENDERTASK_MAX_PAYLOAD - RENDERTASK_CALL_HEADER && "Render task payload larger than a chunk"))
        return RenderTaskWriter(Chunk, nullptr);
    RenderTaskWriter writer = BeginTaskWriter(RENDERTASK_CALL, RENDERTASK_CALL_HEADER + payloadSize);
    writer.Put<uint64_t>(reinterpret_cast<uintptr_t>(handler)).Put<uint64_t>(0).Put(argument);
    return writer;
}

void BrenilRenderer::WriteTerminator(uint32_t opcode)
{
    // Counted like any task, so that the executed count catches up exactly.
    CountWrittenTask();
    ++ChunkTaskCount;
    const uint32_t position = AlignUp4(ChunkUsed);
    // Clears the gap left by a payload of odd length. With 13 bytes used, bytes 13 to 15 become
    // zero, the opcode goes to 16 and ChunkUsed ends at 20.
    std::memset(Chunk + ChunkUsed, 0, position - ChunkUsed);
    std::memcpy(Chunk + position, &opcode, 4);
    ChunkUsed = position + 4;
}

void BrenilRenderer::CommitChunk()
{
    // The chunk is built here and handed over in one copy: the queue holds it
    // only from the commit on, with just the bytes written. The number of
    // tasks follows the chunk, so that the executed count stays exact even
    // when a broken chunk has to be dropped.
    BeginMessage(RENDERTASK_CHUNK_MESSAGE, ChunkUsed + 4);
    WriteMessageData(Chunk, ChunkUsed);
    WriteMessageData(&ChunkTaskCount, 4);
    EndMessage();
    ChunkUsed = 0;
    ChunkTaskCount = 0;
    ChunkCounter.fetch_add(1, std::memory_order_relaxed);
}

void BrenilRenderer::FlushTasks(bool wait)
{
    if (!ThreadInterfaceInitialized)
        return;
    // With nothing written there is nothing to hand over. A waiting caller still sends a chunk
    // holding only the sync terminator, because chunks committed earlier may not have been
    // executed yet.
    if (ChunkUsed == 0 && !wait)
        return;
    WriteTerminator(wait ? RENDERTASK_END_OF_CHUNK_SYNC : RENDERTASK_END_OF_CHUNK);
    CommitChunk();
    if (wait)
        Flush();
}

// Ends the frame and sends it off without waiting. The result therefore tells whether a failure
// has been reported so far, which is usually that of an earlier frame, not of the one just
// scheduled.
bool BrenilRenderer::Present(uint64_t presentArgument)
{
    if (!ThreadInterfaceInitialized)
        return !PresentFailed.load(std::memory_order_acquire);
    ScheduledFrameCounter.fetch_add(1, std::memory_order_acq_rel);
    BeginTaskWriter(RENDERTASK_PRESENT, 8).Put(presentArgument);
    FlushTasks(false);
    return !PresentFailed.load(std::memory_order_acquire);
}

void BrenilRenderer::WaitForFrameSlot(uint32_t maxFrameDelay)
{
    if (!ThreadInterfaceInitialized)
        return;
    // Tasks still in the chunk go out first; otherwise the loop could wait for a present that the
    // render thread has not received.
    FlushTasks(false);
    gProfiler.StartTimer(PROFILE_MAINIDLE, PROFILERTHREAD_GAME);
    const uint32_t scheduled = ScheduledFrameCounter.load(std::memory_order_acquire);
    // One semaphore signal is consumed for each frame acknowledged. With 5 frames scheduled, 3
    // acknowledged and a delay of 1, the difference is 1, so it waits once and stops at 4
    // acknowledged. The signed difference keeps the comparison right when the counters wrap
    // around.
    while (static_cast<int32_t>(scheduled - (AcknowledgedFrameCounter + maxFrameDelay)) > 0)
    {
        ++AcknowledgedFrameCounter;
        FrameSemaphore.Wait();
    }
    // Holds only if the render thread raises ExecutedFrameCounter before it signals
    // FrameSemaphore; keep that order when changing either side.
    BR_ASSERT(static_cast<int32_t>(ExecutedFrameCounter.load(std::memory_order_acquire) + maxFrameDelay - scheduled) >= 0 &&
              "_ExecutedFrameCounter+maxFrameDelay>=ScheduledFrameCounter");
    gProfiler.StopTimer(PROFILE_MAINIDLE, PROFILERTHREAD_GAME);
}

void BrenilRenderer::SetRenderingEnabled(bool enabled)
{
    ScopedCriticalSection lock(RenderingLock);
    RenderingEnabled = enabled;
}

bool BrenilRenderer::IsRenderingEnabled()
{
    ScopedCriticalSection lock(RenderingLock);
    return RenderingEnabled;
}

// Flags may change only before Init or after Close. Clearing removes the given bits and leaves the
// others as they are.
void BrenilRenderer::SetFlag(uint32_t flag, bool set)
{
    BR_ASSERT(!ThreadInterfaceInitialized);
    Flags = set ? Flags | flag : Flags & ~flag;
}

void BrenilRenderer::PostProfilerTask(uint32_t opcode, const void* payload, uint32_t length)
{
    BrenilRenderer* renderer = gProfilerRenderer;
    BR_ASSERT(opcode == RENDERTASK_CALL);
    // With no registered renderer able to take tasks, the payload is executed on the calling
    // thread, so it is not lost.
    if (!renderer || !renderer->CanWriteTasks())
    {
        Profiler::ExecuteRenderTask(payload, length);
        return;
    }
    // The length goes in twice, as payload size and as call argument, because ProfilerCallHandler
    // learns from the argument how many bytes to take from the stream.
    renderer->BeginCall(ProfilerCallHandler, length, length).PutBytes(payload, length);
}

// ---------------------------------------------------------------------------
// Task senders

void BrenilRenderer::CreateDeviceStates()
{
    if (CanWriteTasks())
        BeginTask(RENDERTASK_CREATE_DEVICE_STATES, 0);
}

void BrenilRenderer::ReleaseDeviceStates()
{
    if (CanWriteTasks())
        BeginTask(RENDERTASK_RELEASE_DEVICE_STATES, 0);
}

void BrenilRenderer::CreateSceneSubdivisionGrid(const BoundingBox4& box, float cellSize)
{
    if (CanWriteTasks())
        BeginTaskWriter(RENDERTASK_CREATE_SUBDIVISION_GRID, 36).Put(box.Min).Put(box.Max).Put(cellSize);
}

void BrenilRenderer::SetSceneSubdivisionGridParameters(float minimumY, float maximumY)
{
    if (CanWriteTasks())
        BeginTaskWriter(RENDERTASK_SET_SUBDIVISION_GRID_PARAMETERS, 8).Put(minimumY).Put(maximumY);
}

// Only places a marker in the stream. It neither commits the chunk nor waits; a caller that needs
// to wait uses FlushTasks(true).
void BrenilRenderer::InsertSyncPoint()
{
    if (CanWriteTasks())
        BeginTask(RENDERTASK_SYNC_POINT, 0);
}

void BrenilRenderer::SetGameDelegate(GameDelegate* gameDelegate)
{
    // This copy outlives ResetFrameState, which clears State and restores the delegate from here
    // at the next Init.
    GameThreadDelegate = gameDelegate;
    if (!CanWriteTasks())
    {
        // Before the thread runs, the delegate is stored directly.
        State.Delegate = gameDelegate;
        return;
    }
    BeginTaskWriter(RENDERTASK_SET_GAME_DELEGATE, 8).PutPointer(gameDelegate);
}

void BrenilRenderer::ReleaseRenderTargets()
{
    if (CanWriteTasks())
        BeginTask(RENDERTASK_RELEASE_RENDER_TARGETS, 0);
}

void BrenilRenderer::RecreateRenderTargets()
{
    if (CanWriteTasks())
        BeginTask(RENDERTASK_RECREATE_RENDER_TARGETS, 0);
}

void BrenilRenderer::SetLoadingScreen(UIScreen* screen, bool flagA, bool flagB)
{
    if (!CanWriteTasks())
        return;
    GameConsole::Print(1, 5, "BrenilRenderer::SetLoadingScreen %s", screen ? "NOT NULL" : "NULL");
    LoadingScreenRequested = screen != nullptr;
    BeginTaskWriter(RENDERTASK_SET_LOADING_SCREEN, 10).PutPointer(screen).PutBool(flagA).PutBool(flagB);
    // Committed at once, so the change does not sit in the chunk until the next present. The call
    // does not wait, so the render thread may still be using the previous screen when it returns.
    FlushTasks(false);
}

void BrenilRenderer::EnableFrontToBackSorting(bool enable)
{
    if (CanWriteTasks())
        BeginTaskWriter(RENDERTASK_ENABLE_FRONT_TO_BACK_SORTING, 1).PutBool(enable);
}

void BrenilRenderer::ResetShaderState()
{
    if (CanWriteTasks())
        BeginTask(RENDERTASK_RESET_SHADER_STATE, 0);
}

// A null mask stands for all 256 layers, sent as eight words with every bit set. The mask is
// copied into the task, so the caller's array is free again on return.
void BrenilRenderer::SetFrameParameters(const uint32_t* layerMask256, uint32_t renderFlags)
{
    if (!CanWriteTasks())
        return;
    static const uint32_t kAllLayers[8] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                                           0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    BeginTaskWriter(RENDERTASK_SET_FRAME_PARAMETERS, 36).PutBytes(layerMask256 ? layerMask256 : kAllLayers, 32).Put(renderFlags);
}

void BrenilRenderer::BeginScene(const void* renderTarget, bool direct)
{
    if (CanWriteTasks())
        BeginTaskWriter(RENDERTASK_BEGIN_SCENE, 9).PutPointer(renderTarget).PutBool(direct);
}

void BrenilRenderer::EndScene()
{
    if (CanWriteTasks())
        BeginTask(RENDERTASK_END_SCENE, 0);
}

void BrenilRenderer::SetRenderLayerMask(uint32_t mask)
{
    if (CanWriteTasks())
        BeginTaskWriter(RENDERTASK_SET_RENDER_LAYER_MASK, 4).Put(mask);
}

void BrenilRenderer::SetOutlineParameters(const void* outlineParams40)
{
    if (CanWriteTasks() && BR_CHECK(outlineParams40))
        BeginTaskWriter(RENDERTASK_SET_OUTLINE_PARAMETERS, RENDERTASK_OUTLINE_PARAMS_SIZE)
            .PutBytes(outlineParams40, RENDERTASK_OUTLINE_PARAMS_SIZE);
}

void BrenilRenderer::RunPostprocess(uint32_t flags)
{
    if (!CanWriteTasks())
        return;
    // With full-screen effects switched off in the settings the chain keeps
    // its first flag only: FXAA and the mobile outlines are not asked for.
    const EngineConfig* config = GetEngineConfig();
    // Without a config the flags pass unchanged. With the effects off, a request of 7 is cut to 1
    // and one of 6 to 0; the task is sent even then.
    if (config && !config->RendererConfig.EnableFullScreenEffects)
        flags &= 1u;
    BeginTaskWriter(RENDERTASK_RUN_POSTPROCESS, 4).Put(flags);
}

void BrenilRenderer::RenderShadowMap(uint32_t entityRenderFlags, bool debugDisplay)
{
    if (CanWriteTasks())
        BeginTaskWriter(RENDERTASK_RENDER_SHADOW_MAP, 5).Put(entityRenderFlags).PutBool(debugDisplay);
}

void BrenilRenderer::RenderCascadedShadowMaps(uint32_t entityRenderFlags, uint32_t cascadeCount, float cascadeAlpha,
                                              bool debugDisplay)
{
    if (CanWriteTasks())
        BeginTaskWriter(RENDERTASK_RENDER_CASCADED_SHADOW_MAPS, 13)
            .Put(entityRenderFlags)
            .Put(cascadeCount)
            .Put(cascadeAlpha)
            .PutBool(debugDisplay);
}

void BrenilRenderer::SetBrightness(float brightness)
{
    if (CanWriteTasks())
        BeginTaskWriter(RENDERTASK_SET_BRIGHTNESS, 4).Put(brightness);
}

// The payload is three 64-byte matrices and six 16-byte planes, 288 bytes in all. The loop reads
// all six planes, so the array must hold that many.
void BrenilRenderer::SetCamera(const Matrix& view, const Matrix& projection, const Matrix& third, const Vector planes[6])
{
    if (!CanWriteTasks())
        return;
    RenderTaskWriter writer = BeginTaskWriter(RENDERTASK_SET_CAMERA, 288);
    writer.Put(view).Put(projection).Put(third);
    for (int i = 0; i < 6; ++i)
        writer.Put(planes[i]);
}

void BrenilRenderer::SetViewportParameters(float nearPlane, float farPlane, float fovDegrees, float aspect)
{
    if (CanWriteTasks())
        BeginTaskWriter(RENDERTASK_SET_VIEWPORT_PARAMETERS, 16).Put(nearPlane).Put(farPlane).Put(fovDegrees).Put(aspect);
}

void BrenilRenderer::SetCameraScale(float scale)
{
    if (CanWriteTasks())
        BeginTaskWriter(RENDERTASK_SET_CAMERA_SCALE, 4).Put(scale);
}

void BrenilRenderer::SetSceneLightingMode(uint32_t mode)
{
    // Remembered even when no task can be written, unlike the task itself, which is then dropped.
    LastVisualizationMode = mode;
    SceneLightingModeSet = 1;  // never cleared
    if (CanWriteTasks())
        BeginTaskWriter(RENDERTASK_SET_VISUALIZATION_MODE, 4).Put(mode);
}

void BrenilRenderer::ScheduleFrame(int64_t timeA, float stepA, int64_t timeB, float stepB, int64_t timeC, float stepC,
                                   uint32_t flags)
{
    // An element whose delete action ended is released before the frame.
    UIElement::ReleasePendingDeletion();
    // Three pairs of an 8-byte time and a 4-byte step, followed by the flags, give 3 * 12 + 4 = 40
    // bytes. The fields are packed without padding, so the reader has to take them in this order.
    if (CanWriteTasks())
        BeginTaskWriter(RENDERTASK_SCHEDULE_FRAME, 40)
            .Put(timeA)
            .Put(stepA)
            .Put(timeB)
            .Put(stepB)
            .Put(timeC)
            .Put(stepC)
            .Put(flags);
}

// Only the address travels, so the light has to stay alive until the render thread has executed
// the tasks that refer to it.
void BrenilRenderer::AddVisibleLight(RendererLight* light)
{
    if (CanWriteTasks())
        BeginTaskWriter(RENDERTASK_ADD_VISIBLE_LIGHT, 8).PutPointer(light);
}

void BrenilRenderer::BeginGathering()
{
    if (CanWriteTasks())
        BeginTask(RENDERTASK_BEGIN_GATHERING, 0);
}

// A null parameter is sent as a zero vector, so the payload is 20 bytes in either case.
void BrenilRenderer::RenderGathered(const Vector* parameter, uint32_t techniqueFlags)
{
    if (CanWriteTasks())
        BeginTaskWriter(RENDERTASK_RENDER_GATHERED, 20).Put(parameter ? *parameter : Vector::ZERO4).Put(techniqueFlags);
}

// Going through the stream puts the deletion behind the tasks already written, so those can still
// use the object. The caller must not send the pointer again afterwards.
void BrenilRenderer::PostObjectDeletion(BrenilRendererObject* object)
{
    if (CanWriteTasks())
        BeginTaskWriter(RENDERTASK_DELETE_OBJECT, 8).PutPointer(object);
}

// The colour is read as four floats without a null check, here and in the other debug shapes that
// take one. Box 32, matrix 64 and colour 16 bytes add up to 112.
void BrenilRenderer::DrawDebugBox(const BoundingBox4& box, const Matrix& matrix, const float color[4])
{
    if (CanWriteTasks())
        BeginTaskWriter(RENDERTASK_DEBUG_BOX, 112).Put(box.Min).Put(box.Max).Put(matrix).PutBytes(color, 16);
}

void BrenilRenderer::DrawDebugBoxEx(const BoundingBox4& box, const Matrix& matrix, const float color[4], bool cull, bool depth)
{
    if (CanWriteTasks())
        BeginTaskWriter(RENDERTASK_DEBUG_BOX_EX, 114)
            .Put(box.Min)
            .Put(box.Max)
            .Put(matrix)
            .PutBytes(color, 16)
            .PutBool(cull)
            .PutBool(depth);
}

void BrenilRenderer::DrawDebugSphere(const Matrix& matrix, const float color[4])
{
    if (CanWriteTasks())
        BeginTaskWriter(RENDERTASK_DEBUG_SPHERE, 80).Put(matrix).PutBytes(color, 16);
}

void BrenilRenderer::DrawDebugPointLight(const Matrix& matrix, const float color[4], float innerRadius, float outerRadius)
{
    if (CanWriteTasks())
        BeginTaskWriter(RENDERTASK_DEBUG_POINT_LIGHT, 88).Put(matrix).PutBytes(color, 16).Put(innerRadius).Put(outerRadius);
}

void BrenilRenderer::DrawDebugSpotLight(const Matrix& matrix, const float color[4], float innerRadius, float outerRadius,
                                        float coneDegrees)
{
    if (CanWriteTasks())
        BeginTaskWriter(RENDERTASK_DEBUG_SPOT_LIGHT, 92)
            .Put(matrix)
            .PutBytes(color, 16)
            .Put(innerRadius)
            .Put(outerRadius)
            .Put(coneDegrees);
}

void BrenilRenderer::DrawDebugTubeLight(const Matrix& matrix, const float color[4], float innerRadius, float outerRadius,
                                        float halfLength)
{
    if (CanWriteTasks())
        BeginTaskWriter(RENDERTASK_DEBUG_TUBE_LIGHT, 92)
            .Put(matrix)
            .PutBytes(color, 16)
            .Put(innerRadius)
            .Put(outerRadius)
            .Put(halfLength);
}

void BrenilRenderer::DrawDebugLightMarker(const Matrix& matrix, const float color[4])
{
    if (CanWriteTasks())
        BeginTaskWriter(RENDERTASK_DEBUG_LIGHT_MARKER, 80).Put(matrix).PutBytes(color, 16);
}

// An odd size such as 65 needs no padding by the sender, because BeginTask aligns the position of
// the following opcode.
void BrenilRenderer::DrawDebugAxes(const Matrix& matrix, bool depth)
{
    if (CanWriteTasks())
        BeginTaskWriter(RENDERTASK_DEBUG_AXES, 65).Put(matrix).PutBool(depth);
}

void BrenilRenderer::DrawDebugFlag(const Matrix& matrix, const float color[4], bool cull)
{
    if (CanWriteTasks())
        BeginTaskWriter(RENDERTASK_DEBUG_FLAG, 81).Put(matrix).PutBytes(color, 16).PutBool(cull);
}

// Copies everything but the rendering data, which goes as a pointer and has to outlive the task. A
// null block32 is replaced by 32 zero bytes, and a palette that is too large drops the whole draw
// instead of drawing it unskinned.
void BrenilRenderer::RenderMeshInstance(const void* renderingData, const Matrix& world, const Matrix& second,
                                        const void* block32, const Vector& vector, uint32_t valueA, uint32_t valueB,
                                        uint8_t valueC, const float* boneMatrices, uint32_t boneCount)
{
    if (!CanWriteTasks())
        return;
    static const uint8_t kZeroBlock[32] = {};
    // An empty palette draws unskinned.
    const bool skinned = boneMatrices != nullptr && boneCount > 0;
    if (skinned && !BR_CHECK(boneCount <= RENDERTASK_MAX_INSTANCE_BONES && "Bone palette larger than a chunk"))
        return;
    // The slack is reserved because the padding in front of the palette depends on where the task
    // lands in the chunk, which is not known until it has begun.
    const uint32_t size = RENDERTASK_MESH_INSTANCE_SIZE + (skinned ? boneCount * RENDERTASK_BONE_MATRIX_SIZE + RENDERTASK_BONE_SLACK : 0);
    RenderTaskWriter writer =
        BeginTaskWriter(skinned ? RENDERTASK_RENDER_MESH_INSTANCE_SKINNED : RENDERTASK_RENDER_MESH_INSTANCE, size);
    writer.PutPointer(renderingData)
        .Put(world)
        .Put(second)
        .PutBytes(block32 ? block32 : kZeroBlock, 32)
        .Put(vector)
        .Put(valueA)
        .Put(valueB)
        .Put(valueC);
    if (skinned)
    {
        const uint32_t pad = writer.AlignTo16();
        // The part of the slack not used for alignment is skipped behind the bones, so the task
        // fills its declared size wherever it starts: 4 more bytes of padding in front mean 4
        // fewer at the end.
        writer.PutBytes(boneMatrices, boneCount * RENDERTASK_BONE_MATRIX_SIZE).Skip(RENDERTASK_BONE_SLACK - pad);
    }
}

// Same palette layout as in RenderMeshInstance: bones are aligned to 16 within the reserved slack
// and the rest is skipped. The fixed part is a pointer, one matrix and a colour, 8 + 64 + 16 = 88
// bytes, and color must not be null.
void BrenilRenderer::RenderMeshTemplate(const void* renderingData, const Matrix& world, const float color[4],
                                        const float* boneMatrices, uint32_t boneCount)
{
    if (!CanWriteTasks())
        return;
    const bool skinned = boneMatrices != nullptr && boneCount > 0;
    if (skinned && !BR_CHECK(boneCount <= RENDERTASK_MAX_TEMPLATE_BONES && "Bone palette larger than a chunk"))
        return;
    const uint32_t size = RENDERTASK_MESH_TEMPLATE_SIZE + (skinned ? boneCount * RENDERTASK_BONE_MATRIX_SIZE + RENDERTASK_BONE_SLACK : 0);
    RenderTaskWriter writer =
        BeginTaskWriter(skinned ? RENDERTASK_RENDER_MESH_TEMPLATE_SKINNED : RENDERTASK_RENDER_MESH_TEMPLATE, size);
    writer.PutPointer(renderingData).Put(world).PutBytes(color, 16);
    if (skinned)
    {
        const uint32_t pad = writer.AlignTo16();
        writer.PutBytes(boneMatrices, boneCount * RENDERTASK_BONE_MATRIX_SIZE).Skip(RENDERTASK_BONE_SLACK - pad);
    }
}

void BrenilRenderer::RenderParticleSystem(const void* context, const Matrix& matrix, const void* block32, const Vector& vector)
{
    if (!CanWriteTasks())
        return;
    static const uint8_t kZeroBlock[32] = {};
    BeginTaskWriter(RENDERTASK_RENDER_PARTICLE_SYSTEM, 120)
        .PutPointer(context)
        .Put(matrix)
        .PutBytes(block32 ? block32 : kZeroBlock, 32)
        .Put(vector);
}

void BrenilRenderer::RegisterRenderObject(EntityRenderingContext* context, uint32_t renderFlags)
{
    if (CanWriteTasks())
        BeginTaskWriter(RENDERTASK_REGISTER_RENDER_OBJECT, 12).PutPointer(context).Put(renderFlags);
}

// ---------------------------------------------------------------------------
// Creation queue writers

bool BrenilRenderer::WaitForCreationQueueRoom(uint32_t type, uint32_t length, bool refillStreams)
{
    // Called with CreationQueueLock held.
    if (!BR_CHECK(length <= CreationQueue.GetMaxPayload() && "Creation queue entry larger than the queue"))
        return false;
    // A successful BeginWrite leaves the entry open, and the caller has to fill it and call
    // EndWrite. When the queue is full it is tried again every 10 ms with no upper limit, so other
    // writers also wait on the lock held meanwhile.
    for (uint32_t tries = 0; !CreationQueue.BeginWrite(type, length); ++tries)
    {
        // Warns on the first failed try and on every tenth after it, roughly every 100 ms, instead
        // of on each one.
        if (tries % 10 == 0)
            GameConsole::PrintWarning(5, "Resource creation queue is causing delay!!!");
        if (refillStreams)
            BrenilRendererStreamingInterface::RefillStreams();
        usleep(10000);
    }
    return true;
}

void BrenilRenderer::QueueCreationJob(BrenilRendererStreamingInterface* job, bool immediate)
{
    if (!BR_CHECK(job))
        return;
    // A job that no render thread will ever take is finished unrun, so that
    // nobody waits for it forever.
    if (!BR_CHECK((immediate ? CanWriteTasks() : IsRunning()) && "Creation job queued while the renderer is not running"))
    {
        job->Finish();
        return;
    }
    if (immediate)
    {
        // An immediate job runs at its place in the task stream, so it needs neither a stamp nor
        // the queue. It starts only once the chunk is committed.
        BeginTaskWriter(RENDERTASK_RUN_JOB, 8).PutPointer(job);
        return;
    }
    ScopedCriticalSection lock(CreationQueueLock);
    // Records how many tasks were written before the job, so that it can be held back until those
    // are executed. With 120 written, the job belongs behind task 120, including tasks that still
    // sit in an uncommitted chunk.
    job->Stamp = WrittenTaskCounter.load(std::memory_order_acquire);
    if (!WaitForCreationQueueRoom(1, 8, true))
        return;
    const uint64_t address = reinterpret_cast<uintptr_t>(job);
    CreationQueue.Write(&address, 8);
    CreationQueue.EndWrite();
    QueuedJobCounter.fetch_add(1, std::memory_order_acq_rel);
    StepSemaphore->Signal();
}

// Opens a queued call and leaves CreationQueueLock held, even when no room could be reserved.
// EndQueuedCall must therefore follow in every case, on the same thread, and the data written in
// between must add up to extraBytes.
void BrenilRenderer::BeginQueuedCall(RenderTaskCallHandler handler, uint64_t adjustment, const void* object,
                                     uint32_t argument, uint32_t extraBytes)
{
    CreationQueueLock.Enter(true);
    // The fixed 28 bytes are handler and adjustment, 16, the argument, 4, and the object address,
    // 8. They are written below in that order.
    QueuedCallOpen = WaitForCreationQueueRoom(2, 28 + extraBytes, false);
    if (!QueuedCallOpen)
        return;
    const uint64_t words[2] = {static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handler)), adjustment};
    const uint64_t objectAddress = reinterpret_cast<uintptr_t>(object);
    CreationQueue.Write(words, 16);
    CreationQueue.Write(&argument, 4);
    CreationQueue.Write(&objectAddress, 8);
}

void BrenilRenderer::WriteQueuedCallData(const void* data, uint32_t length)
{
    // After a failed begin the data is dropped, so callers can write without checking.
    if (QueuedCallOpen)
        CreationQueue.Write(data, length);
}

void BrenilRenderer::EndQueuedCall()
{
    // Saved before the lock is released, since QueuedCallOpen may by then belong to another
    // thread's call. The signal comes after EndWrite and the counter, so a woken render thread
    // finds the entry complete, and after Leave, so it does not run into a lock still held here.
    const bool committed = QueuedCallOpen;
    if (committed)
    {
        CreationQueue.EndWrite();
        QueuedJobCounter.fetch_add(1, std::memory_order_acq_rel);
    }
    QueuedCallOpen = false;
    CreationQueueLock.Leave();
    if (committed)
        StepSemaphore->Signal();
}
