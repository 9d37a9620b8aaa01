// The device of a build without a graphics back end: initialisation succeeds,
// every draw is accepted and dropped, presents always succeed. Buffers keep a
// copy of their data so that locks work and the contents can be inspected.
#pragma once

#include "Engine/Graphics/RenderingDeviceBase.h"

class NullVertexBuffer : public DeviceVertexBuffer
{
public:
    ~NullVertexBuffer() override;
    uint8_t* Data = nullptr;  // owned, Size bytes
};

class NullIndexBuffer : public DeviceIndexBuffer
{
public:
    ~NullIndexBuffer() override;
    uint8_t* Data = nullptr;  // owned, Size bytes
};

class RenderingDeviceNull : public RenderingDeviceBase
{
public:
    RenderingDeviceNull();

    bool Init() override;
    DeviceVertexBuffer* CreateVertexBuffer(const void* data, uint32_t size, bool dynamic) override;
    DeviceIndexBuffer* CreateIndexBuffer(const void* data, uint32_t size, bool dynamic) override;
    DeviceTexture* CreateLookupTexture(uint32_t width, uint32_t format, bool sRGB) override;
    void* LockVertexBuffer(DeviceVertexBuffer* buffer, uint32_t offset, uint32_t size, uint32_t flags) override;
    void* LockIndexBuffer(DeviceIndexBuffer* buffer, uint32_t offset, uint32_t size, uint32_t flags) override;
    void SetTexture(uint32_t stage, DeviceTexture* texture, uint32_t samplerFlags) override;
    bool FlipsRenderTargetY() override { return false; }
    float GetHalfTexelOffset() override { return 0.0f; }
    void SetViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height, float zMin, float zMax) override;
    void DrawIndexedPrimitive(uint32_t primitiveType, uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount) override;
    void DrawPrimitive(uint32_t primitiveType, uint32_t startVertex, uint32_t primitiveCount) override;
    DevicePipelineState* CreatePipelineState(const PipelineStateDesc& desc, DeviceVertexDeclaration* declaration,
                                             const NameString& uniformStructureId) override;
    DeviceVertexDeclaration* CreateVertexDeclaration(const VertexDeclarationDesc& desc) override;
    DeviceDepthStencilState* CreateDepthStencilState(const DepthStencilStateDesc& desc) override;
    void ApplyDepthStencilState() override {}
    bool UsesSymmetricClipDepth() override { return false; }
};
