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

private:
    bool Initialized = false;
    bool RoomGeometry = false;
};

extern OstrakFieldOfVision gOstrakFieldOfVision;
