// Timed actions on the render side: clocks injected by the screen's frame
// setup, easing, chaining, repeat, the accept tests, end rules and the
// deletion hand-over. Without a running renderer each posted command is
// applied at once, so a "frame" here is one frame setup and UI pass.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Core/GameConsole.h"
#include "Core/Timer.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/UI/UIAction.h"
#include "Engine/UI/UIElement.h"
#include "Engine/UI/UIScreen.h"
#include "Engine/UI/UITextBase.h"
#include "Support/ExpectedAssertions.h"

namespace
{
Time Seconds(double seconds) { return Time(static_cast<int64_t>(seconds * Timer::TicksPerSecond)); }

class UIActionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Live = UIElement::GetLiveElementCount();
        Screen = new UIScreen();
        Element = new UIElement();
        Screen->AddChild(Element);
        Frame(0.0);
    }
    void TearDown() override
    {
        Screen->Release();
        GameConsole::Flush();
        EXPECT_EQ(UIElement::GetLiveElementCount(), Live);
    }
    // One frame at UI time t (the gameplay clock runs at half speed).
    void Frame(double uiSeconds) { Screen->PostFrame(Seconds(uiSeconds), Seconds(uiSeconds / 2), 640, 360); }

    UIScreen* Screen = nullptr;
    UIElement* Element = nullptr;
    int32_t Live = 0;
};
}  // namespace

TEST_F(UIActionTest, EasingsAtAQuarterOfAMove)
{
    struct Case
    {
        uint32_t Easing;
        float X;
    };
    // Python math: 100*sin(pi/8), 100*(1-sin(3pi/8)), 100*(sin(-pi/4)+1)/2, 100*sqrt(sin(pi/8)).
    const Case cases[] = {{0, 25.0f},        {1, 38.268343f}, {2, 7.612047f}, {3, 14.644661f},
                          {4, 61.861412f},   {5, 25.0f},      {6, 25.0f},     {7, 25.0f}};
    double t = 10.0;
    for (const Case& c : cases)
    {
        Element->SetPositionXYZ(0, 0, 0);
        Frame(t);
        Element->Move3(c.Easing, 0, 1.0f, 100, 0, 0);
        Frame(t);  // starts at t
        Frame(t + 0.25);
        EXPECT_NEAR(Element->GetRenderPosition().x, c.X, 1e-4f) << c.Easing;
        Element->RemoveAllActions(0);
        t += 10.0;
    }
}

TEST_F(UIActionTest, FlagsChooseTheClock)
{
    struct Case
    {
        uint32_t Flags;
        float X;  // after 0.5 s of UI time (gameplay time 0.25 s)
    };
    const Case cases[] = {{0, 50.0f}, {UIACTIONFLAG_GAMEPLAYTIME, 25.0f}, {0x30, 50.0f}};
    double t = 0.0;
    for (const Case& c : cases)
    {
        Element->SetPositionXYZ(0, 0, 0);
        Frame(t);
        Element->Move3(c.Flags, 0, 1.0f, 100, 0, 0);
        Frame(t);
        Frame(t + 0.5);
        EXPECT_NEAR(Element->GetRenderPosition().x, c.X, 1e-3f) << c.Flags;
        Element->RemoveAllActions(-1);
        t += 10.0;
    }
    // The system clock is the absolute clock read at the frame setup.
    Element->SetPositionXYZ(0, 0, 0);
    Element->Move3(UIACTIONFLAG_SYSTEMTIME, 0, 1000.0f, 100, 0, 0);
    Frame(t);
    EXPECT_GT(gUIActionClocks.SystemTime.Ticks, 0);
    EXPECT_EQ(gUIActionClocks.UITime.Ticks, Seconds(t).Ticks);
}

TEST_F(UIActionTest, ChainsWaitDoNotWaitAndZeroLengthsRunInOneFrame)
{
    // Three moves on channel 1; the first does not wait.
    UIElement* other = new UIElement();
    Screen->AddChild(other);
    Element->Move3(UIACTIONFLAG_DONOTWAIT, 1, 1.0f, 100, 0, 0);
    Element->ChangeColor(Vector(0, 0, 0, 1), 0, 1, 1.0f);
    Element->Scale3(0, 1, 1.0f, 3, 3, 3);
    Frame(0.0);
    Frame(0.5);
    EXPECT_NEAR(Element->GetRenderPosition().x, 50.0f, 1e-3f);
    EXPECT_NEAR(Element->GetRenderColor().x, 0.5f, 1e-3f);
    EXPECT_NEAR(Element->GetRenderScale().x, 1.0f, 1e-6f);  // the third waits
    Frame(1.0);  // both finish; the third starts now
    Frame(1.5);
    EXPECT_NEAR(Element->GetRenderScale().x, 2.0f, 1e-3f);

    // A chain of zero-length actions completes in one frame.
    other->Move3(0, 2, 0.0f, 1, 0, 0);
    other->Move3(0, 2, -1.0f, 2, 0, 0);
    other->Rotate3(0, 2, 0.0f, 0, 0, 45);
    other->Wait(0, 2, 0.0f);
    Frame(2.0);
    EXPECT_EQ(other->CountRenderActions(2), 0);
    EXPECT_FLOAT_EQ(other->GetRenderPosition().x, 2.0f);
    EXPECT_FLOAT_EQ(other->GetRenderRotation().z, 45.0f);
}

TEST_F(UIActionTest, ARepeatingPairSwingsAndALoneRepeatStays)
{
    Element->Move3(UIACTIONFLAG_REPEAT, 0, 1.0f, 100, 0, 0);
    Element->Move3(UIACTIONFLAG_REPEAT, 0, 1.0f, 0, 0, 0);
    Frame(0.0);
    Frame(0.5);
    EXPECT_NEAR(Element->GetRenderPosition().x, 50.0f, 1e-3f);
    Frame(1.0);  // first done, second starts from 100
    Frame(1.5);
    EXPECT_NEAR(Element->GetRenderPosition().x, 50.0f, 1e-3f);
    Frame(2.0);  // back at 0, the first starts again
    Frame(2.5);
    EXPECT_NEAR(Element->GetRenderPosition().x, 50.0f, 1e-3f);
    EXPECT_EQ(Element->CountRenderActions(0), 2);
    Element->RemoveAllActions(0);

    Element->SetPositionXYZ(0, 0, 0);
    Element->Move3(UIACTIONFLAG_REPEAT, 0, 1.0f, 100, 0, 0);
    Frame(10.0);
    Frame(11.0);
    Frame(11.5);  // restarted from the target: stays there
    EXPECT_NEAR(Element->GetRenderPosition().x, 100.0f, 1e-3f);
}

TEST_F(UIActionTest, OperationsSetTheirTargetsAndFlags)
{
    Element->SetDefaultActionFlags(UIACTIONFLAG_DONOTWAIT, false);
    // ShowAndBlendIn always carries REMOVEOTHERACTIONS; Delete omits the defaults.
    Element->Wait(0, 3, 100.0f);
    Element->ShowAndBlendIn(0, 3, 1.0f);
    ASSERT_EQ(Element->CountRenderActions(3), 1);
    EXPECT_EQ(Element->GetFirstRenderAction(3)->Flags, UIACTIONFLAG_DONOTWAIT | UIACTIONFLAG_REMOVEOTHERACTIONS);
    EXPECT_TRUE(Element->IsFlag(UISTATE_VISIBLE));
    Element->Delete(UIACTIONFLAG_SINE, 2);
    ASSERT_EQ(Element->CountRenderActions(2), 1);
    EXPECT_EQ(Element->GetFirstRenderAction(2)->Flags, UIACTIONFLAG_SINE);
    EXPECT_FLOAT_EQ(Element->GetFirstRenderAction(2)->Duration, 0.0f);
    Element->RemoveAllActions(-1);

    // Targets: one-factor scale w 1, one-angle rotation (0, 0, a, 0), gamma colour converted.
    Element->ScaleUniform(0, 0, 1.0f, 2.0f);
    Element->RotateZ(0, 1, 1.0f, 30.0f);
    Element->ChangeColorRGBA(0, 2, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f);
    Element->Move2(0, 3, 1.0f, 4.0f, 5.0f);
    const Vector scale = static_cast<UIActionVector*>(Element->GetFirstRenderAction(0))->Target;
    const Vector rotation = static_cast<UIActionVector*>(Element->GetFirstRenderAction(1))->Target;
    const Vector color = static_cast<UIActionVector*>(Element->GetFirstRenderAction(2))->Target;
    const Vector move = static_cast<UIActionVector*>(Element->GetFirstRenderAction(3))->Target;
    EXPECT_EQ(scale, Vector(2, 2, 2, 1));
    EXPECT_EQ(rotation, Vector(0, 0, 30, 0));
    EXPECT_NEAR(color.x, 0.2176376f, 1e-6f);
    EXPECT_FLOAT_EQ(color.w, 0.5f);
    EXPECT_EQ(move, Vector(4, 5, 0, 1));
}

TEST_F(UIActionTest, ChannelOutOfRangeIsLoggedAndDestroyed)
{
    const TestSupport::ExpectedAssertions assertionsExpected{
        "channel < UIACTION_CHANNEL_COUNT && \"channel<_countof(((UIElement*)NULL)->_FirstAction)\""};
    testing::internal::CaptureStderr();
    Element->AddAction(new UIActionMove(Vector(1, 1, 1, 1), 0, 4, 1.0f));
    GameConsole::Flush();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Action channel out of range [4/4]"), std::string::npos) << err;
    for (uint32_t c = 0; c < UIACTION_CHANNEL_COUNT; ++c)
        EXPECT_EQ(Element->CountRenderActions(c), 0);
}

TEST_F(UIActionTest, HiddenElementsRefuseMovesButBlendsShowThem)
{
    Element->RaiseFlag(UIFLAG_HIDDEN);
    Element->Move3(0, 0, 1.0f, 1, 2, 3);
    Element->Delete(0, 1);
    EXPECT_EQ(Element->CountRenderActions(0), 0);
    EXPECT_EQ(Element->CountRenderActions(1), 0);
    Element->AddAction(new UIActionBlend(true, 0, 0, 1.0f));
    EXPECT_EQ(Element->CountRenderActions(0), 1);
    EXPECT_EQ(Element->GetRenderFlags() & UIFLAG_HIDDEN, 0u);

    // A hide action is accepted by a hidden element and hides at its end.
    Element->RemoveAllActions(-1);
    UIElement* hidden = new UIElement();
    Screen->AddChild(hidden);
    hidden->AddAction(new UIActionHide(0, 0, 1.0f));
    Frame(0.0);
    EXPECT_EQ(hidden->GetRenderFlags() & UIFLAG_HIDDEN, 0u);
    Frame(1.0);
    EXPECT_NE(hidden->GetRenderFlags() & UIFLAG_HIDDEN, 0u);
}

TEST_F(UIActionTest, BlendEndRulesHoldWhenRemovedHalfWay)
{
    Element->SetLinearColorRGBA(1, 1, 1, 1);
    Element->BlendOutAndHide(0, 0, true, 1.0f);
    Frame(0.0);
    Frame(0.5);
    EXPECT_NEAR(Element->GetRenderColor().w, 0.5f, 1e-4f);
    EXPECT_EQ(Element->GetRenderFlags() & UIFLAG_HIDDEN, 0u);
    // Another action that clears the channel: the fade-out still hides.
    Element->AddAction(new UIActionHide(UIACTIONFLAG_REMOVEOTHERACTIONS, 0, 10.0f));
    EXPECT_NE(Element->GetRenderFlags() & UIFLAG_HIDDEN, 0u);
    EXPECT_EQ(Element->CountRenderActions(0), 1);

    // A fade-in removed half-way leaves the alpha where it was.
    Element->ShowAndBlendIn(0, 0, 1.0f);
    Element->SetLinearColorRGBA(1, 1, 1, 0);
    Frame(0.0);
    Frame(0.5);
    Element->RemoveAllActions(0);
    EXPECT_EQ(Element->GetRenderFlags() & UIFLAG_HIDDEN, 0u);
    EXPECT_NEAR(Element->GetRenderColor().w, 0.5f, 1e-4f);
}

TEST_F(UIActionTest, SmoothTextChangeFadesOutThenInWithTheNewText)
{
    UIText* text = new UIText();
    Screen->AddChild(text);
    // Empty text: the out-phase finishes at once and the new text fades in.
    text->PostTextSmoothChange(u"first", 0, 0, 1.0f);
    Frame(0.0);
    EXPECT_EQ(std::u16string(text->GetRenderText()), u"first");
    Frame(1.0);
    EXPECT_NEAR(text->GetRenderColor().w, 1.0f, 1e-6f);
    EXPECT_EQ(text->CountRenderActions(0), 0);

    text->PostTextSmoothChange(u"second", 0, 0, 1.0f);
    Frame(2.0);
    Frame(2.5);
    EXPECT_EQ(std::u16string(text->GetRenderText()), u"first");
    EXPECT_NEAR(text->GetRenderColor().w, 0.5f, 1e-4f);
    Frame(3.0);  // out-phase over: visible, empty, the in-phase sets the text
    EXPECT_EQ(std::u16string(text->GetRenderText()), u"second");
    EXPECT_EQ(text->GetRenderFlags() & UIFLAG_HIDDEN, 0u);
    EXPECT_NEAR(text->GetRenderColor().w, 0.0f, 1e-6f);
    Frame(3.5);
    EXPECT_NEAR(text->GetRenderColor().w, 0.5f, 1e-4f);
    Frame(4.0);
    EXPECT_NEAR(text->GetRenderColor().w, 1.0f, 1e-6f);
}

TEST_F(UIActionTest, ReleasingAParentDestroysEveryActionOnce)
{
    // Each fade-out destroyed before its end hides its element once; the
    // counter below checks that every action's destructor ran.
    struct CountingAction : UIAction
    {
        CountingAction(int* count, uint32_t channel) : UIAction(0, channel, 10.0f), Count(count) {}
        ~CountingAction() override { ++*Count; }
        int* Count;
    };
    int destroyed = 0;
    UIElement* parent = new UIElement();
    Screen->AddChild(parent);
    UIElement* child = new UIElement();
    parent->AddChild(child);
    UIElement* grandChild = new UIElement();
    child->AddChild(grandChild);
    for (uint32_t channel = 0; channel < UIACTION_CHANNEL_COUNT; ++channel)
    {
        parent->AddAction(new CountingAction(&destroyed, channel));
        child->AddAction(new CountingAction(&destroyed, channel));
        grandChild->AddAction(new CountingAction(&destroyed, channel));
    }
    Frame(0.0);
    const int32_t live = UIElement::GetLiveElementCount();
    parent->Release();
    EXPECT_EQ(destroyed, 12);
    EXPECT_EQ(UIElement::GetLiveElementCount(), live - 3);
}

TEST_F(UIActionTest, DeletedElementsCrossBackOnePerFrameLaterMarkedFirst)
{
    UIElement* a = new UIElement();
    UIElement* b = new UIElement();
    Screen->AddChild(a);
    Screen->AddChild(b);
    SafePointer<UIElement> weakA(a), weakB(b);
    a->Delete(0, 0);
    b->Delete(0, 0);
    Frame(0.0);  // both marked, a first: hidden and out of the render tree
    EXPECT_EQ(UIElement::GetPendingDeletionCount(), 2);
    EXPECT_NE(a->GetRenderFlags() & UIFLAG_HIDDEN, 0u);
    EXPECT_EQ(Screen->GetRenderFirstChild(), Element);
    EXPECT_EQ(Element->GetRenderNextSibling(), nullptr);
    EXPECT_EQ(a->GetParent(), Screen);  // the game side still holds them

    // Frame 1: b crosses; frame 2: a crosses.
    UIElement::ReleasePendingDeletion();
    UIElement::HandOverDeletedElement();
    EXPECT_NE(weakB.Get(), nullptr);
    UIElement::ReleasePendingDeletion();
    EXPECT_EQ(weakB.Get(), nullptr);
    EXPECT_NE(weakA.Get(), nullptr);
    UIElement::HandOverDeletedElement();
    UIElement::HandOverDeletedElement();  // the slot is taken: nothing more
    UIElement::ReleasePendingDeletion();
    EXPECT_EQ(weakA.Get(), nullptr);
    EXPECT_EQ(UIElement::GetPendingDeletionCount(), 0);
    EXPECT_EQ(Screen->GetFirstChild(), Element);

    // A delete under an ancestor already marked does nothing; one released
    // by other means while it waits is not released twice.
    UIElement* c = new UIElement();
    Element->AddChild(c);
    UIElement* d = new UIElement();
    Screen->AddChild(d);
    Element->Delete(0, 0);
    c->Delete(0, 0);
    d->Delete(0, 0);
    Frame(1.0);
    EXPECT_EQ(UIElement::GetPendingDeletionCount(), 2);
    UIElement::HandOverDeletedElement();  // d goes into the slot
    d->Release();                         // ... and is released here first
    EXPECT_EQ(UIElement::GetPendingDeletionCount(), 1);
    UIElement::ReleasePendingDeletion();  // the slot is empty now
    UIElement::HandOverDeletedElement();
    UIElement::ReleasePendingDeletion();
    EXPECT_EQ(UIElement::GetPendingDeletionCount(), 0);
    EXPECT_EQ(Screen->GetFirstChild(), nullptr);
}

// A deleted element has left the render tree while it waits to cross back:
// when its parent goes while it sits in the hand-over slot, it is released
// from there; when the renderer closes while it still waits, it is
// released then.
TEST_F(UIActionTest, DeletedElementsWaitingToCrossBackAreNotLost)
{
    const int32_t live = UIElement::GetLiveElementCount();
    UIElement* parent = new UIElement();
    Screen->AddChild(parent);
    UIElement* child = new UIElement();
    parent->AddChild(child);
    child->AddChild(new UIElement());
    child->Delete(0, 0);
    Frame(0.0);
    UIElement::HandOverDeletedElement();  // the child waits in the slot
    parent->Release();
    EXPECT_EQ(UIElement::GetLiveElementCount(), live + 2);
    UIElement::ReleasePendingDeletion();
    EXPECT_EQ(UIElement::GetLiveElementCount(), live);

    UIElement* first = new UIElement();
    UIElement* second = new UIElement();
    Screen->AddChild(first);
    first->AddChild(second);
    second->Delete(0, 0);
    Frame(1.0);
    first->Delete(0, 0);
    Frame(2.0);
    UIElement::HandOverDeletedElement();  // the first waits in the slot, the second in the list
    EXPECT_EQ(UIElement::GetPendingDeletionCount(), 1);
    UIElement::ReleaseAllPendingDeletion();
    EXPECT_EQ(UIElement::GetPendingDeletionCount(), 0);
    EXPECT_EQ(UIElement::GetLiveElementCount(), live);
    EXPECT_EQ(Screen->GetFirstChild(), Element);
    UIElement::ReleasePendingDeletion();
    UIElement::HandOverDeletedElement();
    UIElement::ReleasePendingDeletion();
    EXPECT_EQ(UIElement::GetLiveElementCount(), live);
}

TEST_F(UIActionTest, LoadingScreenFadesInThroughTheRenderer)
{
    gBrenilRenderer.SetInitialScreenSize(640, 360, 12, 0);
    ASSERT_TRUE(gBrenilRenderer.Init(7, true, false));
    UIScreen loading;
    loading.BlendingWhenUsedAsLoadingScreen = true;
    loading.Wait(0, 2, 100.0f);
    gBrenilRenderer.SetLoadingScreen(&loading, true, false);
    gBrenilRenderer.FlushTasks(true);
    EXPECT_EQ(loading.CountRenderActions(2), 0);
    ASSERT_EQ(loading.CountRenderActions(0), 1);
    EXPECT_NEAR(loading.GetRenderColor().w, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(loading.GetFirstRenderAction(0)->Duration, 0.3f);
    gBrenilRenderer.SetLoadingScreen(nullptr, false, false);
    gBrenilRenderer.Close();
}
