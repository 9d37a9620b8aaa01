/*
 * Makes, compares, prints and parses 16-byte identifiers. Generate draws two 64-bit numbers from a
 * generator owned by the calling thread, which is seeded at that thread's first use, either from
 * entropy or from a fixed process-wide seed. A fixed seed must therefore be set before a thread
 * draws for the first time. Text conversion walks the bytes from 15 down to 0, the same order of
 * significance that Compare uses.
 */
#include "Core/SimpleGUID.h"
#include "Core/SimpleGUIDSeed.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <thread>

const SimpleGUID SimpleGUID::ZERO;

namespace
{
const char* const GUIDFormat = "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X";
const char* const GUIDScanFormat = "%2x%2x%2x%2x-%2x%2x-%2x%2x-%2x%2x-%2x%2x%2x%2x%2x%2x";

std::atomic<bool> gFixedSeedSet{false};
std::atomic<uint64_t> gFixedSeed{0};
std::atomic<uint64_t> gThreadsSeeded{0};

// Each thread draws from its own generator, seeded once from the system's
// entropy source mixed with the clock and the thread, so two processes started
// in the same second never share a sequence; or from the fixed seed a run set.
std::mt19937_64& ThreadRandomGenerator()
{
    // The lambda runs once per thread, at its first call; a fixed seed set afterwards does not
    // reach this generator.
    thread_local std::mt19937_64 generator = [] {
        if (gFixedSeedSet.load(std::memory_order_acquire))
        {
            // The counter hands out 0, 1, 2 in the order in which threads first ask, so repeating
            // a run's GUIDs also needs the same order of first use.
            std::seed_seq fixed{gFixedSeed.load(std::memory_order_acquire),
                                gThreadsSeeded.fetch_add(1, std::memory_order_acq_rel)};
            return std::mt19937_64(fixed);
        }
        std::random_device device;
        std::seed_seq seed{static_cast<uint64_t>(device()), static_cast<uint64_t>(device()),
                           static_cast<uint64_t>(std::time(nullptr)),
                           static_cast<uint64_t>(std::hash<std::thread::id>()(std::this_thread::get_id()))};
        return std::mt19937_64(seed);
    }();
    return generator;
}
}  // namespace

void SeedSimpleGUIDGenerators(uint64_t seed)
{
    // The seed is stored before the flag: a thread that reads the flag as set then reads this seed
    // and not the initial 0.
    gFixedSeed.store(seed, std::memory_order_release);
    gFixedSeedSet.store(true, std::memory_order_release);
}

void ReseedSimpleGUIDGenerator(uint64_t salt)
{
    if (!gFixedSeedSet.load(std::memory_order_acquire))
        return;
    // Three words: no thread's first seed (two words) starts the same way.
    std::seed_seq reseeded{gFixedSeed.load(std::memory_order_acquire), salt, uint64_t(0x5A3E)};
    // If this is the thread's first use, the generator is first built the usual way, which also
    // takes a thread number, and then seeded over.
    ThreadRandomGenerator().seed(reseeded);
}

bool SimpleGUID::IsZero() const { return *this == ZERO; }

int SimpleGUID::Compare(const SimpleGUID& other) const
{
    // Starts at the most significant byte; a memcmp would start at byte 0 and give a different
    // order.
    for (int i = 15; i >= 0; --i)
    {
        if (Bytes[i] != other.Bytes[i])
            return static_cast<int>(Bytes[i]) - static_cast<int>(other.Bytes[i]);
    }
    return 0;
}

void SimpleGUID::ToString(char* buffer, size_t size) const
{
    if (!buffer || size == 0)
        return;
    std::snprintf(buffer, size, GUIDFormat, Bytes[15], Bytes[14], Bytes[13], Bytes[12], Bytes[11], Bytes[10], Bytes[9],
                  Bytes[8], Bytes[7], Bytes[6], Bytes[5], Bytes[4], Bytes[3], Bytes[2], Bytes[1], Bytes[0]);
}

const char* SimpleGUID::ToStringUnsafe() const
{
    thread_local char buffer[64];
    ToString(buffer, sizeof(buffer));
    return buffer;
}

bool SimpleGUID::FromString(const char* text)
{
    if (!text)
        return false;
    // Parsed into a local array first, so text that stops matching after, say, 15 fields leaves
    // Bytes as they were.
    unsigned int v[16];
    const int read = std::sscanf(text, GUIDScanFormat, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8],
                                 &v[9], &v[10], &v[11], &v[12], &v[13], &v[14], &v[15]);
    if (read != 16)
        return false;
    // The first field of the text is the most significant byte: v[0] goes to Bytes[15] and v[15]
    // to Bytes[0].
    for (int i = 0; i < 16; ++i)
        Bytes[15 - i] = static_cast<uint8_t>(v[i]);
    return true;
}

void SimpleGUID::Generate()
{
    std::mt19937_64& generator = ThreadRandomGenerator();
    const uint64_t low = generator();
    const uint64_t high = generator();
    std::memcpy(Bytes, &low, 8);
    std::memcpy(Bytes + 8, &high, 8);
    // Bytes[7] opens the fourth text group and Bytes[9] the third. The masks keep the random low
    // bits: 0xFF in Bytes[7] becomes 0xBF, and 0xA7 in Bytes[9] becomes 0x47.
    Bytes[7] = static_cast<uint8_t>((Bytes[7] & 0x3F) | 0x80);
    Bytes[9] = static_cast<uint8_t>((Bytes[9] & 0x0F) | 0x40);
}

bool SimpleGUID::operator==(const SimpleGUID& other) const { return std::memcmp(Bytes, other.Bytes, sizeof(Bytes)) == 0; }
