// Stand-in for the platform's shared EAGL context on hosts without one: an
// OpenGL ES 2 context on Mesa's surfaceless EGL platform, with no display,
// window or GPU. The view's framebuffer does not exist here, so whoever draws
// renders into framebuffers of its own.
//
// With a window system the host names its window before the context is
// first used: the context then lives on an EGL display of an X connection of
// its own and draws into a window surface on that window, whose back buffer
// is the view's framebuffer (framebuffer 0). The surface is made when the
// context is first made current (where EGL makes contexts without a
// configuration; else with the context), in the format the view asks for
// by then.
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
    // Before the window surface is made: 24-bit depth with 8-bit stencil,
    // or 16-bit depth alone; whether it is to be sRGB (where it is offered).
    static void SetWindowSurfaceFormat(bool stencil, bool srgb);
    // Whether the window surface was made sRGB; false without one.
    static bool IsWindowSurfaceSRGB();
    // Why the context makes no sRGB drawable, or null when it does: the
    // device makes its textures sRGB only with GL_EXT_sRGB (on the context's
    // list of OpenGL ES extensions; null when unknown), and a window surface
    // takes a colour space only with EGL_KHR_gl_colorspace (on EGL's list).
    static const char* WhyNoSRGBDrawable(const char* glExtensions, const char* eglExtensions, bool window);
    // Logs the drawable's colour format: "Drawable colour format: sRGBA8"
    // or "RGBA8", with the refusal when sRGB was asked for and not made.
    static void LogDrawableColor(bool srgbAsked, bool srgb, const char* refusal);
    // Context thread: shows the window surface's back buffer; false without one.
    static bool SwapBuffers();
    // Context thread, at the end of a frame drawn without a window surface
    // (whose swap would hold the drawing thread back): hands the frame to
    // the GL driver and waits until the frame before it is drawn. The
    // driver then runs at most one frame behind, as a window's two buffers
    // keep it; without the wait Mesa's software rasteriser takes the
    // commands of hundreds of cheap frames (a full-screen video's) in
    // moments, each counted as presented, and then draws them for seconds
    // in which no frame comes. Nothing without a current context.
    static void EndOffscreenFrame();
    // The window surface's current size; false without one.
    static bool GetSurfaceSize(unsigned& width, unsigned& height);
    // Once nothing draws any more (the renderer closed): destroys the
    // surface and the context and terminates the display, so that none of
    // the GL driver's threads outlive the program's own shutdown into its
    // exit. A later SetCurrentContext creates a new context.
    static void Shutdown();
};
