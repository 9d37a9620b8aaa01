/*
 * Turns the data held by each job into a device object when Execute runs, and leaves the result in
 * a public member for the submitter. Execute returns whether the job is finished; with no device
 * it finishes without a result. The destructors wait first, so a job's members outlive its
 * execution, except for a detached vertex job.
 */
#include "Engine/Graphics/MeshDataCreationJob.h"

#include <cstring>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Graphics/RenderingDeviceBase.h"

VertexBufferCreationJob::VertexBufferCreationJob(const void* data, uint32_t size, uint32_t length, uint32_t usage,
                                                 uint32_t format, uint32_t pool, DeviceVertexBuffer* existing, bool detached)
    : DataCreationJob(false, const_cast<void*>(data), size, false, detached),
      Length(length),
      Usage(usage),
      Format(format),
      Pool(pool),
      VertexBuffer(existing)
{
}

VertexBufferCreationJob::~VertexBufferCreationJob()
{
    if (!IsDetached())
        Wait();
}

bool VertexBufferCreationJob::Execute()
{
    RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
    if (!device)
        return true;
    BR_ASSERT((Usage&D3DUSAGE_DYNAMIC)==0);
    if (VertexBuffer)
    {
        if (DataSize == 0)
            return true;  // nothing to write
        // The string after && is always true and only adds text to the check. An oversized update
        // counts as finished with nothing written, since a retry would meet the same sizes.
        if (!BR_CHECK(DataSize <= VertexBuffer->Size && "Vertex data larger than its buffer"))
            return true;
        void* pointer = device->LockVertexBuffer(VertexBuffer, 0, DataSize, 0);
        // Unlike the exits above, a failed lock leaves the job unfinished.
        if (!pointer)
            return false;
        std::memcpy(pointer, Data, DataSize);
        device->UnlockVertexBuffer(VertexBuffer);
        return true;
    }
    const bool dynamic = (Usage & D3DUSAGE_DYNAMIC) != 0;
    // With 100 bytes of data and a Length of 128, the last 28 bytes become zero. Null data skips
    // this and goes straight to creation.
    if (Data && DataSize < Length)
    {
        // The buffer reads Length bytes: give it the data and zeros after it.
        uint8_t* padded = static_cast<uint8_t*>(CountedMalloc(Length));
        std::memcpy(padded, Data, DataSize);
        std::memset(padded + DataSize, 0, Length - DataSize);
        VertexBuffer = device->CreateVertexBuffer(padded, Length, dynamic);
        // Freed as soon as creation returns, so the device must not keep this pointer.
        MemoryFree(padded);
    }
    else
    {
        VertexBuffer = device->CreateVertexBuffer(Data, Length, dynamic);
    }
    return VertexBuffer != nullptr;
}

IndexBufferCreationJob::IndexBufferCreationJob(const void* data, uint32_t size, uint32_t length, uint32_t usage,
                                               uint32_t format, uint32_t pool)
    : DataCreationJob(false, const_cast<void*>(data), size, false, false),
      Length(length),
      Usage(usage),
      Format(format),
      Pool(pool)
{
}

IndexBufferCreationJob::~IndexBufferCreationJob() { Wait(); }

bool IndexBufferCreationJob::Execute()
{
    RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
    if (!device)
        return true;
    BR_ASSERT(!IndexBuffer);
    if (!IndexBuffer)
        IndexBuffer = device->CreateIndexBuffer(Data, DataSize, (Usage & D3DUSAGE_DYNAMIC) != 0);
    // Finished even if creation gave null, so the submitter has to test IndexBuffer itself.
    return true;
}

VertexDeclarationCreationJob::VertexDeclarationCreationJob(const VertexDeclarationDesc& signature)
    : DataCreationJob(false, nullptr, 0, false, false), Signature(new VertexDeclarationDesc(signature))
{
}

VertexDeclarationCreationJob::~VertexDeclarationCreationJob()
{
    // Waiting comes before the delete, because Execute may still be reading the signature.
    Wait();
    BR_ASSERT(!Signature);
    delete Signature;
}

bool VertexDeclarationCreationJob::Execute()
{
    RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
    BR_ASSERT(!VertexDeclaration);
    if (device && Signature && !VertexDeclaration)
        VertexDeclaration = device->GetVertexDeclaration(*Signature);
    // Freed even when there was no device, which satisfies the destructor's assert. Clearing the
    // pointer keeps the destructor from deleting it again.
    delete Signature;
    Signature = nullptr;
    return true;
}
