// Flow state 2, the morning. On entry it brings the game up to the new day:
// the home's entities are saved, the logged-in profile takes the day into
// its history and log and saves the running game, the day clock starts the
// next day, the day number is shown (which advances "CurrentDay"), the
// trauma system and the scene run their day checks, the night's raid is
// resolved, the scavengers due back return and, on the first day, the
// game's dwellers arrive; after a short step the flow goes on to the
// shelter day (state 3).
//
// This form keeps to what the day needs: the memory holes of a timeline,
// the day's story events and first-day parameters, the camera glide of a
// returning scavenger, music and radio are not here yet.
#pragma once

#include "Core/SafePointer.h"
#include "Ostrak/Flow/OstrakFlowState.h"

class OstrakGameEntity;

class OstrakFlowStateDayBegin : public OstrakFlowState
{
public:
    // How long the morning waits before the day intro, how long the intro
    // shows and how long its frame stays (a skip ends each early).
    static constexpr float MORNING_SECONDS = 1.0f;
    static constexpr float DAY_INTRO_SECONDS = 2.5f;
    static constexpr float DAY_FRAME_SECONDS = 1.5f;

    ~OstrakFlowStateDayBegin() override = default;

    void Enter() override;
    void Tick() override;

    OstrakGameEntity* GetReturningScavenger() const { return ReturningScavenger.Get(); }
    bool IsBackFromScavenge() const { return BackFromScavenge; }

private:
    // Who comes back this morning: the scavenge return table's due record;
    // else a dweller named "Tumrel" (placed at the "Entrance"); else, with
    // nobody alive at home, the earliest record, the clock and the scene
    // moved on to its return. With nobody back and nobody out, every
    // dweller hears that the scavenging is over.
    void SetupReturningScavenger();

    SafePointer<OstrakGameEntity> ReturningScavenger;
    bool BackFromScavenge = false;
};
