#include "Standin/AppDelegate_Linux.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "Core/GameConsole.h"
#include "Standin/EAGLView_Standin.h"
#include "iPhone/GameThread.h"
#include "iPhone/RatePrompt.h"

// ---------------------------------------------------------------------------
// Event scripts

namespace
{
const size_t MAX_SCRIPT_BYTES = 1u << 20;
const size_t MAX_SCRIPT_EVENTS = 10000;

bool ParseButton(const std::string& name, uint64_t& touch)
{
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

bool FileExists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
}  // namespace

bool ParsePlatformEventScript(const std::string& text, std::vector<PlatformEvent>& events, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        ++number;
        std::istringstream words(line);
        std::string timeText, name;
        if (!(words >> timeText) || timeText[0] == '#')
            continue;
        char* end = nullptr;
        const double time = std::strtod(timeText.c_str(), &end);
        PlatformEvent event;
        event.Time = time;
        bool ok = end && !*end && time >= 0.0 && time < 1e6 && static_cast<bool>(words >> name);
        std::string button;
        if (!ok)
        {
        }
        else if (name == "click" || name == "press" || name == "release" || name == "drag")
        {
            ok = static_cast<bool>(words >> event.X >> event.Y);
            if (ok && name != "drag")
            {
                words >> button;
                ok = ParseButton(button, event.Touch);
            }
            if (ok && name == "click")
            {
                event.Type = PlatformEvent::MOUSE_DOWN;
                events.push_back(event);
                event.Type = PlatformEvent::MOUSE_UP;
            }
            else
            {
                event.Type = name == "press" ? PlatformEvent::MOUSE_DOWN
                             : name == "release" ? PlatformEvent::MOUSE_UP
                                                 : PlatformEvent::MOUSE_MOVE;
            }
        }
        else if (name == "touch-down" || name == "touch-move" || name == "touch-up" || name == "touch-cancel")
        {
            unsigned long long id = 0;
            ok = static_cast<bool>(words >> id >> event.X >> event.Y);
            event.Touch = id;
            event.Type = name == "touch-down"   ? PlatformEvent::FINGER_DOWN
                         : name == "touch-move" ? PlatformEvent::FINGER_MOVE
                         : name == "touch-up"   ? PlatformEvent::FINGER_UP
                                                : PlatformEvent::FINGER_CANCEL;
        }
        else if (name == "key")
        {
            std::string key;
            ok = static_cast<bool>(words >> key) && key == "escape";
            event.Type = PlatformEvent::BACK;
        }
        else if (name == "text")
        {
            ok = static_cast<bool>(words >> event.Text) && event.Text.size() <= 32;
            event.Type = PlatformEvent::TEXT;
        }
        else if (name == "resize")
        {
            ok = static_cast<bool>(words >> event.Width >> event.Height) && event.Width > 0 && event.Height > 0 &&
                 event.Width <= 16384 && event.Height <= 16384;
            event.Type = PlatformEvent::RESIZED;
        }
        else if (name == "focus-lost")
            event.Type = PlatformEvent::FOCUS_LOST;
        else if (name == "focus-gained")
            event.Type = PlatformEvent::FOCUS_GAINED;
        else if (name == "minimise")
            event.Type = PlatformEvent::MINIMISED;
        else if (name == "restore")
            event.Type = PlatformEvent::RESTORED;
        else if (name == "memory-warning")
            event.Type = PlatformEvent::MEMORY_WARNING;
        else if (name == "close")
            event.Type = PlatformEvent::CLOSE;
        else
            ok = false;
        if (!ok || events.size() >= MAX_SCRIPT_EVENTS)
        {
            error = "line " + std::to_string(number) + ": " + line.substr(0, 200);
            return false;
        }
        events.push_back(event);
    }
    return true;
}

bool ReadPlatformEventScript(const char* path, std::vector<PlatformEvent>& events, std::string& error)
{
    std::ifstream file(path ? path : "", std::ios::binary);
    if (!file)
    {
        error = "cannot open the file";
        return false;
    }
    std::string text(MAX_SCRIPT_BYTES + 1, '\0');
    file.read(&text[0], static_cast<std::streamsize>(text.size()));
    const size_t size = static_cast<size_t>(file.gcount());
    if (size > MAX_SCRIPT_BYTES)
    {
        error = "larger than 1 MiB";
        return false;
    }
    text.resize(size);
    return ParsePlatformEventScript(text, events, error);
}

// ---------------------------------------------------------------------------
// Splash images and intro videos

SplashSequence::SplashSequence(const std::string& bundle, uint32_t width, uint32_t height)
    : Bundle(bundle), Width(width), Height(height)
{
}

const char* SplashSequence::GetImageSuffix(uint32_t width, uint32_t height, bool& rotated)
{
    struct Entry
    {
        uint32_t Width, Height;
        const char* Suffix;
        bool Rotated;
    };
    static const Entry entries[] = {
        {1136, 640, "-568h@2x.png", true},
        {960, 640, "@2x.png", true},
        {1024, 768, "-Landscape~ipad.png", false},
        {2048, 1536, "-Landscape@2x~ipad.png", false},
        {480, 320, ".png", true},
    };
    for (const Entry& entry : entries)
        if (entry.Width == width && entry.Height == height)
        {
            rotated = entry.Rotated;
            return entry.Suffix;
        }
    rotated = false;
    return nullptr;
}

void SplashSequence::SetMode(uint32_t mode)
{
    Mode = mode;
    ModeHistory.push_back(mode);
}

bool SplashSequence::SetLaunchImage(const char* name)
{
    ImagePath.clear();
    Rotated = false;
    bool rotated = false;
    const char* suffix = GetImageSuffix(Width, Height, rotated);
    if (!name || !suffix)
        return false;
    const std::string path = Bundle + "/" + name + suffix;
    if (!FileExists(path))
        return false;
    ImagePath = path;
    Rotated = rotated;
    return true;
}

void SplashSequence::GetTransform(float& a, float& b, float& c, float& d) const
{
    if (Rotated && Width && Height)
    {
        a = 0.0f;
        b = -static_cast<float>(Height) / static_cast<float>(Width);
        c = static_cast<float>(Width) / static_cast<float>(Height);
        d = 0.0f;
        return;
    }
    a = d = 1.0f;
    b = c = 0.0f;
}

void SplashSequence::Start(double now)
{
    Alpha = 1.0f;
    Step = 0;
    if (SetLaunchImage("Default"))
    {
        SetMode(MODE_IMAGES);
        NextTick = now + 1.0;
        return;
    }
    EndImageMode(now);
}

bool SplashSequence::StartVideos()
{
    // No video decoder on this host: every intro video found counts as played.
    if (!FileExists(Bundle + "/Start.mp4"))
        return false;
    SetMode(MODE_VIDEOS);
    for (unsigned index = 0; index < 100; ++index)
    {
        char name[32];
        if (index == 0)
            std::snprintf(name, sizeof(name), "Start.mp4");
        else
            std::snprintf(name, sizeof(name), "Start%02u.mp4", index);
        if (!FileExists(Bundle + "/" + name))
            break;
        GameConsole::Print(0, 2, "Intro video %s skipped: no video decoder", name);
    }
    return true;
}

void SplashSequence::EndImageMode(double now)
{
    (void)now;
    ImagePath.clear();
    Rotated = false;
    StartVideos();
    SetMode(MODE_ACTIVE);
}

namespace
{
const float FADE_EPSILON = 1e-4f;
}

bool SplashSequence::Tick(double now)
{
    while (Mode == MODE_IMAGES && now >= NextTick)
    {
        if (ImagePath.empty())
        {
            EndImageMode(now);
            break;
        }
        ++Ticks;
        const double next = 1.0 / 60.0;
        switch (Step)
        {
        case 0:  // "Default" fades out
        case 2:  // "ExtraSplash" fades out
        case 4:  // "ExtraSplash2" fades out
            Alpha -= 0.02f;
            NextTick += next;
            // Fifty steps of 0.02 in float arithmetic land within rounding of 0.
            if (Alpha <= FADE_EPSILON)
            {
                Alpha = 0.0f;
                if (Step == 4 || !SetLaunchImage(Step == 0 ? "ExtraSplash" : "ExtraSplash2"))
                    EndImageMode(now);
                else
                    ++Step;
            }
            break;
        default:  // 1, 3: fade in, then hold for a second
            Alpha += 0.02f;
            NextTick += next;
            if (Alpha >= 1.0f - FADE_EPSILON)
            {
                Alpha = 1.0f;
                ++Step;
                NextTick += 1.0 - next;
            }
            break;
        }
    }
    return Mode != MODE_ACTIVE;
}

bool SplashSequence::OnTouch()
{
    if (Mode == MODE_IMAGES)
    {
        ImagePath.clear();
        return true;
    }
    return OnVideoClick();
}

bool SplashSequence::OnVideoClick() { return Mode == MODE_VIDEOS; }

// ---------------------------------------------------------------------------
// The delegate

void AppDelegateLinux::SetViewSize(uint32_t width, uint32_t height)
{
    Width = width ? width : 1;
    Height = height ? height : 1;
}

void AppDelegateLinux::StartGameActiveMode(const char* osVersion, const char* language)
{
    Game->InitPhase1(Width, Height, osVersion);
    RatePrompt::Setup();
    Game->InitPhase2();
    Game->PostLanguage(language);
    Game->PostForceTouch(-1.0f, -1.0f);
    if (Active)
        Game->ResumeOrOverlayOff(false);
}

void AppDelegateLinux::PostPixelTouch(int phase, uint64_t touch, float x, float y)
{
    const float u = x / static_cast<float>(Width), v = y / static_cast<float>(Height);
    if (phase == 0)
        Game->PostTouchBegan(touch, u, v);
    else if (phase == 1)
        Game->PostTouchesMoved(touch, u, v);
    else
        Game->PostTouchesEnded(touch, u, v);
}

void AppDelegateLinux::PostPointer(float x, float y)
{
    if (x == PointerX && y == PointerY)
        return;
    PointerX = x;
    PointerY = y;
    Game->PostPointerPosition(x / static_cast<float>(Width), y / static_cast<float>(Height));
}

void AppDelegateLinux::HandleEvent(const PlatformEvent& event)
{
    switch (event.Type)
    {
    case PlatformEvent::MOUSE_DOWN:
    case PlatformEvent::MOUSE_UP:
    {
        if (event.Touch < LEMB_LEFT || event.Touch > LEMB_MIDDLE)
            break;
        const uint32_t bit = 1u << (event.Touch - LEMB_LEFT);
        const bool down = event.Type == PlatformEvent::MOUSE_DOWN;
        // A press while held or a release of a button that is up is the
        // platform repeating itself.
        if (down == ((HeldButtons & bit) != 0))
            break;
        HeldButtons ^= bit;
        PostPointer(event.X, event.Y);
        PostPixelTouch(down ? 0 : 2, event.Touch, event.X, event.Y);
        break;
    }
    case PlatformEvent::POINTER_MOVE:
        PostPointer(event.X, event.Y);
        break;
    case PlatformEvent::MOUSE_MOVE:
        PostPointer(event.X, event.Y);
        for (uint32_t n = 0; n < 3; ++n)
            if (HeldButtons & (1u << n))
                PostPixelTouch(1, LEMB_LEFT + n, event.X, event.Y);
        break;
    case PlatformEvent::FINGER_DOWN:
        Game->PostTouchBegan(event.Touch, event.X, event.Y);
        break;
    case PlatformEvent::FINGER_MOVE:
        Game->PostTouchesMoved(event.Touch, event.X, event.Y);
        break;
    case PlatformEvent::FINGER_UP:
        Game->PostTouchesEnded(event.Touch, event.X, event.Y);
        break;
    case PlatformEvent::FINGER_CANCEL:
        Game->PostTouchesCancelled(event.Touch, event.X, event.Y);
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
            const int8_t character = static_cast<int8_t>(c);
            Game->PostRawMessage(GAMETHREADMESSAGE_KEY_CHAR, &character, 1);
        }
        break;
    case PlatformEvent::FOCUS_LOST:
        // Resign active: the game is covered and its sound stops.
        if (!Active)
            break;
        Active = false;
        Game->PauseOrOverlayOn(true);
        Game->SuspendSound();
        break;
    case PlatformEvent::FOCUS_GAINED:
        if (Active)
            break;
        Active = true;
        Game->ResumeSound();
        Game->ResumeOrOverlayOff(true);
        break;
    case PlatformEvent::MINIMISED:
        Game->PauseOrOverlayOn(false);
        break;
    case PlatformEvent::RESTORED:
        Game->ResumeOrOverlayOff(false);
        break;
    case PlatformEvent::RESIZED:
    {
        if (!event.Width || !event.Height || (event.Width == Width && event.Height == Height))
            break;
        SetViewSize(event.Width, event.Height);
        EAGLViewStandin::SetDrawableSize(event.Width, event.Height);
        if (!Game->IsInitializedMainSide())
            break;
        const uint32_t size[2] = {event.Width, event.Height};
        Game->PostRawMessage(GAMETHREADMESSAGE_RESOLUTION, size, sizeof(size));
        break;
    }
    case PlatformEvent::MEMORY_WARNING:
        Game->PostMemoryWarning();
        break;
    case PlatformEvent::CLOSE:
        CloseRequested = true;
        break;
    case PlatformEvent::CONTROLLER_A:
        // The game reads its controllers itself once it runs.
        break;
    }
}

void AppDelegateLinux::Terminate()
{
    Active = false;
    Game->PauseOrOverlayOn(false);
    Game->Close();
}

std::string LanguageCodeFromLocale(const char* locale)
{
    std::string code = locale ? locale : "";
    code = code.substr(0, code.find_first_of(".@"));
    if (code.empty() || code == "C" || code == "POSIX")
        return "en";
    for (char& c : code)
        if (c == '_')
            c = '-';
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
            char code[9] = {};
            std::memcpy(code, bytes, 8);
            std::fprintf(out, " %s", code);
        }
        break;
    case GAMETHREADMESSAGE_FORCE_TOUCH:
    case GAMETHREADMESSAGE_POINTER:
        if (length == 8)
        {
            float values[2];
            std::memcpy(values, bytes, 8);
            std::fprintf(out, " %.4f %.4f", values[0], values[1]);
        }
        break;
    default:
        break;
    }
    std::fputc('\n', out);
    std::fflush(out);
}
