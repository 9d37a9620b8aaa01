// The close-combat task on a character of a small scene: when a fight may
// start (target, reach, cooldown, free fall, a running dweller), the start
// it asks of the combat component, and how long it waits.
#include <gtest/gtest.h>

#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Tasks/OstrakBTTaskCloseCombat.h"
#include "Tests/Ostrak/Tasks/OstrakTaskFixture.h"

namespace
{
using TaskTest::Answer;

// The answers registered in SetUp capture the fixture and read its fields when an event arrives,
// so a test changes what the task is told by assigning Cooldown or Fighting between two calls.
class OstrakBTTaskCloseCombatFightTest : public TaskTest::TaskFixture
{
protected:
    void SetUp() override
    {
        TaskFixture::SetUp();
        // The range is a global that outlives the test, so it is saved before being overwritten
        // and put back in TearDown.
        SavedRange = gOstrakMainParams.CloseCombatRange;
        // Lies between the two distances the test uses: 2.0 is in reach, 3.0 is not.
        gOstrakMainParams.CloseCombatRange = 2.5f;
        Character->GetHost().AddComponent(new Answer(OSTRAK_EVENT_ISDURINGCOMBATCOOLDOWN, [this](void* data) {
            *static_cast<bool*>(data) = Cooldown;
        }));
        Character->GetHost().AddComponent(new Answer(OSTRAK_EVENT_ISDURINGCLOSECOMBAT, [this](void* data) {
            static_cast<OstrakCloseCombatState*>(data)->DuringCloseCombat = Fighting;
        }));
        // Begun keeps the last entity named and Begins counts the events, so a repeated start
        // would show.
        Character->GetHost().AddComponent(new Answer(OSTRAK_EVENT_BEGINCLOSECOMBAT, [this](void* data) {
            Begun = *static_cast<Entity**>(data);
            ++Begins;
        }));
    }
    void TearDown() override
    {
        gOstrakMainParams.CloseCombatRange = SavedRange;
        TaskFixture::TearDown();
    }

    float SavedRange = 0.0f;
    bool Cooldown = false;
    bool Fighting = false;
    Entity* Begun = nullptr;
    int Begins = 0;
};
}  // namespace

TEST_F(OstrakBTTaskCloseCombatFightTest, AFightStartsOnlyInReachOfALiveTargetAndLastsWhileTheCombatComponentFights)
{
    BTTaskOstrakEntityCloseCombat* task = Run(new BTTaskOstrakEntityCloseCombat(), false);
    EXPECT_EQ(task->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);  // no target

    OstrakGameEntity* near = MakeCharacter("Near", 2.0f);
    OstrakGameEntity* far = MakeCharacter("Far", 3.0f);
    // Captured by reference, so each case below changes the answer without adding another
    // component. Only the near character gives it.
    int32_t falling = 0;
    near->GetHost().AddComponent(
        new Answer(OSTRAK_EVENT_ISDURINGFREEFLY, [&falling](void* data) { *static_cast<int32_t*>(data) = falling; }));
    struct Case
    {
        const char* what;
        OstrakGameEntity* target;
        bool cooldown;
        int32_t falling;
        BehaviourStatus expected;
    };
    // Each failing row differs from the first in a single value, which ties the failure to that
    // value.
    const Case cases[] = {
        {"in reach", near, false, 0, BEHAVIOUR_SUCCESS},
        {"beyond the range", far, false, 0, BEHAVIOUR_FAILURE},
        {"in the cooldown", near, true, 0, BEHAVIOUR_FAILURE},
        {"the target falls", near, false, 1, BEHAVIOUR_FAILURE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetTarget("ConditionAttackTarget", c.target);
        Cooldown = c.cooldown;
        falling = c.falling;
        EXPECT_EQ(task->OnCheckCondition(&Context, 0), c.expected);
    }
    // An enemy does not catch a running dweller.
    Cooldown = false;
    falling = 0;
    SetTarget("ConditionAttackTarget", near);
    // The group bits are added with OR, so the groups both characters already have stay set.
    Character->SetGroup(Character->GetGroup() | OSTRAK_GROUP_ENEMY);
    near->SetGroup(near->GetGroup() | OSTRAK_GROUP_DWELLER);
    near->AddTag(NameString("Running"));
    EXPECT_EQ(task->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    // Only the tag goes and both groups stay, so the groups alone do not refuse the fight.
    near->RemoveTag(NameString("Running"));
    EXPECT_EQ(task->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);

    // The start names the attack target; the task runs while the combat
    // component fights, then succeeds.
    SetTarget("AttackTarget", near);
    // Fighting is still false here, so OnStart returns RUNNING without the combat component
    // reporting a fight. A count of 1 also shows that none of the condition checks above began
    // one.
    EXPECT_EQ(task->OnStart(&Context, 0), BEHAVIOUR_RUNNING);
    EXPECT_EQ(Begins, 1);
    EXPECT_EQ(Begun, near);
    Fighting = true;
    EXPECT_EQ(task->OnUpdate(&Context, 0), BEHAVIOUR_RUNNING);
    Fighting = false;
    EXPECT_EQ(task->OnUpdate(&Context, 0), BEHAVIOUR_SUCCESS);
}
