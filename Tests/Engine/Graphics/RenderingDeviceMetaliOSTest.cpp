#include "Engine/Graphics/RenderingDeviceMetaliOS.h"

#include "Engine/Graphics/MetalRendererState.h"
#include "Engine/Graphics/ShaderObject.h"
#include "Standin/Metal_Standin.h"
#include "Tests/Support/TestHelpers.h"
#include "Support/ExpectedAssertions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using TestSupport::Stderr;

// A shader object holding a device shader made on this thread.
class MetalTestShaderObject : public ShaderObject
{
public:
    // Takes over the reference the caller got from the device: nothing is added here, and the
    // destructor releases it once. A null shader is accepted.
    explicit MetalTestShaderObject(DeviceShader* shader) : ShaderObject(nullptr) { Shader = shader; }
    ~MetalTestShaderObject() override
    {
        if (Shader)
            Shader->Release();
        // The base destructor runs after this body, so the pointer is cleared to keep it from
        // reaching a shader already released.
        Shader = nullptr;
    }
    // Has nothing to build, since the device shader arrives ready made through the constructor.
    void Create(char*& code, uint32_t codeSize) override { (void)code, (void)codeSize; }
};

// One stream of 20-byte vertices: three floats of position at bytes 0 to 11 and two of texture
// coordinate at 12 to 19. The tests' arrays of 20 floats are thus four vertices.
VertexDeclarationDesc QuadDeclaration()
{
    VertexDeclarationDesc desc;
    desc.VertexElements[0] = VertexElement{0, 0, VERTEXTYPE_FLOAT3, 0, VERTEXUSAGE_POSITION, 0};
    desc.VertexElements[1] = VertexElement{0, 12, VERTEXTYPE_FLOAT2, 0, VERTEXUSAGE_TEXCOORD, 0};
    desc.Strides[0] = 20;
    return desc;
}

class RenderingDeviceMetaliOSTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Work left over from an earlier test must end before the counter and the recorded passes
        // are cleared, or it would be counted in this one.
        MetalStandin::WaitUntilIdle();
        MetalStandin::ResetViolationCount();
        MetalStandin::SetKeepRecordedPasses(true);
        // The result is dropped on purpose: taking the passes empties the list.
        MetalStandin::TakeRecordedPasses();
        std::shared_ptr<MetalAPI::Device> device = MetalAPI::CreateSystemDefaultDevice();
        // The rendering device gets no Metal device or layer as an argument, so these globals have
        // to be set before it is created.
        SetMetalDevice(device);
        SetMetalLayer(MetalAPI::CreateLayer(device, MetalAPI::PixelFormatBGRA8Unorm_sRGB, 16, 8));
        SetMetalDrawableSize(16, 8);
        SetMetalEnabled(1);
        // static_cast checks nothing, so this relies on the factory returning the Metal device
        // once Metal is enabled.
        Device.reset(static_cast<RenderingDeviceMetaliOS*>(CreateRenderingDevice()));
        // If this fails, gtest skips the test body but still runs TearDown, which then finds
        // Declaration null.
        ASSERT_TRUE(Device->Init());
        DeviceSettings settings;
        settings.ScreenWidth = settings.SceneWidth = 16;
        settings.ScreenHeight = settings.SceneHeight = 8;
        // Half the scene size, so a viewport width of 8 instead of 16 shows that a pass draws at
        // the effect size.
        settings.EffectWidth = 8;
        settings.EffectHeight = 4;
        Device->SetDeviceSettings(settings);
        Device->CreateRenderTargets();
        Declaration = Device->GetVertexDeclaration(QuadDeclaration());
    }

    void TearDown() override
    {
        MetalStandin::ReleaseGPUThread();
        MetalStandin::SetDrawablesAvailable(true);
        MetalStandin::SetMissingFunction("");
        Device->EndFrame();
        if (Declaration)
            Declaration->Release();
        // These states were made outside the cache, so no sweep deletes them. They go before
        // Shaders is cleared, as they point at the shader objects.
        for (DevicePipelineState* state : States)
        {
            state->Release();
            delete state;
        }
        Shaders.clear();
        Device->ReleaseRenderTargets();
        Device->Close();
        // The rendering device is destroyed before the Metal globals it was built on are cleared.
        Device.reset();
        MetalStandin::WaitUntilIdle();
        MetalStandin::SetKeepRecordedPasses(false);
        SetMetalEnabled(0);
        SetMetalLayer(nullptr);
        SetMetalDevice(nullptr);
        EXPECT_EQ(MetalStandin::GetViolationCount(), 0u);
    }

    // Builds a state from two freshly created shaders. The fixture keeps ownership of all three
    // objects until TearDown, so a test must not release the returned pointer.
    DevicePipelineState* Pipeline(const char* vertexName = "Common/UIShader.vsh",
                                  const char* pixelName = "Common/UIShader.psh", uint32_t blend = BLEND_NONE)
    {
        Shaders.push_back(std::make_unique<MetalTestShaderObject>(Device->CreateVertexShader(vertexName, "", 0)));
        // Stays valid through the next push_back: a growing vector moves the unique_ptrs, not the
        // objects they own.
        ShaderObject* vertex = Shaders.back().get();
        Shaders.push_back(std::make_unique<MetalTestShaderObject>(Device->CreatePixelShader(pixelName, "", 0)));
        PipelineStateDesc desc;
        desc.VertexShader = vertex;
        desc.PixelShader = Shaders.back().get();
        desc.BlendMode = blend;
        // The scene pass the tests draw in has depth and stencil attachments.
        desc.HasDepthStencil = 1;
        // Made outside the cache, which would want a registered uniform group
        // the Metal device does not use.
        DevicePipelineState* state = Device->CreatePipelineState(desc, Declaration, NameString());
        States.push_back(state);
        return state;
    }

    // Commits what was recorded and returns the passes executed since the last call.
    std::vector<MetalStandin::RecordedPass> Executed()
    {
        // The order matters: finishing commits the commands, waiting lets them execute, and only
        // then is the list of passes complete. A test that wants to record more afterwards has to
        // begin a new pass.
        gMetalRendererState->FinishEncoding();
        MetalStandin::WaitUntilIdle();
        return MetalStandin::TakeRecordedPasses();
    }

    // Keeps the recorded order. The pointers lead into pass.Commands, so the result must not be
    // used after the pass is gone or its vector has been replaced.
    static std::vector<const MetalStandin::Command*> Commands(const MetalStandin::RecordedPass& pass,
                                                              MetalStandin::CommandKind kind)
    {
        std::vector<const MetalStandin::Command*> found;
        for (const MetalStandin::Command& c : pass.Commands)
            if (c.Kind == kind)
                found.push_back(&c);
        return found;
    }

    std::unique_ptr<RenderingDeviceMetaliOS> Device;
    // Holds one reference from the device's cache, given back in TearDown.
    DeviceVertexDeclaration* Declaration = nullptr;
    std::vector<std::unique_ptr<MetalTestShaderObject>> Shaders;
    std::vector<DevicePipelineState*> States;
};

TEST_F(RenderingDeviceMetaliOSTest, TheFactoryAndTheDeviceFollowTheMetalConventions)
{
    EXPECT_TRUE(Device->FlipsRenderTargetY());
    // The stand-in keeps drawn textures bottom row first, as the game's
    // OpenGL shaders read them: copies to the screen turn them over.
    EXPECT_TRUE(Device->FlipsTextureY());
    EXPECT_FALSE(Device->UsesSymmetricClipDepth());
    EXPECT_TRUE(Device->IsMobileDevice());
    EXPECT_EQ(Device->GetHalfTexelOffset(), 0.0f);
    EXPECT_EQ(Device->SupportedPostprocessPaths, 2u);
    EXPECT_EQ(Device->SamplerCount, 16u);
    EXPECT_EQ(Device->DrawableWidth, 16u);
    EXPECT_EQ(Device->DrawableHeight, 8u);
    EXPECT_STREQ(Device->GetRendererName(), "Metal stand-in on Mesa");
    // A request for a target yields null here; the device draws into the fixed textures of
    // gMetalRendererState, which are checked below.
    EXPECT_EQ(Device->CreateRenderTarget(21, true, 0), nullptr);
    ASSERT_NE(gMetalRendererState, nullptr);
    EXPECT_EQ(Device->GetBlurTexture(), gMetalRendererState->BlurTexture2);
    ASSERT_NE(gMetalRendererState->PreFSETexture, nullptr);
    EXPECT_EQ(gMetalRendererState->PreFSETexture->Texture->GetWidth(), 16u);
    // The glow texture follows the effect width of 8, while the scene texture above has the full
    // 16.
    EXPECT_EQ(gMetalRendererState->GlowTexture->Texture->GetWidth(), 8u);
    EXPECT_EQ(gMetalRendererState->DepthTexture->Texture->GetPixelFormat(), MetalAPI::PixelFormatDepth32Float);
}

// A state is returned even when its Metal pipeline could not be made, so callers need no null
// check of their own. Its PipelineState is null, and setting it or drawing with it must encode
// nothing.
TEST_F(RenderingDeviceMetaliOSTest, AMissingFunctionGivesAPipelineThatDrawsNothing)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"PipelineState"};
    // The function name follows from the pixel shader's path: Shaders/Mesh.Opaque.psh loses its
    // extension, becomes lower case with an underscore for the slash, and gets the prefix
    // fragment_.
    MetalStandin::SetMissingFunction("fragment_shaders_mesh.opaque");
    DevicePipelineState* state = nullptr;
    std::string err = Stderr([&] { state = Pipeline("Shaders/Mesh.Opaque.vsh", "Shaders/Mesh.Opaque.psh"); });
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(static_cast<PipelineStateMetaliOS*>(state)->PipelineState, nullptr);
    EXPECT_NE(err.find(MetalStandin::MissingFunctionError), std::string::npos) << err;
    EXPECT_NE(err.find("Assertion failed! (PipelineState)"), std::string::npos) << err;

    Device->BeginFrame(nullptr);
    Device->BeginPass(2, nullptr, 0);
    Device->SetPipelineState(state);
    static const float kQuad[20] = {};
    Device->SetUserVertices(Declaration, kQuad);
    Device->DrawIndexedPrimitive(PRIMITIVE_TRIANGLES, 4, 0, 2);
    std::vector<MetalStandin::RecordedPass> passes = Executed();
    // The pass itself still runs, because BeginPass opened it; only the state and draw commands
    // are missing from it.
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_TRUE(Commands(passes[0], MetalStandin::CommandDrawIndexedPrimitives).empty());
    EXPECT_TRUE(Commands(passes[0], MetalStandin::CommandSetPipelineState).empty());
}

// A pass number alone decides the target, the viewport and the textures bound at the start; the
// test sets none of these itself.
TEST_F(RenderingDeviceMetaliOSTest, PassesBeginTheirFixedTargetsAndBindTheirInputs)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"false @ RenderingDeviceMetaliOS.cpp"};
    Device->BeginFrame(nullptr);
    // Passes without an encoder, and a pass number outside the table.
    Device->BeginPass(26, nullptr, 0);
    Device->BeginPass(29, nullptr, 0);
    std::string err = Stderr([&] { Device->BeginPass(3, nullptr, 0); });
    EXPECT_NE(err.find("Assertion failed! (false)"), std::string::npos) << err;
    // Holds for all three calls above: the refused pass 3 leaves no encoder open either.
    EXPECT_EQ(gMetalRendererState->ActiveCommandEncoder, nullptr);

    const float clear[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    Device->BeginPass(4, clear, 0);
    std::vector<MetalStandin::RecordedPass> passes = Executed();
    ASSERT_EQ(passes.size(), 1u);
    const MetalStandin::RecordedPass& final = passes[0];
    EXPECT_EQ(final.ColorTarget, gMetalRendererState->ActiveDrawable->GetTexture().get());
    EXPECT_EQ(final.ClearColor[2], 0.75f);
    std::vector<const MetalStandin::Command*> textures = Commands(final, MetalStandin::CommandSetFragmentTexture);
    std::vector<const MetalStandin::Command*> samplers = Commands(final, MetalStandin::CommandSetFragmentSampler);
    ASSERT_EQ(textures.size(), 4u);
    // Stage 2 is left out, and the commands come in this order. All four stages use the sampler
    // for flags 7.
    const uint32_t stages[4] = {0, 1, 3, 4};
    const TextureMetaliOS* expected[4] = {gMetalRendererState->PreFSETexture, gMetalRendererState->GlowTexture,
                                          gMetalRendererState->StencilTexture, gMetalRendererState->DepthTexture};
    for (uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(textures[i]->Index, stages[i]);
        EXPECT_EQ(textures[i]->Object.get(), expected[i]->Texture.get());
        EXPECT_EQ(samplers[i]->Object.get(), gMetalRendererState->GetSamplerStateForFlags(7).get());
    }
    std::vector<const MetalStandin::Command*> viewports = Commands(final, MetalStandin::CommandSetViewport);
    ASSERT_EQ(viewports.size(), 1u);
    // For a viewport command Count is the width: 16 for this pass into the drawable, 8 for the
    // glow pass below.
    EXPECT_EQ(viewports[0]->Count, 16u);

    // Glow passes draw at the effect size.
    Device->BeginPass(9, nullptr, 0);
    passes = Executed();
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0].ColorTarget, gMetalRendererState->GlowTexture2->Texture.get());
    EXPECT_EQ(Commands(passes[0], MetalStandin::CommandSetViewport)[0]->Count, 8u);
}

// A texture already bound with the same flags is not encoded again, but a new pipeline state binds
// every stage set so far once more. The count of four texture commands checks both rules together.
TEST_F(RenderingDeviceMetaliOSTest, TexturesBindOnceAndPipelinesBindTheStagesSetAgain)
{
    Device->BeginFrame(nullptr);
    Device->BeginPass(2, nullptr, 0);
    DeviceTexture* texture = nullptr;
    Device->CreateTexture(texture, 4, 4, 1, 21, false);
    // The device has 16 samplers, so 15 is the last valid stage.
    Device->SetTexture(16, texture, 0);  // past the stages: ignored
    Device->SetTexture(0, texture, SAMPLER_FILTER_LINEAR);
    Device->SetTexture(0, texture, SAMPLER_FILTER_LINEAR);
    Device->SetTexture(3, texture, SAMPLER_FILTER_TRILINEAR);  // no trilinear filtering allowed: linear
    DevicePipelineState* state = Pipeline();
    Device->SetPipelineState(state);
    // A null state encodes nothing: the checks below find one pipeline command and no third round
    // of texture bindings.
    Device->SetPipelineState(nullptr);
    std::vector<MetalStandin::RecordedPass> passes = Executed();
    ASSERT_EQ(passes.size(), 1u);
    std::vector<const MetalStandin::Command*> textures = Commands(passes[0], MetalStandin::CommandSetFragmentTexture);
    std::vector<const MetalStandin::Command*> samplers = Commands(passes[0], MetalStandin::CommandSetFragmentSampler);
    // Stage 0 once, stage 3 once, then both again after the pipeline state.
    ASSERT_EQ(textures.size(), 4u);
    const uint32_t stages[4] = {0, 3, 0, 3};
    for (uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(textures[i]->Index, stages[i]);
        EXPECT_EQ(samplers[i]->Object.get(), gMetalRendererState->GetSamplerStateForFlags(SAMPLER_FILTER_LINEAR).get());
    }
    EXPECT_EQ(Commands(passes[0], MetalStandin::CommandSetPipelineState).size(), 1u);
    // Clears the stages before the texture is released, so no later binding can reach it.
    Device->ResetTextures();
    texture->Release();
}

// Vertices, indices and uniforms are given as plain memory, and each draw must still see its own
// data when the pass executes later, even though a second draw follows with other indices.
TEST_F(RenderingDeviceMetaliOSTest, DrawsTakeTheirDataThroughTheDynamicSlots)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"false @ MetalResources.cpp", "frequency <= 2"};
    Device->BeginFrame(nullptr);
    Device->BeginPass(2, nullptr, 0);
    Device->SetPipelineState(Pipeline());
    float vertices[4 * 5];
    for (uint32_t i = 0; i < 20; ++i)
        vertices[i] = float(i);
    // Two triangles need six indices, so the trailing 99s must not turn up in the draw.
    const uint16_t indices[8] = {0, 1, 2, 2, 1, 3, 99, 99};
    Device->SetUserVerticesAndIndices(Declaration, vertices, indices);
    Device->DrawIndexedPrimitive(PRIMITIVE_TRIANGLES, 4, 0, 2);
    // A second draw from other user indices in the same pass keeps its own.
    const uint16_t otherIndices[3] = {3, 2, 1};
    Device->SetUserVerticesAndIndices(Declaration, vertices, otherIndices);
    Device->DrawIndexedPrimitive(PRIMITIVE_TRIANGLES, 4, 0, 1);
    std::string err = Stderr([&] { Device->DrawPrimitive(2, 0, 1); });
    EXPECT_NE(err.find("Assertion failed! (false)"), std::string::npos) << err;
    float uniforms[5] = {1, 2, 3, 4, 5};
    Device->SetPixelShaderUniforms(UNIFORMFREQUENCY_PER_OBJECT, uniforms, sizeof(uniforms), nullptr, nullptr);
    Device->SetVertexShaderUniforms(UNIFORMFREQUENCY_PER_DRAW_CALL, uniforms, sizeof(uniforms), nullptr, nullptr);
    // Frequencies go up to 2, so 3 is the first one refused.
    err = Stderr([&] { Device->SetVertexShaderUniforms(3, uniforms, sizeof(uniforms), nullptr, nullptr); });
    EXPECT_NE(err.find("Assertion failed!"), std::string::npos) << err;

    // What the GPU reads when it executes the pass.
    std::vector<std::vector<uint16_t>> drawnIndices;
    std::vector<float> drawnVertex;
    // Called while the pass executes, so it must be installed before Executed commits the work.
    // Reading the buffers at that moment shows what the draws really use, not what was in memory
    // when they were recorded.
    MetalStandin::SetPassExecutionObserver([&](const MetalStandin::RecordedPass& pass) {
        for (const MetalStandin::Command& c : pass.Commands)
        {
            if (c.Kind == MetalStandin::CommandDrawIndexedPrimitives)
            {
                const uint8_t* bytes =
                    static_cast<const uint8_t*>(static_cast<MetalAPI::Buffer*>(c.Object.get())->Contents());
                // Offset counts bytes and Count counts indices, so the offset is added before the
                // cast.
                const uint16_t* first = reinterpret_cast<const uint16_t*>(bytes + c.Offset);
                drawnIndices.emplace_back(first, first + c.Count);
            }
            // Slot 0 carries the vertex data; the empty check keeps the first binding and ignores
            // later ones.
            if (c.Kind == MetalStandin::CommandSetVertexBuffer && c.Index == 0 && drawnVertex.empty())
            {
                const uint8_t* bytes =
                    static_cast<const uint8_t*>(static_cast<MetalAPI::Buffer*>(c.Object.get())->Contents());
                const float* first = reinterpret_cast<const float*>(bytes + c.Offset);
                drawnVertex.assign(first, first + 20);
            }
        }
    });
    std::vector<MetalStandin::RecordedPass> passes = Executed();
    // The observer refers to local variables, so it is removed before they go out of scope.
    // Executed has already waited for the passes that use it.
    MetalStandin::SetPassExecutionObserver(nullptr);
    ASSERT_EQ(passes.size(), 1u);
    ASSERT_EQ(drawnIndices.size(), 2u);
    EXPECT_EQ(drawnIndices[0], (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
    EXPECT_EQ(drawnIndices[1], (std::vector<uint16_t>{3, 2, 1}));
    EXPECT_EQ(drawnVertex, std::vector<float>(vertices, vertices + 20));
    std::vector<const MetalStandin::Command*> fragment = Commands(passes[0], MetalStandin::CommandSetFragmentBuffer);
    ASSERT_EQ(fragment.size(), 1u);
    // Per-object uniforms go to slot 3 and per-draw-call uniforms to slot 4, as the search below
    // checks for the vertex stage.
    EXPECT_EQ(fragment[0]->Index, 3u);
    // Vertex data is bound with the same kind of command, so the test looks for slot 4 among them
    // instead of counting.
    bool drawCallUniformsAtFour = false;
    for (const MetalStandin::Command* c : Commands(passes[0], MetalStandin::CommandSetVertexBuffer))
        drawCallUniformsAtFour |= c->Index == 4;
    EXPECT_TRUE(drawCallUniformsAtFour);
}

TEST_F(RenderingDeviceMetaliOSTest, ResourcesFollowTheirDescriptions)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"false @ MetalRendererState.cpp"};
    // A size of zero gives an object without a Metal buffer. Locking it returns null, but the
    // object still has to be released.
    DeviceVertexBuffer* empty = Device->CreateVertexBuffer(nullptr, 0, false);
    EXPECT_EQ(static_cast<VertexBufferMetaliOS*>(empty)->Buffer, nullptr);
    EXPECT_EQ(Device->LockVertexBuffer(empty, 0, 4, 0), nullptr);
    empty->Release();

    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    DeviceVertexBuffer* buffer = Device->CreateVertexBuffer(bytes, sizeof(bytes), false);
    // Bytes 4 to 7 end exactly at the buffer's size of 8, so this range is still allowed, and its
    // first byte is the fifth value.
    uint8_t* locked = static_cast<uint8_t*>(Device->LockVertexBuffer(buffer, 4, 4, 0));
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(locked[0], 5);
    // A range past the end is refused rather than handed out.
    EXPECT_EQ(Device->LockVertexBuffer(buffer, 6, 4, 0), nullptr);
    buffer->Release();

    DeviceTexture* cube = nullptr;
    // The height given for a cube is not used: the texture comes out 64 high, the same as its
    // width.
    Device->CreateTexture(cube, 64, 0xFFFFFFFFu, 1, 21, true);
    // Points at the same object as cube, so it stays valid when the texture is recreated in place
    // below.
    TextureMetaliOS* metal = static_cast<TextureMetaliOS*>(cube);
    ASSERT_NE(metal->Texture, nullptr);
    EXPECT_TRUE(metal->Texture->IsCube());
    EXPECT_EQ(metal->Texture->GetHeight(), 64u);
    EXPECT_EQ(metal->Texture->GetMipmapLevelCount(), 1u);
    EXPECT_EQ(metal->Texture->GetPixelFormat(), MetalAPI::PixelFormatBGRA8Unorm_sRGB);
    // Recreated in place: the same object, a mipmapped 2D texture now.
    DeviceTexture* before = cube;
    Device->CreateTexture(cube, 64, 32, 2, 21, false);
    EXPECT_EQ(cube, before);
    EXPECT_FALSE(metal->Texture->IsCube());
    // The argument 2 does not mean two levels but the full chain, set by the larger side: 64, 32,
    // 16, 8, 4, 2, 1 makes 7.
    EXPECT_EQ(metal->Texture->GetMipmapLevelCount(), 7u);
    EXPECT_EQ(metal->Mipmapped, 1);
    cube->Release();

    DeviceTexture* refused = nullptr;
    // An unknown format still creates the object, so the caller has something to release. It has
    // no Metal texture, and DataRejected is set.
    std::string err = Stderr([&] { Device->CreateTexture(refused, 4, 4, 1, 99, false); });
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(static_cast<TextureMetaliOS*>(refused)->Texture, nullptr);
    EXPECT_TRUE(refused->DataRejected);
    refused->Release();
}

// Running out of drawables is not an error: BeginFrame leaves ActiveDrawable null, and Present
// returns true without showing anything.
TEST_F(RenderingDeviceMetaliOSTest, PresentWithoutADrawableDrawsNothing)
{
    MetalStandin::SetDrawablesAvailable(false);
    // BeginFrame keeps a drawable it already has, so one taken earlier must be dropped for the
    // shortage to show.
    gMetalRendererState->ActiveDrawable.reset();
    Device->BeginFrame(nullptr);
    EXPECT_EQ(gMetalRendererState->ActiveDrawable, nullptr);
    // The fixture does not reset this counter, so the test compares against its value here.
    const uint32_t presented = MetalStandin::GetPresentedDrawableCount();
    EXPECT_TRUE(Device->Present(0));
    MetalStandin::WaitUntilIdle();
    EXPECT_EQ(MetalStandin::GetPresentedDrawableCount(), presented);

    MetalStandin::SetDrawablesAvailable(true);
    Device->BeginFrame(nullptr);
    std::shared_ptr<MetalAPI::Drawable> first = gMetalRendererState->ActiveDrawable;
    ASSERT_NE(first, nullptr);
    Device->BeginFrame(nullptr);  // a drawable already taken is kept
    EXPECT_EQ(gMetalRendererState->ActiveDrawable, first);
    EXPECT_TRUE(Device->Present(0));
    // The count is read only after the committed work has run.
    MetalStandin::WaitUntilIdle();
    EXPECT_EQ(MetalStandin::GetPresentedDrawableCount(), presented + 1);
}
}  // namespace

// A frame nobody sees encodes no pass into the drawable or the targets the
// frame fills and uses up itself; the blur passes, whose image later frames
// show, are encoded as in a seen frame.
TEST_F(RenderingDeviceMetaliOSTest, AnUnseenFrameEncodesOnlyThePassesIntoTargetsKeptFromFrameToFrame)
{
    // Expected outcome for an unseen frame, by pass number; only the two blur passes, 11 and 12,
    // are kept. In a seen frame all ten must encode, which guards against a pass that looks
    // skipped only because it never encodes.
    const struct
    {
        uint32_t Pass;
        bool Kept;
    } cases[] = {{2, false}, {4, false}, {6, false}, {7, false},  {8, false},
                 {9, false}, {10, false}, {11, true}, {12, true}, {16, false}};
    for (bool unseen : {true, false})
    {
        // Set before BeginFrame, so the whole frame runs under it.
        Device->SetFrameUnseen(unseen);
        Device->BeginFrame(nullptr);
        for (const auto& c : cases)
        {
            Device->BeginPass(c.Pass, nullptr, 0);
            // Executed commits after each BeginPass, so passes are counted one at a time. The
            // condition reads as (!unseen || Kept) ? 1 : 0: in an unseen frame pass 4 gives 0 and
            // pass 11 gives 1.
            EXPECT_EQ(Executed().size(), !unseen || c.Kept ? 1u : 0u)
                << "pass " << c.Pass << (unseen ? " of an unseen frame" : " of a seen frame");
        }
        Device->SetFrameUnseen(false);
    }
}
