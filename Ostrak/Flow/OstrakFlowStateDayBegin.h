// Flow state 2, the morning. This form does the day begin's save: on entry
// the logged-in profile takes the day ("CurrentDay" of the game state) into
// its history and log and saves the running game. The rest of the morning
// (memory holes, day clock, diary summary, returning scavengers, the timed
// sequence and the switch to the shelter day) is not here yet: the state
// otherwise keeps the base behaviour and lets the scene tick.
#pragma once

#include "Ostrak/Flow/OstrakFlowState.h"

class OstrakFlowStateDayBegin : public OstrakFlowState
{
public:
    void Enter() override;
};
