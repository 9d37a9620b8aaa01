// The item-placement input modes: placing a freshly crafted shelter item
// (mode 1, OstrakCraftedItemPlacementMode) and moving a placed one (mode 2,
// OstrakMoveItemMode). While one is current the HUD layout and the dwellers
// are hidden and the gameplay clocks stand still; a translucent copy of the
// item (the ghost) follows the finger and snaps to the best free span of
// construction rooms; with a gamepad the valid spots are offered as markers
// to step through. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/Matrix.h"
#include "Core/SafePointer.h"
#include "Core/Vector.h"
#include "Ostrak/UI/OstrakInputMode.h"

class Entity;
class OstrakInputView;
class OstrakItemEntity;
class OstrakRoomEntity;
class UIElement;
struct OstrakItemElementCraftingRecipe;
struct UIEvent;

class OstrakItemPlacementMode : public OstrakInputMode
{
public:
    explicit OstrakItemPlacementMode(OstrakGameInputController* controller);
    // Destroys what a mode left behind (the ghost, the spots).
    ~OstrakItemPlacementMode() override;

    // HUD layout hidden at once, both gameplay clocks paused, dwellers
    // hidden; no drag, no ghost, spot 0.
    void Enter() override;
    // Cleanup; the HUD layout and the dwellers back, the HUD-hidden flag
    // cleared, the clocks resumed, the spots destroyed. Only after an Enter.
    void Leave(int newModeIndex) override;
    bool OnTapBegan(OstrakTouchRecord& touch) override;
    bool OnTapMoved(OstrakTouchRecord& touch) override;
    bool OnTapEnded(OstrakTouchRecord& touch) override;
    // The pad steps through the spots, A and B click OK and Cancel; always
    // handled.
    bool OnGamepad() override;

    // The ghost (mode 1) or the moved item (mode 2) goes to the position;
    // with a gamepad the camera follows.
    virtual void PlaceGhostAt(bool valid, const Vector& position) = 0;
    virtual void Cleanup() = 0;
    // The best free span of construction rooms for the ghost near p (centre
    // within squared distance 3 in the shelter plane, later rooms winning
    // ties); out = p and false when none.
    virtual bool FindPlacement(const Vector& p, Vector& out);
    virtual void Confirm() = 0;
    virtual void Cancel() = 0;

    // A gamepad spot: a helper entity at a valid span, its marker on the HUD
    // and the floor level of its room.
    struct Spot
    {
        SafePointer<Entity> SpotEntity;
        SafePointer<UIElement> Marker;
        int32_t Level = 0;
    };
    const DynArray<Spot>& GetSpots() const { return Spots; }
    int32_t GetCurrentSpotIndex() const { return CurrentSpot; }
    Entity* GetGhost() const { return Ghost.Get(); }
    OstrakItemEntity* GetMovedItem() const;
    // The item being moved (its room counts as free); mode 2 sets it when a
    // drag begins.
    void SetMovedItem(Entity* item) { MovedItem = SafePointer<Entity>(item); }
    Entity* GetRequestEntity() const { return RequestEntity.Get(); }
    int32_t GetRecipeIndex() const { return RecipeIndex; }
    UIElement* GetPlacementElement() const { return PlacementElement.Get(); }
    uint64_t GetDraggingTapId() const { return DraggingTapId; }
    bool IsEntered() const { return Entered; }

    // The rooms reachable from the request entity are found once per
    // placement (the gameplay stands still meanwhile) and again when the
    // request entity moved; this forgets them.
    void InvalidateReachableRooms() { ReachableValid = false; }

    // Where touches land on the shelter plane (the shelter camera by
    // default; tests give a fixed view).
    void SetView(OstrakInputView* view);
    // Whether the ray through a screen point (unit square, y up) hits the
    // entity's box; the scene's picking by default.
    static bool (*HitsEntity)(const Vector& screenPoint, Entity* entity);
    // Makes an entity of the named template in the game at the transform;
    // the entity manager by default.
    static Entity* (*CreateByTemplate)(const char* templateName, const Matrix& transform);
    static Entity* DefaultCreateByTemplate(const char* templateName, const Matrix& transform);

    // An item the player may move: a live item entity that is not a room,
    // of the room or item groups and not a dweller, whose template enables
    // relocation.
    static bool IsMovableItem(Entity* entity);
    // Whether the configured input mode has a gamepad (the gamepad mode or
    // touch and gamepad together).
    static bool IsGamepadInputMode();

protected:
    // The room tests of a placement: reachable, construction enabled,
    // carrying the tag when there is one, free (or holding the moved item).
    bool IsRoomUsable(OstrakRoomEntity* room, const DynArray<int32_t>& reachable, const NameString& tag) const;
    // The span of free neighbours starting at the room that is as wide as
    // the ghost (left first, then right); its candidate position.
    bool GetSpanCandidate(OstrakRoomEntity* room, const NameString& tag, float ghostWidth, Vector& out) const;
    // The reachable rooms (ReachableRooms), the deployment tag and the width
    // of the current ghost; false without a ghost or a request entity.
    bool GetPlacementContext(NameString& tag, float& ghostWidth);
    // "OK" or "WRONG" on the placement element, BUTTON_OK enabled by valid.
    void SetOkState(bool valid);
    // Spots at every valid span of the scene's rooms (one per squared
    // distance 0.2).
    void BuildSpots();
    void DestroySpots();
    // The index of the spot whose entity lies within squared distance 0.2 of
    // the point in the shelter plane; -1 when none.
    int FindSpotNear(const Vector& point) const;
    // Of the spots the test accepts (by index), the first of the smallest
    // distance (from the spot entity's position); -1 when none.
    template <typename Accept, typename Distance>
    int FindNearestSpot(Accept accept, Distance distance) const;
    void StepHorizontal(int dir);
    void StepVertical(int dir);
    void ChooseSpot(int index);
    // The touch's point on the shelter plane y = 0.
    Vector TouchPlanePoint(const OstrakTouchRecord& touch) const;
    // Moves the camera to the selected dweller over 1 s unless it is the
    // request entity.
    void FocusSelectedDweller() const;
    // Destroys the ghost (when there is one).
    void DestroyGhost();
    // A ghost of the template at the transform: an item entity named
    // "PlacementGhost" that never occupies a room; null (nothing left
    // behind) when it cannot be made.
    Entity* MakeGhost(const char* templateName, const Matrix& transform);

    uint64_t DraggingTapId = 0;
    Vector DragStartPoint{0.0f, 0.0f, 0.0f, 1.0f};
    Vector GhostStartPosition{0.0f, 0.0f, 0.0f, 1.0f};
    SafePointer<Entity> MovedItem;
    SafePointer<Entity> Ghost;
    SafePointer<Entity> RequestEntity;
    int32_t RecipeIndex = -1;
    SafePointer<UIElement> PlacementElement;
    DynArray<Spot> Spots;
    int32_t CurrentSpot = 0;
    bool StickLatch = false;
    bool Entered = false;
    // The HUD's per-entity content (speech bubbles, the selection marker,
    // bars) hidden with the dwellers it belongs to, to be shown again.
    SafePointer<UIElement> HiddenContent;
    // The reachable rooms of the last search, from where and for whom.
    DynArray<int32_t> ReachableRooms;
    Vector ReachableFrom{0.0f, 0.0f, 0.0f, 0.0f};
    SafePointer<Entity> ReachableFor;
    bool ReachableValid = false;
    OstrakInputView* View;
};

// Mode 1: a crafting station made a shelter item; the player places it.
class OstrakCraftedItemPlacementMode : public OstrakItemPlacementMode
{
public:
    using OstrakItemPlacementMode::OstrakItemPlacementMode;
    // The recipe index, the crafting character, the station, the recipe.
    void Setup(const OstrakCraftRequest& request) override;
    // The ghost of the recipe's shelter item at the best span near the
    // crafting character, the placement element, and with a gamepad the
    // spots (the nearest current).
    void Enter() override;
    void PlaceGhostAt(bool valid, const Vector& position) override;
    void Cleanup() override;
    // The item's construction site (or, without one, the item) made at the
    // ghost and handed to the station with OSTRAK_EVENT_CRAFT; the rooms'
    // occupation recomputed.
    void Confirm() override;
    // The station stops crafting; "UI_WorkshopItemNotPlaced".
    void Cancel() override;
    // The placement element's buttons: 0 OK, 1 Cancel; the normal mode
    // follows at the next step.
    void OnButton(int id);
    OstrakItemEntity* GetCraftingStation() const;

private:
    static void OnButtonEvent(SafePointerRoot* agent, const UIEvent& event);
    void CreatePlacementElement();

    SafePointer<Entity> CraftingStation;
    const OstrakItemElementCraftingRecipe* RecipeData = nullptr;
};

// Mode 2: the player moves the movable items of the shelter.
class OstrakMoveItemMode : public OstrakItemPlacementMode
{
public:
    using OstrakItemPlacementMode::OstrakItemPlacementMode;
    void Setup(const OstrakCraftRequest& request) override;
    // The exit button; every movable item shows its ghost look.
    void Enter() override;
    // A touch on a movable item starts dragging a ghost of it.
    bool OnTapBegan(OstrakTouchRecord& touch) override;
    // The moved item goes there; the ghost goes; occupation recomputed.
    void PlaceGhostAt(bool valid, const Vector& position) override;
    // The exit button released, the items' normal looks back.
    void Cleanup() override;
    void Confirm() override {}
    void Cancel() override;
    // The exit button: the normal mode at the next step, and the request
    // entity stops its action.
    void OnExit();

private:
    static void OnExitEvent(SafePointerRoot* agent, const UIEvent& event);
};
