// Trigger volumes that drive the ambience: an ambient trigger plays a named
// ambience while a game entity is inside, an ambient tag trigger holds a
// sound tag while one is inside. Both act only through the music director;
// the first game entity leaving ends the effect, even if others stay inside.
#pragma once

#include <cstdint>

#include "Core/NameString.h"
#include "Core/RTTIRegistration.h"
#include "Engine/Scene/TriggerEntity.h"
#include "Engine/Scene/TriggerTemplate.h"

enum : uint32_t
{
    ENTITY_OSTRAK_AMBIENTTRIGGER = 777,
    ENTITY_OSTRAK_AMBIENTTAGTRIGGER = 778,
};

class OstrakAmbientTriggerTemplate : public TriggerTemplate
{
    RTTI_DECLARE_CLASS(OstrakAmbientTriggerTemplate)
public:
    OstrakAmbientTriggerTemplate();
    const char* GetClassName() const override { return "OstrakAmbientTriggerTemplate"; }
    const char* GetEntityClassName() const override { return "OstrakAmbientTriggerEntity"; }
    Entity* CreateEntity() override;
};

class OstrakAmbientTagTriggerTemplate : public TriggerTemplate
{
    RTTI_DECLARE_CLASS(OstrakAmbientTagTriggerTemplate)
public:
    OstrakAmbientTagTriggerTemplate();
    const char* GetClassName() const override { return "OstrakAmbientTagTriggerTemplate"; }
    const char* GetEntityClassName() const override { return "OstrakAmbientTagTriggerEntity"; }
    Entity* CreateEntity() override;
};

class OstrakAmbientTriggerEntity : public TriggerEntity
{
    RTTI_DECLARE_CLASS(OstrakAmbientTriggerEntity)
public:
    OstrakAmbientTriggerEntity();

    NameString AmbientName;  // a sound entry of the sound table
};

class OstrakAmbientTagTriggerEntity : public TriggerEntity
{
    RTTI_DECLARE_CLASS(OstrakAmbientTagTriggerEntity)
public:
    OstrakAmbientTagTriggerEntity();

    NameString AmbientTag;
    bool TagAdded = false;  // this trigger holds its tag in the director; not saved
};
