// SoundEntriesContainer: the named sound entries through which the game
// plays its sounds. An entry holds lists of sound files chosen by tags, and
// the volume, ranges, pitch, looping and limits that apply to them; playing
// it picks a file of the first matching list and starts it as a 2D sound or
// at an entity through its audio stub. One global container, filled from
// "Sounds/SoundTable.bin" and by scripts; used from the game and the render
// thread, so every operation holds its recursive mutex.
#pragma once

#include <cstdint>

#include "Core/CriticalSection.h"
#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"

class Entity;
class EntityAudioStub;
class SoundEngine;

// One list of sounds of an entry, chosen when its tags are all present.
struct SoundEntrySoundList
{
    NameString Group;
    DynArray<NameString> Tags;
    DynArray<NameString> Sounds;
    uint32_t RememberLastPlayed = 0;

    // Editors: "[All tags]" or the tags joined by blanks.
    NameString GetDisplayText() const;

    RTTI_DECLARE_RECORD(SoundEntrySoundList)
};

class SoundEntry : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(SoundEntry)
public:
    NameString EntryName;
    DynArray<SoundEntrySoundList> Lists;
    float Volume = 1.0f;
    float RangeMin = 100.0f;
    float RangeMax = 100.0f;
    float Pitch = 1.0f;
    float RandomDelay = 5.0f;
    float RandomDelayVar = 5.0f;
    bool Is2D = false;
    bool Loop = false;
    bool Important = false;
    bool True3D = false;
    bool Streaming = false;
    uint32_t PlayedSoundsLimit = 0;
    uint32_t EmitterSoundsLimit = 0;
};

// What a script gives to add an entry.
class SoundEntryParams
{
public:
    static SoundEntryParams* Instance() { return new SoundEntryParams(); }
    // Appends to the first list, creating it.
    void AddSound(const char* name);
    // Leaves no list.
    void RemoveAllSounds() { Lists.Reset(); }

    DynArray<SoundEntrySoundList> Lists;
    float Volume = 1.0f;
    float RangeMin = 100.0f;
    float RangeMax = 100.0f;
    float Pitch = 1.0f;
    float RandomDelay = 5.0f;
    float RandomVar = 5.0f;
    bool Attenuate = false;
    bool Loop = false;
    bool Important = false;
    bool True3D = false;
};

class FileReader;

class SoundEntriesContainer : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(SoundEntriesContainer)
public:
    enum : uint32_t
    {
        FIND_SKIP_SUFFIX = 1,
    };
    static constexpr uint32_t MAX_SUFFIXED_NAME = 255;

    SoundEntriesContainer() = default;
    ~SoundEntriesContainer() override;
    SoundEntriesContainer(const SoundEntriesContainer&) = delete;
    SoundEntriesContainer& operator=(const SoundEntriesContainer&) = delete;

    void OnBeforeDeserialize(uint32_t flags) override;
    void OnAfterDeserialize(uint32_t flags) override;

    // Loads "Sounds/SoundTable.bin"; false when missing or unreadable.
    bool LoadSoundTable();
    // The same from an open file of the packaging tools.
    bool LoadFromReader(FileReader& reader);

    // With the mutex held.
    SoundEntry* FindEntry(const char* name, uint32_t flags = 0);
    uint32_t PlayEntry(const char* name, EntityAudioStub* stub, uint32_t channel, const DynArray<NameString>* tags,
                       uint32_t extraFlags, float* volumeOut, float startDelay, float volumeMultiplier);
    uint32_t PlaySoundEntry(const char* name, Entity* entity, uint32_t channel, const DynArray<NameString>* tags,
                            uint32_t extraFlags, float* volumeOut, float startDelay, float volumeMultiplier);
    bool AddSoundEntry(const char* name, const SoundEntryParams* params);
    void RemoveAllSoundEntries();
    void LoadEntrySounds(const char* name, DynArray<NameString>* streamed);
    void LoadEntrySoundsWithPrefix(const char* prefix, DynArray<NameString>* streamed);
    void SetSoundEntriesNameSuffix(const char* suffix);
    const char* GetSoundEntriesNameSuffix();
    void EnableSoundsPlay(bool enable);
    void SetSoundEntriesDefaultRanges(float minimum, float maximum);
    bool IsSoundEntryLooped(const char* name);
    bool GetSoundEntryRandomTimeValues(const char* name, float& delay, float& variation);
    // Script forms without the values to fill.
    bool GetSoundEntryRandomTimeValues(const char* name, float& delay)
    {
        float variation = 0.0f;
        return GetSoundEntryRandomTimeValues(name, delay, variation);
    }
    bool GetSoundEntryRandomTimeValues(const char* name)
    {
        float delay = 0.0f, variation = 0.0f;
        return GetSoundEntryRandomTimeValues(name, delay, variation);
    }
    float GetEntryVolume(const char* name);
    NameString GetGroupByTags(const char* name, const DynArray<NameString>& tags, int& listIndex);

    // Script forms.
    uint32_t ScriptPlaySoundEntry(const char* name, Entity* entity, uint32_t channel, float startDelay, float volume)
    {
        return PlaySoundEntry(name, entity, channel, nullptr, 0, nullptr, startDelay, volume);
    }
    void ScriptLoadEntrySounds(const char* name) { LoadEntrySounds(name, nullptr); }
    bool ScriptGetSoundEntryRandomTimeValues(const char* name, float* delay, float* variation)
    {
        return GetSoundEntryRandomTimeValues(name, *delay, *variation);
    }

    // Where plays without a stub and preloads are posted (the global sound
    // engine unless a test says otherwise).
    void SetSoundEngine(SoundEngine* engine) { Engine = engine; }
    // The engine the plays went to: where changes of those sounds go.
    SoundEngine& GetSoundEngine() const;

    int GetEntryCount() const { return Entries.Size(); }
    SoundEntry* GetEntry(int index) const { return Entries[index]; }

    // Whether a list's tags are all in `tags` (none: any list matches).
    static bool ListMatchesTags(const SoundEntrySoundList& list, const DynArray<NameString>* tags);

private:
    int LowerBound(const char* name) const;
    SoundEntry* Search(const char* name) const;

    DynArray<SoundEntry*> Entries;  // owned, ordered by name ignoring case
    char* NameSuffix = nullptr;
    float DefaultRangeMin = 50.0f;
    float DefaultRangeMax = 0.0f;
    CriticalSection Mutex;
    bool SoundsPlayEnabled = true;
    SoundEngine* Engine = nullptr;
};

extern SoundEntriesContainer gSoundEntriesContainer;
