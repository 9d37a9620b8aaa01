// The renderer object and, at the same time, the render thread "Renderer".
// The game thread never calls the device: it describes each frame as render
// tasks written into 4096-byte chunks of the thread's queue, and the render
// thread, the only thread that touches the device, executes them in order.
// Other threads hand device work over through the creation queue.
#pragma once

#include <atomic>
#include <cstdint>

#include "Core/CriticalSection.h"
#include "Core/MessageQueue.h"
#include "Core/Semaphore.h"
#include "Core/Thread.h"
#include "Engine/RenderTask.h"

class BrenilRendererStreamingInterface;
class BrenilRendererObject;
class RenderingDeviceBase;
class GameDelegate;
class UIScreen;
class RendererLight;
class EntityRenderingContext;
struct BoundingBox4;
struct Matrix;
struct Vector;

class BrenilRenderer : public Thread
{
public:
    static const uint32_t QUEUE_SIZE = 0x40000;
    static const uint32_t CREATION_QUEUE_SIZE = 1024;
    static constexpr float PRESENT_INTERVAL_MS = 28.571428f;  // 35 frames a second
    static constexpr float LOADING_SCREEN_FRAME_INTERVAL = 0.06f;
    static const uint32_t IDLE_STEPS_BEFORE_BLOCKING = 16;

    BrenilRenderer();
    // Reports what was not released, each with its own message.
    ~BrenilRenderer() override;

    // --- Game thread -------------------------------------------------------

    // Creates the device, registers the shader uniforms, starts the thread and
    // runs the device set-up there. Returns whether the device came up.
    bool Init(uint32_t deviceParameter, bool scaledResolution, bool deviceFlag);
    // Tears the device down on the render thread and stops the thread. Nothing
    // happens to the stream before Init or after Close.
    void Close();
    void Stop() override { Close(); }

    // Reserves one task in the open chunk and returns where its payload goes;
    // the caller writes exactly `payloadSize` bytes there. A payload above
    // RENDERTASK_MAX_PAYLOAD is reported and refused (null).
    uint8_t* BeginTask(uint32_t opcode, uint32_t payloadSize);
    RenderTaskWriter BeginTaskWriter(uint32_t opcode, uint32_t payloadSize)
    {
        return RenderTaskWriter(Chunk, BeginTask(opcode, payloadSize));
    }
    // Render task 40: a call of `handler` on the render thread; the caller
    // writes `payloadSize` bytes of the handler's own payload.
    RenderTaskWriter BeginCall(RenderTaskCallHandler handler, uint32_t argument, uint32_t payloadSize);
    // Hands the open chunk to the render thread; with `wait`, returns when the
    // render thread has executed everything written before, the creation
    // queue included.
    void FlushTasks(bool wait);
    // Ends the frame (render task 32) and flushes without waiting; false once
    // a present has failed.
    bool Present(uint64_t presentArgument);
    // Blocks while the render thread is more than `maxFrameDelay` frames behind.
    void WaitForFrameSlot(uint32_t maxFrameDelay);
    // Loading-screen frames are drawn only while enabled.
    void SetRenderingEnabled(bool enabled);
    // Stored directly before Init; the size of the back buffer.
    void SetInitialScreenSize(uint32_t width, uint32_t height, uint32_t osMajor, uint32_t osMinor);

    // Task senders (each writes one task; nothing before Init or after Close).
    void CreateDeviceStates();
    void ReleaseDeviceStates();
    void CreateSceneSubdivisionGrid(const BoundingBox4& box, float cellSize);
    void SetSceneSubdivisionGridParameters(float minimumY, float maximumY);
    void InsertSyncPoint();
    void SetGameDelegate(GameDelegate* gameDelegate);
    void ReleaseRenderTargets();
    void RecreateRenderTargets();
    void SetLoadingScreen(UIScreen* screen, bool flagA, bool flagB);
    void EnableFrontToBackSorting(bool enable);
    void ResetShaderState();
    // A null mask sends every bit set.
    void SetFrameParameters(const uint32_t* layerMask256, uint32_t renderFlags);
    void BeginScene(const void* renderTarget, bool direct);
    void EndScene();
    void SetRenderLayerMask(uint32_t mask);
    void SetOutlineParameters(const void* outlineParams40);
    void RunPostprocess(uint32_t flags);
    void RenderShadowMap(uint32_t entityRenderFlags, bool debugDisplay);
    void RenderCascadedShadowMaps(uint32_t entityRenderFlags, uint32_t cascadeCount, float cascadeAlpha, bool debugDisplay);
    void SetBrightness(float brightness);
    void SetCamera(const Matrix& view, const Matrix& projection, const Matrix& third, const Vector planes[6]);
    void SetViewportParameters(float nearPlane, float farPlane, float fovDegrees, float aspect);
    void SetCameraScale(float scale);
    void SetSceneLightingMode(uint32_t mode);
    void ScheduleFrame(int64_t timeA, float stepA, int64_t timeB, float stepB, int64_t timeC, float stepC, uint32_t flags);
    void AddVisibleLight(RendererLight* light);
    void BeginGathering();
    // A null parameter sends the zero vector.
    void RenderGathered(const Vector* parameter, uint32_t techniqueFlags);
    void PostObjectDeletion(BrenilRendererObject* object);
    void DrawDebugBox(const BoundingBox4& box, const Matrix& matrix, const float color[4]);
    void DrawDebugBoxEx(const BoundingBox4& box, const Matrix& matrix, const float color[4], bool cull, bool depth);
    void DrawDebugSphere(const Matrix& matrix, const float color[4]);
    void DrawDebugPointLight(const Matrix& matrix, const float color[4], float innerRadius, float outerRadius);
    void DrawDebugSpotLight(const Matrix& matrix, const float color[4], float innerRadius, float outerRadius, float coneDegrees);
    void DrawDebugTubeLight(const Matrix& matrix, const float color[4], float innerRadius, float outerRadius, float halfLength);
    void DrawDebugLightMarker(const Matrix& matrix, const float color[4]);
    void DrawDebugAxes(const Matrix& matrix, bool depth);
    void DrawDebugFlag(const Matrix& matrix, const float color[4], bool cull);
    // Render task 59, or 60 with a bone palette of the rendering data's
    // BoneCount matrices (three rows of four floats each, at most 80).
    void RenderMeshInstance(const void* renderingData, const Matrix& world, const Matrix& second, const void* block32,
                            const Vector& vector, uint32_t valueA, uint32_t valueB, uint8_t valueC,
                            const float* boneMatrices, uint32_t boneCount);
    // Render task 61, or 62 with a bone palette (at most 83 matrices).
    void RenderMeshTemplate(const void* renderingData, const Matrix& world, const float color[4], const float* boneMatrices,
                            uint32_t boneCount);
    void RenderParticleSystem(const void* context, const Matrix& matrix, const void* block32, const Vector& vector);
    void RegisterRenderObject(EntityRenderingContext* context, uint32_t renderFlags);

    // Creation queue, from any thread. Immediate jobs go through the task
    // stream (render task 44) and so only from the game thread.
    void QueueCreationJob(BrenilRendererStreamingInterface* job, bool immediate);
    // A deferred call through the creation queue: keeps CreationQueueLock from
    // Begin to End; the caller writes its `extraBytes` in between.
    void BeginQueuedCall(RenderTaskCallHandler handler, uint64_t adjustment, const void* object, uint32_t argument,
                         uint32_t extraBytes);
    void WriteQueuedCallData(const void* data, uint32_t length);
    void EndQueuedCall();

    // --- Render thread -----------------------------------------------------

    // Runs creation work within the budget; true when work may be left (budget
    // spent or the active job waits for its tasks), false when the queue is
    // empty and no job is active.
    bool ProcessCreationQueue(uint32_t maxUnits, float maxSeconds);
    // Release helpers: release a held device object and forget it.
    template <class T>
    static void SafeRelease(T*& object)
    {
        if (object)
        {
            object->Release();
            object = nullptr;
        }
    }
    template <class T>
    static void ReleaseDeviceObject(T*& object)
    {
        SafeRelease(object);
    }
    RenderingDeviceBase* GetDevice() const { return Device; }

    // --- State, for statistics, tests and the other renderer parts ----------

    uint32_t GetWrittenTaskCounter() const { return WrittenTaskCounter.load(std::memory_order_acquire); }
    uint32_t GetExecutedTaskCounter() const { return ExecutedTaskCounter.load(std::memory_order_acquire); }
    uint32_t GetScheduledFrameCounter() const { return ScheduledFrameCounter.load(std::memory_order_acquire); }
    uint32_t GetExecutedFrameCounter() const { return ExecutedFrameCounter.load(std::memory_order_acquire); }
    uint32_t GetQueuedJobCounter() const { return QueuedJobCounter.load(std::memory_order_acquire); }
    uint32_t GetExecutedJobCounter() const { return ExecutedJobCounter.load(std::memory_order_acquire); }
    uint32_t GetLoadingScreenFrameCounter() const { return LoadingScreenFrameCounter.load(std::memory_order_acquire); }
    uint32_t GetChunkCounter() const { return ChunkCounter.load(std::memory_order_acquire); }
    bool IsThreadInterfaceInitialized() const { return ThreadInterfaceInitialized; }
    bool HasPresentFailed() const { return PresentFailed.load(std::memory_order_acquire); }
    bool IsLoadingScreenRequested() const { return LoadingScreenRequested; }
    // Bytes written into the open chunk so far.
    uint32_t GetOpenChunkSize() const { return ChunkUsed; }
    const uint8_t* GetOpenChunk() const { return Chunk; }

    // Render-thread state set by tasks (read after a waiting flush).
    struct FrameState
    {
        uint32_t LayerMask[8];
        uint32_t RenderFlags;
        uint32_t RenderLayerMask;
        uint32_t EnabledTechniques;
        uint8_t FrontToBackSorting;
        uint8_t Option14;
        uint8_t Option31;
        float Brightness;
        float NearPlane, FarPlane, FieldOfView, AspectRatio;
        float CameraScale;
        uint32_t VisualizationMode;
        int64_t FrameTimes[3];
        float FrameTimeSeconds[3];
        float FrameStep;
        uint32_t ScheduleFlags;
        uint32_t AmbientLightListVersion;
        GameDelegate* Delegate;
        UIScreen* LoadingScreen;
    };
    const FrameState& GetFrameState() const { return State; }

    // Test and tool hooks. The clock gives absolute-clock ticks and sleeps
    // whole milliseconds; both run on the render thread.
    typedef int64_t (*ClockFunction)();
    typedef void (*SleepFunction)(uint32_t milliseconds);
    void SetClock(ClockFunction clock, SleepFunction sleep);
    typedef RenderingDeviceBase* (*DeviceFactory)();
    static void SetDeviceFactory(DeviceFactory factory);
    // Called on the render thread after every executed task with its payload.
    typedef void (*TaskTrace)(uint32_t opcode, const uint8_t* payload, uint32_t length);
    void SetTaskTrace(TaskTrace trace) { Trace = trace; }
    // Bone count of mesh rendering data, which fixes the length of render tasks
    // 60 and 62. Set by the mesh rendering code.
    typedef uint32_t (*BoneCountQuery)(const void* renderingData);
    static void SetBoneCountQuery(BoneCountQuery query);

protected:
    void ProcessMessages() override;
    void OnMessage(uint32_t type) override;

private:
    // Game thread.
    void CommitChunk();
    // Only the game thread writes tasks: a plain increment, published.
    void CountWrittenTask()
    {
        WrittenTaskCounter.store(WrittenTaskCounter.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }
    void WriteTerminator(uint32_t opcode);
    static void PostProfilerTask(uint32_t opcode, const void* payload, uint32_t length);
    bool CanWriteTasks() const { return ThreadInterfaceInitialized; }
    bool WaitForCreationQueueRoom(uint32_t type, uint32_t length, bool refillStreams);

    // Render thread.
    // Returns the number of tasks it counted as executed.
    uint32_t ExecuteChunk(const uint8_t* data, uint32_t length);
    bool ExecuteTask(uint32_t opcode, RenderTaskStream& stream);
    void ExecutePresent(RenderTaskStream& stream);
    void ExecuteSetLoadingScreen(RenderTaskStream& stream);
    void RunJobImmediately(BrenilRendererStreamingInterface* job);
    bool ProcessCreationQueue(uint32_t maxUnits, float maxSeconds, bool& blockedByStamp);
    void DrainCreationQueue();
    void TickLoadingScreen();
    void RenderLoadingScreenFrame();
    void InitDX(uint32_t deviceParameter, bool scaledResolution, bool deviceFlag);
    void CloseDX();
    void OnRenderTargetsLost(bool released);
    bool ReadBonePalette(RenderTaskStream& stream, const void* renderingData, uint32_t maxBones);
    int64_t Now() const;
    float SecondsSince(int64_t ticks) const;

    // Stream (game thread).
    alignas(16) uint8_t Chunk[RENDERTASK_CHUNK_SIZE];
    uint32_t ChunkUsed = 0;
    uint32_t ChunkTaskCount = 0;  // tasks in the open chunk, terminator included
    bool ThreadInterfaceInitialized = false;
    bool LoadingScreenRequested = false;
    uint32_t BackBufferWidth = 0;
    uint32_t BackBufferHeight = 0;
    uint32_t OSVersion[2] = {0, 0};
    GameDelegate* PendingDelegate = nullptr;
    uint32_t LastVisualizationMode = 0;

    // Shared counters.
    std::atomic<uint32_t> ScheduledFrameCounter{0};
    uint32_t AcknowledgedFrameCounter = 0;
    std::atomic<uint32_t> ExecutedFrameCounter{0};
    std::atomic<uint32_t> WrittenTaskCounter{0};
    std::atomic<uint32_t> ExecutedTaskCounter{0};
    std::atomic<uint32_t> QueuedJobCounter{0};
    std::atomic<uint32_t> ExecutedJobCounter{0};
    std::atomic<uint32_t> LoadingScreenFrameCounter{0};
    std::atomic<uint32_t> ChunkCounter{0};
    std::atomic<bool> PresentFailed{false};
    std::atomic<bool> D3DInitOk{false};

    Semaphore FrameSemaphore;
    CriticalSection CreationQueueLock;
    CriticalSection RenderingLock;
    MessageQueue CreationQueue;
    bool QueuedCallOpen = false;  // guarded by CreationQueueLock
    bool RenderingEnabled = true;  // guarded by RenderingLock

    // Render thread.
    RenderingDeviceBase* Device = nullptr;
    FrameState State;
    BrenilRendererStreamingInterface* ActiveResourceAccessJob = nullptr;
    bool RenderTargetsCreated = false;
    bool RenderTargetsReleased = false;
    int64_t LastLoadingScreenFrame = 0;
    int64_t PreviousPresentEnd = 0;
    uint32_t PreviousOpcode = 0;
    ClockFunction Clock = nullptr;
    SleepFunction Sleep = nullptr;
    TaskTrace Trace = nullptr;
};

extern BrenilRenderer gBrenilRenderer;
