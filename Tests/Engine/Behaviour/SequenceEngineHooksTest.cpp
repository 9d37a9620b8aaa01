// Where the game drives the sequence system: every frame's engine tick
// advances it, the game's close stops everything, and a restart after a
// scene was loaded starts with an empty registry.
#include <gtest/gtest.h>

#include "Engine/Behaviour/SequenceActions.h"
#include "Engine/Behaviour/SequenceSystem.h"
#include "Engine/Scene/EntityManager.h"
#include "Tests/Engine/Framework/GameTestSupport.h"

namespace
{
class SequenceEngineHooksTest : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        gSequenceSystem.SetEnabled(true);
        auto* sequence = new Sequence();
        sequence->Name = NameString("Hooked");
        sequence->Tracks.Add(new SequenceTrack());
        auto* raise = new SequenceActionRaiseGlobalSemaphore();
        raise->Semaphore = NameString("Raised");
        sequence->Tracks[0]->Actions.Add(raise);
        auto* wait = new SequenceActionWaitForGlobalSemaphore();
        wait->Semaphore = NameString("Never");
        sequence->Tracks[0]->Actions.Add(wait);
        gSequenceSystem.AddSequence(sequence);
        Hooked = sequence;
    }
    void TearDown() override
    {
        gSequenceSystem.SetEnabled(true);
        gEntityManager.SetSceneFileName(nullptr);
        GameFixture::TearDown();
    }
    Sequence* Hooked = nullptr;
};
}  // namespace

TEST_F(SequenceEngineHooksTest, FramesAdvanceSequencesAndTheCloseStopsThemClearingGlobals)
{
    ASSERT_EQ(gSequenceSystem.StartSequence("Hooked", false), Hooked);
    EXPECT_FALSE(gSequenceSystem.IsGlobalSemaphoreRaised(NameString("Raised")));
    for (int i = 0; i < 3; ++i)
        Frame(0.1);
    EXPECT_TRUE(gSequenceSystem.IsGlobalSemaphoreRaised(NameString("Raised")));
    EXPECT_EQ(Hooked->Tracks[0]->ActiveSequenceIndex, 1);

    testing::internal::CaptureStderr();
    gGame.Close();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Hooked->State, SEQSTATE_IDLE);
    EXPECT_FALSE(gSequenceSystem.IsGlobalSemaphoreRaised(NameString("Raised")));
    // The registry stays for the next start of the game.
    EXPECT_EQ(gSequenceSystem.GetSequenceCount(), 1);

    // A start before any scene keeps it; one after a scene empties it.
    testing::internal::CaptureStderr();
    gGame.Init(nullptr, 1280, 720, &Delegate, 0, 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(gSequenceSystem.GetSequenceCount(), 1);
    testing::internal::CaptureStderr();
    gGame.Close();
    gEntityManager.SetSceneFileName("SampleShelter");
    gGame.Init(nullptr, 1280, 720, &Delegate, 0, 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(gSequenceSystem.GetSequenceCount(), 0);
}
