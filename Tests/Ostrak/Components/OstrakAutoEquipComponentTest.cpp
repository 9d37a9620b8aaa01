// Auto-equipping on a scavenge night: armour, headgear and bag from the
// character's own inventory, weapons in the order of "DwellerWeapons", worn
// gear on ranged hits, every slot emptied at the end of the night, and
// nothing at all outside a scavenge night.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/Framework/Game.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Components/OstrakAutoEquipComponent.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakFlowState.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameStates.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Support/TestHelpers.h"

namespace
{
using TestSupport::Stderr;

// BinaryDataMode holds a plain function pointer, which is why this is a free function. TearDown
// puts DefaultBinaryDataMode back.
bool AlwaysBinaryData() { return true; }

class InShelter : public OstrakFlowState
{
public:
    void Enter() override {}
};
// Differs from InShelter just in IsAtLocation. The flow's scavenge state gets this one, and Night
// checks that IsScavenge follows the switch between the two.
class AtLocation : public OstrakFlowState
{
public:
    void Enter() override {}
    bool IsAtLocation() const override { return true; }
};

// Answers the carried-item question from what the character has equipped,
// and logs what it is told to carry.
class CarryProbe : public OstrakComponent
{
public:
    // A component is sent the events in its EventList. HandleEvent takes anything that is not the
    // carried-item question for a carry request, so a third event added here would be read through
    // the wrong payload type.
    CarryProbe()
    {
        EventList.Add(OSTRAK_EVENT_GETCARRIEDITEM);
        EventList.Add(OSTRAK_EVENT_CARRYITEM);
    }
    const char* GetClassName() const override { return "CarryProbe"; }
    void HandleEvent(OstrakComponentHost*, uint32_t id, void* data, void*) override
    {
        auto* owner = static_cast<OstrakItemEntity*>(GetMyHost()->GetOwnerEntity());
        if (id == OSTRAK_EVENT_GETCARRIEDITEM)
        {
            auto* carried = static_cast<OstrakCarriedItems*>(data);
            for (int slot = 0; slot < OstrakCarriedItems::SLOT_COUNT; ++slot)
            {
                // The index in Slots is used unchanged as the equipment slot number. An empty slot
                // answers null, and a filled one answers the config entry looked up by item name.
                const NameString name = owner->GetEquippedItemInSlot(uint32_t(slot));
                carried->Slots[slot] = name.IsEmpty() ? nullptr : gOstrakItemConfig.GetEntryWithName(name.GetText());
            }
        }
        else
        {
            const auto* request = static_cast<OstrakCarryItemRequest*>(data);
            // Written as name@flag. A request with an empty name and flag 3, which asks for
            // nothing to be carried, becomes "@3".
            Carried.push_back(std::string(request->ItemName.GetTextSafe()) + "@" + std::to_string(request->Flag));
        }
    }
    std::vector<std::string> Carried;
};

class AutoEquipTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Start-up output is captured and thrown away. Google Test allows one stderr capture at a
        // time, so this one has to end before the Stderr helper is used further down.
        testing::internal::CaptureStderr();
        gLua.Init();
        gEntityManager.Clear();
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
        testing::internal::GetCapturedStderr();
        gLua.RegisterClass("OstrakGameEntity", "CompoundEntity");
        // Gives the Lua class five methods that do nothing, so entities made from it can be driven
        // through their life without a real script. Execute answers 1 when the chunk ran.
        ASSERT_EQ(gLua.Execute("for _, name in ipairs({'FirstTimeInit', 'Init', 'AfterInit', 'Update', 'Deinit'}) do\n"
                               "  OstrakGameEntity[name] = function(self) end\n"
                               "end\n"),
                  1);
        gOstrakItemConfig.Clear();
        // Torso has two candidates and melee has three, so the tests can tell which one is chosen.
        // Food has no slot and must stay in the inventory.
        for (const auto& item : std::vector<std::pair<const char*, uint32_t>>{
                 {"Coat", OstrakItemElementConfig::SLOT_TORSO},
                 {"Jacket", OstrakItemElementConfig::SLOT_TORSO},
                 {"Helmet", OstrakItemElementConfig::SLOT_HEAD},
                 {"Backpack", OstrakItemElementConfig::SLOT_BAG},
                 {"Knife", OstrakItemElementConfig::SLOT_MEELEE},
                 {"Axe", OstrakItemElementConfig::SLOT_MEELEE},
                 {"Shovel", OstrakItemElementConfig::SLOT_MEELEE},
                 {"Pistol", OstrakItemElementConfig::SLOT_GUN},
                 {"Food", OstrakItemElementConfig::SLOT_NONE}})
        {
            OstrakItemElementConfig config;
            config.Name = NameString(item.first);
            config.Slot = item.second;
            config.StackSize = 1;
            gOstrakItemConfig.Entries.Add(config);
        }
        Template.SetName("Chars/Scavenger");
        // Weapons overwrites this global list, so the original is kept for TearDown.
        SavedWeapons = gOstrakMainParams.DwellerWeapons;
        OstrakGameDelegate::BinaryDataMode = &AlwaysBinaryData;
        Game = new OstrakGameStateGame("Game");
        gOstrakGameDelegate.AddGameState(Game);
        Stderr([&] { gOstrakGameDelegate.MakeCurrentState(Game); });
        // Both states are replaced by ones whose Enter does nothing, and this must come before
        // SwitchTo, which enters the state it finds. A test therefore starts by day in the
        // shelter.
        Game->GetFlow()->SetState(OstrakGameFlow::STATE_SCAVENGE_NIGHT, new AtLocation());
        Game->GetFlow()->SetState(OstrakGameFlow::STATE_SHELTER_DAY, new InShelter());
        Game->GetFlow()->SwitchTo(OstrakGameFlow::STATE_SHELTER_DAY);
    }
    void TearDown() override
    {
        // The game states go first, while entities and Lua are still there. The entities are then
        // cleared before gLua.Close, because their class is registered in that Lua state.
        Stderr([] { gOstrakGameDelegate.DestroyGameStates(); });
        OstrakGameDelegate::BinaryDataMode = &OstrakGameDelegate::DefaultBinaryDataMode;
        gGame.ScreenStack.Clear(false);
        testing::internal::CaptureStderr();
        gEntityManager.Clear();
        OstrakScene::Destroy();
        gLua.Close();
        testing::internal::GetCapturedStderr();
        gOstrakItemConfig.Clear();
        gOstrakGlobalState.Clear();
        gOstrakMainParams.DwellerWeapons = SavedWeapons;
        OstrakItemEntity::GetRefreshList().Reset();
    }
    // A failed ASSERT inside a helper leaves just the helper, so callers wrap this in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void Night(bool scavenge)
    {
        Game->GetFlow()->SwitchTo(scavenge ? OstrakGameFlow::STATE_SCAVENGE_NIGHT : OstrakGameFlow::STATE_SHELTER_DAY);
        ASSERT_EQ(gOstrakGameDelegate.IsScavenge(), scavenge);
    }
    // A dweller made (and so given its auto-equip component) now, holding
    // the items in its own inventory.
    OstrakItemEntity* Dweller(const std::vector<const char*>& items, CarryProbe** probe)
    {
        auto* e = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, 0));
        // The dweller bit is added to the groups the entity already has, and it is set before Init
        // so that Init sees a dweller. The probe also joins before Init, ready to answer what is
        // carried.
        e->SetGroup(e->GetGroup() | OSTRAK_GROUP_DWELLER);
        *probe = new CarryProbe();
        e->GetHost().AddComponent(*probe);
        // Room for 20 stacks. With a stack size of 1 for the items configured above, the longest
        // list, eight items, still fits.
        e->EquipmentContainer.SlotCount = 20;
        Stderr([&] { e->Init(); });
        for (const char* item : items)
            e->EquipmentContainer.AddItems(NameString(item), 1);
        return e;
    }
    // Writes slots 1 to 5 (gun, melee, torso, head, bag) as one line, with "-" for an empty slot.
    // A dweller with a knife and a coat gives "- Knife Coat - -".
    static std::string Equipped(OstrakItemEntity* e)
    {
        std::string text;
        for (uint32_t slot = 1; slot <= 5; ++slot)
        {
            const NameString name = e->GetEquippedItemInSlot(slot);
            text += (slot > 1 ? " " : "") + std::string(name.IsEmpty() ? "-" : name.GetText());
        }
        return text;
    }
    // Replaces the global preference list; earlier names come first in preference. An empty list
    // is valid and means that no weapon is equipped.
    static void Weapons(const std::vector<const char*>& names)
    {
        gOstrakMainParams.DwellerWeapons.Reset();
        for (const char* name : names)
            gOstrakMainParams.DwellerWeapons.Add(NameString(name));
    }

    OstrakItemEntityTemplate Template;
    OstrakGameStateGame* Game = nullptr;
    DynArray<NameString> SavedWeapons;
    OstrakAutoEquipComponentConfig AutoEquip;
};

// In the first case Pistol fills the gun slot, and Axe beats Knife because it stands earlier in
// the order, though Knife was packed first. The torso has no such list: Coat wins over Jacket by
// being packed first. Food goes nowhere.
TEST_F(AutoEquipTest, OnAScavengeNightTheInventoryIsEquippedByTheWeaponOrder)
{
    // Slots: gun, melee, torso, head, bag.
    const struct
    {
        const char* Name;
        std::vector<const char*> Order;
        std::vector<const char*> Items;
        std::string Expected;
    } cases[] = {
        {"preferred weapons", {"Pistol", "Axe", "Knife"}, {"Knife", "Coat", "Axe", "Pistol", "Jacket", "Helmet",
                                                            "Backpack", "Food"}, "Pistol Axe Coat Helmet Backpack"},
        {"order decides, not the inventory", {"Knife", "Axe"}, {"Axe", "Knife"}, "- Knife - - -"},
        {"unlisted weapons never", {"Knife"}, {"Shovel", "Pistol"}, "- - - - -"},
        {"empty list: no weapon", {}, {"Axe", "Pistol", "Jacket"}, "- - Jacket - -"},
    };
    for (const auto& c : cases)
    {
        // Packed by day; the component that joins at night equips at once.
        ASSERT_NO_FATAL_FAILURE(Night(false));
        Weapons(c.Order);
        CarryProbe* probe = nullptr;
        OstrakItemEntity* dweller = Dweller(c.Items, &probe);
        // Packing by day must equip nothing, otherwise the result after nightfall would not show
        // what the joining component did.
        ASSERT_EQ(Equipped(dweller), "- - - - -") << c.Name;
        ASSERT_NO_FATAL_FAILURE(Night(true));
        Stderr([&] { dweller->GetHost().AddComponent(AutoEquip.CreateComponent()); });
        EXPECT_EQ(Equipped(dweller), c.Expected) << c.Name;
    }

    // Made at night, the character equips whatever reaches its inventory:
    // a melee weapon already in hand is not replaced by a preferred one, and
    // a change notified as an equipment change is not acted on.
    Weapons({"Axe", "Knife"});
    // The last case left the scavenge night running, so this dweller gets its component at
    // creation and equips the knife as it is added.
    CarryProbe* probe = nullptr;
    OstrakItemEntity* dweller = Dweller({"Knife"}, &probe);
    EXPECT_EQ(Equipped(dweller), "- Knife - - -");
    Stderr([&] { dweller->EquipmentContainer.AddItems(NameString("Axe"), 1); });
    EXPECT_EQ(Equipped(dweller), "- Knife - - -");
    OstrakInventoryContainer spare;
    spare.AddItems(NameString("Coat"), 1);
    // A transfer from another container must reach the component just as AddItems does. The torso
    // is free, so the coat is put on.
    Stderr([&] { dweller->EquipmentContainer.TransferItemsFrom(spare, NameString("Coat"), 1); });
    EXPECT_EQ(Equipped(dweller), "- Knife Coat - -");
    OstrakAutoEquipComponent* component = nullptr;
    // The test never added this component itself; finding it shows that a character made at night
    // is given one.
    for (OstrakComponent* c : dweller->GetHost().GetComponents())
        if (auto* found = dynamic_cast<OstrakAutoEquipComponent*>(c))
            component = found;
    ASSERT_NE(component, nullptr);
    // The coat returns to the inventory but is not put on again, although the torso is free. Were
    // the component to react to its own slot changes, nothing could be taken off at night.
    Stderr([&] { dweller->UnequipSlot(OstrakItemElementConfig::SLOT_TORSO); });
    ASSERT_EQ(Equipped(dweller), "- Knife - - -");
    // Argument 1 marks an equipment change and is ignored. The same call with 0 counts as an
    // inventory change and equips the coat again, so the argument alone makes the difference.
    Stderr([&] { component->OnInventoryChanged(1); });
    EXPECT_EQ(Equipped(dweller), "- Knife - - -");
    Stderr([&] { component->OnInventoryChanged(0); });
    EXPECT_EQ(Equipped(dweller), "- Knife Coat - -");

    // The end of the night hands everything back; the worn coat leaves the
    // mesh's torso.
    probe->Carried.clear();
    uint8_t flag = 0;
    Stderr([&] { dweller->GetHost().SendEvent(OSTRAK_EVENT_ONENDDAYORNIGHT, &flag, true); });
    EXPECT_EQ(Equipped(dweller), "- - - - -");
    // Carried was emptied just before the event, so this request comes from the end of the night
    // and not from the earlier unequip.
    EXPECT_NE(std::find(probe->Carried.begin(), probe->Carried.end(), "@3"), probe->Carried.end());
}

// The counterpart of the night test: the same notification, hit and end-of-day event are sent by
// day, and the component's work must not happen.
TEST_F(AutoEquipTest, OutsideAScavengeNightNothingIsEquippedOrHandedBack)
{
    Weapons({"Axe"});
    ASSERT_NO_FATAL_FAILURE(Night(false));
    CarryProbe* probe = nullptr;
    OstrakItemEntity* dweller = Dweller({"Axe", "Coat"}, &probe);
    // Uses 0, the value that does equip at night, so the empty slots are due to the time of day
    // and not to the kind of change.
    Stderr([&] { dweller->EquipmentContainer.NotifyChangeListeners(0); });
    EXPECT_EQ(Equipped(dweller), "- - - - -");
    // Equipped by hand from the shelter's store: the day's end leaves it on.
    gOstrakGlobalState.GlobalInventory.AddItems(NameString("Coat"), 1);
    Stderr([&] { dweller->EquipItem(NameString("Coat")); });
    // Equipping by hand may itself send carry requests. Clearing here leaves just those caused by
    // the two events below.
    probe->Carried.clear();
    uint8_t flag = 0;
    OstrakHitRecord hit;
    hit.HitType = 1;
    Stderr([&] {
        dweller->GetHost().SendEvent(OSTRAK_EVENT_REDUCEHP, &hit, true);
        dweller->GetHost().SendEvent(OSTRAK_EVENT_ONENDDAYORNIGHT, &flag, true);
    });
    EXPECT_EQ(Equipped(dweller), "- - Coat - -");
    EXPECT_TRUE(probe->Carried.empty());
}
}  // namespace
