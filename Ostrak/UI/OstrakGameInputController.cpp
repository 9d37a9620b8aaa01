/*
 * The controllers share one global mode set, and a count of activated controllers decides when it
 * is built and deleted. Mode changes go through SwitchInputMode, either directly or from Update
 * after a RequestInputMode; activation and the last deactivation use LeavePlacementMode instead.
 * Update also lets the top controller alone refresh the item buttons, by measuring each item
 * against the selected dweller. OrderDwellerToGo is separate from the modes: it turns a point into
 * an event for the selected dweller and remembers the order to recognise a quick repeat.
 */
#include "Ostrak/UI/OstrakGameInputController.h"

#include <cmath>

#include "Core/GameConsole.h"

#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameStates.h"
#include "Ostrak/UI/OstrakHudScreen.h"
#include "Ostrak/UI/OstrakItemPlacementMode.h"

OstrakInputModeSet gOstrakInputModes;

// The set owns its modes. Current goes back to 0 with them, so that it does not keep an index into
// the emptied list.
void OstrakInputModeSet::DeleteModes()
{
    for (OstrakInputMode* mode : Modes)
        delete mode;
    Modes.Reset();
    Current = 0;
}

namespace
{
// A second go order within this time of gameplay clock makes the dweller run.
constexpr float kRunRepeatSeconds = 0.5f;

// Leaves a placement mode for the normal one, so that clocks, dwellers and
// the HUD it hid come back.
void LeavePlacementMode()
{
    // Unlike SwitchInputMode this does not call Enter on the normal mode, and it copes with a set
    // that has no modes yet.
    OstrakInputMode* mode = gOstrakInputModes.GetCurrent();
    if (mode && !mode->IsNormal())
        mode->Leave(OstrakInputModeSet::NORMAL);
    gOstrakInputModes.Current = OstrakInputModeSet::NORMAL;
}
}  // namespace

OstrakGameInputController::~OstrakGameInputController()
{
    // The last controller to go leaves a placement mode before the set dies.
    OstrakGameInputController::Deactivate();
    LastOrderedDweller.Reset();
}

void OstrakGameInputController::Activate()
{
    // Done on every call, even when already activated; the Activated flag below keeps a repeated
    // call from being counted twice.
    LeavePlacementMode();
    PendingSwitch = false;
    RequestedValue = 0;
    if (!Activated)
    {
        // The old count is tested: the first controller sees 0 and builds the modes, a second one
        // sees 1 and shares them.
        if (gOstrakInputModes.ActivatedControllers++ == 0)
        {
            gOstrakInputModes.DeleteModes();
            // The order of the additions must match the OstrakInputModeSet constants, since these
            // are used as indices into Modes: normal 0, crafted item 1, move item 2.
            gOstrakInputModes.Modes.Add(new OstrakNormalInputMode(this));
            gOstrakInputModes.Modes.Add(new OstrakCraftedItemPlacementMode(this));
            gOstrakInputModes.Modes.Add(new OstrakMoveItemMode(this));
        }
        Activated = true;
    }
    if (gGame.Input)
        gGame.Input->SetCursorPosition(Vector(0.0f, 0.0f, 0.0f, 0.0f));
}

void OstrakGameInputController::Deactivate()
{
    if (!Activated)
        return;
    Activated = false;
    // With two controllers activated, the first call leaves 1 and returns, and the second reaches
    // 0 and tears the set down.
    if (--gOstrakInputModes.ActivatedControllers > 0)
        return;
    gOstrakInputModes.ActivatedControllers = 0;
    // The running mode must be left while its object still exists, hence before the deletion.
    LeavePlacementMode();
    gOstrakInputModes.DeleteModes();
}

void OstrakGameInputController::ResetInputMode()
{
    // The pending flag is cleared after the switch, so a request made while the old mode is being
    // left is dropped as well.
    SwitchInputMode(OstrakInputModeSet::NORMAL);
    PendingSwitch = false;
    RequestedValue = 0;
}

void OstrakGameInputController::SwitchInputMode(int index)
{
    if (index == gOstrakInputModes.Current || gOstrakInputModes.Modes.Size() == 0)
        return;
    if (!BR_CHECK(index < gOstrakInputModes.Modes.Size() && index >= 0))
        return;
    // The outgoing mode learns which index follows it, and Current changes before Enter, so the
    // new mode already finds itself current.
    gOstrakInputModes.Modes[gOstrakInputModes.Current]->Leave(index);
    gOstrakInputModes.Current = index;
    gOstrakInputModes.Modes[index]->Enter();
}

void OstrakGameInputController::RequestInputMode(int index, int value)
{
    PendingSwitch = true;
    RequestedMode = index;
    RequestedValue = value;
}

void OstrakGameInputController::EnterCraftedItemPlacement(const OstrakCraftRequest& request)
{
    if (gOstrakInputModes.Modes.Size() <= OstrakInputModeSet::CRAFTED_ITEM_PLACEMENT)
        return;
    // A placement already running ends first, so that the new request does
    // not meet the old ghost.
    if (gOstrakInputModes.Current == OstrakInputModeSet::CRAFTED_ITEM_PLACEMENT)
        SwitchInputMode(OstrakInputModeSet::NORMAL);
    // The request is handed over before the switch, so that it is in place when the mode's Enter
    // runs.
    gOstrakInputModes.Modes[OstrakInputModeSet::CRAFTED_ITEM_PLACEMENT]->Setup(request);
    SwitchInputMode(OstrakInputModeSet::CRAFTED_ITEM_PLACEMENT);
}

// The cast yields null both for no active controller and for one of another kind, and the request
// is then dropped.
void BeginConstructionPlacement(const OstrakCraftRequest& request)
{
    if (auto* controller = dynamic_cast<OstrakGameInputController*>(gOstrakGameDelegate.GetActiveInputController()))
        controller->EnterCraftedItemPlacement(request);
}

void OstrakGameInputController::EnterMoveItemMode(const OstrakCraftRequest& request)
{
    if (gOstrakInputModes.Modes.Size() <= OstrakInputModeSet::MOVE_ITEM)
        return;
    // A placement already running ends first, so that the new request does
    // not meet the old ghost.
    if (gOstrakInputModes.Current == OstrakInputModeSet::MOVE_ITEM)
        SwitchInputMode(OstrakInputModeSet::NORMAL);
    gOstrakInputModes.Modes[OstrakInputModeSet::MOVE_ITEM]->Setup(request);
    SwitchInputMode(OstrakInputModeSet::MOVE_ITEM);
}

void OstrakGameInputController::Update()
{
    // Runs before the pending check, so a switch requested in OnUpdate takes effect within the
    // same Update.
    OnUpdate();
    if (PendingSwitch)
    {
        // Cleared before switching, so a request made by the Leave or Enter below survives until
        // the next Update.
        PendingSwitch = false;
        RequestedValue = 0;
        SwitchInputMode(RequestedMode);
    }
    if (IsTopController())
        UpdateItemButtons();
}

bool OstrakGameInputController::IsTopController() const
{
    return gOstrakGameDelegate.GetActiveInputController() == this;
}

// The lowest, most visible state over the points wins. An empty point list gives 3, even for an
// item with a running action or the forcing tag, because those are tested inside the loop.
uint32_t OstrakGameInputController::ComputeItemButtonState(OstrakItemEntity* item, const Vector& anchor,
                                                           const ProximityPoint* points, int count) const
{
    if (!gOstrakGameDelegate.IsScavenge() && GetInputMode() != INPUTMODE_GAMEPAD)
        return 1;
    uint32_t state = 3;
    for (int i = 0; i < count; ++i)
    {
        uint32_t candidate = 3;
        if (item->HasRunningActionOfDweller() || item->HasTag("ForceActiveContextMenu"))
            candidate = 1;
        else
        {
            // Height is ignored. With distances of 2 and 4, for example, d = 1 gives 1, d = 3
            // gives 2 and d = 4 stays 3, as both comparisons are strict.
            const float dx = points[i].Point.x - anchor.x;
            const float dz = points[i].Point.z - anchor.z;
            const float d = std::sqrt(dx * dx + dz * dz);
            if (d < points[i].InactiveDistance)
                candidate = 1;
            else if (d < points[i].InvisibleDistance)
                candidate = 2;
        }
        if (candidate < state)
            state = candidate;
    }
    return state;
}

// The array must have room for one point. Zero points hide the buttons wherever
// ComputeItemButtonState goes by distance.
int OstrakGameInputController::BuildProximityList(ProximityPoint* points)
{
    OstrakGameEntity* selected = gOstrakGameDelegate.GetFocusData()->GetSelected();
    if (!selected || gGame.ScreenStack.IsGameplayPausedByScreen())
        return 0;
    Vector p = selected->GetGlobalPosition();
    p.z += 0.5f;
    points[0] = {p, gOstrakMainParams.IconInactiveDistanceDweller, gOstrakMainParams.IconInvisibleDistanceDweller};
    return 1;
}

void OstrakGameInputController::UpdateItemButtons()
{
    ProximityPoint points[1];
    const int count = BuildProximityList(points);
    OstrakHudScreen* hud = OstrakGameStateGame::GetCurrentHud();
    bool changed = false;
    for (Entity* entity = gEntityManager.GetFirstLiveEntity(); entity; entity = entity->GetNextLive())
    {
        // This type check is what makes the static cast below valid.
        if (!TemplateRegister::GetInstance().IsA(entity->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY))
            continue;
        OstrakItemEntity* item = static_cast<OstrakItemEntity*>(entity);
        UIElement* menu = item->GetContextMenu();
        if (!menu)
            continue;
        // Without a HUD or a tracking offset the item's own position serves as the anchor.
        Vector offset(0.0f, 0.0f, 0.0f, 0.0f);
        if (hud)
            hud->GetTrackingOffset(menu, offset);
        const Vector position = item->GetGlobalPosition();
        const Vector anchor(position.x + offset.x, position.y + offset.y, position.z + offset.z, 1.0f);
        const uint32_t state = ComputeItemButtonState(item, anchor, points, count);
        if (hud && hud->SetItemActionButtonActive(menu, state))
            changed = true;
    }
    // Told once after the whole pass, when the buttons have their new states, and not once per
    // button.
    if (changed)
        OnItemButtonsChanged();
}

bool OstrakGameInputController::OrderDwellerToGo(const Vector& point, bool forceRun)
{
    OstrakGameEntity* dweller = gOstrakGameDelegate.GetFocusData()->GetSelected();
    if (!dweller)
        return false;
    OstrakGoToOrder order;
    // Height is fixed at 1.0; x and w come from the point unchanged, and z is shifted by the
    // configured offset.
    order.Position = Vector(point.x, 1.0f, point.z + gOstrakMainParams.MoveInputOffset, point.w);
    const Time now = gGame.GameplayTimer.GetGameTime();
    // Orders to the same dweller at 10.0 s and 10.4 s make the second a run; at 10.6 s it needs
    // forceRun or a firm press. Firm means ForceTouch[0] above a third of ForceTouch[1], for
    // instance above 2 when that is 6, and the test for a positive ForceTouch[1] keeps devices
    // reporting zero there from counting.
    if (LastOrderedDweller.Get() == dweller && (now - LastOrderTime).ToSeconds() <= kRunRepeatSeconds)
        order.Run = true;
    else if (forceRun)
        order.Run = true;
    else
        order.Run = gGame.ForceTouch[1] > 0.0f && gGame.ForceTouch[0] > gGame.ForceTouch[1] / 3.0f;
    Vector screen;
    // The screen position is needed for the log line alone.
    gGame.WorldPositionToScreenPoint(dweller->GetGlobalPosition(), screen);
    GameConsole::Print(1, 4, "Dweller %s ordered to %s to (%.2f, %.2f), on screen at (%.3f, %.3f)",
                       dweller->GetName().GetTextSafe(), order.Run ? "run" : "walk", double(order.Position.x),
                       double(order.Position.z), double(screen.x), double(screen.y));
    dweller->GetHost().SendEvent(OSTRAK_EVENT_ORDERDWELLERTOGO, &order, true);
    // Refreshed by every order, so a chain of quick repeats keeps the dweller running.
    LastOrderTime = now;
    LastOrderPoint = point;
    LastOrderedDweller = SafePointer<OstrakGameEntity>(dweller);
    return true;
}
