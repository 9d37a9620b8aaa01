// Typed AI blackboard lookups over 40 names beside std::unordered_map keyed
// by std::string; one tick of a dweller's tree (a sensor branch that looks
// over 32 seen targets and refuses, then the move-order decorator running
// its go-to, which asks the movement component whether the walk goes on)
// beside a hand-written loop doing the same tests. Figures per lookup and
// per tick (items processed).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Engine/Behaviour/BehaviourTreeComposites.h"
#include "Engine/Behaviour/BehaviourTreeEntity.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakComponentBase.h"
#include "Ostrak/Tasks/MovementRequest.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"

namespace
{
// One iteration looks up all 40 names, so the item count is multiplied by this to give a time per
// lookup.
const int kNames = 40;
const int kSeen = 32;

// Gives "Value00" to "Value39". The two digits keep all names at seven characters, and both lookup
// benchmarks use this one list, so they search for the same keys.
std::vector<std::string> Names()
{
    std::vector<std::string> names;
    for (int i = 0; i < kNames; ++i)
    {
        char text[32];
        std::snprintf(text, sizeof text, "Value%02d", i);
        names.push_back(text);
    }
    return names;
}

void BM_BlackboardTypedLookup(benchmark::State& state)
{
    AIBlackboard board;
    std::vector<NameString> names;
    // The NameStrings are made here, before timing, so turning text into a name is not part of the
    // measured lookup.
    for (const std::string& text : Names())
        names.push_back(NameString(text.c_str()));
    // Asks for each name once beforehand, so whatever a first request costs stays out of the
    // figures.
    for (const NameString& name : names)
        board.GetTarget(name);
    for (auto _ : state)
        for (const NameString& name : names)
            benchmark::DoNotOptimize(board.GetTarget(name));
    state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_BlackboardTypedLookup);

void BM_UnorderedMapLookupBlackboardNames(benchmark::State& state)
{
    std::unordered_map<std::string, std::unique_ptr<AITarget>> board;
    const std::vector<std::string> names = Names();
    for (const std::string& name : names)
        board[name].reset(new AITarget());
    // Each find hashes and compares a std::string. The result is used without a test against
    // end(), which holds only because the loop above put in every one of these names.
    for (auto _ : state)
        for (const std::string& name : names)
            benchmark::DoNotOptimize(board.find(name)->second.get());
    state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_UnorderedMapLookupBlackboardNames);

// The movement component's answer while a walk goes on.
class Walking : public OstrakComponent
{
public:
    // HandleEvent takes any event it gets for this query and does not read the id, so the list
    // must stay at this one entry unless a branch is added.
    Walking() { EventList.Add(OSTRAK_EVENT_ISDURINGMOVEMENT); }
    void HandleEvent(OstrakComponentHost*, uint32_t, void*, void* result) override
    {
        // The caller may pass no place for the answer. Moving is set and not cleared anywhere
        // here, so the walk does not end and the ticks stay alike.
        if (result)
            static_cast<IsDuringMovementAnswer*>(result)->Moving = 1;
    }
};

// A dweller walking an order, with 32 seen targets none of which is an enemy.
struct WalkingDweller
{
    OstrakGameEntityTemplate Template;
    BehaviourTreeTemplate TreeTemplate;
    OstrakGameEntity* Dweller = nullptr;
    std::vector<OstrakGameEntity*> Seen;

    // Init comes before the first Make, which creates entities in the manager. The dweller stands
    // at x = 0 and the seen targets at x = 1 to 32.
    WalkingDweller()
    {
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
        Template.SetName("Bench/Dweller");
        Dweller = Make(0.0f);
        Dweller->GetHost().AddComponent(new Walking());
        AISightTargetList* seen = Dweller->GetBlackboard().GetSightTargets(NameString("SightTargets"));
        for (int i = 0; i < kSeen; ++i)
        {
            OstrakGameEntity* other = Make(float(i + 1));
            // Both benchmarks look for "Enemy", so this tag makes all 32 targets fail: the whole
            // list is gone through and the order branch gets its turn.
            other->AddTag(NameString("Friend"));
            Seen.push_back(other);
            AISightTarget element;
            element.Target = SafePointer<Entity>(other);
            seen->Add(element);
        }
        MovementRequest* order = Dweller->GetBlackboard().GetMovementRequest(NameString("ForcedDestination"));
        order->Destination.LoadTranslation(Vector(20.0f, 0.0f, 0.0f, 1.0f));
        // The hand-written tick compares this counter with its lastOrder, also 1; if they
        // differed, it would stop before the movement query.
        order->RequestCounter = 1;
    }
    // Runs before the members are destroyed, so the entities go while their templates still exist.
    ~WalkingDweller() { gEntityManager.Clear(); }
    OstrakGameEntity* Make(float x)
    {
        auto* e = static_cast<OstrakGameEntity*>(gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, 0));
        e->SetGlobalPosition(Vector(x, 0.0f, 0.0f, 1.0f));
        return e;
    }
};

void BM_DwellerTreeTick(benchmark::State& state)
{
    WalkingDweller scene;
    auto* tree = static_cast<BehaviourTreeEntity*>(
        gEntityManager.CreateEntity(&scene.TreeTemplate, scene.Dweller, Matrix::ONE, 0));
    BehaviourTreeContext context;
    context.Owner = SafePointer<BehaviourTreeEntity>(tree);
    // Children are tried in the order they were added, so the sensor has to come before the
    // orders. It needs one visible enemy and finds none, which passes control to the second
    // branch.
    auto* root = new BTTaskPrioritySelector();
    auto* sensor = new BTTaskOstrakEntitySensorConditionDecorator();
    sensor->AtLeastVisibleEnemies = 1;
    sensor->SaveLastSightedPos = true;
    sensor->IgnoreCovers = true;
    sensor->TargetTag = NameString("Enemy");
    sensor->AddChild(new BTTaskOstrakEntityGoTo());
    auto* orders = new BTTaskOstrakDwellerIsForcedGoToDestinationPresentDecorator();
    auto* goTo = new BTTaskOstrakEntityGoTo();
    goTo->InheritAllGoToData = true;
    orders->AddChild(goTo);
    root->AddChild(sensor);
    root->AddChild(orders);
    BehaviourTree record;
    record.Root = root;
    // The context is built once the tree is complete and the owner set, because it is built for
    // the nodes that hang under Root at this moment.
    record.BuildContext(&context);
    // The first tick, which starts the go-to, is kept out of the timing; the loop measures ticks
    // of a walk already going on. On an error the loop is skipped but the context is still
    // released.
    if (record.Tick(&context) != BEHAVIOUR_RUNNING)
        state.SkipWithError("the order branch does not run");
    for (auto _ : state)
        benchmark::DoNotOptimize(record.Tick(&context));
    // Released while the tree entity that owns the context still exists; the scene's destructor
    // clears the entities afterwards.
    record.ReleaseContext(&context);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DwellerTreeTick);

// The same tests written out: each seen target's liveness, tag and distance,
// the order's counter, then the movement query through the host.
void BM_HandWrittenDwellerTick(benchmark::State& state)
{
    WalkingDweller scene;
    AIBlackboard& board = scene.Dweller->GetBlackboard();
    const NameString enemy("Enemy");
    const NameString sightName("SightTargets");
    const NameString orderName("ForcedDestination");
    const uint32_t lastOrder = 1;
    for (auto _ : state)
    {
        int passing = 0;
        const Vector here = scene.Dweller->GetGlobalPosition();
        for (const AISightTarget& element : *board.GetSightTargets(sightName))
        {
            Entity* seen = element.Target.Get();
            // The null test has to come first, since the cast result is used at once. In this
            // scene all 32 targets leave here for want of the tag, so the distance below is not
            // computed.
            if (!seen || element.Lost || !static_cast<OstrakGameEntity*>(seen)->HasTagName(enemy))
                continue;
            const Vector there = seen->GetGlobalPosition();
            // The comparison gives 0 or 1, so passing counts the targets that got this far.
            passing += (there.x - here.x) * (there.x - here.x) >= 0.0f;
        }
        // The tests stop at the first failure, with the movement query last. Here passing is 0 and
        // the counter matches, so the query goes through the host on each iteration.
        bool running = passing == 0 && board.GetMovementRequest(orderName)->RequestCounter == lastOrder &&
                       scene.Dweller->IsDuringMovement();
        benchmark::DoNotOptimize(running);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HandWrittenDwellerTick);
}  // namespace
