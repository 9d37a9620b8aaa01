// The dweller controller's combat targets: the two target lists of the
// blackboard and their on-screen markers, the target priorities, the
// player's tap on a marker and the forced targets it sets.
#include <cmath>
#include <cstdio>

#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/Framework/LUAConfigHelper.h"
#include "Engine/UI/UIPicture.h"
#include "Engine/UI/UIProperties.h"
#include "Ostrak/Components/OstrakDwellerControllerComponent.h"
#include "Ostrak/Components/OstrakNonAttackableComponent.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakItemElementConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"
#include "Ostrak/UI/OstrakHudScreen.h"

namespace
{
// The weapon icons of a marker sit in an 8 x 8 tile grid.
const uint32_t ICON_COLUMNS = 8;
const uint32_t ICON_ROWS = 8;
const int32_t INPUTMODE_5 = 5;

// Gates the automatic announcements in UpdateTargets and RemoveTarget: with a gamepad or input
// mode 5 neither sends OSTRAK_EVENT_BEGINTARGETING. SetForcedTarget does not ask here and sends
// the event in every mode.
bool AnnouncesTargets()
{
    const uint32_t mode = gConfigHelper.GetInputMode();
    return mode != INPUTMODE_GAMEPAD && mode != static_cast<uint32_t>(INPUTMODE_5);
}

bool IsEnemy(Entity* entity)
{
    auto* character = dynamic_cast<OstrakGameEntity*>(entity);
    return character && character->HasTag("Enemy");
}

// Either sign is enough: the entity's own dead state or the "Dead" tag. A null entity, or one that
// is not an OstrakGameEntity, counts as not dead because the cast gives null.
bool IsDeadEntity(Entity* entity)
{
    auto* character = dynamic_cast<OstrakGameEntity*>(entity);
    return character && (character->IsDead() || character->HasTag("Dead"));
}

// The y component is left out, so an offset of (3, 9, 4) gives 5.
float DistanceXZ(const Vector& a, const Vector& b)
{
    const Vector d = a - b;
    return std::sqrt(d.Length2XZ());
}

// Applies the tile to the element and, recursively, to everything below it, so a marker part may
// be a container with its pictures nested inside. The tile number is split row by row: 13 becomes
// column 5, row 1, and 56 becomes column 0, row 7. A negative tile leaves the whole subtree
// unchanged.
void SetPictureTiles(UIElement* element, int32_t tile)
{
    if (!element || tile < 0)
        return;
    if (element->IsUIPicture())
        static_cast<UIPicture*>(element)->SetTextureTile(static_cast<uint32_t>(tile) % ICON_COLUMNS,
                                                         static_cast<uint32_t>(tile) / ICON_COLUMNS, ICON_COLUMNS,
                                                         ICON_ROWS);
    for (UIElement* child = element->GetFirstChild(); child; child = child->GetNextSibling())
        SetPictureTiles(child, tile);
}

// The marker's text names, interned once.
const NameString& DistanceText()
{
    static const NameString name("Targeter_Distance");
    return name;
}
const NameString& ProbabilityText()
{
    static const NameString name("Targeter_Probability");
    return name;
}
const NameString& EnemyProbabilityText()
{
    static const NameString name("Targeter_EnemyProbability");
    return name;
}

// Takes a fraction, not a percentage, and rounds to a whole number: 0.754 is shown as "75%". A
// record without properties is skipped.
void FormatPercent(UIProperties* properties, const NameString& name, float probability)
{
    if (!properties)
        return;
    char text[32];
    std::snprintf(text, sizeof(text), "%.0f%%", probability * 100.0f);
    properties->SetText(name, text);
}
}  // namespace

// ---------------------------------------------------------------------------
// DwellerTargetingRecord

void DwellerTargetingRecord::Release()
{
    // Only the record's references are dropped here. Releasing the marker's root element and the
    // text properties is done by DestroyMarker.
    Skull = nullptr;
    Bar = nullptr;
    CooldownBar = nullptr;
    Debug = nullptr;
    Ring = nullptr;
    MarkerRoot = nullptr;
    Crosshair = nullptr;
    Target = nullptr;
}

// The root element is released before the record gives up its share of Properties, because the
// marker was created with a raw pointer to that object.
void DwellerTargetingRecord::DestroyMarker()
{
    if (UIElement* root = MarkerRoot.Get())
        root->Release();
    Properties.reset();
}

void DwellerTargetingRecord::SetWeaponIconTiles(int32_t icon, int32_t critical)
{
    if (UIElement* root = MarkerRoot.Get())
    {
        // Skull mode decides which centre element carries the icon. It has to be the opposite
        // choice to the one AddTarget hides, or the icon would be drawn on an invisible element.
        SetPictureTiles(root->FindElementByName(gOstrakMainParams.SkullCombatModeEnabled ? "CENTER_SKULL" : "CENTER"),
                        icon);
        SetPictureTiles(root->FindElementByName("CENTER_FISTFIGHT"), icon);
    }
    // The tiles are stored even when there is no marker, because SetSkullState later picks the
    // skull's picture from them.
    IconTile = icon;
    CriticalIconTile = critical;
}

void DwellerTargetingRecord::ApplySkullSize()
{
    UIElement* skull = Skull.Get();
    if (!skull)
        return;
    // The size is loaded from the recipe on every call and only then scaled, so repeated calls do
    // not multiply SkullScale into an already scaled height. The width keeps its full value; only
    // the height follows the scale.
    Vector size = skull->GetGameSideSize();
    skull->LoadRecipeVectorProperty(&size, "Size", nullptr);
    skull->SetSizeXY(size.x, size.y * SkullScale);
}

// Moves SkullScale towards SkullTargetScale by at most 5 units per second, so the skull grows and
// shrinks smoothly. With dt = 0.02 the limit is 0.1, and going from 0.2 to 1.0 takes eight
// updates. The last step is the exact remainder, so the scale does not overshoot.
void DwellerTargetingRecord::UpdateSkullScale(float dt)
{
    const float limit = 5.0f * dt;
    float change = SkullTargetScale - SkullScale;
    change = change < -limit ? -limit : (change > limit ? limit : change);
    SkullScale += change;
    ApplySkullSize();
}

// Sets the goal that UpdateSkullScale works towards and switches the skull between its active and
// inactive look. SkullActive also matters outside the display: the tap and InjectAttack paths pass
// "not active" on as the attackedFromBack argument.
void DwellerTargetingRecord::SetSkullState(bool active, float value)
{
    SkullTargetScale = value;
    UIElement* skull = Skull.Get();
    // Colours are touched only when the state flips. This runs on every update in skull mode, and
    // restarting the colour change each time would keep it from finishing.
    if ((SkullActive != 0) != active)
    {
        SkullActive = active ? 1 : 0;
        if (skull && active)
        {
            // Running actions go first, so that a colour change still in progress cannot overwrite
            // the plain white set next.
            skull->RemoveAllActions(-1);
            skull->SetColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
        }
        else if (skull)
        {
            skull->ChangeLinearColorRGBA(8, 0, 0.25f, 0.3f, 0.3f, 0.3f, 1.0f);
            skull->ChangeLinearColorRGBA(8, 0, 0.25f, 1.0f, 1.0f, 1.0f, 1.0f);
        }
    }
    ApplySkullSize();
    // An active skull shows the weapon's own tile. An inactive one shows tile 56 for a ranged
    // record, and for a close-combat record the tile two before the critical icon: with the
    // fallback icons 13 and 21 that is 19, column 3 of row 2.
    const int32_t tile = CloseCombat ? (active ? IconTile : CriticalIconTile - 2) : (active ? IconTile : 56);
    SetPictureTiles(skull, tile);
}

void FreeTargetingRecords(DwellerTargetingList& list)
{
    for (DwellerTargetingRecord& record : list)
        record.Release();
    list.Reset();
}

// ---------------------------------------------------------------------------
// The lists

DwellerTargetingList* OstrakDwellerControllerComponent::GetCloseCombatTargets() const
{
    // The lists belong to the dweller's blackboard, not to this component, so there is none
    // without a dweller and callers must test for null. The close-combat list lives under the key
    // "ShootTargets" and the ranged one under "HitTargets"; go by the getter, not by the key.
    OstrakGameEntity* dweller = GetDweller();
    return dweller ? dweller->GetBlackboard().GetShootTargets(NameString("ShootTargets")) : nullptr;
}

DwellerTargetingList* OstrakDwellerControllerComponent::GetRangedTargets() const
{
    OstrakGameEntity* dweller = GetDweller();
    return dweller ? dweller->GetBlackboard().GetShootTargets(NameString("HitTargets")) : nullptr;
}

// Builds the record and its HUD marker, then files it in one of the two lists. Entities that are
// not live enemies are ignored. If the HUD is absent or creates no marker, the record is still
// added, only without UI elements, which is why the other methods test each element pointer.
void OstrakDwellerControllerComponent::AddTarget(Entity* entity)
{
    OstrakGameEntity* dweller = GetDweller();
    auto* enemy = dynamic_cast<OstrakGameEntity*>(entity);
    if (!dweller || !enemy || !enemy->HasTag("Enemy") || enemy->HasTag("Dead"))
        return;
    DwellerTargetingList* closeList = GetCloseCombatTargets();
    DwellerTargetingList* rangedList = GetRangedTargets();
    if (!closeList || !rangedList)
        return;
    DwellerTargetingRecord record;
    record.Target = enemy;
    NextMarkerId += 2;
    record.MarkerId = NextMarkerId;
    // Held by shared pointer so that the object keeps its address when the record is copied into a
    // list or moved between lists; the marker was given the raw pointer.
    record.Properties = std::make_shared<UIProperties>();
    OstrakHudScreen* hud = gOstrakGameDelegate.GetGameHud();
    UIElement* root = hud ? hud->CreateCrosshair(record.Properties.get()) : nullptr;
    if (root)
    {
        record.MarkerRoot = root;
        UIElement* crosshair = root->FindElementByName("CROSSHAIR");
        record.Crosshair = crosshair;
        if (crosshair)
        {
            record.Debug = crosshair->FindElementByName("DEBUG");
            record.Ring = crosshair->FindElementByName("RING");
        }
        record.CooldownBar = root->FindElementByName("CooldownBar");
        record.Bar = root->FindElementByName("Bar");
        record.Skull = root->FindElementByName("SkullElement");
        if (UIElement* cooldown = record.CooldownBar.Get())
            cooldown->SetVisible(false);
        // Hides the centre element that the current mode does not use; SetWeaponIconTiles draws on
        // the other one.
        if (UIElement* center =
                root->FindElementByName(gOstrakMainParams.SkullCombatModeEnabled ? "CENTER" : "CENTER_SKULL"))
            center->SetVisible(false);
        hud->EnableEntityTracking(root, enemy, UIENTITYTRACKING_PERSPECTIVESCALE,
                                  Vector(0.0f, 0.0f, gOstrakMainParams.TargeterHeight, 1.0f), 0, 16.0f);
        if (crosshair)
        {
            // A tap on the marker chooses the target while the crosshair is
            // enabled; a shooting series disables it, and taps then go nowhere.
            crosshair->AddEventListener(this, &OnMarkerClick, UIEVENT_CLICK, record.MarkerId, UIEVENTFLAG_ONENABLE);
            crosshair->AddEventListener(this, &OnMarkerDoubleClick, UIEVENT_DOUBLECLICK, record.MarkerId,
                                        UIEVENTFLAG_ONENABLE);
            crosshair->RaiseRenderFlag(8, false);
            // A marker created in the middle of a shooting series, or while markers are hidden,
            // has to start in that state, since the calls that disabled or hid the others have
            // already run.
            if (InShootingSeries)
                crosshair->SetEnable(false);
            if (MarkerVisibilityCounter < 1)
                crosshair->SetVisible(false);
        }
    }
    const float distance = (enemy->GetGlobalPosition() - dweller->GetGlobalPosition()).Length();
    // A target starts in close combat when it is within range, when the dweller cannot shoot, or
    // when the weapon toggle button is in use and combat mode is off. So an enemy far outside the
    // range is still filed there while there is no ammunition.
    const bool closeCombat = distance <= GetCloseCombatRange() || !CanShoot ||
                             (gOstrakMainParams.EnableToggleWeaponButton && !CombatMode);
    record.CloseCombat = closeCombat ? 1 : 0;
    // Must follow the CloseCombat assignment, because the icon choice branches on that flag.
    UpdateTargetWeaponIcon(record);
    (closeCombat ? closeList : rangedList)->Add(record);
}

// Looks through both lists, destroys the marker and drops the record, at most one per list. The
// marker has to be destroyed before Remove, while the record still exists. Any loop over a list
// that calls this must expect its indices to shift, as UpdateListRecord does.
void OstrakDwellerControllerComponent::RemoveTarget(Entity* entity)
{
    OstrakGameEntity* dweller = GetDweller();
    if (!dweller || !IsEnemy(entity))
        return;
    DwellerTargetingList* rangedList = GetRangedTargets();
    for (int i = 0; rangedList && i < rangedList->Size(); ++i)
        if ((*rangedList)[i].Target.Get() == entity)
        {
            (*rangedList)[i].DestroyMarker();
            rangedList->Remove(i);
            AIForcedTarget* forced = dweller->GetBlackboard().GetForcedTarget(NameString("ForcedTarget"));
            if (forced && forced->Target.Get() == entity)
                forced->Target = nullptr;
            break;
        }
    DwellerTargetingList* closeList = GetCloseCombatTargets();
    for (int i = 0; closeList && i < closeList->Size(); ++i)
        if ((*closeList)[i].Target.Get() == entity)
        {
            (*closeList)[i].DestroyMarker();
            closeList->Remove(i);
            break;
        }
    // Sends a request with no target set to withdraw the announcement. Clearing AnnouncedTarget
    // also lets the next UpdateTargets announce the first remaining ranged target.
    if (entity == AnnouncedTarget && AnnouncesTargets())
    {
        AnnouncedTarget = nullptr;
        OstrakTargetingRequest request;
        GetMyHost()->SendEvent(OSTRAK_EVENT_BEGINTARGETING, &request, true);
    }
}

// One record of the update (steps a to f of a list); false when the record
// left the list at that index.
bool OstrakDwellerControllerComponent::UpdateListRecord(DwellerTargetingList& list, int index,
                                                        const Vector& position, float range, bool ranged)
{
    OstrakGameEntity* dweller = GetDweller();
    // This reference points into the list, so it must not be used after a Remove on that list or
    // after RemoveTarget. The target pointer is taken out first for the same reason.
    DwellerTargetingRecord& record = list[index];
    Entity* target = record.Target.Get();
    if (!target)
    {
        record.Release();
        list.Remove(index);
        return false;
    }
    if (IsDeadEntity(target))
    {
        // RemoveTarget may or may not take the record out, since it ignores entities without the
        // "Enemy" tag. Comparing sizes tells the caller's loop whether to stay at this index or
        // move on; without it, a dead record that stays would be visited forever.
        const int before = list.Size();
        RemoveTarget(target);
        return list.Size() == before;
    }
    // The step uses the game timer, as no time step is passed down from UpdateTargets.
    record.UpdateSkullScale(gGame.GameTimer.GetElapsedGameTime());
    const float distance = DistanceXZ(position, target->GetGlobalPosition());
    char text[32];
    std::snprintf(text, sizeof(text), "%.0f", distance);
    if (record.Properties)
        record.Properties->SetText(DistanceText(), text);
    if (UIElement* ring = record.Ring.Get())
        ring->SetScaleUniform(gOstrakMainParams.TargeterLoadMinScale);
    // The host's components answer by filling in the query, which supplies the hit chance text
    // and, for ranged records in skull mode, the skull's state and size.
    OstrakDistantCombatQuery query;
    query.Target = target;
    GetMyHost()->SendEvent(OSTRAK_EVENT_CALCULATEDISTANTCOMBAT, &query, true);
    FormatPercent(record.Properties.get(), ProbabilityText(), query.Probability);
    auto* enemy = dynamic_cast<OstrakGameEntity*>(target);
    if (ranged && gOstrakMainParams.SkullCombatModeEnabled && record.Skull.Get())
        record.SetSkullState(query.FlagB != 0, query.Strength);
    if (gOstrakMainParams.DisplayEnemyHitProbability)
    {
        if (UIElement* debug = record.Debug.Get())
            debug->SetVisible(true);
        // The same query object now asks the reverse question, the enemy's chance against the
        // dweller. This overwrites the earlier answer, so the dweller's probability and the skull
        // state have to be used before this point.
        query.Target = dweller;
        if (enemy)
            enemy->GetHost().SendEvent(OSTRAK_EVENT_CALCULATEDISTANTCOMBAT, &query, true);
        FormatPercent(record.Properties.get(), EnemyProbabilityText(), query.Probability);
    }
    else if (UIElement* debug = record.Debug.Get())
        debug->SetVisible(false);
    const OstrakItemElementConfig* carried = GetCarriedDefinition();
    const bool carriedMelee = carried && carried->Slot == OstrakItemElementConfig::SLOT_MEELEE;
    if (!ranged)
    {
        if (gOstrakMainParams.SkullCombatModeEnabled && record.Skull.Get())
        {
            // Both fighters are asked for their close-combat value, each with the other as
            // opponent, so that the skull can show the dweller's share of the total.
            OstrakCloseCombatHitProbInfo mine;
            mine.Other = target;
            GetMyHost()->SendEvent(OSTRAK_EVENT_GETCLOSECOMBATHITPROBINFO, &mine, true);
            OstrakCloseCombatHitProbInfo theirs;
            theirs.Other = dweller;
            if (enemy)
                enemy->GetHost().SendEvent(OSTRAK_EVENT_GETCLOSECOMBATHITPROBINFO, &theirs, true);
            if (!mine.NotAnswered)
            {
                // The share is mine / (mine + theirs): 0.6 against 0.2 gives 0.75. A sum of zero
                // gives 1.0 instead of a division by zero, and an enemy that is climbing up also
                // counts as 1.0.
                const float sum = mine.Value + theirs.Value;
                const float value = enemy && enemy->IsMovingClimbingUp(true)
                                        ? 1.0f
                                        : (sum != 0.0f ? mine.Value / sum : 1.0f);
                record.SetSkullState(true, value);
            }
            else
                record.SetSkullState(false, 1.0f);
        }
        if (CanShoot && distance > range &&
            (!gOstrakMainParams.EnableToggleWeaponButton || (carried && !carriedMelee)))
        {
            // The record is copied before Remove, because the reference is no longer good
            // afterwards. The copy keeps the same marker and properties, so changing lists does
            // not rebuild anything on screen. The flag is set before the icon update, which
            // depends on it.
            DwellerTargetingRecord moved = record;
            moved.CloseCombat = 0;
            UpdateTargetWeaponIcon(moved);
            list.Remove(index);
            if (DwellerTargetingList* rangedList = GetRangedTargets())
                rangedList->Add(moved);
            return false;
        }
        return true;
    }
    if (distance <= range || !gOstrakMainParams.EnableToggleWeaponButton || !carried || carriedMelee)
    {
        // Same order as in the move above: copy, set the flag, choose the icon, remove, add. The
        // ranged list is walked second, so a record moved from here waits for the next update
        // before the close-combat checks see it.
        DwellerTargetingRecord moved = record;
        moved.CloseCombat = 1;
        UpdateTargetWeaponIcon(moved);
        list.Remove(index);
        if (DwellerTargetingList* closeList = GetCloseCombatTargets())
            closeList->Add(moved);
        return false;
    }
    return true;
}

// Runs the lists first, then the movement check, then the weapon state. The list checks therefore
// work with the CanShoot value left by the previous update; a change found further down moves
// records through MoveFarRecords.
void OstrakDwellerControllerComponent::UpdateTargets(float dt)
{
    (void)dt;
    OstrakGameEntity* dweller = GetDweller();
    if (!dweller)
        return;
    const Vector position = dweller->GetGlobalPosition();
    const float range = GetCloseCombatRange();
    DwellerTargetingList* closeList = GetCloseCombatTargets();
    DwellerTargetingList* rangedList = GetRangedTargets();
    if (!closeList || !rangedList)
        return;
    // A record that leaves a list leaves its index to the next one. Records
    // moved out of the close-combat list are appended to the ranged list
    // and checked again there.
    for (int i = 0; i < closeList->Size();)
        if (UpdateListRecord(*closeList, i, position, range, false))
            ++i;
    for (int i = 0; i < rangedList->Size();)
        if (UpdateListRecord(*rangedList, i, position, range, true))
            ++i;

    // The movement check: markers hide during special movement.
    DynArray<IsDuringMovementAnswer> answers;
    // Several components may answer. The first one that reports movement sets DuringMovement and
    // ends the loop.
    GetMyHost()->SendEventWithRecordResults(OSTRAK_EVENT_ISDURINGMOVEMENT, nullptr, &answers, true);
    DuringMovement = false;
    for (const IsDuringMovementAnswer& answer : answers)
    {
        if (answer.Moving)
        {
            // True exactly when the stored SpecialMovement disagrees with the answer. Hiding and
            // showing happen only when the flag flips, so each hide gets one matching show and
            // MarkerVisibilityCounter stays balanced however many updates the movement lasts.
            if ((answer.NotSpecialMovement != 0) == SpecialMovement)
            {
                SpecialMovement = !SpecialMovement;
                if (SpecialMovement)
                    HideTargetMarkers();
                else
                    ShowTargetMarkers();
            }
            DuringMovement = true;
            break;
        }
        if (SpecialMovement)
        {
            SpecialMovement = false;
            ShowTargetMarkers();
        }
    }

    // Ammunition, can-shoot and the weapon choice.
    OstrakItemEntity* item = GetItemEntity();
    HasAmmo = item && item->GetUsableStock().GetItemCount(NameString("Ammo")) > 0;
    // Runs before the carried weapon is read, so that any change it makes already counts for
    // CanShoot in this update.
    CheckWeaponSelection();
    const OstrakItemElementConfig* carried = GetCarriedDefinition();
    const bool canShoot = HasAmmo && carried && carried->Slot != OstrakItemElementConfig::SLOT_MEELEE;
    // Records are moved only when the ability to shoot changes, for instance when the last
    // ammunition is used up. CanShoot is stored first, so code called from here sees the new
    // value.
    if (canShoot != CanShoot)
    {
        CanShoot = canShoot;
        if (!CanShoot || (gOstrakMainParams.EnableToggleWeaponButton && !CombatMode))
            MoveFarRecords(*rangedList, *closeList, range, true);
        else
            MoveFarRecords(*closeList, *rangedList, range, false);
    }
    // Nothing is announced yet, so the first ranged target is. It stays the announced one until
    // RemoveTarget clears it, even if the order of the list changes.
    if (!AnnouncedTarget && rangedList->Size() > 0 && AnnouncesTargets())
    {
        AnnouncedTarget = (*rangedList)[0].Target.Get();
        OstrakTargetingRequest request;
        request.Target = AnnouncedTarget;
        GetMyHost()->SendEvent(OSTRAK_EVENT_BEGINTARGETING, &request, true);
    }
    bool hasMelee = false;
    bool anyGun = false;
    UsableWeaponCount = CountUsableWeapons(hasMelee, anyGun);
}

// A close-combat record shows the item equipped in the melee slot, with tiles 13 and 21 as the
// fallback when there is none. A ranged record shows the weapon selected by WeaponIndex; if that
// index is out of range or the weapon has no entry, the tiles stay as they were. The caller must
// set CloseCombat first.
void OstrakDwellerControllerComponent::UpdateTargetWeaponIcon(DwellerTargetingRecord& record)
{
    OstrakItemEntity* item = GetItemEntity();
    const DynArray<NameString>& weapons = gOstrakMainParams.DwellerWeapons;
    const bool valid = WeaponIndex >= 0 && WeaponIndex < weapons.Size();
    if (record.CloseCombat)
    {
        const OstrakItemElementConfig* melee = nullptr;
        if (valid && item)
        {
            const NameString name = item->GetEquippedItemInSlot(OstrakItemElementConfig::SLOT_MEELEE);
            melee = name.IsEmpty() ? nullptr : gOstrakItemConfig.GetEntryByName(name);
        }
        if (melee)
            record.SetWeaponIconTiles(static_cast<int32_t>(melee->WeaponIconIndex),
                                      static_cast<int32_t>(melee->CriticalWeaponIconIndex));
        else
            record.SetWeaponIconTiles(13, 21);
        return;
    }
    if (!valid)
        return;
    if (const OstrakItemElementConfig* definition = gOstrakItemConfig.GetEntryByName(weapons[WeaponIndex]))
        record.SetWeaponIconTiles(static_cast<int32_t>(definition->WeaponIconIndex),
                                  static_cast<int32_t>(definition->CriticalWeaponIconIndex));
}

// ---------------------------------------------------------------------------
// Marker visibility

void OstrakDwellerControllerComponent::SetRecordsCrosshairs(bool visible, bool track)
{
    (void)track;
    for (DwellerTargetingList* list : {GetCloseCombatTargets(), GetRangedTargets()})
        if (list)
            for (DwellerTargetingRecord& record : *list)
                if (UIElement* crosshair = record.Crosshair.Get())
                {
                    // Showing a crosshair also reapplies the enable state, so markers that were
                    // disabled while hidden do not start taking taps. Hiding leaves the enable
                    // state alone.
                    crosshair->SetVisible(visible);
                    if (visible)
                        crosshair->SetEnable(MarkerEnableCounter > 0);
                }
}

// Hide and show calls are counted so that independent reasons can overlap. Starting from 1, two
// hides lead to 0 and then -1; the first show only gets back to 0, and the second reaches 1 and
// brings the markers back. Every hide therefore needs exactly one show.
void OstrakDwellerControllerComponent::HideTargetMarkers()
{
    if (--MarkerVisibilityCounter == 0)
        SetRecordsCrosshairs(false, false);
}

void OstrakDwellerControllerComponent::ShowTargetMarkers()
{
    // Without focus the counter still rises but nothing is drawn.
    if (++MarkerVisibilityCounter == 1 && Focused)
        SetRecordsCrosshairs(true, true);
}

// Counts like the visibility pair but separately: markers can be visible and still refuse taps.
// Only the steps from 1 to 0 and from 0 to 1 touch the crosshairs.
void OstrakDwellerControllerComponent::DisableTargetMarkers()
{
    if (--MarkerEnableCounter == 0)
        SetRecordsEnabled(false);
}

void OstrakDwellerControllerComponent::EnableTargetMarkers()
{
    if (++MarkerEnableCounter == 1)
        SetRecordsEnabled(true);
}

void OstrakDwellerControllerComponent::SetRecordsEnabled(bool enabled)
{
    for (DwellerTargetingList* list : {GetRangedTargets(), GetCloseCombatTargets()})
        if (list)
            for (DwellerTargetingRecord& record : *list)
                if (UIElement* crosshair = record.Crosshair.Get())
                    crosshair->SetEnable(enabled);
}

// ---------------------------------------------------------------------------
// Attackers and priorities

void OstrakDwellerControllerComponent::EnterCloseCombatState(Entity* opponent)
{
    // Takes one count off the marker visibility, so leaving close combat has to be matched by one
    // ShowTargetMarkers.
    HideTargetMarkers();
    AttackedFromBack = false;
    OnBeingShot();
    if (opponent)
        RememberAttacker(opponent);
}

// Keeps one entry per attacker. A repeated attack only resets the age, which restarts the
// ten-second memory kept by AgeAttackers.
void OstrakDwellerControllerComponent::RememberAttacker(Entity* entity)
{
    if (!entity)
        return;
    bool found = false;
    for (RecentAttacker& attacker : RecentAttackers)
        if (attacker.Attacker.Get() == entity)
        {
            attacker.Age = 0.0f;
            found = true;
        }
    if (found)
        return;
    RecentAttacker attacker;
    attacker.Attacker = entity;
    RecentAttackers.Add(attacker);
}

void OstrakDwellerControllerComponent::AgeAttackers(float dt)
{
    // Runs backwards because Remove shifts later entries down; going forwards would skip the one
    // after each removal. Entries go once they are older than 10 seconds or their attacker no
    // longer exists.
    for (int i = RecentAttackers.Size() - 1; i >= 0; --i)
    {
        RecentAttackers[i].Age += dt;
        if (RecentAttackers[i].Age > 10.0f || !RecentAttackers[i].Attacker.Get())
            RecentAttackers.Remove(i);
    }
}

// Rates each target so that SelectTargetAtTap can choose between overlapping markers. The parts
// add up: a recent attacker with a "Bad" attitude who is a "Warrior" gets 10000 + 1000 + 300 =
// 11300. The steps are spaced so that having attacked recently outweighs attitude and character
// tags together. The value is rebuilt from zero on each call, so nothing accumulates.
void OstrakDwellerControllerComponent::UpdateTargetPriorities()
{
    const NameString bad("Bad");
    for (DwellerTargetingList* list : {GetRangedTargets(), GetCloseCombatTargets()})
    {
        if (!list)
            continue;
        for (DwellerTargetingRecord& record : *list)
        {
            Entity* target = record.Target.Get();
            if (!target)
                continue;
            int32_t priority = 0;
            for (const RecentAttacker& attacker : RecentAttackers)
                if (attacker.Attacker.Get() == target)
                {
                    priority += 10000;
                    break;
                }
            if (auto* character = dynamic_cast<OstrakGameEntity*>(target))
            {
                if (HasAttitude(character, bad))
                    priority += 1000;
                const bool warrior = character->HasTag("Warrior");
                // A retreating warrior carries both tags, so it has to be told apart here before
                // the plain "Warrior" case gives it 200.
                if (warrior && !character->HasTag("WarriorRetreat"))
                    priority += 300;
                else if (warrior)
                    priority += 200;
                else if (character->HasTag("Coward"))
                    priority += 100;
            }
            if (auto* item = dynamic_cast<OstrakItemEntity*>(target))
                priority += static_cast<int32_t>(item->GetParameterValue(NameString("Wounded")));
            record.Priority = priority;
        }
    }
}

// ---------------------------------------------------------------------------
// The player's choice of target

void OstrakDwellerControllerComponent::OnMarkerClick(SafePointerRoot* agent, const UIEvent& event)
{
    auto* self = static_cast<OstrakDwellerControllerComponent*>(agent);
    // A firm press or the right mouse button makes the dweller run. The press has to exceed a
    // third of ForceTouch[1]: with a value of 6 there, anything above 2. When both values are zero
    // the comparison is false, so an ordinary tap walks.
    const bool run = gGame.ForceTouch[0] > gGame.ForceTouch[1] / 3.0f || event.Param == LEMB_RIGHT;
    Vector tap(0.0f, 0.0f, 0.0f, 1.0f);
    float distance = 0.0f;
    float duration = 0.0f;
    if (gGame.Input)
        gGame.Input->GetTapPosition(static_cast<uint32_t>(event.TapId), tap, distance, duration);
    self->SelectTargetAtTap(tap, run);
}

void OstrakDwellerControllerComponent::OnMarkerDoubleClick(SafePointerRoot* agent, const UIEvent& event)
{
    auto* self = static_cast<OstrakDwellerControllerComponent*>(agent);
    Vector tap(0.0f, 0.0f, 0.0f, 1.0f);
    float distance = 0.0f;
    float duration = 0.0f;
    if (gGame.Input)
        gGame.Input->GetTapPosition(static_cast<uint32_t>(event.TapId), tap, distance, duration);
    self->SelectTargetAtTap(tap, true);
}

// Chooses by tap position, not by the marker that received the event: every marker under the tap
// competes and the highest priority wins. On equal priority the first one found stays, so ranged
// targets win over close-combat ones. During a shooting series the tap is ignored.
void OstrakDwellerControllerComponent::SelectTargetAtTap(const Vector& tap, bool run, UIScreen* screen)
{
    if (InShootingSeries)
        return;
    AttackedFromBack = false;
    UIScreen* hud = screen ? screen : gOstrakGameDelegate.GetGameHud();
    if (!hud)
        return;
    const DwellerTargetingRecord* best = nullptr;
    for (DwellerTargetingList* list : {GetRangedTargets(), GetCloseCombatTargets()})
    {
        if (!list)
            continue;
        for (const DwellerTargetingRecord& record : *list)
        {
            UIElement* crosshair = record.Crosshair.Get();
            if (!crosshair || !record.Target.Get())
                continue;
            const int candidate = hud->FindSelectionCandidate(crosshair->GetId());
            if (candidate < 0 || !hud->IsPointInSelectionCandidate(candidate, tap))
                continue;
            if (!best || record.Priority > best->Priority)
                best = &record;
        }
    }
    if (!best)
        return;
    // best points into a blackboard list, so the values needed from it are read before the calls
    // below send events that could change the lists.
    Entity* target = best->Target.Get();
    if (best->CloseCombat)
        SetForcedCloseCombatTarget(target, run, best->SkullActive == 0);
    else
        SetForcedTarget(target, run);
}

// More than a query: for a target tagged "UNATTACKABLE" the dweller may speak the guard
// component's text. Call it only for a real attack attempt. Such a target is refused whether or
// not it has the component or a text.
bool OstrakDwellerControllerComponent::IsTargetAttackable(Entity* target)
{
    auto* character = dynamic_cast<OstrakGameEntity*>(target);
    if (!character || !character->HasTag("UNATTACKABLE"))
        return true;
    auto* guard = static_cast<OstrakNonAttackableComponent*>(
        character->GetHost().FindComponentByClassName(NameString("OstrakNonAttackableComponent"), true));
    if (!guard)
        return false;
    const NameString text = guard->GetAttackAttemptText();
    if (!text.IsEmpty())
        if (OstrakGameEntity* dweller = GetDweller())
            dweller->Speak(text, nullptr);
    return false;
}

// Stores the order on the blackboard, where MoveMode 1 means run and 0 walk, and then announces
// the target. The event is sent even if the blackboard has no forced target entry.
void OstrakDwellerControllerComponent::SetForcedTarget(Entity* entity, bool run)
{
    OstrakGameEntity* dweller = GetDweller();
    if (!dweller || !entity || !IsTargetAttackable(entity))
        return;
    if (AIForcedTarget* forced = dweller->GetBlackboard().GetForcedTarget(NameString("ForcedTarget")))
    {
        forced->Target = entity;
        forced->MoveMode = run ? 1 : 0;
    }
    OstrakTargetingRequest request;
    request.Target = entity;
    GetMyHost()->SendEvent(OSTRAK_EVENT_BEGINTARGETING, &request, true);
}

void OstrakDwellerControllerComponent::SetForcedCloseCombatTarget(Entity* entity, bool run, bool attackedFromBack)
{
    OstrakGameEntity* dweller = GetDweller();
    auto* enemy = dynamic_cast<OstrakGameEntity*>(entity);
    if (!dweller || !enemy || !IsTargetAttackable(entity))
        return;
    AIForcedTarget* forced = dweller->GetBlackboard().GetForcedTarget(NameString("ForcedCloseCombatTarget"));
    if (forced)
    {
        forced->Target = entity;
        forced->MoveMode = run ? 1 : 0;
    }
    // The enemy is the one asked, with the dweller as the target, so TrulyInSight describes the
    // enemy's view of the dweller.
    OstrakIsInRangeQuery query;
    query.Target = dweller;
    enemy->GetHost().SendEvent(OSTRAK_EVENT_ISINRANGE, &query, true);
    // Rises with every order, also when the same enemy is chosen again, so a repeated order
    // differs from one already seen.
    if (forced)
        ++forced->SetCount;
    // An attack from the shadow needs cover on both sides, an enemy closer than the configured
    // range, and no clear sight by that enemy. Once it has begun, further orders skip this block,
    // so they neither cancel it nor restart its timer.
    if (!AttackingFromShadow)
    {
        if (InCoverBothSides &&
            DistanceXZ(dweller->GetGlobalPosition(), enemy->GetGlobalPosition()) <
                gOstrakMainParams.CloseCombatAttackFromShadowRange)
        {
            AttackingFromShadow = !query.TrulyInSight;
            if (!query.TrulyInSight)
                AttackFromShadowTimer = 0.0f;
        }
        else
            AttackingFromShadow = false;
    }
    // Set only now, because SelectTargetAtTap clears the flag before it chooses a target.
    AttackedFromBack = attackedFromBack;
    if (dweller->GetCollidableChild())
        dweller->AddAnimationTag(NameString("Attack"));
}

// Orders an attack without a tap, under the same kind of limits: not during a shooting series, nor
// while markers are hidden or disabled. The entity must be in one of the lists and alive,
// otherwise nothing happens. The dweller always runs.
void OstrakDwellerControllerComponent::InjectAttack(Entity* entity)
{
    if (InShootingSeries || MarkerVisibilityCounter <= 0 || MarkerEnableCounter <= 0 || !entity)
        return;
    if (DwellerTargetingList* rangedList = GetRangedTargets())
        for (const DwellerTargetingRecord& record : *rangedList)
            if (record.Target.Get() == entity && !IsDeadEntity(entity))
            {
                // Returns straight after the order, since the events it sends may change the list
                // this loop is walking.
                SetForcedTarget(entity, true);
                return;
            }
    if (DwellerTargetingList* closeList = GetCloseCombatTargets())
        for (const DwellerTargetingRecord& record : *closeList)
            if (record.Target.Get() == entity && !IsDeadEntity(entity))
            {
                SetForcedCloseCombatTarget(entity, true, record.SkullActive == 0);
                return;
            }
}
