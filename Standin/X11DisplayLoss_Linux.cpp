#include "Standin/X11DisplayLoss_Linux.h"

#include <X11/Xlib.h>
#include <unistd.h>

namespace
{
// Called by Xlib on the thread whose call found the connection broken, which
// may hold any lock: only async-safe steps.
int OnIOError(Display*)
{
    static const char kLost[] = "Ostrak: the X display was lost; the run ends\n";
    ssize_t written = write(STDERR_FILENO, kLost, sizeof(kLost) - 1);
    (void)written;
    _exit(1);
}
}  // namespace

void X11DisplayLoss::Watch() { XSetIOErrorHandler(OnIOError); }
