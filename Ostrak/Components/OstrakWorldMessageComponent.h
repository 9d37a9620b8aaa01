// OstrakWorldMessageComponent: a short message placed in the world. When it
// joins its entity it builds a UI recipe on the entity's in-world UI child;
// after its living time the entity is scheduled for removal. The age is the
// running sum of the step times, so a change of step time never makes it
// jump; it is summed in double so that fifty steps of 0.1 s reach a living
// time of 5 (a float sum would fall just short). Game thread only.
#pragma once

#include <cstdint>

#include "Core/NameString.h"
#include "Ostrak/Entities/OstrakComponentBase.h"

class UIElement;

class OstrakWorldMessageConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakWorldMessageConfig)
public:
    const char* GetClassName() const override { return "OstrakWorldMessageConfig"; }
    OstrakComponent* CreateComponent() override;

    // In logic-step time divided by the main parameters' RoomWalkDuration.
    float LivingTime = 5.0f;
    NameString UIEntityName;
    NameString RecipeName;
    NameString SubRecipeName;
    NameString MessageElementName;
};

class OstrakWorldMessageComponent : public OstrakComponent
{
    RTTI_DECLARE_CLASS(OstrakWorldMessageComponent)
public:
    explicit OstrakWorldMessageComponent(OstrakWorldMessageConfig* config = nullptr);

    // Builds the message's recipe on the UI child (what exists of it).
    void OnAddToHost(OstrakComponentHost* host) override;
    // Ages the message on OSTRAK_EVENT_UPDATE; past its living time the
    // entity is handed to the scene's removal at every step.
    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;

    float GetAge() const { return float(Age); }
    UIElement* GetMessageElement() const { return MessageElement; }

private:
    OstrakWorldMessageConfig* MessageConfig = nullptr;
    UIElement* MessageElement = nullptr;  // owned by the UI child's element tree
    double Age = 0.0;
};
