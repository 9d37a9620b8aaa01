// Platform services that the engine core calls. The Linux pieces live in
// Standin/Platform_Linux.cpp.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <cstdint>

typedef pthread_t ThreadId;

// Absolute clock: monotonic, unaffected by wall-clock changes. Ticks convert
// to nanoseconds as ticks x numerator / denominator.
int64_t PlatformGetAbsoluteTime();
void PlatformGetTimeBase(uint32_t& numerator, uint32_t& denominator);

// Physical memory of the host as a page count and the page size.
bool PlatformQuerySystemMemory(uint64_t& pageCount, uint64_t& pageSize);

// The application bundle's directory: the configured data root when one was
// set, otherwise the directory of the running executable. False when unknown.
bool PlatformGetBundlePath(char* buffer, size_t size);
// Null or empty goes back to the executable's directory.
void PlatformSetDataRoot(const char* path);

ThreadId PlatformGetCurrentThread();
bool PlatformIsSameThread(ThreadId a, ThreadId b);
// Names the calling thread; the name is cut to the 15 characters the host allows.
void PlatformSetThreadName(const char* name);
// Keeps the thread's scheduling policy; false when the host refuses.
bool PlatformSetThreadPriority(ThreadId thread, int priority);

// Hands a web or mail link to the desktop's default application, without a shell.
bool PlatformOpenURL(const char* url);
