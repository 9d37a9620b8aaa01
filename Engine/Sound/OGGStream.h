// Audio decoders: compressed sound data (Ogg Vorbis through Tremor, or
// Microsoft ADPCM) to 16-bit PCM, pulled from an input that is either a list
// of memory chunks or a streaming file reader. Decoders run on the sound
// thread; a streaming input may block while the loader refills its reader.
#pragma once

#include <AL/al.h>
#include <tremor/ivorbisfile.h>

#include <cstdint>

#include "Core/DynArray.h"

class StreamingFileReader;

// Where a decoder reads its compressed bytes; not owned by the decoder.
class AudioDecoderInput
{
public:
    virtual ~AudioDecoderInput() = default;
    // Up to `length` bytes into destination; fewer at the end of the data.
    virtual uint32_t Read(void* destination, uint32_t length) = 0;
};

// Memory already loaded (sound resources): chunks read in order.
class MemoryChunkInput : public AudioDecoderInput
{
public:
    // Nothing for length 0. The memory must outlive the reads.
    void AppendChunk(const void* data, uint32_t length);
    uint32_t Read(void* destination, uint32_t length) override;
    uint32_t GetChunkCount() const { return static_cast<uint32_t>(Chunks.Size()); }
    uint32_t GetChunkLength(uint32_t index) const { return Chunks[static_cast<int>(index)].Length; }

private:
    struct Chunk
    {
        const uint8_t* Data;
        uint32_t Length;
    };
    DynArray<Chunk> Chunks;
};

// A streaming file reader, or none (reads nothing).
class StreamingReaderInput : public AudioDecoderInput
{
public:
    explicit StreamingReaderInput(StreamingFileReader* reader = nullptr) : Reader(reader) {}
    void SetReader(StreamingFileReader* reader) { Reader = reader; }
    uint32_t Read(void* destination, uint32_t length) override;

private:
    StreamingFileReader* Reader;
};

// The output format, laid out as a RIFF WAVE "fmt " block.
struct SoundFormat
{
    uint16_t FormatTag = 0;  // 1 (PCM) once opened
    uint16_t Channels = 0;
    uint32_t SampleRate = 0;
    uint32_t AverageBytesPerSecond = 0;
    uint16_t BlockAlign = 0;
    uint16_t BitsPerSample = 0;
    uint32_t Extra = 0;
};

// The OpenAL buffer format of 1 or 2 channels of 8 or 16 bits; 0 otherwise.
ALenum SoundFormatToALFormat(const SoundFormat& format);

class AudioDecoder
{
public:
    explicit AudioDecoder(AudioDecoderInput* input) : Input(input) {}
    virtual ~AudioDecoder() = default;
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    // Prepares decoding from the input's current position.
    virtual bool Open() = 0;
    // Up to `length` bytes of PCM; fewer means the data ended (or failed).
    virtual uint32_t Decode(void* destination, uint32_t length) = 0;

    const SoundFormat& GetFormat() const { return Format; }
    AudioDecoderInput* GetInput() const { return Input; }

protected:
    SoundFormat Format;
    AudioDecoderInput* Input;
};

class OggVorbisDecoder : public AudioDecoder
{
public:
    explicit OggVorbisDecoder(AudioDecoderInput* input);
    ~OggVorbisDecoder() override;
    // Reads the stream headers (strictly forward: no seeking).
    bool Open() override;
    uint32_t Decode(void* destination, uint32_t length) override;
    bool IsOpened() const { return Opened; }

private:
    static size_t ReadCallback(void* destination, size_t size, size_t count, void* source);

    bool Opened = false;
    OggVorbis_File Stream;
};

class AdpcmDecoder : public AudioDecoder
{
public:
    // The resource's wave format: channels, rate and block align (the
    // compressed block size) stay; the output is 16-bit PCM.
    AdpcmDecoder(const SoundFormat& waveFormat, AudioDecoderInput* input);
    bool Open() override { return true; }
    // Whole blocks only: `length` must be a multiple of the decoded block
    // size. Ends early (with what is written) at a short read or a corrupt
    // block (predictor above 6).
    uint32_t Decode(void* destination, uint32_t length) override;

    // Bytes of PCM one block decodes to; 0 for an unsupported layout
    // (channels other than 1 or 2, block align not above the header or 256
    // and more).
    static uint32_t DecodedBlockSize(uint16_t channels, uint16_t blockAlign);
    // Whether a request of this size is whole blocks of this format.
    static bool IsSupportedFormat(uint16_t channels, uint16_t blockAlign, uint32_t requestSize);

    static constexpr uint32_t MAX_BLOCK = 256;
};
