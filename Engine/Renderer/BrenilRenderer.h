// The renderer object and, at the same time, the render thread "Renderer".
// The game thread never calls the device: it describes each frame as render
// tasks written into 4096-byte chunks of the thread's queue, and the render
// thread, the only thread that touches the device, executes them in order.
// Other threads hand device work over through the creation queue.
#pragma once

#include <atomic>
#include <cstdint>

#include "Core/BoundingBox4.h"
#include "Core/CriticalSection.h"
#include "Core/DynArray.h"
#include "Core/Matrix.h"
#include "Core/MessageQueue.h"
#include "Core/Semaphore.h"
#include "Core/Thread.h"
#include "Engine/Renderer/RenderTask.h"
#include "Engine/Renderer/ScreenLayout.h"

class BrenilRendererStreamingInterface;
class BrenilRendererObject;
class RenderingDeviceBase;
class GameDelegate;
class UIScreen;
class RendererLight;
class EntityRenderingContext;
class ShaderObject;
class DeviceVertexBuffer;
class DeviceIndexBuffer;
class DeviceTexture;
class DeviceVertexDeclaration;
class DevicePipelineState;
class DeviceDepthStencilState;
class InstancingManager;
class SceneParametersWrapper;

// The small meshes the renderer keeps in device buffers: light volumes, quads
// and the shapes of debug drawing.
enum PredefinedShape : uint32_t
{
    PREDEFINEDSHAPE_BOX = 0,
    PREDEFINEDSHAPE_SPHERE,
    PREDEFINEDSHAPE_SPOT,
    PREDEFINEDSHAPE_WIRE_POINT_LIGHT,
    PREDEFINEDSHAPE_WIRE_SPOT_LIGHT,
    PREDEFINEDSHAPE_TUBE,
    PREDEFINEDSHAPE_AXES,
    PREDEFINEDSHAPE_GRID,
    PREDEFINEDSHAPE_FLAG,
    PREDEFINEDSHAPE_TEXTURED_QUAD,
    PREDEFINEDSHAPE_FULL_RANGE_QUAD,
    PREDEFINEDSHAPE_RAMP,
    PREDEFINEDSHAPE_COUNT
};

// The "Simple" pipeline states of debug drawing (devices that are not mobile).
enum SimplePipeline : uint32_t
{
    SIMPLEPIPELINE_TRANSLUCENT_BOX = 0,
    SIMPLEPIPELINE_OPAQUE_BOX,
    SIMPLEPIPELINE_SPHERE,
    SIMPLEPIPELINE_SPOT,
    SIMPLEPIPELINE_POINT_LIGHT,
    SIMPLEPIPELINE_SPOT_LIGHT,
    SIMPLEPIPELINE_TUBE,
    SIMPLEPIPELINE_AXES,
    SIMPLEPIPELINE_GRID,
    SIMPLEPIPELINE_FLAG,
    SIMPLEPIPELINE_COUNT
};

// One shape's device objects and counts.
struct PredefinedShapeBuffers
{
    DeviceVertexBuffer* VertexBuffer = nullptr;
    DeviceIndexBuffer* WireIndexBuffer = nullptr;   // lines
    DeviceIndexBuffer* SolidIndexBuffer = nullptr;  // triangles
    DeviceVertexDeclaration* Declaration = nullptr;
    uint32_t VertexCount = 0;
    uint32_t WireIndexCount = 0;
    uint32_t SolidIndexCount = 0;
};

// What the renderer asks of the systems around it; each may be left unset.
// The points of gathered rendering at which the game delegate is told.
enum : uint32_t
{
    GATHERINGSTAGE_BEGIN = 0,          // after the fog choice, before any pass
    GATHERINGSTAGE_AFTER_GBUFFER = 1,  // inside the G-buffer pass, after its objects
    GATHERINGSTAGE_AFTER_COMPOSE = 2,  // inside the compose pass, after its quad
    GATHERINGSTAGE_AFTER_OPAQUE = 3,   // after the opaque techniques
    GATHERINGSTAGE_BEFORE_FORWARD = 4, // before the transparent objects
    GATHERINGSTAGE_END = 5,            // after the instancing reset
};

struct BrenilRendererHooks
{
    // Game thread, through the Game object: a new layout was computed.
    void (*ScreenLayoutChanged)(const ScreenLayout& layout) = nullptr;
    // Render thread: the game delegate's render-target hooks.
    void (*RenderTargetsCreated)(GameDelegate* gameDelegate, uint32_t renderWidth, uint32_t renderHeight,
                                 uint32_t backBufferWidth, uint32_t backBufferHeight) = nullptr;
    void (*RenderTargetsReleased)(GameDelegate* gameDelegate) = nullptr;
    // Render thread: the view's drawable size; without it the back buffer's.
    void (*GetDrawableSize)(uint32_t& width, uint32_t& height) = nullptr;
    // Render thread: makes the graphics context current on the calling thread.
    void (*MakeContextCurrent)() = nullptr;
    // Render thread: the debug shader pair of the "Simple" pipelines (with or
    // without vertex colours); false when the shaders are not available.
    bool (*GetSimpleShaders)(bool vertexColor, ShaderObject*& vertexShader, ShaderObject*& pixelShader) = nullptr;
    // Render thread: the postprocess chain's ambient-occlusion passes over the
    // light buffer, with the scene look in force.
    void (*RenderSSAO)(const SceneParametersWrapper& params) = nullptr;
    // Render thread: the delegate the render thread was given (never null)
    // at a GATHERINGSTAGE_ point of gathered rendering.
    void (*GatheringStage)(GameDelegate* gameDelegate, uint32_t stage) = nullptr;
};

// The camera as the game thread handed it over (SetCamera).
struct GameCameraState
{
    Matrix View;
    Matrix Projection;
    Matrix ViewProjection;
    Matrix CameraToWorld;
    Matrix CameraToWorldTransposed;
    Matrix InverseViewProjection;
    Vector FrustumPlanes[6];
    BoundingBox4 FrustumBox;
};

// The camera and the render state of the render thread (Part of the frame
// set-up; the matrices are row-vector matrices).
struct RenderCameraState
{
    Matrix View;
    Matrix Projection;
    Matrix DrawingProjection;
    Matrix Third;
    Matrix CameraToWorld;
    Matrix CameraToWorldTransposed;
    Matrix InverseDrawingProjection;
    Matrix InverseViewProjection;
    Matrix ViewProjection;
    Matrix BiasedProjection;
    Matrix BiasedViewProjection;
    Vector FrustumPlanes[6];
    bool Mirrored = false;
    float DepthScale = 1.0f;
    float DepthBias = 0.0f;
    Vector FogParams = Vector(0, 1, 0, 0);
    bool DirectScene = false;
    int32_t CachedCullMode = -1;    // device cull mode last set, -1 unknown
    int32_t CachedSecondState = -1;
    bool StateDirty = true;
};

// Values of the scene's look that the per-frame uniforms carry; the scene
// parameters keep them up to date.
struct RendererSceneValues
{
    Vector FogParams = Vector(0, 1, 0, 0);  // used while fog is on
    Vector FogColor = Vector(0, 0, 0, 0);
    Vector SunDirection = Vector(0, -1, 0, 0);
    Vector SunSpecularDirection = Vector(0, -1, 0, 0);
    Vector SunColorLinear = Vector(0, 0, 0, 0);
    float FakeDiffuseNormalScale = 0.0f;
    float ShadowStrength = 0.0f;
    DeviceTexture* ReplacementTexture = nullptr;  // bound instead of textures drawn with flag 0x1000
    Matrix ShadowCascadeMatrices[4];
};

typedef const void* DeviceRenderTargetHandle;

// The renderer's flags, set before it starts (BrenilRenderer::SetFlag).
enum : uint32_t
{
    // The final target (the view's drawable) is not sRGB: textures are not
    // decoded from sRGB either, as on a device without sRGB.
    RENDERERFLAG_NO_SRGB = 1,
};

// Rendering techniques of the forward pass (the technique of a rendering
// context, 0 to 5).
enum : uint32_t
{
    RENDERINGTECHNIQUE_MAX = 6,
};

// Render flags of the gathering (render task 64) and of render task 42.
enum : uint32_t
{
    GATHERFLAG_TRANSPARENT = 0x20,
    GATHERFLAG_DEFERRED = 0x40,
    GATHERFLAG_SOLID = 0x80,
    GATHERFLAG_LAYER = 0x200,
    GATHERFLAG_NO_FOG = 0x400,
    GATHERFLAG_SKIP_OPAQUE = 0x10000,
    GATHERFLAG_SKIP_OUTLINES = 0x20000,
    GATHERFLAG_ALLOW_SSAO = 0x80000,
    GATHERFLAG_KEEP_DEPTH_STENCIL = 0x800000,
    GATHERFLAG_NO_SHADOW_MASK = 0x30B011,
};

// Technique codes handed to EntityRenderingContext::Gather.
enum : uint32_t
{
    GATHERTECHNIQUE_FORWARD = 1,
    GATHERTECHNIQUE_GBUFFER = 2,
    GATHERTECHNIQUE_SOLID = 8,
    GATHERTECHNIQUE_IMMEDIATE = 16,
    GATHERTECHNIQUE_MOBILE = 0x40000000,
    GATHERTECHNIQUE_MOBILE_FORWARD = 0x40000001,
    GATHERTECHNIQUE_MOBILE_SOLID = 0x40000008,
};

// Entries of the gathering lists.
struct GatheredObject
{
    EntityRenderingContext* Context;
    uint32_t RenderFlags;
};
struct GatheredTask
{
    Matrix World;
    EntityRenderingContext* Context;
    uint32_t RenderFlags;
    uint32_t Technique;
};
struct GatheredDistance
{
    float Key;
    uint32_t Index;
};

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
    // Once no more frames are scheduled: releases every UI element whose
    // delete action has ended and that no frame will hand back any more,
    // while the render thread still runs, so that what they hold (fonts,
    // pictures) is let go before the resources close.
    void ReleaseDeletedUIElements();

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
    // Whether tasks reach a render thread (after Init, before Close).
    bool CanWriteTasks() const { return ThreadInterfaceInitialized; }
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
    bool IsRenderingEnabled();
    // Before Init (asserts "!ThreadInterfaceInitialized" after it): sets or
    // clears RENDERERFLAG_ bits; they hold for every later run.
    void SetFlag(uint32_t flag, bool set = true);
    uint32_t GetFlags() const { return Flags; }
    // Before Init: the back buffer and viewport size of both layouts.
    void SetInitialScreenSize(uint32_t width, uint32_t height, uint32_t osMajor, uint32_t osMinor);

    // Screen layout (game thread). Reads the renderer settings of the engine
    // configuration and the project settings.
    void ComputeScreenLayout(uint32_t width, uint32_t height, bool allowScaling, bool scaledResolution,
                             ScreenLayout& layout);
    static ScreenLayoutSettings GetScreenLayoutSettings();
    // Holds the render and loader threads still, computes the layout for the
    // new size and hands it over (render task 6); returns when it is applied.
    void ChangeScreenResolution(uint32_t deviceParameter, uint32_t width, uint32_t height, bool allowScaling,
                                bool scaledResolution);
    // The index of the largest display mode within the request, which becomes
    // that mode's size (the first mode when none fits).
    int GetDisplayModes(uint32_t& width, uint32_t& height);
    const DynArray<DisplayMode>& GetDisplayModeList() const { return DummyDisplayModes; }
    const ScreenLayout& GetComputedScreenLayout() const { return ComputedLayout; }
    // Render-thread copy; read it after a waiting flush.
    const ScreenLayout& GetCurrentScreenLayout() const { return CurrentLayout; }
    // Texture resolution mode chosen at device set-up (skipped mipmap levels).
    uint32_t GetTextureResolutionMode() const { return TextureResolutionMode; }
    bool IsNoSRGB() const { return NoSRGB; }

    // Resource helpers of predefined shapes and the profiler: dynamic when
    // usage bit 9 is set; mode 1 is passed to the device as its last flag.
    DeviceVertexBuffer* CreateVertexBuffer(uint32_t size, uint32_t usage, uint32_t mode, const void* data);
    DeviceIndexBuffer* CreateIndexBuffer(uint32_t size, uint32_t usage, uint32_t mode, const void* data);
    // Instancing buffers are not supported on this platform: reported, none.
    DeviceVertexBuffer* CreateInstancingVertexBuffer(uint32_t size, const void* data);
    DeviceIndexBuffer* CreateInstancingIndexBuffer(uint32_t size, const void* data);

    static void SetHooks(const BrenilRendererHooks& hooks);
    static const BrenilRendererHooks& GetHooks();

    // Task senders (each writes one task; nothing before Init or after Close).
    void CreateDeviceStates();
    void ReleaseDeviceStates();
    void CreateSceneSubdivisionGrid(const BoundingBox4& box, float cellSize);
    void SetSceneSubdivisionGridParameters(float minimumY, float maximumY);
    void InsertSyncPoint();
    // Before Init and after Close the render thread's copy is set directly;
    // while the thread runs it follows through render task 10.
    void SetGameDelegate(GameDelegate* gameDelegate);
    // The delegate last given to SetGameDelegate (game thread).
    GameDelegate* GetGameDelegate() const { return GameThreadDelegate; }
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
    // Keeps the camera's derived matrices, frustum planes and box on the game
    // side, then sends them (render task 27).
    void SetCamera(const Matrix& view, const Matrix& projection, const Matrix& third);
    // Sends the matrices with planes computed elsewhere.
    void SetCamera(const Matrix& view, const Matrix& projection, const Matrix& third, const Vector planes[6]);
    const GameCameraState& GetGameCamera() const { return GameCamera; }
    // Game thread: puts back an earlier game-side camera without sending it
    // (a UI screen's camera is the render thread's for that screen only).
    void RestoreGameCamera(const GameCameraState& camera) { GameCamera = camera; }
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

    // Camera and per-frame uniforms (render thread).
    void SetCameraMatrices(const Matrix& view, const Matrix& projection, const Matrix& third, bool adjustProjection);
    void SetCameraMatricesForView(const Matrix& projection, bool adjustProjection);
    void UpdatePerFrameUniforms();
    const RenderCameraState& GetCameraState() const { return Camera; }
    // The colour the scene's draws are multiplied by (render thread); the
    // game sets it aside around passes of its own.
    const Vector& GetGlobalColorMultiplier() const { return GlobalColorMultiplier; }
    void SetGlobalColorMultiplier(const Vector& multiplier) { GlobalColorMultiplier = multiplier; }
    RendererSceneValues& GetSceneValues() { return SceneValues; }
    // The two per-frame blocks as last uploaded.
    const uint8_t* GetPerFrameVertexBlock() const { return PerFrameVertexBlock; }
    const uint8_t* GetPerFramePixelBlock() const { return PerFramePixelBlock; }

    // Render-state helpers for drawing code (render thread).
    void BindTexture(uint32_t stage, DeviceTexture* texture, uint32_t flags);
    void SetDepthBias(float bias);
    void SetPolygonOffset(float depthBias, float slopeBias);
    // An OpenGL face: 0 none, 0x404 front, 0x405 back; other values are ignored.
    void SetCullMode(uint32_t glFace);
    void SetNoStencilDepthStencilState(uint32_t mode, uint32_t variant);
    const Vector& SetRefractionBlend(uint32_t blendMode);
    void SetFogEnabled(bool enabled);
    void ResetRenderState(bool forceAmbientRefresh);
    // Indexed draw of debug shapes from the bound index data; the index count
    // follows from the primitive type.
    void DrawIndexedDirect(uint32_t primitiveType, uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount);
    void UpdateStatistics();

    // Scene parameters and lights (render thread). Each frame (render task
    // 34) the scene parameters advance and the per-frame scene values follow
    // the set in force.
    void UpdateSceneParameters();
    static const uint32_t MAX_VISIBLE_LIGHTS = 512;
    RendererLight* const* GetVisibleLights() const { return VisibleLights; }
    uint32_t GetVisibleLightCount() const { return VisibleLightCount; }
    bool IsGatheringActive() const { return GatheringActive; }

    // Render gathering (render tasks 41, 64 and 42; render thread).
    static const uint32_t MAX_OPAQUE_OBJECTS = 8192;
    static const uint32_t MAX_TRANSPARENT_TASKS = 1280;
    static const uint32_t MAX_LAYER_OBJECTS = 1024;
    static const uint32_t SORT_BUCKET_COUNT = 128;
    void BeginGatheringNow();
    void RegisterRenderObjectNow(EntityRenderingContext* context, uint32_t renderFlags);
    void AddVisibleLightNow(RendererLight* light);
    // The stable bucket order of the front-to-back sort: `keys` gives each
    // entry's key; `out` receives the entries nearest first. `counts` needs
    // SORT_BUCKET_COUNT slots. No allocation.
    static void SortByBuckets(const GatheredObject* in, const float* keys, uint32_t count, GatheredObject* out,
                              uint32_t* counts);
    // The front-to-back key of an entry (10000 for an invalid box).
    float ComputeOpaqueSortKey(const EntityRenderingContext* context) const;
    // The transparent sort key: sort scale x (distance + 10000) + sort bias.
    float ComputeTransparentSortKey(const EntityRenderingContext* context) const;
    uint32_t GetOpaqueCount() const { return OpaqueCount; }
    uint32_t GetTransparentCount() const { return TransparentCount; }
    uint32_t GetLayerCount() const { return LayerCount; }
    const GatheredObject* GetOpaqueList() const { return OpaqueList; }
    const GatheredObject* GetLayerList() const { return LayerList; }
    const GatheredTask* GetTransparentList() const { return _RenderGatheringTaskArray; }
    const GatheredDistance* GetDistanceArray() const { return _RenderGatheringDistanceArray; }
    bool HasTransparentOverflow() const { return TransparentOverflow; }
    InstancingManager* GetInstancingManager() const { return Instancing; }
    // The mesh gathering's colour vector: the linear diffuse colour
    // multiplier of the scene parameter set in force (white without one).
    Vector GetSceneColorVector() const;
    // The ambient cube of the directional-ambient lights and the deferred
    // light-buffer passes; devices that are not mobile only.
    void RefreshAmbientCube(uint32_t exclusionMask, bool gamma);
    void CreateSunLightBuffer(bool shadowsWanted);
    void CreateLocalLightBuffer();
    uint32_t GetAmbientCubeRefreshCount() const { return AmbientCubeRefreshCount; }

    // Predefined shapes (render thread), created and released with the
    // render targets.
    void CreatePredefinedShapes();
    void ReleasePredefinedShapes();
    void CreateSimplePipelines();
    const PredefinedShapeBuffers& GetPredefinedShape(uint32_t shape) const { return Shapes[shape < PREDEFINEDSHAPE_COUNT ? shape : 0]; }
    DevicePipelineState* GetSimplePipeline(uint32_t pipeline) const
    {
        return pipeline < SIMPLEPIPELINE_COUNT ? SimplePipelines[pipeline] : nullptr;
    }
    DeviceVertexDeclaration* GetScreenQuadDeclaration() const { return FullScreenQuadVertexDeclaration; }
    // Two triangles over {left, top, right, bottom} with the texture
    // coordinates of the second rectangle.
    void DrawScreenQuad(const float position[4], const float texCoords[4]);
    // Sorts 8-byte gathered entries by their leading key, larger keys first.
    static int CompareGatherKeys(const void* a, const void* b);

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
    // Presents are paced to at most 35 a second; a benchmark lifts the cap to
    // see how fast frames could come (any thread, before or while running).
    static void SetPresentCapped(bool capped);
    static bool IsPresentCapped();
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
    static void TickLoadingScreenOf(void* renderer) { static_cast<BrenilRenderer*>(renderer)->TickLoadingScreen(); }
    void RenderLoadingScreenFrame();
    // The loading screen's UI pass inside the loading-screen frame.
    void DrawLoadingScreenUI(UIScreen* screen);
    void InitDX(uint32_t deviceParameter, bool scaledResolution, bool deviceFlag);
    void CloseDX();
    void OnRenderTargetsLost(bool released);
    void ApplyMobileQuality();
    void ChooseBestResolutionMode();
    void ResetDevice(uint32_t deviceParameter);
    void CreateRenderTargets();
    void ReleaseRenderTargetsNow();
    void CreateDeviceStatesNow();
    void ReleaseDeviceStatesNow();
    void ExecuteChangeScreenLayout(RenderTaskStream& stream);
    void BeginSceneNow(DeviceRenderTargetHandle target, bool direct);
    void EndSceneNow();
    // Render task 42: the scene passes of the gathered lists, cleared with
    // the frame's clear colour.
    void RenderGatheredNow(const Vector& clearColor, uint32_t flags);
    void AllocateGatheringLists();
    void FreeGatheringLists();
    void SortOpaqueFrontToBack();
    void GroupTransparentTasks();
    void RenderGBufferTechnique(const Vector& sceneColor);
    void RenderLightingTechnique(uint32_t flags);
    void RenderComposeTechnique(const Vector& clearColor);
    void RenderSolidTechnique(const Vector& clearColor, const Vector& sceneColor);
    void RenderForwardTechnique(const Vector& sceneColor);
    void ReportGatheringOverflows();
    // The game delegate's hook at a point of gathered rendering.
    void NotifyGatheringStage(uint32_t stage);
    // Render tasks 59 to 62.
    void ExecuteRenderMeshInstance(RenderTaskStream& stream, bool skinned);
    void ExecuteRenderMeshTemplate(RenderTaskStream& stream, bool skinned);
    // Render task 23: the scene target becomes the image on the screen.
    void RunPostprocessNow(uint32_t flags);
    void RebuildBiasedMatrices();
    void ExecuteDebugShape(uint32_t opcode, RenderTaskStream& stream);
    // The debug shapes of render tasks 48 to 58 (the shadow passes draw
    // their volumes with the box).
    friend class RendererShadowMaps;
    void DrawBox(const BoundingBox4& box, const Matrix& world, const float color[4]);
    void DrawDebugBoxSolid(const BoundingBox4& box, const Matrix& world, const float color[4], bool cull, bool depth);
    void DrawDebugSphereWire(const Matrix& world, const float color[4]);
    void DrawDebugSphereSolid(const Matrix& world, const float color[4], bool cull);
    void DrawDebugPointLightShape(const Matrix& world, const float color[4], float inner, float outer);
    void DrawDebugSpotLightCone(const Matrix& world, const float color[4], float inner, float outer, float degrees);
    void DrawDebugTubeLightShape(const Matrix& world, const float color[4], float inner, float outer, float half);
    void DrawDebugLightMarkerShape(const Matrix& world, const float color[4]);
    void DrawDebugAxesShape(const Matrix& world, bool depth);
    void DrawDebugGrid(const Matrix& world, const float color[4]);
    void DrawDebugFlagShape(const Matrix& world, const float color[4], bool cull);
    void DrawShape(const PredefinedShapeBuffers& shape, DevicePipelineState* pipeline, const Matrix& world,
                   const float color[4], bool wire, uint32_t indexCount);
    void UploadSimpleUniforms(const Matrix& world, const float color[4]);
    uint32_t GetMirroredCullFace(bool cullByte) const;
    // The palette's address within the stream, or null.
    const float* ReadBonePalette(RenderTaskStream& stream, const void* renderingData, uint32_t maxBones);
    int64_t Now() const;
    // The frame state of a new run: defaults and the game thread's delegate.
    void ResetFrameState();
    float SecondsSince(int64_t ticks) const;

    // Stream (game thread).
    alignas(16) uint8_t Chunk[RENDERTASK_CHUNK_SIZE];
    uint32_t ChunkUsed = 0;
    uint32_t ChunkTaskCount = 0;  // tasks in the open chunk, terminator included
    bool ThreadInterfaceInitialized = false;
    bool LoadingScreenRequested = false;
    ScreenLayout ComputedLayout;
    GameCameraState GameCamera;
    Vector GlobalColorMultiplier = Vector(1.0f, 1.0f, 1.0f, 1.0f);
    uint32_t OSVersion[2] = {0, 0};
    GameDelegate* GameThreadDelegate = nullptr;  // the game thread's copy of the delegate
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
    bool ResetInProgress = false;
    bool NoSRGB = false;
    uint32_t Flags = 0;  // written before the render thread starts
    uint32_t DeviceParameter = 0;
    ScreenLayout CurrentLayout;
    DynArray<DisplayMode> DummyDisplayModes;
    uint32_t TextureResolutionMode = 3;
    RenderCameraState Camera;
    RendererSceneValues SceneValues;
    // The frame's visible lights (render task 39) inside the gathering window.
    RendererLight* VisibleLights[MAX_VISIBLE_LIGHTS] = {};
    uint32_t VisibleLightCount = 0;
    bool GatheringActive = false;
    // Gathering lists, allocated once at device set-up.
    GatheredObject* OpaqueList = nullptr;
    GatheredObject* OpaqueSortCopy = nullptr;
    float* OpaqueSortKeys = nullptr;
    GatheredObject* LayerList = nullptr;
    GatheredTask* _RenderGatheringTaskArray = nullptr;
    GatheredDistance* _RenderGatheringDistanceArray = nullptr;
    GatheredDistance* GroupedDistances = nullptr;
    uint32_t OpaqueCount = 0;
    uint32_t TransparentCount = 0;
    uint32_t TransparentWriteIndex = 0;
    uint32_t LayerCount = 0;
    bool TransparentOverflow = false;
    uint32_t TechniqueCount[RENDERINGTECHNIQUE_MAX] = {};
    uint32_t TechniqueStart[RENDERINGTECHNIQUE_MAX] = {};
    InstancingManager* Instancing = nullptr;
    uint32_t AmbientCubeRefreshCount = 0;
    uint32_t AmbientRenderFlags = 0;
    bool SceneClearColorChosen = false;
    float SceneClearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    Vector RefractionBlendParams[10];
    alignas(16) uint8_t PerFrameVertexBlock[1024];
    alignas(16) uint8_t PerFramePixelBlock[1024];
    // Device-dependent states (render tasks 3 and 4).
    DeviceDepthStencilState* DSDeferredLighting[2] = {nullptr, nullptr};
    DeviceDepthStencilState* DSCompose = nullptr;
    DeviceDepthStencilState* DSGBuffer = nullptr;
    DeviceDepthStencilState* AlphaStencil = nullptr;
    DeviceVertexDeclaration* LightVertexDeclaration = nullptr;
    DeviceVertexDeclaration* ComposeVertexDeclaration = nullptr;
    // Predefined shapes.
    PredefinedShapeBuffers Shapes[PREDEFINEDSHAPE_COUNT];
    DeviceVertexDeclaration* FullScreenQuadVertexDeclaration = nullptr;
    DevicePipelineState* SimplePipelines[SIMPLEPIPELINE_COUNT] = {};
    // Statistics.
    int64_t StatisticsTime = 0;
    int64_t StatisticsIdleTotal = 0;
    uint32_t StatisticsAllocations = 0;
    int64_t LastLoadingScreenFrame = 0;
    int64_t PreviousPresentEnd = 0;
    uint32_t PreviousOpcode = 0;
    ClockFunction Clock = nullptr;
    SleepFunction Sleep = nullptr;
    TaskTrace Trace = nullptr;
};

extern BrenilRenderer gBrenilRenderer;
