/*
 * Adds a comfort amount to the scene while its host counts as present, and shifts the dwellers'
 * depression when a day begins. The comfort goes in either when the component is added to a host
 * that is no guest or at a later join event, and it comes out on removal from the host.
 * ComfortApplied links these paths, so the amount goes in once and comes out once.
 */
#include "Ostrak/Data/OstrakMoraleBoostComponent.h"

#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"

RTTI_IMPLEMENT_CLASS(OstrakMoraleBoostComponentConfig, OstrakComponentConfig,
                     "Raises a comfort class while present and changes depression every morning")

void OstrakMoraleBoostComponentConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakMoraleBoostComponentConfig C;
    m->AddFloatProperty("DepressionChangeOnDayBegin", &C::DepressionChangeOnDayBegin, 0, nullptr,
                        "Added to every dweller's \"Depressed\" at each day begin");
    m->AddFloatProperty("ComfortModifier", &C::ComfortModifier, 0, nullptr,
                        "Added to the comfort class while the host is in the shelter");
    m->AddNameStringProperty("ComfortClass", &C::ComfortClass, 0, nullptr, "Comfort class that receives it");
}

OstrakComponent* OstrakMoraleBoostComponentConfig::CreateComponent() { return new OstrakMoraleBoostComponent(this); }

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakMoraleBoostComponent, OstrakComponent, "A presence that lifts the shelter's mood")

void OstrakMoraleBoostComponent::RegisterProperties(RTTIPropertyManager*) {}

OstrakMoraleBoostComponent::OstrakMoraleBoostComponent(OstrakMoraleBoostComponentConfig* config)
    : OstrakComponent(config), BoostConfig(config)
{
    EventList.Add(OSTRAK_EVENT_DAYBEGIN);
    EventList.Add(OSTRAK_EVENT_ONJOINSHELTER);
}

// One sign serves both directions: with a ComfortModifier of 3, a sign of 1 adds 3 and a sign of
// -1 adds -3. Without a config or a scene nothing is added.
void OstrakMoraleBoostComponent::ApplyComfort(float sign)
{
    if (BoostConfig && gOstrakScene)
        gOstrakScene->AddComfort(BoostConfig->ComfortClass, sign * BoostConfig->ComfortModifier);
}

void OstrakMoraleBoostComponent::OnAddToHost(OstrakComponentHost* host)
{
    OstrakComponent::OnAddToHost(host);
    // A missing host or an owner of another type gives null here and is treated as no guest. A
    // guest returns with ComfortApplied still false, which leaves the adding to the join event.
    const auto* owner = dynamic_cast<const OstrakGameEntity*>(host ? host->GetOwnerEntity() : nullptr);
    if (owner && owner->HasTag("Guest"))
        return;
    ApplyComfort(1.0f);
    ComfortApplied = true;
}

void OstrakMoraleBoostComponent::OnRemoveFromHost(OstrakComponentHost* host)
{
    OstrakComponent::OnRemoveFromHost(host);
    // A guest that never joined has added nothing, so nothing may be taken back.
    if (!ComfortApplied)
        return;
    ApplyComfort(-1.0f);
    ComfortApplied = false;
}

void OstrakMoraleBoostComponent::HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result)
{
    if (eventId == OSTRAK_EVENT_ONJOINSHELTER)
    {
        // The flag keeps a join event from adding the comfort twice, whether the host was no guest
        // or has joined before.
        if (!ComfortApplied)
        {
            ApplyComfort(1.0f);
            ComfortApplied = true;
        }
        return;
    }
    if (eventId != OSTRAK_EVENT_DAYBEGIN)
    {
        OstrakComponent::HandleEvent(host, eventId, data, result);
        return;
    }
    if (!gOstrakScene || !BoostConfig)
        return;
    const NameString depressed("Depressed");
    for (int i = 0; i < gOstrakScene->GetDwellerCount(); ++i)
    {
        auto* dweller = dynamic_cast<OstrakItemEntity*>(gOstrakScene->GetDweller(i));
        if (!dweller)
            continue;
        // The change is relative to each dweller's own value: 0.5 with a change of -0.2 is written
        // as 0.3. Dependencies are solved after the write, so that they start from the new value.
        const float value = dweller->GetParameterValue(depressed);
        dweller->SetParameterValue(depressed, OstrakItemEntity::KEEP_LEVEL,
                                   value + BoostConfig->DepressionChangeOnDayBegin);
        dweller->SolveParameterDependency(false);
    }
}
