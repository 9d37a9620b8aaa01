// The render thread's coarse index of shadow casters (render tasks 7 and 8)
// and the arithmetic of the shadow passes: the camera's view volume cut at
// the ground, light views and light-space boxes, cascade splits. The shadow
// passes themselves (render tasks 24 and 25) run only on devices that are
// not mobile. Render thread only.
#pragma once

#include <cstdint>

#include "Core/BoundingBox4.h"
#include "Core/DynArray.h"
#include "Core/Matrix.h"

class EntityRenderingContext;
class RenderingDeviceBase;
struct ScreenLayout;

struct RendererGridEntry
{
    uint32_t Id;  // unique per rendering context, below VISITED_BITS
    EntityRenderingContext* Context;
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

    // Render task 7: frees the cells (each must be empty) and lays out
    // (size / cellSize + 0.5, truncated) cells along x and z.
    void Create(const BoundingBox4& box, float cellSize);
    // Render task 8: the y range of the grid and of every cell.
    void SetHeightRange(float minY, float maxY);
    void Reset();

    // Null after an assertion when out of range.
    RendererGridCell* GetCell(uint32_t cx, uint32_t cz);
    void AddEntry(uint32_t cx, uint32_t cz, uint32_t id, EntityRenderingContext* context);
    void RemoveEntry(uint32_t cx, uint32_t cz, EntityRenderingContext* context);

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

// Shadow-volume arithmetic.
struct ShadowMath
{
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

extern RendererSceneSubdivisionGrid _RendererSceneSubdivisionGrid;
