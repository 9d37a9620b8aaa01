#include "Engine/Framework/LuaWrapper.h"

#include <atomic>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#include <tolua++.h>

#include "Core/FileSystem.h"
#include "Engine/Framework/ScriptActivity.h"
#include "Engine/Framework/ScriptErrorObserver.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Framework/LuaMemory.h"
#include "Engine/Framework/LuaProfiler.h"
#include "Engine/Framework/Profiler.h"
#include "LuaPackages/LuaBindings.h"

LuaWrapper gLua;

namespace
{
const uint8_t kChannel = 4;

// Scripts run on doubles; the engine's interfaces take floats.
float NarrowToFloat(lua_Number value)
{
    if (value > FLT_MAX)
        return std::isinf(value) ? static_cast<float>(value) : FLT_MAX;
    if (value < -FLT_MAX)
        return std::isinf(value) ? static_cast<float>(value) : -FLT_MAX;
    return static_cast<float>(value);
}

// A preallocation hint from a script: whole, not negative, and small enough
// that a wrong number cannot exhaust memory (tables still grow past it).
int PreallocationCount(lua_Number value)
{
    if (!(value > 0))
        return 0;
    return value < (1 << 20) ? static_cast<int>(value) : (1 << 20);
}

const char* StatusText(int status)
{
    switch (status)
    {
    case LUA_ERRRUN: return "LUA_ERROR: error while running the chunk.";
    case LUA_ERRSYNTAX: return "LUA_ERROR: syntax error during pre-compilation.";
    case LUA_ERRMEM: return "LUA_ERROR: memory allocation error.";
    case LUA_ERRERR: return "LUA_ERROR: error while running _ERRORMESSAGE.";
    case LUA_ERRFILE: return "LUA_ERROR: error opening the file.";
    default: return "LUA_ERROR: unknown error.";
    }
}

int Breakpoint(lua_State*)
{
    BR_ASSERT(0);
    return 0;
}

int CreateHashTable(lua_State* L)
{
    tolua_Error error;
    if (!tolua_isnumber(L, 1, 0, &error))
    {
        tolua_error(L, "#ferror in function 'tcreate'.", &error);
        return 0;
    }
    lua_createtable(L, 0, PreallocationCount(lua_tonumber(L, 1)));
    return 1;
}

int CreateArrayTable(lua_State* L)
{
    tolua_Error error;
    if (!tolua_isnumber(L, 1, 0, &error))
    {
        tolua_error(L, "#ferror in function 'acreate'.", &error);
        return 0;
    }
    lua_createtable(L, PreallocationCount(lua_tonumber(L, 1)), 0);
    return 1;
}

struct CollectRequest
{
    bool Full;
    int StepSize;
};

int CollectGarbage(lua_State* L)
{
    const CollectRequest* request = static_cast<const CollectRequest*>(lua_touserdata(L, 1));
    if (request->Full)
        lua_gc(L, LUA_GCCOLLECT, 0);
    else
        lua_gc(L, LUA_GCSTEP, request->StepSize);
    return 0;
}

// Assignment to a class table ("function Class:Method() ... end"). The binding
// runtime's own handler forwards such an assignment to the handler of the
// class's grandparent, which for a class two levels deep calls itself again
// without end. Class tables store into themselves, or into a static
// variable's setter; assignments to objects go to the runtime's handler,
// kept as upvalue 1.
int ClassNewIndex(lua_State* L)
{
    if (lua_type(L, 1) != LUA_TTABLE)
    {
        lua_settop(L, 3);
        lua_pushvalue(L, lua_upvalueindex(1));
        lua_insert(L, 1);
        lua_call(L, 3, 0);
        return 0;
    }
    lua_settop(L, 3);
    if (lua_getmetatable(L, 1))
    {
        lua_pushstring(L, ".set");
        lua_rawget(L, -2);
        if (lua_istable(L, -1))
        {
            lua_pushvalue(L, 2);
            lua_rawget(L, -2);
            if (lua_iscfunction(L, -1))
            {
                lua_pushvalue(L, 1);
                lua_pushvalue(L, 3);
                lua_call(L, 2, 0);
                return 0;
            }
        }
        lua_settop(L, 3);
    }
    lua_rawset(L, 1);
    return 0;
}

// Whether a string key may read as a number to the runtime (digits, a sign,
// a point, blanks, "inf", "nan"): such a key goes the runtime's way. Method
// and field names start with a letter or '_'.
bool MayReadAsNumber(const char* key)
{
    const unsigned char c = static_cast<unsigned char>(key[0]);
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    return !letter || c == 'i' || c == 'I' || c == 'n' || c == 'N';
}

// Index of a bound object ("object.field", "object:Method()"). The runtime's
// handler (upvalue 1) first asks whether the key reads as a number, which for
// a method name parses the text as a number on every call, then looks in the
// object's own field table and along the class chain, each class table
// before its ".get" accessors. This handler takes the common case, a name
// found in the field table or in a class table, in the same order; a name
// that is an accessor, or found nowhere, and every other key or object go to
// the runtime's handler.
int ClassIndex(lua_State* L)
{
    if (lua_type(L, 1) == LUA_TUSERDATA && lua_type(L, 2) == LUA_TSTRING && !MayReadAsNumber(lua_tostring(L, 2)))
    {
        lua_settop(L, 2);
        lua_getfenv(L, 1);
        if (!lua_rawequal(L, -1, TOLUA_NOPEER))
        {
            lua_pushvalue(L, 2);
            lua_gettable(L, -2);
            if (!lua_isnil(L, -1))
                return 1;
        }
        lua_settop(L, 2);
        lua_pushvalue(L, 1);
        bool accessor = false;
        while (!accessor && lua_getmetatable(L, -1))
        {
            lua_remove(L, -2);  // stack: object key class
            lua_pushvalue(L, 2);
            lua_rawget(L, -2);
            if (!lua_isnil(L, -1))
                return 1;
            lua_pop(L, 1);
            lua_pushliteral(L, ".get");
            lua_rawget(L, -2);
            if (lua_istable(L, -1))
            {
                lua_pushvalue(L, 2);
                lua_rawget(L, -2);
                accessor = !lua_isnil(L, -1);
                lua_pop(L, 1);
            }
            lua_pop(L, 1);
        }
        lua_settop(L, 2);
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

// Puts the handler in place of the runtime's own for the event in every
// class metatable that still has the runtime's (read from the common class,
// or from the upvalue of a handler already put there).
void ReplaceClassHandler(lua_State* L, const char* event, lua_CFunction handler)
{
    luaL_getmetatable(L, "tolua_commonclass");
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        return;
    }
    lua_pushstring(L, event);
    lua_rawget(L, -2);
    lua_CFunction original = lua_tocfunction(L, -1);
    if (original == handler || !original)
    {
        lua_getupvalue(L, -1, 1);
        original = lua_tocfunction(L, -1);
        lua_pop(L, 1);
    }
    lua_pop(L, 2);
    if (!original || original == handler)
        return;

    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX))
    {
        if (lua_type(L, -2) == LUA_TSTRING && lua_istable(L, -1))
        {
            lua_pushstring(L, event);
            lua_rawget(L, -2);
            const bool runtimeHandler = lua_tocfunction(L, -1) == original;
            lua_pop(L, 1);
            if (runtimeHandler)
            {
                lua_pushstring(L, event);
                lua_pushcfunction(L, original);
                lua_pushcclosure(L, handler, 1);
                lua_rawset(L, -3);
            }
        }
        lua_pop(L, 1);
    }
}

// Puts ClassNewIndex and ClassIndex in every class metatable that still has
// the runtime's handlers; run after classes are declared.
void RepairClassAssignment(lua_State* L)
{
    ReplaceClassHandler(L, "__newindex", ClassNewIndex);
    ReplaceClassHandler(L, "__index", ClassIndex);
}

// The userdata of a bound object stores the object's address.
void ForgetUserdata(lua_State* L, int ubox, void* object)
{
    lua_pushlightuserdata(L, object);
    lua_rawget(L, ubox);
    if (lua_isuserdata(L, -1) && !lua_islightuserdata(L, -1))
    {
        *static_cast<void**>(lua_touserdata(L, -1)) = nullptr;
        lua_pushvalue(L, TOLUA_NOPEER);
        lua_setfenv(L, -2);
    }
    lua_pop(L, 1);
    lua_pushlightuserdata(L, object);
    lua_pushnil(L);
    lua_rawset(L, ubox);
}
}  // namespace

LuaWrapper::~LuaWrapper() { BR_ASSERT(L==NULL); }

void LuaWrapper::Init()
{
    BR_ASSERT(!L);
    if (L)
        return;
    GameConsole::Print(1, kChannel, "Initializing LUA wrapper...");
    ErrorCounter = 0;

    L = lua_newstate(LuaAllocate, nullptr);
    if (!L)
    {
        GameConsole::PrintError(kChannel, "LUA: %s", StatusText(LUA_ERRMEM));
        return;
    }
    lua_atpanic(L, LuaPanic);
    lua_pushstring(L, "_ERRORMESSAGE");
    ErrorMessageName = luaL_ref(L, LUA_REGISTRYINDEX);

    lua_gc(L, LUA_GCSTOP, 0);
    const luaL_Reg libraries[] = {
        {"", luaopen_base},  // with coroutines
        {LUA_TABLIBNAME, luaopen_table},
        {LUA_STRLIBNAME, luaopen_string},
        {LUA_MATHLIBNAME, luaopen_math},
        {LUA_DBLIBNAME, luaopen_debug},
    };
    for (const luaL_Reg& library : libraries)
    {
        lua_pushcfunction(L, library.func);
        lua_pushstring(L, library.name);
        lua_call(L, 1, 0);
    }

    lua_pushboolean(L, 1);
    lua_setglobal(L, "_LUA5");
    lua_pushstring(L, "_BRENIL_ENGINE_LUA_CLASSES_");
    lua_setglobal(L, "BRENIL_LUA_CLASS_KEY");
    OpenBitLib(L);

    lua_gc(L, LUA_GCRESTART, 0);
    lua_gc(L, LUA_GCSETPAUSE, GCPause);
    lua_gc(L, LUA_GCSETSTEPMUL, GCStepMultiplier);

    RegisterReplicateDecorator();
    LuaBindings::OpenAll(L);
    RepairClassAssignment(L);
    LuaBindings::PublishEngineGlobals(L);
    RegisterGlobalFunctions();
    GameConsole::Print(1, kChannel, "done.");
}

void LuaWrapper::RegisterGlobalFunctions()
{
    lua_register(L, "breakpoint", Breakpoint);
    lua_register(L, "tcreate", CreateHashTable);
    lua_register(L, "acreate", CreateArrayTable);
}

void LuaWrapper::Close()
{
    if (!L)
        return;
    GameConsole::Print(1, kChannel, "Closing LUA wrapper");
    lua_close(L);
    L = nullptr;
}

void LuaWrapper::GarbageCollect(bool full)
{
    if (!L)
        return;
    gProfiler.StartTimer(PROFILE_LUAGCTIME, PROFILERTHREAD_GAME);
    const int before = lua_gc(L, LUA_GCCOUNT, 0);
    // Finalizers run during collection; an error in one must not escape.
    CollectRequest request = {full, GCStepSize};
    const int status = lua_cpcall(L, CollectGarbage, &request);
    if (status != 0)
    {
        ReportError(status, "GarbageCollect", true);
        ++ErrorCounter;
    }
    const int after = lua_gc(L, LUA_GCCOUNT, 0);
    gProfiler.SetValue(PROFILE_LUAMEM, PROFILERTHREAD_GAME, static_cast<float>(after));
    gProfiler.Accumulate(PROFILE_LUAGCMEM, PROFILERTHREAD_GAME, static_cast<float>(before - after));
    gProfiler.StopTimer(PROFILE_LUAGCTIME, PROFILERTHREAD_GAME);
}

namespace
{
// Published only when the outermost call starts and ends (plain stores, no
// read-modify-write on the call path).
std::atomic<bool> gScriptRunning{false};
std::atomic<uint32_t> gScriptCallsBegun{0};
thread_local int tScriptDepth = 0;
}  // namespace

void ScriptActivity::Enter()
{
    if (tScriptDepth++ == 0)
    {
        gScriptCallsBegun.store(gScriptCallsBegun.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        gScriptRunning.store(true, std::memory_order_relaxed);
    }
}

void ScriptActivity::Leave()
{
    if (--tScriptDepth == 0)
        gScriptRunning.store(false, std::memory_order_relaxed);
}

bool ScriptActivity::IsRunning() { return gScriptRunning.load(std::memory_order_relaxed); }

uint32_t ScriptActivity::GetCallsBegun() { return gScriptCallsBegun.load(std::memory_order_relaxed); }

int LuaWrapper::ProtectedCall(int argCount, int resultCount, const char* name)
{
    const int function = lua_gettop(L) - argCount;
    // The handler's name is kept interned in the registry: no hashing per call.
    // Read raw: the binding runtime's index handler on the globals table would
    // otherwise run for every call in which the scripts define no handler.
    lua_rawgeti(L, LUA_REGISTRYINDEX, ErrorMessageName);
    lua_rawget(L, LUA_GLOBALSINDEX);
    int handler = 0;
    if (lua_isfunction(L, -1))
    {
        lua_insert(L, function);
        handler = function;
    }
    else
        lua_pop(L, 1);

    ScriptActivity::Enter();
    const int status = lua_pcall(L, argCount, resultCount, handler);
    ScriptActivity::Leave();
    if (handler)
        lua_remove(L, handler);
    if (status == 0)
        return 1;
    ReportError(status, name, handler == 0);
    ++ErrorCounter;
    return 0;
}

namespace
{
std::atomic<ScriptErrorObserver> gScriptErrorObserver{nullptr};
}  // namespace

void SetScriptErrorObserver(ScriptErrorObserver observer) { gScriptErrorObserver.store(observer); }

// The error value is on top of the stack; it is popped.
void LuaWrapper::ReportError(int status, const char* name, bool handlerStep)
{
    GameConsole::PrintError(kChannel, "LUA: error in '%s'", name ? name : "?");
    GameConsole::PrintError(kChannel, "%s", StatusText(status));
    if (ScriptErrorObserver observer = gScriptErrorObserver.load())
        if (lua_type(L, -1) == LUA_TSTRING)
            observer(name ? name : "?", lua_tostring(L, -1));
    if (handlerStep && lua_type(L, -1) == LUA_TSTRING)
    {
        lua_getglobal(L, "_ERRORMESSAGE");
        if (lua_isfunction(L, -1))
        {
            lua_pushvalue(L, -2);
            if (lua_pcall(L, 1, 0, 0) != 0)
            {
                const char* text = lua_tostring(L, -1);
                GameConsole::PrintError(kChannel, "Lua msg:%s", text ? text : "?");
                lua_pop(L, 1);
            }
        }
        else
            lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

int LuaWrapper::Execute(const char* text)
{
    if (!L || !BR_CHECK(text))
        return 0;
    const int status = luaL_loadbuffer(L, text, std::strlen(text), text);
    if (status != 0)
    {
        ReportError(status, text, true);
        return 0;
    }
    return ProtectedCall(0, 0, text);
}

namespace
{
// Script sources are text; no script of the game comes near this.
const uint32_t MAX_SCRIPT_FILE_SIZE = 16 * 1024 * 1024;

struct ScriptSource
{
    FileReader& Reader;
    uint32_t Left;
    bool Failed;
    char Block[16384];
};

// lua_load's reader: the next block of the file, or null at its end; a
// block that does not read ends the chunk and marks the load failed.
const char* ReadScriptBlock(lua_State*, void* data, size_t* size)
{
    ScriptSource& source = *static_cast<ScriptSource*>(data);
    *size = 0;
    if (!source.Left || source.Failed)
        return nullptr;
    const uint32_t n = source.Left < sizeof(source.Block) ? source.Left : static_cast<uint32_t>(sizeof(source.Block));
    if (!source.Reader.Read(source.Block, n))
    {
        source.Failed = true;
        return nullptr;
    }
    source.Left -= n;
    *size = n;
    return source.Block;
}
}  // namespace

int LuaWrapper::ExecuteFile(const char* fileName, const char* directory, bool reportMissing)
{
    BR_ASSERT(fileName);
    if (!L || !fileName)
        return 0;
    FileReader reader(fileName, "lua", directory, 0);
    if (!reader.IsOpen())
    {
        if (reportMissing)
        {
            if (directory)
                GameConsole::PrintError(kChannel, "Cannot load script file: %s/%s.lua", directory, fileName);
            else
                GameConsole::PrintError(kChannel, "Cannot load script file: %s.lua", fileName);
        }
        return 0;
    }

    GameConsole::Print(1, kChannel, "Loading script file: %s.lua", fileName);
    if (!reader.FitsReader(MAX_SCRIPT_FILE_SIZE))
    {
        GameConsole::PrintError(kChannel, "LUA: error in '%s'", fileName);
        GameConsole::PrintError(kChannel, "%s", StatusText(LUA_ERRFILE));
        ++ErrorCounter;
        return 0;
    }
    // The chunk is read block by block as the parser asks, never whole.
    ScriptSource source{reader, reader.GetSize(), false, {}};
    int status = lua_load(L, ReadScriptBlock, &source, fileName);
    if (status == 0 && source.Failed)
    {
        lua_pop(L, 1);
        status = LUA_ERRFILE;
    }
    int result = 0;
    if (status == LUA_ERRFILE)
    {
        GameConsole::PrintError(kChannel, "LUA: error in '%s'", fileName);
        GameConsole::PrintError(kChannel, "%s", StatusText(LUA_ERRFILE));
        ++ErrorCounter;
    }
    else if (status != 0)
    {
        ReportError(status, fileName, true);
        ++ErrorCounter;
    }
    else
        result = ProtectedCall(0, 0, fileName);
    return result;
}

int LuaWrapper::CallGlobalFunction(const char* name, int argCount, int resultCount)
{
    if (!L || !BR_CHECK(name && argCount >= 0 && argCount <= lua_gettop(L)))
        return 0;
    lua_getglobal(L, name);
    if (!lua_isfunction(L, -1))
    {
        lua_pop(L, argCount + 1);
        return 0;
    }
    lua_insert(L, -(argCount + 1));
    return ProtectedCall(argCount, resultCount, name);
}

int LuaWrapper::ExecuteStaticFunction(const char* className, const char* functionName, int argCount, int resultCount)
{
    if (!L || !BR_CHECK(className && functionName && argCount >= 0 && argCount <= lua_gettop(L)))
        return 0;
    luaL_getmetatable(L, className);
    if (lua_istable(L, -1))
    {
        lua_getfield(L, -1, functionName);
        lua_remove(L, -2);
    }
    if (!lua_isfunction(L, -1))
    {
        lua_pop(L, argCount + 1);
        return 0;
    }
    lua_insert(L, -(argCount + 1));
    return ProtectedCall(argCount, resultCount, "ExecuteStaticFunction");
}

// An engine object whose class no script defines is asked again on every
// call (a visitor's item action, every frame): the first call of each class
// and method is reported, the rest are not. The set lives in the state's
// registry, so it goes with the state.
static bool IsFirstUnknownClassCall(lua_State* L, const char* className, const char* methodName)
{
    lua_getfield(L, LUA_REGISTRYINDEX, "_BRENIL_UNKNOWN_CLASS_CALLS_");
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setfield(L, LUA_REGISTRYINDEX, "_BRENIL_UNKNOWN_CLASS_CALLS_");
    }
    lua_pushfstring(L, "%s.%s", className ? className : "(null)", methodName);
    lua_pushvalue(L, -1);
    lua_rawget(L, -3);
    const bool first = lua_isnil(L, -1);
    lua_pop(L, 1);
    if (first)
    {
        lua_pushboolean(L, 1);
        lua_rawset(L, -3);
    }
    else
        lua_pop(L, 1);
    lua_pop(L, 1);
    return first;
}

int LuaWrapper::CallClassMethod(int argCount, int resultCount, void* object, const char* className,
                                const char* methodName)
{
    if (!L || !BR_CHECK(methodName && argCount >= 0 && argCount <= lua_gettop(L)))
        return 0;
    if (!BR_CHECK(object))
    {
        lua_pop(L, argCount);
        return 0;
    }

    LuaProfiler::BeforeEngineCall(L);
    if (!PushUserType(object, className, false))
    {
        lua_pop(L, argCount + 1);
        if (IsFirstUnknownClassCall(L, className, methodName))
            GameConsole::PrintError(kChannel, "Unknown LUA class %s in a call to %s method",
                                    className ? className : "(null)", methodName);
        LuaProfiler::AfterEngineCall(L);
        return 0;
    }
    lua_getfield(L, -1, methodName);
    if (!lua_isfunction(L, -1))
    {
        GameConsole::PrintError(kChannel, "Variable \"%s\" is not function but %s in %s class", methodName,
                                luaL_typename(L, -1), className);
        lua_pop(L, argCount + 2);
        LuaProfiler::AfterEngineCall(L);
        return 0;
    }
    // args..., self, method -> method, self, args...
    lua_insert(L, -(argCount + 2));
    lua_insert(L, -(argCount + 1));
    const int result = ProtectedCall(argCount + 1, resultCount, methodName);
    LuaProfiler::AfterEngineCall(L);
    return result;
}

void LuaWrapper::ProfilerCommand(const char* text) { LuaProfiler::Command(L, text); }

void LuaWrapper::RegisterClass(const char* name, const char* baseName)
{
    if (!L || !BR_CHECK(name && *name))
        return;
    luaL_getmetatable(L, name);
    const bool taken = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (taken)
        return;
    tolua_usertype(L, name);
    tolua_beginmodule(L, nullptr);
    tolua_cclass(L, name, name, baseName ? baseName : "", nullptr);
    tolua_endmodule(L);
    RepairClassAssignment(L);
}

bool LuaWrapper::PushUserType(void* object, const char* className, bool owned)
{
    if (className)
        luaL_getmetatable(L, className);
    else
        lua_pushnil(L);
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        lua_pushnil(L);
        return false;
    }
    lua_pop(L, 1);
    if (!object)
        lua_pushnil(L);
    else if (owned)
        tolua_pushusertype_and_takeownership(L, object, className);
    else
        tolua_pushusertype(L, object, className);
    return true;
}

void LuaWrapper::PushBool(bool value)
{
    if (L)
        lua_pushboolean(L, value ? 1 : 0);
}

void LuaWrapper::PushInt(int value)
{
    if (L)
        lua_pushnumber(L, static_cast<lua_Number>(value));
}

void LuaWrapper::PushFloat(float value)
{
    if (L)
        lua_pushnumber(L, static_cast<lua_Number>(value));
}

void LuaWrapper::PushUnsigned(unsigned value)
{
    if (L)
        lua_pushnumber(L, static_cast<lua_Number>(value));
}

void LuaWrapper::PushString(const char* text)
{
    if (!L)
        return;
    if (text)
        lua_pushstring(L, text);
    else
        lua_pushnil(L);
}

void LuaWrapper::PushObjectAs(void* object, const char* className)
{
    if (!L)
        return;
    if (!object)
    {
        lua_pushnil(L);
        return;
    }
    const bool bound = PushUserType(object, className, false);
    BR_ASSERT_INFO(bound, className);
}

void LuaWrapper::PushOwnedObject(void* object, const char* className)
{
    if (!L)
        return;
    if (!object)
    {
        lua_pushnil(L);
        return;
    }
    const bool bound = PushUserType(object, className, true);
    BR_ASSERT_INFO(bound, className);
}

float LuaWrapper::GetNumber(int index)
{
    if (!L)
        return 0;
    BR_ASSERT(lua_isnumber(L, index));
    return NarrowToFloat(lua_tonumber(L, index));
}

bool LuaWrapper::GetBool(int index)
{
    if (!L)
        return false;
    BR_ASSERT(lua_isboolean(L, index));
    return lua_toboolean(L, index) != 0;
}

const DynArray<float>& LuaWrapper::GetFloatArray(int index)
{
    FloatArray.Clear();
    if (!L || !lua_istable(L, index))
        return FloatArray;
    const int table = (index > 0 || index <= LUA_REGISTRYINDEX) ? index : lua_gettop(L) + index + 1;
    const size_t length = lua_objlen(L, table);
    const int tableSize = length < 0x7FFFFFFF ? static_cast<int>(length) : 0x7FFFFFFF;
    // The length operator can name a border far past the elements that exist.
    const int reserve = tableSize < 4096 ? tableSize : 4096;
    if (reserve > FloatArray.GetMaxSize())
        FloatArray.SetMaxSize(reserve);
    for (int i = 1; i > 0; ++i)
    {
        lua_rawgeti(L, table, i);
        if (lua_isnil(L, -1))
        {
            lua_pop(L, 1);
            break;
        }
        FloatArray.Add(NarrowToFloat(lua_tonumber(L, -1)));
        lua_pop(L, 1);
    }
    const DynArray<float>& result = FloatArray;
    BR_ASSERT(result.Size() == tableSize);
    return result;
}

void LuaWrapper::NewTable(int arraySize, int hashSize)
{
    if (L)
        lua_createtable(L, arraySize > 0 ? arraySize : 0, hashSize > 0 ? hashSize : 0);
}

int LuaWrapper::GetTop() { return L ? lua_gettop(L) : 0; }

void LuaWrapper::RawSetI(int tableIndex, int n)
{
    if (L && BR_CHECK(lua_gettop(L) >= 1 && lua_istable(L, tableIndex)))
        lua_rawseti(L, tableIndex, n);
}

void LuaWrapper::Pop(int n)
{
    if (L && BR_CHECK(n >= 0 && n <= lua_gettop(L)))
        lua_pop(L, n);
}

void LuaWrapper::ReleaseObject(void* object, const char* className)
{
    if (!L || !object || !className)
        return;
    luaL_getmetatable(L, className);
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        return;
    }
    // A class hierarchy shares one userdata cache, kept in its classes'
    // metatables; classes outside any hierarchy use the registry's.
    lua_pushstring(L, "tolua_ubox");
    lua_rawget(L, -2);
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        lua_pushstring(L, "tolua_ubox");
        lua_rawget(L, LUA_REGISTRYINDEX);
    }
    if (lua_istable(L, -1))
        ForgetUserdata(L, lua_gettop(L), object);
    lua_pop(L, 2);

    // An owned object that is released must not be collected a second time.
    lua_pushstring(L, "tolua_gc");
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1))
    {
        lua_pushlightuserdata(L, object);
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

namespace
{
void DescribeValue(lua_State* L, int index, char* buffer, size_t size)
{
    tolua_Error error;
    if (lua_isuserdata(L, index) && !lua_islightuserdata(L, index))
    {
        // Only a bound Vector or Matrix is read through its pointer.
        const bool isVector = tolua_isusertype(L, index, "Vector", 0, &error) != 0;
        const bool isMatrix = !isVector && tolua_isusertype(L, index, "Matrix", 0, &error) != 0;
        const float* v = (isVector || isMatrix) ? static_cast<const float*>(tolua_tousertype(L, index, nullptr)) : nullptr;
        if (v && isVector)
            std::snprintf(buffer, size, "[%f %f %f %f]", v[0], v[1], v[2], v[3]);
        else if (v && isMatrix)
            std::snprintf(buffer, size, "[%f %f %f %f],[%f %f %f %f],[%f %f %f %f],[%f %f %f %f]", v[0], v[1], v[2],
                          v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12], v[13], v[14], v[15]);
        else
            std::snprintf(buffer, size, "<unsupported yet>");
        return;
    }
    switch (lua_type(L, index))
    {
    case LUA_TSTRING:
    case LUA_TNUMBER:
    {
        lua_pushvalue(L, index);
        const char* text = lua_tostring(L, -1);
        std::snprintf(buffer, size, "%s", text ? text : "");
        lua_pop(L, 1);
        break;
    }
    case LUA_TBOOLEAN: std::snprintf(buffer, size, "%s", lua_toboolean(L, index) ? "true" : "false"); break;
    default: std::snprintf(buffer, size, "<unsupported yet>"); break;
    }
}
}  // namespace

void LuaWrapper::DumpLuaStackToConsole()
{
    if (!L)
        return;
    GameConsole::Print(3, kChannel, "Lua stack dump:");
    char line[4096];
    lua_Debug ar;
    for (int level = 0; lua_getstack(L, level, &ar); ++level)
    {
        lua_getinfo(L, "nSl", &ar);
        std::snprintf(line, sizeof(line), "(%d) %s: %s:%s %s [line: %d] [defined: %d]\n", level, ar.what ? ar.what : "",
                      ar.namewhat ? ar.namewhat : "", ar.short_src, ar.name ? ar.name : "?", ar.currentline,
                      ar.linedefined);
        GameConsole::Print(3, kChannel, "%s", line);
        for (int i = 1;; ++i)
        {
            const char* name = lua_getlocal(L, &ar, i);
            if (!name)
                break;
            char value[1024];
            DescribeValue(L, lua_gettop(L), value, sizeof(value));
            std::snprintf(line, sizeof(line), "\t(%d) %s - type %s - value %s\n", i, name, luaL_typename(L, -1), value);
            GameConsole::Print(3, kChannel, "%s", line);
            lua_pop(L, 1);
        }
    }
}
