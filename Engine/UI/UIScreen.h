// UIScreen: one screen of the user interface. The screen stack offers it
// touches; it answers whether it took them. Screens also hold the selection
// candidates (the clickable areas that taps are tested against) and convert
// between their UI units and the unit square of the view. This base takes no
// touches and has no candidates; concrete screens override what they offer.
// Game thread only.
#pragma once

#include <cstdint>

#include "Core/Matrix.h"
#include "Core/SafePointer.h"
#include "Core/Vector.h"

class GameTimer;

class UIScreen : public SafePointerRoot
{
public:
    ~UIScreen() override = default;

    // Once per frame; true when the screen is visible and covers the scene.
    virtual bool Update() { return false; }
    // True while the screen is a visible input screen that stops gameplay.
    virtual bool StopsGameplay() const { return false; }
    virtual void Render(uint32_t width, uint32_t height, const GameTimer& smoothGameTimer,
                        const GameTimer& smoothGameplayTimer)
    {
        (void)width, (void)height, (void)smoothGameTimer, (void)smoothGameplayTimer;
    }
    virtual void OnGamepadNavigation(const Vector& direction) { (void)direction; }
    // True when the screen took the character.
    virtual bool OnKeyEvent(uint32_t character) { (void)character; return false; }

    // Each true when the screen took the touch (point in the unit square).
    virtual bool OnTouchBegin(const Vector& point, uint32_t tapId, uint64_t touchId);
    virtual bool OnTouchEnd(const Vector& point, uint32_t tapId, uint64_t touchId);
    virtual bool OnTouchMove(const Vector& point, uint32_t tapId, uint64_t touchId);

    // Index of the candidate of the element with that id, or -1.
    virtual int FindSelectionCandidate(int32_t elementId) const;
    virtual bool IsPointInSelectionCandidate(int index, const Vector& point) const;

    // UI point to unit-square point for a view of the given size (z, w copied).
    virtual void UIPointToScreenPoint(const Vector& point, float viewWidth, float viewHeight, Vector& out) const;
    virtual void ScreenPointToUIPoint(const Vector& point, float viewWidth, float viewHeight, Vector& out) const;
    // False when the position lies behind the camera.
    virtual bool WorldPositionToUIPoint(const Vector& position, float viewWidth, float viewHeight, const Matrix& view,
                                        const Matrix& projection, Vector& out) const;
    // The position through view and projection, mapped to the unit square
    // (y down); false when it lies behind the camera.
    static bool ProjectToUnitSquare(const Vector& position, const Matrix& view, const Matrix& projection, Vector& out);

    // The current touch points, written by the platform's main thread as
    // fingers go down, move and lift, and read by the game thread; guarded by
    // their own lock. A point is (x, y, 0, 1) in the unit square of the view.
    static void SetTouchPoint(uint64_t touchId, float x, float y);
    static void RemoveTouchPoint(uint64_t touchId);
    // Copies up to `capacity` points; returns how many there are.
    static int GetTouchPoints(uint64_t* touchIds, Vector* points, int capacity);
};
