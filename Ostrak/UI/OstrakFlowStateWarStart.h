// Flow state 1, the start of the war: the opening messages of a new game on
// the HUD, one after another, then the day begins (flow state 2). A skip
// jumps to the day at once.
#pragma once

#include "Ostrak/Flow/OstrakFlowState.h"

class OstrakFlowStateWarStart : public OstrakFlowState
{
public:
    void Enter() override;
    void Tick() override;
    // The step after the base update; the tick's second half (tests drive it).
    void Advance(bool skip);

    int GetMessageIndex() const { return MessageIndex; }

private:
    int MessageIndex = 0;
};
