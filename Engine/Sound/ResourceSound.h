// ResourceSound: the sound resource (class 5): the whole file of a short
// sound ("sounds" folder), shared by every instance that plays it. The bytes
// are held here until the sound memory pool and the decoders take them over.
#pragma once

#include <cstdint>

#include "Engine/Scene/Resource.h"

class ResourceSound : public Resource
{
public:
    explicit ResourceSound(const char* name) : Resource(name) {}
    ~ResourceSound() override;

    uint32_t GetResourceClass() const override { return RESOURCECLASS_SOUND; }
    // "ogg" for a name ending in ".ogg", else "adpcm", in "sounds"; a name
    // without extension preheats nothing.
    void Preheat() override;
    // ".ogg": the file itself; ".wav": the "adpcm" file, else the WAV file
    // with a warning; other extensions fail.
    bool Load() override;

    const uint8_t* GetData() const { return Data; }
    uint32_t GetDataSize() const { return DataSize; }

    // The sound memory pool: created with the sound class table, released
    // with it, dumped by loader message 22.
    static void InitMemoryPool();
    static void FreeMemory();
    static void LogMemoryPool();

private:
    uint8_t* Data = nullptr;  // CountedMalloc
    uint32_t DataSize = 0;
};

// The sound class table: its resources go before the pool they live in.
class ResourceSoundClassTable : public SimpleResourceClassTable<ResourceSound>
{
public:
    ~ResourceSoundClassTable() override;
};
