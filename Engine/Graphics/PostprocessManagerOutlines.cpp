/*
 * Marks the screen tiles covered by outlined objects and restricts the outline passes to those
 * tiles. GatherOutlines projects each object's bounds onto a coarse grid, and BuildTileIndices
 * turns the marked tiles into index ranges, one per outline group plus range 0 for all groups
 * together. Run then converts stencil bits into colour channels and, off mobile, dilates them;
 * RenderOutlines draws the edges over range 0. The tile counts and start indices link gathering to
 * drawing, so gathering must finish before Run and RenderOutlines. CreateOutlineDeviceStates must
 * come before all of these, because it makes the buffers they fill and bind.
 */
#include "Engine/Graphics/PostprocessManagerOutlines.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Core/Memory.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Graphics/PostprocessManager.h"
#include "Engine/Graphics/RenderingDeviceBase.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Scene/EntityRenderingContext.h"

namespace
{
const AutoUniform kNoAutos[1] = {{AUTOUNIFORM_END, 0}};
const float kClearZero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
// Smallest normal float. A clip-space w at or below it means the corner is at or behind the camera
// plane, where dividing by w is meaningless.
const float kFloatMin = 1.1754944e-38f;
const float kFloatMax = 3.4028235e38f;

// Nulling the pointer makes a second release harmless and lets the passes detect missing objects
// with a plain null test.
template <class T>
void ReleaseAndClear(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}
}  // namespace

PostprocessManagerOutlines::PostprocessManagerOutlines()
{
    // Not Matrix::ONE: the global manager may be constructed before it.
    OutlineViewProjection.Set(Vector(1, 0, 0, 0), Vector(0, 1, 0, 0), Vector(0, 0, 1, 0), Vector(0, 0, 0, 1));
    // ClearOutlineState leaves the start indices alone, so they get their first value here.
    std::memset(TileStartIndices, 0, sizeof(TileStartIndices));
    ClearOutlineState();
}

// The downcast is valid only because the object is the base part of a PostprocessManager; a
// standalone instance must not call this.
PostprocessManager& PostprocessManagerOutlines::Manager() { return static_cast<PostprocessManager&>(*this); }

// Zero counts are enough to stop the passes from drawing, so stale start indices do no harm after
// this.
void PostprocessManagerOutlines::ClearOutlineState()
{
    OutlineUnion = 0;
    std::memset(OutlineTiles, 0, sizeof(OutlineTiles));
    std::memset(TileQuadCounts, 0, sizeof(TileQuadCounts));
}

// Positions are in clip space, row by row from the bottom left. Steps of 0.05 and 1/12 span -1 to
// 1 in 40 columns and 24 rows, so the steps must change together with the tile constants.
// Neighbouring tiles share vertices, hence the one extra vertex per row and column.
void PostprocessManagerOutlines::BuildGridVertices(float out[GRID_VERTEX_COUNT * 2])
{
    for (uint32_t r = 0; r <= TILE_ROWS; ++r)
        for (uint32_t c = 0; c <= TILE_COLUMNS; ++c)
        {
            float* v = out + (r * (TILE_COLUMNS + 1) + c) * 2;
            v[0] = -1.0f + 0.05f * static_cast<float>(c);
            v[1] = -1.0f + static_cast<float>(r) / 12.0f;
        }
}

// Softness 0 gives (5, 0), 0.5 gives about (1.67, 0.83) and 1 gives (1, 1): the first term falls
// as the second rises. Softness must stay above -0.25, where the divisor reaches zero.
void PostprocessManagerOutlines::ComputeStandardOutlineParams(float softness, float out[4])
{
    out[0] = 5.0f / (4.0f * softness + 1.0f);
    out[1] = 5.0f * softness / (4.0f * softness + 1.0f);
    out[2] = out[3] = 0.0f;
}

// ---------------------------------------------------------------------------
// Tiles

void PostprocessManagerOutlines::GatherOutlines(uint32_t mask, uint32_t count, const GatheredObject* list)
{
    // The old tiles are cleared before the mask test, so an empty mask also switches off the
    // outlines of the previous gathering.
    std::memset(TileQuadCounts, 0, sizeof(TileQuadCounts));
    OutlineUnion = 0;
    std::memset(OutlineTiles, 0, sizeof(OutlineTiles));
    if (!mask)
        return;
    // MarkOutlineTiles reads this copy, so it has to be set before the loop.
    OutlineViewProjection = gBrenilRenderer.GetCameraState().ViewProjection;
    for (uint32_t i = 0; list && i < count; ++i)
    {
        const EntityRenderingContext* context = list[i].Context;
        if (!context)
            continue;
        // The mask only decides whether the object takes part. All its flags are passed on, so a
        // tile can also receive bits outside the mask.
        const uint32_t bits = context->GetDrawFlags(list[i].RenderFlags);
        if (bits & mask)
            MarkOutlineTiles(context->LocalBounds, context->World, bits);
    }
    BuildTileIndices();
}

// Projects the eight box corners, takes their screen rectangle and ORs the object's bits into each
// tile it touches. The rectangle is conservative: it may mark tiles the object's shape does not
// reach.
void PostprocessManagerOutlines::MarkOutlineTiles(const BoundingBox4& box, const Matrix& world, uint32_t bits)
{
    float marginMin[2] = {0.0f, 0.0f}, marginMax[2] = {0.0f, 0.0f};
    RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
    // Clip space is 2 units wide, so 3 / w0 widens the rectangle by 1.5 pixels of the scene target
    // on each side. On a mobile device only the configured margin below applies.
    if (device && !device->IsMobileDevice())
    {
        uint32_t w0 = 0, h0 = 0;
        device->GetRenderTargetSize(RENDERTARGET_SCENE, w0, h0);
        if (w0 && h0)
        {
            marginMin[0] = -3.0f / static_cast<float>(w0);
            marginMin[1] = -3.0f / static_cast<float>(h0);
            marginMax[0] = 3.0f / static_cast<float>(w0);
            marginMax[1] = 3.0f / static_cast<float>(h0);
        }
    }
    Matrix m;
    m.Mul(OutlineViewProjection, world);
    // Starts inverted, with the minimum above the maximum, so that the first corner sets both.
    BoundingBox4 rect(Vector(kFloatMax, kFloatMax, kFloatMax, kFloatMax),
                      Vector(-kFloatMax, -kFloatMax, -kFloatMax, -kFloatMax));
    for (uint32_t corner = 0; corner < 8; ++corner)
    {
        Vector p;
        box.GetVertex(p, corner);
        p.w = 1.0f;
        const Vector q = m.RowTimes(p);
        // One corner at or behind the camera makes the projected rectangle unusable, so the object
        // is taken to cover the whole screen.
        if (q.w <= kFloatMin)
        {
            rect.Min = Vector(-kFloatMax, -kFloatMax, -kFloatMax, -kFloatMax);
            rect.Max = Vector(kFloatMax, kFloatMax, kFloatMax, kFloatMax);
            break;
        }
        rect.ExpandByPoint(Vector(q.x / q.w, q.y / q.w, q.z / q.w, 1.0f));
    }
    rect.Grow(gProjectConfig.MobileOutlineMarginOffset);

    // Clamps to the screen and maps -1..1 to cell numbers, rounding outwards. With 40 cells, low
    // -0.52 gives 9.6 and first 9, high -0.41 gives 11.8 and end 12, so cells 9 to 11 are marked.
    // A rectangle wholly off one side clamps to the same edge twice, giving first equal to end and
    // no cells.
    auto range = [](float low, float high, float marginLow, float marginHigh, uint32_t cells, int& first, int& end) {
        const float a = std::max(-1.0f, low + marginLow);
        first = static_cast<int>(std::floor((std::min(1.0f, a) * 0.5f + 0.5f) * static_cast<float>(cells)));
        const float b = std::max(-1.0f, high + marginHigh);
        end = static_cast<int>(std::ceil((std::min(1.0f, b) * 0.5f + 0.5f) * static_cast<float>(cells)));
    };
    int firstRow = 0, endRow = 0, firstColumn = 0, endColumn = 0;
    range(rect.Min.y, rect.Max.y, marginMin[1], marginMax[1], TILE_ROWS, firstRow, endRow);
    if (firstRow < endRow)
    {
        range(rect.Min.x, rect.Max.x, marginMin[0], marginMax[0], TILE_COLUMNS, firstColumn, endColumn);
        if (firstColumn < endColumn)
            for (int r = firstRow; r < endRow && r < static_cast<int>(TILE_ROWS); ++r)
                for (int c = firstColumn; c < endColumn && c < static_cast<int>(TILE_COLUMNS); ++c)
                    OutlineTiles[r][c] |= static_cast<uint8_t>(bits);
    }
    // Set even when the object is off screen, so a bit here does not prove that a tile is marked.
    // Only the low eight flag bits are kept.
    OutlineUnion |= static_cast<uint8_t>(bits);
}

// Merges marked tiles of a row into one quad per run, group after group, then uploads the indices
// and records where each group starts.
void PostprocessManagerOutlines::BuildTileIndices()
{
    TileIndices.Clear();
    for (uint32_t g = 0; g < GROUP_COUNT; ++g)
    {
        // Group 0 accepts any bit, group g only bit g. Whatever is marked for a later group is
        // therefore also covered by group 0.
        const uint32_t mask = g == 0 ? 255u : (1u << g);
        if (!(OutlineUnion & mask))
            continue;
        for (uint32_t r = 0; r < TILE_ROWS; ++r)
        {
            int start = -1;
            for (uint32_t k = 0; k < TILE_COLUMNS; ++k)
            {
                const bool marked = (OutlineTiles[r][k] & mask) != 0;
                if (marked && start < 0)
                    start = static_cast<int>(k);
                if (start < 0)
                    continue;
                if (marked && k < TILE_COLUMNS - 1)
                    continue;
                // The run ends at an unmarked tile or at the last column, and
                // the quad includes that tile.
                const uint32_t a = r * (TILE_COLUMNS + 1) + static_cast<uint32_t>(start);
                // With 40 columns a row has 41 vertices. Tiles 3 and 4 marked in row 2 end the run
                // at k = 5, giving a = 85, b = 88, c = 126, d = 129, which covers tiles 3 to 5.
                const uint32_t b = r * (TILE_COLUMNS + 1) + k + 1;
                const uint32_t c = a + TILE_COLUMNS + 1, d = b + TILE_COLUMNS + 1;
                const uint16_t quad[6] = {static_cast<uint16_t>(a), static_cast<uint16_t>(b), static_cast<uint16_t>(c),
                                          static_cast<uint16_t>(b), static_cast<uint16_t>(d), static_cast<uint16_t>(c)};
                for (uint16_t index : quad)
                    TileIndices.Add(index);
                ++TileQuadCounts[g];
                start = -1;
            }
        }
    }

    RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
    const uint32_t bytes = static_cast<uint32_t>(TileIndices.Size()) * 2u;
    if (bytes && device && bytes <= TILE_INDEX_BUFFER_BYTES)
    {
        // Writes the buffer that is not current, leaving the one earlier draws used untouched, and
        // switches only once the data is in place.
        const uint32_t next = CurrentTileIB ^ 1u;
        if (DeviceIndexBuffer* buffer = OutlineTileIB[next])
            if (void* data = device->LockIndexBuffer(buffer, 0, bytes, 0))
            {
                std::memcpy(data, TileIndices.GetData(), bytes);
                device->UnlockIndexBuffer(buffer);
                CurrentTileIB = static_cast<uint8_t>(next);
            }
    }
    // Running sum at six indices per quad, in the order the groups were appended: counts 3, 2, 1
    // start at 0, 18, 30. A skipped group has count 0 and takes no space.
    TileStartIndices[0] = 0;
    for (uint32_t g = 1; g < GROUP_COUNT; ++g)
        TileStartIndices[g] = TileStartIndices[g - 1] + 6 * TileQuadCounts[g - 1];
}

// ---------------------------------------------------------------------------
// Device states

void PostprocessManagerOutlines::CreateOutlineDeviceStates(DeviceVertexDeclaration* positionOnly)
{
    RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
    if (!device)
        return;
    float vertices[GRID_VERTEX_COUNT * 2];
    BuildGridVertices(vertices);
    OutlineTileVB = device->CreateVertexBuffer(vertices, sizeof(vertices), false);
    OutlineTileIB[0] = device->CreateIndexBuffer(nullptr, TILE_INDEX_BUFFER_BYTES, false);
    OutlineTileIB[1] = device->CreateIndexBuffer(nullptr, TILE_INDEX_BUFFER_BYTES, false);
    CurrentTileIB = 0;
    std::memset(TileStartIndices, 0, sizeof(TileStartIndices));

    const ShaderDefinition& simple = gShaderManager.StandardShaderDefinitions[STANDARDSHADER_SIMPLE];
    for (uint32_t i = 0; i < 4; ++i)
    {
        // Creating twice without ReleaseOutlineDeviceStates in between would overwrite live
        // references.
        BR_ASSERT_INFO(!_DSOutlineReconstruction[i], "!_DSOutlineReconstruction[i]");
        DepthStencilStateDesc ds;
        ds.DepthFunc = DEPTHFUNC_ALWAYS;
        ds.StencilFunc = DEPTHFUNC_EQUAL;
        ds.DepthWrite = 0;
        // Entry i serves group i + 1, whose stencil bit is 2 << i. With the reference 255 set at
        // draw time, EQUAL under this read mask passes exactly where that bit is set. Depth and
        // stencil are left unmodified.
        ds.StencilReadMask = static_cast<uint8_t>(2u << i);
        ds.StencilWriteMask = 0;
        _DSOutlineReconstruction[i] = device->GetDepthStencilState(ds);

        // Without the simple shaders the pipeline state stays null, and
        // GenerateOutlinesFromStencil skips that group.
        if (!positionOnly || !simple.VertexShader || !simple.PixelShader)
            continue;
        PipelineStateDesc desc;
        desc.VertexShader = simple.VertexShader;
        desc.PixelShader = simple.PixelShader;
        desc.BlendMode = BLEND_NONE;
        desc.HasDepthStencil = 1;
        // Group 1 green, 2 red, 3 blue, 4 alpha.
        desc.WritesR = i == 1;
        desc.WritesG = i == 0;
        desc.WritesB = i == 2;
        desc.WritesA = i == 3;
        _OutlineReconstructionPipelineStates[i] = device->GetPipelineState(desc, positionOnly->Desc, NameString("Simple"));
    }
}

void PostprocessManagerOutlines::ReleaseOutlineDeviceStates()
{
    ReleaseAndClear(OutlineTileVB);
    ReleaseAndClear(OutlineTileIB[0]);
    ReleaseAndClear(OutlineTileIB[1]);
    for (uint32_t i = 0; i < 4; ++i)
    {
        ReleaseAndClear(_DSOutlineReconstruction[i]);
        ReleaseAndClear(_OutlineReconstructionPipelineStates[i]);
    }
}

// Callers must have checked the device. The index buffer is picked at call time because
// BuildTileIndices swaps it.
void PostprocessManagerOutlines::SetTileBuffers()
{
    gBrenilRenderer.GetDevice()->SetVertexAndIndexBuffers(Manager().PositionOnlyDeclaration, OutlineTileVB, nullptr,
                                                          OutlineTileIB[CurrentTileIB]);
}

// ---------------------------------------------------------------------------
// Passes

bool PostprocessManagerOutlines::HasOutlineGroupQuads() const
{
    // Group 0 is not asked: its tiles may carry only bits that belong to no later group, which the
    // stencil pass would not draw.
    for (uint32_t g = 1; g < GROUP_COUNT; ++g)
        if (TileQuadCounts[g])
            return true;
    return false;
}

void PostprocessManagerOutlines::Run(uint32_t flags, const OutlineParams& parameters)
{
    // Without a marked group the target would only be cleared, and every
    // edge drawn from it would be zero: on a software rasteriser the clear
    // alone of a full-size colour and depth target costs milliseconds.
    LastOutlineTargetDrawn = false;
    if (!HasOutlineGroupQuads())
        return;
    LastOutlineTargetDrawn = true;
    GenerateOutlinesFromStencil();
    RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
    if (device && !device->IsMobileDevice())
        DilateOutlines(flags, parameters);
}

// Draws each group's tiles with its own stencil test and colour write mask, so up to four groups
// share one target without overwriting each other.
void PostprocessManagerOutlines::GenerateOutlinesFromStencil()
{
    RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
    if (!device || !OutlineTileVB)
        return;
    gBrenilRenderer.SetDepthBias(0.0f);
    device->BeginPass(14, kClearZero, 0);
    gBrenilRenderer.SetCullMode(0);
    SetTileBuffers();
    const float h = device->GetHalfTexelOffset();
    // Read after BeginPass, since the pass binds the target; a zero size becomes 1 to keep the
    // divisions below finite.
    const float vw = static_cast<float>(device->CurrentViewportSizeX ? device->CurrentViewportSizeX : 1);
    const float vh = static_cast<float>(device->CurrentViewportSizeY ? device->CurrentViewportSizeY : 1);
    alignas(16) float block[24] = {};
    // The grid is already in clip space, so the matrix is the identity.
    block[0] = block[5] = block[10] = block[15] = 1.0f;
    block[16] = block[17] = 1.0f;
    block[18] = h / vw;
    block[19] = h / vh;
    block[20] = block[21] = block[22] = block[23] = 1.0f;
    const Matrix identity = Matrix::ONE;
    for (uint32_t g = 1; g < GROUP_COUNT; ++g)
    {
        if (!TileQuadCounts[g] || !_OutlineReconstructionPipelineStates[g - 1])
            continue;
        device->SetPipelineState(_OutlineReconstructionPipelineStates[g - 1]);
        device->SetVertexShaderUniforms(UNIFORMFREQUENCY_PER_DRAW_CALL, block, sizeof(block), kNoAutos, &identity);
        device->SetStencilReference(255);
        device->SetDepthStencilState(_DSOutlineReconstruction[g - 1]);
        device->DrawIndexedPrimitive(PRIMITIVE_TRIANGLES, GRID_VERTEX_COUNT, TileStartIndices[g], 2 * TileQuadCounts[g]);
    }
    device->EndPass(14);
}

// Spreads the group channels over the group 0 tiles. The device must exist, which Run has checked.
void PostprocessManagerOutlines::DilateOutlines(uint32_t flags, const OutlineParams& parameters)
{
    RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
    BR_ASSERT(!device->IsMobileDevice());
    const uint32_t slot = (flags & POSTPROCESSFLAG_MOBILE_OUTLINES) ? POSTPROCESSSLOT_DILATE_MOBILEVIS : POSTPROCESSSLOT_DILATE;
    PostprocessManager& manager = Manager();
    if (!manager.IsSlotUsable(slot))
        return;
    device->BeginPass(15, kClearZero, 0);
    gBrenilRenderer.SetDepthBias(0.0f);
    device->SetPipelineState(manager.Shaders[slot].PipelineState);
    gBrenilRenderer.SetCullMode(0);
    SetTileBuffers();
    const float h = device->GetHalfTexelOffset();
    const float vw = static_cast<float>(device->CurrentViewportSizeX ? device->CurrentViewportSizeX : 1);
    const float vh = static_cast<float>(device->CurrentViewportSizeY ? device->CurrentViewportSizeY : 1);
    const float d = parameters.DilatationKernelSize;
    // The first four values map clip space to texture coordinates: (-1, 1) becomes (0, 0) plus the
    // half-texel shift, with y flipped. The rest are two diagonal steps of half the kernel size in
    // pixels; a size of 4 on a 1280-wide viewport steps 2 / 1280 horizontally.
    alignas(16) float vertex[8] = {0.5f, -0.5f, 0.5f + h / vw, 0.5f + h / vh, d / 2 / vw, d / 2 / vh, -d / 2 / vw, d / 2 / vh};
    const Matrix identity = Matrix::ONE;
    device->SetVertexShaderUniforms(UNIFORMFREQUENCY_PER_DRAW_CALL, vertex, sizeof(vertex), kNoAutos, &identity);
    if (!(flags & POSTPROCESSFLAG_MOBILE_OUTLINES))
    {
        alignas(16) Vector pixel[4] = {parameters.ColorHostile.ToVector(), parameters.ColorFriendly.ToVector(),
                                       parameters.ColorNeutral.ToVector(), parameters.ColorHero.ToVector()};
        for (Vector& c : pixel)
            c = c * (c.w / 5.0f);
        device->SetPixelShaderUniforms(UNIFORMFREQUENCY_PER_DRAW_CALL, pixel, sizeof(pixel), kNoAutos, &identity);
    }
    if (TileQuadCounts[0])
        device->DrawIndexedPrimitive(PRIMITIVE_TRIANGLES, GRID_VERTEX_COUNT, TileStartIndices[0], 2 * TileQuadCounts[0]);
    device->EndPass(15);
    device->ResetVertexStreams();
}

// Opens no pass itself, so the quads go to whatever target the caller has bound. The colours and
// softness come from the manager's OutlineParameters, not from the parameters given to Run.
void PostprocessManagerOutlines::RenderOutlines(bool mobile, bool fxaa, bool lowSpec)
{
    // Reset before the early return, so 0 means that nothing was drawn.
    LastOutlineDrawCount = 0;
    RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
    PostprocessManager& manager = Manager();
    uint32_t slot = POSTPROCESSSLOT_MOBILE_OUTLINES;
    if (!mobile)
        slot = lowSpec ? (fxaa ? 13u : 14u) : (fxaa ? 12u : 11u);
    // A quad in a later group implies one in group 0, so the draw below never has an empty range.
    if (!device || !manager.IsSlotUsable(slot) || !OutlineUnion || !OutlineTileVB || !HasOutlineGroupQuads())
        return;
    device->SetPipelineState(manager.Shaders[slot].PipelineState);
    gBrenilRenderer.SetDepthBias(0.0f);
    gBrenilRenderer.SetCullMode(0);
    // A stencil test left bound, such as the one from GenerateOutlinesFromStencil, would cut holes
    // into the quads.
    gBrenilRenderer.SetNoStencilDepthStencilState(0, 0);
    SetTileBuffers();
    const float h = device->GetHalfTexelOffset();
    const uint32_t viewportWidth = device->CurrentViewportSizeX;
    const float vw = static_cast<float>(viewportWidth ? viewportWidth : 1);
    const float vh = static_cast<float>(device->CurrentViewportSizeY ? device->CurrentViewportSizeY : 1);
    alignas(16) float vertex[8] = {0.5f, -0.5f, 0.5f + h / vw, 0.5f + h / vh, 0.5f / vw, 0.5f / vh, 0.5f / vw, -0.5f / vh};
    const Matrix identity = Matrix::ONE;
    // Captures by reference, so changes to the vertex block between two calls take effect.
    auto draw = [&]() {
        device->SetVertexShaderUniforms(UNIFORMFREQUENCY_PER_DRAW_CALL, vertex, sizeof(vertex), kNoAutos, &identity);
        device->DrawIndexedPrimitive(PRIMITIVE_TRIANGLES, GRID_VERTEX_COUNT, TileStartIndices[0], 2 * TileQuadCounts[0]);
        ++LastOutlineDrawCount;
    };
    if (mobile)
    {
        alignas(16) Vector pixel[3] = {manager.OutlineParameters.ColorHostile.ToVector(),
                                       manager.OutlineParameters.ColorFriendly.ToVector(),
                                       manager.OutlineParameters.ColorNeutral.ToVector()};
        for (Vector& c : pixel)
            c = c * c.w;
        device->SetPixelShaderUniforms(UNIFORMFREQUENCY_PER_DRAW_CALL, pixel, sizeof(pixel), kNoAutos, &identity);
        draw();
        // From 1025 pixels on, a second draw covers the same tiles with the diagonal offsets
        // doubled from half a pixel to a whole one.
        if (viewportWidth >= 1025)
        {
            vertex[4] = 1.0f / vw;
            vertex[5] = 1.0f / vh;
            vertex[6] = 1.0f / vw;
            vertex[7] = -1.0f / vh;
            draw();
        }
    }
    else
    {
        alignas(16) float pixel[4];
        ComputeStandardOutlineParams(manager.OutlineParameters.Softness, pixel);
        device->SetPixelShaderUniforms(UNIFORMFREQUENCY_PER_DRAW_CALL, pixel, sizeof(pixel), kNoAutos, &identity);
        draw();
    }
    device->ResetVertexStreams();
}
