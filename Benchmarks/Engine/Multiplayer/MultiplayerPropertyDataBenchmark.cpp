// Property bit streams: 64 properties of 32 bits (the 2048-bit limit) written
// as chunks, packed into one stream and read back bit by bit, beside a plain
// memcpy of the same 256 bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "Engine/Multiplayer/MultiplayerPropertyData.h"

namespace
{
void BM_PackAndRead64Properties(benchmark::State& state)
{
    MultiplayerPropertyData chunked, packed;
    uint32_t values[64];
    for (uint32_t i = 0; i < 64; ++i)
        values[i] = 0x9E3779B9u * (i + 1);
    uint32_t sum = 0;
    for (auto _ : state)
    {
        chunked.Clear();
        for (uint32_t i = 0; i < 64; ++i)
            chunked.AddProperty(&values[i], 32, MULTIPLAYER_PROPERTY_NO_ENTITY);
        chunked.PackChunks(~uint64_t(0), packed);
        packed.ResetRead();
        for (uint32_t i = 0; i < 64; ++i)
        {
            uint32_t v = 0;
            packed.ReadBits(&v, 32);
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 256);
}
BENCHMARK(BM_PackAndRead64Properties);

void BM_Memcpy256Bytes(benchmark::State& state)
{
    uint8_t from[256], to[256];
    for (int i = 0; i < 256; ++i)
        from[i] = uint8_t(i);
    for (auto _ : state)
    {
        std::memcpy(to, from, sizeof(to));
        benchmark::DoNotOptimize(to);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 256);
}
BENCHMARK(BM_Memcpy256Bytes);
}  // namespace
