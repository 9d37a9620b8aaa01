/*
 * Turns taps into camera and dweller commands in passes of a fixed order: ProcessInput records new
 * taps, re-reads the live ones, acts on the ended ones and drops them, then lets the number of
 * touches left decide about pinching. One touch at a time, named by DraggingTapId, pans the
 * camera; a finger lifted without moving can select a dweller or send the selected one to the
 * point. Camera and picking calls go through View. The pointer variant runs the same pass, then
 * reads cursor and wheel.
 */
#include "Ostrak/UI/OstrakTouchInputController.h"

#include <cmath>

#include "Core/GameConsole.h"

#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameInput.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Shelter/OstrakRoomEntity.h"
#include "Ostrak/Flow/OstrakGameStates.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakShelter.h"
#include "Ostrak/Shelter/OstrakShelterCameraController.h"
#include "Ostrak/Shelter/OstrakShelterGeometry.h"
#include "Ostrak/UI/OstrakHudScreen.h"

namespace
{
// A second tap on the selected dweller within this time orders it instead.
constexpr float kRepickSeconds = 0.5f;

float Distance3(const Vector& a, const Vector& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The engine's tap position as {x, up, z, w}, with its moved distance.
Vector ReadTap(uint64_t tapId, float& moved)
{
    Vector position(0.0f, 0.0f, 0.0f, 0.0f);
    float duration = 0.0f;
    moved = 0.0f;
    gGame.Input->GetTapPosition(static_cast<uint32_t>(tapId), position, moved, duration);
    // The engine's y runs down the screen and is turned over here, so 0.2 from the top becomes
    // 0.8.
    return Vector(position.x, 1.0f - position.y, position.z, position.w);
}
}  // namespace

// ---------------------------------------------------------------------------
// The default view: the shelter camera and the scene

void OstrakInputView::MoveBy(const Vector& delta) { gOstrakShelterCameraController.MoveBy(delta); }
void OstrakInputView::ZoomBy(float delta) { gOstrakShelterCameraController.ZoomBy(delta); }
float OstrakInputView::GetZoom() const { return gOstrakShelterCameraController.GetZoom(); }
Vector OstrakInputView::GetCameraPosition() const { return gOstrakShelterCameraController.GetPosition(); }
void OstrakInputView::ScrollUp() { gOstrakShelterCameraController.ScrollUp(); }
void OstrakInputView::ScrollDown() { gOstrakShelterCameraController.ScrollDown(); }
void OstrakInputView::ScrollLeft() { gOstrakShelterCameraController.ScrollLeft(); }
void OstrakInputView::ScrollRight() { gOstrakShelterCameraController.ScrollRight(); }

bool OstrakInputView::ProjectScreenPoint(const Vector& point, Vector& out) const
{
    return gGame.LoadScreenPointProjectedOnWorldPlane(point, Vector(0.0f, 1.0f, 0.0f, 0.0f), out);
}

Vector OstrakInputView::UnprojectToShelter(const Vector& point) const { return UnprojectToShelterPlane(point, 0.0f); }

OstrakGameEntity* OstrakInputView::PickDweller(const Vector& point) const
{
    return gOstrakScene ? gOstrakScene->PickDwellerOnRay(point) : nullptr;
}

OstrakInputView& OstrakInputView::Shelter()
{
    static OstrakInputView view;
    return view;
}

// ---------------------------------------------------------------------------
// OstrakTouchInputController

void OstrakTouchInputController::Activate()
{
    OstrakGameInputController::Activate();
    DraggingTapId = 0;
    ZoomGain = 100.0f;
    Pinching = false;
}

bool OstrakTouchInputController::IsTouchActive() const { return gGame.Input && gGame.Input->IsAnyTapDown(); }

void OstrakTouchInputController::ProcessInput()
{
    if (!gGame.Input)
        return;
    uint64_t platformId = 0;
    // GetNewTap returns 0 once no new tap is left, so 0 is never a recorded id and can stand for
    // "no drag" in DraggingTapId.
    while (const uint32_t tapId = gGame.Input->GetNewTap(&platformId))
    {
        OstrakTouchRecord touch;
        touch.TapId = tapId;
        touch.PlatformTouchId = platformId;
        touch.StartPosition = ReadTap(tapId, touch.MovedDistance);
        touch.CurrentPosition = touch.StartPosition;
        touch.PreviousPosition = touch.StartPosition;
        Touches.Add(touch);
        OnTapBegan(Touches.Last());
    }
    for (int i = 0; i < Touches.Size();)
    {
        if (gGame.Input->IsTapStillActive(static_cast<uint32_t>(Touches[i].TapId)))
        {
            OnTapMoved(Touches[i]);
            ++i;
            continue;
        }
        // The handler gets a copy while the record is still in the list. After the removal i stays
        // put, because another record may now fill that slot.
        OstrakTouchRecord ended = Touches[i];
        OnTapEnded(ended);
        Touches.Remove(i);
    }
    if (Touches.Size() == 2)
    {
        // Set after the move loop, so the drag still pans in the pass that brings the second
        // finger. It stays set while one finger is left: LastDragPoint is not updated during a
        // pinch, and panning from it would make the camera jump.
        Pinching = true;
        const float c = Distance3(Touches[0].CurrentPosition, Touches[1].CurrentPosition);
        const float p = Distance3(Touches[0].PreviousPosition, Touches[1].PreviousPosition);
        // Squared distances make equal finger travel count more when the fingers are far apart:
        // 0.2 to 0.3 gives 0.05, 0.5 to 0.6 gives 0.11.
        View->ZoomBy(gOstrakMainParams.CameraZoomMult * ZoomGain * (c * c - p * p));
    }
    else if (Touches.Size() == 0)
        Pinching = false;
}

void OstrakTouchInputController::OnTapBegan(OstrakTouchRecord& touch)
{
    OstrakInputMode* mode = GetCurrentMode();
    if (mode && mode->OnTapBegan(touch))
        return;
    if (DraggingTapId != 0)
        return;
    DraggingTapId = touch.TapId;
    LastDragPoint = Vector(touch.CurrentPosition.x, 0.0f, touch.CurrentPosition.y, 0.0f);
    DragStartCamera = View->GetCameraPosition();
    // Three projected screen corners give the world size of the view, which scales the drag. A
    // corner that cannot be projected counts as the origin; if all three fail, the extents are 0
    // and the drag moves nothing.
    Vector corners[3];
    const Vector points[3] = {Vector(0, 0, 0, 1), Vector(1, 0, 0, 1), Vector(0, 1, 0, 1)};
    for (int i = 0; i < 3; ++i)
        if (!View->ProjectScreenPoint(points[i], corners[i]))
            corners[i] = Vector(0.0f, 0.0f, 0.0f, 1.0f);
    ViewExtents = Vector(0.0f, Distance3(corners[0], corners[1]), 1.0f, Distance3(corners[0], corners[2]));
}

void OstrakTouchInputController::OnTapMoved(OstrakTouchRecord& touch)
{
    touch.PreviousPosition = touch.CurrentPosition;
    touch.CurrentPosition = ReadTap(touch.TapId, touch.MovedDistance);
    touch.Age += gGame.GameTimer.GetElapsedGameTime();
    SetLastUsedInputMode(GetInputMode());
    if (touch.TapId != DraggingTapId || Pinching)
    {
        if (OstrakInputMode* mode = GetCurrentMode())
            mode->OnTapMoved(touch);
        return;
    }
    // Old minus new, so the camera moves against the finger. With a view 20 units wide, 0.1 to the
    // right gives -2 before the zoom factor.
    const float dx = LastDragPoint.x - touch.CurrentPosition.x;
    const float dup = LastDragPoint.z - touch.CurrentPosition.y;
    LastDragPoint = Vector(touch.CurrentPosition.x, 0.0f, touch.CurrentPosition.y, 0.0f);
    const float z = View->GetZoom();
    float m = 1.0f;
    // Up to zoom 0.5 the factor is 1; above it rises evenly, so 0.75 gives t = 0.5 and m = 0.5 +
    // 0.85 = 1.35.
    if (z > 0.5f)
    {
        const float t = 2.0f * (z - 0.5f);
        m = (1.0f - t) + t * 1.7f;
    }
    View->MoveBy(Vector(ViewExtents.y * dx * m, 0.0f, ViewExtents.w * dup * m, 0.0f));
}

void OstrakTouchInputController::OnTapEnded(OstrakTouchRecord& touch)
{
    if (touch.TapId == DraggingTapId)
    {
        // Freed before the distance test, so the next new touch can drag. A drag that moved ends
        // here and neither reaches the mode nor selects.
        DraggingTapId = 0;
        if (touch.MovedDistance > 0.0f)
        {
            const Vector camera = View->GetCameraPosition();
            GameConsole::Print(1, 9, "Camera dragged from (%.2f, %.2f) to (%.2f, %.2f)", double(DragStartCamera.x),
                               double(DragStartCamera.z), double(camera.x), double(camera.z));
            return;
        }
    }
    OstrakInputMode* mode = GetCurrentMode();
    if (mode && mode->OnTapEnded(touch))
        return;
    if (!gOstrakScene || !gOstrakScene->GetShelter())
        return;
    OstrakHudScreen* hud = OstrakGameStateGame::GetCurrentHud();
    if ((hud && hud->TouchHandledByUI) || !gOstrakInputModes.IsNormalCurrent())
        return;
    const Vector p = View->UnprojectToShelter(touch.CurrentPosition);
    OstrakCellDescriptor* cell = gOstrakScene->GetShelter()->GetCellAt(p.x, p.z, false);
    OstrakGameEntity* picked = View->PickDweller(p);
    OstrakDwellerSelection& selection = *gOstrakGameDelegate.GetFocusData();
    OstrakGameEntity* selected = selection.GetSelected();
    const Time now = gGame.GameplayTimer.GetGameTime();
    // After a pick at 10.0 s, a tap on the same selected dweller at 10.3 s skips selection and
    // goes on to the order; at 10.7 s it selects again and restarts the window. HasPicked covers
    // the time before the first pick.
    if (!picked || picked != selected || !HasPicked || (now - LastPickTime).ToSeconds() > kRepickSeconds)
    {
        if (picked)
        {
            LastPickTime = now;
            HasPicked = true;
        }
        if (selection.Select(picked, 0, true))
            return;
    }
    // Pinching is still set when the last finger of a zoom lifts, since ProcessInput clears it
    // after this call, so that lift gives no order.
    if (!selected || !cell || Pinching)
        return;
    OrderDwellerToGo(p, touch.PlatformTouchId == LEMB_RIGHT);
}

// ---------------------------------------------------------------------------
// OstrakPointerInputController

void OstrakPointerInputController::ProcessInput()
{
    OstrakTouchInputController::ProcessInput();
    if (!gGame.Input)
        return;
    // The cursor's y runs down, unlike the tap positions. With a threshold of 0.05 the view
    // scrolls up below 0.05 and down above 0.95; the axes are tested separately, so a corner
    // scrolls both ways.
    const Vector& cursor = gGame.Input->GetCursorPosition();
    const OstrakMainParams& params = gOstrakMainParams;
    if (cursor.y < params.VerticalCameraMoveThreshold)
        View->ScrollUp();
    else if (cursor.y > 1.0f - params.VerticalCameraMoveThreshold)
        View->ScrollDown();
    if (cursor.x < params.HorizontalCameraMoveThreshold)
        View->ScrollLeft();
    else if (cursor.x > 1.0f - params.HorizontalCameraMoveThreshold)
        View->ScrollRight();
    View->ZoomBy(gGame.Input->GetMouseWheel() * params.CameraZoomMult);
}
