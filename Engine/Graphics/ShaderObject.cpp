#include "Engine/Graphics/ShaderObject.h"

#include "Core/Memory.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Graphics/DataCreationJob.h"
#include "Engine/Graphics/RenderingDeviceBase.h"
#include "Engine/Graphics/ResourceShader.h"

ShaderObject::~ShaderObject() { BR_ASSERT(!Shader); }

void ShaderObject::DeleteRendererObject()
{
    BrenilRenderer::SafeRelease(Shader);
    delete this;
}

void ShaderObject::CreateOnRenderThread(char*& code, uint32_t codeSize, bool vertex, char** keepCode)
{
    // The old device shader goes on the render thread, before the new one is made.
    DeviceResourceReleaseJob* releaseJob = nullptr;
    if (Shader)
    {
        releaseJob = new DeviceResourceReleaseJob(Shader);
        Shader = nullptr;
        releaseJob->Submit(false);
    }

    ShaderCreationJob* job = new ShaderCreationJob(Owner ? Owner->GetName() : nullptr, code, codeSize, vertex);
    code = nullptr;
    job->Submit(true);
    Shader = job->Result;
    if (keepCode && job->DeviceKeepsSource)
    {
        *keepCode = reinterpret_cast<char*>(job->Data);
        job->Data = nullptr;
    }
    delete job;
    delete releaseJob;  // waits for the release
}

VertexShaderObject::~VertexShaderObject()
{
    MemoryFree(KeptCode);
    KeptCode = nullptr;
}

void VertexShaderObject::Create(char*& code, uint32_t codeSize)
{
    BR_ASSERT(codeSize > 0);
    // A device that keeps sources may read the old text until its shader is
    // released, which CreateOnRenderThread waits for.
    char* oldCode = KeptCode;
    KeptCode = nullptr;
    KeptCodeSize = 0;
    CreateOnRenderThread(code, codeSize, true, &KeptCode);
    if (KeptCode)
        KeptCodeSize = codeSize;
    MemoryFree(oldCode);
}

void PixelShaderObject::Create(char*& code, uint32_t codeSize)
{
    BR_ASSERT(codeSize>0);
    CreateOnRenderThread(code, codeSize, false, nullptr);
}
