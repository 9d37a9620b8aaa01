// The global state's game-wide bookkeeping: location states and unlocking,
// the day-number message and the seasons, the daily changes of the town
// (winter damage and vanishing loot), the shelter items' constant
// modifiers and the shelter's statistics.
#include "Ostrak/Flow/OstrakGlobalState.h"

#include "Core/GameConsole.h"
#include "Core/MiddlePivotQuickSort.h"
#include "Core/RandomSeed.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/UI/StringReplacementContainer.h"
#include "Engine/UI/UIProperties.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakScenariosConfig.h"
#include "Ostrak/Data/OstrakWinterConfig.h"
#include "Ostrak/Entities/OstrakGameEntityTemplate.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakScenePreprocessor.h"
#include "Ostrak/Visits/OstrakDiary.h"

namespace
{
// The diary's stamp for the first day of winter.
constexpr uint32_t WINTER_BEGINS_STAMP = 37;
// Parameters written by modifiers keep their level.
constexpr int32_t KEEP_LEVEL = OstrakItemEntity::KEEP_LEVEL;

// Null and entities of other types both give null, so this one test is enough before the static
// cast.
OstrakItemEntity* AsItemEntity(Entity* entity)
{
    if (!entity || !TemplateRegister::GetInstance().IsA(entity->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY))
        return nullptr;
    return static_cast<OstrakItemEntity*>(entity);
}

// Languages whose day message is one built sentence instead of a number
// and a word: Japanese, Chinese, Korean and the "Ancient" slot.
bool BuildsDaySentence(uint32_t language) { return language == 6 || language == 7 || language == 10 || language == 11; }

// A sign of 1 adds the item's modifiers and -1 takes them off again: a modifier of 5 on a value of
// 20 gives 25, and with -1 the 25 goes back to 20.
void AddConstantModifiers(OstrakItemEntity* entity, const OstrakItemElementConfig& definition, float sign)
{
    // Writing a parameter or solving its dependencies can end the entity's life, so the pointer is
    // tested before each round and again between the two calls.
    SafePointer<OstrakItemEntity> alive(entity);
    for (const OstrakShelterItemParameterModifier& modifier : definition.ParamModifiers)
    {
        if (!alive.Get())
            return;
        if (modifier.ParameterType != OstrakShelterItemParameterModifier::TYPE_CONSTANT)
            continue;
        const float value = entity->GetParameterValue(modifier.ParameterName);
        entity->SetParameterValue(modifier.ParameterName, KEEP_LEVEL, value + sign * modifier.Value);
        if (alive.Get())
            entity->SolveParameterDependency(false);
    }
}

// A winter record goes before the pivot when neither count, compared
// unsigned, is above 0 read as a signed value.
bool WinterRecordBefore(const OstrakWinterLocationData& record, const OstrakWinterLocationData& pivot)
{
    const uint32_t larger = record.RemovedChoppingComponents > pivot.RemovedChoppingComponents
                                ? record.RemovedChoppingComponents
                                : pivot.RemovedChoppingComponents;
    return static_cast<int32_t>(larger) <= 0;
}
}  // namespace

// ---------------------------------------------------------------------------
// Locations

void OstrakGlobalState::UnlockLocationGroup(uint32_t group)
{
    if (group > static_cast<uint32_t>(LastUnlockedLocationGroup))
        LastUnlockedLocationGroup = static_cast<int32_t>(group);
    for (int i = 0; i < GameSetup.GetLocationCount(); ++i)
    {
        const OstrakScavengeLocationEntry* entry = GameSetup.GetLocationNameAt(uint32_t(i));
        if (entry && entry->Group == group)
            UnlockLocation(entry->Name, 0);
    }
}

// The states have to be complete before the rules are sized, because each total runs over all
// locations.
void OstrakGlobalState::InitLocationStates()
{
    for (int i = 0; i < GameSetup.GetLocationCount(); ++i)
        if (const OstrakScavengeLocationEntry* entry = GameSetup.GetLocationNameAt(uint32_t(i)))
            AddLocationState(*entry);
    // Custom games size their vanish rules by the loot now placed.
    DynArray<int64_t> matching;
    // One total per rule, in the order of the rules, and 0 when nothing matches, so that a
    // position in the list stands for the same rule in both.
    for (const OstrakVanishItemRule& rule : GameSetup.Timeline.VanishItemRules)
    {
        int64_t total = 0;
        for (const OstrakLocationStateInfo& state : LocationStates)
            total += static_cast<int64_t>(state.GetValueOfItemsWithTags(rule.ItemTags));
        matching.Add(total);
    }
    GameSetup.ComputeVanishItemValues(matching);
}

// A location that already has a state is left as it is, so going through the setup again neither
// duplicates nor resets it.
void OstrakGlobalState::AddLocationState(const OstrakScavengeLocationEntry& entry)
{
    if (FindLocationStateInfo(entry.Name))
        return;
    OstrakLocationStateInfo state(entry.Name, NameString());
    state.SetVersionByName(entry.LocationVersionName, OstrakLocationStateInfo::VERSION_NORMAL);
    state.SetVersionByName(entry.AlternateLocationVersionName, OstrakLocationStateInfo::VERSION_ALTERNATE);
    state.Group = entry.Group;
    // Refreshed only after both versions and the group are set, and before the state is copied
    // into the list.
    state.Refresh();
    LocationStates.Add(state);
}

// For a scene given by name alone: there is no setup entry, so the group keeps its default and
// only the normal version is set.
void OstrakGlobalState::AddSceneLocationState(const NameString& sceneName)
{
    if (FindLocationStateInfo(sceneName))
        return;
    OstrakLocationStateInfo state(sceneName, NameString());
    state.SetVersionByName(NameString(), OstrakLocationStateInfo::VERSION_NORMAL);
    state.Refresh();
    LocationStates.Add(state);
}

// An index out of range gives null. The pointer goes into the array, so it must not be held while
// states are added.
OstrakLocationStateInfo* OstrakGlobalState::GetLocationStateAt(int index)
{
    return index >= 0 && index < LocationStates.Size() ? &LocationStates[index] : nullptr;
}

// ---------------------------------------------------------------------------
// Days and seasons

void OstrakGlobalState::ShowDayNumberMessage(int32_t day)
{
    if (day < 0)
        day = static_cast<int32_t>(CurrentDay + 1);
    CurrentDay = static_cast<uint32_t>(day);
    gDefaultReplacementContainer.AddInt(NameString("DayOfWar"), day);
    const uint32_t language = gStringManager ? gStringManager->GetCurrentLanguage() : uint32_t(LANGUAGE_ENGLISH);
    if (BuildsDaySentence(language))
    {
        StringReplacementContainer parameters;
        parameters.AddInt(NameString("Day"), day);
        const char16_t* text =
            gStringManager ? gStringManager->GetStringForLanguage("UI/DayNumber", 2, 2, LANGUAGE_CURRENT, nullptr,
                                                                  true, true)
                           : nullptr;
        DynArray<char16_t> built;
        // A missing text becomes an empty sentence instead of a null pointer.
        parameters.Substitute(built, text ? text : u"");
        // The buffer is handed on as a plain character pointer, so it needs its own terminator.
        built.Add(0);
        // Emptied because the sentence already holds the number; a number from an earlier message
        // would otherwise stand beside it.
        gUIProperties.SetWideText(NameString("GameFlowMessage_DayOfWar"), u"");
        gUIProperties.SetWideText(NameString("GameFlowMessage_Day"), built.GetData());
    }
    else
    {
        gUIProperties.SetInt("GameFlowMessage_DayOfWar", day);
        gUIProperties.SetLocalizedText(NameString("GameFlowMessage_Day"), NameString("UI/Day"));
    }
}

// Both changes of season are recognised by comparing with the old IsWinter, so the flag is written
// last. Setting winter twice therefore stamps the diary once, and setting summer twice removes
// items once.
void OstrakGlobalState::SetWinter(bool winter, bool effects)
{
    if (!winter && IsWinter)
        gOstrakScenePreprocessor.RemoveItemsAfterWinter();
    else if (winter && !IsWinter)
        gOstrakDiary.LogStamp(gOstrakScene ? gOstrakScene->GetFirstLivingKid() : nullptr, WINTER_BEGINS_STAMP, 0);
    IsWinter = winter;
    IsWinterEffects = effects;
}

// Returns a reference to the shared configuration, chosen anew at each call, so one that is held
// does not follow a change of season.
const OstrakGlobalStealTable& OstrakGlobalState::GetSeasonSettings() const
{
    return IsWinter ? gOstrakScenariosConfig.Winter : gOstrakScenariosConfig.Summer;
}

// Appends without looking for the layer's name, so a layer set twice has two entries, the later
// one last.
void OstrakGlobalState::AddLayerVisibility(const NameString& layerName, bool visible)
{
    OstrakLayerVisibilityData entry;
    entry.LayerName = layerName;
    entry.Visibility = visible;
    LayerVisibilityData.Add(entry);
}

// ---------------------------------------------------------------------------
// Daily world changes

void OstrakGlobalState::OnDayEnd()
{
    if (IsWinter)
        UpdateWinterLocations();
    ApplyDailyItemVanishing();
}

// Draws one number of chopping components for the whole town and deals it out over the location
// records one at a time.
void OstrakGlobalState::UpdateWinterLocations()
{
    const uint32_t minimum = gOstrakWinterConfig.VanishChoppingMin;
    const uint32_t maximum = gOstrakWinterConfig.VanishChoppingMax;
    const uint32_t r = gRandomSeed.MultiplyCarryRandom();
    // A range given upside down removes the minimum; the full 32-bit range
    // takes the value as drawn.
    uint32_t e = minimum;
    // With 2 to 4 and a drawn 10, span is 3 and 10 % 3 + 2 gives 3. For 0 to the largest 32-bit
    // value the span wraps to 0, which must not reach the modulo.
    if (maximum >= minimum)
    {
        const uint32_t span = maximum - minimum + 1u;
        e = span == 0u ? r : r % span + minimum;
    }
    // Asking for the data with true makes sure each unlocked location has a record before the
    // dealing starts.
    for (int i = 0; i < GameSetup.GetLocationCount(); ++i)
    {
        const OstrakScavengeLocationEntry* entry = GameSetup.GetLocationNameAt(uint32_t(i));
        if (entry && IsLocationUnlocked(entry->Name))
            GetWinterLocationData(entry->Name, true);
    }
    if (WinterLocationsData.Size() > 1)
        MiddlePivotQuickSort(WinterLocationsData, 0, WinterLocationsData.Size() - 1, WinterRecordBefore);
    // Each round gives every record at most one. With e at 5 and three records, the first round
    // hands out 3 and the second 2, so the counts rise by 2, 2 and 1. Without records the loop
    // ends at once, as nothing could lower e.
    while (e > 0 && WinterLocationsData.Size() > 0)
    {
        uint32_t handed = 0;
        for (int i = 0; i < WinterLocationsData.Size() && handed < e; ++i, ++handed)
            ++WinterLocationsData[i].RemovedChoppingComponents;
        e -= handed;
    }
}

// Each rule is handled by itself: it finds the matching items, then the locations that hold some,
// and takes its value from randomly picked ones.
void OstrakGlobalState::ApplyDailyItemVanishing()
{
    for (const OstrakVanishItemRule& rule : GameSetup.Timeline.VanishItemRules)
    {
        // Widened to signed 64 bits, so that a negative limit compares as one. Both ends of the
        // range belong to it.
        const int64_t day = CurrentDay;
        if (day < rule.From || day > rule.To)
            continue;
        DynArray<int32_t> items;
        gOstrakItemConfig.GetEntryIndicesWithTags(rule.ItemTags, items);
        DynArray<int> candidates;
        for (int i = 0; i < LocationStates.Size(); ++i)
            if (LocationStates[i].HasAnyItemOf(items))
                candidates.Add(i);
        if (candidates.Size() == 0)
            continue;
        if (rule.Value > 0)
        {
            float remaining = static_cast<float>(rule.Value);
            // The fraction is cut off: a value of 10 over 4 locations gives a share of 2. The
            // share is not worked out again when candidates drop out.
            const uint32_t share = static_cast<uint32_t>(remaining / static_cast<float>(candidates.Size()));
            // Each turn either lowers the remaining value or drops a candidate, which is what
            // brings the loop to an end.
            do
            {
                GameConsole::PrintWarning(0, "ITEM VANISHING:: DAY %u", CurrentDay);
                // Drawn with replacement, so a location can be picked several times in a day while
                // it still has matching items.
                const int pick = int(gRandomSeed.MultiplyCarryRandom() % uint32_t(candidates.Size()));
                OstrakLocationStateInfo& state = LocationStates[candidates[pick]];
                const uint32_t removed = state.RemoveVanishingItems(items, share);
                // Candidates are picked at random, so their order does not matter and the fast
                // removal will do. The list holds indices into LocationStates, which itself does
                // not change here.
                if (!(state.HasAnyItemOf(items) && removed > 0))
                    candidates.RemoveFast(pick);
                remaining -= static_cast<float>(removed);
            } while (remaining > 0.0f && candidates.Size() > 0);
        }
        // Done for all unlocked locations once the rule has run, whether or not this rule took
        // something from them.
        for (OstrakLocationStateInfo& state : LocationStates)
            if (IsLocationUnlocked(state.Config.SceneName))
                state.UpdateLootDescription();
    }
}

// ---------------------------------------------------------------------------
// Item modifiers and shelter statistics

void OstrakGlobalState::AddConstantGlobalItem(const NameString& itemName)
{
    ConstantGlobalItemModifiers.Add(itemName);
    if (!gOstrakScene || !gOstrakScene->IsLevelInitialised())
        return;
    const OstrakItemElementConfig* definition = gOstrakItemConfig.GetEntryByName(itemName);
    if (!definition)
        return;
    for (int i = 0; i < gOstrakScene->GetDwellerCount(); ++i)
        if (OstrakItemEntity* dweller = AsItemEntity(gOstrakScene->GetDweller(i)))
            AddConstantModifiers(dweller, *definition, 1.0f);
    // The scene is tested again because the parameter changes above can have side effects that
    // reach it.
    if (OstrakItemEntity* home = AsItemEntity(gOstrakScene ? gOstrakScene->GetHomeEntity() : nullptr))
    {
        SafePointer<OstrakItemEntity> alive(home);
        AddConstantModifiers(home, *definition, 1.0f);
        // The home entity's values have changed, so each dweller takes over the shelter parameters
        // anew. The loop stops if the home entity or the scene goes away meanwhile.
        for (int i = 0; alive.Get() && gOstrakScene && i < gOstrakScene->GetDwellerCount(); ++i)
            if (OstrakItemEntity* dweller = AsItemEntity(gOstrakScene->GetDweller(i)))
                dweller->RewriteShelterParams(home);
    }
}

// Brings one entity in line with all stored items, or takes their effect off it. Removal undoes
// only what was applied before, so the two calls have to be paired.
void OstrakGlobalState::ApplyGlobalItemModifiers(OstrakGameEntity* entity, bool remove)
{
    OstrakItemEntity* item = AsItemEntity(entity);
    if (!item)
        return;
    SafePointer<OstrakItemEntity> alive(item);
    for (int i = 0; alive.Get() && i < ConstantGlobalItemModifiers.Size(); ++i)
        if (const OstrakItemElementConfig* definition =
                gOstrakItemConfig.GetEntryByName(ConstantGlobalItemModifiers[i]))
            AddConstantModifiers(item, *definition, remove ? -1.0f : 1.0f);
}

// Averages wounded plus sick over the dwellers: sums of 2, 1 and 0 for three dwellers give 1.0. An
// empty shelter gives 0 and avoids the division.
void OstrakGlobalState::UpdateShelterOverallState()
{
    float total = 0.0f;
    const int count = gOstrakScene ? gOstrakScene->GetDwellerCount() : 0;
    for (int i = 0; i < count; ++i)
        if (OstrakItemEntity* dweller = AsItemEntity(gOstrakScene->GetDweller(i)))
        {
            int32_t wounded = 0;
            int32_t sick = 0;
            dweller->GetParameterValue(NameString("Wounded"), &wounded);
            dweller->GetParameterValue(NameString("Sick"), &sick);
            total += static_cast<float>(wounded + sick);
        }
    LastDayOverallState = count > 0 ? total / static_cast<float>(count) : 0.0f;
    GameConsole::PrintWarning(0, "SHELTER OVERALL STATE = [%f]", double(LastDayOverallState));
}

// Above 0 when depression has grown since the day began: changes of +10 and -4 for two dwellers
// give 3.
float OstrakGlobalState::GetAverageDepressionChange() const
{
    const int count = gOstrakScene ? gOstrakScene->GetDwellerCount() : 0;
    if (count == 0)
        return 0.0f;
    float total = 0.0f;
    const NameString depressed("Depressed");
    // An entry that is no item entity adds nothing to the sum but still counts in the divisor.
    for (int i = 0; i < count; ++i)
        if (OstrakItemEntity* dweller = AsItemEntity(gOstrakScene->GetDweller(i)))
            total += dweller->GetParameterValue(depressed) - dweller->GetParameterValueOnDayBegin(depressed);
    return total / static_cast<float>(count);
}

// One need at level 3 or higher is enough, and the needs are not added up: two at level 2 do not
// count. A null character needs no care.
bool OstrakGlobalState::NeedsCare(OstrakGameEntity* character)
{
    OstrakItemEntity* item = AsItemEntity(character);
    if (!item)
        return false;
    static const char* const needs[] = {"Hungry", "Tired", "Wounded", "Sick"};
    for (const char* need : needs)
        if (item->GetParameterLevel(need) >= 3)
            return true;
    return false;
}
