// The profiler overlay drawn by a running renderer over a recording device:
// where the boxes go, what each draw carries (pipeline, depth state, colour,
// transform, bar heights) and where the texts are printed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Core/CoreInit.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Framework/MobileDeviceEntry.h"
#include "Engine/Framework/Profiler.h"
#include "Engine/Scene/ResourceManager.h"
#include "Tests/Engine/Renderer/RendererTestSupport.h"

namespace
{
using namespace RendererTestSupport;

// A snapshot of the state in force at one DrawPrimitive call. Vertices stays empty for a draw from
// a vertex buffer, so a filled array also marks a draw from user memory.
struct OverlayDraw
{
    uint32_t Type, First, Count;
    int Blend;
    int DepthMode;  // no-stencil mode of the current depth state, -1 for another
    Matrix World;
    float Color[4];
    std::vector<float> Vertices;  // drawn from memory: the bar array
};

struct PrintedText
{
    std::string Text;
    float X, Y;
};

// Written on the render thread, read after a waiting flush.
std::vector<OverlayDraw> gDraws;
std::vector<PrintedText> gPrints;

// The setters latch what they are given, and DrawPrimitive joins the latched values into one
// OverlayDraw. A value stays latched until it is set again, so two draws that share a pipeline or
// uniforms both record it.
class OverlayDevice : public RecordingRenderingDevice
{
public:
    using RecordingRenderingDevice::RecordingRenderingDevice;

    void SetPipelineState(DevicePipelineState* state) override
    {
        Blend = state ? static_cast<int>(state->BlendMode) : -1;
        RecordingRenderingDevice::SetPipelineState(state);
    }
    void SetUserVertices(DeviceVertexDeclaration*, const void* vertices) override
    {
        // Just the pointer is kept here; the floats are copied when the draw arrives.
        UserVertices = static_cast<const float*>(vertices);
    }
    void SetVertexBuffers(DeviceVertexDeclaration* declaration, DeviceVertexBuffer* stream0, DeviceVertexBuffer* stream1,
                          uint32_t offset0, uint32_t offset1) override
    {
        // The user pointer must go when buffers are bound. Otherwise the next box draw would be
        // recorded with bars, read through a pointer that may no longer be valid.
        UserVertices = nullptr;
        RecordingRenderingDevice::SetVertexBuffers(declaration, stream0, stream1, offset0, offset1);
    }
    void SetVertexShaderUniforms(uint32_t frequency, void* data, uint32_t size, const AutoUniform* autoUniforms,
                                 const Matrix* objectMatrix) override
    {
        World = objectMatrix ? *objectMatrix : Matrix::ONE;
        // The colour starts at float 20, which is byte 80, and takes 16 bytes, so the block needs
        // at least 96. A smaller block leaves the previous colour in place.
        if (size >= 96)
            std::memcpy(Color, static_cast<const float*>(data) + 20, sizeof(Color));
        RecordingRenderingDevice::SetVertexShaderUniforms(frequency, data, size, autoUniforms, objectMatrix);
    }
    void DrawPrimitive(uint32_t primitiveType, uint32_t startVertex, uint32_t primitiveCount) override
    {
        OverlayDraw draw{primitiveType, startVertex, primitiveCount, Blend, -1, World, {}, {}};
        std::memcpy(draw.Color, Color, sizeof(Color));
        // The mode is found by comparing state pointers. The null test comes first because two
        // null pointers would compare equal and report a mode that was never set.
        for (uint32_t mode = 0; mode < NO_STENCIL_MODES; ++mode)
            if (GetCurrentDepthStencilState() && GetCurrentDepthStencilState() == GetNoStencilDepthStencilState(mode, 0))
                draw.DepthMode = static_cast<int>(mode);
        // Each history slot is one line: two vertices of three floats, so six floats a slot. The
        // array behind the pointer must hold that many for the whole history, however few samples
        // were taken.
        if (UserVertices)
            draw.Vertices.assign(UserVertices, UserVertices + ProfilerCounter::HISTORY_SIZE * 6);
        gDraws.push_back(draw);
        RecordingRenderingDevice::DrawPrimitive(primitiveType, startVertex, primitiveCount);
    }

private:
    int Blend = -1;
    const float* UserVertices = nullptr;
    Matrix World;
    float Color[4] = {};
};

RenderingDeviceBase* MakeOverlayDevice()
{
    OverlayDevice* device = new OverlayDevice(&gLog);
    device->RendererName = "TestGPU";
    return device;
}

// The pair is made on the first call and handed out again on later ones, so all tests share the
// same two objects. The flag is ignored.
bool FakeSimpleShaders(bool, ShaderObject*& vertexShader, ShaderObject*& pixelShader)
{
    // Shader objects without a resource (pipeline states read their owner).
    static ShaderObject* fakeShaders[2] = {new VertexShaderObject(nullptr), new PixelShaderObject(nullptr)};
    vertexShader = fakeShaders[0];
    pixelShader = fakeShaders[1];
    return true;
}

// The position is read from the translation row of the matrix, so X and Y are where the text
// starts.
void RecordPrint(Font*, const char* text, const Matrix& transform)
{
    gPrints.push_back({text, transform.v[3].x, transform.v[3].y});
}

// Six pixels a character.
float MeasureSixPerCharacter(Font*, const char* text) { return 6.0f * static_cast<float>(std::strlen(text)); }

class ProfilerOverlayTest : public RendererFixture
{
protected:
    // The device factory, shader hook and text hooks are installed before Start, so that the
    // renderer comes up with the recording device. The closing flush waits until the state
    // creation has run on the render thread.
    void SetUp() override
    {
        RendererFixture::SetUp();
        BrenilRenderer::SetDeviceFactory(MakeOverlayDevice);
        BrenilRendererHooks hooks;
        hooks.GetSimpleShaders = FakeSimpleShaders;
        BrenilRenderer::SetHooks(hooks);
        Profiler::SetOverlayTextHooks(RecordPrint, MeasureSixPerCharacter);
        testing::internal::CaptureStderr();
        gResourceManager.Init(true);
        testing::internal::GetCapturedStderr();
        Start(640, 360);
        gBrenilRenderer.CreateDeviceStates();
        gBrenilRenderer.FlushTasks(true);
    }
    void TearDown() override
    {
        testing::internal::CaptureStderr();
        gProfiler.DisableProfiler();
        gProfiler.Close();
        // gProfiler outlives the fixture and holds on to the mask it was given in Init, so it has
        // to let go of Mask before this object is destroyed.
        gProfiler.SetEnabledSet(nullptr);
        RendererFixture::TearDown();
        gResourceManager.Close();
        testing::internal::GetCapturedStderr();
        Profiler::SetOverlayTextHooks(nullptr, nullptr);
        gDraws.clear();
        gPrints.clear();
    }

    // Enables exactly the counters of the mask, then draws one frame.
    void Draw(uint32_t width, uint32_t height)
    {
        // The first flush drains what Init queued before the logs are cleared, so the logs hold
        // one frame. The second waits for that frame, after which this thread may read them.
        gProfiler.Init(Mask);
        gBrenilRenderer.FlushTasks(true);
        gDraws.clear();
        gPrints.clear();
        gProfiler.Render(width, height);
        gBrenilRenderer.FlushTasks(true);
    }

    std::vector<OverlayDraw> DrawsOf(uint32_t type) const
    {
        std::vector<OverlayDraw> out;
        for (const OverlayDraw& draw : gDraws)
            if (draw.Type == type)
                out.push_back(draw);
        return out;
    }

    // Counter id is bit id % 32 of word id / 32, so the three words cover ids 0 to 95.
    uint32_t Mask[3] = {0, 0, 0};
};

TEST_F(ProfilerOverlayTest, OneCounterDrawsOneBoxAndTheStatusLine)
{
    Mask[0] = 1u << PROFILE_MAINIDLE;
    gEntityManager.SetSceneFileName("shelter");
    Draw(1024, 768);
    // The entity manager is global, so the scene name is taken back as soon as the frame is drawn.
    gEntityManager.SetSceneFileName(nullptr);

    ASSERT_EQ(gDraws.size(), 3u);
    const OverlayDraw& background = gDraws[0];
    EXPECT_EQ(background.Type, PRIMITIVE_TRIANGLESTRIP);
    // Two strip triangles use vertices 7 to 10. The outline's six segments use vertices 0 to 6, so
    // the two ranges do not overlap.
    EXPECT_EQ(background.First, 7u);
    EXPECT_EQ(background.Count, 2u);
    EXPECT_EQ(background.Blend, static_cast<int>(BLEND_ALPHA));
    EXPECT_EQ(background.DepthMode, 2);
    EXPECT_EQ(std::vector<float>(background.Color, background.Color + 4), (std::vector<float>{0, 0, 0, 0.5f}));
    // The box starts 161 pixels from the right edge: 1024 - 161 = 863.
    EXPECT_EQ(background.World.v[3], Vector(863, 1, 0, 1));

    const OverlayDraw& outline = gDraws[1];
    EXPECT_EQ(outline.Type, PRIMITIVE_LINESTRIP);
    EXPECT_EQ(outline.First, 0u);
    EXPECT_EQ(outline.Count, 6u);
    EXPECT_EQ(outline.Blend, static_cast<int>(BLEND_NONE));
    EXPECT_EQ(outline.DepthMode, 0);
    EXPECT_EQ(std::vector<float>(outline.Color, outline.Color + 4), (std::vector<float>{0, 0, 1, 1}));
    EXPECT_EQ(outline.World.v[3], Vector(863, 1, 0, 1));

    const OverlayDraw& graph = gDraws[2];
    EXPECT_EQ(graph.Type, PRIMITIVE_LINES);
    EXPECT_EQ(graph.Count, ProfilerCounter::HISTORY_SIZE);
    EXPECT_EQ(std::vector<float>(graph.Color, graph.Color + 4), (std::vector<float>{0, 1, 0, 1}));
    // Bar vertex (i, v) lands at (i + 1, 48 - 29 v) inside the box.
    EXPECT_EQ(graph.World.v[0], Vector(1, 0, 0, 0));
    EXPECT_EQ(graph.World.v[1], Vector(0, -29, 0, 0));
    // The box origin (863, 1) moved by (1, 48). A value of 1 reaches y = 49 - 29 = 20 on the
    // screen, and a value of 0 stays at 49.
    EXPECT_EQ(graph.World.v[3], Vector(864, 49, 0, 1));

    ASSERT_EQ(gPrints.size(), 3u);
    EXPECT_EQ(gPrints[0].Text, "MainIdle");
    EXPECT_FLOAT_EQ(gPrints[0].X, 865);
    EXPECT_FLOAT_EQ(gPrints[0].Y, 2);
    // The statistics end at x + 158.
    EXPECT_FLOAT_EQ(gPrints[1].X + 6.0f * static_cast<float>(gPrints[1].Text.size()), 1021);
    EXPECT_FLOAT_EQ(gPrints[1].Y, 2);
    char expected[512];
    // Scale, quality, texture mode and memory depend on the machine, so the expected line is built
    // from the live values.
    const ScreenLayout& layout = gBrenilRenderer.GetCurrentScreenLayout();
    std::snprintf(expected, sizeof(expected), " (TestGPU -> 1024x768), sc: %.2f, q: %s, tr: %d (f:256), mem: %dMB, scene: shelter",
                  static_cast<double>(layout.ResolutionScale), gQualityLevelNames[layout.QualityLevel],
                  static_cast<int>(gBrenilRenderer.GetTextureResolutionMode()), static_cast<int>(GetSystemMemoryMB()));
    EXPECT_EQ(gPrints[2].Text, expected);
    EXPECT_FLOAT_EQ(gPrints[2].X, 10);
    EXPECT_FLOAT_EQ(gPrints[2].Y, 10);
}

TEST_F(ProfilerOverlayTest, ColumnsFillFromTheTopRightDownwardsThenLeftwards)
{
    // All 96 bits are set, more than the screen can show. Columns are 160 wide and rows 50 high:
    // 1136 / 160 gives 7 and 640 / 50 gives 12.
    Mask[0] = Mask[1] = Mask[2] = 0xFFFFFFFFu;
    Draw(1136, 640);
    const std::vector<OverlayDraw> boxes = DrawsOf(PRIMITIVE_TRIANGLESTRIP);
    // Seven columns of twelve: the counters past the last column are not drawn.
    ASSERT_EQ(boxes.size(), 84u);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(boxes[i].World.v[3], Vector(975, 1.0f + 50.0f * static_cast<float>(i), 0, 1)) << i;
    EXPECT_EQ(boxes[12].World.v[3], Vector(815, 1, 0, 1));
    // Box 83 is row 11 of column 6: x = 975 - 6 * 160 = 15 and y = 1 + 11 * 50 = 551.
    EXPECT_EQ(boxes[83].World.v[3], Vector(15, 551, 0, 1));
    EXPECT_EQ(DrawsOf(PRIMITIVE_LINESTRIP).size(), 84u);
    EXPECT_EQ(DrawsOf(PRIMITIVE_LINES).size(), 84u);
    // Two texts a box, the name and then the statistics, plus the status line. The name of box n
    // is therefore print 2n.
    EXPECT_EQ(gPrints.size(), 84u * 2 + 1);
    EXPECT_EQ(gPrints[0].Text, "FPS");
    EXPECT_EQ(gPrints[83 * 2].Text, gProfiler.GetCounter(83).Name);
}

TEST_F(ProfilerOverlayTest, NarrowScreensKeepOneColumn)
{
    Mask[0] = Mask[1] = 0xFFFFFFFFu;
    struct Case
    {
        uint32_t Width;
        float FirstX;
    };
    // A width of 300 has room for one column. A width of 100 has room for none, yet one is still
    // drawn, starting left of the screen at 100 - 161 = -61.
    for (const Case& c : {Case{300, 139}, Case{100, -61}})
    {
        Draw(c.Width, 640);
        const std::vector<OverlayDraw> boxes = DrawsOf(PRIMITIVE_TRIANGLESTRIP);
        ASSERT_EQ(boxes.size(), 12u) << c.Width;
        for (const OverlayDraw& box : boxes)
            EXPECT_EQ(box.World.v[3].x, c.FirstX) << c.Width;
    }
}

TEST_F(ProfilerOverlayTest, BarsRunFromTheOldestSampleToTheNewest)
{
    Mask[0] = 1u << PROFILE_MAINFRAMETIME;  // game thread, replaced value, graph 10 to 50 ms
    gProfiler.Init(Mask);
    // One frame is rendered per value, because a sample is taken in Render. Clearing the log each
    // time leaves the draws of the last frame, which carry all four samples.
    for (float value : {10.0f, 30.0f, 50.0f, 70.0f})
    {
        gProfiler.SetValue(PROFILE_MAINFRAMETIME, PROFILERTHREAD_GAME, value);
        gDraws.clear();
        gProfiler.Render(800, 600);
        gBrenilRenderer.FlushTasks(true);
    }
    const std::vector<OverlayDraw> graphs = DrawsOf(PRIMITIVE_LINES);
    ASSERT_EQ(graphs.size(), 1u);
    const std::vector<float>& v = graphs[0].Vertices;
    ASSERT_EQ(v.size(), ProfilerCounter::HISTORY_SIZE * 6);
    const uint32_t last = ProfilerCounter::HISTORY_SIZE - 1;
    // Top vertices carry the graph values, the newest at the right end.
    const float expected[4] = {0.0f, 0.5f, 1.0f, 1.0f};
    // Index 1 of a slot is the y of its top vertex. With a range of 10 to 50, 30 gives (30 - 10) /
    // 40 = 0.5, and 70 is clamped to 1.
    for (uint32_t k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(v[(last - 3 + k) * 6 + 1], expected[k]) << k;
    for (uint32_t slot = 0; slot <= last; ++slot)
    {
        EXPECT_FLOAT_EQ(v[slot * 6 + 0], static_cast<float>(slot));
        EXPECT_FLOAT_EQ(v[slot * 6 + 3], static_cast<float>(slot));
        EXPECT_FLOAT_EQ(v[slot * 6 + 4], -1.0f / 29.0f);  // the bar's foot, y = 49 in the box
    }
}

// Either condition suppresses the whole overlay, the status line included.
TEST_F(ProfilerOverlayTest, NothingWithoutCountersOrWithoutTheFont)
{
    Draw(1024, 768);  // no counter enabled
    EXPECT_TRUE(gDraws.empty());
    EXPECT_TRUE(gPrints.empty());

    Mask[0] = 1u << PROFILE_FPS;
    Draw(1024, 768);
    // Shows that this counter does draw while the font is there, so the empty logs below are due
    // to Close. TearDown then closes the profiler a second time.
    EXPECT_FALSE(gDraws.empty());
    testing::internal::CaptureStderr();
    gProfiler.Close();
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(gProfiler.GetFont(), nullptr);
    gDraws.clear();
    gPrints.clear();
    gProfiler.Render(1024, 768);
    gBrenilRenderer.FlushTasks(true);
    EXPECT_TRUE(gDraws.empty());
    EXPECT_TRUE(gPrints.empty());
}

}  // namespace
