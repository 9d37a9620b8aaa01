/*
 * Lets a level impose its own all-unlocked switch on the global scavenge-locations configuration.
 * The component waits for OSTRAK_EVENT_ONFIRSTINIT, copies the switch and then resets the unlocked
 * locations; other events go on to the base class.
 */
#include "Ostrak/Components/OstrakScavengeLocationListComponent.h"

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RTTIPropertyObjects.h"
#include "Ostrak/Flow/OstrakGlobalState.h"

RTTI_IMPLEMENT_CLASS(OstrakScavengeLocationListComponentConfig, OstrakComponentConfig,
                     "Opens every scavenging location for its level")

void OstrakScavengeLocationListComponentConfig::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddMemberProperty<RTTIPropertyEmbeddedObject<OstrakScavengeLocationsConfig>>(
        "ScavengeLocations", &OstrakScavengeLocationListComponentConfig::ScavengeLocations, 0x100000, nullptr,
        "Its AllUnlocked goes into the global configuration");
}

OstrakComponent* OstrakScavengeLocationListComponentConfig::CreateComponent()
{
    // The component keeps a plain pointer to this configuration, which must therefore outlive it.
    return new OstrakScavengeLocationListComponent(this);
}

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakScavengeLocationListComponent, OstrakComponent,
                              "Hands its level's location switch to the game")

void OstrakScavengeLocationListComponent::RegisterProperties(RTTIPropertyManager*) {}

OstrakScavengeLocationListComponent::OstrakScavengeLocationListComponent(
    OstrakScavengeLocationListComponentConfig* config)
    : OstrakComponent(config), ListConfig(config)
{
    EventList.Add(OSTRAK_EVENT_ONFIRSTINIT);
}

void OstrakScavengeLocationListComponent::HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data,
                                                      void* result)
{
    if (eventId != OSTRAK_EVENT_ONFIRSTINIT)
    {
        OstrakComponent::HandleEvent(host, eventId, data, result);
        return;
    }
    // Without a configuration neither the copy nor the reset takes place.
    if (!ListConfig)
        return;
    // The copy comes first, so the global configuration already holds this level's switch when the
    // reset runs.
    gOstrakScavengeLocationsConfig.CopyAllUnlockedFrom(ListConfig->ScavengeLocations);
    gOstrakGlobalState.ResetUnlockedLocations(true);
}
