#include "Engine/Sound/SoundSourcePool.h"

#include "Core/Memory.h"

SoundSourcePool::SoundSourcePool(uint32_t count)
{
    Sources = new ALuint[count]();
    Free = new ALuint[count]();
    alGetError();
    // One at a time: a device with fewer voices still gives what it has.
    for (uint32_t i = 0; i < count; ++i)
    {
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR || source == 0)
            break;
        Sources[Count++] = source;
        Free[FreeCount++] = source;
    }
}

SoundSourcePool::~SoundSourcePool()
{
    for (uint32_t i = 0; i < Count; ++i)
    {
        alSourceStop(Sources[i]);
        alSourcei(Sources[i], AL_BUFFER, 0);
    }
    if (Count)
        alDeleteSources(static_cast<ALsizei>(Count), Sources);
    delete[] Sources;
    delete[] Free;
}

ALuint SoundSourcePool::Acquire() { return FreeCount ? Free[--FreeCount] : 0; }

void SoundSourcePool::Release(ALuint source)
{
    if (!BR_CHECK(source != 0 && FreeCount < Count))
        return;
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    Free[FreeCount++] = source;
}

uint32_t SoundSourcePool::CountLiveSources() const
{
    uint32_t live = 0;
    for (uint32_t i = 0; i < Count; ++i)
        live += alIsSource(Sources[i]) ? 1 : 0;
    return live;
}
