// The view as the OpenGL ES device reaches it: the main context made current
// on the render thread, the view's framebuffer with its colour renderbuffer
// of the drawable size, and the present of that renderbuffer. On this host
// the view stands in for the platform's (Standin/EAGLView_Standin.h, over
// EGL, Standin/EGLContext_Standin.h). Render thread, except where noted.
//
// The view object itself (the application delegate's glView) lives on the
// main thread: it starts the game thread in its two phases and turns the
// delegate's animation and overlay calls into the game thread's posts; each
// of those does nothing while it has no game thread (GamePtr).
#pragma once

#include <cstdint>

class AppDelegate;
class GameThread;

class EAGLView
{
public:
    EAGLView() = default;
    ~EAGLView();
    EAGLView(const EAGLView&) = delete;
    EAGLView& operator=(const EAGLView&) = delete;
    // Main thread. initWithFrame: the view of the frame's size.
    void initWithFrame(uint32_t width, uint32_t height);
    // The view's initialisation with the game thread. Without the sRGB
    // drawable flag it tells the renderer, before it starts, that its final
    // target is not sRGB (RENDERERFLAG_NO_SRGB).
    void init(GameThread* game);
    // The first start phase (the engine's start with the drawable size and
    // the OS version, then rendering switched off; the cloud store observed
    // and synchronised; the rating prompt), then the second (rendering
    // switched on, then the game thread runs its frames).
    void initGamePhase1(const char* osVersion);
    void initGamePhase2();
    // Whether the view takes more than one touch at a time.
    void setMultipleTouchEnabled(bool enabled) { MultipleTouchEnabled = enabled; }
    bool isMultipleTouchEnabled() const { return MultipleTouchEnabled; }

    // The launch preparation's process-wide flags, main thread, before the
    // view is created. The stencil flag (set at load) gives the view's
    // framebuffer 24-bit depth with 8-bit stencil, else 16-bit depth alone;
    // the sRGB drawable flag (clear at load) asks for an sRGB drawable,
    // which this host's context makes where it offers one (else the log
    // says that it does not).
    static void SetStencilFlag(bool set);
    static bool GetStencilFlag();
    static void SetSRGBDrawableFlag(bool set);
    static bool GetSRGBDrawableFlag();
    void startAnimation();
    void stopAnimation();
    void onOverlayEnabled();
    void onOverlayDisabled();
    // The cloud store's "changed externally" notification (any thread).
    void iCloudKeyValueStoreDidChange();
    uint32_t getBackingWidth() const { return BackingWidth; }
    uint32_t getBackingHeight() const { return BackingHeight; }
    // The game thread's stop.
    void close();
    // Touches (Part of the view's input), each at a point of the unit square
    // of the view: a first touch is offered to the application delegate
    // (the splash image and the intro videos take it), else posted.
    void touchesBegan(AppDelegate* delegate, uint64_t touch, float x, float y, float force = 0.0f,
                      float maximumForce = 0.0f);
    void touchesMoved(uint64_t touch, float x, float y, float force = 0.0f, float maximumForce = 0.0f);
    void touchesEnded(uint64_t touch, float x, float y);
    void touchesCancelled(uint64_t touch, float x, float y);
    // A point of the view (pixels, or any unit of its bounds) in the unit
    // square of the surface.
    static void convertPointFromViewToSurface(float x, float y, float boundsX, float boundsY, float boundsWidth,
                                              float boundsHeight, float& u, float& v);
    // The platform's trait change: whether force touch is available now.
    void traitCollectionDidChange(bool forceTouchAvailable);
    bool IsForceTouchAvailable() const { return ForceTouchAvailable; }
    void layoutSubviews() {}
    GameThread* GamePtr = nullptr;

    // Makes the main context current on the calling thread; false without one.
    static bool MakeMainContextCurrent();
    // Leaves the calling thread without a current context.
    static void ClearCurrentContext();
    // The address of an OpenGL ES function of the main context (extensions).
    static void* GetProcAddress(const char* name);
    // Whether the context draws into a window's own surface (a windowed
    // run), which has no framebuffer of the view's to replace.
    static bool HasWindowSurface();
    // The drawable size (any thread).
    static void GetDrawableSize(uint32_t& width, uint32_t& height);
    // The view's framebuffer of the drawable size, replacing any other:
    // false when it is not complete (logged) or the size is 0.
    static bool createFramebuffer();
    static void destroyFramebuffer();
    static uint32_t GetFramebuffer();
    static uint32_t GetColorRenderbuffer();
    // Presents the colour renderbuffer; false without a framebuffer.
    static bool PresentRenderbuffer();
    // Whether the frame about to be drawn reaches a screen, a capture or a
    // recording. A device's screen always shows it; an offscreen view that
    // reads back only some of its frames does not need the rest drawn.
    static bool IsFrameSeen();

private:
    void StopObservingCloudStore();
    uint32_t BackingWidth = 1, BackingHeight = 1;
    bool ObservingCloudStore = false;
    bool ForceTouchAvailable = false;
    bool MultipleTouchEnabled = false;
};
