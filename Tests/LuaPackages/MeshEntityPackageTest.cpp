// The mesh part of the entity package: the animation flag constants, the
// "AnimationParams" record and the MeshEntity functions a scene script uses.
#include <gtest/gtest.h>

#include <string>

extern "C"
{
#include <lua.h>
}
#include <tolua++.h>

#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"
#include "LuaPackages/LuaPackageTestSupport.h"

namespace
{
class MeshEntityPackageTest : public LuaPackageTest
{
};
}  // namespace

TEST_F(MeshEntityPackageTest, FlagsParamsAndMeshFunctions)
{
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
    EXPECT_EQ(Number("p.Flags"), 16384);
    EXPECT_NEAR(Number("p.AttackTime"), 0.3, 1e-6);
    MustRun("p.Flags = ANIMFLAG_LOOP + ANIMFLAG_SMOOTHGAMETIME p.AttackTime = 0");
    EXPECT_EQ(Number("p.Flags"), 129);
    EXPECT_EQ(Number("p.AttackTime"), 0);

    // A mesh entity under its class: colour, preset, animate, and starts
    // that have no animation to play.
    MeshTemplate t;
    t.Type = ENTITY_MESH;
    auto* data = new MeshTemplateRenderingData();
    data->ShaderPresetDefinitions.Resize(2);
    data->ShaderPresetDefinitions[0].Name = NameString("Base");
    data->ShaderPresetDefinitions[1].Name = NameString("Default");
    t.SetLevel(0, data, nullptr);
    {
        MeshEntity mesh;
        mesh.SetTemplate(&t, ENTITYCREATION_NOGUIDGENERATION | ENTITYCREATION_DONOTCREATERENDERINGCONTEXT);
        tolua_pushusertype(L(), &mesh, "MeshEntity");
        lua_setglobal(L(), "mesh");
        MustRun("mesh:SetLocalColor(Vector:Instance(1, 0.5, 0.25, 1)) mesh:SetShaderPreset('Nope') mesh:Animate()");
        EXPECT_NEAR(mesh.GetLocalColor().g, 127, 1);
        EXPECT_EQ(mesh.GetShaderPresetIndex(), 1u);
        EXPECT_EQ(Number("mesh:StartAnimation('root', 'walk', p)"), 0);  // no hierarchy, no animation
        MustRun("mesh:StopAnimation('root', -1, 0.2)");
        MustRun("mesh = nil collectgarbage()");
    }
}
