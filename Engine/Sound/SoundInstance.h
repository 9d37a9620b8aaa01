// SoundInstance: one playing sound on the sound thread. It owns at most one
// OpenAL source, feeds it decoded or raw buffers, follows its owner's
// position, fades its volume and pitch, counts its loops and tells the
// update pass when it is done. Kinds: decoded from loaded sound resources,
// streamed from disk, and the placeholder that stands in for an endless
// sound while it is out of hearing range. Sound thread only.
#pragma once

#include <AL/al.h>

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/Matrix.h"
#include "Core/NameString.h"
#include "Engine/Framework/FloatTransition.h"
#include "Engine/Sound/OGGStream.h"
#include "Engine/Sound/SoundEngine.h"

class EntityAudioStub;
class Resource;
class StreamingFileReader;

#define SOUND_DEFAULT_VOICE_VALUE 0u

class SoundInstance
{
public:
    enum : uint32_t
    {
        STATE_STOPPING = 1,
        STATE_PAUSED = 4,
        STATE_POSITIONAL = 8,
        STATE_IMPORTANT = 0x10,
    };
    // Appends itself to the engine's instance list.
    SoundInstance(SoundEngine& engine, EntityAudioStub* owner, const char* name, uint32_t id,
                  const SoundParamWrapper& params, const char* entryName);
    // Gives the source back, unlinks, and tells the owner and the engine's
    // played-sounds records.
    virtual ~SoundInstance();
    SoundInstance(const SoundInstance&) = delete;
    SoundInstance& operator=(const SoundInstance&) = delete;

    // False: finished, remove.
    virtual bool Update() = 0;
    virtual void ExitLoop() { Params.LoopCount = 1; }
    virtual void SetLoopFile(const char* text) { (void)text; }
    virtual const char* GetName() const = 0;
    virtual bool IsPlaceholder() const { return false; }
    virtual void OnContextResumed() {}
    // True when applied (a source exists).
    virtual bool SetGain(float gain);

    void UpdatePositional();
    void UpdateGainAndPitch();
    void FadeVolume(uint32_t curve, float target, float time);
    void FadeFrequency(uint32_t curve, float target, float time);
    void Pause();
    void Resume();
    // Marks stopping and fades the volume out linearly.
    void StartStopping(float time);
    // Forgets the owner (the stub is going away).
    void DropOwner() { Owner = nullptr; }
    // Stops the source and gives it back (before deletion).
    void ReleaseVoice();

    uint32_t GetId() const { return Id; }
    EntityAudioStub* GetOwner() const { return Owner; }
    const SoundParamWrapper& GetParams() const { return Params; }
    uint32_t GetStateFlags() const { return StateFlags; }
    bool IsStopping() const { return (StateFlags & STATE_STOPPING) != 0; }
    bool IsVolumeFadeActive() const { return VolumeFade.Active; }
    ALuint GetVoice() const { return Voice; }
    const char* GetEntryName() const { return EntryName.GetTextSafe(); }
    SoundInstance* GetNext() const { return Next; }

protected:
    enum CullResult
    {
        CULL_KEEP,
        CULL_DROP,
        CULL_ZOMBIE,
    };
    // Distance to the listener against R = max(zero range, 2 x full range).
    float GetDistanceToListener() const;
    float GetCullRange() const;
    CullResult CheckDistance(bool decoded);
    // Replaces this endless sound by a placeholder that keeps its state.
    void BecomeZombie(uint32_t kind);
    // Copies the owner's transform (when positional).
    void CopyOwnerTransform();
    void SetupSourceDistance();
    bool IsPositional() const { return (StateFlags & (STATE_POSITIONAL)) != 0; }
    bool IsCullable() const { return (StateFlags & (STATE_POSITIONAL | STATE_IMPORTANT)) == STATE_POSITIONAL; }
    bool BeforeStartTime() const;
    void CopyStateFrom(const SoundInstance& other);

    friend class SoundInstanceZombie;
    friend class SoundEngine;

    SoundEngine& Engine;
    uint32_t Id;
    NameString FileName;
    FloatTransition VolumeFade;
    FloatTransition FrequencyFade;
    float PitchScale = 1.0f;
    float LastGain;
    float LastPitch = 1.0f;
    SoundParamWrapper Params;
    uint32_t StateFlags = 0;
    ALuint Voice = SOUND_DEFAULT_VOICE_VALUE;
    Matrix Transform;
    float Position[4] = {0, 0, 0, 1};
    EntityAudioStub* Owner;
    int64_t StartTime = 0;
    SoundInstance* Prev = nullptr;
    SoundInstance* Next = nullptr;
    NameString EntryName;
};

// Shared work of the kinds that decode into two alternating OpenAL buffers.
class SoundInstanceDecoderBacked : public SoundInstance
{
public:
    using SoundInstance::SoundInstance;
    ~SoundInstanceDecoderBacked() override;
    void ExitLoop() override;

    virtual bool OpenNextSource(bool first) = 0;
    virtual bool QueueNextRawBuffer(bool first)
    {
        (void)first;
        return false;
    }

protected:
    // Source, decode buffers and the first chunk.
    bool StartVoice();
    // One decoded chunk into the current buffer, queued; false when ended.
    bool ReadAudioStream();
    // Refills and recovers the source; false once everything has played.
    bool UpdateStream();
    void FreeDecoding();

    uint32_t Format = 0;
    AudioDecoder* Decoder = nullptr;
    uint8_t* CompressedAudioDecodeBufferA = nullptr;
    uint8_t* CompressedAudioDecodeBufferB = nullptr;
    void* DecodeBlock = nullptr;
    // OpenAL buffers a decoder voice cycles through, in queue order. A copying
    // upload frees the decode buffer at once, so the voice keeps
    // STREAM_BUFFERS queued ahead (about 0.7 s of 44.1 kHz stereo), enough
    // to ride out a sound thread or a mixer that falls behind for a moment;
    // a static upload leaves each decode buffer bound to its OpenAL buffer,
    // so it keeps to the two decode buffers.
    static constexpr uint32_t STREAM_BUFFERS = 8;
    ALuint Buffers[STREAM_BUFFERS] = {};
    uint32_t BufferCount = 0;
    // Index of the buffer filled next; also picks decode buffer A or B.
    uint32_t CurrentBuffer = 0;
    bool StreamEnded = false;
    uint32_t State = 0;
};

class SoundInstanceDecoded : public SoundInstanceDecoderBacked
{
public:
    SoundInstanceDecoded(SoundEngine& engine, EntityAudioStub* owner, const char* name, uint32_t id,
                         const SoundParamWrapper& params, const char* entryName);
    ~SoundInstanceDecoded() override;
    bool Update() override;
    const char* GetName() const override;
    bool OpenNextSource(bool first) override;
    bool QueueNextRawBuffer(bool first) override;

    // Longest piece of a ';' list; longer ones count as missing.
    static constexpr uint32_t MAX_PIECE = 1023;

private:
    bool AllocDecodingBufferAndStartTheVoice();
    uint32_t PickIndex(bool first) const;

    DynArray<Resource*> Resources;
    MemoryChunkInput Memory;
    bool FirstPickDone = false;
};

class SoundInstanceStreamed : public SoundInstanceDecoderBacked
{
public:
    SoundInstanceStreamed(SoundEngine& engine, EntityAudioStub* owner, const char* name, uint32_t id,
                          const SoundParamWrapper& params, const char* entryName);
    ~SoundInstanceStreamed() override;
    bool Update() override;
    const char* GetName() const override;
    void SetLoopFile(const char* text) override;
    bool OpenNextSource(bool first) override;

    static constexpr uint32_t MUSIC_STREAM_LIMIT = 4;
    static constexpr uint32_t STREAM_LIMIT = 8;

private:
    StreamingFileReader* MakeReader(const char* file, bool loop) const;

    StreamingFileReader* Reader = nullptr;
    StreamingReaderInput ReaderInput;
    char* Playlist = nullptr;
    DynArray<const char*> PlaylistEntries;
    int PlaylistIndex = 0;
    bool Counted = false;
};

class SoundInstanceZombie : public SoundInstance
{
public:
    enum : uint32_t
    {
        KIND_DECODED = 0,
        KIND_STREAMED = 1,
    };
    SoundInstanceZombie(const SoundInstance& replaced, uint32_t kind);
    bool Update() override;
    void ExitLoop() override {}
    const char* GetName() const override { return "Zombie"; }
    bool IsPlaceholder() const override { return true; }
    bool SetGain(float gain) override
    {
        (void)gain;
        return false;
    }

private:
    uint32_t Kind;
};
