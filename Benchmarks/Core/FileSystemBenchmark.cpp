// Container reads and lookups, each beside a reference doing the same job:
// zlib's inflate of the same gzip stream, memcpy of the same bytes, and a
// std::unordered_map over the same keys.
#include <benchmark/benchmark.h>

#include "Core/Container/ContainerIndex.h"
#include "Core/Container/MurmurHash2.h"
#include "Core/FileSystem.h"
#include "Core/PhysicalFileReader.h"

#include <stdlib.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
// Well past the caches; larger only makes the set-up (its compression) and
// each read longer.
const size_t BIG_SIZE = 16u << 20;
const uint32_t LOOKUP_ENTRIES = 50000;
const uint32_t SEED = 0x1234567;

// Appends v lowest byte first on any host: 0x1234567 goes out as 67 45 23 01.
void PutU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(v >> (8 * i)));
}

// Compresses in a single deflate call. That works because the output is sized from deflateBound
// beforehand, so Z_FINISH can complete without a loop; the string is then cut to the bytes really
// written.
std::string Gzip(const std::string& data)
{
    z_stream stream;
    std::memset(&stream, 0, sizeof(stream));
    // Adding 16 to the window bits asks zlib for a gzip header and trailer instead of the zlib
    // ones. BM_ZlibInflateGzipStream passes the same value to read the stream back.
    deflateInit2(&stream, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, data.size()) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// One file to be packed. Stored holds the bytes exactly as they go into the data file, while Size
// is the uncompressed length, so the two differ for a gzip entry.
struct Entry
{
    std::string Key;
    std::string Stored;
    uint32_t Size;
    bool Compressed;
};

// Writes a data file and its index (entries sorted by hash).
void WriteContainer(const std::string& dataPath, const std::vector<Entry>& entries)
{
    std::string data;
    struct Row
    {
        uint32_t Hash, Stored, Size, Offset;
        uint8_t Compressed;
    };
    std::vector<Row> rows;
    for (const Entry& e : entries)
    {
        // The offset is the data length before this entry is appended, so the row must be pushed
        // first. In big.dat the gzip entry gets offset 0 and the plain one gets the length of the
        // gzip stream.
        rows.push_back({MurmurHash2(e.Key.data(), static_cast<uint32_t>(e.Key.size()), SEED, MURMURHASH2_MULTIPLIER),
                        static_cast<uint32_t>(e.Stored.size()), e.Size, static_cast<uint32_t>(data.size()),
                        static_cast<uint8_t>(e.Compressed)});
        data += e.Stored;
    }
    // Offsets are already fixed here, so reordering the rows leaves the data file's order alone.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.Hash < b.Hash; });
    std::string index;
    // The header takes 11 bytes: these three, then the row count and the hash seed. Each row adds
    // 17 (four 32-bit values and a flag byte), so an index of two entries is 45 bytes long.
    // BM_ContainerIndexLookup builds the same layout by hand, so change both together.
    index.push_back(0);
    index.push_back(0);
    index.push_back(1);
    PutU32(index, static_cast<uint32_t>(rows.size()));
    PutU32(index, SEED);
    for (const Row& r : rows)
    {
        PutU32(index, r.Hash);
        PutU32(index, r.Stored);
        PutU32(index, r.Size);
        PutU32(index, r.Offset);
        index.push_back(static_cast<char>(r.Compressed));
    }
    FILE* f = std::fopen(dataPath.c_str(), "wb");
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
    // Swaps the last three characters of the path, turning big.dat into big.idx; dataPath must
    // therefore end in a three-letter extension.
    f = std::fopen((dataPath.substr(0, dataPath.size() - 3) + "idx").c_str(), "wb");
    std::fwrite(index.data(), 1, index.size(), f);
    std::fclose(f);
}

// Benchmark data, made once in a temp folder and removed at exit (plain
// bytes: no engine state).
struct Data
{
    std::string Root;
    std::string Big;        // uncompressed bytes of both big entries
    std::string BigGzip;    // the stored gzip stream
    std::vector<std::string> Keys;

    Data()
    {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/brenil_fsbench_XXXXXX";
        Root = mkdtemp(pattern);
        // The fixed seed gives the same bytes, and so the same compression ratio, on every run.
        std::mt19937 rng(7);
        // Text-like bytes: runs from a small alphabet with some noise, so that
        // inflate does real work (about 3:1).
        Big.resize(BIG_SIZE);
        const char alphabet[] = "etaoin shrdlucmfwypvbgkjqxz\n";
        // About one byte in eight is random and the rest come from the alphabet; the - 1 leaves
        // out its terminating zero.
        for (size_t i = 0; i < BIG_SIZE; ++i)
            Big[i] = (rng() % 8 == 0) ? static_cast<char>(rng()) : alphabet[rng() % (sizeof(alphabet) - 1)];
        BigGzip = Gzip(Big);
        // Both entries unpack to the same bytes, so ReadEntry can check either one against Big.
        // Keys carry neither the mount name nor a leading slash.
        WriteContainer(Root + "/big.dat", {{"big.gz", BigGzip, static_cast<uint32_t>(BIG_SIZE), true},
                                           {"big.bin", Big, static_cast<uint32_t>(BIG_SIZE), false}});
        // The running number keeps every key distinct: 41 gives textures/level1/object_41.texture.
        // These keys serve the two lookup benchmarks and are not in big.dat.
        for (uint32_t i = 0; i < LOOKUP_ENTRIES; ++i)
            Keys.push_back("textures/level" + std::to_string(i % 40) + "/object_" + std::to_string(i) + ".texture");
    }
    ~Data() { std::system(("rm -rf '" + Root + "'").c_str()); }
};

// The data is built on the first call. Callers make that call before their timed loop, so the
// compression and file writing stay out of the figures.
Data& GetData()
{
    static Data data;
    return data;
}

// The container mounted as "common" with the file reader running, for one
// benchmark run.
struct Mounted
{
    // The reader is started before the mount and stopped after the unmount, so it runs for as long
    // as the container is mounted.
    explicit Mounted(const Data& data)
    {
        PhysicalFileReader::Get().Start();
        FileSystem::MountContainer("common", (data.Root + "/big.dat").c_str(), 0, MURMURHASH2_MULTIPLIER, 0);
    }
    ~Mounted()
    {
        FileSystem::UnmountAll();
        PhysicalFileReader::Get().Stop();
    }
};

// Times reading one whole entry in pieces of state.range(0) bytes. An argument of 1 << 20 takes 16
// reads per iteration, and BIG_SIZE takes one.
void ReadEntry(benchmark::State& state, const char* path)
{
    Data& data = GetData();
    Mounted mounted(data);
    std::vector<char> out(BIG_SIZE);
    const uint32_t chunk = static_cast<uint32_t>(state.range(0));
    for (auto _ : state)
    {
        // A new reader per iteration starts again at the first byte, so opening the entry is part
        // of the measured time.
        FileReader reader(path, nullptr, nullptr, 0);
        // The min shortens the last piece when the chunk does not divide BIG_SIZE, so out is never
        // overrun.
        for (size_t done = 0; done < BIG_SIZE; done += chunk)
            if (!reader.Read(out.data() + done, static_cast<uint32_t>(std::min<size_t>(chunk, BIG_SIZE - done))))
                state.SkipWithError("read failed");
        benchmark::DoNotOptimize(out.data());
    }
    // Checked after the loop so that the comparison is not timed; it sees the bytes left by the
    // last iteration.
    if (std::memcmp(out.data(), data.Big.data(), BIG_SIZE) != 0)
        state.SkipWithError("wrong bytes");
    // Counts unpacked bytes for both entries, which makes the gzip and plain rates comparable with
    // each other and with their references.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(BIG_SIZE));
}

void BM_ContainerReadGzipEntry(benchmark::State& state)
{
    ReadEntry(state, "common/big.gz");
}
BENCHMARK(BM_ContainerReadGzipEntry)->Arg(1 << 20)->Arg(BIG_SIZE)->Unit(benchmark::kMillisecond);

// Reference: zlib inflating the same stream from memory in one call.
void BM_ZlibInflateGzipStream(benchmark::State& state)
{
    Data& data = GetData();
    std::vector<char> out(BIG_SIZE);
    for (auto _ : state)
    {
        // An inflate stream is used up by one pass, so each iteration sets up and frees its own,
        // and that cost is included.
        z_stream stream;
        std::memset(&stream, 0, sizeof(stream));
        inflateInit2(&stream, 16 + MAX_WBITS);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.BigGzip.data()));
        stream.avail_in = static_cast<uInt>(data.BigGzip.size());
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = static_cast<uInt>(out.size());
        // out is exactly the unpacked size, so one call must reach the end of the stream; any
        // other result means bad or incomplete data.
        if (inflate(&stream, Z_FINISH) != Z_STREAM_END)
            state.SkipWithError("inflate failed");
        inflateEnd(&stream);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(BIG_SIZE));
}
BENCHMARK(BM_ZlibInflateGzipStream)->Unit(benchmark::kMillisecond);

void BM_ContainerReadPlainEntry(benchmark::State& state)
{
    ReadEntry(state, "common/big.bin");
}
BENCHMARK(BM_ContainerReadPlainEntry)->Arg(1 << 20)->Arg(BIG_SIZE)->Unit(benchmark::kMillisecond);

// Reference: copying the same bytes from memory.
void BM_MemcpyPlainEntry(benchmark::State& state)
{
    Data& data = GetData();
    std::vector<char> out(BIG_SIZE);
    for (auto _ : state)
    {
        std::memcpy(out.data(), data.Big.data(), BIG_SIZE);
        benchmark::DoNotOptimize(out.data());
        // Makes the compiler assume the copied bytes are read, so that it cannot drop the repeated
        // memcpy.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(BIG_SIZE));
}
BENCHMARK(BM_MemcpyPlainEntry)->Unit(benchmark::kMillisecond);

// Lookups of existing paths among 50k entries: hash + binary search.
void BM_ContainerIndexLookup(benchmark::State& state)
{
    Data& data = GetData();
    std::string bytes;
    bytes.push_back(0);
    bytes.push_back(0);
    bytes.push_back(1);
    PutU32(bytes, LOOKUP_ENTRIES);
    PutU32(bytes, SEED);
    std::vector<uint32_t> hashes;
    for (const std::string& key : data.Keys)
        hashes.push_back(MurmurHash2(key.data(), static_cast<uint32_t>(key.size()), SEED, MURMURHASH2_MULTIPLIER));
    // Only the hashes are sorted, so the offset written below is a position in hash order and not
    // the key's number. That is enough here, as the benchmark counts hits and ignores offsets.
    std::sort(hashes.begin(), hashes.end());
    for (uint32_t i = 0; i < LOOKUP_ENTRIES; ++i)
    {
        PutU32(bytes, hashes[i]);
        // Every entry is a single uncompressed byte at offset i. The last one ends at 50000,
        // inside the LOOKUP_ENTRIES + 1 passed to LoadFromMemory.
        PutU32(bytes, 1);
        PutU32(bytes, 1);
        PutU32(bytes, i);
        bytes.push_back(0);
    }
    ContainerIndex index;
    index.SetHashMultiplier(MURMURHASH2_MULTIPLIER);
    if (!index.LoadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), LOOKUP_ENTRIES + 1, "bench"))
        state.SkipWithError("index refused");
    std::vector<std::string> paths;
    for (const std::string& key : data.Keys)
        paths.push_back("/" + key);
    // The map benchmark shuffles a list of the same length with the same seed, so both look up the
    // keys in the same order.
    std::mt19937 rng(3);
    std::shuffle(paths.begin(), paths.end(), rng);
    size_t i = 0;
    uint32_t found = 0;
    for (auto _ : state)
    {
        ContainerIndexEntry entry;
        found += index.Find(paths[i].c_str(), entry);
        // Wraps by comparison, which avoids a division in the timed loop.
        if (++i == paths.size())
            i = 0;
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ContainerIndexLookup);

// Reference: the same lookups in a hash map keyed by the path text.
void BM_UnorderedMapLookupContainerPath(benchmark::State& state)
{
    Data& data = GetData();
    // Keyed by the text without a leading slash, the form in which it is also searched.
    std::unordered_map<std::string, ContainerIndexEntry> map;
    for (uint32_t i = 0; i < LOOKUP_ENTRIES; ++i)
    {
        ContainerIndexEntry entry;
        entry.Offset = i;
        map.emplace(data.Keys[i], entry);
    }
    std::vector<std::string> keys = data.Keys;
    std::mt19937 rng(3);
    std::shuffle(keys.begin(), keys.end(), rng);
    size_t i = 0;
    uint32_t found = 0;
    for (auto _ : state)
    {
        // Summing the hits and handing the total to DoNotOptimize keeps the lookups from being
        // removed as unused.
        found += map.find(keys[i]) != map.end();
        if (++i == keys.size())
            i = 0;
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnorderedMapLookupContainerPath);
}  // namespace
