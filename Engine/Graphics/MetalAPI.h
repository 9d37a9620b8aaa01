// The few Metal calls the Metal device makes, as a small C++ interface.
//
// On iOS these forward to Metal itself; elsewhere a stand-in implements them
// (Standin/Metal_Standin.cpp). Objects are shared and released with their last
// reference, as Metal's retain and release do. All calls are made on the render
// thread, except completion handlers, which run on a thread of the queue's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace MetalAPI
{
// Metal's own pixel-format numbers.
enum PixelFormat : uint32_t
{
    PixelFormatInvalid = 0,
    PixelFormatA8Unorm = 1,
    PixelFormatR8Unorm = 10,
    PixelFormatR8Unorm_sRGB = 11,
    PixelFormatRG8Unorm = 30,
    PixelFormatRG8Unorm_sRGB = 31,
    PixelFormatB5G6R5Unorm = 40,
    PixelFormatABGR4Unorm = 42,
    PixelFormatRGBA8Unorm = 70,
    PixelFormatRGBA8Unorm_sRGB = 71,
    PixelFormatBGRA8Unorm = 80,
    PixelFormatBGRA8Unorm_sRGB = 81,
    PixelFormatRGB10A2Unorm = 90,
    PixelFormatPVRTC_RGB_2BPP = 160,
    PixelFormatPVRTC_RGB_2BPP_sRGB = 161,
    PixelFormatPVRTC_RGB_4BPP = 162,
    PixelFormatPVRTC_RGB_4BPP_sRGB = 163,
    PixelFormatPVRTC_RGBA_4BPP = 166,
    PixelFormatPVRTC_RGBA_4BPP_sRGB = 167,
    PixelFormatDepth32Float = 252,
    PixelFormatStencil8 = 253,
};

enum PrimitiveType : uint32_t
{
    PrimitiveTypePoint = 0,
    PrimitiveTypeLine = 1,
    PrimitiveTypeLineStrip = 2,
    PrimitiveTypeTriangle = 3,
    PrimitiveTypeTriangleStrip = 4,
};

enum IndexType : uint32_t
{
    IndexTypeUInt16 = 0,
    IndexTypeUInt32 = 1,
};

enum CompareFunction : uint32_t
{
    CompareFunctionNever = 0,
    CompareFunctionLess = 1,
    CompareFunctionEqual = 2,
    CompareFunctionLessEqual = 3,
    CompareFunctionGreater = 4,
    CompareFunctionNotEqual = 5,
    CompareFunctionGreaterEqual = 6,
    CompareFunctionAlways = 7,
};

enum StencilOperation : uint32_t
{
    StencilOperationKeep = 0,
    StencilOperationZero = 1,
    StencilOperationReplace = 2,
};

enum BlendFactor : uint32_t
{
    BlendFactorZero = 0,
    BlendFactorOne = 1,
    BlendFactorSourceColor = 2,
    BlendFactorOneMinusSourceColor = 3,
    BlendFactorSourceAlpha = 4,
    BlendFactorOneMinusSourceAlpha = 5,
    BlendFactorDestinationColor = 6,
};

enum BlendOperation : uint32_t
{
    BlendOperationAdd = 0,
    BlendOperationSubtract = 1,
    BlendOperationMin = 3,
    BlendOperationMax = 4,
};

enum ColorWriteMask : uint32_t
{
    ColorWriteMaskNone = 0,
    ColorWriteMaskAlpha = 1,
    ColorWriteMaskBlue = 2,
    ColorWriteMaskGreen = 4,
    ColorWriteMaskRed = 8,
};

enum VertexFormat : uint32_t
{
    VertexFormatInvalid = 0,
    VertexFormatUChar4 = 3,
    VertexFormatChar4Normalized = 12,
    VertexFormatUChar4Normalized = 9,
    VertexFormatShort2 = 16,
    VertexFormatShort4 = 18,
    VertexFormatUShort2Normalized = 19,
    VertexFormatUShort4Normalized = 21,
    VertexFormatShort2Normalized = 22,
    VertexFormatShort4Normalized = 24,
    VertexFormatHalf2 = 25,
    VertexFormatHalf4 = 27,
    VertexFormatFloat = 28,
    VertexFormatFloat2 = 29,
    VertexFormatFloat3 = 30,
    VertexFormatFloat4 = 31,
};

enum CullMode : uint32_t
{
    CullModeNone = 0,
    CullModeFront = 1,
    CullModeBack = 2,
};

enum SamplerAddressMode : uint32_t
{
    SamplerAddressModeClampToEdge = 0,
    SamplerAddressModeRepeat = 2,
};

enum SamplerMinMagFilter : uint32_t
{
    SamplerMinMagFilterNearest = 0,
    SamplerMinMagFilterLinear = 1,
};

enum SamplerMipFilter : uint32_t
{
    SamplerMipFilterNotMipmapped = 0,
    SamplerMipFilterNearest = 1,
    SamplerMipFilterLinear = 2,
};

enum LoadAction : uint32_t
{
    LoadActionDontCare = 0,
    LoadActionLoad = 1,
    LoadActionClear = 2,
};

enum StoreAction : uint32_t
{
    StoreActionDontCare = 0,
    StoreActionStore = 1,
};

// CPU cache mode write-combined, shared storage.
constexpr uint32_t ResourceOptionsWriteCombined = 1;
constexpr uint32_t TextureUsageShaderRead = 1;
constexpr uint32_t TextureUsageRenderTarget = 4;

// Memory the CPU and the GPU share: what the CPU writes is read when the GPU
// executes the command buffer, not when the command is recorded.
class Buffer
{
public:
    virtual ~Buffer() {}
    virtual void* Contents() = 0;
    virtual size_t Length() const = 0;
};

struct TextureDescriptor
{
    PixelFormat Format = PixelFormatInvalid;
    uint32_t Width = 0;
    uint32_t Height = 0;
    bool Cube = false;
    bool Mipmapped = false;
    uint32_t ResourceOptions = 0;
    uint32_t Usage = TextureUsageShaderRead;
};

class Texture
{
public:
    virtual ~Texture() {}
    virtual PixelFormat GetPixelFormat() const = 0;
    virtual uint32_t GetWidth() const = 0;
    virtual uint32_t GetHeight() const = 0;
    virtual uint32_t GetMipmapLevelCount() const = 0;
    virtual bool IsCube() const = 0;
    // Replaces the region (0, 0)-(width, height) of one level and slice.
    virtual void ReplaceRegion(uint32_t width, uint32_t height, uint32_t level, uint32_t slice, const void* data,
                               uint32_t bytesPerRow) = 0;
};

struct SamplerDescriptor
{
    SamplerAddressMode AddressU = SamplerAddressModeClampToEdge;
    SamplerAddressMode AddressV = SamplerAddressModeClampToEdge;
    SamplerMinMagFilter MinFilter = SamplerMinMagFilterNearest;
    SamplerMinMagFilter MagFilter = SamplerMinMagFilterNearest;
    SamplerMipFilter MipFilter = SamplerMipFilterNotMipmapped;
};

class SamplerState
{
public:
    virtual ~SamplerState() {}
    virtual const SamplerDescriptor& GetDescriptor() const = 0;
};

class Function
{
public:
    virtual ~Function() {}
    virtual const std::string& GetName() const = 0;
};

class Library
{
public:
    virtual ~Library() {}
    // The function of that name, or null.
    virtual std::shared_ptr<Function> NewFunctionWithName(const char* name) = 0;
};

struct VertexAttribute
{
    VertexFormat Format = VertexFormatInvalid;
    uint32_t Offset = 0;
    uint32_t BufferIndex = 0;
};

constexpr uint32_t MaxVertexAttributes = 16;
constexpr uint32_t MaxVertexLayouts = 2;

struct RenderPipelineDescriptor
{
    std::shared_ptr<Function> VertexFunction;
    std::shared_ptr<Function> FragmentFunction;
    PixelFormat ColorFormat = PixelFormatInvalid;
    PixelFormat DepthFormat = PixelFormatInvalid;
    PixelFormat StencilFormat = PixelFormatInvalid;
    uint32_t WriteMask = ColorWriteMaskRed | ColorWriteMaskGreen | ColorWriteMaskBlue | ColorWriteMaskAlpha;
    bool BlendingEnabled = false;
    BlendOperation BlendOp = BlendOperationAdd;
    BlendFactor SourceFactor = BlendFactorOne;
    BlendFactor DestinationFactor = BlendFactorZero;
    VertexAttribute Attributes[MaxVertexAttributes];
    uint32_t LayoutStrides[MaxVertexLayouts] = {};
    // The descriptor's label, as debuggers show it.
    std::string Label;
};

class RenderPipelineState
{
public:
    virtual ~RenderPipelineState() {}
    virtual const RenderPipelineDescriptor& GetDescriptor() const = 0;
};

struct DepthStencilDescriptor
{
    CompareFunction DepthCompare = CompareFunctionAlways;
    bool DepthWrite = false;
    CompareFunction StencilCompare = CompareFunctionAlways;
    StencilOperation StencilFail = StencilOperationKeep;
    StencilOperation DepthFail = StencilOperationKeep;
    StencilOperation Pass = StencilOperationKeep;
    uint32_t ReadMask = 0xFF;
    uint32_t WriteMask = 0xFF;
};

class DepthStencilState
{
public:
    virtual ~DepthStencilState() {}
    virtual const DepthStencilDescriptor& GetDescriptor() const = 0;
};

struct RenderPassAttachment
{
    std::shared_ptr<Texture> Target;
    LoadAction Load = LoadActionDontCare;
    StoreAction Store = StoreActionStore;
};

// A render pass descriptor: plain values, read when an encoder is made from it.
struct RenderPassDescriptor
{
    RenderPassAttachment Color;
    float ClearColor[4] = {0, 0, 0, 0};
    RenderPassAttachment Depth;
    double ClearDepth = 1.0;
    RenderPassAttachment Stencil;
    uint32_t ClearStencil = 0;
};

struct Viewport
{
    double X = 0, Y = 0, Width = 0, Height = 0, ZNear = 0, ZFar = 1;
};

class RenderCommandEncoder
{
public:
    virtual ~RenderCommandEncoder() {}
    virtual void SetRenderPipelineState(const std::shared_ptr<RenderPipelineState>& state) = 0;
    virtual void SetDepthStencilState(const std::shared_ptr<DepthStencilState>& state) = 0;
    virtual void SetStencilReferenceValue(uint32_t value) = 0;
    virtual void SetCullMode(CullMode mode) = 0;
    virtual void SetViewport(const Viewport& viewport) = 0;
    virtual void SetVertexBuffer(const std::shared_ptr<Buffer>& buffer, size_t offset, uint32_t index) = 0;
    virtual void SetFragmentBuffer(const std::shared_ptr<Buffer>& buffer, size_t offset, uint32_t index) = 0;
    virtual void SetFragmentTexture(const std::shared_ptr<Texture>& texture, uint32_t index) = 0;
    virtual void SetFragmentSamplerState(const std::shared_ptr<SamplerState>& sampler, uint32_t index) = 0;
    virtual void DrawPrimitives(PrimitiveType type, uint32_t vertexStart, uint32_t vertexCount) = 0;
    virtual void DrawIndexedPrimitives(PrimitiveType type, uint32_t indexCount, IndexType indexType,
                                       const std::shared_ptr<Buffer>& indexBuffer, size_t indexBufferOffset) = 0;
    virtual void EndEncoding() = 0;
};

class Drawable
{
public:
    virtual ~Drawable() {}
    virtual std::shared_ptr<Texture> GetTexture() = 0;
};

class CommandBuffer
{
public:
    virtual ~CommandBuffer() {}
    // One encoder at a time; the previous one must have ended.
    virtual std::shared_ptr<RenderCommandEncoder>
    RenderCommandEncoderWithDescriptor(const RenderPassDescriptor& descriptor) = 0;
    virtual void PresentDrawable(const std::shared_ptr<Drawable>& drawable) = 0;
    // Runs once the GPU has completed the buffer's work, on the queue's thread.
    virtual void AddCompletedHandler(std::function<void()> handler) = 0;
    virtual void Commit() = 0;
};

class CommandQueue
{
public:
    virtual ~CommandQueue() {}
    virtual std::shared_ptr<CommandBuffer> NewCommandBuffer() = 0;
};

class Device
{
public:
    virtual ~Device() {}
    virtual std::string GetName() const = 0;
    virtual std::shared_ptr<CommandQueue> NewCommandQueue() = 0;
    // Null data: uninitialised contents.
    virtual std::shared_ptr<Buffer> NewBuffer(const void* data, size_t length, uint32_t resourceOptions) = 0;
    // Null when the format is invalid.
    virtual std::shared_ptr<Texture> NewTexture(const TextureDescriptor& descriptor) = 0;
    virtual std::shared_ptr<SamplerState> NewSamplerState(const SamplerDescriptor& descriptor) = 0;
    virtual std::shared_ptr<Library> NewDefaultLibrary() = 0;
    // Null on failure, with the reason in error.
    virtual std::shared_ptr<RenderPipelineState> NewRenderPipelineState(const RenderPipelineDescriptor& descriptor,
                                                                        std::string& error) = 0;
    virtual std::shared_ptr<DepthStencilState> NewDepthStencilState(const DepthStencilDescriptor& descriptor) = 0;
    // Whether textures drawn into keep their bottom row first, as OpenGL
    // stores them, instead of Metal's top row first: a device whose shaders
    // were written for OpenGL's order keeps it, and what copies a drawn
    // texture to the screen turns it over as the OpenGL device does.
    virtual bool StoresTargetsBottomRowFirst() const { return false; }
};

// The view's layer: hands out the drawables the frames are presented into.
class Layer
{
public:
    virtual ~Layer() {}
    // Null when no drawable can be had.
    virtual std::shared_ptr<Drawable> NextDrawable() = 0;
    virtual uint32_t GetDrawableWidth() const = 0;
    virtual uint32_t GetDrawableHeight() const = 0;
};

// The system's default device, or null when the system offers no Metal.
std::shared_ptr<Device> CreateSystemDefaultDevice();
// A layer of drawables of the given size and pixel format for the device.
std::shared_ptr<Layer> CreateLayer(const std::shared_ptr<Device>& device, PixelFormat format, uint32_t width,
                                   uint32_t height);
}  // namespace MetalAPI
