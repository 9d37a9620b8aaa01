// The mesh draw-call gathering over a recording device: which draw calls each
// technique takes, cull modes of mirrored objects, the outline groups written
// into the stencil buffer, the colours uploaded per draw call, per-object
// uploads per bone, and the texture-mapping transform of a draw call.
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Graphics/ShaderObject.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"
#include "Tests/Engine/Renderer/RendererTestSupport.h"

using namespace RendererTestSupport;

namespace
{
// One draw as the device saw it: the start index of the call plus the cull mode and depth-stencil
// settings in force at that moment.
struct DrawRecord
{
    uint32_t StartIndex;
    uint32_t CullMode;
    uint8_t StencilWriteMask;
    uint8_t DepthWrite;
};

// Filled by the device while a gathering runs on the render thread, and cleared by Gather first,
// so it holds the draws of the latest Gather alone.
std::vector<DrawRecord> gDraws;

class DrawRecordingDevice : public RecordingRenderingDevice
{
public:
    using RecordingRenderingDevice::RecordingRenderingDevice;
    void SetCullMode(uint32_t mode) override
    {
        // Draws carry no cull mode of their own, so the last one set is kept here for the next
        // DrawRecord.
        Cull = mode;
        RecordingRenderingDevice::SetCullMode(mode);
    }
    void DrawIndexedPrimitive(uint32_t type, uint32_t vertexCount, uint32_t startIndex, uint32_t count) override
    {
        // The state may be null. Both fields then read 0xEE, a value no test expects, so a draw
        // without a depth-stencil state fails the comparison instead of passing as 0.
        DeviceDepthStencilState* state = GetCurrentDepthStencilState();
        gDraws.push_back(DrawRecord{startIndex, Cull, state ? state->Desc.StencilWriteMask : uint8_t(0xEE),
                                    state ? state->Desc.DepthWrite : uint8_t(0xEE)});
        RecordingRenderingDevice::DrawIndexedPrimitive(type, vertexCount, startIndex, count);
    }
    uint32_t Cull = 0;
};

RenderingDeviceBase* MakeDrawDevice() { return new DrawRecordingDevice(&gLog); }

// Shader objects without a resource, one per number (pipeline states read
// their owner).
ShaderObject* FakeShader(uintptr_t n)
{
    // The table is static, so a number stands for the same shader object in each test of the
    // process, and different numbers give different pointers.
    static ShaderObject* shaders[64] = {};
    // Build uses at most three numbers per call, starting at 1, so up to 21 calls fit below 64.
    if (!BR_CHECK(n < 64))
        return nullptr;
    if (!shaders[n])
        shaders[n] = new VertexShaderObject(nullptr);
    return shaders[n];
}

// The tests fill this by position: flags, outline group, cull mode, bone. A BoneIndex of 255 is
// used for calls that belong to no single bone.
struct CallSpec
{
    uint32_t Flags;
    uint8_t OutlineGroup;
    uint8_t Cull;
    uint8_t BoneIndex;
};

class MeshGatheringTest : public RendererFixture
{
protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        // The factory has to be in place before Start, or the renderer would not run on the device
        // that fills gDraws.
        BrenilRenderer::SetDeviceFactory(MakeDrawDevice);
        gDraws.clear();
        Start(320, 180);
        gBrenilRenderer.CreateDeviceStates();
        gBrenilRenderer.FlushTasks(true);
    }
    void TearDown() override
    {
        // Data stays null in a test that never called Build or failed before it.
        if (Data)
        {
            // The states are released on the render thread, where they were made, and before Data
            // goes, since the calls hold the pointers. The loops also pass over cells that Build
            // left empty.
            OnRenderThread([&](BrenilRenderer&) {
                for (MeshTemplateDrawCallDefinition& call : Data->ShaderPresetDefinitions[0].DrawCallDefinitions)
                    for (auto& row : call.StandardPipelineState)
                        for (DevicePipelineState*& state : row)
                            BrenilRenderer::SafeRelease(state);
            });
            delete Data;
        }
        RendererFixture::TearDown();
    }
    // Calls of one triangle each; call i starts at index 3 i. Each gets a
    // mobile state; those with the skinned variant flag a skinned one too.
    void Build(const std::vector<CallSpec>& calls, uint32_t boneCount)
    {
        // The fixture owns this object until TearDown. Call Build once per test, as a second call
        // would overwrite the pointer.
        Data = new MeshTemplateRenderingData();
        Data->VertexCount = 64;
        Data->BoneCount = boneCount;
        // One preset only, so 0 is the single valid ShaderPreset.
        Data->ShaderPresetDefinitions.Resize(1);
        for (size_t i = 0; i < calls.size(); ++i)
        {
            MeshTemplateDrawCallDefinition call;
            // Call 2 starts at index 6, for instance, and Gather divides by 3 to get 2 back.
            call.StartIndex = uint32_t(i * 3);
            call.PrimitiveCount = 1;
            call.DrawCallFlags = calls[i].Flags;
            call.OutlineGroup = calls[i].OutlineGroup;
            call.CullMode = calls[i].Cull;
            call.BoneIndex = calls[i].BoneIndex;
            // The components differ from each other, so a colour that is scaled, replaced or left
            // alone can be told apart in the uploads.
            call.DiffuseColor() = Vector(0.5f, 0.25f, 1.0f, 1.0f);
            Data->ShaderPresetDefinitions[0].DrawCallDefinitions.Add(call);
        }
        OnRenderThread([&](BrenilRenderer& r) {
            VertexDeclarationDesc declaration;
            declaration.VertexElements[0] = VertexElement{0, 0, VERTEXTYPE_FLOAT3, 0, VERTEXUSAGE_POSITION, 0};
            // One float3 position: 3 x 4 bytes.
            declaration.Strides[0] = 12;
            // Runs on across the calls, so no two states share a vertex shader. A skinned call
            // takes 1, 2 and 3, and the next one starts at 4.
            uintptr_t n = 1;
            // Taken by reference, because the states must land in the stored calls and not in a
            // copy.
            for (MeshTemplateDrawCallDefinition& call : Data->ShaderPresetDefinitions[0].DrawCallDefinitions)
            {
                PipelineStateDesc desc;
                desc.VertexShader = FakeShader(n++);
                desc.PixelShader = FakeShader(n++);
                desc.HasDepthStencil = 1;
                // The first index picks rigid (0) or skinned (1), the second the column. Only
                // column 1, the mobile one, is filled.
                call.StandardPipelineState[0][1] = r.GetDevice()->GetPipelineState(desc, declaration, NameString("MobileMesh"));
                if (call.DrawCallFlags & DRAWCALLFLAG_SKINNED_VARIANT)
                {
                    // Only the vertex shader is exchanged; the skinned state keeps the pixel
                    // shader set above.
                    desc.VertexShader = FakeShader(n++);
                    call.StandardPipelineState[1][1] =
                        r.GetDevice()->GetPipelineState(desc, declaration, NameString("MobileMesh"));
                }
            }
        });
    }
    // Runs one gathering and returns the numbers of the drawn calls in draw order. Both logs are
    // cleared first, so gDraws and gLog describe just this run afterwards.
    std::vector<uint32_t> Gather(const MeshDrawParams& params)
    {
        gDraws.clear();
        gLog.Clear();
        OnRenderThread([&](BrenilRenderer&) { MeshTemplateRenderingData::GatherDrawCalls(Data, params); });
        std::vector<uint32_t> calls;
        for (const DrawRecord& d : gDraws)
            calls.push_back(d.StartIndex / 3);
        return calls;
    }
    MeshTemplateRenderingData* Data = nullptr;
};

// Reads the third vector, bytes 32 to 47, of a per-draw-call block. The data must hold at least 48
// bytes, which the caller checks by its size filter.
Vector UploadedDiffuse(const RecordedUniforms& u)
{
    Vector v;
    std::memcpy(static_cast<void*>(&v), u.Data.data() + 32, 16);
    return v;
}
}  // namespace

TEST_F(MeshGatheringTest, TechniquesTakeTheirDrawCalls)
{
    // Calls 0 to 2 have the low values 0, 1 and 2. Calls 3 and 4 also have the low value 2 but add
    // 0x200 or 0x100, and none of the techniques below may draw them.
    Build({{0, 0, 0, 255}, {1, 0, 0, 255}, {2, 0, 0, 255}, {0x202, 0, 0, 255}, {0x100 | 2, 0, 0, 255}}, 0);
    MeshDrawParams params;
    params.Technique = 0x40000008;
    EXPECT_EQ(Gather(params), (std::vector<uint32_t>{2}));
    params.Technique = 0x40000001;
    EXPECT_EQ(Gather(params), (std::vector<uint32_t>{0}));
    params.Technique = 0x40000010;
    EXPECT_EQ(Gather(params), (std::vector<uint32_t>{0, 1, 2}));
    // Column 0 stays empty: the techniques without the mobile bit draw nothing.
    for (uint32_t technique : {1u, 2u, 8u, 0x10u, 0x12345u})
    {
        // 0x12345 sets many bits at once, yet not 0x40000000, so it must still find no state.
        params.Technique = technique;
        EXPECT_TRUE(Gather(params).empty()) << technique;
    }
    // A preset index out of range draws nothing.
    params.Technique = 0x40000010;
    // One past the only preset. The same technique drew three calls above, so an empty result here
    // comes from the index.
    params.ShaderPreset = 1;
    EXPECT_TRUE(Gather(params).empty());
    params.ShaderPreset = -1;
    EXPECT_TRUE(Gather(params).empty());
}

TEST_F(MeshGatheringTest, CullModesOutlineStencilMasksAndColours)
{
    // Three different cull modes and outline groups, with the colour variation flag on the middle
    // call alone.
    Build({{2, 0, 1, 255}, {2 | DRAWCALLFLAG_COLOR_VARIATION, 2, 0, 255}, {2, 3, 2, 255}}, 0);
    MeshDrawParams params;
    params.Technique = 0x40000008;
    params.Mirrored = 1;
    params.OutlineEnabled = 1;
    // -1 leaves the choice of group to each call; an index from 0 up overrides it, as tested
    // further down.
    params.OutlineIndex = -1;
    params.Colour = Vector(0.5f, 0.5f, 0.5f, 1.0f);
    const Vector perCall[3] = {Vector(1, 0, 0, 1), Vector(0, 1, 0, 1), Vector(0, 0, 1, 1)};
    // Only the pointer is handed over here, so the array must live until the gatherings are done.
    params.PerDrawCallColours = perCall;
    params.PerDrawCallColourCount = 3;
    ASSERT_EQ(Gather(params).size(), 3u);
    // Mirrored: back (1) becomes front (2) and front back; none stays none.
    EXPECT_EQ(gDraws[0].CullMode, uint32_t(CULLMODE_FRONT));
    EXPECT_EQ(gDraws[1].CullMode, uint32_t(CULLMODE_NONE));
    EXPECT_EQ(gDraws[2].CullMode, uint32_t(CULLMODE_BACK));
    // Each call's own outline group: stencil bits 0, 2 and 3.
    EXPECT_EQ(gDraws[0].StencilWriteMask, 0);
    // Group g writes 1 << g, so 2 gives 4 and 3 gives 8. Group 0 means no outline and gives mask
    // 0, not bit 0.
    EXPECT_EQ(gDraws[1].StencilWriteMask, 4);
    EXPECT_EQ(gDraws[2].StencilWriteMask, 8);
    EXPECT_EQ(gDraws[0].DepthWrite, 1);

    // DiffuseColor uploads: stored x Colour; the per-call colour only with 0x100000.
    std::vector<Vector> diffuse;
    // Of all recorded uploads, only the 48-byte vertex blocks sent per draw call hold the diffuse
    // colour that UploadedDiffuse reads.
    for (const RecordedUniforms& u : gLog.Uniforms)
        if (!u.Pixel && u.Frequency == UNIFORMFREQUENCY_PER_DRAW_CALL && u.Data.size() == 48)
            diffuse.push_back(UploadedDiffuse(u));
    ASSERT_EQ(diffuse.size(), 3u);
    // (0.5, 0.25, 1, 1) times (0.5, 0.5, 0.5, 1).
    EXPECT_TRUE(diffuse[0] == Vector(0.25f, 0.125f, 0.5f, 1.0f));
    // The per-call green replaces the stored colour before Colour is applied: 1 x 0.5 = 0.5.
    // Multiplying in the stored 0.25 as well would give 0.125.
    EXPECT_TRUE(diffuse[1] == Vector(0.0f, 0.5f, 0.0f, 1.0f));
    EXPECT_TRUE(diffuse[2] == Vector(0.25f, 0.125f, 0.5f, 1.0f));
    // The tint must reach the upload only. If it stayed in the definition, each further gathering
    // would darken the mesh again.
    for (const MeshTemplateDrawCallDefinition& call : Data->ShaderPresetDefinitions[0].DrawCallDefinitions)
        EXPECT_TRUE(call.DiffuseColor() == Vector(0.5f, 0.25f, 1.0f, 1.0f));

    // Outlines off: no stencil bit; a forced index writes its bit everywhere.
    params.OutlineEnabled = 0;
    Gather(params);
    for (const DrawRecord& d : gDraws)
        EXPECT_EQ(d.StencilWriteMask, 0);
    params.OutlineEnabled = 1;
    // Index 1 gives mask 2 for all three calls, also for the first, whose own group is 0.
    params.OutlineIndex = 1;
    Gather(params);
    for (const DrawRecord& d : gDraws)
        EXPECT_EQ(d.StencilWriteMask, 2);
    // The caller's depth-stencil state is kept with 0x800000.
    params.RenderFlags = GATHERFLAG_KEEP_DEPTH_STENCIL;
    OnRenderThread([](BrenilRenderer& r) {
        // This state writes neither stencil nor depth. Outlines are still on with index 1, so a
        // gathering that set its own state would show mask 2 instead of 0.
        r.GetDevice()->SetDepthStencilState(MeshTemplateRenderingData::DepthStencilStates[0][0][0]);
    });
    Gather(params);
    for (const DrawRecord& d : gDraws)
    {
        EXPECT_EQ(d.StencilWriteMask, 0);
        EXPECT_EQ(d.DepthWrite, 0);
    }
}

TEST_F(MeshGatheringTest, OnePerObjectUploadPerRunOfEqualBones)
{
    const uint32_t skin = 2 | DRAWCALLFLAG_SKINNED_VARIANT;
    // The bones run 255 255 | 0 0 | 1 | 255: four runs in six calls, hence four uploads.
    Build({{skin, 0, 0, 255}, {skin, 0, 0, 255}, {2, 0, 0, 0}, {2, 0, 0, 0}, {2, 0, 0, 1}, {skin, 0, 0, 255}}, 2);
    float palette[24] = {};
    for (int b = 0; b < 2; ++b)
    {
        // Twelve floats per bone, three rows of four. Elements 0, 5 and 10 are the diagonal, and
        // element 3 is the x translation.
        palette[b * 12 + 0] = palette[b * 12 + 5] = palette[b * 12 + 10] = 1.0f;
        palette[b * 12 + 3] = float(b + 1);  // translation x of the bone
    }
    MeshDrawParams params;
    params.Technique = 0x40000008;
    params.BonePalette = palette;
    params.World.LoadTranslationXYZ(10.0f, 0.0f, 0.0f);
    ASSERT_EQ(Gather(params).size(), 6u);
    // The pointers lead into gLog, which the next Gather clears.
    std::vector<const RecordedUniforms*> objects;
    for (const RecordedUniforms& u : gLog.Uniforms)
        if (!u.Pixel && u.Frequency == UNIFORMFREQUENCY_PER_OBJECT)
            objects.push_back(&u);
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(objects[0]->Data.size(), size_t(MeshTemplateRenderingData::MOBILE_OBJECT_BLOCK_SIZE));
    // The bone's matrix, then the world matrix.
    EXPECT_FLOAT_EQ(objects[0]->ObjectMatrix.v[3].x, 10.0f);
    // World x 10 plus bone 0's 1 gives 11; bone 1 adds 2 and gives 12.
    EXPECT_FLOAT_EQ(objects[1]->ObjectMatrix.v[3].x, 11.0f);
    EXPECT_FLOAT_EQ(objects[2]->ObjectMatrix.v[3].x, 12.0f);
    // Back to no bone: the world matrix must be sent again, since the last upload was bone 1's.
    EXPECT_FLOAT_EQ(objects[3]->ObjectMatrix.v[3].x, 10.0f);
    EXPECT_EQ(gLog.Count("SetVertexAndIndexBuffers"), 1);
}

TEST(MeshMappingTransformTest, ScrollingFramesAndTheMeshBox)
{
    // A box of offset 0 and scale 1 changes nothing, so the first three blocks test the call's own
    // mapping alone.
    const Vector zero(0, 0, 0, 1), one(1, 1, 1, 1);
    {
        MeshTemplateDrawCallDefinition call;
        call.DrawCallFlags = DRAWCALLFLAG_SCROLLING_MAPPING;
        call.MappingOffset = Vector(0.25f, 0.0f, 0, 0);
        call.MappingScrollSpeed = Vector(0.5f, 0.0f, 0, 0);
        Vector m;
        call.ComputeMappingTransformAt(zero, one, m, 3.0f, 0.0f);
        // The result holds the scale in x and y and the offset in z and w. Here 0.25 + 0.5 x 3 =
        // 1.75, of which only the fraction stays.
        EXPECT_FLOAT_EQ(m.z, 0.75f);
        EXPECT_FLOAT_EQ(m.x, 1.0f);
    }
    {
        MeshTemplateDrawCallDefinition call;
        call.DrawCallFlags = DRAWCALLFLAG_FRAME_ANIMATION;
        call.MappingAnimationFramesCount[0] = 4;
        call.MappingAnimationFramesCount[1] = 2;
        call.FrameDuration = 0.5f;
        Vector m;
        call.ComputeMappingTransformAt(zero, one, m, 1.4f, 0.02f);
        // Four columns and two rows make a cell of 1/4 by 1/2. The offset includes one extra cell,
        // so m.z is 1.0 and m.w 0.5, and the checks subtract the cell size to get the frame's
        // place.
        EXPECT_FLOAT_EQ(m.x, 0.25f);
        EXPECT_FLOAT_EQ(m.y, 0.5f);
        EXPECT_FLOAT_EQ(m.z - m.x, 0.75f);  // frame 3: column 3, row 0
        EXPECT_FLOAT_EQ(m.w - m.y, 0.0f);
    }
    {
        MeshTemplateDrawCallDefinition call;
        call.DrawCallFlags = DRAWCALLFLAG_FRAME_ANIMATION;
        call.MappingAnimationFramesCount[0] = 2;
        call.MappingAnimationFramesCount[1] = 1;
        call.FrameDuration = 1.0f;
        call.AnimationMode = 2;
        // Fixed seeds make the random frames the same on each run.
        MeshTemplateDrawCallDefinition::ResetRandomFrameGenerator(12345, 678);
        std::vector<float> columns;
        for (int second = 1; second <= 6; ++second)
        {
            Vector m;
            call.ComputeMappingTransformAt(zero, one, m, float(second), 0.0f);
            columns.push_back(m.z - m.x);
        }
        // At one second per frame each step asks for a new frame, and a frame must not follow
        // itself. With two columns that means strict alternation.
        for (size_t i = 1; i < columns.size(); ++i)
            EXPECT_NE(columns[i], columns[i - 1]) << i;
    }
    {
        // The mesh's texture-coordinate box: o + s x offset and s x scale,
        // unless the call keeps its own mapping.
        MeshTemplateDrawCallDefinition call;
        call.MappingScale = Vector(2.0f, 3.0f, 1, 1);
        call.MappingOffset = Vector(0.1f, 0.2f, 0, 0);
        const Vector boxOffset(0.5f, 0.25f, 0, 1), boxScale(4.0f, 0.5f, 1, 1);
        Vector m;
        call.ComputeMappingTransformAt(boxOffset, boxScale, m, 0.0f, 0.0f);
        // The scales multiply: 4 x 2 = 8 and 0.5 x 3 = 1.5.
        EXPECT_FLOAT_EQ(m.x, 8.0f);
        EXPECT_FLOAT_EQ(m.y, 1.5f);
        // The box offset goes through the call's scale before the call's offset is added: 0.1 + 2
        // x 0.5 = 1.1, and 0.2 + 3 x 0.25 = 0.95 for w.
        EXPECT_FLOAT_EQ(m.z, 1.1f);
        EXPECT_FLOAT_EQ(m.w, 0.95f);
        call.DrawCallFlags = DRAWCALLFLAG_OWN_MAPPING;
        call.ComputeMappingTransformAt(boxOffset, boxScale, m, 0.0f, 0.0f);
        EXPECT_TRUE(m == Vector(2.0f, 3.0f, 0.1f, 0.2f));
    }
}
