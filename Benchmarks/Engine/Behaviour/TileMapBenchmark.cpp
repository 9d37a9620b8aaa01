// Obstacle marking on a 256 x 256 tile map with 100 rotated obstacles, beside
// a plain loop that tests the same tile centres against the same boxes
// (each obstacle against the tiles of its world box, as the marking does).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "Engine/Behaviour/TileMap.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplate.h"

namespace
{
// Builds a map with randomly blocked tiles and rotated boxes, then times the map's own marking and
// a hand-written loop over equal data. ObstacleScene fills the map and a separate copy of its
// tiles from one block, and its fixed seed gives both benchmarks the same layout. The scene sets
// up the global entity manager and clears it again when destroyed, so two scenes must not be alive
// together. In the plain loop, bit 1 of a tile means free and bit 2 means covered by an obstacle.
const uint32_t Side = 256;
const float TileSize = 1.0f;

struct ObstacleScene
{
    EntityTemplate Plain;
    std::vector<Entity*> Obstacles;
    TileMap Map;
    std::vector<uint8_t> Tiles;

    ObstacleScene()
    {
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 40.0f);
        std::vector<char> block(TileMap::HeaderSize);
        const uint32_t head[4] = {TileMap::TileMapFileMagic, TileMap::TileMapFileVersion, Side, Side};
        // With 256 tiles of size 1, an origin of -128 centres the map on zero.
        const float origin[5] = {-128.0f, 0.0f, -128.0f, 1.0f, TileSize};
        std::memcpy(block.data(), head, 16);
        std::memcpy(block.data() + 16, origin, 20);
        std::mt19937 random(3);
        for (uint32_t i = 0; i < Side * Side; ++i)
            block.push_back(random() % 8 ? 1 : 0);
        Tiles.assign(block.begin() + TileMap::HeaderSize, block.end());
        Map.Load(block.data(), block.data() + block.size(), false);
        std::uniform_real_distribution<float> place(-120.0f, 120.0f), angle(-180.0f, 180.0f), half(1.0f, 5.0f);
        for (int i = 0; i < 100; ++i)
        {
            Matrix m;
            m.LoadTranslationXYZ(place(random), 0, place(random));
            Entity* e = gEntityManager.CreateEntity(&Plain, nullptr, m, 0);
            e->SetLocalRotation3(0.0f, angle(random), 0.0f);
            const float hx = half(random), hz = half(random);
            // Half sizes run from 1 to 5, and the height from 0 to 2 contains the y = 1 that the
            // plain loop tests at.
            e->SetLocalBoundingBox(BoundingBox4(Vector(-hx, 0, -hz, 1), Vector(hx, 2, hz, 1)));
            Map.AddObstacleEntity(e);
            Obstacles.push_back(e);
        }
    }
    ~ObstacleScene() { gEntityManager.Clear(); }
};

void BM_MarkObstacleTiles(benchmark::State& state)
{
    ObstacleScene scene;
    for (auto _ : state)
    {
        scene.Map.MarkObstacleTiles();
        benchmark::DoNotOptimize(scene.Map.GetTile(0, 0));
    }
}
BENCHMARK(BM_MarkObstacleTiles)->Unit(benchmark::kMicrosecond);

void BM_PlainLoopOverTileCentres(benchmark::State& state)
{
    ObstacleScene scene;
    std::vector<uint8_t> tiles = scene.Tiles;
    for (auto _ : state)
    {
        // Drops the marks of the previous pass and keeps the free bit: 3 becomes 1, and 0 stays 0.
        for (uint8_t& t : tiles)
            t &= 1;
        for (Entity* e : scene.Obstacles)
        {
            const BoundingBox4& box = e->GetLocalBoundingBox();
            const Matrix& inverse = e->GetInversedGlobalLocationMatrix();
            const BoundingBox4& world = e->GetWorldBoundingBox();
            // Adding 128 turns a world position into a tile index, and the upper end is exclusive:
            // a box from -3.5 to 3.5 gives 124 up to 132, so tiles 124 to 131. Clamping keeps a
            // box that overhangs the map inside the array.
            const int x0 = std::max(0, int(world.Min.x + 128.0f)), x1 = std::min(int(Side), int(world.Max.x + 128.0f) + 1);
            const int z0 = std::max(0, int(world.Min.z + 128.0f)), z1 = std::min(int(Side), int(world.Max.z + 128.0f) + 1);
            for (int z = z0; z < z1; ++z)
                for (int x = x0; x < x1; ++x)
                {
                    uint8_t& t = tiles[size_t(z) * Side + x];
                    // Blocked tiles are left alone. A tile marked by an earlier obstacle still has
                    // its free bit and is tested again.
                    if (!(t & 1))
                        continue;
                    Vector p(float(x) - 128.0f, 1.0f, float(z) - 128.0f, 1.0f);
                    // Moving the point into the obstacle's own space turns the test against a
                    // rotated box into one against an axis-aligned box.
                    p.Transform3D(inverse);
                    // Puts the height back after the transform, so that x and z decide the result.
                    p.y = 1.0f;
                    if (box.Inside3D(p))
                        t |= 2;
                }
        }
        benchmark::DoNotOptimize(tiles.data());
    }
}
BENCHMARK(BM_PlainLoopOverTileCentres)->Unit(benchmark::kMicrosecond);
}  // namespace
