// Texture creation over arbitrary bytes: whatever the header and level
// entries claim, every level handed to the device lies inside the block
// (the device below reads each one whole), and a refused block leaves at
// most an empty texture object.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Core/Memory.h"
#include "Engine/Graphics/RenderingDeviceNull.h"
#include "Engine/Graphics/TextureCreationJob.h"

namespace
{
// Makes plain texture objects and reads every byte it is given.
class ReadingDevice : public RenderingDeviceNull
{
public:
    void CreateTexture(DeviceTexture*& texture, uint32_t, uint32_t, uint32_t, uint32_t, bool) override
    {
        if (!texture)
            texture = new DeviceTexture();
    }
    void SetTextureData(DeviceTexture*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, const void* data,
                        uint32_t size) override
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        for (uint32_t i = 0; i < size; ++i)
            Sum += bytes[i];
    }
    uint32_t Sum = 0;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool initialised = [] {
        gAssertionsEnabled = 0;  // refusals are the point; keep the output quiet
        return true;
    }();
    (void)initialised;
    if (size > (1u << 20))
        return 0;
    // An exact-size copy, so that any read past the end is caught.
    uint8_t* block = static_cast<uint8_t*>(CountedMalloc(size ? size : 1));
    if (size)
        std::memcpy(block, data, size);
    ReadingDevice device;
    DeviceTexture* texture = nullptr;
    uint32_t levels = 0;
    TextureCreationJob::CreateFromBlock(&device, texture, false, block, uint32_t(size), levels);
    if (texture)
        texture->Release();
    MemoryFree(block);
    return 0;
}
