// Texture creation on the render thread: the texture file's header and level
// layout, the job that makes a device texture from a texture file's bytes,
// the job for raw textures such as font pages, and the job a texture resource
// hands its device texture to when it drops its data.
#pragma once

#include <cstdint>

#include "Engine/Renderer/BrenilRendererStreamingInterface.h"
#include "Engine/Graphics/DataCreationJob.h"

class DeviceTexture;
class RenderingDeviceBase;

// The first 144 bytes of every texture file, little-endian. Mip entries run
// from the smallest level (entry 0) to the largest (entry MipCount - 1), and
// so does the data after the header: entry by entry, each entry's faces one
// after another (six for a cube map, slices 0 to 5).
struct DistroMipmapOrderedTextureHeader
{
    static const uint32_t SIZE = 144;
    static const uint32_t MAX_MIPS = 16;
    static const uint32_t CUBE_HEIGHT = 0xFFFFFFFFu;

    struct MipEntry
    {
        uint16_t Width;
        uint16_t Height;
        uint32_t Size;  // bytes of one face of the level
    };

    uint32_t Width = 0;   // of the largest level; the side of a cube map
    uint32_t Height = 0;  // CUBE_HEIGHT for a cube map
    uint32_t Format = 0;
    uint8_t MipCount = 0;
    uint8_t Mode = 0;                // low two bits: handed on in the creation flags
    uint8_t ResolutionOverride = 0;  // 0: the global resolution mode; n: skip 4 - n levels
    uint8_t Padding = 0;
    MipEntry Mips[MAX_MIPS] = {};

    bool IsCube() const { return Height == CUBE_HEIGHT; }
    uint32_t GetFaceCount() const { return IsCube() ? 6u : 1u; }
    // From the first SIZE bytes of a block; false when the block is shorter.
    bool Read(const uint8_t* data, uint32_t size);
    // SIZE bytes.
    void Write(uint8_t* out) const;
};
static_assert(sizeof(DistroMipmapOrderedTextureHeader) == DistroMipmapOrderedTextureHeader::SIZE, "file layout");

// Row pitch and byte size of one face of a width x height level of a format.
// Formats outside the table report "false" and give 0 and 0.
void GetTextureLevelLayout(uint32_t format, uint32_t width, uint32_t height, uint32_t& rowPitch, uint32_t& size);

// Creation flags of a texture job.
enum : uint8_t
{
    TEXTURECREATIONFLAG_SRGB = 0x1,
    TEXTURECREATIONFLAG_MODE_MASK = 0x6,  // the header's mode, not used by creation
};

// Makes (or refills) a device texture from a texture file's bytes: the
// header, then the level data. Levels are checked against the block: a block
// that ends before its levels, or a level shorter than its format needs,
// fails the job without uploading past the data.
class TextureCreationJob : public DataCreationJob
{
public:
    // Takes over `data` (CountedMalloc). With `texture` the same object is
    // filled again; otherwise a new texture results, owned by the submitter.
    TextureCreationJob(uint8_t flags, DeviceTexture* texture, uint8_t* data, uint32_t size);
    ~TextureCreationJob() override;

    bool Execute() override;

    // The work of the job on any device: makes or refills `texture` from a
    // texture file's bytes. False when the block or the device refused it;
    // a texture object may result all the same.
    static bool CreateFromBlock(RenderingDeviceBase* device, DeviceTexture*& texture, bool sRGB, const uint8_t* data,
                                uint32_t dataSize, uint32_t& uploadedLevels);

    uint8_t Flags;
    DeviceTexture* Texture;
    // The block or the device refused the texture: the load fails.
    bool Failed = false;
    // Levels uploaded per face.
    uint32_t UploadedLevels = 0;
};

// Makes a texture from raw level data (a font page, for example): HeaderSize
// bytes are skipped, then each face holds MipCount levels from Width x Height
// down, halved per level.
class FontTextureCreationJob : public DataCreationJob
{
public:
    FontTextureCreationJob(uint32_t width, uint32_t height, uint32_t mipCount, uint32_t headerSize, uint32_t format,
                           uint32_t sRGB, DeviceTexture* texture, void* data, uint32_t size, bool noCopy);
    ~FontTextureCreationJob() override;

    bool Execute() override;

    uint32_t Width;
    uint32_t Height;  // all bits set: a cube map of side Width
    uint32_t MipCount;
    uint32_t HeaderSize;
    uint32_t Format;
    uint32_t SRGB;  // bit 0
    DeviceTexture* Texture;
    bool Failed = false;
};

// Handed the device texture of a texture resource that drops its data. The
// texture keeps its storage: the resource keeps the object, and its next load
// fills the same object again. Detached.
class TextureUnloadJob : public BrenilRendererStreamingInterface
{
public:
    explicit TextureUnloadJob(DeviceTexture* texture);

    uint32_t GetCost() override { return 0; }
    bool Execute() override { return true; }

    DeviceTexture* Texture;
};
