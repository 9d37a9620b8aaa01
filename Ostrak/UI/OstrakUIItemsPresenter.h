// OstrakUIItemsPresenter: the contents of one inventory container as a grid
// of item slots inside a layout element of a panel, grouped by item category
// (OstrakUIItemsPresenterHelper builds each group). It rebuilds the grid from
// the container, keeps the selection by a global slot index across groups and
// the slots of the owner's equipped items, publishes the selected item's
// texts as UI properties ("SelectedItemName", "SelectedItemDescription",
// "InventoryScreen_EquippedItemSlot"), and turns touches on the slots into
// selection, equipping, tap-transfers to linked presenters and drag starts,
// which it reports to its owner's listener. The inventory, trading and
// crafting panels own one per item list. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Core/Vector.h"
#include "Engine/UI/UIElement.h"
#include "Ostrak/Items/OstrakInventoryContainer.h"
#include "Ostrak/UI/OstrakUIItemsPresenterHelper.h"

class EntityTemplate;
class OstrakUIItemsPresenter;
class UIElementRecipe;
class UIScrollPane;

// What a presenter tells its owner.
class OstrakUIItemsPresenterListener
{
public:
    virtual ~OstrakUIItemsPresenterListener() = default;
    // A slot of the presenter was selected by a UI event.
    virtual void OnItemSelected(OstrakUIItemsPresenter* presenter) { (void)presenter; }
    // A slot button was pressed while dragging is on; the pointer position.
    virtual void OnDragBegin(OstrakUIItemsPresenter* presenter, const Vector& pointer)
    {
        (void)presenter;
        (void)pointer;
    }
    virtual void OnItemUnequipped(OstrakUIItemsPresenter* presenter, const OstrakItemElementConfig* item)
    {
        (void)presenter;
        (void)item;
    }
    // Units of the item moved from one presenter's container to another's
    // (a tap, a drag, a button); told before OnItemsChanged.
    virtual void OnUnitsMoved(OstrakUIItemsPresenter* from, OstrakUIItemsPresenter* to, const NameString& item,
                              int32_t count)
    {
        (void)from;
        (void)to;
        (void)item;
        (void)count;
    }
    // Units moved or equipment changed: the owner rebuilds its lists.
    virtual void OnItemsChanged() {}
    // The selection texts were refreshed; whether the selected slot holds an
    // item equipped in an equipment slot 1 to 5.
    virtual void OnSelectionChanged(bool equipped) { (void)equipped; }
    virtual void OnSelectionCleared() {}
};

class OstrakUIItemsPresenter : public SafePointerRoot
{
public:
    static constexpr int32_t EQUIPMENT_SLOTS = 6;
    // At most this many units move per tap.
    static constexpr int32_t TAP_TRANSFER_LIMIT = 10;

    // Builds in `root` (a layout), whose children go.
    explicit OstrakUIItemsPresenter(UIElement* root);
    ~OstrakUIItemsPresenter() override;

    // Rebuilds the groups and slots from the container.
    void Refresh(bool keepScroll);
    // Destroys the groups and the root's children.
    void Clear(bool keepScroll);
    void LinkPresenter(OstrakUIItemsPresenter* presenter);
    void ClearLinks() { LinkedPresenters.Reset(); }
    // Registered on every slot button at each Refresh.
    void AddSlotHandler(SafePointerRoot* agent, UIEventHandler handler, uint64_t userValue, uint32_t eventId);

    void SelectFirst();
    // Selects the event's slot (null event: clears every group's selection).
    void OnSlotSelected(const UIEvent* event);
    UIElement* GetSelectedSlotElement() const;
    OstrakUIItemSlotEntry* GetSelectedSlotEntry() const;
    // Slot entries point into the container: without it (its entity gone)
    // no slot has an entry or an item.
    const OstrakItemElementConfig* GetSlotItemConfig(const UIElement* slot) const;
    int32_t GetSlotIndex(const UIElement* slot) const;
    // The selectable slot at a global index, or null.
    UIElement* GetSlotElement(int32_t index) const;
    int32_t GetFreeCapacityFor(const NameString& item) const;
    bool CanAcceptAll(const OstrakInventoryContainer& other) const;
    // TotalSlots plus the container's free slots; -1 without container.
    int32_t GetTotalSlotCapacity() const;

    void ToggleEquipped(UIElement* slot);
    void SetEquipped(UIElement* slot, bool equip);
    // Moves the selected slot's units (all of them, else one; at most 10) to
    // the first linked presenter with a container; "UI_Wrong" when it has no
    // room.
    void TransferSelectedToLinked(bool all, bool onlyUnequipped);
    void TransferSelectedTo(OstrakUIItemsPresenter* target, int32_t count, bool onlyUnequipped);

    // A new slot element for the selected slot, in no row; null when none.
    UIElement* CreateDragVisual();
    void BeginDragDim();
    void EndDragDim();
    void SetDragHighlight(bool on);
    UIScrollPane* GetScrollPane() const;
    // Slot buttons forward pointer moves to their listeners.
    void ForwardSlotMoves();

    // The slot events (registered on every slot button).
    static void OnSlotSelectedEvent(SafePointerRoot* agent, const UIEvent& event);
    static void OnSlotPressedEvent(SafePointerRoot* agent, const UIEvent& event);
    static void OnSlotUnselectedEvent(SafePointerRoot* agent, const UIEvent& event);
    static void OnSlotReleasedEvent(SafePointerRoot* agent, const UIEvent& event);

    UIElement* GetRoot() const { return Root.Get(); }
    OstrakInventoryContainer* GetContainer() const { return Container.Get(); }
    void SetContainer(OstrakInventoryContainer* container) { Container = container; }
    int32_t GetGroupCount() const { return Groups.Size(); }
    OstrakUIItemsPresenterHelper* GetGroup(int32_t index) const { return Groups[index]; }
    int32_t GetSelectedIndex() const { return SelectedIndex; }
    void SetSelectedIndex(int32_t index) { SelectedIndex = index; }
    int32_t GetEquippedIndex(uint32_t slot) const { return slot < EQUIPMENT_SLOTS ? EquippedIndex[slot] : -1; }
    int32_t GetTotalSlots() const { return TotalSlots; }
    // Selects the slot at SelectedIndex (clamped) and refreshes the texts.
    void ApplySelection();

    OstrakUIItemsPresenterListener* Listener = nullptr;  // not owned
    UIElementRecipe* GroupRecipe = nullptr;              // not owned
    EntityTemplate* GroupRecipeTemplate = nullptr;       // not owned
    bool UseGroups = true;
    bool StackAll = true;
    bool DragEnabled = true;
    bool TransferOnTap = true;
    int32_t SlotLimit = -1;
    NameString SlotPreset;
    // Played after a transfer; empty: the moved item's TakeSound.
    NameString TransferSound;
    bool SeparateEquipped = false;
    bool SelectOnPress = false;

private:
    OstrakUIItemsPresenterHelper* CreateGroup(const NameString& category);
    void UpdateEquippedIndices();
    void ApplyEquipment();
    void UpdateSelectionTexts();
    // The group holding a global index and the local index in it.
    OstrakUIItemsPresenterHelper* FindGroupOf(int32_t index, int32_t& local) const;
    void TapRule(UIElement* element, const UIEvent& event);
    void DestroyGroups();

    struct SlotHandler
    {
        SafePointer<SafePointerRoot> Agent;
        UIEventHandler Handler = nullptr;
        uint64_t UserValue = 0;
        uint32_t EventId = 0;
    };

    SafePointer<UIElement> Root;
    SafePointer<OstrakInventoryContainer> Container;
    DynArray<SafePointer<OstrakUIItemsPresenter>> LinkedPresenters;
    DynArray<OstrakUIItemsPresenterHelper*> Groups;  // owned
    int32_t SelectedIndex = -1;
    int32_t EquippedIndex[EQUIPMENT_SLOTS] = {-1, -1, -1, -1, -1, -1};
    SafePointer<UIElement> PressedSlot;
    SafePointer<UIElement> DimmedSlot;
    int32_t TotalSlots = 0;
    DynArray<SlotHandler> SlotHandlers;
};

// A slot dragged between the item lists of one panel. A press on a slot
// (the presenter's OnDragBegin) arms it; once the pointer has moved, a copy
// of the slot follows it, the source slot is dimmed and the lists that take
// the item light up; a release over a list lets the owner move the units
// (the drag tells which source and slot), a release elsewhere leaves them
// where they were. A rebuild of the lists cancels it. Game thread only.
class OstrakUIItemsDrag
{
public:
    // The copy goes; the presenters may be gone already and are not touched.
    ~OstrakUIItemsDrag();
    void Arm(OstrakUIItemsPresenter* source, const Vector& pointer);
    // The pointer moved: past a small distance the drag shows under `root`,
    // lighting those of the `count` presenters whose container takes it.
    void Move(const Vector& pointer, UIElement* root, OstrakUIItemsPresenter* const* presenters, int count);
    // Whether a slot is being dragged (its copy is shown).
    bool IsShown() const { return Visual.Get() != nullptr; }
    OstrakUIItemsPresenter* GetSource() const { return Source; }
    const OstrakUIItemSlotEntry* GetEntry() const { return Entry; }
    // Ends the drag: the copy goes, the source is no longer dimmed, no list
    // is lit and the drag is disarmed.
    void Cancel(OstrakUIItemsPresenter* const* presenters, int count);

private:
    SafePointer<UIElement> Visual;
    OstrakUIItemsPresenter* Source = nullptr;  // not owned
    const OstrakUIItemSlotEntry* Entry = nullptr;
    bool Moving = false;
    Vector Start;
};
