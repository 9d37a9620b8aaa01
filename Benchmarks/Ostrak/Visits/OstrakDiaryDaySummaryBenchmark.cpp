// The morning's first summary pass over 200, 1000 and 5000 entries of one
// night (a quarter kills of 50 known characters, a quarter thefts, a
// quarter aggressions, a quarter visits; each kill and aggression walks the
// whole night, so the pass grows with the square), beside std::stable_sort
// of the same entries with the diary's comparison. The entries' flags and
// the diary's length are put back between iterations, outside the timing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Benchmarks/Ostrak/Visits/QuietStderr.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakDiaryDaySummary.h"

namespace
{
const int kCharacters = 50;

// The modulo folds any number onto the same 50 names, so 56 gives K6. Fill uses it both to
// register the characters and to name them in the entries, so the two sets of names match.
std::string CharacterName(int i) { return "K" + std::to_string(i % kCharacters); }

// Leaves one flags value per entry in the order of adding, so flags[i] is the starting value of
// entry i. The global DayBeginHour it writes stays set after the benchmark ends.
void Fill(OstrakDiary& diary, int count, std::vector<uint32_t>& flags)
{
    // Entries get hours 0 to 5 below, so all of them fall before this hour.
    gOstrakMainParams.DayBeginHour = 6;
    for (int i = 0; i < kCharacters; ++i)
    {
        OstrakPersonalInfo record;
        record.Name = NameString(CharacterName(i).c_str());
        record.MoraleEntity = static_cast<uint32_t>(i % 6);
        diary.AddCharacter(record);
    }
    for (int i = 0; i < count; ++i)
    {
        OstrakDiaryEntry* entry = nullptr;
        // Stepping by 7 scatters the names over the entries: entry 4 gets K28 and entry 8 gets K6.
        const NameString character(CharacterName(i * 7).c_str());
        switch (i % 4)
        {
            case 0:
            {
                auto* killed = new OstrakDiaryEntryCharacterKilled();
                killed->CharacterName = character;
                entry = killed;
                break;
            }
            case 1:
                entry = new OstrakDiaryEntryItemsStolen();
                break;
            case 2:
            {
                auto* fight = new OstrakDiaryEntryCombat();
                fight->OpponentName = character;
                fight->DwellerInitiated = true;
                entry = fight;
                break;
            }
            default:
                entry = new OstrakDiaryEntryLocationVisited();
                break;
        }
        entry->DwellerName = NameString(i % 2 ? "Ann" : "Bob");
        entry->Day = 1;
        // Hour and minute both follow i, so times jump back and repeat: i = 5 is 5:05, i = 6 is
        // 0:06 and i = 60 is 0:00 again. Sorting thus meets both disorder and ties.
        entry->Time = OstrakTime{static_cast<uint32_t>(i % 6), static_cast<uint32_t>(i % 60)};
        diary.GetEntries().Add(entry);
        flags.push_back(entry->Flags);
    }
}

void BM_SummariseNightEvents(benchmark::State& state)
{
    QuietStderr quiet;
    const int count = static_cast<int>(state.range(0));
    OstrakDiary diary;
    std::vector<uint32_t> flags;
    Fill(diary, count, flags);
    for (auto _ : state)
    {
        state.PauseTiming();
        DynArray<OstrakDiaryEntry*>& entries = diary.GetEntries();
        // Entries from count on come from the previous pass. The array holds bare pointers, so
        // they are deleted before Resize drops them; the first iteration finds none.
        for (int i = entries.Size() - 1; i >= count; --i)
            delete entries[i];
        entries.Resize(count);
        for (int i = 0; i < count; ++i)
            entries[i]->Flags = flags[static_cast<size_t>(i)];
        state.ResumeTiming();
        OstrakDiaryDaySummary::SummariseNightEvents(diary, 0, OstrakTime{22, 0});
        benchmark::DoNotOptimize(diary.GetEntryCount());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SummariseNightEvents)->Arg(200)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_StableSortSameEntries(benchmark::State& state)
{
    QuietStderr quiet;
    const int count = static_cast<int>(state.range(0));
    OstrakDiary diary;
    std::vector<uint32_t> flags;
    Fill(diary, count, flags);
    const std::vector<OstrakDiaryEntry*> original(diary.GetEntries().begin(), diary.GetEntries().end());
    std::vector<OstrakDiaryEntry*> entries;
    for (auto _ : state)
    {
        state.PauseTiming();
        // Without this copy, each iteration after the first would sort input that is already in
        // order.
        entries = original;
        state.ResumeTiming();
        std::stable_sort(entries.begin(), entries.end(), [](const OstrakDiaryEntry* a, const OstrakDiaryEntry* b) {
            // Only an exact -1 puts a first; a tie must give false both ways, so that
            // std::stable_sort keeps such entries in their order.
            return OstrakDiary::CompareEntries(a, b) == -1;
        });
        benchmark::DoNotOptimize(entries.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_StableSortSameEntries)->Arg(200)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
}  // namespace
