// The speech task against a fake speech component: the wait taken from the
// first answer, sequenced texts running out, the addressee rules, and the
// player's skip swallowed within the first 0.75 s.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameInput.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"
#include "Ostrak/UI/OstrakDwellerSelection.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"
#include "Support/SampleDataTestSupport.h"
#include "Support/OstrakLocationTestSupport.h"
#include "Tests/Ostrak/Tasks/OstrakTaskFakes.h"

namespace
{
using TaskTest::Fake;
using TaskTest::Runner;

class OstrakBTTaskSpeechTest : public LocationTest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        SavedClock = gGame.GameplayTimer;
        gGame.GameplayTimer.Reset();
        Me = MakeCharacter("Me", 0.0f);
        // The fake speech component: says texts while Said < the number of
        // texts (sequenced), answering Seconds.
        Speech = new Fake({OSTRAK_EVENT_SPEAK, OSTRAK_EVENT_SHUTUP}, nullptr);
        Speech->RespondInResult = [this](uint32_t e, void* data, void* result) {
            if (e != OSTRAK_EVENT_SPEAK)
                return;
            const SpeechRequest& r = *static_cast<SpeechRequest*>(data);
            Requests.push_back(r);
            float seconds = Seconds;
            if (r.SequencedSpeak && !r.SequencedSpeakWithLoop && r.SequenceIndex >= r.Texts.Size())
                seconds = 0.0f;
            *static_cast<float*>(result) = seconds;
        };
        Me->GetHost().AddComponent(Speech);
        Node = new BTTaskOstrakEntitySpeak();
        Node->Texts.Add(NameString("Talk/One"));
        Node->Texts.Add(NameString("Talk/Two"));
        Run.Start(Me, Node);
    }
    void TearDown() override
    {
        Run.Stop();
        gOstrakGameDelegate.GetFocusData()->SetSelected(nullptr);
        if (gGame.Input)
            gGame.Input->ClearEvents();
        gGame.GameplayTimer = SavedClock;
        SceneFixture::TearDown();
    }
    BehaviourStatus Step(float seconds)
    {
        gGame.GameplayTimer.Tick(seconds);
        return Run.Tick();
    }

    GameTimer SavedClock;
    OstrakGameEntity* Me = nullptr;
    Fake* Speech = nullptr;
    BTTaskOstrakEntitySpeak* Node = nullptr;
    Runner Run;
    float Seconds = 2.0f;
    std::vector<SpeechRequest> Requests;
};

// The first answer's seconds are waited on the gameplay clock; without
// waiting, or with nobody saying anything, the node ends at once.
TEST_F(OstrakBTTaskSpeechTest, WaitsTheSecondsOfTheFirstAnswer)
{
    Seconds = 1.0f;
    EXPECT_EQ(Step(0.0f), BEHAVIOUR_RUNNING);
    ASSERT_EQ(Requests.size(), 1u);
    EXPECT_EQ(Requests[0].Texts.Size(), 2);
    EXPECT_EQ(Requests[0].SequenceIndex, 0);
    EXPECT_EQ(Step(0.6f), BEHAVIOUR_RUNNING);
    EXPECT_EQ(Step(0.5f), BEHAVIOUR_SUCCESS);

    Node->WaitForCompletion = false;
    EXPECT_EQ(Step(0.1f), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(Requests.back().SequenceIndex, 1);
    Node->WaitForCompletion = true;
    Seconds = 0.0f;
    EXPECT_EQ(Step(0.1f), BEHAVIOUR_SUCCESS);
}

// Sequenced without a loop: once the texts are said every start fails,
// until the tree instance is reset; with a loop it goes on.
TEST_F(OstrakBTTaskSpeechTest, SequencedSpeechWithoutLoopFailsPastTheLastText)
{
    Node->EnableSequencedSpeak = true;
    Node->WaitForCompletion = false;
    EXPECT_EQ(Step(0.1f), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(Step(0.1f), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(Step(0.1f), BEHAVIOUR_FAILURE);
    EXPECT_EQ(Step(0.1f), BEHAVIOUR_FAILURE);
    ASSERT_EQ(Requests.size(), 4u);
    EXPECT_EQ(Requests[3].SequenceIndex, 3);
    Node->ResetOwnData(&Run.Context, 0);
    EXPECT_EQ(Step(0.1f), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(Requests.back().SequenceIndex, 0);
}

// The addressee: my target; a remembered entity by its name in any case;
// for an enemy nothing without dwellers in the scene.
TEST_F(OstrakBTTaskSpeechTest, TheAddresseeRules)
{
    OstrakGameEntity* other = MakeCharacter("Other", 2.0f);
    OstrakGameEntity* friendly = MakeCharacter("Friend", 3.0f);
    Node->WaitForCompletion = false;
    Me->GetBlackboard().GetTarget(NameString("AttackTarget"))->Target = SafePointer<Entity>(other);
    Node->TakeTargetAsSpeechTarget = true;
    Step(0.1f);
    EXPECT_EQ(Requests.back().Target.Get(), other);

    Node->TakeTargetAsSpeechTarget = false;
    Node->RememberedTargetName = NameString("buddy");
    AIRememberedEnemy memory;
    memory.Target = SafePointer<Entity>(friendly);
    memory.Name = NameString("Buddy");
    Me->GetBlackboard().GetRememberedEnemies(NameString("RememberedEnemies"))->Add(memory);
    Step(0.1f);
    EXPECT_EQ(Requests.back().Target.Get(), friendly);

    Node->RememberedTargetName = NameString();
    Step(0.1f);
    EXPECT_EQ(Requests.back().Target.Get(), nullptr);
}

// Only the selected story dweller may skip; a tap within 0.75 s is spent
// without ending the speech, a later one ends it and silences the speaker.
TEST_F(OstrakBTTaskSpeechTest, ASkipWithinTheFirstMomentIsSwallowed)
{
    ASSERT_NE(gGame.Input, nullptr);
    GameInput& input = *gGame.Input;
    auto tap = [&](uint32_t id) {
        input.BeginInputFrame();
        input.OnTapBegan(id, 0.5f, 0.5f);
    };
    auto untap = [&](uint32_t id) {
        input.OnTapEnded(id, 0.5f, 0.5f);
        input.EndInputFrame();
        input.BeginInputFrame();
        input.EndInputFrame();
    };
    Seconds = 5.0f;
    Node->CanSkip = true;
    Me->AddTag(NameString("KV_Story1_dweller"));
    EXPECT_EQ(Step(0.0f), BEHAVIOUR_RUNNING);

    // Not selected: a tap changes nothing.
    tap(41);
    EXPECT_EQ(Step(1.0f), BEHAVIOUR_RUNNING);
    untap(41);
    EXPECT_EQ(Speech->Count[OSTRAK_EVENT_SHUTUP], 0);

    EXPECT_EQ(Step(5.0f), BEHAVIOUR_SUCCESS);

    gOstrakGameDelegate.GetFocusData()->SetSelected(Me);
    EXPECT_EQ(Step(0.0f), BEHAVIOUR_RUNNING);  // a new start
    tap(42);
    EXPECT_EQ(Step(0.5f), BEHAVIOUR_RUNNING);
    untap(42);
    EXPECT_EQ(Speech->Count[OSTRAK_EVENT_SHUTUP], 0);
    EXPECT_EQ(Step(0.1f), BEHAVIOUR_RUNNING);  // no press: the speech goes on
    tap(43);
    EXPECT_EQ(Step(0.3f), BEHAVIOUR_SUCCESS);
    untap(43);
    EXPECT_EQ(Speech->Count[OSTRAK_EVENT_SHUTUP], 1);
}
}  // namespace
