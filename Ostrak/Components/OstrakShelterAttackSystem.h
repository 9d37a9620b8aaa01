// OstrakShelterAttackSystem: the raids on the shelter at night. This form
// keeps whether it was set up for a game; the attack rules and their
// outcomes join it with the shelter systems. It is a reflected record, saved
// with every game through its description (it stores nothing yet: whether it
// was set up is not part of a save). Assigning a fresh object resets it.
// Game thread only.
#pragma once

#include "Core/RTTIRegistration.h"

class OstrakShelterAttackSystem
{
public:
    void Init() { Initialized = true; }
    bool IsInitialized() const { return Initialized; }

    RTTI_DECLARE_RECORD(OstrakShelterAttackSystem)

private:
    bool Initialized = false;
};

extern OstrakShelterAttackSystem gOstrakShelterAttackSystem;
