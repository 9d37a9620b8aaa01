/*
 * Drives a dweller's emotional component through host events and diary entries, then checks the
 * depression, trauma, morale, history and anger that result. A test adds dwellers and event data,
 * sets the clock, logs entries and sends an event such as day begin; results are read back from
 * component fields, the dweller's parameters and the diary. The diary, influence config, global
 * state and random seed are globals, so their values must be in place before the event that reads
 * them. The last test carries the component's state through a capture and restore, and through
 * stored bytes.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Core/DynArray.h"
#include "OstrakPsycheTestSupport.h"
#include "Ostrak/Visits/OstrakDiaryEntry.h"
#include "Support/ExpectedAssertions.h"
#include "Support/TestFiles.h"

namespace
{
using namespace PsycheTest;

class OstrakEmotionalComponentTest : public PsycheWorld
{
protected:
    // Scans the global diary afresh on every call, so callers compare counts taken before and
    // after an event. A null `about` counts the kind for any dweller; otherwise the entry's
    // DwellerGuid must match.
    int CountEntries(int kind, OstrakGameEntity* about = nullptr) const
    {
        int count = 0;
        for (const OstrakDiaryEntry* entry : gOstrakDiary.GetEntries())
            if (entry->GetKind() == kind && (!about || entry->DwellerGuid == about->GetGUID()))
                ++count;
        return count;
    }
    // Builds an entry that is never added to the diary, so the caller owns it. Title carries the
    // event group and Description the event id, the pair under which AddEventData registers the
    // numbers.
    static OstrakDiaryEntry* Detached(OstrakGameEntity* hero, const char* group, const char* id)
    {
        auto* entry = new OstrakDiaryEntryPlainText(hero, 0);
        entry->Title = NameString(group);
        entry->Description = NameString(id);
        return entry;
    }
};

TEST_F(OstrakEmotionalComponentTest, DepressionModifierTable)
{
    OstrakItemEntity* adult = AddDweller({"Ann", {}, false, false, "Calm", "Shaken"});
    OstrakItemEntity* kid = AddDweller({"Kit", {}, true, false, "Calm", "Shaken"});
    OstrakItemEntity* brave = AddDweller({"Bo", {}, false, false, "Brave"});
    OstrakItemEntity* hero = AddDweller({"Hal"});
    OstrakItemEntity* parent = AddDweller({"Pia"});
    // Pia has a child: spectator kids feel her events more.
    OstrakPersonalInfo pia = *gOstrakDiary.FindCharacterByName(NameString("Pia"));
    // The record was copied by value above, so it outlives the clear and can be added back with
    // ChildGUID set.
    gOstrakDiary.Clear();
    pia.ChildGUID = kid->GetGUID();
    gOstrakDiary.AddCharacter(pia);

    // The last argument is the default for dwellers without a matching psyche row. Rounding
    // applies to a row's value and not to this default: Calm gets 2.6 rounded to 3, while Brave
    // gets the raw 2.6.
    OstrakEmotionalEventData* loss = AddEventData("Loss", "food", 0.0f, 2.6f);
    AddPsycheValue(loss->OthersDepressionModifier, "Calm", "", 2.6f);
    OstrakEmotionalEventData* big = AddEventData("Loss", "big", 0.0f, 0.0f);
    // Two rows share the psyche tag and differ in the modifier tag. The row with "Shaken" is for a
    // traumatised adult, the one with the empty modifier for the remaining Calm cases.
    AddPsycheValue(big->OthersDepressionModifier, "Calm", "Shaken", 40.0f);
    AddPsycheValue(big->OthersDepressionModifier, "Calm", "", 10.0f);
    // A half pins down the rounding of negative values: -2.5 must give -2, where rounding halves
    // away from zero would give -3.
    OstrakEmotionalEventData* relief = AddEventData("Gain", "relief", 0.0f, 0.0f);
    AddPsycheValue(relief->OthersDepressionModifier, "Calm", "", -2.5f);

    // Group and id select the event data, and the hero decides the parent bonus. For a kid
    // watching its parent, the general row's 10 is multiplied by 1.2 to 12, even when traumatised,
    // because kids skip the 40 of the "Shaken" row.
    struct Case
    {
        const char* what;
        OstrakGameEntity* dweller;
        OstrakGameEntity* hero;
        const char* group;
        const char* id;
        bool traumatised;
        float expected;
    } cases[] = {
        {"2.6 rounds to 3", adult, hero, "Loss", "food", false, 3.0f},
        {"no row: the default stays 2.6", brave, hero, "Loss", "food", false, 2.6f},
        {"-2.5 rounds to -2", adult, hero, "Gain", "relief", false, -2.0f},
        {"calm adult reads the general row", adult, hero, "Loss", "big", false, 10.0f},
        {"traumatised adult reads its modifier row", adult, hero, "Loss", "big", true, 40.0f},
        {"traumatised kid never does", kid, hero, "Loss", "big", true, 10.0f},
        {"kid spectator of a parent: x1.2", kid, parent, "Loss", "big", true, 12.0f},
        {"adult spectator of a parent: x1", adult, parent, "Loss", "big", false, 10.0f},
        {"no event data", adult, hero, "Loss", "none", false, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        OstrakEmotionalComponent* emotions = Emotions(c.dweller);
        // The flag is set directly instead of being earned through trauma, so a case depends on
        // its own row and not on the events before it.
        emotions->Traumatised = c.traumatised;
        std::unique_ptr<OstrakDiaryEntry> entry(Detached(c.hero, c.group, c.id));
        EXPECT_FLOAT_EQ(emotions->GetDepressionModifier(entry.get()), c.expected);
        emotions->Traumatised = false;
    }
}

TEST_F(OstrakEmotionalComponentTest, TraumaPassesTheThresholdOnlyAboveIt)
{
    OstrakItemEntity* ann = AddDweller({"Ann", {}, false, false, "Calm"});
    OstrakItemEntity* hal = AddDweller({"Hal"});
    // Each raid adds 50 to the trauma. Two raids reach exactly 100 and leave the flag off; the
    // third makes 150 and sets it.
    AddEventData("Fear", "raid", 0.0f, 50.0f);
    AddEventData("Fear", "noise", 0.0f, 0.5f);  // impact level 0
    OstrakEmotionalComponent* emotions = Emotions(ann);
    Log(hal, "Fear", "raid");
    Log(hal, "Fear", "raid");
    EXPECT_FLOAT_EQ(emotions->TraumaValue, 100.0f);
    EXPECT_FALSE(emotions->Traumatised);
    Log(hal, "Fear", "raid");
    EXPECT_FLOAT_EQ(emotions->TraumaValue, 150.0f);
    EXPECT_TRUE(emotions->Traumatised);
    // Events of impact level 0 add nothing to the trauma but are still remembered, so the value
    // stays at 150 while the memory grows from 3 to 6.
    for (int i = 0; i < 3; ++i)
        Log(hal, "Fear", "noise");
    EXPECT_FLOAT_EQ(emotions->TraumaValue, 150.0f);
    EXPECT_EQ(emotions->EventsMemory.Size(), 6);
}

TEST_F(OstrakEmotionalComponentTest, DayBeginTakesTheWindowAndTheFlags)
{
    gOstrakMainParams.DayBeginHour = 6;
    OstrakItemEntity* ann = AddDweller({"Ann"});
    OstrakItemEntity* hal = AddDweller({"Hal"});
    const char* groups[] = {"Before", "Evening", "Morning", "Scavenge", "Covered", "Hidden"};
    // Powers of two make the sum name its parts: 22 can only be 2 + 4 + 16, so a wrong total tells
    // which entry was wrongly taken or missed.
    const float values[] = {1, 2, 4, 8, 16, 32};
    for (int i = 0; i < 6; ++i)
        AddEventData(groups[i], "x", 0.0f, values[i]);
    // 19:00 on the day before lies outside the window that the day begin of day 3 collects, while
    // 21:00 lies inside it. The window therefore opens somewhere between these two hours.
    SetClock(2, 19);
    Log(hal, "Before", "x", 0, false);
    SetClock(2, 21);
    Log(hal, "Evening", "x", 0, false);
    SetClock(3, 8);
    Log(hal, "Morning", "x", 0, false);
    // The flags part three ways at day begin: a scavenge entry is held back, a covered one counts
    // towards depression without being remembered, and a disabled one is left out of both.
    Log(hal, "Scavenge", "x", OSTRAK_DIARY_SCAVENGE_EVENT, false);
    Log(hal, "Covered", "x", OSTRAK_DIARY_COVERED, false);
    Log(hal, "Hidden", "x", OSTRAK_DIARY_DISABLED, false);
    OstrakEmotionalComponent* emotions = Emotions(ann);
    // Passing false to Log keeps the entries from reaching the component at once. The empty memory
    // proves that what follows comes from the day begin alone.
    EXPECT_TRUE(emotions->EventsMemory.IsEmpty());

    SetClock(3, 10);
    SendAll(OSTRAK_EVENT_DAYBEGIN);
    EXPECT_FLOAT_EQ(Depression(ann), 2 + 4 + 16);
    EXPECT_EQ(Morale(ann), OSTRAK_MORALE_SAD);
    // Evening and morning are remembered, the covered entry is not; the
    // morale entry written by the rise is remembered too.
    EXPECT_EQ(emotions->EventsMemory.Size(), 3);
    EXPECT_EQ(CountEntries(OSTRAK_DIARY_DWELLERMORALE, ann), 1);
    EXPECT_EQ(CountEntries(OSTRAK_DIARY_DWELLERMORALE, hal), 0);
    EXPECT_EQ(emotions->PastMoraleLevel, OSTRAK_MORALE_SAD);

    // The scavenging entry waits for the return; a morale change there is
    // not written.
    ann->GetHost().SendEvent(OSTRAK_EVENT_BACKFROMSCAVENGE, nullptr, true);
    EXPECT_FLOAT_EQ(Depression(ann), 30.0f);
    EXPECT_EQ(emotions->EventsMemory.Size(), 4);
    EXPECT_EQ(CountEntries(OSTRAK_DIARY_DWELLERMORALE, ann), 1);

    // Nothing is collected before the war's first day.
    SetClock(0, 10);
    // Declares the assertion that the next event is meant to raise. It has to exist before the
    // event is sent, and stderr is captured to prove that the message was really printed.
    const TestSupport::ExpectedAssertions assertionsExpected{"dayOfWar > 0"};
    testing::internal::CaptureStderr();
    ann->GetHost().SendEvent(OSTRAK_EVENT_DAYBEGIN, nullptr, true);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("dayOfWar > 0"), std::string::npos);
}

TEST_F(OstrakEmotionalComponentTest, MoraleFollowsTheThresholdsAndOnlyDayBeginRisesAreWritten)
{
    OstrakItemEntity* ann = AddDweller({"Ann"});
    OstrakEmotionalComponent* emotions = Emotions(ann);
    // The order of the rows matters, as a depression of 95 matches no level and leaves the morale
    // as it was. After 80 it stays at 4, but after 10 the same 95 stays at 1.
    struct Case
    {
        float depression;
        int32_t level;
    } levels[] = {{-5, 0}, {0, 0}, {0.5f, 1}, {20, 1}, {40, 2}, {59, 3}, {80, 4}, {95, 4}, {10, 1}, {95, 1}};
    for (const Case& c : levels)
    {
        SCOPED_TRACE(c.depression);
        ann->SetParameterValue(NameString("Depressed"), OstrakItemEntity::KEEP_LEVEL, c.depression);
        // With false as the first argument a change of morale writes no diary entry, which the
        // zero count after the loop confirms.
        emotions->UpdateMorale(false, 0.0f);
        EXPECT_EQ(Morale(ann), c.level);
    }
    EXPECT_EQ(CountEntries(OSTRAK_DIARY_DWELLERMORALE), 0);

    // Starts the past level at 2, so that the first day's 50 counts as a rise and is written.
    emotions->PastMoraleLevel = 2;
    // `written` is the running total of morale entries. The fall to 30 does not lower the
    // remembered past level, so the return to 50 on the third day writes nothing new; 70 exceeds
    // it and writes the second entry.
    struct Day
    {
        float depression;
        int written;
    } days[] = {{50, 1}, {30, 1}, {50, 1}, {70, 2}};
    uint32_t day = 1;
    for (const Day& d : days)
    {
        SCOPED_TRACE(d.depression);
        SetClock(++day, 10);
        ann->SetParameterValue(NameString("Depressed"), OstrakItemEntity::KEEP_LEVEL, d.depression);
        SendAll(OSTRAK_EVENT_DAYBEGIN);
        EXPECT_EQ(CountEntries(OSTRAK_DIARY_DWELLERMORALE), d.written);
    }
    EXPECT_EQ(emotions->PastMoraleLevel, OSTRAK_MORALE_BROKEN);
}

TEST_F(OstrakEmotionalComponentTest, CheerUpResetsTheDepressionAndBlocksTheBatchsBadNews)
{
    OstrakItemEntity* ann = AddDweller({"Ann"});
    OstrakItemEntity* hal = AddDweller({"Hal"});
    AddEventData("Death", "x", 0.0f, 10.0f);
    AddEventData("Gift", "x", 0.0f, -5.0f);
    ann->SetParameterValue(NameString("Depressed"), OstrakItemEntity::KEEP_LEVEL, 70.0f);
    SetClock(2, 9);
    // The cheer-up goes into the diary ahead of the death and the gift, and the day begin collects
    // the three as one batch.
    gOstrakDiary.AddEntry(new OstrakDiaryEntryDwellerForceCheerUp(ann, 0), true);
    Log(hal, "Death", "x", 0, false);
    Log(hal, "Gift", "x", 0, false);
    SetClock(2, 10);
    ann->GetHost().SendEvent(OSTRAK_EVENT_DAYBEGIN, nullptr, true);
    OstrakEmotionalComponent* emotions = Emotions(ann);
    // The cheer-up takes the depression from 70 to 55. The death's +10 is blocked, while the
    // gift's -5 still applies and leaves 50.
    EXPECT_FLOAT_EQ(Depression(ann), 55.0f - 5.0f);
    // The block covers depression only: the death still adds its 10 to the trauma.
    EXPECT_FLOAT_EQ(emotions->TraumaValue, 10.0f);
    // The cheer-up, the death, the gift and the morale entry of the rise.
    EXPECT_EQ(emotions->EventsMemory.Size(), 4);
    // The flag lasts for one batch. Left on, it would block bad news in later batches too.
    EXPECT_FALSE(emotions->CheerUp);
}

TEST_F(OstrakEmotionalComponentTest, HistoryStepsOnTheDaysTheRandomModelPredicts)
{
    OstrakBioLogSettingsEntry settings;
    // The ID must equal the last field given to AddDweller below, as this ties the dweller to its
    // history settings. Three history records allow two steps, from tier 0 to 1 and from 1 to 2.
    settings.DwellerID = NameString("LOG_ANN");
    settings.DwellerHistory.Resize(3);
    gOstrakEmotionalInfluenceConfig.BioLogSettings.Add(settings);
    gOstrakGlobalState.GameSetup.Timeline.WarDurationInDays = 30;
    // Seeded before the dwellers are added, so an extra draw anywhere before the comparison would
    // show up as a difference from the model.
    gRandomSeed.Words[1] = 12345;
    gRandomSeed.Words[2] = 67890;
    OstrakItemEntity* ann = AddDweller({"Ann", {}, false, false, nullptr, nullptr, "LOG_ANN"});
    AddDweller({"Hal"});

    int status = 0;
    // The script computes the same schedule on its own from the two seed words, 30 days of war, 3
    // history records and 60 simulated days. It prints the interval, the first wait, the two words
    // after the draws, and then the days.
    std::istringstream model(TestSupport::RunTestScript("psyche_random_model.py", "12345 67890 30 3 60", &status));
    ASSERT_EQ(status, 0);
    int32_t interval = 0, first = 0;
    uint32_t z = 0, w = 0;
    model >> interval >> first >> z >> w;
    std::vector<int> stampDays;
    int stopDay = 0;
    std::string word;
    // A bare number is a day on which an entry is written; the word "stop" is followed by the day
    // on which the history ends.
    while (model >> word)
        if (word == "stop")
            model >> stopDay;
        else
            stampDays.push_back(std::stoi(word));
    ASSERT_EQ(stampDays.size(), 2u);

    OstrakEmotionalComponent* emotions = Emotions(ann);
    ann->GetHost().SendEvent(OSTRAK_EVENT_ONFIRSTINIT, nullptr, true);
    // The interval is the length of the war divided by the number of history records: 30 / 3 = 10.
    EXPECT_EQ(interval, 10);
    EXPECT_EQ(emotions->UpdateHistoryDaysInterval, interval);
    EXPECT_EQ(emotions->RemainingDaysToUpdateHistory, first);
    EXPECT_EQ(gRandomSeed.Words[1], z);
    EXPECT_EQ(gRandomSeed.Words[2], w);

    std::vector<int> seen;
    // An interval below zero marks a history that has ended, which normally leaves the loop early.
    // The limit of 60 matches the span given to the model.
    for (int day = 1; day <= 60 && emotions->UpdateHistoryDaysInterval >= 0; ++day)
    {
        SetClock(day, 10);
        const int before = CountEntries(OSTRAK_DIARY_DWELLERHISTORY);
        SendAll(OSTRAK_EVENT_DAYBEGIN);
        // Comparing the count around the event finds the days that wrote an entry without looking
        // into the component.
        if (CountEntries(OSTRAK_DIARY_DWELLERHISTORY) != before)
            seen.push_back(day);
        if (emotions->UpdateHistoryDaysInterval < 0)
        {
            EXPECT_EQ(day, stopDay);
        }
    }
    EXPECT_EQ(seen, stampDays);
    EXPECT_EQ(emotions->RemainingDaysToUpdateHistory, -1);
    EXPECT_EQ(emotions->UpdateHistoryDaysInterval, -1);
    EXPECT_EQ(emotions->HistoryTier, 2);
    // Each stamp is remembered once, with the tier it was written at.
    std::vector<int32_t> tiers;
    for (const OstrakDiaryEntry* entry : gOstrakDiary.GetEntries())
        if (entry->GetKind() == OSTRAK_DIARY_DWELLERHISTORY)
            for (const OstrakEmotionalMemoryData& record : emotions->EventsMemory)
                if (record.EventGUID == entry->EventGUID)
                    tiers.push_back(record.TextID);
    EXPECT_EQ(tiers, (std::vector<int32_t>{0, 1}));

    // A dweller without running history ignores the scene's spreading.
    int32_t days = 3;
    ann->GetHost().SendEvent(OSTRAK_UPDATE_DWELLERHISTORYINFO, &days, true);
    EXPECT_EQ(emotions->RemainingDaysToUpdateHistory, -1);
}

TEST_F(OstrakEmotionalComponentTest, HistoryFreezesInTheStoryAndNeverStepsInAShortWar)
{
    OstrakBioLogSettingsEntry settings;
    settings.DwellerID = NameString("LOG_ANN");
    settings.DwellerHistory.Resize(3);
    gOstrakEmotionalInfluenceConfig.BioLogSettings.Add(settings);
    gOstrakGlobalState.GameSetup.Timeline.WarDurationInDays = 30;
    OstrakItemEntity* ann = AddDweller({"Ann", {}, false, false, nullptr, nullptr, "LOG_ANN"});
    OstrakEmotionalComponent* emotions = Emotions(ann);
    ann->GetHost().SendEvent(OSTRAK_EVENT_ONFIRSTINIT, nullptr, true);
    const int32_t remaining = emotions->RemainingDaysToUpdateHistory;
    // While this timeline is active the countdown stands still. Fifteen day begins, more than one
    // full interval of 10, must leave both the counter and the diary untouched.
    gOstrakGlobalState.GameSetup.ActiveTimelineName = NameString("KV_Story1");
    for (int day = 1; day <= 15; ++day)
    {
        SetClock(day, 10);
        SendAll(OSTRAK_EVENT_DAYBEGIN);
    }
    EXPECT_EQ(emotions->RemainingDaysToUpdateHistory, remaining);
    EXPECT_EQ(CountEntries(OSTRAK_DIARY_DWELLERHISTORY), 0);

    gOstrakGlobalState.GameSetup.ActiveTimelineName = NameString();
    // Two days of war over three history records divide to an interval of 0, so no step can ever
    // be due.
    gOstrakGlobalState.GameSetup.Timeline.WarDurationInDays = 2;
    // Both counters return to -1, the value of a history that is not running, before the first
    // init is sent again.
    emotions->RemainingDaysToUpdateHistory = emotions->UpdateHistoryDaysInterval = -1;
    ann->GetHost().SendEvent(OSTRAK_EVENT_ONFIRSTINIT, nullptr, true);
    EXPECT_EQ(emotions->UpdateHistoryDaysInterval, 0);
    EXPECT_EQ(emotions->RemainingDaysToUpdateHistory, 1);
    for (int day = 1; day <= 6; ++day)
    {
        SetClock(day, 10);
        SendAll(OSTRAK_EVENT_DAYBEGIN);
    }
    EXPECT_EQ(CountEntries(OSTRAK_DIARY_DWELLERHISTORY), 0);
    // The counter still drops by one a day and is not stopped at zero: 1 - 6 = -5.
    EXPECT_EQ(emotions->RemainingDaysToUpdateHistory, -5);
    EXPECT_EQ(emotions->HistoryTier, 0);
}

TEST_F(OstrakEmotionalComponentTest, AngryPointsFadeOnePairADayAndTheLimitWritesEveryTime)
{
    OstrakItemEntity* ann = AddDweller({"Ann", {}, false, false, "Calm"});
    OstrakEmotionalComponent* emotions = Emotions(ann);
    gOstrakEmotionalInfluenceConfig.FadeAngryPointAfter = 2;
    // A limit far above the 7 points given here keeps anger entries out of the diary while the
    // fading is checked.
    gOstrakEmotionalInfluenceConfig.AngryPointLimit = 100;
    uint32_t three = 3, four = 4, one = 1;
    ann->GetHost().SendEvent(OSTRAK_EVENT_ADD_ANGRY_POINTS, &three, true);
    ann->GetHost().SendEvent(OSTRAK_EVENT_ADD_ANGRY_POINTS, &four, true);
    // Points fade as the pairs in which they were added, oldest first and one pair per day begin.
    // The 3 goes on day 2 and the 4 on day 3, although both are equally old; day 4 finds nothing
    // left and stays at 0.
    const uint32_t expected[] = {7, 4, 0, 0};
    for (int day = 1; day <= 4; ++day)
    {
        SCOPED_TRACE(day);
        SetClock(day, 10);
        SendAll(OSTRAK_EVENT_DAYBEGIN);
        EXPECT_EQ(emotions->AngryPoints, expected[day - 1]);
    }
    EXPECT_EQ(CountEntries(OSTRAK_DIARY_DWELLERANGRY), 0);

    // With a limit of 5 the first 3 points write nothing. The next 4 make 7 and the last 1 makes
    // 8, and both additions write an entry, not just the one that crosses the limit.
    gOstrakEmotionalInfluenceConfig.AngryPointLimit = 5;
    ann->GetHost().SendEvent(OSTRAK_EVENT_ADD_ANGRY_POINTS, &three, true);
    EXPECT_EQ(CountEntries(OSTRAK_DIARY_DWELLERANGRY), 0);
    ann->GetHost().SendEvent(OSTRAK_EVENT_ADD_ANGRY_POINTS, &four, true);
    ann->GetHost().SendEvent(OSTRAK_EVENT_ADD_ANGRY_POINTS, &one, true);
    EXPECT_EQ(CountEntries(OSTRAK_DIARY_DWELLERANGRY, ann), 2);
    for (const OstrakDiaryEntry* entry : gOstrakDiary.GetEntries())
        if (entry->GetKind() == OSTRAK_DIARY_DWELLERANGRY)
        {
            EXPECT_EQ(entry->Flags & OSTRAK_DIARY_GRAVE_EVENT, uint32_t(OSTRAK_DIARY_GRAVE_EVENT));
        }

    OstrakShelterLeaveProbability leave;
    // Written in lower case on purpose: the dweller's tag is "Calm", and the match must ignore
    // case. The 8 points held by now are past the step at 5.
    leave.Psyche = NameString("calm");
    OstrakPsycheLeaveProbability step;
    step.AngryPoints = 5;
    step.Probability = 0.25f;
    leave.Probabilities.Add(step);
    gOstrakEmotionalInfluenceConfig.ShelterLeaveProbabilities.Add(leave);
    // Starts at a value no probability can have, so an event that nobody answers would be noticed.
    float probability = -1.0f;
    ann->GetHost().SendEvent(OSTRAK_EVENT_GET_ANGRY_LEAVEPROBABILITY, &probability, true);
    EXPECT_FLOAT_EQ(probability, 0.25f);
}

TEST_F(OstrakEmotionalComponentTest, SavedPropertiesRoundTripAndOldMemoryRecordsLoad)
{
    OstrakItemEntity* ann = AddDweller({"Ann"});
    OstrakEmotionalComponent* emotions = Emotions(ann);
    emotions->TraumaValue = 42.5f;
    emotions->Traumatised = true;
    OstrakEmotionalMemoryData record;
    record.EventGUID.Generate();
    record.DepressionModifier = 12.0f;
    record.TextID = 3;
    record.UsedTextID = NameString("Bio/Died/Spectator/s2");
    record.ForceInBioLog = true;
    record.ForceInBioLogChildProtectorRelation = true;
    emotions->EventsMemory.Add(record);
    emotions->NewInfoInBio = true;
    emotions->RemainingDaysToUpdateHistory = 4;
    emotions->UpdateHistoryDaysInterval = 10;
    emotions->HistoryTier = 1;
    emotions->AngryPoints = 7;
    emotions->PastMoraleLevel = 3;
    // The component has to report state worth saving, otherwise the capture below would have
    // nothing to compare.
    ASSERT_EQ(emotions->HasSaveState(), 1u);

    // Through the global state's capture of the dweller and the restore of
    // its component states into another dweller.
    OstrakGameStateEntityState state;
    gOstrakGlobalState.CaptureEntityState(state, ann);
    OstrakItemEntity* bob = AddDweller({"Bob"});
    gOstrakGlobalState.RestoreComponentStates(state, bob);
    const OstrakEmotionalComponent& copy = *Emotions(bob);
    EXPECT_FLOAT_EQ(copy.TraumaValue, 42.5f);
    EXPECT_TRUE(copy.Traumatised);
    ASSERT_EQ(copy.EventsMemory.Size(), 1);
    EXPECT_TRUE(copy.EventsMemory[0].EventGUID == record.EventGUID);
    EXPECT_EQ(copy.EventsMemory[0].UsedTextID, record.UsedTextID);
    EXPECT_TRUE(copy.EventsMemory[0].ForceInBioLog);
    EXPECT_TRUE(copy.EventsMemory[0].ForceInBioLogChildProtectorRelation);
    EXPECT_EQ(copy.RemainingDaysToUpdateHistory, 4);
    EXPECT_EQ(copy.UpdateHistoryDaysInterval, 10);
    EXPECT_EQ(copy.HistoryTier, 1);
    EXPECT_EQ(copy.AngryPoints, 7u);
    EXPECT_EQ(copy.PastMoraleLevel, 3);

    // Stored forms of the independent writer: both class versions of the
    // memory records; the older records keep both force flags false.
    for (int memoryVersion = 1; memoryVersion <= 2; ++memoryVersion)
    {
        SCOPED_TRACE(memoryVersion);
        int status = 0;
        // The script prints the stored bytes as hexadecimal text. Two digits make one byte, and
        // the loop below turns them back into the buffer.
        const std::string hex = TestSupport::RunTestScript(
            "ostrak_record_writer.py", "emotional 2 " + std::to_string(memoryVersion), &status);
        ASSERT_EQ(status, 0);
        std::vector<char> stored;
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            stored.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        OstrakEmotionalComponent loaded;
        // The returned count must equal the whole buffer; a smaller one would mean that the reader
        // lost step with the stored layout.
        ASSERT_EQ(loaded.SolidDeserialize(stored.data(), stored.data() + stored.size(), 0), stored.size());
        ASSERT_EQ(loaded.EventsMemory.Size(), 2);
        EXPECT_FLOAT_EQ(loaded.EventsMemory[0].DepressionModifier, 12.0f);
        EXPECT_EQ(loaded.EventsMemory[0].TextID, 3);
        EXPECT_STREQ(loaded.EventsMemory[0].UsedTextID.GetText(), "Bio/Died/Spectator/s2");
        EXPECT_EQ(loaded.EventsMemory[1].TextID, -1);
        for (const OstrakEmotionalMemoryData& r : loaded.EventsMemory)
        {
            EXPECT_EQ(r.ForceInBioLog, memoryVersion == 2);
            EXPECT_EQ(r.ForceInBioLogChildProtectorRelation, memoryVersion == 2);
        }
        EXPECT_EQ(loaded.PastMoraleLevel, 3);
        EXPECT_EQ(loaded.AngryPoints, 7u);
    }
}
}  // namespace
