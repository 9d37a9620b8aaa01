// Buttons, radio containers, pages and panels on the game thread: the looks a
// tap applies, the events it raises, and how containers keep one selection
// and stop events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/GameConsole.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/UI/UIButton.h"
#include "Engine/UI/UIElementRecipe.h"
#include "Engine/UI/UIRadioContainer.h"

namespace
{
// A button that records the looks it applies instead of applying presets.
class RecordingButton : public UIButton
{
public:
    // One recorded call to ApplyLookPreset. Preset is a std::string, so the text is copied and
    // stays valid after the call returns.
    struct Look
    {
        std::string Preset;
        bool RemoveFirst;
        bool Immediate;
    };
    std::vector<Look> Looks;
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const Look& look : Looks)
            names.push_back(look.Preset);
        return names;
    }

protected:
    // Notes the request and reports success for every name without calling the base version, so no
    // preset is carried out and no recipe is needed. presetName must not be null, because a
    // std::string is built from it.
    bool ApplyLookPreset(const char* presetName, bool removeFirst, bool immediate) override
    {
        Looks.push_back({presetName, removeFirst, immediate});
        return true;
    }
};

// Counts the events its listeners hear, by type.
struct Counter : SafePointerRoot
{
    // Indexed by the user value given at registration, which Listen sets to the event type, so
    // only types below 32 may be listened for.
    int Counts[32] = {};
    // The agent comes back as the base pointer that was registered. The downcast holds because
    // Listen registers this handler with a Counter as the agent.
    static void Handler(SafePointerRoot* agent, const UIEvent& event)
    {
        ++static_cast<Counter*>(agent)->Counts[event.UserValue];
    }
    // The type goes in twice: as the event to hear and as the user value that Handler later uses
    // as its index. Listening to several elements with one Counter adds their events of the same
    // type into one slot.
    void Listen(UIElement* element, uint32_t type, uint32_t flags = UIEVENTFLAG_ONENABLE)
    {
        element->AddEventListener(this, &Handler, type, type, flags);
    }
};

// Every test doubles as a leak check: the live element count taken before the body must be reached
// again once the roots are released.
class UIButtonTest : public testing::Test
{
protected:
    void SetUp() override { LiveAtStart = UIElement::GetLiveElementCount(); }
    void TearDown() override
    {
        // Only roots are released here, and children must go with their parents for the count
        // below to match. A test must therefore not release an element it got from Root itself.
        for (UIElement* element : Roots)
            element->Release();
        GameConsole::Flush();
        EXPECT_EQ(UIElement::GetLiveElementCount(), LiveAtStart);
    }
    // Creates an element without a parent and hands it to TearDown for release, so the pointer
    // stays valid through the whole test body.
    template <class T>
    T* Root()
    {
        T* element = new T();
        Roots.push_back(element);
        return element;
    }
    // Creates an element owned through its parent. It is deliberately not added to Roots, since
    // releasing it there as well as through the parent would release it twice.
    template <class T>
    static T* Child(UIElement* parent, const char* name = nullptr)
    {
        T* child = new T();
        child->SetName(name);
        parent->AddChild(child);
        return child;
    }
    // Drops the results of both calls; tests that care whether an event was consumed call the two
    // functions directly.
    static void Tap(UIElement* element)
    {
        UIElement::ConsumeMouseDown(element, 1, 1);
        UIElement::ConsumeMouseUp(element, 1, 1);
    }
    std::vector<UIElement*> Roots;
    int32_t LiveAtStart = 0;
};
}  // namespace

// The looks are checked after each half of the tap, which pins PRESSED to the down event and
// UNPRESSED to the up event. Click and action share one counter but land in separate slots.
TEST_F(UIButtonTest, TapPressesReleasesAndClicksOnce)
{
    RecordingButton* button = Root<RecordingButton>();
    Counter counter;
    counter.Listen(button, UIEVENT_CLICK);
    counter.Listen(button, UIEVENT_ACTION);
    EXPECT_TRUE(UIElement::ConsumeMouseDown(button, 1, 1));
    ASSERT_EQ(button->Looks.size(), 1u);
    EXPECT_EQ(button->Looks[0].Preset, "PRESSED");
    EXPECT_FALSE(button->Looks[0].Immediate);  // 0.1 s on the system clock
    EXPECT_TRUE(button->IsPressedFlag());
    EXPECT_TRUE(UIElement::ConsumeMouseUp(button, 1, 1));
    EXPECT_EQ(button->Names(), (std::vector<std::string>{"PRESSED", "UNPRESSED"}));
    EXPECT_FALSE(button->IsPressedFlag());
    EXPECT_EQ(counter.Counts[UIEVENT_CLICK], 1);
    EXPECT_EQ(counter.Counts[UIEVENT_ACTION], 1);
}

// Events are built by hand and given straight to DispatchToListeners, with no listener registered
// and no press before them, so the answer depends on the event type. The double click at the end
// shows that the button does not simply accept everything.
TEST_F(UIButtonTest, ButtonWithoutListenersTakesEveryPointerEvent)
{
    UIButton* button = Root<UIButton>();
    // The casts give the braced list a single element type, which the range-based for needs to
    // deduce it.
    for (uint32_t type : {uint32_t(UIEVENT_MOUSEDOWN), uint32_t(UIEVENT_MOUSEUP), uint32_t(UIEVENT_CLICK),
                          uint32_t(UIEVENT_MOUSEOVERBEGIN), uint32_t(UIEVENT_MOUSEOVEREND), uint32_t(UIEVENT_MOVE)})
    {
        UIEvent event;
        event.Type = type;
        event.Target = button;
        EXPECT_TRUE(button->DispatchToListeners(event)) << type;
    }
    UIEvent other;
    other.Type = UIEVENT_DOUBLECLICK;
    EXPECT_FALSE(button->DispatchToListeners(other));
}

// Two counters listen for the same click on the same button and differ only in their flag, so a
// single tap must reach one and miss the other.
TEST_F(UIButtonTest, DisabledButtonUsesTheDLooksAndSilencesEnabledListeners)
{
    RecordingButton* button = Root<RecordingButton>();
    Counter counter;
    counter.Listen(button, UIEVENT_CLICK, UIEVENTFLAG_ONENABLE);
    Counter disabled;
    disabled.Listen(button, UIEVENT_CLICK, UIEVENTFLAG_ONDISABLE);
    button->SetEnable(false);
    // Discards anything recorded while the button was being disabled, so that Names() below holds
    // the looks of the tap alone.
    button->Looks.clear();
    Tap(button);
    EXPECT_EQ(button->Names(), (std::vector<std::string>{"DPRESSED", "DUNPRESSED"}));
    EXPECT_EQ(counter.Counts[UIEVENT_CLICK], 0);
    EXPECT_EQ(disabled.Counts[UIEVENT_CLICK], 1);
}

TEST_F(UIButtonTest, HighlightLooksReplaceWhatRunsAndUnhighlightDropsThePress)
{
    RecordingButton* button = Root<RecordingButton>();
    UIElement::ConsumeMouseDown(button, 1, 1);
    UIElement::ConsumeMouseOverBegin(button);
    ASSERT_EQ(button->Looks.size(), 2u);
    EXPECT_EQ(button->Looks[1].Preset, "HIGHLIGHTED");
    EXPECT_TRUE(button->Looks[1].RemoveFirst);
    EXPECT_FALSE(button->Looks[0].RemoveFirst);  // "PRESSED", not immediate
    // The finger slid off: no click when it ends elsewhere.
    Counter counter;
    counter.Listen(button, UIEVENT_CLICK);
    // Leaving the button clears its pressed flag, and the mouse up that follows finds no press to
    // complete, so it raises no click even though it is sent to the same button.
    UIElement::ConsumeMouseOverEnd(button);
    EXPECT_FALSE(button->IsPressedFlag());
    UIElement::ConsumeMouseUp(button, 1, 1);
    EXPECT_EQ(counter.Counts[UIEVENT_CLICK], 0);
}

// Selecting and unselecting each raise one selection change, so two taps count 2 while the button
// ends up where it began.
TEST_F(UIButtonTest, TriStateButtonTogglesOnEachTap)
{
    RecordingButton* button = Root<RecordingButton>();
    button->SetTriState(true);
    Counter counter;
    counter.Listen(button, UIEVENT_ONSELECTIONCHANGED);
    Tap(button);
    EXPECT_TRUE(button->IsSelectedFlag());
    // Index 0 is the first look since the button was made: a tri-state button's tap starts with
    // the selection look, not with PRESSED.
    EXPECT_EQ(button->Looks[0].Preset, "SELECTED");
    // Without this, index 0 would still be the SELECTED look of the first tap.
    button->Looks.clear();
    Tap(button);
    EXPECT_FALSE(button->IsSelectedFlag());
    EXPECT_EQ(button->Looks[0].Preset, "UNSELECTED");
    EXPECT_EQ(counter.Counts[UIEVENT_ONSELECTIONCHANGED], 2);
}

TEST_F(UIButtonTest, DragSwitchMarksEventsAndHandlesDrags)
{
    UIButton* button = Root<UIButton>();
    EXPECT_FALSE(button->HandlesDrag());
    button->SetDragSwitch(true);
    EXPECT_TRUE(button->HandlesDrag());
    UIEvent event;
    event.Type = UIEVENT_MOVE;
    // The event is passed in and marked in place; nothing is dispatched, so the flag checked next
    // can only come from this call.
    button->PreDispatchEvent(event);
    EXPECT_TRUE(event.Flags & UIEVENTRECORD_BUTTONDRAG);
}

// Inside a radio container a tri-state button no longer toggles freely: tapping the selected one
// leaves it selected, whereas a lone tri-state button would unselect.
TEST_F(UIButtonTest, RadioContainerKeepsOneTriStateSelection)
{
    UIRadioContainer* radio = Root<UIRadioContainer>();
    UIButton* a = Child<UIButton>(radio, "A");
    UIButton* b = Child<UIButton>(radio, "B");
    a->SetTriState(true);
    b->SetTriState(true);
    Counter counter;
    counter.Listen(radio, UIEVENT_ONSELECTIONCHANGED);
    Tap(a);
    EXPECT_TRUE(a->IsSelectedFlag());
    EXPECT_EQ(counter.Counts[UIEVENT_ONSELECTIONCHANGED], 1);
    Tap(b);
    EXPECT_TRUE(b->IsSelectedFlag());
    EXPECT_FALSE(a->IsSelectedFlag());
    // Moving from a to b changes two buttons, but the container's listener hears one event for the
    // whole switch: the count goes from 1 to 2, not to 3.
    EXPECT_EQ(counter.Counts[UIEVENT_ONSELECTIONCHANGED], 2);
    EXPECT_EQ(radio->GetSelectedElement(), b);
    // B again: it stays selected and the container raises nothing.
    Tap(b);
    EXPECT_TRUE(b->IsSelectedFlag());
    EXPECT_EQ(counter.Counts[UIEVENT_ONSELECTIONCHANGED], 2);
}

// Blocking silences listeners on the button itself, while the container still hears the click and
// still reports a selection change. Each pass builds its own container and counters, so the counts
// start from zero both times.
TEST_F(UIButtonTest, BlockEventsSilencesTheButtonsOnly)
{
    for (bool block : {false, true})
    {
        UIRadioContainer* radio = Root<UIRadioContainer>();
        radio->SetBlockEvents(block);
        UIButton* button = Child<UIButton>(radio, "A");
        Counter onButton, onRadio;
        onButton.Listen(button, UIEVENT_CLICK);
        onRadio.Listen(radio, UIEVENT_CLICK);
        onRadio.Listen(radio, UIEVENT_ONSELECTIONCHANGED);
        Tap(button);
        EXPECT_EQ(onButton.Counts[UIEVENT_CLICK], block ? 0 : 1) << block;
        EXPECT_EQ(onRadio.Counts[UIEVENT_CLICK], 1) << block;
        EXPECT_EQ(onRadio.Counts[UIEVENT_ONSELECTIONCHANGED], 1) << block;
    }
}

TEST_F(UIButtonTest, SelectElementByNameSwitchesPages)
{
    UIRadioContainer* radio = Root<UIRadioContainer>();
    UIPage* pages[2];
    UIButton* tabs[2];
    UIPanel* panels[2];
    for (int i = 0; i < 2; ++i)
    {
        pages[i] = Child<UIPage>(radio, i == 0 ? "Stores" : "Crafting");
        pages[i]->SetTriState(true);
        tabs[i] = Child<UIButton>(pages[i], "Tab");
        tabs[i]->SetTriState(true);
        panels[i] = Child<UIPanel>(pages[i], "Content");
        // Panels start hidden, so a visible panel later on proves that selecting its page showed
        // it.
        panels[i]->Hide();
    }
    radio->SelectElementByName("Stores", true);
    EXPECT_TRUE(panels[0]->IsVisibleFlag());
    EXPECT_TRUE(tabs[0]->IsSelectedFlag());
    EXPECT_FALSE(panels[1]->IsVisibleFlag());

    radio->SelectElementByName("Crafting", true);
    EXPECT_TRUE(panels[1]->IsVisibleFlag());
    EXPECT_TRUE(tabs[1]->IsSelectedFlag());
    // The previous page was unselected: its panel hides, its tab unselects.
    EXPECT_FALSE(pages[0]->IsSelectedFlag());
    EXPECT_FALSE(panels[0]->IsVisibleFlag());
    EXPECT_FALSE(tabs[0]->IsSelectedFlag());

    // An unknown name changes nothing.
    radio->SelectElementByName("Nowhere", true);
    EXPECT_EQ(radio->GetSelectedElement(), pages[1]);
    EXPECT_TRUE(panels[1]->IsVisibleFlag());
}

TEST_F(UIButtonTest, APageWithItsOwnSelectReactionStillSwitchesItsChildren)
{
    // The page's recipe answers its select and unselect looks itself
    // ("Do nothing"): the page still selects its tab and shows its panel.
    UIElementRecipe recipe;
    recipe.Reactions[UIREACTION_SELECT] = new UIEventRecipe();
    recipe.Reactions[UIREACTION_UNSELECT] = new UIEventRecipe();
    UIRadioContainer* radio = Root<UIRadioContainer>();
    UIPage* pages[2];
    UIPanel* panels[2];
    UIButton* tabs[2];
    for (int i = 0; i < 2; ++i)
    {
        pages[i] = Child<UIPage>(radio, i == 0 ? "First" : "Second");
        // Both pages share the one recipe, which is a local of this test.
        pages[i]->BindRecipe(&recipe, nullptr);
        pages[i]->SetTriState(true);
        tabs[i] = Child<UIButton>(pages[i], "Tab");
        tabs[i]->SetTriState(true);
        panels[i] = Child<UIPanel>(pages[i], "Content");
        panels[i]->Hide();
    }
    radio->SelectElementByName("First", false);
    EXPECT_TRUE(panels[0]->IsVisibleFlag());
    EXPECT_TRUE(tabs[0]->IsSelectedFlag());
    radio->SelectElementByName("Second", false);
    EXPECT_TRUE(panels[1]->IsVisibleFlag());
    EXPECT_FALSE(panels[0]->IsVisibleFlag());
    EXPECT_FALSE(tabs[0]->IsSelectedFlag());
    // The pages live until TearDown, but the recipe is destroyed when this body ends. Unbinding
    // here keeps the pages from holding a pointer to a dead recipe.
    for (UIPage* page : pages)
        page->BindRecipe(nullptr, nullptr);
}

TEST_F(UIButtonTest, TabButtonInAPagePressesThePage)
{
    UIRadioContainer* radio = Root<UIRadioContainer>();
    UIPage* page = Child<UIPage>(radio, "Page");
    UIButton* tab = Child<UIButton>(page, "Tab");
    // A touch on the tab: its own press is stopped, the page is pressed.
    EXPECT_FALSE(UIElement::ConsumeMouseDown(tab, 1, 1));
    EXPECT_FALSE(tab->IsPressedFlag());
    EXPECT_TRUE(page->IsPressedFlag());
}

TEST_F(UIButtonTest, ClicksStopAtAPanel)
{
    for (bool withPanel : {false, true})
    {
        UIRadioContainer* radio = Root<UIRadioContainer>();
        // The cast gives both branches the common type UIElement*. Without a panel the button sits
        // directly in the radio container, which is the control case where the click does reach
        // the container.
        UIElement* holder = withPanel ? static_cast<UIElement*>(Child<UIPanel>(radio, "Panel")) : radio;
        UIButton* button = Child<UIButton>(holder, "Button");
        Counter onRadio, onButton;
        onRadio.Listen(radio, UIEVENT_CLICK);
        onButton.Listen(button, UIEVENT_CLICK);
        Tap(button);
        EXPECT_EQ(onButton.Counts[UIEVENT_CLICK], 1) << withPanel;
        EXPECT_EQ(onRadio.Counts[UIEVENT_CLICK], withPanel ? 0 : 1) << withPanel;
    }
}

// The plain child is the control: nothing is set on it, yet it reports selected and highlighted
// because its parent is. The panel under the same parent must report neither, nor the parent's
// tri-state setting.
TEST_F(UIButtonTest, PanelLooksAtItsOwnStateOnly)
{
    UIElement* root = Root<UIElement>();
    root->SetTriState(true);
    root->SetSelect(true);
    root->SetHighlight(true);
    UIPanel* panel = Child<UIPanel>(root);
    UIElement* plain = Child<UIElement>(root);
    EXPECT_TRUE(plain->IsSelected());
    EXPECT_TRUE(plain->IsHighlighted());
    EXPECT_FALSE(panel->IsSelected());
    EXPECT_FALSE(panel->IsHighlighted());
    EXPECT_FALSE(panel->IsTriState());
}
