// The OpenGL device's drawing half on Mesa: vertex declarations and streams,
// draws read back from a framebuffer, blend, cull, scissor and viewport
// state, and the lazy upload of uniform blocks, counted at the GL layer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Core/Matrix.h"
#include "Engine/Graphics/OpenGLCalls.h"
#include "Tests/Engine/Graphics/OpenGLTestSupport.h"
#include "Support/ExpectedAssertions.h"

using gltest::CapturedLog;

namespace
{
// With Matrix::ONE as ViewProjMatrix, vertex positions are clip-space coordinates already, so x
// from -1 to 1 spans the whole target.
const char kColorVertexShader[] =
    "attribute vec3 Position;\n"
    "uniform mat4 ViewProjMatrix;\n"
    "void main() { gl_Position = ViewProjMatrix * vec4(Position, 1.0); }\n";

// Per frame GlobalFogColor, per object ObjectTint, per draw call DrawOffset.
const char kColorPixelShader[] =
    "precision highp float;\n"
    "uniform vec4 GlobalFogColor;\n"
    "uniform vec4 ObjectTint;\n"
    "uniform vec4 DrawOffset;\n"
    "void main() { gl_FragColor = GlobalFogColor * ObjectTint + DrawOffset; }\n";

// The factor of gl_FragCoord is 1 everywhere: it keeps llvmpipe's fast path
// for plain uniform colours, which drops swizzles, out of the way.
const char kOtherPixelShader[] =
    "precision highp float;\n"
    "uniform vec4 GlobalFogColor;\n"
    "void main() { gl_FragColor = GlobalFogColor.bgra * step(0.0, gl_FragCoord.x); }\n";

// Holds exactly one vec4. ObjectTint and DrawOffset each sit alone at offset 0 of their block, so
// sizeof(Float4) is the full block size the device's length check asks for.
struct alignas(16) Float4
{
    float v[4];
};

// The engine's per-frame blocks: the vertex block starts with ViewProjMatrix,
// the pixel block holds GlobalFogColor at byte 48.
struct FrameBlocks
{
    // Bytes the constructor does not write stay zero, so an upload from a wrong offset shows up as
    // black or a collapsed quad instead of random data.
    alignas(16) uint8_t Vertex[576] = {};
    alignas(16) uint8_t Pixel[224] = {};
    // Puts the identity in bytes 0 up to sizeof(Matrix) of the vertex block and the colour in
    // bytes 48 to 63 of the pixel block.
    FrameBlocks(float r, float g, float b, float a)
    {
        std::memcpy(Vertex, &Matrix::ONE, sizeof(Matrix));
        const float color[4] = {r, g, b, a};
        std::memcpy(Pixel + 48, color, sizeof(color));
    }
};

// Fixture that gives each test an 8 by 8 render target, already bound with a matching viewport,
// and the quad's vertex declaration. Tests set a state and the uniform blocks, draw, then check
// either the GL call counts or the pixels read back. Pipeline states added to States are released
// in TearDown, so a test must not release them itself.
class OpenGLDrawTest : public gltest::OpenGLDeviceTest
{
protected:
    void SetUp() override
    {
        gltest::OpenGLDeviceTest::SetUp();
        // Without a device the fixture's pointers stay null, and TearDown tests Device again
        // before it touches them.
        if (!Device)
            return;
        // The test uniforms are registered before any test builds a pipeline state, because a
        // state looks up its uniform group while it is being created.
        gShaderUniformRegister.AddUniform(gShaderUniformRegister.OpenBlock("GLTestPixelPerObject"), "ObjectTint",
                                          SHADERUNIFORM_VECTOR, 1, 0);
        gShaderUniformRegister.AddUniform(gShaderUniformRegister.OpenBlock("GLTestPixelPerDrawCall"), "DrawOffset",
                                          SHADERUNIFORM_VECTOR, 1, 0);
        // Makes the screen as high as the target. The scissor test counts on this when it turns
        // top-left rows into bottom-left ones.
        UseSizes(Size, Size);
        Target = static_cast<GLRenderTarget*>(Device->CreateRenderTarget(21, false, RENDERTARGET_SCENE));
        // Draws and Clear go to whichever framebuffer is bound, so the target is bound once here
        // for the whole test.
        GL::BindFramebuffer(GL_FRAMEBUFFER, Target->GetFrameBuffer());
        Device->SetViewport(0, 0, Size, Size, 0.0f, 1.0f);
        Declaration = Device->GetVertexDeclaration(gltest::QuadDeclaration());
    }
    // Unbinds first and releases afterwards, so the device does not keep a current state or stream
    // that has lost its last reference. The base class goes last because the steps before it still
    // call Device.
    void TearDown() override
    {
        if (Device)
        {
            Device->SetPipelineState(nullptr);
            Device->ResetVertexStreams();
            for (DevicePipelineState* state : States)
                state->Release();
            Declaration->Release();
            Target->Release();
        }
        gltest::OpenGLDeviceTest::TearDown();
    }

    // The returned pointer is borrowed: States keeps the reference. The newest state can be found
    // again as States.back().
    DevicePipelineState* ColorState(const char* pixelShader = kColorPixelShader, uint32_t blendMode = BLEND_NONE)
    {
        States.push_back(PipelineState(VertexShader(kColorVertexShader), PixelShader(pixelShader), blendMode));
        return States.back();
    }

    // The setters take writable pointers because they can write automatic uniforms into the
    // caller's block. The list of automatic uniforms is null here, so there is nothing to fill in
    // and the const_cast does not lead to a write.
    void SetFrame(const FrameBlocks& blocks)
    {
        Device->SetVertexShaderUniforms(UNIFORMFREQUENCY_PER_FRAME, const_cast<uint8_t*>(blocks.Vertex), sizeof(blocks.Vertex),
                                        nullptr, nullptr);
        Device->SetPixelShaderUniforms(UNIFORMFREQUENCY_PER_FRAME, const_cast<uint8_t*>(blocks.Pixel), sizeof(blocks.Pixel),
                                       nullptr, nullptr);
    }

    // Draws four vertices as two triangles. No index buffer is given although the draw is indexed:
    // after SetVertexBuffers the device uses its shared quad indices. SetVertexAndIndexBuffers
    // with a null index buffer is different and gets refused.
    void DrawFullQuad()
    {
        Device->SetVertexBuffers(Declaration, Device->GetFullRangeQuadVertexBuffer(), nullptr, 0, 0);
        Device->DrawIndexedPrimitive(PRIMITIVE_TRIANGLES, 4, 0, 2);
    }

    // RGBA of the pixel at (x, y), y from the bottom.
    std::vector<uint8_t> Pixel(uint32_t x, uint32_t y)
    {
        // Reads back the whole target for one pixel, which is cheap at this size.
        std::vector<uint8_t> all = ReadPixels(Target->GetFrameBuffer(), Size, Size);
        // Binds the target again after the read, so a test can check a pixel and go on drawing.
        GL::BindFramebuffer(GL_FRAMEBUFFER, Target->GetFrameBuffer());
        // Four bytes per pixel, row by row: (3, 3) starts at byte (3 * 8 + 3) * 4 = 108.
        const size_t at = (size_t(y) * Size + x) * 4;
        return std::vector<uint8_t>(all.begin() + long(at), all.begin() + long(at) + 4);
    }

    void Clear(float r, float g, float b, float a)
    {
        GL::ClearColor(r, g, b, a);
        GL::Clear(GL_COLOR_BUFFER_BIT);
    }

    // Vectors and matrices go up through different GL functions, so both are added. This counts
    // calls and not values: an array sent in one call counts as 1.
    uint32_t UniformCalls() const
    {
        return GL::GetCallCount(GL::FUNCTION_Uniform4fv) + GL::GetCallCount(GL::FUNCTION_UniformMatrix4fv);
    }

    // Has no definition outside the class, so it must only be used by value. Casts such as
    // GLint(Size) in the checks make a temporary where a macro would bind a reference.
    static const uint32_t Size = 8;
    GLRenderTarget* Target = nullptr;
    DeviceVertexDeclaration* Declaration = nullptr;
    std::vector<DevicePipelineState*> States;
};

// Returns the same type as Pixel, so EXPECT_EQ compares all four channels at once and prints them
// on a mismatch.
std::vector<uint8_t> Rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return {r, g, b, a}; }
}  // namespace

// Follows one program through a first draw, an unchanged draw and a draw with one changed block,
// and checks that uploads happen only for what changed.
TEST_F(OpenGLDrawTest, UnchangedBlocksAreNotUploadedAgain)
{
    DevicePipelineState* state = ColorState();
    // The counts below mean nothing if the program did not link, so the test stops here in that
    // case.
    ASSERT_TRUE(static_cast<GLPipelineState*>(state)->Program->Linked);
    // The state has to be current before the per-draw-call block is set, because that block is
    // sent to the current program right away. The other blocks may come earlier, as they wait for
    // the draw.
    Device->SetPipelineState(state);
    SetFrame(FrameBlocks(1.0f, 0.5f, 0.25f, 1.0f));
    Float4 tint = {{1.0f, 1.0f, 1.0f, 1.0f}};
    Float4 offset = {{0.0f, 0.0f, 0.0f, 0.0f}};
    Device->SetPixelShaderUniforms(UNIFORMFREQUENCY_PER_OBJECT, &tint, sizeof(tint), nullptr, nullptr);
    GL::ResetCallCounts();
    Device->SetPixelShaderUniforms(UNIFORMFREQUENCY_PER_DRAW_CALL, &offset, sizeof(offset), nullptr, nullptr);
    EXPECT_EQ(UniformCalls(), 1u) << "a per-draw-call block goes up at once";

    GL::ResetCallCounts();
    DrawFullQuad();
    EXPECT_EQ(GL::GetCallCount(GL::FUNCTION_UniformMatrix4fv), 1u) << "ViewProjMatrix";
    EXPECT_EQ(GL::GetCallCount(GL::FUNCTION_Uniform4fv), 2u) << "GlobalFogColor and ObjectTint";
    // Each channel is colour * 1 + 0, rounded to 8 bits: 0.5 * 255 = 127.5 gives 128 and 0.25 *
    // 255 = 63.75 gives 64.
    EXPECT_EQ(Pixel(3, 3), Rgba(255, 128, 64, 255));

    GL::ResetCallCounts();
    DrawFullQuad();
    EXPECT_EQ(UniformCalls(), 0u) << "nothing changed since the last draw";
    // Shows that the draw itself took place, so the zero above is not the result of a skipped
    // draw.
    EXPECT_EQ(GL::GetCallCount(GL::FUNCTION_DrawElements), 1u);

    // A new per-object block goes up alone.
    Float4 half = {{0.5f, 0.5f, 0.5f, 1.0f}};
    Device->SetPixelShaderUniforms(UNIFORMFREQUENCY_PER_OBJECT, &half, sizeof(half), nullptr, nullptr);
    GL::ResetCallCounts();
    DrawFullQuad();
    EXPECT_EQ(UniformCalls(), 1u);
    // The tint halves red, green and blue: 0.5 gives 128, 0.25 gives 64 and 0.125 * 255 = 31.9
    // gives 32. Alpha is multiplied by 1.
    EXPECT_EQ(Pixel(3, 3), Rgba(128, 64, 32, 255));
    // The device's own counters are not touched by GL::ResetCallCounts, so they cover all three
    // draws, with two triangles each.
    EXPECT_EQ(Device->FrameDrawCallCount, 3u);
    EXPECT_EQ(Device->FramePrimitiveCount, 6u);
}

// Uniform values belong to a GL program, so one new block has to reach every program that uses it,
// but each program only once.
TEST_F(OpenGLDrawTest, EachProgramCatchesUpOnceWithAChangedFrameBlock)
{
    DevicePipelineState* first = ColorState();
    DevicePipelineState* second = ColorState(kOtherPixelShader);
    Float4 tint = {{1.0f, 1.0f, 1.0f, 1.0f}};
    Float4 offset = {{0.0f, 0.0f, 0.0f, 0.0f}};
    Device->SetPixelShaderUniforms(UNIFORMFREQUENCY_PER_OBJECT, &tint, sizeof(tint), nullptr, nullptr);
    SetFrame(FrameBlocks(0.0f, 0.0f, 1.0f, 1.0f));
    Device->SetPipelineState(first);
    Device->SetPixelShaderUniforms(UNIFORMFREQUENCY_PER_DRAW_CALL, &offset, sizeof(offset), nullptr, nullptr);
    // This draw and the next one bring both programs up to date. Without them the first round
    // below would also upload ViewProjMatrix and spoil the counts.
    DrawFullQuad();
    Device->SetPipelineState(second);
    DrawFullQuad();
    // Blue (0, 0, 1, 1) read as .bgra becomes (1, 0, 0, 1).
    EXPECT_EQ(Pixel(0, 0), Rgba(255, 0, 0, 255)) << "the second shader swaps red and blue";

    // One new pixel frame block: each program takes it once.
    FrameBlocks green(0.0f, 1.0f, 0.0f, 1.0f);
    // Only the pixel block is replaced. The vertex block keeps its version, which is why no matrix
    // upload is expected below.
    Device->SetPixelShaderUniforms(UNIFORMFREQUENCY_PER_FRAME, green.Pixel, sizeof(green.Pixel), nullptr, nullptr);
    GL::ResetCallCounts();
    // Round one uploads the colour to both programs; rounds two and three must find it already
    // there.
    for (int round = 0; round < 3; ++round)
    {
        Device->SetPipelineState(first);
        DrawFullQuad();
        Device->SetPipelineState(second);
        DrawFullQuad();
    }
    EXPECT_EQ(GL::GetCallCount(GL::FUNCTION_Uniform4fv), 2u) << "GlobalFogColor once per program";
    EXPECT_EQ(GL::GetCallCount(GL::FUNCTION_UniformMatrix4fv), 0u);
    // The second state is still current when the loop starts, so even the first SetPipelineState
    // is a real switch: 3 rounds * 2 states = 6.
    EXPECT_EQ(GL::GetCallCount(GL::FUNCTION_UseProgram), 6u);
    // Green sits in the middle of .bgra and is not moved by the swap, so either program would give
    // this colour.
    EXPECT_EQ(Pixel(0, 0), Rgba(0, 255, 0, 255));
}

TEST_F(OpenGLDrawTest, OversizedAndShortBlocksAreRefusedWithTheirChecks)
{
    // Names the assertions this test sets off on purpose.
    const TestSupport::ExpectedAssertions assertionsExpected{
        "dataSize<=sizeof(PerFramePSHUniforms)",
        "dataSize<=sizeof(PerFrameVSHUniforms)",
        "def.offset+def.uniformSize*(def.isMatrix?sizeof(Matrix):sizeof(Vector))<=dataSize",
        "false @ RenderingDeviceOpenGLBaseDraw.cpp"};
    DevicePipelineState* state = ColorState();
    Device->SetPipelineState(state);
    SetFrame(FrameBlocks(0.0f, 1.0f, 0.0f, 1.0f));
    Float4 tint = {{1.0f, 1.0f, 1.0f, 1.0f}};
    Float4 offset = {{0.0f, 0.0f, 0.0f, 0.0f}};
    Device->SetPixelShaderUniforms(UNIFORMFREQUENCY_PER_OBJECT, &tint, sizeof(tint), nullptr, nullptr);
    Device->SetPixelShaderUniforms(UNIFORMFREQUENCY_PER_DRAW_CALL, &offset, sizeof(offset), nullptr, nullptr);
    // Uploads all valid blocks first, so a later count of zero means that the refused data did not
    // mark anything as changed.
    DrawFullQuad();
    // The versions tell whether a per-frame block was accepted. They are read before the bad calls
    // and must be the same after them.
    const uint32_t pixelVersion = Device->GetUniformVersion(UNIFORMVERSION_FRAME_PSH);
    const uint32_t vertexVersion = Device->GetUniformVersion(UNIFORMVERSION_FRAME_VSH);

    // The buffer is really as long as the size passed with it, so the calls are wrong only in
    // exceeding the per-frame blocks.
    std::vector<uint8_t> big(1025, 0);
    CapturedLog log;
    Device->SetVertexShaderUniforms(UNIFORMFREQUENCY_PER_FRAME, big.data(), 1025, nullptr, nullptr);
    Device->SetPixelShaderUniforms(UNIFORMFREQUENCY_PER_FRAME, big.data(), 1025, nullptr, nullptr);
    std::string text = log.Take();
    EXPECT_NE(text.find("dataSize<=sizeof(PerFrameVSHUniforms)"), std::string::npos) << text;
    EXPECT_NE(text.find("dataSize<=sizeof(PerFramePSHUniforms)"), std::string::npos) << text;
    EXPECT_EQ(Device->GetUniformVersion(UNIFORMVERSION_FRAME_PSH), pixelVersion);
    EXPECT_EQ(Device->GetUniformVersion(UNIFORMVERSION_FRAME_VSH), vertexVersion);
    GL::ResetCallCounts();
    DrawFullQuad();
    EXPECT_EQ(UniformCalls(), 0u);
    EXPECT_EQ(Pixel(1, 1), Rgba(0, 255, 0, 255)) << "the previous block stays";

    // A per-object block shorter than a uniform it should hold.
    CapturedLog second;
    // The block claims 8 bytes, but ObjectTint needs 16: 0 + 1 * 16 <= 8 is false. The uniform is
    // left out, and since everything else is current the draw makes no uniform call.
    Device->SetPixelShaderUniforms(UNIFORMFREQUENCY_PER_OBJECT, &tint, 8, nullptr, nullptr);
    GL::ResetCallCounts();
    DrawFullQuad();
    text = second.Take();
    EXPECT_NE(text.find("def.offset+def.uniformSize*(def.isMatrix?sizeof(Matrix):sizeof(Vector))<=dataSize"),
              std::string::npos)
        << text;
    EXPECT_EQ(UniformCalls(), 0u);

    CapturedLog third;
    // 7 is not one of the update frequencies, so the call ends in the plain false assertion.
    Device->SetPixelShaderUniforms(7, &tint, sizeof(tint), nullptr, nullptr);
    EXPECT_NE(third.Take().find("Assertion failed! (false)"), std::string::npos);
}

TEST_F(OpenGLDrawTest, AutomaticUniformsAreFilledBeforeTheBlockIsKept)
{
    DevicePipelineState* state = ColorState();
    Device->SetPipelineState(state);
    // The world matrix moves the quad out of view: the fill must land in the block.
    Matrix world = Matrix::ONE;
    // Makes the world matrix differ from the identity already in the block, so the comparison
    // below can only succeed if the fill took place.
    world.v[3][0] = 10.0f;
    PerFrameUniformData frame;
    // With identity for the camera matrices, the expected result is the world matrix alone.
    frame.View = frame.CameraToWorld = frame.CameraToWorldT = frame.Projection = frame.ViewProjection = Matrix::ONE;
    Device->SetPerFrameUniformData(frame);
    FrameBlocks blocks(1.0f, 1.0f, 1.0f, 1.0f);
    // The list carries no count and ends at AUTOUNIFORM_END. The 0 beside AUTOUNIFORM_WORLD places
    // the matrix at the start of the block, where memcmp looks for it.
    const AutoUniform autos[] = {{AUTOUNIFORM_WORLD, 0}, {AUTOUNIFORM_END, 0}};
    Device->SetVertexShaderUniforms(UNIFORMFREQUENCY_PER_FRAME, blocks.Vertex, sizeof(blocks.Vertex), autos, &world);
    // The fill is written into the caller's own memory, so a block passed with automatic uniforms
    // must be writable and its earlier contents are lost.
    EXPECT_EQ(std::memcmp(blocks.Vertex, &world, sizeof(Matrix)), 0);
}

TEST_F(OpenGLDrawTest, StreamsFromMemoryBuffersAndIndicesDrawTheSameTriangles)
{
    const TestSupport::ExpectedAssertions assertionsExpected{
        "(CurrentIndexBufferName || CurrentIndexData) && \"Indexed draw without indices\"",
        "false @ RenderingDeviceOpenGLBaseDraw.cpp"};
    DevicePipelineState* state = ColorState();
    Device->SetPipelineState(state);
    SetFrame(FrameBlocks(1.0f, 0.0f, 1.0f, 1.0f));
    Float4 tint = {{1.0f, 1.0f, 1.0f, 1.0f}};
    Float4 offset = {{0.0f, 0.0f, 0.0f, 0.0f}};
    Device->SetPixelShaderUniforms(UNIFORMFREQUENCY_PER_OBJECT, &tint, sizeof(tint), nullptr, nullptr);
    Device->SetPixelShaderUniforms(UNIFORMFREQUENCY_PER_DRAW_CALL, &offset, sizeof(offset), nullptr, nullptr);

    // The left half of the target: two triangles of a quad, 20-byte vertices.
    const float quad[20] = {-1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, -1, -1, 0, 0, 0};
    // Triangles 0, 1, 2 and 0, 2, 3 are also what a fan over the four vertices produces, so the
    // path without indices must match the others.
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    struct Path
    {
        const char* Name;
        int Kind;
    };
    const Path paths[] = {{"user vertices, shared quad indices", 0},
                          {"user vertices and user indices", 1},
                          {"vertex and index buffers", 2},
                          {"vertex buffer, array draw of a fan", 3}};
    DeviceVertexBuffer* vertexBuffer = Device->CreateVertexBuffer(quad, sizeof(quad), false);
    DeviceIndexBuffer* indexBuffer = Device->CreateIndexBuffer(indices, sizeof(indices), false);
    for (const Path& path : paths)
    {
        SCOPED_TRACE(path.Name);
        // Clears before every path, so pixels left by the previous one cannot make this one pass.
        Clear(0, 0, 0, 0);
        switch (path.Kind)
        {
        case 0:
            Device->SetUserVertices(Declaration, quad);
            Device->DrawIndexedPrimitive(PRIMITIVE_TRIANGLES, 4, 0, 2);
            break;
        case 1:
            Device->SetUserVerticesAndIndices(Declaration, quad, indices);
            Device->DrawIndexedPrimitive(PRIMITIVE_TRIANGLES, 4, 0, 2);
            break;
        case 2:
            Device->SetVertexAndIndexBuffers(Declaration, vertexBuffer, nullptr, indexBuffer);
            Device->DrawIndexedPrimitive(PRIMITIVE_TRIANGLES, 4, 0, 2);
            break;
        case 3:
            Device->SetVertexBuffers(Declaration, vertexBuffer, nullptr, 0, 0);
            // Takes the first vertex and the number of primitives: two fan triangles use four
            // vertices.
            Device->DrawPrimitive(PRIMITIVE_TRIANGLEFAN, 0, 2);
            break;
        }
        EXPECT_EQ(Pixel(1, 1), Rgba(255, 0, 255, 255));
        EXPECT_EQ(Pixel(6, 6), Rgba(0, 0, 0, 0)) << "the right half stays clear";
    }

    // Indexed draws without any index source are refused before GL reads from none.
    Device->SetVertexAndIndexBuffers(Declaration, vertexBuffer, nullptr, nullptr);
    CapturedLog log;
    GL::ResetCallCounts();
    Device->DrawIndexedPrimitive(PRIMITIVE_TRIANGLES, 4, 0, 2);
    EXPECT_NE(log.Take().find("Indexed draw without indices"), std::string::npos);
    // The assertion alone is not enough: the draw must also return before it reaches GL.
    EXPECT_EQ(GL::GetCallCount(GL::FUNCTION_DrawElements), 0u);

    // A line loop has no engine code: reported, nothing drawn.
    CapturedLog second;
    GL::ResetCallCounts();
    Device->DrawPrimitive(2, 0, 3);
    EXPECT_NE(second.Take().find("Assertion failed! (false)"), std::string::npos);
    EXPECT_EQ(GL::GetCallCount(GL::FUNCTION_DrawArrays), 0u);

    vertexBuffer->Release();
    indexBuffer->Release();
}

// Checks that two buffers with different strides feed the same vertex, and that a change of
// declaration switches only the arrays that differ. The shaders use no uniforms, so no blocks are
// set.
TEST_F(OpenGLDrawTest, TwoStreamsFeedOneVertex)
{
    const char* vertex =
        "attribute vec3 Position; attribute vec4 Color; varying vec4 c;\n"
        "void main() { c = Color; gl_Position = vec4(Position, 1.0); }\n";
    const char* pixel = "precision highp float; varying vec4 c; void main() { gl_FragColor = c; }\n";
    PipelineStateDesc desc;
    desc.VertexShader = VertexShader(vertex);
    desc.PixelShader = PixelShader(pixel);
    VertexDeclarationDesc two;
    two.VertexElements[0] = VertexElement{0, 0, VERTEXTYPE_FLOAT3, 0, VERTEXUSAGE_POSITION, 0};
    // Reads the colour from stream 1 at byte 4 of an 8-byte vertex. The offset and stride differ
    // from those of stream 0, so mixing up the streams would change the picture.
    two.VertexElements[1] = VertexElement{1, 4, VERTEXTYPE_COLOR, 0, VERTEXUSAGE_COLOR, 0};
    two.Strides[0] = 12;
    two.Strides[1] = 8;
    DevicePipelineState* state = Device->GetPipelineState(desc, two, NameString(gltest::kTestGroup));
    States.push_back(state);
    DeviceVertexDeclaration* declaration = Device->GetVertexDeclaration(two);

    const float positions[12] = {-1, 1, 0, 1, 1, 0, 1, -1, 0, -1, -1, 0};
    uint8_t colors[32] = {};
    for (int v = 0; v < 4; ++v)
    {
        // Only bytes 4 to 7 of each vertex are set, for example 12 to 15 for vertex 1. Reading at
        // offset 0 would give zeros.
        colors[v * 8 + 4] = 10, colors[v * 8 + 5] = 20, colors[v * 8 + 6] = 30, colors[v * 8 + 7] = 40;
    }
    DeviceVertexBuffer* stream0 = Device->CreateVertexBuffer(positions, sizeof(positions), false);
    DeviceVertexBuffer* stream1 = Device->CreateVertexBuffer(colors, sizeof(colors), false);
    Device->SetPipelineState(state);
    Device->SetVertexBuffers(declaration, stream0, stream1, 0, 0);
    // Bit n stands for attribute location n: position is 0 and colour is 4, so the mask is 1 + 16
    // = 17.
    EXPECT_EQ(RenderingDeviceOpenGLBase::GetEnabledVertexAttributes(), (1u << 0) | (1u << 4));
    Device->DrawIndexedPrimitive(PRIMITIVE_TRIANGLES, 4, 0, 2);
    // All four vertices have the same colour, so interpolation does not change it, and 10 / 255 is
    // stored as 10 again.
    EXPECT_EQ(Pixel(4, 4), Rgba(10, 20, 30, 40));

    // Switching to the one-stream quad disables the colour and enables UV0.
    GL::ResetCallCounts();
    Device->SetVertexBuffers(Declaration, Device->GetFullRangeQuadVertexBuffer(), nullptr, 0, 0);
    EXPECT_EQ(RenderingDeviceOpenGLBase::GetEnabledVertexAttributes(), (1u << 0) | (1u << 7));
    // Position stays enabled through the switch, so exactly one array is turned on and one off.
    EXPECT_EQ(GL::GetCallCount(GL::FUNCTION_EnableVertexAttribArray), 1u);
    EXPECT_EQ(GL::GetCallCount(GL::FUNCTION_DisableVertexAttribArray), 1u);
    Device->ResetVertexStreams();
    EXPECT_EQ(RenderingDeviceOpenGLBase::GetEnabledVertexAttributes(), 0u);

    declaration->Release();
    stream0->Release();
    stream1->Release();
}

// A device started on a context where other code turned the attribute arrays
// off (a benchmark's plain GL frame, another device) still feeds its draws:
// the arrays it believed enabled were never enabled again.
TEST_F(OpenGLDrawTest, ADeviceStartedAfterOtherCodeStillEnablesItsArrays)
{
    Device->SetPipelineState(ColorState());
    SetFrame(FrameBlocks(1.0f, 0.0f, 0.0f, 1.0f));
    Float4 tint = {{1.0f, 1.0f, 1.0f, 1.0f}}, offset = {{0.0f, 0.0f, 0.0f, 0.0f}};
    Device->SetPixelShaderUniforms(UNIFORMFREQUENCY_PER_OBJECT, &tint, sizeof(tint), nullptr, nullptr);
    Device->SetPixelShaderUniforms(UNIFORMFREQUENCY_PER_DRAW_CALL, &offset, sizeof(offset), nullptr, nullptr);
    DrawFullQuad();
    // Proves that the setup draws correctly before the GL state is disturbed; otherwise the last
    // check would say nothing about the restart.
    ASSERT_EQ(Pixel(3, 3), Rgba(255, 0, 0, 255));

    // These raw gl calls go past the GL:: layer, so the device is not told that its arrays are
    // off. Sixteen locations include every engine attribute, from position at 0 to UV7 at 14.
    for (GLuint location = 0; location < 16; ++location)
        glDisableVertexAttribArray(location);
    glUseProgram(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Starts the same device object again on the changed context. Init has to bring its record of
    // enabled arrays back in line with GL.
    ASSERT_TRUE(Device->Init());
    GL::BindFramebuffer(GL_FRAMEBUFFER, Target->GetFrameBuffer());
    Device->SetViewport(0, 0, Size, Size, 0.0f, 1.0f);
    // Wipes the red of the first draw, which would otherwise satisfy the final check even if
    // nothing were drawn.
    Clear(0, 0, 0, 0);
    // Going through null makes the next call a real change of state, so the program that
    // glUseProgram(0) unbound is bound again.
    Device->SetPipelineState(nullptr);
    Device->SetPipelineState(States.back());
    // This block goes to the current program when it is set, so it follows the state. The frame
    // and object blocks are not set again: the device still holds them.
    Device->SetPixelShaderUniforms(UNIFORMFREQUENCY_PER_DRAW_CALL, &offset, sizeof(offset), nullptr, nullptr);
    DrawFullQuad();
    EXPECT_EQ(Pixel(3, 3), Rgba(255, 0, 0, 255));
}

TEST_F(OpenGLDrawTest, BonesGoUpAsThreeRowsPerBoneOncePerChange)
{
    // Two bones of three vec4 rows make six entries. Entry 4 is 1 * 3 + 1, the second row of the
    // second bone, so the colour shows whether rows are packed three to a bone.
    const char* vertex =
        "attribute vec3 Position; uniform vec4 BoneMatrices[6]; varying vec4 c;\n"
        "void main() { c = BoneMatrices[4]; gl_Position = vec4(Position, 1.0); }\n";
    const char* pixel = "precision highp float; varying vec4 c; void main() { gl_FragColor = c; }\n";
    DevicePipelineState* state = PipelineState(VertexShader(vertex), PixelShader(pixel));
    States.push_back(state);
    // GL gives -1 as the location of a uniform the program does not have.
    EXPECT_GE(static_cast<GLPipelineState*>(state)->BoneMatricesLocation, 0);
    Device->SetPipelineState(state);
    float bones[24] = {};
    // Row 4 starts at float 4 * 4 = 16. All other rows stay zero, so a wrong row would draw black.
    bones[16] = 0.0f, bones[17] = 1.0f, bones[18] = 1.0f, bones[19] = 1.0f;  // second bone, second row
    Device->SetBoneMatrices(bones, 2);
    GL::ResetCallCounts();
    DrawFullQuad();
    // The bones are sent by the draw and not by SetBoneMatrices, with all rows in a single call.
    EXPECT_EQ(GL::GetCallCount(GL::FUNCTION_Uniform4fv), 1u);
    EXPECT_EQ(Pixel(2, 2), Rgba(0, 255, 255, 255));
    GL::ResetCallCounts();
    DrawFullQuad();
    EXPECT_EQ(GL::GetCallCount(GL::FUNCTION_Uniform4fv), 0u);
}

// ---------------------------------------------------------------------------

TEST_F(OpenGLDrawTest, VertexElementsBecomeAttributesByTypeAndUsage)
{
    const TestSupport::ExpectedAssertions assertionsExpected{
        "false @ RenderingDeviceOpenGLBaseDraw.cpp",
        "sig.VertexElements[i].UsageIndex<=VERTEXATTRIB_UVMAX-VERTEXATTRIB_UV0"};
    struct Case
    {
        uint8_t Type;
        uint8_t Usage;
        uint32_t Location;
        uint32_t GLType;
        uint8_t Components;
        uint8_t Normalized;
    };
    // The vertex type alone does not settle the GL type: VERTEXTYPE_UBYTE4N is read as signed
    // bytes for a normal but as unsigned bytes for a tangent. Both rows are needed.
    const Case cases[] = {
        {VERTEXTYPE_FLOAT1, VERTEXUSAGE_BLENDWEIGHT, 1, GL_FLOAT, 1, 0},
        {VERTEXTYPE_FLOAT2, VERTEXUSAGE_TEXCOORD, 7, GL_FLOAT, 2, 0},
        {VERTEXTYPE_FLOAT3, VERTEXUSAGE_POSITION, 0, GL_FLOAT, 3, 0},
        {VERTEXTYPE_FLOAT4, VERTEXUSAGE_TANGENT, 5, GL_FLOAT, 4, 0},
        {VERTEXTYPE_COLOR, VERTEXUSAGE_COLOR, 4, GL_UNSIGNED_BYTE, 4, 1},
        {VERTEXTYPE_UBYTE4, VERTEXUSAGE_BLENDINDICES, 2, GL_UNSIGNED_BYTE, 4, 0},
        {VERTEXTYPE_SHORT2, VERTEXUSAGE_TEXCOORD, 7, GL_SHORT, 2, 0},
        {VERTEXTYPE_SHORT4, VERTEXUSAGE_BINORMAL, 6, GL_SHORT, 4, 0},
        {VERTEXTYPE_UBYTE4N, VERTEXUSAGE_NORMAL, 3, GL_BYTE, 4, 1},
        {VERTEXTYPE_UBYTE4N, VERTEXUSAGE_TANGENT, 5, GL_UNSIGNED_BYTE, 4, 1},
        {VERTEXTYPE_SHORT2N, VERTEXUSAGE_TEXCOORD, 7, GL_SHORT, 2, 1},
        {VERTEXTYPE_SHORT4N, VERTEXUSAGE_NORMAL, 3, GL_SHORT, 4, 1},
        {VERTEXTYPE_USHORT2N, VERTEXUSAGE_TEXCOORD, 7, GL_UNSIGNED_SHORT, 2, 1},
        {VERTEXTYPE_USHORT4N, VERTEXUSAGE_COLOR, 4, GL_UNSIGNED_SHORT, 4, 1},
    };
    for (const Case& c : cases)
    {
        // A uint8_t would be printed as a character, so the cast makes the trace show a number.
        SCOPED_TRACE(int(c.Type));
        VertexDeclarationDesc desc;
        // Uses stream 1 and offset 300, which a single byte would cut to 300 - 256 = 44.
        desc.VertexElements[0] = VertexElement{1, 300, c.Type, 0, c.Usage, 0};
        desc.Strides[1] = 320;
        GLVertexDeclaration* declaration = static_cast<GLVertexDeclaration*>(Device->CreateVertexDeclaration(desc));
        const GLVertexAttribute& attribute = declaration->Attributes[1][c.Location];
        EXPECT_EQ(attribute.Type, c.GLType);
        EXPECT_EQ(attribute.Components, c.Components);
        EXPECT_EQ(attribute.Normalized, c.Normalized);
        EXPECT_EQ(attribute.Offset, 300) << "offsets past 255 are kept";
        // A Type of 0 marks an unused slot, so the element must not show up in the other stream.
        EXPECT_EQ(declaration->Attributes[0][c.Location].Type, 0u);
        declaration->ReferenceCount = 0;
        delete declaration;
    }

    VertexDeclarationDesc odd;
    // UV0 is location 7 and the last one is 14, so index 8 would land on 15, past the table.
    odd.VertexElements[0] = VertexElement{0, 0, VERTEXTYPE_FLOAT2, 0, VERTEXUSAGE_TEXCOORD, 8};
    odd.VertexElements[1] = VertexElement{0, 8, VERTEXTYPE_FLOAT2, 0, 4, 0};
    odd.VertexElements[2] = VertexElement{0, 16, 13, 0, VERTEXUSAGE_POSITION, 0};
    // Attributes is checked for streams 0 and 1 only; an element of stream 2 must not end up in
    // either of them.
    odd.VertexElements[3] = VertexElement{2, 0, VERTEXTYPE_FLOAT2, 0, VERTEXUSAGE_NORMAL, 0};
    // The one valid element comes last on purpose: it is kept only if the bad ones are skipped and
    // do not end the loop. Index 7 gives location 7 + 7 = 14.
    odd.VertexElements[4] = VertexElement{0, 24, VERTEXTYPE_FLOAT2, 0, VERTEXUSAGE_TEXCOORD, 7};
    CapturedLog log;
    GLVertexDeclaration* declaration = static_cast<GLVertexDeclaration*>(Device->CreateVertexDeclaration(odd));
    const std::string text = log.Take();
    EXPECT_NE(text.find("sig.VertexElements[i].UsageIndex<=VERTEXATTRIB_UVMAX-VERTEXATTRIB_UV0"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Assertion failed! (false)"), std::string::npos) << "usage 4 and type 13";
    for (uint32_t location = 0; location < VERTEXATTRIB_UVMAX; ++location)
    {
        EXPECT_EQ(declaration->Attributes[0][location].Type, 0u) << location;
        EXPECT_EQ(declaration->Attributes[1][location].Type, 0u) << location;
    }
    EXPECT_EQ(declaration->Attributes[0][VERTEXATTRIB_UVMAX].Type, uint32_t(GL_FLOAT)) << "UV7";
    EXPECT_EQ(declaration->Attributes[0][VERTEXATTRIB_UVMAX].Offset, 24);
    declaration->ReferenceCount = 0;
    delete declaration;
}

TEST_F(OpenGLDrawTest, BlendModesCombineWithTheTarget)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"mode < BLEND_BLENDCOUNT"};
    struct Case
    {
        uint32_t Mode;
        uint8_t Expected;  // red, from target 64 and source 128
    };
    // With source 128 and target 64, add gives 192, subtract is source minus target and gives 64
    // (the other way round would clamp to 0), and multiply gives 128 * 64 / 255 = 32.
    const Case cases[] = {{BLEND_NONE, 128}, {BLEND_ADD, 192}, {BLEND_SUBTRACT, 64}, {BLEND_MULTIPLY, 32},
                          {BLEND_MIN, 64},   {BLEND_MAX, 128}};
    Float4 tint = {{1.0f, 1.0f, 1.0f, 1.0f}};
    Float4 offset = {{0.0f, 0.0f, 0.0f, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Mode);
        // The blend mode is part of the pipeline state, so every case needs a state of its own.
        DevicePipelineState* state = ColorState(kColorPixelShader, c.Mode);
        Device->SetPipelineState(state);
        SetFrame(FrameBlocks(128.0f / 255.0f, 0.0f, 0.0f, 1.0f));
        Device->SetPixelShaderUniforms(UNIFORMFREQUENCY_PER_OBJECT, &tint, sizeof(tint), nullptr, nullptr);
        Device->SetPixelShaderUniforms(UNIFORMFREQUENCY_PER_DRAW_CALL, &offset, sizeof(offset), nullptr, nullptr);
        Clear(64.0f / 255.0f, 0.0f, 0.0f, 1.0f);
        DrawFullQuad();
        // Allows a difference of 1 for the rounding of the blended result to 8 bits.
        EXPECT_NEAR(Pixel(0, 0)[0], c.Expected, 1);
    }

    // A mode past the table is reported and leaves blending as it was.
    GL::ResetCallCounts();
    CapturedLog log;
    // BLEND_BLENDCOUNT is the first value that the check mode < BLEND_BLENDCOUNT rejects.
    DevicePipelineState* state = ColorState(kColorPixelShader, BLEND_BLENDCOUNT);
    Device->SetPipelineState(state);
    EXPECT_NE(log.Take().find("mode < BLEND_BLENDCOUNT"), std::string::npos);
    EXPECT_EQ(GL::GetCallCount(GL::FUNCTION_BlendFunc), 0u);
}

TEST_F(OpenGLDrawTest, CullScissorAndViewportState)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"false @ RenderingDeviceOpenGLBaseDraw.cpp", "zMin==0.0f && zMax==1.0f"};
    // Asks GL itself, so the checks see the real state and do not add to the GL:: call counts. The
    // -1 fill keeps a query that wrote nothing from looking like a valid 0.
    auto integers = [](GLenum name, int count) {
        std::vector<GLint> values(size_t(count), -1);
        glGetIntegerv(name, values.data());
        return values;
    };
    Device->SetCullMode(CULLMODE_FRONT);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(integers(GL_CULL_FACE_MODE, 1)[0], GL_FRONT);
    GL::ResetCallCounts();
    Device->SetCullMode(CULLMODE_FRONT);
    // Setting the mode that is already current must not reach GL at all.
    EXPECT_EQ(GL::GetTotalCallCount(), 0u);
    Device->SetCullMode(CULLMODE_BACK);
    EXPECT_EQ(integers(GL_CULL_FACE_MODE, 1)[0], GL_BACK);
    Device->SetCullMode(CULLMODE_NONE);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    CapturedLog cull;
    Device->SetCullMode(3);
    EXPECT_NE(cull.Take().find("Assertion failed! (false)"), std::string::npos);

    // Top-left rectangles on a screen of Size rows become bottom-left boxes.
    Device->EnableScissor(true);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    Device->SetScissorRect(DeviceRect{0, 0, int32_t(Size), int32_t(Size)});
    EXPECT_EQ(integers(GL_SCISSOR_BOX, 4), (std::vector<GLint>{0, 0, GLint(Size), GLint(Size)}));
    // The rectangle is left, top, right, bottom. Width is 5 - 1 = 4, height is 3 - 2 = 1, and the
    // bottom edge at row 3 from the top becomes y = 8 - 3 = 5.
    Device->SetScissorRect(DeviceRect{1, 2, 5, 3});
    EXPECT_EQ(integers(GL_SCISSOR_BOX, 4), (std::vector<GLint>{1, GLint(Size) - 3, 4, 1}));
    Device->EnableScissor(false);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));

    CapturedLog viewport;
    Device->SetViewport(1, 2, 3, 4, 0.0f, 0.5f);
    EXPECT_NE(viewport.Take().find("zMin==0.0f && zMax==1.0f"), std::string::npos);
    // The depth range is reported, but the rectangle is still applied, and its y is passed on
    // without the flip that scissor rectangles get.
    EXPECT_EQ(integers(GL_VIEWPORT, 4), (std::vector<GLint>{1, 2, 3, 4}));
}

TEST_F(OpenGLDrawTest, BeginFrameDropsTheStatesItOverrides)
{
    DepthStencilStateDesc desc;
    desc.DepthFunc = DEPTHFUNC_LESSEQUAL;
    desc.DepthWrite = 1;
    DeviceDepthStencilState* depth = Device->GetDepthStencilState(desc);
    DevicePipelineState* state = ColorState();
    Device->SetPipelineState(state);
    Device->SetDepthStencilState(depth);
    // Plants a value other than zero, so the check below can tell that BeginFrame resets the
    // counter.
    Device->FrameDrawCallCount = 5;
    Device->BeginFrame(nullptr);
    EXPECT_EQ(Device->GetCurrentPipelineState(), nullptr);
    EXPECT_EQ(Device->GetCurrentProgram(), nullptr);
    EXPECT_EQ(Device->FrameDrawCallCount, 0u);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    // The same state set again after the frame began switches the test back on.
    Device->SetDepthStencilState(depth);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    // Takes the state off the device before its reference is given back.
    Device->SetDepthStencilState(nullptr);
    depth->Release();
    GL::BindFramebuffer(GL_FRAMEBUFFER, Target->GetFrameBuffer());
}

TEST_F(OpenGLDrawTest, StatesWithoutAGroupGetOnlyTheFrameUniformsAndShadersCanBeDetached)
{
    const TestSupport::ExpectedAssertions assertionsExpected{
        "gShaderUniformRegister.GetGroupDefinition(uniformStructureId.Get())"};
    // The capture starts before the state is created, since the missing group is reported during
    // creation.
    CapturedLog log;
    DevicePipelineState* state =
        PipelineState(VertexShader(kColorVertexShader), PixelShader(kColorPixelShader), BLEND_NONE, "NoSuchGroup");
    States.push_back(state);
    EXPECT_NE(log.Take().find("gShaderUniformRegister.GetGroupDefinition(uniformStructureId.Get())"), std::string::npos);
    const GLPipelineState* own = static_cast<const GLPipelineState*>(state);
    // Each range is a begin and an end index into Uniforms, with the end not included, so a
    // difference of 1 means one uniform for that shader stage.
    EXPECT_EQ(own->UniformRanges[UNIFORMFREQUENCY_PER_FRAME][0][1] - own->UniformRanges[UNIFORMFREQUENCY_PER_FRAME][0][0], 1);
    EXPECT_EQ(own->UniformRanges[UNIFORMFREQUENCY_PER_FRAME][1][1] - own->UniformRanges[UNIFORMFREQUENCY_PER_FRAME][1][0], 1);
    // The pixel shader also declares ObjectTint and DrawOffset, but these are known only through
    // the group, so they are missing here.
    EXPECT_EQ(own->Uniforms.Size(), 2) << "ViewProjMatrix and GlobalFogColor; no group uniforms";
    EXPECT_TRUE(own->Uniforms[0].isMatrix);

    // The state itself survives the detaching: it only lets go of its shaders, and TearDown still
    // releases it.
    Device->DetachPipelineShaders();
    EXPECT_EQ(own->VertexShader, nullptr);
    EXPECT_EQ(own->PixelShader, nullptr);
}
