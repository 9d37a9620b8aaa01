// OstrakShelterCameraController: the camera over the shelter: its zoom
// factor (0 to 1 between the configured bounds), the point it looks at and
// a lock that stops the player from moving it. This form keeps the state
// that the game delegate and the flows set; moving the game camera joins it
// with the shelter scene. Game thread only.
#pragma once

#include "Core/SafePointer.h"
#include "Core/Vector.h"
#include "Engine/Scene/Entity.h"

class OstrakShelterCameraController
{
public:
    static constexpr float DEFAULT_ZOOM = 1.0f;

    void Init() { Reset(); }
    // One logic step: the zoom moves toward its target.
    void Tick() { Zoom = TargetZoom; }
    // The default zoom, no scrolling.
    void Reset()
    {
        Zoom = TargetZoom = DEFAULT_ZOOM;
        Locked = false;
    }
    void SetZoom(bool immediate, float factor)
    {
        TargetZoom = factor < 0.0f ? 0.0f : factor;
        if (immediate)
            Zoom = TargetZoom;
    }
    float GetZoom() const { return Zoom; }
    void FocusOnPoint(const Vector& point, float time)
    {
        FocusPoint = point;
        FocusTime = time;
    }
    const Vector& GetFocusPoint() const { return FocusPoint; }
    // Places the camera over the point at once.
    void SetPosition(const Vector& point) { FocusOnPoint(point, 0.0f); }
    // Asks the camera to move over the entity (kept as a request until the
    // camera follows entities).
    void FocusOnEntity(Entity* entity) { FocusEntity = SafePointer<Entity>(entity); }
    Entity* GetFocusEntity() const { return FocusEntity.Get(); }
    void Lock(bool locked) { Locked = locked; }
    bool IsLocked() const { return Locked; }

private:
    float Zoom = DEFAULT_ZOOM;
    float TargetZoom = DEFAULT_ZOOM;
    Vector FocusPoint = Vector(0.0f, 0.0f, 0.0f, 1.0f);
    float FocusTime = 0.0f;
    SafePointer<Entity> FocusEntity;
    bool Locked = false;
};

extern OstrakShelterCameraController gOstrakShelterCameraController;
