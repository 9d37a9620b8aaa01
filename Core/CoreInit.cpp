/*
 * Starts and stops the core and keeps its process-wide values: configuration pointer, bundle and
 * log directories, main thread and memory size. CoreInit fills them in order and mounts the bundle
 * directory last. The atomics and the two locks cover values that other threads may read or
 * replace later.
 */
#include "Core/CoreInit.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "Core/CoreConfig.h"
#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/Timer.h"

namespace
{
// Written during start-up on the engine thread, read from any thread after.
std::atomic<CoreConfig*> Config{nullptr};
std::mutex BundlePathLock;
std::atomic<bool> BundlePathRead{false};
char BundlePath[4096];
// Not atomic, so CoreInit has to set it before other threads ask for it.
ThreadId MainThread = 0;
std::atomic<uint32_t> SystemMemory{1024};
}  // namespace

bool CoreInit(CoreConfig* config)
{
    // Stored first so that the later steps can already reach the configuration. The path must be
    // read before the mount, and only the mount decides the result.
    Config.store(config, std::memory_order_release);
    MainThread = PlatformGetCurrentThread();
    UpdateSystemMemory();
    Timer::Init();
    InitBundlePath();
    return FileSystem::MountDirectory("locals", GetBundlePath());
}

void CoreShutdown()
{
    // The configuration is dropped last, so it stays reachable while the log and the mounts shut
    // down.
    GameConsole::Shutdown();
    FileSystem::UnmountAll();
    Config.store(nullptr, std::memory_order_release);
}

CoreConfig* GetCoreConfig() { return Config.load(std::memory_order_acquire); }

void SetCoreConfig(CoreConfig* config) { Config.store(config, std::memory_order_release); }

void InitBundlePath()
{
    std::lock_guard<std::mutex> lock(BundlePathLock);
    char path[sizeof(BundlePath)];
    // If the platform gives no path, the bundle path becomes an empty string and still counts as
    // read.
    if (!PlatformGetBundlePath(path, sizeof(path)))
        path[0] = 0;
    std::snprintf(BundlePath, sizeof(BundlePath), "%s", path);
    BundlePathRead.store(true, std::memory_order_release);
}

const char* GetBundlePath()
{
    // The acquire pairs with the release in InitBundlePath: a thread that sees true also sees the
    // finished path. The first caller reads the path if CoreInit has not.
    if (!BundlePathRead.load(std::memory_order_acquire))
        InitBundlePath();
    return BundlePath;
}

void SetBundlePath(const char* path)
{
    // The root must change before the path is read again. The buffer is overwritten in place, so
    // pointers from GetBundlePath then show the new path.
    PlatformSetDataRoot(path);
    InitBundlePath();
}

namespace
{
std::mutex LogDirectoryLock;
char LogDirectory[4096];
}  // namespace

const char* GetLogDirectory()
{
    // GetBundlePath may take BundlePathLock while this lock is held, so code holding
    // BundlePathLock must not take this one.
    std::lock_guard<std::mutex> lock(LogDirectoryLock);
    return LogDirectory[0] ? LogDirectory : GetBundlePath();
}

void SetLogDirectory(const char* path)
{
    std::lock_guard<std::mutex> lock(LogDirectoryLock);
    std::snprintf(LogDirectory, sizeof(LogDirectory), "%s", path ? path : "");
}

ThreadId GetMainThreadId() { return MainThread; }

uint32_t GetSystemMemoryMB() { return SystemMemory.load(std::memory_order_relaxed); }

uint32_t SystemMemoryMB(uint64_t pageCount, uint64_t pageSize)
{
    // 2097152 pages of 4096 bytes give 8192; a partial megabyte is dropped, and results beyond 32
    // bits are capped.
    const uint64_t megabytes = pageCount * pageSize / (1024ull * 1024ull);
    return megabytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(megabytes);
}

void UpdateSystemMemory()
{
    uint64_t pageCount = 0;
    uint64_t pageSize = 0;
    const bool ok = PlatformQuerySystemMemory(pageCount, pageSize);
    SystemMemory.store(ok ? SystemMemoryMB(pageCount, pageSize) : 1024, std::memory_order_relaxed);
}

bool OpenURL(const char* url)
{
    if (PlatformOpenURL(url))
        return true;
    GameConsole::PrintWarning(2, "Cannot open URL: %s", url ? url : "(null)");
    return false;
}

void SplitPath(const char*, char*, size_t, char*, size_t, char*, size_t, char*, size_t) { BR_ASSERT(false); }

bool IsAndroidTVDevice() { return false; }
bool IsFireTVDevice() { return false; }
bool IsNvidiaShieldDevice() { return false; }
