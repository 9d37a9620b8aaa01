// Inflate state of one compressed container entry.
#pragma once

#include <cstdint>

#include <zlib.h>

// Deflate cannot pack more than about 1032 bytes into one: no entry inflates
// beyond this many times its stored size.
constexpr uint32_t MAX_INFLATE_RATIO = 1032;

class DecompressionContext
{
public:
    // Kind 0 none, 1 deflate data in a gzip wrapper, 2 reserved (no decoder).
    explicit DecompressionContext(uint8_t kind);
    ~DecompressionContext();

    DecompressionContext(const DecompressionContext&) = delete;
    DecompressionContext& operator=(const DecompressionContext&) = delete;

    // Inflates from `input` into `output`. On return `inputLength` holds the
    // bytes consumed and `outputLength` the bytes produced; both are bounded by
    // what was passed in. Corrupt data (or a kind without a decoder) latches
    // HasFailed; the caller names the entry.
    void Decompress(const uint8_t* input, uint32_t& inputLength, uint8_t* output, uint32_t& outputLength);

    bool HasFailed() const { return Failed; }
    // True once the compressed stream (with its gzip trailer) has ended.
    bool HasEnded() const { return Ended; }
    // zlib's result for the corrupt data, or 0 (a kind without a decoder, or
    // no failure).
    int GetFailure() const { return Result; }

private:
    uint8_t Kind;
    bool Ready = false;
    bool Failed = false;
    bool Ended = false;
    int Result = 0;
    z_stream Stream;
};
