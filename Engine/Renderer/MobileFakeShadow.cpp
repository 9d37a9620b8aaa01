/*
 * Collects ground quads that stand in for character shadows and draws them in one batch. Init
 * allocates two CPU vertex arrays and asks the device for the vertex declaration and pipelines;
 * until then Capacity is 0 and quads are refused. During the frame, Render takes the sun from the
 * active scene parameters and passes it to RenderWithLight, which builds the corners, moves them
 * by the light and stores them through WriteQuad. DrawQuads then submits both arrays and resets
 * QuadCounts, the state that ties appending to drawing. Release undoes Init and leaves the object
 * ready for another Init.
 */
#include "Engine/Renderer/MobileFakeShadow.h"

#include <cmath>
#include <cstring>

#include "Core/Memory.h"
#include "Engine/Graphics/MeshFakeShadowDefinition.h"
#include "Engine/Graphics/RenderingDeviceBase.h"
#include "Engine/Graphics/ShaderManager.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/SceneParameters.h"
#include "Engine/Renderer/SceneParametersWrapper.h"

MobileFakeShadow gMobileFakeShadow;

namespace
{
// The unit square's corners in quad order.
const Vector kCorners[4] = {Vector(0, 1, 0, 1), Vector(1, 1, 0, 1), Vector(1, 0, 0, 1), Vector(0, 0, 0, 1)};

template <class T>
void ReleaseAndClear(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

// Translated by (offset x - 1, offset y - 1, 0), scaled by (scale x, scale y,
// 1), Y and Z exchanged: the quad lies in the XZ plane.
void BuildFlatQuad(const Vector& scaleOffset, Vector out[4])
{
    // The offset is added before scaling, so it counts in quad sizes, not in units of length. With
    // scale 2 and offset 0.5 the corners 0 and 1 become -1 and 1, a quad centred on the origin.
    for (int i = 0; i < 4; ++i)
    {
        const float x = (kCorners[i].x + scaleOffset.z - 1.0f) * scaleOffset.x;
        const float y = (kCorners[i].y + scaleOffset.w - 1.0f) * scaleOffset.y;
        out[i] = Vector(x, 0.0f, y, 1.0f);
    }
}

// The ground shift of a point at height h away from the light: where the ray
// from it along d meets y = 0, at most maxOffset long. None for light that
// does not reach the ground.
Vector GroundShift(const Vector& d, float h, float maxOffset)
{
    if (std::fabs(d.y) < 1e-6f)
        return Vector(0.0f, 0.0f, 0.0f, 0.0f);
    // With d = (0.6, -0.8, 0) and h = 1.6, k is 2 and the shift is 1.2 along x; a maxOffset of 0.6
    // would halve it. Negating d also negates k, so the shift is the same whichever way along the
    // ray d points.
    const float k = -h / d.y;
    Vector shift(d.x * k, 0.0f, d.z * k, 0.0f);
    const float length = std::sqrt(shift.x * shift.x + shift.z * shift.z);
    if (length > maxOffset && length > 0.0f)
        shift = shift * (maxOffset / length);
    return shift;
}

// Scales x, y and z to unit length and leaves w alone. A zero vector stays zero instead of turning
// into NaNs.
void Normalize3(Vector& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length > 0.0f)
    {
        v.x /= length;
        v.y /= length;
        v.z /= length;
    }
}
}  // namespace

// Frees the vertex arrays only. The device objects are given back in Release(), which also nulls
// the arrays so that they are not freed a second time here.
MobileFakeShadow::~MobileFakeShadow()
{
    MemoryFree(_VertexData);
    MemoryFree(_VertexData2);
}

void MobileFakeShadow::Init()
{
    RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
    if (!device)
        return;
    BR_ASSERT(!_FakeShadowVertexDeclaration);
    ReleaseAndClear(_FakeShadowVertexDeclaration);
    VertexDeclarationDesc desc;
    desc.VertexElements[0] = VertexElement{0, 0, VERTEXTYPE_FLOAT3, 0, VERTEXUSAGE_POSITION, 0};
    // U, V and Opacity travel as one three-float texture coordinate, starting right after the 12
    // bytes of position. Offsets and stride must follow any change to FakeShadowVertex.
    desc.VertexElements[1] = VertexElement{0, 12, VERTEXTYPE_FLOAT3, 0, VERTEXUSAGE_TEXCOORD, 0};
    desc.Strides[0] = sizeof(FakeShadowVertex);
    _FakeShadowVertexDeclaration = device->GetVertexDeclaration(desc);

    Capacity = QUAD_CAPACITY;
    BR_ASSERT(!_VertexData && !_VertexData2);
    // Four vertices of 24 bytes for each of 128 quads: 12288 bytes per array.
    const uint32_t bytes = Capacity * 4 * sizeof(FakeShadowVertex);
    if (!_VertexData)
        _VertexData = static_cast<FakeShadowVertex*>(CountedMalloc(bytes));
    if (!_VertexData2)
        _VertexData2 = static_cast<FakeShadowVertex*>(CountedMalloc(bytes));
    QuadCounts[0] = QuadCounts[1] = 0;

    const ShaderDefinition& shadow = gShaderManager.StandardShaderDefinitions[STANDARDSHADER_MOBILE_FAKE_SHADOW];
    if (shadow.VertexShader && shadow.PixelShader)
    {
        PipelineStateDesc state;
        state.VertexShader = shadow.VertexShader;
        state.PixelShader = shadow.PixelShader;
        // With a minimum blend, overlapping quads keep the darker value; multiplying darkens
        // twice. Two overlapping values of 0.5 give 0.5 with the first and 0.25 with the second.
        state.BlendMode = device->SupportsMinMaxBlend() ? BLEND_MIN : BLEND_MULTIPLY;
        state.HasDepthStencil = 1;
        const NameString name("MobileFakeShadow");
        FakeShadowPipelineA = device->GetPipelineState(state, desc, name);
        // The description is reused, so pipeline B differs from A only in its disabled green, blue
        // and alpha writes.
        state.WritesG = state.WritesB = state.WritesA = 0;
        FakeShadowPipelineB = device->GetPipelineState(state, desc, name);
    }
    const ShaderDefinition& composition =
        gShaderManager.StandardShaderDefinitions[STANDARDSHADER_MOBILE_LIGHTMAP_COMPOSITION];
    DeviceVertexDeclaration* quad = gBrenilRenderer.GetScreenQuadDeclaration();
    if (composition.VertexShader && composition.PixelShader && quad)
    {
        PipelineStateDesc state;
        state.VertexShader = composition.VertexShader;
        state.PixelShader = composition.PixelShader;
        state.BlendMode = BLEND_NONE;
        state.WritesG = state.WritesB = state.WritesA = 0;
        LightmapCompositionPipeline = device->GetPipelineState(state, quad->Desc, NameString("MobileLightmapComposition"));
    }
}

void MobileFakeShadow::Release()
{
    MemoryFree(_VertexData);
    MemoryFree(_VertexData2);
    _VertexData = _VertexData2 = nullptr;
    // A capacity of 0 makes the later append calls drop their quads, so none of them touches the
    // freed arrays.
    Capacity = 0;
    QuadCounts[0] = QuadCounts[1] = 0;
    ReleaseAndClear(FakeShadowPipelineA);
    ReleaseAndClear(FakeShadowPipelineB);
    ReleaseAndClear(LightmapCompositionPipeline);
    ReleaseAndClear(_FakeShadowVertexDeclaration);
}

void MobileFakeShadow::WriteQuad(uint32_t buffer, const Vector corners[4], const Vector& mapping, float opacity)
{
    FakeShadowVertex* data = buffer ? _VertexData2 : _VertexData;
    uint32_t& count = QuadCounts[buffer ? 1 : 0];
    if (!data || count >= Capacity)
        return;
    // The mapping holds two opposite corners, (x, y) and (z, w). Corner 0 gets (x, y) and corner 2
    // gets (z, w), which matches the order of kCorners; reordering either one alone would twist
    // the texture.
    const float u[4] = {mapping.x, mapping.z, mapping.z, mapping.x};
    const float v[4] = {mapping.y, mapping.y, mapping.w, mapping.w};
    FakeShadowVertex* out = data + count * 4;
    for (int i = 0; i < 4; ++i)
        out[i] = FakeShadowVertex{corners[i].x, corners[i].y, corners[i].z, u[i], v[i], opacity};
    ++count;
}

void MobileFakeShadow::Render(const Matrix& objectMatrix, const Matrix& lightMatrix, const float* boneMatrices,
                              uint32_t boneCount, const MeshFakeShadowDefinition& definition, float factor)
{
    const SceneParametersWrapper* set = gSceneParameters.GetActiveParams();
    if (!set)
        return;
    RenderWithLight(objectMatrix, lightMatrix, boneMatrices, boneCount, definition, factor, set->Sun.LightDirection,
                    set->Sun.ShadowStrength, set->Sun.FakeShadowStrength);
}

void MobileFakeShadow::RenderWithLight(const Matrix& objectMatrix, const Matrix& lightMatrix, const float* boneMatrices,
                                       uint32_t boneCount, const MeshFakeShadowDefinition& definition, float factor,
                                       const Vector& sunDirection, float shadowStrength, float fakeShadowStrength)
{
    float opacity = shadowStrength * factor * fakeShadowStrength;
    // Strengths and factor may multiply to a value outside 0 to 1, so the product is clamped: 0.8
    // * 0.5 * 1.5 gives 0.6, while 2 * 1 * 1 ends at 1.
    opacity = opacity < 0.0f ? 0.0f : (opacity > 1.0f ? 1.0f : opacity);
    // A w of 0 keeps the matrix's translation out of the direction. The shift is added before
    // objectMatrix is applied, so lightMatrix has to bring the sun into the space of the quads,
    // not into world space.
    Vector d = lightMatrix.RowTimes(Vector(sunDirection.x, sunDirection.y, sunDirection.z, 0.0f));
    Normalize3(d);
    // The definition's flag picks the array for all quads of this call. A full array does not
    // spill over into the other one.
    const uint32_t buffer = definition.WorkFlag ? 1 : 0;

    Vector corners[4];
    if (QuadCounts[buffer] < Capacity)
    {
        BuildFlatQuad(definition.BodyScaleOffset, corners);
        const Vector shift = GroundShift(d, definition.BodyPivotY, definition.BodyMaxShadowOffset);
        const bool shifted = std::sqrt(shift.x * shift.x + shift.z * shift.z) > 0.001f;
        for (Vector& c : corners)
        {
            if (shifted)
                c = Vector(c.x + shift.x, c.y, c.z + shift.z, 1.0f);
            c = objectMatrix.RowTimes(c);
        }
        WriteQuad(buffer, corners, definition.BodyMapping, opacity);
    }

    if (!boneMatrices)
        return;
    struct Head
    {
        int32_t Bone;
        const Vector* ScaleOffset;
        const Vector* Mapping;
        const Vector* Rest;
        float MaxOffset;
    };
    const Head heads[2] = {
        {definition.WorkIndices[0], &definition.HeadAScaleOffset, &definition.HeadAMapping, &definition.WorkA,
         definition.HeadAMaxShadowOffset},
        {definition.WorkIndices[1], &definition.HeadBScaleOffset, &definition.HeadBMapping, &definition.WorkB,
         definition.HeadBMaxShadowOffset},
    };
    for (const Head& head : heads)
    {
        // A negative index means no head, and an index past the palette would read beyond
        // boneMatrices. Skipping with continue still gives the other head its turn.
        if (head.Bone < 0 || static_cast<uint32_t>(head.Bone) >= boneCount || QuadCounts[buffer] >= Capacity)
            continue;
        BuildFlatQuad(*head.ScaleOffset, corners);
        Matrix rotation;
        // Each bone takes 12 floats, so bone 3 starts at float 36.
        rotation.LoadTransposed3x4(boneMatrices + static_cast<size_t>(head.Bone) * 12);
        // Only the bone's orientation is kept: normalizing the axes removes its scale, and the
        // fixed last row removes its translation. The head's place comes from the rest position
        // instead.
        for (int axis = 0; axis < 3; ++axis)
        {
            Normalize3(rotation.v[axis]);
            rotation.v[axis].w = 0.0f;
        }
        rotation.v[3] = Vector(0.0f, 0.0f, 0.0f, 1.0f);
        const Vector& rest = *head.Rest;
        Vector shift = GroundShift(d, rest.y, head.MaxOffset);
        if (std::sqrt(shift.x * shift.x + shift.z * shift.z) <= 0.001f)
            shift = Vector(0.0f, 0.0f, 0.0f, 0.0f);
        for (Vector& c : corners)
        {
            // The quad turns about its own origin before it is moved; the other way round, the
            // rotation would swing it around the object's origin. The rest height only feeds the
            // shift and is not added to y.
            c = rotation.RowTimes(c);
            c = Vector(c.x + rest.x + shift.x, c.y, c.z + rest.z + shift.z, 1.0f);
            c = objectMatrix.RowTimes(c);
        }
        WriteQuad(buffer, corners, *head.Mapping, opacity);
    }
}

void MobileFakeShadow::DrawQuads()
{
    RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
    const uint32_t total = QuadCounts[0] + QuadCounts[1];
    if (device && total && FakeShadowPipelineA && _FakeShadowVertexDeclaration)
    {
        static uint16_t indices[QUAD_CAPACITY * 6];
        // The first quad stores 1 in this slot, so a zero means the table is still unbuilt and the
        // loop runs once. Quad 1 yields 4, 5, 6, 4, 6, 7; the highest index, 127 * 4 + 3 = 511,
        // fits 16 bits.
        if (indices[1] == 0)
            for (uint32_t q = 0; q < QUAD_CAPACITY; ++q)
            {
                const uint16_t base = static_cast<uint16_t>(q * 4);
                const uint16_t quad[6] = {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                                          base, static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3)};
                std::memcpy(indices + q * 6, quad, sizeof(quad));
            }
        device->SetPipelineState(FakeShadowPipelineA);
        gBrenilRenderer.SetCullMode(0);
        gBrenilRenderer.SetNoStencilDepthStencilState(DEPTHFUNC_LESSEQUAL, 0);
        gBrenilRenderer.BindTexture(0, gShaderManager.StandardTextures[STANDARDTEXTURE_SHADOW_DYNAMIC].txt,
                                    SAMPLER_CLAMP_U | SAMPLER_CLAMP_V | SAMPLER_FILTER_LINEAR);
        alignas(16) float block[16] = {};
        static const AutoUniform kAutos[2] = {{AUTOUNIFORM_WORLD_VIEW_PROJECTION, 0}, {AUTOUNIFORM_END, 0}};
        // The corners already went through objectMatrix when they were appended, so the world
        // matrix here must be the identity.
        const Matrix identity = Matrix::ONE;
        device->SetVertexShaderUniforms(UNIFORMFREQUENCY_PER_OBJECT, block, sizeof(block), kAutos, &identity);
        for (uint32_t buffer = 0; buffer < 2; ++buffer)
        {
            const uint32_t count = QuadCounts[buffer];
            if (!count)
                continue;
            device->SetUserVerticesAndIndices(_FakeShadowVertexDeclaration, GetVertices(buffer), indices);
            // Both arrays number their vertices from 0 and can share the index table. Three quads
            // make 12 vertices and 6 triangles.
            device->DrawIndexedPrimitive(PRIMITIVE_TRIANGLES, count * 4, 0, count * 2);
        }
        gBrenilRenderer.SetNoStencilDepthStencilState(0, 0);
        gBrenilRenderer.BindTexture(0, nullptr, 0);
    }
    // The counts are reset even when nothing could be drawn; otherwise old quads would pile up and
    // show in a later frame.
    QuadCounts[0] = QuadCounts[1] = 0;
}
