// Video triggers from a "TriggerConfig.bin" written by an independent Python
// writer: the timeline of the running game, the "Cinematics" panel opened
// once per trigger for the dweller that entered it, and the video names
// collected from every timeline.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/CoreInit.h"
#include "Core/FileSystem.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/Game.h"
#include "Ostrak/Data/OstrakTriggerConfig.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameStates.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/UI/OstrakPanelScreen.h"
#include "Ostrak/UI/OstrakUIPanelCinematics.h"
#include "Support/OstrakLocationTestSupport.h"
#include "Support/TestFiles.h"
#include "Tests/Ostrak/UI/BoxRecipesSupport.h"

namespace
{
// What the "Cinematics" panel was opened with, one entry per opening.
struct Opening
{
    // The data of the first sequence entry, or an empty string when the sequence has none.
    std::string FirstData;
    int Count;
    bool Skippable;
};
// Kept outside the panel so the record does not depend on the panel's lifetime. SetUp clears it
// for each test.
std::vector<Opening> gOpenings;

// Takes the place of the real panel under the name "Cinematics" and notes its parameters. The
// values are copied out during Open, so the record does not depend on the caller's sequence
// staying alive. The cast relies on the panel being opened with cinematics parameters.
class RecordingCinematics : public OstrakUIPanel
{
public:
    void Open(OstrakUIPanelParams* params) override
    {
        OstrakUIPanel::Open(params);
        auto* own = static_cast<OstrakUIPanelCinematicsParams*>(params);
        gOpenings.push_back({own->Sequence->Size() ? (*own->Sequence)[0].Data.GetTextSafe() : "",
                             own->Sequence->Size(), own->Skippable});
    }
};

class TriggerState : public OstrakGameStateBase
{
public:
    TriggerState() : OstrakGameStateBase("Triggers") {}
    void Init() override
    {
        // The base Init runs first, before OverlayScreen is used to add the panel.
        OstrakGameStateBase::Init();
        OverlayScreen->AddPanel(new RecordingCinematics(), "Cinematics", "UI/Test/MessageBox", "FRAME");
    }
};

// Answers its personal name.
class NameProbe : public OstrakComponent
{
public:
    // Registers for the simple personal-info event alone, which is why HandleEvent can cast the
    // data without looking at the event id.
    explicit NameProbe(const char* name) : Name(name) { EventList.Add(OSTRAK_EVENT_GETPERSONALINFO_SIMPLE); }
    void HandleEvent(OstrakComponentHost*, uint32_t, void* data, void*) override
    {
        static_cast<OstrakPersonalInfo*>(data)->Name = NameString(Name);
    }
    // Holds the pointer, not a copy, so the text must outlive the component. The fixture passes
    // string literals.
    const char* Name;
};

// Loads the written configuration and puts two dwellers, Ada and Marta, in the scene. The game
// state with its overlay screen is left to EnterGameState, so a test can also run without one.
class OstrakTriggerConfigTest : public LocationTest::SceneFixture
{
protected:
    // The writer script fills the temporary directory, which is mounted just long enough to load
    // the configuration. The scene is set up first because the dwellers are added to it at the
    // end.
    void SetUp() override
    {
        SceneFixture::SetUp();
        Root = TestSupport::MakeTempDir("ostraktriggers");
        ASSERT_FALSE(Root.empty());
        int status = 0;
        const std::string out = TestSupport::RunTestScript("ostrak_trigger_config_writer.py", Root, &status);
        ASSERT_EQ(status, 0) << out;
        FileSystem::UnmountAll();
        ASSERT_TRUE(FileSystem::MountDirectory("common", (Root + "/common").c_str()));
        ASSERT_EQ(gOstrakTriggerConfig.Load(), 1);
        FileSystem::UnmountAll();
        SavedTimeline = gOstrakGlobalState.GameSetup.Info.TimelineName;
        gOpenings.clear();
        for (const char* name : {"Ada", "Marta"})
        {
            OstrakGameEntity* dweller = MakeCharacter(name, 0.0f);
            // Triggers are matched against the dweller's personal name, and this component is what
            // supplies it.
            dweller->GetHost().AddComponent(new NameProbe(name));
            gOstrakScene->AddDweller(dweller);
        }
    }
    void TearDown() override
    {
        gOstrakGlobalState.GameSetup.Info.TimelineName = SavedTimeline;
        gOstrakTriggerConfig.Clear();
        // State is null when the test never entered a game state, and then there is nothing of it
        // to undo. Otherwise the states and screens go first and pending UI elements are released,
        // and only then are the old core config and the templates' mount undone.
        if (State)
        {
            gOstrakGameDelegate.DestroyGameStates();
            gGame.ScreenStack.Clear(false);
            UIElement::ReleasePendingDeletion();
            SetCoreConfig(SavedConfig);
            Templates.Unmount();
        }
        TestSupport::RemoveTree(Root);
        SceneFixture::TearDown();
    }
    // Needed before a trigger can open the panel. The templates are mounted and the core config
    // replaced before the state becomes current. The state is handed to the delegate, and TearDown
    // destroys it there instead of deleting the pointer.
    void EnterGameState()
    {
        ASSERT_TRUE(Templates.Mount(PanelTest::CompiledBoxRecipes()));
        SavedConfig = GetCoreConfig();
        SetCoreConfig(&Config);
        State = new TriggerState();
        gOstrakGameDelegate.AddGameState(State);
        gOstrakGameDelegate.MakeCurrentState(State);
        ASSERT_NE(gOstrakGameDelegate.GetGameOverlayScreen(), nullptr);
    }
    // Setting the name is not enough: the configuration keeps its current timeline until
    // SelectCurrentTimeline looks it up again.
    void Select(const char* timeline)
    {
        gOstrakGlobalState.GameSetup.Info.TimelineName = NameString(timeline);
        gOstrakTriggerConfig.SelectCurrentTimeline();
    }
    // Returns what OnTrigger logged, so an empty string shows that the call was dropped without a
    // log line.
    std::string Enter(const char* dweller, const char* trigger)
    {
        testing::internal::CaptureStderr();
        gOstrakTriggerConfig.OnTrigger(NameString(dweller), NameString(trigger));
        return testing::internal::GetCapturedStderr();
    }
    // Needs a selected timeline, since the pointer is followed unchecked. The index is the
    // trigger's place in the loaded list.
    const VideoTrigger& Trigger(int index) const
    {
        return gOstrakTriggerConfig.GetCurrentTimeline()->VideoTriggers[index];
    }

    std::string Root;
    NameString SavedTimeline;
    PanelTest::MountedTemplates Templates;
    EngineConfig Config;
    CoreConfig* SavedConfig = nullptr;
    // Doubles as the mark that EnterGameState got as far as creating the state.
    TriggerState* State = nullptr;
};

TEST_F(OstrakTriggerConfigTest, TheFileLoadsAndEveryTimelinesVideosAreCollected)
{
    ASSERT_EQ(gOstrakTriggerConfig.Timelines.Size(), 3);
    const OstrakTriggerTimeline& sample = gOstrakTriggerConfig.Timelines[1];
    EXPECT_EQ(sample.Timeline, NameString("Sample"));
    ASSERT_EQ(sample.VideoTriggers.Size(), 5);
    EXPECT_EQ(sample.VideoTriggers[0].TagOnItemFind, NameString("SawDoor"));
    EXPECT_TRUE(sample.VideoTriggers[0].Skipable);
    EXPECT_EQ(sample.VideoTriggers[0].Videos[1].Type, uint32_t(OstrakIntroSequenceEntry::TYPE_UITEXT));
    EXPECT_FALSE(sample.VideoTriggers[4].Active);
    DynArray<NameString> names;
    gOstrakTriggerConfig.CollectVideoNames(names);
    std::string all;
    for (const NameString& name : names)
        all += std::string(name.GetTextSafe()) + " ";
    // Names come in file order and regardless of the current timeline, the dweller or whether a
    // trigger is still active, so "Spent.ogv" is listed. Text entries are left out: the second
    // "Door" trigger starts with the data "2", which does not appear.
    EXPECT_EQ(all, "OtherDoor.ogv DoorA.ogv MartaDoor.ogv Spent.ogv Shadowed.ogv ");
}

TEST_F(OstrakTriggerConfigTest, TriggersOfTheTimelineFireOnceForTheirDweller)
{
    EnterGameState();
    // No timeline of that name: nothing, not even the log line.
    Select("Unknown");
    EXPECT_EQ(gOstrakTriggerConfig.GetCurrentTimeline(), nullptr);
    EXPECT_EQ(Enter("Ada", "Door"), "");
    EXPECT_TRUE(gOpenings.empty());

    // The first "Sample" wins; both any-dweller "Door" triggers open the
    // panel for Ada, the one for Marta does not fire.
    Select("Sample");
    // Comparing addresses shows that the current timeline is the array element itself, so spending
    // a trigger changes the loaded configuration.
    ASSERT_EQ(gOstrakTriggerConfig.GetCurrentTimeline(), &gOstrakTriggerConfig.Timelines[1]);
    EXPECT_NE(Enter("Ada", "Door").find("OstrakTriggerConfig::OnTrigger(Ada, Door)"), std::string::npos);
    ASSERT_EQ(gOpenings.size(), 2u);
    EXPECT_EQ(gOpenings[0].FirstData, "DoorA.ogv");
    EXPECT_EQ(gOpenings[0].Count, 2);
    EXPECT_TRUE(gOpenings[0].Skippable);
    EXPECT_EQ(gOpenings[1].FirstData, "2");
    EXPECT_FALSE(gOpenings[1].Skippable);
    // Opening the panel spends a trigger. The one for Marta has the same trigger name but stays
    // active, because Ada set this off.
    EXPECT_FALSE(Trigger(0).Active);
    EXPECT_FALSE(Trigger(1).Active);
    EXPECT_TRUE(Trigger(2).Active);
    // "SawDoor" is the first trigger's TagOnItemFind, and firing puts it on the dweller who
    // entered.
    EXPECT_TRUE(gOstrakScene->FindDwellerByPersonalName(NameString("Ada"))->HasTag("SawDoor"));

    // Spent triggers stay spent; Marta's own fires once.
    Enter("Marta", "Door");
    // The repeat must add nothing. Two openings came from Ada and one from Marta, which makes
    // three.
    Enter("Marta", "Door");
    ASSERT_EQ(gOpenings.size(), 3u);
    EXPECT_EQ(gOpenings[2].FirstData, "MartaDoor.ogv");
    // Empty videos, a spent trigger and an unknown dweller never fire.
    Enter("Ada", "Empty");
    Enter("Ada", "Spent");
    EXPECT_EQ(gOpenings.size(), 3u);
    // A trigger without videos opens nothing and so is not spent.
    EXPECT_TRUE(Trigger(3).Active);
    // Empty names are ignored without a log line.
    EXPECT_EQ(Enter("", "Door"), "");
}

// EnterGameState is not called here, so there is no overlay screen to show the panel. The triggers
// must not be spent in that case, or their videos would be lost.
TEST_F(OstrakTriggerConfigTest, OutsideAGameStateTheTriggerStaysActive)
{
    Select("Sample");
    Enter("Ada", "Door");
    EXPECT_TRUE(gOpenings.empty());
    EXPECT_TRUE(Trigger(0).Active);
    EXPECT_TRUE(Trigger(1).Active);
    // No dweller of that name: the trigger waits for one.
    Enter("Nobody", "Door");
    EXPECT_TRUE(Trigger(0).Active);
}
}  // namespace
