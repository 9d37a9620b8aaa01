// The child's protector decorator over 8 dwellers (no protector: the adult
// with most points is staged), beside the same event sends in a plain loop:
// the protector question, then the points of each adult, keeping the best.
// Figures per check.
#include <benchmark/benchmark.h>

#include <vector>

#include "Engine/Behaviour/BehaviourTreeEntity.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"

namespace
{
// The adults stand at x = 1 to 8. The benchmark names end in the same number and do not follow
// this constant.
const int kAdults = 8;

// The child's component: no protector, and points by the adult's place.
class ChildAnswers : public OstrakComponent
{
public:
    // Both events are subscribed to, though only one is answered. The protector question reaches
    // HandleEvent and returns with its data untouched, which leaves the sender's record without a
    // protector.
    ChildAnswers()
    {
        EventList.Add(OSTRAK_EVENT_GETCHILDPROTECTOR);
        EventList.Add(OSTRAK_EVENT_GETCHILDINTERACTIONPOINTS);
    }
    const char* GetClassName() const override { return "ChildAnswers"; }
    void HandleEvent(OstrakComponentHost*, uint32_t eventId, void* data, void*) override
    {
        if (eventId != OSTRAK_EVENT_GETCHILDINTERACTIONPOINTS)
            return;
        auto* points = static_cast<OstrakChildInteractionPoints*>(data);
        // The adults at x = 1 to 8 get 1, 2, 3, 4, 0, 1, 2 and 3 points, so the fourth is the
        // single best. The sender must have set Dweller, which is read without a check.
        points->Points = float(int(points->Dweller->GetGlobalPosition().x) % 5);
    }
};

// Fixture with a scene, one child and the adults. The entity manager comes first, then the scene,
// then the characters that are added to it. Teardown goes the other way: the scene is destroyed
// before the entities it was given are cleared.
struct Family
{
    Family()
    {
        gEntityManager.Init(BoundingBox4(Vector(-256, -25, -256, 1), Vector(256, 200, 256, 1)), 16.0f);
        OstrakScene* scene = OstrakScene::Create(NameString(), NameString());
        CharacterTemplate.SetName("Bench/Character");
        Kid = static_cast<OstrakGameEntity*>(gEntityManager.CreateEntity(&CharacterTemplate, nullptr, Matrix::ONE, 0));
        Kid->AddTag(NameString("Kid"));
        scene->AddEntity(Kid);
        // The child counts as a dweller too, so the scene has nine, and a loop over them has to
        // pass over the child.
        scene->AddDweller(Kid);
        for (int i = 0; i < kAdults; ++i)
        {
            auto* adult =
                static_cast<OstrakGameEntity*>(gEntityManager.CreateEntity(&CharacterTemplate, nullptr, Matrix::ONE, 0));
            adult->SetGlobalPosition(Vector(float(i + 1), 0.0f, 0.0f, 1.0f));
            scene->AddEntity(adult);
            scene->AddDweller(adult);
        }
        // Added last, when all adults have their places, as the points depend on where they stand.
        Kid->GetHost().AddComponent(new ChildAnswers());
    }
    ~Family()
    {
        OstrakScene::Destroy();
        gEntityManager.Clear();
    }

    OstrakGameEntityTemplate CharacterTemplate;
    BehaviourTreeTemplate TreeTemplate;
    OstrakGameEntity* Kid = nullptr;
};

void BM_ChildGetProtectorDecorator8(benchmark::State& state)
{
    Family family;
    // The tree entity is created under the child and becomes the context's owner, which is how a
    // decorator given only the context can be tied to this child.
    auto* tree = static_cast<BehaviourTreeEntity*>(
        gEntityManager.CreateEntity(&family.TreeTemplate, family.Kid, Matrix::ONE, 0));
    BehaviourTreeContext context;
    context.Owner = SafePointer<BehaviourTreeEntity>(tree);
    auto* decorator = new BTTaskOstrakEntityChildGetProtectorDecorator();
    decorator->GetDwellerWithMostPoints = true;
    BehaviourTree record;
    record.Root = decorator;
    // The context must be built before the first check and released after the last. The family is
    // declared first and therefore destroyed last, so the tree entity still exists at the release.
    record.BuildContext(&context);
    // One check before timing makes sure that the full search is measured. If it fails,
    // SkipWithError marks the run as failed and the timed loop is not entered.
    if (decorator->OnCheckCondition(&context, 0) != BEHAVIOUR_SUCCESS)
        state.SkipWithError("no adult is staged");
    for (auto _ : state)
        benchmark::DoNotOptimize(decorator->OnCheckCondition(&context, 0));
    record.ReleaseContext(&context);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChildGetProtectorDecorator8);

void BM_ChildPointsEventLoop8(benchmark::State& state)
{
    Family family;
    OstrakComponentHost& host = family.Kid->GetHost();
    for (auto _ : state)
    {
        OstrakChildProtectorInfo protector;
        host.SendEvent(OSTRAK_EVENT_GETCHILDPROTECTOR, &protector, true);
        Entity* best = protector.Protector;
        // Starting below zero lets an adult with 0 points be chosen when nobody has more.
        float most = -1.0f;
        // With a protector named, the loop ends at once and best remains that protector; the
        // points are only asked for when there is none.
        for (int i = 0; i < gOstrakScene->GetDwellerCount() && !protector.Protector; ++i)
        {
            OstrakGameEntity* adult = gOstrakScene->GetDweller(i);
            if (!adult || adult == family.Kid)
                continue;
            OstrakChildInteractionPoints points;
            points.Dweller = adult;
            host.SendEvent(OSTRAK_EVENT_GETCHILDINTERACTIONPOINTS, &points, true);
            // Strictly more, so the first of several equal adults stays. Here best changes four
            // times, up to the adult with 4 points, and the remaining four leave it alone.
            if (points.Points > most)
            {
                most = points.Points;
                best = adult;
            }
        }
        benchmark::DoNotOptimize(best);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChildPointsEventLoop8);
}  // namespace
