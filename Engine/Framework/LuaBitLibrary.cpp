// "bitlib": integer bit operations for scripts. Arguments are truncated toward
// zero to signed 64-bit integers (NaN reads as 0, values beyond the range as
// the nearest end of it); results go back as single-precision numbers, so
// bits beyond the float's 24-bit mantissa are rounded away.
#include <cmath>
#include <cstdint>
#include <limits>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "Engine/Framework/LuaWrapper.h"

namespace
{
int64_t ToInteger(lua_Number value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 9223372036854775808.0)
        return std::numeric_limits<int64_t>::max();
    if (value < -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

int64_t Arg(lua_State* L, int index) { return ToInteger(luaL_checknumber(L, index)); }

uint32_t ShiftCount(lua_State* L, int index) { return static_cast<uint32_t>(static_cast<uint64_t>(Arg(L, index)) & 63u); }

int PushSigned(lua_State* L, int64_t value)
{
    lua_pushnumber(L, static_cast<lua_Number>(static_cast<float>(value)));
    return 1;
}

int PushUnsigned(lua_State* L, uint64_t value)
{
    lua_pushnumber(L, static_cast<lua_Number>(static_cast<float>(value)));
    return 1;
}

int BitNot(lua_State* L) { return PushSigned(L, ~Arg(L, 1)); }

int IntegerModulo(lua_State* L)
{
    const int64_t a = Arg(L, 1);
    const int64_t b = Arg(L, 2);
    if (b == 0)
        return PushSigned(L, a);
    if (b == -1)
        return PushSigned(L, 0);
    return PushSigned(L, a % b);
}

int BitAnd(lua_State* L)
{
    int64_t result = Arg(L, 1);
    for (int i = 2, n = lua_gettop(L); i <= n; ++i)
        result &= Arg(L, i);
    return PushSigned(L, result);
}

int BitOr(lua_State* L)
{
    int64_t result = Arg(L, 1);
    for (int i = 2, n = lua_gettop(L); i <= n; ++i)
        result |= Arg(L, i);
    return PushSigned(L, result);
}

int BitXor(lua_State* L)
{
    int64_t result = Arg(L, 1);
    for (int i = 2, n = lua_gettop(L); i <= n; ++i)
        result ^= Arg(L, i);
    return PushSigned(L, result);
}

int ShiftLeft(lua_State* L)
{
    const uint64_t a = static_cast<uint64_t>(Arg(L, 1));
    return PushSigned(L, static_cast<int64_t>(a << ShiftCount(L, 2)));
}

int ShiftRight(lua_State* L)
{
    const uint64_t a = static_cast<uint64_t>(Arg(L, 1));
    return PushUnsigned(L, a >> ShiftCount(L, 2));
}

int ShiftRightArithmetic(lua_State* L)
{
    const int64_t a = Arg(L, 1);
    const uint32_t n = ShiftCount(L, 2);
    // Shift the complement of a negative value so that only defined shifts run.
    return PushSigned(L, a < 0 ? ~((~a) >> n) : a >> n);
}

int BitChange(lua_State* L)
{
    const int64_t a = Arg(L, 1);
    const int64_t b = Arg(L, 2);
    const int64_t c = Arg(L, 3);
    return PushUnsigned(L, static_cast<uint32_t>(static_cast<uint64_t>((a & ~c) | b) & 0xFFFFFFFFu));
}

const luaL_Reg kBitLib[] = {
    {"bnot", BitNot},
    {"imod", IntegerModulo},
    {"band", BitAnd},
    {"bor", BitOr},
    {"bxor", BitXor},
    {"lshift", ShiftLeft},
    {"rshift", ShiftRight},
    {"arshift", ShiftRightArithmetic},
    {"bchg", BitChange},
    {nullptr, nullptr},
};
}  // namespace

void LuaWrapper::OpenBitLib(lua_State* L)
{
    luaL_register(L, "bitlib", kBitLib);
    lua_pop(L, 1);
}
