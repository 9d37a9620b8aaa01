// OstrakMusicDirector: the music and ambience of the shelter and the
// locations. This form counts its steps, whether its tracks play and the
// tags that select the music; the choice of music and ambience joins it
// with the sound groups.
// Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"

class Entity;

class OstrakMusicDirector
{
public:
    // One logic step.
    void Tick() { ++Steps; }
    // Stops the tracks that play.
    void StopTracks() { Playing = false; }
    // Back to a fresh director.
    void Reset()
    {
        Steps = 0;
        Ambience.Reset();
        Playing = false;
        Tags.Reset();
        StopAllAmbientSounds();
    }
    // Tags that select the music ("winter", "danger"), counted: every
    // holder adds its reference and removes it again, and the tag is on
    // while any reference is held. Removing a tag that is not held does
    // nothing.
    void AddTag(const NameString& tag)
    {
        for (TagEntry& entry : Tags)
            if (entry.Tag == tag)
            {
                ++entry.Count;
                return;
            }
        TagEntry entry;
        entry.Tag = tag;
        entry.Count = 1;
        Tags.Add(entry);
    }
    void RemoveTag(const NameString& tag)
    {
        for (int i = 0; i < Tags.Size(); ++i)
            if (Tags[i].Tag == tag)
            {
                if (--Tags[i].Count <= 0)
                    Tags.Remove(i);
                return;
            }
    }
    bool HasTag(const NameString& tag) const { return GetTagCount(tag) > 0; }
    // The references held on the tag (0 when it is off).
    int32_t GetTagCount(const NameString& tag) const
    {
        for (const TagEntry& entry : Tags)
            if (entry.Tag == tag)
                return entry.Count;
        return 0;
    }
    uint32_t GetStepCount() const { return Steps; }
    bool IsPlaying() const { return Playing; }

    // ---- The night's music and ambience.
    void ClearTags() { Tags.Reset(); }
    // Stops the voice (negative: the music voice) with the fade.
    void StopMusic(int32_t voice, float fade)
    {
        (void)voice;
        (void)fade;
        Playing = false;
    }
    // The ambience entry joins the ambience that plays.
    void AddAmbience(const NameString& entry)
    {
        if (!HasAmbience(entry))
            Ambience.Add(entry);
    }
    // Every ambience entry fades out and goes.
    void StopAmbience() { Ambience.Reset(); }
    bool HasAmbience(const NameString& entry) const
    {
        for (const NameString& e : Ambience)
            if (e == entry)
                return true;
        return false;
    }
    // Every radio station voice of both bands stops with a 1 s fade (no
    // station plays a voice yet).
    void StopRadioStations() {}
    // The music entry starts on the music voice (streamed, music class,
    // mixer channel 6); the id of the started sound, 0 when none started.
    uint32_t PlayMusicEntry(const NameString& entryName);
    // A game begins: the music, the ambience and the radio stations stop at
    // once. Entity-bound ambient sounds belong to their entities and stay.
    void StopAll()
    {
        Playing = false;
        StopAmbience();
        StopRadioStations();
    }
    // Back to the radio mode: the ambience and the radio stations that play
    // fade out and go.
    void PlayRadio() { StopAmbience(); }
    // The night's scavenging music starts; the voice, -1 when none started.
    int32_t PickScavengeMusic() { return -1; }
    // The day's music in the shelter is chosen and starts.
    void PickShelterMusic() { Playing = true; }

    // ---- The mixer's channels 0 to 7: a channel fades from its previous
    // target to the new one over the time (0: at once); channels above 7
    // are ignored.
    static constexpr uint32_t CHANNEL_COUNT = 8;
    void SetChannelFade(uint32_t channel, float target, float duration);
    // The channel's current target and fade length (1 and 0 untouched).
    float GetChannelTarget(uint32_t channel) const { return channel < CHANNEL_COUNT ? Channels[channel].To : 0.0f; }
    float GetChannelFadeDuration(uint32_t channel) const
    {
        return channel < CHANNEL_COUNT ? Channels[channel].Duration : 0.0f;
    }

    // ---- Ambient sounds of entities (a humming generator, a dripping
    // pipe): the sound entry plays at the entity on the ambient channel
    // with the director's tags choosing its variant, looping as the entry
    // says. The id to stop it with; -1 and nothing started for an empty
    // name; 0 when the entry could not play.
    int32_t PlayAmbientSound(const NameString& entryName, Entity* entity);
    // Stops the ambient sound with that id (with a short fade) and forgets
    // it; an id that matches none does nothing.
    void StopAmbientSound(int32_t id);
    int GetAmbientSoundCount() const { return AmbientSounds.Size(); }

private:
    void StopAllAmbientSounds();

    struct AmbientSound
    {
        int32_t Id = 0;
        SafePointer<Entity> Owner;
    };
    DynArray<AmbientSound> AmbientSounds;
    struct ChannelFade
    {
        float From = 1.0f;
        float To = 1.0f;
        float Duration = 0.0f;
    };
    ChannelFade Channels[CHANNEL_COUNT];
    DynArray<NameString> Ambience;
    uint32_t Steps = 0;
    bool Playing = false;
    struct TagEntry
    {
        NameString Tag;
        int32_t Count = 0;
    };
    DynArray<TagEntry> Tags;
};

extern OstrakMusicDirector gOstrakMusicDirector;
