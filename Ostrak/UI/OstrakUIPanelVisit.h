// The "Visit" panel's request: the visitor, the dweller who answers and the
// visit entry whose title, text, items and answers the panel shows (weak
// references; the opener's record lives for the open call).
#pragma once

#include "Core/DynArray.h"
#include "Core/SafePointer.h"
#include "Ostrak/UI/OstrakUIPanel.h"

class OstrakVisitEntry;
class OstrakPersonalInfo;
struct OstrakSimpleItemListEntry;

// The elements of the visitor window's recipe that the visit panel and the
// NPC speech window fill in; null where the recipe lacks one or it is of
// another kind.
struct OstrakVisitWindowElements
{
    UIElement* ButtonSets = nullptr;
    UIElement* ItemsLine = nullptr;
    UIElement* Description = nullptr;
    UIElement* Portrait = nullptr;

    explicit OstrakVisitWindowElements(UIElement* root);
};

// Shows the window's own portrait (texture name and tile) when it names
// one, else the character's from its personal record. A window with no
// portrait named anywhere hides the picture: an untextured picture would
// draw as a blank white square.
void OstrakShowVisitPortrait(UIElement* portrait, const NameString& ownTexture, const Vector& ownTile,
                             const OstrakPersonalInfo& info);

class OstrakUIPanelVisitParams : public OstrakUIPanelParams
{
public:
    const char* GetClassName() const override { return "OstrakUIPanelVisitParams"; }

    SafePointer<OstrakGameEntity> Visitor;
    SafePointer<OstrakGameEntity> Dweller;
    SafePointer<OstrakVisitEntry> Entry;
};

// The "Visit" panel ("UI/VisitUI"): a visitor at the shelter door, what it
// offers or demands, and the player's answers. Opens with the open sound
// "UI_VisitorMenuAppears" and has no back action. "BOX"/"DESCRIPTION" shows
// the entry's text, "CHARACTER_SLOT"/"PORTRAIT" the portrait, "ITEMSLINE"
// one "ITEM_SLOT" (named "SLOT_<item>", with "ICON" and "COUNT") per item
// offered or demanded, and "BUTTONSETS" the button set of the entry's state,
// whose buttons "BUTTON_OK", "BUTTON_EXIT", "BUTTON_WAIT", "BUTTON_CANTHELP"
// and "BUTTON_POSTPONE" close the panel and answer the entry. UI properties
// "Visitor_Title" and "Visitor_CharacterName". Game thread only.
class OstrakUIPanelVisit : public OstrakUIPanel
{
public:
    OstrakUIPanelVisit();

    void Init(OstrakPanelScreen* owner, UIElement* root) override;
    void Open(OstrakUIPanelParams* params) override;
    // The answerer stops what it does.
    void BeginClose(void* argument) override;
    // No back action: the visitor waits for an answer.
    bool OnBackPressed() override { return true; }

    // The answers: each closes the panel, then answers the entry.
    enum Answer
    {
        ANSWER_OK = 0,
        ANSWER_EXIT,
        ANSWER_WAIT,
        ANSWER_CANTHELP,
        ANSWER_POSTPONE,
        ANSWER_COUNT,
    };
    void AnswerWith(int answer);

    // The shown button set (null when none).
    UIElement* GetButtonSet() const { return ButtonSet.Get(); }
    UIElement* GetItemsLine() const { return ItemsLine.Get(); }

    // Fills a row of item slots from its "ITEM_SLOT" sub-recipe: the item's
    // icon and its count when two or more (shared with the NPC window).
    static void ShowItemSlots(UIElement* line, const DynArray<OstrakSimpleItemListEntry>& items);

private:
    static void OnAnswerButton(SafePointerRoot* agent, const UIEvent& event);

    SafePointer<UIElement> ButtonSets;
    SafePointer<UIElement> ButtonSet;
    SafePointer<UIElement> ItemsLine;
    SafePointer<UIElement> Description;
    SafePointer<UIElement> Portrait;
    SafePointer<OstrakVisitEntry> Entry;
    SafePointer<OstrakGameEntity> Visitor;
    SafePointer<OstrakGameEntity> Answerer;
};

// The panel's button set for the entry, zero-terminated:
// "BUTTONS_" + ("NORMAL" | "CANTHELP" | "CANTPAY") + ("POSTPONE" | "").
// "CANTPAY" is the demand-items kind that cannot be helped outside alms mode.
void OstrakVisitButtonSetName(OstrakVisitEntry& entry, DynArray<char>& out);
