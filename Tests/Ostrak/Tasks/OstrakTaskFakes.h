// Fakes for the game task tests: a component answering several events
// with one function, and a character's one-node tree ticked by hand.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "Engine/Behaviour/BehaviourTreeEntity.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Entities/OstrakGameEntity.h"

namespace TaskTest
{
// A fake component answering every event it lists with one function of
// (event, data), and counting what it was sent.
class Fake : public OstrakComponent
{
public:
    Fake(std::vector<uint32_t> events, std::function<void(uint32_t, void*)> answer) : Respond(std::move(answer))
    {
        for (uint32_t e : events)
            EventList.Add(e);
    }
    const char* GetClassName() const override { return "Fake"; }
    void HandleEvent(OstrakComponentHost*, uint32_t eventId, void* data, void* result) override
    {
        ++Count[eventId];
        if (Respond)
            Respond(eventId, data);
        if (RespondInResult && result)
            RespondInResult(eventId, data, result);
    }
    std::function<void(uint32_t, void*)> Respond;
    // Answers in the sender's result slot (a float for float results).
    std::function<void(uint32_t, void*, void*)> RespondInResult;
    std::map<uint32_t, int> Count;
};

// One character's tree of a single node, ticked on the gameplay clock.
struct Runner
{
    void Start(OstrakGameEntity* character, BehaviourNode* root)
    {
        Tree = static_cast<BehaviourTreeEntity*>(
            gEntityManager.CreateEntity(&TreeTemplate, character, Matrix::ONE, 0));
        Context.Owner = SafePointer<BehaviourTreeEntity>(Tree);
        Root.reset(root);
        Record.Root = root;
        Record.BuildContext(&Context);
    }
    void Stop()
    {
        if (Record.Root)
            Record.ReleaseContext(&Context);
        Record.Root = nullptr;
    }
    BehaviourStatus Tick() { return Record.Tick(&Context); }

    BehaviourTreeTemplate TreeTemplate;
    BehaviourTreeEntity* Tree = nullptr;
    BehaviourTree Record;
    BehaviourTreeContext Context;
    std::unique_ptr<BehaviourNode> Root;
};
}  // namespace TaskTest
