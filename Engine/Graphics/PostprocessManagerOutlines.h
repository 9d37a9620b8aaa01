// The outline part of the postprocess chain. Outlined entities leave one
// stencil bit per outline group (bits 1 to 4) in the scene; the render
// gathering marks which of 40 x 24 screen tiles those entities can cover
// (GatherOutlines), the chain rebuilds an outline target from the stencil
// under the marked tiles only (Run) and draws the coloured edges over the
// final image (RenderOutlines). Render thread only; the postprocess manager
// derives from this class and owns the state.
#pragma once

#include <cstdint>

#include "Core/BoundingBox4.h"
#include "Core/DynArray.h"
#include "Core/Matrix.h"
#include "Engine/Framework/OutlineParams.h"

class DeviceVertexBuffer;
class DeviceIndexBuffer;
class DeviceDepthStencilState;
class DevicePipelineState;
class DeviceVertexDeclaration;
struct GatheredObject;
class PostprocessManager;

class PostprocessManagerOutlines
{
public:
    static const uint32_t TILE_COLUMNS = 40;
    static const uint32_t TILE_ROWS = 24;
    static const uint32_t GRID_VERTEX_COUNT = (TILE_ROWS + 1) * (TILE_COLUMNS + 1);  // 1025
    static const uint32_t TILE_INDEX_BUFFER_BYTES = 115200;
    static const uint32_t GROUP_COUNT = 5;  // 0: any outline bit, 1..4: one stencil bit each

    PostprocessManagerOutlines(const PostprocessManagerOutlines&) = delete;
    PostprocessManagerOutlines& operator=(const PostprocessManagerOutlines&) = delete;

    // Clears the union, the tiles and the quad counts.
    void ClearOutlineState();
    // Once per frame from the render gathering: marks the tiles of every
    // layer-list entry whose outline bits share a bit with `mask` (0: nothing
    // is marked) and builds the tile quads.
    void GatherOutlines(uint32_t mask, uint32_t count, const GatheredObject* list);
    // ORs `bits` into the tiles the placed box covers on screen (under
    // OutlineViewProjection); a corner behind the eye marks every tile.
    void MarkOutlineTiles(const BoundingBox4& box, const Matrix& world, uint32_t bits);
    // The quads of each group as runs of marked tiles per row, uploaded into
    // the index buffer not used last (when the device buffers exist).
    void BuildTileIndices();
    // The outline target from the scene's stencil (and, on devices that are
    // not mobile, its dilation). Nothing is drawn, not even the target's
    // clear, when no tile of an outline group is marked: the target would
    // hold no edge.
    void Run(uint32_t flags, const OutlineParams& parameters);
    // Inside the chain's final pass: the edges of the outline target in the
    // group colours; nothing when Run had nothing to draw (its target then
    // holds an older frame's outlines).
    void RenderOutlines(bool mobile, bool fxaa, bool lowSpec);
    // Whether any outline group (1 to 4) has marked tiles this frame.
    bool HasOutlineGroupQuads() const;

    // The standard chain's OutlineParams: (5/(4s + 1), 5s/(4s + 1), 0, 0).
    static void ComputeStandardOutlineParams(float softness, float out[4]);
    // The 25 x 41 grid vertices of the tile buffer: (x, y) in clip space.
    static void BuildGridVertices(float out[GRID_VERTEX_COUNT * 2]);

    uint8_t OutlineUnion = 0;
    uint8_t OutlineTiles[TILE_ROWS][TILE_COLUMNS];
    uint32_t TileQuadCounts[GROUP_COUNT];
    uint32_t TileStartIndices[GROUP_COUNT];
    DeviceVertexBuffer* OutlineTileVB = nullptr;
    DeviceIndexBuffer* OutlineTileIB[2] = {nullptr, nullptr};
    DynArray<uint16_t> TileIndices;
    uint8_t CurrentTileIB = 0;
    DeviceDepthStencilState* _DSOutlineReconstruction[4] = {};
    DevicePipelineState* _OutlineReconstructionPipelineStates[4] = {};
    // The frame's view-projection, taken from the renderer by GatherOutlines.
    Matrix OutlineViewProjection;  // identity at construction
    // Draws of the last frame's RenderOutlines (0 for a frame whose chain
    // ran none), and whether the last Run drew the outline target (tests,
    // statistics and the host's frame writer).
    uint32_t LastOutlineDrawCount = 0;
    bool LastOutlineTargetDrawn = false;

protected:
    // Only the postprocess manager is made of this part.
    PostprocessManagerOutlines();
    PostprocessManager& Manager();
    // Creates and releases the tile buffers and the reconstruction states.
    void CreateOutlineDeviceStates(DeviceVertexDeclaration* positionOnly);
    void ReleaseOutlineDeviceStates();
    void GenerateOutlinesFromStencil();
    void DilateOutlines(uint32_t flags, const OutlineParams& parameters);
    void SetTileBuffers();
};
