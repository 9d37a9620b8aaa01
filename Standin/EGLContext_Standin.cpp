#include "Standin/EGLContext_Standin.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <mutex>
#include <thread>

#include "Core/GameConsole.h"

namespace
{
std::mutex gContextMutex;
EGLDisplay gDisplay = EGL_NO_DISPLAY;
EGLContext gContext = EGL_NO_CONTEXT;
bool gCreationTried = false;
std::thread::id gOwner;  // the thread the context is current on, or none

// Under gContextMutex. The display and the context live until the process ends.
bool CreateContext()
{
    if (gCreationTried)
        return gContext != EGL_NO_CONTEXT;
    gCreationTried = true;

    const char* failure = nullptr;
    PFNEGLGETPLATFORMDISPLAYEXTPROC getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay)
        failure = "no platform display entry point";
    else
        gDisplay = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);

    EGLint major = 0, minor = 0;
    if (!failure && gDisplay == EGL_NO_DISPLAY)
        failure = "no surfaceless display";
    if (!failure && !eglInitialize(gDisplay, &major, &minor))
        failure = "display does not initialise";
    if (!failure && !eglBindAPI(EGL_OPENGL_ES_API))
        failure = "OpenGL ES is not offered";
    if (!failure)
    {
        const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
        gContext = eglCreateContext(gDisplay, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
        if (gContext == EGL_NO_CONTEXT)
        {
            // Without configless contexts: any configuration that renders ES 2.
            const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_NONE};
            EGLConfig config = nullptr;
            EGLint count = 0;
            if (eglChooseConfig(gDisplay, configAttributes, &config, 1, &count) && count > 0)
                gContext = eglCreateContext(gDisplay, config, EGL_NO_CONTEXT, attributes);
        }
        if (gContext == EGL_NO_CONTEXT)
            failure = "context not created";
    }
    if (failure)
    {
        GameConsole::PrintError(5, "EGL: OpenGL ES context unavailable (%s, EGL error 0x%x)", failure,
                                static_cast<unsigned>(eglGetError()));
        return false;
    }
    GameConsole::Print(1, 5, "EGL %d.%d surfaceless OpenGL ES context created", major, minor);
    return true;
}
}  // namespace

bool EGLContextStandin::SetCurrentContext()
{
    std::lock_guard<std::mutex> lock(gContextMutex);
    if (!CreateContext())
        return false;
    const std::thread::id self = std::this_thread::get_id();
    if (gOwner != std::thread::id() && gOwner != self)
    {
        GameConsole::PrintError(5, "EGL: the context is current on another thread");
        return false;
    }
    if (!eglMakeCurrent(gDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, gContext))
    {
        GameConsole::PrintError(5, "EGL: cannot make the context current (EGL error 0x%x)",
                                static_cast<unsigned>(eglGetError()));
        return false;
    }
    gOwner = self;
    return true;
}

void EGLContextStandin::ClearCurrentContext()
{
    std::lock_guard<std::mutex> lock(gContextMutex);
    if (gContext == EGL_NO_CONTEXT || gOwner != std::this_thread::get_id())
        return;
    eglMakeCurrent(gDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    gOwner = std::thread::id();
}

bool EGLContextStandin::IsAvailable()
{
    std::lock_guard<std::mutex> lock(gContextMutex);
    return CreateContext();
}

void* EGLContextStandin::GetProcAddress(const char* name)
{
    return name ? reinterpret_cast<void*>(eglGetProcAddress(name)) : nullptr;
}
