// The sensor condition decorator over what a character hears, the group
// rule and breaking the branch when the chosen target no longer passes. The
// sensors' lists are filled directly.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "Engine/Behaviour/BehaviourTreeEntity.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Shelter/OstrakSceneSound.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"
#include "Support/OstrakLocationTestSupport.h"
#include "Tests/Ostrak/Tasks/OstrakTaskTestSupport.h"

namespace
{
using TaskTest::Hold;

// Answers the character's personal record with its group tags.
class Groups : public OstrakComponent
{
public:
    // Subscribing to this one event lets HandleEvent cast its data to the personal record without
    // testing the event id.
    explicit Groups(std::initializer_list<const char*> tags)
    {
        EventList.Add(OSTRAK_EVENT_GETPERSONALINFO);
        for (const char* tag : tags)
            Tags.Add(NameString(tag));
    }
    const char* GetClassName() const override { return "Groups"; }
    void HandleEvent(OstrakComponentHost*, uint32_t, void* data, void*) override
    {
        static_cast<OstrakPersonalInfo*>(data)->GroupTags = Tags;
    }
    DynArray<NameString> Tags;
};

// The scene holds one listener at x 1 and a tree made of the sensor decorator over a Hold child. A
// direct call of OnCheckCondition judges the blackboard's lists and stages a result under the
// "Condition" names. A tick of Record also starts the branch, which fills the working
// "AttackTarget" and "GoToDestination", and then runs the child.
class OstrakBTTaskSensorConditionTest : public LocationTest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        Character = MakeCharacter("Listener", 1.0f);
        Tree = static_cast<BehaviourTreeEntity*>(gEntityManager.CreateEntity(&TreeTemplate, Character, Matrix::ONE, 0));
        // The tree entity was created with Character, and as the context's owner it is the
        // sensor's way to that character's blackboard, which the tests fill and read back.
        Context.Owner = SafePointer<BehaviourTreeEntity>(Tree);
        Sensor = new BTTaskOstrakEntitySensorConditionDecorator();
        Child = new Hold();
        ASSERT_TRUE(Sensor->AddChild(Child));
        Record.Root = Sensor;
        Record.BuildContext(&Context);
    }
    void TearDown() override
    {
        // The context is released while Record still has its root, mirroring SetUp, where the root
        // is set before the context is built.
        Record.ReleaseContext(&Context);
        Record.Root = nullptr;
        Noises.clear();
        SceneFixture::TearDown();
    }
    AIBlackboard& Board() { return Character->GetBlackboard(); }
    // A noise at x with its source (or none) and sound tag, heard now.
    OstrakSoundEntry* Hear(OstrakGameEntity* source, float x, const char* tag)
    {
        // Noises owns the entry, while the blackboard gets a SafePointer to it. Holding entries by
        // unique_ptr keeps their addresses stable when the vector grows, and destroying one is how
        // a test ends a noise.
        Noises.emplace_back(new OstrakSoundEntry());
        OstrakSoundEntry* noise = Noises.back().get();
        noise->Owner = SafePointer<OstrakGameEntity>(source);
        noise->Position = Vector(x, 0.0f, 0.0f, 1.0f);
        noise->Tag = NameString(tag);
        // The element's other fields keep their defaults, which stand for a noise being heard now:
        // not lost, not reported, no updates since. It is appended, so Heard(i) follows the order
        // of the Hear calls.
        AIHeardTarget element;
        element.Noise = SafePointer<OstrakSoundEntry>(noise);
        Board().GetHearingTargets(NameString("HearingTargets"))->Add(element);
        return noise;
    }
    void See(OstrakGameEntity* target)
    {
        AISightTarget element;
        element.Target = SafePointer<Entity>(target);
        Board().GetSightTargets(NameString("SightTargets"))->Add(element);
    }
    // The reference points into the list itself, so writing through it changes what the next check
    // sees. Fetch it again after adding elements rather than keeping it.
    AIHeardTarget& Heard(int i) { return (*Board().GetHearingTargets(NameString("HearingTargets")))[i]; }
    // Reads what the last successful check staged, not the target of a running branch, which is
    // under "AttackTarget".
    Entity* Staged() { return Board().GetTarget(NameString("ConditionAttackTarget"))->Target.Get(); }
    // Row 3 of the transform is the translation, so this is the world x of the staged destination.
    float StagedX() { return Board().GetDestination(NameString("ConditionGoToDestination"))->Transform.v[3].x; }

    OstrakGameEntity* Character = nullptr;
    BehaviourTreeTemplate TreeTemplate;
    BehaviourTreeEntity* Tree = nullptr;
    BehaviourTree Record;
    BehaviourTreeContext Context;
    BTTaskOstrakEntitySensorConditionDecorator* Sensor = nullptr;
    Hold* Child = nullptr;
    std::vector<std::unique_ptr<OstrakSoundEntry>> Noises;
};
}  // namespace

TEST_F(OstrakBTTaskSensorConditionTest, TheHearingFilterCountsAndStagesTheLastNoiseThatPasses)
{
    OstrakGameEntity* a = MakeCharacter("A", 4.0f);
    OstrakGameEntity* b = MakeCharacter("B", 8.0f);
    a->AddTag(NameString("Enemy"));
    b->AddTag(NameString("Enemy"));
    b->AddTag(NameString("Ghost"));
    // In list order: A's steps at x 4, a noise without a source at x 2, B's shot at x 8.
    Hear(a, 4.0f, "Steps");
    Hear(nullptr, 2.0f, "Shot");
    Hear(b, 8.0f, "Shot");
    Sensor->SaveLastHeardPos = true;

    struct Case
    {
        const char* Name;
        std::function<void()> Set;
        int Passing;
        float StagedX;
        Entity* StagedTarget;
    };
    // Set runs after the defaults are restored, so a row differs from "all three" just by what it
    // names. The last noise in list order wins: x 8 with b means B's shot passed, x 2 with null
    // means the sourceless noise was the last to pass. A limit of 3.0 still admits A at distance
    // 3, leaving two noises; 2.9 drops A and leaves one.
    const Case cases[] = {
        {"all three", [] {}, 3, 8.0f, b},
        // The sourceless noise passes the sound-tag and tag tests whatever they ask.
        {"sound tag", [&] { Sensor->SoundTag = NameString("Steps"); }, 2, 2.0f, nullptr},
        {"target tag", [&] { Sensor->TargetTag = NameString("Ghost"); }, 2, 8.0f, b},
        {"additional tag", [&] { Sensor->AdditionalTargetTags.Add(NameString("Nobody")); }, 1, 2.0f, nullptr},
        {"excluded tag", [&] { Sensor->ExcludeTargetTags.Add(NameString("Ghost")); }, 2, 2.0f, nullptr},
        {"first time",
         [&] {
             Heard(2).UpdatesSinceHeard = 2;
             Sensor->FirstTime = true;
         },
         2, 2.0f, nullptr},
        {"only active", [&] { Heard(2).Lost = 1; }, 2, 2.0f, nullptr},
        {"remembered too",
         [&] {
             Heard(2).Lost = 1;
             Sensor->OnlyActiveTargets = false;
         },
         3, 8.0f, b},
        {"reported",
         [&] {
             Heard(2).Reported = 1;
             Sensor->FirstTimePerTarget = true;
         },
         2, 2.0f, nullptr},
        // x-z distances from the listener at x 1: 3, 1 and 7.
        {"range", [&] { Sensor->MaxDistToHeardEnemies = 3.0f; }, 2, 2.0f, nullptr},
        {"range excludes the edge", [&] { Sensor->MaxDistToHeardEnemies = 2.9f; }, 1, 2.0f, nullptr},
    };
    for (const Case& c : cases)
    {
        // The rows share one sensor and one list, so whatever a row may have changed is put back
        // here before the next one. A new row that touches another setting needs its reset here
        // too.
        Sensor->SoundTag = Sensor->TargetTag = NameString();
        Sensor->AdditionalTargetTags.Clear();
        Sensor->ExcludeTargetTags.Clear();
        Sensor->OnlyActiveTargets = true;
        Sensor->FirstTimePerTarget = false;
        Sensor->FirstTime = false;
        // A negative distance switches the range limit off; B's shot at distance 7 passes with it.
        Sensor->MaxDistToHeardEnemies = -1.0f;
        for (int i = 0; i < 3; ++i)
            Heard(i).Lost = Heard(i).UpdatesSinceHeard = Heard(i).Reported = 0;
        c.Set();

        // Exactly `Passing` noises pass: that many are enough, one more is not.
        Sensor->AtLeastHeardEnemies = c.Passing + 1;
        EXPECT_EQ(Sensor->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE) << c.Name;
        Sensor->AtLeastHeardEnemies = c.Passing;
        // Character made none of the noises, so this value cannot be an expected one. Rows
        // expecting null thereby prove that the check cleared the target, not that it was empty
        // beforehand.
        Board().GetTarget(NameString("ConditionAttackTarget"))->Target = SafePointer<Entity>(Character);
        ASSERT_EQ(Sensor->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS) << c.Name;
        EXPECT_EQ(StagedX(), c.StagedX) << c.Name;
        EXPECT_EQ(Staged(), c.StagedTarget) << c.Name;
    }

    // A noise the scene has ended no longer counts.
    Sensor->AtLeastHeardEnemies = 3;
    // The last row changed just this limit, so lifting it lets all three noises pass again.
    Sensor->MaxDistToHeardEnemies = -1.0f;
    EXPECT_EQ(Sensor->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    // Destroys B's shot but leaves its list element in place with a dead pointer. Three noises can
    // no longer be reached; A's steps and the sourceless noise still make two, and the latter, at
    // x 2, is staged.
    Noises.pop_back();
    EXPECT_EQ(Sensor->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    Sensor->AtLeastHeardEnemies = 2;
    EXPECT_EQ(Sensor->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(StagedX(), 2.0f);
}

TEST_F(OstrakBTTaskSensorConditionTest, AStartedHeardBranchTargetsTheSourceAndBreaksWhenItFallsSilent)
{
    OstrakGameEntity* intruder = MakeCharacter("Intruder", 6.0f);
    // The noise lies at 6.5 while its source stands at 6, so the destination's x tells which of
    // the two positions was taken.
    Hear(intruder, 6.5f, "Steps");
    Sensor->AtLeastHeardEnemies = 1;
    Sensor->SaveLastHeardPos = true;
    Sensor->FirstTimePerTarget = true;
    AIDestination* destination = Board().GetDestination(NameString("GoToDestination"));
    // AnimationOverride stores an address, so the name is static to outlive the blackboard. It is
    // set beforehand to show that starting the branch clears it.
    static const NameString kSneak("Sneak");
    destination->AnimationOverride = &kSneak;

    // The start: the working values point at the noise and its source, the
    // noise is marked handled.
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_RUNNING);
    EXPECT_EQ(Board().GetTarget(NameString("AttackTarget"))->Target.Get(), intruder);
    EXPECT_EQ(destination->Transform.v[3].x, 6.5f);
    EXPECT_EQ(destination->AnimationOverride, nullptr);
    EXPECT_EQ(Heard(0).Reported, 1);

    // Without BreakOnTargetOutOfRange the branch runs on after the noise stops.
    Heard(0).Lost = 1;
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_RUNNING);
    // The noise must be heard again before the flag goes on, or the next tick would already break
    // the branch.
    Heard(0).Lost = 0;
    // With it, the branch runs while the source is still heard...
    Sensor->BreakOnTargetOutOfRange = true;
    // The noise is already marked as reported here, yet the branch goes on: that mark bars a new
    // admission, not a run in progress.
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_RUNNING);
    // ...and fails once its noise stopped.
    Heard(0).Lost = 1;
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_FAILURE);

    // Handled: not admitted again until the sensor hears it anew.
    Heard(0).Lost = 0;
    EXPECT_EQ(Sensor->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    Heard(0).Reported = 0;
    EXPECT_EQ(Sensor->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
}

TEST_F(OstrakBTTaskSensorConditionTest, TheSightTagRuleCountsAndStagesTheLastTargetThatPasses)
{
    // In list order: A "Enemy", B "ENEMY", C "Enemy" and "Ghost", D "Ghost", E untagged.
    OstrakGameEntity* a = MakeCharacter("A", 2.0f);
    OstrakGameEntity* b = MakeCharacter("B", 3.0f);
    OstrakGameEntity* c = MakeCharacter("C", 4.0f);
    OstrakGameEntity* d = MakeCharacter("D", 5.0f);
    OstrakGameEntity* e = MakeCharacter("E", 6.0f);
    a->AddTag(NameString("Enemy"));
    b->AddTag(NameString("ENEMY"));
    c->AddTag(NameString("Enemy"));
    c->AddTag(NameString("Ghost"));
    d->AddTag(NameString("Ghost"));
    for (OstrakGameEntity* target : {a, b, c, d, e})
        See(target);
    Sensor->SaveLastSightedPos = true;
    // Leaves the cover test out, so that tags alone decide which targets pass.
    Sensor->IgnoreCovers = true;

    struct Case
    {
        const char* Name;
        const char* Target;
        std::vector<const char*> Additional, Excluded;
        int Passing;
        Entity* Last;
    };
    // TargetTag and the additional tags are alternatives: "Nobody" or "Ghost" admits C and D, so
    // two pass and D is last. An excluded tag overrides a match: "Enemy" without "Ghost" drops C
    // and leaves A and B. With no wanted tag, untagged targets pass as well, so excluding "ghost"
    // leaves A, B and E.
    const Case cases[] = {
        {"no rule", nullptr, {}, {}, 5, e},
        // Tags compare without regard to case.
        {"one tag", "Enemy", {}, {}, 3, c},
        {"one tag in another case", "enemy", {}, {}, 3, c},
        {"one tag, one excluded", "Enemy", {}, {"Ghost"}, 2, b},
        {"an additional tag", "Nobody", {"Ghost"}, {}, 2, d},
        {"additional tags only", nullptr, {"Nobody", "Ghost"}, {}, 2, d},
        {"excluded only", nullptr, {}, {"ghost"}, 3, e},
        {"a tag nobody carries", "Nobody", {}, {}, 0, nullptr},
    };
    for (const Case& k : cases)
    {
        // A null text gives the empty name, which asks for no tag.
        Sensor->TargetTag = NameString(k.Target);
        Sensor->AdditionalTargetTags.Clear();
        Sensor->ExcludeTargetTags.Clear();
        for (const char* tag : k.Additional)
            Sensor->AdditionalTargetTags.Add(NameString(tag));
        for (const char* tag : k.Excluded)
            Sensor->ExcludeTargetTags.Add(NameString(tag));

        // Exactly `Passing` targets pass: that many are enough, one more is not.
        Sensor->AtLeastVisibleEnemies = k.Passing + 1;
        EXPECT_EQ(Sensor->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE) << k.Name;
        // Nothing can be staged when no target passes, and a threshold of 0 would not require a
        // seen target at all.
        if (k.Passing == 0)
            continue;
        Sensor->AtLeastVisibleEnemies = k.Passing;
        Board().GetTarget(NameString("ConditionAttackTarget"))->Target = SafePointer<Entity>(Character);
        ASSERT_EQ(Sensor->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS) << k.Name;
        EXPECT_EQ(Staged(), k.Last) << k.Name;
    }
}

TEST_F(OstrakBTTaskSensorConditionTest, BreakOnTargetOutOfRangeWatchesTheSeenTarget)
{
    OstrakGameEntity* near = MakeCharacter("Near", 3.0f);
    OstrakGameEntity* far = MakeCharacter("Far", 20.0f);
    near->AddTag(NameString("Enemy"));
    far->AddTag(NameString("Enemy"));
    // Far goes in first, so near has index 1 and is the last that passes; far, at distance 19, is
    // beyond the limit of 5. Far keeps its tag and stays seen throughout, so a failing branch
    // shows that the chosen target is watched, not whether some target still qualifies.
    See(far);
    See(near);
    Sensor->AtLeastVisibleEnemies = 1;
    Sensor->SaveLastSightedPos = true;
    Sensor->IgnoreCovers = true;
    Sensor->TargetTag = NameString("Enemy");
    Sensor->MaxDistToVisibleEnemies = 5.0f;
    Sensor->BreakOnTargetOutOfRange = true;
    AISightTargetList& seen = *Board().GetSightTargets(NameString("SightTargets"));

    struct Case
    {
        const char* Name;
        std::function<void()> Break;
        std::function<void()> Mend;
    };
    // Mend undoes Break so that the next row can be admitted; a null Mend also marks the row whose
    // change must not end the branch. After seen.Remove(1), See(near) appends at index 1 again,
    // where the "left sight" row expects it.
    const Case cases[] = {
        // The range is a condition of admission only: walking away keeps the branch.
        {"walks out of range", [&] { near->SetGlobalPosition(Vector(30.0f, 0.0f, 0.0f, 1.0f)); }, nullptr},
        {"loses the tag", [&] { near->RemoveTag(NameString("Enemy")); }, [&] { near->AddTag(NameString("Enemy")); }},
        {"left sight", [&] { seen[1].Lost = 1; }, [&] { seen[1].Lost = 0; }},
        {"removed from the list", [&] { seen.Remove(1); }, [&] { See(near); }},
        {"hidden in a cover", [&] { Sensor->IgnoreCovers = false; }, [&] { Sensor->IgnoreCovers = true; }},
    };
    for (const Case& c : cases)
    {
        // The first row leaves near at x 30, where it would not be admitted again.
        near->SetGlobalPosition(Vector(3.0f, 0.0f, 0.0f, 1.0f));
        Child->Result = BEHAVIOUR_RUNNING;
        ASSERT_EQ(Record.Tick(&Context), BEHAVIOUR_RUNNING) << c.Name;
        ASSERT_EQ(Board().GetTarget(NameString("AttackTarget"))->Target.Get(), near) << c.Name;
        // A second tick without a change keeps running, so a failure after Break comes from Break
        // alone.
        EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_RUNNING) << c.Name;
        c.Break();
        EXPECT_EQ(Record.Tick(&Context), c.Mend ? BEHAVIOUR_FAILURE : BEHAVIOUR_RUNNING) << c.Name;
        if (c.Mend)
            c.Mend();
        else
        {
            // The branch is still running in this row. Letting the child succeed ends it, so the
            // next row begins with a fresh check and start.
            Child->Result = BEHAVIOUR_SUCCESS;
            EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_SUCCESS) << c.Name;
        }
    }
}

TEST_F(OstrakBTTaskSensorConditionTest, SameGroupAsMineAdmitsOnlyTargetsSharingAGroupTag)
{
    // One common tag is enough, wherever it stands: kin shares "Shelter" but not "Family". Kin is
    // also first in the lists, so turning the rule on moves the staged target from nobody, the
    // last, to kin.
    Character->GetHost().AddComponent(new Groups({"Family", "Shelter"}));
    OstrakGameEntity* kin = MakeCharacter("Kin", 2.0f);
    OstrakGameEntity* stranger = MakeCharacter("Stranger", 3.0f);
    OstrakGameEntity* nobody = MakeCharacter("Nobody", 4.0f);
    kin->GetHost().AddComponent(new Groups({"Raiders", "Shelter"}));
    stranger->GetHost().AddComponent(new Groups({"Raiders"}));
    // "Nobody" answers no personal record: no group tags.
    for (OstrakGameEntity* e : {kin, stranger, nobody})
    {
        See(e);
        Hear(e, e->GetGlobalPosition().x, "Steps");
    }
    Sensor->IgnoreCovers = true;
    Sensor->SaveLastSightedPos = true;
    Sensor->SaveLastHeardPos = true;

    const struct
    {
        bool Same;
        int Passing;
        Entity* Last;
    } cases[] = {{false, 3, nobody}, {true, 1, kin}};
    for (const auto& c : cases)
    {
        Sensor->SameGroupAsMine = c.Same;
        // Tests one sense at a time; a threshold of 0 takes the other out of the decision.
        for (bool sight : {true, false})
        {
            Sensor->AtLeastVisibleEnemies = sight ? c.Passing + 1 : 0;
            Sensor->AtLeastHeardEnemies = sight ? 0 : c.Passing + 1;
            EXPECT_EQ(Sensor->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE) << c.Same << sight;
            Sensor->AtLeastVisibleEnemies = sight ? c.Passing : 0;
            Sensor->AtLeastHeardEnemies = sight ? 0 : c.Passing;
            ASSERT_EQ(Sensor->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS) << c.Same << sight;
            EXPECT_EQ(Staged(), c.Last) << c.Same << sight;
        }
    }
}

// The tree debugger's line names the current attack target, "NULL" without one.
TEST_F(OstrakBTTaskSensorConditionTest, TheDebugLineNamesTheAttackTarget)
{
    ASSERT_TRUE(Sensor->HasDebugInfo());
    OstrakGameEntity* enemy = MakeCharacter("Raider", 3.0f);
    // Both casts are needed for the braced list to have a single element type, Entity*.
    for (Entity* target : {static_cast<Entity*>(nullptr), static_cast<Entity*>(enemy)})
    {
        Board().GetTarget(NameString("AttackTarget"))->Target = SafePointer<Entity>(target);
        // GetDebugInfo fills two names, the label and the value, so the array needs room for both.
        NameString line[2];
        Sensor->GetDebugInfo(&Context, line);
        EXPECT_STREQ(line[0].GetTextSafe(), "*Target*");
        EXPECT_STREQ(line[1].GetTextSafe(), target ? "Raider" : "NULL");
    }
}
