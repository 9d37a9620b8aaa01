// OstrakSoundParams: the game's sound configuration, loaded from
// "common/OstrakSoundConfig.bin": the gameplay sound entries (named noises
// the scene starts, with the sound they play and the range, duration and
// visibility of the noise they make), the music tracks and the default music
// lists of the scavenge locations and the shelter. Made by the tools; the
// game never writes it. Game thread only.
#pragma once

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIRegistration.h"
#include "Ostrak/Data/OstrakConfigBase.h"

struct OstrakSoundParamsEntry
{
    NameString Name;
    NameString Tag;
    // Played when the caller names no sound.
    NameString SoundTableEntryName;
    float Range = 0.0f;
    float Duration = 0.0f;
    float SFXRepeatTime = 0.0f;
    // Shown (during a scavenging night only) for a dweller's, an enemy's or
    // anybody's noise.
    bool Visible = false;
    bool VisibleFromEnemy = false;
    bool VisibleFromEverybody = false;

    RTTI_DECLARE_RECORD(OstrakSoundParamsEntry)
};

struct OstrakMusicParamsEntry
{
    NameString Name;
    NameString FileName;
    float Volume = 1.0f;
    bool Loop = true;
    // The track may be chosen when it occurs at most this often among the
    // last "Last played" plays.
    int32_t OccurrenceLimitInLastPlayed = 0;
    int32_t LastPlayed = 0;

    RTTI_DECLARE_RECORD(OstrakMusicParamsEntry)
};

class OstrakSoundParams : public OstrakConfigBase
{
    RTTI_DECLARE_CLASS(OstrakSoundParams)
public:
    OstrakSoundParams() = default;
    ~OstrakSoundParams() override = default;
    OstrakSoundParams(const OstrakSoundParams&) = delete;
    OstrakSoundParams& operator=(const OstrakSoundParams&) = delete;

    const char* GetConfigName() const override { return "OstrakSoundConfig"; }
    const char* GetDisplayName() const override { return "Ostrak Sound Config"; }
    // Empties all six arrays.
    void Clear() override;
    // Appends every music track's FileName, in order (duplicates kept).
    void CollectResourceNames(DynArray<NameString>& names) override;

    // The first record of the name, or null.
    const OstrakSoundParamsEntry* FindEntry(const NameString& name) const;
    const OstrakMusicParamsEntry* FindMusicEntry(const NameString& name) const;

    DynArray<OstrakSoundParamsEntry> Entries;
    DynArray<OstrakMusicParamsEntry> Music;
    DynArray<NameString> ScavengeDefaultMusicEntries;
    DynArray<NameString> ShelterDefaultMusicEntries;
    DynArray<NameString> ShelterWinterMusicEntries;
    DynArray<NameString> ShelterCheerfulMusicEntries;
};

extern OstrakSoundParams gOstrakSoundParams;
