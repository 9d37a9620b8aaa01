// Camera subcontrollers: the virtual cameras that the game camera controller
// follows while one is current. The base holds only the values scripts set;
// the RTS subcontroller glides over the scene (drives with acceleration and
// braking, exponential approach, timed moves, coasting); the RTS target
// variant has its own approach. Created and owned by GameCameraController.
// Game thread only.
#pragma once

#include <cstdint>

#include "Core/BoundingBox4.h"
#include "Core/Quaternion.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Core/Timer.h"
#include "Core/Vector.h"

enum CameraSubcontrollerKind : int32_t
{
    CAMERASUBCONTROLLER_BASE = 0,
    CAMERASUBCONTROLLER_RTS = 1,
    CAMERASUBCONTROLLER_RTSTARGET = 2,
};

class QVBaseCameraSubcontroller : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(QVBaseCameraSubcontroller)
public:
    QVBaseCameraSubcontroller() = default;
    ~QVBaseCameraSubcontroller() override = default;

    // Drops the object's script-side reference, then deletes it.
    virtual void Release();
    virtual const char* GetLuaClassName() const { return "QVBaseCameraSubcontroller"; }
    virtual int32_t GetKind() const { return CAMERASUBCONTROLLER_BASE; }
    virtual void SetPosition(const Vector& v) { Position = v; }
    // One logic step of the camera's own motion; the base does not move.
    virtual void Tick() {}

    const Vector& GetPosition() const { return Position; }
    void SetProjectionOffset(const Vector& v) { ProjectionOffset = v; }
    const Vector& GetProjectionOffset() const { return ProjectionOffset; }
    void SetRotation(const Quaternion& q) { Rotation = q; }
    // Rotation = Y(c)*X(a)*Z(b), degrees: the z turn by b acts first, then
    // the x turn by a, then the y turn by c.
    void SetRotation(float a, float b, float c);
    const Quaternion& GetRotation() const { return Rotation; }
    void SetGlobalOffset(const Vector& v) { GlobalOffset = v; }
    const Vector& GetGlobalOffset() const { return GlobalOffset; }
    void SetFOV(float fov) { FOV = fov; }
    float GetFOV() const { return FOV; }
    void SetShakeFactor(float factor) { ShakeFactor = factor; }
    float GetShakeFactor() const { return ShakeFactor; }

    Vector ProjectionOffset;
    Vector Position;
    Quaternion Rotation;
    Vector GlobalOffset;  // added to Position to give the camera position
    float FOV = 50.0f;    // degrees
    float ShakeFactor = 1.0f;  // multiplies the controller's shake angles
};

// Drive modes of the RTS subcontroller.
enum RTSCameraDriveMode : int32_t
{
    RTSCAMERA_COAST = 0,
    RTSCAMERA_DRIVE = 1,
    RTSCAMERA_APPROACH = 2,
    RTSCAMERA_TIMEDMOVE = 3,
    RTSCAMERA_TARGETAPPROACH = 4,
};

struct RTSCameraTimedMove
{
    bool Active = false;
    Vector Current;
    Vector From;
    Vector To;
    Time StartTime;
    float Duration = 0.0f;  // seconds
    float Progress = 0.0f;  // the last eased fraction; 1 once the move has ended
    uint32_t Curve = 0;
};

class QVRTSCameraSubcontroller : public QVBaseCameraSubcontroller
{
    RTTI_DECLARE_CLASS(QVRTSCameraSubcontroller)
public:
    const char* GetLuaClassName() const override { return "QVRTSCameraSubcontroller"; }
    int32_t GetKind() const override { return CAMERASUBCONTROLLER_RTS; }
    // Places the camera at once and stops it.
    void SetPosition(const Vector& v) override;
    // Moves only in the first logic sub-step of a frame, by the frame's
    // duration on the engine timer.
    void Tick() override;
    // Exponential approach of the goal at the given rate (never ends by itself).
    virtual void GoToPositionLerp(const Vector& target, float factor = 1000.0f);

    void SetAcceleration(float a) { Acceleration = a; }
    void SetBreaking(float b) { Breaking = b; }
    void SetDamping(float d) { Damping = d; }
    // A lower maximum is reached by braking: the cap in force never drops
    // below the current speed here.
    void SetMaxVelocity(float m);
    void SetCorrectForTimeMultiplier(bool correct) { CorrectForTimeMultiplier = correct; }
    // Drives towards target with acceleration, braking and the speed cap.
    // direction (x, y, z), when given, must point towards the target.
    void GoToPosition(const Vector& target, float minDistance = 0.0f, const Vector* direction = nullptr);
    // Moves along the curve (a GCCF_ curve 0..3, others linear) over `time`
    // seconds of the smooth game clock; time <= 0 jumps at the next tick.
    void GoToPositionTimeLerp(const Vector& target, float time = 0.0f, uint32_t curve = 3);
    // Coasting with a push for the last step's duration. Within limits, a push
    // outwards on an axis is dropped once the stop point lies beyond it.
    void ApplyAcceleration(const Vector& acceleration, const BoundingBox4* limits = nullptr);
    void StopPositionDrive();
    void SetVelocity(const Vector& v);

    const Vector& GetGoal() const { return Goal; }
    const Vector& GetVelocity() const { return Velocity; }
    int32_t GetDriveMode() const { return DriveMode; }

    Vector Goal;      // where a drive goes; equal to Position when idle
    Vector Velocity;  // units per second
    float Acceleration = 10.0f;
    float Breaking = 10.0f;  // deceleration
    float Damping = 1.0f;    // per-second velocity factor while coasting
    float MaxVelocity = 1.0f;
    float SpeedLimit = 1.0f;  // the cap in force, moving towards MaxVelocity
    float LerpFactor = 1.0f;  // rate of the exponential approach
    int32_t DriveMode = RTSCAMERA_COAST;
    bool CorrectForTimeMultiplier = false;
    RTSCameraTimedMove TimedMove;

protected:
    // Position x, y, z = Position*(1 - k) + Goal*k with k = 1 - 0.98^(dt*LerpFactor).
    void ApproachGoal(float dt);
};

class QVRTSTargetCameraSubcontroller : public QVRTSCameraSubcontroller
{
    RTTI_DECLARE_CLASS(QVRTSTargetCameraSubcontroller)
public:
    const char* GetLuaClassName() const override { return "QVRTSTargetCameraSubcontroller"; }
    int32_t GetKind() const override { return CAMERASUBCONTROLLER_RTSTARGET; }
    void Tick() override;
    void GoToPositionLerp(const Vector& target, float factor = 1000.0f) override;
};
