/*
 * Turns mouse events into the button's press and highlight states, and state reactions into recipe
 * presets. DispatchToListeners updates the state before the listeners run, so they see the new
 * one. HandleReaction maps a reaction to a preset name and applies it through ApplyLookPreset,
 * leaving reactions without a name to UIPicture.
 */
#include "Engine/UI/UIButton.h"

#include "Engine/UI/UIAction.h"

UIButton::UIButton() {}

bool UIButton::PreDispatchEvent(UIEvent& event)
{
    // Marked before the base call, so the base already sees the drag flag.
    if (DragSwitch)
        event.Flags |= UIEVENTRECORD_BUTTONDRAG;
    return UIPicture::PreDispatchEvent(event);
}

bool UIButton::DispatchToListeners(UIEvent& event)
{
    bool taken = true;
    switch (event.Type)
    {
    case UIEVENT_MOUSEDOWN:
        SetPress(true, false, event.TouchId, event.TapId);
        break;
    case UIEVENT_MOUSEUP:
        SetPress(false, false, event.TouchId, event.TapId);
        break;
    case UIEVENT_MOUSEOVERBEGIN:
        SetHighlight(true, false, event.TouchId, event.TapId);
        break;
    case UIEVENT_MOUSEOVEREND:
        SetHighlight(false, false, event.TouchId, event.TapId);
        break;
    // Clicks and moves change no state here but still count as taken.
    case UIEVENT_CLICK:
    case UIEVENT_MOVE:
        break;
    default:
        taken = false;
        break;
    }
    // The base call stands first because || would skip it, and with it the listeners, whenever
    // taken is true.
    return UIPicture::DispatchToListeners(event) || taken;
}

const char* UIButton::GetLookPresetName(uint32_t reaction)
{
    switch (reaction)
    {
    case UIREACTION_SELECT: return "SELECTED";
    case UIREACTION_UNSELECT: return "UNSELECTED";
    case UIREACTION_HIGHLIGHT: return "HIGHLIGHTED";
    case UIREACTION_SHIGHLIGHT: return "SHIGHLIGHTED";
    case UIREACTION_PRESS: return "PRESSED";
    case UIREACTION_UNPRESS: return "UNPRESSED";
    case UIREACTION_DHIGHLIGHT: return "DHIGHLIGHTED";
    case UIREACTION_DSELECT: return "DSELECTED";
    case UIREACTION_DUNSELECT: return "DUNSELECTED";
    case UIREACTION_DSHIGHLIGHT: return "DSHIGHLIGHTED";
    case UIREACTION_DPRESS: return "DPRESSED";
    case UIREACTION_DUNPRESS: return "DUNPRESSED";
    default: return nullptr;
    }
}

bool UIButton::HandleReaction(uint32_t reaction, bool immediate)
{
    switch (reaction)
    {
    // Focus changes are reported as handled without applying a look.
    case UIREACTION_FOCUS:
    case UIREACTION_DFOCUS:
        return true;
    case UIREACTION_HIGHLIGHT:
    case UIREACTION_SHIGHLIGHT:
    case UIREACTION_DHIGHLIGHT:
    case UIREACTION_DSHIGHLIGHT:
        // The highlight looks always replace what runs.
        return ApplyLookPreset(GetLookPresetName(reaction), true, immediate);
    default:
        break;
    }
    // For these looks running actions are removed first only when the change is immediate.
    if (const char* preset = GetLookPresetName(reaction))
        return ApplyLookPreset(preset, immediate, immediate);
    // Enable, disable, show, hide and the sound-only look keep the element's.
    return UIPicture::HandleReaction(reaction, immediate);
}

bool UIButton::ApplyLookPreset(const char* presetName, bool removeFirst, bool immediate)
{
    // An immediate look uses a time of 0, others 0.1 s.
    return ApplyRecipePreset(presetName, true, UIACTIONFLAG_SYSTEMTIME, 0, removeFirst, false,
                             immediate ? 0.0f : 0.1f);
}
