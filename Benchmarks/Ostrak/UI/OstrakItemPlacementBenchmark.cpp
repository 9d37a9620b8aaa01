// The placement search of a two-bay shelter item over a shelter of 200
// construction bays (4 storeys of 50 bays 3 wide, one in five occupied),
// one search per iteration at a random point, beside a plain loop that runs
// the same span tests (free bay, left neighbour first, then right, centre
// within squared distance 3) over arrays of the 200 bays. The search also
// gathers the bays near the point and walks the graph for the reachable
// rooms; the loop does neither.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityManager.h"
#include "LuaPackages/LuaBindings.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Shelter/OstrakRoomEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakShelter.h"
#include "Ostrak/UI/OstrakItemPlacementMode.h"

namespace
{
const int Floors = 4;
const int BaysPerFloor = 50;
const float BayWidth = 3.0f;
const float Width = BaysPerFloor * BayWidth;
// Wider than one bay and narrower than two (3 < 5 <= 6), so each placement needs a span of exactly
// two bays.
const float GhostWidth = 5.0f;

class BenchMode : public OstrakCraftedItemPlacementMode
{
public:
    BenchMode() : OstrakCraftedItemPlacementMode(nullptr) {}
    // Sets the inherited ghost and requester directly, without the steps of a real placement. Two
    // nulls detach the mode from its entities, as the destructor does.
    void Use(Entity* ghost, Entity* requester)
    {
        Ghost = SafePointer<Entity>(ghost);
        RequestEntity = SafePointer<Entity>(requester);
    }
};

// Built for one benchmark run and torn down after it (the host, the entities,
// the scene and the cell size it sets), so that no engine state outlives the
// run.
struct BayShelter
{
    BayShelter()
    {
        std::fflush(stderr);
        // The cell sizes are global parameters overwritten below; they are kept here so the
        // destructor can put them back.
        SavedCellSizeX = gOstrakMainParams.CellSizeX;
        SavedCellSizeZ = gOstrakMainParams.CellSizeZ;
        gLua.Init();
        LuaBindings::OpenGame(gLua.GetState());
        gLua.RegisterClass("OstrakGameEntity", "CompoundEntity");
        // Gives the class empty versions of these five functions, so calls to them do nothing. The
        // chunk indexes OstrakGameEntity, so the class has to be registered first.
        gLua.Execute("for _, n in ipairs({'FirstTimeInit', 'Init', 'AfterInit', 'Update', 'Deinit'}) do "
                     "OstrakGameEntity[n] = function(self) end end");
        gOstrakMainParams.CellSizeX = gOstrakMainParams.CellSizeZ = 1.0f;
        gEntityManager.Init(BoundingBox4(Vector(-256, -25, -256, 1), Vector(256, 200, 256, 1)), 16.0f);
        const float height = 4.0f * Floors;
        WalkTemplate.SetName("Rooms/PlacementWalk");
        // Turns positions into fractions of the walk room's box, 150 wide and 16 high: the first
        // stairs start at x = 6, z = 0.4, stored as 0.04 and 0.025. The box set on the walk entity
        // must keep these two sizes.
        auto link = [&](float x0, float z0, float x1, float z1, uint32_t type) {
            OstrakRoomWalkLink l;
            l.LinkFrom = Vector(x0 / Width, 0.5f, z0 / height, 0.0f);
            l.LinkTo = Vector(x1 / Width, 0.5f, z1 / height, 0.0f);
            l.Type = type;
            WalkTemplate.RoomWalkLinks.Add(l);
        };
        for (int f = 0; f < Floors; ++f)
        {
            const float z = 4.0f * static_cast<float>(f) + 0.4f;
            link(0, z, Width, z, OSTRAK_LINK_SIMPLE);
            // Three stairs join the four storeys, on alternating sides: x 6 to 10 from storeys 0
            // and 2, x 140 to 144 from storey 1. The top storey has none going up.
            if (f + 1 < Floors)
                link(f % 2 ? Width - 10.0f : 6.0f, z, f % 2 ? Width - 6.0f : 10.0f, z + 4, OSTRAK_LINK_STAIRS);
        }
        Entity* walk = gEntityManager.CreateEntity(&WalkTemplate, nullptr, Matrix::ONE, 0);
        walk->SetLocalBoundingBox(BoundingBox4(Vector(0, -1, 0, 1), Vector(Width, 1, height, 1)));
        BayTemplate.SetName("Rooms/PlacementBay");
        BayTemplate.EnableConstruction = true;
        ItemTemplate.SetName("Items/PlacementBench");
        for (int f = 0; f < Floors; ++f)
            for (int b = 0; b < BaysPerFloor; ++b)
            {
                auto* bay = static_cast<OstrakRoomEntity*>(
                    gEntityManager.CreateEntity(&BayTemplate, nullptr, Matrix::ONE, 0));
                bay->SetLocalBoundingBox(
                    BoundingBox4(Vector(-BayWidth / 2, -1, 0, 1), Vector(BayWidth / 2, 1, 3.4f, 1)));
                // The bay's box is centred on its position, so bay 0 stands at x = 1.5 and covers
                // 0 to 3, and bay 49 stands at 148.5.
                const float x = BayWidth * (static_cast<float>(b) + 0.5f);
                const float z = 4.0f * static_cast<float>(f) + 0.3f;
                bay->SetGlobalPosition(Vector(x, 0.0f, z, 1.0f));
                // Bays, Xs, Zs and Occupied grow together, so bay b of storey f has index f * 50 +
                // b in all of them. PlainSearch finds neighbours by this order.
                Bays.push_back(bay);
                Xs.push_back(x);
                Zs.push_back(z);
                // Bays 2, 7, 12 and so on to 47 are taken, 40 in all. The free runs are two or
                // four bays long, so each free bay has a free neighbour on its storey.
                Occupied.push_back(b % 5 == 2);
                if (b % 5 == 2)
                    Occupants.push_back(static_cast<OstrakItemEntity*>(Make(Vector(x, 0.0f, z + 0.5f, 1.0f), 1.0f)));
            }
        OstrakScene* scene = OstrakScene::Create(NameString(), NameString());
        scene->InitLevel();
        DynArray<OstrakOccluder>& occluders = scene->GetStaticOccluders();
        // One slab more than there are storeys, at heights 0, 4, 8, 12 and 16, so each storey has
        // a floor and a ceiling. They must be in the list before the levels and rooms are built.
        for (int f = 0; f <= Floors; ++f)
            occluders.Add(Slab(-1, 4.0f * f - 0.1f, Width + 1, 4.0f * f + 0.1f));
        scene->BuildLevelsAndRooms();
        // The occupants are marked before the occupation is updated, so that the update already
        // sees the flag.
        for (OstrakItemEntity* item : Occupants)
            item->SetCollidingWithConstruction(true);
        scene->UpdateRoomOccupation();
        // Requester and ghost are created after the occupation update, so that pass does not count
        // them. The requester stands on the lowest storey's walk line, at height 0.4.
        Requester = Make(Vector(2.0f, 0.0f, 0.4f, 1.0f), 0.5f);
        Ghost = Make(Vector(0.0f, 0.0f, 0.0f, 1.0f), GhostWidth);
        Mode.Use(Ghost, Requester);
        // A fixed seed gives each run the same points, so the cold, warm and plain searches answer
        // the same queries.
        std::mt19937 random(11);
        std::uniform_real_distribution<float> px(0.0f, Width);
        std::uniform_int_distribution<int> floor(0, Floors - 1);
        for (int i = 0; i < 1024; ++i)
            Queries.push_back(Vector(px(random), 0.0f, 4.0f * static_cast<float>(floor(random)), 1.0f));
    }
    // The mode lets go of its entities first, then the scene and the entities go, while the
    // templates, which are members, still exist. Lua closes after the entities whose class was
    // registered with it.
    ~BayShelter()
    {
        Mode.Use(nullptr, nullptr);
        OstrakScene::Destroy();
        gEntityManager.Clear();
        gLua.Close();
        gOstrakMainParams.CellSizeX = SavedCellSizeX;
        gOstrakMainParams.CellSizeZ = SavedCellSizeZ;
    }
    static OstrakOccluder Slab(float left, float bottom, float right, float top)
    {
        OstrakOccluder o;
        o.Left = left;
        o.Bottom = bottom;
        o.Right = right;
        o.Top = top;
        return o;
    }
    // The position is the middle of the entity's base: the box reaches half the width to each side
    // and one unit up.
    Entity* Make(const Vector& at, float width)
    {
        Entity* e = gEntityManager.CreateEntity(&ItemTemplate, nullptr, Matrix::ONE, 0);
        e->SetLocalBoundingBox(BoundingBox4(Vector(-width / 2, -0.4f, 0, 1), Vector(width / 2, 0.4f, 1, 1)));
        e->SetGlobalPosition(at);
        return e;
    }

    OstrakRoomEntityTemplate WalkTemplate, BayTemplate;
    OstrakItemEntityTemplate ItemTemplate;
    std::vector<OstrakRoomEntity*> Bays;
    std::vector<float> Xs, Zs;
    std::vector<bool> Occupied;
    std::vector<OstrakItemEntity*> Occupants;
    Entity* Requester = nullptr;
    Entity* Ghost = nullptr;
    BenchMode Mode;
    std::vector<Vector> Queries;
    float SavedCellSizeX = 0.0f, SavedCellSizeZ = 0.0f;
};

// Declared here because the benchmark template below calls it, while its body needs PlainSearch,
// defined further down.
int CountAgreements(BayShelter& s);

// Cold: the reachable rooms are searched again on every call, as on the
// first touch of a placement; warm: kept, as for the later moves.
template <bool Cold>
void BM_ItemPlacementFindPlacement(benchmark::State& state)
{
    BayShelter s;
    // Runs before timing and calls FindPlacement for all queries, so in the warm case the rooms
    // are already worked out when the loop starts.
    const int agreements = CountAgreements(s);
    size_t q = 0;
    int found = 0;
    for (auto _ : state)
    {
        if (Cold)
            s.Mode.InvalidateReachableRooms();
        Vector out;
        // The mask wraps the counter because there are 1024 queries, a power of two: after query
        // 1023 comes query 0.
        found += s.Mode.FindPlacement(s.Queries[q++ & 1023], out) ? 1 : 0;
        benchmark::DoNotOptimize(out);
    }
    // Divided by the iterations, this shows the share of searches that found a place, from 0 to 1.
    state.counters["found"] = benchmark::Counter(found, benchmark::Counter::kAvgIterations);
    state.counters["agree_of_1024"] = agreements;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_TEMPLATE(BM_ItemPlacementFindPlacement, false)->Name("BM_ItemPlacementFindPlacement");
BENCHMARK_TEMPLATE(BM_ItemPlacementFindPlacement, true)->Name("BM_ItemPlacementFindPlacementCold");

// Reference: the span tests over plain arrays of every bay, neighbours by
// index on the storey.
bool PlainSearch(const BayShelter& s, const Vector& p, float& outX, float& outZ)
{
    const int count = static_cast<int>(s.Xs.size());
    // The limit is a squared distance, about 1.73 units. Another storey's span centre is at least
    // 3.7 away in height (13.69 squared), so only the point's own storey can answer.
    float best = 3.0f;
    outX = p.x;
    outZ = p.z;
    bool any = false;
    for (int i = 0; i < count; ++i)
    {
        if (s.Occupied[size_t(i)])
            continue;
        // First bay of the storey: 50 for bay 57. It keeps the span from running on into the bays
        // of the storey before or after.
        const int floorStart = i - i % BaysPerFloor;
        int left = i, right = i;
        float width = BayWidth;
        bool takeLeft = true, ok = true;
        // Bay 4 takes bay 3 on its left. Bay 3 has the occupied bay 2 there and takes bay 4 on its
        // right. Both give the span 3 to 4, centred at x = 12.
        while (width < GhostWidth)
        {
            if (takeLeft && left > floorStart && !s.Occupied[size_t(left - 1)])
                --left;
            else
            {
                // Once the left side is blocked the span grows only to the right; if that is
                // blocked too, this bay gives no span.
                takeLeft = false;
                if (right + 1 >= floorStart + BaysPerFloor || s.Occupied[size_t(right + 1)])
                {
                    ok = false;
                    break;
                }
                ++right;
            }
            width += BayWidth;
        }
        if (!ok)
            continue;
        const float cx = (s.Xs[size_t(left)] + s.Xs[size_t(right)]) * 0.5f;
        const float cz = (s.Zs[size_t(left)] + s.Zs[size_t(right)]) * 0.5f;
        const float d = (cx - p.x) * (cx - p.x) + (cz - p.z) * (cz - p.z);
        // A span at exactly the limit still counts, and of equally near ones the last wins. A
        // point at x = 22.5, amid occupied bay 7, finds nothing: the nearest centres are 18 and
        // 27, 20.25 away squared.
        if (d <= best)
        {
            best = d;
            outX = cx;
            outZ = cz;
            any = true;
        }
    }
    return any;
}

// How many of the queries both searches answer alike (1024 when all).
int CountAgreements(BayShelter& s)
{
    int agree = 0;
    for (const Vector& p : s.Queries)
    {
        Vector out;
        float x = 0.0f, z = 0.0f;
        const bool found = s.Mode.FindPlacement(p, out);
        const bool plain = PlainSearch(s, p, x, z);
        // The positions are compared, to within 0.001, only when both searches found one; two
        // failures agree whatever the outputs hold.
        agree += found == plain && (!found || (std::fabs(out.x - x) < 1e-3f && std::fabs(out.z - z) < 1e-3f));
    }
    return agree;
}

// Goes through the same 1024 points in the same order as the placement search, so the found
// counters of both can be compared directly.
void BM_PlainLoopSpanTests(benchmark::State& state)
{
    BayShelter s;
    size_t q = 0;
    int found = 0;
    for (auto _ : state)
    {
        float x = 0.0f, z = 0.0f;
        found += PlainSearch(s, s.Queries[q++ & 1023], x, z) ? 1 : 0;
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(z);
    }
    state.counters["found"] = benchmark::Counter(found, benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainLoopSpanTests);
}  // namespace
