// The host's game clock over the platform's absolute clock. The Linux pieces
// live in Standin/Platform_Linux.cpp.
#pragma once

#include <cstdint>

// While the game clock is held, the absolute clock (PlatformGetAbsoluteTime)
// reads a time of the host's own that moves only when the host advances it
// (a played run advances it by one frame's length per frame), so the engine
// sees the same times whatever the machine does. Released, the absolute
// clock runs on at the machine's pace from the time it had reached; it never
// goes back. PlatformGetRealTime is the machine's monotonic clock in
// nanoseconds in every mode, for pacing and for waits that must end in real
// time.
int64_t PlatformGetRealTime();
void PlatformHoldGameClock(int64_t start);
void PlatformAdvanceGameClock(int64_t ticks);
void PlatformReleaseGameClock();
bool PlatformIsGameClockHeld();
