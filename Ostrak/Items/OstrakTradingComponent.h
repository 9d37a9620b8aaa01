// OstrakTradingComponent: makes a character a trader. The trader's goods lie
// in the inventories of item entities tagged "TraderContainer" (crates
// around him, or the trader himself) and in the component's own store
// Items; the component generates his fresh stock and scatters it over them,
// gathers them into one view (the trade stock) before a trade, keeps a price
// table per item, simulates what he sold and bought while the player was
// away, and answers the trading screen's events.
//
// OstrakTradingClientComponent: the factor on every price a trader asks of
// the character who carries it.
//
// Game thread only. The random draws come from the game's shared random
// state, so results depend on every other draw of the game.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Ostrak/Entities/OstrakComponentBase.h"
#include "Ostrak/Items/OstrakInventoryContainer.h"

class OstrakItemEntity;
class OstrakUIPanelTradingParams;
struct OstrakTraderConfig;

class OstrakTradingComponentConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakTradingComponentConfig)
public:
    const char* GetClassName() const override { return "OstrakTradingComponentConfig"; }
    OstrakComponent* CreateComponent() override;

    // Name of the trader record in the trading configuration.
    NameString TraderName;
};

// One line of a trader's price table.
struct OstrakTraderItemValue
{
    NameString Name;
    // The day's price change of the running game.
    float PriceChangeMultiplier = 1.0f;
    float BuyMultiplier = 1.0f;
    float SellMultiplier = 1.0f;
    // The item's Value; 0 for an item missing from the item table.
    float BaseValue = 0.0f;

    // A record of the item at 1.0 multipliers, its BaseValue looked up.
    explicit OstrakTraderItemValue(const NameString& name = NameString());
    // Hundredths of PriceChangeMultiplier x Sell/BuyMultiplier x BaseValue,
    // in single precision, left to right.
    float GetSellPrice() const;
    float GetBuyPrice() const;
};

// floor((x + 0.005) / 0.01) x 0.01 in single precision.
float OstrakTradeHundredths(float x);

class OstrakTradingComponent : public OstrakComponent
{
    RTTI_DECLARE_CLASS(OstrakTradingComponent)
public:
    explicit OstrakTradingComponent(OstrakTradingComponentConfig* config = nullptr);

    const char* GetClassName() const override { return "OstrakTradingComponent"; }
    // Items is stored with the trader.
    uint32_t HasSaveState() const override { return 1; }
    bool HasLuaHooks() const override { return true; }
    // The base registration, then the Lua class's "SetupTrader".
    void OnAddToHost(OstrakComponentHost* host) override;
    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;
    // OSTRAK_EVENT_TRADE (an OstrakTradeRequest): opens the "Trading" panel.
    void OnTrade(void* data);

    // ---- Stock.
    // Fresh stock of the trader record into TradeStock (emptied first).
    void GenerateStock();
    // The inventories of live item entities tagged "TraderContainer", in the
    // entity manager's order (the trader's own goods: Items); marks their
    // entities for saving.
    void CollectTraderContainers();
    // Each TradeStock element, last first, whole into a random gathered
    // inventory (Items when none); TradeStock ends empty.
    void DistributeStock();
    // TradeStock := every gathered inventory's elements, then Items'.
    void RebuildTradeStock();
    void BuildAcceptedItems();
    // Selling multipliers of TradeStock's items: new items always, known
    // ones only when forced (the first build is always forced).
    void BuildItemValues(bool force);
    // The day's price changes of every price record.
    void ApplyPriceRules();
    // Price of one unit of the item at the condition (negative: 1). Selling
    // prices take the partner's client factor; without a partner it is 1.
    float GetItemValue(const NameString& name, bool traderSells, float condition);
    // Takes the element's units (sold by the trader) out of his goods.
    void RemoveSoldUnits(const OstrakInventoryElement& element);
    // Puts the element's units (bought by the trader) into his goods.
    void StoreBoughtUnits(const OstrakInventoryElement& element);
    void SimulateDaysAway();
    void SideSelling(int days);
    void SideBuying(int days);
    void PrintTraderState(bool offered, bool accepted, bool values) const;

    // The price record of the item, or null.
    OstrakTraderItemValue* FindItemValue(const NameString& name);
    // The price record of the item, appended at 1.0 multipliers when new.
    OstrakTraderItemValue& GetOrAddItemValue(const NameString& name);
    const OstrakTraderConfig* GetTraderConfig() const { return TraderConfig; }
    OstrakItemEntity* GetUser() const { return User; }
    OstrakItemEntity* GetTraderEntity() const;

    NameString TraderName;
    OstrakInventoryContainer TradeStock;
    DynArray<NameString> AcceptedItemNames;
    DynArray<NameString> ImportantItemNames;
    DynArray<OstrakTraderItemValue> ItemValues;
    DynArray<OstrakInventoryContainer*> TraderContainers;  // not owned
    OstrakItemEntity* User = nullptr;                      // the open trade's partner; not owned
    // The component's own store; its only stored property.
    OstrakInventoryContainer Items;
    OstrakTraderConfig* TraderConfig = nullptr;  // not owned
    bool ItemValuesBuilt = false;

protected:
    // The start of a trade under the named panel: the partner remembered,
    // the host's request marks set, the goods gathered and the new ones
    // priced, then the panel opened with {partner's stock, host, partner,
    // not scavenging, this component}.
    void StartTrade(void* data, const char* panelName);
    // Opens the panel on the game's overlay screen.
    virtual void OpenTradePanel(const char* panelName, OstrakUIPanelTradingParams& params);

private:
    void EvaluateTradeItem(void* data);
    void EvaluateTrade(void* data);
    void EndTrade(void* data);
    // The offer's worth to the trader: units x unit price at the stack's
    // most worn unit's condition.
    float GetOfferValue(const OstrakInventoryContainer& offer, bool traderSells);
    // A random gathered inventory, or Items when none was gathered.
    OstrakInventoryContainer& ChooseTargetContainer();
};

class OstrakTradingClientComponentConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakTradingClientComponentConfig)
public:
    const char* GetClassName() const override { return "OstrakTradingClientComponentConfig"; }
    OstrakComponent* CreateComponent() override;

    // Factor on every price a trader asks of this character.
    float PriceMultiplier = 1.0f;
};

class OstrakTradingClientComponent : public OstrakComponent
{
    RTTI_DECLARE_CLASS(OstrakTradingClientComponent)
public:
    explicit OstrakTradingClientComponent(OstrakTradingClientComponentConfig* config = nullptr);
    // Writes the configured factor into OSTRAK_EVENT_GETTRADECLIENTDATA's record.
    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;

private:
    OstrakTradingClientComponentConfig* ClientConfig = nullptr;
};
