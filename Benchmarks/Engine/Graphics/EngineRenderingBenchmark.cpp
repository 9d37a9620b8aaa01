// Releasing and restoring the rendering resources of 10 000 entities with
// contexts (no render thread: each context's release applies at once),
// beside a plain loop that deletes and creates the same contexts. Figures
// per entity (items processed).
#include <benchmark/benchmark.h>

#include <vector>

#include "Core/Matrix.h"
#include "Engine/Graphics/EngineRendering.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityRenderingContext.h"
#include "Engine/Scene/EntityTemplate.h"

namespace
{
const int Entities = 10000;

class ContextEntity : public Entity
{
public:
    EntityRenderingContext* CreateRenderingContext() override { return new EntityRenderingContext(); }
};

class ContextTemplate : public EntityTemplate
{
public:
    Entity* CreateEntity() override { return new ContextEntity(); }
};

// A scene of entities spread over the world, each with its context.
struct Scene
{
    ContextTemplate Template;
    std::vector<Entity*> Made;
    Scene()
    {
        Template.SetName("props/Lamp");
        gEntityManager.Init(BoundingBox4(Vector(-1000, -25, -1000, 1), Vector(1000, 200, 1000, 1)), 40.0f);
        for (int i = 0; i < Entities; ++i)
        {
            Matrix m;
            m.LoadTranslationXYZ(float((i * 37) % 1900 - 950), 0.0f, float((i * 53) % 1900 - 950));
            Entity* entity = gEntityManager.CreateEntity(&Template, nullptr, m, 0);
            if (!entity->GetRenderingContext())
                entity->RecreateRenderingContext(true);
            Made.push_back(entity);
        }
    }
    ~Scene() { gEntityManager.Clear(); }
};

void BM_EngineRenderingReleaseRestore(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
    {
        EngineRendering::ReleaseRenderingResources();
        EngineRendering::RestoreRenderingResources();
    }
    state.SetItemsProcessed(state.iterations() * Entities);
}
BENCHMARK(BM_EngineRenderingReleaseRestore)->Unit(benchmark::kMicrosecond);

void BM_ContextsDeleteCreatePlainLoopReference(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
    {
        for (Entity* entity : scene.Made)
            entity->DeleteRenderingContext();
        for (Entity* entity : scene.Made)
            entity->RecreateRenderingContext(true);
    }
    state.SetItemsProcessed(state.iterations() * Entities);
}
BENCHMARK(BM_ContextsDeleteCreatePlainLoopReference)->Unit(benchmark::kMicrosecond);
}  // namespace
