// The scene-parameter store over a running renderer: activations and blends on
// the clocks that render task 34 hands over, ease curves, override and UI
// modes, drift and fog mapping, the lightmap slots of a scene and its
// light-probe map.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <string>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/Timer.h"
#include "Engine/Renderer/SceneParameters.h"
#include "Engine/Renderer/RendererSceneSubdivisionGrid.h"
#include "Engine/Renderer/SceneParametersWrapper.h"
#include "Engine/Scene/EntityRenderingContext.h"
#include "Engine/Scene/Resource.h"
#include "Engine/Scene/ResourceManager.h"
#include "RendererTestSupport.h"
#include "Support/TestFiles.h"
#include "Support/ExpectedAssertions.h"

using RendererTestSupport::RendererFixture;

namespace
{
// Ticks that TestClock answers with, indexed by the SCENEPARAMCLOCK values; an index above 2 would
// read past the array.
int64_t gClocks[3] = {0, 0, 0};
int64_t TestClock(uint32_t clock) { return gClocks[clock]; }
int64_t Ticks(double seconds) { return static_cast<int64_t>(seconds * Timer::TicksPerSecond); }

// Runs the global store on clocks that stand still unless a test moves them. The sets differ in
// exposition, 3, 5 and 7 against the default of 1, so that one number tells which set is in force
// or how far a blend has come.
class SceneParametersTest : public RendererFixture
{
protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        // The clock source goes in before the renderer starts and the store is initialised, so
        // neither sees the real clocks through it.
        SceneParameters::SetClockSource(TestClock);
        SetClocks(100.0, 10.0, 50.0);
        Start(1024, 768);
        gSceneParameters.Init();
        gBrenilRenderer.FlushTasks(true);
        Target.Postprocess.Exposition = 3.0f;
        Target.Postprocess.FogStart = 10.0f;
        Target.Postprocess.FogEnd = 50.0f;
        Other.Postprocess.Exposition = 5.0f;
        Ui.Postprocess.Exposition = 7.0f;
    }
    void TearDown() override
    {
        // The store closes while the renderer is still up; the base class shuts the renderer down
        // last.
        gSceneParameters.Close();
        SceneParameters::SetClockSource(nullptr);
        RendererFixture::TearDown();
    }

    // Changes what the clock source answers, which gives a blend its start time. Frame does not
    // touch these values: it hands its own times over with the task, so a test sets the start here
    // and the progress there.
    static void SetClocks(double system, double game, double gameplay)
    {
        gClocks[SCENEPARAMCLOCK_SYSTEM] = Ticks(system);
        gClocks[SCENEPARAMCLOCK_GAME] = Ticks(game);
        gClocks[SCENEPARAMCLOCK_GAMEPLAY] = Ticks(gameplay);
    }
    // One render task 34 with the three clock times and a step on clock A.
    static void Frame(double system, double game, double gameplay, float step = 0.0f)
    {
        // The times go over in ticks, the steps in seconds.
        gBrenilRenderer.ScheduleFrame(Ticks(system), step, Ticks(game), step, Ticks(gameplay), step, 0);
        gBrenilRenderer.FlushTasks(true);
    }
    static void Activate(SceneParametersWrapper* set, int32_t flags, float seconds)
    {
        gSceneParameters.SetParams(set, flags, seconds);
        gBrenilRenderer.FlushTasks(true);
    }
    static float CurrentExposition() { return gSceneParameters.GetCurrentParams()->Postprocess.Exposition; }
    static float ActiveExposition() { return gSceneParameters.GetActiveParams()->Postprocess.Exposition; }

    SceneParametersWrapper Target, Other, Ui;
};
}  // namespace

TEST_F(SceneParametersTest, EaseCurves)
{
    const struct
    {
        // 0.70711 is the square root of 0.5 and 0.29289 is 1 minus that, so the two one-sided
        // curves mirror each other. Smooth and linear both pass through 0.5 and cannot be told
        // apart by this value.
        int32_t Blend;
        float Half;
    } curves[] = {{SCENEPARAMBLEND_SMOOTH, 0.5f},
                  {SCENEPARAMBLEND_EASEOUT, 0.70711f},
                  {SCENEPARAMBLEND_EASEIN, 0.29289f},
                  {SCENEPARAMBLEND_LINEAR, 0.5f}};
    for (const auto& c : curves)
    {
        EXPECT_NEAR(SceneParamsEase(uint32_t(c.Blend), 0.0f), 0.0f, 1e-6f) << c.Blend;
        EXPECT_NEAR(SceneParamsEase(uint32_t(c.Blend), 0.5f), c.Half, 1e-5f) << c.Blend;
        EXPECT_NEAR(SceneParamsEase(uint32_t(c.Blend), 1.0f), 1.0f, 1e-6f) << c.Blend;

        // Through the store: reset at once, then a one-second blend seen half-way.
        Activate(nullptr, 0, 0.0f);
        // Activating no set brings back the defaults with exposition 1. The round before ended at
        // 3, so without this reset the next blend would run from 3 to 3.
        EXPECT_FLOAT_EQ(CurrentExposition(), 1.0f);
        SetClocks(100.0, 10.0, 50.0);
        Activate(&Target, c.Blend, 1.0f);
        EXPECT_TRUE(gSceneParameters.IsBlending());
        Frame(100.0, 10.5, 50.0);
        EXPECT_NEAR(gSceneParameters.GetBlendValue(), 0.5f, 1e-4f);
        // The blend runs from 1 to 3, so the eased half is scaled by 2: ease-out gives 1 + 2 *
        // 0.70711 = 2.414. GetBlendValue stays at 0.5 for each curve, since it reports the time
        // before easing.
        EXPECT_NEAR(CurrentExposition(), 1.0f + 2.0f * c.Half, 1e-3f) << c.Blend;
        // The blend ended at 11.0 on the game clock. A quarter of a second later the value has to
        // stop at 3; carried on in a line it would be 3.5.
        Frame(100.0, 11.25, 50.0);
        EXPECT_FALSE(gSceneParameters.IsBlending());
        EXPECT_FLOAT_EQ(CurrentExposition(), 3.0f);
    }
}

TEST_F(SceneParametersTest, BlendTimesAndClocks)
{
    // Blend time 0 applies within the render thread's handling of the activation.
    Activate(&Target, 0, 0.0f);
    EXPECT_FALSE(gSceneParameters.IsBlending());
    EXPECT_FLOAT_EQ(CurrentExposition(), 3.0f);
    EXPECT_TRUE(gSceneParameters.HaveParamsChanged());

    // Below the 0.001 s threshold the change waits for the next frame.
    Activate(&Other, 0, 0.0005f);
    EXPECT_TRUE(gSceneParameters.IsBlending());
    EXPECT_FLOAT_EQ(CurrentExposition(), 3.0f);
    // The frame brings the same times as the activation, so no time has passed, and the short
    // blend still completes.
    Frame(100.0, 10.0, 50.0);
    EXPECT_FALSE(gSceneParameters.IsBlending());
    EXPECT_FLOAT_EQ(CurrentExposition(), 5.0f);

    // The clock bits: 8 system, 4 gameplay, 0 and 12 the game clock. Only the
    // chosen clock moves by a quarter of the blend.
    const struct
    {
        // Half a second of a two-second blend is 0.25, which gives 1 + 2 * 0.25 = 1.5. The clocks
        // not chosen jump by 20 seconds or more, so a blend that followed one of them would be
        // over and show 3.
        int32_t Flags;
        double System, Game, Gameplay;
    } clocks[] = {{0, 300, 10.5, 700}, {12, 300, 10.5, 700}, {8, 100.5, 30, 700}, {4, 300, 30, 50.5}};
    for (const auto& c : clocks)
    {
        Activate(nullptr, 0, 0.0f);
        // Has to come before the activation, which takes the start of the blend from these clocks.
        SetClocks(100.0, 10.0, 50.0);
        Activate(&Target, c.Flags | SCENEPARAMBLEND_LINEAR, 2.0f);
        Frame(c.System, c.Game, c.Gameplay);
        EXPECT_NEAR(gSceneParameters.GetBlendValue(), 0.25f, 1e-4f) << c.Flags;
        EXPECT_NEAR(CurrentExposition(), 1.5f, 1e-3f) << c.Flags;
    }
}

TEST_F(SceneParametersTest, OverrideAndUIModes)
{
    // Announces the assertion that the unknown sub-command at the end of this test sets off, so it
    // has to be in place before that call.
    const TestSupport::ExpectedAssertions assertionsExpected{"false @ SceneParametersRenderingThread.cpp"};
    Activate(&Target, 0, 0.0f);
    Activate(&Other, ACTIVATESCENEPARAMSETFLAG_OVERRIDEMODE, 0.0f);
    EXPECT_TRUE(gSceneParameters.IsOverrideActive());
    // The override sits in a slot of its own. Active points at that slot, while current goes on
    // holding the normal look.
    EXPECT_EQ(gSceneParameters.GetActiveParams(), gSceneParameters.GetOverrideParams());
    EXPECT_FLOAT_EQ(ActiveExposition(), 5.0f);
    EXPECT_FLOAT_EQ(CurrentExposition(), 3.0f) << "the look below the override stays";

    // A normal activation without flag 2 leaves the override on.
    Activate(nullptr, 0, 0.0f);
    EXPECT_TRUE(gSceneParameters.IsOverrideActive());
    EXPECT_FLOAT_EQ(ActiveExposition(), 5.0f);
    // Flag 1 without a set ends it.
    Activate(nullptr, ACTIVATESCENEPARAMSETFLAG_OVERRIDEMODE, 0.0f);
    EXPECT_FALSE(gSceneParameters.IsOverrideActive());
    // The activation without a set changed the look underneath while the override hid it. Ending
    // the override therefore uncovers the default of 1 and not the 3 from the start of the test.
    EXPECT_FLOAT_EQ(ActiveExposition(), 1.0f);
    // And a normal activation with flag 2.
    Activate(&Other, ACTIVATESCENEPARAMSETFLAG_OVERRIDEMODE, 0.0f);
    Activate(&Target, ACTIVATESCENEPARAMSETFLAG_KILLOVERRIDEMODEIFANY, 0.0f);
    EXPECT_FALSE(gSceneParameters.IsOverrideActive());
    EXPECT_FLOAT_EQ(ActiveExposition(), 3.0f);

    // Sub-commands 5 and 6 switch the set in force to the UI look and back.
    gSceneParameters.SetUIParams(&Ui);
    gSceneParameters.SetUIParamsFromScreen();
    gBrenilRenderer.FlushTasks(true);
    EXPECT_EQ(gSceneParameters.GetActiveParams(), gSceneParameters.GetUIParams());
    EXPECT_FLOAT_EQ(ActiveExposition(), 7.0f);
    gSceneParameters.ResetUIParams();
    gBrenilRenderer.FlushTasks(true);
    // No override is left at this point, so leaving the UI look leads back to the current set.
    EXPECT_EQ(gSceneParameters.GetActiveParams(), gSceneParameters.GetCurrentParams());

    // An unknown sub-command is reported and ignored.
    testing::internal::CaptureStderr();
    gSceneParameters.PostCommand(11);
    gBrenilRenderer.FlushTasks(true);
    // Pushes the console's pending lines out to stderr before the capture ends; otherwise the
    // search below could miss the message.
    GameConsole::Flush();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Assertion failed! (false)"), std::string::npos) << log;
    EXPECT_FLOAT_EQ(ActiveExposition(), 3.0f);
}

TEST_F(SceneParametersTest, DriftFogMappingAndSceneValues)
{
    // 0.3 a second over four seconds makes 1.2, of which the offset keeps the fraction 0.2. The
    // negative drift keeps its sign and ends at -0.2, not at 0.8.
    Target.Cloud.Drift[0] = 0.3f;
    Target.Cloud.Drift[1] = -0.3f;
    Target.AffectsProjection = true;
    Target.Sun.LightDirection = Vector(0, -0.6f, 0.8f, 0);
    Target.Sun.ColorAlwaysLinear = Vector(0.25f, 0.5f, 0.75f, 1);
    Target.AffectsSun = true;
    Activate(&Target, 0, 0.0f);
    // Four one-second frames; the reference accumulates the same way.
    for (int i = 0; i < 4; ++i)
        Frame(100.0, 10.0, 50.0, 1.0f);
    const float* drift = gSceneParameters.GetCloudDriftOffset();
    const float up = std::stof(TestSupport::RunTestScript("scene_params_reference.py", "drift 0.3 4 4"));
    const float down = std::stof(TestSupport::RunTestScript("scene_params_reference.py", "drift -0.3 4 4"));
    EXPECT_NEAR(drift[0], up, 1e-5f);
    EXPECT_NEAR(drift[1], down, 1e-5f);
    EXPECT_NEAR(up, 0.2f, 1e-5f);
    EXPECT_NEAR(down, -0.2f, 1e-5f);
    // The cloud matrix is the projection followed by the drift.
    EXPECT_NEAR(gSceneParameters.GetCloudMatrix().v[3].x, drift[0], 1e-5f);

    EXPECT_TRUE(gSceneParameters.GetFogMapping() == Vector(0.025f, -0.25f, 0, 0));
    const RendererSceneValues& values = gBrenilRenderer.GetSceneValues();
    // The scene values are the copy that rendering reads, so the mapping has to arrive there as
    // well as in the store.
    EXPECT_TRUE(values.FogParams == Vector(0.025f, -0.25f, 0, 0));
    EXPECT_TRUE(values.SunDirection == gSceneParameters.GetActiveParams()->Sun.LightDirection);
    EXPECT_TRUE(values.SunColorLinear == Vector(0.25f, 0.5f, 0.75f, 1));

    Other.Postprocess.FogStart = Other.Postprocess.FogEnd = 30.0f;
    Activate(&Other, 0, 0.0f);
    Frame(100.0, 10.0, 50.0);
    EXPECT_TRUE(gSceneParameters.GetFogMapping() == Vector(0, 1, 0, 0));
}

// ---------------------------------------------------------------------------
// Lightmaps and the light-probe map of a scene

namespace
{
// Adds a mounted scene directory and a resource manager to the running store. One small texture
// serves as the content of all lightmap files, since the tests tell them apart by name.
class LightmapTest : public SceneParametersTest
{
protected:
    void SetUp() override
    {
        SceneParametersTest::SetUp();
        Root = TestSupport::MakeTempDir("brenil_lightmaps_");
        ASSERT_FALSE(Root.empty());
        int status = 0;
        TestSupport::RunTestScript("texture_file_writer.py", "'" + Root + "/source'", &status);
        ASSERT_EQ(status, 0);
        Texture = TestSupport::ReadFile(Root + "/source/textures/single4x4.texture");
        ASSERT_FALSE(Texture.empty());
        mkdir((Root + "/scenes").c_str(), 0777);
        ASSERT_TRUE(FileSystem::MountDirectory("scenes", (Root + "/scenes").c_str()));
        testing::internal::CaptureStderr();
        gResourceManager.Init(true);
        GameConsole::Flush();
        testing::internal::GetCapturedStderr();
    }
    void TearDown() override
    {
        testing::internal::CaptureStderr();
        // A null scene releases the lightmaps while the resource manager can still take them back.
        // The two modes below are static and would carry over into the next test, so they are
        // reset as well.
        gSceneParameters.LoadLightmaps(nullptr, 255);
        gResourceManager.Close();
        SceneParameters::SetBinaryDataMode(false);
        SceneParameters::SetLightmapResolutionModeOverride(-1);
        GameConsole::Flush();
        testing::internal::GetCapturedStderr();
        // The mount goes before the directory behind it is deleted.
        FileSystem::UnmountAll();
        TestSupport::RemoveTree(Root);
        SceneParametersTest::TearDown();
    }

    void Files(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            TestSupport::WriteFile(Root + "/scenes/" + name, Texture);
    }
    // Returns the console lines of one load. The waiting flush comes before the capture ends, so
    // lines written on the render thread are included.
    std::string Load(const char* scene, uint8_t variation)
    {
        testing::internal::CaptureStderr();
        gSceneParameters.LoadLightmaps(scene, variation);
        gBrenilRenderer.FlushTasks(true);
        GameConsole::Flush();
        return testing::internal::GetCapturedStderr();
    }
    // An empty string stands for an empty slot, which lets tests compare names without a null
    // check.
    static std::string Slot(uint32_t i)
    {
        Resource* resource = gSceneParameters.GetLightmapResource(i);
        return resource ? resource->GetName() : "";
    }

    std::string Root;
    std::string Texture;
};
}  // namespace

TEST_F(LightmapTest, SlotsStopAtTheFirstGap)
{
    // lm2 is left out on purpose. The search tries it, fails and stops, so lm3 is not tried
    // although the file exists.
    Files({"S_lm0.texture", "S_lm1.texture", "S_lm3.texture"});
    int status = 0;
    TestSupport::RunTestScript("light_probe_writer.py", "write '" + Root + "/scenes/S.lpd'", &status);
    SceneParameters::SetLightmapResolutionModeOverride(2);
    const std::string log = Load("S", 255);
    EXPECT_NE(log.find("Loading lightmaps for S"), std::string::npos) << log;
    EXPECT_NE(log.find("Trying to load S_lm0.texture"), std::string::npos) << log;
    EXPECT_NE(log.find("Trying to load S_lm2.texture"), std::string::npos) << log;
    EXPECT_EQ(log.find("Trying to load S_lm3.texture"), std::string::npos) << log;
    EXPECT_EQ(Slot(0), "S_lm0.texture");
    EXPECT_EQ(Slot(1), "S_lm1.texture");
    EXPECT_EQ(Slot(2), "");
    EXPECT_EQ(Slot(3), "");
    // Index 8 lies outside the slots and index 3 is a slot left empty; both give null.
    EXPECT_EQ(gSceneParameters.GetLightmap(8), nullptr);
    EXPECT_EQ(gSceneParameters.GetLightmap(3), nullptr);
    // Variation 255: the light-probe map is named after the scene itself.
    EXPECT_EQ(gSceneParameters.GetLightProbeMap().GetWidth(), 4u);
    EXPECT_NE(log.find("Loaded game light probe map (4x4)"), std::string::npos) << log;

    // A null scene releases everything and loads nothing.
    Load(nullptr, 255);
    EXPECT_EQ(Slot(0), "");
    EXPECT_TRUE(gSceneParameters.GetLightProbeMap().IsEmpty());
}

TEST_F(LightmapTest, VariationsAndResolutionModes)
{
    Files({"S_lm0.texture", "S_var03_lm0.texture", "T_lm0_small.texture", "T_lm0.texture", "T_lm1.texture"});
    int status = 0;
    TestSupport::RunTestScript("light_probe_writer.py", "write '" + Root + "/scenes/S_var03.lpd'", &status);
    SceneParameters::SetLightmapResolutionModeOverride(3);

    // Patches: the base files, each loaded with the variation's patch.
    SceneParameters::SetBinaryDataMode(true);
    std::string log = Load("S", 3);
    EXPECT_NE(log.find("Trying to load S_lm0.texture"), std::string::npos) << log;
    // The name joins the base file and the patch with a bar; variation 3 is written with two
    // digits as 03. The light-probe map has no patch form here and takes the variation into its
    // file name in both modes.
    EXPECT_EQ(Slot(0), "S_lm0.texture|03.patch");
    EXPECT_NE(log.find("Loading game light probe map S_var03"), std::string::npos) << log;
    EXPECT_EQ(gSceneParameters.GetLightProbeMap().GetWidth(), 4u);

    // Without patches the variation is part of the file name.
    SceneParameters::SetBinaryDataMode(false);
    log = Load("S", 3);
    EXPECT_NE(log.find("Trying to load S_var03_lm0.texture"), std::string::npos) << log;
    EXPECT_EQ(Slot(0), "S_var03_lm0.texture");
    // There is no lm1 for variation 3. The search ends there and does not fall back to the plain
    // scene's files.
    EXPECT_EQ(Slot(1), "");

    // Modes 0 and 1 prefer "_small" files and fall back to full size; mode 2
    // and above never use them.
    const struct
    {
        int32_t Mode;
        const char* First;
    } modes[] = {{0, "T_lm0_small.texture"}, {1, "T_lm0_small.texture"}, {2, "T_lm0.texture"}};
    for (const auto& m : modes)
    {
        SceneParameters::SetLightmapResolutionModeOverride(m.Mode);
        Load("T", 255);
        EXPECT_EQ(Slot(0), m.First) << m.Mode;
        // T_lm1 has no small version, so modes 0 and 1 take the full-size file for this slot
        // although slot 0 used a small one: the choice is made for each slot.
        EXPECT_EQ(Slot(1), "T_lm1.texture") << m.Mode;
    }
}

TEST_F(LightmapTest, ClosingLeavesNothingForTheDestructor)
{
    Files({"S_lm0.texture"});
    testing::internal::CaptureStderr();
    {
        // A store of its own beside the global one. The inner block makes its destructor run while
        // stderr is still captured, so an assertion raised there would land in the log.
        SceneParameters store;
        store.Init();
        store.LoadLightmaps("S", 255);
        gBrenilRenderer.FlushTasks(true);
        EXPECT_NE(store.GetLightmapResource(0), nullptr);
        EXPECT_NE(store.GetCurrentParams(), nullptr);
        store.Close();
        EXPECT_EQ(store.GetLightmapResource(0), nullptr);
        EXPECT_EQ(store.GetCurrentParams(), nullptr);
    }
    GameConsole::Flush();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("Assertion failed"), std::string::npos) << log;
}

// Refreshing the light probes re-samples every context of the render-side
// grid that asks for them, however many cells it covers, and no other.
TEST(SceneParametersLightProbesTest, RefreshSamplesEveryGridContextThatAsksForProbes)
{
    // 400 / 100 gives four cells a side with borders at -100, 0 and 100. A box of one unit around
    // x = 100 spans 99 to 101 and touches two cells, while z from 9 to 11 stays within one.
    _RendererSceneSubdivisionGrid.Create(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
    auto* probed = new EntityRenderingContext(5, nullptr, nullptr, CONTEXTRENDERFLAG_LIGHTPROBE);
    auto* plain = new EntityRenderingContext(6, nullptr, nullptr, 0);
    const BoundingBox4 box(Vector(-1, -1, -1, 1), Vector(1, 1, 1, 1));
    Matrix at, back;
    at.LoadTranslationXYZ(100.0f, 0.0f, 10.0f);  // on a cell border: filed twice
    back.LoadTranslationXYZ(-100.0f, 0.0f, -10.0f);
    probed->SetTransform(at, back, false, box);
    plain->SetTransform(at, back, false, box);
    ASSERT_EQ(_RendererSceneSubdivisionGrid.CountEntries(probed), 2);
    // Black as the starting value shows the difference: a context that is sampled turns white, one
    // that is passed over stays at 0.
    for (EntityRenderingContext* context : {probed, plain})
        for (Vector& color : context->LightProbe.Colors)
            color = Vector(0, 0, 0, 0);

    // An empty light-probe map samples plain white.
    SceneParameters store;
    store.RefreshLightProbes();
    for (const Vector& color : probed->LightProbe.Colors)
        EXPECT_EQ(color, Vector(1, 1, 1, 1));
    for (const Vector& color : plain->LightProbe.Colors)
        EXPECT_EQ(color, Vector(0, 0, 0, 0));

    // Releasing a context also takes its entries out of the grid, so the count has to be 0 before
    // the grid itself is reset.
    probed->Release();
    plain->Release();
    EXPECT_EQ(_RendererSceneSubdivisionGrid.CountAllEntries(), 0);
    _RendererSceneSubdivisionGrid.Reset();
}
