// Losing the X server under a windowed run. Xlib's default answer to a
// broken connection is exit(1) from inside whatever call noticed it: the
// process's static objects are torn down while the game, render and sound
// threads still run on them, and those threads fail in loops (hundreds of
// thousands of log lines, then an abort). The window is the game's screen:
// without it the run ends at once, with one line, its exit status 1 and
// nothing torn down under running threads. Profiles are written beside
// their files and renamed over them, so those written stay whole.
#pragma once

namespace X11DisplayLoss
{
// Installs the process's Xlib I/O error handler (any thread; again is harmless).
void Watch();
}  // namespace X11DisplayLoss
