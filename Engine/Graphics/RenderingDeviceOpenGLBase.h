// The part of the OpenGL ES device that is common to OpenGL: initial queries,
// the frame, buffers, textures and samplers, render targets, shaders and the
// cache of linked programs, depth-stencil, blend, cull, scissor and viewport
// state, pipeline states, vertex streams, draws and the lazy upload of
// uniform blocks. Everything runs on the thread that holds the GL context.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Engine/Graphics/OpenGLResources.h"
#include "Engine/Graphics/RenderingDeviceBase.h"
#include "Engine/Graphics/TextureFormat.h"

// GL values of one texture format code.
struct GLTextureFormat
{
    uint32_t InternalFormat = 0;
    uint32_t PixelFormat = 0;
    uint32_t Type = 0;
    uint32_t BytesPerPixel = 0;
    bool Compressed = false;
};

// Flags of GetTextureFormat.
enum : uint32_t
{
    TEXTUREFORMATFLAG_SRGB = 1,
};

class RenderingDeviceOpenGLBase : public RenderingDeviceBase
{
public:
    static const uint32_t PER_FRAME_BLOCK_SIZE = 1024;

    // One entry per blend mode: equation, source and destination factors.
    struct BlendTableEntry
    {
        uint32_t Equation;
        uint32_t Source;
        uint32_t Destination;
        bool Enabled;
    };
    // Process-wide, (re)filled by every construction.
    static BlendTableEntry BlendTable[BLEND_BLENDCOUNT];

    // Fills the blend table; becomes the process's OpenGL device.
    RenderingDeviceOpenGLBase();
    // Frees the program cache's array.
    ~RenderingDeviceOpenGLBase() override;

    // The one OpenGL device of the process, or null.
    static RenderingDeviceOpenGLBase* GetInstance() { return Instance; }

    // --- Device (the OpenGL share) -------------------------------------------
    // Logs the renderer, extensions and limits; SamplerCount from the driver.
    bool Init() override;
    // Drops the pipeline state, closes the base, reports programs left behind.
    void Close() override;
    // Sweeps the base caches, then the program cache under the shader
    // manager's lock (programs last, so that states deleted in this sweep
    // free theirs at once).
    void ReleaseUnusedResources() override;
    bool FlipsTextureY() override { return true; }
    const char* GetRendererName() override;
    void BeginFrame(DeviceRenderTarget* target) override;
    void EndFrame() override {}
    bool IsReady() override { return true; }
    bool FlipsRenderTargetY() override { return true; }
    float GetHalfTexelOffset() override { return 0.0f; }
    bool UsesSymmetricClipDepth() override { return true; }
    void SetPolygonOffset(bool enable, float factor, float units) override;
    void SetDepthMask(bool enable) override;
    void Finish() override;

    // --- Resources -----------------------------------------------------------
    DeviceVertexBuffer* CreateVertexBuffer(const void* data, uint32_t size, bool dynamic) override;
    DeviceIndexBuffer* CreateIndexBuffer(const void* data, uint32_t size, bool dynamic) override;
    // Buffers are mapped only by the OpenGL ES layer: these report "false".
    void* LockVertexBuffer(DeviceVertexBuffer* buffer, uint32_t offset, uint32_t size, uint32_t flags) override;
    void UnlockVertexBuffer(DeviceVertexBuffer* buffer) override;
    void* LockIndexBuffer(DeviceIndexBuffer* buffer, uint32_t offset, uint32_t size, uint32_t flags) override;
    void UnlockIndexBuffer(DeviceIndexBuffer* buffer) override;
    // Creates the texture (or gives an existing one a new GL name); no
    // storage yet. An unknown format leaves it without image and rejected.
    void CreateTexture(DeviceTexture*& texture, uint32_t width, uint32_t height, uint32_t mipmapCount, uint32_t format,
                       bool sRGB) override;
    // Uploads one level of one face. A refused upload (unknown format, data
    // shorter than the level, or an error of the driver) marks the texture
    // DataRejected.
    void SetTextureData(DeviceTexture* texture, uint32_t level, uint32_t face, uint32_t width, uint32_t height,
                        uint32_t rowPitch, const void* data, uint32_t size) override;
    DeviceTexture* CreateLookupTexture(uint32_t width, uint32_t format, bool sRGB) override;
    void UpdateLookupTexture(DeviceTexture* texture, uint32_t width, const void* data) override;
    void SetTexture(uint32_t stage, DeviceTexture* texture, uint32_t samplerFlags) override;
    DeviceRenderTarget* CreateRenderTarget(uint32_t format, bool sRGB, uint32_t kind) override;
    // Compile failures are logged in full; the shader is returned all the same.
    DeviceShader* CreateVertexShader(const char* name, const char* source, uint32_t sourceLength) override;
    DeviceShader* CreatePixelShader(const char* name, const char* source, uint32_t sourceLength) override;
    DeviceDepthStencilState* CreateDepthStencilState(const DepthStencilStateDesc& desc) override;
    void ApplyDepthStencilState() override;
    void SetStencilReference(uint32_t value) override;
    void ResetStencil() override;

    // GL values of a format code; false (after "false") for codes without any.
    virtual bool GetTextureFormat(uint32_t format, uint32_t flags, GLTextureFormat& out);

    // A colour texture without mipmaps, allocated without data; null when the
    // format has no GL values.
    GLTexture* CreateRenderTargetTexture(uint32_t format, bool sRGB, uint32_t width, uint32_t height);
    // A new framebuffer with level 0 of the texture as colour attachment 0;
    // it stays bound.
    uint32_t CreateFrameBufferForTexture(GLTexture* texture0);
    // Binds the framebuffer; whether it is complete.
    bool ValidateFrameBuffer(uint32_t frameBuffer);
    // The cached program of the pair with one reference for the caller, made
    // and linked on first use; null when either shader is missing.
    GLProgram* GetProgram(GLShader* vertexShader, GLShader* pixelShader);
    int GetProgramCount() const { return Programs.Size(); }
    // The compile log's error entries ("ERROR: string:line:" or
    // "string:line(column): error:"), each with its source line in brackets,
    // then the whole log. Lines count the prelude's lines first.
    static void LogCompileErrors(const char* infoLog, const char* source, uint32_t sourceLength, uint32_t preludeLines);

    // --- Pipeline states, vertex streams, draws and uniforms --------------------
    DevicePipelineState* CreatePipelineState(const PipelineStateDesc& desc, DeviceVertexDeclaration* declaration,
                                             const NameString& uniformStructureId) override;
    DeviceVertexDeclaration* CreateVertexDeclaration(const VertexDeclarationDesc& desc) override;
    void SetPipelineState(DevicePipelineState* state) override;
    void SetCullMode(uint32_t cullMode) override;
    void EnableScissor(bool enable) override;
    void SetScissorRect(const DeviceRect& rect) override;
    void SetViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height, float zMin, float zMax) override;
    void SetUserVertices(DeviceVertexDeclaration* declaration, const void* vertices) override;
    void SetVertexBuffers(DeviceVertexDeclaration* declaration, DeviceVertexBuffer* stream0, DeviceVertexBuffer* stream1,
                          uint32_t offset0, uint32_t offset1) override;
    void SetUserVerticesAndIndices(DeviceVertexDeclaration* declaration, const void* vertices,
                                   const uint16_t* indices) override;
    void SetVertexAndIndexBuffers(DeviceVertexDeclaration* declaration, DeviceVertexBuffer* stream0,
                                  DeviceVertexBuffer* stream1, DeviceIndexBuffer* indices) override;
    void ResetVertexStreams() override;
    void DrawPrimitive(uint32_t primitiveType, uint32_t startVertex, uint32_t primitiveCount) override;
    void DrawIndexedPrimitive(uint32_t primitiveType, uint32_t vertexCount, uint32_t startIndex,
                              uint32_t primitiveCount) override;
    // Per frame: copied (at most 1024 bytes); per object: the pointer is kept
    // until the next draw; per draw call: uploaded at once.
    void SetVertexShaderUniforms(uint32_t frequency, void* data, uint32_t size, const AutoUniform* autoUniforms,
                                 const Matrix* objectMatrix) override;
    void SetPixelShaderUniforms(uint32_t frequency, void* data, uint32_t size, const AutoUniform* autoUniforms,
                                const Matrix* objectMatrix) override;
    // The data (three rows of four floats per bone) is kept until the next draw.
    void SetBoneMatrices(const void* data, uint32_t boneCount) override;
    void DetachPipelineShaders() override;
    // Kept for the next point draws of programs with a "PointSize" uniform.
    void SetPointSize(float size) override { PointSize = size; }

    // Called by a texture whose GL name goes: stages bound to it forget it.
    void ForgetTexture(const GLTexture* texture);
    // Called by a buffer whose GL name goes: the draw state forgets it.
    void ForgetBufferName(uint32_t name);
    // Called before a framebuffer's GL name goes: deleting the bound one
    // binds 0.
    void ForgetFrameBufferName(uint32_t name);
    // Forgets what the context's state was last set to: every cached entry
    // is set again on its next use. Init does this; code that changes the
    // context's state outside the device calls it afterwards.
    void ForgetContextState();
    // Binds the framebuffer unless it is bound already.
    void BindFrameBufferName(uint32_t name);

    DevicePipelineState* GetCurrentPipelineState() const { return CurrentPipelineState; }
    GLProgram* GetCurrentProgram() const { return CurrentProgram; }
    uint32_t GetUniformVersion(uint32_t index) const { return index < UNIFORMVERSION_COUNT ? UniformVersions[index] : 0; }
    static uint16_t GetEnabledVertexAttributes() { return EnabledVertexAttributes; }

protected:
    DeviceShader* CreateShader(uint32_t type, const char* name, const char* source, uint32_t sourceLength);
    void LinkProgram(GLProgram* program);
    void SetBlendMode(uint32_t mode);
    // Points the attribute locations that the declaration feeds from each
    // given stream at base + offset, then disables the locations not fed now.
    // Memory streams pass buffer 0 and the address as base.
    void BindVertexStreams(const GLVertexDeclaration* declaration, bool hasStream0, uint32_t buffer0, uintptr_t base0,
                           bool hasStream1, uint32_t buffer1, uintptr_t base1);
    void UploadChangedUniforms();
    void UploadUniformRange(uint32_t frequency, uint32_t stage, const void* data, uint32_t dataSize);
    void SetShaderUniforms(uint32_t stage, uint32_t frequency, void* data, uint32_t size);
    // Creation binds textures and buffers on the GL side: these put back what
    // the draw state expects.
    void RestoreStageBinding();
    void RestoreIndexBufferBinding() { BindIndexBufferName(CurrentIndexBufferName); }
    void BindIndexBufferName(uint32_t name);
    void BindArrayBufferName(uint32_t name);
    // Binds the name to the target (2D or cube map) of the active stage
    // unless it is bound there already.
    void BindStageTextureName(uint32_t target, uint32_t name);
    // Sets a sampler parameter of the texture bound to the active stage
    // unless the texture has that value already (slot: SAMPLERPARAMETER_*).
    void SetSamplerParameter(GLTexture* texture, uint32_t target, uint32_t slot, uint32_t value);
    // The four parameters of a new GL name: linear filtering, clamped.
    void SetLinearClamp(GLTexture* texture, uint32_t target);
    // State setters that skip values the context has already.
    void SetColorMask(bool r, bool g, bool b, bool a);
    void SetDepthWriteMask(bool enable);
    void SetStencilWriteMask(uint32_t mask);
    void SetDepthTest(bool enable);
    void SetStencilTest(bool enable);
    void SetClearValues(const float color[4], float depth, int32_t stencil);
    void UseProgramName(uint32_t name);

    static RenderingDeviceOpenGLBase* Instance;
    static uint16_t EnabledVertexAttributes;

    DynArray<GLProgram*> Programs;  // sorted by vertex shader, then pixel shader
    DevicePipelineState* CurrentPipelineState = nullptr;
    GLProgram* CurrentProgram = nullptr;

    alignas(16) uint8_t PerFrameVSHUniforms[PER_FRAME_BLOCK_SIZE] = {};
    alignas(16) uint8_t PerFramePSHUniforms[PER_FRAME_BLOCK_SIZE] = {};
    uint32_t PerFrameVSHUniformsSize = 0;
    uint32_t PerFramePSHUniformsSize = 0;
    const void* PerObjectVSHUniforms = nullptr;
    uint32_t PerObjectVSHUniformsSize = 0;
    const void* PerObjectPSHUniforms = nullptr;
    uint32_t PerObjectPSHUniformsSize = 0;
    const void* BoneMatrices = nullptr;
    uint32_t BoneCount = 0;
    float PointSize = 1.0f;
    uint32_t UniformVersions[UNIFORMVERSION_COUNT] = {};

    uintptr_t CurrentIndexData = 0;
    uint32_t CurrentIndexBufferName = 0;  // bound to the element-array target for draws
    uint32_t ActiveTextureStage = 0;

    // The context's state as the device last set it; UNKNOWN_STATE (and NaN
    // for the clear values): not known, set on next use.
    static const uint32_t UNKNOWN_STATE = 0xFFFFFFFFu;
    struct ContextState
    {
        uint32_t FrameBuffer = UNKNOWN_STATE;
        uint32_t ArrayBuffer = UNKNOWN_STATE;
        uint32_t Program = UNKNOWN_STATE;
        uint32_t Viewport[4] = {UNKNOWN_STATE, UNKNOWN_STATE, UNKNOWN_STATE, UNKNOWN_STATE};
        uint32_t ColorMask = UNKNOWN_STATE;  // bits 0-3: red, green, blue, alpha
        uint32_t DepthMask = UNKNOWN_STATE;
        uint32_t StencilMask = UNKNOWN_STATE;
        bool StencilMaskKnown = false;
        uint32_t DepthTest = UNKNOWN_STATE;
        uint32_t StencilTest = UNKNOWN_STATE;
        float ClearColor[4];
        float ClearDepth;
        int32_t ClearStencil = 0;
        bool ClearStencilKnown = false;
        // Per stage: the names bound to the 2D and the cube-map target.
        uint32_t StageTextures[MAX_SAMPLERS][2];
    };
    ContextState Context;
    // Whether the bound framebuffer is one a frame fills and uses up itself
    // (the view's, the effect chain's): an unseen frame draws nothing there.
    virtual bool IsFrameOwnFramebuffer(uint32_t name) { (void)name; return false; }
    bool SkipsDrawing()
    {
        return FrameUnseen && Context.FrameBuffer != UNKNOWN_STATE && IsFrameOwnFramebuffer(Context.FrameBuffer);
    }
    int32_t CurrentCullMode = -1;
    int32_t CurrentBlendMode = -1;
    uint32_t CurrentStencilReference = 0;
};
