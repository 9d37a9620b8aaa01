// The game-flow tasks with the game delegate in its "Game" state over a small
// scene: skipping the rest of the shelter day, the defeat's ending, hiding
// the interface, events by name, the debug line, and the blackboard dump's
// lines compared byte for byte with Python's formatting of the same values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/CoreInit.h"
#include "Core/GameConsole.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Flow/OstrakDateTime.h"
#include "Ostrak/Flow/OstrakFlowStateShelterDay.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameFlow.h"
#include "Ostrak/Flow/OstrakGameStates.h"
#include "Ostrak/Tasks/OstrakBTTaskGameFlow.h"
#include "Ostrak/UI/OstrakHudScreen.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakDiaryEntry.h"
#include "Support/TestFiles.h"
#include "Tests/Ostrak/Tasks/OstrakConditionTaskFixture.h"
#include "Tests/Ostrak/Tasks/OstrakTaskFakes.h"
#include "Tests/Ostrak/UI/PanelRecipesSupport.h"

namespace
{
bool TestBinaryDataMode() { return true; }

class OstrakBTTaskGameFlowTest : public TaskTest::ConditionTaskFixture
{
protected:
    void SetUp() override
    {
        ConditionTaskFixture::SetUp();
        SavedConfig = GetCoreConfig();
        SetCoreConfig(&Config);
        OstrakGameDelegate::BinaryDataMode = &TestBinaryDataMode;
        ASSERT_TRUE(Templates.Mount(PanelTest::CompiledRecipes()));
        Game = new OstrakGameStateGame("Game");
        gOstrakGameDelegate.AddGameState(Game);
        TestSupport::Stderr([] { gOstrakGameDelegate.MakeCurrentState(nullptr); });
        TestSupport::Stderr([this] { gOstrakGameDelegate.MakeCurrentState(Game); });
        SavedHours[0] = gOstrakMainParams.DayBeginHour;
        SavedHours[1] = gOstrakMainParams.DayEndHour;
        SavedDuration = gOstrakMainParams.DayDurationInSeconds;
        SavedDateTime = gOstrakCurrentDateTime;
        gOstrakMainParams.DayBeginHour = 8;
        gOstrakMainParams.DayEndHour = 20;
        gOstrakMainParams.DayDurationInSeconds = 600.0f;
    }
    void TearDown() override
    {
        TestSupport::Stderr([] { gOstrakGameDelegate.DestroyGameStates(); });
        gOstrakGameDelegate.ClearCutsceneFlag();
        gOstrakDiary.Clear();
        gOstrakMainParams.DayBeginHour = SavedHours[0];
        gOstrakMainParams.DayEndHour = SavedHours[1];
        gOstrakMainParams.DayDurationInSeconds = SavedDuration;
        gOstrakCurrentDateTime = SavedDateTime;
        SetCoreConfig(SavedConfig);
        OstrakGameDelegate::BinaryDataMode = &OstrakGameDelegate::DefaultBinaryDataMode;
        gGame.ScreenStack.Clear(false);
        Templates.Unmount();
        ConditionTaskFixture::TearDown();
    }
    BehaviourStatus Run(BTTaskBase& task)
    {
        BehaviourStatus status = BEHAVIOUR_FAILURE;
        Log = TestSupport::Stderr([&] {
            status = task.OnStart(&Context, 0);
            GameConsole::Flush();
        });
        return status;
    }
    // The shelter day with its clock at the given progress, in the step the
    // caller asks for (1: the previous day's log, 2: the running day).
    OstrakFlowStateShelterDay* Day(int step, float progress)
    {
        OstrakGameFlow* flow = Game->GetFlow();
        EXPECT_NE(flow, nullptr);
        if (!flow)
            return nullptr;
        TestSupport::Stderr([&] { flow->SwitchTo(OstrakGameFlow::STATE_SHELTER_DAY); });
        auto* day = dynamic_cast<OstrakFlowStateShelterDay*>(flow->GetCurrentState());
        EXPECT_NE(day, nullptr);
        if (day && step == OstrakFlowStateShelterDay::STEP_DAY)
            TestSupport::Stderr([&] { day->Advance(0.0f, 0.0f); });
        if (day)
            EXPECT_EQ(day->GetStep(), step);
        gOstrakCurrentDateTime.SetProgress(progress);
        return day;
    }

    CoreConfig* SavedConfig = nullptr;
    EngineConfig Config;
    OstrakGameStateGame* Game = nullptr;
    PanelTest::MountedTemplates Templates;
    uint32_t SavedHours[2] = {0, 0};
    float SavedDuration = 0.0f;
    OstrakCurrentDateTime SavedDateTime;
};
}  // namespace

// In the running day at progress 0.25 of a day from 8:00 to 20:00 lasting
// 600 s, every entity skips 9 whole hours and 450 s, the clock reaches the
// evening and the day moves on to its end; in any other step nothing changes.
TEST_F(OstrakBTTaskGameFlowTest, SkipTimeSkipsTheRestOfTheRunningDayOnly)
{
    MakeItem("Stove", 3.0f);
    ASSERT_EQ(gLua.Execute("Skips = {}\n"
                           "function OstrakGameEntity:OnSkipTime(seconds, hours, flag)\n"
                           "  Skips[#Skips + 1] = {seconds, hours, flag}\n"
                           "end\n"),
              1);
    BTTaskOstrakSkipTime skip;

    OstrakFlowStateShelterDay* before = Day(OstrakFlowStateShelterDay::STEP_SHOW_LOG, 0.25f);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(Run(skip), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(before->GetStep(), int(OstrakFlowStateShelterDay::STEP_SHOW_LOG));
    EXPECT_FLOAT_EQ(gOstrakCurrentDateTime.Progress, 0.25f);
    EXPECT_EQ(gLua.Execute("assert(#Skips == 0)"), 1);

    OstrakFlowStateShelterDay* day = Day(OstrakFlowStateShelterDay::STEP_DAY, 0.25f);
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(Run(skip), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(day->GetStep(), int(OstrakFlowStateShelterDay::STEP_DAY_OVER));
    EXPECT_FLOAT_EQ(gOstrakCurrentDateTime.Progress, 1.0f);
    // Every entity of the scene (the dweller, the stove and the fixture's
    // character), each once.
    EXPECT_EQ(gLua.Execute("assert(#Skips == 3, #Skips)\n"
                           "for _, s in ipairs(Skips) do\n"
                           "  assert(math.abs(s[1] - 450) < 0.01 and s[2] == 9 and s[3] == true)\n"
                           "end\n"),
              1);
    // Asked again after the day: nothing more.
    EXPECT_EQ(Run(skip), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(gLua.Execute("assert(#Skips == 3)"), 1);

    // In the evening's flow state too.
    TestSupport::Stderr([&] { Game->GetFlow()->SwitchTo(OstrakGameFlow::STATE_ASK_FOR_SCAVENGE); });
    gOstrakCurrentDateTime.SetProgress(0.5f);
    EXPECT_EQ(Run(skip), BEHAVIOUR_SUCCESS);
    EXPECT_FLOAT_EQ(gOstrakCurrentDateTime.Progress, 0.5f);
    EXPECT_EQ(gLua.Execute("assert(#Skips == 3)"), 1);
}

// Kind 0 is the defeat: the HUD's fade blends in and the flow enters its
// state 6; an unknown kind does nothing, and the task succeeds either way.
TEST_F(OstrakBTTaskGameFlowTest, EndGameKindZeroFadesTheHudAndEntersTheDefeat)
{
    OstrakHudScreen* hud = gOstrakGameDelegate.GetGameHud();
    ASSERT_NE(hud, nullptr);
    BTTaskEndGame end;
    end.Mode = 5;
    EXPECT_EQ(Run(end), BEHAVIOUR_SUCCESS);
    EXPECT_FALSE(hud->IsFadeShown());
    EXPECT_NE(Game->GetFlow()->GetCurrentIndex(), int(OstrakGameFlow::STATE_ENDING_DEFEAT));
    end.Mode = 0;
    EXPECT_EQ(Run(end), BEHAVIOUR_SUCCESS);
    EXPECT_TRUE(hud->IsFadeShown());
    EXPECT_EQ(hud->GetLastFadeTime(), 1.0f);
    EXPECT_EQ(Game->GetFlow()->GetCurrentIndex(), int(OstrakGameFlow::STATE_ENDING_DEFEAT));
}

// Hiding the interface sets the cutscene flag that keeps item actions from
// being offered; showing it clears the flag.
TEST_F(OstrakBTTaskGameFlowTest, HideUISetsTheCutsceneFlag)
{
    BTTaskOstrakHideUI hide;
    hide.Hide = true;
    EXPECT_EQ(Run(hide), BEHAVIOUR_SUCCESS);
    EXPECT_TRUE(gOstrakGameDelegate.IsInCutsceneMode());
    hide.Hide = false;
    EXPECT_EQ(Run(hide), BEHAVIOUR_SUCCESS);
    EXPECT_FALSE(gOstrakGameDelegate.IsInCutsceneMode());
}

// An event is sent by its name to the character's components; the name of
// the table's end is accepted but sends nothing; an unknown name fails.
TEST_F(OstrakBTTaskGameFlowTest, EventsAreSentByName)
{
    auto* listener = new TaskTest::Fake({OSTRAK_EVENT_STOPCURRENTACTION}, nullptr);
    Dweller->GetHost().AddComponent(listener);
    BTTaskOstrakSendEvent send;
    send.EventName = NameString("OSTRAK_EVENT_STOPCURRENTACTION");
    EXPECT_EQ(Run(send), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(listener->Count[OSTRAK_EVENT_STOPCURRENTACTION], 1);
    send.EventName = NameString("OSTRAK_EVENT_MAX");
    EXPECT_EQ(Run(send), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(Log, "");
    send.EventName = NameString("OSTRAK_EVENT_NO_SUCH_EVENT");
    EXPECT_EQ(Run(send), BEHAVIOUR_FAILURE);
    EXPECT_EQ(listener->Count[OSTRAK_EVENT_STOPCURRENTACTION], 1);
}

// The debug line is printed as it stands, never as a format.
TEST_F(OstrakBTTaskGameFlowTest, TheDebugMessageIsPrintedLiterally)
{
    BTTaskOstrakDebugMessage message;
    message.Message = NameString("Dweller needs: 100% %s %d");
    EXPECT_EQ(Run(message), BEHAVIOUR_SUCCESS);
    EXPECT_NE(Log.find("Dweller needs: 100% %s %d\n"), std::string::npos) << Log;
    message.Message = NameString();
    EXPECT_EQ(Run(message), BEHAVIOUR_SUCCESS);
}

// The dump prints exactly Python's formatting of the same values, in its
// order: the target, the destination, the live memories, the values, the
// tags; with every switch off and no values it prints nothing.
TEST_F(OstrakBTTaskGameFlowTest, TheDumpPrintsExactlyItsLines)
{
    BTTaskOstrakEpicBlackboardDump dump;
    dump.DumpRememberedEnemies = false;
    dump.DumpGotoDestination = false;
    std::string expected = TestSupport::RunTestScript("epic_dump_lines.py", "notarget");
    EXPECT_EQ(Run(dump), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(Log, expected);

    OstrakGameEntity* raider = MakeCharacter("Raider", 0.0f);
    raider->SetGlobalPosition(Vector(123456.789f, -0.1f, 3.0f, 1.0f));
    SetTarget("AttackTarget", raider);
    OstrakItemEntity* stove = MakeItem("Stove", 2.0f);
    QVOstrakItemAction cook(stove, "CookAction", Vector());
    AIDestination& destination = Destination("GoToDestination");
    destination.Transform.LoadTranslation(Vector(-1.5f, 0.333f, 1e-7f, 1.0f));
    destination.TargetEntity = stove;
    destination.Action = &cook;
    OstrakGameEntity* gone = MakeCharacter("Gone", 5.0f);
    for (OstrakGameEntity* e : {raider, gone})
    {
        AIRememberedEnemy memory;
        memory.Target = SafePointer<Entity>(e);
        memory.Name = NameString(e == gone ? "Thief" : "Shooter");
        memory.Position = Vector(7.25f, 0.0f, -2.0f / 3.0f, 1.0f);
        Memories().Add(memory);
    }
    gEntityManager.DestroyEntity(gone);
    *Board().GetNameString(NameString("Mood")) = NameString("calm");
    Board().SetInt(NameString("Count"), 3);
    Dweller->AddTag(NameString("Hungry"));
    Dweller->AddTag(NameString("Tired"));
    dump.DumpRememberedEnemies = true;
    dump.DumpGotoDestination = true;
    dump.DumpTags = true;
    dump.DumpVariables.Add(NameString("Mood"));
    dump.DumpVariables.Add(NameString("Missing"));
    dump.DumpVariables.Add(NameString("Count"));

    const float third = -2.0f / 3.0f;
    std::vector<std::string> records = {
        "target;Raider;123456.789;-0.1;3",
        "dest;-1.5;0.333;1e-7;Stove;CookAction",
        "enemy;Raider;Shooter;7.25;0;" + std::to_string(third),
        "value;Mood;calm",
        "value;Missing;",
    };
    std::string arguments;
    for (const std::string& r : records)
        arguments += "'" + r + "' ";
    expected = TestSupport::RunTestScript("epic_dump_lines.py", arguments);
    std::string tags;
    for (const NameString& tag : Dweller->GetTags())
        tags += "EPICDUMP: Tag: " + std::string(tag.GetTextSafe()) + "\n";
    EXPECT_EQ(Run(dump), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(Log.substr(0, expected.size()), expected);
    // A name holding another kind of value: the blackboard's error, an empty text.
    const size_t error = Log.find("AI blackboard type inconsistency for variable Count");
    EXPECT_NE(error, std::string::npos) << Log;
    const size_t countLine = Log.find("EPICDUMP: Value of Count is \n");
    EXPECT_NE(countLine, std::string::npos) << Log;
    EXPECT_GT(countLine, error);
    EXPECT_EQ(Log.substr(Log.size() - tags.size()), tags);

    BTTaskOstrakEpicBlackboardDump quiet;
    quiet.DumpAttackTarget = quiet.DumpGotoDestination = quiet.DumpRememberedEnemies = quiet.DumpTags = false;
    EXPECT_EQ(Run(quiet), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(Log, "");
}

// A quest entry goes into the diary with its title, text and day-log switch;
// a full-screen effect whose template is missing fails with its message.
TEST_F(OstrakBTTaskGameFlowTest, QuestEntriesAndAMissingEffect)
{
    gOstrakScene->AddDweller(Dweller);
    const int before = gOstrakDiary.GetEntryCount();
    BTTaskOstrakLogQuestEvent quest;
    quest.EventTitle = NameString("Quests/Radio");
    quest.EventText = NameString("default");
    quest.VisibleInDayLog = true;
    EXPECT_EQ(Run(quest), BEHAVIOUR_SUCCESS);
    ASSERT_EQ(gOstrakDiary.GetEntryCount(), before + 1);
    auto* entry = dynamic_cast<OstrakDiaryEntryQuest*>(gOstrakDiary.GetEntry(before));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Title, NameString("Quests/Radio"));
    EXPECT_EQ(entry->Description, NameString("default"));
    EXPECT_TRUE(entry->ShowTexts);

    BTTaskOstrakActivateFSE effect;
    effect.FSETemplate = NameString("Effects/NoSuchEffect");
    EXPECT_EQ(Run(effect), BEHAVIOUR_FAILURE);
    EXPECT_NE(Log.find("BTTaskOstrakActivateFSE: Coudn't find Effects/NoSuchEffect template"), std::string::npos)
        << Log;
}
