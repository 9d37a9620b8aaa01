// OstrakNonAttackableComponent: marks a character the player's dwellers must
// not attack yet, and carries what a dweller says about it: the comment of
// the selected dweller when the character is first seen (FirstTimeText) and
// the refusal of an attack order (AttackAttemptText). Whichever is taken
// first uses the component up. Game thread only.
#pragma once

#include "Core/NameString.h"
#include "Ostrak/Entities/OstrakComponentBase.h"

class OstrakNonAttackableComponentConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakNonAttackableComponentConfig)
public:
    const char* GetClassName() const override { return "OstrakNonAttackableComponentConfig"; }
    OstrakComponent* CreateComponent() override;

    NameString AttackAttemptText;
    NameString FirstTimeText;
};

class OstrakNonAttackableComponent : public OstrakComponent
{
    RTTI_DECLARE_CLASS(OstrakNonAttackableComponent)
public:
    explicit OstrakNonAttackableComponent(OstrakNonAttackableComponentConfig* config = nullptr);

    const char* GetClassName() const override { return "OstrakNonAttackableComponent"; }
    // Each marks the component used and gives the configured speech id
    // (empty without a configuration).
    NameString GetAttackAttemptText();
    NameString GetFirstTimeText();

    bool IsEverUsed = false;

private:
    OstrakNonAttackableComponentConfig* NonAttackableConfig = nullptr;
};
