// One evaluation of 40 condition decorators of mixed kinds on a dweller (tag
// checks, parameter levels, distances to the target, cooldowns and movement
// questions sent to its components) beside a hand-written loop of the same
// blackboard reads and event sends; the blackboard dump over 40 values
// beside the same snprintf calls in a plain loop. Standard error goes to
// /dev/null while the dump runs. Figures per evaluation and per dump.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "Engine/Behaviour/BehaviourTreeComposites.h"
#include "Engine/Behaviour/BehaviourTreeEntity.h"
#include "Engine/Framework/Game.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakComponentBase.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"

namespace
{
// MakeDecorator has one branch for each of these kinds, the last being its default. A sixth kind
// needs a case of its own, or it would repeat the movement question.
const int kKinds = 5;
const int kEach = 8;  // 40 decorators
const int kValues = 40;

class Standing : public OstrakComponent
{
public:
    Standing() { EventList.Add(OSTRAK_EVENT_ISDURINGMOVEMENT); }
    void HandleEvent(OstrakComponentHost*, uint32_t, void*, void* result) override
    {
        // The answer goes back through the result pointer, not through data, and a sender may pass
        // none. Moving = 0 reports that the dweller stands still.
        if (result)
            static_cast<IsDuringMovementAnswer*>(result)->Moving = 0;
    }
};

// A dweller with a target four units away, tags, a hunger level and a
// component answering the movement question.
struct Dweller
{
    OstrakItemEntityTemplate Template;
    BehaviourTreeTemplate TreeTemplate;
    OstrakItemEntity* Me = nullptr;
    OstrakItemEntity* Target = nullptr;
    BehaviourTreeContext Context;
    BehaviourTree Record;

    Dweller()
    {
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
        Template.SetName("Bench/Dweller");
        Me = Make(0.0f);
        Target = Make(4.0f);
        Me->GetHost().AddComponent(new Standing());
        // There is no "Sleeping" tag, so the tag checks for it fail while those for "Hungry" pass.
        for (const char* tag : {"Dweller", "Hungry", "Tired"})
            Me->AddTag(NameString(tag));
        Me->SetParameterValue(NameString("Hungry"), 2, 55.0f);
        // The distance questions are about this entry. The hand-written loop looks it up by the
        // same name, so the two have to change together.
        Me->GetBlackboard().GetTarget(NameString("ConditionAttackTarget"))->Target = SafePointer<Entity>(Target);
        auto* tree = static_cast<BehaviourTreeEntity*>(gEntityManager.CreateEntity(&TreeTemplate, Me, Matrix::ONE, 0));
        Context.Owner = SafePointer<BehaviourTreeEntity>(tree);
    }
    ~Dweller()
    {
        // Only the decorator benchmark sets a Root; in the others there is nothing to release. The
        // release comes before the entities are cleared, while the tree entity that owns the
        // context still exists.
        if (Record.Root)
            Record.ReleaseContext(&Context);
        gEntityManager.Clear();
    }
    OstrakItemEntity* Make(float x)
    {
        auto* e = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, 0));
        e->SetGlobalPosition(Vector(x, 0.0f, 0.0f, 1.0f));
        return e;
    }
};

// Makes a new decorator of the given kind; i varies its settings, so that decorators of one kind
// can answer differently. The caller hangs the result into the tree.
BTTaskDecoratorBase* MakeDecorator(int kind, int i)
{
    switch (kind)
    {
    case 0:
    {
        auto* d = new BTTaskOstrakEntityCheckTagDecorator();
        d->Tag = NameString(i % 2 ? "Hungry" : "Sleeping");
        return d;
    }
    case 1:
    {
        auto* d = new BTTaskOstrakEntityCheckParameterLevelDecorator();
        d->Parameter = NameString("Hungry");
        d->Level = i % 4;
        d->Relation = 4;
        return d;
    }
    case 2:
    {
        auto* d = new BTTaskOstrakEntityCheckDistanceToTargetDecorator();
        // The limits run from 1 to 8 around a target 4 away, so some lie below the real distance
        // and some above.
        d->Distance = float(i + 1);
        return d;
    }
    case 3:
    {
        auto* d = new BTTaskOstrakCooldownDecorator();
        d->CooldownTime = float(i);
        return d;
    }
    default:
        return new BTTaskOstrakEntityIsDuringMovementDecorator();
    }
}

void BM_FortyConditionDecorators(benchmark::State& state)
{
    Dweller scene;
    auto* root = new BTTaskSequence();
    std::vector<BTTaskDecoratorBase*> decorators;
    for (int kind = 0; kind < kKinds; ++kind)
        for (int i = 0; i < kEach; ++i)
        {
            BTTaskDecoratorBase* d = MakeDecorator(kind, i);
            // Each decorator gets an action as its child and all forty hang under one root, so a
            // single BuildContext call on the record serves the whole tree.
            d->AddChild(new BTTaskAction());
            root->AddChild(d);
            decorators.push_back(d);
        }
    scene.Record.Root = root;
    scene.Record.BuildContext(&scene.Context);
    for (auto _ : state)
    {
        int passing = 0;
        // The conditions are called directly and the sequence is not run, since a sequence stops
        // at its first failing child. This way all forty are evaluated whatever the earlier ones
        // answered.
        for (BTTaskDecoratorBase* d : decorators)
            passing += d->CheckCondition(&scene.Context, 0) == BEHAVIOUR_SUCCESS;
        benchmark::DoNotOptimize(passing);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FortyConditionDecorators);

// The same questions written out: the tag lists, the parameter's level, the
// target's distance in x and z, the cooldowns' clock and the movement
// question through the host.
void BM_HandWrittenFortyConditions(benchmark::State& state)
{
    Dweller scene;
    AIBlackboard& board = scene.Me->GetBlackboard();
    const NameString hungry("Hungry"), sleeping("Sleeping"), target("ConditionAttackTarget");
    // Read once before timing, so that each round pays for one clock read and one subtraction per
    // cooldown.
    const Time start = gGame.GameplayTimer.GetGameTime();
    for (auto _ : state)
    {
        int passing = 0;
        // Odd i asks for "Hungry" and even i for "Sleeping", so four of the eight pass.
        for (int i = 0; i < kEach; ++i)
            passing += scene.Me->HasTagName(i % 2 ? hungry : sleeping);
        for (int i = 0; i < kEach; ++i)
        {
            int32_t level = 0;
            scene.Me->GetParameterValue(hungry, &level);
            // The dweller's level is 2, so thresholds 0, 1 and 2 pass and 3 fails: six of the
            // eight.
            passing += level >= i % 4;
        }
        for (int i = 0; i < kEach; ++i)
        {
            // The target is looked up again for every question, because that blackboard read is
            // part of the work being compared.
            Entity* other = board.GetTarget(target)->Target.Get();
            const Vector a = scene.Me->GetGlobalPosition(), b = other->GetGlobalPosition();
            const float limit = float(i + 1);
            // Comparing squares avoids the square root. The distance is 4, so limit 4 gives 16 <
            // 16 and fails, while limits 5 to 8 pass.
            passing += (a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z) < limit * limit;
        }
        for (int i = 0; i < kEach; ++i)
            passing += (gGame.GameplayTimer.GetGameTime() - start).ToSeconds() >= 0.0f;
        for (int i = 0; i < kEach; ++i)
            passing += !scene.Me->IsDuringMovement();
        benchmark::DoNotOptimize(passing);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HandWrittenFortyConditions);

// Standard error to /dev/null for the life of the object.
struct QuietStandardError
{
    // Stays -1 if dup fails, and the destructor then has nothing to restore.
    int Saved = -1;
    QuietStandardError()
    {
        // Text still in the buffer has to reach the real standard error before the descriptor is
        // switched.
        std::fflush(stderr);
        Saved = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
        {
            // After dup2 standard error has its own reference to /dev/null, so the first
            // descriptor can be closed. If the open failed, output simply goes on to where it went
            // before.
            dup2(null, STDERR_FILENO);
            close(null);
        }
    }
    ~QuietStandardError()
    {
        // Flushed while the descriptor still points to /dev/null; otherwise buffered dump text
        // would appear on the restored standard error.
        std::fflush(stderr);
        if (Saved >= 0)
        {
            dup2(Saved, STDERR_FILENO);
            close(Saved);
        }
    }
};

void BM_BlackboardDumpOfFortyValues(benchmark::State& state)
{
    Dweller scene;
    // The task is a local object called directly and is not put into scene.Record, so the fixture
    // has no tree to release afterwards.
    BTTaskOstrakEpicBlackboardDump dump;
    // The other sections are switched off, so that only the forty variables listed below are
    // dumped.
    dump.DumpAttackTarget = dump.DumpGotoDestination = dump.DumpRememberedEnemies = dump.DumpTags = false;
    for (int i = 0; i < kValues; ++i)
    {
        char name[16];
        // Gives Value00 to Value39, seven characters and the terminator, which fits the buffer.
        // The same name is listed for the dump and used as the blackboard key, so each variable
        // has a text to print.
        std::snprintf(name, sizeof name, "Value%02d", i);
        dump.DumpVariables.Add(NameString(name));
        *scene.Me->GetBlackboard().GetNameString(NameString(name)) = NameString("some remembered text");
    }
    // Declared after the scene and so destroyed before it, which brings standard error back before
    // the scene is torn down and before the function returns.
    QuietStandardError quiet;
    for (auto _ : state)
        benchmark::DoNotOptimize(dump.OnStart(&scene.Context, 0));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BlackboardDumpOfFortyValues);

void BM_SnprintfFortyValues(benchmark::State& state)
{
    // The names are made ahead of the timing, so the loop measures formatting alone, with no
    // blackboard lookup and no output.
    std::vector<NameString> names;
    for (int i = 0; i < kValues; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof name, "Value%02d", i);
        names.push_back(NameString(name));
    }
    const NameString text("some remembered text");
    char line[1024];
    for (auto _ : state)
        for (const NameString& name : names)
        {
            // Each call overwrites the same buffer, so DoNotOptimize after it is needed to keep
            // every one of the forty.
            std::snprintf(line, sizeof line, "EPICDUMP: Value of %s is %s", name.GetTextSafe(), text.GetTextSafe());
            benchmark::DoNotOptimize(line);
        }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SnprintfFortyValues);
}  // namespace
