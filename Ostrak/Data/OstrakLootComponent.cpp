/*
 * Describes the loot a container accepts and reports it on request. The configuration holds a
 * value limit and a list of accepted names or tags, and CreateComponent makes the component that
 * reads it. That component subscribes to OSTRAK_EVENT_GETLOOTINFO and copies the configuration
 * into the record the sender passes.
 */
#include "Ostrak/Data/OstrakLootComponent.h"

#include "Core/RTTIPropertyArrays.h"

RTTI_IMPLEMENT_RECORD(OstrakLootItemEntry, "Loot a container accepts")

void OstrakLootItemEntry::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty("Name", &OstrakLootItemEntry::Name, 0, nullptr, "Item name, or a tag with Tag");
    m->AddBoolProperty("Tag", &OstrakLootItemEntry::Tag, 0, nullptr, "Name is an item tag");
    m->AddEnumProperty("Weight", &OstrakLootItemEntry::Weight, 0, nullptr, "Preference for the matching items");
}

RTTI_IMPLEMENT_CLASS(OstrakLootComponentConfig, OstrakComponentConfig, "A container that receives generated loot")

void OstrakLootComponentConfig::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddFloatProperty("MaxTotalValue", &OstrakLootComponentConfig::MaxTotalValue, 0, nullptr,
                        "Most value of generated loot this container may receive");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakLootItemEntry>>(
        "ItemPool", &OstrakLootComponentConfig::ItemPool, 0x100000, nullptr, "The loot this container accepts");
}

// The component keeps a plain pointer to this configuration and reads it at each event, so the
// configuration has to outlive it.
OstrakComponent* OstrakLootComponentConfig::CreateComponent() { return new OstrakLootComponent(this); }

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakLootComponent, OstrakComponent, "Reports a container's loot preferences")

void OstrakLootComponent::RegisterProperties(RTTIPropertyManager*) {}

OstrakLootComponent::OstrakLootComponent(OstrakLootComponentConfig* config)
    : OstrakComponent(config), LootConfig(config)
{
    // CollectContainers looks for a listener of this event before it sends one.
    EventList.Add(OSTRAK_EVENT_GETLOOTINFO);
}

void OstrakLootComponent::HandleEvent(OstrakComponentHost*, uint32_t eventId, void* data, void*)
{
    if (eventId != OSTRAK_EVENT_GETLOOTINFO || !data || !LootConfig)
        return;
    // The event data is untyped, so a sender must pass an OstrakLootInfo under this event id.
    OstrakLootInfo& info = *static_cast<OstrakLootInfo*>(data);
    info.MaxTotalValue = LootConfig->MaxTotalValue;
    for (const OstrakLootItemEntry& entry : LootConfig->ItemPool)
    {
        // One Add to each array per entry keeps them aligned, since GetContainerWeight reads all
        // three with the same index.
        info.TagFlags.Add(entry.Tag);
        info.Names.Add(entry.Name);
        info.Weights.Add(static_cast<float>(entry.Weight));
    }
}
