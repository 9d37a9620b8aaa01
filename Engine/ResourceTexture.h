// ResourceTexture: the texture resource (class 0), loaded from the engine's
// texture file. The device texture is made from the loaded bytes by the
// renderer; until one exists the resource keeps the file's bytes.
#pragma once

#include <cstdint>

#include "Engine/Resource.h"

// Texture resource flags.
enum : uint32_t
{
    RESOURCEFLAG_TEXTURE_NOMIPFLAG = 0x4,     // leaves value 1 out of the texture creation flags
    RESOURCEFLAG_TEXTURE_FULLFILENAME = 0x400,  // the name is the whole file name, without folder
};

class ResourceTexture : public Resource
{
public:
    static constexpr uint32_t HEADER_SIZE = 144;

    explicit ResourceTexture(const char* name) : Resource(name) {}
    ~ResourceTexture() override;

    uint32_t GetResourceClass() const override { return RESOURCECLASS_TEXTURE; }
    void Preheat() override;
    // False when the file does not open (after "Unable to open texture file
    // %s") or holds no more than a header.
    bool Load() override;

    // The file the resource loads: its path and folder (null for none).
    bool ResolveFile(char* path, uint32_t pathSize, const char*& directory) const;

    // Bytes of the loaded file (header first); null before a load.
    const uint8_t* GetData() const { return Data; }
    uint32_t GetDataSize() const { return DataSize; }

private:
    uint8_t* Data = nullptr;  // CountedMalloc
    uint32_t DataSize = 0;
};
