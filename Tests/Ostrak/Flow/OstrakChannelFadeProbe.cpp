// The music channel's fades as a player hears them: the sound engine plays a
// looping tone on mixer channel 6 through whatever device OpenAL Soft opens
// (the check that runs this sets up OpenAL Soft's wave-file writer), and the
// music director fades the channel to half over 2 s, then after 1 s back to
// full over 2 s. The check reads the written samples and holds their level
// against its own model of the two fades.
//
//   OstrakChannelFadeProbe SOUNDS_DIR TONE_FILE
//
// Prints the seconds since the device opened at which each fade was asked
// for, and exits 0 once the engine has shut down.
#include <chrono>
#include <cstdio>
#include <thread>

#include "Core/FileSystem.h"
#include "Core/Timer.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/SysMemPool.h"
#include "Engine/Sound/SoundEngine.h"
#include "Ostrak/Flow/OstrakMusicDirector.h"

namespace
{
constexpr uint32_t MUSIC_CHANNEL = 6;

void Sleep(double seconds)
{
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int64_t>(seconds * 1e6)));
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: OstrakChannelFadeProbe SOUNDS_DIR TONE_FILE\n");
        return 2;
    }
    Timer::Init();
    gProjectConfig.SoundPoolMB = 8;
    if (!FileSystem::MountDirectory("sounds", argv[1]))
    {
        std::fprintf(stderr, "cannot mount %s\n", argv[1]);
        return 1;
    }
    const auto opened = std::chrono::steady_clock::now();
    gSoundEngine.Start();
    gSoundEngine.ApplyVolumes(1.0f, 1.0f, 1.0f);
    gResourceManager.Init(true);
    gSoundMemoryPool.Start(8);
    auto since = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count(); };

    SoundParamWrapper params;
    params.Class = SOUNDCLASS_MUSIC;
    params.Channel = MUSIC_CHANNEL;
    params.LoopCount = 0;  // endless
    params.Volume = 1.0f;
    const uint32_t voice = gSoundEngine.PlaySound(argv[2], &params, nullptr);
    std::printf("tone %u at %.3f s\n", voice, since());

    // The director's own clock is the real one, as in the game.
    OstrakMusicDirector director;
    Sleep(1.5);
    std::printf("fade 6 0.5 2 at %.3f s\n", since());
    director.SetChannelFade(MUSIC_CHANNEL, 0.5f, 2.0f);
    Sleep(1.0);
    std::printf("fade 6 1 2 at %.3f s\n", since());
    director.SetChannelFade(MUSIC_CHANNEL, 1.0f, 2.0f);
    Sleep(3.0);
    std::printf("stop at %.3f s\n", since());
    std::fflush(stdout);

    gSoundEngine.StopSound(SoundEngine::ALL_IDS, 0, 0.0f);
    gSoundEngine.Flush();
    gResourceManager.Close();
    gSoundEngine.Shutdown();
    FileSystem::UnmountAll();
    return voice != 0 ? 0 : 1;
}
