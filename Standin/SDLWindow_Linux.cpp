/*
 * Reaches through SDL to the X11 window beneath it, to read its id, copy an image into it or set
 * its plain name. The functions ask SDL for the native handles afresh on every call and keep
 * nothing between calls. A null window, or SDL running on something other than X11, makes them
 * return 0 or false, or do nothing.
 */
#include "Standin/SDLWindow_Linux.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>

unsigned long GetX11WindowOf(SDL_Window* window)
{
    SDL_SysWMinfo info;
    // SDL reads this version to learn which layout of the struct the caller was built with, so it
    // has to be set before the query.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return static_cast<unsigned long>(info.info.x11.window);
}

bool PutPixelsIntoX11Window(SDL_Window* window, const unsigned char* rgba, unsigned width, unsigned height)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !rgba || !width || !height || !SDL_GetWindowWMInfo(window, &info) ||
        info.subsystem != SDL_SYSWM_X11)
        return false;
    Display* display = info.info.x11.display;
    const Window target = info.info.x11.window;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, target, &attributes) || attributes.depth < 24 || !attributes.visual)
        return false;
    // A true-colour visual with 32 bits a pixel: the bytes go in the order
    // of its masks.
    const Visual* visual = attributes.visual;
    const size_t count = size_t(width) * height;
    // Allocated with malloc because XDestroyImage later releases the buffer with the image; until
    // the image exists it is this function's to free.
    uint32_t* pixels = static_cast<uint32_t*>(std::malloc(count * 4));
    if (!pixels)
        return false;
    // Counts the zero bits below a colour mask: 0xFF0000 gives 16, 0xFF00 gives 8 and 0xFF gives
    // 0, so with those masks the bytes 0x11, 0x22, 0x33 become the pixel 0x112233. The alpha byte
    // is dropped. A zero mask gives 0 instead of looping for ever.
    auto shift = [](unsigned long mask) {
        int s = 0;
        while (mask && !(mask & 1))
            mask >>= 1, ++s;
        return s;
    };
    const int red = shift(visual->red_mask), green = shift(visual->green_mask), blue = shift(visual->blue_mask);
    for (size_t i = 0; i < count; ++i)
        pixels[i] = (uint32_t(rgba[i * 4]) << red) | (uint32_t(rgba[i * 4 + 1]) << green) |
                    (uint32_t(rgba[i * 4 + 2]) << blue);
    XImage* image = XCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, 0,
                                 reinterpret_cast<char*>(pixels), width, height, 32, static_cast<int>(width * 4));
    if (!image)
    {
        std::free(pixels);
        return false;
    }
    GC gc = XCreateGC(display, target, 0, nullptr);
    XPutImage(display, target, gc, image, 0, 0, 0, 0, width, height);
    XFreeGC(display, gc);
    // Xlib queues requests on the client's side, so without the flush the picture could wait there
    // until some later call.
    XFlush(display);
    XDestroyImage(image);  // frees the pixels too
    return true;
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
