// AnimationSoundSyncObject: a script-made list of sounds tied to points of an
// animation's normalised time, played on an entity as the animation passes
// them. Each event keeps its time in 16.16 fixed point (the time clamped to
// 0..1, times 65536, cut to an integer). Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/SafePointer.h"

class Entity;
struct SoundParamWrapper;

class AnimationSoundSyncObject : public SafePointerRoot
{
public:
    struct SoundEvent
    {
        typedef void DynArrayClassElementTag;

        uint32_t Time = 0;
        char* SoundName = nullptr;  // owned; null for none
        float FullVolumeRange = 0.0f;
        float ZeroVolumeRange = 0.0f;
        uint32_t Channel = 0;
    };

    explicit AnimationSoundSyncObject(Entity* entity);
    ~AnimationSoundSyncObject() override;
    AnimationSoundSyncObject(const AnimationSoundSyncObject&) = delete;
    AnimationSoundSyncObject& operator=(const AnimationSoundSyncObject&) = delete;

    // A new Lua-owned object bound to the entity.
    static AnimationSoundSyncObject* Instance(Entity* entity) { return new AnimationSoundSyncObject(entity); }

    // The name is copied (none for a null or empty text).
    void AddSoundEvent(const char* soundName, uint32_t channel, float time, float fullVolumeRange,
                       float zeroVolumeRange);
    // Scripts pass the time first.
    void AddSoundEventInScriptOrder(float time, const char* soundName, float fullVolumeRange, float zeroVolumeRange,
                                    uint32_t channel)
    {
        AddSoundEvent(soundName, channel, time, fullVolumeRange, zeroVolumeRange);
    }
    void Clear();
    // A running animation's step: plays, in order, each event whose time the
    // animation passed since the last update (after a wrap, those up to the
    // new time); an event at the very start plays on the first update too.
    // Nothing plays backwards or once the entity is gone. A positive full-
    // volume range plays the sound on the entity, otherwise as a plain sound.
    void Update(bool forward, float time, float volume);

    // Starts one event's sound: on the entity when positional, else as a
    // plain sound; tests replace it.
    static uint32_t (*PlayEventSound)(Entity* entity, const char* soundName, const SoundParamWrapper& params,
                                      bool positional);
    static uint32_t DefaultPlayEventSound(Entity* entity, const char* soundName, const SoundParamWrapper& params,
                                          bool positional);

    const DynArray<SoundEvent>& GetSoundEvents() const { return SoundEvents; }
    Entity* GetEntity() const { return BoundEntity.Get(); }
    uint32_t GetLastTime() const { return LastTime; }

private:
    SafePointer<Entity> BoundEntity;
    DynArray<SoundEvent> SoundEvents;
    uint32_t LastTime = 0;
};
