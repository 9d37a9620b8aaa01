/*
 * Implements the lifetime of the device objects. A destructor first makes the device forget a
 * buffer, texture or framebuffer name it may have cached as bound, then deletes the name in GL and
 * sets it to zero, which the base destructor checks. Programs and pipeline states hold counted
 * references on what they use and drop them last.
 */
#include "Engine/Graphics/OpenGLResources.h"

#include "Core/Memory.h"
#include "Engine/Graphics/OpenGLCalls.h"
#include "Engine/Graphics/RenderingDeviceOpenGLBase.h"
#include "Engine/Scene/Resource.h"
#include "Engine/Graphics/ResourceShader.h"
#include "Engine/Graphics/ShaderObject.h"

GLResourceName::~GLResourceName() { BR_ASSERT(!ResourceId); }

namespace
{
void DeleteBuffer(uint32_t& name)
{
    // Zero means that no GL buffer was made, so there is nothing to forget or delete.
    if (!name)
        return;
    // GL may hand the same number out again; a binding cached under it would make the next bind
    // look redundant.
    if (RenderingDeviceOpenGLBase* device = RenderingDeviceOpenGLBase::GetInstance())
        device->ForgetBufferName(name);
    GL::DeleteBuffers(1, &name);
    name = 0;
}
}  // namespace

GLVertexBuffer::~GLVertexBuffer()
{
    BR_ASSERT(!MapOffset && !MapSize);
    DeleteBuffer(ResourceId);
}

GLIndexBuffer::~GLIndexBuffer()
{
    BR_ASSERT(!MapOffset && !MapSize);
    DeleteBuffer(ResourceId);
}

GLTexture::~GLTexture()
{
    // Stages that still name this object must not match a later one at the same address.
    if (RenderingDeviceOpenGLBase* device = RenderingDeviceOpenGLBase::GetInstance())
        device->ForgetTexture(this);
    DeleteName();
}

void GLTexture::DeleteName()
{
    if (!ResourceId)
        return;
    // Deleting unbinds the name in GL; the stages must bind it again.
    if (RenderingDeviceOpenGLBase* device = RenderingDeviceOpenGLBase::GetInstance())
        device->ForgetTexture(this);
    GL::DeleteTextures(1, &ResourceId);
    ResourceId = 0;
}

GLRenderTarget::~GLRenderTarget()
{
    if (ResourceId)
    {
        if (RenderingDeviceOpenGLBase* device = RenderingDeviceOpenGLBase::GetInstance())
            device->ForgetFrameBufferName(ResourceId);
        GL::DeleteFramebuffers(1, &ResourceId);
        ResourceId = 0;
    }
    if (Texture)
    {
        Texture->Release();
        Texture = nullptr;
    }
}

GLShader::~GLShader()
{
    if (ResourceId)
    {
        GL::DeleteShader(ResourceId);
        ResourceId = 0;
    }
}

GLProgram::GLProgram(GLShader* vertexShader, GLShader* pixelShader) : VertexShader(vertexShader), PixelShader(pixelShader)
{
    if (VertexShader)
        VertexShader->AddRef();
    if (PixelShader)
        PixelShader->AddRef();
}

GLProgram::~GLProgram()
{
    // The program goes before its shaders, whose references it still holds.
    if (ResourceId)
    {
        GL::DeleteProgram(ResourceId);
        ResourceId = 0;
    }
    if (VertexShader)
        VertexShader->Release();
    if (PixelShader)
        PixelShader->Release();
}

// ProgramId is copied once, so the program needs its GL name before this runs; without a program
// it stays 0.
GLPipelineState::GLPipelineState(const PipelineStateDesc& desc, DeviceVertexDeclaration* declaration, GLProgram* program)
    : DevicePipelineState(desc, declaration),
      Program(program),
      ProgramId(program ? program->ResourceId : 0)
{
    if (Program)
        Program->AddRef();
}

GLPipelineState::~GLPipelineState()
{
    if (Program)
        Program->Release();
}

void GLPipelineState::DetachShaders()
{
    // The plain pointers are cleared along with the references, so nothing here can reach a shader
    // that has since been freed.
    VertexShader = nullptr;
    PixelShader = nullptr;
    // The references go with the pointers, so that the shader resources can
    // be evicted and the resource manager close.
    ReleaseShaderResources();
}
