// OstrakDynamicMeshComponent: a shelter object whose look follows what it
// holds or does. Its direct children named "~<look>" are the looks; the
// component shows the current one and hides the previous one. "Items": the
// look is the item the object holds most units of; "Crafter_Action": the
// state its crafting component reports (empty, crafting, full). Game thread
// only.
#pragma once

#include <cstdint>

#include "Core/NameString.h"
#include "Ostrak/Entities/OstrakComponentBase.h"

class OstrakDynamicMeshComponentConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakDynamicMeshComponentConfig)
public:
    enum
    {
        COMPARATOR_ITEMS = 0,
        COMPARATOR_CRAFTER_ACTION = 1,
    };
    const char* GetClassName() const override { return "OstrakDynamicMeshComponentConfig"; }
    OstrakComponent* CreateComponent() override;

    uint32_t ComparatorType = COMPARATOR_ITEMS;
};

class OstrakDynamicMeshComponent : public OstrakComponent
{
    RTTI_DECLARE_CLASS(OstrakDynamicMeshComponent)
public:
    explicit OstrakDynamicMeshComponent(OstrakDynamicMeshComponentConfig* config = nullptr);

    const char* GetClassName() const override { return "OstrakDynamicMeshComponent"; }
    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;

    // Hides the current look and shows the crafter look of the state (0
    // "Crafter_Empty", 1 "Crafter_Crafting", 2 "Crafter_Full", else none).
    void SetCrafterState(int32_t state);
    // The host inventory's change callback: on 0, shows the item held in
    // the most units (the first on ties).
    void OnInventoryChanged(int change);

    const NameString& GetCurrentLook() const { return CurrentLook; }

private:
    void ShowLook(const NameString& look, bool show);

    OstrakDynamicMeshComponentConfig* MeshConfig = nullptr;
    NameString CurrentLook;
};
