// The trading panels "Trading" and "NPCRequest" ("UI/TradingUI"): the
// player's tradable items ("INVENTORY"), the trader's stock ("TRADER") and
// an offer of eight slots per side ("INVENTORY_OFFER", "TRADER_OFFER"), each
// list an items presenter on its "ITEMS_LAYOUT". Units move by tapping or
// dragging between the panel's own copies; the trader's trading component
// judges every item and both offers (its comments show in
// "TradingScreen_TraderItemComment" and "TradingScreen_TraderOfferComment")
// and "BUTTON_TRADE" is enabled exactly while it accepts. Nothing reaches the
// player's container or the trader before "BUTTON_TRADE" or "BUTTON_EXIT".
// Game thread only.
#pragma once

#include "Core/SafePointer.h"
#include "Core/Vector.h"
#include "Ostrak/Items/OstrakTradingComponent.h"
#include "Ostrak/UI/OstrakUIItemsPresenter.h"
#include "Ostrak/UI/OstrakUIPanel.h"

class OstrakGameEntity;
class OstrakInventoryContainer;
class OstrakItemEntity;

// The open parameters: the trader's trading component fills them when a
// trade opens (the record stays the opener's; the panel reads it when it
// opens).
class OstrakUIPanelTradingParams : public OstrakUIPanelParams
{
public:
    const char* GetClassName() const override { return "OstrakUIPanelTradingParams"; }

    // The stock the player trades from.
    OstrakInventoryContainer* PlayerContainer = nullptr;
    OstrakGameEntity* TraderEntity = nullptr;
    OstrakItemEntity* ClientEntity = nullptr;
    OstrakTradingComponent* TradingComponent = nullptr;
    // True unless the trade happens on a scavenging location.
    bool IgnoreCapacity = false;
};

class OstrakUIPanelTrading : public OstrakUIPanel, public OstrakUIItemsPresenterListener
{
public:
    enum ListKind
    {
        LIST_INVENTORY = 0,
        LIST_HANDS = 1,
        LIST_WEARED = 2,
        LIST_INVENTORY_OFFER = 3,
        LIST_TRADER = 4,
        LIST_TRADER_OFFER = 5,
        LIST_COUNT = 6,
    };
    static constexpr int32_t OFFER_SLOTS = 8;

    OstrakUIPanelTrading();
    ~OstrakUIPanelTrading() override;

    void Init(OstrakPanelScreen* owner, UIElement* root) override;
    void Open(OstrakUIPanelParams* params) override;
    // Rebuilds the lists and judges the offer after a change; gamepad A
    // clicks the selected slot.
    void Update() override;
    // The client stops its action; the lists and copies go.
    void BeginClose(void* argument) override;
    bool OnBackPressed() override;

    // Leaves without a trade ("UI_TradeRefused").
    void ExitTrade(void* argument);
    // Commits both offers when the player's side has room for the trader's
    // (always off a scavenging location); otherwise says so and moves
    // nothing on either side.
    void Trade(void* argument);
    // Whether the trader accepts the offers as they stand (its comment shown).
    bool EvaluateTrade();
    // Where a drag may drop: the trader's goods only between his stock and
    // his offer, the player's anywhere else.
    static bool IsDropAllowed(int from, int to);
    // Moves the dragged slot onto the target list, as far as it has room.
    void DropDragged(OstrakUIItemsPresenter* target);

    // Presenter events.
    void OnItemSelected(OstrakUIItemsPresenter* presenter) override;
    void OnDragBegin(OstrakUIItemsPresenter* presenter, const Vector& pointer) override;
    void OnItemsChanged() override { Dirty = true; }

    OstrakUIItemsPresenter* GetListPresenter(int kind) const
    {
        return kind >= 0 && kind < LIST_COUNT ? Presenters[kind] : nullptr;
    }
    OstrakInventoryContainer* GetListContainer(int kind) const
    {
        return kind >= 0 && kind < LIST_COUNT ? Containers[kind] : nullptr;
    }
    UIElement* GetTradeButton() const { return TradeButton.Get(); }
    bool IsDirty() const { return Dirty; }

private:
    static void OnExitButton(SafePointerRoot* agent, const UIEvent& event);
    static void OnTradeButton(SafePointerRoot* agent, const UIEvent& event);
    static void OnListReleased(SafePointerRoot* agent, const UIEvent& event);
    static void OnRootReleased(SafePointerRoot* agent, const UIEvent& event);
    static void OnPointerMoved(SafePointerRoot* agent, const UIEvent& event);
    void Send(uint32_t eventId, void* data);
    void ShowCharacter(const char* box, OstrakGameEntity* character);
    void Destroy();
    void EndDrag();
    int KindOf(const OstrakUIItemsPresenter* presenter) const;
    void SetTradeEnabled(bool enabled);

    bool Dirty = false;
    bool IgnoreCapacity = false;
    SafePointer<UIElement> TradeButton;
    SafePointer<OstrakGameEntity> TraderEntity;
    SafePointer<OstrakItemEntity> ClientEntity;
    SafePointer<OstrakTradingComponent> TradingComponent;
    SafePointer<OstrakInventoryContainer> PlayerContainer;
    OstrakInventoryContainer* Containers[LIST_COUNT] = {};  // owned
    OstrakUIItemsPresenter* Presenters[LIST_COUNT] = {};    // owned
    OstrakUIItemsDrag Drag;
    NameString InitialComment;
};
