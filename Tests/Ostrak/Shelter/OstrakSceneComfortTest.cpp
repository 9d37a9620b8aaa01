/*
 * Checks how the shelter scene sums comfort from three sources: entities handed to AddComfortItem,
 * item counts in the global inventory, and plain amounts given to AddComfort. The fixture puts its
 * own cap and item definitions into the global configurations and creates the scene; afterwards it
 * takes the scene down before it restores those globals. Tests create entities through Place,
 * change comfort inside Log, which collects the console text, and read the class states with
 * State. The configurations, the inventory and the achievement tracker are process-wide, so
 * whatever a test leaves in them would reach the next one.
 */
#include <gtest/gtest.h>

#include <string>

#include "Core/GameConsole.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Data/OstrakComfortConfig.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakAchievementTracker.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Shelter/OstrakScene.h"

// The shelter's comfort by class: placed items, the global inventory and
// the components' own comfort, each class capped by the comfort
// configuration.
namespace
{
OstrakItemElementConfig ComfortItem(const char* name, const char* shelterName, const char* comfortClass, float comfort)
{
    OstrakItemElementConfig item;
    item.Name = NameString(name);
    item.ShelterItemName = NameString(shelterName);
    item.ComfortClass = NameString(comfortClass);
    item.ComfortModifier = comfort;
    return item;
}

class OstrakSceneComfortTest : public testing::Test
{
protected:
    void SetUp() override
    {
        testing::internal::CaptureStderr();
        gEntityManager.Clear();
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
        testing::internal::GetCapturedStderr();
        // Copies of both global tables, taken before the edits below; TearDown assigns them back.
        SavedClasses = gOstrakComfortConfig.ComfortClasses;
        SavedItems = gOstrakItemConfig.Entries;
        OstrakComfortClassEntry music;
        music.ClassName = NameString("Music");
        // The only cap in these tests: two radios of 2 sum to 4 and are cut to 3. "Reading" and
        // "Child" get no entry, so their sums stay as they are, such as the toy's 30.
        music.MaxComfort = 3;
        gOstrakComfortConfig.ComfortClasses.Reset();
        gOstrakComfortConfig.ComfortClasses.Add(music);
        gOstrakItemConfig.Entries.Add(ComfortItem("Radio", "Radio", "Music", 2.0f));
        gOstrakItemConfig.Entries.Add(ComfortItem("Book", "Book", "Reading", 0.5f));
        gOstrakItemConfig.Entries.Add(ComfortItem("Toy", "Toy", "Child", 30.0f));
        gOstrakItemConfig.Entries.Add(ComfortItem("Plank", "Plank", "Music", 0.0f));
        // Another test of the process may have filled the tracker already. The fixture clears it
        // at the end only if it was the one to fill it.
        TrackerWasEmpty = gOstrakAchievementTracker.GetCount() == 0;
        if (TrackerWasEmpty)
            gOstrakAchievementTracker.Init();
        OstrakScene::Create(NameString(), NameString());
    }
    void TearDown() override
    {
        testing::internal::CaptureStderr();
        // Destroying the scene takes its listener off the global inventory, so this comes before
        // gOstrakGlobalState.Clear() touches that inventory.
        OstrakScene::Destroy();
        gEntityManager.Clear();
        GameConsole::Flush();
        testing::internal::GetCapturedStderr();
        gOstrakComfortConfig.ComfortClasses = SavedClasses;
        gOstrakItemConfig.Entries = SavedItems;
        gOstrakGlobalState.Clear();
        if (TrackerWasEmpty)
            gOstrakAchievementTracker.Clear();
        OstrakItemEntity::GetRefreshList().Reset();
    }
    // Templates outside a directory: the definitions name them bare. A
    // template is named once, at its first entity.
    OstrakItemEntity* Place(OstrakItemEntityTemplate& t, const char* name)
    {
        if (!t.GetName())
            t.SetName(name);
        return static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&t, nullptr, Matrix::ONE, 0));
    }
    // Returns null while the class has no state yet. The pointer leads into the scene's own array,
    // so look it up again once a class may have been added, as the inventory test does after
    // "Music" joins "Reading".
    static const OstrakComfortClassState* State(const char* name)
    {
        for (const OstrakComfortClassState& state : gOstrakScene->GetComfortClasses())
            if (state.ClassName == NameString(name))
                return &state;
        return nullptr;
    }
    // Runs the callable and returns what it wrote to stderr. The console is flushed before the
    // capture ends, or lines still buffered would be missing from the text. Googletest allows one
    // stderr capture at a time, so calls to Log must not be nested.
    template <class F>
    static std::string Log(F run)
    {
        testing::internal::CaptureStderr();
        run();
        GameConsole::Flush();
        return testing::internal::GetCapturedStderr();
    }
    static int Count(const std::string& text, const std::string& part)
    {
        int n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }

    DynArray<OstrakComfortClassEntry> SavedClasses;
    DynArray<OstrakItemElementConfig> SavedItems;
    // Held by the fixture so that they outlive the entities made from them, which TearDown clears.
    OstrakItemEntityTemplate RadioTemplate, PlankTemplate, ToyTemplate;
    bool TrackerWasEmpty = false;
};
}  // namespace

TEST_F(OstrakSceneComfortTest, PlacedItemsCountOnceEachUpToTheirClassCap)
{
    OstrakItemEntity* first = Place(RadioTemplate, "Radio");
    OstrakItemEntity* second = Place(RadioTemplate, "Radio");
    OstrakItemEntity* plank = Place(PlankTemplate, "Plank");
    std::string log = Log([&] {
        gOstrakScene->AddComfortItem(first);
        gOstrakScene->AddComfortItem(first);  // counted once
        gOstrakScene->AddComfortItem(second);
        gOstrakScene->AddComfortItem(plank);  // no comfort: ignored
    });
    ASSERT_EQ(gOstrakScene->GetComfortClasses().Size(), 1);
    const OstrakComfortClassState* music = State("Music");
    // FromItems keeps the uncapped sum, 2 + 2 = 4, and the cap is applied only to Comfort. That is
    // why removing one radio below gives 4 - 2 = 2 and not 3 - 2 = 1.
    EXPECT_FLOAT_EQ(music->FromItems, 4.0f);
    EXPECT_FLOAT_EQ(music->Comfort, 3.0f);
    EXPECT_EQ(music->Items.Size(), 2);
    EXPECT_FLOAT_EQ(gOstrakScene->GetShelterComfort(), 3.0f);
    // Printed on each change only: 2, then 3 (the second item reaches the cap).
    EXPECT_EQ(Count(log, "New Shelter COMFORT: "), 2) << log;
    EXPECT_NE(log.find("New Shelter COMFORT: 3.000000"), std::string::npos) << log;

    log = Log([&] {
        gOstrakScene->RemoveComfortItem(plank);  // never counted
        gOstrakScene->RemoveComfortItem(first);
        // The second removal finds nothing to take away: the total goes from 3 to 2 once, and one
        // line is printed.
        gOstrakScene->RemoveComfortItem(first);
    });
    EXPECT_FLOAT_EQ(music->FromItems, 2.0f);
    EXPECT_FLOAT_EQ(music->Comfort, 2.0f);
    EXPECT_FLOAT_EQ(gOstrakScene->GetShelterComfort(), 2.0f);
    EXPECT_EQ(Count(log, "New Shelter COMFORT: "), 1) << log;

    // An item destroyed leaves its class from its destructor.
    second->Init();
    Log([&] { gEntityManager.DestroyEntity(second); });
    // The class state stays when its last item leaves, so the pointer taken earlier can still be
    // read here.
    EXPECT_EQ(music->Items.Size(), 0);
    EXPECT_FLOAT_EQ(gOstrakScene->GetShelterComfort(), 0.0f);
}

TEST_F(OstrakSceneComfortTest, TheInventoryIsRecountedAfterEveryChangeUntilTheSceneGoes)
{
    OstrakInventoryContainer& inventory = gOstrakGlobalState.GlobalInventory;
    // The inventory is global and may have other listeners, so the test compares with this count
    // and not with zero.
    const int listeners = inventory.GetChangeListenerCount();
    Log([&] { gOstrakScene->StartInventoryComfort(); });
    Log([&] { gOstrakScene->StartInventoryComfort(); });  // registered once
    EXPECT_EQ(inventory.GetChangeListenerCount(), listeners + 1);
    EXPECT_EQ(gOstrakScene->GetComfortClasses().Size(), 0);

    // No recount is asked for here: the listener does it. Five books at 0.5 give 2.5.
    Log([&] { inventory.AddItems(NameString("Book"), 5); });
    const OstrakComfortClassState* reading = State("Reading");
    ASSERT_NE(reading, nullptr);
    EXPECT_FLOAT_EQ(reading->FromInventory, 2.5f);
    // A recount replaces the inventory's share and does not add to it.
    Log([&] { gOstrakScene->RecountInventoryComfort(); });
    EXPECT_FLOAT_EQ(reading->FromInventory, 2.5f);  // not 5

    // Components add to the class wherever it stands; no second state.
    Log([&] {
        gOstrakScene->AddComfort(NameString("Music"), 1.0f);
        gOstrakScene->AddComfort(NameString("Reading"), 1.0f);
        gOstrakScene->AddComfort(NameString("Music"), -5.0f);  // never clamped
    });
    ASSERT_EQ(gOstrakScene->GetComfortClasses().Size(), 2);
    // 1 - 5 = -4: the cap of 3 limits a class from above only. "Reading" has 2.5 from the books
    // plus 1 added, 3.5.
    EXPECT_FLOAT_EQ(State("Music")->Comfort, -4.0f);
    EXPECT_FLOAT_EQ(State("Reading")->Comfort, 3.5f);

    Log([&] { inventory.RemoveItems(NameString("Book"), 5, false); });
    // Only the books' 2.5 goes, and the 1 given through AddComfort stays. The total is -4 + 1 =
    // -3, so a negative class lowers the shelter's sum.
    EXPECT_FLOAT_EQ(State("Reading")->Comfort, 1.0f);
    EXPECT_FLOAT_EQ(gOstrakScene->GetShelterComfort(), -3.0f);

    // The inventory outlives the scene, so a listener left behind would be called for a scene that
    // is gone. TearDown calls Destroy once more, with no scene left.
    Log([] { OstrakScene::Destroy(); });
    EXPECT_EQ(inventory.GetChangeListenerCount(), listeners);
    Log([&] { inventory.AddItems(NameString("Book"), 1); });  // no scene to recount
}

TEST_F(OstrakSceneComfortTest, TheComfortAchievementUnlocksOnceWithoutTheChildrensComfort)
{
    const NameString achievement("ACHIEVE_COMFORT_LEVEL");
    ASSERT_NE(gOstrakAchievementTracker.Find(achievement), nullptr);
    // An earlier test of the process may have unlocked it: locked again, as
    // a fresh process has them.
    if (gOstrakAchievementTracker.Find(achievement)->Unlocked)
    {
        gOstrakAchievementTracker.Clear();
        gOstrakAchievementTracker.Init();
    }
    ASSERT_FALSE(gOstrakAchievementTracker.Find(achievement)->Unlocked);
    OstrakItemEntity* toy = Place(ToyTemplate, "Toy");
    Log([&] {
        gOstrakScene->AddComfortItem(toy);  // 30 of "Child"
        gOstrakScene->AddComfort(NameString("Quena"), 10.0f);
        gOstrakScene->AddComfort(NameString("Warmth"), 26.0f);
    });
    // 30 + 10 + 26 = 66, but without the 30 of "Child" only 36 counts towards the achievement,
    // which is still too little.
    EXPECT_FLOAT_EQ(gOstrakScene->GetShelterComfort(), 66.0f);
    EXPECT_FALSE(gOstrakAchievementTracker.Find(achievement)->Unlocked);
    // One more makes 37 without the children's share, and that unlocks it. The next step, to 38,
    // must not announce it again.
    std::string log = Log([&] { gOstrakScene->AddComfort(NameString("Warmth"), 1.0f); });
    EXPECT_TRUE(gOstrakAchievementTracker.Find(achievement)->Unlocked);
    EXPECT_EQ(Count(log, "Achievement ACHIEVE_COMFORT_LEVEL unlocked!"), 1) << log;
    log = Log([&] { gOstrakScene->AddComfort(NameString("Warmth"), 1.0f); });
    EXPECT_EQ(Count(log, "unlocked!"), 0) << log;
}
