// The scene's tick, climate and day begin: outside temperature and seasons,
// the heat and its hourly samples, the morning roll of illness and freezing
// (checked against the independent model in Tests/scripts/
// ostrak_climate_model.py), the day-begin steps, queued kills and the hit
// slow motion; and the scene's services: biography spacing, repositioning,
// the end of the war, noises, remembered values and parameter schemes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

extern "C" {
#include <lua.h>
}

#include "Core/GameConsole.h"
#include "Core/RandomSeed.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/TriggerTemplate.h"
#include "Ostrak/Components/OstrakTriggerEntity.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Data/OstrakSickAndHeatConfig.h"
#include "Ostrak/Data/OstrakWinterConfig.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakMusicDirector.h"
#include "Ostrak/Psyche/OstrakEmotionalInfluenceConfig.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Tasks/MovementRequest.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakDiaryEntry.h"
#include "Support/TestFiles.h"
#include "Tests/Ostrak/Shelter/OstrakShelterTestSupport.h"

namespace
{
// Runs a real scene through ticks, day begins and single services, with probe components on its
// entities standing in for the game's own. The scene reaches the probes by events: they answer its
// queries by writing into the payload and append the messages they log to one shared list, which
// the tests compare in order and clear between phases. Expected climate numbers come from a script
// or are worked out by hand. Settings, random seed, step time and diary are globals, so the
// fixture sets them before the scene is created and puts them back or empties them after the world
// has stopped.
std::vector<std::string> gEvents;
// The step the scene is given through TestStep. SetUp puts it back to 0.1, so a test may change it
// without restoring it.
float gStep = 0.1f;
float TestStep() { return gStep; }

// A dweller's or heater's answers: parameter levels stepped directly (up to
// level 10), heat, stimulant needs, sleep, and a log of what it was sent.
class Probe : public OstrakComponent
{
public:
    // The name is kept as a pointer, not copied, so the text must outlive the probe. The tests
    // pass string literals.
    explicit Probe(const char* name) : Name(name)
    {
        // Only the ids listed here are asked for. Those without a case of their own in HandleEvent
        // (new scene play, check death, war ended, post-effects render) fall to its default and
        // are logged by name.
        for (uint32_t id : std::initializer_list<uint32_t>{OSTRAK_EVENT_GET_MAX_LEVEL, OSTRAK_EVENT_INCREASEPARAMETERLEVEL, OSTRAK_EVENT_GETHEAT,
                            OSTRAK_EVENT_FINISHHEATER, OSTRAK_EVENT_GET_STIMULANTS_INFO,
                            OSTRAK_EVENT_CONSUME_STIMULANT, OSTRAK_EVENT_REQUEST_SLEEP,
                            OSTRAK_EVENT_NEWSCENEPLAY, OSTRAK_EVENT_BLOCKDEATHFROMPARAMS,
                            OSTRAK_EVENT_CHECKDEATHFROMPARAMS, (uint32_t)OSTRAK_GET_DWELLERHISTORYINFO,
                            (uint32_t)OSTRAK_UPDATE_DWELLERHISTORYINFO, OSTRAK_EVENT_REPOSITION,
                            OSTRAK_EVENT_ONWARENDED, OSTRAK_EVENT_SKIPTIME,
                                                           OSTRAK_EVENT_POSTFSERENDER})
            EventList.Add(id);
    }
    const char* GetClassName() const override { return "Probe"; }
    // The id alone decides what the untyped data points at, so a new case must cast to the struct
    // which the sender of that event uses. Plain queries, parameter steps and the heater's finish
    // leave no log entry, which keeps the expected lists down to the messages a test is about.
    void HandleEvent(OstrakComponentHost* host, uint32_t id, void* data, void*) override
    {
        // Null until Make has set it. Only the parameter step below goes through this pointer; the
        // other cases work without an owner.
        OstrakItemEntity* owner = static_cast<OstrakItemEntity*>(Owner);
        (void)host;
        switch (id)
        {
        case OSTRAK_EVENT_GET_MAX_LEVEL:
            // The level step below does not clamp to this limit, so it holds only as far as the
            // sender asks for it and respects it.
            static_cast<OstrakParameterQuery*>(data)->Result = 10;
            break;
        case OSTRAK_EVENT_INCREASEPARAMETERLEVEL:
        {
            const auto* step = static_cast<OstrakIncreaseParameterLevel*>(data);
            int32_t level = 0;
            // One call yields both halves of a parameter, the value as the result and the level
            // through the pointer. The value is written back unchanged: level 2 with value 0.5 and
            // an amount of 1 becomes level 3 with 0.5. The cast cuts a fraction off the amount.
            const float value = owner->GetParameterValue(step->Name, &level);
            owner->SetParameterValue(step->Name, level + static_cast<int32_t>(step->Amount), value);
            break;
        }
        // The heat is assigned, not added: with two probes on one host the last to answer would
        // win.
        case OSTRAK_EVENT_GETHEAT:
            *static_cast<float*>(data) = Heat;
            break;
        case OSTRAK_EVENT_FINISHHEATER:
            ++Finished;
            break;
        case OSTRAK_EVENT_GET_STIMULANTS_INFO:
            static_cast<OstrakStimulantsInfo*>(data)->CoffeeNeed = CoffeeNeed;
            static_cast<OstrakStimulantsInfo*>(data)->SmokeNeed = SmokeNeed;
            break;
        case OSTRAK_EVENT_CONSUME_STIMULANT:
        {
            const auto* c = static_cast<OstrakStimulantConsumption*>(data);
            // The log shows the kind first and the amount second. In the stimulants test kind 1 is
            // the coffee and kind 2 the smokes, so "A consume 1 2" is two coffees for A.
            Log("consume " + std::to_string(c->Kind) + " " + std::to_string(c->Value));
            break;
        }
        case OSTRAK_EVENT_REQUEST_SLEEP:
        {
            auto* request = static_cast<OstrakSleepRequest*>(data);
            // Logged before the answer is written, so the text shows the count as it arrived.
            // ALaterDayRunsTheNightTheSleepAndTheRoll expects 0 for the first sleeper and 1 for
            // the second.
            Log("sleep " + std::to_string(request->Taken));
            request->Answer = 1;
            break;
        }
        case OSTRAK_GET_DWELLERHISTORYINFO:
            // Zero means "give no answer" and leaves the record as it came in. A negative interval
            // is written like a positive one, so the two cases can be tested apart.
            if (Interval != 0)
                static_cast<OstrakDwellerHistoryInfo*>(data)->UpdateHistoryDaysInterval = Interval;
            break;
        case OSTRAK_UPDATE_DWELLERHISTORYINFO:
            Log("history " + std::to_string(*static_cast<int32_t*>(data)));
            break;
        case OSTRAK_EVENT_REPOSITION:
        {
            const auto* r = static_cast<OstrakRepositionRecord*>(data);
            // A stream prints 2.5 and 3 without trailing zeros; std::to_string would give
            // "2.500000", and the expected texts would no longer match. The walk flag goes through
            // int so that it prints as a digit.
            std::ostringstream text;
            text << "reposition " << r->Position.x << " " << r->Facing.x << " " << r->NextState << " "
                 << int(r->Walk);
            Log(text.str());
            break;
        }
        case OSTRAK_EVENT_BLOCKDEATHFROMPARAMS:
            Log(static_cast<OstrakBlockDeathFromParams*>(data)->Block ? "block" : "unblock");
            break;
        case OSTRAK_EVENT_SKIPTIME:
            Log("skip " + std::to_string(static_cast<OstrakSkipTimeInfo*>(data)->Hours));
            break;
        default:
            // The id is the index into the name table, so the log holds the event's own name, such
            // as "A OSTRAK_EVENT_NEWSCENEPLAY".
            Log(gOstrakEventNames[id]);
            break;
        }
    }
    void OnAddToHost(OstrakComponentHost* host) override
    {
        OstrakComponent::OnAddToHost(host);
        (void)host;
    }
    // All probes write to the same list, so it also records the order between entities, which the
    // day-begin test depends on.
    void Log(const std::string& text) { gEvents.push_back(std::string(Name) + " " + text); }

    const char* Name;
    // Set by Make before the component is added to the host, so it is valid by the time events
    // arrive.
    Entity* Owner = nullptr;
    float Heat = 0.0f;
    // Counted instead of logged; the night test compares it with the number of samples taken.
    int Finished = 0;
    // Both needs start at -1. The tests change only the coffee need, so the smoke needs are always
    // equal and their order after sorting cannot be relied on.
    int32_t CoffeeNeed = -1;
    int32_t SmokeNeed = -1;
    int32_t Interval = 0;
};

// Runs the model script and splits its output into lines. A failed run is only an EXPECT here and
// does not stop the test, so a caller has to ASSERT the number of lines before it indexes them.
std::vector<std::string> ModelLines(const std::string& arguments)
{
    // Starts as a failure, so a runner that never sets the status cannot pass for a successful
    // one.
    int status = -1;
    const std::string out = TestSupport::RunTestScript("ostrak_climate_model.py", arguments, &status);
    EXPECT_EQ(status, 0) << out;
    std::vector<std::string> lines;
    std::istringstream stream(out);
    std::string line;
    while (std::getline(stream, line))
        lines.push_back(line);
    return lines;
}

// Counts the diary stamps of one type. The static cast is sound only because the search has
// already narrowed the entries to the stamp class; a different class name would need a different
// cast.
int StampCount(uint32_t type)
{
    DynArray<OstrakDiaryEntry*> stamps;
    gOstrakDiary.FindEntriesByClassName(stamps, "OstrakDiaryEntryStamp");
    int count = 0;
    for (OstrakDiaryEntry* entry : stamps)
        if (static_cast<OstrakDiaryEntryStamp*>(entry)->Type == type)
            ++count;
    return count;
}

class OstrakSceneTickTest : public ShelterTest::WorldFixture
{
protected:
    void SetUp() override
    {
        // A fatal assertion inside a helper returns from that helper only. The wrapper ends SetUp
        // as well, so nothing below runs on a world that failed to start.
        ASSERT_NO_FATAL_FAILURE(StartWorld(", 'OnDayBegin', 'OnAfterDayBegin', 'OnSkipTime'"));
        Template.SetName("Chars/Probe");
        gEvents.clear();
        SaveMain(Saved);
        CopyHeat(gOstrakSickAndHeatConfig, SavedHeat);
        SavedWinterStart = gOstrakWinterConfig.WinterStartsAt;
        SavedWinterEffects = gOstrakWinterConfig.WinterEffectsStartsAt;
        SavedDebugWinter = gOstrakWinterConfig.DebugWinter;
        SavedHeaterTag = gOstrakNameStringConstants.HeaterTag;
        // Two tests write a fixed seed into the generator; the whole state is kept here so that
        // later tests do not inherit it.
        SavedSeed = gRandomSeed;
        gOstrakNameStringConstants.HeaterTag = NameString("Heater");
        gOstrakMainParams.DayDurationInSeconds = 1200.0f;
        // The 12 hours from 8 to 20 share 1200 s, which makes an hour 100 s. The heat test and the
        // script test expect this figure, so the duration and the two hours below must change
        // together.
        gOstrakMainParams.DayBeginHour = 8;
        gOstrakMainParams.DayEndHour = 20;
        gOstrakMainParams.NightEndHour = 6;
        gOstrakMainParams.DisableDwellerResolvingPosition = true;
        // Both thresholds count when they are just reached: 0.0 degrees is winter without effects,
        // -5.0 is winter with them.
        gOstrakWinterConfig.WinterStartsAt = 0;
        gOstrakWinterConfig.WinterEffectsStartsAt = -5;
        gOstrakWinterConfig.DebugWinter = false;
        gOstrakGlobalState.Clear();
        // The climate samples outlive a clear of the state (the first day
        // empties them); an earlier test's are gone before these begin.
        gOstrakGlobalState.IllnessProbabilityTable.Reset();
        gOstrakGlobalState.FreezeProbabilityTable.Reset();
        gOstrakDiary.Clear();
        gStep = 0.1f;
        // Installed before Create, so the scene never runs on the real step, not even in its first
        // tick.
        OstrakScene::StepTime = &TestStep;
        OstrakScene::Create(NameString(), NameString());
    }
    void TearDown() override
    {
        // The world stops first; otherwise its entities could still run while the settings below
        // are only half put back.
        StopWorld();
        // The step function is a static pointer shared by all scenes. Left as it was, it would
        // feed gStep to the scenes of other test suites.
        OstrakScene::StepTime = &OstrakScene::DefaultStepTime;
        RestoreMain(Saved);
        CopyHeat(SavedHeat, gOstrakSickAndHeatConfig);
        gOstrakWinterConfig.WinterStartsAt = SavedWinterStart;
        gOstrakWinterConfig.WinterEffectsStartsAt = SavedWinterEffects;
        gOstrakWinterConfig.DebugWinter = SavedDebugWinter;
        gOstrakNameStringConstants.HeaterTag = SavedHeaterTag;
        gRandomSeed = SavedSeed;
        gOstrakGlobalState.Clear();
        gOstrakGlobalState.GameSetup.Timeline.TemperatureSet.Reset();
        gOstrakGlobalState.IsWinter = gOstrakGlobalState.IsWinterEffects = false;
        gOstrakGlobalState.IllnessProbabilityTable.Reset();
        gOstrakGlobalState.FreezeProbabilityTable.Reset();
        // The number only has to exceed what a test adds, which is 4. The stimulants test relies
        // on the same call to leave no coffee at all.
        gOstrakGlobalState.GlobalInventory.RemoveItems(NameString("Coffee"), 1000, false);
        gOstrakGlobalState.Escaped = gOstrakGlobalState.KV1_AlternateVictory = false;
        gOstrakDiary.Clear();
        gOstrakMusicDirector.Reset();
        gOstrakItemConfig.Clear();
        // A slow-motion test that fails half way would otherwise leave the whole process at
        // quarter speed for the tests after it.
        gGame.SetTimeMultiplier(1.0f, 0.0f);
    }
    // The main parameters these tests change.
    struct MainValues
    {
        // The order of these members must match the brace list in SaveMain, which fills them by
        // position.
        float DayDuration;
        uint32_t DayBegin, DayEnd, NightEnd;
        bool DisableResolving, Slowdown;
        float SpeedMult, FadeIn, FadeOut, Duration;
    };
    static void SaveMain(MainValues& v)
    {
        const OstrakMainParams& p = gOstrakMainParams;
        // Filled by position: a new member has to go to the same place here and in the struct, and
        // into RestoreMain. The last four are all floats, so a swap among them would compile
        // without a word.
        v = {p.DayDurationInSeconds, p.DayBeginHour, p.DayEndHour, p.NightEndHour,
             p.DisableDwellerResolvingPosition, p.EnableSlowdownOnDwellerHit, p.SlowdownOnDwellerHitSpeedMult,
             p.SlowdownOnDwellerHitFadeInTime, p.SlowdownOnDwellerHitFadeOutTime, p.SlowdownOnDwellerHitDurationTime};
    }
    static void RestoreMain(const MainValues& v)
    {
        OstrakMainParams& p = gOstrakMainParams;
        p.DayDurationInSeconds = v.DayDuration;
        p.DayBeginHour = v.DayBegin;
        p.DayEndHour = v.DayEnd;
        p.NightEndHour = v.NightEnd;
        p.DisableDwellerResolvingPosition = v.DisableResolving;
        p.EnableSlowdownOnDwellerHit = v.Slowdown;
        p.SlowdownOnDwellerHitSpeedMult = v.SpeedMult;
        p.SlowdownOnDwellerHitFadeInTime = v.FadeIn;
        p.SlowdownOnDwellerHitFadeOutTime = v.FadeOut;
        p.SlowdownOnDwellerHitDurationTime = v.Duration;
    }
    // Copies field by field and serves both directions, saving in SetUp and restoring in TearDown.
    // A setting missing from this list would keep a test's value for the tests after it.
    static void CopyHeat(const OstrakSickAndHeatConfig& from, OstrakSickAndHeatConfig& to)
    {
        to.HeatCoefficient = from.HeatCoefficient;
        to.HeatCurvature = from.HeatCurvature;
        to.SickCoefficient = from.SickCoefficient;
        to.SickCurvature = from.SickCurvature;
        to.OptimumTemp = from.OptimumTemp;
        to.FreezingCoefficient = from.FreezingCoefficient;
        to.FreezingCurvature = from.FreezingCurvature;
        to.FreezingTemp = from.FreezingTemp;
        to.MinSickProbability = from.MinSickProbability;
        to.MaxSickProbability = from.MaxSickProbability;
    }

    // Creates an item entity, hangs a probe on it and enters it in the scene's entity list.
    // Broadcasts follow the order of these calls, so the order in which a test makes its entities
    // is part of its expected log.
    OstrakItemEntity* Make(const char* name, Probe** probe = nullptr)
    {
        auto* e = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, 0));
        e->SetName(name);
        auto* p = new Probe(name);
        p->Owner = e;
        e->GetHost().AddComponent(p);
        gOstrakScene->AddEntity(e);
        if (probe)
            *probe = p;
        return e;
    }
    // A dweller stands in both the scene's entity list and its dweller list, and carries the group
    // bit before it enters the second. It still gets a broadcast such as the new scene play just
    // once.
    OstrakItemEntity* Dweller(const char* name, Probe** probe = nullptr)
    {
        OstrakItemEntity* d = Make(name, probe);
        d->SetGroup(d->GetGroup() | OSTRAK_GROUP_DWELLER);
        gOstrakScene->AddDweller(d);
        return d;
    }
    // The tests never hand this entity to the climate code; they read the scene's results back
    // from its two parameters. The parameters are created before they are set. It is also an
    // ordinary entity of the scene and shows up in the event log as "Home".
    OstrakItemEntity* Home(float outside, float heat)
    {
        OstrakItemEntity* home = Make("Home");
        home->FindParameterIndex(NameString("OutsideTemperature"), true);
        home->FindParameterIndex(NameString("Heat"), true);
        home->SetParameterValue(NameString("OutsideTemperature"), 0, outside);
        home->SetParameterValue(NameString("Heat"), 0, heat);
        return home;
    }
    // Gives the value part of a parameter only; the level is read separately through
    // GetParameterLevel.
    static float Param(OstrakItemEntity* e, const char* name) { return e->GetParameterValue(NameString(name)); }
    // Replaces the whole timeline. Each pair is a day and the temperature on that day, and the
    // days are given in rising order.
    static void SetDays(std::initializer_list<std::pair<uint32_t, float>> days)
    {
        DynArray<OstrakTemperatureSettings>& set = gOstrakGlobalState.GameSetup.Timeline.TemperatureSet;
        set.Reset();
        for (const auto& d : days)
        {
            OstrakTemperatureSettings s;
            s.Day = d.first;
            s.Temperature = d.second;
            set.Add(s);
        }
    }
    // The tables as a whole day leaves them (24 hourly samples), or as the
    // day before a night leaves them: one sample an hour from the day's
    // begin to its end, 8:00 to 20:00 here, to which the night adds the rest.
    static void FillTables(float illness, float freeze, int samples = 24)
    {
        gOstrakGlobalState.IllnessProbabilityTable.Reset();
        gOstrakGlobalState.FreezeProbabilityTable.Reset();
        // Both tables grow by one entry per sample, just as TakeHourlySample fills them, so their
        // sizes stay equal.
        for (int i = 0; i < samples; ++i)
        {
            gOstrakGlobalState.IllnessProbabilityTable.Add(illness);
            gOstrakGlobalState.FreezeProbabilityTable.Add(freeze);
        }
    }

    // A member of the fixture and not a local of Make, so it is still alive when TearDown stops
    // the world whose entities were made from it.
    OstrakItemEntityTemplate Template;
    MainValues Saved{};
    OstrakSickAndHeatConfig SavedHeat;
    int32_t SavedWinterStart = 0;
    int32_t SavedWinterEffects = 0;
    bool SavedDebugWinter = false;
    NameString SavedHeaterTag;
    RandomSeed SavedSeed;
};
}  // namespace

// The cases build on one another: winter has to begin on day 6 before day 11 can show that nothing
// changes, and day 3 then ends it.
TEST_F(OstrakSceneTickTest, TheOutsideTemperatureFollowsTheTimelineAndSetsTheSeasons)
{
    OstrakItemEntity* home = Home(5.0f, 5.0f);
    Dweller("Kid")->AddTag(NameString("Kid"));
    struct Case
    {
        uint32_t Day;
        float Outside;
        bool Winter;
        bool Effects;
    };
    // {(1, 10), (11, -10)}: day 6 is 0.0 (winter, no effects); day 11 lies in
    // no segment and changes nothing.
    SetDays({{1, 10.0f}, {11, -10.0f}});
    // Between two records the temperature runs in a straight line. Day 6 is 5 of 10 days along, 10
    // - 20 x 0.5 = 0; day 3 is 2 of 10 along, 10 - 20 x 0.2 = 6.
    const Case cases[] = {{6, 0.0f, true, false}, {11, 0.0f, true, false}, {3, 6.0f, false, false}};
    for (const Case& c : cases)
    {
        gOstrakGlobalState.CurrentDay = c.Day;
        gOstrakScene->UpdateOutsideTemperature();
        EXPECT_FLOAT_EQ(Param(home, "OutsideTemperature"), c.Outside) << c.Day;
        EXPECT_EQ(gOstrakGlobalState.IsWinter, c.Winter) << c.Day;
        EXPECT_EQ(gOstrakGlobalState.IsWinterEffects, c.Effects) << c.Day;
    }
    // Winter began once (for the kid).
    EXPECT_EQ(StampCount(37), 1);
    // A level stretch: day 2 comes out at exactly -5, right on the threshold for the effects.
    SetDays({{1, -5.0f}, {3, -5.0f}});
    gOstrakGlobalState.CurrentDay = 2;
    gOstrakScene->UpdateOutsideTemperature();
    EXPECT_TRUE(gOstrakGlobalState.IsWinter);
    EXPECT_TRUE(gOstrakGlobalState.IsWinterEffects);
    EXPECT_TRUE(gOstrakScene->IsWinterEffects());
    // Fewer than two records: nothing changes.
    SetDays({{1, 30.0f}});
    gOstrakScene->UpdateOutsideTemperature();
    EXPECT_FLOAT_EQ(Param(home, "OutsideTemperature"), -5.0f);
}

TEST_F(OstrakSceneTickTest, HourlySamplesMatchTheModel)
{
    const float heats[] = {14.0f, -6.0f, -2.0f, 30.0f, 24.0f, -40.0f};
    std::string arguments = "sample";
    for (float h : heats)
        arguments += " " + std::to_string(h);
    // The script is told the heats and nothing else, so the coefficients it uses must agree with
    // those in the heat configuration, or each line would differ.
    const std::vector<std::string> lines = ModelLines(arguments);
    ASSERT_EQ(lines.size(), 6u);
    for (size_t k = 0; k < 6; ++k)
    {
        // Emptied in each round, so that entry 0 is the sample just taken.
        gOstrakGlobalState.IllnessProbabilityTable.Reset();
        gOstrakGlobalState.FreezeProbabilityTable.Reset();
        OstrakScene::TakeHourlySample(heats[k]);
        ASSERT_EQ(gOstrakGlobalState.IllnessProbabilityTable.Size(), 1);
        std::istringstream words(lines[k]);
        std::string tag;
        double illness = 0;
        double freeze = 0;
        words >> tag >> illness >> freeze;
        // Each model line holds a word, the illness probability and the freezing probability. The
        // tolerance leaves room for float rounding and for the digits lost in the printed text.
        EXPECT_NEAR(gOstrakGlobalState.IllnessProbabilityTable[0], illness, 2e-6) << heats[k];
        EXPECT_NEAR(gOstrakGlobalState.FreezeProbabilityTable[0], freeze, 2e-6) << heats[k];
    }
    // The named cases, by hand: heat 14 -> 0.150713, -6 -> freeze 0.16.
    gOstrakGlobalState.IllnessProbabilityTable.Reset();
    gOstrakGlobalState.FreezeProbabilityTable.Reset();
    // The samples are appended in call order, so indices 0, 1 and 2 below stand for 14, -6 and 30
    // degrees.
    OstrakScene::TakeHourlySample(14.0f);
    OstrakScene::TakeHourlySample(-6.0f);
    OstrakScene::TakeHourlySample(30.0f);
    EXPECT_NEAR(gOstrakGlobalState.IllnessProbabilityTable[0], 0.150713f, 1e-6);
    EXPECT_NEAR(gOstrakGlobalState.FreezeProbabilityTable[1], 0.16f, 1e-6);
    // At 30 degrees the result is the configured minimum itself, not a computed number near it, so
    // exact equality holds.
    EXPECT_EQ(gOstrakGlobalState.IllnessProbabilityTable[2], gOstrakSickAndHeatConfig.MinSickProbability);
}

// Both ends of the night are sampled: 10 hours give the hours 0 to 10, which is 11 samples.
TEST_F(OstrakSceneTickTest, ATenHourNightTakesElevenSamplesAtTheHeatersHeat)
{
    OstrakItemEntity* home = Home(-10.0f, 0.0f);
    Probe* heater = nullptr;
    Make("Stove", &heater)->AddTag(NameString("Heater"));
    heater->Heat = 4.0f;
    OstrakSkipTimeInfo night;
    night.Hours = 10;
    gOstrakScene->SampleNightTemperatures(night);
    EXPECT_EQ(gOstrakGlobalState.IllnessProbabilityTable.Size(), 11);
    EXPECT_EQ(gOstrakGlobalState.FreezeProbabilityTable.Size(), 11);
    // The heaters are told to finish once per sample, not once per night.
    EXPECT_EQ(heater->Finished, 11);
    // -10 + 3 x 4^0.5.
    EXPECT_FLOAT_EQ(Param(home, "Heat"), -4.0f);
    // Two more nights fill the tables to 24 and no further; a full table is
    // emptied first.
    gOstrakScene->SampleNightTemperatures(night);
    // The sizes run 11, 22, 24: the third night has room for only 2 of its 11 samples. The fourth
    // finds the table full, empties it and leaves 11.
    gOstrakScene->SampleNightTemperatures(night);
    EXPECT_EQ(gOstrakGlobalState.IllnessProbabilityTable.Size(), 24);
    gOstrakScene->SampleNightTemperatures(night);
    EXPECT_EQ(gOstrakGlobalState.FreezeProbabilityTable.Size(), 11);
}

// Warming is gradual and cooling is immediate, and the two are checked one after the other on the
// same home.
TEST_F(OstrakSceneTickTest, TheHomeHeatsTowardsItsHeatersAndDropsAtOnce)
{
    OstrakItemEntity* home = Home(10.0f, 10.0f);
    Probe* heater = nullptr;
    Make("Stove", &heater)->AddTag(NameString("Heater"));
    // With a heater sum of 1 the curve adds the coefficient itself, so the target is the outside
    // 10 plus 10.
    gOstrakSickAndHeatConfig.HeatCoefficient = 10.0f;
    heater->Heat = 1.0f;  // target 20
    const float hour = OstrakScene::GetHourDurationInSeconds();
    EXPECT_FLOAT_EQ(hour, 100.0f);
    gOstrakScene->TickHeat(0.5f);
    // The gain is 2 x 0.5 x 10 / 100 = 0.1, which gives 10.1.
    EXPECT_FLOAT_EQ(Param(home, "Heat"), 10.0f + 2.0f * 0.5f * 10.0f / hour);
    // The first step after construction takes a sample.
    EXPECT_EQ(gOstrakGlobalState.IllnessProbabilityTable.Size(), 1);
    gOstrakScene->TickHeat(0.5f);
    // Again exactly 0.1 more. The rate follows the distance from the outside temperature to the
    // target, 10, and not what is still missing, 9.9, which would give 10.199.
    EXPECT_FLOAT_EQ(Param(home, "Heat"), 10.2f);
    heater->Heat = 0.0f;
    gOstrakScene->TickHeat(0.5f);
    // With the heater out the target is the outside temperature, and one step takes the heat all
    // the way there from 10.2.
    EXPECT_FLOAT_EQ(Param(home, "Heat"), 10.0f);
    // A negative heater sum counts as none (not a NaN heat).
    heater->Heat = -4.0f;
    gOstrakScene->TickHeat(0.5f);
    EXPECT_FLOAT_EQ(Param(home, "Heat"), 10.0f);
}

// Sends the same seed, probabilities and dwellers to the scene and to the model, then compares who
// fell ill, who froze and the generator's final state.
TEST_F(OstrakSceneTickTest, IllnessAndFreezingMatchTheModel)
{
    struct Case
    {
        uint32_t Seed;
        float Illness;
        float Freeze;
        std::vector<std::pair<int, bool>> Dwellers;  // Sick level, kid
    };
    // The fourth case has a freezing probability of 0. The last has both probabilities at 1 but
    // only kids, so it shows that their exemption holds even then.
    const Case cases[] = {
        {12345u, 0.3f, 0.2f, {{2, false}, {5, false}, {5, true}, {1, false}}},
        {1u, 0.9f, 0.9f, {{0, false}, {0, true}, {3, false}}},
        {987654321u, 0.05f, 0.6f, {{4, true}, {4, false}, {2, false}, {2, true}, {0, false}}},
        {42u, 0.5f, 0.0f, {{1, false}, {1, false}}},
        {0xDEADBEEFu, 1.0f, 1.0f, {{0, true}, {0, true}}},
    };
    for (const Case& c : cases)
    {
        std::vector<OstrakItemEntity*> dwellers;
        std::string arguments = "roll " + std::to_string(c.Seed) + " " + std::to_string(c.Illness) + " " +
                                std::to_string(c.Freeze);
        for (size_t k = 0; k < c.Dwellers.size(); ++k)
        {
            // All of them share one name; the model and the checks below tell them apart by their
            // index, so the order of creation must match the order of the arguments.
            OstrakItemEntity* d = Dweller("D");
            d->FindParameterIndex(NameString("Sick"), true);
            d->SetParameterValue(NameString("Sick"), c.Dwellers[k].first, 0.0f);
            // Called after the level is set, so the values stored for the day's begin are the ones
            // the case names.
            d->StoreParametersOnDayBegin();
            if (c.Dwellers[k].second)
                d->AddTag(NameString("Kid"));
            dwellers.push_back(d);
            // Each dweller goes to the model as level and kid flag: an adult at level 2 is "2:0",
            // a kid at level 5 is "5:1".
            arguments += " " + std::to_string(c.Dwellers[k].first) + ":" + (c.Dwellers[k].second ? "1" : "0");
        }
        const std::vector<std::string> lines = ModelLines(arguments);
        ASSERT_EQ(lines.size(), 3u);
        // The index -2 fits no dweller, so if this line could not be read, no gain would be
        // expected of anyone.
        int sick = -2;
        int gained = -1;
        std::sscanf(lines[0].c_str(), "sick %d %d", &sick, &gained);
        std::vector<int> frozen;
        // Skips the six letters of "frozen"; what follows is a list of indices, which may be
        // empty.
        std::istringstream frozenWords(lines[1].substr(6));
        int index = 0;
        while (frozenWords >> index)
            frozen.push_back(index);
        uint32_t state = 0;
        std::sscanf(lines[2].c_str(), "state %u", &state);

        FillTables(c.Illness, c.Freeze);
        // Written right before the roll, so no random number drawn while the dwellers were made
        // can shift the sequence.
        gRandomSeed.Words[0] = c.Seed;
        const int stamps = gOstrakDiary.GetEntryCount();
        gOstrakScene->RollIllnessAndFreezing();
        // Comparing the state also checks how many numbers were drawn: one draw too many shows
        // here even when the outcome happens to agree.
        EXPECT_EQ(gRandomSeed.Words[0], state) << c.Seed;
        for (size_t k = 0; k < dwellers.size(); ++k)
        {
            const int expectedGain = static_cast<int>(k) == sick ? gained : 0;
            EXPECT_EQ(dwellers[k]->GetParameterLevel("Sick"), c.Dwellers[k].first + expectedGain)
                << c.Seed << " dweller " << k;
            const bool dead = std::find(frozen.begin(), frozen.end(), static_cast<int>(k)) != frozen.end();
            // Freezing kills a dweller but does not destroy the entity within the roll, so the
            // pointers can still be read here.
            EXPECT_EQ(dwellers[k]->IsDead(), dead) << c.Seed << " dweller " << k;
        }
        // Kids never freeze; the tables are emptied.
        for (size_t k = 0; k < dwellers.size(); ++k)
            EXPECT_FALSE(c.Dwellers[k].second && dwellers[k]->IsDead()) << k;
        EXPECT_TRUE(gOstrakGlobalState.IllnessProbabilityTable.IsEmpty());
        EXPECT_TRUE(gOstrakGlobalState.FreezeProbabilityTable.IsEmpty());
        (void)stamps;
        // Takes this case's dwellers off the list, or the next roll would include them and draw a
        // different sequence.
        for (OstrakItemEntity* d : dwellers)
            gOstrakScene->RemoveDweller(d);
    }
}

TEST_F(OstrakSceneTickTest, StimulantsAreSharedRoundRobinInOrderOfNeed)
{
    gOstrakItemConfig.Clear();
    OstrakItemElementConfig coffee;
    coffee.Name = NameString("Coffee");
    // Large enough for the four coffees to lie in one stack.
    coffee.StackSize = 100;
    gOstrakItemConfig.Entries.Add(coffee);
    gOstrakGlobalState.GlobalInventory.AddItems(NameString("Coffee"), 4);
    Probe* p[3] = {};
    const char* names[] = {"A", "B", "C"};
    const int32_t needs[] = {2, 1, 3};
    for (int k = 0; k < 3; ++k)
    {
        // Added in the order A, B, C while their needs are 2, 1 and 3, so the expected order B, A,
        // C can only come from sorting.
        Dweller(names[k], &p[k]);
        p[k]->CoffeeNeed = needs[k];
    }
    gOstrakScene->DistributeStimulants();
    // Sorted 1, 2, 3 (B, A, C): the first pass gives 1, 1, 1, the second one
    // more to A. No smokes: a count of 0 each, in no fixed order (equal
    // needs). "Morale" level 0 <= 3 consumes.
    const std::vector<std::string> coffeeFirst = {"B consume 1 1", "A consume 1 2", "C consume 1 1"};
    // Three dwellers with two kinds each make six messages, the coffee for everyone before the
    // smokes.
    ASSERT_EQ(gEvents.size(), 6u);
    EXPECT_EQ(coffeeFirst, std::vector<std::string>(gEvents.begin(), gEvents.begin() + 3));
    EXPECT_EQ(std::count(gEvents.begin(), gEvents.end(), std::string("A consume 2 0")), 1);

    // No coffee at all: everyone with a low "Morale" level still consumes 0;
    // a high level keeps its share.
    gEvents.clear();
    gOstrakGlobalState.GlobalInventory.RemoveItems(NameString("Coffee"), 1000, false);
    // Index 2 is C. Its new level of 4 lies just above the limit of 3, so it is left out for both
    // kinds and four messages remain.
    OstrakItemEntity* cheerful = gOstrakScene->GetDweller(2) ? static_cast<OstrakItemEntity*>(gOstrakScene->GetDweller(2))
                                                             : nullptr;
    ASSERT_NE(cheerful, nullptr);
    cheerful->FindParameterIndex(NameString("Morale"), true);
    cheerful->SetParameterValue(NameString("Morale"), 4, 0.0f);
    gOstrakScene->DistributeStimulants();
    ASSERT_EQ(gEvents.size(), 4u);
    EXPECT_EQ((std::vector<std::string>{"B consume 1 0", "A consume 1 0"}),
              std::vector<std::string>(gEvents.begin(), gEvents.begin() + 2));
    EXPECT_EQ(std::count(gEvents.begin(), gEvents.end(), std::string("C consume 2 0")), 0);
}

TEST_F(OstrakSceneTickTest, TheFirstDayEmptiesTheTablesAndSkipsTheNight)
{
    OstrakItemEntity* home = Home(0.0f, 0.0f);
    Dweller("A");
    FillTables(0.5f, 0.5f);
    gOstrakGlobalState.CurrentDay = 1;
    // A marker value: it is still 3.0 after the day begin, which shows that the first day does not
    // touch the timer, while a later day sets it.
    gOstrakScene->SetHeatHourTimer(3.0f);
    gOstrakScene->OnDayBegin();
    EXPECT_TRUE(gOstrakGlobalState.IllnessProbabilityTable.IsEmpty());
    EXPECT_TRUE(gOstrakGlobalState.FreezeProbabilityTable.IsEmpty());
    // The complete log: no block, skip or sleep on the first day. Home comes first because it was
    // entered in the scene first.
    EXPECT_EQ((std::vector<std::string>{"Home OSTRAK_EVENT_NEWSCENEPLAY", "A OSTRAK_EVENT_NEWSCENEPLAY"}), gEvents);
    EXPECT_EQ(gOstrakScene->GetHeatHourTimer(), 3.0f);
    // The season setup: summer, and the heat level noted in the diary.
    EXPECT_EQ(gOstrakScene->GetSetupParentGroupName(), NameString("Setups"));
    ASSERT_EQ(gOstrakScene->GetSetupLayerGroupNames().Size(), 1);
    EXPECT_EQ(gOstrakScene->GetSetupLayerGroupNames()[0], NameString("Summer"));
    DynArray<OstrakDiaryEntry*> heat;
    gOstrakDiary.FindEntriesByClassName(heat, "OstrakDiaryEntryShelterHeatLevel");
    EXPECT_EQ(heat.Size(), 1);
    (void)home;
}

TEST_F(OstrakSceneTickTest, ALaterDayRunsTheNightTheSleepAndTheRoll)
{
    Home(0.0f, 0.0f);
    Dweller("A");
    Dweller("B");
    // The 13 samples of the day and the 11 of a 10-hour night make 24, exactly a full table. With
    // more here the night would meet the limit.
    FillTables(0.0f, 0.0f, 13);
    // A fixed seed, so the roll at the end of this day begin comes out the same in each run.
    gRandomSeed.Words[0] = 7;
    gOstrakGlobalState.CurrentDay = 2;
    // Brings winter without a timeline: the temperature set is empty in this test.
    gOstrakWinterConfig.DebugWinter = true;
    gOstrakScene->OnDayBegin();
    // Night: 6 - 20 + 24 = 10 hours; sleep places counted on.
    const std::vector<std::string> expected = {
        "Home OSTRAK_EVENT_NEWSCENEPLAY", "A OSTRAK_EVENT_NEWSCENEPLAY", "B OSTRAK_EVENT_NEWSCENEPLAY",
        "B block", "A block", "Home skip 10", "A skip 10", "B skip 10",
        "A sleep 0", "B sleep 1", "B unblock", "B OSTRAK_EVENT_CHECKDEATHFROMPARAMS", "A unblock",
        "A OSTRAK_EVENT_CHECKDEATHFROMPARAMS"};
    std::vector<std::string> seen;
    // The stimulant messages are left out, because with equal needs their order is not fixed.
    for (const std::string& e : gEvents)
        if (e.find("consume") == std::string::npos)
            seen.push_back(e);
    EXPECT_EQ(expected, seen);
    EXPECT_EQ(gOstrakScene->GetHeatHourTimer(), 99999.0f);
    // The day's 13 and the night's 11 samples were consumed by the roll.
    EXPECT_TRUE(gOstrakGlobalState.IllnessProbabilityTable.IsEmpty());
    ASSERT_GE(gOstrakScene->GetSetupLayerGroupNames().Size(), 1);
    EXPECT_EQ(gOstrakScene->GetSetupLayerGroupNames()[0], NameString("Winter"));
    EXPECT_TRUE(gOstrakMusicDirector.HasTag(NameString("winter")));

    // A finished game skips the night, the sleep and the roll.
    gEvents.clear();
    gOstrakGlobalState.Finished = true;
    gOstrakScene->OnDayBegin();
    for (const std::string& e : gEvents)
    {
        EXPECT_EQ(e.find("skip"), std::string::npos) << e;
        EXPECT_EQ(e.find("sleep"), std::string::npos) << e;
    }
}

TEST_F(OstrakSceneTickTest, AKillQueuedTwiceDestroysOnce)
{
    OstrakItemEntity* a = Make("A");
    // Turns null when the entity is destroyed, whereas the raw pointer would dangle. After the
    // tick only this one may be looked at.
    SafePointer<OstrakItemEntity> alive(a);
    gOstrakScene->ScheduleKill(a);
    gOstrakScene->ScheduleKill(a);
    // The second request finds the entity already queued. A double entry would make the tick
    // destroy the same entity twice.
    EXPECT_EQ(gOstrakScene->GetPendingKillCount(), 1);
    const int before = gOstrakScene->GetEntityCount();
    gOstrakScene->Tick();
    EXPECT_EQ(alive.Get(), nullptr);
    EXPECT_EQ(gOstrakScene->GetPendingKillCount(), 0);
    EXPECT_EQ(gOstrakScene->GetEntityCount(), before - 1);
}

// A message from a trigger is a pulse on the visitor's blackboard: 1 from the moment of entering
// until the scene's next tick, then 0.
TEST_F(OstrakSceneTickTest, TheTickEndsTheGameTriggersPulsesAndPassesOverPlainTriggers)
{
    // Two kinds of trigger share the scene's list, and only the first makes the game's own trigger
    // entity, so the tick has to tell them apart before it uses one.
    OstrakTriggerTemplate game;
    TriggerTemplate plain;
    auto* yard = static_cast<OstrakTriggerEntity*>(gEntityManager.CreateEntity(&game, nullptr, Matrix::ONE, 0));
    yard->OnEnterMessage = NameString("Entered");
    Entity* porch = gEntityManager.CreateEntity(&plain, nullptr, Matrix::ONE, 0);
    // The plain trigger goes in first, so the tick has to get past it to reach the other.
    gOstrakScene->AddTrigger(porch);
    gOstrakScene->AddTrigger(yard);
    OstrakItemEntity* a = Make("A");
    yard->OnReceiverEnter(a);
    EXPECT_EQ(a->GetBlackboard().GetInt(NameString("Entered"), 0), 1);
    gOstrakScene->Tick();
    EXPECT_EQ(a->GetBlackboard().GetInt(NameString("Entered"), 0), 0);
    // Only the pulse is over; the visitor is still counted as inside.
    EXPECT_EQ(yard->GetVisitors()[0].State, uint32_t(OstrakTriggerEntity::VISIT_INSIDE));
    // Both templates are locals and end with this test, before TearDown runs. The entities made
    // from them therefore have to go first.
    gEntityManager.DestroyEntity(yard);
    gEntityManager.DestroyEntity(porch);
    gOstrakScene->Tick();  // the destroyed triggers leave the list
}

TEST_F(OstrakSceneTickTest, HitSlowMotionEndsWhenASideIsDeadOrTimeIsOver)
{
    gOstrakMainParams.EnableSlowdownOnDwellerHit = true;
    gOstrakMainParams.SlowdownOnDwellerHitSpeedMult = 0.25f;
    // Without fades the multiplier jumps straight to 0.25 and straight back to 1, so it can be
    // checked after a single step.
    gOstrakMainParams.SlowdownOnDwellerHitFadeInTime = 0.0f;
    gOstrakMainParams.SlowdownOnDwellerHitFadeOutTime = 0.0f;
    gOstrakMainParams.SlowdownOnDwellerHitDurationTime = 1.0f;
    OstrakItemEntity* attacker = Make("Attacker");
    OstrakItemEntity* victim = Make("Victim");
    OstrakItemEntity* second = Make("Second");

    gOstrakScene->StartHitSlowdown(attacker, victim);
    // Joins the slow motion already running. Each pair of attacker and victim is kept, and the
    // effect lasts as long as both sides of some pair are alive.
    gOstrakScene->StartHitSlowdown(second, victim);
    EXPECT_TRUE(gOstrakScene->IsSlowdownActive());
    EXPECT_FLOAT_EQ(gGame.GetTimeMultiplier(), 0.25f);
    // The scene gets the slowed step and divides it by the multiplier: 0.025 / 0.25 = 0.1.
    gStep = 0.025f;  // 0.1 s unscaled
    gOstrakScene->TickHitSlowdown();
    EXPECT_TRUE(gOstrakScene->IsSlowdownActive());
    attacker->Die(NameString("Hit"));
    gOstrakScene->TickHitSlowdown();
    EXPECT_TRUE(gOstrakScene->IsSlowdownActive());  // the second attacker lives
    second->Die(NameString("Hit"));
    gOstrakScene->TickHitSlowdown();
    EXPECT_FALSE(gOstrakScene->IsSlowdownActive());
    EXPECT_FLOAT_EQ(gGame.GetTimeMultiplier(), 1.0f);

    // Time over: 1 s of unscaled time in ten steps.
    OstrakItemEntity* third = Make("Third");
    gOstrakScene->StartHitSlowdown(third, victim);
    // Nine steps make 0.9 s. The steps from the first slow motion do not count towards this one,
    // or it would be over by now.
    for (int i = 0; i < 9; ++i)
        gOstrakScene->TickHitSlowdown();
    EXPECT_TRUE(gOstrakScene->IsSlowdownActive());
    // The tenth step reaches 1 s, but a sum of rounded floats may stay a hair below it. The
    // eleventh makes sure that the limit is passed.
    gOstrakScene->TickHitSlowdown();
    gOstrakScene->TickHitSlowdown();
    EXPECT_FALSE(gOstrakScene->IsSlowdownActive());
    EXPECT_FLOAT_EQ(gGame.GetTimeMultiplier(), 1.0f);
}

// Staggers the dwellers so that their updates do not fall on the same day.
TEST_F(OstrakSceneTickTest, HistoryUpdatesAreSpacedByTheShortestInterval)
{
    Probe* p[3] = {};
    Dweller("A", &p[0]);
    Dweller("B", &p[1]);
    Dweller("C", &p[2]);
    p[0]->Interval = 9;
    p[1]->Interval = 6;
    p[2]->Interval = 0;  // answers nothing: keeps the record as B left it
    // The shortest positive interval, 6, is shared by three dwellers: steps of 2, so 2, 4 and 6 in
    // list order.
    gOstrakScene->SpreadHistoryUpdates();
    EXPECT_EQ((std::vector<std::string>{"A history 2", "B history 4", "C history 6"}), gEvents);
    // No positive interval anywhere: the largest int.
    p[0]->Interval = p[1]->Interval = -3;
    gEvents.clear();
    gOstrakScene->SpreadHistoryUpdates();
    ASSERT_EQ(gEvents.size(), 3u);
    // Only the first message is compared here; the test says nothing of the numbers the other two
    // receive.
    EXPECT_EQ(gEvents[0], "A history 2147483647");
}

TEST_F(OstrakSceneTickTest, RepositioningMovesTwoCharactersApartAlongX)
{
    gOstrakMainParams.DepthOfMovement = 0.0f;
    OstrakItemEntity* a = Make("A");
    OstrakItemEntity* b = Make("B");
    a->SetGlobalPosition(Vector(3.0f, 0.0f, 0.0f, 1.0f));
    b->SetGlobalPosition(Vector(3.0f, 0.0f, 0.0f, 1.0f));
    // The log reads position, facing, next state and walk. Around the midpoint 3, a distance of 1
    // gives 2.5 and 3.5, and the two face each other with 1 and -1.
    gOstrakScene->TryToReposition(a, b, 1.0f, true, false, false, false, false);
    // Same x: apart along +x around the midpoint; a changes state, b keeps it.
    EXPECT_EQ((std::vector<std::string>{"A reposition 2.5 1 0 1", "B reposition 3.5 -1 -1 1"}), gEvents);
    gEvents.clear();
    b->SetGlobalPosition(Vector(1.0f, 0.0f, 0.0f, 1.0f));
    // The second one keeps its own side: 3 - 2 = 1, which is where it stands already. It gets its
    // message all the same, and the first now faces it with -1.
    gOstrakScene->TryToReposition(a, b, 2.0f, true, true, false, false, false);
    // a stays; b goes 2 towards -x of it and walks; a does not walk.
    EXPECT_EQ((std::vector<std::string>{"A reposition 3 -1 0 0", "B reposition 1 1 -1 1"}), gEvents);
}

TEST_F(OstrakSceneTickTest, TheEndOfTheWarStampsTheDiary)
{
    struct Case
    {
        bool Escaped;
        bool Alternate;
        int Stamp45;
        int Stamp35;
    };
    // An escape gives stamp 45 whatever the other flag says. Without an escape stamp 35 is
    // written, unless the alternate victory is set, in which case neither appears.
    const Case cases[] = {{true, true, 1, 0}, {true, false, 1, 0}, {false, false, 0, 1}, {false, true, 0, 0}};
    Make("A");
    for (const Case& c : cases)
    {
        // Cleared in each round so that the counts belong to this case alone.
        gOstrakDiary.Clear();
        gEvents.clear();
        gOstrakGlobalState.Escaped = c.Escaped;
        gOstrakGlobalState.KV1_AlternateVictory = c.Alternate;
        gOstrakScene->NotifyWarEnded();
        EXPECT_EQ((std::vector<std::string>{"A OSTRAK_EVENT_ONWARENDED"}), gEvents);
        EXPECT_EQ(StampCount(45), c.Stamp45);
        EXPECT_EQ(StampCount(35), c.Stamp35);
    }
}

TEST_F(OstrakSceneTickTest, NoisesRememberedValuesAndParameterSchemes)
{
    OstrakItemEntity* a = Make("A");
    OstrakItemEntity* b = Make("B");
    gOstrakScene->AddNoise(a, Vector(0.0f, 5.0f, 0.0f, 1.0f));
    gOstrakScene->AddNoise(b, Vector(3.0f, 0.0f, 4.0f, 1.0f));
    // y is ignored; the radius is inclusive.
    EXPECT_EQ(gOstrakScene->FindNoiseNear(Vector(0.0f, 0.0f, 0.0f, 1.0f), 1.0f), a);
    // From (0, 8) to (3, 4) in x and z is the square root of 9 + 16, exactly 5; the other noise is
    // 8 away.
    EXPECT_EQ(gOstrakScene->FindNoiseNear(Vector(0.0f, 0.0f, 8.0f, 1.0f), 5.0f), b);
    EXPECT_EQ(gOstrakScene->FindNoiseNear(Vector(9.0f, 0.0f, 9.0f, 1.0f), 1.0f), nullptr);
    gOstrakScene->RemoveNoise(a);
    EXPECT_EQ(gOstrakScene->GetNoiseCount(), 1);

    gOstrakScene->RememberValue(NameString("Door"), NameString("open"));
    // The same key again replaces the value and adds no second entry.
    gOstrakScene->RememberValue(NameString("Door"), NameString("shut"));
    ASSERT_EQ(gOstrakScene->GetRememberedValues().Size(), 1);
    EXPECT_EQ(*gOstrakScene->FindRememberedValue(NameString("Door")), NameString("shut"));
    gOstrakScene->ForgetValue(NameString("Door"));
    EXPECT_EQ(gOstrakScene->FindRememberedValue(NameString("Door")), nullptr);

    OstrakParametersChangeSchemeData scheme;
    scheme.SchemeName = NameString("Cheer");
    OstrakParameterChangeData change;
    change.ParameterName = NameString("Morale");
    change.ChangeValue = 0.25f;
    scheme.Parameters.Add(change);
    gOstrakEmotionalInfluenceConfig.Schemes.Add(scheme);
    OstrakItemEntity* tagged = Dweller("T");
    OstrakItemEntity* plain = Dweller("P");
    for (OstrakItemEntity* d : {tagged, plain})
    {
        d->FindParameterIndex(NameString("Morale"), true);
        d->SetParameterValue(NameString("Morale"), 2, 0.5f);
    }
    tagged->AddTag(NameString("Adult"));
    // An unknown scheme name is passed over, although the tag would fit.
    gOstrakScene->ApplyParameterChangeScheme(NameString("Nobody"), NameString("Adult"));
    EXPECT_FLOAT_EQ(Param(tagged, "Morale"), 0.5f);
    gOstrakScene->ApplyParameterChangeScheme(NameString("Cheer"), NameString("Adult"));
    // The change is added to the value, 0.5 + 0.25, and the level stays at 2. The dweller without
    // the tag keeps its 0.5.
    EXPECT_FLOAT_EQ(Param(tagged, "Morale"), 0.75f);
    EXPECT_EQ(tagged->GetParameterLevel("Morale"), 2);
    EXPECT_FLOAT_EQ(Param(plain, "Morale"), 0.5f);
    // The configuration is global and the fixture does not restore it, so the scheme has to be
    // taken out here.
    gOstrakEmotionalInfluenceConfig.Schemes.Reset();
}

TEST_F(OstrakSceneTickTest, ScriptsReachTheScenesQueriesAndServices)
{
    gOstrakGlobalState.CurrentDay = 7;
    gOstrakWinterConfig.DebugWinter = true;
    gOstrakMainParams.DepthOfMovement = 0.0f;
    OstrakItemEntity* a = Make("A");
    OstrakItemEntity* b = Make("B");
    a->SetGlobalPosition(Vector(3.0f, 0.0f, 0.0f, 1.0f));
    b->SetGlobalPosition(Vector(3.0f, 0.0f, 0.0f, 1.0f));
    // The repositioning call gives only the two characters, so the distance and all the flags come
    // from the binding's defaults.
    ASSERT_EQ(gLua.Execute("ScriptDay = gScene:GetCurrentDay()\n"
                           "ScriptHour = gScene:GetHourDurationInSeconds()\n"
                           "ScriptWinter = gScene:IsWinterEffects()\n"
                           "ScriptClimb = gScene:IsThereAClimableItemNextTo(0, 0)\n"
                           "ScriptAlive = gScene:IsAnyDwellerAlive()\n"
                           "ScriptNobody = gScene:GetCharacterByName('Nobody')\n"
                           "gScene:AddSceneSetupLayerGroup('Winter')\n"
                           "gScene:SetSceneSetupParentGroupName('Setups')\n"
                           "gScene:LogShelterAttacked(3)\n"
                           "gScene:TryToReposition(gEntityManager:FindEntityByName('A'),\n"
                           "                       gEntityManager:FindEntityByName('B'))\n"),
              1);
    lua_State* L = gLua.GetState();
    // Reads a global as text. Nil and booleans are sorted out first because lua_tostring returns a
    // null pointer for them, which must not go into a std::string. The text is copied before the
    // pop, as Lua's own string may be freed once it has left the stack.
    auto global = [L](const char* name) {
        lua_getglobal(L, name);
        std::string text = lua_isnil(L, -1) ? "nil" : lua_isboolean(L, -1) ? (lua_toboolean(L, -1) ? "true" : "false")
                                                                           : lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    };
    EXPECT_EQ(global("ScriptDay"), "7");
    EXPECT_EQ(global("ScriptHour"), "100");
    EXPECT_EQ(global("ScriptWinter"), "true");
    EXPECT_EQ(global("ScriptClimb"), "false");
    // Both characters come from Make and neither was entered as a dweller, so there is no dweller
    // to be alive.
    EXPECT_EQ(global("ScriptAlive"), "false");
    EXPECT_EQ(global("ScriptNobody"), "nil");
    ASSERT_EQ(gOstrakScene->GetSetupLayerGroupNames().Size(), 1);
    EXPECT_EQ(gOstrakScene->GetSetupParentGroupName(), NameString("Setups"));
    // The default distance of 1, neither walking.
    EXPECT_EQ((std::vector<std::string>{"A reposition 2.5 1 0 0", "B reposition 3.5 -1 -1 0"}), gEvents);
}

TEST_F(OstrakSceneTickTest, LevelsOfHeightsRoundToTheNearestFloor)
{
    // Makes a slab 0.2 thick with the given height at its middle, so floors at 0, 4 and 8 are
    // exactly 4 apart.
    auto floor = [](float z) {
        OstrakOccluder o;
        o.Left = 0.0f;
        o.Right = 10.0f;
        o.Bottom = z - 0.1f;
        o.Top = z + 0.1f;
        return o;
    };
    // One floor: level 0 everywhere (no spacing to divide by).
    gOstrakScene->GetStaticOccluders().Add(floor(0.0f));
    gOstrakScene->BuildLevelsAndRooms();
    EXPECT_EQ(gOstrakScene->GetLevelCount(), 1u);
    EXPECT_EQ(gOstrakScene->GetLevelAt(Vector(0.0f, 0.0f, 3.0f, 1.0f)), 0u);
    // Floors at 0, 4 and 8: half way between two floors rounds up.
    gOstrakScene->GetStaticOccluders().Add(floor(4.0f));
    gOstrakScene->GetStaticOccluders().Add(floor(8.0f));
    // Levels are derived from the occluders when this is called, so it has to run again after
    // floors are added.
    gOstrakScene->BuildLevelsAndRooms();
    ASSERT_EQ(gOstrakScene->GetLevelCount(), 3u);
    // The level is the height divided by the spacing of 4, rounded: 1.9 gives 0.475 and level 0,
    // 2.0 gives 0.5 and level 1. A height of 12 gives 3 although only levels 0 to 2 exist: the
    // result is not limited to the count, so it must be checked before it is used as an index.
    const std::pair<float, uint32_t> cases[] = {{0.0f, 0}, {1.9f, 0}, {2.0f, 1}, {5.9f, 1}, {6.0f, 2}, {12.0f, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(gOstrakScene->GetLevelAt(Vector(0.0f, 0.0f, c.first, 1.0f)), c.second) << c.first;
    // No rooms without walking nodes; a level outside the count is refused.
    EXPECT_EQ(gOstrakScene->GetRoomCountOnLevel(1), 0u);
    EXPECT_EQ(gOstrakScene->FindRoomAt(Vector(1.0f, 0.0f, 1.0f, 1.0f)), nullptr);
}

TEST_F(OstrakSceneTickTest, DebugDrawingTellsEveryEntityAndClickBoxesFollowTheSize)
{
    // These three parameters are not among the ones the fixture saves, so the test keeps and
    // restores them itself.
    const Vector savedSize = gOstrakMainParams.DwellerClickableBBoxSize;
    const bool savedRooms = gOstrakMainParams.DrawRooms;
    const bool savedBoxes = gOstrakMainParams.DebugDrawDwellerClickableBBoxes;
    gOstrakMainParams.DwellerClickableBBoxSize = Vector(1.0f, 2.0f, 3.0f, 0.0f);
    gOstrakMainParams.DrawRooms = true;
    gOstrakMainParams.DebugDrawDwellerClickableBBoxes = true;
    OstrakItemEntity* d = Dweller("A");
    d->SetGlobalPosition(Vector(4.0f, 1.0f, 2.0f, 1.0f));
    BoundingBox4 box;
    OstrakScene::GetDwellerClickBox(d, box);
    // The box is centred on the dweller in x and y and stands on it in z: 4 - 0.5 and 4 + 0.5, 1 -
    // 1 and 1 + 1, but 2 and 2 + 3.
    EXPECT_EQ(box.Min, Vector(3.5f, 0.0f, 2.0f, 0.0f));
    EXPECT_EQ(box.Max, Vector(4.5f, 2.0f, 5.0f, 0.0f));
    gOstrakScene->DrawDebug();
    EXPECT_EQ((std::vector<std::string>{"A OSTRAK_EVENT_POSTFSERENDER"}), gEvents);
    gOstrakMainParams.DwellerClickableBBoxSize = savedSize;
    gOstrakMainParams.DrawRooms = savedRooms;
    gOstrakMainParams.DebugDrawDwellerClickableBBoxes = savedBoxes;
}

TEST_F(OstrakSceneTickTest, TheTopEnemyNearAPointIsPicked)
{
    // Gives each enemy the same small box, so only the positions decide between them.
    auto enemy = [&](const char* name, float x, float y) {
        OstrakItemEntity* e = Make(name);
        e->SetGroup(e->GetGroup() | OSTRAK_GROUP_ENEMY);
        e->SetLocalBoundingBox(BoundingBox4(Vector(-0.2f, -0.2f, -0.2f, 1), Vector(0.2f, 0.2f, 0.2f, 1)));
        e->SetGlobalPosition(Vector(x, y, 0.0f, 1.0f));
        return e;
    };
    // No enemy exists yet, and the answer is null.
    EXPECT_EQ(OstrakScene::PickTopGameEntityNear(Vector(0.0f, 0.0f, 0.0f, 1.0f)), nullptr);
    enemy("Low", 0.5f, 0.0f);
    OstrakItemEntity* high = enemy("High", -0.5f, 2.0f);
    // The highest of all, but 5 away in x, so it is not a candidate. "High" lies 2 away in y and
    // still is.
    enemy("Far", 5.0f, 9.0f);
    // Closer in x than "High", 0.2 against 0.5: with equal height the distance does not decide.
    enemy("Twin", 0.2f, 2.0f);  // as high, later: the first stays
    EXPECT_EQ(OstrakScene::PickTopGameEntityNear(Vector(0.0f, 0.0f, 0.0f, 1.0f)), high);
}

TEST_F(OstrakSceneTickTest, DwellersAreHiddenAndShownWithTheirChildren)
{
    OstrakItemEntity* a = Dweller("A");
    // Hung under the dweller and never entered in the scene, so hiding can reach it only through
    // its parent.
    Entity* child = gEntityManager.CreateEntity(&Template, a, Matrix::ONE, 0);
    OstrakItemEntity* item = Make("Item");
    gOstrakScene->ShowDwellers(false);
    EXPECT_TRUE(a->IsHidden());
    EXPECT_TRUE(child->IsHidden());
    EXPECT_FALSE(item->IsHidden());
    gOstrakScene->ShowDwellers(true);
    EXPECT_FALSE(a->IsHidden());
    EXPECT_FALSE(child->IsHidden());
}
