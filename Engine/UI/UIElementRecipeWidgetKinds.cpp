// Recipe kinds of lists, round lists, scroll panes, layouts, radio
// containers, panels and pages.
#include "Engine/UI/UIElementRecipeWidgetKinds.h"

#include "Core/RTTIPropertyKinds.h"
#include "Engine/UI/UILayout.h"
#include "Engine/UI/UIList.h"
#include "Engine/UI/UIRadioContainer.h"
#include "Engine/UI/UIRoundList.h"
#include "Engine/UI/UIScrollPane.h"

namespace
{
// Registers the properties of the container recipes, builds their bare elements and copies recipe
// settings onto them. CreateElementObject only constructs the element; ApplyToElement then runs
// the parent's steps and adds this kind's own settings, so it needs an element that is not null.
// Where a setter belongs to a derived element class, an IsUI... test guards the static_cast, and
// an element of another kind keeps just what the parent's steps gave it. Names strips const so
// that the name tables can go through registration; the tables are constant and must not be
// written through that pointer.
void* Names(const char* const* names) { return const_cast<void*>(static_cast<const void*>(names)); }
}  // namespace

// ---------------------------------------------------------------------------
// Lists

RTTI_IMPLEMENT_CLASS(UIListRecipe, UIElementRecipe, "Description of a scrolling list")

void UIListRecipe::RegisterProperties(RTTIPropertyManager* m)
{
    typedef UIListRecipe C;
    // Binds the entry to the member itself, so renaming the member touches just this code, while
    // the quoted name is a separate string.
    m->AddBoolProperty("Selectable children", &C::SelectableChildren, 0, nullptr, "A tap selects the entry");
    m->AddBoolProperty("Bypass Events", &C::BypassEvents, 0, nullptr, "Taps reach the entries as their own presses");
}

UIListRecipe::UIListRecipe()
{
    // These three fields are inherited, so they cannot stand in a member initializer list and are
    // assigned here, after the base constructor has given them its own values. UIRoundListRecipe
    // gets them too, through its base.
    FocusableWithMouse = true;
    ClipChildren = true;
    AutoLayout = true;
}

UIElement* UIListRecipe::CreateElementObject() { return UIList::Construct(); }

void UIListRecipe::ApplyToElement(UIElement* element, UIProperties* registry, uint32_t buildFlags)
{
    UIElementRecipe::ApplyToElement(element, registry, buildFlags);
    // static_cast checks nothing at run time, so this test is what keeps the list setters off an
    // element of another kind.
    if (!element->IsUIList())
        return;
    UIList* list = static_cast<UIList*>(element);
    list->SetSelection(SelectableChildren);
    list->SetBypassEvents(BypassEvents);
}

// The second name must match the C++ base: a round list derives from UIListRecipe, not straight
// from UIElementRecipe. Its own registration therefore adds the two range ends and does not repeat
// the list's entries.
RTTI_IMPLEMENT_CLASS(UIRoundListRecipe, UIListRecipe, "Description of a wrapping number picker")

void UIRoundListRecipe::RegisterProperties(RTTIPropertyManager* m)
{
    typedef UIRoundListRecipe C;
    m->AddIntProperty("Range from", &C::RangeFrom, 0, nullptr, nullptr);
    m->AddIntProperty("Range to", &C::RangeTo, 0, nullptr, nullptr);
}

UIElement* UIRoundListRecipe::CreateElementObject() { return UIRoundList::Construct(); }

void UIRoundListRecipe::ApplyToElement(UIElement* element, UIProperties* registry, uint32_t buildFlags)
{
    // Goes through the list's version rather than the base one, so selection and event bypass are
    // handed over as well. That version returns early for an element that is no list, yet control
    // still comes back here for the range test.
    UIListRecipe::ApplyToElement(element, registry, buildFlags);
    if (element->IsUIRoundList())
        static_cast<UIRoundList*>(element)->SetRange(RangeFrom, RangeTo);
}

// ---------------------------------------------------------------------------
// Scroll panes

const char* const UIScrollPaneRecipe::ScrollDirNames[] = {"VERTICAL", "HORIZONTAL", "BOTH", nullptr};

RTTI_IMPLEMENT_CLASS(UIScrollPaneRecipe, UIElementRecipe, "Description of a scroll pane")

void UIScrollPaneRecipe::RegisterProperties(RTTIPropertyManager* m)
{
    typedef UIScrollPaneRecipe C;
    // ScrollDir is a plain number shown under the names of the table, whose order therefore
    // matters: counting from 0, "HORIZONTAL" is at 1 and "BOTH" at 2.
    m->AddEnumProperty("Scroll dir", &C::ScrollDir, 0x80, Names(ScrollDirNames), nullptr);
    m->AddBoolProperty("Disable Scroll Border", &C::DisableScrollBorder, 0, nullptr, nullptr);
    m->AddFloatProperty("Scroll border", &C::ScrollBorder, 0, nullptr, "How far the content may be pulled past its ends");
    m->AddBoolProperty("Enable click while scrolling", &C::EnableClickWhileScrolling, 0, nullptr, nullptr);
    // Binds no field, unlike its neighbours; it heads the three zoom entries registered after it.
    m->AddGroupProperty("Touch zoom properties", 0, 0, nullptr);
    m->AddBoolProperty("Touch zoom", &C::TouchZoom, 0, nullptr, nullptr);
    m->AddFloatProperty("Zoom min", &C::ZoomMin, 0, nullptr, nullptr);
    m->AddFloatProperty("Zoom max", &C::ZoomMax, 0, nullptr, nullptr);
}

UIScrollPaneRecipe::UIScrollPaneRecipe()
{
    // Both are inherited fields. Unlike a list, which sets ClipChildren, a scroll pane asks for
    // clipping through ClipChildrenStencil.
    FocusableWithMouse = true;
    ClipChildrenStencil = true;
}

UIElement* UIScrollPaneRecipe::CreateElementObject() { return UIScrollPane::Construct(); }

void UIScrollPaneRecipe::ApplyToElement(UIElement* element, UIProperties* registry, uint32_t buildFlags)
{
    UIElementRecipe::ApplyToElement(element, registry, buildFlags);
    if (!element->IsUIScrollPane())
        return;
    UIScrollPane* pane = static_cast<UIScrollPane*>(element);
    // Unknown directions keep the pane's own.
    pane->SetScrollDirection(ScrollDir);
    // The width and the switch go over separately, so disabling the border does not overwrite the
    // width: with the defaults and the switch on, the pane still receives 25.
    pane->SetScrollBorder(ScrollBorder);
    pane->SetScrollBorderDisabled(DisableScrollBorder);
    pane->SetClickWhileScrolling(EnableClickWhileScrolling);
    pane->SetTouchZoom(TouchZoom);
    // The limits are passed even when TouchZoom is off, and in the order minimum, maximum. Both
    // are floats, so the compiler would not notice them swapped.
    pane->SetZoomLimits(ZoomMin, ZoomMax);
}

// ---------------------------------------------------------------------------
// Layouts

const char* const UILayoutRecipe::LayoutTypeNames[] = {"Flow", "Grid(IN_PROGRESS)", nullptr};
const char* const UILayoutRecipe::OrientationNames[] = {"VERTICAL", "HORIZONTAL", nullptr};
// Shared by "Alignment" and "Cell alignment", so a change here alters both. Counting from 0,
// "CENTER" is at 3 and "LEFT TOP" at 6; a name inserted in the middle would shift the ones after
// it. The closing nullptr marks the end and is no choice.
const char* const UILayoutRecipe::AlignmentNames[] = {"NONE", "LEFT", "RIGHT", "CENTER", "TOP", "BOTTOM",
                                                      "LEFT TOP", "LEFT BOTTOM", "RIGHT TOP", "RIGHT BOTTOM",
                                                      nullptr};

RTTI_IMPLEMENT_CLASS(UILayoutRecipe, UIElementRecipe, "Description of a layout placing its children in a flow")

void UILayoutRecipe::RegisterProperties(RTTIPropertyManager* m)
{
    typedef UILayoutRecipe C;
    m->AddEnumProperty("Layout Type", &C::LayoutType, 0x80, Names(LayoutTypeNames), nullptr);
    m->AddEnumProperty("Orientation", &C::Orientation, 0x80, Names(OrientationNames), nullptr);
    m->AddEnumProperty("Alignment", &C::Alignment, 0x80, Names(AlignmentNames), "Of the whole block");
    m->AddEnumProperty("Cell alignment", &C::CellAlignment, 0x80, Names(AlignmentNames),
                       "Of each child in its column or row; NONE: as the alignment");
    m->AddBoolProperty("Wrap", &C::Wrap, 0, nullptr, "Starts a further column or row at the edge");
    m->AddBoolProperty("Use content size", &C::UseContentSize, 0, nullptr, nullptr);
    m->AddBoolProperty("Ignore hidden children in layout", &C::IgnoreHiddenChildren, 0, nullptr, nullptr);
    // Heads the four side distances below, which reach the layout together in one SetSpacing call.
    m->AddGroupProperty("Spacer", 0, 0, nullptr);
    m->AddFloatProperty("Left", &C::Left, 0, nullptr, nullptr);
    m->AddFloatProperty("Right", &C::Right, 0, nullptr, nullptr);
    m->AddFloatProperty("Top", &C::Top, 0, nullptr, nullptr);
    m->AddFloatProperty("Bottom", &C::Bottom, 0, nullptr, nullptr);
}

UILayoutRecipe::UILayoutRecipe() { Transparent = true; }

UIElement* UILayoutRecipe::CreateElementObject() { return UILayout::Construct(); }

void UILayoutRecipe::ApplyToElement(UIElement* element, UIProperties* registry, uint32_t buildFlags)
{
    UIElementRecipe::ApplyToElement(element, registry, buildFlags);
    if (!element->IsUILayout())
        return;
    UILayout* layout = static_cast<UILayout*>(element);
    layout->SetLayoutType(LayoutType);
    layout->SetOrientation(Orientation);
    // Both values go in one call because the second depends on the first: a cell alignment of NONE
    // takes over the block's alignment.
    layout->SetAlignment(Alignment, CellAlignment);
    layout->SetWrap(Wrap);
    layout->SetUseContentSize(UseContentSize);
    layout->SetIgnoreHiddenChildren(IgnoreHiddenChildren);
    // Four floats in the order left, right, top, bottom. A mixed-up order would still compile and
    // just move the children.
    layout->SetSpacing(Left, Right, Top, Bottom);
}

// ---------------------------------------------------------------------------
// Radio containers, panels, pages

RTTI_IMPLEMENT_CLASS(UIRadioContainerRecipe, UIElementRecipe, "Description of a group keeping one selection")

void UIRadioContainerRecipe::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddBoolProperty("Block Events", &UIRadioContainerRecipe::BlockEvents, 0, nullptr,
                       "Clicks inside the group stop at it");
}

UIElement* UIRadioContainerRecipe::CreateElementObject() { return UIRadioContainer::Construct(); }

void UIRadioContainerRecipe::ApplyToElement(UIElement* element, UIProperties* registry, uint32_t buildFlags)
{
    // The base steps run for any element; the block setting follows only for a radio container.
    UIElementRecipe::ApplyToElement(element, registry, buildFlags);
    if (element->IsUIRadioContainer())
        static_cast<UIRadioContainer*>(element)->SetBlockEvents(BlockEvents);
}

RTTI_IMPLEMENT_CLASS(UIPanelRecipe, UIElementRecipe, "Description of a panel: events inside stay inside")

void UIPanelRecipe::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

// A panel has no settings of its own, so it overrides no ApplyToElement and the base steps alone
// set it up.
UIElement* UIPanelRecipe::CreateElementObject() { return UIPanel::Construct(); }

RTTI_IMPLEMENT_CLASS(UIPageRecipe, UIElementRecipe, "Description of a page: one tab of a radio container")

void UIPageRecipe::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

UIElement* UIPageRecipe::CreateElementObject() { return UIPage::Construct(); }

void UIPageRecipe::ApplyToElement(UIElement* element, UIProperties* registry, uint32_t buildFlags)
{
    UIElementRecipe::ApplyToElement(element, registry, buildFlags);
    // Needs no kind test or cast, since the setter is called on UIElement itself. It comes after
    // the base steps so that they cannot undo it.
    element->SetTriState(true);
}
