/*
 * Keeps one EGL display, one OpenGL ES context and an optional X11 window surface in file-level
 * globals, and records which thread the context is current on. The first call that needs the
 * context builds it, offscreen or on the window named through SetNativeWindow, and the outcome,
 * good or bad, stands until Shutdown. SetCurrentContext then makes a missing window surface and
 * notes the caller as owner; releasing, swapping and fencing do nothing on other threads. The
 * window and its surface format therefore have to be set before the first use.
 */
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
// Guards the globals below. It is not recursive: the helpers in this namespace run with it held
// and may call only WhyNoSRGBDrawable and LogDrawableColor of the class, which take no lock.
std::mutex gContextMutex;
EGLDisplay gDisplay = EGL_NO_DISPLAY;
EGLContext gContext = EGL_NO_CONTEXT;
// Set by the first attempt, even a failed one, so that a failure is reported once and not retried
// on each call.
bool gCreationTried = false;
std::thread::id gOwner;  // the thread the context is current on, or none
// Windowed: the host's window, our own X connection and the surface on it.
bool gWindowed = false;
std::string gDisplayName;
unsigned long gWindow = 0;
Display* gXDisplay = nullptr;
EGLSurface gSurface = EGL_NO_SURFACE;

// The window surface's format, set before it is made.
bool gWindowStencil = true;
bool gWindowSRGB = false;
// What the surface was really given, as opposed to gWindowSRGB, which is what was asked for; the
// two differ when sRGB is refused.
bool gWindowSurfaceSRGB = false;
// A context made with a configuration (EGL without configless contexts)
// takes its window surface in the same one.
EGLConfig gConfig = nullptr;
// The fence behind the last offscreen frame, not yet waited for.
EGLSync gFrameFence = EGL_NO_SYNC;

bool HasToken(const char* list, const char* name)
{
    // The spaces around both strings make only whole names match: "GL_EXT_sRGB" is not found in a
    // list that holds just "GL_EXT_sRGB_write_control". A null list holds nothing.
    return list && (" " + std::string(list) + " ").find(" " + std::string(name) + " ") != std::string::npos;
}

// Under gContextMutex: a window-capable configuration with the depth and
// stencil asked for whose visual matches the window's (else the first);
// null when there is none.
EGLConfig ChooseWindowConfig(bool stencil)
{
    // EGL treats the colour, depth and stencil sizes as minimums, so the chosen configuration may
    // have more bits than asked for; CreateWindowSurface logs the real depth and stencil.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                       EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
                                       EGL_DEPTH_SIZE, stencil ? 24 : 16, EGL_STENCIL_SIZE, stencil ? 8 : 0,
                                       EGL_NONE};
    EGLConfig configs[64];
    EGLint count = 0;
    if (!eglChooseConfig(gDisplay, configAttributes, configs, 64, &count) || count <= 0)
        return nullptr;
    XWindowAttributes attributes;
    const VisualID visual =
        XGetWindowAttributes(gXDisplay, static_cast<Window>(gWindow), &attributes) && attributes.visual
            ? XVisualIDFromVisual(attributes.visual)
            : 0;
    for (EGLint i = 0; i < count; ++i)
    {
        EGLint id = 0;
        if (eglGetConfigAttrib(gDisplay, configs[i], EGL_NATIVE_VISUAL_ID, &id) && static_cast<VisualID>(id) == visual)
            return configs[i];
    }
    return configs[0];
}

// Declared ahead because CreateWindowContext needs it when the context is tied to a configuration.
bool CreateWindowSurface();

// Under gContextMutex: the X11 display and the context. The context is made
// without a configuration where EGL allows it, so that the window surface,
// made when the context is first made current, takes the format the view
// asks for by then.
const char* CreateWindowContext()
{
    // An empty name becomes null, which makes Xlib fall back to $DISPLAY.
    gXDisplay = XOpenDisplay(gDisplayName.empty() ? nullptr : gDisplayName.c_str());
    if (!gXDisplay)
        return "no X connection";
    PFNEGLGETPLATFORMDISPLAYEXTPROC getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay || !eglGetProcAddress("eglCreatePlatformWindowSurfaceEXT"))
        return "no platform display entry point";
    gDisplay = getPlatformDisplay(EGL_PLATFORM_X11_KHR, gXDisplay, nullptr);
    EGLint major = 0, minor = 0;
    if (gDisplay == EGL_NO_DISPLAY)
        return "no X11 display";
    if (!eglInitialize(gDisplay, &major, &minor))
        return "display does not initialise";
    if (!eglBindAPI(EGL_OPENGL_ES_API))
        return "OpenGL ES is not offered";
    const char* extensions = eglQueryString(gDisplay, EGL_EXTENSIONS);
    gConfig = nullptr;
    // Both extensions are needed to put the surface off: one to create the context without a
    // configuration, the other to make it current without a surface, as CreateWindowSurface does
    // to read the GL extensions. If either is missing, the configuration is fixed here, with the
    // stencil setting of this moment.
    if (!HasToken(extensions, "EGL_KHR_no_config_context") || !HasToken(extensions, "EGL_KHR_surfaceless_context"))
    {
        gConfig = ChooseWindowConfig(gWindowStencil);
        if (!gConfig)
            return "no window configuration";
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    gContext = eglCreateContext(gDisplay, gConfig ? gConfig : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttributes);
    if (gContext == EGL_NO_CONTEXT)
        return "context not created";
    GameConsole::Print(1, 5, "EGL %d.%d OpenGL ES context on X window 0x%lx created", major, minor, gWindow);
    // With a fixed configuration the surface is made at once. If that fails the context goes too,
    // because later CreateContext calls judge success by gContext alone.
    if (gConfig && !CreateWindowSurface())
    {
        eglDestroyContext(gDisplay, gContext);
        gContext = EGL_NO_CONTEXT;
        return "window surface not created";
    }
    return nullptr;
}

// Under gContextMutex, windowed, before the context is first current: the
// window surface in the format asked for. An sRGB surface needs a colour
// space from EGL and GL_EXT_sRGB from the context, read while it is current
// without a surface (a context made with a configuration has its surface at
// once, before anything can be read).
bool CreateWindowSurface()
{
    PFNEGLCREATEPLATFORMWINDOWSURFACEEXTPROC createWindowSurface =
        reinterpret_cast<PFNEGLCREATEPLATFORMWINDOWSURFACEEXTPROC>(
            eglGetProcAddress("eglCreatePlatformWindowSurfaceEXT"));
    std::string glExtensions;
    // If the context cannot be made current here, the list stays empty and an sRGB request is
    // refused as "not known"; the surface is still made, as plain RGBA8.
    if (!gConfig && eglMakeCurrent(gDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, gContext))
    {
        if (const GLubyte* list = glGetString(GL_EXTENSIONS))
            glExtensions = reinterpret_cast<const char*>(list);
        // Let go again at once: SetCurrentContext makes the context current with the finished
        // surface, and gOwner has not been set for this short use.
        eglMakeCurrent(gDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    EGLConfig config = gConfig ? gConfig : ChooseWindowConfig(gWindowStencil);
    if (!config || !createWindowSurface)
    {
        GameConsole::PrintError(5, "EGL: no window configuration (EGL error 0x%x)",
                                static_cast<unsigned>(eglGetError()));
        return false;
    }
    const char* refusal =
        gWindowSRGB ? EGLContextStandin::WhyNoSRGBDrawable(glExtensions.empty() ? nullptr : glExtensions.c_str(),
                                                           eglQueryString(gDisplay, EGL_EXTENSIONS), true)
                    : nullptr;
    const bool srgb = gWindowSRGB && !refusal;
    const EGLint srgbAttributes[] = {EGL_GL_COLORSPACE_KHR, EGL_GL_COLORSPACE_SRGB_KHR, EGL_NONE};
    // The platform entry point takes a pointer to the X window, unlike eglCreateWindowSurface,
    // which takes the window itself; hence the local copy.
    Window window = static_cast<Window>(gWindow);
    gSurface = createWindowSurface(gDisplay, config, &window, srgb ? srgbAttributes : nullptr);
    if (gSurface == EGL_NO_SURFACE)
    {
        GameConsole::PrintError(5, "EGL: window surface not created (EGL error 0x%x)",
                                static_cast<unsigned>(eglGetError()));
        return false;
    }
    gWindowSurfaceSRGB = srgb;
    EGLint depth = 0, stencil = 0;
    eglGetConfigAttrib(gDisplay, config, EGL_DEPTH_SIZE, &depth);
    eglGetConfigAttrib(gDisplay, config, EGL_STENCIL_SIZE, &stencil);
    GameConsole::Print(1, 5, "EGL window surface: %d-bit depth, %d-bit stencil", depth, stencil);
    EGLContextStandin::LogDrawableColor(gWindowSRGB, srgb, refusal);
    return true;
}

// Under gContextMutex. The display and the context live until Shutdown.
bool CreateContext()
{
    // After the first attempt this only reports its outcome, so callers may ask as often as they
    // like.
    if (gCreationTried)
        return gContext != EGL_NO_CONTEXT;
    gCreationTried = true;

    if (gWindowed)
    {
        // The result is the reason for failure, and null means success.
        const char* windowFailure = CreateWindowContext();
        if (!windowFailure)
            return true;
        GameConsole::PrintError(5, "EGL: OpenGL ES window context unavailable (%s, EGL error 0x%x)", windowFailure,
                                static_cast<unsigned>(eglGetError()));
        return false;
    }

    // The first step that fails sets the reason and the later steps are skipped, so the single
    // error line names the step that went wrong.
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
            // eglChooseConfig also succeeds when nothing matches, so the count has to be checked
            // before the configuration is used.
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

// Works in a fixed order: context, ownership check, window surface, make current. The owning
// thread may call it again without releasing first.
bool EGLContextStandin::SetCurrentContext()
{
    std::lock_guard<std::mutex> lock(gContextMutex);
    if (!CreateContext())
        return false;
    const std::thread::id self = std::this_thread::get_id();
    // A default-constructed id stands for no thread. The check comes before the surface is made,
    // since making it can bind the context to the calling thread for a moment.
    if (gOwner != std::thread::id() && gOwner != self)
    {
        GameConsole::PrintError(5, "EGL: the context is current on another thread");
        return false;
    }
    // A surface that could not be made is tried again on the next call, unlike the context itself.
    if (gWindowed && gSurface == EGL_NO_SURFACE && !CreateWindowSurface())
        return false;
    // Offscreen, gSurface stays EGL_NO_SURFACE and the context is bound without any surface.
    if (!eglMakeCurrent(gDisplay, gSurface, gSurface, gContext))
    {
        GameConsole::PrintError(5, "EGL: cannot make the context current (EGL error 0x%x)",
                                static_cast<unsigned>(eglGetError()));
        return false;
    }
    // Recorded only after EGL agreed, so a failed call leaves the previous owner as it was.
    gOwner = self;
    return true;
}

void EGLContextStandin::ClearCurrentContext()
{
    std::lock_guard<std::mutex> lock(gContextMutex);
    // EGL releases a context on the calling thread only, so another thread's call must not clear
    // gOwner while the real owner still has it bound.
    if (gContext == EGL_NO_CONTEXT || gOwner != std::this_thread::get_id())
        return;
    eglMakeCurrent(gDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    gOwner = std::thread::id();
}

// Asking may itself create the context, after which SetNativeWindow is refused.
bool EGLContextStandin::IsAvailable()
{
    std::lock_guard<std::mutex> lock(gContextMutex);
    return CreateContext();
}

unsigned EGLContextStandin::GetMaxDrawableSize()
{
    std::lock_guard<std::mutex> lock(gContextMutex);
    // The context is borrowed only while no thread holds it, because the release below would
    // otherwise take it from its holder; the calling thread's own hold counts as well, and gives
    // 0.
    if (!CreateContext() || gOwner != std::thread::id())
        return 0;
    if (!eglMakeCurrent(gDisplay, gSurface, gSurface, gContext))
        return 0;
    GLint renderbuffer = 0, texture = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    eglMakeCurrent(gDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    // With a renderbuffer limit of 16384 and a texture limit of 8192 the answer is 8192. A query
    // that fails leaves its 0, which makes the answer 0.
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
    // A failed attempt also closes this door, until Shutdown resets the flag.
    if (gCreationTried)
        return false;
    // Window 0 selects the offscreen context.
    gWindowed = window != 0;
    gDisplayName = displayName ? displayName : "";
    gWindow = window;
    return true;
}

// Stays false for a named window until its surface has been made, which may be as late as the
// first SetCurrentContext.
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
    // The lock is kept through the swap, so Shutdown cannot destroy the surface in the middle of
    // it.
    return eglSwapBuffers(gDisplay, gSurface) == EGL_TRUE;
}

// Each call sets a new fence and waits for the one before: frame 1 finds none and returns, frame 2
// waits for frame 1's fence, frame 3 for frame 2's.
void EGLContextStandin::EndOffscreenFrame()
{
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLSync previous = EGL_NO_SYNC;
    bool fenced = false;
    {
        std::lock_guard<std::mutex> lock(gContextMutex);
        if (gContext == EGL_NO_CONTEXT || gOwner != std::this_thread::get_id())
            return;
        display = gDisplay;
        previous = gFrameFence;
        // If no fence can be made, the previous one is still waited for and destroyed below, and
        // the next call finds nothing to wait for.
        gFrameFence = eglCreateSync(display, EGL_SYNC_FENCE, nullptr);
        fenced = gFrameFence != EGL_NO_SYNC;
    }
    // The new fence's commands go to the driver now; the wait, without the
    // lock, is for the frame before (the other threads' questions about
    // the context do not wait for it). Only this thread makes or ends fences.
    if (fenced)
        glFlush();
    if (previous == EGL_NO_SYNC)
        return;
    eglClientWaitSync(display, previous, EGL_SYNC_FLUSH_COMMANDS_BIT, EGL_FOREVER);
    eglDestroySync(display, previous);
}

// The size is asked of EGL on each call, and the caller's variables are written only when both
// values are positive.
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

// Takes things down in reverse order of dependence: fence, current binding, surface, context,
// display, and the X connection last.
void EGLContextStandin::Shutdown()
{
    std::lock_guard<std::mutex> lock(gContextMutex);
    if (gDisplay != EGL_NO_DISPLAY)
    {
        if (gFrameFence != EGL_NO_SYNC)
            eglDestroySync(gDisplay, gFrameFence);
        // EGL puts off destroying a surface or context that is still current, so it is released
        // first, which only the owning thread can do.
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
                // The main program is listed with an empty name and is passed over. RTLD_NOLOAD
                // loads nothing new; it only lets RTLD_NODELETE be added to a library already
                // present.
                if (info->dlpi_name && info->dlpi_name[0])
                    dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
                return 0;
            },
            nullptr);
        eglTerminate(gDisplay);
        eglReleaseThread();
    }
    // Closed after eglTerminate because the EGL display was built on this connection. It stands
    // outside the block above since the connection can be open when no EGL display was obtained.
    if (gXDisplay)
        XCloseDisplay(gXDisplay);
    gXDisplay = nullptr;
    gDisplay = EGL_NO_DISPLAY;
    gContext = EGL_NO_CONTEXT;
    gSurface = EGL_NO_SURFACE;
    gConfig = nullptr;
    gFrameFence = EGL_NO_SYNC;
    gWindowSurfaceSRGB = false;
    gOwner = std::thread::id();
    // Allows a new attempt and a new SetNativeWindow. The window, its display name and the format
    // wishes are kept, so without new settings the next context is made for the same target.
    gCreationTried = false;
}

// Read when the surface is made, so a surface that exists keeps its format; where the context
// needs a configuration, that moment is the context's creation.
void EGLContextStandin::SetWindowSurfaceFormat(bool stencil, bool srgb)
{
    std::lock_guard<std::mutex> lock(gContextMutex);
    gWindowStencil = stencil;
    gWindowSRGB = srgb;
}

bool EGLContextStandin::IsWindowSurfaceSRGB()
{
    std::lock_guard<std::mutex> lock(gContextMutex);
    return gSurface != EGL_NO_SURFACE && gWindowSurfaceSRGB;
}

// Returns string literals, which the caller may keep and must not free. The EGL list matters only
// for a window, and a null one counts as lacking the extension.
const char* EGLContextStandin::WhyNoSRGBDrawable(const char* glExtensions, const char* eglExtensions, bool window)
{
    if (!glExtensions)
        return "the context's extensions are not known";
    if (!HasToken(glExtensions, "GL_EXT_sRGB"))
        return "no GL_EXT_sRGB";
    if (window && !HasToken(eglExtensions, "EGL_KHR_gl_colorspace"))
        return "no EGL_KHR_gl_colorspace";
    return nullptr;
}

void EGLContextStandin::LogDrawableColor(bool srgbAsked, bool srgb, const char* refusal)
{
    if (srgbAsked && !srgb)
        GameConsole::Print(1, 5, "Drawable colour format: RGBA8 (an sRGB drawable is not offered: %s)",
                           refusal ? refusal : "unknown");
    else
        GameConsole::Print(1, 5, "Drawable colour format: %s", srgb ? "sRGBA8" : "RGBA8");
}
