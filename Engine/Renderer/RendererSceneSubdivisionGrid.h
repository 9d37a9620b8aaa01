// The render thread's grid of rendering contexts over the x-z plane (render
// tasks 7 and 8 lay it out; the contexts file themselves in the cells their
// boxes cover, sorted by context address) and the shadow passes that find
// their casters through it: the camera's view volume cut at the ground,
// light views and light-space boxes, cascade splits. The shadow passes
// themselves (render tasks 24 and 25) run only on devices that are not
// mobile. Render thread only, or the game thread while no render thread
// runs.
#pragma once

#include <cstdint>

#include "Core/BoundingBox4.h"
#include "Core/DynArray.h"
#include "Core/Matrix.h"
#include "Engine/Scene/SimpleSubdivisionGrid.h"

class BrenilRenderer;
class EntityRenderingContext;
class RenderingDeviceBase;
struct ScreenLayout;

struct RendererGridEntry
{
    uint32_t Id;  // the owner's index: unique per rendering context
    EntityRenderingContext* Context;
    uint32_t Value;
};

struct RendererGridCell
{
    BoundingBox4 Box;
    DynArray<RendererGridEntry> Entries;
    DynArray<RendererGridEntry> SecondaryEntries;
};

class RendererSceneSubdivisionGrid
{
public:
    static const uint32_t VISITED_BITS = 32768;

    RendererSceneSubdivisionGrid() = default;
    ~RendererSceneSubdivisionGrid();
    RendererSceneSubdivisionGrid(const RendererSceneSubdivisionGrid&) = delete;
    RendererSceneSubdivisionGrid& operator=(const RendererSceneSubdivisionGrid&) = delete;

    // Called after every CELLS_PER_TICK cells freed, so that a loading
    // screen keeps moving while a large grid goes.
    typedef void (*CellTick)(void* argument);
    static const uint32_t CELLS_PER_TICK = 8;

    // Render task 7: frees the cells (each must be empty) and lays out
    // (size / cellSize + 0.5, truncated) cells along x and z.
    void Create(const BoundingBox4& box, float cellSize, CellTick tick = nullptr, void* tickArgument = nullptr);
    // Render task 8: the y range of the grid and of every cell.
    void SetHeightRange(float minY, float maxY);
    void Reset(CellTick tick = nullptr, void* tickArgument = nullptr);

    // Null after an assertion when out of range.
    RendererGridCell* GetCell(uint32_t cx, uint32_t cz);
    bool HasCells() const { return Cells != nullptr; }
    // Files the context in the cell, in address order; a context already
    // there is not filed twice.
    void AddEntry(uint32_t cx, uint32_t cz, uint32_t id, EntityRenderingContext* context, uint32_t value = 0);
    // Asserts when the context is not in the cell.
    void RemoveEntry(uint32_t cx, uint32_t cz, EntityRenderingContext* context);
    // The cells a world box covers (empty without cells).
    GridCellRange ComputeRange(const BoundingBox4& box) const;
    // Entries of one context over all cells, and of every context.
    int CountEntries(const EntityRenderingContext* context) const;
    int CountAllEntries() const;

    // The cells a world box covers, as the shadow passes take them:
    // [x0, x1) x [z0, z1); false when the range is empty.
    bool ComputeCellRange(const BoundingBox4& box, int32_t& x0, int32_t& x1, int32_t& z0, int32_t& z1) const;
    // Calls `visit` once for every distinct entry id in the cells covered by
    // the box; returns the number of calls.
    typedef void (*Visitor)(const RendererGridEntry& entry, void* user);
    uint32_t VisitOnce(const BoundingBox4& box, Visitor visit, void* user);

    const BoundingBox4& GetBox() const { return Box; }
    uint32_t GetCellXCount() const { return CellXCount; }
    uint32_t GetCellZCount() const { return CellZCount; }
    float GetCellSize() const { return CellSize; }

private:
    BoundingBox4 Box;
    float CellSize = 0.0f;
    uint32_t CellXCount = 0;
    uint32_t CellZCount = 0;
    RendererGridCell* Cells = nullptr;  // owned, CellXCount x CellZCount
    uint32_t Visited[VISITED_BITS / 32] = {};
};

// The single shadow map fitted to the camera's view volume.
struct ShadowMapSetUp
{
    Matrix LightView;
    Matrix InverseLightView;
    Matrix Projection;
    Matrix ShadowTexture;  // world to map texture: light view, projection, bias
    Matrix ViewToShadow;   // camera to map texture
    BoundingBox4 Box;      // light space, snapped to texels
};

// Up to four cascades in the quadrants of one shadow texture.
struct CascadeSetUp
{
    static constexpr uint32_t MAX_CASCADES = 4;
    Matrix LightView;
    Matrix InverseLightView;
    uint32_t Count = 0;
    float Splits[MAX_CASCADES] = {};       // view-space distances
    float SplitDepths[MAX_CASCADES] = {};  // their clip-space depths
    BoundingBox4 Boxes[MAX_CASCADES];      // light space
    Matrix Projections[MAX_CASCADES];
    Matrix WorldToCascade[MAX_CASCADES];
    Matrix ViewToCascade[MAX_CASCADES];
};

// Shadow-volume arithmetic.
struct ShadowMath
{
    // The map's depth offset against acne.
    static constexpr float DEPTH_OFFSET = 1.0f / 32768.0f;

    // The box centred, its centre's x and y moved down to a multiple of
    // ceil(size) / mapSize and the box rebuilt around it with the ceil'd
    // sizes, so the map's texels stay put while the camera moves.
    static BoundingBox4 SnapToTexels(const BoundingBox4& box, uint32_t mapSize);
    // The single map: light view along the sun, box over the cut view volume
    // (and what casts into it from up to the grid's top), projection and
    // texture matrices.
    static void SetUpShadowMap(const Vector& sunDirection, const Matrix& inverseViewProjection,
                               const Matrix& cameraToWorld, float groundY, float topY, uint32_t mapSize,
                               ShadowMapSetUp& out);
    // The eight corners of the view slice between distances d0 and d1 from
    // the eye (field of view in degrees, vertical): near corners 0..3, far
    // corners 4..7.
    static void ComputeSliceCorners(const Matrix& cameraToWorld, float d0, float d1, float fieldOfView,
                                    float aspectRatio, Vector corners[8]);
    // The atlas matrix of cascade i: scale (0.25, -0.25) and the offset of
    // its quadrant, cascade 0 top left.
    static Matrix CascadeAtlasMatrix(uint32_t cascade);
    // Every cascade: splits, slices clamped into the grid box, light boxes,
    // projections and the world and view to cascade-texture matrices.
    static void SetUpCascades(const Vector& sunDirection, const Matrix& cameraToWorld, const Matrix& drawingProjection,
                              const BoundingBox4& gridBox, float nearPlane, float farPlane, float fieldOfView,
                              float aspectRatio, uint32_t count, float alpha, CascadeSetUp& out);
    // first, then second.
    static Matrix Then(const Matrix& first, const Matrix& second);

    // The split distances d1..dn of n cascades between near and far:
    // a near (far / near)^(i/n) + (1 - a)(near + (i/n)(far - near)).
    static void ComputeCascadeSplits(float nearPlane, float farPlane, float alpha, uint32_t count, float* out);
    // The eight corners of the view volume (clip corners with depth nearZ
    // and 1 through the inverse view-projection), near corners 0..3 and
    // their far corners 4..7; a far corner below groundY is moved along its
    // edge to that height.
    static void CutViewVolume(const Matrix& inverseViewProjection, float nearZ, float groundY, Vector corners[8]);
    // A light view looking along the direction from the origin, its up axis
    // made perpendicular from the axis least aligned with the direction.
    static void BuildLightView(const Vector& direction, Matrix& view);
    // The light-space box of the points, each also cast against the light
    // onto the plane y = topY where it meets it.
    // Whether a shadow pass runs: a shadow map size in the device settings,
    // shadow maps on in the layout, a scene shadow strength above 0 and a
    // device that is not mobile.
    static bool ShadowPassAllowed(RenderingDeviceBase* device, const ScreenLayout& layout, float shadowStrength);
    static BoundingBox4 ComputeLightSpaceBox(const Matrix& lightView, const Vector& direction, const Vector* points,
                                             uint32_t count, float topY);
};

// The renderer's shadow state and render tasks 24 and 25.
class RendererShadowMaps
{
public:
    // Render task 24 (cascaded false) and 25. Nothing happens unless
    // ShadowMath::ShadowPassAllowed holds for the device, the layout and the
    // scene's shadow strength.
    void Render(BrenilRenderer& renderer, bool cascaded, uint32_t renderFlags, uint32_t cascadeCount, float alpha,
                bool debug);
    // Whether a context is drawn into a map whose volume is `worldBox`.
    static bool IsCaster(const EntityRenderingContext& context, uint32_t renderFlags, const uint32_t layerMask[8],
                         const BoundingBox4& worldBox);

    ShadowMapSetUp Map;
    CascadeSetUp Cascades;
    uint32_t CascadeCount = 0;
    float CascadeAlpha = 0.0f;
    bool Debug = false;
    // Contexts drawn by the last pass (statistics and tests).
    uint32_t LastCasterCount = 0;

private:
    // The debug display: each map's light-space box as a wire box.
    void DrawVolumes(BrenilRenderer& renderer, const BoundingBox4* boxes);
    void RunPass(BrenilRenderer& renderer, uint32_t pass, uint32_t index, const Matrix& projection,
                 const BoundingBox4& lightBox, uint32_t renderFlags, bool endPass);
};

extern RendererSceneSubdivisionGrid _RendererSceneSubdivisionGrid;
extern RendererShadowMaps gRendererShadowMaps;
