// The tag tasks and the wait, on a character of a small scene: a branch that
// runs while the character carries a tag, waits on the gameplay clock and
// then takes the tag off; the target forms and their failures.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/Behaviour/BehaviourTreeComposites.h"
#include "Engine/Behaviour/BehaviourTreeEntity.h"
#include "Engine/Framework/Game.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"
#include "Support/OstrakLocationTestSupport.h"
#include "Support/TestHelpers.h"
#include "Tests/Ostrak/Tasks/OstrakTaskTestSupport.h"

namespace
{
class OstrakBTTaskTagsTest : public LocationTest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        SavedClock = gGame.GameplayTimer;
        Character = MakeCharacter("Scavenger", 1.0f);
        Other = MakeCharacter("Other", 3.0f);
        Tree = static_cast<BehaviourTreeEntity*>(gEntityManager.CreateEntity(&TreeTemplate, Character, Matrix::ONE, 0));
        Context.Owner = SafePointer<BehaviourTreeEntity>(Tree);
    }
    void TearDown() override
    {
        if (Record.Root)
            Record.ReleaseContext(&Context);
        Record.Root = nullptr;
        gGame.GameplayTimer = SavedClock;
        SceneFixture::TearDown();
    }
    // A tree of the one node (and its children), which the test owns.
    void Build(BehaviourNode* root)
    {
        Roots.emplace_back(root);
        Record.Root = root;
        Record.BuildContext(&Context);
    }
    BehaviourStatus Tick(float seconds)
    {
        gGame.GameplayTimer.Tick(seconds);
        BehaviourStatus status = BEHAVIOUR_FAILURE;
        Log = TestSupport::Stderr([this, &status] { status = Record.Tick(&Context); });
        return status;
    }
    void Target(const char* record, Entity* entity)
    {
        Character->GetBlackboard().GetTarget(NameString(record))->Target = SafePointer<Entity>(entity);
    }

    GameTimer SavedClock;
    OstrakGameEntity* Character = nullptr;
    OstrakGameEntity* Other = nullptr;
    BehaviourTreeTemplate TreeTemplate;
    BehaviourTreeEntity* Tree = nullptr;
    BehaviourTree Record;
    BehaviourTreeContext Context;
    std::string Log;
    std::vector<std::unique_ptr<BehaviourNode>> Roots;
};
}  // namespace

// Carrying "Back", the character waits a second of gameplay time (the
// tree's ticks may be far apart) and takes the tag off; without it the
// branch does not run.
TEST_F(OstrakBTTaskTagsTest, TheBranchRunsWhileTheTagIsCarriedAndTakesItOffAfterTheWait)
{
    auto* check = new BTTaskOstrakEntityCheckTagDecorator();
    check->Tag = NameString("Back");
    auto* sequence = new BTTaskSequence();
    auto* wait = new BTTaskOstrakWait();
    wait->WaitTime = 1.0f;
    wait->WaitTimeVar = 0.0f;
    auto* off = new BTTaskOstrakEntityAddTagInTarget();
    off->Tag = NameString("Back");
    off->Task = BTTaskOstrakEntityAddTagInTarget::TAG_REMOVE;
    off->UseMeInsteadOfTarget = true;
    ASSERT_TRUE(sequence->AddChild(wait));
    ASSERT_TRUE(sequence->AddChild(off));
    ASSERT_TRUE(check->AddChild(sequence));
    Build(check);

    EXPECT_EQ(Tick(0.0f), BEHAVIOUR_FAILURE);
    Character->AddTag(NameString("Back"));
    EXPECT_EQ(Tick(0.0f), BEHAVIOUR_RUNNING);
    EXPECT_EQ(Tick(0.6f), BEHAVIOUR_RUNNING);
    EXPECT_TRUE(Character->HasTagName(NameString("Back")));
    EXPECT_EQ(Tick(0.5f), BEHAVIOUR_SUCCESS);
    EXPECT_FALSE(Character->HasTagName(NameString("Back")));

    // Inverted, the branch runs for a character without the tag.
    check->InvertCondition = true;
    EXPECT_EQ(Tick(0.0f), BEHAVIOUR_RUNNING);
}

// The target forms: the condition target is tested, "AttackTarget" is
// changed; without them both fail with their messages.
TEST_F(OstrakBTTaskTagsTest, TheTargetFormsNeedTheirTargets)
{
    auto* check = new BTTaskOstrakEntityCheckTagDecorator();
    check->Tag = NameString("Marked");
    check->CheckTargetInsteadOfMe = true;
    auto* mark = new BTTaskOstrakEntityAddTagInTarget();
    mark->Tag = NameString("Seen");
    ASSERT_TRUE(check->AddChild(mark));
    Build(check);

    EXPECT_EQ(Tick(0.0f), BEHAVIOUR_FAILURE);
    EXPECT_NE(Log.find("BTTaskOstrakEntityCheckTagDecorator: No attack target set"), std::string::npos) << Log;
    Target("ConditionAttackTarget", Other);
    EXPECT_EQ(Tick(0.0f), BEHAVIOUR_FAILURE);
    Other->AddTag(NameString("Marked"));
    Target("AttackTarget", Other);
    EXPECT_EQ(Tick(0.0f), BEHAVIOUR_SUCCESS);
    EXPECT_TRUE(Other->HasTagName(NameString("Seen")));
    EXPECT_FALSE(Character->HasTagName(NameString("Seen")));

    // "Do nothing" changes nobody; a missing condition target is reported.
    Record.ReleaseContext(&Context);
    Record.Root = nullptr;
    auto* idle = new BTTaskOstrakEntityAddTagInTarget();
    idle->Tag = NameString("Seen");
    idle->Task = BTTaskOstrakEntityAddTagInTarget::TAG_DO_NOTHING;
    Build(idle);
    Other->RemoveTag(NameString("Seen"));
    EXPECT_EQ(Tick(0.0f), BEHAVIOUR_SUCCESS);
    EXPECT_FALSE(Other->HasTagName(NameString("Seen")));
    Target("ConditionAttackTarget", nullptr);
    EXPECT_EQ(Tick(0.0f), BEHAVIOUR_FAILURE);
    EXPECT_NE(Log.find("BTTaskOstrakEntityAddTagInTarget: No attack target set"), std::string::npos) << Log;
}

// The tag tasks' debugger line: the tag and the character's name, or
// without an instance the tag and the label "Tag".
TEST_F(OstrakBTTaskTagsTest, TheDebugLineNamesTheTag)
{
    auto* tagger = new BTTaskOstrakEntityAddTagInTarget();
    tagger->Name = NameString("node");
    tagger->Tag = NameString("Back");
    Build(tagger);
    ASSERT_TRUE(tagger->HasDebugInfo());
    EXPECT_STREQ(tagger->GetDebugInfoName(), "Back");
    NameString line[2];
    tagger->GetDebugInfo(nullptr, line);
    EXPECT_STREQ(line[0].GetTextSafe(), "Back");
    EXPECT_STREQ(line[1].GetTextSafe(), "Tag");
    tagger->GetDebugInfo(&Context, line);
    EXPECT_STREQ(line[0].GetTextSafe(), "Back");
    EXPECT_STREQ(line[1].GetTextSafe(), Character->GetName().GetTextSafe());
}
