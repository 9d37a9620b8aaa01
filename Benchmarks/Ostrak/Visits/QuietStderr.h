// Standard error to /dev/null for a scope: the visits and diary benchmarks
// log as the game does, and the lines would drown the figures.
#pragma once

#include <fcntl.h>
#include <unistd.h>

class QuietStderr
{
public:
    QuietStderr() : Saved(dup(2))
    {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
        {
            dup2(null, 2);
            close(null);
        }
    }
    ~QuietStderr()
    {
        if (Saved >= 0)
        {
            dup2(Saved, 2);
            close(Saved);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int Saved;
};
