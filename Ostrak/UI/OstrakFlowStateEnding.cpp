/*
 * Each tick runs the base update and then Advance, where the step number guards the hand-over
 * against running twice.
 */
#include "Ostrak/UI/OstrakFlowStateEnding.h"

#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGlobalState.h"

void OstrakFlowStateEnding::Tick()
{
    OstrakFlowState::Tick();
    Advance();
}

void OstrakFlowStateEnding::Advance()
{
    if (Step != 0 || GetStepTime() <= 1.0f)
        return;
    // Leaving step 0 first makes later ticks return early.
    NextStep();
    gOstrakGlobalState.Victory = Victory;
    gOstrakGameDelegate.OnGameFinished();
    gOstrakGameDelegate.RequestState("Ending");
}
