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
#include "Ostrak/Items/OstrakInventoryContainer.h"

class Entity;
class OstrakLocationStateInfo;
struct OstrakItemElementConfig;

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

    // Append the words of the text as a formatted "%s" scan reads them:
    // the list goes on past a word only when a blank follows it (a tab, a
    // line break or the end stop it). Nothing for null.
    void RegisterItemNamesList(const char* names);
    void RegisterItemTagsList(const char* tags);
    // InitialItemsValue = the value of the watched items in the location's
    // item entities now (not dwellers, enemies or hidden ones; only
    // "Private" ones when so set).
    void CalculateInitialItemsValue();
    void SetUseOnlyPrivateContainers(bool flag) { OnlyPrivateContainers = flag; }
    void SetTheftPercentageThreshold(float threshold) { TheftPercentageThreshold = threshold; }
    // The stolen value as a fraction of the initial value; 0 while the
    // initial value is 0.
    float GetStolenItemsValuePercentage() const;
    bool IsTheftThresholdCrossed() const { return GetStolenItemsValuePercentage() > TheftPercentageThreshold; }
    // On a scavenging night with something stolen, logs the theft in the
    // diary for the one dweller of the scene; always empties the takings.
    void CheckAndLogThefts();

    // Names first, then tags; with neither every item is watched.
    bool IsWatchedItem(const OstrakItemElementConfig& item) const;
    // Remembers the watched items of the container as it opens.
    void OnContainerOpened(Entity* container) override;
    // Moves what is missing since the opening into the takings, takes back
    // what was brought in, and sets the flag when anything was taken.
    void OnContainerClosed(Entity* container, bool& itemsStolen) override;
    const OstrakInventoryContainer& GetTakings() const { return Takings; }
    float GetStolenValue() const { return StolenValue; }

    DynArray<NameString> ItemNames;
    DynArray<NameString> ItemTags;
    float InitialItemsValue = 0.0f;
    bool OnlyPrivateContainers = false;
    float TheftPercentageThreshold = 0.0f;

private:
    // Whether the container is one this module watches (an item entity,
    // "Private" when so set); its inventory then.
    OstrakInventoryContainer* WatchedInventory(Entity* container) const;

    // Run-time only: the open container's watched items, what has been
    // taken so far and its value.
    OstrakInventoryContainer Snapshot;
    OstrakInventoryContainer Takings;
    float StolenValue = 0.0f;
};
