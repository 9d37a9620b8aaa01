// The Linux side of the application delegate (iPhone/AppDelegate.h) and its
// view: the host's main thread. It turns the platform's events (from SDL, or
// from a script of timed events) into the game thread's posting operations
// and the delegate's lifecycle. It never calls into the engine.
//
// Mouse buttons act as fingers with the fixed touch identities below; fingers
// keep the platform's identities. Pixel positions become the unit square of
// the view ((0, 0) top left, (1, 1) bottom right).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Engine/Framework/GameInput.h"  // LEMB_LEFT, LEMB_RIGHT, LEMB_MIDDLE: the mouse buttons' touches

class AppDelegate;
class GameThread;

// The sides a view may have, in pixels (the host's --size and a script's
// "resize"): the renderer's effect targets are half the view's size, and a
// side of 1 would leave them none to draw into. The largest is the largest
// any of the game's devices draws (the device in use may allow less).
constexpr uint32_t VIEW_SIDE_MIN = 2;
constexpr uint32_t VIEW_SIDE_MAX = 16384;

// One event of the platform as the host sees it.
struct PlatformEvent
{
    enum Kind
    {
        MOUSE_DOWN,     // Touch: button identity; X, Y: pixels
        MOUSE_UP,
        MOUSE_MOVE,     // X, Y: pixels; moves every held button
        POINTER_MOVE,   // X, Y: pixels; the pointer with no button held
        FINGER_DOWN,    // Touch: finger; X, Y: unit square
        FINGER_MOVE,
        FINGER_UP,
        FINGER_CANCEL,
        BACK,           // the back key (Esc)
        TEXT,           // Text: the characters typed
        FOCUS_LOST,
        FOCUS_GAINED,
        MINIMISED,
        RESTORED,
        RESIZED,        // Width, Height
        MEMORY_WARNING,
        CLOSE,
        CONTROLLER_A,   // the A button of a game controller went down
        CONTROLLER_STICK,  // X, Y: the first controller's left stick, -1..1, y up
        CONTROLLER_BUTTONS,  // Count: the first controller's held buttons (GamepadDevice's bits)
        CHALLENGE,      // Count: a GameCenter::ChallengeEvent; Text: its message
        AUDIO_INTERRUPTION,  // Count: 1 an interruption of the audio session begins, 0 it ends
        WINDOW_SHOWN,   // the window is mapped (and shown)
        WINDOW_HIDDEN,  // the window is unmapped
        WINDOW_EXPOSED, // part of the window is to be drawn again: it shows
        // The steps of a played script, which its player keeps to itself:
        WAIT_FRAMES,    // Count frames pass
        WAIT_SECONDS,   // Duration seconds pass
        WAIT_ELEMENT,   // the UI element Name shows (within Count frames)
        WAIT_STATE,     // the game is in the state Name (within Count frames)
        SEED,           // Count: the seed of the run's random sources
    };
    Kind Type = CLOSE;
    double Time = 0.0;  // seconds after the script's start (scripts only)
    uint64_t Touch = 0;
    float X = 0.0f, Y = 0.0f;
    uint32_t Width = 0, Height = 0;
    std::string Text;
    // Mouse events: the UI element whose centre is the position, found when
    // the event is due (empty: X, Y). Waits: the element or state waited for.
    std::string Name;
    // A played press at pixels (MOUSE_DOWN of tap, click, press, hold): what
    // the script says it lands on.
    enum Target : uint8_t
    {
        ANYWHERE,  // not checked (a named element, a move, a release)
        BUTTON,    // a button of the screens shown
        SCENE,     // no button: the scene, or a screen that takes a tap as a whole
    };
    Target Lands = ANYWHERE;
    uint32_t Count = 0;
    double Duration = 0.0;
    int Line = 0;  // the script line it came from
};

// Reads a script of timed events, one a line: "[<seconds>] <event> [arguments]"
// with the events
//   click POS [left|right|middle] [scene]
//                                   press and release of a mouse button
//   tap POS [scene]                 left press, three frames, release
//   press POS [button] [scene] / release POS [button] / drag POS
//   swipe POS POS [STEPS]           press at the first position, STEPS moves
//                                   (default 8) a frame apart, release at the second
//   touch-down ID X Y / touch-move ID X Y / touch-up ID X Y / touch-cancel ID X Y
//                                   (unit square)
//   key escape / text CHARACTERS / focus-lost / focus-gained / minimise /
//   restore / resize W H / memory-warning / close
//   challenge received|completed|remote-completed MESSAGE
//                                   a Game Center challenge event of the
//                                   local player (to its handler, once signed in)
//   audio interruption begin|end    the audio session's interruption begins
//                                   (another application takes the sound
//                                   device) or ends
//   wait N [frames] / wait S s      hold the script N frames / S seconds (of the
//                                   game's clock on a run that keeps to it)
//   seed N                          the seed of every random source the run
//                                   draws from (one line a script; default 1)
//   hold POS N [frames] [scene] / hold POS S s [scene]
//                                   left press held N frames / S seconds, then
//                                   released at the same position
//   stick X Y [FRAMES]              the first game controller's left stick at
//                                   X, Y (-1..1, y up); with FRAMES it is held
//                                   that many frames, then centred
//   pad BUTTON [FRAMES]             the first game controller's button held
//                                   3 (or FRAMES) frames, then let go: a, b,
//                                   x, y, up, down, left, right, start, lb,
//                                   rb
//   wait-for element NAME [FRAMES]  hold until the UI element NAME shows
//   wait-for state NAME [FRAMES]    hold until the game is in the state NAME
//                                   (a game state, "Menu", "Game", or a flow
//                                   state, "ShelterDay", "AskForScavenge", …;
//                                   "DwellerWalking" / "DwellerStanding": the
//                                   selected dweller walks / stands;
//                                   "DwellerBusy" / "DwellerIdle": it has an
//                                   item action to go to or runs one / it
//                                   neither walks nor has one);
//                                   at most FRAMES frames (default 3000)
// where POS is "X Y" in pixels or "@NAME", the centre of the named UI element
// as the screens show it when the event is due (the game may know more
// names: a scene entity, or "ENTITY:ACTION", the button of an item's action
// in its context menu). A press at pixels "X Y" (tap, click, press, hold)
// is meant for a button there; with "scene" it is meant for what lies
// under the screens' buttons (the shelter's floor, a wall, a screen that
// takes a tap anywhere), and lands on no button; a played script checks
// either (PlatformEventPlayer::SetPressesChecked). An event's seconds count from
// the script's start, or from the end of the last wait; without them the
// event follows the one before. Empty lines and lines starting with '#' are
// skipped. The file is read up to 1 MiB and 10000 events; false (with
// "line N: why: the line" in `error`) on anything else.
bool ReadPlatformEventScript(const char* path, std::vector<PlatformEvent>& events, std::string& error);
bool ParsePlatformEventScript(const std::string& text, std::vector<PlatformEvent>& events, std::string& error);

// Plays a script: hands out the events that are due and holds the script at
// its waits. What the running game shows is asked through the probe below,
// one question at a time, and answered after a frame. Main thread only.
class PlatformEventPlayer
{
public:
    class Probe
    {
    public:
        virtual ~Probe() = default;
        // Files a question (kind: 1 a UI element, 2 a state); its serial.
        virtual uint32_t Ask(uint32_t kind, const std::string& name) = 0;
        // True once answered: found, whether an element could still show
        // (false: no screen holds it and the game knows no such name), and
        // an element's centre in the unit square.
        virtual bool GetAnswer(uint32_t serial, bool& found, bool& known, float& x, float& y) = 0;
        // Files the question "what does a press at (x, y) of the view's
        // unit square land on", beside the one above; its serial.
        virtual uint32_t AskPoint(float x, float y) = 0;
        // True once answered, from the frame shown when the press came:
        // whether a button lies there, and its name.
        virtual bool GetPointAnswer(uint32_t serial, bool& onButton, std::string& name) = 0;
    };
    // Frames a named element of a mouse event may take to show.
    static const uint32_t ELEMENT_FRAMES = 3000;
    // Frames an element no screen can show is waited for (screens and
    // scenes that are being switched settle within them).
    static const uint32_t UNKNOWN_FRAMES = 30;

    PlatformEventPlayer(std::vector<PlatformEvent> events, Probe* probe, uint32_t width, uint32_t height);
    // The events due at `now` (seconds) after `frames` frames, in order, into
    // `out`. False once the script failed: a wait ran out or a named element
    // never showed (`failure` says which line and why).
    bool Poll(double now, uint32_t frames, std::vector<PlatformEvent>& out);
    // A played script (not a script of platform events): each press at
    // pixels must land where its line says (a button, or with "scene" none);
    // one that does not fails the script. Off by default.
    void SetPressesChecked(bool checked) { PressesChecked = checked; }
    // Done once every event is handed out and the last press checked.
    bool IsDone() const { return Next >= Events.size() && !PressPending; }
    // Whether the script's last event is the one it is at (or it is done).
    bool IsOnLastStep() const { return Next + 1 >= Events.size(); }
    const std::string& GetFailure() const { return Failure; }

private:
    // Asks about the current step's name (once a frame); true when found.
    bool Resolve(uint32_t kind, const std::string& name, float& x, float& y);
    bool Fail(const PlatformEvent& event, const std::string& why);
    void NextStep();

    std::vector<PlatformEvent> Events;
    Probe* Questions;
    uint32_t Width, Height;
    size_t Next = 0;
    double ClockStart = -1.0;
    bool StepStarted = false;
    double StepStartTime = 0.0;
    uint32_t StepStartFrame = 0;
    uint32_t Serial = 0;
    bool Asked = false;
    // The frame from which the step's element has been unknown, or -1.
    int64_t UnknownSince = -1;
    uint32_t CurrentFrame = 0;
    // True (after failing the script) once the step's element has been
    // unknown for UNKNOWN_FRAMES.
    bool FailIfUnknown(const PlatformEvent& event);
    // The press handed out last, while the game has not said what it
    // landed on; false once the answer fails the script.
    bool CheckPress();
    bool PressesChecked = false;
    bool PressPending = false;
    uint32_t PressSerial = 0;
    PlatformEvent Press;
    std::string Failure;
};

// The window's events as the application delegate (iPhone/AppDelegate.h)
// and the game thread take them: input becomes the game thread's posts, the
// window's focus, minimise and restore, memory warnings and close the
// delegate's lifecycle. The window going out of sight (minimised or
// unmapped) or coming back (restored, mapped or exposed) is also the
// platform's window-hidden or window-visible notification; an audio
// interruption goes to the audio session's listener.
class AppDelegateLinux
{
public:
    AppDelegateLinux(GameThread* game, AppDelegate* delegate) : Game(game), Delegate(delegate) {}

    // The view's size in pixels (the drawable size).
    void SetViewSize(uint32_t width, uint32_t height);
    // The largest side the device draws (0: not known): a resize asks no
    // more of it than --size may.
    void SetLargestViewSide(uint32_t side) { LargestSide = side; }
    void HandleEvent(const PlatformEvent& event);
    // Termination: the delegate's applicationWillTerminate (pause, then the
    // game thread's close).
    void Terminate();
    // Whether the window is in sight (it is at the launch's end).
    bool IsWindowVisible() const { return WindowVisible; }

    bool IsCloseRequested() const { return CloseRequested; }

private:
    void PostPixelTouch(int phase, uint64_t touch, float x, float y);
    // A touch in the unit square (phase 0 began, 1 moved, 2 ended, 3
    // cancelled), through the delegate's view when there is one.
    void PostTouch(int phase, uint64_t touch, float u, float v);
    // The mouse pointer in pixels, posted when it moved since the last post.
    void PostPointer(float x, float y);
    // The window came into sight or went out of it: the delegate's
    // notification, once for each change.
    void SetWindowVisible(bool visible);

    GameThread* Game;
    AppDelegate* Delegate;
    uint32_t Width = 1, Height = 1;
    uint32_t LargestSide = 0;
    bool CloseRequested = false;
    bool WindowVisible = true;
    uint32_t HeldButtons = 0;  // bit n: LEMB_LEFT + n is down
    float PointerX = -1.0f, PointerY = -1.0f;  // the last posted pointer, pixels
    // The played controller's reading: its left stick and held buttons.
    float PadStickX = 0.0f, PadStickY = 0.0f;
    uint32_t PadButtons = 0;
};

// The seed a script gives its run ("seed N"), or `fallback`.
uint32_t GetPlatformEventScriptSeed(const std::vector<PlatformEvent>& events, uint32_t fallback);

// The system language code of a POSIX locale name: "pt_BR.UTF-8" gives
// "pt-BR", "de_DE@euro" "de-DE"; an empty, "C" or "POSIX" locale gives "en".
std::string LanguageCodeFromLocale(const char* locale);

// Writes one line per posted message to a file: the id, then the payload's
// fields ("17 0.5000 0.5000 65536"); install with GameThread::SetPostObserver.
void WriteMessageLogLine(uint32_t id, const void* payload, uint32_t length, void* file);
