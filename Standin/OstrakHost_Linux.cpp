// The Linux host of the game: it stands in for the iOS application delegate.
// Like the device's main thread it never calls into the engine itself: it
// runs the launch (splash images, intro videos), starts the global game
// thread in its two phases, turns window, input and lifecycle events into the
// game thread's messages, lets the frame loop run for a number of frames or
// seconds (in a window, until it closes or the game quits, unless a limit is
// given; always at a SIGINT/SIGTERM), then
// pauses, posts the close message and waits until the game thread has shut
// the game and the engine down. A game thread that does not answer that
// close (a script that never returns) does not keep the process: it ends
// about a second after the run was to end, with exit status 1. SIGUSR1 is a
// memory warning.
//
// With an X display (and without --headless) SDL2 opens a window and
// delivers its events on this thread; the renderer draws into an EGL window
// surface on it. Without one the drawable is offscreen. --events plays a
// script of timed platform events (Standin/AppDelegate_Linux.h) in either
// mode; --play plays one the same way and runs until it is through (its
// waits and named UI elements ask the running game); --message-log writes
// every posted message, one a line; with --gamepad the player holds a game
// controller, which the script's "stick" and "pad" lines move and press
// (with --gamepad only it is the game's one input).
// The data folder is the application bundle (mounted as "locals").
// The log goes to standard error as it is written, and to
// "ConsoleOutput.html" in the documents folder. The renderer draws through the
// OpenGL ES device into the offscreen view when EGL offers a context (or the
// null device on request); with --screenshot the last presented frame is
// written as a PNG file, with --screenshots every Nth presented frame as
// DIR/frame-NNNNNN.png.
//
//   Ostrak [--frames N] [--seconds S] [--data DIR] [--documents DIR]
//          [--size WxH] [--language CODE] [--device auto|gles|metal|null]
//          [--model ID] [--os-version X.Y] [--screenshot FILE]
//          [--console on|off] [--headless] [--events FILE]
//          [--message-log FILE] [--game-center off|fake] [--multiplayer host[:PORT]|join:HOST[:PORT]]
//          [--new-game [SCENARIO]] [--continue] [--scene NAME]
//          [--play FILE [--play-mouse inject|window]]
//          [--screenshots DIR [--every N]] [--gamepad [only]] [--version]
// (getopt_long reads them: "--option VALUE" or "--option=VALUE").
// With no option the game starts in the main menu's scene (the intro, then
// the menu).
// The exit status is 0 when the engine started and closed, the game's
// start-up ("Main.lua" and the first scene) went through, a played script
// went through to its end and any asked-for screenshot was written; 1
// otherwise (2 for bad options, a missing or empty data folder, an unusable
// documents folder or a bad script: one line says why). --help prints the
// usage and --version the game's version on standard output, exit 0.
#include <AL/alc.h>
#include <AL/alext.h>
#include <dirent.h>
#include <getopt.h>
#include <png.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cerrno>
#include <clocale>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Core/AssertionObserver.h"
#include "Core/CoreInit.h"
#include "Core/PlatformClock.h"
#include "Core/RandomSeed.h"
#include "Core/SimpleGUIDSeed.h"
#include "Core/GameConsole.h"
#include "Core/RTTIPropertyKinds.h"
#include "Engine/Framework/Game.h"
#include "Engine/Renderer/BrenilPresentRate.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Sound/SoundEngine.h"
#include "Engine/Graphics/PostprocessManager.h"
#include "Engine/Graphics/RenderingDeviceMetaliOS.h"
#include "Engine/Graphics/RenderingDeviceOpenGLESiOS.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/Framework/GameProbe.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Framework/ScriptActivity.h"
#include "Engine/Framework/ScriptErrorObserver.h"
#include "iPhone/AppDelegate.h"
#include "iPhone/EAGLView.h"
#include "iPhone/GameCenter.h"
#include "iPhone/GameThread.h"
#include "iPhone/GameThreadConfig.h"
#include "iPhone/GamepadDevice.h"
#include "iPhone/PlatformEnvironment.h"
#include "iPhone/BrenilAnalytics.h"
#include "iPhone/PushNotifications.h"
#include "iPhone/RatePrompt.h"
#include "Standin/AppDelegate_Linux.h"
#include "Standin/EAGLView_Standin.h"
#include "Standin/HostRunStatistics_Linux.h"
#include "Standin/LaunchView_Linux.h"
#include "Standin/LoopbackMatchTransport_Linux.h"
#include "Standin/EGLContext_Standin.h"
#include "Standin/Metal_Standin.h"
#include "Standin/ScreenRecorder_Standin.h"

// The game's delegate (gOstrakGameDelegate, built by the game before main).
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameStart.h"
#include "Ostrak/Flow/OstrakGameStates.h"

#include "Standin/SDLWindow_Linux.h"
#include "Standin/X11DisplayLoss_Linux.h"

#include <SDL.h>

// The game's configuration object and its thread, built before main and
// destroyed at exit (the thread first); the thread runs the game's delegate.
OstrakEngineConfig gOstrakEngineConfig;

namespace
{
// The game's thread on this host. With --gamepad the player holds a game
// controller the platform does not report (a played script's "stick"
// and "pad" lines feed it): once the engine has read the project's
// settings, game controllers are used whatever the project says, and the
// game takes gamepad and touch input, as on a device with a controller
// paired; with --gamepad only the gamepad alone (its input mode), as on a
// device played with the controller only.
class HostGameThread : public OstrakGameThread
{
public:
    enum GamepadUse
    {
        NO_GAMEPAD,
        GAMEPAD_AND_TOUCH,
        GAMEPAD_ONLY,
    };
    using OstrakGameThread::OstrakGameThread;
    void SetGamepad(GamepadUse gamepad) { Gamepad = gamepad; }
    // The drawing context is still being made when the thread starts: the
    // engine waits for it (and for its largest drawable, which the view's
    // size must fit) before it starts. Set before the thread starts.
    void SetPendingDevice(std::shared_future<unsigned> largest, unsigned width, unsigned height)
    {
        PendingDevice = std::move(largest);
        ViewWidth = width;
        ViewHeight = height;
    }
    // The view's size turned out larger than the pending device draws: the
    // engine did not start.
    bool IsSizeRefused() const { return SizeRefused.load(std::memory_order_acquire); }
    // The game asked the application to end (the main menu's Quit): this
    // host ends as when its window is closed.
    bool IsQuitRequested() const { return QuitRequested.load(std::memory_order_acquire); }

protected:
    void TickGame() override
    {
        OstrakGameThread::TickGame();
        if (gGame.IsQuitRequested())
            QuitRequested.store(true, std::memory_order_release);
    }
    bool InitEngine() override
    {
        if (PendingDevice.valid())
        {
            const unsigned largest = PendingDevice.get();
            if (largest != 0 && (ViewWidth > largest || ViewHeight > largest))
            {
                SizeRefused.store(true, std::memory_order_release);
                return false;
            }
        }
        if (!OstrakGameThread::InitEngine())
            return false;
        if (Gamepad == GAMEPAD_AND_TOUCH)
        {
            gProjectConfig.EnableController = true;
            gOstrakEngineConfig.InputMode = OstrakGameStateGame::INPUTMODE_GAMEPAD_AND_TOUCH;
            GameConsole::Print(0, 0, "Host: a game controller is held (gamepad and touch input)");
        }
        else if (Gamepad == GAMEPAD_ONLY)
        {
            gProjectConfig.EnableController = true;
            gOstrakEngineConfig.InputMode = INPUTMODE_GAMEPAD;
            GameConsole::Print(0, 0, "Host: a game controller is held (gamepad input only)");
        }
        return true;
    }

private:
    GamepadUse Gamepad = NO_GAMEPAD;  // set before the thread starts
    std::shared_future<unsigned> PendingDevice;
    unsigned ViewWidth = 0, ViewHeight = 0;
    std::atomic<bool> SizeRefused{false};
    std::atomic<bool> QuitRequested{false};
};

HostGameThread gOstrakGameThread(&gOstrakEngineConfig, &gOstrakGameDelegate);
}  // namespace

#ifndef OSTRAK_DEFAULT_DATA_DIR
#define OSTRAK_DEFAULT_DATA_DIR "SampleData/packed"
#endif
#ifndef OSTRAK_VERSION
#define OSTRAK_VERSION "0.1.0"
#endif
#ifndef OSTRAK_DEFAULT_DOCUMENTS_DIR
#define OSTRAK_DEFAULT_DOCUMENTS_DIR "OstrakDocuments"
#endif

// Leak checking (sanitizer builds): the D-Bus library that SDL's desktop
// integration loads keeps a connection cache for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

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
    std::string Language;  // empty: from the locale
    std::string Model;  // empty: this machine's architecture
    std::string OSVersion = "12.0";
    std::string Device = "auto";
    std::string Screenshot;
    bool Console = false;
    bool Headless = false;
    bool DrawUnseenFrames = false;  // --draw-unseen-frames
    std::string Events;
    std::string Play;
    bool PlayMouseByHand = false;  // --play-mouse window
    std::string ScreenshotDirectory;
    unsigned long ScreenshotEvery = 30;
    bool LimitGiven = false;  // --frames or --seconds
    std::string MessageLog;
    bool FakeGameCenter = false;
    std::string Config;  // --config: the host's online settings file
    int GameStart = 0;  // OstrakGameStart::Kind
    std::string Scene;  // empty: the project's start scene (the main menu)
    std::string Scenario;
    bool Uncapped = false;       // --uncapped
    int Clock = -1;              // --clock: 1 the game clock, 0 the wall clock, -1 not given
    std::string RecordAudio;     // --record-audio FILE.wav
    unsigned long PresentRate = 0;  // --fps N; 0: not given, the default cap
    bool ShowWalkMap = false;    // --show-walk-map
    int Gamepad = 0;             // --gamepad: 1 with touch, 2 only
    bool SkipIntro = false;      // --skip-intro
    std::vector<double> LaunchTaps;  // --launch-tap S: seconds into the launch
    double MeasureAfter = -1.0;  // --measure-after S; below 0: no measured window
    bool Multiplayer = false;    // --multiplayer
    bool Help = false;           // --help: the usage, and nothing else
    bool Version = false;        // --version: the game's version, and nothing else
    MultiplayerHostOption MultiplayerSession;
};

// The usage text: on standard output when asked for (--help), on standard
// error after a bad option.
void PrintUsage(FILE* out)
{
    std::fprintf(out,
                 "Usage: Ostrak [--frames N] [--seconds S] [--data DIR] [--documents DIR] [--size WxH] "
                 "[--language CODE] [--model ID] [--os-version X.Y] [--device auto|gles|metal|null] [--screenshot FILE] "
                 "[--console on|off] [--headless [--draw-unseen-frames]] [--events FILE] [--message-log FILE] [--game-center off|fake] "
                 "[--new-game [SCENARIO]] [--continue] [--scene NAME] [--play FILE [--play-mouse inject|window]] "
                 "[--screenshots DIR [--every N]] [--uncapped | --fps N] [--gamepad [only]] [--measure-after S] [--config FILE] "
                 "[--show-walk-map] [--skip-intro] [--launch-tap S] [--clock game|wall] [--record-audio FILE.wav] [--help] "
                 "[--version]\n"
                 "  Each value may also be given as --option=VALUE.\n"
                 "  --frames N      frames to run (default: in a window, until it is closed or the\n"
                 "                  game quits; without one, where nobody can close it, 300)\n"
                 "  --seconds S     run for S seconds instead of a number of frames\n"
                 "  --data DIR      the compiled data containers (default %s)\n"
                 "  --documents DIR where player data is written (default %s)\n"
                 "  --size WxH      drawable size (default 1280x720)\n"
                 "  --language CODE the system language code (default: from the locale, \"en\" for C)\n"
                 "  --model ID      the device model identifier (default: uname -m)\n"
                 "  --os-version V  the OS version passed to the game (default 12.0)\n"
                 "  --device NAME   gles: OpenGL ES into an offscreen view; metal: the Metal device\n"
                 "                  on its stand-in, drawn with OpenGL ES; null: no drawing;\n"
                 "                  auto (default): gles when EGL offers a context\n"
                 "  --screenshot F  write the last presented frame to the PNG file F (gles, metal)\n"
                 "  --console on    start the remote console connection (listens on 127.0.0.1 only)\n"
                 "  --headless      no window, even when an X display is there; without a window\n"
                 "                  only the frames written, captured or recorded are drawn\n"
                 "  --draw-unseen-frames  without a window, draw every frame all the same, as a\n"
                 "                  window would (frame-rate measurements)\n"
                 "  --events F      play the timed platform events of the script F\n"
                 "  --play F        play the script F (timed inputs, waits, named UI elements) and\n"
                 "                  run until it is through; --frames/--seconds then bound the run\n"
                 "  --play-mouse window  in a window, the script's mouse events are not injected:\n"
                 "                  each is asked for on standard output (\"Ostrak play: mouse press|\n"
                 "                  release|move X Y left|right|middle\", window pixels) and the\n"
                 "                  script goes on once the window has received it; when the\n"
                 "                  script is through (\"Ostrak play: through\") the game runs on\n"
                 "                  until the window closes, a signal or --frames/--seconds\n"
                 "  --screenshots D write every Nth presented frame to D/frame-NNNNNN.png (gles, metal)\n"
                 "  --every N       the N of --screenshots (default 30)\n"
                 "  --message-log F write every message posted to the game thread to F\n"
                 "  --game-center fake  a local Game Center stand-in that signs in at once\n"
                 "  --skip-intro    no splash images and no intro videos: the game starts at once\n"
                 "  --launch-tap S  a tap S seconds into the launch (splash images, intro videos);\n"
                 "                  up to 16 of them\n"
                 "  --multiplayer host[:PORT] | join:HOST[:PORT]  a multiplayer session over loopback UDP\n"
                 "  --new-game [S]  start a new game once the menu is entered (scenario S, else a\n"
                 "                  random one), as the menu's new-game button does\n"
                 "  --continue      continue the saved game once the menu is entered, as the\n"
                 "                  menu's survive button does\n"
                 "  --scene NAME    start in the scene NAME (letters, digits, '_') instead of the\n"
                 "                  main menu\n"
                 "  --uncapped      present frames as fast as they come (no 35 a second cap)\n"
                 "  --clock game|wall  the clock of a played run: game (the default with --play)\n"
                 "                  is the host's own, 1/35 s a frame whatever the machine does,\n"
                 "                  with the threads in lockstep at each frame's end, so a run\n"
                 "                  plays the same on any machine; wall is the machine's clock,\n"
                 "                  as a run without --play has it\n"
                 "  --record-audio F  on the game clock, write the run's sound (OpenAL Soft's\n"
                 "                  loopback device, 44100 Hz 16-bit stereo) to the WAV file F\n"
                 "  --fps N         present at most N frames a second (1 to 35, default 35): a run\n"
                 "                  that needs few frames draws less; waits counted in frames last\n"
                 "                  longer\n"
                 "  --gamepad [only] the player holds a game controller: controllers are used and the\n"
                 "                  game takes gamepad and touch input (a script's \"stick\" and \"pad\"\n"
                 "                  lines); with \"only\" the gamepad's input alone\n"
                 "  --measure-after S  from S seconds after the game first takes input to the end,\n"
                 "                  log the frames presented and drawn per second and each\n"
                 "                  thread's CPU per frame presented\n"
                 "  --config FILE   the online services' settings, \"Name = value\" lines over the\n"
                 "                  OSTRAK_* environment: AnalyticsServer, AnalyticsSuffix, PushServer,\n"
                 "                  PushKey, PushRegisterSuffix, PushRemoveSuffix, PushToken; without\n"
                 "                  a server nothing is sent\n"
                 "  --show-walk-map the debug display of walk-map paths and graphs (the engine\n"
                 "                  setting \"Render pathfinder debug\") on from the start\n"
                 "  --help          this text, on standard output\n"
                 "  --version       the game's version, on standard output\n",
                 OSTRAK_DEFAULT_DATA_DIR, OSTRAK_DEFAULT_DOCUMENTS_DIR);
}

// Decimal digits only: strtoul alone would take "-5" as a huge number.
bool ParseUnsigned(const char* text, unsigned long& out)
{
    if (!std::isdigit(static_cast<unsigned char>(text[0])))
        return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (errno || !end || *end || end == text)
        return false;
    out = value;
    return true;
}

// Seconds: a whole finite number from 0 to a day.
bool ParseSeconds(const char* text, double& out)
{
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (!end || *end || end == text || !(value >= 0.0 && value <= 86400.0))
        return false;
    out = value;
    return true;
}

// WxH, each from VIEW_SIDE_MIN to VIEW_SIDE_MAX (the device in use may allow
// less: checked once it exists).
bool ParseSize(const char* text, unsigned& width, unsigned& height)
{
    const char* x = std::strchr(text, 'x');
    if (!x)
        return false;
    const std::string first(text, x);
    unsigned long w = 0, h = 0;
    if (!ParseUnsigned(first.c_str(), w) || !ParseUnsigned(x + 1, h))
        return false;
    if (w < VIEW_SIDE_MIN || h < VIEW_SIDE_MIN || w > VIEW_SIDE_MAX || h > VIEW_SIDE_MAX)
        return false;
    width = static_cast<unsigned>(w);
    height = static_cast<unsigned>(h);
    return true;
}

// An option's text as it may be shown in a message: bytes outside printable
// ASCII as \xNN, cut after 200 characters.
std::string Printable(const char* text)
{
    std::string out;
    for (const char* c = text; *c && out.size() < 200; ++c)
    {
        const unsigned char byte = static_cast<unsigned char>(*c);
        if (byte >= 0x20 && byte < 0x7F)
        {
            out += static_cast<char>(byte);
            continue;
        }
        char escaped[8];
        std::snprintf(escaped, sizeof(escaped), "\\x%02X", byte);
        out += escaped;
    }
    return out;
}

// Files given by name (scripts, settings) are read whole: a folder opens as
// an empty file, and would be taken for one.
bool IsFolder(const char* path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// A scene name names a file of the "scenes" folder: letters, digits and
// underscores only, so that it can never leave that folder.
bool IsSceneName(const char* text)
{
    const size_t length = std::strlen(text);
    if (length == 0 || length > 63)
        return false;
    for (const char* c = text; *c; ++c)
        if (!std::isalnum(static_cast<unsigned char>(*c)) && *c != '_')
            return false;
    return true;
}

// The host's options, as getopt_long reads them ("--name value" or
// "--name=value"); the ids past the characters of short options.
enum HostOptionId
{
    OPTION_FRAMES = 256,
    OPTION_SECONDS,
    OPTION_DATA,
    OPTION_DOCUMENTS,
    OPTION_SIZE,
    OPTION_SCENE,
    OPTION_LANGUAGE,
    OPTION_MODEL,
    OPTION_DEVICE,
    OPTION_SCREENSHOT,
    OPTION_CONSOLE,
    OPTION_OS_VERSION,
    OPTION_EVENTS,
    OPTION_PLAY,
    OPTION_PLAY_MOUSE,
    OPTION_SCREENSHOTS,
    OPTION_EVERY,
    OPTION_FPS,
    OPTION_MEASURE_AFTER,
    OPTION_CONFIG,
    OPTION_MESSAGE_LOG,
    OPTION_MULTIPLAYER,
    OPTION_GAME_CENTER,
    OPTION_RECORD_AUDIO,
    OPTION_CLOCK,
    OPTION_LAUNCH_TAP,
    OPTION_HEADLESS,
    OPTION_DRAW_UNSEEN_FRAMES,
    OPTION_UNCAPPED,
    OPTION_SHOW_WALK_MAP,
    OPTION_SKIP_INTRO,
    OPTION_GAMEPAD,
    OPTION_NEW_GAME,
    OPTION_CONTINUE,
    OPTION_VERSION,
};

const option kHostOptions[] = {
    {"frames", required_argument, nullptr, OPTION_FRAMES},
    {"seconds", required_argument, nullptr, OPTION_SECONDS},
    {"data", required_argument, nullptr, OPTION_DATA},
    {"documents", required_argument, nullptr, OPTION_DOCUMENTS},
    {"size", required_argument, nullptr, OPTION_SIZE},
    {"scene", required_argument, nullptr, OPTION_SCENE},
    {"language", required_argument, nullptr, OPTION_LANGUAGE},
    {"model", required_argument, nullptr, OPTION_MODEL},
    {"device", required_argument, nullptr, OPTION_DEVICE},
    {"screenshot", required_argument, nullptr, OPTION_SCREENSHOT},
    {"console", required_argument, nullptr, OPTION_CONSOLE},
    {"os-version", required_argument, nullptr, OPTION_OS_VERSION},
    {"events", required_argument, nullptr, OPTION_EVENTS},
    {"play", required_argument, nullptr, OPTION_PLAY},
    {"play-mouse", required_argument, nullptr, OPTION_PLAY_MOUSE},
    {"screenshots", required_argument, nullptr, OPTION_SCREENSHOTS},
    {"every", required_argument, nullptr, OPTION_EVERY},
    {"fps", required_argument, nullptr, OPTION_FPS},
    {"measure-after", required_argument, nullptr, OPTION_MEASURE_AFTER},
    {"config", required_argument, nullptr, OPTION_CONFIG},
    {"message-log", required_argument, nullptr, OPTION_MESSAGE_LOG},
    {"multiplayer", required_argument, nullptr, OPTION_MULTIPLAYER},
    {"game-center", required_argument, nullptr, OPTION_GAME_CENTER},
    {"record-audio", required_argument, nullptr, OPTION_RECORD_AUDIO},
    {"clock", required_argument, nullptr, OPTION_CLOCK},
    {"launch-tap", required_argument, nullptr, OPTION_LAUNCH_TAP},
    {"headless", no_argument, nullptr, OPTION_HEADLESS},
    {"draw-unseen-frames", no_argument, nullptr, OPTION_DRAW_UNSEEN_FRAMES},
    {"uncapped", no_argument, nullptr, OPTION_UNCAPPED},
    {"show-walk-map", no_argument, nullptr, OPTION_SHOW_WALK_MAP},
    {"skip-intro", no_argument, nullptr, OPTION_SKIP_INTRO},
    // Their word may also follow as an argument of its own ("--gamepad only").
    {"gamepad", optional_argument, nullptr, OPTION_GAMEPAD},
    {"new-game", optional_argument, nullptr, OPTION_NEW_GAME},
    {"continue", no_argument, nullptr, OPTION_CONTINUE},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, OPTION_VERSION},
    {nullptr, 0, nullptr, 0},
};

bool IsOneOf(const char* value, const char* first, const char* second)
{
    return std::strcmp(value, first) == 0 || std::strcmp(value, second) == 0;
}

// The value of an option that takes one, checked; false when it is bad.
bool SetOptionValue(int id, const char* value, HostOptions& options)
{
    unsigned long number = 0;
    switch (id)
    {
    case OPTION_FRAMES:
        // The frame counter is 32 bits wide: a larger limit would never come.
        if (!ParseUnsigned(value, number) || number == 0 || number > 0xFFFFFFFFul)
            return false;
        options.Frames = number, options.LimitGiven = true;
        return true;
    case OPTION_SECONDS:
        if (!ParseSeconds(value, options.Seconds) || !(options.Seconds > 0.0))
            return false;
        options.LimitGiven = true;
        return true;
    case OPTION_DATA:
        options.DataDirectory = value;
        return *value != 0;
    case OPTION_DOCUMENTS:
        options.DocumentsDirectory = value;
        return *value != 0;
    case OPTION_SIZE:
        return ParseSize(value, options.Width, options.Height);
    case OPTION_SCENE:
        options.Scene = value;
        return IsSceneName(value);
    case OPTION_LANGUAGE:
        options.Language = value;
        return true;
    case OPTION_MODEL:
        options.Model = value;
        return *value != 0;
    case OPTION_DEVICE:
        options.Device = value;
        return IsOneOf(value, "auto", "gles") || IsOneOf(value, "metal", "null");
    case OPTION_SCREENSHOT:
        options.Screenshot = value;
        return *value != 0;
    case OPTION_CONSOLE:
        options.Console = std::strcmp(value, "on") == 0;
        return IsOneOf(value, "on", "off");
    case OPTION_OS_VERSION:
        options.OSVersion = value;
        return *value && std::strlen(value) < 32;
    case OPTION_EVENTS:
        options.Events = value;
        return *value && !IsFolder(value);
    case OPTION_PLAY:
        options.Play = value;
        return *value && !IsFolder(value);
    case OPTION_PLAY_MOUSE:
        options.PlayMouseByHand = std::strcmp(value, "window") == 0;
        return IsOneOf(value, "inject", "window");
    case OPTION_SCREENSHOTS:
        options.ScreenshotDirectory = value;
        return *value != 0;
    case OPTION_EVERY:
        if (!ParseUnsigned(value, number) || number == 0 || number > 1000000)
            return false;
        options.ScreenshotEvery = number;
        return true;
    case OPTION_FPS:
        if (!ParseUnsigned(value, number) || number == 0 || number > BrenilPresentRate::DEFAULT)
            return false;
        options.PresentRate = number;
        return true;
    case OPTION_MEASURE_AFTER:
        return ParseSeconds(value, options.MeasureAfter);
    case OPTION_RECORD_AUDIO:
        options.RecordAudio = value;
        return *value != 0;
    case OPTION_CLOCK:
        options.Clock = std::strcmp(value, "game") == 0 ? 1 : 0;
        return IsOneOf(value, "game", "wall");
    case OPTION_CONFIG:
        options.Config = value;
        return *value && !IsFolder(value);
    case OPTION_MESSAGE_LOG:
        options.MessageLog = value;
        return *value != 0;
    case OPTION_MULTIPLAYER:
        options.Multiplayer = true;
        return ParseMultiplayerHostOption(value, options.MultiplayerSession);
    case OPTION_GAME_CENTER:
        options.FakeGameCenter = std::strcmp(value, "fake") == 0;
        return IsOneOf(value, "off", "fake");
    default:
        return false;
    }
}

// The option getopt_long stopped at, as given: "--name" (without any
// "=value") or "-c".
std::string GivenOptionName(char** argv, int at)
{
    const std::string given = argv[at];
    const size_t equals = given.find('=');
    return given.compare(0, 2, "--") == 0 && equals != std::string::npos ? given.substr(0, equals) : given;
}

// False (after one line saying why) for options the host does not
// understand; true with Help or Version set for --help and --version.
bool ParseOptions(int argc, char** argv, HostOptions& options)
{
    // '+': the options end at the first word that is none (reported below);
    // ':': a missing value is told apart from an unknown option.
    opterr = 0;
    optind = 1;
    for (;;)
    {
        const int before = optind;
        int index = -1;
        const int id = getopt_long(argc, argv, "+:h", kHostOptions, &index);
        if (id == -1)
            break;
        // The options end at the first word that is none: the option's word
        // is the one getopt_long started at.
        const std::string given = Printable(GivenOptionName(argv, before).c_str());
        switch (id)
        {
        case 'h':
            options.Help = true;
            return true;
        case OPTION_VERSION:
            options.Version = true;
            return true;
        case '?':
            if (optopt >= 256)
                std::fprintf(stderr, "%s takes no value\n", given.c_str());
            else if (optopt)
                std::fprintf(stderr, "Unknown option -%c\n", std::isprint(optopt) ? optopt : '?');
            else
                std::fprintf(stderr, "Unknown option %s\n", given.c_str());
            return false;
        case ':':
            std::fprintf(stderr, "Missing value of %s\n", given.c_str());
            return false;
        case OPTION_HEADLESS:
            options.Headless = true;
            break;
        case OPTION_DRAW_UNSEEN_FRAMES:
            options.DrawUnseenFrames = true;
            break;
        case OPTION_UNCAPPED:
            options.Uncapped = true;
            break;
        case OPTION_SHOW_WALK_MAP:
            options.ShowWalkMap = true;
            break;
        case OPTION_SKIP_INTRO:
            options.SkipIntro = true;
            break;
        case OPTION_GAMEPAD:
        {
            const char* word = optarg;
            if (!word && optind < argc && std::strcmp(argv[optind], "only") == 0)
                word = argv[optind++];
            if (word && std::strcmp(word, "only") != 0)
            {
                std::fprintf(stderr, "Bad value of --gamepad: %s (only)\n", Printable(word).c_str());
                return false;
            }
            options.Gamepad = word ? 2 : 1;
            break;
        }
        case OPTION_NEW_GAME:
        {
            const char* scenario = optarg;
            if (!scenario && optind < argc && std::strncmp(argv[optind], "--", 2) != 0)
                scenario = argv[optind++];
            // A scenario name only ever names a record; it is bounded and
            // looked up, never used as a path or command.
            if (scenario && (std::strlen(scenario) > 255 || !*scenario))
            {
                std::fprintf(stderr, "Bad scenario name\n");
                return false;
            }
            options.GameStart = OstrakGameStart::NEW_GAME;
            options.Scenario = scenario ? scenario : "";
            break;
        }
        case OPTION_CONTINUE:
            options.GameStart = OstrakGameStart::CONTINUE;
            options.Scenario.clear();
            break;
        case OPTION_LAUNCH_TAP:
        {
            char* end = nullptr;
            const double seconds = std::strtod(optarg, &end);
            if (!end || *end || end == optarg || !(seconds >= 0.0 && seconds < 3600.0) ||
                options.LaunchTaps.size() >= 16)
            {
                std::fprintf(stderr, "--launch-tap takes seconds (0 to 3600), at most 16 times\n");
                return false;
            }
            options.LaunchTaps.push_back(seconds);
            break;
        }
        default:
            if (!SetOptionValue(id, optarg, options))
            {
                char hint[64] = "";
                if (id == OPTION_SIZE)
                    std::snprintf(hint, sizeof(hint), " (WxH, each from %u to %u)", VIEW_SIDE_MIN, VIEW_SIDE_MAX);
                else if (*optarg && IsFolder(optarg))
                    std::snprintf(hint, sizeof(hint), " (a folder, not a file)");
                // The option's whole name, also when it was given shortened.
                std::fprintf(stderr, "Bad value of %s%s: %s%s\n", index >= 0 ? "--" : "",
                             index >= 0 ? kHostOptions[index].name : given.c_str(), Printable(optarg).c_str(), hint);
                return false;
            }
            break;
        }
    }
    if (optind < argc)
    {
        std::fprintf(stderr, "Unknown option %s\n", Printable(argv[optind]).c_str());
        return false;
    }
    if (!options.Events.empty() && !options.Play.empty())
    {
        std::fprintf(stderr, "--events and --play each play a script: give one\n");
        return false;
    }
    if (options.Uncapped && options.PresentRate != 0)
    {
        std::fprintf(stderr, "--uncapped and --fps each set the frame cap: give one\n");
        return false;
    }
    if (!options.RecordAudio.empty() && (options.Play.empty() || options.Clock == 0))
    {
        std::fprintf(stderr, "--record-audio needs --play on the game clock\n");
        return false;
    }
    if (options.Clock == 1 && options.Play.empty())
    {
        std::fprintf(stderr, "--clock game needs --play\n");
        return false;
    }
    if (options.PlayMouseByHand && (options.Play.empty() || options.Headless))
    {
        std::fprintf(stderr, "--play-mouse window needs --play and a window\n");
        return false;
    }
    return true;
}

// The running game answers a played script's questions through the probe.
class HostProbe : public PlatformEventPlayer::Probe
{
public:
    uint32_t Ask(uint32_t kind, const std::string& name) override
    {
        return GameProbe::Ask(kind == GameProbe::STATE ? GameProbe::STATE : GameProbe::ELEMENT, name.c_str());
    }
    bool GetAnswer(uint32_t serial, bool& found, bool& known, float& x, float& y) override
    {
        return GameProbe::GetAnswer(serial, found, known, x, y);
    }
    uint32_t AskPoint(float x, float y) override { return GameProbe::AskPoint(x, y); }
    bool GetPointAnswer(uint32_t serial, bool& onButton, std::string& name) override
    {
        char text[GameProbe::MAX_NAME_LENGTH + 1];
        if (!GameProbe::GetPointAnswer(serial, onButton, text, sizeof(text)))
            return false;
        name = text;
        return true;
    }
};

// --screenshots: the render thread writes every Nth presented frame, and
// reads back only the frames it writes (unless --screenshot wants them all).
// Each frame written is logged ("Ostrak: frame N written") through the game's
// log, in line with the game's own messages, so that the log tells which of
// the game's steps a frame shows.
struct FrameWriter
{
    std::string Directory;
    uint32_t Every = 30;
    bool CaptureAll = false;
    // The OpenGL ES device's frames: beside a written frame whose outline
    // pass drew, the screen tiles that pass drew over.
    bool OutlineTiles = false;
    uint32_t Presented = 0;
    uint32_t Failed = 0;
    // Set once a played run on the game clock has played its last frame in
    // lockstep: the frames the close presents come at the machine's pace, as
    // many as it draws, and are not written.
    std::atomic<bool> Closed{false};
    // Set when --screenshot's last frame may come next: every frame is read
    // back from then on.
    std::atomic<bool> CaptureToEnd{false};
    // On the game clock, from the game's first pass in lockstep on, a
    // frame's line waits for the main thread to log it between the game's
    // passes: frames presented in the middle of a pass (the loading
    // screen's, while a scene loads) would otherwise stand among the game's
    // lines wherever the render thread got to them. (The start, up to the
    // first pass, is not in lockstep: its frames are logged as presented.)
    std::atomic<bool> Deferred{false};
    std::mutex PendingLock;
    std::vector<uint32_t> Pending;

    void LogWritten(uint32_t frame)
    {
        if (!Deferred.load(std::memory_order_acquire))
        {
            GameConsole::Print(1, 4, "Ostrak: frame %u written", frame);
            return;
        }
        std::lock_guard<std::mutex> lock(PendingLock);
        Pending.push_back(frame);
    }
    // Main thread, between the game's passes.
    void LogPending()
    {
        std::vector<uint32_t> frames;
        {
            std::lock_guard<std::mutex> lock(PendingLock);
            frames.swap(Pending);
        }
        for (uint32_t frame : frames)
            GameConsole::Print(1, 4, "Ostrak: frame %u written", frame);
    }
};

// Render thread, after the frame's postprocess: when its outline pass drew,
// "frame-NNNNNN.outline-tiles" beside the frame holds the tiles it drew
// over (every pixel of them, where it added the outlines' light),
// a line of the screen's 40 columns for each of its 24 rows, the top row
// first: '#' for a tile it drew over, '.' for one it left alone. A frame
// without outlines has no file. (The frame checks that compare the two
// devices allow the Metal device's missing outlines there only.)
void WriteOutlineTiles(const FrameWriter& writer)
{
    const PostprocessManagerOutlines& outlines = gPostprocessManager;
    if (!outlines.LastOutlineDrawCount)
        return;
    char path[4200];
    std::snprintf(path, sizeof(path), "%s/frame-%06u.outline-tiles", writer.Directory.c_str(), writer.Presented);
    FILE* file = std::fopen(path, "w");
    if (!file)
        return;
    // Row 0 of the tiles is the bottom of the screen (clip y -1).
    for (uint32_t row = PostprocessManagerOutlines::TILE_ROWS; row-- > 0;)
    {
        // The pass's quad over a run of marked tiles takes in the tile after
        // the run as well.
        const uint8_t* marked = outlines.OutlineTiles[row];
        char line[PostprocessManagerOutlines::TILE_COLUMNS + 2];
        for (uint32_t column = 0; column < PostprocessManagerOutlines::TILE_COLUMNS; ++column)
            line[column] = marked[column] || (column > 0 && marked[column - 1]) ? '#' : '.';
        line[PostprocessManagerOutlines::TILE_COLUMNS] = '\n';
        line[PostprocessManagerOutlines::TILE_COLUMNS + 1] = 0;
        std::fputs(line, file);
    }
    std::fclose(file);
}

void WriteEveryNthFrame(uint32_t framebuffer, uint32_t width, uint32_t height, void* user)
{
    (void)framebuffer, (void)width, (void)height;
    FrameWriter& writer = *static_cast<FrameWriter*>(user);
    ++writer.Presented;
    if (writer.Closed.load(std::memory_order_acquire))
        return;
    if (writer.Presented % writer.Every == 0)
    {
        char path[4200];
        std::snprintf(path, sizeof(path), "%s/frame-%06u.png", writer.Directory.c_str(), writer.Presented);
        if (!EAGLViewStandin::WriteLastFramePng(path))
            ++writer.Failed;
        else
        {
            if (writer.OutlineTiles)
                WriteOutlineTiles(writer);
            writer.LogWritten(writer.Presented);
        }
    }
    if (!writer.CaptureAll)
        EAGLViewStandin::SetFrameCaptureEnabled(writer.CaptureToEnd.load(std::memory_order_acquire) ||
                                                (writer.Presented + 1) % writer.Every == 0);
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

// Set by the signal handlers, read by the main loop.
volatile sig_atomic_t gCloseSignal = 0;
volatile sig_atomic_t gMemoryWarningSignal = 0;

void OnCloseSignal(int) { gCloseSignal = 1; }
void OnMemoryWarningSignal(int) { gMemoryWarningSignal = 1; }

void InstallSignalHandlers()
{
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    sigemptyset(&action.sa_mask);
    action.sa_handler = OnCloseSignal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    action.sa_handler = OnMemoryWarningSignal;
    sigaction(SIGUSR1, &action, nullptr);
}

// Scripts are the game's own and run without a time bound, so one that never
// returns holds the game thread, and a close that waits for that thread
// would wait for ever. The deadline ends the process without the game thread
// once the run is to end (a close signal, the window's close, the run's
// limit) and the game's thread has been inside one script call, taking no
// message and finishing no frame, for a second: at once when it was held
// that long already, so a held run ends within a second of its end. Once
// the run ends (a close signal, the main loop's end), a thread that answers
// is closing (the game saves on its pause), and one outside any script
// (still starting the game, or in a long frame on a loaded machine) is busy:
// either has half a minute to finish. Profiles are written beside their
// files and renamed over them, so those already written stay whole.
class CloseDeadline
{
public:
    static constexpr double ANSWER_SECONDS = 1.0;
    static constexpr double CLOSE_SECONDS = 30.0;
    // A frame limit's time passes on a slow machine too: there a thread
    // must have been held longer than any script call of the game takes.
    static constexpr double FRAME_LIMIT_HELD_SECONDS = 5.0;

    explicit CloseDeadline(const GameThread& thread) : Thread(thread) {}
    ~CloseDeadline() { Stop(); }

    void Start() { Watcher = std::thread([this]() { Watch(); }); }
    // The moment the run's own limit ends it (--seconds), or 0 for none.
    void SetRunEnd(double moment) { RunEnd.store(moment, std::memory_order_release); }
    // --frames: frames stop while a script holds the game thread, so the
    // limit would never come; from the moment its frames would have been
    // shown at the frame cap, a thread held by a script for
    // FRAME_LIMIT_HELD_SECONDS ends the run as the --seconds limit does. 0
    // for none.
    void SetFrameRunEnd(double moment) { FrameRunEnd.store(moment, std::memory_order_release); }
    // The run is to end now (the main thread leaves its loop).
    void Arm() { SetMoment(Seconds()); }
    // The game thread has closed: the process ends by itself.
    void Stop()
    {
        {
            std::lock_guard<std::mutex> lock(Mutex);
            Stopping = true;
        }
        Wake.notify_all();
        if (Watcher.joinable())
            Watcher.join();
    }

private:
    void SetMoment(double moment)
    {
        double none = 0.0;
        Moment.compare_exchange_strong(none, moment, std::memory_order_acq_rel);
    }

    // How long the game thread has been held: inside one script call, with
    // neither a message taken nor a frame finished, up to now (0 when it is
    // not). Before its first frame the thread starts the engine and the
    // first scene in one long step that runs many script calls: only one
    // call that lasts (a loop in the main script's or a scene script's
    // chunk) holds it there.
    double GetHeldSeconds(double now)
    {
        const uint32_t taken = Thread.GetMessagesTaken(), frames = Thread.GetFrameCount();
        const uint32_t calls = ScriptActivity::GetCallsBegun();
        if (!ScriptActivity::IsRunning() || calls != LastCalls || taken != LastTaken || frames != LastFrames)
        {
            LastTaken = taken, LastFrames = frames, LastCalls = calls;
            LastProgress = now;
        }
        return now - LastProgress;
    }

    void Watch()
    {
        std::unique_lock<std::mutex> lock(Mutex);
        LastProgress = Seconds();
        while (!Wake.wait_for(lock, std::chrono::milliseconds(20), [this]() { return Stopping; }))
        {
            const double now = Seconds();
            const double heldSeconds = GetHeldSeconds(now);
            const bool held = heldSeconds >= ANSWER_SECONDS;
            const double runEnd = RunEnd.load(std::memory_order_acquire);
            const double frameRunEnd = FrameRunEnd.load(std::memory_order_acquire);
            // The run's limit ends a held thread only: a busy one goes on
            // until the main loop ends the run (Arm), which waits for the
            // events still due, so that a loaded machine's slow start is
            // not cut short by a limit that came during it.
            if (gCloseSignal || (runEnd > 0.0 && now >= runEnd && held) ||
                (frameRunEnd > 0.0 && now >= frameRunEnd && heldSeconds >= FRAME_LIMIT_HELD_SECONDS))
                SetMoment(now);
            const double moment = Moment.load(std::memory_order_acquire);
            // A thread held since before the run was to end ends it at once;
            // one that moves on (it takes the close, or finishes a frame) is
            // given the close's time.
            if (moment == 0.0 || (!held && now - moment < CLOSE_SECONDS))
                continue;
            // Only async-safe steps from here: the game thread may hold any lock.
            static const char kHeld[] =
                "Ostrak: the game thread did not answer the close (held by a script?); the process ends without it\n";
            static const char kSlow[] =
                "Ostrak: the game thread did not finish its start or close; the process ends without it\n";
            const char* text = held ? kHeld : kSlow;
            const size_t length = held ? sizeof(kHeld) - 1 : sizeof(kSlow) - 1;
            ssize_t written = write(STDERR_FILENO, text, length);
            (void)written;
            _exit(1);
        }
    }

    const GameThread& Thread;
    std::thread Watcher;
    std::mutex Mutex;
    std::condition_variable Wake;
    bool Stopping = false;
    std::atomic<double> RunEnd{0.0};
    std::atomic<double> FrameRunEnd{0.0};
    // The watcher's own: the game thread's counts when they last moved.
    uint32_t LastTaken = 0;
    uint32_t LastFrames = 0;
    uint32_t LastCalls = 0;
    double LastProgress = 0.0;
    std::atomic<double> Moment{0.0};
};

// The SDL window of a windowed run: events and, before the game runs, the
// launch's view (splash images, intro videos) put into it without GL.
struct HostWindow
{
    SDL_Window* Window = nullptr;

    bool Open(unsigned width, unsigned height)
    {
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        // The window is an X11 one (EGL draws into it): a display SDL cannot
        // open is said as such, not met with another video driver's window
        // (SDL's offscreen one) that has no X11 window. SDL_VIDEODRIVER in
        // the environment still chooses.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        {
            const char* display = std::getenv("DISPLAY");
            std::fprintf(stderr, "Ostrak: no window on the X display %s (%s); running headless\n",
                         display ? display : "", SDL_GetError());
            return false;
        }
        Window = SDL_CreateWindow("Ostrak", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, static_cast<int>(width),
                                  static_cast<int>(height), SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
        const unsigned long x11Window = GetX11WindowOf(Window);
        if (!x11Window)
        {
            std::fprintf(stderr, "Ostrak: no X11 window (%s); running headless\n", SDL_GetError());
            Close();
            return false;
        }
        EGLContextStandin::SetNativeWindow(nullptr, x11Window);
        X11DisplayLoss::Watch();
        SetPlainX11WindowName(Window, "Ostrak");
        return true;
    }

    void Close()
    {
        if (Window)
            SDL_DestroyWindow(Window);
        Window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Puts the launch's view (RGBA rows of its size) into the window, through
    // X: an SDL window surface would keep the window from EGL afterwards.
    void DrawView(const std::vector<uint8_t>& pixels, unsigned width, unsigned height)
    {
        if (Window && pixels.size() >= size_t(width) * height * 4)
            PutPixelsIntoX11Window(Window, pixels.data(), width, height);
    }
};

// SDL's events as the delegate sees them; false for events it ignores.
bool TranslateEvent(const SDL_Event& e, PlatformEvent& out)
{
    switch (e.type)
    {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID)
            return false;
        if (e.button.button == SDL_BUTTON_LEFT)
            out.Touch = LEMB_LEFT;
        else if (e.button.button == SDL_BUTTON_RIGHT)
            out.Touch = LEMB_RIGHT;
        else if (e.button.button == SDL_BUTTON_MIDDLE)
            out.Touch = LEMB_MIDDLE;
        else
            return false;
        out.Type = e.type == SDL_MOUSEBUTTONDOWN ? PlatformEvent::MOUSE_DOWN : PlatformEvent::MOUSE_UP;
        out.X = static_cast<float>(e.button.x);
        out.Y = static_cast<float>(e.button.y);
        return true;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID)
            return false;
        out.Type = e.motion.state ? PlatformEvent::MOUSE_MOVE : PlatformEvent::POINTER_MOVE;
        out.X = static_cast<float>(e.motion.x);
        out.Y = static_cast<float>(e.motion.y);
        return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        out.Type = e.type == SDL_FINGERDOWN     ? PlatformEvent::FINGER_DOWN
                   : e.type == SDL_FINGERMOTION ? PlatformEvent::FINGER_MOVE
                                                : PlatformEvent::FINGER_UP;
        out.Touch = static_cast<uint64_t>(e.tfinger.fingerId);
        out.X = e.tfinger.x;
        out.Y = e.tfinger.y;
        return true;
    case SDL_KEYDOWN:
        if (e.key.repeat || e.key.keysym.sym != SDLK_ESCAPE)
            return false;
        out.Type = PlatformEvent::BACK;
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
        if (e.cbutton.button != SDL_CONTROLLER_BUTTON_A)
            return false;
        out.Type = PlatformEvent::CONTROLLER_A;
        return true;
    case SDL_TEXTINPUT:
        out.Type = PlatformEvent::TEXT;
        out.Text.assign(e.text.text, strnlen(e.text.text, sizeof(e.text.text)));
        return true;
    case SDL_QUIT:
        out.Type = PlatformEvent::CLOSE;
        return true;
    case SDL_WINDOWEVENT:
        switch (e.window.event)
        {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            out.Type = PlatformEvent::FOCUS_LOST;
            return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            out.Type = PlatformEvent::FOCUS_GAINED;
            return true;
        case SDL_WINDOWEVENT_MINIMIZED:
            out.Type = PlatformEvent::MINIMISED;
            return true;
        case SDL_WINDOWEVENT_HIDDEN:
            out.Type = PlatformEvent::WINDOW_HIDDEN;
            return true;
        case SDL_WINDOWEVENT_RESTORED:
            out.Type = PlatformEvent::RESTORED;
            return true;
        case SDL_WINDOWEVENT_SHOWN:
            out.Type = PlatformEvent::WINDOW_SHOWN;
            return true;
        case SDL_WINDOWEVENT_EXPOSED:
            out.Type = PlatformEvent::WINDOW_EXPOSED;
            return true;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (e.window.data1 <= 0 || e.window.data2 <= 0)
                return false;
            out.Type = PlatformEvent::RESIZED;
            out.Width = static_cast<uint32_t>(e.window.data1);
            out.Height = static_cast<uint32_t>(e.window.data2);
            return true;
        case SDL_WINDOWEVENT_CLOSE:
            out.Type = PlatformEvent::CLOSE;
            return true;
        default:
            return false;
        }
    default:
        return false;
    }
}
// --play-mouse window: the script's mouse events are carried out by someone
// outside (a test driving the X server) and awaited as they come back from
// the window, so they take the real path from the X server through SDL.
bool IsMouseEvent(const PlatformEvent& event)
{
    return event.Type == PlatformEvent::MOUSE_DOWN || event.Type == PlatformEvent::MOUSE_UP ||
           event.Type == PlatformEvent::MOUSE_MOVE;
}

const char* GetButtonName(uint64_t touch)
{
    return touch == LEMB_RIGHT ? "right" : touch == LEMB_MIDDLE ? "middle" : "left";
}

void AskForMouseEvent(const PlatformEvent& event)
{
    const char* kind = event.Type == PlatformEvent::MOUSE_DOWN ? "press"
                       : event.Type == PlatformEvent::MOUSE_UP ? "release"
                                                               : "move";
    std::printf("Ostrak play: mouse %s %ld %ld %s\n", kind, std::lround(event.X), std::lround(event.Y),
                GetButtonName(event.Touch));
    std::fflush(stdout);
}

// The window's event is the one asked for: the same kind and button (a move
// holds whatever buttons are down).
bool IsAskedMouseEvent(const PlatformEvent& asked, const PlatformEvent& got)
{
    return got.Type == asked.Type && (got.Type == PlatformEvent::MOUSE_MOVE || got.Touch == asked.Touch);
}

// ... and it came where it was asked for (the X server has whole pixels).
bool IsAtAskedPlace(const PlatformEvent& asked, const PlatformEvent& got)
{
    return std::fabs(got.X - std::round(asked.X)) <= 1.5f && std::fabs(got.Y - std::round(asked.Y)) <= 1.5f;
}
// The sound of a played run on the game clock: OpenAL Soft's loopback
// device, rendered by the sound thread at each frame's end, one frame of
// sound (1260 sample frames at 44100 Hz, 1/35 s) a frame; with
// --record-audio the samples go to a WAV file (16-bit stereo PCM), as the
// player would hear them (silence for the frames the game spends paused in
// the background).
class LoopbackSound
{
public:
    static constexpr ALCint RATE = 44100;
    static constexpr ALCint SAMPLES_PER_FRAME = RATE / 35;

    // Before the engine starts: the sound engine opens the loopback device
    // and renders through it. False when OpenAL has no loopback device.
    static bool Install(const std::string& wavePath)
    {
        Open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        Render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (!Open || !Render)
            return false;
        if (!wavePath.empty())
        {
            File = std::fopen(wavePath.c_str(), "wb");
            if (!File)
                return false;
            WriteHeader();
        }
        gSoundEngine.SetDeviceOpener(OpenDevice);
        gSoundEngine.SetFrameRenderer(RenderFrame);
        // A gameplay recording takes the same mixed sound.
        ScreenRecorderStandin::SetMixedSoundSource(RATE, 2);
        return true;
    }
    // After the engine closed: the WAV file's sizes, and the file closed.
    // False when a write failed.
    static bool Finish()
    {
        if (!File)
            return true;
        WriteHeader();
        const bool ok = !Failed && std::fflush(File) == 0;
        std::fclose(File);
        File = nullptr;
        return ok;
    }
    static uint64_t GetFramesWritten() { return Frames; }
    // Main thread, while the game is held in the background (the sound
    // thread renders nothing then): a frame of the silence the player hears.
    static void WriteSilentFrame()
    {
        static const int16_t silence[SAMPLES_PER_FRAME * 2] = {};
        ScreenRecorderStandin::SubmitMixedSound(silence, SAMPLES_PER_FRAME);
        if (!File)
            return;
        if (std::fwrite(silence, sizeof(silence), 1, File) != 1)
            Failed = true;
        Frames += SAMPLES_PER_FRAME;
    }

private:
    static ALCdevice* OpenDevice(const ALCint** contextAttributes)
    {
        static const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                            ALC_SHORT_SOFT, ALC_FREQUENCY, RATE, 0};
        *contextAttributes = attributes;
        return Open(nullptr);
    }
    // Sound thread.
    static void RenderFrame(ALCdevice* device)
    {
        int16_t samples[SAMPLES_PER_FRAME * 2];
        Render(device, samples, SAMPLES_PER_FRAME);
        ScreenRecorderStandin::SubmitMixedSound(samples, SAMPLES_PER_FRAME);
        if (!File)
            return;
        // The file is little-endian, as this host is.
        if (std::fwrite(samples, sizeof(samples), 1, File) != 1)
            Failed = true;
        Frames += SAMPLES_PER_FRAME;
    }
    static void WriteHeader()
    {
        const uint64_t bytes64 = Frames * 4;
        const uint32_t data = bytes64 > 0xFFFFFFF0u ? 0xFFFFFFF0u : static_cast<uint32_t>(bytes64);
        uint8_t header[44];
        auto put32 = [&](int at, uint32_t v) { std::memcpy(header + at, &v, 4); };
        auto put16 = [&](int at, uint16_t v) { std::memcpy(header + at, &v, 2); };
        std::memcpy(header, "RIFF", 4);
        put32(4, 36 + data);
        std::memcpy(header + 8, "WAVEfmt ", 8);
        put32(16, 16);
        put16(20, 1);  // PCM
        put16(22, 2);
        put32(24, RATE);
        put32(28, RATE * 4);
        put16(32, 4);
        put16(34, 16);
        std::memcpy(header + 36, "data", 4);
        put32(40, data);
        const long at = std::ftell(File);
        std::fseek(File, 0, SEEK_SET);
        if (std::fwrite(header, sizeof(header), 1, File) != 1)
            Failed = true;
        if (at > 44)
            std::fseek(File, at, SEEK_SET);
    }

    static inline LPALCLOOPBACKOPENDEVICESOFT Open = nullptr;
    static inline LPALCRENDERSAMPLESSOFT Render = nullptr;
    static inline FILE* File = nullptr;
    static inline bool Failed = false;
    static inline uint64_t Frames = 0;
};

// The host's game clock: it holds the engine's absolute clock and moves it by
// exactly one frame of the present cap (1/35 s) for each frame the game has
// run, whatever the frames took on the machine.
class GameClock
{
public:
    static constexpr int64_t START = 1000000000LL;  // one second, in absolute ticks (nanoseconds)
    static constexpr int64_t FRAMES_PER_SECOND = 35;

    void Hold() { PlatformHoldGameClock(START); }
    void Release() { PlatformReleaseGameClock(); }
    // Moves the clock on by the game's frames run since the last call
    // (`frames`: the game thread's count).
    void Advance(uint32_t frames)
    {
        if (frames > GameFrames)
            MoveTo(Frames + (frames - GameFrames));
        GameFrames = frames;
    }
    // One frame's time while the game runs none (it is paused in the
    // background): the script's seconds go on.
    void AdvanceIdle()
    {
        MoveTo(Frames + 1);
        ++IdleFrames;
    }
    // Seconds of the clock since its start.
    double GetSeconds() const { return static_cast<double>(TicksAt(Frames)) * 1e-9; }
    // The frames it went on by while the game ran none.
    uint64_t GetIdleFrames() const { return IdleFrames; }

private:
    static int64_t TicksAt(uint64_t frames) { return static_cast<int64_t>(frames) * 1000000000LL / FRAMES_PER_SECOND; }
    void MoveTo(uint64_t frames)
    {
        PlatformAdvanceGameClock(TicksAt(frames) - TicksAt(Frames));
        Frames = frames;
    }
    uint64_t Frames = 0;      // frames of the clock, the game's and the idle ones
    uint32_t GameFrames = 0;  // the game thread's count at the last call
    uint64_t IdleFrames = 0;
};

// On the machine's clock, the frames the game would have run at the frame
// cap while the main thread held it (in the background, or covered): they
// count toward --frames, or a game minimised for good would outlive the run.
class HeldFrames
{
public:
    explicit HeldFrames(double rate) : Rate(rate) {}
    // Main thread, every pass of its loop: whether the game is held now.
    void Update(bool held, double now)
    {
        if (held && Since < 0.0)
            Since = now;
        else if (!held && Since >= 0.0)
        {
            Before += now - Since;
            Since = -1.0;
        }
        Now = now;
    }
    uint64_t Get() const { return static_cast<uint64_t>((Before + (Since >= 0.0 ? Now - Since : 0.0)) * Rate); }

private:
    double Rate;
    double Before = 0.0;  // seconds held before the current hold
    double Since = -1.0;  // the current hold's start, or -1
    double Now = 0.0;
};

// The documents folder exists (or is made now) as a folder the player's
// data can be written into: a file there, or a folder not writable, would
// lose every save of the run.
bool IsWritableFolder(const std::string& path)
{
    if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
    {
        std::fprintf(stderr, "Cannot create the documents folder %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    struct stat status;
    if (stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
    {
        std::fprintf(stderr, "The documents folder %s is not a folder\n", path.c_str());
        return false;
    }
    if (access(path.c_str(), W_OK | X_OK) != 0)
    {
        std::fprintf(stderr, "The documents folder %s is not writable: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

// The data folder is there and holds data containers: a mistyped --data
// would start an engine with nothing to mount, and say so once per
// container in a long log.
bool HoldsDataContainers(const std::string& path)
{
    struct stat status;
    if (stat(path.c_str(), &status) != 0)
    {
        std::fprintf(stderr, "The data folder %s cannot be read: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    if (!S_ISDIR(status.st_mode))
    {
        std::fprintf(stderr, "The data folder %s is not a folder\n", path.c_str());
        return false;
    }
    DIR* folder = opendir(path.c_str());
    bool found = false;
    while (dirent* entry = folder ? readdir(folder) : nullptr)
    {
        const size_t length = std::strlen(entry->d_name);
        found = found || (length > 4 && std::strcmp(entry->d_name + length - 4, ".dat") == 0);
    }
    if (folder)
        closedir(folder);
    if (!found)
        std::fprintf(stderr, "The data folder %s holds no data containers (.dat files)\n", path.c_str());
    return found;
}

// The view size fits the drawing context's largest framebuffer (a larger
// one could not be drawn into at all); 0 is no limit known.
bool FitsTheDevice(const HostOptions& options, unsigned largest)
{
    if (largest == 0 || (options.Width <= largest && options.Height <= largest))
        return true;
    std::fprintf(stderr, "--size %ux%u is larger than the %s device draws (at most %ux%u)\n", options.Width,
                 options.Height, options.Device.c_str(), largest, largest);
    return false;
}

// --new-game SCENARIO names a scenario the data does not hold: the game
// refused it, and the run ends.
bool IsGameStartRefused(const HostOptions& options)
{
    if (options.GameStart != OstrakGameStart::NEW_GAME || options.Scenario.empty())
        return false;
    const std::string refusal = OstrakGameStart::GetRefusal();
    if (refusal.empty())
        return false;
    std::fprintf(stderr, "Ostrak: --new-game refused: %s\n", refusal.c_str());
    return true;
}

// Ends the process before anything of the game has run (a refused option,
// --help): the engine's objects built before main log as they are
// destroyed, and would stand after the one line that says why.
[[noreturn]] void EndBeforeTheGame(int status)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

// Failed assertions of the run: a run that trips one ends with exit status 1
// (after its closing lines), however it went otherwise.
std::atomic<uint32_t> gFailedAssertions{0};

void CountFailedAssertion(const char*, const char*, int) { gFailedAssertions.fetch_add(1); }

// A script error stands out of the log at once, with where it happened.
void WriteScriptError(const char* name, const char* message)
{
    char line[1024];
    const int length = std::snprintf(line, sizeof(line), "Ostrak: script error in '%s': %s", name, message);
    if (length > 0)
        GameConsole::WriteStandardErrorLine(line, std::min(static_cast<size_t>(length), sizeof(line) - 1));
}
}  // namespace

int main(int argc, char** argv)
{
    SetAssertionObserver(&CountFailedAssertion);
    SetScriptErrorObserver(&WriteScriptError);
    HostOptions options;
    if (!ParseOptions(argc, argv, options))
    {
        std::fprintf(stderr, "Try 'Ostrak --help' for the options.\n");
        EndBeforeTheGame(2);
    }
    // Landscape only: a portrait size is turned into the landscape drawable.
    MainViewController::GetLandscapeSize(options.Width, options.Height);
    if (options.Help)
    {
        PrintUsage(stdout);
        EndBeforeTheGame(0);
    }
    if (options.Version)
    {
        std::printf("Ostrak %s\n", OSTRAK_VERSION);
        EndBeforeTheGame(0);
    }
    std::setlocale(LC_ALL, "");
    const std::string dataDirectory = Absolute(options.DataDirectory);
    const std::string documentsDirectory = Absolute(options.DocumentsDirectory);
    if (!HoldsDataContainers(dataDirectory) || !IsWritableFolder(documentsDirectory))
        EndBeforeTheGame(2);
    std::vector<PlatformEvent> script;
    const std::string& scriptPath = options.Play.empty() ? options.Events : options.Play;
    if (!scriptPath.empty())
    {
        std::string error;
        if (!ReadPlatformEventScript(scriptPath.c_str(), script, error))
        {
            std::fprintf(stderr, "Bad event script %s: %s\n", scriptPath.c_str(), error.c_str());
            EndBeforeTheGame(2);
        }
    }
    // A played run on the game clock draws the same numbers each time: the
    // engine's random state and the C library's generator (which the
    // scripts' math.random draws from) start from the script's seed.
    if (!options.Play.empty() && options.Clock != 0)
    {
        const uint32_t seed = GetPlatformEventScriptSeed(script, 1);
        gRandomSeed.Init(seed);
        std::srand(seed);
        SeedSimpleGUIDGenerators(seed);
    }
    if (!options.ScreenshotDirectory.empty() && mkdir(options.ScreenshotDirectory.c_str(), 0755) != 0 &&
        errno != EEXIST)
    {
        std::fprintf(stderr, "Cannot create the screenshot directory %s\n", options.ScreenshotDirectory.c_str());
        return 1;
    }
    FILE* messageLog = nullptr;
    if (!options.MessageLog.empty() && !(messageLog = std::fopen(options.MessageLog.c_str(), "w")))
    {
        std::fprintf(stderr, "Cannot write the message log %s\n", options.MessageLog.c_str());
        return 1;
    }
    if (options.Language.empty())
    {
        const char* locale = std::getenv("LC_ALL");
        if (!locale || !*locale)
            locale = std::getenv("LC_MESSAGES");
        if (!locale || !*locale)
            locale = std::getenv("LANG");
        options.Language = LanguageCodeFromLocale(locale);
    }
    SetSystemLanguageCode(options.Language.c_str());
    SetDocumentsDirectory(documentsDirectory.c_str());
    SetLogDirectory(documentsDirectory.c_str());
    if (!options.Model.empty())
        SetDeviceModelIdentifier(options.Model.c_str());
    CacheDeviceHardwareInfo();
    // The data folder stands for the application bundle: beside the containers
    // it holds the loose files the engine reads from "locals" (shader sources).
    SetBundlePath(dataDirectory.c_str());
    InstallSignalHandlers();

    // A window when there is a display to put it on and the device draws.
    HostWindow window;
    const char* display = std::getenv("DISPLAY");
    // The Metal stand-in draws offscreen only.
    const bool wantWindow = !options.Headless && options.Device != "null" && options.Device != "metal" && display &&
                            *display;
    const bool windowed = wantWindow && window.Open(options.Width, options.Height);
    if (options.PlayMouseByHand && !windowed)
    {
        std::fprintf(stderr, "Ostrak: --play-mouse window needs a window, and none opened\n");
        if (messageLog)
            std::fclose(messageLog);
        return 2;
    }

    // --screenshot writes the last frame presented; on a played run's game
    // clock the last frame played in lockstep, which only the script's last
    // step can bring: the frames are read back from that step on, not from
    // the start (so that the frames before it need not be drawn).
    const bool screenshotAtEnd = !options.Screenshot.empty() && !options.Play.empty() && options.Clock != 0;
    // The view and the device the engine start-up will pick up.
    const bool gles = options.Device == "gles" || (options.Device == "auto" && EGLContextStandin::IsAvailable());
    if (gles)
    {
        EAGLViewStandin::SetDrawableSize(options.Width, options.Height);
        BrenilRendererHooks hooks = BrenilRenderer::GetHooks();
        hooks.GetDrawableSize = EAGLViewStandin::GetDrawableSize;
        BrenilRenderer::SetHooks(hooks);
        BrenilRenderer::SetDeviceFactory([]() -> RenderingDeviceBase* { return new RenderingDeviceOpenGLESiOS(); });
    }
    const bool metal = options.Device == "metal";
    // Making the drawing context loads Mesa's rasteriser with LLVM, about
    // half a second of the start-up: it runs beside the rest of the host's
    // start and the game thread's first second. When it is done by the time
    // the game thread would start, the view's size is checked here;
    // otherwise the engine waits for it and checks it before it starts.
    std::shared_future<unsigned> largestDrawable;
    if (gles || metal)
    {
        largestDrawable =
            std::async(std::launch::async, []() { return EGLContextStandin::GetMaxDrawableSize(); }).share();
    }
    if (metal)
    {
        // The view's Metal side; the device factory then picks the Metal device.
        if (!EAGLViewStandin::CreateMetalLayer(options.Width, options.Height))
        {
            std::fprintf(stderr, "Ostrak: no Metal device\n");
            return 2;
        }
        BrenilRendererHooks hooks = BrenilRenderer::GetHooks();
        hooks.GetDrawableSize = GetMetalDrawableSize;
        BrenilRenderer::SetHooks(hooks);
        BrenilRenderer::SetDeviceFactory(nullptr);
    }
    else if (!gles && (!options.Screenshot.empty() || !options.ScreenshotDirectory.empty()))
    {
        std::fprintf(stderr, "--screenshot and --screenshots need the OpenGL ES or Metal device\n");
        return 2;
    }
    if (gles || metal)
    {
        EAGLViewStandin::SetFrameCaptureEnabled((!options.Screenshot.empty() && !screenshotAtEnd) ||
                                                (!options.ScreenshotDirectory.empty() && options.ScreenshotEvery == 1));
        // Without a window nobody sees a frame that is not written, captured
        // or recorded: those are the only frames drawn into the view (the
        // rest of each frame, offscreen passes included, runs as ever; with
        // Metal, once the GPU thread's presents keep in step), unless every
        // frame is asked for (a frame rate is one of frames drawn).
        EAGLViewStandin::SetUnseenFramesDrawn(options.DrawUnseenFrames);
    }
    static FrameWriter frameWriter;
    if (!options.ScreenshotDirectory.empty())
    {
        frameWriter.Directory = options.ScreenshotDirectory;
        frameWriter.Every = static_cast<uint32_t>(options.ScreenshotEvery);
        frameWriter.CaptureAll = !options.Screenshot.empty() && !screenshotAtEnd;
        frameWriter.OutlineTiles = gles;
        EAGLViewStandin::SetPresentHook(WriteEveryNthFrame, &frameWriter);
        // The Metal stand-in draws on its GPU thread, frames after the game
        // made them: the frames written wait for it, so that each one's line
        // stands in the log where the game presented it.
        if (metal)
            MetalStandin::SetPresentsInStep(frameWriter.Every);
    }
    // On a played run's game clock every frame is drawn before the next one
    // starts: the Metal stand-in's GPU thread too.
    if (metal && !options.Play.empty() && options.Clock != 0)
        MetalStandin::SetPresentsInStep(1);
    if (windowed)
        GamepadDevice::SetPlatformEnabled(true);
    if (options.Uncapped)
        BrenilPresentRate::Set(0);
    else if (options.PresentRate)
        BrenilPresentRate::Set(static_cast<uint32_t>(options.PresentRate));
    else
        BrenilPresentRate::Set(BrenilPresentRate::DEFAULT);
    // The online services' servers and shared values are host settings
    // (the environment, then --config); without a server nothing leaves the
    // process. With an analytics server the client runs from the start, so
    // the scripts' records reach it.
    OnlineSettings& online = gOstrakEngineConfig.Online;
    std::string settingsError;
    if (!online.ReadEnvironment(settingsError) ||
        (!options.Config.empty() && !online.ReadFile(options.Config, settingsError)))
    {
        std::fprintf(stderr, "Ostrak: online settings: %s\n", settingsError.c_str());
        if (messageLog)
            std::fclose(messageLog);
        return 2;
    }
    online.Apply();
    if (online.HasAnalyticsServer() && !BrenilAnalytics::IsInitialized())
        BrenilAnalytics::Init();
    if (options.FakeGameCenter)
        GameCenter::EnableFake(documentsDirectory.c_str());
    GameCenter::Init();
    if (options.GameStart != OstrakGameStart::NONE)
        OstrakGameStart::Request(static_cast<OstrakGameStart::Kind>(options.GameStart), options.Scenario.c_str());

    // The configuration object and the delegate outlive the game thread's run.
    HostGameThread& thread = gOstrakGameThread;
    if (largestDrawable.valid())
    {
        if (largestDrawable.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            thread.SetPendingDevice(largestDrawable, options.Width, options.Height);
        else if (!FitsTheDevice(options, largestDrawable.get()))
        {
            if (messageLog)
                std::fclose(messageLog);
            return 2;
        }
    }
    GameThread::SetCurrent(&thread);
    thread.SetGamepad(options.Gamepad == 2   ? HostGameThread::GAMEPAD_ONLY
                      : options.Gamepad == 1 ? HostGameThread::GAMEPAD_AND_TOUCH
                                             : HostGameThread::NO_GAMEPAD);
    // On the game clock the sound is rendered in step with it.
    if (!options.Play.empty() && options.Clock != 0 && !LoopbackSound::Install(options.RecordAudio))
    {
        std::fprintf(stderr, "Ostrak: no OpenAL loopback device%s%s\n", options.RecordAudio.empty() ? "" : " or ",
                     options.RecordAudio.c_str());
        return 1;
    }
    thread.SetStartScene(options.Scene.c_str());
    RTTIOwnedText::Assign(gOstrakEngineConfig.RepositoryPath, dataDirectory.c_str());
    // The console connection keeps its default listen address, 127.0.0.1.
    gOstrakEngineConfig.ConnectToExternalConsole = options.Console;
    if (options.ShowWalkMap)
        gOstrakEngineConfig.RenderPathfinderDebug = true;
    if (messageLog)
        thread.SetPostObserver(WriteMessageLogLine, messageLog);
    // The application delegate and its view; the configured device token
    // stands in for the platform's.
    static OstrakAppDelegate delegate;
    LaunchViewLinux launchView(options.Width, options.Height);
    launchView.SetIntroSkipped(options.SkipIntro);
    if (!options.ScreenshotDirectory.empty())
        launchView.SetFrameDirectory(options.ScreenshotDirectory, static_cast<uint32_t>(options.ScreenshotEvery));
    delegate.SetPlatform(&launchView, dataDirectory, options.Width, options.Height, options.OSVersion,
                         options.Language);
    delegate.SetDeviceToken(online.PushToken);
    AppDelegateLinux appDelegate(&thread, &delegate);
    appDelegate.SetViewSize(options.Width, options.Height);
    // From here a close signal ends the process even when the game thread
    // never answers it.
    CloseDeadline deadline(thread);
    deadline.Start();

    // (On a played run's game clock --seconds counts the game's seconds.)
    if (options.Seconds > 0.0 && (options.Play.empty() || options.Clock == 0))
        deadline.SetRunEnd(Seconds() + options.Seconds);
    // Only with --multiplayer is there an engine (and a script global for it).
    MultiplayerEngine* multiplayer =
        options.Multiplayer ? StartMultiplayerSession(options.MultiplayerSession, gOstrakEngineConfig.Port) : nullptr;
    const bool playing = !options.Play.empty();
    // A played run keeps to the host's game clock unless told otherwise: the
    // engine's absolute clock moves by one frame at each frame, and the game
    // thread runs in lockstep with the others, one pass at a time. The game
    // thread starts at the launch's end, so both are set before the launch.
    const bool gameClock = playing && options.Clock != 0;
    GameClock clock;
    if (gameClock)
    {
        clock.Hold();
        thread.SetLockstep(true);
    }

    // The launch: splash images and intro videos, then the active mode that
    // starts the game. The controllers' A button skips an intro video: the
    // launch listens to the controllers until the game opens its own.
    std::vector<SDL_GameController*> launchControllers;
    const bool launchListens = windowed && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    // A launch whose views are written, or that starts a played run on the
    // game clock, runs on the views' clock, a sixtieth of a second a view
    // from zero, so that every view is written however long writing takes,
    // its times round alike in every run and a played run does not wait for
    // the splash images' seconds; otherwise on the wall clock.
    const bool viewClock = !options.ScreenshotDirectory.empty() || gameClock;
    uint32_t launchViews = 0;
    const double launchStart = viewClock ? 0.0 : Seconds();
    // The launch counts toward the run's limit: each of its views is a frame
    // of the run, and its time counts toward --seconds, so a launch held by
    // its files cannot outlive the run.
    // A window's run goes on until the player closes it (or the game quits);
    // without one nobody can, and the default frame count bounds it.
    const bool untilClosed = windowed && !options.LimitGiven && options.Play.empty();
    const bool framesBound = !untilClosed && options.Seconds <= 0.0 && (options.Play.empty() || options.LimitGiven);
    delegate.applicationDidFinishLaunchingWithOptions(&thread, launchStart);
    size_t launchTap = 0;
    double nextLaunchView = launchStart;
    bool launchFramesFailed = false;
    while (delegate.Mode != AppDelegate::MODE_ACTIVE && !gCloseSignal)
    {
        const double now = viewClock ? launchStart + launchViews / 60.0 : Seconds();
        if ((options.Seconds > 0.0 && now - launchStart >= options.Seconds) ||
            (framesBound && launchViews >= options.Frames))
        {
            GameConsole::Print(1, 4, "Ostrak: the run's limit came during the launch (%u views, %.2f s)", launchViews,
                               now - launchStart);
            break;
        }
        if (windowed)
        {
            SDL_Event e;
            while (SDL_PollEvent(&e))
            {
                if (e.type == SDL_CONTROLLERDEVICEADDED && launchListens)
                {
                    if (SDL_GameController* controller = SDL_GameControllerOpen(e.cdevice.which))
                        launchControllers.push_back(controller);
                    continue;
                }
                PlatformEvent event;
                if (!TranslateEvent(e, event))
                    continue;
                if (event.Type == PlatformEvent::MOUSE_DOWN || event.Type == PlatformEvent::FINGER_DOWN)
                    delegate.onTouchesBegan();
                else if (event.Type == PlatformEvent::CONTROLLER_A)
                    delegate.onControllerButtonA();
                else if (event.Type == PlatformEvent::CLOSE)
                    gCloseSignal = 1;
            }
        }
        // The taps a played check gives the launch.
        while (launchTap < options.LaunchTaps.size() && now - launchStart >= options.LaunchTaps[launchTap])
        {
            GameConsole::Print(1, 4, "Ostrak: launch tap at %.2f s", options.LaunchTaps[launchTap++]);
            delegate.onTouchesBegan();
        }
        delegate.RunTimers(now);
        if (launchView.Pump(now))
            delegate.playerPlaybackDidFinish();
        if (delegate.Mode == AppDelegate::MODE_ACTIVE)
            break;
        // The view at 60 a second.
        if (viewClock || now >= nextLaunchView)
        {
            nextLaunchView = std::max(nextLaunchView + 1.0 / 60.0, now - 0.1);
            ++launchViews;
            if (!launchView.Present())
                launchFramesFailed = true;
            if (windowed)
                window.DrawView(launchView.Compose(), launchView.GetWidth(), launchView.GetHeight());
        }
        if (!viewClock)
            usleep(2000);
    }
    for (SDL_GameController* controller : launchControllers)
        SDL_GameControllerClose(controller);
    if (launchListens)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    const double launchSeconds = (viewClock ? launchStart + launchViews / 60.0 : Seconds()) - launchStart;
    if (delegate.Mode != AppDelegate::MODE_ACTIVE)
    {
        // Closed, or ended by the run's limit, during the launch: the game
        // still starts, so that it closes as it always does.
        delegate.cleanInitialImageMode();
        delegate.cleanInitialVideoMode();
        delegate.startGameActiveMode();
    }

    // A resize (a script's, the window's) asks no more of the device than
    // --size may.
    if (largestDrawable.valid())
        appDelegate.SetLargestViewSide(largestDrawable.get());
    // The script's clock starts once the game shows its first frame and takes input.
    const double start = Seconds();
    // What the launch left of the run's limit.
    const double gameSeconds = options.Seconds > launchSeconds ? options.Seconds - launchSeconds : 0.0;
    const uint64_t gameFrames = options.Frames > launchViews ? options.Frames - launchViews : 0;
    if (options.Seconds > 0.0 && !gameClock)
        deadline.SetRunEnd(start + gameSeconds);
    else if (options.Seconds > 0.0)
        deadline.SetFrameRunEnd(start + gameSeconds);
    else if (framesBound)
        deadline.SetFrameRunEnd(start + static_cast<double>(gameFrames) /
                                           (options.PresentRate ? options.PresentRate : BrenilPresentRate::DEFAULT));
    bool scriptStarted = false;
    // A played script's run also reports texts shown with their mark-up.
    GameProbe::SetTextAudit(playing);
    HostProbe probe;
    PlatformEventPlayer player(std::move(script), &probe, options.Width, options.Height);
    // A played script's presses at pixels land where their lines say.
    player.SetPressesChecked(playing);
    std::vector<PlatformEvent> dueEvents;
    // Due events behind a mouse event asked for outside, and whether it was asked.
    std::deque<PlatformEvent> heldEvents;
    // The window's mouse events not yet handed to the game; on the machine's
    // clock, the kind of the last one handed over (press, move, release) and
    // the game's frame count then.
    std::deque<PlatformEvent> windowMouse;
    int lastMouseKind = -1;
    uint32_t lastMouseFrame = 0;
    bool mouseAsked = false;
    bool throughReported = false;
    bool playFailed = false;
    bool startRefused = false;
    HostRunStatistics measured;
    // The frames the view presented and those drawn into it (a device that
    // draws nothing presents none: the game's frames count then).
    auto measuredFrames = [&]() {
        HostRunStatistics::Frames frames;
        frames.Presented = gles || metal ? EAGLViewStandin::GetPresentedFrameCount() : thread.GetFrameCount();
        frames.Drawn = EAGLViewStandin::GetDrawnFrameCount();
        return frames;
    };
    double playableAt = -1.0;
    HeldFrames held(options.PresentRate ? options.PresentRate : BrenilPresentRate::DEFAULT);
    bool quitByGame = false;
    for (;;)
    {
        if (gCloseSignal || appDelegate.IsCloseRequested() || thread.HasStopped() || playFailed)
            break;
        if (thread.IsQuitRequested())
        {
            quitByGame = true;
            break;
        }
        // On the game clock the main thread works between the game's passes:
        // it moves the clock by the frames run, hands out the script's due
        // events and lets the next pass go.
        bool atGate = !gameClock || thread.WaitForPass(0.005f);
        if (gameClock && atGate)
        {
            clock.Advance(thread.GetFrameCount());
            frameWriter.LogPending();
            frameWriter.Deferred.store(true, std::memory_order_release);
        }
        // In the background the game runs no frames and sleeps between
        // messages: the clock goes on a frame at a time meanwhile. Only once
        // the thread sleeps: one woken by a message and on its way to the
        // gate takes that pass first, however long the machine makes it
        // take, so the idle frames fall where the messages put them.
        else if (gameClock && thread.IsHeldMainSide() && thread.IsBetweenPasses() && thread.IsParked())
        {
            clock.AdvanceIdle();
            LoopbackSound::WriteSilentFrame();
            atGate = true;
        }
        const double now = gameClock ? clock.GetSeconds() : Seconds();
        if (IsGameStartRefused(options))
        {
            startRefused = true;
            break;
        }
        const bool scriptDone = player.IsDone() && heldEvents.empty();
        held.Update(thread.IsHeldMainSide(), Seconds());
        const uint64_t framesCounted =
            uint64_t(thread.GetFrameCount()) + (gameClock ? clock.GetIdleFrames() : held.Get());
        const bool limitReached = options.Seconds > 0.0 ? now - (gameClock ? 0.0 : start) >= gameSeconds
                                                        : !untilClosed && framesCounted >= gameFrames;
        // A played script runs the game until it is through; a limit given
        // with it bounds the run, and reaching it first is a failure.
        if (playing && scriptDone && !options.PlayMouseByHand)
            break;
        if (playing && options.LimitGiven && limitReached && scriptDone)
            break;
        if (playing && options.LimitGiven && limitReached)
        {
            std::fprintf(stderr, "Ostrak: the play script %s was not through when the run's limit came\n",
                         options.Play.c_str());
            playFailed = true;
            break;
        }
        if (!playing && limitReached && scriptDone)
            break;
        if (gMemoryWarningSignal)
        {
            gMemoryWarningSignal = 0;
            PlatformEvent event;
            event.Type = PlatformEvent::MEMORY_WARNING;
            appDelegate.HandleEvent(event);
        }
        // The platform's requests to the main thread (Game Center, the
        // rating prompt) run, on the game clock, between the game's passes
        // only, where the pass that posted them put them in the log.
        if (!gameClock || atGate)
        {
            GameCenter::RunMainThreadRequests();
            RatePrompt::RunMainThreadRequests();
        }
        // On the game clock the game's input is looked at between its passes
        // only: a pass running meanwhile may let it go and block it again, and
        // the script would start a frame early or not as the machine caught it.
        if (!scriptStarted && (atGate || !gameClock) && thread.GetFrameCount() > 0 && !GameInput::IsInputBlocked())
            scriptStarted = true, playableAt = Seconds();
        if (options.MeasureAfter >= 0.0 && playableAt >= 0.0 && !measured.HasBegun() &&
            Seconds() - playableAt >= options.MeasureAfter)
            measured.Begin(Seconds(), measuredFrames());
        measured.Tick(Seconds(), measuredFrames());
        if (scriptStarted && !scriptDone && atGate)
        {
            // The script goes on only once the events it handed out are through.
            if (heldEvents.empty())
            {
                dueEvents.clear();
                if (!player.Poll(now, thread.GetFrameCount(), dueEvents))
                {
                    std::fprintf(stderr, "Ostrak: the script %s stopped at %s\n", scriptPath.c_str(),
                                 player.GetFailure().c_str());
                    playFailed = true;
                    break;
                }
                heldEvents.insert(heldEvents.end(), dueEvents.begin(), dueEvents.end());
            }
            while (!heldEvents.empty())
            {
                if (options.PlayMouseByHand && IsMouseEvent(heldEvents.front()))
                {
                    if (!mouseAsked)
                        AskForMouseEvent(heldEvents.front());
                    mouseAsked = true;
                    break;
                }
                appDelegate.HandleEvent(heldEvents.front());
                heldEvents.pop_front();
            }
        }
        if (screenshotAtEnd && atGate && player.IsOnLastStep() && !frameWriter.CaptureToEnd.load())
        {
            frameWriter.CaptureToEnd.store(true, std::memory_order_release);
            EAGLViewStandin::SetFrameCaptureEnabled(true);
        }
        if (playing && !throughReported && player.IsDone() && heldEvents.empty())
        {
            throughReported = true;
            std::fprintf(stderr, "Ostrak: the script %s played through\n", scriptPath.c_str());
            if (options.PlayMouseByHand)
            {
                std::printf("Ostrak play: through\n");
                std::fflush(stdout);
            }
        }
        if (windowed)
        {
            SDL_Event e;
            // On the game clock the wait is the one for the game's pass.
            if (gameClock ? SDL_PollEvent(&e) : SDL_WaitEventTimeout(&e, 5))
            {
                do
                {
                    PlatformEvent event;
                    if (!TranslateEvent(e, event))
                        continue;
                    if (mouseAsked && !heldEvents.empty() && IsAskedMouseEvent(heldEvents.front(), event))
                    {
                        const PlatformEvent& asked = heldEvents.front();
                        if (!IsAtAskedPlace(asked, event))
                        {
                            std::fprintf(stderr,
                                         "Ostrak: the script %s stopped at line %d: the window's mouse event "
                                         "came at %.0f %.0f, not at %.0f %.0f\n",
                                         scriptPath.c_str(), asked.Line, event.X, event.Y, asked.X, asked.Y);
                            playFailed = true;
                        }
                        heldEvents.pop_front();
                        mouseAsked = false;
                    }
                    // The window's mouse reaches the game so that a press, the
                    // moves of a drag and the release are frames apart however
                    // the window delivered them: on the game clock between its
                    // passes, one event a pass; on the machine's clock below.
                    if (IsMouseEvent(event) || event.Type == PlatformEvent::POINTER_MOVE)
                        windowMouse.push_back(event);
                    else
                        appDelegate.HandleEvent(event);
                } while (SDL_PollEvent(&e));
            }
        }
        else if (!gameClock)
        {
            usleep(5000);
        }
        // On the machine's clock the X server hands over every event that
        // waits at once, a whole drag in a slow frame: events of one kind go
        // to the game together, the next kind only once the game has run a
        // frame past the last one handed over (two frames on from it: the
        // frame running then may have taken its messages already), as a
        // finger's press, moves and release come in frames of their own.
        // A game that runs no frames (held in the background) takes them as
        // they come.
        while (!gameClock && !windowMouse.empty())
        {
            const PlatformEvent& next = windowMouse.front();
            const int kind = next.Type == PlatformEvent::MOUSE_DOWN ? 0 : next.Type == PlatformEvent::MOUSE_UP ? 2 : 1;
            const uint32_t frames = thread.GetFrameCount();
            if (lastMouseKind >= 0 && kind != lastMouseKind && frames < lastMouseFrame + 2 &&
                !thread.IsHeldMainSide())
                break;
            appDelegate.HandleEvent(next);
            windowMouse.pop_front();
            lastMouseKind = kind;
            lastMouseFrame = frames;
        }
        if (gameClock && atGate)
        {
            if (!windowMouse.empty())
            {
                appDelegate.HandleEvent(windowMouse.front());
                windowMouse.pop_front();
            }
            if (thread.WaitForPass(0.0f))
                thread.ReleasePass();
        }
    }
    if (quitByGame)
        std::fprintf(stderr, "Ostrak: the game asked to end (Quit) at frame %u%s%s%s\n", thread.GetFrameCount(),
                     playing && !throughReported ? ", before the script " : "",
                     playing && !throughReported ? scriptPath.c_str() : "", playing && !throughReported ? " was through" : "");
    // The close runs on the machine's pace again (the clock goes on from
    // where the play left it) and without the gate, which the close's own
    // waits would never pass. A run that ended as planned first lets the
    // pass in flight end in lockstep, its frame's sound rendered, however
    // late the machine lets the game thread get there: the recording ends at
    // the same frame in every run, a play's own close among them. (A signal
    // or a failure closes at once.)
    // The frames the game ran by the play's end (none after it, checked at the close).
    int64_t playedFrames = -1;
    if (gameClock && !gCloseSignal && !playFailed && !startRefused)
    {
        for (int waits = 0; waits < 6000 && !thread.HasStopped() && !thread.IsBetweenPasses(); ++waits)
        {
            GameCenter::RunMainThreadRequests();
            RatePrompt::RunMainThreadRequests();
            thread.WaitForPass(0.005f);
        }
        // The termination's first step, the view's stop, comes while the
        // threads are still in lockstep: the game is paused before the gate
        // opens, so that it ticks no frame at the machine's pace before the
        // close (as many as the machine fitted in, fewer uncapped).
        if (!thread.HasStopped() && delegate.glView)
            delegate.glView->stopAnimation();
        if (playing && throughReported)
            playedFrames = thread.GetFrameCount();
    }
    if (gameClock)
    {
        // Nor is the close's last frame the one --screenshot writes: the
        // last frame played in lockstep stays the captured one.
        frameWriter.Closed.store(true, std::memory_order_release);
        frameWriter.LogPending();
        EAGLViewStandin::SetFrameCaptureEnabled(false);
        thread.SetLockstep(false);
        clock.Release();
    }

    char windowName[64];
    std::snprintf(windowName, sizeof(windowName), "from %.1f s after the game first took input", options.MeasureAfter);
    measured.Report(stderr, Seconds(), measuredFrames(), windowName);
    // Records and the token report already handed to the network get a
    // short, bounded time to go out; closing gives up on whatever is left.
    if (BrenilAnalytics::IsInitialized())
        BrenilAnalytics::WaitUntilIdle(3000);
    PushNotifications::WaitForRequests(3000);
    // Termination: pause, then close.
    deadline.Arm();
    appDelegate.Terminate();
    StopMultiplayerSession(multiplayer);
    deadline.Stop();
    GameCenter::Close();
    if (options.FakeGameCenter)
        GameCenter::DisableFake();
    GameThread::SetCurrent(nullptr);
    if (messageLog)
    {
        thread.SetPostObserver(nullptr, nullptr);
        std::fclose(messageLog);
    }
    const bool started = thread.HasEngineStarted();
    bool audioWritten = LoopbackSound::Finish();
    if (!options.RecordAudio.empty())
    {
        if (audioWritten)
            std::fprintf(stderr, "Ostrak: the run's sound written to %s (%.2f s)\n", options.RecordAudio.c_str(),
                         static_cast<double>(LoopbackSound::GetFramesWritten()) / LoopbackSound::RATE);
        else
            std::fprintf(stderr, "Ostrak: the run's sound could not be written to %s\n", options.RecordAudio.c_str());
    }
    char metalName[96] = "";
    if (metal)
    {
        EAGLViewStandin::DestroyMetalLayer();
        std::snprintf(metalName, sizeof(metalName), "Metal stand-in (%u validation errors)",
                      MetalStandin::GetViolationCount());
    }
    std::fprintf(stderr, "Ostrak: %u frames in %.2f s on the %s device%s; engine %s\n", thread.GetFrameCount(),
                 Seconds() - start, metal ? metalName : gles ? "OpenGL ES" : "null", windowed ? " in a window" : "",
                 started ? "closed" : "failed to start");
    if (playedFrames >= 0)
        std::fprintf(stderr, "Ostrak: the game ran %lld frame(s) after the play was through\n",
                     static_cast<long long>(thread.GetFrameCount() - playedFrames));
    if (!options.ScreenshotDirectory.empty())
    {
        EAGLViewStandin::SetPresentHook(nullptr, nullptr);
        std::fprintf(stderr, "Ostrak: every %u. frame written to %s (%u presented, %u drawn)\n", frameWriter.Every,
                     options.ScreenshotDirectory.c_str(), frameWriter.Presented,
                     EAGLViewStandin::GetDrawnFrameCount());
    }
    bool screenshotWritten = frameWriter.Failed == 0 && !launchFramesFailed;
    if (!options.Screenshot.empty())
    {
        screenshotWritten = EAGLViewStandin::WriteLastFramePng(options.Screenshot.c_str());
        if (screenshotWritten)
            std::fprintf(stderr, "Ostrak: last frame written to %s\n", options.Screenshot.c_str());
    }
    // Mesa's rasteriser threads would otherwise live on into the exit and
    // its library teardown; the window surface goes before its window.
    if (largestDrawable.valid())
        largestDrawable.wait();
    EGLContextStandin::Shutdown();
    if (windowed)
        window.Close();
    // The game keeps running after a failed start-up, as it does on the
    // device; the host still reports it with its exit code.
    if (thread.IsSizeRefused())
    {
        FitsTheDevice(options, largestDrawable.get());
        return 2;
    }
    char startupFailure[256];
    Game::GetStartupFailure(startupFailure, sizeof(startupFailure));
    if (startupFailure[0])
        std::fprintf(stderr, "Ostrak: start-up failed: %s\n", startupFailure);
    const uint32_t failedAssertions = gFailedAssertions.load();
    if (failedAssertions)
        std::fprintf(stderr, "Ostrak: %u assertion(s) failed during the run\n", failedAssertions);
    return started && screenshotWritten && audioWritten && !playFailed && !startRefused && !startupFailure[0] &&
                   failedAssertions == 0
               ? 0
               : 1;
}
