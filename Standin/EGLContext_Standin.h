// Stand-in for the platform's shared EAGL context on hosts without one: an
// OpenGL ES 2 context on Mesa's surfaceless EGL platform, with no display,
// window or GPU. The view's framebuffer does not exist here, so whoever draws
// renders into framebuffers of its own.
//
// With a window system the host names its window before the context is
// first used: the context then lives on an EGL display of an X connection of
// its own and draws into a window surface on that window, whose back buffer
// is the view's framebuffer (framebuffer 0).
//
// One context exists per process. It is current on at most one thread at a
// time: the thread that makes it current owns it until it lets it go again.
#pragma once

class EGLContextStandin
{
public:
    // Creates the context on first use, then makes it current on the calling
    // thread. False (after one error line, the first time) when EGL cannot
    // create it, or when another thread still holds it.
    static bool SetCurrentContext();
    // Lets the calling thread's hold on the context go; nothing when it holds none.
    static void ClearCurrentContext();
    // True when the context exists or could be created now.
    static bool IsAvailable();
    // The largest width and height the context renders to (the smaller of
    // its renderbuffer and texture limits); 0 without a context, or while
    // another thread holds it.
    static unsigned GetMaxDrawableSize();
    // The address of a GL or EGL entry point, or null. Any thread.
    static void* GetProcAddress(const char* name);

    // Before the context exists: the X display (null: $DISPLAY) and the X
    // window the context is to draw into. False once the context exists.
    static bool SetNativeWindow(const char* displayName, unsigned long window);
    // Whether the context draws into a window surface.
    static bool HasWindowSurface();
    // Context thread: shows the window surface's back buffer; false without one.
    static bool SwapBuffers();
    // The window surface's current size; false without one.
    static bool GetSurfaceSize(unsigned& width, unsigned& height);
    // Once nothing draws any more (the renderer closed): destroys the
    // surface and the context and terminates the display, so that none of
    // the GL driver's threads outlive the program's own shutdown into its
    // exit. A later SetCurrentContext creates a new context.
    static void Shutdown();
};
