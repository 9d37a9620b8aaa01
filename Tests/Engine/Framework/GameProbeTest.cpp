// Which elements a probe name reaches: a plain name any element of it on
// the stack's screens, "PARENT/NAME" only those NAME below a PARENT (two
// lists holding slots of one name).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/GameConsole.h"
#include "Engine/Framework/GameProbe.h"
#include "Engine/UI/UIElement.h"
#include "Engine/UI/UIScreen.h"
#include "Engine/UI/UIScreenStack.h"
#include "Engine/UI/UITextBase.h"

namespace
{
UIElement* Child(UIElement* parent, const char* name)
{
    UIElement* element = new UIElement();
    element->SetName(name);
    parent->AddChild(element);
    return element;
}

UIText* Text(UIElement* parent, const char* name, const char16_t* text)
{
    UIText* element = new UIText();
    element->SetName(name);
    element->SetTextRawWide(text);
    parent->AddChild(element);
    return element;
}

std::vector<std::string> gLogged;
void Record(uint8_t, uint8_t, const char* text) { gLogged.push_back(text); }
}  // namespace

TEST(GameProbeTest, AParentPathNamesOnlyTheElementsBelowThatParent)
{
    UIScreen* screen = new UIScreen();
    // INVENTORY holds Water and Scrap slots, TRADER a Water slot one level
    // deeper; "LABEL" itself is named like no list.
    UIElement* inventory = Child(screen, "INVENTORY");
    Child(inventory, "SLOT_Water");
    Child(inventory, "SLOT_Scrap");
    UIElement* trader = Child(screen, "TRADER");
    Child(Child(trader, "ITEMS_LAYOUT"), "SLOT_Water");
    Child(screen, "LABEL");
    UIScreenStack stack;
    stack.PushScreen(screen);

    const struct
    {
        const char* Name;
        bool Held;
    } cases[] = {
        {"SLOT_Water", true},           {"INVENTORY/SLOT_Water", true}, {"TRADER/SLOT_Water", true},
        {"TRADER/SLOT_Scrap", false},   {"INVENTORY/SLOT_Scrap", true}, {"TRADER/ITEMS_LAYOUT/SLOT_Water", true},
        {"INVENTORY/INVENTORY", false}, {"LABEL/SLOT_Water", false},    {"TRADER/", false},
        {"/SLOT_Water", false},         {"NOWHERE/SLOT_Water", false},  {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GameProbe::HoldsElement(stack, c.Name), c.Held) << c.Name;
    stack.Clear(true);
}

TEST(GameProbeTest, MarkupLeftInATextIsFound)
{
    const struct
    {
        const char16_t* Text;
        bool Kept;
    } cases[] = {
        {u"^Scavenger^ is back from scavenging", true},
        {u"Found %s", true},
        {u"%d days", true},
        {u"<b>Day</b>", true},
        {u"</i>", true},
        {u"<", false},
        {u"< 2", false},
        {u"Day 2", false},
        {u"100% sure", false},
        {u"|#ff0000|Red|#defaultcolor|", false},
        {u"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GameProbe::KeepsMarkup(c.Text), c.Kept) << static_cast<int>(c.Text[0]);
    EXPECT_FALSE(GameProbe::KeepsMarkup(nullptr));
}

TEST(GameProbeTest, TheAuditLogsEachShownTextWithMarkupOnce)
{
    UIScreen* screen = new UIScreen();
    Text(screen, "RETURN", u"^Scavenger^ is back");
    Text(screen, "DAY", u"Day 2");
    UIElement* hidden = Child(screen, "HIDDEN_PANEL");
    Text(hidden, "UNSEEN", u"%s found");
    hidden->SetVisible(false, true, true);
    UIScreenStack stack;
    stack.PushScreen(screen);
    GameProbe::SetScreenStack(&stack);
    gLogged.clear();
    GameConsole::SetCallback(&Record);

    // Off, nothing is audited; on, every few frames, each text once.
    for (int frame = 0; frame < 30; ++frame)
        GameProbe::AuditShownTexts();
    EXPECT_TRUE(gLogged.empty());
    GameProbe::SetTextAudit(true);
    for (int frame = 0; frame < 30; ++frame)
        GameProbe::AuditShownTexts();
    GameProbe::SetTextAudit(false);
    GameConsole::SetCallback(nullptr);
    GameProbe::SetScreenStack(nullptr);
    stack.Clear(true);

    std::vector<std::string> audit;
    for (const std::string& line : gLogged)
        if (line.find("Play probe") != std::string::npos)
            audit.push_back(line);
    ASSERT_EQ(audit.size(), 1u);
    EXPECT_NE(audit[0].find("WARNING"), std::string::npos);
    EXPECT_NE(audit[0].find("RETURN \"^Scavenger^ is back\""), std::string::npos) << audit[0];
}

namespace
{
// An element a touch can take (as a recipe's button is), in the
// focusable index that the screens' hit tests look elements up in.
struct Button : UIElement
{
    explicit Button(const char* name)
    {
        SetName(name);
        Flags |= UIFLAG_FOCUSABLEWITHMOUSE;
        OnBuiltFromRecipe(0);
    }
};

// The quad of the element over the view's x from left to right (clip space).
SelectionCandidate Across(const UIElement* element, float left, float right)
{
    SelectionCandidate c;
    c.Corners[0] = Vector(left, 1.0f, 0.0f, 1.0f);
    c.Corners[1] = Vector(right, 1.0f, 0.0f, 1.0f);
    c.Corners[2] = Vector(right, -1.0f, 0.0f, 1.0f);
    c.Corners[3] = Vector(left, -1.0f, 0.0f, 1.0f);
    c.ElementId = element->GetId();
    c.Flags = 0;
    return c;
}
}  // namespace

// What a played press at a point lands on: the screens as a touch is offered
// to them, from the top, those that take no input passed over, none below a
// screen that blocks what lies under it.
TEST(GameProbeTest, APointLandsOnTheButtonATouchThereIsOfferedTo)
{
    UIScreen* below = new UIScreen();
    Button* floor = new Button("FLOOR");
    below->AddChild(floor);
    const SelectionCandidate whole = Across(floor, -1.0f, 1.0f);
    below->SetSelectionCandidates(&whole, 1);
    UIScreen* page = new UIScreen();
    Button* next = new Button("NEXT");
    page->AddChild(next);
    const SelectionCandidate right = Across(next, 0.0f, 1.0f);
    page->SetSelectionCandidates(&right, 1);
    UIScreenStack stack;
    stack.PushScreen(below);
    stack.PushScreen(page);

    EXPECT_EQ(GameProbe::FindButtonAt(stack, 0.75f, 0.5f), next);
    EXPECT_EQ(GameProbe::FindButtonAt(stack, 0.25f, 0.5f), floor);
    page->BlocksInputBelow = true;
    EXPECT_EQ(GameProbe::FindButtonAt(stack, 0.25f, 0.5f), nullptr);
    EXPECT_EQ(GameProbe::FindButtonAt(stack, 0.75f, 0.5f), next);
    page->ProcessesInput = false;
    EXPECT_EQ(GameProbe::FindButtonAt(stack, 0.75f, 0.5f), floor);
    stack.Clear(true);
}
