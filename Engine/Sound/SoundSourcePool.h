// SoundSourcePool: the OpenAL sources of the sound thread. A source is
// generated when a sound takes one and deleted when it gives it back, up to
// a fixed number alive at once. Sound thread only.
#pragma once

#include <AL/al.h>

#include <cstdint>

class SoundSourcePool
{
public:
    // At most `maxSources` sources alive at once.
    explicit SoundSourcePool(uint32_t maxSources);
    // Deletes a source still taken (none when every sound gave its back).
    ~SoundSourcePool();
    SoundSourcePool(const SoundSourcePool&) = delete;
    SoundSourcePool& operator=(const SoundSourcePool&) = delete;

    // A newly generated source, or 0 when `maxSources` are alive or OpenAL
    // gives none.
    ALuint Acquire();
    // Stops and unqueues the source, detaches its buffer and deletes it
    // (0 is ignored).
    void Release(ALuint source);
    // Stops the source and unqueues every buffer queued on it, trying a few
    // times when OpenAL keeps some.
    static void StopAndUnqueue(ALuint source);

    uint32_t GetMaxSources() const { return MaxSources; }
    uint32_t GetCurrentSources() const { return CurrentSources; }
    // Sources that could still be taken.
    uint32_t GetFreeCount() const { return MaxSources - CurrentSources; }
    // The sources alive now, for leak checks.
    uint32_t GetCount() const { return CurrentSources; }
    ALuint GetSource(uint32_t index) const { return index < CurrentSources ? Table[index] : 0; }
    // Sources of the table that OpenAL still knows (for leak checks).
    uint32_t CountLiveSources() const;

private:
    ALuint* Table = nullptr;  // the sources alive, CurrentSources of them
    uint32_t MaxSources = 0;
    uint32_t CurrentSources = 0;
};
