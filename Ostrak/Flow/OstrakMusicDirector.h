// OstrakMusicDirector: the music and ambience of the shelter and the
// locations. Ambience entries compete by their sound group's priority (the
// newest wins a tie); the winner fades in along its group's curves while the
// others fade out, and entity-bound secondary ambience plays beside it only
// when the group accepts it. Tags choose the variant of every entry. The
// mixer channels fade from their previous target to a new one.
// Fades run on real time, so pausing the game does not hold them.
// Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/Envelope.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"

class Entity;
class OstrakSoundGroupsParams;

enum OstrakAmbienceState : uint32_t
{
    OSTRAK_AMBIENCE_SILENT = 1,
    OSTRAK_AMBIENCE_FADING_IN = 2,
    OSTRAK_AMBIENCE_FADING_OUT = 4,
    OSTRAK_AMBIENCE_FULL = 8,
    OSTRAK_AMBIENCE_FADE_MASK = 15,
    // A secondary entry held silent: the current group does not accept it.
    OSTRAK_AMBIENCE_SUSPENDED = 0x10,
    // Removed once it is silent.
    OSTRAK_AMBIENCE_DISCARD = 0x20,
};

// Where the director's voices go: the sound entries container and its sound
// engine, unless a test listens instead.
class OstrakMusicDirectorOutput
{
public:
    virtual ~OstrakMusicDirectorOutput() = default;
    // The voice id, 0 when nothing started.
    virtual uint32_t PlayEntry(const NameString& entry, Entity* entity, uint32_t channel,
                               const DynArray<NameString>* tags);
    // owner: the entity the voice plays at, or null.
    virtual void PauseVoice(uint32_t voice, Entity* owner, float fade);
    virtual void ResumeVoice(uint32_t voice, Entity* owner, float fade);
    virtual void SetVoiceVolume(uint32_t voice, Entity* owner, float volume, float fade);
    virtual void StopVoice(uint32_t voice, Entity* owner, float fade);
    virtual void SetChannelVolume(uint32_t channel, float volume, float fade);
};

class OstrakMusicDirector
{
public:
    OstrakMusicDirector();

    struct AmbienceEntry
    {
        NameString SoundEntry;
        NameString Variant;  // chosen sound list; also its sound group's name
        NameString Tag;      // an extra tag for this entry's choice only
        int32_t Voice = -1;
        int32_t VariantIndex = -1;  // -1: no list matched, never plays
        uint32_t Sequence = 0;
        uint32_t State = OSTRAK_AMBIENCE_SILENT;
        float Level = 0.0f;
        float LevelAtFadeStart = 0.0f;
        float EntryVolume = 1.0f;
        SafePointer<Entity> Owner;  // secondary entries only
    };

    // One logic step: the main ambience, then the secondary ambience.
    void Tick();
    void TickAmbience();
    void TickSecondaryAmbience();
    uint32_t GetStepCount() const { return Steps; }

    // ---- Tags, counted: every holder adds its reference and removes it
    // again; the tag is on while any reference is held. A tag turning on or
    // off makes the entries choose their variants again.
    void AddTag(const NameString& tag);
    void RemoveTag(const NameString& tag);
    void ClearTags();
    bool HasTag(const NameString& tag) const { return GetTagCount(tag) > 0; }
    int32_t GetTagCount(const NameString& tag) const;
    const DynArray<NameString>& GetActiveTags() const { return ActiveTags; }

    // ---- Ambience.
    // Adds the sound entry (or refreshes it when its variant is listed
    // already) as a candidate to play.
    void AddAmbience(const NameString& soundEntry, const NameString& tag = NameString());
    void FadeOutAmbience(const NameString& soundEntry);
    // Every entry fades out along the "RADIO" group's curve and goes.
    void StopAmbience();
    // An entry of that sound that is not on its way out.
    bool HasAmbience(const NameString& soundEntry) const;
    const DynArray<AmbienceEntry>& GetMainEntries() const { return MainEntries; }
    const DynArray<AmbienceEntry>& GetSecondaryEntries() const { return SecondaryEntries; }
    const NameString& GetCurrentGroup() const { return CurrentGroup; }
    // Entity-bound ambience beside the main one; the voice, -1 for an empty
    // name.
    int32_t AddSecondaryAmbience(const NameString& soundEntry, Entity* entity);
    void RemoveSecondaryAmbience(int32_t voice);

    // ---- Ambient sounds of entities (a humming generator, a dripping
    // pipe): the sound entry plays at the entity on the ambient channel with
    // the director's tags choosing its variant. The id to stop it with; -1
    // and nothing started for an empty name; 0 when the entry could not play.
    int32_t PlayAmbientSound(const NameString& entryName, Entity* entity);
    // Stops the ambient sound with that id (with a short fade) and forgets
    // it; an id that matches none does nothing.
    void StopAmbientSound(int32_t id);
    int GetAmbientSoundCount() const { return AmbientSounds.Size(); }

    // ---- Music and radio.
    void StopTracks() { Playing = false; }
    bool IsPlaying() const { return Playing; }
    // Stops the voice (negative: the music voice) with the fade.
    void StopMusic(int32_t voice, float fade);
    // Every radio station voice of both bands stops with a 1 s fade (no
    // station plays a voice yet).
    void StopRadioStations() {}
    // The music entry starts on the music voice (streamed, music class,
    // mixer channel 6); the id of the started sound, 0 when none started.
    uint32_t PlayMusicEntry(const NameString& entryName);
    // Back to the radio mode: the ambience and the radio stations that play
    // fade out and go.
    void PlayRadio() { StopAmbience(); }
    // The night's scavenging music starts; the voice, -1 when none started.
    int32_t PickScavengeMusic() { return -1; }
    // The day's music in the shelter is chosen and starts.
    void PickShelterMusic() { Playing = true; }

    // A game begins: every main and secondary ambience voice and the music
    // stop at once and the lists empty.
    void StopAll();
    // Shutdown: the lists empty; no voice is stopped.
    void Reset();

    // ---- The mixer's channels 0 to 7: a channel fades from its previous
    // target to the new one over the time (0: at once); channels above 7
    // are ignored.
    static constexpr uint32_t CHANNEL_COUNT = 8;
    void SetChannelFade(uint32_t channel, float target, float duration);
    void ApplyChannelFade(uint32_t channel);
    float GetChannelTarget(uint32_t channel) const { return channel < CHANNEL_COUNT ? Channels[channel].To : 0.0f; }
    float GetChannelFadeDuration(uint32_t channel) const
    {
        return channel < CHANNEL_COUNT ? Channels[channel].Duration : 0.0f;
    }
    float GetChannelScale(uint32_t channel) const { return channel < CHANNEL_COUNT ? Channels[channel].Scale : 0.0f; }

    // ---- Tests and tools: the clock (seconds; null: the engine's real
    // clock), the sound groups consulted and where voices go (null: the
    // global ones).
    typedef double (*ClockFunction)();
    void SetClock(ClockFunction clock);
    void SetSoundGroups(const OstrakSoundGroupsParams* groups);
    void SetOutput(OstrakMusicDirectorOutput* output);

private:
    double Now() const;
    const OstrakSoundGroupsParams& Groups() const;
    OstrakMusicDirectorOutput& Output() const;
    // The variant chosen for the entry with the tag added for the choice;
    // with removeAll every copy of the tag leaves the active tags after.
    void SelectVariant(const NameString& soundEntry, const NameString& tag, bool removeAll, NameString& variant,
                       int32_t& index);
    void SetFadeState(AmbienceEntry& entry, uint32_t state) const;
    void Choose();
    void RestartFades();
    void StartVoice(AmbienceEntry& entry);
    // One fade step of an entry (fade in x, fade out y), then its removal or
    // its pause; false when removed.
    void Fade(AmbienceEntry& entry, float x, float y);
    void Sweep(DynArray<AmbienceEntry>& entries);
    bool EvaluateCurves(const NameString& group, double since, float& x, float& y);
    void StopAllAmbientSounds();

    struct TagCount
    {
        NameString Tag;
        int32_t Count = 0;
    };
    struct ChannelFade
    {
        float From = 1.0f;
        float To = 1.0f;
        float Scale = 1.0f;
        double Start = 0.0;
        float Duration = 0.0f;
    };
    struct AmbientSound
    {
        int32_t Id = 0;
        SafePointer<Entity> Owner;
    };

    EnvelopeState CurveState;
    bool TagsChanged = false;
    bool Reevaluate = false;
    NameString CurrentGroup;
    double MainFadeStart = 0.0;
    DynArray<TagCount> TagCounts;  // sorted by text, bytewise
    DynArray<NameString> ActiveTags;
    DynArray<AmbienceEntry> MainEntries;
    double SecondaryFadeStart = 0.0;
    DynArray<AmbienceEntry> SecondaryEntries;
    ChannelFade Channels[CHANNEL_COUNT];
    DynArray<AmbientSound> AmbientSounds;
    int32_t MusicVoice = -1;
    uint32_t Steps = 0;
    bool Playing = false;

    ClockFunction Clock = nullptr;
    const OstrakSoundGroupsParams* SoundGroups = nullptr;
    OstrakMusicDirectorOutput* CustomOutput = nullptr;
};

extern OstrakMusicDirector gOstrakMusicDirector;
