// Localised-text lookups in a compiled table of 20000 paths, beside a
// std::map and a std::unordered_map keyed by the same paths. Each lookup
// gets the path as the engine's callers pass it, a C text, and none copies
// it into a string of its own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Engine/Framework/StringManager.h"

namespace
{
const int PathCount = 20000;

const std::vector<std::string>& Paths()
{
    static const std::vector<std::string> paths = [] {
        std::vector<std::string> p;
        char buffer[64];
        for (int i = 0; i < PathCount; ++i)
        {
            std::snprintf(buffer, sizeof(buffer), "group%02d/dialog%03d/line%05d", i % 37, i % 211, i);
            p.push_back(buffer);
        }
        std::sort(p.begin(), p.end());
        return p;
    }();
    return paths;
}

// The lookups visit the paths in a scattered order.
std::vector<int> Order()
{
    std::vector<int> order(PathCount);
    uint32_t state = 7;
    for (int& index : order)
    {
        state = state * 214013 + 2531011;
        index = static_cast<int>((state >> 8) % PathCount);
    }
    return order;
}

CompiledGameStringCollection* BuildCollection()
{
    CompiledGameStringCollection* collection = new CompiledGameStringCollection();
    collection->Strings.Resize(PathCount);
    for (int i = 0; i < PathCount; ++i)
    {
        CompiledGameStringCollectionEntry entry;
        entry.StringIndex = i;
        entry.PathStartOffset = collection->Paths.Size();
        collection->Paths.Append(Paths()[i].c_str(), static_cast<int>(Paths()[i].size() + 1));
        collection->Entries.Add(entry);
        collection->Strings[i].SetText(1, u"Hello {mr|sir}{fr|lady} there");
    }
    return collection;
}

void BM_StringManagerFindStringByPath(benchmark::State& state)
{
    StringManager manager;
    manager.SetCompiledCollection(BuildCollection());
    const std::vector<int> order = Order();
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(manager.FindStringByPath(Paths()[order[i]].c_str()));
        i = (i + 1) % order.size();
    }
}
BENCHMARK(BM_StringManagerFindStringByPath);

void BM_StdMapFind(benchmark::State& state)
{
    // A transparent order compares the C text in place.
    std::map<std::string, int, std::less<>> map;
    for (int i = 0; i < PathCount; ++i)
        map.emplace(Paths()[i], i);
    const std::vector<int> order = Order();
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.find(Paths()[order[i]].c_str()));
        i = (i + 1) % order.size();
    }
}
BENCHMARK(BM_StdMapFind);

void BM_StdUnorderedMapFind(benchmark::State& state)
{
    // Keyed by views of the paths, which outlive the map.
    std::unordered_map<std::string_view, int> map;
    for (int i = 0; i < PathCount; ++i)
        map.emplace(Paths()[i], i);
    const std::vector<int> order = Order();
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.find(std::string_view(Paths()[order[i]].c_str())));
        i = (i + 1) % order.size();
    }
}
BENCHMARK(BM_StdUnorderedMapFind);

// A resolved text comes from the string's cache after the first lookup.
void BM_StringManagerGenderedLookup(benchmark::State& state)
{
    StringManager manager;
    manager.SetCompiledCollection(BuildCollection());
    const std::vector<int> order = Order();
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(
            manager.GetStringForLanguage(Paths()[order[i]].c_str(), 0, 1, 1, nullptr, true, false));
        i = (i + 1) % order.size();
    }
}
BENCHMARK(BM_StringManagerGenderedLookup);
}  // namespace
