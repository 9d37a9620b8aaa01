/*
 * Exercises a camera controller that follows one of several subcontrollers, blends between them
 * and adds a shake on top. The tests set the global game, gameplay and engine clocks by hand, call
 * Update, and compare the resulting camera values with numbers worked out independently. Calls
 * that leave the controller, such as vibration requests and viewport parameters, are read back
 * from the fixture's Services records. A clock has to be set before a blend or shake is started,
 * because progress is measured from the time of that start.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Core/MathTestSupport.h"
#include "Tests/Engine/Framework/CameraTestSupport.h"
#include "Engine/Framework/GameCameraController.h"
#include "Engine/Framework/QVBaseCameraSubcontroller.h"

using MathTest::VectorsNear;

namespace
{
// Turns the four quaternion components into a Vector, so that VectorsNear can compare the engine's
// quaternions and glm's in the same way.
Vector AsVector(const Quaternion& q) { return Vector(q.x, q.y, q.z, q.w); }
Vector AsVector(const glm::quat& q) { return Vector(q.x, q.y, q.z, q.w); }

// A quaternion and its negation describe the same rotation, so b is accepted with either sign.
// Comparing the components alone would reject a correct result that came out negated.
testing::AssertionResult SameRotation(const Quaternion& a, const Quaternion& b, double tolerance)
{
    const Vector va = AsVector(a), vb = AsVector(b);
    if (VectorsNear(va, vb, tolerance) || VectorsNear(va, -vb, tolerance))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << va.ToString() << " vs " << vb.ToString();
}

// Gives each test a fresh 800 by 600 controller on top of the shared camera fixture. A and B are
// plain observers: the controller owns the subcontrollers, so both pointers go stale when it is
// replaced or destroyed.
class GameCameraControllerTest : public CameraTest::CameraFixture
{
protected:
    void SetUp() override
    {
        CameraTest::CameraFixture::SetUp();
        Controller.reset(new GameCameraController(800, 600));
    }
    void TearDown() override
    {
        // The gameplay timer is global. A failed ASSERT while a test has it paused leaves the test
        // early, and without this line the next tests would run with gameplay paused.
        gGame.GameplayTimer.Pause(false);
        // The controller leaves Services.Cameras when it is destroyed, so it has to go before the
        // base fixture is torn down.
        Controller.reset();
        CameraTest::CameraFixture::TearDown();
    }

    // Two subcontrollers: A (FOV 30) current, B the blend target.
    void SetUpBlend(float time, uint32_t flags)
    {
        A = Controller->AddNewSubcontroller(CAMERASUBCONTROLLER_BASE);
        B = Controller->AddNewSubcontroller(CAMERASUBCONTROLLER_BASE);
        A->SetFOV(30);
        A->SetPosition(Vector(0, 0, 0, 1));
        // The w of both the position and the offset is 0, so B's final position is (11, 21, 31,
        // 0), while A's position has w = 1. The tests see w = 1 during the blend and w = 0 once it
        // has ended.
        B->SetPosition(Vector(10, 20, 30, 0));
        B->SetGlobalOffset(Vector(1, 1, 1, 0));
        Quaternion turn;
        turn.LoadYRotation(90);
        B->SetRotation(turn);
        B->SetProjectionOffset(Vector(0.2f, -0.4f, 0, 0));
        B->SetShakeFactor(3);
        // All clocks stand at 100 s before the blend starts, so whichever clock the flags choose,
        // the blend begins at 100 s.
        SetAllClocks(100.0);
        // Time 0 makes A current at once. Without a current subcontroller the timed switch to B
        // below would be immediate too, and there would be no blend to test.
        Controller->SetCurrentSubcontroller(A, 0, 0);
        Controller->Update();
        Controller->SetCurrentSubcontroller(B, time, flags);
    }

    std::unique_ptr<GameCameraController> Controller;
    QVBaseCameraSubcontroller* A = nullptr;
    QVBaseCameraSubcontroller* B = nullptr;
};
}  // namespace

TEST_F(GameCameraControllerTest, ConstructionAndDestruction)
{
    const CameraViewport& v = Controller->GetViewport();
    EXPECT_EQ(v.X, 0u);
    EXPECT_EQ(v.Width, 800u);
    EXPECT_EQ(v.Height, 600u);
    EXPECT_EQ(v.MinZ, 0.0f);
    EXPECT_EQ(v.MaxZ, 1.0f);
    EXPECT_EQ(Controller->GetBackgroundColor(), Vector(0.2745098f, 0.2745098f, 0.2745098f, 1));
    EXPECT_EQ(Controller->ListenerAltitude, 100.0f);
    EXPECT_EQ(Controller->GetSoundListenerAltitude(), 100.0f);
    EXPECT_EQ(Controller->GetCameraPosition(), Vector(0, 0, 0, 1));
    EXPECT_EQ(Controller->GetCameraFOV(), 30.0f);
    // A duration of -1 means that no shake or blend has been started. A shake that was reset or
    // has run out reads 0 instead.
    EXPECT_EQ(Controller->GetShake().Duration, -1.0f);
    EXPECT_EQ(Controller->GetBlend().Duration, -1.0f);
    EXPECT_EQ(Controller->GetCurrentSubcontroller(), nullptr);
    // The constructor registers the controller with the services and the destructor removes it
    // again, as the end of this test shows.
    ASSERT_EQ(Services.Cameras.size(), 1u);
    EXPECT_EQ(Services.Cameras[0], Controller.get());

    // The subcontrollers go with the controller (the sanitizer sees any leak).
    Controller->AddNewSubcontroller(CAMERASUBCONTROLLER_RTS);
    Controller->SetCurrentSubcontroller(Controller->AddNewSubcontroller(CAMERASUBCONTROLLER_BASE), 0, 0);
    Controller.reset();
    EXPECT_TRUE(Services.Cameras.empty());
}

TEST_F(GameCameraControllerTest, AddAndDeleteSubcontrollers)
{
    QVBaseCameraSubcontroller* s0 = Controller->AddNewSubcontroller(CAMERASUBCONTROLLER_BASE);
    QVBaseCameraSubcontroller* s1 = Controller->AddNewSubcontroller(CAMERASUBCONTROLLER_RTS);
    QVBaseCameraSubcontroller* s2 = Controller->AddNewSubcontroller(CAMERASUBCONTROLLER_RTSTARGET);
    ASSERT_TRUE(s0 && s1 && s2);
    EXPECT_EQ(s0->GetKind(), 0);
    EXPECT_EQ(s1->GetKind(), 1);
    EXPECT_EQ(s2->GetKind(), 2);
    // Kinds outside 0 to 2 give a null pointer and add nothing to the list, whose size is still 3
    // below.
    EXPECT_EQ(Controller->AddNewSubcontroller(3), nullptr);
    EXPECT_EQ(Controller->AddNewSubcontroller(-1), nullptr);
    EXPECT_EQ(Controller->GetSubcontrollers().Size(), 3);

    Controller->SetCurrentSubcontroller(s1, 0, 0);
    EXPECT_FALSE(Controller->DeleteSubcontroller(nullptr));
    EXPECT_FALSE(Controller->DeleteSubcontroller(s1));  // the current one stays
    EXPECT_EQ(Controller->GetCurrentSubcontroller(), s1);
    // Each controller has its own list. A subcontroller of another controller is refused here and
    // stays in the list it came from.
    GameCameraController other(10, 10);
    QVBaseCameraSubcontroller* foreign = other.AddNewSubcontroller(CAMERASUBCONTROLLER_BASE);
    EXPECT_FALSE(Controller->DeleteSubcontroller(foreign));
    EXPECT_EQ(other.GetSubcontrollers().Size(), 1);

    EXPECT_TRUE(Controller->DeleteSubcontroller(s0));
    ASSERT_EQ(Controller->GetSubcontrollers().Size(), 2);
    // The remaining entries keep their order and move up to close the gap.
    EXPECT_EQ(Controller->GetSubcontrollers()[0], s1);
    EXPECT_EQ(Controller->GetSubcontrollers()[1], s2);
    EXPECT_FALSE(Controller->DeleteSubcontroller(s0));  // no longer listed
}

TEST_F(GameCameraControllerTest, SwitchingAtOnce)
{
    QVBaseCameraSubcontroller* a = Controller->AddNewSubcontroller(CAMERASUBCONTROLLER_BASE);
    QVBaseCameraSubcontroller* b = Controller->AddNewSubcontroller(CAMERASUBCONTROLLER_BASE);
    a->SetPosition(Vector(1, 2, 3, 1));
    b->SetPosition(Vector(4, 5, 6, 1));
    b->SetGlobalOffset(Vector(0, 10, 0, 0));
    b->SetFOV(70);
    b->SetShakeFactor(0.5f);

    // No current subcontroller: even a timed switch is immediate.
    EXPECT_TRUE(Controller->SetCurrentSubcontroller(a, 0.5f, GCCF_SINE));
    EXPECT_EQ(Controller->GetCurrentSubcontroller(), a);
    EXPECT_EQ(Controller->GetBlend().Duration, -1.0f);
    EXPECT_EQ(Controller->GetCameraPosition(), Vector(1, 2, 3, 1));
    // 50 is the field of view a new subcontroller starts with. The controller's own value before
    // anything is followed is 30.
    EXPECT_EQ(Controller->GetCameraFOV(), 50.0f);

    // Time 0 switches at once with another one current.
    EXPECT_TRUE(Controller->SetCurrentSubcontroller(b, 0, 0));
    EXPECT_EQ(Controller->GetCurrentSubcontroller(), b);
    // The camera position is the subcontroller's position plus its global offset: 5 + 10 = 15 in
    // y.
    EXPECT_EQ(Controller->GetCameraPosition(), Vector(4, 15, 6, 1));
    EXPECT_EQ(Controller->GetCameraFOV(), 70.0f);
    EXPECT_EQ(Controller->GetShakeFactor(), 0.5f);

    // Reselecting the current one: a timed call changes nothing, time 0 copies again.
    b->SetPosition(Vector(7, 7, 7, 1));
    EXPECT_TRUE(Controller->SetCurrentSubcontroller(b, 1.0f, 0));
    EXPECT_EQ(Controller->GetBlend().Duration, -1.0f);
    EXPECT_EQ(Controller->GetCameraPosition(), Vector(4, 15, 6, 1));
    EXPECT_TRUE(Controller->SetCurrentSubcontroller(b, 0, 0));
    EXPECT_EQ(Controller->GetCameraPosition(), Vector(7, 17, 7, 1));

    // Unlisted or none: nothing happens, still true.
    GameCameraController other(10, 10);
    QVBaseCameraSubcontroller* foreign = other.AddNewSubcontroller(CAMERASUBCONTROLLER_BASE);
    EXPECT_TRUE(Controller->SetCurrentSubcontroller(foreign, 0, 0));
    EXPECT_TRUE(Controller->SetCurrentSubcontroller(nullptr, 0, 0));
    EXPECT_EQ(Controller->GetCurrentSubcontroller(), b);

    // The update hands the values to the camera.
    Controller->Update();
    EXPECT_EQ(Controller->Position, Vector(7, 17, 7, 1));
    EXPECT_EQ(Controller->FOV, 70.0f);
}

// Blend from A (FOV 30 at the origin) to B (FOV 50 at (11, 21, 31)) over 2 s:
// every blended value follows g of the curve at fraction f.
TEST_F(GameCameraControllerTest, BlendCurvesAtFractionsOfTheirTime)
{
    struct Case
    {
        uint32_t Flags;
        double G[3];  // at f = 0.25, 0.5, 0.75
    };
    // The numbers for flag 4 agree with the sine curve taken at f squared: for f = 0.5 that is (1
    // - cos(pi * 0.25)) / 2 = 0.14644661. Values 5 and 7 fall back to linear, and the last case
    // also shows that a clock bit does not disturb the choice of curve.
    const Case cases[] = {
        {GCCF_LINEAR, {0.25, 0.5, 0.75}},
        {GCCF_HALFSINE, {0.38268343, 0.70710678, 0.92387953}},
        {GCCF_INVHALFSINE, {0.07612047, 0.29289322, 0.61731657}},
        {GCCF_SINE, {0.14644661, 0.5, 0.85355339}},
        {4, {0.00960736, 0.14644661, 0.59754516}},
        {5, {0.25, 0.5, 0.75}},
        {7 | GCCF_SYSTEMTIME, {0.25, 0.5, 0.75}},
    };
    const double fractions[3] = {0.25, 0.5, 0.75};
    for (const Case& c : cases)
    {
        SetUpBlend(2.0f, c.Flags);
        for (int i = 0; i < 3; ++i)
        {
            const double g = c.G[i];
            EXPECT_NEAR(GameCameraController::EvaluateCurve(c.Flags, float(fractions[i])), g, 1e-6);
            // The blend began at 100 s and lasts 2 s, so f = 0.25 is reached at 100.5 s.
            SetAllClocks(100.0 + 2.0 * fractions[i]);
            Controller->Update();
            // With the sine curve at f = 0.25, g is 0.14644661 and the field of view is 30 + 20 *
            // 0.14644661 = 32.93.
            EXPECT_NEAR(Controller->GetCameraFOV(), 30 + 20 * g, 1e-4) << c.Flags << " " << fractions[i];
            EXPECT_TRUE(VectorsNear(Controller->GetCameraPosition(), Vector(11 * g, 21 * g, 31 * g, 1), 1e-5));
            EXPECT_TRUE(VectorsNear(Controller->GetProjectionOffset(), Vector(0.2f * g, -0.4f * g, 0, 0), 1e-5));
            // A keeps the default shake factor of 1 and B has 3, which gives the span of 2.
            EXPECT_NEAR(Controller->GetShakeFactor(), 1 + 2 * g, 1e-5);
            // Both ends turn about the same axis, from 0 to 90 degrees, so the blended rotation is
            // a turn about Y by the matching share of the angle.
            Quaternion expected;
            expected.LoadYRotation(float(90 * g));
            EXPECT_TRUE(SameRotation(Controller->GetCameraRotation(), expected, 1e-5));
            EXPECT_EQ(Controller->FOV, Controller->GetCameraFOV());
        }
        // Once the time is up the blend ends on B's values.
        SetAllClocks(102.0);
        Controller->Update();
        EXPECT_EQ(Controller->GetBlend().Duration, -1.0f);
        EXPECT_EQ(Controller->GetCameraFOV(), 50.0f);
        EXPECT_EQ(Controller->GetCameraPosition(), Vector(11, 21, 31, 0));
        // The current subcontroller cannot be deleted, so A has to take over before B is removed.
        // The switch to null afterwards changes nothing and A stays current until the next
        // SetUpBlend replaces it.
        Controller->SetCurrentSubcontroller(A, 0, 0);
        Controller->DeleteSubcontroller(B);
        Controller->SetCurrentSubcontroller(nullptr, 0, 0);
    }
}

TEST_F(GameCameraControllerTest, BlendStartsFromWhereTheCameraWas)
{
    SetUpBlend(1.0f, GCCF_LINEAR);
    // The blend stores the values it starts from, while the subcontroller it leads to is already
    // the current one. What the camera shows in between is worked out from these two.
    const GameCameraBlend& blend = Controller->GetBlend();
    EXPECT_EQ(blend.Duration, 1.0f);
    EXPECT_EQ(blend.FOV, 30.0f);
    EXPECT_EQ(blend.ShakeFactor, 1.0f);
    EXPECT_EQ(blend.Position, Vector(0, 0, 0, 1));
    EXPECT_EQ(Controller->GetCurrentSubcontroller(), B);
    // Until the next update the camera stays where it was.
    EXPECT_EQ(Controller->GetCameraFOV(), 30.0f);
}

// The clock of a blend is chosen by flags & 0x30.
TEST_F(GameCameraControllerTest, BlendClocks)
{
    struct Case
    {
        uint32_t Flags;
        int Clock;  // 0 smooth game, 1 smooth gameplay, 2 engine system time
    };
    // Setting both clock bits does not combine them: the choice falls back to the smooth game
    // timer, as with neither bit.
    const Case cases[] = {{0, 0}, {GCCF_GAMEPLAYTIME, 1}, {GCCF_SYSTEMTIME, 2}, {GCCF_GAMEPLAYTIME | GCCF_SYSTEMTIME, 0}};
    for (const Case& c : cases)
    {
        // Moves one clock at a time while the other two stay at 100 s, so a blend that reads the
        // wrong clock shows up in either direction.
        for (int advanced = 0; advanced < 3; ++advanced)
        {
            // A new controller for each combination keeps a half-finished blend from carrying
            // over. SetUpBlend then fills in A and B again and puts all clocks back to 100 s.
            Controller.reset(new GameCameraController(800, 600));
            SetUpBlend(2.0f, c.Flags);
            const Time later = CameraTest::Seconds(101.0);
            if (advanced == 0)
                gGame.SmoothGameTimer.ResetTime(later);
            else if (advanced == 1)
                gGame.SmoothGameplayTimer.ResetTime(later);
            else
                gEngineTimer.ResetAt(later);
            Controller->Update();
            // One second of a 2 s blend is half of it, so the field of view is 30 + 20 * 0.5 = 40
            // when the right clock moved, and still 30 otherwise.
            const float expected = advanced == c.Clock ? 40.0f : 30.0f;
            EXPECT_NEAR(Controller->GetCameraFOV(), expected, 1e-4) << c.Flags << " " << advanced;
        }
    }
}

TEST_F(GameCameraControllerTest, ShakeStartsOnlyWhenNoneRuns)
{
    EXPECT_FALSE(Controller->StartCameraShakeEffect(0, 1, 1, 1, 1, 1, 0));
    EXPECT_FALSE(Controller->StartCameraShakeEffect(-1, 1, 1, 1, 1, 1, 0));
    // The arguments are duration, amplitude x, amplitude y, frequency x, frequency y, amplitude z
    // and flags. The different numbers make a mix-up visible in the checks below.
    EXPECT_TRUE(Controller->StartCameraShakeEffect(1, 2, 3, 4, 5, 6, GCCF_SYSTEMTIME));
    // A running shake is not replaced. The refused call must not overwrite any of its values
    // either, which the following checks confirm.
    EXPECT_FALSE(Controller->StartCameraShakeEffect(9, 9, 9, 9, 9, 9, 0));
    const GameCameraShake& shake = Controller->GetShake();
    EXPECT_EQ(shake.Duration, 1.0f);
    EXPECT_EQ(shake.AmplitudeX, 2.0f);
    EXPECT_EQ(shake.AmplitudeY, 3.0f);
    EXPECT_EQ(shake.FrequencyX, 4.0f);
    EXPECT_EQ(shake.FrequencyY, 5.0f);
    EXPECT_EQ(shake.AmplitudeZ, 6.0f);
    EXPECT_EQ(shake.Flags, uint32_t(GCCF_SYSTEMTIME));

    // The reset also sends one vibration request of zero strength, so the pad does not keep on
    // shaking, and it makes room for the next start.
    Controller->ResetCameraShakeEffect();
    EXPECT_EQ(shake.Duration, 0.0f);
    ASSERT_EQ(Services.Vibrations.size(), 1u);
    EXPECT_EQ(Services.Vibrations[0].Controller, 256u);
    EXPECT_EQ(Services.Vibrations[0].Left, 0.0f);
    EXPECT_TRUE(Controller->StartCameraShakeEffect(9, 9, 9, 9, 9, 9, 0));
    EXPECT_EQ(shake.Duration, 9.0f);
}

// Amplitudes 2 and 3 degrees at 1 and 2 cycles a second over 1 s; the
// constant envelope keeps the full amplitude, the half sine rises and falls.
TEST_F(GameCameraControllerTest, ShakeOffsetsAndEnvelope)
{
    struct Case
    {
        uint32_t Flags;
        double T;
    };
    const Case cases[] = {{GCCF_CONSTANTSHAKE, 0.25}, {0, 0.25}, {GCCF_CONSTANTSHAKE, 0.6},
                          {0, 0.6},                   {GCCF_CONSTANTSHAKE, 0.95}, {0, 0.95}};
    for (const Case& c : cases)
    {
        // Every case ends before its 1 s is over, so the shake is still running and would refuse
        // the next start without this reset.
        Controller->ResetCameraShakeEffect();
        SetAllClocks(50.0);
        ASSERT_TRUE(Controller->StartCameraShakeEffect(1.0f, 2, 3, 1, 2, 0.5f, c.Flags | GCCF_GAMEPLAYTIME));
        gGame.SmoothGameplayTimer.ResetTime(CameraTest::Seconds(50.0 + c.T));
        Controller->Update();
        // At T = 0.25 the half sine is sin(45 degrees) = 0.7071. With sx = 1 and sy = 0 the x
        // offset is then 2 * 0.7071 = 1.414 instead of the full 2, and the z offset is 0.3536
        // instead of 0.5.
        const double envelope = (c.Flags & GCCF_CONSTANTSHAKE) ? 1.0 : std::sin(M_PI * c.T);
        const double sx = std::sin(2 * M_PI * 1 * c.T), sy = std::sin(2 * M_PI * 2 * c.T);
        const GameCameraShake& shake = Controller->GetShake();
        EXPECT_NEAR(shake.OffsetX, 2 * sx * envelope, 1e-5) << c.Flags << " " << c.T;
        EXPECT_NEAR(shake.OffsetY, 3 * sy * envelope, 1e-5) << c.Flags << " " << c.T;
        EXPECT_NEAR(shake.OffsetZ, 0.5 * (sx + sy) * envelope, 1e-5) << c.Flags << " " << c.T;
    }
}

TEST_F(GameCameraControllerTest, ShakeTurnsTheCameraAndEnds)
{
    QVBaseCameraSubcontroller* s = Controller->AddNewSubcontroller(CAMERASUBCONTROLLER_BASE);
    s->SetShakeFactor(2);
    Controller->SetCurrentSubcontroller(s, 0, 0);
    SetAllClocks(10.0);
    ASSERT_TRUE(Controller->StartCameraShakeEffect(1.0f, 2, 3, 1, 1.5f, 0.5f, GCCF_CONSTANTSHAKE));
    // After 0.1 s the offsets are about 2 * sin(36 degrees) = 1.176 in x, 3 * sin(54 degrees) =
    // 2.427 in y and 0.5 * (0.588 + 0.809) = 0.698 in z.
    gGame.SmoothGameTimer.ResetTime(CameraTest::Seconds(10.1));
    Controller->Update();
    const GameCameraShake& shake = Controller->GetShake();
    // With a zero offset the rotation check below could pass on a camera that never shook.
    ASSERT_NE(shake.OffsetX, 0.0f);
    // Rotation = followed rotation * Y(offsetY * factor) * X(offsetX * factor).
    const glm::quat expected = glm::angleAxis(glm::radians(shake.OffsetY * 2), glm::vec3(0, 1, 0)) *
                               glm::angleAxis(glm::radians(shake.OffsetX * 2), glm::vec3(1, 0, 0));
    EXPECT_TRUE(VectorsNear(AsVector(Controller->Rotation), AsVector(expected), 1e-6));
    // The shake goes into the camera's Rotation only. The followed rotation stays as it was, so
    // the offsets of one frame do not feed into the next.
    EXPECT_EQ(Controller->GetCameraRotation(), Quaternion());

    // The renderer's camera scale is the shake factor times the z offset.
    Controller->SendShakeScale();
    ASSERT_EQ(Services.CameraScales.size(), 1u);
    EXPECT_FLOAT_EQ(Services.CameraScales[0], 2 * shake.OffsetZ);

    // The controller vibrates with the x and y offsets while gameplay runs.
    ASSERT_FALSE(Services.Vibrations.empty());
    EXPECT_EQ(Services.Vibrations.back().Controller, 256u);
    // The offsets swing to both sides of zero, but a vibration strength cannot be negative, hence
    // the absolute values.
    EXPECT_EQ(Services.Vibrations.back().Left, std::fabs(shake.OffsetX));
    EXPECT_EQ(Services.Vibrations.back().Right, std::fabs(shake.OffsetY));

    // Paused gameplay: one zero-strength request, then silence.
    gGame.GameplayTimer.Pause(true);
    const size_t before = Services.Vibrations.size();
    // Two updates tell a single request from one that is repeated every frame: only the first may
    // add to the list.
    Controller->Update();
    Controller->Update();
    ASSERT_EQ(Services.Vibrations.size(), before + 1);
    EXPECT_EQ(Services.Vibrations.back().Left, 0.0f);
    EXPECT_EQ(Services.Vibrations.back().Right, 0.0f);
    gGame.GameplayTimer.Pause(false);
    Controller->Update();
    EXPECT_EQ(Services.Vibrations.size(), before + 2);
    EXPECT_NE(Services.Vibrations.back().Left, 0.0f);

    // Past its duration the shake ends and the camera is level again.
    gGame.SmoothGameTimer.ResetTime(CameraTest::Seconds(11.01));
    Controller->Update();
    EXPECT_EQ(shake.Duration, 0.0f);
    EXPECT_EQ(shake.OffsetX, 0.0f);
    EXPECT_EQ(shake.OffsetZ, 0.0f);
    EXPECT_EQ(Controller->Rotation, Quaternion());
    EXPECT_EQ(Services.Vibrations.back().Left, 0.0f);
}

TEST_F(GameCameraControllerTest, ShakeWithoutSubcontrollerDoesNotBuildUp)
{
    SetAllClocks(10.0);
    ASSERT_TRUE(Controller->StartCameraShakeEffect(1.0f, 5, 5, 1, 1, 0, GCCF_CONSTANTSHAKE));
    Controller->SetSoundListenerAltitude(1);  // any state change in between
    gGame.SmoothGameTimer.ResetTime(CameraTest::Seconds(10.2));
    Controller->Update();
    const Quaternion first = Controller->Rotation;
    // The clock has not moved since the first update, so the offsets are the same. If the shake
    // were multiplied onto the rotation already shaken, the second update would turn the camera
    // further.
    Controller->Update();
    EXPECT_EQ(Controller->Rotation, first);
    EXPECT_EQ(Controller->GetCameraRotation(), Quaternion());
}

TEST_F(GameCameraControllerTest, UpdateHandsOnTheProjectionOffset)
{
    QVBaseCameraSubcontroller* s = Controller->AddNewSubcontroller(CAMERASUBCONTROLLER_BASE);
    s->SetPosition(Vector(0, 5, 0, 1));
    s->SetProjectionOffset(Vector(0.25f, -0.5f, 0, 0));
    Controller->SetCurrentSubcontroller(s, 0, 0);
    Controller->Update();
    Matrix translation;
    translation.LoadTranslation(0.25f, -0.5f, 0);
    EXPECT_EQ(Controller->ProjectionOffsetMatrix, translation);
    ASSERT_TRUE(Controller->Apply(false));
    // A point straight ahead lands off centre by the offset.
    Vector p(0, 5, 100, 1);
    Matrix viewProjection;
    viewProjection.Mul(Controller->Projection, Controller->View);
    p.TransformHomogen(viewProjection);
    EXPECT_NEAR(p.x, 0.25f, 1e-5);
    EXPECT_NEAR(p.y, -0.5f, 1e-5);
}

// Against clip space: inside when 0 <= z <= w, |x| <= w and |y| <= w.
TEST_F(GameCameraControllerTest, PointsInsideTheFrustum)
{
    QVBaseCameraSubcontroller* s = Controller->AddNewSubcontroller(CAMERASUBCONTROLLER_BASE);
    s->SetPosition(Vector(3, 4, 5, 1));
    s->SetRotation(20, 10, 35);
    s->SetFOV(60);
    Controller->SetCurrentSubcontroller(s, 0, 0);
    Controller->Update();
    Controller->SetClipPlanes(10, 1000);
    ASSERT_TRUE(Controller->Apply(false));

    Matrix viewProjection;
    viewProjection.Mul(Controller->Projection, Controller->View);
    MathTest::Random rnd(2163);
    int inside = 0;
    for (int i = 0; i < 2000; ++i)
    {
        const Vector p = rnd.Point(-800, 800);
        const Vector clip = viewProjection.RowTimes(p);
        // The clip bounds grow with w, so the margin does as well. Points within a thousandth of a
        // boundary are neither in nor out and are skipped, because rounding may put them on either
        // side.
        const float margin = 1e-3f * std::fabs(clip.w);
        const bool in = clip.z >= margin && clip.z <= clip.w - margin && std::fabs(clip.x) <= clip.w - margin &&
                        std::fabs(clip.y) <= clip.w - margin;
        const bool out = clip.z < -margin || clip.z > clip.w + margin || std::fabs(clip.x) > clip.w + margin ||
                         std::fabs(clip.y) > clip.w + margin;
        if (in)
        {
            ++inside;
            EXPECT_TRUE(Controller->IsPointInsideFrustum(p)) << p.ToString();
        }
        else if (out)
        {
            EXPECT_FALSE(Controller->IsPointInsideFrustum(p)) << p.ToString();
        }
    }
    // Keeps the loop from passing without having tested enough points that are really inside.
    EXPECT_GT(inside, 20);

    // Straight ahead, before the near plane and beyond the far plane.
    const Vector forward = s->GetRotation().GetZAxis();
    // The clip planes are at 10 and 1000, so distances of 100, 5 and 2000 lie between them, before
    // the near one and beyond the far one. The forward vector is added with w = 0 to keep the
    // point's w at 1.
    EXPECT_TRUE(Controller->IsPointInsideFrustum(Vector(3, 4, 5, 1) + Vector(forward.x, forward.y, forward.z, 0) * 100));
    EXPECT_FALSE(Controller->IsPointInsideFrustum(Vector(3, 4, 5, 1) + Vector(forward.x, forward.y, forward.z, 0) * 5));
    EXPECT_FALSE(Controller->IsPointInsideFrustum(Vector(3, 4, 5, 1) + Vector(forward.x, forward.y, forward.z, 0) * 2000));
}

TEST_F(GameCameraControllerTest, SettingsOfTheRenderAndSound)
{
    Controller->SetSoundListenerAltitude(10);
    EXPECT_EQ(Controller->GetSoundListenerAltitude(), 10.0f);
    EXPECT_EQ(Controller->ListenerAltitude, 10.0f);
    Controller->SetResolution(1024, 768);
    EXPECT_EQ(Controller->GetViewport().Width, 1024u);
    EXPECT_EQ(Controller->GetViewport().Height, 768u);
    EXPECT_EQ(Controller->GetViewport().MaxZ, 1.0f);
    Controller->SetClipPlanes(5, 500);
    // The aspect ratio comes from the resolution set just before: 1024 / 768 = 1.3333, no longer
    // the 800 / 600 of the constructor's viewport.
    EXPECT_EQ(Services.ViewportParameters, (std::vector<float>{5, 500, 50, 1024.0f / 768.0f}));
    ASSERT_TRUE(Controller->Apply(true));
    // Comparing addresses shows that the getter hands out the camera's own matrix and not a copy.
    EXPECT_EQ(&Controller->GetCameraViewMatrix(), &Controller->View);
    EXPECT_EQ(Controller->GetCameraInvViewMatrix(), Services.Listener);  // level camera
}
