// The conventions every binder follows, through the test package made by the
// engine's binding toolchain and through real binders: the number, boolean,
// text and object conversions, defaults, overload chains, ownership, the
// polymorphic push of entities, the engine globals and the errors that a
// method's object and an index raise.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Core/RTTIPropertyKinds.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/ScriptScheduler.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityTemplate.h"
#include "LuaPackages/BindingProbe.h"
#include "LuaPackages/LuaPackageTestSupport.h"
#include "Support/TestFiles.h"

namespace
{
// Runs Lua chunks against the probe package and real binders, then compares what reached C++ and
// what came back to Lua with expected values. A chunk started with MustRun calls a Probe function,
// which stores its converted argument in a static field of BindingProbe for the test to read. In
// the other direction Number, String, Type and Bool evaluate a Lua expression. The probe fields
// are static and keep their last value, so several checks first store a different value to prove
// that the call under test wrote the new one. LuaNumber and Hex spell the same double for two
// readers, the Lua parser and the Python reference script.
std::string LuaNumber(double value)
{
    // Lua 5.1 has no literal for NaN or infinity, and a bare nan or inf would be read as an
    // undefined global, which is nil. Hence the divisions, in parentheses so that each stays one
    // operand wherever it is pasted.
    if (std::isnan(value))
        return "(0/0)";
    if (std::isinf(value))
        return value > 0 ? "(1/0)" : "(-1/0)";
    char text[64];
    // Seventeen significant digits are enough for any finite double to parse back to the same
    // bits, so Lua starts from exactly the value that the reference script gets.
    std::snprintf(text, sizeof(text), "%.17g", value);
    return text;
}

// Hexadecimal floating-point text is exact, so nothing is rounded on the way to Python. The caller
// spells NaN and the infinities itself and passes only finite values here.
std::string Hex(double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%a", value);
    return text;
}

class BindingConventionsTest : public LuaPackageTest
{
};
}  // namespace

TEST_F(BindingConventionsTest, TheHostOpensThePackagesTheRuntimeModuleAndTheEngineGlobals)
{
    EXPECT_EQ(String("tolua.type(gGame)"), "Game");
    for (const char* name : {"type", "takeownership", "releaseownership", "cast", "inherit", "setpeer", "getpeer"})
        EXPECT_EQ(Type(std::string("tolua.") + name), "function") << name;

    struct Global
    {
        const char* Name;
        const char* Class;  // null: nil while its object or class is missing
    };
    // The table is built while the test runs, so the gStringManager row follows the state of the
    // host: with a null pointer the row expects nil instead of a class name.
    const Global globals[] = {
        {"gBrenilEngine", "BrenilEngine"}, {"gLua", "LuaWrapper"},
        {"gConsole", "GameConsole"}, {"gGame", "Game"},
        {"gEntityManager", "EntityManager"}, {"gProfiler", "Profiler"},
        {"gShaderManager", "ShaderManager"}, {"gEngineTimer", "EngineTimer"},
        {"gSoundEngine", "SoundEngine"}, {"gSoundEntriesContainer", "SoundEntriesContainer"},
        {"gDefaultReplacementContainer", "StringReplacementContainer"}, {"gConfigHelper", "LUAConfigHelper"},
        {"gSequenceSystem", "SequenceSystem"}, {"gSequenceSpawner", "SequenceSpawner"},
        {"gSequenceActionFactory", "SequenceActionFactory"}, {"gVideoEngine", "VideoEngine"},
        {"gStringManager", gStringManager ? "StringManager" : nullptr}, {"gPostprocessManager", "PostprocessManager"},
    };
    for (const Global& g : globals)
    {
        if (g.Class)
            EXPECT_EQ(String(std::string("tolua.type(") + g.Name + ")"), g.Class) << g.Name;
        else
            EXPECT_EQ(Type(g.Name), "nil") << g.Name;
    }
    // Packages whose classes come later still hold their place.
    EXPECT_EQ(Type("Network"), "table");
    for (const char* cls : {"Vector", "Matrix", "Quaternion", "BoundingBox4", "OBBox4", "Entity", "MeshEntity",
                            "TriggerEntity", "CompoundEntity", "OutlineParams"})
        EXPECT_EQ(Type(cls), "table") << cls;
    EXPECT_EQ(Number("SCRIPTCALL_REPEAT"), static_cast<double>(SCRIPTCALL_REPEAT));
    // Usertypes that are only passed around are not classes.
    EXPECT_EQ(Type("uintptr_t"), "nil");
}

TEST_F(BindingConventionsTest, EntitiesArriveUnderTheirLuaClass)
{
    EntityTemplate crateTemplate;
    RTTIOwnedText::Assign(crateTemplate.LuaClass, "ProbeCrate");
    Entity* plain = new Entity();
    Entity* crate = new Entity();
    // The template lives on the stack, so crate must be destroyed before this test returns.
    crate->SetTemplate(&crateTemplate, ENTITYCREATION_NOGUIDGENERATION);

    BindingProbe::EntityResult = plain;
    EXPECT_EQ(String("tolua.type(Probe.GiveEntity())"), "Entity");
    // A class the scripts have not registered: the declared class.
    BindingProbe::EntityResult = crate;
    EXPECT_EQ(String("tolua.type(Probe.GiveEntity())"), "Entity");
    MustRun("gLua:RegisterClass('ProbeCrate', 'CompoundEntity') function ProbeCrate:Hello() return 7 end");
    // The same entity came out as Entity two pushes ago. The Lua class is therefore not fixed by
    // the first push: registering it later changes what the next push gives.
    EXPECT_EQ(String("tolua.type(Probe.GiveEntity())"), "ProbeCrate");
    EXPECT_EQ(Number("Probe.GiveEntity():Hello()"), 7.0);
    // Clearing the static result also keeps the probe from holding a pointer to an entity that is
    // destroyed below.
    BindingProbe::EntityResult = nullptr;
    EXPECT_EQ(Type("Probe.GiveEntity()"), "nil");

    // Userdata for both entities may still exist in the Lua state, so they are released there
    // while the objects are alive and destroyed only afterwards.
    gLua.ReleaseObject(crate);
    gLua.ReleaseObject(plain);
    crate->Destroy();
    plain->Destroy();
}

TEST_F(BindingConventionsTest, NumbersCrossTheBoundaryThroughAFloat)
{
    const double inf = INFINITY;
    // The values sit on the edges of the conversions: 2147483648 is one above the largest int32_t,
    // 4294967296 one above the largest uint32_t, 16777217 is the first whole number a float cannot
    // hold, and 1e39 lies beyond the largest float.
    const std::vector<double> inputs = {3.7, -3.7, 2147483648.0, -3e9, inf, -inf, -1.0, -0.5,
                                        4294967295.0, 4294967296.0, 1e10, 16777217.0, NAN, 300.0,
                                        256.0, 1e39, -1e39, 0.3, 12.0};
    std::string arguments;
    for (double v : inputs)
        arguments += (std::isnan(v) ? std::string("nan") : std::isinf(v) ? (v > 0 ? "inf" : "-inf") : Hex(v)) + " ";
    int status = 0;
    const std::string reference = TestSupport::RunTestScript("binding_number_reference.py", arguments, &status);
    ASSERT_EQ(status, 0) << reference;

    // Each non-empty output line becomes one row, split at single spaces; two spaces in a row
    // would give an empty field and shift the columns. The checks below read field 1 as the float,
    // 2 as the int, 3 as the unsigned and 4 as the byte. A last line without a newline still
    // counts.
    std::vector<std::vector<std::string>> rows;
    {
        size_t start = 0;
        while (start < reference.size())
        {
            const size_t end = reference.find('\n', start);
            const std::string line = reference.substr(start, end == std::string::npos ? std::string::npos : end - start);
            std::vector<std::string> fields;
            size_t f = 0;
            while (f < line.size())
            {
                const size_t space = line.find(' ', f);
                fields.push_back(line.substr(f, space == std::string::npos ? std::string::npos : space - f));
                if (space == std::string::npos)
                    break;
                f = space + 1;
            }
            if (!fields.empty() && !fields[0].empty())
                rows.push_back(fields);
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    // Rows are matched to inputs by position alone, so a differing count has to stop the test
    // before rows[i] is read.
    ASSERT_EQ(rows.size(), inputs.size()) << reference;

    for (size_t i = 0; i < inputs.size(); ++i)
    {
        const std::string arg = LuaNumber(inputs[i]);
        const std::vector<std::string>& row = rows[i];
        const double expectedFloat = std::strtod(row[1].c_str(), nullptr);

        MustRun("Probe.TakeFloat(" + arg + ")");
        // NaN compares unequal even to itself, so it needs its own check.
        if (std::isnan(expectedFloat))
            EXPECT_TRUE(std::isnan(BindingProbe::Float)) << arg;
        else
            EXPECT_EQ(BindingProbe::Float, static_cast<float>(expectedFloat)) << arg;
        MustRun("Probe.TakeInt(" + arg + ")");
        EXPECT_EQ(BindingProbe::Int, std::stoll(row[2])) << arg;
        MustRun("Probe.TakeUnsigned(" + arg + ")");
        EXPECT_EQ(BindingProbe::Unsigned, std::stoull(row[3])) << arg;
        MustRun("Probe.TakeByte(" + arg + ")");
        EXPECT_EQ(BindingProbe::Byte, std::stoul(row[4])) << arg;
    }

    // The telling rows by value, as the interface states them.
    struct Row
    {
        const char* Chunk;
        double Int, Unsigned, Byte;
    };
    // The number is rounded to a float, cut toward zero and clamped to the target's range, and NaN
    // gives 0. The byte is the low eight bits of the clamped int, not a clamped byte: 300 gives
    // 300 - 256 = 44, -3.7 gives -3 and so 253, and 1e10 gives 2147483647 and so 255.
    const Row rows2[] = {
        {"3.7", 3, 3, 3}, {"-3.7", -3, 0, 253}, {"2147483648", 2147483647, 2147483648.0, 255},
        {"-3e9", -2147483648.0, 0, 0}, {"1/0", 2147483647, 4294967295.0, 255}, {"-1/0", -2147483648.0, 0, 0},
        {"-1", -1, 0, 255}, {"-0.5", 0, 0, 0}, {"4294967295", 2147483647, 4294967295.0, 255},
        {"16777217", 16777216, 16777216, 0}, {"0/0", 0, 0, 0}, {"300", 300, 300, 44}, {"256", 256, 256, 0},
        {"1e10", 2147483647, 4294967295.0, 255},
    };
    for (const Row& r : rows2)
    {
        MustRun(std::string("Probe.TakeInt(") + r.Chunk + ") Probe.TakeUnsigned(" + r.Chunk + ") Probe.TakeByte(" +
                r.Chunk + ")");
        EXPECT_EQ(BindingProbe::Int, r.Int) << r.Chunk;
        EXPECT_EQ(BindingProbe::Unsigned, r.Unsigned) << r.Chunk;
        EXPECT_EQ(BindingProbe::Byte, r.Byte) << r.Chunk;
    }
    MustRun("Probe.TakeFloat(1e39)");
    // A finite number too large for a float becomes the largest float, not infinity.
    EXPECT_EQ(BindingProbe::Float, 3.4028235e38f);

    // Pushes pass through a float.
    EXPECT_EQ(Number("Probe.GiveUnsigned(4294967295)"), 4294967296.0);
    // Above 2^24 a float steps by two, so the odd 16777217 comes back as 16777216. Integers beyond
    // that size, such as ids or masks, do not survive the crossing exactly.
    EXPECT_EQ(Number("Probe.GiveUnsigned(16777217)"), 16777216.0);
    // This is the float nearest to 0.3 widened to a double, so a script that compares it with its
    // own 0.3 finds them different.
    EXPECT_EQ(Number("Probe.GiveFloat()"), 0.30000001192092896);
    EXPECT_EQ(String("string.format('%.17g', Probe.GiveFloat())"), "0.30000001192092896");
    // A real binder: the outline mask arrives rounded like any number.
    MustRun("gGame:SetOutlineMask(16777217)");
    EXPECT_EQ(gGame.OutlineMask, 16777216u);
    MustRun("gGame:SetOutlineMask(-1)");
    // A negative mask clamps to 0 and does not wrap to all bits set, so a script cannot use -1 for
    // a full mask.
    EXPECT_EQ(gGame.OutlineMask, 0u);
    MustRun("gGame:SetOutlineMask(4294967295)");
    // The full mask survives only because two steps cancel out: the float rounds it up to
    // 4294967296, and the clamp brings it back to 4294967295.
    EXPECT_EQ(gGame.OutlineMask, 4294967295u);
    MustRun("gGame:SetOutlineMask()");
    EXPECT_EQ(gGame.OutlineMask, 0u);
    MustRun("v = Vector:Instance(0, 0, 0, 0) v.x = 1e39 v.y = 0.3 v:Set3(16777217, 0/0, -1e39)");
    // Set3 overwrites the earlier x and y, so these three values show the conversion of method
    // arguments: rounding for x, NaN kept for y and the clamp for z. The assignment to v.x below
    // covers the same clamp for a member.
    EXPECT_EQ(Number("v.x"), 16777216.0);
    EXPECT_TRUE(std::isnan(Number("v.y")));
    EXPECT_EQ(Number("v.z"), -3.4028234663852886e38);
    MustRun("v.x = 1e39");
    EXPECT_EQ(Number("v.x"), 3.4028234663852886e38);
}

TEST_F(BindingConventionsTest, OmittedArgumentsBooleansTextsAndObjects)
{
    // An omitted argument with a default takes it exactly, unrounded.
    MustRun("Probe.TakeUnsignedWithDefault()");
    EXPECT_EQ(BindingProbe::Unsigned, 4294967295u);
    // Without a default: 0, false, null, null.
    BindingProbe::Bool = true;
    // Non-default values go in first, so that the 0 and false read below must come from the call.
    BindingProbe::Float = 5;
    MustRun("Probe.TakeAll()");
    EXPECT_EQ(BindingProbe::Float, 0.0f);
    EXPECT_FALSE(BindingProbe::Bool);
    EXPECT_TRUE(BindingProbe::TextIsNull);
    EXPECT_EQ(BindingProbe::Object, nullptr);

    struct BoolCase
    {
        const char* Arg;
        bool Expected;
    };
    // This is Lua's own notion of truth, where just nil and false are false. A script that passes
    // 0 to mean false, as in C, gets true.
    for (const BoolCase& c : {BoolCase{"nil", false}, BoolCase{"false", false}, BoolCase{"0", true},
                              BoolCase{"''", true}, BoolCase{"{}", true}})
    {
        MustRun(std::string("Probe.TakeBool(") + c.Arg + ")");
        EXPECT_EQ(BindingProbe::Bool, c.Expected) << c.Arg;
    }

    MustRun("Probe.TakeText(12)");
    EXPECT_FALSE(BindingProbe::TextIsNull);
    // Lua turns a number into text on request, but not a table, which arrives as null without
    // raising an error.
    EXPECT_EQ(BindingProbe::Text, "12");
    MustRun("Probe.TakeText({})");
    EXPECT_TRUE(BindingProbe::TextIsNull);
    EXPECT_EQ(Type("Probe.GiveNullText()"), "nil");

    // Objects: the class, a derived class or nothing.
    MustRun("probeVector = Vector:Instance(1, 2, 3)");
    MustRun("Probe.TakeObject(probeVector)");
    // The probe keeps the raw pointer. The global probeVector keeps the userdata alive, so the
    // collector cannot free the vector behind it.
    EXPECT_NE(BindingProbe::Object, nullptr);
    MustRun("Probe.TakeObject(Vector.ONE)");  // const Vector for a const Vector*
    // Equal addresses show that the binder hands over the object itself and not a copy.
    EXPECT_EQ(BindingProbe::Object, &Vector::ONE);
    MustRun("Probe.TakeObject(Matrix:Instance())");  // a foreign class
    // A wrong class is not an error for an argument, it just arrives as null. The probe held
    // Vector::ONE before, so the null is new.
    EXPECT_EQ(BindingProbe::Object, nullptr);
    // The first call stores a non-null pointer, so the null checked next can only come from the
    // second.
    MustRun("Probe.TakeObject(probeVector) Probe.TakeObject(nil)");
    EXPECT_EQ(BindingProbe::Object, nullptr);
    MustRun("Probe.TakeObject(probeVector) Probe.TakeObject({})");
    EXPECT_EQ(BindingProbe::Object, nullptr);
}

TEST_F(BindingConventionsTest, OverloadChainsTryTheLastVariantFirstAndEndInTheCatchAll)
{
    // The variants are tried in the order Vector, number, no argument. A variant is passed over
    // when the types or the count do not fit, so neither the missing argument nor 'x' is turned
    // into a 0 for the float variant.
    EXPECT_EQ(Number("Probe.Pick(Vector.ONE)"), 2.0);
    EXPECT_EQ(Number("Probe.Pick(1)"), 1.0);
    EXPECT_EQ(Number("Probe.Pick()"), 0.0);
    EXPECT_EQ(Number("Probe.Pick('x')"), 0.0);        // a string is not a number here
    EXPECT_EQ(Number("Probe.Pick(1, 2)"), 0.0);       // an extra argument falls to the catch-all
    EXPECT_EQ(Number("Probe.Pick(Vector.ONE, 1)"), 0.0);

    // Three numbers leave w at 1, and a fourth sets it. The dot call for c passes 1 where the
    // class itself belongs, so no variant with arguments fits and the catch-all returns a zero
    // vector, with no error to point at the mistyped colon.
    MustRun("a = Vector:Instance(1, 2, 3) b = Vector:Instance(1, 2, 3, 0) c = Vector.Instance(1, 2, 3)");
    EXPECT_EQ(String("a:ToString()"), "[1.000000, 2.000000, 3.000000, 1.000000]");
    EXPECT_EQ(String("b:ToString()"), "[1.000000, 2.000000, 3.000000, 0.000000]");
    EXPECT_EQ(String("c:ToString()"), "[0.000000, 0.000000, 0.000000, 0.000000]");
    EXPECT_EQ(String("Vector:Instance(a):ToString()"), "[1.000000, 2.000000, 3.000000, 1.000000]");
    EXPECT_EQ(String("Vector:Instance(a, 1):ToString()"), "[0.000000, 0.000000, 0.000000, 0.000000]");

    // Clocks: no argument and nil give cleared clocks, a clock gives a copy.
    MustRun("t = GameTimer:Instance() t:Tick(0.5) t:Tick(0.5)");
    EXPECT_EQ(Number("t:GetCurrentFrame()"), 2.0);
    EXPECT_EQ(Number("GameTimer:Instance(t):GetCurrentFrame()"), 2.0);
    EXPECT_EQ(Number("GameTimer:Instance(nil):GetCurrentFrame()"), 0.0);
    EXPECT_EQ(Number("GameTimer:Instance():GetCurrentFrame()"), 0.0);
}

TEST_F(BindingConventionsTest, LuaOwnsWhatItMakesAndCollectsItWithTheClassCollector)
{
    // Every class whose values Lua may own has a collector.
    for (const char* cls : {"Vector", "Matrix", "Quaternion", "BoundingBox4", "OBBox4", "OutlineParams", "GameTimer"})
        EXPECT_EQ(Type(std::string("debug.getregistry()['") + cls + "']['.collector']"), "function") << cls;

    // The script drops its object and forces a collection before C++ reads the softness, so the
    // game must hold a copy of the values and not a pointer to Lua's object.
    MustRun("o = OutlineParams:new_local() o:SetSoftness(0.25) gGame:SetOutlineParams(o) o = nil collectgarbage()");
    EXPECT_EQ(gGame.OutlineParams.Softness, 0.25f);
    MustRun("o = OutlineParams() o = nil collectgarbage()");
    // An object made with new is not collected, so the script has to delete it itself.
    MustRun("o = OutlineParams:new() o:SetDilateKernelSize(3) gGame:SetOutlineParams(o) o:delete() o = nil collectgarbage()");
    EXPECT_EQ(gGame.OutlineParams.DilatationKernelSize, 3.0f);
    // The second object was fresh and replaced the whole set of parameters, so the 0.25 from
    // before gives way to the default 0.5.
    EXPECT_EQ(gGame.OutlineParams.Softness, 0.5f);
    MustRun("o = OutlineParams:Instance() o = nil collectgarbage()");
    // Thousands of dropped values: the collector deletes them all (the leak
    // checker sees what it would not).
    MustRun("for i = 1, 10000 do local v = Vector:Instance(i, i, i) end collectgarbage() collectgarbage()");
    // A pushed engine object is not owned: collecting its userdata leaves it.
    MustRun("local m = Vector.ONE m = nil collectgarbage()");
    EXPECT_EQ(Vector::ONE.x, 1.0f);
}

TEST_F(BindingConventionsTest, AMethodWithoutItsObjectAndAnIndexOutOfRangeRaiseLoggedErrors)
{
    struct Case
    {
        const char* Chunk;
        const char* Message;
    };
    // The dot calls pass the object by hand, which allows a nil or a foreign class in its place.
    // ZERO4 is a constant object, so a method that modifies its object refuses it in the same way
    // as a missing one.
    const Case cases[] = {
        {"Vector.Length(nil)", "invalid 'self' in function 'Vector:Length'"},
        {"gGame.Pause(nil, true)", "invalid 'self' in function 'Game:Pause'"},
        {"gGame.Pause(Vector.ONE, true)", "invalid 'self' in function 'Game:Pause'"},
        {"local v = Vector:Instance(1, 2, 3) return v[4]", "index 4 out of range 0..3"},
        {"local v = Vector:Instance(1, 2, 3) v[-1] = 2", "index -1 out of range 0..3"},
        {"local m = Matrix:Instance() return m.v[4]", "array indexing out of range"},
        {"local o = OBBox4:Instance() return o.Extent[3]", "array indexing out of range"},
        {"local b = BoundingBox4:Instance() b:GetVertex(Vector:Instance(), 8)", "index 8 out of range 0..7"},
        {"local o = OBBox4:Instance() return o:GetExtent(3)", "index 3 out of range 0..2"},
        {"gGame:SetCursorPosition(nil)", "argument 'position' is nil"},
        {"Vector.ZERO4:Set3(1, 2, 3)", "invalid 'self' in function 'Vector:Set3'"},
    };
    // The host hands an error's message to the scripts' _ERRORMESSAGE.
    MustRun("function _ERRORMESSAGE(message) lastError = message end");
    // The host's counter is expected to start at 0 and to grow by exactly one for each failing
    // chunk, so nothing else run in this test may raise an error.
    int errors = 0;
    for (const Case& c : cases)
    {
        EXPECT_FALSE(Run(c.Chunk)) << c.Chunk;
        EXPECT_NE(Errors.find("LUA: error in"), std::string::npos) << c.Chunk << "\n" << Errors;
        EXPECT_NE(String("lastError").find(c.Message), std::string::npos) << c.Chunk << "\n" << String("lastError");
        EXPECT_EQ(gLua.GetErrorCount(), ++errors) << c.Chunk;
    }
    // The refused Set3 must not have written to the shared constant.
    EXPECT_EQ(Vector::ZERO4.x, 0.0f);
    // In range, the same accesses work.
    EXPECT_EQ(Number("(function() local v = Vector:Instance(1, 2, 3) v[3] = 5 return v[0] + v[3] end)()"), 6.0);
    // Reading back the 5 shows that m.v[1] refers to the row inside the matrix; with a copy the
    // assignment would be lost.
    EXPECT_EQ(Number("(function() local m = Matrix:Instance() m.v[1].x = 5 return m.v[1].x end)()"), 5.0);
}
