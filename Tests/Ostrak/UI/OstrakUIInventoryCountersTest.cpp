// The inventory counters: units per item class of the shelter's store and of
// the selected dweller's inventory in the global UI properties, zeros for
// the configured classes they lack, and texts bound to them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Scene/EntityManager.h"
#include "Tests/Ostrak/UI/EntityWorldSupport.h"
#include "Engine/UI/UIProperties.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakItemElementConfig.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/UI/OstrakUIInventoryCounters.h"

namespace
{
// The order of these names fixes the order of Texts: a class's counter sits at its index here,
// plus 4 for the selected entity's set.
const char* const kClasses[] = {"Ammo", "Weapon", "Food", "Medicine"};

// Runs each test against emptied global tables. The UI properties are saved and put back, while
// the item configuration and the global state are just cleared at the end.
class OstrakUIInventoryCountersTest : public testing::Test
{
protected:
    void SetUp() override
    {
        PanelTest::OpenEntityWorld();
        Saved.CopyEntriesFrom(gUIProperties);
        gUIProperties.Clear();
        gOstrakItemConfig.Clear();
        // Two item names share the class Ammo, so a right total has to add up different items and
        // not just stacks of one.
        const struct
        {
            const char* Name;
            const char* Class;
        } items[] = {{"Bullets", "Ammo"}, {"Shells", "Ammo"}, {"Pistol", "Weapon"}, {"Can", "Food"}, {"Junk", ""}};
        for (const auto& item : items)
        {
            OstrakItemElementConfig entry;
            entry.Name = NameString(item.Name);
            entry.Class = NameString(item.Class);
            entry.StackSize = 100;
            gOstrakItemConfig.Entries.Add(entry);
        }
        for (const char* name : kClasses)
        {
            OstrakInventoryClassConfig itemClass;
            itemClass.Name = NameString(name);
            gOstrakItemConfig.Classes.Add(itemClass);
        }
        // Every counter exists (a recipe text is bound to it).
        testing::internal::CaptureStderr();
        // The prefix is the outer loop, so Texts[0] to Texts[3] belong to the store and Texts[4]
        // to Texts[7] to the selected dweller.
        for (const char* prefix : {"GlobalInventory_", "SelectedEntity_"})
            for (const char* name : kClasses)
            {
                Texts.push_back(new UIText("?", nullptr, 0));
                gUIProperties.BindElement(NameString((std::string(prefix) + name + "Count").c_str()), Texts.back());
            }
        testing::internal::GetCapturedStderr();
        DwellerTemplate.SetName("Chars/Dweller");
    }
    void TearDown() override
    {
        // The selection goes first, because it may point to a dweller that closing the entity
        // world takes away.
        gOstrakGameDelegate.GetFocusData()->Reset();
        PanelTest::CloseEntityWorld();
        gUIProperties.Clear();
        gUIProperties.CopyEntriesFrom(Saved);
        // The properties bound to these texts were cleared above, before the fixture gives up its
        // own references.
        for (UIText* text : Texts)
            text->Release();
        // The store is global and would carry over: 7 bullets left from one test would turn
        // another's 12 shells into an ammo count of 19.
        gOstrakGlobalState.Clear();
        gOstrakItemConfig.Clear();
    }
    // Returns -1 when there is no entry, which keeps a missing counter apart from one that reads
    // zero.
    static int Count(const char* name)
    {
        const UIProperties::Entry* entry = gUIProperties.GetEntry(gUIProperties.FindIndex(name));
        return entry ? entry->Int : -1;
    }
    OstrakItemEntity* Dweller()
    {
        return static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&DwellerTemplate, nullptr, Matrix::ONE, 0));
    }

    UIProperties Saved;
    std::vector<UIText*> Texts;
    // A member and not a local of Dweller(), so that it outlives the entities made from it until
    // TearDown closes their world.
    OstrakItemEntityTemplate DwellerTemplate;
};
}  // namespace

TEST_F(OstrakUIInventoryCountersTest, TheSelectedDwellersStacksAddUpAndMissingClassesReadZero)
{
    OstrakItemEntity* dweller = Dweller();
    OstrakInventoryContainer& own = dweller->EquipmentContainer;
    // The pistol stands between the two ammo stacks, so the expected 3 + 2 = 5 needs a sum over
    // stacks that are not neighbours.
    own.AppendElement(NameString("Bullets"), 3);
    own.AppendElement(NameString("Pistol"), 1);
    own.AppendElement(NameString("Shells"), 2);
    own.AppendElement(NameString("Junk"), 4);  // no class: not counted
    gOstrakGlobalState.GlobalInventory.AddItems(NameString("Can"), 6);
    gOstrakGlobalState.GlobalInventory.AddItems(NameString("Bullets"), 7);

    // A stale value of a class the dweller lacks.
    gUIProperties.SetInt("SelectedEntity_FoodCount", 9);
    // Update() takes no arguments and finds the dweller through this focus data, so the selection
    // has to be set before the call.
    gOstrakGameDelegate.GetFocusData()->SetSelected(dweller);
    OstrakUIInventoryCounters::Update();
    const struct
    {
        const char* Name;
        int Count;
    } expected[] = {{"SelectedEntity_AmmoCount", 5},  {"SelectedEntity_WeaponCount", 1},
                    {"SelectedEntity_FoodCount", 0},  {"SelectedEntity_MedicineCount", 0},
                    {"GlobalInventory_AmmoCount", 7}, {"GlobalInventory_WeaponCount", 0},
                    {"GlobalInventory_FoodCount", 6}, {"GlobalInventory_MedicineCount", 0}};
    for (const auto& e : expected)
        EXPECT_EQ(Count(e.Name), e.Count) << e.Name;

    // The store changes, the selection goes: the global counters follow and
    // the selected entity's keep their values.
    gOstrakGlobalState.GlobalInventory.RemoveItems(NameString("Can"), 4, false);
    gOstrakGameDelegate.GetFocusData()->Reset();
    OstrakUIInventoryCounters::Update();
    // 6 cans less the 4 removed.
    EXPECT_EQ(Count("GlobalInventory_FoodCount"), 2);
    EXPECT_EQ(Count("SelectedEntity_AmmoCount"), 5);
}

TEST_F(OstrakUIInventoryCountersTest, ABoundTextShowsItsCount)
{
    gOstrakGlobalState.GlobalInventory.AddItems(NameString("Shells"), 12);
    OstrakUIInventoryCounters::Update();
    // The text was created as "?", so reading "12" shows that the update reached it through the
    // binding.
    UIText* ammo = Texts[0];  // "GlobalInventory_AmmoCount"
    EXPECT_EQ(std::u16string(ammo->GetText()), u"12");
}

TEST_F(OstrakUIInventoryCountersTest, ANameLongerThanTheBufferIsSkipped)
{
    OstrakInventoryClassConfig longClass;
    // The prefix and "Count" come on top of the 1100 characters, giving 1121 for the store's
    // property name and 1120 for the selected entity's.
    longClass.Name = NameString(std::string(1100, 'x').c_str());
    gOstrakItemConfig.Classes.Add(longClass);
    // SetUp has already bound the counters of the four ordinary classes, so a property added for
    // the long name would show as a higher count.
    const int before = gUIProperties.GetCount();
    OstrakUIInventoryCounters::Update();
    EXPECT_EQ(gUIProperties.GetCount(), before);
    EXPECT_EQ(Count("GlobalInventory_AmmoCount"), 0);
}
