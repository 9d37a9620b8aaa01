// Resource lookups by name: GetResource plus Release of existing resources
// (name normalisation, binary search ignoring case, counting under the
// manager mutex) beside a std::map with a case-insensitive order under a
// std::recursive_mutex doing the same job, and beside a std::unordered_map of
// case-folded names. Template directory path lookups
// beside a std::unordered_map of lower-cased full paths. The unordered maps
// get each key as the engine does, a C string, with no heap copy.
#include <benchmark/benchmark.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "Benchmarks/Support/FoldedKeyMap.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/TemplateManager.h"

namespace
{
constexpr int COUNT = 4096;

std::vector<std::string> Names()
{
    std::vector<std::string> names;
    for (int i = 0; i < COUNT; ++i)
    {
        char name[64];
        std::snprintf(name, sizeof(name), "Textures\\Level%02d\\Props\\Object%05d", i % 37, i * 7919 % 100000);
        names.push_back(name);
    }
    return names;
}

// Lookups visit the names in a scattered order.
std::vector<int> Order()
{
    std::vector<int> order(COUNT);
    uint32_t state = 777;
    for (int& o : order)
    {
        state = state * 214013 + 2531011;
        o = static_cast<int>((state >> 16) % COUNT);
    }
    return order;
}

void BM_ResourceManagerGetResource(benchmark::State& state)
{
    const std::vector<std::string> names = Names();
    const std::vector<int> order = Order();
    // Another benchmark's world may hold the manager open with resources in
    // use: only a manager this benchmark opened is closed again.
    const bool opened = !gResourceManager.IsInitialized();
    gResourceManager.Init(true);
    for (const std::string& name : names)
        gResourceManager.GetResource(RESOURCECLASS_TEXTURE, name.c_str(), 0, true, 0)->Release();
    size_t i = 0;
    for (auto _ : state)
    {
        Resource* r = gResourceManager.GetResource(RESOURCECLASS_TEXTURE, names[order[i++ % COUNT]].c_str(), 0,
                                                   false, 0);
        benchmark::DoNotOptimize(r);
        r->Release();
    }
    if (opened)
        gResourceManager.Close();
}
BENCHMARK(BM_ResourceManagerGetResource);

struct NoCaseLess
{
    bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

void BM_StdMapNoCaseLookup(benchmark::State& state)
{
    const std::vector<std::string> names = Names();
    const std::vector<int> order = Order();
    std::map<std::string, int, NoCaseLess> table;
    std::recursive_mutex mutex;
    for (const std::string& name : names)
    {
        std::string normalised = name;
        std::replace(normalised.begin(), normalised.end(), '\\', '/');
        table[normalised] = 0;
    }
    size_t i = 0;
    for (auto _ : state)
    {
        std::string normalised = names[order[i++ % COUNT]];
        std::replace(normalised.begin(), normalised.end(), '\\', '/');
        std::lock_guard<std::recursive_mutex> lock(mutex);
        auto found = table.find(normalised);
        ++found->second;
        benchmark::DoNotOptimize(found);
        std::lock_guard<std::recursive_mutex> again(mutex);
        --found->second;
    }
}
BENCHMARK(BM_StdMapNoCaseLookup);

// The same job through a std::unordered_map keyed by the case-folded name:
// the name arrives as a C string, as GetResource gets it, is normalised and
// folded, found under the lock, counted up and down.
void BM_UnorderedMapFoldedLookup(benchmark::State& state)
{
    const std::vector<std::string> names = Names();
    const std::vector<int> order = Order();
    FoldedKeyMap table;
    std::recursive_mutex mutex;
    for (const std::string& name : names)
        table.Add(name.c_str(), 0);
    size_t i = 0;
    for (auto _ : state)
    {
        const char* name = names[order[i++ % COUNT]].c_str();
        std::lock_guard<std::recursive_mutex> lock(mutex);
        int* found = table.Find(name);
        ++*found;
        benchmark::DoNotOptimize(found);
        std::lock_guard<std::recursive_mutex> again(mutex);
        --*found;
    }
}
BENCHMARK(BM_UnorderedMapFoldedLookup);

// 64 directories of 64 templates.
void BuildDirectory(EntityTemplateDirectory& root, std::vector<std::string>& paths)
{
    for (int d = 0; d < 64; ++d)
    {
        EntityTemplateDirectory* sub = new EntityTemplateDirectory();
        char name[32];
        std::snprintf(name, sizeof(name), "Dir%03d", d * 37 % 64);
        sub->Name = new char[std::strlen(name) + 1];
        std::strcpy(sub->Name, name);
        root.AddSubdirectory(sub);
        for (int s = 0; s < 64; ++s)
        {
            EntityTemplateStub* stub = new EntityTemplateStub();
            char file[32];
            std::snprintf(file, sizeof(file), "Template%03d", s * 41 % 64);
            stub->FileName = new char[std::strlen(file) + 1];
            std::strcpy(stub->FileName, file);
            sub->AddStub(stub);
            paths.push_back(std::string(name) + "\\" + file);
        }
    }
}

void BM_TemplateDirectoryFindStubByPath(benchmark::State& state)
{
    EntityTemplateDirectory root;
    std::vector<std::string> paths;
    BuildDirectory(root, paths);
    const std::vector<int> order = Order();
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(root.FindStubByPath(paths[order[i++ % COUNT]].c_str()));
}
BENCHMARK(BM_TemplateDirectoryFindStubByPath);

void BM_UnorderedMapLowerCasedPath(benchmark::State& state)
{
    EntityTemplateDirectory root;
    std::vector<std::string> paths;
    BuildDirectory(root, paths);
    FoldedKeyMap table;
    for (size_t p = 0; p < paths.size(); ++p)
        table.Add(paths[p].c_str(), static_cast<int>(p));
    const std::vector<int> order = Order();
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(table.Find(paths[order[i++ % COUNT]].c_str()));
}
BENCHMARK(BM_UnorderedMapLowerCasedPath);
}  // namespace
