/*
 * Exercises script-declared sequence actions from declaration to teardown. A class registered with
 * gSequenceActionFactory becomes creatable by name through ClassFactory, and its prototype
 * supplies the parameters of the objects made from it. The spawner builds on the same names: it
 * collects tracks, actions and parameter texts between BeginSequenceSpawn and EndSequenceSpawn,
 * and the finished sequence is then read back by index through gSequenceSystem. These are global
 * objects shared by the tests, and several checks expect exact counts or index 0, so each test has
 * to start with them empty.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/ClassFactory.h"
#include "Core/RTTIPropertyManager.h"
#include "Support/TestHelpers.h"
#include "Tests/Engine/Behaviour/SequenceTestSupport.h"

using namespace SequenceTest;

namespace
{
// Adds two helpers to the shared fixture: one makes a single action object by class name, the
// other runs a whole spawn whose start times can be worked out by hand.
class SequenceActionFactoryTest : public Fixture
{
protected:
    // The result is null when the factory makes nothing or makes an object of another type, so
    // callers check it before use. The caller owns the object and deletes it.
    ScriptSequenceAction* Create(const char* className)
    {
        return dynamic_cast<ScriptSequenceAction*>(ClassFactory::CreateObject(className));
    }
    // The spawner's example: a pause of 2 s, then A (1 s), B (no time), C (3 s) and D.
    void SpawnExample(const char* name)
    {
        // Both classes have to be registered before the spawn, because AppendAction looks them up
        // by name and refuses an unknown one.
        gSequenceActionFactory.RegisterLuaSequenceActionClass("LuaSequenceActionWait", "", false, "");
        const int32_t say = gSequenceActionFactory.RegisterLuaSequenceActionClass("TestSay", "", false, "");
        gSequenceActionFactory.AddLuaSequenceActionParam(say, "Text", "string");
        gSequenceSpawner.BeginSequenceSpawn(name);
        gSequenceSpawner.AppendTrack("Main");
        const struct
        {
            // A null Text or Time means that the parameter is not appended at all, so the action
            // keeps its default; this differs from "0", which sets a time of zero.
            const char* Class;
            const char* Text;
            const char* Time;
        } steps[] = {{"LuaSequenceActionWait", nullptr, "2"},
                     {"TestSay", "A", "1"},
                     {"TestSay", "B", "0"},
                     {"TestSay", "C", "3"},
                     {"TestSay", "D", nullptr}};
        for (const auto& step : steps)
        {
            // A failing ASSERT returns from this helper only: the spawn stays open and the calling
            // test carries on to its own checks.
            ASSERT_TRUE(gSequenceSpawner.AppendAction(step.Class));
            if (step.Text)
                gSequenceSpawner.AppendActionParam("Text", step.Text);
            if (step.Time)
                gSequenceSpawner.AppendActionParam("time", step.Time);
        }
        gSequenceSpawner.EndSequenceSpawn();
    }
};
}  // namespace

TEST_F(SequenceActionFactoryTest, RegisteringTwiceAnswersTheSameIdAndKeepsTheFirstDeclaration)
{
    const int32_t id = gSequenceActionFactory.RegisterLuaSequenceActionClass("TestFirst", "Nowhere", true, "Cat");
    ASSERT_GE(id, 0);
    // The second call differs in base, zero-time flag and text, so the checks below can tell which
    // declaration was kept.
    EXPECT_EQ(gSequenceActionFactory.RegisterLuaSequenceActionClass("TestFirst", "TestOther", false, "Dog"), id);
    const SequenceActionPrototype* prototype = gSequenceActionFactory.FindPrototype(id);
    ASSERT_NE(prototype, nullptr);
    // A base that is no script class gives SequenceAction.
    EXPECT_STREQ(prototype->BaseName, "SequenceAction");
    EXPECT_TRUE(prototype->ZeroTime);
    EXPECT_EQ(prototype->TextIndex, 0);
    // One stored text shows that "Dog" was not added by the repeated call.
    EXPECT_EQ(gSequenceActionFactory.ClassTexts.Size(), 1);
    EXPECT_EQ(ClassFactory::GetClassId("TestFirst"), id);
    EXPECT_EQ(gSequenceActionFactory.Prototypes.Size(), 1);
}

TEST_F(SequenceActionFactoryTest, ObjectsTakeTheirParametersFromTheClassAndItsScriptBases)
{
    const int32_t base = gSequenceActionFactory.RegisterLuaSequenceActionClass("TestBase", "SequenceAction", true, "");
    gSequenceActionFactory.AddLuaSequenceActionParam(base, "Loud", "bool");
    gSequenceActionFactory.AddLuaSequenceActionParam(base, "Volume", "float");
    const int32_t derived = gSequenceActionFactory.RegisterLuaSequenceActionClass("TestDerived", "TestBase", false, "");
    gSequenceActionFactory.AddLuaSequenceActionParam(derived, "Text", "string");
    gSequenceActionFactory.AddLuaSequenceActionParam(derived, "Count", "int");
    // "vector" yields no parameter: the name list below has four entries without Odd, and setting
    // Odd fails.
    gSequenceActionFactory.AddLuaSequenceActionParam(derived, "Odd", "vector");
    // No class has this id, so the declaration must be ignored without disturbing the two real
    // classes.
    gSequenceActionFactory.AddLuaSequenceActionParam(12345, "Lost", "int");

    ScriptSequenceAction* zero = Create("TestBase");
    ScriptSequenceAction* object = Create("TestDerived");
    ASSERT_TRUE(zero && object);
    // The zero-time flag sets the starting duration: true gives 0, false gives 1. TestDerived
    // passes false and gets 1, so the flag is not inherited from TestBase.
    EXPECT_FLOAT_EQ(zero->Duration, 0.0f);
    EXPECT_FLOAT_EQ(object->Duration, 1.0f);
    EXPECT_STREQ(object->GetActionClassName(), "TestDerived");
    // Own parameters by type (int before string), then the base's.
    std::vector<std::string> names;
    for (const ScriptActionParam* p : object->Params)
        names.push_back(std::string(p->Name.GetText()) + ":" + p->Type.GetText());
    EXPECT_EQ(names, std::vector<std::string>({"Count:int", "Text:string", "Loud:bool", "Volume:float"}));

    // The reflected properties read and write the values, text forms included.
    EXPECT_TRUE(object->SetPropertyFromString("text", "Hello"));
    EXPECT_TRUE(object->SetPropertyFromString("Volume", "0.5"));
    EXPECT_TRUE(object->SetPropertyFromString("Loud", "1"));
    EXPECT_TRUE(object->SetPropertyFromString("Count", "7"));
    EXPECT_FALSE(object->SetPropertyFromString("Odd", "1"));
    EXPECT_STREQ(object->GetStringParam("Text"), "Hello");
    EXPECT_FLOAT_EQ(object->GetFloatParam("Volume"), 0.5f);
    EXPECT_TRUE(object->GetBoolParam("Loud"));
    EXPECT_EQ(object->GetIntParam("Count"), 7);
    EXPECT_STREQ(object->GetPropertyValueAsString("Text"), "Hello");

    // The binary form carries them; a copy read back has them all.
    const uint32_t size = object->SolidSerialize(nullptr, 0);
    std::vector<char> bytes(size);
    object->SolidSerialize(bytes.data(), 0);
    ScriptSequenceAction* copy = Create("TestDerived");
    EXPECT_EQ(copy->SolidDeserialize(bytes.data(), bytes.data() + size, 0), size);
    EXPECT_STREQ(copy->GetStringParam("Text"), "Hello");
    EXPECT_EQ(copy->GetIntParam("Count"), 7);
    // The two instances are object and copy; zero belongs to TestBase's prototype. Deleting an
    // object takes it off its prototype's list, which the last check relies on.
    EXPECT_EQ(gSequenceActionFactory.FindPrototype(derived)->Instances.Size(), 2);
    delete copy;
    delete object;
    delete zero;
    EXPECT_TRUE(gSequenceActionFactory.FindPrototype(derived)->Instances.IsEmpty());
}

TEST_F(SequenceActionFactoryTest, TheSpawnerRemovesPausesWritesStartTimesAndSplitsAfterActionsOfNoTime)
{
    SpawnExample("Example");
    const int s = gSequenceSystem.GetSequenceIndex("Example");
    ASSERT_GE(s, 0);
    ASSERT_EQ(gSequenceSystem.GetTracksCount(s), 2);
    EXPECT_STREQ(gSequenceSystem.GetTrackName(s, 0), "Main");
    EXPECT_STREQ(gSequenceSystem.GetTrackName(s, 1), "Track001");
    // The pause lasts 2 s, so A starts at 2. A takes 1 s, so B starts at 3; B takes no time, so C
    // also starts at 3; C takes 3 s, so D starts at 6. The track is cut after B, which puts C and
    // D at the head of a second track with a generated name.
    const struct
    {
        int Track, Action;
        const char* Text;
        float Start;
    } expected[] = {{0, 0, "A", 2}, {0, 1, "B", 3}, {1, 0, "C", 3}, {1, 1, "D", 6}};
    ASSERT_EQ(gSequenceSystem.GetActionsCount(s, 0), 2);
    ASSERT_EQ(gSequenceSystem.GetActionsCount(s, 1), 2);
    for (const auto& e : expected)
    {
        SCOPED_TRACE(e.Text);
        EXPECT_STREQ(gSequenceSystem.GetActionName(s, e.Track, e.Action), "TestSay");
        // "Text", then SequenceAction's five: Time, Minimal start time, ...
        ASSERT_EQ(gSequenceSystem.GetParamCount(s, e.Track, e.Action), 6);
        EXPECT_STREQ(gSequenceSystem.GetParamName(s, e.Track, e.Action, 0), "Text");
        EXPECT_EQ(gSequenceSystem.GetParamType(s, e.Track, e.Action, 0), 14);
        EXPECT_STREQ(gSequenceSystem.GetStringParamValue(s, e.Track, e.Action, 0), e.Text);
        // Index 2 is the minimal start time: the class's own Text comes first at 0, then Time at
        // 1.
        EXPECT_FLOAT_EQ(gSequenceSystem.GetFloatParamValue(s, e.Track, e.Action, 2), e.Start);
    }
    // A sequence of a registered name is dropped; the registered one stays.
    gSequenceSpawner.BeginSequenceSpawn("Example");
    // The rejected sequence has one track and the registered one has two, so the track count below
    // shows which of them survived.
    gSequenceSpawner.AppendTrack("Other");
    gSequenceSpawner.EndSequenceSpawn();
    EXPECT_EQ(gSequenceSystem.GetSequenceCount(), 1);
    EXPECT_EQ(gSequenceSystem.GetTracksCount(s), 2);
}

TEST_F(SequenceActionFactoryTest, AnUnknownActionIsReportedAndItsParametersChangeNothing)
{
    const int32_t id = gSequenceActionFactory.RegisterLuaSequenceActionClass("TestNote", "", false, "");
    gSequenceActionFactory.AddLuaSequenceActionParam(id, "Text", "string");
    gSequenceSpawner.BeginSequenceSpawn("Notes");
    gSequenceSpawner.AppendTrack("T");
    ASSERT_TRUE(gSequenceSpawner.AppendAction("TestNote"));
    gSequenceSpawner.AppendActionParam("Text", "kept");
    // Starts as true so that the false checked below can only come from the call.
    bool appended = true;
    const std::string err = TestSupport::Stderr([&] { appended = gSequenceSpawner.AppendAction("Nope"); });
    EXPECT_FALSE(appended);
    EXPECT_NE(err.find("Action Nope not found in class factory! Ommiting..."), std::string::npos) << err;
    // After a refused action, parameters must not fall through to TestNote, the last action
    // accepted. Its Text therefore stays "kept", and its Time stays at the default 1 instead of
    // becoming 9.
    gSequenceSpawner.AppendActionParam("Text", "changed");
    gSequenceSpawner.AppendActionParam("Time", "9");
    // A class that is no action is refused the same way.
    TestSupport::Stderr([&] { EXPECT_FALSE(gSequenceSpawner.AppendAction("Sequence")); });
    gSequenceSpawner.EndSequenceSpawn();
    ASSERT_EQ(gSequenceSystem.GetActionsCount(0, 0), 1);
    EXPECT_STREQ(gSequenceSystem.GetStringParamValue(0, 0, 0, 0), "kept");
    EXPECT_FLOAT_EQ(gSequenceSystem.GetFloatParamValue(0, 0, 0, 1), 1.0f);
}

TEST_F(SequenceActionFactoryTest, ASyncReplacesRenamedParametersOfLiveObjectsAndKeepsTheOthers)
{
    const int32_t id = gSequenceActionFactory.RegisterLuaSequenceActionClass("TestWalker", "", false, "");
    gSequenceActionFactory.AddLuaSequenceActionParam(id, "Speed", "float");
    gSequenceActionFactory.AddLuaSequenceActionParam(id, "Name", "string");
    gSequenceActionFactory.AddLuaSequenceActionParam(id, "Steps", "int");
    // Two live objects, so that the sync has to reach more than the first instance of the
    // prototype.
    std::vector<ScriptSequenceAction*> objects = {Create("TestWalker"), Create("TestWalker")};
    for (ScriptSequenceAction* object : objects)
    {
        object->SetFloatParam("Speed", 2.5f);
        object->SetStringParam("Name", "Ann");
        object->SetIntParam("Steps", 4);
    }

    // Between Begin and End the class is declared afresh under its old id. Parameters declared
    // again with the same name and type keep their values in live objects; those not repeated are
    // dropped.
    gSequenceActionFactory.BeginLuaActionsSync();
    EXPECT_EQ(gSequenceActionFactory.RegisterLuaSequenceActionClass("TestWalker", "", false, ""), id);
    gSequenceActionFactory.AddLuaSequenceActionParam(id, "Velocity", "float");
    gSequenceActionFactory.AddLuaSequenceActionParam(id, "Name", "string");
    gSequenceActionFactory.AddLuaSequenceActionParam(id, "Steps", "int");
    gSequenceActionFactory.EndLuaActionsSync();

    for (ScriptSequenceAction* object : objects)
    {
        EXPECT_EQ(object->FindParam("Speed", NameString("float")), nullptr);
        ASSERT_NE(object->FindParam("Velocity", NameString("float")), nullptr);
        // A rename counts as a removal plus an addition, so the new parameter starts at 0 and does
        // not take over Speed's 2.5.
        EXPECT_FLOAT_EQ(object->GetFloatParam("Velocity"), 0.0f);
        EXPECT_STREQ(object->GetStringParam("Name"), "Ann");
        EXPECT_EQ(object->GetIntParam("Steps"), 4);
        // The renewed description reads them.
        EXPECT_STREQ(object->GetPropertyValueAsString("Name"), "Ann");
        // The object's property description must be rebuilt along with its parameters, or the old
        // name could still be looked up.
        EXPECT_EQ(object->GetPropertyManager()->FindProperty("Speed"), nullptr);
        delete object;
    }
}

TEST_F(SequenceActionFactoryTest, ClearingWithAnUnfinishedSpawnAndLiveObjectsLeavesNothingDangling)
{
    SpawnExample("Registered");
    // Left without EndSequenceSpawn on purpose: the spawner still holds this sequence and its
    // action when the clearing starts.
    gSequenceSpawner.BeginSequenceSpawn("Unfinished");
    gSequenceSpawner.AppendTrack("T");
    ASSERT_TRUE(gSequenceSpawner.AppendAction("TestSay"));
    ScriptSequenceAction* held = Create("TestSay");
    ASSERT_NE(held, nullptr);

    // The engine's close: the system first, then the factory.
    gSequenceSystem.Clear();
    gSequenceActionFactory.Clear();
    EXPECT_EQ(gSequenceSpawner.SpawnedSequence, nullptr);
    EXPECT_TRUE(gSequenceActionFactory.Prototypes.IsEmpty());
    // The object outlives its prototype, so its link must be cut; deleting it afterwards would
    // otherwise reach for a prototype that is gone.
    EXPECT_EQ(held->MyPrototype, nullptr);
    delete held;
    // Registered again (as after a restart): creation by name works again.
    EXPECT_EQ(ClassFactory::CreateObject("TestSay"), nullptr);
    // Clear also took the name out of ClassFactory, so creation gives null until the class is
    // registered again.
    gSequenceActionFactory.RegisterLuaSequenceActionClass("TestSay", "", false, "");
    RTTIPropertiesBase* again = ClassFactory::CreateObject("TestSay");
    EXPECT_NE(again, nullptr);
    delete again;
}
