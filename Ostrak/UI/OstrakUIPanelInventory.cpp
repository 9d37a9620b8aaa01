#include "Ostrak/UI/OstrakUIPanelInventory.h"

#include <string>

#include "Core/GameConsole.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Data/OstrakShelterTextDefinition.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Items/OstrakInventoryContainer.h"

OstrakUIPanelInventory::OstrakUIPanelInventory() = default;
OstrakUIPanelInventory::~OstrakUIPanelInventory() = default;

void OstrakUIPanelInventory::Init(OstrakPanelScreen* owner, UIElement* root)
{
    OstrakUIPanel::Init(owner, root);
    if (!root)
        return;
    TakeAllButton = root->BindButtonHandler("BUTTON_TAKE_ALL", this, &OstrakUIPanelInventory::OnTakeAllButton,
                                            UIEVENT_CLICK, 0, true);
    ExitButton =
        root->BindButtonHandler("BUTTON_EXIT", this, &OstrakUIPanelInventory::OnExitButton, UIEVENT_CLICK, 0, true);
    Title = root->FindElementByName("TITLE");
    Hint = root->FindElementByName("HINT");
    BackButton = root->FindElementByName("BUTTON_BACK");
    GoButton = root->FindElementByName("BUTTON_GOSCAVENGE");
    ShelterTitle = root->FindElementByName("SHELTER_INFO_TEXT_TITLE");
    ShelterText = root->FindElementByName("SHELTER_INFO_TEXT");
    ShowSearchButtons(false);
}

void OstrakUIPanelInventory::Open(OstrakUIPanelParams* params)
{
    OstrakInventoryPanelParams* own = dynamic_cast<OstrakInventoryPanelParams*>(params);
    OstrakUIPanel::Open(params);
    Receiver = SafePointer<OstrakItemEntity>(own ? own->Receiver : nullptr);
    Giver = SafePointer<OstrakItemEntity>(own ? own->Giver : nullptr);
    HasReceiver = own && own->Receiver;
    HasGiver = own && own->Giver;
    MainContainer = own ? own->ReceiverStock : nullptr;
    SearchedContainer = own ? own->GiverContainer : nullptr;
    // Equipping the night's scavenger from the shelter's stock is not a
    // search: its own buttons take and give back.
    const bool searching = MainContainer && SearchedContainer && own->Mode != 2;
    ShowSearchButtons(searching);
    if (searching)
        GameConsole::Print(1, 4, "Inventory: %s searches %s (%d item(s))",
                           HasReceiver && Receiver.Get() ? Receiver.Get()->GetNameText() : "the shelter",
                           HasGiver && Giver.Get() ? Giver.Get()->GetNameText() : "a container",
                           SearchedContainer->GetTotalItemCount());
    if (own && own->Mode == 1)
        ShowShelterDescription();
}

void OstrakUIPanelInventory::ShowShelterDescription()
{
    UIElement* title = ShelterTitle.Get();
    UIElement* body = ShelterText.Get();
    if (!(title && title->IsUITextBase()) && !(body && body->IsUITextBase()))
        return;
    OstrakShelterDescription description;
    OstrakShelterTextDefinition::BuildShelterDescription(description);
    if (title && title->IsUITextBase())
        static_cast<UITextBase*>(title)->SetTextRawWide(description.Title.GetData());
    if (body && body->IsUITextBase())
        static_cast<UITextBase*>(body)->SetTextRawWide(description.Body.GetData());
    // The log carries the shown texts (line breaks as "|"), so a played run
    // can compare them with the screen.
    auto ascii = [](const DynArray<char16_t>& text) {
        std::string line;
        for (char16_t unit : text)
            if (unit)
                line += unit == u'\n' ? '|' : (unit < 128 ? static_cast<char>(unit) : '?');
        return line;
    };
    GameConsole::Print(1, 4, "Shelter description title: %s", ascii(description.Title).c_str());
    GameConsole::Print(1, 4, "Shelter description: %s", ascii(description.Body).c_str());
}

void OstrakUIPanelInventory::OnHidden()
{
    OstrakUIPanel::OnHidden();
    Receiver.Reset();
    Giver.Reset();
    MainContainer = nullptr;
    SearchedContainer = nullptr;
    HasReceiver = HasGiver = false;
    ShowSearchButtons(false);
}

void OstrakUIPanelInventory::TakeAll(void* argument)
{
    (void)argument;
    // A container whose entity has gone is not touched.
    if ((HasReceiver && !Receiver.Get()) || (HasGiver && !Giver.Get()))
        return;
    if (!MainContainer || !SearchedContainer || MainContainer == SearchedContainer)
        return;
    const int before = SearchedContainer->GetTotalItemCount();
    MainContainer->TransferItemsFrom(*SearchedContainer, NameString(), -1);
    const int taken = before - SearchedContainer->GetTotalItemCount();
    GameConsole::Print(1, 4, "Inventory: %s takes %d item(s) from %s",
                       HasReceiver ? Receiver.Get()->GetNameText() : "the shelter", taken,
                       HasGiver ? Giver.Get()->GetNameText() : "a container");
}

void OstrakUIPanelInventory::ShowSearchButtons(bool shown)
{
    // A search has its own buttons and texts; the evening's equipping and
    // the shelter's stock have theirs.
    for (UIElement* button : {TakeAllButton.Get(), ExitButton.Get()})
        if (button)
        {
            button->SetVisible(shown, true, true);
            button->SetEnable(shown, true);
        }
    for (UIElement* button : {BackButton.Get(), GoButton.Get()})
        if (button)
        {
            button->SetVisible(!shown, true, true);
            button->SetEnable(!shown, true);
        }
    const struct
    {
        UIElement* Element;
        const char* Key;
    } texts[] = {{Title.Get(), shown ? "UI/Inventory/SearchTitle" : "UI/Inventory/Title"},
                 {Hint.Get(), shown ? "UI/Inventory/SearchHint" : "UI/Inventory/EquipHint"}};
    for (const auto& text : texts)
        if (text.Element && text.Element->IsUITextBase())
            static_cast<UITextBase*>(text.Element)->SetLocalizedText(text.Key);
}

void OstrakUIPanelInventory::OnTakeAllButton(SafePointerRoot* agent, const UIEvent& event)
{
    (void)event;
    static_cast<OstrakUIPanelInventory*>(agent)->TakeAll(nullptr);
}

void OstrakUIPanelInventory::OnExitButton(SafePointerRoot* agent, const UIEvent& event)
{
    (void)event;
    static_cast<OstrakUIPanelInventory*>(agent)->BeginClose(nullptr);
}
