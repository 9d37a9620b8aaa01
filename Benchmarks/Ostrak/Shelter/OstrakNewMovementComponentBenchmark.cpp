// The movement update: 64 characters walking a four-storey shelter for 1000
// logic steps (figure per character-step), beside a bare loop of the 99-point
// Catmull-Rom length sum every walking step makes (the lower bound of a
// step), and beside the selected dweller's 499-sample stepping.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>
#include <string>

#include "Core/CatmullRom.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Scene/EntityManager.h"
#include "LuaPackages/LuaBindings.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakGameEntityTemplate.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Shelter/OstrakNewMovementCompoment.h"
#include "Ostrak/Shelter/OstrakRoomEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakWalkingConfig.h"

namespace
{
// Sets up a complete small shelter from the engine's global objects (Lua, entity manager, scene,
// game timer), then drives its characters purely through events: a go-to order now and then and an
// update for each step. Run is the timed core of the three walking benchmarks, which differ in the
// number of characters and in whether one is selected. A shelter lives on across iterations, so a
// later one starts from wherever the characters have got to. Because the state is global, only one
// WalkingShelter may exist at a time.
const int Characters = 64;
const int Steps = 1000;
const float Step = 1.0f / 30.0f;
const float Width = 40.0f;
const int Floors = 4;

struct WalkingShelter
{
    WalkingShelter()
    {
        std::fflush(stderr);
        gLua.Init();
        LuaBindings::OpenGame(gLua.GetState());
        gLua.RegisterClass("OstrakGameEntity", "CompoundEntity");
        // Gives the script class empty callbacks, so that no script work is mixed into the
        // movement figures.
        gLua.Execute("for _, n in ipairs({'FirstTimeInit', 'Init', 'AfterInit', 'Update', 'Deinit'}) do "
                     "OstrakGameEntity[n] = function(self) end end");
        gOstrakMainParams.CellSizeX = gOstrakMainParams.CellSizeZ = 1.0f;
        gEntityManager.Init(BoundingBox4(Vector(-256, -25, -256, 1), Vector(256, 200, 256, 1)), 32.0f);
        ClearWalkingOccupancy();
        RoomTemplate.SetName("Rooms/WalkBench");
        CharacterTemplate.SetName("Chars/WalkBench");
        const float height = 4.0f * Floors;
        // Link ends are stored as fractions of the room's box, so Width and height here must agree
        // with the box set below. The first stairs, from (6, 0) to (10, 4), become (0.15, 0) to
        // (0.25, 0.25). The 0.5 is the middle of the box's height from -1 to 1, that is y = 0.
        auto link = [&](float x0, float z0, float x1, float z1, uint32_t type) {
            OstrakRoomWalkLink l;
            l.LinkFrom = Vector(x0 / Width, 0.5f, z0 / height, 0.0f);
            l.LinkTo = Vector(x1 / Width, 0.5f, z1 / height, 0.0f);
            l.Type = type;
            RoomTemplate.RoomWalkLinks.Add(l);
        };
        for (int f = 0; f < Floors; ++f)
        {
            const float z = 4.0f * static_cast<float>(f);
            link(0, z, Width, z, OSTRAK_LINK_SIMPLE);
            // Stairs start at x = 6 on even floors and at x = 30 on odd ones, so a climb over
            // several floors also has to cross the floors between. The top floor has none going
            // up.
            if (f + 1 < Floors)
                link(f % 2 ? 30.0f : 6.0f, z, f % 2 ? 34.0f : 10.0f, z + 4, OSTRAK_LINK_STAIRS);
        }
        Entity* room = gEntityManager.CreateEntity(&RoomTemplate, nullptr, Matrix::ONE, 0);
        room->SetLocalBoundingBox(BoundingBox4(Vector(0, -1, 0, 1), Vector(Width, 1, height, 1)));
        Rooms.Add(SafePointer<OstrakRoomEntity>(static_cast<OstrakRoomEntity*>(room)));
        OstrakScene::Create(NameString(), NameString())->GetShelter()->Build(Rooms);
        gGame.GameplayTimer.Reset();
        for (int i = 0; i < Characters; ++i)
        {
            auto* e = static_cast<OstrakGameEntity*>(
                gEntityManager.CreateEntity(&CharacterTemplate, nullptr, Matrix::ONE, 0));
            // No two characters start on the same spot: those sharing an x are 38 apart in number,
            // which puts them two floors apart. Character 41 starts at x = 4 and z = 4.
            e->SetGlobalPosition(Vector(1.0f + static_cast<float>(i % 38), 0.0f, 4.0f * static_cast<float>(i % Floors), 1.0f));
            e->GetHost().AddComponent(Walker.CreateComponent());
            e->GetHost().SendEvent(OSTRAK_EVENT_ONAFTERINIT, nullptr, true);
            // Index 0 is the walker only as long as it is the first component added to the entity.
            Movers.push_back(static_cast<OstrakNewMovementComponent*>(e->GetHost().GetComponent(0)));
        }
    }
    // Components are removed while their entities still exist, and Lua closes after the entities
    // are cleared. The occupancy is global, so it is emptied for the next shelter.
    ~WalkingShelter()
    {
        for (OstrakNewMovementComponent* m : Movers)
            m->GetGameEntity()->GetHost().RemoveAllComponents();
        OstrakScene::Destroy();
        gEntityManager.Clear();
        gLua.Close();
        ClearWalkingOccupancy();
    }
    // Characters that stand get a new destination on another floor.
    void Order(int i, int round)
    {
        OstrakNewMovementComponent* m = Movers[static_cast<size_t>(i)];
        if (m->MovementState != OSTRAKMOVEMENTSTATE_IDLE)
            return;
        MovementRequest request;
        request.Destination = Matrix::ONE;
        // Keeps x within 2 to 37, inside the 40 wide floor. Character 5 in round 2 is sent to x =
        // 2 + 61 % 36 = 27 and z = 12. In round 0 the floor is the one it started on; each further
        // round names the next floor, wrapping from 3 to 0.
        const float x = 2.0f + static_cast<float>((i * 7 + round * 13) % 36);
        const float z = 4.0f * static_cast<float>((i + round) % Floors);
        request.Destination.v[3] = Vector(x, 0.0f, z, 1.0f);
        m->GetGameEntity()->GetHost().SendEvent(OSTRAK_EVENT_GOTOCELL, &request, true);
    }
    void Run(int steps, int characters)
    {
        for (int s = 0; s < steps; ++s)
        {
            // The clock advances once per step, before the characters, so that all of them move by
            // the same time.
            gGame.GameplayTimer.Tick(Step);
            for (int i = 0; i < characters; ++i)
            {
                // Orders go out every 30 steps, one second of game time. The round restarts at 0
                // with each call of Run.
                if (s % 30 == 0)
                    Order(i, s / 30);
                Movers[static_cast<size_t>(i)]->GetGameEntity()->GetHost().SendEvent(OSTRAK_EVENT_UPDATE, nullptr, true);
            }
        }
    }

    // The templates and the walker configuration outlive what was made from them, because the
    // destructor's body clears the entities before the members are destroyed.
    OstrakRoomEntityTemplate RoomTemplate;
    OstrakGameEntityTemplate CharacterTemplate;
    OstrakWalkerConfig Walker;
    DynArray<SafePointer<OstrakRoomEntity>> Rooms;
    std::vector<OstrakNewMovementComponent*> Movers;
};

void BM_WalkingCharacters(benchmark::State& state)
{
    WalkingShelter shelter;
    for (auto _ : state)
        shelter.Run(Steps, Characters);
    state.SetItemsProcessed(state.iterations() * Characters * Steps);
    // The inverted rate gives seconds per unit, and the factor 1e-6 turns that into microseconds.
    // An iteration of 64 ms covers 64000 character-steps and shows as 1.
    state.counters["us_per_character_step"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * Characters * Steps * 1e-6,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WalkingCharacters)->Unit(benchmark::kMillisecond);

// The lower bound: the 99 spline points and their distances one walking
// step of a character evaluates.
void BM_CatmullRom99Points(benchmark::State& state)
{
    const Vector a(0, 0, 0, 1), b(1, 0.2f, 0, 1), c(2, -0.1f, 0, 1), d(3, 0, 0, 1);
    for (auto _ : state)
    {
        float length = 0.0f;
        Vector previous;
        // The point at 0 opens the first stretch, so 99 distances take 100 evaluations, the last
        // of them at exactly 1.
        CatmullRom(previous, a, b, c, d, 0.0f);
        for (int k = 1; k <= 99; ++k)
        {
            Vector p;
            CatmullRom(p, a, b, c, d, static_cast<float>(k) / 99.0f);
            const float dx = p.x - previous.x, dy = p.y - previous.y, dz = p.z - previous.z;
            length += std::sqrt(dx * dx + dy * dy + dz * dz);
            previous = p;
        }
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CatmullRom99Points);

// The selected dweller's stepping: one character, the finer 499-sample walk.
void BM_SelectedDwellerSteps(benchmark::State& state)
{
    WalkingShelter shelter;
    gOstrakGameDelegate.GetFocusData()->SetSelected(shelter.Movers[0]->GetGameEntity(), 0);
    for (auto _ : state)
        shelter.Run(Steps, 1);
    // Drops the selection while the shelter still stands, so the global focus data does not keep
    // pointing at an entity that is about to go.
    gOstrakGameDelegate.GetFocusData()->Reset();
    state.SetItemsProcessed(state.iterations() * Steps);
}
BENCHMARK(BM_SelectedDwellerSteps)->Unit(benchmark::kMillisecond);

// The same single character unselected (99 samples), for the comparison.
void BM_UnselectedCharacterSteps(benchmark::State& state)
{
    WalkingShelter shelter;
    for (auto _ : state)
        shelter.Run(Steps, 1);
    state.SetItemsProcessed(state.iterations() * Steps);
}
BENCHMARK(BM_UnselectedCharacterSteps)->Unit(benchmark::kMillisecond);
}  // namespace
