// The benchmarks' video clip: 4 s of ffmpeg's test picture at 640x480 and 25
// frames a second in Ogg Theora, encoded once for the whole program (the
// encoding took most of each video benchmark's run) and deleted at its end.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <string>

namespace BenchSupport
{
// The clip's path, or empty when ffmpeg could not make it.
inline const std::string& TheoraClip640x480()
{
    static const std::string folder = [] {
        char pattern[] = "/tmp/brenil_benchclip_XXXXXX";
        if (!mkdtemp(pattern))
            return std::string();
        const std::string made = pattern;
        if (std::system(("ffmpeg -v error -y -f lavfi -i testsrc=size=640x480:rate=25:duration=4 -c:v libtheora "
                         "-pix_fmt yuv420p -an '" + made + "/Bench.ogv'").c_str()) != 0)
        {
            std::system(("rm -rf '" + made + "'").c_str());
            return std::string();
        }
        return made;
    }();
    static const std::string clip = folder.empty() ? std::string() : folder + "/Bench.ogv";
    // Registered after the folder's name is made: it runs before that goes.
    static const bool removedAtExit =
        !folder.empty() && std::atexit([] { std::system(("rm -rf '" + folder + "'").c_str()); }) == 0;
    (void)removedAtExit;
    return clip;
}
}  // namespace BenchSupport
