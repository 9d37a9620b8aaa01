/*
 * Runs a trader: it rolls and spreads his goods, prices them, judges and settles offers, and plays
 * out the days he was not visited. HandleEvent is the entry point for all of this. The goods lie
 * in Items and in the containers listed in TraderContainers; TradeStock is a merged copy of them,
 * so every sale or purchase must change both sides. Containers are collected before the stock is
 * rebuilt, and the stock before prices are drawn. A small client component supplies the customer's
 * own price factor.
 */
#include "Ostrak/Items/OstrakTradingComponent.h"

#include <cmath>

#include "Core/GameConsole.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RTTIPropertyObjects.h"
#include "Core/RandomSeed.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Items/OstrakTradingConfig.h"
#include "Ostrak/Shelter/OstrakScenePreprocessor.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"
#include "Ostrak/UI/OstrakUIPanelTrading.h"
#include "Ostrak/Visits/OstrakDiary.h"

namespace
{
const NameString& TraderContainerTag()
{
    // Built on the first call, so the tag does not depend on the order in which static objects of
    // different source files are constructed.
    static const NameString tag("TraderContainer");
    return tag;
}

bool IsItemEntity(const Entity* entity)
{
    // Accepts null and answers false for it. The casts to OstrakItemEntity in this code all follow
    // this test.
    return entity && TemplateRegister::GetInstance().IsA(entity->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY);
}

// The item's Value; 0 (after the item table's console line) when unknown.
float ItemValue(const NameString& name)
{
    const OstrakItemElementConfig* item = gOstrakItemConfig.GetEntryByName(name);
    return item ? item->Value : 0.0f;
}

bool Contains(const DynArray<NameString>& names, const NameString& name)
{
    for (const NameString& present : names)
        if (present == name)
            return true;
    return false;
}

// The first index k for which W - (w0 + ... + wk) <= t (or < t when
// `strict`), else -1.
int ChooseWeighted(const DynArray<float>& weights, float total, float t, bool strict)
{
    float sum = 0.0f;
    for (int k = 0; k < weights.Size(); ++k)
    {
        sum += weights[k];
        const float rest = total - sum;
        // Weights {1, 3} with total 4 leave rests of 3 and 0. A t of 3.5 chooses index 0 and a t
        // of 2 index 1, so each index gets a share of the range equal to its weight. At t = 0 the
        // non-strict form still chooses index 1, while the strict form finds nothing and gives -1.
        if (strict ? rest < t : rest <= t)
            return k;
    }
    return -1;
}
}  // namespace

float OstrakTradeHundredths(float x) { return std::floor((x + 0.005f) / 0.01f) * 0.01f; }

OstrakTraderItemValue::OstrakTraderItemValue(const NameString& name) : Name(name)
{
    // An empty name skips the lookup and with it the console line for unknown items.
    if (!name.IsEmpty())
        BaseValue = ItemValue(name);
}

float OstrakTraderItemValue::GetSellPrice() const
{
    // The product is rounded once, after all factors: a base of 7, a sell multiplier of 1.13 and a
    // price change of 1.1 give 8.701, so 8.70. The customer's factor and the item's condition come
    // later, in GetItemValue, and are not rounded again.
    return OstrakTradeHundredths(PriceChangeMultiplier * SellMultiplier * BaseValue);
}

float OstrakTraderItemValue::GetBuyPrice() const
{
    return OstrakTradeHundredths(PriceChangeMultiplier * BuyMultiplier * BaseValue);
}

// ---------------------------------------------------------------------------
// Configuration and construction

RTTI_IMPLEMENT_CLASS(OstrakTradingComponentConfig, OstrakComponentConfig, "Makes a character a trader")

void OstrakTradingComponentConfig::RegisterProperties(RTTIPropertyManager* m)
{
    // The key for FindTrader; the goods, multipliers and speeches come from the record it names.
    m->AddNameStringProperty("TraderName", &OstrakTradingComponentConfig::TraderName, 0, nullptr,
                             "Name of the trader record in the trading configuration");
}

OstrakComponent* OstrakTradingComponentConfig::CreateComponent() { return new OstrakTradingComponent(this); }

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakTradingComponent, OstrakComponent, "A trader's goods, prices and trades")

void OstrakTradingComponent::RegisterProperties(RTTIPropertyManager* m)
{
    // Items is the only member registered. TradeStock, the accepted names and the prices have no
    // property and are built again by the scene events.
    m->AddMemberProperty<RTTIPropertyEmbeddedObject<OstrakInventoryContainer>>(
        "Items", &OstrakTradingComponent::Items, 0, nullptr, "The trader's own store of goods");
}

OstrakTradingComponent::OstrakTradingComponent(OstrakTradingComponentConfig* config) : OstrakComponent(config)
{
    // The ids match the cases of HandleEvent one for one, so a new case needs its id here too. The
    // casts give the braced list a single element type, without which the loop would not compile.
    for (uint32_t id : {uint32_t(OSTRAK_EVENT_TRADE), uint32_t(OSTRAK_EVENT_GETTRADEDATA),
                        uint32_t(OSTRAK_EVENT_ENDTRADING), uint32_t(OSTRAK_EVENT_EVALUATETRADEITEM),
                        uint32_t(OSTRAK_EVENT_EVALUATETRADE), uint32_t(OSTRAK_EVENT_ONAFTERFIRSTSCENEINIT),
                        uint32_t(OSTRAK_EVENT_ONAFTERSCENEINIT), uint32_t(OSTRAK_EVENT_ONSPAWNEDONSCENE),
                        uint32_t(OSTRAK_EVENT_DIE), uint32_t(OSTRAK_EVENT_ONSPAWNEDONSCENEFROMSPAWNPOINT)})
        EventList.Add(id);
    // Without a configuration, or with a name that finds no trader, the component still exists but
    // the methods that need TraderConfig return early or give 0.
    if (config)
    {
        TraderName = config->TraderName;
        TraderConfig = gOstrakTradingConfig.FindTrader(TraderName);
    }
}

void OstrakTradingComponent::OnAddToHost(OstrakComponentHost* host)
{
    OstrakComponent::OnAddToHost(host);
    // The script's SetupTrader runs after the base class has handled the host, and only when the
    // Lua state is open.
    if (gLua.IsOpen() && GetMyHost())
        gLua.CallClassMethod(0, 0, this, GetLuaClassName(), "SetupTrader");
}

OstrakItemEntity* OstrakTradingComponent::GetTraderEntity() const
{
    // Null when there is no host yet or its owner is not an item entity, so callers have to test
    // the result.
    Entity* owner = GetMyHost() ? GetMyHost()->GetOwnerEntity() : nullptr;
    return IsItemEntity(owner) ? static_cast<OstrakItemEntity*>(owner) : nullptr;
}

OstrakTraderItemValue* OstrakTradingComponent::FindItemValue(const NameString& name)
{
    for (OstrakTraderItemValue& value : ItemValues)
        if (value.Name == name)
            return &value;
    return nullptr;
}

OstrakTraderItemValue& OstrakTradingComponent::GetOrAddItemValue(const NameString& name)
{
    if (OstrakTraderItemValue* value = FindItemValue(name))
        return *value;
    // The result refers to an element of ItemValues. Use it before another value is added, since
    // growing the array may move its elements.
    ItemValues.Add(OstrakTraderItemValue(name));
    return ItemValues.Last();
}

// ---------------------------------------------------------------------------
// Events

void OstrakTradingComponent::HandleEvent(OstrakComponentHost*, uint32_t eventId, void* data, void*)
{
    switch (eventId)
    {
    case OSTRAK_EVENT_TRADE:
        OnTrade(data);
        break;
    case OSTRAK_EVENT_GETTRADEDATA:
        // Without a trader record the data stays as the sender filled it. Stock and AcceptedItems
        // point at this component's own lists and are not snapshots, so later changes to the lists
        // show through them.
        if (OstrakTradeData* record = static_cast<OstrakTradeData*>(data))
            if (TraderConfig)
            {
                record->TraderName = TraderConfig->StringName;
                record->Greeting = gOstrakMainParams.GetRandomLocalizedText(TraderConfig->GreetingsSpeech);
                record->Stock = SafePointer<OstrakInventoryContainer>(&TradeStock);
                record->AcceptedItems = &AcceptedItemNames;
            }
        break;
    case OSTRAK_EVENT_EVALUATETRADEITEM:
        EvaluateTradeItem(data);
        break;
    case OSTRAK_EVENT_EVALUATETRADE:
        EvaluateTrade(data);
        break;
    case OSTRAK_EVENT_ENDTRADING:
        EndTrade(data);
        break;
    case OSTRAK_EVENT_ONAFTERFIRSTSCENEINIT:
    case OSTRAK_EVENT_ONSPAWNEDONSCENE:
    case OSTRAK_EVENT_ONSPAWNEDONSCENEFROMSPAWNPOINT:
        // The order matters: GenerateStock fills TradeStock, and DistributeStock can spread it
        // only over containers that have been collected. Afterwards TradeStock is empty and the
        // goods lie in their containers.
        GenerateStock();
        CollectTraderContainers();
        DistributeStock();
        if (eventId == OSTRAK_EVENT_ONAFTERFIRSTSCENEINIT)
            break;  // a trader placed in the scene is priced at OSTRAK_EVENT_ONAFTERSCENEINIT
        // A trader who arrives in the course of a day (a visit) missed the
        // scene's initialisation, where a trader learns what he buys and
        // prices his goods: without it everything offered to him is worth
        // nothing and no trade can be made.
        RebuildTradeStock();
        // BuildItemValues reads the stock rebuilt just before, and ApplyPriceRules comes last
        // because it sets the factor only on entries that exist by then.
        BuildAcceptedItems();
        BuildItemValues(true);
        ApplyPriceRules();
        if (eventId == OSTRAK_EVENT_ONSPAWNEDONSCENEFROMSPAWNPOINT)
        {
            PrintTraderState(true, true, true);
            // Runs the DIE case by a direct call, so this component alone reacts and the host's
            // other components receive no event. The printout comes first, while the state is that
            // of the living trader.
            HandleEvent(GetMyHost(), OSTRAK_EVENT_DIE, nullptr, nullptr);
        }
        break;
    case OSTRAK_EVENT_ONAFTERSCENEINIT:
        // No goods are generated here; the trader works with what his containers already hold.
        // SimulateDaysAway closes the sequence because it sells from and adds to the containers
        // and TradeStock prepared above it.
        CollectTraderContainers();
        RebuildTradeStock();
        BuildAcceptedItems();
        BuildItemValues(true);
        ApplyPriceRules();
        PrintTraderState(true, true, true);
        SimulateDaysAway();
        break;
    case OSTRAK_EVENT_DIE:
        // Goods in Items move to the trader's equipment only when he carries the TraderContainer
        // tag himself; otherwise they stay in Items.
        if (OstrakItemEntity* trader = GetTraderEntity())
            if (trader->HasTag(TraderContainerTag()))
                trader->EquipmentContainer.TransferItemsFrom(Items, NameString(), -1);
        break;
    default:
        break;
    }
}

void OstrakTradingComponent::OnTrade(void* data) { StartTrade(data, "Trading"); }

void OstrakTradingComponent::StartTrade(void* data, const char* panelName)
{
    const OstrakTradeRequest* request = static_cast<const OstrakTradeRequest*>(data);
    // A missing request or a partner who is not an item entity leaves User null, and GetItemValue
    // then asks nobody for a price factor.
    User = request && IsItemEntity(request->Partner) ? static_cast<OstrakItemEntity*>(request->Partner) : nullptr;
    OstrakItemEntity* trader = GetTraderEntity();
    if (trader)
    {
        AIBlackboard& blackboard = trader->GetBlackboard();
        if (AINPCRequestState* state = blackboard.GetNPCRequestState(NameString("LastNPCRequestState")))
            state->State = 1;
        blackboard.SetBool(NameString("WasNPCRequest"), true);
    }
    // The list holds raw pointers into entities, which may have come or gone since the last
    // collection, so it is refreshed before the stock is read.
    CollectTraderContainers();
    RebuildTradeStock();
    // Without force, items that already have a price entry keep it, so reopening the panel does
    // not change their prices. Only new kinds of goods get a draw.
    BuildItemValues(false);

    OstrakUIPanelTradingParams params;
    params.PlayerContainer = request ? request->Inventory : nullptr;
    params.TraderEntity = trader;
    params.ClientEntity = User;
    params.TradingComponent = this;
    // Capacity counts only while scavenging.
    params.IgnoreCapacity = !gOstrakGameDelegate.IsScavenge();
    OpenTradePanel(panelName, params);
}

void OstrakTradingComponent::OpenTradePanel(const char* panelName, OstrakUIPanelTradingParams& params)
{
    // The panel receives the address of the parameters, which in StartTrade are a local variable
    // and end with that call.
    gOstrakGameDelegate.OpenUIPanel(NameString(panelName), &params, false);
}

void OstrakTradingComponent::EvaluateTradeItem(void* data)
{
    OstrakTradeItemEvaluation* record = static_cast<OstrakTradeItemEvaluation*>(data);
    if (!record || !TraderConfig)
        return;
    // The value is that of one unit in the given condition; GetOfferValue does the multiplying by
    // count.
    record->Value = GetItemValue(record->Name, record->TraderSells, record->Condition);
    GameConsole::PrintWarning(2, "Trade:: Evaluating item %s, value = %.3f", record->Name.GetTextSafe(),
                              static_cast<double>(record->Value));
    // Goods the trader sells and goods he is offered are graded by separate lists, so the same
    // value can bring different speeches. When no grade fits, the comment stays as it was.
    const OstrakTradingGrade* grade = OstrakTradingGrade::Choose(
        record->TraderSells ? TraderConfig->OfferedItemGrades : TraderConfig->AcceptedItemGrades, record->Value);
    if (grade)
        record->Comment = gOstrakMainParams.GetRandomLocalizedText(grade->Speech);
}

float OstrakTradingComponent::GetOfferValue(const OstrakInventoryContainer& offer, bool traderSells)
{
    float total = 0.0f;
    for (const OstrakInventoryElement& element : offer.Elements)
    {
        // The lowest HP stands for the whole stack. Three units priced 10, with a maximum of 100
        // HP and the worst at 50, count as condition 0.5, so each is worth 6 and the stack 18,
        // even if the other two are undamaged. Testing for a maximum of 0 prevents a division by
        // zero.
        const float maxHP = element.GetItemMaxHP();
        const float condition =
            element.HasDamagedUnit() && maxHP != 0.0f ? element.GetLowestHP() / maxHP : 1.0f;
        total += GetItemValue(element.Name, traderSells, condition) * static_cast<float>(element.GetCount());
    }
    return total;
}

void OstrakTradingComponent::EvaluateTrade(void* data)
{
    OstrakTradeEvaluation* record = static_cast<OstrakTradeEvaluation*>(data);
    if (!record || !TraderConfig)
        return;
    // An empty container takes the place of an absent offer, so the code below needs no null
    // tests.
    const OstrakInventoryContainer empty;
    const OstrakInventoryContainer& playerOffer = record->PlayerOffer.Get() ? *record->PlayerOffer.Get() : empty;
    const OstrakInventoryContainer& traderOffer = record->TraderOffer.Get() ? *record->TraderOffer.Get() : empty;
    const float offerValue = GetOfferValue(playerOffer, false);
    const float traderValue = GetOfferValue(traderOffer, true);
    GameConsole::PrintWarning(2, "Trade:: Evaluating trade offer, inventoryOfferValue = %.3f, traderOfferValue = %.3f",
                              static_cast<double>(offerValue), static_cast<double>(traderValue));
    // The difference is positive when the player gives more than he takes. Without a matching
    // grade the method returns before the special cases, leaving Accepted and Comment untouched.
    const OstrakTradingGrade* grade = OstrakTradingGrade::Choose(TraderConfig->OfferGrades, offerValue - traderValue);
    if (!grade)
        return;
    const bool playerOffers = playerOffer.GetElementCount() > 0;
    const bool traderOffers = traderOffer.GetElementCount() > 0;
    NameString speech = grade->Speech;
    bool accepted = grade->Grade >= 0;
    // One-sided tables override the grade. An empty table or a request without anything in return
    // is refused however well it was graded, while a gift to the trader is accepted whatever its
    // value. The commas keep both assignments inside their branch.
    if (!playerOffers && !traderOffers)
        speech = TraderConfig->EmptyTableSpeech, accepted = false;
    else if (!playerOffers)
        speech = TraderConfig->NoPlayerOfferSpeech, accepted = false;
    else if (!traderOffers)
        speech = TraderConfig->NoTraderOfferSpeech, accepted = true;
    record->Comment = gOstrakMainParams.GetRandomLocalizedText(speech);
    record->Accepted = accepted;
}

void OstrakTradingComponent::EndTrade(void* data)
{
    const OstrakTradeEnd* record = static_cast<const OstrakTradeEnd*>(data);
    // 0 means that no trade was concluded, 1 that one was, and 4 that the player also gave at
    // least one item marked important. The same number goes to the blackboard and to the script.
    uint32_t result = 0;
    if (record && record->Concluded)
    {
        OstrakInventoryContainer* playerOffer = record->PlayerOffer.Get();
        OstrakInventoryContainer* traderOffer = record->TraderOffer.Get();
        result = 1;
        // Elements with no units left do not count as given, so an emptied slot of an important
        // item does not raise the result.
        if (playerOffer)
            for (const OstrakInventoryElement& element : playerOffer->Elements)
                if (element.GetCount() > 0 && Contains(ImportantItemNames, element.Name))
                {
                    result = 4;
                    break;
                }
        // Both loops below work through TraderContainers, so the list must be current before any
        // unit is moved.
        CollectTraderContainers();
        if (traderOffer)
            for (const OstrakInventoryElement& element : traderOffer->Elements)
                RemoveSoldUnits(element);
        if (playerOffer)
            for (const OstrakInventoryElement& element : playerOffer->Elements)
                StoreBoughtUnits(element);
        // The merged copy is dropped once the trade is settled; StartTrade rebuilds it from the
        // containers next time.
        TradeStock.Elements.Clear();

        OstrakPersonalInfo info;
        if (GetMyHost())
            GetMyHost()->SendEvent(OSTRAK_EVENT_GETPERSONALINFO_SIMPLE, &info, true);
        // The diary needs User, so this must come before User is cleared. Clearing happens for
        // abandoned trades as well, so that later valuations no longer use this customer's factor.
        gOstrakDiary.LogRequestFulfilled(User, info.Name, 0);
    }
    User = nullptr;
    if (OstrakItemEntity* trader = GetTraderEntity())
    {
        AIBlackboard& blackboard = trader->GetBlackboard();
        if (AINPCRequestState* state = blackboard.GetNPCRequestState(NameString("LastNPCRequestState")))
            state->Fresh = 1;
        if (AINPCRequestResult* last = blackboard.GetNPCRequestResult(NameString("LastNPCRequestResult")))
            last->Value = result;
    }
    if (gLua.IsOpen())
    {
        // The result is the single argument announced by the 1 in the call.
        gLua.PushUnsigned(result);
        gLua.CallClassMethod(1, 0, this, GetLuaClassName(), "EndTrading");
    }
}

// ---------------------------------------------------------------------------
// Stock

void OstrakTradingComponent::CollectTraderContainers()
{
    TraderContainers.Clear();
    DynArray<Entity*> entities;
    gEntityManager.CollectLiveEntitiesByIndex(entities);
    for (Entity* entity : entities)
    {
        if (!IsItemEntity(entity))
            continue;
        OstrakItemEntity* item = static_cast<OstrakItemEntity*>(entity);
        if (!item->HasTag(TraderContainerTag()))
            continue;
        // Collecting has a side effect: every tagged entity found is marked savable.
        item->SetSavable(true);
        // When the tagged entity is the trader himself, his goods are in Items and not in his
        // equipment. RebuildTradeStock relies on this entry to see that Items has been gathered.
        TraderContainers.Add(&item->GetHost() == GetMyHost() ? &Items : &item->EquipmentContainer);
    }
}

void OstrakTradingComponent::GenerateStock()
{
    if (!TraderConfig)
        return;
    TradeStock.Elements.Clear();
    for (const OstrakTraderItemOfferConfig& offer : TraderConfig->OfferedItems)
    {
        // An offer with probability 0.25 is kept when the draw is at most 0.25.
        if (gRandomSeed.CongruentialRandom() > offer.OccuranceProbability)
            continue;
        // Items missing from the item table are dropped before they can get a price entry or enter
        // the stock.
        if (!gOstrakItemConfig.GetEntryByName(offer.Name))
            continue;
        GetOrAddItemValue(offer.Name).SellMultiplier = offer.ValueMultiplier;
        uint32_t count = offer.MinQuantity;
        // A minimum of 2 and a maximum of 5 give 2 plus a remainder of 0 to 2, so 2, 3 or 4 units.
        // The test above prevents a remainder by zero when both are equal, and an unsigned wrap
        // when the maximum is smaller.
        if (offer.MaxQuantity > offer.MinQuantity)
            count += gRandomSeed.MultiplyCarryRandom() % (offer.MaxQuantity - offer.MinQuantity);
        // Skipping a count of 0 keeps empty elements out of the stock; the offer's sell multiplier
        // has been noted all the same.
        if (count != 0)
            TradeStock.AddItems(offer.Name, static_cast<int>(count));
    }
}

OstrakInventoryContainer& OstrakTradingComponent::ChooseTargetContainer()
{
    const uint32_t n = static_cast<uint32_t>(TraderContainers.Size());
    // Must come before the draw, since a remainder by zero is undefined. Without any tagged
    // container the trader's own store takes everything.
    if (n == 0)
        return Items;
    return *TraderContainers[static_cast<int>(gRandomSeed.MultiplyCarryRandom() % n)];
}

void OstrakTradingComponent::DistributeStock()
{
    // Walks backwards because each transfer takes elements out of the list being walked. One
    // transfer goes by name and may remove several elements, which is why the index is tested
    // again inside the loop.
    for (int i = TradeStock.GetElementCount() - 1; i >= 0; --i)
    {
        if (i >= TradeStock.GetElementCount())
            continue;
        // A copy and not a reference, because the element it comes from leaves the stock during
        // the transfer. The container is drawn once per name, so goods of one name go to the same
        // place.
        const NameString name = TradeStock.GetElement(i).Name;
        ChooseTargetContainer().TransferItemsFrom(TradeStock, name, -1);
    }
    TradeStock.Elements.Clear();
}

void OstrakTradingComponent::RebuildTradeStock()
{
    TradeStock.Elements.Clear();
    bool itemsGathered = false;
    for (OstrakInventoryContainer* container : TraderContainers)
    {
        // Compares addresses, so it holds only for the trader's own store and not for another
        // container with equal contents.
        itemsGathered |= container == &Items;
        for (const OstrakInventoryElement& element : container->Elements)
            TradeStock.AddElement(element);
    }
    // A trader who is his own container has Items among the gathered ones:
    // counting it twice would show (and sell) goods he does not have.
    if (!itemsGathered)
        for (const OstrakInventoryElement& element : Items.Elements)
            TradeStock.AddElement(element);
}

void OstrakTradingComponent::BuildAcceptedItems()
{
    if (!TraderConfig)
        return;
    // Cleared first, so that running the method again does not list names twice. ItemValues is not
    // cleared; its entries are updated in place.
    AcceptedItemNames.Clear();
    ImportantItemNames.Clear();
    for (const OstrakTraderItemDemandConfig& demand : TraderConfig->AcceptedItems)
    {
        // An accepted item gets its price entry even when none is in stock, so an offer of it is
        // valued with the demand's multiplier and not with the bare table value.
        GetOrAddItemValue(demand.Name).BuyMultiplier = demand.ValueMultiplier;
        AcceptedItemNames.Add(demand.Name);
        if (demand.Important)
            ImportantItemNames.Add(demand.Name);
    }
}

void OstrakTradingComponent::BuildItemValues(bool force)
{
    if (!TraderConfig)
        return;
    // The first call always counts as forced, whatever the caller asked for, and is marked as done
    // even if the stock turns out empty.
    if (!ItemValuesBuilt)
        ItemValuesBuilt = force = true;
    if (TradeStock.GetElementCount() == 0)
        return;
    for (const OstrakInventoryElement& element : TradeStock.Elements)
    {
        OstrakTraderItemValue* value = FindItemValue(element.Name);
        if (value && !force)
            continue;
        if (!value)
        {
            // Tested before the entry is made, so unknown goods in a container get no price and
            // are worth 0 when sold.
            if (!gOstrakItemConfig.GetEntryByName(element.Name))
                continue;
            value = &GetOrAddItemValue(element.Name);
        }
        // Starting again from the offer's multiplier keeps repeated forced builds from piling one
        // random factor on another for offered goods.
        if (const OstrakTraderItemOfferConfig* offer = TraderConfig->FindOffer(element.Name))
            value->SellMultiplier = offer->ValueMultiplier;
        const float u = gRandomSeed.CongruentialRandom();
        // Interpolates between the two limits: with 0.8 and 1.2 a draw of 0.25 gives 0.9, which
        // turns an offer multiplier of 1.5 into 1.35.
        value->SellMultiplier *= TraderConfig->MinSellValueMultiplier +
                                 u * (TraderConfig->MaxSellValueMultiplier - TraderConfig->MinSellValueMultiplier);
    }
}

void OstrakTradingComponent::ApplyPriceRules()
{
    // The factor is assigned and not multiplied in, so the rules can be applied repeatedly without
    // adding up.
    for (OstrakTraderItemValue& value : ItemValues)
        value.PriceChangeMultiplier = gOstrakScenePreprocessor.GetItemPriceMultiplier(value.Name);
}

float OstrakTradingComponent::GetItemValue(const NameString& name, bool traderSells, float condition)
{
    if (!TraderConfig)
        return 0.0f;
    OstrakTradeClientData client;
    // The customer's components may overwrite the factor in the record; with no customer, or none
    // that answers, it keeps its initial value. It affects only what the trader sells, not what he
    // buys.
    if (User)
        User->GetHost().SendEvent(OSTRAK_EVENT_GETTRADECLIENTDATA, &client, false);
    float price = 0.0f;
    const OstrakTraderItemValue* value = FindItemValue(name);
    // Goods without a price entry are worth 0 on the trader's side.
    if (traderSells)
        price = value ? value->GetSellPrice() * client.PriceMultiplier : 0.0f;
    else
    {
        // What the trader does not want is worth nothing to him, unless he accepts everything.
        if (!TraderConfig->AcceptsAllItems && !Contains(AcceptedItemNames, name))
            return 0.0f;
        // A trader who accepts all items may be offered goods without a price entry; these count
        // at their table value, without multiplier or rounding.
        price = value ? value->GetBuyPrice() : ItemValue(name);
    }
    // A negative condition counts as undamaged. A fifth of the price remains at condition 0, and
    // 0.5 keeps 0.6 of it.
    const float c = condition < 0.0f ? 1.0f : condition;
    return price * (0.2f + 0.8f * c);
}

void OstrakTradingComponent::RemoveSoldUnits(const OstrakInventoryElement& sold)
{
    // The element may lie in one of the containers changed below.
    const OstrakInventoryElement element(sold);
    const NameString& name = element.Name;
    const int count = element.GetCount();
    // A negative maximum HP marks goods whose units are alike, so they can be removed by count
    // alone.
    if (element.GetItemMaxHP() < 0.0f)
    {
        // Each container gives what it can and n is what is still owed: for 5 units, with
        // containers holding 2 and 1, the last 2 are asked of Items.
        int n = count;
        for (OstrakInventoryContainer* container : TraderContainers)
        {
            if (n < 1)
                break;
            n -= container->RemoveItems(name, n, false);
        }
        if (n >= 1)
            Items.RemoveItems(name, n, false);
        // TradeStock merges all the containers, so it loses the full count once, outside the loop.
        TradeStock.RemoveItems(name, count, false);
        return;
    }
    // Units with HP are not interchangeable. Each one is matched by its HP and taken from the
    // first container that has such a unit, with Items as the last resort.
    for (const OstrakInventoryElementEntry& unit : element.Entries)
    {
        bool removed = false;
        for (OstrakInventoryContainer* container : TraderContainers)
            if (container->RemoveUnitWithHP(name, unit.HP) == 1)
            {
                removed = true;
                break;
            }
        if (!removed)
            Items.RemoveUnitWithHP(name, unit.HP);
        TradeStock.RemoveUnitWithHP(name, unit.HP);
    }
}

void OstrakTradingComponent::StoreBoughtUnits(const OstrakInventoryElement& element)
{
    if (!TraderConfig)
        return;
    OstrakItemEntity* trader = GetTraderEntity();
    // Goods the trader does not offer for sale go into his own equipment. CollectTraderContainers
    // lists a tagged trader by Items and not by that container, so they do not return to the stock
    // at the next rebuild. For other goods a container is drawn at random.
    OstrakInventoryContainer& target = trader && TraderConfig->IsExcludedFromOffer(element.Name)
                                           ? trader->EquipmentContainer
                                           : ChooseTargetContainer();
    // One copy serves both additions, so neither depends on the container the argument came from.
    const OstrakInventoryElement copy(element);
    target.AddElement(copy);
    TradeStock.AddElement(copy);
}

// ---------------------------------------------------------------------------
// Days away

void OstrakTradingComponent::SimulateDaysAway()
{
    // No name: the diary answers for the scene loaded last, this location.
    const int days = gOstrakDiary.GetDaysSinceLocationLastVisited(NameString());
    // Sales run first, so that the restocking below sees the gaps they leave. With fewer than one
    // day neither step changes anything.
    SideSelling(days);
    GameConsole::PrintWarning(2, "TRADER:: After Side Selling:");
    PrintTraderState(true, false, false);
    SideBuying(days);
    GameConsole::PrintWarning(2, "TRADER:: After Side Buying:");
    PrintTraderState(true, false, false);
}

void OstrakTradingComponent::SideSelling(int days)
{
    if (!TraderConfig || days < 1)
        return;
    DynArray<float> weights;
    for (int day = 0; day < days; ++day)
    {
        // Each day starts with the full budget; what is left over does not carry into the next
        // day.
        float budget = TraderConfig->DailySellingValue;
        if (budget <= 0.0f)
            return;
        // At most as many sales a day as the stock holds units in the
        // morning, whatever the items' values.
        int salesLeft = TradeStock.GetTotalItemCount();
        // The weights change only when a stack is sold out and leaves the
        // stock; until then the sums are those of the last sale.
        int weighedElements = -1;
        float total = 0.0f;
        // The budget is tested before each sale and not against the item's value, so the last sale
        // may overshoot: a budget of 10 and items worth 6 allow two sales.
        while (budget > 0.0f && TradeStock.GetElementCount() > 0 && salesLeft-- > 0)
        {
            // Comparing element counts is enough because sales only take goods away. The starting
            // value of -1 matches no count and so forces the first weighing of each day.
            if (weighedElements != TradeStock.GetElementCount())
            {
                weighedElements = TradeStock.GetElementCount();
                weights.Clear();
                total = 0.0f;
                for (const OstrakInventoryElement& element : TradeStock.Elements)
                {
                    // Goods from the trader's offer sell by their own probability, goods he has
                    // bought by one common probability, and emptied stacks by 0.
                    const OstrakTraderItemOfferConfig* offer = TraderConfig->FindOffer(element.Name);
                    const float w = element.GetCount() == 0 ? 0.0f
                                    : offer                 ? offer->OccuranceProbability
                                                            : TraderConfig->BoughtItemsSellProbability;
                    weights.Add(w);
                    total += w;
                }
            }
            const float t = total * gRandomSeed.CongruentialRandom();
            const int k = ChooseWeighted(weights, total, t, false);
            if (k < 0 || TradeStock.GetElement(k).GetCount() == 0)
                break;
            // Works on a copy of the stack cut down to one unit: of 5 entries the first 4 are
            // removed. RemoveSoldUnits then takes that unit from a container and from TradeStock.
            OstrakInventoryElement last(TradeStock.GetElement(k));
            const OstrakItemElementConfig* item = last.GetDefinition();
            // The budget is charged with the table value, not with the trader's selling price.
            budget -= item ? item->Value : ItemValue(last.Name);
            last.RemoveFirstEntries(last.GetCount() - 1);
            RemoveSoldUnits(last);
        }
    }
}

void OstrakTradingComponent::SideBuying(int days)
{
    if (!TraderConfig)
        return;
    const DynArray<OstrakTraderItemOfferConfig>& offers = TraderConfig->OfferedItems;
    // One weight per offer (0 for an item missing from the item table), so
    // the chosen index names the offer.
    DynArray<float> weights;
    // Runs parallel to the offers and weights, with null for unknown items, so one index serves
    // all three.
    DynArray<const OstrakItemElementConfig*> items;
    float total = 0.0f;
    float target = 0.0f;
    for (const OstrakTraderItemOfferConfig& offer : offers)
    {
        const OstrakItemElementConfig* item = gOstrakItemConfig.GetEntryByName(offer.Name);
        float weight = 0.0f;
        if (item)
        {
            // A maximum below the minimum means the minimum.
            const uint32_t most = offer.MaxQuantity > offer.MinQuantity ? offer.MaxQuantity : offer.MinQuantity;
            // Aims at the middle of the offered range. With a range of 2 to 6, one unit in stock
            // and a probability of 0.5, mid is 4, three units are lacking and the weight is 1.5.
            // The target grows by four times the item's value whether or not any are lacking.
            const float mid = static_cast<float>(offer.MinQuantity) +
                              static_cast<float>(most - offer.MinQuantity) * 0.5f;
            const float have = static_cast<float>(TradeStock.GetItemCount(offer.Name));
            weight = (mid - have > 0.0f ? mid - have : 0.0f) * offer.OccuranceProbability;
            target += mid * item->Value;
        }
        weights.Add(weight);
        items.Add(item);
        total += weight;
    }
    // Counts the whole stock, including goods outside the offer, so a trader full of bought goods
    // restocks less or not at all.
    float current = 0.0f;
    for (const OstrakInventoryElement& element : TradeStock.Elements)
    {
        const OstrakItemElementConfig* item = element.GetDefinition();
        current += (item ? item->Value : ItemValue(element.Name)) * static_cast<float>(element.GetCount());
    }

    for (int day = 0; day < days; ++day)
    {
        // The daily allowance is a share of the target: 0.1 of a target of 200 allows 20 a day. A
        // stock that has reached the target ends the simulation early.
        float budget = target * TraderConfig->DailyGainedItemsValuePercentage;
        if (budget <= 0.0f || current >= target)
            return;
        do
        {
            const float u = gRandomSeed.CongruentialRandom();
            if (weights.Size() == 0)
                break;
            const float t = total * u;
            // The strict form matters once all weights are used up: with total and t both 0 it
            // finds no index and the day ends.
            const int k = ChooseWeighted(weights, total, t, true);
            // Nothing left to restock (the sums only drift by rounding).
            if (k < 0 || weights[k] <= 0.0f)
                break;
            const OstrakTraderItemOfferConfig& offer = offers[k];
            const OstrakItemElementConfig* item = items[k];
            // Unknown items have weight 0 and already stop at the test above; this guards the uses
            // of item below. In a do loop continue goes to the closing condition.
            if (!item)
                continue;
            GameConsole::PrintWarning(2, "r=[%f], index=[%d], w=[%f], name=[%s], p=[%f]", static_cast<double>(t), k,
                                      static_cast<double>(weights[k]), offer.Name.GetTextSafe(),
                                      static_cast<double>(offer.OccuranceProbability));
            // The cast is there because the element's constructor takes a non-const definition.
            // The unit is stored like a purchase from a player, in a container and in TradeStock.
            StoreBoughtUnits(OstrakInventoryElement(const_cast<OstrakItemElementConfig*>(item), 1));
            // One bought unit fills one gap and so lowers the weight by the offer's probability,
            // but not below 0: 1.5 at probability 0.5 is used up after three units. The total
            // falls by the same amount, because ChooseWeighted needs it to equal the sum.
            const float d = weights[k] < offer.OccuranceProbability ? weights[k] : offer.OccuranceProbability;
            budget -= item->Value;
            current += item->Value;
            weights[k] -= d;
            total -= d;
        } while (budget > 0.0f && current < target);
    }
}

// Writes to the console only and changes nothing. The prices shown leave out the customer's factor
// and the item's condition, so they can differ from those in a trade.
void OstrakTradingComponent::PrintTraderState(bool offered, bool accepted, bool values) const
{
    if (offered)
    {
        GameConsole::PrintWarning(2, "TRADER OFFERED ITEMS");
        for (const OstrakInventoryElement& element : TradeStock.Elements)
            GameConsole::PrintWarning(2, "\t| %s, [%d]", element.Name.GetTextSafe(), element.GetCount());
    }
    if (accepted)
    {
        GameConsole::PrintWarning(2, "TRADER ACCEPTED ITEMS");
        for (const NameString& name : AcceptedItemNames)
            GameConsole::PrintWarning(2, "\t| %s", name.GetTextSafe());
    }
    if (values)
    {
        GameConsole::PrintWarning(2, "TRADER ITEM VALUES");
        for (const OstrakTraderItemValue& value : ItemValues)
            GameConsole::PrintWarning(2, "\t| %s, buy=[%f], sell=[%f], base=[%f]", value.Name.GetTextSafe(),
                                      static_cast<double>(value.GetBuyPrice()),
                                      static_cast<double>(value.GetSellPrice()),
                                      static_cast<double>(value.BaseValue));
    }
}

// ---------------------------------------------------------------------------
// The trading client

RTTI_IMPLEMENT_CLASS(OstrakTradingClientComponentConfig, OstrakComponentConfig,
                     "The price factor of a character who trades")

void OstrakTradingClientComponentConfig::RegisterProperties(RTTIPropertyManager* m)
{
    // Applied by GetItemValue to goods the trader sells; what he pays for the character's goods is
    // not affected.
    m->AddFloatProperty("PriceMultiplier", &OstrakTradingClientComponentConfig::PriceMultiplier, 0, nullptr,
                        "Factor on every price a trader asks of the character");
}

OstrakComponent* OstrakTradingClientComponentConfig::CreateComponent()
{
    // The component is created with new and handed to the caller, and it keeps a pointer to this
    // configuration.
    return new OstrakTradingClientComponent(this);
}

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakTradingClientComponent, OstrakComponent, "A character's trading price factor")

void OstrakTradingClientComponent::RegisterProperties(RTTIPropertyManager*) {}

// Only the pointer is stored, so the configuration must outlive the component.
OstrakTradingClientComponent::OstrakTradingClientComponent(OstrakTradingClientComponentConfig* config)
    : OstrakComponent(config), ClientConfig(config)
{
    EventList.Add(OSTRAK_EVENT_GETTRADECLIENTDATA);
}

void OstrakTradingClientComponent::HandleEvent(OstrakComponentHost*, uint32_t eventId, void* data, void*)
{
    // The factor is read at the moment of the request. Without data or configuration nothing is
    // written, and the sender's initial factor stands.
    if (eventId == OSTRAK_EVENT_GETTRADECLIENTDATA && data && ClientConfig)
        static_cast<OstrakTradeClientData*>(data)->PriceMultiplier = ClientConfig->PriceMultiplier;
}
