// The shelter's touch input: OstrakTouchInputController turns the engine's
// taps into camera drags, two-finger zoom, dweller selection and go orders
// for the selected dweller, handing every touch first to the current input
// mode. OstrakPointerInputController adds edge scrolling and wheel zoom.
// Game thread only.
#pragma once

#include "Core/DynArray.h"
#include "Core/Timer.h"
#include "Core/Vector.h"
#include "Ostrak/UI/OstrakGameInputController.h"

// What the touch input asks of the camera and the scene: the shelter camera,
// the renderer's view and the scene's picking by default (tests record the
// calls and answer from a fixed view).
class OstrakInputView
{
public:
    virtual ~OstrakInputView() = default;
    virtual void MoveBy(const Vector& delta);
    virtual void ZoomBy(float delta);
    virtual float GetZoom() const;
    virtual Vector GetCameraPosition() const;
    virtual void ScrollUp();
    virtual void ScrollDown();
    virtual void ScrollLeft();
    virtual void ScrollRight();
    // The screen point (unit square, y down) on the shelter plane y = 0.
    virtual bool ProjectScreenPoint(const Vector& point, Vector& out) const;
    // The screen point {x, up} on the shelter plane y = 0.
    virtual Vector UnprojectToShelter(const Vector& point) const;
    virtual OstrakGameEntity* PickDweller(const Vector& point) const;
    static OstrakInputView& Shelter();
};

class OstrakTouchInputController : public OstrakGameInputController
{
public:
    // No dragging touch, zoom gain 100, not pinching.
    void Activate() override;
    void ProcessInput() override;
    // While the engine has a touch that has begun and not ended.
    bool IsTouchActive() const override;
    int GetInputMode() const override { return INPUTMODE_TOUCH; }

    virtual void OnTapMoved(OstrakTouchRecord& touch);
    virtual void OnTapBegan(OstrakTouchRecord& touch);
    virtual void OnTapEnded(OstrakTouchRecord& touch);

    void SetView(OstrakInputView* view) { View = view ? view : &OstrakInputView::Shelter(); }
    const DynArray<OstrakTouchRecord>& GetTouches() const { return Touches; }
    uint64_t GetDraggingTapId() const { return DraggingTapId; }
    bool IsPinching() const { return Pinching; }
    const Vector& GetViewExtents() const { return ViewExtents; }

protected:
    OstrakInputView* View = &OstrakInputView::Shelter();
    DynArray<OstrakTouchRecord> Touches;
    uint64_t DraggingTapId = 0;
    Time LastPickTime;
    bool HasPicked = false;
    Vector LastDragPoint;
    Vector DragStartCamera;  // the camera's position when the drag began
    Vector ViewExtents;  // {0, view width, 1, view height} in world units
    float ZoomGain = 100.0f;
    bool Pinching = false;
};

class OstrakPointerInputController : public OstrakTouchInputController
{
public:
    // The touch controller's pass, then edge scrolling and wheel zoom.
    void ProcessInput() override;
    int GetInputMode() const override { return INPUTMODE_MOUSE; }
};
