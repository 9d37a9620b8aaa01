// Children and their protectors: points and the protector bond, the loss of
// the protector found at a day begin (also when the trauma system sent the
// protector away), mourning and the new protector, the protector query of a
// mourning child, teaching, the good-morale achievement and the scene-play
// counters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Core/RTTIProperty.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Entities/OstrakGameEntityTemplate.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakAchievementTracker.h"
#include "Ostrak/Psyche/OstrakChildPlayComponent.h"
#include "Ostrak/Psyche/OstrakTraumaSystem.h"
#include "Ostrak/Visits/OstrakDiaryEntry.h"
#include "Support/TestFiles.h"
#include "Tests/Ostrak/Psyche/OstrakPsycheTestSupport.h"

namespace
{
using namespace PsycheTest;

// Diary kinds of the child's entries.
const int END_OF_MOURNING = 39;
const int CHILD_LEFT_ALONE = 41;
const int CHILD_LONELY = 42;

// Fixture around one child and any number of adults. Tests drive the child by sending events to
// its host, as the helpers below do, then read the component, the adults, the diary and the
// achievements.
class OstrakChildComponentTest : public PsycheWorld
{
protected:
    void SetUp() override
    {
        PsycheWorld::SetUp();
        OstrakEmotionalInfluenceConfig& c = gOstrakEmotionalInfluenceConfig;
        // The configuration is global and outlives the test, so what is changed here is copied
        // first and put back in TearDown.
        SavedInteractions = c.Interactions;
        SavedDaysToNewProtector = c.DaysToNewProtector;
        SavedItems = gOstrakItemConfig.Entries;
        c.Interactions.Clear();
        // The sums in the tests rest on these two values: Talk gives 5 points and Hug 20, before
        // the adult's multiplier.
        AddInteraction("Talk", 5.0f);
        AddInteraction("Hug", 20.0f);
        // Mourning lasts until the day counter, which starts at 0, reaches 2.
        c.DaysToNewProtector = 2;
        // Starting from no items lets the teaching test know exactly which ones the child can
        // still learn.
        gOstrakItemConfig.Entries.Clear();
        // The tracker may already be filled by someone else. Only a tracker filled here is cleared
        // in TearDown.
        OwnTracker = gOstrakAchievementTracker.GetCount() == 0;
        if (OwnTracker)
        {
            // Keeps what Init logs out of the test output.
            testing::internal::CaptureStderr();
            gOstrakAchievementTracker.Init();
            testing::internal::GetCapturedStderr();
        }
    }
    void TearDown() override
    {
        if (OwnTracker)
            gOstrakAchievementTracker.Clear();
        gOstrakItemConfig.Entries = SavedItems;
        gOstrakEmotionalInfluenceConfig.Interactions = SavedInteractions;
        gOstrakEmotionalInfluenceConfig.DaysToNewProtector = SavedDaysToNewProtector;
        // The base goes last, the reverse of SetUp.
        PsycheWorld::TearDown();
    }

    static void AddInteraction(const char* name, float points)
    {
        OstrakChildInteractionData record;
        record.InteractionName = NameString(name);
        record.InteractionPoints = points;
        gOstrakEmotionalInfluenceConfig.Interactions.Add(record);
    }
    // Adds a child and makes it the current Kid. The helpers that send events or read the
    // blackboard go through Kid, so after a second call they address the new child and no longer
    // the first one.
    OstrakChildComponent* AddChild(const char* name, float threshold = 0.0f)
    {
        OstrakItemEntity* kid = AddDweller(DwellerSpec(name, {}, true));
        auto* config = new OstrakChildComponentConfig();
        config->ProtectorInteractionPointsThreshold = threshold;
        // Configs keeps the configuration alive, since the component goes on referring to it
        // through GetChildConfig.
        Configs.emplace_back(config);
        Kid = kid;
        kid->GetHost().AddComponent(config->CreateComponent());
        // The component is fetched from the host by its class name, which is what makes the cast
        // valid.
        return static_cast<OstrakChildComponent*>(
            kid->GetHost().FindComponentByClassName(NameString("OstrakChildComponent"), false));
    }
    // The multiplier scales the points an interaction earns: with 2.0, a Talk of 5 counts as 10.
    OstrakItemEntity* AddAdult(const char* name, float multiplier = 1.0f, bool female = false)
    {
        OstrakItemEntity* adult = AddDweller(DwellerSpec(name, {}, false, female));
        auto* config = new OstrakChildProtectorComponentConfig();
        config->ChildInteractionPointsMultiplier = multiplier;
        Configs.emplace_back(config);
        adult->GetHost().AddComponent(config->CreateComponent());
        return adult;
    }
    // Asks the adult's side of the bond. If nothing fills in the record, the GUID stays zero,
    // which the tests read as "no child".
    static SimpleGUID ChildOf(OstrakGameEntity* adult)
    {
        OstrakChildInfo record;
        adult->GetHost().SendEvent(OSTRAK_EVENT_GETCHILD, &record, true);
        return record.ChildGUID;
    }
    void Interact(OstrakGameEntity* adult, const char* name)
    {
        OstrakChildInteraction record;
        record.Adult = adult;
        record.InteractionName = NameString(name);
        Kid->GetHost().SendEvent(OSTRAK_EVENT_ADDCHILDINTERACTIONPOINTS, &record, true);
    }
    // Tells an adult who is no candidate (-1) from a candidate who has 0 points.
    float Points(OstrakGameEntity* adult)
    {
        OstrakChildInteractionPoints query;
        query.Dweller = adult;
        query.Points = -1.0f;  // stays when the adult earned nothing
        Kid->GetHost().SendEvent(OSTRAK_EVENT_GETCHILDINTERACTIONPOINTS, &query, true);
        return query.Points;
    }
    OstrakChildProtectorInfo Protector()
    {
        OstrakChildProtectorInfo info;
        Kid->GetHost().SendEvent(OSTRAK_EVENT_GETCHILDPROTECTOR, &info, true);
        return info;
    }
    // An id the tracker does not know also reads as locked, so a misspelt id would satisfy an
    // EXPECT_FALSE.
    static bool Unlocked(const char* id)
    {
        const OstrakAchievement* a = gOstrakAchievementTracker.Find(NameString(id));
        return a && a->Unlocked;
    }
    // The clock is set first so that the handlers already see the new day. Only Kid gets the
    // event; the adults are not told.
    void DayBegin(uint32_t day)
    {
        SetClock(day, 7);
        Kid->GetHost().SendEvent(OSTRAK_EVENT_DAYBEGIN, nullptr, true);
    }
    // The default of -99 keeps "never written" apart from -1, the value for a child that is not
    // mourning.
    int32_t Board() { return Kid->GetBlackboard().GetInt(NameString("DaysSinceParentDeath"), -99); }
    // Counts over the whole diary, whichever dweller the entries belong to.
    static int CountKind(int kind)
    {
        int n = 0;
        for (int i = 0; i < gOstrakDiary.GetEntryCount(); ++i)
            n += gOstrakDiary.GetEntry(i)->GetKind() == kind ? 1 : 0;
        return n;
    }

    OstrakItemEntity* Kid = nullptr;
    bool OwnTracker = false;
    DynArray<OstrakChildInteractionData> SavedInteractions;
    int32_t SavedDaysToNewProtector = 0;
    DynArray<OstrakItemElementConfig> SavedItems;
};

TEST_F(OstrakChildComponentTest, FirstKnownInteractionBindsTheProtectorForLife)
{
    // The threshold is the default 0, so the first points of any worth can bind a protector.
    OstrakChildComponent* child = AddChild("Kim");
    OstrakItemEntity* ann = AddAdult("Ann", 2.0f, true);
    OstrakItemEntity* bob = AddAdult("Bob");
    EXPECT_EQ(Board(), -1);

    // An interaction the configuration does not know: a candidate at 0 points.
    Interact(bob, "Tickle");
    EXPECT_EQ(Points(bob), 0.0f);
    // Bob stands at 0 points against a threshold of 0 and is still not bound: a total of zero is
    // not enough.
    EXPECT_TRUE(child->CurrentProtector.IsZero());
    EXPECT_EQ(Points(ann), -1.0f);

    testing::internal::CaptureStderr();
    // 5 points times Ann's multiplier of 2 gives the 10.000000 looked for in the log.
    Interact(ann, "Talk");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("CHILD: NEW POINTS: 10.000000"), std::string::npos) << log;
    EXPECT_NE(log.find("CHILD: GAINED PROTECTOR"), std::string::npos) << log;
    // The bond is recorded in four places that must agree: the child's component, the adult's
    // component, and the diary records of both characters.
    EXPECT_EQ(child->CurrentProtector, ann->GetGUID());
    EXPECT_EQ(ChildOf(ann), Kid->GetGUID());
    EXPECT_TRUE(ChildOf(bob).IsZero());
    // Must stop the test on failure, because the next line dereferences the result.
    ASSERT_NE(gOstrakDiary.FindCharacterByGuid(Kid->GetGUID()), nullptr);
    const OstrakPersonalInfo& kidRecord = *gOstrakDiary.FindCharacterByGuid(Kid->GetGUID());
    ASSERT_EQ(kidRecord.ProtectorsGUIDs.Size(), 1);
    EXPECT_EQ(kidRecord.ProtectorsGUIDs[0], ann->GetGUID());
    EXPECT_EQ(gOstrakDiary.FindCharacterByGuid(ann->GetGUID())->ChildGUID, Kid->GetGUID());
    // A bond earned through points unlocks this; one taken from the template does not, as the
    // initial protector test shows.
    EXPECT_TRUE(Unlocked("BOND_FOR_LIFE"));

    // The query names the protector; a second adult only gathers points.
    OstrakChildProtectorInfo info = Protector();
    EXPECT_EQ(info.Protector, ann);
    EXPECT_EQ(info.Female, 1);
    EXPECT_EQ(info.ProtectorGUID, ann->GetGUID());
    EXPECT_GT(info.DisplayName.Size(), 0);
    // Bob goes from 0 to 20 points, well over the threshold, but a living protector is not
    // replaced and the history does not grow.
    Interact(bob, "Hug");
    EXPECT_EQ(Points(bob), 20.0f);
    EXPECT_EQ(child->CurrentProtector, ann->GetGUID());
    EXPECT_EQ(child->ProtectorsHistory.Size(), 1);

    OstrakWasEverProtectorInfo ever;
    ever.CharacterGUID = ann->GetGUID();
    Kid->GetHost().SendEvent(OSTRAK_EVENT_WASEVERPROTECTOR, &ever, true);
    EXPECT_TRUE(ever.Answer);
}

TEST_F(OstrakChildComponentTest, DeadProtectorIsMournedUntilTheBestCandidateTakesOver)
{
    OstrakChildComponent* child = AddChild("Kim", 10.0f);
    OstrakItemEntity* ann = AddAdult("Ann", 1.0f, true);
    OstrakItemEntity* bob = AddAdult("Bob");
    OstrakItemEntity* cid = AddAdult("Cid");
    // 20 points against a threshold of 10 binds Ann at once, so what the others earn afterwards
    // only makes them candidates.
    Interact(ann, "Hug");
    ASSERT_EQ(child->CurrentProtector, ann->GetGUID());
    Interact(bob, "Talk");   // 5: below the threshold
    Interact(cid, "Talk");
    Interact(cid, "Talk");   // 10: just enough
    Interact(bob, "Talk");   // 10 as well, but later in the list

    // A day begin with Ann alive changes nothing; the counter stays at -1.
    DayBegin(2);
    EXPECT_EQ(child->DaysSinceParentDeath, -1);
    SetClock(2, 22);
    // The test leaves Ann's entity in the scene. Her death is told through this entry, and the
    // child notices it at the next day begin, not at this call.
    gOstrakDiary.LogDwellerDied(ann, NameString("Hunger"), 0);
    testing::internal::CaptureStderr();
    DayBegin(3);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("CHILD: LOST PROTECTOR"), std::string::npos);
    EXPECT_TRUE(child->CurrentProtector.IsZero());
    EXPECT_TRUE(child->InMourning);
    // The counter moves from -1 to 0 on the day the loss is found, and the blackboard carries the
    // same value.
    EXPECT_EQ(child->DaysSinceParentDeath, 0);
    EXPECT_EQ(Board(), 0);

    // While mourning the query gives the last protector's names, no entity,
    // and points make no protector.
    OstrakChildProtectorInfo info = Protector();
    EXPECT_EQ(info.Protector, nullptr);
    EXPECT_EQ(info.Female, 1);
    EXPECT_GT(info.DisplayName.Size(), 0);
    EXPECT_TRUE(info.ProtectorGUID.IsZero());
    // Points still add up during mourning. Bob goes from 10 to 55 (20 + 5 + 20) and Cid from 10 to
    // 70 (three times 20). Both are far over the threshold of 10, and still neither is bound.
    Interact(bob, "Hug");
    Interact(bob, "Talk");
    Interact(bob, "Hug");  // Bob 55
    Interact(cid, "Hug");
    Interact(cid, "Hug");
    Interact(cid, "Hug");  // Cid 70
    EXPECT_TRUE(child->CurrentProtector.IsZero());

    // The counter reads 1, below the 2 configured days, so the mourning goes on.
    DayBegin(4);
    EXPECT_EQ(child->DaysSinceParentDeath, 1);
    EXPECT_EQ(CountKind(END_OF_MOURNING), 0);
    // The counter reaches 2: the end of mourning is written, and Cid with 70 points is chosen over
    // Bob with 55, although Bob became a candidate first. Gaining a protector sets the counter
    // back to -1.
    DayBegin(5);
    EXPECT_EQ(child->DaysSinceParentDeath, -1);
    EXPECT_EQ(Board(), -1);
    EXPECT_FALSE(child->InMourning);
    EXPECT_EQ(child->CurrentProtector, cid->GetGUID());
    EXPECT_EQ(ChildOf(cid), Kid->GetGUID());
    ASSERT_EQ(child->ProtectorsHistory.Size(), 2);
    ASSERT_EQ(CountKind(END_OF_MOURNING), 1);
    const OstrakDiaryEntry* mourning = gOstrakDiary.GetEntry(gOstrakDiary.GetEntryCount() - 1);
    ASSERT_EQ(mourning->GetKind(), END_OF_MOURNING);
    // The entry is filed under the lost protector, not under the child or the successor.
    EXPECT_EQ(mourning->DwellerGuid, ann->GetGUID());
}

// The protector sent away by the trauma system is found lost as well; the
// child with nobody above the threshold goes on mourning.
TEST_F(OstrakChildComponentTest, ProtectorWhoLeftTheShelterIsLost)
{
    OstrakChildComponent* child = AddChild("Kim", 10.0f);
    OstrakItemEntity* ann = AddAdult("Ann");
    Interact(ann, "Hug");
    ASSERT_EQ(child->CurrentProtector, ann->GetGUID());
    testing::internal::CaptureStderr();
    // Removes Ann from the scene without a death being logged; the count drops from two to one.
    gOstrakTraumaSystem.ApplyEffect(ann, OSTRAK_TRAUMA_LEFTSHELTER);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(gOstrakScene->GetDwellerCount(), 1);
    DayBegin(2);
    EXPECT_EQ(child->DaysSinceParentDeath, 0);
    // Days 3 and 4 take the counter to 1 and 2. At 2 the mourning ends, but there is no candidate
    // to bind, so the counter keeps running instead of returning to -1.
    DayBegin(3);
    DayBegin(4);
    EXPECT_EQ(child->DaysSinceParentDeath, 2);
    EXPECT_FALSE(child->InMourning);  // the end of mourning is written once
    EXPECT_TRUE(child->CurrentProtector.IsZero());
    DayBegin(5);
    EXPECT_EQ(child->DaysSinceParentDeath, 3);
    // The counter is past the limit on day 5 too, so only the cleared InMourning flag keeps a
    // second entry from being written.
    EXPECT_EQ(CountKind(END_OF_MOURNING), 1);
}

// A child leaving the shelter takes its protector along, even when another
// adult has more points; a mourning child takes the adult with most points.
TEST_F(OstrakChildComponentTest, LeavingChildTakesItsProtectorOrItsBestFriend)
{
    // Sends the current Kid away and returns the name of the one who went along. The old entry
    // count is the index of the first entry written by the effect. An entry of another type or
    // effect gives "?", which matches no expected name.
    auto companionOfLeaving = [this] {
        const int before = gOstrakDiary.GetEntryCount();
        testing::internal::CaptureStderr();
        gOstrakTraumaSystem.ApplyEffect(Kid, OSTRAK_TRAUMA_CHILDLEFT);
        testing::internal::GetCapturedStderr();
        const auto* left = dynamic_cast<const OstrakDiaryEntryTraumaEffect*>(gOstrakDiary.GetEntry(before));
        return left && left->TraumaEffectId == OSTRAK_TRAUMA_CHILDLEFT ? std::string(left->OtherDwellerName.GetTextSafe())
                                                                      : std::string("?");
    };
    AddChild("Kim", 10.0f);
    OstrakItemEntity* ann = AddAdult("Ann");
    OstrakItemEntity* bob = AddAdult("Bob");
    // Ann is bound by this first Hug. Bob then collects 40 points to her 20, and Ann must still be
    // the one who leaves.
    Interact(ann, "Hug");
    Interact(bob, "Hug");
    Interact(bob, "Hug");
    EXPECT_EQ(companionOfLeaving(), "Ann");
    // Kim and Ann are both gone from the scene, which leaves Bob.
    EXPECT_EQ(gOstrakScene->GetDwellerCount(), 1);
    EXPECT_EQ(gOstrakScene->GetDweller(0), bob);

    // Kid is now Lou, and so the lambda above acts on Lou from here on.
    OstrakChildComponent* lou = AddChild("Lou", 10.0f);
    OstrakItemEntity* cid = AddAdult("Cid");
    // Cid is bound with 20 points. Bob then earns 25 with Lou (5 + 20); the 40 he had with Kim do
    // not count here.
    Interact(cid, "Hug");
    Interact(bob, "Talk");
    Interact(bob, "Hug");
    // Sets the state of mourning by hand, without a death and a day begin. With no protector to
    // follow, Bob's 25 points win over Cid's 20.
    lou->CurrentProtector = SimpleGUID();  // lost: mourning
    lou->DaysSinceParentDeath = 0;
    EXPECT_EQ(companionOfLeaving(), "Bob");
    ASSERT_EQ(gOstrakScene->GetDwellerCount(), 1);
    EXPECT_EQ(gOstrakScene->GetDweller(0), cid);
}

TEST_F(OstrakChildComponentTest, InitialProtectorComesFromTheTemplateOnTheFirstDayBegin)
{
    // Added before the child so that Ann is dweller 0, the one addressed below.
    AddAdult("Ann");
    OstrakChildComponent* child = AddChild("Kim");
    // Writing through the cast is allowed because AddChild created the object as non-const.
    auto* config = const_cast<OstrakChildComponentConfig*>(child->GetChildConfig());
    config->InitialProtectorTemplateName = NameString("Chars/Nobody");
    DayBegin(1);
    // The flag is set even though nobody matched: the search counts as done, not as successful.
    EXPECT_TRUE(child->InitialParentFound);
    EXPECT_TRUE(child->CurrentProtector.IsZero());

    // Allows the search to run again, as the flag was set by the first day begin.
    child->InitialParentFound = false;
    config->InitialProtectorTemplateName = NameString(gOstrakScene->GetDweller(0)->GetTemplateFullName(false));
    DayBegin(1);
    EXPECT_EQ(child->CurrentProtector, gOstrakScene->GetDweller(0)->GetGUID());
    EXPECT_EQ(ChildOf(gOstrakScene->GetDweller(0)), Kid->GetGUID());
    // The protector given by the template was not earned by points, so the achievement stays
    // locked.
    EXPECT_FALSE(Unlocked("BOND_FOR_LIFE"));
}

// Teaching CookedFood adds CookedFood2 as well. The achievement comes once no teachable item in
// the configuration is left: here Toy and CookedFood2.
TEST_F(OstrakChildComponentTest, TeachingCookedFoodTeachesBothAndTheSchoolEndsWithTheLastItem)
{
    AddChild("Kim");
    OstrakItemElementConfig item;
    item.Name = NameString("Toy");
    item.ChildCanBeTaught = true;
    // The same record is added twice with only the name changed, so both entries are teachable.
    gOstrakItemConfig.Entries.Add(item);
    item.Name = NameString("CookedFood2");
    gOstrakItemConfig.Entries.Add(item);
    auto taught = [this](const char* name) {
        OstrakTaughtToCraftInfo query;
        query.ItemName = NameString(name);
        Kid->GetHost().SendEvent(OSTRAK_EVENT_ISTAUGHTTOCRAFTCRAFTING, &query, true);
        return query.Taught;
    };
    // The steps build on one another, since the child keeps what it has learnt. Known is the full
    // list after the step, in the order of learning.
    const struct
    {
        const char* Teach;
        std::vector<const char*> Known;
        bool School;
    } steps[] = {
        {"CookedFood", {"CookedFood", "CookedFood2"}, false},
        {"CookedFood2", {"CookedFood", "CookedFood2"}, false},  // nothing new
        {"Toy", {"CookedFood", "CookedFood2", "Toy"}, true},
    };
    for (const auto& step : steps)
    {
        // The event takes a pointer to the name, so it needs a variable that lives through the
        // call.
        NameString name(step.Teach);
        Kid->GetHost().SendEvent(OSTRAK_EVENT_TEACHCRAFTING, &name, true);
        auto* child = static_cast<OstrakChildComponent*>(
            Kid->GetHost().FindComponentByClassName(NameString("OstrakChildComponent"), false));
        // Checked before the loop indexes the array. In the second step the size must stay at 2,
        // which shows that a repeated lesson adds no duplicate.
        ASSERT_EQ(child->ItemsCanCraft.Size(), static_cast<int>(step.Known.size())) << step.Teach;
        for (size_t i = 0; i < step.Known.size(); ++i)
        {
            EXPECT_STREQ(child->ItemsCanCraft[static_cast<int>(i)].GetTextSafe(), step.Known[i]);
            EXPECT_TRUE(taught(step.Known[i]));
        }
        EXPECT_EQ(Unlocked("THE_SCHOOL_OF_LIFE"), step.School) << step.Teach;
    }
    EXPECT_FALSE(taught("Snow"));
}

// A period counts as good only if no update during it saw bad morale, and three good periods in a
// row are needed.
TEST_F(OstrakChildComponentTest, BetterDaysNeedThreeGoodEndsInARow)
{
    AddChild("Kim");
    // Level 1 counts as good here and level 2 as bad.
    auto setMorale = [this](int32_t level) { Kid->SetParameterValue(NameString("Morale"), level, 0.0f); };
    auto tick = [this] { Kid->GetHost().SendEvent(OSTRAK_EVENT_UPDATE, nullptr, true); };
    auto end = [this] { Kid->GetHost().SendEvent(OSTRAK_EVENT_ONENDDAYORNIGHT, nullptr, true); };
    setMorale(1);
    // Two good periods, one short of the goal.
    end();
    end();
    setMorale(2);
    tick();  // a sad moment spoils the period and the count
    setMorale(1);
    // This end closes the spoiled period and drops the count to 0, although the morale is good
    // again by now. The next three ends count 1, 2 and 3, and only the last one unlocks.
    end();
    end();
    EXPECT_FALSE(Unlocked("BETTER_DAYS"));
    end();
    EXPECT_FALSE(Unlocked("BETTER_DAYS"));
    end();
    EXPECT_TRUE(Unlocked("BETTER_DAYS"));
}

TEST_F(OstrakChildComponentTest, ScenePlaysCountLonelyNightsAndDaysWithoutPlay)
{
    OstrakChildComponent* child = AddChild("Kim");
    auto play = [this] { Kid->GetHost().SendEvent(OSTRAK_EVENT_NEWSCENEPLAY, nullptr, true); };
    // No adult has been added, so the scene plays that follow find the child alone.
    SetClock(3, 8);
    // Alone: the third night is written and the count starts again; no play
    // for two days is written too.
    play();
    play();
    // The second scene play without any play writes the entry and resets its own counter. The
    // count of lonely nights is separate and runs on to the third.
    EXPECT_EQ(CountKind(CHILD_LONELY), 1);
    EXPECT_EQ(child->DaysWithoutPlay, 0);
    play();
    EXPECT_EQ(CountKind(CHILD_LEFT_ALONE), 1);
    EXPECT_EQ(child->NightsAloneInShelter, 0);
    // An adult, play and crafting reset the counts.
    AddAdult("Ann");
    // Stands for the child having played; the event needs no data.
    Kid->GetHost().SendEvent(OSTRAK_EVENT_NOTIFYINTERACTION, nullptr, true);
    OstrakItemElementConfig item;
    item.Name = NameString("Toy");
    Kid->GetHost().SendEvent(OSTRAK_EVENT_CRAFTINGCOMPLETE, &item, true);
    // Read before the next scene play, which clears the count.
    EXPECT_EQ(child->CraftingsCount, 1);
    play();
    EXPECT_EQ(child->NightsAloneInShelter, 0);
    EXPECT_EQ(child->DaysWithoutPlay, 0);
    EXPECT_EQ(child->CraftingsCount, 0);
    EXPECT_FALSE(child->PlayedPreviousDay);
}
// The child's and the protector's saved properties go with their entities'
// states; the loaded child tells its behaviour tree whether it mourns.
TEST_F(OstrakChildComponentTest, SavedStatesRoundTripThroughTheEntityState)
{
    OstrakChildComponent* child = AddChild("Kim");
    OstrakItemEntity* ann = AddAdult("Ann");
    Interact(ann, "Hug");
    // The fields are set by hand to values a new child does not have, so a field that was not
    // restored would show. The child's protector is cleared while Ann still names the child, which
    // lets the two sides be checked independently.
    child->CurrentProtector = SimpleGUID();
    child->DaysSinceParentDeath = 1;
    child->InMourning = true;
    child->ItemsCanCraft.Add(NameString("Toy"));
    child->GoodMorale = false;
    child->GoodMoraleDays = 2;
    child->TotalCraftedItems = 4;
    // AddChild below points Kid at Lou, so Kim's entity is remembered here for the last check.
    OstrakItemEntity* kim = Kid;

    OstrakGameStateEntityState kidState, adultState;
    gOstrakGlobalState.CaptureEntityState(kidState, kim);
    gOstrakGlobalState.CaptureEntityState(adultState, ann);
    OstrakChildComponent* copy = AddChild("Lou");
    OstrakItemEntity* bob = AddAdult("Bob");
    // The states go into different entities from the ones they were taken from. What matches
    // afterwards can only have come from the saved data.
    gOstrakGlobalState.RestoreComponentStates(kidState, Kid);
    gOstrakGlobalState.RestoreComponentStates(adultState, bob);
    ASSERT_EQ(copy->Candidates.Size(), 1);
    // The stored GUID still names Ann: references to other dwellers are restored as saved, not
    // redirected to Bob.
    EXPECT_EQ(copy->Candidates[0].DwellerGUID, ann->GetGUID());
    EXPECT_EQ(copy->Candidates[0].Points, 20.0f);
    EXPECT_TRUE(copy->CurrentProtector.IsZero());
    EXPECT_EQ(copy->DaysSinceParentDeath, 1);
    ASSERT_EQ(copy->ProtectorsHistory.Size(), 1);
    EXPECT_EQ(copy->ProtectorsHistory[0], ann->GetGUID());
    ASSERT_EQ(copy->ItemsCanCraft.Size(), 1);
    EXPECT_EQ(copy->ItemsCanCraft[0], NameString("Toy"));
    EXPECT_TRUE(copy->InMourning);
    EXPECT_FALSE(copy->GoodMorale);
    EXPECT_EQ(copy->GoodMoraleDays, 2);
    EXPECT_EQ(copy->TotalCraftedItems, 4);
    // Kid is Lou here, so this reads the blackboard of the loaded child, which must follow the
    // restored counter.
    EXPECT_EQ(Board(), 1);
    // Bob took over Ann's saved child, which is Kim and not Lou.
    EXPECT_EQ(ChildOf(bob), kim->GetGUID());
}

// A play object hands its configuration to the script of its "ChildPlay"
// action; an object without such an action is left alone.
TEST_F(OstrakChildComponentTest, PlayObjectConfiguresItsChildPlayAction)
{
    // Lua may already be open; it is closed at the end only if this test opened it.
    const bool ownLua = !gLua.IsOpen();
    if (ownLua)
        gLua.Init();
    // A baseline, since errors may have been counted before this test.
    const int errors = gLua.GetErrorCount();
    // Both classes must be registered before the script runs, because the script defines functions
    // on their tables.
    gLua.RegisterClass("OstrakChildPlayComponent", "OstrakComponent");
    gLua.RegisterClass("ToyPlay", "QVOstrakItemAction");
    // The stub methods write their arguments to PlayCalls in the order they are called, and
    // PlayLogIs compares the entries joined with semicolons.
    ASSERT_EQ(gLua.Execute("PlayCalls = {}\n"
                           "function OstrakChildPlayComponent:OnAddToHost() end\n"
                           "function OstrakChildPlayComponent:OnRemoveFromHost() end\n"
                           "function ToyPlay:OnInit() end\n"
                           "function ToyPlay:SetAnimations(tag, item, duration, idle)\n"
                           "  table.insert(PlayCalls, tag .. ',' .. item .. ',' .. duration .. ',' .. idle) end\n"
                           "function ToyPlay:SetOnlyOncePerDay(v) table.insert(PlayCalls, tostring(v)) end\n"
                           "function ToyPlay:SetEnableAfterNightWithChild(v) table.insert(PlayCalls, tostring(v)) end\n"
                           "function PlayLogIs(text) return table.concat(PlayCalls, ';') == text end\n"),
              1);
    // The comparison is done in Lua, and one value is popped afterwards so that the stack is left
    // as it was found.
    auto logIs = [](const char* text) {
        gLua.PushString(text);
        EXPECT_EQ(gLua.CallGlobalFunction("PlayLogIs", 1, 1), 1);
        const bool same = gLua.GetBool(-1);
        gLua.Pop(1);
        return same;
    };
    auto* config = new OstrakChildPlayComponentConfig();
    config->ChildAnimationTag = NameString("Swing");
    config->ItemAnimationName = NameString("SwingMove");
    config->IdleItemAnimationName = NameString("SwingRest");
    // Prints as "7.5" in the script log, because the value has an exact binary form.
    config->Duration = 7.5f;
    config->VisibleIcon = true;
    config->EnableAfterNightWithChild = true;
    Configs.emplace_back(config);

    // Actions are added before the component, as the configuration is handed over when the
    // component joins the host.
    OstrakItemEntity* crate = AddDweller(DwellerSpec("Crate"), false);
    crate->AddAction("ToyPlay");  // not tagged for play
    crate->GetHost().AddComponent(config->CreateComponent());
    EXPECT_TRUE(logIs(""));

    OstrakItemEntity* swing = AddDweller(DwellerSpec("Swing"), false);
    // Two actions of the same class, of which only the second has the tag. The choice must
    // therefore go by tag and not by class or position.
    QVOstrakItemAction* other = swing->AddAction("ToyPlay");
    QVOstrakItemAction* play = swing->AddAction("ToyPlay");
    play->AddTag("ChildPlay");
    swing->GetHost().AddComponent(config->CreateComponent());
    // The three calls in order: the animations with their duration, once per day (false), and
    // enabled after a night with the child (true).
    EXPECT_TRUE(logIs("Swing,SwingMove,7.5,SwingRest;false;true"));
    EXPECT_TRUE(play->IsVisibleInContextMenu());
    EXPECT_FALSE(other->IsVisibleInContextMenu());
    EXPECT_EQ(gLua.GetErrorCount(), errors);

    // The entities go while Lua is still open, since the script also has a handler for the
    // component leaving its host.
    gOstrakScene->RemoveEntity(crate);
    gOstrakScene->RemoveEntity(swing);
    if (ownLua)
        gLua.Close();
}
}  // namespace

#ifdef BRENIL_SAMPLE_DATA_DIR
// The sample child as the data compiler wrote it: his protector rules point
// at the sample dweller's template.
TEST(OstrakChildSampleDataTest, TheSampleKidCarriesHisChildRules)
{
    const std::string bytes =
        TestSupport::ReadFile(std::string(BRENIL_SAMPLE_DATA_DIR) + "/data/templates/Chars/Kid.BinaryTemplate");
    // The header takes 28 bytes. This check makes the read at offset 24 valid and keeps the
    // subtraction below from wrapping around.
    ASSERT_GT(bytes.size(), 28u);
    uint32_t size = 0;
    // Copied byte by byte, since the position in the string need not be aligned for a 32-bit read.
    std::memcpy(&size, bytes.data() + 24, 4);
    // Keeps the end pointer passed to the reader inside the buffer.
    ASSERT_LE(size, bytes.size() - 28);
    OstrakItemEntityTemplate kid;
    // The reader must consume exactly the stated size; leaving bytes unread counts as a failure
    // too.
    ASSERT_EQ(kid.SolidDeserialize(bytes.data() + 28, bytes.data() + 28 + size, SERIALIZATIONFLAG_LOADINGTHREAD),
              size);
    const OstrakChildComponentConfig* rules = nullptr;
    // Empty slots are skipped, and the class name is compared before the cast.
    for (OstrakComponentConfig* config : kid.Components)
        if (config && std::strcmp(config->GetClassName(), "OstrakChildComponentConfig") == 0)
            rules = static_cast<const OstrakChildComponentConfig*>(config);
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(rules->ProtectorInteractionPointsThreshold, 6.0f);
    EXPECT_STREQ(rules->InitialProtectorTemplateName.GetTextSafe(), "Chars/Dweller");
    EXPECT_EQ(rules->NightsAloneToRaiseDiaryEvent, 2);
    // One matching tag is enough, wherever it stands among the others.
    bool kidTag = false;
    for (const auto& tag : kid.AdditionalTags)
        kidTag = kidTag || tag.Tag == NameString("Kid");
    EXPECT_TRUE(kidTag);
}
#endif
