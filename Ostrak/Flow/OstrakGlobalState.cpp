/*
 * Registers the persistent members with the reflection, writes and reads the saved block through
 * that registration, and starts a new game. StartNewGame clears the old state first, then fills
 * GameSetup, derives the town from it and unlocks the start locations, so each step depends on the
 * one before. Deserialize lays stored values over the current ones and corrects the town name
 * afterwards. The lookups by location walk their record arrays from the front, and one trigger
 * test works on live entities.
 */
#include "Ostrak/Flow/OstrakGlobalState.h"

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RTTIPropertyObjects.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Scene/TriggerEntity.h"
#include "Engine/UI/StringReplacementContainer.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakGameEntityTemplate.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Data/OstrakRecordRegistration.h"
#include "Ostrak/Data/OstrakScenariosConfig.h"
#include "Ostrak/Flow/OstrakProfileRecordIO.h"

OstrakGlobalState gOstrakGlobalState;

namespace
{
// Flag word of the properties that only saved games carry.
constexpr uint32_t SAVED_FLAGS = 2;
// Room for a day of hourly illness samples.
constexpr int HOURS_PER_DAY = 24;
}  // namespace

OSTRAK_IMPLEMENT_EMBEDDED_CLASS(OstrakGlobalState, 3, "The persistent state of a running game")

void OstrakGlobalState::RegisterProperties(RTTIPropertyManager* m)
{
    // Registration decides what a save holds: a member that is not listed here, such as
    // CutsceneMode or HomeCarriesItemModifiers, is lost between sessions. A new persistent member
    // therefore needs an entry here as well as its declaration.
    typedef OstrakGlobalState C;
    m->AddMemberProperty<RTTIPropertyEmbeddedRecord<OstrakGameStateEntityContainer>>(
        "HomeEntities", &C::HomeEntities, 0, nullptr, "Stored states of the shelter's savable entities");
    m->AddMemberProperty<RTTIPropertyEmbeddedObject<OstrakInventoryContainer>>(
        "GlobalInventory", &C::GlobalInventory, 0, nullptr, "The shelter's common item store");
    m->AddMemberProperty<RTTIPropertyEmbeddedRecord<OstrakShelterState>>(
        "ShelterLocationState", &C::ShelterLocationState, 0, nullptr, "Revealed shelter rooms");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakUnlockLocationData>>(
        "UnlockedScavengeLocations", &C::UnlockedScavengeLocations, 0, nullptr, "Locations open to scavenging");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakWinterLocationData>>(
        "WinterLocationsData", &C::WinterLocationsData, 0, nullptr, "Winter's removals per location");
    m->AddMemberProperty<RTTIPropertyUnsigned>("CurrentDay", &C::CurrentDay, 0, nullptr, "Day of the war");
    m->AddNameStringProperty("TownName", &C::TownName, 0, nullptr, "The home scene of this game");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakScavengeLocationState>>(
        "ScavengeLocationStates", &C::ScavengeLocationStates, 0, nullptr, "Visited scavenge locations");
    m->AddFloatProperty("ScavengeTime", &C::ScavengeTime, 0, nullptr, "Time of the current scavenging night");
    m->AddBoolProperty("Victory", &C::Victory, 0, nullptr, "The war was survived");
    m->AddBoolProperty("Escaped", &C::Escaped, 0, nullptr, "The game ended by escaping");
    // Applies to the property registered directly before it, here Escaped, so the call must stay
    // behind that property when entries are moved or added.
    m->SetLastPropertyVersion(2);
    m->AddBoolProperty("KV1_AlternateVictory", &C::KV1_AlternateVictory, 0, nullptr,
                       "The story pack's alternate ending was reached");
    m->SetLastPropertyVersion(3);
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>(
        "ConstantGlobalItemModifiers", &C::ConstantGlobalItemModifiers, 0, nullptr,
        "Items whose influences apply to every character");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakLocationStateInfo>>(
        "LocationStates", &C::LocationStates, 0, nullptr, "Per location of the location pack");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyFloat>>(
        "Ilness Probability Table", &C::IllnessProbabilityTable, SAVED_FLAGS, nullptr,
        "Hourly illness probability of the current day");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyFloat>>(
        "Freeze Probability Table", &C::FreezeProbabilityTable, SAVED_FLAGS, nullptr,
        "Hourly freeze probability of the current day");
    m->AddBoolProperty("IsWinter", &C::IsWinter, SAVED_FLAGS, nullptr, "Winter rules are in force");
    m->AddBoolProperty("IsWinterEffects", &C::IsWinterEffects, SAVED_FLAGS, nullptr, "Winter scene effects shown");
    m->AddMemberProperty<RTTIPropertyEmbeddedObject<OstrakGameSetup>>("GameSetup", &C::GameSetup, SAVED_FLAGS,
                                                                      nullptr, "The chosen scenario");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakRadioChannelData>>(
        "FmChannels", &C::FmChannels, 0, nullptr, "Per radio channel: events heard");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakRadioChannelData>>(
        "AmChannels", &C::AmChannels, 0, nullptr, "Per radio channel: its name as text");
    m->AddIntProperty("LogCounter", &C::LogCounter, SAVED_FLAGS, nullptr, "Radio events heard so far");
    m->AddIntProperty("LastUnlockedLocationGroup", &C::LastUnlockedLocationGroup, SAVED_FLAGS, nullptr,
                      "Highest location group unlocked");
    m->AddFloatProperty("LastDayOverallState", &C::LastDayOverallState, 0, nullptr,
                        "The shelter's overall state at the end of the last day");
    m->AddFloatProperty("AverageDepression", &C::AverageDepression, 0, nullptr, "Kept for saved data");
    m->AddBoolProperty("Finished", &C::Finished, 0, nullptr, "The game has ended");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakLayerVisibilityData>>(
        "LayerVisibilityData", &C::LayerVisibilityData, SAVED_FLAGS, nullptr, "Layers imposed at day begin");
    m->SetLastPropertyVersion(3);
    m->AddBoolProperty("FirstDayAfterMemoryHole", &C::FirstDayAfterMemoryHole, SAVED_FLAGS, nullptr,
                       "First day after skipped days");
    m->SetLastPropertyVersion(3);
    m->AddIntProperty("KV1_BriselCure", &C::KV1_BriselCure, SAVED_FLAGS, nullptr, "Story-pack counter");
    m->SetLastPropertyVersion(3);
    m->AddIntProperty("KV1_BriselFeed", &C::KV1_BriselFeed, SAVED_FLAGS, nullptr, "Story-pack counter");
    m->SetLastPropertyVersion(3);
}

OstrakGlobalState::OstrakGlobalState() { IllnessProbabilityTable.SetMaxSize(HOURS_PER_DAY); }

void OstrakGlobalState::FixUpAfterLoad()
{
    // Compared as a whole name; a town with other text is kept. The main parameters must already
    // hold their default home when a save is read.
    if (TownName == NameString("Central Europe"))
        TownName = gOstrakMainParams.HACKDefaultHomeSceneName;
}

char* OstrakGlobalState::Serialize(uint32_t& size) { return OstrakProfileRecordIO::Serialize(*this, size); }

bool OstrakGlobalState::Deserialize(const char* data, uint32_t size)
{
    if (!data)
        return false;
    const uint32_t used = SolidDeserialize(data, data + size, 0);
    // The block must be used up exactly: if 480 of 500 bytes describe a state, the 20 left over
    // make the call fail. FixUpAfterLoad is skipped then, and the caller is left with a mixture of
    // old and new values.
    if (used == RTTI_READ_FAILED || used != size)
        return false;
    FixUpAfterLoad();
    return true;
}

void OstrakGlobalState::Clear(bool publish)
{
    HomeEntities.Clear();
    ScavengeLocationStates.Reset();
    GlobalInventory.Elements.Reset();
    UnlockedScavengeLocations.Reset();
    WinterLocationsData.Reset();
    ConstantGlobalItemModifiers.Reset();
    // Goes together with the emptied home records and item list: with no stored entities left,
    // none can carry modifiers from a save.
    HomeCarriesItemModifiers = false;
    LocationStates.Reset();
    LayerVisibilityData.Reset();
    CurrentDay = 0;
    ScavengeTime = 0.0f;
    Finished = false;
    IsWinter = false;
    GameSetup.Reset();
    // Reads CurrentDay after it was zeroed, so the text shows 0; without publish the text
    // parameter is not touched.
    if (publish)
        gDefaultReplacementContainer.AddInt(NameString("DayOfWar"), CurrentDay);
    TownName = NameString();
}

void OstrakGlobalState::StartNewGame(bool apply, const OstrakGameSetup* setup)
{
    // Resets GameSetup too, so setup must not point at this object's own GameSetup: it would be
    // reset before CopyFrom reads it. With apply false the setup stays reset and the town empty.
    Clear(true);
    if (apply)
    {
        if (setup)
            GameSetup.CopyFrom(*setup);
        else
            GameSetup.Setup(NameString(OstrakGameSetup::STORY_SCENARIO));
        const OstrakScenarioDef* scenario = GameSetup.Scenario;
        if (scenario && scenario->HomeSceneName.GetText())
            TownName = scenario->HomeSceneName;
        else
            TownName = gOstrakMainParams.HACKDefaultHomeSceneName;
        // Tested by the scenario's name and not by a missing setup, so a prepared setup for the
        // story gets the story's shelter too. It overrides the town picked just above.
        if (GameSetup.Info.ScenarioName == NameString(OstrakGameSetup::STORY_SCENARIO))
        {
            // The story's own shelter; a data set without that scene keeps
            // the scenario's (or the default) home, so the new game still
            // reaches a shelter instead of a scene that cannot load.
            const char* storyHome = "!CURRENT/KARVESS_1/0_home_shelter_tenement_house";
            if (FileSystem::FileExists(storyHome, "BinaryScene", "scenes"))
                TownName = NameString(storyHome);
            else
                GameConsole::PrintWarning(0, "The story's shelter scene %s is missing; the story starts in %s",
                                          storyHome, TownName.GetTextSafe());
        }
    }
    // Has to follow the setup step, because the start locations come from GameSetup, and Clear,
    // because their unlock day is taken from CurrentDay, which is 0 here.
    ResetUnlockedLocations(true);
    LastUnlockedLocationGroup = 0;
    Escaped = false;
    KV1_AlternateVictory = false;
    CutsceneMode = false;
}

void OstrakGlobalState::ResetUnlockedLocations(bool unlockStart)
{
    UnlockedScavengeLocations.Reset();
    if (!unlockStart)
        return;
    for (int i = 0; i < GameSetup.GetLocationCount(); ++i)
    {
        const OstrakScavengeLocationEntry* entry = GameSetup.GetLocationNameAt(uint32_t(i));
        // Null entries are skipped. With locations in groups 0, 0, 1 and 2 the first two are
        // unlocked; a name that appears twice is stored once, since UnlockLocation refuses
        // duplicates.
        if (entry && entry->Group == 0)
            UnlockLocation(entry->Name, 0);
    }
}

bool OstrakGlobalState::IsLocationUnlocked(const NameString& location) const
{
    return IsLocationUnlocked(location, nullptr);
}

bool OstrakGlobalState::IsLocationUnlocked(const NameString& location, uint32_t* unlockedOnDay) const
{
    for (const OstrakUnlockLocationData& entry : UnlockedScavengeLocations)
        if (entry.Location == location)
        {
            if (unlockedOnDay)
                *unlockedOnDay = entry.UnlockedOnDay;
            return true;
        }
    // Start locations are also stored with day 0, so a caller tells listed from unlisted by the
    // return value and not by the day.
    if (unlockedOnDay)
        *unlockedOnDay = 0;
    return false;
}

void OstrakGlobalState::UnlockLocation(const NameString& location, uint32_t daysAgo)
{
    if (IsLocationUnlocked(location))
        return;
    OstrakUnlockLocationData entry;
    entry.Location = location;
    // On day 5 with daysAgo 2 the stored day is 3. Both values are unsigned, so daysAgo must not
    // be greater than CurrentDay, or the difference wraps round to a huge number.
    entry.UnlockedOnDay = CurrentDay - daysAgo;
    UnlockedScavengeLocations.Add(entry);
}

bool OstrakGlobalState::IsEntityInTrigger(const char* triggerName, const char* entityName)
{
    Entity* trigger = gEntityManager.FindEntityByName(triggerName);
    Entity* entity = gEntityManager.FindEntityByName(entityName);
    // The type test guards the cast to TriggerEntity below; a trigger name that belongs to another
    // kind of entity gives false, like a missing one.
    if (!entity || !trigger || !TemplateRegister::GetInstance().IsA(trigger->GetTypeId(), ENTITY_TRIGGER))
        return false;
    const TriggerEntity* volume = static_cast<const TriggerEntity*>(trigger);
    for (int i = 0; i < volume->GetEntitiesInsideCount(); ++i)
    {
        if (volume->GetEntityInside(i) != entity)
            continue;
        // Tags are read through OstrakGameEntity, so the type is tested before the cast. An entity
        // of another type counts as inside without a tag check.
        if (TemplateRegister::GetInstance().IsA(entity->GetTypeId(), OSTRAK_ENTITY_GAMEENTITY) &&
            static_cast<OstrakGameEntity*>(entity)->HasTag(NameString("Dead")))
            return false;
        return true;
    }
    return false;
}

// Points into LocationStates, so the result must not be kept across a change of that array.
OstrakLocationStateInfo* OstrakGlobalState::FindLocationStateInfo(const NameString& sceneName)
{
    for (OstrakLocationStateInfo& state : LocationStates)
        if (state.Config.SceneName == sceneName)
            return &state;
    return nullptr;
}

OstrakWinterLocationData* OstrakGlobalState::GetWinterLocationData(const NameString& location, bool create)
{
    for (OstrakWinterLocationData& data : WinterLocationsData)
        if (data.Location == location)
            return &data;
    if (!create)
        return nullptr;
    OstrakWinterLocationData data;
    data.Location = location;
    WinterLocationsData.Add(data);
    // The local record ends with this call, so the address returned is the array element's; the
    // caller's edits then reach the saved data. It must not be kept once the array changes again.
    return &WinterLocationsData[WinterLocationsData.Size() - 1];
}

const DynArray<OstrakItemPriceChangeRule>* OstrakGlobalState::GetItemPriceChangeRules() const
{
    // The address of a member inside GameSetup, so it is never null; after Clear it refers to
    // whatever the reset setup holds.
    return &GameSetup.Timeline.ItemPriceChangeRules;
}
