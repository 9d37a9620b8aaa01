/*
 * Describes a scavenge location and its nested records to the property system, loads one location
 * by scene name and answers lookups on it. OnAfterDeserialize joins the random and the name-only
 * scene versions into AllVersions, with the random ones first. That order lets an index from
 * PickRandomVersionIndex, drawn from SceneVersions alone, be used directly in GetVersion.
 * Character sets and character details are found by name. The lookups return pointers into the
 * lists they search, so these must not be kept after the lists are emptied or refilled.
 */
#include "Ostrak/Data/OstrakLocationConfig.h"

#include "Core/ClassFactory.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RandomSeed.h"
#include "Ostrak/Data/OstrakConfigBase.h"
#include "Ostrak/Data/OstrakRecordRegistration.h"

namespace
{
// A pointer to constants does not convert to void* by itself, so the conversion goes through const
// void* and then drops const. The tables stay constant and may only be read through the result.
void* Names(const char* const* names) { return const_cast<void*>(static_cast<const void*>(names)); }
}  // namespace

OSTRAK_IMPLEMENT_VERSIONED_RECORD(OstrakLocationVersionDef, 2, "One scene version of a location")

void OstrakLocationVersionDef::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakLocationVersionDef C;
    m->AddNameStringProperty("VersionName", &C::VersionName, 0, nullptr, "Key of the version");
    m->AddNameStringProperty("LootGeneratorName", &C::LootGeneratorName, 0, nullptr, "Loot generator filling it");
    m->AddNameStringProperty("CharacterSetName", &C::CharacterSetName, 0, nullptr, "Its character set");
    m->AddNameStringProperty("InitialSetupName", &C::InitialSetupName, 0, nullptr, "Initial setup for scripts");
    m->AddNameStringProperty("Big description", &C::BigDescription, 0, nullptr, "Replaces the long description");
    m->AddNameStringProperty("Version Title", &C::VersionTitle, 0, nullptr, "Title of the version");
    // Covers Version Title alone; DisplayGamepadCombatUI gets its own mark at the end, and the
    // entries between them have none.
    m->SetLastPropertyVersion(2);
    m->AddNameStringProperty("Description", &C::Description, 0, nullptr, "Replaces the description");
    m->AddNameStringProperty("Spoken comment", &C::SpokenComment, 0, nullptr, "Replaces the spoken comment");
    m->AddNameStringProperty("Ambient entry name", &C::AmbientEntryName, 0, nullptr, "Replaces the ambience");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("Music list", &C::MusicList, 0x100000,
                                                                        nullptr, "Music of this version");
    m->AddBoolProperty("DisplayGamepadCombatUI", &C::DisplayGamepadCombatUI, 0, nullptr,
                       "Show the controller's combat controls");
    m->SetLastPropertyVersion(2);
}

RTTI_IMPLEMENT_RECORD(OstrakLocationCharacterSpawnDef, "A character a set may spawn")

void OstrakLocationCharacterSpawnDef::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakLocationCharacterSpawnDef C;
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("Characters", &C::Characters, 0x100000,
                                                                        nullptr, "Candidate character entities");
    m->AddFloatProperty("OccuranceProbability", &C::OccuranceProbability, 0, nullptr, "Chance that it spawns");
    m->AddNameStringProperty("SpawnerGroupName", &C::SpawnerGroupName, 0, nullptr, "Spawner group placing it");
}

// ThreatLevel stores the position in this table, so "Harmless" is 0 and "Danger" is 2. The nullptr
// ends the table, as no count is passed with it.
const char* const OstrakLocationCharacterInfoDef::ThreatLevelNames[] = {"Harmless", "Cautious", "Danger", nullptr};

RTTI_IMPLEMENT_RECORD(OstrakLocationCharacterInfoDef, "What the player is told of a character")

void OstrakLocationCharacterInfoDef::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakLocationCharacterInfoDef C;
    m->AddNameStringProperty("EntityName", &C::EntityName, 0, nullptr, "The character entity's name");
    m->AddBoolProperty("PlacedOnScene", &C::PlacedOnScene, 0, nullptr, "Stands in the scene itself");
    m->AddBoolProperty("Trader", &C::Trader, 0, nullptr, "Trades with the player");
    m->AddEnumProperty("ThreatLevel", &C::ThreatLevel, PROP_HASVALUENAMES, Names(ThreatLevelNames),
                       "How dangerous the character is");
}

RTTI_IMPLEMENT_RECORD(OstrakLocationCharacterSetDef, "Characters that may populate a location")

void OstrakLocationCharacterSetDef::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakLocationCharacterSetDef C;
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "Key of the set");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakLocationCharacterSpawnDef>>(
        "CharacterSpawnList", &C::CharacterSpawnList, 0x100000, nullptr, "The characters it may spawn");
    // This list is not parallel to CharacterSpawnList. Its entries are matched by EntityName in
    // FindCharacterInfo, so the two lists may differ in order and length.
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakLocationCharacterInfoDef>>(
        "CharacterAdditionalInfo", &C::CharacterAdditionalInfo, 0, nullptr, "What is known of its characters");
}

OSTRAK_IMPLEMENT_CONFIG_CLASS(OstrakLocationConfig, 3, "The configuration of one scavenge location")

void OstrakLocationConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakLocationConfig C;
    m->AddNameStringProperty("SceneName", &C::SceneName, 2, nullptr, "The scene's name");
    m->AddNameStringProperty("Description", &C::Description, 0, nullptr, "Key of the description");
    m->AddNameStringProperty("Big description", &C::BigDescription, 0, nullptr, "Key of the long description");
    m->AddNameStringProperty("Short description", &C::ShortDescription, 0, nullptr, "Key of the short description");
    m->AddNameStringProperty("Spoken comment", &C::SpokenComment, 0, nullptr, "Comment spoken about it");
    m->AddColorProperty("FOV Summer Darken Color", &C::FOVSummerDarkenColor, 0, nullptr, "Night overlay, summer");
    m->AddColorProperty("FOV Winter Darken Color", &C::FOVWinterDarkenColor, 0, nullptr, "Night overlay, winter");
    m->AddFloatProperty("Scavenge Time", &C::ScavengeTime, 0, nullptr, "Scavenging time of the location");
    m->AddNameStringProperty("Characters Layer", &C::CharactersLayer, 0, nullptr, "Layer of its characters");
    m->AddNameStringProperty("Ambient entry name", &C::AmbientEntryName, 0, nullptr, "Its ambient sound entry");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakLocationCharacterSetDef>>(
        "CharacterSets", &C::CharacterSets, 0, nullptr, "Character sets a version may name");
    // Both version lists have the same element type and are kept apart so that the random pick can
    // leave out the second one. Exchanging the member pointers would compile and would let
    // name-only versions be picked.
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakLocationVersionDef>>(
        "SceneVersions", &C::SceneVersions, 0, nullptr, "Versions picked at random");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakLocationVersionDef>>(
        "AdditionalSceneVersions", &C::AdditionalSceneVersions, 0, nullptr, "Versions chosen only by name");
    // Version 3 goes to AdditionalSceneVersions and version 2 to the property after it: marks need
    // not rise in order, but the class version above has to cover the highest.
    m->SetLastPropertyVersion(3);
    m->AddBoolProperty("DisplayGamepadCombatUI", &C::DisplayGamepadCombatUI, 0, nullptr,
                       "Show the controller's combat controls");
    m->SetLastPropertyVersion(2);
}

bool OstrakLocationConfig::Load(const NameString& sceneName)
{
    const char* name = sceneName.GetText();
    // The tests run left to right, so a null text is never dereferenced and an empty name never
    // reaches the file loader. In both cases Loaded becomes false; otherwise a non-zero result
    // from the loader counts as success.
    Loaded = name && *name && OstrakLoadSolidFile(*this, name, "scenes") != 0;
    // SceneName is also a property of the file, so it is set after loading to make the requested
    // name win over a stored one. It is set after a failed load too.
    SceneName = sceneName;
    return Loaded;
}

void OstrakLocationConfig::OnAfterDeserialize(uint32_t flags)
{
    RTTIPropertiesBase::OnAfterDeserialize(flags);
    // Emptied first, so that a second pass over the same object rebuilds the list instead of
    // appending every version again.
    AllVersions.Reset();
    // AllVersions holds copies, so later changes to SceneVersions do not reach it. With three
    // random and two name-only versions, indices 0 to 2 are the random ones and 3 to 4 the others.
    for (const OstrakLocationVersionDef& version : SceneVersions)
        AllVersions.Add(version);
    for (const OstrakLocationVersionDef& version : AdditionalSceneVersions)
        AllVersions.Add(version);
}

// Empties the lists but leaves Loaded and SceneName as they are. PickRandomVersionIndex still
// returns -1 afterwards, because it also checks the size of SceneVersions.
void OstrakLocationConfig::Clear()
{
    SceneVersions.Reset();
    AdditionalSceneVersions.Reset();
    AllVersions.Reset();
    CharacterSets.Reset();
}

const OstrakLocationVersionDef* OstrakLocationConfig::GetVersion(int32_t index) const
{
    // Any index outside the joined list gives nullptr, including the -1 that
    // PickRandomVersionIndex returns, so its result can be passed on unchecked as long as the
    // pointer is tested.
    return index >= 0 && index < AllVersions.Size() ? &AllVersions[index] : nullptr;
}

int32_t OstrakLocationConfig::PickRandomVersionIndex() const
{
    // The size test also protects the remainder below from a division by zero. Nothing is drawn
    // from the generator on this path.
    if (!Loaded || SceneVersions.Size() == 0)
        return -1;
    // The remainder maps the draw onto the list: with three versions, a draw of 10 gives 10 % 3 =
    // 1. The method is const, yet each draw advances the shared gRandomSeed and so affects later
    // users of it.
    return int32_t(gRandomSeed.MultiplyCarryRandom() % uint32_t(SceneVersions.Size()));
}

// Compares names from the front, so the first of several sets with the same name is returned, and
// nullptr if none matches.
const OstrakLocationCharacterSetDef* OstrakLocationConfig::FindCharacterSet(const NameString& name) const
{
    for (const OstrakLocationCharacterSetDef& set : CharacterSets)
        if (set.Name == name)
            return &set;
    return nullptr;
}

// Searches only the set passed in and not the object's own lists. It takes a reference, so a
// nullptr from FindCharacterSet must be handled before the call, and the result is valid only as
// long as that set is.
const OstrakLocationCharacterInfoDef* OstrakLocationConfig::FindCharacterInfo(const OstrakLocationCharacterSetDef& set,
                                                                              const NameString& entityName)
{
    for (const OstrakLocationCharacterInfoDef& info : set.CharacterAdditionalInfo)
        if (info.EntityName == entityName)
            return &info;
    return nullptr;
}
