// The view as the OpenGL ES device reaches it: the main context made current
// on the render thread, the view's framebuffer with its colour renderbuffer
// of the drawable size, and the present of that renderbuffer. On this host
// the view stands in for the platform's (Standin/EAGLView_Standin.h, over
// EGL, Standin/EGLContext_Standin.h). Render thread, except where noted.
#pragma once

#include <cstdint>

class EAGLView
{
public:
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
};
