// SoundInstanceMP3iPhone: MP3 music through the platform's audio file and
// audio queue services instead of an OpenAL source of the pool. The file's
// bytes come from a streaming reader through a 128 KiB window that slides
// forward in 32 KiB steps; the parser reads it by callbacks. The queue's
// output callback runs on the queue's own thread and touches only the
// enqueued count and flags, under the player's critical section.
#pragma once

#include "Core/CriticalSection.h"
#include "Engine/Sound/SoundInstance.h"
#include "iPhone/AudioToolbox.h"

class SoundInstanceMP3iPhone : public SoundInstance
{
public:
    static constexpr UInt32 WINDOW_SIZE = 0x20000;
    static constexpr UInt32 WINDOW_STEP = 0x8000;
    static constexpr UInt32 BUFFER_SIZE = 0x4000;

    SoundInstanceMP3iPhone(SoundEngine& engine, EntityAudioStub* owner, const char* name, uint32_t id,
                           const SoundParamWrapper& params, const char* entryName);
    ~SoundInstanceMP3iPhone() override;
    bool Update() override;
    void ExitLoop() override {}
    const char* GetName() const override { return "Unknown"; }
    void OnContextResumed() override;
    bool SetGain(float gain) override;

    struct Player
    {
        bool Started = false;
        AudioStreamBasicDescription Format = {};
        AudioQueueRef Queue = nullptr;
        StreamingFileReader* Reader = nullptr;
        UInt32 FileSize = 0;
        uint8_t Window[WINDOW_SIZE];
        UInt32 MP3WindowStart = 0;
        UInt32 DataInMP3Window = 0;
        AudioQueueBufferRef DataBuffers[2] = {nullptr, nullptr};
        bool Enqueued[2] = {false, false};
        AudioStreamPacketDescription* PacketDescriptions = nullptr;
        UInt32 PacketsPerBuffer = 0;
        UInt32 NextPacket = 0;
        AudioFileID File = nullptr;
        CriticalSection Lock;
        UInt32 EnqueuedCount = 0;
        bool Finished = false;
        bool Loop = false;
        float Volume = 1.0f;
    };

private:
    void CreatePlayer(float volume);
    void DestroyPlayer();
    bool StartPlayer();
    UInt32 FillBuffer(int index);
    void Rewind();
    void FillWindow();
    static OSStatus ReadCallback(void* client, SInt64 position, UInt32 count, void* buffer, UInt32* actual);
    static SInt64 SizeCallback(void* client);
    static void OutputCallback(void* client, AudioQueueRef queue, AudioQueueBufferRef buffer);

    Player* MP3 = nullptr;
};
