#include <gtest/gtest.h>

#include <string>

#include "Core/MathTestSupport.h"
#include "Core/RandomSeed.h"

namespace
{
const uint32_t SeedWords[][5] = {
    {0, 0, 0, 0, 0},
    {1, 2, 3, 4, 5},
    {0xFFFFFFFFu, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x3FFFFFFFu, 0x1FFFFFFFu},
    {0x12345678u, 0x9ABCDEF0u, 0x0F0F0F0Fu, 7, 8},
    {2531011u, 36969u, 18000u, 0, 0},
};
constexpr int Draws = 40;
}  // namespace

// Both generators against a Python model written from the formulas.
TEST(RandomSeed, GeneratorsMatchTheirModel)
{
    std::string arguments = std::to_string(Draws);
    for (const auto& words : SeedWords)
        for (uint32_t w : words)
            arguments += " " + std::to_string(w);
    const auto lines = MathTest::SplitLines(MathTest::RunPythonScript("random_seed_model.py", arguments));
    ASSERT_EQ(lines.size(), 2 * (sizeof(SeedWords) / sizeof(SeedWords[0])));

    for (size_t s = 0; s < sizeof(SeedWords) / sizeof(SeedWords[0]); ++s)
    {
        const auto& lcg = lines[2 * s];
        const auto& mwc = lines[2 * s + 1];
        ASSERT_EQ(lcg[0], "lcg");
        ASSERT_EQ(lcg.size(), size_t(Draws + 2));
        ASSERT_EQ(mwc[0], "mwc");
        ASSERT_EQ(mwc.size(), size_t(Draws + 3));

        RandomSeed seed, floats;
        std::copy(SeedWords[s], SeedWords[s] + 5, seed.Words);
        floats = seed;
        for (int i = 0; i < Draws; ++i)
        {
            const uint32_t expected = uint32_t(MathTest::ParseUnsigned(lcg[1 + i]));
            EXPECT_EQ(seed.CongruentialRandom16(), expected) << s << " draw " << i;
            EXPECT_EQ(floats.CongruentialRandom(), float(expected) / 65536.0f);
        }
        EXPECT_EQ(seed.Words[0], MathTest::ParseUnsigned(lcg[Draws + 1]));

        for (int i = 0; i < Draws; ++i)
            EXPECT_EQ(seed.MultiplyCarryRandom(), MathTest::ParseUnsigned(mwc[1 + i])) << s << " draw " << i;
        EXPECT_EQ(seed.Words[1], MathTest::ParseUnsigned(mwc[Draws + 1]));
        EXPECT_EQ(seed.Words[2], MathTest::ParseUnsigned(mwc[Draws + 2]));
        // The other words are not drawn from.
        EXPECT_EQ(seed.Words[3], SeedWords[s][3]);
        EXPECT_EQ(seed.Words[4], SeedWords[s][4]);
    }
}

TEST(RandomSeed, CongruentialFloatsStayBelowOne)
{
    RandomSeed seed;
    seed.Words[0] = 0xFFFFFFFFu;
    EXPECT_EQ(seed.CongruentialRandom(), 65535.0f / 65536.0f);
    for (int i = 0; i < 1000; ++i)
    {
        const float r = seed.CongruentialRandom();
        EXPECT_GE(r, 0.0f);
        EXPECT_LT(r, 1.0f);
    }
}

TEST(RandomSeed, AdvanceMatchesSingleSteps)
{
    for (uint32_t steps : {0u, 1u, 2u, 3u, 17u, 1000u, 65537u})
    {
        RandomSeed jumped, walked;
        jumped.Words[0] = walked.Words[0] = 0xDEADBEEFu;
        jumped.AdvanceCongruential(steps);
        for (uint32_t i = 0; i < steps; ++i)
            walked.CongruentialRandom16();
        EXPECT_EQ(jumped.Words[0], walked.Words[0]) << steps;
    }
}

TEST(RandomSeed, InitSpreadsTheClockOverTheWords)
{
    RandomSeed seed;
    const uint64_t clock = 0x0123456789ABCDEFull;
    seed.Init(clock);
    EXPECT_EQ(seed.Words[0], uint32_t(clock));
    EXPECT_EQ(seed.Words[1], uint32_t(clock));
    EXPECT_EQ(seed.Words[2], uint32_t(clock >> 1));
    EXPECT_EQ(seed.Words[3], uint32_t(clock >> 2));
    EXPECT_EQ(seed.Words[4], uint32_t(clock >> 3));
}

TEST(RandomSeed, GlobalStateIsSeededBeforeMain)
{
    // Words 3 and 4 are never drawn from, so they still show the start-up clock.
    EXPECT_TRUE(gRandomSeed.Words[3] != 0 || gRandomSeed.Words[4] != 0);
    EXPECT_EQ(gRandomSeed.Words[3] >> 1, gRandomSeed.Words[4] & 0x7FFFFFFFu);
}
