// OstrakRemoveAfterUseComponent: makes an item disappear from the scene once
// it has served: after one of a list of item actions completed successfully,
// or, for a container, once it has been scavenged and emptied. The item goes
// at the next scene step, or at the next day (or scavenge) begin; marking it
// can free the floor it blocked for construction. Both marks are saved with
// the game. Game thread only.
#pragma once

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Ostrak/Entities/OstrakComponentBase.h"
#include "Ostrak/Items/OstrakInventoryContainer.h"

class OstrakRemoveAfterUseComponentConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakRemoveAfterUseComponentConfig)
public:
    const char* GetClassName() const override { return "OstrakRemoveAfterUseComponentConfig"; }
    OstrakComponent* CreateComponent() override;

    // Watch the item's inventory: emptied after a scavenge, it is removed.
    bool RemoveWhenEmpty = false;
    // Removed at the next day or scavenge begin instead of the next step.
    bool DelayToNextDay = false;
    // Marking the item removed frees the floor it blocked for construction.
    bool EnableConstructionWhenRemoved = true;
    // Item-action class names whose success marks the item removed.
    DynArray<NameString> RemoveWhenActionFinished;
};

class OstrakRemoveAfterUseComponent : public OstrakComponent
{
    RTTI_DECLARE_CLASS(OstrakRemoveAfterUseComponent)
public:
    explicit OstrakRemoveAfterUseComponent(OstrakRemoveAfterUseComponentConfig* config = nullptr);

    const char* GetClassName() const override { return "OstrakRemoveAfterUseComponent"; }
    uint32_t HasSaveState() const override { return 1; }
    // With RemoveWhenEmpty, listens to the host item's inventory.
    void OnAddToHost(OstrakComponentHost* host) override;
    // Stops listening to the inventory before leaving.
    void OnRemoveFromHost(OstrakComponentHost* host) override;
    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;
    // The inventory changed: after a scavenge an empty container is marked,
    // a refilled one unmarked.
    void OnContainerChanged(int equipmentChanged);

    bool IsRemoved = false;
    bool IsScavenged = false;

private:
    void MarkRemoved();
    void StopWatchingContainer();

    OstrakRemoveAfterUseComponentConfig* RemoveConfig = nullptr;
    // The host's container while listening (weak: the item may go first).
    SafePointer<OstrakInventoryContainer> WatchedContainer;
};
