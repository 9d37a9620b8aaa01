// Linux pieces of the core's platform services.
#include "Core/Platform.h"
#include "Core/PlatformClock.h"

#include <sched.h>
#include <spawn.h>
#include <sys/sysinfo.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

// Answers the core's requests for time, memory size, paths, thread control and links with Linux
// and POSIX calls. The game clock has two modes: held, it reads a stored number that moves only
// when advanced; released, it follows the monotonic clock plus an offset worked out at the
// release. The clock state sits in atomics, so reading it takes no lock, while the data root is a
// buffer under a mutex. Once set, the data root replaces the executable's directory as the bundle
// path.
extern char** environ;

namespace
{
std::mutex DataRootLock;
char DataRoot[4096];

// The game clock: while held, the time it reads; released, the offset added
// to the machine's clock (0 when it was never held).
std::atomic<bool> GameClockHeld{false};
std::atomic<int64_t> GameClockNow{0};
std::atomic<int64_t> GameClockOffset{0};
}  // namespace

int64_t PlatformGetRealTime()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

int64_t PlatformGetAbsoluteTime()
{
    if (GameClockHeld.load(std::memory_order_acquire))
        return GameClockNow.load(std::memory_order_acquire);
    return PlatformGetRealTime() + GameClockOffset.load(std::memory_order_acquire);
}

void PlatformHoldGameClock(int64_t start)
{
    // The time is stored before the flag, so a reader that sees the clock held also sees this
    // start and not the value of an earlier hold.
    GameClockNow.store(start, std::memory_order_release);
    GameClockHeld.store(true, std::memory_order_release);
}

void PlatformAdvanceGameClock(int64_t ticks)
{
    if (ticks > 0)
        GameClockNow.fetch_add(ticks, std::memory_order_acq_rel);
}

void PlatformReleaseGameClock()
{
    if (!GameClockHeld.load(std::memory_order_acquire))
        return;
    // The offset lets the released clock go on from the held time: held at 5000 with the real
    // clock at 2000, it becomes 3000, and a read at real time 2100 gives 5100.
    GameClockOffset.store(GameClockNow.load(std::memory_order_acquire) - PlatformGetRealTime(),
                          std::memory_order_release);
    GameClockHeld.store(false, std::memory_order_release);
}

bool PlatformIsGameClockHeld() { return GameClockHeld.load(std::memory_order_acquire); }

void PlatformGetTimeBase(uint32_t& numerator, uint32_t& denominator)
{
    numerator = 1;
    denominator = 1;
}

bool PlatformQuerySystemMemory(uint64_t& pageCount, uint64_t& pageSize)
{
    struct sysinfo info;
    if (sysinfo(&info) != 0 || info.mem_unit == 0)
        return false;
    // The kernel counts RAM in units of mem_unit bytes, so only the product of both outputs is the
    // total in bytes.
    pageCount = info.totalram;
    pageSize = info.mem_unit;
    return true;
}

void PlatformSetDataRoot(const char* path)
{
    std::lock_guard<std::mutex> lock(DataRootLock);
    std::snprintf(DataRoot, sizeof(DataRoot), "%s", path ? path : "");
}

bool PlatformGetBundlePath(char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return false;
    {
        std::lock_guard<std::mutex> lock(DataRootLock);
        if (DataRoot[0])
        {
            const int written = std::snprintf(buffer, size, "%s", DataRoot);
            return written >= 0 && static_cast<size_t>(written) < size;
        }
    }
    char executable[4096];
    // readlink adds no terminator, hence the byte kept back for it.
    const ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
    if (length <= 0)
        return false;
    executable[length] = 0;
    char* slash = std::strrchr(executable, '/');
    if (!slash)
        return false;
    *slash = 0;
    // For an executable directly under the root, such as "/game", the cut leaves an empty string,
    // which stands for "/".
    const int written = std::snprintf(buffer, size, "%s", executable[0] ? executable : "/");
    return written >= 0 && static_cast<size_t>(written) < size;
}

ThreadId PlatformGetCurrentThread() { return pthread_self(); }

bool PlatformIsSameThread(ThreadId a, ThreadId b) { return pthread_equal(a, b) != 0; }

void PlatformSetThreadName(const char* name)
{
    // Linux refuses thread names above 15 characters plus terminator, so longer ones are cut here.
    char shortName[16];
    std::snprintf(shortName, sizeof(shortName), "%s", name ? name : "");
    pthread_setname_np(pthread_self(), shortName);
}

bool PlatformSetThreadPriority(ThreadId thread, int priority)
{
    int policy = 0;
    struct sched_param parameters;
    if (pthread_getschedparam(thread, &policy, &parameters) != 0)
        return false;
    parameters.sched_priority = priority;
    return pthread_setschedparam(thread, policy, &parameters) == 0;
}

bool PlatformOpenURL(const char* url)
{
    // Only links for a browser or a mail program; never local files or programs.
    if (!url || !(std::strncmp(url, "http://", 7) == 0 || std::strncmp(url, "https://", 8) == 0 ||
                  std::strncmp(url, "mailto:", 7) == 0))
        return false;
    char program[] = "xdg-open";
    char* arguments[] = {program, const_cast<char*>(url), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program, nullptr, nullptr, arguments, environ) != 0)
        return false;
    // Reap the helper when it ends, without holding up the caller.
    std::thread([child] {
        // Waits on a copy of the process id, because the caller's frame may be gone by then.
        int status = 0;
        waitpid(child, &status, 0);
    }).detach();
    return true;
}
