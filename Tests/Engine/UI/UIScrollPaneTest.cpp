// Scroll panes: content bounds, elastic and clamped moves, the spring back,
// wheel lines, focusing on descendants and the long press, with the frame
// times and the press clock set by the test. Without a running renderer
// every command is applied at once.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Core/GameConsole.h"
#include "Core/Timer.h"
#include "Engine/UI/UIButton.h"
#include "Engine/UI/UIScrollPane.h"

namespace
{
void ExpectXY(const UIElement* element, float x, float y)
{
    EXPECT_FLOAT_EQ(element->GetRenderPosition().x, x);
    EXPECT_FLOAT_EQ(element->GetRenderPosition().y, y);
}

int64_t gTestNow = 0;
int64_t TestClock() { return gTestNow; }

class UIScrollPaneTest : public testing::Test
{
protected:
    void SetUp() override
    {
        LiveAtStart = UIElement::GetLiveElementCount();
        Pane = new UIScrollPane();
        Pane->SetSizeXY(100, 100);
        Pane->SetRenderScreenSize(100, 100);
        // Content of 300 x 300 from the origin; bounds with the margin 25.
        Content = new UIElement();
        Content->SetSizeXY(300, 300);
        Pane->AddChild(Content);
        Pane->UpdateTotalSize();
    }
    void TearDown() override
    {
        UIScrollPane::SetPressClock(nullptr);
        Pane->Release();
        GameConsole::Flush();
        EXPECT_EQ(UIElement::GetLiveElementCount(), LiveAtStart);
    }
    static void SetSeconds(double s) { gTestNow = static_cast<int64_t>(s * Timer::TicksPerSecond); }
    UIScrollPane* Pane = nullptr;
    UIElement* Content = nullptr;
    int32_t LiveAtStart = 0;
};
}  // namespace

TEST_F(UIScrollPaneTest, BoundsCarryTheMarginAndMovesFollowTheAxes)
{
    EXPECT_EQ(Pane->GetRenderContentMin(), Vector(-25, -25, 0, 1));
    EXPECT_EQ(Pane->GetRenderContentMax(), Vector(325, 325, 0, 1));
    // Vertical by default: x is ignored.
    Pane->ScrollBy(Vector(-10, -20, 0, 0));
    ExpectXY(Content, 0, -20);
    Pane->ScrollLines(-1);
    ExpectXY(Content, 0, -60);
    Pane->SetScrollDirection(UISCROLL_HORIZONTAL);
    Pane->ScrollLines(-1);  // lines move y, which a horizontal pane ignores
    ExpectXY(Content, 0, -60);
    Pane->ScrollBy(Vector(-10, -20, 0, 0));
    ExpectXY(Content, -10, -60);
}

TEST_F(UIScrollPaneTest, ElasticEdgeRefusesAndSpringsBack)
{
    Pane->ScrollBy(Vector(0, 45, 0, 0));  // minimum -25 -> 20 (allowed at <= 25)
    Pane->ScrollBy(Vector(0, 15, 0, 0));  // 20 -> 35
    EXPECT_FLOAT_EQ(Pane->GetRenderContentMin().y, 35.0f);
    Pane->ScrollBy(Vector(0, 5, 0, 0));  // refused past 25
    EXPECT_FLOAT_EQ(Pane->GetRenderContentMin().y, 35.0f);
    // A release without speed stops at once (no glide).
    UIEvent up;
    up.Type = UIEVENT_MOUSEUP;
    up.Target = Pane;
    Pane->DispatchToListeners(up);
    Pane->RenderUpdateMotion(0.1f);
    EXPECT_EQ(Pane->GetRenderMotion(), 0);
    EXPECT_FLOAT_EQ(Pane->GetRenderContentMin().y, 35.0f);
}

TEST_F(UIScrollPaneTest, SpringBackFromThirtyFiveTakesTenFrames)
{
    Pane->ScrollBy(Vector(0, 60, 0, 0));  // minimum 35
    Pane->ScrollBy(Vector(0, 1, 0, 0));   // refused: the y axis needs correction
    int frames = 0;
    while (Pane->GetRenderContentMin().y >= 1.0f && frames < 100)
    {
        Pane->ReturnToBounds(0.1f);  // 30 % of the minimum per 0.1 s
        ++frames;
    }
    EXPECT_EQ(frames, 10);  // 35 x 0.7^10 = 0.99
    EXPECT_NEAR(Pane->GetRenderContentMin().y, 35.0f * std::pow(0.7f, 10.0f), 1e-3f);
}

TEST_F(UIScrollPaneTest, ClampedModeKeepsTheOriginInsideTheContent)
{
    Pane->SetScrollBorderDisabled(true);
    Pane->ScrollBy(Vector(0, 100, 0, 0));  // minimum may rise to 0 at most
    EXPECT_FLOAT_EQ(Pane->GetRenderContentMin().y, 0.0f);
    Pane->ScrollBy(Vector(0, -1000, 0, 0));  // maximum may fall to 0 at least
    EXPECT_FLOAT_EQ(Pane->GetRenderContentMax().y, 0.0f);
}

TEST_F(UIScrollPaneTest, FocusCentresADescendantAndRefusesOthers)
{
    UIElement* inner = new UIElement();
    inner->SetPositionXYZ(200, 150, 0);
    Content->AddChild(inner);
    Pane->FocusOnElement(inner);
    ExpectXY(Content, 0, 50 - 150);  // a vertical pane moves y only
    Pane->SetScrollDirection(UISCROLL_BOTH);
    Pane->FocusOnElement(inner);
    ExpectXY(Content, 50 - 200, 50 - 150);

    UIElement* stranger = new UIElement();
    testing::internal::CaptureStderr();
    Pane->FocusOnElement(stranger);
    GameConsole::Flush();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Cannot focus ScrollPane on an element that is not its ancestor"), std::string::npos) << log;
    ExpectXY(Content, -150, -100);
    stranger->Release();
}

TEST_F(UIScrollPaneTest, BringingIntoViewMovesTheNearerEdgeIn)
{
    UIElement* inner = new UIElement();
    Content->AddChild(inner);
    const struct
    {
        float Y, Height, ContentY;
    } cases[] = {
        {30, 20, 0},      // inside: nothing moves
        {150, 20, -70},   // below: its bottom to the bottom edge
        {-40, 20, 40},    // above: its top to the top edge
        {-40, 200, -60},  // taller than the pane, bottom below: the bottom edge
    };
    for (const auto& c : cases)
    {
        Content->SetPositionXYZ(0, 0, 0);
        inner->SetPositionXYZ(10, c.Y, 0);
        inner->SetSizeXY(20, c.Height);
        Pane->RequestFocusOnElement(inner);
        ExpectXY(Content, 0, c.ContentY);  // a vertical pane keeps x
    }
}

TEST_F(UIScrollPaneTest, LongPressSelectsATriStateButton)
{
    UIScrollPane::SetPressClock(&TestClock);
    UIButton* button = new UIButton();
    button->RaiseRenderFlag(0x4);
    button->SetTriState(true);
    Content->AddChild(button);
    SetSeconds(10.0);
    UIElement::ConsumeMouseDown(button, 1, 1);
    EXPECT_EQ(Pane->GetTouchState(), 1);
    button->SetSelect(false);
    SetSeconds(10.4);
    Pane->OnFrameUpdate();
    EXPECT_FALSE(button->IsSelectedFlag());
    SetSeconds(10.6);
    Pane->OnFrameUpdate();
    EXPECT_EQ(Pane->GetTouchState(), 3);
    EXPECT_TRUE(button->IsSelectedFlag());
}

TEST_F(UIScrollPaneTest, ZoomIsClampedAndStored)
{
    Pane->ZoomAboutOrigin(5.0f);
    EXPECT_FLOAT_EQ(Pane->GetZoom(), 2.0f);
    EXPECT_FLOAT_EQ(Pane->GetRenderZoom(), 2.0f);
    Pane->Zoom(0.1f, Vector(1, 2, 0, 0), 0.5f);
    EXPECT_FLOAT_EQ(Pane->GetZoom(), 0.5f);
    // The content is not scaled.
    EXPECT_EQ(Content->GetRenderScale(), Vector(1, 1, 1, 0));
}

TEST_F(UIScrollPaneTest, AThrownPaneGlidesWithDecayingSpeed)
{
    UIEvent down;
    down.Type = UIEVENT_MOUSEDOWN;
    down.Target = Pane;
    down.TouchId = 5;
    Pane->DispatchToListeners(down);
    EXPECT_EQ(Pane->GetTouchState(), 2);
    // Three frames of 0.1 s, each dragging 10 units up (screen height 100).
    float y = 0.5f;
    Pane->OnDrag(Vector(0.5f, y, 0, 0), 5);
    EXPECT_EQ(Pane->GetRenderMotion(), 1);
    for (int frame = 0; frame < 3; ++frame)
    {
        Pane->OnDrag(Vector(0.5f, y -= 0.1f, 0, 0), 5);
        Pane->RenderUpdateMotion(0.1f);
    }
    EXPECT_FLOAT_EQ(Pane->GetRenderOffset().y, -30.0f);
    UIEvent up = down;
    up.Type = UIEVENT_MOUSEUP;
    Pane->DispatchToListeners(up);
    EXPECT_EQ(Pane->GetRenderMotion(), 2);  // -100 units a second
    Pane->RenderUpdateMotion(0.1f);
    // One frame: -100 x 0.1 moved, the speed times 0.98^30.
    EXPECT_NEAR(Pane->GetRenderOffset().y, -40.0f, 1e-3f);
    int frames = 0;
    while (Pane->GetRenderMotion() != 0 && frames < 1000)
    {
        Pane->RenderUpdateMotion(0.1f);
        ++frames;
    }
    // The geometric glide adds about 100 x 0.1 x 0.98^30 / (1 - 0.98^30) more.
    const float decay = std::pow(0.98f, 30.0f);
    EXPECT_NEAR(Pane->GetRenderOffset().y, -40.0f - 10.0f * decay / (1.0f - decay), 0.05f);
}
