// The dweller controller's weapons, combat mode, crouch mode and the
// player's walk and item-use orders.
#include "Core/NameString.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/LUAConfigHelper.h"
#include "Ostrak/Components/OstrakDwellerControllerComponent.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakItemElementConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Shelter/OstrakNewMovementCompoment.h"
#include "Ostrak/Tasks/MovementRequest.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"
#include "Ostrak/UI/OstrakHudScreen.h"

namespace
{
// Can answer null for a name without an entry, so the methods here test the definition before
// reading its fields; IsMelee makes that test itself and answers false for null.
const OstrakItemElementConfig* Definition(const NameString& name) { return gOstrakItemConfig.GetEntryByName(name); }

bool IsMelee(const OstrakItemElementConfig* definition)
{
    return definition && definition->Slot == OstrakItemElementConfig::SLOT_MEELEE;
}

// A force-touch press harder than a third of the maximum runs.
bool ForceTouchRuns() { return gGame.ForceTouch[0] > gGame.ForceTouch[1] / 3.0f; }
}  // namespace

// Reads the weapon from the blackboard's "CarriedItem" record, not from WeaponIndex, so it tells
// what is in hand even when the index points elsewhere. Null means no dweller, no record or empty
// hands. The cast relies on ItemConfig holding nothing but item element definitions, as
// CycleWeapon stores there.
const OstrakItemElementConfig* OstrakDwellerControllerComponent::GetCarriedDefinition() const
{
    OstrakGameEntity* dweller = GetDweller();
    if (!dweller)
        return nullptr;
    const AICarriedItem* carried = dweller->GetBlackboard().GetCarriedItem(NameString("CarriedItem"));
    return carried ? static_cast<const OstrakItemElementConfig*>(carried->ItemConfig) : nullptr;
}

// An empty name asks for empty hands. Without a host the request is dropped silently, and callers
// still change WeaponIndex and the other state themselves.
void OstrakDwellerControllerComponent::CarryItem(const NameString& name, uint8_t flag)
{
    OstrakCarryItemRequest request;
    request.ItemName = name;
    request.Flag = flag;
    if (GetMyHost())
        GetMyHost()->SendEvent(OSTRAK_EVENT_CARRYITEM, &request, true);
}

// ---------------------------------------------------------------------------
// Weapons

float OstrakDwellerControllerComponent::GetCloseCombatRange()
{
    // The cases are tested in order, and the first that fits wins: cover overrides any weapon,
    // then empty hands give the general range, then the knife may stand in for the carried weapon,
    // and last comes the weapon's own range. The result depends on the item in hand, so callers
    // that are about to change that item must ask first.
    OstrakCoverInfo cover;
    if (GetMyHost())
        GetMyHost()->SendEvent(OSTRAK_EVENT_ISINCOVER, &cover, true);
    if (cover.InCover)
        return gOstrakMainParams.DwellerCloseCombatRangeInCover;
    const OstrakItemElementConfig* carried = GetCarriedDefinition();
    if (!carried)
        return gOstrakMainParams.DwellerCloseCombatRange;
    // A gun carrier who has a melee weapon ready fights at close range with the knife, so the
    // knife's range counts. With a pistol in hand and UseKnifeInCloseCombat set, the answer is the
    // knife's range and not the pistol's.
    if (carried->Name != NameString("Knife") && UseKnifeInCloseCombat)
    {
        const OstrakItemElementConfig* knife = Definition(NameString("Knife"));
        return knife ? knife->WeaponDwellerCloseCombatRange : gOstrakMainParams.DwellerCloseCombatRange;
    }
    return carried->WeaponDwellerCloseCombatRange;
}

// Melee weapons count with or without ammunition, all others only while HasAmmo is set. A dweller
// with a knife and a pistol gets 2 with ammunition and 1 without. Both output flags are cleared
// first, so they are valid even when there is no item entity and the result is 0.
int32_t OstrakDwellerControllerComponent::CountUsableWeapons(bool& hasMelee, bool& anyGun)
{
    hasMelee = false;
    anyGun = false;
    OstrakItemEntity* item = GetItemEntity();
    if (!item)
        return 0;
    int32_t count = 0;
    for (const NameString& name : gOstrakMainParams.DwellerWeapons)
    {
        if (!item->IsItemEquipped(name))
            continue;
        const OstrakItemElementConfig* definition = Definition(name);
        if (!definition)
            continue;
        if (IsMelee(definition))
        {
            ++count;
            hasMelee = true;
        }
        else if (HasAmmo)
        {
            ++count;
            // Only the gun slot sets anyGun; an equipped weapon of another non-melee slot raises
            // the count but not the flag.
            if (definition->Slot == OstrakItemElementConfig::SLOT_GUN)
                anyGun = true;
        }
    }
    return count;
}

void OstrakDwellerControllerComponent::UpdateWeaponAvailability()
{
    OstrakItemEntity* item = GetItemEntity();
    // Cleared before the first exit, so a dweller without an item entity reads as having no usable
    // weapon.
    HasUsableWeapon = false;
    if (!item)
        return;
    OstrakInventoryContainer& stock = item->GetUsableStock();
    const int ammo = stock.GetItemCount(NameString("Ammo"));
    for (const NameString& name : gOstrakMainParams.DwellerWeapons)
    {
        if (!item->IsItemEquipped(name))
            continue;
        const int index = stock.FindElementIndex(name, false);
        if (index < 0)
        {
            HasUsableWeapon = false;
            return;
        }
        // One weapon that passes is enough and ends the search. The knife needs only to be in
        // stock, the others need ammunition too: with 0 "Ammo" a pistol fails here and the loop
        // goes on to the next equipped weapon.
        if (stock.GetItemCount(name) > 0 && (name == NameString("Knife") || ammo > 0))
        {
            HasUsableWeapon = true;
            return;
        }
    }
}

// Steps through a ring made of the weapon list plus the place -1, which stands for bare hands.
// Bare hands are a valid stop only without a melee weapon. In combat mode the choice also goes
// into the dweller's hands; outside it only WeaponIndex moves. The result is false when the choice
// ends on bare hands.
bool OstrakDwellerControllerComponent::CycleWeapon(int32_t step)
{
    OstrakItemEntity* item = GetItemEntity();
    const DynArray<NameString>& weapons = gOstrakMainParams.DwellerWeapons;
    const int32_t size = weapons.Size();
    bool hasMelee = false;
    bool anyGun = false;
    const int32_t usable = CountUsableWeapons(hasMelee, anyGun);
    if (usable <= 0)
        WeaponIndex = -1;
    else
    {
        // The starting place is kept so that the search ends after one full round when nothing
        // else can be accepted.
        const int32_t start = WeaponIndex;
        int32_t index = WeaponIndex;
        for (;;)
        {
            index += step;
            bool accepted = false;
            // Going up past the last weapon wraps to bare hands. With 4 weapons, index 3 and step
            // 1, the index becomes 4 and then -1; if a melee weapon is equipped, -1 is refused and
            // the next turn tries 0.
            if (index >= size)
            {
                index = -1;
                accepted = !hasMelee;
            }
            else if (index == -1)
                accepted = !hasMelee;
            else if (index < -1)
                index = size;
            else if (item && item->IsItemEquipped(weapons[index]))
                accepted = HasAmmo || IsMelee(Definition(weapons[index]));
            if (accepted || index == start)
                break;
        }
        WeaponIndex = index;
    }
    // Cleared here and set again below only when the new weapon is not a melee one, so the flag
    // never outlives the weapon it was worked out for.
    UseKnifeInCloseCombat = false;
    if (CombatMode)
    {
        OstrakGameEntity* dweller = GetDweller();
        AICarriedItem* carried =
            dweller ? dweller->GetBlackboard().GetCarriedItem(NameString("CarriedItem")) : nullptr;
        if (WeaponIndex < 0 || WeaponIndex >= size)
        {
            if (carried)
                carried->ItemConfig = nullptr;
            CarryItem(NameString(), 0);
        }
        else
        {
            // The blackboard record is changed directly before the carry request goes out, so
            // GetCarriedDefinition and all that builds on it already see the new weapon.
            const OstrakItemElementConfig* definition = Definition(weapons[WeaponIndex]);
            if (carried)
                carried->ItemConfig = definition;
            UseKnifeInCloseCombat = definition && !IsMelee(definition) && item &&
                                    !item->GetEquippedItemInSlot(OstrakItemElementConfig::SLOT_MEELEE).IsEmpty();
            CarryItem(weapons[WeaponIndex], 0);
        }
    }
    if (Focused)
        RefreshHudSelection();
    // The icons are refreshed last, after WeaponIndex, the carried item and the knife flag have
    // their new values.
    for (DwellerTargetingList* list : {GetRangedTargets(), GetCloseCombatTargets()})
        if (list)
            for (DwellerTargetingRecord& record : *list)
                UpdateTargetWeaponIcon(record);
    return WeaponIndex >= 0 && WeaponIndex < size;
}

// Moves the selection on when it no longer fits what the dweller can use. UsableWeaponCount is the
// stored count, and the call to CountUsableWeapons serves only to learn hasMelee.
void OstrakDwellerControllerComponent::CheckWeaponSelection()
{
    const DynArray<NameString>& weapons = gOstrakMainParams.DwellerWeapons;
    bool hasMelee = false;
    bool anyGun = false;
    CountUsableWeapons(hasMelee, anyGun);
    const bool selected = WeaponIndex >= 0 && WeaponIndex < weapons.Size();
    bool cycle = false;
    // With nothing usable, any selection but bare hands must go. Bare hands give way once a melee
    // weapon is equipped, and a selected weapon gives way when it needs ammunition and there is
    // none. If the pistol is selected, the ammunition runs out and a knife is equipped, the cycle
    // ends on the knife.
    if (UsableWeaponCount <= 0)
        cycle = WeaponIndex != -1;
    else if (WeaponIndex == -1)
        cycle = hasMelee;
    else if (selected)
        cycle = !HasAmmo && !IsMelee(Definition(weapons[WeaponIndex]));
    else
        cycle = true;
    if (cycle)
        CycleWeapon(1);
}

// ---------------------------------------------------------------------------
// Combat mode

void OstrakDwellerControllerComponent::SetCombatMode(bool mode)
{
    // A repeated request must do nothing: entering again would reset the player's weapon to the
    // first equipped one and send another stop order.
    if (mode == CombatMode)
        return;
    if (mode)
        EnterCombatMode();
    else
        LeaveCombatMode();
}

void OstrakDwellerControllerComponent::EnterCombatMode()
{
    // Taken before the weapon changes, because the range depends on the item in hand.
    const float range = GetCloseCombatRange();
    OstrakItemEntity* item = GetItemEntity();
    const DynArray<NameString>& weapons = gOstrakMainParams.DwellerWeapons;
    // The first equipped weapon in the order of DwellerWeapons is drawn, whatever was selected
    // before; with none equipped the index stays -1 and the hands are empty.
    WeaponIndex = -1;
    for (int i = 0; item && i < weapons.Size(); ++i)
        if (item->IsItemEquipped(weapons[i]))
        {
            WeaponIndex = i;
            break;
        }
    CarryItem(WeaponIndex >= 0 ? weapons[WeaponIndex] : NameString(), 0);
    if (WeaponIndex >= 0)
    {
        const OstrakItemElementConfig* definition = Definition(weapons[WeaponIndex]);
        if (definition && !IsMelee(definition) &&
            !item->GetEquippedItemInSlot(OstrakItemElementConfig::SLOT_MEELEE).IsEmpty())
            UseKnifeInCloseCombat = true;
    }
    DwellerTargetingList* closeList = GetCloseCombatTargets();
    DwellerTargetingList* rangedList = GetRangedTargets();
    // Far enemies become ranged targets only if the dweller can shoot; otherwise they all stay in
    // the close-combat list.
    if (CanShoot && closeList && rangedList)
        MoveFarRecords(*closeList, *rangedList, range, false);
    CombatMode = true;
    ShowTargetMarkers();
    OstrakStopRecord stop;
    stop.HasTarget = 0;
    stop.RespectReservations = 1;
    stop.StopExactly = 1;
    if (GetMyHost())
        GetMyHost()->SendEvent(OSTRAK_EVENT_STOPMOVEMENTWHENPOSSIBLE, &stop, true);
    RefreshHudSelection();
}

void OstrakDwellerControllerComponent::LeaveCombatMode()
{
    // The range and the carried definition must both be read before the empty carry request below,
    // since they describe the weapon being put away.
    const float range = GetCloseCombatRange();
    const OstrakItemElementConfig* carried = GetCarriedDefinition();
    CarryItem(NameString(), static_cast<uint8_t>(carried ? carried->Slot : 0));
    DwellerTargetingList* closeList = GetCloseCombatTargets();
    DwellerTargetingList* rangedList = GetRangedTargets();
    // The reverse of entering: ranged targets beyond the close-combat range go back to the
    // close-combat list. Those within the range stay where they are.
    if (closeList && rangedList)
        MoveFarRecords(*rangedList, *closeList, range, true);
    CombatMode = false;
    HideTargetMarkers();
    OstrakGameEntity* dweller = GetDweller();
    // A dweller that exists implies a host, so the host needs no test of its own here.
    if (dweller && dweller->IsDuringMovement() && dweller->CheckFlag(ENTITYFLAG_NOTGATHEREDFORSPECIALPASS))
        GetMyHost()->SendEvent(OSTRAK_EVENT_STOPMOVEMENTWHENPOSSIBLE, nullptr, true);
    UseKnifeInCloseCombat = false;
    RefreshHudSelection();
}

void OstrakDwellerControllerComponent::MoveFarRecords(DwellerTargetingList& from, DwellerTargetingList& to,
                                                      float range, bool closeCombat)
{
    OstrakGameEntity* dweller = GetDweller();
    if (!dweller)
        return;
    const Vector position = dweller->GetGlobalPosition();
    // The index advances only when a record stays, because after a removal the same index holds a
    // record not yet looked at. With a range of 3 and targets at 2, 5 and 6, the first stays and
    // the other two move.
    for (int i = 0; i < from.Size();)
    {
        Entity* target = from[i].Target.Get();
        // A record whose target is gone has no distance to measure and stays in its list. A target
        // exactly at the range stays too.
        if (!target || (target->GetGlobalPosition() - position).Length() <= range)
        {
            ++i;
            continue;
        }
        // The record is copied before the removal, and the copy gets its flag and icon first, so
        // the destination list receives it complete.
        DwellerTargetingRecord record = from[i];
        record.CloseCombat = closeCombat ? 1 : 0;
        UpdateTargetWeaponIcon(record);
        to.Add(record);
        from.Remove(i);
    }
}

// ---------------------------------------------------------------------------
// The HUD's weapon list and the player's choice

void OstrakDwellerControllerComponent::GetWeapons(OstrakDwellerWeapons& answer)
{
    answer.Selected = -1;
    answer.Weapons.Reset();
    OstrakItemEntity* item = GetItemEntity();
    const OstrakItemElementConfig* carried = GetCarriedDefinition();
    const OstrakItemElementConfig* melee = nullptr;
    for (const NameString& name : gOstrakMainParams.DwellerWeapons)
    {
        if (!item || !item->IsItemEquipped(name))
            continue;
        const OstrakItemElementConfig* definition = Definition(name);
        if (!definition)
            continue;
        // Only the gun slot is hidden without ammunition; weapons of other slots stay in the list.
        if (definition->Slot == OstrakItemElementConfig::SLOT_GUN && !HasAmmo)
            continue;
        OstrakDwellerWeaponEntry entry;
        entry.Name = name;
        answer.Weapons.Add(entry);
        // Selected is an index into the answer, not into DwellerWeapons. If the parameters list A,
        // B and C, B is not equipped and C is carried, C is entry 1.
        if (carried && carried->Name == name)
            answer.Selected = answer.Weapons.Size() - 1;
        if (IsMelee(definition))
            melee = definition;
    }
    // With a melee weapon, every other entry also names it as its close-combat partner, and no
    // "Fists" entry is added. This needs a second pass because the melee weapon may come after the
    // guns in the list.
    if (melee)
    {
        for (OstrakDwellerWeaponEntry& entry : answer.Weapons)
            if (entry.Name != melee->Name)
            {
                entry.CloseCombatName = melee->Name;
                entry.CloseCombatImageIndex = static_cast<int32_t>(melee->WeaponImageIndex);
            }
        if (!CombatMode)
            answer.Selected = -1;
        return;
    }
    // Without a melee weapon bare hands become a choice of their own, at the end. In combat they
    // are selected when no listed weapon is carried: with one pistol listed and nothing in hand,
    // Selected is 1.
    OstrakDwellerWeaponEntry fists;
    fists.Name = NameString("Fists");
    answer.Weapons.Add(fists);
    if (CombatMode && answer.Selected < 0)
        answer.Selected = answer.Weapons.Size() - 1;
    if (!CombatMode)
        answer.Selected = -1;
}

void OstrakDwellerControllerComponent::TakeWeapon(const NameString& name)
{
    UseKnifeInCloseCombat = false;
    // "Fists" is the name GetWeapons gives to bare hands, so it is turned into an empty carry
    // request and index -1 and never looked up as an item.
    if (name == NameString("Fists"))
    {
        const OstrakItemElementConfig* carried = GetCarriedDefinition();
        CarryItem(NameString(), static_cast<uint8_t>(carried ? carried->Slot : 0));
        WeaponIndex = -1;
    }
    else
    {
        CarryItem(name, 0);
        const int index = gOstrakMainParams.DwellerWeapons.Find(name);
        if (index >= 0)
            WeaponIndex = index;
        const OstrakItemElementConfig* definition = Definition(name);
        OstrakItemEntity* item = GetItemEntity();
        // The knife is paired with a gun only in combat mode; EnterCombatMode works the flag out
        // anew for a weapon taken earlier.
        if (definition && CombatMode && !IsMelee(definition) && item &&
            !item->GetEquippedItemInSlot(OstrakItemElementConfig::SLOT_MEELEE).IsEmpty())
            UseKnifeInCloseCombat = true;
    }
    RefreshHudSelection();
    for (DwellerTargetingList* list : {GetRangedTargets(), GetCloseCombatTargets()})
        if (list)
            for (DwellerTargetingRecord& record : *list)
                UpdateTargetWeaponIcon(record);
}

// ---------------------------------------------------------------------------
// Orders

void OstrakDwellerControllerComponent::UseItem(OstrakItemUseRequest& request)
{
    OstrakGameEntity* dweller = GetDweller();
    QVOstrakItemAction* action = request.Action;
    const NameString& bedTag = gOstrakNameStringConstants.SleepInBedTag;
    // The tag goes onto the action before the ways part, so the bed is recognised whether the
    // action is started through the movement, at once or after a walk.
    if (request.Item && action && !bedTag.IsEmpty() && request.Item->HasTag(bedTag))
        action->AddTagName(bedTag);
    // Three ways exclude one another: a start handed to the movement, an instant action begun on
    // the spot, and a walk to the item's stop transform with the action as its target.
    if (request.ThroughAction != 0)
    {
        // The movement starts it from its own record: the action, through
        // the movement, and in place when the request says so.
        ActionStartRequest start;
        start.Action = action;
        start.ThroughMovement = 1;
        start.StartInLoop = request.StartInLoop != 0 ? 1 : 0;
        GetMyHost()->SendEvent(OSTRAK_EVENT_START_ACTION, &start, true);
        return;
    }
    if (action && action->IsInstant())
    {
        if (dweller)
            action->Begin(dweller);
        return;
    }
    // The press can only turn running on; a request that already asks to run keeps it after a
    // light press.
    if (ForceTouchRuns())
        request.Run = true;
    GoTo(request.StopTransform, request.Run, action);
    const char* path = request.Item && request.Item->GetTemplate() ? request.Item->GetTemplateFullName(false) : nullptr;
    // The focus is dropped only after the walk has been ordered, and only for items whose shelter
    // definition asks for it.
    if (path)
    {
        const OstrakItemElementConfig* shelter = gOstrakItemConfig.GetShelterItemConfigWithName(path);
        if (shelter && shelter->UnFocusDwellerOnOrder)
            gOstrakGameDelegate.GetFocusData()->Clear();
    }
}

void OstrakDwellerControllerComponent::OrderGoTo(const Vector& position, bool run)
{
    Matrix transform = Matrix::ONE;
    // The fourth row holds the translation with w = 1; the rest stays the identity, so the order
    // carries a position but no particular facing.
    transform.v[3] = Vector(position.x, position.y, position.z, 1.0f);
    GoTo(transform, run, nullptr);
}

// A walk order given to a running dweller is not slowed at once: it runs to the new place and the
// walk is kept in PendingWalkOrder for UpdatePendingWalk. Any other order drops a walk still
// waiting, so an old destination cannot come back later.
void OstrakDwellerControllerComponent::GoTo(const Matrix& transform, bool run, QVOstrakItemAction* target)
{
    OstrakGameEntity* dweller = GetDweller();
    if (run)
    {
        if (RunRequested)
        {
            RunRequested = false;
            if (!RunningTag && dweller)
            {
                dweller->AddTag(NameString("Running"));
                RunningTag = true;
            }
        }
        // Each run order restarts the tag's timer, even when the "Running" tag was already there.
        RunningTagTimer = 0.0f;
        PendingWalkOrder.Pending = false;
    }
    else if (dweller && dweller->IsRunning())
    {
        // For a walk order at 10.0 s the dweller keeps running now, and the first update later
        // than 10.5 s that finds it moving and not busy issues the walk.
        PendingWalkOrder.Stamp = OstrakGameEntity::GameplayNow();
        PendingWalkOrder.Transform = transform;
        PendingWalkOrder.Target = target;
        PendingWalkOrder.Pending = true;
        run = true;
    }
    else
        PendingWalkOrder.Pending = false;
    SetForcedDestination(transform, run, target);
}

void OstrakDwellerControllerComponent::SetForcedDestination(const Matrix& transform, bool run,
                                                             QVOstrakItemAction* target)
{
    OstrakGameEntity* dweller = GetDweller();
    if (!dweller)
        return;
    AIBlackboard& board = dweller->GetBlackboard();
    // A walk order replaces an attack order: the forced enemy, the "Attack" animation tag and the
    // attacked-from-back flag are all cleared before the destination is written, so the two orders
    // do not stand side by side.
    if (AIForcedTarget* forced = board.GetForcedTarget(NameString("ForcedCloseCombatTarget")))
        forced->Target = nullptr;
    if (dweller->GetCollidableChild())
        dweller->RemoveAnimationTag(NameString("Attack"));
    AttackedFromBack = false;
    MovementRequest* request = board.GetMovementRequest(NameString("ForcedDestination"));
    if (!request)
        return;
    // The reset comes before the fields are filled, so nothing from the previous order remains in
    // the record.
    request->Reset(false);
    request->Destination = transform;
    request->MoveMode = run ? 1 : 0;
    request->TargetAction = target;
    request->GoalMustBeStandable = 1;
    request->ControllerFlag1 = 1;
    request->ControllerFlag2 = 1;
    request->Issued = 1;
    // Only a walk that ends in an action sends this, with 0 as the answer to whether the movement
    // may be broken off.
    if (target)
    {
        uint8_t canBreak = 0;
        GetMyHost()->SendEvent(OSTRAK_EVENT_SETCANBREAKMOVEMENTTOACTION, &canBreak, true);
    }
    // Raised last, when the record is complete. The counter marks a new order even if the
    // destination is the same as before.
    ++request->RequestCounter;
}

void OstrakDwellerControllerComponent::UpdatePendingWalk()
{
    OstrakGameEntity* dweller = GetDweller();
    if (!dweller || !PendingWalkOrder.Pending)
        return;
    const bool busy = dweller->IsRunningItemAction();
    // A dweller that stands or is busy with an item action leaves the order pending, so it is
    // tried again at the next update.
    if (!dweller->IsDuringMovement() || busy)
        return;
    if ((OstrakGameEntity::GameplayNow() - PendingWalkOrder.Stamp).ToSeconds() <= 0.5f)
        return;
    PendingWalkOrder.Pending = false;
    // Goes past GoTo on purpose of the mode: the dweller is still running, and GoTo would store
    // the walk again and keep it running. A null target is accepted and leaves a plain walk to the
    // stored transform.
    SetForcedDestination(PendingWalkOrder.Transform, false, PendingWalkOrder.Target.Get());
}

// ---------------------------------------------------------------------------
// Crouch mode

void OstrakDwellerControllerComponent::EnterCrouchMode()
{
    // The test keeps a repeated call from touching the movement order again and raising its
    // counter.
    if (!CrouchMode)
        ApplyCrouchMode(true);
}

void OstrakDwellerControllerComponent::LeaveCrouchMode()
{
    if (CrouchMode)
        ApplyCrouchMode(false);
}

// Sneaking walks; the HUD's crouch button shows what its next press does.
void OstrakDwellerControllerComponent::ApplyCrouchMode(bool crouch)
{
    // The mode is recorded before the dweller is looked up, so CrouchMode is right even when there
    // is no dweller to tag.
    CrouchMode = crouch;
    OstrakGameEntity* dweller = GetDweller();
    if (!dweller)
        return;
    if (crouch)
        dweller->AddAnimationTag(NameString("Sneak"));
    else
        dweller->RemoveAnimationTag(NameString("Sneak"));
    if (OstrakHudScreen* hud = gOstrakGameDelegate.GetGameHud())
        if (UIElement* button = hud->FindElementByName("CrouchButtonElement"))
            button->ApplyRecipePreset(crouch ? "CROUCH" : "RUN", true, 1, 0, false, false, 0.0f);
    if (MovementRequest* request = dweller->GetBlackboard().GetMovementRequest(NameString("ForcedDestination")))
    {
        // Leaving the crouch sets the order to running, not to the mode it had before.
        request->MoveMode = crouch ? 0 : 1;
        // The counter is raised only for a moving dweller, whose current order then takes the new
        // pace; a standing one keeps its old order as already issued.
        if (dweller->IsDuringMovement())
            ++request->RequestCounter;
    }
}
