/*
 * Drives one current flow state at a time: SwitchTo moves CurrentIndex between the slots of the
 * owned States array, Tick and PausedTick step the scene and then that state, and most other calls
 * are handed on to it. Slot 0 stays null and stands for no state, so callers of a state test the
 * pointer they looked up and not the index. Stop acts only after Init has set Started. The scene
 * is reached through two function pointers that can be replaced.
 */
#include "Ostrak/Flow/OstrakGameFlow.h"

#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Flow/OstrakFlowState.h"
#include "Ostrak/Flow/OstrakFlowStateAskForScavenge.h"
#include "Ostrak/Flow/OstrakFlowStateDayBegin.h"
#include "Ostrak/Flow/OstrakFlowStateScavenging.h"
#include "Ostrak/Flow/OstrakFlowStateShelterDay.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/UI/OstrakFlowStateEnding.h"
#include "Ostrak/UI/OstrakFlowStateWarStart.h"

bool (*OstrakGameFlow::SceneHasHome)() = &OstrakGameFlow::DefaultSceneHasHome;

bool OstrakGameFlow::DefaultSceneHasHome() { return gEntityManager.FindEntityByName("Home") != nullptr; }

void (*OstrakGameFlow::TickScene)(bool) = &OstrakGameFlow::DefaultTickScene;

void OstrakGameFlow::DefaultTickScene(bool paused)
{
    if (!gOstrakScene)
        return;
    if (paused)
        gOstrakScene->OnPauseTick();
    else
        gOstrakScene->Tick();
}

// Ownership passes to the flow even when the index is refused, so the caller must not use the
// state afterwards. Refusing 0 keeps the slot for no state null. A null state is accepted and
// leaves its slot empty.
void OstrakGameFlow::SetState(int index, OstrakFlowState* state)
{
    if (index <= 0 || index >= STATE_COUNT)
    {
        delete state;
        return;
    }
    // Replacing the current state drops the flow to no state without calling Leave on the old one;
    // otherwise the index would point at a state whose Enter never ran.
    if (CurrentIndex == index)
        CurrentIndex = STATE_NONE;
    delete States[index];
    States[index] = state;
    if (state)
        state->Attach(this, index);
}

OstrakGameFlow::OstrakGameFlow()
{
    States[STATE_WAR_START] = new OstrakFlowStateWarStart();
    States[STATE_DAY_BEGIN] = new OstrakFlowStateDayBegin();
    States[STATE_SHELTER_DAY] = new OstrakFlowStateShelterDay();
    States[STATE_ASK_FOR_SCAVENGE] = new OstrakFlowStateAskForScavenge();
    States[STATE_SCAVENGE_NIGHT] = new OstrakFlowStateScavenging();
    States[STATE_ENDING_DEFEAT] = new OstrakFlowStateEnding(false);
    States[STATE_ENDING_VICTORY] = new OstrakFlowStateEnding(true);
    for (int index = 1; index < STATE_COUNT; ++index)
        States[index]->Attach(this, index);
}

// The states are deleted without Leave; Stop has to come first when the current state must be left
// properly.
OstrakGameFlow::~OstrakGameFlow()
{
    for (OstrakFlowState*& state : States)
    {
        delete state;
        state = nullptr;
    }
}

void OstrakGameFlow::Init()
{
    for (OstrakFlowState* state : States)
        if (state)
            state->Init();
    Started = true;
}

void OstrakGameFlow::SwitchTo(int index)
{
    // Leave runs while CurrentIndex still names the old state, and Enter runs once it names the
    // new one, so a state that asks the flow for the current index gets its own in both.
    if (OstrakFlowState* current = States[CurrentIndex])
        current->Leave();
    // A negative index counts as no state too: -1 becomes 0, whose null slot skips Enter.
    CurrentIndex = index > 0 && index < STATE_COUNT ? index : STATE_NONE;
    if (OstrakFlowState* next = States[CurrentIndex])
        next->Enter();
    AtLocationOverride = false;
}

void OstrakGameFlow::Stop()
{
    if (Started)
        SwitchTo(STATE_NONE);
    // Cleared last, so IsRunning still answers true while the state leaves.
    Started = false;
}

void OstrakGameFlow::StartForScene()
{
    if (gOstrakGlobalState.Finished && gOstrakGlobalState.Victory)
        gOstrakGameDelegate.RequestState("Ending");
    if (SceneHasHome())
        SwitchTo(STATE_SCAVENGE_NIGHT);
    else
    {
        SwitchTo(STATE_ASK_FOR_SCAVENGE);
        // Must follow SwitchTo, which clears the override as its last step; set any earlier, it
        // would be lost.
        if (!OstrakGameDelegate::BinaryDataMode())
            AtLocationOverride = true;
    }
}

void OstrakGameFlow::Tick()
{
    // The pointer is taken before the scene steps. If that step switches the flow, the state
    // current at the start still gets this Tick, and the new one waits for the next.
    OstrakFlowState* current = States[CurrentIndex];
    if (!current || current->RunsScene())
        TickScene(false);
    if (current)
        current->Tick();
}

void OstrakGameFlow::PausedTick()
{
    OstrakFlowState* current = States[CurrentIndex];
    if (!current || current->RunsScene())
        TickScene(true);
    if (current)
        current->PausedTick();
}

bool OstrakGameFlow::IsAtLocation() const
{
    if (const OstrakFlowState* current = States[CurrentIndex])
        return current->IsAtLocation();
    return !SceneHasHome();
}

void OstrakGameFlow::SceneCreated()
{
    if (OstrakFlowState* current = States[CurrentIndex])
        current->SceneCreated();
}

void OstrakGameFlow::OnAppDeactivated()
{
    if (OstrakFlowState* current = States[CurrentIndex])
        current->OnAppDeactivated();
}

void OstrakGameFlow::SetCutsceneMode(bool cutscene)
{
    if (OstrakFlowState* current = States[CurrentIndex])
        current->SetCutsceneMode(cutscene);
}

void OstrakGameFlow::OnExitLocationAtNight()
{
    if (OstrakFlowState* current = States[CurrentIndex])
        current->OnExitLocationAtNight();
}

void OstrakGameFlow::OnExitLocationByDay()
{
    if (OstrakFlowState* current = States[CurrentIndex])
        current->OnExitLocationByDay();
}

void OstrakGameFlow::SkipDay()
{
    if (OstrakFlowState* current = States[CurrentIndex])
        current->SkipDay();
}

bool OstrakGameFlow::UsesDwellerInventories() const
{
    const OstrakFlowState* current = States[CurrentIndex];
    return current && current->UsesDwellerInventories();
}

bool OstrakGameFlow::TakesInput() const
{
    const OstrakFlowState* current = States[CurrentIndex];
    return current && current->BlocksGameInput();
}

bool OstrakGameFlow::IsDuringIntro() const
{
    const OstrakFlowState* current = States[CurrentIndex];
    return current && current->IsDuringIntro();
}

bool OstrakGameFlow::CanPause() const
{
    const OstrakFlowState* current = States[CurrentIndex];
    return current && current->CanPause();
}

bool OstrakGameFlow::CanOpenInGameMenu() const
{
    const OstrakFlowState* current = States[CurrentIndex];
    return current && current->CanOpenInGameMenu();
}
