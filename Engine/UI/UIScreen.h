// UIScreen: one screen of the user interface. The screen stack offers it
// touches; it answers whether it took them. Screens also hold the selection
// candidates (the clickable areas that taps are tested against) and convert
// between their UI units and the unit square of the view. This base takes no
// touches and has no candidates; concrete screens override what they offer.
// A screen is the root element of its tree; it posts the UI frame setup
// (command 30) and the UI pass (command 31) once per rendered frame.
#pragma once

#include <cstdint>

#include "Core/Matrix.h"
#include "Core/SafePointer.h"
#include "Core/Timer.h"
#include "Core/Vector.h"
#include "Engine/UI/UIElement.h"

class GameTimer;

// The UI frame state, render thread only: written by the frame setup
// (command 30), read by the walk, the actions and the drawing.
struct UIFrameState
{
    Matrix Perspective;
    Matrix Orthographic;
    Time UITime;
    Time GameplayTime;
    Time SystemTime;  // the absolute clock at the frame setup
    float Width = 0.0f, Height = 0.0f;
    float AspectX = 1.0f, AspectY = 1.0f;
    Vector Pointer;
};
extern UIFrameState gUIFrameState;

enum : uint32_t
{
    UICOMMAND_SCREEN_SETUPFRAME = 30,
    UICOMMAND_SCREEN_RENDERPASS = 31,
    UICOMMAND_SCREEN_SETUPFRAME_SIZE = 176,
};

class UIScreen : public UIElement
{
public:
    UIScreen();
    ~UIScreen() override = default;
    static UIScreen* Construct() { return new UIScreen(); }

    bool IsUIScreen() const override { return true; }
    bool IsFocusableWithMouse() const override { return false; }
    bool StopsPresetPropagation() const override { return true; }

    // Screen commands: 30 sets up the UI frame (projections, the UI and
    // gameplay clocks, size, aspect factors, pointer), 31 runs the UI pass
    // over the screen's render tree. Other numbers assert and read nothing.
    static void ExecuteRenderCommand(UIElement* element, uint32_t command, RenderTaskStream& stream);
    // Posts command 30 with the clocks and the view size, then command 31.
    void PostFrame(const Time& uiTime, const Time& gameplayTime, float width, float height);

    // Render thread: a loading screen with this set fades in from
    // transparent white.
    bool BlendingWhenUsedAsLoadingScreen = false;

    // Once per frame; true when the screen is visible and covers the scene.
    virtual bool Update() { return false; }
    // True while the screen is a visible input screen that stops gameplay.
    virtual bool StopsGameplay() const { return false; }
    // The UI clock is the smooth game clock, the gameplay clock the smooth
    // gameplay clock.
    virtual void Render(uint32_t width, uint32_t height, const GameTimer& smoothGameTimer,
                        const GameTimer& smoothGameplayTimer);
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
