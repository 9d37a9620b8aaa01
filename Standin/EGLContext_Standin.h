// Stand-in for the platform's shared EAGL context on hosts without one: an
// OpenGL ES 2 context on Mesa's surfaceless EGL platform, with no display,
// window or GPU. The view's framebuffer does not exist here, so whoever draws
// renders into framebuffers of its own.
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
    // The address of a GL or EGL entry point, or null. Any thread.
    static void* GetProcAddress(const char* name);
};
