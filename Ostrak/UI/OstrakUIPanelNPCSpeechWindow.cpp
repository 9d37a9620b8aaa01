/*
 * Runs the panel that puts an NPC's item request to the player and carries out the answer. Init
 * caches handles to the window's elements, and Open fills them from the params, picks the button
 * set by whether the demand can be paid, and binds each button found there with its answer number
 * as user value. A click comes back through OnAnswerButton to AnswerWith, which tags the NPC,
 * closes the panel and then pays or declines. Npc and WindowData carry the request from Open to
 * the answer, so Open has to run first.
 */
#include "Ostrak/UI/OstrakUIPanelNPCSpeechWindow.h"

#include "Core/GameConsole.h"
#include "Engine/UI/UIProperties.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/UI/OstrakPanelScreen.h"
#include "Ostrak/UI/OstrakUIPanelVisit.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakNPCSpeechComponent.h"

namespace
{
// Button and gamepad action of each answer (the visit panel's).
const struct
{
    // The row index is the answer number: Open hands it out as the click's user value and
    // AnswerWith switches on it, so the rows must stay in the order of the visit panel's answers.
    const char* Button;
    uint32_t Action;
} kAnswers[OstrakUIPanelVisit::ANSWER_COUNT] = {
    {"BUTTON_OK", 0}, {"BUTTON_EXIT", 1}, {"BUTTON_WAIT", 23}, {"BUTTON_CANTHELP", 0}, {"BUTTON_POSTPONE", 22},
};

OstrakGameEntity* AsGameEntity(Entity* entity) { return dynamic_cast<OstrakGameEntity*>(entity); }
}  // namespace

OstrakUIPanelNPCSpeechWindow::OstrakUIPanelNPCSpeechWindow() { SetOpenSound("UI_VisitorMenuAppears"); }

void OstrakUIPanelNPCSpeechWindow::Init(OstrakPanelScreen* owner, UIElement* root)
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

void OstrakUIPanelNPCSpeechWindow::Open(OstrakUIPanelParams* params)
{
    OstrakUIPanel::Open(params);
    OstrakNPCSpeechWindowParams* own = dynamic_cast<OstrakNPCSpeechWindowParams*>(params);
    // Params of another class, or null, make the cast fail, and the handles are then emptied so
    // that no NPC of an earlier opening stays behind.
    Npc = own ? own->Visitor : SafePointer<Entity>();
    Answerer = own ? own->Requester : SafePointer<Entity>();
    WindowData = own ? own->WindowData : nullptr;
    OstrakNPCSpeechWindowData* data = WindowData;
    if (!data)
        return;
    if (UIElement* description = Description.Get())
        static_cast<UITextBase*>(description)->SetLocalizedText(data->Description.GetTextSafe());
    OstrakPersonalInfo info;
    if (OstrakGameEntity* npc = AsGameEntity(Npc.Get()))
        npc->GetHost().SendEvent(OSTRAK_EVENT_GETPERSONALINFO_SIMPLE, &info, true);
    gUIProperties.SetLocalizedText(NameString("Visitor_Title"), data->Title);
    DynArray<char16_t> name;
    // SetWideText gets a bare pointer, so the name needs a terminator. One is added unless the
    // last character already is zero, and an empty name becomes an empty string.
    info.GetDisplayName(name);
    // Only a personal record names the NPC; its entity name is not for the
    // player's eyes.
    if (name.Size() == 0 || name[name.Size() - 1] != 0)
        name.Add(0);
    gUIProperties.SetWideText(NameString("Visitor_CharacterName"), name.GetData());

    DynArray<OstrakSimpleItemListEntry> items;
    data->GetDemandItems(items);
    OstrakUIPanelVisit::ShowItemSlots(ItemsLine.Get(), items);
    if (UIElement* root = GetRoot())
        root->ApplyRecipePreset("DEMAND", true, 0x100, 0, false, false, 0.0f);
    // After the preset, which may show the recipe's picture again.
    OstrakShowVisitPortrait(Portrait.Get(), data->PortraitTextureName, data->PortraitTextureTileData, info);

    const char* setName = data->CanPayDemand() ? "BUTTONS_PAY2" : "BUTTONS_CANTPAY2";
    ButtonSet.Reset();
    if (UIElement* sets = ButtonSets.Get())
    {
        // The set of an earlier opening goes first, otherwise its buttons would stay beside the
        // new ones.
        sets->DeleteChildren();
        if (UIElement* set = sets->CreateElementFromSubRecipe(setName))
        {
            sets->AddChild(set);
            set->SetVisible(true, true, true);
            ButtonSet = set;
            // A set need not hold every answer: a name it lacks binds nothing and gets no gamepad
            // action.
            for (int answer = 0; answer < OstrakUIPanelVisit::ANSWER_COUNT; ++answer)
                if (UIElement* button = set->BindButtonHandler(kAnswers[answer].Button, this, &OnAnswerButton,
                                                               UIEVENT_CLICK, uint64_t(answer), true))
                    BindGamepadButton(kAnswers[answer].Action, button);
        }
    }
    GameConsole::Print(1, 4, "NPC request: %s asks (%s, %u item(s) shown)",
                       Npc.Get() ? Npc.Get()->GetName().GetTextSafe() : "nobody", setName,
                       static_cast<uint32_t>(items.Size()));
}

// Expects a non-null npc. An NPC without the quest component, or a quest without a YesEvent, is a
// normal case and logs nothing, while an event without a group is reported as an error and not
// logged.
void OstrakUIPanelNPCSpeechWindow::LogQuestEvent(OstrakGameEntity* npc)
{
    OstrakComponent* quest = npc->GetHost().FindComponentByClassName(NameString("OstrakNPCSpeechQuest"), false);
    OstrakNPCSpeechQuestConfig* config =
        quest ? dynamic_cast<OstrakNPCSpeechQuestConfig*>(quest->GetConfig()) : nullptr;
    if (!config || config->YesEvent.IsEmpty())
        return;
    if (config->YesEventGroup.IsEmpty())
    {
        GameConsole::PrintError(0, "[ERROR] NULL GROUP FOR EVENT %s", config->YesEvent.GetTextSafe());
        return;
    }
    gOstrakDiary.LogQuestEvent(config->YesEventGroup, config->YesEvent);
}

void OstrakUIPanelNPCSpeechWindow::AnswerWith(int answer)
{
    // The NPC may be gone by now. The tags and the diary entry are then skipped, but the panel
    // still closes and the demand is still paid or declined.
    OstrakGameEntity* npc = AsGameEntity(Npc.Get());
    if (npc)
        npc->AddTag(NameString("AlreadySpoken"));
    BeginClose(nullptr);
    OstrakNPCSpeechWindowData* data = WindowData;
    switch (answer)
    {
    case OstrakUIPanelVisit::ANSWER_OK:
        if (npc)
        {
            npc->AddTag(NameString("NPCSpeechWindowAction_Completed"));
            LogQuestEvent(npc);
        }
        if (data)
            data->PayDemand();
        break;
    case OstrakUIPanelVisit::ANSWER_WAIT:
    case OstrakUIPanelVisit::ANSWER_CANTHELP:
        if (data)
            data->SetAnswerPostponed();
        break;
    // The other answers, such as BUTTON_EXIT, do no more than the tag and the close above.
    default:
        break;
    }
    GameConsole::Print(1, 4, "NPC request: %s answered (%d)", npc ? npc->GetName().GetTextSafe() : "nobody", answer);
}

void OstrakUIPanelNPCSpeechWindow::OnAnswerButton(SafePointerRoot* agent, const UIEvent& event)
{
    // The agent is the panel that Open passed as this when it bound the button, which is what
    // makes the cast valid.
    static_cast<OstrakUIPanelNPCSpeechWindow*>(agent)->AnswerWith(static_cast<int>(event.UserValue));
}
