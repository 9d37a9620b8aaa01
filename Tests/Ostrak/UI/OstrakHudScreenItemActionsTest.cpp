// The HUD's item action buttons and instant-action elements on the recipes
// of Tests/scripts/ui_item_action_recipes.py: the rows of an item's menu,
// the one row of a character's, the nearest-action mark, a button recipe of
// the wrong kind, and the parts of an instant-action element.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

extern "C" {
#include <lua.h>
}

#include "Core/GameConsole.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/UI/UIAction.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/UI/OstrakHudScreen.h"
#include "Tests/Ostrak/UI/EntityWorldSupport.h"
#include "Tests/Ostrak/UI/PanelRecipesSupport.h"

namespace
{
// Builds a HUD from compiled test recipes and checks what its factory calls return: positions,
// visibility, tag bits, tracking offsets and log text. SetUp mounts the recipes, opens an entity
// world and then constructs the HUD; TearDown undoes this in reverse order. The tests make
// entities through Make, pass them to the HUD and read the button layout back as strings through
// Positions. The last test also goes through Lua, passing a scripted action in and its result out
// as globals.
class OstrakHudScreenItemActionsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Mounted first because the HUD constructor below needs its recipe. A failed mount ends
        // SetUp here with Hud still null.
        ASSERT_TRUE(Templates.Mount(PanelTest::CompiledItemActionRecipes()));
        PanelTest::OpenEntityWorld();
        ItemTemplate.SetName("Items/Stove");
        // Construction messages are captured and dropped. GoogleTest allows one stderr capture at
        // a time, so this one must end before a test starts its own.
        testing::internal::CaptureStderr();
        Hud = new OstrakHudScreen("UI/Test/ItemActionUI");
        testing::internal::GetCapturedStderr();
        ASSERT_NE(Hud->GetContextContent(), nullptr);
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so Hud may be null.
        if (Hud)
            Hud->Release();
        // Released elements wait for deletion; they go while the entity world and the recipes are
        // still there.
        UIElement::ReleasePendingDeletion();
        PanelTest::CloseEntityWorld();
        Templates.Unmount();
    }
    OstrakItemEntity* Make()
    {
        return static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&ItemTemplate, nullptr, Matrix::ONE, 0));
    }
    // The buttons of the menu's "ACTIVE" group as "x,y" positions.
    static std::vector<std::string> Positions(UIElement* menu)
    {
        std::vector<std::string> positions;
        UIElement* active = menu->FindElementByName("ACTIVE");
        // A menu without an ACTIVE group gives an empty list, the same as a group with no buttons.
        // Entries keep sibling order, which the expected lists rely on.
        for (UIElement* b = active ? active->GetFirstChild() : nullptr; b; b = b->GetNextSibling())
        {
            if (!b->IsUIButton())
                continue;
            char text[64];
            // %g drops trailing zeros, so -22.0f becomes "-22" and compares as text. A negative
            // zero would print as "-0" and not match "0".
            std::snprintf(text, sizeof(text), "%g,%g", b->GetRenderPosition().x, b->GetRenderPosition().y);
            positions.push_back(text);
        }
        return positions;
    }

    PanelTest::MountedTemplates Templates;
    OstrakItemEntityTemplate ItemTemplate;
    OstrakHudScreen* Hud = nullptr;
};

using Strings = std::vector<std::string>;
}  // namespace

TEST_F(OstrakHudScreenItemActionsTest, AnItemsFiveButtonsMakeCentredRowsOfTwoTwoAndOne)
{
    OstrakItemEntity* stove = Make();
    // A null entity or a count of zero yields null, not an empty menu.
    EXPECT_EQ(Hud->CreateItemActionButton(nullptr, Vector(0, 0, 1, 1), 5), nullptr);
    EXPECT_EQ(Hud->CreateItemActionButton(stove, Vector(0, 0, 1, 1), 0), nullptr);

    UIElement* menu = Hud->CreateItemActionButton(stove, Vector(0.5f, 0, 1.5f, 1), 5);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetParent(), Hud->GetContextContent());
    // Buttons 40 x 30, 4 apart: rows start at -(n - 1)(w + 4)/2, h + 4 below each other.
    EXPECT_EQ(Positions(menu), (Strings{"-22,0", "22,0", "-22,34", "22,34", "0,68"}));
    UIElement* active = menu->FindElementByName("ACTIVE");
    UIElement* inactive = menu->FindElementByName("INACTIVE");
    ASSERT_NE(active, nullptr);
    ASSERT_NE(inactive, nullptr);
    EXPECT_FALSE(active->IsVisibleFlag());
    EXPECT_TRUE(inactive->IsVisibleFlag());
    EXPECT_NE(menu->GetRenderOnlyFlags() & 0x20u, 0u);
    EXPECT_NE(active->GetFirstChild()->GetRenderOnlyFlags() & 0x20u, 0u);
    EXPECT_EQ(menu->GetIntTag() & (1u << 30), 0u);
    Vector offset;
    Hud->GetTrackingOffset(menu, offset);
    EXPECT_FLOAT_EQ(offset.x, 0.5f);
    EXPECT_FLOAT_EQ(offset.z, 1.5f);

    // The menu's groups follow the state set on it.
    EXPECT_TRUE(Hud->SetItemActionButtonActive(menu, 1));
    EXPECT_TRUE(active->IsVisibleFlag());
    // Both groups blend, one in and one out. The outgoing group can stay visible while it fades,
    // so its flag is not checked.
    for (UIElement* group : {active, inactive})
    {
        const UIAction* blend = group->GetFirstRenderAction(0);
        ASSERT_NE(blend, nullptr);
        EXPECT_FLOAT_EQ(blend->Duration, 0.2f);
    }
    EXPECT_FALSE(Hud->SetItemActionButtonActive(menu, 1));
}

TEST_F(OstrakHudScreenItemActionsTest, ACharactersButtonsShareOneRowOverABackgroundOfTheirWidth)
{
    OstrakItemEntity* dweller = Make();
    // ORed in so that the group bits the entity already has survive.
    dweller->SetGroup(dweller->GetGroup() | OSTRAK_GROUP_DWELLER);
    dweller->SetNearestActionIconMode(true);
    UIElement* menu = Hud->CreateItemActionButton(dweller, Vector(0, 0, 1, 1), 3);
    ASSERT_NE(menu, nullptr);
    // Steps of 50 centred on 0: the first of three sits at -(3 - 1) * 50 / 2 = -50.
    EXPECT_EQ(Positions(menu), (Strings{"-50,0", "0,0", "50,0"}));
    EXPECT_NE(menu->GetIntTag() & (1u << 30), 0u);
    Vector offset;
    Hud->GetTrackingOffset(menu, offset);
    // Unlike the stove's, this height is not the z passed in, which was 1.
    EXPECT_FLOAT_EQ(offset.z, 2.3f);
    UIElement* background = menu->FindElementByName("BG");
    ASSERT_NE(background, nullptr);
    // Three buttons at 50 each make 150; the anchor below is half the size, which centres the
    // background on the row.
    EXPECT_FLOAT_EQ(background->GetRenderSize().x, 150.0f);
    EXPECT_FLOAT_EQ(background->GetRenderSize().y, 20.0f);
    // The render side keeps the anchor as an offset (negated).
    EXPECT_FLOAT_EQ(background->GetRenderAnchor().x, -75.0f);
    EXPECT_FLOAT_EQ(background->GetRenderAnchor().y, -10.0f);

    // A dead child in care takes the character's menu too.
    OstrakItemEntity* child = Make();
    child->AddTag(NameString("DeadChildCare"));
    UIElement* childMenu = Hud->CreateItemActionButton(child, Vector(0, 0, 1, 1), 12);
    ASSERT_NE(childMenu, nullptr);
    // Twelve buttons fill a row of ten and leave two, so the second row starts at -(2 - 1) * 50 /
    // 2 = -25, one step of 20 lower.
    EXPECT_EQ(Positions(childMenu).size(), 12u);
    EXPECT_EQ(Positions(childMenu)[10], "-25,20");  // the eleventh starts the second row
}

TEST_F(OstrakHudScreenItemActionsTest, AButtonRecipeThatIsNoButtonIsLoggedAndLeftOut)
{
    testing::internal::CaptureStderr();
    OstrakHudScreen* plain = new OstrakHudScreen("UI/Test/PlainItemActionUI");
    testing::internal::GetCapturedStderr();
    // A fresh capture keeps the constructor's messages out of the log searched below.
    testing::internal::CaptureStderr();
    UIElement* menu = plain->CreateItemActionButton(Make(), Vector(0, 0, 1, 1), 2);
    // Flushed before the capture ends so that pending console text is part of the log.
    GameConsole::Flush();
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(Positions(menu).empty());
    const std::string error = "ItemActionButton ui must be a UIButton";
    const size_t first = log.find(error);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find(error, first + 1), std::string::npos) << log;  // once per button
    plain->Release();
}

TEST_F(OstrakHudScreenItemActionsTest, AnInstantActionElementIsACopyWithItsParts)
{
    const OstrakHudScreen::InstantActionElement first = Hud->CreateInstantActionElement();
    const OstrakHudScreen::InstantActionElement second = Hud->CreateInstantActionElement();
    ASSERT_NE(first.Root, nullptr);
    ASSERT_NE(second.Root, nullptr);
    EXPECT_NE(first.Root, second.Root);
    EXPECT_EQ(first.Root->GetParent(), Hud->GetContentRoot());
    for (UIElement* part : {first.Button, first.MainText, first.AdditionalText, first.AdditionalText2,
                            first.AdditionalText3, first.ProgressBar, first.Bar})
    {
        ASSERT_NE(part, nullptr);
        EXPECT_TRUE(part->IsDescendantOf(first.Root));
    }
    EXPECT_TRUE(first.Button->IsUIButton());
    EXPECT_EQ(first.Bar->GetParent(), first.ProgressBar);

    // Scripts get none outside the in-game state, where no HUD runs.
    gLua.RegisterClass("QVOstrakItemAction", "");
    ASSERT_EQ(gLua.Execute("function QVOstrakItemAction:OnInit() end"), 1);
    OstrakItemEntity* stove = Make();
    QVOstrakItemAction* action = stove->AddAction("QVOstrakItemAction");
    gLua.PushEntity(action);
    lua_setglobal(gLua.GetState(), "action");
    // An unset global also reads as nil, so the nil check below proves something only if this
    // chunk ran without error.
    ASSERT_EQ(gLua.Execute("button = action:CreateInstantActionButton('Cook', 'Soup', nil, 0)"), 1);
    lua_getglobal(gLua.GetState(), "button");
    EXPECT_TRUE(lua_isnil(gLua.GetState(), -1));
    lua_pop(gLua.GetState(), 1);
}
