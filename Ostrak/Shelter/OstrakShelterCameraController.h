// OstrakShelterCameraController: the one camera over the shelter's
// cross-section. It owns an RTS subcontroller in the game's camera
// controller, eases the field of view toward a target between the
// configured widest and closest views, keeps the view from running far past
// the scene box, scrolls on the player's drags and the gamepad, and moves
// the view to a point or an entity for the game flow, cutscenes and
// scripts. The shelter lies in the x/z plane; y is the camera's distance
// axis. Game thread only.
#pragma once

#include "Core/SafePointer.h"
#include "Core/Vector.h"
#include "Engine/Scene/Entity.h"

class GameCameraController;
class QVRTSCameraSubcontroller;

class OstrakShelterCameraController
{
public:
    // Creates the subcontroller in the game's camera controller, makes it
    // current and sets the configured view.
    void Init();
    // Makes the subcontroller the game camera's current one again (a game
    // scene is seen through it, whatever view a menu scene used).
    void MakeCurrent();
    // One logic step: the field of view eases toward its target and the
    // view is kept inside the scene box.
    void Tick();
    // The default zoom, unlocked, the configured lerp speed.
    void Reset();
    void RestoreZoomLerpSpeed();
    void SetupCamera(float nearPlane, float farPlane, float height, float fov);

    // factor 0 is the widest view, 1 the closest; not clamped (cutscenes go
    // past 1). Nothing while locked or while the view cannot be kept in.
    void SetZoom(bool applyNow, float factor);
    // Pinch and gamepad zoom: the factor moves by delta within 0.1..1, the
    // target follows the factor of the previous call.
    void ZoomBy(float delta);
    float GetZoom() const { return ZoomFactor; }
    float GetTargetFOV() const { return TargetFOV; }
    void SetZoomLerpSpeed(float speed) { ZoomLerpSpeed = speed; }
    float GetZoomLerpSpeed() const { return ZoomLerpSpeed; }

    // Over `time` seconds, or at once for time <= 0; x and z only.
    void FocusOnPoint(const Vector& point, float time);
    // Frames the entity at once (plus the gamepad offset and look), kept
    // inside the scene box; the lower bound wins when the view is wider.
    void FocusOnEntity(Entity* entity, const Vector& offset = Vector(0.0f, 0.0f, 0.0f, 0.0f));
    // The entity framed last (weak).
    Entity* GetFocusEntity() const { return FocusEntity.Get(); }
    Vector GetPosition() const;
    void SetPosition(const Vector& point);

    // A touch drag; ignored while a focus runs, locked, pushed from the
    // edges, or for a delta longer than 10.
    void MoveBy(const Vector& delta);
    void ScrollUp();
    void ScrollDown();
    void ScrollLeft();
    void ScrollRight();

    // Pushes the view back from the scene's edges while the zoom is still
    // moving; false (nothing changed) while a focus runs or locked.
    bool ConstrainToSceneBounds(float fov);

    void Lock(bool locked) { IsLocked = locked; }
    bool GetIsLocked() const { return IsLocked; }
    bool GetIsFocusAnimating() const { return IsFocusAnimating; }
    // The zoom factor of the main parameters' "CameraFOV", the day's view.
    float GetDefaultZoomFactor() const;
    bool GetIsPushingFromEdges() const { return IsPushingFromEdges; }
    // The subcontroller while the camera controller that made it lives.
    QVRTSCameraSubcontroller* GetSubcontroller() const { return Live(); }

private:
    QVRTSCameraSubcontroller* Live() const;
    bool IsInsideFrustum(float x, float z) const;
    // Sets the velocity when the edge point is not in view.
    void ScrollTowards(float edgeX, float edgeZ, const Vector& velocity);

    QVRTSCameraSubcontroller* Subcontroller = nullptr;  // owned by Owner
    GameCameraController* Owner = nullptr;
    float ZoomFactor = 0.0f;
    float TargetFOV = 0.0f;
    float ZoomLerpSpeed = 0.0f;
    bool IsFocusAnimating = false;
    bool IsLocked = false;
    bool IsPushingFromEdges = false;
    SafePointer<Entity> FocusEntity;
};

extern OstrakShelterCameraController gOstrakShelterCameraController;
