#include "Core/Container/DecompressionContext.h"

#include "Core/Memory.h"

#include <cstring>

DecompressionContext::DecompressionContext(uint8_t kind) : Kind(kind)
{
    std::memset(&Stream, 0, sizeof(Stream));
    if (Kind == 1)
    {
        // Window bits 16 + 15: the gzip wrapper only, with its CRC and length check.
        const int res = inflateInit2(&Stream, 16 + MAX_WBITS);
        Ready = res == Z_OK;
        Failed = !Ready;
    }
    else if (Kind != 0)
    {
        // The index names a kind without a decoder: outside data, so the
        // stream's reader says it and fails (no assertion).
        Failed = true;
    }
}

DecompressionContext::~DecompressionContext()
{
    if (Ready)
        inflateEnd(&Stream);
}

void DecompressionContext::Decompress(const uint8_t* input, uint32_t& inputLength, uint8_t* output,
                                      uint32_t& outputLength)
{
    if (!Ready || Failed || Ended || !output)
    {
        inputLength = 0;
        outputLength = 0;
        return;
    }
    Stream.next_in = const_cast<Bytef*>(input);
    Stream.avail_in = input ? inputLength : 0;
    Stream.next_out = output;
    Stream.avail_out = outputLength;
    const uInt inBefore = Stream.avail_in;
    const uInt outBefore = Stream.avail_out;
    const int res = inflate(&Stream, Z_SYNC_FLUSH);
    inputLength = inBefore - Stream.avail_in;
    outputLength = outBefore - Stream.avail_out;
    if (res == Z_STREAM_END)
        Ended = true;
    // Z_BUF_ERROR only says no progress was possible with these buffers.
    else if (res != Z_OK && res != Z_BUF_ERROR)
    {
        // Broken data in a container is outside data: the stream's reader
        // names the entry (no assertion).
        Result = res;
        Failed = true;
    }
}
