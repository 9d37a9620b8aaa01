// ResourceSound: the sound resource (class 5): the whole file of a short
// sound ("sounds" folder) in one chunk of the sound memory pool, shared by
// every instance that plays it. Ogg Vorbis and MS-ADPCM stay compressed;
// PCM WAVE data becomes an OpenAL buffer. Loaded on the resource loader
// thread; other threads read the fields once the resource says loaded.
#pragma once

#include <AL/al.h>

#include <atomic>
#include <cstdint>

#include "Engine/Scene/Resource.h"
#include "Engine/Sound/OGGStream.h"

class SoundMemoryPoolChunk;

// The WAVE "fmt " block as the resource keeps it (20 bytes).
struct WaveFormat
{
    uint16_t FormatTag;
    uint16_t Channels;
    uint32_t SampleRate;
    uint32_t AverageBytesPerSecond;
    uint16_t BlockAlign;
    uint16_t BitsPerSample;
    uint16_t ExtraSize;  // always 0
    uint16_t Further;    // copied from the file
};
static_assert(sizeof(WaveFormat) == 20, "the fmt block is copied as 20 bytes");

class ResourceSound : public Resource
{
public:
    enum : uint32_t
    {
        FORMAT_NONE = 0,
        FORMAT_PCM = 1,
        FORMAT_ADPCM = 2,
        FORMAT_OGG = 4,
    };
    // Decoded request size of the sound instances; ADPCM blocks must divide it.
    static constexpr uint32_t DECODE_REQUEST = 16384;

    explicit ResourceSound(const char* name) : Resource(name) {}
    ~ResourceSound() override;

    uint32_t GetResourceClass() const override { return RESOURCECLASS_SOUND; }
    // "ogg" for a name ending in ".ogg", else "adpcm", in "sounds"; a name
    // without extension preheats nothing.
    void Preheat() override;
    // ".ogg": the file itself; ".wav": the "adpcm" file, else the WAV file
    // with a warning; other extensions fail.
    bool Load() override;

    uint32_t GetFormat() const { return Format; }
    const WaveFormat& GetWaveFormat() const { return Wave; }
    // The decoder's view of the wave format.
    SoundFormat GetSoundFormat() const;
    const uint8_t* GetData() const { return Data; }
    uint32_t GetDataSize() const { return DataSize; }
    ALuint GetALBuffer() const { return ALBuffer; }

    // Reads a RIFF WAVE image at fixed offsets ("fmt " at 12, "data" right
    // after it); false, silently, when any part is missing or short.
    static bool ParseWave(const uint8_t* file, uint32_t fileSize, WaveFormat& format, uint32_t& dataOffset,
                          uint32_t& dataSize);

    // The sound memory pool: created with the sound class table, released
    // with it, dumped by loader message 22.
    static void InitMemoryPool();
    static void FreeMemory();
    static void LogMemoryPool();
    // OpenAL buffers made by sound resources and not yet deleted.
    static uint32_t GetLiveBufferCount() { return LiveBuffers.load(std::memory_order_acquire); }

private:
    bool ReadIntoPool(FileReader& reader);
    bool ReadWave();
    bool MakeALBuffer(ALenum format);
    void ReleaseChunk();

    uint32_t Format = FORMAT_NONE;
    SoundMemoryPoolChunk* DataBuffer = nullptr;
    ALuint ALBuffer = 0;
    WaveFormat Wave = {};
    const uint8_t* Data = nullptr;
    uint32_t DataSize = 0;

    static std::atomic<uint32_t> LiveBuffers;
};

// The sound class table: its resources go before the pool they live in.
class ResourceSoundClassTable : public SimpleResourceClassTable<ResourceSound>
{
public:
    ~ResourceSoundClassTable() override;
};
