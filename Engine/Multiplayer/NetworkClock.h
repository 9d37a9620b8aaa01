// NetworkClock: the time stamped on replicated values, method calls and server
// frames, in microseconds. It runs a fixed lag (0.2 to 0.3 s) ahead of the
// system time and, when the game uses fixed logic steps, advances by whole
// steps. Game::Tick updates it once per frame in every build. Game thread only.
#pragma once

#include <cstdint>

class NetworkClock
{
public:
    static const int64_t STEP = 100000;     // one fixed logic step of game time, microseconds
    static const int64_t LEAD = 300000;     // the state update lag: how far Now runs ahead
    static const int64_t MAX_LAG = 100000;  // how far behind the lag point the stepped time may stay

    // steps: the fixed logic steps of this frame, or -1 when the game does
    // not use fixed steps; scale: the game's time-scale factor. Reads the
    // system time from the hardware clock.
    void Update(int steps, float scale);
    // The same with the system time given by the caller.
    void UpdateAt(int64_t systemTime, int steps, float scale);

    int64_t GetTime() const { return Now; }
    int64_t GetRealTime() const { return SystemTime; }
    int64_t GetSteppedTime() const { return SteppedTime; }
    void SetSteppedTime(int64_t time) { SteppedTime = time; }

private:
    int64_t Now = 0;
    int64_t SystemTime = 0;
    int64_t SteppedTime = 0;
};

extern NetworkClock gNetworkClock;
