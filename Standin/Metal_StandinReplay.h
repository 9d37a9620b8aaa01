// The Metal stand-in's replay: the GPU thread's OpenGL ES side, which draws
// executed passes on Mesa. Used by Standin/Metal_Standin.cpp only.
#pragma once

#include "Standin/Metal_Standin.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace MetalStandinReplay
{
// A stand-in texture's images as the CPU wrote them, and the GL objects the
// replay made for it. The GL names are touched on the GPU thread only; the
// destructor hands them over to it for deletion.
struct TextureStorage
{
    explicit TextureStorage(const MetalAPI::TextureDescriptor& desc, uint32_t levels);
    ~TextureStorage();
    TextureStorage(const TextureStorage&) = delete;
    TextureStorage& operator=(const TextureStorage&) = delete;

    const MetalAPI::TextureDescriptor Desc;
    const uint32_t Levels;

    // Under Lock: one image per level and slice (level-major), tightly
    // packed rows; the generation grows with every replaced region.
    std::mutex Lock;
    std::vector<std::vector<uint8_t>> Images;
    uint32_t Generation = 0;

    // GPU thread only.
    uint32_t UploadedGeneration = 0;
    unsigned Texture = 0;
    unsigned DepthStencil = 0;  // renderbuffer, when used as depth or stencil attachment
};

// Implemented by the stand-in's textures.
class StorageHolder
{
public:
    virtual ~StorageHolder() {}
    virtual TextureStorage& GetStorage() = 0;
};

// Bytes per texel of an uncompressed colour format; 0 for formats the replay
// does not upload.
uint32_t BytesPerTexel(MetalAPI::PixelFormat format);

// The source a test gave a function, if any (any thread).
bool GetFunctionSourceOverride(const std::string& function, std::string& source);

// GPU thread, with the context current.
void ExecutePass(const MetalStandin::RecordedPass& pass);
bool ReadPixels(MetalAPI::Texture* texture, std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height);
// Deletes the GL objects of textures gone since the last call.
void DeleteOrphans();
}  // namespace MetalStandinReplay
