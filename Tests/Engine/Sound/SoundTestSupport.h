// Sound tests: an OpenAL Soft loopback device (rendered only when asked, so
// no sound hardware is needed), a settable mixer clock, and the fixtures
// written by Tests/scripts/sound_fixtures.py and standard tools.
#pragma once

#include <gtest/gtest.h>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Core/Timer.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/SysMemPool.h"
#include "Engine/Sound/EntityAudioStub.h"
#include "Engine/Sound/SoundEngine.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"

namespace SoundTest
{
// The sound engine's device opener: a 44.1 kHz stereo 16-bit loopback device.
inline ALCdevice* OpenLoopbackDevice(const ALCint** contextAttributes)
{
    static const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                        ALC_SHORT_SOFT, ALC_FREQUENCY, 44100, 0};
    *contextAttributes = attributes;
    const LPALCLOOPBACKOPENDEVICESOFT open =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    return open ? open(nullptr) : nullptr;
}

// A mixer clock the test moves by hand.
inline std::atomic<int64_t>& FakeTicks()
{
    static std::atomic<int64_t> ticks{0};
    return ticks;
}
inline int64_t FakeClock() { return FakeTicks().load(); }
inline void SetFakeSeconds(double seconds)
{
    FakeTicks().store(static_cast<int64_t>(seconds * Timer::TicksPerSecond));
}

// What a test posted to the process's sound engine while its thread was not
// running (a finished noise's stop) waits in the queue for the next start,
// where another test would count it: a short run of the thread, on a
// loopback device, handles it now. Nothing happens while the thread runs.
inline void HandleStoppedEnginePosts()
{
    if (gSoundEngine.IsRunning())
        return;
    testing::internal::CaptureStderr();
    gSoundEngine.SetDeviceOpener(OpenLoopbackDevice);
    gSoundEngine.Start();
    gSoundEngine.Flush();
    gSoundEngine.Shutdown();
    gSoundEngine.SetDeviceOpener(nullptr);
    testing::internal::GetCapturedStderr();
}

// Whether a standard tool is on the path.
inline bool HaveTool(const char* tool)
{
    int status = 0;
    TestSupport::RunCommand(std::string("command -v ") + tool + " >/dev/null 2>&1", &status);
    return status == 0;
}

// A sound engine that is never started: what is posted to it stays in its
// queue for the test to read.
class PlayProbe : public SoundEngine
{
public:
    struct Message
    {
        uint32_t Type = 0;
        std::string Payload;
    };
    bool Next(Message& message)
    {
        while (Queue.BeginRead())
        {
            message.Type = Queue.GetReadType();
            message.Payload.assign(Queue.GetReadLength(), '\0');
            if (!message.Payload.empty())
                Queue.Read(&message.Payload[0], static_cast<uint32_t>(message.Payload.size()));
            Queue.EndRead();
            if (message.Type != MESSAGE_NONE)
                return true;
        }
        return false;
    }
    // The next play: its start parameters and sound name (stub plays too).
    bool NextPlay(SoundParamWrapper& params, std::string& name)
    {
        Message m;
        if (!Next(m))
            return false;
        // A stub's play is a member call: function, argument, then its own
        // 28-byte header and the play fields.
        const size_t base = m.Type == COMMAND_PLAY ? 0 : 20 + EntityAudioStub::MESSAGE_HEADER;
        std::memcpy(&params, m.Payload.data() + base + 4, sizeof(params));
        uint32_t n = 0;
        std::memcpy(&n, m.Payload.data() + base + 60, 4);
        name = m.Payload.c_str() + base + 68 + n;
        return true;
    }
    bool Empty()
    {
        Message m;
        return !Next(m);
    }
};
// The process's sound engine heard through a loopback device on the fake
// mixer clock: Start runs it and the resource manager (which loads what it
// plays, from the files mounted before) with an 8 MB sound pool and a
// listener at the origin, Render mixes what plays in 10 ms steps of that clock, Stop ends
// every sound and the thread (after what was posted before it, such as the
// releases of destroyed entities' emitters).
class LoopbackEngine
{
public:
    bool Start()
    {
        SavedPoolMB = gProjectConfig.SoundPoolMB;
        gProjectConfig.SoundPoolMB = 8;
        Ticks = static_cast<int64_t>(100 * Timer::TicksPerSecond);
        FakeTicks().store(Ticks);
        testing::internal::CaptureStderr();
        gSoundEngine.SetDeviceOpener(Open);
        gSoundEngine.SetClock(FakeClock);
        gSoundEngine.Start();
        gSoundEngine.ApplyVolumes(1.0f, 1.0f, 1.0f);
        gResourceManager.Init(true);
        // A pool of another size is replaced while nothing is in it.
        if (gSoundMemoryPool.GetSize() != (8u << 20) && !gSoundMemoryPool.GetFirstChunk()->IsUsed())
        {
            gSoundMemoryPool.Stop();
            gSoundMemoryPool.Start(8);
        }
        gSoundEngine.SetListener(Matrix::ONE);
        gSoundEngine.ReadMixerState(State);
        testing::internal::GetCapturedStderr();
        return State.HasContext && Device();
    }
    void Stop()
    {
        testing::internal::CaptureStderr();
        gSoundEngine.StopSound(SoundEngine::ALL_IDS, 0, 0.0f);
        gSoundEngine.ApplyVolumes(1.0f, 1.0f, 1.0f);
        gSoundEngine.ReadMixerState(State);
        gResourceManager.Close();
        gSoundEngine.Shutdown();
        gSoundEngine.SetDeviceOpener(nullptr);
        gSoundEngine.SetClock(nullptr);
        testing::internal::GetCapturedStderr();
        gProjectConfig.SoundPoolMB = SavedPoolMB;
        Device() = nullptr;
    }
    // Sources the sound thread gave to playing sounds, once it has handled
    // everything posted so far.
    int PlayingSources()
    {
        gSoundEngine.ReadMixerState(State);
        return static_cast<int>(SoundEngine::SOURCE_COUNT - State.FreeSources);
    }
    // Waits until some sound holds a source.
    bool AwaitPlaying()
    {
        return TestSupport::Eventually([&] { return PlayingSources() > 0; });
    }
    // The mid signal of the next seconds, in 10 ms steps of the mixer clock.
    std::vector<float> Render(double seconds)
    {
        const LPALCRENDERSAMPLESSOFT render =
            reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(Device(), "alcRenderSamplesSOFT"));
        std::vector<float> mid;
        int16_t frames[441 * 2];
        for (int i = 0; i < static_cast<int>(std::lround(seconds * 100)); ++i)
        {
            Ticks += Timer::TicksPerSecondInteger / 100;
            FakeTicks().store(Ticks);
            gSoundEngine.ReadMixerState(State);
            render(Device(), frames, 441);
            for (int f = 0; f < 441; ++f)
                mid.push_back((frames[f * 2] + frames[f * 2 + 1]) / 65536.0f);
        }
        return mid;
    }
    // The frequency from the zero crossings of 0.1 to 0.4 s; 0 for silence.
    static double Frequency(const std::vector<float>& pcm)
    {
        const size_t a = 4410, b = 17640;
        double energy = 0;
        int crossings = 0;
        for (size_t i = a + 1; i < b && i < pcm.size(); ++i)
        {
            energy += pcm[i] * pcm[i];
            if ((pcm[i - 1] < 0.0f) != (pcm[i] < 0.0f))
                ++crossings;
        }
        if (std::sqrt(energy / double(b - a)) < 0.01)
            return 0.0;
        return crossings / 2.0 / ((b - a) / 44100.0);
    }

    SoundEngine::MixerState State;

private:
    static ALCdevice*& Device()
    {
        static ALCdevice* device = nullptr;
        return device;
    }
    static ALCdevice* Open(const ALCint** attributes)
    {
        Device() = OpenLoopbackDevice(attributes);
        return Device();
    }
    int64_t Ticks = 0;
    uint32_t SavedPoolMB = 0;
};
// The resource loader kept busy elsewhere, as on a loaded machine: a load
// posted after the hold is made waits until `delay` of real time has passed
// (or the hold is let go, at the latest when it goes).
class LoaderHold
{
public:
    explicit LoaderHold(std::chrono::milliseconds delay)
    {
        Held().store(true);
        gResourceManager.BeginFunctionCall(Hold, 0, 0);
        gResourceManager.EndMessage();
        Releaser = std::thread([delay] {
            std::this_thread::sleep_for(delay);
            Held().store(false);
        });
    }
    ~LoaderHold() { LetGo(); }
    LoaderHold(const LoaderHold&) = delete;
    LoaderHold& operator=(const LoaderHold&) = delete;
    // Waits for the delay to pass; the loader is free afterwards.
    void LetGo()
    {
        if (Releaser.joinable())
            Releaser.join();
        Held().store(false);
    }

private:
    static std::atomic<bool>& Held()
    {
        static std::atomic<bool> held{false};
        return held;
    }
    static void Hold(Thread&, uint32_t)
    {
        while (Held().load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::thread Releaser;
};
}  // namespace SoundTest
