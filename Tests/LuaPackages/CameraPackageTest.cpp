// The camera package through the real Lua 5.1 interpreter and the generated
// tolua++ bindings: the yaw-and-pitch limits, the target camera's focus and
// distance, subcontrollers made and deleted through the controller, curve
// blends against Python's math.sin formulas, and the shake on the view.
#include <gtest/gtest.h>

#include <tolua++.h>

#include <string>

#include "Engine/Framework/BaseCamera.h"
#include "Engine/Framework/GameCameraController.h"
#include "Engine/Framework/QVBaseCameraSubcontroller.h"
#include "Tests/Engine/Framework/CameraTestSupport.h"
#include "Tests/LuaPackages/LuaPackageTestSupport.h"

namespace
{
// Drives a camera controller from Lua and checks its state from C++. Before each test the fixture
// starts the Lua host, installs recording services, sets the clocks to 100 seconds and publishes a
// new controller to scripts as the global cc. Scripts create subcontrollers and start blends or
// shakes through cc; the test then sets the clocks by hand and calls Update, and Apply where the
// view matrix matters, before it reads results. C++ owns the controller, while cameras made in Lua
// belong to Lua or, when made with new, to whoever deletes them.
class CameraPackageTest : public LuaPackageTest
{
protected:
    void SetUp() override
    {
        // The base class comes first because the push below needs its Lua state.
        LuaPackageTest::SetUp();
        CameraServices::Install(&Services);
        SetAllClocks(100.0);
        Controller = new GameCameraController(800, 600);
        // This push gives Lua no ownership, so the collector leaves the controller alone and the
        // fixture has to delete it.
        tolua_pushusertype(L(), Controller, "GameCameraController");
        lua_setglobal(L(), "cc");
    }
    void TearDown() override
    {
        // The order runs against that of SetUp: the Lua side goes first, while the controller its
        // scripts refer to still exists, and the services are removed last, after the controller
        // is gone. The timers are global and outlive the fixture, so they are reset for the tests
        // that follow.
        LuaPackageTest::TearDown();
        delete Controller;
        gGame.SmoothGameTimer.Reset();
        gGame.SmoothGameplayTimer.Reset();
        gEngineTimer.ResetAt(Time(0));
        CameraServices::Install(nullptr);
    }
    // All three clocks get the same second, so a blend gives the same result whichever clock its
    // curve flags choose.
    static void SetAllClocks(double seconds)
    {
        gGame.SmoothGameTimer.ResetTime(CameraTest::Seconds(seconds));
        gGame.SmoothGameplayTimer.ResetTime(CameraTest::Seconds(seconds));
        gEngineTimer.ResetAt(CameraTest::Seconds(seconds));
    }
    template <typename T>
    T* Global(const char* name)
    {
        // Returns the C++ object behind a Lua global, or null when the global is not userdata. The
        // class is not checked, so T must match what the script stored. The pointer stays usable
        // after the pop because the global still refers to the object; once a script reassigns it,
        // a Lua-owned object may be collected.
        lua_getglobal(L(), name);
        T* value = static_cast<T*>(tolua_tousertype(L(), -1, nullptr));
        lua_pop(L(), 1);
        return value;
    }

    // Installed by address, so this object must stay in place until TearDown installs null.
    CameraTest::RecordingServices Services;
    GameCameraController* Controller = nullptr;
};
}  // namespace

TEST_F(CameraPackageTest, ConstantsAndClassBases)
{
    // The curve shapes are small numbers and the clock choices are separate bits, so a script can
    // add them: GCCF_SINE + GCCF_SYSTEMTIME is 3 + 32 = 35.
    const struct
    {
        const char* Name;
        double Value;
    } constants[] = {
        {"CAMERASUBCONTROLLER_BASE", 0}, {"CAMERASUBCONTROLLER_RTS", 1}, {"CAMERASUBCONTROLLER_RTSTARGET", 2},
        {"GCCF_LINEAR", 0},  {"GCCF_HALFSINE", 1}, {"GCCF_INVHALFSINE", 2},
        {"GCCF_SINE", 3},    {"GCCF_GAMEPLAYTIME", 16}, {"GCCF_SYSTEMTIME", 32},
    };
    for (const auto& c : constants)
        EXPECT_EQ(Number(c.Name), c.Value) << c.Name;
    // The engine's private curve and shake bits stay out of scripts.
    EXPECT_EQ(Type("GCCF_SQUAREDSINE"), "nil");
    EXPECT_EQ(Type("GCCF_CONSTANTSHAKE"), "nil");
    // A target camera answers the functions of both its bases.
    MustRun("t = TargetViewCamera:new_local() t:RotateLocal(10, 0) t:SetBackgroundColor(Vector:Instance(1, 0, 0, 1)) "
            "m = t:GetViewMatrix() u = TargetViewCamera()");
    EXPECT_EQ(Type("m"), "userdata");
    EXPECT_EQ(Type("u"), "userdata");
    EXPECT_EQ(Global<TargetViewCamera>("t")->GetBackgroundColor(), Vector(1, 0, 0, 1));
    EXPECT_EQ(Type("TargetViewCamera.SetRotation"), "nil");
    const struct
    {
        const char* Class;
        const char* Base;  // "" for none
    } bases[] = {
        {"BaseCamera", ""},
        {"YawPitchCamera", "BaseCamera"},
        {"TargetViewCamera", "YawPitchCamera"},
        {"QVBaseCameraSubcontroller", ""},
        {"QVRTSCameraSubcontroller", "QVBaseCameraSubcontroller"},
        {"GameCameraController", ""},
    };
    // The chunk searches the registry for the name under which the parent metatable is stored. It
    // skips the const twin that tolua++ registers beside a class, and the common root, so a class
    // without a base leaves the empty text.
    for (const auto& b : bases)
    {
        // tolua++ chains a class's metatable to its base's (a class without
        // one to its common root).
        MustRun(std::string("local r = debug.getregistry() local mt = r['") + b.Class + "'] "
                "base = '' registered = mt ~= nil if mt then for name, t in pairs(r) do "
                "if type(name) == 'string' and t == getmetatable(mt) and not name:find('^const ') "
                "and name ~= 'tolua_commonclass' then base = name end end end");
        EXPECT_TRUE(Bool("registered")) << b.Class;
        EXPECT_EQ(String("base"), b.Base) << b.Class;
    }
    // With no Lua class registered for this kind, a script receives nil when it creates one, as
    // the test of the kinds shows.
    EXPECT_EQ(Type("debug.getregistry()['QVRTSTargetCameraSubcontroller']"), "nil");
}

TEST_F(CameraPackageTest, YawPitchAndViewDistanceLimits)
{
    // Each chunk runs on a fresh camera, so values it does not touch keep the defaults 0, 0 and 1.
    // RotateLocal wraps the yaw (370 becomes 10) but SetYawPitch stores it as given (400 stays
    // 400). Both hold the pitch within -90 to 90. The distance stops at 0: 2 - 5 gives 0, not -3.
    const struct
    {
        const char* Chunk;
        float Yaw, Pitch, Distance;
    } cases[] = {
        {"t:RotateLocal(0, 100)", 0, 90, 1},
        {"t:RotateLocal(370, -30)", 10, -30, 1},
        {"t:SetYawPitch(400, -120)", 400, -90, 1},
        {"t:SetYawPitch(-20, 45)", -20, 45, 1},
        {"t:SetViewDistance(2) t:AlterViewDistance(-5)", 0, 0, 0},
        {"t:SetViewDistance(2) t:AlterViewDistance(1.5)", 0, 0, 3.5f},
    };
    for (const auto& c : cases)
    {
        MustRun(std::string("t = TargetViewCamera:new_local() ") + c.Chunk);
        const TargetViewCamera* t = Global<TargetViewCamera>("t");
        ASSERT_NE(t, nullptr) << c.Chunk;
        EXPECT_EQ(t->Yaw, c.Yaw) << c.Chunk;
        EXPECT_EQ(t->Pitch, c.Pitch) << c.Chunk;
        EXPECT_EQ(t->ViewDistance, c.Distance) << c.Chunk;
    }
    // The defaults of a new camera.
    MustRun("t = TargetViewCamera:new()");
    TargetViewCamera* t = Global<TargetViewCamera>("t");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->FOV, 60.0f);
    EXPECT_EQ(t->zNear, 0.01f);
    EXPECT_EQ(t->zFar, 1000.0f);
    EXPECT_EQ(t->TargetPosition, Vector(0, 0, 0, 1));
    EXPECT_EQ(t->ViewDistance, 1.0f);
    delete t;  // `new` leaves the camera to the script
}

TEST_F(CameraPackageTest, FocusFramesTheBoxAndTargetIsAReference)
{
    // The box's centre (1, 0, -1) and maximum (3, 2, 1) through m (a quarter
    // turn about y, then (10, 5, 0)) give (9, 5, -1) and (11, 7, -3).
    // Python: math.dist((9,5,-1),(11,7,-3)) / math.tan(math.radians(30)) = 6.0
    MustRun("t = TargetViewCamera:new_local() p = t:GetTargetPosition() "
            "m = Matrix:Instance(Vector:Instance(0, 0, -1, 0), Vector:Instance(0, 1, 0, 0), "
            "Vector:Instance(1, 0, 0, 0), Vector:Instance(10, 5, 0, 1)) "
            "t:Focus(BoundingBox4:Instance(Vector:Instance(-1, -2, -3, 1), Vector:Instance(3, 2, 1, 1)), m)");
    // The matrix is given row by row with the translation last, and points multiply from the left.
    // The centre (1, 0, -1) becomes 1 * (0, 0, -1) - 1 * (1, 0, 0) + (10, 5, 0) = (9, 5, -1).
    const TargetViewCamera* t = Global<TargetViewCamera>("t");
    ASSERT_NE(t, nullptr);
    // The 30 degrees are half of the default field of view of 60. The distance from centre to
    // corner is the square root of 12, about 3.4641, and divided by tan 30, about 0.57735, it
    // gives 6.
    EXPECT_NEAR(t->ViewDistance, 6.0f, 1e-5f);
    // The getter handed out a reference: it reads the focused target.
    EXPECT_NEAR(Number("p.x"), 9.0, 1e-5);
    // The script fetched p before it called Focus, so a copy would still hold the old target at
    // the origin.
    EXPECT_NEAR(Number("p.y"), 5.0, 1e-5);
    EXPECT_NEAR(Number("p.z"), -1.0, 1e-5);
}

TEST_F(CameraPackageTest, SubcontrollersByKind)
{
    MustRun("a = cc:AddNewSubcontroller(CAMERASUBCONTROLLER_BASE) b = cc:AddNewSubcontroller(CAMERASUBCONTROLLER_RTS) "
            "c = cc:AddNewSubcontroller(CAMERASUBCONTROLLER_RTSTARGET) d = cc:AddNewSubcontroller(3)");
    EXPECT_EQ(String("tolua.type(a)"), "QVBaseCameraSubcontroller");
    EXPECT_EQ(String("tolua.type(b)"), "QVRTSCameraSubcontroller");
    // The target-keeping kind is made and listed but has no script class.
    EXPECT_EQ(Type("c"), "nil");
    EXPECT_EQ(Type("d"), "nil");
    // Three and not four: the unknown kind 3 is refused and adds nothing, while the target-keeping
    // one counts although its script value is nil. A nil result alone therefore does not tell a
    // script that nothing was made.
    ASSERT_EQ(Controller->GetSubcontrollers().Size(), 3);
    EXPECT_EQ(Controller->GetSubcontrollers()[2]->GetKind(), CAMERASUBCONTROLLER_RTSTARGET);

    // Values by reference and by value; both rotation forms.
    MustRun("a:SetPosition(Vector:Instance(1, 2, 3, 1)) pos = a:GetPosition() a:SetFOV(35) a:SetShakeFactor(2) "
            "a:SetGlobalOffset(Vector:Instance(0, 1, 0, 0)) a:SetProjectionOffset(Vector:Instance(0.5, 0, 0, 0)) "
            "a:SetRotation(0, 0, 90) fov = a:GetFOV() shake = a:GetShakeFactor()");
    // The list keeps the order of creation, so index 0 is the script's a, and index 1 further down
    // is its b.
    const QVBaseCameraSubcontroller* a = Controller->GetSubcontrollers()[0];
    // In the form with three angles the last one turns about y. Half of 90 degrees is 45, and its
    // sine and cosine are both 0.7071.
    EXPECT_NEAR(a->GetRotation().w, 0.70710678, 1e-6);  // a quarter turn about y
    EXPECT_NEAR(a->GetRotation().y, 0.70710678, 1e-6);
    MustRun("q = a:GetRotation() a:SetRotation(Quaternion:Instance(0.6, 0, 0, 0.8))");
    EXPECT_EQ(a->GetRotation().x, 0.6f);
    EXPECT_EQ(a->GetRotation().w, 0.8f);
    EXPECT_EQ(Number("pos.y"), 2.0);
    EXPECT_EQ(Number("fov"), 35.0);
    EXPECT_EQ(Number("shake"), 2.0);
    EXPECT_EQ(Number("a:GetGlobalOffset().y"), 1.0);
    EXPECT_EQ(Number("a:GetProjectionOffset().x"), 0.5);

    // The RTS functions reach the strategy-view subcontroller.
    MustRun("b:SetAcceleration(4) b:SetBreaking(5) b:SetMaxVelocity(6) b:SetCorrectForTimeMultiplier(true) "
            "b:GoToPosition(Vector:Instance(50, 0, 0, 1), 1, nil) b:StopPositionDrive() "
            "b:GoToPositionLerp(Vector:Instance(1, 0, 0, 1)) b:GoToPositionTimeLerp(Vector:Instance(7, 0, 0, 1), 0) "
            "b:ApplyAcceleration(Vector:Instance(1, 0, 0, 0), BoundingBox4:Instance(Vector:Instance(-1, -1, -1, 1), "
            "Vector:Instance(1, 1, 1, 1)))");
    // The cast is unchecked and relies on the second subcontroller having been made with the RTS
    // kind.
    const auto* rts = static_cast<const QVRTSCameraSubcontroller*>(Controller->GetSubcontrollers()[1]);
    EXPECT_EQ(rts->Acceleration, 4.0f);
    EXPECT_EQ(rts->Breaking, 5.0f);
    EXPECT_TRUE(rts->CorrectForTimeMultiplier);
    EXPECT_EQ(rts->GetDriveMode(), RTSCAMERA_COAST);  // the push stopped the timed move

    // The current subcontroller cannot be deleted; another one can, once.
    MustRun("cc:SetCurrentSubcontroller(a, 0, GCCF_LINEAR) d1 = cc:DeleteSubcontroller(a) "
            "d2 = cc:DeleteSubcontroller(b) d3 = cc:DeleteSubcontroller(nil)");
    EXPECT_FALSE(Bool("d1"));
    EXPECT_TRUE(Bool("d2"));
    EXPECT_FALSE(Bool("d3"));
    // Of the three, a was refused as the current one and b was removed, so a and the
    // target-keeping one remain. The script's b now refers to a deleted object and must not be
    // used again.
    EXPECT_EQ(Controller->GetSubcontrollers().Size(), 2);
    EXPECT_EQ(Controller->GetCurrentSubcontroller(), Controller->GetSubcontrollers()[0]);
}

TEST_F(CameraPackageTest, BlendsFollowTheirCurves)
{
    // Python: math.sin(t*pi/2), 1 + math.sin((1-t)*(-pi/2)), (math.sin((t-0.5)*pi)+1)/2.
    const struct
    {
        const char* Curve;
        // The curve's value at a quarter, half and three quarters of the blend, where 0 is the old
        // subcontroller and 1 the new one.
        double G[3];
    } cases[] = {
        {"GCCF_HALFSINE", {0.3826834323650898, 0.7071067811865475, 0.9238795325112867}},
        {"GCCF_INVHALFSINE", {0.07612046748871326, 0.29289321881345254, 0.6173165676349102}},
        {"GCCF_SINE", {0.14644660940672627, 0.5, 0.8535533905932737}},
        {"GCCF_SINE + GCCF_SYSTEMTIME", {0.14644660940672627, 0.5, 0.8535533905932737}},
    };
    const double fractions[3] = {0.25, 0.5, 0.75};
    for (const auto& c : cases)
    {
        SetAllClocks(100.0);
        // Every curve starts with its own controller. Until cc is set again a few lines below, the
        // Lua global still refers to the deleted one, so no chunk may run in between.
        delete Controller;
        Controller = new GameCameraController(800, 600);
        tolua_pushusertype(L(), Controller, "GameCameraController");
        lua_setglobal(L(), "cc");
        MustRun("a = cc:AddNewSubcontroller(CAMERASUBCONTROLLER_BASE) b = cc:AddNewSubcontroller(CAMERASUBCONTROLLER_BASE) "
                "a:SetFOV(30) b:SetFOV(50) cc:SetCurrentSubcontroller(a, 0, 0)");
        // One update with a alone settles the field of view at 30, the value the blend then starts
        // from.
        Controller->Update();
        MustRun(std::string("ok = cc:SetCurrentSubcontroller(b, 2, ") + c.Curve + ")");
        EXPECT_TRUE(Bool("ok"));
        for (int i = 0; i < 3; ++i)
        {
            // The blend lasts 2 seconds from second 100, so a fraction of 0.25 is second 100.5.
            // For the half sine the expected field of view there is 30 + 20 * 0.38268, about
            // 37.65.
            SetAllClocks(100.0 + 2.0 * fractions[i]);
            Controller->Update();
            EXPECT_NEAR(Controller->GetCameraFOV(), 30 + 20 * c.G[i], 1e-4) << c.Curve << " " << fractions[i];
        }
        MustRun("cc:SetCurrentSubcontroller(a, 0.0005, GCCF_SINE)");  // below a millisecond: at once
        // The switch shows before the next Update; only the camera's own values wait for it.
        EXPECT_EQ(Controller->GetCurrentSubcontroller(), Controller->GetSubcontrollers()[0]);
        Controller->Update();
        EXPECT_EQ(Controller->GetCameraFOV(), 30.0f);
        // A subcontroller outside the list is ignored.
        MustRun("cc:SetCurrentSubcontroller(nil, 0, 0) deleted = cc:DeleteSubcontroller(b)");
        // The nil request left a as the current subcontroller, which is why b may be deleted here.
        EXPECT_TRUE(Bool("deleted"));
        EXPECT_EQ(Controller->GetSubcontrollers().Size(), 1) << c.Curve;
    }
}

TEST_F(CameraPackageTest, ShakeMovesTheViewAndResetRestoresIt)
{
    MustRun("a = cc:AddNewSubcontroller(CAMERASUBCONTROLLER_BASE) a:SetPosition(Vector:Instance(0, 10, -20, 1)) "
            "a:SetRotation(30, 0, 0) cc:SetCurrentSubcontroller(a, 0, 0) view = cc:GetCameraViewMatrix()");
    Controller->Update();
    Controller->Apply(false);
    // This has to be a copy: the matrix inside the controller changes with the shake, and the
    // checks below need the values from before it.
    const Matrix still = Controller->GetCameraViewMatrix();
    const double stillX = Number("view.v[3].x");  // the reference follows the controller
    EXPECT_EQ(stillX, double(still.v[3].x));

    MustRun("s1 = cc:StartCameraShakeEffect(1, 2, 3, 4, 5, 0.5, 0) s2 = cc:StartCameraShakeEffect(1, 9, 9, 9, 9, 9, 0)");
    EXPECT_TRUE(Bool("s1"));
    EXPECT_FALSE(Bool("s2"));  // one runs already
    // The refused second start must not touch the running shake, so the amplitude is still 2 and
    // not 9.
    EXPECT_EQ(Controller->GetShake().AmplitudeX, 2.0f);
    // The clocks move on by a tenth of a second so that the running shake has an offset to show.
    SetAllClocks(100.1);
    Controller->Update();
    Controller->Apply(false);
    EXPECT_NE(Controller->GetCameraViewMatrix(), still);

    MustRun("cc:ResetCameraShakeEffect()");
    Controller->Update();
    Controller->Apply(false);
    // The clocks still stand at 100.1, so the view returns because of the reset and not because
    // the shake ran out. The comparison is exact: no remainder of the offset may stay in the
    // matrix.
    EXPECT_EQ(Controller->GetCameraViewMatrix(), still);

    MustRun("cc:SetSoundListenerAltitude(42) alt = cc:GetSoundListenerAltitude() cc:SetClipPlanes(0.5, 500) "
            "inside = cc:IsPointInsideFrustum(Vector:Instance(0, 0, 0, 1)) pos = cc:GetCameraPosition()");
    EXPECT_EQ(Number("alt"), 42.0);
    EXPECT_EQ(Controller->zFar, 500.0f);
    // The position is that of subcontroller a, which the script placed at z = -20, with no trace
    // of the shake.
    EXPECT_EQ(Number("pos.z"), -20.0);
}

// Lua-owned cameras are destroyed by the collector; engine cameras and the
// controller's subcontrollers are not.
TEST_F(CameraPackageTest, DroppedCamerasAreCollected)
{
    // Both forms, new_local and the call on the class, give the camera to Lua, so dropping the
    // local is enough. The large count makes a missing collector show up as a leak of 20000
    // cameras.
    MustRun("for i = 1, 10000 do local t = TargetViewCamera:new_local() t:SetFOV(i) local u = TargetViewCamera() end "
            "collectgarbage('collect')");
}
