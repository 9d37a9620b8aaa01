// The mesh part of the entity package: the animation flag constants, the
// "AnimationParams" record and the MeshEntity functions a scene script uses.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

// Exposes C++ meshes, animation graphs and a targeting animation to Lua as globals, calls their
// bindings from chunks, and checks the results on both sides. The globals mostly point at objects
// the tests own, so a test ends by setting them to nil and collecting garbage while those objects
// still exist. Objects made inside a chunk belong to Lua and live as long as something there holds
// them. The last test uses sample data and goes through the entity manager instead of local
// entities.
extern "C"
{
#include <lua.h>
}
#include <tolua++.h>

#include "Engine/Meshes/AnimationSoundSyncObject.h"
#include "Engine/Meshes/MeshAnimationGraphEntity.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"
#include "Engine/Meshes/ProceduralTargetingAnimation.h"
#include "Engine/Scene/EntityManager.h"
#include "LuaPackages/LuaPackageTestSupport.h"
#include "Tests/Engine/Meshes/MeshFixtures.h"

namespace
{
class MeshEntityPackageTest : public LuaPackageTest
{
protected:
    // The template's level 0 gets rendering data with these shader presets.
    static void GivePresets(MeshTemplate& t, std::initializer_list<const char*> names)
    {
        auto* data = new MeshTemplateRenderingData();
        data->ShaderPresetDefinitions.Resize(int(names.size()));
        int i = 0;
        // The order of the names sets the preset indices that the tests compare: {"Base",
        // "Default"} makes "Default" index 1.
        for (const char* name : names)
            data->ShaderPresetDefinitions[i++].Name = NameString(name);
        t.SetLevel(0, data, nullptr);
    }
    // A mesh entity of the template, with neither GUID nor rendering context,
    // as the Lua global of that name.
    void MakeMesh(MeshEntity& mesh, MeshTemplate& t, const char* global)
    {
        mesh.SetTemplate(&t, ENTITYCREATION_NOGUIDGENERATION | ENTITYCREATION_DONOTCREATERENDERINGCONTEXT);
        // Lua gets a pointer to the caller's entity, not a copy, so the caller must drop the
        // global before the entity goes away.
        tolua_pushusertype(L(), &mesh, "MeshEntity");
        lua_setglobal(L(), global);
    }
};
}  // namespace

TEST_F(MeshEntityPackageTest, FlagsParamsAndMeshFunctions)
{
    // ANIMFLAG_GAMETIME is 0, so adding it to other flags changes nothing.
    const struct
    {
        const char* Name;
        double Value;
    } constants[] = {{"ANIMFLAG_LOOP", 1},           {"ANIMFLAG_AUTOFINISH", 2},      {"ANIMFLAG_IGNORESAME", 8},
                     {"ANIMFLAG_GAMETIME", 0},       {"ANIMFLAG_SMOOTHGAMETIME", 128}, {"ANIMFLAG_SYSTEMTIME", 32},
                     {"ANIMFLAG_BACKWARDS", 8192},   {"ANIMFLAG_SOUNDS", 16384},      {"ANIMFLAG_QUIET", 1024},
                     {"ANIMFLAG_STARTAFTERATTACK", 1048576}, {"MESH_SHADER_PRESET_USE_CUSTOM_TEMPORARY", 1}};
    for (const auto& c : constants)
        EXPECT_EQ(Number(c.Name), c.Value) << c.Name;

    // A new record holds the defaults; its fields are writable.
    MustRun("p = AnimationParams:Instance()");
    // The default flags are just ANIMFLAG_SOUNDS, 16384.
    EXPECT_EQ(Number("p.Flags"), 16384);
    EXPECT_NEAR(Number("p.AttackTime"), 0.3, 1e-6);
    MustRun("p.Flags = ANIMFLAG_LOOP + ANIMFLAG_SMOOTHGAMETIME p.AttackTime = 0");
    // Scripts combine flags by adding them: 1 + 128 = 129. This works as long as no flag is added
    // twice.
    EXPECT_EQ(Number("p.Flags"), 129);
    EXPECT_EQ(Number("p.AttackTime"), 0);

    // A mesh entity under its class: colour, preset, animate, and starts
    // that have no animation to play.
    MeshTemplate t;
    t.Type = ENTITY_MESH;
    GivePresets(t, {"Base", "Default"});
    {
        // The inner scope ends the mesh before its template; the script's global is dropped before
        // that.
        MeshEntity mesh;
        MakeMesh(mesh, t, "mesh");
        MustRun("mesh:SetLocalColor(Vector:Instance(1, 0.5, 0.25, 1)) mesh:SetShaderPreset('Nope') mesh:Animate()");
        // 0.5 * 255 is 127.5, so either rounding is accepted.
        EXPECT_NEAR(mesh.GetLocalColor().g, 127, 1);
        // The unknown name 'Nope' falls back to "Default", which is index 1 here.
        EXPECT_EQ(mesh.GetShaderPresetIndex(), 1u);
        EXPECT_EQ(Number("mesh:StartAnimation('root', 'walk', p)"), 0);  // no hierarchy, no animation
        MustRun("mesh:StopAnimation('root', -1, 0.2)");
        MustRun("mesh = nil collectgarbage()");
    }
}

// The collision box is the template's own box, read through a reference; a
// temporary preset is chosen like a stored one (ignoring case, "Default" for
// an unknown name, the custom one on request) but leaves the stored name.
TEST_F(MeshEntityPackageTest, CollisionBoxAndTemporaryShaderPreset)
{
    MeshTemplate t;
    t.Type = ENTITY_MESH;
    // The two boxes differ in every bound of x, y and z, so the values read below show that the
    // script gets the non-source one.
    t.CollisionBoundingBoxNonSource = BoundingBox4(Vector(-2, 0, -3, 1), Vector(2, 4, 3, 1));
    t.CollisionBoundingBox = BoundingBox4(Vector(-9, -9, -9, 1), Vector(9, 9, 9, 1));
    GivePresets(t, {"Base", "Rusty", "Default", "Glow"});
    MeshEntity mesh;
    MakeMesh(mesh, t, "mesh");

    MustRun("box = mesh:GetLocalCollisionBoundingBox()");
    EXPECT_EQ(Number("box:GetMin().x"), -2);
    EXPECT_EQ(Number("box:GetMin().z"), -3);
    EXPECT_EQ(Number("box:GetMax().y"), 4);
    t.CollisionBoundingBoxNonSource.Max.y = 7;  // the same box, not a copy
    EXPECT_EQ(Number("box:GetMax().y"), 7);

    // 'glow' finds "Glow", index 3, as the custom preset; 'Base' is the stored one.
    MustRun("mesh:SetShaderPreset('Base') mesh:SetCustomTemporaryShaderPreset('glow')");
    const struct
    {
        const char* Call;
        // The cases run in order and share the custom preset. With the flag, the third case takes
        // the custom preset (3) although the call names 'Base'; without it, the fourth takes
        // 'Base' itself (0). The last replaces the custom preset by an unknown name, after which
        // the flag has no effect and the named 'Rusty' (1) is used.
        uint32_t Index;
    } cases[] = {
        {"mesh:TemporarySetShaderPreset('rusty')", 1},
        {"mesh:TemporarySetShaderPreset('Nope')", 2},
        {"mesh:TemporarySetShaderPreset('Base', MESH_SHADER_PRESET_USE_CUSTOM_TEMPORARY)", 3},
        {"mesh:TemporarySetShaderPreset('Base')", 0},
        {"mesh:SetCustomTemporaryShaderPreset('Nope') "
         "mesh:TemporarySetShaderPreset('Rusty', MESH_SHADER_PRESET_USE_CUSTOM_TEMPORARY)",
         1},
    };
    for (const auto& c : cases)
    {
        MustRun(c.Call);
        EXPECT_EQ(mesh.GetShaderPresetIndex(), c.Index) << c.Call;
        EXPECT_STREQ(mesh.GetShaderPreset().GetTextSafe(), "Base") << c.Call;
    }
    // box points into the template, so it is let go together with the mesh while both still exist.
    MustRun("box = nil mesh = nil collectgarbage()");
}

TEST_F(MeshEntityPackageTest, ParamsReadTheirUnsignedIdAndTargetingMode)
{
    MustRun("p = AnimationParams:Instance()");
    // The default Id is the largest 32-bit value, 4294967295. The nearest float is 4294967296, and
    // that is what a script reads.
    EXPECT_EQ(Number("p.Id"), 4294967296.0);
    EXPECT_EQ(Number("p.TargetingModeIndex"), -1);
    EXPECT_EQ(Number("p.OverrideProgress"), -1);
    EXPECT_EQ(Number("p.SpeedMultiplier"), 1);
    // Writing the value back must not wrap to 0, even though 4294967296 is one more than 32 bits
    // can hold.
    MustRun("p.Id = p.Id");
    EXPECT_EQ(Number("p.Id"), 4294967296.0);
    MustRun("p.Id = -1 p.TargetingModeIndex = -1");
    // A negative number written to the unsigned Id becomes 0, while the signed TargetingModeIndex
    // keeps its -1.
    EXPECT_EQ(Number("p.Id"), 0);
    EXPECT_EQ(Number("p.TargetingModeIndex"), -1);
    MustRun("p.Id = 7 p.Flags = 1 p:LoadDefaults()");
    EXPECT_EQ(Number("p.Flags"), 16384);
    EXPECT_EQ(Number("p.Id"), 4294967296.0);
}

TEST_F(MeshEntityPackageTest, TagsTargetingAndTheTargetingAnimationHandle)
{
    // Declared before the meshes, so it is destroyed after them.
    MeshTemplate t;
    t.Type = ENTITY_MESH;
    MeshEntity a, b;
    for (MeshEntity* m : {&a, &b})
        m->SetTemplate(&t, ENTITYCREATION_NOGUIDGENERATION | ENTITYCREATION_DONOTCREATERENDERINGCONTEXT);
    tolua_pushusertype(L(), &a, "MeshEntity");
    lua_setglobal(L(), "a");
    tolua_pushusertype(L(), &b, "MeshEntity");
    lua_setglobal(L(), "b");

    // Tags from another mesh: unique by default, duplicated on request; an
    // empty tag is never added.
    MustRun("a:AddAnimationTag('armed') a:AddAnimationTag('') b:AddAnimationTag('armed') b:AddAnimationTag('tired')\n"
            "a:AddAnimationTagsFrom(b) a:AddAnimationTagsFrom(b)");
    // a starts with 'armed' and gains only 'tired'; the second call finds both present and adds
    // nothing.
    EXPECT_EQ(a.GetAnimationTags().Size(), 2);
    MustRun("a:AddAnimationTagsFrom(b, false)");
    // With false the check for duplicates is off: 2 + 2 = 4.
    EXPECT_EQ(a.GetAnimationTags().Size(), 4);
    MustRun("a:RemoveAnimationTagsFrom(b)");
    // Removal takes out every copy of a tag, so both pairs go at once.
    EXPECT_EQ(a.GetAnimationTags().Size(), 0);
    // -1 is the answer for a targeting mode that is not found.
    EXPECT_EQ(Number("a:GetTargetingModeIndex('aim')"), -1);
    // Without an animation state: no targeting animation, quietly.
    EXPECT_EQ(Type("a:StartProceduralTargetingAnimation('root', 0)"), "nil");
    MustRun("a:SetTargetingAngles(10, 20) a:PausePhysXBodySimulation(true) a:UpdateMountedObjects()");

    AnimationParams params;
    // Allocated on the heap because the test deletes it midway, to see what the script's handle
    // and userdata do afterwards.
    auto* animation = new ProceduralTargetingAnimation(params);
    tolua_pushusertype(L(), animation, "ProceduralTargetingAnimation");
    lua_setglobal(L(), "anim");
    MustRun("h = LuaProcTgtAnimPointer:Instance(anim) empty = LuaProcTgtAnimPointer:Instance()\n"
            "anim:SetRotationSlowDownZone(5, 6) anim:SetRotationSpeed(30, 40) anim:SetRotationCallbackSpeed(2, 1)\n"
            "out = Vector:Instance(9, 9, 9, 9) had = anim:GetTargetPoint(out)\n"
            "anim:SetTargetPoint(1, 2, 3) has = anim:GetTargetPoint(out)");
    // The callback speeds are stored squared: 2 gives 4 and 1 gives 1.
    EXPECT_FLOAT_EQ(animation->GetCallbackStartSpeedSquared(), 4.0f);
    EXPECT_FLOAT_EQ(animation->GetCallbackStopSpeedSquared(), 1.0f);
    EXPECT_FLOAT_EQ(animation->GetSlowDownZone().x, 5.0f);
    EXPECT_FLOAT_EQ(animation->GetRotationSpeed().y, 40.0f);
    // Before a target point is set, GetTargetPoint answers false; afterwards it answers true and
    // fills the vector passed in.
    EXPECT_FALSE(Bool("had"));
    EXPECT_TRUE(Bool("has and out.x == 1 and out.z == 3"));
    EXPECT_TRUE(Bool("empty:IsNull() and h:Get() == anim"));
    // The handle does not keep the animation alive: after the delete it must report null and hand
    // out nil.
    delete animation;
    EXPECT_TRUE(Bool("h:IsNull()"));
    EXPECT_EQ(Type("h:Get()"), "nil");
    // The script's old userdata of the deleted animation raises, naming the function.
    MustRun("ok, message = pcall(function() anim:SetRotationSpeed(1, 1) end)");
    // pcall catches the error inside the chunk, so the chunk itself succeeds and leaves ok and
    // message for these checks.
    EXPECT_FALSE(Bool("ok"));
    EXPECT_NE(String("message").find("SetRotationSpeed"), std::string::npos) << String("message");

    // Sound events keep their time in 16.16, clamped to 0..1.
    MustRun("sync = AnimationSoundSyncObject:Instance(a) sync:AddSoundEvent(1.7, 'step', 2, 8, 3)\n"
            "sync:AddSoundEvent(0.25, '', 0, 0, 0)");
    lua_getglobal(L(), "sync");
    // The pointer stays good after the pop because the Lua global "sync" still holds the object;
    // it must not be used once that global is nil.
    auto* sync = static_cast<AnimationSoundSyncObject*>(tolua_tousertype(L(), -1, nullptr));
    lua_pop(L(), 1);
    ASSERT_NE(sync, nullptr);
    ASSERT_EQ(sync->GetSoundEvents().Size(), 2);
    // 1.7 is clamped to 1, which is 65536 in 16.16; 0.25 below is 0.25 * 65536 = 16384.
    EXPECT_EQ(sync->GetSoundEvents()[0].Time, 65536u);
    EXPECT_STREQ(sync->GetSoundEvents()[0].SoundName, "step");
    EXPECT_EQ(sync->GetSoundEvents()[0].Channel, 3u);
    EXPECT_EQ(sync->GetSoundEvents()[1].Time, 16384u);
    // An empty sound name is kept as a null pointer, so code reading the events has to expect
    // null.
    EXPECT_EQ(sync->GetSoundEvents()[1].SoundName, nullptr);
    EXPECT_EQ(sync->GetEntity(), &a);
    // A record holds it weakly and lets it go with its defaults.
    MustRun("p = AnimationParams:Instance() p.SyncObject = sync");
    EXPECT_TRUE(Bool("p.SyncObject == sync and p.CallbackObject == nil"));
    MustRun("p:LoadDefaults()");
    // The record's reference is gone, but the object lives on through the global and can still be
    // cleared below.
    EXPECT_EQ(Type("p.SyncObject"), "nil");
    MustRun("sync:Clear()");
    EXPECT_EQ(sync->GetSoundEvents().Size(), 0);
    MustRun("a = nil b = nil anim = nil sync = nil collectgarbage()");
}

TEST_F(MeshEntityPackageTest, AnAnimationGraphKeepsItsMeshAndNamesUndefinedStates)
{
    MeshTemplate t;
    t.Type = ENTITY_MESH;
    MeshEntity mesh;
    mesh.SetTemplate(&t, ENTITYCREATION_NOGUIDGENERATION | ENTITYCREATION_DONOTCREATERENDERINGCONTEXT);
    MeshAnimationGraphTemplate graphTemplate;
    graphTemplate.SetDefinition("Standing Moving step");
    MeshAnimationGraphEntity graph;
    graph.SetTemplate(&graphTemplate, ENTITYCREATION_NOGUIDGENERATION | ENTITYCREATION_DONOTCREATERENDERINGCONTEXT);
    graph.SetName("Gait");
    tolua_pushusertype(L(), &mesh, "MeshEntity");
    lua_setglobal(L(), "mesh");
    tolua_pushusertype(L(), &graph, "MeshAnimationGraphEntity");
    lua_setglobal(L(), "graph");
    MustRun("graph:SetControlledMesh(mesh)");
    EXPECT_EQ(graph.GetControlledMesh(), &mesh);
    // Without a node name the graph controls "root".
    EXPECT_STREQ(graph.GetControlledNode().GetTextSafe(), "root");
    // A nil mesh detaches the graph but still sets the node. Of the two starts, 'Standing' is in
    // the definition and 'Running' is not; the message for the latter must come even with no mesh
    // attached.
    MustRun("graph:SetControlledMesh(nil, 'spine') graph:StartAnimation('stand', 'Standing') graph:StartAnimation('walk', 'Running')");
    EXPECT_EQ(graph.GetControlledMesh(), nullptr);
    EXPECT_STREQ(graph.GetControlledNode().GetTextSafe(), "spine");
    // Errors holds the output of the latest chunk, so it has to be checked before the next MustRun
    // overwrites it.
    EXPECT_NE(Errors.find("Undefined animation state Running in entity Gait"), std::string::npos) << Errors;
    MustRun("mesh = nil graph = nil collectgarbage()");
}

#ifdef BRENIL_SAMPLE_DATA_DIR
// On the sample sentry: a start of an animation the template lacks answers 0
// and says so on every call, except quietly; a missing node says so too;
// children mount to a bone by its index and by its name, strangers do not.
TEST_F(MeshEntityPackageTest, StartsAndMountsOnTheSampleSentry)
{
    ASSERT_TRUE(MeshFixtures::OpenSampleTemplates());
    std::string log;
    MeshTemplate* sentry = MeshFixtures::LoadSampleMesh("Chars/Sentry", log);
    ASSERT_NE(sentry, nullptr) << log;
    testing::internal::CaptureStderr();
    gEntityManager.Clear();
    // The manager is cleared and given its bounds before any entity is created in it.
    gEntityManager.Init(BoundingBox4(Vector(-64, -25, -64, 1), Vector(64, 200, 64, 1)), 16.0f);
    sentry->LoadAnimationResources(true);
    auto* mesh = static_cast<MeshEntity*>(
        gEntityManager.CreateEntity(sentry, nullptr, Matrix::ONE, ENTITYCREATION_DONOTCREATERENDERINGCONTEXT));
    // Flushed before the capture ends, so that the log shown on failure is complete.
    GameConsole::Flush();
    log = testing::internal::GetCapturedStderr();
    ASSERT_NE(mesh, nullptr) << log;
    EntityTemplate plain;
    plain.SetName("Props/Lamp");
    // lamp and flag are created as children of the mesh and stranger without a parent; the mount
    // calls below turn on that difference.
    Entity* lamp = gEntityManager.CreateEntity(&plain, mesh, Matrix::ONE, 0);
    Entity* flag = gEntityManager.CreateEntity(&plain, mesh, Matrix::ONE, 0);
    Entity* stranger = gEntityManager.CreateEntity(&plain, nullptr, Matrix::ONE, 0);
    // The refusal message names the entity, so this one gets a name to look for.
    stranger->SetName("Stranger");
    gLua.PushEntity(mesh);
    lua_setglobal(L(), "mesh");
    for (Entity* e : {lamp, flag, stranger})
    {
        gLua.PushEntity(e);
        lua_setglobal(L(), e == lamp ? "lamp" : e == flag ? "flag" : "stranger");
    }

    auto count = [](const std::string& text, const std::string& what) {
        int n = 0;
        // The search resumes one character after each hit, so every occurrence in the text is
        // counted.
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    MustRun("a = mesh:StartAnimation('root', 'nowhere', nil) b = mesh:StartAnimation('root', 'nowhere')");
    EXPECT_EQ(Number("a"), 0);
    EXPECT_EQ(Number("b"), 0);
    // A nil record and a missing one act alike. Two messages for two identical calls show that the
    // second is not suppressed.
    EXPECT_EQ(count(Errors, "Animation nowhere not found in"), 2) << Errors;
    MustRun("p = AnimationParams:Instance() p.Flags = ANIMFLAG_QUIET c = mesh:StartAnimation('root', 'nowhere', p)");
    EXPECT_EQ(Number("c"), 0);
    // The quiet flag removes the message but not the answer 0.
    EXPECT_EQ(count(Errors, "not found in"), 0) << Errors;
    MustRun("d = mesh:StartAnimation('nonode', 'patrol', nil)");
    EXPECT_EQ(Number("d"), 0);
    EXPECT_NE(Errors.find("Cannot start animation because the node nonode cannot be found"), std::string::npos)
        << Errors;
    // The first start that succeeds on this mesh answers 1, so a script can tell it from the 0 of
    // a failure.
    EXPECT_EQ(Number("mesh:StartAnimation('root', 'patrol', nil)"), 1);

    // MountEntity takes the bone as an index or as a name, and the offset matrix may be left out.
    MustRun("spine = mesh:GetHierarchySubobjectIndex('spine')\n"
            "m = Matrix:Instance() m:LoadTranslation(0, 0.5, 0)\n"
            "byIndex = mesh:MountEntity(spine, lamp) byName = mesh:MountEntity('spine', flag, m)\n"
            "refused = mesh:MountEntity('spine', stranger)");
    EXPECT_GE(Number("spine"), 0);
    EXPECT_TRUE(Bool("byIndex and byName"));
    EXPECT_FALSE(Bool("refused"));
    EXPECT_NE(Errors.find("Cannot mount Stranger to spine in"), std::string::npos) << Errors;
    // The refused entity must not be in the list, which keeps the order of mounting: lamp first,
    // then flag.
    ASSERT_EQ(mesh->GetMountedEntities().Size(), 2);
    EXPECT_EQ(mesh->GetMountedEntities()[0].Entity.Get(), lamp);
    EXPECT_EQ(mesh->GetMountedEntities()[0].NodeIndex, int32_t(Number("spine")));
    // The fourth row of a matrix holds the translation, so v[3].y is the 0.5 given to
    // LoadTranslation.
    EXPECT_EQ(mesh->GetMountedEntities()[1].Offset.v[3].y, 0.5f);

    // The order matters: the script lets go of the entities, the manager then destroys them while
    // their templates still exist, and the sample templates are closed last.
    MustRun("mesh = nil lamp = nil flag = nil stranger = nil p = nil m = nil collectgarbage()");
    testing::internal::CaptureStderr();
    gEntityManager.Clear();
    testing::internal::GetCapturedStderr();
    MeshFixtures::CloseSampleTemplates();
}
#endif
