// Sound tests: an OpenAL Soft loopback device (rendered only when asked, so
// no sound hardware is needed), a settable mixer clock, and the fixtures
// written by Tests/scripts/sound_fixtures.py and standard tools.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "Core/Timer.h"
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

// Whether a standard tool is on the path.
inline bool HaveTool(const char* tool)
{
    int status = 0;
    TestSupport::RunCommand(std::string("command -v ") + tool + " >/dev/null 2>&1", &status);
    return status == 0;
}
}  // namespace SoundTest
