// OstrakAutoAnimationPlayComponent: starts a looping animation on its
// entity's mesh as soon as the entity is set up (a swinging lamp, a
// flickering screen). Game thread only.
#pragma once

#include "Core/NameString.h"
#include "Ostrak/Entities/OstrakComponentBase.h"

class OstrakAutoAnimationPlayComponentConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakAutoAnimationPlayComponentConfig)
public:
    const char* GetClassName() const override { return "OstrakAutoAnimationPlayComponentConfig"; }
    OstrakComponent* CreateComponent() override;

    NameString AnimationName = NameString("Loop");
};

class OstrakAutoAnimationPlayComponent : public OstrakComponent
{
    RTTI_DECLARE_CLASS(OstrakAutoAnimationPlayComponent)
public:
    explicit OstrakAutoAnimationPlayComponent(OstrakAutoAnimationPlayComponentConfig* config = nullptr);

    // Starts the animation looping on the "root" node of the host's
    // collidable mesh, driving its position and rotation, with its sounds.
    void OnAddToHost(OstrakComponentHost* host) override;

private:
    OstrakAutoAnimationPlayComponentConfig* AnimationConfig = nullptr;
};
