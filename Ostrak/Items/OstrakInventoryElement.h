// OstrakInventoryElement: one stack of an inventory container, every unit of
// one item type with one entry per unit (its durability and equipped mark).
// The element knows its item by interned name and caches a non-owning
// pointer to the item's definition, which is re-resolved after every load
// and stays null for an item missing from the item table. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"

struct OstrakItemElementConfig;

// One unit of a stack.
class OstrakInventoryElementEntry : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakInventoryElementEntry)
public:
    OstrakInventoryElementEntry() = default;
    OstrakInventoryElementEntry(float hp, bool equippedMark) : HP(hp), EquippedMark(equippedMark) {}
    ~OstrakInventoryElementEntry() override = default;

    // Remaining durability; negative: the unit takes no damage.
    float HP = -1.0f;
    // In use as an equipped tool; run-time state, never stored or loaded.
    bool EquippedMark = false;
    // The stored "Equipped" field: kept as loaded, never read into the mark.
    bool Equipped = false;
};

class OstrakInventoryElement : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakInventoryElement)
public:
    OstrakInventoryElement() = default;
    // `count` full-HP, unequipped units of the item (none for count <= 0).
    OstrakInventoryElement(OstrakItemElementConfig* definition, int count);
    ~OstrakInventoryElement() override = default;

    // Re-resolves the definition by Name (null, with the item table's console
    // line, for an unknown item) and clears every equipped mark.
    void OnAfterDeserialize(uint32_t flags) override;

    int GetCount() const { return Entries.Size(); }
    OstrakInventoryElementEntry& GetEntry(int index) { return Entries[index]; }
    const OstrakInventoryElementEntry& GetEntry(int index) const { return Entries[index]; }
    int GetEquippedCount() const;
    // The definition's HP; 1.0 without a definition.
    float GetItemMaxHP() const;
    // The smallest unit HP, never above GetItemMaxHP.
    float GetLowestHP() const;
    // Some unit has less HP than GetItemMaxHP.
    bool HasDamagedUnit() const;
    OstrakItemElementConfig* GetDefinition() const { return Definition; }
    // Units per slot: the definition's StackSize, 1 for a StackSize of 0 or
    // an element without a definition.
    int GetStackSize() const;
    // Slots the units use: ceil(units / stack size).
    int GetUsedSlots() const;

    // Marks the first unequipped unit; nothing when all are marked.
    void EquipUnit();
    // Clears the first marked unit; nothing when none is marked.
    void UnequipUnit();
    // Lowers a damageable unit's HP; true when the unit broke and was removed.
    bool DamageUnit(int entryIndex, float amount);
    // Appends a copy of the unit's HP and equipped mark.
    void AddEntry(const OstrakInventoryElementEntry& entry);
    // Appends full-HP unequipped units; nothing without a definition.
    void AddUnits(int count);
    // Removes one unit; the later units move down in order.
    void RemoveEntryAt(int index);
    // Removes the first `count` units (at most all of them).
    void RemoveFirstEntries(int count);
    // Orders the units by ascending HP (most worn first); not stable.
    void SortEntriesByHP();

    // Cached, not owned, never stored.
    OstrakItemElementConfig* Definition = nullptr;
    NameString Name;
    DynArray<OstrakInventoryElementEntry> Entries;
};
