/*
 * Moves virtual cameras as a small state machine: the GoTo calls, SetVelocity and
 * ApplyAcceleration pick DriveMode and fill Goal, Velocity or TimedMove, and Tick then changes
 * Position. Drives and coasting integrate Velocity, while approaches and timed moves write
 * Position directly with Velocity zeroed. Timed moves read the smooth game clock; the other modes
 * advance by the engine timer's frame time. Coasting is the idle mode, in which Goal follows
 * Position.
 */
#include "Engine/Framework/QVBaseCameraSubcontroller.h"

#include <cmath>

#include "Engine/Framework/CameraServices.h"
#include "Engine/Framework/EngineTimer.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/LuaWrapper.h"

namespace
{
constexpr double Pi = 3.14159265358979323846;

// Seconds from start to now in double precision, rounded to a float.
float SecondsSince(const Time& start, const Time& now)
{
    // The ticks are subtracted before the conversion, so a large clock value costs a short
    // difference no precision.
    return static_cast<float>(static_cast<double>(now.Ticks - start.Ticks) / Timer::TicksPerSecond);
}

float Max(float a, float b) { return a > b ? a : b; }
float Min(float a, float b) { return a < b ? a : b; }

// Scales the velocity (all four components) down to the cap when its length
// over x, y, z, taken as at least 0.001, exceeds it.
void CapVelocity(Vector& velocity, float cap)
{
    const float length = Max(velocity.Length(), 0.001f);
    if (length > cap)
        velocity.Mul(cap / length);
}

// The eased fraction of a timed move: 0 linear, 1 half sine, 2 inverse half
// sine, 3 sine (in double precision), anything else linear.
float TimedMoveCurve(uint32_t curve, float t)
{
    // Each curve maps 0 to 0 and 1 to 1. At t = 0.5, curve 1 gives about 0.707 (fast start), curve
    // 2 about 0.293 (slow start) and curve 3 gives 0.5.
    switch (curve)
    {
    case 1:
        return std::sin(t * MATH_PI * 0.5f);
    case 2:
        return std::sin(-(1.0f - t) * MATH_PI * 0.5f) + 1.0f;
    case 3:
        return static_cast<float>((std::sin((static_cast<double>(t) - 0.5) * Pi) + 1.0) * 0.5);
    default:
        return t;
    }
}
}  // namespace

// ---------------------------------------------------------------------------
// QVBaseCameraSubcontroller

RTTI_IMPLEMENT_ABSTRACT_CLASS(QVBaseCameraSubcontroller, RTTIPropertiesBase, "Virtual camera of the camera controller")

void QVBaseCameraSubcontroller::RegisterProperties(RTTIPropertyManager*) {}

void QVBaseCameraSubcontroller::Release()
{
    // Must come before the delete, while the object still exists. The caller's pointer is dead
    // afterwards.
    gLua.ReleaseObject(this);
    delete this;
}

void QVBaseCameraSubcontroller::SetRotation(float a, float b, float c)
{
    Quaternion x, y, z;
    x.LoadXRotation(a);
    y.LoadYRotation(c);
    z.LoadZRotation(b);
    // Quaternion products do not commute, so the order of these two multiplications fixes the
    // order of the turns.
    Rotation.Mul(y, x);
    Rotation.Mul(z);
}

// ---------------------------------------------------------------------------
// QVRTSCameraSubcontroller

RTTI_IMPLEMENT_ABSTRACT_CLASS(QVRTSCameraSubcontroller, QVBaseCameraSubcontroller, "Camera gliding over the scene")

void QVRTSCameraSubcontroller::RegisterProperties(RTTIPropertyManager*) {}

// Leaving the timed mode is enough to abandon a timed move: TimedMove.Active is read in that mode
// alone and set afresh by the next GoToPositionTimeLerp.
void QVRTSCameraSubcontroller::SetPosition(const Vector& v)
{
    Position = v;
    Goal = v;
    Velocity = Vector::ZERO4;
    DriveMode = RTSCAMERA_COAST;
}

// Velocity is kept, so the camera brakes to rest over the next ticks instead of stopping dead.
void QVRTSCameraSubcontroller::StopPositionDrive()
{
    DriveMode = RTSCAMERA_COAST;
    Goal = Position;
}

void QVRTSCameraSubcontroller::SetVelocity(const Vector& v)
{
    DriveMode = RTSCAMERA_COAST;
    Goal = Position;
    // Not capped here, and coasting does not cap it either; a later drive cuts it to SpeedLimit.
    Velocity = v;
}

void QVRTSCameraSubcontroller::SetMaxVelocity(float m)
{
    MaxVelocity = m;
    SpeedLimit = Max(m, Velocity.Length());
}

// Starting a drive tests minDistance and direction against the camera's position; a refusal also
// ends an approach or timed move. During a drive minDistance is ignored and direction is tested
// against the current Goal.
void QVRTSCameraSubcontroller::GoToPosition(const Vector& target, float minDistance, const Vector* direction)
{
    if (DriveMode != RTSCAMERA_DRIVE)
    {
        const Vector toTarget = target - Position;
        if (toTarget.Length() < minDistance || (direction && direction->Dot3(toTarget) <= 0.0f))
        {
            DriveMode = RTSCAMERA_COAST;
            return;
        }
        DriveMode = RTSCAMERA_DRIVE;
    }
    else if (direction && direction->Dot3(target - Goal) <= 0.0f)
    {
        // The goal may only move forward along direction: with direction (1, 0, 0) and Goal.x =
        // 10, a target at x = 8 is ignored and one at x = 12 is taken.
        return;
    }
    Goal = target;
}

void QVRTSCameraSubcontroller::GoToPositionLerp(const Vector& target, float factor)
{
    DriveMode = RTSCAMERA_APPROACH;
    Goal = target;
    LerpFactor = factor;
    // The approach does not use Velocity; an old value would set the camera moving again once it
    // returned to coasting.
    Velocity = Vector::ZERO4;
}

void QVRTSCameraSubcontroller::GoToPositionTimeLerp(const Vector& target, float time, uint32_t curve)
{
    DriveMode = RTSCAMERA_TIMEDMOVE;
    Goal = target;
    LerpFactor = 0.0f;
    Velocity = Vector::ZERO4;
    TimedMove.Current = Position;
    TimedMove.From = Position;
    TimedMove.To = Position;
    if (time > 0.0f)
    {
        // Active is set only with a positive Duration, which Tick relies on when it divides by it.
        TimedMove.To = target;
        TimedMove.StartTime = gGame.SmoothGameTimer.GetGameTime();
        TimedMove.Duration = time;
        TimedMove.Curve = curve;
        TimedMove.Active = true;
    }
    else
    {
        // The next tick takes the target and ends the drive.
        TimedMove.Current = target;
        TimedMove.Active = false;
    }
}

// Changes only the velocity; the next coasting Tick moves the camera.
void QVRTSCameraSubcontroller::ApplyAcceleration(const Vector& acceleration, const BoundingBox4* limits)
{
    DriveMode = RTSCAMERA_COAST;
    Goal = Position;
    Vector a = acceleration;
    if (limits)
    {
        // Where the camera would come to rest if it braked now.
        const float speed = Velocity.Length();
        // Braking distance is speed squared / (2 * Breaking). At speed 10 and Breaking 10 the stop
        // point lies 5 units ahead, so a camera at x = 97 moving along +x stops at 102 and gets no
        // further +x push under a limit of 100.
        Vector stop = Position;
        if (speed > 1e-4f)
            stop.MulAdd(Velocity, speed / (2.0f * Breaking));
        for (int axis = 0; axis < 3; ++axis)
        {
            // Axes are handled separately and inward pushes are kept, so the camera can slide
            // along a limit and come back from beyond it.
            if (stop[axis] < limits->Min[axis] && a[axis] < 0.0f)
                a[axis] = 0.0f;
            if (stop[axis] > limits->Max[axis] && a[axis] > 0.0f)
                a[axis] = 0.0f;
        }
    }
    // With the correction on, a step of 0.01 s at FrameTimeScale 0.5 counts as 0.02 s.
    float dt = gGame.SmoothGameTimer.GetElapsedGameTime();
    // A zero multiplier (time stopped) leaves the step as it is rather than
    // turning the velocity non-finite.
    if (CorrectForTimeMultiplier && gGame.FrameTimeScale > 0.0f)
        dt /= gGame.FrameTimeScale;
    Velocity.MulAdd(a, dt);
    CapVelocity(Velocity, SpeedLimit);
}

void QVRTSCameraSubcontroller::ApproachGoal(float dt)
{
    // The power makes the result independent of the frame rate: two half steps leave the same
    // remainder as one whole step. With LerpFactor 1000 and dt 0.016, 0.98^16 is about 0.72, so
    // the camera covers about 28% of the way.
    const float k = 1.0f - std::pow(0.98f, dt * LerpFactor);
    const float s = 1.0f - k;
    Position.x = Position.x * s + Goal.x * k;
    Position.y = Position.y * s + Goal.y * k;
    Position.z = Position.z * s + Goal.z * k;
}

void QVRTSCameraSubcontroller::Tick()
{
    // dt spans the whole frame, so moving in later sub-steps would apply it again.
    if (gGame.SubStepIndex == 0)
    {
        const float dt = gEngineTimer.GetElapsedSystemTime();
        switch (DriveMode)
        {
        case RTSCAMERA_TIMEDMOVE:
        {
            RTSCameraTimedMove& move = TimedMove;
            if (move.Active)
            {
                // Elapsed time is held at 0 or more, so a clock behind StartTime leaves the camera
                // at From. After 0.5 s of a 2 s move t is 0.25, which curve 3 eases to about
                // 0.146.
                const float t =
                    Max(SecondsSince(move.StartTime, gGame.SmoothGameTimer.GetGameTime()), 0.0f) / move.Duration;
                if (t > 1.0f)
                {
                    move.Active = false;
                    move.Current = move.To;
                    move.Progress = 1.0f;
                }
                else
                {
                    const float e = TimedMoveCurve(move.Curve, t);
                    move.Current.Lerp(move.From, move.To, e);
                    move.Progress = e;
                }
            }
            Position.x = move.Current.x;
            Position.y = move.Current.y;
            Position.z = move.Current.z;
            // Reached both by a finished move and by one started with no duration. Velocity is
            // zero, so coasting then holds the camera still.
            if (!move.Active)
            {
                DriveMode = RTSCAMERA_COAST;
                Goal = move.Current;
            }
            break;
        }
        case RTSCAMERA_APPROACH:
            if (Position.Distance2(Goal) > 900.0f)
                CameraServices::Get().RequestFrameRate(60.0f, 2.0f);
            ApproachGoal(dt);
            break;
        case RTSCAMERA_DRIVE:
        {
            if (SpeedLimit < MaxVelocity)
                SpeedLimit = Min(SpeedLimit + Acceleration * dt, MaxVelocity);
            else if (SpeedLimit > MaxVelocity)
                SpeedLimit = Max(SpeedLimit - Breaking * dt, MaxVelocity);

            float speed = Velocity.Length();
            bool switched = false;
            if (speed > 0.001f)
            {
                // Braking from here would reach or pass the goal: coast in.
                Vector stop = Position;
                stop.MulAdd(Velocity, speed / (2.0f * Breaking));
                // Not negative once the stop point is level with the goal or past it. With the
                // goal 10 units straight ahead and Breaking 10, speed 15 stops after 11.25 units
                // and coasts; speed 10 stops after 5 and drives on.
                if ((stop - Goal).Dot3(Goal - Position) >= 0.0f)
                {
                    DriveMode = RTSCAMERA_COAST;
                    switched = true;
                }
            }
            else
            {
                // Keeps the division below finite for a camera at rest.
                speed = 0.001f;
            }
            // Braking acts on every drive step, before any acceleration, which also wears off
            // sideways motion. Heading straight for the goal with Acceleration 30, Breaking 10 and
            // dt 0.1, speed 4 drops to 3 and then rises to 6, if the cap allows.
            Velocity.Mul(Max(speed - Breaking * dt, 0.0f) / speed);
            if (!switched)
            {
                const Vector toGoal = Goal - Position;
                const float distance = toGoal.Length();
                if (distance > 1.0f)
                {
                    Velocity.MulAdd(toGoal, Acceleration * dt / distance);
                    CapVelocity(Velocity, SpeedLimit);
                }
                else
                {
                    // Within one unit the drive ends; Goal keeps the target until the next
                    // coasting tick sets it to Position.
                    DriveMode = RTSCAMERA_COAST;
                }
            }
            Position.x += Velocity.x * dt;
            Position.y += Velocity.y * dt;
            Position.z += Velocity.z * dt;
            break;
        }
        case RTSCAMERA_COAST:
        {
            const float speed = Max(Velocity.Length(), 0.001f);
            // Damping and braking combine: speed 10 with Damping 0.5, Breaking 10 and dt 0.1 is
            // scaled by about 0.933 * 0.9, giving about 8.4. The clamp at 0 keeps braking from
            // reversing the motion.
            Velocity.Mul(std::pow(Damping, dt) * Max(speed - Breaking * dt, 0.0f) / speed);
            Position.x += Velocity.x * dt;
            Position.y += Velocity.y * dt;
            Position.z += Velocity.z * dt;
            Goal = Position;
            break;
        }
        // RTSCAMERA_TARGETAPPROACH would land here without moving; the target variant handles it
        // in its own Tick.
        default:
            break;
        }
    }
    Position.w = 1.0f;
}

// ---------------------------------------------------------------------------
// QVRTSTargetCameraSubcontroller

RTTI_IMPLEMENT_ABSTRACT_CLASS(QVRTSTargetCameraSubcontroller, QVRTSCameraSubcontroller,
                              "Camera gliding over the scene with its own approach")

void QVRTSTargetCameraSubcontroller::RegisterProperties(RTTIPropertyManager*) {}

void QVRTSTargetCameraSubcontroller::GoToPositionLerp(const Vector& target, float factor)
{
    QVRTSCameraSubcontroller::GoToPositionLerp(target, factor);
    // Must follow the base call, which sets RTSCAMERA_APPROACH.
    DriveMode = RTSCAMERA_TARGETAPPROACH;
}

// Takes over the approach alone, without the base's frame rate request; the other modes run
// through the base Tick.
void QVRTSTargetCameraSubcontroller::Tick()
{
    if (DriveMode != RTSCAMERA_TARGETAPPROACH)
    {
        QVRTSCameraSubcontroller::Tick();
        return;
    }
    if (gGame.SubStepIndex == 0)
        ApproachGoal(gEngineTimer.GetElapsedSystemTime());
    Position.w = 1.0f;
}
