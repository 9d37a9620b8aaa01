// A dweller (an item entity, so it has parameters and an equipment) of a
// small scene running a tree of the test's nodes on the gameplay clock, for
// the tests of the condition and utility tasks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Engine/Framework/Game.h"
#include "Support/TestHelpers.h"
#include "Tests/Ostrak/Tasks/OstrakTaskFixture.h"

namespace TaskTest
{
// A leaf that succeeds at once and counts its starts.
class Instant : public BTTaskBase
{
public:
    BehaviourStatus OnStart(BehaviourTreeContext*, int) override
    {
        ++Starts;
        return Result;
    }
    BehaviourStatus Result = BEHAVIOUR_SUCCESS;
    int Starts = 0;
};

class ConditionTaskFixture : public TaskFixture
{
protected:
    void SetUp() override
    {
        TaskFixture::SetUp();
        SavedClock = gGame.GameplayTimer;
        Dweller = MakeItem("Dweller", 0.0f);
        Character = Dweller;
        Tree = static_cast<BehaviourTreeEntity*>(gEntityManager.CreateEntity(&TreeTemplate, Dweller, Matrix::ONE, 0));
        Context.Owner = SafePointer<BehaviourTreeEntity>(Tree);
    }
    void TearDown() override
    {
        TaskFixture::TearDown();
        gGame.GameplayTimer = SavedClock;
    }
    // The tree of the node (and its children); the test keeps them.
    template <class T>
    T* Build(T* root)
    {
        Roots.emplace_back(root);
        if (Record.Root)
            Record.ReleaseContext(&Context);
        Record.Root = root;
        Record.BuildContext(&Context);
        return root;
    }
    // A new run of the tree, as a restart of the character's tree makes one.
    void Restart()
    {
        Record.ReleaseContext(&Context);
        Record.BuildContext(&Context);
    }
    // The gameplay clock moves on, then the tree ticks; its output is kept.
    BehaviourStatus Tick(float seconds = 0.0f)
    {
        gGame.GameplayTimer.Tick(seconds);
        BehaviourStatus status = BEHAVIOUR_FAILURE;
        Log = TestSupport::Stderr([this, &status] { status = Record.Tick(&Context); });
        return status;
    }

    GameTimer SavedClock;
    OstrakItemEntity* Dweller = nullptr;
    std::vector<std::unique_ptr<BehaviourNode>> Roots;
    std::string Log;
};
}  // namespace TaskTest
