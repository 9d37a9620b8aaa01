// OstrakSettingsList: the rows of the settings panel. Each row (built from
// its container's sub-recipe "SETTING_SLOT") shows a title, the selected
// value and a left and a right button that step through the row's allowed
// values; the list keeps for every row the selected and the applied value
// (the one the configuration holds), highlights one row for the gamepad and
// reports every change to its listener. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Engine/UI/UIElement.h"

class OstrakSettingsListListener
{
public:
    virtual ~OstrakSettingsListListener() = default;
    virtual void OnSettingValueChanged(uint32_t id, uint32_t value) = 0;
    // Clicks the element as if it were touched.
    virtual void ClickElement(UIElement* element) = 0;
};

class OstrakSettingRow : public SafePointerRoot
{
public:
    struct Value
    {
        NameString Label;
        uint32_t Number = 0;
    };

    SafePointer<UIElement> Element;
    SafePointer<UIElement> LeftButton;
    SafePointer<UIElement> RightButton;
    uint32_t Id = 0;
    int32_t Selected = 0;
    int32_t Applied = 0;
    bool Localised = false;  // the labels are localisation keys
    DynArray<Value> Values;
};

class OstrakSettingsList : public SafePointerRoot
{
public:
    OstrakSettingsList() = default;
    ~OstrakSettingsList() override;
    OstrakSettingsList(const OstrakSettingsList&) = delete;
    OstrakSettingsList& operator=(const OstrakSettingsList&) = delete;

    // New rows go into the container (the owner's current category).
    void SetContainer(UIElement* container) { Container = SafePointer<UIElement>(container); }
    void SetListener(OstrakSettingsListListener* listener) { Listener = listener; }

    // Builds a row from the container's "SETTING_SLOT"; nothing without a
    // container or that sub-recipe.
    void AddRow(uint32_t id, const char* titleKey, bool localised);
    void AddValue(uint32_t id, uint32_t value, const char* label);
    // The numbers from..to, labelled with their text.
    void AddNumberValues(uint32_t id, uint32_t from, uint32_t to);
    OstrakSettingRow* FindRow(uint32_t id) const;
    // Shows the value (the first one, with a warning, when the row has no
    // such value and resetApplied is set); resetApplied also makes it the
    // applied value.
    void SelectValue(uint32_t id, uint32_t value, bool resetApplied);
    // The selected value, the applied one into *applied; 0 (and *applied
    // untouched) for an id without a row.
    uint32_t GetValue(uint32_t id, uint32_t* applied) const;
    // Highlights the row step rows on, wrapping at both ends.
    void MoveHighlight(int32_t step);
    // Clicks the highlighted row's left (< 0) or right (> 0) button when
    // that button is shown.
    void StepHighlightedRow(int32_t direction);
    // No highlight; in a gamepad input mode the first row is highlighted.
    void ResetHighlight();

    int GetRowCount() const { return Rows.Size(); }
    OstrakSettingRow* GetRow(int index) const { return Rows[index]; }
    int32_t GetHighlightedRow() const { return Highlighted; }
    bool IsStickLatched() const { return StickLatch; }
    void ReleaseStickLatch() { StickLatch = false; }

private:
    static void OnLeftButton(SafePointerRoot* list, const UIEvent& event);
    static void OnRightButton(SafePointerRoot* list, const UIEvent& event);
    void Step(uint32_t id, int32_t direction);

    SafePointer<UIElement> Container;
    OstrakSettingsListListener* Listener = nullptr;  // not owned
    DynArray<OstrakSettingRow*> Rows;                // owned, in the order added
    int32_t Highlighted = -1;
    bool StickLatch = false;
};
