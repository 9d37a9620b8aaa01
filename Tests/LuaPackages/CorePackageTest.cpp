// The core package beyond the game object's functions: its 61 constants, the
// Lua host's functions, the outline colour set and the physics forwarders.
#include <gtest/gtest.h>

#include <string>

#include "Engine/Effects/Physics.h"
#include "Engine/Framework/Game.h"
#include "LuaPackages/LuaPackageTestSupport.h"

namespace
{
// Drives the core bindings from Lua and checks the effect on the global engine objects, or the
// reverse. Constants are compared by name with a fixed table, while the host, outline and physics
// tests run a script and then look at gLua, gGame or gPhysics directly. Those objects are shared,
// so the tests that change the error counter or the outline colours put them back before they end.
class CorePackageTest : public LuaPackageTest
{
};
}  // namespace

TEST_F(CorePackageTest, TheSixtyOneConstants)
{
    struct Constant
    {
        const char* Name;
        double Value;
    };
    // Values are spelled out because they cannot be counted off: the property numbers skip 5, 13,
    // 27, 29 and 31 to 50, and LEMB_MIN and LEMB_LEFT share 65536.
    const Constant constants[] = {
        {"LRFSEFLAG_MASSIVEOUTLINEMODE", 2},
        {"GFXQUALITY_ULTRALOW", 0}, {"GFXQUALITY_LOW", 1}, {"GFXQUALITY_MEDIUM", 2}, {"GFXQUALITY_HIGH", 3},
        {"GFXQUALITY_VERYHIGH", 4}, {"GFXQUALITY_MAX", 5},
        {"SUBTITLEMODE_DEFAULT", 0}, {"SUBTITLEMODE_ON", 1}, {"SUBTITLEMODE_OFF", 2},
        {"LEMB_MIN", 65536}, {"LEMB_LEFT", 65536}, {"LEMB_RIGHT", 65537}, {"LEMB_MIDDLE", 65538},
        {"LEMB_LEFT_DBLCLICK", 65539}, {"LEMB_RIGHT_DBLCLICK", 65540}, {"LEMB_MIDDLE_DBLCLICK", 65541},
        {"LEMB_MAX", 65542},
        {"CONTROLLERINDEX_ANY", 256},
        {"NEWSCENEREQUEST_NORESOURCEEVICTION", 1}, {"NEWSCENEREQUEST_MULTIPLAYER_CLIENT", 2},
        {"NEWSCENEREQUEST_DISPLAYLOADINGSCREENDURINGINITIALIZATION", 4},
        {"NEWSCENEREQUEST_KEEPLOADINGSCREENAFTERSWITCH", 8},
        {"PROPERTY_GROUP", 1}, {"PROPERTY_SEPARATOR", 2}, {"PROPERTY_DYNARRAY", 3},
        {"PROPERTY_EMBEDDED_OBJECT", 4}, {"PROPERTY_SAFEPOINTER", 6},
        {"PROPERTY_DYNARRAY_OF_EMBEDDED_OBJECT_POINTERS", 7}, {"PROPERTY_DYNARRAY_OF_EMBEDDED_OBJECTS", 8},
        {"PROPERTY_DYNARRAY_OF_POLY_OBJECT_POINTERS", 9}, {"PROPERTY_FLOAT", 10}, {"PROPERTY_INT", 11},
        {"PROPERTY_UNSIGNED", 12}, {"PROPERTY_STRING", 14}, {"PROPERTY_UNICODESTRING", 15},
        {"PROPERTY_VECTOR", 16}, {"PROPERTY_VECTOR3", 17}, {"PROPERTY_BOUNDINGBOX", 18},
        {"PROPERTY_QUATERNION", 19}, {"PROPERTY_MATRIX", 20}, {"PROPERTY_BOOL", 21}, {"PROPERTY_GUID", 22},
        {"PROPERTY_NAMESTRING", 23}, {"PROPERTY_COLOR", 24}, {"PROPERTY_CHAR", 25},
        {"PROPERTY_UNSIGNED_CHAR", 26}, {"PROPERTY_STATICBITVECTOR", 28}, {"PROPERTY_PUREMEMORYBLOCK", 30},
        {"PROPERTY_FIRSTCUSTOMTYPE", 51},
        {"INPUTMODE_GAMEPAD", 0}, {"INPUTMODE_MOUSE", 1}, {"INPUTMODE_KEYBOARD", 2}, {"INPUTMODE_DIPAD", 3},
        {"INPUTMODE_TOUCH", 4}, {"INPUTMODE_MAX", 6},
        {"INPUTEVENT_KEYBOARD_KEYPRESS", 0}, {"INPUTEVENT_KEYBOARD_CHAR", 1}, {"INPUTEVENT_TOUCH_TAPBEGIN", 2},
        {"INPUTEVENT_TOUCH_TAPEND", 3}, {"INPUTEVENT_TOUCH_TAPMOVE", 4},
    };
    // Guards the table itself, so a row dropped or added by accident fails here before the values
    // are compared.
    EXPECT_EQ(sizeof(constants) / sizeof(constants[0]), 61u);
    for (const Constant& c : constants)
    {
        // Checked apart from the value, so that a constant missing from Lua shows as the wrong
        // type and not just as a wrong number.
        EXPECT_EQ(Type(c.Name), "number") << c.Name;
        EXPECT_EQ(Number(c.Name), c.Value) << c.Name;
    }
}

TEST_F(CorePackageTest, TheLuaHostsFunctions)
{
    // A missing file is logged and is not a script error.
    EXPECT_TRUE(Run("gLua:ExecuteFile('NoSuchScriptAnywhere')"));
    // The script gives a bare name; the logged path shows the folder and the .lua ending put
    // around it.
    EXPECT_NE(Errors.find("Cannot load script file: common/scripts/NoSuchScriptAnywhere.lua"), std::string::npos)
        << Errors;
    // The failed load leaves the counter at zero, which the increments below also start from.
    EXPECT_EQ(gLua.GetErrorCount(), 0);

    // One call goes through the class and one through the object, yet both raise the same counter,
    // hence 2.
    MustRun("LuaWrapper:IncErrorCounter() gLua:IncErrorCounter()");
    EXPECT_EQ(Number("LuaWrapper:GetErrorCount()"), 2.0);
    MustRun("LuaWrapper:ResetErrorCounter()");
    EXPECT_EQ(gLua.GetErrorCount(), 0);
    EXPECT_FALSE(Bool("gBrenilEngine:ActivateExternalBrowser('http://localhost/')"));

    // A class registered twice keeps its first base.
    MustRun("gLua:RegisterClass('CoreProbeClass', 'Entity') gLua:RegisterClass('CoreProbeClass', 'MeshEntity')");
    EXPECT_EQ(Type("CoreProbeClass"), "table");
}

TEST_F(CorePackageTest, OutlineColourSets)
{
    // The hostile colour passes a multiplier of 3; the hero colour leaves it out and gets 1.
    MustRun("o = OutlineParams:new_local() o:SetGammaSpaceColorHostile(Vector:Instance(2, 1, 0.5, 1), 3) "
            "o:SetGammaSpaceColorHero(Vector:Instance(0, 0, 1, 0.5)) gGame:SetOutlineParams(o)");
    const OutlineParams& params = gGame.OutlineParams;
    // The largest component, 2, is divided out of the colour and moved into the multiplier. (2, 1,
    // 0.5) becomes (1, 0.5, 0.25), which truncates to 255, 127 and 63, and the multiplier becomes
    // 3 * 2 = 6. Alpha is not divided: 1 stays 255.
    EXPECT_EQ(params.ColorHostile.r, 255);
    EXPECT_EQ(params.ColorHostile.g, 127);
    EXPECT_EQ(params.ColorHostile.b, 63);
    EXPECT_EQ(params.ColorHostile.a, 255);
    EXPECT_FLOAT_EQ(params.ColorHostile.Multiplier, 6.0f);
    EXPECT_EQ(params.ColorHero.b, 255);
    // 0.5 * 255 = 127.5, cut to 127. The peak of this colour is already 1, so its multiplier is
    // unchanged.
    EXPECT_EQ(params.ColorHero.a, 127);
    EXPECT_FLOAT_EQ(params.ColorHero.Multiplier, 1.0f);
    // Untouched colours keep their defaults.
    EXPECT_EQ(params.ColorFriendly.g, 255);
    MustRun("gGame:RevertToDefaultOutlineParams()");
    // Green was 127 after the script's set, so 0 shows that the default is back.
    EXPECT_EQ(gGame.OutlineParams.ColorHostile.g, 0);
}

TEST_F(CorePackageTest, PhysicsForwardersDoNothingBeforeAnyScene)
{
    // Nothing in this test sets physics up, so each call must return without a script error and
    // without initialising physics as a side effect.
    MustRun("gGame:ResetPhysicalWorldDynamics() gGame:RestorePhysicalWorldToStoredState() "
            "gGame:RestorePhysicalWorldToInitialState() gGame:EnablePhysicalEffectsFadeOutScalingMode(true) "
            "gGame:StorePhysicalWorldState()");
    EXPECT_TRUE(Errors.empty()) << Errors;
    EXPECT_FALSE(gPhysics.IsInitialized());
}
