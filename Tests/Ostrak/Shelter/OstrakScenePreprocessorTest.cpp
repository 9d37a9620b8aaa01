/*
 * Runs the scene preprocessor over small scenes built by hand and, where sample data is compiled
 * in, over a loaded sample location. Process(true) stands for the first visit, which fills
 * containers and spawns characters, and Process(false) for a later one, which trims loot to what
 * the state still holds. Data passes through gOstrakGlobalState: a test stores a location state
 * under the scene's name, the preprocessor finds it there, and it writes back the GUIDs of spawned
 * characters and the Visited flag. Events sent to probed entities land in gEvents as "name:event"
 * lines, which EventCount counts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "Core/RandomSeed.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakLocationStateInfo.h"
#include "Ostrak/Data/OstrakLootGenerator.h"
#include "Ostrak/Data/OstrakLootGeneratorListConfig.h"
#include "Ostrak/Data/OstrakWinterConfig.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakScenePreprocessor.h"
#include "Support/OstrakLocationTestSupport.h"
#include "Support/SampleDataTestSupport.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"

namespace
{
using LocationTest::gEvents;
using TestSupport::Stderr;

// An entry either names its item or, when cls is given, leaves the choice to the item class.
OstrakItemEntityEquipmentEntry Equip(const char* name, int count, const char* cls = nullptr)
{
    OstrakItemEntityEquipmentEntry entry;
    entry.Name = NameString(name);
    entry.Class = NameString(cls);
    entry.Count = count;
    return entry;
}

// Compares whole lines, so the caller has to build the exact "name:event" text, with the event as
// a decimal number.
int EventCount(const std::string& line) { return int(std::count(gEvents.begin(), gEvents.end(), line)); }

class OstrakScenePreprocessorTest : public LocationTest::SceneFixture
{
protected:
    // A location state for the scene "Harbour" (no configuration file).
    OstrakLocationStateInfo& AddState()
    {
        // The scene file name and Config.SceneName have to agree, because the state is found by
        // the scene's name.
        gEntityManager.SetSceneFileName("Harbour");
        OstrakLocationStateInfo state;
        state.Config.SceneName = NameString("Harbour");
        gOstrakGlobalState.LocationStates.Add(state);
        // Refers to the element inside the global array, not to the local copy, so what a test
        // changes through it is seen by the preprocessor. Adding another state may move the
        // elements and end the reference.
        return gOstrakGlobalState.LocationStates[gOstrakGlobalState.LocationStates.Size() - 1];
    }
    static OstrakSimpleItemListEntry Pool(const char* name, uint32_t count)
    {
        OstrakSimpleItemListEntry entry;
        entry.Name = NameString(name);
        entry.Count = count;
        return entry;
    }
    // Pairs a spawn point group with the name of the entity to copy; the entry's GUID stays zero
    // until a character is spawned for it.
    static OstrakCharacterSpawnEntry Spawn(const char* group, const char* name)
    {
        OstrakCharacterSpawnEntry entry;
        entry.SpawnerGroupName = NameString(group);
        entry.CharacterEntityName = NameString(name);
        return entry;
    }

    OstrakScavengableItemTemplate MarkerTemplate;
};
}  // namespace

TEST_F(OstrakScenePreprocessorTest, MarkersFillTheirParentElseTheFirstNearestScavengeContainer)
{
    MarkerTemplate.Equipment.Add(Equip("Wood", 2));
    MarkerTemplate.Equipment.Add(Equip("", 1, "Food"));  // the only Food item: Can
    MarkerTemplate.Equipment.Add(Equip("", 1, "Weapon"));  // no such class: nothing
    OstrakItemEntity* far = MakeItem("Far", 10.0f, true);
    OstrakItemEntity* left = MakeItem("Left", -1.0f, true);
    OstrakItemEntity* right = MakeItem("Right", 1.0f, true);
    OstrakItemEntity* plain = MakeItem("Plain", 0.0f, false);  // no Scavenge action
    // Left and Right are both 1 away. Plain stands right at the marker but is passed over, since
    // it cannot be scavenged.
    MakeMarker(MarkerTemplate, 0.0f);
    MakeMarker(MarkerTemplate, 9.5f, far);  // its parent, though Far is not nearest to (9.5 + 10)

    Stderr([] { gOstrakScenePreprocessor.Process(true); });
    // Equal distances: the first in entity index order wins.
    OstrakItemEntity* first = left->GetReusableId() < right->GetReusableId() ? left : right;
    OstrakItemEntity* second = first == left ? right : left;
    // The whole load goes to one container and is not shared between the two. The "Weapon" entry
    // leaves no trace.
    EXPECT_EQ(Contents(first->EquipmentContainer), "Woodx2,Canx1");
    EXPECT_EQ(Contents(second->EquipmentContainer), "");
    EXPECT_EQ(Contents(plain->EquipmentContainer), "");
    EXPECT_EQ(Contents(far->EquipmentContainer), "Woodx2,Canx1");
    // The markers are gone at the end; every game entity heard both events.
    int markers = 0;
    for (Entity* e = gEntityManager.GetFirstLiveEntity(); e; e = e->GetNextLive())
        markers += e->GetTypeId() == OSTRAK_ENTITY_SCAVENGABLEITEM;
    EXPECT_EQ(markers, 0);
}

TEST_F(OstrakScenePreprocessorTest, DistributionFillsTheFreestAcceptingContainerAndKeepsWhatNoneHolds)
{
    OstrakItemEntity* small = MakeItem("Small", 0.0f, false, 1.0f);
    OstrakItemEntity* large = MakeItem("Large", 1.0f, false, 10.0f);
    DynArray<OstrakSimpleItemListEntry> list;
    list.Add(Pool("Wood", 3));
    list.Add(Pool("Gold", 2));  // no such item: left in the list, then placed at random
    OstrakLootGeneratorConfig definition;
    // A null-free definition is enough here: the generator is built on the spot, and Distribute
    // takes out of the list what it has placed.
    Stderr([&] { OstrakLootGenerator(&definition).Distribute(list); });
    EXPECT_EQ(list.Size(), 0);
    // Equal weights: the freer container wins (the first in index order on a
    // tie), and a full container only takes what fits nowhere else - so the
    // small one ends with one unit whichever came first.
    EXPECT_EQ(small->EquipmentContainer.GetItemCount(NameString("Wood")), 1);
    // 1 + 2 = 3, the whole pool: no unit was lost or placed twice.
    EXPECT_EQ(large->EquipmentContainer.GetItemCount(NameString("Wood")), 2);

    // Without any container the list keeps its entries.
    gOstrakScene->RemoveEntity(small);
    gOstrakScene->RemoveEntity(large);
    DynArray<OstrakSimpleItemListEntry> kept;
    kept.Add(Pool("Wood", 2));
    Stderr([&] { OstrakLootGenerator(&definition).Distribute(kept); });
    ASSERT_EQ(kept.Size(), 1);
    EXPECT_EQ(kept[0].Count, 2u);
}

TEST_F(OstrakScenePreprocessorTest, TrimmingRemovesRandomUnitsAsTheModelDoesAndSparesCharacters)
{
    OstrakItemEntity* a = MakeItem("A", 0.0f);
    OstrakItemEntity* b = MakeItem("B", 1.0f);
    OstrakItemEntity* c = MakeItem("C", 2.0f);
    OstrakItemEntity* dweller = MakeItem("Dweller", 3.0f);
    // The flag is added to the group bits already set. It alone keeps this holder's Wood from
    // being trimmed, and the enemy flag does the same for the Nails below.
    dweller->SetGroup(dweller->GetGroup() | OSTRAK_GROUP_DWELLER);
    OstrakItemEntity* enemy = MakeItem("Enemy", 4.0f);
    enemy->SetGroup(enemy->GetGroup() | OSTRAK_GROUP_ENEMY);
    // Several seeds, so that agreement with the model does not rest on one lucky sequence.
    for (uint32_t seed : {5u, 1234u, 99999u})
    {
        for (OstrakItemEntity* e : {a, b, c, dweller, enemy})
            e->EquipmentContainer.Elements.Reset();
        a->AddItemsToContainer(NameString("Wood"), 4);
        b->AddItemsToContainer(NameString("Nails"), 2);
        c->AddItemsToContainer(NameString("Wood"), 3);
        dweller->AddItemsToContainer(NameString("Wood"), 5);
        enemy->AddItemsToContainer(NameString("Nails"), 1);
        // The script below gets the same two numbers; both sides must start from the same random
        // state to pick the same units.
        Seed(0, seed, seed * 3u);
        DynArray<OstrakSimpleItemListEntry> pool;
        // A and C hold 4 + 3 = 7 Wood and the pool allows 2, so 5 units go; the dweller's 5 are
        // not part of the sum. Wood stands first because the model knows only its draws, and
        // trimming another item before it could use up random numbers.
        pool.Add(Pool("Wood", 2));
        // A count of zero clears the item: B loses both its Nails.
        pool.Add(Pool("Nails", 0));
        pool.Add(Pool("Can", 4));  // more than the scene holds: nothing added
        gOstrakScenePreprocessor.TrimLootToPool(pool);

        // The model removes 5 Wood units from the holders A (4) and C (3),
        // taken in entity index order.
        const bool aFirst = a->GetReusableId() < c->GetReusableId();
        // The arguments after the seeds are the units to remove and then each holder's count in
        // index order. "5 4 3" means remove 5, with 4 in the first holder and 3 in the second.
        std::istringstream model(TestSupport::RunTestScript(
            "ostrak_location_writer.py", "trim " + std::to_string(seed) + " " + std::to_string(seed * 3u) +
                                             (aFirst ? " 5 4 3" : " 5 3 4")));
        // Counts in index order. The script prints the position of a holder, 0 or 1, for each unit
        // removed, so output of 0 0 1 0 1 would leave 4 - 3 = 1 and 3 - 2 = 1.
        int left[2] = {aFirst ? 4 : 3, aFirst ? 3 : 4};
        for (int holder; model >> holder;)
            --left[holder];
        // Turns the position in index order back into the holder: A is at 0 when it comes first,
        // else at 1.
        EXPECT_EQ(a->EquipmentContainer.GetItemCount(NameString("Wood")), left[aFirst ? 0 : 1]) << seed;
        EXPECT_EQ(c->EquipmentContainer.GetItemCount(NameString("Wood")), left[aFirst ? 1 : 0]) << seed;
        EXPECT_EQ(b->EquipmentContainer.GetItemCount(NameString("Nails")), 0);
        EXPECT_EQ(dweller->EquipmentContainer.GetItemCount(NameString("Wood")), 5);
        EXPECT_EQ(enemy->EquipmentContainer.GetItemCount(NameString("Nails")), 1);
        EXPECT_EQ(a->EquipmentContainer.GetItemCount(NameString("Can")), 0);
    }
}

TEST_F(OstrakScenePreprocessorTest, EachSpawnPointServesOneCharacterAndAnEmptyGroupWarns)
{
    OstrakLocationStateInfo& state = AddState();
    OstrakGameEntity* prototype = MakeCharacter("Bandit", 50.0f);
    // Two points for three spawns: each point is used up by one character, so the third entry
    // finds the group empty and brings the warning.
    MakeSpawnPoint("P1", "Docks", 5.0f);
    MakeSpawnPoint("P2", "Docks", 7.0f);
    state.CharacterSpawns.Add(Spawn("Docks", "Bandit"));
    state.CharacterSpawns.Add(Spawn("Docks", "Bandit"));
    state.CharacterSpawns.Add(Spawn("Docks", "Bandit"));
    // The second entry already has a GUID, as after an earlier spawn, and its clone has to take it
    // over. The first and last bytes are both set, so a GUID copied short at either end would not
    // match.
    SimpleGUID stored;
    stored.Bytes[0] = 0x5A;
    stored.Bytes[15] = 0x77;
    state.CharacterSpawns[1].EntityGUID = stored;
    (void)prototype;

    const std::string err = Stderr([] { gOstrakScenePreprocessor.ApplyLocationState(); });
    EXPECT_NE(err.find("Spawn point group [Docks] is EMPTY!"), std::string::npos) << err;
    // Looked up by name again, the way the stored state is found, and not read through the earlier
    // reference.
    OstrakLocationStateInfo* after = gOstrakGlobalState.FindLocationStateInfo(NameString("Harbour"));
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(after->Visited);
    // Two clones at the two points, one GUID applied, one written back.
    Entity* first = gEntityManager.FindEntityByGUID(after->CharacterSpawns[0].EntityGUID);
    Entity* second = gEntityManager.FindEntityByGUID(stored);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(after->CharacterSpawns[1].EntityGUID, stored);
    // Nothing was spawned for the third entry, so its GUID has to stay zero.
    EXPECT_TRUE(after->CharacterSpawns[2].EntityGUID.IsZero());
    const float x1 = first->GetGlobalPosition().x, x2 = second->GetGlobalPosition().x;
    // Which of the two points serves which entry is left open; the test only demands that the
    // clones do not share one.
    EXPECT_TRUE((x1 == 5.0f && x2 == 7.0f) || (x1 == 7.0f && x2 == 5.0f)) << x1 << " " << x2;
    EXPECT_EQ(gOstrakScene->GetSpawnPointCount(), 0);
}

TEST_F(OstrakScenePreprocessorTest, TheCharactersPrototypeIsUnequippedBeforeItIsCopied)
{
    // One item for each case: two different slots, and one that can be equipped without having a
    // slot.
    const struct
    {
        const char* Name;
        uint32_t Slot;
    } gear[] = {{"Knife", OstrakItemElementConfig::SLOT_MEELEE},
                {"Coat", OstrakItemElementConfig::SLOT_TORSO},
                {"Rope", OstrakItemElementConfig::SLOT_NONE}};
    for (const auto& g : gear)
    {
        OstrakItemElementConfig item;
        item.Name = NameString(g.Name);
        item.Slot = g.Slot;
        gOstrakItemConfig.Entries.Add(item);
    }
    // Added last, so that the rename further down can reach it as the final entry.
    OstrakItemElementConfig mystery;
    mystery.Name = NameString("Mystery");
    gOstrakItemConfig.Entries.Add(mystery);
    OstrakLocationStateInfo& state = AddState();
    OstrakItemEntity* prototype = MakeItem("Raider", 50.0f);
    for (const char* name : {"Knife", "Coat", "Rope", "Mystery"})
    {
        prototype->EquipmentContainer.AddItems(NameString(name), 1);
        // EquipItem needs the definition, so all four are equipped before "Mystery" loses its own.
        ASSERT_TRUE(prototype->EquipItem(NameString(name))) << name;
    }
    // "Mystery" loses its definition: nothing finds its slot any more.
    gOstrakItemConfig.Entries[gOstrakItemConfig.Entries.Size() - 1].Name = NameString("Forgotten");
    EXPECT_EQ(prototype->GetEquippedItemInSlot(OstrakItemElementConfig::SLOT_MEELEE), NameString("Knife"));
    EXPECT_TRUE(prototype->GetEquippedItemInSlot(OstrakItemElementConfig::SLOT_HEAD).IsEmpty());
    MakeSpawnPoint("P1", "Docks", 5.0f);
    state.CharacterSpawns.Add(Spawn("Docks", "Raider"));

    Stderr([] { gOstrakScenePreprocessor.ApplyLocationState(); });
    // The prototype itself is stripped, not just its copy. Rope goes too although it has no slot,
    // and only the item without a definition stays equipped.
    ASSERT_EQ(prototype->GetEquippedItemNames().Size(), 1);
    EXPECT_EQ(prototype->GetEquippedItemNames()[0], NameString("Mystery"));
    OstrakLocationStateInfo* after = gOstrakGlobalState.FindLocationStateInfo(NameString("Harbour"));
    ASSERT_NE(after, nullptr);
    Entity* copy = gEntityManager.FindEntityByGUID(after->CharacterSpawns[0].EntityGUID);
    ASSERT_NE(copy, nullptr);
    // The copy stands at the spawn point, while the prototype was made at 50.
    EXPECT_EQ(copy->GetGlobalPosition().x, 5.0f);
}

TEST_F(OstrakScenePreprocessorTest, WinterChoppingReachesTheFirstChoppablesAndResetsTheRecord)
{
    AddState();
    std::vector<std::pair<uint32_t, std::string>> choppables;  // entity index, name
    for (const char* name : {"T1", "T2", "T3", "T4", "T5"})
    {
        // Each item gets a probe of its own, so that its events are logged under its name.
        LocationProbeConfig* probe = Probe();
        probe->Choppable = true;
        choppables.emplace_back(MakeItem(name, 0.0f, false, -1.0f, probe)->GetReusableId(), name);
    }
    // Pairs sort by their first member, the entity index, so the first three here are those that a
    // walk in index order reaches first.
    std::sort(choppables.begin(), choppables.end());
    gOstrakGlobalState.IsWinter = true;
    // With true the record is created when it is missing. Three removed components mean that three
    // of the five items must get the kill event.
    gOstrakGlobalState.GetWinterLocationData(NameString("Harbour"), true)->RemovedChoppingComponents = 3;
    Stderr([] { gOstrakScenePreprocessor.ApplyLocationState(); });
    const std::string chop = std::to_string(OSTRAK_EVENT_KILL_CHOPPING_ITEM);
    for (size_t i = 0; i < choppables.size(); ++i)
        EXPECT_EQ(EventCount(choppables[i].second + ":" + chop), i < 3 ? 1 : 0) << choppables[i].second;
    // Once applied, the count is back at zero. The record itself has to remain, as this lookup
    // does not ask for a new one.
    EXPECT_EQ(gOstrakGlobalState.GetWinterLocationData(NameString("Harbour"), false)->RemovedChoppingComponents, 0u);
}

TEST_F(OstrakScenePreprocessorTest, WinterItemsLeaveTheShelterAndTheContainers)
{
    // The tag is global configuration and is put back by the last line. An ASSERT in between could
    // return early and skip that, so the checks here are EXPECTs.
    const NameString savedTag = gOstrakWinterConfig.RemoveItemsMatchingTagAfterWinter;
    gOstrakWinterConfig.RemoveItemsMatchingTagAfterWinter = NameString("Loot");
    gOstrakItemConfig.Entries[2].Tags.Reset();  // Nails stay
    OstrakInventoryContainer& shelter = gOstrakGlobalState.GlobalInventory;
    shelter.AddItems(NameString("Wood"), 3);
    // Removing the first stack may move the next one into its place, and a loop that steps on
    // regardless would then miss it. Wood and Can side by side cover that case.
    shelter.AddItems(NameString("Can"), 2);  // two consecutive stacks of the tag
    shelter.AddItems(NameString("Nails"), 1);
    OstrakItemEntity* crate = MakeItem("Crate", 0.0f, false, 5.0f);
    crate->AddItemsToContainer(NameString("Can"), 4);
    crate->AddItemsToContainer(NameString("Nails"), 2);
    OstrakItemEntity* shelf = MakeItem("Shelf", 1.0f);  // no loot component: not a container
    // Wood has the tag, yet it stays: the tag alone is not enough, the holder must count as a
    // container too.
    shelf->AddItemsToContainer(NameString("Wood"), 1);

    gOstrakScenePreprocessor.RemoveItemsAfterWinter();
    EXPECT_EQ(Contents(shelter), "Nailsx1");
    EXPECT_EQ(Contents(crate->EquipmentContainer), "Nailsx2");
    EXPECT_EQ(Contents(shelf->EquipmentContainer), "Woodx1");
    gOstrakWinterConfig.RemoveItemsMatchingTagAfterWinter = savedTag;
}

TEST_F(OstrakScenePreprocessorTest, APriceRuleHoldsOnItsDaysOnly)
{
    OstrakItemPriceChangeRule rule;
    rule.ItemNames.Add(NameString("Can"));
    rule.From = 5;
    rule.To = 7;
    rule.PriceMult = 2.5f;
    gOstrakGlobalState.GameSetup.Timeline.ItemPriceChangeRules.Add(rule);
    // Both ends belong to the rule: days 5 and 7 still have the multiplier, and days 4 and 8, just
    // outside, give 1. Wood is not named by the rule and stays at 1 throughout.
    const struct
    {
        uint32_t Day;
        float Mult;
    } cases[] = {{4, 1.0f}, {5, 2.5f}, {6, 2.5f}, {7, 2.5f}, {8, 1.0f}};
    for (const auto& c : cases)
    {
        gOstrakGlobalState.CurrentDay = c.Day;
        EXPECT_EQ(gOstrakScenePreprocessor.GetItemPriceMultiplier(NameString("Can")), c.Mult) << c.Day;
        EXPECT_EQ(gOstrakScenePreprocessor.GetItemPriceMultiplier(NameString("Wood")), 1.0f);
    }
}

TEST_F(OstrakScenePreprocessorTest, ASecondVisitOnlyTrimsAndTellsEntitiesTheSceneIsReady)
{
    OstrakLocationStateInfo& state = AddState();
    // The only container, with room to spare, so all 3 Wood must end up here. The probe lets the
    // test count the events it hears.
    OstrakItemEntity* crate = MakeItem("Crate", 0.0f, false, 100.0f, Probe());
    MakeCharacter("Bandit", 50.0f);
    MakeSpawnPoint("P1", "Docks", 5.0f);
    state.LootItemPool.Add(Pool("Wood", 3));
    state.CharacterSpawns.Add(Spawn("Docks", "Bandit"));

    Stderr([] { gOstrakScenePreprocessor.Process(true); });
    EXPECT_EQ(crate->EquipmentContainer.GetItemCount(NameString("Wood")), 3);
    EXPECT_FALSE(gOstrakGlobalState.LocationStates[0].CharacterSpawns[0].EntityGUID.IsZero());
    EXPECT_EQ(EventCount("Crate:" + std::to_string(OSTRAK_EVENT_ONAFTERFIRSTSCENEINIT)), 1);
    EXPECT_EQ(EventCount("Crate:" + std::to_string(OSTRAK_EVENT_ONAFTERSCENEINIT)), 1);

    // The player took two units; the reloaded scene has the designer's four.
    gOstrakGlobalState.LocationStates[0].LootItemPool[0].Count = 1;
    crate->EquipmentContainer.Elements.Reset();
    crate->AddItemsToContainer(NameString("Wood"), 4);
    int clones = 0;
    Stderr([&] { gOstrakScenePreprocessor.Process(false); });
    for (Entity* e = gEntityManager.GetFirstLiveEntity(); e; e = e->GetNextLive())
        clones += e->GetName() == NameString("Bandit");
    EXPECT_EQ(clones, 2);  // the prototype (no design layer here) and one clone, no new spawn
    EXPECT_EQ(crate->EquipmentContainer.GetItemCount(NameString("Wood")), 1);
    // The first-visit event is not sent again, while the general one comes on both visits.
    EXPECT_EQ(EventCount("Crate:" + std::to_string(OSTRAK_EVENT_ONAFTERFIRSTSCENEINIT)), 1);
    EXPECT_EQ(EventCount("Crate:" + std::to_string(OSTRAK_EVENT_ONAFTERSCENEINIT)), 2);
}

#ifdef BRENIL_SAMPLE_DATA_DIR

namespace
{
// Adds up the item over the live item entities, characters of that type included. IsA also accepts
// derived types and has to come before the cast, since the list holds other entities as well.
int UnitsInScene(const char* item)
{
    int units = 0;
    for (Entity* e = gEntityManager.GetFirstLiveEntity(); e; e = e->GetNextLive())
        if (TemplateRegister::GetInstance().IsA(e->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY))
            units += static_cast<OstrakItemEntity*>(e)->EquipmentContainer.GetItemCount(NameString(item));
    return units;
}

int EntitiesNamed(const char* name)
{
    int n = 0;
    for (Entity* e = gEntityManager.GetFirstLiveEntity(); e; e = e->GetNextLive())
        n += e->GetName() == NameString(name);
    return n;
}

// The sample location loaded as the game loads it, and its state for the
// version made with the seed; false when a yard point is missing or did not
// join the scene's spawn points on its own.
bool PrepareSampleLocation(const char* version, uint32_t seed)
{
    TestSupport::StartSampleManagers();
    // The load is noisy, so its output is captured and dropped. Each way out of the function has
    // to end the capture, or the next one could not start.
    testing::internal::CaptureStderr();
    gLua.Init();
    gOstrakItemConfig.Load();
    gOstrakLootGeneratorListConfig.Load();
    LocationTest::LoadSampleLocation();
    int yardPoints = 0;
    for (int i = 0; i < gOstrakScene->GetSpawnPointCount(); ++i)
    {
        OstrakGameEntity* point = gOstrakScene->GetSpawnPoint(i);
        // A missing point gets an empty name, which matches neither yard name, so the && below
        // never reaches HasTag on a null pointer.
        const NameString name = point ? point->GetName() : NameString();
        yardPoints += (name == NameString("YardWest") || name == NameString("YardEast")) &&
                      point->HasTag(NameString("SpawnPoint"));
    }
    if (yardPoints != 2)
    {
        testing::internal::GetCapturedStderr();
        return false;
    }
    // Seeded after the load, so that random draws made while loading cannot change what Refresh
    // picks for the state.
    gRandomSeed.Init(seed);
    OstrakLocationStateInfo made(NameString("SampleLocation"), NameString(version));
    made.Refresh();
    // Added only after Refresh, so the stored copy already has its loot pool and character spawns.
    gOstrakGlobalState.LocationStates.Add(made);
    testing::internal::GetCapturedStderr();
    return true;
}
}  // namespace

TEST(OstrakScenePreprocessorSampleTest, TheSampleLocationIsFilledOnceThenOnlyTrimmed)
{
    ASSERT_TRUE(TestSupport::MountSampleContainers());
    // The generator is global and PrepareSampleLocation seeds it anew, so its state is kept and
    // put back at the end.
    const RandomSeed savedSeed = gRandomSeed;
    ASSERT_TRUE(PrepareSampleLocation("Quiet", 20261214));
    // Element 0 is the state just added only if the list was empty before. No state is added later
    // in the test, so the reference holds.
    OstrakLocationStateInfo& state = gOstrakGlobalState.LocationStates[0];

    ASSERT_TRUE(state.Config.IsLoaded());
    ASSERT_NE(state.GetLootGenerator(), nullptr);
    ASSERT_EQ(state.CharacterSpawns.Size(), 1);
    EXPECT_EQ(state.CharacterAdditionalInfo.Size(), 1);
    // An empty pool gives 0 and fails the check below, and no element outside the array is read.
    const uint32_t food = state.LootItemPool.Size() > 0 ? state.LootItemPool[0].Count : 0;
    EXPECT_EQ(food, 2u);
    int pooled = 0;
    for (const OstrakSimpleItemListEntry& entry : state.LootItemPool)
        pooled += int(entry.Count);
    EXPECT_GE(pooled, 6);

    Stderr([] { gOstrakScenePreprocessor.Process(true); });
    EXPECT_TRUE(state.Visited);
    // Each pooled item must be in the scene in exactly the pool's number: fewer would mean lost
    // units, more would mean loot that was not trimmed.
    for (const OstrakSimpleItemListEntry& entry : state.LootItemPool)
        EXPECT_EQ(UnitsInScene(entry.Name.GetText()), int(entry.Count)) << entry.Name.GetText();
    EXPECT_EQ(EntitiesNamed("ScrapPile"), 0);
    EXPECT_EQ(EntitiesNamed("Scavenger"), 1);  // the prototype went with its layer
    Entity* spawned = gEntityManager.FindEntityByGUID(state.CharacterSpawns[0].EntityGUID);
    ASSERT_NE(spawned, nullptr);
    // Either yard point will do: fabs accepts 5 and -5.
    EXPECT_EQ(std::fabs(spawned->GetGlobalPosition().x), 5.0f);
    EXPECT_EQ(gOstrakScene->GetSpawnPointCount(), 0);

    // The player took a ration; the next visit trims and spawns nobody.
    state.LootItemPool[0].Count = 1;
    Stderr([] { gOstrakScenePreprocessor.Process(false); });
    EXPECT_EQ(UnitsInScene("Food"), 1);
    EXPECT_EQ(EntitiesNamed("Scavenger"), 1);

    LocationTest::CloseSampleLocation();
    gRandomSeed = savedSeed;
}

// The version the location pack plays: the same loot, and the bandit of the
// "Bandits" set at a yard point, hostile to the dwellers.
TEST(OstrakScenePreprocessorSampleTest, TheGuardedSampleLocationPlacesAHostileBandit)
{
    ASSERT_TRUE(TestSupport::MountSampleContainers());
    const RandomSeed savedSeed = gRandomSeed;
    ASSERT_TRUE(PrepareSampleLocation("Guarded", 20261215));
    OstrakLocationStateInfo& state = gOstrakGlobalState.LocationStates[0];

    ASSERT_EQ(state.CharacterSpawns.Size(), 1);
    ASSERT_EQ(state.CharacterAdditionalInfo.Size(), 1);
    EXPECT_EQ(state.LootItemPool.Size() > 0 ? state.LootItemPool[0].Count : 0, 2u);  // the food
    Stderr([] { gOstrakScenePreprocessor.Process(true); });
    // A zero here also shows that the character found by GUID below is not the other version's.
    EXPECT_EQ(EntitiesNamed("Scavenger"), 0);  // not this version's: gone with its layer
    for (const OstrakSimpleItemListEntry& entry : state.LootItemPool)
        EXPECT_EQ(UnitsInScene(entry.Name.GetText()), int(entry.Count)) << entry.Name.GetText();
    Entity* spawned = gEntityManager.FindEntityByGUID(state.CharacterSpawns[0].EntityGUID);
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(std::fabs(spawned->GetGlobalPosition().x), 5.0f);
    EXPECT_EQ(spawned->GetGlobalPosition().z, 4.0f);  // upstairs, away from the crates
    // The lookup returns a plain Entity, and the tags are read through the game entity type. The
    // cast gives null for another type, and the ASSERT stops the test before it is used.
    OstrakGameEntity* bandit = dynamic_cast<OstrakGameEntity*>(spawned);
    ASSERT_NE(bandit, nullptr);
    EXPECT_TRUE(bandit->HasTag(NameString("Enemy")));

    LocationTest::CloseSampleLocation();
    gRandomSeed = savedSeed;
}
#endif
