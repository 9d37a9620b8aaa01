// Screenshots as PNG: what the writer encodes is read back by an independent
// Python reader (zlib and struct only).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Standin/PngWriter.h"

namespace
{
std::string RunReader(const std::string& path, const std::string& pixels, int& status)
{
    // The path is quoted against spaces but must not hold a single quote itself. The pixels stay
    // unquoted, so the shell splits them into separate arguments. Errors are folded into the
    // output, so a failed status check can print them.
    const std::string command =
        std::string("python3 '") + BRENIL_TEST_SCRIPTS_DIR + "/png_reader.py' '" + path + "' " + pixels + " 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
    {
        // No reader ran; -1 makes the caller's check for status 0 fail.
        status = -1;
        return output;
    }
    char buffer[512];
    size_t n = 0;
    // Read to the end before pclose, so the reader can't stall on a full pipe.
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, n);
    status = pclose(pipe);
    return output;
}

// The process id keeps test processes running at the same time off each other's files.
std::string TempPath(const char* name) { return std::string("/tmp/brenil_png_") + std::to_string(getpid()) + "_" + name; }
}  // namespace

TEST(PngWriterTest, AnIndependentReaderSeesTheSamePixels)
{
    const uint32_t width = 5, height = 3;
    std::vector<uint8_t> rgba(width * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            uint8_t* p = &rgba[(y * width + x) * 4];
            // No value wraps: x * 50 and y * 100 both end at 200. The channels differ, so swapped
            // channels, rows or columns would show; pixel (4, 2) is 200 200 251 130.
            p[0] = uint8_t(x * 50);
            p[1] = uint8_t(y * 100);
            p[2] = uint8_t(255 - x);
            p[3] = uint8_t(128 + y);
        }
    const std::string path = TempPath("gradient.png");
    ASSERT_TRUE(PngWriter::WriteFile(path.c_str(), rgba.data(), rgba.size(), width, height));
    int status = 0;
    const std::string output = RunReader(path, "0 0 4 0 2 1 4 2", status);
    std::remove(path.c_str());
    ASSERT_EQ(status, 0) << output;
    EXPECT_EQ(output, "5 3\n0 0 255 128\n200 0 251 128\n100 100 253 129\n200 200 251 130\n");
}

TEST(PngWriterTest, ImagesWithoutPixelsOrWithShortDataAreRefused)
{
    std::vector<uint8_t> png;
    // Exactly the 2 * 2 * 4 bytes of a 2x2 image, so 15 is one too few.
    std::vector<uint8_t> rgba(16, 0xFF);
    struct Case
    {
        const uint8_t* Data;
        size_t Size;
        uint32_t Width, Height;
    };
    const Case cases[] = {
        {nullptr, 16, 2, 2},        // no data
        {rgba.data(), 16, 0, 2},    // no width
        {rgba.data(), 16, 2, 0},    // no height
        {rgba.data(), 15, 2, 2},    // a byte short
        {rgba.data(), 16, 0x80000000u, 1},  // wider than PNG allows
        {rgba.data(), 16, 1u << 20, 1u << 20},  // more pixels than the writer takes
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(PngWriter::Encode(c.Data, c.Size, c.Width, c.Height, png)) << c.Width << "x" << c.Height;
        EXPECT_TRUE(png.empty());
    }
    // The same buffer passes at 2x2, so each refusal above comes from the one argument its case
    // changed.
    EXPECT_TRUE(PngWriter::Encode(rgba.data(), 16, 2, 2, png));
    EXPECT_FALSE(png.empty());

    testing::internal::CaptureStderr();
    EXPECT_FALSE(PngWriter::WriteFile("/nonexistent-dir/x.png", rgba.data(), 16, 2, 2));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Cannot write the PNG file /nonexistent-dir/x.png"), std::string::npos) << log;
}
