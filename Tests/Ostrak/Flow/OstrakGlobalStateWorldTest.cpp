// The global state's game-wide bookkeeping: clearing and a new game, the
// shelter's discovered rooms, a played day's state read back by an
// independent reader, the day-number message, winter and unlocking, the
// daily world changes, the constant item modifiers, the shelter's
// statistics and the inventory groups.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Core/Memory.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/TemplateManager.h"
#include "Engine/UI/StringReplacementContainer.h"
#include "Engine/UI/UIElement.h"
#include "Engine/UI/UIProperties.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Data/OstrakScenariosConfig.h"
#include "Ostrak/Data/OstrakWinterConfig.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Items/OstrakInventoryGroups.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakDiaryEntry.h"
#include "Support/OstrakLocationTestSupport.h"
#include "Support/TestFiles.h"

namespace
{
// A UI element recording the last text it was handed.
class Receiver : public UIElement
{
public:
    // Null text is taken as empty, and characters outside ASCII become '?', so the result can be
    // compared as a plain string.
    void ReceivePropertyText(const char16_t* text) override
    {
        Text.clear();
        for (const char16_t* c = text; c && *c; ++c)
            Text += *c < 0x80 ? char(*c) : '?';
    }
    bool AcceptsPropertyText() const override { return true; }
    // The starting text is not empty, so an element that was never handed anything can be told
    // from one that was handed empty text.
    std::string Text = "-";
};

// Runs f and returns what it wrote to stderr. Captures cannot be nested, so f must not call Log
// itself.
std::string Log(const std::function<void()>& f)
{
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr();
}

// Counts overlapping matches too, since the search resumes one character after each hit: "aa" is
// found twice in "aaa".
size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

OstrakScavengeLocationEntry Location(const char* name, uint8_t group)
{
    OstrakScavengeLocationEntry entry;
    entry.Name = NameString(name);
    entry.Group = group;
    return entry;
}

// Gives each test a cleared global state on top of a scene. The global state, the configurations
// and the diary are shared by the whole program, so what the tests change is put back afterwards.
class GlobalStateWorldTest : public LocationTest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        SavedHome = gOstrakMainParams.HACKDefaultHomeSceneName;
        gOstrakMainParams.HACKDefaultHomeSceneName = NameString("DefaultHome");
        SavedChopping[0] = gOstrakWinterConfig.VanishChoppingMin;
        SavedChopping[1] = gOstrakWinterConfig.VanishChoppingMax;
        // The setup has to be copied before Clear, which empties it.
        SavedSetup.CopyFrom(gOstrakGlobalState.GameSetup);
        gOstrakGlobalState.Clear();
    }
    void TearDown() override
    {
        gOstrakMainParams.HACKDefaultHomeSceneName = SavedHome;
        gOstrakWinterConfig.VanishChoppingMin = SavedChopping[0];
        gOstrakWinterConfig.VanishChoppingMax = SavedChopping[1];
        // Clear leaves some members alone on purpose, so those are reset one by one below. It also
        // has to run before the saved setup is copied back, or it would wipe that again.
        gOstrakGlobalState.Clear();
        gOstrakGlobalState.Victory = false;
        gOstrakGlobalState.LogCounter = 0;
        gOstrakGlobalState.FmChannels.Reset();
        gOstrakGlobalState.IllnessProbabilityTable.Clear();
        gOstrakGlobalState.LastUnlockedLocationGroup = 0;
        gOstrakGlobalState.IsWinterEffects = false;
        gOstrakGlobalState.ShelterLocationState.RoomVisibilityFlags.Resize(0);
        // A new game takes its setup (war duration, locations) into the
        // global state; later tests expect the setup they started with.
        gOstrakGlobalState.GameSetup.CopyFrom(SavedSetup);
        gOstrakDiary.Clear();
        SceneFixture::TearDown();
    }
    OstrakGameSetup SavedSetup;
    // Three locations in group 0, one in group 1, one in group 2.
    static void FillPack(OstrakGameSetup& setup)
    {
        // The order counts: unlocking group 0 gives Harbour, School, Hotel, in the order of the
        // pack and with Church skipped.
        setup.LocationPackConfig.Entries.Add(Location("Harbour", 0));
        setup.LocationPackConfig.Entries.Add(Location("School", 0));
        setup.LocationPackConfig.Entries.Add(Location("Church", 1));
        setup.LocationPackConfig.Entries.Add(Location("Hotel", 0));
        setup.LocationPackConfig.Entries.Add(Location("Garage", 2));
    }
    OstrakItemEntity* Dweller(const char* name, int wounded, int sick)
    {
        OstrakItemEntity* dweller = MakeItem(name, 1.0f);
        // The parameters are created first, so that the levels set here and in the tests have
        // something to go into.
        for (const char* p : {"Wounded", "Sick", "Hungry", "Tired", "Comfort"})
            dweller->FindParameterIndex(NameString(p), true);
        dweller->SetParameterValue(NameString("Wounded"), wounded, 0.0f);
        dweller->SetParameterValue(NameString("Sick"), sick, 0.0f);
        // Shelter-wide calls such as UpdateShelterOverallState find the dweller through the
        // scene's list, so making the entity is not enough.
        gOstrakScene->AddDweller(dweller);
        return dweller;
    }

    NameString SavedHome;
    uint32_t SavedChopping[2] = {0, 0};
};
}  // namespace

// Fills nearly every part of the state, clears it and checks both sides: what belongs to one game
// is back at its default, and what outlives a game is untouched. A member added to the state
// should be placed on one side or the other here.
TEST_F(GlobalStateWorldTest, ClearResetsTheGameAndKeepsWhatOutlivesIt)
{
    OstrakGlobalState& s = gOstrakGlobalState;
    s.CurrentDay = 9;
    s.ScavengeTime = 3.0f;
    s.Finished = true;
    s.HomeEntities.Empty = false;
    s.HomeEntities.Entitites.Add(OstrakGameStateEntityState());
    s.ScavengeLocationStates.Add(OstrakScavengeLocationState());
    s.GlobalInventory.AddItems(NameString("Wood"), 2);
    s.UnlockLocation(NameString("Harbour"), 0);
    s.GetWinterLocationData(NameString("Harbour"), true);
    s.ConstantGlobalItemModifiers.Add(NameString("Radio"));
    s.LocationStates.Add(OstrakLocationStateInfo());
    s.AddLayerVisibility(NameString("Snow"), true);
    s.IsWinter = true;
    s.TownName = NameString("Town");
    s.GameSetup.Info.ScenarioName = NameString("Custom");
    // Kept (the tables from their sizes now: the configurations an earlier
    // test loaded fill them too):
    s.Victory = true;
    s.LogCounter = 4;
    const int channels = s.FmChannels.Size() + 1;
    s.FmChannels.Add(OstrakRadioChannelData());
    const int illness = s.IllnessProbabilityTable.Size() + 1;
    s.IllnessProbabilityTable.Add(0.5f);
    s.LastUnlockedLocationGroup = 2;
    s.IsWinterEffects = true;
    s.ShelterLocationState.RoomVisibilityFlags.Resize(3);

    // The number shown to the player lives in a separate, global container. Clear has to reset
    // that as well, or texts would go on showing day 9.
    gDefaultReplacementContainer.AddInt(NameString("DayOfWar"), 9);
    s.Clear(true);
    EXPECT_EQ(s.CurrentDay, 0u);
    EXPECT_EQ(s.ScavengeTime, 0.0f);
    EXPECT_FALSE(s.Finished);
    EXPECT_TRUE(s.HomeEntities.Empty);
    EXPECT_EQ(s.HomeEntities.Entitites.Size(), 0);
    EXPECT_EQ(s.ScavengeLocationStates.Size(), 0);
    EXPECT_EQ(s.GlobalInventory.Elements.Size(), 0);
    EXPECT_EQ(s.UnlockedScavengeLocations.Size(), 0);
    EXPECT_EQ(s.WinterLocationsData.Size(), 0);
    EXPECT_EQ(s.ConstantGlobalItemModifiers.Size(), 0);
    EXPECT_EQ(s.LocationStates.Size(), 0);
    EXPECT_EQ(s.LayerVisibilityData.Size(), 0);
    EXPECT_FALSE(s.IsWinter);
    EXPECT_TRUE(s.TownName.IsEmpty());
    EXPECT_TRUE(s.GameSetup.Info.ScenarioName.IsEmpty());
    const StringReplacementEntry* day = gDefaultReplacementContainer.Find(NameString("DayOfWar"));
    ASSERT_NE(day, nullptr);
    DynArray<char16_t> shown;
    gDefaultReplacementContainer.Substitute(shown, u"^DayOfWar^");
    // The terminator is added so that the buffer can be read as a C string.
    shown.Add(0);
    EXPECT_EQ(std::u16string(shown.GetData()), u"0");

    EXPECT_TRUE(s.Victory);
    EXPECT_EQ(s.LogCounter, 4);
    EXPECT_EQ(s.FmChannels.Size(), channels);
    EXPECT_EQ(s.IllnessProbabilityTable.Size(), illness);
    EXPECT_EQ(s.LastUnlockedLocationGroup, 2);
    EXPECT_TRUE(s.IsWinterEffects);
    EXPECT_EQ(s.ShelterLocationState.RoomVisibilityFlags.GetBitCount(), 3u);
    gDefaultReplacementContainer.Remove(NameString("DayOfWar"));
}

// Starts several games in a row on the same global state, so each start also has to undo the one
// before it.
TEST_F(GlobalStateWorldTest, ANewGameTakesTheSetupTheTownAndTheFirstLocations)
{
    OstrakGlobalState& s = gOstrakGlobalState;
    s.Escaped = true;
    s.CutsceneMode = true;
    s.LastUnlockedLocationGroup = 3;
    // Without a setup the town and the scenario stay empty, while the flags left from an earlier
    // game and the last unlocked group are still reset.
    s.StartNewGame(false, nullptr);
    EXPECT_TRUE(s.TownName.IsEmpty());
    EXPECT_TRUE(s.GameSetup.Info.ScenarioName.IsEmpty());
    EXPECT_EQ(s.LastUnlockedLocationGroup, 0);
    EXPECT_FALSE(s.Escaped);
    EXPECT_FALSE(s.CutsceneMode);

    OstrakScenarioDef withHome;
    withHome.HomeSceneName = NameString("Tenement");
    OstrakScenarioDef withoutHome;
    // The town is the scenario's home scene if it names one. A scenario without a home, or no
    // scenario at all, falls back to the configured default home.
    const struct
    {
        const OstrakScenarioDef* scenario;
        const char* scenarioName;
        const char* town;
    } cases[] = {
        {&withHome, "Custom", "Tenement"},
        {&withoutHome, "Custom", "DefaultHome"},
        {nullptr, "Custom", "DefaultHome"},
        // The story's own shelter scene is not in this file system: the
        // story keeps the scenario's home rather than a scene that cannot load.
        {&withHome, "KV_Story1", "Tenement"},
        {nullptr, "KV_Story1", "DefaultHome"},
    };
    for (const auto& c : cases)
    {
        OstrakGameSetup setup;
        setup.Scenario = c.scenario;
        setup.Info.ScenarioName = NameString(c.scenarioName);
        setup.Timeline.WarDurationInDays = 30;
        FillPack(setup);
        s.StartNewGame(true, &setup);
        EXPECT_EQ(s.TownName, NameString(c.town)) << c.town;
        EXPECT_EQ(s.GameSetup.Timeline.WarDurationInDays, 30u);
        // Still 5 after the later starts: the setup is copied over the old one, not added to it.
        EXPECT_EQ(s.GameSetup.GetLocationCount(), 5);
        // Only group 0 is open at the start, so three of the five locations are unlocked.
        ASSERT_EQ(s.UnlockedScavengeLocations.Size(), 3);
        EXPECT_EQ(s.UnlockedScavengeLocations[0].Location, NameString("Harbour"));
        EXPECT_EQ(s.UnlockedScavengeLocations[2].Location, NameString("Hotel"));
    }
}

// Walks through the day counter, the change of season and the unlocking of locations. The steps
// build on each other, so their order matters.
TEST_F(GlobalStateWorldTest, DaysWinterAndUnlocking)
{
    OstrakGlobalState& s = gOstrakGlobalState;
    s.CurrentDay = 4;
    // A negative number moves on to the next day, 4 to 5. Any other number used here becomes the
    // current day, even when it goes back, as with 2 below.
    s.ShowDayNumberMessage(-1);
    EXPECT_EQ(s.CurrentDay, 5u);
    s.ShowDayNumberMessage(2);
    EXPECT_EQ(s.CurrentDay, 2u);

    // Winter starts once: one diary stamp 37 for the first living child.
    s.SetWinter(true, false);
    s.SetWinter(true, true);
    EXPECT_TRUE(s.IsWinter);
    EXPECT_TRUE(s.IsWinterEffects);
    DynArray<OstrakDiaryEntry*> stamps;
    gOstrakDiary.FindEntriesByClassName(stamps, "OstrakDiaryEntryStamp");
    // Winter was set twice, yet there is a single stamp: only the change into winter writes to the
    // diary.
    ASSERT_EQ(stamps.Size(), 1);
    EXPECT_EQ(static_cast<OstrakDiaryEntryStamp*>(stamps[0])->Type, 37u);
    // The addresses are compared because the settings are returned by reference to the
    // configuration itself, not as a copy.
    EXPECT_EQ(&s.GetSeasonSettings(), &gOstrakScenariosConfig.Winter);
    s.SetWinter(false, false);
    EXPECT_EQ(&s.GetSeasonSettings(), &gOstrakScenariosConfig.Summer);

    // A re-unlock keeps the first day; a lower group still unlocks.
    FillPack(s.GameSetup);
    s.CurrentDay = 6;
    s.UnlockLocation(NameString("Church"), 1);
    s.CurrentDay = 8;
    // Church is already unlocked when its group opens on day 8, so its earlier day has to survive.
    s.UnlockLocationGroup(1);
    uint32_t day = 99;
    EXPECT_TRUE(s.IsLocationUnlocked(NameString("Church"), &day));
    // Church was unlocked on day 6 with 1 as the second argument and reports day 5. Hotel, opened
    // through its group on day 8, reports 8.
    EXPECT_EQ(day, 5u);
    EXPECT_EQ(s.LastUnlockedLocationGroup, 1);
    s.UnlockLocationGroup(2);
    s.LastUnlockedLocationGroup = 2;
    s.UnlockLocationGroup(0);
    // Opening group 0 late unlocks its locations but does not pull the highest group back from 2
    // to 0.
    EXPECT_EQ(s.LastUnlockedLocationGroup, 2);
    EXPECT_TRUE(s.IsLocationUnlocked(NameString("Hotel"), &day));
    EXPECT_EQ(day, 8u);
    EXPECT_FALSE(s.IsLocationUnlocked(NameString("Nowhere"), &day));
    // For an unknown location the day is written too, as 0, so the 8 from the previous call does
    // not linger.
    EXPECT_EQ(day, 0u);
}

// Runs the day message in each language slot with a string table of its own. Some languages show
// one sentence with the number in it, the others a number and a word in two separate elements.
TEST_F(GlobalStateWorldTest, TheDayMessageDependsOnTheLanguage)
{
    StringManager* previous = gStringManager;
    StringManager* manager = new StringManager();
    gStringManager = manager;
    GameStringGroup* ui = new GameStringGroup();
    ui->Id = "UI";
    // Each language slot gets the same two texts, so any difference in the result comes from how
    // the message is put together, not from the translation.
    for (const auto& text : {std::make_pair("DayNumber", u"Dzien ^Day^."), std::make_pair("Day", u"DAY")})
    {
        GameString* string = new GameString();
        string->Id = text.first;
        for (uint32_t slot = 0; slot < LANGUAGE_COUNT; ++slot)
            string->SetText(slot, text.second);
        ui->Strings.Add(string);
    }
    manager->GetRootGroup().Groups.Add(ui);
    manager->InvalidateTree();
    // Noted before the elements are bound: the bindings are cleared at the end only if there were
    // none before, so that nobody else's are lost.
    const bool wasEmpty = gUIProperties.GetCount() == 0;
    Receiver* dayOfWar = new Receiver();
    Receiver* day = new Receiver();
    Log([&] {
        gUIProperties.BindElement(NameString("GameFlowMessage_DayOfWar"), dayOfWar);
        gUIProperties.BindElement(NameString("GameFlowMessage_Day"), day);
    });
    const uint32_t savedLanguage = manager->GetDetectedLanguage();
    for (uint32_t slot = 0; slot < LANGUAGE_COUNT; ++slot)
    {
        manager->SetSystemLanguage(slot);
        if (manager->GetCurrentLanguage() != slot)
            continue;  // a configured language wins
        // The day differs from slot to slot, so text left over from the previous language cannot
        // pass for the new one.
        gOstrakGlobalState.ShowDayNumberMessage(int32_t(slot) + 10);
        const bool sentence = slot == 6 || slot == 7 || slot == 10 || slot == 11;
        if (sentence)
        {
            // The element for the separate number has to be emptied, or the number would appear
            // both there and in the sentence.
            EXPECT_EQ(dayOfWar->Text, "") << slot;
            EXPECT_EQ(day->Text, "Dzien " + std::to_string(slot + 10) + ".") << slot;
        }
        else
        {
            EXPECT_EQ(dayOfWar->Text, std::to_string(slot + 10)) << slot;
            EXPECT_EQ(day->Text, "DAY") << slot;
        }
    }
    manager->SetSystemLanguage(savedLanguage);
    if (wasEmpty)
        gUIProperties.Clear();
    dayOfWar->Release();
    day->Release();
    gDefaultReplacementContainer.Remove(NameString("DayOfWar"));
    // The global pointer goes back first, so it never points at a deleted manager.
    gStringManager = previous;
    delete manager;
}

// In winter a number of chopping components is drawn from a range and spread over the unlocked
// locations. Each pass takes at most one from a location, so the damage stays even.
TEST_F(GlobalStateWorldTest, WinterDamageIsHandedOutInPasses)
{
    OstrakGlobalState& s = gOstrakGlobalState;
    FillPack(s.GameSetup);
    // No unlocked location: nothing changes.
    gOstrakWinterConfig.VanishChoppingMin = 2;
    // Equal bounds leave one possible result, so the totals can be checked exactly.
    gOstrakWinterConfig.VanishChoppingMax = 2;
    s.IsWinter = true;
    s.UpdateWinterLocations();
    EXPECT_EQ(s.WinterLocationsData.Size(), 0);

    s.ResetUnlockedLocations(true);  // Harbour, School, Hotel
    s.UpdateWinterLocations();
    ASSERT_EQ(s.WinterLocationsData.Size(), 3);
    uint32_t total = 0;
    for (const OstrakWinterLocationData& d : s.WinterLocationsData)
    {
        // Two removals over three locations end within the first pass: two locations lose one and
        // the third none.
        EXPECT_LE(d.RemovedChoppingComponents, 1u);
        total += d.RemovedChoppingComponents;
    }
    EXPECT_EQ(total, 2u);

    // e = 7 over three fresh records: 3, 2, 2 in the sorted order.
    s.WinterLocationsData.Reset();
    gOstrakWinterConfig.VanishChoppingMin = 7;
    gOstrakWinterConfig.VanishChoppingMax = 7;
    s.UpdateWinterLocations();
    ASSERT_EQ(s.WinterLocationsData.Size(), 3);
    // Two full passes use 6 of the 7, and the one left over goes to the first location in the
    // sorted order.
    EXPECT_EQ(s.WinterLocationsData[0].RemovedChoppingComponents, 3u);
    EXPECT_EQ(s.WinterLocationsData[1].RemovedChoppingComponents, 2u);
    EXPECT_EQ(s.WinterLocationsData[2].RemovedChoppingComponents, 2u);
    // Three fresh records (all 0) come out of the sort as Hotel, Harbour,
    // School: every record belongs before each pivot, so each pass takes
    // the pivot to the back of its range.
    const std::vector<std::string> order = {s.WinterLocationsData[0].Location.GetTextSafe(),
                                            s.WinterLocationsData[1].Location.GetTextSafe(),
                                            s.WinterLocationsData[2].Location.GetTextSafe()};
    EXPECT_EQ(order, (std::vector<std::string>{"Hotel", "Harbour", "School"}));

    // An upside-down range removes the minimum; outside winter nothing.
    s.WinterLocationsData.Reset();
    // With 4 as minimum and 1 as maximum the range is empty, and the minimum is taken as it
    // stands.
    gOstrakWinterConfig.VanishChoppingMin = 4;
    gOstrakWinterConfig.VanishChoppingMax = 1;
    s.UpdateWinterLocations();
    total = 0;
    for (const OstrakWinterLocationData& d : s.WinterLocationsData)
        total += d.RemovedChoppingComponents;
    EXPECT_EQ(total, 4u);
    // The day's end causes damage only in winter, so the records keep their total of 4.
    s.IsWinter = false;
    s.OnDayEnd();
    total = 0;
    for (const OstrakWinterLocationData& d : s.WinterLocationsData)
        total += d.RemovedChoppingComponents;
    EXPECT_EQ(total, 4u);
}

// Five locations hold three Wood each, 15 units in all. The rule's value is divided by the number
// of locations to give the share taken at each pick.
TEST_F(GlobalStateWorldTest, VanishingLootFollowsTheRules)
{
    OstrakGlobalState& s = gOstrakGlobalState;
    const char* places[] = {"Harbour", "School", "Church", "Hotel", "Garage"};
    for (const char* place : places)
    {
        OstrakLocationStateInfo state;
        state.Config.SceneName = NameString(place);
        state.LootItemPool.Add(OstrakSimpleItemListEntry(NameString("Wood"), 3));
        s.LocationStates.Add(state);
    }
    OstrakVanishItemRule rule;
    rule.ItemTags.Add(NameString("Loot"));
    rule.Value = 3;
    // The rule covers days 2 to 4. Day 5 is tried first and must not even write to the log.
    rule.From = 2;
    rule.To = 4;
    s.GameSetup.Timeline.VanishItemRules.Add(rule);

    // Outside the rule's days nothing happens.
    s.CurrentDay = 5;
    EXPECT_EQ(Count(Log([&] { s.ApplyDailyItemVanishing(); }), "ITEM VANISHING"), 0u);

    // A share of 0 per location: five picks that remove nothing.
    s.CurrentDay = 3;
    // 3 / 5 is 0 in whole numbers. The five picks still appear in the log, but the pools stay at
    // three Wood each.
    const std::string small = Log([&] { s.ApplyDailyItemVanishing(); });
    EXPECT_EQ(Count(small, "ITEM VANISHING:: DAY 3"), 5u) << small;
    EXPECT_EQ(Count(small, "Removing item"), 0u) << small;
    for (const OstrakLocationStateInfo& state : s.LocationStates)
        EXPECT_EQ(state.LootItemPool[0].Count, 3u);

    // Value 10: a share of 2 per pick until at least 10 have gone (a last
    // pick of 2 may take the total to 11; a location left with one unit
    // gives what it has).
    s.GameSetup.Timeline.VanishItemRules[0].Value = 10;
    // A fixed seed keeps the choice of locations the same on each run.
    Seed(1, 1234, 5678);
    const std::string big = Log([&] { s.ApplyDailyItemVanishing(); });
    EXPECT_NE(big.find("Removing item = [Wood], value = [1.000000]"), std::string::npos) << big;
    uint32_t left = 0;
    for (const OstrakLocationStateInfo& state : s.LocationStates)
        for (const OstrakSimpleItemListEntry& entry : state.LootItemPool)
            left += entry.Count;
    const uint32_t removed = 15 - left;
    // The total can pass 10 by one: picks of 2, 2, 2, 2 and 1 make 9, and since that is below 10
    // another pick of 2 brings it to 11.
    EXPECT_GE(removed, 10u);
    EXPECT_LE(removed, 11u);
    // The log has one location line per unit removed, not one per pick.
    EXPECT_EQ(Count(big, "ITEM VANISHING:: Location = ["), removed) << big;
}

// An item that acts on the whole shelter is added twice, applied to a dweller and taken off again.
// The dweller must end exactly where it started.
TEST_F(GlobalStateWorldTest, ConstantModifiersAddUpAndComeOff)
{
    OstrakItemElementConfig radio;
    radio.Name = NameString("Radio");
    OstrakShelterItemParameterModifier comfort;
    comfort.ParameterName = NameString("Comfort");
    comfort.ParameterType = OstrakShelterItemParameterModifier::TYPE_CONSTANT;
    comfort.Value = 1.5f;
    radio.ParamModifiers.Add(comfort);
    // A copy of the same modifier with another type and a large value. If it were counted by
    // mistake, the result would be off by 100 or more.
    OstrakShelterItemParameterModifier worked = comfort;
    worked.ParameterType = OstrakShelterItemParameterModifier::TYPE_WORKED;
    worked.Value = 100.0f;
    radio.ParamModifiers.Add(worked);
    gOstrakItemConfig.Entries.Add(radio);

    OstrakItemEntity* dweller = Dweller("Marta", 0, 0);
    // Only the value is set here; KEEP_LEVEL leaves the level as it is.
    dweller->SetParameterValue(NameString("Comfort"), OstrakItemEntity::KEEP_LEVEL, 2.0f);
    OstrakGlobalState& s = gOstrakGlobalState;
    s.AddConstantGlobalItem(NameString("Radio"));
    s.AddConstantGlobalItem(NameString("Radio"));
    // A name without a configuration entry adds nothing to the result.
    s.AddConstantGlobalItem(NameString("Unknown"));
    // While the level is not initialised, adding an item only records it. That is why the Comfort
    // value is still 2 below and ApplyGlobalItemModifiers is called by hand.
    ASSERT_FALSE(gOstrakScene->IsLevelInitialised());
    EXPECT_FLOAT_EQ(dweller->GetParameterValue(NameString("Comfort")), 2.0f);  // not applied yet
    s.ApplyGlobalItemModifiers(dweller, false);
    // The Radio is there twice and counts twice: 2 + 1.5 + 1.5 = 5. With true as the second
    // argument the same 3 are taken off again.
    EXPECT_FLOAT_EQ(dweller->GetParameterValue(NameString("Comfort")), 5.0f);
    s.ApplyGlobalItemModifiers(dweller, true);
    EXPECT_FLOAT_EQ(dweller->GetParameterValue(NameString("Comfort")), 2.0f);
}

TEST_F(GlobalStateWorldTest, ShelterStatisticsAndNeeds)
{
    OstrakGlobalState& s = gOstrakGlobalState;
    // A shelter without dwellers has an overall state of 0.
    EXPECT_NE(Log([&] { s.UpdateShelterOverallState(); }).find("SHELTER OVERALL STATE = [0.000000]"),
              std::string::npos);
    OstrakItemEntity* marta = Dweller("Marta", 2, 1);
    const std::string log = Log([&] { s.UpdateShelterOverallState(); });
    // Marta's levels add up: Wounded 2 and Sick 1 give 3. The result is also kept for the last
    // day.
    EXPECT_NE(log.find("SHELTER OVERALL STATE = [3.000000]"), std::string::npos) << log;
    EXPECT_FLOAT_EQ(s.LastDayOverallState, 3.0f);

    // Level 3 is where care begins, for any one of the four needs.
    const struct
    {
        const char* need;
        int level;
        bool care;
    } cases[] = {{"Hungry", 2, false}, {"Hungry", 3, true}, {"Tired", 3, true}, {"Wounded", 4, true},
                 {"Sick", 3, true},    {"Sick", 2, false}};
    for (const auto& c : cases)
    {
        // All four needs go back to level 2, just below the limit, so the answer depends only on
        // the one that is changed next.
        for (const char* p : {"Hungry", "Tired", "Wounded", "Sick"})
            marta->SetParameterValue(NameString(p), 2, 0.0f);
        marta->SetParameterValue(NameString(c.need), c.level, 0.0f);
        EXPECT_EQ(OstrakGlobalState::NeedsCare(marta), c.care) << c.need << " " << c.level;
    }
}

// Groups follow the order of the configured primary categories. Items without a category come next
// under "Other", and categories missing from the configuration come last.
TEST_F(GlobalStateWorldTest, InventoryGroupsFollowTheCategories)
{
    // Entries and categories from earlier tests would change the groups and their order.
    gOstrakItemConfig.Clear();
    gOstrakItemConfig.PrimaryCategories.Add(NameString("Food"));
    gOstrakItemConfig.PrimaryCategories.Add(NameString("Tools"));
    gOstrakItemConfig.SecondaryCategories.Add(NameString("Fresh"));
    gOstrakItemConfig.SecondaryCategories.Add(NameString("Canned"));
    // Within Food the secondary categories keep their configured order and the names are sorted
    // inside each: Fresh gives Apple and Meat, then Canned gives Bean and Can. Saw has a secondary
    // category that is not configured and is still listed.
    const struct
    {
        const char* name;
        const char* primary;
        const char* secondary;
    } items[] = {{"Meat", "Food", "Fresh"},  {"Can", "Food", "Canned"}, {"Apple", "Food", "Fresh"},
                 {"Rock", "", ""},           {"Toy", "Fun", ""},        {"Bean", "Food", "Canned"},
                 {"Saw", "Tools", "Other"}};
    OstrakInventoryContainer inventory;
    for (const auto& item : items)
    {
        OstrakItemElementConfig entry;
        entry.Name = NameString(item.name);
        entry.PrimaryCategory = NameString(item.primary);
        entry.SecondaryCategory = NameString(item.secondary);
        gOstrakItemConfig.Entries.Add(entry);
    }
    for (const auto& item : items)
        inventory.AddItems(NameString(item.name), 1);
    OstrakInventoryGroups groups(inventory);
    std::vector<std::string> shown;
    for (int g = 0; g < groups.GetGroupCount(); ++g)
    {
        std::string line = std::string(groups.GetGroup(g).Category.GetTextSafe()) + ":";
        for (const OstrakInventoryElement* e : groups.GetGroup(g).Elements)
            line += std::string(" ") + e->Name.GetTextSafe();
        shown.push_back(line);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Food: Apple Meat Bean Can", "Tools: Saw", "Other: Rock", "Fun: Toy"}));
}

// Stores which rooms are discovered, hides them all and restores them, first in the same scene and
// then in one with a room more.
TEST_F(GlobalStateWorldTest, TheShelterRoomsComeBackWhenTheCountMatches)
{
    OstrakGlobalState& s = gOstrakGlobalState;
    DynArray<OstrakSceneRoom>& rooms = gOstrakScene->GetRooms();
    for (int i = 0; i < 4; ++i)
    {
        rooms.Add(OstrakSceneRoom());
        // Rooms 1 and 3 are discovered. An alternating pattern shows up flags that are shifted by
        // one or inverted.
        rooms[i].Discovered = i % 2 == 1;
    }
    s.CaptureShelterRoomVisibility();
    ASSERT_EQ(s.ShelterLocationState.RoomVisibilityFlags.GetBitCount(), 4u);
    for (int i = 0; i < 4; ++i)
        rooms[i].Discovered = false;
    s.RestoreShelterRoomVisibility();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(rooms[i].Discovered, i % 2 == 1) << i;
    // A scene with another room count keeps its rooms as loaded.
    rooms.Add(OstrakSceneRoom());
    // Five rooms now face four stored flags. Restoring as many as there are would uncover rooms 1
    // and 3, so all of them staying hidden shows that nothing was applied.
    for (int i = 0; i < 5; ++i)
        rooms[i].Discovered = false;
    s.RestoreShelterRoomVisibility();
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(rooms[i].Discovered) << i;
    rooms.Reset();
}

// Saves a played day to a file and has it read twice: by a script that knows the format on its
// own, and by the class itself. An error shared by the class's writer and reader would pass the
// second check but not the first.
TEST_F(GlobalStateWorldTest, APlayedDayReadsBackWithAnIndependentReader)
{
    EntityTemplateStub stub;
    ItemTemplate.GUID.Bytes[0] = 0xA1;
    // Both entities are made from this template. It has to be marked savable and be found by its
    // GUID, or the home entities could not be stored with a template.
    ItemTemplate.Savable = true;
    stub.GUID = ItemTemplate.GUID;
    stub.Template = &ItemTemplate;
    gTemplateManager.AddStubToGUIDIndex(&stub);

    OstrakGlobalState& s = gOstrakGlobalState;
    FillPack(s.GameSetup);
    s.ResetUnlockedLocations(true);
    OstrakItemEntity* chair = MakeItem("Chair", 1.0f);
    chair->GenerateGUID();
    OstrakItemEntity* marta = Dweller("Marta", 1, 0);
    marta->GenerateGUID();
    // The day counter was cleared in SetUp, so this moves it from 0 to day 1, which is read back
    // at the end.
    s.ShowDayNumberMessage(-1);
    s.SaveHomeEntities();
    // Set before the day's end, so that OnDayEnd makes the winter records for the three unlocked
    // locations.
    s.IsWinter = true;
    s.OnDayEnd();
    ASSERT_EQ(s.HomeEntities.Entitites.Size(), 2);

    const std::string root = TestSupport::MakeTempDir("playedday");
    uint32_t size = 0;
    char* bytes = s.Serialize(size);
    ASSERT_NE(bytes, nullptr);
    TestSupport::WriteFile(root + "/state.bin", std::string(bytes, size));
    // The buffer belongs to the caller and is freed once its contents are in the file.
    MemoryFree(bytes);
    int status = 0;
    const std::string out = TestSupport::RunTestScript("ostrak_global_state_reader.py", root + "/state.bin", &status);
    ASSERT_EQ(status, 0) << out;

    // The first line is the marker and the version. The entity lines are built from the records in
    // memory, in the same order, so the whole output can be compared as one text.
    std::string expected = "header deadd00d 3\nhome 0 2 0\n";
    for (const OstrakGameStateEntityState& record : s.HomeEntities.Entitites)
    {
        char line[256];
        std::string guid, templateGuid, components;
        for (int i = 0; i < 16; ++i)
        {
            char hex[3];
            std::snprintf(hex, sizeof(hex), "%02x", record.GUID.Bytes[i]);
            guid += hex;
            std::snprintf(hex, sizeof(hex), "%02x", record.TemplateGUID.Bytes[i]);
            templateGuid += hex;
        }
        // The sizes are joined with commas: components of 3 and 2 bytes would give "3,2".
        for (int i = 0; i < record.ComponentData.Size(); ++i)
            components += (i ? "," : "") + std::to_string(record.ComponentData[i].StateData.Size());
        std::snprintf(line, sizeof(line), "entity %s %s %d %u %s\n", guid.c_str(), templateGuid.c_str(),
                      record.StateData.Size(), record.Flags, components.c_str());
        expected += line;
    }
    EXPECT_EQ(out, expected);
    // The leading space marks the start of a field. The template GUID begins with A1, so it did
    // reach the file and was not left at zero.
    EXPECT_NE(out.find(" a1"), std::string::npos);

    OstrakGlobalState back;
    std::string data = TestSupport::ReadFile(root + "/state.bin");
    ASSERT_TRUE(back.Deserialize(data.data(), uint32_t(data.size())));
    EXPECT_EQ(back.CurrentDay, 1u);
    EXPECT_EQ(back.HomeEntities.Entitites.Size(), 2);
    EXPECT_EQ(back.WinterLocationsData.Size(), 3);
    TestSupport::RemoveTree(root);
    // The index holds the address of a local variable, so the entry has to go before the test
    // returns.
    gTemplateManager.RemoveStubFromGUIDIndex(&stub);
    stub.Template = nullptr;
}
