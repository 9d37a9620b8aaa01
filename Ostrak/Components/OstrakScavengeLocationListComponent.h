// OstrakScavengeLocationListComponent: a level that opens every scavenging
// location (a tutorial, a test level) says so with this component: at the
// entity's first initialisation its all-unlocked switch goes into the global
// scavenge-locations configuration and the unlocked locations start afresh.
// Game thread only.
#pragma once

#include "Ostrak/Data/OstrakScavengeLocationsConfig.h"
#include "Ostrak/Entities/OstrakComponentBase.h"

class OstrakScavengeLocationListComponentConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakScavengeLocationListComponentConfig)
public:
    const char* GetClassName() const override { return "OstrakScavengeLocationListComponentConfig"; }
    OstrakComponent* CreateComponent() override;

    // Only its AllUnlocked is used.
    OstrakScavengeLocationsConfig ScavengeLocations;
};

class OstrakScavengeLocationListComponent : public OstrakComponent
{
    RTTI_DECLARE_CLASS(OstrakScavengeLocationListComponent)
public:
    // OSTRAK_EVENT_ONFIRSTINIT copies the switch.
    explicit OstrakScavengeLocationListComponent(OstrakScavengeLocationListComponentConfig* config = nullptr);

    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;

private:
    OstrakScavengeLocationListComponentConfig* ListConfig = nullptr;
};
