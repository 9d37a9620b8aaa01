// The application core object. This holds its clocks and the script calls
// scheduled on them; scripts and entities schedule through it.
#pragma once

#include <cstdint>

#include "Engine/GameTimer.h"

class ScriptScheduler;

class Game
{
public:
    Game() = default;
    ~Game();

    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // The game and gameplay schedulers live from Game::Init to Game::Close.
    void CreateScriptSchedulers();
    void ReleaseScriptSchedulers();

    // Picks the clock by flags AND 12: SCRIPTCALL_GAMEPLAYTIME the gameplay
    // scheduler, SCRIPTCALL_SYSTEMTIME the engine's scheduler on the engine
    // timer, anything else the game scheduler. Nothing when that scheduler
    // does not exist.
    void ScheduleScriptCall(const char* text, uint32_t flags, float delay);
    // Cancels the text in the engine's and the game's scheduler (not in the
    // gameplay scheduler).
    void DeleteScriptCalls(const char* text);

    ::GameTimer GameTimer;
    ::GameTimer GameplayTimer;
    ::GameTimer SmoothGameTimer;
    ::GameTimer SmoothGameplayTimer;
    ScriptScheduler* ScriptCallScheduler = nullptr;          // owned
    ScriptScheduler* GameplayScriptCallScheduler = nullptr;  // owned
    float FrameTimeScale = 1.0f;  // the time multiplier used for this frame
    uint32_t SubStepIndex = 0;    // index of the current logic sub-step
};

extern Game gGame;
