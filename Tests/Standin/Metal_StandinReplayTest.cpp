// Pixels through the Metal device: the stand-in's replay draws each executed
// pass with OpenGL ES on Mesa, and the drawable is read back top row first.
#include "Engine/Graphics/MetalRendererState.h"
#include "Engine/Graphics/RenderingDeviceMetaliOS.h"
#include "Engine/Graphics/ShaderObject.h"
#include "Engine/Renderer/ShaderUniformRegister.h"
#include "Standin/EGLContext_Standin.h"
#include "Standin/Metal_Standin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Wraps a device shader made by the test so it can stand where the engine expects a ShaderObject.
// It takes over the caller's reference to the DeviceShader, so the caller must not release it as
// well.
class ReplayShaderObject : public ShaderObject
{
public:
    explicit ReplayShaderObject(DeviceShader* shader) : ShaderObject(nullptr) { Shader = shader; }
    ~ReplayShaderObject() override
    {
        // The pointer may be null if the device made no shader. It is cleared after the release
        // because the base class's destructor runs next and must not find a shader that has
        // already been given up.
        if (Shader)
            Shader->Release();
        Shader = nullptr;
    }
    // Does nothing, because the shader arrives ready made through the constructor and there is no
    // code to load.
    void Create(char*& code, uint32_t codeSize) override { (void)code, (void)codeSize; }
};

// The name ReplayTest recurs in the function names (in lower case), the uniform block, the group
// definition and the shader paths. Shader, source and uniforms find one another by it, so rename
// them together.
const char kVertexFunction[] = "vertex_replaytest_0";
const char kFragmentFunction[] = "fragment_replaytest_0";
// Side of the square drawable in pixels, and the row length Pixel counts with. The sample points
// 2, 3, 8 and 12 in the tests assume 16, where the left and right halves meet between columns 7
// and 8.
const uint32_t kSize = 16;

// Gives each test a fresh device with its own layer, shaders and vertex declaration. A test of one
// quad per frame calls Draw; one that needs several quads calls Quad and ReadFrame between its own
// BeginFrame and BeginPass.
class MetalStandinReplayTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!EGLContextStandin::IsAvailable())
            GTEST_SKIP() << "EGL cannot create an OpenGL ES context on this host";
        // The replay takes the process's one context on the GPU thread.
        EGLContextStandin::ClearCurrentContext();
        // Work left by an earlier test must finish before the count is reset, or its violations
        // would be charged to this test, whose TearDown expects none.
        MetalStandin::WaitUntilIdle();
        MetalStandin::ResetViolationCount();
        MetalStandin::SetFunctionSource(kVertexFunction, "attribute vec3 Position;\n"
                                                         "void main() { gl_Position = vec4(Position, 1.0); }\n");
        MetalStandin::SetFunctionSource(kFragmentFunction, "precision mediump float;\n"
                                                           "uniform vec4 DiffuseColor;\n"
                                                           "void main() { gl_FragColor = DiffuseColor; }\n");
        gShaderUniformRegister.Build();
        ShaderUniformList* pixel = gShaderUniformRegister.OpenBlock("ReplayTestPixelPerDrawCall");
        ASSERT_NE(pixel, nullptr);
        // DiffuseColor is the name the fragment source declares, and it starts at offset 0, so the
        // four floats (16 bytes) that Quad passes fill it exactly.
        gShaderUniformRegister.AddUniform(pixel, "DiffuseColor", SHADERUNIFORM_VECTOR, 1, 0);
        ASSERT_NE(gShaderUniformRegister.GetGroupDefinition("ReplayTest", false), nullptr);

        std::shared_ptr<MetalAPI::Device> device = MetalAPI::CreateSystemDefaultDevice();
        SetMetalDevice(device);
        SetMetalLayer(MetalAPI::CreateLayer(device, MetalAPI::PixelFormatBGRA8Unorm_sRGB, kSize, kSize));
        SetMetalDrawableSize(kSize, kSize);
        SetMetalEnabled(1);
        MetalStandin::SetReplayEnabled(true);
        // The cast is unchecked and relies on Metal having been enabled above. The device, layer
        // and drawable size are also in place before the rendering device is created and
        // initialised.
        Device.reset(static_cast<RenderingDeviceMetaliOS*>(CreateRenderingDevice()));
        ASSERT_TRUE(Device->Init());
        DeviceSettings settings;
        settings.ScreenWidth = settings.SceneWidth = settings.EffectWidth = kSize;
        settings.ScreenHeight = settings.SceneHeight = settings.EffectHeight = kSize;
        Device->SetDeviceSettings(settings);
        Device->CreateRenderTargets();
        VertexDeclarationDesc desc;
        desc.VertexElements[0] = VertexElement{0, 0, VERTEXTYPE_FLOAT3, 0, VERTEXUSAGE_POSITION, 0};
        // A vertex is one position of three floats, 3 * 4 = 12 bytes, which is how the vertex
        // arrays below are laid out.
        desc.Strides[0] = 12;
        Declaration = Device->GetVertexDeclaration(desc);
        VertexShader = std::make_unique<ReplayShaderObject>(Device->CreateVertexShader("ReplayTest/0.vsh", "", 0));
        PixelShader = std::make_unique<ReplayShaderObject>(Device->CreatePixelShader("ReplayTest/0.psh", "", 0));
    }

    void TearDown() override
    {
        // GoogleTest calls TearDown even when SetUp skipped the test, and then there is no device
        // to take down.
        if (!Device)
            return;
        Device->EndFrame();
        // The pipelines were built from the shader objects and the declaration, so they go first,
        // then the shaders and the declaration, and the device closes last.
        for (DevicePipelineState* state : States)
        {
            state->Release();
            delete state;
        }
        VertexShader.reset();
        PixelShader.reset();
        if (Declaration)
            Declaration->Release();
        Device->ReleaseRenderTargets();
        Device->Close();
        Device.reset();
        // The replay is switched off and the sources are emptied only when the GPU thread has
        // nothing left to run, since a pass still queued would need both.
        MetalStandin::WaitUntilIdle();
        MetalStandin::SetReplayEnabled(false);
        MetalStandin::SetFunctionSource(kVertexFunction, "");
        MetalStandin::SetFunctionSource(kFragmentFunction, "");
        SetMetalEnabled(0);
        SetMetalLayer(nullptr);
        SetMetalDevice(nullptr);
        gShaderUniformRegister.Clear();
        // Checked at the very end, so a breach made while drawing or while releasing the device's
        // resources fails the test alike.
        EXPECT_EQ(MetalStandin::GetViolationCount(), 0u);
    }

    // Makes a new state at every call, even for a blend mode used before, and keeps it in States
    // until TearDown. A state therefore outlives the frames drawn with it, also when the GPU
    // executes them late.
    DevicePipelineState* Pipeline(uint32_t blendMode)
    {
        PipelineStateDesc desc;
        desc.VertexShader = VertexShader.get();
        desc.PixelShader = PixelShader.get();
        desc.BlendMode = blendMode;
        desc.HasDepthStencil = 1;  // the drawable's pass has depth and stencil
        DevicePipelineState* state = Device->CreatePipelineState(desc, Declaration, NameString("ReplayTest"));
        States.push_back(state);
        return state;
    }

    // A rectangle in clip coordinates (y up) at depth z with the colour, in
    // the pass being recorded.
    void Quad(uint32_t blendMode, const float colour[4], float x0, float y0, float x1, float y1, float z = 0.5f)
    {
        Device->SetPipelineState(Pipeline(blendMode));
        // The corners run from the top left: 0 top left, 1 top right, 2 bottom right, 3 bottom
        // left. The two triangles share the diagonal from 0 to 2.
        const float vertices[12] = {x0, y1, z, x1, y1, z, x1, y0, z, x0, y0, z};
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        Device->SetUserVerticesAndIndices(Declaration, vertices, indices);
        float uniforms[4] = {colour[0], colour[1], colour[2], colour[3]};
        Device->SetPixelShaderUniforms(UNIFORMFREQUENCY_PER_DRAW_CALL, uniforms, sizeof(uniforms), nullptr, nullptr);
        Device->DrawIndexedPrimitive(PRIMITIVE_TRIANGLES, 4, 0, 2);
    }

    // Draws a rectangle with the colour in the drawable's pass cleared to
    // clearColor, and reads the drawable back.
    std::vector<uint8_t> Draw(uint32_t blendMode, const float colour[4], const float clearColor[4], float x0, float y0,
                              float x1, float y1)
    {
        // Draw is one whole frame: ReadFrame ends what BeginFrame starts here, so it can be called
        // again and again, as the blend test does for its cases.
        Device->BeginFrame(nullptr);
        Device->BeginPass(16, clearColor, 0);
        Quad(blendMode, colour, x0, y0, x1, y1);
        return ReadFrame();
    }

    // Commits the pass, reads the drawable back and presents it.
    std::vector<uint8_t> ReadFrame()
    {
        // The texture is fetched while the drawable is still the active one, before Present, and
        // the shared pointer keeps it alive for the read.
        std::shared_ptr<MetalAPI::Texture> drawable = gMetalRendererState->ActiveDrawable->GetTexture();
        gMetalRendererState->FinishEncoding();
        std::vector<uint8_t> rgba;
        uint32_t width = 0, height = 0;
        bool read = false;
        // The read runs on the GPU thread, which has the OpenGL ES context. The lambda fills
        // locals by reference that are checked straight afterwards, so this relies on the call
        // returning only when the lambda has run.
        MetalStandin::RunOnGPUThread(
            [&] { read = MetalStandin::ReadTexturePixels(drawable.get(), rgba, width, height); });
        EXPECT_TRUE(read);
        EXPECT_EQ(width, kSize);
        EXPECT_EQ(height, kSize);
        Device->Present(0);
        Device->EndFrame();
        return rgba;
    }

    // Four bytes per pixel, rows from the top: (2, 2) starts at byte (2 * 16 + 2) * 4 = 136. If
    // the data is too short, as after a failed read, the result is empty, so callers assert a size
    // of 4 before indexing.
    static std::vector<int> Pixel(const std::vector<uint8_t>& rgba, uint32_t x, uint32_t y)
    {
        const size_t at = (size_t(y) * kSize + x) * 4;
        if (rgba.size() < at + 4)
            return {};
        return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
    }

    std::unique_ptr<RenderingDeviceMetaliOS> Device;
    DeviceVertexDeclaration* Declaration = nullptr;
    std::unique_ptr<ReplayShaderObject> VertexShader, PixelShader;
    std::vector<DevicePipelineState*> States;
};

// The quad spans x from -1 to 0 and y from 0 to 1 with y up, which is columns 0 to 7 of rows 0 to
// 7. An image read bottom row first would show the colour at (2, 12) instead of (2, 2).
TEST_F(MetalStandinReplayTest, AQuadInTheTopLeftQuarterLandsTopLeftInItsColour)
{
    const float colour[4] = {1.0f, 0.5f, 0.25f, 1.0f};
    const float clear[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    std::vector<uint8_t> rgba = Draw(BLEND_NONE, colour, clear, -1.0f, 0.0f, 0.0f, 1.0f);
    // 0.5 * 255 = 127.5 and 0.25 * 255 = 63.75, hence 128 and 64 with one step of tolerance. The
    // values are expected unencoded although the layer's format is sRGB; encoded, 0.5 would come
    // out near 188.
    const std::vector<int> expected = {255, 128, 64, 255};
    std::vector<int> topLeft = Pixel(rgba, 2, 2);
    ASSERT_EQ(topLeft.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(topLeft[i], expected[i], 1) << i;
    EXPECT_EQ(Pixel(rgba, 12, 12), (std::vector<int>{0, 0, 0, 255}));  // bottom right
    EXPECT_EQ(Pixel(rgba, 2, 12), (std::vector<int>{0, 0, 0, 255}));   // bottom left
}

TEST_F(MetalStandinReplayTest, EngineTexelsKeepTheirColours)
{
    // The engine's 32-bit texels lie in memory blue, green, red, alpha, as
    // the OpenGL ES device uploads them; read back they are red, green, blue.
    DeviceTexture* texture = nullptr;
    Device->CreateTexture(texture, 2, 2, 1, 21, false);
    ASSERT_NE(texture, nullptr);
    const uint8_t texel[4] = {0x10, 0x20, 0xF0, 0xFF};
    uint8_t texels[16];
    for (int i = 0; i < 4; ++i)
        std::copy(texel, texel + 4, texels + 4 * i);
    // A row is two texels of 4 bytes, so the pitch is 8 and two rows use up the 16 bytes of
    // texels.
    Device->SetTextureData(texture, 0, 0, 2, 2, 8, texels, sizeof(texels));
    std::shared_ptr<MetalAPI::Texture> metal = static_cast<TextureMetaliOS*>(texture)->Texture;
    ASSERT_TRUE(metal);
    std::vector<uint8_t> rgba;
    uint32_t width = 0, height = 0;
    bool read = false;
    MetalStandin::RunOnGPUThread([&] { read = MetalStandin::ReadTexturePixels(metal.get(), rgba, width, height); });
    // Released before the assertions that follow, because a failing ASSERT leaves the function at
    // once.
    texture->Release();
    ASSERT_TRUE(read);
    ASSERT_EQ(rgba.size(), 16u);
    // The first byte in memory, 0x10, is blue and comes back third; 0xF0 comes back first as red.
    // The three colour bytes all differ, so a swap of any two would show.
    EXPECT_EQ((std::vector<int>{rgba[0], rgba[1], rgba[2], rgba[3]}), (std::vector<int>{0xF0, 0x20, 0x10, 0xFF}));
}

TEST_F(MetalStandinReplayTest, BlendModesMixSourceAndDestinationAsTheOpenGLDeviceDoes)
{
    // Source (1, 0, 0, 0.5) over (0, 0, 1, 1); expected colours from the
    // blend table's factors.
    struct Case
    {
        uint32_t Mode;
        int R, G, B;
    };
    // BLEND_ALPHA gives red 1 * 0.5 and blue 1 * (1 - 0.5), so 128 and 128. BLEND_ADDALPHA leaves
    // the destination whole, so blue stays 255. BLEND_SUBTRACT is source minus destination, with
    // blue 0 - 1 clamped to 0. BLEND_INVMULTIPLY scales the destination by one minus the source,
    // which keeps blue.
    const Case cases[] = {
        {BLEND_NONE, 255, 0, 0},      {BLEND_ALPHA, 128, 0, 128},    {BLEND_ADD, 255, 0, 255},
        {BLEND_ADDALPHA, 128, 0, 255}, {BLEND_INVALPHA, 128, 0, 128}, {BLEND_SUBTRACT, 255, 0, 0},
        {BLEND_MULTIPLY, 0, 0, 0},     {BLEND_INVMULTIPLY, 0, 0, 255}, {BLEND_MIN, 0, 0, 0},
        {BLEND_MAX, 255, 0, 255},
    };
    const float source[4] = {1.0f, 0.0f, 0.0f, 0.5f};
    const float destination[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Mode);
        std::vector<int> p = Pixel(Draw(c.Mode, source, destination, -1.0f, -1.0f, 1.0f, 1.0f), 8, 8);
        ASSERT_EQ(p.size(), 4u);
        EXPECT_NEAR(p[0], c.R, 1);
        EXPECT_NEAR(p[1], c.G, 1);
        EXPECT_NEAR(p[2], c.B, 1);
    }
}
TEST_F(MetalStandinReplayTest, DepthCodesCompareAsOnTheOpenGLDevice)
{
    // A red quad writes depth 0.5; a green one at the same depth (or nearer,
    // or farther) then draws or not by the compare code.
    struct Case
    {
        uint8_t DepthFunc;
        float Z;
        bool Drawn;
    };
    // The new depth is on the left of the comparison: with 0.5 stored, GREATEREQUAL lets 0.7
    // through and stops 0.3.
    const Case cases[] = {
        {DEPTHFUNC_GREATEREQUAL, 0.5f, true}, {DEPTHFUNC_GREATEREQUAL, 0.3f, false},
        {DEPTHFUNC_GREATEREQUAL, 0.7f, true}, {DEPTHFUNC_NOTEQUAL, 0.5f, false},
        {DEPTHFUNC_NOTEQUAL, 0.3f, true},     {DEPTHFUNC_LESSEQUAL, 0.5f, true},
        {DEPTHFUNC_EQUAL, 0.7f, false},
    };
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1}, black[4] = {0, 0, 0, 1};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << int(c.DepthFunc) << " at " << c.Z);
        Device->BeginFrame(nullptr);
        Device->BeginPass(16, black, 0);
        DepthStencilStateDesc write;
        write.DepthWrite = 1;
        DeviceDepthStencilState* first = Device->GetDepthStencilState(write);
        Device->SetDepthStencilState(first);
        Quad(BLEND_NONE, red, -1.0f, -1.0f, 1.0f, 1.0f, 0.5f);
        DepthStencilStateDesc compare;
        compare.DepthFunc = c.DepthFunc;
        DeviceDepthStencilState* second = Device->GetDepthStencilState(compare);
        Device->SetDepthStencilState(second);
        Quad(BLEND_NONE, green, -1.0f, -1.0f, 1.0f, 1.0f, c.Z);
        // The state is unbound before the test gives up its two references, so the device is not
        // left with a state the test has released.
        Device->SetDepthStencilState(nullptr);
        first->Release();
        second->Release();
        std::vector<int> p = Pixel(ReadFrame(), 8, 8);
        ASSERT_EQ(p.size(), 4u);
        // Green reads 255 if the second quad was drawn and 0 if the red one still shows, so 128
        // separates the two clearly.
        EXPECT_EQ(p[1] > 128, c.Drawn) << p[0] << " " << p[1];
    }
}

TEST_F(MetalStandinReplayTest, UserIndexDrawsInFlightKeepTheirIndices)
{
    // Three frames recorded while the GPU is held: each frame's two draws
    // from user indices (left and right halves) must still draw their own
    // triangles when the GPU finally executes them.
    MetalStandin::HoldGPUThread();
    const float colours[3][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    const float black[4] = {0, 0, 0, 1};
    std::vector<std::shared_ptr<MetalAPI::Texture>> drawables;
    // No assertion that could return early stands between holding and releasing the GPU. Three
    // frames also use up the layer's three drawables; asking for a fourth while the GPU is held
    // would wait without end.
    for (int frame = 0; frame < 3; ++frame)
    {
        Device->BeginFrame(nullptr);
        drawables.push_back(gMetalRendererState->ActiveDrawable->GetTexture());
        Device->BeginPass(16, black, 0);
        // One vertex array for both halves: only the indices tell the draws
        // apart, so indices overwritten before the GPU reads them would draw
        // a half twice and leave the other black.
        const float vertices[24] = {-1, 1, 0.5f, 0, 1, 0.5f, 0, -1, 0.5f, -1, -1, 0.5f,
                                    0,  1, 0.5f, 1, 1, 0.5f, 1, -1, 0.5f, 0,  -1, 0.5f};
        const uint16_t halves[2][6] = {{0, 1, 2, 0, 2, 3}, {4, 5, 6, 4, 6, 7}};
        for (int half = 0; half < 2; ++half)
        {
            Device->SetPipelineState(Pipeline(BLEND_NONE));
            Device->SetUserVerticesAndIndices(Declaration, vertices, halves[half]);
            float uniforms[4];
            // The left half takes colour number frame and the right half the next one, wrapping
            // round: frame 2 is blue on the left and red on the right. No two frames look alike,
            // so data leaking between frames would show as well.
            std::copy(colours[(frame + half) % 3], colours[(frame + half) % 3] + 4, uniforms);
            Device->SetPixelShaderUniforms(UNIFORMFREQUENCY_PER_DRAW_CALL, uniforms, sizeof(uniforms), nullptr,
                                           nullptr);
            Device->DrawIndexedPrimitive(PRIMITIVE_TRIANGLES, 8, 0, 2);
        }
        gMetalRendererState->FinishEncoding();
        Device->Present(0);
        Device->EndFrame();
    }
    MetalStandin::ReleaseGPUThread();
    MetalStandin::WaitUntilIdle();
    for (int frame = 0; frame < 3; ++frame)
    {
        SCOPED_TRACE(frame);
        std::vector<uint8_t> rgba;
        uint32_t width = 0, height = 0;
        MetalStandin::RunOnGPUThread(
            [&] { MetalStandin::ReadTexturePixels(drawables[size_t(frame)].get(), rgba, width, height); });
        // Columns 3 and 12 lie well inside the left half (0 to 7) and the right half (8 to 15).
        std::vector<int> left = Pixel(rgba, 3, 8), right = Pixel(rgba, 12, 8);
        ASSERT_EQ(left.size(), 4u);
        ASSERT_EQ(right.size(), 4u);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(left[i], colours[frame][i] > 0.5f ? 255 : 0) << i;
            EXPECT_EQ(right[i], colours[(frame + 1) % 3][i] > 0.5f ? 255 : 0) << i;
        }
    }
}
}  // namespace
