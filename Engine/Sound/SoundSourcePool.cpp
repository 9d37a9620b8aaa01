/*
 * Creates and deletes OpenAL sources on demand under a fixed cap. The live ones stay packed at the
 * front of a table, so the count is also the index of the next free slot. Acquire appends there;
 * Release empties the source's queue, deletes it and fills the hole with the last entry.
 */
#include "Engine/Sound/SoundSourcePool.h"

#include "Core/GameConsole.h"
#include "Core/Memory.h"

namespace
{
// OpenAL unqueues at most this many buffers per call here.
constexpr ALsizei kUnqueueBatch = 4;
constexpr int kUnqueueAttempts = 4;
}  // namespace

SoundSourcePool::SoundSourcePool(uint32_t maxSources) : MaxSources(maxSources)
{
    // A cap of 0 still gets one zeroed entry; Acquire then refuses, since 0 >= 0.
    Table = new ALuint[maxSources ? maxSources : 1]();
}

SoundSourcePool::~SoundSourcePool()
{
    // Every sound gives its source back before the pool goes; one left is
    // deleted all the same, so the context keeps none.
    BR_ASSERT_INFO(CurrentSources == 0, "CurrentSources==SourcesInTable");
    while (CurrentSources)
        Release(Table[CurrentSources - 1]);
    delete[] Table;
}

ALuint SoundSourcePool::Acquire()
{
    if (CurrentSources >= MaxSources)
        return 0;
    // Drops an error left by earlier calls, so that the check below reports on alGenSources alone.
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR || source == 0)
        return 0;
    Table[CurrentSources++] = source;
    return source;
}

void SoundSourcePool::StopAndUnqueue(ALuint source)
{
    // Stopping a playing source marks its queued buffers as processed, and OpenAL unqueues only
    // processed ones.
    alSourceStop(source);
    for (int attempt = 0; attempt < kUnqueueAttempts; ++attempt)
    {
        ALint queued = 0, processed = 0;
        alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
        alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
        BR_ASSERT_INFO(queued == processed, "queued==processed");
        while (queued > 0)
        {
            ALuint buffers[kUnqueueBatch];
            // Ten queued buffers go in batches of 4, 4 and 2.
            const ALsizei n = queued < kUnqueueBatch ? queued : kUnqueueBatch;
            alSourceUnqueueBuffers(source, n, buffers);
            queued -= n;
        }
        alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
        if (queued <= 0)
            return;
        GameConsole::PrintError(6, "Unqueue buffer error! Attempt no %d", attempt);
    }
    GameConsole::PrintError(6, "Giving up :( OpenAL is a crap.");
}

void SoundSourcePool::Release(ALuint source)
{
    if (source == 0)
        return;
    uint32_t at = 0;
    while (at < CurrentSources && Table[at] != source)
        ++at;
    if (!BR_CHECK(at < CurrentSources && "SourcesInTable<MaxSources"))
        return;
    StopAndUnqueue(source);
    alSourcei(source, AL_BUFFER, 0);
    alDeleteSources(1, &source);
    // The table's order is not kept: releasing 5 from {5, 7, 9} leaves {9, 7, 0} and a count of 2.
    Table[at] = Table[--CurrentSources];
    Table[CurrentSources] = 0;
}

uint32_t SoundSourcePool::CountLiveSources() const
{
    uint32_t live = 0;
    for (uint32_t i = 0; i < CurrentSources; ++i)
        live += alIsSource(Table[i]) ? 1 : 0;
    return live;
}
