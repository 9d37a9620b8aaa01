// The one camera of the game. GameCameraControllerCamera is written every
// frame by its controller: position, rotation, field of view and projection
// offset. GameCameraController owns the camera subcontrollers, follows the
// current one (or blends towards it from where the camera was), and adds a
// camera shake, a frustum test, the sound listener's altitude and the
// renderer's shake scale. Game::Init creates it, Game::Close deletes it.
// Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/Timer.h"
#include "Engine/Framework/BaseCamera.h"

class QVBaseCameraSubcontroller;

class GameCameraControllerCamera : public BaseCamera
{
    RTTI_DECLARE_CLASS(GameCameraControllerCamera)
public:
    GameCameraControllerCamera();

    // The inverse of the placement (Rotation, then Position), then Scale. The
    // vertical field of view widens on screens narrower than the UI's
    // reference aspect, so the horizontal one never gets narrower than there.
    void ComputeViewProjection(Matrix& outView, Matrix& outProjection) override;
    // For a camera looking down on the ground y = 0: the listener sits where
    // the view meets the ground, ListenerAltitude high, looking straight down.
    void UpdateSoundListener() override;

    // The vertical field of view used for the projection at this aspect.
    float GetEffectiveFOV(float aspect) const;

    Matrix ProjectionOffsetMatrix = Matrix::ONE;  // applied after the projection
    Vector Scale = Vector(1.0f, 1.0f, 1.0f, 1.0f);
    float ListenerAltitude = 0.0f;
};

// Blend and shake flags: the curve in bits 0..2, the clock in bits 4..5.
enum GameCameraControllerFlags : uint32_t
{
    GCCF_LINEAR = 0,
    GCCF_HALFSINE = 1,
    GCCF_INVHALFSINE = 2,
    GCCF_SINE = 3,
    GCCF_SQUAREDSINE = 4,         // sine over the squared fraction
    GCCF_CONSTANTSHAKE = 8,       // shake only: full amplitude to the end
    GCCF_GAMEPLAYTIME = 16,
    GCCF_SYSTEMTIME = 32,
    GCCF_CURVEMASK = 7,
    GCCF_CLOCKMASK = 0x30,
};

struct GameCameraShake
{
    Time StartTime;
    float Duration = -1.0f;  // > 0 while a shake runs, 0 after one
    uint32_t Flags = 0;
    float AmplitudeX = 0.0f, AmplitudeY = 0.0f;  // degrees
    float FrequencyX = 0.0f, FrequencyY = 0.0f;  // cycles per second
    float AmplitudeZ = 0.0f;
    float OffsetX = 0.0f, OffsetY = 0.0f, OffsetZ = 0.0f;  // the current shake
};

struct GameCameraBlend
{
    float Duration = -1.0f;  // -1 when no blend runs
    uint32_t Flags = 0;
    Time StartTime;
    // The values blended from.
    Vector ProjectionOffset;
    Vector Position = Vector(0.0f, 0.0f, 0.0f, 1.0f);
    Quaternion Rotation;
    float FOV = 30.0f;
    float ShakeFactor = 0.0f;
};

class GameCameraController : public GameCameraControllerCamera
{
public:
    // Sized to the screen and added to the renderer's camera list.
    GameCameraController(uint32_t width, uint32_t height);
    // Releases every subcontroller and leaves the renderer's camera list.
    ~GameCameraController() override;

    GameCameraController(const GameCameraController&) = delete;
    GameCameraController& operator=(const GameCameraController&) = delete;

    // A new subcontroller of kind 0, 1 or 2 (CAMERASUBCONTROLLER_), owned by
    // the controller; null for any other kind.
    QVBaseCameraSubcontroller* AddNewSubcontroller(int32_t kind);
    // Destroys a listed subcontroller that is not current.
    bool DeleteSubcontroller(QVBaseCameraSubcontroller* subcontroller);
    // Makes a listed subcontroller current: at once for time < 0.001 or
    // without a current one, otherwise by a blend over `time` seconds with
    // the curve and clock of flags. Always true.
    bool SetCurrentSubcontroller(QVBaseCameraSubcontroller* subcontroller, float time, uint32_t flags);
    QVBaseCameraSubcontroller* GetCurrentSubcontroller() const { return Current; }
    const DynArray<QVBaseCameraSubcontroller*>& GetSubcontrollers() const { return Subcontrollers; }

    // One logic step: the current subcontroller moves, the camera follows or
    // blends, the shake is added.
    void Update();

    // Starts only when no shake runs and duration > 0.
    bool StartCameraShakeEffect(float duration, float amplitudeX, float amplitudeY, float frequencyX,
                                float frequencyY, float amplitudeZ, uint32_t flags);
    void ResetCameraShakeEffect();

    // The point (w = 1) against the six planes of the current view*projection.
    bool IsPointInsideFrustum(const Vector& point) const;

    void SetSoundListenerAltitude(float altitude);
    float GetSoundListenerAltitude() const { return SoundListenerAltitude; }
    void SetResolution(uint32_t width, uint32_t height);
    // ShakeFactor * OffsetZ to the renderer's camera scale.
    void SendShakeScale();

    const Vector& GetCameraPosition() const { return CameraPosition; }
    const Quaternion& GetCameraRotation() const { return CameraRotation; }
    float GetCameraFOV() const { return CameraFOV; }
    const Matrix& GetCameraViewMatrix() const { return View; }
    const Matrix& GetCameraProjectionMatrix() const { return Projection; }
    const Matrix& GetCameraInvViewMatrix() const { return InvView; }
    const Matrix& GetCameraInvViewProjectionMatrix() const { return InvViewProjection; }
    const GameCameraShake& GetShake() const { return Shake; }
    const GameCameraBlend& GetBlend() const { return Blend; }
    float GetShakeFactor() const { return ShakeFactor; }
    const Vector& GetProjectionOffset() const { return ProjectionOffset; }

    // The eased fraction g of the curve in flags & 7 at fraction f (5 to 7
    // are linear).
    static float EvaluateCurve(uint32_t flags, float f);
    // Now on the clock of flags & 0x30: the smooth gameplay clock (16), the
    // engine timer's system time (32), else the smooth game clock.
    static Time GetClockTime(uint32_t flags);
    // Seconds on that clock since start, in double precision rounded to float.
    static float GetElapsedSeconds(uint32_t flags, const Time& start);

private:
    // The camera values of the subcontroller, taken at once.
    void TakeSubcontrollerValues(const QVBaseCameraSubcontroller& subcontroller);
    // Advances the shake; true while it runs (its offsets then apply).
    bool UpdateShake();

    DynArray<QVBaseCameraSubcontroller*> Subcontrollers;  // owned, in creation order
    QVBaseCameraSubcontroller* Current = nullptr;
    GameCameraShake Shake;
    GameCameraBlend Blend;
    Vector ProjectionOffset;
    Vector CameraPosition = Vector(0.0f, 0.0f, 0.0f, 1.0f);
    Quaternion CameraRotation;  // followed orientation, without the shake
    float CameraFOV = 30.0f;    // degrees
    float ShakeFactor = 0.0f;
    float SoundListenerAltitude = 100.0f;
    bool PausedVibrationStopped = false;  // the zero-strength request of a pause was sent
};
