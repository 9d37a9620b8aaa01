// SoundSourcePool: the OpenAL sources of the sound thread, generated once
// when the device opens and deleted when it closes. Sound thread only.
#pragma once

#include <AL/al.h>

#include <cstdint>

class SoundSourcePool
{
public:
    // Generates up to `count` sources (fewer when OpenAL runs out).
    explicit SoundSourcePool(uint32_t count);
    // Stops and deletes every source; a taken one is deleted all the same.
    ~SoundSourcePool();
    SoundSourcePool(const SoundSourcePool&) = delete;
    SoundSourcePool& operator=(const SoundSourcePool&) = delete;

    // A free source, or 0 when all are taken.
    ALuint Acquire();
    // Stops the source, clears its buffers and gives it back.
    void Release(ALuint source);

    uint32_t GetCount() const { return Count; }
    uint32_t GetFreeCount() const { return FreeCount; }
    ALuint GetSource(uint32_t index) const { return index < Count ? Sources[index] : 0; }
    // Sources of this pool that OpenAL still knows (for leak checks).
    uint32_t CountLiveSources() const;

private:
    ALuint* Sources = nullptr;  // all, generated
    ALuint* Free = nullptr;     // stack of free ones
    uint32_t Count = 0;
    uint32_t FreeCount = 0;
};
