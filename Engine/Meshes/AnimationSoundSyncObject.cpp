/*
 * Holds a list of timed sounds and plays those that a running animation passes between two
 * updates. AddSoundEvent fills the list, and CurveAnimation's Update hands in its progress and
 * volume at each step. LastTime links one update to the next, so it is stored even when nothing
 * was played.
 */
#include "Engine/Meshes/AnimationSoundSyncObject.h"

#include <cstring>

#include "Engine/Scene/Entity.h"
#include "Engine/Sound/SoundEngine.h"

uint32_t (*AnimationSoundSyncObject::PlayEventSound)(Entity*, const char*, const SoundParamWrapper&, bool) =
    &AnimationSoundSyncObject::DefaultPlayEventSound;

uint32_t AnimationSoundSyncObject::DefaultPlayEventSound(Entity* entity, const char* soundName,
                                                         const SoundParamWrapper& params, bool positional)
{
    return positional ? entity->PlaySound(soundName, &params) : gSoundEngine.PlaySound(soundName, &params, nullptr);
}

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
    // The list takes over the name's buffer: SoundEvent has no destructor, so Clear must free the
    // names before it empties the list.
    SoundEvents.Add(event);
}

void AnimationSoundSyncObject::Clear()
{
    for (SoundEvent& event : SoundEvents)
        delete[] event.SoundName;
    SoundEvents.Reset();
}

void AnimationSoundSyncObject::Update(bool forward, float time, float volume)
{
    const float clamped = time < 0.0f ? 0.0f : (time > 1.0f ? 1.0f : time);
    const uint32_t t = static_cast<uint32_t>(clamped * 65536.0f);
    Entity* entity = BoundEntity.Get();
    if (forward && entity && SoundEvents.Size() > 0)
    {
        const uint32_t last = LastTime;
        for (const SoundEvent& event : SoundEvents)
        {
            // Between last and t, an event counts if it lies after last and not after t: in a step
            // from 16384 to 32768, one at 32768 plays now and not again in the next step. When t
            // is below last the time has wrapped, and the events up to t play.
            const bool passed = t >= last ? ((last < event.Time || last == 0) && event.Time <= t) : event.Time <= t;
            if (!passed)
                continue;
            SoundParamWrapper params;
            params.Volume = volume;
            params.Channel = event.Channel;
            params.FullVolumeRange = event.FullVolumeRange;
            params.ZeroVolumeRange = event.ZeroVolumeRange;
            PlayEventSound(entity, event.SoundName, params, event.FullVolumeRange > 0.0f);
        }
    }
    LastTime = t;
}
