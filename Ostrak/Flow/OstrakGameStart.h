// A game start asked for before the menu exists (the Linux host's
// --new-game [SCENARIO] and --continue). The host files the request before
// the game thread starts; the "Menu" state runs it when it is entered, doing
// what the menu's two buttons do: begin the game in the "Game" state, then
// switch to the town's scene, whose script requests the "Game" state.
#pragma once

#include <string>

namespace OstrakGameStart
{
enum Kind
{
    NONE = 0,
    NEW_GAME = 1,
    CONTINUE = 2,
};

// Files the request (any thread, before the game thread runs); the scenario
// is copied (null or empty: a random one).
void Request(Kind kind, const char* scenario);
Kind GetPendingKind();
// Game thread: runs and forgets a pending request; false when there was none
// or the "Game" state does not exist, or when it names a scenario the data
// does not hold: that request is refused (the log names the scenarios
// there are) and nothing begins.
bool RunPending();
// Any thread: why the last request was refused ("" when none was), for the
// host that filed it to end its run.
std::string GetRefusal();
}  // namespace OstrakGameStart
