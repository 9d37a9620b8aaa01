// The psyche's hot loops: ProcessEmotionalEvent of an entry every one of 10
// dwellers already remembers among 5000 records (the linear memory test)
// beside a memcmp scan of 5000 x 16 bytes and a std::unordered_set of GUIDs;
// PickUnusedBioLogText of 100 candidates against 5000 texts in use beside a
// std::unordered_set of the interned text pointers.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "Core/SimpleGUID.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Psyche/OstrakBioLogSettingsEntry.h"
#include "Ostrak/Psyche/OstrakEmotionalComponent.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Visits/OstrakDiaryEntry.h"

namespace
{
// Times two operations of the emotional component beside hand-written rivals that work on the same
// records. Each benchmark builds its own World before the timed loop, so filling 10 x 5000 records
// is in none of the figures. The component benchmarks call into World's objects directly, while
// the rivals copy GUIDs or read text pointers out of the same EventsMemory lists. The item counts
// differ in kind (records, lookups, candidates), so rivals are best compared by time per
// iteration.
const int kDwellers = 10;
const int kMemory = 5000;
const int kCandidates = 100;

struct GuidHash
{
    // Reads both halves with memcpy, since Bytes need not be aligned for a uint64_t. The first
    // half is multiplied before the xor: with a bare xor a GUID made of two equal halves would
    // hash to 0, and swapping the halves would give the same hash.
    size_t operator()(const SimpleGUID& guid) const
    {
        uint64_t a, b;
        std::memcpy(&a, guid.Bytes, 8);
        std::memcpy(&b, guid.Bytes + 8, 8);
        return size_t(a * 0x9E3779B97F4A7C15ull ^ b);
    }
};
struct GuidEqual
{
    bool operator()(const SimpleGUID& a, const SimpleGUID& b) const { return a == b; }
};

// 10 dwellers, each remembering 5000 entries; together they use 5000 texts.
// Made afresh for every run of a benchmark and taken down after it.
struct World
{
    World()
    {
        OstrakScene::Create(NameString(), NameString());
        for (int d = 0; d < kDwellers; ++d)
        {
            auto* dweller = new OstrakGameEntity();
            auto* emotions = static_cast<OstrakEmotionalComponent*>(Config.CreateComponent());
            dweller->GetHost().AddComponent(emotions);
            for (int i = 0; i < kMemory; ++i)
            {
                OstrakEmotionalMemoryData record;
                record.EventGUID.Generate();
                // Dweller d names the texts whose number ends in digit d: dweller 3 holds 3, 13
                // and so on up to 4993, 500 in all. The ten shares do not overlap and together
                // cover 0 to 4999. The other records keep an empty text.
                if (i % kDwellers == d)
                    record.UsedTextID = NameString(("Bio/Used/" + std::to_string(i)).c_str());
                emotions->EventsMemory.Add(record);
            }
            // The GUID of the last record is the worst case for a search from the front: all 5000
            // records are compared before it matches.
            Last.push_back(emotions->EventsMemory.Last().EventGUID);
            gOstrakScene->AddDweller(dweller);
            Dwellers.push_back(dweller);
            Components.push_back(emotions);
        }
        for (int i = 0; i < kCandidates; ++i)
            Candidates.push_back(NameString(("Bio/Used/" + std::to_string(i * 97)).c_str()));
        // Replaces candidates 0, 10, up to 90 with names that no memory record holds, so at least
        // ten candidates are free whatever the numbers above hit.
        for (int i = 0; i < kCandidates; ++i)
            if (i % 10 == 0)
                Candidates[i] = NameString(("Bio/Free/" + std::to_string(i)).c_str());
    }
    // The scene goes first because it was given the dwellers; deleting them earlier would leave it
    // with dangling pointers. Config is a member and so outlives this body, and with it the
    // dwellers whose components it created.
    ~World()
    {
        OstrakScene::Destroy();
        for (OstrakGameEntity* dweller : Dwellers)
            delete dweller;
    }
    OstrakEmotionalComponentConfig Config;
    std::vector<OstrakGameEntity*> Dwellers;
    std::vector<OstrakEmotionalComponent*> Components;
    std::vector<SimpleGUID> Last;
    std::vector<NameString> Candidates;
};

void BM_ProcessEmotionalEventRemembered5000x10(benchmark::State& state)
{
    World world;
    std::vector<OstrakDiaryEntryPlainText> entries(kDwellers);
    for (int d = 0; d < kDwellers; ++d)
        entries[d].EventGUID = world.Last[d];
    for (auto _ : state)
        for (int d = 0; d < kDwellers; ++d)
            world.Components[d]->ProcessEmotionalEvent(&entries[d]);
    state.SetItemsProcessed(state.iterations() * kDwellers * kMemory);
}

void BM_MemcmpScan5000x16x10(benchmark::State& state)
{
    World world;
    // The GUIDs are copied into one tight array for each dweller, 80000 bytes, so the scan does
    // not step over the text field of the records.
    std::vector<std::vector<SimpleGUID>> flat(kDwellers);
    for (int d = 0; d < kDwellers; ++d)
        for (const OstrakEmotionalMemoryData& record : world.Components[d]->EventsMemory)
            flat[d].push_back(record.EventGUID);
    for (auto _ : state)
    {
        int found = 0;
        for (int d = 0; d < kDwellers; ++d)
            for (const SimpleGUID& guid : flat[d])
                if (std::memcmp(guid.Bytes, world.Last[d].Bytes, 16) == 0)
                {
                    ++found;
                    break;
                }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kDwellers * kMemory);
}

void BM_UnorderedSetOfGuids5000x10(benchmark::State& state)
{
    World world;
    // The sets are filled outside the timed loop, so the figure shows the lookup alone and leaves
    // out the cost of building or updating a set.
    std::vector<std::unordered_set<SimpleGUID, GuidHash, GuidEqual>> sets(kDwellers);
    for (int d = 0; d < kDwellers; ++d)
        for (const OstrakEmotionalMemoryData& record : world.Components[d]->EventsMemory)
            sets[d].insert(record.EventGUID);
    for (auto _ : state)
    {
        int found = 0;
        for (int d = 0; d < kDwellers; ++d)
            found += int(sets[d].count(world.Last[d]));
        benchmark::DoNotOptimize(found);
    }
    // Counts 10 lookups per iteration, where the two scans count 50000 records.
    state.SetItemsProcessed(state.iterations() * kDwellers);
}

void BM_PickUnusedBioLogText100Against5000(benchmark::State& state)
{
    World world;
    int32_t picked = 0;
    for (auto _ : state)
    {
        // A new list for each call makes every pick start from the same 100 candidates. The
        // copying is therefore part of the measured time.
        DynArray<NameString> candidates;
        for (const NameString& candidate : world.Candidates)
            candidates.Add(candidate);
        picked += PickUnusedBioLogText(world.Dwellers[0], candidates);
    }
    benchmark::DoNotOptimize(picked);
    state.SetItemsProcessed(state.iterations() * kCandidates);
}

void BM_UnorderedSetOfInternedPointers100Against5000(benchmark::State& state)
{
    World world;
    size_t left = 0;
    for (auto _ : state)
    {
        // Gathered afresh every time, as the pick does.
        std::unordered_set<const char*> used;
        // Goes through all 50000 records, of which 5000 have a text. Comparing pointers instead of
        // characters is right only because equal names share one interned text.
        for (OstrakEmotionalComponent* component : world.Components)
            for (const OstrakEmotionalMemoryData& record : component->EventsMemory)
                if (!record.UsedTextID.IsEmpty())
                    used.insert(record.UsedTextID.GetText());
        std::vector<NameString> candidates;
        for (const NameString& candidate : world.Candidates)
            if (!used.count(candidate.GetText()))
                candidates.push_back(candidate);
        left += candidates.size();
    }
    benchmark::DoNotOptimize(left);
    state.SetItemsProcessed(state.iterations() * kCandidates);
}
}  // namespace

BENCHMARK(BM_ProcessEmotionalEventRemembered5000x10);
BENCHMARK(BM_MemcmpScan5000x16x10);
BENCHMARK(BM_UnorderedSetOfGuids5000x10);
BENCHMARK(BM_PickUnusedBioLogText100Against5000);
BENCHMARK(BM_UnorderedSetOfInternedPointers100Against5000);
