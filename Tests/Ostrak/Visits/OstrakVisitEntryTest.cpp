/*
 * Plays visits through with the sample data's settler template: visitors arrive, wait at the door,
 * are answered, and leave or take a dweller along. The fixture mounts the sample containers and
 * starts the managers, a Lua state and a scene; the tests then set the clock and call the entry's
 * methods directly in place of a running game. Results are read from the entry's state, the
 * visitors' tags and blackboards, the diary and the shelter's inventory. Nearly all of this is
 * global state, so SetUp and TearDown have to mirror each other, and a test that changes the
 * visits configuration restores it itself. The tests are built only when BRENIL_SAMPLE_DATA_DIR is
 * defined.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Core/RTTIPropertyManager.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityManager.h"
#include "LuaPackages/LuaBindings.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakComponentBase.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakDateTime.h"
#include "Ostrak/Flow/OstrakGameSetup.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"
#include "Ostrak/UI/OstrakUIPanelVisit.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakDiaryEntry.h"
#include "Support/OstrakLocationTestSupport.h"
#include "Support/SampleDataTestSupport.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"
#include "OstrakVisitsTestSupport.h"

#ifdef BRENIL_SAMPLE_DATA_DIR

namespace
{
// Answers a character's HP and guard questions and keeps the damage it gets.
class VisitProbeConfig : public OstrakComponentConfig
{
    // Goes with RTTI_IMPLEMENT_CLASS below, which stands outside the unnamed namespace.
    // RegisterProperties is empty, so the fields here are plain test data and not properties.
    RTTI_DECLARE_CLASS(VisitProbeConfig)
public:
    const char* GetClassName() const override { return "VisitProbeConfig"; }
    OstrakComponent* CreateComponent() override;

    float HP = 50.0f;
    float Guard = 2.0f;
    // Kept in the config and not in the component, so a test can read it through the pointer it
    // made without looking for the component on the character.
    std::vector<float> Damage;
};

// Stands in for a character's health. It looks its answers up in the config at every event, so a
// test can choose HP and guard freely.
class VisitProbe : public OstrakComponent
{
public:
    explicit VisitProbe(VisitProbeConfig* config) : OstrakComponent(config), Config(config)
    {
        // These are the three events that HandleEvent knows. An id handled there has to be listed
        // here as well.
        for (uint32_t id : {uint32_t(OSTRAK_EVENT_GETHP), uint32_t(OSTRAK_EVENT_GET_GUARD_MULTIPLIER),
                            uint32_t(OSTRAK_EVENT_REDUCEHP)})
            EventList.Add(id);
    }
    const char* GetClassName() const override { return "VisitProbe"; }
    void HandleEvent(OstrakComponentHost*, uint32_t id, void* data, void*) override
    {
        // The meaning of data depends on the event: a float to be filled in for the two questions,
        // a hit record to be read for the damage. Damage is noted but not taken off HP, so the
        // configured HP holds throughout.
        if (id == OSTRAK_EVENT_GETHP)
            *static_cast<float*>(data) = Config->HP;
        else if (id == OSTRAK_EVENT_GET_GUARD_MULTIPLIER)
            *static_cast<float*>(data) = Config->Guard;
        else if (id == OSTRAK_EVENT_REDUCEHP)
            Config->Damage.push_back(static_cast<OstrakHitRecord*>(data)->Damage);
    }

private:
    // Borrowed from the test's setup and never freed here; it has to outlive the component.
    VisitProbeConfig* Config;
};

// Defined after VisitProbe because making one needs the complete class.
OstrakComponent* VisitProbeConfig::CreateComponent() { return new VisitProbe(this); }
}  // namespace

RTTI_IMPLEMENT_CLASS(VisitProbeConfig, OstrakComponentConfig, "Answers the visit tests' questions")
void VisitProbeConfig::RegisterProperties(RTTIPropertyManager*) {}

namespace
{
const char* const kSettler = "Chars/Settler";

// The sample data's templates, a Lua state whose game classes do nothing, a
// game scene and a clock set by the tests.
class OstrakVisitEntryTest : public VisitsTestSupport::VisitsFixture
{
protected:
    void SetUp() override
    {
        VisitsFixture::SetUp();
        // Clock and dweller cap are process-wide and the tests overwrite them, so they are saved
        // before anything else can change them.
        SavedTime = gOstrakCurrentDateTime.Time;
        SavedCap = gOstrakMainParams.DwellerCap;
        // The containers have to be mounted before the managers start on the sample data. If
        // mounting fails, SetUp ends here and the test body is skipped, but TearDown still runs.
        ASSERT_TRUE(TestSupport::MountSampleContainers());
        TestSupport::StartSampleManagers();
        testing::internal::CaptureStderr();
        gLua.Init();
        LocationTest::OpenScriptedGameClasses("VisitAction");
        OstrakScene::Create(NameString(), NameString());
        testing::internal::GetCapturedStderr();
        gOstrakDiary.Clear();
        gOstrakItemConfig.Clear();
        // The three items that the demand, reward and gift tests count in the inventory.
        for (const char* name : {"Water", "Food", "Cigarettes"})
        {
            OstrakItemElementConfig item;
            item.Name = NameString(name);
            item.Value = 1.0f;
            gOstrakItemConfig.Entries.Add(item);
        }
        gOstrakGlobalState.Clear();
    }
    void TearDown() override
    {
        testing::internal::CaptureStderr();
        // The visits go first, while the scene, the entities and the Lua state still exist. After
        // that the order is SetUp's reversed: scene, Lua, managers, containers.
        ResetSystem();
        gOstrakGlobalState.Clear();
        gOstrakDiary.Clear();
        gEntityManager.Clear();
        OstrakScene::Destroy();
        gLua.Close();
        testing::internal::GetCapturedStderr();
        TestSupport::StopSampleManagers();
        FileSystem::UnmountAll();
        gOstrakItemConfig.Clear();
        gOstrakCurrentDateTime.Time = SavedTime;
        gOstrakMainParams.DwellerCap = SavedCap;
        VisitsFixture::TearDown();
    }

    // Sets the hour and minute and leaves the day alone. Nothing reacts until a test calls an
    // update itself.
    static void Clock(uint32_t hours, uint32_t minutes)
    {
        gOstrakCurrentDateTime.Time.Hours = hours;
        gOstrakCurrentDateTime.Time.Minutes = minutes;
    }
    static int VisitorEntries(int result)
    {
        DynArray<OstrakDiaryEntry*> entries;
        // Collecting by kind is what makes the cast below valid, since the list then holds visitor
        // entries alone. The count covers the whole test so far, because the diary is cleared in
        // SetUp and not between steps.
        gOstrakDiary.CollectEntriesOfKind(entries, 19);  // visitor entries
        int n = 0;
        for (OstrakDiaryEntry* entry : entries)
            if (int(static_cast<OstrakDiaryEntryVisitor*>(entry)->Result) == result)
                ++n;
        return n;
    }
    // A visit whose visitors stand at the door (state 2).
    template <class T = OstrakVisitEntry>
    T* AtTheDoor(const char* name, uint32_t type = OSTRAK_VISIT_QUEST)
    {
        T* entry = MakeEntry<T>(name, type);
        entry->TemplatesToSpawn.Add(NameString(kSettler));
        // Set by hand so that the clock and the spawn hour play no part. BeginVisit then takes the
        // arriving visit on to the door.
        entry->State = OSTRAK_VISIT_ARRIVING;
        Quiet([&] { entry->SpawnVisitors(); });
        entry->BeginVisit(entry->SpawnedEntities[0].Get());
        // Entries put in this list are left to the system, and the tests do not delete them. An
        // entry made with MakeEntry and never added here is deleted by its test.
        gOstrakVisitsSystem.ActiveVisits.Add(entry);
        return entry;
    }
    template <class F>
    static void Quiet(F f)
    {
        // Google Test allows one capture of stderr at a time, so Quiet must not be nested in
        // itself or in another capture. Failures inside f are still recorded.
        testing::internal::CaptureStderr();
        f();
        testing::internal::GetCapturedStderr();
    }
    static OstrakItemEntity* Adult(const char* name)
    {
        OstrakItemEntity* adult = nullptr;
        // The person is added both as an entity and as a dweller, since the escort and cap tests
        // rely on dwellers being counted.
        Quiet([&] {
            adult = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntityInGame(kSettler, nullptr, Matrix::ONE, 0));
            adult->SetName(name);
            gOstrakScene->AddEntity(adult);
            gOstrakScene->AddDweller(adult);
        });
        return adult;
    }

    OstrakTime SavedTime;
    int32_t SavedCap = 0;
};

// The number an answer leaves on the visitor's blackboard, to be compared with the table in the
// test of the answers.
uint32_t RequestResult(OstrakGameEntity* visitor)
{
    return visitor->GetBlackboard().GetNPCRequestResult(NameString("LastNPCRequestResult"))->Value;
}
}  // namespace

TEST_F(OstrakVisitEntryTest, VisitorsArriveAtTheFixedHourTaggedAndLeaveFromTheExitHour)
{
    // Both types arrive and leave alike. The one expected difference is that a trader's visitor
    // does not carry the visit action.
    for (uint32_t type : {uint32_t(OSTRAK_VISIT_QUEST), uint32_t(OSTRAK_VISIT_TRADER)})
    {
        OstrakVisitEntry* entry = MakeEntry("Caller", type);
        entry->TemplatesToSpawn.Add(NameString(kSettler));
        entry->TagsForSawnedEntities.Add(NameString("Neighbour"));
        entry->FixedSpawnHour = 14;
        entry->FixedExitHour = 18;
        gOstrakVisitsSystem.ActiveVisits.Add(entry);
        // One minute before the fixed hour nothing may appear; at 14:00 exactly the visitor has to
        // be there.
        Clock(13, 59);
        entry->Update();
        EXPECT_EQ(entry->State, uint32_t(OSTRAK_VISIT_WAITING));
        EXPECT_TRUE(entry->SpawnedEntities.IsEmpty());
        Clock(14, 0);
        Quiet([&] { entry->Update(); });
        EXPECT_EQ(entry->State, uint32_t(OSTRAK_VISIT_ARRIVING));
        ASSERT_EQ(entry->SpawnedEntities.Size(), 1);
        auto* visitor = static_cast<OstrakItemEntity*>(entry->SpawnedEntities[0].Get());
        for (const char* tag : {"Visitor", "Guest", "Neighbour"})
            EXPECT_TRUE(visitor->HasTag(tag)) << tag;
        EXPECT_FALSE(visitor->HasTag("LeaveShelter"));
        bool action = false;
        // Looks through all the actions, because the settler template may bring others; once
        // found, the flag stays true.
        for (int i = 0; i < visitor->GetActionCount(); ++i)
            action = action || std::string(visitor->GetAction(i)->GetLuaClassName()) == "VisitAction";
        EXPECT_EQ(action, type != OSTRAK_VISIT_TRADER);

        Clock(18, 0);
        // Updated twice on purpose. The tags are then counted, because HasTag could not tell one
        // "LeaveShelter" from two.
        entry->Update();
        entry->Update();
        int leave = 0;
        for (int i = 0; i < visitor->GetTagCount(); ++i)
            leave += visitor->GetTag(i) == NameString("LeaveShelter");
        EXPECT_EQ(leave, 1);
    }
}

TEST_F(OstrakVisitEntryTest, AVisitEndsWhenItsVisitorsAreGoneAndADayEndCountsTheIgnoredOnes)
{
    OstrakVisitEntry* door = AtTheDoor("Door");
    EXPECT_EQ(door->State, uint32_t(OSTRAK_VISIT_AT_DOOR));
    Quiet([&] { gOstrakScene->RemoveEntity(door->SpawnedEntities[0].Get()); });
    Clock(12, 0);
    Quiet([&] { door->Update(); });
    // The result is checked after a second update, and the count of 1 shows that the failed visit
    // is not entered in the diary twice.
    Quiet([&] { door->Update(); });
    EXPECT_EQ(door->State, uint32_t(OSTRAK_VISIT_FINISHED));
    EXPECT_EQ(VisitorEntries(OSTRAK_VISIT_RESULT_FAILED), 1);

    OstrakVisitEntry* ignored = MakeEntry("Ignored", OSTRAK_VISIT_QUEST);
    ignored->TemplatesToSpawn.Add(NameString(kSettler));
    ignored->FixedSpawnHour = 9;
    // The clock still stands at 12:00 and the spawn hour is 9, so an hour already past also brings
    // the visitors.
    Quiet([&] { ignored->Update(); });
    ASSERT_EQ(ignored->State, uint32_t(OSTRAK_VISIT_ARRIVING));
    // Nobody began this visit, so the end of the day makes it missed and ignored, not failed, and
    // takes its visitors away.
    Quiet([&] { ignored->OnDayEnd(); });
    EXPECT_EQ(ignored->State, uint32_t(OSTRAK_VISIT_FINISHED));
    EXPECT_TRUE(ignored->Missed);
    EXPECT_EQ(VisitorEntries(OSTRAK_VISIT_RESULT_IGNORED), 1);
    EXPECT_TRUE(ignored->SpawnedEntities.IsEmpty());
    // Never added to ActiveVisits, so it belongs to this test.
    delete ignored;
}

TEST_F(OstrakVisitEntryTest, AnswersWriteTheVisitorsBlackboard)
{
    // Each row gives the answer, the number written to the blackboard and the state afterwards.
    // Waiting and exiting leave the visitors at the door; accepting and not being able to help
    // finish the visit.
    const struct
    {
        void (OstrakVisitEntry::*Answer)();
        uint32_t Result;
        uint32_t State;
    } cases[] = {
        {&OstrakVisitEntry::OnAccept, 1, OSTRAK_VISIT_FINISHED}, {&OstrakVisitEntry::OnWait, 2, OSTRAK_VISIT_AT_DOOR},
        {&OstrakVisitEntry::OnExit, 0, OSTRAK_VISIT_AT_DOOR},    {&OstrakVisitEntry::OnCantHelp, 3, OSTRAK_VISIT_FINISHED},
        {&OstrakVisitEntry::OnPostpone, 5, OSTRAK_VISIT_POSTPONED},
    };
    for (const auto& c : cases)
    {
        // A new visit for every row, because an answer may finish or postpone it.
        OstrakVisitEntry* entry = AtTheDoor("Asker");
        OstrakGameEntity* visitor = entry->SpawnedEntities[0].Get();
        // Another entity is not this visit's visitor: nothing happens.
        entry->OnVisitAction(nullptr, nullptr);
        EXPECT_EQ(entry->Visitor.Get(), nullptr);
        // This call makes the entity the current visitor and records that a request is open, which
        // the checks before the answer confirm. The answers write to that visitor's blackboard.
        entry->OnVisitAction(visitor, nullptr);
        AIBlackboard& board = visitor->GetBlackboard();
        EXPECT_EQ(board.GetNPCRequestState(NameString("LastNPCRequestState"))->State, 1);
        EXPECT_TRUE(board.GetBool(NameString("WasNPCRequest"), false));
        // The brackets around entry->*c.Answer are needed, as the call would otherwise bind before
        // the member pointer.
        Quiet([&] { (entry->*c.Answer)(); });
        EXPECT_EQ(RequestResult(visitor), c.Result);
        EXPECT_EQ(board.GetNPCRequestState(NameString("LastNPCRequestState"))->Fresh, 1);
        EXPECT_EQ(entry->State, c.State);
    }
    // The visitor gone before the answer: nothing is written anywhere.
    OstrakVisitEntry* gone = AtTheDoor("Gone");
    gone->OnVisitAction(gone->SpawnedEntities[0].Get(), nullptr);
    // The entry's pointer to its visitor becomes null once the entity is removed, so OnWait has to
    // cope with having no blackboard to write to.
    Quiet([&] { gOstrakScene->RemoveEntity(gone->SpawnedEntities[0].Get()); });
    Quiet([&] { gone->OnWait(); });
    EXPECT_EQ(gone->Visitor.Get(), nullptr);
}

TEST_F(OstrakVisitEntryTest, ADemandTakesTheFirstPayableSetOrOffersTheCantButtons)
{
    // One Water and one Food: too little for the first set, which wants two Water, and just enough
    // for the second, which wants one Food. The payable set is therefore index 1.
    Quiet([] {
        gOstrakGlobalState.GlobalInventory.AddItems(NameString("Water"), 1);
        gOstrakGlobalState.GlobalInventory.AddItems(NameString("Food"), 1);
    });
    auto* entry = AtTheDoor<OstrakDemandItemsVisitEntry>("Demand");
    entry->Demands.Resize(2);
    entry->Demands[0].Items.Add(OstrakSimpleItemListEntry(NameString("Water"), 2));
    entry->Demands[1].Items.Add(OstrakSimpleItemListEntry(NameString("Food"), 1));
    entry->Reward.Add(OstrakSimpleItemListEntry(NameString("Cigarettes"), 3));
    EXPECT_EQ(entry->FindPayableDemandSet(), 1);
    DynArray<OstrakSimpleItemListEntry> offered;
    // The offer shows the set that would be taken, so it names Food and not the Water of the first
    // set.
    entry->GetOfferedItems(offered);
    ASSERT_EQ(offered.Size(), 1);
    EXPECT_STREQ(offered[0].Name.GetText(), "Food");
    DynArray<char> buttons;
    OstrakVisitButtonSetName(*entry, buttons);
    EXPECT_STREQ(buttons.GetData(), "BUTTONS_NORMAL");
    Quiet([&] { entry->OnAccept(); });
    OstrakInventoryContainer& shelter = gOstrakGlobalState.GlobalInventory;
    // Food goes from 1 to 0, while Water stays at 1 because the unpayable set must not be taken
    // even in part.
    EXPECT_EQ(shelter.GetItemCount(NameString("Food")), 0);
    EXPECT_EQ(shelter.GetItemCount(NameString("Water")), 1);
    const int cigarettes = shelter.FindElementIndex(NameString("Cigarettes"), false);
    // Cigarettes were not in stock before, so the reward has to create the item's place in the
    // inventory as well as its count of 3.
    ASSERT_GE(cigarettes, 0);
    EXPECT_EQ(shelter.GetItemCount(NameString("Cigarettes")), 3);
    EXPECT_EQ(entry->State, uint32_t(OSTRAK_VISIT_FINISHED));

    // Nothing payable now: the button set follows alms mode; OK changes nothing.
    auto* broke = AtTheDoor<OstrakDemandItemsVisitEntry>("Broke");
    // The Food was spent above, so this demand cannot be met.
    broke->Demands.Resize(1);
    broke->Demands[0].Items.Add(OstrakSimpleItemListEntry(NameString("Food"), 1));
    // With postponing allowed, a new demand in alms mode gets the "can't help" set with a postpone
    // button. Turning alms mode off changes the wording to "can't pay", and a visit already
    // postponed loses the postpone button.
    broke->CanBePostponed = true;
    OstrakVisitButtonSetName(*broke, buttons);
    EXPECT_STREQ(buttons.GetData(), "BUTTONS_CANTHELPPOSTPONE");
    broke->AlmsMode = false;
    OstrakVisitButtonSetName(*broke, buttons);
    EXPECT_STREQ(buttons.GetData(), "BUTTONS_CANTPAYPOSTPONE");
    broke->Postponed = true;
    OstrakVisitButtonSetName(*broke, buttons);
    EXPECT_STREQ(buttons.GetData(), "BUTTONS_CANTPAY");
    Quiet([&] { broke->OnAccept(); });
    EXPECT_EQ(broke->State, uint32_t(OSTRAK_VISIT_AT_DOOR));
    // Still the 3 from the first demand: an unpaid accept gives nothing and leaves the visitors at
    // the door.
    EXPECT_EQ(shelter.GetItemCount(NameString("Cigarettes")), 3);
}

TEST_F(OstrakVisitEntryTest, ADwellerLeavesWithTheVisitorAndComesBackWithRewards)
{
    auto* entry = AtTheDoor<OstrakSniperVisitEntry>("Escort");
    entry->BackAfterDays = 2;
    // A negative chance lies below any draw, so the outcome does not hang on the random numbers.
    entry->ChanceOfKillBySniper = -1.0f;  // never shot
    OstrakItemPoolItemEntry pool;
    pool.Name = NameString("Water");
    // Equal bounds fix the drawn quantity at 2, which is the Water count checked at the end.
    pool.MinQuantity = 2;
    pool.MaxQuantity = 2;
    entry->Reward.Add(pool);
    OstrakItemEntity* first = Adult("Ann");
    // One adult: the visit cannot be helped, accepting does nothing.
    EXPECT_FALSE(entry->CanBeHelped());
    // The second argument is the dweller who talks to the visitor, and this is the one who leaves
    // when the visit is accepted.
    entry->OnVisitAction(entry->SpawnedEntities[0].Get(), first);
    Quiet([&] { entry->OnAccept(); });
    EXPECT_EQ(entry->State, uint32_t(OSTRAK_VISIT_AT_DOOR));
    EXPECT_FALSE(entry->IsHoldingCharacter());

    Adult("Bob");
    EXPECT_TRUE(entry->CanBeHelped());
    // Taken before accepting, because the dweller then leaves the shelter. From here on the test
    // goes by the GUID and does not use the old pointer again.
    const SimpleGUID guid = first->GetGUID();
    Quiet([&] { entry->OnAccept(); });
    EXPECT_EQ(entry->State, uint32_t(OSTRAK_VISIT_AWAY));
    EXPECT_TRUE(entry->IsHoldingCharacter());
    EXPECT_TRUE(entry->HoldsCharacter(guid));
    EXPECT_EQ(gOstrakVisitsSystem.CountVisitsHoldingCharacters(), 1u);
    // Success is entered on departure, not when the dweller comes back.
    EXPECT_EQ(VisitorEntries(OSTRAK_VISIT_RESULT_SUCCEEDED), 1);
    // The end of a day finishes a visit still at the door stage, but one that holds a dweller has
    // to outlast it.
    Quiet([&] { entry->OnDayEnd(); });
    EXPECT_EQ(entry->State, uint32_t(OSTRAK_VISIT_AWAY));

    // BackAfterDays is 2: the first morning leaves the dweller away, and the second brings the
    // return, the diary entry and the reward.
    Quiet([&] { entry->OnDayBegin(); });
    EXPECT_EQ(entry->State, uint32_t(OSTRAK_VISIT_AWAY));
    Quiet([&] { entry->OnDayBegin(); });
    EXPECT_EQ(entry->State, uint32_t(OSTRAK_VISIT_FINISHED));
    EXPECT_FALSE(entry->IsHoldingCharacter());
    EXPECT_NE(gEntityManager.FindEntityByGUID(guid), nullptr);
    DynArray<OstrakDiaryEntry*> returns;
    gOstrakDiary.CollectEntriesOfKind(returns, 24);  // returns from a visit
    EXPECT_EQ(returns.Size(), 1);
    EXPECT_EQ(gOstrakGlobalState.GlobalInventory.GetItemCount(NameString("Water")), 2);
}

TEST_F(OstrakVisitEntryTest, WoundsAreDrawnShieldedByTheGuardAndKillAtFullHP)
{
    auto* entry = MakeEntry<OstrakWoundsVisitEntry>("Fighter", OSTRAK_VISIT_QUEST);
    // Equal bounds make the draw exactly 40. The expected results fit 40 - SubWounds * Guard, not
    // below 0: 40 - 30 * 2 gives 0 damage, 40 - 30 * 1 = 10 kills at 10 HP, 40 - 0 gives 40 damage
    // at 50 HP, and the same 40 kills at 40 HP.
    entry->MinWounds = 40;
    entry->MaxWounds = 40;
    entry->SubWounds = 30;
    const struct
    {
        float HP;
        float Guard;
        int Sub;
        bool Dies;
        float Damage;
    } cases[] = {{50.0f, 2.0f, 30, false, 0.0f}, {10.0f, 1.0f, 30, true, 0.0f}, {50.0f, 0.0f, 0, false, 40.0f},
                 {40.0f, -1.0f, 0, true, 0.0f}};
    for (const auto& c : cases)
    {
        auto* probe = new VisitProbeConfig();
        probe->HP = c.HP;
        probe->Guard = c.Guard;
        OstrakItemEntity* character = nullptr;
        Quiet([&] {
            character =
                static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(kSettler, nullptr, Matrix::ONE, 0));
            // The character is created without being initialised, so the probe can be added first.
            // Its component then comes to life together with the template's own.
            character->AdditionalComponents.Add(probe);
            gEntityManager.InitEntityInGame(character);
            gOstrakScene->AddEntity(character);
        });
        entry->SubWounds = c.Sub;
        // Set by hand to skip the departure and the days away; what is tested is the return alone.
        entry->ReturningCharacter = character;
        Quiet([&] { entry->OnCharacterReturned(); });
        EXPECT_EQ(character->IsDead(), c.Dies) << c.HP << " " << c.Guard;
        if (!c.Dies)
        {
            // A survivor gets exactly one damage event, even when the guard brings it down to 0. A
            // character who dies gets none, as the empty list in the other branch shows.
            ASSERT_EQ(probe->Damage.size(), 1u);
            EXPECT_EQ(probe->Damage[0], c.Damage);
        }
        else
            EXPECT_TRUE(probe->Damage.empty());
    }
    delete entry;
}

TEST_F(OstrakVisitEntryTest, JoiningVisitorsGetAnInitialStateAndTheCapHoldsThemBack)
{
    OstrakVisitsSystemConfig& config = gOstrakVisitsSystemConfig;
    const uint32_t savedDepression = config.DefaultDepression;
    // Differs from the 50 in the "Depressed" variant, so the check below can tell which of the two
    // was written last.
    config.DefaultDepression = 7;
    OstrakJoiningDwellerInitialStateEntry state;
    state.DayFrom = -1;
    state.DayTo = -1;
    state.Variants.Resize(3);
    // {"Wounded" 0}, {"Sick" 0.4}, {"Depressed" 50}, each with its number.
    const char* names[] = {"Wounded", "Sick", "Depressed"};
    const float values[] = {0.0f, 0.4f, 50.0f};
    for (int v = 0; v < 3; ++v)
    {
        OstrakJoiningDwellerInitialStateVariantParamEntry param;
        param.Param = NameString(names[v]);
        param.ParamValue = values[v];
        state.Variants[v].Params.Add(param);
        // A marker with the variant's own number, so the test can read back which variant each
        // newcomer was given.
        param.Param = NameString("Variant");
        param.ParamValue = float(v);
        state.Variants[v].Params.Add(param);
    }
    config.JoiningDwellersInitialStates.Add(state);

    auto* entry = MakeEntry<OstrakJoiningDwellerVisitEntry>("Newcomers", OSTRAK_VISIT_DWELLER);
    for (int i = 0; i < 4; ++i)
        entry->TemplatesToSpawn.Add(NameString(kSettler));
    // Spawning already applies the initial states once, with draws the test cannot predict.
    Quiet([&] { entry->SpawnVisitors(); });
    ASSERT_EQ(entry->SpawnedEntities.Size(), 4);
    // The variant of each newcomer is the C library's rand modulo 3 (the
    // creation of entities draws too, so the states are applied again from
    // a known seed).
    entry->JoinsHurt = false;
    // Nothing that draws from rand may come between this line and ApplyInitialStates, or the
    // choices no longer match the model.
    std::srand(41);
    int status = -1;
    // The script gets the seed 41, the three variants and the four newcomers, and its output holds
    // the variants to be expected in order.
    const std::string model = TestSupport::RunTestScript("ostrak_visits_writer.py", "rand 41 3 4", &status);
    ASSERT_EQ(status, 0) << model;
    Quiet([&] { entry->ApplyInitialStates(); });
    std::string chosen;
    for (const SafePointer<OstrakGameEntity>& spawned : entry->SpawnedEntities)
    {
        auto* item = static_cast<OstrakItemEntity*>(spawned.Get());
        // The choices are gathered as a string of digits, one for each newcomer in spawn order.
        chosen += char('0' + int(item->GetParameterValue(NameString("Variant"))));
        EXPECT_EQ(item->GetParameterValue(NameString("Depressed")), 7.0f);  // the default, after the variant
    }
    std::string expected;
    // Keeps the digits 0 to 2 and drops whatever separates them in the script's output.
    for (char c : model)
        if (c >= '0' && c <= '2')
            expected += c;
    EXPECT_EQ(chosen, expected);
    // Only the "Sick" 0.4 variant marks the visit hurt.
    const bool hurt = expected.find('1') != std::string::npos;
    EXPECT_EQ(entry->JoinsHurt, hurt);

    // The cap: dwellers present reach it.
    gOstrakMainParams.DwellerCap = 1;
    // Four newcomers are already in the scene, yet the visit is available under a cap of 1:
    // visitors do not count as dwellers until they join.
    EXPECT_TRUE(entry->IsAvailable());
    Adult("Ann");
    EXPECT_FALSE(entry->IsAvailable());
    // TearDown restores the cap but not this configuration, so it is put back here.
    config.DefaultDepression = savedDepression;
    config.JoiningDwellersInitialStates.Reset();
    // Ending the day removes the spawned visitors before the entry that refers to them is deleted.
    Quiet([&] { entry->OnDayEnd(); });
    delete entry;
}

TEST_F(OstrakVisitEntryTest, AcceptingTheEndOfTheWarEndsTheGameByEscape)
{
    const bool escaped = gOstrakGlobalState.Escaped;
    auto* entry = AtTheDoor<OstrakEndWarVisitEntry>("Ceasefire");
    // The log is kept here and not thrown away as in Quiet, because the kind of ending is read
    // from its text.
    const std::string log = TestSupport::Stderr([&] { entry->OnAccept(); });
    EXPECT_NE(log.find("End game: Escape"), std::string::npos);
    EXPECT_TRUE(gOstrakGlobalState.Escaped);
    // The ending takes the place of the usual bookkeeping, so no succeeded visit is entered in the
    // diary.
    EXPECT_EQ(VisitorEntries(OSTRAK_VISIT_RESULT_SUCCEEDED), 0);
    gOstrakGlobalState.Escaped = escaped;
}

TEST_F(OstrakVisitEntryTest, TheSampleConfigurationBringsASettlerOnDayOne)
{
    OstrakVisitsSystemConfig& config = gOstrakVisitsSystemConfig;
    const uint32_t savedDepression = config.DefaultDepression;
    // A failed ASSERT leaves the lambda alone; the test goes on to the size check below, which
    // then ends it.
    Quiet([&] { ASSERT_EQ(config.Load(), 1); });
    ASSERT_EQ(config.VisitTypes.Size(), 4);
    EXPECT_EQ(config.GetVisitTypeInfo(OSTRAK_VISIT_DWELLER)->Priority, 3u);
    // Shows that loading made the type info as its derived class and not merely as the base.
    EXPECT_NE(dynamic_cast<OstrakVisitTypeDwellerJoinInfo*>(config.GetVisitTypeInfo(OSTRAK_VISIT_DWELLER)), nullptr);
    ASSERT_NE(config.FindVisitGroup(NameString("SampleVisits")), nullptr);

    OstrakGameSetup setup;
    setup.VisitsGroupName = NameString("SampleVisits");
    Quiet([&] { gOstrakVisitsSystem.Init(setup); });
    EXPECT_EQ(gOstrakVisitsSystem.Visits.Size(), 3);
    // The day has to be set before OnDayBegin, which picks the visits for the current day. Of the
    // three loaded, one is due on day 1.
    gOstrakGlobalState.CurrentDay = 1;
    Quiet([] { gOstrakVisitsSystem.OnDayBegin(); });
    EXPECT_EQ(ActiveNames(), std::vector<std::string>({"SettlerAtTheDoor"}));
    Clock(7, 0);
    // At 7:00 the update brings the settler, who carries "VisitWaitingForBegin" until BeginVisit
    // takes the tag away and moves the visit to the door.
    Quiet([] { gOstrakVisitsSystem.UpdateVisitNotification(); });
    OstrakVisitEntry* settler = gOstrakVisitsSystem.ActiveVisits[0];
    ASSERT_EQ(settler->SpawnedEntities.Size(), 1);
    EXPECT_TRUE(settler->SpawnedEntities[0].Get()->HasTag("VisitWaitingForBegin"));
    gOstrakVisitsSystem.BeginVisit(settler->SpawnedEntities[0].Get());
    EXPECT_EQ(settler->State, uint32_t(OSTRAK_VISIT_AT_DOOR));
    EXPECT_FALSE(settler->SpawnedEntities[0].Get()->HasTag("VisitWaitingForBegin"));
    Quiet([&] { settler->OnAccept(); });
    EXPECT_EQ(gOstrakGlobalState.GlobalInventory.GetItemCount(NameString("Water")), 3);
    // A finished visit is taken out of ActiveVisits here, so settler must not be used after this
    // call.
    Quiet([] { gOstrakVisitsSystem.ProcessActiveVisits(); });
    EXPECT_TRUE(gOstrakVisitsSystem.ActiveVisits.IsEmpty());
    // Loading replaced values in the global configuration, so these two are set back for the tests
    // that follow.
    config.DefaultDepression = savedDepression;
    config.DebugMode = false;
}

#endif
