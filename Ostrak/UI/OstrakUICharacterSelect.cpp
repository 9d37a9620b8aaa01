/*
 * Keeps a row of portraits in step with the scene's living dwellers. Update compares the elements
 * with a fresh CollectEntries through IsStale and calls Rebuild when they differ or the strip was
 * marked. The UserValue of an element holds its dweller's address, and this ties the staleness
 * check, the rebuild and the click handler together. A click changes the focus selection and only
 * marks the strip, so the elements are replaced in a later Update and not from inside their own
 * button's handler. The static helpers for entries and portraits hold no state and also serve the
 * small select.
 */
#include "Ostrak/UI/OstrakUICharacterSelect.h"

#include "Engine/UI/UIAction.h"
#include "Engine/UI/UIPicture.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakShelterCameraController.h"
#include "Ostrak/UI/OstrakDwellerSelection.h"
#include "Ostrak/Visits/OstrakDiary.h"

namespace
{
// Size.x x Scale.x of the element's recipe (or of its preset).
float RecipeWidth(const UIElement* element, const char* preset)
{
    // Scale starts at 1, so a load that leaves it untouched yields the plain Size.x. A size of 200
    // with a scale of 1.5 gives 300.
    Vector size, scale(1, 1, 1, 0);
    element->LoadRecipeVectorProperty(&size, "Size", preset);
    element->LoadRecipeVectorProperty(&scale, "Scale", preset);
    return size.x * scale.x;
}
}  // namespace

void OstrakUICharacterSelect::SetPortrait(UIElement* frame, OstrakGameEntity& character, uint32_t eventId)
{
    UIElement* element = frame ? frame->FindElementByName("PORTRAIT") : nullptr;
    UIElement* name = frame ? frame->FindElementByName("NAME") : nullptr;
    const bool hasPicture = element && element->IsUIPicture();
    const bool hasName = name && name->IsUITextBase();
    // The personal record is requested only when something can show it. A null frame ends here
    // too, because both flags are then false.
    if (!hasPicture && !hasName)
        return;
    OstrakPersonalInfo info;
    character.GetHost().SendEvent(eventId, &info, true);
    if (hasName)
    {
        DynArray<char16_t> text;
        info.GetDisplayName(text);
        static_cast<UITextBase*>(name)->SetTextWide(text.GetData());
    }
    if (!hasPicture)
        return;
    UIPicture* picture = static_cast<UIPicture*>(element);
    const Vector& tile = info.PortraitTextureTileData;
    picture->SetTexture(info.PortraitTextureName.GetTextSafe());
    // A record without a tile grid (no personal record at all) shows the
    // whole picture.
    if (tile.z >= 1.0f && tile.w >= 1.0f)
        picture->SetTextureTile(uint32_t(tile.x), uint32_t(tile.y), uint32_t(tile.z), uint32_t(tile.w));
}

OstrakGameEntity* OstrakUICharacterSelect::FindDeadChildInCare()
{
    DynArray<OstrakItemEntity*> found;
    OstrakScene::GetItemEntitiesWithTag(NameString("DeadChildCare"), found);
    // A negative day count means the event has not come yet. From day 0 on the child is no longer
    // offered.
    if (found.IsEmpty() || gOstrakDiary.GetDaysFromEvent(NameString("KV_Story1_Shelter_events"),
                                                         NameString("KV_Story1_Memory_hole")) >= 0)
        return nullptr;
    // The message says in Polish that the map may hold only one dead child. The first entity found
    // is the one returned.
    BR_ASSERT(found.Size() == 1 && "Na mapie moze byc tylko jedno martwe dziecko");
    return found[0];
}

// Null and dead dwellers stay in the list on purpose: the focus data's index counts them too, and
// dropping one here would shift the selection to a neighbour. Callers filter with IsLiving
// afterwards.
void OstrakUICharacterSelect::CollectEntries(DynArray<OstrakGameEntity*>& entries, int& selected)
{
    entries.Clear();
    selected = -1;
    if (!gOstrakScene)
        return;
    for (int i = 0; i < gOstrakScene->GetDwellerCount(); ++i)
        entries.Add(gOstrakScene->GetDweller(i));
    OstrakGameEntity* child = FindDeadChildInCare();
    if (child)
        entries.Add(child);
    selected = gOstrakGameDelegate.GetFocusData()->GetIndex();
    // The child is the last entry, so with three dwellers and a focus index of -1 the selection
    // becomes 3.
    if (selected < 0 && child)
        selected = entries.Size() - 1;
}

// The widths are measured once, here. Rebuild and its right alignment rely on them later.
OstrakUICharacterSelect::OstrakUICharacterSelect(UIElement* root, OstrakHudScreen* owner) : Owner(owner), Root(root)
{
    if (!root)
        return;
    Vector size;
    root->LoadRecipeVectorProperty(&size, "Size", nullptr);
    TotalWidth = size.x;
    if (UIElement* element = root->FindElementByName("DWELLER_ELEM"))
    {
        if (UIElement* sizeElement = element->FindElementByName("SIZE"))
        {
            NormalWidth = RecipeWidth(sizeElement, nullptr);
            BigWidth = RecipeWidth(sizeElement, "BIG");
        }
        // This element served only for measuring. Rebuild creates its own from the sub-recipe of
        // the same name.
        element->Release();
    }
}

OstrakUICharacterSelect::~OstrakUICharacterSelect() { delete InfoBox; }

// Walks the living entries with k as the position in Elements. Both lists must agree one to one
// and in the same order, so a swap of two dwellers also counts as stale.
bool OstrakUICharacterSelect::IsStale()
{
    if (!gOstrakScene || !Root.Get())
        return false;
    DynArray<OstrakGameEntity*> entries;
    int selected = -1;
    CollectEntries(entries, selected);
    int k = 0;
    OstrakGameEntity* selectedLiving = nullptr;
    for (int i = 0; i < entries.Size(); ++i)
    {
        if (!IsLiving(entries[i]))
            continue;
        // The order of the tests matters: the bound is checked before indexing and the pointer
        // before its UserValue is read. Elements cleared by Invalidate hold 0 and so differ from
        // any living entry.
        if (k >= Elements.Size() || !Elements[k].Get() ||
            Elements[k].Get()->UserValue != reinterpret_cast<uint64_t>(entries[i]))
            return true;
        if (i == selected)
            selectedLiving = entries[i];
        ++k;
    }
    // Catches surplus elements, which the loop cannot see: with four elements and three living
    // entries that match, k ends at 3.
    if (k != Elements.Size())
        return true;
    // The box shows only item entities: any other selection is left alone.
    OstrakItemEntity* wanted = dynamic_cast<OstrakItemEntity*>(selectedLiving);
    // With no living selection the cast yields null and the strip counts as current.
    return wanted && (!InfoBox || InfoBox->GetEntity() != wanted);
}

void OstrakUICharacterSelect::Update()
{
    if (Dirty || IsStale())
    {
        Rebuild();
        Dirty = 0;
    }
    if (InfoBox)
        InfoBox->RefreshParameters();
}

void OstrakUICharacterSelect::Invalidate()
{
    Dirty = 1;
    // With the value at 0, OnDwellerButton ignores clicks until the rebuild has assigned dwellers
    // again.
    for (SafePointer<UIElement>& element : Elements)
        if (UIElement* e = element.Get())
            e->UserValue = 0;
}

void OstrakUICharacterSelect::Rebuild()
{
    UIElement* root = Root.Get();
    if (!gOstrakScene || !root)
        return;
    DynArray<OstrakGameEntity*> entries;
    int selected = -1;
    CollectEntries(entries, selected);

    for (SafePointer<UIElement>& element : Elements)
        if (UIElement* e = element.Get())
            e->Release();
    Elements.Reset();

    // The living entries, with the position of the selected one among them.
    DynArray<OstrakGameEntity*> living;
    int selectedLiving = -1;
    float sum = 0.0f;
    for (int i = 0; i < entries.Size(); ++i)
    {
        if (!IsLiving(entries[i]))
            continue;
        if (i == selected)
            selectedLiving = living.Size();
        // The full width must be known before the first element can be placed, hence a pass of its
        // own.
        sum += i == selected ? BigWidth : NormalWidth;
        living.Add(entries[i]);
    }

    for (OstrakGameEntity* character : living)
    {
        UIElement* element = root->CreateElementFromSubRecipe("DWELLER_ELEM");
        // A failed creation is stored as null too, so that Elements[k] keeps belonging to
        // living[k].
        Elements.Add(SafePointer<UIElement>(element));
        if (!element)
            continue;
        SetPortrait(element, *character, OSTRAK_EVENT_GETPERSONALINFO_SIMPLE);
        // The handler receives the element's address, not the dweller's. The dweller is looked up
        // through UserValue at the time of the click.
        if (UIElement* button = element->BindButtonHandler("DWELLER_BUTTON", this, &OnDwellerButton, UIEVENT_CLICK,
                                                           reinterpret_cast<uint64_t>(element), false))
            UIElement::TriggerSoundOnlyEvent(button, true);
    }

    // Right alignment: with a total of 1000, three normal widths of 100 and a big one of 200, the
    // strip starts at 500 and ends at 1000.
    float x = TotalWidth - sum;
    for (int k = 0; k < living.Size(); ++k)
    {
        const bool isSelected = k == selectedLiving;
        UIElement* element = Elements[k].Get();
        if (element)
        {
            element->UserValue = reinterpret_cast<uint64_t>(living[k]);
            UIElement* button = element->FindElementByName("DWELLER_BUTTON");
            element->ApplyRecipePreset("ENABLED", true, UIACTIONFLAG_RESETIFNOPRESET, 0, false, false, 0.0f);
            if (button)
                button->ApplyRecipePreset("ENABLED", true, UIACTIONFLAG_RESETIFNOPRESET, 0, false, false, 0.0f);
            Vector position;
            element->LoadRecipeVectorProperty(&position, "Position", nullptr);
            position.x = x;
            element->SetPosition(position);
            if (button)
                button->SetEnable(!isSelected);
            if (isSelected)
            {
                // There is one box at a time, owned by this object. It is tied to its element, so
                // a new element needs a new box.
                delete InfoBox;
                InfoBox = new OstrakUICharacterInfoBox(element, Owner);
                InfoBox->SetEntity(living[k]);
                const bool scavenge = gOstrakGameDelegate.IsScavenge();
                for (UIElement* target : {element, button})
                {
                    if (!target)
                        continue;
                    target->ApplyRecipePreset("BIG", true, 0, 0, false, false, 0.0f);
                    if (scavenge)
                        target->ApplyRecipePreset("SCAVENGE", true, 0, 0, false, false, 0.0f);
                }
            }
        }
        // Advances for a missing element as well, which keeps its place empty and the others where
        // they belong.
        x += isSelected ? BigWidth : NormalWidth;
    }

    // Draw order: the left neighbours first to last, the right ones last to
    // first, the selected one on top.
    auto add = [&](int k) {
        if (UIElement* element = Elements[k].Get())
            root->AddChild(element);
    };
    if (selectedLiving < 0)
    {
        // Without a selection the first portrait is added last and lies on top.
        for (int k = Elements.Size() - 1; k >= 0; --k)
            add(k);
        return;
    }
    // Five elements with the third selected are added in the order 0, 1, 4, 3, 2.
    for (int k = 0; k < selectedLiving; ++k)
        add(k);
    for (int k = Elements.Size() - 1; k > selectedLiving; --k)
        add(k);
    add(selectedLiving);
}

void OstrakUICharacterSelect::OnDwellerButton(SafePointerRoot* agent, const UIEvent& event)
{
    OstrakUICharacterSelect* self = static_cast<OstrakUICharacterSelect*>(agent);
    const uint64_t value = event.UserValue;
    // The element is one of ours; its dweller only while the scene still
    // lists it (a stale value is never followed).
    OstrakGameEntity* character = nullptr;
    // The event's value is only compared with the addresses of live elements and is not
    // dereferenced itself.
    for (const SafePointer<UIElement>& element : self->Elements)
        if (element.Get() && reinterpret_cast<uint64_t>(element.Get()) == value && element.Get()->UserValue)
        {
            DynArray<OstrakGameEntity*> entries;
            int selected = -1;
            CollectEntries(entries, selected);
            for (OstrakGameEntity* entry : entries)
                if (entry && reinterpret_cast<uint64_t>(entry) == element.Get()->UserValue)
                    character = entry;
        }
    // The camera moves only when the focus data accepts the selection.
    if (character && gOstrakGameDelegate.GetFocusData()->Select(character, 1, true))
        gOstrakShelterCameraController.FocusOnEntity(character);
    self->Dirty = 1;
}
