/*
 * Lets the player position a ghost item among the shelter's rooms, either to place a crafted item
 * or to move one that already stands there. The base class hides the HUD and the dwellers and
 * pauses the gameplay timers between Enter and Leave, and turns drags into searches by
 * FindPlacement and pad steps into jumps between prepared spots. Both end in PlaceGhostAt, where
 * the modes differ: the crafted mode only shifts the ghost and waits for the OK button, while the
 * move mode moves the real item at once. Setup must run before the crafted mode's Enter, which
 * reads the recipe index and the requester.
 */
#include "Ostrak/UI/OstrakItemPlacementMode.h"

#include <algorithm>
#include <cmath>

#include "Core/GameConsole.h"
#include "Engine/Behaviour/NearEntitiesGatherer.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/Framework/LUAConfigHelper.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Scene/TemplateManager.h"
#include "Engine/Sound/SoundEntriesContainer.h"
#include "Engine/UI/UIElement.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEntityShaderPreset.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameStates.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Shelter/OstrakRoomEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakShelter.h"
#include "Ostrak/Shelter/OstrakShelterCameraController.h"
#include "Ostrak/UI/OstrakDwellerSelection.h"
#include "Ostrak/UI/OstrakGameInputController.h"
#include "Ostrak/UI/OstrakHudScreen.h"
#include "Ostrak/UI/OstrakTouchInputController.h"
#include "Ostrak/UI/OstrakUIPanel.h"

namespace
{
// The pad's direction buttons (XInput masks).
enum : uint32_t
{
    PAD_DPAD_UP = 0x1,
    PAD_DPAD_DOWN = 0x2,
    PAD_DPAD_LEFT = 0x4,
    PAD_DPAD_RIGHT = 0x8,
};

// Candidates farther than this (squared, shelter plane) from the dragged
// point do not count.
constexpr float kPlacementRange2 = 3.0f;
// Spots closer than this (squared, shelter plane) are one spot.
constexpr float kSpotMerge2 = 0.2f;
// A stick axis has to pass 0.3 to make a step, and the stick must fall back to a squared length
// under 0.05, about 0.22 of deflection, before the next one. The gap keeps a stick that trembles
// near the threshold from stepping repeatedly.
constexpr float kStickStep = 0.3f;
constexpr float kStickRelease2 = 0.05f;
// Room offsets below this are taken as unset.
constexpr float kOffsetFloor = -1000.0f;
// No span joins more rooms than this (rooms at one x could answer each
// other as neighbours).
constexpr int kMaxSpanRooms = 64;

// Leaves y out: drags run at y 0 while a candidate may carry a room's y offset, which must not
// count as distance.
float PlaneDistance2(const Vector& a, const Vector& b)
{
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

bool IsItemEntity(Entity* entity)
{
    return entity && TemplateRegister::GetInstance().IsA(entity->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY);
}

bool IsRoomEntity(Entity* entity)
{
    return entity && TemplateRegister::GetInstance().IsA(entity->GetTypeId(), OSTRAK_ENTITY_ROOMENTITY);
}

// Uses the local box, so the width does not depend on where the entity stands.
float BoxWidth(const Entity* entity)
{
    const BoundingBox4& box = entity->GetLocalBoundingBox();
    return box.Max.x - box.Min.x;
}

// Takes the larger value per component, so the result may mix components of both offsets.
Vector MaxOffset(const Vector& a, const Vector& b)
{
    return Vector(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z), std::max(a.w, b.w));
}

// A zero mask is never pressed, so an action without a button cannot fire.
bool PadPressed(uint32_t mask)
{
    return mask && gGame.Input && gGame.Input->IsXControllerKeyPressedForTheFirstTime(mask, CONTROLLERINDEX_ANY);
}

const char* GameUITemplate() { return gOstrakGameDelegate.IsPhoneLayout() ? "UI/Phones/GameUI" : "UI/GameUI"; }

// A sub-recipe of the game UI's recipe file; null when there is no such file.
UIElement* CreateGameUIElement(const char* subRecipe)
{
    const char* name = GameUITemplate();
    if (!gTemplateManager.IsInitialized() || !gTemplateManager.GetRoot() ||
        !gTemplateManager.GetRoot()->FindStubByPath(name))
        return nullptr;
    return UIElement::CreateFromRecipe(name, subRecipe);
}

// The type check also covers null, so callers can pass a requester that no longer exists.
void StopCurrentAction(Entity* entity)
{
    if (IsItemEntity(entity))
        static_cast<OstrakGameEntity*>(entity)->GetHost().SendEvent(OSTRAK_EVENT_STOPCURRENTACTION, nullptr, true);
}

OstrakGameEntity* SelectedDweller() { return gOstrakGameDelegate.GetFocusData()->GetSelected(); }
}  // namespace

// Both are replaceable function pointers. Ghosts, spot helpers and the finally placed item are all
// created through CreateByTemplate, so replacing it redirects every spawn made here.
bool (*OstrakItemPlacementMode::HitsEntity)(const Vector&, Entity*) = &OstrakScene::IsRayHittingEntityBox;
Entity* (*OstrakItemPlacementMode::CreateByTemplate)(const char*, const Matrix&) =
    &OstrakItemPlacementMode::DefaultCreateByTemplate;

Entity* OstrakItemPlacementMode::DefaultCreateByTemplate(const char* templateName, const Matrix& transform)
{
    // An empty name is a normal case, as a recipe may name no shelter item; callers treat the null
    // result as nothing to place.
    if (!templateName || !templateName[0])
        return nullptr;
    return gEntityManager.CreateEntityInGame(templateName, nullptr, transform, 0);
}

OstrakItemPlacementMode::OstrakItemPlacementMode(OstrakGameInputController* controller)
    : OstrakInputMode(controller), View(&OstrakInputView::Shelter())
{
}

OstrakItemPlacementMode::~OstrakItemPlacementMode()
{
    // Covers a mode deleted while still entered. The derived part is already gone at this point,
    // so its Cleanup cannot be reached from here.
    DestroyGhost();
    DestroySpots();
}

// Null restores the shelter view, which is why TouchPlanePoint can use View without a check.
void OstrakItemPlacementMode::SetView(OstrakInputView* view) { View = view ? view : &OstrakInputView::Shelter(); }

OstrakItemEntity* OstrakItemPlacementMode::GetMovedItem() const
{
    Entity* item = MovedItem.Get();
    return IsItemEntity(item) ? static_cast<OstrakItemEntity*>(item) : nullptr;
}

// Accepts an item that is not itself a room, has the room or the item group bit, lacks the dweller
// bit, and whose template enables relocation. Null gives false. The type test must stay first,
// because the cast to OstrakItemEntity below relies on it.
bool OstrakItemPlacementMode::IsMovableItem(Entity* entity)
{
    if (!IsItemEntity(entity) || IsRoomEntity(entity))
        return false;
    const uint32_t group = entity->GetGroup();
    if (!(group & (OSTRAK_GROUP_ROOM | OSTRAK_GROUP_ITEM)) || (group & OSTRAK_GROUP_DWELLER))
        return false;
    const OstrakItemEntityTemplate* itemTemplate = static_cast<OstrakItemEntity*>(entity)->GetItemTemplate();
    return itemTemplate && itemTemplate->EnableRelocation;
}

bool OstrakItemPlacementMode::IsGamepadInputMode() { return OstrakUIPanel::IsGamepadInputMode(); }

// ---------------------------------------------------------------------------
// Entering and leaving

void OstrakItemPlacementMode::Enter()
{
    DraggingTapId = 0;
    if (OstrakHudScreen* hud = OstrakGameStateGame::GetCurrentHud())
    {
        hud->HideHudLayout(0.0f);
        // What the HUD shows over the dwellers (their speech bubbles, the
        // selected one's marker) goes with them.
        UIElement* content = hud->GetContentContainer();
        // Only content that was visible is hidden and remembered, so Leave does not reveal
        // something that was already hidden before the mode began.
        if (content && content->IsVisibleFlag())
        {
            content->SetVisible(false, true, true);
            HiddenContent = content;
        }
    }
    gGame.GameplayTimer.Pause(true);
    gGame.SmoothGameplayTimer.Pause(true);
    if (gOstrakScene)
        gOstrakScene->ShowDwellers(false);
    // Pointers of an earlier session are dropped, and the reachable rooms are marked stale so that
    // changes made to the shelter since then are seen.
    MovedItem.Reset();
    Ghost.Reset();
    ReachableValid = false;
    CurrentSpot = 0;
    StickLatch = false;
    Entered = true;
}

void OstrakItemPlacementMode::Leave(int newModeIndex)
{
    (void)newModeIndex;
    // Without a matching Enter there is nothing to undo, and going on would resume timers and show
    // dwellers that someone else may have paused or hidden.
    if (!Entered)
        return;
    Entered = false;
    // Virtual: each mode drops its own ghost, buttons and shader presets here, before the shared
    // state is restored.
    Cleanup();
    if (OstrakHudScreen* hud = OstrakGameStateGame::GetCurrentHud())
        hud->ShowHudLayout(0.0f);
    if (UIElement* content = HiddenContent.Get())
        content->SetVisible(true, true, true);
    HiddenContent.Reset();
    gOstrakHudHidden = false;
    gGame.GameplayTimer.Pause(false);
    gGame.SmoothGameplayTimer.Pause(false);
    if (gOstrakScene)
        gOstrakScene->ShowDwellers(true);
    DestroySpots();
    DraggingTapId = 0;
}

// Can be repeated, and copes with a ghost that was already destroyed elsewhere, since the pointer
// then yields null.
void OstrakItemPlacementMode::DestroyGhost()
{
    if (Entity* ghost = Ghost.Get())
        gEntityManager.DestroyEntity(ghost);
    Ghost.Reset();
}

// Creates the entity but does not store it: the caller must put it in Ghost, or DestroyGhost will
// never find it. A template that yields something other than an item is destroyed again and gives
// null.
Entity* OstrakItemPlacementMode::MakeGhost(const char* templateName, const Matrix& transform)
{
    Entity* ghost = CreateByTemplate(templateName, transform);
    if (!ghost)
        return nullptr;
    if (!IsItemEntity(ghost))
    {
        gEntityManager.DestroyEntity(ghost);
        return nullptr;
    }
    // The ghost is never the item a room holds: the rooms keep a plain
    // pointer to their occupant, and the ghost goes before they look again.
    static_cast<OstrakItemEntity*>(ghost)->SetCollidingWithConstruction(false);
    ghost->SetName("PlacementGhost");
    return ghost;
}

// ---------------------------------------------------------------------------
// Placement

bool OstrakItemPlacementMode::IsRoomUsable(OstrakRoomEntity* room, const DynArray<int32_t>& reachable,
                                           const NameString& tag) const
{
    if (!gOstrakScene)
        return false;
    // Reachability is kept as room indices, so the room is first mapped to its index through its
    // position.
    const int index = gOstrakScene->FindRoomIndexAt(room->GetGlobalPosition());
    bool isReachable = false;
    for (int32_t r : reachable)
        isReachable |= r == index;
    if (!isReachable || !room->IsConstructionEnabled())
        return false;
    // An empty tag sets no restriction and any enabled, reachable room passes.
    if (!tag.IsEmpty() && !room->HasConstructionTag(tag))
        return false;
    // The room that holds the item being moved counts as free, so the item can be dropped back
    // where it came from.
    OstrakItemEntity* occupant = room->GetConstructionOccupant();
    return !occupant || occupant == MovedItem.Get();
}

// Finds where an item of ghostWidth would stand if it started from this room, joining free
// neighbours until the rooms are wide enough. Rooms 2 wide and a ghost 5 wide: the width grows 2,
// 4, 6 and stops at three rooms. If both joined rooms lie to the left, at x -2 and -4 of a room at
// 0, the centre is x -2 plus the offset. Returns false, with out untouched, when the row is too
// short.
bool OstrakItemPlacementMode::GetSpanCandidate(OstrakRoomEntity* room, const NameString& tag, float ghostWidth,
                                               Vector& out) const
{
    OstrakRoomEntity* left = room;
    OstrakRoomEntity* right = room;
    OstrakRoomEntity* span[kMaxSpanRooms];
    int spanSize = 0;
    span[spanSize++] = room;
    // A room already in the span is refused, otherwise neighbours that name each other would be
    // counted twice and the width would grow without real space.
    const auto inSpan = [&](OstrakRoomEntity* r) {
        for (int i = 0; i < spanSize; ++i)
            if (span[i] == r)
                return true;
        return false;
    };
    float width = BoxWidth(room);
    Vector offset = MaxOffset(room->GetConstructionOffset(), Vector(kOffsetFloor, kOffsetFloor, kOffsetFloor,
                                                                    kOffsetFloor));
    // The span grows to the left as long as it can. The first missing, occupied or repeated
    // neighbour ends that side for good, and growth goes on to the right.
    bool takeLeft = true;
    while (width < ghostWidth)
    {
        OstrakRoomEntity* next = nullptr;
        if (takeLeft)
        {
            next = left->FindConstructionNeighbourLeft(tag);
            if (!next || next->GetConstructionOccupant() || inSpan(next))
            {
                takeLeft = false;
                next = nullptr;
            }
            else
                left = next;
        }
        if (!next)
        {
            next = right->FindConstructionNeighbourRight(tag);
            // The left side is already exhausted here, so a failure on the right means the item
            // does not fit.
            if (!next || next->GetConstructionOccupant() || inSpan(next) || spanSize >= kMaxSpanRooms)
                return false;
            right = next;
        }
        // Guards the left branch, which has no size test of its own, before the array is written.
        if (spanSize >= kMaxSpanRooms)
            return false;
        span[spanSize++] = next;
        width += BoxWidth(next);
        offset = MaxOffset(offset, next->GetConstructionOffset());
    }
    // The centre is the midpoint of the two outermost rooms' positions, shifted by the largest
    // offset found along the span.
    const Vector& l = left->GetGlobalPosition();
    const Vector& q = right->GetGlobalPosition();
    out = Vector(offset.x + (l.x + q.x) * 0.5f, offset.y + (l.y + q.y) * 0.5f, offset.z + (l.z + q.z) * 0.5f,
                 offset.w + (l.w + q.w) * 0.5f);
    return true;
}

// Gathers what both the drag search and the spot builder need. Fails when the ghost, the
// requester, the scene or the shelter is missing, and in that case the outputs keep the caller's
// values.
bool OstrakItemPlacementMode::GetPlacementContext(NameString& tag, float& ghostWidth)
{
    Entity* ghost = Ghost.Get();
    Entity* requester = RequestEntity.Get();
    if (!ghost || !requester || !gOstrakScene || !gOstrakScene->GetShelter())
        return false;
    const Vector& from = requester->GetGlobalPosition();
    // Collecting the reachable rooms is repeated only when the requester or its exact position
    // changes. A drag asks on every move, so it normally reuses the list.
    if (!ReachableValid || ReachableFor.Get() != requester || !(ReachableFrom == from))
    {
        ReachableRooms.Reset();
        gOstrakScene->GetShelter()->CollectReachableRooms(0, ReachableRooms, nullptr, from.x, from.z);
        ReachableFrom = from;
        ReachableFor = SafePointer<Entity>(requester);
        ReachableValid = true;
    }
    // The tag is looked up by the ghost's template name. When no config entry matches, tag stays
    // as the caller passed it, which is empty for both callers and so allows any room.
    if (const OstrakItemElementConfig* item =
            gOstrakItemConfig.GetShelterItemConfigWithName(ghost->GetTemplateFullName(false)))
        tag = item->DeploymentTag;
    ghostWidth = BoxWidth(ghost);
    return true;
}

// Looks for the closest spot near p that can take the ghost. On failure out is p itself, so a
// caller can position the ghost with it whatever the answer.
bool OstrakItemPlacementMode::FindPlacement(const Vector& p, Vector& out)
{
    out = p;
    Entity* ghost = Ghost.Get();
    if (!ghost)
        return false;
    DynArray<OstrakRoomEntity*> rooms;
    {
        Vector extents;
        ghost->GetLocalBoundingBox().GetSize(extents);
        // The results are read through static accessors and a later gather replaces them, hence
        // the copy into rooms.
        NearEntitiesGatherer gatherer;
        gatherer.InitWithEntitiesWhoseBoxIsWithinExtents(OSTRAK_GROUP_ITEM, p, extents);
        // The neighbour searches gather again: keep the rooms first.
        for (int i = 0; i < NearEntitiesGatherer::GetEntitiesNumber(); ++i)
            if (Entity* entity = NearEntitiesGatherer::GetEntity(i))
                if (IsRoomEntity(entity))
                    rooms.Add(static_cast<OstrakRoomEntity*>(entity));
    }
    NameString tag;
    float ghostWidth = 0.0f;
    if (!GetPlacementContext(tag, ghostWidth))
        return false;
    // Starting at the limit makes it both the range and the first value to beat. A candidate 1.5
    // away (2.25 squared) is accepted, one 1.8 away (3.24) is not.
    float best = kPlacementRange2;
    bool found = false;
    for (OstrakRoomEntity* room : rooms)
    {
        // The cheaper room test comes first and also rejects an occupied starting room, which
        // GetSpanCandidate does not check itself.
        if (!IsRoomUsable(room, ReachableRooms, tag))
            continue;
        Vector candidate;
        if (!GetSpanCandidate(room, tag, ghostWidth, candidate))
            continue;
        const float d = PlaneDistance2(candidate, p);
        // With equal distances the later room wins, and a candidate exactly at the limit still
        // counts.
        if (d <= best)
        {
            best = d;
            out = candidate;
            found = true;
        }
    }
    return found;
}

// Shows the verdict on the placement element and lets OK be pressed only for a valid position.
// Without an element, or without an OK button in it, the missing part is skipped.
void OstrakItemPlacementMode::SetOkState(bool valid)
{
    UIElement* element = PlacementElement.Get();
    if (!element)
        return;
    element->ApplyRecipePreset(valid ? "OK" : "WRONG", true, 0, 0, false, false, 0.0f);
    if (UIElement* ok = element->FindElementByName("BUTTON_OK"))
        if (ok->IsUIButton())
            ok->SetEnable(valid);
}

// ---------------------------------------------------------------------------
// Touches

Vector OstrakItemPlacementMode::TouchPlanePoint(const OstrakTouchRecord& touch) const
{
    // Depth is fixed at y 0, so dragging changes only x and z.
    const Vector p = View->UnprojectToShelter(touch.CurrentPosition);
    return Vector(p.x, 0.0f, p.z, 1.0f);
}

// Starts a drag when the touch lands on the ghost. A DraggingTapId of 0 means that no drag is
// running, and while one is, further fingers are refused.
bool OstrakItemPlacementMode::OnTapBegan(OstrakTouchRecord& touch)
{
    Entity* ghost = Ghost.Get();
    if (DraggingTapId != 0 || !ghost)
        return false;
    // The touch's position is the screen point the views unproject (y up).
    const Vector screen(touch.CurrentPosition.x, touch.CurrentPosition.y, 0.0f, 1.0f);
    if (!HitsEntity(screen, ghost))
        return false;
    DraggingTapId = touch.TapId;
    // The grab point is kept so that the ghost moves by the finger's travel and does not jump to
    // be centred under it. Ghost at x 4, grabbed at 4.5, finger now at 6: the target is 4 + 6 -
    // 4.5 = 5.5.
    DragStartPoint = TouchPlanePoint(touch);
    GhostStartPosition = ghost->GetGlobalPosition();
    GhostStartPosition.y = 0.0f;
    return true;
}

bool OstrakItemPlacementMode::OnTapMoved(OstrakTouchRecord& touch)
{
    if (DraggingTapId == 0 || touch.TapId != DraggingTapId)
        return false;
    const Vector point = TouchPlanePoint(touch);
    Vector target(GhostStartPosition.x + point.x - DragStartPoint.x, 0.0f,
                  GhostStartPosition.z + point.z - DragStartPoint.z, GhostStartPosition.w);
    Vector snapped;
    // The snapped position is deliberately not used while dragging: the ghost follows the finger,
    // and only its shader and the OK state tell whether a drop here would find a spot.
    const bool valid = FindPlacement(target, snapped);
    SetOkState(valid);
    if (Entity* ghost = Ghost.Get())
    {
        SetShaderPresetRecursive(ghost, valid ? "Ghost" : "GhostDisabled");
        ghost->SetGlobalPosition(target);
    }
    return true;
}

bool OstrakItemPlacementMode::OnTapEnded(OstrakTouchRecord& touch)
{
    if (DraggingTapId == 0 || touch.TapId != DraggingTapId)
        return false;
    // Cleared before anything else, so the next touch can start a new drag whatever the outcome of
    // this one.
    DraggingTapId = 0;
    const Vector point = TouchPlanePoint(touch);
    const Vector target(GhostStartPosition.x + point.x - DragStartPoint.x, 0.0f,
                        GhostStartPosition.z + point.z - DragStartPoint.z, GhostStartPosition.w);
    Vector chosen;
    // A drop with no spot in range sends the ghost back to where the drag began.
    if (!FindPlacement(target, chosen))
        chosen = GhostStartPosition;
    Vector snapped;
    // The search is run again from the chosen position, because the fallback start position may
    // itself be no valid spot.
    const bool valid = FindPlacement(chosen, snapped);
    // Must come after both searches: in the move mode this call destroys the ghost, and
    // FindPlacement fails without one.
    PlaceGhostAt(valid, chosen);
    // Keeps pad steps in line with a drag. When no spot is near, the index becomes -1 and the step
    // methods do nothing until a spot is chosen again.
    if (valid)
        CurrentSpot = FindSpotNear(chosen);
    SetOkState(valid);
    // A touch that never moved is reported as not handled, although the ghost has been placed
    // again.
    return touch.MovedDistance > 0.0f;
}

// ---------------------------------------------------------------------------
// Gamepad

bool OstrakItemPlacementMode::OnGamepad()
{
    // Answers true on every path, so the mode claims the gamepad for as long as it is current.
    GameInput* input = gGame.Input;
    if (!input)
        return true;
    const Vector stick = input->GetXControllerAnalogInput(CONTROLLERINDEX_ANY);
    // One push makes one step: after a step nothing more is read for directions until the stick is
    // near its centre. Pad buttons set the latch too, and with the stick at rest it clears on the
    // next pass.
    if (StickLatch)
    {
        if (stick.x * stick.x + stick.y * stick.y + stick.z * stick.z < kStickRelease2)
            StickLatch = false;
    }
    else
    {
        // Vertical input is tested first and wins over horizontal. A stick at x 0.8, y 0.4 steps
        // up, not right.
        int horizontal = 0, vertical = 0;
        if (PadPressed(PAD_DPAD_UP) || stick.y > kStickStep)
            vertical = 1;
        else if (PadPressed(PAD_DPAD_DOWN) || stick.y < -kStickStep)
            vertical = -1;
        else if (PadPressed(PAD_DPAD_LEFT) || stick.x < -kStickStep)
            horizontal = -1;
        else if (PadPressed(PAD_DPAD_RIGHT) || stick.x > kStickStep)
            horizontal = 1;
        if (vertical || horizontal)
        {
            StickLatch = true;
            if (vertical)
                StepVertical(vertical);
            else
                StepHorizontal(horizontal);
        }
    }
    for (int binding = 0; binding < 2; ++binding)
    {
        const uint32_t mask = GamepadAction[binding];
        if (!PadPressed(mask))
            continue;
        // The key is consumed even if no matching button is found below, since this runs before
        // the lookup.
        input->IgnoreKey(mask, CONTROLLERINDEX_ANY);
        UIElement* element = PlacementElement.Get();
        UIElement* button = element ? element->FindElementByName(binding == 0 ? "BUTTON_OK" : "BUTTON_CANCEL") : nullptr;
        OstrakHudScreen* hud = OstrakGameStateGame::GetCurrentHud();
        // Going through a simulated click sends the pad down the same handler as a touch on the
        // button.
        if (button && button->IsUIButton() && hud)
            hud->SimulateClick(button);
    }
    return true;
}

// Returns the first live spot within a squared distance of 0.2, about 0.45 units, or -1.
// BuildSpots uses it to merge duplicates, and OnTapEnded to find the spot a drag ended on.
int OstrakItemPlacementMode::FindSpotNear(const Vector& point) const
{
    for (int i = 0; i < Spots.Size(); ++i)
        if (Entity* entity = Spots[i].SpotEntity.Get())
            if (PlaneDistance2(entity->GetGlobalPosition(), point) < kSpotMerge2)
                return i;
    return -1;
}

// The index must be in range, as it is when it comes from FindNearestSpot. If the spot's entity is
// gone, the ghost and the current spot stay as they are.
void OstrakItemPlacementMode::ChooseSpot(int index)
{
    Entity* entity = Spots[index].SpotEntity.Get();
    if (!entity)
        return;
    // No new search is needed, since BuildSpots made a spot only where the ghost fits.
    SetOkState(true);
    PlaceGhostAt(true, entity->GetGlobalPosition());
    CurrentSpot = index;
}

// Accept receives the spot's index and distance its position. Accept is called only for spots
// whose entity is alive, so a filter may use the entity without testing it. The first of equally
// distant spots wins, and -1 means that none qualified.
template <typename Accept, typename Distance>
int OstrakItemPlacementMode::FindNearestSpot(Accept accept, Distance distance) const
{
    int best = -1;
    float bestDistance = 0.0f;
    for (int i = 0; i < Spots.Size(); ++i)
    {
        Entity* entity = Spots[i].SpotEntity.Get();
        if (!entity || !accept(i))
            continue;
        const float d = distance(entity->GetGlobalPosition());
        if (best < 0 || d < bestDistance)
        {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// Moves to the nearest spot on the same level in the given direction. From x 2 with dir 1 and
// other spots at 1, 5 and 9, the spot at 1 is rejected (dx -1) and 5 is chosen. With nothing on
// that side the ghost stays put.
void OstrakItemPlacementMode::StepHorizontal(int dir)
{
    if (CurrentSpot < 0 || CurrentSpot >= Spots.Size())
        return;
    Entity* current = Spots[CurrentSpot].SpotEntity.Get();
    if (!current)
        return;
    const float x = current->GetGlobalPosition().x;
    const int32_t level = Spots[CurrentSpot].Level;
    const int best = FindNearestSpot(
        [&](int i) {
            const float dx = Spots[i].SpotEntity.Get()->GetGlobalPosition().x - x;
            return i != CurrentSpot && Spots[i].Level == level && dx * static_cast<float>(dir) >= 0.0f;
        },
        [&](const Vector& at) { return std::fabs(at.x - x); });
    if (best >= 0)
        ChooseSpot(best);
}

// Works in two passes: first the closest level in the direction, then the spot on it closest in x.
// From level 0 going up, with spots on levels 2 and 3, level 2 is taken, so levels without spots
// are skipped.
void OstrakItemPlacementMode::StepVertical(int dir)
{
    if (CurrentSpot < 0 || CurrentSpot >= Spots.Size())
        return;
    Entity* current = Spots[CurrentSpot].SpotEntity.Get();
    if (!current)
        return;
    const int32_t level = Spots[CurrentSpot].Level;
    int32_t bestLevel = 0;
    bool levelFound = false;
    for (const Spot& spot : Spots)
    {
        const int32_t step = spot.Level - level;
        // Ignores dead spots, the current level, and levels whose sign of difference does not
        // match dir.
        if (!spot.SpotEntity.Get() || step == 0 || (step > 0) != (dir > 0))
            continue;
        // The first match is taken unconditionally, because bestLevel holds no meaningful value
        // until levelFound is set.
        if (!levelFound || std::abs(step) < std::abs(bestLevel - level))
        {
            bestLevel = spot.Level;
            levelFound = true;
        }
    }
    if (!levelFound)
        return;
    const float x = current->GetGlobalPosition().x;
    const int best = FindNearestSpot([&](int i) { return Spots[i].Level == bestLevel; },
                                     [&](const Vector& at) { return std::fabs(at.x - x); });
    if (best >= 0)
        ChooseSpot(best);
}

// Prepares the positions the gamepad can step through, one for each distinct place where the ghost
// fits. Needs Ghost and RequestEntity to be set, as GetPlacementContext refuses without them.
void OstrakItemPlacementMode::BuildSpots()
{
    if (!gOstrakScene)
        return;
    NameString tag;
    float ghostWidth = 0.0f;
    if (!GetPlacementContext(tag, ghostWidth))
        return;
    OstrakHudScreen* hud = OstrakGameStateGame::GetCurrentHud();
    for (int r = 0; r < gOstrakScene->GetRoomEntityCount(); ++r)
    {
        OstrakRoomEntity* room = gOstrakScene->GetRoomEntity(r);
        if (!room || !IsRoomUsable(room, ReachableRooms, tag))
            continue;
        Vector candidate;
        // Several rooms can lead to the same place. With rooms 2 wide at x 0 and 2 and a ghost 4
        // wide, either room joins the other and gives x 1 before offsets, so the second result is
        // dropped.
        if (!GetSpanCandidate(room, tag, ghostWidth, candidate) || FindSpotNear(candidate) >= 0)
            continue;
        Matrix transform = Matrix::ONE;
        transform.LoadTranslation(candidate);
        // A real entity stands at each spot, because the HUD markers need something to track and
        // the step methods read their positions from it.
        Entity* helper = CreateByTemplate(gOstrakMainParams.GamepadPlacementHelperName.GetTextSafe(), transform);
        if (!helper)
            continue;
        // The position is set again with w forced to 1, since the candidate's w is an average with
        // a room offset added.
        helper->SetGlobalPosition(Vector(candidate.x, candidate.y, candidate.z, 1.0f));
        Spot spot;
        spot.SpotEntity = SafePointer<Entity>(helper);
        const OstrakSceneRoom* record = gOstrakScene->FindRoomAt(room->GetGlobalPosition());
        // Without a room record the spot is treated as being on level 0.
        spot.Level = record ? record->Level : 0;
        if (hud)
            if (UIElement* parent = CreateGameUIElement("ItemActionButtonParent"))
            {
                UIElement* marker = parent->CreateElementFromSubRecipe("ItemInactive");
                // The parent serves only to build the marker from its sub-recipe and is released
                // once that is done, whether or not a marker came out.
                parent->Release();
                if (marker)
                {
                    hud->AddChild(marker);
                    hud->EnableEntityTracking(marker, helper, UIENTITYTRACKING_HIDEWITHENTITY,
                                              Vector(0.0f, 0.0f, 0.0f, 0.0f));
                    marker->SetVisible(true, true, true);
                    spot.Marker = SafePointer<UIElement>(marker);
                }
            }
        // A spot is kept even without a marker, so stepping works when there is no HUD to show it.
        Spots.Add(spot);
    }
}

void OstrakItemPlacementMode::DestroySpots()
{
    for (Spot& spot : Spots)
        if (Entity* entity = spot.SpotEntity.Get())
            gEntityManager.DestroyEntity(entity);
    // The markers follow their spot entities and are released with them by
    // the HUD's tracking; one that never got tracked goes here.
    for (Spot& spot : Spots)
        if (UIElement* marker = spot.Marker.Get())
            if (!OstrakGameStateGame::GetCurrentHud())
                marker->Release();
    Spots.Reset();
}

// Brings the camera back to the selected dweller unless that dweller made the request. Reads
// RequestEntity, so it must run before Cleanup resets it.
void OstrakItemPlacementMode::FocusSelectedDweller() const
{
    OstrakGameEntity* selected = SelectedDweller();
    if (selected && selected != RequestEntity.Get())
        gOstrakShelterCameraController.FocusOnPoint(selected->GetGlobalPosition(), 1.0f);
}

// ---------------------------------------------------------------------------
// OstrakCraftedItemPlacementMode

void OstrakCraftedItemPlacementMode::Setup(const OstrakCraftRequest& request)
{
    // The unsigned index is kept signed so that -1 can mean no recipe.
    RecipeIndex = static_cast<int32_t>(request.ItemIndex);
    RequestEntity = SafePointer<Entity>(request.Operator);
    CraftingStation = request.Device;
    RecipeData = request.Recipe;
}

OstrakItemEntity* OstrakCraftedItemPlacementMode::GetCraftingStation() const
{
    Entity* station = CraftingStation.Get();
    return IsItemEntity(station) ? static_cast<OstrakItemEntity*>(station) : nullptr;
}

void OstrakCraftedItemPlacementMode::Enter()
{
    // Has to run first, because the base resets Ghost and the reachable rooms that the steps below
    // fill.
    OstrakItemPlacementMode::Enter();
    if (RecipeIndex < 0 || RecipeIndex >= gOstrakItemConfig.Entries.Size())
        return;
    Vector origin = gOstrakShelterCameraController.GetPosition();
    if (Entity* requester = RequestEntity.Get())
        origin = requester->GetGlobalPosition();
    const OstrakItemElementConfig& item = gOstrakItemConfig.Entries[RecipeIndex];
    Entity* ghost = MakeGhost(item.ShelterItemName.GetTextSafe(), Matrix::ONE);
    if (!ghost)
        return;
    // Ghost must be set before the search, which takes the item's box and tag from it.
    Ghost = SafePointer<Entity>(ghost);
    Vector position;
    const bool valid = FindPlacement(origin, position);
    // On failure the position equals origin, so the ghost appears there in its disabled look
    // instead of staying at the identity transform.
    ghost->SetGlobalPosition(position);
    SetShaderPresetRecursive(ghost, valid ? "Ghost" : "GhostDisabled");
    CreatePlacementElement();
    // Comes after the element is created, since SetOkState does nothing without one.
    SetOkState(valid);
    if (!IsGamepadInputMode())
        return;
    // Only pad input steps between spots, so touch and pointer input skip the cost of creating
    // their entities and markers.
    BuildSpots();
    const Vector at = ghost->GetGlobalPosition();
    // Starts from the spot nearest to the ghost, so the first step leads on from what the player
    // sees.
    const int nearest = FindNearestSpot([](int) { return true; },
                                        [&](const Vector& spot) { return PlaneDistance2(spot, at); });
    if (nearest >= 0)
        ChooseSpot(nearest);
}

// Shows the OK and cancel buttons over the ghost. The HUD and the ghost are checked before
// anything is created, so an early return leaves nothing to release.
void OstrakCraftedItemPlacementMode::CreatePlacementElement()
{
    OstrakHudScreen* hud = OstrakGameStateGame::GetCurrentHud();
    Entity* ghost = Ghost.Get();
    if (!hud || !ghost)
        return;
    UIElement* element = CreateGameUIElement("ShelterItemPlacement");
    if (!element)
        return;
    hud->AddChild(element);
    hud->EnableEntityTracking(element, ghost, 0, Vector(0.0f, 0.0f, ghost->GetLocalBoundingBox().Max.z, 1.0f));
    // The numbers 0 and 1 come back as the event's UserValue and are the ids OnButton tests;
    // change them only together.
    element->BindButtonHandler("BUTTON_OK", this, &OnButtonEvent, UIEVENT_ACTION, 0, true);
    element->BindButtonHandler("BUTTON_CANCEL", this, &OnButtonEvent, UIEVENT_ACTION, 1, true);
    PlacementElement = SafePointer<UIElement>(element);
}

// Static bridge from the UI event to the mode: the agent is the object passed to
// BindButtonHandler, and a null agent is ignored.
void OstrakCraftedItemPlacementMode::OnButtonEvent(SafePointerRoot* agent, const UIEvent& event)
{
    if (agent)
        static_cast<OstrakCraftedItemPlacementMode*>(agent)->OnButton(static_cast<int>(event.UserValue));
}

void OstrakCraftedItemPlacementMode::OnButton(int id)
{
    if (id == 1)
    {
        // Must come before Cancel, whose Cleanup resets RequestEntity.
        StopCurrentAction(RequestEntity.Get());
        Cancel();
        OstrakDwellerSelection& selection = *gOstrakGameDelegate.GetFocusData();
        // Read before Clear, which would otherwise lose the dweller to select again.
        OstrakGameEntity* previous = selection.GetSelected();
        selection.Clear();
        selection.SetSelected(previous);
    }
    else if (id == 0)
        Confirm();
    // Either button ends the mode, even when Confirm returned early. The request stays last
    // because Confirm and Cancel still need the fields that Cleanup resets.
    if (Controller)
        Controller->RequestInputMode(OstrakInputModeSet::NORMAL);
}

// Changes only the ghost, so it can be called any number of times before Confirm creates the item.
// With a gamepad the camera follows, aimed 2 units above the position.
void OstrakCraftedItemPlacementMode::PlaceGhostAt(bool valid, const Vector& position)
{
    if (IsGamepadInputMode())
        gOstrakShelterCameraController.FocusOnPoint(Vector(position.x, position.y, position.z + 2.0f, position.w),
                                                    1.0f);
    if (Entity* ghost = Ghost.Get())
    {
        ghost->SetGlobalPosition(position);
        SetShaderPresetRecursive(ghost, valid ? "Ghost" : "GhostDisabled");
    }
}

void OstrakCraftedItemPlacementMode::Confirm()
{
    Entity* ghost = Ghost.Get();
    // Ghost, station and requester can each vanish while the player decides, so all are fetched
    // again and checked before anything is created.
    OstrakItemEntity* station = GetCraftingStation();
    Entity* requester = RequestEntity.Get();
    if (!ghost || !station || !requester || RecipeIndex < 0 || RecipeIndex >= gOstrakItemConfig.Entries.Size())
        return;
    const OstrakItemElementConfig& definition = gOstrakItemConfig.Entries[RecipeIndex];
    // The item's construction site when it has one (the finished item
    // replaces it when the work is done), else the item itself.
    const NameString& templateName =
        definition.IncompleteShelterItemName.IsEmpty() ? definition.ShelterItemName : definition.IncompleteShelterItemName;
    // The new entity takes over the ghost's full transform. The ghost itself remains until
    // Cleanup.
    Entity* made = CreateByTemplate(templateName.GetTextSafe(), ghost->GetGlobalLocationMatrix());
    if (!made)
        return;
    if (!IsItemEntity(made))
    {
        GameConsole::PrintError(4, "Crafting error! %s is not a OstrakItemEntity", made->GetName().GetTextSafe());
        gEntityManager.DestroyEntity(made);
        return;
    }
    // The item joins the scene before the craft event is sent, so a refusal below has to take it
    // out again.
    OstrakItemEntity* item = static_cast<OstrakItemEntity*>(made);
    if (gOstrakScene)
        gOstrakScene->AddEntity(item);
    const Vector& at = item->GetGlobalPosition();
    GameConsole::Print(1, 0, "%s is placed for %s at (%.2f, %.2f, %.2f)", item->GetName().GetTextSafe(),
                       definition.Name.GetTextSafe(), at.x, at.y, at.z);
    OstrakCraftRequest request;
    request.ConstructionSite = SafePointer<Entity>(item);
    request.Device = SafePointer<Entity>(station);
    request.ItemIndex = static_cast<uint32_t>(RecipeIndex);
    request.CraftCount = 1;
    request.SourceContainer = &gOstrakGlobalState.GlobalInventory;
    request.Recipe = RecipeData;
    request.Operator = requester;
    // A result of 0 means that nothing handled the event. The item is then removed the way it was
    // added: through the scene if there is one, otherwise through the entity manager.
    if (station->GetHost().SendEvent(OSTRAK_EVENT_CRAFT, &request, true) == 0)
    {
        // The station cannot take the item: the new item goes, the station
        // stays as it was.
        GameConsole::PrintError(4, "Crafting error! %s has no crafting compoment", item->GetName().GetTextSafe());
        if (gOstrakScene)
            gOstrakScene->RemoveEntity(item);
        else
            gEntityManager.DestroyEntity(item);
    }
    // Runs after acceptance and refusal alike, so the rooms reflect either the new item or its
    // removal.
    if (gOstrakScene)
        gOstrakScene->UpdateRoomOccupation();
    FocusSelectedDweller();
}

void OstrakCraftedItemPlacementMode::Cancel()
{
    // The camera and the station are dealt with first, since Cleanup clears the requester and the
    // station they are found through.
    FocusSelectedDweller();
    if (OstrakItemEntity* station = GetCraftingStation())
        station->CancelCrafting();
    Cleanup();
    gSoundEntriesContainer.PlaySoundEntry("UI_WorkshopItemNotPlaced", nullptr, 0, nullptr, 0, nullptr, 0.0f, 1.0f);
}

// Runs twice on a cancel, once from Cancel and once from Leave; the second pass finds everything
// already reset. The index of -1 makes Enter and Confirm stop until Setup supplies a new recipe.
void OstrakCraftedItemPlacementMode::Cleanup()
{
    DestroyGhost();
    RecipeIndex = -1;
    RequestEntity.Reset();
    if (UIElement* element = PlacementElement.Get())
    {
        // Normally released with the ghost it follows; released here when
        // it never got to follow one.
        if (!OstrakGameStateGame::GetCurrentHud())
            element->Release();
    }
    PlacementElement.Reset();
    CraftingStation.Reset();
    RecipeData = nullptr;
}

// ---------------------------------------------------------------------------
// OstrakMoveItemMode

void OstrakMoveItemMode::Setup(const OstrakCraftRequest& request)
{
    // Of the request, placement uses only the operator: the rooms an item can go to are those
    // reachable from where it stands.
    RecipeIndex = static_cast<int32_t>(request.ItemIndex);
    RequestEntity = SafePointer<Entity>(request.Operator);
}

void OstrakMoveItemMode::Enter()
{
    OstrakItemPlacementMode::Enter();
    if (OstrakHudScreen* hud = OstrakGameStateGame::GetCurrentHud())
        if (UIElement* element = CreateGameUIElement("InputModeExitButton"))
        {
            hud->AddChild(element);
            element->AddEventListener(this, &OnExitEvent, UIEVENT_ACTION, 0, UIEVENTFLAG_ONENABLE);
            PlacementElement = SafePointer<UIElement>(element);
        }
    int movable = 0;
    // Walks every live entity and gives the movable ones the ghost look, showing what can be
    // picked up. The count serves only the log line.
    for (Entity* entity = gEntityManager.GetFirstLiveEntity(); entity; entity = entity->GetNextLive())
        if (IsMovableItem(entity))
        {
            SetShaderPresetRecursive(entity, "Ghost");
            ++movable;
        }
    GameConsole::Print(1, 0, "Move item mode: %d movable item(s)", movable);
}

// Picks up a placed item instead of an existing ghost: the touched item stays in place, and a copy
// of it is dragged until the finger lifts.
bool OstrakMoveItemMode::OnTapBegan(OstrakTouchRecord& touch)
{
    if (DraggingTapId != 0)
        return false;
    const Vector point = TouchPlanePoint(touch);
    Entity* found = nullptr;
    {
        NearEntitiesGatherer gatherer;
        gatherer.InitWithEntitiesWhoseBoxIsWithinRange2D(OSTRAK_GROUP_ITEM, point, 0.5f);
        // Stops at the first movable item within 0.5 of the point, which need not be the nearest
        // one.
        for (int i = 0; i < NearEntitiesGatherer::GetEntitiesNumber() && !found; ++i)
            if (IsMovableItem(NearEntitiesGatherer::GetEntity(i)))
                found = NearEntitiesGatherer::GetEntity(i);
    }
    if (!found)
        return false;
    DestroyGhost();
    Entity* ghost = MakeGhost(found->GetTemplateFullName(false), found->GetGlobalLocationMatrix());
    if (!ghost)
        return false;
    SetShaderPresetRecursive(ghost, "Ghost");
    // Set only once the copy exists, so a failed spawn does not change which item is being moved.
    // IsRoomUsable relies on it to treat the item's own room as free.
    MovedItem = SafePointer<Entity>(found);
    Ghost = SafePointer<Entity>(ghost);
    DraggingTapId = touch.TapId;
    // The item's own position is the fallback, so a drop without a valid spot leaves it where it
    // was.
    GhostStartPosition = found->GetGlobalPosition();
    DragStartPoint = point;
    return true;
}

// Finishes the move at once, with no confirmation. The flag is unused because the drag passes
// either a spot it found or the item's starting position.
void OstrakMoveItemMode::PlaceGhostAt(bool valid, const Vector& position)
{
    (void)valid;
    if (IsGamepadInputMode())
        gOstrakShelterCameraController.FocusOnPoint(Vector(position.x, position.y, position.z + 2.0f, position.w),
                                                    1.0f);
    if (Entity* item = MovedItem.Get())
    {
        const Vector from = item->GetGlobalPosition();
        item->SetGlobalPosition(position);
        Vector screen;
        gGame.WorldPositionToScreenPoint(position, screen);
        GameConsole::Print(1, 0, "%s is moved from (%.2f, %.2f, %.2f) to (%.2f, %.2f, %.2f), on screen at (%.3f, %.3f)",
                           item->GetName().GetTextSafe(), from.x, from.y, from.z, position.x, position.y,
                           position.z, screen.x, screen.y);
    }
    // The ghost goes before the rooms are examined again, so that only the real item can be found
    // in them.
    DestroyGhost();
    if (gOstrakScene)
        gOstrakScene->UpdateRoomOccupation();
}

void OstrakMoveItemMode::Cleanup()
{
    // Released directly, unlike the crafted mode's buttons, because this element sits on the HUD
    // and follows no entity.
    if (UIElement* element = PlacementElement.Get())
        element->Release();
    PlacementElement.Reset();
    // A drag cut short leaves the item where it stood.
    DestroyGhost();
    // Applies the same test as Enter, so a change to IsMovableItem affects both marking and
    // unmarking.
    for (Entity* entity = gEntityManager.GetFirstLiveEntity(); entity; entity = entity->GetNextLive())
        if (IsMovableItem(entity))
            SetShaderPresetRecursive(entity, "");
}

// Only plays the sound: an item's position changes at the drop alone, so there is nothing to roll
// back.
void OstrakMoveItemMode::Cancel()
{
    gSoundEntriesContainer.PlaySoundEntry("UI_WorkshopItemNotPlaced", nullptr, 0, nullptr, 0, nullptr, 0.0f, 1.0f);
}

void OstrakMoveItemMode::OnExitEvent(SafePointerRoot* agent, const UIEvent& event)
{
    (void)event;
    if (agent)
        static_cast<OstrakMoveItemMode*>(agent)->OnExit();
}

void OstrakMoveItemMode::OnExit()
{
    if (Controller)
        Controller->RequestInputMode(OstrakInputModeSet::NORMAL);
    // The requester is still available after the mode request, since this mode's Cleanup leaves
    // RequestEntity alone.
    StopCurrentAction(RequestEntity.Get());
}
