// InGameEntitiyInitializer: script initialisation of entities created while
// the game runs, in numbered passes. Every entity of one creation burst gets
// "OnInit"(0) before any gets "OnInit"(1), and so on up to its template's pass
// count. Also carries the "OnNetInit" and "OnNetDestroy" notifications. One
// global object, game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/SafePointer.h"

class Entity;

class InGameEntitiyInitializer
{
public:
    // Opens a burst when none is open; true only for the outermost caller,
    // which calls RunPasses when it has finished creating.
    static bool Begin();
    // Queues an entity created during the burst; runs at once the passes the
    // others have already had.
    static void AddEntity(Entity* entity);
    // Sweeps the passes over the queued entities, then closes the burst.
    static void RunPasses();
    static void OnNetInit(Entity* entity);
    static void OnNetDestroy(Entity* entity);

    static bool IsActive();

    // How a script method is called: pass >= 0 is passed as the one argument,
    // a negative pass calls without arguments. Through the Lua host by default.
    typedef void (*ScriptCallFunction)(Entity* entity, const char* method, int32_t pass);
    static void SetScriptCall(ScriptCallFunction call);
};
