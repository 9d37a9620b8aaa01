// Shader family lookups: compiled names of an option string found in the
// family's cache (a linear scan) and options found by name (a binary search
// ignoring case), each beside a standard container doing the same job.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Benchmarks/Support/FoldedKeyMap.h"
#include "Engine/Graphics/ShaderFamily.h"

namespace
{
const int OptionCount = 24;
// A family's cache holds about as many option strings as its meshes use.
const int CachedStrings = 32;

std::vector<std::string> OptionNames()
{
    std::vector<std::string> names;
    char name[32];
    for (int i = 0; i < OptionCount; ++i)
    {
        std::snprintf(name, sizeof(name), "OPTION_%02d_%c", i, 'A' + i % 26);
        names.push_back(name);
    }
    return names;
}

std::vector<std::string> OptionStrings()
{
    const std::vector<std::string> names = OptionNames();
    std::vector<std::string> strings;
    for (int i = 0; i < CachedStrings; ++i)
        strings.push_back(names[i % OptionCount] + " " + names[(i * 7 + 3) % OptionCount] + "," +
                          names[(i * 5 + 1) % OptionCount]);
    return strings;
}

void BuildFamily(ShaderFamily& family)
{
    family.Name = NameString("MobileMesh");
    for (const std::string& name : OptionNames())
    {
        ShaderOption option;
        option.Name = NameString(name.c_str());
        family.OptionsByName.Add(option);
    }
    // As the shader manager does once a family is read.
    family.IndexOptions();
}

void BM_CompiledNamesCacheHit(benchmark::State& state)
{
    ShaderFamily family;
    BuildFamily(family);
    const std::vector<std::string> strings = OptionStrings();
    for (const std::string& s : strings)
        family.GetCompiledShaderNames(s.c_str(), nullptr, nullptr);
    size_t i = 0;
    for (auto _ : state)
    {
        const char* vertex = nullptr;
        const char* pixel = nullptr;
        family.GetCompiledShaderNames(strings[i++ % strings.size()].c_str(), &vertex, &pixel);
        benchmark::DoNotOptimize(vertex);
        benchmark::DoNotOptimize(pixel);
    }
}
BENCHMARK(BM_CompiledNamesCacheHit);

// Reference: the same names kept in a hash map keyed by the option string.
void BM_CompiledNamesUnorderedMap(benchmark::State& state)
{
    ShaderFamily family;
    BuildFamily(family);
    const std::vector<std::string> strings = OptionStrings();
    std::unordered_map<std::string, std::pair<std::string, std::string>> names;
    for (const std::string& s : strings)
    {
        const char* vertex = nullptr;
        const char* pixel = nullptr;
        family.GetCompiledShaderNames(s.c_str(), &vertex, &pixel);
        names[s] = {vertex, pixel};
    }
    size_t i = 0;
    for (auto _ : state)
    {
        auto found = names.find(strings[i++ % strings.size()]);
        benchmark::DoNotOptimize(found->second.first.c_str());
        benchmark::DoNotOptimize(found->second.second.c_str());
    }
}
BENCHMARK(BM_CompiledNamesUnorderedMap);

// The cost of a miss: the names computed from the string.
void BM_CompiledNamesCompute(benchmark::State& state)
{
    const std::vector<std::string> strings = OptionStrings();
    ShaderFamily* family = nullptr;
    size_t i = 0;
    for (auto _ : state)
    {
        if (i % strings.size() == 0)
        {
            state.PauseTiming();
            delete family;
            family = new ShaderFamily();
            BuildFamily(*family);
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(family->AddCompiledShaderNames(strings[i++ % strings.size()].c_str()));
    }
    delete family;
}
BENCHMARK(BM_CompiledNamesCompute);

void BM_FindOption(benchmark::State& state)
{
    ShaderFamily family;
    BuildFamily(family);
    std::vector<std::string> keys = OptionNames();
    for (std::string& key : keys)
        for (char& c : key)
            c = static_cast<char>(tolower(c));
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(family.FindOption(keys[i++ % keys.size()].c_str()));
}
BENCHMARK(BM_FindOption);

// Reference: a std::unordered_map of case-folded names, the key given as a
// C string as FindOption gets it.
void BM_FindOptionUnorderedMap(benchmark::State& state)
{
    FoldedKeyMap options;
    const std::vector<std::string> names = OptionNames();
    for (size_t i = 0; i < names.size(); ++i)
        options.Add(names[i].c_str(), static_cast<int>(i));
    std::vector<std::string> keys = names;
    for (std::string& key : keys)
        for (char& c : key)
            c = static_cast<char>(tolower(c));
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(*options.Find(keys[i++ % keys.size()].c_str()));
}
BENCHMARK(BM_FindOptionUnorderedMap);
}  // namespace
