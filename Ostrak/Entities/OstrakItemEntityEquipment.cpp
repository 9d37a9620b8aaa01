// The item entity's equipment (clothing, bags, weapons and items without a
// slot), its tools and their wear, the fuel of fuelled shelter items and the
// characters' comments on items.
#include <math.h>
#include <cstdlib>

#include "Core/Memory.h"
#include "Core/RandomSeed.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Psyche/OstrakSpeakableCommentsConfig.h"
#include "Ostrak/UI/OstrakHudScreen.h"

namespace
{
bool IsScavenge() { return gOstrakGameDelegate.IsScavenge(); }

// The night's scavengers are being chosen: the dwellers' own inventories are
// in use.
bool IsPreparingScavenge() { return gOstrakGameDelegate.UsesDwellerInventories(); }

int FindName(const DynArray<NameString>& names, const NameString& name)
{
    for (int i = 0; i < names.Size(); ++i)
        if (names[i] == name)
            return i;
    return -1;
}

// The element of the item in the inventory, or null.
OstrakInventoryElement* FindElement(OstrakInventoryContainer& stock, const NameString& name)
{
    // The pointer leads into the container, so it has to be fetched again after anything that can
    // change the stock, such as an event or CarryItem.
    const int index = stock.FindElementIndex(name, false);
    return index >= 0 ? &stock.GetElement(index) : nullptr;
}

// The first unit taken in hand, -1 when none is.
int FirstMarkedUnit(const OstrakInventoryElement& element)
{
    for (int i = 0; i < element.GetCount(); ++i)
        if (element.GetEntry(i).EquippedMark)
            return i;
    return -1;
}

// The item's definition: its stack's, else the item table's.
const OstrakItemElementConfig* DefinitionOf(OstrakInventoryElement* element, const NameString& name)
{
    if (element && element->GetDefinition())
        return element->GetDefinition();
    return gOstrakItemConfig.GetEntryByName(name);
}
}  // namespace

// ---------------------------------------------------------------------------
// Working inventories

OstrakInventoryContainer& OstrakItemEntity::GetEquipmentStock()
{
    // A dweller in the shelter works on the shared stock. In a scavenge, while one is being
    // prepared, and for non-dwellers the entity's own container is used. The answer changes with
    // the game's phase, so it is asked for anew and not kept.
    if (!IsInGroups(OSTRAK_GROUP_DWELLER) || IsScavenge() || IsPreparingScavenge())
        return EquipmentContainer;
    return gOstrakGlobalState.GlobalInventory;
}

OstrakInventoryContainer& OstrakItemEntity::GetToolStock()
{
    // Does not look at the preparation of a scavenge: in that phase a dweller gets the shared
    // stock here but its own container from GetEquipmentStock.
    if (!IsInGroups(OSTRAK_GROUP_DWELLER) || IsScavenge())
        return EquipmentContainer;
    return gOstrakGlobalState.GlobalInventory;
}

OstrakInventoryContainer* OstrakItemEntity::GetInventoryHoldingItem(const NameString& name)
{
    return EquipmentContainer.GetItemCount(name) > 0 ? &EquipmentContainer : nullptr;
}

// Applies by multiplying the current value and undoes by dividing: 0.5 times 1.2 gives 0.6, and
// 0.6 / 1.2 is 0.5 again. Each undo needs exactly one earlier application, or the parameter
// drifts.
void OstrakItemEntity::ApplyPassiveMultipliers(const DynArray<OstrakEquipmentPassiveMultiplierEntry>& entries,
                                               bool undo)
{
    for (const OstrakEquipmentPassiveMultiplierEntry& e : entries)
    {
        const OstrakEquipmentPassiveMultiplierEntry* entry = &e;
        const float value = GetParameterValueAsMultiplier(entry->ParameterName);
        if (!undo)
        {
            SetParameterValue(entry->ParameterName, KEEP_LEVEL, value * entry->MultiplierValue);
            continue;
        }
        BR_ASSERT(fabs(entry->MultiplierValue) > 0.000001f);
        // A multiplier near zero cannot be divided out, so the parameter then keeps its value.
        if (fabs(entry->MultiplierValue) > 0.000001f)
            SetParameterValue(entry->ParameterName, KEEP_LEVEL, value / entry->MultiplierValue);
    }
}

void OstrakItemEntity::ApplyPassiveAdditions(const DynArray<OstrakEquipmentPassiveAddModifierEntry>& entries,
                                             bool undo)
{
    for (const OstrakEquipmentPassiveAddModifierEntry& entry : entries)
    {
        const float value = GetParameterValue(entry.ParameterName);
        // Undo subtracts the configured number, not the change that really took place; the same
        // pairing rule holds as for the multipliers.
        SetParameterValue(entry.ParameterName, KEEP_LEVEL,
                          undo ? value - entry.ModifierValue : value + entry.ModifierValue);
    }
}

// ---------------------------------------------------------------------------
// Equipped items

bool OstrakItemEntity::IsItemEquipped(const NameString& name) const
{
    return FindName(EquippedItemNames, name) >= 0 || FindName(EquippedToolNames, name) >= 0;
}

bool OstrakItemEntity::IsToolEquipped(const NameString& name) const { return FindName(EquippedToolNames, name) >= 0; }

bool OstrakItemEntity::CanEquipItem(const NameString& name)
{
    // An item already worn in a scavenge passes even if the stock has no unit of it.
    if (IsScavenge() && FindName(EquippedItemNames, name) >= 0)
        return true;
    return GetEquipmentStock().GetItemCount(name) > 0;
}

// Applies the item's effects, removes what held its slot, and then lists it. EquippedItemNames and
// EquippedItemAddedSlots run in parallel, so each Add to one is matched in the other; UnEquipItem
// relies on equal indices.
bool OstrakItemEntity::EquipItem(const NameString& name)
{
    if (!CanEquipItem(name))
        return false;
    const OstrakItemElementConfig* definition = DefinitionOf(FindElement(GetEquipmentStock(), name), name);
    if (!definition)
        return false;
    ApplyPassiveMultipliers(definition->PassiveMultipliers, false);
    ApplyPassiveAdditions(definition->PassiveAddModifiers, false);
    // Only the slots really added are remembered: a dweller in the shelter
    // adds none, and an unlimited container stays unlimited.
    int32_t added = 0;
    if ((!IsInGroups(OSTRAK_GROUP_DWELLER) || IsScavenge()) && definition->AddSlotsToContainer != 0)
    {
        // Measured and not taken from the definition, as the container decides what it grants. New
        // slots come before the old bag's go: with 8 slots plus 4 from the old bag, a new one of 6
        // gives 18, then 14, and the count does not dip to 8 in between.
        const int32_t before = EquipmentContainer.SlotCount;
        EquipmentContainer.ChangeSlotCount(definition->AddSlotsToContainer);
        added = EquipmentContainer.SlotCount - before;
    }
    const uint32_t slot = definition->Slot;
    if (slot != OstrakItemElementConfig::SLOT_NONE)
    {
        OstrakCarriedItems carried;
        Host.SendEvent(OSTRAK_EVENT_GETCARRIEDITEM, &carried, true);
        // Asked before anything is displaced, since UnEquipItem puts a carried item away and the
        // hand would then look empty. A slot number beyond the array reads as nothing in hand.
        const OstrakItemElementConfig* inHand = slot < OstrakCarriedItems::SLOT_COUNT ? carried.Slots[slot] : nullptr;
        // Collected first because UnEquipItem takes names out of the list being walked.
        DynArray<NameString> displaced;
        bool displacedCarried = false;
        for (const NameString& equipped : EquippedItemNames)
            if (const OstrakItemElementConfig* other = gOstrakItemConfig.GetEntryByName(equipped))
                if (other->Slot == slot)
                {
                    displaced.Add(equipped);
                    displacedCarried = displacedCarried || (inHand && other == inHand);
                }
        // Silent, so that the exchange is announced by the one notification at the end.
        for (const NameString& old : displaced)
            UnEquipItem(old, true);
        EquippedItemNames.Add(name);
        EquippedItemAddedSlots.Add(added);
        if (displacedCarried)
            CarryItem(definition->Name, 0);
    }
    else
    {
        EquippedItemNames.Add(name);
        EquippedItemAddedSlots.Add(added);
    }
    EquipmentContainer.NotifyChangeListeners(1);
    return true;
}

// Undoes what EquipItem did, for the first occurrence of the name. It needs a place in the list
// and an element in the working stock; lacking either it returns before anything is undone.
void OstrakItemEntity::UnEquipItem(const NameString& name, bool silent)
{
    int index = FindName(EquippedItemNames, name);
    if (index < 0)
        return;
    OstrakInventoryElement* element = FindElement(GetEquipmentStock(), name);
    if (!element)
        return;
    const OstrakItemElementConfig* definition = DefinitionOf(element, name);
    // Exactly the slots this occurrence added go (none when it added none,
    // as for a dweller who equipped the bag in the shelter).
    if (index < EquippedItemAddedSlots.Size() && EquippedItemAddedSlots[index] != 0)
    {
        EquipmentContainer.ChangeSlotCount(-EquippedItemAddedSlots[index]);
        // Cleared so that the same entry cannot give its slots back twice.
        EquippedItemAddedSlots[index] = 0;
    }
    if (definition)
    {
        OstrakCarriedItems carried;
        Host.SendEvent(OSTRAK_EVENT_GETCARRIEDITEM, &carried, true);
        const uint32_t slot = definition->Slot;
        // Put away only if this very definition is in hand; another item carried in the same slot
        // stays.
        if (slot < OstrakCarriedItems::SLOT_COUNT && carried.Slots[slot] == definition)
            CarryItem(NameString(), static_cast<int32_t>(slot));
        ApplyPassiveMultipliers(definition->PassiveMultipliers, true);
        ApplyPassiveAdditions(definition->PassiveAddModifiers, true);
    }
    // The listeners above may have changed the list.
    index = FindName(EquippedItemNames, name);
    if (index >= 0)
    {
        EquippedItemNames.Remove(index);
        if (index < EquippedItemAddedSlots.Size())
            EquippedItemAddedSlots.Remove(index);
    }
    if (!silent)
        EquipmentContainer.NotifyChangeListeners(1);
}

NameString OstrakItemEntity::GetEquippedItemInSlot(uint32_t slot) const
{
    for (const NameString& name : EquippedItemNames)
        if (const OstrakItemElementConfig* definition = gOstrakItemConfig.GetEntryByName(name))
            if (definition->Slot == slot)
                return name;
    return NameString();
}

void OstrakItemEntity::UnequipSlot(uint32_t slot)
{
    // Gathered before the removal, as UnEquipItem shortens the list. Each removal notifies the
    // listeners by itself.
    DynArray<NameString> inSlot;
    for (const NameString& name : EquippedItemNames)
        if (const OstrakItemElementConfig* definition = gOstrakItemConfig.GetEntryByName(name))
            if (definition->Slot == slot)
                inSlot.Add(name);
    for (const NameString& name : inSlot)
        UnEquipItem(name, false);
}

// An empty name puts away what the slot holds. Flag has eight bits, so a larger slot number is cut
// to its low byte.
void OstrakItemEntity::CarryItem(const NameString& name, int32_t slot)
{
    OstrakCarryItemRequest request;
    request.ItemName = name;
    request.Flag = static_cast<uint8_t>(slot);
    Host.SendEvent(OSTRAK_EVENT_CARRYITEM, &request, true);
}

// ---------------------------------------------------------------------------
// Tools

bool OstrakItemEntity::CanEquipTool(const NameString& name)
{
    OstrakInventoryElement* element = FindElement(GetEquipmentStock(), name);
    // There must be a unit that nobody has in hand: of three units with two marked one is free,
    // with three marked none is.
    if (!element || element->GetEquippedCount() >= element->GetCount())
        return false;
    return (FindName(EquippedItemNames, name) >= 0 && (IsScavenge() || IsPreparingScavenge())) ||
           element->GetCount() > 0;
}

// The tool multipliers are a separate set from those EquipItem applies, so an item equipped both
// ways carries both. Apart from the combat mode nothing is changed here until the second check has
// passed.
bool OstrakItemEntity::EquipTool(const NameString& name)
{
    if (!CanEquipItem(name))
        return false;
    OstrakInventoryElement* element = FindElement(GetEquipmentStock(), name);
    if (!element || element->GetEquippedCount() >= element->GetCount())
        return false;
    OstrakCombatModeRequest combat;
    combat.Mode = false;
    combat.Flag = true;
    Host.SendEvent(OSTRAK_EVENT_SETCOMBATMODE, &combat, true);
    // The combat listeners may have changed the inventory.
    element = FindElement(GetEquipmentStock(), name);
    if (!element || element->GetEquippedCount() >= element->GetCount())
        return false;
    element->EquipUnit();
    if (const OstrakItemElementConfig* definition = DefinitionOf(element, name))
        ApplyPassiveMultipliers(definition->PassiveToolMultipliers, false);
    EquippedToolNames.Add(name);
    return true;
}

void OstrakItemEntity::UnEquipTool(const NameString& name) { ReleaseTool(name, true); }

// UnEquipTool clears the unit's mark; UseEquippedItem passes clearMark as false after a break. The
// item must still have an element in the tool stock, even an empty one, or nothing is released.
void OstrakItemEntity::ReleaseTool(const NameString& name, bool clearMark)
{
    if (!IsItemEquipped(name) || !IsToolEquipped(name))
        return;
    OstrakInventoryContainer& stock = GetToolStock();
    const int itemIndex = stock.FindElementIndex(name, false);
    BR_ASSERT(itemIndex >= 0);
    if (itemIndex < 0)
        return;
    OstrakInventoryElement* element = &stock.GetElement(itemIndex);
    // A stack whose last marked unit broke has no mark left to clear.
    if (clearMark && element->GetEquippedCount() > 0)
        element->UnequipUnit();
    if (const OstrakItemElementConfig* definition = DefinitionOf(element, name))
        ApplyPassiveMultipliers(definition->PassiveToolMultipliers, true);
    const int index = FindName(EquippedToolNames, name);
    if (index >= 0)
        EquippedToolNames.Remove(index);
}

void OstrakItemEntity::OnEquippedItemUsed(const NameString& name)
{
    if (!IsItemEquipped(name))
        return;
    const OstrakItemElementConfig* definition = gOstrakItemConfig.GetEntryByName(name);
    if (definition && definition->DamageOnUsage)
        UseEquippedItem(name, 1.0f);
}

// Wears the first marked unit; without one nothing happens. What follows DamageUnit deals with a
// unit that has just broken: listeners, the broken item, speech, HUD text, release of the tool and
// removal of an empty stack.
void OstrakItemEntity::UseEquippedItem(const NameString& name, float amount)
{
    OstrakInventoryElement* element = FindElement(GetEquipmentStock(), name);
    int unit = element ? FirstMarkedUnit(*element) : -1;
    if (unit < 0)
        return;
    const OstrakItemElementConfig* definition = DefinitionOf(element, name);
    const uint32_t slot = definition ? definition->Slot : 0;
    const float hp = element->GetEntry(unit).HP;
    // True for the hit that breaks the unit: 1.0 left and 1.0 taken gives 0, while 3.0 left gives
    // 2.0 and skips this.
    if (hp > 0.0f && hp - amount <= 0.0f)
    {
        // Put away before it breaks.
        CarryItem(NameString(), static_cast<int32_t>(slot));
        // Putting the item away sends an event, so element and unit are searched again and may be
        // gone.
        element = FindElement(GetEquipmentStock(), name);
        unit = element ? FirstMarkedUnit(*element) : -1;
        if (unit < 0)
            return;
    }
    if (!element->DamageUnit(unit, amount))
        return;

    OstrakInventoryContainer& stock = GetToolStock();
    stock.NotifyChangeListeners(0);
    if (definition && !definition->BrokenItemName.IsEmpty())
        stock.AddItems(definition->BrokenItemName, 1);
    if (definition && !definition->SpeakOnBrokenItem.IsEmpty())
    {
        SpeechRequest speech;
        speech.Texts.Add(definition->SpeakOnBrokenItem);
        speech.Mode = 1;
        Host.SendEvent(OSTRAK_EVENT_SPEAK, &speech, true);
    }
    OstrakHudScreen* hud = gOstrakGameDelegate.GetGameHud();
    if (hud)
        hud->FlashItemBrokenText();
    // The broken unit carried the tool's mark and went with it: no other
    // unit's mark (another dweller's tool in the shared stock) is cleared.
    if (IsInGroups(OSTRAK_GROUP_DWELLER) && !IsScavenge())
        ReleaseTool(name, false);
    // Looked up again, since AddItems may have shifted the elements. An empty stack goes after
    // ReleaseTool, which needs to find the item there and would otherwise return without undoing
    // the multipliers.
    OstrakInventoryContainer& after = GetToolStock();
    const int index = after.FindElementIndex(name, false);
    if (index >= 0 && after.GetElement(index).GetCount() == 0)
        after.RemoveItemsAt(index, 0, false);
    if (IsScavenge() && hud)
        if (OstrakGameEntity* selected = gOstrakGameDelegate.GetFocusData()->GetSelected())
            hud->SetSelectedEntity(selected);
}

// ---------------------------------------------------------------------------
// Use animations of shelter items

NameString OstrakItemEntity::GetUseItemAnimationId()
{
    const OstrakItemElementConfig* definition = GetShelterItemDefinition();
    return definition ? definition->UseItemAnimationId : NameString();
}

NameString OstrakItemEntity::GetRandomUseItemSpecialAnimationId()
{
    const OstrakItemElementConfig* definition = GetShelterItemDefinition();
    if (!definition || definition->UseItemSpecialAnimations.Size() == 0)
        return NameString();
    // Uses std::rand, so it does not advance gRandomSeed, which SpeakCommentTo draws on. The size
    // check above also keeps the remainder from dividing by zero.
    return definition->UseItemSpecialAnimations[std::rand() % definition->UseItemSpecialAnimations.Size()];
}

// ---------------------------------------------------------------------------
// Fuel

bool OstrakItemEntity::AddFuel(float amount)
{
    OstrakAddFuel request;
    request.Amount = amount;
    Host.SendEvent(OSTRAK_EVENT_ADDFUEL, &request, true);
    return request.Accepted;
}

float OstrakItemEntity::GetFuel()
{
    // The payload is a bare float that a component overwrites; 0 is the answer when none does.
    float fuel = 0.0f;
    Host.SendEvent(OSTRAK_EVENT_GETFUEL, &fuel, true);
    return fuel;
}

bool OstrakItemEntity::NeedsFuel() const
{
    const OstrakItemElementConfig* definition = GetShelterItemDefinition();
    // A negative time marks an item that runs without fuel; 0 still counts as needing it.
    return definition && definition->FuelTimeAmount >= 0.0f;
}

// Pays first and fills after: if the stock is short it returns false with nothing taken and the
// fuel as it was. The price is the same whatever amount is asked for.
bool OstrakItemEntity::RefillFuel(float amount)
{
    const OstrakItemElementConfig* definition = GetShelterItemDefinition();
    if (!definition)
        return false;
    if (!definition->FuelResourceItem.IsEmpty())
    {
        // Whoever refills, the fuel comes from the shelter's stock.
        OstrakInventoryContainer& stock = gOstrakGlobalState.GlobalInventory;
        const int index = stock.FindElementIndex(definition->FuelResourceItem, false);
        if (index < 0 || stock.GetElement(index).GetCount() < definition->FuelResourceCount)
            return false;
        if (definition->FuelResourceCount > 0)
            stock.RemoveItemsAt(index, definition->FuelResourceCount, false);
    }
    const float hours = amount >= 0.0f ? amount : definition->FuelTimeAmount;
    // Replaces what was left and does not add to it: with 2 hours left a refill of 8 gives 8. A
    // negative amount stands for the definition's time. MaxFuel follows so that GetFuelProgress
    // measures against this filling.
    Fuel = hours;
    MaxFuel = hours;
    return true;
}

// Returns how many of the given seconds the fuel covered. At a time scale of 24, 300 seconds cost
// 24 * 300 / 3600 = 2 hours; with 1 hour left the fuel ends at 0 and 1 * 3600 / 24 = 150 seconds
// come back.
float OstrakItemEntity::UseFuel(float seconds)
{
    const float scale = gOstrakMainParams.GetDayTimeScale();
    const float old = Fuel;
    Fuel = old - scale * seconds / 3600.0f;
    if (Fuel >= 0.0f)
        return seconds;
    Fuel = 0.0f;
    return old * 3600.0f / scale;
}

void OstrakItemEntity::BreakFuelUse()
{
    const OstrakItemElementConfig* definition = GetShelterItemDefinition();
    if (definition && definition->LooseFuelOnBreak)
        Fuel = 0.0f;
}

// The floor keeps a MaxFuel of zero from being divided by; with no fuel, 0 / 0.0001 gives 0.
float OstrakItemEntity::GetFuelProgress() const { return Fuel / (MaxFuel > 0.0001f ? MaxFuel : 0.0001f); }

// ---------------------------------------------------------------------------
// Speech about items

void OstrakItemEntity::SpeakAboutItem(OstrakItemEntity* other)
{
    if (!other)
        return;
    DynArray<NameString> texts;
    other->GetHost().SendEvent(OSTRAK_EVENT_GETITEMSPEECH, &texts, true);
    if (texts.Size() > 0)
        SpeakTextList(texts);
}

void OstrakItemEntity::SpeakCommentTo(OstrakItemEntity* other)
{
    const char* templateName = other ? other->GetTemplateName() : nullptr;
    if (!templateName)
        return;
    const OstrakItemElementConfig* definition = gOstrakItemConfig.GetEntryByName(NameString(templateName));
    if (!definition || definition->SpeakPackageId < 0)
        return;
    const OstrakSpeakableCommentPackageEntry* package =
        gOstrakSpeakableCommentsConfig.FindPackage(definition->SpeakPackageId);
    if (!package)
        return;
    // One draw picks the kind: 0 time, 1 state, 2 general. A kind 0 or 1 whose list is empty falls
    // through to the general comments, so a package with just those speaks from them on every
    // draw.
    const uint32_t k = gRandomSeed.MultiplyCarryRandom() % 3u;
    NameString text;
    if (k == 0 && package->TimeComments.Size() > 0)
    {
        const int32_t today = static_cast<int32_t>(gOstrakGlobalState.CurrentDay);
        DynArray<const OstrakTimeDependantSpeakableCommentEntry*> valid;
        // Both ends count: an entry from 3 to 5 holds on days 3, 4 and 5. If none holds, text
        // stays empty and is passed to Speak that way.
        for (const OstrakTimeDependantSpeakableCommentEntry& entry : package->TimeComments)
            if (entry.ValidFrom <= today && today <= entry.ValidTo)
                valid.Add(&entry);
        if (valid.Size() > 0)
            text = valid[static_cast<int>(gRandomSeed.MultiplyCarryRandom() % uint32_t(valid.Size()))]->Text;
    }
    else if (k == 1 && package->StateComments.Size() > 0)
    {
        // No state is matched against a state comment: nothing is said.
        return;
    }
    else
    {
        const OstrakSpeakableCommentPackageEntry& entry = *package;
        BR_ASSERT(entry.GeneralComments.Size() > 0);
        // A package without general comments has nothing to say.
        if (entry.GeneralComments.Size() == 0)
            return;
        const uint32_t count = static_cast<uint32_t>(package->GeneralComments.Size());
        text = package->GeneralComments[static_cast<int>(gRandomSeed.MultiplyCarryRandom() % count)].Text;
    }
    Speak(text, nullptr);
}

NameString OstrakItemEntity::GetItemActionBTreeName() const
{
    // No template gives an empty name, here and in the getter below.
    const OstrakItemEntityTemplate* t = GetItemTemplate();
    return t ? t->ItemActionBTreeName : NameString();
}

NameString OstrakItemEntity::GetItemActionBTreeTemplate() const
{
    const OstrakItemEntityTemplate* t = GetItemTemplate();
    return t ? t->ItemActionBTreeTemplate : NameString();
}
