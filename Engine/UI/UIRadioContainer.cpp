/*
 * Steers clicks, presses and state events inside groups of elements and keeps a radio group's
 * selection in step. A click below the container is marked for bubbling, then PreDispatchEvent
 * records its target and DispatchToListeners runs UpdateSelection, which unselects the earlier
 * choice and notifies listeners; SelectElementByName reaches the same update without an event.
 * SelectedElement is the latest choice, PreviousSelection the one to unselect next. Pages ask the
 * container for that selection to decide how they react to the mouse, and panels stop the events
 * that reach their listeners.
 */
#include "Engine/UI/UIRadioContainer.h"

// ---------------------------------------------------------------------------
// Radio container

UIRadioContainer::UIRadioContainer() {}

void UIRadioContainer::OnBeforeChildEvent(UIEvent& event)
{
    UIElement::OnBeforeChildEvent(event);
    if (event.Type == UIEVENT_CLICK && event.Target != this)
        event.Flags |= UIEVENTRECORD_BUBBLING;
}

bool UIRadioContainer::PreDispatchEvent(UIEvent& event)
{
    const bool result = UIElement::PreDispatchEvent(event);
    if (event.Flags & UIEVENTRECORD_STOPPED)
        return result;
    if (event.Type == UIEVENT_CLICK)
    {
        UIElement* target = event.Target;
        // A disabled target leaves SelectedElement alone, yet the dispatch below still runs, so
        // UpdateSelection then works on the earlier choice.
        if (target && target->IsDescendantOf(this) && target->IsEnabled())
            SelectedElement = SafePointer<UIElement>(target);
        DispatchToListeners(event);
    }
    return result;
}

bool UIRadioContainer::DispatchToListeners(UIEvent& event)
{
    if (event.Type == UIEVENT_CLICK)
    {
        UpdateSelection();
        if (BlockEvents)
            event.Flags |= UIEVENTRECORD_STOPPED;
    }
    return UIElement::DispatchToListeners(event);
}

void UIRadioContainer::UpdateSelection()
{
    UIElement* selected = SelectedElement.Get();
    // A selection that died (its element was released) stops the update.
    if (!selected)
        return;
    UIElement* previous = PreviousSelection.Get();
    // Without a node this is the first choice: it is recorded, nothing is unselected and the
    // listeners are still notified. A node whose element is gone takes the other branch with
    // previous null, where just the unselect is skipped.
    if (!PreviousSelection.GetNode())
    {
        PreviousSelection = SafePointer<UIElement>(selected);
    }
    else
    {
        if (previous == selected)
        {
            // The current element was clicked again: it stays selected.
            if (selected->IsTriState() && selected->IsEnabled())
            {
                selected->SetHighlight(false);
                selected->SetSelect(true);
            }
            return;
        }
        if (previous && selected->IsTriState())
            previous->SetSelect(false);
        // A plain element does not become the previous selection. With tri-state A selected, a
        // click on plain B notifies but leaves A selected; a later click on tri-state C then
        // unselects A.
        if (selected->IsTriState())
            PreviousSelection = SafePointer<UIElement>(selected);
    }
    UIEvent view;
    NotifyListeners(view, UIEVENT_ONSELECTIONCHANGED);
}

void UIRadioContainer::SelectElementByName(const char* name, bool immediate)
{
    if (!name)
        return;
    UIElement* found = FindElementByName(name);
    if (!found || found == SelectedElement.Get())
        return;
    if (SelectedElement.Get() != PreviousSelection.Get())
        PreviousSelection = SelectedElement;
    SelectedElement = SafePointer<UIElement>(found);
    // A page chosen by name while no previous selection is alive is entered as previous too, so
    // UpdateSelection finds both equal and returns without sending UIEVENT_ONSELECTIONCHANGED.
    if (found->IsUIPage() && !PreviousSelection.Get())
        PreviousSelection = SafePointer<UIElement>(found);
    UpdateSelection();
    // UpdateSelection may have run listeners, so the selection is fetched again instead of relying
    // on found.
    UIElement* selected = SelectedElement.Get();
    if (!selected)
        return;
    if (selected->IsUIPage())
        selected->PlayReaction(UIREACTION_SELECT, immediate);
    else
        selected->SetSelect(true, immediate);
}

// ---------------------------------------------------------------------------
// Page

void UIPage::OnBeforeChildEvent(UIEvent& event)
{
    UIElement::OnBeforeChildEvent(event);
    if (event.Type == UIEVENT_MOUSEDOWN || event.Type == UIEVENT_MOUSEUP)
        event.Flags |= UIEVENTRECORD_BUBBLING;
}

bool UIPage::PreDispatchEvent(UIEvent& event)
{
    const bool result = UIElement::PreDispatchEvent(event);
    if (event.Flags & UIEVENTRECORD_STOPPED)
        return result;
    // Only direct children count; a press deeper in the page, such as inside a panel, is left
    // unstopped here.
    if ((event.Type == UIEVENT_MOUSEDOWN || event.Type == UIEVENT_MOUSEUP) && event.Target &&
        event.Target->GetParent() == this)
    {
        // A tab button placed directly in the page presses the page.
        if (event.Type == UIEVENT_MOUSEDOWN)
            ConsumeMouseDown(this, 0xffff, 0xffff);
        event.Flags |= UIEVENTRECORD_STOPPED;
    }
    return result;
}

bool UIPage::IsCurrent() const
{
    const UIElement* parent = GetParent();
    if (!parent || !parent->IsUIRadioContainer())
        return false;
    const UIElement* selected = static_cast<const UIRadioContainer*>(parent)->GetSelectedElement();
    return selected && selected->IsDescendantOf(this);
}

bool UIPage::DispatchToListeners(UIEvent& event)
{
    const UIElement* parent = GetParent();
    const bool inRadio = parent && parent->IsUIRadioContainer();
    const bool current = IsCurrent();
    bool taken = false;
    // Inside a radio container a press takes effect on a page that is not current, and a release
    // on the current one; elsewhere both take effect.
    if (event.Type == UIEVENT_MOUSEDOWN && (!current || !inRadio))
    {
        SetPress(true, false);
        taken = true;
    }
    else if (event.Type == UIEVENT_MOUSEUP && (current || !inRadio))
    {
        SetPress(false, false);
        taken = true;
    }
    return UIElement::DispatchToListeners(event) || taken;
}

namespace
{
// The page's tab buttons follow its selection and its panels show with it.
void SelectPageChildren(UIElement* page, bool on, bool immediate)
{
    for (UIElement* child = page->GetFirstChild(); child;)
    {
        // Taken first, because changing the child may run code that unlinks it.
        UIElement* const next = child->GetNextSibling();
        if (child->IsUIButton())
            child->SetSelect(on, immediate);
        else if (child->IsUIPanel())
            child->SetVisible(on, immediate, false);
        child = next;
    }
}
}  // namespace

bool UIPage::OnSelectReaction(bool immediate)
{
    SelectPageChildren(this, true, immediate);
    UIElement::OnSelectReaction(immediate);
    return true;
}

bool UIPage::OnUnselectReaction(bool immediate)
{
    SelectPageChildren(this, false, immediate);
    UIElement::OnUnselectReaction(immediate);
    return true;
}

// ---------------------------------------------------------------------------
// Panel

bool UIPanel::PreDispatchEvent(UIEvent& event)
{
    const uint32_t type = event.Type;
    // These range tests rely on the order of the event constants: a type added between the bounds
    // is blocked too. They return before the base class sees the event.
    if ((type >= UIEVENT_MOUSEDOWN && type <= UIEVENT_DRAGEND) ||
        (type >= UIEVENT_ONPRESS && type <= UIEVENT_ONSELECTIONCHANGED))
        return false;
    const bool result = UIElement::PreDispatchEvent(event);
    return result && !(event.Flags & UIEVENTRECORD_STOPPED);
}

bool UIPanel::DispatchToListeners(UIEvent& event)
{
    event.Flags |= UIEVENTRECORD_STOPPED;
    return UIElement::DispatchToListeners(event);
}
