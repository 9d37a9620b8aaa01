/*
 * Ranks the scene's dwellers for the coming night and turns the evening's picks into a selected
 * dweller, a selected location and a state set on each dweller. ComputeDwellersPriorities builds
 * the list whose positions SelectDweller and SetDwellerPriority take as their index, so it has to
 * run before them. RememberSelection copies the choice into the remembered fields, and the next
 * ranking reads the remembered GUID from there.
 */
#include "Ostrak/Flow/OstrakNightTasksManager.h"

#include <cstdio>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/MiddlePivotQuickSort.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Entities/OstrakComponentBase.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Shelter/OstrakScene.h"

namespace
{
// Asked for its night state, a dweller that is already resting answers 1.
constexpr int32_t STATE_PRIORITISED = 1;
// For example, a resting dweller with Tired 40 weighs 1040, an idle one with Tired 90 weighs 90,
// and last night's scavenger with Tired 60 weighs -1940.
constexpr float PRIORITISED_BONUS = 1000.0f;
constexpr float LAST_SCAVENGER_PENALTY = 2000.0f;

// The comfort state each night task puts the dweller in.
const int32_t COMFORT_STATE[] = {0, 1, 0, 0, 2, 0};

// The type check must come before the static_cast, which verifies nothing itself. A dweller that
// is not an item entity weighs 0.
float TiredValue(OstrakGameEntity* dweller)
{
    if (!TemplateRegister::GetInstance().IsA(dweller->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY))
        return 0.0f;
    return static_cast<OstrakItemEntity*>(dweller)->GetParameterValue(NameString("Tired"));
}
}  // namespace

void OstrakNightTasksManager::Reset()
{
    // -1 stands for no location, the same value SelectLocation stores for a bad index. The
    // priorities list and GuardCount are left as they are.
    SelectedLocation = -1;
    SelectedDweller = SafePointer<OstrakGameEntity>();
    SelectedDwellerGUID.Clear();
    SelectedDwellerTemplateGUID.Clear();
}

void OstrakNightTasksManager::ComputeDwellersPriorities()
{
    // Emptied before the scene check, so that without a scene the list is empty and no index is
    // valid.
    DwellersPriorities.Reset();
    if (!gOstrakScene)
        return;
    DynArray<DwellerPriority> sorted;
    for (int i = 0; i < gOstrakScene->GetDwellerCount(); ++i)
    {
        OstrakGameEntity* dweller = gOstrakScene->GetDweller(i);
        if (!dweller)
            continue;
        DwellerPriority entry;
        entry.Dweller = dweller;
        entry.Priority = TiredValue(dweller);
        // The event's answer comes back through this variable. If nothing writes to it, -1 remains
        // and the dweller counts as not resting.
        int32_t state = -1;
        dweller->GetHost().SendEvent(OSTRAK_EVENT_GET_DWELLER_STATE_INFO, &state, true);
        // Bonus and penalty exclude each other: last night's scavenger, if resting with Tired 60,
        // weighs 1060 and not -940.
        if (state == STATE_PRIORITISED)
            entry.Priority += PRIORITISED_BONUS;
        else if (!RememberedScavengerGUID.IsZero() && dweller->GetGUID() == RememberedScavengerGUID)
            entry.Priority -= LAST_SCAVENGER_PENALTY;
        sorted.Add(entry);
    }
    if (sorted.Size() == 0)
        return;
    if (sorted.Size() >= 2)
        MiddlePivotQuickSort(sorted, 0, sorted.Size() - 1, [](const DwellerPriority& a, const DwellerPriority& b) {
            return a.Priority >= b.Priority;
        });
    // Weights sorted as 1040, 90, -1940 are listed as -1940, 1040, 90. With one dweller, Last() is
    // that entry and the loop adds nothing.
    DwellersPriorities.Add(sorted.Last());
    for (int i = 0; i + 1 < sorted.Size(); ++i)
        DwellersPriorities.Add(sorted[i]);
    char line[512] = "";
    size_t used = 0;
    // snprintf returns the length it needed, so a cut name can push the count past the buffer. The
    // loop condition then stops before the unsigned subtraction could wrap.
    for (int i = 0; i < DwellersPriorities.Size() && used < sizeof(line); ++i)
        used += static_cast<size_t>(std::snprintf(line + used, sizeof(line) - used, "%s%s (%.1f)", i ? ", " : "",
                                                  DwellersPriorities[i].Dweller->GetName().GetTextSafe(),
                                                  static_cast<double>(DwellersPriorities[i].Priority)));
    GameConsole::Print(1, 0, "Night tasks: the dwellers in order %s", line);
}

void OstrakNightTasksManager::RememberSelection()
{
    // The scavenger's shelter entity is gone by the time the state leaves
    // for the location (the switch releases the shelter's scene), so the
    // choice is remembered by its GUID; only a dweller who died is not.
    OstrakGameEntity* dweller = SelectedDweller.Get();
    // With nobody chosen the cached GUID is zero, so an evening without a scavenger also wipes the
    // one remembered before.
    if (dweller && dweller->IsDead())
        RememberedScavengerGUID.Clear();
    else
        RememberedScavengerGUID = SelectedDwellerGUID;
    RememberedLocation = SelectedLocation;
}

void OstrakNightTasksManager::SelectLocation(int32_t index)
{
    SelectedLocation = index >= 0 && index < gOstrakGlobalState.GameSetup.GetLocationCount() ? index : -1;
}

void OstrakNightTasksManager::SelectDweller(int32_t index)
{
    OstrakGameEntity* dweller = index >= 0 && index < DwellersPriorities.Size() ? DwellersPriorities[index].Dweller
                                                                               : nullptr;
    SelectedDweller = SafePointer<OstrakGameEntity>(dweller);
    if (dweller)
    {
        // Copied now because the safe pointer may already be empty when RememberSelection runs.
        SelectedDwellerGUID = dweller->GetGUID();
        SelectedDwellerTemplateGUID = dweller->GetTemplateGUID();
    }
    else
    {
        SelectedDwellerGUID.Clear();
        SelectedDwellerTemplateGUID.Clear();
    }
}

void OstrakNightTasksManager::SetDwellerPriority(int32_t index, int32_t task)
{
    if (!BR_CHECK(index >= 0 && index < DwellersPriorities.Size()))
        return;
    OstrakGameEntity* dweller = DwellersPriorities[index].Dweller;
    if (!dweller)
        return;
    // The dweller's controller keeps the task as its "Dweller state".
    if (OstrakComponent* controller =
            dweller->GetHost().FindComponentByClassName(NameString("OstrakDwellerControllerComponent"), false))
    {
        char text[16];
        std::snprintf(text, sizeof(text), "%d", int(task));
        controller->SetPropertyFromString("Dweller state", text);
    }
    // Guards the table lookup, which has one entry for each task from 0 to 5. The controller has
    // already received the number by this point.
    if (task < TASK_SLEEP || task > TASK_NONE)
        return;
    int32_t comfort = COMFORT_STATE[task];
    dweller->GetHost().SendEvent(OSTRAK_EVENT_SETCOMFORTSTATE, &comfort, true);
}

OstrakInventoryElement* OstrakNightTasksManager::FindAmmoInShelter()
{
    OstrakInventoryContainer& inventory = gOstrakGlobalState.GlobalInventory;
    // A negative index means no such element. The returned pointer refers into the global
    // inventory, so the caller does not own it.
    const int index = inventory.FindElementIndex(NameString("Ammo"), false);
    return index >= 0 ? &inventory.GetElement(index) : nullptr;
}
