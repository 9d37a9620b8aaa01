#include "Engine/Meshes/AnimationSoundSyncObject.h"

#include <cstring>

#include "Engine/Scene/Entity.h"

AnimationSoundSyncObject::AnimationSoundSyncObject(Entity* entity) : BoundEntity(entity) {}

AnimationSoundSyncObject::~AnimationSoundSyncObject() { Clear(); }

void AnimationSoundSyncObject::AddSoundEvent(const char* soundName, uint32_t channel, float time,
                                             float fullVolumeRange, float zeroVolumeRange)
{
    SoundEvent event;
    const float clamped = time < 0.0f ? 0.0f : (time > 1.0f ? 1.0f : time);
    event.Time = static_cast<uint32_t>(clamped * 65536.0f);
    if (soundName && *soundName)
    {
        const size_t length = std::strlen(soundName);
        event.SoundName = new char[length + 1];
        std::memcpy(event.SoundName, soundName, length + 1);
    }
    event.FullVolumeRange = fullVolumeRange;
    event.ZeroVolumeRange = zeroVolumeRange;
    event.Channel = channel;
    SoundEvents.Add(event);
}

void AnimationSoundSyncObject::Clear()
{
    for (SoundEvent& event : SoundEvents)
        delete[] event.SoundName;
    SoundEvents.Reset();
}
