/*
 * Checks the matrices, movement and listener placement of two cameras, mostly against values
 * worked out independently with glm or by hand. A test sets a viewport and the camera's
 * parameters, then calls Submit or Apply, which hand the matrices to the fixture's recording
 * Services; the results are read from there and from the camera's own fields. Submit's argument
 * decides whether the matrices are recomputed, Apply's whether the sound listener is placed too.
 * The random comparisons use fixed seeds, so a failing iteration comes back on the next run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Core/MathTestSupport.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Framework/BaseCamera.h"
#include "Tests/Engine/Framework/CameraTestSupport.h"
#include "Engine/Framework/GameCameraController.h"
#include "Engine/UI/UIReferenceScreenSize.h"

using MathTest::MatricesNear;
using MathTest::VectorsNear;

namespace
{
// For projections and unit directions. Views and eye positions get 1e-4 instead, because their
// coordinates reach about 90, where neighbouring floats are already some 7.6e-6 apart.
constexpr double Tolerance = 2e-5;

// glm's matrices are column-major with m[column][row]; for the column-vector
// form of our row-vector matrices that is the same memory layout.
Matrix FromGlm(const glm::mat4& g)
{
    Matrix m;
    // Copied index for index, without a transpose: glm's translation column g[3] becomes the row
    // v[3], where our matrices keep theirs.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.v[r][c] = g[r][c];
    return m;
}

glm::vec3 ToGlm3(const Vector& v) { return glm::vec3(v.x, v.y, v.z); }
// The caller chooses w: 1 for a point, 0 for a direction.
Vector FromGlm3(const glm::vec3& v, float w) { return Vector(v.x, v.y, v.z, w); }

// The camera's own orientation as glm sees it: pitch about x first, then
// yaw about y (or about z with the global z up).
glm::mat4 GlmOrientation(float yaw, float pitch, bool zUp)
{
    const glm::mat4 pitchM = glm::rotate(glm::mat4(1.0f), glm::radians(pitch), glm::vec3(1, 0, 0));
    const glm::vec3 yawAxis = zUp ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // glm multiplies column vectors, so the right-hand factor acts first. With z up and both
    // angles at 90, pitch takes the forward axis (0, 0, 1) to (0, -1, 0), and yaw about z then
    // takes that to (1, 0, 0).
    return glm::rotate(glm::mat4(1.0f), glm::radians(yaw), yawAxis) * pitchM;
}

class TargetViewCameraTest : public CameraTest::CameraFixture
{
protected:
    TargetViewCamera Camera;
};

class GameCameraControllerCameraTest : public CameraTest::CameraFixture
{
protected:
    void TearDown() override
    {
        // The reference size is a global that one of the tests changes. Resetting it here also
        // covers a test that stops early at a failed ASSERT.
        UIReferenceScreenSize = {1280.0f, 720.0f};
        CameraTest::CameraFixture::TearDown();
    }
    GameCameraControllerCamera Camera;
};
}  // namespace

TEST_F(TargetViewCameraTest, DefaultsAndReflectedProperties)
{
    EXPECT_EQ(Camera.FOV, 60.0f);
    EXPECT_EQ(Camera.zNear, 0.01f);
    EXPECT_EQ(Camera.zFar, 1000.0f);
    EXPECT_EQ(Camera.Yaw, 0.0f);
    EXPECT_EQ(Camera.Pitch, 0.0f);
    EXPECT_FALSE(Camera.UseGlobalZUp);
    EXPECT_EQ(Camera.TargetPosition, Vector(0, 0, 0, 1));
    EXPECT_EQ(Camera.ViewDistance, 1.0f);
    EXPECT_EQ(Camera.View, Matrix::ONE);
    EXPECT_EQ(Camera.InvViewProjection, Matrix::ONE);
    // A new camera has an empty viewport, so a test that expects Submit to succeed has to set one
    // first.
    EXPECT_EQ(Camera.GetViewport().Width, 0u);
    EXPECT_EQ(Camera.BackgroundColor, Vector::ZERO4);

    const RTTIPropertyManager* m = Camera.GetPropertyManager();
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->GetClassName(), "TargetViewCamera");
    EXPECT_STREQ(m->GetParent()->GetClassName(), "YawPitchCamera");
    EXPECT_STREQ(m->GetParent()->GetParent()->GetClassName(), "BaseCamera");
    // Names are matched exactly, spaces and capitals included, and may be declared anywhere along
    // the three classes checked above.
    const char* names[] = {"Position", "Rotation", "FOV",    "zNear",           "zFar",
                           "Yaw",      "Pitch",    "UseGlobalZUp", "Target position", "View distance"};
    for (const char* name : names)
    {
        const RTTIProperty* p = m->FindPropertyInHierarchy(name);
        ASSERT_NE(p, nullptr) << name;
        EXPECT_EQ(p->GetFlags(), 0u) << name;
    }
    Camera.SetPropertyFromString("View distance", "7.5");
    EXPECT_EQ(Camera.ViewDistance, 7.5f);
}

// View = T(-target)*R*T(0, 0, d) must be the left-handed look-at from the eye
// d behind the target along the viewing direction.
TEST_F(TargetViewCameraTest, ViewAndProjectionAgreeWithGlm)
{
    MathTest::Random rnd(2160);
    // Set once, since it carries over between iterations; the 1280 by 720 here is the aspect
    // passed to glm below.
    Camera.SetViewport(0, 0, 1280, 720, 0, 1);
    for (int i = 0; i < 300; ++i)
    {
        const bool zUp = (i & 1) != 0;
        Camera.UseGlobalZUp = zUp;
        Camera.SetYawPitch(rnd.Uniform(-360, 360), rnd.Uniform(-89, 89));
        Camera.SetTargetPosition(rnd.Point(-50, 50));
        Camera.SetViewDistance(rnd.Uniform(0.5f, 40));
        Camera.SetFOV(rnd.Uniform(20, 100));
        Camera.SetClipPlanes(rnd.Uniform(0.01f, 1), rnd.Uniform(100, 2000));

        // Built from the angles the camera kept, not the ones passed in, so a limit applied by
        // SetYawPitch could not cause a mismatch here.
        const glm::mat4 orientation = GlmOrientation(Camera.Yaw, Camera.Pitch, zUp);
        const glm::vec3 forward = glm::vec3(orientation * glm::vec4(0, 0, 1, 0));
        // Taking up from the orientation keeps it perpendicular to the viewing direction; a fixed
        // world up would come close to parallel at pitches near 89 degrees and make lookAtLH
        // inaccurate.
        const glm::vec3 up = glm::vec3(orientation * glm::vec4(0, 1, 0, 0));
        const glm::vec3 target = ToGlm3(Camera.TargetPosition);
        const glm::vec3 eye = target - forward * Camera.ViewDistance;

        ASSERT_TRUE(Camera.Submit(true));
        EXPECT_TRUE(MatricesNear(Camera.View, FromGlm(glm::lookAtLH(eye, target, up)), 1e-4)) << i;
        // The LH_ZO form looks along +z and maps zNear to depth 0 and zFar to depth 1.
        const glm::mat4 projection =
            glm::perspectiveLH_ZO(glm::radians(Camera.FOV), 1280.0f / 720.0f, Camera.zNear, Camera.zFar);
        EXPECT_TRUE(MatricesNear(Camera.Projection, FromGlm(projection), Tolerance)) << i;
        // The renderer's inverse view is the camera's placement: the eye.
        EXPECT_TRUE(VectorsNear(Camera.InvView.v[3], FromGlm3(eye, 1.0f), 1e-4)) << i;
        EXPECT_TRUE(VectorsNear(Camera.GetViewDirection(), FromGlm3(forward, 0.0f), Tolerance)) << i;
    }
}

// There is no viewport and no Submit here: the viewing direction has to follow the angles at once.
TEST_F(TargetViewCameraTest, LookDirectionsOfYawAndPitch)
{
    struct Case
    {
        float Yaw, Pitch;
        bool ZUp;
        Vector Direction;
    };
    // Positive yaw turns from +z towards +x and positive pitch looks down. The last case shows the
    // order under z up: pitch first gives -y, which the yaw about z turns to +x; yawing first
    // would leave -y.
    const Case cases[] = {
        {0, 0, false, Vector(0, 0, 1, 0)},    {90, 0, false, Vector(1, 0, 0, 0)},
        {-90, 0, false, Vector(-1, 0, 0, 0)}, {180, 0, false, Vector(0, 0, -1, 0)},
        {0, 90, false, Vector(0, -1, 0, 0)},  {0, -90, false, Vector(0, 1, 0, 0)},
        {0, 90, true, Vector(0, -1, 0, 0)},   {90, 90, true, Vector(1, 0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        Camera.UseGlobalZUp = c.ZUp;
        Camera.SetYawPitch(c.Yaw, c.Pitch);
        EXPECT_TRUE(VectorsNear(Camera.GetViewDirection(), c.Direction, 1e-6)) << c.Yaw << " " << c.Pitch;
    }
}

// SetYawPitch stores yaw as given, while RotateLocal wraps it with its sign kept: 0 + 400 becomes
// 40, then 40 - 100 gives -60. Pitch is clamped to 90 either way unless the global z is up; then
// it is free when set and wrapped when rotated.
TEST_F(TargetViewCameraTest, YawAndPitchLimits)
{
    Camera.SetYawPitch(400, 120);
    EXPECT_EQ(Camera.Yaw, 400.0f);
    EXPECT_EQ(Camera.Pitch, 90.0f);

    Camera.SetYawPitch(0, 0);
    Camera.RotateLocal(400, 0);
    EXPECT_FLOAT_EQ(Camera.Yaw, 40.0f);
    Camera.RotateLocal(-100, -200);
    EXPECT_FLOAT_EQ(Camera.Yaw, -60.0f);
    EXPECT_EQ(Camera.Pitch, -90.0f);

    Camera.UseGlobalZUp = true;
    Camera.SetYawPitch(0, 120);
    EXPECT_EQ(Camera.Pitch, 120.0f);
    Camera.RotateLocal(0, 300);
    EXPECT_FLOAT_EQ(Camera.Pitch, 60.0f);  // fmod(420, 360)
}

TEST_F(TargetViewCameraTest, ViewDistanceNeverNegative)
{
    Camera.SetViewDistance(3);
    Camera.AlterViewDistance(2);
    EXPECT_EQ(Camera.ViewDistance, 5.0f);
    // 5 - 8 would be -3 and is held at 0, which puts the eye on the target.
    Camera.AlterViewDistance(-8);
    EXPECT_EQ(Camera.ViewDistance, 0.0f);
}

TEST_F(TargetViewCameraTest, MoveLocalUsesTheCameraAxes)
{
    Camera.SetYawPitch(90, 0);  // looking along +x: the camera's right is -z
    Camera.SetTargetPosition(Vector(1, 2, 3, 1));
    Camera.SetViewDistance(4);
    // MoveLocal shifts the target and updates Position without a Submit. One unit right takes the
    // target's z from 3 to 2; Position stays 4 behind along x, at 1 - 4 = -3.
    Camera.MoveLocal(Vector(1, 0, 0, 0));
    EXPECT_TRUE(VectorsNear(Camera.TargetPosition, Vector(1, 2, 2, 1), 1e-6));
    EXPECT_TRUE(VectorsNear(Camera.Position, Vector(-3, 2, 2, 1), 1e-6));
    Camera.MoveLocal(Vector(0, 0, 2, 0));  // forward
    EXPECT_TRUE(VectorsNear(Camera.TargetPosition, Vector(3, 2, 2, 1), 1e-6));
    EXPECT_TRUE(VectorsNear(Camera.Position, Vector(-1, 2, 2, 1), 1e-6));
}

// The eye is the fixed point here, so the target has to swing round it at the same distance of 10.
TEST_F(TargetViewCameraTest, RotateAroundEyeKeepsTheEye)
{
    Camera.SetViewport(0, 0, 640, 480, 0, 1);
    Camera.SetYawPitch(30, 20);
    Camera.SetTargetPosition(Vector(5, 1, -2, 1));
    Camera.SetViewDistance(10);
    // InvView is refreshed by a recomputing Submit, so one is needed before the eye is read, and
    // another after the rotation.
    Camera.Submit(true);
    const Vector eye = Camera.InvView.v[3];
    Camera.RotateAroundEye(45, -30);
    EXPECT_FLOAT_EQ(Camera.Yaw, 75.0f);
    EXPECT_FLOAT_EQ(Camera.Pitch, -10.0f);
    Camera.Submit(true);
    EXPECT_TRUE(VectorsNear(Camera.InvView.v[3], eye, 1e-5));
    EXPECT_NEAR(Camera.TargetPosition.Distance(eye), 10.0f, 1e-4);
}

TEST_F(TargetViewCameraTest, FocusFillsTheVerticalFieldOfView)
{
    const BoundingBox4 box(Vector(-1, -1, -1, 1), Vector(1, 1, 1, 1));
    Matrix m;
    m.LoadTranslation(10, 0, 0);
    // The matrix moves the box's centre to x = 10. The distance is half the box's diagonal,
    // sqrt(3), over the tangent of half the default 60 degree field of view.
    Camera.Focus(box, m);
    EXPECT_TRUE(VectorsNear(Camera.TargetPosition, Vector(10, 0, 0, 1), 1e-6));
    // sqrt(3) / tan(30 degrees) = 3.
    EXPECT_NEAR(Camera.ViewDistance, 3.0f, 1e-5);
}

TEST_F(TargetViewCameraTest, EmptyViewportSubmitsButIsInvalid)
{
    Camera.SetTargetPosition(Vector(0, 0, 5, 1));
    // With a viewport of 0 by 0 the camera is still sent to the renderer, but the call returns
    // false and the listener is left alone. The projection must stay finite although there is no
    // aspect to compute.
    EXPECT_FALSE(Camera.Apply(true));
    EXPECT_EQ(Services.SetCameraCalls, 1);
    EXPECT_EQ(Services.ListenerCalls, 0);
    EXPECT_EQ(Services.LastThird, Matrix::ONE);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_TRUE(std::isfinite(Camera.Projection.v[r][c]));

    // A zero height alone is enough to make the viewport invalid.
    Camera.SetViewport(0, 0, 800, 0, 0, 1);
    EXPECT_FALSE(Camera.Submit(true));
    Camera.SetViewport(0, 0, 800, 600, 0, 1);
    // False leaves the listener where it is, even though the viewport is now valid.
    EXPECT_TRUE(Camera.Apply(false));
    EXPECT_EQ(Services.ListenerCalls, 0);
    EXPECT_TRUE(Camera.Apply(true));
    // Two Apply calls, one Submit and this Apply: each sent the camera, including the two that
    // returned false.
    EXPECT_EQ(Services.SetCameraCalls, 4);
    EXPECT_EQ(Services.ListenerCalls, 1);
    EXPECT_EQ(Services.Listener, Camera.InvView);
    EXPECT_EQ(Services.LastView, Camera.View);

    Matrix product;
    product.Mul(Camera.InvView, Camera.View);
    EXPECT_TRUE(MatricesNear(product, Matrix::ONE, 1e-5));
    Matrix viewProjection;
    // The right-hand matrix acts first, so this is the view followed by the projection. The check
    // on its inverse is looser because the default clip planes, 0.01 and 1000, span a ratio of
    // 100000 and cost float precision.
    viewProjection.Mul(Camera.Projection, Camera.View);
    product.Mul(Camera.InvViewProjection, viewProjection);
    EXPECT_TRUE(MatricesNear(product, Matrix::ONE, 1e-3));
}

TEST_F(TargetViewCameraTest, SubmitWithoutRecomputeResendsTheSameMatrices)
{
    Camera.SetViewport(0, 0, 800, 600, 0, 1);
    Camera.Submit(true);
    const Matrix view = Camera.View;
    Camera.SetTargetPosition(Vector(9, 9, 9, 1));
    // The moved target must not show yet: without a recompute the camera sends the matrices it
    // already holds.
    Camera.Submit(false);
    EXPECT_EQ(Camera.View, view);
    EXPECT_EQ(Services.LastView, view);
}

TEST_F(TargetViewCameraTest, ClipPlanesGoToTheRenderer)
{
    Camera.SetViewport(0, 0, 800, 400, 0, 1);
    Camera.SetClipPlanes(0.5f, 300);
    EXPECT_EQ(Camera.zNear, 0.5f);
    EXPECT_EQ(Camera.zFar, 300.0f);
    // SetClipPlanes passes its values on without a Submit: near, far, the default field of view of
    // 60 and the aspect 800 / 400 = 2. The viewport is set first because the aspect comes from it.
    EXPECT_EQ(Services.ViewportParameters, (std::vector<float>{0.5f, 300, 60, 2}));
}

TEST_F(GameCameraControllerCameraTest, Defaults)
{
    EXPECT_EQ(Camera.Position, Vector(0, 0, 0, 1));
    EXPECT_EQ(Camera.Rotation, Quaternion());
    EXPECT_EQ(Camera.FOV, 50.0f);
    EXPECT_EQ(Camera.zNear, 10.0f);
    EXPECT_EQ(Camera.zFar, 1000.0f);
    EXPECT_EQ(Camera.Scale, Vector(1, 1, 1, 1));
    EXPECT_EQ(Camera.ProjectionOffsetMatrix, Matrix::ONE);
    EXPECT_EQ(Camera.ListenerAltitude, 0.0f);
    const RTTIPropertyManager* m = Camera.GetPropertyManager();
    EXPECT_STREQ(m->GetClassName(), "GameCameraControllerCamera");
    EXPECT_NE(m->FindProperty("Scale"), nullptr);
    // Scale is reflected but the projection offset is not, so the offset can't be set by property
    // name.
    EXPECT_EQ(m->FindProperty("ProjectionOffsetMatrix"), nullptr);
}

// View = inverse placement then scale; projection then offset.
TEST_F(GameCameraControllerCameraTest, ViewAndProjectionAgreeWithGlm)
{
    MathTest::Random rnd(2161);
    // None is narrower than the 1280 by 720 reference, so the field of view is not widened and
    // Camera.FOV can go to glm as it is.
    const unsigned sizes[][2] = {{1280, 720}, {1920, 1080}, {2400, 1000}};
    for (int i = 0; i < 300; ++i)
    {
        const unsigned* size = sizes[i % 3];
        Camera.SetViewport(0, 0, size[0], size[1], 0, 1);
        Camera.Position = rnd.Point(-100, 100);
        Camera.Rotation.SetAxisAlpha(rnd.Direction(-1, 1), rnd.Uniform(-180, 180));
        Camera.Scale = Vector(rnd.Uniform(0.5f, 2), rnd.Uniform(0.5f, 2), rnd.Uniform(0.5f, 2), 1);
        Camera.FOV = rnd.Uniform(20, 90);
        const Vector offset = rnd.Point(-0.5f, 0.5f);
        Camera.ProjectionOffsetMatrix.LoadTranslation(offset);
        ASSERT_TRUE(Camera.Submit(true));

        // glm's quaternion constructor takes w first.
        const glm::quat q(Camera.Rotation.w, Camera.Rotation.x, Camera.Rotation.y, Camera.Rotation.z);
        const glm::mat4 placement = glm::translate(glm::mat4(1.0f), ToGlm3(Camera.Position)) * glm::mat4_cast(q);
        // The scale is leftmost and so acts last, along the camera's own axes rather than the
        // world's.
        const glm::mat4 view = glm::scale(glm::mat4(1.0f), ToGlm3(Camera.Scale)) * glm::inverse(placement);
        EXPECT_TRUE(MatricesNear(Camera.View, FromGlm(view), 1e-4)) << i;

        const float aspect = float(size[0]) / float(size[1]);
        // The offset acts on the projected coordinates, so after the division by w it shifts the
        // whole picture by the same amount at any depth. 10 and 1000 are the camera's default clip
        // planes.
        const glm::mat4 projection = glm::translate(glm::mat4(1.0f), ToGlm3(offset)) *
                                     glm::perspectiveLH_ZO(glm::radians(Camera.FOV), aspect, 10.0f, 1000.0f);
        EXPECT_TRUE(MatricesNear(Camera.Projection, FromGlm(projection), Tolerance)) << i;
    }
}

// Below the reference aspect the tangent of half the vertical angle grows by reference aspect over
// actual aspect. At 1024 by 768 that is 1.778 / 1.333 = 1.333, which turns 50 degrees into about
// 63.7.
TEST_F(GameCameraControllerCameraTest, NarrowScreensWidenTheVerticalFieldOfView)
{
    const float fov = 50.0f;
    const double referenceAspect = 1280.0 / 720.0;
    const double halfTan = std::tan(fov * 0.5 * M_PI / 180.0);
    struct Case
    {
        unsigned Width, Height;
    };
    const Case cases[] = {{1024, 768}, {720, 1280}, {1000, 1000}};
    for (const Case& c : cases)
    {
        Camera.SetViewport(0, 0, c.Width, c.Height, 0, 1);
        Camera.Submit(true);
        const double aspect = double(c.Width) / c.Height;
        const double expected = 2.0 * std::atan(halfTan * referenceAspect / aspect) * 180.0 / M_PI;
        EXPECT_NEAR(Camera.GetEffectiveFOV(float(aspect)), expected, 1e-3);
        // The horizontal field of view is the one of the reference aspect.
        EXPECT_NEAR(Camera.Projection.v[0][0], 1.0 / (halfTan * referenceAspect), 1e-5) << c.Width;
        EXPECT_NEAR(Camera.Projection.v[1][1], 1.0 / std::tan(expected * 0.5 * M_PI / 180.0), 1e-4);
    }

    // As wide as the reference or wider: the field of view stays.
    for (unsigned width : {1280u, 1920u, 3000u})
    {
        Camera.SetViewport(0, 0, width, 720, 0, 1);
        Camera.Submit(true);
        EXPECT_NEAR(Camera.Projection.v[1][1], 1.0 / halfTan, 1e-5) << width;
    }

    // The rule reads the UI's reference size.
    UIReferenceScreenSize = {1024.0f, 768.0f};
    Camera.SetViewport(0, 0, 1024, 768, 0, 1);
    Camera.Submit(true);
    EXPECT_NEAR(Camera.Projection.v[1][1], 1.0 / halfTan, 1e-5);
}

// A rotation about y alone never looks down at the ground, so the ListenerAltitude of 25 has no
// effect and the listener gets the camera's own placement.
TEST_F(GameCameraControllerCameraTest, HorizontalViewKeepsTheListenerAtTheCamera)
{
    Camera.SetViewport(0, 0, 800, 600, 0, 1);
    Camera.Position = Vector(1, 2, 3, 1);
    Camera.Rotation.LoadYRotation(40);
    Camera.ListenerAltitude = 25;
    ASSERT_TRUE(Camera.Apply(true));
    EXPECT_EQ(Services.ListenerCalls, 1);
    EXPECT_EQ(Services.Listener, Camera.InvView);
}

// A camera looking down puts the listener on the ground below where it looks,
// ListenerAltitude high, looking straight down.
TEST_F(GameCameraControllerCameraTest, DownwardViewPlacesTheListenerOverTheGround)
{
    Camera.SetViewport(0, 0, 800, 600, 0, 1);
    Camera.ListenerAltitude = 25;
    struct Case
    {
        float Yaw, Pitch, Roll;
        Vector Position;
        Vector ListenerPosition;
        Vector Up;  // the listener's r1
    };
    // How far ahead a camera at height 10 sees the ground at y = 0: about 5.8 at 60 degrees of
    // pitch, 11.9 at 40 and 17.3 at 30.
    auto ground = [](float pitch) { return 10.0f / std::tan(pitch * float(M_PI) / 180.0f); };
    // At a pitch of 90 the flattened viewing direction would have no length, hence the camera's up
    // for steep views. A roll of 90 therefore turns the listener's up to -x at 60 degrees of pitch
    // but changes nothing at 40.
    const Case cases[] = {
        // Steep: the camera's own up, flattened (a rolled camera shows it).
        {0, 90, 0, Vector(5, 50, 7, 1), Vector(5, 25, 7, 1), Vector(0, 0, 1, 0)},
        {90, 90, 0, Vector(5, 50, 7, 1), Vector(5, 25, 7, 1), Vector(1, 0, 0, 0)},
        {0, 60, 0, Vector(0, 10, 0, 1), Vector(0, 25, ground(60), 1), Vector(0, 0, 1, 0)},
        {0, 60, 90, Vector(0, 10, 0, 1), Vector(0, 25, ground(60), 1), Vector(-1, 0, 0, 0)},
        // Shallow: the viewing direction, flattened.
        {0, 30, 0, Vector(0, 10, 0, 1), Vector(0, 25, ground(30), 1), Vector(0, 0, 1, 0)},
        {90, 30, 0, Vector(0, 10, 0, 1), Vector(ground(30), 25, 0, 1), Vector(1, 0, 0, 0)},
        {0, 40, 90, Vector(0, 10, 0, 1), Vector(0, 25, ground(40), 1), Vector(0, 0, 1, 0)},
    };
    for (const Case& c : cases)
    {
        Quaternion yaw, pitch, roll;
        yaw.LoadYRotation(c.Yaw);
        pitch.LoadXRotation(c.Pitch);
        roll.LoadZRotation(c.Roll);
        // Yaw times pitch times roll: the roll acts first, about the camera's own viewing axis, so
        // it changes up but not the viewing direction. Another order would break the expected
        // positions.
        Camera.Rotation.Mul(yaw, pitch);
        Camera.Rotation.Mul(roll);
        Camera.Position = c.Position;
        // Anything Apply reports on stderr fails the case, even if the matrices come out right.
        testing::internal::CaptureStderr();
        ASSERT_TRUE(Camera.Apply(true));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        const Matrix& l = Services.Listener;
        EXPECT_TRUE(VectorsNear(l.v[3], c.ListenerPosition, 1e-5)) << c.Yaw << " " << c.Pitch;
        EXPECT_TRUE(VectorsNear(l.v[1], c.Up, 1e-5)) << c.Yaw << " " << c.Pitch;
        EXPECT_EQ(l.v[2], Vector(0, -1, 0, 0));
        // The listener's right axis is up cross forward: an up of (0, 0, 1) with forward straight
        // down gives (1, 0, 0).
        EXPECT_TRUE(VectorsNear(l.v[0], Vector(c.Up.z, 0, -c.Up.x, 0), 1e-6));
    }
}
