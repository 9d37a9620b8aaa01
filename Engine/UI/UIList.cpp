/*
 * Stacks entry elements under one content root, turns touches into selection, replayed taps or
 * drags, and scrolls that root with a glide and a spring-back. The game-side methods keep entries
 * and heights in plain members and post the values the render side needs as commands;
 * ExecuteListCommand stores them in the underscored members. A press is caught in PreDispatchEvent
 * and acted on in DispatchToListeners, whose release case posts the command that starts the glide.
 * RenderDraw then advances the motion step by step. PreDispatchEvent reads the motion state back
 * from the game side, which is why that member is atomic.
 */
#include "Engine/UI/UIList.h"

#include <cmath>
#include <cstring>

#include "Core/Memory.h"
#include "Engine/UI/ActiveTouchTable.h"
#include "Engine/UI/UIAction.h"
#include "Engine/UI/UIElementRecipe.h"
#include "Engine/UI/UIRendering.h"
#include "Engine/UI/UIScreen.h"

namespace
{
// List entries are skipped, with their subtrees, while outside the view.
const uint32_t ENTRY_FLAG = UIFLAG_CULLTOVIEW;
}  // namespace

UIList::UIList()
{
    LuaClassName = "UIList";
    ScreenHeight = UIScreen::GetPhysicalScreenResolution().y;
    // Written straight to the render-side copy because no command carries the screen height; drag
    // positions are multiplied by it.
    _ScreenHeight = ScreenHeight;
    Reset(true);
}

float UIList::EntryHeight(const UIElement* element) { return element ? element->GetGameSideSize().y : 0.0f; }

void UIList::PostFloat(uint32_t command, float value)
{
    PostCommand(&UICommandEntry<&UIList::ExecuteListCommand>, command, this, &value, 4);
}

void UIList::PostUInt(uint32_t command, uint32_t value)
{
    PostCommand(&UICommandEntry<&UIList::ExecuteListCommand>, command, this, &value, 4);
}

void UIList::PostPointer(uint32_t command, UIElement* element)
{
    PostCommand(&UICommandEntry<&UIList::ExecuteListCommand>, command, this, &element, sizeof(element));
}

// ---------------------------------------------------------------------------
// Game side: entries

void UIList::Reset(bool releaseEntries)
{
    if (UIElement* old = ContentRoot)
    {
        RemoveChild(old);
        // Releasing the old root would take its children along, so entries that must survive are
        // detached first.
        if (!releaseEntries)
            while (UIElement* child = old->GetFirstChild())
                old->RemoveChild(child);
        old->Release();
    }
    ContentRoot = new UIElement();
    ContentRoot->RaiseFlag(UIFLAG_TRANSPARENT);
    ContentRoot->SetDefaultActionFlags(0);
    AddChild(ContentRoot);
    // The render side moves the new root from here on: the old one is gone.
    PostPointer(UICOMMAND_LIST_CONTENTROOT, ContentRoot);
    // The root and the height are posted before the offset, because the offset command runs
    // RenderPlaceContent. By then it finds the new root to move and a content height of 0, so the
    // average entry height is 0 and the pinned copy is left alone although the old entry count is
    // still in place.
    ContentHeight = 0.0f;
    PostFloat(UICOMMAND_LIST_CONTENTHEIGHT, 0.0f);
    PostFloat(UICOMMAND_LIST_SCROLLOFFSET, 0.0f);
    EntryCount = 0;
    PostUInt(UICOMMAND_LIST_ENTRYCOUNT, 0);
    Entries.Clear();
    if (FixedCopy)
    {
        // The copy stays the last child.
        FixedCopy->Hide();
        RemoveChild(FixedCopy);
        AddChild(FixedCopy);
    }
}

// Positions are summed from the entry heights on each insert. With three entries of 40 and a new
// one of 30 at index 1, the new one lands at y 40 and the old entries 1 and 2 move to 70 and 110.
// A null element is ignored, so the result of a failed creation can be passed in unchecked.
void UIList::InsertEntry(UIElement* element, int index, bool selectable)
{
    if (!element)
        return;
    if (index < 0 || index > Entries.Size())
        index = Entries.Size();
    const float height = EntryHeight(element);
    float y = 0.0f;
    for (int i = 0; i < index; ++i)
        y += EntryHeight(Entries[i].Element.Get());
    for (int i = Entries.Size() - 1; i >= index; --i)
        if (UIElement* below = Entries[i].Element.Get())
        {
            float shifted = 0.0f;
            for (int k = 0; k < i; ++k)
                shifted += EntryHeight(Entries[k].Element.Get());
            below->SetPositionXYZ(0.0f, shifted + height, 0.0f);
        }
    element->RaiseFlag(ENTRY_FLAG, false);
    element->SetPositionXYZ(0.0f, y, 0.0f);
    ContentHeight += height;
    PostFloat(UICOMMAND_LIST_CONTENTHEIGHT, ContentHeight);
    ContentRoot->AddChild(element);
    Entry entry;
    entry.Element = element;
    entry.Selectable = selectable ? 1 : 0;
    Entries.Insert(index, entry);
    ++EntryCount;
    PostUInt(UICOMMAND_LIST_ENTRYCOUNT, static_cast<uint32_t>(EntryCount));
}

UIElement* UIList::AddListElement(const char* recipeName, bool markAsFixed, bool selectable)
{
    if (!recipeName)
        return nullptr;
    UIElement* element = CreateElementFromSubRecipe(recipeName);
    if (!element)
        return nullptr;
    InsertEntry(element, Entries.Size(), selectable);
    if (markAsFixed && !FixedCopy)
    {
        // Without a "FixedEntry" recipe the marked entry is still added and returned; FixedCopy
        // stays null, so a later marked entry tries again.
        UIElement* copy = CreateElementFromSubRecipe("FixedEntry");
        if (copy)
        {
            FixedIndex = EntryCount - 1;
            PostUInt(UICOMMAND_LIST_FIXEDINDEX, static_cast<uint32_t>(FixedIndex));
            FixedCopy = copy;
            copy->RaiseFlag(UIFLAG_DRAWPENDINGUIELEMENTSBEFORE, true);
            copy->Hide();
            AddChild(copy);
            PostPointer(UICOMMAND_LIST_FIXEDCOPY, copy);
            // No division: a list of zero-height entries shows none.
            const float entryHeight = EntryCount > 0 ? ContentHeight / EntryCount : 0.0f;
            // The view height over the average entry height: ten entries making 400 in a view of
            // 220 give 40 and 5.5, cut to 5.
            VisibleCount = entryHeight > 0.0f ? static_cast<int>(GameSize.y / entryHeight) : 0;
            PostUInt(UICOMMAND_LIST_VISIBLECOUNT, static_cast<uint32_t>(VisibleCount));
            PlaceFixedCopy(0.0f, copy, false);
        }
    }
    return element;
}

void UIList::OnBuiltFromRecipe(uint32_t buildMode)
{
    UIElement::OnBuiltFromRecipe(buildMode);
    // A list built with sample entries (both low bits of the build mode)
    // fills itself with PREVIEW_ENTRY_COUNT of its first child recipe, all
    // selectable; otherwise the child recipes stay entry templates (or were
    // built as children when the mode asked for that).
    if ((buildMode & 3) != 3 || !Recipe || Recipe->Children.Size() == 0 || !Recipe->Children[0])
        return;
    for (int i = 0; i < PREVIEW_ENTRY_COUNT; ++i)
        InsertEntry(UIElementRecipe::CreateElement(Recipe->Children[0], RecipeTemplate, 0,
                                                   UIRecipePropertyBinding::GlobalRegistry),
                    -1, true);
}

// Compares entry indices, not pixels. The average height, cut to an integer, turns the offset into
// the index of the top entry. With height 40, offset -130 and five visible entries, first is 3, so
// a marked entry at index 9 lies below the view and the hidden copy fades in at the bottom edge.
// RenderPlaceContent makes the same comparison on the render side.
void UIList::PlaceFixedCopy(float offset, UIElement* copy, bool shown)
{
    (void)shown;
    if (!copy || EntryCount <= 0)
        return;
    const int h = static_cast<int>(ContentHeight / EntryCount);
    if (h <= 0)
        return;
    const int first = static_cast<int>(std::fabs(offset / h));
    const int k = FixedIndex;
    if (copy->IsVisibleFlag())
    {
        if (first <= k && k <= first + VisibleCount)
        {
            copy->RemoveAllActions();
            copy->BlendOutAndHide(0, 0, true, 0.1f);
        }
    }
    else if (k > first + VisibleCount - 1)
    {
        copy->SetPositionXYZ(0.0f, GameSize.y - copy->GetGameSideSize().y, 0.0f);
        copy->SetColorRGBA(1, 1, 1, 1);
        copy->RemoveAllActions();
        copy->ShowAndBlendIn(0, 0, 0.1f);
    }
    else if (k < first)
    {
        copy->SetPositionXYZ(0.0f, 0.0f, 0.0f);
        copy->SetColorRGBA(1, 1, 1, 1);
    }
}

// ---------------------------------------------------------------------------
// Game side: selection and input

void UIList::ReleaseScroll()
{
    PostCommand(&UICommandEntry<&UIList::ExecuteListCommand>, UICOMMAND_LIST_RELEASE, this, nullptr, 0);
}

void UIList::SelectElement(UIElement* element)
{
    if (Selection && element)
        for (const Entry& entry : Entries)
            if (entry.Selectable && entry.Element.Get() && element->IsDescendantOf(entry.Element.Get()))
            {
                SelectEntry(element);
                // SelectEntry runs listeners, which may change Entries, so the loop must not go on
                // after it.
                break;
            }
    PostCommand(&UICommandEntry<&UIList::ExecuteListCommand>, UICOMMAND_LIST_TOUCHDOWN, this, nullptr, 0);
}

// Null clears the selection and still notifies. Picking the selected element again does nothing,
// except in bypass mode, where it flips the select flag unless the element is also
// PreviouslySelected. A mouse-up stores the pressed element there before it calls this method, so
// repeated taps do not flip it.
void UIList::SelectEntry(UIElement* element)
{
    UIEvent view;
    if (element && element == Selected.Get())
    {
        if (BypassEvents && element != PreviouslySelected.Get())
        {
            element->SetSelect(!element->IsSelectedFlag());
            NotifyListeners(view, UIEVENT_ONSELECTIONCHANGED);
        }
        return;
    }
    if (UIElement* old = Selected.Get())
        old->SetSelect(false);
    Selected = element;
    if (element)
        element->SetSelect(true);
    NotifyListeners(view, UIEVENT_ONSELECTIONCHANGED);
}

void UIList::OnBeforeChildEvent(UIEvent& event)
{
    UIElement::OnBeforeChildEvent(event);
    switch (event.Type)
    {
    case UIEVENT_MOUSEDOWN:
    case UIEVENT_MOUSEUP:
    case UIEVENT_DRAGBEGIN:
    case UIEVENT_DRAGEND:
        event.Flags |= UIEVENTRECORD_BUBBLING;
        break;
    default:
        break;
    }
}

bool UIList::PreDispatchEvent(UIEvent& event)
{
    const bool result = UIElement::PreDispatchEvent(event);
    if (event.Flags & UIEVENTRECORD_STOPPED)
        return result;
    // A press on a gliding list stops it and picks nothing: selection mode clears Pressed below,
    // the other mode does not set it.
    const bool gliding = GetRenderMotion() == UILIST_GLIDING;
    bool handled = false;
    switch (event.Type)
    {
    case UIEVENT_DRAGBEGIN:
    case UIEVENT_DRAGEND:
        handled = true;
        break;
    case UIEVENT_MOUSEDOWN:
        if (Selection)
        {
            for (const Entry& entry : Entries)
            {
                UIElement* element = entry.Element.Get();
                if (element && event.Target && event.Target->IsDescendantOf(element) && entry.Selectable &&
                    event.Target->IsTriState())
                    Pressed = event.Target;
            }
            if (gliding)
                Pressed.Reset();
            handled = true;
        }
        else if (CapturePresses)
        {
            // A press already held is kept, so a second touch cannot replace it. With nothing
            // held, the list does not stop the event.
            if (!Pressed.Get() && !gliding)
                Pressed = event.Target;
            handled = Pressed.Get() != nullptr;
        }
        break;
    case UIEVENT_MOUSEUP:
        handled = Selection || CapturePresses;
        break;
    default:
        break;
    }
    if (handled)
    {
        event.Flags |= UIEVENTRECORD_STOPPED;
        // The list's own events are still delivered to it; a descendant's
        // captured press and release reach the list here.
        if (event.Target == this)
            event.Flags |= UIEVENTRECORD_DELIVERSTOPPED;
        else
            DispatchToListeners(event);
    }
    return result;
}

bool UIList::DispatchToListeners(UIEvent& event)
{
    switch (event.Type)
    {
    case UIEVENT_MOUSEDOWN:
        if (Selection)
            if (UIElement* pressed = Pressed.Get())
                pressed->SetHighlight(true, false);
        PostCommand(&UICommandEntry<&UIList::ExecuteListCommand>, UICOMMAND_LIST_TOUCHDOWN, this, nullptr, 0);
        break;
    case UIEVENT_MOUSEUP:
        if (Selection)
        {
            if (BypassEvents)
                PreviouslySelected = Pressed;
            UIElement* pressed = Pressed.Get();
            if (!Dragging && pressed)
            {
                SelectEntry(pressed);
                // Read again through the safe pointer, since listeners run by SelectEntry may have
                // destroyed the element.
                if (BypassEvents && Pressed.Get())
                    ConsumeMouseUp(Pressed.Get(), 0xffff, 0xffff);
            }
            else if (pressed)
            {
                pressed->SetHighlight(false, false);
            }
        }
        else
        {
            // The element the last replayed tap went to (bypass mode).
            UIElement* const previous = PreviouslySelected.Get();
            if (BypassEvents)
                PreviouslySelected = Pressed;
            UIElement* pressed = Pressed.Get();
            // In bypass mode an element that also took the previous press is skipped: taps on A,
            // A, B, A replay A, B, A. This is why previous is read before PreviouslySelected is
            // overwritten.
            if (!Dragging && pressed && pressed != previous)
            {
                // Replays the tap on the entry; the releases reach it.
                SafePointer<UIElement> alive(pressed);
                // With this still set, PreDispatchEvent would capture the replayed press again and
                // the entry would not get it. It is turned back on once the releases are through.
                CapturePresses = false;
                ConsumeMouseDown(pressed, 0xffff, 0xffff);
                if (alive.Get())
                    ConsumeMouseUp(pressed, 0xffff, 0xffff);
                if (BypassEvents && alive.Get())
                    ConsumeMouseUp(pressed, 0xffff, 0xffff);
                CapturePresses = true;
            }
        }
        Pressed.Reset();
        // Goes out for plain taps too. On a resting list the last move is 0, so the speed is 0 and
        // the motion runs through gliding, springing and stopping back to idle within a few
        // frames.
        ReleaseScroll();
        break;
    case UIEVENT_MOVE:
    {
        // The finger's current place drives the drag.
        float x = 0.0f, y = 0.0f;
        if (ActiveTouchTable::GetTouchPosition(event.TouchId, x, y))
            OnDrag(Vector(x, y, 0.0f, 0.0f));
        break;
    }
    case UIEVENT_DRAGEND:
        // A mouse-up handled while this is still set ends a drag and does not count as a tap.
        Dragging = false;
        break;
    default:
        break;
    }
    return UIElement::DispatchToListeners(event);
}

void UIList::OnDrag(const Vector& position)
{
    Dragging = true;
    // The highlight goes, but Pressed stays set until the mouse-up clears it; Dragging is what
    // keeps that release from selecting or replaying.
    if (UIElement* pressed = Pressed.Get())
        pressed->SetHighlight(false, false);
    PostCommand(&UICommandEntry<&UIList::ExecuteListCommand>, UICOMMAND_LIST_DRAG, this, &position, 16);
}

// ---------------------------------------------------------------------------
// Render side

void UIList::ExecuteListCommand(UIElement* element, uint32_t command, RenderTaskStream& stream)
{
    UIList* list = static_cast<UIList*>(element);
    const Time now = gUIActionClocks.SystemTime;
    switch (command)
    {
    case UICOMMAND_LIST_CONTENTROOT:
        list->_ContentRoot = stream.GetPointer<UIElement>();
        break;
    case UICOMMAND_LIST_FIXEDCOPY:
        list->_Copy = stream.GetPointer<UIElement>();
        break;
    case UICOMMAND_LIST_CONTENTHEIGHT:
        stream.Read(&list->_ContentHeight, 4);
        break;
    case UICOMMAND_LIST_ENTRYCOUNT:
        stream.Read(&list->_EntryCount, 4);
        break;
    case UICOMMAND_LIST_FIXEDINDEX:
        stream.Read(&list->_FixedIndex, 4);
        break;
    case UICOMMAND_LIST_VISIBLECOUNT:
        stream.Read(&list->_VisibleCount, 4);
        break;
    case UICOMMAND_LIST_SCROLLOFFSET:
        stream.Read(&list->_Offset, 4);
        list->RenderPlaceContent();
        break;
    case UICOMMAND_LIST_TOUCHDOWN:
        list->_Stamp = now;
        if (list->GetRenderMotion() == UILIST_GLIDING)
            list->_Motion.store(UILIST_STOPPING, std::memory_order_relaxed);
        break;
    case UICOMMAND_LIST_DRAG:
    {
        float v[4] = {0, 0, 0, 0};
        stream.Read(v, 16);
        if (stream.HasFailed())
            break;
        // The first drag after rest only records the pointer, as there is no earlier place to
        // measure from; later ones scroll by the difference. Positions are fractions of the
        // screen, so going from 0.50 to 0.53 on a height of 1000 moves the content by 30. While
        // gliding or stopping, the pointer is recorded and nothing scrolls.
        const int motion = list->GetRenderMotion();
        if (motion == UILIST_DRAGGING)
        {
            const float move = (v[1] - list->_LastPointer.y) * list->_ScreenHeight;
            if (move > 0.0f)
                list->ScrollDown(move);
            else
                list->ScrollUp(move);
        }
        else if (motion == UILIST_IDLE || motion == UILIST_SPRINGING)
        {
            list->_Motion.store(UILIST_DRAGGING, std::memory_order_relaxed);
            list->_Velocity = list->_LastMove = list->_Direction = 0.0f;
        }
        list->_LastPointer = Vector(v[0], v[1], v[2], v[3]);
        break;
    }
    case UICOMMAND_LIST_RELEASE:
    {
        // The time since the touch-down, because drags leave the stamp alone. A last move of 12
        // after 0.2 s gives a speed of 600; 40 after 0.1 s gives 4000 and is cut to MAX_SPEED. A
        // near-zero time gives 0, which avoids the division.
        const float dt = (now - list->_Stamp).ToSeconds();
        list->_Stamp = now;
        float velocity = dt <= 0.0001f ? 0.0f : list->_LastMove * 10.0f / dt;
        list->_Direction = velocity > 0.0f ? 1.0f : -1.0f;
        if (std::fabs(velocity) > MAX_SPEED)
            velocity = list->_Direction * MAX_SPEED;
        list->_Velocity = velocity;
        // The glide loses this much speed per second, so it lasts about one second whatever the
        // start speed, and covers about half of it: 600 carries the content some 300 further.
        list->_InitialMagnitude = std::fabs(velocity);
        list->_Motion.store(UILIST_GLIDING, std::memory_order_relaxed);
        break;
    }
    default:
        BR_ASSERT_INFO(false, "unknown list command");
        break;
    }
}

void UIList::RenderDraw(const Matrix& drawMatrix, const Vector& color, bool parity)
{
    // The list draws nothing itself: each frame moves its content.
    (void)drawMatrix, (void)color, (void)parity;
    RenderUpdateMotion();
}

void UIList::RenderUpdateMotion()
{
    switch (GetRenderMotion())
    {
    case UILIST_GLIDING:
    {
        const Time now = gUIActionClocks.SystemTime;
        const float dt = (now - _Stamp).ToSeconds();
        _Stamp = now;
        _Velocity -= _Direction * _InitialMagnitude * dt;
        // Multiplied by its direction, the speed is positive both ways and drops to 0 or below
        // once the glide has run out. A scroll refused at the overscroll limit ends the glide
        // early.
        if (_Velocity * _Direction <= 0.0f || !Scroll(_Velocity * dt))
            _Motion.store(UILIST_SPRINGING, std::memory_order_relaxed);
        break;
    }
    case UILIST_SPRINGING:
        ReturnToBounds();
        if (_Settled)
            _Motion.store(UILIST_STOPPING, std::memory_order_relaxed);
        break;
    case UILIST_STOPPING:
        // Clearing the last move keeps a later tap from gliding on with the speed of an old drag.
        _Velocity = _LastMove = _Direction = 0.0f;
        _Motion.store(UILIST_IDLE, std::memory_order_relaxed);
        break;
    default:
        break;
    }
}

bool UIList::Scroll(float delta) { return delta > 0.0f ? ScrollDown(delta) : ScrollUp(delta); }

// The limit is tested before the move, so one step may overshoot it: at offset 20 a move of 15 is
// taken and gives 35, and the next one is refused. A refusal clears _Settled, without which
// ReturnToBounds does nothing.
bool UIList::ScrollDown(float delta)
{
    if (_Offset > OVERSCROLL_LIMIT)
    {
        _Settled = false;
        return false;
    }
    _Offset += delta;
    RenderPlaceContent();
    _LastMove = delta;
    return true;
}

// Offsets turn negative as the content moves up. Content of 500 in a view of 300 overflows by 200,
// so moves are refused once the offset is below -225. Content that fits leaves only the overscroll
// limit, -25.
bool UIList::ScrollUp(float delta)
{
    const float overflow = _ContentHeight - _Size.y;
    if (OVERSCROLL_LIMIT + _Offset + (overflow > 0.0f ? overflow : 0.0f) < 0.0f)
    {
        _Settled = false;
        return false;
    }
    _Offset += delta;
    RenderPlaceContent();
    _LastMove = delta;
    return true;
}

// Each call takes away 5 percent of the remaining distance, for example 40, 38, 36.1. Such steps
// never quite reach 0, so a distance under 1 counts as settled.
void UIList::ReturnToBounds()
{
    if (_Settled || _ContentHeight <= 0.0f)
        return;
    _Settled = true;
    if (_Offset > 0.0f)
    {
        _Offset -= 0.05f * _Offset;
        _Settled = _Offset < 1.0f;
    }
    else
    {
        // The space between the end of the content and the bottom of the view, negative when the
        // end was pulled above it. Content 500, view 300 and offset -240 give -40, so the offset
        // rises by 2 to -238.
        const float gap = _ContentHeight + _Offset - _Size.y;
        if (gap < 0.0f)
        {
            _Offset -= 0.05f * gap;
            _Settled = std::fabs(gap) < 1.0f;
        }
    }
    RenderPlaceContent();
}

void UIList::RenderPlaceContent()
{
    if (_ContentRoot)
        _ContentRoot->SetRenderPosition(Vector(0.0f, _Offset, 0.0f, 1.0f));
    // The pinned copy shows while the marked entry lies below the view.
    if (!_Copy || _EntryCount == 0)
        return;
    const int h = static_cast<int>(_ContentHeight / static_cast<float>(_EntryCount));
    // Entries averaging less than 1, or the zero height after Reset, give 0 here, and the next
    // step divides by h.
    if (h <= 0)
        return;
    const int first = static_cast<int>(std::fabs(_Offset / static_cast<float>(h)));
    const int k = static_cast<int>(_FixedIndex), visible = static_cast<int>(_VisibleCount);
    const bool hidden = (_Copy->GetRenderFlags() & UIFLAG_HIDDEN) != 0;
    if (!hidden && first <= k && k <= first + visible)
    {
        _Copy->RenderRaiseFlag(UIFLAG_HIDDEN, false);
    }
    else if (hidden && k > first + visible - 1)
    {
        _Copy->SetRenderPosition(Vector(0.0f, _Size.y - _Copy->GetRenderSize().y, 0.0f, 1.0f));
        _Copy->SetRenderColor(Vector(1, 1, 1, 1));
        _Copy->RenderClearFlag(UIFLAG_HIDDEN, false);
    }
    else if (hidden && k < first)
    {
        _Copy->SetRenderPosition(Vector(0.0f, 0.0f, 0.0f, 1.0f));
        _Copy->SetRenderColor(Vector(1, 1, 1, 1));
    }
}
