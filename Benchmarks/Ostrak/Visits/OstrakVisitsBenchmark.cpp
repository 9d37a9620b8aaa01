// The visits system's hot paths: a day begin over 200 schedulable visits
// whose event conditions each ask a 20000-entry diary (none is met, so the
// state stays the same every iteration) beside a plain scan of the same
// entries for the same names, and the saved form (capture and apply) beside
// a memcpy of the same bytes. The saved system holds its own copies of the
// sample configuration's four visit types, as every save of the game does.
// The apply is measured as the game's second and later applies run (read
// over the state each replaces) and into a new system, as the first one of
// a run. The planning logs its lines and the apply its summary ("Visits:
// read 200 saved visits (4 objects: 3 OstrakVisitTypeInfo, 1
// OstrakVisitTypeDwellerJoinInfo)"), as in the game; standard error goes to
// /dev/null while the benchmarks run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "Benchmarks/Ostrak/Visits/QuietStderr.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakDiaryEntry.h"
#include "Ostrak/Visits/OstrakVisitsSystem.h"
#include "Ostrak/Visits/OstrakVisitsSystemConfig.h"
#include "Ostrak/Visits/OstrakVisitsSystemEntries.h"

namespace
{
const int kEntries = 20000;
const int kVisits = 200;

NameString EventName(int i) { return NameString(("Bench/Event" + std::to_string(i)).c_str()); }

// The global diary with kEntries plain texts, none of them a visit's event.
void FillDiary()
{
    gOstrakDiary.Clear();
    for (int i = 0; i < kEntries; ++i)
    {
        auto* entry = new OstrakDiaryEntryPlainText();
        entry->Title = NameString(("Bench/Title" + std::to_string(i % 97)).c_str());
        entry->Description = NameString("default");
        entry->Day = uint32_t(i / 500);
        gOstrakDiary.GetEntries().Add(entry);
    }
}

// kVisits pinned-once-valid visits waiting for events that never come.
void FillVisits(OstrakVisitsSystem& visits)
{
    for (int i = 0; i < kVisits; ++i)
    {
        auto* entry = new OstrakDemandItemsVisitEntry();
        entry->Name = NameString(("Bench/Visit" + std::to_string(i)).c_str());
        entry->Type = OSTRAK_VISIT_TRADER;
        entry->Demands.Resize(1);
        entry->Demands[0].Items.Add(OstrakSimpleItemListEntry());
        OstrakVisit visit;
        visit.ValidFromEvent = EventName(i);
        visit.FixedDaysAfterPassRequirments = 0;
        visit.Visit = entry;
        visits.Visits.Add(visit);
    }
    // The visit types of the sample configuration: three plain ones and the
    // dweller type with its head-count table.
    const float gains[3] = {0.25f, 0.2f, 0.1f};
    const uint32_t types[3] = {OSTRAK_VISIT_QUEST, OSTRAK_VISIT_HELPER, OSTRAK_VISIT_TRADER};
    for (int t = 0; t < 3; ++t)
    {
        auto* type = new OstrakVisitTypeInfo();
        type->Type = types[t];
        type->DailyPointsGain = gains[t];
        type->DailyPointsRandMax = 2.0f * gains[t];
        type->Priority = uint32_t(t);
        visits.VisitTypes.Add(type);
    }
    auto* dwellers = new OstrakVisitTypeDwellerJoinInfo();
    dwellers->Type = OSTRAK_VISIT_DWELLER;
    dwellers->DailyPointsRandMax = 0.2f;
    dwellers->Priority = 3;
    for (float gain : {0.0f, 0.5f, 0.3f, 0.2f})
        dwellers->DailyPointGainsWithDwellers.Add(gain);
    visits.VisitTypes.Add(dwellers);
    for (int t = 0; t < 4; ++t)
        visits.VisitTypesDailyPoints.Add(0.0f);
}

// The saved form of a system holding those visits.
std::string CapturedVisits()
{
    OstrakVisitsSystem visits;
    FillVisits(visits);
    std::string bytes(visits.Capture(nullptr), '\0');
    visits.Capture(&bytes[0]);
    return bytes;
}

void BM_VisitsOnDayBegin(benchmark::State& state)
{
    QuietStderr quiet;
    FillDiary();
    gOstrakGlobalState.CurrentDay = 41;
    gOstrakVisitsSystemConfig.DailyPointsVisitTreshold = 1e30f;
    FillVisits(gOstrakVisitsSystem);
    for (auto _ : state)
    {
        gOstrakVisitsSystem.OnDayBegin();
        benchmark::DoNotOptimize(gOstrakVisitsSystem.Visits.GetData());
    }
    gOstrakVisitsSystem.Clear();
    gOstrakDiary.Clear();
    state.SetItemsProcessed(state.iterations() * kVisits * kEntries);
}
BENCHMARK(BM_VisitsOnDayBegin)->Unit(benchmark::kMillisecond);

void BM_PlainScanForTheSameEvents(benchmark::State& state)
{
    QuietStderr quiet;
    FillDiary();
    std::vector<NameString> names;
    for (int i = 0; i < kVisits; ++i)
        names.push_back(EventName(i));
    const NameString variant("default");
    for (auto _ : state)
    {
        int found = 0;
        for (const NameString& name : names)
            for (const OstrakDiaryEntry* entry : gOstrakDiary.GetEntries())
            {
                const auto* plain = static_cast<const OstrakDiaryEntryPlainText*>(entry);
                if (plain->Title == name && plain->Description == variant)
                {
                    ++found;
                    break;
                }
            }
        benchmark::DoNotOptimize(found);
    }
    gOstrakDiary.Clear();
    state.SetItemsProcessed(state.iterations() * kVisits * kEntries);
}
BENCHMARK(BM_PlainScanForTheSameEvents)->Unit(benchmark::kMillisecond);

void BM_VisitsCapture(benchmark::State& state)
{
    QuietStderr quiet;
    OstrakVisitsSystem visits;
    FillVisits(visits);
    std::string bytes(visits.Capture(nullptr), '\0');
    for (auto _ : state)
    {
        const uint32_t size = visits.Capture(nullptr);
        benchmark::DoNotOptimize(visits.Capture(&bytes[0]) + size);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_VisitsCapture);

void BM_VisitsApply(benchmark::State& state)
{
    QuietStderr quiet;
    const std::string bytes = CapturedVisits();
    OstrakVisitsSystem target;
    for (auto _ : state)
        benchmark::DoNotOptimize(target.Apply(bytes.data(), uint32_t(bytes.size())));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_VisitsApply);

// The first apply of a run: into a system that never read one (its
// destruction is left out).
void BM_VisitsApplyIntoNewSystem(benchmark::State& state)
{
    QuietStderr quiet;
    const std::string bytes = CapturedVisits();
    for (auto _ : state)
    {
        auto* target = new OstrakVisitsSystem();
        benchmark::DoNotOptimize(target->Apply(bytes.data(), uint32_t(bytes.size())));
        state.PauseTiming();
        delete target;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_VisitsApplyIntoNewSystem);

void BM_VisitsMemcpySameBytes(benchmark::State& state)
{
    const std::string bytes = CapturedVisits();
    std::string copy(bytes.size(), '\0');
    for (auto _ : state)
    {
        std::memcpy(&copy[0], bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_VisitsMemcpySameBytes);
}  // namespace
