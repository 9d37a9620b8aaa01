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
class OstrakGameEntity;
class OstrakSoundGroupsParams;
struct SoundParamWrapper;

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
    // A sound file with the start parameters (the music); the voice id.
    virtual uint32_t PlayFile(const char* file, const SoundParamWrapper& params);
};

enum OstrakRadioState : uint32_t
{
    OSTRAK_RADIO_OFF = 1,
    OSTRAK_RADIO_FADING_IN = 2,
    OSTRAK_RADIO_FADING_OUT = 4,
    OSTRAK_RADIO_ON = 8,
    OSTRAK_RADIO_STATE_MASK = 15,
    // Turned off: keeps playing for the tuned station's delay first.
    OSTRAK_RADIO_WAIT_FOR_CLOSE_DELAY = 0x40,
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

    // ---- Music.
    void StopTracks() { StopMusic(-1, 0.0f); }
    bool IsPlaying() const { return MusicVoice > 0; }
    int32_t GetMusicVoice() const { return MusicVoice; }
    // Stops the voice (negative: the music voice) with the fade; the music
    // voice stays remembered.
    void StopMusic(int32_t voice, float fade);
    // The music entry of the sound configuration starts (streamed, music
    // class, channel 6, endless when it loops); the voice, -1 when no entry
    // of that name exists. Callers stop the previous music first.
    int32_t PlayMusicEntry(const NameString& entryName);
    // The day's shelter music, by the shelter's mood and the season, not
    // repeated too often; the voice, -1 when none started. Every radio
    // station stops.
    int32_t PickShelterMusic();
    // The night's music: the location's own list when it has one, else the
    // default list; the voice, -1 when none started.
    int32_t PickScavengeMusic(const DynArray<NameString>* locationMusic = nullptr);
    // Whether the name may be picked again: within the newest (lastPlayed - 1)
    // names of the history it occurs at most `limit` times.
    static bool IsAllowedByHistory(const NameString& name, int32_t limit, int32_t lastPlayed,
                                   const DynArray<NameString>& history);
    // Appends the pick, keeping the newest 23.
    static void RecordPick(const NameString& name, DynArray<NameString>& history);
    static constexpr int MUSIC_HISTORY_LENGTH = 23;
    const DynArray<NameString>& GetShelterMusicHistory() const { return ShelterMusicHistory; }
    // Voices (guitar tunes) that hold the music paused while they play.
    void AddMusicPausingVoice(int32_t voice);
    void RemoveMusicPausingVoice(int32_t voice);

    // ---- The shelter's radio: on and off fade along the "RADIO" group's
    // curves, each FM station's noise or broadcast fades with the tuning,
    // and the music gives way while the radio plays.
    struct RadioStation
    {
        NameString SoundEntry;
        NameString Variant;  // its sound group shapes the band edges
        int32_t Voice = -1;
        float Level = 0.0f;
        float EntryVolume = 1.0f;
        float FadeInBegin = 0.0f, FadeInEnd = 0.0f, FadeOutBegin = 0.0f, FadeOutEnd = 0.0f;
        float CloseDelay = 0.0f;  // seconds the radio stays on after closing
    };
    // Enters the radio mode for the radio item (the second argument is not
    // read): the "RADIO" ambience fades in, and on a new day the stations are
    // rebuilt from the channel list.
    void StartRadio(OstrakGameEntity* radioItem, const void* unused = nullptr);
    // Leaves the radio mode: the "RADIO" ambience fades out.
    void SetRadioMode();
    // The dial value (0..1): each station's voice follows its fade bands.
    void SetRadioVolume(float dial);
    // The modulation: 0 the FM stations, 1 the AM ones; nothing when unchanged.
    void SetRadioChannel(uint32_t modulation);
    OstrakGameEntity* GetRadioItem() const;
    float GetRadioDial() const { return RadioTuning; }
    uint32_t GetRadioChannel() const { return AmBandSelected ? 1u : 0u; }
    void RetuneRadio();
    // Every station voice stops with a 1 s fade.
    void StopRadioStations();
    void TickRadio();
    void BuildFmStations();
    uint32_t GetRadioState() const { return RadioState; }
    float GetRadioLevel() const { return RadioLevel; }
    const DynArray<RadioStation>& GetFmStations() const { return FmStations; }
    // Back to the radio mode: the ambience fades out and goes.
    void PlayRadio() { StopAmbience(); }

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
    void EvaluateStations(DynArray<RadioStation>& stations, bool muted);
    void ApplyStationVolumes(DynArray<RadioStation>& stations, bool muted);
    int32_t PickMusic(const DynArray<NameString>& names, DynArray<NameString>& history);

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
    float RadioLevel = 0.0f;
    float RadioTuning = 0.0f;
    SafePointer<OstrakGameEntity> RadioItem;
    int32_t RadioDay = -1;
    uint32_t RadioState = OSTRAK_RADIO_OFF;
    bool AmBandSelected = true;
    float CloseDelay = 0.0f;
    DynArray<RadioStation> AmStations;  // nothing fills it: the AM band is silent
    DynArray<RadioStation> FmStations;
    double RadioFadeStart = 0.0;
    DynArray<int32_t> MusicPausingVoices;
    DynArray<NameString> ShelterMusicHistory;
    DynArray<NameString> ScavengeMusicHistory;
    int32_t MusicVoice = -1;
    float MusicVolume = 0.0f;
    uint32_t Steps = 0;

    ClockFunction Clock = nullptr;
    const OstrakSoundGroupsParams* SoundGroups = nullptr;
    OstrakMusicDirectorOutput* CustomOutput = nullptr;
};

extern OstrakMusicDirector gOstrakMusicDirector;
