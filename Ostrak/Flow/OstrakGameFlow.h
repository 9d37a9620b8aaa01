// OstrakGameFlow: the day and night state machine of the "Game" state. This
// form keeps the index of the current flow state and whether the flow runs;
// the flow states themselves (shelter day, ask for scavenge, the night at a
// location, the endings) join it with their code. Game thread only.
#pragma once

class OstrakGameFlow
{
public:
    // Flow state indices the rest of the game names.
    enum
    {
        STATE_NONE = -1,
        STATE_SHELTER_DAY = 3,
        STATE_SCAVENGE_NIGHT = 5,
        STATE_ENDING_DEFEAT = 6,
        STATE_ENDING_VICTORY = 7,
    };

    void SwitchTo(int index)
    {
        CurrentIndex = index;
        Running = true;
    }
    void Stop()
    {
        CurrentIndex = STATE_NONE;
        Running = false;
    }
    int GetCurrentIndex() const { return CurrentIndex; }
    bool IsRunning() const { return Running; }
    // The player's scavenger spends the night at a location.
    bool IsAtLocation() const { return CurrentIndex == STATE_SCAVENGE_NIGHT; }

private:
    int CurrentIndex = STATE_NONE;
    bool Running = false;
};
