// LuaWrapper: replicated script methods and the replicated-property callback.
// ReplicateMethod swaps a class's method for a proxy that runs it here or
// packs its arguments into an MPMethodCall for the peer; both sides number
// the decorated methods in decoration order, and that number is all the wire
// carries. Game thread only.
#include <cstring>

#include <lauxlib.h>
#include <lua.h>

#include <tolua++.h>

#include "Core/GameConsole.h"
#include "Engine/Framework/LuaProfiler.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Multiplayer/MPMethodCall.h"
#include "Engine/Multiplayer/MultiplayerEngine.h"
#include "Engine/Multiplayer/Player.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityManager.h"
#include "LuaPackages/EntityQueryScriptFunctions.h"

namespace
{
// Registry keys shared by three functions: RegisterReplicateDecorator creates both entries,
// ReplicateMethod adds to them, and CallReplicatedMethod looks methods up by id. The registry
// keeps the stored functions alive and out of the scripts' globals.
const char* const REP_METHODS = "REP_METHODS__";
const char* const REP_METHODS_NEXT_ID = "REP_METHODS_NEXT_ID__";
// Does not count self: the proxy accepts up to nine stack values, self plus eight arguments.
const int MAX_SCRIPT_CALL_ARGUMENTS = 8;

// Also true for classes derived from the type, because tolua follows its table of base classes.
// The zero means that an absent value does not pass as a default.
bool IsUserType(lua_State* L, int index, const char* type)
{
    tolua_Error error;
    return tolua_isusertype(L, index, type, 0, &error) != 0;
}

// Packs the Lua value at index into the call; false, with the console line,
// when it cannot travel. The stack is left as it was.
bool ToMPMethodCallArg(lua_State* L, int index, MPMethodCall& call)
{
    // The actual type decides, without Lua's conversions, so the string "12" travels as a string
    // and not as a number.
    switch (lua_type(L, index))
    {
    case LUA_TNIL:
        return call.AddNil();
    case LUA_TBOOLEAN:
        return call.AddBool(lua_toboolean(L, index) != 0);
    // The wire carries a float, so large whole numbers can be rounded: 16777217 arrives as
    // 16777216.
    case LUA_TNUMBER:
        return call.AddFloat(static_cast<float>(lua_tonumber(L, index)));
    case LUA_TSTRING:
    {
        size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        // Strings of up to 254 bytes fit. A longer one fails without a message here, and the
        // proxy's own error line reports it. The length is passed along, so embedded zero bytes
        // survive.
        return length < 0xFF && call.AddString(text, uint32_t(length));
    }
    case LUA_TUSERDATA:
    {
        Entity* entity = nullptr;
        // The script-side entity pointer is tested before the plain classes because it has to be
        // resolved first. One that points to nothing is a valid argument and travels as the null
        // id.
        if (IsUserType(L, index, "LuaEntityPointer"))
        {
            const LuaEntityPointer* pointer = static_cast<const LuaEntityPointer*>(tolua_tousertype(L, index, nullptr));
            entity = pointer ? pointer->Get() : nullptr;
            if (!entity)
                return call.AddEntityId(NULL_ENTITY_MULTIPLAYER_ID);
        }
        else if (IsUserType(L, index, "Entity"))
            entity = static_cast<Entity*>(tolua_tousertype(L, index, nullptr));
        else if (IsUserType(L, index, "const Vector"))
        {
            // Vectors travel by value. Testing for the const name lets both const and plain
            // vectors through.
            const Vector* v = static_cast<const Vector*>(tolua_tousertype(L, index, nullptr));
            return v && call.AddVector(*v);
        }
        else
        {
            GameConsole::PrintError(4, "ToMPMethodCallArg - Replication argument is not an entity [type:%s]",
                                    tolua_typename(L, index));
            lua_pop(L, 1);  // tolua_typename pushes the name
            BR_ASSERT(false && "Replication argument is not an entity");
            return false;
        }
        // A userdata can outlive its object and then reads as null; it is sent as the null id and
        // does not fail the call.
        if (!entity)
            return call.AddEntityId(NULL_ENTITY_MULTIPLAYER_ID);
        // The peer finds an entity by its multiplayer id alone, so an entity outside the
        // multiplayer set cannot be named to it.
        if (!entity->IsMultiplayerEntity())
        {
            GameConsole::PrintError(4,
                                    "ToMPMethodCallArg - Cannot replicate non-multiplayer entity [name:%s] "
                                    "[luaclass:%s]",
                                    entity->GetNameText(), entity->GetLuaClassName());
            return false;
        }
        // An unassigned id has the same value as the null id. Sending it would turn a live entity
        // into a null one on the other side, so the call fails instead.
        if (entity->GetMultiplayerId() == NULL_ENTITY_MULTIPLAYER_ID)
        {
            GameConsole::PrintError(4,
                                    "ToMPMethodCallArg -  Cannot replicate multiplayer entity without assigned "
                                    "multiplayer Id [name:%s] [luaclass:%s]",
                                    entity->GetNameText(), entity->GetLuaClassName());
            return false;
        }
        return call.AddEntityId(uint16_t(entity->GetMultiplayerId()));
    }
    default:
        GameConsole::PrintError(4, "ToMPMethodCallArg - Replication argument is of unsupported type [type:%s]",
                                luaL_typename(L, index));
        BR_ASSERT(false && "Replication argument is of unsupported type");
        return false;
    }
}

// Pushes argument i of a checked call; false (with nil pushed) for an
// unknown kind.
bool PushMPMethodCallArg(lua_State* L, const MPMethodCall& call, uint32_t i)
{
    // Each case pushes exactly one value, nil included, so argument positions stay intact and the
    // count given to ProtectedCall matches the stack.
    switch (call.GetArgType(i))
    {
    case MPMETHODARG_NIL:
        lua_pushnil(L);
        return true;
    case MPMETHODARG_BOOL:
        lua_pushboolean(L, call.GetBool(i) ? 1 : 0);
        return true;
    case MPMETHODARG_FLOAT:
        lua_pushnumber(L, call.GetFloat(i));
        return true;
    case MPMETHODARG_VECTOR:
        // The script receives its own heap copy, which Lua's collector deletes. It may therefore
        // keep the vector after the call object is gone.
        tolua_pushusertype_and_takeownership(L, new Vector(call.GetVector(i)), "Vector");
        return true;
    case MPMETHODARG_STRING:
        lua_pushlstring(L, call.GetString(i), call.GetStringLength(i));
        return true;
    case MPMETHODARG_ENTITY:
    {
        const uint16_t id = call.GetEntityId(i);
        // The range test comes before the lookup, as the id is read from the call. An id that
        // finds no entity here becomes nil and still counts as success, so the method runs and has
        // to cope with nil.
        Entity* entity = id < MAX_MULTIPLAYER_ENTITIES ? gEntityManager.GetEntityByMID(id) : nullptr;
        if (!entity)
        {
            GameConsole::PrintWarning(4,
                                      "Tried to set entity pointer, but target entity could not be found [id:%d]. "
                                      "Setting NULL instead.",
                                      static_cast<int>(id));
            lua_pushnil(L);
            return true;
        }
        // This pushes onto the state of gLua and not through the L parameter, so L must be that
        // same state.
        gLua.PushEntity(entity);
        return true;
    }
    default:
        BR_ASSERT(false && "PushMPMethodCallArg - Unknown mp method arg type");
        GameConsole::PrintError(4, "PushMPMethodCallArg - Unknown type [type:%d]", static_cast<int>(call.GetArgType(i)));
        lua_pushnil(L);
        // The false result makes CallReplicatedMethod drop the whole call instead of running the
        // method with a wrong argument.
        return false;
    }
}

// The proxy that replaces a decorated method. Upvalues: to server, reliable,
// class name, the method's own function, is player class, id, method name,
// flags.
int ReplicatedMethodProxy(lua_State* L)
{
    // The indices must match the order in which ReplicateMethod pushes the eight upvalues. The
    // name pointers stay valid during the call because the closure holds the strings.
    const bool toServer = lua_toboolean(L, lua_upvalueindex(1)) != 0;
    const bool reliable = lua_toboolean(L, lua_upvalueindex(2)) != 0;
    const char* className = lua_tostring(L, lua_upvalueindex(3));
    const bool isPlayerClass = lua_toboolean(L, lua_upvalueindex(5)) != 0;
    const int id = static_cast<int>(lua_tonumber(L, lua_upvalueindex(6)));
    const char* methodName = lua_tostring(L, lua_upvalueindex(7));
    const uint32_t flags = static_cast<uint32_t>(lua_tonumber(L, lua_upvalueindex(8)));
    const int n = lua_gettop(L);
    if (!BR_CHECK(n < MAX_SCRIPT_CALL_ARGUMENTS + 1 && "n < MAX_SCRIPT_CALL_ARGUMENTS"))
        return 0;

    // Self decides which player the call belongs to: an entity gives its owner, a Player gives
    // itself.
    Entity* targetEntity = nullptr;
    Player* player = nullptr;
    if (n >= 1 && IsUserType(L, 1, "Entity"))
    {
        targetEntity = static_cast<Entity*>(tolua_tousertype(L, 1, nullptr));
        BR_ASSERT(targetEntity && "targetEntity");
        player = targetEntity ? targetEntity->GetPlayerOwner() : nullptr;
    }
    else if (n >= 1 && IsUserType(L, 1, "Player"))
        player = static_cast<Player*>(tolua_tousertype(L, 1, nullptr));
    else
        BR_ASSERT(false && "self is neither an Entity nor a Player");
    // This test comes before the choice between local and remote, so a method on an entity without
    // an owner does not run locally either.
    if (!player)
    {
        GameConsole::PrintError(4,
                                "LuaReplicateMethodDecorator - calling replicated method without player owner! "
                                "[function:%s:%s %d]",
                                className, methodName, id);
        return 0;
    }

    // Stays false for a method declared to the client: the proxy always sends those. A method
    // declared to the server runs here when this machine has authority over the entity or, with a
    // Player as self, when there is no multiplayer game or this is the server.
    bool runsHere = false;
    if (toServer)
    {
        if (targetEntity)
            runsHere = targetEntity->IsMultiplayerAuthority();
        else
            runsHere = !gMultiplayerEngine || !gMultiplayerEngine->IsMultiplayerGame() || gMultiplayerEngine->IsServer();
    }
    if (runsHere)
    {
        if (!(flags & REPLICATEMETHOD_NOLOG))
            GameConsole::Print(2, 7, "Calling replicated method %s:%s locally", className, methodName);
        // Slides the method's own function under the arguments: self, a, b becomes function, self,
        // a, b, and the call takes all n = 3 arguments.
        lua_pushvalue(L, lua_upvalueindex(4));
        lua_insert(L, 1);
        // The call is unprotected on purpose of keeping a plain method's behaviour: a script error
        // reaches the calling script. The call removes function and arguments, so whatever remains
        // on the stack is the result list.
        lua_call(L, n, LUA_MULTRET);
        return lua_gettop(L);
    }

    // The wire holds the id in one byte, so only ids 0 to 255 can be sent. A method with a higher
    // id can still run locally, since that path has already returned.
    if (!BR_CHECK(id >= 0 && id <= 0xFF && "methodID >= 0 && methodID <= 0xFF"))
        return 0;
    MPMethodCall call;
    call.MethodID = static_cast<uint8_t>(id);
    // A Player-class method leaves self out, because the receiver supplies the player. For other
    // classes self is the first packed argument: entity:Fire(3) packs the entity id and 3, while
    // player:Fire(3) packs just 3.
    const int first = isPlayerClass ? 2 : 1;
    for (int i = first; i <= n; ++i)
        if (!ToMPMethodCallArg(L, i, call))
        {
            // One argument that cannot be packed cancels the call, and nothing is sent. The
            // printed index counts from 0 at the first packed argument.
            GameConsole::PrintError(4,
                                    "LuaReplicateMethodDecorator - Error while retriving argument [function:%s:%s %d] "
                                    "[arg:%d] [type:%s]",
                                    className, methodName, id, i - first, luaL_typename(L, i));
            return 0;
        }
    if (!(flags & REPLICATEMETHOD_NOLOG))
        GameConsole::Print(2, 7, "Calling replicated method %s:%s remotely", className, methodName);
    // A remote call returns no values to the script, whether or not an engine was there to send
    // it.
    if (gMultiplayerEngine)
        gMultiplayerEngine->SendMethodCall(player, call, reliable);
    return 0;
}

// ReplicateMethod(class table, method name, to server, reliable [, flags]).
int ReplicateMethod(lua_State* L)
{
    const int n = lua_gettop(L);
    // The two direction and reliability arguments must be real booleans, such as the globals
    // toServer and reliable; numbers are refused.
    if (n < 4 || n > 5 || !lua_istable(L, 1) || lua_type(L, 2) != LUA_TSTRING || !lua_isboolean(L, 3) ||
        !lua_isboolean(L, 4))
        return luaL_error(L, "ReplicateMethod(class, name, toServer, reliable [, flags]) expected");
    lua_Number flags = 0;
    if (n == 5)
    {
        // The cast drops any fraction. Popping the value brings the stack back to four entries, so
        // the code below is the same with or without flags.
        flags = static_cast<lua_Number>(static_cast<int>(luaL_checknumber(L, 5)));
        lua_pop(L, 1);
    }
    // tolua keeps each class table in the registry as a key with the class name as its value, so
    // this lookup turns the table back into its name. A table that is no bound class gives nil and
    // raises the error below.
    lua_pushvalue(L, 1);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_type(L, -1) != LUA_TSTRING)
        return luaL_error(L, "First argument to ReplicateMethod is excepted to be a class table.");
    const int classNameIndex = lua_gettop(L);
    const char* className = lua_tostring(L, classNameIndex);
    const char* methodName = lua_tostring(L, 2);
    lua_pushvalue(L, 2);
    // This lookup honours metatables, so a method inherited from a base class is found too; the
    // proxy is then stored through the class given here.
    lua_gettable(L, 1);
    if (!lua_isfunction(L, -1))
        return luaL_error(L, "Field %s of class %s is not a function! It is a %s.", methodName, className,
                          luaL_typename(L, -1));
    // The name and the function stay at fixed stack positions until the end, which keeps className
    // valid and lets both be copied into the record and the closure.
    const int functionIndex = lua_gettop(L);
    const bool isPlayerClass = std::strcmp(className, "Player") == 0;

    // The id depends purely on how many methods were decorated before this one. Both sides must
    // therefore decorate the same methods in the same order, or an id would select a different
    // method on the peer.
    lua_getfield(L, LUA_REGISTRYINDEX, REP_METHODS_NEXT_ID);
    const int id = static_cast<int>(lua_tonumber(L, -1));
    lua_pop(L, 1);
    GameConsole::Print(1, 4, "Decorating replicated method %s of class %s with proxy method id %d", methodName,
                       className, id);

    // REP_METHODS__[id] = {function, is player class, flags, to server}
    lua_getfield(L, LUA_REGISTRYINDEX, REP_METHODS);
    // The key stays below the new record while its four fields are filled; the settable then takes
    // key and record and leaves the method table to be popped.
    lua_pushnumber(L, id);
    lua_createtable(L, 4, 0);
    lua_pushvalue(L, functionIndex);
    lua_rawseti(L, -2, 1);
    lua_pushboolean(L, isPlayerClass ? 1 : 0);
    lua_rawseti(L, -2, 2);
    lua_pushnumber(L, flags);
    lua_rawseti(L, -2, 3);
    lua_pushvalue(L, 3);
    lua_rawseti(L, -2, 4);
    lua_settable(L, -3);
    lua_pop(L, 1);

    // class[name] = proxy
    lua_pushvalue(L, 2);
    // From here the push order fixes upvalues 1 to 8 as the proxy reads them. The method name
    // pushed just before is not one of them: it is the key for the assignment.
    lua_pushvalue(L, 3);
    lua_pushvalue(L, 4);
    lua_pushvalue(L, classNameIndex);
    lua_pushvalue(L, functionIndex);
    lua_pushboolean(L, isPlayerClass ? 1 : 0);
    lua_pushnumber(L, id);
    lua_pushvalue(L, 2);
    lua_pushnumber(L, flags);
    // Takes the eight values off the stack and leaves the closure directly above the method name,
    // as the settable needs.
    lua_pushcclosure(L, ReplicatedMethodProxy, 8);
    lua_settable(L, 1);

    // The counter moves on last, so a decoration refused by one of the checks above uses up no id.
    lua_pushnumber(L, id + 1);
    lua_setfield(L, LUA_REGISTRYINDEX, REP_METHODS_NEXT_ID);
    return 0;
}
}  // namespace

void LuaWrapper::RegisterReplicateDecorator()
{
    if (!L)
        return;
    lua_pushboolean(L, 1);
    lua_setglobal(L, "toServer");
    lua_pushboolean(L, 0);
    lua_setglobal(L, "toClient");
    lua_pushboolean(L, 1);
    lua_setglobal(L, "reliable");
    lua_pushboolean(L, 0);
    lua_setglobal(L, "unreliable");
    lua_pushcfunction(L, ReplicateMethod);
    lua_setglobal(L, "ReplicateMethod");
    // A new table drops the old records, and the counter must restart with it so that ids and
    // records agree. Only the registry is reset: proxies already stored in class tables keep the
    // id they were made with.
    lua_newtable(L);
    lua_setfield(L, LUA_REGISTRYINDEX, REP_METHODS);
    lua_pushnumber(L, 0);
    lua_setfield(L, LUA_REGISTRYINDEX, REP_METHODS_NEXT_ID);
}

void LuaWrapper::CallReplicatedMethod(Player* player, const MPMethodCall* call)
{
    if (!L || !BR_CHECK(call))
        return;
    // Every exit below returns the stack to this height, whatever has been pushed by then.
    const int top = lua_gettop(L);
    lua_getfield(L, LUA_REGISTRYINDEX, REP_METHODS);
    if (lua_istable(L, -1))
        lua_rawgeti(L, -1, call->MethodID);
    else
        lua_pushnil(L);
    // An id without a record reads as nil, and so does any id when the method table itself is
    // absent; both end here.
    if (!lua_istable(L, -1))
    {
        GameConsole::PrintWarning(7,
                                  "Tried to call replicated method with id %d, but there is no methodinfo for this id "
                                  "(possibly malicious attack)",
                                  static_cast<int>(call->MethodID));
        BR_ASSERT(false && "no methodinfo for a replicated method id");
        lua_settop(L, top);
        return;
    }
    // Must come before the first argument is read, because PushMPMethodCallArg relies on a checked
    // call.
    if (!call->IsWithinBounds())
    {
        GameConsole::PrintError(7, "LuaWrapper::CallReplicatedMethod - malformed call of method %d dropped",
                                static_cast<int>(call->MethodID));
        lua_settop(L, top);
        return;
    }
    const int info = lua_gettop(L);
    // A call that came over the network must travel the way its method was
    // declared: a client receives only calls to the client, the server from
    // a remote player only calls to the server.
    lua_rawgeti(L, info, 4);
    const bool toServer = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    // On a client every call counts as received. On the server only those of a remote player do,
    // so a call for a local player skips the direction test.
    const bool received = gMultiplayerEngine && (gMultiplayerEngine->IsClient() ||
                                                 (gMultiplayerEngine->IsServer() && player && !player->IsLocal()));
    // With a received call the two values must agree. On a client IsServer is false, so a method
    // declared to the server is refused; on the server a method declared to the client is.
    if (received && toServer != gMultiplayerEngine->IsServer())
    {
        GameConsole::PrintError(7, "Replicated method %d refused: declared to the %s, received by the %s",
                                static_cast<int>(call->MethodID), toServer ? "server" : "client",
                                gMultiplayerEngine->IsServer() ? "server" : "client");
        lua_settop(L, top);
        return;
    }
    // Pushes function, player-class mark and flags in that order, which the indices -3 to -1 below
    // rely on.
    lua_rawgeti(L, info, 1);
    lua_rawgeti(L, info, 2);
    lua_rawgeti(L, info, 3);
    BR_ASSERT(lua_isfunction(L, -3) && lua_isboolean(L, -2) && lua_isnumber(L, -1));
    const bool isPlayerClass = lua_toboolean(L, -2) != 0;
    const uint32_t flags = static_cast<uint32_t>(lua_tonumber(L, -1));
    lua_pop(L, 2);  // the function stays
    // Self of a Player-class method is the player passed in, not something the call carries. For
    // other classes self arrives as argument 0, pushed by the loop.
    if (isPlayerClass)
        PushObjectAs(player, "Player");
    for (uint32_t i = 0; i < call->ArgumentNum; ++i)
        if (!PushMPMethodCallArg(L, *call, i))
        {
            GameConsole::PrintError(4,
                                    "LuaWrapper::CallReplicatedMethod - error while pushing argument [function:%d] "
                                    "[arg:%d]",
                                    static_cast<int>(call->MethodID), static_cast<int>(i + 1));
            lua_settop(L, top);
            return;
        }
    if (!(flags & REPLICATEMETHOD_NOLOG))
        GameConsole::Print(2, 7, "Calling received replicated method %d remotely %u", static_cast<int>(call->MethodID),
                           flags);
    // The profiler calls must stay paired around the protected call. A script error is reported by
    // ProtectedCall and not thrown, so the closing one is reached in that case too.
    LuaProfiler::BeforeEngineCall(L);
    // Counts the separately pushed self: a Player-class method with two packed arguments is called
    // with three, an entity method with two, its entity among them.
    ProtectedCall((isPlayerClass ? 1 : 0) + call->ArgumentNum, 0, "CallReplicatedMethod");
    LuaProfiler::AfterEngineCall(L);
    lua_settop(L, top);
}

void LuaWrapper::SetEntityReplicatedProperty(Entity* entity)
{
    if (!L || !BR_CHECK(entity && "entity"))
        return;
    const int top = lua_gettop(L);
    // Pushed without ownership: the collector must not delete an entity that the engine still
    // uses.
    if (!PushUserType(entity, entity->GetLuaClassName(), false))
    {
        GameConsole::PrintError(4, "LuaWrapper::SetEntityReplicatedProperty couldn't push entity on lua stack class:%s",
                                entity->GetLuaClassName());
        BR_ASSERT(false);
        lua_settop(L, top);
        return;
    }
    // The lookup goes through the userdata's metatable, so a callback defined by the entity's
    // class is found. Having none is normal and no error.
    lua_getfield(L, -1, "OnPropertiesReplicated");
    if (lua_isfunction(L, -1))
    {
        // The function lies on top of the entity, so the copy of index -2 becomes self, the single
        // argument.
        lua_pushvalue(L, -2);
        LuaProfiler::BeforeEngineCall(L);
        ProtectedCall(1, 0, "SetEntityReplicatedProperty - callback");
        LuaProfiler::AfterEngineCall(L);
    }
    // Also removes the original entity userdata and, when there was no callback, the value that
    // was found instead.
    lua_settop(L, top);
    BR_ASSERT(lua_gettop(L) == top && "currentTop == InitialTop + offset");
}
