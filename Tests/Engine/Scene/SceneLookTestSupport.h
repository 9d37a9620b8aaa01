// A running renderer over the recording device with the scene parameters
// store, an entity manager with its scene root, and clocks the test sets.
// Scene-parameter templates made here carry a distinct exposition each, so
// the store's current set tells which look is in force.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Core/HDRColor.h"
#include "Core/Timer.h"
#include "Engine/Renderer/SceneParameters.h"
#include "Engine/Renderer/SceneParametersWrapper.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Engine/Scene/SceneEntity.h"
#include "Engine/Scene/SceneParametersEntity.h"
#include "Engine/Scene/SceneParametersTemplate.h"
#include "Tests/Engine/Renderer/RendererTestSupport.h"

namespace SceneLookTestSupport
{
inline int64_t gClocks[3] = {0, 0, 0};
inline int64_t TestClock(uint32_t clock) { return gClocks[clock]; }
inline int64_t Ticks(double seconds) { return static_cast<int64_t>(seconds * Timer::TicksPerSecond); }

class SceneLookTest : public RendererTestSupport::RendererFixture
{
protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        SavedLightingModeSet = SceneLightingModeSet;
        SceneParameters::SetClockSource(TestClock);
        SetClocks(100.0);
        Start(640, 360);
        gSceneParameters.Init();
        testing::internal::CaptureStderr();
        // A world an earlier fixture left goes first: the manager is initialised
        // once between clears.
        gEntityManager.Clear();
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
        testing::internal::GetCapturedStderr();
        gBrenilRenderer.FlushTasks(true);
    }
    void TearDown() override
    {
        testing::internal::CaptureStderr();
        gEntityManager.Clear();
        testing::internal::GetCapturedStderr();
        Templates.clear();
        gBrenilRenderer.FlushTasks(true);
        gSceneParameters.Close();
        SceneParameters::SetClockSource(nullptr);
        RendererFixture::TearDown();
        SceneLightingModeSet = SavedLightingModeSet;
    }

    // The same time on all three clocks.
    static void SetClocks(double seconds)
    {
        for (int64_t& clock : gClocks)
            clock = Ticks(seconds);
    }
    // One frame (render task 34) at that time, waited for.
    static void Frame(double seconds)
    {
        SetClocks(seconds);
        gBrenilRenderer.ScheduleFrame(Ticks(seconds), 0.0f, Ticks(seconds), 0.0f, Ticks(seconds), 0.0f, 0);
        gBrenilRenderer.FlushTasks(true);
    }
    static void Flush() { gBrenilRenderer.FlushTasks(true); }
    static float CurrentExposition() { return gSceneParameters.GetCurrentParams()->Postprocess.Exposition; }

    // A template whose look has this exposition, with its render-thread set built.
    SceneParametersTemplate* MakeTemplate(float exposition)
    {
        Templates.emplace_back(new SceneParametersTemplate());
        SceneParametersTemplate* t = Templates.back().get();
        t->Exposition = exposition;
        t->OnPropertyChanged("Exposition");
        return t;
    }
    // A box of the template with a fixed GUID.
    SceneParametersEntity* MakeBox(SceneParametersTemplate* t, uint8_t guidByte)
    {
        Entity* e = gEntityManager.CreateEntity(t, nullptr, Matrix::ONE, 0);
        SimpleGUID guid;
        guid.Bytes[0] = 0x5C;
        guid.Bytes[15] = guidByte;
        e->SetGUID(guid);
        return static_cast<SceneParametersEntity*>(e);
    }

    EntityTemplate PlainTemplate;
    std::vector<std::unique_ptr<SceneParametersTemplate>> Templates;
    uint8_t SavedLightingModeSet = 0;
};
}  // namespace SceneLookTestSupport
