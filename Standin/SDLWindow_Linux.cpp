#include "Standin/SDLWindow_Linux.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

unsigned long GetX11WindowOf(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return static_cast<unsigned long>(info.info.x11.window);
}

void SetPlainX11WindowName(SDL_Window* window, const char* name)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !name || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    XStoreName(info.info.x11.display, info.info.x11.window, name);
    XFlush(info.info.x11.display);
}
