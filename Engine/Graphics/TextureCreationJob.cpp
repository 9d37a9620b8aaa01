/*
 * Turns the bytes of a texture file, or raw level data, into a device texture, and moves the file
 * header between bytes and fields. Both creation jobs ask GetTextureLevelLayout for the pitch and
 * size of a level, compare the size with the data at hand, and only then pass the level to the
 * device. Their Execute methods return true even when creation fails, so a submitter learns the
 * outcome from Failed and finds the device object in Texture, both once the job has run.
 */
#include "Engine/Graphics/TextureCreationJob.h"

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Graphics/RenderingDeviceBase.h"
#include "Engine/Graphics/TextureFormat.h"

namespace
{
// The top byte is widened before its shift because p[3] promotes to a signed int, and a value of
// 0x80 or more would reach the sign bit.
uint32_t ReadU32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void WriteU32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v), p[1] = static_cast<uint8_t>(v >> 8), p[2] = static_cast<uint8_t>(v >> 16),
    p[3] = static_cast<uint8_t>(v >> 24);
}
void WriteU16(uint8_t* p, uint16_t v) { p[0] = static_cast<uint8_t>(v), p[1] = static_cast<uint8_t>(v >> 8); }

// Clearing the lowest set bit leaves zero only for a single-bit value: 8 & 7 is 0, while 12 & 11
// is 8. Zero needs its own test, as it would pass otherwise.
bool IsPowerOfTwo(uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

// Without sRGB support on the device (the renderer's no-sRGB flag) textures are linear.
bool WantsSRGB(uint32_t flags) { return (flags & 1) && !gBrenilRenderer.IsNoSRGB(); }
}  // namespace

// Assembles the fields byte by byte, so neither host byte order nor the alignment of data matters.
// On false the fields keep their earlier values.
bool DistroMipmapOrderedTextureHeader::Read(const uint8_t* data, uint32_t size)
{
    if (!data || size < SIZE)
        return false;
    Width = ReadU32(data);
    Height = ReadU32(data + 4);
    Format = ReadU32(data + 8);
    MipCount = data[12];
    Mode = data[13];
    ResolutionOverride = data[14];
    Padding = data[15];
    // All 16 entries are read whatever MipCount says. They start at byte 16 and take 8 bytes each,
    // so the last one ends at 16 + 16 * 8 = 144, which is SIZE.
    for (uint32_t k = 0; k < MAX_MIPS; ++k)
    {
        const uint8_t* entry = data + 16 + 8 * k;
        Mips[k].Width = ReadU16(entry);
        Mips[k].Height = ReadU16(entry + 2);
        Mips[k].Size = ReadU32(entry + 4);
    }
    return true;
}

// Uses the same offsets as Read; a layout change has to be made in both.
void DistroMipmapOrderedTextureHeader::Write(uint8_t* out) const
{
    WriteU32(out, Width);
    WriteU32(out + 4, Height);
    WriteU32(out + 8, Format);
    out[12] = MipCount;
    out[13] = Mode;
    out[14] = ResolutionOverride;
    out[15] = Padding;
    for (uint32_t k = 0; k < MAX_MIPS; ++k)
    {
        uint8_t* entry = out + 16 + 8 * k;
        WriteU16(entry, Mips[k].Width);
        WriteU16(entry + 2, Mips[k].Height);
        WriteU32(entry + 4, Mips[k].Size);
    }
}

void GetTextureLevelLayout(uint32_t format, uint32_t width, uint32_t height, uint32_t& rowPitch, uint32_t& size)
{
    // In 64 bits, saturated: a size that does not fit is never smaller than the truth.
    const uint64_t w = width, h = height;
    // Block formats store whole 4x4 blocks, so a side below 4 counts as 4: a 1x1 DXT1 level still
    // takes 4 * 4 / 2 = 8 bytes.
    const uint64_t blockWidth = w < 4 ? 4 : w;
    const uint64_t blockHeight = h < 4 ? 4 : h;
    const uint64_t pixels = w * h;
    uint64_t pitch = 0, bytes = 0;
    switch (format)
    {
    case TEXTUREFORMAT_R8G8B8: pitch = 3 * w, bytes = 3 * pixels; break;
    case TEXTUREFORMAT_A8R8G8B8:
    case TEXTUREFORMAT_X8R8G8B8:
    case TEXTUREFORMAT_A8B8G8R8: pitch = 4 * w, bytes = 4 * pixels; break;
    case TEXTUREFORMAT_R5G6B5:
    case TEXTUREFORMAT_A4R4G4B4:
    case TEXTUREFORMAT_A8L8: pitch = 2 * w, bytes = 2 * pixels; break;
    case TEXTUREFORMAT_A8:
    case TEXTUREFORMAT_L8: pitch = w, bytes = pixels; break;
    // The PVRTC sizes have a floor of 32 bytes: 8x8 in PVRTC2 gives 64 / 4 = 16, raised to 32.
    // Their pitch stays 0, as it does for the BLOCK4 and BLOCK8 formats.
    case TEXTUREFORMAT_PVRTC2: bytes = pixels / 4 > 32 ? pixels / 4 : 32; break;
    case TEXTUREFORMAT_PVRTC4:
    case TEXTUREFORMAT_PVRTC4_ALPHA: bytes = pixels / 2 > 32 ? pixels / 2 : 32; break;
    case TEXTUREFORMAT_BLOCK4_A:
    case TEXTUREFORMAT_BLOCK4_B: bytes = blockWidth * blockHeight / 2; break;
    case TEXTUREFORMAT_BLOCK8_A:
    case TEXTUREFORMAT_BLOCK8_B: bytes = blockWidth * blockHeight; break;
    // For DXT the pitch spans one row of blocks, not one row of pixels. A 16x16 DXT1 level has a
    // pitch of 32 and four block rows, 128 bytes together.
    case TEXTUREFORMAT_DXT1: pitch = 2 * blockWidth, bytes = blockWidth * blockHeight / 2; break;
    case TEXTUREFORMAT_DXT3:
    case TEXTUREFORMAT_DXT5: pitch = 4 * blockWidth, bytes = blockWidth * blockHeight; break;
    // A format number comes from a texture file: outside data, said in a line.
    default: GameConsole::PrintError(5, "Texture format %u is not one the device knows", format); break;
    }
    rowPitch = pitch > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(pitch);
    // A plain cast could turn a huge level into a tiny one: 32768x32768 at 4 bytes per pixel is
    // exactly 2^32, which would become 0 and pass the callers' size checks.
    size = bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
}

// ---------------------------------------------------------------------------

TextureCreationJob::TextureCreationJob(uint8_t flags, DeviceTexture* texture, uint8_t* data, uint32_t size)
    : DataCreationJob(false, data, size, true, false), Flags(flags), Texture(texture)
{
}

// Waits here, not in a base destructor, because Execute writes members of this class, which must
// still exist while it runs.
TextureCreationJob::~TextureCreationJob() { Wait(); }

bool TextureCreationJob::Execute()
{
    Failed = !CreateFromBlock(gBrenilRenderer.GetDevice(), Texture, WantsSRGB(Flags), Data, DataSize, UploadedLevels);
    return true;
}

// The header, level count and total length are checked before the device is touched, so a block
// refused there leaves an existing texture as it was. A level that is too short is found only
// during the upload, after creation.
bool TextureCreationJob::CreateFromBlock(RenderingDeviceBase* device, DeviceTexture*& texture, bool sRGB, const uint8_t* data,
                                         uint32_t dataSize, uint32_t& uploadedLevels)
{
    uploadedLevels = 0;
    if (!device)
        return false;
    const uint32_t DataSize = dataSize;  // the block's size, under the name its check reports
    DistroMipmapOrderedTextureHeader header;
    if (!BR_CHECK(DataSize>=sizeof(DistroMipmapOrderedTextureHeader)) || !header.Read(data, dataSize))
        return false;
    const uint32_t mipCount = header.MipCount;
    // This range also keeps the indexing of Mips and offsets within their arrays.
    if (mipCount < 1 || mipCount > DistroMipmapOrderedTextureHeader::MAX_MIPS)
    {
        GameConsole::PrintError(5, "Texture has %u mipmap levels (1 to 16 allowed)", mipCount);
        return false;
    }

    // Offsets of the entries after the header; the levels must lie in the block.
    const uint32_t faces = header.GetFaceCount();
    // Running sums over entries, smallest level first. With six faces and sizes 8 and 32 they are
    // 0, 48 and 240; the extra last element is the total.
    uint64_t offsets[DistroMipmapOrderedTextureHeader::MAX_MIPS + 1];
    offsets[0] = 0;
    for (uint32_t k = 0; k < mipCount; ++k)
        offsets[k + 1] = offsets[k] + static_cast<uint64_t>(faces) * header.Mips[k].Size;
    // Cannot wrap below zero, since the block was found to hold at least a header.
    const uint64_t available = dataSize - DistroMipmapOrderedTextureHeader::SIZE;
    if (offsets[mipCount] > available)
    {
        GameConsole::PrintError(5, "Texture data truncated: %llu bytes of levels, %llu present",
                                static_cast<unsigned long long>(offsets[mipCount]),
                                static_cast<unsigned long long>(available));
        return false;
    }

    uint32_t count = mipCount;
    // A cube map's Height is the marker CUBE_HEIGHT, which is no power of two, so only its Width
    // is tested.
    if (!IsPowerOfTwo(header.Width) || (!header.IsCube() && !IsPowerOfTwo(header.Height)))
    {
        GameConsole::PrintError(5, "Texture is not power of two (%ux%u). Mipmaps will be ignored", header.Width,
                                header.IsCube() ? header.Width : header.Height);
        count = 1;
    }
    device->CreateTexture(texture, header.Width, header.Height, count, header.Format, sRGB);
    if (!texture)
        return false;

    bool levelsFit = true;
    for (uint32_t face = 0; face < faces; ++face)
    {
        for (uint32_t level = 0; level < count; ++level)
        {
            // Device level 0 is the largest, but the file stores it last: with 5 entries, level 0
            // reads entry 4. Counting from mipCount rather than count still picks the largest
            // entry when mipmaps are ignored.
            const uint32_t entry = mipCount - 1 - level;
            const DistroMipmapOrderedTextureHeader::MipEntry& mip = header.Mips[entry];
            uint32_t rowPitch = 0, size = 0;
            GetTextureLevelLayout(header.Format, mip.Width, mip.Height, rowPitch, size);
            if (size > mip.Size)
            {
                GameConsole::PrintError(5, "Texture level %u (%ux%u) holds %u bytes, its format needs %u", level, mip.Width,
                                        mip.Height, mip.Size, size);
                levelsFit = false;
                // The remaining levels are still uploaded, though the result will be false.
                continue;
            }
            // With the sizes 8 and 32 from above, level 0 of face 2 lies at 144 + 48 + 2 * 32 =
            // 256.
            const uint64_t position =
                DistroMipmapOrderedTextureHeader::SIZE + offsets[entry] + static_cast<uint64_t>(face) * mip.Size;
            device->SetTextureData(texture, level, face, mip.Width, mip.Height, rowPitch, data + position, size);
            // Counted on the first face only, so a cube map with 5 levels reports 5 and not 30.
            if (face == 0)
                ++uploadedLevels;
        }
    }
    return levelsFit && !texture->DataRejected;
}

// ---------------------------------------------------------------------------

FontTextureCreationJob::FontTextureCreationJob(uint32_t width, uint32_t height, uint32_t mipCount, uint32_t headerSize,
                                               uint32_t format, uint32_t sRGB, DeviceTexture* texture, void* data,
                                               uint32_t size, bool noCopy)
    : DataCreationJob(false, data, size, noCopy, false),
      Width(width),
      Height(height),
      MipCount(mipCount),
      HeaderSize(headerSize),
      Format(format),
      SRGB(sRGB),
      Texture(texture)
{
}

FontTextureCreationJob::~FontTextureCreationJob() { Wait(); }

bool FontTextureCreationJob::Execute()
{
    // Set first so that each early return reports failure; only the end of the method can clear
    // it.
    Failed = true;
    RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
    if (!device)
        return true;
    const bool cube = Height == DistroMipmapOrderedTextureHeader::CUBE_HEIGHT;
    const uint32_t faces = cube ? 6 : 1;
    // Zero sides are raised to 1, while a cube map's marker height is passed on unchanged.
    device->CreateTexture(Texture, Width > 1 ? Width : 1, cube ? Height : (Height > 1 ? Height : 1), MipCount, Format,
                          WantsSRGB(SRGB));
    // HeaderSize must not exceed DataSize, or the unsigned subtraction for payload would wrap.
    if (!Texture || !BR_CHECK(HeaderSize <= DataSize && Data))
        return true;

    bool fits = true;
    const uint64_t payload = DataSize - HeaderSize;
    for (uint32_t face = 0; face < faces && fits; ++face)
    {
        // The faces share the payload equally: with 600 bytes, face 2 of 6 starts at 600 * 2 / 6 =
        // 200 after the header.
        const uint8_t* faceStart = Data + HeaderSize + payload * face / faces;
        const uint8_t* data = faceStart;
        uint32_t width = Width;
        uint32_t height = cube ? Width : Height;
        for (uint32_t level = 0; level < MipCount; ++level)
        {
            uint32_t rowPitch = 0, size = 0;
            GetTextureLevelLayout(Format, width, height, rowPitch, size);
            // Compares against the bytes left up to the end of the block. A failure ends the face
            // loop too, through fits, but levels already uploaded stay in the texture.
            if (!BR_CHECK(size <= static_cast<uint64_t>(Data + DataSize - data) && "Font texture level past its data"))
            {
                fits = false;
                break;
            }
            device->SetTextureData(Texture, level, face, width, height, rowPitch, data, size);
            data += size;
            BR_ASSERT(data-faceStart<=(int)(DataSize-HeaderSize));
            // Each side halves on its own and stops at 1: 8x2 is followed by 4x1, 2x1 and 1x1.
            width = width > 1 ? width / 2 : 1;
            height = height > 1 ? height / 2 : 1;
        }
    }
    Failed = !fits || Texture->DataRejected;
    return true;
}

// ---------------------------------------------------------------------------

TextureUnloadJob::TextureUnloadJob(DeviceTexture* texture)
    : BrenilRendererStreamingInterface(false, false, true), Texture(texture)
{
}
