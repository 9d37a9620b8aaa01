// UI events on the game thread: delivery through an element's ancestors,
// the element's listeners and its descendants; the mouse events the screens
// raise; the state setters with their looks and events; the state tests; and
// the global Lua event agent.
#include <cinttypes>
#include <cstdio>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/Timer.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/UI/UIAction.h"
#include "Engine/UI/UIElement.h"
#include "Engine/UI/UIElementRecipe.h"
#include "Engine/UI/UIEventLuaAgent.h"

namespace
{
// Reads the hardware time afresh on each call and returns it as raw ticks, the same unit that
// Time's constructor takes when ConsumeMouseUp turns a tick difference into seconds.
int64_t HardwareClock()
{
    Time now;
    now.LoadHardwareTime();
    return now.Ticks;
}
// Both the mouse-down stamp and the double-click test read the time through this pointer, so a
// replacement clock must count in Time ticks and must not be null.
int64_t (*gClickClock)() = HardwareClock;

// Builds the event on the stack, so it lasts only for this delivery. The result is that of
// DispatchEvent: true when the element's own stage took the event. State changes that come from no
// touch pass 0xffff for both ids.
bool DispatchNew(UIElement* element, uint32_t type, uint32_t param, uint64_t touchId, uint64_t tapId)
{
    UIEvent event;
    event.Type = type;
    event.Param = param;
    event.Target = element;
    event.TouchId = touchId;
    event.TapId = tapId;
    return UIElement::DispatchEvent(element, event);
}

bool SameHandler(UIEventHandler a, UIEventHandler b) { return a == b; }
}  // namespace

// Null puts the hardware clock back, which keeps the pointer callable at all times.
void UIElement::SetClickClock(int64_t (*clock)()) { gClickClock = clock ? clock : HardwareClock; }

// ---------------------------------------------------------------------------
// State tests

bool UIElement::IsVisible() const
{
    // One cleared bit anywhere up the chain is enough to make the element invisible, whatever its
    // own bit says. IsEnabled follows the same rule.
    for (const UIElement* e = this; e; e = e->Parent)
        if (!(e->StateBits & UISTATE_VISIBLE))
            return false;
    return true;
}

uint32_t UIElement::IsModalFlag() const
{
    // Kind 1 wins if both bits are set; SetModal clears both before it sets one, so they do not
    // pile up there.
    if (StateBits & UISTATE_MODAL1)
        return 1;
    if (StateBits & UISTATE_MODAL2)
        return 2;
    return 0;
}

uint32_t UIElement::IsModal() const
{
    const uint32_t own = IsModalFlag();
    if (own || !Parent)
        return own;
    // Looks one level up and no further, unlike the other state tests: the child of a modal
    // element counts as modal, a grandchild does not.
    return Parent->IsModalFlag();
}

bool UIElement::IsEnabled() const
{
    for (const UIElement* e = this; e; e = e->Parent)
        if (!(e->StateBits & UISTATE_ENABLED))
            return false;
    return true;
}

bool UIElement::IsHighlighted() const
{
    // Here one set bit anywhere up the chain is enough, the reverse of IsVisible and IsEnabled.
    // The setters test the element's own flag instead, so a highlighted parent does not stop a
    // child from being highlighted itself.
    for (const UIElement* e = this; e; e = e->Parent)
        if (e->StateBits & UISTATE_HIGHLIGHTED)
            return true;
    return false;
}

bool UIElement::IsPressed() const
{
    for (const UIElement* e = this; e; e = e->Parent)
        if (e->StateBits & UISTATE_PRESSED)
            return true;
    return false;
}

bool UIElement::IsSelected() const
{
    for (const UIElement* e = this; e; e = e->Parent)
        if (e->IsSelectedFlag())
            return true;
    return false;
}

bool UIElement::IsTriState() const
{
    for (const UIElement* e = this; e; e = e->Parent)
        if (e->StateBits & UISTATE_TRISTATE)
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// Listeners

void UIElement::AddEventListener(SafePointerRoot* agent, UIEventHandler handler, uint32_t eventId, uint64_t userValue,
                                 uint32_t flags)
{
    // A record counts as a duplicate only when all five fields match. The same agent and handler
    // with user values 1 and 2 make two listeners, and both fire.
    for (const UIElementListener& l : Listeners)
        if (l.Agent.Get() == agent && SameHandler(l.Handler, handler) && l.EventId == eventId &&
            l.UserValue == userValue && l.Flags == flags)
            return;
    UIElementListener record;
    record.Agent = agent;
    record.Handler = handler;
    record.EventId = eventId;
    record.Flags = flags;
    record.UserValue = userValue;
    Listeners.Add(record);
}

void UIElement::RemoveEventListener(SafePointerRoot* agent, uint32_t eventId)
{
    // Takes out the first match and stops. Handler and user value are not compared, so an agent
    // that registered twice for one event needs two calls.
    for (int i = 0; i < Listeners.Size(); ++i)
        if (Listeners[i].EventId == eventId && Listeners[i].Agent.Get() == agent)
        {
            Listeners.Remove(i);
            return;
        }
}

UIElement* UIElement::BindElementHandler(UIElement* element, SafePointerRoot* agent, UIEventHandler handler,
                                         uint32_t eventId, uint64_t userValue, bool clearFirst)
{
    if (!element)
        return nullptr;
    // Drops the listeners of all agents and all events, not just those for eventId.
    if (clearFirst)
        element->Listeners.Clear();
    // With this flag alone the handler fires only while the element and all its ancestors are
    // enabled.
    element->AddEventListener(agent, handler, eventId, userValue, UIEVENTFLAG_ONENABLE);
    return element;
}

UIElement* UIElement::BindButtonHandler(const char* name, SafePointerRoot* agent, UIEventHandler handler,
                                        uint32_t eventId, uint64_t userValue, bool clearFirst)
{
    UIElement* button = name ? FindElementByName(name) : nullptr;
    // Null tells the caller that nothing was bound: no name, no such element, or an element that
    // is not a button.
    if (!button || !button->IsUIButton())
        return nullptr;
    return BindElementHandler(button, agent, handler, eventId, userValue, clearFirst);
}

UIElement* UIElement::UnbindButtonHandler(const char* name, SafePointerRoot* agent, UIEventHandler handler)
{
    UIElement* button = name ? FindElementByName(name) : nullptr;
    if (!button || !button->IsUIButton())
        return nullptr;
    // Removes the pair's records for every event and user value. The index stays put after a
    // removal because a record not yet looked at then sits there.
    for (int i = 0; i < button->Listeners.Size();)
    {
        if (button->Listeners[i].Agent.Get() == agent && button->Listeners[i].Handler == handler)
            button->Listeners.Remove(i);
        else
            ++i;
    }
    return button;
}

// Calls the records that match the type and the enabled state, and returns true if one that fired
// lacks the no-consume flag. DispatchEvent passes events on to the descendants only after a true
// result.
bool UIElement::NotifyListeners(const UIEvent& event, uint32_t type)
{
    // Muted listeners report the event as taken, so delivery still goes on to the descendants.
    if (ListenersMuted)
        return true;
    // Read once for the whole loop: a handler that disables the element does not change which of
    // the remaining records fire for this event.
    const bool enabled = IsEnabled();
    bool taken = false;
    // The user value differs for each record, so it is written into a copy and the caller's event
    // keeps its own.
    UIEvent view = event;
    for (int i = 0; i < Listeners.Size();)
    {
        SafePointerRoot* agent = Listeners[i].Agent.Get();
        if (!agent)
        {
            // Records whose agent is gone are cleared out here, whatever event they were for.
            Listeners.Remove(i);
            continue;
        }
        // A copy, because the handler may add or remove listeners and so move or destroy the
        // record in the array. The fields are still needed after the call.
        const UIElementListener record = Listeners[i];
        // A record with both flags fires in either state, and one with neither flag does not fire
        // at all.
        const bool fires = record.EventId == type && ((enabled && (record.Flags & UIEVENTFLAG_ONENABLE)) ||
                                                      (!enabled && (record.Flags & UIEVENTFLAG_ONDISABLE)));
        if (fires)
        {
            view.UserValue = record.UserValue;
            if (record.Handler)
                record.Handler(agent, view);
            // A record without a handler still takes the event.
            if (!(record.Flags & UIEVENTFLAG_NOCONSUME))
                taken = true;
            // The handler may have changed the array: go on after the record
            // that fired, wherever it is now (at the same index when it went).
            int found = -1;
            // Example: the record at index 2 fires and its handler removes index 0. It is found
            // again at 1, so the loop goes on at 2, where the old index 3 now sits. Had it removed
            // itself, the loop would stay at 2.
            for (int k = 0; k < Listeners.Size() && found < 0; ++k)
                if (Listeners[k].Agent.Get() == agent && Listeners[k].Handler == record.Handler &&
                    Listeners[k].EventId == record.EventId && Listeners[k].UserValue == record.UserValue &&
                    Listeners[k].Flags == record.Flags)
                    found = k;
            i = found >= 0 ? found + 1 : i;
            continue;
        }
        ++i;
    }
    return taken;
}

// ---------------------------------------------------------------------------
// Delivery

bool UIElement::DispatchEvent(UIElement* element, UIEvent& event)
{
    if (!element)
        return false;
    // Starts with the element itself. Each modal ancestor then overwrites it on the way up through
    // OnBeforeChildEvent, so the outermost modal one among those visited remains.
    event.ModalRoot = element->IsModalFlag() ? element : nullptr;
    const bool direct = (event.Flags & UIEVENTRECORD_DIRECT) != 0;
    if (!direct)
    {
        UIElement* ancestors[64];
        int count = 0;
        // The before calls run from the parent upwards, the after calls from the top back down.
        // The array keeps the path for the second round; ancestors beyond the 64th get neither
        // call.
        for (UIElement* a = element->Parent; a && count < 64; a = a->Parent)
        {
            a->OnBeforeChildEvent(event);
            ancestors[count++] = a;
        }
        for (int i = count - 1; i >= 0; --i)
            ancestors[i]->OnAfterChildEvent(event);
        // Bubbling comes ahead of the element's own listeners, so a handler further up can hear of
        // the event first.
        if (event.Flags & UIEVENTRECORD_BUBBLING)
            element->PreDispatchEvent(event);
        // A stopped event ends here and counts as not taken, unless the deliver-stopped flag lets
        // it go on to the element.
        if (!(event.Flags & UIEVENTRECORD_DELIVERSTOPPED) && (event.Flags & UIEVENTRECORD_STOPPED))
            return false;
    }
    // If the element's stage does not take the event, the descendants do not see it.
    if (!element->DispatchToListeners(event))
        return false;
    // The direct flag has done its work by skipping the ancestors; the descendants get the event
    // with no flags.
    if (direct)
        event.Flags = 0;
    struct Pass
    {
        static void Run(UIElement* parent, UIEvent& e)
        {
            for (UIElement* child = parent->FirstChild; child;)
            {
                // Read before the child is called, since its handlers may unlink it from the list.
                UIElement* const next = child->Next;
                // The child's answer decides only whether its own children are visited. The after
                // call below follows in both cases, once the subtree is done.
                if (child->OnParentEvent(e))
                    Run(child, e);
                child->OnAfterParentEvent(e);
                child = next;
            }
        }
    };
    Pass::Run(element, event);
    return true;
}

void UIElement::OnBeforeChildEvent(UIEvent& event)
{
    if (IsModalFlag())
        event.ModalRoot = this;
}

// Climbs from the target to the root and tells the listeners of each element that has bit 0x8.
// Their answers are dropped, so a listener reached here cannot take the event by its result.
bool UIElement::PreDispatchEvent(UIEvent& event)
{
    if (RenderOnlyFlags & 0x8)
    {
        if (event.Type == UIEVENT_MOVE)
        {
            // Screens hear of plain moves not at all on this path, only of moves made during a
            // button drag; other elements hear of both.
            if (!IsUIScreen() || (event.Flags & UIEVENTRECORD_BUTTONDRAG))
                NotifyListeners(event, event.Type);
        }
        else
        {
            NotifyListeners(event, event.Type);
            if (event.Type == UIEVENT_CLICK)
                NotifyListeners(event, UIEVENT_ACTION);
        }
    }
    return Parent ? Parent->PreDispatchEvent(event) : true;
}

bool UIElement::DispatchToListeners(UIEvent& event)
{
    // Such a target belongs to PreDispatchEvent, which has already run for this event. Calling its
    // listeners again would make one click count twice.
    const bool alreadyNotified =
        (RenderOnlyFlags & 0x8) && event.Target == this && (event.Flags & UIEVENTRECORD_BUBBLING);
    bool taken = alreadyNotified ? false : NotifyListeners(event, event.Type);
    switch (event.Type)
    {
    case UIEVENT_MOUSEDOWN:
        // Stamped for buttons whether or not a listener took the event.
        if (IsUIButton())
            LastMouseDownTime = gClickClock();
        break;
    case UIEVENT_CLICK:
        // The call stands left of the operator on purpose: with taken first, a consumed click
        // would skip the action listeners.
        if (!alreadyNotified)
            taken = NotifyListeners(event, UIEVENT_ACTION) || taken;
        break;
    case UIEVENT_ONSHOW:
    case UIEVENT_ONHIDE:
        // Counted as taken even without a listener, so that the descendants can react to their
        // parent being shown or hidden.
        taken = true;
        break;
    case UIEVENT_ONDISABLE:
        // The look is played here and not in SetEnable, and it runs even if a listener has taken
        // the event. A nonzero Param means immediate.
        taken = PlayReaction(UIREACTION_DISABLE, event.Param != 0) || taken;
        break;
    case UIEVENT_ONENABLE:
        taken = PlayReaction(UIREACTION_ENABLE, event.Param != 0) || taken;
        break;
    default:
        break;
    }
    return taken;
}

bool UIElement::OnParentEvent(UIEvent& event)
{
    const bool immediate = event.Param != 0;
    switch (event.Type)
    {
    case UIEVENT_ONSHOW:
        if (IsVisibleFlag())
        {
            PlayReaction(UIREACTION_SHOW, immediate);
            // A child hidden by its own flag is passed over with its subtree. A modal one is the
            // exception: it gets an event of its own, with itself as target, and that delivery
            // serves its subtree.
            return IsVisible();
        }
        if (IsModalFlag())
        {
            const bool taken = DispatchNew(this, UIEVENT_ONSHOW, event.Param, 0xffff, 0xffff);
            return IsVisible() && !taken;
        }
        return IsVisible();
    case UIEVENT_ONHIDE:
        if (IsVisibleFlag())
        {
            PlayReaction(UIREACTION_HIDE, immediate);
            // Does not ask IsVisible as the show case does: SetVisible has cleared the parent's
            // bit by now, so the test would fail and the subtree would miss its hide reactions.
            return true;
        }
        if (IsModalFlag())
            DispatchNew(this, UIEVENT_ONHIDE, event.Param, 0xffff, 0xffff);
        return false;
    case UIEVENT_ONDISABLE:
    case UIEVENT_ONENABLE:
        // A child that is disabled itself looks the same whatever its parent does, and so does
        // everything below it.
        if (!IsEnabledFlag())
            return false;
        // Only these elements play the look themselves. The others just let the event through, and
        // their listeners are not called either.
        if (StopsPresetPropagation())
            PlayReaction(event.Type == UIEVENT_ONDISABLE ? UIREACTION_DISABLE : UIREACTION_ENABLE, immediate);
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------
// Reactions

namespace
{
typedef bool (UIElement::*LookCall)(bool immediate);
// In the order of UIReaction.
const LookCall kReactionEntries[UIREACTION_COUNT] = {
        &UIElement::OnShowReaction,
        &UIElement::OnHideReaction,
        &UIElement::OnEnableReaction,
        &UIElement::OnSelectReaction,
        &UIElement::OnUnselectReaction,
        &UIElement::OnHighlightReaction,
        &UIElement::OnSHighlightReaction,
        &UIElement::OnPressReaction,
        &UIElement::OnUnPressReaction,
        &UIElement::OnFocusReaction,
        &UIElement::OnDisableReaction,
        &UIElement::OnDSelectReaction,
        &UIElement::OnDUnselectReaction,
        &UIElement::OnDHighlightReaction,
        &UIElement::OnDSHighlightReaction,
        &UIElement::OnDPressReaction,
        &UIElement::OnDUnPressReaction,
        &UIElement::OnDFocusReaction,
        &UIElement::PlayEventSound18,
};
// Must keep the same order as the table above, since one reaction number indexes both. A new
// reaction needs a row in each: a missing row leaves a null pointer that the range checks do not
// catch.
const LookCall kLookHandlers[UIREACTION_COUNT] = {
        &UIElement::HandleShow,
        &UIElement::HandleHide,
        &UIElement::HandleEnable,
        &UIElement::HandleSelect,
        &UIElement::HandleUnselect,
        &UIElement::HandleHighlight,
        &UIElement::HandleSHighlight,
        &UIElement::HandlePress,
        &UIElement::HandleUnPress,
        &UIElement::HandleFocus,
        &UIElement::HandleDisable,
        &UIElement::HandleDSelect,
        &UIElement::HandleDUnselect,
        &UIElement::HandleDHighlight,
        &UIElement::HandleDSHighlight,
        &UIElement::HandleDPress,
        &UIElement::HandleDUnPress,
        &UIElement::HandleDFocus,
        &UIElement::HandleSoundOnlyEvent,
};
}  // namespace

// The way in for all state looks. The result matters to callers: it can mark an event as taken,
// and SetSelect uses it to choose a fallback look.
bool UIElement::PlayReaction(uint32_t reaction, bool immediate)
{
    if (!BR_CHECK(reaction < UIREACTION_COUNT))
        return false;
    return (this->*kReactionEntries[reaction])(immediate);
}

bool UIElement::CallLookHandler(uint32_t reaction, bool immediate)
{
    if (!BR_CHECK(reaction < UIREACTION_COUNT))
        return false;
    return (this->*kLookHandlers[reaction])(immediate);
}

// Plays the recipe's sound first, then the recipe's reaction if it has one. Only without such a
// reaction does the element's look handler run.
bool UIElement::PlayLook(uint32_t reaction, bool immediate)
{
    if (!BR_CHECK(reaction < UIREACTION_COUNT))
        return false;
    // Immediate changes keep the recipe's sounds and reactions out, except
    // the custom event's sound.
    if (Recipe && (!immediate || reaction == UIREACTION_SOUNDONLY))
    {
        SafePointer<UIElement> alive(this);
        UIElementRecipe* recipe = Recipe;
        recipe->PlayEventSound(reaction);
        // The element is checked again after the sound call, before it is handed to the reaction
        // or its handler is called.
        if (!alive.Get())
            return false;
        // The recipe's reaction replaces the look handler, and its result becomes the result of
        // the look.
        if (UIEventRecipe* recipeReaction = recipe->GetReaction(reaction))
            return recipeReaction->Execute(this);
    }
    return CallLookHandler(reaction, immediate);
}

bool UIElement::HandleReaction(uint32_t reaction, bool immediate)
{
    switch (reaction)
    {
    case UIREACTION_SHOW:
    case UIREACTION_HIDE:
        return true;
    case UIREACTION_ENABLE:
        // The preset gets 0.1 as its last argument for a normal change and 0 for an immediate one.
        if (!gProjectConfig.OldUIBehaviour)
            ApplyRecipePreset("ENABLED", true, UIACTIONFLAG_SYSTEMTIME, 0, false, false, immediate ? 0.0f : 0.1f);
        return true;
    case UIREACTION_DISABLE:
        // Bit 0x20 holds the preset back for normal changes only; an immediate disable still
        // applies it. The reaction counts as handled either way.
        if (!gProjectConfig.OldUIBehaviour && !((RenderOnlyFlags & 0x20) && !immediate))
            ApplyRecipePreset("DISABLED", true, UIACTIONFLAG_SYSTEMTIME, 0, true, false, immediate ? 0.0f : 0.1f);
        return true;
    default:
        return false;
    }
}

bool UIElement::TriggerSoundOnlyEvent(UIElement* element, bool immediate)
{
    return element && element->PlayReaction(UIREACTION_SOUNDONLY, immediate);
}

void UIElement::OnFrameUpdate() { GameConsole::Print(0, 9, "Update selected button"); }

// ---------------------------------------------------------------------------
// Mouse events

bool UIElement::ConsumeMouseDown(UIElement* element, uint64_t touchId, uint64_t tapId)
{
    if (!element)
        return false;
    // Handlers of the first event may destroy the element, so it is tested before it is used
    // again.
    SafePointer<UIElement> alive(element);
    const bool taken = DispatchNew(element, UIEVENT_MOUSEDOWN, 0, touchId, tapId);
    // A drag begins only on a mouse-down that was taken; ConsumeMouseUp ends it under the same
    // condition.
    if (taken && alive.Get() && element->HandlesDrag())
        DispatchNew(element, UIEVENT_DRAGBEGIN, 0, 0xffff, 0xffff);
    return taken;
}

bool UIElement::ConsumeMouseUp(UIElement* element, uint64_t touchId, uint64_t tapId)
{
    if (!element)
        return false;
    SafePointer<UIElement> alive(element);
    // Saved before delivery because a mouse-up handler may release the press. What counts for a
    // click is that the element was pressed when the mouse came up.
    const uint32_t stateBefore = element->StateBits;
    const bool taken = DispatchNew(element, UIEVENT_MOUSEUP, 0, touchId, tapId);
    if (taken && alive.Get() && element->HandlesDrag())
        DispatchNew(element, UIEVENT_DRAGEND, 0, 0xffff, 0xffff);
    if ((stateBefore & UISTATE_PRESSED) && alive.Get())
    {
        // The click does not depend on the mouse-up being taken, and its result is not reported:
        // the function returns that of the mouse-up.
        DispatchNew(element, UIEVENT_CLICK, 0, touchId, tapId);
        if (alive.Get())
        {
            const int64_t now = gClickClock();
            const float seconds = Time(now - element->LastClickTime).ToSeconds();
            // Zero means there is no earlier click to pair with. Clicks at 1.0, 1.3 and 1.6
            // seconds: the second raises a double click and resets the time to 0, so the third
            // starts a new pair. Each of the three also raises its normal click.
            if (element->LastClickTime != 0 && seconds <= 0.5f)
            {
                DispatchNew(element, UIEVENT_DOUBLECLICK, 0, touchId, tapId);
                if (alive.Get())
                    element->LastClickTime = 0;
            }
            else
            {
                element->LastClickTime = now;
            }
        }
    }
    return taken;
}

bool UIElement::ConsumeMouseOverBegin(UIElement* element)
{
    return element && DispatchNew(element, UIEVENT_MOUSEOVERBEGIN, 0, 0xffff, 0xffff);
}

bool UIElement::ConsumeMouseOverEnd(UIElement* element)
{
    return element && DispatchNew(element, UIEVENT_MOUSEOVEREND, 0, 0xffff, 0xffff);
}

// ---------------------------------------------------------------------------
// State setters

void UIElement::OnShown() { ClearFlag(UIFLAG_HIDDEN, false); }

namespace
{
// The "OnHide" reaction time of the element plus that of its visible children.
float HideReactionTime(const UIElement* element)
{
    // Times are added, not compared: 0.2 s here and visible children with 0.3 s and 0.1 s give 0.6
    // s. A hidden child is left out together with everything below it.
    float seconds = 0.0f;
    if (const UIElementRecipe* recipe = element->GetRecipe())
        if (const UIEventRecipe* reaction = recipe->GetReaction(UIREACTION_HIDE))
            seconds += reaction->GetDuration();
    for (const UIElement* child = element->GetFirstChild(); child; child = child->GetNextSibling())
        if (child->IsVisibleFlag())
            seconds += HideReactionTime(child);
    return seconds;
}
}  // namespace

void UIElement::OnHidden(bool immediate)
{
    if (immediate)
    {
        RaiseFlag(UIFLAG_HIDDEN, false);
        return;
    }
    const float seconds = HideReactionTime(this);
    // With no hide reaction to wait for, the element goes at once, as in an immediate hide.
    if (seconds <= 0.0f)
    {
        RaiseFlag(UIFLAG_HIDDEN, false);
        return;
    }
    // The element stays drawn while its hide reactions play; the render side
    // raises the flag when the hide action ends.
    Flags |= UIFLAG_HIDDEN;
    AddAction(new UIActionHide(DefaultActionFlags, 0, seconds));
}

void UIElement::SetVisible(bool visible, bool immediate, bool force)
{
    // A handler or reaction that shows or hides this same element during the change is ignored,
    // not queued.
    if (InStateChange)
        return;
    InStateChange = 1;
    SafePointer<UIElement> alive(this);
    if (visible)
    {
        if (!IsVisibleFlag() || force)
        {
            // Set before the event goes out, because the children test the whole chain with
            // IsVisible to decide whether to pass it on.
            StateBits |= UISTATE_VISIBLE;
            OnShown();
            // The enabled or disabled look comes first, so the show reaction plays on top of the
            // right state. With force this replays even on a visible element.
            PlayReaction(IsEnabled() ? UIREACTION_ENABLE : UIREACTION_DISABLE, immediate);
            PlayReaction(UIREACTION_SHOW, immediate);
            DispatchNew(this, UIEVENT_ONSHOW, immediate ? 1 : 0, 0xffff, 0xffff);
        }
    }
    else if (IsVisibleFlag() || force)
    {
        // The reaction and OnHidden run while the bit is still set; it is cleared before the
        // event, so listeners already find the element hidden.
        PlayReaction(UIREACTION_HIDE, immediate);
        OnHidden(immediate);
        StateBits &= ~UISTATE_VISIBLE;
        DispatchNew(this, UIEVENT_ONHIDE, immediate ? 1 : 0, 0xffff, 0xffff);
    }
    // If a handler destroyed the element, its memory must not be written.
    if (alive.Get())
        InStateChange = 0;
}

void UIElement::SetModal(uint32_t kind)
{
    // Under a modal parent, an element that is not modal itself cannot become modal, so the two do
    // not nest directly.
    if (!IsModalFlag() && IsModal())
        return;
    const uint32_t modal = UIRENDERSTATE_MODAL;
    // The old state is cleared on both sides first. A kind other than 1 or 2 therefore just ends
    // the modal state.
    PostBaseCommand(UICOMMAND_CLEARSTATE, &modal, 4);
    StateBits &= ~(UISTATE_MODAL1 | UISTATE_MODAL2);
    if (kind == 1 || kind == 2)
    {
        StateBits |= kind == 1 ? UISTATE_MODAL1 : UISTATE_MODAL2;
        PostBaseCommand(UICOMMAND_RAISESTATE, &modal, 4);
    }
}

void UIElement::SetEnable(bool enable, bool immediate)
{
    bool effective;
    uint32_t type;
    if (enable)
    {
        if (StateBits & UISTATE_ENABLED)
            return;
        StateBits |= UISTATE_ENABLED;
        // Tested while the own bit is set, here after setting it and below before clearing it, so
        // it tells whether all ancestors are enabled. Under a disabled ancestor the bit changes
        // but no event goes out, as nothing changes in effect.
        effective = IsEnabled();
        type = UIEVENT_ONENABLE;
    }
    else
    {
        if (!(StateBits & UISTATE_ENABLED))
            return;
        effective = IsEnabled();
        StateBits &= ~UISTATE_ENABLED;
        type = UIEVENT_ONDISABLE;
    }
    // On a disable the bit is already clear, so NotifyListeners reaches only records with the
    // on-disable flag. A handler bound through BindElementHandler does not hear it.
    if (effective)
        DispatchNew(this, type, immediate ? 1 : 0, 0xffff, 0xffff);
}

void UIElement::SetHighlight(bool on, bool immediate, uint64_t touchId, uint64_t tapId)
{
    const bool enabled = IsEnabled();
    const bool selected = IsSelectedFlag();
    if (on)
    {
        if (StateBits & UISTATE_HIGHLIGHTED)
            return;
        StateBits |= UISTATE_HIGHLIGHTED;
        // Four looks from two flags: a selected but disabled element, for example, gets
        // DSHIGHLIGHT.
        if (enabled)
            PlayReaction(selected ? UIREACTION_SHIGHLIGHT : UIREACTION_HIGHLIGHT, immediate);
        else
            PlayReaction(selected ? UIREACTION_DSHIGHLIGHT : UIREACTION_DHIGHLIGHT, immediate);
        DispatchNew(this, UIEVENT_ONHIGHLIGHT, immediate ? 1 : 0, touchId, tapId);
        return;
    }
    if (!(StateBits & UISTATE_HIGHLIGHTED))
        return;
    // Losing the highlight also drops the press, without an unpress event. A mouse-up that follows
    // finds the element not pressed and raises no click.
    StateBits &= ~(UISTATE_HIGHLIGHTED | UISTATE_PRESSED);
    if (enabled)
        PlayReaction(selected ? UIREACTION_SELECT : UIREACTION_ENABLE, immediate);
    else
        PlayReaction(selected ? UIREACTION_DSELECT : UIREACTION_DISABLE, immediate);
    DispatchNew(this, UIEVENT_ONUNHIGHLIGHT, immediate ? 1 : 0, touchId, tapId);
}

void UIElement::SetPress(bool on, bool immediate, uint64_t touchId, uint64_t tapId)
{
    const bool enabled = IsEnabled();
    // The selection change of a disabled element is reported without touch ids, while the press
    // event itself keeps them.
    const uint64_t toggleTouch = enabled ? touchId : 0xffff, toggleTap = enabled ? tapId : 0xffff;
    if (on)
    {
        if (StateBits & UISTATE_PRESSED)
            return;
        // Bit 0x10 moves the toggle from the press to the release, so it happens once per press
        // either way. SetSelect ignores it for elements that are not tri-state.
        if (!(RenderOnlyFlags & 0x10))
            SetSelect(!IsSelectedFlag(), immediate, toggleTouch, toggleTap);
        StateBits |= UISTATE_PRESSED;
        PlayReaction(enabled ? UIREACTION_PRESS : UIREACTION_DPRESS, immediate);
        DispatchNew(this, UIEVENT_ONPRESS, immediate ? 1 : 0, touchId, tapId);
        return;
    }
    if (!(StateBits & UISTATE_PRESSED))
        return;
    if (RenderOnlyFlags & 0x10)
        SetSelect(!IsSelectedFlag(), immediate, toggleTouch, toggleTap);
    StateBits &= ~UISTATE_PRESSED;
    // Read after the toggle so the look shows the new state: an enabled, highlighted tri-state
    // element that the release has just selected gets SHIGHLIGHT.
    const bool selected = IsSelectedFlag(), highlighted = IsHighlightedFlag();
    uint32_t look;
    if (selected && highlighted)
        look = enabled ? UIREACTION_SHIGHLIGHT : UIREACTION_DSHIGHLIGHT;
    else if (selected)
        look = enabled ? UIREACTION_SELECT : UIREACTION_DSELECT;
    else if (highlighted)
        look = enabled ? UIREACTION_HIGHLIGHT : UIREACTION_DHIGHLIGHT;
    else
        look = enabled ? UIREACTION_ENABLE : UIREACTION_DISABLE;
    PlayReaction(look, immediate);
    // Follows the look of the state that remains, so the release effect plays over it.
    PlayReaction(enabled ? UIREACTION_UNPRESS : UIREACTION_DUNPRESS, immediate);
    DispatchNew(this, UIEVENT_ONUNPRESS, immediate ? 1 : 0, touchId, tapId);
}

void UIElement::SetSelect(bool on, bool immediate, uint64_t touchId, uint64_t tapId)
{
    // Asks for the element's own bit, not IsTriState: a tri-state parent does not make its
    // children selectable.
    if (!(StateBits & UISTATE_TRISTATE))
        return;
    const bool enabled = IsEnabled();
    const bool highlighted = IsHighlightedFlag();
    if (on)
    {
        if (IsSelectedFlag())
            return;
        StateBits |= UISTATE_SELECTED;
        PlayReaction(enabled ? UIREACTION_SELECT : UIREACTION_DSELECT, immediate);
        // The highlight look goes on last, so an element under the pointer does not end up with
        // the plain selected look.
        if (highlighted)
            PlayReaction(enabled ? UIREACTION_SHIGHLIGHT : UIREACTION_DSHIGHLIGHT, immediate);
        DispatchNew(this, UIEVENT_ONSELECT, immediate ? 1 : 0, touchId, tapId);
    }
    else
    {
        if (!IsSelectedFlag())
            return;
        StateBits &= ~UISTATE_SELECTED;
        // The unselect reaction is optional: when it reports false, the plain enabled or disabled
        // look takes away the selected one.
        if (!PlayReaction(enabled ? UIREACTION_UNSELECT : UIREACTION_DUNSELECT, immediate))
            PlayReaction(enabled ? UIREACTION_ENABLE : UIREACTION_DISABLE, immediate);
        if (highlighted)
            PlayReaction(enabled ? UIREACTION_HIGHLIGHT : UIREACTION_DHIGHLIGHT, immediate);
        DispatchNew(this, UIEVENT_ONUNSELECT, immediate ? 1 : 0, touchId, tapId);
    }
    // Sent after the select or unselect event in both directions; a call that changes nothing
    // returns before it gets here.
    DispatchNew(this, UIEVENT_ONSELECTIONCHANGED, immediate ? 1 : 0, touchId, tapId);
}

void UIElement::SetFocus(bool on, bool immediate)
{
    const bool enabled = IsEnabled();
    if (on)
    {
        if (StateBits & UISTATE_FOCUSED)
            return;
        StateBits |= UISTATE_FOCUSED;
        PlayReaction(enabled ? UIREACTION_FOCUS : UIREACTION_DFOCUS, immediate);
        DispatchNew(this, UIEVENT_ONFOCUS, immediate ? 1 : 0, 0xffff, 0xffff);
        return;
    }
    if (!(StateBits & UISTATE_FOCUSED))
        return;
    // The look falls back to what the other flags still ask for, as after a release in SetPress,
    // with highlight and selection together ahead of either alone.
    const bool highlighted = IsHighlightedFlag(), selected = IsSelectedFlag();
    StateBits &= ~UISTATE_FOCUSED;
    uint32_t look;
    if (highlighted && selected)
        look = enabled ? UIREACTION_SHIGHLIGHT : UIREACTION_DSHIGHLIGHT;
    else if (highlighted)
        look = enabled ? UIREACTION_HIGHLIGHT : UIREACTION_DHIGHLIGHT;
    else if (selected)
        look = enabled ? UIREACTION_SELECT : UIREACTION_DSELECT;
    else
        look = enabled ? UIREACTION_ENABLE : UIREACTION_DISABLE;
    PlayReaction(look, immediate);
    DispatchNew(this, UIEVENT_ONUNFOCUS, immediate ? 1 : 0, 0xffff, 0xffff);
}

void UIElement::SetTriState(bool on)
{
    // Leaves the selected bit alone. Once tri-state is off SetSelect does nothing, so an element
    // that should end up unselected must be unselected first.
    if (on)
        StateBits |= UISTATE_TRISTATE;
    else
        StateBits &= ~UISTATE_TRISTATE;
}

// ---------------------------------------------------------------------------
// The Lua event agent

UIEventLuaAgent gUIEventLuaAgent;

// Turns the event into a line of Lua source and runs it. Only the user value reaches the script,
// so it has to identify the registration by itself.
void UIEventLuaAgent::Trigger(SafePointerRoot* agent, const UIEvent& event)
{
    (void)agent;
    char chunk[1024];
    std::snprintf(chunk, sizeof(chunk), "UIEventAgent:UITrigger(%" PRIu64 ")", event.UserValue);
    gLua.Execute(chunk);
}

void UIEventLuaAgent::Register(UIElement* element, uint32_t eventId, uint64_t userValue, uint32_t flags)
{
    // All script listeners share this one agent and handler, so only event, user value and flags
    // tell them apart. Repeating a registration adds nothing, and RemoveEventListener with this
    // agent takes out the first one for the event.
    if (element)
        element->AddEventListener(&gUIEventLuaAgent, &UIEventLuaAgent::Trigger, eventId, userValue, flags);
}

void UIEventLuaAgent::RegisterFromScript(UIElement* element, uint32_t eventId, double userValue, uint32_t flags)
{
    // Through the single-precision number that scripts have always passed:
    // 16777217 arrives as 16777216, powers of two stay whole.
    const float narrowed = static_cast<float>(userValue);
    // Converting a float outside the integer's range is undefined, so zero, negatives, NaN and
    // values from 2^64 up become 0. Fractions are cut off: 2.7 arrives as 2.
    const uint64_t value = narrowed > 0.0f && narrowed < 1.8446744e19f ? static_cast<uint64_t>(narrowed) : 0;
    Register(element, eventId, value, flags);
}
