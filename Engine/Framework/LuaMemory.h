// The memory allocator and the panic handler that the Lua host installs in
// its state.
#pragma once

#include <cstddef>

struct lua_State;

// The Lua runtime's allocation function. Every block comes from the counted
// allocation and every call is timed and counted by the profiler
// ("LuaAllocTime", "LuaAllocNum"); a resize is a new block, a copy and a
// release. When no memory is left the old block stays valid: a grow returns
// null, a shrink keeps the old block (the runtime relies on shrinks not failing).
void* LuaAllocate(void* userData, void* block, size_t oldSize, size_t newSize);

// Errors outside any protected call end up here: logs "LUA panic: %s!!!" and
// reports the assertion; the runtime then ends the program.
int LuaPanic(lua_State* L);
