// OstrakLootGeneratorComponent: the way a scene names its own loot
// generator. While the component is on a host, the scene's loot generator is
// the definition named by the configuration, which the scene preprocessing
// generates and distributes over the scene's containers. It keeps no state
// and handles no events. Game thread only.
#pragma once

#include "Core/NameString.h"
#include "Ostrak/Entities/OstrakComponentBase.h"

struct OstrakLootGeneratorConfig;

class OstrakLootGeneratorComponentConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakLootGeneratorComponentConfig)
public:
    const char* GetClassName() const override { return "OstrakLootGeneratorComponentConfig"; }
    OstrakComponent* CreateComponent() override;

    // A generator of the loot generator list; empty names none.
    NameString LootGeneratorName;
};

class OstrakLootGeneratorComponent : public OstrakComponent
{
    RTTI_DECLARE_CLASS(OstrakLootGeneratorComponent)
public:
    explicit OstrakLootGeneratorComponent(OstrakLootGeneratorComponentConfig* config = nullptr);

    const char* GetClassName() const override { return "OstrakLootGeneratorComponent"; }
    // Makes the named generator the scene's (none when no generator has the
    // name), when a scene exists.
    void OnAddToHost(OstrakComponentHost* host) override;
    // Clears the scene's generator when it is still the named one, so a
    // generator set by someone else stays.
    void OnRemoveFromHost(OstrakComponentHost* host) override;

private:
    const OstrakLootGeneratorConfig* NamedGenerator() const;

    OstrakLootGeneratorComponentConfig* GeneratorConfig = nullptr;
};
