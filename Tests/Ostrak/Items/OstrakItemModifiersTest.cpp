/*
 * Checks how the modifiers of a shelter item move a dweller's parameters over game time, and how
 * night jobs, parameter listing and stimulant notes behave on dwellers. The fixture rebuilds the
 * world for every test and registers one stove config. Tests add modifiers to that config; the
 * stove's running entries point at them by index and are advanced with Tick, BeginWork, EndWork or
 * TurnOn, and the effect is read back from the dweller. Probe components on the entities record or
 * answer events. The configs are globals that outlive a test, so changes to them must be cleared
 * or put back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/GameConsole.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Psyche/OstrakStimulantsConfig.h"
#include "Ostrak/Shelter/OstrakScene.h"

// A shelter item (template "Stove") whose modifiers change a dweller's
// parameters over game time; what the dweller says is noted.
namespace
{
// Collects across the whole process, so it is cleared in SetUp and again inside a test before a
// second exact comparison.
std::vector<std::string> gSaid;

class SpeechProbe : public OstrakComponent
{
public:
    // HandleEvent casts its data without looking at the event id, which holds only while this is
    // the sole event in the list.
    SpeechProbe() { EventList.Add(OSTRAK_EVENT_SPEAK); }
    const char* GetClassName() const override { return "SpeechProbe"; }
    void HandleEvent(OstrakComponentHost*, uint32_t, void* data, void*) override
    {
        for (const NameString& text : static_cast<SpeechRequest*>(data)->Texts)
            gSaid.push_back(text.GetTextSafe());
    }
};

typedef OstrakShelterItemParameterModifier Modifier;

// The interval is in game hours, the unit Tick takes. Range limits and speeches keep their
// defaults; tests set them on the returned copy before passing it to Run.
Modifier MakeModifier(uint32_t type, float value, float interval = 5.0f)
{
    Modifier modifier;
    modifier.ParameterName = NameString("Hungry");
    modifier.ParameterType = type;
    modifier.Value = value;
    modifier.TimeInterval = interval;
    return modifier;
}

class OstrakItemModifiersTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Setup output is captured and dropped. The capture has to end before the test body, since
        // gtest allows one stderr capture at a time and a test here opens its own.
        testing::internal::CaptureStderr();
        gEntityManager.Clear();
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
        OstrakScene::Create(NameString(), NameString());
        testing::internal::GetCapturedStderr();
        gSaid.clear();
        gOstrakItemConfig.Clear();
        // Run addresses the stove as entry 0, so it must stay the first entry after the Clear.
        OstrakItemElementConfig stove;
        stove.Name = NameString("Stove");
        stove.ShelterItemName = NameString("Stove");  // a template outside a directory
        gOstrakItemConfig.Entries.Add(stove);
        StoveTemplate.SetName("Items/Stove");
        DwellerTemplate.SetName("Chars/Dweller");
        Stove = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&StoveTemplate, nullptr, Matrix::ONE, 0));
        Dweller = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&DwellerTemplate, nullptr, Matrix::ONE, 0));
        // The bit is or-ed in, so the groups the dweller already has are kept.
        Dweller->SetGroup(Dweller->GetGroup() | OSTRAK_GROUP_DWELLER);
        Dweller->GetHost().AddComponent(new SpeechProbe());
        gOstrakScene->AddDweller(Dweller);
        Scale = gOstrakMainParams.GetDayTimeScale();
        // Tick divides by the scale. A fatal failure in SetUp makes gtest skip the test body, so
        // no test runs with a zero scale.
        ASSERT_GT(Scale, 0.0f);
    }
    // The main params and the stimulants config are not reset here; a test that changes them
    // restores them itself.
    void TearDown() override
    {
        testing::internal::CaptureStderr();
        OstrakScene::Destroy();
        gEntityManager.Clear();
        testing::internal::GetCapturedStderr();
        gOstrakItemConfig.Clear();
        gOstrakGlobalState.Clear();
    }
    // The stove has these modifiers; with `running` each has its entry.
    void Run(std::initializer_list<Modifier> modifiers, bool running = true)
    {
        OstrakItemElementConfig& stove = gOstrakItemConfig.Entries[0];
        for (const Modifier& modifier : modifiers)
        {
            OstrakItemParameterModifierEntry entry;
            // Read before the Add, so it is the index the modifier is about to get: 0 for the
            // first, 1 for the second.
            entry.ModifierIndex = stove.ParamModifiers.Size();
            stove.ParamModifiers.Add(modifier);
            if (running)
                Stove->ParameterModifiers.Add(entry);
        }
    }
    // Turns game hours into the seconds TickModifiers takes: at a scale of 60, 5 hours would be 5
    // * 3600 / 60 = 300 seconds.
    bool Tick(float hours, bool active = true) { return Stove->TickModifiers(hours * 3600.0f / Scale, active); }
    float Hungry() const { return Dweller->GetParameterValue(NameString("Hungry")); }

    // The entities are created from the addresses of these members, which live until after
    // TearDown has cleared the entity manager.
    OstrakItemEntityTemplate StoveTemplate, DwellerTemplate;
    OstrakItemEntity* Stove = nullptr;
    OstrakItemEntity* Dweller = nullptr;
    float Scale = 0.0f;
};
}  // namespace

TEST_F(OstrakItemModifiersTest, TriggeredModifiersApplyWholeIntervalsAndOnlyCumulativeOnesRunWhileInactive)
{
    Run({MakeModifier(Modifier::TYPE_TRIGGERED, 2.0f), MakeModifier(Modifier::TYPE_TRIGGERED_CUMULATIVE, 1.0f)});
    // Run adds bare entries, so the switch that TurnOn would set is set by hand.
    Stove->ParameterModifiers[1].TurnedOn = true;
    // Ticked inactive for 5 hours: only the cumulative one gives its 1.
    EXPECT_FALSE(Tick(5.0f, false));
    // Inactive time is not saved up for a triggered modifier: its timer has not moved.
    EXPECT_FLOAT_EQ(Stove->ParameterModifiers[0].Timer, 0.0f);
    EXPECT_NEAR(Hungry(), 1.0f, 1e-4f);
    // Removing the entry directly skips the winding down, so its 1 stays in the parameter and
    // later changes come from the triggered one alone.
    Stove->ParameterModifiers.Remove(1);

    // 7 hours hold one whole interval of 5, which adds 2 to the 1 already there; the other 2 hours
    // stay in the timer. The 3 hours ticked next complete the second interval.
    EXPECT_FALSE(Tick(7.0f));
    EXPECT_NEAR(Hungry(), 3.0f, 1e-4f);
    EXPECT_NEAR(Stove->ParameterModifiers[0].Timer, 2.0f, 1e-4f);
    Tick(3.0f);
    EXPECT_NEAR(Hungry(), 5.0f, 1e-4f);
    EXPECT_NEAR(Stove->ParameterModifiers[0].Timer, 0.0f, 1e-4f);
}

TEST_F(OstrakItemModifiersTest, ACumulativeModifierBuildsUpToItsBoundAndWindsDownToNothing)
{
    Modifier cumulative = MakeModifier(Modifier::TYPE_TRIGGERED_CUMULATIVE, 1.0f);
    cumulative.ModifierRangeMaxEnabled = true;
    cumulative.ModifierActiveRangeMax = 3.0f;
    Run({cumulative});
    Stove->ParameterModifiers[0].TurnedOn = true;
    // Each tick is one interval and adds 1 until the bound of 3; the last two ticks change
    // nothing.
    const float building[] = {1, 2, 3, 3, 3};
    for (float expect : building)
    {
        Tick(5.0f);
        EXPECT_NEAR(Hungry(), expect, 1e-4f);
    }
    Stove->ParameterModifiers[0].TurnedOn = false;
    // Switched off, the entry takes back 1 per interval even though the item is inactive.
    for (float expect : {2.0f, 1.0f, 0.0f})
    {
        // Checked before each tick, so the entry must last until the third one, which brings the
        // value to 0 and removes it.
        ASSERT_EQ(Stove->ParameterModifiers.Size(), 1);
        Tick(5.0f, false);
        EXPECT_NEAR(Hungry(), expect, 1e-4f);
    }
    EXPECT_EQ(Stove->ParameterModifiers.Size(), 0);
}

TEST_F(OstrakItemModifiersTest, WorkThatMeetsTheNeedStopsWithTheInterruptSpeech)
{
    Modifier worked = MakeModifier(Modifier::TYPE_WORKED, -10.0f);
    worked.ModifierRangeMinEnabled = true;
    worked.ModifierActiveRangeMin = 20.0f;
    worked.InterruptSpeech = NameString("SpeechesItems/Full");
    worked.ResignSpeech = NameString("SpeechesItems/NotHungry");
    // Not started here, so that the entry counted below can only come from BeginWork.
    Run({worked}, false);
    // Work starts the modifier once, with the first worker.
    OstrakItemEntity* helper =
        static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&DwellerTemplate, nullptr, Matrix::ONE, 0));
    Stove->BeginWork(Dweller);
    Stove->BeginWork(helper);
    EXPECT_EQ(Stove->GetWorkerCount(), 2);
    ASSERT_EQ(Stove->ParameterModifiers.Size(), 1);
    Dweller->SetParameterValue(NameString("Hungry"), OstrakItemEntity::KEEP_LEVEL, 45.0f);

    // 45 down to 20 in steps of 10: 3 more intervals of 5 hours, 2 of the
    // first one gone already.
    Stove->ParameterModifiers[0].Timer = 2.0f;
    // 25 over 10 is 2.5 intervals, rounded up to 3 because the value moves only at whole
    // intervals: 15 - 2 = 13 game hours.
    EXPECT_FLOAT_EQ(Stove->GetTimeToFulfilModifier(Dweller, Stove->ParameterModifiers[0]), 13.0f);
    // The same time in the seconds that TickModifiers takes.
    EXPECT_NEAR(Stove->CountTimeToFullfillParamModifiers(Dweller), 13.0f * 3600.0f / Scale, 1e-2f);
    EXPECT_FALSE(Stove->AreParamModifiersFullfilled(Dweller, true));

    Stove->ParameterModifiers[0].Timer = 0.0f;
    Dweller->SetParameterValue(NameString("Hungry"), OstrakItemEntity::KEEP_LEVEL, 25.0f);
    // One interval takes 25 to 15. The step is applied whole and not cut off at the bound of 20;
    // passing the bound is what makes the tick return true.
    EXPECT_TRUE(Tick(5.0f));
    EXPECT_FLOAT_EQ(Hungry(), 15.0f);
    // The exact match also shows that the earlier check, with the need still open, said nothing.
    EXPECT_EQ(gSaid, std::vector<std::string>{"SpeechesItems/Full"});
    EXPECT_FLOAT_EQ(Stove->CountTimeToFullfillParamModifiers(Dweller), 0.0f);

    gSaid.clear();
    // Asking when the need is already met gives the resign speech, not the interrupt speech.
    EXPECT_TRUE(Stove->AreParamModifiersFullfilled(Dweller, true));
    EXPECT_EQ(gSaid, std::vector<std::string>{"SpeechesItems/NotHungry"});

    // The modifier ends with the last worker.
    Stove->EndWork(Dweller);
    EXPECT_EQ(Stove->ParameterModifiers.Size(), 1);
    Stove->EndWork(helper);
    EXPECT_EQ(Stove->ParameterModifiers.Size(), 0);
    EXPECT_FALSE(Stove->DuringWork());
}

TEST_F(OstrakItemModifiersTest, CompletedWorkGivesItsEffectOnceADayAndTurningOffWindsDown)
{
    Modifier meal = MakeModifier(Modifier::TYPE_INSTANT_ON_COMPLETE, -5.0f);
    meal.RecoveryString = NameString("Recovery/Meal");
    Run({MakeModifier(Modifier::TYPE_TRIGGERED, 1.0f), MakeModifier(Modifier::TYPE_TRIGGERED_CUMULATIVE, 1.0f),
         meal},
        false);
    struct Case
    {
        bool interrupted;
        float expect;
    };
    // Interrupted work gives nothing; completed work once per day.
    const Case cases[] = {{true, 0.0f}, {false, -5.0f}, {false, -5.0f}};
    for (const Case& k : cases)
    {
        Stove->BeginWork(Dweller);
        // The recovery entry exists only during work and goes at EndWork, interrupted or not.
        ASSERT_EQ(Dweller->GetRecoveryInfo().Size(), 1);
        EXPECT_TRUE(Dweller->GetRecoveryInfo()[0].Flag);
        Stove->EndWork(Dweller, k.interrupted);
        EXPECT_TRUE(Dweller->GetRecoveryInfo().Size() == 0);
        EXPECT_FLOAT_EQ(Hungry(), k.expect);
    }

    Stove->TurnOn(true);
    // Turning on starts the triggered and the cumulative modifier; the meal at index 2 belongs to
    // work and gets no entry.
    ASSERT_EQ(Stove->ParameterModifiers.Size(), 2);
    // Stands for two intervals of 1 already built up, without ticking.
    Stove->ParameterModifiers[1].CumulatedValue = 2.0f;
    Stove->TurnOn(false);
    // The triggered entry stays before the cumulative one, which winds down.
    ASSERT_EQ(Stove->ParameterModifiers.Size(), 2);
    EXPECT_EQ(Stove->ParameterModifiers[0].ModifierIndex, 0);
    EXPECT_FALSE(Stove->ParameterModifiers[1].TurnedOn);
    Stove->TurnOn(true);
    EXPECT_TRUE(Stove->ParameterModifiers[1].TurnedOn);
    // Turning on again resumes from the 2 built up and does not start over.
    EXPECT_FLOAT_EQ(Stove->ParameterModifiers[1].CumulatedValue, 2.0f);
}

TEST_F(OstrakItemModifiersTest, LocalRecoveryTimeIsCappedAndBadEntriesAreSkipped)
{
    Modifier recovery = MakeModifier(Modifier::TYPE_LOCAL_RECOVERY, 1.0f);
    recovery.MaxRecoveryHours = 8;
    // The interval of 0 belongs to the modifier at index 1. With two modifiers configured, the
    // index 7 below points past the end.
    Run({recovery, MakeModifier(Modifier::TYPE_TRIGGERED, 1.0f, 0.0f)});
    OstrakItemParameterModifierEntry stray;
    stray.ModifierIndex = 7;
    Stove->ParameterModifiers.Add(stray);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i)
        Tick(5.0f);
    // The flush comes before the capture ends, so that messages the console may still hold end up
    // in `err`.
    GameConsole::Flush();
    const std::string err = testing::internal::GetCapturedStderr();
    // Three ticks of 5 hours would make 15; the timer goes 5, 8, 8.
    EXPECT_FLOAT_EQ(Stove->ParameterModifiers[0].Timer, 8.0f);
    EXPECT_FLOAT_EQ(Hungry(), 0.0f);  // the modifier without an interval gives nothing
    EXPECT_NE(err.find("has no time interval"), std::string::npos) << err;
    EXPECT_NE(err.find("parameter modifier 7 of 2 is out of range"), std::string::npos) << err;
}

namespace
{
// Answers the night job state and the guard multiplier of a dweller.
class NightJobProbe : public OstrakComponent
{
public:
    NightJobProbe(int32_t state, float multiplier) : State(state), Multiplier(multiplier)
    {
        EventList.Add(OSTRAK_EVENT_GET_DWELLER_STATE_INFO);
        EventList.Add(OSTRAK_EVENT_GET_GUARD_MULTIPLIER);
    }
    const char* GetClassName() const override { return "NightJobProbe"; }
    void HandleEvent(OstrakComponentHost*, uint32_t id, void* data, void*) override
    {
        // The data is an integer for one event and a float for the other, so the id has to be
        // checked before the cast. The multiplier is multiplied into the caller's value, not
        // assigned.
        if (id == OSTRAK_EVENT_GET_DWELLER_STATE_INFO)
            *static_cast<int32_t*>(data) = State;
        else
            *static_cast<float*>(data) *= Multiplier;
    }
    // In the test below, 1 goes with the sleep job and 2 with the guard job.
    int32_t State;
    float Multiplier;
};

OstrakNightJobEntry NightJob(const char* name, const char* parameter, float value)
{
    OstrakNightJobEntry job;
    job.NightJobName = NameString(name);
    OstrakDwellerStateElementConfigParameterInfluence influence;
    influence.Name = NameString(parameter);
    influence.Value = value;
    job.Influences.Add(influence);
    return job;
}
}  // namespace

TEST_F(OstrakItemModifiersTest, NightJobsChangeTheDwellersAndGuardsDefendHome)
{
    const DynArray<OstrakNightJobEntry> saved(gOstrakMainParams.NightJobs);
    gOstrakMainParams.NightJobs.Reset();
    gOstrakMainParams.NightJobs.Add(NightJob("SleepInBed", "Tired", -30.0f));
    gOstrakMainParams.NightJobs.Add(NightJob("Guard", "Defense", 10.0f));
    OstrakItemEntity* home =
        static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&StoveTemplate, nullptr, Matrix::ONE, 0));
    home->SetName("Home");
    OstrakItemEntity* guard =
        static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&DwellerTemplate, nullptr, Matrix::ONE, 0));
    // ApplyGuardJobsToHome is handed no guard, so the guard is made known to the scene first.
    gOstrakScene->AddDweller(guard);
    Dweller->GetHost().AddComponent(new NightJobProbe(1, 1.0f));
    guard->GetHost().AddComponent(new NightJobProbe(2, 1.5f));

    for (OstrakItemEntity* dweller : {Dweller, guard})
        dweller->ApplyNightJob();
    home->ApplyGuardJobsToHome();
    EXPECT_FLOAT_EQ(Dweller->GetParameterValue(NameString("Tired")), -30.0f);
    // The guard's own parameter gets the plain 10; the multiplier counts only for home, 10 * 1.5 =
    // 15.
    EXPECT_FLOAT_EQ(guard->GetParameterValue(NameString("Defense")), 10.0f);
    EXPECT_FLOAT_EQ(home->GetParameterValue(NameString("Defense")), 15.0f);  // guard multiplier 1.5
    EXPECT_FLOAT_EQ(home->GetParameterValue(NameString("Tired")), 0.0f);     // sleep is no guard job

    // What the panels list.
    EXPECT_FALSE(Dweller->IsParameterListed(NameString("Sleepy")));
    EXPECT_TRUE(Dweller->IsParameterListed(NameString("Morale")));
    // The order matters from here on: being drunk replaces Morale with BadSleep in the list, and
    // the hangover then hides BadSleep too while Drunk is still set.
    Dweller->SetParameterValue(NameString("Drunk"), OstrakItemEntity::KEEP_LEVEL, 1.0f);
    EXPECT_FALSE(Dweller->IsParameterListed(NameString("Morale")));
    EXPECT_TRUE(Dweller->IsParameterListed(NameString("BadSleep")));
    Dweller->SetParameterValue(NameString("Hangover"), OstrakItemEntity::KEEP_LEVEL, 2.0f);
    EXPECT_FALSE(Dweller->IsParameterListed(NameString("BadSleep")));
    gOstrakMainParams.NightJobs = saved;
}

namespace
{
// Answers whether the character had its coffee and its cigarette today.
class StimulantsProbe : public OstrakComponent
{
public:
    StimulantsProbe() { EventList.Add(OSTRAK_EVENT_GET_STIMULANTS_INFO); }
    const char* GetClassName() const override { return "StimulantsProbe"; }
    void HandleEvent(OstrakComponentHost*, uint32_t, void* data, void*) override
    {
        OstrakStimulantsInfo* info = static_cast<OstrakStimulantsInfo*>(data);
        info->HadCoffee = Coffee;
        info->HadCigarette = Cigarette;
    }
    // Public, so that the test can change the answers between cases through the pointer it keeps.
    bool Coffee = false, Cigarette = false;
};
}  // namespace

TEST_F(OstrakItemModifiersTest, TheStimulantNoteNamesWhatTheDwellerStillMisses)
{
    OstrakStimulantsConfig& config = gOstrakStimulantsConfig;
    const NameString saved[3] = {config.NeedCigaretteAndCoffeeText, config.NeedCigaretteText, config.NeedCoffeeText};
    config.NeedCigaretteAndCoffeeText = NameString("Needs/Both");
    config.NeedCigaretteText = NameString("Needs/Cigarette");
    config.NeedCoffeeText = NameString("Needs/Coffee");
    StimulantsProbe* probe = new StimulantsProbe();
    Dweller->GetHost().AddComponent(probe);
    const NameString morale("Morale");
    struct Case
    {
        int32_t level;
        bool coffee, cigarette;
        const char* expect;
    };
    // At level 2 the note follows what is missing; at levels 0 and 4 there is none, although both
    // are missing.
    const Case cases[] = {
        {2, false, false, "Needs/Both"},   {2, true, false, "Needs/Cigarette"}, {2, false, true, "Needs/Coffee"},
        {2, true, true, ""},               {0, false, false, ""},              {4, false, false, ""},
    };
    for (const Case& k : cases)
    {
        Dweller->SetParameterValue(morale, k.level, 0.0f);
        probe->Coffee = k.coffee;
        probe->Cigarette = k.cigarette;
        // The streamed values identify a failing case: 210 is level 2 with coffee and without a
        // cigarette.
        EXPECT_STREQ(Dweller->ChooseStimulantNote(morale).GetTextSafe(), k.expect) << k.level << k.coffee << k.cigarette;
    }
    // Without the combined text the cigarette is named first.
    config.NeedCigaretteAndCoffeeText = NameString();
    Dweller->SetParameterValue(morale, 1, 0.0f);
    probe->Coffee = probe->Cigarette = false;
    EXPECT_STREQ(Dweller->ChooseStimulantNote(morale).GetTextSafe(), "Needs/Cigarette");
    // Level and needs are as in the check before, so the tag alone silences the note. It is not
    // removed again, so this check has to come last.
    Dweller->AddTag(NameString("DuringCheer"));
    EXPECT_STREQ(Dweller->ChooseStimulantNote(morale).GetTextSafe(), "");
    config.NeedCigaretteAndCoffeeText = saved[0];
    config.NeedCigaretteText = saved[1];
    config.NeedCoffeeText = saved[2];
}
