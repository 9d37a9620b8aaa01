// OstrakGameStateMenu: the main-menu game state "Menu". Its panels join it
// with the game UI; from here a game is started in the "Game" state.
#pragma once

#include "Ostrak/Flow/OstrakGameStart.h"
#include "Ostrak/Flow/OstrakGameStates.h"

class OstrakGameStateMenu : public OstrakGameStateBase
{
public:
    explicit OstrakGameStateMenu(const char* name) : OstrakGameStateBase(name) {}
    // The overlay screen with the menu's panels, from the recipes under
    // "UI/Phones/" on phones and under "UI/" otherwise.
    void Init() override;
    // A game start asked for on the command line runs on the menu's first
    // step, as a press of the menu's buttons would.
    void Tick() override
    {
        OstrakGameStateBase::Tick();
        OstrakGameStart::RunPending();
    }
};
