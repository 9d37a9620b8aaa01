// UIScrollPane: a container whose children form content larger than the
// pane. The user drags the content; on release it glides on with decaying
// speed, and content dragged or thrown past its edges springs back. Children
// stay tappable: a quick press that does not move is a tap on the child, a
// press that moves within 0.125 s becomes a drag of the pane, and a press
// held for more than 0.5 s on a tri-state button selects it. All motion runs
// on the render thread, driven by the pane's commands 85 to 98.
#pragma once

#include <cstdint>

#include "Core/SafePointer.h"
#include "Core/Timer.h"
#include "Core/Vector.h"
#include "Engine/UI/UIElement.h"

enum : uint32_t
{
    UICOMMAND_PANE_UPDATEBOUNDS = 85,
    UICOMMAND_PANE_TOUCHDOWN = 86,
    UICOMMAND_PANE_HALT = 87,
    UICOMMAND_PANE_RELEASE = 88,
    UICOMMAND_PANE_STOP = 89,
    UICOMMAND_PANE_DRAG = 90,
    UICOMMAND_PANE_MARGIN = 91,
    UICOMMAND_PANE_EXCLUSIONFLAGS = 92,
    UICOMMAND_PANE_FOCUS = 93,
    UICOMMAND_PANE_BRINGINTOVIEW = 94,
    UICOMMAND_PANE_RESETSCROLL = 95,
    UICOMMAND_PANE_SCROLLLINES = 96,
    UICOMMAND_PANE_ZOOM = 97,
    UICOMMAND_PANE_SCROLLBY = 98,
};

enum : uint32_t
{
    UISCROLL_VERTICAL = 0,
    UISCROLL_HORIZONTAL = 1,
    UISCROLL_BOTH = 2,
};

class UIScrollPane : public UIElement
{
public:
    UIScrollPane();
    static UIScrollPane* Construct() { return new UIScrollPane(); }

    bool IsUIScrollPane() const override { return true; }
    bool HandlesDrag() const override { return true; }
    void OnBuiltFromRecipe(uint32_t buildMode) override;

    // --- Game side -------------------------------------------------------------

    void UpdateTotalSize();
    void RequestContentUpdate() { UpdateTotalSize(); }
    // Centres a descendant in the pane.
    void FocusOnElement(UIElement* element);
    // Brings a descendant into view vertically.
    void RequestFocusOnElement(UIElement* element);
    void RequestStopScroll();
    // Stops and moves by 40 units a line (mouse wheels).
    virtual void ScrollLines(float amount);
    bool ScrollByWheel(float amount)
    {
        ScrollLines(amount);
        return true;
    }
    void ScrollBy(const Vector& delta);
    // The zoom is clamped to the limits and stored; the render side eases
    // towards it without scaling the content.
    void Zoom(float zoom, const Vector& focus, float duration);
    void ZoomAboutOrigin(float zoom) { Zoom(zoom, Vector(0, 0, 0, 0), 0.0f); }
    void SetScrollDirection(uint32_t direction);
    void SetScrollBorder(float margin);
    void SetBoundsExclusionFlags(uint8_t flags);
    void SetScrollBorderDisabled(bool disabled) { ScrollBorderDisabled = disabled; }
    void SetZoomLimits(float minimum, float maximum)
    {
        ZoomMinimum = minimum;
        ZoomMaximum = maximum;
    }
    float GetZoom() const { return ZoomValue; }
    float GetZoomMinimum() const { return ZoomMinimum; }
    float GetZoomMaximum() const { return ZoomMaximum; }
    bool IsScrollBorderDisabled() const { return ScrollBorderDisabled; }
    // The directions the pane scrolls in: 1 along an axis it follows.
    float GetAxisX() const { return AxisX; }
    float GetAxisY() const { return AxisY; }
    // Stored switches: clicks on children while the pane moves, and pinch
    // zooming by touch.
    void SetClickWhileScrolling(bool on) { ClickWhileScrolling = on; }
    bool GetClickWhileScrolling() const { return ClickWhileScrolling; }
    void SetTouchZoom(bool on) { TouchZoom = on; }
    bool GetTouchZoom() const { return TouchZoom; }
    int GetTouchState() const { return TouchState; }

    void OnBeforeChildEvent(UIEvent& event) override;
    bool PreDispatchEvent(UIEvent& event) override;
    bool DispatchToListeners(UIEvent& event) override;
    void OnFrameUpdate() override;
    // A pointer position (unit square) of the touch that drives the pane.
    void OnDrag(const Vector& position, uint64_t touchId);

    // The clock press times are read from (tests replace it).
    static void SetPressClock(int64_t (*clock)());

    // --- Render side -----------------------------------------------------------

    static void ExecutePaneCommand(UIElement* element, uint32_t command, RenderTaskStream& stream);
    void RenderDraw(const Matrix& drawMatrix, const Vector& color, bool parity) override;
    // One frame of the motion, dt seconds after the last.
    void RenderUpdateMotion(float dt);
    virtual bool ScrollContentBy(const Vector& delta);
    virtual void ReturnToBounds(float dt);
    void SetRenderScreenSize(float width, float height) { _ScreenW = width, _ScreenH = height; }
    int GetRenderMotion() const { return _Motion; }
    const Vector& GetRenderOffset() const { return _Offset; }
    const Vector& GetRenderContentMin() const { return _ContentMin; }
    const Vector& GetRenderContentMax() const { return _ContentMax; }
    float GetRenderZoom() const { return _ZoomTarget; }
    float GetRenderScrollBorder() const { return _Margin; }

private:
    void PostPane(uint32_t command, const void* data = nullptr, uint32_t length = 0);
    void RenderMoveContent(const Vector& delta);
    void RenderTouchDown();
    // The descendant's position in the pane's space (with the anchor
    // offsets when withAnchors); false when it is not inside the pane.
    bool RenderPositionInPane(UIElement* element, bool withAnchors, Vector& position, float& scaleY) const;
    bool ScrollAxis(int axis, float delta);

    // Game side.
    int TouchState = 0;
    int64_t PressTime = 0;
    SafePointer<UIElement> PressedChild;
    uint64_t ActiveTouch = 0;
    bool ScrollBorderDisabled = false;
    bool ClickWhileScrolling = false;
    bool TouchZoom = false;
    float ZoomValue = 1.0f, ZoomMinimum = 0.5f, ZoomMaximum = 2.0f;
    // Set from the recipe before any command; the render side reads them too.
    float AxisX = 0.0f, AxisY = 1.0f;

    // Render side.
    int _Motion = 0;
    Vector _ContentMin, _ContentMax;
    float _Margin = 25.0f;
    uint8_t _ExclusionFlags = 1;
    Vector _Offset, _LastOffset, _Smoothed, _Velocity;
    bool _Settled = true;
    bool _NeedsCorrection[2] = {false, false};
    float _ScreenW = 0.0f, _ScreenH = 0.0f;
    Vector _LastPointer;
    bool _HasLastPointer = false;
    float _ZoomTarget = 1.0f;
    Vector _ZoomFocus;
    Time _LastFrame;
};
