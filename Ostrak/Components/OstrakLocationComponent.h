// OstrakLocationComponent: tells the scene which music and location tags its
// level has. The scene keeps one such configuration; a second component
// replaces the first, and a component leaving its host clears the scene's
// configuration only when it is its own. Game thread only.
#pragma once

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Ostrak/Entities/OstrakComponentBase.h"

class OstrakLocationComponentConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakLocationComponentConfig)
public:
    const char* GetClassName() const override { return "OstrakLocationComponentConfig"; }
    OstrakComponent* CreateComponent() override;

    NameString Music;
    DynArray<NameString> LocationTags;
};

class OstrakLocationComponent : public OstrakComponent
{
    RTTI_DECLARE_CLASS(OstrakLocationComponent)
public:
    // Listens to OSTRAK_EVENT_NEWSCENEPLAY, which it takes without effect.
    explicit OstrakLocationComponent(OstrakLocationComponentConfig* config = nullptr);

    void OnAddToHost(OstrakComponentHost* host) override;
    void OnRemoveFromHost(OstrakComponentHost* host) override;
    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;

private:
    OstrakLocationComponentConfig* LocationConfig = nullptr;
};
