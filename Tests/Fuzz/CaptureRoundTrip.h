// For the saved-state fuzz targets: what a system read from fuzz bytes
// writes (Capture, sized by a first pass with no buffer) must read back
// into a fresh system that writes the very same bytes. It need not equal
// the input: records of an older class version come back in the current
// one, and presence bytes and bools above 1 read as 1.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

template <class System>
void CheckCaptureRoundTrip(System& read)
{
    const uint32_t written = read.Capture(nullptr);
    std::string again(written, '\0');
    if (read.Capture(written ? &again[0] : nullptr) != written)
        std::abort();
    System second;
    if (!second.Apply(again.data(), written))
        std::abort();
    std::string third(second.Capture(nullptr), '\0');
    second.Capture(third.empty() ? nullptr : &third[0]);
    if (third != again)
        std::abort();
}
