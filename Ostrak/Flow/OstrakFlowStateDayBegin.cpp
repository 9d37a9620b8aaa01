#include "Ostrak/Flow/OstrakFlowStateDayBegin.h"

#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/QVOstrakGamerProfile.h"

void OstrakFlowStateDayBegin::Enter()
{
    if (QVOstrakGamerProfile* profile = gOstrakGameDelegate.GetLoggedInProfile())
        profile->OnDayBegin(gOstrakGlobalState.CurrentDay);
    OstrakFlowState::Enter();
}
