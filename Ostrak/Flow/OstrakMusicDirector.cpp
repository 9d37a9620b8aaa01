#include "Ostrak/Flow/OstrakMusicDirector.h"

#include "Engine/Scene/Entity.h"
#include "Engine/Sound/SoundEngine.h"
#include "Engine/Sound/SoundEntriesContainer.h"

namespace
{
// Entities' ambient sounds play on this mixer channel.
constexpr uint32_t AMBIENT_SOUND_CHANNEL = 1;
constexpr float AMBIENT_SOUND_FADE = 0.5f;
// Music plays on this mixer channel.
constexpr uint32_t MUSIC_CHANNEL = 6;
}  // namespace

int32_t OstrakMusicDirector::PlayAmbientSound(const NameString& entryName, Entity* entity)
{
    if (entryName.IsEmpty())
        return -1;
    DynArray<NameString> tags;
    for (const TagEntry& entry : Tags)
        tags.Add(entry.Tag);
    const uint32_t id = gSoundEntriesContainer.PlaySoundEntry(entryName.GetText(), entity, AMBIENT_SOUND_CHANNEL,
                                                              &tags, 0, nullptr, 0.0f, 1.0f);
    if (id == 0)
        return 0;
    AmbientSound sound;
    sound.Id = static_cast<int32_t>(id);
    sound.Owner = entity;
    AmbientSounds.Add(sound);
    return sound.Id;
}

void OstrakMusicDirector::StopAmbientSound(int32_t id)
{
    for (int i = 0; i < AmbientSounds.Size(); ++i)
        if (AmbientSounds[i].Id == id)
        {
            // A destroyed entity took its sounds with its audio stub.
            if (Entity* owner = AmbientSounds[i].Owner.Get())
                owner->StopSound(static_cast<uint32_t>(id), AMBIENT_SOUND_FADE);
            AmbientSounds.Remove(i);
            return;
        }
}

void OstrakMusicDirector::StopAllAmbientSounds()
{
    while (!AmbientSounds.IsEmpty())
        StopAmbientSound(AmbientSounds[AmbientSounds.Size() - 1].Id);
}

OstrakMusicDirector gOstrakMusicDirector;

void OstrakMusicDirector::SetChannelFade(uint32_t channel, float target, float duration)
{
    if (channel >= CHANNEL_COUNT)
        return;
    ChannelFade& fade = Channels[channel];
    fade.From = fade.To;
    fade.To = target;
    fade.Duration = duration;
    // The sound engine carries the fade through by itself.
    gSoundEngine.SetChannelVolume(channel, target, duration > 0.0f ? duration : 0.0f, 0);
}

uint32_t OstrakMusicDirector::PlayMusicEntry(const NameString& entryName)
{
    if (entryName.IsEmpty())
        return 0;
    const uint32_t id = gSoundEntriesContainer.PlaySoundEntry(entryName.GetText(), nullptr, MUSIC_CHANNEL, &ActiveSoundTags,
                                                              SOUNDSTARTFLAG_STREAMED | SOUNDSTARTFLAG_MUSIC, nullptr,
                                                              0.0f, 1.0f);
    Playing = id != 0;
    return id;
}
