/*
 * Places triggers and moving entities in a small scene and checks which enter, exit and clear
 * scripts run, and in what order. Creating or moving an entity marks it in a shared table, and
 * nothing is entered until CheckTriggerTable works through that table. The scripts append to a Lua
 * global, which the tests read and reset through TakeLog. The last test leaves scripts aside and
 * compares IsInside for all shapes and modes with a numpy script on random placements.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern "C" {
#include <lua.h>
}

#include "Core/GameConsole.h"
#include "Core/RTTIPropertyKinds.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTriggerSupport.h"
#include "Engine/Scene/TriggerEntity.h"
#include "Engine/Scene/TriggerTemplate.h"
#include "Tests/Support/TestFiles.h"

namespace
{
Matrix At(float x, float y, float z)
{
    Matrix m;
    m.LoadTranslationXYZ(x, y, z);
    return m;
}

// A scene of 400 x 400 in 100-unit cells with a Lua state; trigger scripts
// append to the global text `log`.
class TriggerTest : public testing::Test
{
protected:
    // Lua starts first because the classes and scripts below are registered with it. The stderr
    // capture just keeps the start-up output out of the test log.
    void SetUp() override
    {
        testing::internal::CaptureStderr();
        gLua.Init();
        gEntityManager.Clear();
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
        testing::internal::GetCapturedStderr();
        gLua.RegisterClass("TestTrigger", "TriggerEntity");
        gLua.RegisterClass("TeleportTrigger", "TriggerEntity");
        gLua.RegisterClass("TestMover", "Entity");
        ASSERT_EQ(gLua.Execute("log = ''\n"
                               "function TestTrigger:OnEnter(e) log = log .. self:GetName() .. ':enter:' .. "
                               "e:GetName() .. ';' end\n"
                               "function TestTrigger:OnExit(e) log = log .. self:GetName() .. ':exit:' .. "
                               "e:GetName() .. ';' end\n"
                               "function TestTrigger:OnCleared() log = log .. self:GetName() .. ':cleared;' end\n"
                               "function TeleportTrigger:OnEnter(e) log = log .. self:GetName() .. ':enter:' .. "
                               "e:GetName() .. ';'; e:SetGlobalPosition3(100, 0, 100) end\n"
                               "function TeleportTrigger:OnExit(e) log = log .. self:GetName() .. ':exit:' .. "
                               "e:GetName() .. ';' end\n"),
                  1);
        // Needed for every test: ClearTriggerTable in the previous TearDown switched the checks
        // off, and entities made while they are off are not marked.
        EntityTriggerSupport::EnableTriggerChecks();
        Box = MakeTriggerTemplate("TestTrigger", 1.0f);
        Tiny = MakeTriggerTemplate("TestTrigger", 0.01f);
        Wide = MakeTriggerTemplate("TestTrigger", 2.0f);
        Teleport = MakeTriggerTemplate("TeleportTrigger", 1.0f);
        Mover.ActivatesTriggers = true;
        Mover.StaticBoundingBox = BoundingBox4(Vector(-0.1f, -0.1f, -0.1f, 1), Vector(0.1f, 0.1f, 0.1f, 1));
        // Mover is a member of the fixture and not in Templates, so its text is freed by hand in
        // TearDown.
        RTTIOwnedText::Assign(Mover.LuaClass, "TestMover");
    }
    // The order matters. Entities go first, since they were made from the templates and destroying
    // them can still run OnExit scripts. The templates follow, and Lua closes last.
    void TearDown() override
    {
        testing::internal::CaptureStderr();
        gEntityManager.Clear();
        EntityTriggerSupport::ClearTriggerTable();
        for (TriggerTemplate* t : Templates)
            delete t;
        RTTIOwnedText::Free(Mover.LuaClass);
        gLua.Close();
        testing::internal::GetCapturedStderr();
    }

    // The fixture owns the template through Templates and deletes it in TearDown, after the
    // entities that use it.
    TriggerTemplate* MakeTriggerTemplate(const char* luaClass, float scale)
    {
        TriggerTemplate* t = new TriggerTemplate();
        RTTIOwnedText::Assign(t->LuaClass, luaClass);
        t->Scale = Vector(scale, scale, scale, 1.0f);
        Templates.push_back(t);
        return t;
    }
    // The name is set before OnInit, so that whatever a script logs from then on carries it. The
    // cast relies on a TriggerTemplate producing a TriggerEntity, which the parameter type
    // ensures.
    TriggerEntity* MakeTrigger(const char* name, TriggerTemplate* t, const Matrix& at, Entity* parent = nullptr)
    {
        Entity* e = gEntityManager.CreateEntity(t, parent, at, 0);
        e->SetName(name);
        e->OnInit();
        return static_cast<TriggerEntity*>(e);
    }
    // All movers share the template Mover, with a box reaching 0.1 from the centre on each axis,
    // so changing that template affects all of them.
    Entity* MakeMover(const char* name, const Matrix& at)
    {
        Entity* e = gEntityManager.CreateEntity(&Mover, nullptr, at, 0);
        e->SetName(name);
        e->OnInit();
        return e;
    }
    // Returns what the scripts logged since the last call and empties the log, so each check in a
    // test covers just the steps before it.
    static std::string TakeLog()
    {
        lua_getglobal(gLua.GetState(), "log");
        // The text is copied while the value is still on the stack; Lua may free the string after
        // the pop. A value that is not text gives null and is read as an empty log.
        std::string text = lua_tostring(gLua.GetState(), -1) ? lua_tostring(gLua.GetState(), -1) : "";
        lua_pop(gLua.GetState(), 1);
        gLua.Execute("log = ''");
        return text;
    }
    static int Count(const std::string& text, const std::string& part)
    {
        int n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }
    // How often the trigger counts the entity as inside; 0 stands for an entity that is not in its
    // list.
    static int CounterOf(const TriggerEntity* t, const Entity* e)
    {
        const int index = t->FindInside(e);
        return index < 0 ? 0 : t->GetEntitiesInside()[index].Counter;
    }

    std::vector<TriggerTemplate*> Templates;
    TriggerTemplate* Box = nullptr;
    TriggerTemplate* Tiny = nullptr;
    TriggerTemplate* Wide = nullptr;
    TriggerTemplate* Teleport = nullptr;
    EntityTemplate Mover;
};
}  // namespace

TEST_F(TriggerTest, SubTriggersReportTheFirstEnterAndTheLastExitThroughTheirTopTrigger)
{
    // Top is tiny and stays far from the mover, so whatever it reports comes from its
    // sub-triggers, centred at x = 50 and x = 52.
    TriggerEntity* top = MakeTrigger("Top", Tiny, At(0, 0, 0));
    TriggerEntity* left = MakeTrigger("Left", Wide, At(50, 0, 0), top);
    TriggerEntity* right = MakeTrigger("Right", Wide, At(52, 0, 0), top);
    Entity* mover = MakeMover("Mover", At(40, 0, 0));
    EntityTriggerSupport::CheckTriggerTable();
    EXPECT_EQ(TakeLog(), "");

    // x = 51 is 1 away from both centres. Later, 53 is 3 from Left but 1 from Right, and 60 is at
    // least 8 from both.
    mover->SetGlobalPosition3(51, 0, 0);  // in both sub-triggers
    EntityTriggerSupport::CheckTriggerTable();
    EXPECT_EQ(TakeLog(), "Top:enter:Mover;");
    // The top trigger counts the sub-triggers that hold the mover, here 1 + 1 = 2. Its scripts run
    // when this goes from 0 to above 0 and when it returns to 0, so the step from 2 to 1 below
    // logs nothing.
    EXPECT_EQ(CounterOf(top, mover), 2);
    EXPECT_EQ(CounterOf(left, mover), 1);
    EXPECT_EQ(CounterOf(right, mover), 1);

    mover->SetGlobalPosition3(53, 0, 0);  // left one only
    EntityTriggerSupport::CheckTriggerTable();
    EXPECT_EQ(TakeLog(), "");
    EXPECT_EQ(CounterOf(top, mover), 1);
    EXPECT_EQ(left->GetEntitiesInsideCount(), 0);

    mover->SetGlobalPosition3(60, 0, 0);  // both left
    EntityTriggerSupport::CheckTriggerTable();
    EXPECT_EQ(TakeLog(), "Top:exit:Mover;");
    EXPECT_EQ(top->GetEntitiesInsideCount(), 0);
    EXPECT_EQ(right->GetEntitiesInsideCount(), 0);
    EXPECT_EQ(EntityTriggerSupport::GetTableSize(), 0);
}

TEST_F(TriggerTest, DeactivationExitsEveryEntityAndClearingOnlyReportsTheClear)
{
    TriggerEntity* room = MakeTrigger("Room", Box, At(-100, 0, -100));
    MakeMover("A", At(-100.5f, 0, -100));
    MakeMover("B", At(-99.5f, 0, -100));
    EntityTriggerSupport::CheckTriggerTable();
    std::string log = TakeLog();
    // Counted instead of compared as one text, so the test does not depend on whether A or B comes
    // first.
    EXPECT_EQ(Count(log, "Room:enter:"), 2) << log;

    // The exits run inside this call. The CheckTriggerTable that follows must not report them a
    // second time.
    room->Activate(false);
    log = TakeLog();
    EXPECT_EQ(Count(log, "Room:exit:A;"), 1) << log;
    EXPECT_EQ(Count(log, "Room:exit:B;"), 1) << log;
    EXPECT_EQ(room->GetEntitiesInsideCount(), 0);
    EntityTriggerSupport::CheckTriggerTable();
    EXPECT_EQ(TakeLog(), "");

    room->Activate(true);  // marks the entities around it
    EntityTriggerSupport::CheckTriggerTable();
    EXPECT_EQ(Count(TakeLog(), "Room:enter:"), 2);

    // The lookup by name yields a plain entity to Lua, so it is cast before a trigger function can
    // be called on it.
    ASSERT_EQ(gLua.Execute("local r = gEntityManager:FindEntityByName('Room')\n"
                           "log = log .. 'count ' .. tolua.cast(r, 'TriggerEntity'):GetEntitiesInsideCount() .. ';'"),
              1);
    EXPECT_EQ(TakeLog(), "count 2;");
    // Two entities are inside, yet there is one OnCleared call and no OnExit, unlike in the
    // deactivation above.
    room->ClearInsideList();
    EXPECT_EQ(TakeLog(), "Room:cleared;");
    EXPECT_EQ(room->GetEntitiesInsideCount(), 0);
}

TEST_F(TriggerTest, AnEntityMovedByAnEnterScriptIsCheckedAgainInTheSamePass)
{
    MakeTrigger("Gate", Teleport, At(-100, 0, 100));
    MakeTrigger("Far", Box, At(100, 0, 100));
    MakeMover("Traveller", At(-100, 0, 100));
    EntityTriggerSupport::CheckTriggerTable();
    // Gate's enter script moves the traveller to (100, 0, 100), which marks it again while the
    // table is being worked through. The same call then finds it outside Gate and inside Far.
    // Far's script moves nothing, so the table runs empty and the pass ends.
    EXPECT_EQ(TakeLog(), "Gate:enter:Traveller;Gate:exit:Traveller;Far:enter:Traveller;");
    EXPECT_EQ(EntityTriggerSupport::GetTableSize(), 0);
}

TEST_F(TriggerTest, DisabledUpdateLeavesActiveTriggersAndEntersNone)
{
    TriggerEntity* active = MakeTrigger("Active", Wide, At(0, 0, 0));
    TriggerEntity* sleeping = MakeTrigger("Sleeping", Wide, At(1, 0, 0));
    Entity* mover = MakeMover("Mover", At(0.5f, 0, 0));
    EntityTriggerSupport::CheckTriggerTable();
    EXPECT_EQ(Count(TakeLog(), ":enter:Mover;"), 2);

    // Writing the field bypasses Activate, so the trigger is inactive but still lists the mover.
    sleeping->Active = false;  // through the property: no exits
    mover->RaiseFlags(ENTITYFLAG_DISABLE_UPDATE, false);
    // The mover has not changed its place, so it is marked explicitly to be looked at in the next
    // check.
    EntityTriggerSupport::MarkForTriggerCheck(mover);
    EntityTriggerSupport::CheckTriggerTable();
    EXPECT_EQ(TakeLog(), "Active:exit:Mover;");
    // Inactive triggers are skipped by the check, so this list keeps its entry until the entity is
    // destroyed.
    EXPECT_EQ(sleeping->GetEntitiesInsideCount(), 1);

    // Created around the mover and followed by a move within its volume: an entity with updates
    // disabled can leave triggers but not enter one.
    MakeTrigger("Later", Wide, At(0, 0, 0));
    mover->SetGlobalPosition3(0.2f, 0, 0);
    EntityTriggerSupport::CheckTriggerTable();
    EXPECT_EQ(TakeLog(), "");
    EXPECT_EQ(active->GetEntitiesInsideCount(), 0);

    // Destroying the entity drops it from the inactive trigger silently, so
    // no pointer to it is left behind.
    gEntityManager.DestroyEntity(mover);
    EXPECT_EQ(sleeping->GetEntitiesInsideCount(), 0);
    EXPECT_EQ(TakeLog(), "");
    gEntityManager.DestroyEntity(sleeping);
}

TEST_F(TriggerTest, DestroyingAnEntityExitsItAndDestroyingATriggerForgetsIt)
{
    TriggerEntity* room = MakeTrigger("Room", Box, At(0, 0, 0));
    Entity* a = MakeMover("A", At(0, 0, 0));
    Entity* b = MakeMover("B", At(0.2f, 0, 0));
    EntityTriggerSupport::CheckTriggerTable();
    // Discards the enter messages, whose order is not of interest here.
    TakeLog();
    gEntityManager.DestroyEntity(a);
    EXPECT_EQ(TakeLog(), "Room:exit:A;");
    gEntityManager.DestroyEntity(room);
    EXPECT_EQ(TakeLog(), "Room:exit:B;");
    // The link is kept on both sides. Destroying the trigger has to remove it from the helper of
    // B, or B would keep a pointer to a deleted trigger.
    EXPECT_EQ(b->GetTriggerHelper()->Triggers.Size(), 0);
}

TEST_F(TriggerTest, NothingIsMarkedWhileChecksAreOffAndNewScenesStillFire)
{
    EntityTriggerSupport::ClearTriggerTable();  // as Game::Close leaves it
    Entity* early = MakeMover("Early", At(0, 0, 0));
    EXPECT_EQ(EntityTriggerSupport::GetTableSize(), 0);
    EXPECT_FALSE(early->CheckSystemFlag(ENTITYSYSTEMFLAG_INCHECKTRIGGERTABLE));

    EntityTriggerSupport::EnableTriggerChecks();  // as Game::Init does
    MakeTrigger("First", Box, At(0, 0, 0));
    MakeMover("Mover", At(0, 0, 0));
    EntityTriggerSupport::CheckTriggerTable();
    // Two enters, for Mover and for Early. Early was made while checks were off and was not marked
    // then, but it must not be missed once a trigger is placed around it.
    EXPECT_EQ(Count(TakeLog(), "First:enter:"), 2);

    // A scene switch: the old scene goes, the table is not cleared, the new
    // scene's triggers fire.
    MakeMover("Pending", At(0, 0, 0))->SetGlobalPosition3(1, 0, 0);
    testing::internal::CaptureStderr();
    gEntityManager.NewScene();
    testing::internal::GetCapturedStderr();
    // Drops whatever the end of the old scene logged, so that the last check sees the new scene
    // alone.
    TakeLog();
    MakeTrigger("Second", Box, At(50, 0, 50));
    MakeMover("Visitor", At(50, 0, 50));
    EntityTriggerSupport::CheckTriggerTable();
    EXPECT_EQ(TakeLog(), "Second:enter:Visitor;");
}

TEST_F(TriggerTest, ScriptFunctionsOfTriggersAndTriggerRadius)
{
    TriggerTemplate* ball = MakeTriggerTemplate("TestTrigger", 1.0f);
    ball->Shape = TRIGGERSHAPE_SPHERE;
    ball->Mode = TRIGGERMODE_POSITIONWITHRADIUS;
    TriggerEntity* sphere = MakeTrigger("Ball", ball, At(0, 0, 0));
    Entity* mover = MakeMover("Mover", At(5, 0, 0));
    EXPECT_FALSE(sphere->IsInside(mover));
    // The mover is 5 from the centre of a sphere of radius 1. Radius 5 leaves a gap of 0 to the
    // centre, and radius 4 leaves 1, just touching the surface, which counts as inside. Radius 3.9
    // leaves 1.1 and fails.
    Entity_SetRadiusForTrigger(mover, 5.0f);  // reaches the centre
    EXPECT_TRUE(sphere->IsInside(mover));
    Entity_SetRadiusForTrigger(mover, 4.0f);  // reaches the surface
    EXPECT_TRUE(sphere->IsInside(mover));
    Entity_SetRadiusForTrigger(mover, 3.9f);
    EXPECT_FALSE(sphere->IsInside(mover));
    EXPECT_EQ(Entity_GetRadiusForTrigger(mover), 3.9f);

    Vector out;
    // A point inside is returned unchanged with true. 1.0004 still counts as inside, so there is a
    // small tolerance. For a point outside the result is false, but out is filled all the same:
    // (3, 0, 0) gives the surface point at x = 1.
    EXPECT_TRUE(sphere->GetClosestPoint(Vector(0.5f, 0, 0, 1), out));
    EXPECT_EQ(out.x, 0.5f);
    EXPECT_TRUE(sphere->GetClosestPoint(Vector(1.0004f, 0, 0, 1), out));
    EXPECT_FALSE(sphere->GetClosestPoint(Vector(3, 0, 0, 1), out));
    EXPECT_NEAR(out.x, 1.0f, 1e-6f);

    // Out-of-range index: a Lua error.
    Entity_SetRadiusForTrigger(mover, 4.5f);
    EntityTriggerSupport::CheckTriggerTable();
    testing::internal::CaptureStderr();
    ASSERT_EQ(gLua.Execute("local t = tolua.cast(gEntityManager:FindEntityByName('Ball'), 'TriggerEntity')\n"
                           "log = tostring(t:GetEntityInside(0) == nil) .. ' ' .. tostring(t:IsActive()) .. ' ' .. "
                           "tostring(pcall(t.GetEntityInside, t, 5))"),
              1);
    GameConsole::Flush();
    testing::internal::GetCapturedStderr();
    // The first false means that entity 0 is not nil, then the trigger is active, and the last
    // false is pcall reporting the error for index 5.
    EXPECT_EQ(TakeLog(), "false true false");
}

// ---------------------------------------------------------------------------
// The volume tests against an independent reference computed with numpy.

namespace
{
// Tries the python3 of the search path first and then the system's own, as the first may be a
// separate installation without numpy. An empty result means that neither has it.
std::string PythonWithNumpy()
{
    if (std::system("python3 -c 'import numpy' >/dev/null 2>&1") == 0)
        return "python3";
    if (std::system("/usr/bin/python3 -c 'import numpy' >/dev/null 2>&1") == 0)
        return "/usr/bin/python3";
    return std::string();
}

// Writes the 16 values row by row, each with a space in front, so that several calls can be strung
// together on one line.
void Put(std::ostringstream& out, const Matrix& m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out << ' ' << m.v[r][c];
}

void Put(std::ostringstream& out, const BoundingBox4& b)
{
    out << ' ' << b.Min.x << ' ' << b.Min.y << ' ' << b.Min.z << ' ' << b.Max.x << ' ' << b.Max.y << ' ' << b.Max.z;
}
}  // namespace

TEST_F(TriggerTest, VolumeTestsOfEveryModeAndShapeAgreeWithAReference)
{
    const std::string python = PythonWithNumpy();
    ASSERT_FALSE(python.empty()) << "numpy is needed for this test (python3-numpy, scripts/install-deps.sh)";
    EntityTriggerSupport::ClearTriggerTable();  // placements are tested directly, not by the check
    // The fixed seed gives the same placements on each run of a build, so a reported mismatch can
    // be reproduced.
    std::mt19937 random(22);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    auto range = [&](float a, float b) { return a + (b - a) * unit(random); };

    // The order of these loops fixes the position of an answer in the result line: test k is shape
    // k / 4 and mode k % 4, so test 6 is shape 1 with mode 2. The reference script has to answer
    // in the same order.
    TriggerTemplate* kinds[2][4];
    for (int shape = 0; shape < 2; ++shape)
        for (int mode = 0; mode < 4; ++mode)
        {
            kinds[shape][mode] = MakeTriggerTemplate("TestTrigger", 1.0f);
            kinds[shape][mode]->Shape = uint32_t(shape);
            kinds[shape][mode]->Mode = uint32_t(mode);
        }

    const int placements = 1200;
    std::ostringstream input, expected;
    // Nine significant digits are enough to restore a float exactly, so both sides compute with
    // the same numbers.
    input.precision(9);
    for (int i = 0; i < placements; ++i)
    {
        // Each corner is drawn on its own side of the origin, so the boxes are never empty but
        // mostly lopsided, which shows mistakes that a symmetric box would hide.
        const BoundingBox4 triggerBox(Vector(range(-2, -0.2f), range(-2, -0.2f), range(-2, -0.2f), 1),
                                      Vector(range(0.2f, 2), range(0.2f, 2), range(0.2f, 2), 1));
        const BoundingBox4 entityBox(Vector(range(-1, -0.1f), range(-1, -0.1f), range(-1, -0.1f), 1),
                                     Vector(range(0.1f, 1), range(0.1f, 1), range(0.1f, 1), 1));
        const float triggerScale = range(0.5f, 2.0f), entityScale = range(0.5f, 1.5f);
        Matrix triggerWorld, entityWorld;
        triggerWorld.LoadComplexTransformation(Vector(range(-1, 1), range(-1, 1), range(-1, 1), 1),
                                               Vector(range(0, 360), range(0, 360), range(0, 360), 1),
                                               Vector(triggerScale, triggerScale, triggerScale, 1));
        entityWorld.LoadComplexTransformation(Vector(range(-2.5f, 2.5f), range(-2.5f, 2.5f), range(-2.5f, 2.5f), 1),
                                              Vector(range(0, 360), range(0, 360), range(0, 360), 1),
                                              Vector(entityScale, entityScale, entityScale, 1));
        const float radius = range(0.0f, 2.0f);

        Entity* mover = MakeMover("Probe", Matrix::ONE);
        mover->SetLocalBoundingBox(entityBox);
        mover->SetGlobalLocationMatrix(entityWorld);
        Entity_SetRadiusForTrigger(mover, radius);
        input << i;
        // The matrix is read back from the entity, so the reference works on what the engine
        // stored and not on what was requested.
        Put(input, mover->GetGlobalLocationMatrix());
        Put(input, entityBox);
        input << ' ' << radius;
        std::string line;
        bool first = true;
        for (int shape = 0; shape < 2; ++shape)
            for (int mode = 0; mode < 4; ++mode)
            {
                TriggerEntity* t = MakeTrigger("Probe", kinds[shape][mode], Matrix::ONE);
                t->SetLocalBoundingBox(triggerBox);
                t->SetGlobalLocationMatrix(triggerWorld);
                // The eight triggers of a placement share matrix and box, so these are written
                // once. A line holds 1 + 16 + 6 + 1 + 16 + 6 = 46 numbers.
                if (first)
                {
                    Put(input, t->GetGlobalLocationMatrix());
                    Put(input, triggerBox);
                    first = false;
                }
                line += t->IsInside(mover) ? '1' : '0';
                gEntityManager.DestroyEntity(t);
            }
        input << '\n';
        expected << line << '\n';
        gEntityManager.DestroyEntity(mover);
    }
    const std::string dir = TestSupport::MakeTempDir("trigger_inside");
    TestSupport::WriteFile(dir + "/placements.txt", input.str());
    int status = 0;
    const std::string reference = TestSupport::RunCommand(
        python + " \"" + BRENIL_TEST_SCRIPTS_DIR + "/trigger_inside_reference.py\" \"" + dir + "/placements.txt\"",
        &status);
    // Removed before the status is asserted, so the directory does not stay behind when the script
    // fails.
    TestSupport::RemoveTree(dir);
    ASSERT_EQ(status, 0) << reference;

    std::istringstream ours(expected.str()), theirs(reference);
    std::string a, b;
    int compared = 0, undecided = 0, mismatches = 0, inside = 0;
    std::string firstMismatch;
    for (int i = 0; i < placements; ++i)
    {
        ASSERT_TRUE(std::getline(ours, a) && std::getline(theirs, b)) << "line " << i;
        ASSERT_EQ(b.size(), 8u) << b;
        for (int k = 0; k < 8; ++k)
        {
            // The reference answers '?' where a placement is too close to the boundary to call;
            // such tests are left out of the comparison.
            if (b[k] == '?')
            {
                ++undecided;
                continue;
            }
            ++compared;
            inside += a[k] == '1';
            if (a[k] != b[k])
            {
                ++mismatches;
                if (firstMismatch.empty())
                    firstMismatch = "placement " + std::to_string(i) + " test " + std::to_string(k);
            }
        }
    }
    // There are 1200 * 8 = 9600 answers in all, and fewer than 96 of them may be undecided.
    EXPECT_EQ(mismatches, 0) << firstMismatch;
    // Boundary cases within the reference's tolerance are few; both answers occur often.
    EXPECT_LT(undecided, placements * 8 / 100);
    // Guards against a comparison that agrees because nearly all answers are the same. With all
    // 9600 decided, between 480 and 8640 would have to be inside.
    EXPECT_GT(inside, compared / 20);
    EXPECT_LT(inside, compared * 9 / 10);
}
