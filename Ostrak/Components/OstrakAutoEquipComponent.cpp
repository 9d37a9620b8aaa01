/*
 * During a scavenge, equips a character from its own inventory and handles that gear on ranged
 * hits and at the end of the day or night. OnAddToHost subscribes to container changes and runs a
 * first pass; later changes run the same pass, which fills empty slots and leaves occupied ones
 * alone. The hit and end handlers instead ask the host what is carried, through an event that
 * fills a local record. Outside a scavenge there is no subscription, and events go straight to the
 * base class.
 */
#include "Ostrak/Components/OstrakAutoEquipComponent.h"

#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Data/OstrakItemElementConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/UI/OstrakDwellerSelection.h"
#include "Ostrak/UI/OstrakHudScreen.h"

namespace
{
// The first element of the slot with a unit, in container order.
const OstrakItemElementConfig* FirstOfSlot(const OstrakInventoryContainer& stock, uint32_t slot)
{
    for (int i = 0; i < stock.GetElementCount(); ++i)
    {
        const OstrakInventoryElement& element = stock.GetElement(i);
        const OstrakItemElementConfig* item = element.GetDefinition();
        if (item && item->Slot == slot && element.GetCount() >= 1)
            return item;
    }
    return nullptr;
}

// The weapon of the slot that stands earliest in "DwellerWeapons"; of two
// elements of one weapon the first in container order. Weapons not listed
// are never chosen.
const OstrakItemElementConfig* PreferredWeapon(const OstrakInventoryContainer& stock, uint32_t slot)
{
    const DynArray<NameString>& order = gOstrakMainParams.DwellerWeapons;
    const OstrakItemElementConfig* best = nullptr;
    // Starts one past the last valid index, so any listed weapon beats it. With a list of three
    // and a stock holding the third weapon, then the first, place 2 beats 3 and then 0 beats 2. An
    // empty list gives 0, which nothing can beat, and the result is null.
    int bestPlace = order.Size();
    for (int i = 0; i < stock.GetElementCount(); ++i)
    {
        const OstrakInventoryElement& element = stock.GetElement(i);
        const OstrakItemElementConfig* item = element.GetDefinition();
        if (!item || item->Slot != slot || element.GetCount() < 1)
            continue;
        const int place = order.Find(item->Name);
        if (place >= 0 && place < bestPlace)
        {
            best = item;
            bestPlace = place;
        }
    }
    return best;
}
}  // namespace

RTTI_IMPLEMENT_CLASS(OstrakAutoEquipComponentConfig, OstrakComponentConfig, "Equips what a character carries")

void OstrakAutoEquipComponentConfig::RegisterProperties(RTTIPropertyManager*) {}

OstrakComponent* OstrakAutoEquipComponentConfig::CreateComponent() { return new OstrakAutoEquipComponent(this); }

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakAutoEquipComponent, OstrakComponent, "Equips what a character carries")

void OstrakAutoEquipComponent::RegisterProperties(RTTIPropertyManager*) {}

OstrakAutoEquipComponent::OstrakAutoEquipComponent(OstrakAutoEquipComponentConfig* config) : OstrakComponent(config)
{
    for (uint32_t id :
         {OSTRAK_EVENT_UPDATE, OSTRAK_EVENT_ONAFTERINIT, OSTRAK_EVENT_REDUCEHP, OSTRAK_EVENT_ONENDDAYORNIGHT})
        EventList.Add(id);
}

// Null without a host or when the owner is not an OstrakItemEntity. It is looked up on each call,
// and the callers test the result.
OstrakItemEntity* OstrakAutoEquipComponent::GetCharacter() const
{
    return dynamic_cast<OstrakItemEntity*>(GetMyHost() ? GetMyHost()->GetOwnerEntity() : nullptr);
}

void OstrakAutoEquipComponent::OnAddToHost(OstrakComponentHost* host)
{
    OstrakComponent::OnAddToHost(host);
    OstrakItemEntity* character = GetCharacter();
    // The mode is read once, at this moment: a component added outside a scavenge gets no listener
    // from here.
    if (!character || !gOstrakGameDelegate.IsScavenge())
        return;
    character->EquipmentContainer.AddChangeListener<OstrakAutoEquipComponent,
                                                    &OstrakAutoEquipComponent::OnInventoryChanged>(this);
    // Items already in the container before the subscription are covered by this direct call; 0 is
    // the value the handler does not ignore.
    OnInventoryChanged(0);
}

void OstrakAutoEquipComponent::OnInventoryChanged(int equipmentChanged)
{
    OstrakItemEntity* character = GetCharacter();
    // A nonzero argument ends the call, so if EquipItem below raises such a notice it cannot start
    // another pass from within this one.
    if (equipmentChanged || !character || character->IsDead())
        return;
    const OstrakInventoryContainer& stock = character->EquipmentContainer;
    for (uint32_t slot : {uint32_t(OstrakItemElementConfig::SLOT_TORSO), uint32_t(OstrakItemElementConfig::SLOT_HEAD),
                          uint32_t(OstrakItemElementConfig::SLOT_BAG)})
    {
        if (!character->GetEquippedItemInSlot(slot).IsEmpty())
            continue;
        if (const OstrakItemElementConfig* item = FirstOfSlot(stock, slot))
            character->EquipItem(item->Name);
    }
    // Unlike clothing and the bag, which take the first match in container order, weapons go by
    // the preference list. A slot stays empty when the stock holds only unlisted weapons for it.
    for (uint32_t slot : {uint32_t(OstrakItemElementConfig::SLOT_MEELEE), uint32_t(OstrakItemElementConfig::SLOT_GUN)})
    {
        if (!character->GetEquippedItemInSlot(slot).IsEmpty())
            continue;
        if (const OstrakItemElementConfig* weapon = PreferredWeapon(stock, slot))
            character->EquipItem(weapon->Name);
    }
    // The HUD is given the selected character again after each completed pass, even one that
    // equipped nothing. Passes for other characters leave it alone.
    OstrakFocusData* focus = gOstrakGameDelegate.GetFocusData();
    if (focus && focus->GetSelected() == character)
        if (OstrakHudScreen* hud = gOstrakGameDelegate.GetGameHud())
            hud->SetSelectedEntity(character);
}

void OstrakAutoEquipComponent::OnRangedHit()
{
    OstrakItemEntity* character = GetCharacter();
    if (!character)
        return;
    OstrakCarriedItems carried;
    character->GetHost().SendEvent(OSTRAK_EVENT_GETCARRIEDITEM, &carried, true);
    // One hit calls UseEquippedItem with 1.0 for the torso and the head piece alike; a character
    // wearing only one of them has just that one used.
    for (int slot : {int(OstrakItemElementConfig::SLOT_TORSO), int(OstrakItemElementConfig::SLOT_HEAD)})
        if (const OstrakItemElementConfig* worn = carried.Slots[slot])
            character->UseEquippedItem(worn->Name, 1.0f);
}

void OstrakAutoEquipComponent::OnEndOfNight()
{
    OstrakItemEntity* character = GetCharacter();
    if (!character)
        return;
    OstrakCarriedItems carried;
    // Filled once before the loop, so the tests below read a snapshot and not the state that the
    // loop is changing.
    character->GetHost().SendEvent(OSTRAK_EVENT_GETCARRIEDITEM, &carried, true);
    for (int slot = 0; slot < OstrakCarriedItems::SLOT_COUNT; ++slot)
    {
        const bool body = slot == OstrakItemElementConfig::SLOT_TORSO || slot == OstrakItemElementConfig::SLOT_HEAD;
        // An occupied torso or head slot first gets an empty carried item. UnequipSlot then runs
        // for every slot, occupied or not.
        if (body && carried.Slots[slot])
            character->CarryItem(NameString(), slot);
        character->UnequipSlot(static_cast<uint32_t>(slot));
    }
}

void OstrakAutoEquipComponent::HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result)
{
    if (!gOstrakGameDelegate.IsScavenge())
    {
        OstrakComponent::HandleEvent(host, eventId, data, result);
        return;
    }
    switch (eventId)
    {
        // These two events are consumed here without reaching the base class; equipping is driven
        // by the container listener instead.
        case OSTRAK_EVENT_UPDATE:
        case OSTRAK_EVENT_ONAFTERINIT:
            break;
        case OSTRAK_EVENT_REDUCEHP:
            // Only a hit record with HitType 1 counts as ranged. The cast is unchecked, so senders
            // of this event must pass an OstrakHitRecord or null.
            if (data && static_cast<const OstrakHitRecord*>(data)->HitType == 1)
                OnRangedHit();
            break;
        case OSTRAK_EVENT_ONENDDAYORNIGHT:
            OnEndOfNight();
            break;
        default:
            OstrakComponent::HandleEvent(host, eventId, data, result);
            break;
    }
}
