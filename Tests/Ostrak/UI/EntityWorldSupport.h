// UI tests that need game entities: the Lua host with the game package and
// empty entity hooks, and the entity manager over a small world.
#pragma once

#include <gtest/gtest.h>

#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityManager.h"
#include "LuaPackages/LuaBindings.h"

namespace PanelTest
{
inline void OpenEntityWorld()
{
    testing::internal::CaptureStderr();
    gLua.Init();
    // A world the sample managers started goes first: the manager is
    // initialised once between clears.
    gEntityManager.Clear();
    gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
    LuaBindings::OpenGame(gLua.GetState());
    gLua.RegisterClass("OstrakGameEntity", "CompoundEntity");
    gLua.Execute("for _, name in ipairs({'FirstTimeInit', 'Init', 'AfterInit', 'Update', 'Deinit'}) do\n"
                 "  OstrakGameEntity[name] = function(self) end\n"
                 "end\n");
    testing::internal::GetCapturedStderr();
}

inline void CloseEntityWorld()
{
    testing::internal::CaptureStderr();
    gEntityManager.Clear();
    gLua.Close();
    testing::internal::GetCapturedStderr();
}
}  // namespace PanelTest
