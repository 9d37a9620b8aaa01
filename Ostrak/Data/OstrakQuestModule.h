// OstrakQuestModule: a small rule object that scripts attach to a scavenge
// location's state by class name; the state owns its modules, saves them
// with their class names and calls their hooks. OstrakQuestModuleThief is
// the one module class: this form stores its settings and keeps its hooks
// empty. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"

class Entity;
class OstrakLocationStateInfo;

class OstrakQuestModule : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakQuestModule)
public:
    OstrakQuestModule() = default;
    ~OstrakQuestModule() override = default;
    OstrakQuestModule(const OstrakQuestModule&) = default;
    OstrakQuestModule& operator=(const OstrakQuestModule&) = default;

    // A new module of that class ("OstrakQuestModuleThief"), or null.
    static OstrakQuestModule* CreateByName(const char* className);
    // A new module of the same class with the same stored settings; the
    // owner is not copied.
    virtual OstrakQuestModule* Clone() const;

    virtual const char* GetClassName() const { return "OstrakQuestModule"; }
    // Before the location's state is saved on leaving it.
    virtual void OnBeforeSave() {}
    virtual const char* GetTypeName() const { return "OstrakQuestModule"; }
    virtual void OnContainerOpened(Entity* container) { (void)container; }
    // Sets itemsStolen when the module judges that items were stolen.
    virtual void OnContainerClosed(Entity* container, bool& itemsStolen)
    {
        (void)container;
        (void)itemsStolen;
    }

    OstrakLocationStateInfo* GetOwner() const { return Owner; }
    void SetOwner(OstrakLocationStateInfo* owner) { Owner = owner; }

private:
    OstrakLocationStateInfo* Owner = nullptr;  // not owned
};

class OstrakQuestModuleThief : public OstrakQuestModule
{
    RTTI_DECLARE_CLASS(OstrakQuestModuleThief)
public:
    const char* GetClassName() const override { return "OstrakQuestModuleThief"; }
    const char* GetTypeName() const override { return "OstrakQuestModuleThief"; }
    OstrakQuestModule* Clone() const override;

    // Append each space-separated word of the text (nothing for null).
    void RegisterItemNamesList(const char* names);
    void RegisterItemTagsList(const char* tags);
    // The value of the watched items at the start; the value count joins
    // with the theft watch, so this form keeps the initial value as it is.
    void CalculateInitialItemsValue() {}
    void SetUseOnlyPrivateContainers(bool flag) { OnlyPrivateContainers = flag; }
    void SetTheftPercentageThreshold(float threshold) { TheftPercentageThreshold = threshold; }
    // The stolen value as a fraction of the initial value; 0 while the
    // initial value is 0. Nothing is counted as stolen in this form.
    float GetStolenItemsValuePercentage() const;
    bool IsTheftThresholdCrossed() const { return GetStolenItemsValuePercentage() > TheftPercentageThreshold; }
    // Writes the diary entries of the thefts found; none in this form.
    void CheckAndLogThefts() {}

    DynArray<NameString> ItemNames;
    DynArray<NameString> ItemTags;
    float InitialItemsValue = 0.0f;
    bool OnlyPrivateContainers = false;
    float TheftPercentageThreshold = 0.0f;
};
