#include <gtest/gtest.h>

#include "Core/Memory.h"

TEST(Memory, AssertionReportsConditionLineAndFile)
{
    testing::internal::CaptureStderr();
    const bool ok = BR_CHECK(1 + 1 == 3 && "Arithmetic");
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ok);
    EXPECT_NE(out.find("Assertion failed! (1 + 1 == 3 && \"Arithmetic\") in "), std::string::npos) << out;
    EXPECT_NE(out.find("MemoryTest.cpp. Info: "), std::string::npos) << out;
}
