// The inventory panel's search: taking everything of a searched container
// into the receiver's stock, and nothing once the container's entity has
// gone. The panel runs without its recipe (no buttons).
#include <gtest/gtest.h>

#include <string>

#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Items/OstrakInventoryContainer.h"
#include "Ostrak/UI/OstrakUIPanelInventory.h"
#include "Support/OstrakLocationTestSupport.h"
#include "Support/TestHelpers.h"

namespace
{
class OstrakUIPanelInventoryTest : public LocationTest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        gOstrakItemConfig.Clear();
        for (const char* name : {"Food", "Scrap", "Knife"})
        {
            OstrakItemElementConfig item;
            item.Name = NameString(name);
            item.StackSize = 4;
            gOstrakItemConfig.Entries.Add(item);
        }
    }
    void TearDown() override
    {
        gOstrakItemConfig.Clear();
        SceneFixture::TearDown();
    }
    // The containers stand alone (the panel takes them as its opener
    // gives them); the entities give the names and may go.
    OstrakInventoryContainer Backpack;
    OstrakInventoryContainer Box;
    void Open(OstrakInventoryPanelParams& params)
    {
        params.Silent = true;
        Log = TestSupport::Stderr([this, &params] { Panel.Open(&params); });
    }
    void TakeAll()
    {
        Log = TestSupport::Stderr([this] { Panel.TakeAll(nullptr); });
    }

    OstrakUIPanelInventory Panel;
    std::string Log;
};
}  // namespace

TEST_F(OstrakUIPanelInventoryTest, TakeAllEmptiesTheSearchedContainerIntoTheBackpack)
{
    OstrakItemEntity* scavenger = MakeItem("Scavenger", 0.0f);
    OstrakItemEntity* crate = MakeItem("Crate", 1.0f);
    Backpack.AddItems(NameString("Knife"), 1);
    Box.AddItems(NameString("Food"), 2);
    Box.AddItems(NameString("Scrap"), 3);

    OstrakInventoryPanelParams params;
    params.Receiver = scavenger;
    params.Giver = crate;
    params.ReceiverStock = &Backpack;
    params.GiverContainer = &Box;
    params.InShelter = false;
    Open(params);
    EXPECT_NE(Log.find("Inventory: Scavenger searches Crate (5 item(s))"), std::string::npos) << Log;
    EXPECT_EQ(Panel.GetSearchedContainer(), &Box);

    TakeAll();
    EXPECT_NE(Log.find("Inventory: Scavenger takes 5 item(s) from Crate"), std::string::npos) << Log;
    EXPECT_EQ(Box.GetTotalItemCount(), 0);
    EXPECT_EQ(Backpack.GetItemCount(NameString("Food")), 2);
    EXPECT_EQ(Backpack.GetItemCount(NameString("Scrap")), 3);
    EXPECT_EQ(Backpack.GetItemCount(NameString("Knife")), 1);

    // Equipping the night's scavenger from the shelter's stock is no search.
    OstrakInventoryPanelParams equip = params;
    equip.Mode = 2;
    Open(equip);
    EXPECT_EQ(Log.find("searches"), std::string::npos) << Log;
}

TEST_F(OstrakUIPanelInventoryTest, AContainerWhoseEntityWentIsNotTouched)
{
    OstrakItemEntity* scavenger = MakeItem("Scavenger", 0.0f);
    OstrakInventoryContainer stock;
    stock.AddItems(NameString("Food"), 4);
    OstrakItemEntity* crate = MakeItem("Crate", 1.0f);
    Box.AddItems(NameString("Scrap"), 1);

    OstrakInventoryPanelParams params;
    params.Receiver = scavenger;
    params.Giver = crate;
    params.ReceiverStock = &Backpack;
    params.GiverContainer = &Box;
    Open(params);
    TestSupport::Stderr([crate] { gEntityManager.DestroyEntity(crate); });
    TakeAll();
    EXPECT_EQ(Backpack.GetTotalItemCount(), 0);

    // Without a searched entity the containers alone count: the stock is taken.
    OstrakInventoryPanelParams shelter;
    shelter.ReceiverStock = &Backpack;
    shelter.GiverContainer = &stock;
    Open(shelter);
    TakeAll();
    EXPECT_EQ(stock.GetTotalItemCount(), 0);
    EXPECT_EQ(Backpack.GetItemCount(NameString("Food")), 4);
}
