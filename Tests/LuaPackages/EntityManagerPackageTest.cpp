// The entity manager and the supporting classes of the entity package,
// through real Lua: creation and lookups, weak handles, set iterators,
// gatherers (against a brute-force model), vicinity monitors, line-of-sight
// results and blenders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>
#include <string>

extern "C" {
#include <lua.h>
}
#include <tolua++.h>

#include "Engine/Behaviour/NearEntitiesGatherer.h"
#include "Engine/Scene/EntityBlender.h"
#include "Engine/Scene/EntitySet.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Scene/TemplateManager.h"
#include "LuaPackages/LuaPackageTestSupport.h"
#include "Support/TestFiles.h"
#include "Tests/Engine/Scene/EntityTestSupport.h"

namespace
{
// Builds small worlds in the global entity manager, hands chosen entities to Lua as globals and
// checks what scripts get back. Make and Global do the placing and binding; expressions are then
// evaluated in Lua, and some results are also inspected as C++ objects. Much of it concerns
// lifetime: handles must notice destroyed entities, and objects owned by Lua must be released
// once. Entities point to their template, so a template local to a test needs its entities
// destroyed before the test returns.
class EntityManagerPackageTest : public LuaPackageTest
{
protected:
    void SetUp() override
    {
        LuaPackageTest::SetUp();
        testing::internal::CaptureStderr();
        gEntityManager.Clear();
        // The box reaches 200 units each way in x and z, so the 300-unit sight lines from -150 to
        // 150 lie inside it.
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
        testing::internal::GetCapturedStderr();
        Template.SetName("props/Crate");
    }
    void TearDown() override
    {
        testing::internal::CaptureStderr();
        gEntityManager.Clear();
        testing::internal::GetCapturedStderr();
        LuaPackageTest::TearDown();
    }
    // The group acts as a bit mask in the gatherers and monitors, so tests use single bits such as
    // 1, 2 and 4.
    Entity* Make(const char* name, float x, float y, float z, uint32_t group = 1)
    {
        Entity* e = gEntityManager.CreateEntity(&Template, nullptr, TranslationMatrix(x, y, z), 0);
        if (name)
            e->SetName(name);
        e->SetGroup(group);
        return e;
    }
    // Scripts compare the global with the entities that lookups return, using ==.
    void Global(const char* name, Entity* e)
    {
        gLua.PushEntity(e);
        lua_setglobal(L(), name);
    }

    // Outlives the entities made from it, since TearDown clears them before the fixture's members
    // are destroyed.
    EntityTemplate Template;
};
}  // namespace

TEST_F(EntityManagerPackageTest, LookupsByNameMultiplayerIdAndIndex)
{
    // Stored in capitals and looked up in lower case, to show that the search ignores case.
    Entity* chair = Make("CHAIR", 0, 0, 0);
    Make("Table", 5, 0, 0);
    Global("chair", chair);
    EXPECT_TRUE(Bool("gEntityManager:FindEntityByName('chair') == chair"));
    EXPECT_EQ(Type("gEntityManager:FindEntityByName('nobody')"), "nil");
    // The index holds the scene root too, sorted without regard to case.
    EXPECT_EQ(Number("gEntityManager:GetNamedEntityCount()"), 3);
    // Indices start at 0, so 2 is the last of the three names and 3 is the first one out of range.
    EXPECT_EQ(String("gEntityManager:GetNamedEntityByIndex(2):GetName()"), "Table");
    // pcall keeps the raised error inside the script, so its message can be checked.
    MustRun("ok, message = pcall(function() return gEntityManager:GetNamedEntityByIndex(3) end)");
    EXPECT_FALSE(Bool("ok"));
    EXPECT_NE(String("message").find("out of range"), std::string::npos) << String("message");
    EXPECT_TRUE(Bool("gEntityManager:GetRootEntity() ~= nil"));

    // The multiplayer id keeps its low 16 bits.
    chair->SetMultiplayerId(5);
    // 65536 + 5 has bit 16 set; without it 5 remains, which is the chair's id.
    EXPECT_TRUE(Bool("gEntityManager:GetEntityByMID(65536 + 5) == chair"));
    EXPECT_EQ(Type("gEntityManager:GetEntityByMID(6)"), "nil");
}

TEST_F(EntityManagerPackageTest, CreationFallsThroughItsVariants)
{
    // An unknown path: nil and the manager's message.
    EXPECT_TRUE(Run("e = gEntityManager:CreateEntityInGame('No/Such', nil, Matrix:Instance())"));
    EXPECT_EQ(Type("e"), "nil");
    EXPECT_NE(Errors.find("Unable to find template: No/Such"), std::string::npos) << Errors;
    EXPECT_TRUE(Run("e = gEntityManager:CreateEntity('No/Such', nil)"));
    EXPECT_NE(Errors.find("Unable to find template: No/Such"), std::string::npos) << Errors;

    // A template known by GUID: a GUID under "const" reaches the full
    // variant and its matrix; a SimpleGUID of the same bytes falls to the
    // catch-all at the identity.
    Template.GUID.Generate();
    // The index keeps a pointer to this local stub, so the stub has to be taken out again before
    // the test returns.
    EntityTemplateStub stub;
    stub.GUID = Template.GUID;
    stub.Template = &Template;
    ASSERT_TRUE(gTemplateManager.AddStubToGUIDIndex(&stub));
    // Pushed by address and without ownership: the Lua global refers to this local, which must
    // outlive the script below.
    SimpleGUID guid = Template.GUID;
    tolua_pushusertype(L(), &guid, "const");
    lua_setglobal(L(), "templateGuid");
    // This one is on the heap because Lua takes ownership and its collector will delete it.
    auto* copy = new SimpleGUID(Template.GUID);
    tolua_pushusertype_and_takeownership(L(), copy, "SimpleGUID");
    lua_setglobal(L(), "plainGuid");
    MustRun("ok, message = pcall(function()\n"
            "  m = Matrix:Instance() m:LoadTranslation(7, 0, 0)\n"
            "  a = gEntityManager:CreateEntityInGame(templateGuid, nil, m)\n"
            "  b = gEntityManager:CreateEntityInGame(plainGuid, nil, m)\n"
            "end)");
    EXPECT_TRUE(Bool("ok")) << String("message");
    // Both calls pass the same matrix with x = 7. Only a used it; b stands at 0 because its
    // variant ignores the matrix.
    EXPECT_NEAR(Number("a:GetGlobalPosition().x"), 7, 1e-6);
    EXPECT_NEAR(Number("b:GetGlobalPosition().x"), 0, 1e-6);
    gTemplateManager.RemoveStubFromGUIDIndex(&stub);
    // The template belongs to the fixture, so the stub lets go of it before being destroyed.
    stub.Template = nullptr;
}

TEST_F(EntityManagerPackageTest, HandlesAndIteratorsForgetDestroyedEntities)
{
    Entity* a = Make("A", 0, 0, 0);
    Entity* b = Make("B", 1, 0, 0);
    Entity* c = Make("C", 2, 0, 0);
    EntitySet* set = gEntityManager.CreateEntitySet();
    set->SetName("Crew");
    // The order of adding is the order the iterator is expected to follow: A, B, C.
    for (Entity* e : {a, b, c})
        set->AddEntity(e);
    Global("a", a);
    Global("b", b);
    // The iterator has already stepped past A when B is destroyed, so the loss happens in the
    // middle of the walk.
    MustRun("p = LuaEntityPointer:Instance(b) q = LuaEntityPointer:Instance()\n"
            "it = EntitySetIterator('Crew') first = it:GetNext()");
    EXPECT_FALSE(Bool("p:IsNull()"));
    EXPECT_TRUE(Bool("q:IsNull() and q:Get() == nil"));
    EXPECT_TRUE(Bool("first == a"));
    gEntityManager.DestroyEntity(b);
    EXPECT_TRUE(Bool("p:IsNull()"));
    EXPECT_EQ(Type("p:Get()"), "nil");
    // The destroyed member is skipped; the end stays the end.
    EXPECT_EQ(String("it:GetNext():GetName()"), "C");
    EXPECT_EQ(Type("it:GetNext()"), "nil");
    EXPECT_EQ(Type("it:GetNext()"), "nil");

    // The other constructors: by entity (itself left out), empty, unknown set.
    MustRun("byEntity = EntitySetIterator:new_local(a) empty = EntitySetIterator:Instance()\n"
            "unknown = EntitySetIterator:Instance('Nobody') kept = EntitySetIterator:new('Crew')\n"
            "tolua.takeownership(kept)");
    // A is left out as the entity asked about and B is gone, so C comes first.
    EXPECT_EQ(String("byEntity:GetNext():GetName()"), "C");
    EXPECT_EQ(Type("empty:GetNext()"), "nil");
    EXPECT_EQ(Type("unknown:GetNext()"), "nil");
    MustRun("p:Set(a) q:Set(a) q:SetNull()");
    EXPECT_TRUE(Bool("p:Get() == a and q:IsNull()"));
}

// Both forms of GetNearestFlag from a script: a flag within 0.01 of the point
// is the point itself and is skipped; the excluded flag too; the directional
// form keeps only flags ahead.
TEST_F(EntityManagerPackageTest, NearestFlagSkipsTheOneAtThePoint)
{
    // Local to this test, so its flags are destroyed at the end of the test and not left for
    // TearDown, when this template no longer exists.
    EntityTemplate flags;
    flags.SetName("markers/Flag");
    flags.Type = ENTITY_FLAG;
    std::vector<Entity*> made;
    // Each flag is bound to a Lua global of its own name, so a script can pass west as the
    // excluded flag.
    auto flag = [&](const char* name, float x, float z) {
        Entity* e = gEntityManager.CreateEntity(&flags, nullptr, TranslationMatrix(x, 0, z), 0);
        e->SetName(name);
        Global(name, e);
        made.push_back(e);
    };
    // Only 0.005 from p, so it counts as the point itself. West is 3 away and north 4.
    flag("here", 10.005f, 10);
    flag("west", 7, 10);
    flag("north", 10, 14);
    MustRun("p = Vector:Instance(10, 0, 10, 1)");
    EXPECT_EQ(String("gEntityManager:GetNearestFlag(p, 20, nil):GetName()"), "west");
    EXPECT_EQ(String("gEntityManager:GetNearestFlag(p, 20, west):GetName()"), "north");
    // The direction is +z and 0.9 the least cosine. North lies straight along it with 1; west is
    // at a right angle with 0 and drops out although it is nearer.
    EXPECT_EQ(String("gEntityManager:GetNearestFlag(p, 20, nil, Vector:Instance(0, 0, 1, 0), 0.9):GetName()"),
              "north");
    // Within 2 units there is only the flag at the point, which is skipped.
    EXPECT_EQ(Type("gEntityManager:GetNearestFlag(p, 2, nil)"), "nil");
    for (Entity* e : made)
        gEntityManager.DestroyEntity(e);
}

TEST_F(EntityManagerPackageTest, GatherersShareOneResultAndRaiseOutsideIt)
{
    // One is alone in group 1. Two and Three share group 2, but Three at x = 50 is beyond the
    // range of 10.
    Make("One", 0, 0, 0, 1);
    Make("Two", 3, 0, 0, 2);
    Make("Three", 50, 0, 0, 2);
    // n1 is read before the second Init because that call replaces the result for both gatherers.
    MustRun("g1 = NearEntitiesGatherer:Instance() g2 = NearEntitiesGatherer:Instance()\n"
            "p = Vector:Instance(0, 0, 0, 1)\n"
            "g1:Init(1, p, 10) n1 = g1:GetEntitiesNumber() g2:Init(2, p, 10)");
    EXPECT_EQ(Number("n1"), 1);
    EXPECT_EQ(Number("g1:GetEntitiesNumber()"), 1);
    // g1 asked for group 1 but now answers with g2's find, since the result is shared. The count
    // is 1 either way, so only the name shows the change.
    EXPECT_EQ(String("g1:GetEntity(0):GetName()"), "Two");
    MustRun("ok, message = pcall(function() return g1:GetEntity(1) end)");
    EXPECT_FALSE(Bool("ok"));
    EXPECT_NE(String("message").find("out of range"), std::string::npos) << String("message");
    // Lua-owned gatherers leave the one-gatherer check alone.
    EXPECT_FALSE(NearEntitiesGatherer::IsInUse());
    // Ten thousand Lua-owned objects of every owned class go with the
    // collector (the leak checker watches their members).
    Global("one", Make("Kept", 0, 0, 0));
    // one stays in a global, so the entity the handles and blenders refer to is alive throughout.
    // The second collection frees the memory of userdata whose finalisers ran in the first.
    MustRun("for i = 1, 10000 do NearEntitiesGatherer:Instance() LOSResult:Instance().Entity = one\n"
            "  SimpleGUID:Instance() LuaEntityPointer:Instance(one) EntitySetIterator('Nobody')\n"
            "  local m = EntitiesVicinityMonitor:Instance() m:AddTestPosition(p, 1) m:CalculateEntitiesVicinityChange()\n"
            "  EntityBlender(one) EntityBlender:Instance(one) AnimationParams:Instance() LuaProcTgtAnimPointer:Instance()\n"
            "  AnimationSoundSyncObject:Instance(one):AddSoundEvent(0.5, 'step', 1, 2, 0)\n"
            "end\n"
            "collectgarbage() collectgarbage()");
}

TEST_F(EntityManagerPackageTest, VicinityMonitorReportsChangesOnce)
{
    // About 1.41 from the origin, inside the radius of 5, and in the watched group. Far fails on
    // distance and OtherGroup on its group.
    Entity* near = Make("Near", 1, 0, 1, 4);
    Make("Far", 40, 0, 0, 4);
    Make("OtherGroup", 0, 0, 0, 1);
    Global("near", near);
    // Each calculation uses up its test positions, so the step adds the position again every time.
    const char* step = "m:AddTestPosition(Vector:Instance(0, 0, 0, 1), 5) m:CalculateEntitiesVicinityChange()";
    MustRun(std::string("m = EntitiesVicinityMonitor:Instance() m:Init(4) ") + step);
    EXPECT_EQ(Number("m:GetEntitiesChangedToNearNumber()"), 1);
    EXPECT_TRUE(Bool("m:GetEntityChangedToNear(0) == near"));
    MustRun(step);
    // Near is still near, and only changes are listed, so the second pass reports nothing.
    EXPECT_EQ(Number("m:GetEntitiesChangedToNearNumber()"), 0);
    // The far list is empty at this point, so index 0 already raises an error.
    EXPECT_FALSE(Run("m:GetEntityChangedToFar(0)"));
    // With no position added nothing can be near, so the entity near before is reported as having
    // become far.
    MustRun("m:CalculateEntitiesVicinityChange()");
    EXPECT_EQ(Number("m:GetEntitiesChangedToFarNumber()"), 1);
    EXPECT_TRUE(Bool("m:GetEntityChangedToFar(0) == near"));
}

TEST_F(EntityManagerPackageTest, LineOfSightResultAndGUIDs)
{
    Entity* e = Make("E", 0, 0, 0);
    Global("e", e);
    MustRun("r = LOSResult:Instance()");
    EXPECT_EQ(Number("r.Result"), 0);
    EXPECT_EQ(Type("r.Entity"), "nil");
    // Fills the fields by hand first, to show they can be written from a script and read back.
    MustRun("r.Entity = e r.Point = Vector:Instance(1, 2, 3, 1) r.Result = 1");
    EXPECT_TRUE(Bool("r.Entity == e and r.Point.y == 2 and r.Result == 1"));
    // The result forgets an entity destroyed since.
    gEntityManager.DestroyEntity(e);
    EXPECT_EQ(Type("r.Entity"), "nil");
    // A clear line: true and a reset result.
    MustRun("r.Result = 1 clear = gEntityManager:LOS(Vector:Instance(-150, 0, 0, 1), Vector:Instance(150, 0, 0, 1),"
            " 0, r, 0, nil, nil)");
    EXPECT_TRUE(Bool("clear and r.Result == 0 and r.Entity == nil"));
    // The result object is required; nil in its place is a script error.
    EXPECT_FALSE(Run("gEntityManager:LOS(Vector:Instance(0, 0, 0, 1), Vector:Instance(1, 0, 0, 1), 0, nil, 0, nil, nil)"));
    // A blocked line: false, the wall, the point where the line enters it and
    // the unit normal of that face.
    BlockingTemplate blocking;
    blocking.SetName("walls/Wall");
    Global("wall", gEntityManager.CreateEntity(&blocking, nullptr, TranslationMatrix(20, 0, 0), 0));
    MustRun("clear = gEntityManager:LOS(Vector:Instance(-150, 0, 0, 1), Vector:Instance(150, 0, 0, 1), 0, r, 0, nil, nil)");
    EXPECT_TRUE(Bool("not clear and r.Result == 1 and r.Entity == wall"));
    // The wall stands at x = 20 and the line comes from the left, so it enters one unit before the
    // centre, at 19, through the face whose normal points back along -x.
    EXPECT_NEAR(Number("r.Point.x"), 19, 1e-4);
    EXPECT_EQ(Number("r.Normal.x"), -1);
    // A sum of squares is 0 only if both parts are, so one check covers y and z and also accepts a
    // negative zero.
    EXPECT_EQ(Number("r.Normal.y * r.Normal.y + r.Normal.z * r.Normal.z"), 0);
    MustRun("gEntityManager:DestroyEntity(wall) wall = nil");

    // zero is taken before Generate changes g, so it holds the text of a fresh GUID.
    MustRun("g = SimpleGUID:Instance() zero = g:ToStringUnsafe() g:Generate()");
    EXPECT_EQ(String("zero"), String("SimpleGUID.ZERO:ToStringUnsafe()"));
    EXPECT_NE(String("g:ToStringUnsafe()"), String("zero"));
    EXPECT_EQ(Type("gEntityManager:FindEntityByGUID(g)"), "nil");
}

TEST_F(EntityManagerPackageTest, BlenderFollowsItsCurves)
{
    Entity* e = Make("E", 0, 0, 0);
    Global("e", e);
    const double pi = std::acos(-1.0);
    // The expected easing, written independently of the engine's. Each form runs from 0 to 1; at t
    // = 0.5 they give 0.5, 0.707, 0.293 and 0.5 for curves 0 to 3.
    auto shape = [&](int curve, double t) {
        switch (curve)
        {
            case 0: return t;
            case 1: return std::sin(t * pi / 2);
            // Starts slowly: at t = 0 the sine is -1 and the result 0, at t = 1 the sine is 0 and
            // the result 1.
            case 2: return 1 + std::sin((1 - t) * (-pi / 2));
            // Slow at both ends: the sine goes from -1 to 1 and is moved and halved into 0 to 1.
            default: return (std::sin((t - 0.5) * pi) + 1) / 2;
        }
    };
    for (int curve = 0; curve < 4; ++curve)
    {
        MustRun("b = EntityBlender(e) b:Blend(0, 1, " + std::to_string(curve) + ")");
        lua_getglobal(L(), "b");
        auto* blender = static_cast<EntityBlender*>(tolua_tousertype(L(), -1, nullptr));
        lua_pop(L(), 1);
        ASSERT_NE(blender, nullptr);
        EXPECT_TRUE(blender->IsInActiveList());
        for (double t : {0.25, 0.5, 0.75})
        {
            // Evaluates the transition directly at t instead of advancing time, so the check does
            // not depend on a timer.
            const FloatTransition& blend = blender->GetTransition();
            const float eased = FloatTransition::Ease(blend.Curve, static_cast<float>(t));
            const float value = blend.StartValue * (1.0f - eased) + blend.Target * eased;
            // The blend runs from 1 down to 0, so the value is one minus the eased share. For
            // curve 1 at 0.5 that is 1 - 0.707 = 0.293.
            EXPECT_NEAR(value, 1.0 - shape(curve, t), 1e-5) << curve << " at " << t;
        }
        // Drops the last reference and collects, so this blender leaves the active list before the
        // next curve and before the list is expected to be empty.
        MustRun("b = nil collectgarbage()");
    }
    MustRun("k = EntityBlender:new(e) k:SetColorMultiplier(Vector:Instance(1, 0, 0, 1)) k:delete()");
    EXPECT_EQ(EntityBlender::GetFirstActive(), nullptr);
    // A blender Lua owns and a script deletes goes once: the collector that
    // runs afterwards must not delete it again (ASan reports the double free).
    MustRun("for _, make in ipairs({EntityBlender.new_local, EntityBlender.Instance}) do "
            "  local o = make(EntityBlender, e) o:Blend(0, 1, 0) o:delete() "
            "end "
            "collectgarbage('collect') collectgarbage('collect')");
    EXPECT_EQ(EntityBlender::GetFirstActive(), nullptr);
}

TEST_F(EntityManagerPackageTest, EveryGathererFormAgreesWithABruteForceModel)
{
    // Entities with unit boxes turned about y, in four groups (0 included).
    std::string layout;
    // A fixed seed gives the same 80 entities on each run, so a mismatch can be reproduced.
    uint32_t seed = 12345;
    auto next = [&seed](int range) {
        // Unsigned arithmetic wraps at 32 bits, which the generator relies on. The result is taken
        // from the upper half because the low bits of such a generator repeat quickly. range must
        // be above zero; the answer lies in 0 to range - 1.
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<uint32_t>(range));
    };
    const float yaws[] = {0.0f, 30.0f, 45.0f, 70.0f};
    const uint32_t groups[] = {0, 1, 2, 4};
    for (int i = 0; i < 80; ++i)
    {
        // Each coordinate is drawn in its own statement, which fixes the order of the draws.
        // Fractions of a quarter are exact in a float and short in print, so the model reads the
        // same numbers: x runs from -59.75 to 59.25.
        const float x = static_cast<float>(next(120) - 60) + 0.25f;
        const float y = static_cast<float>(next(8) - 4) + 0.5f;
        const float z = static_cast<float>(next(120) - 60) + 0.75f;
        const float yaw = yaws[next(4)];
        const uint32_t group = groups[next(4)];
        Matrix m;
        // The rotation is loaded first because it sets up the matrix; the position then goes into
        // the last row.
        m.LoadYRotation(yaw);
        m.v[3] = Vector(x, y, z, 1.0f);
        Entity* e = gEntityManager.CreateEntity(&Template, nullptr, m, 0);
        // The number after the letter is the entity's place in the layout, which taken() cuts out
        // to compare with the model.
        e->SetName(("E" + std::to_string(i)).c_str());
        e->SetGroup(group);
        std::ostringstream item;
        // One record per entity, in order: x, y, z, yaw and group, closed by a semicolon.
        item << x << "," << y << "," << z << "," << yaw << "," << group << ";";
        layout += item.str();
    }
    // Sorting removes any dependence on the order in which the gatherer finds entities. tonumber
    // makes the sort numeric, since as text 10 would come before 2.
    MustRun("g = NearEntitiesGatherer:Instance()\n"
            "function taken()\n"
            "  local out = {}\n"
            "  for i = 0, g:GetEntitiesNumber() - 1 do out[#out + 1] = tonumber(string.sub(g:GetEntity(i):GetName(), 2)) end\n"
            "  table.sort(out) return table.concat(out, ' ')\n"
            "end");
    // Call is the Lua form under test and Model the same query as arguments for the model script.
    // Masks combine group bits: 6 takes groups 2 and 4 but not 1, and group 0 shares no bit with
    // any mask. The first query sits at y = 30, well above entities that reach 3.5, to show that
    // the flat form ignores height.
    const struct
    {
        const char* Call;
        const char* Model;
    } cases[] = {
        {"g:InitWithEntitiesWhoesOBBIsWithinRange(3, Vector:Instance(5, 30, -4, 1), 21)", "obb2d 3 5 30 -4 21"},
        {"g:InitWithEntitiesWhoesOBBIsWithinRange3D(3, Vector:Instance(5, 2, -4, 1), 21)", "obb3d 3 5 2 -4 21"},
        {"g:InitWithAllEntitiesWhoesOBBIsWithinRange3D(Vector:Instance(-10, 0, 10, 1), 25)", "all3d -10 0 10 25"},
        {"g:Init(6, Vector:Instance(0, 0, 0, 1), 30)", "range 6 0 0 0 30"},
        {"g:Init(7, BoundingBox4:Instance(Vector:Instance(-20, -2, -30, 1), Vector:Instance(25, 3, 10, 1)))",
         "box 7 -20 -2 -30 25 3 10"},
        {"g:Init(5, Vector:Instance(10, 1, 10, 1), BoundingBox4:Instance(Vector:Instance(-15, -3, -15, 1),"
         " Vector:Instance(15, 3, 15, 1)))",
         "boxat 5 10 1 10 -15 -3 -15 15 3 15"},
        {"o = OBBox4:Instance() o:SetCenter(Vector:Instance(0, 0, 0, 1))"
         " o:SetExtent(0, Vector:Instance(20, 0, 20, 0)) o:SetExtent(1, Vector:Instance(0, 5, 0, 0))"
         " o:SetExtent(2, Vector:Instance(-10, 0, 10, 0)) g:Init(7, o)",
         "obb 7 0 0 0 20 0 20 0 5 0 -10 0 10"},
        // Outside the grid: nothing.
        {"g:Init(7, Vector:Instance(5000, 0, 5000, 1), 30)", "range 7 5000 0 5000 30"},
    };
    for (const auto& c : cases)
    {
        MustRun(c.Call);
        // The layout is full of semicolons, so it is quoted to reach the script as a single
        // argument.
        const std::string model = TestSupport::RunTestScript("gatherer_model.py", "'" + layout + "' " + c.Model);
        // The model's output ends in a line break, which is added to the Lua side. An empty find
        // is then just that line break.
        EXPECT_EQ(String("taken()") + "\n", model) << c.Call;
    }
}
