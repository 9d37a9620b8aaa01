/*
 * Keeps named sound entries in one array sorted by name without regard to case, and turns a name
 * plus tags into a concrete sound file and start parameters. Lookups go through FindEntry, which
 * tries the suffixed name before the plain one and relies on the binary search in LowerBound, so
 * whatever inserts entries has to preserve the order. PlayEntry works in two phases: it copies
 * what it needs out of the entry while the mutex is held, then hands the sound to the entity's
 * stub or to the sound engine after releasing it. Preloading follows the same path with a flag
 * that starts no playback. Methods call each other with the mutex already held, so it has to stay
 * recursive.
 */
#include "Engine/Sound/SoundEntriesContainer.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Core/ClassFactory.h"
#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameCameraController.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Sound/EntityAudioStub.h"
#include "Engine/Sound/SoundEngine.h"

SoundEntriesContainer gSoundEntriesContainer;

// ---------------------------------------------------------------------------
// Reflection

RTTI_IMPLEMENT_RECORD(SoundEntrySoundList, "One tag-chosen list of an entry's sounds")

void SoundEntrySoundList::RegisterProperties(RTTIPropertyManager* m)
{
    typedef SoundEntrySoundList C;
    m->AddNameStringProperty("Group", &C::Group, 0, nullptr, nullptr);
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("Tags", &C::Tags, 0, nullptr, nullptr);
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("Sounds", &C::Sounds, 0, nullptr, nullptr);
    m->AddMemberProperty<RTTIPropertyUnsigned>("Remember last played sounds", &C::RememberLastPlayed, 0, nullptr,
                                               "In random play, exclude n last played sounds per entity");
}

NameString SoundEntrySoundList::GetDisplayText() const
{
    // A list without tags passes ListMatchesTags for every request, which is what this label tells
    // the editor's user.
    if (Tags.Size() == 0)
        return NameString("[All tags]");
    std::string text;
    for (int i = 0; i < Tags.Size(); ++i)
    {
        if (i)
            text += ' ';
        text += Tags[i].GetTextSafe();
    }
    return NameString(text.c_str());
}

RTTIPropertyManager* SoundEntry::GetPropertyManager() const { return BuildPropertyManager(); }
RTTI_IMPLEMENT_BUILDER(SoundEntry, (void)0, "RTTIPropertiesBase", "A named sound entry",
                       (manager->CreateFunction = &RTTIRegistration::Create<SoundEntry>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<SoundEntry>))

void SoundEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef SoundEntry C;
    m->AddNameStringProperty("Entry name", &C::EntryName, 0, nullptr, nullptr);
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<SoundEntrySoundList>>("Sound entries", &C::Lists, 0,
                                                                                     nullptr, nullptr);
    m->AddFloatProperty("Volume", &C::Volume, 0, nullptr, nullptr);
    m->AddFloatProperty("Range min", &C::RangeMin, 0, nullptr, nullptr);
    m->AddFloatProperty("Range max", &C::RangeMax, 0, nullptr, nullptr);
    m->AddFloatProperty("Pitch", &C::Pitch, 0, nullptr, nullptr);
    m->AddFloatProperty("Random delay", &C::RandomDelay, 0, nullptr, nullptr);
    m->AddFloatProperty("Random delay var", &C::RandomDelayVar, 0, nullptr, nullptr);
    m->AddBoolProperty("_2D", &C::Is2D, 0, nullptr, nullptr);
    m->AddBoolProperty("Loop", &C::Loop, 0, nullptr, nullptr);
    m->AddBoolProperty("Important", &C::Important, 0, nullptr, nullptr);
    m->AddBoolProperty("True3D", &C::True3D, 0, nullptr, nullptr);
    m->AddGroupProperty("Optimization", 3, 0, nullptr);
    m->AddBoolProperty("Streaming", &C::Streaming, 0, nullptr, nullptr);
    m->AddMemberProperty<RTTIPropertyUnsigned>(
        "Played sounds limit", &C::PlayedSoundsLimit, 0, nullptr,
        "Limit for sounds played at once, from this SoundEntrySoundList\n0 - no limit");
    m->AddMemberProperty<RTTIPropertyUnsigned>(
        "Played sounds emiter limit", &C::EmitterSoundsLimit, 0, nullptr,
        "Limit for sounds played at once, from this SoundEntrySoundList, for every emiter\n0 - no limit");
}

RTTIPropertyManager* SoundEntriesContainer::GetPropertyManager() const { return BuildPropertyManager(); }
// Besides the create and destroy functions that SoundEntry also has, the container is registered
// with ClassFactory under its class name.
RTTI_IMPLEMENT_BUILDER(SoundEntriesContainer, (void)0, "RTTIPropertiesBase", "The game's sound entries",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "RTTIPropertiesBase",
                            &RTTIRegistration::CreateForFactory<SoundEntriesContainer>),
                        manager->CreateFunction = &RTTIRegistration::Create<SoundEntriesContainer>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<SoundEntriesContainer>))

void SoundEntriesContainer::RegisterProperties(RTTIPropertyManager* m)
{
    // Entries are held by pointer, unlike the sound lists inside an entry, which are embedded by
    // value. RemoveAllSoundEntries deletes each of these pointers.
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjectPointers<SoundEntry>>(
        "Sound entries", &SoundEntriesContainer::Entries, 0, nullptr, nullptr);
}

// ---------------------------------------------------------------------------
// Script record

void SoundEntryParams::AddSound(const char* name)
{
    if (!name)
        return;
    // The list created here has no tags, so an entry added with these parameters plays whatever
    // tags are asked for.
    if (Lists.Size() == 0)
        Lists.Add(SoundEntrySoundList());
    Lists[0].Sounds.Add(NameString(name));
}

// ---------------------------------------------------------------------------
// Container

SoundEntriesContainer::~SoundEntriesContainer()
{
    MemoryFree(NameSuffix);
    NameSuffix = nullptr;
    RemoveAllSoundEntries();
}

// The mutex is taken here and given back only in OnAfterDeserialize, so other threads never look
// into a half-filled array. The two calls must stay paired, or the mutex remains locked.
// LoadSoundTable already holds it when it starts loading, which is one reason it must be
// recursive.
void SoundEntriesContainer::OnBeforeDeserialize(uint32_t) { Mutex.Enter(true); }

void SoundEntriesContainer::OnAfterDeserialize(uint32_t) { Mutex.Leave(); }

bool SoundEntriesContainer::LoadSoundTable()
{
    ScopedCriticalSection lock(Mutex);
    // The old entries go before the load is tried, so a failed load leaves the container without
    // them instead of restoring the previous table.
    RemoveAllSoundEntries();
    return LoadFromSolidBinFile("SoundTable", "Sounds");
}

bool SoundEntriesContainer::LoadFromReader(FileReader& reader)
{
    ScopedCriticalSection lock(Mutex);
    RemoveAllSoundEntries();
    // A reader that is not open gives false, but only after the container has been emptied above.
    return reader.IsOpen() && SolidDeserializeFromFileReader(reader, 0);
}

// Gives the index of the first entry whose name is not less than the given one, or the entry count
// if there is none. With "Alarm", "Door" and "Wind", looking for "door" compares index 1 (equal,
// high becomes 1), then index 0 (greater, low becomes 1) and returns 1. Loading does not sort, so
// the table must already be in this order. A null entry counts as an empty name.
int SoundEntriesContainer::LowerBound(const char* name) const
{
    int low = 0, high = Entries.Size();
    while (low < high)
    {
        const int middle = (low + high) / 2;
        const char* middleName = Entries[middle] ? Entries[middle]->EntryName.GetTextSafe() : "";
        if (strcasecmp(name, middleName) > 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

SoundEntry* SoundEntriesContainer::Search(const char* name) const
{
    const int at = LowerBound(name);
    // LowerBound only says where the name would belong, so the entry there still has to be
    // compared. The index can also lie one past the end.
    if (at < Entries.Size() && Entries[at] && strcasecmp(name, Entries[at]->EntryName.GetTextSafe()) == 0)
        return Entries[at];
    return nullptr;
}

// The returned entry belongs to the container and can be deleted by RemoveAllSoundEntries once the
// mutex is free, so callers hold the mutex for as long as they use it.
SoundEntry* SoundEntriesContainer::FindEntry(const char* name, uint32_t flags)
{
    if (!name)
        return nullptr;
    ScopedCriticalSection lock(Mutex);
    // A set suffix lets a variant replace the plain entry. With the suffix "_night", a request for
    // "Wind" first looks for "Wind_night" and falls back to "Wind" if that does not exist.
    if (!(flags & FIND_SKIP_SUFFIX) && NameSuffix)
    {
        char composed[MAX_SUFFIXED_NAME + 1];
        const size_t nameLength = std::strlen(name), suffixLength = std::strlen(NameSuffix);
        // The buffer has one byte more than the limit for the terminator. A longer combination is
        // not cut short, which could hit the wrong entry; the plain name is used instead.
        if (nameLength + suffixLength <= MAX_SUFFIXED_NAME)
        {
            std::memcpy(composed, name, nameLength);
            // One byte more than the suffix length is copied, which brings the terminator along.
            std::memcpy(composed + nameLength, NameSuffix, suffixLength + 1);
            if (SoundEntry* entry = Search(composed))
                return entry;
        }
    }
    return Search(name);
}

bool SoundEntriesContainer::ListMatchesTags(const SoundEntrySoundList& list, const DynArray<NameString>* tags)
{
    if (!tags || list.Tags.Size() == 0)
        return true;
    // Every tag of the list must be among the requested ones, while extra requested tags do no
    // harm. A list tagged "rain" and "night" matches a request for "rain", "night" and "city", but
    // not one for "rain" alone. An empty request, unlike a null one, matches only lists without
    // tags.
    for (const NameString& tag : list.Tags)
        if (!tags->Contains(tag))
            return false;
    return true;
}

uint32_t SoundEntriesContainer::PlayEntry(const char* name, EntityAudioStub* stub, uint32_t channel,
                                          const DynArray<NameString>* tags, uint32_t extraFlags, float* volumeOut,
                                          float startDelay, float volumeMultiplier)
{
    if (!name)
        return 0;
    // These locals carry the result out of the locked block. The entry must not be touched after
    // it, as another thread may then delete it.
    SoundParamWrapper params;
    NameString soundName;
    int listIndex = 0;
    uint32_t chosen = 0, count = 0, remembered = 0;
    {
        ScopedCriticalSection lock(Mutex);
        // Disabled playback returns 0 quietly, before the lookup, so even an unknown name prints
        // no error.
        if (!SoundsPlayEnabled)
            return 0;
        const SoundEntry* entry = FindEntry(name);
        if (!entry)
        {
            GameConsole::PrintError(6, "SoundEntriesContainer: Attempt to play nonexistent sound entry %s !!!", name);
            return 0;
        }
        // A sound with a place in the world needs an emitter to take the position from. Only 2D
        // entries may play without a stub.
        if (!stub && !entry->Is2D)
        {
            GameConsole::PrintError(
                6, "SoundEntriesContainer: Attempt to play 3d sound entry %s without entity specified!!!", name);
            return 0;
        }
        // The first matching list wins, so the order of the lists matters: an untagged list placed
        // first hides all lists after it.
        const SoundEntrySoundList* list = nullptr;
        for (int i = 0; i < entry->Lists.Size() && !list; ++i)
            if (ListMatchesTags(entry->Lists[i], tags))
            {
                list = &entry->Lists[i];
                listIndex = i;
            }
        if (!list || list->Sounds.Size() == 0)
            return 0;
        // The caller gets the entry's own volume, without volumeMultiplier. On the earlier returns
        // the value is left untouched.
        if (volumeOut)
            *volumeOut = entry->Volume;
        count = static_cast<uint32_t>(list->Sounds.Size());
        remembered = list->RememberLastPlayed;
        // A stub chooses with knowledge of what it played last from this list, and without one the
        // draw is plainly random. The count is not zero here, because empty lists have returned
        // above, so the remainder is defined.
        chosen = stub ? stub->PickSoundIndex(name, listIndex, count, remembered)
                      : static_cast<uint32_t>(std::rand()) % count;
        // Keeps the index into Sounds valid even if the stub answers with one beyond the list.
        if (chosen >= count)
            chosen = 0;

        params.Volume = entry->Volume * volumeMultiplier;
        params.FrequencyRatio = entry->Pitch;
        params.Channel = channel;
        // A loop count of 0 means repeat without end, and 1 means play once.
        params.LoopCount = entry->Loop ? 0 : 1;
        params.StartDelay = startDelay;
        params.PlayedSoundsLimit = entry->PlayedSoundsLimit;
        params.EmitterSoundsLimit = entry->EmitterSoundsLimit;
        params.Flags = (entry->Is2D ? SOUNDSTARTFLAG_NOATTENUATION : 0u) |
                       (entry->Important ? SOUNDSTARTFLAG_IMPORTANT : 0u) | extraFlags |
                       (entry->True3D ? SOUNDSTARTFLAG_TRUE3D : 0u) | (entry->Streaming ? SOUNDSTARTFLAG_STREAMED : 0u);
        // Tests the combined flags and not Is2D, because extraFlags can switch attenuation off for
        // an entry that is otherwise 3D.
        if (params.Flags & SOUNDSTARTFLAG_NOATTENUATION)
            params.FullVolumeRange = params.ZeroVolumeRange = 0.0f;
        else
        {
            const float altitude = gGame.CameraController ? gGame.CameraController->GetSoundListenerAltitude() : 0.0f;
            // A negative range stands for the container's default. Zero is a real value and is
            // kept.
            const float minimum = entry->RangeMin >= 0.0f ? entry->RangeMin : DefaultRangeMin;
            const float maximum = entry->RangeMax >= 0.0f ? entry->RangeMax : DefaultRangeMax;
            if (entry->True3D)
            {
                params.FullVolumeRange = minimum;
                params.ZeroVolumeRange = maximum;
            }
            else
            {
                // The entry's ranges are taken as distances on the ground, while the listener
                // hangs above it, so they are lengthened to the slanted distance. A range of 30
                // with an altitude of 40 becomes 50. Without a camera controller the altitude is 0
                // and the ranges stay as they are. True3D entries skip this step.
                params.FullVolumeRange = std::sqrt(minimum * minimum + altitude * altitude);
                params.ZeroVolumeRange = std::sqrt(maximum * maximum + altitude * altitude);
            }
        }
        soundName = list->Sounds[static_cast<int>(chosen)];
    }
    if (stub)
    {
        // The choice is recorded before the sound is posted, so it counts as played whatever
        // PlaySound returns.
        stub->RememberPlayed(name, listIndex, chosen, count, remembered);
        return stub->PlaySound(soundName.GetTextSafe(), &params, name);
    }
    return (Engine ? *Engine : gSoundEngine).PlaySound(soundName.GetTextSafe(), &params, name);
}

SoundEngine& SoundEntriesContainer::GetSoundEngine() const { return Engine ? *Engine : gSoundEngine; }

uint32_t SoundEntriesContainer::PlaySoundEntry(const char* name, Entity* entity, uint32_t channel,
                                               const DynArray<NameString>* tags, uint32_t extraFlags, float* volumeOut,
                                               float startDelay, float volumeMultiplier)
{
    EntityAudioStub* stub = nullptr;
    if (entity)
    {
        // The multiplier is passed to the gameplay delegate as a variable, so the delegate can
        // change it for this entity before PlayEntry applies it to the entry's volume.
        if (EntityGameplayDelegate* gameplay = entity->GetGameplayDelegate())
            gameplay->GetSoundEntryVolumeMultiplier(name, volumeMultiplier);
        stub = entity->GetAudioStub();
    }
    return PlayEntry(name, stub, channel, tags, extraFlags, volumeOut, startDelay, volumeMultiplier);
}

bool SoundEntriesContainer::AddSoundEntry(const char* name, const SoundEntryParams* params)
{
    if (!name)
        return false;
    ScopedCriticalSection lock(Mutex);
    // Uses Search and not FindEntry, so the current suffix plays no part: "Wind" can be added even
    // while "Wind_night" exists and the suffix is "_night".
    if (Search(name))
    {
        GameConsole::PrintError(6, "Attempt to add sound entry with already existing name %s !!!", name);
        return false;
    }
    SoundEntry* entry = new SoundEntry();
    entry->EntryName = name;
    // Without parameters the entry keeps its defaults and has no lists, so playing it returns 0.
    // Streaming and the two sound limits are not among the parameters and keep their defaults as
    // well.
    if (params)
    {
        entry->Lists = params->Lists;
        entry->Volume = params->Volume;
        entry->RangeMin = params->RangeMin;
        entry->RangeMax = params->RangeMax;
        entry->Pitch = params->Pitch;
        entry->RandomDelay = params->RandomDelay;
        entry->RandomDelayVar = params->RandomVar;
        entry->Is2D = params->Attenuate;
        entry->Loop = params->Loop;
        entry->Important = params->Important;
        entry->True3D = params->True3D;
    }
    // Upper bound: after any equal names.
    int at = LowerBound(name);
    while (at < Entries.Size() && Entries[at] && strcasecmp(name, Entries[at]->EntryName.GetTextSafe()) == 0)
        ++at;
    // Inserting at the found place keeps the order that LowerBound depends on. From here on the
    // container owns the entry.
    Entries.Insert(at, entry);
    return true;
}

void SoundEntriesContainer::RemoveAllSoundEntries()
{
    ScopedCriticalSection lock(Mutex);
    // Pointers obtained earlier from FindEntry or GetEntry are dangling after this.
    for (SoundEntry* entry : Entries)
        delete entry;
    Entries.Reset();
}

void SoundEntriesContainer::LoadEntrySounds(const char* name, DynArray<NameString>* streamed)
{
    if (!name)
        return;
    // Names are collected under the mutex and posted after this function has released it. The copy
    // keeps them valid even if the entry is removed in between.
    DynArray<NameString> load;
    {
        ScopedCriticalSection lock(Mutex);
        const SoundEntry* entry = FindEntry(name);
        if (!entry)
            return;
        // Takes the sounds of all lists, whatever their tags, since the tags of later plays are
        // not known yet.
        for (const SoundEntrySoundList& list : entry->Lists)
        {
            // Sounds of streaming entries are not preloaded. Their names are given to the caller
            // if it passed an array, and skipped otherwise.
            if (!entry->Streaming)
                load.Append(list.Sounds);
            else if (streamed)
                streamed->Append(list.Sounds);
        }
    }
    SoundParamWrapper params;
    params.Flags |= SOUNDSTARTFLAG_JUSTLOAD;
    for (const NameString& sound : load)
        (Engine ? *Engine : gSoundEngine).PlaySound(sound.GetTextSafe(), &params, name);
}

void SoundEntriesContainer::LoadEntrySoundsWithPrefix(const char* prefix, DynArray<NameString>* streamed)
{
    if (!prefix)
        return;
    ScopedCriticalSection lock(Mutex);
    const size_t length = std::strlen(prefix);
    // The prefix comparison respects case while the array order ignores it, so the matches need
    // not be neighbours and the whole array is walked. An empty prefix matches every entry.
    // LoadEntrySounds takes the mutex again inside this loop.
    for (int i = 0; i < Entries.Size(); ++i)
        if (Entries[i] && std::strncmp(Entries[i]->EntryName.GetTextSafe(), prefix, length) == 0)
            LoadEntrySounds(Entries[i]->EntryName.GetTextSafe(), streamed);
}

void SoundEntriesContainer::SetSoundEntriesNameSuffix(const char* suffix)
{
    ScopedCriticalSection lock(Mutex);
    MemoryFree(NameSuffix);
    // Cleared at once, so a null suffix leaves no pointer to freed memory and FindEntry goes back
    // to plain names.
    NameSuffix = nullptr;
    if (suffix)
    {
        const size_t length = std::strlen(suffix);
        NameSuffix = static_cast<char*>(CountedMalloc(length + 1));
        std::memcpy(NameSuffix, suffix, length + 1);
    }
}

const char* SoundEntriesContainer::GetSoundEntriesNameSuffix()
{
    ScopedCriticalSection lock(Mutex);
    // The text belongs to the container and is freed by the next SetSoundEntriesNameSuffix, so a
    // caller must not keep the pointer beyond that.
    return NameSuffix;
}

void SoundEntriesContainer::EnableSoundsPlay(bool enable)
{
    ScopedCriticalSection lock(Mutex);
    // PlayEntry checks this only when a sound is started. Sounds already playing are not stopped
    // here, and preloading goes on as before.
    SoundsPlayEnabled = enable;
}

void SoundEntriesContainer::SetSoundEntriesDefaultRanges(float minimum, float maximum)
{
    ScopedCriticalSection lock(Mutex);
    // Read at each play for entries with a negative range, so a change affects later plays and not
    // sounds already started.
    DefaultRangeMin = minimum;
    DefaultRangeMax = maximum;
}

bool SoundEntriesContainer::IsSoundEntryLooped(const char* name)
{
    ScopedCriticalSection lock(Mutex);
    const SoundEntry* entry = FindEntry(name);
    return entry && entry->Loop;
}

bool SoundEntriesContainer::GetSoundEntryRandomTimeValues(const char* name, float& delay, float& variation)
{
    ScopedCriticalSection lock(Mutex);
    const SoundEntry* entry = FindEntry(name);
    // The two outputs stay untouched for an unknown entry, so callers should initialise them or
    // check the result.
    if (!entry)
        return false;
    delay = entry->RandomDelay;
    variation = entry->RandomDelayVar;
    return true;
}

float SoundEntriesContainer::GetEntryVolume(const char* name)
{
    ScopedCriticalSection lock(Mutex);
    const SoundEntry* entry = FindEntry(name);
    // An unknown entry gives 0, which cannot be told apart from an entry whose volume is 0.
    return entry ? entry->Volume : 0.0f;
}

NameString SoundEntriesContainer::GetGroupByTags(const char* name, const DynArray<NameString>& tags, int& listIndex)
{
    ScopedCriticalSection lock(Mutex);
    // Stays -1 when the entry is unknown or no list matches. This is how a caller tells such a
    // miss from a matching list whose Group is empty.
    listIndex = -1;
    const SoundEntry* entry = FindEntry(name);
    if (!entry)
        return NameString();
    // The same first-match rule as in PlayEntry, so for equal tags the index names the list that a
    // play would use.
    for (int i = 0; i < entry->Lists.Size(); ++i)
        if (ListMatchesTags(entry->Lists[i], &tags))
        {
            listIndex = i;
            return entry->Lists[i].Group;
        }
    return NameString();
}
