/*
 * Plays an MP3 through an AudioQueue with two buffers instead of an OpenAL source. Bytes go from
 * the streaming reader into a sliding window, AudioFile pulls them from there through ReadCallback
 * and SizeCallback, and FillBuffer copies the resulting packets into a free queue buffer. Update
 * drives it all: it waits for the reader, calls StartPlayer once, then refills at most one buffer
 * per call until the file ends and the queue drains. OutputCallback runs on a thread of the queue
 * and only marks buffers free, so Enqueued and EnqueuedCount are touched under Lock.
 */
#include "Engine/Sound/SoundInstanceMP3iPhone.h"

#include <cstring>
#include <limits>

#include "Core/GameConsole.h"
#include "Engine/Sound/StreamingFileReader.h"

SoundInstanceMP3iPhone::SoundInstanceMP3iPhone(SoundEngine& engine, EntityAudioStub* owner, const char* name,
                                               uint32_t id, const SoundParamWrapper& params, const char* entryName)
    : SoundInstance(engine, owner, name, id, params, entryName)
{
    CreatePlayer(Params.Volume);
}

SoundInstanceMP3iPhone::~SoundInstanceMP3iPhone() { DestroyPlayer(); }

void SoundInstanceMP3iPhone::CreatePlayer(float volume)
{
    MP3 = new Player();
    // A loop count of zero means endless; the reader and the end-of-file handling both follow this
    // flag.
    MP3->Loop = Params.LoopCount == 0;
    MP3->Volume = volume;
    MP3->Reader = new StreamingFileReader(WINDOW_SIZE, FileName.GetTextSafe(), nullptr, "sounds", MP3->Loop);
}

// The queue goes first, stopped synchronously, because OutputCallback uses the Player. The file
// closes before the reader is released, since its callbacks read through it. Handles are tested
// one by one because the sound can end before or midway through StartPlayer.
void SoundInstanceMP3iPhone::DestroyPlayer()
{
    if (!MP3)
        return;
    if (MP3->Queue)
    {
        AudioQueueStop(MP3->Queue, true);
        for (AudioQueueBufferRef buffer : MP3->DataBuffers)
            if (buffer)
                AudioQueueFreeBuffer(MP3->Queue, buffer);
        AudioQueueDispose(MP3->Queue, true);
    }
    if (MP3->File)
        AudioFileClose(MP3->File);
    if (MP3->Reader)
        MP3->Reader->Release();
    delete[] MP3->PacketDescriptions;
    delete MP3;
    MP3 = nullptr;
}

void SoundInstanceMP3iPhone::OnContextResumed()
{
    // The platform loses the queue with the interruption: start again from
    // the beginning of the file at the last volume.
    const float volume = LastGain == std::numeric_limits<float>::max() ? Params.Volume : LastGain;
    DestroyPlayer();
    CreatePlayer(volume);
}

// Before the queue exists the gain is only remembered; StartPlayer applies it once the queue is
// created.
bool SoundInstanceMP3iPhone::SetGain(float gain)
{
    if (!MP3)
        return true;
    MP3->Volume = gain;
    if (MP3->Queue)
        AudioQueueSetParameter(MP3->Queue, kAudioQueueParam_Volume, gain);
    return true;
}

void SoundInstanceMP3iPhone::FillWindow()
{
    const UInt32 got = MP3->Reader->Read(MP3->Window + MP3->DataInMP3Window, WINDOW_SIZE - MP3->DataInMP3Window);
    MP3->DataInMP3Window += got;
}

// Serves file offsets out of the window, which only slides forward; going back to earlier bytes
// takes Rewind. At the end of the window the read is cut short: with start 0 and 500 bytes held, a
// request for 200 at 400 gets 100.
OSStatus SoundInstanceMP3iPhone::ReadCallback(void* client, SInt64 position, UInt32 count, void* buffer,
                                              UInt32* actual)
{
    Player* mp3 = static_cast<Player*>(client);
    *actual = 0;
    if (position < 0)
        return noErr;
    // Sliding waits until the position is more than 0x10000 past the window start, so some bytes
    // behind it stay readable for the parser.
    if (position > static_cast<SInt64>(mp3->MP3WindowStart) + 0x10000 && mp3->DataInMP3Window >= WINDOW_STEP)
    {
        mp3->MP3WindowStart += WINDOW_STEP;
        mp3->DataInMP3Window -= WINDOW_STEP;
        std::memmove(mp3->Window, mp3->Window + WINDOW_STEP, mp3->DataInMP3Window);
        mp3->DataInMP3Window += mp3->Reader->Read(mp3->Window + mp3->DataInMP3Window, WINDOW_SIZE - mp3->DataInMP3Window);
    }
    // Outside the window: a short or empty read, never a copy from outside it.
    const SInt64 start = mp3->MP3WindowStart, end = start + mp3->DataInMP3Window;
    if (position < start || position >= end)
        return noErr;
    const SInt64 available = end - position;
    const UInt32 n = static_cast<SInt64>(count) < available ? count : static_cast<UInt32>(available);
    std::memcpy(buffer, mp3->Window + (position - start), n);
    *actual = n;
    return noErr;
}

SInt64 SoundInstanceMP3iPhone::SizeCallback(void* client) { return static_cast<Player*>(client)->FileSize; }

void SoundInstanceMP3iPhone::OutputCallback(void* client, AudioQueueRef, AudioQueueBufferRef buffer)
{
    Player* mp3 = static_cast<Player*>(client);
    ScopedCriticalSection lock(mp3->Lock);
    bool found = false;
    for (int i = 0; i < 2; ++i)
        if (mp3->DataBuffers[i] == buffer && mp3->Enqueued[i])
        {
            mp3->Enqueued[i] = false;
            --mp3->EnqueuedCount;
            found = true;
        }
    BR_ASSERT_INFO(found, "found");
}

// A negative index picks a free buffer. Returns the packets queued, or 0 when no buffer is free or
// no packet could be read.
UInt32 SoundInstanceMP3iPhone::FillBuffer(int index)
{
    if (index < 0)
    {
        ScopedCriticalSection lock(MP3->Lock);
        index = !MP3->Enqueued[0] ? 0 : (!MP3->Enqueued[1] ? 1 : -1);
    }
    if (index < 0 || !MP3->DataBuffers[index])
        return 0;
    AudioQueueBufferRef buffer = MP3->DataBuffers[index];
    UInt32 bytes = 0, packets = MP3->PacketsPerBuffer;
    AudioFileReadPackets(MP3->File, false, &bytes, MP3->PacketDescriptions, MP3->NextPacket, &packets,
                         buffer->mAudioData);
    if (packets == 0)
        return 0;
    buffer->mAudioDataByteSize = bytes;
    {
        // Counted before the queue can call back for it.
        ScopedCriticalSection lock(MP3->Lock);
        ++MP3->EnqueuedCount;
        MP3->Enqueued[index] = true;
    }
    // Packet descriptions exist only for variable-size packets; constant-size ones are queued with
    // a zero count and null.
    AudioQueueEnqueueBuffer(MP3->Queue, buffer, MP3->PacketDescriptions ? packets : 0, MP3->PacketDescriptions);
    MP3->NextPacket += packets;
    return packets;
}

// The packet index, reader and window must go back together: with an old window start,
// ReadCallback would return nothing for the first packets.
void SoundInstanceMP3iPhone::Rewind()
{
    MP3->NextPacket = 0;
    MP3->Reader->Rewind();
    MP3->MP3WindowStart = 0;
    MP3->DataInMP3Window = 0;
    FillWindow();
}

bool SoundInstanceMP3iPhone::StartPlayer()
{
    MP3->FileSize = MP3->Reader->GetFileSize();
    MP3->MP3WindowStart = 0;
    MP3->DataInMP3Window = 0;
    // Opening the file already calls ReadCallback, which needs a filled window.
    FillWindow();
    if (AudioFileOpenWithCallbacks(MP3, &ReadCallback, nullptr, &SizeCallback, nullptr, kAudioFileMP3Type,
                                   &MP3->File) != noErr)
        return false;
    UInt32 size = sizeof(MP3->Format);
    AudioFileGetProperty(MP3->File, kAudioFilePropertyDataFormat, &size, &MP3->Format);
    if (AudioQueueNewOutput(&MP3->Format, &OutputCallback, MP3, nullptr, nullptr, 0, &MP3->Queue) != noErr)
        return false;
    if (MP3->Format.mBytesPerPacket && MP3->Format.mFramesPerPacket)
        MP3->PacketsPerBuffer = BUFFER_SIZE / MP3->Format.mBytesPerPacket;
    else
    {
        UInt32 bound = 0;
        size = 4;
        AudioFileGetProperty(MP3->File, kAudioFilePropertyPacketSizeUpperBound, &size, &bound);
        // Sized for the largest possible packet so a full read fits the buffer; an unknown bound
        // falls back to one packet.
        MP3->PacketsPerBuffer = bound ? BUFFER_SIZE / bound : 1;
        MP3->PacketDescriptions = new AudioStreamPacketDescription[MP3->PacketsPerBuffer];
    }
    UInt32 cookie = 0;
    if (AudioFileGetPropertyInfo(MP3->File, kAudioFilePropertyMagicCookieData, &cookie, nullptr) == noErr && cookie)
    {
        DynArray<uint8_t> data;
        data.Resize(static_cast<int>(cookie));
        if (AudioFileGetProperty(MP3->File, kAudioFilePropertyMagicCookieData, &cookie, data.GetData()) == noErr)
            AudioQueueSetProperty(MP3->Queue, kAudioQueueProperty_MagicCookie, data.GetData(), cookie);
    }
    MP3->Started = true;
    for (int i = 0; i < 2; ++i)
    {
        AudioQueueAllocateBuffer(MP3->Queue, BUFFER_SIZE, &MP3->DataBuffers[i]);
        BR_ASSERT_INFO(MP3->DataBuffers[i], "DataBuffers[i]");
        UInt32 read = FillBuffer(i);
        // A looping file too short for both buffers continues from its beginning in the second.
        if (!read && MP3->Loop)
        {
            Rewind();
            read = FillBuffer(i);
        }
        if (!read)
            break;
    }
    AudioQueueSetParameter(MP3->Queue, kAudioQueueParam_Volume, MP3->Volume);
    AudioQueueStart(MP3->Queue, nullptr);
    return true;
}

bool SoundInstanceMP3iPhone::Update()
{
    UpdateGainAndPitch();
    if (!MP3)
        return false;
    if (!MP3->Started)
    {
        if (!MP3->Reader->IsReady())
            return true;
        // Ready but not open means the file failed to open, so the sound is removed.
        if (!MP3->Reader->IsOpen())
            return false;
        return StartPlayer();
    }
    UInt32 enqueued;
    {
        ScopedCriticalSection lock(MP3->Lock);
        enqueued = MP3->EnqueuedCount;
    }
    // Only this thread raises the count, so a buffer seen free here stays free, and a zero from
    // FillBuffer means the end of the file.
    if (!MP3->Finished && enqueued < 2)
    {
        if (!FillBuffer(-1))
        {
            if (MP3->Loop)
            {
                Rewind();
                // Still nothing after rewinding: give up rather than retry on every update.
                if (!FillBuffer(-1))
                    MP3->Finished = true;
            }
            else
                MP3->Finished = true;
        }
    }
    ScopedCriticalSection lock(MP3->Lock);
    // Checked after the refill, so a looping sound whose buffers both ran dry carries on, while a
    // finished one stays until its last buffer has played.
    return MP3->EnqueuedCount > 0;
}
