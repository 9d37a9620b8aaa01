// The inventory panel's search: taking everything of a searched container
// into the receiver's stock, and nothing once the container's entity has
// gone, the searched object's "open" animation at close (without its recipe,
// no buttons); then on its recipe, the lists: single units taken and put
// back, the slot count, a bag unequipped, gamepad B while the scavenger is
// equipped, winter's held-back items, units dropped on the ground and when
// "Equip" shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/CoreInit.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/UI/UIProperties.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Data/OstrakGraphicsConfig.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakItemElementConfig.h"
#include "Ostrak/Data/OstrakWinterConfig.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Items/OstrakInventoryContainer.h"
#include "Ostrak/UI/OstrakUIPanelInventory.h"
#include "Support/OstrakLocationTestSupport.h"
#include "Support/TestHelpers.h"
#include "Tests/Ostrak/UI/PanelRecipesSupport.h"

namespace
{
// A search at the location: the receiver's own stock beside the searched
// entity's container.
OstrakInventoryPanelParams SearchParams(OstrakItemEntity* receiver, OstrakItemEntity* giver,
                                        OstrakInventoryContainer& stock, OstrakInventoryContainer& container)
{
    OstrakInventoryPanelParams params;
    params.Receiver = receiver;
    params.Giver = giver;
    params.ReceiverStock = &stock;
    params.GiverContainer = &container;
    params.InShelter = false;
    return params;
}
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

    OstrakInventoryPanelParams params = SearchParams(scavenger, crate, Backpack, Box);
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

namespace
{
// A crate whose body is a mesh of its own template: the animations started
// on it are asked of that template, which has none and names itself when
// it says so.
class OstrakUIPanelInventoryCloseTest : public OstrakUIPanelInventoryTest
{
protected:
    void SetUp() override
    {
        OstrakUIPanelInventoryTest::SetUp();
        Body.SetName("props/CrateBody");
        Body.Type = ENTITY_MESH;
        OstrakUIPanel::ClearCloseState();
    }
    void TearDown() override
    {
        OstrakUIPanel::ClearCloseState();
        OstrakUIPanelInventoryTest::TearDown();
    }
    OstrakItemEntity* MakeCrate(const char* name, float x)
    {
        OstrakItemEntity* crate = MakeItem(name, x);
        Entity* body = gEntityManager.CreateEntity(&Body, crate, Matrix::ONE, 0);
        body->RaiseFlags(ENTITYFLAG_COMPOUNDCHILD, false);
        return crate;
    }
    MeshTemplate Body;
};
}  // namespace

// Closing plays the crate's "open" on its body's root once a search has
// emptied a crate that held something; a crate still holding units, or one
// that was empty already, is left as it stands.
TEST_F(OstrakUIPanelInventoryCloseTest, AnEmptiedCrateOpensAtCloseAndAnEmptySearchDoesNot)
{
    const struct
    {
        const char* Case;
        int Units;      // in the crate at open
        bool TakeAll;   // before the close
        bool Opens;
    } cases[] = {
        {"emptied by take all", 3, true, true},
        {"units left in it", 3, false, false},
        {"empty at open", 0, true, false},
    };
    float x = 1.0f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Case);
        OstrakItemEntity* scavenger = MakeItem("Scavenger", 0.0f);
        OstrakItemEntity* crate = MakeCrate("Crate", x += 2.0f);
        OstrakInventoryContainer backpack;
        OstrakInventoryContainer box;
        if (c.Units > 0)
            box.AddItems(NameString("Scrap"), c.Units);
        OstrakInventoryPanelParams params = SearchParams(scavenger, crate, backpack, box);
        Open(params);
        if (c.TakeAll)
            TakeAll();
        Log = TestSupport::Stderr([this] { Panel.Close(nullptr); });
        EXPECT_TRUE(OstrakUIPanel::IsClosePending());
        EXPECT_EQ(Log.find("Animation open not found in props/CrateBody") != std::string::npos, c.Opens) << Log;
        // Nothing else is started on it.
        EXPECT_EQ(Log.find("Animation ") != std::string::npos, c.Opens) << Log;
        OstrakUIPanel::ClearCloseState();
        TestSupport::Stderr([&] {
            Panel.OnHidden();
            gEntityManager.DestroyEntity(crate);
            gEntityManager.DestroyEntity(scavenger);
        });
    }
}

namespace
{
// The panel on its recipe: the stock's and the searched container's lists
// with their buttons (Tests/scripts/ui_items_recipes.py).
class OstrakUIPanelInventoryListsTest : public OstrakUIPanelInventoryTest
{
protected:
    void SetUp() override
    {
        OstrakUIPanelInventoryTest::SetUp();
        if (!Templates.Mount(PanelTest::CompiledItemRecipes()))
            GTEST_SKIP() << "the data compiler is not built";
        for (const char* name : {"Water", "Wood"})
        {
            OstrakItemElementConfig item;
            item.Name = NameString(name);
            item.StackSize = 4;
            item.TakeSound = NameString();
            gOstrakItemConfig.Entries.Add(item);
        }
        OstrakItemElementConfig bag;
        bag.Name = NameString("Bag");
        bag.AddSlotsToContainer = 4;
        bag.Slot = OstrakItemElementConfig::SLOT_BAG;
        gOstrakItemConfig.Entries.Add(bag);
        for (OstrakItemElementConfig& item : gOstrakItemConfig.Entries)
            item.TakeSound = NameString();
        Saved.CopyEntriesFrom(gUIProperties);
        testing::internal::CaptureStderr();
        Slots = new UIText("?", nullptr, 0);
        gUIProperties.BindElement(NameString("InventoryScreen_SlotsUsedAndTotal"), Slots);
        Root = UIElement::CreateFromRecipe("UI/Test/ItemsPanel", "InventoryRoot");
        testing::internal::GetCapturedStderr();
        ASSERT_NE(Root, nullptr);
        Lists.Init(nullptr, Root);
    }
    void TearDown() override
    {
        if (Root)
        {
            TestSupport::Stderr([this] { Lists.OnHidden(); });
            Root->Release();
            Slots->Release();
            gUIProperties.Clear();
            gUIProperties.CopyEntriesFrom(Saved);
        }
        Templates.Unmount();
        OstrakUIPanelInventoryTest::TearDown();
    }
    void OpenLists(OstrakInventoryPanelParams& params)
    {
        params.Silent = true;
        Log = TestSupport::Stderr([this, &params] {
            Lists.Open(&params);
            Lists.Update();
        });
    }
    // Selects the slot of that item in a list.
    void Select(int list, const char* item)
    {
        OstrakUIItemsPresenter* presenter = Lists.GetListPresenter(list);
        ASSERT_NE(presenter, nullptr);
        for (int32_t i = 0; i < presenter->GetTotalSlots(); ++i)
            if (presenter->GetSlotElement(i)->GetName() == NameString((std::string("SLOT_") + item).c_str()))
            {
                presenter->SetSelectedIndex(i);
                TestSupport::Stderr([presenter] { presenter->ApplySelection(); });
                return;
            }
        FAIL() << "no slot of " << item;
    }
    std::string SlotsText() const
    {
        std::string out;
        for (const char16_t* c = Slots->GetText(); *c; ++c)
            out += char(*c);
        return out;
    }

    PanelTest::MountedTemplates Templates;
    UIProperties Saved;
    UIText* Slots = nullptr;
    UIElement* Root = nullptr;
    OstrakUIPanelInventory Lists;
};
}  // namespace

TEST_F(OstrakUIPanelInventoryListsTest, TakeMovesOneUnitTakeAllTheRestAndTheSlotCountFollows)
{
    OstrakItemEntity* scavenger = MakeItem("Scavenger", 0.0f);
    OstrakItemEntity* crate = MakeItem("Crate", 1.0f);
    Backpack.SlotCount = 6;
    Backpack.AddItems(NameString("Knife"), 1);
    Box.AddItems(NameString("Water"), 3);
    Box.AddItems(NameString("Scrap"), 2);
    OstrakInventoryPanelParams params = SearchParams(scavenger, crate, Backpack, Box);
    OpenLists(params);
    ASSERT_NE(Lists.GetListPresenter(OstrakUIPanelInventory::LIST_MAIN), nullptr);
    ASSERT_NE(Lists.GetListPresenter(OstrakUIPanelInventory::LIST_SEARCHED), nullptr);
    EXPECT_EQ(SlotsText(), "1/6");
    // A played script names a slot by its owner and item: the crate's list
    // for the crate, the backpack's for the scavenger.
    const struct
    {
        const char* Owner;
        const char* Item;
        int List;  // -1: none
    } named[] = {{"Crate", "Water", OstrakUIPanelInventory::LIST_SEARCHED},
                 {"Scavenger", "Knife", OstrakUIPanelInventory::LIST_MAIN},
                 {"Scavenger", "Water", -1},
                 {"Crate", "Knife", -1},
                 {"Nobody", "Water", -1},
                 {"Crate", "", -1}};
    for (const auto& n : named)
    {
        UIElement* slot = Lists.FindSlotOf(NameString(n.Owner), n.Item);
        ASSERT_EQ(slot != nullptr, n.List >= 0) << n.Owner << "/" << n.Item;
        if (!slot)
            continue;
        EXPECT_EQ(slot->GetName(), NameString((std::string("SLOT_") + n.Item).c_str()));
        OstrakUIItemsPresenter* list = Lists.GetListPresenter(n.List);
        EXPECT_GE(list->GetSlotIndex(slot), 0) << n.Owner << "/" << n.Item;
    }

    Select(OstrakUIPanelInventory::LIST_SEARCHED, "Water");
    Log = TestSupport::Stderr([this] {
        Lists.Take(nullptr);
        Lists.Update();
    });
    EXPECT_NE(Log.find("Inventory: Scavenger takes 1 Water from Crate"), std::string::npos) << Log;
    EXPECT_EQ(Backpack.GetItemCount(NameString("Water")), 1);
    EXPECT_EQ(Box.GetItemCount(NameString("Water")), 2);
    EXPECT_EQ(SlotsText(), "2/6");

    // One unit of the stock's selection goes back into the crate.
    Select(OstrakUIPanelInventory::LIST_MAIN, "Knife");
    Log = TestSupport::Stderr([this] {
        Lists.DropOne(nullptr);
        Lists.Update();
    });
    EXPECT_NE(Log.find("Inventory: Scavenger puts 1 Knife into Crate"), std::string::npos) << Log;
    EXPECT_EQ(Backpack.GetItemCount(NameString("Knife")), 0);
    EXPECT_EQ(Box.GetItemCount(NameString("Knife")), 1);

    Log = TestSupport::Stderr([this] { Lists.TakeAll(nullptr); });
    EXPECT_NE(Log.find("Inventory: Scavenger takes 5 item(s) from Crate"), std::string::npos) << Log;
    EXPECT_EQ(Box.GetTotalItemCount(), 0);
    EXPECT_EQ(Backpack.GetTotalItemCount(), 6);
    TestSupport::Stderr([this] { Lists.Update(); });
    EXPECT_EQ(SlotsText(), "3/6");
}

TEST_F(OstrakUIPanelInventoryListsTest, UnequippingABagMovesUnequippedStacksOutInOnePass)
{
    OstrakItemEntity* scavenger = MakeItem("Scavenger", 0.0f);
    OstrakItemEntity* crate = MakeItem("Crate", 1.0f);
    OstrakInventoryPanelParams params = SearchParams(scavenger, crate, Backpack, Box);
    const OstrakItemElementConfig* bag = gOstrakItemConfig.GetEntryByName(NameString("Bag"));

    // One free slot after the bag's four went: three slots' worth leave.
    Backpack.SlotCount = 4;
    Backpack.AddItems(NameString("Water"), 8);
    Backpack.AddItems(NameString("Wood"), 4);
    OpenLists(params);
    OstrakUIItemsPresenter* main = Lists.GetListPresenter(OstrakUIPanelInventory::LIST_MAIN);
    TestSupport::Stderr([&] { Lists.OnItemUnequipped(main, bag); });
    EXPECT_EQ(Backpack.GetTotalItemCount(), 0);
    EXPECT_EQ(Box.GetItemCount(NameString("Water")), 8);
    EXPECT_EQ(Box.GetItemCount(NameString("Wood")), 4);

    // Every unit equipped: nothing can move, and the walk still ends.
    Backpack.SlotCount = 2;
    Backpack.AddItems(NameString("Knife"), 2);
    Backpack.AddItems(NameString("Wood"), 3);
    for (int i = 0; i < Backpack.GetElementCount(); ++i)
        for (int u = 0; u < Backpack.GetElement(i).GetCount(); ++u)
            Backpack.GetElement(i).EquipUnit();
    TestSupport::Stderr([&] { Lists.OnItemUnequipped(main, bag); });
    EXPECT_EQ(Backpack.GetItemCount(NameString("Knife")), 2);
    EXPECT_EQ(Backpack.GetItemCount(NameString("Wood")), 3);
}

TEST_F(OstrakUIPanelInventoryListsTest, GamepadBWhileEquippingTheScavengerGivesEverythingBackAndCloses)
{
    OstrakItemEntity* scavenger = MakeItem("Scavenger", 0.0f);
    OstrakInventoryContainer storage;
    storage.AddItems(NameString("Food"), 1);
    Backpack.AddItems(NameString("Water"), 2);
    OstrakInventoryPanelParams params;
    params.Receiver = scavenger;
    params.ReceiverStock = &Backpack;
    params.GiverContainer = &storage;
    params.Mode = 2;
    OpenLists(params);
    OstrakUIPanel::ClearCloseState();
    // The close stays pending after the update that begins it.
    Lists.SetCloseDelay(1.0f);

    const bool savedController = gProjectConfig.EnableController;
    gProjectConfig.EnableController = true;
    GameInput& input = *gGame.Input;
    for (int controller = 0; controller < GamepadDevice::MAX_CONTROLLERS; ++controller)
        input.GetGamepadDevice().SetPlatformState(controller, GamepadState());
    input.GetGamepadDevice().Update();
    input.GetGamepadDevice().Update();
    input.EndInputFrame();
    input.BeginInputFrame();
    GamepadState pad;
    pad.Connected = true;
    pad.Buttons = 0x2000;  // B
    input.GetGamepadDevice().SetPlatformState(0, pad);
    input.GetGamepadDevice().Update();
    TestSupport::Stderr([this] { Lists.Update(); });
    EXPECT_EQ(Backpack.GetTotalItemCount(), 0);
    EXPECT_EQ(storage.GetItemCount(NameString("Water")), 2);
    EXPECT_TRUE(OstrakUIPanel::IsClosePending());
    EXPECT_EQ(Lists.GetListPresenter(OstrakUIPanelInventory::LIST_MAIN), nullptr);
    input.GetGamepadDevice().SetPlatformState(0, GamepadState());
    input.GetGamepadDevice().Update();
    input.GetGamepadDevice().Update();
    input.EndInputFrame();
    input.BeginInputFrame();
    gProjectConfig.EnableController = savedController;
    OstrakUIPanel::ClearCloseState();
}

TEST_F(OstrakUIPanelInventoryListsTest, UseHasTheDwellerConsumeOneUnitOfTheSelection)
{
    OstrakItemElementConfig soup;
    soup.Name = NameString("Soup");
    soup.TakeSound = NameString();
    OstrakItemElementConfigParameterInfluence full;
    full.Name = NameString("Hungry");
    full.Value = -10.0f;
    soup.Influences.Add(full);
    gOstrakItemConfig.Entries.Add(soup);
    OstrakItemEntity* dweller = MakeItem("Cook", 0.0f);
    OstrakInventoryContainer store;
    store.AddItems(NameString("Soup"), 2);
    OstrakInventoryPanelParams params;
    params.Receiver = dweller;
    params.ReceiverStock = &store;
    params.Mode = 1;
    OpenLists(params);
    Select(OstrakUIPanelInventory::LIST_MAIN, "Soup");
    Log = TestSupport::Stderr([this] {
        Lists.Use(nullptr);
        Lists.Update();
    });
    EXPECT_NE(Log.find("Inventory: Cook uses 1 Soup"), std::string::npos) << Log;
    EXPECT_EQ(store.GetItemCount(NameString("Soup")), 1);

    // An item the dweller may not take stays where it was.
    dweller->ExcludedItems.Add(NameString("Soup"));
    Select(OstrakUIPanelInventory::LIST_MAIN, "Soup");
    Log = TestSupport::Stderr([this] { Lists.Use(nullptr); });
    EXPECT_EQ(Log.find("uses 1 Soup"), std::string::npos) << Log;
    EXPECT_EQ(store.GetItemCount(NameString("Soup")), 1);
}

namespace
{
// The entities of the scene made from the template (the drops on the
// ground).
std::vector<OstrakItemEntity*> EntitiesOf(const char* templateName)
{
    std::vector<OstrakItemEntity*> found;
    for (Entity* e = gEntityManager.GetFirstLiveEntity(); e; e = e->GetNextLive())
        if (std::string(e->GetTemplateFullName(false)) == templateName)
            found.push_back(static_cast<OstrakItemEntity*>(e));
    return found;
}
}  // namespace

// At a location, without a searched container, "Drop one" lays one unit of
// the backpack's selection on the ground: into an entity of the dropped-items
// template made at the dweller's feet on the first drop and used for the
// rest of that opening; an equipped last unit is taken off first. Without
// the template nothing leaves the backpack. The button is offered at a
// location (and when packing), not in the shelter's store.
TEST_F(OstrakUIPanelInventoryListsTest, DropOneAtALocationLaysUnitsOnTheGroundBesideTheDweller)
{
    const NameString savedTemplate = gOstrakGraphicsConfig.DroppedItemTemplate;
    OstrakItemEntity* scavenger = MakeItem("Scavenger", 3.0f);
    Backpack.AddItems(NameString("Water"), 2);
    Backpack.AddItems(NameString("Knife"), 1);
    Backpack.GetElement(Backpack.FindElementIndex(NameString("Knife"), false)).EquipUnit();
    const struct
    {
        const char* Template;
        int Dropped;  // units of water on the ground after two drops
    } cases[] = {{"", 0}, {"Test/DroppedItems", 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Template);
        gOstrakGraphicsConfig.DroppedItemTemplate = NameString(c.Template);
        OstrakInventoryPanelParams params;
        params.Receiver = scavenger;
        params.ReceiverStock = &Backpack;
        params.InShelter = false;
        OpenLists(params);
        Select(OstrakUIPanelInventory::LIST_MAIN, "Water");
        TestSupport::Stderr([this] { Lists.Update(); });
        UIElement* drop = Root->FindElementByName("BUTTON_DROP_ONE");
        ASSERT_NE(drop, nullptr);
        EXPECT_TRUE(drop->IsEnabledFlag());
        for (int i = 0; i < 2; ++i)
        {
            Select(OstrakUIPanelInventory::LIST_MAIN, "Water");
            Log += TestSupport::Stderr([this] {
                Lists.DropOne(nullptr);
                Lists.Update();
            });
        }
        EXPECT_EQ(Backpack.GetItemCount(NameString("Water")), 2 - c.Dropped);
        const std::vector<OstrakItemEntity*> ground = EntitiesOf("Test/DroppedItems");
        ASSERT_EQ(ground.size(), c.Dropped ? 1u : 0u) << Log;
        if (!c.Dropped)
            continue;
        EXPECT_EQ(ground[0]->EquipmentContainer.GetItemCount(NameString("Water")), 2);
        EXPECT_FLOAT_EQ(ground[0]->GetGlobalPosition().x, 3.0f);
        EXPECT_NE(Log.find("Inventory: Scavenger drops 1 Water on the ground at (3.00, "), std::string::npos) << Log;

        // The equipped knife is taken off and dropped into the same pile.
        Select(OstrakUIPanelInventory::LIST_MAIN, "Knife");
        TestSupport::Stderr([this] { Lists.DropOne(nullptr); });
        EXPECT_EQ(Backpack.GetItemCount(NameString("Knife")), 0);
        EXPECT_EQ(ground[0]->EquipmentContainer.GetItemCount(NameString("Knife")), 1);
        EXPECT_EQ(EntitiesOf("Test/DroppedItems").size(), 1u);
    }

    // The shelter's store offers no drop.
    OstrakInventoryPanelParams store;
    store.Receiver = scavenger;
    store.ReceiverStock = &Backpack;
    store.Mode = 1;
    Backpack.AddItems(NameString("Water"), 1);
    OpenLists(store);
    Select(OstrakUIPanelInventory::LIST_MAIN, "Water");
    TestSupport::Stderr([this] { Lists.Update(); });
    EXPECT_FALSE(Root->FindElementByName("BUTTON_DROP_ONE")->IsEnabledFlag());
    gOstrakGraphicsConfig.DroppedItemTemplate = savedTemplate;
    // The pile goes before its template does.
    for (OstrakItemEntity* pile : EntitiesOf("Test/DroppedItems"))
        TestSupport::Stderr([pile] { gEntityManager.DestroyEntity(pile); });
}

// The buttons of each kind of opening: "Equip" shows at a location and when
// packing for the night, and not to a finger on a large screen; "Close"
// closes every opening but the packing (which the evening's own buttons
// end); "Take" belongs to a search.
TEST_F(OstrakUIPanelInventoryListsTest, EachKindOfOpeningShowsItsButtons)
{
    CoreConfig* savedConfig = GetCoreConfig();
    EngineConfig config;
    SetCoreConfig(&config);
    OstrakItemEntity* scavenger = MakeItem("Scavenger", 0.0f);
    OstrakInventoryContainer storage;
    const struct
    {
        bool InShelter;
        int Kind;
        uint32_t Input;
        bool Equip;
        bool Close;
    } cases[] = {{false, 0, INPUTMODE_GAMEPAD, true, true}, {false, 0, INPUTMODE_TOUCH, false, true},
                 {true, 2, INPUTMODE_MOUSE, true, false},    {true, 2, INPUTMODE_TOUCH, false, false},
                 {true, 1, INPUTMODE_GAMEPAD, false, true},  {true, 0, INPUTMODE_GAMEPAD, false, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "in shelter " << c.InShelter << ", kind " << c.Kind << ", input "
                                        << c.Input);
        config.InputMode = c.Input;
        OstrakInventoryPanelParams params;
        params.Receiver = scavenger;
        params.ReceiverStock = &Backpack;
        params.GiverContainer = c.Kind == 2 ? &storage : nullptr;
        params.InShelter = c.InShelter;
        params.Mode = c.Kind;
        OpenLists(params);
        EXPECT_EQ(Root->FindElementByName("BUTTON_EQUIP")->IsVisibleFlag(), c.Equip);
        EXPECT_EQ(Root->FindElementByName("BUTTON_EXIT")->IsVisibleFlag(), c.Close);
        EXPECT_FALSE(Root->FindElementByName("BUTTON_TAKE")->IsVisibleFlag());
        TestSupport::Stderr([this] { Lists.OnHidden(); });
    }
    SetCoreConfig(savedConfig);
}

// A slot dragged from the crate and let go over the backpack moves all its
// units the backpack has room for; let go over its own list, nothing moves.
TEST_F(OstrakUIPanelInventoryListsTest, ADraggedSlotLetGoOverTheOtherListMovesWhatFits)
{
    OstrakItemEntity* scavenger = MakeItem("Scavenger", 0.0f);
    OstrakItemEntity* crate = MakeItem("Crate", 1.0f);
    Backpack.SlotCount = 2;
    Backpack.AddItems(NameString("Wood"), 4);
    Box.AddItems(NameString("Water"), 6);
    OstrakInventoryPanelParams params = SearchParams(scavenger, crate, Backpack, Box);
    OpenLists(params);
    OstrakUIItemsPresenter* searched = Lists.GetListPresenter(OstrakUIPanelInventory::LIST_SEARCHED);
    ASSERT_NE(searched, nullptr);

    Select(OstrakUIPanelInventory::LIST_SEARCHED, "Water");
    Lists.OnDragBegin(searched, Vector(0.0f, 0.0f, 0.0f, 0.0f));
    TestSupport::Stderr([this] { Lists.DropDragged(OstrakUIPanelInventory::LIST_SEARCHED); });
    EXPECT_EQ(Box.GetItemCount(NameString("Water")), 6);
    // One free slot of four: four of the six waters.
    Log = TestSupport::Stderr([this] {
        Lists.DropDragged(OstrakUIPanelInventory::LIST_MAIN);
        Lists.Update();
    });
    EXPECT_EQ(Backpack.GetItemCount(NameString("Water")), 4);
    EXPECT_EQ(Box.GetItemCount(NameString("Water")), 2);
    // The backpack is full now: nothing more moves.
    Select(OstrakUIPanelInventory::LIST_SEARCHED, "Water");
    Lists.OnDragBegin(Lists.GetListPresenter(OstrakUIPanelInventory::LIST_SEARCHED), Vector(0.0f, 0.0f, 0.0f, 0.0f));
    Log = TestSupport::Stderr([this] { Lists.DropDragged(OstrakUIPanelInventory::LIST_MAIN); });
    EXPECT_NE(Log.find("UI_Wrong"), std::string::npos) << Log;
    EXPECT_EQ(Box.GetItemCount(NameString("Water")), 2);
}

// In winter (here the debug switch), the items tagged to go after winter
// leave the backpack's grid while the panel is open; at the close they go
// into the searched list's container, and without one back into the
// backpack. A panel hidden without its close gives them back too. Outside
// winter, and in the shelter's grouped store, nothing is held back.
TEST_F(OstrakUIPanelInventoryListsTest, HeldBackWinterItemsReturnAtClose)
{
    OstrakItemElementConfig coat;
    coat.Name = NameString("Coat");
    coat.StackSize = 4;
    coat.TakeSound = NameString();
    coat.Tags.Add(NameString("Summerless"));
    gOstrakItemConfig.Entries.Add(coat);
    const NameString savedTag = gOstrakWinterConfig.RemoveItemsMatchingTagAfterWinter;
    const bool savedDebug = gOstrakWinterConfig.DebugWinter;
    const bool savedWinter = gOstrakGlobalState.IsWinter;
    gOstrakWinterConfig.RemoveItemsMatchingTagAfterWinter = NameString("Summerless");
    gOstrakGlobalState.IsWinter = false;

    enum Ending
    {
        CLOSE,
        HIDDEN
    };
    const struct
    {
        const char* Case;
        bool Winter;
        int Mode;
        bool Searched;
        Ending End;
        int HeldBack;          // item kinds while open
        int BackpackCoats;     // after the close
        int OtherCoats;
    } cases[] = {
        {"a crate searched in winter", true, 0, true, CLOSE, 1, 0, 3},
        {"the scavenger packed in winter", true, 2, true, CLOSE, 1, 0, 3},
        {"the backpack alone in winter", true, 0, false, CLOSE, 1, 3, 0},
        {"hidden without a close", true, 0, true, HIDDEN, 1, 0, 3},
        {"the shelter's grouped store", true, 1, false, CLOSE, 0, 3, 0},
        {"not winter", false, 0, true, CLOSE, 0, 3, 0},
    };
    float x = 1.0f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Case);
        gOstrakWinterConfig.DebugWinter = c.Winter;
        OstrakItemEntity* scavenger = MakeItem("Scavenger", 0.0f);
        OstrakItemEntity* crate = MakeItem("Crate", x += 2.0f);
        OstrakInventoryContainer backpack;
        OstrakInventoryContainer other;
        backpack.AddItems(NameString("Coat"), 3);
        backpack.AddItems(NameString("Water"), 2);
        other.AddItems(NameString("Wood"), 1);
        OstrakInventoryPanelParams params;
        params.Receiver = scavenger;
        params.Giver = c.Searched && c.Mode == 0 ? crate : nullptr;
        params.ReceiverStock = &backpack;
        params.GiverContainer = c.Searched ? &other : nullptr;
        params.InShelter = c.Mode != 0;
        params.Mode = c.Mode;
        OstrakUIPanel::ClearCloseState();
        OpenLists(params);
        EXPECT_EQ(Lists.GetHeldBackCount(), c.HeldBack);
        EXPECT_EQ(backpack.GetItemCount(NameString("Coat")), c.HeldBack ? 0 : 3);
        EXPECT_EQ(backpack.GetItemCount(NameString("Water")), 2);
        OstrakUIItemsPresenter* main = Lists.GetListPresenter(OstrakUIPanelInventory::LIST_MAIN);
        ASSERT_NE(main, nullptr);
        bool coatShown = false;
        for (int32_t i = 0; i < main->GetTotalSlots(); ++i)
            coatShown = coatShown || main->GetSlotElement(i)->GetName() == NameString("SLOT_Coat");
        EXPECT_EQ(coatShown, c.HeldBack == 0);

        Log = TestSupport::Stderr([&] {
            if (c.End == CLOSE)
                Lists.Close(nullptr);
            Lists.OnHidden();
        });
        EXPECT_EQ(Lists.GetHeldBackCount(), 0);
        EXPECT_EQ(backpack.GetItemCount(NameString("Coat")), c.BackpackCoats);
        EXPECT_EQ(other.GetItemCount(NameString("Coat")), c.OtherCoats);
        EXPECT_EQ(other.GetItemCount(NameString("Wood")), 1);
        if (c.HeldBack)
            EXPECT_NE(Log.find("Inventory: 3 Coat held back in winter go into "), std::string::npos) << Log;
        TestSupport::Stderr([&] {
            gEntityManager.DestroyEntity(crate);
            gEntityManager.DestroyEntity(scavenger);
        });
    }
    OstrakUIPanel::ClearCloseState();
    gOstrakWinterConfig.RemoveItemsMatchingTagAfterWinter = savedTag;
    gOstrakWinterConfig.DebugWinter = savedDebug;
    gOstrakGlobalState.IsWinter = savedWinter;
}
