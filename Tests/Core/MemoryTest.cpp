#include <gtest/gtest.h>

#include "Core/Memory.h"
#include "Support/ExpectedAssertions.h"

TEST(Memory, AssertionReportsConditionLineAndFile)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"1 + 1 == 3 && \"Arithmetic\""};
    testing::internal::CaptureStderr();
    const bool ok = BR_CHECK(1 + 1 == 3 && "Arithmetic");
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ok);
    EXPECT_NE(out.find("Assertion failed! (1 + 1 == 3 && \"Arithmetic\") in "), std::string::npos) << out;
    EXPECT_NE(out.find("MemoryTest.cpp. Info: "), std::string::npos) << out;
}

// Other tests may leave threads that allocate, so the figures are lower bounds.
TEST(Memory, FrameCountersCountMallocReallocAndNew)
{
    ResetFrameAllocationCounters();
    void* p = CountedMalloc(100);
    p = CountedRealloc(p, 200);
    // Held through a volatile pointer: an optimiser may otherwise leave out
    // a new-expression whose memory nothing sees.
    char* volatile q = new char[1000];
    MemoryFree(p);
    delete[] q;
    ResetFrameAllocationCounters();
    uint32_t count = 0, bytes = 0;
    GetLastFrameAllocationCount(count, bytes);
    EXPECT_GE(count, 3u);
    EXPECT_GE(bytes, 1300u);
}

TEST(Memory, AssertionInfoTextIsPrinted)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"false && \"Broken\""};
    testing::internal::CaptureStderr();
    BR_ASSERT_INFO(false && "Broken", "some/file.bin");
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("(false && \"Broken\")"), std::string::npos) << out;
    EXPECT_NE(out.find(". Info: some/file.bin"), std::string::npos) << out;
}
