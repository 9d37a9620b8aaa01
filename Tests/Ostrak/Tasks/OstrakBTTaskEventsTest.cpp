// Diary events, visits, joining and shelter checks on characters of a small
// scene: the last-night window, the begin-visit and join tasks, the one
// claim per noise, the near-entity test's groups and dead entities, and the
// sample visitor's tree beginning its visit.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Engine/Framework/Game.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Tasks/MovementRequest.h"
#include "Ostrak/Tasks/OstrakBTTaskBuildingSearch.h"
#include "Ostrak/Flow/OstrakDateTime.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakDiaryEntry.h"
#include "Support/SampleDataTestSupport.h"
#include "Tests/Ostrak/Tasks/OstrakTaskFakes.h"
#include "Tests/Ostrak/Tasks/OstrakTaskFixture.h"

namespace
{
class OstrakBTTaskEventsTest : public TaskTest::TaskFixture
{
protected:
    void SetUp() override
    {
        TaskFixture::SetUp();
        SavedBegin = gOstrakMainParams.DayBeginHour;
        SavedEnd = gOstrakMainParams.DayEndHour;
        SavedDay = gOstrakCurrentDateTime.DayOfWar;
        gOstrakDiary.Clear();
    }
    void TearDown() override
    {
        gOstrakDiary.Clear();
        gOstrakMainParams.DayBeginHour = SavedBegin;
        gOstrakMainParams.DayEndHour = SavedEnd;
        gOstrakCurrentDateTime.DayOfWar = SavedDay;
        TaskFixture::TearDown();
    }
    // A death of the cause on the day at the hour.
    OstrakDiaryEntry* Died(const char* cause, uint32_t day, uint32_t hour)
    {
        auto* entry = new OstrakDiaryEntryDwellerDied();
        entry->DeathCause = NameString(cause);
        entry->Day = day;
        entry->Time = OstrakTime{hour, 0};
        gOstrakDiary.AddEntry(entry, true);
        return entry;
    }

    // Their tree templates outlive the trees made from them.
    TaskTest::Runner Others[2];
    uint32_t SavedBegin = 0;
    uint32_t SavedEnd = 0;
    uint32_t SavedDay = 0;
};

// Last night began at min(DayEndHour, 24) of the day before (day 0 on the
// first day); a sub-identifier must match where the kind has one.
TEST_F(OstrakBTTaskEventsTest, LastNightBeginsAtTheDayEndOfTheDayBefore)
{
    gOstrakMainParams.DayBeginHour = 6;
    gOstrakMainParams.DayEndHour = 20;
    BTTaskOstrakEntityCheckLastNightsEventDecorator lastNight;
    const NameString kind(OstrakDiaryEntryDwellerDied().GetKindName());
    lastNight.EventID = kind;
    struct Case
    {
        uint32_t today, entryDay, entryHour, dayEnd;
        bool counts;
    } cases[] = {
        {0, 0, 21, 20, true},   // the first day: from its end hour on
        {0, 0, 19, 20, false},
        {0, 0, 3, 20, true},    // the night after day 0
        {3, 2, 21, 20, true},
        {3, 2, 19, 20, false},
        {3, 1, 23, 20, false},
        {0, 0, 23, 30, false},  // the end hour counts as 24 at most
        {0, 0, 2, 30, true},
    };
    for (const Case& c : cases)
    {
        gOstrakDiary.Clear();
        gOstrakCurrentDateTime.DayOfWar = c.today;
        gOstrakMainParams.DayEndHour = c.dayEnd;
        Died("Hunger", c.entryDay, c.entryHour);
        EXPECT_EQ(lastNight.OnCheckCondition(&Context, 0) == BEHAVIOUR_SUCCESS, c.counts)
            << c.today << " " << c.entryDay << " " << c.entryHour << " " << c.dayEnd;
    }

    // The whole-game decorator sees every entry of the game (its days count
    // from 1); sub-identifiers filter.
    BTTaskOstrakEntityCheckEventDecorator ever;
    ever.EventID = kind;
    gOstrakDiary.Clear();
    EXPECT_EQ(ever.OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    ever.InvertCondition = true;
    EXPECT_EQ(ever.OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    ever.InvertCondition = false;
    Died("Hunger", 1, 7);
    EXPECT_EQ(ever.OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    ever.EventSubID = NameString("Cold");
    EXPECT_EQ(ever.OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    ever.EventSubID = NameString("Hunger");
    EXPECT_EQ(ever.OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    // A kind without sub-identifiers never matches one.
    auto* ended = new OstrakDiaryEntryWarEnded();
    ended->Day = 2;
    ended->Time = OstrakTime{9, 0};
    gOstrakDiary.AddEntry(ended, true);
    ever.EventID = NameString(ended->GetKindName());
    ever.EventSubID = NameString("");
    EXPECT_EQ(ever.OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    ever.EventSubID = NameString("Anything");
    EXPECT_EQ(ever.OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
}

// The begin-visit task takes the waiting tag off the visitor; the join task
// sends its event once per run.
TEST_F(OstrakBTTaskEventsTest, BeginVisitAndJoinShelter)
{
    Character->AddTag(NameString("VisitWaitingForBegin"));
    Run(new BTTaskOstrakEntityBeginVisit(), false);
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_SUCCESS);
    EXPECT_FALSE(Character->HasTag(NameString("VisitWaitingForBegin")));

    auto* listener = new TaskTest::Fake({OSTRAK_EVENT_JOINSHELTER}, nullptr);
    Character->GetHost().AddComponent(listener);
    BTTaskOstrakEntityJoinShelter join;
    EXPECT_EQ(join.OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(listener->Count[OSTRAK_EVENT_JOINSHELTER], 1);
}

// The first character to start its branch claims the place; a second one
// heading within Range fails until the first branch ends, aborted or not.
TEST_F(OstrakBTTaskEventsTest, TheFirstClaimOfANoiseBlocksTheSecond)
{
    OstrakGameEntity* second = MakeCharacter("Second", 5.0f);
    auto place = [](OstrakGameEntity* who, const char* name, float x) {
        who->GetBlackboard().GetDestination(NameString(name))->Transform.LoadTranslation(Vector(x, 0, 0, 1));
    };
    for (bool abort : {false, true})
    {
        auto* first = new BTTaskOstrakEntityCheckNoiseDecorator();
        first->Range = 2.0f;
        Run(first, true);
        TaskTest::Runner& other = Others[abort ? 1 : 0];
        auto* secondNode = new BTTaskOstrakEntityCheckNoiseDecorator();
        secondNode->Range = 2.0f;
        ASSERT_TRUE(secondNode->AddChild(new TaskTest::Hold()));
        other.Start(second, secondNode);

        place(Character, "ConditionGoToDestination", 10.0f);
        place(Character, "GoToDestination", 10.0f);
        place(second, "ConditionGoToDestination", 11.5f);
        EXPECT_EQ(secondNode->OnCheckCondition(&other.Context, 0), BEHAVIOUR_SUCCESS);
        EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_RUNNING);
        EXPECT_EQ(secondNode->OnCheckCondition(&other.Context, 0), BEHAVIOUR_FAILURE);
        place(second, "ConditionGoToDestination", 12.5f);  // farther than Range
        EXPECT_EQ(secondNode->OnCheckCondition(&other.Context, 0), BEHAVIOUR_SUCCESS);
        place(second, "ConditionGoToDestination", 11.5f);
        if (abort)
        {
            Record.ReleaseContext(&Context);
            Record.Root = nullptr;
            delete first;
        }
        else
        {
            Child->Result = BEHAVIOUR_SUCCESS;
            EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_SUCCESS);
            Record.ReleaseContext(&Context);
            Record.Root = nullptr;
            delete first;
        }
        EXPECT_EQ(secondNode->OnCheckCondition(&other.Context, 0), BEHAVIOUR_SUCCESS) << abort;
        other.Stop();
    }
}

// Items near me count when they are dwellers or enemies (mask 6), alive and
// not me, and hold one of the accepted values.
TEST_F(OstrakBTTaskEventsTest, NearEntitiesCountOnlyLivingCharacters)
{
    BTTaskOstrakEntityCheckNearEntitiesDecorator near;
    near.Range = 2.0f;
    near.ValueName = NameString("Mood");
    near.AcceptedValues.Add(NameString("Angry"));
    OstrakItemEntity* neighbour = MakeItem("Neighbour", 1.0f);
    *neighbour->GetBlackboard().GetNameString(NameString("Mood")) = NameString("Angry");
    struct Case
    {
        uint32_t group;
        bool dead;
        float x;
        bool counts;
    } cases[] = {
        {OSTRAK_GROUP_ITEM | OSTRAK_GROUP_DWELLER, false, 1.0f, true},
        {OSTRAK_GROUP_ITEM | OSTRAK_GROUP_ENEMY, false, 1.0f, true},
        {OSTRAK_GROUP_ITEM, false, 1.0f, false},
        {OSTRAK_GROUP_ITEM | OSTRAK_GROUP_DWELLER, true, 1.0f, false},
        {OSTRAK_GROUP_ITEM | OSTRAK_GROUP_DWELLER, false, 4.0f, false},
    };
    const uint32_t others = neighbour->GetGroup() & ~uint32_t(OSTRAK_GROUP_ITEM | OSTRAK_GROUP_DWELLER | OSTRAK_GROUP_ENEMY);
    for (const Case& c : cases)
    {
        neighbour->SetGroup(others | c.group);
        neighbour->Dead = c.dead;
        neighbour->SetGlobalPosition(Vector(c.x, 0, 0, 1));
        EXPECT_EQ(near.OnCheckCondition(&Context, 0) == BEHAVIOUR_SUCCESS, c.counts) << c.group << c.dead << c.x;
    }
    // A value not accepted does not count; inverted, the answer turns.
    neighbour->SetGroup(others | OSTRAK_GROUP_ITEM | OSTRAK_GROUP_DWELLER);
    neighbour->Dead = false;
    neighbour->SetGlobalPosition(Vector(1, 0, 0, 1));
    *neighbour->GetBlackboard().GetNameString(NameString("Mood")) = NameString("Calm");
    EXPECT_EQ(near.OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    near.InvertCondition = true;
    EXPECT_EQ(near.OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
}
// Selection, shared groups, a search the target is in, and combat mode for
// every dweller.
TEST_F(OstrakBTTaskEventsTest, SelectionGroupsSearchesAndCombatMode)
{
    OstrakGameEntity* other = MakeCharacter("Other", 4.0f);
    BTTaskOstrakEntityIsSelectedDecorator selected;
    gOstrakGameDelegate.GetFocusData()->SetSelected(Character);
    EXPECT_EQ(selected.OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    selected.CheckTarget = true;
    EXPECT_EQ(selected.OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);  // no target
    SetTarget("ConditionAttackTarget", other);
    EXPECT_EQ(selected.OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    selected.InvertCondition = true;
    EXPECT_EQ(selected.OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    gOstrakGameDelegate.GetFocusData()->SetSelected(nullptr);

    // Groups come from each side's personal information.
    auto groups = [](OstrakGameEntity* who, std::vector<const char*> tags) {
        who->GetHost().AddComponent(new TaskTest::Fake({OSTRAK_EVENT_GETPERSONALINFO}, [tags](uint32_t, void* data) {
            for (const char* tag : tags)
                static_cast<OstrakPersonalInfo*>(data)->GroupTags.Add(NameString(tag));
        }));
    };
    groups(Character, {"Family", "Guards"});
    groups(other, {"Traders"});
    BTTaskOstrakEntityTargetHasTheSameGroupDecorator same;
    EXPECT_EQ(same.OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    groups(other, {"Guards"});
    EXPECT_EQ(same.OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);

    // The target searches a building; I never joined that search.
    BTTaskOstrakEntityCheckIfTargetIsDuringLookupDecorator lookup;
    EXPECT_EQ(lookup.OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    LevelSearchRecord* search = LevelSearchRegistry::GetOrCreate(Vector(0, 0, 0, 1));
    ASSERT_NE(search, nullptr);
    const int32_t id = search->Id;
    LevelSearchRegistry::Join(id, other);
    EXPECT_EQ(lookup.OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    LevelSearchRegistry::Join(id, Character);
    EXPECT_EQ(lookup.OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    LevelSearchRegistry::Remove(id);

    // Combat mode: every dweller of the scene hears {Enable, 1}.
    std::vector<std::pair<bool, bool>> heard;
    for (OstrakGameEntity* dweller : {Character, other})
    {
        gOstrakScene->AddDweller(dweller);
        dweller->GetHost().AddComponent(new TaskTest::Fake({OSTRAK_EVENT_SETCOMBATMODE}, [&heard](uint32_t, void* data) {
            const auto* request = static_cast<const OstrakCombatModeRequest*>(data);
            heard.push_back({request->Mode, request->Flag});
        }));
    }
    BTTaskOstrakEntityEnableCombatMode combat;
    combat.Enable = false;
    EXPECT_EQ(combat.OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(heard, (std::vector<std::pair<bool, bool>>{{false, true}, {false, true}}));
}

}  // namespace

#ifdef BRENIL_SAMPLE_DATA_DIR

namespace
{
// The sample's trees run on a character of the small scene.
class OstrakSampleTreesOnACharacterTest : public TaskTest::TaskFixture
{
protected:
    void SetUp() override
    {
        // The sample's managers first: starting them renews the scene.
        ASSERT_TRUE(TestSupport::MountSampleContainers());
        TestSupport::StartSampleManagers();
        TaskFixture::SetUp();
        gGame.GameplayTimer.Reset();
    }
    void TearDown() override
    {
        TaskFixture::TearDown();
        TestSupport::StopSampleManagers();
    }
};

// The sample visitor's "Visitor" tree waits a moment at the door, then
// begins the visit: the waiting tag goes, and the tree has nothing more
// to do.
TEST_F(OstrakSampleTreesOnACharacterTest, TheVisitorBeginsItsVisitAtTheDoor)
{
    Character->AddTag(NameString("VisitWaitingForBegin"));
    Entity* created = gEntityManager.CreateEntityInGame("AI/SampleCharacter", Character, Matrix::ONE, 0);
    ASSERT_NE(created, nullptr);
    auto* tree = static_cast<BehaviourTreeEntity*>(created);
    tree->SetTree("Visitor");
    ASSERT_TRUE(tree->HasTree());
    int steps = 0;
    while (Character->HasTag(NameString("VisitWaitingForBegin")) && steps < 100)
    {
        gGame.GameplayTimer.Tick(0.1f);
        EXPECT_EQ(tree->Tick(), Character->HasTag(NameString("VisitWaitingForBegin")) ? BEHAVIOUR_RUNNING
                                                                                       : BEHAVIOUR_SUCCESS);
        ++steps;
    }
    EXPECT_FALSE(Character->HasTag(NameString("VisitWaitingForBegin")));
    EXPECT_GE(steps, 14);  // about two seconds at the door first
    EXPECT_LE(steps, 26);
    EXPECT_EQ(tree->Tick(), BEHAVIOUR_FAILURE);
}

// The sample child's "Child" tree, without a protector, runs to the adult
// he has most points with.
TEST_F(OstrakSampleTreesOnACharacterTest, TheChildRunsToTheAdultHeHasMostPointsWith)
{
    Character->AddTag(NameString("Kid"));
    OstrakGameEntity* first = MakeCharacter("First", 5.0f);
    OstrakGameEntity* second = MakeCharacter("Second", 9.0f);
    for (OstrakGameEntity* dweller : {Character, first, second})
        gOstrakScene->AddDweller(dweller);
    std::vector<MovementRequest> sent;
    Character->GetHost().AddComponent(new TaskTest::Fake(
        {OSTRAK_EVENT_GETCHILDINTERACTIONPOINTS, OSTRAK_EVENT_GOTOCELL}, [&](uint32_t e, void* data) {
            if (e == OSTRAK_EVENT_GOTOCELL)
                sent.push_back(*static_cast<MovementRequest*>(data));
            else if (static_cast<OstrakChildInteractionPoints*>(data)->Dweller == second)
                static_cast<OstrakChildInteractionPoints*>(data)->Points = 2.0f;
        }));
    auto* tree = static_cast<BehaviourTreeEntity*>(
        gEntityManager.CreateEntityInGame("AI/SampleCharacter", Character, Matrix::ONE, 0));
    ASSERT_NE(tree, nullptr);
    tree->SetTree("Child");
    gGame.GameplayTimer.Tick(0.1f);
    tree->Tick();
    ASSERT_FALSE(sent.empty());
    EXPECT_FLOAT_EQ(sent[0].Destination.v[3].x, 9.0f);
    EXPECT_EQ(sent[0].MoveMode, 1);  // he runs
    EXPECT_EQ(Board().GetTarget(NameString("AttackTarget"))->Target.Get(), second);
}
}  // namespace
#endif
