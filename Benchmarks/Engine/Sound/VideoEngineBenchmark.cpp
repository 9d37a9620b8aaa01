// The video engine's work per frame of a 640x480 clip on the render thread:
// the Theora decoder's Update and the Y, U and V planes packed and uploaded
// into their one-byte textures through the device, as the engine's frame
// update does it. Beside it, ffmpeg decoding the same clip to nothing
// (counter "FfmpegFrameUs", microseconds per frame) and a plain
// glTexSubImage2D of the same plane bytes into GL textures (its own
// benchmark). Mesa's OpenGL ES through EGL; the decoder's clock is moved by
// hand, so frames come as fast as they decode.
#include <benchmark/benchmark.h>

#include <AL/alc.h>
#include <AL/alext.h>
#include <GLES2/gl2.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Benchmarks/Support/TheoraClip.h"
#include "Core/FileSystem.h"
#include "Core/Timer.h"
#include "Engine/Graphics/RenderingDeviceBase.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Sound/SoundEngine.h"
#include "Engine/Sound/VideoDecoderTheora.h"
#include "Tests/Engine/Graphics/OpenGLFrameSupport.h"

namespace
{
const uint32_t kWidth = 640, kHeight = 480;

std::atomic<int64_t> gVideoTicks{0};
int64_t VideoClock() { return gVideoTicks.load(); }

std::string SourceRoot()
{
    const std::string file = __FILE__;
    return file.substr(0, file.rfind("/Benchmarks/"));
}

ALCdevice* OpenLoopback(const ALCint** attributes)
{
    static const ALCint list[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                                  ALC_FREQUENCY, 44100, 0};
    *attributes = list;
    const LPALCLOOPBACKOPENDEVICESOFT open =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    return open ? open(nullptr) : nullptr;
}

// The renderer on Mesa, the sound thread on a loopback device (it frees the
// decoders) and the program's 4 s, 25 fps clip mounted as "videos/Bench.ogv".
class VideoRig
{
public:
    bool Start(std::string& error)
    {
        if (!Rig.Start(SourceRoot(), kWidth, kHeight, 1.0f))
        {
            error = Rig.Error;
            return false;
        }
        Started = true;
        Clip = BenchSupport::TheoraClip640x480();
        if (Clip.empty())
        {
            error = "ffmpeg could not make the clip";
            return false;
        }
        FileSystem::MountDirectory("videos", Clip.substr(0, Clip.rfind('/')).c_str());
        gSoundEngine.SetDeviceOpener(OpenLoopback);
        gSoundEngine.Start();
        return true;
    }
    void Stop()
    {
        gSoundEngine.Shutdown();
        gSoundEngine.SetDeviceOpener(nullptr);
        if (Started)
            Rig.Stop();
    }

    std::string Clip;

private:
    glframe::FrameRig Rig;
    bool Started = false;
};

// One clip's decoding and uploading, driven from the render thread.
struct DecodeJob
{
    VideoDecoderTheora* Video = nullptr;
    DeviceTexture* Planes[3] = {nullptr, nullptr, nullptr};
    std::vector<uint8_t> Staging;
    int64_t Frames = 0;
    bool Ended = false;
};

// The engine's frame update: the clock moves one frame, the decoder updates,
// and a new frame's planes are packed without their stride and uploaded.
void DecodeAndUpload(BrenilRenderer*, uint32_t, RenderTaskStream& stream)
{
    DecodeJob* job = stream.GetPointer<DecodeJob>();
    RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
    if (!job || !device)
        return;
    for (int step = 0; step < 4000 && (job->Video->IsPlaying() || step == 0); ++step)
    {
        gVideoTicks.fetch_add(Timer::TicksPerSecondInteger / 25);
        if (!job->Video->Update())
            continue;
        const uint8_t *y = nullptr, *u = nullptr, *v = nullptr;
        int yStride = 0, uvStride = 0;
        if (!job->Video->GetFrameYUV(y, u, v, yStride, uvStride))
            continue;
        const uint32_t w = job->Video->GetWidth(), h = job->Video->GetHeight();
        if (!job->Planes[0])
        {
            device->CreateTexture(job->Planes[0], w, h, 1, TEXTUREFORMAT_A8, false);
            device->CreateTexture(job->Planes[1], w / 2, h / 2, 1, TEXTUREFORMAT_A8, false);
            device->CreateTexture(job->Planes[2], w / 2, h / 2, 1, TEXTUREFORMAT_A8, false);
            job->Staging.resize(size_t(w) * h);
        }
        const uint8_t* planes[3] = {y, u, v};
        const int strides[3] = {yStride, uvStride, uvStride};
        for (int p = 0; p < 3; ++p)
        {
            const uint32_t pw = p ? w / 2 : w, ph = p ? h / 2 : h;
            for (uint32_t row = 0; row < ph; ++row)
                std::memcpy(job->Staging.data() + row * pw, planes[p] + size_t(row) * uint32_t(strides[p]), pw);
            device->SetTextureData(job->Planes[p], 0, 0, pw, ph, pw, job->Staging.data(), pw * ph);
        }
        ++job->Frames;
    }
    job->Ended = true;
}

void ReleasePlanes(BrenilRenderer*, uint32_t, RenderTaskStream& stream)
{
    DecodeJob* job = stream.GetPointer<DecodeJob>();
    if (job)
        for (DeviceTexture*& plane : job->Planes)
            BrenilRenderer::SafeRelease(plane);
}

void BM_VideoFrameDecodeAndUpload640x480(benchmark::State& state)
{
    VideoRig rig;
    std::string error;
    if (!rig.Start(error))
    {
        state.SkipWithError(error.c_str());
        rig.Stop();
        return;
    }
    const auto begin = std::chrono::steady_clock::now();
    std::system(("ffmpeg -v error -i " + rig.Clip + " -f null -").c_str());
    const double ffmpegUs =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count() / 100.0;
    gVideoTicks.store(static_cast<int64_t>(10 * Timer::TicksPerSecond));
    DecodeJob job;
    for (auto _ : state)
    {
        job.Video = new VideoDecoderTheora();
        job.Video->SetClock(VideoClock);
        job.Video->Start("Bench", "videos", false, 1.0f);
        // The streaming reader opens the file on its own thread: the headers
        // are read before the clock moves, outside the measure.
        state.PauseTiming();
        for (int i = 0; i < 2000 && job.Video->IsPlaying() && job.Video->GetWidth() == 0; ++i)
        {
            job.Video->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        state.ResumeTiming();
        gBrenilRenderer.BeginCall(DecodeAndUpload, 0, 8).PutPointer(&job);
        gBrenilRenderer.FlushTasks(true);
        job.Video->Destroy();
        job.Video = nullptr;
    }
    gBrenilRenderer.BeginCall(ReleasePlanes, 0, 8).PutPointer(&job);
    gBrenilRenderer.FlushTasks(true);
    state.counters["Frames"] = static_cast<double>(job.Frames);
    state.counters["FrameUs"] = benchmark::Counter(static_cast<double>(job.Frames) * 1e-6,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["FfmpegFrameUs"] = ffmpegUs;
    rig.Stop();
}
BENCHMARK(BM_VideoFrameDecodeAndUpload640x480)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The reference: the same three planes' bytes (640x480 and twice 320x240)
// given to glTexSubImage2D, as many times as the clip has frames.
struct UploadJob
{
    GLuint Textures[3] = {0, 0, 0};
    std::vector<uint8_t> Bytes = std::vector<uint8_t>(size_t(kWidth) * kHeight, 0x80);
    int Repeats = 0;
};

void PlainUpload(BrenilRenderer*, uint32_t, RenderTaskStream& stream)
{
    UploadJob* job = stream.GetPointer<UploadJob>();
    if (!job)
        return;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (!job->Textures[0])
    {
        glGenTextures(3, job->Textures);
        for (int p = 0; p < 3; ++p)
        {
            glBindTexture(GL_TEXTURE_2D, job->Textures[p]);
            const GLsizei w = p ? kWidth / 2 : kWidth, h = p ? kHeight / 2 : kHeight;
            glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, w, h, 0, GL_ALPHA, GL_UNSIGNED_BYTE, nullptr);
        }
    }
    for (int i = 0; i < job->Repeats; ++i)
        for (int p = 0; p < 3; ++p)
        {
            glBindTexture(GL_TEXTURE_2D, job->Textures[p]);
            const GLsizei w = p ? kWidth / 2 : kWidth, h = p ? kHeight / 2 : kHeight;
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_ALPHA, GL_UNSIGNED_BYTE, job->Bytes.data());
        }
    glFinish();
}

void DeleteTextures(BrenilRenderer*, uint32_t, RenderTaskStream& stream)
{
    UploadJob* job = stream.GetPointer<UploadJob>();
    if (job && job->Textures[0])
        glDeleteTextures(3, job->Textures);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void BM_PlainTexSubImage640x480Planes(benchmark::State& state)
{
    VideoRig rig;
    std::string error;
    if (!rig.Start(error))
    {
        state.SkipWithError(error.c_str());
        rig.Stop();
        return;
    }
    UploadJob job;
    job.Repeats = 100;  // the clip's frames
    for (auto _ : state)
    {
        gBrenilRenderer.BeginCall(PlainUpload, 0, 8).PutPointer(&job);
        gBrenilRenderer.FlushTasks(true);
    }
    gBrenilRenderer.BeginCall(DeleteTextures, 0, 8).PutPointer(&job);
    gBrenilRenderer.FlushTasks(true);
    state.counters["FrameUs"] = benchmark::Counter(static_cast<double>(state.iterations()) * job.Repeats * 1e-6,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    rig.Stop();
}
BENCHMARK(BM_PlainTexSubImage640x480Planes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
}  // namespace
