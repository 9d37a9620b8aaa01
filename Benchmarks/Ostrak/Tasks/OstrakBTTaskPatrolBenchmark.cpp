// One tick of the bandit's tree on a patrolling enemy: the sight branch
// looks over 32 seen targets, none of them a grown dweller, and refuses; the
// patrol branch chooses the next node of a three-node path, sends the walk
// there and polls the movement component, whose walks last four polls.
// Beside it a hand-written loop making the same tests and event sends.
// Figures per tick (items processed).
#include <benchmark/benchmark.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "Engine/Behaviour/BehaviourTreeComposites.h"
#include "Engine/Behaviour/BehaviourTreeEntity.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakComponentBase.h"
#include "Ostrak/Entities/OstrakEnemyEntity.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakFlagEntity.h"
#include "Ostrak/Tasks/MovementRequest.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"

namespace
{
const int kSeen = 32;
const int kPollsPerWalk = 4;

// The movement component: every walk finds its path and lasts a few polls.
class Walks : public OstrakComponent
{
public:
    Walks()
    {
        EventList.Add(OSTRAK_EVENT_GOTOCELL);
        EventList.Add(OSTRAK_EVENT_ISDURINGMOVEMENT);
    }
    void HandleEvent(OstrakComponentHost*, uint32_t eventId, void* data, void* result) override
    {
        if (eventId == OSTRAK_EVENT_GOTOCELL)
        {
            static_cast<MovementRequest*>(data)->PathFound = 1;
            Left = kPollsPerWalk;
            ++Walked;
        }
        else if (result)
            static_cast<IsDuringMovementAnswer*>(result)->Moving = --Left > 0;
    }
    int Left = 0;
    int Walked = 0;
};

// An enemy on a yard path of three nodes, seeing 32 figures that are not
// grown dwellers.
struct PatrollingBandit
{
    OstrakEnemyEntityTemplate EnemyTemplate;
    OstrakGameEntityTemplate FigureTemplate;
    OstrakFlagTemplate FlagTemplate;
    BehaviourTreeTemplate TreeTemplate;
    OstrakEnemyEntity* Bandit = nullptr;
    Walks* Movement = new Walks();

    PatrollingBandit()
    {
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
        EnemyTemplate.SetName("Bench/Bandit");
        FigureTemplate.SetName("Bench/Figure");
        FlagTemplate.SetName("Bench/Node");
        Bandit = static_cast<OstrakEnemyEntity*>(gEntityManager.CreateEntity(&EnemyTemplate, nullptr, Matrix::ONE, 0));
        Bandit->SetGlobalPosition(Vector(1.0f, 0.0f, 0.0f, 1.0f));
        Bandit->GetHost().AddComponent(Movement);
        EnemyPatrolPath path;
        path.PathName = NameString("Yard");
        int i = 0;
        for (float x : {0.0f, 6.0f, 12.0f})
        {
            Entity* flag = gEntityManager.CreateEntity(&FlagTemplate, nullptr, Matrix::ONE, 0);
            flag->SetName(("Node" + std::to_string(i++)).c_str());
            flag->SetGlobalPosition(Vector(x, 0.0f, 0.0f, 1.0f));
            PatrolPathNodeEntry entry;
            entry.NodeName = flag->GetName();
            entry.Node = SafePointer<Entity>(flag);
            path.PatrolPathNodeNames.Add(entry);
        }
        Bandit->PatrolPaths.Add(path);
        Bandit->GetBlackboard().GetPatrolPath(NameString("CurrentPatrolPath"))->Name = NameString("Yard");
        AISightTargetList* seen = Bandit->GetBlackboard().GetSightTargets(NameString("SightTargets"));
        for (int k = 0; k < kSeen; ++k)
        {
            auto* figure =
                static_cast<OstrakGameEntity*>(gEntityManager.CreateEntity(&FigureTemplate, nullptr, Matrix::ONE, 0));
            figure->SetGlobalPosition(Vector(float(k % 8), 0.0f, float(k / 8), 1.0f));
            figure->AddTag(NameString(k % 2 ? "Child" : "Dog"));
            AISightTarget element;
            element.Target = SafePointer<Entity>(figure);
            seen->Add(element);
        }
    }
    ~PatrollingBandit() { gEntityManager.Clear(); }
};

// Whether a run long enough for two walks made them.
bool WalkedOn(const benchmark::State& state, const Walks& movement)
{
    return state.iterations() < 3 * kPollsPerWalk || movement.Walked >= 2;
}

void BM_BanditTreeTick(benchmark::State& state)
{
    PatrollingBandit scene;
    auto* tree = static_cast<BehaviourTreeEntity*>(
        gEntityManager.CreateEntity(&scene.TreeTemplate, scene.Bandit, Matrix::ONE, 0));
    BehaviourTreeContext context;
    context.Owner = SafePointer<BehaviourTreeEntity>(tree);
    auto* root = new BTTaskPrioritySelector();
    auto* sensor = new BTTaskOstrakEntitySensorConditionDecorator();
    sensor->AtLeastVisibleEnemies = 1;
    sensor->MaxDistToVisibleEnemies = 8.0f;
    sensor->SaveLastSightedPos = true;
    sensor->IgnoreCovers = true;
    sensor->TargetTag = NameString("Adult");
    sensor->BreakOnTargetOutOfRange = true;
    sensor->FilterOutDeadBodies = true;
    sensor->AddChild(new BTTaskOstrakEntityChaseTarget());
    auto* patrol = new BTTaskSequence();
    patrol->AddChild(new BTTaskOstrakEntityEnemyChoosePatrolNode());
    patrol->AddChild(new BTTaskOstrakEntityGoTo());
    root->AddChild(sensor);
    root->AddChild(patrol);
    BehaviourTree record;
    record.Root = root;
    record.BuildContext(&context);
    for (auto _ : state)
        benchmark::DoNotOptimize(record.Tick(&context));
    if (!WalkedOn(state, *scene.Movement))
        state.SkipWithError("the patrol did not walk from node to node");
    record.ReleaseContext(&context);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BanditTreeTick);

// The same work written out: each seen target's liveness, death, tag and
// distance; on a finished walk the next node in turn, its position as the
// walk's destination and the walk's event; then the movement poll, on every
// tick of a walk (a walk of four polls takes four ticks, as in the tree).
void BM_HandWrittenBanditTick(benchmark::State& state)
{
    PatrollingBandit scene;
    OstrakEnemyEntity* bandit = scene.Bandit;
    AIBlackboard& board = bandit->GetBlackboard();
    const NameString adult("Adult"), sightName("SightTargets"), destinationName("GoToDestination");
    const EnemyPatrolPath& path = bandit->PatrolPaths[0];
    int node = -1;
    bool walking = false;
    for (auto _ : state)
    {
        int passing = 0;
        const Vector here = bandit->GetGlobalPosition();
        for (const AISightTarget& element : *board.GetSightTargets(sightName))
        {
            auto* seen = static_cast<OstrakGameEntity*>(element.Target.Get());
            if (!seen || seen->IsDead() || !seen->HasTagName(adult))
                continue;
            const Vector there = seen->GetGlobalPosition();
            passing += (there.x - here.x) * (there.x - here.x) + (there.z - here.z) * (there.z - here.z) <= 64.0f;
        }
        if (passing == 0 && !walking)
        {
            node = (node + 1) % path.PatrolPathNodeNames.Size();
            AIDestination* destination = board.GetDestination(destinationName);
            destination->Transform.v[3] = path.PatrolPathNodeNames[node].Node.Get()->GetGlobalPosition();
            MovementRequest request;
            request.Destination = destination->Transform;
            bandit->GetHost().SendEvent(OSTRAK_EVENT_GOTOCELL, &request, true);
            walking = true;
        }
        // The walk is polled on the tick that sends it too, as the tree's
        // walk task does.
        if (walking)
            walking = bandit->IsDuringMovement();
        benchmark::DoNotOptimize(walking);
    }
    if (!WalkedOn(state, *scene.Movement))
        state.SkipWithError("the loop did not walk from node to node");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HandWrittenBanditTick);
}  // namespace
