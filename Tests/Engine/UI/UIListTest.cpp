// Lists: the render-side motion (drag, fling, glide, spring back) with the
// action clock set by the test, and the game-side handling of taps on
// entries. Without a running renderer every command is applied at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/GameConsole.h"
#include "Core/Timer.h"
#include "Engine/UI/ActiveTouchTable.h"
#include "Engine/UI/UIAction.h"
#include "Engine/UI/UIButton.h"
#include "Engine/UI/UIList.h"
#include "Engine/UI/UIRendering.h"
#include "Engine/UI/UIRoundList.h"
#include "Engine/UI/UITextBase.h"

namespace
{
struct ClickCounter : SafePointerRoot
{
    int Counts[32] = {};
    static void Handler(SafePointerRoot* agent, const UIEvent& event)
    {
        ++static_cast<ClickCounter*>(agent)->Counts[event.UserValue];
    }
};

class UIListTest : public testing::Test
{
protected:
    void SetUp() override
    {
        LiveAtStart = UIElement::GetLiveElementCount();
        SavedClocks = gUIActionClocks;
        SetTime(0.0);
        List = new UIList();
        List->SetSize(Vector(100, 100, 0, 0));
        List->SetRenderScreenHeight(100.0f);
    }
    void TearDown() override
    {
        List->Release();
        gUIActionClocks = SavedClocks;
        GameConsole::Flush();
        EXPECT_EQ(UIElement::GetLiveElementCount(), LiveAtStart);
    }
    static void SetTime(double seconds)
    {
        gUIActionClocks.SystemTime = Time(static_cast<int64_t>(seconds * Timer::TicksPerSecond));
    }
    template <class T = UIElement>
    T* AddEntries(int count, float height)
    {
        T* last = nullptr;
        for (int i = 0; i < count; ++i)
        {
            last = new T();
            last->SetSize(Vector(100, height, 0, 0));
            List->InsertEntry(last, -1, true);
        }
        return last;
    }
    // Frames until the motion rests (a release starts a glide, during which
    // presses do not count).
    void Settle()
    {
        for (int i = 0; i < 500 && List->GetRenderMotion() != UILIST_IDLE; ++i)
            List->RenderUpdateMotion();
    }
    void Tap(UIElement* element)
    {
        UIElement::ConsumeMouseDown(element, 1, 1);
        UIElement::ConsumeMouseUp(element, 1, 1);
        Settle();
    }
    // A drag to a pointer y in the unit square.
    void DragTo(float y) { List->OnDrag(Vector(0.5f, y, 0.0f, 0.0f)); }

    UIList* List = nullptr;
    UIActionClocks SavedClocks;
    int32_t LiveAtStart = 0;
};
}  // namespace

TEST_F(UIListTest, EntriesStackInTheContentRoot)
{
    AddEntries(3, 40);
    EXPECT_EQ(List->GetEntryCount(), 3);
    EXPECT_FLOAT_EQ(List->GetContentHeight(), 120.0f);
    EXPECT_EQ(List->GetEntry(2)->GetRenderPosition(), Vector(0, 80, 0, 1));
    // Inserting at the front moves the others down.
    UIElement* first = new UIElement();
    first->SetSize(Vector(100, 10, 0, 0));
    List->InsertEntry(first, 0, true);
    EXPECT_EQ(List->GetEntry(0), first);
    EXPECT_EQ(List->GetEntry(3)->GetRenderPosition(), Vector(0, 90, 0, 1));
    EXPECT_EQ(List->GetEntry(1)->GetRenderPosition(), Vector(0, 10, 0, 1));
    // Every entry is left out of the draw while it is outside the view.
    for (int i = 0; i < List->GetEntryCount(); ++i)
        EXPECT_NE(List->GetEntry(i)->GetRenderFlags() & UIFLAG_CULLTOVIEW, 0u) << i;

    // Reset without releasing: the entries survive without a parent.
    std::vector<UIElement*> kept;
    for (int i = 0; i < List->GetEntryCount(); ++i)
        kept.push_back(List->GetEntry(i));
    List->Reset(false);
    EXPECT_EQ(List->GetEntryCount(), 0);
    for (UIElement* e : kept)
    {
        EXPECT_EQ(e->GetParent(), nullptr);
        e->Release();
    }
}

TEST_F(UIListTest, FlingCapsTheSpeedAndDeceleratesLinearly)
{
    AddEntries(40, 50);  // 2000 high: the fling never reaches the end
    UIElement::ConsumeMouseDown(List, 1, 1);  // touch down at 0 s
    DragTo(0.5f);
    DragTo(0.2f);  // 30 up
    EXPECT_EQ(List->GetRenderMotion(), int(UILIST_DRAGGING));
    EXPECT_FLOAT_EQ(List->GetRenderOffset(), -30.0f);
    SetTime(0.1);
    List->ReleaseScroll();
    // -30 * 10 / 0.1 = -3000, capped.
    EXPECT_FLOAT_EQ(List->GetRenderVelocity(), -1500.0f);
    EXPECT_EQ(List->GetRenderMotion(), int(UILIST_GLIDING));
    for (int frame = 1; frame <= 8; ++frame)
    {
        SetTime(0.1 + 0.125 * frame);
        List->RenderUpdateMotion();
    }
    // Speeds 1312.5, 1125, ... 187.5 for 0.125 s each; the eighth frame
    // spends the speed and moves nothing.
    EXPECT_NEAR(List->GetRenderOffset(), -30.0f - 656.25f, 1e-3f);
    EXPECT_EQ(List->GetRenderMotion(), int(UILIST_SPRINGING));
}

TEST_F(UIListTest, OverscrollAtTheTopStopsAndSpringsBack)
{
    AddEntries(10, 50);
    UIElement::ConsumeMouseDown(List, 1, 1);
    float y = 0.1f;
    DragTo(y);
    for (int i = 0; i < 6; ++i)
        DragTo(y += 0.1f);  // 10 down each
    EXPECT_FLOAT_EQ(List->GetRenderOffset(), 30.0f);  // refused once past 25
    SetTime(1.0);
    List->ReleaseScroll();
    SetTime(1.1);
    List->RenderUpdateMotion();  // the glide is refused at once
    EXPECT_EQ(List->GetRenderMotion(), int(UILIST_SPRINGING));
    List->RenderUpdateMotion();
    EXPECT_FLOAT_EQ(List->GetRenderOffset(), 28.5f);  // 5 % a frame
    int frames = 1;
    while (List->GetRenderMotion() == UILIST_SPRINGING && frames < 200)
    {
        List->RenderUpdateMotion();
        ++frames;
    }
    EXPECT_LT(List->GetRenderOffset(), 1.0f);
    EXPECT_GT(List->GetRenderOffset(), 0.9f);
    List->RenderUpdateMotion();
    EXPECT_EQ(List->GetRenderMotion(), int(UILIST_IDLE));
}

TEST_F(UIListTest, TapOnAnEntryIsReplayedWhenSelectionIsOff)
{
    for (bool bypass : {false, true})
    {
        List->Reset(true);
        Settle();
        List->SetBypassEvents(bypass);
        UIButton* entry = AddEntries<UIButton>(1, 30);
        ClickCounter counter;
        for (uint32_t type : {uint32_t(UIEVENT_MOUSEDOWN), uint32_t(UIEVENT_MOUSEUP), uint32_t(UIEVENT_CLICK)})
            entry->AddEventListener(&counter, &ClickCounter::Handler, type, type, UIEVENTFLAG_ONALL);
        UIElement::ConsumeMouseDown(entry, 1, 1);
        EXPECT_EQ(counter.Counts[UIEVENT_MOUSEDOWN], 0) << bypass;  // the list holds the press
        UIElement::ConsumeMouseUp(entry, 1, 1);
        Settle();
        EXPECT_EQ(counter.Counts[UIEVENT_MOUSEDOWN], 1) << bypass;
        EXPECT_EQ(counter.Counts[UIEVENT_MOUSEUP], bypass ? 2 : 1) << bypass;
        EXPECT_EQ(counter.Counts[UIEVENT_CLICK], 1) << bypass;

        // A drag between press and release replays nothing.
        List->SetBypassEvents(false);
        ClickCounter quiet;
        entry->AddEventListener(&quiet, &ClickCounter::Handler, UIEVENT_CLICK, UIEVENT_CLICK, UIEVENTFLAG_ONALL);
        UIElement::ConsumeMouseDown(entry, 1, 1);
        DragTo(0.5f);
        UIElement::ConsumeMouseUp(entry, 1, 1);
        UIEvent end;
        end.Type = UIEVENT_DRAGEND;
        end.Target = List;
        UIElement::DispatchEvent(List, end);
        EXPECT_EQ(quiet.Counts[UIEVENT_CLICK], 0) << bypass;
    }
}

TEST_F(UIListTest, SelectionModeSelectsTriStateEntries)
{
    UIButton* a = AddEntries<UIButton>(1, 30);
    UIButton* b = AddEntries<UIButton>(1, 30);
    a->SetTriState(true);
    b->SetTriState(true);
    List->SetSelection(true);
    ClickCounter counter;
    List->AddEventListener(&counter, &ClickCounter::Handler, UIEVENT_ONSELECTIONCHANGED, UIEVENT_ONSELECTIONCHANGED,
                           UIEVENTFLAG_ONALL);
    Tap(a);
    EXPECT_EQ(List->GetSelected(), a);
    EXPECT_TRUE(a->IsSelectedFlag());
    Tap(b);
    EXPECT_EQ(List->GetSelected(), b);
    EXPECT_FALSE(a->IsSelectedFlag());
    EXPECT_EQ(counter.Counts[UIEVENT_ONSELECTIONCHANGED], 2);
    // The selected entry again: nothing changes.
    Tap(b);
    EXPECT_TRUE(b->IsSelectedFlag());
    EXPECT_EQ(counter.Counts[UIEVENT_ONSELECTIONCHANGED], 2);
}

// ---------------------------------------------------------------------------
// Round lists

namespace
{
// Entries as the "RoundListEntry" child recipe would build them: 20 high,
// with a text named "Value".
class FixtureRoundList : public UIRoundList
{
public:
    bool WithRecipe = true;
    UIElement* AddListElement(const char* recipeName, bool markAsFixed, bool selectable) override
    {
        (void)markAsFixed;
        if (!WithRecipe || std::string(recipeName) != "RoundListEntry")
            return nullptr;
        UIElement* entry = new UIElement();
        entry->SetSize(Vector(100, 20, 0, 0));
        UIText* value = new UIText();
        value->SetName("Value");
        entry->AddChild(value);
        InsertEntry(entry, -1, selectable);
        return entry;
    }
    std::u16string ValueAt(int i) const
    {
        return static_cast<UITextBase*>(GetEntry(i)->FindElementByName("Value"))->GetText();
    }
};
}  // namespace

TEST(UIRoundListTest, RangeBuildsNumberedEntriesWithTheLastTwoAboveTheFirst)
{
    const int32_t live = UIElement::GetLiveElementCount();
    {
        FixtureRoundList* list = new FixtureRoundList();
        list->SetRange(3, 8);
        EXPECT_EQ(list->GetRoundEntryCount(), 5);  // to - from until built
        list->OnBuiltFromRecipe(0);
        EXPECT_EQ(list->GetRoundEntryCount(), 6);  // what the build made
        EXPECT_EQ(list->ValueAt(0), u"3");
        EXPECT_EQ(list->ValueAt(5), u"8");
        list->Release();
    }
    {
        FixtureRoundList* list = new FixtureRoundList();
        list->SetRange(0, 10);
        testing::internal::CaptureStderr();
        list->OnBuiltFromRecipe(0);
        GameConsole::Flush();
        testing::internal::GetCapturedStderr();
        EXPECT_FLOAT_EQ(list->GetEntry(9)->GetRenderPosition().y, -40.0f);   // 9 at -2h
        EXPECT_FLOAT_EQ(list->GetEntry(10)->GetRenderPosition().y, -20.0f);  // 10 at -h
        EXPECT_FLOAT_EQ(list->GetEntry(1)->GetRenderPosition().y, 20.0f);
        list->Release();
    }
    {
        // One number is thrown up twice; a reversed range or a missing
        // recipe builds nothing; bit 0 of the build mode builds nothing.
        FixtureRoundList* one = new FixtureRoundList();
        one->SetRange(5, 5);
        one->OnBuiltFromRecipe(0);
        EXPECT_FLOAT_EQ(one->GetEntry(0)->GetRenderPosition().y, -40.0f);
        FixtureRoundList* reversed = new FixtureRoundList();
        reversed->SetRange(5, 1);
        reversed->OnBuiltFromRecipe(0);
        EXPECT_EQ(reversed->GetEntryCount(), 0);
        FixtureRoundList* none = new FixtureRoundList();
        none->WithRecipe = false;
        none->OnBuiltFromRecipe(0);
        EXPECT_EQ(none->GetEntryCount(), 0);
        EXPECT_FLOAT_EQ(none->GetEntryHeight(), 0.0f);
        FixtureRoundList* skipped = new FixtureRoundList();
        skipped->OnBuiltFromRecipe(1);
        EXPECT_EQ(skipped->GetEntryCount(), 0);
        for (UIElement* e : {static_cast<UIElement*>(one), static_cast<UIElement*>(reversed),
                             static_cast<UIElement*>(none), static_cast<UIElement*>(skipped)})
            e->Release();
    }
    GameConsole::Flush();
    EXPECT_EQ(UIElement::GetLiveElementCount(), live);
}

TEST_F(UIListTest, MovesOfTheTouchDragTheList)
{
    AddEntries(20, 50);
    ActiveTouchTable::SetTouchPosition(7, 0.5f, 0.5f);
    UIEvent move;
    move.Type = UIEVENT_MOVE;
    move.Target = List;
    move.TouchId = 7;
    List->DispatchToListeners(move);  // the drag starts here
    ActiveTouchTable::SetTouchPosition(7, 0.5f, 0.3f);
    List->DispatchToListeners(move);
    EXPECT_FLOAT_EQ(List->GetRenderOffset(), -20.0f);
    ActiveTouchTable::RemoveTouch(7);
}
