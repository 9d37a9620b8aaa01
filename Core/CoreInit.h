// Core start-up and shutdown, and the platform values the core keeps.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Core/Platform.h"

class CoreConfig;

// Starts the core on the calling thread (it becomes the main thread): keeps
// the configuration object, measures the memory, starts the clock, reads the
// bundle path and mounts it as "locals". Returns the mount's result.
bool CoreInit(CoreConfig* config);
// Stops the log, unmounts everything and drops the configuration object.
void CoreShutdown();

// The configuration object handed to CoreInit, or null. The setter serves
// tools and tests that run without a full start-up.
CoreConfig* GetCoreConfig();
void SetCoreConfig(CoreConfig* config);

// The application bundle's directory (at most 4095 characters).
const char* GetBundlePath();
void InitBundlePath();
// Points the bundle directory at a data root (null: the executable's
// directory again) and reads it at once.
void SetBundlePath(const char* path);

// Where the log file is written: the directory set here (the host's
// documents folder), or the bundle directory while none is set (null).
const char* GetLogDirectory();
void SetLogDirectory(const char* path);

ThreadId GetMainThreadId();

// Physical memory in MiB; 1024 until measured or when the host will not say.
uint32_t GetSystemMemoryMB();
void UpdateSystemMemory();
// Pages x page size in MiB, in 64 bits.
uint32_t SystemMemoryMB(uint64_t pageCount, uint64_t pageSize);

// Opens a web or mail link with the desktop's default application.
bool OpenURL(const char* url);

// Not available on this platform: reports the assertion "false", fills nothing.
void SplitPath(const char* path, char* drive, size_t driveSize, char* directory, size_t directorySize, char* name,
               size_t nameSize, char* extension, size_t extensionSize);

// Device queries; none of these devices runs this platform.
bool IsAndroidTVDevice();
bool IsFireTVDevice();
bool IsNvidiaShieldDevice();
