// HostRunStatistics: what the Linux host reports of a run's cost when it
// closes: the frames presented in each whole second of a measured window and
// every thread's CPU time over that window, from the kernel's per-thread
// counter (the one CLOCK_THREAD_CPUTIME_ID reads on the thread itself), so a
// benchmark needs neither a second run to subtract nor /proc's 10 ms ticks.
// The host's main thread owns the object; reading other threads' counters is
// safe from any thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct ThreadCpuTime
{
    int Tid = 0;
    std::string Name;  // the thread's name ("Renderer", "llvmpipe-0"); "main" for the process's first thread
    uint64_t Nanoseconds = 0;
};

class HostRunStatistics
{
public:
    // Every live thread of this process with the CPU time it has used.
    static std::vector<ThreadCpuTime> ReadThreadTimes();
    // The median of per-second frame counts (the mean of the middle two for
    // an even count); 0 for none.
    static double Median(std::vector<uint32_t> counts);
    // A thread's group in the report: numbered worker threads ("llvmpipe-3")
    // count as one group ("llvmpipe").
    static std::string GroupName(const std::string& threadName);

    // Starts the window at `now` (seconds) with `frames` presented so far.
    void Begin(double now, uint32_t frames);
    bool HasBegun() const { return Begun; }
    // Called from the host's loop: closes each whole second of the window.
    void Tick(double now, uint32_t frames);
    // Two lines: the window's frame rate (and the median, lowest and highest
    // whole second) and each thread group's CPU milliseconds per frame.
    // Threads that ended inside the window are missing from the second line.
    void Report(FILE* out, double now, uint32_t frames, const char* windowName) const;

    const std::vector<uint32_t>& GetFramesPerSecond() const { return PerSecond; }

private:
    bool Begun = false;
    double BeginTime = 0.0;
    uint32_t BeginFrames = 0;
    double SecondStart = 0.0;
    uint32_t SecondFrames = 0;
    std::vector<uint32_t> PerSecond;
    std::vector<ThreadCpuTime> BeginTimes;
};
