// UIButton: the clickable picture. It takes touches itself, turns mouse-down,
// mouse-up and hover into its press and highlight states, and shows each
// state by applying the named preset of its recipe ("PRESSED", "SELECTED",
// "DHIGHLIGHTED"...) unless the recipe gives an event reaction for it. A
// tri-state button ("Bi-state" in its recipe) toggles its selection on each
// press.
#pragma once

#include "Engine/UI/UIPicture.h"

class UIButton : public UIPicture
{
public:
    UIButton();
    // Scripts' constructor: the element belongs to the engine.
    static UIButton* Construct() { return new UIButton(); }

    bool IsUIButton() const override { return true; }
    bool StopsPresetPropagation() const override { return true; }
    bool IsFocusableWithMouse() const override { return true; }
    bool HandlesDrag() const override { return DragSwitch; }

    // With the drag switch on, the button handles drags and its events carry
    // record flag 0x20.
    void SetDragSwitch(bool on) { DragSwitch = on; }
    bool GetDragSwitch() const { return DragSwitch; }

    bool PreDispatchEvent(UIEvent& event) override;
    bool DispatchToListeners(UIEvent& event) override;
    bool HandleReaction(uint32_t reaction, bool immediate) override;

    // The preset each look applies (null: the look has no preset of the
    // button's own).
    static const char* GetLookPresetName(uint32_t reaction);

protected:
    // Applies one look's preset: recursive, system time, channel 0, 0.1 s
    // unless immediate.
    virtual bool ApplyLookPreset(const char* presetName, bool removeFirst, bool immediate);

private:
    bool DragSwitch = false;
};
