// Taking cover: the side of the cover away from the attacker, the sight
// check from behind it (a fake sensor measuring x distances against the
// range) and the first acceptable cover of the found items.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Tasks/OstrakBTTaskItems.h"
#include "Tests/Ostrak/Tasks/OstrakTaskFixture.h"

namespace
{
using TaskTest::Answer;

class OstrakBTTaskTakeCoverTest : public TaskTest::TaskFixture
{
protected:
    void SetUp() override
    {
        TaskFixture::SetUp();
        // Sees what lies within the range (its own sight range: 10) in x.
        Character->GetHost().AddComponent(new Answer(OSTRAK_EVENT_CANBEINRANGE, [this](void* data) {
            OstrakCanBeInRangeRecord& query = *static_cast<OstrakCanBeInRangeRecord*>(data);
            const float range = query.Range < 0.0f ? 10.0f : query.Range;
            Asked.push_back(query.Position.z);
            query.Answer = std::fabs(query.Target->GetGlobalPosition().x - query.Position.x) <= range;
        }));
        Cover = Run(new BTTaskOstrakEntityTakeCoverAgainstAttacker(), false);
    }
    OstrakItemEntity* MakeCover(const char* name, float x, std::initializer_list<const char*> sides)
    {
        OstrakItemEntity* item = MakeItem(name, x);
        for (const char* side : sides)
            item->AddAction("ScavengeAction")->AddTag(side);
        AIFoundItems& found = *Board().GetFoundItems(NameString("ConditionFoundItems"));
        found.Items[found.Count++].Item = item;
        *Board().GetFoundItems(NameString("FoundItems")) = found;
        return item;
    }
    const char* StagedSide()
    {
        const QVOstrakItemAction* action = Destination("ConditionGoToDestination").Action;
        return !action ? "none" : action->HasTag("CoverLeft") ? "CoverLeft" : "CoverRight";
    }

    BTTaskOstrakEntityTakeCoverAgainstAttacker* Cover = nullptr;
    std::vector<float> Asked;
};
}  // namespace

TEST_F(OstrakBTTaskTakeCoverTest, TheCoverSideFacesAwayFromTheAttacker)
{
    OstrakGameEntity* attacker = MakeCharacter("Attacker", 4.0f);
    SetTarget("ConditionAttackTarget", attacker);
    SetTarget("AttackTarget", attacker);
    // Left of the attacker but only a right side: skipped. Exactly at its x: the left side.
    MakeCover("RightOnly", 2.0f, {"CoverRight"});
    OstrakItemEntity* same = MakeCover("Same", 4.0f, {"CoverLeft", "CoverRight"});
    MakeCover("Beyond", 6.0f, {"CoverLeft", "CoverRight"});

    ASSERT_EQ(Cover->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(Destination("ConditionGoToDestination").TargetEntity, same);
    EXPECT_STREQ(StagedSide(), "CoverLeft");
    // The sensor is asked one unit above the item.
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0], 1.0f);

    // Behind the attacker: the right side.
    attacker->SetGlobalPosition(Vector(3.5f, 0.0f, 0.0f, 1.0f));
    ASSERT_EQ(Cover->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_STREQ(StagedSide(), "CoverRight");

    // The start chooses again from the working values and publishes.
    EXPECT_EQ(Cover->OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(Destination("GoToDestination").TargetEntity, same);
    EXPECT_EQ(Destination("GoToDestination").AnimationOverride, nullptr);
}

TEST_F(OstrakBTTaskTakeCoverTest, NothingIsAcceptedWithoutAnAttackerItemsOrSight)
{
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(Cover->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    const std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("BTTaskOstrakEntityTakeCoverAgainstAttacker - there is no attacker! Error in entity with "
                       "name: Me"),
              std::string::npos)
        << log;

    OstrakGameEntity* attacker = MakeCharacter("Attacker", 4.0f);
    SetTarget("ConditionAttackTarget", attacker);
    EXPECT_EQ(Cover->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    MakeCover("Crate", 2.0f, {"CoverLeft"});
    Cover->OverrideRange = 0.0f;
    EXPECT_EQ(Cover->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    EXPECT_EQ(Destination("ConditionGoToDestination").TargetEntity, nullptr);
    Cover->OverrideRange = 2.0f;
    EXPECT_EQ(Cover->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
}
