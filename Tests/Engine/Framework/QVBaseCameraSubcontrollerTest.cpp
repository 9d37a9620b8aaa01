/*
 * Checks how the camera subcontrollers move over time. A move request stores a goal and picks a
 * drive mode, and each Tick then advances the position by that mode's rule until the camera
 * coasts, except for the approach, which runs until something else replaces it. The tests
 * therefore place the camera first, since SetPosition also cancels any drive, then make a request,
 * advance the clocks and tick. The clocks, the sub-step index and the time scale are global state
 * in gGame, which the camera reads when it ticks or accelerates.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Core/MathTestSupport.h"
#include "Core/RTTIPropertyManager.h"
#include "Tests/Engine/Framework/CameraTestSupport.h"
#include "Engine/Framework/QVBaseCameraSubcontroller.h"

using MathTest::VectorsNear;

namespace
{
// Allows quaternions to be compared component by component. That is stricter than comparing
// rotations: q and -q turn alike but do not compare equal here.
Vector AsVector(const Quaternion& q) { return Vector(q.x, q.y, q.z, q.w); }
Vector AsVector(const glm::quat& q) { return Vector(q.x, q.y, q.z, q.w); }

// Holds a fresh RTS camera for each test on top of the shared camera fixture.
class QVRTSCameraSubcontrollerTest : public CameraTest::CameraFixture
{
protected:
    // One frame of dt seconds on the engine timer, then the tick.
    void Step(float dt)
    {
        // The clock goes first because the tick takes its step length from it.
        EngineFrame(dt);
        Camera.Tick();
    }
    QVRTSCameraSubcontroller Camera;
};
}  // namespace

TEST(QVBaseCameraSubcontroller, DefaultsKindsAndNames)
{
    QVBaseCameraSubcontroller base;
    EXPECT_EQ(base.Position, Vector::ZERO4);
    EXPECT_EQ(base.GlobalOffset, Vector::ZERO4);
    EXPECT_EQ(base.ProjectionOffset, Vector::ZERO4);
    EXPECT_EQ(base.Rotation, Quaternion(0, 0, 0, 1));
    EXPECT_EQ(base.FOV, 50.0f);
    EXPECT_EQ(base.ShakeFactor, 1.0f);
    base.SetPosition(Vector(1, 2, 3, 4));
    base.Tick();
    EXPECT_EQ(base.GetPosition(), Vector(1, 2, 3, 4));  // the base never moves

    QVRTSCameraSubcontroller rts;
    EXPECT_EQ(rts.Acceleration, 10.0f);
    EXPECT_EQ(rts.Breaking, 10.0f);
    EXPECT_EQ(rts.Damping, 1.0f);
    EXPECT_EQ(rts.MaxVelocity, 1.0f);
    EXPECT_EQ(rts.SpeedLimit, 1.0f);
    EXPECT_EQ(rts.LerpFactor, 1.0f);
    EXPECT_EQ(rts.DriveMode, 0);
    EXPECT_FALSE(rts.CorrectForTimeMultiplier);
    EXPECT_FALSE(rts.TimedMove.Active);
    QVRTSTargetCameraSubcontroller target;

    // The objects are held through base pointers, so the kind and name must come from the actual
    // class.
    struct Case
    {
        const QVBaseCameraSubcontroller* Object;
        int32_t Kind;
        const char* Name;
    };
    const Case cases[] = {{&base, CAMERASUBCONTROLLER_BASE, "QVBaseCameraSubcontroller"},
                          {&rts, CAMERASUBCONTROLLER_RTS, "QVRTSCameraSubcontroller"},
                          {&target, CAMERASUBCONTROLLER_RTSTARGET, "QVRTSTargetCameraSubcontroller"}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.Object->GetKind(), c.Kind);
        EXPECT_STREQ(c.Object->GetLuaClassName(), c.Name);
        // Asserted because the lines below call through this pointer.
        ASSERT_NE(c.Object->GetPropertyManager(), nullptr);
        EXPECT_STREQ(c.Object->GetPropertyManager()->GetClassName(), c.Name);
        // None of the three classes registers a property, so fields such as FOV cannot be reached
        // through the property manager.
        EXPECT_EQ(c.Object->GetPropertyManager()->GetPropertyCount(), 0);
    }
}

TEST(QVBaseCameraSubcontroller, SetRotationFromThreeAngles)
{
    QVBaseCameraSubcontroller s;
    // The first angle turns about x, and 90 degrees there carry the z axis from (0, 0, 1) to (0,
    // -1, 0).
    s.SetRotation(90, 0, 0);
    EXPECT_TRUE(VectorsNear(s.GetRotation().GetZAxis(), Vector(0, -1, 0, 1), 1e-6));  // straight down

    // Y(c)*X(a)*Z(b): the z turn acts first.
    MathTest::Random rnd(2162);
    for (int i = 0; i < 100; ++i)
    {
        // The arguments are the turns about x, z and y, in that order, which is not the order in
        // which they are applied.
        const float a = rnd.Uniform(-180, 180), b = rnd.Uniform(-180, 180), c = rnd.Uniform(-180, 180);
        s.SetRotation(a, b, c);
        const glm::quat expected = glm::angleAxis(glm::radians(c), glm::vec3(0, 1, 0)) *
                                   glm::angleAxis(glm::radians(a), glm::vec3(1, 0, 0)) *
                                   glm::angleAxis(glm::radians(b), glm::vec3(0, 0, 1));
        // The comparison also fixes the sign of the quaternion, so building the same rotation with
        // all components negated would fail.
        EXPECT_TRUE(VectorsNear(AsVector(s.GetRotation()), AsVector(expected), 1e-5)) << i;
    }
}

TEST_F(QVRTSCameraSubcontrollerTest, SettersStopTheCamera)
{
    // Starts a drive so that SetPosition has a goal and a mode to cancel.
    Camera.GoToPositionLerp(Vector(9, 9, 9, 1), 5);
    Camera.SetPosition(Vector(1, 2, 3, 1));
    EXPECT_EQ(Camera.Position, Vector(1, 2, 3, 1));
    EXPECT_EQ(Camera.Goal, Vector(1, 2, 3, 1));
    EXPECT_EQ(Camera.Velocity, Vector::ZERO4);
    EXPECT_EQ(Camera.DriveMode, RTSCAMERA_COAST);

    Camera.GoToPosition(Vector(50, 2, 3, 1));
    EXPECT_EQ(Camera.DriveMode, RTSCAMERA_DRIVE);
    // Setting a velocity ends the drive and pulls the goal from x = 50 back to the camera, but the
    // given velocity stays.
    Camera.SetVelocity(Vector(0, 0, 4, 0));
    EXPECT_EQ(Camera.DriveMode, RTSCAMERA_COAST);
    EXPECT_EQ(Camera.Goal, Camera.Position);
    EXPECT_EQ(Camera.Velocity, Vector(0, 0, 4, 0));

    Camera.GoToPosition(Vector(50, 2, 3, 1));
    Camera.StopPositionDrive();
    EXPECT_EQ(Camera.DriveMode, RTSCAMERA_COAST);
    EXPECT_EQ(Camera.Goal, Camera.Position);
}

// Acceleration > braking so that the braking applied every step leaves a net
// push; the drive brakes in from where its stop point reaches the goal.
TEST_F(QVRTSCameraSubcontrollerTest, DriveReachesAGoalAndComesToRest)
{
    // Speeding up at a net 30 - 10 = 20 takes about 1 s and 10 units to reach speed 20. Stopping
    // from there takes 20 * 20 / (2 * 10) = 20 units, so coasting should begin near x = 80. The
    // whole trip lasts about 6.5 s, some 195 steps, well within the 400 allowed.
    Camera.SetPosition(Vector(0, 0, 0, 1));
    Camera.SetAcceleration(30);
    Camera.SetBreaking(10);
    Camera.SetMaxVelocity(20);
    Camera.GoToPosition(Vector(100, 0, 0, 1));
    ASSERT_EQ(Camera.DriveMode, RTSCAMERA_DRIVE);

    int steps = 0;
    float topSpeed = 0, furthest = 0;
    bool coasting = false;
    while (steps < 400)
    {
        Step(1.0f / 30.0f);
        ++steps;
        topSpeed = std::fmax(topSpeed, Camera.Velocity.Length());
        furthest = std::fmax(furthest, Camera.Position.x);
        if (Camera.DriveMode == RTSCAMERA_COAST)
        {
            // Checked only at the first coasting step; later on the speed has already fallen.
            if (!coasting)
            {
                // The switch comes once braking from here would reach the goal.
                const float v = Camera.Velocity.Length();
                // v * v / 20 is the stopping distance v * v / (2 * braking) with a braking of 10.
                EXPECT_GT(Camera.Position.x + v * v / 20.0f, 99.0f);
                EXPECT_LT(Camera.Position.x, 100.0f);
            }
            coasting = true;
            // Comparing with exactly zero works because braking ends on zero and does not creep
            // towards it.
            if (Camera.Velocity.Length() == 0.0f)
                break;
        }
        else
        {
            // Once the drive has handed over to coasting it must not start again, or the camera
            // would jerk near the goal.
            EXPECT_FALSE(coasting) << "drive resumed at step " << steps;
        }
        EXPECT_EQ(Camera.Position.w, 1.0f);
    }
    EXPECT_LT(steps, 400);
    EXPECT_NEAR(topSpeed, 20.0f, 1e-3);  // the cap rose to MaxVelocity
    EXPECT_NEAR(Camera.Position.x, 100.0f, 0.5f);
    EXPECT_LT(furthest, 100.5f);
    EXPECT_EQ(Camera.Position.y, 0.0f);
    EXPECT_EQ(Camera.Goal, Camera.Position);  // coasting keeps the goal on the camera
}

TEST_F(QVRTSCameraSubcontrollerTest, DriveWithinOneUnitCoastsAtOnce)
{
    Camera.SetPosition(Vector(0, 0, 0, 1));
    // The distance is sqrt(0.25 + 0.25), about 0.71. The request is still accepted as a drive, and
    // it is the first tick that ends it.
    Camera.GoToPosition(Vector(0.5f, 0, 0.5f, 1));
    EXPECT_EQ(Camera.DriveMode, RTSCAMERA_DRIVE);
    Step(0.1f);
    EXPECT_EQ(Camera.DriveMode, RTSCAMERA_COAST);
    EXPECT_EQ(Camera.Velocity, Vector::ZERO4);
}

TEST_F(QVRTSCameraSubcontrollerTest, GoToPositionRefusals)
{
    // Closer than the minimum distance: any other drive stops, the goal stays.
    Camera.SetPosition(Vector(0, 0, 0, 1));
    // Gives the camera another kind of drive and a goal at x = 10, so both effects of the refusal
    // can be seen.
    Camera.GoToPositionLerp(Vector(10, 0, 0, 1), 3);
    // The goal is 1 unit away but at least 2 are required, so the request is refused.
    Camera.GoToPosition(Vector(1, 0, 0, 1), 2.0f);
    EXPECT_EQ(Camera.DriveMode, RTSCAMERA_COAST);
    EXPECT_EQ(Camera.Goal, Vector(10, 0, 0, 1));

    // A direction pointing away stops an idle camera...
    const Vector away(-1, 0, 0, 0);
    // The way to the goal is +x while the direction points to -x, so the two disagree.
    Camera.GoToPosition(Vector(20, 0, 0, 1), 0.0f, &away);
    EXPECT_EQ(Camera.DriveMode, RTSCAMERA_COAST);
    // ...and is ignored while a drive runs.
    Camera.GoToPosition(Vector(20, 0, 0, 1));
    ASSERT_EQ(Camera.DriveMode, RTSCAMERA_DRIVE);
    Camera.GoToPosition(Vector(30, 0, 0, 1), 0.0f, &away);
    EXPECT_EQ(Camera.DriveMode, RTSCAMERA_DRIVE);
    EXPECT_EQ(Camera.Goal, Vector(20, 0, 0, 1));
    // While driving the goal moves when the direction agrees, whatever the distance.
    const Vector along(1, 0, 0, 0);
    // Only 30 units away with a minimum of 1000: the same distance check would refuse this for an
    // idle camera.
    Camera.GoToPosition(Vector(30, 0, 0, 1), 1000.0f, &along);
    EXPECT_EQ(Camera.Goal, Vector(30, 0, 0, 1));
}

TEST_F(QVRTSCameraSubcontrollerTest, LowerMaximumIsReachedByBraking)
{
    Camera.SetPosition(Vector(0, 0, 0, 1));
    // The speed has to be set before the maximum is lowered, because the limit then starts at the
    // current speed of 5 and not at the new maximum of 1.
    Camera.SetVelocity(Vector(5, 0, 0, 0));
    Camera.SetBreaking(2);
    Camera.SetMaxVelocity(1);
    EXPECT_EQ(Camera.MaxVelocity, 1.0f);
    EXPECT_EQ(Camera.SpeedLimit, 5.0f);
    Camera.GoToPosition(Vector(1000, 0, 0, 1));
    Step(0.5f);
    // One step of braking: 5 - 2 * 0.5 = 4.
    EXPECT_FLOAT_EQ(Camera.SpeedLimit, 4.0f);
    // Braking for this long would take the limit to 4 - 2 * 10 = -16, so it has to be held at the
    // maximum of 1.
    Step(10.0f);
    EXPECT_FLOAT_EQ(Camera.SpeedLimit, 1.0f);  // never below the maximum
    // Raising the maximum takes effect at once; only lowering it is gradual.
    Camera.SetMaxVelocity(3);
    EXPECT_EQ(Camera.SpeedLimit, 3.0f);
}

TEST_F(QVRTSCameraSubcontrollerTest, TimedMoveFollowsItsCurve)
{
    const double q = 0.25;  // the fraction at 0.5 s of a 2 s move
    struct Case
    {
        uint32_t Curve;
        double Eased;
    };
    // At a quarter of the time curve 1 gives about 0.383, curve 2 about 0.076 and curve 3 about
    // 0.146. Curves 0, 4 and 7 are linear and give 0.25, so numbers beyond the sine curves do not
    // fail.
    const Case cases[] = {
        {0, q},
        {1, std::sin(q * M_PI / 2)},
        {2, std::sin(-(1 - q) * M_PI / 2) + 1},
        {3, (std::sin((q - 0.5) * M_PI) + 1) / 2},
        {4, q},
        {7, q},
    };
    for (const Case& c : cases)
    {
        // Each case has to start at 10 s again, because the previous one left the smooth game
        // timer at 10.5 s.
        SetAllClocks(10.0);
        Camera.SetPosition(Vector(0, 0, 0, 1));
        Camera.GoToPositionTimeLerp(Vector(100, 40, -20, 1), 2.0f, c.Curve);
        EXPECT_EQ(Camera.DriveMode, RTSCAMERA_TIMEDMOVE);
        EXPECT_EQ(Camera.LerpFactor, 0.0f);
        // Only this timer is moved, so the move must take its time from it: (10.5 - 10) / 2 =
        // 0.25.
        gGame.SmoothGameTimer.ResetTime(CameraTest::Seconds(10.5));
        Camera.Tick();
        EXPECT_NEAR(Camera.Position.x, 100 * c.Eased, 1e-4) << c.Curve;
        EXPECT_NEAR(Camera.Position.y, 40 * c.Eased, 1e-4) << c.Curve;
        EXPECT_NEAR(Camera.Position.z, -20 * c.Eased, 1e-4) << c.Curve;
        EXPECT_NEAR(Camera.TimedMove.Progress, c.Eased, 1e-6);
        EXPECT_EQ(Camera.DriveMode, RTSCAMERA_TIMEDMOVE);
    }
    // The default sine curve is half-way at half the time, and the move ends after it.
    SetAllClocks(10.0);
    Camera.SetPosition(Vector(0, 0, 0, 1));
    Camera.GoToPositionTimeLerp(Vector(100, 40, -20, 1), 2.0f);
    gGame.SmoothGameTimer.ResetTime(CameraTest::Seconds(11.0));
    Camera.Tick();
    EXPECT_NEAR(Camera.Position.x, 50.0f, 1e-4);
    // The move ended at 12.0 s. The extra 0.1 s must not carry it past the target, which is why
    // the position is compared exactly.
    gGame.SmoothGameTimer.ResetTime(CameraTest::Seconds(12.1));
    Camera.Tick();
    EXPECT_EQ(Camera.Position, Vector(100, 40, -20, 1));
    EXPECT_FALSE(Camera.TimedMove.Active);
    EXPECT_EQ(Camera.TimedMove.Progress, 1.0f);
    EXPECT_EQ(Camera.DriveMode, RTSCAMERA_COAST);
    EXPECT_EQ(Camera.Goal, Vector(100, 40, -20, 1));
}

TEST_F(QVRTSCameraSubcontrollerTest, TimedMoveOfZeroTimeJumpsAtTheNextTick)
{
    Camera.SetPosition(Vector(1, 1, 1, 1));
    // The request itself leaves the position alone. With a duration of zero the elapsed fraction
    // cannot be found by division, yet the next tick must land on the goal.
    Camera.GoToPositionTimeLerp(Vector(7, 8, 9, 1), 0.0f);
    EXPECT_EQ(Camera.Position, Vector(1, 1, 1, 1));
    Camera.Tick();
    EXPECT_EQ(Camera.Position, Vector(7, 8, 9, 1));
    EXPECT_EQ(Camera.DriveMode, RTSCAMERA_COAST);
    EXPECT_EQ(Camera.Goal, Vector(7, 8, 9, 1));
}

TEST_F(QVRTSCameraSubcontrollerTest, ApproachAndFrameRateRequest)
{
    Camera.SetPosition(Vector(0, 0, 0, 1));
    Camera.GoToPositionLerp(Vector(40, 0, 0, 1), 10);
    EXPECT_EQ(Camera.DriveMode, RTSCAMERA_APPROACH);
    Step(0.1f);  // k = 1 - 0.98^(0.1*10) = 0.02
    // 40 * 0.02 = 0.8. The fraction is a power of the step time, so the path depends little on the
    // frame rate.
    EXPECT_NEAR(Camera.Position.x, 0.8f, 1e-5);
    ASSERT_EQ(Services.FrameRateRequests.size(), 1u);
    // The goal was 40 units away, beyond the 30 up to which no request is made.
    EXPECT_EQ(Services.FrameRateRequests[0], (std::vector<float>{60, 2}));

    Camera.SetPosition(Vector(0, 0, 0, 1));
    Camera.GoToPositionLerp(Vector(20, 0, 0, 1), 10);
    Step(0.1f);
    EXPECT_NEAR(Camera.Position.x, 0.4f, 1e-5);
    EXPECT_EQ(Services.FrameRateRequests.size(), 1u);  // within 30 units: no request
    // Each step leaves 98 percent of the distance, and 0.98 to the power of 500 is about 0.00004,
    // so less than 0.001 of the 20 units remains.
    for (int i = 0; i < 500; ++i)
        Step(0.1f);
    EXPECT_EQ(Camera.DriveMode, RTSCAMERA_APPROACH);  // never ends by itself
    EXPECT_NEAR(Camera.Position.x, 20.0f, 1e-3);
}

TEST_F(QVRTSCameraSubcontrollerTest, TargetVariantApproachesWithoutFrameRateRequest)
{
    QVRTSTargetCameraSubcontroller target;
    target.SetPosition(Vector(0, 0, 0, 1));
    target.GoToPositionLerp(Vector(0, 0, 100, 1), 10);
    EXPECT_EQ(target.DriveMode, RTSCAMERA_TARGETAPPROACH);
    // The frame is advanced directly because Step would tick the fixture's camera and not this
    // one.
    EngineFrame(0.1);
    target.Tick();
    // The same fraction as for the RTS camera: 100 * 0.02 = 2.
    EXPECT_NEAR(target.Position.z, 2.0f, 1e-5);
    // At 100 units the RTS camera would have asked for a frame rate.
    EXPECT_TRUE(Services.FrameRateRequests.empty());
    // Other modes are the RTS ones.
    target.GoToPositionTimeLerp(Vector(5, 5, 5, 1), 0.0f);
    target.Tick();
    EXPECT_EQ(target.Position, Vector(5, 5, 5, 1));
    EXPECT_EQ(target.DriveMode, RTSCAMERA_COAST);
}

TEST_F(QVRTSCameraSubcontrollerTest, LaterSubStepsDoNotMove)
{
    QVRTSTargetCameraSubcontroller target;
    // Starts with w = 0 on purpose: a skipped tick still sets w to 1, which tells it apart from a
    // tick that did nothing.
    target.SetPosition(Vector(0, 0, 0, 0));
    target.GoToPositionLerp(Vector(0, 0, 100, 1), 10);
    Camera.SetPosition(Vector(0, 0, 0, 0));
    Camera.SetVelocity(Vector(3, 0, 0, 0));
    gGame.SubStepIndex = 1;
    EngineFrame(0.1);
    Camera.Tick();
    target.Tick();
    EXPECT_EQ(Camera.Position, Vector(0, 0, 0, 1));
    EXPECT_EQ(Camera.Velocity, Vector(3, 0, 0, 0));
    EXPECT_EQ(target.Position, Vector(0, 0, 0, 1));
    // Back to the first sub-step, where the same camera moves again; this also leaves the global
    // as the other tests expect it.
    gGame.SubStepIndex = 0;
    Camera.Tick();
    EXPECT_NE(Camera.Position.x, 0.0f);
}

TEST_F(QVRTSCameraSubcontrollerTest, CoastingBrakesAndDamps)
{
    Camera.SetPosition(Vector(0, 0, 0, 1));
    Camera.SetVelocity(Vector(0, 0, 10, 0));
    Camera.SetBreaking(4);
    Camera.SetDamping(0.25f);
    Step(0.5f);
    // 10 * 0.25^0.5 * (10 - 2)/10 = 4
    EXPECT_NEAR(Camera.Velocity.z, 4.0f, 1e-5);
    // The position moves with the velocity after braking: 4 * 0.5 = 2.
    EXPECT_NEAR(Camera.Position.z, 2.0f, 1e-5);
    EXPECT_EQ(Camera.Goal, Camera.Position);
    // Braking for 1 s takes away 4, no less than the speed that is left, so the velocity must stop
    // at zero and not turn round.
    Step(1.0f);
    EXPECT_EQ(Camera.Velocity, Vector::ZERO4);
}

TEST_F(QVRTSCameraSubcontrollerTest, ApplyAccelerationWithinLimits)
{
    // ApplyAcceleration uses the timer's last step, so no camera tick is needed; every push below
    // is multiplied by 0.1.
    gGame.SmoothGameTimer.Tick(0.1f);  // the last step: 0.1 s
    Camera.SetPosition(Vector(9, 0, 0, 1));
    Camera.SetMaxVelocity(100);
    Camera.SetVelocity(Vector(4, 0, 0, 0));
    const BoundingBox4 limits(Vector(-10, -10, -10, 0), Vector(9.5f, 10, 10, 0));
    // Stop point 9 + 4*4/20 = 9.8 lies beyond max x: the push outwards is dropped.
    Camera.ApplyAcceleration(Vector(10, 5, 0, 0), &limits);
    // Only the axis at its limit loses its push: y still gains 5 * 0.1 = 0.5.
    EXPECT_TRUE(VectorsNear(Camera.Velocity, Vector(4, 0.5f, 0, 0), 1e-6));
    EXPECT_EQ(Camera.DriveMode, RTSCAMERA_COAST);
    // Pushing back inside still works.
    Camera.ApplyAcceleration(Vector(-10, 0, 0, 0), &limits);
    EXPECT_TRUE(VectorsNear(Camera.Velocity, Vector(3, 0.5f, 0, 0), 1e-6));
    // Without limits, and capped by the speed limit.
    Camera.ApplyAcceleration(Vector(10, 0, 0, 0));
    EXPECT_TRUE(VectorsNear(Camera.Velocity, Vector(4, 0.5f, 0, 0), 1e-6));
    // Set directly, since SetMaxVelocity would let the limit sink only by braking. Even a push of
    // zero applies the cap, here to a speed of about 4.03.
    Camera.SpeedLimit = 2;
    Camera.ApplyAcceleration(Vector(0, 0, 0, 0));
    EXPECT_NEAR(Camera.Velocity.Length(), 2.0f, 1e-5);

    // Corrected for the time multiplier: the step counts in unscaled seconds.
    Camera.SpeedLimit = 100;
    Camera.SetVelocity(Vector(0, 0, 0, 0));
    Camera.SetCorrectForTimeMultiplier(true);
    // At double speed the step of 0.1 s counts as 0.05 s, so the push gives 10 * 0.05 = 0.5.
    gGame.FrameTimeScale = 2.0f;
    Camera.ApplyAcceleration(Vector(0, 0, 10, 0));
    EXPECT_NEAR(Camera.Velocity.z, 0.5f, 1e-6);
    // Undoing a scale of zero would mean dividing by zero.
    gGame.FrameTimeScale = 0.0f;  // time stopped: no non-finite velocity
    Camera.ApplyAcceleration(Vector(0, 0, 10, 0));
    EXPECT_TRUE(std::isfinite(Camera.Velocity.z));
}

TEST(QVBaseCameraSubcontroller, ReleaseDeletesTheObject)
{
    // Run under the address sanitizer: a leak or a double delete fails.
    QVBaseCameraSubcontroller* s = new QVRTSTargetCameraSubcontroller();
    s->Release();
}
