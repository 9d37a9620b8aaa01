// OstrakShelterAttackSystem: the raids on the shelter at night. This form
// keeps whether it was set up for a game; the attack rules and their
// outcomes join it with the shelter systems. Assigning a fresh object resets
// it. Game thread only.
#pragma once

class OstrakShelterAttackSystem
{
public:
    void Init() { Initialized = true; }
    bool IsInitialized() const { return Initialized; }

private:
    bool Initialized = false;
};

extern OstrakShelterAttackSystem gOstrakShelterAttackSystem;
