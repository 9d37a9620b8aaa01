// OstrakGameInputController: the common base of the game's input
// controllers (touch, pointer, gamepad). It shares the input-mode set with
// the other controllers, switches modes (at once or at the next logic step),
// sends the selected dweller to a point, and as the top controller of the
// in-game state keeps the item action buttons near the selected dweller in
// their shown state. Game thread only.
#pragma once

#include <cstdint>

#include "Core/SafePointer.h"
#include "Core/Timer.h"
#include "Core/Vector.h"
#include "Ostrak/UI/OstrakInputController.h"
#include "Ostrak/UI/OstrakInputMode.h"

class OstrakGameEntity;
class OstrakItemEntity;

class OstrakGameInputController : public OstrakInputController
{
public:
    ~OstrakGameInputController() override;
    // Back to the normal mode (leaving a placement mode first), counted into
    // the mode set, which the first activated controller builds.
    void Activate() override;
    // Counted out; the last one deletes the mode set.
    void Deactivate() override;
    // The normal mode at once, no pending switch.
    void ResetInputMode() override;
    void Update() override;

    virtual const char* GetClassName() const { return "OstrakGameInputController"; }
    int GetInputMode() const override { return INPUTMODE_GAMEPAD; }
    // After the item action buttons changed state.
    virtual void OnItemButtonsChanged() {}

    // Leaves the current mode and enters the one at index (nothing when it
    // is current already).
    void SwitchInputMode(int index);
    // The switch happens at the next Update (placement modes leave from
    // inside their own button handlers this way).
    void RequestInputMode(int index, int value = 0);
    bool HasPendingSwitch() const { return PendingSwitch; }
    // The crafted-item placement mode (mode 1) with the station's request
    // (recipe index, station, crafter, recipe); the crafting station calls it
    // when a shelter item is to be placed.
    void EnterCraftedItemPlacement(const OstrakCraftRequest& request);
    // The move-item mode (mode 2) with the request (station, crafter).
    void EnterMoveItemMode(const OstrakCraftRequest& request);
    // Sends the selected dweller to the shelter-plane point; a second order
    // within 0.5 s of gameplay clock, forceRun or a firm press makes it run.
    // False without a selected dweller.
    bool OrderDwellerToGo(const Vector& point, bool forceRun);

    bool IsActivated() const { return Activated; }
    static OstrakInputMode* GetCurrentMode() { return gOstrakInputModes.GetCurrent(); }
    static int GetCurrentModeIndex() { return gOstrakInputModes.Current; }
    static void SetLastUsedInputMode(int mode) { gOstrakInputModes.LastUsedInputMode = mode; }
    static int GetLastUsedInputMode() { return gOstrakInputModes.LastUsedInputMode; }

    // The button state of one item for this controller (1 active, 2
    // inactive, 3 hidden) against the proximity point list; exposed for the
    // top controller's pass and its tests.
    struct ProximityPoint
    {
        Vector Point;
        float InactiveDistance;
        float InvisibleDistance;
    };
    uint32_t ComputeItemButtonState(OstrakItemEntity* item, const Vector& anchor, const ProximityPoint* points,
                                    int count) const;
    // The selected dweller raised by 0.5, unless a pausing screen is up;
    // the number of points written (0 or 1).
    static int BuildProximityList(ProximityPoint* points);

protected:
    // Whether this controller is the last of the current state's list.
    bool IsTopController() const;
    void UpdateItemButtons();

    SafePointer<OstrakGameEntity> LastOrderedDweller;
    Vector LastOrderPoint;
    Time LastOrderTime;
    bool Activated = false;
    bool PendingSwitch = false;
    int32_t RequestedMode = 0;
    int32_t RequestedValue = 0;
};

// The crafting stations' way into the crafted-item placement: the active
// input controller, when it is a game controller, enters its placement mode
// with the request; nothing otherwise. Placing the item builds its
// construction site (OstrakCraftedItemPlacementMode::Confirm).
void BeginConstructionPlacement(const OstrakCraftRequest& request);
