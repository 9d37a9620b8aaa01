// What a morning leaves behind for the tests that run one: it silences the
// effect channels until its fade-in, sets the story counters and the
// memory-hole flag, and the first day locks the shelter camera on the
// intro. A test that enters the morning keeps one of these, which puts all
// of that back when it goes.
#pragma once

#include <cstdint>

#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakMusicDirector.h"
#include "Ostrak/Shelter/OstrakShelterCameraController.h"

namespace MorningTest
{
class MorningRestored
{
public:
    MorningRestored()
        : Cure(gOstrakGlobalState.KV1_BriselCure),
          Feed(gOstrakGlobalState.KV1_BriselFeed),
          AfterMemoryHole(gOstrakGlobalState.FirstDayAfterMemoryHole),
          CameraLocked(gOstrakShelterCameraController.GetIsLocked())
    {
    }
    ~MorningRestored()
    {
        for (uint32_t channel = 0; channel < OstrakMusicDirector::CHANNEL_COUNT; ++channel)
            gOstrakMusicDirector.SetChannelFade(channel, 1.0f, 0.0f);
        gOstrakGlobalState.KV1_BriselCure = Cure;
        gOstrakGlobalState.KV1_BriselFeed = Feed;
        gOstrakGlobalState.FirstDayAfterMemoryHole = AfterMemoryHole;
        gOstrakShelterCameraController.Lock(CameraLocked);
    }
    MorningRestored(const MorningRestored&) = delete;
    MorningRestored& operator=(const MorningRestored&) = delete;

private:
    int32_t Cure, Feed;
    bool AfterMemoryHole, CameraLocked;
};
}  // namespace MorningTest
