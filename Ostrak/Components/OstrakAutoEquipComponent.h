// OstrakAutoEquipComponent: every character (dweller or other character
// kind) gets one when it is made. On a scavenge night it equips torso
// armour, headgear, a bag and the preferred weapons from the character's own
// inventory whenever that inventory changes, wears the armour and headgear
// down on every ranged hit, and hands all equipment back when the night
// ends. Outside a scavenge night it does nothing. Game thread only.
#pragma once

#include <cstdint>

#include "Ostrak/Entities/OstrakComponentBase.h"

class OstrakItemEntity;

class OstrakAutoEquipComponentConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakAutoEquipComponentConfig)
public:
    const char* GetClassName() const override { return "OstrakAutoEquipComponentConfig"; }
    OstrakComponent* CreateComponent() override;
};

class OstrakAutoEquipComponent : public OstrakComponent
{
    RTTI_DECLARE_CLASS(OstrakAutoEquipComponent)
public:
    explicit OstrakAutoEquipComponent(OstrakAutoEquipComponentConfig* config = nullptr);
    ~OstrakAutoEquipComponent() override = default;

    const char* GetClassName() const override { return "OstrakAutoEquipComponent"; }
    // On a scavenge night: listens to the character's own inventory and
    // equips from it at once.
    void OnAddToHost(OstrakComponentHost* host) override;
    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;

    // The inventory changed (flag set: an equipment change, ignored).
    void OnInventoryChanged(int equipmentChanged);
    // Armour and headgear wear by one hit's worth.
    void OnRangedHit();
    // Every slot emptied; worn armour and headgear leave the mesh.
    void OnEndOfNight();

private:
    OstrakItemEntity* GetCharacter() const;
};
