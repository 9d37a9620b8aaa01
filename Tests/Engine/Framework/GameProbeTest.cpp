// Which elements a probe name reaches: a plain name any element of it on
// the stack's screens, "PARENT/NAME" only those NAME below a PARENT (two
// lists holding slots of one name).
#include <gtest/gtest.h>

#include "Engine/Framework/GameProbe.h"
#include "Engine/UI/UIElement.h"
#include "Engine/UI/UIScreen.h"
#include "Engine/UI/UIScreenStack.h"

namespace
{
UIElement* Child(UIElement* parent, const char* name)
{
    UIElement* element = new UIElement();
    element->SetName(name);
    parent->AddChild(element);
    return element;
}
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
