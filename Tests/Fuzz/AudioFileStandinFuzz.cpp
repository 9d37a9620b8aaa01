// The MP3 audio file stand-in over arbitrary bytes read through a callback
// that serves only part of the file, as the music player's sliding window
// does: opening, the format and packet reads end cleanly, every packet
// fits its buffer and its description, and reads stay inside the data.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "iPhone/AudioToolbox.h"

namespace
{
struct Source
{
    const uint8_t* Data;
    size_t Size;
    size_t Window;  // bytes the callback serves from the start
};

OSStatus Read(void* client, SInt64 position, UInt32 count, void* buffer, UInt32* actual)
{
    const Source* source = static_cast<const Source*>(client);
    *actual = 0;
    if (position < 0 || static_cast<size_t>(position) >= source->Window)
        return noErr;
    const size_t n = std::min<size_t>(count, source->Window - static_cast<size_t>(position));
    std::memcpy(buffer, source->Data + position, n);
    *actual = static_cast<UInt32>(n);
    return noErr;
}

SInt64 Size(void* client) { return static_cast<SInt64>(static_cast<const Source*>(client)->Size); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > (1u << 20))
        return 0;
    Source source = {data + 1, size - 1, (size - 1) * (1 + data[0] % 4) / 4};
    AudioFileID file = nullptr;
    if (AudioFileOpenWithCallbacks(&source, &Read, nullptr, &Size, nullptr, kAudioFileMP3Type, &file) != noErr)
        return 0;
    AudioStreamBasicDescription format;
    UInt32 length = sizeof(format);
    AudioFileGetProperty(file, kAudioFilePropertyDataFormat, &length, &format);
    UInt32 bound = 0;
    length = 4;
    AudioFileGetProperty(file, kAudioFilePropertyPacketSizeUpperBound, &length, &bound);
    const UInt32 perBuffer = 16384 / (bound ? bound : 1);
    std::vector<uint8_t> buffer(16384);
    std::vector<AudioStreamPacketDescription> descriptions(perBuffer);
    SInt64 next = 0;
    for (int round = 0; round < 64; ++round)
    {
        UInt32 bytes = 0, packets = perBuffer;
        AudioFileReadPackets(file, false, &bytes, descriptions.data(), next, &packets, buffer.data());
        if (packets == 0 || packets > perBuffer || bytes > buffer.size())
            break;
        for (UInt32 i = 0; i < packets; ++i)
            if (descriptions[i].mStartOffset + descriptions[i].mDataByteSize > bytes)
                __builtin_trap();
        next += packets;
    }
    AudioFileClose(file);
    return 0;
}
