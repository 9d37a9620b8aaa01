// Conversations between two characters whose speech components are fakes
// that follow the handshake (begin, request, accept, response), the accept
// node's timeout on the gameplay clock, and the item tree run by a node of
// the character's tree: the "RunningItem" memory during and after the run,
// and no runner entity left behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Behaviour/BehaviourTreeEntity.h"
#include "Engine/Framework/Game.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Tasks/ConversationRequest.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"
#include "Support/SampleDataTestSupport.h"
#include "Support/OstrakLocationTestSupport.h"
#include "Tests/Ostrak/Tasks/OstrakTaskFakes.h"
#include "Tests/Ostrak/Tasks/OstrakTaskTestSupport.h"

namespace
{
using TaskTest::Fake;
using TaskTest::Runner;

// A speech component reduced to the handshake: it logs the events it gets
// by number and plays its part.
struct FakeSpeech
{
    void Attach(OstrakGameEntity* who, std::vector<std::string>* log)
    {
        Me = who;
        Log = log;
        Component = new Fake({OSTRAK_EVENT_BEGINCONVERSATION, OSTRAK_EVENT_REQUESTCONVERSATION,
                              OSTRAK_EVENT_ACCEPTCONVERSATION, OSTRAK_EVENT_RESPONSETOCONVERSATION,
                              OSTRAK_EVENT_ISDURINGCONVERSATION, OSTRAK_EVENT_FORCEFINISHCONVERSATION},
                             [this](uint32_t e, void* data) { Handle(e, data); });
        who->GetHost().AddComponent(Component);
    }
    void Handle(uint32_t e, void* data)
    {
        if (e == OSTRAK_EVENT_ISDURINGCONVERSATION)
        {
            *static_cast<uint8_t*>(data) = State != 0 ? 1 : 0;
            return;
        }
        Log->push_back(Me->GetNameText() + std::string(" ") + std::to_string(e));
        if (e == OSTRAK_EVENT_BEGINCONVERSATION)
        {
            const ConversationRequest& r = *static_cast<ConversationRequest*>(data);
            Participants = r.Participants.Size();
            State = 1;  // waiting for answers
            for (const ConversationParticipant& p : r.Participants)
                if (auto* partner = static_cast<OstrakGameEntity*>(p.Participant.Get()))
                    partner->GetHost().SendEvent(OSTRAK_EVENT_REQUESTCONVERSATION, Me, true);
        }
        else if (e == OSTRAK_EVENT_REQUESTCONVERSATION)
            Me->GetBlackboard().GetConversationRequest(NameString("ConversationRequest"))->Requester =
                SafePointer<Entity>(static_cast<Entity*>(data));
        else if (e == OSTRAK_EVENT_ACCEPTCONVERSATION)
        {
            auto* request = static_cast<AIConversationRequest*>(data);
            Accepted = *request;
            auto* leader = static_cast<OstrakGameEntity*>(request->Requester.Get());
            request->Requester = SafePointer<Entity>();
            State = 2;
            leader->GetHost().SendEvent(OSTRAK_EVENT_RESPONSETOCONVERSATION, Me, true);
        }
        else if (e == OSTRAK_EVENT_RESPONSETOCONVERSATION)
            State = 2;  // everybody accepted: talking
        else if (e == OSTRAK_EVENT_FORCEFINISHCONVERSATION)
            State = 0;
    }

    OstrakGameEntity* Me = nullptr;
    std::vector<std::string>* Log = nullptr;
    Fake* Component = nullptr;
    int State = 0;
    int Participants = -1;
    AIConversationRequest Accepted;
};

class OstrakBTTaskConversationsTest : public LocationTest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        SavedClock = gGame.GameplayTimer;
        gGame.GameplayTimer.Reset();
        A = MakeCharacter("A", 0.0f);
        B = MakeCharacter("B", 1.0f);
        SpeechA.Attach(A, &Log);
        SpeechB.Attach(B, &Log);
    }
    void TearDown() override
    {
        for (Runner& r : Runners)
            r.Stop();
        gGame.GameplayTimer = SavedClock;
        SceneFixture::TearDown();
    }
    void Step(float seconds)
    {
        gGame.GameplayTimer.Tick(seconds);
        for (Runner& r : Runners)
            if (r.Record.Root)
                Last.push_back(r.Tick());
    }

    GameTimer SavedClock;
    OstrakGameEntity* A = nullptr;
    OstrakGameEntity* B = nullptr;
    FakeSpeech SpeechA, SpeechB;
    std::vector<std::string> Log;
    std::vector<BehaviourStatus> Last;
    Runner Runners[2];
};

// A starts with B as its target; B's tree accepts the request its speech
// component got; both wait until the conversation is over.
TEST_F(OstrakBTTaskConversationsTest, TheHandshakeRunsBeginRequestAcceptResponse)
{
    A->GetBlackboard().GetTarget(NameString("AttackTarget"))->Target = SafePointer<Entity>(B);
    auto* start = new BTTaskOstrakEntityStartConversation();
    start->MyRole = NameString("Host");
    start->TheirRoles.Add(NameString("Guest"));
    start->TheirRoles.Add(NameString("Ignored"));
    start->TheirRoles.Add(NameString("AlsoIgnored"));
    auto* accept = new BTTaskOstrakEntityAcceptConversation();
    accept->RotateToSpeaker = true;
    accept->ConversationAnimations.Add(NameString("Nod"));
    accept->LoopedConversationAnimation = false;
    Runners[0].Start(A, start);
    Runners[1].Start(B, accept);
    ASSERT_EQ(accept->OnCheckCondition(&Runners[1].Context, 0), BEHAVIOUR_FAILURE) << "no request, no timeout";

    Step(0.1f);
    EXPECT_EQ(Log, (std::vector<std::string>{"A 103", "B 106", "B 111", "A 107"}));
    EXPECT_EQ(SpeechA.Participants, 1);
    EXPECT_EQ(SpeechB.Accepted.Requester.Get(), A);
    EXPECT_EQ(SpeechB.Accepted.TurnToSpeaker, 1);
    EXPECT_EQ(SpeechB.Accepted.AnimationName, NameString("Nod"));
    EXPECT_EQ(SpeechB.Accepted.Looped, 0);
    EXPECT_EQ(Last, (std::vector<BehaviourStatus>{BEHAVIOUR_RUNNING, BEHAVIOUR_RUNNING}));

    // The talk ends: both nodes end, and nobody forces anything.
    SpeechA.State = SpeechB.State = 0;
    Last.clear();
    Step(0.1f);
    EXPECT_EQ(Last, (std::vector<BehaviourStatus>{BEHAVIOUR_SUCCESS, BEHAVIOUR_SUCCESS}));
    EXPECT_EQ(SpeechA.Component->Count[OSTRAK_EVENT_FORCEFINISHCONVERSATION], 0);

    // Interrupted while it runs, the node ends the conversation.
    Log.clear();
    Step(0.1f);
    ASSERT_EQ(SpeechA.State, 2);
    Runners[0].Root->Abort(&Runners[0].Context, 0);
    EXPECT_EQ(SpeechA.Component->Count[OSTRAK_EVENT_FORCEFINISHCONVERSATION], 1);
    EXPECT_EQ(SpeechA.State, 0);
}

// Timeout 2.0 without a request: twenty steps of 0.1 s (none while the
// clock is paused), then failure; a request arriving meanwhile is taken.
TEST_F(OstrakBTTaskConversationsTest, AcceptWaitsItsTimeoutOnTheGameplayClock)
{
    auto* accept = new BTTaskOstrakEntityAcceptConversation();
    accept->Timeout = 2.0f;
    Runners[1].Start(B, accept);
    int steps = 0;
    BehaviourStatus status = BEHAVIOUR_RUNNING;
    EXPECT_EQ(Runners[1].Tick(), BEHAVIOUR_RUNNING);
    gGame.GameplayTimer.Pause(true);
    for (int i = 0; i < 50; ++i)
    {
        gGame.GameplayTimer.Tick(0.1f);
        ASSERT_EQ(Runners[1].Tick(), BEHAVIOUR_RUNNING);
    }
    gGame.GameplayTimer.Pause(false);
    while (status == BEHAVIOUR_RUNNING && steps < 40)
    {
        gGame.GameplayTimer.Tick(0.1f);
        status = Runners[1].Tick();
        ++steps;
    }
    EXPECT_EQ(status, BEHAVIOUR_FAILURE);
    EXPECT_GE(steps, 20);
    EXPECT_LE(steps, 21);  // float steps may add up a hair short

    // A new run: the request comes in the fifth step and is accepted then.
    steps = 0;
    status = Runners[1].Tick();
    while (status == BEHAVIOUR_RUNNING && steps < 10)
    {
        if (++steps == 5)
            B->GetHost().SendEvent(OSTRAK_EVENT_REQUESTCONVERSATION, A, true);
        gGame.GameplayTimer.Tick(0.1f);
        status = Runners[1].Tick();
        if (SpeechB.State == 2)
            break;
    }
    EXPECT_EQ(steps, 5);
    EXPECT_EQ(SpeechB.Accepted.Requester.Get(), A);
    EXPECT_EQ(SpeechA.State, 2);
}

// The decorator's test against the speech component's answer, both ways
// round; a character with no speech component is never in a conversation.
TEST_F(OstrakBTTaskConversationsTest, DuringConversationPassesByTheAnswerAndItsInversion)
{
    auto* during = new BTTaskOstrakIsDuringConversationDecorator();
    during->AddChild(new TaskTest::Hold());
    Runners[1].Start(B, during);
    struct Case
    {
        int State;  // the fake's: 0 none, 1 waiting for answers, 2 talking
        bool Invert;
        BehaviourStatus Expected;
    };
    const Case cases[] = {
        {0, false, BEHAVIOUR_FAILURE}, {1, false, BEHAVIOUR_SUCCESS}, {2, false, BEHAVIOUR_SUCCESS},
        {0, true, BEHAVIOUR_SUCCESS},  {1, true, BEHAVIOUR_FAILURE},  {2, true, BEHAVIOUR_FAILURE},
    };
    for (const Case& c : cases)
    {
        SpeechB.State = c.State;
        during->InvertCondition = c.Invert;
        EXPECT_EQ(during->OnCheckCondition(&Runners[1].Context, 0), c.Expected)
            << "state " << c.State << " inverted " << c.Invert;
    }

    OstrakGameEntity* mute = MakeCharacter("Mute", 2.0f);
    Runners[0].Start(mute, new BTTaskOstrakIsDuringConversationDecorator());
    auto* muteNode = static_cast<BTTaskOstrakIsDuringConversationDecorator*>(Runners[0].Record.Root);
    EXPECT_EQ(muteNode->OnCheckCondition(&Runners[0].Context, 0), BEHAVIOUR_FAILURE);
    muteNode->InvertCondition = true;
    EXPECT_EQ(muteNode->OnCheckCondition(&Runners[0].Context, 0), BEHAVIOUR_SUCCESS);
}

// Inverted and watching, the branch that runs outside conversations ends
// with FAILURE in the first tick in which one starts; not watching, it runs
// on through the conversation.
TEST_F(OstrakBTTaskConversationsTest, DuringConversationWatchingStopsItsChildTheTickAConversationStarts)
{
    for (bool watch : {true, false})
    {
        auto* during = new BTTaskOstrakIsDuringConversationDecorator();
        auto* child = new TaskTest::Hold();
        during->AddChild(child);
        during->InvertCondition = true;
        during->BreakOnConditionChange = watch;
        Runners[1].Stop();
        Runners[1].Start(B, during);
        SpeechB.State = 0;
        ASSERT_EQ(during->OnCheckCondition(&Runners[1].Context, 0), BEHAVIOUR_SUCCESS);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Runners[1].Tick(), BEHAVIOUR_RUNNING) << "watch " << watch;
        // Somebody's request drew B into a conversation.
        SpeechB.State = 2;
        EXPECT_EQ(Runners[1].Tick(), watch ? BEHAVIOUR_FAILURE : BEHAVIOUR_RUNNING) << "watch " << watch;
        if (!watch)
        {
            // The child decides alone.
            child->Result = BEHAVIOUR_SUCCESS;
            EXPECT_EQ(Runners[1].Tick(), BEHAVIOUR_SUCCESS);
        }
    }
}

#ifdef BRENIL_SAMPLE_DATA_DIR
class OstrakBTTaskRunItemTreeTest : public OstrakBTTaskConversationsTest
{
protected:
    void SetUp() override
    {
        // The sample's managers first: starting them renews the scene.
        ASSERT_TRUE(TestSupport::MountSampleContainers());
        TestSupport::StartSampleManagers();
        OstrakBTTaskConversationsTest::SetUp();
        X = MakeItem("X", 2.0f);
        Y = MakeItem("Y", 3.0f);
        AIItemTree* record = A->GetBlackboard().GetItemTree(NameString("ItemTree"));
        record->TreeName = NameString("AI/ItemActions");
        record->SecondName = NameString("Search");
        record->Target = SafePointer<Entity>(Y);
        Node = new BTTaskOstrakEntityRunItemTree();
        Runners[0].Start(A, Node);
    }
    void TearDown() override
    {
        // Runners whose destruction the runs scheduled go before the scene.
        FlushDelayedEntities();
        OstrakBTTaskConversationsTest::TearDown();
        // The sample's managers and mounts go too: a later test mounts its
        // own templates.
        TestSupport::StopSampleManagers();
    }
    RememberedEnemyList& Memory() { return *A->GetBlackboard().GetRememberedEnemies(NameString("RememberedEnemies")); }
    // The named memory's entity, or null.
    Entity* Remembered(const char* name)
    {
        for (int i = 0; i < Memory().Size(); ++i)
            if (Memory()[i].Name == NameString(name))
                return Memory()[i].Target.Get();
        return nullptr;
    }
    void FlushDelayedEntities()
    {
        gGame.MoveServerDelayedEntities(0);
        gGame.ProcessDelayedEntities(true);
    }

    OstrakItemEntity* X = nullptr;
    OstrakItemEntity* Y = nullptr;
    BTTaskOstrakEntityRunItemTree* Node = nullptr;
};

// "RunningItem" names Y while the item tree runs and X again afterwards; a
// run without an earlier memory takes it away again.
TEST_F(OstrakBTTaskRunItemTreeTest, TheRunningItemPointsAtTheItemDuringTheRun)
{
    AIRememberedEnemy before;
    before.Target = SafePointer<Entity>(X);
    before.Name = NameString("RunningItem");
    AIRememberedEnemy other;
    other.Name = NameString("Other");
    Memory().Add(before);
    Memory().Add(other);

    ASSERT_EQ(Node->OnStart(&Runners[0].Context, 0), BEHAVIOUR_RUNNING);
    EXPECT_EQ(Remembered("RunningItem"), Y);
    Node->OnFinish(&Runners[0].Context, 0, true);
    EXPECT_EQ(Remembered("RunningItem"), X);

    Memory().Remove(0);
    ASSERT_EQ(Node->OnStart(&Runners[0].Context, 0), BEHAVIOUR_RUNNING);
    EXPECT_EQ(Remembered("RunningItem"), Y);
    Node->OnFinish(&Runners[0].Context, 0, false);
    ASSERT_EQ(Memory().Size(), 1);
    EXPECT_EQ(Memory()[0].Name, NameString("Other"));
}

// Every run's runner entity goes once the run ends, aborted or not.
TEST_F(OstrakBTTaskRunItemTreeTest, ManyRunsLeaveNoRunnerEntity)
{
    FlushDelayedEntities();
    const uint32_t before = gEntityManager.GetLiveEntityCount();
    std::string log = TestSupport::Stderr([&] {
        for (int i = 0; i < 1000; ++i)
        {
            ASSERT_EQ(Node->OnStart(&Runners[0].Context, 0), BEHAVIOUR_RUNNING);
            Node->OnUpdate(&Runners[0].Context, 0);
            Node->OnFinish(&Runners[0].Context, 0, (i & 1) != 0);
            if (i % 100 == 99)
                FlushDelayedEntities();
        }
        FlushDelayedEntities();
    });
    EXPECT_EQ(gEntityManager.GetLiveEntityCount(), before);

    // A template that is not there: the node ends at once, nothing kept.
    A->GetBlackboard().GetItemTree(NameString("ItemTree"))->TreeName = NameString("AI/NoSuchTemplate");
    log = TestSupport::Stderr([&] { EXPECT_EQ(Node->OnStart(&Runners[0].Context, 0), BEHAVIOUR_SUCCESS); });
    EXPECT_EQ(Remembered("RunningItem"), nullptr);
    EXPECT_EQ(gEntityManager.GetLiveEntityCount(), before);
}
#endif
}  // namespace
