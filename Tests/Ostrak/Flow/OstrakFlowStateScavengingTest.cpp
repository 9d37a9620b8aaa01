// The night at a scavenge location on an injected clock: the night's time
// and its time-out, the outcome message, the hurry-up speeches (the speaker
// drawn as an independent model of the shared generator predicts), the way
// home through the nearest entrance, the next location group and the scene
// created at the end of the night.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Framework/Game.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakComponentBase.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Flow/OstrakDateTime.h"
#include "Ostrak/Flow/OstrakFlowStateScavenging.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameFlow.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakMusicDirector.h"
#include "Ostrak/Flow/OstrakScavengeReturnSystem.h"
#include "Ostrak/Shelter/OstrakNewMovementCompoment.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Tasks/MovementRequest.h"
#include "Support/OstrakLocationTestSupport.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"
#include "Tests/Ostrak/Flow/OstrakMorningTestSupport.h"

namespace
{
// Records what a dweller is told to say and where to go, and answers the
// walking distance to a point as |x - X|.
class NightProbe : public OstrakComponent
{
public:
    // The list names the events HandleEvent has a branch for. A new entry needs a branch of its
    // own, because the last else takes whatever is left for a movement request and would cast its
    // data to the wrong type.
    explicit NightProbe(float x) : X(x)
    {
        EventList.Add(OSTRAK_EVENT_SPEAK);
        EventList.Add(OSTRAK_EVENT_CALCULATEDISTANCETO);
        EventList.Add(OSTRAK_EVENT_GOTOCELL);
        EventList.Add(OSTRAK_EVENT_GETPERSONALINFO_SIMPLE);
    }
    const char* GetClassName() const override { return "NightProbe"; }
    void HandleEvent(OstrakComponentHost*, uint32_t id, void* data, void*) override
    {
        if (id == OSTRAK_EVENT_GETPERSONALINFO_SIMPLE)
            static_cast<OstrakPersonalInfo*>(data)->IsMale = !Female;
        else if (id == OSTRAK_EVENT_SPEAK)
            Speeches.push_back(static_cast<SpeechRequest*>(data)->Texts[0].GetTextSafe());
        else if (id == OSTRAK_EVENT_CALCULATEDISTANCETO)
        {
            auto* record = static_cast<OstrakDistanceRecord*>(data);
            // The distance runs from the X given at construction, not from where the entity stands
            // now. With X at 2, a point at -8 gives 10 and a point at 5 gives 3.
            record->Distance = record->X > X ? record->X - X : X - record->X;
        }
        else
        {
            Goals.push_back(*static_cast<MovementRequest*>(data));
        }
    }
    float X;
    bool Female = false;
    std::vector<std::string> Speeches;
    std::vector<MovementRequest> Goals;
};

bool NoHome() { return false; }
bool WithHome() { return true; }

class ScavengingTest : public LocationTest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        gOstrakScavengeReturnSystem.Reset();
        OstrakGameFlow::SceneHasHome = &NoHome;
        // Saved holds the seconds to the warning, the remind timeout and the message time in this
        // order, and TearDown puts them back by the same indexes.
        Saved[0] = gOstrakMainParams.NightSecondsToWarning;
        Saved[1] = gOstrakMainParams.NightWarningRemindTimeout;
        Saved[2] = gOstrakMainParams.EndScavengeMessageTime;
        SavedDateTime = gOstrakCurrentDateTime;
        // The tests count on these values: in a night of 100 s the warning starts at 100 - 30 = 70
        // s, and the outcome message is over after 2 s.
        gOstrakMainParams.NightSecondsToWarning = 30.0f;
        gOstrakMainParams.NightWarningRemindTimeout = 10.0f;
        gOstrakMainParams.EndScavengeMessageTime = 2.0f;
    }
    void TearDown() override
    {
        TestSupport::Stderr([&] { Flow.Stop(); });
        OstrakGameFlow::SceneHasHome = &OstrakGameFlow::DefaultSceneHasHome;
        gOstrakMainParams.NightSecondsToWarning = Saved[0];
        gOstrakMainParams.NightWarningRemindTimeout = Saved[1];
        gOstrakMainParams.EndScavengeMessageTime = Saved[2];
        gOstrakCurrentDateTime = SavedDateTime;
        gOstrakGlobalState.CutsceneMode = false;
        gOstrakGlobalState.ReturnToEvening = false;
        gOstrakScavengeReturnSystem.Reset();
        gOstrakMusicDirector.Reset();
        gOstrakGameDelegate.GetFocusData()->Clear();
        gGame.SwitchScene("", 0, 255, nullptr);
        gGame.SceneRequestPending = false;
        SceneFixture::TearDown();
    }

    // Makes an item at x, gives it a probe with the same x and adds it to the scene's dwellers.
    // Probes keeps plain pointers in the order of the calls, so Probes[i] belongs to the i-th
    // dweller made; each probe is handed to its entity's host and not deleted here.
    OstrakItemEntity* Dweller(const char* name, float x)
    {
        OstrakItemEntity* dweller = MakeItem(name, x);
        auto* probe = new NightProbe(x);
        dweller->GetHost().AddComponent(probe);
        Probes.push_back(probe);
        gOstrakScene->AddDweller(dweller);
        return dweller;
    }
    // Sets the night's length before the switch, so that the state finds it on entering. The
    // ASSERT macros cannot stand in a function that returns a value, so the result may be null and
    // callers assert on it before use.
    OstrakFlowStateScavenging* StartNight(float scavengeTime)
    {
        gOstrakGlobalState.ScavengeTime = scavengeTime;
        TestSupport::Stderr([&] { Flow.SwitchTo(OstrakGameFlow::STATE_SCAVENGE_NIGHT); });
        auto* night = dynamic_cast<OstrakFlowStateScavenging*>(Flow.GetCurrentState());
        EXPECT_NE(night, nullptr);
        return night;
    }
    // Passes the same figure as both times Advance takes, in a single step: Run(night, 50.0f) is
    // one long frame, not many short ones.
    static void Run(OstrakFlowStateScavenging* night, float seconds)
    {
        TestSupport::Stderr([&] { night->Advance(seconds, seconds); });
    }

    OstrakGameFlow Flow;
    std::vector<NightProbe*> Probes;
    float Saved[3] = {};
    OstrakCurrentDateTime SavedDateTime;
    // The scene created after the night leads into a real morning.
    const MorningTest::MorningRestored Morning;
};
}  // namespace

TEST_F(ScavengingTest, WithoutScavengeTimeTheNightTimesOutAtOnce)
{
    OstrakItemEntity* anna = Dweller("Anna", 0.0f);
    OstrakFlowStateScavenging* night = StartNight(0.0f);
    ASSERT_NE(night, nullptr);
    EXPECT_FLOAT_EQ(night->GetTimerValue(), 0.0f);
    // The only dweller has the focus and is registered as the scavenger.
    EXPECT_EQ(gOstrakGameDelegate.GetFocusData()->GetSelected(), anna);
    EXPECT_EQ(gOstrakScavengeReturnSystem.GetCount(), 1);
    EXPECT_TRUE(night->IsAtLocation());
    EXPECT_TRUE(night->RunsScene());
    // A step of zero seconds is enough: in a night of 0 s the time is already up, so the first
    // Advance goes straight to the outcome.
    Run(night, 0.0f);
    EXPECT_EQ(night->GetStep(), int(OstrakFlowStateScavenging::STEP_OUTCOME));
    EXPECT_EQ(night->GetOutcomeMessage(), NameString("GameFlow/ScavengeTimeout"));
    EXPECT_FLOAT_EQ(gOstrakCurrentDateTime.Progress, 1.0f);
    EXPECT_FALSE(night->CanPause());
}

TEST_F(ScavengingTest, TheOutcomeMessagePutsDeathOverTimeOutOverTheWayHome)
{
    struct Case
    {
        bool Dead;
        bool Late;
        bool Exit;
        const char* Tag;
        const char* Message;
        bool Shown;
    };
    const Case cases[] = {
        {true, true, false, nullptr, "GameFlow/ScavengerDied", true},
        {false, true, true, nullptr, "GameFlow/ScavengeTimeout", true},
        {false, false, true, nullptr, "GameFlow/BackFromScavenge", true},
        {false, false, true, "KV1_ENDGAME_CHOOSE_2", "GameFlow/BackFromScavenge", false},
    };
    OstrakItemEntity* anna = Dweller("Anna", 0.0f);
    Probes.back()->Female = true;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Message);
        anna->RemoveTag(NameString("KV1_ENDGAME_CHOOSE_2"));
        if (c.Tag)
            anna->AddTag(NameString(c.Tag));
        OstrakFlowStateScavenging* night = StartNight(100.0f);
        ASSERT_NE(night, nullptr);
        Run(night, 50.0f);
        ASSERT_EQ(night->GetStep(), int(OstrakFlowStateScavenging::STEP_NIGHT));
        if (c.Dead)
            anna->MarkDeadAndStopAI();
        if (c.Exit)
            TestSupport::Stderr([&] { Flow.OnExitLocationAtNight(); });
        // Late adds 51 s to the 50 s already passed, and 101 s is beyond the limit of 100 s. For a
        // scavenger who is dead as well, both reasons hold in the same step, and the message must
        // be the one for death.
        Run(night, c.Late ? 51.0f : 0.0f);
        EXPECT_EQ(night->GetStep(), int(OstrakFlowStateScavenging::STEP_OUTCOME));
        EXPECT_EQ(night->GetOutcomeMessage(), NameString(c.Message));
        EXPECT_EQ(night->IsOutcomeShown(), c.Shown);
        EXPECT_EQ(night->GetOutcomeGender(), 1);  // Anna's form
        if (c.Dead)
            break;
    }
}

TEST_F(ScavengingTest, HurryUpRepeatsOnceTimeRunsShortButNeverInACutscene)
{
    for (int i = 0; i < 3; ++i)
        Dweller(("D" + std::to_string(i)).c_str(), float(i));
    // Seeded after the dwellers are made, with the same two words the model gets, so that nothing
    // drawn earlier shifts the sequence. The comparison below also needs the night to draw numbers
    // for the speakers alone: one more draw would put draws[i] out of step with speech i.
    gRandomSeed.Words[1] = 362436069u;
    gRandomSeed.Words[2] = 521288629u;
    const std::vector<uint32_t> draws = TestSupport::RandomSeedModel("mwc", 3, 0, 362436069u, 521288629u);
    ASSERT_GE(draws.size(), 3u);

    OstrakFlowStateScavenging* night = StartNight(100.0f);
    ASSERT_NE(night, nullptr);
    std::vector<std::pair<int, int>> speeches;  // (second, speaker)
    // Counts how many speeches of each probe have been read. The inner loop goes on from there, so
    // a speech is recorded once, under the second in which it was heard.
    std::vector<size_t> heard(3, 0);
    for (int second = 1; second <= 100; ++second)
    {
        // A cutscene from 86 s to 95 s holds the reminder due at 91 s.
        gOstrakGlobalState.CutsceneMode = second >= 86 && second <= 95;
        Run(night, 1.0f);
        for (int d = 0; d < 3; ++d)
            for (; heard[d] < Probes[d]->Speeches.size(); ++heard[d])
            {
                EXPECT_EQ(Probes[d]->Speeches[heard[d]], "SpecialSpeeches/ScavengeHurryUp");
                speeches.push_back({second, d});
            }
    }
    ASSERT_EQ(speeches.size(), 3u);
    // The first comes at 100 - 30 = 70 s and the second at 81 s. The third has to wait for the
    // cutscene, which lasts through second 95, and is heard in the next step, at 96 s: a cutscene
    // delays a reminder but does not drop it.
    const int seconds[] = {70, 81, 96};
    for (size_t i = 0; i < speeches.size(); ++i)
    {
        EXPECT_EQ(speeches[i].first, seconds[i]) << i;
        EXPECT_EQ(speeches[i].second, int(draws[i] % 3u)) << i;
    }
    // At exactly 100 s the night still runs; the step to 101 s ends it.
    EXPECT_EQ(night->GetStep(), int(OstrakFlowStateScavenging::STEP_NIGHT));
    Run(night, 1.0f);
    EXPECT_EQ(night->GetStep(), int(OstrakFlowStateScavenging::STEP_OUTCOME));
}

TEST_F(ScavengingTest, GoingHomeRunsToTheNearestEntranceByWalkingDistance)
{
    // Anna stands at 2, so the probe answers 10 for FarGate, 3 for both NearGate and TwinGate and
    // 0 for Hole. Hole would win if it counted, but it is made without the third argument the
    // gates get.
    OstrakItemEntity* far = MakeItem("FarGate", -8.0f, true);
    OstrakItemEntity* near = MakeItem("NearGate", 5.0f, true);
    OstrakItemEntity* twin = MakeItem("TwinGate", 5.0f, true);
    OstrakItemEntity* blocked = MakeItem("Hole", 2.0f);
    for (OstrakItemEntity* e : {far, near, twin, blocked})
        e->AddTag(NameString("Entrance"));
    Dweller("Anna", 2.0f);
    OstrakFlowStateScavenging* night = StartNight(100.0f);
    ASSERT_NE(night, nullptr);
    // An entrance without a way out is no entrance.
    EXPECT_EQ(night->GetEntranceCount(), 3);
    EXPECT_EQ(night->GetEntrancesFlag(), 0);
    TestSupport::Stderr([&] { night->GoHome(); });
    ASSERT_EQ(Probes[0]->Goals.size(), 1u);
    const MovementRequest& goal = Probes[0]->Goals[0];
    // Of two equally near entrances the first found wins.
    OstrakItemEntity* first = nullptr;
    for (Entity* e = gEntityManager.GetFirstLiveEntity(); e && !first; e = e->GetNextLive())
        if (e == near || e == twin)
            first = static_cast<OstrakItemEntity*>(e);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(goal.Destination.v[3].x, 5.0f);
    // Both near gates stand at 5, so the position cannot tell them apart; the action belongs to
    // one entity and can.
    EXPECT_EQ(goal.TargetAction, first->GetAction(0));
    EXPECT_EQ(goal.MoveMode, 1u);

    // Without a focused dweller nothing happens.
    gOstrakGameDelegate.GetFocusData()->Clear();
    TestSupport::Stderr([&] { night->GoHome(); });
    EXPECT_EQ(Probes[0]->Goals.size(), 1u);
}

TEST_F(ScavengingTest, LeavingUnlocksTheNextGroupOnceItsVisitsAreCounted)
{
    OstrakLocationPackConfig& pack = gOstrakGlobalState.GameSetup.LocationPackConfig;
    for (const char* name : {"Harbour", "Pier", "Dock"})
    {
        OstrakScavengeLocationEntry entry;
        entry.Name = NameString(name);
        pack.Entries.Add(entry);
    }
    OstrakScavengeLocationGroup group;
    group.Group = 1;
    // The visit now ending counts too. With Harbour alone there is 1 of the 2 visits needed and
    // the group stays locked; with Pier recorded earlier there are 2, and group 1 opens.
    group.RequiredUnlockedLocations = 2;
    pack.Groups.Add(group);
    gOstrakGlobalState.TownName = NameString("SampleShelter");
    gEntityManager.SetSceneFileName("Harbour");
    Dweller("Anna", 0.0f);
    for (int earlier = 0; earlier < 2; ++earlier)
    {
        SCOPED_TRACE(earlier);
        // Set back in each pass, because the first pass leaves a record for Harbour that would
        // otherwise still be there in the second.
        gOstrakGlobalState.ScavengeLocationStates.Reset();
        gOstrakGlobalState.LastUnlockedLocationGroup = 0;
        if (earlier)
        {
            gOstrakGlobalState.ScavengeLocationStates.Resize(1);
            gOstrakGlobalState.ScavengeLocationStates[0].LocationId = NameString("Pier");
        }
        OstrakFlowStateScavenging* night = StartNight(10.0f);
        ASSERT_NE(night, nullptr);
        Run(night, 11.0f);
        Run(night, 2.5f);
        ASSERT_EQ(night->GetStep(), int(OstrakFlowStateScavenging::STEP_LEAVE));
        // Leaving takes more than 1 s: after 1.0 s the step is unchanged, after 1.3 s in all the
        // shelter's scene is requested.
        Run(night, 1.0f);
        EXPECT_EQ(night->GetStep(), int(OstrakFlowStateScavenging::STEP_LEAVE));
        Run(night, 0.3f);
        EXPECT_EQ(night->GetStep(), int(OstrakFlowStateScavenging::STEP_LOADING));
        EXPECT_STREQ(gGame.GetPendingSceneName(), "SampleShelter");
        EXPECT_EQ(gOstrakGlobalState.LastUnlockedLocationGroup, earlier ? 1 : 0);
        EXPECT_NE(gOstrakGlobalState.FindScavengeLocationState(NameString("Harbour")), nullptr);
        EXPECT_FALSE(night->IsAtLocation());
    }
}

TEST_F(ScavengingTest, TheSceneCreatedLeadsIntoTheDayOrBackToTheEvening)
{
    for (bool evening : {false, true})
    {
        SCOPED_TRACE(evening);
        OstrakFlowStateScavenging* night = StartNight(10.0f);
        ASSERT_NE(night, nullptr);
        gOstrakGlobalState.ReturnToEvening = evening;
        // The home is there just for SceneCreated, where the new scene has to look like the
        // shelter. It is taken away again because the next pass starts its night at a location.
        OstrakGameFlow::SceneHasHome = &WithHome;
        TestSupport::Stderr([&] { Flow.SceneCreated(); });
        OstrakGameFlow::SceneHasHome = &NoHome;
        EXPECT_EQ(night->GetStep(), int(OstrakFlowStateScavenging::STEP_LOADING));
        EXPECT_EQ(Flow.GetCurrentIndex(),
                  evening ? int(OstrakGameFlow::STATE_ASK_FOR_SCAVENGE) : int(OstrakGameFlow::STATE_DAY_BEGIN));
        EXPECT_FALSE(gOstrakGlobalState.ReturnToEvening);
    }
}

TEST(ScavengingSounds, OnlySceneParametersNamedRainMakeItRain)
{
    struct Case
    {
        const char* Name;
        bool Rain;
    };
    // The whole name must match and case does not matter: RAIN makes it rain, rainy does not,
    // although it begins with the word.
    const Case cases[] = {{"rain", true}, {"Rain", true}, {"RAIN", true}, {"rainy", false}, {"", false}};
    for (const Case& c : cases)
    {
        Entity params;
        params.SetName(c.Name);
        EXPECT_EQ(OstrakFlowStateScavenging::IsRainSceneParams(&params), c.Rain) << c.Name;
    }
    EXPECT_FALSE(OstrakFlowStateScavenging::IsRainSceneParams(nullptr));
}
