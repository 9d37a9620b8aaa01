#include "Engine/Renderer/RendererSceneSubdivisionGrid.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Core/Memory.h"
#include "Engine/Graphics/RenderingDeviceBase.h"
#include "Engine/Renderer/ScreenLayout.h"

RendererSceneSubdivisionGrid _RendererSceneSubdivisionGrid;

RendererSceneSubdivisionGrid::~RendererSceneSubdivisionGrid()
{
    delete[] Cells;
    Cells = nullptr;
}

void RendererSceneSubdivisionGrid::Reset()
{
    for (uint32_t i = 0; Cells && i < CellXCount * CellZCount; ++i)
        BR_ASSERT(Cells[i].Entries.Size()==0);
    delete[] Cells;
    Cells = nullptr;
    CellXCount = CellZCount = 0;
}

void RendererSceneSubdivisionGrid::Create(const BoundingBox4& box, float cellSize)
{
    Reset();
    Box = box;
    CellSize = cellSize;
    if (!(cellSize > 0.0f))
        return;
    const float x = (box.Max.x - box.Min.x) / cellSize + 0.5f;
    const float z = (box.Max.z - box.Min.z) / cellSize + 0.5f;
    CellXCount = x > 0.0f ? static_cast<uint32_t>(x) : 0;
    CellZCount = z > 0.0f ? static_cast<uint32_t>(z) : 0;
    if (!CellXCount || !CellZCount)
    {
        CellXCount = CellZCount = 0;
        return;
    }
    Cells = new RendererGridCell[static_cast<size_t>(CellXCount) * CellZCount];
    for (uint32_t cx = 0; cx < CellXCount; ++cx)
        for (uint32_t cz = 0; cz < CellZCount; ++cz)
        {
            RendererGridCell& cell = Cells[cx * CellZCount + cz];
            const float x0 = box.Min.x + cellSize * static_cast<float>(cx);
            const float z0 = box.Min.z + cellSize * static_cast<float>(cz);
            cell.Box = BoundingBox4(Vector(x0, box.Min.y, z0, 1.0f), Vector(x0 + cellSize, box.Max.y, z0 + cellSize, 1.0f));
        }
}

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

void RendererSceneSubdivisionGrid::AddEntry(uint32_t cx, uint32_t cz, uint32_t id, EntityRenderingContext* context)
{
    if (RendererGridCell* cell = GetCell(cx, cz))
        cell->Entries.Add(RendererGridEntry{id, context});
}

void RendererSceneSubdivisionGrid::RemoveEntry(uint32_t cx, uint32_t cz, EntityRenderingContext* context)
{
    RendererGridCell* cell = GetCell(cx, cz);
    if (!cell)
        return;
    for (int i = 0; i < cell->Entries.Size(); ++i)
        if (cell->Entries[i].Context == context)
        {
            cell->Entries.Remove(i);
            return;
        }
}

bool RendererSceneSubdivisionGrid::ComputeCellRange(const BoundingBox4& box, int32_t& x0, int32_t& x1, int32_t& z0,
                                                     int32_t& z1) const
{
    if (!Cells || !(CellSize > 0.0f))
        return false;
    auto first = [&](float v, float origin, uint32_t count) {
        const float f = std::floor((v - origin) / CellSize);
        return static_cast<int32_t>(std::min(std::max(f, 0.0f), static_cast<float>(count)));
    };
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
    std::memset(Visited, 0, sizeof(Visited));
    uint32_t calls = 0;
    for (int32_t cx = x0; cx < x1; ++cx)
        for (int32_t cz = z0; cz < z1; ++cz)
        {
            const RendererGridCell& cell = Cells[static_cast<uint32_t>(cx) * CellZCount + static_cast<uint32_t>(cz)];
            for (int i = 0; i < cell.Entries.Size(); ++i)
            {
                const RendererGridEntry& entry = cell.Entries[i];
                const uint32_t bit = entry.Id % VISITED_BITS;
                if (Visited[bit / 32] & (1u << (bit % 32)))
                    continue;
                Visited[bit / 32] |= 1u << (bit % 32);
                ++calls;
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
    if (std::fabs(z.y) < std::fabs(z.x) && std::fabs(z.y) <= std::fabs(z.z))
        axis = Vector(0.0f, 1.0f, 0.0f, 0.0f);
    else if (std::fabs(z.z) < std::fabs(z.x))
        axis = Vector(0.0f, 0.0f, 1.0f, 0.0f);
    const float along = axis.x * z.x + axis.y * z.y + axis.z * z.z;
    Vector up(axis.x - z.x * along, axis.y - z.y * along, axis.z - z.z * along, 0.0f);
    const float upLength = std::sqrt(up.x * up.x + up.y * up.y + up.z * up.z);
    up = up * (1.0f / upLength);
    const Vector right(up.y * z.z - up.z * z.y, up.z * z.x - up.x * z.z, up.x * z.y - up.y * z.x, 0.0f);
    // Rows of the world-to-light matrix: the axes as columns.
    view.v[0] = Vector(right.x, up.x, z.x, 0.0f);
    view.v[1] = Vector(right.y, up.y, z.y, 0.0f);
    view.v[2] = Vector(right.z, up.z, z.z, 0.0f);
    view.v[3] = Vector(0.0f, 0.0f, 0.0f, 1.0f);
}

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
