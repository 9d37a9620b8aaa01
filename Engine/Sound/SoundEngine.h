// SoundEngine: the sound thread ("SoundEngine"), which owns the audio device
// and executes the sound commands that every other thread posts into its
// queue. The posting side (this class's public operations) runs on any
// thread; the device, the mixer and the listener live on the thread
// (SoundEngineThread.cpp).
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>
#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/Thread.h"
#include "Engine/Framework/FloatTransition.h"

struct Matrix;
class EntityAudioStub;
class Resource;
class FixedSizeBlockMemoryPool;
class SoundSourcePool;
class SoundInstance;

// Start flags (SoundParamWrapper::Flags).
enum : uint32_t
{
    SOUNDSTARTFLAG_STREAMED = 1,
    SOUNDSTARTFLAG_ABSOULUTEPATH = 2,
    SOUNDSTARTFLAG_MUSIC = 4,
    SOUNDSTARTFLAG_JUSTLOAD = 8,
    SOUNDSTARTFLAG_IPHONEMP3 = 16,
    SOUNDSTARTFLAG_NOATTENUATION = 32,
    SOUNDSTARTFLAG_IMPORTANT = 64,
    SOUNDSTARTFLAG_KEEPAFTEROWNER = 0x80,
    SOUNDSTARTFLAG_INTROFIRST = 0x100,
    SOUNDSTARTFLAG_TRUE3D = 0x200,
    SOUNDSTARTFLAG_PLAYLIST = 0x400,
};

// Sound classes: which class volume a sound takes.
enum : uint32_t
{
    SOUNDCLASS_SFX = 0,
    SOUNDCLASS_MUSIC = 1,
    SOUNDCLASS_VOICE = 2,
    SOUNDCLASS_MAX = 3,
};

// The start parameters of one sound, copied byte for byte into the play
// command (56 bytes, little-endian words).
struct SoundParamWrapper
{
    SoundParamWrapper() { LoadDefaults(); }
    void LoadDefaults();
    // A new record with the defaults, owned by the caller (scripts: Lua).
    static SoundParamWrapper* Instance() { return new SoundParamWrapper(); }
    static const SoundParamWrapper DEFAULT;

    uint32_t Flags;
    uint32_t Class;
    float Volume;
    float FrequencyRatio;
    uint32_t Channel;
    uint32_t LoopCount;  // 0: endless
    float FullVolumeRange;
    float ZeroVolumeRange;  // 0: twice FullVolumeRange
    float StereoSoundChannelDistance;
    float DopplerFactor;
    float StartDelay;
    uint32_t StreamingBufferSize;
    uint32_t PlayedSoundsLimit;
    uint32_t EmitterSoundsLimit;
};
static_assert(sizeof(SoundParamWrapper) == 56, "the play command carries the record as 56 bytes");

// The tags of the music and ambience director; sound entries filter by them.
extern DynArray<NameString> ActiveSoundTags;

class SoundEngine : public Thread
{
public:
    // Command ids (payloads in the posting operations).
    enum
    {
        COMMAND_INIT = 9,
        COMMAND_SHUTDOWN = 10,
        COMMAND_LISTENER = 11,            // 64-byte matrix
        COMMAND_SCENE_ZOOM = 12,          // f32
        COMMAND_CLASS_VOLUMES = 13,       // f32 SFX, music, voice
        COMMAND_CHANNEL_VOLUME = 14,      // u32 channel (-1 all), f32 target, f32 time, u32 curve
        COMMAND_MASTER_VOLUME = 15,       // f32 target, f32 time, u32 curve
        COMMAND_CHANNEL_FREQUENCY = 16,   // as 14
        COMMAND_PLAY = 17,                // u32 id, wrapper, u32 n, u32 m, n bytes, m+1 bytes
        COMMAND_STOP = 18,                // u32 id, u64 owner, f32 time
        COMMAND_EXIT_LOOP = 19,           // u32 id, u64 owner
        COMMAND_PAUSE = 20,               // u32 id, u64 owner, f32 time, i32 channel filter
        COMMAND_RESUME_SOUND = 21,        // as 20
        COMMAND_VOLUME = 24,              // u32 id, u64 owner, f32 target, f32 time, u32 curve
        COMMAND_FREQUENCY = 25,           // as 24
        COMMAND_LOOP_FILE = 26,           // u32 id, u32 length, text
        COMMAND_LOG_INSTANCES = 27,
        COMMAND_SUSPEND = 28,
        COMMAND_RESUME = 29,
        COMMAND_STOP_CHANNEL = 30,        // u32 channel, f32 time
        COMMAND_MAX = 31,
    };
    static constexpr uint32_t MIXER_CHANNELS = 16;
    static constexpr uint32_t ALL_CHANNELS = 0xFFFFFFFFu;
    static constexpr uint32_t SOURCE_COUNT = 64;
    static constexpr uint32_t DECODE_BUFFER_SIZE = 0x4000;  // shared buffer without the static-buffer extension
    static constexpr uint32_t DECODE_BLOCK_SIZE = 0x8000;   // pool blocks with it
    static constexpr uint32_t VOICE_PATH_SIZE = 4096;

    // Seams for tests. The opener returns the device (null: none) and may
    // give the attributes its context needs (a loopback device's format).
    typedef ALCdevice* (*DeviceOpener)(const ALCint** contextAttributes);
    // Absolute-clock ticks (Time units) of the mixer.
    typedef int64_t (*ClockFunction)();
    typedef void (*BufferDataStaticFunction)(ALuint buffer, ALenum format, const ALvoid* data, ALsizei size,
                                             ALsizei frequency);

    SoundEngine();
    ~SoundEngine() override;

    // Seconds of sound the device has mixed since it was opened (OpenAL
    // Soft's device clock: with the wave writer, the position in the file);
    // negative with no device or no such clock. Any thread.
    double GetDeviceClockSeconds() const;

    // After each frame's mixer step on a held game clock, on the sound
    // thread: the host renders the frame's sound of a loopback device.
    typedef void (*FrameRenderer)(ALCdevice* device);

    // Before Start only.
    void SetDeviceOpener(DeviceOpener opener) { Opener = opener; }
    void SetFrameRenderer(FrameRenderer renderer) { Renderer = renderer; }
    void SetClock(ClockFunction clock) { Clock = clock; }
    // Replaces the looked-up "alBufferDataStatic" (null: use the look-up).
    void SetBufferDataStaticOverride(BufferDataStaticFunction function) { BufferDataStaticOverride = function; }

    // Starts the thread and posts the device initialisation and the
    // configuration's SFX, music and voice volumes; without a configuration,
    // the volumes last given to ApplyVolumes (all 1 at first).
    void Start() override;
    void Stop() override { Shutdown(); }
    // Shuts the device down on the thread, waits, stops the thread.
    void Shutdown();
    // Post and wait.
    void Suspend();
    void Resume();

    // ---- Posting side (any thread).
    void FadeMasterVolume(uint32_t curve, float target, float time);
    // Channel 0 to 15 or ALL_CHANNELS; others print an error and post nothing.
    void SetChannelVolume(uint32_t channel, float volume, float time, uint32_t curve);
    void SetChannelFrequencyRatio(uint32_t channel, float ratio, float time, uint32_t curve);
    // Next id (never 0), or 0 and nothing posted for a null name. Null
    // parameters use DEFAULT; a null entry name posts none.
    uint32_t PlaySound(const char* name, const SoundParamWrapper* params, const char* entryName);
    // "Voices/<voice language>/<name>.ogg", streamed from that path, voice
    // class: the given parameters are changed to say so. 0 for a null name
    // or a path that does not fit.
    uint32_t PlayLocalizedVoice(const char* name, SoundParamWrapper* params);
    // Id ALL_IDS for every sound; owner 0 for any owner.
    void StopSound(uint32_t id, uint64_t owner, float time);
    void StopChannel(uint32_t channel, float time);
    void ExitLoop(uint32_t id, uint64_t owner);
    // Channel -1: any channel.
    void PauseSound(uint32_t id, float time, uint64_t owner, int32_t channel = -1);
    void ResumeSound(uint32_t id, float time, uint64_t owner, int32_t channel = -1);
    void SetVolume(uint32_t id, float volume, float time, uint32_t curve, uint64_t owner);
    void SetFrequencyRatio(uint32_t id, float ratio, float time, uint32_t curve, uint64_t owner);
    // Null text posts length 0.
    void SetLoopFile(uint32_t id, const char* text);
    void SetSceneZoomCorrection(float factor);
    void LogActiveSoundInstances();
    void SetListener(const Matrix& transform);
    // The configuration's SFX, music and voice volumes.
    void ApplyVolumes(float sfx, float music, float voice);
    void ApplyConfigVolumes();
    // The volumes last sent to the thread.
    void GetVolumes(float& sfx, float& music, float& voice) const
    {
        sfx = Volumes[0];
        music = Volumes[1];
        voice = Volumes[2];
    }
    // Work of the resource loader thread on sound data.
    void LogSoundMemoryPool();
    void EvictSoundMemoryPool();
    // Script forms (argument order of the scripts; owner null for any).
    void ScriptStopSound(uint32_t id, float time) { StopSound(id, 0, time); }
    void ScriptExitLoop(uint32_t id) { ExitLoop(id, 0); }
    void ScriptPauseSound(uint32_t id, float time, EntityAudioStub* owner) { PauseSound(id, time, OwnerWord(owner)); }
    void ScriptResumeSound(uint32_t id, float time, EntityAudioStub* owner)
    {
        ResumeSound(id, time, OwnerWord(owner));
    }
    void ScriptSetVolume(uint32_t id, float volume, float time, uint32_t curve) { SetVolume(id, volume, time, curve, 0); }
    void ScriptSetFrequencyRatio(uint32_t id, float ratio, float time, uint32_t curve, EntityAudioStub* owner)
    {
        SetFrequencyRatio(id, ratio, time, curve, OwnerWord(owner));
    }
    static uint64_t OwnerWord(const EntityAudioStub* owner) { return reinterpret_cast<uintptr_t>(owner); }

    // The id the next play takes (shared with the entity audio stubs).
    uint32_t TakeNextInstanceId() { return NextInstanceId.fetch_add(1, std::memory_order_relaxed) + 1; }

    static constexpr uint32_t ALL_IDS = 0xFFFFFFFFu;

    // ---- OpenAL for other threads.
    // Binds the sound thread's context to the calling thread, waiting up to
    // waitMs for the device initialisation; false without a context.
    bool BindContextToCurrentThread(uint32_t waitMs);
    // Undoes it before the thread goes on without sound (or ends).
    static void UnbindContextFromCurrentThread();
    // "alBufferDataStatic" as the initialisation found it (or the override);
    // null before the initialisation and without the extension.
    BufferDataStaticFunction GetBufferDataStatic() const;
    // A 32 KiB decode block from the pool (null when none or no pool), and back.
    void* AllocateDecodeBlock();
    void FreeDecodeBlock(void* block);

    // ---- Diagnostics and tests.
    // Commands executed by the thread, by id.
    uint32_t GetCommandCount(uint32_t command) const;
    struct MixerState
    {
        float MasterVolume;
        float ClassVolumes[3];
        float ChannelVolume[MIXER_CHANNELS];
        float ChannelFrequencyRatio[MIXER_CHANNELS];
        float SceneZoomCorrection;
        float ListenerPosition[3];  // as OpenAL has it
        bool HasDevice;
        bool HasContext;
        bool Suspended;
        bool HasDecodeBlockPool;
        uint32_t DevicePauses;
        uint32_t DeviceResumes;
        uint32_t LiveSources;  // sources generated and not deleted
        uint32_t Instances;        // live sound instances, placeholders aside
        uint32_t ZombieInstances;  // placeholders of far endless sounds
        uint32_t FreeSources;      // sources of the pool not taken
    };
    // Lockstep (a played run on the host's game clock), from the game
    // thread at a frame's end: waits until the sound thread has carried out
    // every command posted before, then brings its mixer and instances up to
    // the clock (a sound whose data the loader has not loaded yet waits for
    // it). On that clock the thread's own timed updates are left out, so the
    // sound of a frame depends only on the commands of the frames.
    void SettleFrame();
    // Sound thread: the thread's own random numbers (0 to 32767), for the
    // choice among a sound's variants. Its state starts from the C library's
    // generator when the thread starts, so the game thread's draws and the
    // sound thread's never interleave.
    uint32_t DrawRandom();
    // Brings the mixer up to the clock's now and copies its state (posts
    // and waits; the thread must run).
    void ReadMixerState(MixerState& state);
    // Sources OpenAL still knew after the last shutdown deleted them (read
    // once the thread has stopped).
    uint32_t GetSourcesLeftAtShutdown() const { return SourcesLeftAtShutdown; }
    // Thread side, also for the instances: the loudness and pitch factors of
    // a channel and a class.
    float GetMixerGain(uint32_t channel, uint32_t soundClass, bool true3D) const;
    float GetMixerPitch(uint32_t channel) const;

    // ---- Sound thread: instances and their bookkeeping.
    // Creates the instance a play command asks for (no owner) or a stub's
    // play asks for (owner).
    void CreateSoundInstance(uint32_t id, const char* name, const SoundParamWrapper& params, const char* entryName);
    // The stub is going away: with a fade its sounds lose their owner and
    // fade out (unless kept); without one they end at once.
    void ReleaseOwnerInstances(EntityAudioStub* owner, float time);
    bool IsBelowPlayedSoundsLimit(const SoundParamWrapper& params, const char* entryName) const;
    void AddPlayingInstance(const SoundParamWrapper& params, const char* entryName, uint32_t id);
    void RemovePlayingInstance(const SoundParamWrapper& params, const char* entryName, uint32_t id);
    // Runs a stub's message (its payload: function, context, sub-operation, ...).
    void RunStubMessage(uint32_t argument);
    // The terminated text of `length` characters at the read cursor, skipped;
    // null when the message does not hold it.
    const char* PeekStubMessageText(uint32_t length);
    // Live ids of an entry name under its played-sounds limit.
    uint32_t CountPlayingByEntry(const char* entryName) const;
    SoundInstance* GetFirstInstance() const { return FirstInstance; }
    // The source pool (null without a context).
    SoundSourcePool* GetSourcePool() const { return Sources; }

protected:
    void OnMessage(uint32_t type) override;
    void ProcessMessages() override;

private:
    struct AudioChannel
    {
        FloatTransition VolumeFade;
        FloatTransition FrequencyFade;
        float Volume = 1.0f;
        float FrequencyRatio = 1.0f;
    };

    void PostEmpty(uint32_t command, bool wait);
    void PostIdOwner(uint32_t command, uint32_t id, uint64_t owner);
    void PostIdOwnerFade(uint32_t command, uint32_t id, uint64_t owner, float target, float time, uint32_t curve);
    uint32_t PostPlay(const char* name, const SoundParamWrapper& params, const char* entryName);
    bool CheckChannel(uint32_t channel) const;

    // Thread side.
    Time Now() const;
    void _Init();
    void _Shutdown();
    void ProcessCommand(uint32_t type);
    void SetListenerOnDevice(const float* matrix);
    void StartChannelFade(bool frequency);
    void UpdateMixer(bool always);
    void SnapshotMixer(uint32_t argument);
    void StepFrame(uint32_t argument);
    void ReadPlay();
    // Sound resources requested by plays, released once loaded (or all).
    void UpdatePendingLoads(bool releaseAll);
    void SuspendContext();
    void ResumeContext();

    float Volumes[3] = {1.0f, 1.0f, 1.0f};
    std::atomic<uint32_t> NextInstanceId{0};
    std::atomic<uint32_t> CommandCounts[COMMAND_MAX] = {};

    DeviceOpener Opener = nullptr;
    FrameRenderer Renderer = nullptr;
    uint32_t RandomState = 1;
    ClockFunction Clock = nullptr;
    BufferDataStaticFunction BufferDataStaticOverride = nullptr;

    // Published by the initialisation (release) for other AL threads.
    std::atomic<bool> InitDone{false};
    std::atomic<ALCcontext*> PublishedContext{nullptr};
    std::atomic<BufferDataStaticFunction> BufferDataStatic{nullptr};
    // The open device when it has a readable clock.
    std::atomic<ALCdevice*> ClockDevice{nullptr};

    // Sound thread only.
    ALCdevice* _ALDevice = nullptr;
    ALCcontext* _ALContext = nullptr;
    bool Suspended = false;
    float ListenerMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float ListenerPosition[4] = {0, 0, 0, 1};
    float SceneZoomCorrection = 0.0f;
    Time MixerNow;
    FloatTransition MasterFade;
    float MasterVolume = 1.0f;
    float _Volumes[3] = {1.0f, 1.0f, 1.0f};
    AudioChannel _AudioChannels[MIXER_CHANNELS];
    uint32_t LastDecodedTotal = 0;
    SoundSourcePool* Sources = nullptr;
    FixedSizeBlockMemoryPool* DecodeBlocks = nullptr;  // with the static-buffer extension
    uint8_t* DecodeBuffer = nullptr;                   // without it
    uint32_t DevicePauses = 0;
    uint32_t DeviceResumes = 0;
    uint32_t SourcesLeftAtShutdown = 0;
    DynArray<Resource*> PendingLoads;

    // Instances (sound thread).
    friend class SoundInstance;
    friend class SoundInstanceDecoderBacked;
    friend class SoundInstanceDecoded;
    friend class SoundInstanceStreamed;
    struct PlayingEntry
    {
        DynArray<uint32_t> Ids;
        NameString EntryName;
    };
    void LinkInstance(SoundInstance* instance);
    void UnlinkInstance(SoundInstance* instance);
    void UpdateInstances();
    void DeleteAllInstances();
    void ApplyInstanceCommand(uint32_t type);
    void LogInstances();
    int FindPlayingEntry(const char* entryName, bool& found) const;
    BufferDataStaticFunction GetThreadBufferDataStatic() const { return BufferDataStatic.load(std::memory_order_relaxed); }
    SoundInstance* FirstInstance = nullptr;
    SoundInstance* LastInstance = nullptr;
    uint32_t StreamCounts[2] = {0, 0};  // other streams, music streams
    uint32_t InstanceCount = 0;
    uint32_t ZombieCount = 0;
    DynArray<PlayingEntry> PlayingByEntry;
};

extern SoundEngine gSoundEngine;

// Bytes decoded by every decoder so far (wraps); the mixer reports the
// difference per update.
extern std::atomic<uint32_t> gSoundBytesDecoded;
