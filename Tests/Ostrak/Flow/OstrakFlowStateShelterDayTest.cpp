// The shelter day on an injected clock: the day lasts its duration of
// gameplay time without the cutscenes, ends by time or on demand (every
// entity living through the skipped time), and hands over to the night, to
// victory on the war's last day or to defeat with nobody left; on the way it
// keeps the achievements of the dwellers' condition.
#include <gtest/gtest.h>

#include <string>

#include "Core/FileSystem.h"
#include "Engine/Framework/GamerProfile.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Flow/OstrakAchievementTracker.h"
#include "Ostrak/Flow/OstrakDateTime.h"
#include "Ostrak/Flow/OstrakFlowStateShelterDay.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameFlow.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/QVOstrakGamerProfile.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakDiaryEntry.h"
#include "Support/OstrakLocationTestSupport.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"

namespace
{
// A game scene, a logged-in profile, the achievement table and a day of
// 600 s from 8:00 to 20:00; the clocks and parameters are put back.
class ShelterDayTest : public LocationTest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        Root = TestSupport::MakeTempDir("shelterday");
        ASSERT_FALSE(Root.empty());
        ASSERT_TRUE(FileSystem::MountDirectory("project", Root.c_str()));
        TestSupport::Stderr([] {
            ASSERT_TRUE(gOstrakGameDelegate.AddProfile("Tester"));
            ASSERT_TRUE(gOstrakGameDelegate.LogIn("Tester", 0));
        });
        // The ASSERTs in the lambda above leave the lambda, not SetUp. This one stops the test
        // when the login has failed.
        ASSERT_NE(gOstrakGameDelegate.GetLoggedInProfile(), nullptr);
        TestSupport::Stderr([] { gOstrakAchievementTracker.Init(); });
        SavedParams[0] = gOstrakMainParams.DayDurationInSeconds;
        SavedParams[1] = gOstrakMainParams.DaySecondsToWarning;
        SavedHours[0] = gOstrakMainParams.DayBeginHour;
        SavedHours[1] = gOstrakMainParams.DayEndHour;
        SavedDateTime = gOstrakCurrentDateTime;
        // 600 s for the 12 hours from 8 to 20 make an hour 50 s long, and the warning time of 150
        // s is a quarter of the day.
        gOstrakMainParams.DayDurationInSeconds = 600.0f;
        gOstrakMainParams.DaySecondsToWarning = 150.0f;
        gOstrakMainParams.DayBeginHour = 8;
        gOstrakMainParams.DayEndHour = 20;
        gOstrakCurrentDateTime.SetDay(2);
        gOstrakGlobalState.CurrentDay = 2;
    }
    void TearDown() override
    {
        Flow.Stop();
        TestSupport::Stderr([] { gOstrakAchievementTracker.Clear(); });
        gOstrakMainParams.DayDurationInSeconds = SavedParams[0];
        gOstrakMainParams.DaySecondsToWarning = SavedParams[1];
        gOstrakMainParams.DayBeginHour = SavedHours[0];
        gOstrakMainParams.DayEndHour = SavedHours[1];
        gOstrakCurrentDateTime = SavedDateTime;
        gOstrakGlobalState.CutsceneMode = false;
        gOstrakDiary.Clear();
        TestSupport::Stderr([] { gOstrakGameDelegate.Shutdown(); });
        // Saves still being written need the mounted directory, so they have to finish before it
        // is unmounted and removed.
        GamerProfile::WaitForPendingSaves();
        SceneFixture::TearDown();
        FileSystem::UnmountAll();
        TestSupport::RemoveTree(Root);
    }

    OstrakItemEntity* Dweller(const char* name, bool kid)
    {
        OstrakItemEntity* dweller = MakeItem(name, 1.0f);
        for (const char* p : {"Wounded", "Sick", "Morale"})
            dweller->FindParameterIndex(NameString(p), true);
        if (kid)
            dweller->AddTag(NameString("Kid"));
        gOstrakScene->AddDweller(dweller);
        return dweller;
    }
    // Enters the day and runs its first step (the previous day's log).
    OstrakFlowStateShelterDay* StartDay()
    {
        TestSupport::Stderr([&] { Flow.SwitchTo(OstrakGameFlow::STATE_SHELTER_DAY); });
        auto* day = dynamic_cast<OstrakFlowStateShelterDay*>(Flow.GetCurrentState());
        EXPECT_NE(day, nullptr);
        if (!day)
            return nullptr;
        EXPECT_EQ(day->GetStep(), int(OstrakFlowStateShelterDay::STEP_SHOW_LOG));
        // A step of zero seconds moves on from the log without using up any of the day, so a
        // test's own seconds count from the day's start.
        day->Advance(0.0f, 0.0f);
        EXPECT_EQ(day->GetStep(), int(OstrakFlowStateShelterDay::STEP_DAY));
        EXPECT_FALSE(day->GetDayLogParams().FromNow);
        EXPECT_EQ(day->GetDayLogParams().Day, int(gOstrakGlobalState.CurrentDay) - 1);
        EXPECT_EQ(day->GetDayLogParams().Hour, 8);
        return day;
    }
    // An id the tracker does not know counts as locked, so a misspelled one would pass an
    // EXPECT_FALSE unnoticed.
    static bool Unlocked(const char* id)
    {
        const OstrakAchievement* a = gOstrakAchievementTracker.Find(NameString(id));
        return a && a->Unlocked;
    }
    static void Run(OstrakFlowStateShelterDay* day, float seconds, float gameplay)
    {
        TestSupport::Stderr([&] { day->Advance(seconds, gameplay); });
    }

    OstrakGameFlow Flow;
    std::string Root;
    float SavedParams[2] = {0.0f, 0.0f};
    uint32_t SavedHours[2] = {0, 0};
    OstrakCurrentDateTime SavedDateTime;
};
}  // namespace

TEST_F(ShelterDayTest, TheDayLastsItsGameplayTimeWithoutCutscenesThenNightFalls)
{
    Dweller("Anna", false);
    OstrakFlowStateShelterDay* day = StartDay();
    ASSERT_NE(day, nullptr);
    EXPECT_FLOAT_EQ(day->GetWarningRatio(), 0.25f);
    EXPECT_TRUE(day->CanPause());
    for (int second = 0; second < 599; ++second)
        Run(day, 1.0f, 1.0f);
    // A cutscene holds the clock, however long it lasts.
    gOstrakGlobalState.CutsceneMode = true;
    // If these 300 s counted, the clock would stand at 899 of 600 s and the day would be over. It
    // stays at 599 s, and the next half second brings it to 599.5 s.
    Run(day, 300.0f, 300.0f);
    gOstrakGlobalState.CutsceneMode = false;
    Run(day, 0.5f, 0.5f);
    EXPECT_EQ(day->GetStep(), int(OstrakFlowStateShelterDay::STEP_DAY));
    EXPECT_NEAR(gOstrakCurrentDateTime.Progress, 599.5f / 600.0f, 1e-3f);
    // The state's own cutscene flag keeps the day from ending by time.
    day->SetCutsceneMode(true);
    Run(day, 1.0f, 0.0f);
    EXPECT_EQ(day->GetStep(), int(OstrakFlowStateShelterDay::STEP_DAY));
    day->SetCutsceneMode(false);
    Run(day, 1.0f, 1.0f);
    EXPECT_EQ(day->GetStep(), int(OstrakFlowStateShelterDay::STEP_DAY_OVER));
    // 599.5 + 1 is 600.5 s, yet the progress is 1: it is capped at the end of the day.
    EXPECT_FLOAT_EQ(gOstrakCurrentDateTime.Progress, 1.0f);
    EXPECT_FALSE(day->CanPause());
    EXPECT_FALSE(day->CanOpenInGameMenu());

    Run(day, 0.1f, 0.1f);
    EXPECT_EQ(day->GetStep(), int(OstrakFlowStateShelterDay::STEP_NIGHT_FALLS));
    // A second of real time before the evening.
    Run(day, 0.6f, 0.6f);
    Run(day, 0.3f, 0.3f);
    EXPECT_EQ(Flow.GetCurrentIndex(), int(OstrakGameFlow::STATE_SHELTER_DAY));
    // 0.6 + 0.3 = 0.9 s was still short of the second; 1.1 s is past it. After this call the day
    // is no longer the current state, so the flow is asked instead.
    Run(day, 0.2f, 0.2f);
    EXPECT_EQ(Flow.GetCurrentIndex(), int(OstrakGameFlow::STATE_ASK_FOR_SCAVENGE));
    EXPECT_FALSE(Unlocked("SURVIVED_THE_WAR"));
}

TEST_F(ShelterDayTest, EndingTheDayEarlySkipsTheRestOfItForEveryEntity)
{
    Dweller("Anna", false);
    OstrakItemEntity* stove = MakeItem("Stove", 3.0f);
    stove->RaiseFlags(0x100, false);
    stove->EquipmentContainer.AddItems(NameString("Wood"), 2);
    // Defines the Lua handler for skipped time as one that records its arguments. It has to be in
    // place before the day is ended, and its global table Skips stays in the Lua state for the
    // checks further down.
    ASSERT_EQ(gLua.Execute("Skips = {}\n"
                           "function OstrakGameEntity:OnSkipTime(seconds, hours, flag)\n"
                           "  Skips[#Skips + 1] = {seconds, hours, flag}\n"
                           "end\n"),
              1);
    OstrakFlowStateShelterDay* day = StartDay();
    ASSERT_NE(day, nullptr);
    for (int i = 0; i < 3; ++i)
        Run(day, 100.0f, 100.0f);
    // Something is left in the shelter's stock container.
    ASSERT_EQ(gOstrakScene->GetItemEntityCount(), 2);
    EXPECT_FALSE(Unlocked("GET_ALL_SHELTER_ITEMS"));
    stove->EquipmentContainer.RemoveItems(NameString("Wood"), 2, false);
    // The day looks at the stock while it advances, so a step of zero seconds is enough and the
    // clock stays at 300 s.
    Run(day, 0.0f, 0.0f);
    EXPECT_TRUE(Unlocked("GET_ALL_SHELTER_ITEMS"));
    // Only while the day runs.
    ASSERT_EQ(day->GetStep(), int(OstrakFlowStateShelterDay::STEP_DAY));
    // With 300 s gone, Anna and the stove each get one call with the remaining 300 s, which are
    // 300 / 50 = 6 hours.
    TestSupport::Stderr([&] { Flow.OnExitLocationByDay(); });
    EXPECT_EQ(day->GetStep(), int(OstrakFlowStateShelterDay::STEP_DAY_OVER));
    EXPECT_FLOAT_EQ(gOstrakCurrentDateTime.Progress, 1.0f);
    // Half the day was left: 6 of its 12 hours, 300 of its 600 s.
    EXPECT_EQ(gLua.Execute("assert(#Skips == 2, #Skips)\n"
                           "for _, s in ipairs(Skips) do\n"
                           "  assert(math.abs(s[1] - 300) < 0.01 and s[2] == 6 and s[3] == true)\n"
                           "end\n"),
              1);
    // The day is already over, so a second request changes nothing and the number of calls stays
    // at 2.
    TestSupport::Stderr([&] { Flow.OnExitLocationByDay(); });
    EXPECT_EQ(gLua.Execute("assert(#Skips == 2)"), 1);
}

TEST_F(ShelterDayTest, TheWarsLastDayEndsInVictoryAndALostShelterInDefeat)
{
    struct Case
    {
        uint32_t Day;
        bool Kid;
        bool Dead;
        int Index;
    } cases[] = {
        {25, true, false, OstrakGameFlow::STATE_ENDING_VICTORY},
        {25, false, false, OstrakGameFlow::STATE_ENDING_VICTORY},
        {3, false, true, OstrakGameFlow::STATE_ENDING_DEFEAT},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Day);
        // The tracker starts afresh in each case: the first unlocks OUR_FUTURE, which the second
        // expects to be locked, and the third expects SURVIVED_THE_WAR to be locked again.
        TestSupport::Stderr([] {
            gOstrakAchievementTracker.Clear();
            gOstrakAchievementTracker.Init();
        });
        gOstrakGlobalState.CurrentDay = c.Day;
        gOstrakCurrentDateTime.SetDay(c.Day);
        OstrakItemEntity* dweller = Dweller(c.Kid ? "Kid" : "Adult", c.Kid);
        // Leaving the day removes the dead.
        SafePointer<OstrakItemEntity> alive(dweller);
        OstrakFlowStateShelterDay* day = StartDay();
        ASSERT_NE(day, nullptr);
        if (c.Dead)
            TestSupport::Stderr([&] { dweller->Die(NameString("Test")); });
        // One step of 700 s runs past the 600 s and ends the day. The next step settles how the
        // flow goes on, here straight to an ending without the evening.
        Run(day, 700.0f, 700.0f);
        Run(day, 0.1f, 0.1f);
        EXPECT_EQ(Flow.GetCurrentIndex(), c.Index);
        EXPECT_EQ(Unlocked("SURVIVED_THE_WAR"), !c.Dead);
        EXPECT_EQ(Unlocked("OUR_FUTURE"), c.Kid);
        // Empties the shelter for the next case, which counts on its dweller being the only one: a
        // survivor left behind would keep the shelter from being lost. The pointer is null if the
        // entity has already been removed, and the flow leaves its state before the dead are taken
        // out of the scene.
        TestSupport::Stderr([&] {
            if (alive.Get() && !alive.Get()->IsDead())
                alive.Get()->Die(NameString("Test"));
            Flow.SwitchTo(OstrakGameFlow::STATE_NONE);
            gOstrakScene->RemoveDeadDwellers();
        });
    }
}

TEST_F(ShelterDayTest, RecoveryFromAGraveConditionUnlocksItsAchievement)
{
    struct Case
    {
        const char* Parameter;
        int32_t To;
        bool Kid;
        const char* Achievement;  // null: nothing
    } cases[] = {
        {"Wounded", 1, false, "SAVE_WOUNDED_DWELLER"}, {"Wounded", 2, false, nullptr},
        {"Sick", 0, false, "CURE_ILL_DWELLER"},        {"Morale", 3, false, nullptr},
        {"Morale", 2, true, "NO_MORE_TEARS"},          {"Morale", 2, false, "CURE_DWELLER_BROKEN_STATUS"},
    };
    const char* all[] = {"SAVE_WOUNDED_DWELLER", "CURE_ILL_DWELLER", "NO_MORE_TEARS", "CURE_DWELLER_BROKEN_STATUS"};
    // Recovery has a threshold for each parameter: Wounded counts at 1 but not at 2, Morale at 2
    // but not at 3. The same change of Morale from 4 to 2 earns a child and an adult different
    // achievements.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.Parameter) + " " + std::to_string(c.To) + (c.Kid ? " kid" : ""));
        TestSupport::Stderr([] {
            gOstrakAchievementTracker.Clear();
            gOstrakAchievementTracker.Init();
        });
        OstrakAchievementProfileData& record = gOstrakGameDelegate.GetLoggedInProfile()->GetAchievementData();
        // The profile stays logged in through the cases, so what an earlier one wrote to its
        // achievement record has to be wiped.
        record.Reset();
        OstrakItemEntity* dweller = Dweller("Anna", c.Kid);
        OstrakFlowStateShelterDay* day = StartDay();
        ASSERT_NE(day, nullptr);
        // The day must first see the condition as grave: 4 is set once the day runs, and a step
        // follows so that the day takes note of it. Without that step the better value would
        // replace 4 unseen, and there would be no recovery to reward.
        dweller->SetParameterValue(NameString(c.Parameter), 4, 0.0f);
        Run(day, 1.0f, 1.0f);
        dweller->SetParameterValue(NameString(c.Parameter), c.To, 0.0f);
        Run(day, 1.0f, 1.0f);
        // The four are looked at in each case, so an unlock of the wrong one is caught too. A null
        // Achievement expects none and is tested before the strings are compared.
        for (const char* id : all)
            EXPECT_EQ(Unlocked(id), c.Achievement && std::string(id) == c.Achievement) << id;
        TestSupport::Stderr([&] {
            dweller->Die(NameString("Test"));
            Flow.SwitchTo(OstrakGameFlow::STATE_NONE);
        });
    }
}

TEST_F(ShelterDayTest, TheDaysEndUnlocksTheLocationsOfTheQuestEventsLogged)
{
    Dweller("Anna", false);
    gOstrakGlobalState.CurrentDay = 4;
    auto entry = [](const char* group, const char* id, const char* location) {
        OstrakUnlockLocationOnEventDef def;
        def.EventGroupId = NameString(group);
        def.EventId = NameString(id);
        def.LocationName = NameString(location);
        return def;
    };
    DynArray<OstrakUnlockLocationOnEventDef>& list = gOstrakGlobalState.GameSetup.UnlockLocationsOnEvent;
    // The quest logged below matches this entry by group and event. The entry for Church shares
    // the group, but its event was never logged, so Church must stay locked.
    list.Add(entry("Quests", "FoundMap", "Harbour"));
    list.Add(entry("", "Lost", "School"));
    list.Add(entry("Quests", "NotYet", "Church"));
    list.Add(entry("Quests", "FoundMap", ""));
    // The title is matched with EventGroupId and the description with EventId. The entry is handed
    // to the diary and not deleted here.
    auto* quest = new OstrakDiaryEntryQuest();
    quest->Title = NameString("Quests");
    quest->Description = NameString("FoundMap");
    TestSupport::Stderr([&] { gOstrakDiary.AddEntry(quest, true); });

    OstrakFlowStateShelterDay* day = StartDay();
    ASSERT_NE(day, nullptr);
    Run(day, 700.0f, 700.0f);
    // Advance is called directly because Run drops the text written to stderr. The unlocking
    // happens in this step, the one after the day is over, so its message is found in this log.
    const std::string log = TestSupport::Stderr([&] { day->Advance(0.1f, 0.1f); });
    EXPECT_EQ(day->GetStep(), int(OstrakFlowStateShelterDay::STEP_NIGHT_FALLS));
    uint32_t unlockedOn = 0;
    EXPECT_TRUE(gOstrakGlobalState.IsLocationUnlocked(NameString("Harbour"), &unlockedOn));
    EXPECT_EQ(unlockedOn, 3u);
    EXPECT_TRUE(list[0].IsUsed);
    EXPECT_FALSE(gOstrakGlobalState.IsLocationUnlocked(NameString("School")));
    EXPECT_FALSE(gOstrakGlobalState.IsLocationUnlocked(NameString("Church")));
    EXPECT_FALSE(list[1].IsUsed || list[2].IsUsed || list[3].IsUsed);
    EXPECT_NE(log.find("[ERROR] NULL GROUP FOR EVENT Lost"), std::string::npos) << log;
}
