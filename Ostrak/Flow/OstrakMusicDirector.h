// OstrakMusicDirector: the music and ambience of the shelter and the
// locations. This form counts its steps and whether its tracks play; the
// choice of music and ambience joins it with the sound groups.
// Game thread only.
#pragma once

#include <cstdint>

class OstrakMusicDirector
{
public:
    // One logic step.
    void Tick() { ++Steps; }
    // Stops the tracks that play.
    void StopTracks() { Playing = false; }
    // Back to a fresh director.
    void Reset()
    {
        Steps = 0;
        Playing = false;
    }
    uint32_t GetStepCount() const { return Steps; }
    bool IsPlaying() const { return Playing; }

private:
    uint32_t Steps = 0;
    bool Playing = false;
};

extern OstrakMusicDirector gOstrakMusicDirector;
