// OstrakUpgradeComponent: makes a device upgradable. Its recipes are the
// Upgrade recipes of one item definition; ordering one hides the device and
// starts a construction in its place, from the item's incomplete template.
// When the construction is built the device goes (the site puts the better
// device there); when it is cancelled a fresh copy of the device comes back
// from the device's own template. Game thread only.
#pragma once

#include "Core/NameString.h"
#include "Ostrak/Components/OstrakCraftingComponent.h"

class OstrakUpgradeComponentConfig : public OstrakCraftingComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakUpgradeComponentConfig)
public:
    const char* GetClassName() const override { return "OstrakUpgradeComponentConfig"; }
    OstrakComponent* CreateComponent() override;

    // The item definition whose Upgrade recipes the device offers.
    NameString UpgradedItemName;
};

class OstrakUpgradeComponent : public OstrakCraftingComponent
{
    RTTI_DECLARE_CLASS(OstrakUpgradeComponent)
public:
    explicit OstrakUpgradeComponent(OstrakUpgradeComponentConfig* config = nullptr);

    const char* GetClassName() const override { return "OstrakUpgradeComponent"; }
    // The crafting base's set-up only: an upgrade device has no script
    // crafter to set up.
    void OnAddToHost(OstrakComponentHost* host) override;
    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;
    // The Upgrade recipes of UpgradedItemName whose device tag the device
    // carries.
    void CollectRecipes() override;
    // With the panel open: the device hidden, the construction started in
    // its place; the device then waits for it.
    void Craft(OstrakCraftRequest& request) override;
    // The device goes; a cancelled construction brings a fresh copy back.
    void OnRemoteCraftingCompleted(const OstrakRemoteCraftingCompleted& record) override;

private:
    const OstrakUpgradeComponentConfig* UpgradeConfig = nullptr;
};
