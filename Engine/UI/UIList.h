// UIList: a vertical list whose entries are elements built from named child
// recipes of the list's own recipe. It scrolls by finger drags with a
// momentum that decelerates linearly, springs back when dragged past its
// ends, selects single entries, forwards a tap on an entry as a click when
// selection is off, and can keep one marked entry visible as a pinned copy
// at the bottom edge. The motion runs on the render thread, driven by the
// list commands 75 to 84.
#pragma once

#include <atomic>
#include <cstdint>

#include "Core/DynArray.h"
#include "Core/SafePointer.h"
#include "Core/Timer.h"
#include "Core/Vector.h"
#include "Engine/UI/UIElement.h"

enum : uint32_t
{
    UICOMMAND_LIST_CONTENTROOT = 75,
    UICOMMAND_LIST_FIXEDCOPY = 76,
    UICOMMAND_LIST_CONTENTHEIGHT = 77,
    UICOMMAND_LIST_ENTRYCOUNT = 78,
    UICOMMAND_LIST_FIXEDINDEX = 79,
    UICOMMAND_LIST_VISIBLECOUNT = 80,
    UICOMMAND_LIST_SCROLLOFFSET = 81,
    UICOMMAND_LIST_TOUCHDOWN = 82,
    UICOMMAND_LIST_DRAG = 83,
    UICOMMAND_LIST_RELEASE = 84,
};

// Flags of UIList::RebuildSelectionFrame.
enum : uint32_t
{
    UILIST_REBUILD_RELEASEENTRIES = 1,  // the entries go with the old frame
};

// Render-side motion states.
enum : int
{
    UILIST_IDLE = 0,
    UILIST_DRAGGING = 1,
    UILIST_GLIDING = 2,
    UILIST_SPRINGING = 3,
    UILIST_STOPPING = 4,
};

class UIList : public UIElement
{
public:
    static constexpr float OVERSCROLL_LIMIT = 25.0f;
    static constexpr float MAX_SPEED = 1500.0f;

    UIList();
    static UIList* Construct() { return new UIList(); }

    bool IsUIList() const override { return true; }
    bool AcceptsRecipeChildren(uint32_t buildMode) const override { return (buildMode & 3) == 1; }
    bool StopsPresetPropagation() const override { return true; }
    bool IsFocusableWithMouse() const override { return true; }
    bool HandlesDrag() const override { return true; }
    // Entries a list built with sample entries shows.
    static const int PREVIEW_ENTRY_COUNT = 20;
    void OnBuiltFromRecipe(uint32_t buildMode) override;

    // --- Game side -------------------------------------------------------------

    // Appends an entry built from the named child recipe of the list's
    // recipe; null when there is none. With markAsFixed, the first marked
    // entry also gets a pinned copy built from the child recipe "FixedEntry".
    virtual UIElement* AddListElement(const char* recipeName, bool markAsFixed, bool selectable);
    // Scripts: every entry is selectable.
    UIElement* AddListElementFromScript(const char* recipeName, bool markAsFixed = false)
    {
        return AddListElement(recipeName, markAsFixed, true);
    }
    // Inserts a built element as the entry at index (at the end when out of
    // range); the entries below move down by its height.
    void InsertEntry(UIElement* element, int index, bool selectable);
    // Empties the list; with releaseEntries the entries go with the old
    // content root, else they survive without a parent.
    void Reset(bool releaseEntries);
    // The same by flags (UILIST_REBUILD_*): a new empty frame for the
    // entries, the old one released, the scrolling reset.
    void RebuildSelectionFrame(uint32_t flags) { Reset((flags & UILIST_REBUILD_RELEASEENTRIES) != 0); }
    virtual void ReleaseScroll();
    // Selects the element when selection is on and it belongs to a
    // selectable entry.
    virtual void SelectElement(UIElement* element);
    void SelectEntry(UIElement* element);

    void SetSelection(bool on) { Selection = on; }
    void SetBypassEvents(bool on) { BypassEvents = on; }
    bool GetSelection() const { return Selection; }
    bool GetBypassEvents() const { return BypassEvents; }
    int GetEntryCount() const { return EntryCount; }
    UIElement* GetEntry(int index) const { return index >= 0 && index < Entries.Size() ? Entries[index].Element.Get() : nullptr; }
    UIElement* GetContentRoot() const { return ContentRoot; }
    UIElement* GetSelected() const { return Selected.Get(); }
    float GetContentHeight() const { return ContentHeight; }
    int GetVisibleCount() const { return VisibleCount; }

    void OnBeforeChildEvent(UIEvent& event) override;
    bool PreDispatchEvent(UIEvent& event) override;
    bool DispatchToListeners(UIEvent& event) override;
    // A drag position (unit square; moves of the touch bring them from the
    // active-touch table): dragging on, the press dropped, command 83.
    void OnDrag(const Vector& position);

    // --- Render side -----------------------------------------------------------

    static void ExecuteListCommand(UIElement* element, uint32_t command, RenderTaskStream& stream);
    void RenderDraw(const Matrix& drawMatrix, const Vector& color, bool parity) override;
    // One frame of the motion.
    void RenderUpdateMotion();
    virtual bool ScrollDown(float delta);
    virtual bool ScrollUp(float delta);
    virtual void ReturnToBounds();
    int GetRenderMotion() const { return _Motion.load(std::memory_order_relaxed); }
    float GetRenderOffset() const { return _Offset; }
    float GetRenderVelocity() const { return _Velocity; }
    // The physical screen height the drag positions are scaled by.
    void SetRenderScreenHeight(float height) { _ScreenHeight = height; }

private:
    struct Entry
    {
        SafePointer<UIElement> Element;
        uint8_t Selectable;
    };
    static float EntryHeight(const UIElement* element);
    void PostFloat(uint32_t command, float value);
    void PostUInt(uint32_t command, uint32_t value);
    void PostPointer(uint32_t command, UIElement* element);
    bool Scroll(float delta);
    void PlaceFixedCopy(float offset, UIElement* copy, bool shown);
    void RenderPlaceContent();

    // Game side.
    DynArray<Entry> Entries;
    UIElement* ContentRoot = nullptr;
    UIElement* FixedCopy = nullptr;
    int FixedIndex = 0;
    int VisibleCount = -1;
    float ContentHeight = 0.0f;
    int EntryCount = 0;
    float ScreenHeight = 0.0f;
    bool Selection = false;
    bool BypassEvents = false;
    bool Dragging = false;
    bool CapturePresses = true;
    SafePointer<UIElement> Selected, PreviouslySelected, Pressed;

    // Render side; the motion state is also read by the game thread.
    std::atomic<int> _Motion{UILIST_IDLE};
    UIElement* _ContentRoot = nullptr;
    UIElement* _Copy = nullptr;
    float _Offset = 0.0f;
    float _ContentHeight = 0.0f;
    uint32_t _EntryCount = 0;
    uint32_t _FixedIndex = 0;
    uint32_t _VisibleCount = 0;
    float _ScreenHeight = 0.0f;
    Vector _LastPointer;
    Time _Stamp;
    float _Velocity = 0.0f, _InitialMagnitude = 0.0f, _Direction = 0.0f, _LastMove = 0.0f;
    bool _Settled = true;
};
