// Containers that shape how events and states flow inside a group of
// elements; they draw nothing of their own.
//
// UIRadioContainer keeps one of its descendants selected, like a group of
// radio buttons or tabs. UIPage is one tab of such a group: it presses and
// selects as a whole and, when selected, selects its buttons and shows its
// panels. UIPanel is an event boundary: the input and state events of its
// descendants do not bubble beyond it, and its look tests ignore its
// ancestors.
#pragma once

#include "Core/SafePointer.h"
#include "Engine/UI/UIElement.h"

class UIRadioContainer : public UIElement
{
public:
    UIRadioContainer();
    static UIRadioContainer* Construct() { return new UIRadioContainer(); }

    bool IsUIRadioContainer() const override { return true; }
    bool StopsPresetPropagation() const override { return true; }
    bool IsFocusableWithMouse() const override { return true; }

    // Selects a descendant (or the container itself) by name; game panels
    // switch tabs with it. An unknown name changes nothing.
    void SelectElementByName(const char* name, bool immediate);
    // The selection update that every click inside the container runs.
    void UpdateSelection();

    // The recipe's "Block Events": clicks inside the container stop at it.
    void SetBlockEvents(bool on) { BlockEvents = on; }
    bool GetBlockEvents() const { return BlockEvents; }
    UIElement* GetSelectedElement() const { return SelectedElement.Get(); }
    UIElement* GetPreviousSelection() const { return PreviousSelection.Get(); }

    void OnBeforeChildEvent(UIEvent& event) override;
    bool PreDispatchEvent(UIEvent& event) override;
    bool DispatchToListeners(UIEvent& event) override;

private:
    SafePointer<UIElement> SelectedElement;
    SafePointer<UIElement> PreviousSelection;
    bool BlockEvents = false;
};

class UIPage : public UIElement
{
public:
    static UIPage* Construct() { return new UIPage(); }
    bool IsUIPage() const override { return true; }

    void OnBeforeChildEvent(UIEvent& event) override;
    bool PreDispatchEvent(UIEvent& event) override;
    bool DispatchToListeners(UIEvent& event) override;
    // Select: the page's buttons are selected and its panels shown; unselect
    // the reverse. Then the element's own entry (the recipe's reaction, or
    // the handler), whatever that answers.
    bool OnSelectReaction(bool immediate) override;
    bool OnUnselectReaction(bool immediate) override;

    // True when the parent is a radio container whose selection is the
    // page or lies inside it.
    bool IsCurrent() const;
};

class UIPanel : public UIElement
{
public:
    static UIPanel* Construct() { return new UIPanel(); }
    bool IsUIPanel() const override { return true; }

    // The panel's own bits only.
    bool IsHighlighted() const override { return IsHighlightedFlag(); }
    bool IsPressed() const override { return IsPressedFlag(); }
    bool IsSelected() const override { return IsSelectedFlag(); }
    bool IsTriState() const override { return IsTriStateFlag(); }

    bool PreDispatchEvent(UIEvent& event) override;
    bool DispatchToListeners(UIEvent& event) override;
};
