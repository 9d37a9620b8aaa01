// A child and the adults of a small scene: who the protector decorator
// picks (the protector, or the adult with most points, never a child), the
// tag filters, the inclusive parameter bounds of the dweller search, and
// the parameter changes of a named scheme.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Psyche/OstrakEmotionalInfluenceConfig.h"
#include "Tests/Ostrak/Tasks/OstrakTaskFakes.h"
#include "Tests/Ostrak/Tasks/OstrakTaskFixture.h"

namespace
{
class OstrakBTTaskChildrenTest : public TaskTest::TaskFixture
{
protected:
    void SetUp() override
    {
        TaskFixture::SetUp();
        SavedSchemes = gOstrakEmotionalInfluenceConfig.Schemes;
        Character->AddTag(NameString("Kid"));
        gOstrakScene->AddDweller(Character);
        for (int i = 0; i < 3; ++i)
        {
            static const char* names[] = {"Mother", "Uncle", "Brother"};
            Adults[i] = MakeItem(names[i], 2.0f + 3.0f * float(i));
            gOstrakScene->AddDweller(Adults[i]);
        }
        Adults[2]->AddTag(NameString("Kid"));  // another child
        Character->GetHost().AddComponent(new TaskTest::Fake(
            {OSTRAK_EVENT_GETCHILDPROTECTOR, OSTRAK_EVENT_GETCHILDINTERACTIONPOINTS}, [this](uint32_t e, void* data) {
                if (e == OSTRAK_EVENT_GETCHILDPROTECTOR)
                {
                    auto* info = static_cast<OstrakChildProtectorInfo*>(data);
                    if (Protector)
                    {
                        info->Protector = Protector;
                        info->ProtectorGUID = Protector->GetGUID();
                    }
                }
                else
                {
                    auto* points = static_cast<OstrakChildInteractionPoints*>(data);
                    points->Points = Points[points->Dweller];
                }
            }));
    }
    void TearDown() override
    {
        Hints.Stop();
        gOstrakEmotionalInfluenceConfig.Schemes = SavedSchemes;
        TaskFixture::TearDown();
    }

    OstrakItemEntity* Adults[3] = {};
    Entity* Protector = nullptr;
    std::map<Entity*, float> Points;
    DynArray<OstrakParametersChangeSchemeData> SavedSchemes;
    TaskTest::Runner Hints;
};

// Without a protector the adult with most points wins, zero points
// included; a child never does, whatever its points.
TEST_F(OstrakBTTaskChildrenTest, WithoutAProtectorTheAdultWithMostPointsIsStaged)
{
    auto* decorator = Run(new BTTaskOstrakEntityChildGetProtectorDecorator(), true);
    EXPECT_EQ(decorator->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);  // not asked to fall back
    decorator->GetDwellerWithMostPoints = true;

    Points = {{Adults[0], 0.0f}, {Adults[1], 0.0f}, {Adults[2], 50.0f}};
    ASSERT_EQ(decorator->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(TargetIn("ConditionAttackTarget"), Adults[0]);  // zero points, the earlier of a tie
    EXPECT_FLOAT_EQ(Destination("ConditionGoToDestination").Transform.v[3].x, 2.0f);

    Points[Adults[1]] = 4.0f;
    ASSERT_EQ(decorator->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(TargetIn("ConditionAttackTarget"), Adults[1]);

    // A rejected branch puts the earlier target and destination back.
    decorator->OnConditionRejected(&Context, 0);
    EXPECT_EQ(TargetIn("ConditionAttackTarget"), Adults[0]);
    EXPECT_FLOAT_EQ(Destination("ConditionGoToDestination").Transform.v[3].x, 2.0f);

    // Taken: the adult is target and destination of both values.
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_RUNNING);
    EXPECT_EQ(TargetIn("AttackTarget"), Adults[1]);
    EXPECT_FLOAT_EQ(Destination("GoToDestination").Transform.v[3].x, 5.0f);
}

// The protector is taken first; one lacking Tag, or carrying an excluded
// tag, fails the decorator, even with the fallback to the best adult.
TEST_F(OstrakBTTaskChildrenTest, AProtectorFailingTheTagFiltersIsNotReplaced)
{
    auto* decorator = Run(new BTTaskOstrakEntityChildGetProtectorDecorator(), true);
    decorator->GetDwellerWithMostPoints = true;
    Points = {{Adults[0], 9.0f}};
    Protector = Adults[1];
    ASSERT_EQ(decorator->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(TargetIn("ConditionAttackTarget"), Adults[1]);

    decorator->Tag = NameString("Caring");
    EXPECT_EQ(decorator->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    Adults[1]->AddTag(NameString("Caring"));
    EXPECT_EQ(decorator->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    decorator->ExcludeTags.Add(NameString("Wounded"));
    Adults[1]->AddTag(NameString("Wounded"));
    EXPECT_EQ(decorator->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);

    // The plain protector task and the protector tests.
    BTTaskOstrakEntityChildGetProtector get;
    EXPECT_EQ(get.OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    SetTarget("ConditionAttackTarget", Adults[0]);
    BTTaskOstrakEntityIsTargetMyProtectorDecorator mine;
    EXPECT_EQ(mine.OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    EXPECT_EQ(get.OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(TargetIn("AttackTarget"), Adults[1]);
    EXPECT_EQ(mine.OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    Protector = nullptr;
    EXPECT_EQ(get.OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    BTTaskOstrakEntityIsProtectorOutsideDecorator outside;
    EXPECT_EQ(outside.OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
}

// Both bounds are inclusive; an empty range never matches; one matching
// entry is enough; the protector can be passed over.
TEST_F(OstrakBTTaskChildrenTest, ParameterBoundsAreInclusive)
{
    auto* find = Run(new BTTaskOstrakEntityFindDwellerByParameter(), false);
    Adults[0]->SetParameterValue(NameString("Hungry"), 2, 20.0f);
    Adults[1]->SetParameterValue(NameString("Hungry"), 4, 40.0f);
    struct Case
    {
        int32_t min, max;
        Entity* found;
    } cases[] = {
        {2, 2, Adults[0]}, {4, 6, Adults[1]}, {3, 3, nullptr}, {5, 1, nullptr}, {0, 0, Adults[2]},
    };
    for (const Case& c : cases)
    {
        find->Parameters.Clear();
        OstrakFindDwellerByParameterEntry entry;
        entry.ParameterName = NameString("Hungry");
        entry.MinParameterLevel = c.min;
        entry.MaxParameterLevel = c.max;
        find->Parameters.Add(entry);
        SetTarget("AttackTarget", nullptr);
        const bool found = find->OnCheckCondition(&Context, 0) == BEHAVIOUR_SUCCESS;
        EXPECT_EQ(found, c.found != nullptr) << c.min << ".." << c.max;
        if (found)
        {
            EXPECT_EQ(find->OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
            EXPECT_EQ(TargetIn("AttackTarget"), c.found) << c.min << ".." << c.max;
        }
    }
    // A second entry that matches is enough; the protector is passed over.
    OstrakFindDwellerByParameterEntry second;
    second.ParameterName = NameString("Hungry");
    second.MinParameterLevel = 2;
    second.MaxParameterLevel = 4;
    find->Parameters.Add(second);
    find->ExcludeProtector = true;
    Protector = Adults[0];
    ASSERT_EQ(find->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(find->OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(TargetIn("AttackTarget"), Adults[1]);
}

// The scheme's changes add to the values and leave the levels, the level
// argument being 2147483647; an unknown scheme changes nothing and the task
// still ends with SUCCESS.
TEST_F(OstrakBTTaskChildrenTest, ChangeParameterAppliesTheNamedScheme)
{
    OstrakParametersChangeSchemeData scheme;
    scheme.SchemeName = NameString("Comforted");
    OstrakParameterChangeData change;
    change.ParameterName = NameString("Stress");
    change.ChangeValue = -5.0f;
    scheme.Parameters.Add(change);
    change.ParameterName = NameString("Mood");
    change.ChangeValue = 2.5f;
    scheme.Parameters.Add(change);
    gOstrakEmotionalInfluenceConfig.Schemes.Add(scheme);

    OstrakItemEntity* target = Adults[0];
    target->SetParameterValue(NameString("Stress"), 3, 30.0f);
    std::vector<OstrakParameterValueChanged> seen;
    target->GetHost().AddComponent(new TaskTest::Fake({OSTRAK_EVENT_PARAMETERVALUECHANGED}, [&](uint32_t, void* data) {
        seen.push_back(*static_cast<OstrakParameterValueChanged*>(data));
    }));
    SetTarget("AttackTarget", target);
    auto* task = Run(new BTTaskOstrakEntityChangeParameter(), false);
    task->ChangeInTargetInsteadOfMe = true;
    task->ParameterChangeSchemeName = NameString("Comforted");
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_SUCCESS);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].Level, 2147483647);
    int32_t level = 0;
    EXPECT_FLOAT_EQ(target->GetParameterValue(NameString("Stress"), &level), 25.0f);
    EXPECT_EQ(level, 3);
    EXPECT_FLOAT_EQ(target->GetParameterValue(NameString("Mood")), 2.5f);

    seen.clear();
    task->ParameterChangeSchemeName = NameString("Unknown");
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_SUCCESS);
    EXPECT_TRUE(seen.empty());
    // Without a target there is nothing to change.
    task->ParameterChangeSchemeName = NameString("Comforted");
    SetTarget("AttackTarget", nullptr);
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_FAILURE);
}
// The psyche, protector and interaction tests against their answers, and
// the recovery hint on me and the target while the branch runs.
TEST_F(OstrakBTTaskChildrenTest, PsycheProtectionInteractionsAndRecoveryHints)
{
    NameString tag, sub;
    SimpleGUID child;
    std::vector<std::pair<Entity*, std::string>> credited;
    Character->GetHost().AddComponent(new TaskTest::Fake(
        {OSTRAK_EVENT_GETPSYCHEINFO, OSTRAK_EVENT_GETCHILD, OSTRAK_EVENT_ADDCHILDINTERACTIONPOINTS},
        [&](uint32_t e, void* data) {
            if (e == OSTRAK_EVENT_GETPSYCHEINFO)
            {
                static_cast<OstrakPsycheInfo*>(data)->PsycheTag = tag;
                static_cast<OstrakPsycheInfo*>(data)->PsycheTagModifier = sub;
            }
            else if (e == OSTRAK_EVENT_GETCHILD)
                static_cast<OstrakChildInfo*>(data)->ChildGUID = child;
            else
            {
                const auto* interaction = static_cast<const OstrakChildInteraction*>(data);
                credited.push_back({interaction->Adult, interaction->InteractionName.GetTextSafe()});
            }
        }));
    BTTaskOstrakEntityCheckPsycheDecorator psyche;
    EXPECT_EQ(psyche.OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);  // empty matches only empty
    psyche.PsycheTag = NameString("Kid");
    EXPECT_EQ(psyche.OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    tag = NameString("Kid");
    EXPECT_EQ(psyche.OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    sub = NameString("Sad");
    EXPECT_EQ(psyche.OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);

    BTTaskOstrakEntityIsProtectorDecorator protects;
    EXPECT_EQ(protects.OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    child = Adults[2]->GetGUID();
    EXPECT_EQ(protects.OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);

    BTTaskOstrakEntityChildAddInteractionPoints add;
    add.InteractionName = NameString("Play");
    EXPECT_EQ(add.OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    SetTarget("ConditionAttackTarget", Adults[0]);
    SetTarget("AttackTarget", Adults[0]);
    EXPECT_EQ(add.OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(add.OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
    ASSERT_EQ(credited.size(), 1u);
    EXPECT_EQ(credited[0].first, Adults[0]);
    EXPECT_EQ(credited[0].second, "Play");

    // The hint goes on me (an item entity here) and the target, and off both
    // when the branch ends.
    OstrakItemEntity* me = Adults[1];
    TaskTest::Runner& run = Hints;
    auto* hint = new BTTaskOstrakEntityRecoveryInfoDecorator();
    hint->ParameterName = NameString("Stress");
    hint->StringName = NameString("Hints/Hug");
    auto* hold = new TaskTest::Hold();
    ASSERT_TRUE(hint->AddChild(hold));
    me->GetBlackboard().GetTarget(NameString("AttackTarget"))->Target = SafePointer<Entity>(Adults[0]);
    run.Start(me, hint);
    EXPECT_EQ(run.Tick(), BEHAVIOUR_RUNNING);
    EXPECT_EQ(me->GetRecoveryInfo().Size(), 1);
    EXPECT_EQ(Adults[0]->GetRecoveryInfo().Size(), 1);
    hold->Result = BEHAVIOUR_SUCCESS;
    EXPECT_EQ(run.Tick(), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(me->GetRecoveryInfo().Size(), 0);
    EXPECT_EQ(Adults[0]->GetRecoveryInfo().Size(), 0);
}
}  // namespace
