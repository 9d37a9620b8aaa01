// OstrakMoraleBoostComponent: carried by an item or character whose presence
// in the shelter lifts the mood. While its host is in the shelter it adds a
// fixed amount to one comfort class of the scene; every morning it changes
// every dweller's "Depressed". A guest counts only once it joins the
// shelter. Game thread only.
#pragma once

#include "Core/NameString.h"
#include "Ostrak/Entities/OstrakComponentBase.h"

class OstrakMoraleBoostComponentConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakMoraleBoostComponentConfig)
public:
    const char* GetClassName() const override { return "OstrakMoraleBoostComponentConfig"; }
    OstrakComponent* CreateComponent() override;

    // Added to every dweller's "Depressed" at each day begin.
    float DepressionChangeOnDayBegin = 0.0f;
    // Added to ComfortClass while the host is in the shelter.
    float ComfortModifier = 0.0f;
    NameString ComfortClass;
};

class OstrakMoraleBoostComponent : public OstrakComponent
{
    RTTI_DECLARE_CLASS(OstrakMoraleBoostComponent)
public:
    explicit OstrakMoraleBoostComponent(OstrakMoraleBoostComponentConfig* config = nullptr);

    const char* GetClassName() const override { return "OstrakMoraleBoostComponent"; }
    // The comfort joins the class unless the host is a "Guest".
    void OnAddToHost(OstrakComponentHost* host) override;
    // The comfort it added leaves the class.
    void OnRemoveFromHost(OstrakComponentHost* host) override;
    // A guest joining adds the comfort (once); a day begin changes every
    // dweller's "Depressed".
    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;

    bool IsComfortApplied() const { return ComfortApplied; }

private:
    void ApplyComfort(float sign);

    OstrakMoraleBoostComponentConfig* BoostConfig = nullptr;
    bool ComfortApplied = false;
};
