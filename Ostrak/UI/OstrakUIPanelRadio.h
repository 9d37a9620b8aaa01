// OstrakUIPanelRadio: the shelter's radio receiver, a panel built twice by
// the in-game state ("Radio", and "Radio_KV" for the story scenario). The
// player tunes a dial value between 0 and 1; the story's mornings set it
// directly. This form keeps the dial value. Game thread only.
#pragma once

#include "Ostrak/UI/OstrakUIPanel.h"

class OstrakUIPanelRadio : public OstrakUIPanel
{
public:
    // The dial value, clamped to 0..1.
    void SetCurrentFrequency(float frequency)
    {
        CurrentFrequency = frequency < 0.0f ? 0.0f : frequency > 1.0f ? 1.0f : frequency;
    }
    float GetCurrentFrequency() const { return CurrentFrequency; }

private:
    float CurrentFrequency = 0.0f;
};
