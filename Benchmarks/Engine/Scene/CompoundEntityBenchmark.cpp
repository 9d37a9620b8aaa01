// Compound entities: instantiating a 50-element, 3-level compound template
// (5 top-level elements, 3 children each, 2 grandchildren each) beside
// creating the same 50 entities of the same tree directly through the entity
// manager.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Core/FileSystem.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Scene/CompoundTemplate.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/TemplateManager.h"

namespace
{
// Builds one tree of 51 entities in two ways and times only the creation: a single CreateEntity
// call on the Room template, or one call per entity on Crate. The data set is made on the spot:
// Bytes collects raw values in memory order, WriteTemplate and WriteFile put the templates and
// their index into a temporary directory, and World mounts it and starts the global managers on
// it. Because those managers are shared, only one World may exist at a time.
struct Bytes
{
    std::vector<char> Data;
    void U32(uint32_t v) { Raw(&v, 4); }
    void Raw(const void* p, size_t n)
    {
        Data.insert(Data.end(), static_cast<const char*>(p), static_cast<const char*>(p) + n);
    }
};

void WriteFile(const std::string& path, const std::vector<char>& data)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
}

void WriteTemplate(const std::string& path, EntityTemplate& t, const SimpleGUID& guid, uint32_t type)
{
    Bytes file;
    // The header is 16 + 4 + 4 + 4 = 28 bytes: GUID, type, magic number and body size. The
    // serialized template follows directly.
    file.Raw(guid.Bytes, 16);
    file.U32(type);
    file.U32(t.GetSerializationMagicNumber());
    // With a null buffer the call serves to get the size; the second call writes the body. The
    // address is taken only after the resize, which can move the data.
    const uint32_t size = t.SolidSerialize(nullptr, 0);
    file.U32(size);
    file.Data.resize(file.Data.size() + size);
    t.SolidSerialize(file.Data.data() + file.Data.size() - size, 0);
    WriteFile(path, file.Data);
}

Matrix Offset(float x, float y)
{
    Matrix m;
    m.LoadTranslationXYZ(x, y, 0.0f);
    return m;
}

// Templates/{Crate, Room}: Room places 50 crates on three levels.
struct World
{
    std::string Root;
    EntityTemplate* Crate = nullptr;
    EntityTemplate* Room = nullptr;

    World()
    {
        // mkdtemp replaces the trailing X characters in place, so the pattern has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/brenil_compound_bench_XXXXXX";
        Root = mkdtemp(pattern);
        mkdir((Root + "/Templates").c_str(), 0777);
        SimpleGUID guids[2];
        guids[0].Generate();
        guids[1].Generate();
        {
            EntityTemplate crate;
            WriteTemplate(Root + "/Templates/Crate.BinaryTemplate", crate, guids[0], ENTITY_NULL);
            CompoundTemplate room;
            // Elements are finished from the leaves up: each has its children before it joins its
            // own parent. That makes 5 + 5 * 3 + 15 * 2 = 50 elements.
            for (int i = 0; i < 5; ++i)
            {
                CompoundTemplateElement top;
                top.Name.Set(("Top" + std::to_string(i)).c_str());
                top.TemplateName.Set("Crate");
                top.LocationMatrix = Offset(static_cast<float>(i) * 3.0f, 0.0f);
                for (int j = 0; j < 3; ++j)
                {
                    CompoundTemplateElement middle;
                    middle.TemplateName.Set("Crate");
                    middle.LocationMatrix = Offset(0.0f, static_cast<float>(j + 1));
                    for (int k = 0; k < 2; ++k)
                    {
                        CompoundTemplateElement leaf;
                        leaf.TemplateName.Set("Crate");
                        leaf.LocationMatrix = Offset(static_cast<float>(k), 0.5f);
                        middle.Children.Add(leaf);
                    }
                    top.Children.Add(middle);
                }
                room.Elements.Add(top);
            }
            WriteTemplate(Root + "/Templates/Room.BinaryTemplate", room, guids[1], ENTITY_COMPOUND);
        }
        {
            const char* names[2] = {"Crate", "Room"};
            const uint32_t types[2] = {ENTITY_NULL, ENTITY_COMPOUND};
            // The stub records go out in ascending GUID order. The GUIDs are newly generated for
            // each World, so the order has to be worked out here: if Room's is the smaller, it
            // becomes {1, 0}.
            int order[2] = {0, 1};
            if (guids[1].Compare(guids[0]) < 0)
                std::swap(order[0], order[1]);
            const RTTIPropertyManager* m = EntityTemplateStub::GetPropertyManager();
            Bytes file;
            file.U32(2);
            for (int i : order)
            {
                EntityTemplateStub stub;
                RTTIOwnedText::Assign(stub.FileName, names[i]);
                stub.GUID = guids[i];
                stub.Type = types[i];
                // Measured with a null buffer and then written, in the same two steps as in
                // WriteTemplate.
                const uint32_t size = m->WriteBinary(nullptr, &stub, 0);
                file.U32(size);
                file.Data.resize(file.Data.size() + size);
                m->WriteBinary(file.Data.data() + file.Data.size() - size, &stub, 0);
            }
            // Nine letters and the terminating zero, which the next line writes as part of the
            // literal.
            file.U32(10);
            file.Raw("Templates", 10);
            file.U32(2);
            file.Raw(guids[0].Bytes, 16);  // directory entries by name: Crate, Room
            file.Raw(guids[1].Bytes, 16);
            file.U32(0);
            WriteFile(Root + "/Templates/TemplateInfo.Bin", file.Data);
        }
        // By now the files are complete and closed. The mount comes before the managers start, and
        // the lookups come last because they need a running template manager.
        FileSystem::MountDirectory("Templates", (Root + "/Templates").c_str());
        gResourceManager.Init(true);
        gTemplateManager.Init(true);
        gEntityManager.Init(BoundingBox4(Vector(-1000, -25, -1000, 1), Vector(1000, 200, 1000, 1)), 40.0f);
        Crate = gTemplateManager.FindTemplateByGUID(guids[0], true);
        Room = gTemplateManager.FindTemplateByGUID(guids[1], true);
    }

    ~World()
    {
        // Taken down in the reverse order: entities go before the templates they were created
        // from, and the directory is deleted only after it is unmounted.
        gEntityManager.Clear();
        gTemplateManager.Close();
        gResourceManager.Close();
        FileSystem::UnmountAll();
        std::system(("rm -rf '" + Root + "'").c_str());
    }
};


void BM_CompoundFromTemplate(benchmark::State& state)
{
    // Each benchmark's own world: the managers it starts are closed again
    // before the next benchmark starts its own.
    World world;
    for (auto _ : state)
    {
        Entity* room = gEntityManager.CreateEntity(world.Room, nullptr, Matrix::ONE, 0);
        benchmark::DoNotOptimize(room);
        // Destruction is kept out of the time, yet has to happen in each iteration, or rooms would
        // pile up in the scene and later iterations would run under other conditions.
        state.PauseTiming();
        gEntityManager.DestroyEntity(room);
        state.ResumeTiming();
    }
    // The room itself and its 50 elements.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 51);
}
BENCHMARK(BM_CompoundFromTemplate);

void BM_SameTreeCreatedDirectly(benchmark::State& state)
{
    // Each benchmark's own world: the managers it starts are closed again
    // before the next benchmark starts its own.
    World world;
    for (auto _ : state)
    {
        // Takes the place of the compound entity itself, so both benchmarks create 51 entities and
        // their item rates can be compared.
        Entity* root = gEntityManager.CreateEntity(world.Crate, nullptr, Matrix::ONE, 0);
        for (int i = 0; i < 5; ++i)
        {
            Entity* top = gEntityManager.CreateEntity(world.Crate, root, Offset(static_cast<float>(i) * 3.0f, 0.0f), 0);
            // Only the five top entities get a name, as only the top elements of the Room template
            // have one. The cost of building the string is part of the time.
            top->SetName(("~Top" + std::to_string(i)).c_str());
            for (int j = 0; j < 3; ++j)
            {
                Entity* middle =
                    gEntityManager.CreateEntity(world.Crate, top, Offset(0.0f, static_cast<float>(j + 1)), 0);
                for (int k = 0; k < 2; ++k)
                    gEntityManager.CreateEntity(world.Crate, middle, Offset(static_cast<float>(k), 0.5f), 0);
            }
        }
        benchmark::DoNotOptimize(root);
        state.PauseTiming();
        gEntityManager.DestroyEntity(root);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 51);
}
BENCHMARK(BM_SameTreeCreatedDirectly);
}  // namespace
