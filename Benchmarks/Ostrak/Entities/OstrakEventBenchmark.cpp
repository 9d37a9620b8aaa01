// OSTRAK_EVENT_UPDATE sent to 10,000 hosts of 5 listeners each, beside the
// same 50,000 calls as a loop of virtual calls over a std::vector and as a
// list of std::function; AIBlackboard get and set over 30 names beside
// std::map and std::unordered_map keyed by std::string. Figures per listener
// call and per access (items processed).
#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakComponentBase.h"

namespace
{
// Compares ways of calling many small listeners, then ways of reading and writing named integers.
// The three listener benchmarks build the same layout from these two constants before timing
// starts, and their listeners do nothing but raise a counter, so the figures show mostly the cost
// of reaching them. The three table benchmarks take their keys from VariableNames, fill the table
// once, and then read, add one and write back under each name in every pass.
const int kHosts = 10000;
const int kListeners = 5;

class Ticker : public OstrakComponent
{
public:
    Ticker()
    {
        // A component names the events it listens to in EventList. The second entry is never sent
        // here, so it only makes the list longer than one.
        EventList.Add(OSTRAK_EVENT_UPDATE);
        EventList.Add(OSTRAK_EVENT_DIE);
    }
    void HandleEvent(OstrakComponentHost*, uint32_t, void*, void*) override { ++Ticks; }
    int Ticks = 0;
};

void BM_OstrakUpdateEvent(benchmark::State& state)
{
    std::vector<std::unique_ptr<OstrakComponentHost>> hosts;
    for (int h = 0; h < kHosts; ++h)
    {
        hosts.emplace_back(new OstrakComponentHost());
        for (int l = 0; l < kListeners; ++l)
            hosts.back()->AddComponent(new Ticker());
    }
    for (auto _ : state)
        for (auto& host : hosts)
            benchmark::DoNotOptimize(host->SendEvent(OSTRAK_EVENT_UPDATE, nullptr, true));
    // One pass counts as 10,000 x 5 = 50,000 items, which turns the pass time into a time per
    // listener call. The two references below count the same way.
    state.SetItemsProcessed(state.iterations() * kHosts * kListeners);
}
BENCHMARK(BM_OstrakUpdateEvent)->Unit(benchmark::kMicrosecond);

// The reference: the same virtual calls over plain vectors of components.
struct PlainHost
{
    std::vector<OstrakComponent*> Listeners;
};

void BM_VirtualCallLoop(benchmark::State& state)
{
    // The tickers are owned here and the hosts only borrow them. Growing this vector moves the
    // unique_ptrs but not the tickers, so the raw pointers taken below stay good.
    std::vector<std::unique_ptr<Ticker>> owned;
    std::vector<PlainHost> hosts(kHosts);
    for (PlainHost& host : hosts)
        for (int l = 0; l < kListeners; ++l)
        {
            owned.emplace_back(new Ticker());
            host.Listeners.push_back(owned.back().get());
        }
    // Null host and data are fine because Ticker's handler ignores its arguments.
    for (auto _ : state)
        for (PlainHost& host : hosts)
            for (OstrakComponent* listener : host.Listeners)
                listener->HandleEvent(nullptr, OSTRAK_EVENT_UPDATE, nullptr, nullptr);
    benchmark::DoNotOptimize(owned.front()->Ticks);
    state.SetItemsProcessed(state.iterations() * kHosts * kListeners);
}
BENCHMARK(BM_VirtualCallLoop)->Unit(benchmark::kMicrosecond);

void BM_StdFunctionList(benchmark::State& state)
{
    // Sized in full before any address is taken: the lambdas keep pointers into this vector, and a
    // later resize could leave them dangling.
    std::vector<int> counters(kHosts * kListeners);
    std::vector<std::vector<std::function<void(uint32_t)>>> hosts(kHosts);
    for (int h = 0; h < kHosts; ++h)
        for (int l = 0; l < kListeners; ++l)
        {
            // Each listener has its own counter: host 2, listener 3 uses element 2 * 5 + 3 = 13.
            int* counter = &counters[h * kListeners + l];
            hosts[h].push_back([counter](uint32_t) { ++*counter; });
        }
    for (auto _ : state)
        for (auto& host : hosts)
            for (auto& listener : host)
                listener(OSTRAK_EVENT_UPDATE);
    benchmark::DoNotOptimize(counters.front());
    state.SetItemsProcessed(state.iterations() * kHosts * kListeners);
}
BENCHMARK(BM_StdFunctionList)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------

std::vector<std::string> VariableNames()
{
    std::vector<std::string> names;
    const char* stems[] = {"Target", "Cover", "Enemy", "Item", "Door", "Path"};
    // The stems repeat every six names and the index keeps the names distinct: 1 gives CoverVar1
    // and 7 gives CoverVar7.
    for (int i = 0; i < 30; ++i)
        names.push_back(std::string(stems[i % 6]) + "Var" + std::to_string(i));
    return names;
}

void BM_AIBlackboardGetSet(benchmark::State& state)
{
    const std::vector<std::string> texts = VariableNames();
    // The NameStrings are made before timing, so the loop below does not pay for building them
    // from text.
    std::vector<NameString> names;
    for (const std::string& text : texts)
        names.emplace_back(text.c_str());
    AIBlackboard board;
    // Every name is set beforehand, so the timed loop updates existing variables and does not
    // measure adding them.
    for (const NameString& name : names)
        board.SetInt(name, 1);
    for (auto _ : state)
        for (const NameString& name : names)
            board.SetInt(name, board.GetInt(name, 0) + 1);
    // 30 names with one get and one set each make 60 accesses a pass.
    state.SetItemsProcessed(state.iterations() * 60);
}
BENCHMARK(BM_AIBlackboardGetSet);

void BM_StdMapGetSet(benchmark::State& state)
{
    const std::vector<std::string> names = VariableNames();
    std::map<std::string, int> board;
    for (const std::string& name : names)
        board[name] = 1;
    for (auto _ : state)
        for (const std::string& name : names)
        {
            // The lookup is done twice on purpose of comparison, once by find and once by
            // operator[], to match the separate get and set on the blackboard.
            auto it = board.find(name);
            const int value = it == board.end() ? 0 : it->second;
            board[name] = value + 1;
        }
    state.SetItemsProcessed(state.iterations() * 60);
}
BENCHMARK(BM_StdMapGetSet);

void BM_StdUnorderedMapGetSet(benchmark::State& state)
{
    const std::vector<std::string> names = VariableNames();
    std::unordered_map<std::string, int> board;
    for (const std::string& name : names)
        board[name] = 1;
    for (auto _ : state)
        for (const std::string& name : names)
        {
            // As with the map, the key is looked up once for the read and again for the write, so
            // the 60 accesses below count the same work.
            auto it = board.find(name);
            const int value = it == board.end() ? 0 : it->second;
            board[name] = value + 1;
        }
    state.SetItemsProcessed(state.iterations() * 60);
}
BENCHMARK(BM_StdUnorderedMapGetSet);
}  // namespace
