// Shared by the camera tests: services that record what the cameras send,
// and control of the game's clocks.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Core/Timer.h"
#include "Engine/Framework/CameraServices.h"
#include "Engine/Framework/EngineTimer.h"
#include "Engine/Framework/Game.h"

namespace CameraTest
{
struct Vibration
{
    uint32_t Controller;
    float Left, Right;
};

// Records every request; the inverse matrices are still computed by the
// default services.
class RecordingServices : public CameraServices
{
public:
    void SetCamera(const Matrix& view, const Matrix& projection, const Matrix& third, Matrix& outInvView,
                   Matrix& outInvViewProjection) override
    {
        ++SetCameraCalls;
        LastView = view;
        LastProjection = projection;
        LastThird = third;
        CameraServices::SetCamera(view, projection, third, outInvView, outInvViewProjection);
    }
    void SetViewportParameters(float zNear, float zFar, float fov, float aspect) override
    {
        ViewportParameters = {zNear, zFar, fov, aspect};
    }
    void SetCameraScale(float scale) override { CameraScales.push_back(scale); }
    void RegisterCamera(BaseCamera* camera) override { Cameras.push_back(camera); }
    void UnregisterCamera(BaseCamera* camera) override
    {
        for (size_t i = 0; i < Cameras.size(); ++i)
        {
            if (Cameras[i] == camera)
            {
                Cameras.erase(Cameras.begin() + static_cast<long>(i));
                break;
            }
        }
    }
    void SetSoundListener(const Matrix& transform) override
    {
        ++ListenerCalls;
        Listener = transform;
    }
    void RequestFrameRate(float rate, float duration) override { FrameRateRequests.push_back({rate, duration}); }
    void VibrateXController(uint32_t controller, float left, float right) override
    {
        Vibrations.push_back({controller, left, right});
    }

    int SetCameraCalls = 0;
    Matrix LastView, LastProjection, LastThird;
    std::vector<float> ViewportParameters;
    std::vector<float> CameraScales;
    std::vector<BaseCamera*> Cameras;
    int ListenerCalls = 0;
    Matrix Listener;
    std::vector<std::vector<float>> FrameRateRequests;
    std::vector<Vibration> Vibrations;
};

inline Time Seconds(double seconds) { return Time(static_cast<int64_t>(std::llround(seconds * Timer::TicksPerSecond))); }

// Fixture base: recording services installed, the game's clocks at zero and
// its sub-step state cleared; all restored afterwards.
class CameraFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        CameraServices::Install(&Services);
        ResetClocks();
    }
    void TearDown() override
    {
        ResetClocks();
        CameraServices::Install(nullptr);
    }
    static void ResetClocks()
    {
        gGame.GameTimer.Reset();
        gGame.GameplayTimer.Reset();
        gGame.SmoothGameTimer.Reset();
        gGame.SmoothGameplayTimer.Reset();
        gGame.SubStepIndex = 0;
        gGame.FrameTimeScale = 1.0f;
        gEngineTimer.ResetAt(Time(0));
    }
    // Both smooth clocks and the engine's system time at the given second.
    static void SetAllClocks(double seconds)
    {
        gGame.SmoothGameTimer.ResetTime(Seconds(seconds));
        gGame.SmoothGameplayTimer.ResetTime(Seconds(seconds));
        gEngineTimer.ResetAt(Seconds(seconds));
    }
    // One frame of the engine timer lasting dt seconds.
    static void EngineFrame(double dt)
    {
        const Time now = gEngineTimer.GetSystemTime() + Seconds(dt);
        gEngineTimer.TickAt(now, false);
    }

    RecordingServices Services;
};
}  // namespace CameraTest
