// Ticking 1000 instances of one 60-node tree (sequences, selectors, random
// and priority selectors, plain and change-property decorators, leaf tasks)
// beside a plain loop making the same number of virtual calls. Reported:
// ns per visited node (one visit = one Execute call) and the engine
// allocations per tick (expected 0).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Core/Memory.h"
#include "Engine/Behaviour/BehaviourTreeComposites.h"
#include "Engine/Behaviour/BehaviourTreeDecorators.h"

namespace
{
// Ticks many contexts against one shared tree and relates the time to the number of nodes visited.
// MakeTree builds the tree from Counting wrappers, which raise gVisits on each Execute; one round
// counted outside the timed loop gives the visits per round. Instances holds the tree and its
// contexts, building each context before the first tick and releasing it at the end. The reference
// benchmark repeats the warm-up and the counted round to learn how many calls to make. gVisits is
// a plain integer, so ticking has to stay on one thread.
uint64_t gVisits = 0;

// Counts every Execute of the node.
template <class Base>
class Counting : public Base
{
public:
    // The override counts first and then calls the base version by its qualified name, which is
    // not a virtual call, so one visit adds exactly one. The increment is part of the measured
    // tree time; the reference loop has no such cost.
    BehaviourStatus Execute(BehaviourTreeContext* context, int offset) override
    {
        ++gVisits;
        return Base::Execute(context, offset);
    }
};

class Leaf : public BTTaskBase
{
public:
    explicit Leaf(BehaviourStatus result = BEHAVIOUR_SUCCESS) : Result(result) {}
    BehaviourStatus OnUpdate(BehaviourTreeContext*, int) override { return Result; }
    BehaviourStatus Result;
};

// Returns the child with its own type, not as BehaviourNode, so calls can be nested: the result of
// adding a decorator is at once the parent for the next Add.
template <class T>
T* Add(BehaviourNode* parent, T* child)
{
    parent->AddChild(child);
    return child;
}

void AddLeaves(BehaviourNode* parent, int count, BehaviourStatus result = BEHAVIOUR_SUCCESS)
{
    for (int i = 0; i < count; ++i)
        Add(parent, new Counting<Leaf>())->Result = result;
}

// 60 nodes: 1 + 4 x 6 + 3 x 4 + 2 x 5 + 2 x 5 + 3.
BehaviourNode* MakeTree()
{
    auto* root = new Counting<BTTaskSequence>();
    // Each branch is a decorator, a sequence and four leaves, which makes the 4 x 6 in the sum
    // above.
    for (int i = 0; i < 4; ++i)
        AddLeaves(Add(Add(root, new Counting<BTTaskDummyDecorator>()), new Counting<BTTaskSequence>()), 4);
    for (int i = 0; i < 3; ++i)
    {
        auto* selector = Add(root, new Counting<BTTaskSelector>());
        // The first leaf fails, so the selector has a child to pass over before it comes to one
        // that succeeds.
        AddLeaves(selector, 1, BEHAVIOUR_FAILURE);
        AddLeaves(selector, 2);
    }
    for (int i = 0; i < 2; ++i)
        AddLeaves(Add(root, new Counting<BTTaskRandomSelector>()), 4);
    for (int i = 0; i < 2; ++i)
    {
        auto* change = Add(root, new Counting<BTTaskChangePropertyDecorator>());
        auto* speaker = new BehaviourTreePropertySpeaker();
        speaker->Listener = NameString("Mood");
        speaker->Value = NameString("1");
        change->Speakers.Add(speaker);
        AddLeaves(Add(change, new Counting<BTTaskPrioritySelector>()), 3);
    }
    AddLeaves(root, 3);
    return root;
}

// Counts the node itself plus its subtrees, so a leaf gives 1. The node must not be null.
int CountNodes(const BehaviourNode* node)
{
    int count = 1;
    for (const BehaviourNode* child : node->Children)
        count += CountNodes(child);
    return count;
}

struct Instances
{
    static constexpr int COUNT = 1000;
    BehaviourTree Tree;
    // Held by pointer so that a context keeps its address while the vector grows.
    std::vector<std::unique_ptr<BehaviourTreeContext>> Contexts;

    Instances()
    {
        Tree.Root = MakeTree();
        for (int i = 0; i < COUNT; ++i)
        {
            Contexts.emplace_back(new BehaviourTreeContext());
            Tree.BuildContext(Contexts.back().get());
        }
    }
    // The destructor body runs before the members are destroyed, so the tree and the contexts are
    // both still alive when the contexts are released.
    ~Instances()
    {
        for (auto& context : Contexts)
            Tree.ReleaseContext(context.get());
    }
    void TickAll()
    {
        for (auto& context : Contexts)
            Tree.Tick(context.get());
    }
};

void BM_BehaviourTreeTick(benchmark::State& state)
{
    Instances instances;
    instances.TickAll();  // warm-up: speaker tables reach their size
    // Counting starts after the warm-up. This one round is later multiplied by the number of
    // rounds, which relies on the rounds visiting equally many nodes.
    gVisits = 0;
    instances.TickAll();
    const uint64_t visitsPerRound = gVisits;
    ResetFrameAllocationCounters();
    uint64_t rounds = 0;
    for (auto _ : state)
    {
        instances.TickAll();
        ++rounds;
    }
    // The second reset closes the span that the reset before the loop opened; the count read next
    // is that of the timed rounds, without the setup.
    ResetFrameAllocationCounters();
    uint32_t allocations = 0, bytes = 0;
    GetLastFrameAllocationCount(allocations, bytes);
    state.counters["nodes"] = CountNodes(instances.Tree.Root);
    state.counters["visits_per_tick"] = double(visitsPerRound) / Instances::COUNT;
    // The rate flag divides the visits by the elapsed time and the invert flag turns that into
    // time per visit: 30,000 visits a round over 100 rounds in 0.06 s is 50 million a second,
    // shown as 20 ns.
    state.counters["ns_per_visit"] = benchmark::Counter(double(visitsPerRound) * double(rounds),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_tick"] = double(allocations) / (double(rounds) * Instances::COUNT);
    state.SetItemsProcessed(static_cast<int64_t>(visitsPerRound * rounds));
}
BENCHMARK(BM_BehaviourTreeTick)->Unit(benchmark::kMillisecond);

// The reference: the same number of virtual calls through pointers to small
// objects spread over memory.
struct Callee
{
    virtual ~Callee() = default;
    virtual int Call(int x) = 0;
};
struct CalleeA : Callee
{
    int Call(int x) override { return x + 1; }
};
struct CalleeB : Callee
{
    int Call(int x) override { return x ^ 3; }
};

void BM_PlainVirtualCalls(benchmark::State& state)
{
    // Visits per round of the tree benchmark, measured the same way.
    Instances instances;
    instances.TickAll();
    gVisits = 0;
    instances.TickAll();
    const size_t calls = static_cast<size_t>(gVisits);
    std::vector<std::unique_ptr<Callee>> objects;
    for (int i = 0; i < 64; ++i)
        objects.emplace_back(i % 2 ? static_cast<Callee*>(new CalleeA()) : new CalleeB());
    std::vector<Callee*> order(calls);
    // 7 and 64 share no factor, so the stride reaches all 64 objects before repeating: 0, 7, ...
    // 63, then 6. Odd and even indices take turns, so the two classes alternate too.
    for (size_t i = 0; i < calls; ++i)
        order[i] = objects[(i * 7) % objects.size()].get();
    uint64_t rounds = 0;
    int x = 0;
    for (auto _ : state)
    {
        // Each result is the next call's argument, so the calls form a chain that has to run in
        // order.
        for (Callee* callee : order)
            x = callee->Call(x);
        benchmark::DoNotOptimize(x);
        ++rounds;
    }
    state.counters["ns_per_visit"] =
        benchmark::Counter(double(calls) * double(rounds), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainVirtualCalls)->Unit(benchmark::kMillisecond);
}  // namespace
