/*
 * Exercises a trader component that answers a request event in place of the usual trade event. A
 * recording subclass overrides the panel opening, so an event sent to the visitor's host ends in a
 * plain record instead of a user interface. The fixture starts a world, fills the global item and
 * trader tables and creates a visitor and a partner. Tests attach a component to the visitor, send
 * it events and compare the record, the visitor's blackboard and the component's prices. The
 * tables, global state and random seed are shared by the process, so teardown resets them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Core/RandomSeed.h"
#include "Ostrak/Components/OstrakNPCRequestComponent.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Items/OstrakTradingConfig.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"
#include "Ostrak/UI/OstrakUIPanelTrading.h"
#include "Support/TestHelpers.h"
#include "Tests/Ostrak/Shelter/OstrakShelterTestSupport.h"

namespace
{
using TestSupport::Stderr;

// What a panel was opened with.
struct OpenedPanel
{
    std::string Name;
    OstrakUIPanelTradingParams Params;
    int Count = 0;
};

// The components with their panel opening recorded instead of shown.
template <class Base, class Config>
class Recording : public Base
{
public:
    Recording(Config* config, OpenedPanel* opened) : Base(config), Opened(opened) {}
    // Copies the name and the parameters, so the test can still read them once the call that
    // opened the panel has returned. The count tells no opening from one and one from several.
    void OpenTradePanel(const char* name, OstrakUIPanelTradingParams& params) override
    {
        Opened->Name = name;
        Opened->Params = params;
        ++Opened->Count;
    }
    // Borrowed from the fixture, which must outlive the component.
    OpenedPanel* Opened;
};
using RecordingRequest = Recording<OstrakNPCRequestComponent, OstrakNPCRequestComponentConfig>;
using RecordingTrader = Recording<OstrakTradingComponent, OstrakTradingComponentConfig>;

class OstrakNPCRequestComponentTest : public ShelterTest::WorldFixture
{
protected:
    void SetUp() override
    {
        // Tests reseed the global generator, so its state is kept here and put back in teardown.
        SavedSeed = gRandomSeed;
        // A fatal failure inside the helper would only leave the helper; this wrapper also ends
        // the setup, so nothing below runs on a half-started world.
        ASSERT_NO_FATAL_FAILURE(StartWorld());
        for (const char* lua : {"OstrakTradingComponent", "OstrakNPCRequestComponent"})
            gLua.RegisterClass(lua, "");
        gOstrakItemConfig.Clear();
        for (const char* name : {"Water", "Wood", "Rope"})
        {
            OstrakItemElementConfig item;
            item.Name = NameString(name);
            item.Value = 2.0f;
            item.StackSize = 10;
            gOstrakItemConfig.Entries.Add(item);
        }
        gOstrakTradingConfig.Clear();
        OstrakTraderConfig trader;
        trader.Name = NameString("Stranger");
        // These two bounds limit the multiplier drawn for an item, which the pricing test checks
        // as 0.5 to 2.0.
        trader.MinSellValueMultiplier = 0.5f;
        trader.MaxSellValueMultiplier = 2.0f;
        gOstrakTradingConfig.Entries.Add(trader);
        ItemTemplate.SetName("Chars/Stranger");
        Visitor = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&ItemTemplate, nullptr, Matrix::ONE, 0));
        Visitor->AddTag(NameString("TraderContainer"));
        Partner = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&ItemTemplate, nullptr, Matrix::ONE, 0));
        RequestConfig.TraderName = NameString("Stranger");
        TradeConfig.TraderName = NameString("Stranger");
    }
    // The world stops before the tables are emptied, so entities and components do not outlive the
    // entries they were set up with.
    void TearDown() override
    {
        StopWorld();
        gOstrakTradingConfig.Clear();
        gOstrakItemConfig.Clear();
        gOstrakGlobalState.Clear();
        gRandomSeed = SavedSeed;
    }
    // Builds either recording type on the fixture's one record and hands it to the visitor's host.
    // The returned pointer is for looking only; the caller must not delete it.
    template <class T, class C>
    T* Attach(C& config)
    {
        T* component = nullptr;
        Stderr([&] { component = new T(&config, &Opened); });
        Visitor->GetHost().AddComponent(component);
        return component;
    }
    // The payload lives on this stack frame, so it is valid for handlers during the send and not
    // afterwards. Partner and Stock belong to the world and the fixture and can be compared later.
    void Send(uint32_t event)
    {
        OstrakTradeRequest request;
        request.Partner = Partner;
        request.Inventory = &Stock;
        Stderr([&] { Visitor->GetHost().SendEvent(event, &request, true); });
    }

    RandomSeed SavedSeed;
    OstrakItemEntityTemplate ItemTemplate;
    OstrakItemEntity* Visitor = nullptr;
    OstrakItemEntity* Partner = nullptr;
    OstrakInventoryContainer Stock;
    OstrakNPCRequestComponentConfig RequestConfig;
    OstrakTradingComponentConfig TradeConfig;
    OpenedPanel Opened;
};
}  // namespace

TEST_F(OstrakNPCRequestComponentTest, TheEventListSwapsTheTradeForTheRequest)
{
    // Neither component is attached to a host, so the smart pointers own them.
    std::unique_ptr<OstrakComponent> plain, request;
    Stderr([&] {
        plain.reset(TradeConfig.CreateComponent());
        request.reset(RequestConfig.CreateComponent());
    });
    ASSERT_STREQ(request->GetClassName(), "OstrakNPCRequestComponent");
    const DynArray<uint32_t>& p = plain->GetEventList();
    const DynArray<uint32_t>& r = request->GetEventList();
    ASSERT_EQ(r.Size(), p.Size());
    EXPECT_EQ(p[0], uint32_t(OSTRAK_EVENT_TRADE));
    // The request's list is the plain one without its first entry and with its own event at the
    // end. For a plain list of trade, a, b it is a, b, request, so index i in one matches i - 1 in
    // the other.
    for (int i = 1; i < p.Size(); ++i)
        EXPECT_EQ(r[i - 1], p[i]) << i;
    EXPECT_EQ(r.Last(), uint32_t(OSTRAK_EVENT_NPCREQUEST));
}

TEST_F(OstrakNPCRequestComponentTest, OnlyTheRequestOpensTheRequestPanelWithItsRecord)
{
    RecordingRequest* request = Attach<RecordingRequest>(RequestConfig);
    // The ordinary trade event must leave no trace: no panel, no remembered partner and no flag on
    // the blackboard.
    Send(OSTRAK_EVENT_TRADE);
    EXPECT_EQ(Opened.Count, 0);
    EXPECT_EQ(request->User, nullptr);
    AIBlackboard& board = Visitor->GetBlackboard();
    EXPECT_FALSE(board.GetBool(NameString("WasNPCRequest"), false));

    Send(OSTRAK_EVENT_NPCREQUEST);
    ASSERT_EQ(Opened.Count, 1);
    EXPECT_EQ(Opened.Name, "NPCRequest");
    EXPECT_EQ(Opened.Params.PlayerContainer, &Stock);
    EXPECT_EQ(Opened.Params.TraderEntity, Visitor);
    EXPECT_EQ(Opened.Params.ClientEntity, Partner);
    EXPECT_TRUE(Opened.Params.IgnoreCapacity);  // not on a scavenging night
    EXPECT_EQ(Opened.Params.TradingComponent, request);
    EXPECT_EQ(request->User, Partner);
    // The record is created by the request itself, and the flag checked below was still false
    // before it.
    AINPCRequestState* state = board.GetNPCRequestState(NameString("LastNPCRequestState"));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->State, 1);
    EXPECT_TRUE(board.GetBool(NameString("WasNPCRequest"), false));

    // The end of the trade is the trading component's: the partner is forgotten.
    OstrakInventoryContainer none;
    OstrakTradeEnd end;
    // Both offers point at the same empty container, so the trade ends with nothing to hand over.
    // The container is declared first and so outlives the payload pointing at it.
    end.PlayerOffer = SafePointer<OstrakInventoryContainer>(&none);
    end.TraderOffer = SafePointer<OstrakInventoryContainer>(&none);
    Stderr([&] { Visitor->GetHost().SendEvent(OSTRAK_EVENT_ENDTRADING, &end, true); });
    EXPECT_EQ(request->User, nullptr);
}

TEST_F(OstrakNPCRequestComponentTest, APlainTraderDoesTheOpposite)
{
    Attach<RecordingTrader>(TradeConfig);
    Send(OSTRAK_EVENT_NPCREQUEST);
    EXPECT_EQ(Opened.Count, 0);
    Send(OSTRAK_EVENT_TRADE);
    EXPECT_EQ(Opened.Count, 1);
    EXPECT_EQ(Opened.Name, "Trading");
}

TEST_F(OstrakNPCRequestComponentTest, TheSecondRequestPricesOnlyWhatIsNew)
{
    RecordingRequest* request = Attach<RecordingRequest>(RequestConfig);
    request->Items.AddItems(NameString("Water"), 2);
    request->Items.AddItems(NameString("Wood"), 1);
    // The two seeds differ so that prices drawn afresh on the second request would be expected to
    // differ too. Equal multipliers for Water and Wood then show that the first draw was kept.
    gRandomSeed.Init(7);
    Send(OSTRAK_EVENT_NPCREQUEST);
    ASSERT_NE(request->FindItemValue(NameString("Water")), nullptr);
    ASSERT_NE(request->FindItemValue(NameString("Wood")), nullptr);
    const float water = request->FindItemValue(NameString("Water"))->SellMultiplier;
    const float wood = request->FindItemValue(NameString("Wood"))->SellMultiplier;
    EXPECT_GE(water, 0.5f);
    EXPECT_LE(water, 2.0f);

    // Rope arrives between the requests, so it is the one item without a price when the second is
    // handled.
    request->Items.AddItems(NameString("Rope"), 1);
    gRandomSeed.Init(99);
    Send(OSTRAK_EVENT_NPCREQUEST);
    EXPECT_EQ(request->FindItemValue(NameString("Water"))->SellMultiplier, water);
    EXPECT_EQ(request->FindItemValue(NameString("Wood"))->SellMultiplier, wood);
    ASSERT_NE(request->FindItemValue(NameString("Rope")), nullptr);
    // The new item must also reach the stock on offer, with its count of 1, and not merely get a
    // price.
    EXPECT_EQ(request->TradeStock.GetItemCount(NameString("Rope")), 1);
}

TEST_F(OstrakNPCRequestComponentTest, TheScriptsRequestTradesFromTheSheltersStock)
{
    Attach<RecordingRequest>(RequestConfig);
    // This entry point takes just the partner. The player's side therefore comes from the global
    // inventory, not from the Stock container that Send passes.
    Stderr([&] { Visitor->StartNPCRequestTrading(Partner); });
    ASSERT_EQ(Opened.Count, 1);
    EXPECT_EQ(Opened.Params.PlayerContainer, &gOstrakGlobalState.GlobalInventory);
    EXPECT_EQ(Opened.Params.ClientEntity, Partner);
}
