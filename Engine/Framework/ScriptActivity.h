// ScriptActivity: whether a script call is under way on the thread that runs
// the game's scripts. The game's scripts run without a time bound; a watcher
// on another thread (the host's close deadline) reads this to tell a thread
// held by a script from one busy with a long frame.
#pragma once

#include <cstdint>

namespace ScriptActivity
{
// Script calls on this thread nest: the outermost one marks the process as
// running a script until it returns.
void Enter();
void Leave();
// Any thread: true while a script call is under way (relaxed: a watcher's
// view may lag by a moment).
bool IsRunning();
// Any thread: the outermost script calls begun so far. The same count over
// a while, with a call under way, is one call held that long (the engine's
// start runs many calls in one step of the game thread).
uint32_t GetCallsBegun();
}  // namespace ScriptActivity
