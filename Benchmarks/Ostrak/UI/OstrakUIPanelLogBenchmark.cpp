// The events log built for a night of 200 shelter entries on the sample's
// recipe "UI/LogUI" (a day title, one block per entry with its title and
// text, the separator, laid out), beside a plain loop that formats the same
// titles and texts into one buffer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "Core/FileSystem.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/ResourcePreloadList.h"
#include "Engine/Scene/TemplateManager.h"
#include "Engine/UI/UIElement.h"
#include "Engine/UI/UIProperties.h"
#include "Ostrak/Flow/OstrakDateTime.h"
#include "Ostrak/UI/OstrakUIPanelLog.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakDiaryEntry.h"

#ifdef BRENIL_SAMPLE_DATA_DIR
namespace
{
const int kEntries = 200;

// A shelter entry whose title and text are numbered.
class NumberedEntry : public OstrakDiaryEntryPlainText
{
public:
    explicit NumberedEntry(int number) : Number(number) { Flags = OSTRAK_DIARY_SHELTER_EVENT; }
    void GetDayLogTitle(DynArray<char16_t>& out) const override { Append(out, "Night event %d", Number); }
    void GetDayLogText(DynArray<char16_t>& out) const override
    {
        Append(out, "Something happened in the shelter during the night, time %d.", Number);
    }
    static void Append(DynArray<char16_t>& out, const char* format, int number)
    {
        char text[96];
        std::snprintf(text, sizeof(text), format, number);
        for (const char* c = text; *c; ++c)
            out.Add(char16_t(*c));
    }
    int Number;
};

// The sample's common, scenes and templates containers with the managers,
// and a diary holding the night's entries on day 2 at 08:00.
class NightRig
{
public:
    bool Start()
    {
        FileSystem::UnmountAll();
        const struct
        {
            const char* Name;
            uint32_t Index;
        } packs[] = {{"common", 1}, {"scenes", 2}, {"templates", 4}};
        for (const auto& pack : packs)
            if (!FileSystem::MountContainer(
                    pack.Name, (std::string(BRENIL_SAMPLE_DATA_DIR) + "/packed/" + pack.Name + ".dat").c_str(),
                    pack.Index, 0x5BD1E995, 8))
                return false;
        ResourceList::InstallPreloader();
        gResourceManager.Init(true);
        gTemplateManager.Init(true);
        gEntityManager.Init(BoundingBox4(Vector(-64, -25, -64, 1), Vector(64, 200, 64, 1)), 16.0f);
        Started = true;
        gOstrakCurrentDateTime.DayOfWar = 2;
        gOstrakCurrentDateTime.Time.Hours = 8;
        gOstrakCurrentDateTime.Time.Minutes = 0;
        for (int i = 0; i < kEntries; ++i)
        {
            NumberedEntry* entry = new NumberedEntry(i);
            entry->Day = 2;  // in the small hours
            entry->Time.Hours = uint32_t(i % 6);
            entry->Time.Minutes = uint32_t(i % 60);
            gOstrakDiary.AddEntry(entry, true);
        }
        Root = UIElement::CreateFromRecipe("UI/LogUI", "LOG_ROOT", &gUIProperties);
        return Root != nullptr;
    }
    void Stop()
    {
        if (Root)
            Root->Release();
        UIElement::ReleasePendingDeletion();
        gOstrakDiary.Clear();
        gOstrakCurrentDateTime = OstrakCurrentDateTime();
        if (Started)
        {
            gEntityManager.Clear();
            gTemplateManager.Close();
            gResourceManager.Close();
        }
        FileSystem::UnmountAll();
    }

    UIElement* Root = nullptr;

private:
    bool Started = false;
};

void BM_EventsLogOfTwoHundredEntries(benchmark::State& state)
{
    NightRig rig;
    if (!rig.Start())
    {
        rig.Stop();
        state.SkipWithError("the sample's log recipe is not there");
        return;
    }
    OstrakUIPanelLogParams params;
    params.Silent = true;
    params.Day = 1;
    params.Hour = 8;
    int blocks = 0;
    for (auto _ : state)
    {
        // A new panel each time: a panel shows only what came since its
        // last showing.
        OstrakUIPanelLog log;
        log.Init(nullptr, rig.Root);
        log.Open(&params);
        blocks = 0;
        for (UIElement* e = log.GetContent() ? log.GetContent()->GetFirstChild() : nullptr; e;
             e = e->GetNextSibling())
            ++blocks;
        benchmark::DoNotOptimize(blocks);
    }
    state.counters["Blocks"] = blocks;
    state.SetItemsProcessed(state.iterations() * kEntries);
    rig.Stop();
}
BENCHMARK(BM_EventsLogOfTwoHundredEntries)->Unit(benchmark::kMillisecond);

// The reference: the same entries' titles and texts formatted into one
// buffer, as a log without any elements would.
void BM_PlainLoopFormattingTheNightsTexts(benchmark::State& state)
{
    DynArray<NumberedEntry*> entries;
    for (int i = 0; i < kEntries; ++i)
        entries.Add(new NumberedEntry(i));
    DynArray<char16_t> out;
    for (auto _ : state)
    {
        out.Reset();
        for (NumberedEntry* entry : entries)
        {
            entry->GetDayLogTitle(out);
            out.Add(u'\n');
            entry->GetDayLogText(out);
            out.Add(u'\n');
        }
        benchmark::DoNotOptimize(out.GetData());
    }
    for (NumberedEntry* entry : entries)
        delete entry;
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_PlainLoopFormattingTheNightsTexts)->Unit(benchmark::kMillisecond);
}  // namespace
#endif
