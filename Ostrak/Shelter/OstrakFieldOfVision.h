// OstrakFieldOfVision: the overlay that darkens the rooms the dwellers do
// not see. This form keeps its lifecycle (initialised, room geometry and
// resources released); the rooms' quads and their drawing join it with the
// shelter's rooms. Game thread only.
#pragma once

class OstrakFieldOfVision
{
public:
    void Init() { Initialized = true; }
    void ReleaseRoomGeometry() { RoomGeometry = false; }
    void ReleaseResources()
    {
        RoomGeometry = false;
        Initialized = false;
    }
    // Once per rendered frame.
    void Update() {}
    bool IsInitialized() const { return Initialized; }
    // Whether the overlay is drawn, and whether it shows the shelter (rather
    // than a scavenge location); set when a level starts.
    void SetEnabled(bool enabled, bool inShelter)
    {
        Enabled = enabled;
        InShelter = inShelter;
    }
    bool IsEnabled() const { return Enabled; }
    bool IsInShelter() const { return InShelter; }

private:
    bool Initialized = false;
    bool RoomGeometry = false;
    bool Enabled = false;
    bool InShelter = true;
};

extern OstrakFieldOfVision gOstrakFieldOfVision;
