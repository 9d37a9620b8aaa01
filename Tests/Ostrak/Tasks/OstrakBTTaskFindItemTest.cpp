// The item search on a small scene: ordering, the kept sixteen, the
// candidate tests, the random choice and what is written where.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Tasks/OstrakBTTaskItems.h"
#include "Tests/Ostrak/Tasks/OstrakTaskFixture.h"

namespace
{
// Each test gets a fresh scene and one search task. OnCheckCondition does the search and leaves
// its result under the "Condition" names on the board; OnStart then publishes that result under
// the plain names. The tests call the two directly, so each can look at the board between them.
class OstrakBTTaskFindItemTest : public TaskTest::TaskFixture
{
protected:
    void SetUp() override
    {
        TaskFixture::SetUp();
        Find = Run(new BTTaskOstrakFindItem(), false);
    }
    // The names of the found items, in order.
    std::vector<std::string> FoundNames(const char* value = "ConditionFoundItems")
    {
        // Reads the first Count entries, so whatever lies in Items beyond Count stays out of the
        // comparison. The list is dereferenced unchecked: the name must exist on the board.
        std::vector<std::string> names;
        const AIFoundItems& found = *Board().GetFoundItems(NameString(value));
        for (int i = 0; i < found.Count; ++i)
            names.push_back(found.Items[i].Item->GetNameText());
        return names;
    }
    // The item the last successful check chose, before OnStart publishes it.
    Entity* Staged() { return Destination("ConditionGoToDestination").TargetEntity; }

    BTTaskOstrakFindItem* Find = nullptr;
};
}  // namespace

TEST_F(OstrakBTTaskFindItemTest, EqualDistancesKeepTheirDiscoveryOrderAsPythonsStableSort)
{
    // Squared distances 4, 1, 4 in discovery order.
    MakeItem("A", 2.0f);
    MakeItem("B", 1.0f);
    // On the other side of the character but as far away as A, which makes the tie.
    MakeItem("C", -2.0f);
    ASSERT_EQ(Find->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    // sorted([(4, 'A'), (1, 'B'), (4, 'C')], key=lambda t: t[0])
    EXPECT_EQ(FoundNames(), (std::vector<std::string>{"B", "A", "C"}));
    EXPECT_STREQ(Staged()->GetNameText(), "B");
    // Value holds the squared distance, not the distance: A stands at x 2, so 4.
    EXPECT_EQ(Board().GetFoundItems(NameString("ConditionFoundItems"))->Items[1].Value, 4.0);

    // Not closest, by path without a path test: every value is 0, discovery order.
    Find->GetClosest = false;
    Find->GetClosestByPath = true;
    ASSERT_EQ(Find->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(FoundNames(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_STREQ(Staged()->GetNameText(), "A");

    // A range reaches the items' boxes (one unit each way) in x and z only.
    Find->GetClosest = true;
    Find->GetClosestByPath = false;
    // B's box spans x 0 to 2 and is reached. A's begins at 1 and C's ends at -1, both beyond 0.5.
    Find->Range = 0.5f;
    ASSERT_EQ(Find->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(FoundNames(), (std::vector<std::string>{"B"}));
    // The boxes of A and C now lie exactly at the range, which counts as inside.
    Find->Range = 1.0f;
    // The gatherer discovers by grid cells, west first: C (x -2) before A.
    ASSERT_EQ(Find->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(FoundNames(), (std::vector<std::string>{"B", "C", "A"}));
    // C's box, the nearest, ends at x -3, 17 units away against a range of 1.
    Character->SetGlobalPosition(Vector(-20.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(Find->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    // A failed search keeps the earlier choice.
    EXPECT_EQ(Find->OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
    // B headed the last successful search, so it is still the staged item that OnStart publishes.
    EXPECT_STREQ(Destination("GoToDestination").TargetEntity->GetNameText(), "B");
}

TEST_F(OstrakBTTaskFindItemTest, TwentyFoundKeepSixteenAndARandomPickMayLieBeyondThem)
{
    // Item i stands at x i + 1, so discovery order and distance order agree and the sixteen
    // nearest are Item0 to Item15.
    for (int i = 0; i < 20; ++i)
        MakeItem(("Item" + std::to_string(i)).c_str(), float(i + 1));
    ASSERT_EQ(Find->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(Board().GetFoundItems(NameString("ConditionFoundItems"))->Count, 16);
    EXPECT_EQ(FoundNames().back(), "Item15");

    // Multiply-with-carry from z 12345, w 67890, computed in Python:
    // z = 36969*(z & 0xFFFF) + (z >> 16); w = 18000*(w & 0xFFFF) + (w >> 16);
    // ((z << 16) + w) & 0xFFFFFFFF = 3655830433, modulo 20 = 13.
    Seed(1, 12345, 67890);
    Find->GetClosest = false;
    ASSERT_EQ(Find->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    // The number is drawn over all twenty found: modulo the sixteen kept it would be 1 and pick
    // Item1.
    EXPECT_STREQ(Staged()->GetNameText(), "Item13");
}

TEST_F(OstrakBTTaskFindItemTest, TheCandidateTestsFilterByNameTagRangeAndReservation)
{
    // The two names differ in case alone, for the name test below. Both items carry the "Scavenge"
    // action.
    OstrakItemEntity* near = MakeItem("Stool", 1.0f, true);
    OstrakItemEntity* far = MakeItem("stool", 3.0f, true);
    // Holds reservations for the cases below. It is a character, not an item, so the search does
    // not list it.
    OstrakGameEntity* other = MakeCharacter("Other", 5.0f);
    QVOstrakItemAction* nearAction = near->GetActionWithTag("Scavenge");
    Find->ActionTag = NameString("Scavenge");

    struct Case
    {
        const char* Name;
        std::function<void()> Set;
        std::vector<std::string> Found;
    };
    // The order matters: "item tag" puts "Rest" on the far item, the reset below does not take it
    // off, and "excluded tag" relies on it being there.
    const Case cases[] = {
        {"both", [] {}, {"Stool", "stool"}},
        {"names are case-sensitive", [&] { Find->ItemNames.Add(NameString("Stool")); }, {"Stool"}},
        // Squared distances 1 and 9: MinRange 2 leaves the far one.
        {"min range", [&] { Find->MinRange = 2.0f; }, {"stool"}},
        {"item tag", [&] { far->AddTag(NameString("Rest")); Find->ItemTag = NameString("Rest"); }, {"stool"}},
        {"excluded tag", [&] { Find->ExcludeItemTags.Add(NameString("Rest")); }, {"Stool"}},
        {"reserved by another",
         [&] {
             nearAction->AddReservation(other);
             Find->NotReservedAction = true;
         },
         {"stool"}},
        {"reserved by me", [&] { nearAction->AddReservation(Character); Find->NotReservedAction = true; },
         {"stool"}},
        {"reserved item",
         [&] {
             // The reservation is made on the action, yet it makes the whole item count as
             // reserved.
             nearAction->AddReservation(other);
             Find->NotReservedItem = true;
         },
         {"stool"}},
        {"running action",
         [&] {
             nearAction->SetIsRunning(true);
             Find->NotRunningAction = true;
         },
         {"stool"}},
        {"unknown action tag", [&] { Find->ActionTag = NameString("Sit"); }, {}},
    };
    for (const Case& c : cases)
    {
        // Back to the common start, in which both items pass. A setting that a new case changes
        // must be reset here too, or it leaks into the cases after it.
        Find->ItemNames.Clear();
        Find->ExcludeItemTags.Clear();
        Find->MinRange = -1.0f;
        Find->ItemTag = NameString();
        Find->ActionTag = NameString("Scavenge");
        Find->NotReservedAction = Find->NotReservedItem = Find->NotRunningAction = false;
        // Runs before the first case as well, when nobody holds a reservation yet.
        nearAction->RemoveReservation(other);
        nearAction->RemoveReservation(Character);
        nearAction->SetIsRunning(false);
        c.Set();
        // Emptied so that names left by the case before cannot pass for this one's result; the
        // last case expects none.
        Board().GetFoundItems(NameString("ConditionFoundItems"))->Count = 0;
        EXPECT_EQ(Find->OnCheckCondition(&Context, 0), c.Found.empty() ? BEHAVIOUR_FAILURE : BEHAVIOUR_SUCCESS)
            << c.Name;
        EXPECT_EQ(FoundNames(), c.Found) << c.Name;
    }
}

TEST_F(OstrakBTTaskFindItemTest, TheStartPublishesTheActionAndOnlyOptionallyTheTarget)
{
    OstrakItemEntity* crate = MakeItem("Crate", 2.0f, true);
    OstrakGameEntity* enemy = MakeCharacter("Enemy", 5.0f);
    SetTarget("AttackTarget", enemy);
    SetTarget("ConditionAttackTarget", enemy);
    // The destinations keep a pointer to this name, not a copy, so it is static to outlive the
    // test body.
    static const NameString kSneak("Sneak");
    Destination("GoToDestination").AnimationOverride = &kSneak;
    Destination("ConditionGoToDestination").AnimationOverride = &kSneak;
    Find->ActionTag = NameString("Scavenge");

    // Started without a successful check since the reset: FAILURE.
    EXPECT_EQ(Find->OnStart(&Context, 0), BEHAVIOUR_FAILURE);
    ASSERT_EQ(Find->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(Destination("ConditionGoToDestination").Action, crate->GetActionWithTag("Scavenge"));
    // The check leaves the staged override alone, while the start below clears the published one.
    EXPECT_EQ(Destination("ConditionGoToDestination").AnimationOverride, &kSneak);
    EXPECT_EQ(Find->OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(Destination("GoToDestination").TargetEntity, crate);
    EXPECT_EQ(Destination("GoToDestination").Action, crate->GetActionWithTag("Scavenge"));
    EXPECT_EQ(Destination("GoToDestination").AnimationOverride, nullptr);
    EXPECT_EQ(FoundNames("FoundItems"), (std::vector<std::string>{"Crate"}));
    EXPECT_EQ(TargetIn("AttackTarget"), enemy);
    EXPECT_EQ(TargetIn("ConditionAttackTarget"), enemy);

    // No new check is needed: the start works again from the item already staged, and now writes
    // both target slots.
    Find->SaveAsTarget = true;
    EXPECT_EQ(Find->OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(TargetIn("AttackTarget"), crate);
    EXPECT_EQ(TargetIn("ConditionAttackTarget"), crate);

    // Without an action tag the destination is the item's position.
    Find->ActionTag = NameString();
    // The staged destination still holds the crate's action until this check replaces it with
    // null.
    ASSERT_EQ(Find->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(Destination("ConditionGoToDestination").Action, nullptr);
    EXPECT_EQ(Destination("ConditionGoToDestination").Transform.v[3].x, 2.0f);
}

// The tree debugger shows the column "Target" with the current attack target.
TEST_F(OstrakBTTaskFindItemTest, TheDebugColumnNamesTheAttackTarget)
{
    ASSERT_TRUE(Find->HasDebugInfo());
    EXPECT_STREQ(Find->GetDebugInfoName(), "Target");
    EXPECT_STREQ(Find->GetDebugInfoLabel(), "*Target*");
    OstrakGameEntity* enemy = MakeCharacter("Enemy", 5.0f);
    // The casts give both elements one type, without which the list's type could not be deduced.
    for (Entity* target : {static_cast<Entity*>(nullptr), static_cast<Entity*>(enemy)})
    {
        Board().GetTarget(NameString("AttackTarget"))->Target = SafePointer<Entity>(target);
        // GetDebugInfo fills two cells, the label and then the value; a missing target shows as
        // the text "NULL".
        NameString line[2];
        Find->GetDebugInfo(&Context, line);
        EXPECT_STREQ(line[0].GetTextSafe(), "*Target*");
        EXPECT_STREQ(line[1].GetTextSafe(), target ? "Enemy" : "NULL");
    }
}
