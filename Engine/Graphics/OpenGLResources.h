// Device objects of the OpenGL ES device: buffers, textures, render targets,
// shaders, linked programs, and the device's forms of the cached state
// objects (depth-stencil states, vertex declarations, pipeline states).
// Each holds the GL name it owns and deletes it with itself, so objects are
// created, used and released only on the thread that holds the GL context
// (the render thread).
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Engine/Graphics/RenderingDeviceBase.h"
#include "Engine/Renderer/ShaderUniformRegister.h"

class ResourceShader;

// The GL name an object owns. Its owner deletes the name in its destructor;
// a name still set here afterwards is reported.
struct GLResourceName
{
    GLResourceName() = default;
    ~GLResourceName();
    GLResourceName(const GLResourceName&) = delete;
    GLResourceName& operator=(const GLResourceName&) = delete;

    uint32_t ResourceId = 0;
};

// Vertex buffer; MapOffset and MapSize are the mapped range (0, 0 when unmapped).
class GLVertexBuffer : public DeviceVertexBuffer, public GLResourceName
{
public:
    // Reports "!MapOffset && !MapSize" when still mapped.
    ~GLVertexBuffer() override;
    uint32_t MapOffset = 0;
    uint32_t MapSize = 0;
    uint32_t MapFlags = 0;
};

// Index buffer of 16-bit indices.
class GLIndexBuffer : public DeviceIndexBuffer, public GLResourceName
{
public:
    // Reports "!MapOffset && !MapSize" when still mapped.
    ~GLIndexBuffer() override;
    uint32_t MapOffset = 0;
    uint32_t MapSize = 0;
    uint32_t MapFlags = 0;
};

// A 2D or cube texture. The object outlives reloads: CreateTexture on an
// existing object replaces only its GL name.
class GLTexture : public DeviceTexture, public GLResourceName
{
public:
    ~GLTexture() override;
    // Deletes the GL name (the device forgets it in its stage bindings).
    void DeleteName();
    bool IsCube() const { return Cube != 0; }

    uint32_t Format = 0;
    uint8_t SRGB = 0;
    uint8_t Cube = 0;  // six faces
    uint8_t HasMipmaps = 0;
    // The sampler parameters the GL name has (SAMPLERPARAMETER_* order); 0:
    // not set yet.
    uint32_t SamplerParameters[4] = {};
};

// Slots of GLTexture::SamplerParameters.
enum : uint32_t
{
    SAMPLERPARAMETER_WRAP_S = 0,
    SAMPLERPARAMETER_WRAP_T = 1,
    SAMPLERPARAMETER_MAG_FILTER = 2,
    SAMPLERPARAMETER_MIN_FILTER = 3,
};

// A colour texture with its framebuffer; ResourceId is the framebuffer.
class GLRenderTarget : public DeviceRenderTarget, public GLResourceName
{
public:
    // Deletes the framebuffer and releases the texture.
    ~GLRenderTarget() override;
    GLTexture* GetTexture() const { return Texture; }
    uint32_t GetFrameBuffer() const { return ResourceId; }

    uint32_t Width = 0;
    uint32_t Height = 0;
    GLTexture* Texture = nullptr;  // one reference
};

class GLShader : public DeviceShader, public GLResourceName
{
public:
    ~GLShader() override;
};

// Indices of the five uniform version counters of a program and the device.
enum : uint32_t
{
    UNIFORMVERSION_FRAME_VSH = 0,
    UNIFORMVERSION_FRAME_PSH = 1,
    UNIFORMVERSION_OBJECT_VSH = 2,
    UNIFORMVERSION_OBJECT_PSH = 3,
    UNIFORMVERSION_BONES = 4,
    UNIFORMVERSION_COUNT = 5,
};

// A linked vertex and pixel shader pair, shared by every pipeline state with
// the same pair. Cached: Release never deletes; the device's program sweep does.
class GLProgram : public DeviceResource, public GLResourceName
{
public:
    // Takes a reference on both shaders; attaching and linking is the device's.
    GLProgram(GLShader* vertexShader, GLShader* pixelShader);
    // Deletes the program and releases both shaders.
    ~GLProgram() override;

    GLShader* VertexShader;
    GLShader* PixelShader;
    // The version of each uniform block last uploaded to this program.
    uint32_t UniformVersions[UNIFORMVERSION_COUNT] = {};
    uint8_t Linked = 0;
};

class GLDepthStencilState : public DeviceDepthStencilState
{
public:
    explicit GLDepthStencilState(const DepthStencilStateDesc& desc) : DeviceDepthStencilState(desc) {}

    uint32_t GLDepthFunc = 0;
    uint32_t GLStencilFunc = 0;
    uint32_t GLStencilFailOp = 0;
    uint32_t GLDepthFailOp = 0;
    uint32_t GLPassOp = 0;
    uint8_t DepthTestEnabled = 0;
    uint8_t StencilTestEnabled = 0;
};

// How one attribute location is fed by one stream; Type 0: not fed.
struct GLVertexAttribute
{
    uint32_t Type = 0;
    uint8_t Components = 0;
    uint8_t Normalized = 0;
    uint16_t Offset = 0;
};

// Attribute locations bound by name before every link.
enum : uint32_t
{
    VERTEXATTRIB_POSITION = 0,
    VERTEXATTRIB_BLENDWEIGHT = 1,
    VERTEXATTRIB_BLENDINDICES = 2,
    VERTEXATTRIB_NORMAL = 3,
    VERTEXATTRIB_COLOR = 4,
    VERTEXATTRIB_TANGENT = 5,
    VERTEXATTRIB_BINORMAL = 6,
    VERTEXATTRIB_UV0 = 7,
    VERTEXATTRIB_UVMAX = 14,
    VERTEXATTRIB_COUNT = 16,
};

class GLVertexDeclaration : public DeviceVertexDeclaration
{
public:
    explicit GLVertexDeclaration(const VertexDeclarationDesc& desc) : DeviceVertexDeclaration(desc) {}

    GLVertexAttribute Attributes[2][VERTEXATTRIB_COUNT];
};

// One uniform of a pipeline state: where it lives in its block and in the program.
struct GLUniformRecord
{
    int32_t location;
    uint16_t offset;      // bytes into the block
    uint8_t uniformSize;  // elements: 4x4 matrices, or four-float vectors
    uint8_t isMatrix;
};

class GLPipelineState : public DevicePipelineState
{
public:
    // Takes references on the program and on the resources of both shaders.
    GLPipelineState(const PipelineStateDesc& desc, DeviceVertexDeclaration* declaration, GLProgram* program);
    // Releases the program and, unless detached, the shader resources.
    ~GLPipelineState() override;

    // Forgets the shaders and releases their resources: the shader manager
    // is closing, and the resource manager closes after it.
    void DetachShaders();
    // Appends a record for every definition the program has (in list order)
    // and makes them the range of the frequency and stage.
    void BuildUniformRange(uint32_t freq, uint32_t stage, const ShaderUniformList& definitions);

    GLProgram* Program;
    uint32_t ProgramId;
    DynArray<GLUniformRecord> Uniforms;
    // [frequency][stage: 0 vertex, 1 pixel] = {first, end} into Uniforms.
    uint16_t UniformRanges[3][2][2] = {};
    int32_t BoneMatricesLocation = -1;
    // "PointSize" of programs that draw points: the size set on the device.
    int32_t PointSizeLocation = -1;
};
