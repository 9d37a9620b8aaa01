// HostRunStatistics: what the Linux host reports of a run's cost when it
// closes: the frames presented and the frames drawn in each whole second of
// a measured window (a headless run presents frames it does not draw), and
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

    // Frames presented and drawn so far, as the host counts them.
    struct Frames
    {
        uint32_t Presented = 0;
        uint32_t Drawn = 0;
    };

    // Starts the window at `now` (seconds) with `frames` so far.
    void Begin(double now, Frames frames);
    bool HasBegun() const { return Begun; }
    // Called from the host's loop: closes each whole second of the window.
    void Tick(double now, Frames frames);
    // Three lines: the window's frame rates, presented and drawn side by
    // side (with the median, lowest and highest whole second of each), each
    // whole second's counts, and each thread group's CPU milliseconds per
    // frame presented. Threads that ended inside the window are missing from
    // the last line.
    void Report(FILE* out, double now, Frames frames, const char* windowName) const;

    const std::vector<uint32_t>& GetFramesPerSecond() const { return PresentedPerSecond; }
    const std::vector<uint32_t>& GetDrawnFramesPerSecond() const { return DrawnPerSecond; }

private:
    bool Begun = false;
    double BeginTime = 0.0;
    Frames BeginFrames;
    double SecondStart = 0.0;
    Frames SecondFrames;
    std::vector<uint32_t> PresentedPerSecond;
    std::vector<uint32_t> DrawnPerSecond;
    std::vector<ThreadCpuTime> BeginTimes;
};
