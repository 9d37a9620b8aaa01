// The screen's side of input: touches become mouse-down, move, mouse-up and
// click events on the elements under them, with drag capture, simulated taps,
// the text-input raise and the modal element's rules. Game thread only.
#include <string>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/UI/ActiveTouchTable.h"
#include "Engine/UI/UIScreen.h"
#include "Engine/UI/UIUniTextInput.h"

namespace
{
// A press outside a modal element that cannot be dismissed goes no further:
// the element flashes its highlight instead.
void FlashHighlight(UIElement* modal)
{
    GameConsole::Print(1, 9, "UI: a press outside the modal element %s flashes it",
                       modal->GetName().GetTextSafe());
    modal->SetHighlight(true);
    modal->SetHighlight(false);
}
}  // namespace

// Id 0 stands for no hit, so the lookup is skipped for it. The hit test reads the game thread's
// copy of the quads, so the answer is as old as the last batch taken over.
UIElement* UIScreen::ElementUnder(const Vector& point) const
{
    const int32_t id = GetElementAt(point);
    return id ? UIElement::FindFocusableElement(id) : nullptr;
}

UIElement* UIScreen::PressUpwards(UIElement* element, uint32_t touchId, uint32_t tapId)
{
    // Handlers run inside ConsumeMouseDown and may destroy the element, so the walk holds it
    // through a SafePointer. A taker that dies in its own handler comes back as null, and an
    // element that dies without taking the press ends the walk.
    for (SafePointer<UIElement> current(element); current.Get();)
    {
        UIElement* e = current.Get();
        if (UIElement::ConsumeMouseDown(e, touchId, tapId))
            return current.Get();
        if (!current.Get())
            return nullptr;
        current = current.Get()->GetParent();
    }
    return nullptr;
}

// Returns true only when an element took the mouse-down and outlived it. PressedElement is then
// that taker, which may be an ancestor of the element under the point.
bool UIScreen::OnTouchBegin(const Vector& point, uint32_t tapId, uint64_t touchId)
{
    // Another finger still holds the press of this screen.
    if (PressedElement.Get() && ActiveTouchTable::IsTouchDown(PressTouchId))
        return false;
    // Any accepted press ends the running edit, even one on the input being edited; OnTouchEnd
    // starts it again when the release is taken.
    EndTextInput();
    DragCaptured = false;
    PressedElement = ElementUnder(point);
    PressTouchId = touchId;
    // A raised screen slides back to its origin unless the press lands on a text input. Going from
    // one input to another therefore leaves it raised.
    if (RaisedForTextInput)
    {
        UIElement* pressed = PressedElement.Get();
        if (!pressed || !pressed->IsUIUniTextInput())
        {
            Move(Vector(0.0f, 0.0f, 0.0f, 1.0f), 0, 3, 0.5f);
            RaisedForTextInput = false;
        }
    }
    if (!PressedElement.Get())
    {
        // A press on no element goes to the screen itself, with NO_TOUCH for both ids, and still
        // counts as not taken.
        UIElement::ConsumeMouseDown(this, NO_TOUCH, NO_TOUCH);
        return false;
    }
    // PressedElement itself is the cursor of this climb, so a handler that destroys the element or
    // cancels the touch empties it and stops the loop.
    while (UIElement* pressed = PressedElement.Get())
    {
        if (UIElement::ConsumeMouseDown(pressed, touchId, tapId))
        {
            PressConsumed = true;
            return PressedElement.Get() != nullptr;
        }
        if (!PressedElement.Get())
            return false;
        PressedElement = pressed->GetParent();
    }
    PressedElement = nullptr;
    return false;
}

// Returns true only for moves of a captured drag. The move that makes the capture still returns
// false.
bool UIScreen::OnTouchMove(const Vector& point, uint32_t tapId, uint64_t touchId)
{
    UIElement* under = ElementUnder(point);
    UIEvent move;
    move.Type = UIEVENT_MOVE;
    move.Target = this;
    move.TouchId = touchId;
    move.TapId = tapId;
    if (under)
        UIElement::DispatchEvent(under, move);
    SafePointer<UIElement> underAlive(under);

    // Capture is decided on the first move since the last touch end or cancel. Example: a pressed
    // button ignores drags and its parent handles them. Move one sends the button a mouse-over end
    // and makes the parent PressedElement; move two goes to the parent and returns true.
    if (!TouchMoved && !DragCaptured)
    {
        UIElement* pressed = PressedElement.Get();
        if (pressed && !pressed->HandlesDrag() && !(GetRenderOnlyFlags() & 0x1))
        {
            for (UIElement* e = pressed->GetParent(); e; e = e->GetParent())
            {
                // Bit 0x1 on an ancestor ends the search there, so a drag handler further up can't
                // take the press. The same bit on the screen turns capture off altogether.
                if (e->GetRenderOnlyFlags() & 0x1)
                    break;
                if (e->HandlesDrag())
                {
                    SafePointer<UIElement> capture(e);
                    UIElement::ConsumeMouseOverEnd(pressed);
                    PressedElement = capture;
                    PressTouchId = touchId;
                    DragCaptured = true;
                    return false;
                }
            }
        }
    }
    TouchMoved = true;
    UIElement* pressed = PressedElement.Get();
    if (!pressed)
        return false;
    if (pressed->HandlesDrag() && DragCaptured)
    {
        // The element under the point already got this move above, so the captured one is sent it
        // only when it is a different element.
        if (pressed != underAlive.Get())
        {
            UIEvent again = move;
            // Flags are cleared so that a stopped or bubbling mark set during the first dispatch
            // can't affect this second one.
            again.Flags = 0;
            UIElement::DispatchEvent(pressed, again);
        }
        return true;
    }
    // Without capture, each move off the pressed element sends it a mouse-over end, then the move
    // itself if it survived. PressedElement is kept, so the release still reaches it.
    if (pressed != underAlive.Get())
    {
        SafePointer<UIElement> alive(pressed);
        UIElement::ConsumeMouseOverEnd(pressed);
        if (alive.Get())
        {
            UIEvent again = move;
            again.Flags = 0;
            UIElement::DispatchEvent(pressed, again);
        }
    }
    return false;
}

// Returns true only when this touch released the pressed element. Otherwise the press stays as it
// was, and the mouse-up goes to whatever lies under the point.
bool UIScreen::OnTouchEnd(const Vector& point, uint32_t tapId, uint64_t touchId)
{
    UIElement* under = ElementUnder(point);
    SafePointer<UIElement> underAlive(under);
    PressConsumed = DragCaptured = TouchMoved = false;
    if (UIElement* pressed = PressedElement.Get())
    {
        bool released = false;
        if (pressed == under)
        {
            const bool taken = UIElement::ConsumeMouseUp(pressed, touchId, tapId);
            // The order of these tests matters: a mouse-up handler may destroy the element, so
            // underAlive is checked before pressed is used again.
            if (taken && underAlive.Get() && pressed->IsUIUniTextInput() && pressed->IsEnabled())
            {
                TextInputElement = pressed;
                static_cast<UIUniTextInput*>(pressed)->BeginInput();
            }
            released = true;
        }
        else if (touchId == PressTouchId)
        {
            // Released elsewhere: the element under the point hears the mouse-up first, and its
            // handler may destroy the pressed one, hence the guard.
            SafePointer<UIElement> alive(pressed);
            if (under)
                UIElement::ConsumeMouseUp(under, touchId, tapId);
            if (alive.Get())
                UIElement::ConsumeMouseUp(pressed, touchId, tapId);
            PressTouchId = 0;
            // A scroll pane is released by the end of any touch, not just the one that pressed it.
            // The test matches the exact Lua class name.
            released = true;
        }
        else if (std::string(pressed->GetLuaClassName()) == "UIScrollPane")
        {
            UIElement::ConsumeMouseUp(pressed, touchId, tapId);
            PressTouchId = 0;
            released = true;
        }
        if (released)
        {
            PressedElement = nullptr;
            return true;
        }
    }
    if (!underAlive.Get())
    {
        UIElement::ConsumeMouseUp(this, NO_TOUCH, NO_TOUCH);
        return false;
    }
    // The mouse-up climbs the parents until one takes it or the current element is destroyed.
    for (SafePointer<UIElement> current(under); current.Get();)
    {
        UIElement* e = current.Get();
        if (UIElement::ConsumeMouseUp(e, touchId, tapId) || !current.Get())
            break;
        current = current.Get()->GetParent();
    }
    return false;
}

void UIScreen::OnTouchCancel(bool flag)
{
    (void)flag;
    // Text editing isn't touched here: TextInputElement and RaisedForTextInput keep their values.
    PressedElement = nullptr;
    PressTouchId = 0;
    PressConsumed = DragCaptured = TouchMoved = false;
    SimulatedTapElement = nullptr;
}

bool UIScreen::OnKeyEvent(uint32_t key)
{
    if (key != 13)
        return false;
    // The key counts as taken even when no text input was being edited.
    EndTextInput();
    return true;
}

void UIScreen::EndTextInput()
{
    // The edited text input hides its cursor.
    if (UIElement* input = TextInputElement.Get())
        if (input->IsUIUniTextInput())
            static_cast<UIUniTextInput*>(input)->EndInput();
    // The screen stays raised after editing ends; OnTouchBegin moves it back.
    TextInputElement = nullptr;
}

void UIScreen::RaiseForTextInput()
{
    if (!TextInputElement.Get())
        return;
    Move(Vector(0.0f, -200.0f, 0.0f, 1.0f), 0, 3, 0.5f);
    RaisedForTextInput = true;
}

bool UIScreen::SimulateTapBegin(UIElement* element)
{
    // One simulated tap at a time: while one is held, a further begin only sends a mouse-down to
    // the screen. The result is false on both paths, so callers can't read from it whether an
    // element took the tap.
    if (SimulatedTapElement.Get())
    {
        UIElement::ConsumeMouseDown(this, NO_TOUCH, NO_TOUCH);
        return false;
    }
    SimulatedTapElement = PressUpwards(element, NO_TOUCH, NO_TOUCH);
    return false;
}

bool UIScreen::SimulateTapEnd(UIElement* element)
{
    (void)element;
    // The mouse-up goes to the element that took the begin, whatever element is passed in.
    if (UIElement* tapped = SimulatedTapElement.Get())
    {
        UIElement::ConsumeMouseUp(tapped, NO_TOUCH, NO_TOUCH);
        SimulatedTapElement = nullptr;
        return true;
    }
    UIElement::ConsumeMouseUp(this, NO_TOUCH, NO_TOUCH);
    return false;
}

void UIScreen::SimulateClick(UIElement* element)
{
    if (SimulatedTapElement.Get())
    {
        UIElement::ConsumeMouseDown(this, NO_TOUCH, NO_TOUCH);
        return;
    }
    // The mouse-up goes to the taker, possibly an ancestor of the given element. If none took the
    // mouse-down, no mouse-up is sent.
    if (UIElement* taken = PressUpwards(element, NO_TOUCH, NO_TOUCH))
        UIElement::ConsumeMouseUp(taken, NO_TOUCH, NO_TOUCH);
    SimulatedTapElement = nullptr;
}

// ---------------------------------------------------------------------------
// Modal element

void UIScreen::OnBeforeChildEvent(UIEvent& event)
{
    UIElement::OnBeforeChildEvent(event);
    switch (event.Type)
    {
    case UIEVENT_ACTION:
    case UIEVENT_MOUSEDOWN:
    case UIEVENT_MOUSEUP:
    case UIEVENT_CLICK:
    case UIEVENT_DOUBLECLICK:
    case UIEVENT_MOUSEOVERBEGIN:
    case UIEVENT_MOUSEOVEREND:
    case UIEVENT_MOVE:
    case UIEVENT_ONSHOW:
    case UIEVENT_ONHIDE:
    case UIEVENT_ONUNHIGHLIGHT:
        event.Flags |= UIEVENTRECORD_BUBBLING;
        break;
    default:
        break;
    }
}

bool UIScreen::PreDispatchEvent(UIEvent& event)
{
    UIElement* modal = ModalElement.Get();
    switch (event.Type)
    {
    case UIEVENT_MOUSEDOWN:
        // An event with any ModalRoot passes, even if that isn't the current modal element. Modal
        // flag 2 flashes and stops the press; other values hide the modal element and let the
        // press go on.
        if (modal && !event.ModalRoot)
        {
            if (modal->IsModalFlag() == 2)
            {
                FlashHighlight(modal);
                event.Flags |= UIEVENTRECORD_STOPPED;
            }
            else
            {
                modal->SetVisible(false);
            }
        }
        break;
    case UIEVENT_MOUSEUP:
    case UIEVENT_MOUSEOVERBEGIN:
    case UIEVENT_MOUSEOVEREND:
        if (modal && !event.ModalRoot)
            event.Flags |= UIEVENTRECORD_STOPPED;
        break;
    case UIEVENT_ONSHOW:
        // Showing any part inside a modal element makes its root the current one, whereas a hide
        // counts only for the root itself.
        if (event.ModalRoot)
        {
            if (modal && modal != event.ModalRoot)
                modal->SetVisible(false);
            ModalElement = event.ModalRoot;
        }
        break;
    // Hiding a modal element that isn't current changes nothing: if B has replaced A, a later hide
    // of A leaves B in place.
    case UIEVENT_ONHIDE:
        // The modal element itself going: a part of it hidden (a dialog's
        // page, a switch's label) leaves it holding the screen.
        if (event.ModalRoot && event.Target == event.ModalRoot && (!modal || modal == event.ModalRoot))
            ModalElement = nullptr;
        break;
    default:
        break;
    }
    return UIElement::PreDispatchEvent(event);
}

bool UIScreen::DispatchToListeners(UIEvent& event)
{
    UIElement* modal = ModalElement.Get();
    // Covers presses aimed at the screen itself, such as those OnTouchBegin sends for empty spots.
    // With flag 2 no listener hears them.
    if (event.Type == UIEVENT_MOUSEDOWN && event.Target == this && modal && !(event.Target->IsModal()))
    {
        if (modal->IsModalFlag() == 2)
        {
            FlashHighlight(modal);
            return false;
        }
        modal->SetVisible(false);
    }
    return UIElement::DispatchToListeners(event);
}

void UIScreen::RefreshModalElement()
{
    struct Walk
    {
        static void Visit(UIScreen* screen, UIElement* element)
        {
            // With no current modal element and two visible modal children A and B, A is stored
            // first, then B hides A and replaces it. When the walk finds none, ModalElement keeps
            // its old value.
            if (element->IsVisibleFlag() && element->IsModal() && element != screen)
            {
                UIElement* old = screen->ModalElement.Get();
                if (old && old != element)
                    old->SetVisible(false, true);
                screen->ModalElement = element;
            }
            // Only the first visible child is entered at each level, so modal elements below its
            // later siblings aren't found. The screen's direct children are all visited.
            for (UIElement* child = element->GetFirstChild(); child; child = child->GetNextSibling())
                if (child->IsVisible())
                {
                    Visit(screen, child);
                    break;
                }
        }
    };
    for (UIElement* child = GetFirstChild(); child; child = child->GetNextSibling())
        Walk::Visit(this, child);
}
