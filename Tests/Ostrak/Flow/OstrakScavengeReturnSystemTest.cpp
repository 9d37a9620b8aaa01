// The scavenge return system: the late-return delay drawn from the shared
// random words, the safe-return volume, the shared delay, the loot
// accounting, the empty table, the remark thresholds and the table's
// compact form (with the record and inventory copies it relies on).
#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Data/OstrakScavengeReturnConfig.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakScavengeReturnSystem.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakDiaryEntry.h"
#include "Support/OstrakLocationTestSupport.h"

namespace
{
// Answers OSTRAK_EVENT_ISINRANGE (when InRange) and counts
// OSTRAK_EVENT_BACKFROMSCAVENGE.
class ReturnProbeConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(ReturnProbeConfig)
public:
    const char* GetClassName() const override { return "ReturnProbeConfig"; }
    // Defined further down, after ReturnProbe, because creating one needs the complete class.
    OstrakComponent* CreateComponent() override;
    // The probe reads this through its config pointer when the event arrives, so a test can still
    // change it after the component has been created.
    bool InRange = false;
};

// One counter for all probes, set back to 0 in SetUp, so it counts events over a whole test and
// not per dweller.
int gBackFromScavenge = 0;

class ReturnProbe : public OstrakComponent
{
public:
    // The config is kept as a plain pointer and not owned, so it must outlive the component. Both
    // events HandleEvent deals with are entered in the event list here.
    explicit ReturnProbe(ReturnProbeConfig* config) : OstrakComponent(config), Config(config)
    {
        EventList.Add(OSTRAK_EVENT_ISINRANGE);
        EventList.Add(OSTRAK_EVENT_BACKFROMSCAVENGE);
    }
    const char* GetClassName() const override { return "ReturnProbe"; }
    // The answer is only ever set to true, never back to false, so a probe that is not in range
    // cannot undo the yes of another component asked with the same query.
    void HandleEvent(OstrakComponentHost*, uint32_t id, void* data, void*) override
    {
        // The id is tested before the cast because `data` points to an OstrakIsInRangeQuery for
        // this event. An event with any other id passes through without effect.
        if (id == OSTRAK_EVENT_ISINRANGE && Config->InRange)
            static_cast<OstrakIsInRangeQuery*>(data)->InRange = true;
        else if (id == OSTRAK_EVENT_BACKFROMSCAVENGE)
            ++gBackFromScavenge;
    }

private:
    ReturnProbeConfig* Config;
};

OstrakComponent* ReturnProbeConfig::CreateComponent() { return new ReturnProbe(this); }

class OstrakScavengeReturnSystemTest : public LocationTest::SceneFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first; the values set below are laid over what it prepares.
        LocationTest::SceneFixture::SetUp();
        // Process-wide parameters, kept here so that TearDown can put them back for later tests.
        SavedMin = gOstrakMainParams.ScavengeReturnInDaysMin;
        SavedMax = gOstrakMainParams.ScavengeReturnInDaysMax;
        gOstrakMainParams.ScavengeReturnInDaysMin = 0.2f;
        gOstrakMainParams.ScavengeReturnInDaysMax = 0.6f;
        // Return times are counted in days from this value, which is where the 4.0 in the checks
        // below comes from.
        gOstrakGlobalState.CurrentDay = 4;
        gBackFromScavenge = 0;
        // The diary's entries are counted from none: an earlier test's go.
        gOstrakDiary.Clear();
        AddItem("Bandages", 2.0f, 4);
        AddItem("Scrap", 1.0f, 0);  // a stack size of 0
    }
    void TearDown() override
    {
        // The records and diary entries made by the test are dropped before the base fixture tears
        // down its part.
        gOstrakScavengeReturnSystem.Reset();
        gOstrakDiary.Clear();
        gOstrakMainParams.ScavengeReturnInDaysMin = SavedMin;
        gOstrakMainParams.ScavengeReturnInDaysMax = SavedMax;
        LocationTest::SceneFixture::TearDown();
    }
    static void AddItem(const char* name, float value, uint32_t stackSize)
    {
        OstrakItemElementConfig item;
        item.Name = NameString(name);
        item.Value = value;
        item.StackSize = stackSize;
        gOstrakItemConfig.Entries.Add(item);
    }
    // Makes an item, turns it into a dweller of the scene and registers it as a scavenger, so it
    // has a record in the return table as soon as this returns.
    OstrakItemEntity* MakeDweller(const char* name, float x, ReturnProbeConfig* probe = nullptr)
    {
        OstrakItemEntity* dweller = MakeItem(name, x);
        if (probe)
        {
            // The probe is entered in the entity's component configs and also created by hand as a
            // live component, since the entity and its host already exist at this point.
            dweller->AdditionalComponents.Add(probe);
            dweller->GetHost().AddComponent(probe->CreateComponent());
        }
        // OR keeps the group bits MakeItem has given the entity.
        dweller->SetGroup(dweller->GetGroup() | OSTRAK_GROUP_DWELLER);
        gOstrakScene->AddDweller(dweller);
        gOstrakScavengeReturnSystem.RegisterScavenger(dweller);
        return dweller;
    }
    // Searches by GUID because a record's index is not stable: OnLeaveLocation orders the table by
    // return time. The pointer leads into the table and holds until the table next changes; null
    // means the entity has no record.
    const OstrakScavengerData* RecordOf(const Entity* entity)
    {
        for (int i = 0; i < gOstrakScavengeReturnSystem.GetCount(); ++i)
            if (gOstrakScavengeReturnSystem.GetRecord(i).EntityGUID == entity->GetGUID())
                return &gOstrakScavengeReturnSystem.GetRecord(i);
        return nullptr;
    }

    float SavedMin = 0.0f;
    float SavedMax = 0.0f;
};
}  // namespace

RTTI_IMPLEMENT_CLASS(ReturnProbeConfig, OstrakComponentConfig, "Answers the return tests' events")
void ReturnProbeConfig::RegisterProperties(RTTIPropertyManager*) {}

TEST_F(OstrakScavengeReturnSystemTest, TheLateDelayRunsFromTheDrawAndIsSharedOutsideTheSafeVolume)
{
    OstrakItemEntity* a = MakeDweller("A", 0.0f);
    OstrakItemEntity* b = MakeDweller("B", 10.0f);
    OstrakItemEntity* safe = MakeDweller("Safe", 20.0f);
    // Made with MakeItem, so it gets no record of its own. Its box reaches 1 to each side of x =
    // 20, from 19 to 21, which takes in the dweller at 20 and leaves out those at 0 and 10.
    OstrakItemEntity* volume = MakeItem("SafeReturnTrigger", 20.0f);
    volume->SetLocalBoundingBox(BoundingBox4(Vector(-1, -1, -1, 1), Vector(1, 1, 1, 1)));

    const struct
    {
        uint32_t Lcg;
        float Delay;
    } draws[] = {{0u, 1.56f}, {0xFFFF0000u, 1.24f}};  // u = 0 and u just below 1
    for (const auto& draw : draws)
    {
        // Setting the words before the call makes the draw repeatable. The same three records
        // serve both rounds, and each call gives them new return times.
        Seed(draw.Lcg, 1, 2);
        EXPECT_TRUE(gOstrakScavengeReturnSystem.OnLeaveLocation(true));
        // The first word is advanced once: from 0 it becomes 2531011. A draw per dweller would
        // have moved it on again. The unsigned product wraps at 32 bits, as the generator's own
        // step does.
        EXPECT_EQ(gRandomSeed.Words[0], draw.Lcg * 214013u + 2531011u);  // one draw for the night
        // With the range 0.2 to 0.6, the low draw gives 4 + 1.56 = 5.56 and the high one 4 + 1.24
        // = 5.24, so a higher draw means an earlier return. The tolerance allows for float
        // rounding.
        EXPECT_NEAR(RecordOf(a)->ReturnTime, 4.0f + draw.Delay, 1e-4f);
        // Exact equality, because both dwellers get the same computed value and not one each.
        EXPECT_EQ(RecordOf(a)->ReturnTime, RecordOf(b)->ReturnTime);
        EXPECT_TRUE(RecordOf(a)->DelayedReturn);
        // Inside the volume: back at the next day begin.
        EXPECT_EQ(RecordOf(safe)->ReturnTime, 4.0f);
        EXPECT_FALSE(RecordOf(safe)->DelayedReturn);
        // This dweller was registered last but now comes first: its 4.0 lies before the 5.56 or
        // 5.24 of the others.
        EXPECT_EQ(gOstrakScavengeReturnSystem.GetRecord(0).EntityGUID, safe->GetGUID());
        // The delay is the first record's return time less the current day, here 4.0 - 4 = 0.
        EXPECT_NEAR(gOstrakScavengeReturnSystem.GetEarliestReturnDelay(), 0.0f, 1e-6f);
    }

    // On time: nobody late, no draw.
    Seed(77u, 1, 2);
    EXPECT_FALSE(gOstrakScavengeReturnSystem.OnLeaveLocation(false));
    EXPECT_EQ(gRandomSeed.Words[0], 77u);
    // In the round before, this dweller was due at 5.24; leaving on time replaces that with the
    // current day.
    EXPECT_EQ(RecordOf(b)->ReturnTime, 4.0f);
}

// Seen only by an enemy that has the dweller in range: the same enemy out
// of range, or a character in range that is no enemy, leaves it unseen.
TEST_F(OstrakScavengeReturnSystemTest, AnEnemyWithTheDwellerInRangeMarksItSeen)
{
    const struct
    {
        const char* Name;
        bool InRange;
        bool Enemy;
        bool Seen;
    } cases[] = {
        // The seeing one last: the others stay in the scene for the later cases.
        {"enemy out of range", false, true, false},
        {"friend in range", true, false, false},
        {"enemy in range", true, true, true},
    };
    for (const auto& c : cases)
    {
        OstrakItemEntity* watched = MakeDweller("Watched", 0.0f);
        ReturnProbeConfig* sees = new ReturnProbeConfig();
        // The probe answers from this flag and not from any distance, so the 5 units between the
        // two entities do not decide the case.
        sees->InRange = c.InRange;
        OstrakGameEntity* other = MakeCharacter("Other", 5.0f);
        if (c.Enemy)
            other->SetGroup(other->GetGroup() | OSTRAK_GROUP_ENEMY);
        other->AdditionalComponents.Add(sees);
        other->GetHost().AddComponent(sees->CreateComponent());
        // Leaving on time is enough: whether a dweller was seen is recorded apart from any delay.
        gOstrakScavengeReturnSystem.OnLeaveLocation(false);
        // RecordOf may return null, so this must hold before the next line reads through the
        // pointer.
        ASSERT_NE(RecordOf(watched), nullptr) << c.Name;
        EXPECT_EQ(RecordOf(watched)->SeenByEnemies, c.Seen) << c.Name;
        // Empties the table between cases. The entities stay in the scene, but neither an enemy
        // out of range nor a friend in range can mark the next dweller as seen.
        gOstrakScavengeReturnSystem.Reset();
    }
}

TEST_F(OstrakScavengeReturnSystemTest, AnEmptyTableReturnsNobodyAndTellsNobody)
{
    ReturnProbeConfig* listener = new ReturnProbeConfig();
    MakeDweller("Home", 0.0f, listener);
    // MakeDweller has registered the dweller, so the table is emptied again while the dweller and
    // its listener stay in the scene. The zero count below therefore means that no event was sent,
    // not that nobody was there to hear it.
    gOstrakScavengeReturnSystem.Reset();
    // FLT_MAX stands for nobody away, so a comparison for the earliest return can use it as it is.
    EXPECT_EQ(gOstrakScavengeReturnSystem.GetEarliestReturnDelay(), FLT_MAX);
    EXPECT_EQ(gOstrakScavengeReturnSystem.OnDayBegin(true, false, 0.0f), nullptr);
    EXPECT_EQ(gBackFromScavenge, 0);
    EXPECT_EQ(gOstrakDiary.GetEntryCount(), 0);
    EXPECT_EQ(gOstrakScavengeReturnSystem.RecallFirstScavenger(), nullptr);
}

TEST_F(OstrakScavengeReturnSystemTest, ADwellerWithoutAHomeRecordIsReportedKilledAndEveryoneHearsIt)
{
    ReturnProbeConfig* listener = new ReturnProbeConfig();
    MakeDweller("Lost", 0.0f, listener);  // registered, but no home entity state
    gOstrakScavengeReturnSystem.OnLeaveLocation(false);
    // Leaving the location does not remove the record; the dweller counts as scavenging until a
    // day begin deals with it.
    EXPECT_TRUE(gOstrakScavengeReturnSystem.IsScavenging(gOstrakScavengeReturnSystem.GetRecord(0).EntityGUID));
    // The record is due at 4.0 on day 4, but no home entity has its GUID, so there is nothing to
    // rebuild and no entity to return.
    EXPECT_EQ(gOstrakScavengeReturnSystem.OnDayBegin(true, false, 0.0f), nullptr);
    // The record goes even though nobody came back; otherwise the same death would be reported
    // again at the next day begin.
    EXPECT_EQ(gOstrakScavengeReturnSystem.GetCount(), 0);
    EXPECT_EQ(gBackFromScavenge, 1);
    ASSERT_EQ(gOstrakDiary.GetEntryCount(), 1);
    EXPECT_EQ(gOstrakDiary.GetEntry(0)->GetKind(), int(OSTRAK_DIARY_DWELLERDIED));
    EXPECT_EQ(gOstrakDiary.GetEntry(0)->Flags, 20u);
}

TEST_F(OstrakScavengeReturnSystemTest, LootIsWhatCameBackBeyondWhatWentOutAndAllGoesToTheShelter)
{
    OstrakItemEntity* dweller = MakeItem("Dweller", 0.0f);
    dweller->AddItemsToContainer(NameString("Bandages"), 3);
    dweller->AddItemsToContainer(NameString("Can"), 2);
    gOstrakScavengeReturnSystem.RegisterScavenger(dweller);
    // A reference into the table, good as long as nobody else is registered or removed;
    // AccountLoot below fills in its loot.
    OstrakScavengerData& record = gOstrakScavengeReturnSystem.GetRecord(0);
    // Registering takes a snapshot of what the dweller carries. The loot is later worked out
    // against this, so it has to happen before the equipment changes.
    EXPECT_EQ(Contents(record.InitialEquipment), "Bandagesx3,Canx2");

    // Back with 5 bandages and no cans.
    dweller->EquipmentContainer.Elements.Reset();
    dweller->AddItemsToContainer(NameString("Bandages"), 5);
    // One unit already in the shelter shows that the returned items are added to the stock and do
    // not replace it.
    gOstrakGlobalState.GlobalInventory.AddItems(NameString("Bandages"), 1);
    OstrakScavengeReturnSystem::AccountLoot(dweller, record);
    // Bandages: 5 back less 3 taken makes 2. Cans: 0 back against 2 taken gives no entry at all,
    // not a negative count.
    ASSERT_EQ(record.Loot.Size(), 1);
    EXPECT_EQ(record.Loot[0].Name, NameString("Bandages"));
    EXPECT_EQ(record.Loot[0].Count, 2u);
    // 1 in stock plus all 5 brought back makes 6; the 3 that went out return to the shelter too,
    // not just the loot.
    EXPECT_EQ(gOstrakGlobalState.GlobalInventory.GetItemCount(NameString("Bandages")), 6);
    EXPECT_EQ(gOstrakGlobalState.GlobalInventory.GetItemCount(NameString("Can")), 0);
    EXPECT_EQ(dweller->EquipmentContainer.GetTotalItemCount(), 0);
}

TEST_F(OstrakScavengeReturnSystemTest, RemarksMeetTheirThresholdsExactlyAndAZeroStackCountsAsOne)
{
    OstrakScavengeReturnConfig& config = gOstrakScavengeReturnConfig;
    // The bounds are kept for restoring at the end, since the config is shared by the whole
    // process.
    const float savedInvaluable = config.InvaluableGoodsMaxValue;
    const float savedValuable = config.ValuableGoodsMinValue;
    const uint32_t savedFew = config.FewGoodsMaxSlots;
    config.InvaluableGoodsTag = NameString("Invaluable");
    config.ValuableGoodsTag = NameString("Valuable");
    config.FewGoodsTag = NameString("Few");
    // Named so that it would show up in the tag list if it were given; none of the cases expects
    // it.
    config.IBroughtBandagesTag = NameString("BroughtBandages");
    config.FewGoodsMaxSlots = 3;

    // Scrap: value 1, stack size 0 (one unit a slot); bandages: value 2, four a slot.
    const struct
    {
        // An upper bound that still counts: loot worth exactly this much gets the tag.
        float InvaluableMax;
        // A lower bound that counts too, so when both bounds are 3 and the loot is worth 3, both
        // tags are given.
        float ValuableMin;
        const char* Item;
        uint32_t Count;
        // The expected tags in the order they are added, joined by commas; an empty string means
        // no tag.
        const char* Tags;
    } cases[] = {
        {3.0f, 100.0f, "Scrap", 3, "Invaluable,Few"},     // value 3 = the bound; 3 slots = the bound
        {3.0f, 3.0f, "Scrap", 3, "Invaluable,Valuable,Few"},  // equal to both bounds: both
        {3.0f, 5.0f, "Scrap", 4, ""},                     // 4 slots: not few
        {3.0f, 100.0f, "Bandages", 5, "Few"},             // value 10, 2 slots
    };
    // Five bandages at four a slot fill 2 slots, within the limit of 3, and their value of 10 lies
    // above 3 and below 100, so only the tag for few goods applies. Four scraps take 4 slots and
    // are worth 4, between the bounds 3 and 5, so they get none.
    for (const auto& c : cases)
    {
        config.InvaluableGoodsMaxValue = c.InvaluableMax;
        config.ValuableGoodsMinValue = c.ValuableMin;
        // A new dweller for each case, since tags left from an earlier case would end up in the
        // list.
        OstrakItemEntity* dweller = MakeItem("Back", 0.0f);
        DynArray<OstrakSimpleItemListEntry> loot;
        loot.Add(OstrakSimpleItemListEntry(NameString(c.Item), c.Count));
        testing::internal::CaptureStderr();
        gOstrakScavengeReturnSystem.ApplyReturnComments(dweller, loot);
        testing::internal::GetCapturedStderr();
        std::string tags;
        for (const NameString& tag : dweller->GetTags())
            tags += (tags.empty() ? "" : ",") + std::string(tag.GetTextSafe());
        EXPECT_EQ(tags, c.Tags) << c.Item << " x" << c.Count;
        gOstrakScene->RemoveEntity(dweller);
    }

    config.InvaluableGoodsMaxValue = savedInvaluable;
    config.ValuableGoodsMinValue = savedValuable;
    config.FewGoodsMaxSlots = savedFew;
    // The four tag names were not saved above; they are emptied instead of being put back.
    config.EmptyTagNames();
}

TEST_F(OstrakScavengeReturnSystemTest, ATableOfThreeRecordsRoundTripsInCompactFormOverAFullTable)
{
    OstrakScavengeReturnSystem written;
    // The values differ by index so that swapped records show: bandages 4, 3, 2, loot counts 2, 3,
    // 4 and return times 4.0, 4.25, 4.5. Quarter steps are exact in binary, so they can be
    // compared with EXPECT_EQ later.
    for (int i = 0; i < 3; ++i)
    {
        OstrakScavengerData record;
        record.EntityGUID.Bytes[0] = uint8_t(i + 1);
        record.DwellerName = NameString(i == 1 ? "Bruno" : "Arica");
        record.InitialEquipment.AddItems(NameString("Bandages"), 4 - i);
        // Only the first unit is worn. The second keeps its initial HP, so a copy that spread one
        // value over the whole stack would be noticed.
        record.InitialEquipment.GetElement(0).GetEntry(0).HP = 0.5f;
        record.Loot.Add(OstrakSimpleItemListEntry(NameString("Can"), uint32_t(i + 2)));
        record.ReturnTime = 4.0f + float(i) * 0.25f;
        record.DelayedReturn = i == 2;
        record.SeenByEnemies = i == 1;
        written.ScavengeReturnTable.Add(record);
    }
    // A copied record keeps its units and their HP.
    const OstrakScavengerData copy = written.ScavengeReturnTable[0];
    ASSERT_EQ(copy.InitialEquipment.GetElementCount(), 1);
    EXPECT_EQ(copy.InitialEquipment.GetElement(0).GetCount(), 4);
    EXPECT_EQ(copy.InitialEquipment.GetElement(0).GetEntry(0).HP, 0.5f);
    EXPECT_EQ(copy.InitialEquipment.GetElement(0).GetEntry(1).HP,
              written.ScavengeReturnTable[0].InitialEquipment.GetElement(0).GetEntry(1).HP);

    const uint32_t size = written.SolidSerialize(nullptr, 0);
    std::string bytes(size, '\0');
    ASSERT_EQ(written.SolidSerialize(&bytes[0], 0), size);
    // No version marker: the record count comes first.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x03\x00\x00\x00", 4));

    OstrakScavengeReturnSystem read;
    // Five records in the target against three in the data: the read must drop the surplus, not
    // just overwrite from the front.
    for (int i = 0; i < 5; ++i)
        read.ScavengeReturnTable.Add(OstrakScavengerData());
    ASSERT_EQ(read.SolidDeserialize(bytes.data(), bytes.data() + size, 0), size);
    ASSERT_EQ(read.GetCount(), 3);
    // Compares the two tables property by property. The checks after it repeat the main fields one
    // at a time, so a failure names the field.
    EXPECT_TRUE(written.GetPropertyManager()->ObjectsEqual(&written, &read));
    for (int i = 0; i < 3; ++i)
    {
        const OstrakScavengerData& r = read.ScavengeReturnTable[i];
        EXPECT_EQ(r.EntityGUID.Bytes[0], uint8_t(i + 1));
        EXPECT_EQ(r.InitialEquipment.GetItemCount(NameString("Bandages")), 4 - i);
        ASSERT_EQ(r.Loot.Size(), 1);
        EXPECT_EQ(r.Loot[0].Count, uint32_t(i + 2));
        EXPECT_EQ(r.ReturnTime, 4.0f + float(i) * 0.25f);
        EXPECT_EQ(r.DelayedReturn, i == 2);
        EXPECT_EQ(r.SeenByEnemies, i == 1);
    }
    EXPECT_EQ(read.ScavengeReturnTable[1].DwellerName, NameString("Bruno"));

    // A cut block does not read.
    OstrakScavengeReturnSystem cut;
    // With the last byte withheld, the read reports failure instead of returning the number of
    // bytes it managed to consume.
    EXPECT_EQ(cut.SolidDeserialize(bytes.data(), bytes.data() + size - 1, 0), RTTI_READ_FAILED);
}

#ifdef BRENIL_SAMPLE_DATA_DIR
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityManager.h"
#include "Support/SampleDataTestSupport.h"
#include "Support/TestHelpers.h"

// Rebuilding returning scavengers from their home records, on the compiled
// sample location standing in for the shelter (its "Entrance" is the
// return spawn point).
TEST(OstrakScavengeReturnSampleTest, ReturningScavengersAreRebuiltFromTheirHomeRecordsOrReportedKilled)
{
    // This test has no fixture, so it sets up the containers, managers, Lua and scene itself and
    // takes them down again at its end.
    ASSERT_TRUE(TestSupport::MountSampleContainers());
    TestSupport::StartSampleManagers();
    testing::internal::CaptureStderr();
    gLua.Init();
    gEntityManager.LoadBinarySceneFile("SampleLocation", "scenes", SCENELOADFLAG_KEEPTILEMAP, 0, 0);
    OstrakScene::Create(NameString(), NameString());
    testing::internal::GetCapturedStderr();
    const NameString savedPoint = gOstrakMainParams.BackFromScavengeSpawnPoint;
    const NameString savedLatePoint = gOstrakMainParams.LateBackFromScavengeSpawnPoint;
    gOstrakMainParams.BackFromScavengeSpawnPoint = NameString("Entrance");
    // A name the scene does not contain, so the late return below has to manage without its spawn
    // point.
    gOstrakMainParams.LateBackFromScavengeSpawnPoint = NameString("NoSuchPoint");
    gOstrakGlobalState.CurrentDay = 5;

    // Three away: one on time, one late, one whose home record is gone.
    const char* guids[] = {"5A3E0500-0000-4000-8000-000000000001", "5A3E0500-0000-4000-8000-000000000002",
                           "5A3E0500-0000-4000-8000-000000000003"};
    // The records go straight into the table, past the registration and ordering done elsewhere,
    // so they have to be added already sorted: 5.0, 5.0, then 5.5.
    for (int i : {0, 2, 1})  // in return-time order
    {
        OstrakScavengerData record;
        record.EntityGUID.FromString(guids[i]);
        record.DwellerName = NameString(i == 2 ? "Gone" : "Back");
        record.ReturnTime = i == 1 ? 5.5f : 5.0f;
        record.DelayedReturn = i == 1;
        gOstrakScavengeReturnSystem.ScavengeReturnTable.Add(record);
        // This one gets a return record but no home record, which is the case reported as killed.
        if (i == 2)
            continue;
        OstrakGameStateEntityState home;
        // The shared GUID is what links a return record to the home record the entity is rebuilt
        // from.
        home.GUID = record.EntityGUID;
        home.TemplateGUID.FromString("5A3E0100-0000-4000-8000-00000000A002");
        // Marks the home record as away. Placing a returned scavenger depends on this mark and
        // clears it.
        home.Flags = OstrakGameStateEntityState::FLAG_SCAVENGING;
        gOstrakGlobalState.HomeEntities.Entitites.Add(home);
    }

    // Day begin: the on-time one at the entrance, the missing one killed.
    OstrakGameEntity* placed = nullptr;
    TestSupport::Stderr([&] { placed = gOstrakScavengeReturnSystem.OnDayBegin(true, false, 0.0f); });
    EXPECT_EQ(placed, nullptr);  // the last processed record was the missing one
    SimpleGUID first;
    first.FromString(guids[0]);
    // The rebuilt entity carries the GUID of its home record, so it can be looked up by the same
    // value.
    Entity* back = gEntityManager.FindEntityByGUID(first);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetGlobalPosition().x, -8.0f);
    // The away mark has been cleared by the return.
    EXPECT_EQ(gOstrakGlobalState.HomeEntities.Find(first)->Flags, 0u);
    ASSERT_EQ(gOstrakScavengeReturnSystem.GetCount(), 1);
    // The two records due at 5.0 are gone and the late one remains: 5.5 less day 5 leaves 0.5.
    EXPECT_FLOAT_EQ(gOstrakScavengeReturnSystem.GetEarliestReturnDelay(), 0.5f);
    int returned = 0, died = 0;
    for (OstrakDiaryEntry* entry : gOstrakDiary.GetEntries())
    {
        // A true comparison adds 1, so each line counts the entries of its kind.
        returned += entry->GetKind() == OSTRAK_DIARY_RETURNEDFROMSCAVENGE;
        died += entry->GetKind() == OSTRAK_DIARY_DWELLERDIED;
    }
    EXPECT_EQ(returned, 1);
    EXPECT_EQ(died, 1);

    // Late in the day: no late spawn point, so it stays where it was made.
    std::string log = TestSupport::Stderr([&] { placed = gOstrakScavengeReturnSystem.OnDayBegin(false, true, 0.5f); });
    // This time the late record was the one processed, and it has a home record, so its entity is
    // returned.
    ASSERT_NE(placed, nullptr);
    EXPECT_TRUE(placed->HasTag("BackFromScavenge"));
    EXPECT_TRUE(placed->HasTag("LateFromScavenge"));
    EXPECT_NE(log.find("Cannot find entitiy named 'Entrance'. It's required by the scavenging system"),
              std::string::npos);
    EXPECT_EQ(gOstrakScavengeReturnSystem.GetCount(), 0);
    // Back home, nobody is away any more: a second placement finds no away mark.
    OstrakScavengerData again;
    again.EntityGUID = first;
    // The first return cleared the away mark, so placing the same GUID again yields null and not a
    // second copy of the dweller.
    EXPECT_EQ(gOstrakScavengeReturnSystem.PlaceReturnedScavenger(again, false, true), nullptr);

    testing::internal::CaptureStderr();
    gOstrakScavengeReturnSystem.Reset();
    gOstrakDiary.Clear();
    gOstrakMainParams.BackFromScavengeSpawnPoint = savedPoint;
    gOstrakMainParams.LateBackFromScavengeSpawnPoint = savedLatePoint;
    // The scene was created after Lua was started, so it is destroyed before Lua is closed; the
    // managers, started near the beginning, are stopped last.
    OstrakScene::Destroy();
    gOstrakGlobalState.Clear();
    gLua.Close();
    OstrakItemEntity::GetRefreshList().Reset();
    testing::internal::GetCapturedStderr();
    TestSupport::StopSampleManagers();
}
#endif
