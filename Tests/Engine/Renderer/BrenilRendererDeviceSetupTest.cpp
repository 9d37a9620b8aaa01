// Device set-up on the render thread over a recording device: the start's log
// lines, display modes, the settings handed to the device, quality and texture
// modes from the project's device rows, screen-resolution changes, render
// targets dropped and recreated, the device-dependent states and shutdown.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Container/ContainerTestSupport.h"
#include "Core/FileSystem.h"
#include "Engine/Framework/MobileDeviceEntry.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Graphics/RenderingDeviceNull.h"
#include "Tests/Engine/Renderer/RendererTestSupport.h"
#include "Support/ExpectedAssertions.h"

using namespace RendererTestSupport;

namespace
{
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class BrenilRendererDeviceSetupTest : public RendererFixture
{
protected:
    // The device rows sit in the global gProjectConfig and would otherwise choose quality and
    // texture modes for the tests that follow.
    void TearDown() override
    {
        RendererFixture::TearDown();
        gProjectConfig.AndroidDeviceConfig.Clear();
        gProjectConfig.MobileTextureConfig.Clear();
    }

    // The device rows of a "Project.ConfigBin" written by the independent
    // writer, loaded the way the engine loads it.
    static void LoadProjectDeviceRows()
    {
        using namespace ContainerTestSupport;
        // The writer script leaves good.bin in a fresh directory. It is copied to the name the
        // loader looks for, and the directory is then mounted as "common".
        const std::string dir = MakeTempDir();
        RunCommand(Script("project_config_writer.py") + " '" + dir + "' good");
        WriteFile(dir + "/Project.ConfigBin", ReadFile(dir + "/good.bin"));
        // Earlier mounts go first, so the project file can be found in the temporary directory
        // alone.
        FileSystem::UnmountAll();
        ASSERT_TRUE(FileSystem::MountDirectory("common", dir.c_str()));
        // Loaded into a local object, from which just the two row lists are copied, so the other
        // global project settings stay as they were. A failed ASSERT leaves this helper but not
        // the test that called it.
        ProjectConfig loaded;
        ASSERT_TRUE(loaded.LoadProjectSettingsFile());
        FileSystem::UnmountAll();
        RemoveTree(dir);
        ASSERT_EQ(loaded.AndroidDeviceConfig.Size(), 2);
        gProjectConfig.AndroidDeviceConfig = loaded.AndroidDeviceConfig;
        gProjectConfig.MobileTextureConfig = loaded.MobileTextureConfig;
    }
};

// Desktop case: gAnswers is left at its defaults, so neither the quality table nor the texture
// mode choice runs, and the settings follow from the back buffer size alone.
TEST_F(BrenilRendererDeviceSetupTest, StartOnADesktopDevice)
{
    const std::string log = Start(1334, 750);
    EXPECT_TRUE(Contains(log, "SetInitialScreenSize sx:1334 sy:750 verHi:12 verLo:0")) << log;
    EXPECT_TRUE(Contains(log, "BrenilRenderer::_InitDX")) << log;
    EXPECT_TRUE(Contains(log, "Creating RTs [bb = 1334 x 750]")) << log;
    EXPECT_FALSE(Contains(log, "Renderer: ")) << "no quality table on devices that are not mobile";
    EXPECT_FALSE(Contains(log, "Assertion failed")) << log;

    // Display modes from the drawable.
    uint32_t width = 1300, height = 740;
    // The arguments are rewritten: 1300 x 740 goes in and 1280 x 719 comes out. 719 agrees with
    // the drawable's shape, 750 * 1280 / 1334 = 719.6 with the fraction cut. The result 4 is not
    // the length of the list, which is 6.
    EXPECT_EQ(gBrenilRenderer.GetDisplayModes(width, height), 4);
    EXPECT_EQ(width, 1280u);
    EXPECT_EQ(height, 719u);
    EXPECT_EQ(gBrenilRenderer.GetDisplayModeList().Size(), 6);

    // Settings of a 1334 x 750 back buffer at the default quality.
    const DeviceSettings& s = gLog.LastSettings;
    EXPECT_EQ(s.ScreenWidth, 1334u);
    EXPECT_EQ(s.ScreenHeight, 750u);
    EXPECT_EQ(s.EffectWidth, 667u) << "halved off mobile devices";
    EXPECT_EQ(s.EffectHeight, 375u);
    EXPECT_EQ(s.AuxiliaryWidth, 667u);
    EXPECT_EQ(s.SceneWidth, 1334u);
    EXPECT_EQ(s.SceneHeight, 750u);
    EXPECT_EQ(s.EnableFSE, 1);
    // The two flags enclose the level: above 1 but not above 2 means the default quality is 2.
    EXPECT_EQ(s.QualityAbove2, 0);
    EXPECT_EQ(s.QualityAbove1, 1);
    EXPECT_EQ(s.SimplifiedLighting, 0);
    EXPECT_EQ(s.ShadowMapSize, 2048u);
    EXPECT_EQ(s.UseLetterboxViewport, 0);
    // Without a letterbox the ratio is handed over as 0, not as 1334 / 750. The resolution test
    // below shows the letterbox case with 16 / 9.
    EXPECT_FLOAT_EQ(s.AspectRatio, 0.0f);

    // Init resets the device twice: targets and shapes exist once, with the
    // shared quad buffers of the device.
    EXPECT_GE(gLog.CreatedTargets, 2);
    // Calls are recorded as text lines, so these counts also check the arguments: one Init, one
    // mode of 1334 x 750 and two resets with 0.
    EXPECT_EQ(gLog.Count("Init"), 1);
    EXPECT_EQ(gLog.Count("SetDisplayMode 0 1334 750"), 1);
    EXPECT_EQ(gLog.Count("ResetDevice 0"), 2);
    EXPECT_NE(gBrenilRenderer.GetPredefinedShape(PREDEFINEDSHAPE_SPHERE).VertexBuffer, nullptr);
    EXPECT_EQ(gBrenilRenderer.GetPredefinedShape(PREDEFINEDSHAPE_SPHERE).WireIndexCount, 992u);
    EXPECT_EQ(gBrenilRenderer.GetPredefinedShape(PREDEFINEDSHAPE_TUBE).SolidIndexCount, 1536u);
    EXPECT_NE(Device()->GetFullRangeQuadVertexBuffer(), nullptr);
    EXPECT_EQ(gBrenilRenderer.GetTextureResolutionMode(), 3u) << "not chosen off mobile devices";
}

// Both rows could apply here, since 2436 also exceeds the GPU row's 1920. The GPU row would give
// quality 1 and a scale of 1 / 1.5, so the values below prove that the model row wins.
TEST_F(BrenilRendererDeviceSetupTest, QualityAndScaleFromTheDeviceModelRow)
{
    LoadProjectDeviceRows();  // {"iPhone10,3", 0, Very high, 2.0}, {"Apple A11 GPU", 1920, Low, 1.5}
    // The answers must be in place before Start, because the set-up asks for them while it runs.
    gAnswers.Mobile = true;
    gAnswers.Model = "iPhone10,3";
    gAnswers.Renderer = "Apple A11 GPU";
    const std::string log = Start(2436, 1125);

    EXPECT_FALSE(Contains(log, "Renderer: ")) << "the model matched, the GPU was not looked up";
    EXPECT_EQ(Config.RendererConfig.GFXQualityLevel, 4u);
    // The scale is the reciprocal of the row's factor: 1 / 2.0 = 0.5. The same value has to arrive
    // in the settings, the computed layout and the layout in use.
    EXPECT_FLOAT_EQ(Config.RendererConfig.SemiResolutionScreenScale, 0.5f);
    EXPECT_EQ(gBrenilRenderer.GetComputedScreenLayout().QualityLevel, 4u);
    EXPECT_FLOAT_EQ(gBrenilRenderer.GetComputedScreenLayout().ResolutionScale, 0.5f);
    EXPECT_FLOAT_EQ(gBrenilRenderer.GetCurrentScreenLayout().ResolutionScale, 0.5f);

    // The texture row {High, 1024, 512}: 2436 / 0.5 = 4872 reaches 1024.
    char expected[128];
    // The log line holds the memory of the machine the test runs on, so the expected text is built
    // here. The row's 512 times the multiplier 0.5 gives the limit of 256; a machine below it gets
    // mode 0 in place of 3.
    std::snprintf(expected, sizeof(expected), "MaxSide:4872 MemSize:%u ReqMemSizeMult:0.500000 BestResMode:%d",
                  GetSystemMemoryMB(), GetSystemMemoryMB() >= 256 ? 3 : 0);
    EXPECT_TRUE(Contains(log, expected)) << log;

    // Mobile settings: quality 4 keeps full-screen effects, the effect
    // targets are a quarter of a back buffer wider than 1024.
    const DeviceSettings& s = gLog.LastSettings;
    EXPECT_EQ(s.EnableFSE, 1);
    EXPECT_EQ(s.QualityAbove2, 1);
    // Integer division cuts the fraction: 2436 / 4 = 609 and 1125 / 4 = 281.
    EXPECT_EQ(s.EffectWidth, 2436u / 4);
    EXPECT_EQ(s.EffectHeight, 1125u / 4);
    EXPECT_FLOAT_EQ(s.ScreenScale, 0.5f);
}

// The model matches no row here, so the choice falls to the GPU row and its limit on the larger
// side. Each case is a complete start and close of the renderer.
TEST_F(BrenilRendererDeviceSetupTest, QualityFromTheGpuRowAndItsLogLine)
{
    LoadProjectDeviceRows();
    struct
    {
        uint32_t Width, Height;
        const char* Line;
        uint32_t Quality;
        float Factor;
        uint32_t TextureMode;
    } cases[] = {
        // The GPU row applies from a larger side of 1920 on.
        {2436, 1125, "Renderer: Apple A11 GPU, quality level: Low, screen scale factor: 1.500000", 1, 1.5f, 3},
        // Below it nothing matches: the setting stays, the factor is 1.
        {1334, 750, "Renderer: Apple A11 GPU, quality level: Medium, screen scale factor: 1.000000", 2, 1.0f, 3},
        // A side below the texture row's 1024 gets mode 0.
        {800, 480, "Renderer: Apple A11 GPU, quality level: Medium, screen scale factor: 1.000000", 2, 1.0f, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Width);
        // The log is global and would still hold the records of the case before.
        gLog = RecordingLog();
        // A start writes the chosen quality and scale back into the configuration. Without this
        // reset the second case would begin with Low and 1 / 1.5 from the first and not show that
        // an unmatched device keeps its setting.
        Config.RendererConfig.GFXQualityLevel = 2;
        Config.RendererConfig.SemiResolutionScreenScale = 1.0f;
        gAnswers.Mobile = true;
        gAnswers.Model = "iPhone99,9";
        gAnswers.Renderer = "Apple A11 GPU";
        const std::string log = Start(c.Width, c.Height);
        EXPECT_TRUE(Contains(log, c.Line)) << log;
        EXPECT_EQ(Config.RendererConfig.GFXQualityLevel, c.Quality);
        EXPECT_FLOAT_EQ(Config.RendererConfig.SemiResolutionScreenScale, 1.0f / c.Factor);
        // Divides by the reciprocal, as the scale is stored, instead of multiplying by the factor.
        // For 2436 and 1.5 the result is about 3654, and as the cast cuts the fraction, another
        // order of float operations could end one lower and miss the log line.
        const uint32_t side =
            static_cast<uint32_t>(static_cast<float>(std::max(c.Width, c.Height)) / (1.0f / c.Factor));
        char expected[128];
        std::snprintf(expected, sizeof(expected), "MaxSide:%u MemSize:%u ReqMemSizeMult:0.500000 BestResMode:%u", side,
                      GetSystemMemoryMB(), GetSystemMemoryMB() >= 256 ? c.TextureMode : 0u);
        EXPECT_TRUE(Contains(log, expected)) << log;
        EXPECT_EQ(gLog.LastSettings.EnableFSE, 1) << "quality above 0";
        // The next case calls Start again, so the renderer has to be closed inside the loop.
        gBrenilRenderer.Close();
    }
}

// The row is filled in by hand with quality 0, the lowest level. Full-screen effects go off and
// simplified lighting goes on, yet the effect size is still worked out: 1136 is wider than 1024,
// so it is a quarter, 284.
TEST_F(BrenilRendererDeviceSetupTest, UltraLowOnMobileTurnsFullScreenEffectsOff)
{
    gProjectConfig.AndroidDeviceConfig.Add(MobileDeviceEntry());
    gProjectConfig.AndroidDeviceConfig[0].Device = NameString("iPod");
    gProjectConfig.AndroidDeviceConfig[0].Quality = 0;
    gAnswers.Mobile = true;
    gAnswers.Model = "iPod";
    Start(1136, 640);
    EXPECT_EQ(gLog.LastSettings.EnableFSE, 0);
    EXPECT_EQ(gLog.LastSettings.SimplifiedLighting, 1);
    EXPECT_EQ(gLog.LastSettings.EffectWidth, 1136u / 4);
}

TEST_F(BrenilRendererDeviceSetupTest, ChangingTheResolutionAppliesANewLayout)
{
    Config.Standalone = true;
    // The hook is a lambda without captures, so what it records has to be static. The counter is
    // set to 0 again below because a static keeps its value if the test is repeated in one
    // process.
    static ScreenLayout told;
    static int tellings = 0;
    tellings = 0;
    BrenilRendererHooks hooks;
    hooks.ScreenLayoutChanged = [](const ScreenLayout& layout) {
        told = layout;
        ++tellings;
    };
    // Set before Start, or the call made during Init would be missed.
    BrenilRenderer::SetHooks(hooks);
    Start(1334, 750);
    EXPECT_EQ(tellings, 1) << "Init tells the game about its first layout";
    // Drops the records of the start, so the counts below belong to the change alone.
    gLog.Clear();

    testing::internal::CaptureStderr();
    // The first argument comes back in the record "ResetDevice 7". The new buffer is wider than
    // 16:9: 1125 * 16 / 9 = 2000 columns are used, and the remaining 436 are split into 218 on
    // each side.
    gBrenilRenderer.ChangeScreenResolution(7, 2436, 1125, true, false);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(tellings, 2);
    EXPECT_EQ(told.BackBufferWidth, 2436u);
    EXPECT_EQ(told.ViewportX, 218u);
    const ScreenLayout& current = gBrenilRenderer.GetCurrentScreenLayout();
    // Compares the whole structures byte by byte, so a single field left at its old value is
    // enough to fail.
    EXPECT_EQ(std::memcmp(&current, &gBrenilRenderer.GetComputedScreenLayout(), sizeof(ScreenLayout)), 0)
        << "the render thread applied the computed layout";
    EXPECT_TRUE(Contains(log, "Creating RTs [bb = 2436 x 1125]")) << log;
    EXPECT_EQ(gLog.Count("SetDisplayMode 0 2436 1125"), 1);
    EXPECT_EQ(gLog.Count("ResetDevice 7"), 1);
    const DeviceSettings& s = gLog.LastSettings;
    EXPECT_EQ(s.UseLetterboxViewport, 1);
    EXPECT_EQ(s.ViewportX, 218u);
    EXPECT_EQ(s.ViewportWidth, 2000u);
    EXPECT_EQ(s.SceneWidth, 2000u);
    EXPECT_FLOAT_EQ(s.AspectRatio, 16.0f / 9.0f);

    // The screen viewport of the device is now the letterbox.
    OnRenderThread([](BrenilRenderer& r) { r.GetDevice()->SetViewportForRenderTarget(RENDERTARGET_SCREEN); });
    // Selecting the screen target must give the letterbox's left edge and width, not 0 and 2436.
    EXPECT_EQ(Device()->CurrentViewportX, 218u);
    EXPECT_EQ(Device()->CurrentViewportSizeX, 2000u);
}

// With no area to draw on, the settings still reach the device, but the reset is left out and with
// it the targets. The mode list keeps one entry.
TEST_F(BrenilRendererDeviceSetupTest, ZeroSizedBackBufferHandsSettingsOverButCreatesNoTargets)
{
    Start(0, 0);
    EXPECT_GE(gLog.SettingsCount, 1);
    EXPECT_EQ(gLog.CreatedTargets, 0);
    EXPECT_EQ(gLog.Count("ResetDevice"), 0);
    EXPECT_EQ(gBrenilRenderer.GetDisplayModeList().Size(), 1);
}

// Bytes of a null device buffer.
std::string Contents(const DeviceVertexBuffer* buffer)
{
    // The cast holds because the recording device keeps its buffers as those of the null device.
    const NullVertexBuffer* own = static_cast<const NullVertexBuffer*>(buffer);
    // The size is passed along because the data is binary, and a zero byte would otherwise end the
    // string. A null buffer gives an empty string, so released shapes can be passed in as well.
    return own ? std::string(reinterpret_cast<const char*>(own->Data), own->Size) : std::string();
}
std::string Contents(const DeviceIndexBuffer* buffer)
{
    const NullIndexBuffer* own = static_cast<const NullIndexBuffer*>(buffer);
    return own ? std::string(reinterpret_cast<const char*>(own->Data), own->Size) : std::string();
}

TEST_F(BrenilRendererDeviceSetupTest, TargetsAndShapesAreDroppedInTheBackgroundAndComeBackTheSame)
{
    Start(1334, 750);
    // Shapes are compared by their bytes, not their pointers, since recreated buffers may be
    // different objects at different addresses.
    std::vector<std::string> before;
    for (uint32_t shape = 0; shape < PREDEFINEDSHAPE_COUNT; ++shape)
    {
        const PredefinedShapeBuffers& b = gBrenilRenderer.GetPredefinedShape(shape);
        before.push_back(Contents(b.VertexBuffer) + "|" + Contents(b.WireIndexBuffer) + "|" +
                         Contents(b.SolidIndexBuffer));
    }
    EXPECT_NE(gBrenilRenderer.GetInstancingManager(), nullptr);
    gLog.Clear();
    gBrenilRenderer.ReleaseRenderTargets();
    // The release is work for the render thread, so the tasks are flushed before the log and the
    // pointers are read.
    gBrenilRenderer.FlushTasks(true);
    EXPECT_EQ(gLog.Count("Finish"), 1) << "nothing pending in the background";
    EXPECT_EQ(gLog.Count("ReleaseRenderTargets"), 1);
    EXPECT_EQ(gBrenilRenderer.GetPredefinedShape(PREDEFINEDSHAPE_BOX).VertexBuffer, nullptr);
    EXPECT_EQ(Device()->GetFullRangeQuadVertexBuffer(), nullptr);

    EXPECT_EQ(gBrenilRenderer.GetInstancingManager(), nullptr) << "the instancing manager goes with the targets";

    gBrenilRenderer.ReleaseRenderTargets();  // already released: nothing
    gBrenilRenderer.FlushTasks(true);
    // The log was not cleared after the first release, so a count that stays at 1 shows that the
    // second one did nothing.
    EXPECT_EQ(gLog.Count("Finish"), 1);

    gBrenilRenderer.RecreateRenderTargets();
    gBrenilRenderer.FlushTasks(true);
    EXPECT_EQ(gLog.Count("CreateRenderTargets"), 1);
    EXPECT_NE(gBrenilRenderer.GetInstancingManager(), nullptr) << "and comes back with them";
    for (uint32_t shape = 0; shape < PREDEFINEDSHAPE_COUNT; ++shape)
    {
        const PredefinedShapeBuffers& b = gBrenilRenderer.GetPredefinedShape(shape);
        EXPECT_EQ(Contents(b.VertexBuffer) + "|" + Contents(b.WireIndexBuffer) + "|" + Contents(b.SolidIndexBuffer),
                  before[shape])
            << "shape " << shape;
    }
}

TEST_F(BrenilRendererDeviceSetupTest, DeviceStatesComeAndGoAndTheDeviceClosesClean)
{
    Start(1334, 750);
    // A started device already holds states and declarations, so the checks count what is added to
    // these numbers.
    const int statesBefore = Device()->GetDepthStencilStateCount();
    const int declarationsBefore = Device()->GetVertexDeclarationCount();
    gBrenilRenderer.CreateDeviceStates();
    gBrenilRenderer.FlushTasks(true);
    // Five states, three of them new: the compose state equals the first
    // deferred-light one and the G-buffer state a no-stencil one. The mesh
    // gathering adds its 20 outline-group states; the UI's clip stack its
    // mark, test and clear states: 96 entries, 27 of them distinct and new
    // (the byte masks repeat past depth 8).
    EXPECT_EQ(Device()->GetDepthStencilStateCount(), statesBefore + 3 + 20 + 27);
    // The light declaration is the shapes' position-only declaration; the
    // compose one is the screen quads'; the UI vertex declaration and the
    // font's are new.
    EXPECT_EQ(Device()->GetVertexDeclarationCount(), declarationsBefore + 2);
    // Looks through the cache for one particular state by its description, since the totals above
    // would not notice a wrong mask or operation.
    bool sawAlphaStencil = false;
    for (int i = 0; i < Device()->GetDepthStencilStateCount(); ++i)
    {
        const DepthStencilStateDesc& d = Device()->GetCachedDepthStencilState(i)->Desc;
        if (d.StencilFunc == DEPTHFUNC_NOTEQUAL && d.StencilReadMask == 0x10 && d.PassOp == STENCILOP_REPLACE)
            sawAlphaStencil = true;
    }
    EXPECT_TRUE(sawAlphaStencil);

    testing::internal::CaptureStderr();
    gBrenilRenderer.ReleaseDeviceStates();
    gBrenilRenderer.FlushTasks(true);
    // The caches must be empty, not merely back at statesBefore, so the states made during the
    // start have to go too.
    EXPECT_EQ(Device()->GetDepthStencilStateCount(), 0);
    EXPECT_EQ(Device()->GetVertexDeclarationCount(), 0);
    EXPECT_EQ(Device()->GetPipelineStateCount(), 0);
    gBrenilRenderer.Close();
    const std::string log = testing::internal::GetCapturedStderr();
    // The log is a global apart from the device, so it can still be read after Close has deleted
    // the device.
    EXPECT_TRUE(gLog.Deleted);
    EXPECT_FALSE(Contains(log, "Assertion failed")) << log;
    EXPECT_TRUE(Contains(log, "_CloseDX All done!!!")) << log;
}

// There is no flush between creating and closing, so Close has to cope with states that may still
// be waiting in the task queue as well as with states that were not released.
TEST_F(BrenilRendererDeviceSetupTest, CloseWithoutReleasingStatesIsStillClean)
{
    Start(1334, 750);
    gBrenilRenderer.CreateDeviceStates();
    testing::internal::CaptureStderr();
    gBrenilRenderer.Close();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(Contains(log, "Assertion failed")) << log;
}

// Calls the two set-up steps directly in order to see the result of Init. After the device
// refuses, no settings may be handed over and no targets made. The captured output is dropped.
TEST_F(BrenilRendererDeviceSetupTest, FailedDeviceStopsTheSetUp)
{
    gAnswers.Init = false;
    testing::internal::CaptureStderr();
    gBrenilRenderer.SetInitialScreenSize(1334, 750, 12, 0);
    EXPECT_FALSE(gBrenilRenderer.Init(0, false, false));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(gLog.SettingsCount, 0);
    EXPECT_EQ(gLog.CreatedTargets, 0);
}

TEST_F(BrenilRendererDeviceSetupTest, ResourceHelpers)
{
    // The instancing request below raises this assertion on purpose, so it is announced before
    // anything runs.
    const TestSupport::ExpectedAssertions assertionsExpected{"false @ BrenilRendererResourceCreation.cpp"};
    Start(640, 360);
    DeviceVertexBuffer* dynamicBuffer = nullptr;
    DeviceIndexBuffer* staticBuffer = nullptr;
    testing::internal::CaptureStderr();
    OnRenderThread([&](BrenilRenderer& r) {
        // The arguments 0x200 and 1 give a dynamic buffer, 0x8 and 0 a static one. Both differ
        // between the two calls, so the test does not tell which of them decides.
        dynamicBuffer = r.CreateVertexBuffer(64, 0x200, 1, nullptr);
        staticBuffer = r.CreateIndexBuffer(12, 0x8, 0, nullptr);
        EXPECT_EQ(r.CreateInstancingVertexBuffer(16, nullptr), nullptr);
    });
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(dynamicBuffer, nullptr);
    ASSERT_NE(staticBuffer, nullptr);
    EXPECT_TRUE(dynamicBuffer->Dynamic);
    EXPECT_FALSE(staticBuffer->Dynamic);
    EXPECT_TRUE(Contains(log, "Assertion failed")) << "instancing buffers are not supported";
    // The creator owns one reference to each buffer and gives it back on the render thread, while
    // the device still exists.
    OnRenderThread([&](BrenilRenderer&) {
        dynamicBuffer->Release();
        staticBuffer->Release();
    });
}
}  // namespace
