// NetworkClock: the clock of replication, in microseconds. Its real time is
// the system clock; its time is where replicated state is sampled, kept
// 0.3 s ahead of the real time. Game::Tick updates it once per frame in
// every build. Game thread only.
#pragma once

#include <cstdint>

class NetworkClock
{
public:
    static const int64_t STEP = 100000;       // one replication period, microseconds
    static const int64_t LEAD = 300000;       // how far the time runs ahead of the real time
    static const int64_t MAX_LAG = 100000;    // a stepped reference further behind is dropped

    // steps < 0: time = real time + LEAD. Otherwise the stepped reference
    // advances by steps * STEP / multiplier, and falls back to real time +
    // LEAD when it lags the real time by more than MAX_LAG.
    void Update(int steps, float multiplier);
    // The same with the system time given by the caller.
    void UpdateAt(int64_t realTime, int steps, float multiplier);

    int64_t GetRealTime() const { return RealTime; }
    int64_t GetTime() const { return CurrentTime; }

private:
    int64_t RealTime = 0;
    int64_t CurrentTime = 0;
};

extern NetworkClock gNetworkClock;
