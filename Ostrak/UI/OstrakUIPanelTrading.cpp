/*
 * Runs the barter screen on copies of both sides' goods, so nothing the player moves about touches
 * his real inventory until the trade is concluded. Open fills four containers, gives each a
 * presenter and links the presenters in pairs. Update acts on the Dirty flag: it redraws the
 * lists, asks the trader for a verdict and sets the trade button to match. Trade then applies the
 * two offers to the player's container and reports them to the trader, while ExitTrade reports an
 * end without offers. Both finish in BeginClose, which frees the copies.
 */
#include "Ostrak/UI/OstrakUIPanelTrading.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/UI/UIPicture.h"
#include "Engine/UI/UIProperties.h"
#include "Engine/UI/UIScreen.h"
#include "Engine/UI/UIScrollPane.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakItemElementConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Items/OstrakInventoryContainer.h"
#include "Ostrak/Shelter/OstrakShelterCameraController.h"
#include "Ostrak/UI/OstrakDwellerSelection.h"

namespace
{
// Indexed by the LIST_ constants, so the names have to stay in the order of that enumeration.
const char* const kListNames[OstrakUIPanelTrading::LIST_COUNT] = {"INVENTORY",       "HANDS_ITEMS", "WEARED_ITEMS",
                                                                   "INVENTORY_OFFER", "TRADER",      "TRADER_OFFER"};

void ShowLocalized(const char* property, const NameString& key)
{
    gUIProperties.SetLocalizedText(NameString(property), key);
}

// "2 Scrap, 1 Wood" (or "nothing").
std::string Describe(const OstrakInventoryContainer* offer)
{
    std::string text;
    if (offer)
        for (const OstrakInventoryElement& element : offer->Elements)
        {
            // Elements with no units are left out along with their comma: 2 Scrap, 0 Wood and 1
            // Cloth read "2 Scrap, 1 Cloth".
            if (element.GetCount() <= 0)
                continue;
            if (!text.empty())
                text += ", ";
            text += std::to_string(element.GetCount()) + " " + element.Name.GetTextSafe();
        }
    return text.empty() ? "nothing" : text;
}
}  // namespace

OstrakUIPanelTrading::OstrakUIPanelTrading() { SetOpenSound("UI_TradeMenuAppears"); }

// Frees the copies when the panel goes without having been closed. After BeginClose the pointers
// are null and this does nothing more.
OstrakUIPanelTrading::~OstrakUIPanelTrading() { Destroy(); }

void OstrakUIPanelTrading::Init(OstrakPanelScreen* owner, UIElement* root)
{
    OstrakUIPanel::Init(owner, root);
    // Set before the root is tested, so the back action is in place even for a panel without
    // elements.
    SetBackHandler(static_cast<Handler>(&OstrakUIPanelTrading::ExitTrade));
    if (!root)
        return;
    BindGamepadButton(1, root->BindButtonHandler("BUTTON_EXIT", this, &OnExitButton, UIEVENT_CLICK, 0, true));
    TradeButton = root->BindButtonHandler("BUTTON_TRADE", this, &OnTradeButton, UIEVENT_CLICK, 0, true);
    BindGamepadButton(23, TradeButton.Get());
    if (!gOstrakMainParams.DebugDisplayTradeItemValues)
        if (UIElement* value = root->FindElementByName("VALUE_ELEM"))
        {
            // The value display is taken out of its parent before it is released, so the parent
            // does not keep an entry for it. OnItemSelected fills its text under the same debug
            // setting.
            if (UIElement* parent = value->GetParent())
                parent->RemoveChild(value);
            value->Release();
        }
    // The topmost element is used so that pointer moves and releases outside the lists are noticed
    // too; a drag can end anywhere on the screen.
    if (UIElement* top = root->GetTopParent())
    {
        top->AddEventListener(this, &OnRootReleased, UIEVENT_MOUSEUP, 0, UIEVENTFLAG_ONENABLE);
        top->AddEventListener(this, &OnPointerMoved, UIEVENT_MOVE, 0, UIEVENTFLAG_ONENABLE);
        top->AddEventListener(this, &OnPointerMoved, UIEVENT_DRAGBEGIN, 0, UIEVENTFLAG_ONENABLE);
        top->RaiseRenderFlag(8);
    }
}

bool OstrakUIPanelTrading::OnBackPressed()
{
    ExitTrade(nullptr);
    return true;
}

void OstrakUIPanelTrading::Send(uint32_t eventId, void* data)
{
    OstrakGameEntity* trader = TraderEntity.Get();
    OstrakTradingComponent* component = TradingComponent.Get();
    // Nothing is sent once the trader or his trading component is gone. The caller's data then
    // keeps the values it was built with, so callers must set up their structures to make sense
    // without an answer.
    if (trader && component)
        trader->GetHost().CallHandleEvent(component, eventId, data);
}

void OstrakUIPanelTrading::ShowCharacter(const char* boxName, OstrakGameEntity* character)
{
    UIElement* root = GetRoot();
    UIElement* box = root ? root->FindElementByName(boxName) : nullptr;
    if (!box || !character)
        return;
    OstrakPersonalInfo info;
    // The character fills in the record while handling the event. If nothing in it answers, info
    // stays as constructed and the fallbacks below apply.
    character->GetHost().SendEvent(OSTRAK_EVENT_GETPERSONALINFO_SIMPLE, &info, true);
    if (UIElement* portrait = box->FindElementByName("CharacterPortrait"))
        if (portrait->IsUIPicture())
        {
            UIPicture* picture = static_cast<UIPicture*>(portrait);
            const Vector& tile = info.GetPortraitTileData();
            picture->SetTexture(info.GetPortraitTextureName().IsEmpty() ? nullptr
                                                                         : info.GetPortraitTextureName().GetText());
            // A tile with z or w below 1 would turn into a count of 0 when converted, so it is not
            // applied.
            if (tile.z >= 1.0f && tile.w >= 1.0f)
                picture->SetTextureTile(uint32_t(tile.x), uint32_t(tile.y), uint32_t(tile.z), uint32_t(tile.w));
        }
    if (UIElement* name = box->FindElementByName("CharacterName"))
        if (name->IsUITextBase())
        {
            DynArray<char16_t> text;
            info.GetDisplayName(text);
            // A trader with no personal record (one who came on a visit) goes
            // by his trader record's name, not by his entity's ("Trader*57").
            OstrakTradeData trade;
            // A size of 1 or less counts as no name. The trade record is asked for the trader
            // alone; a client without a name goes straight to his entity's name.
            if (text.Size() <= 1 && character == TraderEntity.Get())
                character->GetHost().SendEvent(OSTRAK_EVENT_GETTRADEDATA, &trade, true);
            if (text.Size() > 1)
                static_cast<UITextBase*>(name)->SetTextWide(text.GetData());
            else if (!trade.TraderName.IsEmpty())
                static_cast<UITextBase*>(name)->SetLocalizedText(trade.TraderName.GetText());
            else
                static_cast<UITextBase*>(name)->SetText(character->GetNameText());
        }
}

void OstrakUIPanelTrading::Open(OstrakUIPanelParams* params)
{
    OstrakUIPanel::Open(params);
    // Presenters and containers of an earlier opening are deleted first, since the pointers to
    // them are overwritten below.
    Destroy();
    // With null parameters or parameters of another type, own is null. All references are then
    // empty and the panel opens with empty lists instead of failing.
    const OstrakUIPanelTradingParams* own = dynamic_cast<OstrakUIPanelTradingParams*>(params);
    PlayerContainer = SafePointer<OstrakInventoryContainer>(own ? own->PlayerContainer : nullptr);
    TraderEntity = SafePointer<OstrakGameEntity>(own ? own->TraderEntity : nullptr);
    ClientEntity = SafePointer<OstrakItemEntity>(own ? own->ClientEntity : nullptr);
    TradingComponent = SafePointer<OstrakTradingComponent>(own ? own->TradingComponent : nullptr);
    IgnoreCapacity = own && own->IgnoreCapacity;
    // These calls need the entities assigned above; ShowCharacter returns at once for an empty
    // one.
    ShowCharacter("CHARACTER_INFO", ClientEntity.Get());
    ShowCharacter("TRADER_INFO", TraderEntity.Get());

    // The panel's own copies: the player's tradable items (what the trader
    // values at nothing stays as a greyed, unmovable slot), his stock, and
    // two empty offers.
    Containers[LIST_INVENTORY] = new OstrakInventoryContainer();
    if (OstrakInventoryContainer* player = PlayerContainer.Get())
        for (const OstrakInventoryElement& element : player->Elements)
        {
            // The question is whether the trader wants this kind of item at all, so it is asked
            // for one in full condition. OnItemSelected asks again with the slot's real condition,
            // and the value can differ from this one.
            OstrakTradeItemEvaluation value;
            value.Name = element.Name;
            value.TraderSells = false;
            value.Condition = 1.0f;
            Send(OSTRAK_EVENT_EVALUATETRADEITEM, &value);
            if (value.Value <= 0.0f)
            {
                Containers[LIST_INVENTORY]->AppendElement(element.Name, 0);
                continue;
            }
            const int index = Containers[LIST_INVENTORY]->AddElement(element);
            const OstrakItemElementConfig* item = gOstrakItemConfig.GetEntryByName(element.Name);
            // The copy's marks are cleared and then set again through EquipUnit, once for each
            // equipped unit of the original. Of five units with two equipped, the copy ends up
            // with two EquipUnit calls, whatever marks AddElement had brought over. A negative
            // index means there is no copy to adjust.
            if (index >= 0 && item && item->DisableTradeWhenEquiped)
            {
                OstrakInventoryElement& copy = Containers[LIST_INVENTORY]->GetElement(index);
                for (OstrakInventoryElementEntry& unit : copy.Entries)
                    unit.EquippedMark = false;
                for (int i = 0; i < element.GetEquippedCount(); ++i)
                    copy.EquipUnit();
            }
        }
    Containers[LIST_TRADER] = new OstrakInventoryContainer();
    OstrakTradeData data;
    Send(OSTRAK_EVENT_GETTRADEDATA, &data);
    // The stock is copied element by element, so moving goods in the panel leaves the trader's own
    // container alone.
    if (OstrakInventoryContainer* stock = data.Stock.Get())
        for (const OstrakInventoryElement& element : stock->Elements)
            Containers[LIST_TRADER]->AddElement(element);
    for (int kind : {LIST_INVENTORY_OFFER, LIST_TRADER_OFFER})
    {
        Containers[kind] = new OstrakInventoryContainer();
        Containers[kind]->SlotCount = OFFER_SLOTS;
    }

    UIElement* root = GetRoot();
    for (int kind : {LIST_INVENTORY, LIST_TRADER, LIST_INVENTORY_OFFER, LIST_TRADER_OFFER})
    {
        UIElement* list = root ? root->FindElementByName(kListNames[kind]) : nullptr;
        UIElement* layout = list ? list->FindElementByName("ITEMS_LAYOUT") : nullptr;
        // A list without a layout gets no presenter. Its entry stays null, which is why the code
        // below tests every presenter before using it. The hand and worn lists never get one here.
        if (!layout || !layout->IsUILayout())
            continue;
        OstrakUIItemsPresenter* presenter = new OstrakUIItemsPresenter(layout);
        presenter->Listener = this;
        // Container and options have to be set before Refresh, which builds the slots from them.
        presenter->SetContainer(Containers[kind]);
        presenter->SlotLimit = -1;
        if (kind == LIST_INVENTORY || kind == LIST_TRADER)
        {
            presenter->SeparateEquipped = true;
            presenter->SlotPreset = NameString("ADD");
        }
        else
        {
            // The offer's slots are cut by stack size; its own "GROUP" recipe.
            presenter->UseGroups = false;
            presenter->StackAll = false;
            presenter->GroupRecipe = layout->GetRecipe();
            presenter->GroupRecipeTemplate = layout->GetRecipeTemplate();
            presenter->SlotPreset = NameString("REMOVE");
            presenter->TransferSound = NameString("UI_ButtonDrop");
            presenter->SelectOnPress = true;
        }
        presenter->Refresh(false);
        Presenters[kind] = presenter;
    }
    // Each pair is linked in both directions so units can go into an offer and come back. No link
    // joins the player's lists to the trader's, so goods cannot change sides before the trade.
    const int links[][2] = {{LIST_INVENTORY, LIST_INVENTORY_OFFER},
                            {LIST_INVENTORY_OFFER, LIST_INVENTORY},
                            {LIST_TRADER, LIST_TRADER_OFFER},
                            {LIST_TRADER_OFFER, LIST_TRADER}};
    for (const auto& link : links)
        if (Presenters[link[0]] && Presenters[link[1]])
            Presenters[link[0]]->LinkPresenter(Presenters[link[1]]);
    for (int kind : {LIST_INVENTORY, LIST_TRADER})
        if (Presenters[kind])
            if (UIScrollPane* pane = Presenters[kind]->GetScrollPane())
                AddWheelElement(pane);
    if (Presenters[LIST_INVENTORY_OFFER])
        Presenters[LIST_INVENTORY_OFFER]->SelectFirst();
    for (int kind = 0; kind < LIST_COUNT; ++kind)
        if (UIElement* list = root ? root->FindElementByName(kListNames[kind]) : nullptr)
        {
            // The listener is removed before it is added, or reopening the panel would handle one
            // release several times. The list's number travels as the user value and tells
            // OnListReleased where the drop landed.
            list->RemoveEventListener(this, UIEVENT_MOUSEUP);
            list->AddEventListener(this, &OnListReleased, UIEVENT_MOUSEUP, uint64_t(kind), UIEVENTFLAG_ONENABLE);
            list->RaiseRenderFlag(8);
        }
    // Makes the first Update redraw the lists and ask for a verdict, although nothing has been
    // moved yet.
    Dirty = true;
    OstrakTradeData again;
    Send(OSTRAK_EVENT_GETTRADEDATA, &again);
    // Kept for the panel's whole life, because EvaluateTrade goes back to the greeting whenever
    // the trader has no comment of his own.
    InitialComment = again.Greeting;
    ShowLocalized("TradingScreen_TraderOfferComment", InitialComment);
    for (const char* property : {"TradingScreen_TraderItemComment", "SelectedItemName", "SelectedItemDescription"})
        gUIProperties.SetText(NameString(property), "");
    // The button stays off until the first Update has heard the trader's verdict.
    SetTradeEnabled(false);
    if (UIElement* exit = root ? root->FindElementByName("BUTTON_EXIT") : nullptr)
        exit->ApplyRecipePreset("ENABLED", true, 0, 0, false, false, 0.0f);
    OstrakDwellerSelection* selection = gOstrakGameDelegate.GetFocusData();
    OstrakGameEntity* selected = selection ? selection->GetSelected() : nullptr;
    OstrakItemEntity* client = ClientEntity.Get();
    // The camera moves only when someone other than the trading dweller is selected; otherwise the
    // panel appears without waiting for it.
    if (selected && client && selected != client)
    {
        gOstrakShelterCameraController.FocusOnPoint(client->GetGlobalPosition(), 1.0f);
        FadeInAfterCameraMove(root);
    }
    GameConsole::Print(1, 4, "Trade: %s trades with %s (%d of the player's, %d of the trader's)",
                       client ? client->GetNameText() : "the shelter",
                       TraderEntity.Get() ? TraderEntity.Get()->GetNameText() : "nobody",
                       Containers[LIST_INVENTORY]->GetElementCount(), Containers[LIST_TRADER]->GetElementCount());
}

void OstrakUIPanelTrading::SetTradeEnabled(bool enabled)
{
    if (UIElement* button = TradeButton.Get())
    {
        // The state and the look are separate: SetEnable governs the input, the preset changes the
        // appearance. Both have to change together.
        button->SetEnable(enabled, true);
        button->ApplyRecipePreset(enabled ? "ENABLED" : "DISABLED", true, 0, 0, false, false, 0.0f);
    }
}

bool OstrakUIPanelTrading::EvaluateTrade()
{
    OstrakTradeEvaluation verdict;
    // The trader is shown the panel's own offer containers as they stand now. If the event cannot
    // be sent, the verdict keeps its default and the greeting is displayed.
    verdict.PlayerOffer = SafePointer<OstrakInventoryContainer>(Containers[LIST_INVENTORY_OFFER]);
    verdict.TraderOffer = SafePointer<OstrakInventoryContainer>(Containers[LIST_TRADER_OFFER]);
    Send(OSTRAK_EVENT_EVALUATETRADE, &verdict);
    ShowLocalized("TradingScreen_TraderOfferComment", verdict.Comment.IsEmpty() ? InitialComment : verdict.Comment);
    return verdict.Accepted;
}

void OstrakUIPanelTrading::Update()
{
    if (Dirty)
    {
        // The dragged slot is rebuilt below: the drag is cancelled.
        if (Drag.IsShown())
            EndDrag();
        // The slots are rebuilt before the offers are judged, and the offers pass on their slot
        // moves only after that, when all lists show the new contents. Presenters that were never
        // made are skipped.
        for (OstrakUIItemsPresenter* presenter : Presenters)
            if (presenter)
                presenter->Refresh(true);
        SetTradeEnabled(EvaluateTrade());
        for (int kind : {LIST_INVENTORY_OFFER, LIST_TRADER_OFFER})
            if (Presenters[kind])
                Presenters[kind]->ForwardSlotMoves();
        Dirty = false;
    }
    // One press makes one click, on the first list that has a selected slot. OnItemSelected clears
    // the other lists' selection, so normally there is just one candidate.
    if (gGame.Input && TakeGamepadActionPress(0, *gGame.Input))
        for (OstrakUIItemsPresenter* presenter : Presenters)
            if (UIElement* slot = presenter ? presenter->GetSelectedSlotElement() : nullptr)
            {
                slot->RemoveAllActions(-1);
                SimulateClick(slot);
                break;
            }
    OstrakUIPanel::Update();
}

int OstrakUIPanelTrading::KindOf(const OstrakUIItemsPresenter* presenter) const
{
    // A null presenter, or one that does not belong to the panel, gives -1. Testing for null
    // matters because unfilled entries of the array are null as well and would match.
    for (int kind = 0; kind < LIST_COUNT; ++kind)
        if (presenter && Presenters[kind] == presenter)
            return kind;
    return -1;
}

void OstrakUIPanelTrading::OnItemSelected(OstrakUIItemsPresenter* presenter)
{
    // One selection is shared by all lists, so choosing a slot in one drops the choice in the
    // others.
    for (OstrakUIItemsPresenter* other : Presenters)
        if (other && other != presenter)
            other->OnSlotSelected(nullptr);
    const OstrakUIItemSlotEntry* entry = presenter ? presenter->GetSelectedSlotEntry() : nullptr;
    BR_ASSERT_INFO(entry, "info");
    const OstrakItemElementConfig* item = entry ? gOstrakItemConfig.GetEntryByName(entry->GetItemName()) : nullptr;
    // Without a configured item the description and the trader's comment stay as they were.
    if (!item)
        return;
    UIElement* root = GetRoot();
    UIElement* info = root ? root->FindElementByName("ITEM_INFO") : nullptr;
    if (UIElement* icon = info ? info->FindElementByName("ICON") : nullptr)
        if (icon->IsUIPicture())
        {
            const NameString& texture = item->IconTextureName;
            static_cast<UIPicture*>(icon)->SetTexture(texture.IsEmpty() ? nullptr : texture.GetText());
            static_cast<UIPicture*>(icon)->SetTextureTile(item->IconIndex);
        }
    const int kind = KindOf(presenter);
    OstrakTradeItemEvaluation value;
    value.Name = item->Name;
    // Goods from the trader's stock and from his offer are valued as his sales, everything else as
    // the player's.
    value.TraderSells = kind == LIST_TRADER || kind == LIST_TRADER_OFFER;
    value.Condition = entry->HPFraction;
    Send(OSTRAK_EVENT_EVALUATETRADEITEM, &value);
    if (gOstrakMainParams.DebugDisplayTradeItemValues)
        if (UIElement* text = info ? info->FindElementByName("VALUE") : nullptr)
            if (text->IsUITextBase())
            {
                char shown[32];
                std::snprintf(shown, sizeof(shown), "%.2f", double(value.Value));
                static_cast<UITextBase*>(text)->SetText(shown);
            }
    ShowLocalized("TradingScreen_TraderItemComment", value.Comment);
}

void OstrakUIPanelTrading::OnDragBegin(OstrakUIItemsPresenter* presenter, const Vector& pointer)
{
    // Pressing merely arms the drag. OnListReleased looks at IsShown, so a plain click without a
    // visible drag is not taken for a drop.
    Drag.Arm(presenter, pointer);
}

bool OstrakUIPanelTrading::IsDropAllowed(int from, int to)
{
    // The trader's goods can go only between his stock and his offer. Any other source may reach
    // every list but those two: inventory to the player's offer is allowed, inventory to the
    // trader's offer is not.
    if (from == LIST_TRADER)
        return to == LIST_TRADER_OFFER;
    if (from == LIST_TRADER_OFFER)
        return to == LIST_TRADER;
    return to != LIST_TRADER && to != LIST_TRADER_OFFER;
}

void OstrakUIPanelTrading::DropDragged(OstrakUIItemsPresenter* target)
{
    OstrakUIItemsPresenter* source = Drag.GetSource();
    const OstrakUIItemSlotEntry* entry = source ? source->GetSelectedSlotEntry() : nullptr;
    if (!source || !target || target == source || !entry || !IsDropAllowed(KindOf(source), KindOf(target)))
        return;
    const OstrakItemElementConfig* item = gOstrakItemConfig.GetEntryByName(entry->GetItemName());
    // What does not fit stays behind: with 10 units in the slot and room for 4, 4 are moved and 6
    // remain. With no room nothing happens.
    const int32_t n = std::min(target->GetFreeCapacityFor(entry->GetItemName()), entry->Count);
    if (n > 0)
        source->TransferSelectedTo(target, n, item && item->DisableTradeWhenEquiped);
}

void OstrakUIPanelTrading::EndDrag() { Drag.Cancel(Presenters, LIST_COUNT); }

void OstrakUIPanelTrading::OnPointerMoved(SafePointerRoot* agent, const UIEvent& event)
{
    (void)event;
    // The handlers are static, so the panel comes in as the agent. The position is read from the
    // input and not from the event, which is why nothing moves without an input object.
    OstrakUIPanelTrading* self = static_cast<OstrakUIPanelTrading*>(agent);
    if (gGame.Input)
        self->Drag.Move(gGame.Input->GetCursorPosition(), self->GetRoot(), self->Presenters, LIST_COUNT);
}

void OstrakUIPanelTrading::OnListReleased(SafePointerRoot* agent, const UIEvent& event)
{
    OstrakUIPanelTrading* self = static_cast<OstrakUIPanelTrading*>(agent);
    if (!self->Drag.IsShown())
        return;
    // The user value is checked against LIST_COUNT before it is used as an index. The hand and
    // worn lists have no presenter, so a drop there passes null and DropDragged refuses it. The
    // drag ends in either case.
    if (self->Drag.GetEntry() && event.UserValue < LIST_COUNT)
        self->DropDragged(self->Presenters[event.UserValue]);
    self->EndDrag();
}

void OstrakUIPanelTrading::OnRootReleased(SafePointerRoot* agent, const UIEvent& event)
{
    (void)event;
    // A drag let go outside every list leaves the units where they were.
    static_cast<OstrakUIPanelTrading*>(agent)->EndDrag();
}

void OstrakUIPanelTrading::ExitTrade(void* argument)
{
    // Sent with no offers and without marking the trade as concluded, which is how it differs from
    // the message that Trade sends. The back action, the exit button and OnBackPressed all come
    // through here.
    OstrakTradeEnd end;
    Send(OSTRAK_EVENT_ENDTRADING, &end);
    GameConsole::Print(1, 4, "Trade: %s leaves without a trade",
                       ClientEntity.Get() ? ClientEntity.Get()->GetNameText() : "the shelter");
    SetCloseSound("UI_TradeRefused");
    BeginClose(argument);
}

void OstrakUIPanelTrading::Trade(void* argument)
{
    OstrakInventoryContainer* player = PlayerContainer.Get();
    OstrakInventoryContainer* given = Containers[LIST_INVENTORY_OFFER];
    OstrakInventoryContainer* received = Containers[LIST_TRADER_OFFER];
    // After BeginClose the containers are null, so a second call ends here and the goods cannot
    // change hands twice. The trader's verdict is not asked again; the button's state from the
    // last Update stands for it.
    if (!player || !given || !received)
        return;
    SetCloseSound("");
    // Room is judged on what the player keeps before any unit moves: a
    // trade that does not fit changes nothing on either side.
    if (!IgnoreCapacity)
    {
        // The check runs on a copy, with the same removals that are later made on the real
        // container. Room freed by the goods given away counts: a full inventory that gives up one
        // slot and receives one slot's worth passes.
        OstrakInventoryContainer kept(*player);
        for (const OstrakInventoryElement& element : given->Elements)
        {
            const OstrakItemElementConfig* item = gOstrakItemConfig.GetEntryByName(element.Name);
            kept.RemoveItems(element.Name, element.GetCount(), item && item->DisableTradeWhenEquiped);
        }
        if (!kept.CanAcceptAll(*received, false))
        {
            // The panel stays open with both offers untouched, so the player can take something
            // back and try again.
            SetTradeEnabled(true);
            GameConsole::Print(1, 4, "Trade: not enough space for %s", Describe(received).c_str());
            gOstrakGameDelegate.ShowSimpleMessageBox("UI/Trading/NotEnoughSpace", "", true);
            return;
        }
    }
    const OstrakItemEntity* client = ClientEntity.Get();
    GameConsole::Print(1, 4, "Trade: %s gives %s, receives %s", client ? client->GetNameText() : "the shelter",
                       Describe(given).c_str(), Describe(received).c_str());
    // The given goods leave before the received ones arrive, in the order the capacity check
    // assumed.
    for (const OstrakInventoryElement& element : given->Elements)
    {
        const OstrakItemElementConfig* item = gOstrakItemConfig.GetEntryByName(element.Name);
        player->RemoveItems(element.Name, element.GetCount(), item && item->DisableTradeWhenEquiped);
    }
    OstrakTradeEnd end;
    // The message points at the panel's own containers. They must still exist while it is handled
    // and while the received goods are added below, so BeginClose, which deletes them, comes last.
    end.PlayerOffer = SafePointer<OstrakInventoryContainer>(given);
    end.TraderOffer = SafePointer<OstrakInventoryContainer>(received);
    end.Concluded = true;
    Send(OSTRAK_EVENT_ENDTRADING, &end);
    for (const OstrakInventoryElement& element : received->Elements)
        player->AddElement(element);
    BeginClose(argument);
}

void OstrakUIPanelTrading::Destroy()
{
    // The drag refers to presenters, so it is cancelled while they still exist. The presenters in
    // turn go before the containers they display. Every pointer is set to null, which lets this
    // run repeatedly from Open, BeginClose and the destructor.
    EndDrag();
    for (OstrakUIItemsPresenter*& presenter : Presenters)
    {
        delete presenter;
        presenter = nullptr;
    }
    for (OstrakInventoryContainer*& container : Containers)
    {
        delete container;
        container = nullptr;
    }
}

void OstrakUIPanelTrading::BeginClose(void* argument)
{
    // The client is told to stop the action he is in, since the trade that held him there is over.
    // Without a client this is skipped and the panel closes all the same.
    if (OstrakItemEntity* client = ClientEntity.Get())
        client->GetHost().SendEvent(OSTRAK_EVENT_STOPCURRENTACTION, nullptr, true);
    Destroy();
    OstrakUIPanel::BeginClose(argument);
}

void OstrakUIPanelTrading::OnExitButton(SafePointerRoot* agent, const UIEvent& event)
{
    (void)event;
    static_cast<OstrakUIPanelTrading*>(agent)->ExitTrade(nullptr);
}

void OstrakUIPanelTrading::OnTradeButton(SafePointerRoot* agent, const UIEvent& event)
{
    (void)event;
    static_cast<OstrakUIPanelTrading*>(agent)->Trade(nullptr);
}
