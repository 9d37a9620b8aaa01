// Outside text through the host's script reader (the --events and --play
// files), and what it accepts through the script player, whose probe finds
// every other name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Standin/AppDelegate_Linux.h"

namespace
{
struct AlternatingProbe : PlatformEventPlayer::Probe
{
    uint32_t Serial = 0;
    uint32_t Ask(uint32_t, const std::string&) override { return ++Serial; }
    bool GetAnswer(uint32_t serial, bool& found, bool& known, float& x, float& y) override
    {
        found = serial % 2 == 0;
        known = serial % 3 != 0;
        x = 0.5f;
        y = 0.5f;
        return true;
    }
    uint32_t AskPoint(float, float) override { return ++Serial; }
    bool GetPointAnswer(uint32_t serial, bool& onButton, std::string& name) override
    {
        onButton = serial % 2 == 0;
        name = "Button";
        return true;
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<PlatformEvent> events;
    std::string error;
    if (!ParsePlatformEventScript(std::string(reinterpret_cast<const char*>(data), size), events, error))
        return 0;
    AlternatingProbe probe;
    PlatformEventPlayer player(events, &probe, 640, 360);
    player.SetPressesChecked(true);
    std::vector<PlatformEvent> out;
    // Waits are bounded by frames; a few hundred frames see most scripts through.
    for (uint32_t frame = 0; frame < 400 && !player.IsDone(); ++frame)
        if (!player.Poll(frame * 0.05, frame, out))
            break;
    return 0;
}
