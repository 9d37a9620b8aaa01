// The Linux host of the game: it stands in for the iOS application delegate.
// Like the device's main thread it never calls into the engine itself: it
// starts the game thread, posts the start messages (9 with the drawable size
// and OS version, 10, the system language and resume), lets the frame loop
// run headless for a number of frames or seconds, then posts the close
// message and waits until the game thread has shut the game and the engine
// down. The data folder is the application bundle (mounted as "locals").
// The log goes to standard error as it is written, and to
// "ConsoleOutput.html" in the bundle. The renderer draws through the
// OpenGL ES device into the offscreen view when EGL offers a context (or the
// null device on request); with --screenshot the last presented frame is
// written as a PNG file.
//
//   Ostrak [--frames N] [--seconds S] [--data DIR] [--documents DIR]
//          [--size WxH] [--language CODE] [--device auto|gles|null]
//          [--model ID] [--screenshot FILE] [--console on|off]
// The exit status is 0 when the engine started and closed, the game's
// start-up ("Main.lua" and the first scene) went through and any asked-for
// screenshot was written; 1 otherwise (2 for bad options).
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Core/CoreInit.h"
#include "Core/RTTIPropertyKinds.h"
#include "Engine/Framework/Game.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Graphics/RenderingDeviceOpenGLESiOS.h"
#include "Engine/Framework/LuaGameDelegate.h"
#include "iPhone/GameThread.h"
#include "iPhone/GameThreadConfig.h"
#include "iPhone/PlatformEnvironment.h"
#include "Standin/EAGLView_Standin.h"
#include "Standin/EGLContext_Standin.h"

#ifndef OSTRAK_DEFAULT_DATA_DIR
#define OSTRAK_DEFAULT_DATA_DIR "SampleData/packed"
#endif
#ifndef OSTRAK_DEFAULT_DOCUMENTS_DIR
#define OSTRAK_DEFAULT_DOCUMENTS_DIR "OstrakDocuments"
#endif

namespace
{
struct HostOptions
{
    unsigned long Frames = 300;
    double Seconds = 0.0;  // 0: run by frames
    std::string DataDirectory = OSTRAK_DEFAULT_DATA_DIR;
    std::string DocumentsDirectory = OSTRAK_DEFAULT_DOCUMENTS_DIR;
    unsigned Width = 1280;
    unsigned Height = 720;
    std::string Language = "en";
    std::string Model;  // empty: this machine's architecture
    std::string Device = "auto";
    std::string Screenshot;
    bool Console = false;
};

void PrintUsage()
{
    std::fprintf(stderr,
                 "Usage: Ostrak [--frames N] [--seconds S] [--data DIR] [--documents DIR] [--size WxH] "
                 "[--language CODE] [--model ID] [--device auto|gles|null] [--screenshot FILE] [--console on|off]\n"
                 "  --frames N      frames to run (default 300)\n"
                 "  --seconds S     run for S seconds instead of a number of frames\n"
                 "  --data DIR      the compiled data containers (default %s)\n"
                 "  --documents DIR where player data is written (default %s)\n"
                 "  --size WxH      drawable size (default 1280x720)\n"
                 "  --language CODE the system language code (default en)\n"
                 "  --model ID      the device model identifier (default: uname -m)\n"
                 "  --device NAME   gles: OpenGL ES into an offscreen view; null: no drawing;\n"
                 "                  auto (default): gles when EGL offers a context\n"
                 "  --screenshot F  write the last presented frame to the PNG file F (gles only)\n"
                 "  --console on    start the remote console connection (listens on 127.0.0.1 only)\n",
                 OSTRAK_DEFAULT_DATA_DIR, OSTRAK_DEFAULT_DOCUMENTS_DIR);
}

bool ParseUnsigned(const char* text, unsigned long& out)
{
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (errno || !end || *end || end == text)
        return false;
    out = value;
    return true;
}

// False (after printing why) for options the host does not understand.
bool ParseOptions(int argc, char** argv, HostOptions& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string name = argv[i];
        if (name == "--help" || name == "-h")
            return false;
        if (i + 1 >= argc)
        {
            std::fprintf(stderr, "Missing value of %s\n", argv[i]);
            return false;
        }
        const char* value = argv[++i];
        unsigned long number = 0;
        if (name == "--frames" && ParseUnsigned(value, number) && number > 0)
            options.Frames = number;
        else if (name == "--seconds" && std::strtod(value, nullptr) > 0.0)
            options.Seconds = std::strtod(value, nullptr);
        else if (name == "--data")
            options.DataDirectory = value;
        else if (name == "--documents")
            options.DocumentsDirectory = value;
        else if (name == "--size" && std::sscanf(value, "%ux%u", &options.Width, &options.Height) == 2 &&
                 options.Width > 0 && options.Height > 0)
            continue;
        else if (name == "--language")
            options.Language = value;
        else if (name == "--model" && *value)
            options.Model = value;
        else if (name == "--device" && (std::strcmp(value, "auto") == 0 || std::strcmp(value, "gles") == 0 ||
                                        std::strcmp(value, "null") == 0))
            options.Device = value;
        else if (name == "--screenshot" && *value)
            options.Screenshot = value;
        else if (name == "--console" && (std::strcmp(value, "on") == 0 || std::strcmp(value, "off") == 0))
            options.Console = std::strcmp(value, "on") == 0;
        else
        {
            std::fprintf(stderr, "Bad option %s %s\n", argv[i - 1], value);
            return false;
        }
    }
    return true;
}

std::string Absolute(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    char cwd[4096];
    if (!getcwd(cwd, sizeof(cwd)))
        return path;
    return std::string(cwd) + "/" + path;
}

double Seconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}
}  // namespace

int main(int argc, char** argv)
{
    HostOptions options;
    if (!ParseOptions(argc, argv, options))
    {
        PrintUsage();
        return 2;
    }
    const std::string dataDirectory = Absolute(options.DataDirectory);
    const std::string documentsDirectory = Absolute(options.DocumentsDirectory);
    if (mkdir(documentsDirectory.c_str(), 0755) != 0 && errno != EEXIST)
    {
        std::fprintf(stderr, "Cannot create the documents directory %s\n", documentsDirectory.c_str());
        return 1;
    }
    SetDocumentsDirectory(documentsDirectory.c_str());
    if (!options.Model.empty())
        SetDeviceModelIdentifier(options.Model.c_str());
    CacheDeviceHardwareInfo();
    // The data folder stands for the application bundle: beside the containers
    // it holds the loose files the engine reads from "locals" (shader sources).
    SetBundlePath(dataDirectory.c_str());

    // The view and the device the engine start-up will pick up.
    const bool gles = options.Device == "gles" || (options.Device == "auto" && EGLContextStandin::IsAvailable());
    if (gles)
    {
        EAGLViewStandin::SetDrawableSize(options.Width, options.Height);
        BrenilRendererHooks hooks = BrenilRenderer::GetHooks();
        hooks.GetDrawableSize = EAGLViewStandin::GetDrawableSize;
        BrenilRenderer::SetHooks(hooks);
        BrenilRenderer::SetDeviceFactory([]() -> RenderingDeviceBase* { return new RenderingDeviceOpenGLESiOS(); });
        EAGLViewStandin::SetFrameCaptureEnabled(!options.Screenshot.empty());
    }
    else if (!options.Screenshot.empty())
    {
        std::fprintf(stderr, "--screenshot needs the OpenGL ES device\n");
        return 2;
    }

    // The device's configuration object and the script delegate; both outlive
    // the game thread's run.
    OstrakEngineConfig config;
    RTTIOwnedText::Assign(config.RepositoryPath, dataDirectory.c_str());
    // The console connection keeps its default listen address, 127.0.0.1.
    config.ConnectToExternalConsole = options.Console;
    LuaGameDelegate gameDelegate;
    OstrakGameThread thread(&config, &gameDelegate);

    thread.InitPhase1(options.Width, options.Height, "12.0");
    thread.InitPhase2();
    thread.PostLanguage(options.Language.c_str());
    thread.ResumeOrOverlayOff(false);

    const double start = Seconds();
    while (options.Seconds > 0.0 ? Seconds() - start < options.Seconds : thread.GetFrameCount() < options.Frames)
    {
        if (thread.HasStopped())
            break;
        usleep(5000);
    }

    thread.Close();
    const bool started = thread.HasEngineStarted();
    std::fprintf(stderr, "Ostrak: %u frames in %.2f s on the %s device; engine %s\n", thread.GetFrameCount(),
                 Seconds() - start, gles ? "OpenGL ES" : "null", started ? "closed" : "failed to start");
    bool screenshotWritten = true;
    if (!options.Screenshot.empty())
    {
        screenshotWritten = EAGLViewStandin::WriteLastFramePng(options.Screenshot.c_str());
        if (screenshotWritten)
            std::fprintf(stderr, "Ostrak: last frame written to %s\n", options.Screenshot.c_str());
    }
    // The game keeps running after a failed start-up, as it does on the
    // device; the host still reports it with its exit code.
    char startupFailure[256];
    Game::GetStartupFailure(startupFailure, sizeof(startupFailure));
    if (startupFailure[0])
        std::fprintf(stderr, "Ostrak: start-up failed: %s\n", startupFailure);
    return started && screenshotWritten && !startupFailure[0] ? 0 : 1;
}
