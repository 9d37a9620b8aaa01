// UILayout: a container that places its children in a flow, one after
// another along an orientation, optionally wrapping into further columns or
// rows, with margins, alignment of the whole block and alignment of each
// child within its column or row. Texts grow to fit their text first. The
// layout is computed on the render thread, where text sizes are known,
// whenever the game asks for it (command 99).
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/Vector.h"
#include "Engine/UI/UIElement.h"

enum : uint32_t
{
    UICOMMAND_LAYOUT_COMPUTE = 99,
};

enum : uint32_t
{
    UILAYOUT_TYPE_FLOW = 0,
    UILAYOUT_TYPE_GRID = 1,
    UILAYOUT_VERTICAL = 0,
    UILAYOUT_HORIZONTAL = 1,
};

// "NONE", "LEFT", "RIGHT", "CENTER", "TOP", "BOTTOM", "LEFT TOP",
// "LEFT BOTTOM", "RIGHT TOP", "RIGHT BOTTOM".
enum : uint32_t
{
    UIALIGN_NONE = 0,
    UIALIGN_LEFT = 1,
    UIALIGN_RIGHT = 2,
    UIALIGN_CENTER = 3,
    UIALIGN_TOP = 4,
    UIALIGN_BOTTOM = 5,
    UIALIGN_LEFTTOP = 6,
    UIALIGN_LEFTBOTTOM = 7,
    UIALIGN_RIGHTTOP = 8,
    UIALIGN_RIGHTBOTTOM = 9,
};

class UILayout : public UIElement
{
public:
    // What the recipe sets; the layout request carries a copy to the render
    // thread, so settings changed later apply at the next request.
    struct Settings
    {
        float Left = 0, Right = 0, Top = 0, Bottom = 0;
        uint32_t LayoutType = UILAYOUT_TYPE_FLOW;
        uint32_t Orientation = UILAYOUT_HORIZONTAL;
        uint32_t Alignment = UIALIGN_NONE;
        uint32_t CellAlignment = UIALIGN_NONE;  // 0: as the alignment
        bool Wrap = false;
        bool UseContentSize = false;
        bool IgnoreHiddenChildren = false;
    };

    UILayout();
    static UILayout* Construct() { return new UILayout(); }

    bool IsUILayout() const override { return true; }
    // Built with either of the build mode's low bits: lays out at once.
    void OnBuiltFromRecipe(uint32_t buildMode) override;
    void OnBeforeChildEvent(UIEvent& event) override { (void)event; }
    void OnAfterChildEvent(UIEvent& event) override { (void)event; }

    Settings& GetSettings() { return LayoutSettings; }
    void SetSpacing(float left, float right, float top, float bottom);
    void SetOrientation(uint32_t orientation) { LayoutSettings.Orientation = orientation; }
    void SetAlignment(uint32_t alignment, uint32_t cellAlignment);
    void SetWrap(bool on) { LayoutSettings.Wrap = on; }
    void SetUseContentSize(bool on) { LayoutSettings.UseContentSize = on; }
    void SetIgnoreHiddenChildren(bool on) { LayoutSettings.IgnoreHiddenChildren = on; }
    void SetLayoutType(uint32_t type) { LayoutSettings.LayoutType = type; }

    // Posts command 99: measure, place and align on the render thread.
    void RequestLayout();

    // The horizontal and vertical factors of an alignment value; above 9
    // asserts and counts as 0.
    static float AlignmentX(uint32_t alignment);
    static float AlignmentY(uint32_t alignment);

    // Render side.
    static void RenderCommandHandler(UIElement* element, uint32_t command, RenderTaskStream& stream);
    void RenderComputeLayout(const Settings& settings);
    float GetRenderContentWidth() const { return _ContentWidth; }
    float GetRenderContentHeight() const { return _ContentHeight; }

private:
    void Measure(const DynArray<UIElement*>& children, DynArray<Vector>& measures);

    Settings LayoutSettings;
    float _ContentWidth = 0, _ContentHeight = 0;
};
