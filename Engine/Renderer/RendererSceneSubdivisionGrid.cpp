/*
 * Files entity contexts in a flat grid of square x/z cells and draws the sun's shadow maps from
 * it. The cells keep their entries sorted by context address, and a visit walks the cells under a
 * box, skipping ids it has already met. ShadowMath turns sun, camera and grid box into a light
 * view, fitted light-space boxes and lookup matrices, with points as row vectors.
 * RendererShadowMaps::Render stores the light view in Cascades, from where RunPass takes it to
 * visit the grid and draw the casters. The grid must be created first, since a visit without cells
 * finds nothing.
 */
#include "Engine/Renderer/RendererSceneSubdivisionGrid.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "Core/Memory.h"
#include "Engine/Graphics/InstancingManager.h"
#include "Engine/Graphics/RenderingDeviceBase.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/ScreenLayout.h"
#include "Engine/Scene/EntityRenderingContext.h"

RendererSceneSubdivisionGrid _RendererSceneSubdivisionGrid;
RendererShadowMaps gRendererShadowMaps;

RendererSceneSubdivisionGrid::~RendererSceneSubdivisionGrid()
{
    delete[] Cells;
    Cells = nullptr;
}

// Walks the old layout with the old counts, so the counts are cleared last. The tick, which may be
// null, is called after each CELLS_PER_TICK cells, letting a long teardown report progress.
void RendererSceneSubdivisionGrid::Reset(CellTick tick, void* tickArgument)
{
    for (uint32_t i = 0; Cells && i < CellXCount * CellZCount; ++i)
    {
        BR_ASSERT(Cells[i].Entries.Size()==0);
        // A context still filed here forgets its cells, so that leaving the
        // grid later does not reach into the next layout.
        for (int e = 0; e < Cells[i].Entries.Size(); ++e)
            if (EntityRenderingContext* context = Cells[i].Entries[e].Context)
                context->Cells.Clear();
        if (tick && (i + 1) % CELLS_PER_TICK == 0)
            tick(tickArgument);
    }
    delete[] Cells;
    Cells = nullptr;
    // Zero counts make GetCell refuse any coordinate until Create has run again.
    CellXCount = CellZCount = 0;
}

void RendererSceneSubdivisionGrid::Create(const BoundingBox4& box, float cellSize, CellTick tick, void* tickArgument)
{
    Reset(tick, tickArgument);
    Box = box;
    CellSize = cellSize;
    if (!(cellSize > 0.0f))
        return;
    // Adding 0.5 before the cast rounds to the nearest whole cell: 95 units at size 10 give 10
    // cells, 94 give 9. A negative or NaN extent fails the test below and gives 0.
    const float x = (box.Max.x - box.Min.x) / cellSize + 0.5f;
    const float z = (box.Max.z - box.Min.z) / cellSize + 0.5f;
    CellXCount = x > 0.0f ? static_cast<uint32_t>(x) : 0;
    CellZCount = z > 0.0f ? static_cast<uint32_t>(z) : 0;
    if (!CellXCount || !CellZCount)
    {
        // Both counts go to zero together and Cells stays null, which the other methods treat as a
        // grid without cells.
        CellXCount = CellZCount = 0;
        return;
    }
    Cells = new RendererGridCell[static_cast<size_t>(CellXCount) * CellZCount];
    for (uint32_t cx = 0; cx < CellXCount; ++cx)
        for (uint32_t cz = 0; cz < CellZCount; ++cz)
        {
            // z runs fastest: with 10 cells along z, column 2, row 3 lies at index 23. GetCell and
            // VisitOnce repeat this formula, so a change has to reach all three.
            RendererGridCell& cell = Cells[cx * CellZCount + cz];
            const float x0 = box.Min.x + cellSize * static_cast<float>(cx);
            const float z0 = box.Min.z + cellSize * static_cast<float>(cz);
            cell.Box = BoundingBox4(Vector(x0, box.Min.y, z0, 1.0f), Vector(x0 + cellSize, box.Max.y, z0 + cellSize, 1.0f));
        }
}

// Cells divide x and z only, so a new height range moves no entry. Box has to change along with
// the cells because the shadow set-up takes its ground and top heights from it.
void RendererSceneSubdivisionGrid::SetHeightRange(float minY, float maxY)
{
    Box.Min.y = minY;
    Box.Max.y = maxY;
    for (uint32_t i = 0; Cells && i < CellXCount * CellZCount; ++i)
    {
        Cells[i].Box.Min.y = minY;
        Cells[i].Box.Max.y = maxY;
    }
}

RendererGridCell* RendererSceneSubdivisionGrid::GetCell(uint32_t cx, uint32_t cz)
{
    if (!BR_CHECK(cx<CellXCount && cz<CellZCount))
        return nullptr;
    return &Cells[cx * CellZCount + cz];
}

namespace
{
// The first entry whose context is not below the given one.
int LowerBound(const DynArray<RendererGridEntry>& entries, const EntityRenderingContext* context)
{
    // Entries before low are below the context and those from high on are not. The loop ends when
    // the two meet, at Size() if the context belongs at the end.
    int low = 0, high = entries.Size();
    while (low < high)
    {
        const int mid = (low + high) / 2;
        // std::less orders unrelated pointers consistently, which the plain < operator does not
        // promise.
        if (std::less<const EntityRenderingContext*>()(entries[mid].Context, context))
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}
}  // namespace

void RendererSceneSubdivisionGrid::AddEntry(uint32_t cx, uint32_t cz, uint32_t id, EntityRenderingContext* context,
                                            uint32_t value)
{
    RendererGridCell* cell = GetCell(cx, cz);
    if (!cell)
        return;
    const int at = LowerBound(cell->Entries, context);
    // A context is filed at most once per cell. Adding it again leaves the first id and value in
    // place.
    if (at < cell->Entries.Size() && cell->Entries[at].Context == context)
        return;
    cell->Entries.Insert(at, RendererGridEntry{id, context, value});
}

void RendererSceneSubdivisionGrid::RemoveEntry(uint32_t cx, uint32_t cz, EntityRenderingContext* context)
{
    RendererGridCell* cell = GetCell(cx, cz);
    if (!cell)
        return;
    const int at = LowerBound(cell->Entries, context);
    // The search may land on a neighbour or past the end, so the context is compared before
    // anything is removed.
    if (!BR_CHECK(at < cell->Entries.Size() && cell->Entries[at].Context == context))
        return;
    cell->Entries.Remove(at);
}

GridCellRange RendererSceneSubdivisionGrid::ComputeRange(const BoundingBox4& box) const
{
    GridCellRange range;
    int32_t x0, x1, z0, z1;
    if (ComputeCellRange(box, x0, x1, z0, z1))
    {
        range.X0 = x0;
        range.X1 = x1;
        range.Z0 = z0;
        range.Z1 = z1;
    }
    return range;
}

// Scans the whole grid rather than a range. A context filed over 2 by 3 cells counts as 6.
int RendererSceneSubdivisionGrid::CountEntries(const EntityRenderingContext* context) const
{
    int n = 0;
    for (uint32_t i = 0; Cells && i < CellXCount * CellZCount; ++i)
        for (int e = 0; e < Cells[i].Entries.Size(); ++e)
            n += Cells[i].Entries[e].Context == context ? 1 : 0;
    return n;
}

int RendererSceneSubdivisionGrid::CountAllEntries() const
{
    int n = 0;
    for (uint32_t i = 0; Cells && i < CellXCount * CellZCount; ++i)
        n += Cells[i].Entries.Size();
    return n;
}

// Yields half-open ranges, x0 up to but not including x1. With origin 0, size 10 and 8 cells, a
// box from 12 to 35 gives 1 and 4, so cells 1, 2 and 3.
bool RendererSceneSubdivisionGrid::ComputeCellRange(const BoundingBox4& box, int32_t& x0, int32_t& x1, int32_t& z0,
                                                     int32_t& z1) const
{
    if (!Cells || !(CellSize > 0.0f))
        return false;
    // A box that went NaN (an entity moved to a NaN position) covers no cell.
    if (std::isnan(box.Min.x) || std::isnan(box.Max.x) || std::isnan(box.Min.z) || std::isnan(box.Max.z))
        return false;
    // Clamped while still a float, because casting a value outside the int32_t range is undefined.
    // A box beyond the far edge gets first = count, which leaves its range empty.
    auto first = [&](float v, float origin, uint32_t count) {
        const float f = std::floor((v - origin) / CellSize);
        return static_cast<int32_t>(std::min(std::max(f, 0.0f), static_cast<float>(count)));
    };
    // The lower clamp may stay negative so that a box before the origin comes out empty: from -50
    // to -20 at size 10, first is 0 and end is -1.
    auto end = [&](float v, float origin, uint32_t count) {
        const float f = std::floor((v - origin) / CellSize) + 1.0f;
        return static_cast<int32_t>(std::max(std::min(f, static_cast<float>(count)), -2.0f));
    };
    x0 = first(box.Min.x, Box.Min.x, CellXCount);
    x1 = end(box.Max.x, Box.Min.x, CellXCount);
    z0 = first(box.Min.z, Box.Min.z, CellZCount);
    z1 = end(box.Max.z, Box.Min.z, CellZCount);
    return x0 < x1 && z0 < z1;
}

uint32_t RendererSceneSubdivisionGrid::VisitOnce(const BoundingBox4& box, Visitor visit, void* user)
{
    int32_t x0, x1, z0, z1;
    if (!ComputeCellRange(box, x0, x1, z0, z1))
        return 0;
    // The marks live in the grid and are wiped at the start of a visit, so a visitor must not
    // start another visit on the same grid.
    std::memset(Visited, 0, sizeof(Visited));
    uint32_t calls = 0;
    for (int32_t cx = x0; cx < x1; ++cx)
        for (int32_t cz = z0; cz < z1; ++cz)
        {
            const RendererGridCell& cell = Cells[static_cast<uint32_t>(cx) * CellZCount + static_cast<uint32_t>(cz)];
            for (int i = 0; i < cell.Entries.Size(); ++i)
            {
                const RendererGridEntry& entry = cell.Entries[i];
                // Bit 70 is bit 6 of word 2. Ids that agree modulo VISITED_BITS share a mark, so
                // entries count as distinct here only if their remainders differ.
                const uint32_t bit = entry.Id % VISITED_BITS;
                if (Visited[bit / 32] & (1u << (bit % 32)))
                    continue;
                Visited[bit / 32] |= 1u << (bit % 32);
                ++calls;
                // Without a visitor the call just counts the distinct entries under the box.
                if (visit)
                    visit(entry, user);
            }
        }
    return calls;
}

// ---------------------------------------------------------------------------
// Shadow math

void ShadowMath::ComputeCascadeSplits(float nearPlane, float farPlane, float alpha, uint32_t count, float* out)
{
    for (uint32_t i = 1; i <= count; ++i)
    {
        const float f = static_cast<float>(i) / static_cast<float>(count);
        out[i - 1] = alpha * nearPlane * std::pow(farPlane / nearPlane, f) +
                     (1.0f - alpha) * (nearPlane + f * (farPlane - nearPlane));
    }
}

void ShadowMath::CutViewVolume(const Matrix& inverseViewProjection, float nearZ, float groundY, Vector corners[8])
{
    static const float kXY[4][2] = {{-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}, {-1.0f, -1.0f}};
    for (int i = 0; i < 4; ++i)
    {
        // Near corners take slots 0 to 3 and far corners 4 to 7 in the same order, so i and i + 4
        // are the ends of one edge.
        corners[i].SetTransformedHomogen(inverseViewProjection, Vector(kXY[i][0], kXY[i][1], nearZ, 1.0f));
        corners[i + 4].SetTransformedHomogen(inverseViewProjection, Vector(kXY[i][0], kXY[i][1], 1.0f, 1.0f));
    }
    for (int i = 0; i < 4; ++i)
    {
        const Vector& n = corners[i];
        Vector& f = corners[i + 4];
        if (!(f.y < groundY))
            continue;
        const Vector d(f.x - n.x, f.y - n.y, f.z - n.z, 0.0f);
        // A nearly horizontal edge never reaches the ground: it stays.
        if (std::fabs(d.y) < 1.1754944e-38f)
            continue;
        // Slides the far corner back along its edge to the ground, so the map spends no area below
        // it. From y = 10 to y = -30 with ground 0, t = -10/-40 = 0.25.
        const float t = (groundY - n.y) / d.y;
        f = Vector(n.x + d.x * t, groundY, n.z + d.z * t, 1.0f);
    }
}

void ShadowMath::BuildLightView(const Vector& direction, Matrix& view)
{
    Vector z(direction.x, direction.y, direction.z, 0.0f);
    const float length = std::sqrt(z.x * z.x + z.y * z.y + z.z * z.z);
    if (length > 0.0f)
        z = z * (1.0f / length);
    // The axis least aligned with the direction.
    Vector axis(1.0f, 0.0f, 0.0f, 0.0f);
    // Starting from the least aligned axis keeps the projected vector well away from zero length.
    // For a sun straight down, (0, -1, 0), the x axis stays and becomes up unchanged.
    if (std::fabs(z.y) < std::fabs(z.x) && std::fabs(z.y) <= std::fabs(z.z))
        axis = Vector(0.0f, 1.0f, 0.0f, 0.0f);
    else if (std::fabs(z.z) < std::fabs(z.x))
        axis = Vector(0.0f, 0.0f, 1.0f, 0.0f);
    const float along = axis.x * z.x + axis.y * z.y + axis.z * z.z;
    // Removing the part of the axis that runs along z leaves a vector perpendicular to the light.
    Vector up(axis.x - z.x * along, axis.y - z.y * along, axis.z - z.z * along, 0.0f);
    const float upLength = std::sqrt(up.x * up.x + up.y * up.y + up.z * up.z);
    up = up * (1.0f / upLength);
    // The cross product of two perpendicular unit vectors has length 1 already, so right needs no
    // scaling.
    const Vector right(up.y * z.z - up.z * z.y, up.z * z.x - up.x * z.z, up.x * z.y - up.y * z.x, 0.0f);
    // Rows of the world-to-light matrix: the axes as columns.
    view.v[0] = Vector(right.x, up.x, z.x, 0.0f);
    view.v[1] = Vector(right.y, up.y, z.y, 0.0f);
    view.v[2] = Vector(right.z, up.z, z.z, 0.0f);
    // There is no translation: light space shares the world's origin, and the fitted box alone
    // places the map.
    view.v[3] = Vector(0.0f, 0.0f, 0.0f, 1.0f);
}

// Besides the points, the box takes in where they meet the top height on the way to the sun, so
// casters between the volume and the sun still fall inside. With count 0 the box comes back
// inverted.
BoundingBox4 ShadowMath::ComputeLightSpaceBox(const Matrix& lightView, const Vector& direction, const Vector* points,
                                              uint32_t count, float topY)
{
    const float big = 3.4028235e38f;
    BoundingBox4 box(Vector(big, big, big, 1.0f), Vector(-big, -big, -big, 1.0f));
    for (uint32_t i = 0; i < count; ++i)
    {
        const Vector p(points[i].x, points[i].y, points[i].z, 1.0f);
        Vector q = lightView.RowTimes(p);
        box.ExpandByPoint(Vector(q.x, q.y, q.z, 1.0f));
        // Against the light: where the ray meets the plane y = topY.
        if (std::fabs(direction.y) > 1e-6f)
        {
            // Solves p.y - direction.y * t = topY. For p.y = 0, topY = 50 and direction.y = -0.5,
            // t is 100. A t of zero or less means the top does not lie towards the sun, so nothing
            // is added.
            const float t = (p.y - topY) / direction.y;
            if (t > 0.0f)
            {
                const Vector hit(p.x - direction.x * t, topY, p.z - direction.z * t, 1.0f);
                q = lightView.RowTimes(hit);
                box.ExpandByPoint(Vector(q.x, q.y, q.z, 1.0f));
            }
        }
    }
    return box;
}

bool ShadowMath::ShadowPassAllowed(RenderingDeviceBase* device, const ScreenLayout& layout, float shadowStrength)
{
    return device && device->GetDeviceSettings().ShadowMapSize && layout.ShadowMapsEnabled && shadowStrength > 0.0f &&
           !device->IsMobileDevice();
}

// The result applies first and then second to a row vector. Mul takes the two the other way round,
// and chains of Then read from left to right.
Matrix ShadowMath::Then(const Matrix& first, const Matrix& second)
{
    Matrix result;
    result.Mul(second, first);
    return result;
}

// Moves the centre in whole texels so that shadow edges do not crawl as the camera moves. For x
// from 10.23 to 109.45 and 1000 texels, the size 99.22 becomes 100, a texel is 0.1, and the centre
// 59.84 drops to 59.8, giving 9.8 to 109.8.
BoundingBox4 ShadowMath::SnapToTexels(const BoundingBox4& box, uint32_t mapSize)
{
    if (!mapSize)
        return box;
    const float sizeX = std::ceil(box.Max.x - box.Min.x), sizeY = std::ceil(box.Max.y - box.Min.y);
    float cx = (box.Min.x + box.Max.x) * 0.5f, cy = (box.Min.y + box.Max.y) * 0.5f;
    const float unitX = sizeX / static_cast<float>(mapSize), unitY = sizeY / static_cast<float>(mapSize);
    // A box without width has a texel size of 0, and fmod by 0 would turn the centre into NaN.
    if (unitX > 0.0f)
        cx -= std::fmod(cx, unitX);
    if (unitY > 0.0f)
        cy -= std::fmod(cy, unitY);
    return BoundingBox4(Vector(cx - sizeX * 0.5f, cy - sizeY * 0.5f, box.Min.z, 1.0f),
                        Vector(cx + sizeX * 0.5f, cy + sizeY * 0.5f, box.Max.z, 1.0f));
}

void ShadowMath::SetUpShadowMap(const Vector& sunDirection, const Matrix& inverseViewProjection,
                                const Matrix& cameraToWorld, float groundY, float topY, uint32_t mapSize,
                                ShadowMapSetUp& out)
{
    BuildLightView(sunDirection, out.LightView);
    out.InverseLightView.InverseFrom(out.LightView);
    Vector corners[8];
    CutViewVolume(inverseViewProjection, 0.0f, groundY, corners);
    out.Box = SnapToTexels(ComputeLightSpaceBox(out.LightView, sunDirection, corners, 8, topY), mapSize);
    out.Projection.LoadOrthoOffCenterLH(out.Box.Min.x, out.Box.Max.x, out.Box.Min.y, out.Box.Max.y, out.Box.Min.z,
                                        out.Box.Max.z);
    Matrix bias;
    // Maps clip space to texture space, with y flipped: (-1, 1) becomes (0, 0) and (1, -1) becomes
    // (1, 1). DEPTH_OFFSET is taken off the depth before it is compared.
    bias.Set(Vector(0.5f, 0.0f, 0.0f, 0.0f), Vector(0.0f, -0.5f, 0.0f, 0.0f), Vector(0.0f, 0.0f, 1.0f, 0.0f),
             Vector(0.5f, 0.5f, -DEPTH_OFFSET, 1.0f));
    out.ShadowTexture = Then(Then(out.LightView, out.Projection), bias);
    out.ViewToShadow = Then(cameraToWorld, out.ShadowTexture);
}

void ShadowMath::ComputeSliceCorners(const Matrix& cameraToWorld, float d0, float d1, float fieldOfView,
                                     float aspectRatio, Vector corners[8])
{
    const Vector& right = cameraToWorld.v[0];
    const Vector& up = cameraToWorld.v[1];
    const Vector& forward = cameraToWorld.v[2];
    const Vector& eye = cameraToWorld.v[3];
    // The field of view is the full vertical angle in degrees. At 90 the tangent is 1, so distance
    // 10 with aspect ratio 2 gives half sizes of 10 by 20.
    const float tangent = std::tan(fieldOfView * 0.5f * 3.14159265f / 180.0f);
    static const float kSigns[4][2] = {{-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}, {-1.0f, -1.0f}};
    for (int slice = 0; slice < 2; ++slice)
    {
        const float d = slice ? d1 : d0;
        const float halfHeight = d * tangent, halfWidth = aspectRatio * halfHeight;
        for (int i = 0; i < 4; ++i)
        {
            const float sx = kSigns[i][0] * halfWidth, sy = kSigns[i][1] * halfHeight;
            corners[slice * 4 + i] = Vector(eye.x + forward.x * d + right.x * sx + up.x * sy,
                                            eye.y + forward.y * d + right.y * sx + up.y * sy,
                                            eye.z + forward.z * d + right.z * sx + up.z * sy, 1.0f);
        }
    }
}

// Places a cascade in one quarter of a shared 2 by 2 map. Clip x of -1 to 1 in cascade 1 becomes
// 0.75 -/+ 0.25, so 0.5 to 1. An index above 3 uses the last quarter.
Matrix ShadowMath::CascadeAtlasMatrix(uint32_t cascade)
{
    static const float kOffsets[4][2] = {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}};
    const uint32_t i = cascade < 4 ? cascade : 3;
    Matrix atlas;
    atlas.Set(Vector(0.25f, 0.0f, 0.0f, 0.0f), Vector(0.0f, -0.25f, 0.0f, 0.0f), Vector(0.0f, 0.0f, 1.0f, 0.0f),
              Vector(kOffsets[i][0], kOffsets[i][1], 0.0f, 1.0f));
    return atlas;
}

void ShadowMath::SetUpCascades(const Vector& sunDirection, const Matrix& cameraToWorld, const Matrix& drawingProjection,
                               const BoundingBox4& gridBox, float nearPlane, float farPlane, float fieldOfView,
                               float aspectRatio, uint32_t count, float alpha, CascadeSetUp& out)
{
    out.Count = std::min(count, CascadeSetUp::MAX_CASCADES);
    BuildLightView(sunDirection, out.LightView);
    out.InverseLightView.InverseFrom(out.LightView);
    // The splits divide by nearPlane, so a plane at or below zero gives no cascades. The light
    // view is already filled in by then.
    if (!out.Count || !(nearPlane > 0.0f))
    {
        out.Count = 0;
        return;
    }
    ComputeCascadeSplits(nearPlane, farPlane, alpha, out.Count, out.Splits);
    for (uint32_t i = 0; i < out.Count; ++i)
    {
        // Turns the split distance into the depth value that the camera's projection gives it,
        // after the divide by w.
        const Vector clip = drawingProjection.RowTimes(Vector(0.0f, 0.0f, out.Splits[i], 1.0f));
        out.SplitDepths[i] = clip.w != 0.0f ? clip.z / clip.w : 0.0f;

        Vector corners[8];
        // The first slice starts at the eye rather than at the near plane, which collapses its
        // four near corners into one point.
        ComputeSliceCorners(cameraToWorld, i ? out.Splits[i - 1] : 0.0f, out.Splits[i], fieldOfView, aspectRatio,
                            corners);
        const float big = 3.4028235e38f;
        BoundingBox4 box(Vector(big, big, big, 1.0f), Vector(-big, -big, -big, 1.0f));
        for (Vector& corner : corners)
        {
            // Space outside the grid holds nothing to shadow, so corners are pulled onto the grid
            // box: with a grid up to x = 1000, a corner at 1500 moves to 1000. This happens in
            // world space, before the light view.
            corner.x = std::min(std::max(corner.x, gridBox.Min.x), gridBox.Max.x);
            corner.y = std::min(std::max(corner.y, gridBox.Min.y), gridBox.Max.y);
            corner.z = std::min(std::max(corner.z, gridBox.Min.z), gridBox.Max.z);
            const Vector q = out.LightView.RowTimes(corner);
            box.ExpandByPoint(Vector(q.x, q.y, q.z, 1.0f));
        }
        out.Boxes[i] = box;
        out.Projections[i].LoadOrthoOffCenterLH(box.Min.x, box.Max.x, box.Min.y, box.Max.y, box.Min.z, box.Max.z);
        out.WorldToCascade[i] = Then(Then(out.LightView, out.Projections[i]), CascadeAtlasMatrix(i));
        out.ViewToCascade[i] = Then(cameraToWorld, out.WorldToCascade[i]);
    }
}

// ---------------------------------------------------------------------------
// Shadow passes

namespace
{
// The bits of i choose the corner: 5 takes max x, min y and max z. A turned box is enclosed by an
// upright one, so the result can be larger than the original.
BoundingBox4 WorldBoxOf(const BoundingBox4& box, const Matrix& world)
{
    const float big = 3.4028235e38f;
    BoundingBox4 out(Vector(big, big, big, 1.0f), Vector(-big, -big, -big, 1.0f));
    for (int i = 0; i < 8; ++i)
    {
        const Vector corner((i & 1) ? box.Max.x : box.Min.x, (i & 2) ? box.Max.y : box.Min.y,
                            (i & 4) ? box.Max.z : box.Min.z, 1.0f);
        const Vector p = world.RowTimes(corner);
        out.ExpandByPoint(Vector(p.x, p.y, p.z, 1.0f));
    }
    return out;
}

bool BoxesMeet(const BoundingBox4& a, const BoundingBox4& b)
{
    return a.Min.x <= b.Max.x && b.Min.x <= a.Max.x && a.Min.y <= b.Max.y && b.Min.y <= a.Max.y &&
           a.Min.z <= b.Max.z && b.Min.z <= a.Max.z;
}

// What RunPass hands to DrawCaster through the grid's untyped user pointer; it lives on the stack
// for one visit.
struct CasterVisit
{
    uint32_t RenderFlags;
    const uint32_t* LayerMask;
    BoundingBox4 WorldBox;
    uint32_t Count;
};

void DrawCaster(const RendererGridEntry& entry, void* user)
{
    CasterVisit& visit = *static_cast<CasterVisit*>(user);
    EntityRenderingContext* context = entry.Context;
    if (!context || !RendererShadowMaps::IsCaster(*context, visit.RenderFlags, visit.LayerMask, visit.WorldBox))
        return;
    // Only depth reaches the map: the solid technique draws it.
    context->GatherRenderTasks(context->World, Vector(1.0f, 1.0f, 1.0f, 1.0f), visit.RenderFlags,
                               GATHERTECHNIQUE_SOLID);
    ++visit.Count;
}
}  // namespace

bool RendererShadowMaps::IsCaster(const EntityRenderingContext& context, uint32_t renderFlags,
                                  const uint32_t layerMask[8], const BoundingBox4& worldBox)
{
    if (context.Hidden || (context.BlockingMask & renderFlags))
        return false;
    const uint32_t layer = context.Layer;
    // Layer 40 is bit 8 of word 1. Eight words hold 256 layers, so a layer must be below 256.
    if (!(layerMask[layer / 32] & (1u << (layer % 32))))
        return false;
    // Cells select by x and z only and take in whatever touches them, so the exact boxes are
    // compared on three axes here. Boxes that just touch still count.
    return BoxesMeet(WorldBoxOf(context.LocalBounds, context.World), worldBox);
}

// Draws one map or cascade. Render has to fill the light view and its inverse in Cascades first,
// since only the projection and box come in as arguments.
void RendererShadowMaps::RunPass(BrenilRenderer& renderer, uint32_t pass, uint32_t index, const Matrix& projection,
                                 const BoundingBox4& lightBox, uint32_t renderFlags, bool endPass)
{
    RenderingDeviceBase* device = renderer.GetDevice();
    const ScreenLayout& layout = renderer.GetCurrentScreenLayout();
    static const float kClear[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    device->BeginPass(pass, kClear, index);
    // The bias values are scaled against a map of 2048: at 1024 the factor is 2, at 4096 it is
    // 0.5. A size of 0 leaves them unscaled.
    const float scale = layout.ShadowMapSize ? 2048.0f / static_cast<float>(layout.ShadowMapSize) : 1.0f;
    renderer.SetPolygonOffset(layout.DepthBias * scale, layout.SlopeDepthBias * scale);
    renderer.SetDepthBias(0.0f);
    renderer.SetNoStencilDepthStencilState(2, 1);
    // Kept as a copy, because the next call replaces the renderer's camera matrices and they are
    // put back at the end.
    const RenderCameraState saved = renderer.GetCameraState();
    renderer.SetCameraMatrices(Cascades.LightView, projection, Matrix::ONE, false);

    CasterVisit visit{renderFlags, renderer.GetFrameState().LayerMask,
                      WorldBoxOf(lightBox, Cascades.InverseLightView), 0};
    _RendererSceneSubdivisionGrid.VisitOnce(visit.WorldBox, DrawCaster, &visit);
    LastCasterCount = visit.Count;
    if (InstancingManager* instancing = renderer.GetInstancingManager())
    {
        // Instances gathered by the casters must be drawn while the light's matrices are still
        // set; the reset then keeps them out of the next pass.
        instancing->Render();
        instancing->Reset();
    }

    renderer.SetPolygonOffset(0.0f, 0.0f);
    renderer.SetDepthBias(0.0f);
    renderer.SetCameraMatrices(saved.View, saved.Projection, saved.Third, true);
    renderer.SetNoStencilDepthStencilState(2, 1);
    // Cascades share one device pass, so they pass false here and Render ends it after the last
    // one.
    if (endPass)
        device->EndPass(pass);
}

void RendererShadowMaps::Render(BrenilRenderer& renderer, bool cascaded, uint32_t renderFlags, uint32_t cascadeCount,
                                float alpha, bool debug)
{
    RenderingDeviceBase* device = renderer.GetDevice();
    const ScreenLayout& layout = renderer.GetCurrentScreenLayout();
    RendererSceneValues& scene = renderer.GetSceneValues();
    if (!ShadowMath::ShadowPassAllowed(device, layout, scene.ShadowStrength))
        return;
    Debug = debug;
    const RenderCameraState& camera = renderer.GetCameraState();
    const BoundingBox4& grid = _RendererSceneSubdivisionGrid.GetBox();
    const uint32_t mapSize = device->GetDeviceSettings().ShadowMapSize;
    if (!cascaded)
    {
        ShadowMath::SetUpShadowMap(scene.SunDirection, camera.InverseViewProjection, camera.CameraToWorld, grid.Min.y,
                                   grid.Max.y, mapSize, Map);
        // RunPass and DrawVolumes read the light view from Cascades in both modes, so the single
        // map copies its own there.
        Cascades.LightView = Map.LightView;
        Cascades.InverseLightView = Map.InverseLightView;
        CascadeCount = 1;
        RunPass(renderer, 19, 0, Map.Projection, Map.Box, renderFlags, true);
        if (debug)
            DrawVolumes(renderer, &Map.Box);
        return;
    }
    const BrenilRenderer::FrameState& frame = renderer.GetFrameState();
    CascadeAlpha = alpha;
    ShadowMath::SetUpCascades(scene.SunDirection, camera.CameraToWorld, camera.DrawingProjection, grid,
                              frame.NearPlane, frame.FarPlane, frame.FieldOfView, frame.AspectRatio, cascadeCount,
                              alpha, Cascades);
    CascadeCount = Cascades.Count;
    for (uint32_t i = 0; i < Cascades.Count; ++i)
        scene.ShadowCascadeMatrices[i] = Cascades.WorldToCascade[i];
    for (uint32_t i = 0; i < Cascades.Count; ++i)
        RunPass(renderer, 20, i, Cascades.Projections[i], Cascades.Boxes[i], renderFlags, false);
    // With no cascades no pass was begun, so there is none to end.
    if (Cascades.Count)
        device->EndPass(20);
    if (debug)
        DrawVolumes(renderer, Cascades.Boxes);
}

// The boxes are in light space and the inverse light view places them in the world. The array
// needs CascadeCount elements, which is why Render sets the count beforehand.
void RendererShadowMaps::DrawVolumes(BrenilRenderer& renderer, const BoundingBox4* boxes)
{
    for (uint32_t i = 0; i < CascadeCount; ++i)
    {
        const float color[4] = {0.2f * static_cast<float>(i), 0.4f, 1.0f, 1.0f};
        renderer.DrawBox(boxes[i], Cascades.InverseLightView, color);
    }
}
