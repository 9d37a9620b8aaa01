// OstrakVisitsSystem: the visitors who come to the shelter, one global
// object (gOstrakVisitsSystem, published to scripts). This form keeps the
// number of visits in progress; the visit pool and its daily processing join
// it with the visits. Game thread only.
#pragma once

class OstrakVisitsSystem
{
public:
    // Ends every visit still running.
    void EndActiveVisits() { ActiveVisits = 0; }
    // Empties the lists.
    void Clear() { ActiveVisits = 0; }
    int GetActiveVisitCount() const { return ActiveVisits; }

private:
    int ActiveVisits = 0;
};

extern OstrakVisitsSystem gOstrakVisitsSystem;
