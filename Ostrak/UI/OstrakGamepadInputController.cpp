/*
 * Turns the pad's sticks and buttons into events for the selected dweller, highlights on item
 * buttons and target markers, and camera moves. ProcessInput runs one pass in a fixed order: input
 * modes, dweller movement, targeting, button presses, cycling bindings, camera. Movement gathers
 * the items around the dweller again, and a choice among their buttons sets the highlight that the
 * press binding then acts on. Buttons, items and targets are held through SafePointer and tested
 * before use, since they can vanish between passes. The highlighted button's id is stored beside
 * its pointer, so the same button can be found again when the list is rebuilt.
 */
#include "Ostrak/UI/OstrakGamepadInputController.h"

#include <algorithm>
#include <cmath>

#include "Engine/Behaviour/NearEntitiesGatherer.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/UI/UIElement.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameStates.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakShelterCameraController.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"
#include "Ostrak/UI/OstrakHudScreen.h"
#include "Ostrak/UI/OstrakUIPanel.h"

namespace
{
// Items whose buttons the pad reaches lie within this distance of the
// dweller's raised centre.
constexpr float kNearbyRange = 3.0f;
// Starting value for the nearest-item search, in squared distance. It lies far above the square of
// the gathering range, 3 * 3 = 9, so the first item found replaces it.
constexpr float kNearestLimit2 = 1000.0f;

// True only in the pass where the binding goes down. An entry with a zero mask is unbound and
// never fires.
bool Pressed(int entry)
{
    const uint32_t mask = GamepadAction[entry];
    return mask && gGame.Input && gGame.Input->IsXControllerKeyPressedForTheFirstTime(mask, CONTROLLERINDEX_ANY);
}

bool Held(int entry)
{
    const uint32_t mask = GamepadAction[entry];
    return mask && gGame.Input && gGame.Input->IsXControllerKeyPressed(mask, CONTROLLERINDEX_ANY);
}

// Sends an event of the given type with the element itself as the target.
void Dispatch(UIElement* element, uint32_t type)
{
    // Unhighlight passes whatever its SafePointer still yields, so null has to be accepted here.
    if (!element)
        return;
    UIEvent event;
    event.Type = type;
    event.Target = element;
    UIElement::DispatchEvent(element, event);
}

OstrakGameEntity* SelectedDweller() { return gOstrakGameDelegate.GetFocusData()->GetSelected(); }

bool IsInCombat(OstrakGameEntity* dweller)
{
    // The receiver answers through this bool. It starts as false, so a dweller that gives no
    // answer counts as out of combat.
    bool inCombat = false;
    dweller->GetHost().SendEvent(OSTRAK_EVENT_ISINCOMBATMODE, &inCombat, true);
    return inCombat;
}

void ApplyPadPreset(UIElement* element, const char* preset)
{
    element->ApplyRecipePreset(preset, true, 32, 0, false, false, 0.1f);
}
}  // namespace

bool (*OstrakGamepadInputController::ButtonScreenPoint)(UIElement*, Vector&) =
    &OstrakGamepadInputController::DefaultButtonScreenPoint;

// Looks the button up among the HUD's selection candidates by its id. Callers read the point only
// when this returns true and skip the button otherwise.
bool OstrakGamepadInputController::DefaultButtonScreenPoint(UIElement* button, Vector& out)
{
    OstrakHudScreen* hud = OstrakGameStateGame::GetCurrentHud();
    return hud && button && hud->GetSelectionCandidateCenter(button->GetId(), out);
}

OstrakGamepadInputController::~OstrakGamepadInputController()
{
    Vibrations.Reset();
    NearbyItems.Reset();
    ItemButtons.Reset();
}

void OstrakGamepadInputController::Activate()
{
    OstrakGameInputController::Activate();
    CameraOffset = Vector(0.0f, 0.0f, 0.0f, 0.0f);
    LookVector = Vector(0.0f, 0.0f, 0.0f, 0.0f);
    // The remembered id is dropped and Reselect set, so the first pass chooses by distance on
    // screen instead of going back to a button from an earlier activation.
    TargetPresetPending = false;
    HighlightedButtonId = 0;
    Reselect = true;
}

void OstrakGamepadInputController::ProcessInput()
{
    // A mode that handles the pad ends the whole pass: no movement, no bindings and no camera step
    // follow.
    if (OstrakInputMode* mode = GetCurrentMode())
        if (mode->OnGamepad())
            return;
    // While input is blocked, a pass goes on only if the unlock binding was pressed in it. The
    // block flag itself is not cleared here.
    if (GamepadInputBlocked && !Pressed(PADBINDING_UNLOCK))
        return;
    OstrakGameEntity* dweller = SelectedDweller();
    if (dweller)
    {
        // Move comes before the press below, so the press acts on the button chosen for the
        // dweller's present place.
        Move(dweller);
        UpdateTargeting(dweller);
        // The highlighted element is gone although the last list had buttons, so the list is out
        // of date and is gathered again before a press is read.
        if (!HighlightedButton.Get() && ItemButtons.Size() > 0)
            RefreshNearbyItems(true);
        if (HighlightedButton.Get() && Pressed(PADBINDING_PRESS_BUTTON))
            Dispatch(HighlightedButton.Get(), UIEVENT_ACTION);
        // The event takes the address of this local pointer, so the payload is an Entity** and not
        // the entity itself.
        Entity* target = TargetEntity.Get();
        if (TargetElement.Get() && target && Pressed(PADBINDING_ATTACK))
            dweller->GetHost().SendEvent(OSTRAK_EVENT_INJECTATTACK, &target, true);
    }
    // With the traditional pause option on, a paused game ignores the cycling bindings. Movement,
    // targeting and the camera step still run.
    if (!(gOstrakMainParams.TraditionalPause && gGame.IsGameplayPaused()))
        RunBindings();
    // The selection is read again because RunBindings may just have switched to another dweller.
    UpdateCamera(SelectedDweller());
}

void OstrakGamepadInputController::RunBindings()
{
    // Every entry is tested, but only the cycling pairs act here. Press, attack, movement modes
    // and zoom are polled where they are used.
    for (int entry = 0; entry < int(GAMEPAD_ACTION_COUNT); ++entry)
    {
        if (!Pressed(entry))
            continue;
        switch (entry)
        {
        case PADBINDING_NEXT_DWELLER:
        case PADBINDING_PREVIOUS_DWELLER:
            // On a scavenge the dweller is not switched, though the press still marks the gamepad
            // as the last used input.
            if (!gOstrakGameDelegate.IsScavenge())
                gOstrakGameDelegate.GetFocusData()->SelectNext(entry == PADBINDING_NEXT_DWELLER ? 1 : -1);
            SetLastUsedInputMode(INPUTMODE_GAMEPAD);
            break;
        case PADBINDING_NEXT_BUTTON:
        case PADBINDING_PREVIOUS_BUTTON:
            CycleHighlightedButton(entry == PADBINDING_NEXT_BUTTON ? 1 : -1);
            break;
        case PADBINDING_NEXT_TARGET:
        case PADBINDING_PREVIOUS_TARGET:
            CycleTarget(entry == PADBINDING_NEXT_TARGET ? 1 : -1);
            break;
        case PADBINDING_NEXT_WEAPON:
        case PADBINDING_PREVIOUS_WEAPON:
            CycleWeapon(entry == PADBINDING_NEXT_WEAPON ? 1 : -1);
            break;
        default:
            break;
        }
    }
}

// Collects the answers to the movement question and reads the first one. No answer means not
// moving.
bool OstrakGamepadInputController::IsDwellerMoving(OstrakGameEntity* dweller)
{
    DynArray<IsDuringMovementAnswer> answers;
    dweller->GetHost().SendEventWithRecordResults(OSTRAK_EVENT_ISDURINGMOVEMENT, nullptr, &answers, true);
    return answers.Size() > 0 && answers[0].Moving;
}

void OstrakGamepadInputController::Move(OstrakGameEntity* dweller)
{
    const Vector sticks = gGame.Input ? gGame.Input->GetXControllerAnalogInput(CONTROLLERINDEX_ANY) : Vector();
    // The sum is a squared length, so 0.01 stands for a combined deflection of 0.1. Smaller stick
    // drift does not make the gamepad the last used input.
    if (sticks.x * sticks.x + sticks.y * sticks.y + sticks.z * sticks.z + sticks.w * sticks.w > 0.01f)
        SetLastUsedInputMode(INPUTMODE_GAMEPAD);
    OstrakGamepadMove move;
    move.Sticks[0] = sticks.x;
    move.Sticks[1] = sticks.y;
    move.Sticks[2] = sticks.z;
    move.Sticks[3] = sticks.w;
    // If both mode bindings are held, the first one wins; with neither held the mode is 0.
    move.MovementMode = Held(PADBINDING_MOVEMENT_MODE_1) ? 1 : Held(PADBINDING_MOVEMENT_MODE_2) ? 2 : 0;
    move.DpadDownPressed = gGame.Input && gGame.Input->IsXControllerKeyPressedForTheFirstTime(
                                              GamepadDevice::BUTTON_DPAD_DOWN, CONTROLLERINDEX_ANY);
    // Sent in every pass, also with the sticks at rest, so the receiver sees the stick return to
    // the centre.
    dweller->GetHost().SendEvent(OSTRAK_EVENT_MOVEWITHGAMEPAD, &move, true);
    // Asked after the move event, so movement started by this pass's stick can already count. A
    // moving dweller changes which items are in range, hence the new gathering.
    if (IsDwellerMoving(dweller))
    {
        Reselect = true;
        RefreshNearbyItems(true);
    }
    ChooseHighlightedButton(Reselect);
}

void OstrakGamepadInputController::UpdateCamera(OstrakGameEntity* dweller)
{
    const float frame = gGame.GameTimer.GetElapsedGameTime();
    // The camera follows the dweller only while the gamepad was the last used input, so another
    // input device can take over the view. The zoom below has no such condition.
    if (dweller && GetLastUsedInputMode() == INPUTMODE_GAMEPAD)
    {
        const Vector sticks = gGame.Input ? gGame.Input->GetXControllerAnalogInput(CONTROLLERINDEX_ANY) : Vector();
        if (sticks.z * sticks.z + sticks.w * sticks.w > 0.1f)
        {
            // The look direction builds up by a tenth of the stick per pass: full deflection
            // reaches length 1 after ten passes, and the normalisation below keeps it there. The
            // stick's second axis goes to z, and y stays 0.
            LookVector.x += 0.1f * sticks.z;
            LookVector.z += 0.1f * sticks.w;
            const float length = std::sqrt(LookVector.x * LookVector.x + LookVector.z * LookVector.z);
            if (length > 1.0f)
            {
                LookVector.x /= length;
                LookVector.z /= length;
            }
        }
        else
        {
            // With the stick released the look direction fades. A frame of 0.1 s keeps 1 - 0.2 =
            // 0.8 of it; the min stops a frame longer than half a second from giving a negative
            // factor, which would flip the direction.
            const float keep = 1.0f - std::min(2.0f * frame, 1.0f);
            LookVector.x *= keep;
            LookVector.z *= keep;
        }
        LastDwellerPosition = dweller->GetGlobalPosition();
        // The offset closes the share k of its gap to the look direction. At a frame of 0.05 s, k
        // is 0.3, so with a look of 1 the offset goes 0, 0.3, 0.51. The limit of 1 prevents
        // overshoot on long frames.
        const float k = std::min(6.0f * frame, 1.0f);
        CameraOffset.x = CameraOffset.x * (1.0f - k) + LookVector.x * k;
        CameraOffset.y = CameraOffset.y * (1.0f - k) + LookVector.y * k;
        CameraOffset.z = CameraOffset.z * (1.0f - k) + LookVector.z * k;
        gOstrakShelterCameraController.FocusOnEntity(dweller, CameraOffset);
    }
    // Zoom speed follows the gameplay timer, unlike the look easing above, which uses the game
    // timer.
    const float step = gOstrakMainParams.GamepadCameraZoomMult * gGame.GameplayTimer.GetElapsedGameTime();
    if (Held(PADBINDING_ZOOM_OUT))
        gOstrakShelterCameraController.ZoomBy(-step);
    if (Held(PADBINDING_ZOOM_IN))
        gOstrakShelterCameraController.ZoomBy(step);
}

void OstrakGamepadInputController::Update()
{
    OstrakGameInputController::Update();
    const float frame = gGame.GameTimer.GetElapsedGameTime();
    for (int i = 0; i < Vibrations.Size();)
    {
        Vibrations[i].Remaining -= frame;
        if (Vibrations[i].Remaining < 0.0f)
        {
            // The last entry fills the gap and the index stays put, so the moved entry gets its
            // own countdown in this step. The list's order is not kept.
            Vibrations[i] = Vibrations.Last();
            Vibrations.Remove(Vibrations.Size() - 1);
            continue;
        }
        ++i;
    }
}

void OstrakGamepadInputController::AddVibration(float left, float right, float duration)
{
    Vibrations.Add(Vibration{left, right, duration});
}

void OstrakGamepadInputController::OnDwellerSelected()
{
    OstrakGameEntity* dweller = SelectedDweller();
    // The new dweller's icon focusing decides whether highlighting is allowed. Without a dweller
    // it is allowed.
    SetHighlightEnabled(dweller ? dweller->GetIconFocusing() : true);
    RefreshNearbyItems(true);
    // Set after the refresh, because the choice made inside the refresh clears the flag.
    Reselect = true;
    // Look and offset start from zero, so the camera does not carry the previous dweller's shift
    // over to the new one.
    CameraOffset = Vector(0.0f, 0.0f, 0.0f, 0.0f);
    LookVector = Vector(0.0f, 0.0f, 0.0f, 0.0f);
    LastDwellerPosition = dweller ? dweller->GetGlobalPosition() : Vector(0.0f, 0.0f, 0.0f, 0.0f);
}

void OstrakGamepadInputController::SetHighlightEnabled(bool enabled)
{
    // The stored flag has the opposite sense of the argument: the two differ exactly when the
    // requested state already holds, and then there is nothing to do.
    if (enabled != HighlightDisabled)
        return;
    if (enabled)
    {
        HighlightDisabled = false;
        RefreshNearbyItems(true);
        return;
    }
    // The highlight has to go before the flag is set, and enabling clears the flag before the
    // refresh, since Highlight does nothing while the flag is set.
    Unhighlight();
    HighlightDisabled = true;
}

// Gathers items within range that have a context menu and stand on the dweller's level, then lets
// ChooseHighlightedButton pick among their buttons. Without a dweller the item list stays empty.
void OstrakGamepadInputController::RefreshNearbyItems(bool keep)
{
    NearbyItems.Reset();
    NearestItem.Reset();
    OstrakGameEntity* dweller = SelectedDweller();
    if (!dweller)
        return;
    Vector c = dweller->GetGlobalPosition();
    c.z += 0.5f;
    // Without a scene the level is 0 and the level test in the loop is skipped, so range alone
    // decides.
    const uint32_t level = gOstrakScene ? gOstrakScene->GetLevelAt(c) : 0;
    NearEntitiesGatherer gatherer;
    gatherer.InitWithEntitiesInRange(OSTRAK_GROUP_ITEM, c, kNearbyRange);
    float best = kNearestLimit2;
    for (int i = 0; i < NearEntitiesGatherer::GetEntitiesNumber(); ++i)
    {
        Entity* entity = NearEntitiesGatherer::GetEntity(i);
        // This type test is what makes the static_cast below valid.
        if (!entity || !TemplateRegister::GetInstance().IsA(entity->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY))
            continue;
        OstrakItemEntity* item = static_cast<OstrakItemEntity*>(entity);
        const Vector p = item->GetGlobalPosition();
        if (!item->GetContextMenu() || (gOstrakScene && gOstrakScene->GetLevelAt(p) != level))
            continue;
        NearbyItems.Add(SafePointer<OstrakItemEntity>(item));
        const float d2 = (p.x - c.x) * (p.x - c.x) + (p.y - c.y) * (p.y - c.y) + (p.z - c.z) * (p.z - c.z);
        if (d2 < best)
        {
            best = d2;
            NearestItem = SafePointer<OstrakItemEntity>(item);
        }
    }
    ChooseHighlightedButton(keep);
    // When no enabled action button was chosen, the highlight falls back to the first visible
    // child of the nearest item's "ACTIVE" element.
    if (HighlightedButton.Get() || !NearestItem.Get())
        return;
    if (UIElement* menu = NearestItem.Get()->GetContextMenu())
        if (UIElement* active = menu->FindElementByName("ACTIVE"))
            for (UIElement* child = active->GetFirstChild(); child; child = child->GetNextSibling())
                if (child->IsVisibleFlag())
                {
                    Highlight(child);
                    break;
                }
}

void OstrakGamepadInputController::ChooseHighlightedButton(bool keep)
{
    OstrakGameEntity* dweller = SelectedDweller();
    // Runs backwards so that a removal does not shift entries still to be visited. The loop below
    // uses each pointer without a test and relies on this.
    for (int i = NearbyItems.Size() - 1; i >= 0; --i)
        if (!NearbyItems[i].Get())
            NearbyItems.Remove(i);
    ItemButtons.Reset();
    DynArray<UIElement*> buttons;
    for (const SafePointer<OstrakItemEntity>& item : NearbyItems)
        item.Get()->CollectEnabledActionButtons(buttons, dweller);
    for (UIElement* button : buttons)
        ItemButtons.Add(SafePointer<UIElement>(button));
    if (!dweller)
        return;

    Vector eye = dweller->GetGlobalPosition();
    dweller->GetEyePosition(eye);
    if (const MeshEntity* child = dweller->GetCollidableChild())
    {
        // The reference point is raised half a unit along the third row of the child's matrix, so
        // it follows the body's tilt and not the world's vertical.
        const Vector& up = child->GetGlobalLocationMatrix().v[2];
        eye = Vector(eye.x + 0.5f * up.x, eye.y + 0.5f * up.y, eye.z + 0.5f * up.z, 1.0f);
    }
    Vector eyeOnScreen;
    gGame.WorldPositionToScreenPoint(eye, eyeOnScreen);
    const bool moving = IsDwellerMoving(dweller);
    const bool action = dweller->IsRunningItemAction();

    UIElement* choice = nullptr;
    // During an item action the remembered button stays, whatever keep says. Without an action,
    // keep set to true means a new choice by distance, and keep set to false does so only while
    // the dweller moves.
    if ((keep && action) || (!keep && (action || !moving)))
    {
        // Matched by id, not by pointer, because the list was just rebuilt. An id of 0 means
        // nothing is remembered.
        for (const SafePointer<UIElement>& button : ItemButtons)
            if (HighlightedButtonId != 0 && button.Get()->GetId() == HighlightedButtonId)
                choice = button.Get();
    }
    else
    {
        float best = 0.0f;
        for (const SafePointer<UIElement>& button : ItemButtons)
        {
            Vector point;
            if (!ButtonScreenPoint(button.Get(), point))
                continue;
            // Only the horizontal distance counts. With the eye at x 0.5 and buttons at 0.4 and
            // 0.55, the distances are 0.1 and 0.05, so the second wins; on a tie the earlier
            // button stays.
            const float d = std::fabs(point.x - eyeOnScreen.x);
            if (!choice || d < best)
            {
                choice = button.Get();
                best = d;
            }
        }
    }
    // If the remembered button is no longer in the list, choice is null and its highlight and id
    // are dropped.
    if (choice != HighlightedButton.Get())
    {
        if (choice)
            Highlight(choice);
        else
            Unhighlight();
    }
    Reselect = false;
}

void OstrakGamepadInputController::Unhighlight()
{
    Dispatch(HighlightedButton.Get(), UIEVENT_MOUSEOVEREND);
    HighlightedButton.Reset();
    HighlightedButtonId = 0;
}

void OstrakGamepadInputController::Highlight(UIElement* button)
{
    if (HighlightDisabled || button == HighlightedButton.Get())
        return;
    // The old button gets its mouse-over end before the new one gets its begin. This call also
    // zeroes the id, so the new id is stored after it.
    Unhighlight();
    HighlightedButton = SafePointer<UIElement>(button);
    Dispatch(button, UIEVENT_MOUSEOVERBEGIN);
    if (button->IsEnabled())
        ApplyPadPreset(button, "HIGHLIGHTEDWITHPAD");
    HighlightedButtonId = button->GetId();
}

void OstrakGamepadInputController::CycleHighlightedButton(int step)
{
    const int count = ItemButtons.Size();
    for (int i = 0; i < count; ++i)
    {
        if (ItemButtons[i].Get() != HighlightedButton.Get() || !HighlightedButton.Get())
            continue;
        // Keeps the player's pick: with Reselect false, the next pass of a standing dweller goes
        // by the id instead of by distance.
        Reselect = false;
        // Adding count before the second remainder handles the step back from the first button:
        // with 3 buttons, (0 - 1) % 3 is -1, and (-1 + 3) % 3 is 2.
        Highlight(ItemButtons[((i + step) % count + count) % count].Get());
        return;
    }
}

// Works on a scavenge only. With three weapons and the first selected, a step back gives index -1
// and leaves combat; from the last, a step forward gives 3 and changes nothing. Out of combat, a
// step back is ignored.
void OstrakGamepadInputController::CycleWeapon(int step)
{
    OstrakGameEntity* dweller = SelectedDweller();
    if (!dweller || !gOstrakGameDelegate.IsScavenge())
        return;
    if (!IsInCombat(dweller))
    {
        if (step > 0)
        {
            OstrakCombatModeRequest request;
            request.Mode = true;
            request.Flag = true;
            dweller->GetHost().SendEvent(OSTRAK_EVENT_SETCOMBATMODE, &request, true);
        }
        return;
    }
    OstrakDwellerWeapons weapons;
    dweller->GetHost().SendEvent(OSTRAK_EVENT_GETDWELLERWEAPONS, &weapons, true);
    const int index = weapons.Selected + step;
    if (index < 0)
    {
        OstrakCombatModeRequest request;
        request.Mode = false;
        request.Flag = true;
        dweller->GetHost().SendEvent(OSTRAK_EVENT_SETCOMBATMODE, &request, true);
    }
    else if (index < weapons.Weapons.Size())
    {
        NameString name = weapons.Weapons[index].Name;
        dweller->GetHost().SendEvent(OSTRAK_EVENT_DWELLERTAKEWEAPON, &name, true);
    }
}

void OstrakGamepadInputController::UpdateTargeting(OstrakGameEntity* dweller)
{
    if (!gOstrakGameDelegate.IsScavenge())
        return;
    if (!TargetElement.Get() && IsInCombat(dweller))
        CycleTarget(1);
    UIElement* element = TargetElement.Get();
    // A marker that was hidden when it became the target gets its highlight preset here, once, as
    // soon as it is visible.
    if (TargetPresetPending && element && element->IsVisible())
    {
        ApplyPadPreset(element, "HIGHLIGHTEDWITHPAD");
        TargetPresetPending = false;
    }
    // Sent in each pass of a scavenge, with a null target when there is none.
    OstrakTargetingRequest request;
    request.Target = TargetEntity.Get();
    dweller->GetHost().SendEvent(OSTRAK_EVENT_BEGINTARGETING, &request, true);
}

void OstrakGamepadInputController::CycleTarget(int step)
{
    OstrakGameEntity* dweller = SelectedDweller();
    if (!dweller || !gOstrakGameDelegate.IsScavenge() || !IsInCombat(dweller))
        return;
    // The on-screen targets of both lists, by the sine of their bearing from
    // the dweller (from the bottom of the view to its top); each goes before
    // the first one whose key is not smaller, so among equal keys the one
    // read later comes first.
    struct Candidate
    {
        Entity* Target;
        UIElement* Element;
        float Key;
    };
    DynArray<Candidate> candidates;
    const Vector d = dweller->GetGlobalPosition();
    for (const char* name : {"HitTargets", "ShootTargets"})
    {
        // Entries from "HitTargets" leave the y difference out of the bearing; entries from
        // "ShootTargets" use all three axes.
        const bool hit = name[0] == 'H';
        const DynArray<DwellerTargetingRecord>* list = dweller->GetBlackboard().GetShootTargets(NameString(name));
        for (int i = 0; list && i < list->Size(); ++i)
        {
            Entity* target = (*list)[i].Target.Get();
            UIElement* element = (*list)[i].Crosshair.Get();
            Vector onScreen;
            // The negated comparisons also reject a coordinate that is not a number, which a plain
            // test for below 0 or above 1 would let through.
            if (!target || !element || !ButtonScreenPoint(element, onScreen) || !(onScreen.x >= 0.0f) ||
                !(onScreen.x <= 1.0f) || !(onScreen.y >= 0.0f) || !(onScreen.y <= 1.0f))
                continue;
            const Vector t = target->GetGlobalPosition();
            const float dx = t.x - d.x, dy = hit ? 0.0f : t.y - d.y, dz = t.z - d.z;
            // A target 3 units aside and 4 up has length 5 and key 0.8; one 4 units down has key
            // -0.8 and comes earlier.
            const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
            // A target standing on the dweller has no bearing: it counts as level.
            const float key = length > 0.0f ? dz / length : 0.0f;
            int at = 0;
            while (at < candidates.Size() && candidates[at].Key < key)
                ++at;
            candidates.Insert(at, Candidate{target, element, key});
        }
    }
    if (candidates.Size() == 0)
    {
        SetTarget(nullptr, nullptr);
        return;
    }
    const int count = candidates.Size();
    // If the current marker is not among the candidates, the first one, with the smallest key, is
    // taken whatever the step.
    int next = 0;
    for (int i = 0; i < count; ++i)
        if (candidates[i].Element == TargetElement.Get())
            next = ((i + step) % count + count) % count;
    SetTarget(candidates[next].Element, candidates[next].Target);
}

void OstrakGamepadInputController::SetTarget(UIElement* element, Entity* entity)
{
    UIElement* old = TargetElement.Get();
    // The same marker stays highlighted and only its entity is updated, so it gets no second round
    // of mouse-over events.
    if (element && element == old)
    {
        TargetEntity = SafePointer<Entity>(entity);
        return;
    }
    if (old)
    {
        Dispatch(old, UIEVENT_MOUSEOVEREND);
        ApplyPadPreset(old, "NOTHIGHLIGHTEDWITHPAD");
    }
    TargetElement = SafePointer<UIElement>(element);
    TargetEntity = SafePointer<Entity>(entity);
    TargetPresetPending = false;
    if (!element)
        return;
    Dispatch(element, UIEVENT_MOUSEOVERBEGIN);
    if (element->IsVisible())
        ApplyPadPreset(element, "HIGHLIGHTEDWITHPAD");
    else
        TargetPresetPending = true;
}
