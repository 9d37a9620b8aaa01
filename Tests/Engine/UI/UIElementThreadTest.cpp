// UI commands crossing to a running render thread while elements are built,
// released and deleted through actions across frames. Runs under
// ThreadSanitizer.
#include <gtest/gtest.h>

#include <vector>

#include "Core/Timer.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/UI/UIElement.h"
#include "Engine/UI/UIScreen.h"

namespace
{
// A screen on the running renderer and its frames, 30 a second.
struct ScreenFrames
{
    UIScreen* Screen = new UIScreen();
    int64_t Ticks = 0;
    void operator()()
    {
        Ticks += Timer::TicksPerSecondInteger / 30;
        Screen->PostFrame(Time(Ticks), Time(Ticks), 640, 360);
        gBrenilRenderer.ScheduleFrame(Ticks, 0.033f, Ticks, 0.033f, Ticks, 0.033f, 1);
        gBrenilRenderer.FlushTasks(false);
    }
};
}  // namespace

TEST(UIElementThreadTest, CommandsElementsAndDeletionsCrossTheQueue)
{
    gBrenilRenderer.SetInitialScreenSize(640, 360, 12, 0);
    ASSERT_TRUE(gBrenilRenderer.Init(7, true, false));
    const int32_t live = UIElement::GetLiveElementCount();

    ScreenFrames frame;
    UIScreen* screen = frame.Screen;
    int commands = 0;
    UIElement* previous = nullptr;
    for (int i = 0; i < 1000; ++i)
    {
        UIElement* element = new UIElement();
        screen->AddChild(element);
        element->SetPositionXYZ(static_cast<float>(i), 0, 0);
        element->SetColorRGBA(1, 1, 1, 1);
        element->SetTag("element");
        element->RaiseFlag(UIFLAG_TRANSPARENT, true);
        element->Move3(0, 0, 0.05f, 1, 2, 3);
        element->Rotate3(UIACTIONFLAG_DONOTWAIT, 1, 0.0f, 0, 0, 1);
        element->ChangeLinearColorRGBA(0, 2, 0.1f, 0, 0, 0, 1);
        element->SetScaleUniform(1.5f);
        element->SetAnchorXYZ(1, 1, 0);
        commands += 10;
        if (previous)
        {
            // Every other element is released at once, the others delete
            // themselves through an action.
            if (i % 2)
                previous->Release();
            else
                previous->Delete(0, 3);
            ++commands;
        }
        previous = element;
        if (i % 10 == 9)
            frame();
    }
    EXPECT_GE(commands, 10000);
    previous->Release();
    // One element crosses back per frame that the render thread has
    // finished: wait for each frame before scheduling the next.
    for (int i = 0; i < 2000; ++i)
    {
        frame();
        gBrenilRenderer.FlushTasks(true);
        if (UIElement::GetPendingDeletionCount() == 0 && screen->GetFirstChild() == nullptr)
            break;
    }
    gBrenilRenderer.FlushTasks(true);
    EXPECT_EQ(UIElement::GetPendingDeletionCount(), 0);
    EXPECT_EQ(screen->GetFirstChild(), nullptr);
    screen->Release();
    gBrenilRenderer.FlushTasks(true);
    EXPECT_EQ(UIElement::GetLiveElementCount(), live);
    gBrenilRenderer.Close();
}

// Children deleted through an action while their parents are released a few
// frames later: each child crosses back on its own, waits in the hand-over
// slot or is still listed when its parent goes, and every element is
// destroyed once, whichever came first.
TEST(UIElementThreadTest, ChildrenDeletedWhileTheirParentsAreReleased)
{
    gBrenilRenderer.SetInitialScreenSize(640, 360, 12, 0);
    ASSERT_TRUE(gBrenilRenderer.Init(7, true, false));
    const int32_t live = UIElement::GetLiveElementCount();
    ScreenFrames frame;
    UIScreen* screen = frame.Screen;
    std::vector<UIElement*> parents;
    for (int i = 0; i < 300; ++i)
    {
        UIElement* parent = new UIElement();
        screen->AddChild(parent);
        for (int c = 0; c < 3; ++c)
        {
            UIElement* child = new UIElement();
            parent->AddChild(child);
            child->AddChild(new UIElement());
            child->Delete(0, 0);
        }
        parents.push_back(parent);
        frame();
        // Each parent goes 0 to 3 frames after its children were deleted.
        if (parents.size() > static_cast<size_t>(i % 4))
        {
            parents.front()->Release();
            parents.erase(parents.begin());
        }
        if (i % 7 == 0)
            gBrenilRenderer.FlushTasks(true);
    }
    for (UIElement* parent : parents)
        parent->Release();
    gBrenilRenderer.FlushTasks(true);
    for (int i = 0; i < 2000 && UIElement::GetPendingDeletionCount() > 0; ++i)
    {
        frame();
        gBrenilRenderer.FlushTasks(true);
    }
    frame();
    gBrenilRenderer.FlushTasks(true);
    screen->Release();
    gBrenilRenderer.FlushTasks(true);
    gBrenilRenderer.Close();
    EXPECT_EQ(UIElement::GetPendingDeletionCount(), 0);
    EXPECT_EQ(UIElement::GetLiveElementCount(), live);
}

// Elements whose delete actions end in the last frame before the close wait
// one frame each to cross back; with no more frames, the renderer releases
// them all while its thread still runs, so that nothing they hold outlives
// the resources' close.
TEST(UIElementThreadTest, ElementsDeletedInTheLastFrameAreReleasedBeforeTheClose)
{
    gBrenilRenderer.SetInitialScreenSize(640, 360, 12, 0);
    ASSERT_TRUE(gBrenilRenderer.Init(7, true, false));
    const int32_t live = UIElement::GetLiveElementCount();
    ScreenFrames frame;
    UIScreen* screen = frame.Screen;
    for (int i = 0; i < 5; ++i)
    {
        UIElement* element = new UIElement();
        screen->AddChild(element);
        element->AddChild(new UIElement());
        element->Delete(0, 0);
    }
    frame();
    frame();
    gBrenilRenderer.FlushTasks(true);
    ASSERT_GT(UIElement::GetPendingDeletionCount(), 1);

    gBrenilRenderer.ReleaseDeletedUIElements();
    EXPECT_EQ(UIElement::GetPendingDeletionCount(), 0);
    screen->Release();
    gBrenilRenderer.FlushTasks(true);
    EXPECT_EQ(UIElement::GetLiveElementCount(), live);
    gBrenilRenderer.Close();
}
