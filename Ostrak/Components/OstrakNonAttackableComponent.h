// OstrakNonAttackableComponent: marks a character the player's dwellers must
// not attack yet, and carries what a dweller says about it: the comment of
// the selected dweller when the character is first seen (FirstTimeText) and
// the refusal of an attack order (AttackAttemptText). Whichever is taken
// first uses the component up. The protection ends for good when one of
// the configured diary events has happened or the character receives the
// configured tag. Game thread only.
#pragma once

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Ostrak/Entities/OstrakComponentBase.h"

// A diary event that ends the protection: the entry's kind name and sub-id.
struct OstrakNonAttackableComponentEventsConfig
{
    NameString TurnOffOnEvent;
    NameString TurnOffOnEventGroup;

    bool operator==(const OstrakNonAttackableComponentEventsConfig& o) const
    {
        return TurnOffOnEvent == o.TurnOffOnEvent && TurnOffOnEventGroup == o.TurnOffOnEventGroup;
    }

    RTTI_DECLARE_RECORD(OstrakNonAttackableComponentEventsConfig)
};

class OstrakNonAttackableComponentConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakNonAttackableComponentConfig)
public:
    const char* GetClassName() const override { return "OstrakNonAttackableComponentConfig"; }
    OstrakComponent* CreateComponent() override;

    NameString AttackAttemptText;
    NameString FirstTimeText;
    DynArray<OstrakNonAttackableComponentEventsConfig> TurnOffEvents;
    NameString TurnOffOnTag;
};

class OstrakNonAttackableComponent : public OstrakComponent
{
    RTTI_DECLARE_CLASS(OstrakNonAttackableComponent)
public:
    explicit OstrakNonAttackableComponent(OstrakNonAttackableComponentConfig* config = nullptr);

    const char* GetClassName() const override { return "OstrakNonAttackableComponent"; }
    // Marks the host "UNATTACKABLE".
    void OnAddToHost(OstrakComponentHost* host) override;
    // Every update while the host is unattackable: the turn-off test.
    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;
    // Each marks the component used and gives the configured speech id
    // (empty without a configuration).
    NameString GetAttackAttemptText();
    NameString GetFirstTimeText();

    bool IsEverUsed = false;

private:
    OstrakNonAttackableComponentConfig* NonAttackableConfig = nullptr;
};
