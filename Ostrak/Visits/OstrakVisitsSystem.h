// OstrakVisitsSystem: the visitors who come to the shelter, one global
// object (gOstrakVisitsSystem, published to scripts). This form keeps the
// number of visits in progress; the visit pool and its daily processing join
// it with the visits. It is reflected and saved with every game through its
// own serialisation (the running visits are not part of a save yet, so it
// stores nothing). Game thread only.
#pragma once

#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"

class OstrakVisitsSystem : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakVisitsSystem)
public:
    OstrakVisitsSystem() = default;
    ~OstrakVisitsSystem() override = default;

    // Ends every visit still running.
    void EndActiveVisits() { ActiveVisits = 0; }
    // Empties the lists.
    void Clear() { ActiveVisits = 0; }
    int GetActiveVisitCount() const { return ActiveVisits; }

private:
    int ActiveVisits = 0;
};

extern OstrakVisitsSystem gOstrakVisitsSystem;
