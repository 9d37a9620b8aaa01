/*
 * Loads texture files into one memory block and turns that block into a device texture. Load
 * resolves the file name, drops the largest mipmap levels by shortening the read, applies an
 * optional patch and then either submits a creation job to the render thread and waits, or, with
 * no renderer running, keeps the block in Data. Reload runs the same path into the existing
 * texture, while UnloadData queues a job and leaves the Texture pointer in place.
 */
#include "Engine/Scene/ResourceTexture.h"
#include "Engine/UI/PatchStreamReader.h"

#include <cstdio>
#include <cstring>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/BrenilRendererStreamingInterface.h"
#include "Engine/Graphics/RenderingDeviceBase.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Graphics/TextureCreationJob.h"

using std::memcmp;

ResourceTexture::~ResourceTexture()
{
    MemoryFree(Data);
    Data = nullptr;
    if (Texture)
    {
        // Device objects go on the render thread; with none running nothing else uses it.
        if (gBrenilRenderer.IsRunning())
            BrenilRendererStreamingInterface::ReleaseTextureJob(Texture, false);
        else
            Texture->Release();
        Texture = nullptr;
    }
}

bool ResourceTexture::ResolveFile(char* path, uint32_t pathSize, const char*& directory) const
{
    const char* name = GetName();
    if (!name || !path || pathSize == 0)
        return false;
    const uint32_t flags = GetFlags();
    if (flags & RESOURCEFLAG_TEXTURE_FULLFILENAME)
    {
        directory = nullptr;
        // The return value of snprintf is the untruncated length, so a value of pathSize or more
        // means the name was cut.
        const int n = std::snprintf(path, pathSize, "%s", name);
        return n >= 0 && static_cast<uint32_t>(n) < pathSize;
    }
    directory = (flags & RESOURCEFLAG_LIGHTMAP) ? "scenes" : "textures";
    // The base name: without a patch part after the last '|' and without
    // the extension.
    char base[ResourceManager::MAX_NAME];
    const int n = std::snprintf(base, sizeof(base), "%s", name);
    if (n < 0 || static_cast<uint32_t>(n) >= sizeof(base))
        return false;
    // The patch part goes first because it has a point of its own: "walls/brick.tga|03.patch"
    // becomes "walls/brick.tga" and then "walls/brick". The other way round only ".patch" would be
    // removed as the extension.
    if (char* bar = std::strrchr(base, '|'))
        *bar = 0;
    char* dot = std::strrchr(base, '.');
    char* slash = std::strrchr(base, '/');
    // A point before the last slash belongs to a folder, so "v1.2/brick" stays whole.
    if (dot && (!slash || dot > slash))
        *dot = 0;
    if (gResourceManager.IsBinaryDataMode())
        return gResourceManager.ResolveSuffixedName(base, "texture", directory, path, pathSize);
    const int m = std::snprintf(path, pathSize, "%s", base);
    return m >= 0 && static_cast<uint32_t>(m) < pathSize;
}

void ResourceTexture::Preheat()
{
    char path[ResourceManager::MAX_NAME];
    const char* directory = nullptr;
    // A name that does not resolve is passed over silently here; Load reports it.
    if (ResolveFile(path, sizeof(path), directory))
        FileSystem::SetPreheatRequest(path, (GetFlags() & RESOURCEFLAG_TEXTURE_FULLFILENAME) ? nullptr : "texture",
                                      directory, 0);
}

uint32_t ResourceTexture::GetSkippedLevels(uint8_t mipSkip, uint32_t resolutionMode, uint32_t levelCount)
{
    uint32_t skip;
    // Without an override, mode 0 skips 3 levels and mode 3 none; an override of 1 skips 3 and one
    // of 4 none.
    if (mipSkip == 0)
        skip = resolutionMode < 4 ? 3 - resolutionMode : 0;
    else
        skip = mipSkip <= 4 ? 4u - mipSkip : 0u;
    // This also protects the subtraction below, where a count of 0 would wrap, and Load, which
    // indexes the level table with the count minus one.
    if (levelCount == 0 || levelCount > DistroMipmapOrderedTextureHeader::MAX_MIPS)
        return 0;  // nothing to drop from a header that lists no valid levels
    // At least one level is left: a skip of 3 on a texture with 3 levels becomes 2.
    return skip < levelCount - 1 ? skip : levelCount - 1;
}

void ResourceTexture::ApplyPatch(FileReader& patch, uint8_t* data, uint32_t size)
{
    // The header value is of no use to textures.
    PatchStreamReader(data, size, patch);
}

namespace
{
// A 4096 x 4096 texture of four bytes a pixel with all its levels fits.
const uint64_t MAX_TEXTURE_FILE_SIZE = 128ull * 1024 * 1024;

// "<name>|NN.patch": the patch file is the name with that '|' made a point.
bool GetPatchFileName(const char* name, char* out, uint32_t outSize)
{
    // For example "brick.tga|03.patch" gives "brick.tga.03.patch". One or two digits are accepted,
    // so "|.patch" and "|123.patch" are not patch names.
    const char* bar = name ? std::strrchr(name, '|') : nullptr;
    if (!bar)
        return false;
    const char* digits = bar + 1;
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const int count = isDigit(digits[0]) ? (isDigit(digits[1]) ? 2 : 1) : 0;
    if (count == 0 || std::strcmp(digits + count, ".patch") != 0)
        return false;
    const int n = std::snprintf(out, outSize, "%s", name);
    if (n < 0 || static_cast<uint32_t>(n) >= outSize)
        return false;
    // The copy is complete at this point, so the offset of the bar in the name holds in it too.
    out[bar - name] = '.';
    return true;
}
}  // namespace

bool ResourceTexture::Load()
{
    char path[ResourceManager::MAX_NAME];
    const char* directory = nullptr;
    const bool fullName = (GetFlags() & RESOURCEFLAG_TEXTURE_FULLFILENAME) != 0;
    FileReader reader;
    if (!ResolveFile(path, sizeof(path), directory) ||
        !reader.Open(path, fullName ? nullptr : "texture", directory, 0))
    {
        GameConsole::PrintError(3, "Unable to open texture file %s", GetName() ? GetName() : "");
        return false;
    }
    // Its own file is open by now, so opening the next one ahead does not delay this one.
    gResourceManager.PreheatNextResource();
    const uint32_t fileSize = reader.GetSize();
    uint8_t headerBytes[DistroMipmapOrderedTextureHeader::SIZE];
    if (fileSize <= HEADER_SIZE || !reader.Read(headerBytes, sizeof(headerBytes)))
        return false;
    DistroMipmapOrderedTextureHeader fileHeader;
    fileHeader.Read(headerBytes, sizeof(headerBytes));
    // The reader takes the header and the levels it lists, and no file
    // beyond the largest texture a device makes.
    uint64_t described = HEADER_SIZE;
    for (uint32_t i = 0; i < fileHeader.MipCount && i < DistroMipmapOrderedTextureHeader::MAX_MIPS; ++i)
        described += static_cast<uint64_t>(fileHeader.Mips[i].Size) * fileHeader.GetFaceCount();
    // The sum is kept in 64 bits and limited before the cast, so a header with huge sizes cannot
    // wrap round to a small value.
    if (!reader.FitsReader(static_cast<uint32_t>(described < MAX_TEXTURE_FILE_SIZE ? described : MAX_TEXTURE_FILE_SIZE)))
        return false;

    const uint32_t resolutionMode = gBrenilRenderer.GetTextureResolutionMode();
    const uint32_t skip = GetSkippedLevels(fileHeader.ResolutionOverride, resolutionMode, fileHeader.MipCount);
    GameConsole::Print(1, 2, "Texture size: %dx%d, skipped mipmaps: %d out of %d (res mode: %d), Format:%d",
                       static_cast<int>(fileHeader.Width),
                       static_cast<int>(fileHeader.IsCube() ? fileHeader.Width : fileHeader.Height), static_cast<int>(skip),
                       static_cast<int>(fileHeader.MipCount), static_cast<int>(resolutionMode),
                       static_cast<int>(fileHeader.Format));

    // Drop the largest levels: they are the last bytes of the file.
    const uint32_t faces = fileHeader.GetFaceCount();
    // With one face and levels of 64, 256 and 1024 bytes the file has 1488 bytes; skipping two
    // leaves 1488 - 1024 - 256 = 208, the header and the smallest level.
    uint64_t len = fileSize;
    for (uint32_t i = 0; i < skip; ++i)
    {
        const uint64_t mipSize = static_cast<uint64_t>(fileHeader.Mips[fileHeader.MipCount - 1].Size) * faces;
        // The comparison comes first because the unsigned subtraction after it would wrap for a
        // level larger than what is left.
        if (!BR_CHECK(len>mipSize) || len - mipSize < HEADER_SIZE)
            return false;
        len -= mipSize;
        --fileHeader.MipCount;
    }
    if (skip)
    {
        // A side never becomes 0: 1024 skipped by 2 gives 256, but 1 skipped by 1 gives 1.
        fileHeader.Width = fileHeader.Width >> skip ? fileHeader.Width >> skip : 1;
        if (!fileHeader.IsCube())
            fileHeader.Height = fileHeader.Height >> skip ? fileHeader.Height >> skip : 1;
    }
    const uint32_t total = static_cast<uint32_t>(len);

    uint8_t* data = static_cast<uint8_t*>(CountedMalloc(total));
    // The adjusted header goes in front, not the one from the file, so the block describes just
    // the levels it holds.
    fileHeader.Write(data);
    if (total > HEADER_SIZE && !reader.Read(data + HEADER_SIZE, total - HEADER_SIZE))
    {
        MemoryFree(data);
        return false;
    }
    reader.Close();

    char patchName[ResourceManager::MAX_NAME];
    // The patch is optional: if its file does not open, the texture is used as read.
    if (GetPatchFileName(GetName(), patchName, sizeof(patchName)))
    {
        FileReader patch;
        if (patch.Open(patchName, nullptr, directory, 0))
        {
            ApplyPatch(patch, data, total);
            uint8_t header[DistroMipmapOrderedTextureHeader::SIZE];
            fileHeader.Write(header);
            // A patch may change level bytes only. The creation flags below come from fileHeader,
            // so a changed header in the block would no longer agree with them.
            BR_ASSERT(memcmp(data,&header,sizeof(header))==0);
        }
    }

    MemoryFree(Data);
    Data = nullptr;
    if (!gBrenilRenderer.IsRunning())
    {
        // No device to make a texture on: keep the bytes.
        Data = data;
        DataSize = total;
        SetSize(total);
        return true;
    }

    // The two low bits of Mode move to bits 1 and 2, leaving bit 0 for the other flag: Mode 2
    // gives 4, or 5 with it.
    const uint8_t flags = static_cast<uint8_t>(((fileHeader.Mode & 3) << 1) |
                                               ((GetFlags() & RESOURCEFLAG_TEXTURE_NOMIPFLAG) ? 0 : TEXTURECREATIONFLAG_SRGB));
    TextureCreationJob job(flags, Texture, data, total);  // the job frees the block
    // The wait is needed: the job is a local object, and its results are read straight after.
    job.Submit(true);
    const bool failed = job.Failed || !job.Texture;
    // A texture first made by a job that then failed is not kept, so it is released and Texture
    // stays null.
    if (!Texture && job.Texture && failed)
        BrenilRendererStreamingInterface::ReleaseTextureJob(job.Texture, false);
    else
        Texture = job.Texture;
    DataSize = failed ? 0 : total;
    SetSize(DataSize);
    return !failed;
}

void ResourceTexture::Reload()
{
    // Without a device texture nothing is read again, even when the resource holds bytes in Data.
    if (Texture)
        Load();
}

void ResourceTexture::UnloadData()
{
    // Nobody waits for this job, so it is allocated on the heap; a local one, as in Load, would be
    // gone before it ran.
    if (Texture && gBrenilRenderer.IsRunning())
        (new TextureUnloadJob(Texture))->Submit(false);
}
