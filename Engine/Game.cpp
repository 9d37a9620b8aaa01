/*
 * Routes script calls to schedulers, handing each the current time of the clock it goes by. Two of
 * the schedulers are created and deleted here; the third belongs to the engine and is only
 * borrowed. Calls made before creation or after release are dropped, because each pointer is
 * tested before use.
 */
#include "Engine/Game.h"

#include "Engine/BrenilEngine.h"
#include "Engine/EngineTimer.h"
#include "Engine/ScriptScheduler.h"

Game gGame;

Game::~Game() { ReleaseScriptSchedulers(); }

void Game::CreateScriptSchedulers()
{
    if (!ScriptCallScheduler)
        ScriptCallScheduler = new ScriptScheduler();
    if (!GameplayScriptCallScheduler)
        GameplayScriptCallScheduler = new ScriptScheduler();
}

void Game::ReleaseScriptSchedulers()
{
    delete ScriptCallScheduler;
    // Null again, so the destructor's release after an explicit one deletes nothing, and a later
    // create makes a new scheduler.
    ScriptCallScheduler = nullptr;
    delete GameplayScriptCallScheduler;
    GameplayScriptCallScheduler = nullptr;
}

void Game::ScheduleScriptCall(const char* text, uint32_t flags, float delay)
{
    switch (flags & 12)
    {
    case SCRIPTCALL_GAMEPLAYTIME:
        if (GameplayScriptCallScheduler)
            GameplayScriptCallScheduler->ScheduleScript(nullptr, text, GameplayTimer.GetGameTime(), flags, delay);
        break;
    case SCRIPTCALL_SYSTEMTIME:
        if (ScriptScheduler* engine = gBrenilEngine.GetScriptCallScheduler())
            engine->ScheduleScript(nullptr, text, gEngineTimer.GetSystemTime(), flags, delay);
        break;
    default:
        if (ScriptCallScheduler)
            ScriptCallScheduler->ScheduleScript(nullptr, text, GameTimer.GetGameTime(), flags, delay);
        break;
    }
}

void Game::DeleteScriptCalls(const char* text)
{
    if (ScriptScheduler* engine = gBrenilEngine.GetScriptCallScheduler())
        engine->CancelScripts(nullptr, text);
    if (ScriptCallScheduler)
        ScriptCallScheduler->CancelScripts(nullptr, text);
}
