// Radio panel tests and benchmarks: a music director output that plays
// nothing (they read the director's own state), and an FM channel on its
// fade slopes.
#pragma once

#include <string>

#include "Ostrak/Data/OstrakRadioConfig.h"
#include "Ostrak/Flow/OstrakMusicDirector.h"

namespace RadioPanelTest
{
class SilentOutput : public OstrakMusicDirectorOutput
{
public:
    uint32_t PlayEntry(const NameString&, Entity*, uint32_t, const DynArray<NameString>*) override { return 7; }
    void PauseVoice(uint32_t, Entity*, float) override {}
    void ResumeVoice(uint32_t, Entity*, float) override {}
    void SetVoiceVolume(uint32_t, Entity*, float, float) override {}
    void StopVoice(uint32_t, Entity*, float) override {}
    void SetChannelVolume(uint32_t, float, float) override {}
    uint32_t PlayFile(const char*, const SoundParamWrapper&) override { return 0; }
};

// The channel's station name is localised as "Radio/<name>".
inline OstrakRadioChannel Channel(const char* name, float inBegin, float inEnd, float outBegin, float outEnd)
{
    OstrakRadioChannel c;
    c.Name = NameString(name);
    c.NameLocalized = NameString((std::string("Radio/") + name).c_str());
    c.FadeInBeginFrequency = inBegin;
    c.FadeInEndFrequency = inEnd;
    c.FadeOutBeginFrequency = outBegin;
    c.FadeOutEndFrequency = outEnd;
    return c;
}
}  // namespace RadioPanelTest
