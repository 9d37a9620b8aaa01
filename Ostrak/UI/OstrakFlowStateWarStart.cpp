/*
 * Enter shows the first message, and Advance then alternates by step parity: even steps hold a
 * message, odd steps are the pause after it. MessageIndex is the next message to show, so the day
 * begins when a pause ends with the index at the list's size. The HUD may be absent; the timing
 * runs on without it.
 */
#include "Ostrak/UI/OstrakFlowStateWarStart.h"

#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Flow/OstrakGameFlow.h"
#include "Ostrak/Flow/OstrakGameStates.h"
#include "Ostrak/UI/OstrakHudScreen.h"

void OstrakFlowStateWarStart::Enter()
{
    OstrakFlowState::Enter();
    OstrakHudScreen* hud = OstrakGameStateGame::GetCurrentHud();
    if (hud)
        hud->FadeIn(0.0f);
    MessageIndex = 0;
    const DynArray<NameString>& messages = gOstrakMainParams.GameplayIntroMessages;
    if (messages.Size() > 0)
    {
        if (hud)
            hud->ShowFlowStatusMessage(messages[0].GetTextSafe(), 1.0f);
        MessageIndex = 1;
    }
}

void OstrakFlowStateWarStart::Tick()
{
    OstrakFlowState::Tick();
    Advance(IsSkipRequested());
}

void OstrakFlowStateWarStart::Advance(bool skip)
{
    OstrakHudScreen* hud = OstrakGameStateGame::GetCurrentHud();
    if (skip)
    {
        if (hud)
            hud->FadeIn(0.0f);
        Flow->SwitchTo(OstrakGameFlow::STATE_DAY_BEGIN);
        return;
    }
    const OstrakMainParams& params = gOstrakMainParams;
    // With two messages, steps 0 and 2 show them, steps 1 and 3 are pauses, and the end of step 3
    // starts the day. An empty list still waits through steps 0 and 1.
    if (Step % 2 == 0)
    {
        if (GetStepTime() > params.GameplayIntroMessageDuration + 1.0f)
        {
            NextStep();
            if (hud)
                hud->FadeOutCommonContent(1.0f);
        }
        return;
    }
    if (GetStepTime() <= params.GameplayIntroNoMessageDuration + 1.0f)
        return;
    NextStep();
    if (MessageIndex < params.GameplayIntroMessages.Size())
    {
        if (hud)
            hud->ShowFlowStatusMessage(params.GameplayIntroMessages[MessageIndex].GetTextSafe(), 1.0f);
        ++MessageIndex;
        return;
    }
    NextStep();
    Flow->SwitchTo(OstrakGameFlow::STATE_DAY_BEGIN);
}
