/*
 * Checks what happens to an entity when it activates or consumes an item, and what looting one
 * entity gives another. A test defines items in the global config, creates entities from one
 * shared template and activates items on them. Effects show up either in the entity's parameter
 * values or as events, which small probe components write to global vectors. The current day lives
 * in gOstrakGlobalState, and the tests move time on by setting it or by calling the day-begin
 * methods themselves. Item definitions must be complete before an entity activates them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/GameConsole.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGlobalState.h"

// Consumed items' effects on an entity: the level steps they ask of the
// parameter rules are noted as "Name:amount".
namespace
{
// Global because the probes belong to entities that the tests do not reach into; SetUp empties it
// for each test.
std::vector<std::string> gLevelSteps;

class LevelStepProbe : public OstrakComponent
{
public:
    // A component receives the events whose ids are in its EventList, so this line is what
    // subscribes it.
    LevelStepProbe() { EventList.Add(OSTRAK_EVENT_INCREASEPARAMETERLEVEL); }
    const char* GetClassName() const override { return "LevelStepProbe"; }
    // The event id is ignored: with a single subscription the payload type is certain. Another id
    // in the list would make the cast below wrong.
    void HandleEvent(OstrakComponentHost*, uint32_t, void* data, void*) override
    {
        const OstrakIncreaseParameterLevel* step = static_cast<OstrakIncreaseParameterLevel*>(data);
        char text[64];
        // %g drops trailing zeros, so the expected strings read "Morale:2" and "Tired:0.5".
        std::snprintf(text, sizeof(text), "%s:%g", step->Name.GetTextSafe(), double(step->Amount));
        gLevelSteps.push_back(text);
    }
};

// The value is the whole effect, shared out over the given number of activations: 4 over 2 gives 2
// each time. With stopTicks nothing is given until the last of them, and the delay counts day
// begins.
OstrakItemElementConfigParameterInfluence Influence(const char* parameter, float value, uint32_t times = 1,
                                                    bool stopTicks = false, uint32_t delay = 0)
{
    OstrakItemElementConfigParameterInfluence influence;
    influence.Name = NameString(parameter);
    influence.Value = value;
    influence.FullInfluenceTimes = times;
    influence.StopTicks = stopTicks;
    influence.DelayTimeDays = delay;
    return influence;
}

class OstrakItemActivationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The stderr output of setting up and clearing the entity manager is captured and dropped,
        // to keep it out of the test's own output.
        testing::internal::CaptureStderr();
        gEntityManager.Clear();
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
        testing::internal::GetCapturedStderr();
        gLevelSteps.clear();
        gOstrakItemConfig.Clear();
        Template.SetName("Chars/ActivationProbe");
        // The multiplier is a global parameter, so it is saved here and put back in TearDown;
        // otherwise the value of 2 would leak into other tests.
        SavedKids = gOstrakMainParams.ItemInfluenceMultiplierForKids;
        gOstrakMainParams.ItemInfluenceMultiplierForKids = 2.0f;
    }
    void TearDown() override
    {
        testing::internal::CaptureStderr();
        gEntityManager.Clear();
        testing::internal::GetCapturedStderr();
        gOstrakItemConfig.Clear();
        gOstrakGlobalState.Clear();
        gOstrakMainParams.ItemInfluenceMultiplierForKids = SavedKids;
    }
    // The reference is to the entry inside the config, not to the local copy, so edits through it
    // change the live definition. Each caller finishes with it before the next Define adds to the
    // array.
    OstrakItemElementConfig& Define(const char* name)
    {
        OstrakItemElementConfig item;
        item.Name = NameString(name);
        gOstrakItemConfig.Entries.Add(item);
        return gOstrakItemConfig.Entries[gOstrakItemConfig.Entries.Size() - 1];
    }
    // The name must have been defined before, because the result of the lookup is dereferenced
    // directly.
    const OstrakItemElementConfig& Item(const char* name) { return *gOstrakItemConfig.GetEntryByName(NameString(name)); }
    OstrakItemEntity* Make()
    {
        OstrakItemEntity* item =
            static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, 0));
        item->GetHost().AddComponent(new LevelStepProbe());
        return item;
    }

    // All entities of a test share this template, and changes to it reach entities that were
    // already made, which the scavenging test relies on.
    OstrakItemEntityTemplate Template;
    float SavedKids = 0.0f;
};
}  // namespace

TEST_F(OstrakItemActivationTest, ValueInfluencesApplyAfterTheirDelaysAndStepsOfOneDay)
{
    Define("Stew").Influences.Add(Influence("Hungry", -6.0f, 3, true));
    Define("Tonic").Influences.Add(Influence("Sick", -2.0f, 1, false, 2));
    Define("Snack").Influences.Add(Influence("Hungry", -1.0f));
    const NameString hungry("Hungry"), sick("Sick");

    // Three activations on one day give the stepped effect once, on the third.
    OstrakItemEntity* dweller = Make();
    // The day is noted in the consumption marker that is checked below.
    gOstrakGlobalState.CurrentDay = 3;
    for (int i = 1; i <= 3; ++i)
    {
        ASSERT_TRUE(dweller->ActivateItem(Item("Stew")));
        EXPECT_FLOAT_EQ(dweller->GetParameterValue(hungry), i < 3 ? 0.0f : -6.0f) << i;
        // Each unfinished activation adds a locked state: one, then two. Giving the effect on the
        // third releases them all.
        EXPECT_EQ(dweller->LockedStates.Size(), i < 3 ? i : 0) << i;
    }
    // The pending record goes once its effect is given, while the marker of the consumption stays.
    EXPECT_EQ(dweller->ActivatedItems.Size(), 0);
    // Three activations of the same item leave one marker, not three.
    EXPECT_EQ(dweller->ConsumptionMarkers.Size(), 1);
    EXPECT_EQ(dweller->ConsumptionMarkers[0].Day, 3u);

    // A day begin between activations starts the steps again.
    OstrakItemEntity* other = Make();
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(other->ActivateItem(Item("Stew")));
        // The day begin puts the share back to 0, so three activations on three days never reach
        // the three needed on one.
        other->ResetDailyFragments();
        EXPECT_FLOAT_EQ(other->GetFragmentShare(hungry), 0.0f);
    }
    EXPECT_FLOAT_EQ(other->GetParameterValue(hungry), 0.0f);
    // Repeated activations of Stew go into one pending record and do not add a new one each time.
    EXPECT_EQ(other->ActivatedItems.Size(), 1);

    // Delays count down at day begins; a kid feels items twice as much.
    other->AddTag(NameString("Kid"));
    ASSERT_TRUE(other->ActivateItem(Item("Tonic")));
    ASSERT_TRUE(other->ActivateItem(Item("Snack")));
    // Snack has no delay and a single step, so -1 times the kid's multiplier of 2 applies at once.
    EXPECT_FLOAT_EQ(other->GetParameterValue(hungry), -2.0f);
    // Tonic waits two day begins. The first leaves the value at 0 and the second gives -2 times 2.
    for (float expect : {0.0f, -4.0f})
    {
        other->ApplyActivatedItems(false, -1);
        EXPECT_FLOAT_EQ(other->GetParameterValue(sick), expect);
    }
}

TEST_F(OstrakItemActivationTest, LevelInfluencesStepAtOnceOrTogether)
{
    Define("Booze").LevelInfluences.Add(Influence("Morale", 4.0f, 2));
    Define("Pill").LevelInfluences.Add(Influence("Morale", 1.0f, 3, true));
    // Three separate items are needed, because activating the same one again would only advance
    // its own record.
    for (const char* name : {"Gum1", "Gum2", "Gum3"})
        Define(name).LevelInfluences.Add(Influence("Tired", 1.0f, 2));
    OstrakItemEntity* dweller = Make();

    // Steps of two whole levels: given at once.
    ASSERT_TRUE(dweller->ActivateItem(Item("Booze")));
    // 4 over two activations is 2 a time, a whole number of levels, so nothing has to wait and no
    // record is kept.
    EXPECT_EQ(gLevelSteps, std::vector<std::string>{"Morale:2"});
    EXPECT_EQ(dweller->ActivatedItems.Size(), 0);

    // A third of a level a time: one level on the third activation.
    gLevelSteps.clear();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(dweller->ActivateItem(Item("Pill")));
    // The first two activations raise no event at all; the single entry comes from the third.
    EXPECT_EQ(gLevelSteps, std::vector<std::string>{"Morale:1"});

    // Pending half levels of three items add up to more than a level: they
    // are given together, each record leaving.
    gLevelSteps.clear();
    for (const char* name : {"Gum1", "Gum2"})
        ASSERT_TRUE(dweller->ActivateItem(Item(name)));
    // Two halves make exactly one level, which is not yet enough, so both records wait. The third
    // item brings the sum to 1.5.
    EXPECT_TRUE(gLevelSteps.empty());
    EXPECT_EQ(dweller->ActivatedItems.Size(), 2);
    ASSERT_TRUE(dweller->ActivateItem(Item("Gum3")));
    EXPECT_EQ(gLevelSteps, std::vector<std::string>{"Tired:0.5"});
    EXPECT_EQ(dweller->ActivatedItems.Size(), 0);
}

TEST_F(OstrakItemActivationTest, AnExcludedItemIsRefusedUntilTheExcludingEffectIsGiven)
{
    OstrakItemElementConfig& coffee = Define("Coffee");
    // The delay of one day keeps this effect pending, and the exclusion holds only for that long.
    coffee.Influences.Add(Influence("Tired", -1.0f, 1, false, 1));
    // The exclusion is written on Coffee, yet it is Pills that get refused while Coffee waits.
    coffee.ExcludedItems.Add(NameString("Pills"));
    Define("Pills").Influences.Add(Influence("Tired", -3.0f));
    OstrakItemEntity* dweller = Make();
    ASSERT_TRUE(dweller->ActivateItem(Item("Coffee")));
    EXPECT_FALSE(dweller->ActivateItem(Item("Pills")));
    // The refused item leaves no record and no effect; the one entry is the coffee's.
    EXPECT_EQ(dweller->ActivatedItems.Size(), 1);
    EXPECT_FLOAT_EQ(dweller->GetParameterValue(NameString("Tired")), 0.0f);

    dweller->ApplyActivatedItems(false, -1);  // the coffee's day has come
    EXPECT_FLOAT_EQ(dweller->GetParameterValue(NameString("Tired")), -1.0f);
    EXPECT_TRUE(dweller->ActivateItem(Item("Pills")));
    // -1 from the coffee and -3 from the pills add up.
    EXPECT_FLOAT_EQ(dweller->GetParameterValue(NameString("Tired")), -4.0f);
}

namespace
{
std::vector<std::string> gSpoken;

class SpokenProbe : public OstrakComponent
{
public:
    SpokenProbe() { EventList.Add(OSTRAK_EVENT_SPEAK); }
    const char* GetClassName() const override { return "SpokenProbe"; }
    void HandleEvent(OstrakComponentHost*, uint32_t, void* data, void*) override
    {
        // One request may hold several texts, and each becomes an entry of its own.
        for (const NameString& text : static_cast<SpeechRequest*>(data)->Texts)
            gSpoken.push_back(text.GetTextSafe());
    }
};
}  // namespace

TEST_F(OstrakItemActivationTest, ConsumptionIsOncePerDayOrNightAndWithinRanges)
{
    OstrakItemElementConfig& soup = Define("Soup");
    soup.OneUsePerDay = true;
    OstrakItemElementConfigParameterInfluence full = Influence("Hungry", -10.0f);
    // The upper limit counts only with this flag set; the value alone would not switch it on.
    full.RangeMaxEnabled = true;
    full.ActiveRangeMax = 10.0f;
    full.TextOnOutOfRangeMax = NameString("SpeechesItems/NotHungry");
    soup.Influences.Add(full);
    OstrakItemEntity* dweller = Make();
    dweller->GetHost().AddComponent(new SpokenProbe());
    // SetUp empties only the list of level steps, so this one has to be cleared by the test.
    gSpoken.clear();
    const NameString name("Soup"), hungry("Hungry");
    gOstrakGlobalState.CurrentDay = 5;

    // Eaten only below 10 of hunger: exactly 10 is out of range.
    dweller->SetParameterValue(hungry, OstrakItemEntity::KEEP_LEVEL, 10.0f);
    EXPECT_FALSE(dweller->CanConsumedItem(name, false));
    dweller->SetParameterValue(hungry, OstrakItemEntity::KEEP_LEVEL, 5.0f);
    EXPECT_TRUE(dweller->CanConsumedItem(name, false));

    // Eaten from the cupboard: one unit goes; the same day refuses another.
    OstrakInventoryContainer cupboard;
    cupboard.AddItems(name, 2);
    // The second argument is the index of the stack in the container, not a count.
    EXPECT_TRUE(dweller->ActivateItemFromContainer(cupboard, 0));
    EXPECT_EQ(cupboard.GetItemCount(name), 1);
    // 5 - 10 gives -5: the value is not held at 0.
    EXPECT_FLOAT_EQ(dweller->GetParameterValue(hungry), -5.0f);
    // At -5 the hunger is within range, so this refusal comes from the once-a-day rule alone.
    EXPECT_FALSE(dweller->CanConsumedItem(name, false));
    // The cupboard has one stack, so index 3 is outside it. The call fails without a speech, as
    // the two entries below show.
    EXPECT_FALSE(dweller->ActivateItemFromContainer(cupboard, 3));
    // The second text ends in the item's name, so each item can have its own line.
    EXPECT_EQ(gSpoken, (std::vector<std::string>{"SpeechesItems/NotHungry", "SpeechesItems/SecondUsageSameDay/Soup"}));

    // The next day it is allowed again; quiet mode skips the ranges.
    gOstrakGlobalState.CurrentDay = 6;
    dweller->SetParameterValue(hungry, OstrakItemEntity::KEEP_LEVEL, 20.0f);
    // The hunger of 20 is above the limit, yet the quiet check passes because it leaves the ranges
    // out. The same question asked aloud is refused.
    EXPECT_TRUE(dweller->CanConsumedItem(name, true));
    EXPECT_FALSE(dweller->CanConsumedItem(name, false));

    // An excluded item leaves the stock as it was.
    dweller->ExcludedItems.Add(name);
    EXPECT_FALSE(dweller->ActivateItemFromContainer(cupboard, 0));
    EXPECT_EQ(cupboard.GetItemCount(name), 1);
}

TEST_F(OstrakItemActivationTest, ScavengedContentsGoAsAShareOfStacksOrTheDwellerFindsNothing)
{
    Define("Scrap").StackSize = 4;
    OstrakItemEntity* crate = Make();
    crate->EquipmentContainer.AddItems(NameString("Scrap"), 12);  // 3 stacks
    OstrakItemEntity* box = Make();
    // Set after both entities were made; they read the share and the slot number from the template
    // when the transfer runs.
    Template.LootFractureOnScavenge = 0.5f;
    Template.InventorySlots = 1;
    crate->GiveAllEquipmentElementsTo(box);
    // The 1.5 stacks are cut down to one full stack of four units, and the other eight stay in the
    // crate.
    EXPECT_EQ(box->EquipmentContainer.GetItemCount(NameString("Scrap")), 4);  // 0.5 x 3 stacks: 1
    EXPECT_EQ(crate->EquipmentContainer.GetItemCount(NameString("Scrap")), 8);

    OstrakItemEntity* empty = Make();
    OstrakItemEntity* dweller = Make();
    // The bit is added to the groups the entity already has, which marks it as a dweller without
    // losing the rest.
    dweller->SetGroup(dweller->GetGroup() | OSTRAK_GROUP_DWELLER);
    dweller->GetHost().AddComponent(new SpokenProbe());
    gSpoken.clear();
    empty->GiveAllEquipmentElementsTo(dweller);
    // The general text comes before the one for containers.
    EXPECT_EQ(gSpoken, (std::vector<std::string>{"SpecialSpeeches/ScavengedNothingCommon",
                                                 "SpecialSpeeches/ScavengedNothingContainer"}));
}
