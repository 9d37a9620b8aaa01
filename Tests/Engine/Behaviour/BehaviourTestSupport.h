// Scripted tasks that count their hooks, and a small owner of one tree and
// one context, shared by the behaviour-tree tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "Engine/Behaviour/BehaviourTree.h"
#include "Engine/Behaviour/BehaviourTreeComposites.h"
#include "Engine/Behaviour/BehaviourTreeDecorators.h"
#include "Engine/Behaviour/BehaviourTreeTask.h"

namespace BehaviourTest
{
// Hook results set by the test; counts of every hook; an optional shared
// trace of "name:hook" lines.
struct Script
{
    BehaviourStatus Condition = BEHAVIOUR_SUCCESS;
    BehaviourStatus Start = BEHAVIOUR_RUNNING;
    BehaviourStatus Update = BEHAVIOUR_SUCCESS;
    int Checks = 0, Rejections = 0, Starts = 0, Updates = 0, Finishes = 0, Aborts = 0;
    std::vector<std::string>* Trace = nullptr;

    void Note(const BehaviourNode* node, const char* hook) const
    {
        if (Trace)
            Trace->push_back(std::string(node->Name.GetTextSafe()) + ":" + hook);
    }
};

template <class Base>
class Scripted : public Base
{
public:
    explicit Scripted(const char* name = "")
    {
        this->Name = NameString(name);
        if (std::is_base_of<BTTaskDecoratorBase, Base>::value)
            S.Update = BEHAVIOUR_RUNNING;
    }

    BehaviourStatus OnCheckCondition(BehaviourTreeContext*, int) override
    {
        ++S.Checks;
        return S.Condition;
    }
    void OnConditionRejected(BehaviourTreeContext*, int) override { ++S.Rejections; }
    BehaviourStatus OnStart(BehaviourTreeContext*, int) override
    {
        ++S.Starts;
        S.Note(this, "start");
        return S.Start;
    }
    BehaviourStatus OnUpdate(BehaviourTreeContext*, int) override
    {
        ++S.Updates;
        S.Note(this, "update");
        return S.Update;
    }
    void OnFinish(BehaviourTreeContext*, int, bool aborted) override
    {
        ++(aborted ? S.Aborts : S.Finishes);
        S.Note(this, aborted ? "abort" : "finish");
    }

    Script S;
};

typedef Scripted<BTTaskBase> Task;
typedef Scripted<BTTaskDecoratorBase> Decorator;
typedef Scripted<BTTaskMonitoringDecoratorBase> Monitor;

// Appends child to parent and returns it.
template <class T>
T* Add(BehaviourNode* parent, T* child)
{
    EXPECT_TRUE(parent->AddChild(child));
    return child;
}

// One tree record and one context over it.
struct Tree
{
    BehaviourTree Record;
    BehaviourTreeContext Context;
    bool Built = false;

    explicit Tree(BehaviourNode* root) { Record.Root = root; }
    ~Tree() { Release(); }

    void Build()
    {
        Record.BuildContext(&Context);
        Built = true;
    }
    void Release()
    {
        if (Built)
            Record.ReleaseContext(&Context);
        Built = false;
    }
    BehaviourStatus Tick() { return Record.Tick(&Context); }
    int32_t State(const BehaviourNode* node, int offset = 0)
    {
        const BehaviourNodeData* data = node->GetNodeData(&Context, offset);
        return data ? data->State : -99;
    }
};
}  // namespace BehaviourTest
