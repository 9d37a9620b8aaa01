// The grid's line-of-sight candidates over 10 000 boxes in 10-unit cells,
// beside the same Amanatides-Woo walk written plainly over a copy of the
// grid (vectors of box indices, a slab test on each box once), as the
// Python model of the tests does it. Figures per segment (items processed).
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Engine/Scene/SimpleSubdivisionGrid.h"

namespace
{
// Builds one random set of boxes twice, as entities in the shared entity manager and as index
// lists in World::Cells, then sends the same 64 segments through both. World fixes the seed, so
// each benchmark gets the same scene. PlainWalk steps from cell to cell along a segment and calls
// Slab on the boxes it meets for the first time. World clears the manager on destruction, which
// leaves it free for the next World.
const int kBoxes = 10000;
const int kSegments = 64;
// These describe the same square as the box given to Init: 400 units from -200 to 200, at 10 per
// cell, make the 40 cells per side.
const float kMin = -200.0f, kCell = 10.0f;
const int kCells = 40;

struct Box
{
    float C[3], H[3];
};

struct World
{
    EntityTemplate Template;
    std::vector<Box> Boxes;
    std::vector<std::vector<int>> Cells = std::vector<std::vector<int>>(kCells * kCells);
    std::vector<Vector> From, To;

    World()
    {
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), kCell);
        Template.SetName("Bench/Box");
        std::mt19937 random(2026);
        std::uniform_real_distribution<float> place(-195.0f, 195.0f), size(0.5f, 6.0f), height(-5.0f, 5.0f);
        for (int i = 0; i < kBoxes; ++i)
        {
            Box b{{place(random), height(random), place(random)}, {size(random), size(random), size(random)}};
            Boxes.push_back(b);
            Matrix m = Matrix::ONE;
            m.v[3] = Vector(b.C[0], b.C[1], b.C[2], 1.0f);
            Entity* e = gEntityManager.CreateEntity(&Template, nullptr, m, 0);
            e->SetLocalBoundingBox(BoundingBox4(Vector(-b.H[0], -b.H[1], -b.H[2], 1), Vector(b.H[0], b.H[1], b.H[2], 1)));
            // The ranges are half open. A box with centre 3 and half size 4 spans cells
            // floor(19.9) = 19 to floor(20.7) = 20, so x0 = 19 and x1 = 21. Clamping matters at
            // the rim: centre 195 with half size near 6 reaches past 200, where the index would be
            // 40.
            const int x0 = std::max(0, int(std::floor((b.C[0] - b.H[0] - kMin) / kCell)));
            const int x1 = std::min(kCells, int(std::floor((b.C[0] + b.H[0] - kMin) / kCell)) + 1);
            const int z0 = std::max(0, int(std::floor((b.C[2] - b.H[2] - kMin) / kCell)));
            const int z1 = std::min(kCells, int(std::floor((b.C[2] + b.H[2] - kMin) / kCell)) + 1);
            for (int x = x0; x < x1; ++x)
                for (int z = z0; z < z1; ++z)
                    Cells[x * kCells + z].push_back(i);
        }
        for (int i = 0; i < kSegments; ++i)
        {
            From.push_back(Vector(place(random), 0.0f, place(random), 1.0f));
            To.push_back(Vector(place(random), 0.0f, place(random), 1.0f));
        }
    }
    // The destructor body runs before members are destroyed, so the manager is cleared while
    // Template still exists.
    ~World() { gEntityManager.Clear(); }
};

// The slab test of the model: the parameter of entry, or a negative value.
float Slab(const Box& b, const Vector& a, const Vector& e)
{
    const float p[3] = {a.x, a.y, a.z}, d[3] = {e.x - a.x, e.y - a.y, e.z - a.z};
    float t0 = -FLT_MAX, t1 = FLT_MAX;
    for (int i = 0; i < 3; ++i)
    {
        // A segment nearly parallel to this pair of faces would divide by almost zero. It either
        // misses outright or leaves the interval unchanged.
        if (std::fabs(d[i]) < 1e-5f)
        {
            if (std::fabs(p[i] - b.C[i]) > b.H[i])
                return -1.0f;
            continue;
        }
        // The sign selects the near face for entry and the far face for exit. With p = 0, d = 20,
        // centre 10 and half size 2, t0 = 8 / 20 = 0.4 and t1 = 12 / 20 = 0.6.
        const float s = d[i] > 0.0f ? 1.0f : -1.0f;
        t0 = std::max(t0, (b.C[i] - p[i] - s * b.H[i]) / d[i]);
        t1 = std::min(t1, (b.C[i] - p[i] + s * b.H[i]) / d[i]);
        if (t0 > t1)
            return -1.0f;
    }
    // Overlap outside 0 to 1 lies on the infinite line but not on the segment. A start inside the
    // box gives a negative t0, raised to 0 so that it still counts as a hit.
    return t0 > 1.0f || t1 < 0.0f ? -1.0f : std::max(t0, 0.0f);
}

// The start must lie inside the grid, because its cell is read before any range check. The seen
// flags must be zero on entry and are zero again on return.
int PlainWalk(const World& w, const Vector& a, const Vector& b, std::vector<char>& seen, std::vector<int>& touched,
              std::vector<int>& found)
{
    found.clear();
    int cx = int(std::floor((a.x - kMin) / kCell)), cz = int(std::floor((a.z - kMin) / kCell));
    const int tx = int(std::floor((b.x - kMin) / kCell)), tz = int(std::floor((b.z - kMin) / kCell));
    const float dx = b.x - a.x, dz = b.z - a.z;
    const int sx = dx > 0 ? 1 : -1, sz = dz > 0 ? 1 : -1;
    // nx and nz are the segment parameters of the next x and z cell borders. From a.x = -195 with
    // dx = 100, the border at -190 gives nx = 0.05, and each further cell adds ddx = 0.1. An axis
    // without movement gets FLT_MAX, so the other one is stepped.
    float nx = dx != 0 ? (kMin + float(cx + (sx > 0)) * kCell - a.x) / dx : FLT_MAX;
    float nz = dz != 0 ? (kMin + float(cz + (sz > 0)) * kCell - a.z) / dz : FLT_MAX;
    const float ddx = dx != 0 ? kCell / std::fabs(dx) : FLT_MAX, ddz = dz != 0 ? kCell / std::fabs(dz) : FLT_MAX;
    for (;;)
    {
        for (int i : w.Cells[cx * kCells + cz])
            if (!seen[i])
            {
                seen[i] = 1;
                touched.push_back(i);
                if (Slab(w.Boxes[i], a, b) >= 0.0f)
                    found.push_back(i);
            }
        if (cx == tx && cz == tz)
            break;
        if (nx < nz)
        {
            // The next border lies beyond the segment's end. This also stops the walk if rounding
            // made it miss the target cell.
            if (nx > 1.0f)
                break;
            cx += sx;
            nx += ddx;
        }
        else
        {
            if (nz > 1.0f)
                break;
            cz += sz;
            nz += ddz;
        }
        if (cx < 0 || cx >= kCells || cz < 0 || cz >= kCells)
            break;
    }
    // Only flags that were set are cleared, which avoids a sweep over all 10 000 for each segment.
    for (int i : touched)
        seen[i] = 0;
    touched.clear();
    return int(found.size());
}

void BM_GridLineOfSight10kEntities(benchmark::State& state)
{
    World w;
    std::vector<GridLineOfSightEntry> out(32768);
    const SimpleSubdivisionGrid& grid = gEntityManager.GetGrid();
    int64_t total = 0;
    for (auto _ : state)
        for (int i = 0; i < kSegments; ++i)
            total += grid.LineOfSight(w.From[i], w.To[i], out.data(), uint32_t(out.size()));
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * kSegments);
}
BENCHMARK(BM_GridLineOfSight10kEntities);

void BM_PlainAmanatidesWooWalk10kBoxes(benchmark::State& state)
{
    World w;
    // The vector starts zeroed, as PlainWalk requires. The scratch vectors live outside the timed
    // loop so their capacity is reused.
    std::vector<char> seen(kBoxes);
    std::vector<int> touched, found;
    int64_t total = 0;
    for (auto _ : state)
        for (int i = 0; i < kSegments; ++i)
            total += PlainWalk(w, w.From[i], w.To[i], seen, touched, found);
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * kSegments);
}
BENCHMARK(BM_PlainAmanatidesWooWalk10kBoxes);
}  // namespace
