// Small helpers shared by tests: waiting for another thread, catching what a
// call prints.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace TestSupport
{
// Polls condition for up to about five seconds; true as soon as it holds.
template <class F>
bool Eventually(F condition)
{
    for (int i = 0; i < 5000; ++i)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Runs f and returns what it wrote to standard error (console errors and warnings).
template <class F>
std::string Stderr(F f)
{
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr();
}
}  // namespace TestSupport
