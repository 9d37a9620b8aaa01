// The engine's random state: five 32-bit words, one global instance seeded from
// the clock before main and drawn from by the whole game (game thread only, no
// lock). Word 0 drives a linear congruential generator, words 1 and 2 a
// multiply-with-carry pair; words 3 and 4 are filled but not drawn from.
#pragma once

#include <cstdint>

struct RandomSeed
{
    uint32_t Words[5] = {0, 0, 0, 0, 0};

    // Words from a clock value t: t, t, t >> 1, t >> 2, t >> 3.
    void Init(uint64_t clock);
    // The same from the absolute clock now.
    void Init();
    // A state that depends on `salt` alone (its bits spread over all five
    // words, the multiply-with-carry words never zero): a game resolved from
    // a saved game draws the same numbers whichever run loads it.
    void Reseed(uint32_t salt);

    // Linear congruential draw: v = state >> 16 (0..65535), then
    // state = state * 214013 + 2531011.
    uint32_t CongruentialRandom16()
    {
        const uint32_t v = Words[0] >> 16;
        Words[0] = Words[0] * 214013u + 2531011u;
        return v;
    }
    // The same as a float in [0, 1): v / 65536.
    float CongruentialRandom() { return float(CongruentialRandom16()) * (1.0f / 65536.0f); }
    // Advances word 0 by n steps in one multiplication, for callers that take
    // several numbers at once.
    void AdvanceCongruential(uint32_t steps);

    // Multiply-with-carry draw: z = 36969*(z & 0xFFFF) + (z >> 16) on word 1,
    // w = 18000*(w & 0xFFFF) + (w >> 16) on word 2, result (z << 16) + w.
    uint32_t MultiplyCarryRandom()
    {
        Words[1] = 36969u * (Words[1] & 0xFFFFu) + (Words[1] >> 16);
        Words[2] = 18000u * (Words[2] & 0xFFFFu) + (Words[2] >> 16);
        return (Words[1] << 16) + Words[2];
    }
    uint32_t NextMultiplyWithCarry() { return MultiplyCarryRandom(); }
};

extern RandomSeed gRandomSeed;
