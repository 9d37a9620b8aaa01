// The shelter's comfort as the scene keeps it: one state per comfort class,
// filled by the placed shelter items, the global inventory and the
// components that give comfort, each class capped at the comfort
// configuration's maximum for it (an unlisted class has no cap). Game
// thread only.
#pragma once

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"

class OstrakGameEntity;
class OstrakScene;

// A placed item counted in a class. The item leaves from its destructor,
// when its weak reference already reads null: it is found by its address,
// which is compared, never followed.
struct OstrakComfortItem
{
    SafePointer<OstrakGameEntity> Item;
    const OstrakGameEntity* Key = nullptr;
};

struct OstrakComfortClassState
{
    NameString ClassName;
    // Placed items counted in the class, each once.
    DynArray<OstrakComfortItem> Items;
    // From placed items and components.
    float FromItems = 0.0f;
    float FromInventory = 0.0f;
    // FromItems + FromInventory, lowered to the class's cap (never raised:
    // negative comfort stays negative).
    float Comfort = 0.0f;

    // Comfort from the two sources and the cap.
    void Update();
    // The index of the item's entry; -1 when it is not counted.
    int FindItem(const OstrakGameEntity* item) const;
};

// Recounts the scene's inventory comfort after every change of the global
// inventory; the scene owns it, and it leaves the inventory with the scene.
class OstrakComfortInventoryListener : public SafePointerRoot
{
public:
    explicit OstrakComfortInventoryListener(OstrakScene* scene) : Scene(scene) {}
    ~OstrakComfortInventoryListener() override;
    OstrakComfortInventoryListener(const OstrakComfortInventoryListener&) = delete;
    OstrakComfortInventoryListener& operator=(const OstrakComfortInventoryListener&) = delete;

    // Joins the global inventory's listeners once.
    void Register();
    void OnInventoryChanged(int equipmentChanged);

private:
    OstrakScene* Scene;  // the owner
    bool Registered = false;
};
