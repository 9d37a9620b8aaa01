// OstrakAmbientEffectComponent: offers its entity to the scene as a place for
// random one-shot effects (a falling brick, dust from the ceiling). The
// scene's tick picks one of those entities now and then and asks it to play;
// the component then makes a random template of its table at the entity.
// Game thread only.
#pragma once

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Ostrak/Entities/OstrakComponentBase.h"

class OstrakAmbientEffectComponentConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakAmbientEffectComponentConfig)
public:
    const char* GetClassName() const override { return "OstrakAmbientEffectComponentConfig"; }
    OstrakComponent* CreateComponent() override;
    // Prefetches every template of the table.
    void PrefetchDependencies() override;

    // Template names of the effects.
    DynArray<NameString> SFXTable;
};

class OstrakAmbientEffectComponent : public OstrakComponent
{
    RTTI_DECLARE_CLASS(OstrakAmbientEffectComponent)
public:
    // OSTRAK_EVENT_ONAFTERINIT joins the scene's ambient-effect entities;
    // OSTRAK_EVENT_PLAYAMBIENTEFFECT makes one effect.
    explicit OstrakAmbientEffectComponent(OstrakAmbientEffectComponentConfig* config = nullptr);

    // Leaves the scene's ambient-effect entities.
    void OnRemoveFromHost(OstrakComponentHost* host) override;
    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;

private:
    OstrakAmbientEffectComponentConfig* EffectConfig = nullptr;
};
