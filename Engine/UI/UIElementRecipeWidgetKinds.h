// The recipe kinds of the interactive containers: lists, round lists, scroll
// panes, layouts, radio containers, panels and pages. Each adds its
// properties after those of UIElementRecipe, makes its element kind and
// hands its settings to the element after the base steps.
#pragma once

#include "Engine/UI/UIElementRecipe.h"

// Declares recipes that hold a container's settings as plain fields with defaults, and that can
// make and set up the matching element. The virtual methods let code holding just a
// UIElementRecipe pointer name the element kind, create it and then apply the fields to it. Fields
// hold values only and take no action when changed; they reach an element when ApplyToElement
// runs. A further kind needs its own overrides of the name, creation and CreateNew methods, or it
// would pass for its parent.
class UIListRecipe : public UIElementRecipe
{
    RTTI_DECLARE_CLASS(UIListRecipe)

public:
    UIListRecipe();
    const char* GetClassName() const override { return "UIListRecipe"; }
    const char* GetElementClassName() const override { return "UIList"; }
    void ApplyToElement(UIElement* element, UIProperties* registry, uint32_t buildFlags) override;
    UIElement* CreateElementObject() override;
    // Gives a new recipe with the constructor's defaults, not a copy of this one's values. It
    // comes from plain new and is not kept here, so the caller has to take charge of it.
    UIElementRecipe* CreateNew() const override { return new UIListRecipe(); }

    bool SelectableChildren = false;
    bool BypassEvents = false;
};

class UIRoundListRecipe : public UIListRecipe
{
    // The macro also declares RegisterProperties, which is why the .cpp can define it though no
    // declaration is written out here.
    RTTI_DECLARE_CLASS(UIRoundListRecipe)

public:
    const char* GetClassName() const override { return "UIRoundListRecipe"; }
    const char* GetElementClassName() const override { return "UIRoundList"; }
    void ApplyToElement(UIElement* element, UIProperties* registry, uint32_t buildFlags) override;
    UIElement* CreateElementObject() override;
    // Without this override the inherited one would return a plain UIListRecipe, and the range
    // would be lost.
    UIElementRecipe* CreateNew() const override { return new UIRoundListRecipe(); }

    // Signed, so a range may start below zero. Neither this class nor its ApplyToElement compares
    // the two ends; they are passed on as they stand.
    int32_t RangeFrom = 0;
    int32_t RangeTo = 10;
};

class UIScrollPaneRecipe : public UIElementRecipe
{
    RTTI_DECLARE_CLASS(UIScrollPaneRecipe)

public:
    // Declared without a size, so other files cannot take its length with sizeof; a reader has to
    // walk it up to the closing nullptr.
    static const char* const ScrollDirNames[];

    UIScrollPaneRecipe();
    const char* GetClassName() const override { return "UIScrollPaneRecipe"; }
    const char* GetElementClassName() const override { return "UIScrollPane"; }
    void ApplyToElement(UIElement* element, UIProperties* registry, uint32_t buildFlags) override;
    UIElement* CreateElementObject() override;
    UIElementRecipe* CreateNew() const override { return new UIScrollPaneRecipe(); }

    // The default 0 matches the first name in ScrollDirNames, "VERTICAL".
    uint32_t ScrollDir = 0;
    bool DisableScrollBorder = false;
    // Kept apart from DisableScrollBorder, so turning the border off and on again does not lose
    // the width.
    float ScrollBorder = 25.0f;
    bool EnableClickWhileScrolling = false;
    bool TouchZoom = false;
    float ZoomMin = 0.5f;
    float ZoomMax = 2.0f;
};

class UILayoutRecipe : public UIElementRecipe
{
    RTTI_DECLARE_CLASS(UILayoutRecipe)

public:
    static const char* const LayoutTypeNames[];
    static const char* const OrientationNames[];
    static const char* const AlignmentNames[];

    UILayoutRecipe();
    const char* GetClassName() const override { return "UILayoutRecipe"; }
    const char* GetElementClassName() const override { return "UILayout"; }
    void ApplyToElement(UIElement* element, UIProperties* registry, uint32_t buildFlags) override;
    UIElement* CreateElementObject() override;
    UIElementRecipe* CreateNew() const override { return new UILayoutRecipe(); }

    uint32_t LayoutType = 0;
    uint32_t Orientation = 0;
    uint32_t Alignment = 0;
    // 0 is NONE, which follows Alignment: with Alignment at 3, CENTER, each child is centred in
    // its column or row as well.
    uint32_t CellAlignment = 0;
    bool Wrap = false;
    bool UseContentSize = false;
    bool IgnoreHiddenChildren = false;
    float Left = 0.0f;
    float Right = 0.0f;
    float Top = 0.0f;
    float Bottom = 0.0f;
};

class UIRadioContainerRecipe : public UIElementRecipe
{
    RTTI_DECLARE_CLASS(UIRadioContainerRecipe)

public:
    const char* GetClassName() const override { return "UIRadioContainerRecipe"; }
    const char* GetElementClassName() const override { return "UIRadioContainer"; }
    void ApplyToElement(UIElement* element, UIProperties* registry, uint32_t buildFlags) override;
    UIElement* CreateElementObject() override;
    UIElementRecipe* CreateNew() const override { return new UIRadioContainerRecipe(); }

    // Starts out true, unlike the other switches among these containers, so a recipe that leaves
    // it alone builds a group that stops clicks.
    bool BlockEvents = true;
};

class UIPanelRecipe : public UIElementRecipe
{
    RTTI_DECLARE_CLASS(UIPanelRecipe)

public:
    const char* GetClassName() const override { return "UIPanelRecipe"; }
    const char* GetElementClassName() const override { return "UIPanel"; }
    UIElement* CreateElementObject() override;
    UIElementRecipe* CreateNew() const override { return new UIPanelRecipe(); }
};

// A page presses and selects as a whole: it is built tri-state.
class UIPageRecipe : public UIElementRecipe
{
    RTTI_DECLARE_CLASS(UIPageRecipe)

public:
    const char* GetClassName() const override { return "UIPageRecipe"; }
    const char* GetElementClassName() const override { return "UIPage"; }
    // Overridden just to force tri-state on. No field holds that choice, so a recipe cannot turn
    // it off.
    void ApplyToElement(UIElement* element, UIProperties* registry, uint32_t buildFlags) override;
    UIElement* CreateElementObject() override;
    UIElementRecipe* CreateNew() const override { return new UIPageRecipe(); }
};
