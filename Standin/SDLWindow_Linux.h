// The X11 side of an SDL window, kept in a file of its own: X11's headers
// define names (Time, None, Bool ...) that clash with the engine's.
#pragma once

struct SDL_Window;

// The X window of an SDL window; 0 when SDL does not run on X11.
unsigned long GetX11WindowOf(SDL_Window* window);
// Puts RGBA pixels (rows of `width`) at the X window's top left corner
// through X itself, leaving the window free for EGL (an SDL window surface
// would hold it); false when SDL does not run on X11 or the window's visual
// is not a true-colour one of 24 bits or more.
bool PutPixelsIntoX11Window(SDL_Window* window, const unsigned char* rgba, unsigned width, unsigned height);
// Sets the window's WM_NAME as a plain (Latin-1) string beside SDL's UTF-8
// one, so that tools that read only plain names find the window by it.
void SetPlainX11WindowName(SDL_Window* window, const char* name);
