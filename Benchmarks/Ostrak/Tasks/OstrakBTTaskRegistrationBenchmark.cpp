// Loading a 500-node tree of the task classes from the compact form, beside
// memcpy of its bytes and beside creating the same nodes through the
// ClassFactory alone; listing the bindable properties of 1000 nodes with one
// bound read each, beside a plain loop over the same listener arrays.
// Figures per node (items processed). Building the managers of the whole
// task table at start-up, beside registering as many bare names with the
// ClassFactory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <memory>
#include <vector>

#include "Core/ClassFactory.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Behaviour/BehaviourTree.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"

namespace
{
const char* const kClasses[] = {
    "BTTaskOstrakEntityEnemyChoosePatrolNode", "BTTaskOstrakEntityGoTo", "BTTaskOstrakEntityPlayAnimation",
    "BTTaskOstrakWait", "BTTaskOstrakFindItem", "BTTaskOstrakEntitySensorConditionDecorator",
    "BTTaskOstrakEntityIsRunningItemActionDecorator", "BTTaskOstrakEntityLookForEnemyGetNextRoomAtLevel",
    "BTTaskOstrakEntityRememberedEnemyDecorator", "BTTaskOstrakSetMovementSpeedMultipliers",
};
const int kClassCount = sizeof(kClasses) / sizeof(kClasses[0]);

// A root sequence over nodes of the classes in turn, each with a listener.
std::unique_ptr<BehaviourTree> MakeTree(int nodes)
{
    std::unique_ptr<BehaviourTree> tree(new BehaviourTree());
    tree->Root = static_cast<BehaviourNode*>(ClassFactory::CreateObject("BTTaskSequence"));
    for (int i = 1; i < nodes; ++i)
    {
        auto* node = static_cast<BehaviourNode*>(ClassFactory::CreateObject(kClasses[i % kClassCount]));
        auto* listener = new BehaviourTreePropertyListener();
        listener->Property = NameString("Weight");
        listener->Listener = NameString("Speed");
        listener->Owner = node;
        node->Listeners.Add(listener);
        tree->Root->AddChild(node);
    }
    return tree;
}

void BM_TaskTreeLoadCompact(benchmark::State& state)
{
    const std::unique_ptr<BehaviourTree> tree = MakeTree(500);
    std::vector<char> bytes(tree->SolidSerialize(nullptr, 0));
    tree->SolidSerialize(bytes.data(), 0);
    for (auto _ : state)
    {
        BehaviourTree loaded;
        benchmark::DoNotOptimize(loaded.SolidDeserialize(bytes.data(), bytes.data() + bytes.size(), 0));
    }
    state.SetItemsProcessed(state.iterations() * 500);
    state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}
BENCHMARK(BM_TaskTreeLoadCompact);

void BM_TaskTreeMemcpyReference(benchmark::State& state)
{
    const std::unique_ptr<BehaviourTree> tree = MakeTree(500);
    std::vector<char> bytes(tree->SolidSerialize(nullptr, 0));
    tree->SolidSerialize(bytes.data(), 0);
    std::vector<char> copy(bytes.size());
    for (auto _ : state)
    {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 500);
    state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}
BENCHMARK(BM_TaskTreeMemcpyReference);

void BM_TaskTreeCreateOnlyReference(benchmark::State& state)
{
    std::vector<RTTIPropertiesBase*> made(500);
    for (auto _ : state)
    {
        made[0] = ClassFactory::CreateObject("BTTaskSequence");
        for (int i = 1; i < 500; ++i)
            made[i] = ClassFactory::CreateObject(kClasses[i % kClassCount]);
        for (RTTIPropertiesBase* object : made)
            delete object;
    }
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_TaskTreeCreateOnlyReference);

void BM_BindableListAndBoundRead(benchmark::State& state)
{
    const std::unique_ptr<BehaviourTree> tree = MakeTree(1001);
    BehaviourTreeContext context;
    BehaviourTreeSpeakerValues speakers;
    speakers.Set(NameString("Speed"), NameString("3"));
    context.ActiveSpeakers = &speakers;
    DynArray<NameString> names;
    for (auto _ : state)
    {
        uint32_t sum = 0;
        for (const BehaviourNode* node : tree->Root->Children)
        {
            names.Clear();
            node->ListBindableProperties(names);
            sum += node->GetWeight(&context) + uint32_t(names.Size());
        }
        benchmark::DoNotOptimize(sum);
    }
    context.ActiveSpeakers = nullptr;
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_BindableListAndBoundRead);

// The same listener arrays walked by hand: find "Weight", count the node.
void BM_ListenerArraysPlainLoopReference(benchmark::State& state)
{
    const std::unique_ptr<BehaviourTree> tree = MakeTree(1001);
    for (auto _ : state)
    {
        uint32_t sum = 0;
        for (const BehaviourNode* node : tree->Root->Children)
            for (const BehaviourTreePropertyListener* listener : node->Listeners)
                sum += std::strcmp(listener->Property.GetTextSafe(), "Weight") == 0 ? 3u : node->Weight;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ListenerArraysPlainLoopReference);
// ---------------------------------------------------------------------------
// Start-up: the table's 173 managers built again after clearing

// The class factory as start-up left it, to put back between rounds: every
// class in its registration order.
struct FactorySnapshot
{
    struct Row
    {
        std::string Name, Base;
        ClassFactory::CreatorFunction Creator;
    };
    std::vector<Row> Rows;
    FactorySnapshot()
    {
        for (const ClassFactory::Entry& entry : ClassFactory::GetClassesInOrder())
            Rows.push_back({entry.ClassName ? entry.ClassName : "", entry.BaseClassName ? entry.BaseClassName : "",
                            entry.Creator});
    }
    // The factory again, without the task table's classes (whose builders
    // register them) or with all of them, in the same order.
    void Restore(bool withTasks, const std::vector<std::string>& tasks) const
    {
        ClassFactory::Shutdown();
        for (const Row& row : Rows)
            if (withTasks || std::find(tasks.begin(), tasks.end(), row.Name) == tasks.end())
                ClassFactory::RegisterClass(row.Name.c_str(), row.Base.c_str(), row.Creator);
    }
};

std::vector<std::string> TableNames()
{
    std::vector<std::string> names;
    for (int i = 0; const char* name = OstrakBTTask::GetRegisteredClassName(i); ++i)
        names.push_back(name);
    return names;
}

void BM_TaskTableBuild(benchmark::State& state)
{
    const std::vector<std::string> tasks = TableNames();
    const FactorySnapshot snapshot;
    for (auto _ : state)
    {
        state.PauseTiming();
        OstrakBTTask::DestroyRegisteredManagers();
        snapshot.Restore(false, tasks);
        state.ResumeTiming();
        OstrakBTTask::BuildRegisteredManagers();
    }
    // Start-up as it was: every class in its place, the managers' ids with it.
    snapshot.Restore(true, tasks);
    for (const std::string& name : tasks)
        if (RTTIPropertyManager* manager = RTTI::FindManager(name.c_str()))
            manager->ClassFactoryId = ClassFactory::GetClassId(name.c_str());
    state.SetItemsProcessed(state.iterations() * int64_t(tasks.size()));
}
BENCHMARK(BM_TaskTableBuild)->Unit(benchmark::kMicrosecond);

// As many bare names registered with the factory.
void BM_TaskTableFactoryOnlyReference(benchmark::State& state)
{
    const std::vector<std::string> tasks = TableNames();
    const FactorySnapshot snapshot;
    for (auto _ : state)
    {
        state.PauseTiming();
        snapshot.Restore(false, tasks);
        state.ResumeTiming();
        for (const std::string& name : tasks)
            benchmark::DoNotOptimize(ClassFactory::RegisterClass(name.c_str(), "BehaviourNode", nullptr));
    }
    snapshot.Restore(true, tasks);
    state.SetItemsProcessed(state.iterations() * int64_t(tasks.size()));
}
BENCHMARK(BM_TaskTableFactoryOnlyReference)->Unit(benchmark::kMicrosecond);
}  // namespace
