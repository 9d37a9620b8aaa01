#include "Ostrak/Components/OstrakLootGeneratorComponent.h"

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Data/OstrakLootGeneratorListConfig.h"
#include "Ostrak/Shelter/OstrakScene.h"

RTTI_IMPLEMENT_CLASS(OstrakLootGeneratorComponentConfig, OstrakComponentConfig,
                     "Names the loot generator of the scene")

void OstrakLootGeneratorComponentConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakLootGeneratorComponentConfig C;
    m->AddNameStringProperty("LootGeneratorName", &C::LootGeneratorName, 0, nullptr,
                             "The generator of the loot generator list used for this scene");
}

OstrakComponent* OstrakLootGeneratorComponentConfig::CreateComponent()
{
    return new OstrakLootGeneratorComponent(this);
}

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakLootGeneratorComponent, OstrakComponent,
                              "Makes the named loot generator the scene's")

void OstrakLootGeneratorComponent::RegisterProperties(RTTIPropertyManager*) {}

OstrakLootGeneratorComponent::OstrakLootGeneratorComponent(OstrakLootGeneratorComponentConfig* config)
    : OstrakComponent(config), GeneratorConfig(config)
{
}

const OstrakLootGeneratorConfig* OstrakLootGeneratorComponent::NamedGenerator() const
{
    if (!GeneratorConfig)
        return nullptr;
    return gOstrakLootGeneratorListConfig.GetGeneratorByName(GeneratorConfig->LootGeneratorName);
}

void OstrakLootGeneratorComponent::OnAddToHost(OstrakComponentHost* host)
{
    OstrakComponent::OnAddToHost(host);
    if (gOstrakScene)
        gOstrakScene->SetLootGenerator(NamedGenerator());
}

void OstrakLootGeneratorComponent::OnRemoveFromHost(OstrakComponentHost* host)
{
    OstrakComponent::OnRemoveFromHost(host);
    if (gOstrakScene)
        gOstrakScene->ResetLootGenerator(NamedGenerator());
}
