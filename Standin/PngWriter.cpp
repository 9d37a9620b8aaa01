#include "Standin/PngWriter.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

#include "Core/GameConsole.h"

namespace
{
// The largest image kept in one IDAT chunk (chunk lengths stop at 2^31 - 1).
const uint64_t MAX_RAW_BYTES = 0x40000000u;

void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    const uint8_t bytes[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    out.insert(out.end(), bytes, bytes + 4);
}

void PutChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t length)
{
    PutU32(out, static_cast<uint32_t>(length));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (length)
        out.insert(out.end(), data, data + length);
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(length + 4));
    PutU32(out, static_cast<uint32_t>(crc));
}
}  // namespace

bool PngWriter::Encode(const uint8_t* rgba, size_t size, uint32_t width, uint32_t height, std::vector<uint8_t>& out)
{
    out.clear();
    if (!rgba || !width || !height || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
        return false;
    const uint64_t rowBytes = uint64_t(width) * 4u;
    const uint64_t raw = (rowBytes + 1u) * height;  // a filter byte per row
    if (raw > MAX_RAW_BYTES || uint64_t(size) < rowBytes * height)
        return false;

    // A played run writes hundreds of frames of one size: the scratch
    // buffers stay from one image to the next instead of fresh pages each.
    thread_local std::vector<uint8_t> filtered;
    thread_local std::vector<uint8_t> compressed;
    filtered.resize(static_cast<size_t>(raw));
    for (uint32_t y = 0; y < height; ++y)
    {
        uint8_t* row = filtered.data() + size_t(y) * (rowBytes + 1u);
        row[0] = 0;  // filter: none
        std::memcpy(row + 1, rgba + size_t(y) * rowBytes, static_cast<size_t>(rowBytes));
    }
    uLongf compressedSize = compressBound(static_cast<uLong>(raw));
    compressed.resize(compressedSize);
    if (compress2(compressed.data(), &compressedSize, filtered.data(), static_cast<uLong>(raw), Z_BEST_SPEED) != Z_OK)
        return false;

    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.reserve(compressedSize + 64u);
    out.insert(out.end(), kSignature, kSignature + 8);
    std::vector<uint8_t> header;
    PutU32(header, width);
    PutU32(header, height);
    const uint8_t rest[5] = {8, 6, 0, 0, 0};  // 8 bits, RGBA, deflate, adaptive filters, no interlace
    header.insert(header.end(), rest, rest + 5);
    PutChunk(out, "IHDR", header.data(), header.size());
    PutChunk(out, "IDAT", compressed.data(), compressedSize);
    PutChunk(out, "IEND", nullptr, 0);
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
