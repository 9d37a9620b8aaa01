// OstrakGameStateMenu: the main-menu game state "Menu". Its panels join it
// with the game UI; from here a game is started in the "Game" state.
#pragma once

#include "Ostrak/Flow/OstrakGameStates.h"

class OstrakGameStateMenu : public OstrakGameStateBase
{
public:
    explicit OstrakGameStateMenu(const char* name) : OstrakGameStateBase(name) {}
};
