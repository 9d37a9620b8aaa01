#include "Standin/EAGLView_Standin.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "Core/GameConsole.h"
#include "Engine/Graphics/RenderingDeviceMetaliOS.h"
#include "Standin/Metal_Standin.h"
#include "Standin/EGLContext_Standin.h"
#include "Standin/PngWriter.h"
#include "Standin/ScreenRecorder_Standin.h"

namespace
{
// Set on the main thread before the renderer starts, read on the render thread.
std::atomic<uint32_t> gDrawableWidth{0};
std::atomic<uint32_t> gDrawableHeight{0};
std::atomic<bool> gStencilEnabled{true};
std::atomic<bool> gSRGBDrawable{false};
std::atomic<bool> gCaptureEnabled{false};
std::atomic<bool> gUnseenFramesDrawn{true};
// Whether the view shows Metal drawables (CreateMetalLayer).
std::atomic<bool> gMetalLayerShown{false};
// Whether the device was told to draw the frame it presents next (until
// that present). A recording that begins between a frame's start and its
// present waits for the next frame rather than take one not drawn.
std::atomic<bool> gFrameDrawn{true};
std::atomic<uint32_t> gPresentedFrames{0};
std::atomic<uint32_t> gDrawnFrames{0};

// Context thread only.
GLuint gFramebuffer = 0;
// The size the offscreen framebuffer was made with. The drawable size may
// change on the main thread (a resize) before the game thread makes the
// framebuffer again: until then frames are drawn, presented and captured at
// this size, laid out for it.
uint32_t gFramebufferWidth = 0;
uint32_t gFramebufferHeight = 0;
GLuint gColorRenderbuffer = 0;
GLuint gDepthRenderbuffer = 0;
// Whether the offscreen framebuffer's depth buffer has stencil, and whether
// its colour is sRGB.
bool gFramebufferStencil = false;
bool gFramebufferSRGB = false;
EAGLViewStandin::PresentHook gPresentHook = nullptr;
void* gPresentHookUser = nullptr;

// The last captured frame, top row first.
std::mutex gFrameMutex;
std::vector<uint8_t> gLastFrame;
uint32_t gLastFrameWidth = 0;
uint32_t gLastFrameHeight = 0;

// With --screenshot every presented frame is read back: the buffer GL reads
// into is kept from frame to frame (a new one, zeroed and handed back each
// frame, cost as much as the read itself).
void CaptureFrame(uint32_t width, uint32_t height)
{
    const size_t rowBytes = size_t(width) * 4u;
    static std::vector<uint8_t> bottomUp;
    bottomUp.resize(rowBytes * height);
    GLint previousAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &previousAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    glPixelStorei(GL_PACK_ALIGNMENT, previousAlignment);

    std::lock_guard<std::mutex> lock(gFrameMutex);
    gLastFrame.resize(bottomUp.size());
    for (uint32_t y = 0; y < height; ++y)
        std::copy(bottomUp.begin() + std::ptrdiff_t(rowBytes * (height - 1u - y)),
                  bottomUp.begin() + std::ptrdiff_t(rowBytes * (height - y)),
                  gLastFrame.begin() + std::ptrdiff_t(rowBytes * y));
    gLastFrameWidth = width;
    gLastFrameHeight = height;
}

// While the screen recorder runs, every presented frame goes to it as GL
// reads it (rows bottom first).
void RecordFrame(uint32_t width, uint32_t height)
{
    static std::vector<uint8_t> pixels;
    pixels.resize(size_t(width) * height * 4u);
    GLint previousAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &previousAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, previousAlignment);
    ScreenRecorderStandin::SubmitFrame(pixels.data(), width, height, true);
}
}  // namespace

void EAGLViewStandin::SetDrawableSize(uint32_t width, uint32_t height)
{
    gDrawableWidth.store(width);
    gDrawableHeight.store(height);
}

void EAGLViewStandin::GetDrawableSize(uint32_t& width, uint32_t& height)
{
    width = gDrawableWidth.load();
    height = gDrawableHeight.load();
}

bool EAGLViewStandin::MakeMainContextCurrent() { return EGLContextStandin::SetCurrentContext(); }

bool EAGLViewStandin::CreateFramebuffer()
{
    // The drawable is sRGB when the flag asks for it and the context offers
    // it (the device's textures are sRGB only where the drawable can be).
    const bool srgbAsked = gSRGBDrawable.load();
    const char* refusal =
        srgbAsked ? EGLContextStandin::WhyNoSRGBDrawable(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)),
                                                         nullptr, false)
                  : nullptr;
    const bool srgb = srgbAsked && !refusal;
    // The offscreen framebuffer of the drawable's size and formats is kept
    // as it is: a device reset asks for it again, and new storage costs
    // Mesa's software rasteriser the zeroing of its memory.
    if (gFramebuffer && !EGLContextStandin::HasWindowSurface() && gFramebufferWidth == gDrawableWidth.load() &&
        gFramebufferHeight == gDrawableHeight.load() && gFramebufferStencil == gStencilEnabled.load() &&
        gFramebufferSRGB == srgb)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, gFramebuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, gColorRenderbuffer);
        return true;
    }
    DestroyFramebuffer();
    if (EGLContextStandin::HasWindowSurface())
    {
        // The window surface's back buffer is the view's framebuffer: nothing
        // to create, its size is the surface's.
        unsigned width = 0, height = 0;
        if (!EGLContextStandin::GetSurfaceSize(width, height))
            return false;
        SetDrawableSize(width, height);
        gFramebufferWidth = width;
        gFramebufferHeight = height;
        GameConsole::Print(1, 5, "Framebuffer size: %ux%u", width, height);
        return true;
    }
    const uint32_t width = gDrawableWidth.load(), height = gDrawableHeight.load();
    if (!width || !height)
        return false;
    glGenFramebuffers(1, &gFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, gFramebuffer);
    // The layer's storage of a real view; an offscreen RGBA8 or sRGBA8
    // buffer here.
    glGenRenderbuffers(1, &gColorRenderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, gColorRenderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, srgb ? GL_SRGB8_ALPHA8_EXT : GL_RGBA8_OES, GLsizei(width),
                          GLsizei(height));
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, gColorRenderbuffer);

    glGenRenderbuffers(1, &gDepthRenderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, gDepthRenderbuffer);
    if (gStencilEnabled.load())
    {
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, GLsizei(width), GLsizei(height));
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, gDepthRenderbuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, gDepthRenderbuffer);
    }
    else
    {
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, GLsizei(width), GLsizei(height));
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, gDepthRenderbuffer);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, gColorRenderbuffer);
    gFramebufferWidth = width;
    gFramebufferHeight = height;
    gFramebufferStencil = gStencilEnabled.load();
    gFramebufferSRGB = srgb;

    GameConsole::Print(1, 5, "Framebuffer size: %ux%u", width, height);
    EGLContextStandin::LogDrawableColor(srgbAsked, srgb, refusal);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
    {
        GameConsole::PrintError(5, "failed to make complete framebuffer object %x", static_cast<unsigned>(status));
        return false;
    }
    return true;
}

void EAGLViewStandin::DestroyFramebuffer()
{
    if (gFramebuffer)
        glDeleteFramebuffers(1, &gFramebuffer);
    if (gColorRenderbuffer)
        glDeleteRenderbuffers(1, &gColorRenderbuffer);
    if (gDepthRenderbuffer)
        glDeleteRenderbuffers(1, &gDepthRenderbuffer);
    gFramebuffer = gColorRenderbuffer = gDepthRenderbuffer = 0;
    gFramebufferWidth = gFramebufferHeight = 0;
}

uint32_t EAGLViewStandin::GetFramebuffer() { return gFramebuffer; }
uint32_t EAGLViewStandin::GetColorRenderbuffer() { return gColorRenderbuffer; }
uint32_t EAGLViewStandin::GetDepthRenderbuffer() { return gDepthRenderbuffer; }
void EAGLViewStandin::SetStencilEnabled(bool enabled)
{
    gStencilEnabled.store(enabled);
    EGLContextStandin::SetWindowSurfaceFormat(enabled, gSRGBDrawable.load());
}

bool EAGLViewStandin::IsStencilEnabled() { return gStencilEnabled.load(); }

void EAGLViewStandin::SetSRGBDrawable(bool srgb)
{
    gSRGBDrawable.store(srgb);
    EGLContextStandin::SetWindowSurfaceFormat(gStencilEnabled.load(), srgb);
}

bool EAGLViewStandin::IsSRGBDrawable() { return gSRGBDrawable.load(); }

bool EAGLViewStandin::IsFramebufferSRGB()
{
    return EGLContextStandin::HasWindowSurface() ? EGLContextStandin::IsWindowSurfaceSRGB() : gFramebufferSRGB;
}

bool EAGLViewStandin::PresentRenderbuffer()
{
    const bool windowed = EGLContextStandin::HasWindowSurface();
    if (!gFramebuffer && !windowed)
        return false;
    uint32_t width = gFramebufferWidth, height = gFramebufferHeight;
    unsigned surfaceWidth = 0, surfaceHeight = 0;
    if (windowed && EGLContextStandin::GetSurfaceSize(surfaceWidth, surfaceHeight))
    {
        width = surfaceWidth;
        height = surfaceHeight;
    }
    const bool drawn = gFrameDrawn.exchange(true);
    if (gCaptureEnabled.load() && drawn)
        CaptureFrame(width, height);
    if (ScreenRecorderStandin::IsCapturingFrames() && drawn && width && height)
        RecordFrame(width, height);
    if (gPresentHook)
        gPresentHook(gFramebuffer, width, height, gPresentHookUser);
    if (drawn)
        gDrawnFrames.fetch_add(1);
    if (windowed && !EGLContextStandin::SwapBuffers())
        return false;
    if (!windowed)
        EGLContextStandin::EndOffscreenFrame();
    gPresentedFrames.fetch_add(1);
    return true;
}

uint32_t EAGLViewStandin::GetPresentedFrameCount() { return gPresentedFrames.load(); }

uint32_t EAGLViewStandin::GetDrawnFrameCount() { return gDrawnFrames.load(); }

void EAGLViewStandin::SetPresentHook(PresentHook hook, void* user)
{
    gPresentHook = hook;
    gPresentHookUser = user;
}

void EAGLViewStandin::SetFrameCaptureEnabled(bool enabled) { gCaptureEnabled.store(enabled); }

void EAGLViewStandin::SetUnseenFramesDrawn(bool drawn) { gUnseenFramesDrawn.store(drawn); }

bool EAGLViewStandin::IsFrameSeen()
{
    // The Metal stand-in's GPU thread captures a drawable frames after the
    // device drew it, unless each present waits for it: only then does the
    // capture asked for now belong to the frame about to be drawn.
    const bool metalBehind = gMetalLayerShown.load() && MetalStandin::GetPresentsInStep() != 1;
    const bool seen = gUnseenFramesDrawn.load() || gCaptureEnabled.load() || EGLContextStandin::HasWindowSurface() ||
                      ScreenRecorderStandin::IsCapturingFrames() || metalBehind;
    gFrameDrawn.store(seen);
    return seen;
}

bool EAGLViewStandin::CopyLastFrame(std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height)
{
    std::lock_guard<std::mutex> lock(gFrameMutex);
    if (gLastFrame.empty())
        return false;
    rgba = gLastFrame;
    width = gLastFrameWidth;
    height = gLastFrameHeight;
    return true;
}

bool EAGLViewStandin::WriteLastFramePng(const char* path)
{
    // Kept from one written frame to the next, as the encoder's buffers.
    thread_local std::vector<uint8_t> rgba;
    uint32_t width = 0, height = 0;
    if (!CopyLastFrame(rgba, width, height))
    {
        GameConsole::PrintError(5, "No frame was captured to write to %s", path ? path : "(none)");
        return false;
    }
    // The layer is opaque: what the frame leaves in alpha (the depth that
    // mesh shaders keep there for soft effects, translucent UI) is not seen.
    uint8_t* pixel = rgba.data();
    for (uint8_t* end = pixel + rgba.size(); pixel + 3 < end; pixel += 4)
        pixel[3] = 255;
    return PngWriter::WriteFile(path, rgba.data(), rgba.size(), width, height);
}

void EAGLViewStandin::ClearLastFrame()
{
    std::lock_guard<std::mutex> lock(gFrameMutex);
    gLastFrame.clear();
    gLastFrameWidth = gLastFrameHeight = 0;
}

namespace
{
// GPU thread: a presented Metal drawable is shown as the view's frame.
void PresentMetalDrawable(MetalAPI::Texture* drawable)
{
    uint32_t width = 0, height = 0;
    const bool drawn = gFrameDrawn.exchange(true);
    if (drawn)
        gDrawnFrames.fetch_add(1);
    if (ScreenRecorderStandin::IsCapturingFrames() && drawn)
    {
        std::vector<uint8_t> rgba;
        if (MetalStandin::ReadTexturePixels(drawable, rgba, width, height))
            ScreenRecorderStandin::SubmitFrame(rgba.data(), width, height, false);
    }
    if (gCaptureEnabled.load() && drawn)
    {
        std::vector<uint8_t> rgba;
        if (MetalStandin::ReadTexturePixels(drawable, rgba, width, height))
        {
            std::lock_guard<std::mutex> lock(gFrameMutex);
            gLastFrame.swap(rgba);
            gLastFrameWidth = width;
            gLastFrameHeight = height;
        }
    }
    if (gPresentHook)
        gPresentHook(0, gDrawableWidth.load(), gDrawableHeight.load(), gPresentHookUser);
    gPresentedFrames.fetch_add(1);
}
}  // namespace

bool EAGLViewStandin::CreateMetalLayer(uint32_t width, uint32_t height)
{
    GameConsole::Print(1, 5, "Metal API supported - creating device");
    std::shared_ptr<MetalAPI::Device> device = MetalAPI::CreateSystemDefaultDevice();
    if (!device)
        return false;
    GameConsole::Print(1, 5, "Device creation OK");
    SetMetalEnabled(1);
    SetMetalDevice(device);
    std::shared_ptr<MetalAPI::Layer> layer =
        MetalAPI::CreateLayer(device, MetalAPI::PixelFormatBGRA8Unorm_sRGB, width, height);
    SetMetalLayer(layer);
    // The first drawable tells the layer's real size.
    if (layer && layer->NextDrawable())
        SetMetalDrawableSize(layer->GetDrawableWidth(), layer->GetDrawableHeight());
    SetDrawableSize(width, height);
    MetalStandin::SetPresentHook(PresentMetalDrawable);
    MetalStandin::SetReplayEnabled(true);
    gMetalLayerShown.store(true);
    return true;
}

void EAGLViewStandin::DestroyMetalLayer()
{
    gMetalLayerShown.store(false);
    MetalStandin::WaitUntilIdle();
    MetalStandin::SetReplayEnabled(false);
    MetalStandin::SetPresentHook(nullptr);
    SetMetalLayer(nullptr);
    SetMetalDevice(nullptr);
    SetMetalEnabled(0);
}
