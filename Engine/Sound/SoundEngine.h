// SoundEngine: the sound thread ("SoundEngine"), which owns the audio device
// and executes the sound commands that every other thread posts into its
// queue. The device, the mixer and the sound instances live on the thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "Core/Thread.h"

struct Matrix;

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
        COMMAND_STOP = 18,                // u32 id, u64 owner, f32 time
        COMMAND_SUSPEND = 28,
        COMMAND_RESUME = 29,
        COMMAND_MAX = 31,
    };
    static constexpr uint32_t MIXER_CHANNELS = 16;

    SoundEngine();
    ~SoundEngine() override;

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

    void FadeMasterVolume(uint32_t curve, float target, float time);
    // Id -1 for every sound; owner 0 for any owner.
    void StopSound(uint32_t id, uint64_t owner, float time);
    // Channel 0 to 15 or -1 for all; others print an error and post nothing.
    void SetChannelFrequencyRatio(int32_t channel, float ratio, float time, uint32_t curve);
    void SetListener(const Matrix& transform);
    // The configuration's SFX, music and voice volumes.
    void ApplyVolumes(float sfx, float music, float voice);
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

    // Commands executed by the thread, by id (tests and diagnostics).
    uint32_t GetCommandCount(uint32_t command) const;

protected:
    void OnMessage(uint32_t type) override;

private:
    void PostEmpty(uint32_t command, bool wait);

    float Volumes[3] = {1.0f, 1.0f, 1.0f};
    std::atomic<uint32_t> CommandCounts[COMMAND_MAX] = {};
};

extern SoundEngine gSoundEngine;
