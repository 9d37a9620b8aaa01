// A character in a small game scene running a one-node tree (the node under
// test, optionally with a held child), for the tests of the game's tasks.
#pragma once

#include <functional>

#include "Engine/Behaviour/BehaviourTreeEntity.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"
#include "Support/OstrakLocationTestSupport.h"
#include "Tests/Ostrak/Tasks/OstrakTaskTestSupport.h"

namespace TaskTest
{
// Answers one game event with a function of its data record.
class Answer : public OstrakComponent
{
public:
    Answer(uint32_t eventId, std::function<void(void*)> answer) : Respond(std::move(answer))
    {
        EventList.Add(eventId);
    }
    const char* GetClassName() const override { return "Answer"; }
    void HandleEvent(OstrakComponentHost*, uint32_t, void* data, void*) override { Respond(data); }
    std::function<void(void*)> Respond;
};

class TaskFixture : public LocationTest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        Character = MakeCharacter("Me", 0.0f);
        Tree = static_cast<BehaviourTreeEntity*>(gEntityManager.CreateEntity(&TreeTemplate, Character, Matrix::ONE, 0));
        Context.Owner = SafePointer<BehaviourTreeEntity>(Tree);
    }
    void TearDown() override
    {
        if (Record.Root)
            Record.ReleaseContext(&Context);
        Record.Root = nullptr;
        SceneFixture::TearDown();
    }
    // Makes the node the tree's root (the tree owns it); a decorator gets a
    // held child, which the test ends through Child->Result.
    template <class T>
    T* Run(T* node, bool withChild)
    {
        if (withChild)
        {
            Child = new Hold();
            EXPECT_TRUE(node->AddChild(Child));
        }
        Record.Root = node;
        Record.BuildContext(&Context);
        return node;
    }
    AIBlackboard& Board() { return Character->GetBlackboard(); }
    void SetTarget(const char* name, Entity* entity)
    {
        Board().GetTarget(NameString(name))->Target = SafePointer<Entity>(entity);
    }
    Entity* TargetIn(const char* name) { return Board().GetTarget(NameString(name))->Target.Get(); }
    AIDestination& Destination(const char* name) { return *Board().GetDestination(NameString(name)); }
    RememberedEnemyList& Memories() { return *Board().GetRememberedEnemies(NameString("RememberedEnemies")); }

    OstrakGameEntity* Character = nullptr;
    BehaviourTreeTemplate TreeTemplate;
    BehaviourTreeEntity* Tree = nullptr;
    BehaviourTree Record;
    BehaviourTreeContext Context;
    Hold* Child = nullptr;
};
}  // namespace TaskTest
