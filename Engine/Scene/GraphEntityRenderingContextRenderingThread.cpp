// The render-thread half of graph entities: the shared batch buffers, each
// context's pipeline states and the drawing of its bands and arrows.
#include <algorithm>
#include <cstring>

#include "Core/GameConsole.h"
#include "Engine/Graphics/RenderingDeviceBase.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/RenderTask.h"
#include "Engine/Scene/GraphEntityRenderingContext.h"

namespace
{
// One set of buffers serves all graphs; the per-draw block supplies the pieces that the vertices
// refer to.
struct SharedBuffers
{
    DeviceVertexDeclaration* Declaration = nullptr;
    DeviceVertexBuffer* StraightVertices = nullptr;
    DeviceIndexBuffer* StraightIndices = nullptr;
    DeviceVertexBuffer* CurveVertices = nullptr;
    DeviceIndexBuffer* CurveIndices = nullptr;
    // Arrows share no vertices between triangles, so they have no index buffer.
    DeviceVertexBuffer* ArrowVertices = nullptr;
};
SharedBuffers gShared;

// One position of three floats, 12 bytes apart. The shared buffers and the pipeline states both
// use this description, so they agree on the vertex layout.
VertexDeclarationDesc PositionDeclaration()
{
    VertexDeclarationDesc desc;
    desc.VertexElements[0] = {0, 0, VERTEXTYPE_FLOAT3, 0, VERTEXUSAGE_POSITION, 0};
    desc.Strides[0] = 12;
    return desc;
}

// "GraphVertexPerObject": the model-view-projection matrix, the band's
// width and texture repeat, and its colour. "GraphVertexPerDrawCall" holds a
// batch's pieces.
struct alignas(16) GraphObjectBlock
{
    Matrix ModelViewProjection;
    // Width and inverse texture repeat fill the first two values; the other two stay zero.
    float GraphParams[4];
    float ConstantColor[4];
};
// 64 bytes of matrix and twice 16 bytes of vectors make 96; the block is uploaded as raw memory,
// so a changed member would shift what the shader reads.
static_assert(sizeof(GraphObjectBlock) == 96, "the block's layout is the shader's");
// The pieces go to the shader as they lie in memory: 2, 4 and 2 vectors.
static_assert(sizeof(GraphStraightPiece) == 32 && sizeof(GraphCurvePiece) == 64 && sizeof(GraphArrow) == 32,
              "a piece is whole vectors of the block");

// Two triangles for each of 7 steps: 42 indices.
const uint32_t kCurveIndicesPerPiece = GraphEntityRendering::CURVE_STEPS * 6;
}  // namespace

// ---------------------------------------------------------------------------
// Shared buffers

void GraphEntityRendering::CreateDeviceResources(RenderingDeviceBase* device)
{
    // Releasing first lets a second call replace the buffers; with a null device the call ends
    // with none.
    ReleaseDeviceResources();
    if (!device)
        return;
    gShared.Declaration = device->GetVertexDeclaration(PositionDeclaration());

    // A vertex is not a place in the world: x runs from 0 to 1 along the piece, y from -0.5 to 0.5
    // across the band, and z is the piece's number in the batch.
    float straight[STRAIGHT_PIECES_PER_BATCH * 4 * 3];
    uint16_t straightIndices[STRAIGHT_PIECES_PER_BATCH * 6];
    for (uint32_t k = 0; k < STRAIGHT_PIECES_PER_BATCH; ++k)
    {
        const float corners[4][2] = {{0.0f, -0.5f}, {1.0f, -0.5f}, {1.0f, 0.5f}, {0.0f, 0.5f}};
        for (uint32_t c = 0; c < 4; ++c)
        {
            float* v = straight + (k * 4 + c) * 3;
            v[0] = corners[c][0], v[1] = corners[c][1], v[2] = float(k);
        }
        // Each quad has four vertices of its own, so piece 2 starts at vertex 8 and its indices
        // are 8, 9, 10 and 8, 10, 11.
        const uint16_t first = uint16_t(4 * k);
        const uint16_t quad[6] = {first, uint16_t(first + 1), uint16_t(first + 2), first, uint16_t(first + 2),
                                  uint16_t(first + 3)};
        std::memcpy(straightIndices + 6 * k, quad, sizeof(quad));
    }
    gShared.StraightVertices = device->CreateVertexBuffer(straight, sizeof(straight), false);
    gShared.StraightIndices = device->CreateIndexBuffer(straightIndices, sizeof(straightIndices), false);

    // Seven steps need eight pairs of points, 16 vertices per piece.
    const uint32_t pairs = CURVE_STEPS + 1;
    float curve[CURVE_PIECES_PER_BATCH * pairs * 2 * 3];
    uint16_t curveIndices[CURVE_PIECES_PER_BATCH * kCurveIndicesPerPiece];
    for (uint32_t l = 0; l < CURVE_PIECES_PER_BATCH; ++l)
    {
        for (uint32_t m = 0; m < pairs; ++m)
            for (uint32_t side = 0; side < 2; ++side)
            {
                float* v = curve + ((l * pairs + m) * 2 + side) * 3;
                v[0] = float(m) / float(CURVE_STEPS), v[1] = side ? 0.5f : -0.5f, v[2] = float(l);
            }
        for (uint32_t m = 0; m < CURVE_STEPS; ++m)
        {
            // The 16 is the vertex count of one piece and must change along with CURVE_STEPS. Step
            // 2 of piece 1 starts at 16 + 4 = 20 and joins 20, 23, 21 and 20, 22, 23.
            const uint16_t g = uint16_t(16 * l + 2 * m);
            const uint16_t step[6] = {g, uint16_t(g + 3), uint16_t(g + 1), g, uint16_t(g + 2), uint16_t(g + 3)};
            std::memcpy(curveIndices + l * kCurveIndicesPerPiece + 6 * m, step, sizeof(step));
        }
    }
    gShared.CurveVertices = device->CreateVertexBuffer(curve, sizeof(curve), false);
    gShared.CurveIndices = device->CreateIndexBuffer(curveIndices, sizeof(curveIndices), false);

    float arrows[ARROWS_PER_BATCH * 3 * 3];
    for (uint32_t m = 0; m < ARROWS_PER_BATCH; ++m)
    {
        // The base lies at 0 and the tip at 1, so the triangle points along the arrow's direction.
        const float corners[3][2] = {{0.0f, -0.5f}, {0.0f, 0.5f}, {1.0f, 0.0f}};
        for (uint32_t c = 0; c < 3; ++c)
        {
            float* v = arrows + (m * 3 + c) * 3;
            v[0] = corners[c][0], v[1] = corners[c][1], v[2] = float(m);
        }
    }
    gShared.ArrowVertices = device->CreateVertexBuffer(arrows, sizeof(arrows), false);
}

void GraphEntityRendering::ReleaseDeviceResources()
{
    BrenilRenderer::SafeRelease(gShared.StraightVertices);
    BrenilRenderer::SafeRelease(gShared.StraightIndices);
    BrenilRenderer::SafeRelease(gShared.CurveVertices);
    BrenilRenderer::SafeRelease(gShared.CurveIndices);
    BrenilRenderer::SafeRelease(gShared.ArrowVertices);
    BrenilRenderer::SafeRelease(gShared.Declaration);
}

// True as soon as one resource is held, so a set that was only partly created still counts.
bool GraphEntityRendering::HasDeviceResources()
{
    return gShared.Declaration || gShared.StraightVertices || gShared.StraightIndices || gShared.CurveVertices ||
           gShared.CurveIndices || gShared.ArrowVertices;
}

// ---------------------------------------------------------------------------
// Contexts

GraphEntityRenderingContext::~GraphEntityRenderingContext()
{
    // Only the pipeline states are released here; the texture and shader pointers are left alone.
    for (DevicePipelineState*& state : PipelineStates)
        BrenilRenderer::SafeRelease(state);
}

// Reads back the pointer the constructor put into the stream and gives up if that fails. Without a
// renderer the device is null, and CreatePipelineStates then only drops the old states.
void GraphEntityRenderingContext::ExecuteTask(BrenilRenderer* renderer, uint32_t operation, RenderTaskStream& stream)
{
    auto* self = stream.GetPointer<GraphEntityRenderingContext>();
    if (stream.HasFailed() || !self)
        return;
    if (operation != OPERATION_CREATE_PIPELINE_STATES)
    {
        BR_ASSERT(false && "false");
        return;
    }
    self->CreatePipelineStates(renderer ? renderer->GetDevice() : nullptr);
}

void GraphEntityRenderingContext::CreatePipelineStates(RenderingDeviceBase* device)
{
    for (DevicePipelineState*& state : PipelineStates)
        BrenilRenderer::SafeRelease(state);
    if (!device)
        return;
    for (uint32_t i = 0; i < GRAPHSHADER_COUNT; ++i)
    {
        // A variant without both shaders keeps a null state, and Draw leaves out its pieces while
        // still drawing the others.
        if (!VertexShaders[i] || !PixelShaders[i])
            continue;
        PipelineStateDesc desc;
        desc.VertexShader = VertexShaders[i];
        desc.PixelShader = PixelShaders[i];
        // A blend mode outside the known range falls back to no blending.
        desc.BlendMode = i == GRAPHSHADER_ARROW ? BLEND_NONE : (BlendMode < BLEND_BLENDCOUNT ? BlendMode : BLEND_NONE);
        desc.HasDepthStencil = 1;
        PipelineStates[i] = device->GetPipelineState(desc, PositionDeclaration(), NameString("Graph"));
    }
}

void GraphEntityRenderingContext::GatherRenderTasks(const Matrix& world, const Vector&, uint32_t, uint32_t technique)
{
    // Noted before the pass is tested, so the frame counts as gathered even in passes that draw
    // nothing.
    LastGatheredFrame = gBrenilRenderer.GetExecutedFrameCounter();
    // Bands are see-through overlays: the forward passes draw them.
    if (technique != GATHERTECHNIQUE_FORWARD && technique != GATHERTECHNIQUE_MOBILE_FORWARD)
        return;
    Draw(world);
}

// Fills the per-object block once, then draws each kind of piece in batches. The declaration is
// tested here for all kinds, while missing buffers or pipeline states are tested per kind in
// drawBatches.
void GraphEntityRenderingContext::Draw(const Matrix& world)
{
    RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
    if (!Drawn || Hidden || !device || !gShared.Declaration)
        return;
    GraphObjectBlock object;
    // Clears the unused parameters too, since the whole block is uploaded.
    std::memset(static_cast<void*>(&object), 0, sizeof(object));
    object.ModelViewProjection.Mul(device->GetPerFrameData().ViewProjection, world);
    object.GraphParams[0] = Width;
    object.GraphParams[1] = InverseMappingSize;
    std::memcpy(object.ConstantColor, &WireframeColor, 16);
    // Sixteen vectors are exactly one full batch of each kind: 8 straight pieces of 2, 4 curve
    // pieces of 4 or 8 arrows of 2. Larger batches would overrun this array.
    alignas(16) float pieceBlock[16][4];

    gBrenilRenderer.SetDepthBias(0.0f);
    gBrenilRenderer.SetNoStencilDepthStencilState(DEPTHFUNC_LESSEQUAL, 0);
    gBrenilRenderer.SetCullMode(0);
    // Reads the pieces as raw bytes, so vectorsPerPiece must match the size of the piece type in
    // 16-byte vectors.
    auto drawBatches = [&](uint32_t variant, uint32_t count, uint32_t perBatch, uint32_t vectorsPerPiece,
                           const void* pieces, DeviceVertexBuffer* vertices, DeviceIndexBuffer* indices,
                           uint32_t trianglesPerPiece) {
        if (!count || !PipelineStates[variant] || !vertices)
            return;
        device->SetPipelineState(PipelineStates[variant]);
        device->SetVertexShaderUniforms(UNIFORMFREQUENCY_PER_OBJECT, &object, sizeof(object), nullptr, nullptr);
        if (variant != GRAPHSHADER_ARROW)
            gBrenilRenderer.BindTexture(0, Texture, SAMPLER_FILTER_LINEAR);
        if (indices)
            device->SetVertexAndIndexBuffers(gShared.Declaration, vertices, nullptr, indices);
        else
            device->SetVertexBuffers(gShared.Declaration, vertices, nullptr, 0, 0);
        for (uint32_t first = 0; first < count; first += perBatch)
        {
            // The last batch may be short: 19 straight pieces are drawn as 8, 8 and 3.
            const uint32_t n = std::min(perBatch, count - first);
            // Cleared for each batch, because the whole block is uploaded and a short batch would
            // otherwise still hold pieces of the one before.
            std::memset(pieceBlock, 0, sizeof(pieceBlock));
            std::memcpy(pieceBlock, static_cast<const uint8_t*>(pieces) + size_t(first) * vectorsPerPiece * 16,
                        size_t(n) * vectorsPerPiece * 16);
            device->SetVertexShaderUniforms(UNIFORMFREQUENCY_PER_DRAW_CALL, pieceBlock, sizeof(pieceBlock), nullptr,
                                            nullptr);
            // Pieces lie one after another in the index buffer, so a short batch just draws fewer
            // triangles: 3 curve pieces take 3 * 14 = 42.
            if (indices)
                device->DrawIndexedPrimitive(PRIMITIVE_TRIANGLES, perBatch * 16, 0, n * trianglesPerPiece);
            else
                device->DrawPrimitive(PRIMITIVE_TRIANGLES, 0, n * trianglesPerPiece);
        }
        device->ResetVertexStreams();
    };
    drawBatches(GRAPHSHADER_STRAIGHT, uint32_t(Geometry.StraightPieces.Size()), GraphEntityRendering::STRAIGHT_PIECES_PER_BATCH,
                2, Geometry.StraightPieces.GetData(), gShared.StraightVertices,
                gShared.StraightIndices, 2);
    // 14 triangles per piece use the 42 indices that the shared buffer holds for each.
    drawBatches(GRAPHSHADER_CURVE, uint32_t(Geometry.CurvePieces.Size()), GraphEntityRendering::CURVE_PIECES_PER_BATCH, 4,
                Geometry.CurvePieces.GetData(), gShared.CurveVertices,
                gShared.CurveIndices, 2 * GraphEntityRendering::CURVE_STEPS);
    // The null index buffer selects the draw without indices, one triangle per arrow.
    drawBatches(GRAPHSHADER_ARROW, uint32_t(Geometry.Arrows.Size()), GraphEntityRendering::ARROWS_PER_BATCH, 2,
                Geometry.Arrows.GetData(), gShared.ArrowVertices, nullptr, 1);
}
