/*
 * Creates and deletes the engine's one script scheduler; both calls may be repeated, and the
 * release must come before the engine object is destroyed.
 */
#include "Engine/BrenilEngine.h"

#include "Core/Memory.h"
#include "Engine/ScriptScheduler.h"

BrenilEngine gBrenilEngine;

BrenilEngine::~BrenilEngine() { BR_ASSERT(!ScriptCallScheduler); }

void BrenilEngine::CreateScriptScheduler()
{
    if (!ScriptCallScheduler)
        ScriptCallScheduler = new ScriptScheduler();
}

void BrenilEngine::ReleaseScriptScheduler()
{
    delete ScriptCallScheduler;
    ScriptCallScheduler = nullptr;
}
