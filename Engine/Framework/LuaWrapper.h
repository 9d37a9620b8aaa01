// The Lua host: the single Lua state of the game thread and the only way
// engine and game code reach Lua. Every call into Lua is protected; script
// errors are logged on channel 4, counted, and reported by the call's result,
// never propagated. Game thread only.
//
// Calling convention: push the arguments with the push operations, then call;
// a call that fails leaves nothing of its own on the stack; results, when
// asked for, stay on the stack for the caller to read and pop.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"

class Entity;
class Player;
struct MPMethodCall;

struct lua_State;

class LuaWrapper
{
public:
    LuaWrapper() = default;
    // Reports "L==NULL" when the state was not closed.
    ~LuaWrapper();

    LuaWrapper(const LuaWrapper&) = delete;
    LuaWrapper& operator=(const LuaWrapper&) = delete;

    // Opens the state with the engine's allocator, the base (with coroutines),
    // table, string, math and debug libraries, "bitlib", the binding packages
    // and the engine globals.
    void Init();
    void Close();
    // One incremental step of GCStepSize KB of work, or a full collection.
    void GarbageCollect(bool full);

    bool IsOpen() const { return L != nullptr; }
    lua_State* GetState() const { return L; }

    // Each returns 1 on success, 0 on failure or when no state exists.
    // The chunk is named by its own text.
    int Execute(const char* text);
    // Runs "<directory>/<fileName>.lua" through the file system.
    int ExecuteFile(const char* fileName, const char* directory, bool reportMissing);
    int CallGlobalFunction(const char* name, int argCount, int resultCount);
    // A function stored in a bound class's metatable.
    int ExecuteStaticFunction(const char* className, const char* functionName, int argCount, int resultCount);
    // The method of the named Lua class, with the object pushed as self.
    int CallClassMethod(int argCount, int resultCount, void* object, const char* className, const char* methodName);
    // The same with the class the object names itself (GetLuaClassName).
    template <typename T>
    int CallEntityMethod(T* object, const char* methodName, int argCount, int resultCount)
    {
        return CallClassMethod(argCount, resultCount, object, object ? object->GetLuaClassName() : nullptr, methodName);
    }
    // Declares a script class derived from a bound class, so that engine
    // objects can be bound to classes that scripts define. Nothing when the
    // name is taken.
    void RegisterClass(const char* name, const char* baseName);

    // Values; nothing (or a zero value) without a state.
    void PushBool(bool value);
    void PushInt(int value);
    void PushFloat(float value);
    void PushUnsigned(unsigned value);
    void PushString(const char* text);  // nil for null
    template <typename T>
    void PushEntity(T* object)
    {
        PushObjectAs(object, object ? object->GetLuaClassName() : nullptr);
    }
    // nil for null, and nil for a class that is not bound.
    void PushObjectAs(void* object, const char* className);
    // The userdata owns the object: the class's collector deletes it.
    void PushOwnedObject(void* object, const char* className);

    float GetNumber(int index);
    bool GetBool(int index);
    // The numbers t[1], t[2], ... up to the first nil of the table at index;
    // one array owned by the host, emptied at each call.
    const DynArray<float>& GetFloatArray(int index);

    void NewTable(int arraySize, int hashSize);
    int GetTop();
    void RawSetI(int tableIndex, int n);
    void Pop(int n);

    // Forgets the object's userdata (its entry in the userdata cache of its
    // Lua class and its peer table), so that a later push makes a fresh one;
    // scripts that still hold the old userdata read it as a null object.
    void ReleaseObject(void* object, const char* className);
    template <typename T>
    void ReleaseObject(T* object)
    {
        if (object)
            ReleaseObject(static_cast<void*>(object), object->GetLuaClassName());
    }

    // Logs "Lua stack dump:" and every call level with its locals (severity 3, channel 4).
    void DumpLuaStackToConsole();

    void ResetErrorCounter() { ErrorCounter = 0; }
    int GetErrorCount() const { return ErrorCounter; }
    void IncErrorCounter() { ++ErrorCounter; }

    // Hands a command to the script profiler ("grab", "grabOneTick", "report",
    // "reportLuaTable"; anything else stops it).
    void ProfilerCommand(const char* text);

    static void OpenBitLib(lua_State* state);
    void ReportMemoryStats() {}
    // ---- Replicated script methods (LuaWrapperReplication.cpp).
    // Sets toServer, toClient, reliable, unreliable and ReplicateMethod, an
    // empty method table in the registry and the next proxy id 0.
    void RegisterReplicateDecorator();
    // The same again: decorated methods are forgotten, ids restart at 0.
    void ResetReplication() { RegisterReplicateDecorator(); }
    // Runs a received call: its method's own function with the arguments
    // (after the player for a Player-class method). Nothing for an id that
    // no method was decorated with.
    void CallReplicatedMethod(Player* player, const MPMethodCall* call);
    // The entity's script callback "OnPropertiesReplicated", if it has one.
    void SetEntityReplicatedProperty(Entity* entity);

private:
    int ProtectedCall(int argCount, int resultCount, const char* name);
    void ReportError(int status, const char* name, bool handlerStep);
    // Pushes the object as a userdata of the class; pushes nil and answers
    // false when the class is not bound.
    bool PushUserType(void* object, const char* className, bool owned);
    void RegisterGlobalFunctions();

    lua_State* L = nullptr;
    int GCPause = 200;
    int GCStepMultiplier = 100;
    int GCStepSize = 15;  // KB of work per incremental step
    int ErrorCounter = 0;
    int ErrorMessageName = 0;  // registry reference of the string "_ERRORMESSAGE"
    DynArray<float> FloatArray;
};

extern LuaWrapper gLua;
