// The morning's steps on a small game scene: the timeline's memory holes and
// the day count toward their end, the story's day events and counters, the
// first day's intro camera, children left alone, the dwellers' step aside;
// and, on a live shelter camera, the returning scavenger's glide, its music
// and the skip that ends the last wait.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Core/RTTIPropertyManager.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameCameraController.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/Framework/QVBaseCameraSubcontroller.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakComponentBase.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakCameraLimiterEntity.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Flow/OstrakDateTime.h"
#include "Ostrak/Flow/OstrakFlowStateDayBegin.h"
#include "Ostrak/Flow/OstrakGameFlow.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakMusicDirector.h"
#include "Ostrak/Psyche/OstrakEmotionalInfluenceConfig.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakShelterCameraController.h"
#include "Ostrak/Tasks/MovementRequest.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakDiaryEntry.h"
#include "Support/OstrakLocationTestSupport.h"
#include "Support/TestHelpers.h"
#include "Support/ExpectedAssertions.h"
#include "Tests/Engine/Framework/CameraTestSupport.h"
#include "Tests/Ostrak/Shelter/OstrakShelterTestSupport.h"

// Records where its entity is sent to walk.
class MoveProbeConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(MoveProbeConfig)
public:
    const char* GetClassName() const override { return "MoveProbeConfig"; }
    OstrakComponent* CreateComponent() override;
    // Kept on the configuration and not on the component, because the test holds only the
    // configuration; the component is created out of its sight when the entity is initialised.
    std::vector<Vector> Destinations;
};

namespace
{
class MoveProbe : public OstrakComponent
{
public:
    explicit MoveProbe(MoveProbeConfig* config) : OstrakComponent(config), Probe(config)
    {
        EventList.Add(OSTRAK_EVENT_GOTOCELL);
    }
    const char* GetClassName() const override { return "MoveProbe"; }
    void HandleEvent(OstrakComponentHost*, uint32_t id, void* data, void*) override
    {
        // The fourth vector of the destination is the position to walk to. The tests compare its x
        // with where the dweller stood.
        if (id == OSTRAK_EVENT_GOTOCELL)
            Probe->Destinations.push_back(static_cast<MovementRequest*>(data)->Destination.v[3]);
    }

private:
    MoveProbeConfig* Probe;
};
}  // namespace

// The class macros make the configuration usable as a regular component configuration. It
// registers no properties, so nothing of it is loaded or saved.
RTTI_IMPLEMENT_CLASS(MoveProbeConfig, OstrakComponentConfig, "Records the day-begin tests' walks")
void MoveProbeConfig::RegisterProperties(RTTIPropertyManager*) {}
OstrakComponent* MoveProbeConfig::CreateComponent() { return new MoveProbe(this); }

// Gives its entity a personal name.
class NameProbeConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(NameProbeConfig)
public:
    const char* GetClassName() const override { return "NameProbeConfig"; }
    OstrakComponent* CreateComponent() override;
    // Set by the test before the dweller is initialised and read each time the name is asked for.
    NameString Name;
};

namespace
{
class NameProbe : public OstrakComponent
{
public:
    explicit NameProbe(NameProbeConfig* config) : OstrakComponent(config), Probe(config)
    {
        EventList.Add(OSTRAK_EVENT_GETPERSONALINFO_SIMPLE);
    }
    const char* GetClassName() const override { return "NameProbe"; }
    void HandleEvent(OstrakComponentHost*, uint32_t id, void* data, void*) override
    {
        // The answer is written into the asker's own record, so the name is there as soon as the
        // event call returns. Other fields stay as the asker set them.
        if (id == OSTRAK_EVENT_GETPERSONALINFO_SIMPLE)
            static_cast<OstrakPersonalInfo*>(data)->Name = Probe->Name;
    }

private:
    NameProbeConfig* Probe;
};
}  // namespace

RTTI_IMPLEMENT_CLASS(NameProbeConfig, OstrakComponentConfig, "Names the day-begin tests' dwellers")
void NameProbeConfig::RegisterProperties(RTTIPropertyManager*) {}
OstrakComponent* NameProbeConfig::CreateComponent() { return new NameProbe(this); }

namespace
{
// Counts the plain-text diary entries that stand for one event: the group is stored as the title
// and the id as the description. Entries of other kinds fail the cast and are skipped, so a result
// of 1 means logged exactly once.
int CountQuestEvents(const char* group, const char* id)
{
    int count = 0;
    for (const OstrakDiaryEntry* entry : gOstrakDiary.GetEntries())
        if (const auto* plain = dynamic_cast<const OstrakDiaryEntryPlainText*>(entry))
            if (plain->Title == NameString(group) && plain->Description == NameString(id))
                ++count;
    return count;
}

// The day count's seam: reports completion after a number of calls.
int gDayNumberCalls = 0;
// With 0 the first call already reports completion. With 5 the calls 1 to 5 return false and the
// sixth returns true.
int gDayNumberDoneAfter = 0;
int32_t gDayNumberDay = -1;
bool CountingShowDayNumber(int32_t day, float)
{
    // The last day passed in is kept, so a test can see which day the count runs toward.
    gDayNumberDay = day;
    return ++gDayNumberCalls > gDayNumberDoneAfter;
}

// A game scene with a day from 8:00 to 20:00; the timeline's records, the
// clock, the camera's lock, the music channels and the seams are put back.
class DayBeginStepsTest : public LocationTest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // These values are shared by the whole program. They are saved before the test's own hours
        // and cap are written, and TearDown puts them back.
        SavedDateTime = gOstrakCurrentDateTime;
        SavedHours[0] = gOstrakMainParams.DayBeginHour;
        SavedHours[1] = gOstrakMainParams.DayEndHour;
        SavedCap = gOstrakMainParams.DwellerCap;
        gOstrakMainParams.DayBeginHour = 8;
        gOstrakMainParams.DayEndHour = 20;
        gOstrakMainParams.DwellerCap = 10;
        gDayNumberCalls = 0;
        gDayNumberDoneAfter = 0;
        gDayNumberDay = -1;
        // The hook and the step-aside sign are static members of the state class, so they would
        // otherwise keep what an earlier test left. The tests of the dwellers' direction depend on
        // the sign starting at 1.
        OstrakFlowStateDayBegin::ShowDayNumber = &CountingShowDayNumber;
        OstrakFlowStateDayBegin::StepAsideSign = 1.0f;
    }
    void TearDown() override
    {
        // The flow is stopped before the hook, the settings and the scene it works on are changed
        // under it.
        TestSupport::Stderr([this] { Flow.Stop(); });
        OstrakFlowStateDayBegin::ShowDayNumber = &OstrakFlowStateDayBegin::DefaultShowDayNumber;
        OstrakFlowStateDayBegin::StepAsideSign = 1.0f;
        // A test that ends during the intro leaves the shelter camera locked.
        gOstrakShelterCameraController.Lock(false);
        // A duration of zero makes each fade take effect at once, so no channel is left silent or
        // on its way when the director is reset.
        for (uint32_t channel = 0; channel < OstrakMusicDirector::CHANNEL_COUNT; ++channel)
            gOstrakMusicDirector.SetChannelFade(channel, 1.0f, 0.0f);
        gOstrakMusicDirector.Reset();
        OstrakGameSetup& setup = gOstrakGlobalState.GameSetup;
        setup.MemoryHoles.Reset();
        setup.EventsOnDayBegin.Reset();
        setup.InitialParameters.Reset();
        setup.VariousOptions.Reset();
        gOstrakMainParams.DayBeginHour = SavedHours[0];
        gOstrakMainParams.DayEndHour = SavedHours[1];
        gOstrakMainParams.DwellerCap = SavedCap;
        gOstrakCurrentDateTime = SavedDateTime;
        gOstrakGlobalState.FirstDayAfterMemoryHole = false;
        gOstrakGlobalState.LayerVisibilityData.Reset();
        gOstrakGlobalState.KV1_BriselCure = 0;
        gOstrakGlobalState.KV1_BriselFeed = 0;
        gOstrakDiary.Locked = false;
        gOstrakDiary.Clear();
        SceneFixture::TearDown();
    }

    OstrakItemEntity* Dweller(const char* name, float x, bool kid = false, OstrakComponentConfig* probe = nullptr)
    {
        OstrakItemEntity* dweller = MakeItem(name, x);
        if (probe)
        {
            // The configuration has to be on the entity before Init, which is where the probe
            // component is made from it. Without a probe this extra Init is not needed.
            dweller->AdditionalComponents.Add(probe);
            TestSupport::Stderr([dweller] { dweller->Init(); });
        }
        if (kid)
            dweller->AddTag(NameString("Kid"));
        gOstrakScene->AddDweller(dweller);
        return dweller;
    }
    // The morning after `day`; its state. The morning after day 1 or later
    // follows a played day, which left its climate samples (one an hour from
    // the day's begin to its end); the night adds the rest of the 24 the
    // morning rolls on, sampling the climate the shelter's home keeps.
    OstrakFlowStateDayBegin* Morning(uint32_t day)
    {
        // A test can call Morning more than once, so the home is made only the first time. It
        // stands at x = -50, well away from the dwellers, who are placed near 0.
        if (!gOstrakScene->GetHomeEntity())
        {
            OstrakItemEntity* home = MakeItem("Home", -50.0f);
            home->FindParameterIndex(NameString("OutsideTemperature"), true);
            home->FindParameterIndex(NameString("Heat"), true);
        }
        gOstrakGlobalState.CurrentDay = day;
        const OstrakMainParams& p = gOstrakMainParams;
        // With a night ending at 6 and a day ending at 20 the night gives 6 - 20 + 24 + 1 = 11
        // samples. That leaves 13 for the day, one for each hour from 8 to 20 with both ends
        // counted.
        const int daySamples = 24 - (p.NightEndHour - p.DayEndHour + 24 + 1);
        gOstrakGlobalState.IllnessProbabilityTable.Reset();
        gOstrakGlobalState.FreezeProbabilityTable.Reset();
        // Nothing is added for day 0, as no day was played before the first morning.
        for (int i = 0; day > 0 && i < daySamples; ++i)
        {
            gOstrakGlobalState.IllnessProbabilityTable.Add(0.0f);
            gOstrakGlobalState.FreezeProbabilityTable.Add(0.0f);
        }
        // The log of entering the state is kept in Log, because the missing-group errors are
        // written there and not in a later tick.
        Log = TestSupport::Stderr([this] { Flow.SwitchTo(OstrakGameFlow::STATE_DAY_BEGIN); });
        return dynamic_cast<OstrakFlowStateDayBegin*>(Flow.GetCurrentState());
    }
    // One tick after dt seconds.
    static void Tick(OstrakFlowStateDayBegin* state, float dt)
    {
        // Time is added first, so the tick already sees it. A dt of 0 runs one more tick without
        // moving any wait forward.
        state->AddTime(dt, dt);
        TestSupport::Stderr([state] { state->Tick(); });
    }

    OstrakGameFlow Flow;
    std::string Log;
    OstrakCurrentDateTime SavedDateTime;
    uint32_t SavedHours[2] = {0, 0};
    int32_t SavedCap = 0;
};

OstrakTimelineMemoryHoleDef Hole(int32_t from, int32_t to)
{
    OstrakTimelineMemoryHoleDef hole;
    hole.DayFrom = from;
    hole.DayTo = to;
    // Left empty unless a test names an event, so a plain hole logs nothing into the diary.
    hole.EventID = NameString();
    return hole;
}

TEST_F(DayBeginStepsTest, TheFirstMatchingMemoryHoleEndsThisMorningAndLogsItsEventOnce)
{
    Dweller("Brisel", 1.0f);
    DynArray<OstrakTimelineMemoryHoleDef>& holes = gOstrakGlobalState.GameSetup.MemoryHoles;
    OstrakTimelineMemoryHoleDef first = Hole(3, 5);
    first.CustomStartHour = 12;
    first.EventGroupID = NameString("Story");
    first.EventID = NameString("Gap");
    first.LayerToHide = NameString("Ruins");
    // Begins on the same day as the first hole but comes later in the list. It must not become the
    // current hole, yet its layer change is still applied.
    OstrakTimelineMemoryHoleDef second = Hole(3, 4);
    second.LayerToShow = NameString("Garden");
    // The hole for days 7 to 9 stands first in the list to show that holes that do not match are
    // passed over. The expected one is therefore at index 1.
    holes.Add(Hole(7, 9));
    holes.Add(first);
    holes.Add(second);
    // Set beforehand to show both outcomes: a morning with a matching hole leaves the flag on, and
    // one without clears it.
    gOstrakGlobalState.FirstDayAfterMemoryHole = true;

    OstrakFlowStateDayBegin* state = Morning(2);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->GetCurrentMemoryHole(), &holes[1]);
    EXPECT_TRUE(gOstrakGlobalState.FirstDayAfterMemoryHole);
    ASSERT_EQ(gOstrakGlobalState.LayerVisibilityData.Size(), 2);
    EXPECT_EQ(gOstrakGlobalState.LayerVisibilityData[0].LayerName, NameString("Ruins"));
    EXPECT_FALSE(gOstrakGlobalState.LayerVisibilityData[0].Visibility);
    EXPECT_EQ(gOstrakGlobalState.LayerVisibilityData[1].LayerName, NameString("Garden"));
    EXPECT_TRUE(gOstrakGlobalState.LayerVisibilityData[1].Visibility);
    // Noon of a day from 8 to 20.
    EXPECT_NEAR(gOstrakCurrentDateTime.Progress, 1.0f / 3.0f, 1e-6f);
    // Day 2 moves on to 3 only, although the hole reaches to 5. The later day is the target handed
    // to the day count.
    EXPECT_EQ(gOstrakGlobalState.CurrentDay, 3u);
    EXPECT_EQ(gOstrakGlobalState.KV1_BriselFeed, 1);
    // The count comes out at 4 here from 0, and in the first-day test from 1.
    EXPECT_EQ(gOstrakGlobalState.KV1_BriselCure, 4);
    EXPECT_FALSE(state->RunsScene());
    EXPECT_TRUE(state->BlocksGameInput());
    EXPECT_TRUE(state->IsDuringIntro());

    // Step 0 waits its second; the day count runs for five ticks and the
    // hole's event is logged once.
    Tick(state, 0.5f);
    EXPECT_EQ(state->GetStep(), 0);
    // 0.5 + 0.6 = 1.1 s, just past the first step's second.
    Tick(state, 0.6f);
    ASSERT_EQ(state->GetStep(), 1);
    gDayNumberDoneAfter = 5;
    for (int i = 0; i < 5; ++i)
    {
        Tick(state, 0.1f);
        EXPECT_EQ(state->GetStep(), 1);
    }
    EXPECT_EQ(CountQuestEvents("Story", "Gap"), 1);
    // The count runs toward the hole's DayTo.
    EXPECT_EQ(gDayNumberDay, 5);
    Tick(state, 0.1f);
    EXPECT_EQ(state->GetStep(), 2);
    // The count was called six times, yet the event is in the diary once.
    EXPECT_EQ(CountQuestEvents("Story", "Gap"), 1);

    // A morning without a matching hole clears the flag and skips the count.
    holes.Reset();
    state = Morning(3);
    EXPECT_EQ(state->GetCurrentMemoryHole(), nullptr);
    EXPECT_FALSE(gOstrakGlobalState.FirstDayAfterMemoryHole);
    Tick(state, 1.1f);
    Tick(state, 0.0f);
    EXPECT_EQ(state->GetStep(), 2);
}

TEST_F(DayBeginStepsTest, DayEventsNeedTheirDayAndComeOnce)
{
    // The event without a group raises this assertion on purpose. The guard lives to the end of
    // the test, so it covers both mornings.
    const TestSupport::ExpectedAssertions assertionsExpected{"eventsOnDayBegin[i].EventGroupId"};
    Dweller("Brisel", 1.0f);
    struct
    {
        const char *group, *id;
        int32_t day;
    } const events[] = {{"Story", "Day4", 4}, {"Story", "Day9", 9}, {"Story", "Any", -1}, {"", "Lost", -1}};
    // The morning after day 3 is day 4, so of the two dated events only the one for day 4 fits. A
    // required day of -1 fits each morning.
    for (const auto& e : events)
    {
        OstrakEventOnDayBeginDef def;
        def.EventGroupId = NameString(e.group);
        def.EventId = NameString(e.id);
        def.ReqDay = e.day;
        gOstrakGlobalState.GameSetup.EventsOnDayBegin.Add(def);
    }
    Morning(3);
    EXPECT_EQ(CountQuestEvents("Story", "Day4"), 1);
    EXPECT_EQ(CountQuestEvents("Story", "Day9"), 0);
    EXPECT_EQ(CountQuestEvents("Story", "Any"), 1);
    // A missing group is reported and the event still evaluated.
    EXPECT_NE(Log.find("[ERROR] NULL GROUP FOR EVENT Lost"), std::string::npos) << Log;
    EXPECT_EQ(CountQuestEvents("", "Lost"), 1);
    // The next morning finds them in the diary.
    Morning(4);
    EXPECT_EQ(CountQuestEvents("Story", "Day4"), 1);
    EXPECT_EQ(CountQuestEvents("Story", "Any"), 1);
    // Goes up by one with each morning: it was 1 after a single morning in the memory-hole test.
    EXPECT_EQ(gOstrakGlobalState.KV1_BriselFeed, 2);
}

TEST_F(DayBeginStepsTest, TheFirstDayHoldsTheCameraOnTheIntroUntilStepSix)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"initialParameters[i].EventGroupID"};
    // Starts at 1 and not 0, so that the expected 4 shows a set value and not an addition.
    gOstrakGlobalState.KV1_BriselCure = 1;
    OstrakTimelineInitialParametersDef initial;
    // The group is left empty, which leads to both the expected assertion and the error line
    // checked below.
    initial.EventID = NameString("Start");
    gOstrakGlobalState.GameSetup.InitialParameters.Add(initial);
    OstrakFlowStateDayBegin* state = Morning(0);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(gOstrakGlobalState.CurrentDay, 1u);
    EXPECT_EQ(gOstrakGlobalState.KV1_BriselCure, 4);
    EXPECT_EQ(gOstrakGlobalState.KV1_BriselFeed, 1);
    EXPECT_NE(Log.find("[ERROR] NULL GROUP FOR EVENT Start"), std::string::npos) << Log;
    EXPECT_FALSE(state->IsBackFromScavenge());
    // The first four channels carry the music that the intro silences. Their volume returns in
    // step 6.
    for (uint32_t channel = 0; channel < 4; ++channel)
        EXPECT_EQ(gOstrakMusicDirector.GetChannelTarget(channel), 0.0f) << channel;

    // Three seconds are longer than each of the waits in steps 0 to 5, so one tick advances
    // exactly one step. The lock is checked before the tick because it has to hold throughout each
    // of them.
    for (int step = 0; step < 6; ++step)
    {
        EXPECT_EQ(state->GetStep(), step);
        EXPECT_TRUE(gOstrakShelterCameraController.GetIsLocked()) << step;
        Tick(state, 3.0f);
    }
    ASSERT_EQ(state->GetStep(), 6);
    EXPECT_TRUE(state->RunsScene());
    // Step 6 needs no waiting here. The tick that handles it unlocks the camera and brings the
    // music back.
    Tick(state, 0.0f);
    EXPECT_EQ(state->GetStep(), 7);
    EXPECT_FALSE(gOstrakShelterCameraController.GetIsLocked());
    for (uint32_t channel = 0; channel < 4; ++channel)
        EXPECT_EQ(gOstrakMusicDirector.GetChannelTarget(channel), state->GetMusicVolume()) << channel;
    // Nothing animates the camera: the day goes on to the shelter.
    Tick(state, 0.0f);
    ASSERT_NE(Flow.GetCurrentState(), nullptr);
    EXPECT_EQ(Flow.GetCurrentState()->GetIndex(), int(OstrakGameFlow::STATE_SHELTER_DAY));
}

// A shelter scene looked at without a running game: the morning's
// bookkeeping runs, but nothing holds the view (no fade, no intro camera,
// no silent channels) and the first tick goes on to the shelter day.
TEST_F(DayBeginStepsTest, WithoutARunningGameTheShelterDayFollowsAtOnce)
{
    // Has to come before Morning, since the state looks at it on entry.
    Flow.SetGameRunning(false);
    // Full volume beforehand makes a silencing visible: had the intro run, the targets would be 0
    // as in the test above.
    for (uint32_t channel = 0; channel < 4; ++channel)
        gOstrakMusicDirector.SetChannelFade(channel, 1.0f, 0.0f);
    OstrakFlowStateDayBegin* state = Morning(0);
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(state->IsLookOnly());
    EXPECT_EQ(gOstrakGlobalState.CurrentDay, 1u);
    EXPECT_FALSE(gOstrakShelterCameraController.GetIsLocked());
    for (uint32_t channel = 0; channel < 4; ++channel)
        EXPECT_EQ(gOstrakMusicDirector.GetChannelTarget(channel), 1.0f) << channel;
    EXPECT_NE(Log.find("no running game"), std::string::npos) << Log;
    // No time is added, so it is not a wait that has run out but the missing game that sends the
    // flow on.
    Tick(state, 0.0f);
    ASSERT_NE(Flow.GetCurrentState(), nullptr);
    EXPECT_EQ(Flow.GetCurrentState()->GetIndex(), int(OstrakGameFlow::STATE_SHELTER_DAY));
}

TEST_F(DayBeginStepsTest, ChildrenWithoutAnAdultLeaveTheShelter)
{
    for (const char* name : {"Anka", "Bor", "Cila"})
        Dweller(name, 1.0f, true);
    Morning(3);
    // The count does not have to drop when dwellers leave. The slots stay and hold null, so code
    // that walks the list must expect empty ones.
    for (int i = 0; i < gOstrakScene->GetDwellerCount(); ++i)
        EXPECT_EQ(gOstrakScene->GetDweller(i), nullptr) << i;
    DynArray<OstrakDiaryEntry*> left, died;
    gOstrakDiary.FindEntriesByClassName(left, "OstrakDiaryEntryTraumaDwellerLeftShelter");
    gOstrakDiary.FindEntriesByClassName(died, "OstrakDiaryEntryDwellerDied");
    ASSERT_EQ(left.Size(), 3);
    for (const OstrakDiaryEntry* entry : left)
    {
        EXPECT_STREQ(entry->GetSubId(), "LeftShelter");
        EXPECT_EQ(entry->Flags & 4u, 4u);
    }
    // Leaving must not be recorded as a death as well.
    EXPECT_EQ(died.Size(), 0);
    EXPECT_FALSE(gOstrakDiary.Locked);
}

TEST_F(DayBeginStepsTest, DwellersStepAsideLeftThenRightAcrossMornings)
{
    // The test keeps these pointers to read the walks. Each is also the configuration its
    // dweller's probe is made from.
    auto* a = new MoveProbeConfig();
    auto* b = new MoveProbeConfig();
    Dweller("Anka", 2.0f, false, a);
    Dweller("Bor", 5.0f, false, b);
    Morning(3);
    ASSERT_EQ(a->Destinations.size(), 1u);
    ASSERT_EQ(b->Destinations.size(), 1u);
    // Anka goes from 2.0 to 1.5 and Bor from 5.0 to 5.5: half a unit each, with the direction
    // changing from one dweller to the next.
    EXPECT_FLOAT_EQ(a->Destinations[0].x, 1.5f);
    EXPECT_FLOAT_EQ(b->Destinations[0].x, 5.5f);
    // The tag keeps Bor from being sent aside the next morning, so his list stays at one entry.
    gOstrakScene->GetDweller(1)->AddTag(NameString("BackFromScavenge"));
    Morning(4);
    ASSERT_EQ(a->Destinations.size(), 2u);
    EXPECT_EQ(b->Destinations.size(), 1u);
    // Measured from where Anka stands now, as the first request need not have moved her. Two steps
    // aside on the first morning turned the direction twice, so she goes left again.
    EXPECT_FLOAT_EQ(a->Destinations[1].x - gOstrakScene->GetDweller(0)->GetGlobalPosition().x, -0.5f);
}

// The morning waits for the returning scavenger to come in (its tree takes
// the homecoming tag off), but not for ever: past the glide and its slack
// the day goes on and the tag is taken off.
TEST_F(DayBeginStepsTest, TheReturningScavengerHoldsTheMorningOnlyForAWhile)
{
    // Two rounds on one flow: in the first the scavenger comes in, in the second the tag stays on
    // and the time limit has to end the wait.
    for (const bool comesIn : {true, false})
    {
        auto* name = new NameProbeConfig();
        name->Name = NameString("Tumrel");
        OstrakItemEntity* scavenger = Dweller(comesIn ? "Comes" : "Stays", 1.0f, false, name);
        OstrakFlowStateDayBegin* state = Morning(comesIn ? 3 : 4);
        ASSERT_NE(state, nullptr);
        // The test sets no homecoming tag itself. After Morning the state already names this
        // dweller as the returning one, and the tag is found on it further down.
        ASSERT_TRUE(state->IsBackFromScavenge());
        ASSERT_EQ(state->GetReturningScavenger(), scavenger);
        for (int step = 0; step < 5; ++step)
            Tick(state, 3.0f);
        ASSERT_EQ(state->GetStep(), 5);
        EXPECT_TRUE(scavenger->HasTag("BackFromScavenge"));
        // The longest the morning waits in step 5: the glide itself and the slack on top.
        const float bound = state->GetGlideDuration() + OstrakFlowStateDayBegin::HOMECOMING_SLACK_SECONDS;
        float waited = 0.0f;
        // Whole seconds are added as long as they stay under the limit. A limit of 16 would stop
        // at 15, so the remaining time is at most one second and the 2 s added below are sure to
        // pass it.
        while (waited + 1.0f < bound)
        {
            Tick(state, 1.0f);
            waited += 1.0f;
            ASSERT_EQ(state->GetStep(), 5) << waited;
        }
        // Taking the tag off is what the dweller's tree does on coming in. A tenth of a second is
        // then enough to go on.
        if (comesIn)
            scavenger->RemoveTag(NameString("BackFromScavenge"));
        const std::string log = TestSupport::Stderr([state, comesIn] {
            state->AddTime(comesIn ? 0.1f : 2.0f, comesIn ? 0.1f : 2.0f);
            state->Tick();
        });
        EXPECT_EQ(state->GetStep(), 6) << comesIn;
        EXPECT_FALSE(scavenger->HasTag("BackFromScavenge"));
        // The message appears only when the time limit ended the wait, which tells the two ways
        // out of step 5 apart.
        EXPECT_EQ(log.find("still comes in") != std::string::npos, !comesIn) << log;
        // The next round must find only its own dweller.
        gOstrakScene->RemoveDweller(scavenger);
    }
}

// A live shelter camera over a scene of +-60, the markers of the glide.
class DayBeginGlideTest : public ShelterTest::UnitCellFixture
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base set-up ends this one too, instead of going on without a
        // scene.
        ASSERT_NO_FATAL_FAILURE(UnitCellFixture::SetUp());
        CameraServices::Install(&Services);
        SavedController = gGame.CameraController;
        SavedThreshold = gOstrakEmotionalInfluenceConfig.AvgDepressionChangeForCheerfulMusic;
        Camera = std::make_unique<GameCameraController>(800, 600);
        // The game gets a plain pointer, while the fixture owns the camera. TearDown has to put
        // the old pointer back before it destroys the camera.
        gGame.CameraController = Camera.get();
        // The limiter is in place before the level and the shelter camera are initialised. Its box
        // leaves plenty of room around the glide, which runs from x = -4 to 8.
        Entity* limiter = gEntityManager.CreateEntity(&LimiterTemplate, nullptr, Matrix::ONE, 0);
        limiter->SetLocalBoundingBox(BoundingBox4(Vector(-60, -1, -60, 1), Vector(60, 1, 60, 1)));
        OstrakScene::Create(NameString(), NameString())->InitLevel();
        gOstrakShelterCameraController.Init();
        Place("Entrance", Vector(-4.0f, 1.0f, 2.0f, 1.0f));
        Place("BackFromScavenge_CameraMarker", Vector(8.0f, 1.0f, 2.0f, 1.0f));
    }
    void TearDown() override
    {
        // Mood threshold, input events and channel fades are shared with other tests, so they are
        // undone one by one here.
        gOstrakEmotionalInfluenceConfig.AvgDepressionChangeForCheerfulMusic = SavedThreshold;
        // The skip taps' events, which no game frame delivered, are not left to the next user of the input.
        gGame.Input->ClearEvents();
        for (uint32_t channel = 0; channel < OstrakMusicDirector::CHANNEL_COUNT; ++channel)
            gOstrakMusicDirector.SetChannelFade(channel, 1.0f, 0.0f);
        // Done while the camera is still alive and installed, because the shelter controller works
        // on a subcontroller of it.
        gOstrakShelterCameraController.Reset();
        gGame.CameraController = SavedController;
        Camera.reset();
        CameraServices::Install(nullptr);
        OstrakScene::Destroy();
        UnitCellFixture::TearDown();
    }
    void Place(const char* name, const Vector& position)
    {
        // The limiter's template serves here just as a source of plain entities. What matters for
        // a marker is its name, by which the morning finds it, and its position.
        Entity* e = gEntityManager.CreateEntity(&LimiterTemplate, nullptr, Matrix::ONE, 0);
        e->SetName(name);
        e->SetGlobalPosition(position);
    }

    CameraTest::RecordingServices Services;
    OstrakCameraLimiterTemplate LimiterTemplate;
    GameCameraController* SavedController = nullptr;
    std::unique_ptr<GameCameraController> Camera;
    float SavedThreshold = 0.0f;
};

// Reaches the protected step counter.
class SteppedDayBegin : public OstrakFlowStateDayBegin
{
public:
    // Jumps straight to a step without the effects of those before it. A test that needs such an
    // effect, like a finished glide or a moving camera, has to bring it about itself.
    void SetStep(int step) { Step = step; }
};

TEST_F(DayBeginGlideTest, TheGlideMovesAlongXAndZoomsIn)
{
    // The dwellers' mood change (0 without dwellers) lies below the threshold: no music.
    gOstrakEmotionalInfluenceConfig.AvgDepressionChangeForCheerfulMusic = 1.0f;
    // A value that is neither silent nor full shows whether the glide touched the channel.
    gOstrakMusicDirector.SetChannelFade(0, 0.5f, 0.0f);
    OstrakFlowStateDayBegin state;
    OstrakShelterCameraController& camera = gOstrakShelterCameraController;
    state.BeginScavengerCameraGlide();
    // Both points lie 0.6 above their markers, 1.0 becoming 1.6. The camera starts on the first
    // and glides to the second.
    EXPECT_EQ(state.GetEntrancePoint(), Vector(-4.0f, 1.6f, 2.0f, 1.0f));
    EXPECT_EQ(state.GetCameraMarkerPoint(), Vector(8.0f, 1.6f, 2.0f, 1.0f));
    EXPECT_EQ(camera.GetPosition(), state.GetEntrancePoint());
    EXPECT_FLOAT_EQ(camera.GetZoom(), 0.0f);
    EXPECT_EQ(gOstrakMusicDirector.GetChannelTarget(0), 0.5f);

    const float duration = state.GetGlideDuration();
    // The 12 units between the points take 6 s. The checks below count on this speed of 2 units a
    // second.
    ASSERT_FLOAT_EQ(duration, 6.0f);
    float done = 0.0f;
    // The uneven steps add up to 3.35 s, well before the slowdown at the end. After the first, x
    // has moved by 12 * 0.1 / 6 = 0.2 and the zoom is 0.1 / 6 * 0.8 + 0.05, about 0.063.
    for (const float dt : {0.1f, 0.25f, 1.0f, 2.0f})
    {
        const Vector before = camera.GetPosition();
        state.UpdateScavengerCameraGlide(dt);
        done += dt;
        EXPECT_NEAR(state.GetGlideTime(), done, 1e-5f);
        EXPECT_NEAR(camera.GetPosition().x - before.x, 12.0f * dt / duration, 1e-4f) << dt;
        EXPECT_FLOAT_EQ(camera.GetPosition().y, before.y);
        EXPECT_FLOAT_EQ(camera.GetPosition().z, before.z);
        EXPECT_NEAR(camera.GetZoom(), std::min(done / duration * 0.8f + 0.05f, 1.0f), 1e-5f);
    }
    // The last half second slows down; the glide stops short of its end.
    for (int i = 0; i < 400; ++i)
        state.UpdateScavengerCameraGlide(0.05f);
    // The 400 steps offer 20 s where less than 3 s are left, yet the glide time settles within
    // 0.02 s of the duration and does not pass it.
    EXPECT_GT(state.GetGlideTime(), duration - 0.02f);
    EXPECT_LE(state.GetGlideTime(), duration);
    const float end = state.GetGlideTime();
    // Once settled, the time does not change at all, even for a whole second. Code that waits for
    // it to equal the duration might wait for ever.
    state.UpdateScavengerCameraGlide(1.0f);
    EXPECT_EQ(state.GetGlideTime(), end);

    // A skipped end jumps to the marker; the music follows the mood.
    state.EndScavengerCameraGlide(true);
    EXPECT_EQ(camera.GetPosition(), state.GetCameraMarkerPoint());
    EXPECT_FLOAT_EQ(camera.GetZoom(), 1.0f);
    EXPECT_EQ(gOstrakMusicDirector.GetChannelTarget(0), 0.5f);
    // The mood change is still 0, and a threshold of 0 is now reached, so the glide brings the
    // music in.
    gOstrakEmotionalInfluenceConfig.AvgDepressionChangeForCheerfulMusic = 0.0f;
    state.BeginScavengerCameraGlide();
    for (uint32_t channel = 0; channel < 4; ++channel)
    {
        EXPECT_EQ(gOstrakMusicDirector.GetChannelTarget(channel), state.GetMusicVolume());
        // The fade lasts twice as long as the glide, 12 s, so the music is still rising when the
        // camera arrives.
        EXPECT_FLOAT_EQ(gOstrakMusicDirector.GetChannelFadeDuration(channel), 2.0f * duration);
    }
}

// A scene script's own view does not keep the screen: the morning of a
// running game gives it back to the shelter camera, whose timed moves then
// run to their end.
TEST_F(DayBeginGlideTest, TheMorningHandsTheScreenBackToTheShelterCamera)
{
    // Stands for a view that a scene script has put on the screen. The check below makes sure that
    // it really replaced the shelter camera's, or the test would prove nothing.
    QVBaseCameraSubcontroller* own = Camera->AddNewSubcontroller(0);
    Camera->SetCurrentSubcontroller(own, 0.0f, 0);
    ASSERT_NE(Camera->GetCurrentSubcontroller(), gOstrakShelterCameraController.GetSubcontroller());
    OstrakFlowStateDayBegin state;
    // The state is entered by hand, without a flow around it.
    TestSupport::Stderr([&state] { state.Enter(); });
    EXPECT_FALSE(state.IsLookOnly());
    EXPECT_EQ(Camera->GetCurrentSubcontroller(), gOstrakShelterCameraController.GetSubcontroller());
}

TEST_F(DayBeginGlideTest, ASkipCountsFromStepSixAndEndsTheLastWait)
{
    GameInput& input = *gGame.Input;
    // The input frame stays open after the touch begins, so that the Tick that follows sees it as
    // new. Each tap needs its untap afterwards, with the same touch id.
    auto tap = [&input]() {
        input.BeginInputFrame();
        input.OnTapBegan(91, 0.5f, 0.5f);
    };
    auto untap = [&input]() {
        input.OnTapEnded(91, 0.5f, 0.5f);
        input.EndInputFrame();
        // An extra empty frame lets the ended touch drop out, so it cannot count as a second tap
        // for the next Tick.
        input.BeginInputFrame();
        input.EndInputFrame();
    };
    SteppedDayBegin state;
    state.SetStep(5);
    tap();
    state.Tick();
    untap();
    // The same tap that skips in step 7 is ignored in step 5. The state still moves on, as there
    // is no returning scavenger to wait for.
    EXPECT_FALSE(state.GetSkipRequested());
    EXPECT_EQ(state.GetStep(), 6);

    // The camera still moves: step 7 waits until the player skips.
    state.SetStep(7);
    // A move of 30 s cannot end by itself here, as no time is added. Only the skip can lead out of
    // step 7.
    gOstrakShelterCameraController.FocusOnPoint(Vector(10.0f, 0.0f, 5.0f, 1.0f), 30.0f);
    ASSERT_TRUE(gOstrakShelterCameraController.GetIsFocusAnimating());
    TestSupport::Stderr([&state] { state.Tick(); });
    EXPECT_EQ(state.GetStep(), 7);
    tap();
    TestSupport::Stderr([&state] { state.Tick(); });
    untap();
    EXPECT_TRUE(state.GetSkipRequested());
    EXPECT_EQ(state.GetStep(), 8);
    EXPECT_FALSE(state.IsDuringIntro());
}
}  // namespace

// However close the homecoming glide (or the player's zoom) left the camera,
// a morning after the first opens on the whole shelter: the default zoom
// over the scene's camera centre, moved to at once when the player skips.
TEST_F(DayBeginGlideTest, ALaterMorningOpensOnTheWholeShelter)
{
    GameInput& input = *gGame.Input;
    // The fixture does not save the day, so the test puts it back itself.
    const uint32_t savedDay = gOstrakGlobalState.CurrentDay;
    gOstrakGlobalState.CurrentDay = 2;
    Place("CameraCenter", Vector(20.0f, 0.0f, -3.0f, 1.0f));
    OstrakShelterCameraController& camera = gOstrakShelterCameraController;
    camera.Reset();
    // The default zoom is read right after the reset. It has to differ from 1, the zoom a glide
    // ends with, or the later comparison could not tell the two apart.
    const float wholeShelterZoom = camera.GetZoom();
    ASSERT_LT(wholeShelterZoom, 1.0f);
    for (const bool skipped : {false, true})
    {
        SteppedDayBegin state;
        state.BeginScavengerCameraGlide();
        // Leaves the camera at the marker with full zoom, the closest starting point for the move.
        state.EndScavengerCameraGlide(true);
        ASSERT_FLOAT_EQ(camera.GetZoom(), 1.0f);
        // Steps 0 to 5 are passed over, as only the tick that handles step 6 sets the morning's
        // view.
        state.SetStep(6);
        state.AddTime(1.0f, 1.0f);
        input.BeginInputFrame();
        // The two rounds differ only in this touch. Frames are opened and closed in the same way
        // for both.
        if (skipped)
            input.OnTapBegan(91, 0.5f, 0.5f);
        TestSupport::Stderr([&state] { state.Tick(); });
        if (skipped)
            input.OnTapEnded(91, 0.5f, 0.5f);
        input.EndInputFrame();
        input.BeginInputFrame();
        input.EndInputFrame();
        EXPECT_EQ(state.GetStep(), 7) << skipped;
        // The zoom already reads as the default in both rounds. What the skip changes is the
        // position, which is taken at once instead of being animated.
        EXPECT_FLOAT_EQ(camera.GetZoom(), wholeShelterZoom) << skipped;
        EXPECT_EQ(camera.GetIsFocusAnimating(), !skipped);
        if (skipped)
        {
            // Height is left out, since only x and z are expected to follow the camera centre.
            EXPECT_FLOAT_EQ(camera.GetPosition().x, 20.0f);
            EXPECT_FLOAT_EQ(camera.GetPosition().z, -3.0f);
        }
        else
        {
            // The day waits for the move.
            state.AddTime(0.1f, 0.1f);
            TestSupport::Stderr([&state] { state.Tick(); });
            EXPECT_EQ(state.GetStep(), 7);
        }
        // Ends the move still running from the round without a skip, so the next one does not
        // start with it.
        camera.Reset();
    }
    gOstrakGlobalState.CurrentDay = savedDay;
}
