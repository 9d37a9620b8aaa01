// Entities: loading a binary scene of 10k entities (half of them children of
// the other half) beside the floor of the same job (one allocation of an
// entity's size and a copy of its record per entity); moving the root of a
// 32768-entity tree beside a plain loop of the same matrix products.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityLayer.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/SceneEntity.h"
#include "Engine/Scene/TemplateManager.h"

namespace
{
const int SceneEntities = 10000;

struct Bytes
{
    std::vector<char> Data;
    void U32(uint32_t v) { Raw(&v, 4); }
    void Raw(const void* p, size_t n) { Data.insert(Data.end(), static_cast<const char*>(p), static_cast<const char*>(p) + n); }
    void Object(RTTIPropertiesBase& object, uint32_t flags, bool sized)
    {
        const uint32_t size = object.SolidSerialize(nullptr, flags);
        if (sized)
            U32(size);
        const size_t at = Data.size();
        Data.resize(at + size);
        object.SolidSerialize(Data.data() + at, flags);
    }
};

void WriteFile(const std::string& path, const std::vector<char>& data)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
}

// The engine's console lines are not part of the figures: stderr goes to
// /dev/null while the world exists and comes back after it.
struct QuietStderr
{
    QuietStderr()
    {
        std::fflush(stderr);
        Saved = dup(2);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
        {
            dup2(null, 2);
            close(null);
        }
    }
    ~QuietStderr()
    {
        std::fflush(stderr);
        if (Saved >= 0)
        {
            dup2(Saved, 2);
            close(Saved);
        }
    }
    int Saved = -1;
};

// A data set of one template, "Templates/Crate", and the engine running on
// it, set up for one benchmark run and torn down after it.
struct World
{
    QuietStderr Quiet;
    std::string Root;
    EntityTemplate* Crate = nullptr;
    std::vector<char> Scene;
    std::vector<uint32_t> RecordOffsets;  // offset and size of each record's data
    std::vector<uint32_t> RecordSizes;

    World()
    {
        char pattern[] = "/tmp/brenil_bench_XXXXXX";
        Root = mkdtemp(pattern);
        mkdir((Root + "/Templates").c_str(), 0777);
        SimpleGUID guid;
        guid.Generate();
        {
            EntityTemplate t;
            Bytes file;
            file.Raw(guid.Bytes, 16);
            file.U32(ENTITY_NULL);
            file.U32(t.GetSerializationMagicNumber());
            file.Object(t, 0, true);
            WriteFile(Root + "/Templates/Crate.BinaryTemplate", file.Data);
        }
        {
            EntityTemplateStub stub;
            RTTIOwnedText::Assign(stub.FileName, "Crate");
            stub.GUID = guid;
            const RTTIPropertyManager* m = EntityTemplateStub::GetPropertyManager();
            Bytes file;
            file.U32(1);
            const uint32_t size = m->WriteBinary(nullptr, &stub, 0);
            file.U32(size);
            file.Data.resize(file.Data.size() + size);
            m->WriteBinary(file.Data.data() + file.Data.size() - size, &stub, 0);
            file.U32(10);
            file.Raw("Templates", 10);
            file.U32(1);
            file.Raw(guid.Bytes, 16);
            file.U32(0);
            WriteFile(Root + "/Templates/TemplateInfo.Bin", file.Data);
        }
        FileSystem::MountDirectory("Templates", (Root + "/Templates").c_str());
        gResourceManager.Init(true);
        gTemplateManager.Init(true);
        gEntityManager.Init(BoundingBox4(Vector(-1000, -25, -1000, 1), Vector(1000, 200, 1000, 1)), 40.0f);
        Crate = gTemplateManager.FindTemplateByGUID(guid, true);
        BuildScene();
    }

    ~World()
    {
        gEntityManager.Clear();
        gTemplateManager.Close();
        gResourceManager.Close();
        FileSystem::UnmountAll();
        std::system(("rm -rf '" + Root + "'").c_str());
    }

    // 5k top-level entities, each with one child, written as the tools do.
    void BuildScene()
    {
        gEntityManager.NewScene();
        std::vector<Entity*> entities;
        for (int i = 0; i < SceneEntities; ++i)
        {
            Matrix m;
            m.LoadTranslationXYZ(static_cast<float>((i * 37) % 1900 - 950), 0, static_cast<float>((i * 53) % 1900 - 950));
            Entity* parent = i % 2 ? entities[i - 1] : nullptr;
            Entity* e = gEntityManager.CreateEntity(Crate, parent, m, 0);
            char name[32];
            std::snprintf(name, sizeof(name), "Crate%05d", i);
            e->SetName(name);
            entities.push_back(e);
        }
        Bytes out;
        Bytes layers;
        layers.Object(*gEntityManager.GetLayerSystem(), 0, false);
        out.U32(static_cast<uint32_t>(layers.Data.size()));
        out.Raw(layers.Data.data(), layers.Data.size());
        Bytes root;
        root.Object(*gEntityManager.GetSceneRoot(), SERIALIZATIONFLAG_CLASSLEVELONLY, false);
        out.U32(static_cast<uint32_t>(root.Data.size()));
        out.Raw(root.Data.data(), root.Data.size());
        out.U32(SceneEntities);
        for (Entity* e : entities)
        {
            out.Raw(Crate->GUID.Bytes, 16);
            out.U32(0xFFFFFFFFu);
            RecordOffsets.push_back(static_cast<uint32_t>(out.Data.size() + 4));
            out.Object(*e, 0, true);
            RecordSizes.push_back(static_cast<uint32_t>(out.Data.size()) - RecordOffsets.back());
        }
        out.U32(0);  // sets
        out.Raw("\0", 1);  // no tile map
        Scene = out.Data;
        gEntityManager.NewScene();
    }
};

void BM_LoadBinaryScene(benchmark::State& state)
{
    World world;
    for (auto _ : state)
    {
        state.PauseTiming();
        gEntityManager.NewScene();
        state.ResumeTiming();
        gEntityManager.LoadBinaryScene(world.Scene.data(), static_cast<uint32_t>(world.Scene.size()),
                                       SCENELOADFLAG_NONEWSCENE, 0, SCENE_ALL_VARIATIONS);
    }
    if (!gEntityManager.GetLastLoadSucceeded() || gEntityManager.GetLiveEntityCount() != SceneEntities + 1)
        state.SkipWithError("scene did not load");
    state.SetItemsProcessed(state.iterations() * SceneEntities);
    gEntityManager.NewScene();
}
BENCHMARK(BM_LoadBinaryScene)->Unit(benchmark::kMillisecond);

// The floor: one allocation of an entity's size and one copy of its record.
void BM_LoadBinaryScene_AllocateAndCopyReference(benchmark::State& state)
{
    World world;
    std::vector<char*> blocks(SceneEntities);
    for (auto _ : state)
    {
        for (int i = 0; i < SceneEntities; ++i)
        {
            blocks[i] = new char[sizeof(Entity)];
            std::memcpy(blocks[i], world.Scene.data() + world.RecordOffsets[i],
                        std::min<size_t>(world.RecordSizes[i], sizeof(Entity)));
        }
        benchmark::DoNotOptimize(blocks.data());
        state.PauseTiming();
        for (char* b : blocks)
            delete[] b;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * SceneEntities);
}
BENCHMARK(BM_LoadBinaryScene_AllocateAndCopyReference)->Unit(benchmark::kMillisecond);

// The scene root and 32767 entities below it, eight children per entity,
// each placed up to 100 units from its parent, so the tree spreads over the
// grid as a scene does.
const int TreeNodes = 32768;

Matrix TreeLocal(int i)
{
    Matrix m;
    m.LoadTranslationXYZ(static_cast<float>((i * 37) % 200 - 100), 0.5f, static_cast<float>((i * 53) % 200 - 100));
    return m;
}

void BM_TransformPropagation(benchmark::State& state)
{
    World world;
    gEntityManager.NewScene();
    std::vector<Entity*> nodes{gEntityManager.GetRootEntity()};
    for (int i = 1; i < TreeNodes; ++i)
    {
        nodes.push_back(
            gEntityManager.CreateEntity(world.Crate, nodes[(i - 1) / 8], TreeLocal(i), ENTITYCREATION_NOGUIDGENERATION));
    }
    if (!nodes.back() || gEntityManager.GetLiveEntityCount() != static_cast<uint32_t>(TreeNodes))
        state.SkipWithError("tree not built");
    Entity* root = nodes[0];
    float x = 0;
    for (auto _ : state)
    {
        x = x > 100 ? 0 : x + 1;
        root->SetLocalPosition(Vector(x, 0, 0, 1));
    }
    benchmark::DoNotOptimize(nodes.back()->GetGlobalPosition());
    state.SetItemsProcessed(state.iterations() * TreeNodes);
    gEntityManager.NewScene();
}
BENCHMARK(BM_TransformPropagation)->Unit(benchmark::kMillisecond);

// The same products in the same breadth-first order over plain arrays.
void BM_TransformPropagation_MatrixLoopReference(benchmark::State& state)
{
    std::vector<Matrix> local(TreeNodes), world(TreeNodes);
    std::vector<int> parent(TreeNodes);
    for (int i = 0; i < TreeNodes; ++i)
    {
        local[i] = i ? TreeLocal(i) : Matrix::ONE;
        parent[i] = i ? (i - 1) / 8 : -1;
    }
    float x = 0;
    for (auto _ : state)
    {
        x = x > 100 ? 0 : x + 1;
        local[0].v[3] = Vector(x, 0, 0, 1);
        world[0] = local[0];
        for (int i = 1; i < TreeNodes; ++i)
            world[i].Mul(world[parent[i]], local[i]);
        benchmark::DoNotOptimize(world.data());
    }
    state.SetItemsProcessed(state.iterations() * TreeNodes);
}
BENCHMARK(BM_TransformPropagation_MatrixLoopReference)->Unit(benchmark::kMillisecond);
}  // namespace
