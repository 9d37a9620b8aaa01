/*
 * Drives the shelter's view through one RTS subcontroller that it adds to the game camera. Init
 * creates and configures it, and later calls reach it through Live, which yields null once the
 * game camera no longer holds it. Zoom requests set a target field of view, and Tick eases the
 * real one toward it while pushing the view back from the scene's edges. Drags, scrolling and
 * focus moves share the flags for lock, focus and edge push, which decide which input is ignored
 * at a given moment.
 */
#include "Ostrak/Shelter/OstrakShelterCameraController.h"

#include <cmath>

#include <algorithm>
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameCameraController.h"
#include "Engine/Framework/QVBaseCameraSubcontroller.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakShelterGeometry.h"

OstrakShelterCameraController gOstrakShelterCameraController;

namespace
{

// Drags drive the camera toward their point at this approach rate.
constexpr float DRAG_APPROACH_RATE = 1000.0f;
// A drag longer than this is a jump of the touch, not a drag.
constexpr float MAX_DRAG_LENGTH = 10.0f;
// Below this many degrees of zoom still to go the view is not pushed.
constexpr float PUSH_FOV_THRESHOLD = 5.0f;

GameCameraController* GetGameCamera() { return gGame.CameraController; }

} // namespace

QVRTSCameraSubcontroller* OstrakShelterCameraController::Live() const
{
    // The game camera controller owns the subcontroller and frees it when
    // the game closes; a controller made later does not hold it.
    GameCameraController* camera = GetGameCamera();
    // The order of the tests matters. Init sets Owner to a non-null camera together with
    // Subcontroller, so a null game camera fails the comparison before it would be dereferenced.
    // The list is searched by pointer value alone, without touching a subcontroller that may be
    // freed.
    if (!Subcontroller || camera != Owner || !camera->GetSubcontrollers().Contains(Subcontroller))
        return nullptr;
    return Subcontroller;
}

// The inverse of the blend in SetZoom. With a maximum of 60, a minimum of 20 and a starting view
// of 30 degrees, it gives (60 - 30) / 40 = 0.75, and SetZoom turns 0.75 back into 30. Equal limits
// give 0 instead of a division by zero.
float OstrakShelterCameraController::GetDefaultZoomFactor() const
{
    const OstrakMainParams& params = gOstrakMainParams;
    const float range = params.CameraMaxFOV - params.CameraMinFOV;
    return range != 0.0f ? (params.CameraMaxFOV - params.CameraFOV) / range : 0.0f;
}

void OstrakShelterCameraController::MakeCurrent()
{
    QVRTSCameraSubcontroller* subcontroller = Live();
    if (!subcontroller)
        return;
    // A view that looks outside the scene's bounds (a scene whose camera
    // limiter lies away from the origin) starts over their middle instead.
    if (gOstrakScene)
    {
        const BoundingBox4& box = gOstrakScene->GetSceneBox();
        const Vector p = subcontroller->GetPosition();
        // A box whose minimum exceeds its maximum has no middle to use, so the position is then
        // left alone. With x bounds of 10 to 30, a view at x = 0 moves to 20; if one axis is
        // outside, both are centred, and the height is kept.
        if (box.Min.x <= box.Max.x && box.Min.z <= box.Max.z &&
            (p.x < box.Min.x || p.x > box.Max.x || p.z < box.Min.z || p.z > box.Max.z))
            subcontroller->SetPosition(
                Vector(0.5f * (box.Min.x + box.Max.x), p.y, 0.5f * (box.Min.z + box.Max.z), p.w));
    }
    Owner->SetCurrentSubcontroller(subcontroller, 0.0f, 0);
}

void OstrakShelterCameraController::Init()
{
    const OstrakMainParams& params = gOstrakMainParams;
    IsFocusAnimating = false;
    IsLocked = false;
    ZoomFactor = GetDefaultZoomFactor();
    // Cleared before the early return, so that without a game camera Live gives null rather than a
    // pointer from an earlier game.
    Subcontroller = nullptr;
    Owner = nullptr;

    GameCameraController* camera = GetGameCamera();
    if (!camera)
        return;
    const Vector& background = camera->GetBackgroundColor();
    camera->SetBackgroundColor(Vector(background.x, background.y, background.z, 0.0f));

    Subcontroller = static_cast<QVRTSCameraSubcontroller*>(camera->AddNewSubcontroller(CAMERASUBCONTROLLER_RTS));
    // Has to be set before SetupCamera, which gives up when Live finds that the owner is not the
    // current game camera.
    Owner = camera;
    camera->SetCurrentSubcontroller(Subcontroller, 0.0f, 0);
    SetupCamera(params.CameraNearPlane, params.CameraFarPlane, params.CameraHeight, params.CameraFOV);
    Live()->SetDamping(params.CameraDamping);
    camera->SetSoundListenerAltitude(10.0f);
}

void OstrakShelterCameraController::SetupCamera(float nearPlane, float farPlane, float height, float fov)
{
    GameCameraController* camera = GetGameCamera();
    if (!Live() || !camera)
        return;
    Live()->SetRotation(90.0f, 0.0f, 0.0f);
    Live()->SetGlobalOffset(Vector(0.0f, height, 0.0f, 0.0f));
    Live()->SetFOV(fov);
    camera->SetClipPlanes(nearPlane, farPlane);
    // The target equals the view just set, so the next Tick has no zoom left to ease.
    TargetFOV = fov;
    // The camera takes the new view at once and recomputes its matrices.
    if (camera->GetCurrentSubcontroller() == Live())
        camera->SetCurrentSubcontroller(Live(), 0.0f, 0);
    camera->Submit(true);
}

void OstrakShelterCameraController::Tick()
{
    if (!Live())
        return;
    const float dt = gGame.GameTimer.GetElapsedGameTime();
    // The share of the old view that is kept, as a power of the elapsed time, so two half-length
    // frames ease as far as one full frame. With a speed of 50 and 0.02 seconds, k is 0.98: a view
    // of 50 degrees with a target of 30 goes to 49.6.
    const float k = std::pow(0.98f, dt * ZoomLerpSpeed);
    const float fov = TargetFOV * (1.0f - k) + Live()->GetFOV() * k;
    Live()->SetFOV(fov);
    ConstrainToSceneBounds(fov);
    // FocusOnPoint raises the flag and this lowers it once the timed move has ended or another
    // drive mode has replaced it. Until then drags, scrolling and SetZoom are ignored.
    if (IsFocusAnimating && Live()->GetDriveMode() != RTSCAMERA_TIMEDMOVE)
        IsFocusAnimating = false;
}

void OstrakShelterCameraController::SetZoom(bool applyNow, float factor)
{
    if (IsLocked)
        return;
    const OstrakMainParams& params = gOstrakMainParams;
    // Factor 0 gives the widest view and factor 1 the narrowest.
    const float fov = params.CameraMaxFOV * (1.0f - factor) + params.CameraMinFOV * factor;
    // Runs before TargetFOV changes, so the new view is measured against the old target, and a
    // step of 5 degrees or more starts the edge push at once. It refuses only during a focus move
    // or a lock, and then the old factor and target both stay.
    if (!ConstrainToSceneBounds(fov))
        return;
    ZoomFactor = factor;
    TargetFOV = fov;
    if (applyNow && Live())
        Live()->SetFOV(fov);
}

void OstrakShelterCameraController::ZoomBy(float delta)
{
    if (IsLocked)
        return;
    const OstrakMainParams& params = gOstrakMainParams;
    const float old = ZoomFactor;
    // Steps stop at the limits: 0.95 plus 0.2 gives 1, and 0.15 minus 0.2 gives 0.1.
    ZoomFactor = std::max(0.1f, std::min(old + delta, 1.0f));
    const bool phone = gOstrakGameDelegate.IsPhoneLayout();
    const float closest = phone ? params.CameraMinFOV - 5.0f : params.CameraMinFOV;
    TargetFOV = params.CameraMaxFOV * (1.0f - old) + old * closest;
}

void OstrakShelterCameraController::Reset()
{
    // Both flags must fall before SetZoom is called, since either one would make it return without
    // applying the default view.
    IsFocusAnimating = false;
    IsLocked = false;
    ZoomFactor = GetDefaultZoomFactor();
    SetZoom(true, ZoomFactor);
    ZoomLerpSpeed = gOstrakMainParams.CameraZoomLerpSpeed;
}

void OstrakShelterCameraController::RestoreZoomLerpSpeed() { ZoomLerpSpeed = gOstrakMainParams.CameraZoomLerpSpeed; }

void OstrakShelterCameraController::FocusOnPoint(const Vector& point, float time)
{
    if (!Live())
        return;
    // Only x and z come from the point; the camera keeps its present height.
    const Vector target(point.x, Live()->GetPosition().y, point.z, 1.0f);
    if (time <= 0.0f)
    {
        Live()->SetPosition(target);
        IsFocusAnimating = false;
        return;
    }
    Live()->GoToPositionTimeLerp(target, time, 1);
    IsFocusAnimating = true;
}

void OstrakShelterCameraController::FocusOnEntity(Entity* entity, const Vector& offset)
{
    // Stored even when the entity is null or no camera is live, so a null entity clears the
    // previous focus.
    FocusEntity = SafePointer<Entity>(entity);
    if (!entity || !Live())
        return;
    const OstrakMainParams& params = gOstrakMainParams;
    Vector p = entity->GetGlobalPosition();
    p.y = 0.0f;
    const float look = params.GamepadCameraLookRange;
    p = Vector(p.x + params.GamepadCameraOffset.x + offset.x * look, p.y + params.GamepadCameraOffset.y + offset.y * look,
               p.z + params.GamepadCameraOffset.z + offset.z * look, p.w + params.GamepadCameraOffset.w + offset.w * look);

    const Vector a = UnprojectToShelterPlane(Vector(1.0f, 1.0f, 0.0f, 1.0f), 0.0f);
    const Vector b = UnprojectToShelterPlane(Vector(0.0f, 0.0f, 0.0f, 1.0f), 0.0f);
    // The two unprojected screen points span the visible part of the ground plane, and half of
    // that span is how far the centre must stay from an edge.
    const float halfWidth = (a.x - b.x) * 0.5f;
    const float halfHeight = (a.z - b.z) * 0.5f;

    float x = p.x;
    float z = p.z;
    if (gOstrakScene)
    {
        const BoundingBox4& box = gOstrakScene->GetSceneBox();
        // The lower limit is applied last and wins when the view is wider than the scene. With
        // bounds 0 to 10 and a half width of 8, x is first cut to at most 2 and then raised to 8.
        x = std::max(std::min(x, box.Max.x - halfWidth), box.Min.x + halfWidth);
        z = std::max(std::min(z, box.Max.z - halfHeight), box.Min.z + halfHeight);
    }
    // Unlike FocusOnPoint, this leaves IsFocusAnimating alone, so following an entity does not
    // block drags or zooming.
    Live()->GoToPositionTimeLerp(Vector(x, p.y, z, p.w), 0.0f);
}

Vector OstrakShelterCameraController::GetPosition() const
{
    return Live() ? Live()->GetPosition() : Vector(0.0f, 0.0f, 0.0f, 1.0f);
}

void OstrakShelterCameraController::SetPosition(const Vector& point)
{
    if (Live())
        Live()->SetPosition(point);
}

bool OstrakShelterCameraController::IsInsideFrustum(float x, float z) const
{
    GameCameraController* camera = GetGameCamera();
    return camera && camera->IsPointInsideFrustum(Vector(x, 0.0f, z, 1.0f));
}

void OstrakShelterCameraController::MoveBy(const Vector& delta)
{
    if (IsFocusAnimating || IsLocked || IsPushingFromEdges || !Live())
        return;
    if (Vector(delta.x, delta.y, delta.z, 0.0f).Length() > MAX_DRAG_LENGTH)
        return;
    // Builds on the goal rather than the current position, so drags that arrive before the camera
    // has caught up add together.
    const Vector& goal = Live()->GetGoal();
    const Vector p(goal.x + delta.x, goal.y + delta.y, goal.z + delta.z, goal.w + delta.w);
    Vector c(0.0f, 0.0f, 0.0f, 0.0f);
    if (gOstrakScene)
    {
        const BoundingBox4& box = gOstrakScene->GetSceneBox();
        // Cancels the drag on an axis whose edge, in the direction of travel, is already in view.
        // From a goal of z = 10, a drag of 2 toward a visible upper edge gives 12 - 2 = 10, while
        // x still moves.
        if ((delta.z > 0.0f && IsInsideFrustum(p.x, box.Max.z)) || (delta.z < 0.0f && IsInsideFrustum(p.x, box.Min.z)))
            c.z = -delta.z;
        if ((delta.x > 0.0f && IsInsideFrustum(box.Max.x, p.z)) || (delta.x < 0.0f && IsInsideFrustum(box.Min.x, p.z)))
            c.x = -delta.x;
    }
    Live()->GoToPositionLerp(Vector(p.x + c.x, p.y + c.y, p.z + c.z, p.w + c.w), DRAG_APPROACH_RATE);
}

void OstrakShelterCameraController::ScrollTowards(float edgeX, float edgeZ, const Vector& velocity)
{
    if (IsFocusAnimating || IsLocked || !Live())
        return;
    // Without a scene there is no edge to stop at, so the velocity is set regardless, and the 0
    // that the callers pass as the edge goes unused.
    if (!gOstrakScene || !IsInsideFrustum(edgeX, edgeZ))
        Live()->SetVelocity(velocity);
}

void OstrakShelterCameraController::ScrollUp()
{
    const float speed = gOstrakMainParams.VerticalCameraMoveSpeed;
    const float z = gOstrakScene ? gOstrakScene->GetSceneBox().Max.z : 0.0f;
    // The tested point lies on the edge straight ahead of the camera, so scrolling stops as soon
    // as that part of the edge shows.
    ScrollTowards(GetPosition().x, z, Vector(0.0f, 0.0f, speed, 1.0f));
}

void OstrakShelterCameraController::ScrollDown()
{
    const float speed = gOstrakMainParams.VerticalCameraMoveSpeed;
    const float z = gOstrakScene ? gOstrakScene->GetSceneBox().Min.z : 0.0f;
    ScrollTowards(GetPosition().x, z, Vector(0.0f, 0.0f, -speed, 1.0f));
}

void OstrakShelterCameraController::ScrollLeft()
{
    const float speed = gOstrakMainParams.HorizontalCameraMoveSpeed;
    const float x = gOstrakScene ? gOstrakScene->GetSceneBox().Min.x : 0.0f;
    ScrollTowards(x, GetPosition().z, Vector(-speed, 0.0f, 0.0f, 1.0f));
}

void OstrakShelterCameraController::ScrollRight()
{
    const float speed = gOstrakMainParams.HorizontalCameraMoveSpeed;
    const float x = gOstrakScene ? gOstrakScene->GetSceneBox().Max.x : 0.0f;
    ScrollTowards(x, GetPosition().z, Vector(speed, 0.0f, 0.0f, 1.0f));
}

// Returns false only when a focus move or a lock forbids changes; true does not mean that the view
// lies within the bounds. IsPushingFromEdges reports whether a large zoom is under way, and MoveBy
// ignores drags while it is set.
bool OstrakShelterCameraController::ConstrainToSceneBounds(float fov)
{
    if (IsFocusAnimating || IsLocked)
        return false;
    if (std::fabs(fov - TargetFOV) < PUSH_FOV_THRESHOLD)
    {
        IsPushingFromEdges = false;
        return true;
    }
    if (Live() && gOstrakScene)
    {
        const OstrakMainParams& params = gOstrakMainParams;
        const BoundingBox4& box = gOstrakScene->GetSceneBox();
        const Vector camera = Live()->GetPosition();
        const float vx = Live()->GetVelocity().x;
        // A visible edge pushes the view away from itself. When both z edges show, the second test
        // overwrites the first and the view moves toward lower z.
        if (IsInsideFrustum(camera.x, box.Min.z))
            Live()->SetVelocity(Vector(vx, 0.0f, params.VerticalCameraMoveSpeed, 1.0f));
        if (IsInsideFrustum(camera.x, box.Max.z))
            Live()->SetVelocity(Vector(vx, 0.0f, -params.VerticalCameraMoveSpeed, 1.0f));
        // Read after the z tests, so that a push along x keeps the z push just set and a view at a
        // corner moves away from both edges.
        const float vz = Live()->GetVelocity().z;
        if (IsInsideFrustum(box.Min.x, camera.z))
            Live()->SetVelocity(Vector(params.HorizontalCameraMoveSpeed, 0.0f, vz, 1.0f));
        if (IsInsideFrustum(box.Max.x, camera.z))
            Live()->SetVelocity(Vector(-params.HorizontalCameraMoveSpeed, 0.0f, vz, 1.0f));
    }
    IsPushingFromEdges = true;
    return true;
}
