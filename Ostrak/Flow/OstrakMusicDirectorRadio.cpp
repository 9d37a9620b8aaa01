// The music and ambience director's radio, music choice and the voices that
// pause the music.
#include <cstdlib>

#include "Core/GameConsole.h"
#include "Engine/Sound/SoundEngine.h"
#include "Engine/Sound/SoundEntriesContainer.h"
#include "Ostrak/Data/OstrakRadioConfig.h"
#include "Ostrak/Data/OstrakWinterConfig.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakMusicDirector.h"
#include "Ostrak/Flow/OstrakSoundGroupsParams.h"
#include "Ostrak/Flow/OstrakSoundParams.h"
#include "Ostrak/Psyche/OstrakEmotionalInfluenceConfig.h"

namespace
{
constexpr uint32_t RADIO_CHANNEL = 2;
constexpr uint32_t MUSIC_CHANNEL = 6;
// Guitar tunes play here; they give way to the radio.
constexpr uint32_t PAUSING_VOICE_CHANNEL = 3;
constexpr float MUSIC_PAUSE_FADE = 1.0f;
constexpr float STATION_STOP_FADE = 1.0f;

// Resets the shared state before each evaluation, so no call depends on the one before it and the
// order of calls does not matter. The result is the curves' x for fading in and y for fading out.
// The argument need not be a time: EvaluateStations passes a 0 to 1 position within a tuning band.
float Curve(const TEnvelopeVector& curves, EnvelopeState& state, float seconds, bool in)
{
    curves.ResetState(state);
    curves.Advance(state, seconds);
    Vector value;
    curves.Evaluate(state, value);
    return in ? value.x : value.y;
}
}  // namespace

// ---------------------------------------------------------------------------
// The radio

void OstrakMusicDirector::StartRadio(OstrakGameEntity* radioItem, const void* unused)
{
    (void)unused;
    RadioItem = radioItem;
    AddAmbience(NameString("RADIO"));
    // One clock reading serves both starts, so the ambience and the radio fade in step.
    MainFadeStart = RadioFadeStart = Now();
    RadioState = OSTRAK_RADIO_FADING_IN;
    // RadioDay starts at -1, so the first start builds the stations. Later starts on the same day
    // keep them, with their voices and levels.
    if (int32_t(gOstrakGlobalState.CurrentDay) != RadioDay)
    {
        RadioDay = int32_t(gOstrakGlobalState.CurrentDay);
        BuildFmStations();
        // Freshly built stations have level 0 and no voice. Without this they would stay silent
        // until the dial or the modulation changed.
        RetuneRadio();
    }
}

OstrakGameEntity* OstrakMusicDirector::GetRadioItem() const { return RadioItem.Get(); }

void OstrakMusicDirector::SetRadioMode()
{
    // A radio that is off has nothing to fade; it stays off.
    if (RadioState == OSTRAK_RADIO_OFF)
        return;
    FadeOutAmbience(NameString("RADIO"));
    MainFadeStart = RadioFadeStart = Now();
    // The wait flag makes TickRadio hold the fade until CloseDelay has passed. That delay is
    // whatever the last RetuneRadio found for the tuned station.
    RadioState = OSTRAK_RADIO_FADING_OUT | OSTRAK_RADIO_WAIT_FOR_CLOSE_DELAY;
}

void OstrakMusicDirector::SetRadioVolume(float dial)
{
    RadioTuning = dial;
    RetuneRadio();
}

void OstrakMusicDirector::SetRadioChannel(uint32_t modulation)
{
    // Any value but 0 means AM. AM is also the initial band, so a first call with 1 returns early
    // and a first call with 0 switches to FM.
    const bool am = modulation != 0;
    if (am == AmBandSelected)
        return;
    AmBandSelected = am;
    RetuneRadio();
}

// The delay is cleared first, because only a fully tuned station of the selected band writes it
// again. Between stations, or on a band's edge, it stays 0. Levels must be evaluated before
// volumes are applied, since evaluation also starts the voices that the volumes go to.
void OstrakMusicDirector::RetuneRadio()
{
    CloseDelay = 0.0f;
    EvaluateStations(AmStations, !AmBandSelected);
    EvaluateStations(FmStations, AmBandSelected);
    ApplyStationVolumes(AmStations, !AmBandSelected);
    ApplyStationVolumes(FmStations, AmBandSelected);
}

void OstrakMusicDirector::StopRadioStations()
{
    for (DynArray<RadioStation>* stations : {&AmStations, &FmStations})
        for (RadioStation& station : *stations)
        {
            if (station.Voice != -1)
                Output().StopVoice(uint32_t(station.Voice), nullptr, STATION_STOP_FADE);
            // With the id forgotten, the next EvaluateStations starts the station anew if its
            // level is above 0.
            station.Voice = -1;
        }
}

// Rewrites every field of each station, so nothing from the previous day survives. RadioDay must
// be set beforehand, as it selects the broadcasts.
void OstrakMusicDirector::BuildFmStations()
{
    const DynArray<OstrakRadioChannel>& channels = gOstrakRadioConfig.FmChannels;
    const int before = FmStations.Size();
    FmStations.Resize(channels.Size());
    for (int i = before; i < FmStations.Size(); ++i)
        FmStations[i] = RadioStation();
    for (int i = 0; i < channels.Size(); ++i)
    {
        const OstrakRadioChannel& channel = channels[i];
        RadioStation& station = FmStations[i];
        station.FadeInBegin = channel.FadeInBeginFrequency;
        station.FadeInEnd = channel.FadeInEndFrequency;
        station.FadeOutBegin = channel.FadeOutBeginFrequency;
        station.FadeOutEnd = channel.FadeOutEndFrequency;
        station.SoundEntry = channel.NoiseSoundTableEntryName;
        station.CloseDelay = 0.0f;
        station.Level = 0.0f;
        // An "End day" of 0 leaves the broadcast open-ended, as everywhere
        // else a broadcast's day range is read.
        for (const OstrakRadioEvent& event : gOstrakGlobalState.GameSetup.FindTimelineEvents(channel))
        {
            // With day 10, a range of 3 to 0 matches and a range of 3 to 5 does not. The first
            // matching event wins, because the loop breaks after it.
            if (!(event.StartDay <= RadioDay && (RadioDay <= event.EndDay || event.EndDay == 0)))
                continue;
            // An event without a sound keeps the station's noise but still gives it the close
            // delay.
            if (!event.SoundTableEntryName.IsEmpty())
                station.SoundEntry = event.SoundTableEntryName;
            station.CloseDelay = channel.DelayTime;
            break;
        }
        // The volume and the variant belong to the final sound, so both lookups have to follow the
        // event loop. The variant is chosen with no tags, so the director's active tags do not
        // affect stations.
        station.EntryVolume = gSoundEntriesContainer.GetEntryVolume(station.SoundEntry.GetTextSafe());
        DynArray<NameString> noTags;
        int listIndex = -1;
        station.Variant = gSoundEntriesContainer.GetGroupByTags(station.SoundEntry.GetTextSafe(), noTags, listIndex);
        station.Voice = -1;
    }
}

// Sets each station's level from the dial and starts voices that are needed for the first time.
// The muted flag only withholds the close delay here: stations of the unselected band still start,
// and ApplyStationVolumes keeps them at volume 0.
void OstrakMusicDirector::EvaluateStations(DynArray<RadioStation>& stations, bool muted)
{
    const float t = RadioTuning;
    for (RadioStation& station : stations)
    {
        // The ranges include their lower end and exclude their upper one, so a dial exactly on
        // FadeInEnd counts as fully tuned.
        if (station.FadeInEnd <= t && t < station.FadeOutBegin)
        {
            station.Level = 1.0f;
            if (!muted)
                CloseDelay = station.CloseDelay;
        }
        else if ((station.FadeInBegin <= t && t < station.FadeInEnd) ||
                 (station.FadeOutBegin <= t && t < station.FadeOutEnd))
        {
            const TEnvelopeVector* curves =
                station.Variant.IsEmpty() ? nullptr : Groups().FindFadeCurves(station.Variant);
            if (!curves)
            {
                // A station that names no group has no curves to miss; one
                // that names a missing group says so at every step of a fade.
                if (!station.Variant.IsEmpty())
                    GameConsole::PrintError(0, "GroupEntry %s don't exist", station.Variant.GetTextSafe());
                station.Level = 0.0f;
                continue;
            }
            const bool in = t < station.FadeInEnd;
            // The division cannot be by zero, since this branch needs a dial value at or above the
            // band's begin and below its end. With a fade-in band from 0.2 to 0.3, a dial at 0.25
            // gives about 0.5, and the level is the curve's x at 0.5.
            const float position = in ? (t - station.FadeInBegin) / (station.FadeInEnd - station.FadeInBegin)
                                      : (t - station.FadeOutBegin) / (station.FadeOutEnd - station.FadeOutBegin);
            station.Level = Curve(*curves, CurveState, position, in);
        }
        else
            station.Level = 0.0f;
        // Tuning away lowers a station's voice; it never stops it.
        if (station.Voice == -1 && station.Level > 0.0f)
            station.Voice = int32_t(Output().PlayEntry(station.SoundEntry, nullptr, RADIO_CHANNEL, nullptr));
    }
}

// The three factors multiply: level 0.5, radio level 0.8 and entry volume 0.5 give 0.2. No fade
// time is used, because TickRadio calls this at each step of a fade and the curve already does the
// smoothing.
void OstrakMusicDirector::ApplyStationVolumes(DynArray<RadioStation>& stations, bool muted)
{
    for (const RadioStation& station : stations)
        if (station.Voice != -1)
            Output().SetVoiceVolume(uint32_t(station.Voice), nullptr,
                                    muted ? 0.0f : station.Level * RadioLevel * station.EntryVolume, 0.0f);
}

void OstrakMusicDirector::TickRadio()
{
    // The wait flag lies outside the mask, so a closing radio that still waits counts as fading
    // out. A radio that is off or fully on needs no work here.
    const uint32_t state = RadioState & OSTRAK_RADIO_STATE_MASK;
    if (state != OSTRAK_RADIO_FADING_IN && state != OSTRAK_RADIO_FADING_OUT)
        return;
    if (state == OSTRAK_RADIO_FADING_OUT)
    {
        // A voice that pauses the music cuts the wait short.
        if ((RadioState & OSTRAK_RADIO_WAIT_FOR_CLOSE_DELAY) && Now() - RadioFadeStart < CloseDelay &&
            MusicPausingVoices.IsEmpty())
            return;
        // The fade's clock restarts once the delay is over. With a delay of 5 s and closing at
        // 100, the fade-out begins at 105 from the start of its curve instead of 5 s into it.
        // Clearing the delay makes this happen only once.
        if (CloseDelay != 0.0f)
        {
            CloseDelay = 0.0f;
            RadioFadeStart = Now();
            RadioState &= ~uint32_t(OSTRAK_RADIO_WAIT_FOR_CLOSE_DELAY);
        }
    }
    // Without the group, level and state stay as they are, and the next tick tries again.
    const OstrakSoundGroupsParamsEntry* group = Groups().FindGroup(NameString("RADIO"));
    if (!group)
        return;
    const double since = Now() - RadioFadeStart;
    const float x = Curve(group->FadeCurves, CurveState, float(since), true);
    const float y = Curve(group->FadeCurves, CurveState, float(since), false);
    if (state == OSTRAK_RADIO_FADING_IN)
    {
        // The fade ends only when the curve reaches 1 (or 0 on the way out). The volumes below are
        // still sent in that last step, which matters because later ticks return early.
        RadioLevel = x;
        if (x >= 1.0f)
            RadioState = OSTRAK_RADIO_ON;
    }
    else
    {
        RadioLevel = y;
        if (y <= 0.0f)
            RadioState = OSTRAK_RADIO_OFF;
    }
    if (!MusicPausingVoices.IsEmpty())
    {
        Channels[PAUSING_VOICE_CHANNEL].Scale = 1.0f - RadioLevel;
        ApplyChannelFade(PAUSING_VOICE_CHANNEL);
    }
    // The music gives way by volume and keeps running: at MusicVolume 0.8 and radio level 0.25 it
    // plays at 0.6.
    if (MusicVoice > 0)
        Output().SetVoiceVolume(uint32_t(MusicVoice), nullptr, MusicVolume * (1.0f - RadioLevel), 0.0f);
    ApplyStationVolumes(AmStations, !AmBandSelected);
    ApplyStationVolumes(FmStations, AmBandSelected);
}

// ---------------------------------------------------------------------------
// Voices that pause the music

void OstrakMusicDirector::AddMusicPausingVoice(int32_t voice)
{
    // Only the first voice pauses the music; further ones just join the list. The fade's clock is
    // set here because TickRadio does not restart it when the delay is already 0.
    if (MusicPausingVoices.IsEmpty())
    {
        CloseDelay = 0.0f;
        RadioFadeStart = Now();
        if (MusicVoice > 0)
            Output().PauseVoice(uint32_t(MusicVoice), nullptr, MUSIC_PAUSE_FADE);
    }
    MusicPausingVoices.Add(voice);
}

void OstrakMusicDirector::RemoveMusicPausingVoice(int32_t voice)
{
    // Runs backwards so that a removal does not shift unvisited elements, and drops every copy of
    // the id, since adding does not check for duplicates.
    for (int i = MusicPausingVoices.Size() - 1; i >= 0; --i)
        if (MusicPausingVoices[i] == voice)
            MusicPausingVoices.Remove(i);
    if (MusicPausingVoices.IsEmpty() && MusicVoice > 0)
        Output().ResumeVoice(uint32_t(MusicVoice), nullptr, MUSIC_PAUSE_FADE);
}

// ---------------------------------------------------------------------------
// Music

void OstrakMusicDirector::StopMusic(int32_t voice, float fade)
{
    // Voice 0 stops nothing. MusicVoice is not cleared, so IsPlaying still returns true after a
    // stop.
    const int32_t which = voice < 0 ? MusicVoice : voice;
    if (which > 0)
        Output().StopVoice(uint32_t(which), nullptr, fade);
}

int32_t OstrakMusicDirector::PlayMusicEntry(const NameString& entryName)
{
    // The old id is dropped before the lookup, so an unknown name leaves no music voice. The
    // previous music can then no longer be stopped through MusicVoice.
    MusicVoice = -1;
    const OstrakMusicParamsEntry* entry = gOstrakSoundParams.FindMusicEntry(entryName);
    if (!entry)
        return -1;
    SoundParamWrapper params;
    params.Flags = SOUNDSTARTFLAG_STREAMED | SOUNDSTARTFLAG_MUSIC;
    params.Class = SOUNDCLASS_MUSIC;
    params.Volume = entry->Volume;
    params.Channel = MUSIC_CHANNEL;
    if (entry->Loop)
        params.LoopCount = uint32_t(-1);
    params.StartDelay = 0.0f;
    // Kept as the base volume that TickRadio scales while the radio fades.
    MusicVolume = entry->Volume;
    MusicVoice = int32_t(Output().PlayFile(entry->FileName.GetTextSafe(), params));
    return MusicVoice;
}

bool OstrakMusicDirector::IsAllowedByHistory(const NameString& name, int32_t limit, int32_t lastPlayed,
                                             const DynArray<NameString>& history)
{
    // A window of no names counts 0 occurrences, so only a negative limit refuses.
    if (history.IsEmpty() || lastPlayed < 2)
        return limit >= 0;
    int count = 0;
    const int window = lastPlayed - 1;
    // For history A, B, A, C and lastPlayed 4, the window is the newest three: B, A, C. A occurs
    // once there, so limit 1 allows it and limit 0 refuses it.
    for (int i = history.Size() - 1; i >= 0 && i >= history.Size() - window; --i)
        if (history[i] == name)
            ++count;
    return count <= limit;
}

void OstrakMusicDirector::RecordPick(const NameString& name, DynArray<NameString>& history)
{
    if (history.Size() >= MUSIC_HISTORY_LENGTH)
        history.Remove(0);
    history.Add(name);
}

int32_t OstrakMusicDirector::PickMusic(const DynArray<NameString>& names, DynArray<NameString>& history)
{
    DynArray<NameString> candidates;
    for (const NameString& name : names)
    {
        const OstrakMusicParamsEntry* entry = gOstrakSoundParams.FindMusicEntry(name);
        if (entry && IsAllowedByHistory(name, entry->OccurrenceLimitInLastPlayed, entry->LastPlayed, history))
            candidates.Add(name);
    }
    // Returning here leaves the current MusicVoice untouched and keeps the modulo below from
    // dividing by zero.
    if (candidates.IsEmpty())
        return -1;
    // A name listed twice is a candidate twice and so has double the chance.
    const NameString chosen = candidates[std::rand() % candidates.Size()];
    const int32_t voice = PlayMusicEntry(chosen);
    RecordPick(chosen, history);
    return voice;
}

int32_t OstrakMusicDirector::PickShelterMusic()
{
    const DynArray<NameString>* names = &gOstrakSoundParams.ShelterDefaultMusicEntries;
    // Cheerful music takes precedence over winter music. It also moves channels 0 to 2 to the
    // configured ambient volume at once.
    if (gOstrakGlobalState.GetAverageDepressionChange() <
        gOstrakEmotionalInfluenceConfig.AvgDepressionChangeForCheerfulMusic)
    {
        names = &gOstrakSoundParams.ShelterCheerfulMusicEntries;
        for (uint32_t channel = 0; channel <= 2; ++channel)
            SetChannelFade(channel, gOstrakEmotionalInfluenceConfig.FadeOutAmbient, 0.0f);
    }
    else if (gOstrakGlobalState.IsWinter || gOstrakWinterConfig.DebugWinter)
        names = &gOstrakSoundParams.ShelterWinterMusicEntries;
    const int32_t voice = PickMusic(*names, ShelterMusicHistory);
    // Runs even when no music was picked.
    StopRadioStations();
    return voice;
}

int32_t OstrakMusicDirector::PickScavengeMusic(const DynArray<NameString>* locationMusic)
{
    // A null list and an empty one both fall back to the default. The separate history keeps
    // shelter picks from counting against the night's music.
    const DynArray<NameString>& names = locationMusic && !locationMusic->IsEmpty()
                                            ? *locationMusic
                                            : gOstrakSoundParams.ScavengeDefaultMusicEntries;
    return PickMusic(names, ScavengeMusicHistory);
}
