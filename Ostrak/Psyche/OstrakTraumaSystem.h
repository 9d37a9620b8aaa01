// OstrakTraumaSystem: the daily trauma check of the dwellers and the story
// ending in which a scavenger takes his life. One global object with no
// properties of its own (its saved record is empty). Game thread only.
#pragma once

#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"

class OstrakGameEntity;

class OstrakTraumaSystem : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakTraumaSystem)
public:
    OstrakTraumaSystem() = default;
    ~OstrakTraumaSystem() override = default;

    // The scavenging dweller commits suicide on the location: a Suicide
    // trauma entry, his record out of the scavenge return table (with the
    // diary locked, so no death entry follows), and the game leaves the
    // location. Reported when the game is not in a scavenging night.
    void CommitSuicideOnScavenge(OstrakGameEntity* dweller);
};

extern OstrakTraumaSystem gOstrakTraumaSystem;
