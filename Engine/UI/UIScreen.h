// UIScreen: the root element of one layer of the user interface (the HUD, a
// menu, the loading screen). It computes the projection its tree is drawn
// with and posts the frame setup (command 30) and the UI pass (command 31)
// once per drawn frame; the render thread collects the clickable quads of the
// tree (selection candidates), which the game thread takes over through two
// counters and uses for every hit test. The screen also keeps the flags the
// screen stack reads, the entity-tracking records and the press state of the
// touches it takes.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/Matrix.h"
#include "Core/ProducerConsumerSyncObject.h"
#include "Core/SafePointer.h"
#include "Core/Timer.h"
#include "Core/Vector.h"
#include "Engine/UI/UIElement.h"
#include "Engine/UI/UIRendering.h"

class Entity;
class GameTimer;

enum : uint32_t
{
    UICOMMAND_SCREEN_SETUPFRAME = 30,
    UICOMMAND_SCREEN_RENDERPASS = 31,
    UICOMMAND_SCREEN_SETUPFRAME_SIZE = 176,
};

// One clickable quad: its corners in clip space after the division by w
// (x right, y up), the game-side element id and the render flags it was
// drawn with.
struct SelectionCandidate
{
    Vector Corners[4];
    int32_t ElementId;
    uint32_t Flags;
};

class UIScreen : public UIElement
{
public:
    static const uint32_t MAX_SELECTION_CANDIDATES = 256;
    static const uint32_t NO_TOUCH = 0xffff;

    // A screen draws nothing itself: it is raised transparent at once.
    UIScreen();
    ~UIScreen() override;
    static UIScreen* Construct() { return new UIScreen(); }

    bool IsUIScreen() const override { return true; }
    bool IsFocusableWithMouse() const override { return false; }
    bool StopsPresetPropagation() const override { return true; }
    // Drops the tracking records before the element's own teardown.
    void OnRemove() override;

    // Screen commands: 30 sets up the UI frame, 31 runs the UI pass. Other
    // numbers assert and read nothing.
    static void ExecuteRenderCommand(UIElement* element, uint32_t command, RenderTaskStream& stream);

    // --- Drawing (game thread) -----------------------------------------------

    // Draws the screen this frame: the projection, the UI camera, command 30
    // (the UI clock, the gameplay clock, the pointer in the unit square), the
    // entity tracking, then command 31.
    virtual void Render(uint32_t viewWidth, uint32_t viewHeight, const GameTimer& uiTimer,
                        const GameTimer& gameplayTimer, const Vector& pointer);
    void RenderWithTimes(float viewWidth, float viewHeight, const Time& uiTime, const Time& gameplayTime,
                         const Vector& pointer);
    // The frame of a screen at the given view size with the pointer at 0.
    void PostFrame(const Time& uiTime, const Time& gameplayTime, float width, float height)
    {
        RenderWithTimes(width, height, uiTime, gameplayTime, Vector(0.0f, 0.0f, 0.0f, 0.0f));
    }
    // Hook before each frame's commands; empty here.
    virtual void OnBeforeRender(float viewWidth, float viewHeight, const Matrix& view, const Matrix& perspective,
                                const Matrix& third, float width, float height, float aspectX, float aspectY)
    {
        (void)viewWidth, (void)viewHeight, (void)view, (void)perspective, (void)third, (void)width, (void)height;
        (void)aspectX, (void)aspectY;
    }
    // Update hook for subclasses; not called by the UI system.
    virtual void OnUpdate() {}

    // The projection of a view: size in UI units, view matrix, perspective
    // and orthographic projections and the aspect factors.
    struct Projection
    {
        float Width, Height, Near, Far, AspectX, AspectY;
        Matrix View, Perspective, Orthographic;
    };
    void ComputeProjection(float viewWidth, float viewHeight, Projection& out) const;

    // --- Selection candidates (game thread) -----------------------------------

    // Right after Render: takes over a finished batch, then hit-tests the
    // pointer into PointedElementId.
    void SyncSelectionCandidates(const Vector& pointer);
    // The element id under a unit-square point (y down), its persistent-tap
    // flag and the hit distance; 0, false and the largest float without a hit.
    int32_t GetElementAt(const Vector& point, bool* persistentTap = nullptr, float* distance = nullptr) const;
    bool IsPointInSelectionCandidate(int index, const Vector& point) const;
    int FindSelectionCandidate(int32_t elementId) const;
    bool GetSelectionCandidateCenter(int32_t elementId, Vector& out) const;
    int32_t FindCandidateNearPoint(const Vector& point, uint32_t mask, uint32_t value, float* distance) const;
    UIElement* GetElementNearPoint(const Vector& point, float* distance, uint32_t mask, uint32_t value) const;
    UIElement* FindCandidateInDirection(const Vector& point, const Vector& direction, bool checkFocusable,
                                        uint32_t mask, uint32_t value, float minCosine) const;
    UIElement* GetElementAtScreenPosition(const Vector& point) const;
    uint32_t GetSelectionCandidateCount() const { return SelectionCandidateCount; }
    const SelectionCandidate& GetSelectionCandidate(int index) const { return CandidatesB[index]; }
    // Replaces the game thread's copy (tools and tests).
    void SetSelectionCandidates(const SelectionCandidate* candidates, uint32_t count);
    int32_t GetPointedElementId() const { return PointedElementId; }

    // --- Candidate gathering (render thread) -----------------------------------

    void RenderBeginCandidates();
    void RenderEndCandidates();
    void RenderResetCandidates();
    void RenderAddCandidate(const Vector quad[4], int32_t elementId, uint32_t flags);
    void RenderAdjustBlockFocusDepth(int32_t delta) { BlockFocusDepth += delta; }
    int32_t RenderGetBlockFocusDepth() const { return BlockFocusDepth; }
    bool IsCollectingCandidates() const { return Collecting; }

    // --- Registered elements and entity tracking (game thread) ----------------

    void RegisterUpdatedElement(UIElement* element);
    void UpdateRegisteredElements();
    void EnableEntityTracking(UIElement* element, Entity* entity, uint32_t flags, const Vector& offset,
                              int32_t extra = 0, float scale = 1.0f);
    void DisableEntityTracking(UIElement* element);
    void GetTrackingOffset(UIElement* element, Vector& out) const;
    int GetTrackingRecordCount() const { return TrackingRecords.Size(); }

    // --- Flags (Lua setters beside the fields) ---------------------------------

    void SetBlocksSceneRendering(bool value) { BlocksSceneRendering = value; }
    void SetProcessesInput(bool value) { ProcessesInput = value; }
    void SetBlendingWhenUsedAsLoadingScreen(bool value) { BlendingWhenUsedAsLoadingScreen = value; }

    bool BlocksSceneRendering = false;
    bool KeepsSceneBlockedWhenHidden = false;
    bool BlocksInputBelow = false;
    bool PausesGameplay = false;
    bool ProcessesInput = true;
    bool UsesOwnResolution = false;
    bool KeepsAspectRatio = true;
    float ScreenScaleX = 1.0f, ScreenScaleY = 1.0f;
    // A loading screen with this set fades in from transparent white.
    bool BlendingWhenUsedAsLoadingScreen = false;

    // --- Input (game thread) --------------------------------------------------

    // Each true when the screen took the touch (point in the unit square).
    virtual bool OnTouchBegin(const Vector& point, uint32_t tapId, uint64_t touchId);
    virtual bool SimulateTapBegin(UIElement* element);
    virtual bool OnTouchEnd(const Vector& point, uint32_t tapId, uint64_t touchId);
    virtual bool SimulateTapEnd(UIElement* element);
    virtual void SimulateClick(UIElement* element);
    virtual bool OnTouchMove(const Vector& point, uint32_t tapId, uint64_t touchId);
    // True exactly for key 13.
    virtual bool OnKeyEvent(uint32_t key);
    // Drops the press state (pressed element, touch, flags, simulated tap)
    // without mouse-up or click.
    virtual void OnTouchCancel(bool flag);
    void RaiseForTextInput();
    // The text input being edited, or null; EndTextInput ends its editing.
    UIElement* GetTextInputElement() const { return TextInputElement.Get(); }
    void EndTextInput();
    UIElement* GetPressedElement() const { return PressedElement.Get(); }
    UIElement* GetModalElement() const { return ModalElement.Get(); }
    void SetModalElement(UIElement* element) { ModalElement = SafePointer<UIElement>(element); }
    // Keeps at most one modal element visible: shows and hides of modal
    // elements maintain it; presses outside it flash or hide it.
    void RefreshModalElement();
    void OnBeforeChildEvent(UIEvent& event) override;
    bool PreDispatchEvent(UIEvent& event) override;
    bool DispatchToListeners(UIEvent& event) override;

    // --- Module-wide (game thread) ----------------------------------------------

    // With refreshTexts every live text resolves its font and looks its key
    // up again (RefreshAllTexts) before the resolution changes.
    static void SetScreenResolution(float width, float height, bool refreshTexts, bool notifyTexts);
    // Every live text element resolves its font and text again (after a
    // language change); the renderer's queue is then waited for and the
    // fonts no text holds any more are evicted.
    static void RefreshAllTexts();
    static const Vector& GetPhysicalScreenResolution();
    static float GetScreenWidth();
    static float GetScreenHeight();
    // Main thread: the touches that are down, as the platform reports them
    // (unit square of the view); the list has its own lock.
    static void SetTouchPoint(uint64_t touch, float x, float y);
    static void RemoveTouchPoint(uint64_t touch);

    // UI point to unit-square point for a view of the given size (z, w copied).
    void UIPointToScreenPoint(const Vector& point, float viewWidth, float viewHeight, Vector& out) const;
    void ScreenPointToUIPoint(const Vector& point, float viewWidth, float viewHeight, Vector& out) const;
    // False when the position lies behind the camera.
    bool WorldPositionToUIPoint(const Vector& position, float viewWidth, float viewHeight, const Matrix& view,
                                const Matrix& projection, Vector& out) const;
    // The position through view and projection, mapped to the unit square
    // (y down); false when it lies behind the camera.
    static bool ProjectToUnitSquare(const Vector& position, const Matrix& view, const Matrix& projection, Vector& out);

protected:
    // Mouse-down from the element up through its parents until one takes
    // it; the one that did, or null.
    UIElement* PressUpwards(UIElement* element, uint32_t touchId, uint32_t tapId);
    UIElement* ElementUnder(const Vector& point) const;

    struct TrackingRecord
    {
        SafePointer<UIElement> Element;
        SafePointer<Entity> TrackedEntity;
        Vector Offset;
        Vector LastPosition;
        uint32_t Flags;
        int32_t Extra;
        bool HiddenByEntity;
        float Scale;
    };
    void UpdateEntityTracking();

    // Render side: buffer A and its count, the collecting flag and the
    // block-focus depth.
    SelectionCandidate CandidatesA[MAX_SELECTION_CANDIDATES];
    uint32_t CandidateCountA = 0;
    bool Collecting = false;
    int32_t BlockFocusDepth = 0;
    ProducerConsumerSyncObject CandidateSync;
    // Game side.
    SelectionCandidate CandidatesB[MAX_SELECTION_CANDIDATES];
    uint32_t SelectionCandidateCount = 0;
    int32_t PointedElementId = 0;
    DynArray<SafePointer<UIElement>> RegisteredElements;
    DynArray<TrackingRecord> TrackingRecords;

    SafePointer<UIElement> PressedElement;
    uint64_t PressTouchId = 0;
    bool PressConsumed = false;
    bool DragCaptured = false;
    bool TouchMoved = false;
    SafePointer<UIElement> SimulatedTapElement;
    SafePointer<UIElement> TextInputElement;
    bool RaisedForTextInput = false;
    SafePointer<UIElement> ModalElement;
};
