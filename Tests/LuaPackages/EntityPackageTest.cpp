// The entity package as scripts see it, through the real Lua 5.1 interpreter
// and the generated bindings: its constants and class chain, the Entity
// functions, the other entity kinds, and entities that go away while a
// script still holds them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}
#include <tolua++.h>

#include "Core/GameConsole.h"
#include "Engine/Effects/ParticleEntity.h"
#include "Engine/Effects/SFXEntity.h"
#include "Engine/Scene/CompoundTemplate.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EnvelopeEntity.h"
#include "Engine/Scene/FlagEntity.h"
#include "Engine/Scene/SceneEntity.h"
#include "Engine/Scene/SceneParametersEntity.h"
#include "Engine/Scene/SceneParametersTemplate.h"
#include "Engine/UI/InGameUIEntity.h"
#include "Engine/UI/UIElement.h"
#include "Engine/Scene/TemplateManager.h"
#include "Engine/Scene/TriggerEntity.h"
#include "Engine/Scene/TriggerTemplate.h"
#include "Engine/Sound/AmbientSoundEntity.h"
#include "LuaPackages/LuaPackageTestSupport.h"
#include "Ostrak/Entities/OstrakGameEntityTemplate.h"
#include "Support/TestFiles.h"
#include "Support/ExpectedAssertions.h"

namespace
{
// A way to the flag with a given length (as a scene stores it).
void Link(FlagEntity* from, FlagEntity* to, float length)
{
    // The connection has to be added first, because the result of FindConnection is dereferenced
    // without a check. The length is whatever the test passes in; it is not derived from the
    // positions of the two flags.
    from->AddConnection(to);
    from->FindConnection(to)->Length = length;
}

// The text is pasted into Lua source. Nine significant digits are enough to bring a float back
// unchanged, and the longest result, such as -1.23456789e-308, has 16 characters, so the buffer
// has ample room. The value must be finite: nan or inf would reach the chunk as a name instead of
// a number.
std::string Num(double v)
{
    char text[48];
    std::snprintf(text, sizeof(text), "%.9g", v);
    return text;
}

// Tests build entities from the template members with Make, run chunks against the globals it
// sets, and compare what Lua reports with the C++ object. The manager is emptied on both sides of
// a test, so no entity carries over to the next one.
class EntityPackageTest : public LuaPackageTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so entities are created and cleared
        // while it is in place.
        LuaPackageTest::SetUp();
        // GoogleTest allows one stderr capture at a time, so each capture is ended before the next
        // one begins. The captured text is dropped here to keep it out of the test output.
        testing::internal::CaptureStderr();
        gEntityManager.Clear();
        // The scene box runs from -100 to 100 in x and z and from -10 to 100 in y. Positions used
        // by the tests, such as (7, 0, 1), lie inside it.
        gEntityManager.Init(BoundingBox4(Vector(-100, -10, -100, 1), Vector(100, 100, 100, 1)), 50.0f);
        testing::internal::GetCapturedStderr();
    }
    void TearDown() override
    {
        testing::internal::CaptureStderr();
        // Entities are cleared here and not left to a later Clear, because their templates are
        // members of this fixture and die with it right after TearDown.
        gEntityManager.Clear();
        testing::internal::GetCapturedStderr();
        LuaPackageTest::TearDown();
    }

    // Creates an entity of the template and sets it as the Lua global.
    Entity* Make(EntityTemplate& t, const char* global, const char* name = nullptr)
    {
        Entity* e = gEntityManager.CreateEntity(&t, nullptr, Matrix::ONE, ENTITYCREATION_DONOTCREATERENDERINGCONTEXT);
        // EXPECT is used because the ASSERT macros return without a value and so do not compile in
        // a function that returns a pointer.
        EXPECT_NE(e, nullptr);
        // With no name given, the entity is named after its global. That is why a test can find
        // the entity in global e with GetChildByName('e').
        e->SetName(name ? name : global);
        // The push leaves the userdata on top of the Lua stack and lua_setglobal pops it, so the
        // stack ends as it began. The global also keeps the userdata from being collected while
        // the test runs.
        gLua.PushEntity(e);
        lua_setglobal(L(), global);
        return e;
    }
    // The message of the error that the chunk raises; empty when it runs.
    std::string ErrorOf(const std::string& chunk)
    {
        testing::internal::CaptureStderr();
        std::string message;
        // A chunk that does not compile is reported the same way as one that fails while running,
        // since the call is skipped when loading fails. In both cases Lua leaves exactly one error
        // value on the stack, which is popped below.
        if (luaL_loadstring(L(), chunk.c_str()) != 0 || lua_pcall(L(), 0, 0, 0) != 0)
        {
            // lua_tostring gives null for an error value that is neither a string nor a number.
            // The "?" stands in for it, so that such a failure is not mistaken for the empty
            // string of a chunk that ran.
            message = lua_tostring(L(), -1) ? lua_tostring(L(), -1) : "?";
            lua_pop(L(), 1);
        }
        testing::internal::GetCapturedStderr();
        return message;
    }

    // Templates outlive the entities that the fixture's end destroys.
    EntityTemplate Plain;
    // Kept apart from Plain because the full name test gives it a name and a stub, which would
    // change the template questions asked elsewhere.
    EntityTemplate Chair;
    OstrakGameEntityTemplate Game;
    TriggerTemplate Trigger;
    FlagTemplate Flag;
    GraphTemplate Graph;
    ParticleTemplate Particle;
    SFXTemplate Effect;
    SceneParametersTemplate SceneParameters;
    ColorEnvelopeTemplate Colors;
};
}  // namespace

TEST_F(EntityPackageTest, ConstantsVariableAndClassChain)
{
    // Typed from the package's table of constants: 96 names.
    const struct
    {
        const char* Name;
        double Value;
    } constants[] = {
        {"ENTITYFLAG_SELECTED", 1}, {"ENTITYFLAG_HIDDEN", 16}, {"ENTITYFLAG_POSTFSE", 64},
        {"ENTITYFLAG_PARENTNOSCALE", 65536}, {"ENTITYFLAG_DISABLE_LOS", 2097152}, {"ENTITYFLAG_DISABLE_UPDATE", 4194304},
        {"LOSRESULT_NONE", 0}, {"LOSRESULT_ENTITY", 1},
        {"LOSFLAG_BINARY", 1}, {"LOSFLAG_FORCETWOSIDED", 2}, {"LOSFLAG_EXACT", 4}, {"LOSFLAG_QUERYWALKMAP", 8},
        {"LOSFLAG_ALLOWCOLLISIONDISABLE", 16}, {"LOSFLAG_BBOX", 32},
        {"ENTITYCREATION_DONOTCREATERENDERINGCONTEXT", 1}, {"ENTITYCREATION_NOGUIDGENERATION", 2},
        {"ENTITYCREATION_MULTIPLAYER_AUTHORITY", 16}, {"ENTITYCREATION_MULTIPLAYER_PROXY", 32},
        {"ENTITYCREATION_MULTIPLAYER_STATIC", 64},
        {"MPPROPTYPE_UNKNOWN", 0}, {"MPPROPTYPE_INT", 1}, {"MPPROPTYPE_FLOAT", 2}, {"MPPROPTYPE_FLOAT_POSY", 3},
        {"MPPROPTYPE_FLOAT_ANIM_PROGRESS", 4}, {"MPPROPTYPE_VEC_ANGLEY", 5}, {"MPPROPTYPE_VEC_ANGLEXY", 6},
        {"MPPROPTYPE_VEC_ANGLEXYZ", 7}, {"MPPROPTYPE_VEC_SCALE", 8}, {"MPPROPTYPE_VEC_POS", 9}, {"MPPROPTYPE_BOOL", 11},
        {"MPPROPTYPE_ANIM", 12}, {"MPPROPTYPE_ENTITY", 13},
        {"MPPROPFLAG_NULL", 0}, {"MPPROPFLAG_CALLBACK", 1}, {"MPPROPFLAG_DISABLELERP", 2}, {"MPPROPFLAG_CBNOLERP", 3},
        {"MPPROPFLAG_OWNEDBYCLIENT", 4},
        {"ENTITY_NULL", 0}, {"ENTITY_MESH", 1}, {"ENTITY_FLAG", 2}, {"ENTITY_GRAPH", 3}, {"ENTITY_TRIGGER", 4},
        {"ENTITY_COMPOUND", 5}, {"ENTITY_PARTICLE", 6}, {"ENTITY_SFX", 7}, {"ENTITY_LIGHT", 8},
        {"ENTITY_SCENEPARAMBOX", 9}, {"ENTITY_UIRECIPE", 10}, {"ENTITY_INGAMEUI", 11}, {"ENTITY_COLOR_ENVELOPE", 12},
        {"ENTITY_VECTOR_ENVELOPE", 13}, {"ENTITY_BEHAVIOUR_TREE", 14}, {"ENTITY_ANIMATIONGRAPH", 15},
        {"ENTITY_PHYSICALEFFECT", 16}, {"ENTITY_AMBIENTSOUND", 17}, {"ENTITY_SFXBEAM", 18},
        {"ENTITY_PROJECT_SPECIFIC", 256}, {"ENTITY_UNKNOWN", 4096},
        {"ENTITYGROUP_NONE", 0},
        {"SCRIPTCALL_GAMETIME", 0}, {"SCRIPTCALL_REPEAT", 1}, {"SCRIPTCALL_GAMEPLAYTIME", 4}, {"SCRIPTCALL_SYSTEMTIME", 8},
        {"INTERPOLATION_LINEAR", 0}, {"INTERPOLATION_HALFSINE", 1}, {"INTERPOLATION_INVHALFSINE", 2},
        {"INTERPOLATION_SINE", 3},
        {"ENTITYBLOCKRENDERINGMASK_COMBATVIEW", 1}, {"ENTITYBLOCKRENDERINGMASK_TACTICALVIEW", 2},
        {"ENTITYBLOCKRENDERINGMASK_TACTICALVIEWEXTENDED", 4},
        {"ENTITYREPLICATION_ONLY_OWNER_RELEVANT", 1},
        {"ENTITYOVERRIDETEMPLATEFLAG_TEMPLATEDEFAULT", 0}, {"ENTITYOVERRIDETEMPLATEFLAG_TRUE", 1},
        {"ENTITYOVERRIDETEMPLATEFLAG_FALSE", 2},
        {"ANIMFLAG_GAMETIME", 0}, {"ANIMFLAG_LOOP", 1}, {"ANIMFLAG_AUTOFINISH", 2}, {"ANIMFLAG_IGNORESAME", 8},
        {"ANIMFLAG_GAMEPLAYTIME", 16}, {"ANIMFLAG_SYSTEMTIME", 32}, {"ANIMFLAG_SMOOTHGAMEPLAYTIME", 64},
        {"ANIMFLAG_SMOOTHGAMETIME", 128}, {"ANIMFLAG_PROCCALLBACKS", 256}, {"ANIMFLAG_POSITIONDRIVE", 2048},
        {"ANIMFLAG_ROTATIONDRIVE", 4096}, {"ANIMFLAG_BACKWARDS", 8192}, {"ANIMFLAG_SOUNDS", 16384},
        {"ANIMFLAG_SOUNDS2D", 32768}, {"ANIMFLAG_STARTAFTERATTACK", 1048576},
        {"MESH_SHADER_PRESET_USE_CUSTOM_TEMPORARY", 1},
        {"ACTIVATESCENEPARAMSETFLAG_BYGAMETIME", 0}, {"ACTIVATESCENEPARAMSETFLAG_OVERRIDEMODE", 1},
        {"ACTIVATESCENEPARAMSETFLAG_KILLOVERRIDEMODEIFANY", 2}, {"ACTIVATESCENEPARAMSETFLAG_BYGAMEPLAYTIME", 4},
        {"ACTIVATESCENEPARAMSETFLAG_BYSYSTEMTIME", 8}, {"ACTIVATESCENEPARAMSETFLAG_RESET", 64},
    };
    // Guards the table above against a lost or doubled entry. It counts the C++ rows and says
    // nothing about further constants that Lua may have.
    EXPECT_EQ(sizeof(constants) / sizeof(constants[0]), 96u);
    for (const auto& c : constants)
    {
        // The type is checked as well as the value because several constants are 0, which is also
        // what lua_tonumber gives for nil. A missing name therefore shows up here and not as a
        // matching zero.
        EXPECT_EQ(Type(c.Name), "number") << c.Name;
        EXPECT_EQ(Number(c.Name), c.Value) << c.Name;
    }

    // The one variable: 4095, read-only.
    EXPECT_EQ(Number("NULL_ENTITY_MULTIPLAYER_ID"), 4095);
    // The assignment itself must raise an error. The value is then read again to show that the
    // failed write left it alone.
    EXPECT_NE(ErrorOf("NULL_ENTITY_MULTIPLAYER_ID = 1"), "");
    EXPECT_EQ(Number("NULL_ENTITY_MULTIPLAYER_ID"), 4095);

    // Each class's Lua base.
    const struct
    {
        const char* Class;
        const char* Base;
    } chain[] = {{"LightEntity", "Entity"},    {"MeshEntity", "Entity"},     {"FlagEntity", "Entity"},
                 {"GraphEntity", "Entity"},    {"TriggerEntity", "Entity"},  {"CompoundEntity", "Entity"},
                 {"ParticleEntity", "Entity"}, {"SFXEntity", "Entity"},      {"SceneParametersEntity", "Entity"},
                 {"InGameUIEntity", "Entity"}, {"ColorEnvelopeEntity", "Entity"},
                 {"AmbientSoundEntity", "CompoundEntity"}};
    for (const auto& c : chain)
    {
        EXPECT_EQ(Type(c.Class), "table") << c.Class;
        // tolua++ makes the base's table the metatable of the class table, and that is how
        // inherited functions are found. The check covers the direct base: AmbientSoundEntity has
        // CompoundEntity here and reaches Entity one step further up.
        EXPECT_TRUE(Bool(std::string("getmetatable(") + c.Class + ") == " + c.Base)) << c.Class;
    }
}

// An ambient sound is a compound: the entity's and the compound's functions
// and its own start and stop.
TEST_F(EntityPackageTest, AmbientSoundStartsAndStops)
{
    AmbientSoundEntity sound;
    sound.SetName("Wind");
    // The object lives on the C++ stack and tolua_pushusertype does not hand it to the garbage
    // collector, so Lua merely refers to it.
    tolua_pushusertype(L(), &sound, "AmbientSoundEntity");
    lua_setglobal(L(), "wind");
    EXPECT_EQ(String("tolua.type(wind)"), "AmbientSoundEntity");
    EXPECT_EQ(String("wind:GetName()"), "Wind");
    MustRun("wind:Start()");
    EXPECT_TRUE(sound.IsPlaying());
    MustRun("wind:Stop()");
    EXPECT_FALSE(sound.IsPlaying());
    // A second Start on a playing sound must leave it playing, so Start is no toggle.
    MustRun("wind:Start() wind:Start()");
    EXPECT_TRUE(sound.IsPlaying());
    // The global is dropped and collected while the sound still exists, so that no userdata is
    // left pointing at a dead stack object.
    MustRun("wind = nil collectgarbage()");
}

// A script reaches the element an in-world UI entity shows (to fill in a
// text the element was built with): nil while it shows none.
TEST_F(EntityPackageTest, InWorldUIEntityHandsOutTheElementItShows)
{
    // The count is compared with this starting value and not with 0, so elements that were alive
    // before the test do not disturb it.
    const int32_t live = UIElement::GetLiveElementCount();
    {
        InGameUIEntity label;
        tolua_pushusertype(L(), &label, "InGameUIEntity");
        lua_setglobal(L(), "label");
        EXPECT_TRUE(Bool("label:GetUIElement() == nil"));
        // The test never deletes this element. SetUIElement passes it to the label, and the live
        // count after the inner scope shows that it went away together with the label.
        UIElement* shown = new UIElement();
        label.SetUIElement(shown, 100, 50);
        tolua_pushusertype(L(), shown, "UIElement");
        lua_setglobal(L(), "shown");
        EXPECT_TRUE(Bool("label:GetUIElement() == shown"));
        // Both globals are released while the label and its element are still alive; the closing
        // brace destroys the label.
        MustRun("label = nil shown = nil collectgarbage()");
    }
    GameConsole::Flush();
    EXPECT_EQ(UIElement::GetLiveElementCount(), live);
}

TEST_F(EntityPackageTest, GameTypeDerivedFromTheCompound)
{
    // The class has to be registered before Make pushes the entity, because the userdata is
    // expected to carry the name OstrakGameEntity from the start.
    gLua.RegisterClass("OstrakGameEntity", "CompoundEntity");
    Entity* e = Make(Game, "e");
    EXPECT_EQ(String("tolua.type(e)"), "OstrakGameEntity");
    EXPECT_TRUE(Bool("e:IsCompound()"));
    EXPECT_FALSE(Bool("e:IsMesh() or e:IsTrigger() or e:IsFlag()"));
    EXPECT_EQ(Number("e:GetType()"), e->GetType());
    // IsCompound is true although GetType is not ENTITY_COMPOUND. A script that compares type
    // numbers would miss compounds of a derived type and has to ask IsCompound.
    EXPECT_NE(Number("e:GetType()"), ENTITY_COMPOUND);
}

TEST_F(EntityPackageTest, ParentNameFlagsLayerAndScale)
{
    Entity* e = Make(Plain, "e");
    Entity* p = Make(Plain, "p");
    EXPECT_EQ(String("tolua.type(e)"), "Entity");

    // SetParent and SetName hand back their argument itself.
    EXPECT_TRUE(Bool("rawequal(e:SetParent(p), p)"));
    EXPECT_EQ(e->GetParent(), p);
    EXPECT_TRUE(Bool("rawequal(e:GetParent(), p)"));
    EXPECT_EQ(Number("p:GetChildrenCount()"), 1);
    // Child names are compared with case: 'e' finds the child and 'E' gives nil, not an error.
    EXPECT_TRUE(Bool("p:GetChildByName('e') == e and p:GetChildByName('E') == nil"));
    // The entity e is already a child of p, so this call would close a loop. It is refused with a
    // logged message and no Lua error, and p keeps the parent it had.
    MustRun("p:SetParent(e)");
    EXPECT_NE(Errors.find("SetParent call ignored to avoid a loop"), std::string::npos) << Errors;
    EXPECT_NE(p->GetParent(), e);
    EXPECT_TRUE(Bool("e:SetParentInPlace(nil) == nil"));
    EXPECT_EQ(String("e:SetName('Renamed')"), "Renamed");
    EXPECT_EQ(String("e:GetName() .. '|' .. e:ToString()"), "Renamed|Renamed");

    // Flags come back as masked numbers.
    EXPECT_EQ(Number("e:CheckFlag(ENTITYFLAG_HIDDEN)"), 0);
    MustRun("e:Hide()");
    EXPECT_EQ(Number("e:CheckFlag(16)"), 16);
    EXPECT_TRUE(Bool("e:IsHidden()"));
    // The flags are bit masks and can be summed: 1 + 64 raises two bits, and clearing 64 leaves 1.
    // Checking against 65 then gives 65 & 1 = 1, and a leftover bit 64 would show in the result.
    MustRun("e:Show() e:RaiseFlag(ENTITYFLAG_SELECTED + 64) e:ClearFlag(64)");
    EXPECT_EQ(Number("e:CheckFlag(65)"), 1);
    MustRun("e:GhostModeOn()");
    EXPECT_TRUE(Bool("e:IsGhostMode()"));
    MustRun("e:RaiseReplicationFlag(ENTITYREPLICATION_ONLY_OWNER_RELEVANT)");
    // The mask 3 asks for two bits and one of them is raised, so the answer is 1 and not the mask
    // itself.
    EXPECT_EQ(Number("e:CheckReplicationFlag(3)"), 1);

    // Groups.
    EXPECT_FALSE(Bool("e:IsInGroups(0)"));
    MustRun("e:SetGroup(6)");
    // A group is a set of bits. 6 is binary 110, so it meets mask 2 but not mask 1. Group 0 has no
    // bits and is in no group, even for the mask 0xFFFFFFFF below.
    EXPECT_TRUE(Bool("e:IsInGroups(2) and not e:IsInGroups(1) and e:GetGroup() == 6"));
    MustRun("e:SetGroup(ENTITYGROUP_NONE)");
    EXPECT_FALSE(Bool("e:IsInGroups(0xFFFFFFFF)"));

    // The layer is stored as a byte and handed back.
    const struct
    {
        const char* Argument;
        double Stored;
    } layers[] = {{"300", 44}, {"-1", 255}, {"7", 7}};
    for (const auto& l : layers)
    {
        // SetLayer hands back what was stored, not its argument: 300 keeps its low byte, 300 - 256
        // = 44, and -1 wraps to 255.
        EXPECT_EQ(Number(std::string("e:SetLayer(") + l.Argument + ")"), l.Stored) << l.Argument;
        EXPECT_EQ(e->GetLayer(), l.Stored) << l.Argument;
        EXPECT_EQ(Number("e:GetLayer()"), l.Stored);
    }

    // Transforms.
    MustRun("e:SetLocalUScale(2) s = e:GetLocalScale()");
    EXPECT_EQ(String("s.x..','..s.y..','..s.z..','..s.w"), "2,2,2,1");
    MustRun("e:SetLocalPosition3(1, 2, 3) lp = e:GetLocalPosition()");
    EXPECT_EQ(String("lp.x..','..lp.y..','..lp.z..','..lp.w"), "1,2,3,1");
    // g is fetched before the move and still reads 5,0,0,1 after it, so it refers to the entity's
    // current position and is no copy. A script that wants the old position has to copy the
    // numbers. The const in its type name marks it as read-only.
    MustRun("g = e:GetGlobalPosition() e:SetGlobalPosition3(5, 0, 0)");
    EXPECT_EQ(String("g.x..','..g.y..','..g.z..','..g.w"), "5,0,0,1");
    EXPECT_EQ(String("tolua.type(g)"), "const Vector");
    MustRun("q = Entity.GetGlobalLocationMatrix(e)");
    // The point asked about is where the entity was just placed, hence a distance of zero within
    // rounding.
    EXPECT_NEAR(Number("e:GetDistanceToBoundingBox(Vector:Instance(5, 0, 0, 1))"), 0, 1e-5);

    // Ids and template questions on an entity without a template folder.
    EXPECT_EQ(Number("e:GetMultiplayerId()"), 4095);
    EXPECT_FALSE(Bool("e:IsMultiplayerEntity() or e:IsMultiplayerAuthority() or e:IsMultiplayerProxy()"));
    MustRun("e:SetVisibleInTacticalView(ENTITYOVERRIDETEMPLATEFLAG_TRUE)");
    EXPECT_TRUE(Bool("e:IsVisibleInTacticalView()"));
    MustRun("e:SetVisibleInTacticalView(ENTITYOVERRIDETEMPLATEFLAG_FALSE)");
    EXPECT_FALSE(Bool("e:IsVisibleInTacticalView()"));

    // ExecuteScript runs nothing without the game's delegate.
    MustRun("ran = false function Entity:Probe() ran = true end e:ExecuteScript('Probe')");
    // The function does exist on Entity, so the false shows that the call was not passed on, not
    // that the name was missing.
    EXPECT_FALSE(Bool("ran"));

    // Sets by name.
    MustRun("e:AddToSet('Lamps') e:AddToSet('Nowhere', false)");
    // Two sets are named but one is counted: passing false for 'Nowhere' keeps the entity from
    // being added to it. Set indices start at 0.
    EXPECT_EQ(Number("e:GetSetsCount()"), 1);
    EXPECT_EQ(String("e:GetSetName(0)"), "Lamps");
    MustRun("e:RemoveFromSet('Lamps')");
    EXPECT_EQ(Number("e:GetSetsCount()"), 0);
}

TEST_F(EntityPackageTest, LocalRotationAgreesWithNumpy)
{
    Make(Plain, "e");
    int status = 0;
    const std::string text = TestSupport::RunTestScript("math_binding_reference.py", "21 40", &status);
    ASSERT_EQ(status, 0) << text;
    std::istringstream in(text);
    std::string row;
    int checked = 0;
    while (std::getline(in, row))
    {
        std::istringstream fields(row);
        std::string tag;
        fields >> tag;
        // The script's output also holds rows for other uses; those with another tag are skipped.
        if (tag != "complex")
            continue;
        std::vector<double> v;
        std::string field;
        while (fields >> field)
            v.push_back(std::strtod(field.c_str(), nullptr));
        // The indices below depend on this count: 9 to 24 are the sixteen matrix entries, four to
        // a row, and 25 to 27 are the expected x, y and z angles. A shorter row would be read past
        // its end.
        ASSERT_EQ(v.size(), 28u);
        std::string matrix = "Matrix:Instance(";
        for (int r = 0; r < 4; ++r)
            matrix += std::string(r ? "," : "") + "Vector:Instance(" + Num(v[9 + 4 * r]) + "," + Num(v[10 + 4 * r]) +
                      "," + Num(v[11 + 4 * r]) + "," + Num(v[12 + 4 * r]) + ")";
        matrix += ")";
        MustRun("e:SetLocalLocationMatrix(" + matrix + ") r = e:GetLocalRotation()");
        for (int i = 0; i < 3; ++i)
        {
            // Indexing the literal "xyz" picks the component name, so i = 1 reads r.y.
            const double got = Number(std::string("r.") + "xyz"[i]);
            EXPECT_GE(got, 0.0);
            EXPECT_LT(got, 360.0);
            double diff = std::fabs(got - v[25 + i]);
            // Angles are compared around the circle. 359.995 against 0.001 differs by 359.994, but
            // the shorter way round is 0.006, which is within the tolerance.
            diff = std::min(diff, 360.0 - diff);
            EXPECT_LT(diff, 1e-2) << "angle " << i << " of " << row;
        }
        ++checked;
    }
    // Without this the test would pass when the script printed no matching row at all.
    EXPECT_GT(checked, 0);
}

TEST_F(EntityPackageTest, TemplateFullNameLeavesTheTopFolderOut)
{
    EntityTemplateDirectory props;
    // The names are character arrays with their terminating zero written out: five letters and the
    // zero make six.
    props.Name = new char[6]{'P', 'r', 'o', 'p', 's', 0};
    auto* furniture = new EntityTemplateDirectory();
    furniture->Name = new char[10]{'F', 'u', 'r', 'n', 'i', 't', 'u', 'r', 'e', 0};
    props.AddSubdirectory(furniture);
    auto* stub = new EntityTemplateStub();
    stub->FileName = new char[6]{'C', 'h', 'a', 'i', 'r', 0};
    furniture->AddStub(stub);
    Chair.SetName("Chair");
    Chair.SetStub(stub);
    Make(Chair, "e");
    EXPECT_EQ(String("e:GetTemplateName()"), "Chair");
    // The path is built from the folders above the template's stub, Props then Furniture. The
    // topmost is left out unless true is passed.
    EXPECT_EQ(String("e:GetTemplateFullName()"), "Furniture/Chair");
    EXPECT_EQ(String("e:GetTemplateFullName(true)"), "Props/Furniture/Chair");
    // The GUID reaches scripts as an opaque value: its type name is just "const", and looking up
    // IsZero on it gives nil.
    EXPECT_EQ(String("tolua.type(e:GetTemplateGUID())"), "const");
    EXPECT_EQ(Type("e:GetTemplateGUID().IsZero"), "nil");
    // Chair and the entity made from it outlive the folder tree, whose root is local to this test.
    // The stub is taken off so that the template does not refer into the tree during TearDown.
    Chair.SetStub(nullptr);
}

TEST_F(EntityPackageTest, DestroyedEntitiesAndIndicesRaiseErrors)
{
    Entity* e = Make(Plain, "e");
    Make(Plain, "child")->SetParent(e);
    EXPECT_EQ(String("e:GetChild(0):GetName()"), "child");
    // Indices start at 0, so with one child 1 is just past the end. The entity is in no set, so
    // even set index 0 is out of range. A bad index raises an error and does not give nil.
    for (const char* chunk : {"e:GetChild(1)", "e:GetChild(-1)", "e:GetSetName(0)"})
        EXPECT_NE(ErrorOf(chunk).find("out of range"), std::string::npos) << chunk;

    // Children go last first; a held userdata of a destroyed entity raises
    // the runtime's error naming the function.
    MustRun("e:DeleteChildren()");
    EXPECT_EQ(e->GetChildrenCount(), 0);
    EXPECT_NE(ErrorOf("child:GetName()").find("Entity:GetName"), std::string::npos);
    // The C++ pointer e is not used after this call; from here on the test goes through the
    // userdata that Lua still holds.
    MustRun("e:DeleteMe()");
    EXPECT_NE(ErrorOf("e:SetGlobalPosition3(1, 2, 3)").find("Entity:SetGlobalPosition3"), std::string::npos);

    // A new entity, possibly at the same address, gets its own userdata and class.
    Make(Trigger, "trigger");
    EXPECT_EQ(String("tolua.type(trigger)"), "TriggerEntity");
    // rawequal bypasses metamethods and so compares the userdata themselves. The stale one in e
    // must not be handed out again for the new entity.
    EXPECT_FALSE(Bool("rawequal(trigger, e)"));
}

TEST_F(EntityPackageTest, TriggersFlagsAndEffects)
{
    // Announces the assertion that the negative range sets off. It is a named local so that it
    // stays in force until the test ends.
    const TestSupport::ExpectedAssertions assertionsExpected{"range >= 0.0f && \"posRange >= 0.0f\""};
    TriggerEntity* trigger = static_cast<TriggerEntity*>(Make(Trigger, "trigger"));
    MustRun("trigger:SetPositionMaxRange(-1)");
    EXPECT_NE(Errors.find("posRange >= 0.0f"), std::string::npos) << Errors;
    // The assertion reports the value but does not reject it: -1 is stored all the same.
    EXPECT_EQ(Number("trigger:GetPositionMaxRange()"), -1);
    // The functions that act on all triggers need no instance, and the binding takes them called
    // with a colon on the class, with a colon on an instance, or with a dot.
    MustRun("trigger:SetPositionMaxRange(2.5) TriggerEntity:RecheckAllTriggers() trigger:RecheckAllTriggers() "
            "TriggerEntity.ClearAllTriggers() trigger:Activate(true)");
    EXPECT_EQ(trigger->GetPositionMaxRange(), 2.5f);
    EXPECT_TRUE(Bool("trigger:IsActive() and trigger:GetEntitiesInsideCount() == 0"));
    EXPECT_NE(ErrorOf("trigger:GetEntityInside(0)").find("out of range"), std::string::npos);

    // A flag with two connections.
    auto* a = static_cast<FlagEntity*>(Make(Flag, "a"));
    auto* b = static_cast<FlagEntity*>(Make(Flag, "b"));
    auto* c = static_cast<FlagEntity*>(Make(Flag, "c"));
    auto* stranger = static_cast<FlagEntity*>(Make(Flag, "stranger"));
    // The order of linking sets the neighbour index: b becomes 0 and c becomes 1. The flag
    // stranger stays unlinked for the checks on a flag that is no neighbour.
    Link(a, b, 3.0f);
    Link(a, c, 4.5f);
    a->SetGlobalPosition(Vector(7, 0, 1, 1));
    (void)stranger;
    EXPECT_EQ(String("tolua.type(a)"), "FlagEntity");
    EXPECT_TRUE(Bool("a:IsFlag() and not a:IsGraph()"));
    EXPECT_EQ(Number("a:GetNeighbourCount()"), 2);
    EXPECT_TRUE(Bool("rawequal(a:GetNeighbour(1), c)"));
    // Distances are lenient where neighbours are strict: index 2 is past the end and gives 0 here,
    // while GetNeighbour(2) raises an error. The argument may be an index or a flag, and a flag
    // that is no neighbour gives 0 too.
    EXPECT_EQ(Number("a:GetNeighbourDistance(2)"), 0);
    EXPECT_EQ(Number("a:GetNeighbourDistance(1)"), 4.5);
    EXPECT_EQ(Number("a:GetNeighbourDistance(c)"), 4.5);
    EXPECT_EQ(Number("a:GetNeighbourDistance(stranger)"), 0);
    EXPECT_TRUE(Bool("a:HasNeighbour(b) and not a:HasNeighbour(stranger)"));
    EXPECT_NE(ErrorOf("a:GetNeighbour(2)").find("out of range"), std::string::npos);
    // The result is written into the matrix passed in, with the position in row 3. Neither
    // stranger nor index 5 is a neighbour, so there is no path to follow and the result is the
    // position of a itself, (7, 0, 1).
    MustRun("m = Matrix:Instance() a:GetGlobalPositionOnPath(stranger, 1, m) p = m.v[3] "
            "n = Matrix:Instance() a:GetGlobalPositionOnPath(5, 1, n, true)");
    EXPECT_EQ(String("p.x..','..p.y..','..p.z"), "7,0,1");
    EXPECT_EQ(Number("n.v[3].x"), 7);
    EXPECT_EQ(Number("a:GetPathPositionNearestToGlobalPoint(0, Vector:Instance(0, 0, 0, 1))"), 0);

    // A graph parent makes its flags graph nodes.
    Entity* graph = Make(Graph, "graph");
    b->SetParent(graph);
    EXPECT_TRUE(Bool("graph:IsGraph() and b:IsGraphNode() and not a:IsGraphNode()"));

    // Particle and effect entities take their commands.
    auto* particles = static_cast<ParticleEntity*>(Make(Particle, "particles"));
    MustRun("particles:StopSpawning() particles:SetSpeedMultiplier(0.5)");
    EXPECT_FALSE(particles->IsSpawning());
    MustRun("particles:StartSpawning()");
    EXPECT_TRUE(particles->IsSpawning());
    auto* sfx = static_cast<SFXEntity*>(Make(Effect, "sfx"));
    // The colour may be given as four numbers or as one Vector. The template was given no element
    // called Glow, so these calls must also cope with an unknown name, and BreakLoop with nil.
    MustRun("sfx:SetElementLocalColor('Glow', 1, 0, 0, 1) sfx:SetElementLocalColor('Glow', Vector:Instance(1, 0, 0, 1)) "
            "sfx:BreakLoop(nil) sfx:ActivateLoop('Glow') sfx:SetDeleteAtStop(true) sfx:AdvanceTime(0.5) sfx:Restart()");
    EXPECT_TRUE(sfx->GetDeleteAtStop());
    EXPECT_TRUE(Bool("sfx:IsSFX() and not particles:IsSFX()"));
}

TEST_F(EntityPackageTest, SceneParametersAndColourEnvelope)
{
    Entity* box = Make(SceneParameters, "box");
    // The box needs a GUID of its own, because the root records the active box by GUID and a zero
    // one means none.
    box->GenerateGUID();
    SceneEntity* root = gEntityManager.GetSceneRoot();
    ASSERT_NE(root, nullptr);
    root->ActiveSceneParamBox = SimpleGUID();
    // Override mode leaves the root's active box untouched, so it is still zero after this call.
    // The plain activation that follows does record the box.
    MustRun("box:Activate(ACTIVATESCENEPARAMSETFLAG_OVERRIDEMODE)");
    EXPECT_TRUE(root->ActiveSceneParamBox.IsZero());
    MustRun("box:Activate(ACTIVATESCENEPARAMSETFLAG_BYGAMETIME)");
    EXPECT_TRUE(root->ActiveSceneParamBox == box->GetGUID());
    MustRun("SceneParametersEntity:ActivateDefaultSceneParams(0, 0) SceneParametersEntity.DeactivateOverrideParams()");

    Colors.Curve.ConstantValueMode = ENVELOPE_CONSTANT_UNUSED;
    // Black at time 0 and white at time 1 give the envelope a length of 1.
    Colors.Curve.AddKey(HDRColor(0, 0, 0, 255, 1.0f), -1, 0.0f);
    Colors.Curve.AddKey(HDRColor(255, 255, 255, 255, 1.0f), -1, 1.0f);
    Make(Colors, "env");
    // Advance adds up the time and answers whether the end was reached: 0.5 and 0.9 lie before the
    // last key at 1.0, and 1.1 is past it.
    EXPECT_FALSE(Bool("env:Advance(0.5)"));
    EXPECT_FALSE(Bool("env:Advance(0.4)"));
    EXPECT_TRUE(Bool("env:Advance(0.2)"));
    // The vector starts at 9 so that a zero proves GetLinearColor wrote into it. After Reset the
    // envelope is back at its first key, which is black.
    MustRun("env:Reset() c = Vector:Instance(9, 9, 9, 9) env:GetLinearColor(c)");
    EXPECT_NEAR(Number("c.x"), 0, 1e-4);
}
