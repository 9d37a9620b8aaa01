// UIRendering: the render-thread frame of the user interface. The frame setup
// (screen command 30) stores the projections, clocks, screen size, aspect
// factors and pointer; the UI pass (screen command 31) walks one screen's
// render-side tree depth first, placing, colouring, culling, clipping and
// drawing each element through the gathering channels and collecting the
// clickable quads for the game thread. Render thread only.
#pragma once

#include <cstdint>

#include "Core/Matrix.h"
#include "Core/Timer.h"
#include "Core/Vector.h"

class UIElement;
class UIScreen;

// The UI frame state, written by the frame setup and read by the walk, the
// actions and the drawing.
struct UIFrameState
{
    Matrix Perspective;
    Matrix Orthographic;
    Time UITime;
    Time GameplayTime;
    Time SystemTime;  // the absolute clock at the frame setup
    float Width = 0.0f, Height = 0.0f;
    float InvWidth = 0.0f, InvHeight = 0.0f;
    float AspectX = 1.0f, AspectY = 1.0f;
    Vector Extent = Vector(0, 0, 0, 0);         // K = (w / rx, h / ry)
    Vector InvExtent = Vector(0, 0, 0, 0);
    Vector Pointer;                             // UI units
    Vector PointerClip;                         // clip space
    float EdgeX = 0.0f, EdgeY = 0.0f;           // UI units
    float AlignmentX = 0.0f, AlignmentY = 0.0f; // clip units
    Matrix AlignLeft, AlignRight, AlignTop, AlignBottom;
    UIScreen* CurrentScreen = nullptr;
};
extern UIFrameState gUIFrameState;

// Alignment-state bits handed down the walk.
enum : uint32_t
{
    UIALIGNSTATE_HORIZONTAL = 0x1,
    UIALIGNSTATE_VERTICAL = 0x2,
    UIALIGNSTATE_WORLD = 0x4,
};

// Internal render flag bits the game raises with the ordinary flag calls.
enum : uint32_t
{
    UIFLAG_CULLTOVIEW = 0x80,
    UIFLAG_FOLLOWTOUCH = 0x2000000,
    UIFLAG_CLIPCHILDREN = 0x4000000,
    UIFLAG_SCISSORCHILDREN = 0x80000000u,
};

class UIRendering
{
public:
    // Screen command 30: perspective and orthographic projections, the UI
    // and gameplay clocks, w, h, rx, ry and the pointer (unit square).
    static void SetupUIFrame(const Matrix& perspective, const Matrix& orthographic, const Time& uiTime,
                             const Time& gameplayTime, float width, float height, float aspectX, float aspectY,
                             const Vector& pointer);
    // Screen command 31: the UI pass over one screen (device pass 29).
    static void RenderUIPass(UIScreen* screen);
    // Trees drawn in the world: the renderer's camera as both projections,
    // unit factors and alignment translations of (a, b).
    static void SetupUIFrameForWorld(float halfWidth, float halfHeight);
    static void RenderTreeInWorld(UIElement* element, const Matrix& matrix, const Vector& color, bool parity);
    // Flushes the four gathering channels in order.
    static void FlushChannels();
};
