// The element tree on the game thread and the UI commands on the render side.
// Without a running renderer every command is applied at once, which lets
// these tests read the render side directly; the record tests run the
// renderer and read the posted bytes back from its queue.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Core/GameConsole.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/UI/UIElement.h"
#include "Engine/UI/UIScreen.h"
#include "Support/ExpectedAssertions.h"

namespace
{
// What f wrote to the console (errors reach standard error).
template <class F>
std::string Console(F f)
{
    // gtest allows one stderr capture at a time, so f must not call Console itself. The flush
    // comes before the capture ends so that console text still pending lands in the returned
    // string.
    testing::internal::CaptureStderr();
    f();
    GameConsole::Flush();
    return testing::internal::GetCapturedStderr();
}

// The tolerance is absolute and applies to each component. EXPECT rather than ASSERT lets one
// failing call report all four components.
void ExpectVector(const Vector& v, float x, float y, float z, float w, float tolerance = 1e-5f)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
    EXPECT_NEAR(v.w, w, tolerance);
}

// Names every reaction entry and look handler a state change goes through.
class LookRecorder : public UIElement
{
public:
// Each use pastes one entry and one handler override from the same word: Show gives OnShowReaction
// and HandleShow. Both note their name before calling the base, so Calls keeps the order in which
// the calls begin, and both return the base's answer, so the element behaves as a plain UIElement
// does.
#define RECORD_LOOK(Look)                                      \
    bool On##Look##Reaction(bool immediate) override           \
    {                                                          \
        Calls.push_back("On" #Look "Reaction");                \
        return UIElement::On##Look##Reaction(immediate);       \
    }                                                          \
    bool Handle##Look(bool immediate) override                 \
    {                                                          \
        Calls.push_back("Handle" #Look);                       \
        return UIElement::Handle##Look(immediate);             \
    }
    RECORD_LOOK(Show)
    RECORD_LOOK(Hide)
    RECORD_LOOK(Enable)
    RECORD_LOOK(Select)
    RECORD_LOOK(Unselect)
    RECORD_LOOK(Highlight)
    RECORD_LOOK(SHighlight)
    RECORD_LOOK(Press)
    RECORD_LOOK(UnPress)
    RECORD_LOOK(Focus)
    RECORD_LOOK(Disable)
    RECORD_LOOK(DSelect)
    RECORD_LOOK(DUnselect)
    RECORD_LOOK(DHighlight)
    RECORD_LOOK(DSHighlight)
    RECORD_LOOK(DPress)
    RECORD_LOOK(DUnPress)
    RECORD_LOOK(DFocus)
#undef RECORD_LOOK
    bool PlayEventSound18(bool immediate) override
    {
        // Written out by hand because the entry's name does not fit the On...Reaction pattern that
        // the macro pastes.
        Calls.push_back("PlayEventSound18");
        return UIElement::PlayEventSound18(immediate);
    }
    bool HandleSoundOnlyEvent(bool immediate) override
    {
        Calls.push_back("HandleSoundOnlyEvent");
        return UIElement::HandleSoundOnlyEvent(immediate);
    }
    // Returns the names recorded since the last call, joined by single spaces, and empties the
    // list. Tests also call it just to drop what their setup recorded.
    std::string Take()
    {
        std::string joined;
        for (const std::string& call : Calls)
            joined += (joined.empty() ? "" : " ") + call;
        Calls.clear();
        return joined;
    }
    std::vector<std::string> Calls;
};

// A kind that keeps its own press look and refuses the disabled one.
class OwnPressLook : public UIElement
{
public:
    // Replaces the base handler without calling it, so the counter and the true answer come from
    // this class alone.
    bool HandlePress(bool immediate) override
    {
        (void)immediate;
        ++Presses;
        return true;
    }
    // Leaves Presses alone, so a disabled press can be told from a normal one by the count as well
    // as by the answer.
    bool HandleDPress(bool immediate) override
    {
        (void)immediate;
        return false;
    }
    int Presses = 0;
};

// Each test must leave as many live elements as it found. Roots holds the elements the fixture has
// to release; children are left out because the release of their parent destroys them.
class UIElementTest : public testing::Test
{
protected:
    void SetUp() override
    {
        LiveAtStart = UIElement::GetLiveElementCount();
    }
    void TearDown() override
    {
        // Everything in Roots must still be alive and without a parent here. A test that releases
        // an element itself has to take it out of Roots first, or it would be released twice.
        for (UIElement* element : Roots)
            element->Release();
        // With the renderer running, releases travel through its queue, so the queue is drained
        // before the live elements are counted.
        if (gBrenilRenderer.IsThreadInterfaceInitialized())
            gBrenilRenderer.FlushTasks(true);
        GameConsole::Flush();
        EXPECT_EQ(UIElement::GetLiveElementCount(), LiveAtStart);
    }
    // An element the fixture releases at the end.
    UIElement* Root()
    {
        Roots.push_back(new UIElement());
        return Roots.back();
    }
    // The parent owns the result, so it must not go into Roots as well. A test that detaches such
    // a child has to hand it to Roots or release it.
    static UIElement* Child(UIElement* parent, const char* name = nullptr)
    {
        UIElement* child = new UIElement();
        child->SetName(name);
        parent->AddChild(child);
        return child;
    }
    std::vector<UIElement*> Roots;
    int32_t LiveAtStart = 0;
};
}  // namespace

TEST_F(UIElementTest, EveryLookReachesItsOwnEntryAndHandler)
{
    // In the order of the reaction numbers.
    const struct
    {
        // The row index is the reaction number passed to PlayReaction, so the order matters. A new
        // reaction needs a row here: a missing one would leave null pointers, from which
        // std::string cannot be built.
        const char* Entry;
        const char* Handler;
    } looks[UIREACTION_COUNT] = {
        {"OnShowReaction", "HandleShow"},
        {"OnHideReaction", "HandleHide"},
        {"OnEnableReaction", "HandleEnable"},
        {"OnSelectReaction", "HandleSelect"},
        {"OnUnselectReaction", "HandleUnselect"},
        {"OnHighlightReaction", "HandleHighlight"},
        {"OnSHighlightReaction", "HandleSHighlight"},
        {"OnPressReaction", "HandlePress"},
        {"OnUnPressReaction", "HandleUnPress"},
        {"OnFocusReaction", "HandleFocus"},
        {"OnDisableReaction", "HandleDisable"},
        {"OnDSelectReaction", "HandleDSelect"},
        {"OnDUnselectReaction", "HandleDUnselect"},
        {"OnDHighlightReaction", "HandleDHighlight"},
        {"OnDSHighlightReaction", "HandleDSHighlight"},
        {"OnDPressReaction", "HandleDPress"},
        {"OnDUnPressReaction", "HandleDUnPress"},
        {"OnDFocusReaction", "HandleDFocus"},
        {"PlayEventSound18", "HandleSoundOnlyEvent"},
    };
    LookRecorder& element = *new LookRecorder();
    Roots.push_back(&element);
    for (uint32_t k = 0; k < UIREACTION_COUNT; ++k)
    {
        element.PlayReaction(k, true);
        // The whole string is compared, so an extra, repeated or swapped call fails too. For k = 0
        // it must be exactly "OnShowReaction HandleShow".
        EXPECT_EQ(element.Take(), std::string(looks[k].Entry) + " " + looks[k].Handler) << k;
    }
    // The handlers answer as the element's table does: enable and disable
    // apply their presets and answer true, the others answer false.
    EXPECT_TRUE(element.OnEnableReaction(true));
    // Show is expected to answer true as well; the false answers are checked on press and on the
    // sound-only handler.
    EXPECT_TRUE(element.OnShowReaction(true));
    EXPECT_FALSE(element.OnPressReaction(true));
    EXPECT_FALSE(element.HandleSoundOnlyEvent(true));
    element.Take();

    // State changes come in through the entries: a press, then the press
    // of a disabled element.
    element.SetPress(true);
    // Read before Take empties the list. It requires HandlePress to be the last call recorded,
    // while the search below allows other reactions ahead of the pair.
    EXPECT_EQ(element.Calls.back(), "HandlePress");
    EXPECT_NE(element.Take().find("OnPressReaction HandlePress"), std::string::npos);
    element.SetPress(false);
    element.SetEnable(false);
    // Drops what the unpress and the disabling recorded, so the next search sees the second press
    // alone.
    element.Take();
    element.SetPress(true);
    EXPECT_NE(element.Take().find("OnDPressReaction HandleDPress"), std::string::npos);
}

TEST_F(UIElementTest, AKindOverridingOneHandlerIsReachedFromItsStateChange)
{
    OwnPressLook& element = *new OwnPressLook();
    Roots.push_back(&element);
    element.SetPress(true);
    // The count goes to 1 through SetPress and to 2 through the direct entry call. The disabled
    // press must then answer false and leave it at 2.
    EXPECT_EQ(element.Presses, 1);
    EXPECT_TRUE(element.OnPressReaction(true));
    EXPECT_EQ(element.Presses, 2);
    EXPECT_FALSE(element.PlayReaction(UIREACTION_DPRESS, true));
    EXPECT_EQ(element.Presses, 2);
}

TEST_F(UIElementTest, IdsRiseAndNeverRepeat)
{
    // The counter is shared by the whole process and earlier tests have advanced it, so ids are
    // checked relative to its current value.
    const int32_t before = UIElement::GetLastId();
    UIElement* a = Root();
    UIElement* b = Root();
    EXPECT_EQ(a->GetId(), before + 1);
    EXPECT_EQ(b->GetId(), before + 2);
    b->Release();
    // b was the last one pushed, so pop_back removes exactly the element just released. The next
    // element must get before + 3 and not take over b's before + 2.
    Roots.pop_back();
    EXPECT_EQ(Root()->GetId(), before + 3);
}

TEST(UIElementFirstTest, TheFirstElementEverHasIdOne)
{
    // Meaningful only as the first element of a process, while other tests
    // of the binary may have built elements before: a process of its own
    // (the binary started again for this test alone) builds it.
    const std::string style = testing::FLAGS_gtest_death_test_style;
    // The threadsafe style starts the binary again for the death test, so the id counter begins
    // afresh. The fast style forks, and the child would inherit the counter as earlier tests left
    // it.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The child reports through its exit code: 0 if the counter stood at 0 and the new element got
    // id 1, otherwise 1.
    EXPECT_EXIT(
        {
            const int32_t before = UIElement::GetLastId();
            UIElement* element = new UIElement();
            std::_Exit(before == 0 && element->GetId() == 1 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    // The flag is global to gtest, so it is put back for the tests that follow.
    testing::FLAGS_gtest_death_test_style = style;
}

TEST_F(UIElementTest, SearchesWalkThePreOrderWithTheElementFirst)
{
    // root(x) -> a(y) -> a1(x), b(x) -> b1(z)
    UIElement* root = Root();
    root->SetName("x");
    UIElement* a = Child(root, "y");
    UIElement* a1 = Child(a, "x");
    UIElement* b = Child(root, "x");
    UIElement* b1 = Child(b, "z");

    EXPECT_EQ(root->FindElementByName("x"), root);
    // a itself is named y, so the search goes on into its subtree and must not leave it for b.
    EXPECT_EQ(a->FindElementByName("x"), a1);
    EXPECT_EQ(root->FindElementByName("z"), b1);
    EXPECT_EQ(root->FindElementByName("none"), nullptr);
    // a1 comes before b in pre-order and has the same name. Getting b shows that this search looks
    // at direct children and leaves out both the element itself and deeper levels.
    EXPECT_EQ(root->FindChildByName(NameString("x")), b);
    // The ancestor search starts at the element itself, so a1 finds itself before it gets up to
    // root.
    EXPECT_EQ(a1->FindAncestorByName(NameString("x")), a1);
    EXPECT_EQ(a1->FindAncestorByName(NameString("y")), a);
    EXPECT_EQ(b1->FindAncestorByName(NameString("y")), nullptr);
    DynArray<UIElement*> all;
    root->CollectElementsByName(NameString("x"), all);
    // ASSERT, because the indexed reads below need the three entries.
    ASSERT_EQ(all.Size(), 3);
    EXPECT_EQ(all[0], root);
    EXPECT_EQ(all[1], a1);
    EXPECT_EQ(all[2], b);
    EXPECT_EQ(root->FindElementById(b1->GetId()), b1);
    EXPECT_TRUE(root->HasElementWithId(a1->GetId()));
    EXPECT_FALSE(a->HasElementWithId(b1->GetId()));
    EXPECT_TRUE(b1->IsDescendantOf(root));
    EXPECT_TRUE(b1->IsDescendantOf(b1));
    EXPECT_FALSE(b1->IsDescendantOf(a));
    EXPECT_FALSE(b1->IsDescendantOf(nullptr));
    EXPECT_EQ(b1->GetTopParent(), root);

    // Flags: (0, mask) matches the first element without the bits, itself included.
    a->RaiseFlag(UIFLAG_TRANSPARENT);
    root->RaiseFlag(UIFLAG_TRANSPARENT);
    // From a the walk skips a, which now carries the bit, and stops at a1. From b it stops at b
    // itself.
    EXPECT_EQ(a->FindElementByFlag(0, UIFLAG_TRANSPARENT), a1);
    EXPECT_EQ(b->FindElementByFlag(0, UIFLAG_TRANSPARENT), b);
    // The mask picks the bits to look at and the first argument gives their required value: here
    // transparent set and hidden clear, which root meets.
    EXPECT_EQ(root->FindElementByFlag(UIFLAG_TRANSPARENT, UIFLAG_TRANSPARENT | UIFLAG_HIDDEN), root);
}

TEST_F(UIElementTest, FocusableIndexKeepsOneRecordPerElement)
{
    // The index is shared by all elements, so sizes are compared with the size at the start.
    const int before = UIElement::GetFocusableIndexSize();
    UIElement* root = Root();
    UIElement* a = Child(root);
    a->RaiseFlag(UIFLAG_FOCUSABLEWITHMOUSE);
    a->RaiseFlag(UIFLAG_FOCUSABLEWITHMOUSE);
    EXPECT_EQ(UIElement::GetFocusableIndexSize(), before + 1);
    a->ClearFlag(UIFLAG_TRANSPARENT);  // another bit keeps it
    EXPECT_EQ(UIElement::FindFocusableElement(a->GetId()), a);
    UIElement* b = Child(root);
    b->RaiseFlag(UIFLAG_FOCUSABLEWITHMOUSE);
    // root has the lowest id but is flagged last, so its record cannot simply be appended. The
    // lookups that follow check that root and b are still found after the insertion.
    root->RaiseFlag(UIFLAG_FOCUSABLEWITHMOUSE);  // an older id goes in front
    EXPECT_EQ(UIElement::GetFocusableIndexSize(), before + 3);
    EXPECT_EQ(UIElement::FindFocusableElement(root->GetId()), root);
    a->ClearFlag(UIFLAG_FOCUSABLEWITHMOUSE);
    EXPECT_EQ(UIElement::FindFocusableElement(a->GetId()), nullptr);
    EXPECT_EQ(UIElement::FindFocusableElement(b->GetId()), b);
    // Release takes the rest out.
    root->Release();
    // root is already released, so the fixture must not release it again. Its release and that of
    // b take out the two records left after a was cleared.
    Roots.clear();
    EXPECT_EQ(UIElement::GetFocusableIndexSize(), before);
}

TEST_F(UIElementTest, AddChildKeepsOrderMovesAndPassesDefaultFlags)
{
    UIElement* root = Root();
    UIElement* a = Child(root);
    UIElement* b = Child(root);
    root->AddChild(a);  // already here: order kept
    EXPECT_EQ(root->GetFirstChild(), a);
    EXPECT_EQ(a->GetNextSibling(), b);
    // The render side keeps its own links, so both trees are checked after a change.
    EXPECT_EQ(root->GetRenderFirstChild(), a);
    EXPECT_EQ(a->GetRenderNextSibling(), b);

    UIElement* other = Root();
    other->SetDefaultActionFlags(0x10, false);
    // Added before a moves, so the 0x10 found on it later must have been passed down through a.
    UIElement* grandChild = Child(a);
    other->AddChild(a);
    EXPECT_EQ(root->GetFirstChild(), b);
    // a was the first child of root; taking it out has to clear the back link of b as well.
    EXPECT_EQ(b->GetPrevSibling(), nullptr);
    EXPECT_EQ(a->GetParent(), other);
    EXPECT_EQ(a->GetDefaultActionFlags(), 0x10u);
    EXPECT_EQ(grandChild->GetDefaultActionFlags(), 0x10u);
    EXPECT_EQ(a->GetRenderParent(), other);
    EXPECT_EQ(root->GetRenderFirstChild(), b);

    // RemoveChild of someone else's child changes nothing.
    root->RemoveChild(a);
    EXPECT_EQ(a->GetParent(), other);
    EXPECT_EQ(a->GetRenderParent(), other);
    other->RemoveChild(a);
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(a->GetRenderParent(), nullptr);
    EXPECT_EQ(other->GetFirstChild(), nullptr);
    // a has no parent any more, so nobody else would release it. grandChild is still below a and
    // goes with it.
    Roots.push_back(a);
}

TEST_F(UIElementTest, ChildrenBoundsWithoutChildrenAreZeroEveryTime)
{
    UIElement* root = Root();
    for (int i = 0; i < 2; ++i)
    {
        // The fives make sure the results are written by the call and are not just left over from
        // fresh vectors.
        Vector mn(5, 5, 5, 5), mx(5, 5, 5, 5);
        root->ComputeChildrenBounds(mn, mx, 0);
        ExpectVector(mn, 0, 0, 0, 1);
        ExpectVector(mx, 0, 0, 0, 1);
    }
    // One child of size 10 x 20 at (5, 7), a grandchild beyond it.
    UIElement* a = Child(root);
    a->SetSizeXY(10, 20);
    a->SetPositionXYZ(5, 7, 0);
    UIElement* g = Child(a);
    g->SetSizeXY(1, 1);
    g->SetPositionXYZ(30, 0, 0);
    Vector mn, mx;
    root->ComputeChildrenBounds(mn, mx, 0);
    // a covers 5..15 by 7..27. g lies at 5 + 30 = 35 and 7 + 0 = 7 and covers 35..36 by 7..8. The
    // union runs from (5, 7) to (36, 27).
    ExpectVector(mn, 5, 7, 0, 1);
    ExpectVector(mx, 36, 27, 0, 1);
    // An excluded child still passes its children on.
    a->RaiseFlag(UIFLAG_TRANSPARENT);
    root->ComputeChildrenBounds(mn, mx, UIFLAG_TRANSPARENT);
    // With a left out only the box of g remains, still shifted by the position of a. mn and mx
    // hold the previous result here, which must not leak into the new one.
    ExpectVector(mn, 35, 7, 0, 1);
    ExpectVector(mx, 36, 8, 0, 1);
}

TEST_F(UIElementTest, RenderSideAppliesTheBaseCommands)
{
    UIElement* e = Root();
    e->SetAnchor(Vector(1, 2, 3, 4));
    // The render side stores x, y and z negated and keeps w.
    ExpectVector(e->GetRenderAnchor(), -1, -2, -3, 4);

    e->SetPosition(Vector(10, 20, 30, 40));
    // The three bools select x, y and z. y is masked out and stays 20, and w stays 40.
    e->SetPositionWithMask(true, false, true, 1, 2, 3);
    ExpectVector(e->GetRenderPosition(), 1, 20, 3, 40);

    e->SetScaleXYZ(-1, 1, 1);
    // One negative axis mirrors the element; two cancel each other, as the next scale shows.
    EXPECT_TRUE(e->IsRenderMirrored());
    e->SetScaleXYZ(-1, -1, 1);
    EXPECT_FALSE(e->IsRenderMirrored());
    e->SetScaleUniform(2);
    ExpectVector(e->GetRenderScale(), 2, 2, 2, 0);
    EXPECT_FLOAT_EQ(e->GetRenderLocalMatrix().v[0].x, 2.0f);

    e->SetSize(Vector(7, 8, 9, 1));
    e->SetSizeXY(3, 4);
    // SetSizeXY leaves the game-side size at the value given to SetSize, while the render side
    // takes the new one with z and w 0. The box maximum follows the render size but has w 1.
    ExpectVector(e->GetGameSideSize(), 7, 8, 9, 1);
    ExpectVector(e->GetRenderSize(), 3, 4, 0, 0);
    ExpectVector(e->GetRenderBoxMax(), 3, 4, 0, 1);

    e->SetTag("tag");
    EXPECT_STREQ(e->GetRenderTag().GetTextSafe(), "tag");
    e->SetTag(nullptr);
    EXPECT_TRUE(e->GetRenderTag().IsEmpty());

    e->SetWindowAlignment(UIWINDOWALIGNMENT_RIGHTBOTTOM);
    e->SetAspectScaling(UIWINDOWASPECTSCALING_BOTH);
    e->SetBlendMode(BLEND_ADD);
    e->SetColorMode(UICOLOR_STATIC);
    EXPECT_EQ(e->GetRenderWindowAlignment(), 8u);
    EXPECT_EQ(e->GetRenderAspectScaling(), 3u);
    EXPECT_EQ(e->GetRenderBlendMode(), 2u);
    EXPECT_EQ(e->GetRenderColorMode(), 0u);

    // Flags: recursive reaches the render descendants only on the render side.
    UIElement* c = Child(e);
    e->RaiseFlag(UIFLAG_DRAWDEBUGBOX, true);
    EXPECT_EQ(c->GetFlags() & UIFLAG_DRAWDEBUGBOX, 0u);
    EXPECT_NE(c->GetRenderFlags() & UIFLAG_DRAWDEBUGBOX, 0u);
    e->RaiseRenderFlag(0x8, true);
    // These bits are kept apart from the ones GetRenderFlags returns.
    EXPECT_EQ(c->GetRenderFlags2(), 0x8u);
}

TEST_F(UIElementTest, MorphIntoConnectionSpansTheTwoElements)
{
    UIElement* root = Root();
    UIElement* a = Child(root);
    UIElement* b = Child(root);
    UIElement* bar = Child(root);
    b->SetPositionXYZ(30, 40, 0);
    bar->SetSizeXY(1, 10);
    bar->MorphIntoConnectionBetween(a, b);
    // From (0, 0) to (30, 40) the distance is sqrt(900 + 1600) = 50, which becomes the width,
    // while the height stays 10. The angle is atan2(40, 30) = 53.13 degrees.
    EXPECT_NEAR(bar->GetRenderSize().x, 50.0f, 1e-4f);
    EXPECT_NEAR(bar->GetRenderSize().y, 10.0f, 1e-6f);
    EXPECT_NEAR(bar->GetRenderRotation().z, 53.1301f, 1e-3f);
    // The bar is moved by half its height at right angles to the line, so that it lies centred on
    // it: 5 * sin = 5 * 0.8 = 4 in x and -5 * cos = -5 * 0.6 = -3 in y.
    EXPECT_NEAR(bar->GetRenderPosition().x, 4.0f, 1e-4f);
    EXPECT_NEAR(bar->GetRenderPosition().y, -3.0f, 1e-4f);
    bar->MorphIntoConnectionBetween(a, nullptr);  // nothing
    EXPECT_NEAR(bar->GetRenderSize().x, 50.0f, 1e-4f);
}

TEST_F(UIElementTest, RefusedCommandsTouchNothing)
{
    // Declares the assertion texts this test provokes on purpose. The object has to outlive the
    // calls below, so it stands first in the test.
    const TestSupport::ExpectedAssertions assertionsExpected{
        "false @ UIElementRenderingThread.cpp", "false @ UIScreen.cpp",
        "static_cast<uint32_t>(channel) < UIACTION_CHANNEL_COUNT && \"channel<_countof(_FirstAction)\""};
    UIElement* e = Root();
    // Puts one action into channel 1, which the refused removals must leave in place.
    e->Wait(0, 1, 10.0f);
    EXPECT_NE(Console([&] { e->RemoveAllActions(4); }).find("channel<_countof(_FirstAction)"), std::string::npos);
    EXPECT_EQ(e->CountRenderActions(1), 1);
    // Of the negative channels used here, -1 is the one that empties channel 1, as the end of the
    // test shows; -2 must not act like it.
    e->RemoveAllActions(-2);
    EXPECT_EQ(e->CountRenderActions(1), 1);

    // An unknown command asserts and reads nothing: the next one still works.
    const float data[4] = {9, 9, 9, 9};
    const std::string err =
        Console([&] { UIElement::PostCommand(&UICommandEntry<&UIElement::ExecuteRenderCommand>, 26, e, data, 16); });
    EXPECT_NE(err.find("Assertion failed! (false)"), std::string::npos) << err;
    // Had the payload been read, the nines would show up here.
    ExpectVector(e->GetRenderExtraParam(), 0, 0, 0, 0);
    // Another unknown command, this time through the entry of UIScreen and with no payload at all.
    UIElement::PostCommand(&UICommandEntry<&UIScreen::ExecuteRenderCommand>, 40, e, nullptr, 0);

    e->RemoveAllActions(-1);
    EXPECT_EQ(e->CountRenderActions(1), 0);
}

TEST_F(UIElementTest, ReleaseOfAParentDestroysItsSubtreeAndCountsBack)
{
    const int32_t live = UIElement::GetLiveElementCount();
    UIElement* root = new UIElement();
    UIElement* a = Child(root);
    Child(a);
    Child(root);
    SafePointer<UIElement> weak(a);
    // root, a, the child of a and the second child of root make four.
    EXPECT_EQ(UIElement::GetLiveElementCount(), live + 4);
    root->Release();
    // The weak pointer goes null although a was never released directly, which shows that the
    // release reached the subtree.
    EXPECT_EQ(weak.Get(), nullptr);
    EXPECT_EQ(UIElement::GetLiveElementCount(), live);

    // DeleteChildren keeps the element.
    UIElement* keep = Root();
    Child(Child(keep));
    keep->DeleteChildren();
    EXPECT_EQ(keep->GetFirstChild(), nullptr);
    EXPECT_EQ(keep->GetRenderFirstChild(), nullptr);
    EXPECT_EQ(UIElement::GetLiveElementCount(), live + 1);
}

TEST_F(UIElementTest, MemoryGuardReleasesOnlyElementsNeverAttached)
{
    const int32_t live = UIElement::GetLiveElementCount();
    UIElement* home = Root();  // built before the guard: not under it
    UIElement::EnableUIMemoryGuard();
    // The root is an element itself and counts as live until the guard is disabled.
    UIElement* guard = UIElement::GetMemoryGuardRoot();
    ASSERT_NE(guard, nullptr);
    UIElement::EnableUIMemoryGuard();  // a second call keeps the root
    EXPECT_EQ(UIElement::GetMemoryGuardRoot(), guard);
    UIElement* lost = new UIElement();
    SafePointer<UIElement> weakLost(lost);
    UIElement* kept = new UIElement();
    UIElement* reported = new UIElement();
    // While the guard is on, a new element starts out as a child of the guard root. Leaving that
    // parent is what saves it from the release at the end.
    EXPECT_EQ(lost->GetParent(), guard);
    // Adding it to a real parent moves kept out from under the guard.
    home->AddChild(kept);
    UIElement::UIMemoryGuardReportElement(reported);
    UIElement::UIMemoryGuardReportElement(nullptr);
    // Reporting detaches the element without giving it an owner, so the test releases it itself
    // further down.
    EXPECT_EQ(reported->GetParent(), nullptr);
    UIElement::DisableUIMemoryGuard();
    EXPECT_EQ(UIElement::GetMemoryGuardRoot(), nullptr);
    EXPECT_EQ(weakLost.Get(), nullptr);
    EXPECT_EQ(kept->GetParent(), home);
    EXPECT_EQ(home->GetRenderFirstChild(), kept);
    reported->Release();
    UIElement::DisableUIMemoryGuard();  // none: nothing
    // The guard root and `lost` are gone; `home`, `kept` remain.
    EXPECT_EQ(UIElement::GetLiveElementCount(), live + 2);
}

TEST_F(UIElementTest, RecipeLookupsReportWhatIsMissing)
{
    // Starts with a non-null value so that the null below must come from the call. The pointer is
    // never dereferenced.
    UIElement* created = reinterpret_cast<UIElement*>(1);
    const std::string err = Console([&] { created = UIElement::CreateFromRecipe("no/such/recipe.xml", nullptr); });
    EXPECT_EQ(created, nullptr);
    EXPECT_NE(err.find("Recipe [no/such/recipe.xml] not found!"), std::string::npos) << err;
    UIElement* root = Root();
    Child(root);
    EXPECT_FALSE(root->ApplyRecipePreset("Preset", true, 0x200, 0, true, true, 0.0f));
    EXPECT_EQ(root->CreateElementFromSubRecipe("x"), nullptr);
    EXPECT_EQ(root->GetRecipePrefab(), nullptr);
    EXPECT_FALSE(root->GetRecipeBoolProperty("Visible", nullptr));
    Vector v(1, 2, 3, 4);
    root->LoadRecipeVectorProperty(&v, "Position", nullptr);
    // A property that cannot be found leaves the caller's vector as it was, so a default can be
    // set before the call.
    ExpectVector(v, 1, 2, 3, 4);
}

TEST_F(UIElementTest, HierarchyFocusStopsAtHiddenOrBlockingAncestors)
{
    UIElement* root = Root();
    UIElement* a = Child(root);
    EXPECT_TRUE(a->IsHierarchyFocusable());
    root->BlockFocus();
    // a has no block of its own; the answer comes from walking up to root.
    EXPECT_FALSE(a->IsHierarchyFocusable());
    root->UnblockFocus();
    root->BlendOutAndHide(0, 0, true, 0.0f);  // clears the visible bit at once
    EXPECT_FALSE(a->IsHierarchyFocusable());
    EXPECT_FALSE(root->IsFlag(UISTATE_VISIBLE));
    // Hiding touches the visible state and leaves the enabled one set.
    EXPECT_TRUE(root->IsFlag(UISTATE_ENABLED));
}

// ---------------------------------------------------------------------------
// Records in the renderer's queue

namespace
{
struct Record
{
    uint32_t Command;
    std::vector<uint8_t> Data;  // after the element
    uint64_t Element;
    uint64_t Handler;
};
// Global because the trace hook is a plain function and cannot carry a pointer to the fixture.
std::vector<Record> gRecords;

void TraceRecords(uint32_t opcode, const uint8_t* payload, uint32_t length)
{
    // Other tasks pass through the same hook and are skipped. The header size must cover at least
    // 28 bytes, or the copy of the data below would start past the end of the payload.
    if (opcode != RENDERTASK_CALL || length < UICOMMAND_HEADER_SIZE)
        return;
    Record record;
    // Offsets in the payload: handler at 0, command at 16, element at 20, data from 28 on. The
    // element is not on an 8-byte boundary, hence memcpy instead of a cast.
    std::memcpy(&record.Handler, payload, 8);
    std::memcpy(&record.Command, payload + 16, 4);
    std::memcpy(&record.Element, payload + 20, 8);
    record.Data.assign(payload + 28, payload + length);
    gRecords.push_back(record);
}

class UIRecordTest : public UIElementTest
{
protected:
    void SetUp() override
    {
        UIElementTest::SetUp();
        gRecords.clear();
        gBrenilRenderer.SetInitialScreenSize(640, 360, 12, 0);
        // Installed before Init, so the hook is already in place when the renderer starts.
        gBrenilRenderer.SetTaskTrace(TraceRecords);
        ASSERT_TRUE(gBrenilRenderer.Init(7, true, false));
    }
    void TearDown() override
    {
        // The base goes first because its releases and its flush need the renderer open. The trace
        // is taken off after Close.
        UIElementTest::TearDown();  // releases through the queue
        gBrenilRenderer.Close();
        gBrenilRenderer.SetTaskTrace(nullptr);
    }
    // The records posted by f, read back from the queue after it ran.
    template <class F>
    std::vector<Record> Posted(F f)
    {
        // Drains what was posted earlier, such as the creation of the elements, so that clearing
        // gRecords leaves nothing but the records of f. The second flush makes sure these have all
        // run before they are read.
        gBrenilRenderer.FlushTasks(true);
        gRecords.clear();
        f();
        gBrenilRenderer.FlushTasks(true);
        return gRecords;
    }
    static std::vector<uint8_t> Floats(std::initializer_list<float> values)
    {
        // Gives the floats in the machine's own byte order, as they stand in a record.
        std::vector<uint8_t> bytes(values.size() * 4);
        std::memcpy(bytes.data(), values.begin(), bytes.size());
        return bytes;
    }
};
}  // namespace

TEST_F(UIRecordTest, RecordsCarryTheCommandLayoutByteForByte)
{
    UIElement* e = Root();
    const uint64_t address = reinterpret_cast<uintptr_t>(e);

    std::vector<Record> records = Posted([&] { e->SetTag(nullptr); });
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Command, 20u);
    EXPECT_EQ(records[0].Element, address);
    EXPECT_EQ(records[0].Handler, reinterpret_cast<uintptr_t>(&UICommandEntry<&UIElement::ExecuteRenderCommand>));
    // A null tag is sent as a length of 0 with no text after it.
    EXPECT_EQ(records[0].Data, std::vector<uint8_t>({0, 0, 0, 0}));

    records = Posted([&] { e->SetTag(""); });
    ASSERT_EQ(records.size(), 1u);
    // An empty tag differs from a null one: the length is 1, in little-endian order, and counts
    // the terminating zero that follows.
    EXPECT_EQ(records[0].Data, std::vector<uint8_t>({1, 0, 0, 0, 0}));

    records = Posted([&] { e->SetPositionWithMask(true, false, true, 1, 2, 3); });
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Command, 11u);
    // The position with w 1, then the mask sent as floats: 1, 0, 1 for x, y, z and a 0 to fill the
    // second vector.
    EXPECT_EQ(records[0].Data, Floats({1, 2, 3, 1, 1, 0, 1, 0}));

    records = Posted([&] { e->SetScaleUniform(2); });
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Data, Floats({2, 2, 2, 0}));

    // The one-factor Scale action targets w 1; it arrives as command 24.
    records = Posted([&] { e->ScaleUniform(0, 0, 0.0f, 2.0f); });
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Command, 24u);
    ASSERT_EQ(records[0].Data.size(), 8u);

    struct Case
    {
        const char* Name;
        std::function<void()> Post;
        uint32_t Command;
        size_t Length;
    };
    UIElement* other = Root();
    // The calls are stored and run later, one at a time, inside Posted. In the AddChild row,
    // adding null must post nothing and adding a child already in place must still post one
    // record, since exactly one is expected.
    const Case cases[] = {
        {"SetWindowAlignment", [&] { e->SetWindowAlignment(1); }, 8, 4},
        {"SetAspectScaling", [&] { e->SetAspectScaling(1); }, 9, 4},
        {"SetPosition", [&] { e->SetPositionXYZ(1, 2, 3); }, 10, 16},
        {"SetAnchor", [&] { e->SetAnchorXYZ(1, 2, 3); }, 12, 16},
        {"SetRotation", [&] { e->SetRotationZ(5); }, 13, 16},
        {"SetSize", [&] { e->SetSizeXY(1, 2); }, 15, 16},
        {"SetRenderExtraVector", [&] { e->SetRenderExtraVector(Vector()); }, 16, 16},
        {"SetColor", [&] { e->SetColorRGBA(1, 1, 1, 1); }, 17, 16},
        {"SetBlendMode", [&] { e->SetBlendMode(1); }, 18, 4},
        {"SetColorMode", [&] { e->SetColorMode(1); }, 19, 4},
        {"SetExtraParamVector", [&] { e->SetExtraParamVector(Vector()); }, 21, 16},
        {"RemoveAllActions", [&] { e->RemoveAllActions(-1); }, 23, 4},
        {"PostTrackingUpdate", [&] { e->PostTrackingUpdate(Vector(), 1, 1.0f); }, 25, 24},
        {"RaiseFlag", [&] { e->RaiseFlag(UIFLAG_TRANSPARENT); }, 4, 5},
        {"ClearFlag", [&] { e->ClearFlag(UIFLAG_TRANSPARENT); }, 5, 5},
        {"RaiseRenderFlag", [&] { e->RaiseRenderFlag(1); }, 27, 5},
        {"MorphIntoConnectionBetween", [&] { e->MorphIntoConnectionBetween(other, other); }, 29, 16},
        {"AddChild", [&] { other->AddChild(nullptr); e->AddChild(e->GetFirstChild()); }, 1, 8},
    };
    // Gives e the first child that the AddChild row asks for. Its own records are drained by the
    // first flush in Posted.
    e->AddChild(new UIElement());
    for (const Case& c : cases)
    {
        records = Posted(c.Post);
        // ASSERT, because records[0] is read next; the name tells which row failed.
        ASSERT_EQ(records.size(), 1u) << c.Name;
        EXPECT_EQ(records[0].Command, c.Command) << c.Name;
        EXPECT_EQ(records[0].Data.size(), c.Length) << c.Name;
    }
}

TEST_F(UIRecordTest, CommandsReachTheRenderSideInPostingOrder)
{
    UIElement* e = Root();
    // Nothing is flushed between these calls, so all of them wait in the queue together and the
    // final state depends on the order in which they run.
    e->SetPositionXYZ(5, 6, 7);
    e->Move3(0, 0, 0.0f, 8, 9, 10);  // starts from the position just set
    e->SetAnchor(Vector(1, 2, 3, 4));
    gBrenilRenderer.FlushTasks(true);
    // The flush applies the commands but does not advance the action: the position is still the
    // one that was set, and the move is counted as waiting in channel 0 even with a duration of 0.
    ExpectVector(e->GetRenderPosition(), 5, 6, 7, 1);
    EXPECT_EQ(e->CountRenderActions(0), 1);
    ExpectVector(e->GetRenderAnchor(), -1, -2, -3, 4);
}
