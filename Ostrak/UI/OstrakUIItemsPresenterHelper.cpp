/*
 * Builds one group of the item grid. The constructor measures the row width and slot size from the
 * group element's recipes, entries are then added, and Build turns them into rows of slots padded
 * with empty and locked ones. Each slot button carries the address of its entry in UserValue, so
 * entries must outlive the buttons made from them. Selection, equipped marks and listeners work
 * afterwards on the button list that Build left, by an index local to the group, and have to be
 * applied again after another Build.
 */
#include "Ostrak/UI/OstrakUIItemsPresenterHelper.h"

#include <cstdio>

#include "Core/Memory.h"
#include "Engine/UI/UIElementRecipe.h"
#include "Engine/UI/UILayout.h"
#include "Engine/UI/UIPicture.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakItemElementConfig.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Items/OstrakInventoryElement.h"

namespace
{
// Set on a slot button so that the screen treats it as an item slot.
constexpr uint32_t kSlotUIFlag = 1024;
constexpr uint32_t kSlotRenderFlags = 0x14;

UIElementRecipe* FindRecipe(const UIElement* element, const char* name)
{
    return element ? UIElementRecipe::FindSubRecipe(element->GetRecipe(), NameString(name)) : nullptr;
}

// A child that is missing or is not a text is passed over, so a slot recipe may leave out any
// label.
void ShowText(UIElement* parent, const char* name, const char* text)
{
    UIElement* element = parent ? parent->FindElementByName(name) : nullptr;
    if (element && element->IsUITextBase())
        static_cast<UITextBase*>(element)->SetText(text);
}
}  // namespace

const char* OstrakEquipmentSlotName(uint32_t slot)
{
    static const char* const names[] = {"None", "Gun", "Meelee", "Torso", "Head", "Bag"};
    // Numbers from 6 up read as "None", the same as slot 0; 3 gives "Torso".
    return slot < 6 ? names[slot] : "None";
}

// ---------------------------------------------------------------------------
// Slot entries

OstrakUIItemSlotEntry::OstrakUIItemSlotEntry(OstrakInventoryElement* element, int32_t count, int32_t first)
    : FirstEntry(first), Count(count), Element(element)
{
    // A negative count stands for all units of the element, or 0 without an element.
    if (Count < 0)
        Count = element ? element->GetCount() : 0;
    // Condition is kept only for a slot of exactly one unit whose index is valid, because a stack
    // has no single HP value.
    if (Count == 1 && element && first >= 0 && first < element->GetCount())
        HPFraction = element->GetEntry(first).HP / element->GetItemMaxHP();
}

NameString OstrakUIItemSlotEntry::GetItemName() const { return Element ? Element->Name : NameString(); }

OstrakUIItemSlotEntry* OstrakUIItemSlotEntry::FromButton(const UIElement* button)
{
    // The button test matters: rows keep a slot count in the same UserValue field, which must not
    // be read as an address.
    return button && button->IsUIButton() ? reinterpret_cast<OstrakUIItemSlotEntry*>(button->UserValue) : nullptr;
}

// ---------------------------------------------------------------------------
// Groups

OstrakUIItemsPresenterHelper::OstrakUIItemsPresenterHelper(UIElement* groupElement)
{
    // Without a layout GroupElement stays null, and Build then only empties its slot lists.
    if (!groupElement || !groupElement->IsUILayout())
        return;
    GroupElement = SafePointer<UIElement>(groupElement);
    const UIElementRecipe* own = groupElement->GetRecipe();
    // Widths outside the group are divided by its own scale to get local units: a parent 800 wide
    // and a scale of 0.5 give rows of 1600. A missing or zero scale counts as 1, which keeps the
    // division valid.
    const float scale = own && own->Scale.x != 0.0f ? own->Scale.x : 1.0f;
    const bool phone = gOstrakGameDelegate.IsPhoneLayout();
    const UIElementRecipe* rowRecipe = FindRecipe(groupElement, "ITEMS_ROW");
    if (UIElement* parent = groupElement->GetParent())
    {
        if (phone)
            RowWidth = parent->GetGameSideSize().x / scale;
        else if (parent->GetRecipe())
            RowWidth = parent->GetRecipe()->Size.x / scale;
    }
    else if (rowRecipe)
        RowWidth = phone ? rowRecipe->Size.x : rowRecipe->Size.x / scale;
    groupElement->SetSizeXY(RowWidth, 0.0f);
    const UIElementRecipe* slot = FindRecipe(groupElement, "SLOT_BUTTON");
    if (slot)
    {
        SlotWidth = static_cast<uint32_t>(slot->Size.x);
        SlotHeight = static_cast<uint32_t>(slot->Size.y);
    }
    SlotsPerRow = 4;
    if (phone)
    {
        // On a phone a row takes as many whole scaled slots as fit: width 1000 with slots of 150
        // at scale 1.2 makes cells of 180, so 5 per row. Elsewhere it stays at 4. The result can
        // be 0, which AddToRows turns into one slot per row.
        const float cell = static_cast<float>(SlotWidth) * (slot && slot->Scale.x != 0.0f ? slot->Scale.x : 1.0f);
        SlotsPerRow = cell > 0.0f ? static_cast<uint32_t>(RowWidth / cell) : 0u;
    }
}

OstrakUIItemsPresenterHelper::~OstrakUIItemsPresenterHelper()
{
    if (UIElement* group = GroupElement.Get())
    {
        // The children go before the entries, since the buttons among them hold raw entry
        // addresses.
        group->DeleteChildren();
        GroupElement.Reset();
        group->Release();
    }
    ReleaseEntries();
}

void OstrakUIItemsPresenterHelper::ReleaseEntries()
{
    // Buttons built from these entries keep the old addresses, so FromButton must not be used on
    // them after this.
    for (OstrakUIItemSlotEntry* entry : Entries)
        delete entry;
    Entries.Reset();
}

void OstrakUIItemsPresenterHelper::SetTitle(const NameString& name)
{
    Name = name;
    UIElement* group = GroupElement.Get();
    if (!group || name.IsEmpty())
        return;
    // An existing title is reused, so repeated calls never stack up titles.
    UIElement* title = group->FindElementByName("TITLE");
    if (!title)
    {
        title = group->CreateElementFromSubRecipe("TITLE");
        if (!title)
            return;
        group->AddChild(title);
    }
    if (title->IsUITextBase())
    {
        char key[64];
        // A group named "Tools" looks up "Items/Groups/Tools"; a key over 63 characters is cut.
        std::snprintf(key, sizeof(key), "%s/%s", "Items/Groups", name.GetTextSafe());
        static_cast<UITextBase*>(title)->SetLocalizedText(key);
    }
}

UIElement* OstrakUIItemsPresenterHelper::GetTitleElement() const
{
    UIElement* group = GroupElement.Get();
    return Name.IsEmpty() || !group ? nullptr : group->FindElementByName("TITLE");
}

void OstrakUIItemsPresenterHelper::AddEntry(OstrakInventoryElement* element, int32_t count, int32_t first)
{
    // Each entry is allocated on its own, so its address stays valid for the buttons when the
    // array grows. The slot appears only at the next Build.
    Entries.Add(new OstrakUIItemSlotEntry(element, count, first));
}

// The centre of slot j within its row, which is why y does not depend on j. With 4 slots of width
// 100 per row, j = 5 falls in column 1 and gets x = 150.
Vector OstrakUIItemsPresenterHelper::GetSlotPosition(int32_t j) const
{
    const float width = static_cast<float>(SlotWidth);
    const int32_t column = SlotsPerRow ? j % static_cast<int32_t>(SlotsPerRow) : j;
    return Vector(width * 0.5f + width * static_cast<float>(column), static_cast<float>(SlotHeight) * 0.5f, 0.0f, 1.0f);
}

void OstrakUIItemsPresenterHelper::Build()
{
    UIElement* group = GroupElement.Get();
    Buttons.Reset();
    AllSlots.Reset();
    if (!group)
        return;
    // This removes the title as well, so it has to be made anew below.
    group->DeleteChildren();
    for (int32_t j = 0; j < Entries.Size(); ++j)
    {
        // Done ahead of the first slot so that the title precedes the rows; later passes find it
        // in place. A group without entries gets no title.
        if (!Name.IsEmpty())
            SetTitle(Name);
        UIElement* slot = BuildSlotButton(*Entries[j]);
        if (!slot)
            continue;
        const Vector position = GetSlotPosition(j);
        slot->SetPositionXYZ(position.x, position.y, position.z);
        if (!SlotPreset.IsEmpty())
            slot->ApplyRecipePreset(SlotPreset.GetText(), true, 0, 0, false, false, 0.0f);
        AddToRows(slot);
        if (slot->IsUIButton())
            Buttons.Add(SafePointer<UIElement>(slot));
        AllSlots.Add(SafePointer<UIElement>(slot));
    }
    // Padding follows the entries: 3 entries with MinSlots 8 and MaxSlots 12 give 5 empty slots,
    // then 4 locked ones. These go into AllSlots but not into Buttons, so they cannot be selected.
    for (int32_t j = Entries.Size(); j < MinSlots; ++j)
    {
        UIElement* empty = group->CreateElementFromSubRecipe("SLOT_EMPTY");
        if (!empty)
            break;
        AddToRows(empty);
        AllSlots.Add(SafePointer<UIElement>(empty));
    }
    for (int32_t j = MinSlots; j < MaxSlots; ++j)
    {
        UIElement* locked = group->CreateElementFromSubRecipe("SLOT_OFF");
        if (!locked)
            break;
        AddToRows(locked);
        AllSlots.Add(SafePointer<UIElement>(locked));
    }
    // The cast holds because the constructor accepts nothing but a layout.
    static_cast<UILayout*>(group)->RequestLayout();
}

void OstrakUIItemsPresenterHelper::AddToRows(UIElement* slot)
{
    UIElement* group = GroupElement.Get();
    UIElement* row = group->GetLastChild();
    // A row counts its slots in UserValue. A new one is opened when the last child is no layout,
    // as after a text title, or is full: at 4 per row the fifth slot starts the second row.
    if (!row || !row->IsUILayout() || row->UserValue >= SlotsPerRow)
    {
        row = group->CreateElementFromSubRecipe("ITEMS_ROW");
        if (!row)
        {
            slot->Release();
            return;
        }
        // Whatever the row recipe brought along is dropped, so that the count starting at 0
        // matches the content.
        row->DeleteChildren();
        row->UserValue = 0;
        group->AddChild(row);
    }
    row->AddChild(slot);
    row->UserValue += 1;
    if (row->IsUILayout())
        static_cast<UILayout*>(row)->RequestLayout();
}

UIElement* OstrakUIItemsPresenterHelper::BuildSlotButton(OstrakUIItemSlotEntry& entry)
{
    UIElement* group = GroupElement.Get();
    if (!group)
        return nullptr;
    const OstrakItemElementConfig* item = gOstrakItemConfig.GetEntryByName(entry.GetItemName());
    UIElement* slot = group->CreateElementFromSubRecipe(entry.Count > 0 ? "SLOT_BUTTON" : "SLOT_BUTTON_GRAYED");
    if (!slot)
        return nullptr;
    slot->RaiseRenderFlag(kSlotRenderFlags);
    // Named after the item, so that played runs and tests can find it.
    char name[96];
    std::snprintf(name, sizeof(name), "SLOT_%s", entry.GetItemName().GetTextSafe());
    slot->SetName(name);
    // A slot that is no button gets no icon, count or entry address, and Build leaves it out of
    // Buttons.
    if (!slot->IsUIButton())
        return slot;
    if (item)
        if (UIElement* icon = slot->FindElementByName("ICON"))
            if (icon->IsUIPicture())
            {
                UIPicture* picture = static_cast<UIPicture*>(icon);
                picture->SetTexture(item->IconTextureName.IsEmpty() ? nullptr : item->IconTextureName.GetText());
                picture->SetTextureTile(item->IconIndex);
            }
    char count[16] = "";
    // Below 2 the text is set to empty, which also clears any text from the recipe.
    if (entry.Count >= 2)
        std::snprintf(count, sizeof(count), "%d", entry.Count);
    ShowText(slot, "COUNT", count);
    slot->UserValue = reinterpret_cast<uint64_t>(&entry);
    slot->RaiseFlag(kSlotUIFlag);
    if (UIElement* bar = slot->FindElementByName("HP_BAR"))
    {
        // The bar shows only for a damaged unit; a full one and a negative fraction hide it.
        const bool shown = entry.HPFraction >= 0.0f && entry.HPFraction < 1.0f;
        bar->SetVisible(shown, true, true);
        if (UIElement* fill = shown ? bar->FindElementByName("BAR") : nullptr)
        {
            Vector size(0.0f, 0.0f, 0.0f, 0.0f);
            // The full size is read from the recipe and then scaled: width 80 at a fraction of
            // 0.25 becomes 20.
            fill->LoadRecipeVectorProperty(&size, "Size", nullptr);
            size.x *= entry.HPFraction;
            fill->SetSize(size);
        }
    }
    return slot;
}

void OstrakUIItemsPresenterHelper::QuietSelect(UIElement* button, bool selected)
{
    // Listeners are muted so that selecting from code does not run the handlers a touch would. The
    // earlier value is put back rather than 0, so a button already muted stays muted.
    const uint8_t muted = button->ListenersMuted;
    button->ListenersMuted = 1;
    button->SetSelect(selected, true);
    button->ListenersMuted = muted;
}

int32_t OstrakUIItemsPresenterHelper::SelectButton(UIElement* element)
{
    // An element that is null or from another group gives -1, and the loop then deselects the
    // whole group.
    const int32_t index = FindButton(element);
    for (int32_t i = 0; i < Buttons.Size(); ++i)
        if (UIElement* button = Buttons[i].Get())
            if (i != index)
                QuietSelect(button, false);
    if (index >= 0)
        QuietSelect(Buttons[index].Get(), true);
    return index;
}

// Marks the first button holding the item and returns its local index, or -1. Further slots of the
// same item stay unmarked, and an item without a config entry is found but not marked.
int32_t OstrakUIItemsPresenterHelper::FindAndMarkEquipped(const NameString& itemName)
{
    for (int32_t i = 0; i < Buttons.Size(); ++i)
    {
        UIElement* button = Buttons[i].Get();
        const OstrakUIItemSlotEntry* entry = OstrakUIItemSlotEntry::FromButton(button);
        BR_ASSERT_INFO(!button || entry, "info");
        if (!entry || entry->GetItemName() != itemName)
            continue;
        if (const OstrakItemElementConfig* item = gOstrakItemConfig.GetEntryByName(itemName))
        {
            ShowText(button, "BODY_SLOT_NAME", OstrakEquipmentSlotName(item->Slot));
            button->ApplyRecipePreset("EQUIPPED", true, 0, 0, false, false, 0.0f);
            if (UIElement* equip = button->FindElementByName("EQUIP_BUTTON"))
                QuietSelect(equip, true);
        }
        return i;
    }
    return -1;
}

void OstrakUIItemsPresenterHelper::MarkEquipped(int32_t localIndex, bool equipped)
{
    UIElement* button = GetButton(localIndex);
    if (!button)
        return;
    // The body slot label is not touched here; FindAndMarkEquipped is what writes it.
    button->ApplyRecipePreset(equipped ? "EQUIPPED" : "UNEQUIPPED", true, 0, 0, false, false, 0.0f);
    if (UIElement* equip = button->FindElementByName("EQUIP_BUTTON"))
        QuietSelect(equip, equipped);
}

void OstrakUIItemsPresenterHelper::AddButtonListener(SafePointerRoot* agent,
                                                     void (*handler)(SafePointerRoot*, const UIEvent&),
                                                     uint32_t eventId, uint64_t userValue)
{
    // Reaches just the buttons that exist now, so it must be called again after each Build.
    for (const SafePointer<UIElement>& button : Buttons)
        if (UIElement* element = button.Get())
            element->AddEventListener(agent, handler, eventId, userValue, UIEVENTFLAG_ONENABLE);
}

void OstrakUIItemsPresenterHelper::SetSlotPreset(const NameString& preset)
{
    // Kept for the next Build as well as applied to the present buttons. An empty preset affects
    // later builds only and leaves the current look.
    SlotPreset = preset;
    if (preset.IsEmpty())
        return;
    for (const SafePointer<UIElement>& button : Buttons)
        if (UIElement* element = button.Get())
            element->ApplyRecipePreset(preset.GetText(), true, 0, 0, false, false, 0.0f);
}

void OstrakUIItemsPresenterHelper::ApplyPresetToAll(const char* preset)
{
    // Covers empty and locked slots too, but is not remembered for the next Build.
    for (const SafePointer<UIElement>& slot : AllSlots)
        if (UIElement* element = slot.Get())
            element->ApplyRecipePreset(preset, true, 0, 0, false, false, 0.0f);
}

UIElement* OstrakUIItemsPresenterHelper::GetButton(int32_t index) const
{
    return index >= 0 && index < Buttons.Size() ? Buttons[index].Get() : nullptr;
}

int32_t OstrakUIItemsPresenterHelper::FindButton(const UIElement* element) const
{
    // Null must be refused first: a destroyed button also reads as null from its safe pointer and
    // would match.
    if (!element)
        return -1;
    for (int32_t i = 0; i < Buttons.Size(); ++i)
        if (Buttons[i].Get() == element)
            return i;
    return -1;
}

UIElement* OstrakUIItemsPresenterHelper::GetSlot(int32_t index) const
{
    // This index counts padding slots as well, so it is not interchangeable with a button index.
    return index >= 0 && index < AllSlots.Size() ? AllSlots[index].Get() : nullptr;
}
