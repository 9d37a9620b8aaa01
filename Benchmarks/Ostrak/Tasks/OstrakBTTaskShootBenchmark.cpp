// 1000 single-bullet shots of the shoot task (start and the update that
// fires) against a combat component that always lets the shot go, beside a
// plain loop making the same generator draws and "Ammo" removals. Figures
// per 1000 shots.
#include <benchmark/benchmark.h>

#include "Core/RandomSeed.h"
#include "Engine/Behaviour/BehaviourTreeEntity.h"
#include "Engine/Framework/Game.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"

namespace
{
// Times the shoot task's start and update against a loop that only draws a number and removes a
// round. Both run on a Range, which fills the global item table, entity manager and scene, arms a
// shooter and gives it a ReadyGun to answer the task's events. Each iteration uses up 1000 rounds,
// which are put back with the timer paused, so every iteration starts from the same stock.
const int kShots = 1000;

// Lets every shot go, in range, with even chances.
class ReadyGun : public OstrakComponent
{
public:
    // The component subscribes to the same four events that HandleEvent tells apart; an answer
    // added there needs its event listed here too.
    ReadyGun()
    {
        for (uint32_t e : {OSTRAK_EVENT_SINGLESHOT, OSTRAK_EVENT_HASSHOTOCCURED, OSTRAK_EVENT_CALCULATEDISTANTCOMBAT,
                           OSTRAK_EVENT_ISINRANGE})
            EventList.Add(e);
    }
    const char* GetClassName() const override { return "ReadyGun"; }
    void HandleEvent(OstrakComponentHost*, uint32_t e, void* data, void*) override
    {
        // Answers are written back through the event's data, not its result, so each cast must
        // match the payload type sent with that event.
        if (e == OSTRAK_EVENT_SINGLESHOT)
            *static_cast<int32_t*>(data) = 0;
        else if (e == OSTRAK_EVENT_HASSHOTOCCURED)
            static_cast<uint8_t*>(data)[0] = 1;
        else if (e == OSTRAK_EVENT_CALCULATEDISTANTCOMBAT)
            static_cast<OstrakDistantCombatQuery*>(data)->Probability = 0.5f;
        else if (e == OSTRAK_EVENT_ISINRANGE)
            static_cast<OstrakIsInRangeQuery*>(data)->InRange = true;
    }
};

struct Range
{
    OstrakItemEntityTemplate ShooterTemplate;
    OstrakGameEntityTemplate TargetTemplate;
    BehaviourTreeTemplate TreeTemplate;
    OstrakItemEntity* Shooter = nullptr;
    OstrakGameEntity* Target = nullptr;
    BehaviourTree Record;
    BehaviourTreeContext Context;
    // Also the Root of Record; kept with its own type so the benchmark can call OnStart and
    // OnUpdate directly instead of ticking the tree.
    BTTaskOstrakEntityShoot* Node = nullptr;

    Range()
    {
        gEntityManager.Init(BoundingBox4(Vector(-256, -25, -256, 1), Vector(256, 200, 256, 1)), 16.0f);
        OstrakScene::Create(NameString(), NameString());
        gOstrakItemConfig.Entries.Clear();
        for (const char* name : {"Pistol", "Ammo"})
        {
            OstrakItemElementConfig item;
            item.Name = NameString(name);
            // Far above the 1001 rounds loaded at most, so the stack limit plays no part in the
            // figures.
            item.StackSize = 1000000;
            // One round per shot makes 1000 shots use exactly the 1000 rounds that the refill
            // returns.
            item.BulletsPerShot = 1;
            gOstrakItemConfig.Entries.Add(item);
        }
        ShooterTemplate.SetName("Bench/Shooter");
        TargetTemplate.SetName("Bench/Target");
        Shooter = static_cast<OstrakItemEntity*>(
            gEntityManager.CreateEntity(&ShooterTemplate, nullptr, Matrix::ONE, 0));
        Target =
            static_cast<OstrakGameEntity*>(gEntityManager.CreateEntity(&TargetTemplate, nullptr, Matrix::ONE, 0));
        Shooter->GetHost().AddComponent(new ReadyGun());
        Shooter->GetBlackboard().GetTarget(NameString("AttackTarget"))->Target = SafePointer<Entity>(Target);
        Shooter->GetBlackboard().GetCarriedItem(NameString("CarriedItem"))->ItemConfig =
            gOstrakItemConfig.GetEntryWithName("Pistol");
        auto* tree =
            static_cast<BehaviourTreeEntity*>(gEntityManager.CreateEntity(&TreeTemplate, Shooter, Matrix::ONE, 0));
        Context.Owner = SafePointer<BehaviourTreeEntity>(tree);
        Node = new BTTaskOstrakEntityShoot();
        Record.Root = Node;
        Record.BuildContext(&Context);
    }
    ~Range()
    {
        // The context is released while the tree and shooter still exist, and the item table is
        // emptied last, after the shooter whose blackboard was given its Pistol entry.
        Record.ReleaseContext(&Context);
        OstrakScene::Destroy();
        gEntityManager.Clear();
        gOstrakItemConfig.Entries.Clear();
    }
    // Dereferences the lookup unchecked, so some container must still hold at least one "Ammo"
    // when this is called.
    OstrakInventoryContainer& Stock() { return *Shooter->GetInventoryHoldingItem(NameString("Ammo")); }
};

void BM_ShootTaskThousandShots(benchmark::State& state)
{
    Range range;
    // The extra round keeps the stock from running out: 1001 less 1000 shots leaves 1, so Stock()
    // still finds the container, and the refill brings it back to 1001.
    range.Shooter->AddItemsToContainer(NameString("Ammo"), kShots + 1);
    // Both benchmarks start from the same seed word, so repeated runs begin their draws alike.
    gRandomSeed.Words[0] = 12345;
    for (auto _ : state)
    {
        for (int i = 0; i < kShots; ++i)
        {
            // Every shot is a fresh start followed by one update, the one that fires.
            range.Node->OnStart(&range.Context, 0);
            benchmark::DoNotOptimize(range.Node->OnUpdate(&range.Context, 0));
        }
        state.PauseTiming();
        range.Stock().AddItems(NameString("Ammo"), kShots);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kShots);
}
BENCHMARK(BM_ShootTaskThousandShots);

// The same work without the task: one draw for the hit test, one removal.
void BM_PlainLoopThousandShots(benchmark::State& state)
{
    Range range;
    range.Shooter->AddItemsToContainer(NameString("Ammo"), kShots + 1);
    gRandomSeed.Words[0] = 12345;
    const NameString ammo("Ammo");
    int hits = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kShots; ++i)
        {
            // The 0.5 matches the Probability that ReadyGun reports to the task. The comparison
            // adds 0 or 1, and hits is consumed after the loop so the compiler can't discard it.
            hits += gRandomSeed.CongruentialRandom() < 0.5f;
            // Looked up again for each shot, so the search for the container is part of the
            // reference cost.
            if (OstrakInventoryContainer* stock = range.Shooter->GetInventoryHoldingItem(ammo))
                stock->RemoveItems(ammo, 1, false);
        }
        state.PauseTiming();
        range.Stock().AddItems(ammo, kShots);
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * kShots);
}
BENCHMARK(BM_PlainLoopThousandShots);
}  // namespace
