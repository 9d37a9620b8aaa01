#include "Standin/EGLContext_Standin.h"

#include "Core/GameConsole.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <link.h>
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <string>

#include <mutex>
#include <thread>


namespace
{
std::mutex gContextMutex;
EGLDisplay gDisplay = EGL_NO_DISPLAY;
EGLContext gContext = EGL_NO_CONTEXT;
bool gCreationTried = false;
std::thread::id gOwner;  // the thread the context is current on, or none
// Windowed: the host's window, our own X connection and the surface on it.
bool gWindowed = false;
std::string gDisplayName;
unsigned long gWindow = 0;
Display* gXDisplay = nullptr;
EGLSurface gSurface = EGL_NO_SURFACE;

// Under gContextMutex: the X11 display, a window-capable configuration whose
// visual matches the window's, the context and the window surface.
const char* CreateWindowContext()
{
    gXDisplay = XOpenDisplay(gDisplayName.empty() ? nullptr : gDisplayName.c_str());
    if (!gXDisplay)
        return "no X connection";
    PFNEGLGETPLATFORMDISPLAYEXTPROC getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    PFNEGLCREATEPLATFORMWINDOWSURFACEEXTPROC createWindowSurface =
        reinterpret_cast<PFNEGLCREATEPLATFORMWINDOWSURFACEEXTPROC>(
            eglGetProcAddress("eglCreatePlatformWindowSurfaceEXT"));
    if (!getPlatformDisplay || !createWindowSurface)
        return "no platform display entry point";
    gDisplay = getPlatformDisplay(EGL_PLATFORM_X11_KHR, gXDisplay, nullptr);
    EGLint major = 0, minor = 0;
    if (gDisplay == EGL_NO_DISPLAY)
        return "no X11 display";
    if (!eglInitialize(gDisplay, &major, &minor))
        return "display does not initialise";
    if (!eglBindAPI(EGL_OPENGL_ES_API))
        return "OpenGL ES is not offered";
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                       EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
                                       EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8, EGL_NONE};
    EGLConfig configs[64];
    EGLint count = 0;
    if (!eglChooseConfig(gDisplay, configAttributes, configs, 64, &count) || count <= 0)
        return "no window configuration";
    XWindowAttributes attributes;
    const VisualID visual =
        XGetWindowAttributes(gXDisplay, static_cast<Window>(gWindow), &attributes) && attributes.visual
            ? XVisualIDFromVisual(attributes.visual)
            : 0;
    EGLConfig config = configs[0];
    for (EGLint i = 0; i < count; ++i)
    {
        EGLint id = 0;
        if (eglGetConfigAttrib(gDisplay, configs[i], EGL_NATIVE_VISUAL_ID, &id) && static_cast<VisualID>(id) == visual)
        {
            config = configs[i];
            break;
        }
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    gContext = eglCreateContext(gDisplay, config, EGL_NO_CONTEXT, contextAttributes);
    if (gContext == EGL_NO_CONTEXT)
        return "context not created";
    Window window = static_cast<Window>(gWindow);
    gSurface = createWindowSurface(gDisplay, config, &window, nullptr);
    if (gSurface == EGL_NO_SURFACE)
    {
        eglDestroyContext(gDisplay, gContext);
        gContext = EGL_NO_CONTEXT;
        return "window surface not created";
    }
    GameConsole::Print(1, 5, "EGL %d.%d OpenGL ES context on X window 0x%lx created", major, minor, gWindow);
    return nullptr;
}

// Under gContextMutex. The display and the context live until Shutdown.
bool CreateContext()
{
    if (gCreationTried)
        return gContext != EGL_NO_CONTEXT;
    gCreationTried = true;

    if (gWindowed)
    {
        const char* windowFailure = CreateWindowContext();
        if (!windowFailure)
            return true;
        GameConsole::PrintError(5, "EGL: OpenGL ES window context unavailable (%s, EGL error 0x%x)", windowFailure,
                                static_cast<unsigned>(eglGetError()));
        return false;
    }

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
    if (!eglMakeCurrent(gDisplay, gSurface, gSurface, gContext))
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

unsigned EGLContextStandin::GetMaxDrawableSize()
{
    std::lock_guard<std::mutex> lock(gContextMutex);
    if (!CreateContext() || gOwner != std::thread::id())
        return 0;
    if (!eglMakeCurrent(gDisplay, gSurface, gSurface, gContext))
        return 0;
    GLint renderbuffer = 0, texture = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    eglMakeCurrent(gDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    const GLint size = renderbuffer < texture ? renderbuffer : texture;
    return size > 0 ? static_cast<unsigned>(size) : 0;
}

void* EGLContextStandin::GetProcAddress(const char* name)
{
    return name ? reinterpret_cast<void*>(eglGetProcAddress(name)) : nullptr;
}

bool EGLContextStandin::SetNativeWindow(const char* displayName, unsigned long window)
{
    std::lock_guard<std::mutex> lock(gContextMutex);
    if (gCreationTried)
        return false;
    gWindowed = window != 0;
    gDisplayName = displayName ? displayName : "";
    gWindow = window;
    return true;
}

bool EGLContextStandin::HasWindowSurface()
{
    std::lock_guard<std::mutex> lock(gContextMutex);
    return gSurface != EGL_NO_SURFACE;
}

bool EGLContextStandin::SwapBuffers()
{
    std::lock_guard<std::mutex> lock(gContextMutex);
    if (gSurface == EGL_NO_SURFACE || gOwner != std::this_thread::get_id())
        return false;
    return eglSwapBuffers(gDisplay, gSurface) == EGL_TRUE;
}

bool EGLContextStandin::GetSurfaceSize(unsigned& width, unsigned& height)
{
    std::lock_guard<std::mutex> lock(gContextMutex);
    EGLint w = 0, h = 0;
    if (gSurface == EGL_NO_SURFACE || !eglQuerySurface(gDisplay, gSurface, EGL_WIDTH, &w) ||
        !eglQuerySurface(gDisplay, gSurface, EGL_HEIGHT, &h) || w <= 0 || h <= 0)
        return false;
    width = static_cast<unsigned>(w);
    height = static_cast<unsigned>(h);
    return true;
}

void EGLContextStandin::Shutdown()
{
    std::lock_guard<std::mutex> lock(gContextMutex);
    if (gDisplay != EGL_NO_DISPLAY)
    {
        if (gOwner == std::this_thread::get_id())
            eglMakeCurrent(gDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (gSurface != EGL_NO_SURFACE)
            eglDestroySurface(gDisplay, gSurface);
        if (gContext != EGL_NO_CONTEXT)
            eglDestroyContext(gDisplay, gContext);
        // Terminating the display stops the driver's threads but also lets
        // the driver unload its modules, whose memory would then look lost
        // and whose code could still be called from their own exit
        // handlers: every library loaded now stays loaded.
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void*) {
                if (info->dlpi_name && info->dlpi_name[0])
                    dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
                return 0;
            },
            nullptr);
        eglTerminate(gDisplay);
        eglReleaseThread();
    }
    if (gXDisplay)
        XCloseDisplay(gXDisplay);
    gXDisplay = nullptr;
    gDisplay = EGL_NO_DISPLAY;
    gContext = EGL_NO_CONTEXT;
    gSurface = EGL_NO_SURFACE;
    gOwner = std::thread::id();
    gCreationTried = false;
}
