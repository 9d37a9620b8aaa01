/*
 * Plays MP3 audio for a client of the AudioToolbox calls, using libmpg123 to decode and OpenAL to
 * sound. The client's read callback supplies bytes, which the audio file part cuts into whole MP3
 * frames for the client to place in a queue's buffers. Enqueueing a buffer decodes it on the
 * caller's thread and puts the PCM on the queue's OpenAL source. A helper thread for each queue
 * notices what has played and hands the buffers back through the client's callback, which can fill
 * and enqueue them again. An OpenAL context has to be current on the thread that creates a queue.
 * The audio session part is separate: a mutex-guarded listener and an active flag.
 */
#include "iPhone/AudioToolbox.h"
#include "Standin/AudioToolbox_Standin.h"

#include "Core/GameConsole.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <mpg123.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// ---------------------------------------------------------------------------
// Audio file: MP3 frames read forward through the client's read callback.

struct OpaqueAudioFileID
{
    void* Client = nullptr;
    AudioFile_ReadProc Read = nullptr;
    AudioFile_GetSizeProc Size = nullptr;
    AudioStreamBasicDescription Format = {};
    SInt64 DataStart = 0;  // after an ID3v2 tag
    // Moves on after a frame has been read whole, so a failed read can be tried again from the
    // same place.
    SInt64 Position = 0;   // next byte of the stream
    // Counts the packets read since the start. It is compared with 0 to tell a rewind from a first
    // read.
    SInt64 NextPacket = 0;
};

namespace
{
// The largest MP3 frame: 320 kbit/s at 32 kHz, padded.
constexpr UInt32 MAX_FRAME = 1441;

struct FrameHeader
{
    // The whole frame in bytes, its four header bytes included, so a frame's position plus this is
    // where the next one is looked for.
    UInt32 Length = 0;
    UInt32 SampleRate = 0;
    UInt32 Channels = 0;
    // Samples for each channel, not the sum over channels.
    UInt32 Samples = 0;
};

// A Layer III frame header; false for anything else.
bool ParseHeader(const uint8_t* h, FrameHeader& out)
{
    // A frame starts with eleven set bits: all of the first byte and the top three of the second.
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0)
        return false;
    const int version = (h[1] >> 3) & 3;  // 0: 2.5, 2: 2, 3: 1
    const int layer = (h[1] >> 1) & 3;    // 1: Layer III
    const int bitrateIndex = h[2] >> 4;
    const int rateIndex = (h[2] >> 2) & 3;
    const int padding = (h[2] >> 1) & 1;
    // Version 1 is reserved, and bitrate index 0 (free format) gives no rate to compute a length
    // from. Bitrate index 15 and rate index 3 are invalid and would also read past the ends of the
    // tables below.
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return false;
    static const int bitratesV1[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static const int bitratesV2[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static const int ratesV1[3] = {44100, 48000, 32000};
    // MPEG 2 halves the MPEG 1 rate and MPEG 2.5 quarters it: rate index 0 gives 44100, 22050 or
    // 11025.
    const int rate = ratesV1[rateIndex] >> (version == 3 ? 0 : (version == 2 ? 1 : 2));
    const int bitrate = (version == 3 ? bitratesV1 : bitratesV2)[bitrateIndex] * 1000;
    // The samples of a frame divided by the 8 bits of a byte: 1152 / 8 = 144, 576 / 8 = 72.
    const int coefficient = version == 3 ? 144 : 72;
    // At 128 kbit/s and 44100 Hz, 144 * 128000 / 44100 rounds down to 417 bytes, or 418 with the
    // padding byte.
    out.Length = static_cast<UInt32>(coefficient * bitrate / rate + padding);
    out.SampleRate = static_cast<UInt32>(rate);
    // Channel mode 3 is mono; stereo, joint stereo and dual channel all count as two channels.
    out.Channels = ((h[3] >> 6) & 3) == 3 ? 1 : 2;
    out.Samples = version == 3 ? 1152 : 576;
    // The upper bound is the packet size announced to clients, so a longer frame must not get
    // through to their buffers.
    return out.Length >= 4 && out.Length <= MAX_FRAME;
}

// A short read counts as a failure, which is how a frame cut off by the end of the file is left
// out.
bool ReadExactly(AudioFileID file, SInt64 position, UInt32 count, void* destination)
{
    UInt32 got = 0;
    if (file->Read(file->Client, position, count, destination, &got) != noErr)
        return false;
    return got == count;
}

// The next frame header at or after the position (a few bytes of junk are
// stepped over); false at the end.
bool FindFrame(AudioFileID file, SInt64& position, FrameHeader& header)
{
    // Without a size callback the size is 0, so no frame is found and opening the file fails.
    const SInt64 size = file->Size ? file->Size(file->Client) : 0;
    // Moves a byte at a time through at most 4096 start positions. The caller's position is
    // changed as it goes and rests on the header when one is found.
    for (int skipped = 0; skipped < 4096 && position + 4 <= size; ++skipped, ++position)
    {
        uint8_t h[4];
        if (!ReadExactly(file, position, 4, h))
            return false;
        if (ParseHeader(h, header))
            return true;
    }
    return false;
}
}  // namespace

// Succeeds only if a first frame is found, since the stream's format is taken from that frame. The
// caller owns the returned file until AudioFileClose.
OSStatus AudioFileOpenWithCallbacks(void* clientData, AudioFile_ReadProc readFunction, AudioFile_WriteProc,
                                    AudioFile_GetSizeProc getSizeFunction, AudioFile_SetSizeProc, AudioFileTypeID,
                                    AudioFileID* outFile)
{
    if (!outFile || !readFunction)
        return kAudio_ParamError;
    *outFile = nullptr;
    AudioFileID file = new OpaqueAudioFileID();
    file->Client = clientData;
    file->Read = readFunction;
    file->Size = getSizeFunction;
    uint8_t id3[10];
    // The tag's size is four bytes of 7 bits each, not counting its 10-byte header or the optional
    // 10-byte footer (flag 0x10). Size bytes 0, 0, 2, 1 give 2 * 128 + 1 = 257, so the search
    // starts at 267, or 277 with a footer. A file under 10 bytes fails the read and is treated as
    // having no tag.
    if (ReadExactly(file, 0, 10, id3) && std::memcmp(id3, "ID3", 3) == 0)
        file->DataStart = 10 + ((id3[6] & 0x7F) << 21 | (id3[7] & 0x7F) << 14 | (id3[8] & 0x7F) << 7 | (id3[9] & 0x7F)) +
                          ((id3[5] & 0x10) ? 10 : 0);
    SInt64 position = file->DataStart;
    FrameHeader header;
    if (!FindFrame(file, position, header))
    {
        delete file;
        return kAudioFileUnspecifiedError;
    }
    // From here on the start is the first frame itself, past any junk after the tag, so a rewind
    // need not search again.
    file->DataStart = position;
    file->Position = position;
    file->Format.mSampleRate = header.SampleRate;
    file->Format.mFormatID = kAudioFormatMPEGLayer3;
    file->Format.mFramesPerPacket = header.Samples;
    file->Format.mChannelsPerFrame = header.Channels;
    *outFile = file;
    return noErr;
}

// An unknown property is no error here: it reports a size of 0, which tells a client looking for a
// magic cookie that there is none.
OSStatus AudioFileGetPropertyInfo(AudioFileID file, AudioFilePropertyID property, UInt32* outDataSize,
                                  UInt32* isWritable)
{
    if (!file)
        return kAudio_ParamError;
    if (isWritable)
        *isWritable = 0;
    if (outDataSize)
        *outDataSize = property == kAudioFilePropertyDataFormat ? sizeof(AudioStreamBasicDescription)
                       : property == kAudioFilePropertyPacketSizeUpperBound ? 4
                                                                            : 0;  // no magic cookie
    return noErr;
}

OSStatus AudioFileGetProperty(AudioFileID file, AudioFilePropertyID property, UInt32* ioDataSize, void* outData)
{
    if (!file || !ioDataSize || !outData)
        return kAudio_ParamError;
    if (property == kAudioFilePropertyDataFormat && *ioDataSize >= sizeof(AudioStreamBasicDescription))
    {
        std::memcpy(outData, &file->Format, sizeof(AudioStreamBasicDescription));
        *ioDataSize = sizeof(AudioStreamBasicDescription);
        return noErr;
    }
    // The bound is the same for every file. A buffer of this size times the packet count holds
    // whatever AudioFileReadPackets returns.
    if (property == kAudioFilePropertyPacketSizeUpperBound && *ioDataSize >= 4)
    {
        const UInt32 bound = MAX_FRAME;
        std::memcpy(outData, &bound, 4);
        *ioDataSize = 4;
        return noErr;
    }
    *ioDataSize = 0;
    return kAudioFileUnspecifiedError;
}

// The buffer's size is not passed in, so it must have room for the wanted packets at MAX_FRAME
// bytes each. The end of the stream is not an error: fewer packets come back, and finally 0, with
// noErr.
OSStatus AudioFileReadPackets(AudioFileID file, Boolean, UInt32* outNumBytes,
                              AudioStreamPacketDescription* outPacketDescriptions, SInt64 startingPacket,
                              UInt32* ioNumPackets, void* outBuffer)
{
    if (!file || !ioNumPackets || !outBuffer)
        return kAudio_ParamError;
    // Reading runs forward from Position. Asking for packet 0 after earlier reads is the one
    // request that seeks, which lets a client loop a track; other values of startingPacket do not
    // move the position.
    if (startingPacket == 0 && file->NextPacket != 0)
    {
        file->Position = file->DataStart;
        file->NextPacket = 0;
    }
    const UInt32 wanted = *ioNumPackets;
    UInt32 packets = 0, bytes = 0;
    uint8_t* out = static_cast<uint8_t*>(outBuffer);
    while (packets < wanted)
    {
        // The search works on a copy, so the file's own position stays put if this frame cannot be
        // read.
        SInt64 position = file->Position;
        FrameHeader header;
        if (!FindFrame(file, position, header) || !ReadExactly(file, position, header.Length, out + bytes))
            break;
        if (outPacketDescriptions)
        {
            // Packets lie back to back: after a frame of 417 bytes the second starts at offset
            // 417, and if it has 418 bytes the third starts at 835.
            outPacketDescriptions[packets].mStartOffset = bytes;
            outPacketDescriptions[packets].mVariableFramesInPacket = 0;
            outPacketDescriptions[packets].mDataByteSize = header.Length;
        }
        bytes += header.Length;
        ++packets;
        file->Position = position + header.Length;
        ++file->NextPacket;
    }
    *ioNumPackets = packets;
    if (outNumBytes)
        *outNumBytes = bytes;
    return noErr;
}

OSStatus AudioFileClose(AudioFileID file)
{
    delete file;
    return noErr;
}

// ---------------------------------------------------------------------------
// Audio queue: libmpg123 into an OpenAL streaming source, callbacks from a
// helper thread.

namespace
{
// These match the calls of OpenAL's thread-local context extension, which are looked up at run
// time because an implementation may lack them.
typedef ALCboolean(ALC_APIENTRY* SetThreadContextFunction)(ALCcontext*);
typedef ALCcontext*(ALC_APIENTRY* GetThreadContextFunction)();

// The lookup happens once. Null means the extension is absent, and the helper thread then uses the
// process-wide context.
SetThreadContextFunction SetThreadContext()
{
    static const SetThreadContextFunction f =
        reinterpret_cast<SetThreadContextFunction>(alcGetProcAddress(nullptr, "alcSetThreadContext"));
    return f;
}

// A context set for the calling thread goes before the process-wide one, as it does for OpenAL's
// own calls. Null if there is neither.
ALCcontext* CurrentContext()
{
    static const GetThreadContextFunction f =
        reinterpret_cast<GetThreadContextFunction>(alcGetProcAddress(nullptr, "alcGetThreadContext"));
    ALCcontext* context = f ? f() : nullptr;
    return context ? context : alcGetCurrentContext();
}

// Clients hold the address of Buffer, and its data pointer leads into Memory. So each one lives on
// the heap until it is freed, and Memory must not be resized after allocation.
struct OwnedBuffer
{
    AudioQueueBuffer Buffer;
    std::vector<uint8_t> Memory;
};

// PCM made from one enqueued buffer, as OpenAL buffers still on the source.
struct Pending
{
    AudioQueueBufferRef Buffer;
    std::vector<ALuint> ALBuffers;
};
}  // namespace

// Three locks divide the work. Lock is released before a callback runs, so the callback can
// enqueue its buffer again; CallbackLock lets disposal shut callbacks out; PassLock guards the
// pass counters alone.
struct OpaqueAudioQueue
{
    AudioStreamBasicDescription Format = {};
    AudioQueueOutputCallback Callback = nullptr;
    void* UserData = nullptr;
    ALCcontext* Context = nullptr;
    ALuint Source = 0;
    mpg123_handle* Decoder = nullptr;
    // Stays 0 until the decoder has reported a format; no PCM goes to OpenAL before that.
    long Rate = 0;
    int Channels = 0;
    float Volume = 1.0f;
    // Whether the client wants sound, which can differ from the source's state: a source that runs
    // out of buffers stops by itself.
    bool Started = false;
    std::mutex Lock;                 // the fields below, the source's queue
    std::mutex CallbackLock;         // held while a callback runs
    std::deque<Pending> Queued;      // in play order
    // OpenAL buffers that have come off the source, kept for later enqueues and deleted with the
    // queue.
    std::vector<ALuint> FreeBuffers;
    std::vector<OwnedBuffer*> Owned;
    std::atomic<bool> Quit{false};
    std::thread Helper;
    // The helper's passes: one asked for (a number) is done once a pass that
    // started after the ask has called back for what it found.
    std::mutex PassLock;
    std::condition_variable PassAsked;
    std::condition_variable PassDone;
    uint64_t PassesAsked = 0;
    uint64_t PassesDone = 0;

    void Run();
    // Unqueues what has played; returns the buffers to call back for.
    std::vector<AudioQueueBufferRef> Collect();
};

namespace
{
// The live queues, for AudioQueueStandin::CallBackPlayedBuffers: a queue is
// listed from its creation until its disposal starts.
std::mutex gQueuesLock;
std::vector<AudioQueueRef> gQueues;
}  // namespace

// Only gathers the buffers under Lock; the caller runs the callbacks after it is released, because
// AudioQueueEnqueueBuffer takes the same lock.
std::vector<AudioQueueBufferRef> OpaqueAudioQueue::Collect()
{
    std::vector<AudioQueueBufferRef> done;
    std::lock_guard<std::mutex> guard(Lock);
    ALint processed = 0;
    alGetSourcei(Source, AL_BUFFERS_PROCESSED, &processed);
    while (processed > 0 && !Queued.empty())
    {
        Pending& head = Queued.front();
        while (processed > 0 && !head.ALBuffers.empty())
        {
            ALuint buffer = 0;
            // OpenAL gives buffers back in the order they were queued, so this one belongs to the
            // oldest pending entry.
            alSourceUnqueueBuffers(Source, 1, &buffer);
            FreeBuffers.push_back(buffer);
            head.ALBuffers.erase(head.ALBuffers.begin());
            --processed;
        }
        // The head has PCM still to play. It stays in front, so client buffers are returned in the
        // order they were enqueued.
        if (!head.ALBuffers.empty())
            break;
        done.push_back(head.Buffer);
        Queued.pop_front();
    }
    // A buffer that decoded to nothing is done at once.
    while (!Queued.empty() && Queued.front().ALBuffers.empty())
    {
        done.push_back(Queued.front().Buffer);
        Queued.pop_front();
    }
    // A source that ran dry stays stopped when new PCM is queued, so it is set going again here.
    // Without this, one late refill would silence the queue for good.
    if (Started && !Queued.empty())
    {
        ALint state = AL_INITIAL;
        alGetSourcei(Source, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING)
            alSourcePlay(Source);
    }
    return done;
}

void OpaqueAudioQueue::Run()
{
    // A thread-local context applies to one thread, so the helper has to set the queue's context
    // for itself before its first OpenAL call.
    if (SetThreadContextFunction set = SetThreadContext())
        set(Context);
    std::unique_lock<std::mutex> pass(PassLock);
    while (!Quit.load(std::memory_order_acquire))
    {
        // Taken before collecting, so an ask that arrives during the pass is not counted as
        // served. If 5 is read here and a sixth ask comes in, PassesDone becomes 5, the wait below
        // ends at once and the next pass serves the sixth.
        const uint64_t asked = PassesAsked;
        pass.unlock();
        for (AudioQueueBufferRef buffer : Collect())
        {
            // AudioQueueDispose sets Quit under this same lock, so checking it again here
            // guarantees that no callback starts once disposal has set it.
            std::lock_guard<std::mutex> callback(CallbackLock);
            if (Quit.load(std::memory_order_acquire))
                break;
            if (Callback)
                Callback(UserData, this, buffer);
        }
        pass.lock();
        PassesDone = asked;
        PassDone.notify_all();
        // Played buffers are found by looking every 2 ms; an ask or Quit ends the wait sooner.
        PassAsked.wait_for(pass, std::chrono::milliseconds(2), [&] {
            return PassesAsked != asked || Quit.load(std::memory_order_acquire);
        });
    }
    pass.unlock();
    if (SetThreadContextFunction set = SetThreadContext())
        set(nullptr);
}

// Returns once every listed queue has finished a pass begun after this call. It must not be called
// from a queue's callback: the helper would be waiting for its own pass to end.
void AudioQueueStandin::CallBackPlayedBuffers()
{
    // Listed queues are not disposed of meanwhile: disposal waits for this
    // lock before it stops the helper.
    std::lock_guard<std::mutex> listed(gQueuesLock);
    for (AudioQueueRef queue : gQueues)
    {
        std::unique_lock<std::mutex> pass(queue->PassLock);
        const uint64_t wanted = ++queue->PassesAsked;
        queue->PassAsked.notify_one();
        queue->PassDone.wait(pass, [&] { return queue->PassesDone >= wanted; });
    }
}

OSStatus AudioQueueNewOutput(const AudioStreamBasicDescription* format, AudioQueueOutputCallback callback,
                             void* userData, void*, void*, UInt32, AudioQueueRef* outQueue)
{
    if (!format || !outQueue)
        return kAudio_ParamError;
    *outQueue = nullptr;
    ALCcontext* context = CurrentContext();
    if (!context)
        return kAudioFileUnspecifiedError;
    int error = MPG123_OK;
    mpg123_handle* decoder = mpg123_new(nullptr, &error);
    if (!decoder)
        return kAudioFileUnspecifiedError;
    mpg123_param(decoder, MPG123_FLAGS, MPG123_QUIET, 0.0);
    // Clears the decoder's accepted formats, then allows just 16-bit samples at the stream's rate
    // in mono or stereo, which are the layouts the enqueue step can name to OpenAL.
    mpg123_format_none(decoder);
    mpg123_format(decoder, static_cast<long>(format->mSampleRate), MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    // In feed mode the decoder takes its bytes from mpg123_feed instead of opening a file.
    if (mpg123_open_feed(decoder) != MPG123_OK)
    {
        mpg123_delete(decoder);
        return kAudioFileUnspecifiedError;
    }
    AudioQueueRef queue = new OpaqueAudioQueue();
    queue->Format = *format;
    queue->Callback = callback;
    queue->UserData = userData;
    queue->Context = context;
    queue->Decoder = decoder;
    // Drops any earlier error, so the check below speaks for alGenSources alone.
    alGetError();
    alGenSources(1, &queue->Source);
    // A queue without a source is still usable: its buffers get no PCM and are called back on the
    // next pass, so the client keeps running in silence.
    if (alGetError() != AL_NO_ERROR)
        queue->Source = 0;
    // Places the source relative to the listener, so moving the listener does not change how the
    // music sounds.
    alSourcei(queue->Source, AL_SOURCE_RELATIVE, AL_TRUE);
    // Started after the fields are filled in, because the helper reads the context and the
    // callback without a lock.
    queue->Helper = std::thread([queue] { queue->Run(); });
    {
        std::lock_guard<std::mutex> listed(gQueuesLock);
        gQueues.push_back(queue);
    }
    *outQueue = queue;
    return noErr;
}

OSStatus AudioQueueAllocateBuffer(AudioQueueRef queue, UInt32 capacity, AudioQueueBufferRef* outBuffer)
{
    if (!queue || !outBuffer)
        return kAudio_ParamError;
    OwnedBuffer* owned = new OwnedBuffer{AudioQueueBuffer{capacity, nullptr, 0, nullptr}, {}};
    owned->Memory.resize(capacity);
    owned->Buffer.mAudioData = owned->Memory.data();
    std::lock_guard<std::mutex> guard(queue->Lock);
    queue->Owned.push_back(owned);
    *outBuffer = &owned->Buffer;
    return noErr;
}

// Finds the buffer by address, and one from another queue is refused. It must not be waiting in
// Queued any more, since that list holds a bare pointer which the helper would pass to the
// callback.
OSStatus AudioQueueFreeBuffer(AudioQueueRef queue, AudioQueueBufferRef buffer)
{
    if (!queue || !buffer)
        return kAudio_ParamError;
    std::lock_guard<std::mutex> guard(queue->Lock);
    for (size_t i = 0; i < queue->Owned.size(); ++i)
        if (&queue->Owned[i]->Buffer == buffer)
        {
            delete queue->Owned[i];
            queue->Owned.erase(queue->Owned.begin() + static_cast<long>(i));
            return noErr;
        }
    return kAudio_ParamError;
}

// The packet descriptions are not needed, as the decoder finds the frames in the bytes itself.
// Decoding is finished on return, but the client must leave the buffer alone until its callback.
OSStatus AudioQueueEnqueueBuffer(AudioQueueRef queue, AudioQueueBufferRef buffer, UInt32,
                                 const AudioStreamPacketDescription*)
{
    if (!queue || !buffer || buffer->mAudioDataByteSize > buffer->mAudioDataBytesCapacity)
        return kAudio_ParamError;
    std::lock_guard<std::mutex> guard(queue->Lock);
    Pending pending;
    pending.Buffer = buffer;
    mpg123_feed(queue->Decoder, static_cast<const unsigned char*>(buffer->mAudioData), buffer->mAudioDataByteSize);
    std::vector<uint8_t> pcm;
    // Runs until the decoder asks for more data or fails. A frame split between two buffers stays
    // in the decoder and is heard with the second.
    for (;;)
    {
        unsigned char* out = nullptr;
        size_t bytes = 0;
        off_t frame = 0;
        const int result = mpg123_decode_frame(queue->Decoder, &frame, &out, &bytes);
        // Reported before the first frame's samples, and carries none itself; it is where the rate
        // and channel count come from.
        if (result == MPG123_NEW_FORMAT)
        {
            int encoding = 0;
            mpg123_getformat(queue->Decoder, &queue->Rate, &queue->Channels, &encoding);
            continue;
        }
        if (result != MPG123_OK)
            break;
        pcm.insert(pcm.end(), out, out + bytes);
    }
    if (!pcm.empty() && queue->Source && queue->Rate > 0)
    {
        ALuint alBuffer = 0;
        if (!queue->FreeBuffers.empty())
        {
            alBuffer = queue->FreeBuffers.back();
            queue->FreeBuffers.pop_back();
        }
        else
            alGenBuffers(1, &alBuffer);
        // The size is cut to whole sample frames, 4 bytes for 16-bit stereo: 4610 bytes would be
        // passed as 4608.
        alBufferData(alBuffer, queue->Channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                     static_cast<ALsizei>(pcm.size() - pcm.size() % (2 * static_cast<size_t>(queue->Channels))),
                     static_cast<ALsizei>(queue->Rate));
        alSourceQueueBuffers(queue->Source, 1, &alBuffer);
        pending.ALBuffers.push_back(alBuffer);
    }
    // Queued even when no PCM came out, so that the buffer still returns to the client instead of
    // dropping out of its refill cycle.
    queue->Queued.push_back(pending);
    return noErr;
}

OSStatus AudioQueueSetParameter(AudioQueueRef queue, AudioQueueParameterID parameter, AudioQueueParameterValue value)
{
    if (!queue || parameter != kAudioQueueParam_Volume)
        return kAudio_ParamError;
    std::lock_guard<std::mutex> guard(queue->Lock);
    queue->Volume = value;
    if (queue->Source)
        alSourcef(queue->Source, AL_GAIN, value);
    return noErr;
}

OSStatus AudioQueueSetProperty(AudioQueueRef queue, AudioQueuePropertyID, const void*, UInt32)
{
    // MP3 needs no codec cookie.
    return queue ? noErr : kAudio_ParamError;
}

// PCM enqueued before the start is heard from now on. If nothing is queued yet, the helper starts
// the source once something is.
OSStatus AudioQueueStart(AudioQueueRef queue, const void*)
{
    if (!queue)
        return kAudio_ParamError;
    std::lock_guard<std::mutex> guard(queue->Lock);
    queue->Started = true;
    if (queue->Source)
        alSourcePlay(queue->Source);
    return noErr;
}

// Stops at once, whatever the flag says. OpenAL then counts all the source's buffers as processed,
// so the helper's next pass calls back for them. Clearing Started keeps that pass from restarting
// the source.
OSStatus AudioQueueStop(AudioQueueRef queue, Boolean)
{
    if (!queue)
        return kAudio_ParamError;
    std::lock_guard<std::mutex> guard(queue->Lock);
    queue->Started = false;
    if (queue->Source)
        alSourceStop(queue->Source);
    return noErr;
}

// Must not be called from the queue's own callback, because it waits for a running callback and
// then for the helper thread to end. The OpenAL objects and the decoder go after that, when no
// other thread of the queue can touch them.
OSStatus AudioQueueDispose(AudioQueueRef queue, Boolean)
{
    if (!queue)
        return kAudio_ParamError;
    {
        std::lock_guard<std::mutex> listed(gQueuesLock);
        for (size_t i = 0; i < gQueues.size(); ++i)
            if (gQueues[i] == queue)
            {
                gQueues.erase(gQueues.begin() + static_cast<long>(i));
                break;
            }
    }
    {
        // Waits for a callback in progress; none starts afterwards.
        std::lock_guard<std::mutex> callback(queue->CallbackLock);
        queue->Quit.store(true, std::memory_order_release);
    }
    {
        // Holding the lock keeps the notice from falling between the helper's check of Quit and
        // the start of its wait.
        std::lock_guard<std::mutex> pass(queue->PassLock);
        queue->PassAsked.notify_one();
    }
    if (queue->Helper.joinable())
        queue->Helper.join();
    if (queue->Source)
    {
        alSourceStop(queue->Source);
        // OpenAL will not delete a buffer that is attached to a source, so the source lets go of
        // them first.
        alSourcei(queue->Source, AL_BUFFER, 0);
        alDeleteSources(1, &queue->Source);
    }
    // Buffers that had not finished playing join the free ones, so a single call deletes them all.
    for (const Pending& pending : queue->Queued)
        for (ALuint buffer : pending.ALBuffers)
            queue->FreeBuffers.push_back(buffer);
    if (!queue->FreeBuffers.empty())
        alDeleteBuffers(static_cast<ALsizei>(queue->FreeBuffers.size()), queue->FreeBuffers.data());
    for (OwnedBuffer* owned : queue->Owned)
        delete owned;
    mpg123_close(queue->Decoder);
    mpg123_delete(queue->Decoder);
    delete queue;
    return noErr;
}

// ---------------------------------------------------------------------------
// Audio session: its listener and its activation; the host interrupts it.

namespace
{
// Guards the three session values below.
std::mutex gSessionMutex;
AudioSessionInterruptionListener gSessionListener = nullptr;
void* gSessionClient = nullptr;
bool gSessionActive = false;
}  // namespace

OSStatus AudioSessionInitialize(void* runLoop, void* runLoopMode, AudioSessionInterruptionListener listener,
                                void* clientData)
{
    (void)runLoop, (void)runLoopMode;
    std::lock_guard<std::mutex> lock(gSessionMutex);
    // A delegate of a later launch (a test's) takes the session over.
    gSessionListener = listener;
    gSessionClient = clientData;
    return noErr;
}

OSStatus AudioSessionSetActive(Boolean active)
{
    {
        std::lock_guard<std::mutex> lock(gSessionMutex);
        gSessionActive = active != 0;
    }
    // Printed after the lock is released, so the session is not held up by the console.
    GameConsole::Print(1, 6, "Audio session %s", active ? "activated" : "deactivated");
    return noErr;
}

// The active flag is left as it is; it changes only if the listener calls AudioSessionSetActive.
// False means that no listener is installed.
bool AudioSessionStandin::Interrupt(bool begin)
{
    AudioSessionInterruptionListener listener = nullptr;
    void* client = nullptr;
    {
        // The listener is copied out and called without the lock, because it may call
        // AudioSessionSetActive, which takes the same non-recursive mutex.
        std::lock_guard<std::mutex> lock(gSessionMutex);
        listener = gSessionListener;
        client = gSessionClient;
    }
    if (!listener)
        return false;
    GameConsole::Print(1, 6, "Audio session interruption %s", begin ? "begins" : "ends");
    listener(client, begin ? kAudioSessionBeginInterruption : kAudioSessionEndInterruption);
    return true;
}

bool AudioSessionStandin::IsActive()
{
    std::lock_guard<std::mutex> lock(gSessionMutex);
    return gSessionActive;
}

// Returns the session to its state before AudioSessionInitialize; an interruption after this
// reaches nobody.
void AudioSessionStandin::Reset()
{
    std::lock_guard<std::mutex> lock(gSessionMutex);
    gSessionListener = nullptr;
    gSessionClient = nullptr;
    gSessionActive = false;
}
