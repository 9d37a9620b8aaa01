// Patrol-path resolution of 200 enemies with four paths each over 50 graphs
// of four game flags (graph by name, then each named node among the graph's
// children), beside a plain scan of the live entities comparing the same
// names.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Entities/OstrakEnemyEntity.h"
#include "Ostrak/Entities/OstrakFlagEntity.h"

namespace
{
// Builds a scene in the global entity manager and times two ways of turning the names in each
// enemy's patrol paths into entities. The constructor creates the graphs with their child nodes
// first, then the enemies, whose paths are filled with names alone. One benchmark calls
// OnAfterSceneInit on each enemy, the other does the lookups with strcmp. Both scenes use the one
// gEntityManager, set up in the constructor and cleared in the destructor, so two scenes must not
// be alive together.
struct PatrolScene
{
    EntityTemplate Plain;
    OstrakFlagTemplate Flags;
    OstrakEnemyEntityTemplate Enemies;
    std::vector<OstrakEnemyEntity*> Guards;

    PatrolScene()
    {
        gEntityManager.Init(BoundingBox4(Vector(-500, -25, -500, 1), Vector(500, 200, 500, 1)), 50.0f);
        for (int g = 0; g < 50; ++g)
        {
            // Node0 to Node3 repeat under every graph, so a node name picks out one entity only
            // among the children of its own graph.
            Entity* graph = gEntityManager.CreateEntity(&Plain, nullptr, Matrix::ONE, 0);
            graph->SetName(("Graph" + std::to_string(g)).c_str());
            for (int n = 0; n < 4; ++n)
                gEntityManager.CreateEntity(&Flags, graph, Matrix::ONE, 0)->SetName(("Node" + std::to_string(n)).c_str());
        }
        for (int e = 0; e < 200; ++e)
        {
            auto* enemy = static_cast<OstrakEnemyEntity*>(gEntityManager.CreateEntity(&Enemies, nullptr, Matrix::ONE, 0));
            enemy->SetName(("Enemy" + std::to_string(e)).c_str());
            for (int p = 0; p < 4; ++p)
            {
                EnemyPatrolPath path;
                path.PathName = NameString(("Path" + std::to_string(p)).c_str());
                // The step of 13 gives an enemy four different graphs: enemy 45 gets Graph45,
                // Graph8, Graph21 and Graph34.
                path.PatrolGraphName = NameString(("Graph" + std::to_string((e + 13 * p) % 50)).c_str());
                for (int n = 0; n < 4; ++n)
                {
                    PatrolPathNodeEntry node;
                    // Each path starts one node later and wraps round: path 1 lists Node1, Node2,
                    // Node3, Node0.
                    node.NodeName = NameString(("Node" + std::to_string((n + p) % 4)).c_str());
                    path.PatrolPathNodeNames.Add(node);
                }
                enemy->PatrolPaths.Add(path);
            }
            Guards.push_back(enemy);
        }
    }
    // This body runs before the members are destroyed, so the templates still exist while the
    // manager is cleared.
    ~PatrolScene() { gEntityManager.Clear(); }
};

void BM_EnemyPatrolPathResolution(benchmark::State& state)
{
    PatrolScene scene;
    for (auto _ : state)
        for (OstrakEnemyEntity* enemy : scene.Guards)
            enemy->OnAfterSceneInit();
    benchmark::DoNotOptimize(scene.Guards[0]->PatrolPaths[0].Graph.Get());
}
BENCHMARK(BM_EnemyPatrolPathResolution)->Unit(benchmark::kMicrosecond);

void BM_PlainNameScan(benchmark::State& state)
{
    PatrolScene scene;
    for (auto _ : state)
        for (OstrakEnemyEntity* enemy : scene.Guards)
            for (EnemyPatrolPath& path : enemy->PatrolPaths)
            {
                Entity* graph = nullptr;
                // The scan ends at the first entity with the graph's name; if none has it, graph
                // stays null and the node loops below do nothing.
                for (Entity* e = gEntityManager.GetFirstLiveEntity(); e && !graph; e = e->GetNextLive())
                    if (std::strcmp(e->GetName().GetTextSafe(), path.PatrolGraphName.GetTextSafe()) == 0)
                        graph = e;
                for (PatrolPathNodeEntry& node : path.PatrolPathNodeNames)
                    for (int c = 0; graph && c < graph->GetChildrenCount(); ++c)
                        if (std::strcmp(graph->GetChild(c)->GetName().GetTextSafe(), node.NodeName.GetTextSafe()) == 0)
                        {
                            benchmark::DoNotOptimize(graph->GetChild(c));
                            break;
                        }
            }
}
BENCHMARK(BM_PlainNameScan)->Unit(benchmark::kMicrosecond);
}  // namespace
