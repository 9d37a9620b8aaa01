// Equipment, tools and their wear, fuel and comments of the item entity.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RandomSeed.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakFlowState.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameStates.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Psyche/OstrakSpeakableCommentsConfig.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Support/TestHelpers.h"
#include "Support/ExpectedAssertions.h"

namespace
{
using TestSupport::Stderr;

// What the probes heard, in order, over all entities of a test. SetUp empties it, and tests empty
// it again after their preparations.
std::vector<std::string> gHeard;
// The item the probe reports as carried. The entity's own equipping does not change it, so a test
// sets it by hand where an item should count as being in hand.
const OstrakItemElementConfig* gCarried = nullptr;
// Stands for the fuel of a component that keeps its own. It is one value for all probes and
// separate from the Fuel field of the entity.
float gComponentFuel = 0.0f;
// The texts the probe offers when an item is asked what can be said about it. An empty list stands
// for an item with nothing to say.
std::vector<const char*> gItemSpeech;

// Joins the names with commas, for example "Items/A,Items/B". An empty list gives an empty string,
// as does a single null name whose safe text is empty.
std::string Join(const DynArray<NameString>& names)
{
    std::string text;
    for (const NameString& name : names)
        text += (text.empty() ? "" : ",") + std::string(name.GetTextSafe());
    return text;
}

// Logs what the entity sends and answers the carried-item, fuel and
// item-speech questions.
class EquipmentProbe : public OstrakComponent
{
public:
    explicit EquipmentProbe(OstrakComponentConfig* config) : OstrakComponent(config)
    {
        // One id for each case in HandleEvent. A case added there needs its id here as well.
        for (uint32_t id : {uint32_t(OSTRAK_EVENT_GETCARRIEDITEM), uint32_t(OSTRAK_EVENT_CARRYITEM),
                            uint32_t(OSTRAK_EVENT_SETCOMBATMODE), uint32_t(OSTRAK_EVENT_SPEAK),
                            uint32_t(OSTRAK_EVENT_ADDFUEL), uint32_t(OSTRAK_EVENT_GETFUEL),
                            uint32_t(OSTRAK_EVENT_GETITEMSPEECH), uint32_t(OSTRAK_EVENT_FOCUS)})
            EventList.Add(id);
    }
    const char* GetClassName() const override { return "EquipmentProbe"; }
    void HandleEvent(OstrakComponentHost*, uint32_t id, void* data, void*) override
    {
        switch (id)
        {
        case OSTRAK_EVENT_GETCARRIEDITEM:
            // The check on the slot keeps the write inside Slots: an item whose slot number is
            // SLOT_COUNT or more is left unreported.
            if (gCarried && gCarried->Slot < uint32_t(OstrakCarriedItems::SLOT_COUNT))
                static_cast<OstrakCarriedItems*>(data)->Slots[gCarried->Slot] = gCarried;
            break;
        case OSTRAK_EVENT_CARRYITEM:
        {
            const OstrakCarryItemRequest* request = static_cast<OstrakCarryItemRequest*>(data);
            // Name and flag, as in "carry:Jacket:0". A request to put something away has no name
            // and reads "carry::3", with nothing between the colons.
            gHeard.push_back(std::string("carry:") + request->ItemName.GetTextSafe() + ":" +
                             std::to_string(request->Flag));
            break;
        }
        case OSTRAK_EVENT_SETCOMBATMODE:
        {
            const OstrakCombatModeRequest* request = static_cast<OstrakCombatModeRequest*>(data);
            // Mode and flag stand side by side without a separator: "combat:01" is mode 0 with
            // flag 1.
            gHeard.push_back("combat:" + std::to_string(request->Mode) + std::to_string(request->Flag));
            break;
        }
        case OSTRAK_EVENT_SPEAK:
        {
            const SpeechRequest* request = static_cast<SpeechRequest*>(data);
            gHeard.push_back("speak:" + Join(request->Texts) + ":" + std::to_string(request->Mode));
            break;
        }
        case OSTRAK_EVENT_ADDFUEL:
        {
            // A question with an answer: the amount is added and Accepted goes back to the sender
            // in the same structure. An amount of 0 is not accepted, which is what makes
            // AddFuel(0) return false.
            OstrakAddFuel* request = static_cast<OstrakAddFuel*>(data);
            gComponentFuel += request->Amount;
            request->Accepted = request->Amount > 0.0f;
            break;
        }
        case OSTRAK_EVENT_GETFUEL:
            *static_cast<float*>(data) = gComponentFuel;
            break;
        case OSTRAK_EVENT_FOCUS:
            gHeard.push_back(std::string("focus:") + (*static_cast<bool*>(data) ? "on" : "off"));
            break;
        case OSTRAK_EVENT_GETITEMSPEECH:
            // Appends to the sender's array, so what other components have put there stays.
            for (const char* text : gItemSpeech)
                static_cast<DynArray<NameString>*>(data)->Add(NameString(text));
            break;
        }
    }
};
}  // namespace

// Makes a new EquipmentProbe for each entity created from a template that holds this config.
// OtherTemplate has none, so entities made from it stay silent.
class EquipmentProbeConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(EquipmentProbeConfig)
public:
    const char* GetClassName() const override { return "EquipmentProbeConfig"; }
    OstrakComponent* CreateComponent() override { return new EquipmentProbe(this); }
};
// As there is nothing to store, the registration that the macro declares has an empty body.
RTTI_IMPLEMENT_CLASS(EquipmentProbeConfig, OstrakComponentConfig, "Logs the equipment events of an item entity")
void EquipmentProbeConfig::RegisterProperties(RTTIPropertyManager*) {}

namespace
{
// Takes the place of the delegate's BinaryDataMode function while a test game runs, so that the
// answer does not depend on how the machine is set up. LeaveGame puts the default back.
bool AlwaysBinaryData() { return true; }

// Flow states that stand for the shelter by day, the evening's choice of
// scavengers and the night at a scavenging location.
class InShelter : public OstrakFlowState
{
public:
    void Enter() override {}
};
// Here the dwellers work with their own inventories instead of the shelter's shared one. The bag
// test uses this to unequip in a different inventory from the one it equipped in.
class ChoosingScavengers : public OstrakFlowState
{
public:
    void Enter() override {}
    bool UsesDwellerInventories() const override { return true; }
};
// Overriding IsAtLocation is what makes the delegate's IsScavenge true, the condition under which
// a dweller's bag adds its slots.
class AtLocation : public OstrakFlowState
{
public:
    void Enter() override {}
    bool IsAtLocation() const override { return true; }
};

// A factor that is multiplied in on equipping and divided out again on unequipping, so a value of
// 0 could not be taken back.
OstrakEquipmentPassiveMultiplierEntry Times(const char* parameter, float value)
{
    OstrakEquipmentPassiveMultiplierEntry entry;
    entry.ParameterName = NameString(parameter);
    entry.MultiplierValue = value;
    return entry;
}

// An amount that is added on equipping and subtracted on unequipping.
OstrakEquipmentPassiveAddModifierEntry Plus(const char* parameter, float value)
{
    OstrakEquipmentPassiveAddModifierEntry entry;
    entry.ParameterName = NameString(parameter);
    entry.ModifierValue = value;
    return entry;
}

// The words of the multiply-with-carry pair advanced as the game draws them.
uint32_t NextCarry(uint32_t& z, uint32_t& w)
{
    // The low 16 bits are multiplied and the high 16 bits come in as the carry. For z = 7919 the
    // high part is 0, which gives 292757511; for w = 104729 the parts are 39193 and 1, which gives
    // 705474001.
    z = 36969u * (z & 0xFFFFu) + (z >> 16);
    w = 18000u * (w & 0xFFFFu) + (w >> 16);
    // The shift and the sum are meant to wrap at 32 bits, which is well defined for unsigned
    // values. The words above give 1242803665, and that leaves 1 when divided by 3.
    return (z << 16) + w;
}

// Opens the same engine parts as a game needs for items and fills the config with pieces made for
// these tests. A running game is started only by tests that call EnterGame.
class OstrakItemEquipmentTest : public testing::Test
{
protected:
    void SetUp() override
    {
        testing::internal::CaptureStderr();
        gLua.Init();
        gEntityManager.Clear();
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
        testing::internal::GetCapturedStderr();
        gLua.RegisterClass("OstrakGameEntity", "CompoundEntity");
        ASSERT_EQ(gLua.Execute("for _, name in ipairs({'FirstTimeInit', 'Init', 'AfterInit', 'Update', 'Deinit'}) do\n"
                               "  OstrakGameEntity[name] = function(self) end\n"
                               "end\n"),
                  1);
        gHeard.clear();
        gCarried = nullptr;
        gComponentFuel = 0.0f;
        gItemSpeech.clear();
        // The entries are built as local copies first and added in one go at the end, so changes
        // to them have to come before that loop.
        gOstrakItemConfig.Clear();
        OstrakItemElementConfig coat = Item("Coat", OstrakItemElementConfig::SLOT_TORSO);
        coat.PassiveMultipliers.Add(Times("ColdMult", 0.5f));
        // A factor and an addition on the same item, so that the tests see both being taken back.
        coat.PassiveAddModifiers.Add(Plus("Armour", 2.0f));
        OstrakItemElementConfig jacket = Item("Jacket", OstrakItemElementConfig::SLOT_TORSO);
        jacket.PassiveMultipliers.Add(Times("ColdMult", 0.8f));
        OstrakItemElementConfig charm = Item("Charm", OstrakItemElementConfig::SLOT_NONE);
        charm.PassiveMultipliers.Add(Times("LuckMult", 1.5f));
        OstrakItemElementConfig bag = Item("Backpack", OstrakItemElementConfig::SLOT_BAG);
        // The bag's only effect: four more slots for the container in which it is equipped.
        bag.AddSlotsToContainer = 4;
        OstrakItemElementConfig saw = Item("Saw", OstrakItemElementConfig::SLOT_NONE);
        // With 1 HP a single use breaks the saw, which then leaves Scrap behind and makes its user
        // speak.
        saw.HP = 1.0f;
        saw.DamageOnUsage = true;
        saw.BrokenItemName = NameString("Scrap");
        saw.SpeakOnBrokenItem = NameString("Speeches/SawBroke");
        saw.PassiveToolMultipliers.Add(Times("WorkSpeed", 2.0f));
        OstrakItemElementConfig radio = Item("Radio", OstrakItemElementConfig::SLOT_NONE);
        radio.DamageOnUsage = true;
        // Five uses are needed to wear it out, so the tests can tell one use from the last one.
        radio.HP = 5.0f;
        for (const OstrakItemElementConfig& item :
             {coat, jacket, charm, bag, saw, radio, Item("Scrap", 0), Item("Food", 0), Item("Wood", 0)})
            gOstrakItemConfig.Entries.Add(item);
        ItemTemplate.SetName("Items/Probe");
        ItemTemplate.Components.Add(new EquipmentProbeConfig());
        SavedDay = gOstrakGlobalState.CurrentDay;
        // Tests set the random words by hand, so the generator's state is saved and given back in
        // TearDown.
        SavedSeed = gRandomSeed;
    }
    void TearDown() override
    {
        // The game states go first, while the entities and Lua still exist. For tests that never
        // entered a game this does nothing.
        LeaveGame();
        testing::internal::CaptureStderr();
        gEntityManager.Clear();
        OstrakScene::Destroy();
        gLua.Close();
        testing::internal::GetCapturedStderr();
        gOstrakItemConfig.Clear();
        gOstrakGlobalState.Clear();
        gOstrakSpeakableCommentsConfig.Clear();
        gOstrakGlobalState.CurrentDay = SavedDay;
        gRandomSeed = SavedSeed;
        OstrakItemEntity::GetRefreshList().Reset();
    }

    // A stack size of 1 and no effects; the caller adds what its test needs.
    static OstrakItemElementConfig Item(const char* name, uint32_t slot)
    {
        OstrakItemElementConfig item;
        item.Name = NameString(name);
        item.Slot = slot;
        item.StackSize = 1;
        return item;
    }
    OstrakItemEntity* Make(bool dweller = false, OstrakItemEntityTemplate* t = nullptr)
    {
        Entity* e = gEntityManager.CreateEntity(t ? t : &ItemTemplate, nullptr, Matrix::ONE, 0);
        OstrakItemEntity* item = static_cast<OstrakItemEntity*>(e);
        // The group is set before Init, since Init treats a dweller differently. Working with the
        // shared stock of the shelter also depends on it.
        if (dweller)
            item->SetGroup(item->GetGroup() | OSTRAK_GROUP_DWELLER);
        Stderr([&] { item->Init(); });
        return item;
    }
    float Value(OstrakItemEntity* item, const char* name) { return item->GetParameterValue(NameString(name)); }

    // A running game whose flow stands in the shelter by day (3), in the
    // evening (4) or at night at a location (5); it begins by day.
    void EnterGame()
    {
        // Set before the game state becomes current, so that entering the state already finds the
        // replacement.
        OstrakGameDelegate::BinaryDataMode = &AlwaysBinaryData;
        Game = new OstrakGameStateGame("Game");
        gOstrakGameDelegate.AddGameState(Game);
        Stderr([&] { gOstrakGameDelegate.MakeCurrentState(Game); });
        // The real flow states are exchanged for the small ones before the first switch, so none
        // of these three runs its full Enter.
        Game->GetFlow()->SetState(OstrakGameFlow::STATE_ASK_FOR_SCAVENGE, new ChoosingScavengers());
        Game->GetFlow()->SetState(OstrakGameFlow::STATE_SCAVENGE_NIGHT, new AtLocation());
        Game->GetFlow()->SetState(OstrakGameFlow::STATE_SHELTER_DAY, new InShelter());
        SwitchFlow(OstrakGameFlow::STATE_SHELTER_DAY);
    }
    void SwitchFlow(int index) { Game->GetFlow()->SwitchTo(index); }
    void LeaveGame()
    {
        // TearDown calls this after every test, so having no game is the normal case. Game is set
        // to null below, which makes a second call harmless.
        if (!Game)
            return;
        Stderr([] { gOstrakGameDelegate.DestroyGameStates(); });
        Game = nullptr;
        OstrakGameDelegate::BinaryDataMode = &OstrakGameDelegate::DefaultBinaryDataMode;
        gGame.ScreenStack.Clear(false);
    }

    // The template most entities of these tests come from. It must outlive them, and it does, as
    // TearDown clears the entity manager before the fixture is destroyed.
    OstrakItemEntityTemplate ItemTemplate;
    OstrakItemEntityTemplate OtherTemplate;
    OstrakGameStateGame* Game = nullptr;
    uint32_t SavedDay = 0;
    RandomSeed SavedSeed;
};

// Keeps the argument of each notice, so a test can check both how many came and what they said.
struct NoticeCounter : SafePointerRoot
{
    std::vector<int> Notices;
    void OnChange(int equipment) { Notices.push_back(equipment); }
};

// One slot holds one item: equipping the jacket takes the coat off first, with its effects, and
// listeners hear of the exchange once.
TEST_F(OstrakItemEquipmentTest, ATorsoItemReplacesTheOldOneSilently)
{
    OstrakItemEntity* item = Make();
    item->EquipmentContainer.AddItems(NameString("Coat"), 1);
    item->EquipmentContainer.AddItems(NameString("Jacket"), 1);
    NoticeCounter counter;
    item->EquipmentContainer.AddChangeListener<NoticeCounter, &NoticeCounter::OnChange>(&counter);

    ASSERT_TRUE(item->EquipItem(NameString("Coat")));
    EXPECT_FLOAT_EQ(Value(item, "ColdMult"), 0.5f);
    EXPECT_FLOAT_EQ(Value(item, "Armour"), 2.0f);
    // Makes the probe claim that the coat is in hand, so the exchange has to put it away as well
    // as take it off.
    gCarried = gOstrakItemConfig.GetEntryByName(NameString("Coat"));
    counter.Notices.clear();
    gHeard.clear();

    ASSERT_TRUE(item->EquipItem(NameString("Jacket")));
    ASSERT_EQ(item->GetEquippedItemNames().Size(), 1);
    EXPECT_EQ(item->GetEquippedItemNames()[0], NameString("Jacket"));
    // 1 × 0.5 for the coat, divided by 0.5 again, then × 0.8 for the jacket. Without the division
    // the result would be 0.4.
    EXPECT_FLOAT_EQ(Value(item, "ColdMult"), 0.8f);  // the coat's half divided out
    EXPECT_FLOAT_EQ(Value(item, "Armour"), 0.0f);
    // Taking off and putting on are two changes but give a single notice, so a listener never sees
    // the state between them.
    EXPECT_EQ(counter.Notices, std::vector<int>{1});
    // The carried coat is put away and the jacket taken instead.
    EXPECT_EQ(gHeard, (std::vector<std::string>{"carry::3", "carry:Jacket:0"}));
    EXPECT_EQ(item->GetEquippedItemInSlot(OstrakItemElementConfig::SLOT_TORSO), NameString("Jacket"));
    // Not held in the working inventory: refused.
    EXPECT_FALSE(item->EquipItem(NameString("Charm")));
}

// Without a slot there is nothing to replace, so equipping the same item again adds up, even
// though the inventory holds one unit only.
TEST_F(OstrakItemEquipmentTest, AnItemWithoutSlotStacksItsFactorsAndUnequipsOneAtATime)
{
    OstrakItemEntity* item = Make();
    item->EquipmentContainer.AddItems(NameString("Charm"), 1);
    EXPECT_FALSE(item->IsParameterSet(NameString("LuckMult")));
    ASSERT_TRUE(item->EquipItem(NameString("Charm")));
    EXPECT_FLOAT_EQ(Value(item, "LuckMult"), 1.5f);  // a new parameter starts at 1
    ASSERT_TRUE(item->EquipItem(NameString("Charm")));
    // 1.5 × 1.5 = 2.25. Each equip adds a name to the list, and each unequip removes one name and
    // divides by 1.5 once.
    EXPECT_FLOAT_EQ(Value(item, "LuckMult"), 2.25f);
    EXPECT_EQ(item->GetEquippedItemNames().Size(), 2);
    item->UnEquipItem(NameString("Charm"), false);
    EXPECT_FLOAT_EQ(Value(item, "LuckMult"), 1.5f);
    EXPECT_TRUE(item->IsItemEquipped(NameString("Charm")));
    item->UnEquipItem(NameString("Charm"), false);
    EXPECT_FLOAT_EQ(Value(item, "LuckMult"), 1.0f);
    EXPECT_FALSE(item->IsItemEquipped(NameString("Charm")));
    EXPECT_TRUE(gHeard.empty()) << "no slot, nothing carried";
}

// Die has to undo the equipment in full: the double charm, the coat's two kinds of effect and the
// slots of the bag.
TEST_F(OstrakItemEquipmentTest, DeathTakesOffEverythingEquippedInEverySlot)
{
    OstrakItemEntity* item = Make();
    for (const char* name : {"Coat", "Charm", "Backpack"})
        item->EquipmentContainer.AddItems(NameString(name), 1);
    // The bag brings this to 9 when it is equipped, and it must be back at 5 after the death.
    item->EquipmentContainer.SlotCount = 5;
    for (const char* name : {"Coat", "Charm", "Charm", "Backpack"})
        ASSERT_TRUE(item->EquipItem(NameString(name)));
    // Becomes null if the entity is destroyed, so the checks below read the entity only when Die
    // has left it alive.
    SafePointer<OstrakItemEntity> alive(item);
    Stderr([&] { item->Die(NameString("Shot")); });
    ASSERT_TRUE(alive.Get());
    EXPECT_EQ(item->GetEquippedItemNames().Size(), 0);
    // Every multiplier divided out, every addition taken back, the bag's
    // slots returned.
    EXPECT_FLOAT_EQ(Value(item, "ColdMult"), 1.0f);
    EXPECT_FLOAT_EQ(Value(item, "Armour"), 0.0f);
    EXPECT_FLOAT_EQ(Value(item, "LuckMult"), 1.0f);
    EXPECT_EQ(item->EquipmentContainer.SlotCount, 5);
    // The units stay in the inventory.
    EXPECT_EQ(item->EquipmentContainer.GetItemCount(NameString("Charm")), 1);
}

// The components must hear that the focus is lost while the entity still has them. An entity
// without focus sends nothing.
TEST_F(OstrakItemEquipmentTest, AFocusedEntityLeavingTheGameIsUnfocusedFirst)
{
    struct Case
    {
        bool focused;
        std::vector<std::string> heard;
    };
    for (const Case& c : {Case{true, {"focus:off"}}, Case{false, {}}})
    {
        OstrakItemEntity* item = Make();
        if (c.focused)
            item->SetFocus(true);
        // Drops what creating and focusing the entity logged, so only the events of Destroy are
        // left to compare.
        gHeard.clear();
        Stderr([&] { item->Destroy(); });
        EXPECT_EQ(gHeard, c.heard) << "focused " << c.focused;
    }
}

// The slots taken away on unequipping must be those that equipping added. This matters for a
// dweller, who can equip the bag where it adds nothing and take it off somewhere else.
TEST_F(OstrakItemEquipmentTest, ABagAddsSlotsOnlyWhereItReallyDidAndTakesBackJustThose)
{
    const NameString bag("Backpack"), food("Food");
    // A non-dweller: its own container grows by 4 and shrinks back.
    OstrakItemEntity* crate = Make();
    crate->EquipmentContainer.SlotCount = 2;
    crate->EquipmentContainer.AddItems(bag, 1);
    ASSERT_TRUE(crate->EquipItem(bag));
    EXPECT_EQ(crate->EquipmentContainer.SlotCount, 6);
    crate->UnEquipItem(bag, false);
    EXPECT_EQ(crate->EquipmentContainer.SlotCount, 2);

    // A dweller by day equips the shelter's bag: no slot changes.
    EnterGame();
    OstrakItemEntity* dweller = Make(true);
    dweller->EquipmentContainer.SlotCount = 2;
    dweller->EquipmentContainer.AddItems(food, 2);
    // By day the dweller works with the shared inventory, so that is where the bag has to be for
    // EquipItem to find it.
    gOstrakGlobalState.GlobalInventory.AddItems(bag, 1);
    ASSERT_TRUE(dweller->EquipItem(bag));
    EXPECT_EQ(dweller->EquipmentContainer.SlotCount, 2);
    // The bag goes with the dweller's own things in the evening and is put
    // down there: nothing was added, so no slot and no unit is lost.
    SwitchFlow(OstrakGameFlow::STATE_ASK_FOR_SCAVENGE);
    // Moves one bag from the shared stock into the dweller's own container, which is the one used
    // from the evening on.
    dweller->EquipmentContainer.TransferItemsFrom(gOstrakGlobalState.GlobalInventory, bag, 1);
    ASSERT_TRUE(dweller->IsItemEquipped(bag)) << "moving the shared unit leaves the dweller's list alone";
    Stderr([&] { dweller->UnEquipItem(bag, false); });
    EXPECT_FALSE(dweller->IsItemEquipped(bag));
    // Taking four slots off here would turn 2 into -2 and leave no room for the food.
    EXPECT_EQ(dweller->EquipmentContainer.SlotCount, 2);
    EXPECT_EQ(dweller->EquipmentContainer.GetItemCount(food), 2);
    EXPECT_EQ(dweller->EquipmentContainer.GetItemCount(bag), 1);

    // At night at a location the bag does add its slots to the dweller's own.
    SwitchFlow(OstrakGameFlow::STATE_SCAVENGE_NIGHT);
    ASSERT_TRUE(gOstrakGameDelegate.IsScavenge());
    ASSERT_TRUE(dweller->EquipItem(bag));
    // Now the bag lies in the dweller's own container at a location, so 2 + 4 = 6, and unequipping
    // returns to 2.
    EXPECT_EQ(dweller->EquipmentContainer.SlotCount, 6);
    dweller->UnEquipItem(bag, false);
    EXPECT_EQ(dweller->EquipmentContainer.SlotCount, 2);
    EXPECT_EQ(dweller->EquipmentContainer.GetItemCount(food), 2);
}

// Being equipped is not part of the stored state, while the units and the parameter values are.
TEST_F(OstrakItemEquipmentTest, NothingStaysEquippedAfterSaveAndLoad)
{
    OstrakItemEntity* item = Make();
    item->EquipmentContainer.AddItems(NameString("Charm"), 1);
    item->EquipmentContainer.AddItems(NameString("Saw"), 1);
    ASSERT_TRUE(item->EquipItem(NameString("Charm")));
    ASSERT_TRUE(item->EquipTool(NameString("Saw")));
    const RTTIPropertyManager* manager = OstrakItemEntity::BuildPropertyManager();
    // Measures with a null buffer first, then writes into a string of exactly that size.
    const uint32_t size = manager->WriteClassLevelBinary(nullptr, item, 0);
    std::string stored(size, '\0');
    ASSERT_EQ(manager->WriteClassLevelBinary(&stored[0], item, 0), size);

    // Left without Init, so what is checked below comes from the stored bytes and not from a fresh
    // start.
    Entity* e = gEntityManager.CreateEntity(&ItemTemplate, nullptr, Matrix::ONE, 0);
    OstrakItemEntity* loaded = static_cast<OstrakItemEntity*>(e);
    ASSERT_EQ(manager->ReadClassLevelBinary(stored.data(), stored.data() + stored.size(), loaded, 0), size);
    // The class level is read directly here, so the container's step after loading has to be
    // called by hand.
    loaded->EquipmentContainer.OnAfterDeserialize(0);
    for (const char* name : {"Charm", "Saw"})
        EXPECT_FALSE(loaded->IsItemEquipped(NameString(name))) << name;
    EXPECT_EQ(loaded->EquipmentContainer.GetItemCount(NameString("Saw")), 1);
    EXPECT_EQ(loaded->EquipmentContainer.GetElement(loaded->EquipmentContainer.FindElementIndex(NameString("Saw"), false))
                  .GetEquippedCount(),
              0);
    // What equipment did to the parameters is stored with them.
    EXPECT_FLOAT_EQ(Value(loaded, "LuckMult"), 1.5f);
    EXPECT_FLOAT_EQ(Value(loaded, "WorkSpeed"), 2.0f);
}

// Tools are counted by unit: each EquipTool takes one that is free and marks it. In a shared
// stack, a breaking tool must take only its own user's unit and mark with it.
TEST_F(OstrakItemEquipmentTest, ToolsTakeFreeUnitsAndBreakOneDwellersUnitOnly)
{
    const NameString saw("Saw");
    OstrakItemEntity* bench = Make();
    bench->EquipmentContainer.AddItems(saw, 2);
    EXPECT_TRUE(bench->CanEquipTool(saw));
    EXPECT_TRUE(bench->EquipTool(saw));
    EXPECT_TRUE(bench->EquipTool(saw));
    EXPECT_FALSE(bench->CanEquipTool(saw));
    // Both units are marked, so the third attempt fails and changes nothing: two combat events,
    // and a speed of 2 × 2 = 4.
    EXPECT_FALSE(bench->EquipTool(saw));
    EXPECT_EQ(gHeard, (std::vector<std::string>{"combat:01", "combat:01"}));
    EXPECT_FLOAT_EQ(Value(bench, "WorkSpeed"), 4.0f);
    bench->UnEquipTool(saw);
    EXPECT_FLOAT_EQ(Value(bench, "WorkSpeed"), 2.0f);
    EXPECT_EQ(bench->EquipmentContainer.GetElement(0).GetEquippedCount(), 1);

    // Two dwellers take the shelter's two saws by day; one of them breaks.
    OstrakInventoryContainer& shared = gOstrakGlobalState.GlobalInventory;
    shared.AddItems(saw, 2);
    OstrakItemEntity* first = Make(true);
    OstrakItemEntity* second = Make(true);
    // Without a running game the dwellers use the shared inventory, so the two marks are on the
    // same stack.
    ASSERT_TRUE(first->EquipTool(saw));
    ASSERT_TRUE(second->EquipTool(saw));
    gHeard.clear();
    // A wear of 1 uses up the saw's only HP, so it breaks at once.
    Stderr([&] { first->UseEquippedItem(saw, 1.0f); });
    // First the hand is emptied, by a request without a name, and then the user speaks about the
    // broken tool.
    EXPECT_EQ(gHeard, (std::vector<std::string>{"carry::0", "speak:Speeches/SawBroke:1"}));
    EXPECT_EQ(shared.GetItemCount(saw), 1);
    EXPECT_EQ(shared.GetItemCount(NameString("Scrap")), 1);
    EXPECT_FALSE(first->IsToolEquipped(saw));
    EXPECT_FLOAT_EQ(Value(first, "WorkSpeed"), 1.0f);
    // The other dweller's saw keeps its mark.
    EXPECT_TRUE(second->IsToolEquipped(saw));
    // One unit and one mark remain, and they belong to the second dweller. Clearing the wrong mark
    // would show as 0 here.
    EXPECT_EQ(shared.GetElement(shared.FindElementIndex(saw, false)).GetEquippedCount(), 1);

    // Its last unit broken, the stack leaves the shelter's stock.
    Stderr([&] { second->OnEquippedItemUsed(saw); });
    // An index of -1 means not found: a stack without units is removed and not kept with a count
    // of 0.
    EXPECT_EQ(shared.FindElementIndex(saw, false), -1);
    EXPECT_EQ(shared.GetItemCount(NameString("Scrap")), 2);
    EXPECT_FALSE(second->IsToolEquipped(saw));
}

// The same item can be equipped as an item and as a tool. Use costs HP only if a unit was taken as
// a tool.
TEST_F(OstrakItemEquipmentTest, OnlyUnitsTakenAsToolsWearByUse)
{
    const NameString radio("Radio");
    OstrakItemEntity* item = Make();
    item->EquipmentContainer.AddItems(radio, 1);
    ASSERT_TRUE(item->EquipItem(radio));
    item->OnEquippedItemUsed(radio);
    EXPECT_FLOAT_EQ(item->EquipmentContainer.GetElement(0).GetEntry(0).HP, 5.0f);
    ASSERT_TRUE(item->EquipTool(radio));
    // One HP per use: 5 becomes 4, while the call before EquipTool left it at 5.
    item->OnEquippedItemUsed(radio);
    EXPECT_FLOAT_EQ(item->EquipmentContainer.GetElement(0).GetEntry(0).HP, 4.0f);
    EXPECT_EQ(item->GetInventoryHoldingItem(radio), &item->EquipmentContainer);
    EXPECT_EQ(item->GetInventoryHoldingItem(NameString("Coat")), nullptr);
    // Worn out, the last unit takes its stack, the tool and the item with it.
    const std::string err = Stderr([&] {
        // 5 - 1 - 4 = 0, so the fourth of these uses removes the unit, and its stack as the last
        // one. The captured text shows that no assertion was raised on the way.
        for (int i = 0; i < 4; ++i)
            item->OnEquippedItemUsed(radio);
        GameConsole::Flush();
    });
    EXPECT_EQ(item->EquipmentContainer.FindElementIndex(radio, false), -1);
    EXPECT_FALSE(item->IsItemEquipped(radio));
    EXPECT_EQ(item->GetInventoryHoldingItem(radio), nullptr);
    EXPECT_EQ(err.find("Assertion failed"), std::string::npos) << err;
}

// Fuel is kept in game hours but spent by real seconds, so the day's length is fixed first to make
// the conversion exact.
TEST_F(OstrakItemEquipmentTest, FuelIsRefilledFromTheSharedStockAndSpentInGameHours)
{
    // The fixture does not save these settings, so the test puts them back itself at its end.
    const float savedDuration = gOstrakMainParams.DayDurationInSeconds;
    const uint32_t savedBegin = gOstrakMainParams.DayBeginHour, savedEnd = gOstrakMainParams.DayEndHour;
    gOstrakMainParams.DayBeginHour = 8;
    gOstrakMainParams.DayEndHour = 18;
    // From 8 to 18 is 10 hours or 36000 game seconds. Spread over 3600 real seconds, that gives
    // the factor 10.
    gOstrakMainParams.DayDurationInSeconds = 3600.0f;  // 10 game seconds a second
    OstrakItemEntity* stove = Make();
    EXPECT_FALSE(stove->NeedsFuel()) << "no definition yet";
    EXPECT_FALSE(stove->RefillFuel(-1.0f));
    OstrakItemElementConfig definition = Item("Stove", 0);
    // The link between entity and definition: the fuel data are found through the name of the
    // template the entity was made from.
    definition.ShelterItemName = NameString(stove->GetTemplateFullName(false));
    definition.FuelResourceItem = NameString("Wood");
    definition.FuelResourceCount = 2;
    definition.FuelTimeAmount = 6.0f;
    definition.LooseFuelOnBreak = true;
    gOstrakItemConfig.Entries.Add(definition);
    // Refers to the entry inside the config. Changing the local definition after Add would have no
    // effect on the stove.
    OstrakItemElementConfig& stored = gOstrakItemConfig.Entries[gOstrakItemConfig.Entries.Size() - 1];
    OstrakInventoryContainer& shared = gOstrakGlobalState.GlobalInventory;
    EXPECT_TRUE(stove->NeedsFuel());

    shared.AddItems(NameString("Wood"), 1);
    // Two logs are needed and one is there: the refill fails as a whole and the single log is not
    // used up.
    EXPECT_FALSE(stove->RefillFuel(-1.0f));
    EXPECT_EQ(shared.GetItemCount(NameString("Wood")), 1);
    EXPECT_FLOAT_EQ(stove->Fuel, 0.0f);
    EXPECT_FALSE(stove->HasFuel());

    shared.AddItems(NameString("Wood"), 2);
    // With 3 logs, 2 are taken and 1 stays. The -1 asks for the amount in the definition, so the
    // stove gets 6 hours.
    EXPECT_TRUE(stove->RefillFuel(-1.0f));
    EXPECT_EQ(shared.GetItemCount(NameString("Wood")), 1);
    EXPECT_FLOAT_EQ(stove->Fuel, 6.0f);
    EXPECT_FLOAT_EQ(stove->MaxFuel, 6.0f);
    EXPECT_FLOAT_EQ(stove->GetFuelProgress(), 1.0f);

    stored.FuelResourceItem = NameString();
    // Without a fuel resource nothing has to be paid. The given amount replaces the fuel and the
    // maximum, so 6 becomes 2.5 and not 8.5.
    EXPECT_TRUE(stove->RefillFuel(2.5f));
    EXPECT_FLOAT_EQ(stove->Fuel, 2.5f);
    EXPECT_FLOAT_EQ(stove->MaxFuel, 2.5f);

    stove->Fuel = 0.5f;
    // 90 seconds × 10 are 900 game seconds or 0.25 hours, so 0.25 of the 0.5 remain. The result is
    // the number of real seconds that had fuel.
    EXPECT_FLOAT_EQ(stove->UseFuel(90.0f), 90.0f);
    EXPECT_FLOAT_EQ(stove->Fuel, 0.25f);
    // 180 seconds would need 0.5 hours, but 0.25 are left. They last for 90 seconds, and the fuel
    // stops at 0 instead of going below it.
    EXPECT_FLOAT_EQ(stove->UseFuel(180.0f), 90.0f);
    EXPECT_FLOAT_EQ(stove->Fuel, 0.0f);

    stove->Fuel = stove->MaxFuel = 0.0f;
    // With a maximum of 0 the share is 0 and no division by zero takes place.
    EXPECT_FLOAT_EQ(stove->GetFuelProgress(), 0.0f);
    stove->Fuel = 1.0f;
    // The remaining fuel is lost because the definition sets LooseFuelOnBreak.
    stove->BreakFuelUse();
    EXPECT_FLOAT_EQ(stove->Fuel, 0.0f);

    // Components that keep their own fuel answer AddFuel and GetFuel.
    EXPECT_TRUE(stove->AddFuel(1.5f));
    EXPECT_FALSE(stove->AddFuel(0.0f));
    EXPECT_FLOAT_EQ(stove->GetFuel(), 1.5f);
    // AddFuel and GetFuel went through the probe's own store, so the entity's field has not moved.
    EXPECT_FLOAT_EQ(stove->Fuel, 0.0f);
    gOstrakMainParams.DayDurationInSeconds = savedDuration;
    gOstrakMainParams.DayBeginHour = savedBegin;
    gOstrakMainParams.DayEndHour = savedEnd;
}

// Replays the random draws next to the game's own, so the test fixes the comment chosen and also
// how many numbers are drawn for it.
TEST_F(OstrakItemEquipmentTest, CommentsAreDrawnFromTheItemsPackage)
{
    // Package 4 has no general comments and raises this assertion on purpose, so it is announced
    // here.
    const TestSupport::ExpectedAssertions assertionsExpected{"entry.GeneralComments.Size() > 0"};
    OtherTemplate.SetName("Items/Radio");
    OstrakItemEntity* radio = Make(false, &OtherTemplate);
    OstrakItemEntity* speaker = Make(true);
    // A reference into the config, found through the entity's template name "Items/Radio". The
    // loop below changes the package number through it.
    OstrakItemElementConfig& definition = *gOstrakItemConfig.GetEntryByName(NameString("Radio"));
    auto general = [](const char* text) {
        OstrakSpeakableCommentEntryBase entry;
        entry.Text = NameString(text);
        return entry;
    };
    OstrakSpeakableCommentPackageEntry plain;  // general comments only
    plain.PackageId = 1;
    for (const char* text : {"G0", "G1", "G2"})
        plain.GeneralComments.Add(general(text));
    // A copy of plain, so it has the three general comments too and differs only in what is added
    // to it.
    OstrakSpeakableCommentPackageEntry timed = plain;  // time comments of other days
    timed.PackageId = 2;
    OstrakTimeDependantSpeakableCommentEntry later;
    later.Text = NameString("Later");
    // Valid on days 10 to 12, while the test runs on day 3, so this comment never applies.
    later.ValidFrom = 10;
    later.ValidTo = 12;
    timed.TimeComments.Add(later);
    OstrakSpeakableCommentPackageEntry stated = plain;  // state comments
    stated.PackageId = 3;
    stated.StateComments.Add(OstrakStateDependantSpeakableCommentEntry());
    OstrakSpeakableCommentPackageEntry silent;  // no general comments
    silent.PackageId = 4;
    for (const OstrakSpeakableCommentPackageEntry& package : {plain, timed, stated, silent})
        gOstrakSpeakableCommentsConfig.Comments.Add(package);
    gOstrakGlobalState.CurrentDay = 3;

    for (int32_t id : {1, 2, 3, 4})
        for (uint32_t seed = 1; seed <= 24; ++seed)
        {
            // The seed words are set anew for each run, so a run does not depend on the ones
            // before it and a failure can be repeated from the printed package and seed.
            definition.SpeakPackageId = id;
            gRandomSeed.Words[1] = seed * 7919u;
            gRandomSeed.Words[2] = seed * 104729u;
            uint32_t z = gRandomSeed.Words[1], w = gRandomSeed.Words[2];
            // The first draw picks the kind: 0 for time comments, 1 for state comments, 2 for
            // general ones. A package without the kind that was drawn falls back to the general
            // comments.
            const uint32_t k = NextCarry(z, w) % 3u;
            std::string expected;
            if (k == 2 || (k == 1 && id != 3) || (k == 0 && id != 2))
                expected = id == 4 ? "" : "speak:G" + std::to_string(NextCarry(z, w) % 3u) + ":1";
            else if (k == 0)
                expected = "speak::1";  // none of the time comments is valid today
            gHeard.clear();
            Stderr([&] { speaker->SpeakCommentTo(radio); });
            EXPECT_EQ(gHeard.empty() ? "" : gHeard[0], expected) << "package " << id << " seed " << seed;
            // Equal words mean that the game made as many draws as the copy here. One draw more or
            // less would shift everything random that follows.
            EXPECT_EQ(gRandomSeed.Words[1], z) << "package " << id << " seed " << seed;
        }
    // An item without a package says nothing and draws nothing.
    definition.SpeakPackageId = -1;
    gHeard.clear();
    const uint32_t before = gRandomSeed.Words[1];
    speaker->SpeakCommentTo(radio);
    EXPECT_TRUE(gHeard.empty());
    EXPECT_EQ(gRandomSeed.Words[1], before);
}

// The offer of the item and the speech of the speaker are separate events on different entities,
// although both carry the same probe.
TEST_F(OstrakItemEquipmentTest, SpeakingAboutAnItemSaysWhatItsComponentsOffer)
{
    OstrakItemEntity* item = Make();
    OstrakItemEntity* speaker = Make(true);
    speaker->SpeakAboutItem(item);
    // With no texts offered, no speak event is sent at all, not even an empty one.
    EXPECT_TRUE(gHeard.empty());
    gItemSpeech = {"Items/A", "Items/B"};
    speaker->SpeakAboutItem(item);
    // The listening probe sits on both entities: the item answers, the
    // speaker (and only the speaker) speaks.
    EXPECT_EQ(gHeard, std::vector<std::string>{"speak:Items/A,Items/B:1"});
}
}  // namespace

#ifdef BRENIL_SAMPLE_DATA_DIR
// The sample item types: a stove that burns two logs for six hours, a bag
// of four slots and a crowbar that breaks into scrap.
TEST(OstrakItemEquipmentSampleTest, TheSampleHasAFuelledStoveABagAndATool)
{
    // The test starts and ends with nothing mounted, as it works without the fixture.
    FileSystem::UnmountAll();
    ASSERT_TRUE(FileSystem::MountContainer(
        "common", (std::string(BRENIL_SAMPLE_DATA_DIR) + "/packed/common.dat").c_str(), 1, 0x5BD1E995, 8));
    TestSupport::Stderr([] { gOstrakItemConfig.Load(); });
    // The stove is found by its shelter name, the same key the refill uses; the bag and the
    // crowbar are found by their entry names.
    const OstrakItemElementConfig* stove = gOstrakItemConfig.GetShelterItemConfigWithName("Shelter/Stove");
    const OstrakItemElementConfig* bag = gOstrakItemConfig.GetEntryByName(NameString("Backpack"));
    const OstrakItemElementConfig* crowbar = gOstrakItemConfig.GetEntryByName(NameString("Crowbar"));
    ASSERT_NE(stove, nullptr);
    ASSERT_NE(bag, nullptr);
    ASSERT_NE(crowbar, nullptr);
    EXPECT_STREQ(stove->FuelResourceItem.GetText(), "Wood");
    EXPECT_EQ(stove->FuelResourceCount, 2);
    EXPECT_EQ(stove->FuelTimeAmount, 6.0f);
    EXPECT_EQ(stove->SpeakPackageId, 1);
    // The fuel the stove asks for must exist as an item itself, or it could never be in the stock.
    EXPECT_NE(gOstrakItemConfig.GetEntryByName(NameString("Wood")), nullptr);
    EXPECT_EQ(bag->Slot, uint32_t(OstrakItemElementConfig::SLOT_BAG));
    EXPECT_EQ(bag->AddSlotsToContainer, 4);
    EXPECT_TRUE(crowbar->DamageOnUsage);
    EXPECT_EQ(crowbar->HP, 3.0f);
    EXPECT_STREQ(crowbar->BrokenItemName.GetText(), "Scrap");
    EXPECT_EQ(crowbar->PassiveToolMultipliers.Size(), 1);
    gOstrakItemConfig.Clear();
    FileSystem::UnmountAll();
}
#endif
