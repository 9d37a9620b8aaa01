#include "Standin/PngWriter.h"

#include <png.h>
#include <zlib.h>

#include <cstdio>

#include "Core/GameConsole.h"

namespace
{
// The largest image encoded: its pixels and the encoder's buffers stay well
// inside memory (a frame of the largest view is a quarter of it).
const uint64_t MAX_RAW_BYTES = 0x40000000u;

void AppendToVector(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void FlushNothing(png_structp) {}

// libpng reports a failure by a long jump back into this function: nothing
// in its frame has a destructor the jump would skip.
bool EncodeWithLibpng(const uint8_t* rgba, uint32_t width, uint32_t height, std::vector<uint8_t>& out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, AppendToVector, FlushNothing);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // A played run writes hundreds of frames: the fastest compression, rows
    // unfiltered.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, Z_BEST_SPEED);
    png_write_info(png, info);
    for (uint32_t y = 0; y < height; ++y)
        png_write_row(png, rgba + size_t(y) * width * 4u);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
}  // namespace

bool PngWriter::Encode(const uint8_t* rgba, size_t size, uint32_t width, uint32_t height, std::vector<uint8_t>& out)
{
    out.clear();
    if (!rgba || !width || !height || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
        return false;
    const uint64_t rowBytes = uint64_t(width) * 4u;
    if (rowBytes * height > MAX_RAW_BYTES || uint64_t(size) < rowBytes * height)
        return false;
    if (!EncodeWithLibpng(rgba, width, height, out))
    {
        out.clear();
        return false;
    }
    return true;
}

bool PngWriter::WriteFile(const char* path, const uint8_t* rgba, size_t size, uint32_t width, uint32_t height)
{
    thread_local std::vector<uint8_t> png;
    if (!Encode(rgba, size, width, height, png))
    {
        GameConsole::PrintError(5, "Cannot encode a %ux%u image as PNG", width, height);
        return false;
    }
    FILE* file = path ? std::fopen(path, "wb") : nullptr;
    bool ok = file && std::fwrite(png.data(), 1, png.size(), file) == png.size();
    if (file && std::fclose(file) != 0)
        ok = false;
    if (!ok)
        GameConsole::PrintError(5, "Cannot write the PNG file %s", path ? path : "(none)");
    return ok;
}
