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
    // The view's initialisation with the game thread.
    void init(GameThread* game);
    // The first start phase (the engine's start with the drawable size and
    // the OS version; the cloud store observed and synchronised; the rating
    // prompt), then the second (the game thread runs its frames).
    void initGamePhase1(const char* osVersion);
    void initGamePhase2();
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
};
