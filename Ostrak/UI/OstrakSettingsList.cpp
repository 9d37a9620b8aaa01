/*
 * Builds setting rows from a recipe, each stepping through labelled numbers with a left and a
 * right button, and moves a highlight over them. A row must exist before its values are added, and
 * SelectValue then brings its text and buttons into line with the selection. A click reaches a
 * static handler with the row id in its event and goes through Step to SelectValue, then to the
 * listener. StepHighlightedRow joins that path by asking the listener to click the highlighted
 * row's button.
 */
#include "Ostrak/UI/OstrakSettingsList.h"

#include <cstdio>

#include "Core/GameConsole.h"
#include "Engine/UI/UILayout.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/UI/OstrakUIPanel.h"

OstrakSettingsList::~OstrakSettingsList()
{
    Highlighted = -1;
    for (OstrakSettingRow* row : Rows)
        delete row;
    Rows.Reset();
}

void OstrakSettingsList::AddRow(uint32_t id, const char* titleKey, bool localised)
{
    UIElement* container = Container.Get();
    if (!container)
        return;
    // Without a container or this sub-recipe no row is made, and later calls for the id find
    // nothing and return quietly.
    UIElement* element = container->CreateElementFromSubRecipe("SETTING_SLOT");
    if (!element)
        return;
    OstrakSettingRow* row = new OstrakSettingRow();
    row->Id = id;
    row->Selected = 0;
    row->Element = SafePointer<UIElement>(element);
    row->LeftButton = SafePointer<UIElement>(element->FindElementByName("BUTTON_LEFT"));
    row->RightButton = SafePointer<UIElement>(element->FindElementByName("BUTTON_RIGHT"));
    row->Localised = localised;
    UIElement* title = element->FindElementByName("TITLE");
    if (title && title->IsUITextBase())
        static_cast<UITextBase*>(title)->SetLocalizedText(titleKey);
    element->BindButtonHandler("BUTTON_LEFT", this, &OnLeftButton, UIEVENT_CLICK, id, true);
    element->BindButtonHandler("BUTTON_RIGHT", this, &OnRightButton, UIEVENT_CLICK, id, true);
    Rows.Add(row);
    container->AddChild(element);
    if (container->IsUILayout())
        static_cast<UILayout*>(container)->RequestLayout();
}

void OstrakSettingsList::AddValue(uint32_t id, uint32_t value, const char* label)
{
    OstrakSettingRow* row = FindRow(id);
    if (!row)
        return;
    OstrakSettingRow::Value entry;
    entry.Label = NameString(label);
    entry.Number = value;
    row->Values.Add(entry);
}

void OstrakSettingsList::AddNumberValues(uint32_t id, uint32_t from, uint32_t to)
{
    if (to < from || !FindRow(id))
        return;
    // The end is tested after adding, not in the loop head: with to at the largest uint32_t, n <=
    // to would always hold and n would wrap to 0. From 1 to 3 adds "1", "2" and "3".
    for (uint32_t n = from;; ++n)
    {
        // Room for the ten digits of 4294967295 and the terminator.
        char text[16];
        std::snprintf(text, sizeof(text), "%u", n);
        AddValue(id, n, text);
        if (n == to)
            break;
    }
}

OstrakSettingRow* OstrakSettingsList::FindRow(uint32_t id) const
{
    // With duplicate ids the row added first wins.
    for (OstrakSettingRow* row : Rows)
        if (row->Id == id)
            return row;
    return nullptr;
}

void OstrakSettingsList::SelectValue(uint32_t id, uint32_t value, bool resetApplied)
{
    OstrakSettingRow* row = FindRow(id);
    if (!row)
        return;
    // The search is by the entry's number, not its position, and the first match counts.
    int32_t found = -1;
    for (int i = 0; i < row->Values.Size(); ++i)
        if (row->Values[i].Number == value)
        {
            found = i;
            break;
        }
    if (found < 0)
    {
        GameConsole::PrintWarning(0, "SETTINGS: Invalid Value [%u] for setting with id [%u]", value, id);
        if (!resetApplied)
            return;
        // A reset must leave a definite choice, so an unknown value falls back to the first entry;
        // a plain selection leaves the row as it was. In a row without values index 0 is already
        // past the end, which the size checks here and in GetValue catch.
        found = 0;
    }
    row->Selected = found;
    if (resetApplied)
        row->Applied = found;

    const int32_t last = row->Values.Size() - 1;
    // With three values, selection 0 hides the left button and selection 2 the right one; a row
    // with one value or none hides both.
    const bool ends[2] = {row->Selected > 0, row->Selected < last};
    UIElement* buttons[2] = {row->LeftButton.Get(), row->RightButton.Get()};
    for (int side = 0; side < 2; ++side)
    {
        UIElement* button = buttons[side];
        if (!button)
            continue;
        if (ends[side])
        {
            button->SetEnable(true, true);
            button->SetVisible(true, true, true);
        }
        else
        {
            button->RemoveActionsRecursive(-1);
            button->SetEnable(false, true);
            button->SetVisible(false, true, true);
        }
    }

    UIElement* element = row->Element.Get();
    UIElement* shown = element ? element->FindElementByName("VALUE") : nullptr;
    if (shown && shown->IsUITextBase() && row->Selected < row->Values.Size())
    {
        UITextBase* text = static_cast<UITextBase*>(shown);
        const char* label = row->Values[row->Selected].Label.GetText();
        if (row->Localised)
            text->SetLocalizedText(label);
        else
            text->SetText(label);
    }
}

uint32_t OstrakSettingsList::GetValue(uint32_t id, uint32_t* applied) const
{
    const OstrakSettingRow* row = FindRow(id);
    // For an unknown id the caller's applied variable is not written.
    if (!row)
        return 0;
    auto at = [row](int32_t index) {
        // An index outside the list reads as 0, so a result of 0 may also be a real value.
        return index >= 0 && index < row->Values.Size() ? row->Values[index].Number : 0u;
    };
    if (applied)
        *applied = at(row->Applied);
    return at(row->Selected);
}

void OstrakSettingsList::MoveHighlight(int32_t step)
{
    if (Highlighted >= 0 && Highlighted < Rows.Size())
        if (UIElement* element = Rows[Highlighted]->Element.Get())
            element->ApplyRecipePreset("ENABLED", true, 0, 0, false, false, 0.0f);
    StickLatch = true;
    if (Rows.Size() == 0)
    {
        Highlighted = -1;
        return;
    }
    // Running off either end lands on the opposite one: with three rows, 2 + 1 gives row 0. From
    // -1, no highlight, a step of 1 gives the first row and a step of -1 the last.
    int32_t next = Highlighted + step;
    if (next >= Rows.Size())
        next = 0;
    else if (next < 0)
        next = Rows.Size() - 1;
    Highlighted = next;
    if (UIElement* element = Rows[Highlighted]->Element.Get())
        element->ApplyRecipePreset("HIGHLIGHTED", true, 0, 0, false, false, 0.0f);
}

void OstrakSettingsList::StepHighlightedRow(int32_t direction)
{
    if (Highlighted < 0 || Highlighted >= Rows.Size() || !Listener || direction == 0)
        return;
    OstrakSettingRow* row = Rows[Highlighted];
    UIElement* button = direction < 0 ? row->LeftButton.Get() : row->RightButton.Get();
    // SelectValue hides the button at an end of the values, so a hidden button means there is
    // nothing further that way.
    if (button && button->IsVisible())
        Listener->ClickElement(button);
}

void OstrakSettingsList::ResetHighlight()
{
    if (Highlighted >= 0 && Highlighted < Rows.Size())
    {
        UIElement* element = Rows[Highlighted]->Element.Get();
        if (element && element->IsHighlighted())
        {
            element->SetHighlight(false, true);
            Highlighted = -1;
        }
    }
    if (OstrakUIPanel::IsGamepadInputMode())
    {
        // Starting from -1 makes the step of 1 land on the first row.
        Highlighted = -1;
        MoveHighlight(1);
    }
}

void OstrakSettingsList::Step(uint32_t id, int32_t direction)
{
    OstrakSettingRow* row = FindRow(id);
    if (!row)
        return;
    const int32_t index = row->Selected + direction;
    if (index < 0 || index >= row->Values.Size())
        return;
    // Passes the number, which SelectValue looks up again, so the numbers within a row need to be
    // distinct. False keeps Applied, letting GetValue report the old applied value beside the new
    // selection.
    SelectValue(id, row->Values[index].Number, false);
    if (Listener)
        Listener->OnSettingValueChanged(id, GetValue(id, nullptr));
}

void OstrakSettingsList::OnLeftButton(SafePointerRoot* list, const UIEvent& event)
{
    // The cast holds because AddRow binds the list itself as the handler's agent, with the row id
    // as the event's UserValue.
    static_cast<OstrakSettingsList*>(list)->Step(uint32_t(event.UserValue), -1);
}

void OstrakSettingsList::OnRightButton(SafePointerRoot* list, const UIEvent& event)
{
    static_cast<OstrakSettingsList*>(list)->Step(uint32_t(event.UserValue), +1);
}
