// Device objects of the Metal device: each holds its Metal object, released
// with the device object. Render thread only.
#pragma once

#include "Engine/Graphics/MetalAPI.h"
#include "Engine/Graphics/RenderingDeviceBase.h"

#include <cstdint>
#include <memory>

class VertexBufferMetaliOS : public DeviceVertexBuffer
{
public:
    std::shared_ptr<MetalAPI::Buffer> Buffer;
    // The command buffer that last bound or drew from it; 0 when new.
    uint32_t LastUseId = 0;
};

// Indices are 16-bit.
class IndexBufferMetaliOS : public DeviceIndexBuffer
{
public:
    std::shared_ptr<MetalAPI::Buffer> Buffer;
    uint32_t LastUseId = 0;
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
