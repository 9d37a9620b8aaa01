/*
 * Plays one video at a time: game-thread calls post tasks to the renderer's stream, and
 * ExecuteTask runs them on the render thread, where the decoder, textures and staging buffer are
 * used. A play task creates a decoder, each update task asks it for a due frame and uploads the
 * planes as three textures, and a draw task puts the latest frame on the screen. Stop, a new play
 * and the end of the video all go through RenderEndVideo, which hands the decoder to the sound
 * thread and releases the textures. FrameReady links update to draw, so nothing is drawn before
 * the first upload.
 */
#include "Engine/Sound/VideoEngine.h"

#include <cstdio>
#include <cstring>

#include "Core/GameConsole.h"
#include "Core/Matrix.h"
#include "Core/Memory.h"
#include "Engine/Framework/Profiler.h"
#include "Engine/Graphics/RenderingDeviceBase.h"
#include "Engine/Graphics/TextureFormat.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/RenderTask.h"
#include "Engine/Renderer/UIRenderGathering.h"
#include "Engine/Sound/SoundEngine.h"
#include "Engine/Sound/VideoDecoderTheora.h"

VideoEngine gVideoEngine;

namespace
{
// Longest name or folder a play request carries.
constexpr uint32_t MAX_NAME = 1024;
}  // namespace

// ---------------------------------------------------------------------------
// Game thread

void VideoEngine::Post(uint32_t operation, const void* payload, uint32_t length)
{
    // The 8 extra bytes hold the object pointer, which ExecuteTask reads before any payload, so it
    // has to be written first.
    gBrenilRenderer.BeginCall(&VideoEngine::ExecuteTask, operation, 8 + length).PutPointer(this).PutBytes(payload,
                                                                                                          length);
}

void VideoEngine::Init() { Post(TASK_CREATE_RESOURCES, nullptr, 0); }

void VideoEngine::Close()
{
    // Without the render thread interface there is nothing to post to. Otherwise the stop is
    // flushed before the release task is posted. That task ends the video again, which does
    // nothing more once Decoder is null.
    if (!gBrenilRenderer.IsThreadInterfaceInitialized())
        return;
    Post(TASK_STOP, nullptr, 0);
    gBrenilRenderer.FlushTasks(true);
    Post(TASK_RELEASE_RESOURCES, nullptr, 0);
}

void VideoEngine::Play(const char* name, const char* folder, bool fullScreen, bool loop, float volume)
{
    // Only a null folder becomes "videos". An empty one is sent with length 0, and RenderPlay
    // passes it to the decoder as null.
    if (!folder)
        folder = "videos";
    if (!name)
        name = "";
    // Longer text is cut at MAX_NAME, the same limit RenderPlay checks, so a long name arrives
    // shortened instead of having its task dropped.
    const uint32_t n = static_cast<uint32_t>(strnlen(name, MAX_NAME));
    const uint32_t m = static_cast<uint32_t>(strnlen(folder, MAX_NAME));
    ++PlayCount;
    FullScreen = fullScreen;
    const uint32_t loopFlag = loop ? 1u : 0u;
    const uint8_t zero = 0;
    // The size must match what is put below: 8 for the pointer, 16 for four 4-byte values, then
    // each string with its zero. "intro" in "videos" gives 8 + 16 + 6 + 7 = 37 bytes.
    gBrenilRenderer.BeginCall(&VideoEngine::ExecuteTask, TASK_PLAY, 8 + 16 + n + 1 + m + 1)
        .PutPointer(this)
        .Put(loopFlag)
        .Put(volume)
        .Put(n)
        .Put(m)
        .PutBytes(name, n)
        .Put(zero)
        .PutBytes(folder, m)
        .Put(zero);
}

void VideoEngine::Stop() { Post(TASK_STOP, nullptr, 0); }

void VideoEngine::RequestFrameUpdate() { Post(TASK_UPDATE_FRAME, nullptr, 0); }

void VideoEngine::RequestFullScreenDraw() { Post(TASK_DRAW_FULL_SCREEN, nullptr, 0); }

// ---------------------------------------------------------------------------
// Render thread

uint32_t VideoEngine::GetFrameWidth() const { return Decoder ? Decoder->GetWidth() : 0; }

uint32_t VideoEngine::GetFrameHeight() const { return Decoder ? Decoder->GetHeight() : 0; }

void VideoEngine::ExecuteTask(BrenilRenderer* renderer, uint32_t operation, RenderTaskStream& stream)
{
    (void)renderer;
    VideoEngine* engine = stream.GetPointer<VideoEngine>();
    if (stream.HasFailed() || !engine)
        return;
    switch (operation)
    {
    case TASK_CREATE_RESOURCES:
        // The quad's declaration and the "Video" pipeline state are the UI's
        // (the 36-byte UI vertex, shader kind 2), made with its device states.
        break;
    case TASK_RELEASE_RESOURCES:
        // The video ends before its buffer goes. Zeroing the size with the pointer makes a later
        // upload allocate again.
        engine->RenderEndVideo();
        delete[] engine->Staging;
        engine->Staging = nullptr;
        engine->StagingSize = 0;
        break;
    case TASK_PLAY:
        engine->RenderPlay(stream);
        break;
    case TASK_STOP:
        engine->RenderEndVideo();
        break;
    case TASK_DRAW_FULL_SCREEN:
        engine->RenderDrawFullScreen();
        break;
    case TASK_UPDATE_FRAME:
        gProfiler.StartTimer(PROFILE_VIDEODECODE, PROFILERTHREAD_RENDER);
        engine->RenderUpdateFrame();
        gProfiler.StopTimer(PROFILE_VIDEODECODE, PROFILERTHREAD_RENDER);
        break;
    default:
        BR_ASSERT(!"unknown video task");
        break;
    }
}

void VideoEngine::RenderPlay(RenderTaskStream& stream)
{
    const uint32_t loop = stream.Get<uint32_t>();
    const float volume = stream.Get<float>();
    const uint32_t n = stream.Get<uint32_t>();
    const uint32_t m = stream.Get<uint32_t>();
    // The lengths are checked before n + 1 and m + 1 are formed, so neither can wrap. The
    // terminators are checked next because both texts are used as C strings.
    if (stream.HasFailed() || n > MAX_NAME || m > MAX_NAME)
        return;
    const uint8_t* name = stream.Take(n + 1);
    const uint8_t* folder = stream.Take(m + 1);
    if (!name || !folder || name[n] != 0 || folder[m] != 0)
        return;
    // The previous video's textures have to go too: RenderUpdateFrame creates textures only when
    // there are none, so a new video of another size would otherwise inherit the old size.
    RenderEndVideo();
    std::snprintf(VideoName, sizeof(VideoName), "%s", reinterpret_cast<const char*>(name));
    FirstFrameShown = false;
    Decoder = new VideoDecoderTheora();
    Decoder->Start(reinterpret_cast<const char*>(name), m ? reinterpret_cast<const char*>(folder) : nullptr, loop != 0,
                   volume);
}

void VideoEngine::ReleaseTextures()
{
    BrenilRenderer::SafeRelease(_TextureY[0]);
    BrenilRenderer::SafeRelease(_TextureU[0]);
    BrenilRenderer::SafeRelease(_TextureV[0]);
}

// Can be called repeatedly: StopCount rises only when there was a decoder to end.
void VideoEngine::RenderEndVideo()
{
    if (Decoder)
    {
        StopCount.fetch_add(1, std::memory_order_acq_rel);
        // The sound thread frees the decoder.
        Decoder->Destroy();
        Decoder = nullptr;
    }
    FrameReady = false;
    ReleaseTextures();
}

void VideoEngine::RenderUpdateFrame()
{
    if (!Decoder)
    {
        FrameReady = false;
        ReleaseTextures();
        return;
    }
    if (!Decoder->IsPlaying())
    {
        RenderEndVideo();
        return;
    }
    // False also means that no new frame is due yet. FrameReady and the textures then stay as they
    // are, and the last picture can be drawn again.
    if (!Decoder->Update())
    {
        // The update that finds the end ends the video at once, so the game
        // sees it stopped from the next rendered frame.
        if (!Decoder->IsPlaying())
            RenderEndVideo();
        return;
    }
    RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
    const uint32_t w = Decoder->GetWidth(), h = Decoder->GetHeight();
    if (!device || !w || !h)
        return;
    if (!_TextureY[0])
    {
        device->CreateTexture(_TextureY[0], w, h, 1, TEXTUREFORMAT_A8, false);
        // Chroma is halved both ways: 1280x720 luma goes with 640x360 U and V. A picture one pixel
        // wide or high gets no chroma textures, and upload skips the null ones.
        if (w / 2 >= 1 && h / 2 >= 1)
        {
            device->CreateTexture(_TextureU[0], w / 2, h / 2, 1, TEXTUREFORMAT_A8, false);
            device->CreateTexture(_TextureV[0], w / 2, h / 2, 1, TEXTUREFORMAT_A8, false);
        }
    }
    const uint8_t *y = nullptr, *u = nullptr, *v = nullptr;
    int yStride = 0, uvStride = 0;
    // Also turns away negative strides, which upload would otherwise convert to huge unsigned
    // offsets.
    if (!Decoder->GetFrameYUV(y, u, v, yStride, uvStride) || yStride < int(w) || uvStride < int(w / 2))
        return;
    TextureIndex = 0;
    // The device takes whole rows: the planes are packed without their stride.
    if (StagingSize < w * h)
    {
        // Sized for the luma plane, which is enough for the smaller chroma planes. The buffer only
        // grows, and the three uploads reuse it in turn.
        delete[] Staging;
        Staging = new uint8_t[w * h];
        StagingSize = w * h;
    }
    auto upload = [&](DeviceTexture* texture, const uint8_t* plane, int stride, uint32_t pw, uint32_t ph) {
        if (!texture || !plane)
            return;
        for (uint32_t row = 0; row < ph; ++row)
            std::memcpy(Staging + row * pw, plane + size_t(row) * uint32_t(stride), pw);
        device->SetTextureData(texture, 0, 0, pw, ph, pw, Staging, pw * ph);
    };
    upload(_TextureY[0], y, yStride, w, h);
    upload(_TextureU[0], u, uvStride, w / 2, h / 2);
    upload(_TextureV[0], v, uvStride, w / 2, h / 2);
    FrameReady = true;
    if (!FirstFrameShown)
    {
        // Where the picture starts against the sound: the device clock is
        // the position in what the sound device has mixed so far.
        FirstFrameShown = true;
        GameConsole::Print(0, 6, "VideoEngine: first frame of %s shown at sound device time %.3f s", VideoName,
                           gSoundEngine.GetDeviceClockSeconds());
    }
}

void VideoEngine::RenderDrawFullScreen()
{
    RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
    // All early returns come before BeginPass, so a pass that is begun is also ended.
    if (!Decoder || !FrameReady || !device)
        return;
    DevicePipelineState* state = UIRenderGathering::SetBlendAndShader(BLEND_NONE, UIPIPELINESTATE_VIDEOSHADER);
    DeviceVertexDeclaration* declaration = UIRenderGathering::GetVertexDeclaration();
    const float fw = float(GetFrameWidth()), fh = float(GetFrameHeight());
    if (!state || !declaration || fw <= 0.0f || fh <= 0.0f)
        return;
    static const float kClear[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    device->BeginPass(26, kClear, 0);
    device->SetPipelineState(state);
    gBrenilRenderer.SetCullMode(0);
    gBrenilRenderer.SetNoStencilDepthStencilState(0, 0);
    const UIVertex quad[4] = {
        {{1, 1, 1, 1}, {-1, 1, 0}, {0, 0}},
        {{1, 1, 1, 1}, {1, 1, 0}, {1, 0}},
        {{1, 1, 1, 1}, {1, -1, 0}, {1, 1}},
        {{1, 1, 1, 1}, {-1, -1, 0}, {0, 1}},
    };
    device->SetUserVertices(declaration, quad);
    // The frame keeps its aspect and touches two opposite edges.
    uint32_t sw = 0, sh = 0;
    device->GetRenderTargetSize(RENDERTARGET_SCREEN, sw, sh);
    // The smaller ratio wins. A 1280x720 frame on a 1920x1200 screen gives rx 1.5 and ry 1.667, so
    // fit is 1.5, the x scale 1 and the y scale 0.9, leaving bars above and below.
    const float rx = float(sw) / fw, ry = float(sh) / fh;
    const float fit = rx < ry ? rx : ry;
    // The first 16 floats are a diagonal scale matrix, and floats 16 and 17 scale the texture
    // coordinates. On mobile a 1280-wide frame gets 1248 / 1280 = 0.975, while one of 32 or less
    // is kept whole.
    alignas(16) float block[20] = {};
    block[0] = rx > 0.0f ? fit / rx : 1.0f;
    block[5] = ry > 0.0f ? fit / ry : 1.0f;
    block[10] = block[15] = 1.0f;
    // Mobile devices crop the frame's 32-texel right margin.
    block[16] = device->IsMobileDevice() && fw > 32.0f ? (fw - 32.0f) / fw : 1.0f;
    block[17] = 1.0f;
    const Matrix world = Matrix::ONE;
    static const AutoUniform kNoAutos[1] = {{AUTOUNIFORM_END, 0}};
    device->SetVertexShaderUniforms(UNIFORMFREQUENCY_PER_OBJECT, block, sizeof(block), kNoAutos, &world);
    device->SetTexture(0, _TextureY[TextureIndex], 3);
    device->SetTexture(1, _TextureU[TextureIndex], 3);
    device->SetTexture(2, _TextureV[TextureIndex], 3);
    device->DrawIndexedPrimitive(PRIMITIVE_TRIANGLES, 4, 0, 2);
    device->EndPass(26);
}
