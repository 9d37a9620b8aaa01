// Value conversions of the generated Lua binders. The binding generator's
// output is rewritten at build time to call these in place of its own C
// casts (see RewriteBindings.lua), so that every binder converts numbers,
// objects and the object of a method the same way:
//  - a number from Lua is narrowed to float first (scripts work in single
//    precision), then truncated toward zero for an integer parameter; a value
//    beyond a 32-bit parameter's range gives the nearest bound, a negative one
//    0 for an unsigned parameter, NaN gives 0; a byte (or 16-bit) parameter
//    takes the low bits of the saturated signed 32-bit value; a float
//    parameter beyond the float range gives the largest float of its sign;
//  - an omitted argument takes its declared default exactly, unrounded;
//  - a number pushed to Lua passes through a float;
//  - an object argument of a foreign class reads as null; a method's object
//    that is nil, released or of a foreign class raises a Lua error naming the
//    function; an object needed by reference that reads as null raises one;
//  - an index type checks its range and raises a Lua error outside it;
//  - an object that Lua owns is collected as its class decides (Collect).
#pragma once

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}
#include <tolua++.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

// The scripts' name for a pointer to 16-bit text characters.
typedef char16_t unichar;

namespace BindingSupport
{
// A Lua number as the engine reads it: single precision, saturated at the
// largest finite float; infinities and NaN pass through.
inline float NarrowToFloat(double value)
{
    if (value > static_cast<double>(FLT_MAX))
        return std::isinf(value) ? static_cast<float>(value) : FLT_MAX;
    if (value < -static_cast<double>(FLT_MAX))
        return std::isinf(value) ? static_cast<float>(value) : -FLT_MAX;
    return static_cast<float>(value);
}

inline int32_t ToInt32(double value)
{
    const float f = NarrowToFloat(value);
    if (std::isnan(f))
        return 0;
    if (f >= 2147483648.0f)
        return INT32_MAX;
    if (f <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(f);
}

inline uint32_t ToUInt32(double value)
{
    const float f = NarrowToFloat(value);
    if (std::isnan(f) || f <= 0.0f)
        return 0;
    if (f >= 4294967296.0f)
        return UINT32_MAX;
    return static_cast<uint32_t>(f);
}

inline int64_t ToInt64(double value)
{
    const float f = NarrowToFloat(value);
    if (std::isnan(f))
        return 0;
    if (f >= 9223372036854775808.0f)
        return INT64_MAX;
    if (f <= -9223372036854775808.0f)
        return INT64_MIN;
    return static_cast<int64_t>(f);
}

inline uint64_t ToUInt64(double value)
{
    const float f = NarrowToFloat(value);
    if (std::isnan(f) || f <= 0.0f)
        return 0;
    if (f >= 18446744073709551616.0f)
        return UINT64_MAX;
    return static_cast<uint64_t>(f);
}

// An index parameter of a binder: 0 to Count - 1, anything else a Lua error.
template <int Count>
struct Index
{
    int Value;
    constexpr operator int() const { return Value; }
};

template <typename T>
struct IsIndex : std::false_type
{
};
template <int Count>
struct IsIndex<Index<Count>> : std::true_type
{
};

template <typename T>
struct NumberReader
{
    static T Read(lua_State*, double value)
    {
        if constexpr (std::is_enum<T>::value)
        {
            typedef typename std::underlying_type<T>::type U;
            return static_cast<T>(NumberReader<U>::Read(nullptr, value));
        }
        else if constexpr (std::is_same<T, bool>::value)
        {
            return value != 0.0;
        }
        else if constexpr (std::is_floating_point<T>::value)
        {
            return static_cast<T>(NarrowToFloat(value));
        }
        else if constexpr (sizeof(T) == 8)
        {
            return static_cast<T>(std::is_signed<T>::value ? static_cast<uint64_t>(ToInt64(value)) : ToUInt64(value));
        }
        else if constexpr (sizeof(T) == 4)
        {
            if constexpr (std::is_signed<T>::value)
                return static_cast<T>(ToInt32(value));
            else
                return static_cast<T>(ToUInt32(value));
        }
        else
        {
            // Bytes and 16-bit values: the low bits of the saturated int32.
            return static_cast<T>(static_cast<uint32_t>(ToInt32(value)) & ((1u << (8 * sizeof(T))) - 1u));
        }
    }
};

template <int Count>
struct NumberReader<Index<Count>>
{
    static Index<Count> Read(lua_State* L, double value)
    {
        const int32_t i = ToInt32(value);
        if (i < 0 || i >= Count)
            luaL_error(L, "index %d out of range 0..%d", static_cast<int>(i), Count - 1);
        return Index<Count>{static_cast<int>(i)};
    }
};

// The generated reader of a number argument: the declared default, exactly,
// when the argument is absent; else the converted number.
template <typename T, typename D>
inline T ToNumber(lua_State* L, int narg, D def)
{
    if (lua_gettop(L) < std::abs(narg))
    {
        if constexpr (IsIndex<T>::value)
            return NumberReader<T>::Read(L, static_cast<double>(def));
        else
            return static_cast<T>(def);
    }
    return NumberReader<T>::Read(L, lua_tonumber(L, narg));
}

// An element of a number array argument: index of the table at lo, its
// default when the element is nil.
template <typename T, typename D>
inline T ToFieldNumber(lua_State* L, int lo, int index, D def)
{
    lua_pushnumber(L, index);
    lua_gettable(L, lo);
    const T value = lua_isnil(L, -1) ? static_cast<T>(def) : NumberReader<T>::Read(L, lua_tonumber(L, -1));
    lua_pop(L, 1);
    return value;
}

// Every number a binder pushes passes through a float.
template <typename T>
inline void PushNumber(lua_State* L, T value)
{
    float f;
    if constexpr (std::is_enum<T>::value)
        f = static_cast<float>(static_cast<typename std::underlying_type<T>::type>(value));
    else if constexpr (std::is_floating_point<T>::value)
        f = NarrowToFloat(static_cast<double>(value));
    else
        f = static_cast<float>(value);
    lua_pushnumber(L, static_cast<lua_Number>(f));
}

template <typename T, typename = void>
struct HasLuaClassName : std::false_type
{
};
template <typename T>
struct HasLuaClassName<T, std::void_t<decltype(std::declval<const T&>().GetLuaClassName())>> : std::true_type
{
};

inline bool IsClassRegistered(lua_State* L, const char* name)
{
    luaL_getmetatable(L, name);
    const bool registered = lua_istable(L, -1);
    lua_pop(L, 1);
    return registered;
}

// An object result: nil for null; an object that names its own Lua class
// (entities, UI elements) goes under that class when it is registered, any
// other under the class the function declares.
template <typename T>
inline void PushObject(lua_State* L, T* object, const char* type)
{
    const char* name = type;
    if constexpr (HasLuaClassName<T>::value)
    {
        if (object)
        {
            const char* own = object->GetLuaClassName();
            if (own && *own && IsClassRegistered(L, own))
                name = own;
        }
    }
    tolua_pushusertype(L, const_cast<void*>(static_cast<const void*>(object)), name);
}

// An element of a number array result.
template <typename T>
inline void PushFieldNumber(lua_State* L, int lo, int index, T value)
{
    lua_pushnumber(L, index);
    PushNumber(L, value);
    lua_settable(L, lo);
}

// Whether the value at narg is a userdata of exactly the class type: the
// common case, decided by one metatable comparison before the runtime's full
// test of derived classes, const forms and tables holding an instance.
inline bool IsExactUserType(lua_State* L, int narg, const char* type)
{
    if (!lua_isuserdata(L, narg) || !lua_getmetatable(L, narg))
        return false;
    luaL_getmetatable(L, type);
    const bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return same;
}

// The runtime's usertype test with that fast path: a T object passes for T
// and for const T without the walk through the class chain.
inline int IsUserTypeTest(lua_State* L, int narg, const char* type, int def, tolua_Error* error)
{
    if (IsExactUserType(L, narg, type))
        return 1;
    if (std::strncmp(type, "const ", 6) == 0 && IsExactUserType(L, narg, type + 6))
        return 1;
    return tolua_isusertype(L, narg, type, def, error);
}

inline bool IsUserType(lua_State* L, int narg, const char* type)
{
    tolua_Error error;
    return IsUserTypeTest(L, narg, type, 0, &error) != 0;
}

// An object argument: null when absent (the default), nil, or not of the
// class (or a derived class, or a table holding one in ".c_instance").
inline void* ToUserType(lua_State* L, int narg, void* def, const char* type)
{
    if (lua_gettop(L) < std::abs(narg))
        return def;
    if (lua_isnil(L, narg) || !IsUserType(L, narg, type))
        return nullptr;
    return tolua_tousertype(L, narg, nullptr);
}

// The object of a method: a Lua error naming the function when it is nil,
// released or of a foreign class.
inline void* ToSelf(lua_State* L, const char* type, const char* function)
{
    // The class test turns down nil and an absent object itself; the object's
    // address is then read straight from its userdata.
    void* self = nullptr;
    if (IsUserType(L, 1, type))
    {
        void* box = lua_touserdata(L, 1);
        self = box ? *static_cast<void**>(box) : nullptr;
    }
    if (!self)
        luaL_error(L, "invalid 'self' in function '%s'", function);
    return self;
}

// The same in a variant of an overload chain, whose tests have already
// accepted the values (nil included where the test allows it).
inline void* ToTestedUserType(lua_State* L, int narg, void* def) { return tolua_tousertype(L, narg, def); }

inline void* ToTestedSelf(lua_State* L, const char* function)
{
    void* self = tolua_tousertype(L, 1, nullptr);
    if (!self)
        luaL_error(L, "invalid 'self' in function '%s'", function);
    return self;
}

// An object the operation takes by reference: it must be there.
template <typename T>
inline T* NotNull(lua_State* L, T* object, const char* name)
{
    if (!object)
        luaL_error(L, "argument '%s' is nil or not of its class", name);
    return object;
}

template <typename T, typename = void>
struct HasLuaCollector : std::false_type
{
};
template <typename T>
struct HasLuaCollector<T, std::void_t<decltype(T::CollectLuaObject(std::declval<T*>()))>> : std::true_type
{
};

// The collector of an object that Lua owns: a class that decides how its
// objects go (static CollectLuaObject) is asked; any other is deleted.
template <typename T>
inline void Collect(T* object)
{
    if constexpr (HasLuaCollector<T>::value)
        T::CollectLuaObject(object);
    else
        delete object;
}
// A 16-bit text argument: the light userdata that LuaUnicodeString's
// GetUnicharPtr gives or a unichar usertype; nil reads as null and an absent
// argument takes the default. Anything else is a Lua error, so a foreign
// object is never read as characters.
inline const unichar* ToUnichar(lua_State* L, int narg, const void* def)
{
    if (lua_gettop(L) < std::abs(narg))
        return static_cast<const unichar*>(def);
    if (lua_isnil(L, narg))
        return nullptr;
    if (lua_islightuserdata(L, narg))
        return static_cast<const unichar*>(lua_touserdata(L, narg));
    if (IsUserType(L, narg, "const unichar"))
        return static_cast<const unichar*>(tolua_tousertype(L, narg, nullptr));
    luaL_error(L, "argument %d: a unichar pointer (LuaUnicodeString:GetUnicharPtr) expected, got %s", narg,
               luaL_typename(L, narg));
    return nullptr;
}

// A script's delete: the object leaves the collector's list of objects Lua
// owns (tolua++'s own delete leaves it there, so collection would delete it
// again), then goes as its collector would send it.
template <typename T>
inline void DeleteFromLua(lua_State* L, T* object)
{
    lua_pushstring(L, "tolua_gc");
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1))
    {
        lua_pushlightuserdata(L, static_cast<void*>(object));
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
    Collect(object);
}
}  // namespace BindingSupport

// Index types named in the binding packages.
typedef BindingSupport::Index<4> VectorIndex;
typedef BindingSupport::Index<3> ExtentIndex;
typedef BindingSupport::Index<8> CornerIndex;
