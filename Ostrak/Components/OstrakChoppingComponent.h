// Chopping: an object carrying OstrakChoppingComponent is replaced, when a
// character completes its "ChopAction", by a debris entity holding the
// object's contents plus the resources gained; a character's
// OstrakChoppingSkillComponent multiplies those resources. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIRegistration.h"
#include "Ostrak/Entities/OstrakComponentBase.h"

// One resource put into the debris: MinQuantity up to (not including)
// MaxQuantity units, or exactly MinQuantity when the two are equal.
struct OstrakChoppingResourceDef
{
    NameString ItemName;
    int32_t MinQuantity = 0;
    int32_t MaxQuantity = 0;

    // One draw of the resource's quantity (a multiply-with-carry draw of the
    // global RandomSeed unless the bounds are equal). A maximum below the
    // minimum gives the minimum.
    int32_t DrawQuantity() const;

    RTTI_DECLARE_RECORD(OstrakChoppingResourceDef)
};

class OstrakChoppingComponentConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakChoppingComponentConfig)
public:
    // The debris template defaults to the graphics configuration's at the
    // moment the record is made; one resource entry: "Wood", 5, 10.
    OstrakChoppingComponentConfig();

    const char* GetClassName() const override { return "OstrakChoppingComponentConfig"; }
    OstrakComponent* CreateComponent() override;
    // The debris template is loaded with the object's template.
    void PrefetchDependencies() override;

    NameString DebrisTemplateName;
    DynArray<OstrakChoppingResourceDef> GainedResources;
};

class OstrakChoppingComponent : public OstrakComponent
{
    RTTI_DECLARE_CLASS(OstrakChoppingComponent)
public:
    explicit OstrakChoppingComponent(OstrakChoppingComponentConfig* config = nullptr);

    const char* GetClassName() const override { return "OstrakChoppingComponent"; }
    bool HasLuaHooks() const override { return true; }
    // A completed "ChopAction" chops the object; OSTRAK_EVENT_KILL_CHOPPING_ITEM
    // schedules the object's removal; other events are ignored.
    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;

private:
    void Chop(Entity* user);

    OstrakChoppingComponentConfig* ChoppingConfig = nullptr;
};

class OstrakChoppingSkillComponentConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakChoppingSkillComponentConfig)
public:
    const char* GetClassName() const override { return "OstrakChoppingSkillComponentConfig"; }
    OstrakComponent* CreateComponent() override;

    float ChoppingMultiplier = 1.0f;
};

class OstrakChoppingSkillComponent : public OstrakComponent
{
    RTTI_DECLARE_CLASS(OstrakChoppingSkillComponent)
public:
    explicit OstrakChoppingSkillComponent(OstrakChoppingSkillComponentConfig* config = nullptr);

    const char* GetClassName() const override { return "OstrakChoppingSkillComponent"; }
    // Writes the multiplier into the float of OSTRAK_EVENT_GETCHOPPINGSKILLMUL.
    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;

private:
    OstrakChoppingSkillComponentConfig* SkillConfig = nullptr;
};
