#include "Ostrak/Flow/OstrakFlowStateDayBegin.h"

#include <algorithm>
#include <cmath>

#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Components/OstrakShelterAttackSystem.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Flow/OstrakDateTime.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameFlow.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakScavengeReturnSystem.h"
#include "Ostrak/Flow/QVOstrakGamerProfile.h"
#include "Ostrak/Psyche/OstrakTraumaSystem.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/UI/OstrakHudScreen.h"
#include "Ostrak/Visits/OstrakSpawnInShelterSystem.h"
#include "Ostrak/Visits/OstrakVisitsSystem.h"

void OstrakFlowStateDayBegin::Enter()
{
    float progress = -1.0f;

    // The home as the morning finds it, then the profile's day (the day
    // just ended: a game enters the history at its first morning, day 0).
    if (gOstrakScene)
        gOstrakGlobalState.SaveHomeEntities();
    if (QVOstrakGamerProfile* profile = gOstrakGameDelegate.GetLoggedInProfile())
        profile->OnDayBegin(gOstrakGlobalState.CurrentDay);

    // The day clock of the new day.
    gOstrakCurrentDateTime.SetDay(gOstrakGlobalState.CurrentDay + 1);
    gOstrakCurrentDateTime.Day = true;
    gOstrakCurrentDateTime.LengthInSeconds = gOstrakMainParams.DayDurationInSeconds;
    progress = std::max(progress, 0.0f);
    gOstrakCurrentDateTime.SetProgress(progress);

    gOstrakGlobalState.ShowDayNumberMessage(-1);
    gOstrakTraumaSystem.OnDayBegin();
    gOstrakVisitsSystem.OnDayBegin();
    if (gOstrakScene)
        gOstrakScene->OnDayBegin();

    OstrakFlowState::Enter();
    gOstrakShelterAttackSystem.ResolveNight();
    SetupReturningScavenger();

    // The first day: the game's dwellers arrive (the spawn system that
    // places them is made for the purpose and discarded).
    if (gOstrakGlobalState.CurrentDay <= 1)
    {
        OstrakSpawnInShelterSystem initial;
        initial.SpawnInitialDwellers();
    }
    gOstrakVisitsSystem.RemoveObsoleteVisits();
}

void OstrakFlowStateDayBegin::SetupReturningScavenger()
{
    ReturningScavenger = nullptr;
    BackFromScavenge = false;
    if (!gOstrakScene)
        return;
    if (OstrakGameEntity* back = gOstrakScavengeReturnSystem.OnDayBegin(true, false, 0.0f))
    {
        ReturningScavenger = back;
        BackFromScavenge = true;
    }
    else if (OstrakGameEntity* tumrel = gOstrakScene->FindDwellerByPersonalName(NameString("Tumrel")))
    {
        ReturningScavenger = tumrel;
        BackFromScavenge = true;
        if (Entity* entrance = gEntityManager.FindEntityByName("Entrance"))
            tumrel->SetGlobalLocationMatrix(entrance->GetGlobalLocationMatrix());
    }
    else if (!gOstrakScene->IsAnyDwellerAlive() && gOstrakScavengeReturnSystem.GetCount() > 0)
    {
        // Nobody at home waits for the day: it begins when the first one is due.
        const float delay = gOstrakScavengeReturnSystem.GetEarliestReturnDelay();
        gOstrakCurrentDateTime.SetProgress(delay);
        if (OstrakGameEntity* back = gOstrakScavengeReturnSystem.OnDayBegin(true, false, delay))
        {
            ReturningScavenger = back;
            BackFromScavenge = true;
        }
        OstrakSkipTimeInfo skip;
        skip.Flag = true;
        const float hours = float(gOstrakMainParams.DayEndHour) - float(gOstrakMainParams.DayBeginHour);
        skip.Hours = uint32_t(std::max(0.0f, std::trunc(delay * hours)));
        skip.Seconds = delay * gOstrakMainParams.DayDurationInSeconds;
        gOstrakScene->SkipTimeForAllEntities(skip);
    }

    if (!ReturningScavenger.Get() && gOstrakScavengeReturnSystem.GetCount() == 0)
        for (int i = 0; i < gOstrakScene->GetDwellerCount(); ++i)
            if (OstrakGameEntity* dweller = gOstrakScene->GetDweller(i))
                dweller->GetHost().SendEvent(OSTRAK_EVENT_BACKFROMSCAVENGE, nullptr, true);
}

void OstrakFlowStateDayBegin::Tick()
{
    OstrakFlowState::Tick();
    OstrakHudScreen* hud = gOstrakGameDelegate.GetGameHud();
    const float t = GetStepTime();
    switch (Step)
    {
    case 0:
        // The morning's first second, then the day intro.
        if (t > MORNING_SECONDS || IsSkipRequested())
        {
            NextStep();
            if (hud)
                hud->PlayDayIntro(1.0f);
        }
        break;
    case 1:
        NextStep();
        break;
    case 2:
        if (t > DAY_INTRO_SECONDS || IsSkipRequested())
        {
            NextStep();
            if (hud)
                hud->FlashDayFrame(1.0f);
        }
        break;
    case 3:
        if (t > DAY_FRAME_SECONDS || IsSkipRequested())
        {
            NextStep();
            if (hud)
            {
                // A returning scavenger's glide takes longest; the first
                // days fade in as the main parameters say.
                const uint32_t day = gOstrakGlobalState.CurrentDay;
                const float fade = BackFromScavenge       ? 9.0f
                                   : day == 0 || day == 1 ? gOstrakMainParams.FirstDayBeginFadeInTime
                                                          : 2.0f;
                hud->FadeOut(fade);
                if (BackFromScavenge)
                    hud->ShowContentContainer();
            }
            if (Flow)
                Flow->SwitchTo(OstrakGameFlow::STATE_SHELTER_DAY);
        }
        break;
    default:
        break;
    }
}
