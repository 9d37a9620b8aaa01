/*
 * Shows the selected character in one big frame and lets the player unfold a row of slots to pick
 * another. Rebuild fills Characters, the table that the rest works on: index 0 is the big frame's
 * character and index k + 1 that of slot k. Elements carry such an index in UserValue, while
 * button events carry the address of the element, so a handler first finds the element and then
 * its character. Selecting a slot sets Dirty, and the next Update rebuilds the frame and folds the
 * row again. Status icons are refreshed on each Update, rebuilt or not.
 */
#include "Ostrak/UI/OstrakUICharacterSelectSmall.h"

#include <cstdio>

#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/UI/UIAction.h"
#include "Engine/UI/UIPicture.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakShelterCameraController.h"
#include "Ostrak/UI/OstrakDwellerSelection.h"
#include "Ostrak/UI/OstrakUICharacterSelect.h"
#include "Ostrak/UI/OstrakUIPanelCharacterDetails.h"

namespace
{
// Slots extend towards negative x: slot 0 sits at 0, slot 1 at -320 and slot 3 at -960.
constexpr float SLOT_SPACING = -320.0f;

// Presets are named after levels: a value of 2 gives "2" with the format "%d" and "2_f" with
// "%d_f".
void ApplyNamedPreset(UIElement* element, const char* format, int32_t value)
{
    char name[32];
    std::snprintf(name, sizeof(name), format, value);
    element->ApplyRecipePreset(name, true, 0, 0, false, false, 0.0f);
}
}  // namespace

OstrakUICharacterSelectSmall::OstrakUICharacterSelectSmall(UIElement* root, OstrakHudScreen* owner)
    : Owner(owner), Root(root)
{
    if (!root)
        return;
    CHARACTERS_CONTAINER = root->FindElementByName("CHARACTERS_CONTAINER");
    UIElement* frame = root->FindElementByName("CHARACTER");
    CHARACTER = frame;
    if (!frame)
        return;
    if (UIElement* button = frame->FindElementByName("FRAME_BUTTON"))
    {
        button->SetTriState(false);
        // The frame's own address goes along as the event value, which lets OpenDetails tell the
        // big frame from a slot.
        frame->BindElementHandler(button, this, &OpenDetails, UIEVENT_ONPRESS, reinterpret_cast<uint64_t>(frame),
                                  false);
    }
    ACTION_BUTTON = frame->BindButtonHandler("ACTION_BUTTON", this, &OpenList, UIEVENT_ONPRESS, 0, false);
}

void OstrakUICharacterSelectSmall::Update()
{
    if (Dirty)
    {
        Rebuild();
        Dirty = 0;
        // With a single slot there is nobody else to choose, so the button that unfolds the row is
        // hidden.
        if (UIElement* action = ACTION_BUTTON.Get())
            action->SetVisible(Slots.Size() > 1);
        if (UIElement* frame = CHARACTER.Get())
            frame->Show();
    }
    if (UIElement* frame = CHARACTER.Get())
        if (OstrakGameEntity* character = Characters[0].Get())
            if (OstrakUICharacterSelect::IsLiving(character))
                UpdateStatusIcons(frame, *character);
    // Slot k reads Characters[k + 1] because index 0 belongs to the big frame. Characters that are
    // gone or dead are skipped and their icons stay as they were.
    for (int k = 0; k < Slots.Size() && k < MAX_SLOTS; ++k)
        if (OstrakGameEntity* character = Characters[k + 1].Get())
            if (OstrakUICharacterSelect::IsLiving(character))
                UpdateStatusIcons(Slots[k].Get(), *character);
}

void OstrakUICharacterSelectSmall::Invalidate()
{
    Dirty = 1;
    // Until the rebuild, presses on the frame or a slot find a null character here and do nothing.
    for (SafePointer<OstrakGameEntity>& character : Characters)
        character = nullptr;
}

void OstrakUICharacterSelectSmall::Rebuild()
{
    if (!gOstrakScene || !Root.Get())
        return;
    DynArray<OstrakGameEntity*> entries;
    OstrakUICharacterSelect::CollectEntries(entries, SelectedEntry);

    // The living entries that get a slot: the list has room for four.
    DynArray<OstrakGameEntity*> living;
    DynArray<int> indices;
    for (int i = 0; i < entries.Size(); ++i)
        if (OstrakUICharacterSelect::IsLiving(entries[i]))
        {
            // Only the slots are limited, not the index list. With six living characters, living
            // holds four and indices six, so a selected fifth or sixth can still appear in the big
            // frame.
            if (living.Size() < MAX_SLOTS)
                living.Add(entries[i]);
            indices.Add(i);
        }

    if (living.Size() != Slots.Size())
    {
        for (SafePointer<UIElement>& slot : Slots)
            if (UIElement* e = slot.Get())
                e->Release();
        Slots.Reset();
        for (int i = 0; i < living.Size(); ++i)
        {
            UIElement* slot = CreateSlot(i);
            if (slot)
                OstrakUICharacterSelect::SetPortrait(slot, *living[i], OSTRAK_EVENT_GETPERSONALINFO);
        }
    }

    UIElement* frame = CHARACTER.Get();
    // Counts all living characters, not just those with a slot. None or one gives "SINGLE".
    if (frame)
        frame->ApplyRecipePreset(indices.Size() > 1 ? "CLOSED" : "SINGLE", true, 0, 0, false, false, 0.0f);

    for (SafePointer<OstrakGameEntity>& character : Characters)
        character = nullptr;
    for (int k = 0; k < indices.Size(); ++k)
    {
        // indices leads from the position among the living back to the entry index, the only
        // number comparable with SelectedEntry. If the second of three entries is dead, indices is
        // 0, 2, and a selection of 2 marks the second slot.
        OstrakGameEntity* character = entries[indices[k]];
        const bool isSelected = indices[k] == SelectedEntry;
        if (k < Slots.Size())
        {
            Characters[k + 1] = character;
            if (UIElement* slot = Slots[k].Get())
            {
                // This is the index into Characters and so starts at 1. SelectSlot and OpenDetails
                // read it back.
                slot->UserValue = uint64_t(k + 1);
                if (UIElement* button = slot->FindElementByName("FRAME_BUTTON"))
                {
                    // The rebuild only mirrors the selection; it selects nobody.
                    const uint8_t muted = button->ListenersMuted;
                    button->ListenersMuted = 1;
                    button->SetSelect(isSelected);
                    // Restores the earlier state instead of clearing it, so a button that was
                    // already muted stays muted.
                    button->ListenersMuted = muted;
                }
            }
        }
        if (isSelected)
        {
            // Lies outside the slot branch so that a selected character without a slot still
            // reaches the frame. If the selected entry is dead, index 0 stays null.
            Characters[0] = character;
            OstrakUICharacterSelect::SetPortrait(frame, *character, OSTRAK_EVENT_GETPERSONALINFO);
        }
    }
    // Each completed rebuild ends folded, which is what closes the row after a slot was selected.
    Fold(true);
}

// Builds one hidden slot and appends it to Slots. Root must be alive, which Rebuild has checked. A
// failed creation adds nothing and returns null.
UIElement* OstrakUICharacterSelectSmall::CreateSlot(int index)
{
    UIElement* slot = Root.Get()->CreateElementFromSubRecipe("CHARACTER");
    if (!slot)
        return nullptr;
    if (UIElement* button = slot->FindElementByName("FRAME_BUTTON"))
    {
        // Two handlers share this button: being selected chooses the character, and a press opens
        // the details if the slot is selected. Both receive the slot's address.
        slot->BindElementHandler(button, this, &SelectSlot, UIEVENT_ONSELECT, reinterpret_cast<uint64_t>(slot), false);
        slot->BindElementHandler(button, this, &OpenDetails, UIEVENT_ONPRESS, reinterpret_cast<uint64_t>(slot), false);
        button->RaiseRenderFlag(16);
    }
    slot->SetPositionXYZ(SLOT_SPACING * float(index), 0.0f, 0.0f);
    slot->Hide();
    // Only the first slot's action button gets "SINGLE"; the others get "OPENED". Pressing one
    // folds the row.
    if (UIElement* action = slot->BindButtonHandler("ACTION_BUTTON", this, &CloseList, UIEVENT_ONPRESS, 0, false))
        action->ApplyRecipePreset(index == 0 ? "SINGLE" : "OPENED", true, UIACTIONFLAG_SYSTEMTIME, 1, false, false,
                                  0.0f);
    Slots.Add(SafePointer<UIElement>(slot));
    if (UIElement* container = CHARACTERS_CONTAINER.Get())
        container->AddChild(slot);
    else
        Root.Get()->AddChild(slot);
    return slot;
}

// The big frame and the row replace each other: exactly one of them is meant to be visible, so
// both are switched together.
void OstrakUICharacterSelectSmall::Fold(bool folded)
{
    if (UIElement* frame = CHARACTER.Get())
        frame->SetVisible(folded);
    for (SafePointer<UIElement>& slot : Slots)
        if (UIElement* e = slot.Get())
            e->SetVisible(!folded);
}

void OstrakUICharacterSelectSmall::UpdateStatusIcons(UIElement* frame, OstrakGameEntity& character)
{
    UIElement* bar = frame ? frame->FindElementByName("STATUS_BAR") : nullptr;
    if (!bar)
        return;
    const bool deadChild = character.HasTag("DeadChild");
    // For a dead child all icons are shown. For anyone else all are hidden first, and those of
    // listed parameters come back below.
    for (UIElement* child = bar->GetFirstChild(); child; child = child->GetNextSibling())
        child->SetVisible(deadChild);
    if (deadChild)
    {
        static const NameString sick("Sick"), hungry("Hungry");
        for (UIElement* child = bar->GetFirstChild(); child; child = child->GetNextSibling())
        {
            // The dead child's two levels come from the story's global state, not from item
            // parameters. The remaining icons are set to "0".
            if (child->GetName() == sick)
                ApplyNamedPreset(child, "%d", gOstrakGlobalState.KV1_BriselCure);
            else if (child->GetName() == hungry)
                ApplyNamedPreset(child, "%d", gOstrakGlobalState.KV1_BriselFeed);
            else
                child->ApplyRecipePreset("0", true, 0, 0, false, false, 0.0f);
        }
    }
    else if (TemplateRegister::GetInstance().IsA(character.GetTypeId(), OSTRAK_ENTITY_ITEMENTITY))
    {
        // The cast relies on the type check just above.
        OstrakItemEntity& item = static_cast<OstrakItemEntity&>(character);
        OstrakPersonalInfo info;
        item.GetHost().SendEvent(OSTRAK_EVENT_GETPERSONALINFO, &info, true);
        // The loop runs over a local copy of the parameter list while it calls back into the item.
        const DynArray<OstrakItemParameterEntry> rows(item.Parameters);
        DynArray<char16_t> notes;
        for (const OstrakItemParameterEntry& row : rows)
        {
            if (row.Name.IsEmpty() || !item.IsParameterListed(row.Name))
                continue;
            // An icon belongs to a parameter by name. Parameters without an icon in the bar are
            // passed over.
            UIElement* icon = bar->FindChildByName(row.Name);
            if (!icon)
                continue;
            icon->Show();
            ApplyNamedPreset(icon, row.FragmentedState ? "%d_f" : "%d", row.Level);
            notes.Clear();
            // The note text itself is not used, only whether there is any. "PLUS" goes on after
            // the level preset, and not at level 0.
            if (item.DescribeParameterNotes(notes, row.Name, false) && row.Level != 0)
                icon->ApplyRecipePreset("PLUS", true, 0, 0, false, false, 0.0f);
        }
    }
    // The indicator is looked up below the whole frame, not in the bar, and is updated for dead
    // children and items alike.
    if (UIElement* newBio = frame->FindElementByName("NEWBIO"))
    {
        OstrakBioLogIndicator indicator;
        character.GetHost().SendEvent(OSTRAK_EVENT_UPDATEBIOLOGINDICATOR, &indicator, true);
        newBio->SetVisible(indicator.Value);
    }
}

// Only visibility changes here. The slots exist since the last rebuild.
void OstrakUICharacterSelectSmall::OpenList(SafePointerRoot* agent, const UIEvent& event)
{
    (void)event;
    static_cast<OstrakUICharacterSelectSmall*>(agent)->Fold(false);
}

void OstrakUICharacterSelectSmall::CloseList(SafePointerRoot* agent, const UIEvent& event)
{
    (void)event;
    static_cast<OstrakUICharacterSelectSmall*>(agent)->Fold(true);
}

void OstrakUICharacterSelectSmall::SelectSlot(SafePointerRoot* agent, const UIEvent& event)
{
    OstrakUICharacterSelectSmall* self = static_cast<OstrakUICharacterSelectSmall*>(agent);
    const UIElement* slot = reinterpret_cast<const UIElement*>(event.UserValue);
    for (const SafePointer<UIElement>& s : self->Slots)
    {
        // The event's address is matched against the live slots before anything is read through
        // it.
        if (s.Get() != slot || !slot)
            continue;
        const uint64_t u = slot->UserValue;
        // Index 0 is refused because it means the big frame, not a slot. Valid values run from 1
        // to 4.
        OstrakGameEntity* character = u >= 1 && u <= uint64_t(MAX_SLOTS) ? self->Characters[u].Get() : nullptr;
        if (OstrakUICharacterSelect::IsLiving(character) &&
            gOstrakGameDelegate.GetFocusData()->Select(character, 1, true))
        {
            // The frame takes over the slot's index, so OpenDetails resolves it to the same entry
            // of Characters: after slot 3 was chosen, both read Characters[3].
            if (UIElement* frame = self->CHARACTER.Get())
                frame->UserValue = u;
            gOstrakShelterCameraController.FocusOnEntity(character);
        }
    }
    // Set even when the selection was refused, so the next rebuild brings the buttons back in line
    // with the real selection.
    self->Dirty = 1;
}

void OstrakUICharacterSelectSmall::OpenDetails(SafePointerRoot* agent, const UIEvent& event)
{
    OstrakUICharacterSelectSmall* self = static_cast<OstrakUICharacterSelectSmall*>(agent);
    UIElement* element = reinterpret_cast<UIElement*>(event.UserValue);
    const bool isFrame = element && element == self->CHARACTER.Get();
    bool isSlot = false;
    for (const SafePointer<UIElement>& s : self->Slots)
        isSlot = isSlot || (element && s.Get() == element);
    if (!isFrame && !isSlot)
        return;
    const uint64_t u = element->UserValue;
    // Unlike in SelectSlot, 0 is accepted here and leads to Characters[0], the big frame's own
    // entry.
    OstrakGameEntity* character = u <= uint64_t(MAX_SLOTS) ? self->Characters[u].Get() : nullptr;
    if (!OstrakUICharacterSelect::IsLiving(character))
        return;
    if (isSlot)
    {
        UIElement* button = element->FindElementByName("FRAME_BUTTON");
        // A press on a slot that is not selected ends here. This keeps the first press from
        // opening the panel.
        if (!button || !button->IsSelected())
            return;
    }
    OstrakUIPanelCharacterDetailsParams params;
    params.Entity = character;
    // The panel receives the whole table, gaps included: with two living characters, indices 3 and
    // 4 are null.
    params.Characters = self->Characters;
    params.Callback = &OnDetailsClosed;
    params.CallbackTarget = SafePointer<SafePointerRoot>(self);
    gOstrakGameDelegate.OpenUIPanel("CharacterDetails", &params, true);
}

void OstrakUICharacterSelectSmall::OnDetailsClosed(SafePointerRoot* agent, const UIEvent& event)
{
    (void)agent;
    // The panel answers with the character it showed last; only a character
    // of the current entries is followed.
    DynArray<OstrakGameEntity*> entries;
    int selected = -1;
    OstrakUICharacterSelect::CollectEntries(entries, selected);
    for (OstrakGameEntity* character : entries)
        if (character && reinterpret_cast<uint64_t>(character) == event.UserValue &&
            OstrakUICharacterSelect::IsLiving(character) &&
            gOstrakGameDelegate.GetFocusData()->Select(character, 1, true))
            gOstrakShelterCameraController.FocusOnEntity(character);
}
