// The trading panel on a recipe from Tests/scripts/ui_items_recipes.py,
// against a trader whose trading component answers from a small price table:
// greyed items the trader does not take, which drags may drop where, the
// trade button following the trader's verdict, a trade that does not fit,
// and what a completed or refused trade tells the trader; the worth shown for
// a selected unit, from the trading component itself; then both panels on
// the sample's own recipes.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Scene/EntityManager.h"
#include "Engine/UI/UIElement.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakItemElementConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/UI/OstrakUIPanelInventory.h"
#include "Ostrak/Items/OstrakTradingConfig.h"
#include "Ostrak/UI/OstrakUIPanelTrading.h"
#include "Support/SampleDataTestSupport.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"
#include "Tests/Ostrak/UI/EntityWorldSupport.h"
#include "Tests/Ostrak/UI/PanelRecipesSupport.h"

namespace
{
// A trader who values items by a table and accepts an offer worth at least
// what he gives.
class TableTrader : public OstrakTradingComponent
{
public:
    // Answers the panel's events by filling the payload behind `data` in place. Which type `data`
    // points to depends on the event id, so each branch casts to its own record. Events without a
    // branch are ignored.
    void HandleEvent(OstrakComponentHost* host, uint32_t id, void* data, void* result) override
    {
        if (id == OSTRAK_EVENT_GETTRADEDATA)
        {
            // The record points at this component's own Stock, so a test must fill Stock before it
            // opens the panel, and the component must outlive the record.
            OstrakTradeData& record = *static_cast<OstrakTradeData*>(data);
            record.Stock = SafePointer<OstrakInventoryContainer>(&Stock);
            record.Greeting = NameString("Trade/Hello");
        }
        else if (id == OSTRAK_EVENT_EVALUATETRADEITEM && OwnWorth)
            OstrakTradingComponent::HandleEvent(host, id, data, result);
        else if (id == OSTRAK_EVENT_EVALUATETRADEITEM)
        {
            // Reached only while OwnWorth is false; otherwise the branch above passes the event to
            // the real trading component. A name missing from the table is added by operator[]
            // with price 0, so it counts as worthless, like "Junk".
            OstrakTradeItemEvaluation& record = *static_cast<OstrakTradeItemEvaluation*>(data);
            record.Value = Prices[record.Name.GetTextSafe()];
        }
        else if (id == OSTRAK_EVENT_EVALUATETRADE)
        {
            OstrakTradeEvaluation& record = *static_cast<OstrakTradeEvaluation*>(data);
            // An offer that is not set is worth 0, because Worth accepts null.
            const float given = Worth(record.PlayerOffer.Get()), taken = Worth(record.TraderOffer.Get());
            // The test for taken > 0 refuses an empty trade, where 0 >= 0 would otherwise pass.
            // One Scrap for one Wood is 1 against 2 and refused; two Scrap make 2 against 2 and
            // are accepted.
            record.Accepted = taken > 0.0f && given >= taken;
            ++Evaluations;
        }
        else if (id == OSTRAK_EVENT_ENDTRADING)
        {
            // Records how the trade ended, for the tests to read. Ends counts the calls, so a test
            // can also tell that the trader was told exactly once, or not at all.
            const OstrakTradeEnd& record = *static_cast<const OstrakTradeEnd*>(data);
            ++Ends;
            Concluded = record.Concluded;
            Received = Worth(record.PlayerOffer.Get());
        }
    }
    // Sums price times count over the offer's elements, so 2 Scrap and 1 Wood give 2 * 1 + 1 * 2 =
    // 4. It is not const because looking up a price may add the name to the table.
    float Worth(const OstrakInventoryContainer* offer)
    {
        float total = 0.0f;
        if (offer)
            for (const OstrakInventoryElement& element : offer->Elements)
                total += Prices[element.Name.GetTextSafe()] * float(element.GetCount());
        return total;
    }
    OstrakInventoryContainer Stock;
    // A price of 0 is how this trader says that he does not take an item; "Junk" is there for the
    // greyed slot.
    std::map<std::string, float> Prices{{"Scrap", 1.0f}, {"Wood", 2.0f}, {"Junk", 0.0f}};
    // Items are worth what the component itself makes of its price table.
    bool OwnWorth = false;
    int Evaluations = 0;
    // Ends, Concluded and Received describe the last end-of-trade event; Received is the worth of
    // the player's offer in it.
    int Ends = 0;
    bool Concluded = false;
    float Received = 0.0f;
};

// Builds a trader, his component, a player's container and an initialised panel, but does not open
// the panel. Each test first adjusts stock, slots or prices and then calls Open.
class OstrakUIPanelTradingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp here with Root still null, which is what TearDown tests.
        if (!Templates.Mount(PanelTest::CompiledItemRecipes()))
            GTEST_SKIP() << "the data compiler is not built";
        PanelTest::OpenEntityWorld();
        gOstrakItemConfig.Clear();
        // The stack size of 5 decides how many slots a stock fills: 12 Scrap take three (5, 5 and
        // 2) and 20 Wood take four.
        for (const char* name : {"Scrap", "Wood", "Junk"})
        {
            OstrakItemElementConfig item;
            item.Name = NameString(name);
            item.StackSize = 5;
            item.TakeSound = NameString();
            gOstrakItemConfig.Entries.Add(item);
        }
        Template.SetName("Chars/Trader");
        testing::internal::CaptureStderr();
        // The cast relies on an OstrakItemEntityTemplate creating an OstrakItemEntity.
        Trader = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, 0));
        Trader->SetName("Trader");
        Root = UIElement::CreateFromRecipe("UI/Test/ItemsPanel", "TradingRoot");
        testing::internal::GetCapturedStderr();
        // Asserted only after the capture has been closed, since a failure leaves SetUp at once.
        ASSERT_NE(Root, nullptr);
        Panel.Init(nullptr, Root);
        Component.Stock.AddItems(NameString("Wood"), 20);
        Player.AddItems(NameString("Scrap"), 12);
        Player.AddItems(NameString("Junk"), 2);
    }
    void TearDown() override
    {
        // After a skipped SetUp nothing has been opened, so there is nothing to undo.
        if (!Root)
            return;
        // The panel is closed while its element tree still exists. Closing leaves a pending state
        // that all panels share, so it is cleared before the next test can see it.
        TestSupport::Stderr([this] { Panel.BeginClose(nullptr); });
        OstrakUIPanel::ClearCloseState();
        Root->Release();
        TestSupport::Stderr([] { gEntityManager.Clear(); });
        gOstrakItemConfig.Clear();
        PanelTest::CloseEntityWorld();
        Templates.Unmount();
    }
    // Opens the panel without its sound and runs one Update, so the lists and the trade button are
    // settled before the test looks at them. With `ignoreCapacity` false the free slots in Player
    // decide whether a trade fits.
    void Open(bool ignoreCapacity)
    {
        OstrakUIPanelTradingParams params;
        params.Silent = true;
        params.PlayerContainer = &Player;
        params.TraderEntity = Trader;
        params.TradingComponent = &Component;
        params.IgnoreCapacity = ignoreCapacity;
        Log = TestSupport::Stderr([&] {
            Panel.Open(&params);
            Panel.Update();
        });
    }
    OstrakUIItemsPresenter* List(int kind) { return Panel.GetListPresenter(kind); }
    // Selects the slot of the item in a list.
    void Select(int kind, const char* item)
    {
        // Finds the first slot whose element is named "SLOT_" plus the item, so for an item in
        // several stacks it takes the first stack. A failed ASSERT or FAIL leaves only this
        // helper; the calling test goes on.
        OstrakUIItemsPresenter* presenter = List(kind);
        ASSERT_NE(presenter, nullptr);
        for (int32_t i = 0; i < presenter->GetTotalSlots(); ++i)
            if (presenter->GetSlotElement(i)->GetName() == NameString((std::string("SLOT_") + item).c_str()))
            {
                // SetSelectedIndex is followed by ApplySelection so that the selection holds at
                // once, without waiting for a panel update.
                presenter->SetSelectedIndex(i);
                TestSupport::Stderr([presenter] { presenter->ApplySelection(); });
                return;
            }
        FAIL() << "no slot of " << item;
    }
    // Moves units of the item by tap-transfers (one each).
    void Tap(int kind, const char* item, int times)
    {
        // The item is looked up again in each round, so a tap does not depend on the slot index
        // that the last transfer left selected. The Update lets the trade button take in the new
        // offers before the test reads it.
        for (int i = 0; i < times; ++i)
        {
            Select(kind, item);
            TestSupport::Stderr([&] {
                List(kind)->TransferSelectedToLinked(false, false);
                Panel.Update();
            });
        }
    }
    // Counts in the panel's own list, not in Player or Stock. The two differ while a trade is
    // being put together: units moved to an offer are still in Player until Trade.
    int Count(int kind, const char* item) { return Panel.GetListContainer(kind)->GetItemCount(NameString(item)); }
    bool TradeEnabled() { return Panel.GetTradeButton()->IsEnabledFlag(); }

    PanelTest::MountedTemplates Templates;
    OstrakItemEntityTemplate Template;
    OstrakItemEntity* Trader = nullptr;
    TableTrader Component;
    OstrakInventoryContainer Player;
    UIElement* Root = nullptr;
    // Declared after Component and Player and so destroyed before them, while the containers it
    // was opened on still exist.
    OstrakUIPanelTrading Panel;
    // What the last captured Open, Trade or ExitTrade wrote to stderr.
    std::string Log;
};
}  // namespace

TEST_F(OstrakUIPanelTradingTest, WhatTheTraderDoesNotValueIsAGreyedSlotThatCannotMove)
{
    Open(true);
    ASSERT_NE(List(OstrakUIPanelTrading::LIST_INVENTORY), nullptr);
    OstrakInventoryContainer* inventory = Panel.GetListContainer(OstrakUIPanelTrading::LIST_INVENTORY);
    // A count of 0 with an element that can still be found is the greyed state: the item keeps its
    // slot but has no units to move.
    EXPECT_EQ(inventory->GetItemCount(NameString("Junk")), 0);
    EXPECT_GE(inventory->FindElementIndex(NameString("Junk"), false), 0);
    Select(OstrakUIPanelTrading::LIST_INVENTORY, "Junk");
    EXPECT_EQ(List(OstrakUIPanelTrading::LIST_INVENTORY)->GetSelectedSlotEntry()->Count, 0);
    // The transfer is tried on the selected greyed slot and must leave the offer empty.
    TestSupport::Stderr([this] { List(OstrakUIPanelTrading::LIST_INVENTORY)->TransferSelectedToLinked(true, false); });
    EXPECT_EQ(Count(OstrakUIPanelTrading::LIST_INVENTORY_OFFER, "Junk"), 0);
    // The player's own container is untouched until the trade.
    EXPECT_EQ(Player.GetItemCount(NameString("Junk")), 2);
}

TEST_F(OstrakUIPanelTradingTest, DragsKeepTheTradersGoodsOnHisSideAndOffersHoldEightSlots)
{
    // The allowed pairs join a list with the offer on its own side, in both directions. Pairs that
    // cross between trader and player are refused, whether they start from a stock or from an
    // offer.
    const struct
    {
        int From, To;
        bool Allowed;
    } pairs[] = {
        {OstrakUIPanelTrading::LIST_TRADER, OstrakUIPanelTrading::LIST_TRADER_OFFER, true},
        {OstrakUIPanelTrading::LIST_TRADER, OstrakUIPanelTrading::LIST_INVENTORY_OFFER, false},
        {OstrakUIPanelTrading::LIST_TRADER, OstrakUIPanelTrading::LIST_INVENTORY, false},
        {OstrakUIPanelTrading::LIST_TRADER_OFFER, OstrakUIPanelTrading::LIST_TRADER, true},
        {OstrakUIPanelTrading::LIST_TRADER_OFFER, OstrakUIPanelTrading::LIST_INVENTORY, false},
        {OstrakUIPanelTrading::LIST_INVENTORY, OstrakUIPanelTrading::LIST_INVENTORY_OFFER, true},
        {OstrakUIPanelTrading::LIST_INVENTORY, OstrakUIPanelTrading::LIST_TRADER_OFFER, false},
        {OstrakUIPanelTrading::LIST_INVENTORY_OFFER, OstrakUIPanelTrading::LIST_INVENTORY, true},
    };
    for (const auto& pair : pairs)
        EXPECT_EQ(OstrakUIPanelTrading::IsDropAllowed(pair.From, pair.To), pair.Allowed) << pair.From << pair.To;

    // Replaces the fixture's 20 Wood before opening, because 20 would fit into the offer and never
    // reach its limit.
    Component.Stock = OstrakInventoryContainer();
    Component.Stock.AddItems(NameString("Wood"), 50);
    Open(true);
    Select(OstrakUIPanelTrading::LIST_TRADER, "Wood");
    // One drag serves both drops below. The refused drop leaves it in progress, so the second
    // DropDragged needs no new OnDragBegin.
    Panel.OnDragBegin(List(OstrakUIPanelTrading::LIST_TRADER), Vector());
    TestSupport::Stderr([this] { Panel.DropDragged(List(OstrakUIPanelTrading::LIST_INVENTORY_OFFER)); });
    EXPECT_EQ(Count(OstrakUIPanelTrading::LIST_INVENTORY_OFFER, "Wood"), 0);
    EXPECT_EQ(Count(OstrakUIPanelTrading::LIST_TRADER, "Wood"), 50);
    // Onto his offer: as much as eight stacks of five hold.
    TestSupport::Stderr([this] { Panel.DropDragged(List(OstrakUIPanelTrading::LIST_TRADER_OFFER)); });
    // Eight slots of five take 40 of the 50 units; the other 10 stay in the trader's list.
    EXPECT_EQ(Count(OstrakUIPanelTrading::LIST_TRADER_OFFER, "Wood"), 40);
    EXPECT_EQ(Count(OstrakUIPanelTrading::LIST_TRADER, "Wood"), 10);
}

TEST_F(OstrakUIPanelTradingTest, TheTradeButtonFollowsTheVerdictAndATradeCommitsBothOffers)
{
    Open(true);
    // Both offers are empty, so the trader's side is worth 0 and the verdict is no.
    EXPECT_FALSE(TradeEnabled());
    Tap(OstrakUIPanelTrading::LIST_TRADER, "Wood", 1);
    EXPECT_FALSE(TradeEnabled());  // nothing offered for it yet
    Tap(OstrakUIPanelTrading::LIST_INVENTORY, "Scrap", 1);
    EXPECT_FALSE(TradeEnabled());  // 1 against 2
    Tap(OstrakUIPanelTrading::LIST_INVENTORY, "Scrap", 1);
    // The second Scrap makes it 2 against 2, and an equal worth is enough.
    EXPECT_TRUE(TradeEnabled());
    EXPECT_EQ(Count(OstrakUIPanelTrading::LIST_INVENTORY_OFFER, "Scrap"), 2);
    // The two offered units are still in the player's container; only Trade takes them out.
    EXPECT_EQ(Player.GetItemCount(NameString("Scrap")), 12);

    Log = TestSupport::Stderr([this] { Panel.Trade(nullptr); });
    EXPECT_NE(Log.find("Trade: the shelter gives 2 Scrap, receives 1 Wood"), std::string::npos) << Log;
    // The trade takes the 2 offered Scrap from 12 and adds the 1 Wood, so the player's container
    // now shows both sides of it.
    EXPECT_EQ(Player.GetItemCount(NameString("Scrap")), 10);
    EXPECT_EQ(Player.GetItemCount(NameString("Wood")), 1);
    EXPECT_EQ(Component.Ends, 1);
    EXPECT_TRUE(Component.Concluded);
    EXPECT_FLOAT_EQ(Component.Received, 2.0f);
    // A concluded trade leaves the close sound empty, while leaving through ExitTrade sets
    // "UI_TradeRefused". Trade also starts closing the panel itself.
    EXPECT_TRUE(Panel.GetCloseSound().IsEmpty());
    EXPECT_TRUE(OstrakUIPanel::IsClosePending());
}

TEST_F(OstrakUIPanelTradingTest, ATradeThatDoesNotFitMovesNothingAndExitRefuses)
{
    // A full backpack on a scavenging location: three slots, all used.
    Player.SlotCount = 3;
    Open(false);
    // Even after giving 2 Scrap the player keeps 10 Scrap in two stacks and 2 Junk in a third
    // slot, so the Wood would need a fourth.
    Tap(OstrakUIPanelTrading::LIST_TRADER, "Wood", 1);
    Tap(OstrakUIPanelTrading::LIST_INVENTORY, "Scrap", 2);
    // The verdict looks at worth alone. The button is therefore enabled, and the lack of space
    // shows only when Trade is called.
    ASSERT_TRUE(TradeEnabled());
    Log = TestSupport::Stderr([this] { Panel.Trade(nullptr); });
    EXPECT_NE(Log.find("Trade: not enough space for 1 Wood"), std::string::npos) << Log;
    // A trade that does not fit changes nothing: the player's goods stay, the trader is not told,
    // the panel stays open and the offer keeps its 2 Scrap for another try.
    EXPECT_EQ(Player.GetItemCount(NameString("Scrap")), 12);
    EXPECT_EQ(Player.GetItemCount(NameString("Wood")), 0);
    EXPECT_EQ(Component.Ends, 0);
    EXPECT_FALSE(OstrakUIPanel::IsClosePending());
    EXPECT_EQ(Count(OstrakUIPanelTrading::LIST_INVENTORY_OFFER, "Scrap"), 2);

    Log = TestSupport::Stderr([this] { Panel.ExitTrade(nullptr); });
    // The count goes from 0 to 1, so the trader hears of the end from ExitTrade and had heard
    // nothing from the failed Trade.
    EXPECT_EQ(Component.Ends, 1);
    EXPECT_FALSE(Component.Concluded);
    EXPECT_EQ(Panel.GetCloseSound(), NameString("UI_TradeRefused"));
    EXPECT_EQ(Player.GetItemCount(NameString("Scrap")), 12);
}

// A selected slot shows what the trader makes of one unit of it: his price
// in hundredths, times 0.2 + 0.8 f for the unit's condition f, in single
// precision as the trading component computes it, read against the trading
// model's numpy float32.
TEST_F(OstrakUIPanelTradingTest, ASelectedSlotShowsTheTradersWorthOfItsUnit)
{
    // Pipes have a condition, with 10 as full HP, unlike the items from SetUp. The type must be in
    // the item configuration before units of it are added to Player.
    OstrakItemElementConfig pipe;
    pipe.Name = NameString("Pipe");
    pipe.HP = 10.0f;
    pipe.StackSize = 5;
    pipe.TakeSound = NameString();
    gOstrakItemConfig.Entries.Add(pipe);
    // Three different worn values and two full ones. Units in the same condition share a slot, so
    // five pipes give four slots. The factor is 0.2 + 0.8 * 0.73 = 0.784 for 7.3 HP, 0.232 for 0.4
    // HP and 1 for a whole pipe.
    const float hp[] = {7.3f, 3.1f, 0.4f, 10.0f, 10.0f};
    Player.AddItems(NameString("Pipe"), 5);
    OstrakInventoryElement& pipes = Player.GetElement(Player.FindElementIndex(NameString("Pipe"), false));
    for (int i = 0; i < 5; ++i)
        pipes.GetEntry(i).HP = hp[i];

    OstrakTraderConfig record;
    Component.TraderConfig = &record;
    Component.AcceptedItemNames.Add(NameString("Pipe"));
    Component.AcceptedItemNames.Add(NameString("Scrap"));
    // Buy and Sell differ for every item, so a worth computed with the wrong one of the two would
    // not match. Many of these values have no exact float form, which makes the rounding of each
    // step count.
    const struct
    {
        const char* Name;
        float Change, Buy, Sell, Base;
    } prices[] = {{"Pipe", 1.13f, 0.7f, 1.0f, 3.0f}, {"Scrap", 0.9f, 1.1f, 1.0f, 1.37f},
                  {"Wood", 1.07f, 1.0f, 1.37f, 2.0f}};
    for (const auto& p : prices)
    {
        OstrakTraderItemValue value;
        value.Name = NameString(p.Name);
        value.PriceChangeMultiplier = p.Change;
        value.BuyMultiplier = p.Buy;
        value.SellMultiplier = p.Sell;
        value.BaseValue = p.Base;
        Component.ItemValues.Add(value);
    }
    // From here on worth comes from the component's ItemValues and no longer from the Prices
    // table.
    Component.OwnWorth = true;
    // The flag is global, so it is saved here and put back once all slots have been read.
    const bool savedShow = gOstrakMainParams.DebugDisplayTradeItemValues;
    gOstrakMainParams.DebugDisplayTradeItemValues = true;
    Open(true);

    // Every slot of the player's pipes and scrap and of the trader's wood.
    struct Shown
    {
        // Case holds the inputs as the model script reads them, Text what the panel showed for
        // them.
        std::string Case, Text;
    };
    std::vector<Shown> shown;
    // The player's goods are priced with the buying multiplier and the trader's Wood with the
    // selling one, seen from the trader.
    const struct
    {
        int List;
        const char* Item;
        float Multiplier;  // the price's own: buying or selling
    } lists[] = {{OstrakUIPanelTrading::LIST_INVENTORY, "Pipe", 0.7f},
                 {OstrakUIPanelTrading::LIST_INVENTORY, "Scrap", 1.1f},
                 {OstrakUIPanelTrading::LIST_TRADER, "Wood", 1.37f}};
    // A single text element shows the worth of whichever slot is selected, so it has to be read
    // after each selection and before the next.
    UIElement* value = Root->FindElementByName("VALUE");
    ASSERT_TRUE(value && value->IsUITextBase());
    for (const auto& l : lists)
    {
        OstrakUIItemsPresenter* presenter = List(l.List);
        ASSERT_NE(presenter, nullptr);
        for (int32_t i = 0; i < presenter->GetTotalSlots(); ++i)
        {
            // Passes over the slots of other items, such as the greyed Junk in the player's list.
            if (presenter->GetSlotElement(i)->GetName() != NameString((std::string("SLOT_") + l.Item).c_str()))
                continue;
            presenter->SetSelectedIndex(i);
            // OnItemSelected is called directly after the selection is applied, so the worth text
            // belongs to this slot when it is read below.
            TestSupport::Stderr([&] {
                presenter->ApplySelection();
                Panel.OnItemSelected(presenter);
            });
            const OstrakUIItemSlotEntry* entry = presenter->GetSelectedSlotEntry();
            ASSERT_NE(entry, nullptr);
            // FirstEntry is the unit that stands for the slot's stack. A negative HPFraction means
            // the item has no condition, which is passed to the model as -1.
            const float unitHP = entry->HPFraction >= 0.0f ? entry->Element->GetEntry(entry->FirstEntry).HP : -1.0f;
            const float maxHP = entry->Element->GetItemMaxHP();
            float change = 0.0f, base = 0.0f;
            for (const auto& p : prices)
                if (std::string(p.Name) == l.Item)
                {
                    change = p.Change;
                    base = p.Base;
                }
            char model[128];
            // Nine significant digits are enough to give back the same float, so the model starts
            // from the very values used here: 0.7f is written as 0.699999988, not 0.7.
            std::snprintf(model, sizeof(model), "%.9g,%.9g,%.9g,%.9g,%.9g", double(change), double(l.Multiplier),
                          double(base), double(unitHP), double(maxHP));
            std::string text;
            // Narrowing each UTF-16 unit to a char is enough for text that is compared with the
            // script's plain output.
            for (const char16_t* c = static_cast<UITextBase*>(value)->GetText(); *c; ++c)
                text += char(*c);
            shown.push_back({model, text});
        }
    }
    gOstrakMainParams.DebugDisplayTradeItemValues = savedShow;
    // Four pipe slots (three worn units alone, the two whole ones stacked),
    // the scrap and the wood.
    ASSERT_EQ(shown.size(), 6u);
    std::string cases;
    // All cases go to the script in one call, separated by spaces. It answers with one line per
    // case in the same order, and that order is all that links a line to its slot.
    for (const Shown& s : shown)
        cases += " " + s.Case;
    int status = 0;
    std::istringstream expected(TestSupport::RunTestScript("ostrak_trading_model.py", "worth" + cases, &status));
    ASSERT_EQ(status, 0);
    std::string line;
    for (const Shown& s : shown)
    {
        // Fails when the script returned fewer lines than there are slots.
        ASSERT_TRUE(std::getline(expected, line));
        EXPECT_EQ(s.Text, line) << s.Case;
    }
}

#ifdef BRENIL_SAMPLE_DATA_DIR
// The sample's own recipes: "UI/TradingUI" gives the trading panel all four
// lists (the offers with their eight slots) and a trade goes through them;
// "UI/Inventory" gives the inventory panel its stock and found lists.
TEST(OstrakSampleItemPanelsTest, TheSampleRecipesCarryEveryItemList)
{
    // This test has no fixture, so it makes and removes the managers, the entity world and the
    // item configuration itself.
    ASSERT_TRUE(TestSupport::MountSampleContainers());
    TestSupport::StartSampleManagers();
    PanelTest::OpenEntityWorld();
    gOstrakItemConfig.Clear();
    for (const char* name : {"Scrap", "Wood"})
    {
        // With stacks of 10 the 12 Scrap fill two slots, and the 3 in the crate further down fill
        // one.
        OstrakItemElementConfig item;
        item.Name = NameString(name);
        item.StackSize = 10;
        item.TakeSound = NameString();
        gOstrakItemConfig.Entries.Add(item);
    }
    OstrakItemEntityTemplate traderTemplate;
    traderTemplate.SetName("Chars/Trader");
    TableTrader component;
    component.Stock.AddItems(NameString("Wood"), 20);
    OstrakInventoryContainer player;
    player.AddItems(NameString("Scrap"), 12);
    testing::internal::CaptureStderr();
    OstrakItemEntity* trader =
        static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&traderTemplate, nullptr, Matrix::ONE, 0));
    UIElement* tradingRoot = UIElement::CreateFromRecipe("UI/TradingUI", nullptr);
    UIElement* inventoryRoot = UIElement::CreateFromRecipe("UI/Inventory", nullptr);
    testing::internal::GetCapturedStderr();
    ASSERT_NE(tradingRoot, nullptr);
    ASSERT_NE(inventoryRoot, nullptr);
    {
        // The inner blocks destroy each panel before the element trees it was initialised on are
        // released at the end.
        OstrakUIPanelTrading trading;
        trading.Init(nullptr, tradingRoot);
        OstrakUIPanelTradingParams params;
        params.Silent = true;
        params.PlayerContainer = &player;
        params.TraderEntity = trader;
        params.TradingComponent = &component;
        params.IgnoreCapacity = true;
        TestSupport::Stderr([&] {
            trading.Open(&params);
            trading.Update();
        });
        for (int kind : {OstrakUIPanelTrading::LIST_INVENTORY, OstrakUIPanelTrading::LIST_INVENTORY_OFFER,
                         OstrakUIPanelTrading::LIST_TRADER, OstrakUIPanelTrading::LIST_TRADER_OFFER})
            ASSERT_NE(trading.GetListPresenter(kind), nullptr) << kind;
        OstrakUIItemsPresenter* offer = trading.GetListPresenter(OstrakUIPanelTrading::LIST_INVENTORY_OFFER);
        ASSERT_EQ(offer->GetGroupCount(), 1);
        EXPECT_EQ(offer->GetGroup(0)->GetSlotCount(), OstrakUIPanelTrading::OFFER_SLOTS);
        // The player's list is named twice on purpose: two taps offer 2 Scrap, worth 2, against
        // one Wood, worth 2, which is just enough for the trader.
        for (int kind : {OstrakUIPanelTrading::LIST_INVENTORY, OstrakUIPanelTrading::LIST_INVENTORY,
                         OstrakUIPanelTrading::LIST_TRADER})
        {
            OstrakUIItemsPresenter* list = trading.GetListPresenter(kind);
            // SelectFirst needs no item name here because each side stocks only one kind of item.
            list->SelectFirst();
            TestSupport::Stderr([&] {
                list->TransferSelectedToLinked(false, false);
                trading.Update();
            });
        }
        const OstrakInventoryContainer* given = trading.GetListContainer(OstrakUIPanelTrading::LIST_INVENTORY_OFFER);
        const OstrakInventoryContainer* taken = trading.GetListContainer(OstrakUIPanelTrading::LIST_TRADER_OFFER);
        EXPECT_EQ(given->GetItemCount(NameString("Scrap")), 2);
        EXPECT_EQ(taken->GetItemCount(NameString("Wood")), 1);
        EXPECT_TRUE(trading.GetTradeButton()->IsEnabledFlag());
        const std::string log = TestSupport::Stderr([&] { trading.Trade(nullptr); });
        EXPECT_NE(log.find("Trade: the shelter gives 2 Scrap, receives 1 Wood"), std::string::npos) << log;
        EXPECT_EQ(player.GetItemCount(NameString("Wood")), 1);
        // Trade has left a close pending in the state shared by all panels; it is cleared before
        // the inventory panel is opened.
        OstrakUIPanel::ClearCloseState();
    }
    {
        OstrakUIPanelInventory inventory;
        inventory.Init(nullptr, inventoryRoot);
        OstrakInventoryContainer backpack, crate;
        crate.AddItems(NameString("Scrap"), 3);
        OstrakInventoryPanelParams params;
        params.Silent = true;
        params.ReceiverStock = &backpack;
        params.GiverContainer = &crate;
        // Opened as away from the shelter, with the crate as giver and the backpack as receiver.
        params.InShelter = false;
        TestSupport::Stderr([&] {
            inventory.Open(&params);
            inventory.Update();
        });
        OstrakUIItemsPresenter* found = inventory.GetListPresenter(OstrakUIPanelInventory::LIST_SEARCHED);
        ASSERT_NE(inventory.GetListPresenter(OstrakUIPanelInventory::LIST_MAIN), nullptr);
        ASSERT_NE(found, nullptr);
        ASSERT_EQ(found->GetTotalSlots(), 1);
        EXPECT_EQ(found->GetSlotElement(0)->GetName(), NameString("SLOT_Scrap"));
        // Take moves one unit of the three. The backpack is read only after OnHidden, so the unit
        // must have arrived by the time the panel has been hidden.
        TestSupport::Stderr([&] {
            inventory.Take(nullptr);
            inventory.OnHidden();
        });
        EXPECT_EQ(backpack.GetItemCount(NameString("Scrap")), 1);
    }
    // Undone from the inside out: the element trees go first, then the configuration and the
    // entity world, and last the managers that were started first.
    tradingRoot->Release();
    inventoryRoot->Release();
    gOstrakItemConfig.Clear();
    PanelTest::CloseEntityWorld();
    TestSupport::StopSampleManagers();
}
#endif
