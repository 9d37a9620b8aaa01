// The diary's hot paths on 20000 entries: the day-begin sort beside
// std::sort with the same comparison, the collection of entries since a
// moment beside a plain scan, and the saved form (capture and apply) beside
// a memcpy of the same bytes. Entries log a line when they are made and the
// apply prints each class name, as in the game: without a log thread (lines
// straight to standard error) and with one; standard error goes to
// /dev/null while the benchmarks run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Benchmarks/Ostrak/Visits/QuietStderr.h"
#include "Core/CoreInit.h"
#include "Core/GameConsole.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Visits/OstrakDiary.h"

namespace
{
const int kEntries = 20000;

// A diary of kEntries entries over 40 days with many equal minutes.
void Fill(OstrakDiary& diary)
{
    gOstrakMainParams.DayBeginHour = 6;
    uint32_t seed = 7;
    for (int i = 0; i < kEntries; ++i)
    {
        seed = seed * 1103515245u + 12345u;
        auto* entry = (i % 3) ? static_cast<OstrakDiaryEntry*>(new OstrakDiaryEntryPlainText())
                              : static_cast<OstrakDiaryEntry*>(new OstrakDiaryEntryReturnedFromScavenge());
        entry->Day = (seed >> 8) % 40;
        entry->Time.Hours = (seed >> 16) % 24;
        entry->Time.Minutes = ((seed >> 24) % 4) * 15;
        diary.GetEntries().Add(entry);
    }
}

void BM_DiarySortEntries(benchmark::State& state)
{
    QuietStderr quiet;
    OstrakDiary diary;
    Fill(diary);
    const std::vector<OstrakDiaryEntry*> shuffled(diary.GetEntries().begin(), diary.GetEntries().end());
    for (auto _ : state)
    {
        state.PauseTiming();
        std::copy(shuffled.begin(), shuffled.end(), diary.GetEntries().begin());
        state.ResumeTiming();
        diary.SortEntries();
        benchmark::DoNotOptimize(diary.GetEntries().GetData());
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_DiarySortEntries)->Unit(benchmark::kMillisecond);

void BM_StdSortSameComparison(benchmark::State& state)
{
    QuietStderr quiet;
    OstrakDiary diary;
    Fill(diary);
    const std::vector<OstrakDiaryEntry*> shuffled(diary.GetEntries().begin(), diary.GetEntries().end());
    std::vector<OstrakDiaryEntry*> entries(shuffled);
    for (auto _ : state)
    {
        state.PauseTiming();
        entries = shuffled;
        state.ResumeTiming();
        std::sort(entries.begin(), entries.end(), [](const OstrakDiaryEntry* a, const OstrakDiaryEntry* b) {
            return OstrakDiary::CompareEntries(a, b) == -1;
        });
        benchmark::DoNotOptimize(entries.data());
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_StdSortSameComparison)->Unit(benchmark::kMillisecond);

void BM_DiaryCollectEntriesSince(benchmark::State& state)
{
    QuietStderr quiet;
    OstrakDiary diary;
    Fill(diary);
    DynArray<OstrakDiaryEntry*> out;
    for (auto _ : state)
    {
        out.Clear();
        diary.CollectEntriesSince(20, OstrakTime{12, 0}, out, 0, true, false);
        benchmark::DoNotOptimize(out.GetData());
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_DiaryCollectEntriesSince);

void BM_PlainScanSince(benchmark::State& state)
{
    QuietStderr quiet;
    OstrakDiary diary;
    Fill(diary);
    DynArray<OstrakDiaryEntry*> out;
    for (auto _ : state)
    {
        out.Clear();
        const DynArray<OstrakDiaryEntry*>& entries = diary.GetEntries();
        for (int i = entries.Size() - 1; i >= 0; --i)
        {
            const OstrakDiaryEntry* e = entries[i];
            if (e->Day > 20 || (e->Day == 20 && OstrakTime::IsEarlier(OstrakTime{12, 0}, e->Time)))
                out.Add(entries[i]);
        }
        benchmark::DoNotOptimize(out.GetData());
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_PlainScanSince);

void BM_DiaryCapture(benchmark::State& state)
{
    QuietStderr quiet;
    OstrakDiary diary;
    Fill(diary);
    std::string bytes(diary.Capture(nullptr), '\0');
    for (auto _ : state)
    {
        const uint32_t size = diary.Capture(nullptr);
        benchmark::DoNotOptimize(diary.Capture(&bytes[0]) + size);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_DiaryCapture)->Unit(benchmark::kMillisecond);

void BM_DiaryApply(benchmark::State& state)
{
    QuietStderr quiet;
    OstrakDiary diary;
    Fill(diary);
    std::string bytes(diary.Capture(nullptr), '\0');
    diary.Capture(&bytes[0]);
    OstrakDiary target;
    for (auto _ : state)
        benchmark::DoNotOptimize(target.Apply(bytes.data(), static_cast<uint32_t>(bytes.size())));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_DiaryApply)->Unit(benchmark::kMillisecond);

// The same apply with the log thread running, as in the game: the lines are
// posted to it, and each iteration ends when it has written them to its log
// file (removed afterwards: tens of megabytes) and standard error.
void BM_DiaryApplyWithLogThread(benchmark::State& state)
{
    QuietStderr quiet;
    OstrakDiary diary;
    Fill(diary);
    std::string bytes(diary.Capture(nullptr), '\0');
    diary.Capture(&bytes[0]);
    OstrakDiary target;
    GameConsole::Init("DiaryBenchmarkLog.html");
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(target.Apply(bytes.data(), static_cast<uint32_t>(bytes.size())));
        GameConsole::Flush();
    }
    GameConsole::Shutdown();
    std::remove((std::string(GetBundlePath()) + "/DiaryBenchmarkLog.html").c_str());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_DiaryApplyWithLogThread)->Unit(benchmark::kMillisecond);

void BM_MemcpySavedDiaryBytes(benchmark::State& state)
{
    QuietStderr quiet;
    OstrakDiary diary;
    Fill(diary);
    std::string bytes(diary.Capture(nullptr), '\0');
    diary.Capture(&bytes[0]);
    std::string copy(bytes.size(), '\0');
    for (auto _ : state)
    {
        std::memcpy(&copy[0], bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_MemcpySavedDiaryBytes);
}  // namespace
