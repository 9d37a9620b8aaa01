// The Metal device. It keeps almost no state of its own: the Metal objects
// live in gMetalRendererState and in the process-wide values below (the device
// object, the view's layer and its drawable size, set by the platform view
// before the renderer starts). Every pass records into its own command buffer;
// per-draw data is appended into the state's pooled dynamic buffers.
//
// Its conventions differ from the OpenGL ES device's: render targets are
// stored top row first (FlipsRenderTargetY), clip depth runs 0..1, and the
// passes have fixed targets (CreateRenderTarget gives none).
//
// Render thread only, as every device.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Engine/Graphics/MetalAPI.h"
#include "Engine/Graphics/MetalResources.h"
#include "Engine/Graphics/RenderingDeviceBase.h"

// The process-wide Metal flag: set by the platform view when the system
// offers Metal and its default device could be created; the device factory
// then creates the Metal device.
uint32_t IsMetalEnabled();
void SetMetalEnabled(uint32_t value);
// The Metal device object and the view's layer (none until the view sets them).
void SetMetalDevice(std::shared_ptr<MetalAPI::Device> device);
const std::shared_ptr<MetalAPI::Device>& GetMetalDevice();
void SetMetalLayer(std::shared_ptr<MetalAPI::Layer> layer);
const std::shared_ptr<MetalAPI::Layer>& GetMetalLayer();
// The drawable size the view publishes; Init copies it.
void SetMetalDrawableSize(uint32_t width, uint32_t height);
void GetMetalDrawableSize(uint32_t& width, uint32_t& height);

class PipelineStateMetaliOS : public DevicePipelineState
{
public:
    PipelineStateMetaliOS(const PipelineStateDesc& desc, DeviceVertexDeclaration* declaration)
        : DevicePipelineState(desc, declaration)
    {
    }
    // None when creation failed: the state then draws nothing.
    std::shared_ptr<MetalAPI::RenderPipelineState> PipelineState;
    // The same state for passes whose depth and stencil attachments the
    // description did not expect (made when first needed): a pipeline must
    // name the formats of the pass it draws in.
    std::shared_ptr<MetalAPI::RenderPipelineState> OtherAttachmentsState;
    MetalAPI::RenderPipelineDescriptor Descriptor;
};

// The vertex descriptor is rebuilt into each pipeline state.
class VertexDeclarationMetaliOS : public DeviceVertexDeclaration
{
public:
    explicit VertexDeclarationMetaliOS(const VertexDeclarationDesc& desc) : DeviceVertexDeclaration(desc) {}
};

class DepthStencilStateMetaliOS : public DeviceDepthStencilState
{
public:
    explicit DepthStencilStateMetaliOS(const DepthStencilStateDesc& desc) : DeviceDepthStencilState(desc) {}
    std::shared_ptr<MetalAPI::DepthStencilState> State;
};

class RenderingDeviceMetaliOS : public RenderingDeviceBase
{
public:
    RenderingDeviceMetaliOS();
    ~RenderingDeviceMetaliOS() override;

    // Creates the renderer state, the command queue and the pass descriptors,
    // copies the drawable size and creates the user index buffer. False when
    // the view has set no Metal device.
    bool Init() override;
    void Close() override;
    bool IsMobileDevice() override { return true; }
    // Metal stores a drawn texture top row first; a device that keeps
    // OpenGL's order (its shaders were written for it) flips as OpenGL does.
    bool FlipsTextureY() override;
    bool IsFSEEnabled() override { return true; }
    bool SupportsMinMaxBlend() override { return true; }
    bool HasUnitDepthScale() override { return true; }
    bool SupportsSRGB() override { return true; }
    bool SupportsDepthBasedSoftness() override { return true; }
    const char* GetRendererName() override;

    // The pass targets of the scene size (none when it is 0 in either
    // dimension), after the base part.
    void CreateRenderTargets() override;
    void ReleaseRenderTargets() override;
    DeviceVertexBuffer* CreateVertexBuffer(const void* data, uint32_t size, bool dynamic) override;
    DeviceIndexBuffer* CreateIndexBuffer(const void* data, uint32_t size, bool dynamic) override;
    DeviceTexture* CreateLookupTexture(uint32_t width, uint32_t format, bool sRGB) override;
    void SetStencilReference(uint32_t value) override;
    // Takes the layer's next drawable when none is held.
    void BeginFrame(DeviceRenderTarget* target) override;
    // Whether the view shows, captures or records the next frame.
    bool IsFrameSeen() override;
    void EndFrame() override;
    // Commits the previous pass and begins the pass's encoder on its fixed
    // target; passes without a row begin nothing.
    void BeginPass(uint32_t pass, const float clearColor[4], uint32_t index) override;
    // Commits the last pass and presents the drawable with a command buffer
    // of its own; without a drawable nothing happens.
    bool Present(uint32_t argument) override;
    void SetPipelineState(DevicePipelineState* state) override;
    void SetCullMode(uint32_t cullMode) override;
    void DrawIndexedPrimitive(uint32_t primitiveType, uint32_t vertexCount, uint32_t startIndex,
                              uint32_t primitiveCount) override;
    void DrawPrimitive(uint32_t primitiveType, uint32_t startVertex, uint32_t primitiveCount) override;
    void SetUserVertices(DeviceVertexDeclaration* declaration, const void* vertices) override;
    void SetVertexBuffers(DeviceVertexDeclaration* declaration, DeviceVertexBuffer* stream0, DeviceVertexBuffer* stream1,
                          uint32_t offset0, uint32_t offset1) override;
    void SetUserVerticesAndIndices(DeviceVertexDeclaration* declaration, const void* vertices,
                                   const uint16_t* indices) override;
    void SetVertexAndIndexBuffers(DeviceVertexDeclaration* declaration, DeviceVertexBuffer* stream0,
                                  DeviceVertexBuffer* stream1, DeviceIndexBuffer* indices) override;
    void SetVertexShaderUniforms(uint32_t frequency, void* data, uint32_t size, const AutoUniform* autoUniforms,
                                 const Matrix* objectMatrix) override;
    void SetPixelShaderUniforms(uint32_t frequency, void* data, uint32_t size, const AutoUniform* autoUniforms,
                                const Matrix* objectMatrix) override;
    void SetBoneMatrices(const void* data, uint32_t boneCount) override;
    // Waits while a committed, unfinished command buffer uses the buffer;
    // null when the range lies outside the buffer.
    void* LockVertexBuffer(DeviceVertexBuffer* buffer, uint32_t offset, uint32_t size, uint32_t flags) override;
    void* LockIndexBuffer(DeviceIndexBuffer* buffer, uint32_t offset, uint32_t size, uint32_t flags) override;
    void SetTexture(uint32_t stage, DeviceTexture* texture, uint32_t samplerFlags) override;
    DeviceTexture* GetBlurTexture() override;
    bool FlipsRenderTargetY() override { return true; }
    float GetHalfTexelOffset() override { return 0.0f; }
    // Creates the texture in place when the reference holds one; height all
    // bits set makes a cube of side width.
    void CreateTexture(DeviceTexture*& texture, uint32_t width, uint32_t height, uint32_t mipmapCount, uint32_t format,
                       bool sRGB) override;
    void SetTextureData(DeviceTexture* texture, uint32_t level, uint32_t face, uint32_t width, uint32_t height,
                        uint32_t rowPitch, const void* data, uint32_t size) override;
    // The library function of the shader's name; the source is not used.
    DeviceShader* CreateVertexShader(const char* name, const char* source, uint32_t sourceLength) override;
    DeviceShader* CreatePixelShader(const char* name, const char* source, uint32_t sourceLength) override;
    void SetViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height, float zMin, float zMax) override;
    DevicePipelineState* CreatePipelineState(const PipelineStateDesc& desc, DeviceVertexDeclaration* declaration,
                                             const NameString& uniformStructureId) override;
    DeviceVertexDeclaration* CreateVertexDeclaration(const VertexDeclarationDesc& desc) override;
    DeviceDepthStencilState* CreateDepthStencilState(const DepthStencilStateDesc& desc) override;
    void ApplyDepthStencilState() override;
    bool UsesSymmetricClipDepth() override { return false; }
    void Finish() override;

    const void* UserVertexData = nullptr;
    const uint16_t* UserIndexData = nullptr;
    // 64 KiB, created by Init. User indices themselves are appended to a
    // dynamic slot of their own, so that draws still in flight keep theirs.
    IndexBufferMetaliOS* UserIndexBuffer = nullptr;
    IndexBufferMetaliOS* IndexBuffer = nullptr;  // holds a reference
    uint32_t CurrentVertexStride = 0;
    uint32_t IndexBufferOffset = 0;

private:
    void SetIndexBuffer(IndexBufferMetaliOS* buffer);
    void BindTextureStage(uint32_t stage, DeviceTexture* texture, uint32_t samplerFlags);
    // Copies vertexCount user vertices, if set, into slot 0 (vertex buffer 0);
    // false when they do not fit a pool buffer.
    bool UploadUserVertices(uint32_t vertexCount);
    // Uploads size bytes into a dynamic slot bound at the buffer index.
    void UploadDynamic(uint32_t slot, uint32_t bufferIndex, bool isVertex, const void* data, uint32_t size);
    // Re-applies what a pass split into a new command buffer has lost.
    void ReapplyAfterPassSplit();

    DevicePipelineState* CurrentPipelineState = nullptr;  // not referenced: states live in the cache
    uint32_t CurrentCullMode = 0;
    // Whether the pass being recorded has depth and stencil attachments.
    bool PassHasDepthStencil = false;
    MetalAPI::Viewport CurrentViewport;
    bool ViewportSet = false;
    char RendererName[128] = {};
    // The last per-frame uniform blocks, bound again in every new pass.
    std::vector<uint8_t> PerFrameVertexUniforms;
    std::vector<uint8_t> PerFramePixelUniforms;
    // The eight textures of the pass targets (one reference each).
    TextureMetaliOS* TargetTextures[8] = {};
};
