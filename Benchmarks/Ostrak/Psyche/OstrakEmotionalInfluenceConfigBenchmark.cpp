// The emotion influence configuration: loading a file with 1000 event data
// and 24 trauma effects beside a memcpy of its bytes; FindEventData over 1000
// records beside a std::unordered_map keyed by the two interned name
// pointers; 10^6 trauma chances beside a plain powf loop.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <unistd.h>

#include "Core/FileSystem.h"
#include "Ostrak/Psyche/OstrakEmotionalInfluenceConfig.h"

namespace
{
// Builds one synthetic configuration in memory with Fill and uses it in two ways: ConfigFile
// serializes it to a temporary file for the loading figures, and the lookup benchmarks search it
// directly. The chance benchmarks need no configuration and work on a single effect or on bare
// arithmetic. ConfigFile also changes the global file system mounts, which its destructor clears
// again, so two of them must not be alive at once. Setup stays outside the timed loops throughout.
const int kEvents = 1000;
const int kEffects = 24;
const int kChances = 1000000;

NameString Numbered(const char* prefix, int i) { return NameString((prefix + std::to_string(i)).c_str()); }

// 1000 event data in 50 groups of 20 ids, every tenth a shelter attack, each
// with psyche values and texts; 24 trauma effects with curves.
void Fill(OstrakEmotionalInfluenceConfig& config)
{
    for (int i = 0; i < kEvents; ++i)
    {
        OstrakEmotionalEventData* data =
            i % 10 == 9 ? new OstrakEmotionalEventShelterAttackData() : new OstrakEmotionalEventData();
        // Group and event number together are unique for each record: i = 47 gives Group2 and
        // Event7, and no other i does. A lookup by both names therefore has exactly one right
        // answer.
        data->GroupID = Numbered("Group", i / 20);
        data->EventID = Numbered("Event", i % 20);
        for (int p = 0; p < 3; ++p)
        {
            OstrakPsycheValue value;
            value.PsycheTag = Numbered("Psyche", p);
            value.DepressionModifier = float(p);
            data->OthersDepressionModifier.Add(value);
        }
        OstrakEventTextData text;
        text.TextsPath = Numbered("Texts/", i);
        data->OwnerTexts.Add(text);
        config.EventsData.Add(data);
    }
    for (int e = 0; e < kEffects; ++e)
    {
        // The effect whose number equals the chat id must be the chatting type, because EffectId
        // is set to the same e just below.
        OstrakTraumaEffectData* effect =
            e == OSTRAK_TRAUMA_CHAT ? new OstrakTraumaEffectChattingData() : new OstrakTraumaEffectData();
        effect->EffectId = uint32_t(e);
        // Spreads the 24 effects evenly, eight to each of the passes 0, 1 and 2.
        effect->ProcessingPass = uint32_t(e % 3);
        for (int p = 0; p < 3; ++p)
        {
            OstrakTraumaEffectPsycheData curve;
            curve.PsycheTag = Numbered("Psyche", p);
            curve.MinDepressionProbability = 0.5f;
            curve.MaxDepressionProbability = 1.0f;
            effect->EffectPsycheProbabilites.Add(curve);
        }
        config.TraumaEffects.Add(effect);
    }
}

struct ConfigFile
{
    ConfigFile()
    {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/ostrakemotionbenchXXXXXX";
        Directory = mkdtemp(pattern) ? pattern : "";
        OstrakEmotionalInfluenceConfig config;
        Fill(config);
        // The first call, with no buffer, yields the size; the second writes into the buffer made
        // from it. The configuration must not change between the two, or the body could outgrow
        // its space. The file is the 4-byte size in native byte order followed by the body, so a
        // body of 1000 bytes makes a file of 1004.
        const uint32_t size = config.SolidSerialize(nullptr, 0);
        Bytes.assign(4 + size, '\0');
        std::memcpy(&Bytes[0], &size, 4);
        config.SolidSerialize(&Bytes[4], 0);
        Path = Directory + "/OstrakEmotionalInfluenceConfig.bin";
        if (FILE* f = std::fopen(Path.c_str(), "wb"))
        {
            std::fwrite(Bytes.data(), 1, Bytes.size(), f);
            std::fclose(f);
        }
        // Other mounts are dropped first, which leaves the bench directory as the one place where
        // files are looked up.
        FileSystem::UnmountAll();
        FileSystem::MountDirectory("common", Directory.c_str());
    }
    // The file is removed before its directory, since rmdir fails on a directory that is not
    // empty.
    ~ConfigFile()
    {
        FileSystem::UnmountAll();
        std::remove(Path.c_str());
        if (!Directory.empty())
            rmdir(Directory.c_str());
    }

    std::string Directory;
    std::string Path;
    std::string Bytes;
};

void BM_LoadEmotionConfig1000Events24Effects(benchmark::State& state)
{
    ConfigFile file;
    // One object is loaded again and again, so from the second iteration on the time includes
    // whatever Load does with the records already there.
    OstrakEmotionalInfluenceConfig config;
    for (auto _ : state)
        if (config.Load() != 1)
        {
            state.SkipWithError("load failed");
            return;
        }
    state.SetBytesProcessed(state.iterations() * int64_t(file.Bytes.size()));
}

void BM_MemcpyOfTheEmotionConfigBytes(benchmark::State& state)
{
    ConfigFile file;
    const std::string& bytes = file.Bytes;
    std::vector<char> target(bytes.size());
    for (auto _ : state)
    {
        std::memcpy(target.data(), bytes.data(), bytes.size());
        // Makes the compiler assume that the copied bytes are read; without it the memcpy could be
        // dropped as having no effect.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}

// Queries spread over the list: every 7th record's names.
std::vector<std::pair<NameString, NameString>> Queries(const OstrakEmotionalInfluenceConfig& config)
{
    std::vector<std::pair<NameString, NameString>> queries;
    // Takes records 0, 7, up to 994, which makes 143 queries. As 7 and 20 share no factor, the
    // queries run through all the event numbers and not just a few.
    for (int i = 0; i < kEvents; i += 7)
        queries.emplace_back(config.EventsData[i]->GroupID, config.EventsData[i]->EventID);
    return queries;
}

void BM_FindEventDataLinear(benchmark::State& state)
{
    OstrakEmotionalInfluenceConfig config;
    Fill(config);
    const auto queries = Queries(config);
    for (auto _ : state)
        for (const auto& q : queries)
            benchmark::DoNotOptimize(config.FindEventData(q.first, q.second));
    state.SetItemsProcessed(state.iterations() * int64_t(queries.size()));
}

struct PointerPairHash
{
    // The factor 31 makes the order of the two pointers count. With a bare xor, a pair of equal
    // pointers would hash to 0 and a swapped pair would collide.
    size_t operator()(const std::pair<const char*, const char*>& key) const
    {
        return std::hash<const void*>()(key.first) * 31u ^ std::hash<const void*>()(key.second);
    }
};

void BM_UnorderedMapOfInternedPointers(benchmark::State& state)
{
    OstrakEmotionalInfluenceConfig config;
    Fill(config);
    // The pair's own equality compares addresses, so a query finds its record only because equal
    // names are interned to one text pointer.
    std::unordered_map<std::pair<const char*, const char*>, OstrakEmotionalEventData*, PointerPairHash> map;
    for (OstrakEmotionalEventData* data : config.EventsData)
        map.emplace(std::make_pair(data->GroupID.GetText(), data->EventID.GetText()), data);
    const auto queries = Queries(config);
    for (auto _ : state)
        for (const auto& q : queries)
            benchmark::DoNotOptimize(map.find(std::make_pair(q.first.GetText(), q.second.GetText())));
    state.SetItemsProcessed(state.iterations() * int64_t(queries.size()));
}

void BM_TraumaGetProbability1e6(benchmark::State& state)
{
    OstrakTraumaEffectData effect;
    for (int p = 0; p < 3; ++p)
    {
        OstrakTraumaEffectPsycheData curve;
        curve.PsycheTag = Numbered("Psyche", p);
        curve.MinDepressionProbability = 0.5f;
        curve.MaxDepressionProbability = 1.0f;
        effect.EffectPsycheProbabilites.Add(curve);
    }
    const NameString tag = Numbered("Psyche", 2);
    for (auto _ : state)
    {
        float sum = 0.0f;
        // The depression value cycles through 50 to 81, so the calls do not all have the same
        // arguments. The plain loop below uses the same cycle, factor and exponent.
        for (int i = 0; i < kChances; ++i)
            sum += effect.GetProbability(tag, NameString::Null, 2, float(50 + (i & 31)), 0.1f, 1.2f);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kChances);
}

void BM_PlainPowfLoop1e6(benchmark::State& state)
{
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < kChances; ++i)
        {
            const float d = float(50 + (i & 31));
            // The 0.5 and 1.0 stand for the curve's two probabilities. For d = 60 this is 0.1 *
            // (20^1.2 + 10^1.2), about 5.2. With d between 50 and 81 neither base is negative; a
            // negative one would make powf return NaN with this exponent.
            sum += 0.1f * (powf((100.0f - d) * 0.5f, 1.2f) + powf(1.0f * (d - 50.0f), 1.2f));
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kChances);
}
}  // namespace

BENCHMARK(BM_LoadEmotionConfig1000Events24Effects);
BENCHMARK(BM_MemcpyOfTheEmotionConfigBytes);
BENCHMARK(BM_FindEventDataLinear);
BENCHMARK(BM_UnorderedMapOfInternedPointers);
BENCHMARK(BM_TraumaGetProbability1e6);
BENCHMARK(BM_PlainPowfLoop1e6);
