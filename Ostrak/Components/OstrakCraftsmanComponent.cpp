/*
 * Answers one question sent as an event: what the crafting of a named item costs when this dweller
 * does it. The asker passes a query record, HandleEvent hands it to Answer, and the reply goes
 * back in the same record. The factors come from the configuration's entries, which the property
 * registrations here expose as data. Nothing is remembered between two questions.
 */
#include "Ostrak/Components/OstrakCraftsmanComponent.h"

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"

RTTI_IMPLEMENT_BUILDER(OstrakCraftingCostMultiplierEntry, (void)0, "RTTIPropertiesBase",
                       "How a craftsman changes the cost of some items",
                       (manager->CreateFunction = &RTTIRegistration::Create<OstrakCraftingCostMultiplierEntry>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakCraftingCostMultiplierEntry>,
                        manager->SetClassVersion(2)))

void OstrakCraftingCostMultiplierEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakCraftingCostMultiplierEntry C;
    m->AddFloatProperty("Multiplier", &C::Multiplier, 0, nullptr, "The factor");
    m->AddBoolProperty("InvertMultiplier", &C::InvertMultiplier, 0, nullptr,
                       "Divide the result count instead of multiplying the cost");
    // Applies to the property added just before it, so the two calls must stay together; the same
    // holds for SpecificIngredients below.
    m->SetLastPropertyVersion(2);
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("Items", &C::Items, 0, nullptr,
                                                            "Items the entry applies to");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("SpecificIngredients", &C::SpecificIngredients, 0,
                                                            nullptr, "Kept with the data");
    m->SetLastPropertyVersion(2);
}

RTTI_IMPLEMENT_CLASS(OstrakCraftsmanComponentConfig, OstrakComponentConfig,
                     "A dweller who crafts chosen items cheaper or dearer")

void OstrakCraftsmanComponentConfig::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakCraftingCostMultiplierEntry>>(
        "Multipliers", &OstrakCraftsmanComponentConfig::Multipliers, 0x100000, nullptr,
        "Cost changes, the first listing an item wins");
}

// The component keeps a plain pointer to this configuration, which therefore has to outlive it.
OstrakComponent* OstrakCraftsmanComponentConfig::CreateComponent() { return new OstrakCraftsmanComponent(this); }

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakCraftsmanComponent, OstrakComponent, "Answers the crafting cost question")

void OstrakCraftsmanComponent::RegisterProperties(RTTIPropertyManager*) {}

OstrakCraftsmanComponent::OstrakCraftsmanComponent(OstrakCraftsmanComponentConfig* config)
    : OstrakComponent(config), CraftsmanConfig(config)
{
    EventList.Add(OSTRAK_EVENT_GETCOSTMULTFORCRAFTINGITEM);
}

void OstrakCraftsmanComponent::Answer(OstrakCostMultiplierQuery& query) const
{
    query.CostMultiplier = 1.0f;
    if (!CraftsmanConfig)
        return;
    for (const OstrakCraftingCostMultiplierEntry& entry : CraftsmanConfig->Multipliers)
    {
        // Names are compared per entry, so an entry with no items applies to nothing.
        if (!entry.Items.Contains(query.ItemName))
            continue;
        // With Multiplier 0.5 a plain entry gives CostMultiplier 0.5; an inverted one leaves the
        // cost at 1 and gives ResultMultiplier 1 / 0.5 = 2.
        if (entry.InvertMultiplier)
            // A factor of 0 or less would make the result count infinite or
            // negative: such an entry changes nothing.
            query.ResultMultiplier = entry.Multiplier > 0.0f ? 1.0f / entry.Multiplier : 1.0f;
        else
            query.CostMultiplier = entry.Multiplier;
        // Entries do not stack: a later one that lists the same item is not reached, so the order
        // of the list matters.
        return;
    }
}

void OstrakCraftsmanComponent::HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result)
{
    // The question without a record cannot be answered and goes to the base like a foreign event.
    if (eventId == OSTRAK_EVENT_GETCOSTMULTFORCRAFTINGITEM && data)
        Answer(*static_cast<OstrakCostMultiplierQuery*>(data));
    else
        OstrakComponent::HandleEvent(host, eventId, data, result);
}
