#include "Ostrak/Flow/OstrakGameStates.h"

#include "Ostrak/Shelter/OstrakScene.h"

void OstrakGameStateGame::Tick()
{
    if (gOstrakScene)
        gOstrakScene->Tick();
}

void OstrakGameStateGame::BeginGame() { Flow.SwitchTo(OstrakGameFlow::STATE_SHELTER_DAY); }
