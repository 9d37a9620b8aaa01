/*
 * Describes the sound configuration to the property system and looks up gameplay sounds and music
 * tracks by name. Entries and tracks are held by value in their arrays, while the four default
 * music lists hold only names. Both Find methods scan from the front and return a pointer into the
 * array, or null without logging. Such a pointer holds only until the array is cleared or filled
 * again, so callers should look the name up anew after a reload.
 */
#include "Ostrak/Flow/OstrakSoundParams.h"

#include "Core/ClassFactory.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"

namespace
{
// Flag word of the configuration's arrays.
constexpr uint32_t CONFIG_ARRAY_FLAGS = 0x100000;
}  // namespace

RTTI_IMPLEMENT_RECORD(OstrakSoundParamsEntry, "A gameplay sound and the noise it makes")

void OstrakSoundParamsEntry::RegisterProperties(RTTIPropertyManager* m)
{
    // The short alias keeps the member pointers below readable. The quoted names are separate from
    // the C++ member names: "SFX repeat time", for instance, fills SFXRepeatTime, so renaming a
    // member does not require a new quoted name.
    typedef OstrakSoundParamsEntry C;
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "Key of the entry");
    m->AddNameStringProperty("Tag", &C::Tag, 0, nullptr, "Tag of the noise event");
    m->AddFloatProperty("Range", &C::Range, 0, nullptr, "How far the noise carries");
    m->AddFloatProperty("Duration", &C::Duration, 0, nullptr, "How long the noise lasts");
    m->AddBoolProperty("Visible", &C::Visible, 0, nullptr, "Shown for a dweller's noise");
    m->AddBoolProperty("VisibleFromEnemy", &C::VisibleFromEnemy, 0, nullptr, "Shown for an enemy's noise");
    m->AddBoolProperty("VisibleFromEverybody", &C::VisibleFromEverybody, 0, nullptr, "Shown for anybody's noise");
    m->AddFloatProperty("SFX repeat time", &C::SFXRepeatTime, 0, nullptr, "Repeat interval of the noise event");
    m->AddNameStringProperty("SoundTableEntryName", &C::SoundTableEntryName, 0, nullptr,
                             "Sound played when the caller names none");
}

RTTI_IMPLEMENT_RECORD(OstrakMusicParamsEntry, "A music track")

void OstrakMusicParamsEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakMusicParamsEntry C;
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "Key of the entry");
    m->AddBoolProperty("Loop", &C::Loop, 0, nullptr, "Repeats until stopped");
    m->AddFloatProperty("Volume", &C::Volume, 0, nullptr, "Playback volume");
    m->AddNameStringProperty("FileName", &C::FileName, 0, nullptr, "The music file");
    // This count and "Last played" below work as a pair: one is the permitted number of
    // occurrences, the other the length of the stretch of plays in which they are counted.
    m->AddIntProperty("Occurrence limit in last played", &C::OccurrenceLimitInLastPlayed, 0, nullptr,
                      "Times the track may occur in the recent plays");
    m->AddIntProperty("Last played", &C::LastPlayed, 0, nullptr, "How many recent plays are examined");
}

RTTIPropertyManager* OstrakSoundParams::GetPropertyManager() const { return BuildPropertyManager(); }
// The registration is written out here, with RTTIPropertiesBase as the named base and (void)0
// where a base class's property manager could be built first. The properties therefore come from
// RegisterProperties below alone.
RTTI_IMPLEMENT_BUILDER(OstrakSoundParams, (void)0, "RTTIPropertiesBase", "Ostrak Sound Config",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "RTTIPropertiesBase",
                            &RTTIRegistration::CreateForFactory<OstrakSoundParams>),
                        manager->CreateFunction = &RTTIRegistration::Create<OstrakSoundParams>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakSoundParams>))

void OstrakSoundParams::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakSoundParams C;
    typedef RTTIPropertyDynarray<RTTIPropertyNameString> Names;
    // The elements are embedded objects, not pointers, so the array itself creates and destroys
    // them.
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakSoundParamsEntry>>(
        "Entries", &C::Entries, CONFIG_ARRAY_FLAGS, nullptr, "Gameplay sound entries");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakMusicParamsEntry>>(
        "Music", &C::Music, CONFIG_ARRAY_FLAGS, nullptr, "Music tracks");
    m->AddMemberProperty<Names>("Scavenge default music entries", &C::ScavengeDefaultMusicEntries,
                                CONFIG_ARRAY_FLAGS, nullptr, "Music of locations without their own");
    m->AddMemberProperty<Names>("Shelter default music entries", &C::ShelterDefaultMusicEntries, CONFIG_ARRAY_FLAGS,
                                nullptr, "Shelter music in ordinary times");
    m->AddMemberProperty<Names>("Shelter winter music entries", &C::ShelterWinterMusicEntries, CONFIG_ARRAY_FLAGS,
                                nullptr, "Shelter music in winter");
    m->AddMemberProperty<Names>("Shelter cheerful music entries", &C::ShelterCheerfulMusicEntries,
                                CONFIG_ARRAY_FLAGS, nullptr, "Shelter music while spirits are high");
}

// Each array has to be named here. A newly added one that is left out would keep its old content
// when the configuration is cleared.
void OstrakSoundParams::Clear()
{
    Entries.Reset();
    Music.Reset();
    ScavengeDefaultMusicEntries.Reset();
    ShelterDefaultMusicEntries.Reset();
    ShelterWinterMusicEntries.Reset();
    ShelterCheerfulMusicEntries.Reset();
}

void OstrakSoundParams::CollectResourceNames(DynArray<NameString>& names)
{
    // The names are added to what the caller's list already holds; the list is not emptied first.
    // Gameplay sound entries contribute nothing.
    for (const OstrakMusicParamsEntry& track : Music)
        names.Add(track.FileName);
}

const OstrakSoundParamsEntry* OstrakSoundParams::FindEntry(const NameString& name) const
{
    // The loop variable must stay a reference: with a copy, the returned address would point to a
    // local that is gone on return.
    for (const OstrakSoundParamsEntry& entry : Entries)
        if (entry.Name == name)
            return &entry;
    return nullptr;
}

const OstrakMusicParamsEntry* OstrakSoundParams::FindMusicEntry(const NameString& name) const
{
    // A miss is silent here too, so the caller has to test for null before it reads the volume or
    // the file name.
    for (const OstrakMusicParamsEntry& track : Music)
        if (track.Name == name)
            return &track;
    return nullptr;
}

OstrakSoundParams gOstrakSoundParams;
