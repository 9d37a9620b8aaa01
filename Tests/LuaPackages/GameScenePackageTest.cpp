// The scene and its shelter grid through the game package on the engine's
// Lua 5.1 host: the grid's cells against an independent floor reference
// (Tests/scripts/ostrak_grid_reference.py), the dweller list, the scene's
// variable and its records.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityManager.h"
#include "Core/RTTIPropertyKinds.h"
#include "Engine/Scene/TriggerEntity.h"
#include "Engine/Scene/TriggerTemplate.h"
#include "LuaPackages/LuaBindings.h"
#include "Ostrak/Data/OstrakLocationStateInfo.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Data/OstrakQuestModule.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/UI/OstrakUIPanel.h"
#include "Ostrak/Shelter/OstrakRoomEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakSceneSound.h"
#include "Ostrak/Shelter/OstrakShelter.h"
#include "Support/TestFiles.h"
#include "Tests/Engine/Sound/SoundTestSupport.h"
#include "Tests/Ostrak/Shelter/OstrakShelterTestSupport.h"
#include "tolua++.h"

namespace
{
// Fixture for tests that drive a real scene from Lua chunks and compare what comes back with C++
// state or an outside reference. Each test makes a room, then a scene through MakeScene, and after
// that talks to the bindings with Call or One. All chunks of a test share the one state in gLua,
// so a Lua global set in one call is still there in the next, while a local ends with its chunk.
class GameScenePackageTest : public ShelterTest::WorldFixture
{
protected:
    void SetUp() override
    {
        // Read before anything can fail: googletest runs TearDown even when SetUp stops on a fatal
        // failure, and TearDown writes these two values back into the process-wide parameters.
        SavedCellX = gOstrakMainParams.CellSizeX;
        SavedCellZ = gOstrakMainParams.CellSizeZ;
        // A fatal assertion inside the base SetUp returns from that function alone; this wrapper
        // makes the failure stop this SetUp too.
        ASSERT_NO_FATAL_FAILURE(WorldFixture::SetUp());
        // The two sizes differ, so a mix-up of the X and Z axes changes the results. They are
        // repeated as text in the arguments of the reference script, and both places must change
        // together.
        gOstrakMainParams.CellSizeX = 2.5f;
        gOstrakMainParams.CellSizeZ = 1.5f;
        RoomTemplate.SetName("Rooms/Probe");
        ItemTemplate.SetName("Items/Probe");
    }
    void TearDown() override
    {
        // The base teardown comes first, while the templates and the class text in Volume that
        // entities were created from still exist.
        WorldFixture::TearDown();
        // A finished sound entry posts its stop to the sound thread, which
        // does not run here.
        SoundTest::HandleStoppedEnginePosts();
        // Runs after each test, although just the trigger test assigns this text.
        RTTIOwnedText::Free(Volume.LuaClass);
        gOstrakMainParams.CellSizeX = SavedCellX;
        gOstrakMainParams.CellSizeZ = SavedCellZ;
    }

    OstrakRoomEntity* MakeRoom(float x0, float z0, float x1, float z1)
    {
        // The box reaches from -1 to 1 in height and uses the arguments for the floor. MakeRoom(0,
        // 0, 10, 8) with cells of 2.5 by 1.5 covers 4 columns and about 5.3 rows. The cast below
        // is unchecked and relies on RoomTemplate creating an OstrakRoomEntity.
        Entity* e = gEntityManager.CreateEntity(&RoomTemplate, nullptr, Matrix::ONE, 0);
        e->SetName("Room");
        e->SetLocalBoundingBox(BoundingBox4(Vector(x0, -1, z0, 1), Vector(x1, 1, z1, 1)));
        Rooms.Add(SafePointer<OstrakRoomEntity>(static_cast<OstrakRoomEntity*>(e)));
        return static_cast<OstrakRoomEntity*>(e);
    }
    OstrakItemEntity* MakeItem(const char* name)
    {
        Entity* e = gEntityManager.CreateEntity(&ItemTemplate, nullptr, Matrix::ONE, 0);
        e->SetName(name);
        return static_cast<OstrakItemEntity*>(e);
    }
    // Returns void because the ASSERT macros need it. A failed assertion leaves this helper but
    // not the calling test.
    static void MustSet(Ostrak& grid, int ix, int iz, OstrakRoomEntity* room)
    {
        ASSERT_NE(grid.GetCellSafe(ix, iz), nullptr);
        grid.GetCellSafe(ix, iz)->SetRoom(room);
    }
    OstrakScene* MakeScene()
    {
        // Before this the Lua variable gOstrakScene reads nil; afterwards it reads as this scene,
        // which the chunks in the tests depend on.
        OstrakScene* scene = OstrakScene::Create(NameString(), NameString());
        scene->InitLevel();
        return scene;
    }

    // Runs the chunk; its results as text ("nil" for nil), or the error
    // message prefixed with "error: ".
    std::vector<std::string> Call(const std::string& chunk)
    {
        // An error in a chunk does not fail the test by itself: it comes back as a single "error:
        // " string, so callers that ignore the result notice a failure only through later
        // expectations.
        lua_State* L = gLua.GetState();
        const int top = lua_gettop(L);
        std::vector<std::string> results;
        // Loading pushes the compiled chunk and the protected call replaces it with however many
        // values it returns. If loading fails the call is skipped, and in both failure cases the
        // message is on top of the stack.
        if (luaL_loadstring(L, chunk.c_str()) != 0 || lua_pcall(L, 0, LUA_MULTRET, 0) != 0)
        {
            results.push_back(std::string("error: ") + lua_tostring(L, -1));
            lua_settop(L, top);
            return results;
        }
        // Whatever lies above the saved top is a result, so two returned values sit at top + 1 and
        // top + 2.
        for (int i = top + 1; i <= lua_gettop(L); ++i)
        {
            // The exact type is compared because lua_isstring also accepts numbers and
            // lua_isnumber also accepts numeric strings.
            const int type = lua_type(L, i);
            if (type == LUA_TNIL)
                results.push_back("nil");
            else if (type == LUA_TBOOLEAN)
                results.push_back(lua_toboolean(L, i) ? "true" : "false");
            else if (type == LUA_TSTRING)
                results.push_back(lua_tostring(L, i));
            else if (type == LUA_TNUMBER)
            {
                // Default stream formatting gives six significant digits and no trailing zeros:
                // 2.0 becomes "2" and 0.25 stays "0.25". Expected values in the tests are written
                // in this form.
                std::ostringstream text;
                text << lua_tonumber(L, i);
                results.push_back(text.str());
            }
            else
                results.push_back(luaL_typename(L, i));
        }
        // Drops the results so that repeated calls do not grow the stack of the shared state.
        lua_settop(L, top);
        return results;
    }
    std::string One(const std::string& expression)
    {
        // A call that returns two values gives "<2 results>", which matches no ordinary
        // expectation, so a wrong result count shows up as a mismatch instead of being cut to the
        // first value.
        const std::vector<std::string> results = Call("return " + expression);
        return results.size() == 1 ? results[0] : "<" + std::to_string(results.size()) + " results>";
    }

    OstrakRoomEntityTemplate RoomTemplate;
    OstrakItemEntityTemplate ItemTemplate;
    TriggerTemplate Volume;
    DynArray<SafePointer<OstrakRoomEntity>> Rooms;
    float SavedCellX = 1.0f;
    float SavedCellZ = 1.0f;
};

// A list with several entries needs parentheses inside EXPECT_EQ, as in (Results{ix, iz}), because
// the preprocessor would split the macro arguments at the comma in the braces.
typedef std::vector<std::string> Results;

TEST_F(GameScenePackageTest, GridCellsMatchTheFloorReference)
{
    MakeRoom(0, 0, 10, 8);
    OstrakScene* scene = MakeScene();
    const Ostrak& grid = *scene->GetShelter();
    ASSERT_GT(grid.GetCellCountX(), 0);
    ASSERT_EQ(One("tolua.type(gOstrakScene:GetOstrakObject())"), "Ostrak");

    std::ostringstream arguments;
    // The script gets the origin and cell counts of the live grid, so its rows describe the same
    // grid the bindings are asked about.
    arguments << "20261215 400 " << grid.GetOrigin().x << " " << grid.GetOrigin().z << " 2.5 1.5 "
              << grid.GetCellCountX() << " " << grid.GetCellCountZ();
    int status = 0;
    const std::string reference = TestSupport::RunTestScript("ostrak_grid_reference.py", arguments.str(), &status);
    ASSERT_EQ(status, 0);
    std::istringstream lines(reference);
    std::string x, z, ix, iz, index, clamped, centreX, centreZ;
    int points = 0, outside = 0;
    Call("grid = gOstrakScene:GetOstrakObject()");
    // The fields stay text because they are pasted into chunks and compared with the text that
    // Call returns.
    while (lines >> x >> z >> ix >> iz >> index >> clamped >> centreX >> centreZ)
    {
        ++points;
        // The closing parenthesis is left off so that each call below can append its own extra
        // arguments, which select the overload.
        const std::string at = "(" + x + ", " + z;
        SCOPED_TRACE(at + ")");
        // One number from the two- and three-argument forms, two from the
        // four-argument one.
        EXPECT_EQ(Call("return grid:GetCellIndexAt" + at + ")"), Results{index});
        EXPECT_EQ(Call("return grid:GetCellIndexAt" + at + ", false)"), Results{index});
        EXPECT_EQ(Call("return grid:GetCellIndexAt" + at + ", true)"), Results{clamped});
        EXPECT_EQ(Call("return grid:GetCellIndexAt" + at + ", 0, 0)"), (Results{ix, iz}));
        EXPECT_EQ(One("grid:GetCellIndexXAt(" + x + ")"), ix);
        EXPECT_EQ(One("grid:GetCellIndexZAt(" + z + ")"), iz);
        // Only negative indices count as outside here, so the expectations below need reference
        // rows that never run past the far edges. Those edges are checked with fixed indices after
        // the loop.
        const bool inside = std::stoi(ix) >= 0 && std::stoi(iz) >= 0;
        outside += inside ? 0 : 1;
        EXPECT_EQ(One("grid:GetCellSafe(" + ix + ", " + iz + ")"), inside ? "userdata" : "nil");
        EXPECT_EQ(One("grid:GetCellAt" + at + ", false)"), inside ? "userdata" : "nil");
        // Clamping moves an outside point to a border cell, so a cell is expected for all rows.
        EXPECT_EQ(One("grid:GetCellAt" + at + ", true)"), "userdata");
        // The centre of the cell, as floats.
        const Results centre = Call("return grid:GetPositionOfCell(" + ix + ", " + iz + ", 7, 7)");
        // The two 7s passed in are placeholders, and the centre comes back as two return values.
        // The assertion guards the indexing that follows.
        ASSERT_EQ(centre.size(), 2u);
        EXPECT_FLOAT_EQ(std::stof(centre[0]), std::stof(centreX));
        EXPECT_FLOAT_EQ(std::stof(centre[1]), std::stof(centreZ));
        EXPECT_FLOAT_EQ(std::stof(One("grid:GetPositionXOfCell(" + ix + ")")), std::stof(centreX));
        EXPECT_FLOAT_EQ(std::stof(One("grid:GetPositionZOfCell(" + iz + ")")), std::stof(centreZ));
    }
    // A row that cannot be parsed ends the loop quietly; this count, equal to the 400 requested,
    // shows that all rows were read.
    EXPECT_EQ(points, 400);
    // Makes sure the branch for points outside the grid was really exercised.
    EXPECT_GT(outside, 20);

    // A point left of the grid: negative unclamped, 0 clamped.
    const std::string left = std::to_string(grid.GetOrigin().x - 7.3f);
    // -7.3 / 2.5 is -2.92, which floors to -3, whereas truncation would give -2. Only the first
    // result, the column, is looked at.
    EXPECT_EQ(Call("return grid:GetCellIndexAt(" + left + ", 0.7, 0, 0)")[0], "-3");
    // The column clamps from -3 to 0, and 0.7 / 1.5 floors to row 0, so the combined index is 0.
    EXPECT_EQ(One("grid:GetCellIndexAt(" + left + ", " + std::to_string(grid.GetOrigin().z + 0.7f) + ", true)"), "0");
    // Indices outside the grid on either side.
    EXPECT_EQ(One("grid:GetCellSafe(-1, 0)"), "nil");
    EXPECT_EQ(One("grid:GetCellSafe(0, -1)"), "nil");
    // The count is itself the first invalid index, one past the last column.
    EXPECT_EQ(One("grid:GetCellSafe(grid:GetCellCountX(), 0)"), "nil");
    EXPECT_EQ(One("grid:GetCellSafe(0, grid:GetCellCountZ())"), "nil");
}

TEST_F(GameScenePackageTest, OutermostCellsAndTheGridsBox)
{
    OstrakRoomEntity* room = MakeRoom(0, 0, 10, 8);
    OstrakScene* scene = MakeScene();
    Ostrak& grid = *scene->GetShelter();
    Call("grid = gOstrakScene:GetOstrakObject()");
    // No room: never outermost.
    EXPECT_EQ(One("grid:IsOutermostCell(0, 3)"), "false");
    EXPECT_EQ(One("grid:IsOutermostCell(41, 70)"), "false");
    // A room cell in column 0 has no left neighbour.
    MustSet(grid, 0, 3, room);
    // Cell (1, 3) has a room on its left but none at (2, 3), so it is outermost as well.
    MustSet(grid, 1, 3, room);
    EXPECT_EQ(One("grid:IsOutermostCell(0, 3)"), "true");
    EXPECT_EQ(One("grid:IsOutermostCell(1, 3)"), "true");
    MustSet(grid, 40, 70, room);
    MustSet(grid, 41, 70, room);
    MustSet(grid, 42, 70, room);
    // Both neighbours along X, columns 40 and 42, have a room. The test sets none in rows 69 and
    // 71 and still expects false.
    EXPECT_EQ(One("grid:IsOutermostCell(41, 70)"), "false");
    EXPECT_EQ(One("grid:IsOutermostCell(-1, 3)"), "false");
    // The room reads through the cell's weak reference.
    EXPECT_EQ(One("tolua.type(grid:GetCellSafe(0, 3).Room)"), "OstrakRoomEntity");
    EXPECT_EQ(One("grid:GetCellSafe(2, 3).Room"), "nil");

    EXPECT_EQ(One("tolua.type(grid:GetBoundingBox())"), "const BoundingBox4");
    // Column 42 exists, so the grid is at least 43 * 2.5 = 107.5 wide, and a point just beyond the
    // room could still be inside its box. X = 500 is far past that.
    EXPECT_EQ(One("grid:IsInBoundsOfOstrak(Vector:Instance(5, 0, 4, 1))"), "true");
    EXPECT_EQ(One("grid:IsInBoundsOfOstrak(Vector:Instance(500, 0, 4, 1))"), "false");
}

TEST_F(GameScenePackageTest, DwellersArePushedUnderTheirClassAndIndicesAreChecked)
{
    MakeRoom(0, 0, 10, 8);
    OstrakScene* scene = MakeScene();
    OstrakItemEntity* first = MakeItem("First");
    OstrakItemEntity* second = MakeItem("Second");
    scene->AddDweller(first);
    scene->AddDweller(second);
    EXPECT_EQ(One("gOstrakScene:GetDwellerCount()"), "2");
    EXPECT_EQ(One("gOstrakScene:GetDweller(1):GetName()"), "Second");
    EXPECT_EQ(One("tolua.type(gOstrakScene:GetDweller(0))"), first->GetLuaClassName());
    EXPECT_EQ(One("gOstrakScene:GetDweller(0) == gOstrakScene:GetDweller(0)"), "true");
    // With two dwellers the valid indices are 0 and 1, so 2 is the first one past the end.
    for (const char* index : {"-1", "2", "100"})
    {
        const Results result = Call(std::string("return gOstrakScene:GetDweller(") + index + ")");
        ASSERT_EQ(result.size(), 1u);
        EXPECT_NE(result[0].find("error: "), std::string::npos) << index;
        EXPECT_NE(result[0].find("out of range"), std::string::npos) << result[0];
    }
}

TEST_F(GameScenePackageTest, TheSceneVariableFollowsTheScenePointer)
{
    EXPECT_EQ(One("gOstrakScene"), "nil");
    MakeRoom(0, 0, 10, 8);
    OstrakScene* scene = MakeScene();
    EXPECT_EQ(One("tolua.type(gOstrakScene)"), "OstrakScene");
    // rawequal bypasses any equality metamethod, so both names must yield the very same Lua value.
    EXPECT_EQ(One("rawequal(gOstrakScene, gScene)"), "true");
    // Assigning the Lua variable writes through to the C++ pointer, which the next line reads
    // directly.
    Call("gOstrakScene = nil");
    EXPECT_EQ(gOstrakScene, nullptr);
    EXPECT_EQ(One("gOstrakScene"), "nil");
    // Something that is no scene reads as none.
    gOstrakScene = scene;
    Call("gOstrakScene = Vector:Instance(1, 2, 3, 4)");
    EXPECT_EQ(gOstrakScene, nullptr);
    gOstrakScene = scene;
    // The saved value still refers to the scene after the variable is cleared, so assigning it
    // back restores the same pointer. This also leaves gOstrakScene as MakeScene set it.
    Call("saved = gScene; gOstrakScene = nil; gOstrakScene = saved");
    EXPECT_EQ(gOstrakScene, scene);
}

TEST_F(GameScenePackageTest, SoundEntriesAndQuestModules)
{
    MakeRoom(0, 0, 10, 8);
    MakeScene();
    gEntityManager.SetSceneFileName("Harbour");
    OstrakLocationStateInfo harbour;
    harbour.Config.SceneName = NameString("Harbour");
    // Remembered so that the Resize at the end can drop the added state and leave the global list
    // at its former length.
    const int states = gOstrakGlobalState.LocationStates.Size();
    gOstrakGlobalState.LocationStates.Add(harbour);
    // A script's entry starts empty and is in no list; Finish leaves it to
    // its collector.
    EXPECT_EQ(Call("local e = OstrakSoundEntry:new_local()\n"
                   "local range, w, duration = e.Range, e.Position.w, e.Duration\n"
                   "e:Finish(); e = nil; collectgarbage()\n"
                   "return range, w, duration"),
              (Results{"0", "0", "-1"}));
    // The chunk above has already forced a full collection, so the count is taken after the entry
    // was given up.
    EXPECT_EQ(gOstrakScene->GetSoundEntryCount(), 0);

    // The location state's quest modules.
    EXPECT_EQ(One("tolua.type(gOstrakScene:GetLocationState())"), "OstrakLocationStateInfo");
    // The module is pushed under its base class, hence the cast before the thief functions are
    // called. The unknown name is tried before index i + 1 is read, so the nil there shows that
    // nothing was added. The doubled space in the item list must not produce an empty name, and
    // three names are expected.
    EXPECT_EQ(Call("local s = gOstrakScene:GetLocationState()\n"
                   "local i = s:AddQuestModule('OstrakQuestModuleThief')\n"
                   "local m = s:GetQuestModuleByIndex(i)\n"
                   "local declared = tolua.type(m)\n"
                   "local thief = tolua.cast(m, 'OstrakQuestModuleThief')\n"
                   "thief:RegisterItemNamesList('Water  Food Ammo')\n"
                   "thief:SetTheftPercentageThreshold(0.25)\n"
                   "return s:AddQuestModule('Unknown'), declared, s:GetQuestModuleByIndex(i + 1),\n"
                   "  s:GetQuestModuleByIndex(-1), thief:GetStolenItemsValuePercentage(),\n"
                   "  thief:IsTheftThresholdCrossed(), type(s:GetLocationVersionName())"),
              (Results{"-1", "OstrakQuestModule", "nil", "nil", "0", "false", "string"}));
    OstrakLocationStateInfo* state = OstrakScene::GetLocationState();
    ASSERT_NE(state, nullptr);
    // The thief module is last because the unknown name added none; the unchecked cast depends on
    // that.
    const auto* thief = static_cast<const OstrakQuestModuleThief*>(
        state->GetQuestModuleByIndex(state->GetQuestModuleCount() - 1));
    ASSERT_EQ(thief->ItemNames.Size(), 3);
    EXPECT_STREQ(thief->ItemNames[1].GetText(), "Food");
    EXPECT_FLOAT_EQ(thief->TheftPercentageThreshold, 0.25f);
    gOstrakGlobalState.LocationStates.Resize(states);
    gEntityManager.SetSceneFileName(nullptr);
}
TEST_F(GameScenePackageTest, TheDelegateFindsLivingEntitiesInTriggersAndMakesRadioRecords)
{
    // Publishes the C++ delegate itself under the Lua name gGameDelegate, which the chunks below
    // use.
    LuaBindings::PublishGameObject(gLua.GetState(), "gGameDelegate", &gOstrakGameDelegate, "OstrakGameDelegate");
    MakeRoom(0, 0, 10, 8);
    MakeScene();
    // The porch runs as the game's trigger class, with nothing to do on entry.
    Call("function OstrakTriggerEntity:OnEnter(entity) end");
    // Assigned before the entity is created from this template, and the lookup of 'Porch' further
    // down expects this class name.
    RTTIOwnedText::Assign(Volume.LuaClass, "OstrakTriggerEntity");
    Entity* made = gEntityManager.CreateEntity(&Volume, nullptr, Matrix::ONE, 0);
    made->SetName("Porch");
    TriggerEntity* porch = static_cast<TriggerEntity*>(made);
    OstrakItemEntity* settler = MakeItem("Settler");
    MakeItem("Outsider");
    porch->OnEnter(settler);
    EXPECT_EQ(One("gGameDelegate:IsEntityInTrigger('Settler', 'Porch')"), "true");
    EXPECT_EQ(One("gGameDelegate:IsEntityInTrigger('Outsider', 'Porch')"), "false");
    // The second name belongs to an existing entity that is no trigger, which gives false rather
    // than an error; so does an unknown name in the next check.
    EXPECT_EQ(One("gGameDelegate:IsEntityInTrigger('Settler', 'Settler')"), "false");
    EXPECT_EQ(One("gGameDelegate:IsEntityInTrigger('Nobody', 'Porch')"), "false");
    EXPECT_EQ(One("tolua.type(gEntityManager:FindEntityByName('Porch'))"), "OstrakTriggerEntity");
    // A dead entity is in no trigger.
    settler->AddTag(NameString("Dead"));
    EXPECT_EQ(One("gGameDelegate:IsEntityInTrigger('Settler', 'Porch')"), "false");
    // The world goes in any order at the end: the porch lets the settler go.
    porch->RemoveSilently(settler);

    // The radio panel's record: null references until set; not Lua's.
    EXPECT_EQ(Call("local p = OstrakUIPanelRadioParams:Instance()\n"
                   "local before = p.User\n"
                   "p.RadioItem = gEntityManager:FindEntityByName('Outsider')\n"
                   "p.User = gEntityManager:FindEntityByName('Settler')\n"
                   "radio = p\n"
                   "return tolua.type(p), before, p.RadioItem:GetName(), p.User:GetName()"),
              (Results{"OstrakUIPanelRadioParams", "nil", "Outsider", "Settler"}));
    lua_State* L = gLua.GetState();
    lua_getglobal(L, "radio");
    // Takes the C++ pointer out of the userdata without checking its type. It stays usable after
    // the pop because the stack slot only referred to the record.
    OstrakUIPanelRadioParams* radio = static_cast<OstrakUIPanelRadioParams*>(tolua_tousertype(L, -1, nullptr));
    lua_pop(L, 1);
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(radio->User, settler);
    // Removes the last script reference and forces a collection. The record must survive this, as
    // it is read on the next line and then deleted from C++.
    Call("radio = nil; collectgarbage()");
    EXPECT_STREQ(radio->GetClassName(), "OstrakUIPanelRadioParams");
    delete radio;
    // Helpers of the delegate that answer without a game.
    EXPECT_EQ(One("gGameDelegate:GetGameOverlayScreen()"), "nil");
    EXPECT_EQ(One("gGameDelegate:OpenUIPanel('Gamepad')"), "nil");
    // An empty list means both no return values and no error, since an error would appear as one
    // string.
    EXPECT_EQ(Call("gGameDelegate:DebugEndLog('the end')\n"
                   "gGameDelegate:EndGame(5)"),
              Results{});
}
}  // namespace
