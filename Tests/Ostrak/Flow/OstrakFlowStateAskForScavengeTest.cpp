// The evening's choice: nobody goes (the night passes at home, the dwellers'
// behaviour trees run again), a location without a name (nobody goes
// either), the scavenger sent out (the home stored with the away mark, the
// location's scene requested), the equipment given back, and the location's
// scene set up with the first visit's comment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/FileSystem.h"
#include "Core/RandomSeed.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GamerProfile.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakLocationStateInfo.h"
#include "Ostrak/Data/OstrakLootGeneratorListConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakComponentBase.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Flow/OstrakAchievementTracker.h"
#include "Ostrak/Flow/OstrakFlowStateAskForScavenge.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameFlow.h"
#include "Ostrak/Flow/OstrakGameStates.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakMusicDirector.h"
#include "Ostrak/Flow/OstrakScavengeReturnSystem.h"
#include "Ostrak/Flow/QVOstrakGamerProfile.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/UI/OstrakPanelScreen.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Support/OstrakLocationTestSupport.h"
#include "Support/SampleDataTestSupport.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"

namespace
{
// Counts the stops of the dweller's behaviour trees and keeps what it is
// told to say.
class EveningProbe : public OstrakComponent
{
public:
    EveningProbe()
    {
        // HandleEvent treats whatever is not a stop as speech, so a third event added here would
        // need its own branch there.
        EventList.Add(OSTRAK_EVENT_ONSTOPAI);
        EventList.Add(OSTRAK_EVENT_SPEAK);
    }
    const char* GetClassName() const override { return "EveningProbe"; }
    // The request is copied out of the event's payload, so the tests can read it after the
    // sender's data is gone.
    void HandleEvent(OstrakComponentHost*, uint32_t id, void* data, void*) override
    {
        if (id == OSTRAK_EVENT_ONSTOPAI)
            ++Stops;
        else
            Speeches.push_back(*static_cast<SpeechRequest*>(data));
    }
    int Stops = 0;
    std::vector<SpeechRequest> Speeches;
};

// Stands in for the flow's SceneHasHome hook, so that the flow takes the scene for one without a
// home. Each user of it must put DefaultSceneHasHome back, since the hook is static and outlives
// the test.
bool NoHome() { return false; }

class EveningTest : public LocationTest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // Each test gets its own temporary project directory, mounted before the profile is added
        // and logged in, because the evening reads and writes the logged-in profile.
        Root = TestSupport::MakeTempDir("evening");
        ASSERT_FALSE(Root.empty());
        ASSERT_TRUE(FileSystem::MountDirectory("project", Root.c_str()));
        TestSupport::Stderr([] {
            ASSERT_TRUE(gOstrakGameDelegate.AddProfile("Tester"));
            ASSERT_TRUE(gOstrakGameDelegate.LogIn("Tester", 0));
        });
        TestSupport::Stderr([] { gOstrakAchievementTracker.Init(); });
        OstrakGameFlow::SceneHasHome = &NoHome;
        // The morning is not under test: a plain state stands for it.
        Flow.SetState(OstrakGameFlow::STATE_DAY_BEGIN, new OstrakFlowState());
        // The going-out test looks up the stored home states of both dwellers, so the items made
        // from this template have to be savable.
        ItemTemplate.Savable = true;
        gOstrakGlobalState.CurrentDay = 2;
    }
    // The flow stops first, while the scene, the profile and the achievement tracker its states
    // use still exist. Pending profile saves are waited for before the directory is unmounted and
    // removed.
    void TearDown() override
    {
        TestSupport::Stderr([&] { Flow.Stop(); });
        OstrakGameFlow::SceneHasHome = &OstrakGameFlow::DefaultSceneHasHome;
        TestSupport::Stderr([] { gOstrakAchievementTracker.Clear(); });
        TestSupport::Stderr([] { gOstrakGameDelegate.Shutdown(); });
        GamerProfile::WaitForPendingSaves();
        // Sending a scavenger out leaves a scene request that no game frame carries out. It is
        // replaced and its pending mark dropped, so that the next test's check for a pending
        // switch starts from a clear state.
        gGame.SwitchScene("", 0, 255, nullptr);
        gGame.SceneRequestPending = false;
        SceneFixture::TearDown();
        FileSystem::UnmountAll();
        TestSupport::RemoveTree(Root);
    }

    OstrakItemEntity* Dweller(const char* name, float tired)
    {
        OstrakItemEntity* dweller = MakeItem(name, 1.0f);
        // The parameter is looked up with the create flag before its value is set, as a new item
        // need not have it yet.
        dweller->FindParameterIndex(NameString("Tired"), true);
        dweller->SetParameterValue(NameString("Tired"), 0, tired);
        auto* probe = new EveningProbe();
        dweller->GetHost().AddComponent(probe);
        // Probes keeps a plain pointer for reading the counts. The component is handed to the
        // dweller's host and is not deleted by the test.
        Probes.push_back(probe);
        // Set to true beforehand so that a restart of the behaviour trees shows as a change to
        // false, which AIRestarted looks for.
        dweller->GetBlackboard().SetBool(NameString("WasNPCRequest"), true);
        gOstrakScene->AddDweller(dweller);
        return dweller;
    }
    void AddLocation(const char* name)
    {
        // Entries are appended, so the first location a test adds is the one that
        // SelectLocation(0) picks.
        OstrakScavengeLocationEntry entry;
        entry.Name = NameString(name);
        gOstrakGlobalState.GameSetup.LocationPackConfig.Entries.Add(entry);
    }
    // Enters the evening and runs it into the choice.
    OstrakFlowStateAskForScavenge* StartEvening()
    {
        // Returns null, with a failure already recorded, when the flow did not land in the evening
        // state. Callers therefore assert on the result before they use it.
        TestSupport::Stderr([&] { Flow.SwitchTo(OstrakGameFlow::STATE_ASK_FOR_SCAVENGE); });
        auto* evening = dynamic_cast<OstrakFlowStateAskForScavenge*>(Flow.GetCurrentState());
        EXPECT_NE(evening, nullptr);
        if (!evening)
            return nullptr;
        // A full second still leaves the evening in its first step, and the extra 0.1 s carries it
        // into the choice. The wait has to be exceeded, not just reached.
        Run(evening, 1.0f);
        EXPECT_EQ(evening->GetStep(), int(OstrakFlowStateAskForScavenge::STEP_EVENING));
        Run(evening, 0.1f);
        EXPECT_EQ(evening->GetStep(), int(OstrakFlowStateAskForScavenge::STEP_CHOOSE));
        EXPECT_EQ(evening->GetAskParams().NightTasks, &evening->GetNightTasks());
        // Entering the evening stops each dweller's trees exactly once. A second stop on the way
        // into the choice would show here as a count of 2.
        for (const EveningProbe* probe : Probes)
            EXPECT_EQ(probe->Stops, 1);
        return evening;
    }
    static void Run(OstrakFlowStateAskForScavenge* evening, float seconds)
    {
        // The same duration goes into both time arguments, so the tests do not tell the two apart.
        // The log is discarded; a test that needs it calls Advance itself.
        TestSupport::Stderr([&] { evening->Advance(seconds, seconds); });
    }
    static bool Unlocked(const char* id)
    {
        // An id the tracker does not know counts as locked, so a misspelt name passes an
        // EXPECT_FALSE without notice.
        const OstrakAchievement* a = gOstrakAchievementTracker.Find(NameString(id));
        return a && a->Unlocked;
    }
    static bool AIRestarted(OstrakItemEntity* dweller)
    {
        // The default is true, so a blackboard without the entry reads as not restarted. Only an
        // explicit false counts.
        return !dweller->GetBlackboard().GetBool(NameString("WasNPCRequest"), true);
    }

    OstrakGameFlow Flow;
    std::string Root;
    std::vector<EveningProbe*> Probes;
};
}  // namespace

TEST_F(EveningTest, NobodyGoingOutPassesTheNightAtHomeWithTheDwellersBackAtWork)
{
    OstrakItemEntity* anna = Dweller("Anna", 30.0f);
    Dweller("Bert", 80.0f);
    // Raised before the evening so that the last check can tell that the night at home clears it.
    gOstrakScene->GetGlobalBlackboard().SetBool(NameString("Alarm"), true);
    OstrakFlowStateAskForScavenge* evening = StartEvening();
    ASSERT_NE(evening, nullptr);
    EXPECT_EQ(evening->GetNightTasks().GetDwellerCount(), 2);
    EXPECT_TRUE(evening->UsesDwellerInventories());
    EXPECT_FALSE(evening->IsAtLocation());
    // Two guards are what the DOUBLE_GUARD_AT_NIGHT check at the end relies on. The test with the
    // unnamed location sets no guards and expects the achievement to stay locked.
    evening->GetNightTasks().GuardCount = 2;
    // The button only records the choice and the next state. The switch itself happens on the
    // following Advance, for which zero seconds are enough.
    TestSupport::Stderr([&] { evening->OnNoScavengeButton(); });
    EXPECT_EQ(evening->GetStep(), int(OstrakFlowStateAskForScavenge::STEP_CHOSEN));
    EXPECT_EQ(evening->GetNextFlowIndex(), int(OstrakGameFlow::STATE_DAY_BEGIN));
    Run(evening, 0.0f);
    EXPECT_EQ(Flow.GetCurrentIndex(), int(OstrakGameFlow::STATE_DAY_BEGIN));
    EXPECT_FALSE(gGame.IsSceneSwitchPending());
    EXPECT_TRUE(Unlocked("DOUBLE_GUARD_AT_NIGHT"));
    EXPECT_TRUE(AIRestarted(anna));
    EXPECT_FALSE(gOstrakScene->GetGlobalBlackboard().GetBool(NameString("Alarm"), false));
}

TEST_F(EveningTest, ALocationWithoutANameKeepsEveryoneHome)
{
    OstrakItemEntity* anna = Dweller("Anna", 30.0f);
    AddLocation("");
    OstrakFlowStateAskForScavenge* evening = StartEvening();
    ASSERT_NE(evening, nullptr);
    // Location and dweller are both chosen, so the missing name is the only reason left for
    // staying at home.
    evening->GetNightTasks().SelectLocation(0);
    evening->GetNightTasks().SelectDweller(0);
    TestSupport::Stderr([&] { evening->OnGoScavengeButton(); });
    // Advance is called directly instead of through Run because the message about the name is
    // needed.
    const std::string log = TestSupport::Stderr([&] { evening->Advance(0.0f, 0.0f); });
    EXPECT_NE(log.find("has no name"), std::string::npos) << log;
    EXPECT_EQ(Flow.GetCurrentIndex(), int(OstrakGameFlow::STATE_DAY_BEGIN));
    EXPECT_FALSE(gGame.IsSceneSwitchPending());
    EXPECT_TRUE(AIRestarted(anna));
    EXPECT_FALSE(Unlocked("DOUBLE_GUARD_AT_NIGHT"));
}

TEST_F(EveningTest, TheScavengerIsEquippedThenSentOutMarkedAway)
{
    OstrakItemEntity* anna = Dweller("Anna", 30.0f);
    OstrakItemEntity* bert = Dweller("Bert", 80.0f);
    AddLocation("SampleLocation");
    // A stove in the shelter warms every dweller while at home.
    OstrakItemElementConfig stove;
    stove.Name = NameString("Stove");
    OstrakShelterItemParameterModifier warmth;
    warmth.ParameterName = NameString("Cold");
    // The sign shows in the final check: 20 is Anna's cold with the stove's -10 counted in, and
    // taking that effect away gives 20 - (-10) = 30.
    warmth.Value = -10.0f;
    stove.ParamModifiers.Add(warmth);
    gOstrakItemConfig.Entries.Add(stove);
    // The shelter's constant modifiers refer to item entries by name, so the name here must match
    // the stove's entry added to the item configuration.
    gOstrakGlobalState.ConstantGlobalItemModifiers.Add(NameString("Stove"));
    anna->FindParameterIndex(NameString("Cold"), true);
    anna->SetParameterValue(NameString("Cold"), 0, 20.0f);
    OstrakFlowStateAskForScavenge* evening = StartEvening();
    ASSERT_NE(evening, nullptr);
    OstrakNightTasksManager& tasks = evening->GetNightTasks();
    // Done without a choice does nothing.
    TestSupport::Stderr([&] { evening->OnDoneButton(); });
    EXPECT_EQ(evening->GetInventoryParams().Receiver, nullptr);
    tasks.SelectLocation(0);
    tasks.SelectDweller(0);
    // Dwellers are indexed in the order they were added, so index 0 is Anna. Bert stays behind as
    // the one to compare with.
    ASSERT_EQ(tasks.GetSelectedDweller(), anna);
    TestSupport::Stderr([&] { evening->OnDoneButton(); });
    EXPECT_EQ(evening->GetInventoryParams().Receiver, anna);
    EXPECT_EQ(evening->GetInventoryParams().Mode, 2);
    // The giver is the shelter's global inventory, the same container that receives the items back
    // when the player returns to the choice.
    EXPECT_EQ(evening->GetInventoryParams().GiverContainer, &gOstrakGlobalState.GlobalInventory);

    // Back: everything the scavenger took returns to the shelter.
    anna->EquipmentContainer.AddItems(NameString("Wood"), 3);
    // A second kind of item makes the emptiness check cover more than the wood that is counted
    // afterwards.
    anna->EquipmentContainer.AddItems(NameString("Can"), 1);
    TestSupport::Stderr([&] { evening->OnBackButton(); });
    EXPECT_EQ(anna->EquipmentContainer.GetElementCount(), 0);
    EXPECT_EQ(gOstrakGlobalState.GlobalInventory.GetItemCount(NameString("Wood")), 3);
    EXPECT_EQ(evening->GetStep(), int(OstrakFlowStateAskForScavenge::STEP_CHOOSE));

    // Going out straight from the choice works because the selection survived the Back button.
    TestSupport::Stderr([&] { evening->OnGoScavengeButton(); });
    Run(evening, 0.0f);
    EXPECT_EQ(evening->GetStep(), int(OstrakFlowStateAskForScavenge::STEP_LOADING));
    // The evening state stays current while the location loads. It is the same state that sets up
    // the location's scene once that has been created.
    EXPECT_EQ(Flow.GetCurrentIndex(), int(OstrakGameFlow::STATE_ASK_FOR_SCAVENGE));
    EXPECT_TRUE(evening->IsAtLocation());
    EXPECT_STREQ(gGame.GetPendingSceneName(), "SampleLocation");
    // Out of the shelter the stove no longer warms the scavenger.
    EXPECT_FLOAT_EQ(anna->GetParameterValue(NameString("Cold")), 30.0f);
    const OstrakGameStateEntityState* home =
        gOstrakGlobalState.GetEntityState(gOstrakGlobalState.HomeEntities, anna->GetGUID());
    ASSERT_NE(home, nullptr);
    // Bit 0 of the stored flags is the away mark. It is set for the scavenger and has to stay
    // clear for the dweller left at home.
    EXPECT_EQ(home->Flags & 1u, 1u);
    const OstrakGameStateEntityState* stays =
        gOstrakGlobalState.GetEntityState(gOstrakGlobalState.HomeEntities, bert->GetGUID());
    ASSERT_NE(stays, nullptr);
    EXPECT_EQ(stays->Flags & 1u, 0u);
    QVOstrakGamerProfile* profile = gOstrakGameDelegate.GetLoggedInProfile();
    ASSERT_NE(profile, nullptr);
    // Find gives an index, so any value from 0 up means that the name is in the profile's list.
    EXPECT_GE(profile->GetAchievementData().VisitedLocationNames.Find(NameString("SampleLocation")), 0);
    // The only location visited: every location of the timeline.
    EXPECT_TRUE(Unlocked("VISIT_ALL_LOCATIONS_FROM_TIMELINE"));
}

#ifdef BRENIL_SAMPLE_DATA_DIR
TEST(OstrakEveningSampleTest, TheLocationsSceneIsSetUpAndItsFirstVisitCommented)
{
    ASSERT_TRUE(TestSupport::MountSampleContainers());
    TestSupport::StartSampleManagers();
    const RandomSeed savedSeed = gRandomSeed;
    const float savedDelay = gOstrakMainParams.FirstEnterCommentDelay;
    // An unusual value, so that the delay found in the speech request can only have come from this
    // parameter.
    gOstrakMainParams.FirstEnterCommentDelay = 3.5f;
    testing::internal::CaptureStderr();
    gLua.Init();
    gOstrakItemConfig.Load();
    gOstrakLootGeneratorListConfig.Load();
    // A fixed seed makes the random choices in the location's set-up the same on each run. The
    // seed saved above goes back at the end.
    gRandomSeed.Init(20261215);
    OstrakLocationStateInfo made(NameString("SampleLocation"), NameString("Quiet"));
    made.Refresh();
    gOstrakGlobalState.LocationStates.Add(made);
    OstrakScavengeLocationEntry entry;
    entry.Name = NameString("SampleLocation");
    gOstrakGlobalState.GameSetup.LocationPackConfig.Entries.Add(entry);
    testing::internal::GetCapturedStderr();
    // Without a home in the scene the flow handles it as a location, which is what SceneCreated
    // needs for the way into the scavenging night.
    OstrakGameFlow::SceneHasHome = &NoHome;

    OstrakGameFlow flow;
    OstrakItemEntityTemplate dwellerTemplate;
    dwellerTemplate.SetName("Chars/Listener");
    SimpleGUID scavenger;
    scavenger.FromString("5A3E0500-0000-4000-8000-0000000000E1");
    std::vector<size_t> speeches;
    // The flow and the global state live through all three nights while the scene is rebuilt for
    // each, so the visit count has to come from what the global state remembers.
    for (int night = 1; night <= 3; ++night)
    {
        SCOPED_TRACE(night);
        LocationTest::LoadSampleLocation();
        // The scene's first dweller hears what it is asked to say.
        auto* listener =
            static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&dwellerTemplate, nullptr, Matrix::ONE, 0));
        auto* probe = new EveningProbe();
        listener->GetHost().AddComponent(probe);
        gOstrakScene->AddDweller(listener);

        TestSupport::Stderr([&] { flow.SwitchTo(OstrakGameFlow::STATE_ASK_FOR_SCAVENGE); });
        auto* evening = static_cast<OstrakFlowStateAskForScavenge*>(flow.GetCurrentState());
        // The third night is a game resumed at the location: nobody chosen.
        if (night < 3)
        {
            // The fields are written directly, since the scavenger here is only an identifier and
            // not one of the scene's dwellers.
            evening->GetNightTasks().SelectedLocation = 0;
            evening->GetNightTasks().SelectedDwellerGUID = scavenger;
            evening->GetNightTasks().SelectedDwellerTemplateGUID = scavenger;
        }
        TestSupport::Stderr([&] { flow.SceneCreated(); });
        EXPECT_EQ(flow.GetCurrentIndex(), int(OstrakGameFlow::STATE_SCAVENGE_NIGHT));
        const OstrakScavengeLocationState* state =
            gOstrakGlobalState.FindScavengeLocationState(NameString("SampleLocation"));
        ASSERT_NE(state, nullptr);
        // The resumed night counts as a visit too, so the third round expects 3.
        EXPECT_EQ(state->VisitCount, uint32_t(night));
        EXPECT_FLOAT_EQ(gOstrakGlobalState.ScavengeTime,
                        night < 3 ? 90.0f : OstrakFlowStateAskForScavenge::RESUMED_SCAVENGE_TIME);
        // Read now because the probe goes away with its entity when the entities are cleared
        // below.
        speeches.push_back(probe->Speeches.size());
        // The size is tested before indexing. A wrong number of speeches is then reported by the
        // comparison after the loop instead of by a bad access.
        if (night == 1 && probe->Speeches.size() == 1)
        {
            EXPECT_EQ(probe->Speeches[0].Texts[0], NameString("Locations/SampleLocation/FirstEnter"));
            EXPECT_FLOAT_EQ(probe->Speeches[0].Delay, 3.5f);
        }
        TestSupport::Stderr([&] { flow.Stop(); });
        // The visit is stored while the location's scene still exists, between stopping the flow
        // and destroying the scene.
        TestSupport::Stderr([] { gOstrakGlobalState.OnSaveScavengeState(NameString("SampleLocation")); });
        testing::internal::CaptureStderr();
        OstrakScene::Destroy();
        gEntityManager.Clear();
        // Clearing leaves nothing for the next round to load into, so the manager is initialised
        // again with its bounds.
        gEntityManager.Init(BoundingBox4(Vector(-64, -25, -64, 1), Vector(64, 200, 64, 1)), 16.0f);
        testing::internal::GetCapturedStderr();
    }
    // Only the first visit is commented.
    EXPECT_EQ(speeches, (std::vector<size_t>{1, 0, 0}));

    OstrakGameFlow::SceneHasHome = &OstrakGameFlow::DefaultSceneHasHome;
    gOstrakMainParams.FirstEnterCommentDelay = savedDelay;
    // These singletons took part in the nights and would carry their state into the next test.
    gOstrakScavengeReturnSystem.Reset();
    gOstrakMusicDirector.Reset();
    // Every night at the location wrote its visit into the diary.
    gOstrakDiary.Clear();
    LocationTest::CloseSampleLocation();
    gRandomSeed = savedSeed;
}
#endif

#ifdef BRENIL_SAMPLE_DATA_DIR
TEST(OstrakEveningSampleTest, TheSamplePanelsNoScavengeButtonEndsTheEvening)
{
    ASSERT_TRUE(TestSupport::MountSampleContainers());
    TestSupport::StartSampleManagers();
    auto* game = new OstrakGameStateGame("Game");
    gOstrakGameDelegate.AddGameState(game);
    TestSupport::Stderr([&] { game->Init(); });
    OstrakGameFlow* flow = game->GetFlow();
    ASSERT_NE(flow, nullptr);
    // As in the fixture above, a plain state replaces the morning so that arriving there has no
    // effects of its own.
    flow->SetState(OstrakGameFlow::STATE_DAY_BEGIN, new OstrakFlowState());
    OstrakUIPanel* ask = game->GetOverlayScreen()->FindPanel(NameString("AskForScavenge"));
    ASSERT_NE(ask, nullptr);
    UIElement* button = ask->GetRoot()->FindElementByName("NoScavengeButton");
    ASSERT_NE(button, nullptr);
    EXPECT_NE(ask->GetRoot()->FindElementByName("DoneButton"), nullptr);

    TestSupport::Stderr([&] { flow->SwitchTo(OstrakGameFlow::STATE_ASK_FOR_SCAVENGE); });
    auto* evening = static_cast<OstrakFlowStateAskForScavenge*>(flow->GetCurrentState());
    // A single step of 1.1 s is enough to pass the first wait and reach the choice.
    TestSupport::Stderr([&] { evening->Advance(1.1f, 1.1f); });
    ASSERT_EQ(evening->GetStep(), int(OstrakFlowStateAskForScavenge::STEP_CHOOSE));
    // Entered twice, bound once: one click, one step.
    TestSupport::Stderr([&] { flow->SwitchTo(OstrakGameFlow::STATE_ASK_FOR_SCAVENGE); });
    TestSupport::Stderr([&] { evening->Advance(1.1f, 1.1f); });
    // The click goes through the panel's own button binding, where the other tests call the
    // handler directly.
    TestSupport::Stderr([&] { ask->SimulateClick(button); });
    EXPECT_EQ(evening->GetStep(), int(OstrakFlowStateAskForScavenge::STEP_CHOSEN));
    TestSupport::Stderr([&] { evening->Advance(0.0f, 0.0f); });
    EXPECT_EQ(flow->GetCurrentIndex(), int(OstrakGameFlow::STATE_DAY_BEGIN));

    // The flow is stopped before the game states are destroyed, since it belongs to the game
    // state. The pointers to flow, evening, panel and button are not used after this.
    TestSupport::Stderr([&] {
        flow->Stop();
        gOstrakGameDelegate.DestroyGameStates();
    });
    gOstrakMusicDirector.Reset();
    gOstrakGlobalState.Clear();
    TestSupport::StopSampleManagers();
}
#endif
