// VideoEngine: plays one Ogg Theora video at a time inside the running game.
// The game thread only posts requests (render task 40 calls of
// ExecuteTask); the render thread owns the decoder, the three plane
// textures (Y, U, V; one byte per texel) and the frame state, and either
// draws the frame over the whole screen or leaves the textures to the UI's
// video element (UIVideo).
#pragma once

#include <atomic>
#include <cstdint>

class BrenilRenderer;
class DeviceTexture;
class RenderTaskStream;
class VideoDecoderTheora;

class VideoEngine
{
public:
    enum : uint32_t
    {
        TASK_CREATE_RESOURCES = 0,
        TASK_RELEASE_RESOURCES = 1,
        TASK_PLAY = 2,
        TASK_STOP = 3,
        TASK_DRAW_FULL_SCREEN = 4,
        TASK_UPDATE_FRAME = 5,
    };

    // ---- Game thread.
    // Engine start-up and shutdown; Close waits until the render thread has
    // ended the video.
    void Init();
    void Close();
    // Replaces what plays by "<name>.ogv" of `folder` ("videos" when null).
    void Play(const char* name, const char* folder, bool fullScreen, bool loop, float volume);
    void Stop();
    void RequestFrameUpdate();
    void RequestFullScreenDraw();
    // From the play request until the render thread has ended the video.
    bool IsPlaying() const { return StopCount.load(std::memory_order_acquire) < PlayCount; }
    bool IsFullScreen() const { return FullScreen; }
    int32_t GetPlayCount() const { return PlayCount; }
    int32_t GetStopCount() const { return StopCount.load(std::memory_order_acquire); }

    // ---- Render thread.
    static void ExecuteTask(BrenilRenderer* renderer, uint32_t operation, RenderTaskStream& stream);
    // A frame has been uploaded and may be shown.
    bool GetVideoState() const { return FrameReady; }
    // The decoder's frame width, 0 without a decoder.
    uint32_t GetFrameWidth() const;
    uint32_t GetFrameHeight() const;
    VideoEngine* GetVideoSource() { return this; }
    DeviceTexture* GetTextureY() const { return _TextureY[TextureIndex]; }
    DeviceTexture* GetTextureU() const { return _TextureU[TextureIndex]; }
    DeviceTexture* GetTextureV() const { return _TextureV[TextureIndex]; }
    // Called after every present; nothing to do.
    void OnRenderTask() {}

private:
    void Post(uint32_t operation, const void* payload, uint32_t length);
    void RenderPlay(RenderTaskStream& stream);
    void RenderEndVideo();
    void RenderUpdateFrame();
    void RenderDrawFullScreen();
    void ReleaseTextures();

    VideoDecoderTheora* Decoder = nullptr;
    DeviceTexture* _TextureY[1] = {nullptr};
    DeviceTexture* _TextureU[1] = {nullptr};
    DeviceTexture* _TextureV[1] = {nullptr};
    bool FrameReady = false;
    uint32_t TextureIndex = 0;
    std::atomic<int32_t> StopCount{0};
    int32_t PlayCount = 0;
    bool FullScreen = true;
    // The playing video's name, and whether its first frame is uploaded yet
    // (render thread).
    char VideoName[64] = {};
    bool FirstFrameShown = false;
    // Plane rows packed without the decoder's stride (render thread).
    uint8_t* Staging = nullptr;
    uint32_t StagingSize = 0;
};

extern VideoEngine gVideoEngine;
