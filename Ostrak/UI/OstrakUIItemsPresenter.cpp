/*
 * Shows an inventory container as rows of slot buttons and turns taps, selection and drags on them
 * into equipping and transfers. Refresh rebuilds everything: it splits the container's elements
 * into slot entries, lets the group helpers make the buttons, then restores equipment, selection
 * and listeners. Slots are addressed by one running index across all groups, which SelectedIndex
 * and EquippedIndex share and which a rebuild may reassign. Changes are reported to Listener, and
 * linked presenters receive tapped units. The drag class at the end carries a copy of the selected
 * slot and highlights the presenters that accept it.
 */
#include "Ostrak/UI/OstrakUIItemsPresenter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Core/Memory.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/Sound/SoundEntriesContainer.h"
#include "Engine/UI/UIElementRecipe.h"
#include "Engine/UI/UILayout.h"
#include "Engine/UI/UIProperties.h"
#include "Engine/UI/UIScrollPane.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakItemElementConfig.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Items/OstrakInventoryGroups.h"

namespace
{
// Null and empty names are silent, so callers can pass an unset sound straight on.
void PlaySound(const char* name)
{
    if (name && *name)
        gSoundEntriesContainer.PlaySoundEntry(name, nullptr, 0, nullptr, 0, nullptr, 0.0f, 1.0f);
}

void SetTextProperty(const char* name, const char* text)
{
    gUIProperties.SetText(NameString(name), text);
}
}  // namespace

OstrakUIItemsPresenter::OstrakUIItemsPresenter(UIElement* root) : Root(root)
{
    if (root)
    {
        root->DeleteChildren();
        if (root->IsUILayout())
            static_cast<UILayout*>(root)->RequestLayout();
    }
    // The presenter's own handlers go into the same list as those of outside agents, so Refresh
    // attaches them all alike to new buttons.
    AddSlotHandler(this, &OnSlotSelectedEvent, 0, UIEVENT_ONSELECT);
    AddSlotHandler(this, &OnSlotPressedEvent, 0, UIEVENT_MOUSEDOWN);
    AddSlotHandler(this, &OnSlotUnselectedEvent, 0, UIEVENT_ONUNSELECT);
    AddSlotHandler(this, &OnSlotReleasedEvent, 0, UIEVENT_MOUSEUP);
}

OstrakUIItemsPresenter::~OstrakUIItemsPresenter() { Clear(false); }

void OstrakUIItemsPresenter::LinkPresenter(OstrakUIItemsPresenter* presenter)
{
    // Order matters: TransferSelectedToLinked uses the first link that is alive and has a
    // container.
    LinkedPresenters.Add(SafePointer<OstrakUIItemsPresenter>(presenter));
}

// Only records the handler. Buttons that already exist do not get it until the next Refresh.
void OstrakUIItemsPresenter::AddSlotHandler(SafePointerRoot* agent, UIEventHandler handler, uint64_t userValue,
                                            uint32_t eventId)
{
    SlotHandler record;
    record.Agent = SafePointer<SafePointerRoot>(agent);
    record.Handler = handler;
    record.UserValue = userValue;
    record.EventId = eventId;
    SlotHandlers.Add(record);
}

// Only the root's direct parent is considered; with any other nesting the presenter works without
// scrolling.
UIScrollPane* OstrakUIItemsPresenter::GetScrollPane() const
{
    UIElement* root = Root.Get();
    UIElement* parent = root ? root->GetParent() : nullptr;
    return parent && parent->IsUIScrollPane() ? static_cast<UIScrollPane*>(parent) : nullptr;
}

void OstrakUIItemsPresenter::DestroyGroups()
{
    for (OstrakUIItemsPresenterHelper* group : Groups)
        delete group;
    Groups.Reset();
}

void OstrakUIItemsPresenter::Clear(bool keepScroll)
{
    // The helpers go before the elements they describe, and TotalSlots falls to 0 with them, so
    // that GetSelectedSlotElement yields null until the rebuild has counted again.
    DestroyGroups();
    TotalSlots = 0;
    if (UIElement* root = Root.Get())
    {
        root->DeleteChildren();
        if (root->IsUILayout())
            static_cast<UILayout*>(root)->RequestLayout();
    }
    if (UIScrollPane* pane = GetScrollPane())
    {
        if (!keepScroll)
            pane->RequestStopScroll();
        // The content has shrunk, so the pane must measure it again even when the scroll position
        // is kept.
        pane->UpdateTotalSize();
    }
}

// Returns null if the root is gone, the recipe yields no element, or that element cannot hold a
// group; callers must test the result. A group that is returned is owned by Groups and deleted in
// DestroyGroups.
OstrakUIItemsPresenterHelper* OstrakUIItemsPresenter::CreateGroup(const NameString& category)
{
    UIElement* root = Root.Get();
    if (!root)
        return nullptr;
    UIElement* element = nullptr;
    // A recipe given to the presenter replaces the default one; if it lacks a GROUP part there is
    // no fallback and no group is made.
    if (GroupRecipe)
    {
        UIElementRecipe* found = UIElementRecipe::FindSubRecipe(GroupRecipe, NameString("GROUP"));
        element = found ? UIElementRecipe::CreateElement(found, GroupRecipeTemplate, 0,
                                                         UIRecipePropertyBinding::GlobalRegistry)
                        : nullptr;
    }
    else
        element = UIElement::CreateFromRecipe(
            gOstrakGameDelegate.IsPhoneLayout() ? "UI/Phones/ItemsPresenter" : "UI/ItemsPresenter", "GROUP",
            UIRecipePropertyBinding::GlobalRegistry);
    if (!element)
        return nullptr;
    root->AddChild(element);
    OstrakUIItemsPresenterHelper* group = new OstrakUIItemsPresenterHelper(element);
    if (!group->GetGroupElement())
    {
        // Not a layout: no group can live on it.
        delete group;
        root->RemoveChild(element);
        element->Release();
        return nullptr;
    }
    group->Presenter = SafePointer<OstrakUIItemsPresenter>(this);
    group->SetSlotPreset(SlotPreset);
    // The single group of the ungrouped view comes with an empty category and so gets no title.
    if (!category.IsEmpty())
        group->SetTitle(category);
    Groups.Add(group);
    return group;
}

void OstrakUIItemsPresenter::Refresh(bool keepScroll)
{
    Clear(keepScroll);
    if (OstrakInventoryContainer* container = Container.Get())
    {
        // The loop over worn units below stops at the first unit of full HP, so it depends on worn
        // units standing first in each element. The sort must also come before the groups are
        // taken from the container.
        container->SortUnitsByHP();
        OstrakInventoryGroups categories(*container);
        OstrakUIItemsPresenterHelper* current = nullptr;
        if (!UseGroups)
        {
            // Built at once, so that an empty container still shows its
            // empty and locked slots.
            current = CreateGroup(NameString());
            if (current)
            {
                current->MinSlots = container->SlotCount;
                current->MaxSlots = SlotLimit;
                current->Build();
            }
        }
        for (int32_t g = 0; g < categories.GetGroupCount(); ++g)
        {
            const OstrakInventoryGroup& category = categories.GetGroup(g);
            // Skipped before a group is made, so an empty category shows no bare title.
            if (category.Elements.Size() == 0)
                continue;
            // Without groups, current stays the one group made above and all categories add to it.
            if (UseGroups)
                current = CreateGroup(category.Category);
            if (!current)
                continue;
            for (const OstrakInventoryElement* constElement : category.Elements)
            {
                // The groups point into our own container.
                OstrakInventoryElement* element = const_cast<OstrakInventoryElement*>(constElement);
                const OstrakItemElementConfig* item = gOstrakItemConfig.GetEntryByName(element->Name);
                if (!item)
                    continue;
                const int32_t units = element->GetCount();
                // An element with no units still takes one slot, shown with a count of 0.
                if (units == 0)
                {
                    current->AddEntry(element, 0, 1);
                    continue;
                }
                const float maxHP = element->GetItemMaxHP();
                int32_t k = 0;
                // Each worn unit gets a slot of its own. With a full HP of 100 and units at 40,
                // 70, 100, 100 and 100, two single slots appear and three units remain, starting
                // at entry 2.
                while (k < units && element->GetEntry(k).HP < maxHP)
                {
                    current->AddEntry(element, 1, k);
                    ++k;
                }
                int32_t remaining = units - k;
                if (remaining <= 0)
                    continue;
                if (StackAll)
                {
                    const int32_t equipped = element->GetEquippedCount();
                    // Equipped units that may not be traded share one entry of count 0, apart from
                    // the rest. Of five whole units with one equipped, that entry is followed by
                    // one of 4.
                    if (SeparateEquipped && item->DisableTradeWhenEquiped && equipped > 0)
                    {
                        current->AddEntry(element, 0, k);
                        remaining -= equipped;
                        k += equipped;
                        if (remaining <= 0)
                            continue;
                    }
                    current->AddEntry(element, remaining, k);
                }
                else
                {
                    // A stack size of 0 counts as 1, as the loop below would otherwise never end.
                    // With stacks of 10, 25 units give slots of 10, 10 and 5.
                    const int32_t stack = item->StackSize ? static_cast<int32_t>(item->StackSize) : 1;
                    while (remaining > 0)
                    {
                        current->AddEntry(element, std::min(remaining, stack), k);
                        remaining -= stack;
                    }
                }
            }
            // Without groups this runs again on the same group after each category that has
            // elements.
            current->Build();
        }
    }
    TotalSlots = 0;
    for (OstrakUIItemsPresenterHelper* group : Groups)
        TotalSlots += group->GetButtonCount();
    // The groups have grown to their rows: the root places them again.
    if (UIElement* root = Root.Get())
        if (root->IsUILayout())
            static_cast<UILayout*>(root)->RequestLayout();
    // Needs the finished buttons and their counts, because equipped items are found by searching
    // the slots. It comes before the selection, whose texts read EquippedIndex.
    UpdateEquippedIndices();
    // A negative index means nothing was selected, and a refresh keeps it so.
    if (SelectedIndex >= 0)
        ApplySelection();
    if (UIScrollPane* pane = GetScrollPane())
    {
        if (!keepScroll)
            pane->RequestStopScroll();
        pane->UpdateTotalSize();
    }
    // Attached last, so the new buttons carry none of these handlers while the selection is being
    // restored. Agents that have gone are passed over.
    for (const SlotHandler& handler : SlotHandlers)
        if (SafePointerRoot* agent = handler.Agent.Get())
            for (OstrakUIItemsPresenterHelper* group : Groups)
                group->AddButtonListener(agent, handler.Handler, handler.EventId, handler.UserValue);
}

// Turns a running index into a group and a position in it: with groups of 8 and 4 buttons, index 9
// is position 1 of the second. An index outside all groups gives null and a local of -1.
OstrakUIItemsPresenterHelper* OstrakUIItemsPresenter::FindGroupOf(int32_t index, int32_t& local) const
{
    local = -1;
    int32_t base = 0;
    for (OstrakUIItemsPresenterHelper* group : Groups)
    {
        const int32_t count = group->GetButtonCount();
        if (index >= base && index < base + count)
        {
            local = index - base;
            return group;
        }
        base += count;
    }
    return nullptr;
}

// The inverse of FindGroupOf; -1 for an element that is no slot of this presenter.
int32_t OstrakUIItemsPresenter::GetSlotIndex(const UIElement* slot) const
{
    int32_t base = 0;
    for (OstrakUIItemsPresenterHelper* group : Groups)
    {
        const int32_t local = group->FindButton(slot);
        if (local >= 0)
            return base + local;
        base += group->GetButtonCount();
    }
    return -1;
}

UIElement* OstrakUIItemsPresenter::GetSlotElement(int32_t index) const
{
    int32_t local = -1;
    OstrakUIItemsPresenterHelper* group = FindGroupOf(index, local);
    return group ? group->GetButton(local) : nullptr;
}

// Rebuilds EquippedIndex from what the owner wears, then applies it. Without an owner the old
// indices stay.
void OstrakUIItemsPresenter::UpdateEquippedIndices()
{
    OstrakInventoryContainer* container = Container.Get();
    OstrakItemEntity* owner = container ? container->GetOwner() : nullptr;
    if (!owner)
        return;
    for (uint32_t slot = 0; slot < EQUIPMENT_SLOTS; ++slot)
    {
        // Stays -1 if no slot shows the worn item, and ApplyEquipment then takes that item off the
        // owner. The slots must therefore be built before this runs.
        EquippedIndex[slot] = -1;
        const NameString name = owner->GetEquippedItemInSlot(slot);
        if (name.IsEmpty())
            continue;
        int32_t base = 0;
        for (OstrakUIItemsPresenterHelper* group : Groups)
        {
            const int32_t local = group->FindAndMarkEquipped(name);
            if (local >= 0)
            {
                EquippedIndex[slot] = base + local;
                break;
            }
            base += group->GetButtonCount();
        }
    }
    ApplyEquipment();
}

// EquippedIndex decides and the owner follows: items at the listed indices are equipped, and slots
// left at -1 are emptied. Callers change the indices first and then call this.
void OstrakUIItemsPresenter::ApplyEquipment()
{
    OstrakInventoryContainer* container = Container.Get();
    OstrakItemEntity* owner = container ? container->GetOwner() : nullptr;
    int32_t base = 0;
    for (OstrakUIItemsPresenterHelper* group : Groups)
    {
        for (int32_t local = 0; local < group->GetButtonCount(); ++local)
        {
            const UIElement* button = group->GetButton(local);
            const OstrakItemElementConfig* item = GetSlotItemConfig(button);
            // Items with slot 0 are not equippable here and get no mark either way.
            if (!item || item->Slot == 0)
                continue;
            const int32_t index = base + local;
            const bool equipped = std::find(EquippedIndex, EquippedIndex + EQUIPMENT_SLOTS, index) !=
                                  EquippedIndex + EQUIPMENT_SLOTS;
            if (equipped && owner)
                owner->EquipItem(item->Name);
            group->MarkEquipped(local, equipped);
        }
        base += group->GetButtonCount();
    }
    if (owner)
        for (uint32_t slot = 0; slot < EQUIPMENT_SLOTS; ++slot)
            if (EquippedIndex[slot] < 0)
            {
                const NameString name = owner->GetEquippedItemInSlot(slot);
                if (!name.IsEmpty())
                    owner->UnequipSlot(slot);
            }
}

// Without a Listener nothing happens at all, not even the change of equipment.
void OstrakUIItemsPresenter::SetEquipped(UIElement* slot, bool equip)
{
    const OstrakItemElementConfig* item = GetSlotItemConfig(slot);
    if (!item || !BR_CHECK(Listener))
        return;
    const int32_t index = GetSlotIndex(slot);
    // The bound protects the array; writing the new index also replaces whichever item held that
    // equipment slot before.
    if (item->Slot < EQUIPMENT_SLOTS)
        EquippedIndex[item->Slot] = equip ? index : -1;
    // Told before ApplyEquipment, so the owner still wears the item when the listener runs.
    if (!equip)
        Listener->OnItemUnequipped(this, item);
    ApplyEquipment();
    SelectedIndex = index;
    ApplySelection();
    Listener->OnItemsChanged();
}

void OstrakUIItemsPresenter::ToggleEquipped(UIElement* slot)
{
    const OstrakItemElementConfig* item = GetSlotItemConfig(slot);
    if (!item)
        return;
    // Compares positions, not item names: tapping a second slot with the same item moves the
    // equipment there instead of taking it off.
    const int32_t current = item->Slot < EQUIPMENT_SLOTS ? EquippedIndex[item->Slot] : -1;
    SetEquipped(slot, GetSlotIndex(slot) != current);
}

void OstrakUIItemsPresenter::SelectFirst()
{
    SelectedIndex = 0;
    ApplySelection();
}

void OstrakUIItemsPresenter::ApplySelection()
{
    if (Groups.Size() == 0)
        SelectedIndex = -1;
    else
    {
        // A selection beyond the end moves to the last slot, so index 9 becomes 7 when 8 slots
        // remain. With no slots it becomes -1, which deselects in all groups and clears the focus.
        if (SelectedIndex > TotalSlots - 1)
            SelectedIndex = TotalSlots - 1;
        int32_t local = -1;
        OstrakUIItemsPresenterHelper* holder = FindGroupOf(SelectedIndex, local);
        UIElement* button = holder ? holder->GetButton(local) : nullptr;
        // Groups not holding the slot are passed null, which leaves one selection across the whole
        // presenter.
        for (OstrakUIItemsPresenterHelper* group : Groups)
            group->SelectButton(group == holder ? button : nullptr);
        gGame.ScreenStack.SetFocusedElement(button);
    }
    UpdateSelectionTexts();
}

void OstrakUIItemsPresenter::UpdateSelectionTexts()
{
    const OstrakItemElementConfig* item = GetSlotItemConfig(GetSelectedSlotElement());
    if (item)
    {
        // An item without a localised name shows its internal name instead.
        if (item->StringName.IsEmpty())
            SetTextProperty("SelectedItemName", item->Name.GetTextSafe());
        else
            gUIProperties.SetLocalizedText(NameString("SelectedItemName"), item->StringName);
        gUIProperties.SetLocalizedText(NameString("SelectedItemDescription"), item->StringDescription);
    }
    else
    {
        SetTextProperty("SelectedItemName", "");
        SetTextProperty("SelectedItemDescription", "");
        if (Listener)
            Listener->OnSelectionCleared();
    }
    SetTextProperty("InventoryScreen_EquippedItemSlot", "");
    bool found = false;
    // The search starts at 1 because slot 0 stands for no equipment. The test on SelectedIndex is
    // needed since -1 would match any equipment slot that is empty.
    for (uint32_t slot = 1; slot < EQUIPMENT_SLOTS && SelectedIndex >= 0; ++slot)
        if (EquippedIndex[slot] == SelectedIndex)
        {
            char key[256];
            std::snprintf(key, sizeof(key), "UI/InventoryScreen/EquipmentSlots/%s", OstrakEquipmentSlotName(slot));
            gUIProperties.SetLocalizedText(NameString("InventoryScreen_EquippedItemSlot"), NameString(key));
            found = true;
            break;
        }
    if (Listener)
        Listener->OnSelectionChanged(found);
}

// Every group is asked, not only the one holding the element, so that the others can drop their
// selection. An element found in no group leaves SelectedIndex at -1 and the texts as they were.
void OstrakUIItemsPresenter::OnSlotSelected(const UIEvent* event)
{
    UIElement* element = event ? event->Target : nullptr;
    SelectedIndex = -1;
    int32_t base = 0;
    OstrakUIItemsPresenterHelper* holder = nullptr;
    int32_t holderLocal = -1;
    for (OstrakUIItemsPresenterHelper* group : Groups)
    {
        const int32_t local = group->SelectButton(element);
        if (local >= 0)
        {
            SelectedIndex = base + local;
            holder = group;
            holderLocal = local;
        }
        base += group->GetButtonCount();
    }
    if (SelectedIndex >= 0)
        UpdateSelectionTexts();
    if (event && Listener)
        Listener->OnItemSelected(this);
    UIScrollPane* pane = GetScrollPane();
    if (element && pane && holder)
    {
        UIElement* title = holder->GetTitleElement();
        // For a slot in the group's first row the title is requested too, so it scrolls into view
        // with the slot. With 4 slots per row that means positions 0 to 3. The slot is requested
        // last.
        if (title && holderLocal < static_cast<int32_t>(holder->SlotsPerRow))
            pane->RequestFocusOnElement(title);
        pane->RequestFocusOnElement(element);
    }
}

UIElement* OstrakUIItemsPresenter::GetSelectedSlotElement() const
{
    if (SelectedIndex < 0 || SelectedIndex >= TotalSlots)
        return nullptr;
    return GetSlotElement(SelectedIndex);
}

OstrakUIItemSlotEntry* OstrakUIItemsPresenter::GetSelectedSlotEntry() const
{
    UIElement* slot = Container.Get() ? GetSelectedSlotElement() : nullptr;
    OstrakUIItemSlotEntry* entry = OstrakUIItemSlotEntry::FromButton(slot);
    BR_ASSERT_INFO(!slot || entry, "info");
    return entry;
}

// Null for a slot without an entry and whenever the container is gone; callers use this as their
// test for a slot holding an item.
const OstrakItemElementConfig* OstrakUIItemsPresenter::GetSlotItemConfig(const UIElement* slot) const
{
    const OstrakUIItemSlotEntry* entry = Container.Get() ? OstrakUIItemSlotEntry::FromButton(slot) : nullptr;
    return entry ? gOstrakItemConfig.GetEntryByName(entry->GetItemName()) : nullptr;
}

int32_t OstrakUIItemsPresenter::GetFreeCapacityFor(const NameString& item) const
{
    const OstrakInventoryContainer* container = Container.Get();
    return container ? container->GetFreeCapacityFor(item, StackAll) : 0;
}

bool OstrakUIItemsPresenter::CanAcceptAll(const OstrakInventoryContainer& other) const
{
    const OstrakInventoryContainer* container = Container.Get();
    return container && container->CanAcceptAll(other, StackAll);
}

int32_t OstrakUIItemsPresenter::GetTotalSlotCapacity() const
{
    const OstrakInventoryContainer* container = Container.Get();
    return container ? TotalSlots + container->GetFreeSlotCount() : -1;
}

void OstrakUIItemsPresenter::TransferSelectedToLinked(bool all, bool onlyUnequipped)
{
    UIElement* selected = GetSelectedSlotElement();
    const OstrakUIItemSlotEntry* entry = GetSelectedSlotEntry();
    if (!selected || !entry)
        return;
    {
        // The slot is selected again without running its listeners, which would enter
        // OnSlotSelected anew. The earlier value is put back rather than 0, in case the caller had
        // muted it already.
        const uint8_t muted = selected->ListenersMuted;
        selected->ListenersMuted = 1;
        selected->SetSelect(true, true);
        selected->ListenersMuted = muted;
    }
    for (const SafePointer<OstrakUIItemsPresenter>& link : LinkedPresenters)
    {
        OstrakUIItemsPresenter* target = link.Get();
        if (!target || !target->GetContainer())
            continue;
        // The target's free room caps the amount: a slot of 12 against room for 5 moves 5, before
        // the tap limit is applied.
        const int32_t n = std::min(target->GetFreeCapacityFor(entry->GetItemName()), all ? entry->Count : 1);
        if (n <= 0)
        {
            PlaySound("UI_Wrong");
            // A full target ends the attempt; later links are not tried in its place.
            return;
        }
        TransferSelectedTo(target, std::min(n, TAP_TRANSFER_LIMIT), onlyUnequipped);
        return;
    }
}

void OstrakUIItemsPresenter::TransferSelectedTo(OstrakUIItemsPresenter* target, int32_t count, bool onlyUnequipped)
{
    OstrakInventoryContainer* to = target ? target->GetContainer() : nullptr;
    OstrakInventoryContainer* from = Container.Get();
    UIElement* selected = GetSelectedSlotElement();
    const OstrakUIItemSlotEntry* entry = GetSelectedSlotEntry();
    if (!to || !from || !entry || !entry->Element)
        return;
    // An equipped item is taken off before it leaves the container. SetEquipped does nothing
    // without a Listener, so the step is skipped then.
    if (std::find(EquippedIndex, EquippedIndex + EQUIPMENT_SLOTS, SelectedIndex) != EquippedIndex + EQUIPMENT_SLOTS &&
        Listener)
        SetEquipped(selected, false);
    // Unequipping may have rebuilt nothing: the entry still points into the
    // container, whose elements only change by the move below.
    const OstrakItemElementConfig* item = gOstrakItemConfig.GetEntryByName(entry->GetItemName());
    const NameString takeSound = item ? item->TakeSound : NameString();
    // Name and sound are copied before the move, since the entry refers to an element that the
    // move may change or remove.
    const NameString name = entry->GetItemName();
    const int32_t before = to->GetItemCount(name);
    if (onlyUnequipped)
        to->MoveUnequippedEntries(*from, *entry->Element, entry->FirstEntry, count);
    else
        to->TransferEntriesFrom(*from, *entry->Element, entry->FirstEntry, count);
    // Measured at the target rather than taken from count, because fewer units may arrive: going
    // from 3 to 6 reports 3 even if 5 were asked for.
    const int32_t moved = to->GetItemCount(name) - before;
    if (Listener && moved > 0)
        Listener->OnUnitsMoved(this, target, name, moved);
    if (Listener)
        Listener->OnItemsChanged();
    // The presenter's own sound takes precedence over the item's.
    PlaySound(TransferSound.IsEmpty() ? takeSound.GetText() : TransferSound.GetText());
}

// A tap counts only on the slot remembered in PressedSlot and only if that slot holds at least one
// unit; it selects the slot and, with TransferOnTap, moves units.
void OstrakUIItemsPresenter::TapRule(UIElement* element, const UIEvent& event)
{
    const OstrakUIItemSlotEntry* entry = Container.Get() ? OstrakUIItemSlotEntry::FromButton(element) : nullptr;
    if (!element || element != PressedSlot.Get() || !entry || entry->Count < 1)
        return;
    {
        const uint8_t muted = element->ListenersMuted;
        element->ListenersMuted = 1;
        element->SetSelect(true, true);
        element->ListenersMuted = muted;
    }
    if (!TransferOnTap)
        return;
    const float force = gGame.ForceTouch[0], maxForce = gGame.ForceTouch[1];
    // A right click or a firm press moves the whole slot, anything else one unit. With a maximum
    // force of 6, a press must exceed 2. The test for a positive maximum keeps input without force
    // sensing from counting as firm.
    const bool all = event.TouchId == LEMB_RIGHT || (maxForce > 0.0f && force > maxForce / 3.0f);
    const OstrakItemElementConfig* item = gOstrakItemConfig.GetEntryByName(entry->GetItemName());
    TransferSelectedToLinked(all, SeparateEquipped && item && item->DisableTradeWhenEquiped);
}

void OstrakUIItemsPresenter::OnSlotSelectedEvent(SafePointerRoot* agent, const UIEvent& event)
{
    static_cast<OstrakUIItemsPresenter*>(agent)->OnSlotSelected(&event);
}

void OstrakUIItemsPresenter::OnSlotPressedEvent(SafePointerRoot* agent, const UIEvent& event)
{
    OstrakUIItemsPresenter* self = static_cast<OstrakUIItemsPresenter*>(agent);
    UIElement* element = event.Target;
    // The calls below reach listeners that may destroy the presenter, so it is watched here and
    // tested before self is used again.
    SafePointer<OstrakUIItemsPresenter> alive(self);
    if (self->SelectOnPress)
    {
        self->PressedSlot = SafePointer<UIElement>(element);
        // The first press on a slot only selects it; a press on the slot already selected is
        // treated as a tap.
        if (element && element == self->GetSelectedSlotElement())
            self->TapRule(element, event);
        else
            self->OnSlotSelected(&event);
    }
    if (alive.Get() && self->DragEnabled && element && element->IsUIButton() && self->Listener)
        self->Listener->OnDragBegin(self, gGame.Input ? gGame.Input->GetCursorPosition() : Vector());
}

void OstrakUIItemsPresenter::OnSlotUnselectedEvent(SafePointerRoot* agent, const UIEvent& event)
{
    // With SelectOnPress off, this is the handler that sets PressedSlot, which TapRule compares on
    // release.
    static_cast<OstrakUIItemsPresenter*>(agent)->PressedSlot = SafePointer<UIElement>(event.Target);
}

void OstrakUIItemsPresenter::OnSlotReleasedEvent(SafePointerRoot* agent, const UIEvent& event)
{
    OstrakUIItemsPresenter* self = static_cast<OstrakUIItemsPresenter*>(agent);
    if (!self->SelectOnPress)
        self->TapRule(event.Target, event);
    else if (event.Target)
        event.Target->SetSelect(true, false);
}

// Builds a new button from the selected entry, or null if nothing is selected. The caller owns it;
// OstrakUIItemsDrag releases it.
UIElement* OstrakUIItemsPresenter::CreateDragVisual()
{
    int32_t local = -1;
    OstrakUIItemsPresenterHelper* group = FindGroupOf(SelectedIndex, local);
    OstrakUIItemSlotEntry* entry = GetSelectedSlotEntry();
    return group && entry ? group->BuildSlotButton(*entry) : nullptr;
}

void OstrakUIItemsPresenter::BeginDragDim()
{
    if (!DragEnabled)
        return;
    UIElement* slot = PressedSlot.Get() ? PressedSlot.Get() : GetSelectedSlotElement();
    // Remembered separately, because the selection may change before EndDragDim has to restore
    // this slot's colour.
    DimmedSlot = SafePointer<UIElement>(slot);
    if (slot)
        slot->SetColorRGBA(0.0f, 0.0f, 0.0f, 0.1f);
    // With no pressed slot left, releasing the pointer at the end of a drag fails TapRule's test
    // and is not taken as a tap.
    PressedSlot.Reset();
}

void OstrakUIItemsPresenter::EndDragDim()
{
    if (UIElement* slot = DimmedSlot.Get())
        slot->SetColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
    DimmedSlot.Reset();
}

void OstrakUIItemsPresenter::SetDragHighlight(bool on)
{
    // Switching off applies a preset of its own, so a recipe needs both to return to its normal
    // look.
    for (OstrakUIItemsPresenterHelper* group : Groups)
        group->ApplyPresetToAll(on ? "DRAGHIGHLIGHT" : "NODRAGHIGHLIGHT");
}

void OstrakUIItemsPresenter::ForwardSlotMoves()
{
    for (OstrakUIItemsPresenterHelper* group : Groups)
        for (int32_t i = 0; i < group->GetButtonCount(); ++i)
            if (UIElement* button = group->GetButton(i))
            {
                // Render flag 8 hands pointer moves to the button's listeners.
                button->RaiseRenderFlag(8);
                UIElement::TriggerSoundOnlyEvent(button, true);
            }
}

// ---------------------------------------------------------------------------
// Dragging a slot

OstrakUIItemsDrag::~OstrakUIItemsDrag()
{
    if (UIElement* visual = Visual.Get())
    {
        if (UIElement* parent = visual->GetParent())
            parent->RemoveChild(visual);
        visual->Release();
    }
}

// Only notes the source and starting point. Nothing is shown until Move sees enough travel, so a
// plain tap never creates a visual.
void OstrakUIItemsDrag::Arm(OstrakUIItemsPresenter* source, const Vector& pointer)
{
    if (UIElement* visual = Visual.Get())
        visual->Release();
    Visual.Reset();
    Entry = nullptr;
    Moving = false;
    Start = pointer;
    Source = source;
}

void OstrakUIItemsDrag::Move(const Vector& pointer, UIElement* root, OstrakUIItemsPresenter* const* presenters,
                             int count)
{
    if (Moving || !Source)
        return;
    const float dx = pointer.x - Start.x, dz = pointer.z - Start.z;
    // Distance is taken in x and z. An offset of 0.003 on both axes is about 0.0042 and still a
    // tap; 0.004 on both is about 0.0057 and starts the drag.
    if (std::sqrt(dx * dx + dz * dz) <= 0.005f)
        return;
    // Set before the visual is built, so a source with nothing to drag is not asked again at each
    // move until Arm or Cancel resets it.
    Moving = true;
    UIElement* visual = Source->CreateDragVisual();
    Visual = visual;
    if (!visual)
        return;
    visual->RaiseFlag(UIFLAG_FOLLOWMOUSE | 0x2000000);
    // The visual stays under the pointer and must not take mouse focus from the slots beneath it.
    visual->ClearFlag(UIFLAG_FOCUSABLEWITHMOUSE);
    visual->Show();
    if (root)
        root->AddChild(visual);
    Source->BeginDragDim();
    Entry = Source->GetSelectedSlotEntry();
    const OstrakItemElementConfig* item = Entry ? gOstrakItemConfig.GetEntryByName(Entry->GetItemName()) : nullptr;
    for (int i = 0; i < count; ++i)
        if (OstrakUIItemsPresenter* presenter = presenters[i])
        {
            const OstrakInventoryContainer* container = presenter->GetContainer();
            // An item of slot 3 needs bit 3, value 8, in the container's mask; masking with 31
            // keeps the shift within 32 bits. The source never accepts its own item.
            const bool accepts = item && container && presenter != Source &&
                                 (container->AcceptedItemSlotsMask & (1u << (item->Slot & 31))) != 0;
            presenter->SetDragHighlight(accepts);
        }
}

// Ends a drag in any state. After a plain tap there is no visual to remove, and a second call
// finds no source and merely clears the highlights again.
void OstrakUIItemsDrag::Cancel(OstrakUIItemsPresenter* const* presenters, int count)
{
    if (UIElement* visual = Visual.Get())
    {
        // Detached from its parent before the drag gives up its own reference.
        if (UIElement* parent = visual->GetParent())
            parent->RemoveChild(visual);
        visual->Release();
    }
    Visual.Reset();
    Entry = nullptr;
    Moving = false;
    for (int i = 0; i < count; ++i)
        if (presenters[i])
            presenters[i]->SetDragHighlight(false);
    if (Source)
        Source->EndDragDim();
    Source = nullptr;
}
