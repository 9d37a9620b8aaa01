// Sound tests: an OpenAL Soft loopback device (rendered only when asked, so
// no sound hardware is needed), a settable mixer clock, and the fixtures
// written by Tests/scripts/sound_fixtures.py and standard tools.
#pragma once

#include <gtest/gtest.h>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>

#include "Core/Timer.h"
#include "Engine/Sound/EntityAudioStub.h"
#include "Engine/Sound/SoundEngine.h"
#include "Support/TestFiles.h"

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
}  // namespace SoundTest
