// Synchronised animations between two characters of a small scene, each
// running its side of the handshake in its own tree: the stages, the
// timeout against a partner that never accepts, the break on abort, and the
// animation and speech waits against fake components.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Engine/Framework/Game.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Tasks/AnimationRequest.h"
#include "Ostrak/Tasks/MovementRequest.h"
#include "Tests/Ostrak/Tasks/OstrakTaskFakes.h"
#include "Tests/Ostrak/Tasks/OstrakTaskFixture.h"

namespace
{
using TaskTest::Fake;

// One character's body: the simple animations asked for, whether one
// plays, whether the character is being repositioned and how often it
// was sent to a place other than its own.
struct Body
{
    void Attach(OstrakGameEntity* character)
    {
        Owner = character;
        auto* fake = new Fake({OSTRAK_EVENT_PLAYSIMPLEANIMATION, OSTRAK_EVENT_CHECKIFSIMPLEANIMATIONSTILLPLAYING,
                               OSTRAK_EVENT_ISDURINGREPOSITION, OSTRAK_EVENT_REPOSITION},
                              [this](uint32_t e, void* data) {
                                  if (e == OSTRAK_EVENT_PLAYSIMPLEANIMATION)
                                  {
                                      const auto* r = static_cast<const AnimationRequest*>(data);
                                      Played.push_back(r->Name.GetTextSafe());
                                      Playing = !r->Name.IsEmpty();
                                  }
                                  if (e == OSTRAK_EVENT_REPOSITION &&
                                      std::fabs(static_cast<const OstrakRepositionRecord*>(data)->Position.x -
                                                Owner->GetGlobalPosition().x) > 0.01f)
                                      ++Moved;
                              });
        fake->RespondInResult = [this](uint32_t e, void*, void* result) {
            if (e == OSTRAK_EVENT_CHECKIFSIMPLEANIMATIONSTILLPLAYING)
                *static_cast<int32_t*>(result) = Playing ? 1 : 0;
            if (e == OSTRAK_EVENT_ISDURINGREPOSITION)
                *static_cast<int32_t*>(result) = Repositioning ? 1 : 0;
        };
        character->GetHost().AddComponent(fake);
    }
    OstrakGameEntity* Owner = nullptr;
    std::vector<std::string> Played;
    bool Playing = false;
    bool Repositioning = false;
    int Moved = 0;
};

class OstrakBTTaskSynchroTest : public TaskTest::TaskFixture
{
protected:
    void SetUp() override
    {
        TaskFixture::SetUp();
        gGame.GameplayTimer.Reset();
        Partner = MakeCharacter("Partner", 2.0f);
        Mine.Attach(Character);
        Theirs.Attach(Partner);
        SetTarget("AttackTarget", Partner);
        SetTarget("ConditionAttackTarget", Partner);
    }
    void TearDown() override
    {
        PartnerRun.Stop();
        TaskFixture::TearDown();
    }
    AISynchroAnimationRequest* Request()
    {
        return Partner->GetBlackboard().GetAnimationRequest(NameString("AnimationRequest"));
    }
    BehaviourStatus Step()
    {
        gGame.GameplayTimer.Tick(0.1f);
        return Record.Tick(&Context);
    }

    OstrakGameEntity* Partner = nullptr;
    Body Mine;
    Body Theirs;
    TaskTest::Runner PartnerRun;
};

TEST_F(OstrakBTTaskSynchroTest, TheHandshakeRunsThroughItsStages)
{
    auto* start = Run(new BTTaskOstrakEntityStartSynchroAnimation(), false);
    start->AnimationName = NameString("HugA");
    start->TargetAnimationName = NameString("HugB");
    auto* accept = new BTTaskOstrakEntityAcceptSynchroAnimation();
    auto stage = [&] { return start->GetOwnData<BTTaskOstrakEntityStartSynchroAnimation::OwnData>(&Context, 0)->Stage; };

    // The partner has nothing to accept before the request.
    PartnerRun.Start(Partner, accept);
    EXPECT_EQ(accept->OnCheckCondition(&PartnerRun.Context, 0), BEHAVIOUR_FAILURE);

    EXPECT_EQ(Step(), BEHAVIOUR_RUNNING);
    EXPECT_EQ(stage(), 0);
    EXPECT_EQ(Request()->Requester.Get(), Character);
    EXPECT_EQ(Step(), BEHAVIOUR_RUNNING);
    EXPECT_EQ(stage(), 0);

    EXPECT_EQ(PartnerRun.Tick(), BEHAVIOUR_RUNNING);
    EXPECT_TRUE(Request()->Accepted);
    Mine.Repositioning = true;
    EXPECT_EQ(Step(), BEHAVIOUR_RUNNING);
    EXPECT_EQ(stage(), 1);
    EXPECT_EQ(Mine.Moved + Theirs.Moved, 2);  // neither flag set: both move
    EXPECT_EQ(Step(), BEHAVIOUR_RUNNING);     // still repositioning
    EXPECT_EQ(stage(), 1);
    Mine.Repositioning = false;
    EXPECT_EQ(Step(), BEHAVIOUR_RUNNING);
    EXPECT_EQ(stage(), 2);
    EXPECT_EQ(Mine.Played, std::vector<std::string>{"HugA"});
    EXPECT_EQ(Theirs.Played, std::vector<std::string>{"HugB"});

    // The pair ends with the initiator's own part; then the partner ends.
    EXPECT_EQ(Step(), BEHAVIOUR_RUNNING);
    Mine.Playing = false;
    EXPECT_EQ(Step(), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(Request()->Requester.Get(), nullptr);
    EXPECT_EQ(PartnerRun.Tick(), BEHAVIOUR_SUCCESS);
}

// Only the partner moves when the initiator keeps its place; only the
// initiator when the partner asked to stay.
TEST_F(OstrakBTTaskSynchroTest, DontMoveMeChoosesWhoMoves)
{
    struct Case
    {
        bool mine, theirs;
        int movedMine, movedTheirs;
    } cases[] = {{true, false, 0, 1}, {true, true, 0, 1}, {false, true, 1, 0}};
    for (const Case& c : cases)
    {
        auto* start = Run(new BTTaskOstrakEntityStartSynchroAnimation(), false);
        start->DontMoveMe = c.mine;
        Mine.Moved = Theirs.Moved = 0;
        EXPECT_EQ(Step(), BEHAVIOUR_RUNNING);
        Request()->Accepted = 1;
        Request()->DontMoveMe = c.theirs ? 1 : 0;
        EXPECT_EQ(Step(), BEHAVIOUR_RUNNING);
        EXPECT_EQ(Mine.Moved, c.movedMine) << c.mine << c.theirs;
        EXPECT_EQ(Theirs.Moved, c.movedTheirs) << c.mine << c.theirs;
        Record.ReleaseContext(&Context);
        Record.Root = nullptr;
        delete start;
    }
}

// A partner that never accepts: the initiator fails once Timeout seconds of
// gameplay have gone by.
TEST_F(OstrakBTTaskSynchroTest, APassivePartnerTimesOut)
{
    auto* start = Run(new BTTaskOstrakEntityStartSynchroAnimation(), false);
    ASSERT_FLOAT_EQ(start->Timeout, 1000.0f);
    EXPECT_EQ(Step(), BEHAVIOUR_RUNNING);
    BehaviourStatus status = BEHAVIOUR_RUNNING;
    int steps = 0;
    while (status == BEHAVIOUR_RUNNING && steps < 20000)
    {
        gGame.GameplayTimer.Tick(1.0f);
        status = Record.Tick(&Context);
        ++steps;
    }
    EXPECT_EQ(status, BEHAVIOUR_FAILURE);
    EXPECT_GE(steps, 999);
    EXPECT_LE(steps, 1001);
    EXPECT_EQ(Request()->Requester.Get(), nullptr);  // cleared on the way out
}

// Aborted with BreakTargetAnimationOnMyBreak, either side tags the other;
// a tagged initiator stops its animation and ends with SUCCESS.
TEST_F(OstrakBTTaskSynchroTest, BreakingOffTagsTheOtherSide)
{
    const NameString brk("BreakSynchroAnimation");
    auto* start = Run(new BTTaskOstrakEntityStartSynchroAnimation(), false);
    start->BreakTargetAnimationOnMyBreak = true;
    EXPECT_EQ(Step(), BEHAVIOUR_RUNNING);
    Record.ReleaseContext(&Context);  // aborts the running task
    Record.Root = nullptr;
    EXPECT_TRUE(Partner->HasTag(brk));
    EXPECT_EQ(Mine.Played.back(), "");
    delete start;

    // The partner side: its abort tags the initiator.
    Partner->RemoveTag(brk);
    auto* accept = new BTTaskOstrakEntityAcceptSynchroAnimation();
    accept->BreakTargetAnimationOnMyBreak = true;
    Request()->Requester = SafePointer<Entity>(Character);
    PartnerRun.Start(Partner, accept);
    EXPECT_EQ(PartnerRun.Tick(), BEHAVIOUR_RUNNING);
    PartnerRun.Stop();
    EXPECT_TRUE(Character->HasTag(brk));

    // A tagged initiator breaks off by itself.
    auto* again = Run(new BTTaskOstrakEntityStartSynchroAnimation(), false);
    (void)again;
    EXPECT_EQ(Step(), BEHAVIOUR_RUNNING);  // the start takes the tag off
    Character->AddTag(brk);
    Mine.Playing = true;
    EXPECT_EQ(Step(), BEHAVIOUR_SUCCESS);
    EXPECT_FALSE(Mine.Playing);
}

// The waits end on the components' answers; nobody answering means done.
TEST_F(OstrakBTTaskSynchroTest, WaitsEndOnTheAnswers)
{
    uint8_t speaking = 1, blocking = 1;
    float silence = 0.5f;
    Character->GetHost().AddComponent(new Fake(
        {OSTRAK_EVENT_ISDURINGSPEECH, OSTRAK_EVENT_ISDURINGBLOCKINGSPEECH, OSTRAK_EVENT_GETTIMESINCELASTSPEECHORDIALOGUE},
        [&](uint32_t e, void* data) {
            if (e == OSTRAK_EVENT_ISDURINGSPEECH)
                *static_cast<uint8_t*>(data) = speaking;
            else if (e == OSTRAK_EVENT_ISDURINGBLOCKINGSPEECH)
                *static_cast<uint8_t*>(data) = blocking;
            else
                *static_cast<float*>(data) = silence;
        }));

    Run(new BTTaskOstrakEntityWaitForAnimation(), false);
    EXPECT_EQ(Step(), BEHAVIOUR_SUCCESS);  // nothing plays: done at once
    Mine.Playing = true;
    EXPECT_EQ(Step(), BEHAVIOUR_RUNNING);
    Mine.Playing = false;
    EXPECT_EQ(Step(), BEHAVIOUR_SUCCESS);

    BTTaskOstrakEntityWaitForSpeak speak;
    EXPECT_EQ(speak.OnUpdate(&Context, 0), BEHAVIOUR_RUNNING);
    speaking = 0;
    EXPECT_EQ(speak.OnUpdate(&Context, 0), BEHAVIOUR_SUCCESS);

    BTTaskOstrakEntityWaitWhileBlockingSpeech block;
    EXPECT_EQ(block.OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(block.OnUpdate(&Context, 0), BEHAVIOUR_RUNNING);
    blocking = 0;
    EXPECT_EQ(block.OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    EXPECT_EQ(block.OnUpdate(&Context, 0), BEHAVIOUR_SUCCESS);

    // Shortly after a speech the wait applies; after a long silence it does not.
    BTTaskOstrakEntityWaitAfterSpeech after;
    after.TimeToWait = 3.0f;
    EXPECT_EQ(after.OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(after.OnUpdate(&Context, 0), BEHAVIOUR_RUNNING);
    silence = 30.0f;
    EXPECT_EQ(after.OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    EXPECT_EQ(after.OnUpdate(&Context, 0), BEHAVIOUR_SUCCESS);
}
}  // namespace
