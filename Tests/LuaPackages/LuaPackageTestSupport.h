// A Lua host opened as the engine opens it, with the test binding package,
// and short ways to run chunks and read the values of expressions.
#pragma once

#include <gtest/gtest.h>

#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "Core/GameConsole.h"
#include "Engine/Framework/LuaWrapper.h"

int tolua_BindingProbe_open(lua_State* L);

class LuaPackageTest : public testing::Test
{
protected:
    void SetUp() override
    {
        testing::internal::CaptureStderr();
        gLua.Init();
        tolua_BindingProbe_open(gLua.GetState());
        testing::internal::GetCapturedStderr();
        gLua.ResetErrorCounter();
    }
    void TearDown() override
    {
        testing::internal::CaptureStderr();
        gLua.Close();
        testing::internal::GetCapturedStderr();
    }

    lua_State* L() const { return gLua.GetState(); }

    // Runs the chunk through the host; true when it ran without error.
    // What it wrote to standard error goes to Errors.
    bool Run(const std::string& chunk)
    {
        testing::internal::CaptureStderr();
        const int ok = gLua.Execute(chunk.c_str());
        GameConsole::Flush();
        Errors = testing::internal::GetCapturedStderr();
        return ok == 1;
    }
    void MustRun(const std::string& chunk) { EXPECT_TRUE(Run(chunk)) << chunk << "\n" << Errors; }

    // The value of a Lua expression (evaluated directly, not through the host).
    double Number(const std::string& expression)
    {
        Eval(expression);
        const double value = lua_tonumber(L(), -1);
        lua_pop(L(), 1);
        return value;
    }
    bool Bool(const std::string& expression)
    {
        Eval(expression);
        const bool value = lua_toboolean(L(), -1) != 0;
        lua_pop(L(), 1);
        return value;
    }
    std::string String(const std::string& expression)
    {
        Eval(expression);
        const char* text = lua_tostring(L(), -1);
        const std::string value = text ? text : "<nil>";
        lua_pop(L(), 1);
        return value;
    }
    std::string Type(const std::string& expression) { return String("type(" + expression + ")"); }

    std::string Errors;

private:
    void Eval(const std::string& expression)
    {
        const std::string chunk = "return " + expression;
        if (luaL_loadstring(L(), chunk.c_str()) != 0 || lua_pcall(L(), 0, 1, 0) != 0)
        {
            ADD_FAILURE() << expression << ": " << lua_tostring(L(), -1);
            lua_pop(L(), 1);
            lua_pushnil(L());
        }
    }
};
