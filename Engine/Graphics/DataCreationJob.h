// Creation jobs that carry a block of bytes to the render thread, and the job
// that hands a device object back to it for release. Device objects are only
// created and released on the render thread; the submitter waits for the job
// and then owns its result (one reference).
#pragma once

#include <cstdint>

#include "Engine/Renderer/BrenilRendererStreamingInterface.h"

class DeviceResource;
class DeviceShader;

// A job that owns a block of bytes (CountedMalloc), freed when the job is
// destroyed. The destructor waits for the job unless it is detached.
class DataCreationJob : public BrenilRendererStreamingInterface
{
public:
    // With `noCopy` the job takes over the caller's block; otherwise it copies
    // `size` bytes of `data` (or leaves them uninitialised without data).
    DataCreationJob(bool immediate, void* data, uint32_t size, bool noCopy, bool detached);
    ~DataCreationJob() override;

    uint32_t GetCost() override { return 1000; }

    uint8_t* Data = nullptr;
    uint32_t DataSize = 0;
};

// Compiles a vertex or pixel shader from source text on the render thread.
class ShaderCreationJob : public DataCreationJob
{
public:
    // The job takes over `source` (length bytes, followed by a NUL).
    ShaderCreationJob(const char* name, char* source, uint32_t length, bool vertex);
    ~ShaderCreationJob() override;

    bool Execute() override;

    char Name[256];
    bool Vertex;
    // Set on the render thread: the device keeps the source text it was given,
    // so the submitter may keep the block instead of letting the job free it.
    bool DeviceKeepsSource = false;
    DeviceShader* Result = nullptr;
};

// Releases one reference of a device object on the render thread.
class DeviceResourceReleaseJob : public BrenilRendererStreamingInterface
{
public:
    explicit DeviceResourceReleaseJob(DeviceResource* resource);
    ~DeviceResourceReleaseJob() override;

    uint32_t GetCost() override { return 0; }
    bool Execute() override;

    DeviceResource* Resource;
};
