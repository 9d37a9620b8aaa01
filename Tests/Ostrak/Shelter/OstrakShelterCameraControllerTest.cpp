/*
 * Checks how gOstrakShelterCameraController zooms, drags, focuses, scrolls and keeps its view
 * within a scene box, using fixed camera parameters so that expected values can be worked out by
 * hand. Both fixtures work on process-wide objects: they save the main parameters and the current
 * camera controller, put test ones in place, call Init, and undo this in TearDown. One fixture has
 * no scene, so motion and field of view are tested without bounds. The other builds a scene from a
 * limiter entity and passes the camera matrices to the renderer, because bounds depend on what the
 * view shows on the shelter plane.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Engine/Framework/GameCameraController.h"
#include "Engine/Framework/QVBaseCameraSubcontroller.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakCameraLimiterEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakShelterCameraController.h"
#include "Ostrak/Shelter/OstrakShelterGeometry.h"
#include "Tests/Engine/Framework/CameraTestSupport.h"
#include "Tests/Ostrak/Shelter/OstrakShelterTestSupport.h"

namespace
{

// The camera's main parameters, saved and restored around every test.
struct CameraParams
{
    // The order matters: Read and the two SetUp methods fill this aggregate by position, and
    // swapping two floats would still compile. Note that Max comes before Fov and Fov before Min,
    // and Vertical before Horizontal.
    float Near, Far, Height, Max, Fov, Min, LerpSpeed, Vertical, Horizontal, Damping, LookRange;
    Vector GamepadOffset;

    static CameraParams Read()
    {
        const OstrakMainParams& p = gOstrakMainParams;
        return {p.CameraNearPlane,      p.CameraFarPlane,
                p.CameraHeight,         p.CameraMaxFOV,
                p.CameraFOV,            p.CameraMinFOV,
                p.CameraZoomLerpSpeed,  p.VerticalCameraMoveSpeed,
                p.HorizontalCameraMoveSpeed, p.CameraDamping,
                p.GamepadCameraLookRange, p.GamepadCameraOffset};
    }
    void Write() const
    {
        OstrakMainParams& p = gOstrakMainParams;
        p.CameraNearPlane = Near;
        p.CameraFarPlane = Far;
        p.CameraHeight = Height;
        p.CameraMaxFOV = Max;
        p.CameraFOV = Fov;
        p.CameraMinFOV = Min;
        p.CameraZoomLerpSpeed = LerpSpeed;
        p.VerticalCameraMoveSpeed = Vertical;
        p.HorizontalCameraMoveSpeed = Horizontal;
        p.CameraDamping = Damping;
        p.GamepadCameraLookRange = LookRange;
        p.GamepadCameraOffset = GamepadOffset;
    }
};

class OstrakShelterCameraControllerTest : public CameraTest::CameraFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first here and last in TearDown, so the engine state it prepares
        // encloses everything done in between.
        CameraTest::CameraFixture::SetUp();
        Saved = CameraParams::Read();
        // By position: near 1, far 500, height 40, field of view 50 at most, 40 to start and 30 at
        // least, lerp speed 10, vertical speed 3, horizontal speed 4, damping 0.9, look range 2.
        // They must be written before Init, which derives the zoom and the view from them.
        CameraParams{1.0f, 500.0f, 40.0f, 50.0f, 40.0f, 30.0f, 10.0f, 3.0f, 4.0f, 0.9f, 2.0f, Vector(0, 0, 0, 0)}.Write();
        SavedController = gGame.CameraController;
        Camera = std::make_unique<GameCameraController>(800, 600);
        Camera->SetBackgroundColor(Vector(0.2f, 0.3f, 0.4f, 1.0f));
        // The controller finds its subcontroller through this pointer, so the camera has to be
        // installed before Init and before GetSubcontroller.
        gGame.CameraController = Camera.get();
        gOstrakShelterCameraController.Init();
        gOstrakShelterCameraController.RestoreZoomLerpSpeed();
        // An earlier test may have left the edge push on (the first step of
        // a game clears it the same way).
        gOstrakShelterCameraController.ConstrainToSceneBounds(gOstrakShelterCameraController.GetTargetFOV());
        Sub = gOstrakShelterCameraController.GetSubcontroller();
        // A fatal failure in SetUp makes the framework skip the test body, so the tests can use
        // Sub without checking it.
        ASSERT_NE(Sub, nullptr);
    }
    void TearDown() override
    {
        // Reset runs while gGame still points at the test camera. The old pointer is put back
        // before the camera is destroyed, so gGame never refers to a dead object.
        gOstrakShelterCameraController.Reset();
        gGame.CameraController = SavedController;
        Camera.reset();
        Saved.Write();
        CameraTest::CameraFixture::TearDown();
    }

    // Runs the camera's own motion and the controller's step, dt seconds.
    void Step(float dt)
    {
        gGame.GameTimer.Tick(dt);
        // TickAt takes an absolute time, hence the step is added to the current system time, while
        // the game timers take the step itself.
        gEngineTimer.TickAt(gEngineTimer.GetSystemTime() + CameraTest::Seconds(dt), false);
        gGame.SmoothGameTimer.Tick(dt);
        gGame.SubStepIndex = 0;
        Camera->Update();
        gOstrakShelterCameraController.Tick();
    }

    CameraParams Saved{};
    GameCameraController* SavedController = nullptr;
    std::unique_ptr<GameCameraController> Camera;
    QVRTSCameraSubcontroller* Sub = nullptr;
};

TEST_F(OstrakShelterCameraControllerTest, InitSetsUpTheViewFromTheMainParameters)
{
    OstrakShelterCameraController& c = gOstrakShelterCameraController;
    EXPECT_FLOAT_EQ(c.GetZoom(), 0.5f);  // (50 - 40) / (50 - 30)
    EXPECT_EQ(Camera->GetCurrentSubcontroller(), Sub);
    EXPECT_EQ(Sub->GetKind(), CAMERASUBCONTROLLER_RTS);
    EXPECT_FLOAT_EQ(Sub->GetFOV(), 40.0f);
    EXPECT_FLOAT_EQ(c.GetTargetFOV(), 40.0f);
    EXPECT_EQ(Sub->GetGlobalOffset(), Vector(0.0f, 40.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(Sub->Damping, 0.9f);
    EXPECT_FLOAT_EQ(Camera->GetSoundListenerAltitude(), 10.0f);
    // Init keeps the colour set in SetUp but turns its alpha from 1 to 0.
    EXPECT_EQ(Camera->GetBackgroundColor(), Vector(0.2f, 0.3f, 0.4f, 0.0f));
    EXPECT_FALSE(c.GetIsLocked());
    EXPECT_FALSE(c.GetIsFocusAnimating());

    // A second game's camera controller does not hold the old subcontroller.
    GameCameraController other(800, 600);
    gGame.CameraController = &other;
    EXPECT_EQ(c.GetSubcontroller(), nullptr);
    // Both calls must cope with having no subcontroller; reaching the next line is the whole
    // check.
    c.Tick();
    c.MoveBy(Vector(1, 0, 0, 0));
    // The local camera dies at the end of this body, before TearDown runs, so the pointer must
    // leave it now.
    gGame.CameraController = Camera.get();
}

TEST_F(OstrakShelterCameraControllerTest, FieldOfViewEasesTowardItsTarget)
{
    OstrakShelterCameraController& c = gOstrakShelterCameraController;
    Sub->SetFOV(60.0f);
    // Here k is 0.98, so the first tick gives 40 * 0.02 + 60 * 0.98 = 59.6. The timer is not
    // advanced again, so the second tick uses the same step and blends from 59.6.
    gGame.GameTimer.Tick(0.1f);  // k = 0.98 ^ (0.1 * 10)
    c.Tick();
    EXPECT_NEAR(Sub->GetFOV(), 59.6f, 1e-4f);
    c.Tick();
    EXPECT_NEAR(Sub->GetFOV(), 40.0f * 0.02f + 59.6f * 0.98f, 1e-4f);
}

TEST_F(OstrakShelterCameraControllerTest, ZoomFollowsTheFactorOfThePreviousCallAndNothingWhileLocked)
{
    OstrakShelterCameraController& c = gOstrakShelterCameraController;
    c.SetZoom(true, 0.8f);
    EXPECT_FLOAT_EQ(c.GetZoom(), 0.8f);
    // 50 * 0.2 + 30 * 0.8 = 34. Unlike ZoomBy, which is checked below through the target alone,
    // SetZoom changes the subcontroller's field of view at once, without a tick.
    EXPECT_FLOAT_EQ(Sub->GetFOV(), 34.0f);

    c.ZoomBy(0.5f);
    // 0.8 + 0.5 is cut to 1. The target is computed from the factor held before the call, so it
    // takes a second ZoomBy to reach 30.
    EXPECT_FLOAT_EQ(c.GetZoom(), 1.0f);
    EXPECT_FLOAT_EQ(c.GetTargetFOV(), 34.0f);  // still the factor 0.8
    c.ZoomBy(0.5f);
    EXPECT_FLOAT_EQ(c.GetTargetFOV(), 30.0f);
    c.ZoomBy(-5.0f);
    // The lower limit for ZoomBy is 0.1, not 0.
    EXPECT_FLOAT_EQ(c.GetZoom(), 0.1f);

    // Unclamped factors (cutscenes) and the lock.
    c.SetZoom(false, 1.1f);
    EXPECT_FLOAT_EQ(c.GetZoom(), 1.1f);
    // This comes to 28, below the minimum of 30, as the factor goes past 1.
    EXPECT_FLOAT_EQ(c.GetTargetFOV(), 50.0f * -0.1f + 30.0f * 1.1f);
    c.Lock(true);
    c.SetZoom(true, 0.2f);
    c.ZoomBy(-0.5f);
    EXPECT_FLOAT_EQ(c.GetZoom(), 1.1f);
    // Reset lifts the lock and goes back to the starting zoom, with the field of view set directly
    // rather than eased.
    c.Reset();
    EXPECT_FALSE(c.GetIsLocked());
    EXPECT_FLOAT_EQ(c.GetZoom(), 0.5f);
    EXPECT_FLOAT_EQ(Sub->GetFOV(), 40.0f);
}

TEST_F(OstrakShelterCameraControllerTest, DragsAndTimedFocus)
{
    OstrakShelterCameraController& c = gOstrakShelterCameraController;
    c.SetPosition(Vector(1, 0, 2, 1));
    // The length is about 10.4, so the drag is refused and the mode stays at coasting. The next
    // one has length 5 and sets a goal relative to the position: (1 + 3, 0, 2 - 4).
    c.MoveBy(Vector(6, 0, 8.5f, 0));  // longer than 10
    EXPECT_EQ(Sub->GetDriveMode(), RTSCAMERA_COAST);
    c.MoveBy(Vector(3, 0, -4, 0));
    EXPECT_EQ(Sub->GetDriveMode(), RTSCAMERA_APPROACH);
    EXPECT_EQ(Sub->GetGoal(), Vector(4, 0, -2, 1));

    // A timed focus blocks drags, scrolls and the edge pushes until it ends.
    c.SetPosition(Vector(0, 0, 0, 1));
    c.FocusOnPoint(Vector(5, 7, 6, 1), 1.0f);
    EXPECT_TRUE(c.GetIsFocusAnimating());
    EXPECT_EQ(Sub->GetDriveMode(), RTSCAMERA_TIMEDMOVE);
    c.MoveBy(Vector(1, 0, 0, 0));
    c.ScrollLeft();
    EXPECT_EQ(Sub->GetDriveMode(), RTSCAMERA_TIMEDMOVE);
    // The argument is 40 away from the target, yet a running focus makes the call return false.
    EXPECT_FALSE(c.ConstrainToSceneBounds(0.0f));
    // The move should take about ten steps; the cap of 15 turns a focus that never ends into a
    // failed expectation instead of a hang.
    for (int i = 0; i < 15 && c.GetIsFocusAnimating(); ++i)
        Step(0.1f);
    EXPECT_FALSE(c.GetIsFocusAnimating());
    EXPECT_NEAR(c.GetPosition().x, 5.0f, 1e-4f);
    EXPECT_NEAR(c.GetPosition().y, 0.0f, 1e-4f);  // the camera keeps its height
    EXPECT_NEAR(c.GetPosition().z, 6.0f, 1e-4f);

    // Without a scene every scroll sets its velocity.
    c.ScrollUp();
    EXPECT_EQ(Sub->GetVelocity(), Vector(0, 0, 3, 1));
    c.ScrollRight();
    // A scroll replaces the velocity instead of adding to it, so the 3 along z from ScrollUp is
    // gone.
    EXPECT_EQ(Sub->GetVelocity(), Vector(4, 0, 0, 1));

    // An instant focus ends a running one.
    c.FocusOnPoint(Vector(0, 0, 0, 1), 2.0f);
    // A duration of 0 places the camera immediately, which is why no Step is needed before the
    // position is read.
    c.FocusOnPoint(Vector(-3, 0, 1, 1), 0.0f);
    EXPECT_FALSE(c.GetIsFocusAnimating());
    EXPECT_EQ(c.GetPosition(), Vector(-3, 0, 1, 1));
}

// Hands the camera on to the renderer, as the game's services do.
class RendererServices : public CameraTest::RecordingServices
{
public:
    void SetCamera(const Matrix& view, const Matrix& projection, const Matrix& third, Matrix& outInvView,
                   Matrix& outInvViewProjection) override
    {
        CameraTest::RecordingServices::SetCamera(view, projection, third, outInvView, outInvViewProjection);
        gBrenilRenderer.SetCamera(view, projection, third);
    }
};

class OstrakShelterCameraSceneTest : public ShelterTest::UnitCellFixture
{
protected:
    void SetUp() override
    {
        // A fatal assertion in the base SetUp only returns from that method; the macro makes this
        // one stop as well.
        ASSERT_NO_FATAL_FAILURE(UnitCellFixture::SetUp());
        CameraServices::Install(&Services);
        // RendererServices writes to the global renderer, so its camera is saved here and restored
        // in TearDown.
        SavedRendererCamera = gBrenilRenderer.GetGameCamera();
        Saved = CameraParams::Read();
        CameraParams{1.0f, 500.0f, 40.0f, 50.0f, 40.0f, 30.0f, 10.0f, 3.0f, 4.0f, 0.9f, 2.0f, Vector(1, 0, 0, 0)}.Write();
        SavedController = gGame.CameraController;
        Camera = std::make_unique<GameCameraController>(800, 600);
        gGame.CameraController = Camera.get();
        gOstrakShelterCameraController.Init();
        gOstrakShelterCameraController.ConstrainToSceneBounds(gOstrakShelterCameraController.GetTargetFOV());
    }
    void TearDown() override
    {
        gOstrakShelterCameraController.Reset();
        gGame.CameraController = SavedController;
        Camera.reset();
        Saved.Write();
        gBrenilRenderer.RestoreGameCamera(SavedRendererCamera);
        // Services is a member of this fixture, so it is uninstalled before the fixture goes away.
        CameraServices::Install(nullptr);
        UnitCellFixture::TearDown();
    }
    // A scene whose box is the limiter's, x and z within +-halfSize.
    void MakeScene(float halfSize)
    {
        Entity* limiter = gEntityManager.CreateEntity(&LimiterTemplate, nullptr, Matrix::ONE, 0);
        // The box has to be set before InitLevel, which sets up the scene with the limiter already
        // in place.
        limiter->SetLocalBoundingBox(BoundingBox4(Vector(-halfSize, -1, -halfSize, 1), Vector(halfSize, 1, halfSize, 1)));
        OstrakScene::Create(NameString(), NameString())->InitLevel();
    }

    RendererServices Services;
    GameCameraState SavedRendererCamera;
    OstrakCameraLimiterTemplate LimiterTemplate;
    CameraParams Saved{};
    GameCameraController* SavedController = nullptr;
    std::unique_ptr<GameCameraController> Camera;
};

TEST_F(OstrakShelterCameraSceneTest, FocusOnAnEntityStaysInsideTheSceneBox)
{
    MakeScene(60.0f);
    OstrakShelterCameraController& c = gOstrakShelterCameraController;
    QVRTSCameraSubcontroller* sub = c.GetSubcontroller();
    ASSERT_NE(sub, nullptr);
    sub->SetPosition(Vector(0, 0, 0, 1));
    Camera->Update();
    // The corners below are unprojected with the renderer's camera, so the current view has to be
    // submitted first.
    Camera->Submit(true);
    const Vector a = UnprojectToShelterPlane(Vector(1, 1, 0, 1), 0.0f);
    const Vector b = UnprojectToShelterPlane(Vector(0, 0, 0, 1), 0.0f);
    const float halfWidth = (a.x - b.x) * 0.5f, halfHeight = (a.z - b.z) * 0.5f;
    ASSERT_GT(halfWidth, 1.0f);
    // With a half width below 60 the view fits across the box, and the range from -60 + halfWidth
    // to 60 - halfWidth is not empty.
    ASSERT_LT(halfWidth, 60.0f);

    Entity* target = gEntityManager.CreateEntity(&LimiterTemplate, nullptr, Matrix::ONE, 0);
    struct Case
    {
        Vector Position, Offset, Expected;
    };
    // The second case gives x = 2 + 1 + 0.5 * 2 = 4 and z = 3 - 1 * 2 = 1. In the third, x = 101
    // and z = -100 are pulled in until the view's edge meets the box. The target's height of 5
    // does not reach the goal.
    const Case cases[] = {
        // gamepad offset (1, 0, 0) plus offset x look range 2
        {Vector(2, 5, 3, 1), Vector(0, 0, 0, 0), Vector(3, 0, 3, 1)},
        {Vector(2, 5, 3, 1), Vector(0.5f, 0, -1, 0), Vector(4, 0, 1, 1)},
        {Vector(100, 0, -100, 1), Vector(0, 0, 0, 0), Vector(60 - halfWidth, 0, -60 + halfHeight, 1)},
    };
    for (const Case& test : cases)
    {
        target->SetGlobalPosition(test.Position);
        c.FocusOnEntity(target, test.Offset);
        EXPECT_EQ(c.GetFocusEntity(), target);
        EXPECT_EQ(sub->GetGoal(), test.Expected) << test.Position.ToString();
    }

    // A view wider than the scene: the lower bound wins.
    OstrakScene::Destroy();
    MakeScene(2.0f);
    target->SetGlobalPosition(Vector(100, 0, 100, 1));
    c.FocusOnEntity(target);
    // The range is inverted here: its upper end, 2 - halfWidth, lies below its lower end, -2 +
    // halfWidth. Clamping must therefore apply the lower end last.
    EXPECT_FLOAT_EQ(sub->GetGoal().x, -2.0f + halfWidth);
    EXPECT_FLOAT_EQ(sub->GetGoal().z, -2.0f + halfHeight);
}

TEST_F(OstrakShelterCameraSceneTest, EdgesPushTheViewWhileTheZoomMoves)
{
    MakeScene(2.0f);  // every edge in view
    OstrakShelterCameraController& c = gOstrakShelterCameraController;
    QVRTSCameraSubcontroller* sub = c.GetSubcontroller();
    sub->SetPosition(Vector(0, 0, 0, 1));
    Camera->Update();
    Camera->Submit(true);

    // Close to the target: no push.
    EXPECT_TRUE(c.ConstrainToSceneBounds(c.GetTargetFOV() + 4.0f));
    EXPECT_FALSE(c.GetIsPushingFromEdges());
    // Far from it: the last edge of each axis wins, and drags stop.
    EXPECT_TRUE(c.ConstrainToSceneBounds(c.GetTargetFOV() + 10.0f));
    EXPECT_TRUE(c.GetIsPushingFromEdges());
    // Opposite edges ask for opposite pushes; they are not summed, and the negative direction
    // remains on both axes, at horizontal speed 4 and vertical speed 3.
    EXPECT_EQ(sub->GetVelocity(), Vector(-4, 0, -3, 1));
    c.MoveBy(Vector(1, 0, 0, 0));
    EXPECT_EQ(sub->GetDriveMode(), RTSCAMERA_COAST);

    // Scrolls toward an edge in view set nothing; drags are taken back.
    sub->SetVelocity(Vector(0, 0, 0, 1));
    // A difference of 0 ends the push. The velocity was zeroed beforehand, so any scroll that got
    // through would show.
    c.ConstrainToSceneBounds(c.GetTargetFOV());
    c.ScrollUp();
    c.ScrollLeft();
    EXPECT_EQ(sub->GetVelocity(), Vector(0, 0, 0, 1));
    c.MoveBy(Vector(1, 0, -1, 0));
    // Unbounded, the goal would be (1, 0, -1); with the edges in view both components return to
    // the current position.
    EXPECT_EQ(sub->GetGoal(), Vector(0, 0, 0, 1));
}

}  // namespace

// The fixture's unnamed namespace belongs to this translation unit, so the class can still be
// named here.
TEST_F(OstrakShelterCameraSceneTest, MadeCurrentTheViewStartsInsideTheSceneBox)
{
    OstrakShelterCameraController& c = gOstrakShelterCameraController;
    QVRTSCameraSubcontroller* sub = c.GetSubcontroller();
    ASSERT_NE(sub, nullptr);
    // A limiter away from the origin, x in [16, 24] and z in [-44, -36].
    Entity* limiter = gEntityManager.CreateEntity(&LimiterTemplate, nullptr, Matrix::ONE, 0);
    limiter->SetLocalBoundingBox(BoundingBox4(Vector(-4, -1, -4, 1), Vector(4, 1, 4, 1)));
    limiter->SetGlobalPosition(Vector(20, 0, -40, 1));
    OstrakScene::Create(NameString(), NameString())->InitLevel();

    sub->SetPosition(Vector(0, 0, 0, 1));
    c.MakeCurrent();
    // From outside, the view goes to the centre of the box, not to its nearest point, which would
    // be (16, 0, -36).
    EXPECT_EQ(sub->GetPosition(), Vector(20, 0, -40, 1));
    // Inside the box the view stays where it is.
    sub->SetPosition(Vector(17, 0, -37, 1));
    c.MakeCurrent();
    EXPECT_EQ(sub->GetPosition(), Vector(17, 0, -37, 1));
}
