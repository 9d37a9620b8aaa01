// Game setup: applying a scenario (a pack of 40 locations, 20 radio channels
// of 50 broadcasts each) beside a compact save and load of the same setup;
// and the daily radio choice over those broadcasts beside a plain loop over
// them.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Data/OstrakRadioConfig.h"
#include "Ostrak/Data/OstrakScavengeLocationsConfig.h"
#include "Ostrak/Data/OstrakScenariosConfig.h"
#include "Ostrak/Flow/OstrakGameSetup.h"

namespace
{
// Measures a game setup against configurations of known size. Configs replaces the contents of
// three global configurations for as long as it lives, and Name points a setup at the timeline and
// pack placed there. Only then can ApplyScenario work on the benchmark's records, so every
// benchmark creates Configs first, then names the setup, then applies it. The applied setup feeds
// the save and load, the radio choice and the plain loop, the last two asking for the same channel
// on the same day.
const int LOCATIONS = 40;
const int CHANNELS = 20;
const int EVENTS = 50;

// Fills the configurations with the benchmark's records and puts the old
// ones back when it goes.
struct Configs
{
    Configs()
    {
        // The old contents are saved before any Reset below, since the destructor has nothing else
        // to restore them from.
        SavedTimelines = gOstrakScenariosConfig.Timelines;
        SavedPacks = gOstrakScavengeLocationsConfig.LocationPacks;
        SavedChannels = gOstrakRadioConfig.FmChannels;
        OstrakTimelineDef timeline;
        timeline.Name = NameString("BenchTimeline");
        for (int i = 0; i < 10; ++i)
        {
            OstrakEventOnDayBeginDef rule;
            // One rule for each of the days 0 to 9.
            rule.ReqDay = i;
            timeline.EventsOnDayBegin.Add(rule);
        }
        gOstrakScenariosConfig.Timelines.Reset();
        gOstrakScenariosConfig.Timelines.Add(timeline);
        OstrakLocationPackConfig pack;
        pack.Name = NameString("BenchPack");
        for (int i = 0; i < LOCATIONS; ++i)
        {
            OstrakScavengeLocationEntry entry;
            entry.Name = NameString(("BenchLocation" + std::to_string(i)).c_str());
            // Spreads the 40 locations evenly over groups 0 to 3, ten in each.
            entry.Group = uint8_t(i % 4);
            pack.Entries.Add(entry);
        }
        gOstrakScavengeLocationsConfig.LocationPacks.Reset();
        gOstrakScavengeLocationsConfig.LocationPacks.Add(pack);
        gOstrakRadioConfig.FmChannels.Reset();
        for (int c = 0; c < CHANNELS; ++c)
        {
            OstrakRadioChannel channel;
            channel.Name = NameString(("BenchChannel" + std::to_string(c)).c_str());
            OstrakRadioTimeline broadcasts;
            // The broadcasts carry the same timeline name that Name gives the setup, which ties
            // them to the chosen scenario.
            broadcasts.Timeline = timeline.Name;
            for (int e = 0; e < EVENTS; ++e)
            {
                OstrakRadioEvent event;
                event.StartDay = 100 + e;  // none due before day 100
                // Start and end are equal, so each broadcast covers a single day, from 100 for the
                // first to 149 for the last.
                event.EndDay = 100 + e;
                event.EventAfterListen = NameString("BenchEvent");
                broadcasts.Events.Add(event);
            }
            channel.Timelines.Add(broadcasts);
            gOstrakRadioConfig.FmChannels.Add(channel);
        }
    }
    ~Configs()
    {
        // Configs is declared before the setup in each benchmark, so it is destroyed after it and
        // the setup never outlives the records it was applied from.
        gOstrakScenariosConfig.Timelines = SavedTimelines;
        gOstrakScavengeLocationsConfig.LocationPacks = SavedPacks;
        gOstrakRadioConfig.FmChannels = SavedChannels;
    }
    DynArray<OstrakTimelineDef> SavedTimelines;
    DynArray<OstrakLocationPackConfig> SavedPacks;
    DynArray<OstrakRadioChannel> SavedChannels;
};

void Name(OstrakGameSetup& setup)
{
    // Both names must match those given in the Configs constructor; change them together.
    setup.Info.TimelineName = NameString("BenchTimeline");
    setup.Info.LocationPackName = NameString("BenchPack");
}

// Nothing entered, nothing happened.
class EmptyDiary : public OstrakRadioDiary
{
public:
    int32_t GetDaysSinceDwellerEnteredTrigger(const NameString&) const override { return -1; }
    int32_t GetDaysFromEvent(const NameString&, const NameString&) const override { return -1; }
};

void BM_OstrakGameSetupApplyScenario(benchmark::State& state)
{
    Configs configs;
    OstrakGameSetup setup;
    for (auto _ : state)
    {
        // The setup is reused, so each pass resets it and names it again before applying. The
        // measured time includes all three steps.
        setup.Reset();
        Name(setup);
        setup.ApplyScenario();
        benchmark::DoNotOptimize(setup.RadioChannelEvents.Size());
    }
    state.counters["channels"] = setup.RadioChannelEvents.Size();
}
BENCHMARK(BM_OstrakGameSetupApplyScenario);

// The saved properties written and read through the class description
// (without the after-load hook, which applies the scenario again).
void BM_OstrakGameSetupSaveLoad(benchmark::State& state)
{
    Configs configs;
    OstrakGameSetup setup;
    Name(setup);
    setup.ApplyScenario();
    const RTTIPropertyManager* manager = setup.GetPropertyManager();
    // Called with a null buffer, WriteBinary only returns the size needed. The setup does not
    // change afterwards, so the same buffer fits every write in the loop.
    std::vector<char> bytes(manager->WriteBinary(nullptr, &setup, 0));
    // One target takes every load, so passes after the first read into an object that already
    // holds the data.
    OstrakGameSetup loaded;
    for (auto _ : state)
    {
        manager->WriteBinary(bytes.data(), &setup, 0);
        manager->ReadBinary(bytes.data(), bytes.data() + bytes.size(), &loaded, 0);
        benchmark::DoNotOptimize(loaded.RadioChannelEvents.Size());
    }
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_OstrakGameSetupSaveLoad);

void BM_OstrakGameSetupRadioEventForDay(benchmark::State& state)
{
    Configs configs;
    OstrakGameSetup setup;
    Name(setup);
    setup.ApplyScenario();
    const EmptyDiary diary;
    // Taking the last record makes a search by name from the front pass all the others first, the
    // longest successful search.
    const NameString last = setup.RadioChannelEvents.Last().ChannelName;
    for (auto _ : state)
    {
        bool due = false;
        // Day 5 lies before the first broadcast on day 100, so no broadcast's day range matches
        // and none can end the search early.
        benchmark::DoNotOptimize(setup.GetRadioEventForDay(last, 5, nullptr, false, &due, diary));
    }
}
BENCHMARK(BM_OstrakGameSetupRadioEventForDay);

// The plain loop: every channel record compared by name, every broadcast of
// the matching one tested for its day range.
void BM_PlainLoopOverRadioEvents(benchmark::State& state)
{
    Configs configs;
    OstrakGameSetup setup;
    Name(setup);
    setup.ApplyScenario();
    const NameString last = setup.RadioChannelEvents.Last().ChannelName;
    for (auto _ : state)
    {
        const OstrakRadioEvent* found = nullptr;
        for (const OstrakRadioChannelEvents& record : setup.RadioChannelEvents)
        {
            // Skipped records cost one name comparison each; the matching one is the last, so
            // nearly all the records take this path.
            if (!(record.ChannelName == last))
                continue;
            // An EndDay of 0 means no last day. On day 5 the start test already fails, as 100 <= 5
            // is false, so every broadcast of the channel is tested and found stays null.
            for (const OstrakRadioEvent& event : record.Events)
                if (event.StartDay <= 5 && (5 <= event.EndDay || event.EndDay == 0))
                {
                    found = &event;
                    break;
                }
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_PlainLoopOverRadioEvents);
}  // namespace
