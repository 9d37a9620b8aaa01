// "Dialogues.bin" read back for 2000 dialogues beside a memcpy of the same
// bytes, and the end log's choice over 5000 diary entries beside a
// std::partial_sort of the same entries by day.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Benchmarks/Ostrak/Visits/QuietStderr.h"
#include "Core/RandomSeed.h"
#include "Ostrak/Data/OstrakStoryEventConfig.h"
#include "Ostrak/Visits/OstrakDialogueSystem.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakDiaryConfig.h"

namespace
{
// Times the dialogue loader and the diary's end-log choice, each against simpler work on the same
// input. DialogueBytes composes the loader's buffer by hand, and Fill makes the diary entries;
// both give the same result on each call, so the paired rates can be compared. Fill also puts
// story events into the global config, where they stay for later runs, and the end-log benchmark
// sets the global entry limits and reseeds the global random generator.
const int kDialogues = 2000;
const int kEntries = 5000;

// 2000 dialogues of two variants with three lines each, in their stored form.
std::vector<char> DialogueBytes()
{
    std::vector<char> bytes;
    {
        // The stored form itself: a u32 count, then the dialogues.
        std::string data;
        // Copies the integer's memory as it is, so the count is stored in the host's byte order.
        auto u32 = [&data](uint32_t v) { data.append(reinterpret_cast<const char*>(&v), 4); };
        // A name is a byte of value 1, the text and a closing zero: "V0" takes four bytes.
        auto name = [&data](const std::string& text) {
            data += '\1';
            data += text;
            data += '\0';
        };
        u32(kDialogues);
        for (int d = 0; d < kDialogues; ++d)
        {
            u32(2);
            for (int v = 0; v < 2; ++v)
            {
                u32(3);
                for (int l = 0; l < 3; ++l)
                {
                    name("Dialogues/Talk" + std::to_string(d) + "/V" + std::to_string(v) + "/Role" +
                         std::to_string(l % 2) + "_" + std::to_string(l));
                    name("Role" + std::to_string(l % 2));
                }
                u32(3);
                for (int l = 0; l < 3; ++l)
                    name("Role" + std::to_string(l % 2));
                name("V" + std::to_string(v));
            }
            name("Talk" + std::to_string(d));
        }
        bytes.assign(data.begin(), data.end());
    }
    return bytes;
}

void BM_DialoguesLoad(benchmark::State& state)
{
    const std::vector<char> bytes = DialogueBytes();
    OstrakDialogueSystem system;
    for (auto _ : state)
    {
        // The result is the number of bytes consumed. Comparing it with the buffer's size shows
        // whether the reader agrees with the layout written above. The same system is loaded again
        // in each iteration.
        const uint32_t used = system.SolidDeserialize(bytes.data(), bytes.data() + bytes.size(), 0);
        benchmark::DoNotOptimize(used);
        if (used != bytes.size())
            state.SkipWithError("the dialogues did not read back");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_DialoguesLoad)->Unit(benchmark::kMillisecond);

void BM_DialoguesMemcpyReference(benchmark::State& state)
{
    const std::vector<char> bytes = DialogueBytes();
    std::vector<char> copy(bytes.size());
    for (auto _ : state)
    {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_DialoguesMemcpyReference)->Unit(benchmark::kMillisecond);

// 5000 entries over 100 days: deaths and ordinary entries of 400 story
// events, each with an end-log title (so each is a candidate).
void Fill(OstrakDiary& diary)
{
    DynArray<OstrakStoryEventGroupConfigEntry>& groups = gOstrakStoryEventConfig.EventGroups;
    // The config is global and Fill runs many times, so the 400 events are added only while no
    // group exists; otherwise each run would add another set.
    if (groups.Size() == 0)
    {
        groups.Resize(1);
        groups[0].GroupID = NameString("Story");
        for (int e = 0; e < 400; ++e)
        {
            auto* event = new OstrakStoryEventConfigEntry();
            event->EventID = NameString(("Event" + std::to_string(e)).c_str());
            event->EndLogLocalizedTitle = NameString("End/Title");
            groups[0].Events.Add(event);
        }
    }
    uint32_t seed = 11;
    for (int i = 0; i < kEntries; ++i)
    {
        // A fixed starting seed makes every diary identical. The seed advances for deaths too, so
        // the entry kind does not shift the later values.
        seed = seed * 1103515245u + 12345u;
        OstrakDiaryEntry* entry = nullptr;
        if (i % 97 == 0)
            entry = new OstrakDiaryEntryDwellerDied();
        else
        {
            auto* quest = new OstrakDiaryEntryQuest();
            quest->Title = NameString("Story");
            quest->Description = NameString(("Event" + std::to_string(seed % 400)).c_str());
            entry = quest;
        }
        // Fifty entries share a day, so entry 0 falls on day 0 and entry 4999 on day 99, already
        // in ascending order of days.
        entry->Day = uint32_t(i / 50);
        entry->Time.Hours = (seed >> 16) % 24;
        // Comes after the title and description are set, since these name the story group and the
        // event.
        entry->ResolveConfigEntry();
        diary.GetEntries().Add(entry);
    }
}

void BM_EndLogChoice(benchmark::State& state)
{
    QuietStderr quiet;
    OstrakDiary diary;
    Fill(diary);
    gOstrakDiaryConfig.EndLogMinEntries = 20;
    gOstrakDiaryConfig.EndLogMaxEntries = 40;
    DynArray<OstrakDiaryEntry*> out;
    for (auto _ : state)
    {
        out.Clear();
        // Reseeding in each iteration gives the choice the same random numbers, so the iterations
        // do equal work.
        gRandomSeed.Init(5);
        diary.BuildEndLog(out);
        benchmark::DoNotOptimize(out.GetData());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kEntries);
}
BENCHMARK(BM_EndLogChoice)->Unit(benchmark::kMillisecond);

void BM_EndLogPartialSortReference(benchmark::State& state)
{
    QuietStderr quiet;
    OstrakDiary diary;
    Fill(diary);
    const std::vector<OstrakDiaryEntry*> entries(diary.GetEntries().begin(), diary.GetEntries().end());
    std::vector<OstrakDiaryEntry*> work;
    for (auto _ : state)
    {
        // The sort reorders its input, so each iteration starts from a fresh copy of the pointers,
        // and that copying is part of the measured time.
        work = entries;
        // Forty matches EndLogMaxEntries above. Day 99 alone has 50 entries, so all 40 places go
        // to that day, and which of its entries get them is unspecified.
        std::partial_sort(work.begin(), work.begin() + 40, work.end(),
                          [](const OstrakDiaryEntry* a, const OstrakDiaryEntry* b) { return a->Day > b->Day; });
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kEntries);
}
BENCHMARK(BM_EndLogPartialSortReference)->Unit(benchmark::kMillisecond);
}  // namespace
