// Layouts place their children on the render side when command 99 runs;
// without a running renderer the command is applied at once.
#include <gtest/gtest.h>

#include <vector>

#include "Core/GameConsole.h"
#include "Engine/UI/UILayout.h"

namespace
{
class UILayoutTest : public testing::Test
{
protected:
    void SetUp() override { LiveAtStart = UIElement::GetLiveElementCount(); }
    void TearDown() override
    {
        if (Layout)
            Layout->Release();
        GameConsole::Flush();
        EXPECT_EQ(UIElement::GetLiveElementCount(), LiveAtStart);
    }
    // A layout of w x h with children of the given sizes.
    void Build(float w, float h, const std::vector<std::pair<float, float>>& sizes)
    {
        Layout = new UILayout();
        Layout->SetSizeXY(w, h);
        for (const auto& size : sizes)
        {
            UIElement* child = new UIElement();
            child->SetSizeXY(size.first, size.second);
            Layout->AddChild(child);
            Children.push_back(child);
        }
    }
    Vector At(int i) const { return Children[i]->GetRenderPosition(); }
    UILayout* Layout = nullptr;
    std::vector<UIElement*> Children;
    int32_t LiveAtStart = 0;
};
}  // namespace

TEST_F(UILayoutTest, VerticalFlowStacksWithLeadingAndTrailingMargins)
{
    Build(100, 200, {{10, 10}, {10, 20}, {10, 30}});
    Layout->SetOrientation(UILAYOUT_VERTICAL);
    Layout->SetSpacing(3, 4, 5, 2);
    Layout->RequestLayout();
    EXPECT_EQ(At(0), Vector(3, 5, 0, 1));
    EXPECT_EQ(At(1), Vector(3, 17, 0, 1));
    EXPECT_EQ(At(2), Vector(3, 39, 0, 1));
    EXPECT_FLOAT_EQ(Layout->GetRenderContentHeight(), 71.0f);
    EXPECT_FLOAT_EQ(Layout->GetRenderContentWidth(), 3 + 10 + 4);
    // The layout never shrinks.
    EXPECT_EQ(Layout->GetRenderSize().x, 100.0f);
    EXPECT_EQ(Layout->GetRenderSize().y, 200.0f);
}

TEST_F(UILayoutTest, WrapOpensANewColumn)
{
    Build(100, 40, {{10, 10}, {12, 20}, {10, 30}});
    Layout->SetOrientation(UILAYOUT_VERTICAL);
    Layout->SetSpacing(3, 4, 5, 2);
    Layout->SetWrap(true);
    Layout->RequestLayout();
    EXPECT_EQ(At(1), Vector(3, 17, 0, 1));            // 17 + 20 + 2 = 39 < 40
    EXPECT_EQ(At(2), Vector(3 + 12 + 4, 5, 0, 1));    // the widest of the first column
    // The content (71 without wrap) is now 5 + 30 + 2 high; the layout grows
    // to no less than its size.
    EXPECT_FLOAT_EQ(Layout->GetRenderContentHeight(), 39.0f);
    EXPECT_FLOAT_EQ(Layout->GetRenderContentWidth(), 19 + 10 + 4);
}

TEST_F(UILayoutTest, HorizontalFlowWithContentSizeAndCentring)
{
    Build(100, 50, {{20, 10}, {30, 20}});
    Layout->SetOrientation(UILAYOUT_HORIZONTAL);
    Layout->SetSpacing(5, 5, 0, 0);
    Layout->SetAlignment(UIALIGN_CENTER, UIALIGN_NONE);
    Layout->RequestLayout();
    // Row: w = 5 + 20 + 5 + 30 - 5 = 55; the row moves right by
    // 0.5 * (100 - 5 - 5 - 55) = 17.5; the shorter child is centred in the
    // row (0.5 * (20 - 10)); the block is centred vertically
    // (0.5 * (50 - 20)).
    EXPECT_EQ(At(0), Vector(5 + 17.5f, 5 + 15, 0, 1));
    EXPECT_EQ(At(1), Vector(30 + 17.5f, 0 + 15, 0, 1));

    Layout->SetUseContentSize(true);
    Layout->SetAlignment(UIALIGN_NONE, UIALIGN_NONE);
    Layout->RequestLayout();
    EXPECT_EQ(Layout->GetRenderSize().x, 65.0f);  // 5 + 20 + 5 + 30 + 5
    EXPECT_EQ(Layout->GetRenderSize().y, 20.0f);
}

TEST_F(UILayoutTest, AnchorsHiddenChildrenAndTheGridType)
{
    Build(100, 100, {{10, 10}, {10, 10}, {10, 10}});
    Layout->SetOrientation(UILAYOUT_VERTICAL);
    Children[0]->SetAnchorXYZ(5, 5, 0);  // anchored at its centre
    Children[1]->Hide();
    Layout->RequestLayout();
    EXPECT_EQ(At(0), Vector(5, 5, 0, 1));
    EXPECT_EQ(At(2), Vector(0, 20, 0, 1));  // the hidden child takes space

    Layout->SetIgnoreHiddenChildren(true);
    Layout->RequestLayout();
    EXPECT_EQ(At(2), Vector(0, 10, 0, 1));

    Layout->SetLayoutType(UILAYOUT_TYPE_GRID);
    Layout->RequestLayout();
    EXPECT_EQ(At(0), Vector(5, 5, 0, 1));
    EXPECT_EQ(At(2), Vector(0, 0, 0, 1));
}

TEST(UILayoutAlignment, FactorsOfEveryValue)
{
    const float expected[10][2] = {{0, 0}, {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0.5f, 0},
                                   {0.5f, 1}, {0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (uint32_t a = 0; a < 10; ++a)
    {
        EXPECT_EQ(UILayout::AlignmentX(a), expected[a][0]) << a;
        EXPECT_EQ(UILayout::AlignmentY(a), expected[a][1]) << a;
    }
}
