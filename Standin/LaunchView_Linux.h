// The launch's view on this host: what the application delegate shows
// before the game thread starts (the splash image at its opacity, then the
// intro videos full screen), composed into pixels of the drawable size that
// the host puts into its window and, when asked, writes as PNG frames.
//
// The intro videos are Ogg Theora, the format the engine's video engine
// plays: the delegate's "Start.mp4" plays the file "Start.ogv" beside it.
// They are decoded here with libtheora on the main thread (the engine, its
// loader and its sound thread do not run yet), silent, each frame shown at
// its time from the video's first one. Splash images are PNG files read with
// libpng. Files are bounded: images and video frames up to 4096 pixels a
// side, a video file read a page at a time within the video readers' bounds
// (VideoLimits: a regular file only, a frame of at most ten seconds, a page
// within every megabyte read). Main thread only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Sound/VideoLimits.h"
#include "iPhone/AppDelegate.h"

class LaunchViewLinux : public AppDelegatePlatform
{
public:
    // Splash images, video pictures and the view: the video readers' bound.
    static constexpr uint32_t MAX_SIDE = VideoLimits::MAX_SIDE;

    LaunchViewLinux(uint32_t width, uint32_t height);
    ~LaunchViewLinux() override;
    // The host's --skip-intro: the view finds no splash image and no video,
    // so the launch goes straight to the active mode.
    void SetIntroSkipped(bool skipped) { IntroSkipped = skipped; }

    bool FileExists(const std::string& path) override;
    bool ShowSplashImage(const std::string& path, bool rotated) override;
    void SetSplashAlpha(float alpha) override { Alpha = alpha; }
    void RemoveSplashImage() override;
    // "<name>.mp4" plays "<name>.ogv"; false when that file is missing or
    // cannot be played (then GetVideoRefusal names it and says why).
    bool PlayVideo(const std::string& path) override;
    std::string GetVideoRefusal() const override { return VideoRefusal; }
    void PauseVideo() override;
    void ResumeVideo() override;
    void RemoveVideo() override;
    // The render thread owns this host's framebuffer: the pause and resume
    // the delegate posts release and re-create it with the render targets.
    void CreateFramebuffer() override {}
    void DestroyFramebuffer() override {}
    // The cloud store's default store, when the class exists.
    void SynchronizeCloudStore() override;

    // Decodes the video frames due at `now` (seconds); true once the video
    // playing has shown its last frame (once per video).
    bool Pump(double now);
    // The view now: black, the splash image at its opacity, or the video's
    // frame fitted into the view; RGBA rows of the view's width.
    const std::vector<uint8_t>& Compose();
    uint32_t GetWidth() const { return Width; }
    uint32_t GetHeight() const { return Height; }
    // What the view shows: "image", "video" or "black".
    const char* GetShown() const;
    int GetVideoFramesShown() const { return VideoFramesShown; }

    // Writes every `every`th view presented to "<dir>/launch-NNNNNN.png"
    // (logging "Ostrak: launch frame N written (<shown>)").
    void SetFrameDirectory(const std::string& directory, uint32_t every);
    // One presented view: composed, and written when due. False when a
    // frame could not be written.
    bool Present();

private:
    struct TheoraFile;
    void CloseVideo();

    uint32_t Width, Height;
    bool IntroSkipped = false;
    // The splash image, already turned into the landscape view.
    std::vector<uint8_t> Image;
    uint32_t ImageWidth = 0, ImageHeight = 0;
    float Alpha = 1.0f;
    std::unique_ptr<TheoraFile> Video;
    std::string VideoName;     // the file playing, for its lines
    std::string VideoRefusal;  // the last file refused: "<file>: <why>"
    bool VideoPaused = false;
    double VideoStart = -1.0;
    double PausedAt = -1.0;
    int VideoFramesShown = 0;
    std::vector<uint8_t> Frame;  // the video's last frame, RGBA
    uint32_t FrameWidth = 0, FrameHeight = 0;
    std::vector<uint8_t> Pixels;
    std::string FrameDirectory;
    uint32_t Every = 30;
    uint32_t Presented = 0;
};
