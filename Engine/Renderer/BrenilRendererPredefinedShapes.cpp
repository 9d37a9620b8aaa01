// Predefined shapes: their contents, their device buffers (created and
// released with the render targets), the "Simple" pipelines of debug drawing
// and the handlers of render tasks 48 to 58.
#include "Engine/Renderer/BrenilRendererPredefinedShapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Core/Memory.h"
#include "Engine/Effects/ParticleSystemContext.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/MobileFakeShadow.h"
#include "Engine/Renderer/ShaderUniformRegister.h"
#include "Engine/Scene/GraphEntityRenderingContext.h"

namespace
{
// The angles are single precision, from these double constants.
const double kTwoPi = 6.283185307179586;
const double kPi = 3.141592653589793;

// The division is done in double and rounded to float once at the end; the cast also prevents an
// integer division, which would give 0 for each step below steps. Angle(32, 128) is a quarter
// turn, about 1.5708.
float Angle(uint32_t step, uint32_t steps) { return static_cast<float>(kTwoPi * (static_cast<double>(step) / steps)); }

void AddBytes(PredefinedShapeData& data, const void* bytes, uint32_t length)
{
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    // Shapes are built a vertex at a time, and Append grows to exactly what
    // it holds: the room doubles here instead (the grid's 4096 vertices
    // were 4096 copies of a growing block).
    const int needed = data.Vertices.Size() + static_cast<int>(length);
    // Taking the larger of the two covers the empty array, where doubling 0 gives 0. With 12-byte
    // vertices the room goes 12, 24, 48, 96.
    if (needed > data.Vertices.GetMaxSize())
        data.Vertices.SetMaxSize(std::max(needed, 2 * data.Vertices.GetMaxSize()));
    data.Vertices.Append(in, static_cast<int>(length));
}

// Counts the vertex along with its bytes. Builders that call AddBytes directly have to set
// VertexCount themselves, as BuildAxes and BuildQuad do.
void AddPosition(PredefinedShapeData& data, float x, float y, float z)
{
    const float position[3] = {x, y, z};
    AddBytes(data, position, sizeof(position));
    ++data.VertexCount;
}

// Indices are cut to 16 bits, so a shape may have at most 65536 vertices. The largest indexed one
// here, the wire point light, has 384.
void AddLine(DynArray<uint16_t>& indices, uint32_t a, uint32_t b)
{
    indices.Add(static_cast<uint16_t>(a));
    indices.Add(static_cast<uint16_t>(b));
}

void AddTriangle(DynArray<uint16_t>& indices, uint32_t a, uint32_t b, uint32_t c)
{
    indices.Add(static_cast<uint16_t>(a));
    indices.Add(static_cast<uint16_t>(b));
    indices.Add(static_cast<uint16_t>(c));
}

void UsePositionDeclaration(PredefinedShapeData& data)
{
    data.VertexStride = 12;
    data.HasDeclaration = true;
    data.Declaration.VertexElements[0] = VertexElement{0, 0, VERTEXTYPE_FLOAT3, 0, VERTEXUSAGE_POSITION, 0};
    data.Declaration.Strides[0] = 12;
}

void BuildBox(PredefinedShapeData& data)
{
    UsePositionDeclaration(data);
    // The bits of k are the corner: bit 2 is x, bit 1 is y, bit 0 is z, so vertex 5 is (1, 0, 1).
    // The cube spans 0 to 1 because the box draws stretch it with LoadZeroOneToBox.
    for (uint32_t k = 0; k < 8; ++k)
        AddPosition(data, static_cast<float>((k >> 2) & 1), static_cast<float>((k >> 1) & 1), static_cast<float>(k & 1));
    static const uint16_t kSolid[36] = {0, 1, 2, 1, 3, 2, 1, 5, 3, 5, 7, 3, 5, 4, 7, 4, 6, 7,
                                        0, 2, 4, 2, 6, 4, 2, 3, 7, 2, 7, 6, 0, 4, 1, 4, 5, 1};
    // Four edges of the x = 0 face, four of the x = 1 face, then the four that join corner k to
    // corner k + 4.
    static const uint16_t kWire[24] = {0, 1, 1, 3, 3, 2, 2, 0, 4, 5, 5, 7, 7, 6, 6, 4, 0, 4, 1, 5, 2, 6, 3, 7};
    data.SolidIndices.Append(kSolid, 36);
    data.WireIndices.Append(kWire, 24);
}

void BuildSphere(PredefinedShapeData& data)
{
    // Two poles and 16 x 15 points between them make 242 vertices. Vertex 0 is the lower pole, 1
    // the upper, and point r of meridian m is 2 + 15 * m + r; the index loops rely on that layout.
    const uint32_t meridians = 16, rows = 15;
    UsePositionDeclaration(data);
    AddPosition(data, 0.0f, -1.0f, 0.0f);
    AddPosition(data, 0.0f, 1.0f, 0.0f);
    for (uint32_t m = 0; m < meridians; ++m)
    {
        const float phi = Angle(m, meridians);
        for (uint32_t r = 0; r < rows; ++r)
        {
            // The poles are left out: row 0 lies at (1/16 - 0.5) * pi, or -78.75 degrees, row 7 on
            // the equator and row 14 at +78.75.
            const float theta = static_cast<float>((static_cast<double>(r + 1) / 16.0 - 0.5) * kPi);
            AddPosition(data, std::cos(phi) * std::cos(theta), std::sin(theta), std::sin(phi) * std::cos(theta));
        }
    }
    for (uint32_t m = 0; m < meridians; ++m)
    {
        const uint32_t first = 2 + rows * m;
        AddLine(data.WireIndices, 0, first);
        for (uint32_t r = 0; r + 1 < rows; ++r)
            AddLine(data.WireIndices, first + r, first + r + 1);
        AddLine(data.WireIndices, first + rows - 1, 1);
    }
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t m = 0; m < meridians; ++m)
            AddLine(data.WireIndices, 2 + rows * m + r, 2 + rows * ((m + 1) % meridians) + r);
    for (uint32_t m = 0; m < meridians; ++m)
    {
        // First vertices of this meridian and of its neighbour; the modulo joins meridian 15 back
        // to 0. Between them lie one triangle at each pole and 14 quads of two triangles, 30 in
        // all, so the sphere has 480.
        const uint32_t d = 2 + rows * m, n = 2 + rows * ((m + 1) % meridians);
        AddTriangle(data.SolidIndices, 0, n, d);
        for (uint32_t k = 0; k + 1 < rows; ++k)
        {
            AddTriangle(data.SolidIndices, d + k + 1, d + k, n + k);
            AddTriangle(data.SolidIndices, d + k + 1, n + k, n + k + 1);
        }
        AddTriangle(data.SolidIndices, 1, d + rows - 1, n + rows - 1);
    }
}

// The rim of the spot cone and of the wire spot light: vertices 1..128.
void AddSpotRim(PredefinedShapeData& data)
{
    // The numbers 1 to 128 hold only if the caller has added exactly one vertex, the apex, before.
    // The rim has radius 1 at z = 1, so scaling x and y against z sets the opening angle.
    for (uint32_t k = 1; k <= 128; ++k)
    {
        const float a = Angle(k - 1, 128);
        AddPosition(data, std::cos(a), std::sin(a), 1.0f);
    }
}

void BuildSpot(PredefinedShapeData& data)
{
    UsePositionDeclaration(data);
    AddPosition(data, 0.0f, 0.0f, 0.0f);
    AddSpotRim(data);
    AddPosition(data, 0.0f, 0.0f, 1.0f);
    for (uint32_t k = 1; k <= 128; ++k)
    {
        // Next rim vertex, counted from 1: 127 gives 128, and 128 wraps to 1. Each step adds a
        // side triangle to the apex and a cap triangle to the centre, vertex 129.
        const uint32_t n = (k % 128) + 1;
        AddTriangle(data.SolidIndices, 0, k, n);
        AddTriangle(data.SolidIndices, k, 129, n);
    }
}

void BuildWirePointLight(PredefinedShapeData& data)
{
    UsePositionDeclaration(data);
    for (uint32_t ring = 0; ring < 3; ++ring)
        for (uint32_t k = 0; k < 128; ++k)
        {
            const float a = Angle(k, 128), c = std::cos(a), s = std::sin(a);
            if (ring == 0)
                AddPosition(data, c, 0.0f, s);
            else if (ring == 1)
                AddPosition(data, 0.0f, c, s);
            else
                AddPosition(data, c, s, 0.0f);
        }
    // The modulo stays inside one ring: in ring 1 the last vertex, 255, connects back to 128. The
    // total is 3 * 128 * 2 = 768 indices.
    for (uint32_t ring = 0; ring < 3; ++ring)
        for (uint32_t k = 0; k < 128; ++k)
            AddLine(data.WireIndices, ring * 128 + k, ring * 128 + (k + 1) % 128);
}

void BuildWireSpotLight(PredefinedShapeData& data)
{
    UsePositionDeclaration(data);
    AddPosition(data, 0.0f, 0.0f, 0.0f);
    AddSpotRim(data);
    // Eight pairs follow the rim: 129 + 2 * j at z = 0 and 130 + 2 * j at z = -0.1, so a small
    // eight-sided drum sits behind the apex.
    for (uint32_t j = 0; j < 8; ++j)
    {
        const float b = Angle(j, 8);
        AddPosition(data, 0.1f * std::cos(b), 0.1f * std::sin(b), 0.0f);
        AddPosition(data, 0.1f * std::cos(b), 0.1f * std::sin(b), -0.1f);
    }
    // The rim has to be the first thing in the index list. DrawDebugSpotLightCone draws its inner
    // rim from just the first 256 indices, 128 lines of two.
    for (uint32_t k = 1; k <= 128; ++k)
        AddLine(data.WireIndices, k, (k % 128) + 1);
    // One line from the apex to every eighth rim vertex: 1, 9, up to 121, 16 in all.
    for (uint32_t k = 1; k <= 121; k += 8)
        AddLine(data.WireIndices, 0, k);
    for (uint32_t j = 0; j < 8; ++j)
    {
        const uint32_t n = (j + 1) % 8;
        AddLine(data.WireIndices, 129 + 2 * j, 130 + 2 * j);
        AddLine(data.WireIndices, 129 + 2 * j, 129 + 2 * n);
        AddLine(data.WireIndices, 130 + 2 * j, 130 + 2 * n);
    }
}

void BuildTube(PredefinedShapeData& data)
{
    UsePositionDeclaration(data);
    // Even vertices lie on the z = -1 circle and odd ones on the z = 1 circle; 256 and 257 are the
    // cap centres. Radius and half length are 1, so a scale of (radius, radius, half length) gives
    // the final size.
    for (uint32_t k = 0; k < 128; ++k)
    {
        const float a = Angle(k, 128), c = std::cos(a), s = std::sin(a);
        AddPosition(data, c, s, -1.0f);
        AddPosition(data, c, s, 1.0f);
    }
    AddPosition(data, 0.0f, 0.0f, -1.0f);
    AddPosition(data, 0.0f, 0.0f, 1.0f);
    for (uint32_t k = 0; k < 128; ++k)
    {
        const uint32_t n = (k + 1) % 128;
        // Every eighth lengthwise edge becomes a wire line, 16 in all, while both circles get all
        // 128 segments.
        if (k % 8 == 0)
            AddLine(data.WireIndices, 2 * k, 2 * k + 1);
        AddLine(data.WireIndices, 2 * k, 2 * n);
        AddLine(data.WireIndices, 2 * k + 1, 2 * n + 1);
        AddTriangle(data.SolidIndices, 2 * k, 2 * k + 1, 2 * n);
        AddTriangle(data.SolidIndices, 2 * n, 2 * k + 1, 2 * n + 1);
        AddTriangle(data.SolidIndices, 2 * k, 2 * n, 256);
        AddTriangle(data.SolidIndices, 2 * k + 1, 257, 2 * n + 1);
    }
}

void BuildAxes(PredefinedShapeData& data)
{
    data.VertexStride = 16;
    data.HasDeclaration = true;
    data.Declaration.VertexElements[0] = VertexElement{0, 0, VERTEXTYPE_FLOAT3, 0, VERTEXUSAGE_POSITION, 0};
    data.Declaration.VertexElements[1] = VertexElement{0, 12, VERTEXTYPE_COLOR, 0, VERTEXUSAGE_COLOR, 0};
    data.Declaration.Strides[0] = 16;
    struct AxisVertex
    {
        float Position[3];
        uint8_t Color[4];
    };
    // Four vertices per axis: origin, tip and the two ends of the arrow head, with the axes in the
    // order x, z, y. kLines draws three lines per group, so 0-1, 1-2 and 1-3 make up x.
    static const AxisVertex kVertices[12] = {
        {{0, 0, 0}, {0, 0, 255, 255}},       {{1, 0, 0}, {0, 0, 255, 255}},
        {{0.8f, 0, 0.2f}, {0, 0, 255, 255}}, {{0.8f, 0, -0.2f}, {0, 0, 255, 255}},
        {{0, 0, 0}, {255, 0, 0, 255}},       {{0, 0, 1}, {255, 0, 0, 255}},
        {{0.2f, 0, 0.8f}, {255, 0, 0, 255}}, {{-0.2f, 0, 0.8f}, {255, 0, 0, 255}},
        {{0, 0, 0}, {0, 255, 0, 255}},       {{0, 1, 0}, {0, 255, 0, 255}},
        {{0.2f, 0.8f, 0.2f}, {0, 255, 0, 255}}, {{-0.2f, 0.8f, -0.2f}, {0, 255, 0, 255}},
    };
    static_assert(sizeof(AxisVertex) == 16, "16-byte axis vertices");
    AddBytes(data, kVertices, sizeof(kVertices));
    data.VertexCount = 12;
    static const uint16_t kLines[18] = {0, 1, 1, 2, 1, 3, 4, 5, 5, 6, 5, 7, 8, 9, 9, 10, 9, 11};
    data.WireIndices.Append(kLines, 18);
}

void BuildGrid(PredefinedShapeData& data)
{
    UsePositionDeclaration(data);
    // Each pass adds two whole lines, one along z at x = f and one along x at z = f. There are no
    // indices: consecutive pairs are the lines, 4096 vertices for 2048 lines, and DrawDebugGrid
    // draws them that way.
    for (uint32_t i = 0; i < 1024; ++i)
    {
        const float f = static_cast<float>(i);
        AddPosition(data, f, 0.0f, 0.0f);
        AddPosition(data, f, 0.0f, 1024.0f);
        AddPosition(data, 0.0f, 0.0f, f);
        AddPosition(data, 1023.0f, 0.0f, f);
    }
}

void BuildFlag(PredefinedShapeData& data)
{
    UsePositionDeclaration(data);
    AddPosition(data, 0.0f, 0.0f, 0.0f);
    // Each of the 32 steps adds three vertices: the foot's edge at 1 + 3 * i, the pole's lower
    // ring at 2 + 3 * i and its top ring at 3 + 3 * i. After them come 97, the centre of the top,
    // and 98 to 100, the cloth.
    for (uint32_t i = 0; i < 32; ++i)
    {
        const float a = Angle(i, 32), c = std::cos(a), s = std::sin(a);
        AddPosition(data, 1.5f * c, 0.0f, 1.5f * s);
        AddPosition(data, 0.01f * c, 0.9f, 0.01f * s);
        AddPosition(data, 0.01f * c, 4.8f, 0.01f * s);
    }
    AddPosition(data, 0.0f, 4.8f, 0.0f);
    AddPosition(data, 0.0f, 3.0f, 0.0f);
    AddPosition(data, 0.0f, 4.8f, 0.0f);
    AddPosition(data, 0.0f, 3.9f, 1.95f);
    for (uint32_t i = 0; i < 32; ++i)
    {
        const uint32_t n = (i + 1) % 32;
        AddTriangle(data.SolidIndices, 0, 1 + 3 * i, 1 + 3 * n);
        AddTriangle(data.SolidIndices, 1 + 3 * i, 2 + 3 * i, 2 + 3 * n);
        AddTriangle(data.SolidIndices, 1 + 3 * i, 2 + 3 * n, 1 + 3 * n);
        AddTriangle(data.SolidIndices, 2 + 3 * i, 3 + 3 * i, 3 + 3 * n);
        AddTriangle(data.SolidIndices, 2 + 3 * i, 3 + 3 * n, 2 + 3 * n);
        AddTriangle(data.SolidIndices, 3 + 3 * n, 3 + 3 * i, 97);
    }
    // The cloth is a single triangle, so it is added in both windings; with face culling it would
    // otherwise vanish from one side.
    AddTriangle(data.SolidIndices, 98, 99, 100);
    AddTriangle(data.SolidIndices, 98, 100, 99);
}

// The array reference keeps the length in the type, so sizeof gives 80 bytes, four vertices of
// five floats. A plain pointer would give the pointer's size. No declaration is recorded; the
// format is that of GetScreenQuadDeclarationDesc.
void BuildQuad(PredefinedShapeData& data, const float (&vertices)[20])
{
    data.VertexStride = 20;
    AddBytes(data, vertices, sizeof(vertices));
    data.VertexCount = 4;
}

void BuildRamp(PredefinedShapeData& data)
{
    data.VertexStride = 12;
    for (uint32_t k = 0; k < 64; ++k)
    {
        // Dividing by 63, not 64, makes both ends exact: k = 0 gives 0 and k = 63 gives 1.
        const float f = static_cast<float>(k) / 63.0f;
        AddPosition(data, f, f, f);
    }
}
}  // namespace

// Matches the 20-byte vertices of both quads and of DrawScreenQuad: position at byte 0, texture
// coordinate at byte 12. A change here has to be made in those arrays too.
VertexDeclarationDesc GetScreenQuadDeclarationDesc()
{
    VertexDeclarationDesc desc;
    desc.VertexElements[0] = VertexElement{0, 0, VERTEXTYPE_FLOAT3, 0, VERTEXUSAGE_POSITION, 0};
    desc.VertexElements[1] = VertexElement{0, 12, VERTEXTYPE_FLOAT2, 0, VERTEXUSAGE_TEXCOORD, 0};
    desc.Strides[0] = 20;
    return desc;
}

void BuildPredefinedShapeData(uint32_t shape, PredefinedShapeData& data)
{
    // Clears what the last shape left, which lets CreatePredefinedShapes reuse one object. An
    // unknown shape number therefore yields empty data.
    data = PredefinedShapeData();
    // Five floats per vertex. Here u equals x and v equals y; in the full-range quad v runs the
    // other way, from 0 at y = 1 to 1 at y = -1.
    static const float kTexturedQuad[20] = {0, 1, 0, 0, 1, 1, 1, 0, 1, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    static const float kFullRangeQuad[20] = {-1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, -1, 0, 1, 1, -1, -1, 0, 0, 1};
    switch (shape)
    {
    case PREDEFINEDSHAPE_BOX: BuildBox(data); break;
    case PREDEFINEDSHAPE_SPHERE: BuildSphere(data); break;
    case PREDEFINEDSHAPE_SPOT: BuildSpot(data); break;
    case PREDEFINEDSHAPE_WIRE_POINT_LIGHT: BuildWirePointLight(data); break;
    case PREDEFINEDSHAPE_WIRE_SPOT_LIGHT: BuildWireSpotLight(data); break;
    case PREDEFINEDSHAPE_TUBE: BuildTube(data); break;
    case PREDEFINEDSHAPE_AXES: BuildAxes(data); break;
    case PREDEFINEDSHAPE_GRID: BuildGrid(data); break;
    case PREDEFINEDSHAPE_FLAG: BuildFlag(data); break;
    case PREDEFINEDSHAPE_TEXTURED_QUAD: BuildQuad(data, kTexturedQuad); break;
    case PREDEFINEDSHAPE_FULL_RANGE_QUAD: BuildQuad(data, kFullRangeQuad); break;
    case PREDEFINEDSHAPE_RAMP: BuildRamp(data); break;
    default: break;
    }
}

// ---------------------------------------------------------------------------
// Device buffers

namespace
{
template <class T>
void ReleaseAndForget(T*& object)
{
    if (object)
    {
        object->Release();
        object = nullptr;
    }
}

void ReleaseShape(PredefinedShapeBuffers& shape)
{
    ReleaseAndForget(shape.VertexBuffer);
    ReleaseAndForget(shape.WireIndexBuffer);
    ReleaseAndForget(shape.SolidIndexBuffer);
    ReleaseAndForget(shape.Declaration);
    shape.VertexCount = shape.WireIndexCount = shape.SolidIndexCount = 0;
}
}  // namespace

void BrenilRenderer::CreatePredefinedShapes()
{
    ReleasePredefinedShapes();
    if (!Device)
        return;
    // In the order box, sphere, spot cone, light gizmos and tube, axes, grid,
    // flag, textured quad, the quad declaration, full-range quad, ramp.
    static const uint32_t kOrder[] = {
        PREDEFINEDSHAPE_BOX,           PREDEFINEDSHAPE_SPHERE, PREDEFINEDSHAPE_SPOT, PREDEFINEDSHAPE_WIRE_POINT_LIGHT,
        PREDEFINEDSHAPE_WIRE_SPOT_LIGHT, PREDEFINEDSHAPE_TUBE, PREDEFINEDSHAPE_AXES, PREDEFINEDSHAPE_GRID,
        PREDEFINEDSHAPE_FLAG,          PREDEFINEDSHAPE_TEXTURED_QUAD, PREDEFINEDSHAPE_FULL_RANGE_QUAD,
        PREDEFINEDSHAPE_RAMP};
    PredefinedShapeData data;
    for (uint32_t id : kOrder)
    {
        PredefinedShapeBuffers& shape = Shapes[id];
        BR_ASSERT(!shape.VertexBuffer && !shape.WireIndexBuffer && !shape.SolidIndexBuffer && !shape.Declaration);
        ReleaseShape(shape);  // a group that exists is replaced, not leaked
        BuildPredefinedShapeData(id, data);
        shape.VertexBuffer = CreateVertexBuffer(static_cast<uint32_t>(data.Vertices.Size()), 0, 0, data.Vertices.GetData());
        shape.VertexCount = data.VertexCount;
        if (data.WireIndices.Size())
        {
            // The count is in indices and the buffer size in bytes, two for each 16-bit index: the
            // box's 24 become 48.
            shape.WireIndexCount = static_cast<uint32_t>(data.WireIndices.Size());
            shape.WireIndexBuffer = CreateIndexBuffer(shape.WireIndexCount * 2, 0, 0, data.WireIndices.GetData());
        }
        if (data.SolidIndices.Size())
        {
            shape.SolidIndexCount = static_cast<uint32_t>(data.SolidIndices.Size());
            shape.SolidIndexBuffer = CreateIndexBuffer(shape.SolidIndexCount * 2, 0, 0, data.SolidIndices.GetData());
        }
        if (data.HasDeclaration)
            shape.Declaration = Device->GetVertexDeclaration(data.Declaration);
        if (id == PREDEFINEDSHAPE_TEXTURED_QUAD)
        {
            BR_ASSERT(!FullScreenQuadVertexDeclaration);
            ReleaseAndForget(FullScreenQuadVertexDeclaration);
            FullScreenQuadVertexDeclaration = Device->GetVertexDeclaration(GetScreenQuadDeclarationDesc());
        }
    }
    ParticleRendering::CreateVertexBuffers(Device);
    GraphEntityRendering::CreateDeviceResources(Device);
    // The gathering depth-stencil states create theirs with their parts; the
    // fake shadow only when it is on.
    if (CurrentLayout.FakeShadows)
        gMobileFakeShadow.Init();
    // Comes after the loop because the pipelines need the shapes' declarations. On mobile the
    // pipelines stay null, and DrawShape then draws nothing.
    if (!Device->IsMobileDevice())
        CreateSimplePipelines();
}

void BrenilRenderer::ReleasePredefinedShapes()
{
    for (PredefinedShapeBuffers& shape : Shapes)
        ReleaseShape(shape);
    ReleaseAndForget(FullScreenQuadVertexDeclaration);
    for (DevicePipelineState*& pipeline : SimplePipelines)
        ReleaseAndForget(pipeline);
    // Runs whether or not CreatePredefinedShapes called Init, as FakeShadows may have changed
    // since then.
    gMobileFakeShadow.Release();
    ParticleRendering::ReleaseVertexBuffers();
    GraphEntityRendering::ReleaseDeviceResources();
}

void BrenilRenderer::CreateSimplePipelines()
{
    const BrenilRendererHooks& hooks = GetHooks();
    ShaderObject* vertexShader = nullptr;
    ShaderObject* pixelShader = nullptr;
    ShaderObject* colorVertexShader = nullptr;
    ShaderObject* colorPixelShader = nullptr;
    if (!Device || !hooks.GetSimpleShaders || !hooks.GetSimpleShaders(false, vertexShader, pixelShader))
        return;  // without the debug shaders the shapes draw with no pipeline
    const bool haveColorShaders = hooks.GetSimpleShaders(true, colorVertexShader, colorPixelShader);
    // The box appears twice because blending is fixed in a pipeline; DrawBox and DrawDebugBoxSolid
    // pick one by alpha.
    static const struct
    {
        uint32_t Pipeline;
        uint32_t Shape;
        uint32_t Blend;
    } kRows[SIMPLEPIPELINE_COUNT] = {
        {SIMPLEPIPELINE_TRANSLUCENT_BOX, PREDEFINEDSHAPE_BOX, BLEND_ALPHA},
        {SIMPLEPIPELINE_OPAQUE_BOX, PREDEFINEDSHAPE_BOX, BLEND_NONE},
        {SIMPLEPIPELINE_SPHERE, PREDEFINEDSHAPE_SPHERE, BLEND_NONE},
        {SIMPLEPIPELINE_SPOT, PREDEFINEDSHAPE_SPOT, BLEND_NONE},
        {SIMPLEPIPELINE_POINT_LIGHT, PREDEFINEDSHAPE_WIRE_POINT_LIGHT, BLEND_NONE},
        {SIMPLEPIPELINE_SPOT_LIGHT, PREDEFINEDSHAPE_WIRE_SPOT_LIGHT, BLEND_NONE},
        {SIMPLEPIPELINE_TUBE, PREDEFINEDSHAPE_TUBE, BLEND_NONE},
        {SIMPLEPIPELINE_AXES, PREDEFINEDSHAPE_AXES, BLEND_NONE},
        {SIMPLEPIPELINE_GRID, PREDEFINEDSHAPE_GRID, BLEND_ALPHA},
        {SIMPLEPIPELINE_FLAG, PREDEFINEDSHAPE_FLAG, BLEND_NONE},
    };
    const NameString structureId("Simple");
    for (const auto& row : kRows)
    {
        const bool axes = row.Pipeline == SIMPLEPIPELINE_AXES;
        if (axes && !haveColorShaders)
            continue;
        const PredefinedShapeBuffers& shape = Shapes[row.Shape];
        if (!shape.Declaration)
            continue;
        PipelineStateDesc desc;
        desc.VertexShader = axes ? colorVertexShader : vertexShader;
        desc.PixelShader = axes ? colorPixelShader : pixelShader;
        desc.BlendMode = row.Blend;
        desc.HasDepthStencil = 1;
        ReleaseAndForget(SimplePipelines[row.Pipeline]);
        SimplePipelines[row.Pipeline] = Device->GetPipelineState(desc, shape.Declaration->Desc, structureId);
    }
}

// ---------------------------------------------------------------------------
// Drawing

int BrenilRenderer::CompareGatherKeys(const void* a, const void* b)
{
    // Sorts in descending order: keys 5 and 3 return -1, which puts 5 first. The key is the first
    // four bytes of an element, copied with memcpy so its alignment does not matter. Comparing
    // avoids a subtraction, whose unsigned result may not fit an int.
    uint32_t keyA = 0, keyB = 0;
    std::memcpy(&keyA, a, 4);
    std::memcpy(&keyB, b, 4);
    return keyA < keyB ? 1 : (keyA > keyB ? -1 : 0);
}

void BrenilRenderer::DrawScreenQuad(const float position[4], const float texCoords[4])
{
    if (!Device)
        return;
    const float l = position[0], t = position[1], r = position[2], b = position[3];
    const float u0 = texCoords[0], v0 = texCoords[1], u1 = texCoords[2], v1 = texCoords[3];
    const float vertices[20] = {l, t, 0, u0, v0, r, t, 0, u1, v0, r, b, 0, u1, v1, l, b, 0, u0, v1};
    static const uint16_t kIndices[6] = {0, 1, 2, 0, 2, 3};
    // No pipeline is set here, so the caller has to bind one whose vertex layout fits the quad
    // declaration.
    Device->SetUserVerticesAndIndices(FullScreenQuadVertexDeclaration, vertices, kIndices);
    DrawIndexedDirect(PRIMITIVE_TRIANGLES, 4, 0, 2);
}

// Flipping either input swaps the face and flipping both restores it: true with a mirrored camera
// gives 0x404, true without gives 0x405. A mirrored view reverses the winding on screen, so the
// face to cull has to swap with it.
uint32_t BrenilRenderer::GetMirroredCullFace(bool cullByte) const
{
    return cullByte == Camera.Mirrored ? 0x404u : 0x405u;
}

void BrenilRenderer::UploadSimpleUniforms(const Matrix& world, const float color[4])
{
    // The "Simple" per-draw-call block: ModelViewProjMatrix (filled by the
    // device from the world matrix), MappingTransform, DiffuseColor.
    alignas(16) float block[24] = {};
    // Of the 24 floats, 0 to 15 are the matrix, 16 to 19 the mapping, here (1, 1, 0, 0), and 20 to
    // 23 the colour.
    block[16] = 1.0f;
    block[17] = 1.0f;
    std::memcpy(block + 20, color, 16);
    static const AutoUniform kAutos[2] = {{AUTOUNIFORM_WORLD_VIEW_PROJECTION, 0}, {AUTOUNIFORM_END, 0}};
    Device->SetVertexShaderUniforms(UNIFORMFREQUENCY_PER_DRAW_CALL, block, sizeof(block), kAutos, &world);
}

// indexCount is a parameter so that a caller can draw just the first part of a shape. It becomes
// lines or triangles: the box's 24 wire indices give 12 lines, its 36 solid ones 12 triangles.
void BrenilRenderer::DrawShape(const PredefinedShapeBuffers& shape, DevicePipelineState* pipeline, const Matrix& world,
                               const float color[4], bool wire, uint32_t indexCount)
{
    // A shape without its pipeline (no debug shaders) is not drawn.
    if (!pipeline)
        return;
    Device->SetVertexAndIndexBuffers(shape.Declaration, shape.VertexBuffer, nullptr,
                                     wire ? shape.WireIndexBuffer : shape.SolidIndexBuffer);
    Device->SetPipelineState(pipeline);
    UploadSimpleUniforms(world, color);
    if (wire)
        DrawIndexedDirect(PRIMITIVE_LINES, shape.VertexCount, 0, indexCount / 2);
    else
        DrawIndexedDirect(PRIMITIVE_TRIANGLES, shape.VertexCount, 0, indexCount / 3);
}

// Decodes one debug task: box corners for the box tasks, then the world matrix, the colour, and
// last the shape's own arguments. The writer has to use the same order, as each read takes the
// next bytes.
void BrenilRenderer::ExecuteDebugShape(uint32_t opcode, RenderTaskStream& stream)
{
    BoundingBox4 box;
    if (opcode == RENDERTASK_DEBUG_BOX || opcode == RENDERTASK_DEBUG_BOX_EX)
    {
        stream.Read(box.Min);
        stream.Read(box.Max);
    }
    Matrix world;
    stream.Read(world);
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The axes task carries no colour; reading one would consume the bytes of its depth flag.
    if (opcode != RENDERTASK_DEBUG_AXES)
        stream.Read(color, 16);
    if (stream.HasFailed() || !Device)
        return;

    switch (opcode)
    {
    case RENDERTASK_DEBUG_BOX: DrawBox(box, world, color); break;
    case RENDERTASK_DEBUG_BOX_EX:
    {
        // The two flags are read in separate statements because the order in which function
        // arguments are evaluated is not fixed, and the stream order is.
        const bool cull = stream.GetBool();
        const bool depth = stream.GetBool();
        DrawDebugBoxSolid(box, world, color, cull, depth);
        break;
    }
    case RENDERTASK_DEBUG_SPHERE: DrawDebugSphereWire(world, color); break;
    case RENDERTASK_DEBUG_SOLID_SPHERE: DrawDebugSphereSolid(world, color, stream.GetBool()); break;
    case RENDERTASK_DEBUG_POINT_LIGHT:
    {
        const float inner = stream.Get<float>(), outer = stream.Get<float>();
        DrawDebugPointLightShape(world, color, inner, outer);
        break;
    }
    case RENDERTASK_DEBUG_SPOT_LIGHT:
    {
        const float inner = stream.Get<float>(), outer = stream.Get<float>(), degrees = stream.Get<float>();
        DrawDebugSpotLightCone(world, color, inner, outer, degrees);
        break;
    }
    case RENDERTASK_DEBUG_TUBE_LIGHT:
    {
        const float inner = stream.Get<float>(), outer = stream.Get<float>(), half = stream.Get<float>();
        DrawDebugTubeLightShape(world, color, inner, outer, half);
        break;
    }
    case RENDERTASK_DEBUG_LIGHT_MARKER: DrawDebugLightMarkerShape(world, color); break;
    case RENDERTASK_DEBUG_AXES: DrawDebugAxesShape(world, stream.GetBool()); break;
    case RENDERTASK_DEBUG_GRID: DrawDebugGrid(world, color); break;
    case RENDERTASK_DEBUG_FLAG: DrawDebugFlagShape(world, color, stream.GetBool()); break;
    default: break;
    }
}

void BrenilRenderer::DrawBox(const BoundingBox4& box, const Matrix& world, const float color[4])
{
    SetNoStencilDepthStencilState(2, 1);
    SetCullMode(0);
    Matrix local, transform;
    // Two steps: unit cube to box, then box to world. Mul applies its second matrix first, so
    // swapping the arguments would scale in world axes.
    local.LoadZeroOneToBox(box.Min, box.Max);
    transform.Mul(world, local);
    const PredefinedShapeBuffers& shape = Shapes[PREDEFINEDSHAPE_BOX];
    // Alpha below 0.999999 takes the blending pipeline: 0.5 blends, 1.0 does not.
    DevicePipelineState* pipeline =
        SimplePipelines[color[3] < 0.999999f ? SIMPLEPIPELINE_TRANSLUCENT_BOX : SIMPLEPIPELINE_OPAQUE_BOX];
    DrawShape(shape, pipeline, transform, color, true, shape.WireIndexCount);
}

void BrenilRenderer::DrawDebugBoxSolid(const BoundingBox4& box, const Matrix& world, const float color[4], bool cull,
                                       bool depth)
{
    SetNoStencilDepthStencilState(depth ? 2 : 0, 1);
    SetCullMode(GetMirroredCullFace(cull));
    Matrix local, transform;
    local.LoadZeroOneToBox(box.Min, box.Max);
    transform.Mul(world, local);
    const PredefinedShapeBuffers& shape = Shapes[PREDEFINEDSHAPE_BOX];
    DevicePipelineState* pipeline =
        SimplePipelines[color[3] < 0.999999f ? SIMPLEPIPELINE_TRANSLUCENT_BOX : SIMPLEPIPELINE_OPAQUE_BOX];
    DrawShape(shape, pipeline, transform, color, false, shape.SolidIndexCount);
}

void BrenilRenderer::DrawDebugSphereWire(const Matrix& world, const float color[4])
{
    SetNoStencilDepthStencilState(2, 1);
    const PredefinedShapeBuffers& shape = Shapes[PREDEFINEDSHAPE_SPHERE];
    DrawShape(shape, SimplePipelines[SIMPLEPIPELINE_SPHERE], world, color, true, shape.WireIndexCount);
}

void BrenilRenderer::DrawDebugSphereSolid(const Matrix& world, const float color[4], bool cull)
{
    SetNoStencilDepthStencilState(2, 1);
    SetCullMode(GetMirroredCullFace(cull));
    const PredefinedShapeBuffers& shape = Shapes[PREDEFINEDSHAPE_SPHERE];
    DrawShape(shape, SimplePipelines[SIMPLEPIPELINE_SPHERE], world, color, false, shape.SolidIndexCount);
}

void BrenilRenderer::DrawDebugPointLightShape(const Matrix& world, const float color[4], float inner, float outer)
{
    SetNoStencilDepthStencilState(2, 1);
    const PredefinedShapeBuffers& shape = Shapes[PREDEFINEDSHAPE_WIRE_POINT_LIGHT];
    Matrix local, transform;
    for (float radius : {inner, outer})
    {
        local.LoadUniformScale(radius);
        transform.Mul(world, local);
        DrawShape(shape, SimplePipelines[SIMPLEPIPELINE_POINT_LIGHT], transform, color, true, shape.WireIndexCount);
    }
}

void BrenilRenderer::DrawDebugSpotLightCone(const Matrix& world, const float color[4], float inner, float outer,
                                            float degrees)
{
    SetNoStencilDepthStencilState(2, 1);
    // degrees is the angle between the axis and the cone's side, half the full opening. At 45
    // degrees and outer = 10, the rim has radius 10 at z = 10.
    const float t = std::tan(degrees * static_cast<float>(kPi / 180.0));
    Matrix local, transform, step;
    local.LoadScale3(t * outer, t * outer, outer);
    transform.Mul(world, local);
    const PredefinedShapeBuffers& shape = Shapes[PREDEFINEDSHAPE_WIRE_SPOT_LIGHT];
    DevicePipelineState* pipeline = SimplePipelines[SIMPLEPIPELINE_SPOT_LIGHT];
    DrawShape(shape, pipeline, transform, color, true, shape.WireIndexCount);
    // The inner rim: the first 256 indices, scaled by inner / outer first.
    step.LoadUniformScale(outer != 0.0f ? inner / outer : 0.0f);
    Matrix rim;
    // Scaling all three axes keeps the rim on the cone: inner 5 and outer 10 give half size, so an
    // outer rim of radius 10 yields one of radius 5 at z = 5. An outer of 0 gives scale 0 instead
    // of a division by zero.
    rim.Mul(transform, step);
    // Counts on the rim's 128 lines standing first in the index list. A shape that was released
    // has a count of 0, and then 0 is passed on.
    DrawShape(shape, pipeline, rim, color, true, shape.WireIndexCount ? 256 : 0);
}

void BrenilRenderer::DrawDebugTubeLightShape(const Matrix& world, const float color[4], float inner, float outer,
                                             float half)
{
    SetNoStencilDepthStencilState(2, 1);
    const PredefinedShapeBuffers& shape = Shapes[PREDEFINEDSHAPE_TUBE];
    DevicePipelineState* pipeline = SimplePipelines[SIMPLEPIPELINE_TUBE];
    Matrix local, transform;
    local.LoadScale3(outer, outer, half);
    transform.Mul(world, local);
    DrawShape(shape, pipeline, transform, color, true, shape.WireIndexCount);
    // Shortens the inner tube by half the radius difference at each end: outer 4, inner 2 and half
    // 5 give 4. A thick, short light could go negative, as 8, 0 and 3 give -1, and is held at 0.
    const float innerHalf = half - (outer - inner) / 2.0f;
    local.LoadScale3(inner, inner, innerHalf > 0.0f ? innerHalf : 0.0f);
    transform.Mul(world, local);
    DrawShape(shape, pipeline, transform, color, true, shape.WireIndexCount);
}

void BrenilRenderer::DrawDebugLightMarkerShape(const Matrix& world, const float color[4])
{
    SetNoStencilDepthStencilState(2, 1);
    Matrix scale, rotation, local, transform;
    scale.LoadUniformScale(0.5f);
    rotation.LoadXRotation(-90.0f);
    local.Mul(rotation, scale);
    transform.Mul(world, local);
    const PredefinedShapeBuffers& sphere = Shapes[PREDEFINEDSHAPE_SPHERE];
    DrawShape(sphere, SimplePipelines[SIMPLEPIPELINE_SPHERE], transform, color, true, sphere.WireIndexCount);
    Matrix translation;
    translation.LoadTranslationXYZ(0.0f, 0.0f, -1.0f);
    scale.LoadScale3(0.05f, 0.05f, 2.0f);
    // The shift comes first, then the scale: the tube's z range of -1 to 1 becomes -2 to 0, then
    // -4 to 0. Its radius is 0.05, so a thin rod runs from the sphere's centre along -z.
    local.Mul(scale, translation);
    transform.Mul(world, local);
    const PredefinedShapeBuffers& tube = Shapes[PREDEFINEDSHAPE_TUBE];
    DrawShape(tube, SimplePipelines[SIMPLEPIPELINE_TUBE], transform, color, true, tube.WireIndexCount);
}

void BrenilRenderer::DrawDebugAxesShape(const Matrix& world, bool depth)
{
    static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    SetNoStencilDepthStencilState(depth ? 2 : 0, 1);
    const PredefinedShapeBuffers& shape = Shapes[PREDEFINEDSHAPE_AXES];
    DrawShape(shape, SimplePipelines[SIMPLEPIPELINE_AXES], world, kWhite, true, shape.WireIndexCount);
}

void BrenilRenderer::DrawDebugGrid(const Matrix& world, const float color[4])
{
    SetNoStencilDepthStencilState(2, 1);
    DevicePipelineState* pipeline = SimplePipelines[SIMPLEPIPELINE_GRID];
    if (!pipeline)
        return;
    const PredefinedShapeBuffers& shape = Shapes[PREDEFINEDSHAPE_GRID];
    // DrawShape can't serve here because the grid has no index buffer, hence the separate pipeline
    // test above and the plain vertex count, two for each line.
    Device->SetVertexBuffers(shape.Declaration, shape.VertexBuffer, nullptr, 0, 0);
    Device->SetPipelineState(pipeline);
    UploadSimpleUniforms(world, color);
    Device->DrawPrimitive(PRIMITIVE_LINES, 0, shape.VertexCount / 2);
}

void BrenilRenderer::DrawDebugFlagShape(const Matrix& world, const float color[4], bool cull)
{
    SetNoStencilDepthStencilState(2, 1);
    // The cloth has both windings, so it stays visible whichever face is culled.
    SetCullMode(GetMirroredCullFace(cull));
    const PredefinedShapeBuffers& shape = Shapes[PREDEFINEDSHAPE_FLAG];
    DrawShape(shape, SimplePipelines[SIMPLEPIPELINE_FLAG], world, color, false, shape.SolidIndexCount);
}
