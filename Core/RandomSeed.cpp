#include "Core/RandomSeed.h"

#include <chrono>

namespace
{
uint64_t AbsoluteClock()
{
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

struct RandomSeedStartup
{
    RandomSeedStartup() { gRandomSeed.Init(); }
};
}  // namespace

RandomSeed gRandomSeed;
static RandomSeedStartup sRandomSeedStartup;

void RandomSeed::Init(uint64_t clock)
{
    Words[0] = static_cast<uint32_t>(clock);
    Words[1] = static_cast<uint32_t>(clock);
    Words[2] = static_cast<uint32_t>(clock >> 1);
    Words[3] = static_cast<uint32_t>(clock >> 2);
    Words[4] = static_cast<uint32_t>(clock >> 3);
}

void RandomSeed::Init() { Init(AbsoluteClock()); }

void RandomSeed::Reseed(uint32_t salt)
{
    // SplitMix64 steps from the salt: neighbouring salts give unrelated words.
    uint64_t state = salt;
    for (uint32_t& word : Words)
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        word = static_cast<uint32_t>(z ^ (z >> 31));
    }
    // A zero multiply-with-carry word would stay zero.
    Words[1] |= 1u;
    Words[2] |= 1u;
}

void RandomSeed::AdvanceCongruential(uint32_t steps)
{
    // Compose x -> a*x + c with itself by squaring: n steps in O(log n).
    uint32_t a = 1, c = 0;
    uint32_t stepA = 214013u, stepC = 2531011u;
    while (steps)
    {
        if (steps & 1u)
        {
            a = a * stepA;
            c = c * stepA + stepC;
        }
        stepC = stepC * (stepA + 1u);
        stepA = stepA * stepA;
        steps >>= 1;
    }
    Words[0] = Words[0] * a + c;
}
