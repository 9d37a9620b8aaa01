/*
 * Each logic step turns the current subcontroller's values into the final camera. Update ticks the
 * subcontroller, copies or blends its values into CameraPosition, CameraRotation and their
 * companions, adds the shake to a copy of the rotation and then writes the base camera fields.
 * ComputeViewProjection builds its matrices from those base fields, while the frustum test and the
 * sound listener work from View, Projection and InvView. Blend and Shake each use a Duration above
 * zero as their running mark, and measure time from a stored start on the clock chosen by their
 * own flags.
 */
#include "Engine/Framework/GameCameraController.h"

#include <atomic>
#include <cmath>
#include <math.h>

#include "Core/Memory.h"
#include "Core/RTTIPropertyKinds.h"
#include "Engine/Framework/CameraServices.h"
#include "Engine/Framework/EngineTimer.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/QVBaseCameraSubcontroller.h"
#include "Engine/UI/UIReferenceScreenSize.h"

namespace
{
constexpr double Pi = 3.14159265358979323846;
constexpr uint32_t AnyController = 256;

// Planes of view*projection in the order near, far, right, left, top,
// bottom; a point p (w = 1) is inside a plane when plane.p >= 0.
void ComputeCameraFrustumPlanes(const Matrix& view, const Matrix& projection, Vector outPlanes[6])
{
    // The visible clip volume is 0 <= z <= w and -w <= x, y <= w. For example (-1, 0, 0, 1) dotted
    // with a clip point gives w - x, which turns negative beyond the right edge.
    static const Vector ClipPlanes[6] = {Vector(0, 0, 1, 0),  Vector(0, 0, -1, 1), Vector(-1, 0, 0, 1),
                                         Vector(1, 0, 0, 1),  Vector(0, -1, 0, 1), Vector(0, 1, 0, 1)};
    Matrix viewProjection, transposed;
    // The view acts first, then the projection. Taking clip planes through the transposed product
    // brings them back to world space, so points can be tested without transforming them.
    viewProjection.Mul(projection, view);
    transposed.Transpose(viewProjection);
    for (int i = 0; i < 6; ++i)
        outPlanes[i].TransformPlane(transposed, ClipPlanes[i]);
}

// x and z of v with y = 0, normalised over x and z.
Vector FlattenXZ(const Vector& v)
{
    // Precondition: v needs some x or z part, because a vertical vector has length 0 here.
    const float length = std::sqrt(v.x * v.x + v.z * v.z);
    return Vector(v.x / length, 0.0f, v.z / length, 0.0f);
}
}  // namespace

// ---------------------------------------------------------------------------
// GameCameraControllerCamera

RTTI_IMPLEMENT_ABSTRACT_CLASS(GameCameraControllerCamera, BaseCamera, "Camera written by the game camera controller")

void GameCameraControllerCamera::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddVectorProperty("Scale", &GameCameraControllerCamera::Scale, 0, nullptr, "View scale along x, y and z");
}

GameCameraControllerCamera::GameCameraControllerCamera()
{
    Position.Set(0.0f, 0.0f, 0.0f, 1.0f);
    FOV = 50.0f;
    zNear = 10.0f;
    zFar = 1000.0f;
}

float GameCameraControllerCamera::GetEffectiveFOV(float aspect) const
{
    // A UI that has not set its size yet leaves the field of view as it is.
    if (!(UIReferenceScreenSize.Height > 0.0f))
        return FOV;
    const float referenceAspect = UIReferenceScreenSize.Width / UIReferenceScreenSize.Height;
    if (!(aspect < referenceAspect))
        return FOV;
    // Keeps tan(half angle) * aspect, the horizontal half extent, equal to its value at the
    // reference aspect. With FOV 50, reference 16:9 and aspect 4:3, tan(25) = 0.466 grows by 1.333
    // to 0.622, an angle of 31.9 degrees, so the result is about 63.7. The last factor is 360 /
    // pi: half angle in radians to full angle in degrees.
    return std::atan(std::tan(FOV * MATH_HALF_DEG2RAD) * referenceAspect / aspect) * 114.59156f;
}

void GameCameraControllerCamera::ComputeViewProjection(Matrix& outView, Matrix& outProjection)
{
    Matrix translation, rotation, scale;
    translation.LoadTranslationXYZ(-Position.x, -Position.y, -Position.z);
    // The conjugate equals the inverse only for a unit quaternion, so Rotation has to stay
    // normalised.
    Quaternion inverse = Rotation;
    inverse.Conjugate();
    rotation.LoadQuaternion(inverse);
    scale.LoadScale(Scale);
    Matrix view;
    view.Mul(rotation, translation);
    // Scaling comes last, so it stretches along the camera's own axes and not the world's.
    view.Mul(scale, view);
    outView = view;

    const float aspect = GetAspect();
    Matrix projection;
    projection.LoadPerspectiveFovLH(GetEffectiveFOV(aspect), aspect, zNear, zFar);
    // Applied after the projection, the translation is multiplied by w and survives the
    // perspective divide as a constant: an x offset of 0.1 moves near and far objects by the same
    // 0.1 on screen.
    outProjection.Mul(ProjectionOffsetMatrix, projection);
}

void GameCameraControllerCamera::UpdateSoundListener()
{
    const Matrix& w = InvView;
    const Vector& forward = w.v[2];
    // Views up to about 2.9 degrees below level also take this branch, which keeps the divisor of
    // the ground intersection below at 0.05 or more.
    if (forward.y > -0.05f)
    {
        // Level or upward: the listener is the camera.
        CameraServices::Get().SetSoundListener(w);
        return;
    }
    Matrix viewM;
    viewM.v[3] = w.v[3];
    // Slides along the view ray to y = 0. From height 100 with forward.y = -0.5 the factor is 200,
    // and 100 - 0.5 * 200 = 0.
    viewM.v[3].MulAdd(forward, w.v[3].y / std::fabs(forward.y));
    BR_ASSERT(fabsf(viewM.v[3].y)<=0.01f);
    viewM.v[3].y = ListenerAltitude;

    // Steeper than about 45 degrees down, the horizontal part of forward shrinks towards zero, so
    // the heading comes from the camera's up vector, which then lies nearly flat.
    viewM.v[1] = forward.y < -0.707f ? FlattenXZ(w.v[1]) : FlattenXZ(forward);
    viewM.v[2].Set(0.0f, -1.0f, 0.0f, 0.0f);
    // The cross product of rows 1 and 2 written out: a heading of (0, 0, 1) gives (1, 0, 0).
    viewM.v[0].Set(viewM.v[1].z, 0.0f, -viewM.v[1].x, 0.0f);
    CameraServices::Get().SetSoundListener(viewM);
}

// ---------------------------------------------------------------------------
// GameCameraController

GameCameraController::GameCameraController(uint32_t width, uint32_t height)
{
    SetViewport(0, 0, width, height, 0.0f, 1.0f);
    SetBackgroundColor(Vector(0.2745098f, 0.2745098f, 0.2745098f, 1.0f));
    ListenerAltitude = SoundListenerAltitude;
    CameraServices::Get().RegisterCamera(this);
}

GameCameraController::~GameCameraController()
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
    // Cleared before the release loop, so Current never points at a released subcontroller.
    Current = nullptr;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    for (QVBaseCameraSubcontroller* subcontroller : Subcontrollers)
        subcontroller->Release();
    Subcontrollers.Reset();
    CameraServices::Get().UnregisterCamera(this);
}

QVBaseCameraSubcontroller* GameCameraController::AddNewSubcontroller(int32_t kind)
{
    QVBaseCameraSubcontroller* subcontroller = nullptr;
    switch (kind)
    {
    case CAMERASUBCONTROLLER_BASE:
        subcontroller = new QVBaseCameraSubcontroller();
        break;
    case CAMERASUBCONTROLLER_RTS:
        subcontroller = new QVRTSCameraSubcontroller();
        break;
    case CAMERASUBCONTROLLER_RTSTARGET:
        subcontroller = new QVRTSTargetCameraSubcontroller();
        break;
    default:
        return nullptr;
    }
    // The list owns the object from here until DeleteSubcontroller or the destructor releases it;
    // the returned pointer is only borrowed. Adding does not make it current.
    Subcontrollers.Add(subcontroller);
    return subcontroller;
}

bool GameCameraController::DeleteSubcontroller(QVBaseCameraSubcontroller* subcontroller)
{
    // Update dereferences Current, so another subcontroller must be made current first. The one
    // being blended away from can go at once, since Blend holds copied values.
    if (!subcontroller || subcontroller == Current)
        return false;
    const int index = Subcontrollers.Find(subcontroller);
    if (index < 0)
        return false;
    Subcontrollers.Remove(index);
    subcontroller->Release();
    return true;
}

void GameCameraController::TakeSubcontrollerValues(const QVBaseCameraSubcontroller& s)
{
    CameraPosition.Add(s.Position, s.GlobalOffset);
    CameraRotation = s.Rotation;
    CameraFOV = s.FOV;
    ProjectionOffset = s.ProjectionOffset;
    ShakeFactor = s.ShakeFactor;
}

bool GameCameraController::SetCurrentSubcontroller(QVBaseCameraSubcontroller* subcontroller, float time,
                                                   uint32_t flags)
{
    // Only a timed request for the current subcontroller is skipped. With a time below 0.001 it
    // goes on, ending a running blend and snapping to the target.
    if (time >= 0.001f && subcontroller == Current)
        return true;
    if (!subcontroller || !Subcontrollers.Contains(subcontroller))
        return true;
    if (time >= 0.001f && Current)
    {
        // Starts from what the camera shows now, not from the old subcontroller, so a switch in
        // the middle of a blend causes no jump.
        Blend.ProjectionOffset = ProjectionOffset;
        Blend.Position = CameraPosition;
        Blend.Rotation = CameraRotation;
        Blend.FOV = CameraFOV;
        Blend.ShakeFactor = ShakeFactor;
        Blend.Duration = time;
        Blend.Flags = flags;
        Blend.StartTime = GetClockTime(flags);
    }
    else
    {
        Blend.Duration = -1.0f;
        TakeSubcontrollerValues(*subcontroller);
    }
    std::atomic_thread_fence(std::memory_order_seq_cst);
    Current = subcontroller;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    return true;
}

// Each curve maps 0 to 0 and 1 to 1. At f = 0.5 the half sine gives 0.707, its inverse 0.293, the
// sine 0.5 and the squared sine 0.146.
float GameCameraController::EvaluateCurve(uint32_t flags, float f)
{
    const float halfPi = MATH_PI * 0.5f;
    switch (flags & GCCF_CURVEMASK)
    {
    case GCCF_HALFSINE:
        return std::sin(f * halfPi);
    case GCCF_INVHALFSINE:
        return std::sin(-(1.0f - f) * halfPi) + 1.0f;
    case GCCF_SINE:
        return (std::sin((f - 0.5f) * MATH_PI) + 1.0f) * 0.5f;
    case GCCF_SQUAREDSINE:
        return (std::sin((f * f - 0.5f) * MATH_PI) + 1.0f) * 0.5f;
    default:
        return f;
    }
}

// Both clock bits set together match no case and fall back to the smooth game clock.
Time GameCameraController::GetClockTime(uint32_t flags)
{
    switch (flags & GCCF_CLOCKMASK)
    {
    case GCCF_GAMEPLAYTIME:
        return gGame.SmoothGameplayTimer.GetGameTime();
    case GCCF_SYSTEMTIME:
        return gEngineTimer.GetSystemTime();
    default:
        return gGame.SmoothGameTimer.GetGameTime();
    }
}

float GameCameraController::GetElapsedSeconds(uint32_t flags, const Time& start)
{
    const Time now = GetClockTime(flags);
    return static_cast<float>(static_cast<double>(now.Ticks - start.Ticks) / Timer::TicksPerSecond);
}

void GameCameraController::Update()
{
    if (QVBaseCameraSubcontroller* s = Current)
    {
        s->Tick();
        bool blending = false;
        if (Blend.Duration > 0.0f)
        {
            const float e = GetElapsedSeconds(Blend.Flags, Blend.StartTime);
            // Once the elapsed time reaches Duration the blend ends, and the copy below lands
            // exactly on the subcontroller's values in the same step.
            if (Blend.Duration > e)
            {
                blending = true;
                const float g = EvaluateCurve(Blend.Flags, e / Blend.Duration);
                const float h = 1.0f - g;
                // Read anew each step, so the blend homes in on a moving target. A linear blend of
                // 2 s has g = 0.25 after 0.5 s, taking a coordinate from 10 towards 30 to 15.
                const Vector target = s->Position + s->GlobalOffset;
                CameraPosition.Set(Blend.Position.x * h + target.x * g, Blend.Position.y * h + target.y * g,
                                   Blend.Position.z * h + target.z * g, 1.0f);
                CameraRotation.Slerp(Blend.Rotation, s->Rotation, g);
                CameraFOV = Blend.FOV * h + s->FOV * g;
                ProjectionOffset.Lerp(Blend.ProjectionOffset, s->ProjectionOffset, g);
                ShakeFactor = Blend.ShakeFactor * h + s->ShakeFactor * g;
            }
            else
            {
                Blend.Duration = -1.0f;
            }
        }
        if (!blending)
            TakeSubcontrollerValues(*s);
    }

    // The shake turns only the camera handed on, so that it never builds up
    // in the followed orientation.
    Quaternion rotation = CameraRotation;
    if (UpdateShake())
    {
        Quaternion y, x;
        // A ShakeFactor of 0 cancels the turn, but not the controller vibration, which uses the
        // unscaled offsets.
        y.LoadYRotation(Shake.OffsetY * ShakeFactor);
        x.LoadXRotation(Shake.OffsetX * ShakeFactor);
        rotation.Mul(y);
        rotation.Mul(x);
    }

    Position = CameraPosition;
    Rotation = rotation;
    FOV = CameraFOV;
    ProjectionOffsetMatrix.LoadTranslation(ProjectionOffset);
}

bool GameCameraController::UpdateShake()
{
    if (!(Shake.Duration > 0.0f))
        return false;
    const float t = GetElapsedSeconds(Shake.Flags, Shake.StartTime);
    if (t > Shake.Duration)
    {
        ResetCameraShakeEffect();
        return false;
    }
    const double td = t;
    // The half sine rises from 0 to 1 at mid-shake and falls back to 0, so the shake starts and
    // ends without a jolt.
    const float envelope =
        (Shake.Flags & GCCF_CONSTANTSHAKE) ? 1.0f : std::sin(static_cast<float>(Pi * td / Shake.Duration));
    const float sx = std::sin(static_cast<float>(2.0 * Pi * Shake.FrequencyX * td));
    const float sy = std::sin(static_cast<float>(2.0 * Pi * Shake.FrequencyY * td));
    // With amplitude 2, frequency 5 and duration 1, at t = 0.25 the wave is 1 and the envelope
    // 0.707, giving 1.41.
    Shake.OffsetX = Shake.AmplitudeX * sx * envelope;
    Shake.OffsetY = Shake.AmplitudeY * sy * envelope;
    // Z has no frequency of its own; the summed waves can reach twice AmplitudeZ.
    Shake.OffsetZ = Shake.AmplitudeZ * (sx + sy) * envelope;

    // The pause test ignores the shake's own clock, so a shake on system time runs on while the
    // vibration is silenced by a single zero request per pause.
    if (!gGame.GameplayTimer.IsPaused())
    {
        PausedVibrationStopped = false;
        CameraServices::Get().VibrateXController(AnyController, std::fabs(Shake.OffsetX), std::fabs(Shake.OffsetY));
    }
    else if (!PausedVibrationStopped)
    {
        PausedVibrationStopped = true;
        CameraServices::Get().VibrateXController(AnyController, 0.0f, 0.0f);
    }
    return true;
}

bool GameCameraController::StartCameraShakeEffect(float duration, float amplitudeX, float amplitudeY,
                                                  float frequencyX, float frequencyY, float amplitudeZ,
                                                  uint32_t flags)
{
    // A running shake is never replaced. An expired one still blocks until UpdateShake or
    // ResetCameraShakeEffect clears it.
    if (Shake.Duration > 0.0f || !(duration > 0.0f))
        return false;
    Shake.StartTime = GetClockTime(flags);
    Shake.Duration = duration;
    Shake.Flags = flags;
    Shake.AmplitudeX = amplitudeX;
    Shake.AmplitudeY = amplitudeY;
    Shake.FrequencyX = frequencyX;
    Shake.FrequencyY = frequencyY;
    Shake.AmplitudeZ = amplitudeZ;
    Shake.OffsetX = Shake.OffsetY = Shake.OffsetZ = 0.0f;
    PausedVibrationStopped = false;
    return true;
}

void GameCameraController::ResetCameraShakeEffect()
{
    Shake.Duration = 0.0f;
    Shake.OffsetX = Shake.OffsetY = Shake.OffsetZ = 0.0f;
    // UpdateShake sends nothing once Duration is 0, so the vibration has to be stopped here.
    CameraServices::Get().VibrateXController(AnyController, 0.0f, 0.0f);
}

// Uses the stored matrices, not the position and rotation Update writes. A point exactly on a
// plane counts as inside.
bool GameCameraController::IsPointInsideFrustum(const Vector& point) const
{
    Vector planes[6];
    ComputeCameraFrustumPlanes(View, Projection, planes);
    for (const Vector& plane : planes)
    {
        if (plane.Dot4(point) < 0.0f)
            return false;
    }
    return true;
}

void GameCameraController::SetSoundListenerAltitude(float altitude)
{
    SoundListenerAltitude = altitude;
    // UpdateSoundListener reads this base class copy, so both fields must change together.
    ListenerAltitude = altitude;
}

void GameCameraController::SetResolution(uint32_t width, uint32_t height)
{
    SetViewport(0, 0, width, height, 0.0f, 1.0f);
}

// Without a running shake OffsetZ is 0, so the value sent is 0.
void GameCameraController::SendShakeScale() { CameraServices::Get().SetCameraScale(ShakeFactor * Shake.OffsetZ); }
