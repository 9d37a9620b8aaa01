/*
 * Keeps item units in stacks, one element per item name in the usual case, and adds, removes or
 * moves them between containers within a limit of slots. Nearly every change first finds its stack
 * through FindElementIndex, edits that stack's entries, drops the stack once it is empty and ends
 * in NotifyChangeListeners. Acceptance and free slots are answered by separate queries; the add
 * and transfer methods do not enforce them, so the caller asks first. Moves that may take equipped
 * units go through MoveReleasedUnit, which has the source's owner let go of the unit beforehand.
 * Unequipping and notifying run foreign code that may change the containers, so an index or
 * element reference must be checked or found again after either.
 */
#include "Ostrak/Items/OstrakInventoryContainer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "Core/Memory.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"

// ---------------------------------------------------------------------------
// OstrakSimpleItemListEntry

RTTI_IMPLEMENT_RECORD(OstrakSimpleItemListEntry, "An item name, its table index and a unit count")

void OstrakSimpleItemListEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakSimpleItemListEntry C;
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "Item name");
    m->AddIntProperty("Index", &C::Index, 2, nullptr, "Index of the item in the item table");
    m->AddEnumProperty("Count", &C::Count, 0, nullptr, "Number of units");
}

// Index is looked up once, at construction, so it matches Name only for the item table as loaded
// at that moment.
OstrakSimpleItemListEntry::OstrakSimpleItemListEntry(const NameString& name, uint32_t count)
    : Name(name), Index(gOstrakItemConfig.GetEntryIndexByName(name)), Count(count)
{
}

// ---------------------------------------------------------------------------
// Reflection

RTTIPropertyManager* OstrakInventoryContainer::GetPropertyManager() const { return BuildPropertyManager(); }
RTTI_IMPLEMENT_BUILDER(OstrakInventoryContainer, (void)0, "RTTIPropertiesBase", "An inventory of item stacks",
                       (manager->CreateFunction = &RTTIRegistration::Create<OstrakInventoryContainer>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakInventoryContainer>))

void OstrakInventoryContainer::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakInventoryContainer C;
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakInventoryElement>>("Elements", &C::Elements, 0,
                                                                                        nullptr, "Item stacks");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyInt>>("EquippedIdx", &C::EquippedIdx, 0, nullptr,
                                                                 "Stored and loaded, not used");
    m->AddEnumProperty("AcceptedItemSlotsMask", &C::AcceptedItemSlotsMask, 0, nullptr,
                       "Bit n: items of equipment slot n may enter");
    m->AddIntProperty("SlotCount", &C::SlotCount, 0, nullptr, "Number of slots; negative is unlimited");
}

// The stacks are embedded by value, and this loop passes the call on to them after the base class
// has done its own part.
void OstrakInventoryContainer::OnAfterDeserialize(uint32_t flags)
{
    RTTIPropertiesBase::OnAfterDeserialize(flags);
    for (OstrakInventoryElement& element : Elements)
        element.OnAfterDeserialize(flags);
}

// ---------------------------------------------------------------------------
// Owner

void OstrakInventoryContainer::SetOwner(OstrakItemEntity* owner) { Owner = owner; }

// Null when no owner was set or when the owner has been destroyed. Code that calls into the owner
// fetches it again afterwards instead of keeping the raw pointer.
OstrakItemEntity* OstrakInventoryContainer::GetOwner() const { return Owner.Get(); }

// ---------------------------------------------------------------------------
// Lookup and counting

namespace
{
// Slot counts and stack sizes come from stored data: the arithmetic runs in
// 64 bits and lands in the 32-bit range.
int ClampToInt(int64_t value)
{
    return value > INT32_MAX ? INT32_MAX : (value < INT32_MIN ? INT32_MIN : static_cast<int>(value));
}

// A configured stack size of 0 counts as 1, since callers divide by the result and take remainders
// with it.
int StackOf(const OstrakItemElementConfig* definition)
{
    return definition->StackSize == 0 ? 1 : ClampToInt(definition->StackSize);
}
}  // namespace

bool OstrakInventoryContainer::Accepts(const OstrakItemElementConfig* definition) const
{
    // The mask by 31 keeps the shift within the 32 bits of the word; a slot number of 33 would
    // therefore test bit 1.
    return (AcceptedItemSlotsMask & (1u << (definition->Slot & 31))) != 0;
}

// Returns the first stack with this name, or -1. With create, a known item that has no stack gets
// one with 0 units at the end, so the caller is expected to fill it. That growth can move the
// elements: take references into Elements after this call, not before.
int OstrakInventoryContainer::FindElementIndex(const NameString& name, bool create)
{
    if (name.IsEmpty())
        return -1;
    for (int i = 0; i < Elements.Size(); ++i)
        if (Elements[i].Name == name)
            return i;
    if (!create)
        return -1;
    OstrakItemElementConfig* definition = gOstrakItemConfig.GetEntryByName(name);
    if (!definition)
        return -1;
    Elements.Add(OstrakInventoryElement(definition, 0));
    return Elements.Size() - 1;
}

// Same contract as FindElementIndex, but compares the characters of the names, for callers that
// hold plain text. Null text answers -1.
int OstrakInventoryContainer::FindElementIndexByText(const char* text, bool create)
{
    if (!text)
        return -1;
    for (int i = 0; i < Elements.Size(); ++i)
        if (std::strcmp(Elements[i].Name.GetTextSafe(), text) == 0)
            return i;
    if (!create)
        return -1;
    OstrakItemElementConfig* definition = gOstrakItemConfig.GetEntryWithName(text);
    if (!definition)
        return -1;
    Elements.Add(OstrakInventoryElement(definition, 0));
    return Elements.Size() - 1;
}

// Counts the first stack of that name only. A second one made by AppendElement is not added in;
// GetTotalItemCount does see it.
int OstrakInventoryContainer::GetItemCount(const NameString& name) const
{
    for (const OstrakInventoryElement& element : Elements)
        if (element.Name == name)
            return element.GetCount();
    return 0;
}

int OstrakInventoryContainer::GetTotalItemCount() const
{
    int total = 0;
    for (const OstrakInventoryElement& element : Elements)
        total += element.GetCount();
    return total;
}

// Goes below 0 when the stacks use more slots than SlotCount, and also for an unlimited container,
// whose SlotCount is itself negative. Callers test for the unlimited case before they trust the
// number.
int OstrakInventoryContainer::GetFreeSlotCount() const
{
    int64_t free = SlotCount;
    for (const OstrakInventoryElement& element : Elements)
        free -= element.GetUsedSlots();
    return ClampToInt(free);
}

// Units of one item that still fit: the gap in its last, partly filled slot plus whole free slots.
// With a stack size of 10, 23 units held and 2 free slots, rest is 3, room is 7 and the answer is
// 7 + 20 = 27. An unknown or unaccepted item gives 0. With no gap to fill, an over-full container
// gives a negative number, which callers must not pass on as a count.
int OstrakInventoryContainer::GetFreeCapacityFor(const NameString& name, bool ignoreSlotLimit) const
{
    const OstrakItemElementConfig* definition = gOstrakItemConfig.GetEntryByName(name);
    if (!definition || !Accepts(definition))
        return 0;
    if (ignoreSlotLimit || SlotCount < 0)
        return UNLIMITED_CAPACITY;
    const int stack = StackOf(definition);
    int room = 0;
    for (const OstrakInventoryElement& element : Elements)
        if (element.Name == name)
        {
            const int rest = element.GetCount() % stack;
            // A rest of 0 means the last slot is full: 20 units in stacks of 10 leave no gap,
            // where stack - rest would wrongly offer 10.
            room = rest > 0 ? stack - rest : 0;
        }
    return ClampToInt(room + static_cast<int64_t>(stack) * GetFreeSlotCount());
}

// Simulates the move without changing anything, charging each incoming stack against a running
// number of free slots. Definitions and accepted slots are checked even when the slot limit is
// ignored or absent; only the slot arithmetic is skipped then.
bool OstrakInventoryContainer::CanAcceptAll(const OstrakInventoryContainer& other, bool ignoreSlotLimit) const
{
    int64_t free = GetFreeSlotCount();
    for (const OstrakInventoryElement& element : other.Elements)
    {
        const OstrakItemElementConfig* definition = element.GetDefinition();
        // A stack of an unknown item (from stored data) never fits.
        if (!definition || !Accepts(definition))
            return false;
        if (ignoreSlotLimit || SlotCount < 0)
            continue;
        const int stack = StackOf(definition);
        const int rest = GetItemCount(element.Name) % stack;
        // The partly filled slot is handed back first, because its units are counted again in
        // need. With a stack size of 10, 23 held and 12 coming, rest is 3, one slot returns, need
        // is 15 and takes 2 slots: a net cost of 1.
        if (rest > 0)
            free += 1;
        const int64_t need = static_cast<int64_t>(rest) + element.GetCount();
        if (need >= 1)
            free -= static_cast<int64_t>(std::ceil(static_cast<float>(need) / static_cast<float>(stack)));
        if (free < 0)
            return false;
    }
    return true;
}

// Appends to the list without clearing it, one entry per stack.
void OstrakInventoryContainer::ToSimpleItemList(DynArray<OstrakSimpleItemListEntry>& list) const
{
    for (const OstrakInventoryElement& element : Elements)
        list.Add(OstrakSimpleItemListEntry(element.Name, static_cast<uint32_t>(element.GetCount())));
}

// ---------------------------------------------------------------------------
// Adding

int OstrakInventoryContainer::AddItems(const NameString& name, int count)
{
    const int index = FindElementIndex(name, true);
    if (index < 0)
        return -1;
    Elements[index].AddUnits(count);
    NotifyChangeListeners(0);
    return index;
}

// Starts a new stack even when one of this name exists. Lookups by name keep finding the earlier
// one, so use AddItems to merge.
int OstrakInventoryContainer::AppendElement(const NameString& name, int count)
{
    OstrakItemElementConfig* definition = gOstrakItemConfig.GetEntryByName(name);
    if (!definition)
        return -1;
    Elements.Add(OstrakInventoryElement(definition, count));
    NotifyChangeListeners(0);
    return Elements.Size() - 1;
}

int OstrakInventoryContainer::AddUnitEntry(const NameString& name, const OstrakInventoryElementEntry& entry)
{
    // Copied before the lookup, because the given entry may lie in storage that the lookup or the
    // add below moves.
    const OstrakInventoryElementEntry unit(entry.HP, entry.EquippedMark);
    const int index = FindElementIndex(name, true);
    if (index < 0)
        return -1;
    Elements[index].AddEntry(unit);
    NotifyChangeListeners(0);
    return index;
}

int OstrakInventoryContainer::AddElement(const OstrakInventoryElement& element)
{
    // The element may be one of ours, which the growth below would move.
    const OstrakInventoryElement source(element);
    const int index = FindElementIndex(source.Name, true);
    if (index < 0)
        return -1;
    // The reference is taken only after FindElementIndex, which may have grown the array.
    OstrakInventoryElement& target = Elements[index];
    // Damaged units are added one by one so that each keeps its HP. Otherwise only the number is
    // passed, and nothing else of the source's entries is carried over.
    if (source.HasDamagedUnit())
        for (const OstrakInventoryElementEntry& entry : source.Entries)
            target.AddEntry(entry);
    else
        target.AddUnits(source.GetCount());
    NotifyChangeListeners(0);
    return index;
}

// ---------------------------------------------------------------------------
// Removing

void OstrakInventoryContainer::RemoveElementSwap(int index) { Elements.RemoveFast(index); }

// Finds the element by its address, not by its name, so it tells whether a reference still lies in
// this container.
int OstrakInventoryContainer::IndexOfElement(const OstrakInventoryElement& element) const
{
    return Elements.GetIndex(&element);
}

int OstrakInventoryContainer::RemoveItems(const NameString& name, int count, bool onlyUnequipped)
{
    const int index = FindElementIndex(name, false);
    if (index < 0)
        return 0;
    return RemoveItemsAt(index, count, onlyUnequipped);
}

// Returns how many units went. With onlyUnequipped, a count below 1 removes nothing; without it, a
// negative count means the whole stack. A stack left empty is dropped, while listeners are told
// only if units were removed.
int OstrakInventoryContainer::RemoveItemsAt(int index, int count, bool onlyUnequipped)
{
    if (!BR_CHECK(index < Elements.Size() && index >= 0))
        return 0;
    int removed = 0;
    if (onlyUnequipped)
    {
        if (count >= 1)
        {
            OstrakInventoryElement& element = Elements[index];
            // Walks from the back, so that a removal shifts only entries already looked at.
            for (int i = element.GetCount() - 1; i >= 0 && removed < count; --i)
                if (!element.Entries[i].EquippedMark)
                {
                    element.RemoveEntryAt(i);
                    ++removed;
                }
        }
    }
    else
    {
        if (OstrakItemEntity* owner = Owner.Get())
        {
            // The owner's change listeners may change this container: the
            // element is found again by name afterwards.
            const NameString name = Elements[index].Name;
            // Done before the count is examined: the owner lets go of the item by name even if
            // only some of the units, or none, are then removed.
            owner->UnEquipItem(name, false);
            // UnEquipItem may have led to the owner's destruction, hence the second fetch.
            if (OstrakItemEntity* stillOwner = Owner.Get())
                stillOwner->UnEquipTool(name);
            index = FindElementIndex(name, false);
            if (index < 0)
                return 0;
        }
        OstrakInventoryElement& element = Elements[index];
        const int units = element.GetCount();
        // Of 5 units, a count of 8 or -1 takes all 5, a count of 2 takes the first 2 and a count
        // of 0 takes none.
        const int n = (count < 0 || count >= units) ? units : count;
        if (n > 0)
        {
            element.RemoveFirstEntries(n);
            removed = n;
        }
    }
    if (Elements[index].GetCount() == 0)
        RemoveElementSwap(index);
    if (removed > 0)
        NotifyChangeListeners(0);
    return removed;
}

// Removes the first unit whose HP equals hp exactly. There is no tolerance, so pass a value read
// from an entry, not one recomputed. Returns 1 or 0.
int OstrakInventoryContainer::RemoveUnitWithHP(const NameString& name, float hp)
{
    const int index = FindElementIndex(name, false);
    if (index < 0)
        return 0;
    OstrakInventoryElement& element = Elements[index];
    for (int i = 0; i < element.GetCount(); ++i)
        if (element.Entries[i].HP == hp)
        {
            element.RemoveEntryAt(i);
            if (element.GetCount() == 0)
                RemoveElementSwap(index);
            NotifyChangeListeners(0);
            return 1;
        }
    return 0;
}

// ---------------------------------------------------------------------------
// Moving

void OstrakInventoryContainer::QueryCarriedItems(const OstrakInventoryContainer& source, OstrakCarriedItems& carried)
{
    if (OstrakItemEntity* owner = source.Owner.Get())
        owner->GetHost().SendEvent(OSTRAK_EVENT_GETCARRIEDITEM, &carried, true);
}

// Moves one unit from the source into this container, first having the source's owner release it
// if it is equipped. On false the caller must stop its loop: the element may no longer be where it
// was. On true the element is still in place but may now be empty, and dropping it is left to the
// caller. The source must be another container, since creating the stack here could otherwise move
// the element.
bool OstrakInventoryContainer::MoveReleasedUnit(OstrakInventoryContainer& source, OstrakInventoryElement& element,
                                                int entryIndex, const OstrakCarriedItems& carried)
{
    const NameString name = element.Name;
    OstrakItemEntity* owner = source.Owner.Get();
    if (element.Entries[entryIndex].EquippedMark && owner)
    {
        const OstrakItemElementConfig* definition = element.GetDefinition();
        const uint32_t slot = definition ? definition->Slot : 0;
        // The bound is tested before Slots is indexed. An item found in its carried slot is
        // released by an event to the host; other equipped units go through the tool or item
        // unequip calls.
        if (definition && slot < OstrakCarriedItems::SLOT_COUNT && carried.Slots[slot] == definition)
        {
            OstrakCarryItemRequest request;
            request.Flag = static_cast<uint8_t>(slot);
            owner->GetHost().SendEvent(OSTRAK_EVENT_CARRYITEM, &request, true);
        }
        else if (owner->IsToolEquipped(name))
            owner->UnEquipTool(name);
        else
            owner->UnEquipItem(name, false);
        // The owner's listeners may have changed the source meanwhile.
        if (!source.Elements.IsInside(&element) || entryIndex >= element.GetCount() || element.Name != name)
            return false;
    }
    // Read only now, so the copy has the mark as the release left it.
    const OstrakInventoryElementEntry& entry = element.Entries[entryIndex];
    const OstrakInventoryElementEntry unit(entry.HP, entry.EquippedMark);
    const int index = FindElementIndex(name, true);
    if (index < 0)
        return false;
    // Added here before it is removed there, so a failed lookup above leaves the unit in the
    // source.
    Elements[index].AddEntry(unit);
    element.RemoveEntryAt(entryIndex);
    return true;
}

// An empty name means every stack. A negative count takes all units in both modes, but 0 differs:
// for a named item it moves nothing, for every stack it moves everything. Neither acceptance nor
// free slots are checked.
void OstrakInventoryContainer::TransferItemsFrom(OstrakInventoryContainer& source, const NameString& name, int count)
{
    if (&source == this)
        return;
    OstrakCarriedItems carried;
    QueryCarriedItems(source, carried);
    if (!name.IsEmpty())
    {
        const int index = source.FindElementIndex(name, false);
        if (index >= 0)
        {
            OstrakInventoryElement* element = &source.Elements[index];
            const int units = element->GetCount();
            const int n = count < 0 ? units : (count < units ? count : units);
            // Moves the first n entries, the last of them first, so removals do not shift those
            // still to come: with 5 units and a count of 3, entries 2, 1 and 0 go in that order.
            for (int i = n - 1; i >= 0; --i)
                if (!MoveReleasedUnit(source, *element, i, carried))
                    break;
            // The loop may have stopped because listeners changed the source, so position, name
            // and emptiness are all confirmed before the stack is dropped.
            const int at = source.IndexOfElement(*element);
            if (at >= 0 && element->Name == name && element->GetCount() == 0)
                source.RemoveElementSwap(at);
        }
    }
    else
    {
        // Backwards, so that dropping an emptied stack disturbs only positions already handled.
        for (int e = source.Elements.Size() - 1; e >= 0; --e)
        {
            // Listeners run by an earlier pass may have shortened the list.
            if (e >= source.Elements.Size())
                continue;
            OstrakInventoryElement& element = source.Elements[e];
            const int units = element.GetCount();
            const int n = count <= 0 ? units : (count < units ? count : units);
            bool moved = true;
            for (int i = n - 1; i >= 0 && moved; --i)
                moved = MoveReleasedUnit(source, element, i, carried);
            if (e < source.Elements.Size() && source.Elements[e].GetCount() == 0)
                source.RemoveElementSwap(e);
        }
    }
    // Both sides are notified even if nothing moved, the source first.
    source.NotifyChangeListeners(0);
    NotifyChangeListeners(0);
}

// Moves a run of units beginning at start, equipped ones included. A negative count means as many
// as the stack holds, and 0 means none.
void OstrakInventoryContainer::TransferEntriesFrom(OstrakInventoryContainer& source, OstrakInventoryElement& element,
                                                   int start, int count)
{
    if (&source == this || !BR_CHECK(source.Elements.IsInside(&element)))
        return;
    // Copied, because the element may be gone by the time the name is needed again.
    const NameString name = element.Name;
    OstrakCarriedItems carried;
    QueryCarriedItems(source, carried);
    const int units = element.GetCount();
    int n = (count < 0 || count > units) ? units : count;
    // The index stays at start because each removal closes the gap. With 6 units, start 4 and
    // count 3, two units move; then the stack is 4 long and the loop ends with one still asked
    // for.
    while (n > 0 && start >= 0 && element.GetCount() > start)
    {
        if (!MoveReleasedUnit(source, element, start, carried))
            break;
        --n;
    }
    if (source.Elements.IsInside(&element) && element.GetCount() == 0)
    {
        const int index = source.FindElementIndex(name, false);
        if (index >= 0)
            source.Elements.Remove(index);
    }
    source.NotifyChangeListeners(0);
    NotifyChangeListeners(0);
}

// Equipped units stay behind, so the owner need not be asked to release anything. A negative start
// counts as 0; a count of 0 or less moves nothing, unlike in MoveUnequippedItems.
void OstrakInventoryContainer::MoveUnequippedEntries(OstrakInventoryContainer& source, OstrakInventoryElement& element,
                                                     int start, int count)
{
    if (&source == this || !BR_CHECK(source.Elements.IsInside(&element)))
        return;
    const NameString name = element.Name;
    const int first = start < 0 ? 0 : start;
    // The lookup that may create a stack here runs only when start and count leave entries to
    // examine.
    const int target = count > 0 && first < element.GetCount() ? FindElementIndex(name, true) : -1;
    if (target >= 0)
    {
        // One pass: the first `count` unequipped units from `first` on come
        // here in order, the others close up behind them (as removing each
        // moved unit in turn would leave them, without the quadratic shifts).
        OstrakInventoryElement& receiver = Elements[target];
        int moved = 0;
        int write = first;
        const int size = element.GetCount();
        // Example with count 2 and entries free A, equipped B, free C, free D: A and C move, B is
        // written to position 0 and D to position 1, and write ends at 2.
        for (int read = first; read < size; ++read)
        {
            OstrakInventoryElementEntry& entry = element.Entries[read];
            if (moved < count && !entry.EquippedMark)
            {
                receiver.AddEntry(entry);
                ++moved;
            }
            else
            {
                if (write != read)
                    element.Entries[write] = entry;
                ++write;
            }
        }
        // Cuts off the tail, whose entries have been moved away or copied forward.
        element.Entries.Resize(write);
        if (element.GetCount() == 0)
        {
            const int index = source.FindElementIndex(name, false);
            if (index >= 0)
                source.Elements.Remove(index);
        }
    }
    source.NotifyChangeListeners(0);
    NotifyChangeListeners(0);
}

// Takes unequipped units from the back of the stack; a count of 0 or less takes all of them.
void OstrakInventoryContainer::MoveUnequippedItems(OstrakInventoryContainer& source, const NameString& name, int count)
{
    if (&source == this)
        return;
    const int sourceIndex = source.FindElementIndex(name, false);
    if (sourceIndex >= 0)
    {
        OstrakInventoryElement& element = source.Elements[sourceIndex];
        int moved = 0;
        for (int i = element.GetCount() - 1; i >= 0; --i)
        {
            if (element.Entries[i].EquippedMark)
                continue;
            // Looked up on each pass; the first one that finds no stack creates it, so a stack
            // with only equipped units leaves no empty one here.
            const int index = FindElementIndex(name, true);
            if (index < 0)
                break;
            Elements[index].AddEntry(element.Entries[i]);
            element.RemoveEntryAt(i);
            ++moved;
            if (count > 0 && moved >= count)
                break;
        }
        if (element.GetCount() == 0)
            source.RemoveElementSwap(sourceIndex);
    }
    source.NotifyChangeListeners(0);
    NotifyChangeListeners(0);
}

// Works through the list in its order, so earlier entries get the room first. Excluded names are
// skipped.
void OstrakInventoryContainer::TakeListedItems(const DynArray<OstrakSimpleItemListEntry>& list,
                                               OstrakInventoryContainer& source, const DynArray<NameString>& excluded,
                                               int slotLimit, int valueBudget)
{
    if (&source == this)
        return;
    // With both limits negative, each item is moved in one call, up to the capacity left when its
    // turn comes.
    if (slotLimit < 0 && valueBudget < 0)
    {
        for (const OstrakSimpleItemListEntry& entry : list)
        {
            if (excluded.Contains(entry.Name))
                continue;
            // An over-full container has a negative capacity, which would
            // read as "every unit": it takes nothing instead.
            const int capacity = GetFreeCapacityFor(entry.Name, false);
            TransferItemsFrom(source, entry.Name, capacity > 0 ? capacity : 0);
        }
        return;
    }
    const int slots0 = SlotCount;
    const int free0 = GetFreeSlotCount();
    for (const OstrakSimpleItemListEntry& entry : list)
    {
        if (excluded.Contains(entry.Name))
            continue;
        const int capacity = GetFreeCapacityFor(entry.Name, false);
        const OstrakItemElementConfig* definition = gOstrakItemConfig.GetEntryByName(entry.Name);
        while (capacity != 0 && source.GetItemCount(entry.Name) > 0 && definition)
        {
            TransferItemsFrom(source, entry.Name, 1);
            // The budget is tested after the move, so the unit that uses it up is still taken:
            // with a budget of 10 and a value of 4, it falls to 6, 2 and -2, and three units come
            // over.
            valueBudget = static_cast<int>(static_cast<float>(valueBudget) - definition->Value);
            if (valueBudget < 1)
                return;
            // Slots filled since the start, corrected for a SlotCount that listeners changed
            // meanwhile. From 10 slots with 4 free to 12 slots with 4 free: (4 + 12) - (10 + 4) =
            // 2.
            const int used = (free0 + SlotCount) - (slots0 + GetFreeSlotCount());
            if (used >= slotLimit)
                return;
        }
    }
}

// ---------------------------------------------------------------------------
// Slots and order

void OstrakInventoryContainer::ChangeSlotCount(int delta)
{
    // An unlimited container stays unlimited.
    if (SlotCount < 0 || delta == 0)
        return;
    if (delta < 0)
    {
        // Slots that must be emptied: taking away 3 with 1 free leaves 2 to clear, and an
        // over-full container adds its excess. Stacks are cut from the last one back, and the
        // units cut are discarded. Equipped units are spared, so the shortfall may not be met and
        // the free slot count then ends below 0.
        int64_t shortfall = -static_cast<int64_t>(delta) - GetFreeSlotCount();
        for (int e = Elements.Size() - 1; e >= 0 && shortfall > 0; --e)
        {
            if (e >= Elements.Size())
                continue;
            const OstrakInventoryElement& element = Elements[e];
            const int64_t units = element.GetCount();
            const int64_t equipped = element.GetEquippedCount();
            const int64_t stack = element.GetStackSize();
            // Slots the stack fills now, and below it the slots its equipped units need at least;
            // only the difference can be freed.
            const int64_t used = units / stack + (units % stack ? 1 : 0);
            const int64_t held = equipped / stack + (equipped % stack ? 1 : 0);
            if (used <= held)
                continue;
            // With a stack size of 10, 25 units, 3 equipped and a shortfall of 2: used is 3, held
            // is 1, keep is max(10, 5) = 10. So 15 units go and 3 - 1 = 2 slots come free.
            const int64_t keep = std::max(held * stack, units - shortfall * stack);
            if (units - keep > 0)
                RemoveItemsAt(e, static_cast<int>(units - keep), true);
            // Uses only the local copies, since the removal may have dropped the stack.
            shortfall -= used - (keep / stack + (keep % stack ? 1 : 0));
        }
    }
    // Never below 0 by the change: a negative count would read as unlimited.
    SlotCount = ClampToInt(std::max<int64_t>(0, static_cast<int64_t>(SlotCount) + delta));
}

// Items without a maximum HP keep their order. Sorting changes what an entry index refers to, and
// listeners are not told.
void OstrakInventoryContainer::SortUnitsByHP()
{
    for (OstrakInventoryElement& element : Elements)
        if (element.GetItemMaxHP() > 0.0f)
            element.SortEntriesByHP();
}

// ---------------------------------------------------------------------------
// Listeners

void OstrakInventoryContainer::AddChangeListener(SafePointerRoot* object, ChangeCallback callback)
{
    // Registrations are not compared, so an object added twice is called twice.
    if (!object || !callback)
        return;
    ChangeListener listener;
    listener.Object = object;
    listener.Callback = callback;
    Listeners.Add(listener);
}

// Drops every registration of the object. A null argument matches those whose object has been
// destroyed.
void OstrakInventoryContainer::RemoveChangeListener(const SafePointerRoot* object)
{
    for (int i = Listeners.Size() - 1; i >= 0; --i)
        if (Listeners[i].Object.Get() == object)
            Listeners.Remove(i);
}

// Calls the latest registered listener first. One removed during the walk is still called if its
// object lives; one added during it waits for the next change.
void OstrakInventoryContainer::NotifyChangeListeners(int equipmentChanged)
{
    if (Listeners.Size() == 0)
        return;
    // Listeners may add listeners, destroy each other or this container:
    // they are called from a snapshot, and the walk stops with the container.
    const DynArray<ChangeListener> snapshot(Listeners);
    SafePointer<OstrakInventoryContainer> self(this);
    for (int i = snapshot.Size() - 1; i >= 0; --i)
    {
        SafePointerRoot* object = snapshot[i].Object.Get();
        if (!object)
            continue;
        snapshot[i].Callback(object, equipmentChanged);
        // The container may have been destroyed in the callback, so no member may be touched
        // before this test.
        if (!self.Get())
            return;
    }
    // Registrations of destroyed objects are cleared only here, after the walk, from the live list
    // rather than the snapshot.
    for (int i = Listeners.Size() - 1; i >= 0; --i)
        if (!Listeners[i].Object.Get())
            Listeners.Remove(i);
}
