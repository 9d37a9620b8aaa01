// OstrakUIItemsPresenterHelper: one group of item slots of the items
// presenter (OstrakUIItemsPresenter): an optional title, rows of slot
// buttons, greyed, empty and locked slots, the equipped marks and the
// selection inside the group, all built from the sub-recipes of the group's
// recipe ("TITLE", "ITEMS_ROW", "SLOT_BUTTON", "SLOT_BUTTON_GRAYED",
// "SLOT_EMPTY", "SLOT_OFF"). The presenter decides which entries exist; the
// group turns them into elements. Game thread only.
//
// OstrakUIItemSlotEntry: what one slot button stands for, some units of one
// inventory element. Slot buttons carry their entry as their user value.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Core/Vector.h"

class OstrakInventoryElement;
class OstrakUIItemsPresenter;
class UIElement;
struct OstrakItemElementConfig;

class OstrakUIItemSlotEntry : public SafePointerRoot
{
public:
    // A negative count takes all of the element's units; a single unit of an
    // element that has units shows its health.
    OstrakUIItemSlotEntry(OstrakInventoryElement* element, int32_t count, int32_t first);

    // The element's item name (empty without element).
    NameString GetItemName() const;
    // The slot entry a slot button carries, or null.
    static OstrakUIItemSlotEntry* FromButton(const UIElement* button);

    int32_t FirstEntry = 0;
    // 0 makes a greyed slot.
    int32_t Count = 0;
    // The single unit's health over the item's maximum, -1 when not shown.
    float HPFraction = -1.0f;
    OstrakInventoryElement* Element = nullptr;  // not owned
};

class OstrakUIItemsPresenterHelper : public SafePointerRoot
{
public:
    // The group lives on `groupElement` (kept only when it is a layout) and
    // takes its measures from the group's recipe and the parent's width.
    explicit OstrakUIItemsPresenterHelper(UIElement* groupElement);
    // Deletes the group element's children and releases it.
    ~OstrakUIItemsPresenterHelper() override;

    // The category title, localised as "Items/Groups/<name>".
    void SetTitle(const NameString& name);
    // Null for an untitled group.
    UIElement* GetTitleElement() const;
    void AddEntry(OstrakInventoryElement* element, int32_t count, int32_t first);
    // Rebuilds every slot of the group from its entries.
    void Build();
    // A slot element for the entry, placed in no row (also the drag visual).
    UIElement* BuildSlotButton(OstrakUIItemSlotEntry& entry);
    // Selects the button when it is one of the group's and quietly unselects
    // the others (null unselects all); its local index or -1.
    int32_t SelectButton(UIElement* element);
    // Marks the first button of the item as equipped; its local index or -1.
    int32_t FindAndMarkEquipped(const NameString& itemName);
    void MarkEquipped(int32_t localIndex, bool equipped);
    void AddButtonListener(SafePointerRoot* agent, void (*handler)(SafePointerRoot*, const struct UIEvent&),
                           uint32_t eventId, uint64_t userValue);
    void SetSlotPreset(const NameString& preset);
    void ApplyPresetToAll(const char* preset);

    // Where slot j of a row stands: centred in its cell, one cell per slot.
    Vector GetSlotPosition(int32_t j) const;

    const NameString& GetName() const { return Name; }
    UIElement* GetGroupElement() const { return GroupElement.Get(); }
    int32_t GetButtonCount() const { return Buttons.Size(); }
    UIElement* GetButton(int32_t index) const;
    int32_t FindButton(const UIElement* element) const;
    int32_t GetSlotCount() const { return AllSlots.Size(); }
    UIElement* GetSlot(int32_t index) const;
    int32_t GetEntryCount() const { return Entries.Size(); }
    OstrakUIItemSlotEntry& GetEntry(int32_t index) { return *Entries[index]; }

    float RowWidth = 0.0f;
    uint32_t SlotsPerRow = 4;
    uint32_t SlotWidth = 0;
    uint32_t SlotHeight = 0;
    // The grid is filled with empty slots up to this many slots.
    int32_t MinSlots = -1;
    // Locked slots are added up to this index.
    int32_t MaxSlots = -1;
    SafePointer<OstrakUIItemsPresenter> Presenter;

private:
    // Appends the slot to the last row, opening a new row when it is full.
    void AddToRows(UIElement* slot);
    void ReleaseEntries();
    static void QuietSelect(UIElement* button, bool selected);

    NameString Name;
    SafePointer<UIElement> GroupElement;
    NameString SlotPreset;
    DynArray<OstrakUIItemSlotEntry*> Entries;  // owned
    DynArray<SafePointer<UIElement>> Buttons;
    DynArray<SafePointer<UIElement>> AllSlots;
};

// The plain names of the equipment slots 0 to 5.
const char* OstrakEquipmentSlotName(uint32_t slot);
