// The RIFF WAVE reader of sound resources over arbitrary bytes (truncated
// files, fmt lengths below 16, sizes that lie): it accepts only what lies
// inside the buffer, and an accepted format feeds the ADPCM decoder when it
// says MS-ADPCM.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Engine/Sound/OGGStream.h"
#include "Engine/Sound/ResourceSound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    // An exact-size copy, so that any read past the end is caught.
    std::vector<uint8_t> file(data, data + size);
    WaveFormat format;
    uint32_t offset = 0, dataSize = 0;
    if (!ResourceSound::ParseWave(file.data(), static_cast<uint32_t>(file.size()), format, offset, dataSize))
        return 0;
    if (offset > file.size() || dataSize > file.size() - offset)
        __builtin_trap();
    if (format.FormatTag == 2 &&
        AdpcmDecoder::IsSupportedFormat(format.Channels, format.BlockAlign, ResourceSound::DECODE_REQUEST))
    {
        SoundFormat sound;
        sound.Channels = format.Channels;
        sound.SampleRate = format.SampleRate;
        sound.BlockAlign = format.BlockAlign;
        MemoryChunkInput input;
        input.AppendChunk(file.data() + offset, dataSize);
        AdpcmDecoder decoder(sound, &input);
        std::vector<uint8_t> out(ResourceSound::DECODE_REQUEST);
        while (decoder.Decode(out.data(), static_cast<uint32_t>(out.size())) == out.size())
        {
        }
    }
    return 0;
}
