// The abstract graphics device. Only the render thread uses it and its device
// objects; the device is constructed on the game thread before that thread
// starts. The base keeps what needs no graphics interface: the settings, the
// viewport, the sorted reference-counted caches of immutable state objects, the
// shared full-screen quad and quad index buffers, and the per-frame matrices
// from which automatic shader uniforms are computed.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/Matrix.h"
#include "Core/NameString.h"

class ResourceShader;
class ShaderObject;

// Base of every device object. The count starts at 1 for the creator. Release
// never deletes: cached state objects stay in their cache at 0 until the
// device sweeps unused states.
class DeviceResource
{
public:
    DeviceResource() = default;
    // Reports "!ReferenceCount" when references remain.
    virtual ~DeviceResource();
    DeviceResource(const DeviceResource&) = delete;
    DeviceResource& operator=(const DeviceResource&) = delete;

    // Reports "ReferenceCount" at 0 and still decrements.
    virtual void Release();
    void AddRef() { ++ReferenceCount; }
    int32_t GetReferenceCount() const { return ReferenceCount; }

    int32_t ReferenceCount = 1;
};

// Buffers, textures, shaders and render targets: deleted at the last Release.
class RDRefCountedObjectManaged : public DeviceResource
{
public:
    void Release() override;
};

class DeviceVertexBuffer : public RDRefCountedObjectManaged
{
public:
    uint32_t Size = 0;
    bool Dynamic = false;
};

class DeviceIndexBuffer : public RDRefCountedObjectManaged
{
public:
    uint32_t Size = 0;
    bool Dynamic = false;
};

class DeviceTexture : public RDRefCountedObjectManaged
{
public:
    // Set by the device when it refused the texture's format or one of its
    // uploads, so that the load that filled it fails; cleared on re-creation.
    bool DataRejected = false;
};

class DeviceShader : public RDRefCountedObjectManaged
{
};

class DeviceRenderTarget : public RDRefCountedObjectManaged
{
};

// Depth and stencil comparison codes and stencil operations.
enum : uint8_t
{
    DEPTHFUNC_ALWAYS = 0,
    DEPTHFUNC_EQUAL = 1,
    DEPTHFUNC_LESSEQUAL = 2,
    DEPTHFUNC_GREATEREQUAL = 3,
    DEPTHFUNC_NOTEQUAL = 4,
    STENCILOP_KEEP = 0,
    STENCILOP_ZERO = 1,
    STENCILOP_REPLACE = 2,
};

// Compared byte by byte as the cache key.
struct DepthStencilStateDesc
{
    uint8_t DepthFunc = 0;
    uint8_t StencilFunc = 0;
    uint8_t DepthWrite = 0;
    uint8_t StencilReadMask = 0;
    uint8_t StencilWriteMask = 0;
    uint8_t StencilFailOp = 0;
    uint8_t DepthFailOp = 0;
    uint8_t PassOp = 0;

    bool IsDepthTestOn() const { return DepthFunc != 0 || DepthWrite == 1; }
    bool IsStencilTestOn() const { return StencilFunc != 0 || StencilFailOp != 0 || DepthFailOp != 0 || PassOp != 0; }
};
static_assert(sizeof(DepthStencilStateDesc) == 8, "eight key bytes");

class DeviceDepthStencilState : public DeviceResource
{
public:
    explicit DeviceDepthStencilState(const DepthStencilStateDesc& desc) : Desc(desc) {}
    DepthStencilStateDesc Desc;
};

// Vertex element types and usages (Direct3D 9 numbering).
enum : uint8_t
{
    VERTEXTYPE_FLOAT1 = 0,
    VERTEXTYPE_FLOAT2 = 1,
    VERTEXTYPE_FLOAT3 = 2,
    VERTEXTYPE_FLOAT4 = 3,
    VERTEXTYPE_COLOR = 4,
    VERTEXTYPE_UBYTE4 = 5,
    VERTEXTYPE_SHORT2 = 6,
    VERTEXTYPE_SHORT4 = 7,
    VERTEXTYPE_UBYTE4N = 8,
    VERTEXTYPE_SHORT2N = 9,
    VERTEXTYPE_SHORT4N = 10,
    VERTEXTYPE_USHORT2N = 11,
    VERTEXTYPE_USHORT4N = 12,
    VERTEXTYPE_UNUSED = 17,
    VERTEXUSAGE_POSITION = 0,
    VERTEXUSAGE_BLENDWEIGHT = 1,
    VERTEXUSAGE_BLENDINDICES = 2,
    VERTEXUSAGE_NORMAL = 3,
    VERTEXUSAGE_TEXCOORD = 5,
    VERTEXUSAGE_TANGENT = 6,
    VERTEXUSAGE_BINORMAL = 7,
    VERTEXUSAGE_COLOR = 10,
};

struct VertexElement
{
    uint16_t Stream;  // 0 or 1; 255 ends the list
    uint16_t Offset;
    uint8_t Type;
    uint8_t Method;
    uint8_t Usage;
    uint8_t UsageIndex;
};
static_assert(sizeof(VertexElement) == 8, "packed element");

// The declaration's signature: 16 elements, then the strides of streams 0 and 1.
struct VertexDeclarationDesc
{
    static const uint32_t MAX_ELEMENTS = 16;
    static const uint16_t END_STREAM = 255;

    // Every element is the end marker {255, 0, 17, 0, 0, 0}; strides 0.
    VertexDeclarationDesc();

    VertexElement VertexElements[MAX_ELEMENTS];
    uint32_t Strides[2];

    // Elements before the first end marker.
    uint32_t GetElementCount() const;
    // Key order of the cache: the element bytes, then stride 0, then stride 1.
    static int Compare(const VertexDeclarationDesc& a, const VertexDeclarationDesc& b);
};
static_assert(sizeof(VertexDeclarationDesc) == 136, "128 element bytes and two strides");

class DeviceVertexDeclaration : public DeviceResource
{
public:
    explicit DeviceVertexDeclaration(const VertexDeclarationDesc& desc) : Desc(desc) {}
    VertexDeclarationDesc Desc;
};

// Blend modes.
enum : uint32_t
{
    BLEND_NONE = 0,
    BLEND_ALPHA = 1,
    BLEND_ADD = 2,
    BLEND_ADDALPHA = 3,
    BLEND_INVALPHA = 4,
    BLEND_SUBTRACT = 5,
    BLEND_MULTIPLY = 6,
    BLEND_INVMULTIPLY = 7,
    BLEND_MIN = 8,
    BLEND_MAX = 9,
    BLEND_BLENDCOUNT = 10,
};

struct PipelineStateDesc
{
    ShaderObject* VertexShader = nullptr;
    ShaderObject* PixelShader = nullptr;
    uint32_t BlendMode = BLEND_NONE;
    uint8_t HasDepthStencil = 0;
    uint8_t WritesR = 1;
    uint8_t WritesG = 1;
    uint8_t WritesB = 1;
    uint8_t WritesA = 1;
};

// An immutable pipeline state. It holds one reference on its declaration,
// dropped when the state is deleted by the sweep.
class DevicePipelineState : public DeviceResource
{
public:
    DevicePipelineState(const PipelineStateDesc& desc, DeviceVertexDeclaration* declaration);
    ~DevicePipelineState() override;

    DeviceVertexDeclaration* Declaration;
    ShaderObject* VertexShader;
    ShaderObject* PixelShader;
    uint32_t BlendMode;
    uint8_t HasDepthStencil;
    uint8_t WritesR, WritesG, WritesB, WritesA;

    // Key order of the cache: declaration, vertex shader, pixel shader (as
    // addresses), blend mode, then the depth-stencil and write flags.
    static int Compare(const DeviceVertexDeclaration* declarationA, const PipelineStateDesc& a,
                       const DevicePipelineState& b);

protected:
    // Drops the references on both shader resources (held from construction).
    void ReleaseShaderResources();

private:
    ResourceShader* VertexShaderResource = nullptr;
    ResourceShader* PixelShaderResource = nullptr;
};

// Render-target kinds; any other value has size 0 x 0.
enum RenderTargetKind : uint32_t
{
    RENDERTARGET_SCENE = 0,
    RENDERTARGET_SCREEN = 1,
    RENDERTARGET_EFFECT = 2,
    RENDERTARGET_AUXILIARY = 3,
};

// Primitive types; indices are always 16-bit.
enum : uint32_t
{
    PRIMITIVE_POINTS = 0,
    PRIMITIVE_LINES = 1,
    PRIMITIVE_LINESTRIP = 3,
    PRIMITIVE_TRIANGLES = 4,
    PRIMITIVE_TRIANGLESTRIP = 5,
    PRIMITIVE_TRIANGLEFAN = 6,
};
// Vertices or indices that `primitiveCount` primitives of a type consume.
uint32_t GetPrimitiveVertexCount(uint32_t primitiveType, uint32_t primitiveCount);

// Uniform frequencies, cull modes.
enum : uint32_t
{
    UNIFORMFREQUENCY_PER_FRAME = 0,
    UNIFORMFREQUENCY_PER_OBJECT = 1,
    UNIFORMFREQUENCY_PER_DRAW_CALL = 2,
    CULLMODE_NONE = 0,
    CULLMODE_BACK = 1,
    CULLMODE_FRONT = 2,
};

// Sampler flags of SetTexture.
enum : uint32_t
{
    SAMPLER_CLAMP_U = 1,
    SAMPLER_CLAMP_V = 2,
    SAMPLER_FILTER_POINT = 0,
    SAMPLER_FILTER_LINEAR = 4,
    SAMPLER_FILTER_TRILINEAR = 8,
    SAMPLER_FILTER_KEEP = 12,
    SAMPLER_FILTER_MASK = 12,
};

// Automatically filled uniforms: {kind, byte offset} pairs ended by kind 0.
enum : uint32_t
{
    AUTOUNIFORM_END = 0,
    AUTOUNIFORM_WORLD_VIEW_PROJECTION = 1,       // M5 x W
    AUTOUNIFORM_WORLD_VIEW = 2,                  // M0 x W
    AUTOUNIFORM_WORLD = 3,                       // W
    AUTOUNIFORM_INVERSE_VIEW = 4,                // inverse of M0
    AUTOUNIFORM_WORLD_INVERSE_TRANSPOSE = 5,     // transpose of the inverse of W
    AUTOUNIFORM_WORLD_VIEW_INVERSE_TRANSPOSE = 6,
    AUTOUNIFORM_OBJECT_SPACE_EYE = 7,            // camera position times the inverse of W
    AUTOUNIFORM_WORLD_SPACE_EYE = 8,
    AUTOUNIFORM_SCREEN_TO_VIEW_SCALE = 11,
    AUTOUNIFORM_SCREEN_TO_VIEW_OFFSET = 12,
    AUTOUNIFORM_DEPTH_DECODE = 13,
};
struct AutoUniform
{
    uint32_t Kind;
    uint32_t Offset;
};

// The per-frame matrices copied from the renderer whenever the camera changes.
struct PerFrameUniformData
{
    Matrix View;             // M0
    Matrix CameraToWorld;    // M1: its fourth row is the camera position
    Matrix CameraToWorldT;   // M2
    Matrix Projection;       // M3, depth-biased
    Matrix InvProjection;    // M4, computed by the device
    Matrix ViewProjection;   // M5, depth-biased
};

// The record the renderer hands down; the device copies it as a whole.
struct DeviceSettings
{
    uint8_t SRGB = 1;
    uint8_t EnableFSE = 1;
    uint8_t EnableOutlines = 1;
    uint8_t SecondaryFlag = 1;
    uint8_t EnableFakeShadows = 0;
    uint8_t QualityAbove2 = 0;
    uint8_t QualityAbove1 = 0;
    uint8_t SimplifiedLighting = 0;
    uint8_t AllowTrilinearFiltering = 0;
    float ScreenScale = 1.0f;
    float AspectRatio = 0.0f;
    uint32_t ShadowMapSize = 0;
    uint8_t CascadedShadows = 1;
    uint8_t UseLetterboxViewport = 0;
    uint32_t ScreenWidth = 0, ScreenHeight = 0;
    uint32_t EffectWidth = 0, EffectHeight = 0;
    uint32_t AuxiliaryWidth = 0, AuxiliaryHeight = 0;
    uint32_t SceneWidth = 0, SceneHeight = 0;
    uint32_t ViewportX = 0, ViewportY = 0, ViewportWidth = 0, ViewportHeight = 0;
};

struct DeviceRect
{
    int32_t Left, Top, Right, Bottom;  // pixels, origin top left
};

class RenderingDeviceBase
{
public:
    static const uint32_t MAX_SAMPLERS = 16;
    static const uint32_t NO_STENCIL_MODES = 5;
    static const uint32_t NO_STENCIL_VARIANTS = 2;
    static const uint32_t QUAD_INDEX_COUNT = 16384;  // quads served by MultipleQuadsIndexBuffer
    static const uint32_t FULL_RANGE_QUAD_BYTES = 80;

    RenderingDeviceBase() = default;
    // Frees the cache arrays; the states themselves are gone after Close.
    virtual ~RenderingDeviceBase();
    RenderingDeviceBase(const RenderingDeviceBase&) = delete;
    RenderingDeviceBase& operator=(const RenderingDeviceBase&) = delete;

    // Virtual operations, in slot order.
    virtual bool Init() { return true; }
    // Sweeps the caches, then reports every state or shared buffer still held.
    virtual void Close();
    virtual void SetDeviceSettings(const DeviceSettings& settings) { Settings = settings; }
    virtual void ResetDevice(uint32_t deviceParameter) { (void)deviceParameter; }
    virtual void SetDisplayMode(uint32_t flag, uint32_t width, uint32_t height, uint32_t extra)
    {
        (void)flag, (void)width, (void)height, (void)extra;
    }
    // Deletes every cached state nobody references: pipeline states first, so
    // that they drop their declarations before declarations are swept.
    virtual void ReleaseUnusedResources();
    virtual void AdjustDisplaySettings(void* displayRecord, uint32_t height) { (void)displayRecord, (void)height; }
    virtual bool IsMobileDevice() { return false; }
    virtual bool FlipsTextureY() { return false; }
    virtual bool IsFSEEnabled() { return true; }
    virtual bool SupportsMinMaxBlend() { return true; }
    virtual bool HasUnitDepthScale() { return true; }
    virtual const char* GetDeviceModelName() { return nullptr; }
    virtual const char* GetRendererName() { return nullptr; }
    virtual bool SupportsSRGB() { return true; }
    virtual bool SupportsExtraPostprocessEffect() { return false; }
    virtual bool KeepsShaderSource() { return false; }
    virtual bool PrepareRefraction(const void* drawValues) { (void)drawValues; return false; }
    virtual bool SupportsDepthBasedSoftness() { return true; }
    // Base part: texel values, the shared quad buffers and the ten no-stencil
    // depth-stencil states. Devices create their own targets after it.
    virtual void CreateRenderTargets();
    // Base part, after the device's own targets: drops the shared objects, then
    // sweeps the caches.
    virtual void ReleaseRenderTargets();
    virtual DeviceVertexBuffer* CreateVertexBuffer(const void* data, uint32_t size, bool dynamic) = 0;
    virtual DeviceIndexBuffer* CreateIndexBuffer(const void* data, uint32_t size, bool dynamic) = 0;
    virtual DeviceTexture* CreateLookupTexture(uint32_t width, uint32_t format, bool sRGB) = 0;
    virtual void UpdateLookupTexture(DeviceTexture* texture, uint32_t width, const void* data)
    {
        (void)texture, (void)width, (void)data;
    }
    virtual void SetStencilReference(uint32_t value) { (void)value; }
    virtual void BeginFrame(DeviceRenderTarget* target);
    virtual void EndFrame() {}
    // Render thread, before a frame is begun: whether anyone sees the frame
    // (a screen, a capture, a recording). A device's screen shows them all.
    virtual bool IsFrameSeen() { return true; }
    // A frame marked unseen draws nothing into the view, nor into the
    // targets the frame fills and uses up itself; what is kept from frame to
    // frame (the blur image, render-to-texture targets) is drawn as ever.
    // The mark holds until the frame is presented.
    void SetFrameUnseen(bool unseen) { FrameUnseen = unseen; }
    bool IsFrameUnseen() const { return FrameUnseen; }
    virtual void DiscardDepthStencil() {}
    virtual void BeginPass(uint32_t pass, const float clearColor[4], uint32_t index) { (void)pass, (void)clearColor, (void)index; }
    virtual void EndPass(uint32_t pass) { (void)pass; }
    virtual void BeginRenderToTexture(DeviceRenderTarget* target, const float clearColor[4]) { (void)target, (void)clearColor; }
    virtual void EndRenderToTexture(DeviceRenderTarget* target) { (void)target; }
    // A pass that marks pixels in a mask target; no back end keeps one, so
    // both do nothing here.
    virtual void BeginMaskPass(DeviceRenderTarget* target, const float clearColor[4]) { (void)target, (void)clearColor; }
    virtual void EndMaskPass(DeviceRenderTarget* target) { (void)target; }
    virtual bool Present(uint32_t argument) { (void)argument; return true; }
    virtual void SetPipelineState(DevicePipelineState* state) { (void)state; }
    virtual void SetCullMode(uint32_t cullMode) { (void)cullMode; }
    virtual void DrawIndexedPrimitive(uint32_t primitiveType, uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount)
    {
        (void)primitiveType, (void)vertexCount, (void)startIndex, (void)primitiveCount;
    }
    virtual void DrawPrimitive(uint32_t primitiveType, uint32_t startVertex, uint32_t primitiveCount)
    {
        (void)primitiveType, (void)startVertex, (void)primitiveCount;
    }
    virtual void SetUserVertices(DeviceVertexDeclaration* declaration, const void* vertices) { (void)declaration, (void)vertices; }
    virtual void SetVertexBuffers(DeviceVertexDeclaration* declaration, DeviceVertexBuffer* stream0, DeviceVertexBuffer* stream1,
                                  uint32_t offset0, uint32_t offset1)
    {
        (void)declaration, (void)stream0, (void)stream1, (void)offset0, (void)offset1;
    }
    virtual void SetUserVerticesAndIndices(DeviceVertexDeclaration* declaration, const void* vertices, const uint16_t* indices)
    {
        (void)declaration, (void)vertices, (void)indices;
    }
    virtual void SetVertexAndIndexBuffers(DeviceVertexDeclaration* declaration, DeviceVertexBuffer* stream0,
                                          DeviceVertexBuffer* stream1, DeviceIndexBuffer* indices)
    {
        (void)declaration, (void)stream0, (void)stream1, (void)indices;
    }
    // The base fills the automatic uniforms of `autoUniforms` into `data`;
    // devices call it before they upload the block.
    virtual void SetVertexShaderUniforms(uint32_t frequency, void* data, uint32_t size, const AutoUniform* autoUniforms,
                                         const Matrix* objectMatrix);
    virtual void SetPixelShaderUniforms(uint32_t frequency, void* data, uint32_t size, const AutoUniform* autoUniforms,
                                        const Matrix* objectMatrix);
    virtual void SetBoneMatrices(const void* data, uint32_t boneCount) { (void)data, (void)boneCount; }
    virtual void* LockVertexBuffer(DeviceVertexBuffer* buffer, uint32_t offset, uint32_t size, uint32_t flags)
    {
        (void)buffer, (void)offset, (void)size, (void)flags;
        return nullptr;
    }
    virtual void UnlockVertexBuffer(DeviceVertexBuffer* buffer) { (void)buffer; }
    virtual void* LockIndexBuffer(DeviceIndexBuffer* buffer, uint32_t offset, uint32_t size, uint32_t flags)
    {
        (void)buffer, (void)offset, (void)size, (void)flags;
        return nullptr;
    }
    virtual void UnlockIndexBuffer(DeviceIndexBuffer* buffer) { (void)buffer; }
    virtual void SetTexture(uint32_t stage, DeviceTexture* texture, uint32_t samplerFlags) = 0;
    virtual DeviceTexture* GetBlurTexture() { return nullptr; }
    // The texture set on a stage (null for none), with the flags it was set with.
    DeviceTexture* GetStageTexture(uint32_t stage, uint32_t* samplerFlags = nullptr) const
    {
        if (stage >= MAX_SAMPLERS)
            return nullptr;
        if (samplerFlags)
            *samplerFlags = CurrentTextures[stage].SamplerFlags;
        return CurrentTextures[stage].Texture;
    }
    virtual void EnableScissor(bool enable) { (void)enable; }
    virtual void SetScissorRect(const DeviceRect& rect) { (void)rect; }
    virtual void ResetStencil() {}
    virtual bool IsReady() { return true; }
    virtual bool FlipsRenderTargetY() = 0;
    virtual float GetHalfTexelOffset() = 0;
    virtual void SetPointSize(float size) { (void)size; }
    virtual void DetachPipelineShaders() {}
    virtual void CreateTexture(DeviceTexture*& texture, uint32_t width, uint32_t height, uint32_t mipmapCount, uint32_t format,
                               bool sRGB)
    {
        (void)texture, (void)width, (void)height, (void)mipmapCount, (void)format, (void)sRGB;
    }
    virtual void SetTextureData(DeviceTexture* texture, uint32_t level, uint32_t face, uint32_t width, uint32_t height,
                                uint32_t rowPitch, const void* data, uint32_t size)
    {
        (void)texture, (void)level, (void)face, (void)width, (void)height, (void)rowPitch, (void)data, (void)size;
    }
    virtual DeviceShader* CreateVertexShader(const char* name, const char* source, uint32_t sourceLength)
    {
        (void)name, (void)source, (void)sourceLength;
        return nullptr;
    }
    virtual DeviceShader* CreatePixelShader(const char* name, const char* source, uint32_t sourceLength)
    {
        (void)name, (void)source, (void)sourceLength;
        return nullptr;
    }
    virtual DeviceRenderTarget* CreateRenderTarget(uint32_t format, bool sRGB, uint32_t kind)
    {
        (void)format, (void)sRGB, (void)kind;
        return nullptr;
    }
    virtual void ResetVertexStreams() {}
    virtual void SetViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height, float zMin, float zMax) = 0;
    virtual DevicePipelineState* CreatePipelineState(const PipelineStateDesc& desc, DeviceVertexDeclaration* declaration,
                                                     const NameString& uniformStructureId) = 0;
    virtual DeviceVertexDeclaration* CreateVertexDeclaration(const VertexDeclarationDesc& desc) = 0;
    virtual DeviceDepthStencilState* CreateDepthStencilState(const DepthStencilStateDesc& desc) = 0;
    virtual void ApplyDepthStencilState() = 0;
    virtual bool UsesSymmetricClipDepth() = 0;
    // Raw render state that the renderer core sets around the cached states:
    // polygon offset of filled primitives (factor and units as the graphics
    // interface takes them), depth writes, and waiting until nothing is
    // pending (before the application goes to the background).
    virtual void SetPolygonOffset(bool enable, float factor, float units) { (void)enable, (void)factor, (void)units; }
    virtual void SetDepthMask(bool enable) { (void)enable; }
    virtual void Finish() {}

    // Non-virtual operations.
    void GetRenderTargetSize(uint32_t kind, uint32_t& width, uint32_t& height) const;
    void SetViewportForRenderTarget(uint32_t kind);
    void SetFullViewport(uint32_t width, uint32_t height);
    void ResetTextures();
    // Cache lookups; each result carries one reference for the caller.
    DeviceVertexDeclaration* GetVertexDeclaration(const VertexDeclarationDesc& desc);
    DevicePipelineState* GetPipelineState(const PipelineStateDesc& desc, const VertexDeclarationDesc& declarationDesc,
                                          const NameString& uniformStructureId);
    DeviceDepthStencilState* GetDepthStencilState(const DepthStencilStateDesc& desc);
    // Makes a state current; the same state twice costs nothing, none applies nothing.
    void SetDepthStencilState(DeviceDepthStencilState* state);
    void SetNoStencilDepthStencilState(uint32_t mode, uint32_t variant);
    // Copies the six matrices, then computes M4 = inverse of M3.
    void SetPerFrameUniformData(const PerFrameUniformData& data);
    // Writes the value of each listed automatic uniform into `data` (entries
    // that would not fit inside `size` are reported and skipped).
    void FillAutomaticUniforms(void* data, uint32_t size, const AutoUniform* autoUniforms, const Matrix* objectMatrix);

    const DeviceSettings& GetDeviceSettings() const { return Settings; }
    const PerFrameUniformData& GetPerFrameData() const { return PerFrameData; }
    int GetPipelineStateCount() const { return PipelineStates.Size(); }
    int GetVertexDeclarationCount() const { return VertexDeclarations.Size(); }
    int GetDepthStencilStateCount() const { return DepthStencilStates.Size(); }
    DevicePipelineState* GetCachedPipelineState(int index) const { return PipelineStates[index]; }
    DeviceVertexDeclaration* GetCachedVertexDeclaration(int index) const { return VertexDeclarations[index]; }
    DeviceDepthStencilState* GetCachedDepthStencilState(int index) const { return DepthStencilStates[index]; }
    DeviceDepthStencilState* GetCurrentDepthStencilState() const { return CurrentDepthStencilState; }
    DeviceDepthStencilState* GetNoStencilDepthStencilState(uint32_t mode, uint32_t variant) const
    {
        return mode < NO_STENCIL_MODES && variant < NO_STENCIL_VARIANTS ? NoStencilDepthStencilStates[mode][variant] : nullptr;
    }
    DeviceVertexBuffer* GetFullRangeQuadVertexBuffer() const { return FullRangeQuadVertexBuffer; }
    DeviceIndexBuffer* GetMultipleQuadsIndexBuffer() const { return MultipleQuadsIndexBuffer; }
    const uint16_t* GetMultipleQuadsIndexData() const { return MultipleQuadsIndexData; }

    uint32_t SupportedPostprocessPaths = 0;
    uint32_t DrawableWidth = 0;
    uint32_t DrawableHeight = 0;
    DeviceSettings Settings;
    uint32_t SamplerCount = 0;
    uint32_t CurrentViewportSizeX = 0;
    uint32_t CurrentViewportSizeY = 0;
    uint32_t CurrentViewportX = 0;
    uint32_t CurrentViewportY = 0;
    float InvSceneWidth = 0.0f;
    float InvSceneHeight = 0.0f;
    float HalfTexelOffsetX = 0.0f;
    float HalfTexelOffsetY = 0.0f;
    float RenderTargetYSign = 1.0f;
    // Where the blurred screen image lies in the blur target (scale x, y,
    // offset x, y), written by the postprocess chain's screen blur.
    float BlurImageTransform[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    uint32_t FramePrimitiveCount = 0;
    uint32_t FrameDrawCallCount = 0;

protected:
    bool FrameUnseen = false;
    struct BoundTexture
    {
        DeviceTexture* Texture;
        uint32_t SamplerFlags;
    };

    DeviceDepthStencilState* CurrentDepthStencilState = nullptr;
    DeviceVertexBuffer* FullRangeQuadVertexBuffer = nullptr;
    DeviceIndexBuffer* MultipleQuadsIndexBuffer = nullptr;
    uint16_t* MultipleQuadsIndexData = nullptr;  // owned CPU copy
    BoundTexture CurrentTextures[MAX_SAMPLERS] = {};
    DynArray<DeviceVertexDeclaration*> VertexDeclarations;
    DynArray<DevicePipelineState*> PipelineStates;
    DynArray<DeviceDepthStencilState*> DepthStencilStates;
    DeviceDepthStencilState* NoStencilDepthStencilStates[NO_STENCIL_MODES][NO_STENCIL_VARIANTS] = {};
    PerFrameUniformData PerFrameData;
};

// The device of this build: the Metal device when the platform view has set
// the Metal flag; otherwise the null device (the host picks the OpenGL ES
// device through BrenilRenderer::SetDeviceFactory).
RenderingDeviceBase* CreateRenderingDevice();
