// ResourceTexture: the texture resource (class 0), loaded from the engine's
// texture file. Loading drops the largest mipmap levels the resolution mode
// asks to skip (reading only the rest of the file), applies an optional byte
// patch, and has the render thread make the device texture from the bytes.
// Without a running renderer there is no device: the resource keeps the
// bytes instead.
#pragma once

#include <cstdint>

#include "Engine/Scene/Resource.h"

// Texture resource flags.
enum : uint32_t
{
    RESOURCEFLAG_TEXTURE_NOMIPFLAG = 0x4,     // leaves value 1 out of the texture creation flags
    RESOURCEFLAG_TEXTURE_FULLFILENAME = 0x400,  // the name is the whole file name, without folder
};

class DeviceTexture;

class ResourceTexture : public Resource
{
public:
    static constexpr uint32_t HEADER_SIZE = 144;

    explicit ResourceTexture(const char* name) : Resource(name) {}
    // A device texture goes to the render thread for release.
    ~ResourceTexture() override;

    uint32_t GetResourceClass() const override { return RESOURCECLASS_TEXTURE; }
    void Preheat() override;
    // False when the file does not open (after "Unable to open texture file
    // %s"), holds no more than a header, ends before the levels it lists, or
    // when the device refuses the texture. An existing device texture is
    // filled again (the same object).
    bool Load() override;
    // Loads again into the same device texture, when there is one.
    void Reload() override;
    // Hands the device texture to the render thread without waiting; the
    // object stays, and the next load fills it again.
    void UnloadData() override;

    // Mip levels skipped for the header's mip-skip byte (0: by the resolution
    // mode 0 to 3; 1 to 4: 4 - value; above: none), at most levelCount - 1.
    static uint32_t GetSkippedLevels(uint8_t mipSkip, uint32_t resolutionMode, uint32_t levelCount);
    // Applies a patch file to the buffer: u32, then records {u16 skip, u16
    // length, bytes}, each written after skipping from the last; stops at the
    // end of the buffer or of the file.
    static void ApplyPatch(FileReader& patch, uint8_t* data, uint32_t size);

    // The device texture (readers bind it), or null.
    DeviceTexture* GetTexture() const { return Texture; }

    // The file the resource loads: its path and folder (null for none).
    bool ResolveFile(char* path, uint32_t pathSize, const char*& directory) const;

    // The loaded bytes (the adjusted header, then the levels kept), when no
    // device took them; null otherwise.
    const uint8_t* GetData() const { return Data; }
    // Bytes loaded: the resource's memory size.
    uint32_t GetDataSize() const { return DataSize; }

private:
    uint8_t* Data = nullptr;  // CountedMalloc
    uint32_t DataSize = 0;
    DeviceTexture* Texture = nullptr;  // one reference, released on the render thread
};
