/*
 * Plays an Ogg file with a Theora picture and optional Vorbis sound, decoding on the render thread
 * and playing through OpenAL on the sound thread. Update reads blocks, sorts their pages into the
 * two streams, decodes sound ahead of the clock and returns true when a frame is due, which
 * GetFrameYUV then hands out. Decoded sound travels in heap blocks that the sound thread copies
 * into a ring, frees and feeds to two alternating buffers. That thread reports back through
 * atomics, and its play position corrects the picture's clock. Stop undoes whatever was set up,
 * and Destroy posts the deletion behind it.
 */
#include "Engine/Sound/VideoDecoderTheora.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/Timer.h"
#include "Engine/Sound/SoundEngine.h"
#include "Engine/Sound/SoundSourcePool.h"
#include "Engine/Sound/StreamingFileReader.h"
#include "Engine/Sound/VideoLimits.h"

VideoDecoderTheora::VideoDecoderTheora(SoundEngine* engine) : Engine(engine ? engine : &gSoundEngine) {}

// The ring outlives Stop and serves the voices of later videos, so it is freed only here.
VideoDecoderTheora::~VideoDecoderTheora() { MemoryFree(Ring); }

int64_t VideoDecoderTheora::NowTicks() const
{
    if (Clock)
        return Clock();
    Time t;
    t.LoadHardwareTime();
    return t.Ticks;
}

double VideoDecoderTheora::NowSeconds() const
{
    return static_cast<double>(NowTicks() - StartTime) / Timer::TicksPerSecond;
}

// The 28 bytes are the call's address, the context, the operation and this object's address: 8 + 8
// + 4 + 8. ExecuteMessage reads the object's address, and the task then reads its payload, so the
// order written here must match theirs.
void VideoDecoderTheora::Post(uint32_t operation, const void* payload, uint32_t length)
{
    if (!Engine->BeginMemberCall(&SoundEngine::RunStubMessage, 0, 28 + length))
        return;
    void (*call)(void*, SoundEngine&, uint32_t) = &VideoDecoderTheora::ExecuteMessage;
    const uint64_t context = 0;
    const uint64_t self = reinterpret_cast<uintptr_t>(this);
    Engine->WriteMessageData(&call, 8);
    Engine->WriteMessageData(&context, 8);
    Engine->WriteMessageData(&operation, 4);
    Engine->WriteMessageData(&self, 8);
    if (length)
        Engine->WriteMessageData(payload, length);
    Engine->EndMessage();
}

// ---------------------------------------------------------------------------
// Render thread

void VideoDecoderTheora::Start(const char* name, const char* folder, bool loop, float volume)
{
    // Ends an earlier video first, so its stop is posted ahead of any task of the new one.
    Stop();
    FramesDecoded = FramesConverted = 0;
    TheoraHeaders = 0;
    VorbisHeaders.store(0, std::memory_order_release);
    FrameTime = LongestVideoTime = VideoLoopOffset = 0;
    LastSoundTime = LongestSoundTime = SoundLoopOffset = 0;
    FrameReady = false;
    Playing = true;
    Loop = loop;
    Volume = volume;
    StartTime = NowTicks();
    std::snprintf(Name, sizeof(Name), "%s.ogv", name ? name : "");
    Refusal[0] = 0;
    BytesWithoutPage = BytesWithoutPicture = 0;
    BR_ASSERT_INFO(!Reader, "!Reader");
    // Only the open is posted here; Update sets up the decoders once the loader has answered.
    Reader = new StreamingFileReader(READ_SIZE, name, "ogv", folder, loop);
}

// Each clear is guarded by the count or flag that says its structure was set up, so this may run
// after a partial start, and a second call finds nothing left to clear. The sound thread is told
// to stop in any case.
void VideoDecoderTheora::Stop()
{
    if (TheoraHeaders)
    {
        if (TheoraDecoderInitialised)
            theora_clear(&TheoraState);
        theora_comment_clear(&TheoraComment);
        theora_info_clear(&TheoraInfo);
        ogg_stream_clear(&TheoraStream);
    }
    TheoraDecoderInitialised = false;
    if (VorbisHeaders.load(std::memory_order_relaxed))
    {
        ogg_stream_clear(&VorbisStream);
        if (VorbisDecoderInitialised)
        {
            // The block and the synthesis state depend on the stream's info, so they are cleared
            // before it.
            vorbis_block_clear(&VorbisBlock);
            vorbis_dsp_clear(&VorbisState);
        }
        vorbis_comment_clear(&VorbisComment);
        vorbis_info_clear(&VorbisInfo);
    }
    VorbisDecoderInitialised = false;
    if (SyncInitialised)
        ogg_sync_clear(&SyncState);
    SyncInitialised = false;
    if (Reader)
        Reader->Release();
    Reader = nullptr;
    TheoraHeaders = 0;
    VorbisHeaders.store(0, std::memory_order_release);
    Playing = false;
    if (PendingSound)
        MemoryFree(PendingSound);
    PendingSound = nullptr;
    PendingBytes = PendingCapacity = 0;
    Post(TASK_STOP_SOUND, nullptr, 0);
}

// The object lives on until the sound thread reaches TASK_DELETE; the caller must not use it after
// this call.
void VideoDecoderTheora::Destroy()
{
    Stop();
    Post(TASK_DELETE, nullptr, 0);
}

// Moves one block of the file into the Ogg parser. False means the file is at its end, and from
// then on a null Reader tells the other methods so.
bool VideoDecoderTheora::ReadData()
{
    if (!Reader)
        return false;
    char* buffer = ogg_sync_buffer(&SyncState, READ_SIZE);
    uint32_t n = Reader->Read(buffer, READ_SIZE);
    // Reading 0 bytes marks the end of a pass, so a looping video starts the next one and tries
    // again. A second 0 is taken as the end.
    if (n == 0 && Loop)
    {
        Reader->Rewind();
        n = Reader->Read(buffer, READ_SIZE);
    }
    // The parser handed out room for READ_SIZE bytes and must be told how many arrived, which may
    // be fewer.
    ogg_sync_wrote(&SyncState, static_cast<long>(n));
    // Each read is checked against the bounds (IsBeyondBounds): the counts
    // stay within a read of them.
    BytesWithoutPage += n;
    BytesWithoutPicture += n;
    if (n > 0)
        return true;
    Reader->Release();
    Reader = nullptr;
    return false;
}

// BytesWithoutPicture starts again at 0 with each decoded frame. Refusal is passed along for the
// reason, which Update and InitDecoders print.
bool VideoDecoderTheora::IsBeyondBounds()
{
    // A looping file, or an endless one, would otherwise be read for ever
    // within one update.
    return !VideoLimits::CheckBytesRead(BytesWithoutPage, BytesWithoutPicture, Refusal, sizeof(Refusal));
}

// The page is offered to both streams without a test, because ogg_stream_pagein turns away a page
// with another stream's serial number.
void VideoDecoderTheora::QueuePage()
{
    if (TheoraHeaders)
        ogg_stream_pagein(&TheoraStream, &Page);
    if (VorbisHeaders.load(std::memory_order_relaxed))
        ogg_stream_pagein(&VorbisStream, &Page);
}

// Works in two phases: the opening pages show which streams exist, then packets are read until
// each stream found has its three headers. A file without either stream still returns true;
// InitDecoders checks for the picture.
bool VideoDecoderTheora::ParseHeaders()
{
    // Beginning-of-stream pages name the streams.
    bool beginning = true;
    while (beginning)
    {
        if (!ReadData())
            break;
        if (IsBeyondBounds())
            return false;
        while (ogg_sync_pageout(&SyncState, &Page) > 0)
        {
            PageTaken();
            if (!ogg_page_bos(&Page))
            {
                // The first page that opens no stream already carries packets of a known one, so
                // it is queued before the phase ends.
                QueuePage();
                beginning = false;
                break;
            }
            // A trial stream takes the page, and its first packet is offered to Theora and then to
            // Vorbis. The first stream of each kind is kept; others are cleared.
            ogg_stream_state test;
            ogg_stream_init(&test, ogg_page_serialno(&Page));
            ogg_stream_pagein(&test, &Page);
            ogg_packet packet;
            const bool got = ogg_stream_packetout(&test, &packet) == 1;
            if (got && !TheoraHeaders && theora_decode_header(&TheoraInfo, &TheoraComment, &packet) >= 0)
            {
                // The state is moved, not duplicated: TheoraStream now owns the buffers, so `test`
                // must not be cleared on this path.
                std::memcpy(&TheoraStream, &test, sizeof(test));
                TheoraHeaders = 1;
            }
            else if (got && !VorbisHeaders.load(std::memory_order_relaxed) &&
                     vorbis_synthesis_headerin(&VorbisInfo, &VorbisComment, &packet) >= 0)
            {
                std::memcpy(&VorbisStream, &test, sizeof(test));
                VorbisHeaders.store(1, std::memory_order_release);
            }
            else
                ogg_stream_clear(&test);
        }
    }
    // The remaining header packets.
    while ((TheoraHeaders && TheoraHeaders < 3) ||
           (VorbisHeaders.load(std::memory_order_relaxed) && VorbisHeaders.load(std::memory_order_relaxed) < 3))
    {
        int result;
        while (TheoraHeaders && TheoraHeaders < 3 && (result = ogg_stream_packetout(&TheoraStream, &Packet)) != 0)
        {
            // A negative result reports a gap in the stream's data, which no header can survive.
            if (result < 0 || theora_decode_header(&TheoraInfo, &TheoraComment, &Packet) < 0)
            {
                std::snprintf(Refusal, sizeof(Refusal), "a bad Theora header");
                return false;
            }
            ++TheoraHeaders;
        }
        int vorbis = VorbisHeaders.load(std::memory_order_relaxed);
        while (vorbis && vorbis < 3 && (result = ogg_stream_packetout(&VorbisStream, &Packet)) != 0)
        {
            if (result < 0 || vorbis_synthesis_headerin(&VorbisInfo, &VorbisComment, &Packet) < 0)
            {
                std::snprintf(Refusal, sizeof(Refusal), "a bad Vorbis header");
                return false;
            }
            VorbisHeaders.store(++vorbis, std::memory_order_release);
        }
        // Leaves before another page is taken once both streams are complete.
        if (!((TheoraHeaders && TheoraHeaders < 3) || (vorbis && vorbis < 3)))
            break;
        // Pages already in the parser are used up before more of the file is read.
        if (ogg_sync_pageout(&SyncState, &Page) > 0)
        {
            PageTaken();
            QueuePage();
        }
        else if (!ReadData())
        {
            GameConsole::PrintError(5, "Video error - incomplete file header");
            std::snprintf(Refusal, sizeof(Refusal), "the file ends inside its headers");
            return false;
        }
        else if (IsBeyondBounds())
            return false;
    }
    return true;
}

void VideoDecoderTheora::ReportUnusableHeaders(const char* reason) const
{
    GameConsole::PrintError(5, "Video error - can't parse headers or init decoders");
    // Which video and why, on a line of its own: the error's text is fixed.
    GameConsole::Print(0, 5, "Video %s: %s", Name, reason);
}

// Reads the headers, checks them, starts the decoders and then asks for a voice. Each failure
// prints its reason and ends in Stop, so the caller learns of it from Playing being false.
void VideoDecoderTheora::InitDecoders()
{
    ogg_sync_init(&SyncState);
    SyncInitialised = true;
    vorbis_info_init(&VorbisInfo);
    vorbis_comment_init(&VorbisComment);
    theora_info_init(&TheoraInfo);
    theora_comment_init(&TheoraComment);
    // Streams found count as headers read, so Stop clears what was set up.
    TheoraHeaders = 0;
    bool usable = ParseHeaders();
    if (usable && !TheoraHeaders)
        std::snprintf(Refusal, sizeof(Refusal), "no Theora stream");
    // Only 4:2:0 pictures are played.
    else if (usable && TheoraInfo.pixelformat != OC_PF_420)
        std::snprintf(Refusal, sizeof(Refusal), "pixel format %d is not 4:2:0", int(TheoraInfo.pixelformat));
    else if (usable)
    {
        // The legacy header's width and height are the coded frame's, its
        // frame width and height the picture's.
        const theora_info& i = TheoraInfo;
        const VideoLimits::Picture picture = {i.width,    i.height,   i.frame_width,   i.frame_height,
                                              i.offset_x, i.offset_y, i.fps_numerator, i.fps_denominator};
        usable = VideoLimits::Check(picture, Refusal, sizeof(Refusal));
    }
    // Refusal is tested as well because the branches for a missing stream and a wrong pixel format
    // set only the text and leave `usable` true.
    if (!usable || !TheoraHeaders || Refusal[0])
    {
        if (!Refusal[0])
            std::snprintf(Refusal, sizeof(Refusal), "headers unreadable");
        ReportUnusableHeaders(Refusal);
        // Leave the structures as Stop expects them to be cleared.
        if (!TheoraHeaders)
        {
            theora_comment_clear(&TheoraComment);
            theora_info_clear(&TheoraInfo);
        }
        if (!VorbisHeaders.load(std::memory_order_relaxed))
        {
            vorbis_comment_clear(&VorbisComment);
            vorbis_info_clear(&VorbisInfo);
        }
        Stop();
        return;
    }
    // The same holds for a video without sound that goes on to play.
    if (!VorbisHeaders.load(std::memory_order_relaxed))
    {
        vorbis_comment_clear(&VorbisComment);
        vorbis_info_clear(&VorbisInfo);
    }
    if (theora_decode_init(&TheoraState, &TheoraInfo) != 0)
    {
        ReportUnusableHeaders("the Theora decoder refuses the headers");
        Stop();
        return;
    }
    TheoraDecoderInitialised = true;
    if (VorbisHeaders.load(std::memory_order_relaxed))
    {
        if (vorbis_synthesis_init(&VorbisState, &VorbisInfo) != 0)
        {
            // Cleared by hand, because VorbisDecoderInitialised is still false and Stop would pass
            // over it.
            vorbis_dsp_clear(&VorbisState);
            ReportUnusableHeaders("the Vorbis decoder refuses the headers");
            Stop();
            return;
        }
        vorbis_block_init(&VorbisState, &VorbisBlock);
        VorbisDecoderInitialised = true;
    }
    // Posted after the headers are complete, since the sound thread takes the rate and channels
    // from VorbisInfo. Without a Vorbis stream the task creates no voice.
    Post(TASK_CREATE_VOICE, &Volume, 4);
    SoundNeedsData = VorbisHeaders.load(std::memory_order_relaxed) != 0;
    VideoNeedsData = true;
    BytesSent = 0;
    SoundPosition.store(0, std::memory_order_relaxed);
    Playing = true;
}

// Turns the decoder's sample position into seconds that keep growing across loops. If a 10 s pass
// ends at 10.0 and the next position is 0.1, the drop adds 10 to the offset and the result is
// 10.1. A position of -1, not yet known, counts as 0.
float VideoDecoderTheora::SoundTime()
{
    double d = static_cast<double>(VorbisState.granulepos) / VorbisInfo.rate;
    if (d < 0)
        d = 0;
    if (d > LongestSoundTime)
        LongestSoundTime = static_cast<float>(d);
    if (LastSoundTime > SoundLoopOffset + d + 0.001)
        SoundLoopOffset += LongestSoundTime;
    LastSoundTime = static_cast<float>(SoundLoopOffset + d);
    return LastSoundTime;
}

// Decodes until one frame waits. True means the stream has run out of packets and needs pages;
// false means a frame is ready, including one left from an earlier call.
bool VideoDecoderTheora::DecodeVideo()
{
    while (!FrameReady)
    {
        if (ogg_stream_packetout(&TheoraStream, &Packet) <= 0)
            return true;
        // Only some packets carry a granule position, the rest have -1; the decoder counts on from
        // the last one set.
        if (Packet.granulepos >= 0)
            theora_control(&TheoraState, TH_DECCTL_SET_GRANPOS, &Packet.granulepos, sizeof(Packet.granulepos));
        // A packet the decoder rejects is skipped, and the next one is tried.
        if (theora_decode_packetin(&TheoraState, &Packet) != 0)
            continue;
        // The granule's time is where the frame's showing ends (the first
        // frame, granule 1, shows from 0 to one frame time): the frame is
        // due a frame time before it, when its sound begins.
        const float g = static_cast<float>(theora_granule_time(&TheoraState, TheoraState.granulepos));
        if (g > LongestVideoTime)
            LongestVideoTime = g;
        float start = g;
        if (TheoraInfo.fps_numerator)
            start -= static_cast<float>(TheoraInfo.fps_denominator) / static_cast<float>(TheoraInfo.fps_numerator);
        start = start > 0.0f ? start : 0.0f;
        // A start before the last frame's means the file has begun again. A 10 s pass at 25 frames
        // per second ends with a frame due at 9.96; the next starts at 0, so the offset grows by
        // 10 and that frame is due at 10.
        if (FrameTime > VideoLoopOffset + start)
            VideoLoopOffset += LongestVideoTime;
        FrameTime = VideoLoopOffset + start;
        FrameReady = true;
        ++FramesDecoded;
        BytesWithoutPicture = 0;
    }
    return false;
}

// Takes one step per call: it either stores the samples that are waiting or feeds the decoder one
// packet. True means no usable packet was there and the stream needs more pages.
bool VideoDecoderTheora::DecodeAudio()
{
    ogg_int32_t** pcm = nullptr;
    const int frames = vorbis_synthesis_pcmout(&VorbisState, &pcm);
    if (frames <= 0)
    {
        if (ogg_stream_packetout(&VorbisStream, &Packet) <= 0 || vorbis_synthesis(&VorbisBlock, &Packet) != 0)
            return true;
        vorbis_synthesis_blockin(&VorbisState, &VorbisBlock);
        return false;
    }
    const int channels = VorbisInfo.channels;
    const uint32_t bytes = static_cast<uint32_t>(frames * channels * 2);
    if (PendingBytes + bytes > PendingCapacity)
    {
        // A block starts at UPLOAD_CHUNK bytes, or larger if one decode needs it, so most steps
        // append without allocating.
        const uint32_t capacity = PendingBytes + bytes > UPLOAD_CHUNK ? PendingBytes + bytes : UPLOAD_CHUNK;
        uint8_t* grown = static_cast<uint8_t*>(CountedMalloc(capacity));
        if (PendingBytes)
            std::memcpy(grown, PendingSound, PendingBytes);
        if (PendingSound)
            MemoryFree(PendingSound);
        PendingSound = grown;
        PendingCapacity = capacity;
    }
    int16_t* block = reinterpret_cast<int16_t*>(PendingSound + PendingBytes);
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
        {
            // The shift brings the decoder's integers to 16 bits: 16777216 >> 9 is 32768, one too
            // many, and is clamped to 32767.
            int32_t value = pcm[c][f] >> 9;
            value = value > 32767 ? 32767 : (value < -32768 ? -32768 : value);
            block[f * channels + c] = static_cast<int16_t>(value);
        }
    // Marks the samples as used; without it the next call would get the same ones again.
    vorbis_synthesis_read(&VorbisState, frames);
    PendingBytes += bytes;
    if (PendingBytes >= UPLOAD_CHUNK)
        SendPendingSound();
    return false;
}

// Hands the block itself to the sound thread, which frees it. The pointer is dropped after
// posting, so the next samples go into a new block.
void VideoDecoderTheora::SendPendingSound()
{
    if (!PendingBytes)
        return;
    // Packed, so the payload is 12 bytes with no padding: the task reads 4 for the length and then
    // 8 for the address.
    struct
    {
        uint32_t Bytes;
        uint64_t Block;
    } __attribute__((packed)) payload = {PendingBytes, reinterpret_cast<uintptr_t>(PendingSound)};
    Post(TASK_SOUND_DATA, &payload, sizeof(payload));
    BytesSent += PendingBytes;
    PendingSound = nullptr;
    PendingBytes = PendingCapacity = 0;
}

bool VideoDecoderTheora::SoundFinished() const
{
    // The sound stream is read to its end and everything sent has played.
    return !Reader && SoundNeedsData && BytesTaken.load(std::memory_order_acquire) >= BytesSent &&
           SoundIdle.load(std::memory_order_acquire);
}

// True means a frame is due now. False covers a frame not yet due, a file still opening and the
// end, so Playing tells whether the video goes on. One call decodes at most one new frame.
bool VideoDecoderTheora::Update()
{
    if (!Playing)
        return false;
    if (Reader && !TheoraHeaders)
    {
        // Returns while the loader is still opening the file; a Read at this point would block the
        // render thread.
        if (!Reader->IsReady())
            return false;
        if (!Reader->IsOpen())
        {
            GameConsole::PrintError(5, "Video error - can't open video file for streaming");
            Stop();
            return false;
        }
        InitDecoders();
        if (!Playing)
            return false;
    }
    const bool vorbis = VorbisHeaders.load(std::memory_order_relaxed) != 0;
    const bool voice = HasVoice();
    double t;
    // Sound is decoded up to a second ahead of the clock; before anything
    // is heard the clock stands at 0 (the picture waits for the sound).
    const double ahead = 1.0;
    // With the clock at 0 the first frame, due at 0, can be shown, while later ones wait until the
    // sound is heard.
    if (voice && SoundPosition.load(std::memory_order_acquire) == 0 && !SoundFinished())
    {
        t = 0;
    }
    else
    {
        t = NowSeconds();
        // Once the sound has played out, the picture runs on the wall clock.
        if (voice && vorbis && VorbisInfo.rate > 0 && !SoundFinished())
        {
            const double s = static_cast<double>(SoundPosition.load(std::memory_order_acquire)) / VorbisInfo.rate;
            // Small differences are left alone so the picture does not jitter. At a wall time of
            // 5.0 and a sound time of 4.7 the gap is 0.3, so StartTime moves and the clock reads
            // 4.7. StartTime dates from Start, before the file was open, so the first sound heard
            // may pass through here too.
            if (std::fabs(t - s) > 0.2)
            {
                GameConsole::Print(0, 6, "Video synchronization error. Resyncing...");
                StartTime = NowTicks() - static_cast<int64_t>(s * Timer::TicksPerSecond);
                t = s;
            }
        }
    }
    const double horizon = t + ahead;
    // Each turn decodes a frame if none waits, takes a step of sound, reads a block if either
    // stream ran out, and pumps. The loop ends with a frame ready and the sound decoded to the
    // horizon, at the end of the file, or after a stop.
    for (;;)
    {
        bool skipAudio = false;
        if (!FrameReady && TheoraHeaders)
            VideoNeedsData = DecodeVideo();
        // Sound is held back only while a frame waits. Until then both streams are decoded
        // together, as their pages come mixed in the file.
        if (FrameReady && vorbis && VorbisInfo.rate > 0 && SoundTime() >= horizon)
            skipAudio = true;
        if (vorbis && !skipAudio)
            SoundNeedsData = DecodeAudio();
        if (Reader && (SoundNeedsData || VideoNeedsData))
        {
            // A read at the end of the file that leaves no page brings
            // nothing: the needs stay, so the end is seen in this update
            // rather than the next.
            bool arrived = ReadData();
            while (ogg_sync_pageout(&SyncState, &Page) > 0)
            {
                PageTaken();
                QueuePage();
                arrived = true;
            }
            if (arrived)
                SoundNeedsData = VideoNeedsData = false;
            if (IsBeyondBounds())
            {
                GameConsole::PrintError(5, "Video error - can't decode (%s: %s)", Name, Refusal);
                // Stop clears Playing and Reader, so the test after the pump leaves the loop.
                Stop();
            }
        }
        // Pumping on every turn keeps the source's two buffers supplied while a long decode is
        // under way.
        Post(TASK_PUMP, nullptr, 0);
        if (!Playing)
            break;
        if (!Reader)
        {
            // The whole file is read: the sound its pages still hold is
            // decoded up to the horizon all the same, or a short clip would
            // send one packet a frame and its voice would run dry.
            if (vorbis && !skipAudio && !SoundNeedsData && SoundTime() < horizon)
                continue;
            break;
        }
        if (!FrameReady)
            continue;
        if (vorbis && VorbisInfo.rate > 0 && SoundTime() < horizon)
            continue;
        break;
    }
    // Sends a last piece shorter than UPLOAD_CHUNK as well, so it does not wait for the next
    // update. After a stop nothing is pending and nothing is posted.
    SendPendingSound();
    if (!Playing)
        return false;
    // The video is over when the file is read, both streams are dry, all sound sent was taken and
    // the last frame's time has passed. Taken means queued or dropped, so the last buffers may
    // still be sounding; the decoders and the voice therefore stay until Stop.
    if (!Reader && (!vorbis || SoundNeedsData) && VideoNeedsData &&
        BytesTaken.load(std::memory_order_acquire) >= BytesSent && t > FrameTime && !FrameReady)
    {
        Playing = false;
        return false;
    }
    if (FrameReady && FrameTime <= t)
    {
        // Frees the place for the next frame. GetFrameYUV belongs right after a true result, since
        // a later Update may decode the next picture before it is due.
        FrameReady = false;
        return true;
    }
    return false;
}

// Hands out pointers into the decoder's own picture, without a copy, so they hold only until the
// next decode. Each decoded frame is given once; a second call before another decode returns
// false.
bool VideoDecoderTheora::GetFrameYUV(const uint8_t*& y, const uint8_t*& u, const uint8_t*& v, int& yStride,
                                     int& uvStride)
{
    if (!TheoraHeaders || !TheoraDecoderInitialised || FramesDecoded == FramesConverted)
        return false;
    FramesConverted = FramesDecoded;
    yuv_buffer buffer;
    if (theora_decode_YUVout(&TheoraState, &buffer) != 0)
        return false;
    const int x = static_cast<int>(TheoraInfo.offset_x);
    const int yOffset = static_cast<int>(TheoraInfo.offset_y);
    // Skips to the visible part of the coded frame. With offsets 16 and 8 and a stride of 1024,
    // that is 16 + 8192 = 8208 bytes.
    y = buffer.y + x + buffer.y_stride * yOffset;
    int chroma = 0;
    // The chroma planes are smaller, so the offsets shrink by the size ratio. With ratios of 2 and
    // a stride of 512, the same offsets give 8 + 2048 = 2056. A plane of size 0 leaves its ratio
    // at 0, which skips the division.
    const int xRatio = buffer.uv_width ? buffer.y_width / buffer.uv_width : 0;
    const int yRatio = buffer.uv_height ? buffer.y_height / buffer.uv_height : 0;
    if (xRatio)
        chroma += x / xRatio;
    if (yRatio)
        chroma += buffer.uv_stride * yOffset / yRatio;
    u = buffer.u + chroma;
    v = buffer.v + chroma;
    yStride = buffer.y_stride;
    uvStride = buffer.uv_stride;
    return true;
}

// ---------------------------------------------------------------------------
// Sound thread

void VideoDecoderTheora::ExecuteMessage(void* context, SoundEngine& engine, uint32_t operation)
{
    (void)context;
    uint64_t self = 0;
    if (!engine.ReadMessageData(&self, 8) || !self)
        return;
    reinterpret_cast<VideoDecoderTheora*>(static_cast<uintptr_t>(self))->ExecuteSoundTask(engine, operation);
}

// The operation decides what is still to be read from the message: a volume for a new voice, a
// length and an address for sound data, nothing for the rest.
void VideoDecoderTheora::ExecuteSoundTask(SoundEngine& engine, uint32_t operation)
{
    SoundThreadEngine = &engine;
    switch (operation)
    {
    case TASK_CREATE_VOICE:
    {
        float volume = 1.0f;
        engine.ReadMessageData(&volume, 4);
        BR_ASSERT_INFO(!Voice.load(std::memory_order_relaxed), "!_Voice");
        const int vorbis = VorbisHeaders.load(std::memory_order_acquire);
        // More than two channels have no OpenAL format here: no voice.
        if (vorbis && VorbisInfo.channels >= 1 && VorbisInfo.channels <= 2)
        {
            Format.FormatTag = 1;
            Format.Channels = static_cast<uint16_t>(VorbisInfo.channels);
            Format.SampleRate = static_cast<uint32_t>(VorbisInfo.rate);
            Format.AverageBytesPerSecond = Format.SampleRate * Format.Channels * 2;
            Format.BlockAlign = static_cast<uint16_t>(Format.Channels * 2);
            Format.BitsPerSample = 16;
            // The counters of an earlier video are reset before the new voice is published below.
            BytesTaken.store(0, std::memory_order_release);
            SoundPosition.store(0, std::memory_order_release);
            SoundIdle.store(false, std::memory_order_release);
            const ALuint source = engine.GetSourcePool() ? engine.GetSourcePool()->Acquire() : 0;
            if (source)
            {
                // An earlier video's ring is used again.
                if (!Ring)
                    Ring = static_cast<uint8_t*>(CountedMalloc(RING_SIZE));
                alGenBuffers(2, Buffers);
                NextBuffer = 0;
                alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
                alSourcef(source, AL_GAIN, volume);
            }
            // Stays 0 when the pool gives no source; AppendAudio then discards the sound while
            // still counting it.
            Voice.store(source, std::memory_order_release);
        }
        break;
    }
    case TASK_SOUND_DATA:
    {
        uint32_t bytes = 0;
        uint64_t block = 0;
        engine.ReadMessageData(&bytes, 4);
        engine.ReadMessageData(&block, 8);
        uint8_t* data = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(block));
        // The samples are copied into the ring, so the block, which this task now owns, can be
        // freed at once. The pump that follows lets new data start a silent source.
        AppendAudio(data, bytes);
        MemoryFree(data);
        PumpAudio();
        break;
    }
    case TASK_PUMP:
        PumpAudio();
        break;
    case TASK_STOP_SOUND:
        StopSound(engine);
        break;
    case TASK_DELETE:
        // The voice must be gone by now, which the stop posted by Destroy sees to.
        BR_ASSERT_INFO(!Voice.load(std::memory_order_relaxed), "!_Voice");
        delete this;
        break;
    default:
        break;
    }
}

void VideoDecoderTheora::StopSound(SoundEngine& engine)
{
    const ALuint source = Voice.load(std::memory_order_relaxed);
    // The source goes before its buffers, because OpenAL refuses to delete a buffer that is still
    // attached to a source.
    if (source && engine.GetSourcePool())
        engine.GetSourcePool()->Release(source);
    Voice.store(0, std::memory_order_release);
    if (Buffers[0] || Buffers[1])
        alDeleteBuffers(2, Buffers);
    Buffers[0] = Buffers[1] = 0;
    SoundPosition.store(0, std::memory_order_release);
    PlayedSamples = 0;
    RemovedSamples = 0;
    ReadPosition = Available = 0;
    LastChunkStart = TailPos = -1;
    SoundIdle.store(true, std::memory_order_release);
}

void VideoDecoderTheora::AppendAudio(const uint8_t* data, uint32_t length)
{
    if (!Voice.load(std::memory_order_relaxed) || !Ring)
    {
        // Counted although nothing is played, or Update would wait for these bytes and the video
        // would never end.
        BytesTaken.fetch_add(length, std::memory_order_acq_rel);
        return;
    }
    // Never overwrite what is queued or not yet queued: the excess is
    // dropped and counted as taken.
    const uint32_t room = RING_SIZE - Available - (LastChunkStart >= 0 ? UPLOAD_CHUNK * 2 : 0);
    uint32_t keep = length;
    if (keep > room)
    {
        BytesTaken.fetch_add(keep - room, std::memory_order_acq_rel);
        keep = room;
    }
    // New bytes go behind the unread ones and may wrap. In a ring of 1000 with the read position
    // at 700 and 200 unread, writing starts at 900, and 150 bytes go as 100 at the end and 50 at
    // the start.
    uint32_t write = (ReadPosition + Available) % RING_SIZE;
    uint32_t done = 0;
    while (done < keep)
    {
        const uint32_t part = keep - done < RING_SIZE - write ? keep - done : RING_SIZE - write;
        std::memcpy(Ring + write, data + done, part);
        done += part;
        write = (write + part) % RING_SIZE;
    }
    Available += keep;
}

// Takes back the buffers that have played, publishes the play position and queues at most one new
// chunk. Filling both buffers therefore takes two calls.
void VideoDecoderTheora::PumpAudio()
{
    const ALuint source = Voice.load(std::memory_order_relaxed);
    if (!source)
        return;
    ALint state = AL_INITIAL, queued = 0, processed = 0, o1 = 0, o2 = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    // The sample offset counts from the first buffer still queued, so it is read before and after
    // the unqueueing to see how far that start moved.
    alGetSourcei(source, AL_SAMPLE_OFFSET, &o1);
    for (ALint i = 0; i < processed; ++i)
    {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source, 1, &buffer);
        RemovedSamples += BufferSamples[NextBuffer];
        --queued;
    }
    alGetSourcei(source, AL_SAMPLE_OFFSET, &o2);
    // With two buffers of 4096 samples and an offset of 5000, unqueueing the first leaves 904. The
    // difference of 4096 goes into x, and 904 + 4096 publishes 5000 again, so the position does
    // not jump back.
    const int32_t x = PlayedSamples + (processed > 0 ? o1 - o2 : 0);
    SoundPosition.store(static_cast<uint32_t>(o2 + x), std::memory_order_release);
    // A source that has run dry reports offset 0 both times and the difference adds nothing; the
    // count of removed samples then carries the position forward.
    PlayedSamples = x > static_cast<int32_t>(RemovedSamples) ? x : static_cast<int32_t>(RemovedSamples);
    // Two queued buffers are enough, and an empty ring has nothing to add. The sound is idle only
    // when the queue and the ring are both empty and the source was not playing.
    if (queued > 1 || Available == 0)
    {
        SoundIdle.store(queued == 0 && Available == 0 && state != AL_PLAYING, std::memory_order_release);
        return;
    }
    uint32_t chunk = Available;
    // One upload needs contiguous memory, so a chunk stops at the ring's end and the rest follows
    // in a later call.
    if (chunk > RING_SIZE - ReadPosition)
        chunk = RING_SIZE - ReadPosition;
    if (chunk > UPLOAD_CHUNK)
        chunk = UPLOAD_CHUNK;
    // Keeps whole sample frames: with 4 bytes a frame, 1003 becomes 1000. Less than one frame
    // waits for more data.
    chunk -= chunk % (Format.BlockAlign ? Format.BlockAlign : 1);
    if (chunk == 0)
        return;
    const ALuint buffer = Buffers[NextBuffer];
    alBufferData(buffer, SoundFormatToALFormat(Format), Ring + ReadPosition, static_cast<ALsizei>(chunk),
                 static_cast<ALsizei>(Format.SampleRate));
    // Samples per channel: 4096 bytes of stereo give 32768 / 32 = 1024.
    BufferSamples[NextBuffer] = chunk * 8 / (16 * Format.Channels);
    alSourceQueueBuffers(source, 1, &buffer);
    NextBuffer ^= 1;
    ALint now = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &now);
    // A source stops by itself when its queue runs dry, so it has to be started again and not only
    // the first time.
    if (now != AL_PLAYING)
        alSourcePlay(source);
    TailPos = LastChunkStart;
    LastChunkStart = static_cast<int32_t>(ReadPosition);
    ReadPosition = (ReadPosition + chunk) % RING_SIZE;
    Available -= chunk;
    // Counted once the chunk is queued, before it is heard.
    BytesTaken.fetch_add(chunk, std::memory_order_acq_rel);
    SoundIdle.store(false, std::memory_order_release);
}
