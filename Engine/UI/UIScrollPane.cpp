/*
 * Scrolls its children by drag, glide and command. The game side sorts touches through TouchState
 * and posts commands; ExecutePaneCommand carries them out on the underscore fields, and RenderDraw
 * advances the motion each frame. TouchState is 0 idle, 1 pressed on a child and undecided, 2
 * scrolling, 3 held on the child. _Motion is 0 at rest, 1 dragged, 2 gliding, 3 returning to
 * bounds, 4 stopping, which becomes 0 on the next frame.
 */
#include "Engine/UI/UIScrollPane.h"

#include <cmath>

#include "Core/GameConsole.h"
#include "Core/Matrix.h"
#include "Engine/UI/ActiveTouchTable.h"
#include "Engine/UI/UIAction.h"
#include "Engine/UI/UIScreen.h"

namespace
{
int64_t HardwareClock()
{
    Time now;
    now.LoadHardwareTime();
    return now.Ticks;
}
// Shared by all panes, and read both when a press starts and when its age is measured, so both
// readings must come from the same clock.
int64_t (*gPressClock)() = HardwareClock;

// Content units per line: ScrollLines(3) moves the content by 120.
const float LINE_HEIGHT = 40.0f;
}  // namespace

void UIScrollPane::SetPressClock(int64_t (*clock)()) { gPressClock = clock ? clock : HardwareClock; }

UIScrollPane::UIScrollPane()
{
    LuaClassName = "UIScrollPane";
    RaiseFlag(UIFLAG_DRAWPENDINGUIELEMENTSBEFORE);
    RaiseRenderFlag(UIFLAG_DRAWPENDINGUIELEMENTSBEFORE);
    // Drag positions are fractions of the screen; this size turns their differences into content
    // units.
    const Vector& screen = UIScreen::GetPhysicalScreenResolution();
    _ScreenW = screen.x;
    _ScreenH = screen.y;
}

void UIScrollPane::PostPane(uint32_t command, const void* data, uint32_t length)
{
    // The handler reads the payload back by size and order, so each sender must match its case in
    // ExecutePaneCommand, for example 16 bytes for a drag.
    PostCommand(&UICommandEntry<&UIScrollPane::ExecutePaneCommand>, command, this, data, length);
}

void UIScrollPane::OnBuiltFromRecipe(uint32_t buildMode)
{
    UIElement::OnBuiltFromRecipe(buildMode);
    // The scroll limits come from the children's bounds, so they are worked out once the recipe
    // has built the children.
    UpdateTotalSize();
}

// ---------------------------------------------------------------------------
// Game side

void UIScrollPane::UpdateTotalSize() { PostPane(UICOMMAND_PANE_UPDATEBOUNDS); }

void UIScrollPane::FocusOnElement(UIElement* element)
{
    // The payload is the pointer itself, not the element's data; the handler takes it out with
    // GetPointer.
    if (element)
        PostPane(UICOMMAND_PANE_FOCUS, &element, sizeof(element));
}

void UIScrollPane::RequestFocusOnElement(UIElement* element)
{
    if (element)
        PostPane(UICOMMAND_PANE_BRINGINTOVIEW, &element, sizeof(element));
}

void UIScrollPane::RequestStopScroll() { PostPane(UICOMMAND_PANE_RESETSCROLL); }

void UIScrollPane::ScrollLines(float amount) { PostPane(UICOMMAND_PANE_SCROLLLINES, &amount, 4); }

void UIScrollPane::ScrollBy(const Vector& delta)
{
    const float v[4] = {delta.x, delta.y, delta.z, delta.w};
    PostPane(UICOMMAND_PANE_SCROLLBY, v, 16);
}

void UIScrollPane::Zoom(float zoom, const Vector& focus, float duration)
{
    // Written as a negation so that NaN, which fails every comparison, also becomes ZoomMinimum.
    if (!(zoom >= ZoomMinimum))
        zoom = ZoomMinimum;
    if (zoom > ZoomMaximum)
        zoom = ZoomMaximum;
    ZoomValue = zoom;
    const float data[6] = {focus.x, focus.y, focus.z, focus.w, zoom, duration};
    PostPane(UICOMMAND_PANE_ZOOM, data, 24);
}

void UIScrollPane::SetScrollDirection(uint32_t direction)
{
    // The axis values are factors for each move, and exactly 1.0 enables an axis in the limit
    // checks. An unknown direction keeps the current axes.
    switch (direction)
    {
    case UISCROLL_VERTICAL: AxisX = 0.0f, AxisY = 1.0f; break;
    case UISCROLL_HORIZONTAL: AxisX = 1.0f, AxisY = 0.0f; break;
    case UISCROLL_BOTH: AxisX = 1.0f, AxisY = 1.0f; break;
    default: break;
    }
}

// Only stores the margin: content bounds already computed keep the old one until the next
// UpdateTotalSize.
void UIScrollPane::SetScrollBorder(float margin) { PostPane(UICOMMAND_PANE_MARGIN, &margin, 4); }

void UIScrollPane::SetBoundsExclusionFlags(uint8_t flags) { PostPane(UICOMMAND_PANE_EXCLUSIONFLAGS, &flags, 1); }

void UIScrollPane::OnBeforeChildEvent(UIEvent& event)
{
    UIElement::OnBeforeChildEvent(event);
    UIElement* target = event.Target;
    if (!target || target == this)
        return;
    // A press on such a child is left undecided at first: it may become a scroll or a long hold.
    if (target->GetRenderOnlyFlags() & 0x4)
    {
        if (event.Type == UIEVENT_MOUSEDOWN)
        {
            PressTime = gPressClock();
            PressedChild = target;
            TouchState = 1;
            // The pane's listeners get a copy, so their changes do not reach the child's event.
            // The base version is called because the override would also post touch commands.
            UIEvent own = event;
            UIElement::DispatchToListeners(own);
        }
        else if (event.Type == UIEVENT_MOUSEUP)
        {
            TouchState = 0;
            UIEvent own = event;
            UIElement::DispatchToListeners(own);
            PressedChild.Reset();
        }
    }
    if (event.Type == UIEVENT_MOVE)
    {
        // A move 0.1 s after the press makes it a scroll. One at 0.2 s changes nothing, and past
        // 0.5 s OnFrameUpdate turns the press into a hold.
        if (TouchState == 1 && Time(gPressClock() - PressTime).ToSeconds() < 0.125f)
            TouchState = 2;
        if (TouchState == 2)
            event.Flags |= UIEVENTRECORD_BUBBLING;
    }
}

bool UIScrollPane::PreDispatchEvent(UIEvent& event)
{
    // Set before the base call, so that the base handling already sees the flag.
    if (TouchState == 3)
        event.Flags |= UIEVENTRECORD_BUTTONDRAG;
    const bool result = UIElement::PreDispatchEvent(event);
    if (event.Flags & UIEVENTRECORD_STOPPED)
        return result;
    UIElement* target = event.Target;
    // Such a child keeps its events to itself until the pane is scrolling.
    if (target && target != this && (target->GetRenderOnlyFlags() & 0x4) && TouchState != 2)
        return result;
    switch (event.Type)
    {
    case UIEVENT_MOUSEDOWN:
    case UIEVENT_MOUSEUP:
        // Presses on buttons are not passed on to the pane's own handling.
        if (!target || target->IsUIButton())
            return result;
        if (target != this)
            DispatchToListeners(event);
        break;
    case UIEVENT_MOVE:
    case UIEVENT_DRAGBEGIN:
    case UIEVENT_DRAGEND:
        // Set before dispatching, so the pane's listeners see the event as already stopped.
        event.Flags |= UIEVENTRECORD_STOPPED;
        // With the pane itself as target, the event is marked instead of being dispatched from
        // here.
        if (target == this)
            event.Flags |= UIEVENTRECORD_DELIVERSTOPPED;
        else
            DispatchToListeners(event);
        break;
    default:
        break;
    }
    return result;
}

bool UIScrollPane::DispatchToListeners(UIEvent& event)
{
    switch (event.Type)
    {
    case UIEVENT_MOUSEDOWN:
        ActiveTouch = event.TouchId;
        PostPane(UICOMMAND_PANE_TOUCHDOWN);
        // A press outside an undecided child can scroll at once; state 1 set by a child's press is
        // kept.
        if (TouchState == 0)
            TouchState = 2;
        // The flag is set only after registering, so a pane that is not yet under a screen tries
        // again at the next press.
        if (!RegisteredWithScreen)
        {
            UIElement* top = GetTopParent();
            if (top && top->IsUIScreen())
            {
                static_cast<UIScreen*>(top)->RegisterUpdatedElement(this);
                RegisteredWithScreen = 1;
            }
        }
        break;
    case UIEVENT_MOUSEUP:
    {
        // True when another finger lifts: with touch 5 active, the end of touch 7 leaves
        // ActiveTouch at 5 and posts no release, so no glide starts.
        const bool other = ActiveTouch != 0 && ActiveTouch != event.TouchId;
        if (ActiveTouch == event.TouchId)
            ActiveTouch = 0;
        TouchState = 0;
        if (!other)
            PostPane(UICOMMAND_PANE_RELEASE);
        break;
    }
    case UIEVENT_MOVE:
    {
        float x = 0.0f, y = 0.0f;
        // The position comes from the touch table, not the event; a touch the table does not know
        // causes no drag.
        if (TouchState == 2 && event.TouchId == ActiveTouch && ActiveTouchTable::GetTouchPosition(event.TouchId, x, y))
            OnDrag(Vector(x, y, 0.0f, 0.0f), event.TouchId);
        break;
    }
    case UIEVENT_DRAGEND:
        TouchState = 0;
        break;
    default:
        break;
    }
    // Listeners run last and so see the state already updated.
    return UIElement::DispatchToListeners(event);
}

void UIScrollPane::OnDrag(const Vector& position, uint64_t touchId)
{
    if (TouchState != 2 || touchId != ActiveTouch)
        return;
    const float v[4] = {position.x, position.y, position.z, position.w};
    PostPane(UICOMMAND_PANE_DRAG, v, 16);
}

void UIScrollPane::OnFrameUpdate()
{
    // Only an undecided press ages into a hold; scrolling or releasing first leaves state 1 and
    // prevents it.
    if (TouchState != 1 || Time(gPressClock() - PressTime).ToSeconds() <= 0.5f)
        return;
    // The child may have been destroyed while held; the press is then dropped.
    UIElement* child = PressedChild.Get();
    if (!child)
    {
        TouchState = 0;
        return;
    }
    TouchState = 3;
    if (child->IsUIButton() && (child->GetStateBits() & UISTATE_TRISTATE))
        child->SetSelect(true);
}

// ---------------------------------------------------------------------------
// Render side

void UIScrollPane::RenderMoveContent(const Vector& delta)
{
    // Bounds, offset and children shift by the same amount, so the bounds stay right without being
    // recomputed. No limit is checked here. In a vertical pane a delta of (10, 20) moves by (0,
    // 20).
    const Vector d(delta.x * AxisX, delta.y * AxisY, 0.0f, 0.0f);
    _Offset = _Offset + d;
    _ContentMin = _ContentMin + d;
    _ContentMax = _ContentMax + d;
    for (UIElement* child = _FirstChild; child; child = child->GetRenderNextSibling())
        child->SetRenderPosition(child->GetRenderPosition() + d);
}

void UIScrollPane::RenderTouchDown()
{
    // A touch catches a glide. Levelling _LastOffset with _Offset makes the next speed measurement
    // start from this point.
    if (_Motion == 2)
    {
        _Velocity = _Smoothed = Vector(0, 0, 0, 0);
        _LastOffset = _Offset;
        _Motion = 4;
    }
    else if (_Motion == 3)
    {
        // A touch during the return cancels the pending corrections, so the content stays where it
        // was caught.
        _Settled = true;
        _NeedsCorrection[0] = _NeedsCorrection[1] = false;
        _Motion = 4;
    }
}

bool UIScrollPane::ScrollAxis(int axis, float delta)
{
    const float minimum = axis == 0 ? _ContentMin.x : _ContentMin.y;
    const float maximum = axis == 0 ? _ContentMax.x : _ContentMax.y;
    const float size = axis == 0 ? _Size.x : _Size.y;
    if (ScrollBorderDisabled)
    {
        // Clamped: afterwards minimum <= 0 <= maximum.
        float lo = -maximum, hi = -minimum;
        // With minimum -300 and maximum 100 the range is -100 to 300, so -150 becomes -100. With
        // maximum -50 the lower limit would be 50 and force a jump even for a zero delta; 0 allows
        // gradual approach instead.
        if (maximum < 0.0f)
            lo = 0.0f;  // wholly below: only positive moves
        else if (minimum > 0.0f)
            hi = 0.0f;  // wholly above: only negative moves
        const float clamped = delta < lo ? lo : delta > hi ? hi : delta;
        if (clamped != 0.0f)
            RenderMoveContent(axis == 0 ? Vector(clamped, 0, 0, 0) : Vector(0, clamped, 0, 0));
        // True even when the move was clamped to nothing, so a glide at the limit ends by its
        // decay, not by refusal.
        return true;
    }
    // A negative gap means the content ends before the pane does. With margin 20, size 400 and
    // maximum 370 the gap is -30, so only positive moves pass. Otherwise a minimum above 20 lets
    // only negative ones pass.
    const float gap = maximum - size;
    const bool allowed = gap <= -_Margin ? delta > 0.0f : (minimum <= _Margin || delta < 0.0f);
    if (!allowed)
    {
        // ReturnToBounds skips an axis unless it is marked here and _Settled is false.
        _NeedsCorrection[axis] = true;
        _Settled = false;
        return false;
    }
    RenderMoveContent(axis == 0 ? Vector(delta, 0, 0, 0) : Vector(0, delta, 0, 0));
    return true;
}

bool UIScrollPane::ScrollContentBy(const Vector& delta)
{
    bool ok = true;
    // The call stands before "&& ok" so that a refusal on one axis does not keep the other from
    // moving.
    if (AxisX == 1.0f)
        ok = ScrollAxis(0, delta.x) && ok;
    if (AxisY == 1.0f)
        ok = ScrollAxis(1, delta.y) && ok;
    return ok;
}

void UIScrollPane::ReturnToBounds(float dt)
{
    for (int axis = 0; axis < 2; ++axis)
    {
        const bool enabled = (axis == 0 ? AxisX : AxisY) == 1.0f;
        if (!_NeedsCorrection[axis] || _Settled || !enabled)
            continue;
        const float minimum = axis == 0 ? _ContentMin.x : _ContentMin.y;
        const float maximum = axis == 0 ? _ContentMax.x : _ContentMax.y;
        const float size = axis == 0 ? _Size.x : _Size.y;
        const float gap = maximum - size;
        float move = 0.0f;
        // Each frame removes a share of 3 * dt of the overshoot, so the return slows as it nears
        // the edge: minimum 100 with dt 0.016 moves by -4.8. If both edges are off, the minimum
        // decides.
        if (minimum > 0.0f)
            move = dt * minimum * -3.0f;
        else if (gap < 0.0f)
            move = dt * gap * -3.0f;
        RenderMoveContent(axis == 0 ? Vector(move, 0, 0, 0) : Vector(0, move, 0, 0));
        // The easing only approaches the edge, so less than one unit counts as arrived. The
        // minimum is read again after the move, while the gap is the one from before it.
        if (minimum > 0.0f)
            _NeedsCorrection[axis] = (axis == 0 ? _ContentMin.x : _ContentMin.y) >= 1.0f;
        else
            _NeedsCorrection[axis] = gap < 0.0f && gap <= -1.0f;
    }
    // A disabled axis is left out, otherwise its mark would keep the return going forever.
    _Settled = !((AxisX == 1.0f && _NeedsCorrection[0]) || (AxisY == 1.0f && _NeedsCorrection[1]));
}

void UIScrollPane::RenderDraw(const Matrix& drawMatrix, const Vector& color, bool parity)
{
    // The pane draws nothing itself: each frame runs its motion.
    (void)drawMatrix, (void)color, (void)parity;
    const Time now = gUIActionClocks.SystemTime;
    // The first frame has no predecessor and gets 0, so it moves nothing and measures no speed.
    const float dt = _LastFrame.Ticks != 0 ? (now - _LastFrame).ToSeconds() : 0.0f;
    _LastFrame = now;
    RenderUpdateMotion(dt);
}

void UIScrollPane::RenderUpdateMotion(float dt)
{
    // Avoids dividing by a tiny time. _LastOffset is then left alone too, so the movement is
    // counted in the next measured frame.
    if (dt > 0.0001f)
    {
        const Vector instant((_Offset.x - _LastOffset.x) / dt, (_Offset.y - _LastOffset.y) / dt, 0.0f, 0.0f);
        const float instant2 = instant.x * instant.x + instant.y * instant.y;
        const float smoothed2 = _Smoothed.x * _Smoothed.x + _Smoothed.y * _Smoothed.y;
        const float dot = instant.x * _Smoothed.x + instant.y * _Smoothed.y;
        // Slowing down in the same direction is blended in; speeding up or turning back is taken
        // over at once. A finger held still before release thus lets the speed fade and weakens
        // the glide.
        if (instant2 <= smoothed2 && dot >= 0.0f)
        {
            // The exponent grows with dt, so the fading does not depend on the frame rate. At 60
            // frames per second it is 5, and about 0.90 of the old speed remains.
            const float u = std::pow(0.98f, 300.0f * dt);
            _Smoothed = Vector(_Smoothed.x * u + instant.x * (1 - u), _Smoothed.y * u + instant.y * (1 - u), 0, 0);
        }
        else
        {
            _Smoothed = instant;
        }
        _LastOffset = _Offset;
    }
    switch (_Motion)
    {
    case 4:
        _Velocity = Vector(0, 0, 0, 0);
        _Motion = 0;
        break;
    case 3:
        if (!ScrollBorderDisabled)
            ReturnToBounds(dt);
        // Without a pending correction ReturnToBounds settles at once, so this motion then lasts a
        // single frame.
        if (_Settled)
            _Motion = 4;
        break;
    case 2:
    {
        // At speed 600 and dt 1/60 the content moves 10 units, and the speed then drops to about
        // 542.
        const Vector move(_Velocity.x * dt, _Velocity.y * dt, 0, 0);
        const float decay = std::pow(0.98f, 300.0f * dt);
        _Velocity = Vector(_Velocity.x * decay, _Velocity.y * decay, 0, 0);
        const bool moved = ScrollContentBy(move);
        // The glide ends when a limit refuses the move or the speed falls below about 0.03. The
        // negated form also ends it on NaN.
        if (!(moved && _Velocity.x * _Velocity.x + _Velocity.y * _Velocity.y >= 0.001f))
        {
            _Velocity = Vector(0, 0, 0, 0);
            _Motion = ScrollBorderDisabled ? 4 : 3;
        }
        break;
    }
    default:
        break;
    }
}

bool UIScrollPane::RenderPositionInPane(UIElement* element, bool withAnchors, Vector& position, float& scaleY) const
{
    Matrix chain = Matrix::ONE;
    scaleY = 1.0f;
    Vector anchors(0, 0, 0, 0);
    UIElement* e = element;
    // Stops before the pane's own matrix is included, so the position is relative to the pane. The
    // element's own scale is part of scaleY.
    for (; e && e != this; e = e->GetRenderParent())
    {
        Matrix m;
        m.Mul(chain, e->GetRenderLocalMatrix());
        chain = m;
        scaleY *= e->GetRenderScale().y;
        if (withAnchors)
            anchors = anchors + e->GetRenderAnchor();
    }
    // The walk ran out of parents, so the element is not inside this pane; a null element ends
    // here too. The position is not written.
    if (e != this)
    {
        GameConsole::PrintWarning(2, "Cannot focus ScrollPane on an element that is not its ancestor");
        return false;
    }
    Vector origin;
    origin.SetTransformed(chain, Vector(0, 0, 0, 1));
    position = Vector(origin.x + anchors.x, origin.y + anchors.y, 0.0f, 1.0f);
    return true;
}

void UIScrollPane::ExecutePaneCommand(UIElement* element, uint32_t command, RenderTaskStream& stream)
{
    UIScrollPane* pane = static_cast<UIScrollPane*>(element);
    switch (command)
    {
    case UICOMMAND_PANE_UPDATEBOUNDS:
        // Forgetting the pointer makes the next drag only record its position instead of scrolling
        // by a step from before the update.
        pane->_HasLastPointer = false;
        pane->ComputeChildrenBounds(pane->_ContentMin, pane->_ContentMax, pane->_ExclusionFlags);
        // Widened on both sides: children from 0 to 1000 with margin 20 give -20 to 1020.
        pane->_ContentMin.x -= pane->_Margin;
        pane->_ContentMin.y -= pane->_Margin;
        pane->_ContentMax.x += pane->_Margin;
        pane->_ContentMax.y += pane->_Margin;
        break;
    case UICOMMAND_PANE_TOUCHDOWN:
        pane->RenderTouchDown();
        break;
    case UICOMMAND_PANE_HALT:
        pane->_Motion = 4;
        pane->_Velocity = Vector(0, 0, 0, 0);
        break;
    case UICOMMAND_PANE_RELEASE:
        // The glide starts with the smoothed speed of the content, not the last pointer step.
        pane->_Velocity = pane->_Smoothed;
        pane->_Motion = (pane->_Velocity.x != 0.0f || pane->_Velocity.y != 0.0f) ? 2 : 4;
        break;
    case UICOMMAND_PANE_STOP:
        // The velocity is left as it is; motion 4 clears it in the next RenderUpdateMotion.
        pane->_Motion = 4;
        break;
    case UICOMMAND_PANE_DRAG:
    {
        float v[4] = {0, 0, 0, 0};
        stream.Read(v, 16);
        if (stream.HasFailed())
            break;
        const Vector position(v[0], v[1], v[2], v[3]);
        // From rest, the first drag only switches to motion 1 and records the pointer; the second
        // one scrolls. A step of 0.01 on a width of 1920 moves 19.2 units. While gliding or
        // stopping, only the pointer is recorded.
        if (pane->_Motion == 1 && pane->_HasLastPointer)
        {
            const Vector delta((position.x - pane->_LastPointer.x) * pane->_ScreenW,
                               (position.y - pane->_LastPointer.y) * pane->_ScreenH, 0.0f, 0.0f);
            pane->ScrollContentBy(delta);
        }
        else if (pane->_Motion == 0 || pane->_Motion == 3)
        {
            pane->_Motion = 1;
            pane->_Velocity = Vector(0, 0, 0, 0);
        }
        pane->_LastPointer = position;
        pane->_HasLastPointer = true;
        break;
    }
    case UICOMMAND_PANE_MARGIN:
        stream.Read(&pane->_Margin, 4);
        break;
    case UICOMMAND_PANE_EXCLUSIONFLAGS:
        stream.Read(&pane->_ExclusionFlags, 1);
        break;
    case UICOMMAND_PANE_FOCUS:
    {
        UIElement* target = stream.GetPointer<UIElement>();
        Vector position;
        float scaleY;
        // Puts the element's origin, not its middle, at the pane's centre: with size 400 and
        // position 700 the move is -500. Scroll limits are not applied.
        if (!stream.HasFailed() && pane->RenderPositionInPane(target, false, position, scaleY))
            pane->RenderMoveContent(Vector(0.5f * pane->_Size.x - position.x, 0.5f * pane->_Size.y - position.y, 0, 0));
        break;
    }
    case UICOMMAND_PANE_BRINGINTOVIEW:
    {
        UIElement* target = stream.GetPointer<UIElement>();
        Vector position;
        float scaleY;
        if (stream.HasFailed() || !pane->RenderPositionInPane(target, true, position, scaleY))
            break;
        const float h = target->GetRenderSize().y * scaleY;
        // Only the vertical position decides whether the element is already in view.
        if (position.y >= 0.0f && position.y + h < pane->_Size.y)
            break;
        // The bottom below the pane comes to its bottom edge; otherwise the
        // top comes to its top edge.
        const float ty = position.y + h >= pane->_Size.y ? position.y + h - pane->_Size.y : position.y;
        // In a pane 400 high, an element at 450 with height 50 gives ty 100 and moves to 350. One
        // at -30 gives ty -30 and comes down to 0. A vertical pane ignores the x part.
        pane->RenderMoveContent(Vector(-position.x, -ty, 0, 0));
        break;
    }
    case UICOMMAND_PANE_RESETSCROLL:
    {
        pane->RenderTouchDown();
        UIElement* first = pane->GetRenderFirstChild();
        // The first child serves as the reference and goes to the origin; without children the
        // accumulated offset is undone.
        if (first)
        {
            const Vector& p = first->GetRenderPosition();
            pane->RenderMoveContent(Vector(-p.x, -p.y, 0, 0));
        }
        else
        {
            pane->RenderMoveContent(Vector(-pane->_Offset.x, -pane->_Offset.y, 0, 0));
        }
        break;
    }
    case UICOMMAND_PANE_SCROLLLINES:
    {
        float amount = 0.0f;
        stream.Read(&amount, 4);
        pane->RenderTouchDown();
        // Vertical only, so a purely horizontal pane does not move; limits are not checked.
        pane->RenderMoveContent(Vector(0.0f, amount * LINE_HEIGHT, 0, 0));
        pane->_Smoothed = Vector(0, 0, 0, 0);
        pane->_Velocity = Vector(0, 0, 0, 0);
        pane->_Motion = 4;
        break;
    }
    case UICOMMAND_PANE_ZOOM:
    {
        float v[6] = {0, 0, 0, 0, 1, 0};
        stream.Read(v, 24);
        if (stream.HasFailed())
            break;
        // Stored, not applied to the content.
        pane->_ZoomFocus = Vector(v[0], v[1], v[2], v[3]);
        pane->_ZoomTarget = v[4];
        break;
    }
    case UICOMMAND_PANE_SCROLLBY:
    {
        float v[4] = {0, 0, 0, 0};
        stream.Read(v, 16);
        if (!stream.HasFailed())
            pane->ScrollContentBy(Vector(v[0], v[1], v[2], v[3]));
        break;
    }
    default:
        break;
    }
}
