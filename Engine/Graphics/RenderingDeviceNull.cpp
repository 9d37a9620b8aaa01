/*
 * Stands in for a graphics back end by doing the bookkeeping of one without sending any work to a
 * GPU. Vertex and index buffers are backed by counted heap memory: the create methods copy the
 * caller's bytes, locks hand out pointers into that copy, and the buffer destructors free it.
 * Textures and the state objects are plain base-class objects that carry no device data. Draw
 * calls only add to the frame's primitive and draw call counters, and texture binds are recorded
 * per stage.
 */
#include "Engine/Graphics/RenderingDeviceNull.h"

#include <cstring>

#include "Core/GameConsole.h"
#include "Core/Memory.h"

namespace
{
// The caller owns the result and has to free it with MemoryFree, as the buffer destructors do.
uint8_t* CopyData(const void* data, uint32_t size)
{
    // A zero size still allocates one byte, so an empty buffer asks for a real block too; the copy
    // or fill below then touches no bytes.
    uint8_t* copy = static_cast<uint8_t*>(CountedMalloc(size ? size : 1));
    // Without source data the block is zeroed, so reading a new buffer through a lock gives
    // defined contents.
    if (data)
        std::memcpy(copy, data, size);
    else
        std::memset(copy, 0, size);
    return copy;
}

void* LockRange(uint8_t* data, uint32_t bufferSize, uint32_t offset, uint32_t size)
{
    // The offset is tested first so that the subtraction cannot wrap. In a 100-byte buffer, offset
    // 40 with size 60 passes and size 61 fails. Adding offset and size instead could overflow 32
    // bits and let a huge offset through.
    if (!BR_CHECK(data && offset <= bufferSize && bufferSize - offset >= size && "Lock outside the buffer"))
        return nullptr;
    return data + offset;
}
}  // namespace

NullVertexBuffer::~NullVertexBuffer() { MemoryFree(Data); }

NullIndexBuffer::~NullIndexBuffer() { MemoryFree(Data); }

// There is no driver to ask for a limit, so the full range of stages is offered.
RenderingDeviceNull::RenderingDeviceNull() { SamplerCount = MAX_SAMPLERS; }

bool RenderingDeviceNull::Init()
{
    GameConsole::Print(1, 5, "Null rendering device: frames are accepted and dropped");
    return true;
}

DeviceVertexBuffer* RenderingDeviceNull::CreateVertexBuffer(const void* data, uint32_t size, bool dynamic)
{
    NullVertexBuffer* buffer = new NullVertexBuffer();
    buffer->Size = size;
    buffer->Dynamic = dynamic;
    buffer->Data = CopyData(data, size);
    return buffer;
}

DeviceIndexBuffer* RenderingDeviceNull::CreateIndexBuffer(const void* data, uint32_t size, bool dynamic)
{
    NullIndexBuffer* buffer = new NullIndexBuffer();
    buffer->Size = size;
    buffer->Dynamic = dynamic;
    buffer->Data = CopyData(data, size);
    return buffer;
}

DeviceTexture* RenderingDeviceNull::CreateLookupTexture(uint32_t width, uint32_t format, bool sRGB)
{
    (void)width, (void)format, (void)sRGB;
    return new DeviceTexture();
}

void* RenderingDeviceNull::LockVertexBuffer(DeviceVertexBuffer* buffer, uint32_t offset, uint32_t size, uint32_t flags)
{
    (void)flags;
    NullVertexBuffer* own = static_cast<NullVertexBuffer*>(buffer);
    // A null buffer yields nullptr without tripping the range check.
    return own ? LockRange(own->Data, own->Size, offset, size) : nullptr;
}

void* RenderingDeviceNull::LockIndexBuffer(DeviceIndexBuffer* buffer, uint32_t offset, uint32_t size, uint32_t flags)
{
    (void)flags;
    NullIndexBuffer* own = static_cast<NullIndexBuffer*>(buffer);
    return own ? LockRange(own->Data, own->Size, offset, size) : nullptr;
}

void RenderingDeviceNull::SetTexture(uint32_t stage, DeviceTexture* texture, uint32_t samplerFlags)
{
    // A stage out of range leaves the recorded bindings as they were.
    if (!BR_CHECK(stage < MAX_SAMPLERS))
        return;
    CurrentTextures[stage].Texture = texture;
    CurrentTextures[stage].SamplerFlags = samplerFlags;
}

void RenderingDeviceNull::SetViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height, float zMin, float zMax)
{
    (void)x, (void)y, (void)width, (void)height, (void)zMin, (void)zMax;
}

void RenderingDeviceNull::DrawIndexedPrimitive(uint32_t primitiveType, uint32_t vertexCount, uint32_t startIndex,
                                               uint32_t primitiveCount)
{
    (void)primitiveType, (void)vertexCount, (void)startIndex;
    // Counts primitives, not indices, and does so even though nothing is drawn.
    FramePrimitiveCount += primitiveCount;
    ++FrameDrawCallCount;
}

void RenderingDeviceNull::DrawPrimitive(uint32_t primitiveType, uint32_t startVertex, uint32_t primitiveCount)
{
    (void)primitiveType, (void)startVertex;
    FramePrimitiveCount += primitiveCount;
    ++FrameDrawCallCount;
}

DevicePipelineState* RenderingDeviceNull::CreatePipelineState(const PipelineStateDesc& desc,
                                                              DeviceVertexDeclaration* declaration,
                                                              const NameString& uniformStructureId)
{
    (void)uniformStructureId;
    // Each call makes a new object; equal descriptions are not shared here.
    return new DevicePipelineState(desc, declaration);
}

DeviceVertexDeclaration* RenderingDeviceNull::CreateVertexDeclaration(const VertexDeclarationDesc& desc)
{
    return new DeviceVertexDeclaration(desc);
}

DeviceDepthStencilState* RenderingDeviceNull::CreateDepthStencilState(const DepthStencilStateDesc& desc)
{
    return new DeviceDepthStencilState(desc);
}
