// Engine CRC-32 throughput beside zlib's crc32 over the same 1 MiB buffer.
// The two compute different CRC variants; the figure is the cost of the job.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

#include "Core/Crc.h"

namespace
{
const std::vector<uint8_t>& Buffer()
{
    static const std::vector<uint8_t> buffer = [] {
        std::vector<uint8_t> b(1 << 20);
        uint32_t state = 12345;
        for (uint8_t& byte : b)
        {
            state = state * 214013 + 2531011;
            byte = static_cast<uint8_t>(state >> 16);
        }
        return b;
    }();
    return buffer;
}

void BM_EngineCrc32(benchmark::State& state)
{
    const std::vector<uint8_t>& buffer = Buffer();
    const CrcTable& table = GetDefaultCrcTable();
    for (auto _ : state)
        benchmark::DoNotOptimize(Crc32(table, buffer.data(), buffer.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(buffer.size()));
}
BENCHMARK(BM_EngineCrc32);

void BM_ZlibCrc32(benchmark::State& state)
{
    const std::vector<uint8_t>& buffer = Buffer();
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0L, buffer.data(), static_cast<uInt>(buffer.size())));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(buffer.size()));
}
BENCHMARK(BM_ZlibCrc32);
}  // namespace
