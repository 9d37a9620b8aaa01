// The in-world UI entity without a renderer: its rendering context follows
// the element it holds, and the drawing matrix is built from the world rows.
#include <gtest/gtest.h>

#include "Core/GameConsole.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/UI/InGameUIEntity.h"
#include "Engine/UI/UIElement.h"

TEST(InGameUIEntityTest, TheContextFollowsTheElementAndItsSizes)
{
    EXPECT_STREQ(TemplateRegister::GetInstance().GetClassName(ENTITY_INGAMEUI), "InGameUITemplate");
    const int32_t live = UIElement::GetLiveElementCount();
    InGameUIEntity* entity = new InGameUIEntity();
    EXPECT_TRUE(entity->IsInGameUI());
    EXPECT_EQ(entity->GetRenderingContext(), nullptr);

    UIElement* first = new UIElement();
    entity->SetUIElement(first, 100, 50);
    auto* context = static_cast<InGameUIRenderingContext*>(entity->GetRenderingContext());
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->GetElement(), first);
    // No template: the default size of 100 world units.
    EXPECT_FLOAT_EQ(context->GetHorizontalScale(), 0.02f);
    EXPECT_FLOAT_EQ(context->GetVerticalScale(), -0.02f);
    EXPECT_FLOAT_EQ(context->GetDepthScale(), -0.02f);
    EXPECT_NE(entity->GetEnforcedRenderingFlags() & ENTITYRENDERFLAG_TRANSPARENT, 0u);

    // The same element and sizes: the context stays.
    entity->SetUIElement(first, 100, 50);
    EXPECT_EQ(entity->GetRenderingContext(), context);
    // Other sizes rebuild it, the element kept.
    entity->SetUIElement(first, 80, 50);
    EXPECT_EQ(entity->GetUIElement(), first);
    EXPECT_EQ(UIElement::GetLiveElementCount(), live + 1);

    // A new element releases the old one; none removes the context.
    entity->SetUIElement(new UIElement(), 10, 10);
    GameConsole::Flush();
    EXPECT_EQ(UIElement::GetLiveElementCount(), live + 1);
    entity->SetUIElement(nullptr, 0, 0);
    EXPECT_EQ(entity->GetRenderingContext(), nullptr);
    EXPECT_EQ(entity->GetEnforcedRenderingFlags() & ENTITYRENDERFLAG_TRANSPARENT, 0u);
    EXPECT_EQ(UIElement::GetLiveElementCount(), live);

    // Destroying the entity releases its element.
    entity->SetUIElement(new UIElement(), 10, 10);
    delete entity;
    GameConsole::Flush();
    EXPECT_EQ(UIElement::GetLiveElementCount(), live);
}

TEST(InGameUIEntityTest, TheDrawingMatrixTakesTheWorldRows)
{
    Matrix world;
    world.v[0] = Vector(1, 2, 3, 0);
    world.v[1] = Vector(4, 5, 6, 0);
    world.v[2] = Vector(7, 8, 9, 0);
    world.v[3] = Vector(10, 20, 30, 1);
    const Matrix m = InGameUIRenderingContext::BuildDrawingMatrix(world, 2.0f, -0.5f, 0.25f);
    EXPECT_EQ(m.v[0], Vector(2, 4, 6, 0));
    EXPECT_EQ(m.v[1], Vector(-3.5f, -4, -4.5f, 0));  // Z times the vertical scale
    EXPECT_EQ(m.v[2], Vector(1, 1.25f, 1.5f, 0));    // Y times the depth scale
    EXPECT_EQ(m.v[3], Vector(10 + 4 + 7 - 1, 20 + 5 + 8 - 2, 30 + 6 + 9 - 3, 1));
}
