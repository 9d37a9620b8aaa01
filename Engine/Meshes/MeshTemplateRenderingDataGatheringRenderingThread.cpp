// The drawing half of mesh rendering data, on the render thread: the mesh
// draw-call gathering that turns a MeshDrawParams request into device draws
// in one rendering technique, the shadow-depth, outline-mask and wireframe
// draws of a level, and the texture-mapping transform of each draw call.
#include <cmath>
#include <cstring>

#include "Core/Memory.h"
#include "Engine/Graphics/RenderingDeviceBase.h"
#include "Engine/Graphics/TextureFormat.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/SceneParameters.h"
#include "Engine/Scene/ResourceTexture.h"

// Indexed by outline group first. CreateGatheringDeviceStates fills the table and has to run
// before the first GatherDrawCalls that sets a depth-stencil state, because the entries are passed
// to the device as they are.
DeviceDepthStencilState* MeshTemplateRenderingData::DepthStencilStates[5][2][2] = {};
DeviceTexture* MeshTemplateRenderingData::NeutralLightmap = nullptr;

namespace
{
// Multiply-with-carry generator of random frame orders (render thread).
uint32_t gRandomLow = 0x2545F491u;
uint32_t gRandomHigh = 0x9E3779B9u;

// Each half multiplies its low 16 bits and adds its high 16 bits as the carry; the result puts the
// low half's bottom 16 bits on top of the high half. With both states at 1 they become 36969 and
// 18000, giving 18000 + (36969 << 16) = 2422818384. A half seeded with 0 stays 0, so
// ResetRandomFrameGenerator(0, 0) makes every later draw 0.
uint32_t NextRandom()
{
    gRandomLow = 36969u * (gRandomLow & 0xFFFFu) + (gRandomLow >> 16);
    gRandomHigh = 18000u * (gRandomHigh & 0xFFFFu) + (gRandomHigh >> 16);
    return gRandomHigh + (gRandomLow << 16);
}

// Can be null. The public draw functions test it once on entry, while SelectPipelineState,
// SetObjectUniforms and SetDrawCallUniforms use it untested and so rely on their caller having
// done so.
RenderingDeviceBase* Device() { return gBrenilRenderer.GetDevice(); }

// The renderer's cull face of a draw call's cull mode (0 none, 1 back, 2 front).
uint32_t CullFace(uint32_t mode)
{
    // Modes above 2 also end up as 0, the same as no culling.
    return mode == 1 ? 0x405u : (mode == 2 ? 0x404u : 0u);
}

// Which draw calls a technique takes and which column of standard states it
// uses; false for a technique that takes none.
bool TechniqueTakes(uint32_t technique, uint32_t drawCallFlags, uint32_t& column)
{
    // The no-technique bit is kept next to the transparency class so that one comparison rejects
    // both: flags of 0x201 give 0x201, which equals none of the classes 0, 1 or 2 tested below.
    const uint32_t drawClass = drawCallFlags & (DRAWCALLFLAG_TRANSPARENCY_MASK | DRAWCALLFLAG_NO_TECHNIQUE);
    // Written before the switch, so the column is set even when the function returns false.
    column = (technique & GATHERTECHNIQUE_MOBILE) ? 1u : 0u;
    switch (technique)
    {
    case 1:
    case 0x40000001: return drawClass == 0;
    case 2: return drawClass == 1;
    case 8:
    case 0x40000008: return drawClass == 2;
    // These two techniques take every transparency class, including class 3, which no other case
    // accepts.
    case 0x10:
    case 0x40000010: return (drawCallFlags & DRAWCALLFLAG_NO_TECHNIQUE) == 0;
    default: return false;
    }
}

// The offset is in bytes and names a whole vector: 80 gives element 5. An offset that is not a
// multiple of 16 is rounded down to the vector containing it.
const Vector& PixelValue(const Vector* values, uint32_t offset) { return values[offset / 16]; }

// The device texture of a texture value. One requested before its resource
// had loaded has none yet: it takes the resource's texture (with a reference
// of its own) once the resource is loaded.
DeviceTexture* TextureOf(MeshTemplateTextureValue& value)
{
    // Once the interface is set the resource is not asked again, so the value goes on using the
    // texture it first picked up.
    if (!value._TextureInterface && value.TextureResource && value.TextureResource->__IsLoaded())
    {
        value._TextureInterface = value.TextureResource->GetTexture();
        if (value._TextureInterface)
            value._TextureInterface->AddRef();
    }
    // Still null while the resource is loading; the callers bind that null and ask again at the
    // next draw.
    return value._TextureInterface;
}
}  // namespace

const LightProbeData& MeshDrawParams::GetDefaultLightProbes()
{
    // Built on the first call and shared from then on; the language makes this initialisation
    // happen once even if threads race to it.
    static const LightProbeData probes = [] {
        LightProbeData p;
        // Clears the centre and gradients along with everything else, so only the colours need
        // setting afterwards.
        std::memset(static_cast<void*>(&p), 0, sizeof(p));
        for (Vector& c : p.Colors)
            c = Vector(1.0f, 1.0f, 1.0f, 0.0f);
        return p;
    }();
    return probes;
}

// ---------------------------------------------------------------------------
// Texture mapping

void MeshTemplateDrawCallDefinition::ResetRandomFrameGenerator(uint32_t low, uint32_t high)
{
    gRandomLow = low;
    gRandomHigh = high;
}

void MeshTemplateDrawCallDefinition::ComputeMappingTransform(const Vector& boxOffset, const Vector& boxScale,
                                                             Vector& out, uint32_t clockIndex, float timeOffset)
{
    const BrenilRenderer::FrameState& state = gBrenilRenderer.GetFrameState();
    // A clock index of 3 or more gives time 0, which holds scrolling at its starting offset
    // instead of reading past the clock array.
    const float t = clockIndex < 3 ? state.FrameTimeSeconds[clockIndex] : 0.0f;
    ComputeMappingTransformAt(boxOffset, boxScale, out, t, timeOffset);
}

// Writes the scale to out.x and out.y and the offset to out.z and out.w. Static, scrolling and
// sequential mappings depend only on the arguments and the call's fields. The random mode also
// advances the frame cache, which all draws of this call share, so it must stay on one thread.
void MeshTemplateDrawCallDefinition::ComputeMappingTransformAt(const Vector& boxOffset, const Vector& boxScale,
                                                               Vector& out, float time, float x)
{
    float sx = MappingScale.x, sy = MappingScale.y;
    float ox = MappingOffset.x, oy = MappingOffset.y;
    // Applies the box first and the call's mapping second: scale * (uv * boxScale + boxOffset) +
    // offset. With scale 2, offset 0.5, box offset 0.25 and box scale 0.5 the result is offset 1.0
    // and scale 1.0. The offsets must be computed before sx and sy are multiplied, since they need
    // the call's own scale.
    if (!(DrawCallFlags & DRAWCALLFLAG_OWN_MAPPING))
    {
        ox += sx * boxOffset.x;
        oy += sy * boxOffset.y;
        sx *= boxScale.x;
        sy *= boxScale.y;
    }
    const uint32_t animated = DrawCallFlags & (DRAWCALLFLAG_FRAME_ANIMATION | DRAWCALLFLAG_SCROLLING_MAPPING);
    const bool frames = (DrawCallFlags & DRAWCALLFLAG_FRAME_ANIMATION) != 0;
    // True only when the frame-animation bit is clear, so a call with both bits set plays frames
    // and does not scroll.
    const bool scrolling = animated == DRAWCALLFLAG_SCROLLING_MAPPING;
    const float t = frames || scrolling ? time : 0.0f;
    if (!frames)
    {
        out.x = sx;
        out.y = sy;
        // Dropping the whole part keeps the offset small, so it does not lose float precision as
        // time grows; a repeating texture looks the same. Offset 0.25 at speed 0.5 after 10
        // seconds is 5.25, stored as 0.25. Negative speeds give values between -1 and 0, as fmod
        // keeps the sign.
        out.z = scrolling ? std::fmod(ox + t * MappingScrollSpeed.x, 1.0f) : ox;
        out.w = scrolling ? std::fmod(oy + t * MappingScrollSpeed.y, 1.0f) : oy;
        return;
    }
    // A stored count of 0 is treated as 1, which keeps the divisions and remainders below defined.
    const uint32_t columns = MappingAnimationFramesCount[0] ? MappingAnimationFramesCount[0] : 1;
    const uint32_t rows = MappingAnimationFramesCount[1] ? MappingAnimationFramesCount[1] : 1;
    const uint32_t frameCount = columns * rows;
    const float duration = FrameDuration > 0.0f ? FrameDuration : 1.0f;
    uint32_t column = 0, row = 0;
    if (AnimationMode < 2)
    {
        // Plays the frames row by row, with the time offset shifting the start by ten seconds per
        // unit. With 4 columns, 2 rows, duration 0.5, time 3 and offset 0, n is 6 and selects
        // column 2 of row 1.
        const uint32_t n = static_cast<uint32_t>((t + 10.0f * x) / duration) % frameCount;
        column = n % columns;
        row = n / columns;
    }
    else
    {
        BR_ASSERT(MappingAnimationFramesCount[0] * MappingAnimationFramesCount[1] > 1);
        bool changed = false;
        // Only the first draw after the duration has run out picks a new frame. Later draws at the
        // same time see an elapsed time of 0 and reuse it. At least two frames are needed, because
        // the draw below takes a remainder by frameCount - 1.
        if (t - LastRandomChangeTime >= duration && frameCount > 1)
        {
            LastRandomChangeTime = t;
            // Moves the two newer entries down one place, leaving entry 2 for the new frame and
            // entry 1 holding the one before it. The ranges overlap, hence memmove.
            std::memmove(FrameCache[0], FrameCache[1], sizeof(FrameCache[0]) * 2);
            // Draws from one frame fewer and steps over the previous one, so a frame never follows
            // itself. With 4 frames and 2 shown last, draws 0, 1 and 2 become frames 0, 1 and 3.
            uint32_t r = NextRandom() % (frameCount - 1);
            if (r >= LastRandomFrame)
                ++r;
            LastRandomFrame = r;
            FrameCache[2][0] = static_cast<uint8_t>(r % columns);
            FrameCache[2][1] = static_cast<uint8_t>(r / columns);
            changed = true;
        }
        // The time offset delays the switch to the new frame by that fraction of a duration. With
        // offset 0.25, an elapsed fraction of 0.1 gives 1.85 and entry 1, the previous frame; a
        // fraction of 0.5 gives 2.25 and entry 2, the new one.
        const float f = changed ? -x : (t - LastRandomChangeTime) / duration - x;
        uint32_t i = static_cast<uint32_t>(f + 2.0f);
        BR_ASSERT(i > 0 && "instCacheIdx > 0");
        // Anything outside entries 1 and 2 falls back to the newest frame, for example when a
        // single-frame call never renews its change time and the elapsed part keeps growing.
        if (i < 1 || i > 2)
            i = 2;
        // Gives instances with different offsets different frames from the one shared cache.
        // Offset 0.5 adds 50, so cached column 1 of 4 becomes 51 % 4 = 3.
        const int32_t b = static_cast<int32_t>(x * 100.0f);
        column = static_cast<uint32_t>((b + FrameCache[i][0]) % static_cast<int32_t>(columns));
        row = static_cast<uint32_t>((b + FrameCache[i][1]) % static_cast<int32_t>(rows));
    }
    out.x = sx / static_cast<float>(columns);
    out.y = sy / static_cast<float>(rows);
    out.z = out.x + static_cast<float>(column) / static_cast<float>(columns);
    out.w = out.y + static_cast<float>(row) / static_cast<float>(rows);
}

// ---------------------------------------------------------------------------
// Device states of the gathering

void MeshTemplateRenderingData::CreateGatheringDeviceStates()
{
    RenderingDeviceBase* device = Device();
    if (!device)
        return;
    for (uint32_t i = 0; i < 5; ++i)
        for (uint32_t j = 0; j < 2; ++j)
            for (uint32_t k = 0; k < 2; ++k)
            {
                // The table must be empty here: a second call needs ReleaseGatheringDeviceStates
                // in between.
                BR_ASSERT(!DepthStencilStates[i][j][k]);
                BrenilRenderer::SafeRelease(DepthStencilStates[i][j][k]);
                DepthStencilStateDesc desc;
                desc.DepthFunc = j ? DEPTHFUNC_LESSEQUAL : DEPTHFUNC_ALWAYS;
                desc.StencilFunc = DEPTHFUNC_ALWAYS;
                desc.DepthWrite = static_cast<uint8_t>(k);
                desc.StencilReadMask = 0;
                // Group 3 gets mask 8. Group 0 gets mask 0, so its replace operations leave the
                // stencil buffer unchanged.
                desc.StencilWriteMask = static_cast<uint8_t>(i ? 1u << i : 0u);
                desc.StencilFailOp = STENCILOP_KEEP;
                // Replacing on depth failure too marks the pixels hidden behind other geometry, so
                // the outline bit covers the mesh's whole silhouette. The stencil test always
                // passes, so StencilFailOp has no effect.
                desc.DepthFailOp = STENCILOP_REPLACE;
                desc.PassOp = STENCILOP_REPLACE;
                DepthStencilStates[i][j][k] = device->GetDepthStencilState(desc);
            }
    // The lightmap shaders light by rgb * a * 2: mid grey, opaque, is a light
    // of 1 (the channel order of the format does not matter for a grey).
    BrenilRenderer::SafeRelease(NeutralLightmap);
    // Worked through the shader formula: 128 / 255 * 1 * 2 is about 1.004.
    static const uint8_t kNeutralTexel[4] = {0x80, 0x80, 0x80, 0xFF};
    device->CreateTexture(NeutralLightmap, 1, 1, 1, TEXTUREFORMAT_A8R8G8B8, false);
    if (NeutralLightmap)
        device->SetTextureData(NeutralLightmap, 0, 0, 1, 1, 4, kNeutralTexel, sizeof(kNeutralTexel));
}

void MeshTemplateRenderingData::ReleaseGatheringDeviceStates()
{
    // The loops go by reference so that SafeRelease works on the table entries themselves and not
    // on copies.
    for (auto& plane : DepthStencilStates)
        for (auto& row : plane)
            for (DeviceDepthStencilState*& state : row)
                BrenilRenderer::SafeRelease(state);
    BrenilRenderer::SafeRelease(NeutralLightmap);
}

ShaderPresetDefinition* MeshTemplateRenderingData::GetShaderPresetDefinition(int32_t index)
{
    // The unsigned cast turns a negative index into a huge one, so a single comparison covers both
    // ends. The returned pointer goes into the array and is good only while the array is not
    // resized.
    if (!BR_CHECK(uint32_t(index) < uint32_t(ShaderPresetDefinitions.Size()) && "false"))
        return nullptr;
    return &ShaderPresetDefinitions[index];
}

// ---------------------------------------------------------------------------
// The mesh gathering

bool MeshTemplateRenderingData::SelectPipelineState(uint32_t technique, MeshTemplateDrawCallDefinition& call,
                                                    uint32_t variant, uint32_t& blendMode)
{
    // The variant is 0 (rigid) or 1 (skinned) and nothing else, since the fallback takes 1 -
    // variant. On false neither the device nor blendMode has been touched.
    uint32_t column = 0;
    if (!TechniqueTakes(technique, call.DrawCallFlags, column))
        return false;
    DevicePipelineState* state = call.StandardPipelineState[variant][column];
    if (!state)
        state = call.StandardPipelineState[1 - variant][column];
    if (!state)
        return false;
    Device()->SetPipelineState(state);
    // Read from the state actually bound, which may be the fallback; GatherDrawCalls derives its
    // default depth writing from it.
    blendMode = state->BlendMode;
    return true;
}

void MeshTemplateRenderingData::SetObjectUniforms(MeshTemplateRenderingData* data, MeshTemplateDrawCallDefinition& call,
                                                  uint32_t& lastBoneIndex, const Matrix& world,
                                                  const float* boneMatrices, void* block, uint32_t blockSize)
{
    // Only the bone index is compared, so the cached value holds for one world matrix, palette and
    // block. Callers start it at 0xFFFFFFFF, which no 8-bit index equals, so the first call always
    // uploads. Bones 3, 3, 255 cause two uploads.
    if (call.BoneIndex == lastBoneIndex)
        return;
    lastBoneIndex = call.BoneIndex;
    Matrix object = world;
    // Index 255 means no bone. In that case, without a palette, or when the range check fails, the
    // plain world matrix is used.
    if (call.BoneIndex != 255 && data->BoneCount && boneMatrices)
    {
        if (BR_CHECK(call.BoneIndex<data->BoneCount && "sbi<BoneCount"))
        {
            Matrix bone;
            // A palette entry is 12 floats, so bone 2 starts at float 24.
            bone.LoadTransposed3x4(boneMatrices + call.BoneIndex * 12u);
            object.Mul(world, bone);
        }
    }
    // The two matrices take bytes 0 to 127 of the block; what GatherDrawCalls stored from byte 128
    // on is uploaded along with them.
    static const AutoUniform kAutos[3] = {{AUTOUNIFORM_WORLD, 0}, {AUTOUNIFORM_WORLD_INVERSE_TRANSPOSE, 64}, {AUTOUNIFORM_END, 0}};
    Device()->SetVertexShaderUniforms(UNIFORMFREQUENCY_PER_OBJECT, block, blockSize, kAutos, &object);
}

void MeshTemplateRenderingData::SetDrawCallUniforms(float timeOffset, MeshTemplateRenderingData* data,
                                                    MeshTemplateDrawCallDefinition& call, const Vector* vertexValues,
                                                    const Vector* pixelValues, const Vector& colour,
                                                    const Vector* perDrawCallColour, uint32_t clockIndex)
{
    RenderingDeviceBase* device = Device();
    for (MeshTemplateTextureValue& texture : call.TextureValues)
        device->SetTexture(texture.Stage, TextureOf(texture), texture.SamplerFlags);
    // The uploads are built in copies: the stored blocks stay as they are.
    alignas(16) Vector vertex[MeshTemplateDrawCallDefinition::VERTEX_VALUES_SIZE / 16];
    alignas(16) Vector pixel[MeshTemplateDrawCallDefinition::PIXEL_VALUES_SIZE / 16];
    std::memcpy(static_cast<void*>(vertex), vertexValues, sizeof(vertex));
    std::memcpy(static_cast<void*>(pixel), pixelValues, sizeof(pixel));
    // Runs after the copy and replaces element 1 in every case, so a mapping inside custom vertex
    // values has no effect.
    call.ComputeMappingTransform(data->MappingBoxOffset, data->MappingBoxScale, vertex[1], clockIndex, timeOffset);
    // A per-draw-call colour replaces the diffuse colour only on calls flagged for colour
    // variation; the object's colour multiplies whichever was chosen.
    Vector diffuse = perDrawCallColour && (call.DrawCallFlags & DRAWCALLFLAG_COLOR_VARIATION) ? *perDrawCallColour : vertex[2];
    diffuse.Mul(colour);
    vertex[2] = diffuse;
    static const AutoUniform kNone[1] = {{AUTOUNIFORM_END, 0}};
    device->SetVertexShaderUniforms(UNIFORMFREQUENCY_PER_DRAW_CALL, vertex, sizeof(vertex), kNone, &Matrix::ONE);
    device->SetPixelShaderUniforms(UNIFORMFREQUENCY_PER_DRAW_CALL, pixel, sizeof(pixel), kNone, &Matrix::ONE);
}

// Sets buffers, bones and the constant part of the object block once, then for each draw call
// picks a pipeline state, uploads what differs and draws. SelectPipelineState comes first in the
// loop because it decides whether the technique takes the call at all and supplies the blend mode
// for the depth state.
void MeshTemplateRenderingData::GatherDrawCalls(MeshTemplateRenderingData* data, const MeshDrawParams& params)
{
    RenderingDeviceBase* device = Device();
    if (!data || !device || uint32_t(params.ShaderPreset) >= uint32_t(data->ShaderPresetDefinitions.Size()))
        return;
    ShaderPresetDefinition& preset = data->ShaderPresetDefinitions[params.ShaderPreset];

    // The per-object block.
    const bool mobile = (params.Technique & GATHERTECHNIQUE_MOBILE) != 0;
    // Layout in bytes: 0 world, 64 inverse transpose, 128 depth scaling, and for mobile 144
    // lightmap mapping and 160 light probes. Other techniques upload just the first 144 bytes. The
    // probe data must fit in the last 160.
    alignas(16) uint8_t block[MOBILE_OBJECT_BLOCK_SIZE];
    std::memset(block, 0, sizeof(block));
    const uint32_t blockSize = mobile ? MOBILE_OBJECT_BLOCK_SIZE : OBJECT_BLOCK_SIZE;
    if (mobile)
    {
        std::memcpy(block + 144, &params.Lightmap.UVMulAdd, 16);
        std::memcpy(block + 160, &params.LightProbes, sizeof(LightProbeData));
        DeviceTexture* lightmap = gSceneParameters.GetLightmap(params.Lightmap.LightmapID);
        device->SetTexture(7, lightmap ? lightmap : NeutralLightmap,
                           SAMPLER_CLAMP_U | SAMPLER_CLAMP_V | SAMPLER_FILTER_LINEAR);
    }
    const RenderCameraState& camera = gBrenilRenderer.GetCameraState();
    const float s = camera.DepthScale;
    const float r = gBrenilRenderer.GetCurrentScreenLayout().EffectSoftnessDistance;
    // The third value is the inverse softness range, or 0 where the product is 0, to avoid
    // dividing by it: scale 100 and distance 0.5 give 0.02. The fourth is 1 when mesh and camera
    // mirroring agree, since two mirrorings cancel out, and -1 otherwise.
    const Vector depthScaling(s, 0.0f, s * r != 0.0f ? 1.0f / (s * r) : 0.0f,
                              (params.Mirrored != 0) == camera.Mirrored ? 1.0f : -1.0f);
    std::memcpy(block + 128, &depthScaling, 16);

    device->SetVertexAndIndexBuffers(data->VertexDeclaration, data->PrimaryVertexBuffer, nullptr,
                                     data->PrimaryIndexBuffer);
    const bool skinned = params.BonePalette && data->BoneCount;
    const SkinningPresetDefinition* skinning = nullptr;
    if (skinned)
    {
        device->SetBoneMatrices(params.BonePalette, data->BoneCount);
        // The default preset of -1 becomes a huge unsigned number and leaves skinning null, so no
        // call is forced rigid.
        if (uint32_t(params.SkinningPreset) < uint32_t(data->SkinningPresetDefinitions.Size()))
            skinning = &data->SkinningPresetDefinitions[params.SkinningPreset];
    }

    uint32_t lastBoneIndex = 0xFFFFFFFFu;
    for (int index = 0; index < preset.DrawCallDefinitions.Size(); ++index)
    {
        MeshTemplateDrawCallDefinition& call = preset.DrawCallDefinitions[index];
        if (!call.PrimitiveCount || (call.DrawCallFlags & DRAWCALLFLAG_NOT_GATHERED))
            continue;
        // A rigid list shorter than the draw-call list is allowed; calls past its end count as not
        // rigid.
        const bool rigid = skinning && index < skinning->RigidDrawCalls.Size() && skinning->RigidDrawCalls[index];
        const uint32_t variant = skinned && !rigid && (call.DrawCallFlags & DRAWCALLFLAG_SKINNED_VARIANT) ? 1u : 0u;
        uint32_t blendMode = 0;
        if (!SelectPipelineState(params.Technique, call, variant, blendMode))
            continue;
        SetObjectUniforms(data, call, lastBoneIndex, params.World, skinned ? params.BonePalette : nullptr, block,
                          blockSize);
        gBrenilRenderer.SetDepthBias(call.DrawDepthBias);
        uint32_t cull = call.CullMode;
        // A negative determinant reverses the triangle winding, so back and front swap: 3 - 1 = 2
        // and 3 - 2 = 1. Mode 0 stays as it is.
        if (params.Mirrored && cull != 0)
            cull = 3 - cull;
        gBrenilRenderer.SetCullMode(CullFace(cull));
        if (!(params.RenderFlags & GATHERFLAG_KEEP_DEPTH_STENCIL))
        {
            // By default unblended calls write depth and blended ones do not; mode 1 forces
            // writing off and mode 2 forces it on.
            bool depthWrite = blendMode == BLEND_NONE;
            if (call.DepthWriteMode == 1)
                depthWrite = false;
            else if (call.DepthWriteMode == 2)
                depthWrite = true;
            const uint32_t depthTest = call.DepthTest != 0 ? 1u : 0u;
            int32_t outline = 0;
            if (params.OutlineEnabled)
                outline = params.OutlineIndex < 0 ? call.OutlineGroup : params.OutlineIndex;
            // The index may come from stored data or from the caller, so it is checked against the
            // table's five groups; a bad one draws with group 0, which marks nothing.
            if (!BR_CHECK(outline >= 0 && outline < 5 && "outlineIndex < _countof(DepthStencilStates)"))
                outline = 0;
            device->SetDepthStencilState(DepthStencilStates[outline][depthTest][depthWrite ? 1 : 0]);
        }
        const Vector* pixelValues = call.PixelValues;
        const Vector* vertexValues = call.VertexValues;
        if (params.CustomParams)
        {
            // Overrides are matched by position in the preset, so skipped calls use up an entry
            // too. A list that is too short leaves the call with its own values.
            if (BR_CHECK(index < params.CustomParams->_DrawCallOverrides.Size() &&
                         "drawCallIndex < _DrawCallOverrides.Size()"))
            {
                pixelValues = params.CustomParams->_DrawCallOverrides[index].PixelValues;
                vertexValues = params.CustomParams->_DrawCallOverrides[index].VertexValues;
            }
        }
        const Vector* perCallColour = params.PerDrawCallColours && uint32_t(index) < params.PerDrawCallColourCount
                                          ? &params.PerDrawCallColours[index]
                                          : nullptr;
        SetDrawCallUniforms(params.TimeOffset, data, call, vertexValues, pixelValues, params.Colour, perCallColour,
                            params.ClockIndex);
        device->DrawIndexedPrimitive(PRIMITIVE_TRIANGLES, data->VertexCount, call.StartIndex, call.PrimitiveCount);
    }
}

// ---------------------------------------------------------------------------
// Shadow depth, outline masks and wireframes

void MeshTemplateRenderingData::DrawLod(const Matrix& world, bool mirrored, int32_t presetIndex,
                                        int32_t skinningPresetIndex, const float* boneMatrices, bool instancing)
{
    (void)mirrored;
    RenderingDeviceBase* device = Device();
    if (!device || uint32_t(presetIndex) >= uint32_t(ShaderPresetDefinitions.Size()))
        return;
    device->SetVertexAndIndexBuffers(VertexDeclaration, PrimaryVertexBuffer, nullptr, PrimaryIndexBuffer);
    const bool skinned = boneMatrices && BoneCount;
    if (skinned)
        device->SetBoneMatrices(boneMatrices, BoneCount);
    const SkinningPresetDefinition* skinning =
        uint32_t(skinningPresetIndex) < uint32_t(SkinningPresetDefinitions.Size()) ? &SkinningPresetDefinitions[skinningPresetIndex]
                                                                                    : nullptr;
    ShaderPresetDefinition& preset = ShaderPresetDefinitions[presetIndex];
    // Remembers which bone boneWorld was built for, so consecutive calls on the same bone multiply
    // the matrices once.
    uint32_t boneOfMatrix = 0xFFFFFFFFu;
    Matrix boneWorld;
    for (int index = 0; index < preset.DrawCallDefinitions.Size(); ++index)
    {
        MeshTemplateDrawCallDefinition& call = preset.DrawCallDefinitions[index];
        // The no-shadow mask has two bits, and either one keeps the call out of the shadow pass.
        if (!call.PrimitiveCount || (call.DrawCallFlags & DRAWCALLFLAG_NO_SHADOW))
            continue;
        uint32_t variant = skinned ? 1u : 0u;
        // A zero byte in the rigid list keeps the skinned variant. The skinned-variant flag is not
        // consulted here; a call with just one shadow state gets it through the fallback below.
        if (skinned && skinning && index < skinning->RigidDrawCalls.Size())
            variant = skinning->RigidDrawCalls[index] == 0 ? 1u : 0u;
        BR_ASSERT(!instancing && "!enableInstancing");
        DevicePipelineState* state = call.ShadowPipelineState[variant] ? call.ShadowPipelineState[variant]
                                                                       : call.ShadowPipelineState[1 - variant];
        if (!state)
            continue;
        device->SetPipelineState(state);
        gBrenilRenderer.SetCullMode(CullFace(call.CullMode));
        const Matrix* object = &world;
        if (call.BoneIndex != 255 && skinned)
        {
            if (BR_CHECK(call.BoneIndex<BoneCount && "sbi < BoneCount"))
            {
                if (boneOfMatrix != call.BoneIndex)
                {
                    Matrix bone;
                    bone.LoadTransposed3x4(boneMatrices + call.BoneIndex * 12u);
                    boneWorld.Mul(world, bone);
                    boneOfMatrix = call.BoneIndex;
                }
                object = &boneWorld;
            }
        }
        // Elements 0 to 3 are the 64 bytes of the world-view-projection matrix, supplied by the
        // auto uniform at offset 0; the call's own values follow at byte 64. They share one block,
        // so it is uploaded for every call even when the matrix repeats.
        alignas(16) Vector vertex[6];
        vertex[4] = call.VertexValues[0];
        vertex[5] = call.VertexValues[1];
        static const AutoUniform kWVP[2] = {{AUTOUNIFORM_WORLD_VIEW_PROJECTION, 0}, {AUTOUNIFORM_END, 0}};
        device->SetVertexShaderUniforms(UNIFORMFREQUENCY_PER_OBJECT, vertex, sizeof(vertex), kWVP, object);
        const Vector& combo = PixelValue(call.PixelValues, 80);
        alignas(16) Vector alphaTest(combo.y, combo.z, 0.0f, 0.0f);
        static const AutoUniform kNone[1] = {{AUTOUNIFORM_END, 0}};
        device->SetPixelShaderUniforms(UNIFORMFREQUENCY_PER_OBJECT, &alphaTest, 16, kNone, nullptr);
        for (MeshTemplateTextureValue& texture : call.TextureValues)
            device->SetTexture(texture.Stage, TextureOf(texture), texture.SamplerFlags);
        device->DrawIndexedPrimitive(PRIMITIVE_TRIANGLES, VertexCount, call.StartIndex, call.PrimitiveCount);
    }
}

bool MeshTemplateRenderingData::DrawLodSimple(const Matrix& world, bool mirrored, int32_t presetIndex,
                                              int32_t skinningPresetIndex, const float* boneMatrices)
{
    (void)mirrored;
    RenderingDeviceBase* device = Device();
    if (!device || uint32_t(presetIndex) >= uint32_t(ShaderPresetDefinitions.Size()))
        return false;
    const bool skinned = boneMatrices && BoneCount;
    if (skinned)
        device->SetBoneMatrices(boneMatrices, BoneCount);
    device->SetVertexAndIndexBuffers(VertexDeclaration, PrimaryVertexBuffer, nullptr, PrimaryIndexBuffer);
    const SkinningPresetDefinition* skinning =
        uint32_t(skinningPresetIndex) < uint32_t(SkinningPresetDefinitions.Size()) ? &SkinningPresetDefinitions[skinningPresetIndex]
                                                                                    : nullptr;
    ShaderPresetDefinition& preset = ShaderPresetDefinitions[presetIndex];
    for (int index = 0; index < preset.DrawCallDefinitions.Size(); ++index)
    {
        MeshTemplateDrawCallDefinition& call = preset.DrawCallDefinitions[index];
        const uint32_t g = call.OutlineGroup;
        // Group 0 writes no outline and groups above 4 have no state.
        if (g < 1 || g > 4)
            continue;
        // Without a palette every call counts as rigid, so the bone branches below can index
        // boneMatrices without testing it.
        const bool rigid = !skinned || (skinning && index < skinning->RigidDrawCalls.Size() && skinning->RigidDrawCalls[index]);
        DevicePipelineState* state = nullptr;
        Matrix object = world;
        // The states have four columns for groups 1 to 4, hence g - 1.
        if (rigid)
            state = OutlinePipelineState[0][g - 1] ? OutlinePipelineState[0][g - 1] : OutlinePipelineState[1][g - 1];
        else if (call.BoneIndex == 255)
            state = OutlinePipelineState[1][1];
        else
        {
            state = OutlinePipelineState[0][g - 1] ? OutlinePipelineState[0][g - 1] : OutlinePipelineState[1][g - 1];
            // If the check fails, object keeps the plain world matrix it was initialised with.
            if (BR_CHECK(call.BoneIndex<BoneCount && "sbi < BoneCount"))
            {
                Matrix bone;
                bone.LoadTransposed3x4(boneMatrices + call.BoneIndex * 12u);
                object.Mul(world, bone);
            }
        }
        if (!state)
            continue;
        device->SetPipelineState(state);
        alignas(16) Vector vertex[6];
        // Passes the position box to the shader, placed directly after the matrix in elements 0 to
        // 3.
        vertex[4] = PositionBoxOffset;
        vertex[5] = PositionBoxScale;
        static const AutoUniform kWVP[2] = {{AUTOUNIFORM_WORLD_VIEW_PROJECTION, 0}, {AUTOUNIFORM_END, 0}};
        device->SetVertexShaderUniforms(UNIFORMFREQUENCY_PER_DRAW_CALL, vertex, sizeof(vertex), kWVP, &object);
        gBrenilRenderer.SetCullMode(CullFace(call.CullMode));
        device->DrawIndexedPrimitive(PRIMITIVE_TRIANGLES, VertexCount, call.StartIndex, call.PrimitiveCount);
    }
    // Tells whether the preset has draw calls, not whether any was drawn: a preset whose calls are
    // all in group 0 still returns true.
    return preset.DrawCallDefinitions.Size() > 0;
}

void MeshTemplateRenderingData::DrawWireframe(const Matrix& world, const float color[4], const float* boneMatrices)
{
    RenderingDeviceBase* device = Device();
    // At least one of the first three flag bytes must be set for the mesh to show edges.
    if (!device || !(Flags[0] || Flags[2] || Flags[1]))
        return;
    gBrenilRenderer.SetDepthBias(0.0f);
    gBrenilRenderer.SetNoStencilDepthStencilState(2, 1);
    device->SetVertexAndIndexBuffers(VertexDeclaration, PrimaryVertexBuffer, nullptr, EdgeIndexBuffer);
    const bool skinned = boneMatrices && BoneCount;
    if (skinned)
        device->SetBoneMatrices(boneMatrices, BoneCount);
    // Prefers the state matching the presence of bones and takes the other when that one does not
    // exist.
    DevicePipelineState* state = WireframePipelineState[skinned ? 1 : 0] ? WireframePipelineState[skinned ? 1 : 0]
                                                                          : WireframePipelineState[skinned ? 0 : 1];
    if (!state || !EdgeIndexBuffer)
        return;
    device->SetPipelineState(state);
    // Just room for the 64-byte matrix that the auto uniform supplies from world.
    alignas(16) Matrix objectBlock;
    static const AutoUniform kWVP[2] = {{AUTOUNIFORM_WORLD_VIEW_PROJECTION, 0}, {AUTOUNIFORM_END, 0}};
    device->SetVertexShaderUniforms(UNIFORMFREQUENCY_PER_OBJECT, &objectBlock, 64, kWVP, &world);
    static const AutoUniform kNone[1] = {{AUTOUNIFORM_END, 0}};
    alignas(16) Vector placeholder(0.0f, 0.0f, 0.0f, 0.0f);
    device->SetVertexShaderUniforms(UNIFORMFREQUENCY_PER_DRAW_CALL, &placeholder, 16, kNone, nullptr);
    alignas(16) Vector colour(color[0], color[1], color[2], color[3]);
    device->SetPixelShaderUniforms(UNIFORMFREQUENCY_PER_DRAW_CALL, &colour, 16, kNone, nullptr);
    // The count is in lines, each taking two entries of the edge index buffer, and all edges go
    // out in one draw.
    device->DrawIndexedPrimitive(PRIMITIVE_LINES, VertexCount, 0, EdgePrimitiveCount);
}
