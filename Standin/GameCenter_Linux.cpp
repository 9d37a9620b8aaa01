// Linux stand-in for Game Center: no service, so no player is ever signed in.
#include "iPhone/GameCenter.h"

bool GameCenter::IsAuthenticated() { return false; }

void GameCenter::OpenMatchmakingUI(bool) {}
