// Stand-in for the platform view that owns the OpenGL ES surface: the
// drawable size, the view's framebuffer with its colour and depth-stencil
// renderbuffers, and presentation of the colour renderbuffer. Without a
// window system the drawable is offscreen: the renderbuffers live in the
// shared surfaceless context (EGLContextStandin) and "presenting" hands the
// finished frame to whoever asked to see it, before the device discards the
// buffers.
//
// The drawable size is set on the main thread before the renderer starts;
// everything else runs on the thread that holds the context (the render
// thread), except the copies of the last captured frame, which any thread
// may take.
#pragma once

#include <cstdint>
#include <vector>

class EAGLViewStandin
{
public:
    // The size the view's drawable gets at the next CreateFramebuffer.
    static void SetDrawableSize(uint32_t width, uint32_t height);
    // The drawable size (of the framebuffer once it exists).
    static void GetDrawableSize(uint32_t& width, uint32_t& height);

    // Makes the shared context current on the calling thread.
    static bool MakeMainContextCurrent();

    // Context thread. Replaces any framebuffer by one of the drawable size: an
    // RGBA8 colour renderbuffer (sRGBA8 with the sRGB drawable flag, where
    // the context offers it) and a depth renderbuffer (24-bit depth with
    // 8-bit stencil as depth and stencil attachment, or 16-bit depth without
    // the stencil flag). Logs "Framebuffer size: %ux%u" and the colour
    // format (saying why an sRGB drawable asked for is not made); an
    // incomplete framebuffer logs "failed to make complete framebuffer
    // object %x" and answers false. A size of 0 creates nothing and fails.
    static bool CreateFramebuffer();
    // Context thread: deletes the framebuffer and renderbuffers that exist.
    static void DestroyFramebuffer();
    static uint32_t GetFramebuffer();
    static uint32_t GetColorRenderbuffer();
    static uint32_t GetDepthRenderbuffer();
    // The stencil flag: whether framebuffer creation adds a stencil buffer
    // (true at start); the sRGB drawable flag: whether it asks for an sRGB
    // colour buffer (false at start). Both hold for a window surface made
    // after they are set.
    static void SetStencilEnabled(bool enabled);
    static bool IsStencilEnabled();
    static void SetSRGBDrawable(bool srgb);
    static bool IsSRGBDrawable();
    // Context thread: whether the view's framebuffer (or window surface) is sRGB.
    static bool IsFramebufferSRGB();

    // Context thread, with the view's framebuffer bound: presents the colour
    // renderbuffer. Captures the frame when capturing is on, then runs the
    // present hook. False when there is no framebuffer.
    static bool PresentRenderbuffer();
    static uint32_t GetPresentedFrameCount();
    // The presented frames that were drawn into the view (the unseen ones
    // are not).
    static uint32_t GetDrawnFrameCount();

    // Called on the context thread at every present, with the view's
    // framebuffer bound and its contents still intact.
    typedef void (*PresentHook)(uint32_t framebuffer, uint32_t width, uint32_t height, void* user);
    static void SetPresentHook(PresentHook hook, void* user);

    // With capturing on, every present reads the frame back (RGBA, 8 bits a
    // channel) and keeps it as the last frame.
    static void SetFrameCaptureEnabled(bool enabled);
    // Copies the last captured frame, top row first; false when none was captured.
    static bool CopyLastFrame(std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height);
    // Writes the last captured frame as a PNG file, opaque as the view's
    // layer shows it (the frame's alpha is not part of the picture); false
    // (after one error line) when there is none or the file cannot be written.
    static bool WriteLastFramePng(const char* path);
    // Forgets the captured frame.
    static void ClearLastFrame();
    // With drawing of unseen frames off (on at start), an offscreen view's
    // frame that is neither captured nor recorded is not drawn into the
    // view: a headless run then pays for drawing only the frames it reads
    // back. A window's frames are always drawn.
    static void SetUnseenFramesDrawn(bool drawn);
    // Context thread, at the start of a frame: whether it is to be drawn into
    // the view. The answer holds for the frame's present.
    static bool IsFrameSeen();

    // The view's Metal side, before the renderer starts: logs "Metal API
    // supported - creating device", creates the system's default Metal device
    // (the stand-in here) and, on success, logs "Device creation OK", sets the
    // Metal flag, configures the layer (BGRA 8-bit sRGB drawables of the
    // given size), takes one drawable and publishes the drawable size. The
    // stand-in then draws what it executes. False without a Metal device.
    static bool CreateMetalLayer(uint32_t width, uint32_t height);
    // Drops the Metal device and layer and clears the Metal flag.
    static void DestroyMetalLayer();
};
