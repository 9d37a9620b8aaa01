// Cameras: a position and an orientation turned into the view and projection
// matrices of a frame, handed to the renderer, and the sound listener placed
// by them. BaseCamera holds the viewport and the matrices; YawPitchCamera
// turns by a yaw and a pitch in degrees; TargetViewCamera orbits a target
// point at a distance. Game thread only.
#pragma once

#include <cstdint>

#include "Core/BoundingBox4.h"
#include "Core/Matrix.h"
#include "Core/Quaternion.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Core/Vector.h"

struct CameraViewport
{
    uint32_t X = 0, Y = 0, Width = 0, Height = 0;
    float MinZ = 0.0f, MaxZ = 0.0f;
};

class BaseCamera : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(BaseCamera)
public:
    BaseCamera() = default;
    ~BaseCamera() override = default;

    // Writes View and Projection from the camera's own state.
    virtual void ComputeViewProjection(Matrix& outView, Matrix& outProjection) = 0;
    // The listener takes the camera's placement (InvView).
    virtual void UpdateSoundListener();

    void SetViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height, float minZ, float maxZ);
    const CameraViewport& GetViewport() const { return Viewport; }
    void SetBackgroundColor(const Vector& color) { BackgroundColor = color; }
    const Vector& GetBackgroundColor() const { return BackgroundColor; }

    // Recomputes the matrices when asked, hands them to the renderer and
    // reads back its inverses. The renderer is told even for an empty
    // viewport; the result says whether the viewport has an area.
    bool Submit(bool recompute);
    // Submit(true), then the sound listener when valid and asked for.
    bool Apply(bool updateListener);
    // zNear and zFar, then the renderer's viewport parameters.
    void SetClipPlanes(float nearPlane, float farPlane);

    // Width / Height; 1 for a viewport without area, so that an unsized
    // camera never hands non-finite matrices to the renderer.
    float GetAspect() const;

    const Matrix& GetViewMatrix() const { return View; }
    const Matrix& GetProjectionMatrix() const { return Projection; }
    const Matrix& GetInvViewMatrix() const { return InvView; }
    const Matrix& GetInvViewProjectionMatrix() const { return InvViewProjection; }

    CameraViewport Viewport;
    Vector BackgroundColor;
    Matrix View = Matrix::ONE;
    Matrix Projection = Matrix::ONE;
    Matrix InvView = Matrix::ONE;
    Matrix InvViewProjection = Matrix::ONE;
    Vector Position;
    Quaternion Rotation;
    float FOV = 0.0f;  // vertical, degrees
    float zNear = 0.0f;
    float zFar = 0.0f;
};

class YawPitchCamera : public BaseCamera
{
    RTTI_DECLARE_CLASS(YawPitchCamera)
public:
    // Yaw = fmod(Yaw + dYaw, 360); Pitch likewise, then held within -90..90
    // unless UseGlobalZUp is set.
    void RotateLocal(float dYaw, float dPitch);
    // Yaw as given (no wrapping); Pitch held within -90..90 unless UseGlobalZUp.
    void SetYawPitch(float yaw, float pitch);

    // X(-Pitch)*Y(-Yaw), or X(-Pitch)*Z(-Yaw) with UseGlobalZUp: the rotation
    // from world to camera axes.
    Quaternion GetYawPitchRotation() const;
    void GetRotationMatrix(Matrix& out) const;
    // The viewing direction in world space: (0, 0, 1, 0) by the inverse rotation.
    Vector GetViewDirection() const;

    float Yaw = 0.0f;
    float Pitch = 0.0f;
    bool UseGlobalZUp = false;
};

class TargetViewCamera : public YawPitchCamera
{
    RTTI_DECLARE_CLASS(TargetViewCamera)
public:
    TargetViewCamera();

    // The target lies ViewDistance in front of the eye.
    void ComputeViewProjection(Matrix& outView, Matrix& outProjection) override;

    void SetFOV(float fov) { FOV = fov; }
    void SetTargetPosition(const Vector& target) { TargetPosition = target; }
    const Vector& GetTargetPosition() const { return TargetPosition; }
    void SetViewDistance(float distance) { ViewDistance = distance; }
    // Never below 0.
    void AlterViewDistance(float delta);
    // Moves the target by v given in the camera's own axes; the eye follows.
    void MoveLocal(const Vector& v);
    // Turns as RotateLocal with the eye kept in place: the target swings.
    void RotateAroundEye(float dYaw, float dPitch);
    // Looks at the box placed by m from the distance at which it fills the
    // vertical field of view.
    void Focus(const BoundingBox4& box, const Matrix& m);

    Vector TargetPosition;
    float ViewDistance = 1.0f;
};
