// The benchmarks' program: Google Benchmark's own flags and run, with the
// engine's log kept quiet. The engine writes its lines to standard error, and
// a whole run of the benchmarks would write millions of them (every trade
// evaluation, every saved-game class); they go to /dev/null unless
// `--engine_log` is given or BRENIL_BENCH_LOG is set to anything but "0".
// The lines are still formatted and written as in the game, so the figures
// keep their cost; only where they land differs. Google Benchmark's own
// messages (its context, its errors) keep the real standard error.
#include <benchmark/benchmark.h>

#include <ext/stdio_filebuf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>

namespace
{
bool EngineLogAsked(int& argc, char** argv)
{
    bool asked = false;
    if (const char* value = std::getenv("BRENIL_BENCH_LOG"))
        asked = *value && std::strcmp(value, "0") != 0;
    int kept = 1;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--engine_log") == 0)
            asked = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    return asked;
}
}  // namespace

int main(int argc, char** argv)
{
    std::unique_ptr<__gnu_cxx::stdio_filebuf<char>> ownStandardError;
    if (!EngineLogAsked(argc, argv))
    {
        const int saved = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved >= 0 && null >= 0 && dup2(null, STDERR_FILENO) >= 0)
        {
            fcntl(saved, F_SETFD, FD_CLOEXEC);
            ownStandardError.reset(new __gnu_cxx::stdio_filebuf<char>(saved, std::ios::out, 1));
            std::cerr.rdbuf(ownStandardError.get());
            std::clog.rdbuf(ownStandardError.get());
        }
        else if (saved >= 0)
        {
            close(saved);
        }
        if (null >= 0)
            close(null);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::cerr.flush();
    // The stream buffer closes the saved descriptor; std::cerr must not
    // point at it afterwards (static destructors may still write).
    std::cerr.rdbuf(nullptr);
    std::clog.rdbuf(nullptr);
    return 0;
}
