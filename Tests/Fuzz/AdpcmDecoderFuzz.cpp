// The MS-ADPCM decoder over arbitrary block data and layouts: the first two
// bytes choose channels and block align (including unsupported ones, block
// align 256 and more), the rest is the data, with predictors above 6, huge
// steps and a cut-off last block. Decoding ends cleanly and never writes past
// the request.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Core/Memory.h"
#include "Engine/Sound/OGGStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3 || size > (1u << 20))
        return 0;
    gAssertionsEnabled = 0;  // corrupt blocks are expected here
    SoundFormat format;
    format.Channels = static_cast<uint16_t>(data[0] % 4);
    format.BlockAlign = static_cast<uint16_t>(data[1] + (data[2] & 1) * 256);
    format.SampleRate = 22050;
    MemoryChunkInput input;
    input.AppendChunk(data + 3, static_cast<uint32_t>(size - 3));
    AdpcmDecoder decoder(format, &input);
    const uint32_t unit = AdpcmDecoder::DecodedBlockSize(format.Channels, format.BlockAlign);
    const uint32_t request = unit ? unit * (1 + data[2] / 2 % 8) : 16384;
    std::vector<uint8_t> out(request);
    while (decoder.Decode(out.data(), request) == request && unit)
    {
    }
    return 0;
}
