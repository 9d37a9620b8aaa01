/*
 * Parses text scripts into platform events, plays them back in step with the game's frames, and
 * carries out such events on the delegate, its view or the game thread. The parser expands
 * gestures such as a tap or a swipe into simple events and waits, so the player knows no gestures,
 * just a queue. Poll walks that queue, looks up named UI elements through a Probe whose answers
 * come in later calls, and puts out events in the form HandleEvent takes. HandleEvent keeps the
 * held buttons, the pointer and the pad state between calls. Helpers write the message log and
 * turn a locale into a language code.
 */
#include "Standin/AppDelegate_Linux.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

#include "Core/GameConsole.h"
#include "Core/InputStream.h"
#include "Standin/AudioToolbox_Standin.h"
#include "Standin/EAGLView_Standin.h"
#include "iPhone/AppDelegate.h"
#include "iPhone/EAGLView.h"
#include "iPhone/GameCenter.h"
#include "iPhone/GameThread.h"
#include "iPhone/GamepadDevice.h"

// ---------------------------------------------------------------------------
// Event scripts

namespace
{
// ReadPlatformEventScript refuses a larger file before parsing begins.
const size_t MAX_SCRIPT_BYTES = 1u << 20;
// Counts events after expansion, not script lines: a tap takes three of them, and a swipe of 8
// steps takes 19 (a press, 8 waits with 8 moves, a last wait and a release).
const size_t MAX_SCRIPT_EVENTS = 10000;

// Maps a mouse button's name to the touch id that HandleEvent expects. An unknown name returns
// false and leaves touch as it was.
bool ParseButton(const std::string& name, uint64_t& touch)
{
    // No name means the left button, so "click 10 20" and "click 10 20 left" are the same event.
    if (name.empty() || name == "left")
        touch = LEMB_LEFT;
    else if (name == "right")
        touch = LEMB_RIGHT;
    else if (name == "middle")
        touch = LEMB_MIDDLE;
    else
        return false;
    return true;
}
}  // namespace

namespace
{
// How long "wait-for" waits when its line gives no number of frames.
const uint32_t DEFAULT_WAIT_FRAMES = 3000;
const uint32_t MAX_WAIT_FRAMES = 1000000;
const uint32_t MAX_SWIPE_STEPS = 120;

// Names of UI elements and states: letters, digits and "_.:-", at most 127.
bool IsProbeName(const std::string& name)
{
    if (name.empty() || name.size() > 127)
        return false;
    // A slash passes too. The cast matters: std::isalnum is undefined for a negative char, which a
    // byte above 0x7F can be.
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.' && c != ':' && c != '-' &&
            c != '/')
            return false;
    return true;
}

// The whole text must be one finite number. out is written even when the result is false, so
// callers have to look at the result first.
bool ParseNumber(const std::string& text, double& out)
{
    // For an empty string strtod stops at the terminator straight away, which the test of *end
    // below would take for a complete number 0.
    if (text.empty())
        return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    // *end catches trailing characters, as in "12px". isfinite catches "inf", "nan" and
    // overflowing values such as "1e999", all of which strtod accepts.
    return end && !*end && std::isfinite(out);
}

// Reads a whole number from 0 to limit, both included. Zero passes, so callers that need at least
// one frame or step test for it themselves.
bool ParseCount(const std::string& text, uint32_t limit, uint32_t& out)
{
    double value = 0.0;
    // Going through double lets "1e3" pass as 1000 while "2.5" fails the floor test. A double
    // holds each uint32_t exactly, so the cast below loses nothing even at a limit of 4294967295.
    if (!ParseNumber(text, value) || value < 0.0 || value > limit || value != std::floor(value))
        return false;
    out = static_cast<uint32_t>(value);
    return true;
}

// A game controller's button by its name: its bit (GamepadDevice's BUTTON_).
bool ParsePadButton(const std::string& name, uint32_t& out)
{
    static const struct
    {
        const char* Name;
        uint32_t Bit;
    } BUTTONS[] = {
        {"a", GamepadDevice::BUTTON_A},
        {"b", GamepadDevice::BUTTON_B},
        {"x", GamepadDevice::BUTTON_X},
        {"y", GamepadDevice::BUTTON_Y},
        {"up", GamepadDevice::BUTTON_DPAD_UP},
        {"down", GamepadDevice::BUTTON_DPAD_DOWN},
        {"left", GamepadDevice::BUTTON_DPAD_LEFT},
        {"right", GamepadDevice::BUTTON_DPAD_RIGHT},
        {"start", GamepadDevice::BUTTON_START},
        {"lb", GamepadDevice::BUTTON_LEFT_SHOULDER},
        {"rb", GamepadDevice::BUTTON_RIGHT_SHOULDER},
    };
    // An exact, case-sensitive match. "left" and "right" are directions of the pad here, while
    // ParseButton takes the same words for mouse buttons.
    for (const auto& button : BUTTONS)
        if (name == button.Name)
        {
            out = button.Bit;
            return true;
        }
    return false;
}

// A position: "X Y" (pixels) or "@NAME" (a UI element's centre at play time).
bool ParsePosition(std::istringstream& words, PlatformEvent& event, std::string& why)
{
    std::string first;
    if (!(words >> first))
    {
        why = "a position is missing";
        return false;
    }
    // Reading the first character needs no length test, because a successful >> gives at least one
    // character.
    if (first[0] == '@')
    {
        // A name that isn't empty is what later marks the event as one to look up: Poll replaces X
        // and Y with the element's place at that time.
        event.Name = first.substr(1);
        if (!IsProbeName(event.Name))
        {
            why = "bad element name";
            return false;
        }
        return true;
    }
    // The second coordinate is read after the first has parsed, so a bad first one leaves the rest
    // of the line unread. The line is refused in either case.
    std::string second;
    double x = 0.0, y = 0.0;
    if (!ParseNumber(first, x) || !(words >> second) || !ParseNumber(second, y) || std::fabs(x) > 1e6 ||
        std::fabs(y) > 1e6)
    {
        why = "bad position";
        return false;
    }
    event.X = static_cast<float>(x);
    event.Y = static_cast<float>(y);
    return true;
}

// A wait's length: "N [frames]" or "S s" (as the "wait" event takes it).
bool ParseWait(std::istringstream& words, PlatformEvent& event)
{
    std::string amount, unit;
    // A missing unit leaves unit empty, which means frames. A missing amount leaves amount empty,
    // which ParseNumber refuses.
    words >> amount >> unit;
    if (unit.empty() || unit == "frames" || unit == "frame")
    {
        event.Type = PlatformEvent::WAIT_FRAMES;
        return ParseCount(amount, MAX_WAIT_FRAMES, event.Count);
    }
    if (unit == "s" || unit == "seconds" || unit == "second")
    {
        double seconds = 0.0;
        event.Type = PlatformEvent::WAIT_SECONDS;
        event.Duration = seconds;
        if (!ParseNumber(amount, seconds) || seconds < 0.0 || seconds >= 1e5)
            return false;
        event.Duration = seconds;
        return true;
    }
    return false;
}

// The rest of a line after an event's last argument must be empty.
bool AtEnd(std::istringstream& words)
{
    std::string more;
    return !(words >> more);
}

// Takes "scene", the last word of a press's line, off the words still to
// be read; true when it was there.
bool TakeSceneWord(std::istringstream& words)
{
    std::string rest;
    std::getline(words, rest);
    // npos here means that nothing but blanks is left. The later steps carry it along, so compare
    // isn't reached and the result is false.
    const size_t end = rest.find_last_not_of(" \t");
    const size_t space = end == std::string::npos ? std::string::npos : rest.find_last_of(" \t", end);
    const size_t first = space == std::string::npos ? 0 : space + 1;
    const bool scene = end != std::string::npos && rest.compare(first, end + 1 - first, "scene") == 0;
    if (scene)
        rest.erase(first);
    // str() puts the shortened rest back with reading at its start. clear() is needed as well,
    // since getline has run into the end of the stream, and with that state kept the following
    // reads would fail.
    words.str(rest);
    words.clear();
    return scene;
}
}  // namespace

namespace
{
// A script line as an error message shows it: bytes outside printable ASCII
// (a binary file given as a script) as \xNN, cut after 200 characters.
std::string PrintableLine(const std::string& line)
{
    std::string out;
    // The length is tested before each byte, so an escape begun at 199 characters still goes in
    // whole and the result can reach 203.
    for (size_t i = 0; i < line.size() && out.size() < 200; ++i)
    {
        // Kept unsigned so that a byte such as 0xFF prints as \xFF. A negative char would be
        // widened and print more digits than the buffer holds.
        const unsigned char byte = static_cast<unsigned char>(line[i]);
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
}  // namespace

// Each line is "[TIME] EVENT ARGUMENTS". Its branch builds the events in made, and they join the
// result once the whole line has passed. The first bad line ends the parse with its number and
// reason in error, while the events of the lines before it stay in events.
bool ParsePlatformEventScript(const std::string& text, std::vector<PlatformEvent>& events, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        // Counted before blank lines and comments are skipped, so the number matches what a text
        // editor shows.
        ++number;
        // getline cuts at the line feed, so a file with CRLF line ends leaves a carriage return
        // that would stick to the last word.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::string first, name;
        if (!(words >> first) || first[0] == '#')
            continue;
        PlatformEvent event;
        // Events made from one line share its number. Poll relies on this to find the rest of a
        // gesture, and messages quote it.
        event.Line = number;
        std::string why;
        double time = 0.0;
        bool ok = true;
        // A number in front is the time and the event name follows. A first word that just begins
        // like a number, such as "5x", is reported as a bad time instead of an unknown event.
        if (ParseNumber(first, time))
        {
            ok = time >= 0.0 && time < 1e6;
            if (!ok)
                why = "bad time";
            else if (!(words >> name))
                ok = false, why = "the event is missing";
        }
        else if (std::isdigit(static_cast<unsigned char>(first[0])) || first[0] == '-' || first[0] == '.')
            ok = false, why = "bad time";
        else
            name = first;
        // Zero for a line without a time, which makes its event due as soon as the player reaches
        // it.
        event.Time = time;
        // A press at pixels says what it lands on: a button, or with the
        // line's last word "scene" none.
        const bool presses = name == "tap" || name == "click" || name == "press" || name == "hold";
        // Has to run before the arguments are read: in "click 10 20 scene" the last word would
        // otherwise be taken for the button's name and refused.
        const bool scene = ok && presses && TakeSceneWord(words);
        std::vector<PlatformEvent> made;
        std::string button;
        // A line refused already goes past the branches below, so its first reason is the one
        // reported.
        if (!ok)
        {
        }
        else if (name == "click" || name == "press" || name == "release" || name == "drag")
        {
            // Without a button on the line, touch falls back to left. A drag takes no button,
            // since a move applies to whichever buttons HandleEvent has as held.
            ok = ParsePosition(words, event, why);
            if (ok && name != "drag")
            {
                words >> button;
                ok = ParseButton(button, event.Touch);
                if (!ok)
                    why = "bad button";
            }
            if (ok && name == "click")
            {
                // No wait stands between the two, so one Poll can put out both the press and the
                // release. A tap differs in exactly this.
                event.Type = PlatformEvent::MOUSE_DOWN;
                made.push_back(event);
                event.Type = PlatformEvent::MOUSE_UP;
            }
            else
            {
                event.Type = name == "press" ? PlatformEvent::MOUSE_DOWN
                             : name == "release" ? PlatformEvent::MOUSE_UP
                                                 : PlatformEvent::MOUSE_MOVE;
            }
            made.push_back(event);
        }
        else if (name == "tap")
        {
            // Down and up a few frames apart, as a finger taps: some buttons
            // take a press only in a frame of its own.
            ok = ParsePosition(words, event, why);
            event.Touch = LEMB_LEFT;
            event.Type = PlatformEvent::MOUSE_DOWN;
            made.push_back(event);
            PlatformEvent wait;
            wait.Type = PlatformEvent::WAIT_FRAMES;
            wait.Count = 3;
            wait.Line = number;
            made.push_back(wait);
            event.Type = PlatformEvent::MOUSE_UP;
            // The wait before it restarts the player's clock, and times count from there. In "5
            // tap @NAME" a release that kept the 5 would come five seconds after the wait instead
            // of right away.
            event.Time = 0.0;
            made.push_back(event);
        }
        else if (name == "swipe")
        {
            // Copied before the start position is read, so an element name at the start can't
            // carry over to an end given in pixels.
            PlatformEvent to = event;
            std::string steps;
            uint32_t count = 8;
            ok = ParsePosition(words, event, why) && ParsePosition(words, to, why);
            // The number of steps is optional and stays 8 without it. Zero is refused because the
            // steps divide by count.
            if (ok && (words >> steps) && (!ParseCount(steps, MAX_SWIPE_STEPS, count) || count == 0))
                ok = false, why = "bad number of steps";
            if (ok)
            {
                event.Type = PlatformEvent::MOUSE_DOWN;
                event.Touch = LEMB_LEFT;
                made.push_back(event);
                PlatformEvent wait;
                wait.Type = PlatformEvent::WAIT_FRAMES;
                wait.Count = 1;
                wait.Line = number;
                // Each move gets a frame of its own through the wait in front of it, so the game
                // can see the finger travel instead of one jump.
                for (uint32_t step = 1; step <= count; ++step)
                {
                    made.push_back(wait);
                    // Starts from the end position. When either end is a named element, each move
                    // goes straight there, since the pixel positions aren't known until play time.
                    PlatformEvent move = to;
                    move.Type = PlatformEvent::MOUSE_MOVE;
                    move.Time = 0.0;
                    // Between two pixel positions the moves go along the line.
                    if (event.Name.empty() && to.Name.empty())
                    {
                        // From x 0 to x 80 in 8 steps, step 1 gives t = 0.125 and x = 10, and the
                        // last step gives t = 1, the end itself.
                        const float t = static_cast<float>(step) / static_cast<float>(count);
                        move.X = event.X + (to.X - event.X) * t;
                        move.Y = event.Y + (to.Y - event.Y) * t;
                    }
                    made.push_back(move);
                }
                made.push_back(wait);
                to.Type = PlatformEvent::MOUSE_UP;
                to.Touch = LEMB_LEFT;
                to.Time = 0.0;
                made.push_back(to);
            }
        }
        else if (name == "touch-down" || name == "touch-move" || name == "touch-up" || name == "touch-cancel")
        {
            // Fingers carry their own id, and their positions are surface coordinates: HandleEvent
            // passes them to PostTouch as they are, while mouse positions are converted from
            // pixels first.
            unsigned long long id = 0;
            ok = static_cast<bool>(words >> id >> event.X >> event.Y);
            event.Touch = id;
            event.Type = name == "touch-down"   ? PlatformEvent::FINGER_DOWN
                         : name == "touch-move" ? PlatformEvent::FINGER_MOVE
                         : name == "touch-up"   ? PlatformEvent::FINGER_UP
                                                : PlatformEvent::FINGER_CANCEL;
            made.push_back(event);
        }
        else if (name == "stick")
        {
            std::string sx, sy, frames;
            double x = 0.0, y = 0.0;
            // Both axes run from -1 to 1. Without a number of frames the stick stays where it was
            // put until a later event moves it.
            ok = (words >> sx >> sy) && ParseNumber(sx, x) && ParseNumber(sy, y) && std::fabs(x) <= 1.0 &&
                 std::fabs(y) <= 1.0;
            if (!ok)
                why = "bad stick";
            event.Type = PlatformEvent::CONTROLLER_STICK;
            event.X = static_cast<float>(x);
            event.Y = static_cast<float>(y);
            made.push_back(event);
            if (ok && (words >> frames))
            {
                PlatformEvent wait;
                wait.Type = PlatformEvent::WAIT_FRAMES;
                wait.Line = number;
                ok = ParseCount(frames, MAX_WAIT_FRAMES, wait.Count) && wait.Count > 0;
                if (!ok)
                    why = "bad stick";
                made.push_back(wait);
                // The centre event comes after the wait and lets the stick go; its time is zero
                // because the wait restarts the clock.
                PlatformEvent centre = event;
                centre.Time = 0.0;
                centre.X = centre.Y = 0.0f;
                made.push_back(centre);
            }
        }
        else if (name == "pad")
        {
            // A game controller's button held a few frames (or FRAMES), then
            // let go, as a thumb presses it.
            std::string button, frames;
            // For a pad event Count holds a mask of button bits, not a number of frames.
            ok = static_cast<bool>(words >> button) && ParsePadButton(button, event.Count);
            if (!ok)
                why = "bad pad button";
            event.Type = PlatformEvent::CONTROLLER_BUTTONS;
            made.push_back(event);
            PlatformEvent wait;
            wait.Type = PlatformEvent::WAIT_FRAMES;
            wait.Count = 3;
            wait.Line = number;
            if (ok && (words >> frames) && (!ParseCount(frames, MAX_WAIT_FRAMES, wait.Count) || wait.Count == 0))
                ok = false, why = "bad pad frames";
            made.push_back(wait);
            event.Time = 0.0;
            // An empty mask lets go of all the pad's buttons, because HandleEvent replaces the
            // held mask with Count.
            event.Count = 0;
            made.push_back(event);
        }
        else if (name == "key")
        {
            std::string key;
            // No other key is known. A refusal here sets no reason, so the message falls back to
            // "bad event".
            ok = static_cast<bool>(words >> key) && key == "escape";
            event.Type = PlatformEvent::BACK;
            made.push_back(event);
        }
        else if (name == "text")
        {
            // A single word, as >> stops at a blank. The limit counts bytes, and HandleEvent sends
            // one message for each of them.
            ok = static_cast<bool>(words >> event.Text) && event.Text.size() <= 32;
            event.Type = PlatformEvent::TEXT;
            made.push_back(event);
        }
        else if (name == "resize")
        {
            ok = static_cast<bool>(words >> event.Width >> event.Height) && event.Width >= VIEW_SIDE_MIN &&
                 event.Height >= VIEW_SIDE_MIN && event.Width <= VIEW_SIDE_MAX && event.Height <= VIEW_SIDE_MAX;
            event.Type = PlatformEvent::RESIZED;
            made.push_back(event);
        }
        else if (name == "seed")
        {
            // The run's random sources start from the seed, whichever line
            // it stands on; a script has one.
            std::string value;
            // The full range of uint32_t, kept in Count, where GetPlatformEventScriptSeed picks it
            // up.
            ok = static_cast<bool>(words >> value) && ParseCount(value, 0xFFFFFFFFu, event.Count);
            for (const PlatformEvent& earlier : events)
                if (earlier.Type == PlatformEvent::SEED)
                    ok = false;
            if (!ok)
                why = "bad seed (one a script, 0 to 4294967295)";
            event.Type = PlatformEvent::SEED;
            made.push_back(event);
        }
        else if (name == "wait")
        {
            ok = ParseWait(words, event);
            if (!ok)
                why = "bad wait";
            made.push_back(event);
        }
        else if (name == "hold")
        {
            // A left press held for a while, then let go where it was
            // pressed: "hold @NAME 2.5 s" or "hold X Y 40 frames".
            ok = ParsePosition(words, event, why);
            // Filled by ParseWait, so a hold can last frames or seconds. Either kind restarts the
            // clock, which is why the release below has time zero.
            PlatformEvent wait;
            wait.Line = number;
            if (ok && !ParseWait(words, wait))
                ok = false, why = "bad hold (a position, then N frames or S s)";
            event.Touch = LEMB_LEFT;
            event.Type = PlatformEvent::MOUSE_DOWN;
            made.push_back(event);
            made.push_back(wait);
            event.Type = PlatformEvent::MOUSE_UP;
            event.Time = 0.0;
            made.push_back(event);
        }
        else if (name == "wait-for")
        {
            std::string kind, frames;
            words >> kind >> event.Name;
            event.Count = DEFAULT_WAIT_FRAMES;
            event.Type = kind == "state" ? PlatformEvent::WAIT_STATE : PlatformEvent::WAIT_ELEMENT;
            // A missing kind or name leaves an empty string, and both tests refuse that.
            ok = (kind == "state" || kind == "element") && IsProbeName(event.Name);
            if (ok && (words >> frames))
                ok = ParseCount(frames, MAX_WAIT_FRAMES, event.Count) && event.Count > 0;
            if (!ok)
                why = "bad wait-for (element NAME or state NAME, then frames)";
            made.push_back(event);
        }
        else if (name == "challenge")
        {
            // A Game Center challenge event of the local player, with its
            // message (the rest of the line).
            std::string kind;
            ok = static_cast<bool>(words >> kind) &&
                 (kind == "received" || kind == "completed" || kind == "remote-completed");
            // HandleEvent casts this number to GameCenter::ChallengeEvent, so 0, 1 and 2 have to
            // keep matching that enum.
            event.Count = kind == "received" ? 0u : kind == "completed" ? 1u : 2u;
            // std::ws drops the blanks before the message; blanks inside it stay. As this takes
            // the whole rest of the line, the later test for extra words finds nothing.
            std::getline(words >> std::ws, event.Text);
            if (!ok || event.Text.empty() || event.Text.size() > 256)
                ok = false, why = "bad challenge (received, completed or remote-completed, then its message)";
            event.Type = PlatformEvent::CHALLENGE;
            made.push_back(event);
        }
        else if (name == "audio")
        {
            // "audio interruption begin|end": the audio session's interruption.
            std::string what, phase;
            ok = (words >> what >> phase) && what == "interruption" && (phase == "begin" || phase == "end");
            if (!ok)
                why = "bad audio event (interruption begin or interruption end)";
            event.Type = PlatformEvent::AUDIO_INTERRUPTION;
            // 1 stands for the beginning and 0 for the end; HandleEvent passes it on as a bool.
            event.Count = phase == "begin" ? 1u : 0u;
            made.push_back(event);
        }
        else if (name == "focus-lost" || name == "focus-gained" || name == "minimise" || name == "restore" ||
                 name == "memory-warning" || name == "close")
        {
            event.Type = name == "focus-lost"       ? PlatformEvent::FOCUS_LOST
                         : name == "focus-gained"   ? PlatformEvent::FOCUS_GAINED
                         : name == "minimise"       ? PlatformEvent::MINIMISED
                         : name == "restore"        ? PlatformEvent::RESTORED
                         : name == "memory-warning" ? PlatformEvent::MEMORY_WARNING
                                                    : PlatformEvent::CLOSE;
            made.push_back(event);
        }
        else
        {
            ok = false;
            why = "unknown event";
        }
        // Applies to tap, click, press and hold. A swipe's press isn't among them and keeps the
        // Lands value it was created with.
        for (PlatformEvent& press : made)
            if (ok && presses && press.Type == PlatformEvent::MOUSE_DOWN)
            {
                if (press.Name.empty())
                    press.Lands = scene ? PlatformEvent::SCENE : PlatformEvent::BUTTON;
                else if (scene)
                    ok = false, why = "\"scene\" is for a press at pixels, not at a named element";
            }
        // Runs after the branches, when each has read what it knows, so a leftover word means a
        // mistyped line.
        if (ok && !AtEnd(words))
            ok = false, why = "more than the event takes";
        if (ok && events.size() + made.size() > MAX_SCRIPT_EVENTS)
            ok = false, why = "more than 10000 events";
        if (!ok)
        {
            error = "line " + std::to_string(number) + ": " + (why.empty() ? "bad event" : why) + ": " +
                    PrintableLine(line);
            return false;
        }
        // Lines are added whole or not at all, so a refused gesture leaves no press without its
        // release.
        events.insert(events.end(), made.begin(), made.end());
    }
    return true;
}

bool ReadPlatformEventScript(const char* path, std::vector<PlatformEvent>& events, std::string& error)
{
    // A named pipe or a device in the script's place is refused, not waited on.
    FILE* file = path ? OpenRegularFileForReading(path) : nullptr;
    if (!file)
    {
        error = "cannot open the file (not a regular file)";
        return false;
    }
    // One byte more than allowed: if fread fills it, the file is too large, and its size need not
    // be asked for beforehand.
    std::string text(MAX_SCRIPT_BYTES + 1, '\0');
    const size_t size = std::fread(&text[0], 1, text.size(), file);
    std::fclose(file);
    if (size > MAX_SCRIPT_BYTES)
    {
        error = "larger than 1 MiB";
        return false;
    }
    text.resize(size);
    return ParsePlatformEventScript(text, events, error);
}

// ---------------------------------------------------------------------------
// Played scripts

PlatformEventPlayer::PlatformEventPlayer(std::vector<PlatformEvent> events, Probe* probe, uint32_t width,
                                         uint32_t height)
    : Events(std::move(events)), Questions(probe), Width(width ? width : 1), Height(height ? height : 1)
{
}

// Records the reason and returns false, so Poll and CheckPress can return its result directly.
// From then on a filled Failure makes each Poll return false.
bool PlatformEventPlayer::Fail(const PlatformEvent& event, const std::string& why)
{
    Failure = "line " + std::to_string(event.Line) + ": " + why;
    return false;
}

// Moves to the next event and forgets what belonged to the last one. Clearing Asked matters:
// otherwise the answer to an old question could be taken for the new event's.
void PlatformEventPlayer::NextStep()
{
    ++Next;
    StepStarted = false;
    Asked = false;
    UnknownSince = -1;
}

// Works across several polls: the first call asks and returns false, and later ones look for the
// answer. x and y count just when it returns true. A name not found is asked for again, so callers
// have to set their own limit on the wait.
bool PlatformEventPlayer::Resolve(uint32_t kind, const std::string& name, float& x, float& y)
{
    if (!Questions)
        return false;
    // With a question open no second one is sent; without an answer yet, the step simply tries
    // again at the next poll.
    if (Asked)
    {
        bool found = false, known = true;
        if (!Questions->GetAnswer(Serial, found, known, x, y))
            return false;
        Asked = false;
        if (found)
            return true;
        // UnknownSince holds the frame where a run of "no such name" answers began, or -1. One
        // answer that knows the name ends the run, even if the element isn't showing.
        if (known)
            UnknownSince = -1;
        else if (UnknownSince < 0)
            UnknownSince = CurrentFrame;
    }
    // The game answers after each frame: asking again at once asks once a frame.
    Serial = Questions->Ask(kind, name);
    Asked = true;
    return false;
}

// Ends the wait early for a name the game doesn't know, such as a misspelt one, instead of using
// up the step's whole limit. The name has to stay unknown for UNKNOWN_FRAMES, so one early answer
// isn't enough.
bool PlatformEventPlayer::FailIfUnknown(const PlatformEvent& event)
{
    if (UnknownSince < 0 || CurrentFrame - static_cast<uint64_t>(UnknownSince) < UNKNOWN_FRAMES)
        return false;
    Fail(event, "the element " + event.Name + " is on no screen, and the game has nothing of that name");
    return true;
}

// Judges a press after it has been put out, since the answer comes in a later poll. True means no
// objection so far, including when no press is pending or its answer is still to come.
bool PlatformEventPlayer::CheckPress()
{
    bool onButton = false;
    std::string button;
    // PressPending is set only where Questions isn't null, so testing it first keeps the call from
    // going through a null pointer.
    if (!PressPending || !Questions->GetPointAnswer(PressSerial, onButton, button))
        return true;
    PressPending = false;
    char at[64];
    std::snprintf(at, sizeof(at), "the press at %.0f %.0f", Press.X, Press.Y);
    if (Press.Lands == PlatformEvent::BUTTON && !onButton)
        return Fail(Press, std::string(at) + " lands on no button of the screens shown (a press meant for the scene "
                                             "ends its line with \"scene\")");
    if (Press.Lands == PlatformEvent::SCENE && onButton)
        return Fail(Press, std::string(at) + ", meant for the scene, lands on the button " + button +
                               " (a button is tapped by its name: @" + button + ")");
    return true;
}

// Appends the events that are due to out, possibly several in one call, and returns true while it
// waits and after the last event. False means the script has failed, with the reason in Failure.
// now is in seconds, the unit of Duration.
bool PlatformEventPlayer::Poll(double now, uint32_t frames, std::vector<PlatformEvent>& out)
{
    if (!Failure.empty())
        return false;
    CurrentFrame = frames;
    // Before anything else, so a press that landed wrong stops the script before further events go
    // out.
    if (!CheckPress())
        return false;
    // A negative value marks a player that hasn't been polled yet; its clock starts with the first
    // poll.
    if (ClockStart < 0.0)
        ClockStart = now;
    while (Next < Events.size())
    {
        PlatformEvent& event = Events[Next];
        // A step begins when the player first reaches it, not when the one before was written, so
        // frame and second waits measure from here.
        if (!StepStarted)
        {
            StepStarted = true;
            StepStartTime = now;
            StepStartFrame = frames;
        }
        const uint32_t framesWaited = frames - StepStartFrame;
        float x = 0.0f, y = 0.0f;
        switch (event.Type)
        {
        case PlatformEvent::WAIT_FRAMES:
            // A wait of 3 first reached at frame 100 ends at the first poll with frames at 103 or
            // more. A count of 0 passes at once.
            if (framesWaited < event.Count)
                return true;
            // A finished wait restarts the clock, so the times after it count from its end. This
            // includes the waits inside a tap, swipe, hold or pad line.
            ClockStart = now;
            NextStep();
            continue;
        case PlatformEvent::WAIT_SECONDS:
            if (now - StepStartTime < event.Duration)
                return true;
            ClockStart = now;
            NextStep();
            continue;
        case PlatformEvent::SEED:
            // Nothing to play: the seed is read from the list by GetPlatformEventScriptSeed, and
            // the clock runs on.
            NextStep();
            continue;
        case PlatformEvent::WAIT_ELEMENT:
        case PlatformEvent::WAIT_STATE:
            // The position is ignored here; what counts is that the question was answered with a
            // find. Kind 1 asks for an element and 2 for a state.
            if (!Resolve(event.Type == PlatformEvent::WAIT_STATE ? 2u : 1u, event.Name, x, y))
            {
                if (FailIfUnknown(event))
                    return false;
                if (framesWaited >= event.Count)
                    return Fail(event, (event.Type == PlatformEvent::WAIT_STATE ? "the state " : "the element ") +
                                           event.Name + " did not come within " + std::to_string(event.Count) +
                                           " frames");
                return true;
            }
            ClockStart = now;
            NextStep();
            continue;
        default:
            break;
        }
        // Events other than waits and seeds get here. Returning without NextStep keeps this one in
        // place for the next poll, and the events behind it wait too, so the script's order holds.
        if (now - ClockStart < event.Time)
            return true;
        if (!event.Name.empty())
        {
            // Taken where the element shows when the event is due.
            if (!Resolve(1u, event.Name, x, y))
            {
                if (FailIfUnknown(event))
                    return false;
                if (framesWaited >= ELEMENT_FRAMES)
                    return Fail(event, "the element " + event.Name + " did not show within " +
                                           std::to_string(ELEMENT_FRAMES) + " frames");
                return true;
            }
            // A copy, so the script's own event stays as it is. The answer is a fraction of the
            // view: x 0.5 in a view 640 wide becomes pixel 320.
            PlatformEvent resolved = event;
            resolved.X = x * static_cast<float>(Width);
            resolved.Y = y * static_cast<float>(Height);
            out.push_back(resolved);
            // The rest of a click or swipe on the same element goes to the
            // same place.
            for (size_t i = Next + 1; i < Events.size() && Events[i].Line == event.Line; ++i)
                if (Events[i].Name == event.Name)
                {
                    // Without its name the event takes the plain pixel path, so the release still
                    // goes out if the press makes the element move or disappear.
                    Events[i].Name.clear();
                    Events[i].X = resolved.X;
                    Events[i].Y = resolved.Y;
                }
            NextStep();
            continue;
        }
        // Positions of named elements after a resize are in the new view.
        if (event.Type == PlatformEvent::RESIZED && event.Width && event.Height)
        {
            Width = event.Width;
            Height = event.Height;
        }
        // Presses on named elements don't reach this point. The question is asked with fractions
        // of the view, the reverse of the scaling used for named elements.
        if (PressesChecked && Questions && event.Type == PlatformEvent::MOUSE_DOWN &&
            event.Lands != PlatformEvent::ANYWHERE)
        {
            // One press checked at a time: the next waits for its answer.
            if (PressPending)
                return true;
            PressSerial =
                Questions->AskPoint(event.X / static_cast<float>(Width), event.Y / static_cast<float>(Height));
            PressPending = true;
            // Kept for CheckPress, which needs the position, the expected target and the line
            // number after the player has moved on.
            Press = event;
        }
        out.push_back(event);
        NextStep();
    }
    return true;
}

// ---------------------------------------------------------------------------
// The delegate

void AppDelegateLinux::SetViewSize(uint32_t width, uint32_t height)
{
    // Never zero, because PostPointer divides by both sides.
    Width = width ? width : 1;
    Height = height ? height : 1;
}

// Phases are 0 began, 1 moved, 2 ended, and any other value cancelled, as PostTouch reads them.
// Turns view pixels into surface coordinates at the current view size.
void AppDelegateLinux::PostPixelTouch(int phase, uint64_t touch, float x, float y)
{
    float u = 0.0f, v = 0.0f;
    EAGLView::convertPointFromViewToSurface(x, y, 0.0f, 0.0f, static_cast<float>(Width), static_cast<float>(Height),
                                            u, v);
    PostTouch(phase, touch, u, v);
}

// Before there is a view the touch goes straight to the game, so both paths must keep the same
// meaning for each phase.
void AppDelegateLinux::PostTouch(int phase, uint64_t touch, float u, float v)
{
    // Through the delegate's view once the launch has made it.
    if (EAGLView* view = Delegate ? Delegate->glView : nullptr)
    {
        if (phase == 0)
            view->touchesBegan(Delegate, touch, u, v);
        else if (phase == 1)
            view->touchesMoved(touch, u, v);
        else if (phase == 2)
            view->touchesEnded(touch, u, v);
        else
            view->touchesCancelled(touch, u, v);
        return;
    }
    if (phase == 0)
        Game->PostTouchBegan(touch, u, v);
    else if (phase == 1)
        Game->PostTouchesMoved(touch, u, v);
    else if (phase == 2)
        Game->PostTouchesEnded(touch, u, v);
    else
        Game->PostTouchesCancelled(touch, u, v);
}

void AppDelegateLinux::PostPointer(float x, float y)
{
    // A position that hasn't changed posts nothing, so a press where the pointer already rests
    // sends just its touch.
    if (x == PointerX && y == PointerY)
        return;
    PointerX = x;
    PointerY = y;
    // Sent as a fraction of the view: x 320 in a view 640 wide is 0.5.
    Game->PostPointerPosition(x / static_cast<float>(Width), y / static_cast<float>(Height));
}

void AppDelegateLinux::SetWindowVisible(bool visible)
{
    // Several events can report the same change, for example a minimised window that is also
    // hidden; the delegate hears of it once.
    if (visible == WindowVisible)
        return;
    WindowVisible = visible;
    // The window as the platform describes it: its class and frame.
    char description[96];
    std::snprintf(description, sizeof(description), "<MyWindow: frame = (0 0; %u %u)>", Width, Height);
    Delegate->windowVisibilityChanged(description, visible);
}

// Carries out one event. Raw messages to the game go out only once IsInitializedMainSide is true;
// before that a back key or text is dropped, while the size and the pad state are still stored.
void AppDelegateLinux::HandleEvent(const PlatformEvent& event)
{
    switch (event.Type)
    {
    case PlatformEvent::MOUSE_DOWN:
    case PlatformEvent::MOUSE_UP:
    {
        if (event.Touch < LEMB_LEFT || event.Touch > LEMB_MIDDLE)
            break;
        // One bit for each button, with LEMB_LEFT at bit 0. The range test above keeps the shift
        // within the three buttons that the loop for moves goes through.
        const uint32_t bit = 1u << (event.Touch - LEMB_LEFT);
        const bool down = event.Type == PlatformEvent::MOUSE_DOWN;
        // A press while held or a release of a button that is up is the
        // platform repeating itself.
        if (down == ((HeldButtons & bit) != 0))
            break;
        // The test above has shown that the bit differs from the new state, so flipping it both
        // sets and clears correctly.
        HeldButtons ^= bit;
        // The pointer goes first, so the game has the position before the touch that happens
        // there.
        PostPointer(event.X, event.Y);
        PostPixelTouch(down ? 0 : 2, event.Touch, event.X, event.Y);
        break;
    }
    case PlatformEvent::POINTER_MOVE:
        PostPointer(event.X, event.Y);
        break;
    case PlatformEvent::MOUSE_MOVE:
        PostPointer(event.X, event.Y);
        // Each held button drags its own touch along. With none held a move changes just the
        // pointer, as POINTER_MOVE does.
        for (uint32_t n = 0; n < 3; ++n)
            if (HeldButtons & (1u << n))
                PostPixelTouch(1, LEMB_LEFT + n, event.X, event.Y);
        break;
    case PlatformEvent::FINGER_DOWN:
        PostTouch(0, event.Touch, event.X, event.Y);
        break;
    case PlatformEvent::FINGER_MOVE:
        PostTouch(1, event.Touch, event.X, event.Y);
        break;
    case PlatformEvent::FINGER_UP:
        PostTouch(2, event.Touch, event.X, event.Y);
        break;
    case PlatformEvent::FINGER_CANCEL:
        PostTouch(3, event.Touch, event.X, event.Y);
        break;
    case PlatformEvent::BACK:
        if (Game->IsInitializedMainSide())
            Game->PostRawMessage(GAMETHREADMESSAGE_BACK, nullptr, 0);
        break;
    case PlatformEvent::TEXT:
        if (!Game->IsInitializedMainSide())
            break;
        for (char c : event.Text)
        {
            // One byte per message and signed, so bytes above 0x7F arrive as negative numbers, the
            // way the message log prints them.
            const int8_t character = static_cast<int8_t>(c);
            Game->PostRawMessage(GAMETHREADMESSAGE_KEY_CHAR, &character, 1);
        }
        break;
    case PlatformEvent::FOCUS_LOST:
        // Resign active: the game is covered and its sound stops.
        Delegate->applicationWillResignActive();
        break;
    case PlatformEvent::FOCUS_GAINED:
        Delegate->applicationDidBecomeActive();
        break;
    case PlatformEvent::MINIMISED:
    case PlatformEvent::WINDOW_HIDDEN:
        // Out of sight, then the background: paused, the framebuffer
        // released. Without a window manager an unmapped window is the
        // minimised one.
        SetWindowVisible(false);
        Delegate->applicationDidEnterBackground();
        break;
    case PlatformEvent::RESTORED:
    case PlatformEvent::WINDOW_SHOWN:
        SetWindowVisible(true);
        Delegate->applicationWillEnterForeground();
        break;
    case PlatformEvent::WINDOW_EXPOSED:
        // Just makes the window visible; unlike the two cases above it doesn't bring the app to
        // the foreground.
        SetWindowVisible(true);
        break;
    case PlatformEvent::AUDIO_INTERRUPTION:
        AudioSessionStandin::Interrupt(event.Count != 0);
        break;
    case PlatformEvent::RESIZED:
    {
        // A size with a zero side or one equal to the current size changes nothing and posts
        // nothing.
        if (!event.Width || !event.Height || (event.Width == Width && event.Height == Height))
            break;
        // LargestSide 0 means that no limit is set. A refused size leaves the view, the drawable
        // and the game as they were.
        if (LargestSide && (event.Width > LargestSide || event.Height > LargestSide))
        {
            GameConsole::PrintError(0, "Ostrak: a resize to %ux%u refused: the device draws at most %ux%u",
                                    event.Width, event.Height, LargestSide, LargestSide);
            break;
        }
        // The view and the drawable take the new size even before the game is initialized; once it
        // is, they have it before the message goes out.
        SetViewSize(event.Width, event.Height);
        EAGLViewStandin::SetDrawableSize(event.Width, event.Height);
        if (!Game->IsInitializedMainSide())
            break;
        const uint32_t size[2] = {event.Width, event.Height};
        Game->PostRawMessage(GAMETHREADMESSAGE_RESOLUTION, size, sizeof(size));
        break;
    }
    case PlatformEvent::CHALLENGE:
        // Game Center delivers it to whoever handles the player's challenges.
        GameCenter::DeliverChallengeEvent(static_cast<GameCenter::ChallengeEvent>(event.Count), event.Text.c_str());
        break;
    case PlatformEvent::MEMORY_WARNING:
        Delegate->applicationDidReceiveMemoryWarning();
        break;
    case PlatformEvent::CLOSE:
        CloseRequested = true;
        break;
    case PlatformEvent::CONTROLLER_A:
        // The game reads its controllers itself once it runs.
        break;
    case PlatformEvent::CONTROLLER_STICK:
    case PlatformEvent::CONTROLLER_BUTTONS:
        // A played stick or button: the game takes the stick and the held
        // buttons together as its first controller's reading.
        if (event.Type == PlatformEvent::CONTROLLER_STICK)
            PadStickX = event.X, PadStickY = event.Y;
        else
            PadButtons = event.Count;
        if (Game->IsInitializedMainSide())
        {
            // x at byte 0, y at 4 and the button mask at 8, the layout WriteMessageLogLine reads
            // back. Sending all three each time means a stick event doesn't let go of a held
            // button, and a button event doesn't centre the stick.
            uint8_t reading[12];
            std::memcpy(reading, &PadStickX, 4);
            std::memcpy(reading + 4, &PadStickY, 4);
            std::memcpy(reading + 8, &PadButtons, 4);
            Game->PostRawMessage(GAMETHREADMESSAGE_CONTROLLER_STICK, reading, sizeof(reading));
        }
        break;
    case PlatformEvent::WAIT_FRAMES:
    case PlatformEvent::WAIT_SECONDS:
    case PlatformEvent::WAIT_ELEMENT:
    case PlatformEvent::WAIT_STATE:
    case PlatformEvent::SEED:
        // A script's player keeps its waits, and the host its seed.
        break;
    }
}

// A CLOSE event just sets CloseRequested; telling the delegate that the app ends is left to this
// call.
void AppDelegateLinux::Terminate() { Delegate->applicationWillTerminate(); }

// "de_AT.UTF-8" loses its encoding and becomes "de-AT", and "sr_RS@latin" becomes "sr-RS". A null
// or empty locale, "C" and "POSIX" give "en".
std::string LanguageCodeFromLocale(const char* locale)
{
    std::string code = locale ? locale : "";
    // Cut before the comparison below, so "C.UTF-8" counts as "C" too. Without either character
    // find_first_of gives npos and the whole string stays.
    code = code.substr(0, code.find_first_of(".@"));
    if (code.empty() || code == "C" || code == "POSIX")
        return "en";
    for (char& c : code)
        if (c == '_')
            c = '-';
    // At most 63 characters, whatever the length of the locale.
    return code.substr(0, 63);
}

// ---------------------------------------------------------------------------
// The message log

void WriteMessageLogLine(uint32_t id, const void* payload, uint32_t length, void* file)
{
    FILE* out = static_cast<FILE*>(file);
    if (!out)
        return;
    const uint8_t* bytes = static_cast<const uint8_t*>(payload);
    std::fprintf(out, "%u", id);
    switch (id)
    {
    case GAMETHREADMESSAGE_INIT:
        // The length is tested before the payload is touched, because a message can come with a
        // null payload and length 0, as BACK does. memcpy is used since the bytes need not be
        // aligned for the types read from them.
        if (length == 16)
        {
            uint32_t size[2];
            int32_t version[2];
            std::memcpy(size, bytes, 8);
            std::memcpy(version, bytes + 8, 8);
            std::fprintf(out, " %u %u %d %d", size[0], size[1], version[0], version[1]);
        }
        break;
    case GAMETHREADMESSAGE_RESOLUTION:
        if (length == 8)
        {
            uint32_t size[2];
            std::memcpy(size, bytes, 8);
            std::fprintf(out, " %u %u", size[0], size[1]);
        }
        break;
    case GAMETHREADMESSAGE_TOUCH_BEGAN:
    case GAMETHREADMESSAGE_TOUCH_ENDED:
    case GAMETHREADMESSAGE_TOUCH_MOVED:
        // Two floats and a 64-bit touch id, 8 + 8 bytes. A touch at the centre with id 1 adds "
        // 0.5000 0.5000 1".
        if (length == 16)
        {
            float position[2];
            uint64_t touch;
            std::memcpy(position, bytes, 8);
            std::memcpy(&touch, bytes + 8, 8);
            std::fprintf(out, " %.4f %.4f %llu", position[0], position[1], static_cast<unsigned long long>(touch));
        }
        break;
    case GAMETHREADMESSAGE_KEY_CHAR:
        if (length == 1)
            std::fprintf(out, " %d", static_cast<int>(static_cast<int8_t>(bytes[0])));
        break;
    case GAMETHREADMESSAGE_LANGUAGE:
        if (length == 8)
        {
            // One byte longer than the payload and zeroed, since a code that fills all 8 bytes has
            // no terminator of its own.
            char code[9] = {};
            std::memcpy(code, bytes, 8);
            std::fprintf(out, " %s", code);
        }
        break;
    case GAMETHREADMESSAGE_FORCE_TOUCH:
    case GAMETHREADMESSAGE_POINTER:
    case GAMETHREADMESSAGE_CONTROLLER_STICK:
        // At least 8 instead of exactly 8, because a controller reading has the button mask after
        // its two floats.
        if (length >= 8)
        {
            float values[2];
            std::memcpy(values, bytes, 8);
            std::fprintf(out, " %.4f %.4f", values[0], values[1]);
        }
        if (id == GAMETHREADMESSAGE_CONTROLLER_STICK && length == 12)
        {
            uint32_t buttons;
            std::memcpy(&buttons, bytes + 8, 4);
            // Prints the mask in hex: buttons 1 and 16 held together show as 0x11, and none held
            // shows as a plain 0.
            std::fprintf(out, " %#x", buttons);
        }
        break;
    default:
        break;
    }
    std::fputc('\n', out);
    // Flushed line by line, so the log is complete up to the last message even if the process ends
    // abruptly.
    std::fflush(out);
}

// Returns the first seed in the list, or fallback without one. It can be read before play begins,
// which is why the seed's line may stand anywhere in the script.
uint32_t GetPlatformEventScriptSeed(const std::vector<PlatformEvent>& events, uint32_t fallback)
{
    for (const PlatformEvent& event : events)
        if (event.Type == PlatformEvent::SEED)
            return event.Count;
    return fallback;
}
