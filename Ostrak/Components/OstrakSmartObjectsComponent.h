// OstrakSmartObjectsComponent: a computer-controlled character's own rules
// for smart objects. The smart-item tasks ask it whether there is an intro
// item to use first, how likely the character is to use a smart item at
// all, how long it keeps to one, and whether an item is excluded for it or
// with which weight it counts. Settings it leaves unset come from the global
// smart-objects configuration. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Ostrak/Entities/OstrakComponentBase.h"

class Entity;
struct OstrakSmartItemQuery;

struct OstrakSmartObjectEntityEntry
{
    NameString EntityName;
    float Probability = 1.0f;
    // 0 or more: an intro item, used first in this order.
    int32_t IntroIndex = -1;


    RTTI_DECLARE_RECORD(OstrakSmartObjectEntityEntry)
};

struct OstrakSmartObjectEntry
{
    NameString TemplateName;
    bool Exclude = false;
    DynArray<OstrakSmartObjectEntityEntry> Entities;


    RTTI_DECLARE_RECORD(OstrakSmartObjectEntry)
};

class OstrakSmartObjectsComponentConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakSmartObjectsComponentConfig)
public:
    const char* GetClassName() const override { return "OstrakSmartObjectsComponentConfig"; }
    OstrakComponent* CreateComponent() override;
    // The tooling step (an editor's or a data tool's, with the scene
    // loaded): rebuilds SmartObjectTemplates from the loaded scene: the templates of
    // the scene's items that have an item-action tree and are smart objects
    // in the global configuration keep their entries (in place), entries of
    // any other template go, and each such template without an entry gets
    // an empty one (appended in the scene's order). The configuration
    // objects are loaded first.
    void UpdateFromLoadedScene();
    // Loads the configuration objects for the step above; tests may replace
    // it.
    static void (*LoadConfigs)();

    DynArray<OstrakSmartObjectEntry> SmartObjectTemplates;
    // Negative: the global configuration's value.
    float Probability = -1.0f;
    float TimePeriod = -1.0f;
};

class OstrakSmartObjectsComponent : public OstrakComponent
{
    RTTI_DECLARE_CLASS(OstrakSmartObjectsComponent)
public:
    explicit OstrakSmartObjectsComponent(OstrakSmartObjectsComponentConfig* config = nullptr);

    const char* GetClassName() const override { return "OstrakSmartObjectsComponent"; }
    // Fills the intro queue from the configuration.
    void OnAddToHost(OstrakComponentHost* host) override;
    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;

    float GetProbability() const;
    float GetTimePeriod() const;
    // The next intro item that exists; the names before it are dropped.
    Entity* TakeIntroItem();
    void AnswerIgnored(OstrakSmartItemQuery& query) const;

    struct IntroItem
    {
        NameString EntityName;
        int32_t IntroIndex = 0;
    };
    // Sorted by intro index; equal indices keep the configuration's order.
    DynArray<IntroItem> IntroQueue;

private:
    const OstrakSmartObjectsComponentConfig* SmartConfig = nullptr;
};
