// Device objects of the Metal device: each holds its Metal object, released
// with the device object. Render thread only.
#pragma once

#include "Engine/Graphics/MetalAPI.h"
#include "Engine/Graphics/RenderingDeviceBase.h"

#include <cstdint>
#include <memory>

// Descriptor translations of the Metal device's state objects; each reports
// codes outside its table with an assertion and uses the stated fallback.

// Depth and stencil codes of the engine's 8-byte description; compare codes
// mean what they mean on every device (3 greater-or-equal, 4 not-equal).
MetalAPI::DepthStencilDescriptor BuildMetalDepthStencilDescriptor(const DepthStencilStateDesc& desc);
// Blending of colour attachment 0 for an engine blend mode; above BLEND_MAX
// blending stays off.
void ApplyMetalBlendMode(uint32_t blendMode, MetalAPI::RenderPipelineDescriptor& descriptor);
// The vertex attributes and layouts of a declaration, at the fixed attribute
// indices of the Metal library, logging each attribute as it is composed.
void BuildMetalVertexDescriptor(const VertexDeclarationDesc& desc, MetalAPI::RenderPipelineDescriptor& descriptor);
// Engine primitive type and count to a Metal primitive and element count;
// types outside the table give triangles and 0 elements.
MetalAPI::PrimitiveType ConvertMetalPrimitive(uint32_t primitiveType, uint32_t primitiveCount, uint32_t& elementCount);

class VertexBufferMetaliOS : public DeviceVertexBuffer
{
public:
    std::shared_ptr<MetalAPI::Buffer> Buffer;
    // The command buffer that last bound or drew from it; 0 when new.
    uint32_t LastUseId = 0;
    // Whether a lock has had to wait for the GPU (reported once).
    bool StallReported = false;
};

// Indices are 16-bit.
class IndexBufferMetaliOS : public DeviceIndexBuffer
{
public:
    std::shared_ptr<MetalAPI::Buffer> Buffer;
    uint32_t LastUseId = 0;
    bool StallReported = false;
};

class TextureMetaliOS : public DeviceTexture
{
public:
    uint32_t Format = 0;
    uint8_t SRGB = 0;
    uint8_t Cube = 0;
    uint8_t Mipmapped = 0;
    std::shared_ptr<MetalAPI::Texture> Texture;
};

class ShaderMetaliOS : public DeviceShader
{
public:
    // None when the library has no function of the shader's name.
    std::shared_ptr<MetalAPI::Function> Function;
};
