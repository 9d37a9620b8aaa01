// Screenshots as PNG files (libpng): 8-bit RGBA, rows unfiltered, the
// fastest compression.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class PngWriter
{
public:
    // Encodes width x height RGBA pixels, top row first, rows tightly packed.
    // False for an empty image, one of more than 1 GiB of pixels, or pixel
    // data shorter than the image.
    static bool Encode(const uint8_t* rgba, size_t size, uint32_t width, uint32_t height, std::vector<uint8_t>& out);
    // Encodes and writes the file; false (after one error line) when encoding
    // or writing fails.
    static bool WriteFile(const char* path, const uint8_t* rgba, size_t size, uint32_t width, uint32_t height);
};
