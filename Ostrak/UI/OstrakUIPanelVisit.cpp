/*
 * Fills the visitor window from a visit entry and carries the player's answer back to it. Init
 * looks up the recipe's elements once, and Open uses those references to set the texts, item
 * slots, portrait and one button set picked from the entry's state. The buttons of that set carry
 * an answer number, which comes back through the click handler to AnswerWith; that closes the
 * panel first and then calls the matching method of the entry. The slot, portrait and element
 * lookup helpers keep no panel state, so other windows can share them.
 */
#include "Ostrak/UI/OstrakUIPanelVisit.h"

#include <cstdio>
#include <cstring>

#include "Core/GameConsole.h"
#include "Engine/UI/UILayout.h"
#include "Engine/UI/UIPicture.h"
#include "Engine/UI/UIProperties.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakItemElementConfig.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Items/OstrakInventoryContainer.h"
#include "Ostrak/Visits/OstrakVisitsSystemEntries.h"

namespace
{
// Button, gamepad action and log word of each answer.
const struct
{
    // Rows stand in the order of the Answer enum, because the row index is the number sent with a
    // click: row 2 is ANSWER_WAIT, with "BUTTON_WAIT", action 23 and "waits". A new answer needs
    // its row at the same position.
    const char* Button;
    uint32_t Action;
    const char* Word;
} kAnswers[OstrakUIPanelVisit::ANSWER_COUNT] = {
    {"BUTTON_OK", 0, "accepts"},       {"BUTTON_EXIT", 1, "leaves"},          {"BUTTON_WAIT", 23, "waits"},
    {"BUTTON_CANTHELP", 0, "cannot help"}, {"BUTTON_POSTPONE", 22, "postpones"},
};
}  // namespace

void OstrakVisitButtonSetName(OstrakVisitEntry& entry, DynArray<char>& out)
{
    const bool canHelp = entry.CanBeHelped();
    const char* help = canHelp ? "NORMAL" : "CANTHELP";
    // The kind is tested before the cast, since only the demand-items kind may be treated as that
    // entry class.
    if (!canHelp && entry.GetKind() == OSTRAK_VISIT_KIND_DEMAND_ITEMS &&
        !static_cast<OstrakDemandItemsVisitEntry&>(entry).IsAlmsMode())
        help = "CANTPAY";
    // An entry can be put off once, or again and again with NeverendingPostpone. A demand that
    // can't be met outside alms mode and was not yet postponed gives "BUTTONS_CANTPAYPOSTPONE";
    // after one postponement it gives "BUTTONS_CANTPAY".
    const bool postpone = entry.CanBePostponed && (entry.NeverendingPostpone || !entry.Postponed);
    out.Reset();
    for (const char* part : {"BUTTONS_", help, postpone ? "POSTPONE" : ""})
        out.Append(part, int(std::strlen(part)));
    // The parts are appended without their terminators, so this zero is what lets callers use the
    // buffer as a C string.
    out.Add(0);
}

void OstrakShowVisitPortrait(UIElement* element, const NameString& ownTexture, const Vector& ownTile,
                             const OstrakPersonalInfo& info)
{
    if (!element || !element->IsUIPicture())
        return;
    UIPicture* portrait = static_cast<UIPicture*>(element);
    // Texture and tile are taken from the same source, as a tile only makes sense on its own
    // texture.
    const bool own = !ownTexture.IsEmpty();
    const NameString& texture = own ? ownTexture : info.PortraitTextureName;
    const Vector& tile = own ? ownTile : info.PortraitTextureTileData;
    portrait->SetVisible(!texture.IsEmpty(), true, true);
    if (texture.IsEmpty())
        return;
    portrait->SetTexture(texture.GetTextSafe());
    // A tile less than 1 wide or high counts as not given, and SetTextureTile is then not called.
    if (tile.z >= 1.0f && tile.w >= 1.0f)
        portrait->SetTextureTile(uint32_t(tile.x), uint32_t(tile.y), uint32_t(tile.z), uint32_t(tile.w));
}

OstrakVisitWindowElements::OstrakVisitWindowElements(UIElement* root)
{
    if (!root)
        return;
    ButtonSets = root->FindElementByName("BUTTONSETS");
    UIElement* line = root->FindElementByName("ITEMSLINE");
    // The kind checks here are what later allow plain static casts on the stored elements. A wrong
    // kind is treated like a missing element and leaves the field null.
    ItemsLine = line && line->IsUILayout() ? line : nullptr;
    UIElement* box = root->FindElementByName("BOX");
    UIElement* description = box ? box->FindElementByName("DESCRIPTION") : nullptr;
    Description = description && description->IsUITextBase() ? description : nullptr;
    UIElement* slot = root->FindElementByName("CHARACTER_SLOT");
    UIElement* portrait = slot ? slot->FindElementByName("PORTRAIT") : nullptr;
    Portrait = portrait && portrait->IsUIPicture() ? portrait : nullptr;
}

OstrakUIPanelVisit::OstrakUIPanelVisit() { SetOpenSound("UI_VisitorMenuAppears"); }

void OstrakUIPanelVisit::Init(OstrakPanelScreen* owner, UIElement* root)
{
    OstrakUIPanel::Init(owner, root);
    SetBackHandler(nullptr);
    if (!root)
        return;
    const OstrakVisitWindowElements elements(root);
    ButtonSets = elements.ButtonSets;
    ItemsLine = elements.ItemsLine;
    Description = elements.Description;
    Portrait = elements.Portrait;
}

void OstrakUIPanelVisit::ShowItemSlots(UIElement* line, const DynArray<OstrakSimpleItemListEntry>& items)
{
    if (!line)
        return;
    // The line is reused between openings, so the former slots go first.
    line->DeleteChildren();
    for (const OstrakSimpleItemListEntry& pair : items)
    {
        UIElement* slot = line->CreateElementFromSubRecipe("ITEM_SLOT");
        // The sub-recipe is the same for the whole row, so one failure ends the loop instead of
        // trying again for the other items.
        if (!slot)
            break;
        char name[96];
        std::snprintf(name, sizeof(name), "SLOT_%s", pair.Name.GetTextSafe());
        slot->SetName(name);
        // An item unknown to the config still gets its slot, but its icon and count stay as the
        // recipe made them.
        if (const OstrakItemElementConfig* item = gOstrakItemConfig.GetEntryByName(pair.Name))
        {
            if (UIElement* icon = slot->FindElementByName("ICON"))
                if (icon->IsUIPicture())
                {
                    UIPicture* picture = static_cast<UIPicture*>(icon);
                    picture->SetTexture(item->IconTextureName.IsEmpty() ? nullptr : item->IconTextureName.GetText());
                    picture->SetTextureTile(item->IconIndex);
                }
            if (UIElement* count = slot->FindElementByName("COUNT"))
                if (count->IsUITextBase())
                {
                    // A count of 1 writes an empty text over whatever the recipe holds, while 3
                    // shows "3".
                    char text[64] = "";
                    if (pair.Count >= 2)
                        std::snprintf(text, sizeof(text), "%d", static_cast<int>(pair.Count));
                    static_cast<UITextBase*>(count)->SetText(text);
                }
        }
        line->AddChild(slot);
        slot->SetVisible(true, true, true);
    }
    if (line->IsUILayout())
        static_cast<UILayout*>(line)->RequestLayout();
}

void OstrakUIPanelVisit::Open(OstrakUIPanelParams* params)
{
    OstrakUIPanel::Open(params);
    OstrakUIPanelVisitParams* own = dynamic_cast<OstrakUIPanelVisitParams*>(params);
    // Missing parameters or another parameter type clear all three references, so nothing of the
    // previous visit can be answered by mistake.
    Entry = own ? own->Entry : SafePointer<OstrakVisitEntry>();
    Visitor = own ? own->Visitor : SafePointer<OstrakGameEntity>();
    Answerer = own ? own->Dweller : SafePointer<OstrakGameEntity>();
    OstrakVisitEntry* entry = Entry.Get();
    if (!entry)
        return;
    if (UIElement* description = Description.Get())
        if (Answerer.Get())
            static_cast<UITextBase*>(description)->SetLocalizedText(entry->GetDescription().GetTextSafe());
    // The record is read right after the event, so a handler must fill it before SendEvent
    // returns. Without a visitor it keeps its defaults, which the name and portrait code below
    // still use.
    OstrakPersonalInfo info;
    if (OstrakGameEntity* visitor = Visitor.Get())
        visitor->GetHost().SendEvent(OSTRAK_EVENT_GETPERSONALINFO_SIMPLE, &info, true);
    gUIProperties.SetLocalizedText(NameString("Visitor_Title"), entry->GetTitle());
    // Only a personal record names the visitor; an entity's own name
    // ("Settler*105") is never shown to the player.
    DynArray<char16_t> name;
    info.GetDisplayName(name);
    // SetWideText gets a bare pointer, so the text must end in a zero; an empty name becomes just
    // the terminator.
    if (name.Size() == 0 || name[name.Size() - 1] != 0)
        name.Add(0);
    gUIProperties.SetWideText(NameString("Visitor_CharacterName"), name.GetData());

    UIElement* root = GetRoot();
    const int kind = entry->GetKind();
    DynArray<OstrakSimpleItemListEntry> items;
    if (kind == OSTRAK_VISIT_KIND_GIVE_ITEMS || kind == OSTRAK_VISIT_KIND_DEMAND_ITEMS)
    {
        entry->GetOfferedItems(items);
        ShowItemSlots(ItemsLine.Get(), items);
    }
    else if (UIElement* line = ItemsLine.Get())
        line->DeleteChildren();
    // Offers and demands are picked first, then the order of the kind values decides: other kinds
    // up to OSTRAK_VISIT_KIND_END_WAR still apply a preset, later ones skip it. A new kind's
    // position therefore matters.
    const char* preset = kind == OSTRAK_VISIT_KIND_GIVE_ITEMS   ? "OFFER"
                         : kind == OSTRAK_VISIT_KIND_DEMAND_ITEMS ? "DEMAND"
                         : kind <= OSTRAK_VISIT_KIND_END_WAR      ? ""
                                                                  : nullptr;
    if (root && preset)
        root->ApplyRecipePreset(preset, true, 0x100, 0, false, false, 0.0f);
    // After the preset, which may show the recipe's picture again.
    OstrakShowVisitPortrait(Portrait.Get(), entry->PortraitTextureName, entry->PortraitTextureTileData, info);

    DynArray<char> setName;
    OstrakVisitButtonSetName(*entry, setName);
    // Cleared first so that GetButtonSet returns null when no set can be made below.
    ButtonSet.Reset();
    if (UIElement* sets = ButtonSets.Get())
    {
        sets->DeleteChildren();
        if (UIElement* set = sets->CreateElementFromSubRecipe(setName.GetData()))
        {
            sets->AddChild(set);
            set->SetVisible(true, true, true);
            ButtonSet = set;
            // Every answer is tried against the set, and the gamepad action is bound only where a
            // button handler was. BUTTON_OK and BUTTON_CANTHELP share action 0.
            for (int answer = 0; answer < ANSWER_COUNT; ++answer)
                if (UIElement* button = set->BindButtonHandler(kAnswers[answer].Button, this, &OnAnswerButton,
                                                               UIEVENT_CLICK, uint64_t(answer), true))
                    BindGamepadButton(kAnswers[answer].Action, button);
        }
    }
    GameConsole::Print(1, 4, "Visit: %s at the door (%s, %u item(s) shown)", entry->Name.GetTextSafe(),
                       setName.GetData(), static_cast<uint32_t>(items.Size()));
}

void OstrakUIPanelVisit::AnswerWith(int answer)
{
    OstrakVisitEntry* entry = Entry.Get();
    // Closing comes before the checks, so the panel also goes away when the entry no longer exists
    // or the number is out of range; in those cases nothing is answered. Answerer survives the
    // close and can still be named in the log.
    BeginClose(nullptr);
    if (!entry || answer < 0 || answer >= ANSWER_COUNT)
        return;
    GameConsole::Print(1, 4, "Visit: %s %s %s", Answerer.Get() ? Answerer.Get()->GetNameText() : "the shelter",
                       kAnswers[answer].Word, entry->Name.GetTextSafe());
    switch (answer)
    {
    case ANSWER_OK: entry->OnAccept(); break;
    case ANSWER_EXIT: entry->OnExit(); break;
    case ANSWER_WAIT: entry->OnWait(); break;
    case ANSWER_CANTHELP: entry->OnCantHelp(); break;
    case ANSWER_POSTPONE: entry->OnPostpone(); break;
    default: break;
    }
}

void OstrakUIPanelVisit::BeginClose(void* argument)
{
    // The answerer is told to stop before the base class closes the panel, and so also before the
    // entry hears the answer. The weak reference may be null by now if the dweller is gone.
    if (OstrakGameEntity* answerer = Answerer.Get())
        answerer->GetHost().SendEvent(OSTRAK_EVENT_STOPCURRENTACTION, nullptr, true);
    OstrakUIPanel::BeginClose(argument);
}

void OstrakUIPanelVisit::OnAnswerButton(SafePointerRoot* agent, const UIEvent& event)
{
    // The cast holds because Open registers the handler with the panel itself as agent; UserValue
    // is the loop index given there.
    static_cast<OstrakUIPanelVisit*>(agent)->AnswerWith(static_cast<int>(event.UserValue));
}
