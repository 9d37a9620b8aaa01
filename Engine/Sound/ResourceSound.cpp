#include "Engine/Sound/ResourceSound.h"

#include <strings.h>

#include <cstring>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/SysMemPool.h"
#include "Engine/Sound/SoundEngine.h"

std::atomic<uint32_t> ResourceSound::LiveBuffers{0};

namespace
{
// How long a PCM load waits for the sound thread to open the device.
constexpr uint32_t DEVICE_WAIT_MS = 5000;

// The name without its extension into `base`; the extension or null.
const char* SplitExtension(const char* name, char* base, size_t baseSize)
{
    const char* dot = std::strrchr(name, '.');
    const char* slash = std::strrchr(name, '/');
    if (!dot || (slash && dot < slash))
        return nullptr;
    const size_t length = static_cast<size_t>(dot - name);
    if (length >= baseSize)
        return nullptr;
    std::memcpy(base, name, length);
    base[length] = 0;
    return dot + 1;
}

uint32_t ReadU32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

// The sound thread's context on this thread for one scope (Bound false: no
// device). A thread that ends with the context still bound keeps it alive
// past its destruction.
struct ScopedSoundContext
{
    explicit ScopedSoundContext(uint32_t waitMs)
        : Bound(gSoundEngine.IsRunning() && gSoundEngine.BindContextToCurrentThread(waitMs))
    {
    }
    ~ScopedSoundContext()
    {
        if (Bound)
            SoundEngine::UnbindContextFromCurrentThread();
    }
    ScopedSoundContext(const ScopedSoundContext&) = delete;
    ScopedSoundContext& operator=(const ScopedSoundContext&) = delete;
    const bool Bound;
};
}  // namespace

ResourceSound::~ResourceSound()
{
    if (ALBuffer)
    {
        // Without a context the device, and the buffer with it, is gone.
        ScopedSoundContext context(0);
        if (context.Bound)
            alDeleteBuffers(1, &ALBuffer);
        ALBuffer = 0;
        LiveBuffers.fetch_sub(1, std::memory_order_acq_rel);
    }
    ReleaseChunk();
}

void ResourceSound::ReleaseChunk()
{
    if (!DataBuffer)
        return;
    DataBuffer->Owner = nullptr;
    gSoundMemoryPool.Release(DataBuffer);
    DataBuffer = nullptr;
    Data = nullptr;
    DataSize = 0;
}

SoundFormat ResourceSound::GetSoundFormat() const
{
    SoundFormat format;
    format.FormatTag = Wave.FormatTag;
    format.Channels = Wave.Channels;
    format.SampleRate = Wave.SampleRate;
    format.AverageBytesPerSecond = Wave.AverageBytesPerSecond;
    format.BlockAlign = Wave.BlockAlign;
    format.BitsPerSample = Wave.BitsPerSample;
    format.Extra = static_cast<uint32_t>(Wave.ExtraSize) | (static_cast<uint32_t>(Wave.Further) << 16);
    return format;
}

void ResourceSound::Preheat()
{
    char base[ResourceManager::MAX_NAME];
    const char* extension = GetName() ? SplitExtension(GetName(), base, sizeof(base)) : nullptr;
    if (extension)
        FileSystem::SetPreheatRequest(base, strcasecmp(extension, "ogg") == 0 ? "ogg" : "adpcm", "sounds", 0);
}

bool ResourceSound::Load()
{
    BR_ASSERT_INFO(!ALBuffer, "!ALBuffer");
    char base[ResourceManager::MAX_NAME];
    const char* extension = GetName() ? SplitExtension(GetName(), base, sizeof(base)) : nullptr;
    if (!extension)
        return false;
    FileReader reader;
    if (strcasecmp(extension, "ogg") == 0)
    {
        if (!reader.Open(GetName(), nullptr, "sounds", 0))
            return false;
        gResourceManager.PreheatNextResource();
        if (!ReadIntoPool(reader))
            return false;
        Format = FORMAT_OGG;
        return true;
    }
    if (strcasecmp(extension, "wav") != 0)
        return false;
    if (!reader.Open(base, "adpcm", "sounds", 0))
    {
        if (!reader.Open(GetName(), nullptr, "sounds", 0))
            return false;
        GameConsole::PrintWarning(6, "Playing WAV sound file. This is a real waste of precious RAM! Please convert "
                                     "into ADPCM with WavToADPCM.bat utility");
    }
    gResourceManager.PreheatNextResource();
    return ReadIntoPool(reader) && ReadWave();
}

bool ResourceSound::ReadIntoPool(FileReader& reader)
{
    BR_ASSERT_INFO(!DataBuffer, "!DataBuffer");
    const uint32_t size = reader.GetSize();
    if (size == 0)
        return false;
    SoundMemoryPoolChunk* chunk = static_cast<SoundMemoryPoolChunk*>(gSoundMemoryPool.Allocate(size));
    if (!chunk)
    {
        GameConsole::PrintError(6, "Out of sound memory. Please doublecheck that you're using ADPCM compression "
                                   "instead of raw WAV files. If it doesn't help you may try to bribe the nearest "
                                   "programmer to increase the size of sound memory pool.");
        return false;
    }
    chunk->Owner = this;
    DataBuffer = chunk;
    uint8_t* memory = gSoundMemoryPool.GetMemory(chunk);
    const bool read = reader.Read(memory, size);
    gSoundMemoryPool.FinishLoading(chunk);
    if (!read)
        return false;
    Data = memory;
    DataSize = size;
    SetSize(size);
    return true;
}

bool ResourceSound::ParseWave(const uint8_t* file, uint32_t fileSize, WaveFormat& format, uint32_t& dataOffset,
                              uint32_t& dataSize)
{
    // Fixed offsets: chunks are not searched, so anything between "fmt "
    // and "data" (a "LIST" chunk) makes the file unreadable here.
    if (fileSize < 20 || std::memcmp(file, "RIFF", 4) != 0 || std::memcmp(file + 8, "WAVE", 4) != 0 ||
        std::memcmp(file + 12, "fmt ", 4) != 0)
        return false;
    if (ReadU32(file + 4) < 4)
        return false;
    const uint64_t fmtLength = ReadU32(file + 16);
    if (fmtLength < 16 || 28 + fmtLength > fileSize)
        return false;
    const uint32_t f = static_cast<uint32_t>(fmtLength);
    if (std::memcmp(file + 20 + f, "data", 4) != 0)
        return false;
    const uint64_t size = ReadU32(file + 24 + f);
    if (28 + fmtLength + size > fileSize)
        return false;
    // 20 bytes of the fmt block (f >= 16 and the data header after it keep
    // these inside the file); the extra size is not kept.
    std::memcpy(&format, file + 20, sizeof(format));
    format.ExtraSize = 0;
    dataOffset = 28 + f;
    dataSize = static_cast<uint32_t>(size);
    return true;
}

bool ResourceSound::ReadWave()
{
    uint32_t offset = 0, size = 0;
    if (!ParseWave(Data, DataSize, Wave, offset, size))
        return false;
    Data += offset;
    DataSize = size;
    const uint16_t tag = Wave.FormatTag;
    // ADPCM is decoded block by block into the instances' 16 KiB requests.
    const bool adpcm = tag == 2 && AdpcmDecoder::IsSupportedFormat(Wave.Channels, Wave.BlockAlign, DECODE_REQUEST);
    if (tag != 1 && !adpcm)
    {
        GameConsole::PrintError(6, "Unsupported wave format: %d", tag);
        return false;
    }
    Format = tag == 1 ? FORMAT_PCM : FORMAT_ADPCM;
    SoundFormat sound = GetSoundFormat();
    const ALenum alFormat = SoundFormatToALFormat(sound);
    if (!alFormat)
    {
        if (Format == FORMAT_ADPCM)
            return true;
        GameConsole::PrintError(6, "Unsupported wave format. Unfortunatelly OpenAL doesn't support ADPCM format yet.");
        Format = FORMAT_NONE;
        return false;
    }
    if (Format == FORMAT_ADPCM)
        return true;
    return MakeALBuffer(alFormat);
}

bool ResourceSound::MakeALBuffer(ALenum format)
{
    // The sound thread opens the device; a load that comes first waits for it.
    ScopedSoundContext context(DEVICE_WAIT_MS);
    if (!context.Bound)
    {
        Format = FORMAT_NONE;
        return false;
    }
    const uint32_t frame = static_cast<uint32_t>(Wave.Channels) * (Wave.BitsPerSample / 8u);
    const ALsizei size = static_cast<ALsizei>(frame ? DataSize - DataSize % frame : 0);
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR || buffer == 0)
    {
        Format = FORMAT_NONE;
        return false;
    }
    ALBuffer = buffer;
    LiveBuffers.fetch_add(1, std::memory_order_acq_rel);
    const ALsizei rate = static_cast<ALsizei>(Wave.SampleRate);
    if (SoundEngine::BufferDataStaticFunction bufferDataStatic = gSoundEngine.GetBufferDataStatic())
    {
        // OpenAL plays from the chunk, which stays.
        bufferDataStatic(ALBuffer, format, Data, size, rate);
    }
    else
    {
        alBufferData(ALBuffer, format, Data, size, rate);
        ReleaseChunk();
    }
    return true;
}

// The sound pool ("Sound pool MB" mebibytes, 16-byte aligned) lives as long
// as the sound class table.
void ResourceSound::InitMemoryPool() { gSoundMemoryPool.Start(gProjectConfig.GetSoundPoolMB()); }
void ResourceSound::FreeMemory() { gSoundMemoryPool.Stop(); }
void ResourceSound::LogMemoryPool() { gSoundMemoryPool.Dump(); }

ResourceSoundClassTable::~ResourceSoundClassTable()
{
    // The resources go before the pool their data lives in.
    DeleteAllResources();
    ResourceSound::FreeMemory();
}
