// VideoDecoderTheora: plays one Ogg file with a Theora picture stream and,
// optionally, a Vorbis sound stream. The render thread owns the reader, the
// Ogg, Theora and Vorbis states, the clock and the frame; the sound thread
// owns the voice, its two buffers and the PCM ring. They talk only through
// member-call messages of the sound thread, in posting order, plus a few
// counters read across threads (atomics). The sound thread frees the object
// (Destroy posts the last message).
#pragma once

#include <AL/al.h>
#include <ogg/ogg.h>
#include <theora/theora.h>
#include <tremor/ivorbiscodec.h>

#include <atomic>
#include <cstdint>

#include "Engine/Sound/OGGStream.h"

class SoundEngine;
class StreamingFileReader;

class VideoDecoderTheora
{
public:
    enum : uint32_t
    {
        TASK_CREATE_VOICE = 0,
        TASK_SOUND_DATA = 1,
        TASK_PUMP = 2,
        TASK_STOP_SOUND = 3,
        TASK_DELETE = 4,
    };
    static constexpr uint32_t READ_SIZE = 0x20000;
    static constexpr uint32_t RING_SIZE = 0x100000;
    static constexpr uint32_t UPLOAD_CHUNK = 16384;
    // Absolute-clock ticks; null: the hardware clock.
    typedef int64_t (*ClockFunction)();

    // Posts to `engine` (the global sound engine by default).
    explicit VideoDecoderTheora(SoundEngine* engine = nullptr);

    // ---- Render thread.
    void SetClock(ClockFunction clock) { Clock = clock; }
    // Stops what plays and opens "<name>.ogv" in the folder.
    void Start(const char* name, const char* folder, bool loop, float volume);
    void Stop();
    // Stops and hands the object to the sound thread, which frees it.
    void Destroy();
    // True when a new frame is due now.
    bool Update();
    // The planes of the last decoded frame, once per frame.
    bool GetFrameYUV(const uint8_t*& y, const uint8_t*& u, const uint8_t*& v, int& yStride, int& uvStride);
    bool IsPlaying() const { return Playing; }
    bool HasVoice() const { return Voice.load(std::memory_order_acquire) != 0; }
    // Picture size (the Theora display frame).
    uint32_t GetWidth() const { return TheoraHeaders ? TheoraInfo.frame_width : 0; }
    uint32_t GetHeight() const { return TheoraHeaders ? TheoraInfo.frame_height : 0; }
    int GetFramesDecoded() const { return FramesDecoded; }
    uint32_t GetBytesSent() const { return BytesSent; }
    uint32_t GetBytesTaken() const { return BytesTaken.load(std::memory_order_acquire); }
    uint32_t GetSoundChannels() const { return VorbisHeaders ? static_cast<uint32_t>(VorbisInfo.channels) : 0; }

    // ---- Sound thread.
    static void ExecuteMessage(void* context, SoundEngine& engine, uint32_t operation);

private:
    ~VideoDecoderTheora();
    double NowSeconds() const;
    int64_t NowTicks() const;
    bool ReadData();
    void QueuePage();
    // A page came out of the sync state.
    void PageTaken() { BytesWithoutPage = 0; }
    // Whether the bytes read lately exceed the readers' bounds; sets Refusal.
    bool IsBeyondBounds();
    bool ParseHeaders();
    void InitDecoders();
    // The error for headers that cannot be used, then the video and the reason.
    void ReportUnusableHeaders(const char* reason) const;
    bool DecodeVideo();
    bool DecodeAudio();
    float SoundTime();
    void Post(uint32_t operation, const void* payload, uint32_t length);
    bool SoundFinished() const;

    void ExecuteSoundTask(SoundEngine& engine, uint32_t operation);
    void AppendAudio(const uint8_t* data, uint32_t length);
    void PumpAudio();
    void StopSound(SoundEngine& engine);

    SoundEngine* Engine;
    ClockFunction Clock = nullptr;
    StreamingFileReader* Reader = nullptr;
    // The file's name for the error lines, and why it was refused (empty
    // while nothing was).
    char Name[64] = {};
    char Refusal[160] = {};
    uint32_t BytesWithoutPage = 0;
    uint32_t BytesWithoutPicture = 0;
    int64_t StartTime = 0;
    float Volume = 1.0f;
    bool Playing = false;
    bool Loop = false;
    theora_state TheoraState = {};
    theora_info TheoraInfo = {};
    theora_comment TheoraComment = {};
    ogg_stream_state TheoraStream = {};
    vorbis_info VorbisInfo = {};
    vorbis_comment VorbisComment = {};
    vorbis_dsp_state VorbisState = {};
    vorbis_block VorbisBlock = {};
    ogg_stream_state VorbisStream = {};
    ogg_sync_state SyncState = {};
    ogg_page Page = {};
    ogg_packet Packet = {};
    bool SyncInitialised = false;
    bool TheoraDecoderInitialised = false;
    bool VorbisDecoderInitialised = false;
    int FramesDecoded = 0;
    int FramesConverted = 0;
    int TheoraHeaders = 0;
    std::atomic<int> VorbisHeaders{0};
    bool SoundNeedsData = false;
    bool VideoNeedsData = false;
    bool FrameReady = false;
    float FrameTime = 0;
    float LongestVideoTime = 0;
    float VideoLoopOffset = 0;
    float LastSoundTime = 0;
    float LongestSoundTime = 0;
    float SoundLoopOffset = 0;
    uint32_t BytesSent = 0;
    // Decoded sound not yet sent: sent once it fills an upload chunk and at
    // the end of each update, so the voice starts on a whole chunk rather
    // than on the first short block, which it would play out before the
    // next one is queued.
    uint8_t* PendingSound = nullptr;
    uint32_t PendingBytes = 0;
    uint32_t PendingCapacity = 0;
    void SendPendingSound();

    // Sound thread.
    SoundEngine* SoundThreadEngine = nullptr;
    std::atomic<ALuint> Voice{0};
    ALuint Buffers[2] = {0, 0};
    uint32_t NextBuffer = 0;
    uint32_t BufferSamples[2] = {0, 0};
    SoundFormat Format;
    uint8_t* Ring = nullptr;
    uint32_t ReadPosition = 0;
    uint32_t Available = 0;
    int32_t LastChunkStart = -1;
    int32_t TailPos = -1;
    int32_t PlayedSamples = 0;
    std::atomic<uint32_t> SoundPosition{0};
    uint32_t RemovedSamples = 0;
    std::atomic<bool> SoundIdle{true};
    std::atomic<uint32_t> BytesTaken{0};
};
