// Creation jobs for the device data of meshes: vertex buffers (new, or an
// existing one refilled), index buffers and vertex declarations. Each job
// runs on the render thread; the submitter waits and then owns the result
// (one reference), unless it let the job run detached.
#pragma once

#include <cstdint>

#include "Engine/Graphics/DataCreationJob.h"

class DeviceVertexBuffer;
class DeviceIndexBuffer;
class DeviceVertexDeclaration;
struct VertexDeclarationDesc;

// Usage bit of a dynamic buffer (Direct3D 9 value).
enum : uint32_t
{
    D3DUSAGE_DYNAMIC = 0x200,
};

class VertexBufferCreationJob : public DataCreationJob
{
public:
    // Copies `size` bytes of `data`. With `existing` the job writes the bytes
    // into that buffer from its start instead of creating one.
    VertexBufferCreationJob(const void* data, uint32_t size, uint32_t length, uint32_t usage, uint32_t format, uint32_t pool,
                            DeviceVertexBuffer* existing, bool detached);
    ~VertexBufferCreationJob() override;

    // Not finished while the lock or the creation yields nothing; an update
    // without bytes maps nothing and is finished at once.
    bool Execute() override;

    uint32_t Length;
    uint32_t Usage;
    uint32_t Format;
    uint32_t Pool;
    DeviceVertexBuffer* VertexBuffer;  // the existing buffer, or the result
};

class IndexBufferCreationJob : public DataCreationJob
{
public:
    // Copies `size` bytes of 16-bit indices.
    IndexBufferCreationJob(const void* data, uint32_t size, uint32_t length, uint32_t usage, uint32_t format, uint32_t pool);
    ~IndexBufferCreationJob() override;

    bool Execute() override;

    uint32_t Length;
    uint32_t Usage;
    uint32_t Format;
    uint32_t Pool;
    DeviceIndexBuffer* IndexBuffer = nullptr;
};

// Looks the declaration up in the device's cache (made on first use).
class VertexDeclarationCreationJob : public DataCreationJob
{
public:
    explicit VertexDeclarationCreationJob(const VertexDeclarationDesc& signature);
    // Reports "!Signature" when the job never ran.
    ~VertexDeclarationCreationJob() override;

    bool Execute() override;

    VertexDeclarationDesc* Signature;  // owned copy, freed by the execution
    DeviceVertexDeclaration* VertexDeclaration = nullptr;
};
