// Entity replication's two hot paths: the server writing one entity's 64
// properties and packing them (beside the property data's memcpy of 256
// bytes), and a client applying one received position update to each of 64
// to 4096 proxies (beside a plain loop decoding the same positions into an
// array), whose cost per entity should not grow with their number.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Engine/Framework/Game.h"
#include "Engine/Multiplayer/MultiplayerEngine.h"
#include "Engine/Multiplayer/MultiplayerPropertyContainer.h"
#include "Engine/Multiplayer/ReplicatedEnc.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplate.h"

namespace
{
const BoundingBox4 WORLD(Vector(-64, -25, -64, 1), Vector(64, 200, 64, 1));

void BM_ContainerSerializeAndPack64Properties(benchmark::State& state)
{
    MultiplayerPropertyContainer container;
    for (int i = 0; i < 64; ++i)
        container.AddInt(i * 1000, MPPROPTYPE_INT, 0, 0, (1 << 24) - 2);  // 24 bits each: 1536 bits
    MultiplayerPropertyData chunked, packed;
    uint64_t serverOwned = 0, breakLerp = 0;
    for (auto _ : state)
    {
        container.Serialize(chunked, serverOwned, breakLerp, true);
        chunked.PackChunks(~uint64_t(0), packed);
        benchmark::DoNotOptimize(packed.Data);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 256);
}
BENCHMARK(BM_ContainerSerializeAndPack64Properties);

// Proxies and one position update for each: the packed x, z and y of the
// first two common properties. The proxies stand in rows of 100, half a
// unit apart, rows one unit apart, inside the world for up to 4096.
struct Updates
{
    explicit Updates(uint32_t count)
    {
        gEntityManager.Init(WORLD, 100.0f);
        gEntityManager.ClearMultiplayerIds();
        for (uint32_t i = 0; i < count; ++i)
        {
            Entity* e = gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, ENTITYCREATION_MULTIPLAYER_PROXY);
            e->CreateMultiplayerProperties();
            e->SetMultiplayerId(i);
            const Vector position(float(i % 100) * 0.5f - 25.0f, float(i % 7), float(i / 100), 1.0f);
            const ReplicatedPosXZ xz = ReplicatedEnc::EncodePosXZ(position);
            const ReplicatedPosY y = ReplicatedEnc::EncodePosY(position.y);
            EntityUpdateRecord record;
            std::memset(static_cast<void*>(&record), 0, sizeof(record));
            record.EntityMultiplayerId = uint16_t(i);
            record.Flags = ENTITY_STATE_UPDATE;
            record.Time = 1;
            record.DirtyPropertyMask = 0x3;
            MultiplayerPropertyData chunked;
            chunked.Clear();
            chunked.AddProperty(&xz, 32, MULTIPLAYER_PROPERTY_NO_ENTITY);
            chunked.AddProperty(&y, 16, MULTIPLAYER_PROPERTY_NO_ENTITY);
            chunked.PackChunks(0x3, record.PropertyData);
            Records.push_back(record);
        }
    }
    ~Updates()
    {
        gEntityManager.Clear();
        gEntityManager.ClearMultiplayerIds();
    }
    Updates(const Updates&) = delete;
    Updates& operator=(const Updates&) = delete;
    EntityTemplate Template;
    std::vector<EntityUpdateRecord> Records;
};

// A client applying one position update to each of N proxies; figures per
// entity, so that the cost of one stays the same from 64 to 4096 proxies.
void BM_ClientSyncApplyPositionUpdates(benchmark::State& state)
{
    const uint32_t count = uint32_t(state.range(0));
    Updates updates(count);
    MultiplayerEngine engine(nullptr);
    engine.Mode = 2;
    engine.ConnectionState = 1;
    gMultiplayerEngine = &engine;
    std::vector<EntityUpdateRecord> records = updates.Records;
    for (auto _ : state)
    {
        // The step's records, applied as the session applies a run of them
        // read from its event queue.
        engine.ApplyEntityUpdates(records.data(), int32_t(records.size()));
        // Emptied as the game's step empties them once the samples are
        // applied: the storage stays for the next step's records.
        gGame.MPPropsEntities.Clear();
        gGame.MPPropsServerEntities.Clear();
    }
    gMultiplayerEngine = nullptr;
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}
BENCHMARK(BM_ClientSyncApplyPositionUpdates)->Arg(64)->Arg(256)->Arg(1024)->Arg(4096);

void BM_PlainLoopDecodingPositions(benchmark::State& state)
{
    const uint32_t count = uint32_t(state.range(0));
    const Updates updates(count);
    std::vector<Vector> positions(count);
    for (auto _ : state)
    {
        for (size_t i = 0; i < updates.Records.size(); ++i)
        {
            MultiplayerPropertyData data = updates.Records[i].PropertyData;
            ReplicatedPosXZ xz;
            ReplicatedPosY y;
            data.ResetRead();
            data.ReadBits(&xz, 32);
            data.ReadBits(&y, 16);
            positions[i] = ReplicatedEnc::DecodePosXZ(xz);
            positions[i].y = ReplicatedEnc::DecodePosY(y);
        }
        benchmark::DoNotOptimize(positions.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}
BENCHMARK(BM_PlainLoopDecodingPositions)->Arg(64)->Arg(4096);
}  // namespace
