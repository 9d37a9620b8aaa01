// OstrakNightTasksManager: the evening's choice of what every dweller does
// at night (sleep, sleep in a bed, guard, guard with a weapon, scavenge) and
// which location the scavenger visits. The evening flow state owns it: it
// resets it on entry, orders the dwellers one second in (just before the
// night setup panel opens) and remembers the choice when it leaves, so that
// the next evening lists last night's scavenger first. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/SafePointer.h"
#include "Core/SimpleGUID.h"

class OstrakGameEntity;
class OstrakInventoryElement;

class OstrakNightTasksManager
{
public:
    // The night tasks as the panel's buttons set them.
    enum : int32_t
    {
        TASK_SLEEP = 0,
        TASK_SLEEP_IN_BED = 1,
        TASK_GUARD = 2,
        TASK_GUARD_WITH_WEAPON = 3,
        TASK_SCAVENGE = 4,
        TASK_NONE = 5,
    };

    struct DwellerPriority
    {
        OstrakGameEntity* Dweller = nullptr;  // not owned
        float Priority = 0.0f;
    };

    OstrakNightTasksManager() = default;
    OstrakNightTasksManager(const OstrakNightTasksManager&) = delete;
    OstrakNightTasksManager& operator=(const OstrakNightTasksManager&) = delete;

    // No location and no scavenger chosen; the remembered choice stays.
    void Reset();
    // Lists the scene's dwellers in the panel's order: each weighs its
    // "Tired" value, +1000 while its state is 1, -2000 when it was last
    // night's scavenger and its state is not 1; sorted from the highest, the
    // lowest entry (usually last night's scavenger) is moved to the head.
    void ComputeDwellersPriorities();
    // The chosen scavenger (by the GUID cached at the choice, so also once
    // his shelter entity is released for the night out; zero when none or
    // dead) and location become last night's choice.
    void RememberSelection();
    // -1 for an index that is not one of the game setup's locations.
    void SelectLocation(int32_t index);
    // The dweller of that list entry; any other index clears the choice.
    void SelectDweller(int32_t index);
    // The task for the listed dweller; tasks 0 to 5 also set its comfort
    // state (sleeping in a bed: 1, scavenging: 2, otherwise 0).
    void SetDwellerPriority(int32_t index, int32_t task);
    // The shelter's "Ammo" element, or null when it has none.
    static OstrakInventoryElement* FindAmmoInShelter();

    int GetDwellerCount() const { return DwellersPriorities.Size(); }
    OstrakGameEntity* GetSelectedDweller() const { return SelectedDweller.Get(); }

    int32_t GuardCount = 0;
    int32_t SelectedLocation = -1;
    SafePointer<OstrakGameEntity> SelectedDweller;
    SimpleGUID RememberedScavengerGUID;
    int32_t RememberedLocation = -1;
    SimpleGUID SelectedDwellerGUID;
    SimpleGUID SelectedDwellerTemplateGUID;
    DynArray<DwellerPriority> DwellersPriorities;
};
