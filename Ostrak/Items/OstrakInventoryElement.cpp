/*
 * Keeps one stack as a plain list of units whose size is the item count, so adding, breaking and
 * removing units all edit that list and slot use is worked out from it on demand. The item
 * definition supplies full HP and stack size; it comes from the constructor or is looked up again
 * by name after a load, and new units can only be added once it is set. Unit order carries
 * meaning, since equipping, unequipping and bulk removal work from the front and sorting decides
 * which units stand there. Entry indices and references do not survive a removal or a sort.
 */
#include "Ostrak/Items/OstrakInventoryElement.h"

#include <cstdint>

#include "Core/Memory.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakRecordRegistration.h"

OSTRAK_IMPLEMENT_FACTORY_CLASS(OstrakInventoryElementEntry, "One unit of an inventory stack")

void OstrakInventoryElementEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakInventoryElementEntry C;
    m->AddFloatProperty("HP", &C::HP, 0, nullptr, "Remaining durability; negative takes no damage");
    m->AddBoolProperty("Equipped", &C::Equipped, 0, nullptr, "Stored field, not read back into the equipped mark");
}

OSTRAK_IMPLEMENT_FACTORY_CLASS(OstrakInventoryElement, "A stack of one item type, one entry per unit")

void OstrakInventoryElement::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakInventoryElement C;
    m->AddNameStringProperty("Name", &C::Name, 2, nullptr, "Item name");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakInventoryElementEntry>>("Entries", &C::Entries, 2,
                                                                                             nullptr, "Units");
}

OstrakInventoryElement::OstrakInventoryElement(OstrakItemElementConfig* definition, int count) : Definition(definition)
{
    // With a null definition the name stays as default-constructed and AddUnits adds nothing,
    // whatever the count.
    if (definition)
        Name = definition->Name;
    AddUnits(count);
}

void OstrakInventoryElement::OnAfterDeserialize(uint32_t flags)
{
    RTTIPropertiesBase::OnAfterDeserialize(flags);
    // The lookup needs Name already loaded. Unit HP is left as loaded, even where it differs from
    // the definition's HP.
    Definition = gOstrakItemConfig.GetEntryByName(Name);
    for (OstrakInventoryElementEntry& entry : Entries)
        entry.EquippedMark = false;
}

int OstrakInventoryElement::GetEquippedCount() const
{
    int count = 0;
    for (const OstrakInventoryElementEntry& entry : Entries)
        count += entry.EquippedMark ? 1 : 0;
    return count;
}

float OstrakInventoryElement::GetItemMaxHP() const { return Definition ? Definition->HP : 1.0f; }

float OstrakInventoryElement::GetLowestHP() const
{
    // Starting from the maximum makes an empty stack report full HP.
    float lowest = GetItemMaxHP();
    for (const OstrakInventoryElementEntry& entry : Entries)
        if (entry.HP < lowest)
            lowest = entry.HP;
    return lowest;
}

bool OstrakInventoryElement::HasDamagedUnit() const
{
    const float maxHP = GetItemMaxHP();
    for (const OstrakInventoryElementEntry& entry : Entries)
        if (entry.HP < maxHP)
            return true;
    return false;
}

int OstrakInventoryElement::GetStackSize() const
{
    // Never returning 0 keeps the division and remainder in GetUsedSlots valid.
    if (!Definition || Definition->StackSize == 0)
        return 1;
    return Definition->StackSize > INT32_MAX ? INT32_MAX : static_cast<int>(Definition->StackSize);
}

int OstrakInventoryElement::GetUsedSlots() const
{
    const int units = Entries.Size();
    const int stack = GetStackSize();
    // With a stack size of 3, 7 units give 2 + 1 = 3 slots, 6 give 2 and 0 give 0. Adding the
    // remainder separately avoids the overflow that units + stack - 1 could hit when the stack
    // size is INT32_MAX.
    return units / stack + (units % stack != 0 ? 1 : 0);
}

void OstrakInventoryElement::EquipUnit()
{
    BR_ASSERT(GetEquippedCount() < Entries.Size());
    // After SortEntriesByHP this picks the unmarked unit with the lowest HP.
    for (OstrakInventoryElementEntry& entry : Entries)
        if (!entry.EquippedMark)
        {
            entry.EquippedMark = true;
            return;
        }
}

void OstrakInventoryElement::UnequipUnit()
{
    BR_ASSERT(GetEquippedCount() > 0);
    // With units 0 and 2 marked, unit 0 is released, whichever was marked last.
    for (OstrakInventoryElementEntry& entry : Entries)
        if (entry.EquippedMark)
        {
            entry.EquippedMark = false;
            return;
        }
}

bool OstrakInventoryElement::DamageUnit(int entryIndex, float amount)
{
    if (!BR_CHECK((entryIndex >= 0) && (entryIndex < Entries.Size())))
        return false;
    OstrakInventoryElementEntry& entry = Entries[entryIndex];
    // Written as a negation so that a NaN HP is refused along with negative values.
    if (!(entry.HP >= 0.0f))
        return false;
    entry.HP -= amount;
    // A unit with 5 HP hit for 3 stays at 2; a second hit for 3 gives -1 and it is removed, so the
    // negative result never remains to be read as "takes no damage".
    if (entry.HP > 0.0f)
        return false;
    // The reference `entry` must not be used after this, and later units now sit one index lower.
    RemoveEntryAt(entryIndex);
    return true;
}

void OstrakInventoryElement::AddEntry(const OstrakInventoryElementEntry& entry)
{
    Entries.Add(OstrakInventoryElementEntry(entry.HP, entry.EquippedMark));
}

void OstrakInventoryElement::AddUnits(int count)
{
    // An element of an unknown item (from stored data) takes no new units.
    if (!Definition || count <= 0)
        return;
    // Reserves the room once, and only ever raises the capacity.
    if (Entries.GetMaxSize() < Entries.Size() + count)
        Entries.SetMaxSize(Entries.Size() + count);
    for (int i = 0; i < count; ++i)
        Entries.Add(OstrakInventoryElementEntry(Definition->HP, false));
}

void OstrakInventoryElement::RemoveEntryAt(int index) { Entries.Remove(index); }

void OstrakInventoryElement::RemoveFirstEntries(int count)
{
    if (count <= 0 || Entries.Size() == 0)
        return;
    if (count > Entries.Size())
        count = Entries.Size();
    // The end index is inclusive: a count of 3 removes entries 0 to 2. The clamp above keeps it
    // inside the list.
    Entries.RemoveRange(0, count - 1);
}

void OstrakInventoryElement::SortEntriesByHP()
{
    // The quicksort below fixes the order of equal HP values, which the
    // inventory screens and EquipUnit rely on; its ranges go on an explicit
    // stack so that many equal values do not recurse once per unit.
    if (Entries.Size() < 2)
        return;
    // HP and mark travel together, so an equipped unit keeps its mark wherever it lands.
    struct Unit
    {
        float HP;
        bool Mark;
    };
    auto get = [this](int i) { return Unit{Entries[i].HP, Entries[i].EquippedMark}; };
    auto put = [this](int i, const Unit& u) {
        Entries[i].HP = u.HP;
        Entries[i].EquippedMark = u.Mark;
    };
    DynArray<int> ranges;
    ranges.Add(0);
    ranges.Add(Entries.Size() - 1);
    while (ranges.Size() > 0)
    {
        const int last = ranges[ranges.Size() - 1];
        const int first = ranges[ranges.Size() - 2];
        ranges.Resize(ranges.Size() - 2);
        if (last - first < 1)
            continue;
        const int pivotIndex = (first + last) / 2;
        const Unit pivot = get(pivotIndex);
        // Fills the pivot's place with the last unit, leaving the last position free until the
        // pass ends.
        put(pivotIndex, get(last));
        int j = first;
        // Units from first to j - 1 have HP up to the pivot's, those from j to k - 1 have more.
        // For 9, 5, 3 the pivot is 5 and 3 takes its place; 3 then swaps with 9, and the closing
        // puts give 3, 5, 9. Changing `<=` or the pivot choice would reorder units of equal HP.
        for (int k = first; k < last; ++k)
            if (Entries[k].HP <= pivot.HP)
            {
                const Unit a = get(k);
                put(k, get(j));
                put(j, a);
                ++j;
            }
        put(last, get(j));
        put(j, pivot);
        // The pivot is now in its final place and belongs to neither range. When all HP values are
        // equal, j ends at last, so the right range is empty and is dropped by the length test
        // when popped.
        ranges.Add(first);
        ranges.Add(j - 1);
        ranges.Add(j + 1);
        ranges.Add(last);
    }
}
