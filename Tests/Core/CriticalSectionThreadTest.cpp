/*
 * Checks that a CriticalSection lets its owner enter again, shuts out other threads until each
 * Enter is matched by a Leave, and serialises a shared counter.
 */
#include <gtest/gtest.h>

#include <thread>

#include "Core/CriticalSection.h"

TEST(CriticalSection, OwnerMayEnterAgainOthersMayNot)
{
    CriticalSection section;
    ASSERT_TRUE(section.Enter(true));
    ASSERT_TRUE(section.Enter(false));  // recursive

    bool otherGotIt = true;
    // Enter(false) reports failure instead of waiting, so join returns although the section is
    // held, and the flag is read without a race.
    std::thread([&] { otherGotIt = section.Enter(false); }).join();
    EXPECT_FALSE(otherGotIt);

    section.Leave();
    std::thread([&] { otherGotIt = section.Enter(false); }).join();
    EXPECT_FALSE(otherGotIt) << "still held once";

    section.Leave();
    std::thread([&] {
        otherGotIt = section.Enter(false);
        if (otherGotIt)
            section.Leave();
    }).join();
    EXPECT_TRUE(otherGotIt);
}

TEST(CriticalSection, SerialisesIncrementsOfSeveralThreads)
{
    CriticalSection section;
    int counter = 0;
    std::thread threads[4];
    for (std::thread& t : threads)
        t = std::thread([&] {
            for (int i = 0; i < 10000; ++i)
            {
                // Held for one increment at a time; without it the threads would race and lose
                // counts.
                ScopedCriticalSection lock(section);
                ++counter;
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(counter, 40000);
}
