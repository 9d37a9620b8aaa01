// The UI and camera packages from scripts: UIElement:SetPosition (the number
// variant, tried first) and SetRotation's vector catch-all (tried after the
// three-number and one-number variants) beside an empty C function with the
// same arguments; and one frame of a camera blend on the controller beside
// the same curve and blend written as a plain C++ loop. Each Lua iteration
// runs a loop of kCalls calls.
#include <benchmark/benchmark.h>

#include <cmath>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "Benchmarks/LuaPackages/LuaCallLoop.h"
#include "Engine/Framework/CameraServices.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameCameraController.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Framework/QVBaseCameraSubcontroller.h"
#include "Engine/UI/UIElement.h"

namespace
{
const int kCalls = 1000;

int EmptyFunction(lua_State*) { return 0; }

struct Host
{
    Host()
    {
        gLua.Init();
        UIElement::EnableUIMemoryGuard();
        lua_State* L = gLua.GetState();
        lua_register(L, "EmptyFunction", &EmptyFunction);
        gLua.Execute("e = UIElement:new() r = Vector:Instance(0, 0, 45, 0) "
                     "function BenchSetPosition(n) local e = e for i = 1, n do e:SetPosition(i, 2) end end "
                     "function BenchSetRotationCatchAll(n) local e, r = e, r for i = 1, n do e:SetRotation(r) end end "
                     "function BenchEmpty(n) local f, e = EmptyFunction, e for i = 1, n do f(e, i, 2) end end");
    }
    ~Host()
    {
        gLua.Execute("e:Release()");
        UIElement::DisableUIMemoryGuard();
        gLua.Close();
    }
};

void BM_UIElementSetPositionNumbers(benchmark::State& state)
{
    Host host;
    RunLuaCallLoop(state, gLua.GetState(), "BenchSetPosition", kCalls);
}
void BM_UIElementSetRotationCatchAllAfterThreeVariants(benchmark::State& state)
{
    Host host;
    RunLuaCallLoop(state, gLua.GetState(), "BenchSetRotationCatchAll", kCalls);
}
void BM_EmptyCFunctionThreeArgumentsForUI(benchmark::State& state)
{
    Host host;
    RunLuaCallLoop(state, gLua.GetState(), "BenchEmpty", kCalls);
}

// Cameras need no renderer here: nothing is registered or sent.
class SilentCameraServices : public CameraServices
{
public:
    void SetCamera(const Matrix&, const Matrix&, const Matrix&, Matrix&, Matrix&) override {}
    void SetViewportParameters(float, float, float, float) override {}
    void SetCameraScale(float) override {}
    void RegisterCamera(BaseCamera*) override {}
    void UnregisterCamera(BaseCamera*) override {}
    void SetSoundListener(const Matrix&) override {}
    void RequestFrameRate(float, float) override {}
    void VibrateXController(uint32_t, float, float) override {}
};

// A blend that never ends (a long time, the clock held at a quarter of it):
// every Update blends position, rotation, field of view, projection offset
// and shake factor with the sine curve.
void BM_CameraControllerSineBlendFrame(benchmark::State& state)
{
    SilentCameraServices services;
    CameraServices::Install(&services);
    gGame.SmoothGameTimer.ResetTime(Time(0));
    {
        GameCameraController controller(800, 600);
        QVBaseCameraSubcontroller* a = controller.AddNewSubcontroller(CAMERASUBCONTROLLER_BASE);
        QVBaseCameraSubcontroller* b = controller.AddNewSubcontroller(CAMERASUBCONTROLLER_BASE);
        a->SetFOV(30);
        b->SetFOV(50);
        b->SetPosition(Vector(10, 20, 30, 1));
        b->SetRotation(10, 20, 30);
        controller.SetCurrentSubcontroller(a, 0, 0);
        controller.Update();
        controller.SetCurrentSubcontroller(b, 1.0e6f, GCCF_SINE);
        gGame.SmoothGameTimer.ResetTime(Time(static_cast<int64_t>(2.5e5 * Timer::TicksPerSecond)));
        for (auto _ : state)
        {
            controller.Update();
            benchmark::DoNotOptimize(controller.GetCameraFOV());
        }
    }
    gGame.SmoothGameTimer.Reset();
    CameraServices::Install(nullptr);
    state.SetItemsProcessed(state.iterations());
}

// The reference: the sine curve and a linear blend of a position, a field of
// view and a quaternion (normalised), as plain C++.
void BM_PlainSineBlendFrame(benchmark::State& state)
{
    const float from[4] = {0, 0, 0, 1}, to[4] = {10, 20, 30, 1};
    const float qa[4] = {0, 0, 0, 1}, qb[4] = {0.127f, 0.145f, 0.268f, 0.944f};
    float t = 0.25f;
    for (auto _ : state)
    {
        // A fraction the compiler cannot fold, as a frame's clock is.
        benchmark::DoNotOptimize(t);
        const float g = (std::sin((t - 0.5f) * 3.14159265f) + 1.0f) * 0.5f;
        float out[4], q[4], length = 0.0f;
        for (int i = 0; i < 4; ++i)
        {
            out[i] = from[i] + (to[i] - from[i]) * g;
            q[i] = qa[i] + (qb[i] - qa[i]) * g;
            length += q[i] * q[i];
        }
        const float scale = 1.0f / std::sqrt(length);
        for (float& c : q)
            c *= scale;
        const float fov = 30.0f + 20.0f * g;
        benchmark::DoNotOptimize(out);
        benchmark::DoNotOptimize(q);
        benchmark::DoNotOptimize(fov);
    }
    state.SetItemsProcessed(state.iterations());
}
}  // namespace

BENCHMARK(BM_UIElementSetPositionNumbers);
BENCHMARK(BM_UIElementSetRotationCatchAllAfterThreeVariants);
BENCHMARK(BM_EmptyCFunctionThreeArgumentsForUI);
BENCHMARK(BM_CameraControllerSineBlendFrame);
BENCHMARK(BM_PlainSineBlendFrame);
