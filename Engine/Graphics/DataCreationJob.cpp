/*
 * Moves byte blocks, shader compilation and resource release into jobs whose Execute works with
 * the rendering device. Each destructor waits before its members go away, though the data job
 * skips this when detached.
 */
#include "Engine/Graphics/DataCreationJob.h"

#include <cstdio>
#include <cstring>

#include "Core/Memory.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Graphics/RenderingDeviceBase.h"

DataCreationJob::DataCreationJob(bool immediate, void* data, uint32_t size, bool noCopy, bool detached)
    : BrenilRendererStreamingInterface(immediate, true, detached)
{
    if (noCopy)
    {
        Data = static_cast<uint8_t*>(data);
        DataSize = size;
    }
    else if (size != 0)
    {
        Data = static_cast<uint8_t*>(CountedMalloc(size));
        DataSize = size;
        // Without noCopy, a size of 0 allocates nothing and Data stays null.
        if (data)
            std::memcpy(Data, data, size);
    }
}

DataCreationJob::~DataCreationJob()
{
    // Wait before freeing: the render thread may still read the block.
    if (!IsDetached())
        Wait();
    // Frees whatever Data still points to, without looking at DeviceKeepsSource; a submitter that
    // keeps the source must take it out of Data first.
    MemoryFree(Data);
    Data = nullptr;
}

ShaderCreationJob::ShaderCreationJob(const char* name, char* source, uint32_t length, bool vertex)
    : DataCreationJob(false, source, length, true, false), Vertex(vertex)
{
    std::snprintf(Name, sizeof(Name), "%s", name ? name : "");
}

// The base destructor's wait would come too late, since Execute writes Result and reads Name,
// which are gone by then.
ShaderCreationJob::~ShaderCreationJob() { Wait(); }

bool ShaderCreationJob::Execute()
{
    RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
    if (!device)
        return true;
    const char* source = reinterpret_cast<const char*>(Data);
    Result = Vertex ? device->CreateVertexShader(Name, source, DataSize) : device->CreatePixelShader(Name, source, DataSize);
    DeviceKeepsSource = device->KeepsShaderSource();
    return true;
}

DeviceResourceReleaseJob::DeviceResourceReleaseJob(DeviceResource* resource)
    : BrenilRendererStreamingInterface(false, true, false), Resource(resource)
{
}

DeviceResourceReleaseJob::~DeviceResourceReleaseJob() { Wait(); }

bool DeviceResourceReleaseJob::Execute()
{
    BrenilRenderer::SafeRelease(Resource);
    return true;
}
