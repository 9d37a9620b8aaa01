// What a scene switch costs the entity states: SaveEntityStates (measure
// then write every savable entity and its state-keeping components) and
// RestoreEntities (match by GUID and template, read every record back) over
// 1000 game entities, beside memcpy of the same bytes and beside creating
// the same 1000 entities from their template alone. Figures in bytes of
// stored state per second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/TemplateManager.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakGameEntityTemplate.h"
#include "Ostrak/Flow/OstrakGlobalState.h"

namespace
{
// Times a save and restore of 1000 entity states against two references. Each benchmark builds its
// own SavableScene, saves once before the loop, and has StoredBytes turn that save into the byte
// count its throughput is reported in. Because all three divide the same kind of total, their
// rates compare directly, even though the creation benchmark moves no stored bytes at all. The
// entity manager, template manager and global state are shared globals, so the scene must register
// its template on entry and take it out again on exit.
constexpr int ENTITY_COUNT = 1000;

struct SavableScene
{
    OstrakGameEntityTemplate Template;
    EntityTemplateStub Stub;

    SavableScene()
    {
        // The bounds hold the whole grid laid out below, which runs from (0, 0, 0) to (99, 0, 9).
        gEntityManager.Init(BoundingBox4(Vector(-2000, -25, -2000, 1), Vector(2000, 200, 2000, 1)), 100.0f);
        Template.SetName("Bench/Savable");
        Template.Savable = true;
        Template.GUID.Generate();
        Stub.GUID = Template.GUID;
        Stub.Template = &Template;
        // The template is local to the benchmark, so it is published through a stub under the GUID
        // generated above. CreateEntityInGame is given only that GUID.
        gTemplateManager.AddStubToGUIDIndex(&Stub);
        for (int i = 0; i < ENTITY_COUNT; ++i)
        {
            Entity* e = gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, 0);
            // Rows of 100 at unit spacing: entity 257 lands at x = 57, z = 2, so no two entities
            // share a position.
            e->SetGlobalPosition(Vector(float(i % 100), 0.0f, float(i / 100), 1.0f));
            e->GenerateGUID();
        }
    }
    ~SavableScene()
    {
        // Entities go while Template, a member that outlives this body, still exists. The index
        // must then let go of Stub before Stub is destroyed.
        gEntityManager.Clear();
        gTemplateManager.RemoveStubFromGUIDIndex(&Stub);
        Stub.Template = nullptr;
    }
};

int64_t StoredBytes(const OstrakGameStateEntityContainer& container)
{
    int64_t bytes = 0;
    for (const OstrakGameStateEntityState& record : container.Entitites)
    {
        // Only state payloads are counted; GUIDs and the records' own overhead stay out of the
        // total.
        bytes += record.StateData.Size();
        for (const OstrakGameStateCompomenetState& component : record.ComponentData)
            bytes += component.StateData.Size();
    }
    return bytes;
}

void BM_SaveAndRestoreEntityStates(benchmark::State& bench)
{
    SavableScene scene;
    OstrakGameStateEntityContainer container;
    gOstrakGlobalState.SaveEntityStates(container);
    const int64_t bytes = StoredBytes(container);
    for (auto _ : bench)
    {
        gOstrakGlobalState.SaveEntityStates(container);
        gOstrakGlobalState.RestoreEntities(container);
    }
    bench.SetBytesProcessed(bench.iterations() * bytes);
    bench.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_SaveAndRestoreEntityStates)->Unit(benchmark::kMillisecond);

void BM_SaveAndRestoreEntityStates_Memcpy_Reference(benchmark::State& bench)
{
    SavableScene scene;
    OstrakGameStateEntityContainer container;
    gOstrakGlobalState.SaveEntityStates(container);
    const int64_t bytes = StoredBytes(container);
    std::vector<char> source(size_t(bytes), 'x');
    std::vector<char> target(size_t(bytes));
    for (auto _ : bench)
    {
        // There and back, as a save and a restore.
        std::memcpy(target.data(), source.data(), size_t(bytes));
        benchmark::ClobberMemory();
        std::memcpy(source.data(), target.data(), size_t(bytes));
        benchmark::ClobberMemory();
    }
    bench.SetBytesProcessed(bench.iterations() * bytes);
}
BENCHMARK(BM_SaveAndRestoreEntityStates_Memcpy_Reference);

void BM_CreateEntitiesFromTemplate_Reference(benchmark::State& bench)
{
    SavableScene scene;
    OstrakGameStateEntityContainer container;
    gOstrakGlobalState.SaveEntityStates(container);
    const int64_t bytes = StoredBytes(container);
    std::vector<Entity*> made(ENTITY_COUNT);
    for (auto _ : bench)
    {
        for (int i = 0; i < ENTITY_COUNT; ++i)
            made[size_t(i)] = gEntityManager.CreateEntityInGame(scene.Template.GUID, nullptr, Matrix::ONE, 2);
        // Destruction is kept off the clock, and it returns the scene to its first 1000 entities,
        // so every pass creates into an equally full manager.
        bench.PauseTiming();
        for (Entity* e : made)
            gEntityManager.DestroyEntity(e);
        bench.ResumeTiming();
    }
    bench.SetBytesProcessed(bench.iterations() * bytes);
}
BENCHMARK(BM_CreateEntitiesFromTemplate_Reference)->Unit(benchmark::kMillisecond);
}  // namespace
