// The item search over 500 items of the scene with no range, every item
// path-tested on the shelter's walk (one floor 0..100, a node every unit),
// beside a plain loop asking the shelter the path cost to each of the same
// items. Figures per search (items processed: one per search).
#include <benchmark/benchmark.h>

#include <vector>

#include "Engine/Behaviour/BehaviourTreeEntity.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Entities/OstrakRoomWalkLink.h"
#include "Ostrak/Shelter/OstrakRoomEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakShelter.h"
#include "Ostrak/Shelter/WalkingPathQuery.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"

namespace
{
// Measures the find-item task against the bare path queries. Each benchmark constructs its own
// ItemShelter, which sets up the global entity manager, scene and cell sizes and tears them down
// when the function returns, so two fixtures must not be alive at once. The task is called
// directly on its node and reaches the items through the scene, while the loop walks the fixture's
// own item list and queries the shelter as a graph.
const int kItems = 500;

struct ItemShelter
{
    OstrakRoomEntityTemplate RoomTemplate;
    OstrakItemEntityTemplate ItemTemplate;
    OstrakGameEntityTemplate CharacterTemplate;
    BehaviourTreeTemplate TreeTemplate;
    DynArray<SafePointer<OstrakRoomEntity>> Rooms;
    OstrakGameEntity* Owner = nullptr;
    std::vector<OstrakItemEntity*> Items;
    float SavedCellX, SavedCellZ;

    ItemShelter()
    {
        SavedCellX = gOstrakMainParams.CellSizeX;
        SavedCellZ = gOstrakMainParams.CellSizeZ;
        // Set before the room is created and the shelter built, so that one-unit cells are in
        // force for both; the destructor puts the saved sizes back for whatever runs later in the
        // process.
        gOstrakMainParams.CellSizeX = gOstrakMainParams.CellSizeZ = 1.0f;
        gEntityManager.Init(BoundingBox4(Vector(-256, -25, -256, 1), Vector(256, 200, 256, 1)), 16.0f);
        OstrakScene* scene = OstrakScene::Create(NameString(), NameString());
        RoomTemplate.SetName("Bench/Room");
        ItemTemplate.SetName("Bench/Item");
        CharacterTemplate.SetName("Bench/Owner");
        OstrakRoomWalkLink link;
        link.LinkFrom = Vector(0.0f, 0.5f, 0.0f, 0.0f);
        link.LinkTo = Vector(1.0f, 0.5f, 0.0f, 0.0f);
        RoomTemplate.RoomWalkLinks.Add(link);
        Entity* room = gEntityManager.CreateEntity(&RoomTemplate, nullptr, Matrix::ONE, 0);
        room->SetLocalBoundingBox(BoundingBox4(Vector(0, -1, 0, 1), Vector(100, 1, 4, 1)));
        Rooms.Add(SafePointer<OstrakRoomEntity>(static_cast<OstrakRoomEntity*>(room)));
        scene->GetShelter()->Build(Rooms);
        Owner = static_cast<OstrakGameEntity*>(gEntityManager.CreateEntity(&CharacterTemplate, nullptr, Matrix::ONE, 0));
        Owner->SetGlobalPosition(Vector(0.0f, 0.0f, 0.0f, 1.0f));
        scene->AddEntity(Owner);
        for (int i = 0; i < kItems; ++i)
        {
            auto* item =
                static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&ItemTemplate, nullptr, Matrix::ONE, 0));
            // Positions wrap every 100 items: item 0 stands at x 0.5, item 99 at 99.5 and item 100
            // at 0.5 again, so five items share each spot and all lie within the room's span.
            item->SetGlobalPosition(Vector(float(i % 100) + 0.5f, 0.0f, 0.0f, 1.0f));
            scene->AddEntity(item);
            Items.push_back(item);
        }
    }
    ~ItemShelter()
    {
        // The scene goes while its entities still exist; only then is the entity manager emptied.
        OstrakScene::Destroy();
        gEntityManager.Clear();
        gOstrakMainParams.CellSizeX = SavedCellX;
        gOstrakMainParams.CellSizeZ = SavedCellZ;
    }
};

void BM_FindItemPathTested500(benchmark::State& state)
{
    ItemShelter shelter;
    auto* tree = static_cast<BehaviourTreeEntity*>(
        gEntityManager.CreateEntity(&shelter.TreeTemplate, shelter.Owner, Matrix::ONE, 0));
    BehaviourTreeContext context;
    context.Owner = SafePointer<BehaviourTreeEntity>(tree);
    auto* find = new BTTaskOstrakFindItem();
    find->CheckPath = true;
    BehaviourTree record;
    record.Root = find;
    record.BuildContext(&context);
    // One untimed search proves there is something to find; on failure the skip keeps the timed
    // loop from running, so no figure is given for an empty search.
    if (find->OnCheckCondition(&context, 0) != BEHAVIOUR_SUCCESS)
        state.SkipWithError("the search finds nothing");
    for (auto _ : state)
        benchmark::DoNotOptimize(find->OnCheckCondition(&context, 0));
    // Released while the tree entity still exists, since the shelter's destructor clears the
    // entity manager.
    record.ReleaseContext(&context);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindItemPathTested500);

void BM_PlainPathCostLoop500(benchmark::State& state)
{
    ItemShelter shelter;
    Ostrak* graph = gOstrakScene->GetShelter();
    WalkingPathQuery query;
    query.Mover = SafePointer<Entity>(shelter.Owner);
    query.CheckEvaluators = true;
    const Vector here = shelter.Owner->GetGlobalPosition();
    for (auto _ : state)
    {
        float total = 0.0f;
        for (OstrakItemEntity* item : shelter.Items)
        {
            const Vector there = item->GetGlobalPosition();
            total += graph->GetPathCost(here.x, here.z, there.x, there.z, 0, nullptr, &query);
        }
        benchmark::DoNotOptimize(total);
    }
    // A pass over all 500 items counts as one, matching the single search per iteration above;
    // divide by 500 for one path query.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainPathCostLoop500);
}  // namespace
