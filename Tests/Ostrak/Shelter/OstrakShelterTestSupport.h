// What the shelter and scene tests share: a Lua state with the game bindings
// and an "OstrakGameEntity" class whose script methods do nothing, an empty
// entity manager over the shelter's box, the shelter's cells at one world
// unit while a test runs, and walk links given in a room's unit box. The
// tear-down destroys the scene, the entities and the Lua state and restores
// what the set-up changed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Core/GameConsole.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityManager.h"
#include "LuaPackages/LuaBindings.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Entities/OstrakRoomWalkLink.h"
#include "Ostrak/Shelter/OstrakScene.h"

namespace ShelterTest
{
// The console's lines written while `run` ran.
template <class F>
std::string ConsoleOf(F run)
{
    testing::internal::CaptureStderr();
    run();
    GameConsole::Flush();
    return testing::internal::GetCapturedStderr();
}

// A walk link from (x0, z0) to (x1, z1) of a room's unit box, at mid-height.
inline OstrakRoomWalkLink Link(float x0, float z0, float x1, float z1, uint32_t type, uint32_t mask = 0,
                               bool mandatory = false)
{
    OstrakRoomWalkLink link;
    link.LinkFrom = Vector(x0, 0.5f, z0, 0.0f);
    link.LinkTo = Vector(x1, 0.5f, z1, 0.0f);
    link.Type = type;
    link.Mask = mask;
    link.Mandatory = mandatory;
    return link;
}

class WorldFixture : public testing::Test
{
protected:
    void SetUp() override { StartWorld(); }
    void TearDown() override { StopWorld(); }

    // `moreMethods`: further do-nothing script methods of the game entity,
    // each quoted and after a comma (", 'OnDayBegin'").
    void StartWorld(const char* moreMethods = "")
    {
        testing::internal::CaptureStderr();
        gLua.Init();
        gEntityManager.Clear();
        gEntityManager.Init(BoundingBox4(Vector(-256, -25, -256, 1), Vector(256, 200, 256, 1)), 16.0f);
        testing::internal::GetCapturedStderr();
        LuaBindings::OpenGame(gLua.GetState());
        gLua.RegisterClass("OstrakGameEntity", "CompoundEntity");
        const std::string script = "for _, name in ipairs({'FirstTimeInit', 'Init', 'AfterInit', 'Update', 'Deinit'" +
                                   std::string(moreMethods) +
                                   "}) do\n"
                                   "  OstrakGameEntity[name] = function(self) end\n"
                                   "end\n";
        ASSERT_EQ(gLua.Execute(script.c_str()), 1);
    }
    void StopWorld()
    {
        testing::internal::CaptureStderr();
        OstrakScene::Destroy();
        gEntityManager.Clear();
        gLua.Close();
        testing::internal::GetCapturedStderr();
        OstrakItemEntity::GetRefreshList().Reset();
    }
};

// The world with the shelter's cells one world unit square, so that room
// coordinates read as cell numbers.
class UnitCellFixture : public WorldFixture
{
protected:
    void SetUp() override
    {
        SavedCellX = gOstrakMainParams.CellSizeX;
        SavedCellZ = gOstrakMainParams.CellSizeZ;
        ASSERT_NO_FATAL_FAILURE(WorldFixture::SetUp());
        gOstrakMainParams.CellSizeX = gOstrakMainParams.CellSizeZ = 1.0f;
    }
    void TearDown() override
    {
        WorldFixture::TearDown();
        gOstrakMainParams.CellSizeX = SavedCellX;
        gOstrakMainParams.CellSizeZ = SavedCellZ;
    }

    float SavedCellX = 1.0f;
    float SavedCellZ = 1.0f;
};
}  // namespace ShelterTest
