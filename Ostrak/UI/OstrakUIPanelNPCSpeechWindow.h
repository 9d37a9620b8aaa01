// OstrakUIPanelNPCSpeechWindow: the panel "NPCSpeechWindow", on the visit
// panel's recipe "UI/VisitUI", answering the item request of an NPC met
// while scavenging (its OstrakNPCSpeechWindowData, asked for by the game
// delegate before it opens the panel). It shows the request's title and
// description, the NPC's portrait and the items demanded (the first set the
// player can pay, else the first set) in "ITEMSLINE" with the root's preset
// "DEMAND", and the button set "BUTTONS_PAY2" when the demand can be paid,
// else "BUTTONS_CANTPAY2". Every answer marks the NPC "AlreadySpoken" and
// closes; OK also marks it "NPCSpeechWindowAction_Completed", writes the
// quest's event after the dialogue into the diary and pays the demand;
// WAIT and CANTHELP decline the request. Game thread only.
#pragma once

#include "Core/SafePointer.h"
#include "Ostrak/UI/OstrakUIPanel.h"

class Entity;
class OstrakGameEntity;
class OstrakNPCSpeechWindowData;

class OstrakUIPanelNPCSpeechWindow : public OstrakUIPanel
{
public:
    // Opens with "UI_VisitorMenuAppears".
    OstrakUIPanelNPCSpeechWindow();

    void Init(OstrakPanelScreen* owner, UIElement* root) override;
    // Takes an OstrakNPCSpeechWindowParams (others show nothing).
    void Open(OstrakUIPanelParams* params) override;
    // No back action: the NPC waits for an answer.
    bool OnBackPressed() override { return true; }

    // The answers, in the visit panel's order (OstrakUIPanelVisit::Answer).
    void AnswerWith(int answer);
    UIElement* GetButtonSet() const { return ButtonSet.Get(); }

private:
    static void OnAnswerButton(SafePointerRoot* agent, const UIEvent& event);
    // The quest's event after the dialogue, into the diary.
    void LogQuestEvent(OstrakGameEntity* npc);

    SafePointer<UIElement> ButtonSets;
    SafePointer<UIElement> ButtonSet;
    SafePointer<UIElement> ItemsLine;
    SafePointer<UIElement> Description;
    SafePointer<UIElement> Portrait;
    SafePointer<Entity> Npc;
    SafePointer<Entity> Answerer;
    // The quest's record, kept while the NPC lives (the quest owns it).
    OstrakNPCSpeechWindowData* WindowData = nullptr;
};
