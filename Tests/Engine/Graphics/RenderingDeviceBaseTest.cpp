/*
 * Exercises the shared layer of the rendering device (cached states, render target setup, viewport
 * choice and automatic uniforms) through a null device that records what reaches it. The cache
 * tests follow one life cycle: get an object, release it, sweep with ReleaseUnusedResources, then
 * Close, which reports pipeline states and declarations still cached. The uniform test hands its
 * matrices to a Python script and compares the block the device filled with the numbers the script
 * prints. Tests that provoke an assertion on purpose announce its text through ExpectedAssertions
 * and then look for it in the captured stderr.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Core/Matrix.h"
#include "Engine/Graphics/RenderingDeviceNull.h"
#include "Engine/Graphics/ResourceShader.h"
#include "Engine/Graphics/ShaderObject.h"
#include "Engine/Renderer/ShaderUniformRegister.h"
#include "Support/ExpectedAssertions.h"

namespace
{
// A null device that counts what the base asks of it.
class RecordingDevice : public RenderingDeviceNull
{
public:
    DeviceDepthStencilState* CreateDepthStencilState(const DepthStencilStateDesc& desc) override
    {
        // Counts cache misses only: a get that finds its description in the cache does not come
        // here, and the sharing tests rely on that.
        ++DepthStencilCreated;
        return RenderingDeviceNull::CreateDepthStencilState(desc);
    }
    DeviceVertexDeclaration* CreateVertexDeclaration(const VertexDeclarationDesc& desc) override
    {
        ++DeclarationsCreated;
        return RenderingDeviceNull::CreateVertexDeclaration(desc);
    }
    DevicePipelineState* CreatePipelineState(const PipelineStateDesc& desc, DeviceVertexDeclaration* declaration,
                                             const NameString& id) override
    {
        ++PipelinesCreated;
        // Shows which structure name the base passed on with the last state it had to build; a
        // cache hit leaves the old name in place.
        LastStructureId = id;
        return RenderingDeviceNull::CreatePipelineState(desc, declaration, id);
    }
    // Does not forward to the null device. The count tells how often a change of the current state
    // really reaches the device.
    void ApplyDepthStencilState() override { ++Applied; }
    void SetViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height, float, float) override
    {
        // The last two arguments are dropped, so tests can compare only the rectangle.
        Viewport[0] = x, Viewport[1] = y, Viewport[2] = width, Viewport[3] = height;
    }
    // This answer and the next two come from plain fields, so one test can run the same uniform
    // code under two sets of conventions.
    bool FlipsRenderTargetY() override { return Flips; }
    float GetHalfTexelOffset() override { return HalfTexel; }
    bool UsesSymmetricClipDepth() override { return Symmetric; }

    int DepthStencilCreated = 0, DeclarationsCreated = 0, PipelinesCreated = 0, Applied = 0;
    uint32_t Viewport[4] = {};
    NameString LastStructureId;
    bool Flips = false;
    float HalfTexel = 0.0f;
    bool Symmetric = false;
};

// gtest builds a new fixture for each test, so the device starts with empty caches and zero
// counters. Only gShaderUniformRegister outlives a test, which is why SetUp builds it and TearDown
// clears it.
class RenderingDeviceBaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GetPipelineState checks its structure name against this register, so names such as
        // MobileMesh would be reported as unknown if it were not built.
        gShaderUniformRegister.Build();
        DeviceSettings settings;
        settings.ScreenWidth = 1334, settings.ScreenHeight = 750;
        settings.SceneWidth = 1280, settings.SceneHeight = 720;
        settings.EffectWidth = 667, settings.EffectHeight = 375;
        settings.AuxiliaryWidth = 667, settings.AuxiliaryHeight = 375;
        // Differs from the full screen in both x and width (7 + 1320 = 1327 of 1334), so a
        // letterboxed viewport cannot be mistaken for an unboxed one.
        settings.ViewportX = 7, settings.ViewportY = 0, settings.ViewportWidth = 1320, settings.ViewportHeight = 750;
        Device.SetDeviceSettings(settings);
    }
    void TearDown() override { gShaderUniformRegister.Clear(); }

    // The elements stay the same whatever strides are given: a position of three floats at bytes 0
    // to 11 and a texture coordinate of two at 12 to 19, both in stream 0. No element reads stream
    // 1, so stride1 changes nothing but the cache key.
    static VertexDeclarationDesc Declaration(uint32_t stride0, uint32_t stride1)
    {
        VertexDeclarationDesc desc;
        desc.VertexElements[0] = VertexElement{0, 0, VERTEXTYPE_FLOAT3, 0, VERTEXUSAGE_POSITION, 0};
        desc.VertexElements[1] = VertexElement{0, 12, VERTEXTYPE_FLOAT2, 0, VERTEXUSAGE_TEXCOORD, 0};
        desc.Strides[0] = stride0;
        desc.Strides[1] = stride1;
        return desc;
    }

    RecordingDevice Device;
};

// Release only lowers the count; the object stays in the cache and its pointer stays valid until
// ReleaseUnusedResources deletes what is at zero. That is why a may still be compared after its
// last release.
TEST_F(RenderingDeviceBaseTest, DepthStencilStatesAreSharedAndSweptWhenUnused)
{
    DepthStencilStateDesc desc;
    desc.DepthFunc = DEPTHFUNC_LESSEQUAL;
    desc.DepthWrite = 1;
    DeviceDepthStencilState* a = Device.GetDepthStencilState(desc);
    DeviceDepthStencilState* b = Device.GetDepthStencilState(desc);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->ReferenceCount, 2);
    EXPECT_EQ(Device.DepthStencilCreated, 1);
    a->Release();
    b->Release();
    EXPECT_EQ(Device.GetDepthStencilStateCount(), 1) << "kept at 0 until the sweep";
    // This get takes a new reference, which needs the release below before the sweep can delete
    // the state.
    EXPECT_EQ(Device.GetDepthStencilState(desc), a) << "taken again without being rebuilt";
    a->Release();
    Device.ReleaseUnusedResources();
    EXPECT_EQ(Device.GetDepthStencilStateCount(), 0);
    Device.Close();
}

// Walks each cache and expects every neighbour pair to compare strictly below 0. That proves the
// order and also rules out duplicates, since equal keys would compare as 0.
TEST_F(RenderingDeviceBaseTest, CachesStaySortedAndKeyOnEveryField)
{
    // Declarations that differ only in the stride of stream 1 are two entries.
    DeviceVertexDeclaration* d1 = Device.GetVertexDeclaration(Declaration(20, 4));
    // The strides arrive as 4, 0, 8, so whichever way Compare orders them, a later entry has to go
    // in front of an earlier one. A cache that only appended would fail the walk below.
    DeviceVertexDeclaration* d0 = Device.GetVertexDeclaration(Declaration(20, 0));
    DeviceVertexDeclaration* d2 = Device.GetVertexDeclaration(Declaration(20, 8));
    EXPECT_EQ(Device.GetVertexDeclarationCount(), 3);
    for (int i = 1; i < Device.GetVertexDeclarationCount(); ++i)
        EXPECT_LT(VertexDeclarationDesc::Compare(Device.GetCachedVertexDeclaration(i - 1)->Desc,
                                                 Device.GetCachedVertexDeclaration(i)->Desc), 0);

    // The cached states point at these two shader objects, so both must live until the sweep at
    // the end has deleted the states.
    VertexShaderObject vertexShader(nullptr);
    PixelShaderObject pixelShader(nullptr);
    ShaderObject* vs = &vertexShader;
    ShaderObject* ps = &pixelShader;
    std::vector<DevicePipelineState*> held;
    // Same shaders and blend mode over three declarations, then other keys.
    for (int stride1 : {4, 0, 8})
    {
        PipelineStateDesc desc;
        desc.VertexShader = vs, desc.PixelShader = ps, desc.BlendMode = BLEND_ALPHA, desc.WritesA = 0;
        held.push_back(Device.GetPipelineState(desc, Declaration(20, stride1), NameString("MobileMesh")));
    }
    EXPECT_EQ(Device.PipelinesCreated, 3);
    PipelineStateDesc other;
    other.VertexShader = vs, other.PixelShader = ps, other.BlendMode = BLEND_ADD, other.WritesA = 0;
    held.push_back(Device.GetPipelineState(other, Declaration(20, 0), NameString("UI")));
    // Only HasDepthStencil differs from the key before, which must be enough to make a separate
    // state.
    other.HasDepthStencil = 1;
    held.push_back(Device.GetPipelineState(other, Declaration(20, 0), NameString("UI")));
    held.push_back(Device.GetPipelineState(other, Declaration(20, 0), NameString("UI")));  // shared
    // Six gets but five builds: three for the strides, one for BLEND_ADD and one for
    // HasDepthStencil. The last get is served from the cache.
    EXPECT_EQ(Device.PipelinesCreated, 5);
    EXPECT_EQ(held[4], held[5]);
    EXPECT_EQ(held[4]->ReferenceCount, 2);
    EXPECT_EQ(Device.LastStructureId, NameString("UI"));
    ASSERT_EQ(Device.GetPipelineStateCount(), 5);
    for (int i = 1; i < Device.GetPipelineStateCount(); ++i)
    {
        const DevicePipelineState* p = Device.GetCachedPipelineState(i - 1);
        // Compare takes a declaration and a description on one side and a finished state on the
        // other, so the left neighbour's description is rebuilt from the fields its state keeps. A
        // new key field has to be copied here too, or the walk compares against its default.
        PipelineStateDesc key;
        key.VertexShader = p->VertexShader, key.PixelShader = p->PixelShader, key.BlendMode = p->BlendMode;
        key.HasDepthStencil = p->HasDepthStencil, key.WritesR = p->WritesR, key.WritesG = p->WritesG;
        key.WritesB = p->WritesB, key.WritesA = p->WritesA;
        EXPECT_LT(DevicePipelineState::Compare(p->Declaration, key, *Device.GetCachedPipelineState(i)), 0);
    }
    // Each pipeline state holds its declaration: three declarations, one
    // reference of ours plus one per state.
    EXPECT_EQ(Device.GetVertexDeclarationCount(), 3);
    // Stride 0 is used by three states: the BLEND_ALPHA one, the BLEND_ADD one and the one with
    // HasDepthStencil. The shared sixth get adds nothing, because the reference belongs to the
    // state and not to the get.
    EXPECT_EQ(d0->ReferenceCount, 1 + 3);
    EXPECT_EQ(Device.DeclarationsCreated, 3);

    // The sweep runs pipeline states first, so their declarations go with them.
    for (DevicePipelineState* state : held)
        state->Release();
    // The loop above gave back both references of the shared state, as held lists it twice. After
    // these releases the declarations are held by the cached states alone.
    d0->Release(), d1->Release(), d2->Release();
    Device.ReleaseUnusedResources();
    EXPECT_EQ(Device.GetPipelineStateCount(), 0);
    EXPECT_EQ(Device.GetVertexDeclarationCount(), 0);
    // Close asserts when a cache still has entries, so a silent log confirms that the sweep left
    // nothing behind.
    testing::internal::CaptureStderr();
    Device.Close();
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("Assertion failed"), std::string::npos);
}

// An unknown structure name is logged but does not stop the state from being built, so the caller
// still gets a usable pointer. The second half closes the device while that state is referenced to
// see the shutdown report.
TEST_F(RenderingDeviceBaseTest, PipelineStateOfAnUnregisteredGroupIsReportedAndStillMade)
{
    // The first two texts come from Close: the held state keeps its declaration cached too, so
    // both lists are non-empty. The third comes from GetPipelineState.
    const TestSupport::ExpectedAssertions assertionsExpected{
        "!PipelineStates.Size()",
        "!VertexDeclarations.Size()",
        "gShaderUniformRegister.GetGroupDefinition(uniformStructureId.Get())"};
    VertexShaderObject vertexShader(nullptr);
    PixelShaderObject pixelShader(nullptr);
    PipelineStateDesc desc;
    desc.VertexShader = &vertexShader;
    desc.PixelShader = &pixelShader;
    testing::internal::CaptureStderr();
    DevicePipelineState* state = Device.GetPipelineState(desc, Declaration(12, 0), NameString("NoSuchGroup"));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("gShaderUniformRegister.GetGroupDefinition(uniformStructureId.Get())"), std::string::npos);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(gShaderUniformRegister.GetGroupDefinition("NoSuchGroup"), nullptr) << "not created by the check";

    // A state still referenced at shutdown is reported.
    testing::internal::CaptureStderr();
    Device.Close();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("!PipelineStates.Size()"), std::string::npos);
    // Close left the state alive, so our reference can still be given back. The sweep then runs
    // while the shader objects on the stack still exist.
    state->Release();
    Device.ReleaseUnusedResources();
}

// A cached pipeline state keeps both shader resources referenced until the
// sweep deletes it: their addresses are part of its key, so they must not be
// freed and reused while it is cached.
TEST_F(RenderingDeviceBaseTest, ACachedPipelineStateHoldsItsShaderResources)
{
    // Declared before the shader objects that refer to them, so they are destroyed after them.
    ResourceShader vertexResource("Test/Plain.vs");
    ResourceShader pixelResource("Test/Plain.ps");
    VertexShaderObject vertexShader(&vertexResource);
    PixelShaderObject pixelShader(&pixelResource);
    PipelineStateDesc desc;
    desc.VertexShader = &vertexShader;
    desc.PixelShader = &pixelShader;
    // Read once the shader objects exist, so a reference taken by them is already in the base
    // value and only what the cached state adds is measured.
    const int32_t vertexBefore = vertexResource.GetReferenceCount();
    const int32_t pixelBefore = pixelResource.GetReferenceCount();

    DevicePipelineState* a = Device.GetPipelineState(desc, Declaration(12, 0), NameString("MobileMesh"));
    DevicePipelineState* b = Device.GetPipelineState(desc, Declaration(12, 0), NameString("MobileMesh"));
    ASSERT_EQ(a, b);
    EXPECT_EQ(vertexResource.GetReferenceCount(), vertexBefore + 1) << "one reference per cached state";
    EXPECT_EQ(pixelResource.GetReferenceCount(), pixelBefore + 1);
    a->Release();
    b->Release();
    EXPECT_EQ(vertexResource.GetReferenceCount(), vertexBefore + 1) << "kept while the unused state is cached";
    Device.ReleaseUnusedResources();
    EXPECT_EQ(Device.GetPipelineStateCount(), 0);
    EXPECT_EQ(vertexResource.GetReferenceCount(), vertexBefore);
    EXPECT_EQ(pixelResource.GetReferenceCount(), pixelBefore);
    Device.Close();
}

// The device holds a reference to the current state: setting a state takes one, setting it again
// takes no second one, and setting null gives it back without calling ApplyDepthStencilState.
TEST_F(RenderingDeviceBaseTest, MakingDepthStencilStatesCurrent)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"mode<_countof(NoStencilDepthStencilStates)"};
    // Builds the table of states without stencil that the getter and setter below index by mode
    // and variant.
    Device.CreateRenderTargets();
    DeviceDepthStencilState* lessEqualWrite = Device.GetNoStencilDepthStencilState(2, 1);
    ASSERT_NE(lessEqualWrite, nullptr);
    // The cache and the table have their own references, so the checks are made relative to this
    // count instead of a fixed number.
    const int32_t references = lessEqualWrite->ReferenceCount;
    Device.SetNoStencilDepthStencilState(2, 1);
    Device.SetNoStencilDepthStencilState(2, 1);
    EXPECT_EQ(Device.Applied, 1) << "the same state twice costs nothing";
    EXPECT_EQ(lessEqualWrite->ReferenceCount, references + 1);
    Device.SetDepthStencilState(nullptr);
    EXPECT_EQ(Device.Applied, 1) << "none applies nothing";
    EXPECT_EQ(Device.GetCurrentDepthStencilState(), nullptr);
    EXPECT_EQ(lessEqualWrite->ReferenceCount, references);

    testing::internal::CaptureStderr();
    // The table has modes 0 to 4, so 5 is the first value the assertion rejects.
    Device.SetNoStencilDepthStencilState(5, 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("mode<_countof(NoStencilDepthStencilStates)"), std::string::npos);
    Device.ReleaseRenderTargets();
    Device.Close();
}

TEST_F(RenderingDeviceBaseTest, RenderTargetsBuildTheSharedBuffersAndStates)
{
    Device.CreateRenderTargets();
    EXPECT_FLOAT_EQ(Device.InvSceneWidth, 1.0f / 1280.0f);
    EXPECT_FLOAT_EQ(Device.InvSceneHeight, 1.0f / 720.0f);
    EXPECT_EQ(Device.RenderTargetYSign, 1.0f);

    // RecordingDevice does not override buffer creation, so the buffers are the null device's own
    // type and their bytes can be read directly.
    const NullVertexBuffer* quad = static_cast<const NullVertexBuffer*>(Device.GetFullRangeQuadVertexBuffer());
    ASSERT_NE(quad, nullptr);
    // Four vertices of five floats: 4 * 5 * 4 = 80 bytes.
    ASSERT_EQ(quad->Size, 80u);
    EXPECT_FALSE(quad->Dynamic);
    // Each corner is x, y, z, u, v, going round from (-1, 1). v is 1 where y is 1 and 0 where y is
    // -1, so the texture's v axis points up with y.
    const float expectedQuad[20] = {-1, 1, 0, 0, 1, 1, 1, 0, 1, 1, 1, -1, 0, 1, 0, -1, -1, 0, 0, 0};
    EXPECT_EQ(std::memcmp(quad->Data, expectedQuad, sizeof(expectedQuad)), 0);

    const NullIndexBuffer* indices = static_cast<const NullIndexBuffer*>(Device.GetMultipleQuadsIndexBuffer());
    ASSERT_NE(indices, nullptr);
    // 16384 quads * 6 indices * 2 bytes = 196608.
    ASSERT_EQ(indices->Size, 196608u);
    EXPECT_FALSE(indices->Dynamic);
    const uint16_t* data = reinterpret_cast<const uint16_t*>(indices->Data);
    EXPECT_EQ(std::memcmp(data, Device.GetMultipleQuadsIndexData(), indices->Size), 0) << "the CPU copy is kept";
    // 16384 quads of four vertices use 65536 vertices, exactly as many as a 16-bit index can
    // address; one more quad would wrap to 0.
    for (uint32_t quadIndex = 0; quadIndex < 16384; ++quadIndex)
    {
        const uint32_t t = quadIndex * 4;
        const uint16_t* q = data + quadIndex * 6;
        // Two triangles that share the first corner and the diagonal to the third. Quad 1 has t =
        // 4 and gives 4, 5, 6, 4, 6, 7.
        const bool ok = q[0] == t && q[1] == t + 1 && q[2] == t + 2 && q[3] == t && q[4] == t + 2 && q[5] == t + 3;
        if (!ok)
        {
            ADD_FAILURE() << "quad " << quadIndex;
            // One report is enough; a wrong pattern could otherwise fail thousands of times.
            break;
        }
    }
    // Written out instead of computed, so a mistake in the formula above cannot hide here. Quad
    // 16383 starts at 16383 * 4 = 65532.
    const uint16_t last[6] = {65532, 65533, 65534, 65532, 65534, 65535};
    EXPECT_EQ(std::memcmp(data + 16383 * 6, last, sizeof(last)), 0);

    // Ten depth states without stencil: depth function = mode, write = variant.
    EXPECT_EQ(Device.GetDepthStencilStateCount(), 10);
    for (uint32_t mode = 0; mode < 5; ++mode)
        for (uint32_t variant = 0; variant < 2; ++variant)
        {
            const DeviceDepthStencilState* state = Device.GetNoStencilDepthStencilState(mode, variant);
            ASSERT_NE(state, nullptr);
            DepthStencilStateDesc expected;
            expected.DepthFunc = static_cast<uint8_t>(mode);
            expected.DepthWrite = static_cast<uint8_t>(variant);
            // Compares the first 8 bytes as raw memory, so the fields left at their defaults in
            // expected must match as well.
            EXPECT_EQ(std::memcmp(&state->Desc, &expected, 8), 0);
        }

    Device.ReleaseRenderTargets();
    EXPECT_EQ(Device.GetFullRangeQuadVertexBuffer(), nullptr);
    EXPECT_EQ(Device.GetMultipleQuadsIndexBuffer(), nullptr);
    // The count drops to 0 without a separate call to ReleaseUnusedResources.
    EXPECT_EQ(Device.GetDepthStencilStateCount(), 0);
    testing::internal::CaptureStderr();
    Device.Close();
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("Assertion failed"), std::string::npos);
}

TEST_F(RenderingDeviceBaseTest, ViewportsOfRenderTargetKinds)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"CurrentViewportSizeX!=0 && CurrentViewportSizeY!=0"};
    struct Case
    {
        uint32_t kind;
        bool letterbox;
        uint32_t viewport[4];
    };
    // The letterbox flag matters only for the screen target: with it the viewport rectangle at x =
    // 7 is used, without it the full 1334 by 750. The scene and effect cases have the flag on and
    // must still get their whole target.
    const Case cases[] = {
        {RENDERTARGET_SCENE, true, {0, 0, 1280, 720}},     {RENDERTARGET_SCREEN, false, {0, 0, 1334, 750}},
        {RENDERTARGET_SCREEN, true, {7, 0, 1320, 750}},    {RENDERTARGET_EFFECT, true, {0, 0, 667, 375}},
        {RENDERTARGET_AUXILIARY, false, {0, 0, 667, 375}},
    };
    for (const Case& c : cases)
    {
        // Copies the current settings and changes one flag, so the sizes from SetUp stay in force
        // for each case.
        DeviceSettings settings = Device.GetDeviceSettings();
        settings.UseLetterboxViewport = c.letterbox;
        Device.SetDeviceSettings(settings);
        Device.SetViewportForRenderTarget(c.kind);
        EXPECT_EQ(std::vector<uint32_t>(Device.Viewport, Device.Viewport + 4),
                  std::vector<uint32_t>(c.viewport, c.viewport + 4))
            << c.kind << " " << c.letterbox;
        EXPECT_EQ(Device.CurrentViewportSizeX, c.viewport[2]);
    }
    testing::internal::CaptureStderr();
    Device.SetViewportForRenderTarget(9);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("CurrentViewportSizeX!=0 && CurrentViewportSizeY!=0"),
              std::string::npos);
    // The last case left a width of 667 here, so the zero shows that the call still reached the
    // device after the assertion was reported.
    EXPECT_EQ(Device.Viewport[2], 0u);
    // Starting from 1 proves that an unknown kind writes zeros and does not leave the outputs
    // untouched.
    uint32_t w = 1, h = 1;
    Device.GetRenderTargetSize(42, w, h);
    EXPECT_EQ(w + h, 0u);
}

// --------------------------------------------------------------------------
// Automatic uniforms against an independent numpy computation.

std::string PythonWithNumpy()
{
    // numpy may be installed for just one interpreter, so the one on the path is tried first and
    // the system one second. The command returns 0 only if the import worked.
    if (std::system("python3 -c 'import numpy' >/dev/null 2>&1") == 0)
        return "python3";
    if (std::system("/usr/bin/python3 -c 'import numpy' >/dev/null 2>&1") == 0)
        return "/usr/bin/python3";
    // Empty means that neither interpreter can import numpy; RunReference turns that into a test
    // failure.
    return std::string();
}

// Passes the inputs as command line arguments, in order, and reads back one line per uniform kind:
// the kind number first, then its values. A line "7 0.5 1" becomes out[7] = {0.5, 1}. The map is
// empty when numpy is missing or the pipe cannot be opened, so callers must check its size.
std::map<uint32_t, std::vector<double>> RunReference(const std::vector<float>& inputs)
{
    const std::string python = PythonWithNumpy();
    std::map<uint32_t, std::vector<double>> out;
    if (python.empty())
    {
        ADD_FAILURE() << "numpy is needed for this test (python3-numpy, scripts/install-deps.sh)";
        return out;
    }
    std::string command = python + " \"" + BRENIL_TEST_SCRIPTS_DIR + "/auto_uniforms_reference.py\"";
    char number[32];
    for (float value : inputs)
    {
        // Nine significant digits are enough to restore a float exactly, so the script computes
        // from the same values as the device. The leading space separates the arguments.
        std::snprintf(number, sizeof(number), " %.9g", static_cast<double>(value));
        command += number;
    }
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    std::string text;
    char buffer[4096];
    size_t n;
    // Reads to the end of the output before pclose, so the script is not cut off while it is still
    // writing.
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        text.append(buffer, n);
    pclose(pipe);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream fields(line);
        uint32_t kind;
        // If no number can be read, the stream is in a failed state, the loop below does not run
        // and no entry is made.
        fields >> kind;
        double value;
        while (fields >> value)
            out[kind].push_back(value);
    }
    return out;
}

// Fills one block with kinds 1 to 13 and checks each value against the script, once with all three
// conventions off and once with them changed. The second round catches a device that ignores them.
TEST_F(RenderingDeviceBaseTest, AutomaticUniformsAgreeWithAnIndependentReference)
{
    struct Variant
    {
        bool flips;
        float halfTexel;
        bool symmetric;
    };
    for (const Variant& variant : {Variant{false, 0.0f, false}, Variant{true, 0.5f, true}})
    {
        SCOPED_TRACE(variant.symmetric);
        Device.Flips = variant.flips;
        Device.HalfTexel = variant.halfTexel;
        Device.Symmetric = variant.symmetric;
        // The convention fields are set before this call, so whatever it derives from them belongs
        // to this variant.
        Device.CreateRenderTargets();

        const Vector eye(3.0f, 7.5f, -12.0f), target(0.5f, 1.0f, 2.0f), up(0.0f, 1.0f, 0.0f);
        PerFrameUniformData frame;
        frame.View.LoadLookAtLH(eye, target, up);
        frame.CameraToWorld.LoadInverseLookAtLH(eye, target, up);
        frame.CameraToWorldT.TransposeFrom(frame.CameraToWorld);
        frame.Projection.LoadPerspectiveFovLH(55.0f, 16.0f / 9.0f, 0.5f, 400.0f);
        frame.ViewProjection.Mul(frame.Projection, frame.View);
        Device.SetPerFrameUniformData(frame);
        Matrix world;
        world.LoadComplexTransformation(Vector(4.0f, -1.0f, 2.5f), Vector(20.0f, 35.0f, -10.0f), Vector(1.5f, 0.8f, 2.0f));

        const uint32_t kinds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
        std::vector<AutoUniform> list;
        uint32_t offset = 0;
        std::map<uint32_t, uint32_t> offsets;
        for (uint32_t kind : kinds)
        {
            offsets[kind] = offset;
            list.push_back(AutoUniform{kind, offset});
            // Kinds 1 to 6 are matrices of 64 bytes and the rest vectors of 16. Kind 7 therefore
            // starts at 6 * 64 = 384, and the block ends at 384 + 7 * 16 = 496.
            offset += kind <= 6 ? 64 : 16;
        }
        // The device gets no entry count, so this marker is what ends its walk through the list.
        list.push_back(AutoUniform{AUTOUNIFORM_END, 0});
        // The fill value marks floats that nothing has written; the check on kinds 9 and 10
        // depends on it.
        std::vector<float> block(offset / 4, 12345.0f);
        Device.SetVertexShaderUniforms(UNIFORMFREQUENCY_PER_OBJECT, block.data(), offset, list.data(), &world);

        std::vector<float> inputs;
        // The script tells its arguments apart by position: five matrices of 16 numbers in stored
        // order, then six single values, 86 in all.
        for (const Matrix* m : {&frame.View, &frame.CameraToWorld, &frame.Projection, &frame.ViewProjection, &world})
            for (int i = 0; i < 16; ++i)
                inputs.push_back(m->v[i / 4][i % 4]);
        for (float value : {Device.InvSceneWidth, Device.InvSceneHeight, Device.HalfTexelOffsetX, Device.HalfTexelOffsetY,
                            Device.RenderTargetYSign, variant.symmetric ? 1.0f : 0.0f})
            inputs.push_back(value);
        const std::map<uint32_t, std::vector<double>> reference = RunReference(inputs);
        // Thirteen kinds less 9 and 10. This also stops the test when the script gave no output.
        ASSERT_EQ(reference.size(), 11u);
        for (const auto& entry : reference)
        {
            const uint32_t kind = entry.first;
            SCOPED_TRACE(kind);
            const float* written = block.data() + offsets[kind] / 4;
            ASSERT_EQ(entry.second.size(), kind <= 6 ? 16u : 4u);
            for (size_t i = 0; i < entry.second.size(); ++i)
            {
                const double expected = entry.second[i];
                // The tolerance is relative above 1 and absolute below it: an expected 400 may be
                // off by 0.004, an expected 0 by 0.00001.
                EXPECT_NEAR(written[i], expected, 1e-5 * std::max(1.0, std::fabs(expected))) << "element " << i;
            }
        }
        // Kinds 9 and 10 carry no value.
        for (uint32_t kind : {9u, 10u})
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(block[offsets[kind] / 4 + i], 12345.0f);
        // Released inside the loop so that the second variant builds its targets afresh.
        Device.ReleaseRenderTargets();
    }
    Device.Close();
}

TEST_F(RenderingDeviceBaseTest, AutomaticUniformOutsideItsBlockIsRefused)
{
    // The check tests Offset <= size before it subtracts, so the unsigned difference cannot wrap.
    // For the matrix 80 - 32 = 48 is less than 64 and it is refused; for the vector 80 - 64 = 16
    // is just enough.
    const TestSupport::ExpectedAssertions assertionsExpected{
        "entry->Offset <= size && size - entry->Offset >= valueSize && \"Automatic uniform outside its block\""};
    float block[16 + 4] = {};
    // 80 bytes: a matrix at 32 would end at 96; the vector at 64 fits exactly.
    const AutoUniform list[] = {{AUTOUNIFORM_WORLD, 32}, {AUTOUNIFORM_WORLD_SPACE_EYE, 64}, {AUTOUNIFORM_END, 0}};
    testing::internal::CaptureStderr();
    Device.SetPixelShaderUniforms(UNIFORMFREQUENCY_PER_DRAW_CALL, block, sizeof(block), list, &Matrix::ONE);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Automatic uniform outside its block"), std::string::npos);
    // Float 8 is byte 32, where the refused matrix would have begun.
    EXPECT_EQ(block[8], 0.0f) << "the matrix that would overrun was not written";
    EXPECT_EQ(block[19], 0.0f) << "the eye of the default frame data is the origin";
    Device.Close();
}
}  // namespace
