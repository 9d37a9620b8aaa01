// Resource-creation entry points of the instancing manager that this
// platform does not support.
#include "Core/Memory.h"
#include "Engine/Renderer/BrenilRenderer.h"

DeviceVertexBuffer* BrenilRenderer::CreateInstancingVertexBuffer(uint32_t size, const void* data)
{
    (void)size, (void)data;
    BR_ASSERT(false);
    return nullptr;
}

DeviceIndexBuffer* BrenilRenderer::CreateInstancingIndexBuffer(uint32_t size, const void* data)
{
    (void)size, (void)data;
    BR_ASSERT(false);
    return nullptr;
}
