// One sensor step of 20 watchers over 30 targets with 8 vision points each
// across 300 walls, beside the same sight lines tested with GEOS prepared
// geometry and with a plain loop over the walls.
#include <benchmark/benchmark.h>

#include <geos_c.h>

#include <cstdarg>
#include <random>
#include <vector>

#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Components/OstrakSensorComponent.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"

namespace
{
// One step covers 20 x 30 x 8 = 4800 sight lines, each of which may have to be tested against up
// to 300 walls.
const int Watchers = 20;
const int Targets = 30;
const int Points = 8;
const int Walls = 300;

// A segment in the x/z plane, used both for sight lines and for the centre lines of walls.
struct Segment
{
    float X1, Z1, X2, Z2;
};

// Watchers stand on the left facing right, targets on the right; short
// walls lie scattered over the whole floor.
struct SensorScene
{
    OstrakGameEntityTemplate Template;
    MeshTemplate Body;
    OstrakSensorConfig Config;
    std::vector<OstrakGameEntity*> WatcherEntities;
    // The sight lines the sensors test: every watcher's eye to every
    // target's vision points.
    std::vector<Segment> Lines;
    // Walls reduced to lines for the two reference methods; the sensors themselves get the
    // occluder rectangles.
    std::vector<Segment> WallLines;
    // VisionPointsCount is a global setting, so its old value is kept here and put back by the
    // destructor for whatever runs next.
    int SavedPoints = 0;

    // Builds one character: an entity at the given spot with a body mesh created under it. The
    // group is added with OR, so bits the entity already has are kept.
    OstrakGameEntity* Make(float x, float z, uint32_t group)
    {
        auto* e = static_cast<OstrakGameEntity*>(gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, 0));
        e->SetGroup(e->GetGroup() | group);
        e->SetGlobalPosition(Vector(x, 0, z, 1));
        Entity* mesh = gEntityManager.CreateEntity(&Body, e, Matrix::ONE, 0);
        mesh->RaiseFlags(ENTITYFLAG_COMPOUNDCHILD, false);
        // Facing +x: the height along local -x stands along world z.
        mesh->SetLocalBoundingBox(BoundingBox4(Vector(-1.8f, -0.4f, -0.4f, 1), Vector(0, 0.4f, 0.4f, 1)));
        // The turn stands the box upright: its 1.8 along local -x then covers z to z + 1.8, the
        // same span the vision points below are spread over.
        mesh->SetGlobalRotation(Vector(0, 90, 0, 0));
        mesh->SetGlobalPosition(Vector(x, 0, z, 1));
        return e;
    }

    SensorScene()
    {
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 10.0f);
        OstrakScene::Create(NameString(), NameString());
        SavedPoints = gOstrakMainParams.VisionPointsCount;
        gOstrakMainParams.VisionPointsCount = Points;
        Template.SetName("Bench/Character");
        Body.SetName("Bench/Body");
        Body.Type = ENTITY_MESH;
        // Longer than the longest line: at most 90 apart in x and 40.9 in z, about 98.9, so range
        // rules out no target.
        Config.SightRange = 100.0f;
        // The fixed seed and the fixed order of draws give all three benchmarks the same walls,
        // watchers and targets. Adding or moving a draw changes the whole layout that follows it.
        std::mt19937 random(71u);
        std::uniform_real_distribution<float> floorX(-40.0f, 40.0f), floorZ(-10.0f, 30.0f), side(0.5f, 2.0f);
        for (int i = 0; i < Walls; ++i)
        {
            OstrakOccluder o;
            const float x = floorX(random), z = floorZ(random), l = side(random);
            // Odd walls are upright and even ones lie flat, each 0.2 thick and 0.5 to 2 long.
            if (i % 2)
                o.Left = x - 0.1f, o.Right = x + 0.1f, o.Bottom = z, o.Top = z + l;
            else
                o.Left = x, o.Right = x + l, o.Bottom = z - 0.1f, o.Top = z + 0.1f;
            gOstrakScene->GetStaticOccluders().Add(o);
            // The centre line follows the longer side. An upright wall from 4.9 to 5.1 in x
            // becomes a line at x = 5 with its full height, so the references ignore the thickness
            // of 0.2.
            if (o.Right - o.Left <= o.Top - o.Bottom)
                WallLines.push_back({0.5f * (o.Left + o.Right), o.Bottom, 0.5f * (o.Left + o.Right), o.Top});
            else
                WallLines.push_back({o.Left, 0.5f * (o.Bottom + o.Top), o.Right, 0.5f * (o.Bottom + o.Top)});
        }
        std::uniform_real_distribution<float> left(-45.0f, -41.0f), right(41.0f, 45.0f), height(-10.0f, 30.0f);
        std::vector<Vector> eyes, targets;
        for (int i = 0; i < Watchers; ++i)
        {
            OstrakGameEntity* e = Make(left(random), height(random), OSTRAK_GROUP_DWELLER);
            e->GetHost().AddComponent(new OstrakSensorComponent(&Config));
            WatcherEntities.push_back(e);
            const Vector p = e->GetGlobalPosition();
            // z is the height here, so the eye sits 0.9 above the watcher's origin, halfway up the
            // 1.8 body.
            eyes.push_back(Vector(p.x, 0, p.z + 0.9f, 1));
        }
        for (int i = 0; i < Targets; ++i)
        {
            const Vector p = Make(right(random), height(random), OSTRAK_GROUP_ENEMY)->GetGlobalPosition();
            targets.push_back(p);
        }
        for (const Vector& eye : eyes)
            for (const Vector& t : targets)
                for (int k = 0; k < Points; ++k)
                {
                    const float f = OstrakSensorComponent::GetVisionPointFraction(k, Points);
                    // A fraction of 0 gives the top of the body at t.z + 1.8 and 1 gives its foot;
                    // 0.25 would give t.z + 1.35. The count passed here must equal
                    // VisionPointsCount, or the references would test other lines than the
                    // sensors.
                    Lines.push_back({eye.x, eye.z, t.x, t.z + 1.8f * (1.0f - f)});
                }
    }
    ~SensorScene()
    {
        // Entities are removed before the scene is destroyed, and the global setting is restored
        // last.
        gEntityManager.Clear();
        OstrakScene::Destroy();
        gOstrakMainParams.VisionPointsCount = SavedPoints;
    }
};

void BM_SensorStep(benchmark::State& state)
{
    SensorScene scene;
    for (auto _ : state)
        for (OstrakGameEntity* e : scene.WatcherEntities)
            e->GetHost().SendEvent(OSTRAK_EVENT_UPDATE, nullptr, false);
    // Counts the full set of sight lines, 4800 per iteration, as the two references do, so the
    // three figures can be compared per line.
    state.SetItemsProcessed(state.iterations() * Watchers * Targets * Points);
}
BENCHMARK(BM_SensorStep)->Unit(benchmark::kMicrosecond);

// GEOS message handlers take a printf-style argument list. The empty body drops the notices so
// that no printing disturbs the timing.
void GeosQuiet(const char*, ...) {}

void BM_SensorSightLinesGeosPrepared(benchmark::State& state)
{
    SensorScene scene;
    GEOSContextHandle_t context = GEOS_init_r();
    GEOSContext_setNoticeHandler_r(context, &GeosQuiet);
    GEOSContext_setErrorHandler_r(context, &GeosQuiet);
    std::vector<GEOSGeometry*> parts;
    for (const Segment& w : scene.WallLines)
    {
        GEOSCoordSequence* points = GEOSCoordSeq_create_r(context, 2, 2);
        GEOSCoordSeq_setXY_r(context, points, 0, w.X1, w.Z1);
        GEOSCoordSeq_setXY_r(context, points, 1, w.X2, w.Z2);
        // The line string takes over the coordinate sequence, so the sequence is not destroyed
        // separately.
        parts.push_back(GEOSGeom_createLineString_r(context, points));
    }
    // The collection takes ownership of the part geometries but not of the array that lists them.
    // Destroying walls later frees them all, and the pointers left in parts must not be freed
    // again.
    GEOSGeometry* walls =
        GEOSGeom_createCollection_r(context, GEOS_MULTILINESTRING, parts.data(), static_cast<unsigned>(parts.size()));
    // Preparing happens once, outside the timed loop, so the measured cost is building and testing
    // the sight lines against the finished structure.
    const GEOSPreparedGeometry* prepared = GEOSPrepare_r(context, walls);
    int clear = 0;
    for (auto _ : state)
        for (const Segment& s : scene.Lines)
        {
            GEOSCoordSequence* points = GEOSCoordSeq_create_r(context, 2, 2);
            GEOSCoordSeq_setXY_r(context, points, 0, s.X1, s.Z1);
            GEOSCoordSeq_setXY_r(context, points, 1, s.X2, s.Z2);
            GEOSGeometry* line = GEOSGeom_createLineString_r(context, points);
            // The call returns 0 for no intersection, 1 for one and 2 on an error, so comparing
            // with 0 keeps an error from being counted as a clear line.
            clear += GEOSPreparedIntersects_r(context, prepared, line) == 0;
            GEOSGeom_destroy_r(context, line);
        }
    benchmark::DoNotOptimize(clear);
    // The prepared geometry refers to walls, so it has to go first, and the context must outlive
    // both.
    GEOSPreparedGeom_destroy_r(context, prepared);
    GEOSGeom_destroy_r(context, walls);
    GEOS_finish_r(context);
    state.SetItemsProcessed(state.iterations() * Watchers * Targets * Points);
}
BENCHMARK(BM_SensorSightLinesGeosPrepared)->Unit(benchmark::kMicrosecond);

// The segment test of the plain loop: proper crossing of the two segments.
bool Crosses(const Segment& a, const Segment& b)
{
    // Solves a.start + t * r = b.start + u * s, where t and u are the fractions along each
    // segment. For a from (0,0) to (10,0) and b from (5,-1) to (5,1), d is 20 and both fractions
    // come out as 10 / 20 = 0.5, a crossing in the middle.
    const float rx = a.X2 - a.X1, rz = a.Z2 - a.Z1, sx = b.X2 - b.X1, sz = b.Z2 - b.Z1;
    const float d = rx * sz - sx * rz;
    // The determinant is zero for parallel segments and for one of zero length. These count as not
    // crossing, even when they overlap, and the return also avoids dividing by zero.
    if (d == 0.0f)
        return false;
    const float t = (sx * (a.Z1 - b.Z1) - (a.X1 - b.X1) * sz) / d;
    const float u = (rx * (a.Z1 - b.Z1) - (a.X1 - b.X1) * rz) / d;
    // The bounds are inclusive, so segments that merely touch at an end count as crossing.
    return t >= 0.0f && t <= 1.0f && u >= 0.0f && u <= 1.0f;
}

void BM_SensorSightLinesPlainLoop(benchmark::State& state)
{
    SensorScene scene;
    int clear = 0;
    for (auto _ : state)
        for (const Segment& s : scene.Lines)
        {
            // The extent of the sight line is worked out once and reused for all walls.
            const float minX = s.X1 < s.X2 ? s.X1 : s.X2, maxX = s.X1 < s.X2 ? s.X2 : s.X1;
            const float minZ = s.Z1 < s.Z2 ? s.Z1 : s.Z2, maxZ = s.Z1 < s.Z2 ? s.Z2 : s.Z1;
            bool blocked = false;
            for (const Segment& w : scene.WallLines)
            {
                // Skips a wall whose two ends lie beyond the same side of that extent, before the
                // dearer crossing test. The comparisons are strict, so a wall just touching the
                // edge is still tested.
                if ((w.X1 > maxX && w.X2 > maxX) || (w.X1 < minX && w.X2 < minX) || (w.Z1 > maxZ && w.Z2 > maxZ) ||
                    (w.Z1 < minZ && w.Z2 < minZ))
                    continue;
                if (Crosses(s, w))
                {
                    // One crossing settles the line, so the remaining walls are not looked at.
                    blocked = true;
                    break;
                }
            }
            clear += blocked ? 0 : 1;
        }
    benchmark::DoNotOptimize(clear);
    state.SetItemsProcessed(state.iterations() * Watchers * Targets * Points);
}
BENCHMARK(BM_SensorSightLinesPlainLoop)->Unit(benchmark::kMicrosecond);
}  // namespace
