// OstrakChildSpawnerComponent: when it joins its entity, creates one child
// entity from a template, gives it a world scale and adds it to the scene.
// The child then lives on its own. Game thread only.
#pragma once

#include "Core/NameString.h"
#include "Core/Vector.h"
#include "Ostrak/Entities/OstrakComponentBase.h"

class OstrakChildSpawnerComponentConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakChildSpawnerComponentConfig)
public:
    const char* GetClassName() const override { return "OstrakChildSpawnerComponentConfig"; }
    OstrakComponent* CreateComponent() override;

    NameString ChildTemplateName;
    Vector GlobalScale = Vector(1.0f, 1.0f, 1.0f, 1.0f);
};

class OstrakChildSpawnerComponent : public OstrakComponent
{
    RTTI_DECLARE_CLASS(OstrakChildSpawnerComponent)
public:
    explicit OstrakChildSpawnerComponent(OstrakChildSpawnerComponentConfig* config = nullptr);

    // Creates the child (nothing when the template does not exist).
    void OnAddToHost(OstrakComponentHost* host) override;

private:
    OstrakChildSpawnerComponentConfig* SpawnerConfig = nullptr;
};
