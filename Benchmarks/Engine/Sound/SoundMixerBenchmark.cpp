// One mixer tick of the sound thread with 64 playing sources and 16 fading
// channels, beside the 10 ms period it must fit in (reported as the counter
// "PeriodShare"); and the Theora decoder's Update and GetFrameYUV over a
// 640x480 clip beside ffmpeg decoding the same clip to nothing (counter
// "FfmpegFrameUs", microseconds per frame). Both run on an OpenAL Soft
// loopback device with a clock moved by hand.
#include <benchmark/benchmark.h>

#include <AL/alext.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "Benchmarks/Support/TheoraClip.h"
#include "Core/FileSystem.h"
#include "Core/Timer.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Sound/SoundEngine.h"
#include "Engine/Sound/VideoDecoderTheora.h"

namespace
{
// The hand-moved clock. It is atomic because the benchmark's thread advances it while the sound
// thread may be reading it through Clock.
std::atomic<int64_t> gTicks{0};
int64_t Clock() { return gTicks.load(); }

// Kept from OpenLoopback so that Render can pull samples from the same device the sound engine
// plays on.
ALCdevice* gDevice = nullptr;
ALCdevice* OpenLoopback(const ALCint** attributes)
{
    // Static because the caller uses the list after this function has returned. It holds name and
    // value pairs closed by a 0.
    static const ALCint list[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                                  ALC_FREQUENCY, 44100, 0};
    *attributes = list;
    // The loopback calls belong to an OpenAL Soft extension and are looked up at run time. Where
    // it is absent the lookup gives null, and so does this opener.
    const LPALCLOOPBACKOPENDEVICESOFT open =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    gDevice = open ? open(nullptr) : nullptr;
    return gDevice;
}

void WriteTone(const std::string& path)
{
    const uint32_t rate = 22050, frames = rate;
    std::vector<int16_t> pcm(frames);
    for (uint32_t i = 0; i < frames; ++i)
        pcm[i] = static_cast<int16_t>(8000 * std::sin(6.283185307 * 440 * i / rate));
    FILE* f = std::fopen(path.c_str(), "wb");
    // One second of mono 16-bit sound: 22050 frames make 44,100 data bytes and a RIFF size of
    // 44,136.
    const uint32_t dataSize = frames * 2, riffSize = 36 + dataSize, fmtSize = 16, byteRate = rate * 2;
    const uint16_t tag = 1, channels = 1, align = 2, bits = 16;
    std::fwrite("RIFF", 1, 4, f);
    std::fwrite(&riffSize, 4, 1, f);
    std::fwrite("WAVEfmt ", 1, 8, f);
    std::fwrite(&fmtSize, 4, 1, f);
    std::fwrite(&tag, 2, 1, f);
    std::fwrite(&channels, 2, 1, f);
    std::fwrite(&rate, 4, 1, f);
    std::fwrite(&byteRate, 4, 1, f);
    std::fwrite(&align, 2, 1, f);
    std::fwrite(&bits, 2, 1, f);
    std::fwrite("data", 1, 4, f);
    std::fwrite(&dataSize, 4, 1, f);
    std::fwrite(pcm.data(), 2, pcm.size(), f);
    std::fclose(f);
}

// The sound thread on a loopback device, with the resource loader, and a
// scratch folder mounted as "sounds" and "videos".
struct SoundSetup
{
    std::string Dir;
    SoundSetup()
    {
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/brenil_mixbench_XXXXXX";
        Dir = mkdtemp(pattern) ? pattern : "/tmp";
        FileSystem::MountDirectory("sounds", Dir.c_str());
        FileSystem::MountDirectory("videos", Dir.c_str());
        gTicks.store(static_cast<int64_t>(10 * Timer::TicksPerSecond));
        // The opener and the clock are set before Start, so the sound thread begins with the
        // loopback device and the hand-moved time.
        gSoundEngine.SetDeviceOpener(OpenLoopback);
        gSoundEngine.SetClock(Clock);
        gSoundEngine.Start();
        gResourceManager.Init(true);
    }
    ~SoundSetup()
    {
        gSoundEngine.StopSound(SoundEngine::ALL_IDS, 0, 0.0f);
        SoundEngine::MixerState state;
        // Reading the state waits for a tick of the sound thread, so the stop posted above has
        // been handled before the resource loader closes.
        gSoundEngine.ReadMixerState(state);
        gResourceManager.Close();
        gSoundEngine.Shutdown();
        // gSoundEngine is global and outlives this object; clearing both hooks leaves the next
        // user without this benchmark's device or clock.
        gSoundEngine.SetDeviceOpener(nullptr);
        gSoundEngine.SetClock(nullptr);
        FileSystem::UnmountAll();
        std::system(("rm -rf " + Dir).c_str());
    }
    // A loopback device produces sound only when asked, so playback moves on by exactly the frames
    // requested here. The output is stereo, hence two values per frame, and is thrown away.
    void Render(int frames)
    {
        static const LPALCRENDERSAMPLESSOFT render =
            reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(gDevice, "alcRenderSamplesSOFT"));
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        if (render && gDevice)
            render(gDevice, out.data(), frames);
    }
};

void BM_MixerTick64Sources16Fades(benchmark::State& state)
{
    SoundSetup setup;
    WriteTone(setup.Dir + "/Tone.wav");
    SoundParamWrapper params;
    params.LoopCount = 0;
    for (uint32_t i = 0; i < 64; ++i)
    {
        // Spreads the sounds evenly: channel 0 gets sounds 0, 16, 32 and 48, and each of the
        // others gets four as well.
        params.Channel = i % 16;
        gSoundEngine.PlaySound("Tone.wav", &params, nullptr);
    }
    SoundEngine::MixerState mixer;
    // Playing is asynchronous, so this polls until every source is taken. It gives up after 5000
    // tries and measures anyway; the "Sources" counter then shows how many were in use.
    for (int wait = 0; wait < 5000; ++wait)
    {
        gSoundEngine.ReadMixerState(mixer);
        if (mixer.FreeSources == 0)
            break;
        usleep(1000);
    }
    for (uint32_t c = 0; c < 16; ++c)
        gSoundEngine.SetChannelVolume(c, 0.1f, 1000.0f, c % 4);
    for (auto _ : state)
    {
        // One hundredth of a second, the mixer's 10 ms period.
        gTicks.fetch_add(Timer::TicksPerSecondInteger / 100);
        gSoundEngine.ReadMixerState(mixer);  // one full tick, posted and waited for
        // Rendering is OpenAL's work and not the tick's, so it is left out of the time. 441 frames
        // at 44,100 Hz are 10 ms, which keeps the device in step with the clock.
        state.PauseTiming();
        setup.Render(441);
        state.ResumeTiming();
    }
    state.counters["Sources"] = 64 - mixer.FreeSources;
    // The inverted rate is elapsed time divided by iterations times 0.010 s. For instance, 1000
    // ticks in 0.5 s give 0.5 / 10 = 0.05, or 5% of the period.
    state.counters["PeriodShare"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 0.010, benchmark::Counter::kIsRate |
                                                                               benchmark::Counter::kInvert);
}
// Wall time is needed because the tick runs on the sound thread, while the calling thread mostly
// waits and uses little CPU time.
BENCHMARK(BM_MixerTick64Sources16Fades)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_TheoraUpdateAndPlanes640x480(benchmark::State& state)
{
    SoundSetup setup;
    // The copy lies in the folder mounted as "videos" under the name that Start asks for below.
    const std::string clip = setup.Dir + "/Bench.ogv";
    const std::string& made = BenchSupport::TheoraClip640x480();
    if (made.empty() || std::system(("cp '" + made + "' '" + clip + "'").c_str()) != 0)
    {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    const auto begin = std::chrono::steady_clock::now();
    std::system(("ffmpeg -v error -i " + clip + " -f null -").c_str());
    // The clip has 100 frames (4 s at 25 fps), so this is the time per frame, with ffmpeg's own
    // startup spread over them.
    const double ffmpegUs =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count() / 100.0;
    int64_t frames = 0;
    for (auto _ : state)
    {
        VideoDecoderTheora* video = new VideoDecoderTheora();
        video->SetClock(Clock);
        video->Start("Bench", "videos", false, 1.0f);
        // The streaming reader opens the file on its own thread: the headers
        // are read before the clock moves, outside the measure (else the
        // first run spins its steps away before any data and counts none).
        state.PauseTiming();
        // Ends when the width is known, when the decoder stops playing, or after 2000 tries, so a
        // file that never opens cannot hang the run.
        for (int i = 0; i < 2000 && video->IsPlaying() && video->GetWidth() == 0; ++i)
        {
            video->Update();
            usleep(1000);
        }
        state.ResumeTiming();
        // The first step runs even if the decoder is not playing, and the limit of 2000 ends a
        // pass that stalls.
        for (int step = 0; step < 2000 && (video->IsPlaying() || step == 0); ++step)
        {
            // Moves the clock by one frame of the 25 fps clip, so decoding never waits for real
            // time.
            gTicks.fetch_add(Timer::TicksPerSecondInteger / 25);
            if (video->Update())
            {
                const uint8_t *y, *u, *v;
                int ys, uvs;
                // Only updates that also hand over their planes are counted, so the time per frame
                // rests on frames really delivered.
                if (video->GetFrameYUV(y, u, v, ys, uvs))
                    ++frames;
            }
        }
        video->Destroy();
    }
    state.counters["Frames"] = static_cast<double>(frames);
    // The inverted rate comes out in microseconds per frame: 200 frames in 0.4 s give 0.4 / 0.0002
    // = 2000. The frames of all iterations are added up, matching the total time.
    state.counters["FrameUs"] = benchmark::Counter(static_cast<double>(frames) * 1e-6,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["FfmpegFrameUs"] = ffmpegUs;
}
BENCHMARK(BM_TheoraUpdateAndPlanes640x480)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
}  // namespace
