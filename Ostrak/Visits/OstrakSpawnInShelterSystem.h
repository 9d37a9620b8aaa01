// OstrakSpawnInShelterSystem: the characters that arrive in the shelter
// (the initial dwellers, children taken in). This form keeps whether it was
// set up for a game; the spawning joins it with the visits. Game thread only.
#pragma once

class OstrakSpawnInShelterSystem
{
public:
    void Init() { Active = true; }
    void Clear() { Active = false; }
    bool IsActive() const { return Active; }

private:
    bool Active = false;
};

extern OstrakSpawnInShelterSystem gOstrakSpawnInShelterSystem;
