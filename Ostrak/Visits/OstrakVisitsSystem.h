// OstrakVisitsSystem: the visitors who come to the shelter, one global
// object (gOstrakVisitsSystem, published to scripts). This form keeps the
// number of visits in progress; the visit pool and its daily processing join
// it with the visits. It is reflected and saved with every game through its
// own serialisation (the running visits are not part of a save yet, so it
// stores nothing). Game thread only.
#pragma once

#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"

class NameString;
class OstrakGameEntity;

class OstrakVisitsSystem : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakVisitsSystem)
public:
    OstrakVisitsSystem() = default;
    ~OstrakVisitsSystem() override = default;

    // The visitor was acted on by the user: the active visit that the
    // visitor belongs to opens its "Visit" panel. No visit is active yet in
    // this form, so nothing opens.
    void OnVisitAction(OstrakGameEntity* visitor, OstrakGameEntity* user)
    {
        (void)visitor;
        (void)user;
    }
    // Queues a late visit of that name; this form has no visit pool, so
    // nothing is queued.
    void AddLateVisit(const NameString& name) { (void)name; }
    // Ends every visit still running.
    void EndActiveVisits() { ActiveVisits = 0; }
    // Empties the lists.
    void Clear() { ActiveVisits = 0; }
    int GetActiveVisitCount() const { return ActiveVisits; }

private:
    int ActiveVisits = 0;
};

extern OstrakVisitsSystem gOstrakVisitsSystem;
