/*
 * Holds at most one request to start a game and runs it later on the game thread. Request writes
 * the scenario name first and publishes the kind last; RunPending takes the kind in an atomic
 * exchange before it reads the name, so one request runs at most once. An unknown scenario name
 * leaves a refusal text, guarded by its own mutex, for GetRefusal to return.
 */
#include "Ostrak/Flow/OstrakGameStart.h"

#include <atomic>
#include <mutex>
#include <string>

#include "Core/GameConsole.h"
#include "Engine/Framework/Game.h"
#include "Ostrak/Data/OstrakScenariosConfig.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameSetup.h"
#include "Ostrak/Flow/OstrakGameStates.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/QVOstrakGamerProfile.h"

namespace
{
std::atomic<int> gPendingKind{OstrakGameStart::NONE};
// Has no lock: the release store to gPendingKind publishes it, so it must not be written while
// RunPending may be reading it.
std::string gPendingScenario;
std::mutex gRefusalMutex;
std::string gRefusal;

// "A, B, C": the scenarios the data holds.
std::string ListScenarios()
{
    std::string names;
    for (const OstrakScenarioDef& scenario : gOstrakScenariosConfig.Scenarios)
    {
        if (!scenario.Name.GetText())
            continue;
        if (!names.empty())
            names += ", ";
        names += scenario.Name.GetText();
    }
    return names.empty() ? "none" : names;
}
}  // namespace

std::string OstrakGameStart::GetRefusal()
{
    std::lock_guard<std::mutex> lock(gRefusalMutex);
    return gRefusal;
}

void OstrakGameStart::Request(Kind kind, const char* scenario)
{
    gPendingScenario = scenario ? scenario : "";
    {
        std::lock_guard<std::mutex> lock(gRefusalMutex);
        gRefusal.clear();
    }
    gPendingKind.store(kind, std::memory_order_release);
}

OstrakGameStart::Kind OstrakGameStart::GetPendingKind()
{
    return static_cast<Kind>(gPendingKind.load(std::memory_order_acquire));
}

bool OstrakGameStart::RunPending()
{
    // The request is taken before the checks, so one that fails below is gone and a second call
    // returns false.
    const Kind kind = static_cast<Kind>(gPendingKind.exchange(NONE, std::memory_order_acq_rel));
    if (kind == NONE)
        return false;
    OstrakGameStateBase* state = gOstrakGameDelegate.FindGameState(NameString("Game"));
    if (!state || !state->IsInGame())
        return false;
    OstrakGameStateGame* game = static_cast<OstrakGameStateGame*>(state);
    if (kind == NEW_GAME && !gPendingScenario.empty() &&
        !gOstrakScenariosConfig.FindScenario(NameString(gPendingScenario.c_str())))
    {
        const std::string refusal = "no scenario \"" + gPendingScenario + "\"; the scenarios are: " + ListScenarios();
        GameConsole::PrintError(4, "Game start refused: %s", refusal.c_str());
        std::lock_guard<std::mutex> lock(gRefusalMutex);
        gRefusal = refusal;
        return false;
    }
    // "Continue" applies the logged-in profile's saved game; without one
    // (or with one that does not read) the game begins anew, as the menu's
    // survive button does for a profile without a save.
    GameConsole::Print(1, 4, "Game start: %s %s", kind == CONTINUE ? "continue" : "new game",
                       gPendingScenario.c_str());
    OstrakGameSetup setup;
    // A null name means no chosen scenario; CONTINUE passes null even when a name was filed.
    setup.Setup(NameString(kind == NEW_GAME && !gPendingScenario.empty() ? gPendingScenario.c_str() : nullptr));
    game->BeginGame(kind != CONTINUE, &setup);
    // Read only after BeginGame, which restarts the global state this name belongs to; without a
    // town no scene switch is asked for.
    const char* town = gOstrakGlobalState.TownName.GetText();
    if (town)
        gGame.SwitchScene(town, 0, 255, nullptr);
    return true;
}
