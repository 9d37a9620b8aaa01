// Flow states 6 (the game is lost) and 7 (the war is over): one second after
// they are entered they store the outcome in the global state, finish the
// game and hand it to the "Ending" state - once per stay.
#pragma once

#include "Ostrak/Flow/OstrakFlowState.h"

class OstrakFlowStateEnding : public OstrakFlowState
{
public:
    explicit OstrakFlowStateEnding(bool victory) : Victory(victory) {}

    void Tick() override;
    // The step after the base update (tests drive it).
    void Advance();

    bool IsVictory() const { return Victory; }

private:
    bool Victory;
};
