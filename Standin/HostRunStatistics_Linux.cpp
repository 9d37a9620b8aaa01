/*
 * Measures a run between Begin and Report and prints its frame rates and CPU cost per thread
 * group. Begin stores the clock, the frame counters and a first reading of the thread times. Tick
 * then closes one-second slots against those counters, and Report takes a second reading and
 * subtracts the first, matching threads by id. Tick and Report do nothing until Begin has run, and
 * a new Begin restarts the window with empty slots.
 */
#include "Standin/HostRunStatistics_Linux.h"

#include <dirent.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>

namespace
{
// The kernel's CPU clock of one thread of this process, as glibc's
// pthread_getcpuclockid builds it from the thread id (per-thread, scheduler
// time).
clockid_t ThreadCpuClock(int tid) { return static_cast<clockid_t>((~static_cast<unsigned>(tid) << 3) | 4u | 2u); }

// Reads at most size - 1 bytes, leaving room for the terminator, so longer content is cut. An
// empty file counts as a failure, like one that cannot be opened.
bool ReadSmallFile(const std::string& path, char* buffer, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f)
        return false;
    const size_t n = std::fread(buffer, 1, size - 1, f);
    std::fclose(f);
    buffer[n] = '\0';
    return n > 0;
}

// min_element on an empty vector returns end(), which must not be dereferenced; a window shorter
// than one second gets here with no counts and reports 0.
uint32_t Lowest(const std::vector<uint32_t>& counts)
{
    return counts.empty() ? 0u : *std::min_element(counts.begin(), counts.end());
}

uint32_t Highest(const std::vector<uint32_t>& counts)
{
    return counts.empty() ? 0u : *std::max_element(counts.begin(), counts.end());
}

struct GroupTotal
{
    uint64_t Nanoseconds = 0;
    uint32_t Threads = 0;
};
}  // namespace

std::vector<ThreadCpuTime> HostRunStatistics::ReadThreadTimes()
{
    std::vector<ThreadCpuTime> threads;
    DIR* dir = opendir("/proc/self/task");
    if (!dir)
        return threads;
    const int pid = static_cast<int>(getpid());
    while (dirent* entry = readdir(dir))
    {
        char* end = nullptr;
        const long tid = std::strtol(entry->d_name, &end, 10);
        // Skips "." and "..", where strtol finds no digits and leaves end at the start, and names
        // with anything after the number.
        if (end == entry->d_name || *end || tid <= 0)
            continue;
        ThreadCpuTime thread;
        thread.Tid = static_cast<int>(tid);
        const std::string task = std::string("/proc/self/task/") + entry->d_name;
        timespec ts{};
        if (clock_gettime(ThreadCpuClock(thread.Tid), &ts) == 0)
        {
            // Seconds and the remainder become one count: 2 s and 5 ns give 2000000005.
            thread.Nanoseconds = static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
        }
        else
        {
            // The thread ended meanwhile, or the clock is refused: the
            // scheduler's own account of the same time.
            char stat[128];
            if (!ReadSmallFile(task + "/schedstat", stat, sizeof(stat)))
                continue;
            // The first field of schedstat is the time spent on the CPU in nanoseconds; strtoull
            // stops at the space after it.
            thread.Nanoseconds = std::strtoull(stat, nullptr, 10);
        }
        char name[64];
        // The first thread's id equals the process id, so it is recognised without reading its
        // name.
        if (thread.Tid == pid)
            thread.Name = "main";
        else if (ReadSmallFile(task + "/comm", name, sizeof(name)))
            thread.Name.assign(name, std::strcspn(name, "\n"));
        // A thread whose name could not be read is still kept, with an empty name, so its time
        // stays in the total.
        threads.push_back(thread);
    }
    closedir(dir);
    return threads;
}

double HostRunStatistics::Median(std::vector<uint32_t> counts)
{
    if (counts.empty())
        return 0.0;
    // Sorts the by-value copy; the caller's vector must stay in time order because Report prints
    // it second by second.
    std::sort(counts.begin(), counts.end());
    const size_t n = counts.size();
    // For 10, 20, 30, 60, n / 2 is 2 and the result is (20 + 30) / 2.0 = 25.0; for three counts,
    // index 1 is the middle one.
    return n % 2 ? counts[n / 2] : (counts[n / 2 - 1] + counts[n / 2]) / 2.0;
}

std::string HostRunStatistics::GroupName(const std::string& threadName)
{
    const size_t dash = threadName.rfind('-');
    // Without a dash, with nothing before it ("-3") or nothing after it ("pool-"), the name is its
    // own group.
    if (dash == std::string::npos || dash == 0 || dash + 1 == threadName.size())
        return threadName;
    // What follows the last dash must be digits throughout: "a-b-3" becomes "a-b", while "pool-3x"
    // stays whole.
    for (size_t i = dash + 1; i < threadName.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(threadName[i])))
            return threadName;
    return threadName.substr(0, dash);
}

void HostRunStatistics::Begin(double now, Frames frames)
{
    Begun = true;
    BeginTime = SecondStart = now;
    BeginFrames = SecondFrames = frames;
    PresentedPerSecond.clear();
    DrawnPerSecond.clear();
    BeginTimes = ReadThreadTimes();
}

void HostRunStatistics::Tick(double now, Frames frames)
{
    if (!Begun)
        return;
    // The loop wakes every few milliseconds: a frame presented in the last
    // moments of a second may count for the next one.
    while (now - SecondStart >= 1.0)
    {
        // After a stall the first slot takes the frames of the whole gap and the following ones
        // get 0: with SecondStart 10.0, now 12.5 and 90 new frames, this adds 90, then 0.
        PresentedPerSecond.push_back(frames.Presented - SecondFrames.Presented);
        DrawnPerSecond.push_back(frames.Drawn - SecondFrames.Drawn);
        SecondFrames = frames;
        // Steps by exactly one second instead of jumping to now, so slots stay aligned to
        // BeginTime and the half second left over in that example counts towards the next slot.
        SecondStart += 1.0;
    }
}

void HostRunStatistics::Report(FILE* out, double now, Frames frames, const char* windowName) const
{
    if (!Begun)
        return;
    // Unsigned subtraction gives the right difference even if the counter wrapped once inside the
    // window.
    const uint32_t presented = frames.Presented - BeginFrames.Presented;
    const uint32_t drawn = frames.Drawn - BeginFrames.Drawn;
    // Includes the unfinished last second, which the per-second lists lack: 60 frames in the first
    // second and 30 in the next half give 90 / 1.5 = 60.0 per second.
    const double seconds = now - BeginTime;
    std::fprintf(out,
                 "Ostrak: %s: %u frames presented and %u drawn in %.2f s, %.1f and %.1f frames per second (whole "
                 "seconds: median %.1f and %.1f, lowest %u and %u, highest %u and %u of %zu)\n",
                 windowName, presented, drawn, seconds, seconds > 0.0 ? presented / seconds : 0.0,
                 seconds > 0.0 ? drawn / seconds : 0.0, Median(PresentedPerSecond), Median(DrawnPerSecond),
                 Lowest(PresentedPerSecond), Lowest(DrawnPerSecond), Highest(PresentedPerSecond),
                 Highest(DrawnPerSecond), PresentedPerSecond.size());

    // Each whole second's frames in turn, so a slow moment can be placed in
    // the run.
    if (!PresentedPerSecond.empty())
    {
        std::fprintf(out, "Ostrak: %s: frames presented/drawn in each whole second:", windowName);
        // One index serves both lists because Tick appends to them together.
        for (size_t i = 0; i < PresentedPerSecond.size(); ++i)
            std::fprintf(out, " %u/%u", PresentedPerSecond[i], DrawnPerSecond[i]);
        std::fprintf(out, "\n");
    }

    // Keyed by thread id, since several threads may share a name.
    std::map<int, uint64_t> before;
    for (const ThreadCpuTime& t : BeginTimes)
        before[t.Tid] = t.Nanoseconds;
    std::map<std::string, GroupTotal> groups;
    uint64_t all = 0;
    for (const ThreadCpuTime& t : ReadThreadTimes())
    {
        // A thread started inside the window spent all of its time there.
        const auto it = before.find(t.Tid);
        // A thread's CPU time does not fall, so a smaller value than at Begin means the id now
        // belongs to a new thread. Counting from 0 then also keeps the unsigned subtraction below
        // from wrapping: 5 ms before and 2 ms now count as 2 ms.
        const uint64_t start = it != before.end() && it->second <= t.Nanoseconds ? it->second : 0;
        GroupTotal& group = groups[GroupName(t.Name)];
        group.Nanoseconds += t.Nanoseconds - start;
        ++group.Threads;
        all += t.Nanoseconds - start;
    }
    // Turns nanoseconds into milliseconds per presented frame: 3000000000 ns over 600 frames is
    // 3000 ms / 600 = 5.00. With no frame presented the figures print as 0.00.
    const double perFrame = presented ? 1.0 / (1e6 * presented) : 0.0;
    std::fprintf(out, "Ostrak: %s: CPU ms per frame presented:", windowName);
    for (const auto& group : groups)
    {
        if (group.second.Threads > 1)
            std::fprintf(out, " %s (%u threads) %.2f,", group.first.c_str(), group.second.Threads,
                         group.second.Nanoseconds * perFrame);
        else
            std::fprintf(out, " %s %.2f,", group.first.c_str(), group.second.Nanoseconds * perFrame);
    }
    std::fprintf(out, " all threads %.2f\n", all * perFrame);
}
