// OstrakInventoryContainer: the one item store of the game (the shelter's
// shared stock, every item entity's own inventory, a trader's stock, the
// temporary stores of screens and scripts). A list of stacks, normally one
// per item name, each with one entry per unit; it adds, counts, finds,
// removes and moves units, keeps the number of slots and the accepted item
// slots, releases equipped units from its owner when they leave and tells
// its listeners after each change. Game thread only, no locks.
//
// OstrakSimpleItemListEntry: the flat item-list record handed around by the
// diary, visits, trading and the screens.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Core/SafePointer.h"
#include "Ostrak/Items/OstrakInventoryElement.h"

class OstrakItemEntity;
struct OstrakCarriedItems;

struct OstrakSimpleItemListEntry
{
    NameString Name;
    // Index of the item's definition in the item table, -1 when it has none.
    int32_t Index = -1;
    uint32_t Count = 0;

    OstrakSimpleItemListEntry() = default;
    // Looks the index up in the global item table (which logs a missing item).
    OstrakSimpleItemListEntry(const NameString& name, uint32_t count);

    RTTI_DECLARE_RECORD(OstrakSimpleItemListEntry)
};

class OstrakInventoryContainer : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakInventoryContainer)
public:
    static constexpr int32_t UNLIMITED_CAPACITY = 2147483647;

    // A change listener: a member of `Object` taking the equipment-changed
    // argument, reached through a plain trampoline.
    typedef void (*ChangeCallback)(SafePointerRoot* object, int equipmentChanged);
    struct ChangeListener
    {
        SafePointer<SafePointerRoot> Object;
        ChangeCallback Callback = nullptr;
    };

    OstrakInventoryContainer() = default;
    ~OstrakInventoryContainer() override = default;
    // A copy holds the same elements, listeners and owner.
    OstrakInventoryContainer(const OstrakInventoryContainer& other) = default;
    OstrakInventoryContainer& operator=(const OstrakInventoryContainer& other) = default;

    // Every element re-resolves its definition; equipped marks are cleared.
    void OnAfterDeserialize(uint32_t flags) override;

    // ---- Owner (weak: copies of a container may outlive it) and flags.
    void SetOwner(OstrakItemEntity* owner);
    OstrakItemEntity* GetOwner() const;
    bool IsCharacter() const { return Character; }
    void SetCharacter(bool character) { Character = character; }

    // ---- Lookup and counting.
    int GetElementCount() const { return Elements.Size(); }
    OstrakInventoryElement& GetElement(int index) { return Elements[index]; }
    const OstrakInventoryElement& GetElement(int index) const { return Elements[index]; }
    // -1 for the empty name; with `create` a new empty element of a known item.
    int FindElementIndex(const NameString& name, bool create);
    int FindElementIndexByText(const char* text, bool create);
    int GetItemCount(const NameString& name) const;
    int GetTotalItemCount() const;
    // SlotCount minus the used slots; negative when over-full.
    int GetFreeSlotCount() const;
    int GetFreeCapacityFor(const NameString& name, bool ignoreSlotLimit) const;
    bool CanAcceptAll(const OstrakInventoryContainer& other, bool ignoreSlotLimit) const;
    void ToSimpleItemList(DynArray<OstrakSimpleItemListEntry>& list) const;

    // ---- Adding: the receiving element's index, or -1 for an unknown item.
    int AddItems(const NameString& name, int count);
    int AppendElement(const NameString& name, int count);
    int AddUnitEntry(const NameString& name, const OstrakInventoryElementEntry& entry);
    int AddElement(const OstrakInventoryElement& element);

    // ---- Removing: the number of units removed.
    int RemoveItems(const NameString& name, int count, bool onlyUnequipped);
    int RemoveItemsAt(int index, int count, bool onlyUnequipped);
    int RemoveUnitWithHP(const NameString& name, float hp);

    // ---- Moving from another container.
    void TransferItemsFrom(OstrakInventoryContainer& source, const NameString& name, int count);
    void TransferEntriesFrom(OstrakInventoryContainer& source, OstrakInventoryElement& element, int start, int count);
    void MoveUnequippedEntries(OstrakInventoryContainer& source, OstrakInventoryElement& element, int start,
                               int count);
    void MoveUnequippedItems(OstrakInventoryContainer& source, const NameString& name, int count);
    void TakeListedItems(const DynArray<OstrakSimpleItemListEntry>& list, OstrakInventoryContainer& source,
                         const DynArray<NameString>& excluded, int slotLimit, int valueBudget);

    // ---- Slots and order.
    void ChangeSlotCount(int delta);
    void SortUnitsByHP();

    // ---- Listeners: called newest first after every change; a listener
    // whose object is gone is dropped at the next notification.
    void AddChangeListener(SafePointerRoot* object, ChangeCallback callback);
    template <class T, void (T::*Method)(int)>
    void AddChangeListener(T* object)
    {
        AddChangeListener(object, [](SafePointerRoot* o, int v) { (static_cast<T*>(o)->*Method)(v); });
    }
    // Every registration of the object goes.
    void RemoveChangeListener(const SafePointerRoot* object);
    void NotifyChangeListeners(int equipmentChanged);
    int GetChangeListenerCount() const { return Listeners.Size(); }

    // ---- Stored members.
    DynArray<OstrakInventoryElement> Elements;
    DynArray<int32_t> EquippedIdx;
    uint32_t AcceptedItemSlotsMask = 0xFFFFFFFFu;
    // Negative: unlimited.
    int32_t SlotCount = -1;

private:
    bool Accepts(const OstrakItemElementConfig* definition) const;
    // Copies one unit of the source element here and removes it there,
    // releasing it from the source's owner first when it is equipped.
    bool MoveReleasedUnit(OstrakInventoryContainer& source, OstrakInventoryElement& element, int entryIndex,
                          const OstrakCarriedItems& carried);
    // The source owner's carried items (all null without an owner).
    static void QueryCarriedItems(const OstrakInventoryContainer& source, OstrakCarriedItems& carried);
    // Removes an emptied element by moving the last one into its place.
    void RemoveElementSwap(int index);
    int IndexOfElement(const OstrakInventoryElement& element) const;

    DynArray<ChangeListener> Listeners;
    SafePointer<OstrakItemEntity> Owner;
    bool Character = false;
};
