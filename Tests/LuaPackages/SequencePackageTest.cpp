// The sequence classes through the real bindings on the engine's Lua host:
// a script declares an action class, spawns and starts a sequence, reads it
// back with the queries, and re-declares its class while objects live.
#include <gtest/gtest.h>

#include <string>

#include "Engine/Behaviour/SequenceActionFactory.h"
#include "Engine/Behaviour/SequenceSystem.h"
#include "Engine/Framework/Game.h"
#include "LuaPackages/LuaPackageTestSupport.h"

namespace
{
// Runs the sequence factory, spawner and system together from Lua. The shared script
// kDeclareAndSpawn registers action classes with gSequenceActionFactory, then builds the sequence
// "Example" through gSequenceSpawner, and the tests read the result back from gSequenceSystem or
// step it with Pass(). These objects and the game timer are globals, so the fixture resets or
// restores them around a test. Order matters within a script: a class must be registered before it
// is appended, and parameters go to the action appended last.
class SequencePackageTest : public LuaPackageTest
{
protected:
    void SetUp() override
    {
        LuaPackageTest::SetUp();
        // The timer is saved before its reset so that TearDown can put it back; the tests then
        // count time from a fresh timer.
        SavedTimer = gGame.GameTimer;
        gGame.GameTimer.Reset();
        gSequenceSystem.SetEnabled(true);
    }
    void TearDown() override
    {
        // A test may stop halfway with the system disabled, so it is enabled again here whatever
        // happened.
        gSequenceSystem.SetEnabled(true);
        gSequenceActionFactory.Clear();
        gGame.GameTimer = SavedTimer;
        LuaPackageTest::TearDown();
    }
    // One frame of 0.1 s. The timer ticks first, so that Update sees the new time.
    void Pass()
    {
        gGame.GameTimer.Tick(0.1f);
        gSequenceSystem.Update();
    }

    // The game's timer as it was before the test, copied by value.
    GameTimer SavedTimer;
};

// The spawner's example from a script: a pause of 2 s, then A, B (no time), C and D.
const char* const kDeclareAndSpawn = R"(
    local wait = gSequenceActionFactory:RegisterLuaSequenceActionClass("LuaSequenceActionWait", "", false, "Timing")
    SayId = gSequenceActionFactory:RegisterLuaSequenceActionClass("Say", "", false, "Speech")
    gSequenceActionFactory:AddLuaSequenceActionParam(SayId, "Text", "string")
    gSequenceActionFactory:AddLuaSequenceActionParam(SayId, "Loud", "bool")
    gSequenceActionFactory:AddLuaSequenceActionParam(SayId, "Speed", "float")
    gSequenceActionFactory:AddSequenceActionLookupParamName(SayId, "Text")
    gSequenceSpawner:BeginSequenceSpawn("Example")
    gSequenceSpawner:AppendTrack("Main")
    gSequenceSpawner:AppendAction("LuaSequenceActionWait")
    gSequenceSpawner:AppendActionParam("Time", "2")
    for _, step in ipairs({{"A", "1"}, {"B", "0"}, {"C", "3"}, {"D", "1"}}) do
        assert(gSequenceSpawner:AppendAction("Say"))
        gSequenceSpawner:AppendActionParam("Text", step[1])
        gSequenceSpawner:AppendActionParam("Time", step[2])
    end
    gSequenceSpawner:EndSequenceSpawn()
)";
}  // namespace

TEST_F(SequencePackageTest, AScriptDeclaresSpawnsStartsAndReadsBackASequence)
{
    MustRun(kDeclareAndSpawn);
    // Registering again answers the same id.
    EXPECT_EQ(Number("gSequenceActionFactory:RegisterLuaSequenceActionClass('Say', 'Other', true, '')"),
              Number("SayId"));
    // Registering classes has left the factory outdated. Despite its name, SetOutdated() without
    // an argument clears that mark, as the next check shows.
    EXPECT_TRUE(Bool("gSequenceActionFactory:IsOutdated()"));
    MustRun("gSequenceActionFactory:SetOutdated()");
    EXPECT_FALSE(Bool("gSequenceActionFactory:IsOutdated()"));

    // The queries read the reworked tracks.
    MustRun(R"(
        local s = gSequenceSystem:GetSequenceIndex("Example")
        local lines = {}
        for t = 0, gSequenceSystem:GetTracksCount(s) - 1 do
            for a = 0, gSequenceSystem:GetActionsCount(s, t) - 1 do
                local text, start
                for p = 0, gSequenceSystem:GetParamCount(s, t, a) - 1 do
                    local name = gSequenceSystem:GetParamName(s, t, a, p)
                    if name == "Text" and gSequenceSystem:GetParamType(s, t, a, p) == 14 then
                        text = gSequenceSystem:GetStringParamValue(s, t, a, p)
                    elseif name == "Minimal start time" then
                        start = gSequenceSystem:GetFloatParamValue(s, t, a, p)
                    end
                end
                lines[#lines + 1] = gSequenceSystem:GetTrackName(s, t) .. " " ..
                    gSequenceSystem:GetActionName(s, t, a) .. " " .. text .. "@" .. start
            end
        end
        Dump = table.concat(lines, ";")
    )");
    // The pause becomes start time and is no action of its own: A starts at 2 and takes 1 s, so B
    // starts at 3. B takes no time, so C also starts at 3, and it goes to a second track,
    // Track001. C takes 3 s, which puts D at 3 + 3 = 6 on that same track.
    EXPECT_EQ(String("Dump"), "Main Say A@2;Main Say B@3;Track001 Say C@3;Track001 Say D@6");
    EXPECT_EQ(Number("gSequenceSystem:GetSequenceCount()"), 1);
    EXPECT_EQ(String("gSequenceSystem:GetSequenceName(0)"), "Example");
    EXPECT_FALSE(Bool("gSequenceSystem:IsSequenceRepeatingAllowed(0)"));
    EXPECT_FALSE(Bool("gSequenceSystem:IsSequenceDisabled(0)"));
    EXPECT_FALSE(Bool("gSequenceSystem:IsActionDisabled(0, 0, 0)"));
    EXPECT_FALSE(Bool("gSequenceSystem:GetBoolParamValue(0, 0, 0, 2)"));
    // This sequence came from a chunk and the file name is nil; tostring turns that into the text
    // "nil" so that String can compare it.
    EXPECT_EQ(String("tostring(gSequenceSpawner:GetLuaSequenceFilename())"), "nil");

    // Letter case: StartSequence ignores it, GetSequenceIndex does not.
    EXPECT_EQ(Number("gSequenceSystem:GetSequenceIndex('example')"), -1);
    MustRun("gSequenceSystem:StartSequence('EXAMPLE')");
    Sequence* sequence = gSequenceSystem.FindSequence("Example");
    // Fatal, because the pointer is dereferenced from here to the end of the test.
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(sequence->State, SEQSTATE_ACTIVE);
    EXPECT_FALSE(sequence->UsesGameplayTime);
    for (int i = 0; i < 3; ++i)
        Pass();
    // Three passes make 0.3 s, far short of C's start at 3 s, so the second track is still at its
    // first action.
    EXPECT_EQ(sequence->Tracks[1]->ActiveSequenceIndex, 0);
    MustRun("gSequenceSystem:Log(0, 4)");
    // Stopping makes the sequence idle but does not remove it: the pointer stays in use below and
    // the count at the end is still 1.
    MustRun("gSequenceSystem:StopAllSequences()");
    EXPECT_EQ(sequence->State, SEQSTATE_IDLE);
    MustRun("gSequenceSystem:Enable(false)");
    EXPECT_FALSE(gSequenceSystem.IsEnabled());
    // Without an argument Enable means true.
    MustRun("gSequenceSystem:Enable()");
    EXPECT_TRUE(gSequenceSystem.IsEnabled());
    EXPECT_EQ(gSequenceSystem.GetSequenceCount(), 1);
}

// When AppendAction fails, the parameters that follow must be dropped. If they went to the last
// good action instead, "changed" would overwrite the "kept" of the Say before it.
TEST_F(SequencePackageTest, AnUnknownActionWarnsAndItsParametersChangeNothing)
{
    MustRun(kDeclareAndSpawn);
    MustRun(R"(
        gSequenceSpawner:BeginSequenceSpawn("Later")
        gSequenceSpawner:AppendTrack("T")
        gSequenceSpawner:AppendAction("Say")
        gSequenceSpawner:AppendActionParam("Text", "kept")
        Appended = gSequenceSpawner:AppendAction("Nope")
        gSequenceSpawner:AppendActionParam("Text", "changed")
        gSequenceSpawner:EndSequenceSpawn()
    )");
    EXPECT_NE(Errors.find("Action Nope not found in class factory! Ommiting..."), std::string::npos) << Errors;
    EXPECT_FALSE(Bool("Appended"));
    // "Later" is the second sequence, after "Example", hence index 1; its only action is the Say
    // that was accepted.
    EXPECT_EQ(String("gSequenceSystem:GetStringParamValue(1, 0, 0, 0)"), "kept");
    EXPECT_EQ(Number("gSequenceSystem:GetActionsCount(1, 0)"), 1);
}

// Each call goes wrong in one index. "Example" is the only sequence, so 1 is past the end; it has
// two tracks, so 2 is too; its first track holds two actions, so 5 is as well. Negative indices
// must fail in the same way. The error has to name the bound function, so that a script's author
// can find the call.
TEST_F(SequencePackageTest, IndicesOutsideTheirListsAreLuaErrorsNamingTheFunction)
{
    MustRun(kDeclareAndSpawn);
    const struct
    {
        const char* Call;
        const char* Function;
    } cases[] = {
        {"gSequenceSystem:GetSequenceName(1)", "SequenceSystem:GetSequenceName"},
        {"gSequenceSystem:GetTrackName(0, 2)", "SequenceSystem:GetTrackName"},
        {"gSequenceSystem:GetTrackName(0, -1)", "SequenceSystem:GetTrackName"},
        {"gSequenceSystem:GetActionName(0, 0, 5)", "SequenceSystem:GetActionName"},
        {"gSequenceSystem:GetParamName(0, 0, 0, 99)", "SequenceSystem:GetParamName"},
        {"gSequenceSystem:GetStringParamValue(-1)", "SequenceSystem:GetStringParamValue"},
    };
    // The host hands an error's message to the scripts' _ERRORMESSAGE.
    MustRun("function _ERRORMESSAGE(message) lastError = message end");
    // Run is used instead of MustRun because failure is the expected result. The handler
    // overwrites lastError on each error, so the checks read the message of the current call.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Call);
        EXPECT_FALSE(Run(std::string("local x = ") + c.Call));
        EXPECT_NE(String("lastError").find(std::string("out of range")), std::string::npos) << String("lastError");
        EXPECT_NE(String("lastError").find(std::string("in function '") + c.Function + "'"), std::string::npos)
            << String("lastError");
    }
}

TEST_F(SequencePackageTest, ASyncFromScriptsRenamesParametersOfLiveObjects)
{
    MustRun(kDeclareAndSpawn);
    // This spawn is left open on purpose, with no EndSequenceSpawn, so that the sync also meets an
    // object that belongs to no finished sequence.
    MustRun("gSequenceSpawner:BeginSequenceSpawn('Zunfinished') gSequenceSpawner:AppendTrack('T') "
            "gSequenceSpawner:AppendAction('Say') gSequenceSpawner:AppendActionParam('Speed', '2.5')");
    // Between Begin and End the class is declared afresh. Text and Loud come back under their old
    // names, while Velocity takes the place of Speed.
    MustRun(R"(
        gSequenceActionFactory:BeginLuaActionsSync()
        local id = gSequenceActionFactory:RegisterLuaSequenceActionClass("Say", "", false, "Speech")
        gSequenceActionFactory:AddLuaSequenceActionParam(id, "Text", "string")
        gSequenceActionFactory:AddLuaSequenceActionParam(id, "Loud", "bool")
        gSequenceActionFactory:AddLuaSequenceActionParam(id, "Velocity", "float")
        gSequenceActionFactory:EndLuaActionsSync()
    )");
    const SequenceActionPrototype* say = gSequenceActionFactory.FindPrototypeByName("Say");
    ASSERT_NE(say, nullptr);
    // Four Say actions in "Example" (A to D) and one in the open spawn make 5. The pause is of
    // another class and does not count.
    ASSERT_EQ(say->Instances.Size(), 5);
    for (ScriptSequenceAction* object : say->Instances)
    {
        // Parameters are matched by name, so the 2.5 set on Speed is not carried over: Speed is
        // gone and Velocity starts at 0.
        EXPECT_EQ(object->FindParam("Speed", NameString("float")), nullptr);
        EXPECT_FLOAT_EQ(object->GetFloatParam("Velocity"), 0.0f);
        EXPECT_NE(object->FindParam("Text", NameString("string")), nullptr);
    }
    // A parameter that keeps its name and type keeps its value through the sync.
    EXPECT_EQ(String("gSequenceSystem:GetStringParamValue(0, 0, 0, 0)"), "A");
    // The engine's close with an unfinished spawn and live objects.
    gSequenceSystem.Clear();
    gSequenceActionFactory.Clear();
    // Clearing must also let go of the open spawn, or the spawner would keep a pointer to a
    // sequence that is gone. TearDown clears the factory once more, so Clear has to work on an
    // empty one.
    EXPECT_EQ(gSequenceSpawner.SpawnedSequence, nullptr);
}

// Registration goes by class name, so the second call answers the first id. An unknown type such
// as 'vec' raises no Lua error, as MustRun would report it; it just adds no parameter, leaving
// 'Count' as the only one in the four lists.
TEST_F(SequencePackageTest, ARepeatedRegistrationKeepsItsIdAndAnUnknownParameterTypeAddsNothing)
{
    MustRun("first = gSequenceActionFactory:RegisterLuaSequenceActionClass('Point', '', false, 'Sample') "
            "second = gSequenceActionFactory:RegisterLuaSequenceActionClass('Point', '', false, 'Sample') "
            "gSequenceActionFactory:AddLuaSequenceActionParam(first, 'Where', 'vec') "
            "gSequenceActionFactory:AddLuaSequenceActionParam(first, 'Count', 'int')");
    EXPECT_EQ(Number("first"), Number("second"));
    const SequenceActionPrototype* point = gSequenceActionFactory.FindPrototypeByName("Point");
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->IntParamNames.Size(), 1);
    EXPECT_EQ(point->BoolParamNames.Size() + point->FloatParamNames.Size() + point->StringParamNames.Size(), 0);
}
