// Small helpers shared by tests: waiting for another thread, catching what a
// call prints, counting what it printed.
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

// How often part stands in text, without overlaps.
inline int CountOccurrences(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}
}  // namespace TestSupport
