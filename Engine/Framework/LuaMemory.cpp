/*
 * Supplies the Lua state's allocator, which charges its time and block count to the game thread's
 * profiler, and the handler for errors that no protected call caught.
 */
#include "Engine/Framework/LuaMemory.h"

#include <cstring>

extern "C" {
#include <lua.h>
}

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Framework/Profiler.h"

void* LuaAllocate(void*, void* block, size_t oldSize, size_t newSize)
{
    gProfiler.StartTimer(PROFILE_LUAALLOCTIME, PROFILERTHREAD_GAME);
    void* result = nullptr;
    if (newSize > 0)
    {
        gProfiler.Accumulate(PROFILE_LUAALLOCNUM, PROFILERTHREAD_GAME, 1.0f);
        result = CountedMalloc(newSize);
        if (result && block)
        {
            // Only the smaller size is copied: growing from 40 to 100 bytes copies 40, shrinking
            // from 100 to 40 also copies 40.
            std::memcpy(result, block, oldSize < newSize ? oldSize : newSize);
            MemoryFree(block);
        }
        else if (!result && block && newSize <= oldSize)
            result = block;
    }
    else if (block)
        MemoryFree(block);
    gProfiler.StopTimer(PROFILE_LUAALLOCTIME, PROFILERTHREAD_GAME);
    return result;
}

int LuaPanic(lua_State* L)
{
    const char* text = lua_tostring(L, -1);
    // An error value such as a table has no text, hence the fallback.
    GameConsole::PrintError(4, "LUA panic: %s!!!\n", text ? text : "?");
    BR_ASSERT_INFO(false, "LUA panic!");
    return 0;
}
