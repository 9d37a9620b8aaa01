/*
 * Shows one item container, or two side by side, and moves units between them; the mode in the
 * params makes it a search or backpack (0), the shelter's store (1) or packing for the night (2).
 * Open keeps the containers and builds a presenter for each shown list; buttons, gamepad actions
 * and drags then act on the presenters' selection, and Update refreshes slots and buttons once the
 * panel is marked dirty. The containers are plain pointers beside safe handles to their entities,
 * so ContainersAlive is asked before they are used. Units held back in winter leave their
 * container while the panel is open, and ReturnHeldBack must run before the lists and pointers are
 * cleared.
 */
#include "Ostrak/UI/OstrakUIPanelInventory.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "Core/GameConsole.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/Framework/LUAConfigHelper.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Sound/SoundEntriesContainer.h"
#include "Engine/UI/UIProperties.h"
#include "Engine/UI/UIScrollPane.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Data/OstrakGraphicsConfig.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakItemElementConfig.h"
#include "Ostrak/Data/OstrakLocationStateInfo.h"
#include "Ostrak/Data/OstrakShelterTextDefinition.h"
#include "Ostrak/Data/OstrakWinterConfig.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Items/OstrakInventoryContainer.h"
#include "Ostrak/Psyche/OstrakSpeakableCommentsConfig.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/UI/OstrakDwellerSelection.h"
#include "Ostrak/UI/OstrakHudScreen.h"

namespace
{
// Indexed by list kind, so the order must match the LIST_ values. Init and CreatePresenters walk
// only from LIST_MAIN to LIST_SEARCHED, so the last two names are not looked up here.
const char* const kListNames[OstrakUIPanelInventory::LIST_COUNT] = {"MAIN_INVENTORY", "SEARCHED_ITEMS",
                                                                      "HANDS_ITEMS", "WEARED_ITEMS"};

// A button's state, and its look where its recipe gives one ("ENABLED",
// "DISABLED").
void SetButtonEnabled(UIElement* button, bool enabled)
{
    // A layout may lack a button, and its handle then yields null.
    if (!button)
        return;
    // SetEnable runs after the preset, so the state that counts is the requested one, whatever the
    // preset changed.
    button->ApplyRecipePreset(enabled ? "ENABLED" : "DISABLED", false, 32, 0, false, false, 0.0f);
    button->SetEnable(enabled, true);
}
}  // namespace

OstrakUIPanelInventory::OstrakUIPanelInventory()
{
    SetCloseSound("UI_InventoryExit");
}

// The presenters are plain pointers owned by the panel, so one destroyed while still open has to
// free them here.
OstrakUIPanelInventory::~OstrakUIPanelInventory() { DestroyPresenters(); }

// Ties the layout's elements to the panel without needing a container, so it can run before any
// opening. "BUTTON_BACK" and "BUTTON_GOSCAVENGE" are only looked up: this panel shows or hides
// them but binds no click to them.
void OstrakUIPanelInventory::Init(OstrakPanelScreen* owner, UIElement* root)
{
    OstrakUIPanel::Init(owner, root);
    if (!root)
        return;
    TakeAllButton = root->BindButtonHandler("BUTTON_TAKE_ALL", this, &OstrakUIPanelInventory::OnTakeAllButton,
                                            UIEVENT_CLICK, 0, true);
    ExitButton =
        root->BindButtonHandler("BUTTON_EXIT", this, &OstrakUIPanelInventory::OnExitButton, UIEVENT_CLICK, 0, true);
    TakeButton = root->BindButtonHandler("BUTTON_TAKE", this, &OnTakeButton, UIEVENT_CLICK, 0, true);
    DropOneButton = root->BindButtonHandler("BUTTON_DROP_ONE", this, &OnDropOneButton, UIEVENT_CLICK, 0, true);
    UseButton = root->BindButtonHandler("BUTTON_USE", this, &OnUseButton, UIEVENT_CLICK, 0, true);
    EquipButton = root->BindButtonHandler("BUTTON_EQUIP", this, &OnEquipButton, UIEVENT_CLICK, 0, true);
    // Action 23 presses the take-all button itself; actions 0, 1 and 22 are polled in Update
    // instead, because what they do depends on Kind and the selection.
    BindGamepadButton(23, TakeAllButton.Get());
    Title = root->FindElementByName("TITLE");
    Hint = root->FindElementByName("HINT");
    BackButton = root->FindElementByName("BUTTON_BACK");
    GoButton = root->FindElementByName("BUTTON_GOSCAVENGE");
    ShelterTitle = root->FindElementByName("SHELTER_INFO_TEXT_TITLE");
    ShelterText = root->FindElementByName("SHELTER_INFO_TEXT");
    // The take buttons stay hidden until an opening calls this again with its own mode.
    ShowButtons(false);
    // Drags: the pointer's moves over the panel, a release over a list or
    // anywhere else.
    if (UIElement* top = root->GetTopParent())
    {
        top->AddEventListener(this, &OnRootReleased, UIEVENT_MOUSEUP, 0, UIEVENTFLAG_ONENABLE);
        top->AddEventListener(this, &OnPointerMoved, UIEVENT_MOVE, 0, UIEVENTFLAG_ONENABLE);
        top->AddEventListener(this, &OnPointerMoved, UIEVENT_DRAGBEGIN, 0, UIEVENTFLAG_ONENABLE);
        top->RaiseRenderFlag(8);
    }
    for (int kind = LIST_MAIN; kind <= LIST_SEARCHED; ++kind)
        if (UIElement* list = root->FindElementByName(kListNames[kind]))
        {
            // The list's kind travels as the event's user value, and OnListReleased casts it back
            // to find the drop target.
            list->AddEventListener(this, &OnListReleased, UIEVENT_MOUSEUP, uint64_t(kind), UIEVENTFLAG_ONENABLE);
            list->RaiseRenderFlag(8);
        }
}

// Only arms the drag with its source and starting point. OnPointerMoved feeds it the moves, and a
// release either drops the units or cancels.
void OstrakUIPanelInventory::OnDragBegin(OstrakUIItemsPresenter* presenter, const Vector& pointer)
{
    Drag.Arm(presenter, pointer);
}

// Moves the dragged slot's units into the list of the given kind, as many as fit: with 5 units and
// room for 3, 3 move and 2 stay. With room for none, only the refusal sound plays. A drop on the
// source's own list does nothing and makes no sound.
void OstrakUIPanelInventory::DropDragged(int kind)
{
    OstrakUIItemsPresenter* source = Drag.GetSource();
    // The kind comes from an event's user value, so its range is checked before it indexes the
    // array; a kind without a presenter gives null as well.
    OstrakUIItemsPresenter* target = kind >= 0 && kind < LIST_COUNT ? ListPresenters[kind] : nullptr;
    const OstrakUIItemSlotEntry* entry = source ? source->GetSelectedSlotEntry() : nullptr;
    if (!source || !target || target == source || !entry || entry->Count < 1 || !ContainersAlive())
        return;
    const int32_t n = std::min(target->GetFreeCapacityFor(entry->GetItemName()), entry->Count);
    if (n > 0)
        source->TransferSelectedTo(target, n, false);
    else
        gSoundEntriesContainer.PlaySoundEntry("UI_Wrong", nullptr, 0, nullptr, 0, nullptr, 0.0f, 1.0f);
}

// Serves both the move and the drag-begin events. The position is read from the game's input, so
// the event itself is not needed.
void OstrakUIPanelInventory::OnPointerMoved(SafePointerRoot* agent, const UIEvent&)
{
    OstrakUIPanelInventory* self = static_cast<OstrakUIPanelInventory*>(agent);
    if (gGame.Input)
        self->Drag.Move(gGame.Input->GetCursorPosition(), self->GetRoot(), self->ListPresenters, LIST_COUNT);
}

// For the same release this has to run before OnRootReleased, which cancels the drag: once it is
// no longer shown, the check below returns and nothing is dropped.
void OstrakUIPanelInventory::OnListReleased(SafePointerRoot* agent, const UIEvent& event)
{
    OstrakUIPanelInventory* self = static_cast<OstrakUIPanelInventory*>(agent);
    if (!self->Drag.IsShown())
        return;
    // A drag without an entry moves nothing, but it is still ended below.
    if (self->Drag.GetEntry())
        self->DropDragged(static_cast<int>(event.UserValue));
    self->Drag.Cancel(self->ListPresenters, LIST_COUNT);
}

void OstrakUIPanelInventory::OnRootReleased(SafePointerRoot* agent, const UIEvent&)
{
    // Let go outside the lists: the units stay where they were.
    OstrakUIPanelInventory* self = static_cast<OstrakUIPanelInventory*>(agent);
    self->Drag.Cancel(self->ListPresenters, LIST_COUNT);
}

// Takes over the containers the params name and builds the lists for them. Null params, or params
// of another type, give no containers, Kind 0 and a shelter opening, so no list is built. The
// steps depend on each other: Kind, InShelter and the containers must be set before ShowButtons
// and CreatePresenters read them.
void OstrakUIPanelInventory::Open(OstrakUIPanelParams* params)
{
    OstrakInventoryPanelParams* own = dynamic_cast<OstrakInventoryPanelParams*>(params);
    // Opened again without a close: what the last opening held back goes
    // back before its lists go.
    ReturnHeldBack();
    OstrakUIPanel::Open(params);
    Receiver = SafePointer<OstrakItemEntity>(own ? own->Receiver : nullptr);
    Giver = SafePointer<OstrakItemEntity>(own ? own->Giver : nullptr);
    // These flags remember that an entity was named at open. A handle that is empty later then
    // means the entity has gone, while a side opened without one, such as the shelter's stock,
    // still counts as alive.
    HasReceiver = own && own->Receiver;
    HasGiver = own && own->Giver;
    MainContainer = own ? own->ReceiverStock : nullptr;
    SearchedContainer = own ? own->GiverContainer : nullptr;
    // Equipping the night's scavenger from the shelter's stock is not a
    // search: its own buttons take and give back.
    const bool searching = MainContainer && SearchedContainer && own->Mode != 2;
    if (searching)
        GameConsole::Print(1, 4, "Inventory: %s searches %s (%d item(s))",
                           HasReceiver && Receiver.Get() ? Receiver.Get()->GetNameText() : "the shelter",
                           HasGiver && Giver.Get() ? Giver.Get()->GetNameText() : "a container",
                           SearchedContainer->GetTotalItemCount());
    if (own && own->Mode == 1)
        ShowShelterDescription();
    // Set before ShowButtons, which clears the shelter texts unless Kind is 1; with the last
    // opening's Kind it could wipe the description just shown.
    Kind = own ? own->Mode : 0;
    InShelter = !own || own->InShelter;
    ShowButtons(searching);
    // Kept for Close, which plays the opening animation only for a container that held something
    // now and is empty at the end.
    SearchedCountAtOpen = HasGiver && SearchedContainer ? SearchedContainer->GetElementCount() : 0;
    gUIProperties.SetText(NameString("SelectedItemName"), "");
    gUIProperties.SetText(NameString("SelectedItemDescription"), "");
    // Pairs with OnContainerClosed in Close, which is called under the same Kind and only for a
    // giver that still exists.
    if (Kind == 0 && HasGiver && Giver.Get())
        if (OstrakLocationStateInfo* location = OstrakScene::GetLocationState())
            location->OnContainerOpened(Giver.Get());
    CreatePresenters();
    // Starting states only: Dirty, set below, makes the next Update judge these buttons by the
    // real selection.
    SetButtonEnabled(UseButton.Get(), false);
    SetButtonEnabled(TakeButton.Get(), false);
    SetButtonEnabled(DropOneButton.Get(), Kind != 1);
    // Equipping is offered at a location and when packing for the night,
    // and not to a finger on a large screen (slots are dragged there).
    if (UIElement* equip = EquipButton.Get())
    {
        const bool touch = gConfigHelper.GetInputMode() == INPUTMODE_TOUCH;
        equip->SetVisible((!InShelter || Kind == 2) && (!touch || gOstrakGameDelegate.IsPhoneLayout()), true, true);
    }
    // Forgets the entity that took the last opening's dropped units, so the next drop makes a new
    // one where the dweller stands then.
    DropEntity.Reset();
    Dirty = true;
    // At a location the weapon menu waits while the backpack is open.
    if (!InShelter)
        if (OstrakHudScreen* hud = gOstrakGameDelegate.GetGameHud())
            hud->SetWeaponMenuLocked(true);
}

// Unlocks the weapon menu whether or not this opening locked it, and points the hud at the dweller
// selected now, or at none.
void OstrakUIPanelInventory::BeginClose(void* argument)
{
    OstrakUIPanel::BeginClose(argument);
    if (OstrakHudScreen* hud = gOstrakGameDelegate.GetGameHud())
    {
        hud->SetWeaponMenuLocked(false);
        OstrakDwellerSelection* selection = gOstrakGameDelegate.GetFocusData();
        hud->SetSelectedEntity(selection ? selection->GetSelected() : nullptr);
    }
}

// Builds a presenter for each list that has both a container and a layout, then links the two. Old
// presenters are destroyed first, so it can be called again. Without a main container nothing is
// built, even if there is one to search.
void OstrakUIPanelInventory::CreatePresenters()
{
    DestroyPresenters();
    UIElement* root = GetRoot();
    if (!root || !MainContainer)
        return;
    OstrakInventoryContainer* containers[LIST_COUNT] = {MainContainer, SearchedContainer, nullptr, nullptr};
    for (int kind = LIST_MAIN; kind <= LIST_SEARCHED; ++kind)
    {
        UIElement* list = root->FindElementByName(kListNames[kind]);
        UIElement* layout = list ? list->FindElementByName("ITEMS_LAYOUT") : nullptr;
        // A list without a container to show stays out of sight.
        if (list)
            list->SetVisible(containers[kind] != nullptr, true, true);
        if (!containers[kind] || !layout || !layout->IsUILayout())
            continue;
        OstrakUIItemsPresenter* presenter = new OstrakUIItemsPresenter(layout);
        presenter->Listener = this;
        presenter->SetContainer(containers[kind]);
        presenter->SlotLimit = 30;
        // The stock is grouped by category only in the shelter's store; a
        // backpack shows its slots in one grid.
        presenter->UseGroups = kind == LIST_SEARCHED || Kind == 1;
        // The main list stacks everything only in the store (Kind 1), the searched list in the
        // store and when packing (Kind 2). A plain search, Kind 0, leaves it off for both.
        // UpdateButtons passes the main list's value on to CanAcceptAll.
        presenter->StackAll = kind == LIST_MAIN ? Kind == 1 : Kind != 0;
        // Only the main list outside the store gets here, since the searched list is always
        // grouped. It has to happen before Refresh, or slots would be built for units that have
        // just been removed.
        if (!presenter->UseGroups)
            HoldBackWinterItems(*containers[kind]);
        // A grouped main list, which is the store's, gets no slot preset and cannot be dragged
        // from.
        if (kind == LIST_SEARCHED)
            presenter->SlotPreset = NameString("ADD");
        else
        {
            presenter->TransferSound = NameString("UI_ButtonDrop");
            if (presenter->UseGroups)
                presenter->DragEnabled = false;
            else
                presenter->SlotPreset = NameString("REMOVE");
        }
        // Comes after all the options above, because the slots are built from them.
        presenter->Refresh(false);
        if (UIScrollPane* pane = presenter->GetScrollPane())
            AddWheelElement(pane);
        ListPresenters[kind] = presenter;
    }
    OstrakUIItemsPresenter* main = ListPresenters[LIST_MAIN];
    OstrakUIItemsPresenter* searched = ListPresenters[LIST_SEARCHED];
    // Linked only after the loop, when both presenters exist. Take and gamepad action 0 move units
    // to the partner set here, so each list needs the other.
    if (main && searched)
        main->LinkPresenter(searched);
    if (searched && main)
        searched->LinkPresenter(main);
    // The searched list gets the first selection where there is one, so units can be taken without
    // picking a slot first.
    if (searched)
        searched->SelectFirst();
    else if (main)
        main->SelectFirst();
}

// Takes the items with the configured tag out of the container during winter and notes name and
// count in HeldBack. The container really loses them, so each path that ends an opening has to
// call ReturnHeldBack while the container is still known.
void OstrakUIPanelInventory::HoldBackWinterItems(OstrakInventoryContainer& container)
{
    const NameString tag = gOstrakWinterConfig.RemoveItemsMatchingTagAfterWinter;
    if (tag.IsEmpty() || !(gOstrakGlobalState.IsWinter || gOstrakWinterConfig.DebugWinter))
        return;
    for (int i = container.GetElementCount() - 1; i >= 0; --i)
    {
        // Removing an element moves the last one into its place, which was
        // looked at already.
        if (i >= container.GetElementCount())
            continue;
        const OstrakInventoryElement& element = container.GetElement(i);
        const OstrakItemElementConfig* item = element.GetDefinition();
        if (!item || !item->Tags.Contains(tag))
            continue;
        // Copied, because the removal can move or drop the element this reference points at.
        const NameString name = element.Name;
        // Every unit of the item, in however many elements it stands.
        const int removed = container.RemoveItems(name, container.GetItemCount(name), false);
        // Only what was really removed is noted, so giving back cannot create units.
        if (removed > 0)
        {
            HeldBackUnits held;
            held.Name = name;
            held.Count = removed;
            HeldBack.Add(held);
            GameConsole::Print(1, 4, "Inventory: %d %s held back in winter", removed, name.GetTextSafe());
        }
    }
}

// Gives the held units to the searched container while its list is shown and its entity lives,
// otherwise to the main one. If neither is left, the notes are simply cleared. A second call finds
// nothing noted, so Close followed by OnHidden gives back only once.
void OstrakUIPanelInventory::ReturnHeldBack()
{
    if (HeldBack.IsEmpty())
        return;
    // Each side is judged on its own instead of through ContainersAlive, so losing one entity does
    // not cost the units that the other side can still take.
    const bool mainAlive = MainContainer && !(HasReceiver && !Receiver.Get());
    const bool searchedAlive = SearchedContainer && !(HasGiver && !Giver.Get());
    OstrakInventoryContainer* into = nullptr;
    if (ListPresenters[LIST_SEARCHED] && searchedAlive)
        into = ListPresenters[LIST_SEARCHED]->GetContainer();
    else if (mainAlive)
        into = MainContainer;
    for (const HeldBackUnits& held : HeldBack)
        if (into)
        {
            // Counted before and after, so the log tells what the container really accepted, not
            // what was offered.
            const int before = into->GetItemCount(held.Name);
            into->AddItems(held.Name, held.Count);
            GameConsole::Print(1, 4, "Inventory: %d %s held back in winter go into %s",
                               into->GetItemCount(held.Name) - before, held.Name.GetTextSafe(),
                               into == MainContainer ? ReceiverName() : GiverName());
        }
    HeldBack.Reset();
}

void OstrakUIPanelInventory::DestroyPresenters()
{
    // The drag may still refer to one of the presenters deleted below, so it has to end first.
    Drag.Cancel(ListPresenters, LIST_COUNT);
    for (OstrakUIItemsPresenter*& presenter : ListPresenters)
    {
        delete presenter;
        // Cleared so that a repeated call deletes nothing twice: Update calls this each time it
        // runs after an entity has gone.
        presenter = nullptr;
    }
}

// Finds the slot of an item in the list of the named entity, trying the giver first. Slots are
// matched by element name, so the item "Wood" is sought as "SLOT_Wood". A side opened without an
// entity cannot be found this way. The result should not be kept over a refresh, which rebuilds
// slots.
UIElement* OstrakUIPanelInventory::FindSlotOf(const NameString& entity, const char* item) const
{
    if (entity.IsEmpty() || !item || !*item || !ContainersAlive())
        return nullptr;
    OstrakUIItemsPresenter* list = nullptr;
    if (HasGiver && Giver.Get() && Giver.Get()->GetName() == entity)
        list = ListPresenters[LIST_SEARCHED];
    else if (HasReceiver && Receiver.Get() && Receiver.Get()->GetName() == entity)
        list = ListPresenters[LIST_MAIN];
    if (!list)
        return nullptr;
    const NameString slot((std::string("SLOT_") + item).c_str());
    for (int32_t i = 0; i < list->GetTotalSlots(); ++i)
        if (UIElement* element = list->GetSlotElement(i))
            if (element->GetName() == slot)
                return element;
    return nullptr;
}

// When an entity named at open has gone, its container pointer must no longer be followed. This
// says nothing about null containers: with no entity named it is true even if both pointers are
// null, so callers check those separately.
bool OstrakUIPanelInventory::ContainersAlive() const
{
    return !((HasReceiver && !Receiver.Get()) || (HasGiver && !Giver.Get()));
}

const char* OstrakUIPanelInventory::ReceiverName() const
{
    return HasReceiver && Receiver.Get() ? Receiver.Get()->GetNameText() : "the shelter";
}

const char* OstrakUIPanelInventory::GiverName() const
{
    return HasGiver && Giver.Get() ? Giver.Get()->GetNameText() : "a container";
}

// Refreshes at most once per call, however many changes were marked since the last one, and reads
// the gamepad afterwards, so an action works on the slots as they are now.
void OstrakUIPanelInventory::Update()
{
    // The lists show the containers of the entities named at open: when one
    // went, so do the lists.
    if (!ContainersAlive())
        DestroyPresenters();
    if (Dirty && ContainersAlive())
    {
        // The dragged slot is rebuilt below: the drag is cancelled.
        if (Drag.IsShown())
            Drag.Cancel(ListPresenters, LIST_COUNT);
        for (OstrakUIItemsPresenter* presenter : ListPresenters)
            if (presenter)
                presenter->Refresh(true);
        if (OstrakUIItemsPresenter* main = ListPresenters[LIST_MAIN])
        {
            // A negative capacity leaves the text as it was. Otherwise 7 slots of 12 are shown as
            // "7/12".
            const int32_t capacity = main->GetTotalSlotCapacity();
            if (capacity >= 0)
            {
                char text[128];
                std::snprintf(text, sizeof(text), "%u/%u", static_cast<uint32_t>(main->GetTotalSlots()),
                              static_cast<uint32_t>(capacity));
                gUIProperties.SetText(NameString("InventoryScreen_SlotsUsedAndTotal"), text);
            }
        }
        UpdateButtons();
        // Cleared last, so a mark set by the refresh itself does not cause another one in the next
        // frame.
        Dirty = false;
    }
    if (GameInput* input = gGame.Input)
    {
        // The actions form one chain, so at most one runs per call: after Close has destroyed the
        // presenters, no other action can run on them.
        if (TakeGamepadActionPress(1, *input))
        {
            // Leaving by this action while packing first hands the whole pack back to the stock.
            if (Kind == 2 && MainContainer && SearchedContainer && ContainersAlive())
                SearchedContainer->TransferItemsFrom(*MainContainer, NameString(), -1);
            Close(nullptr);
        }
        else if (TakeGamepadActionPress(0, *input))
        {
            OstrakUIItemsPresenter* main = ListPresenters[LIST_MAIN];
            // A selection in the main list wins; otherwise the searched list is the source. In a
            // backpack opening (Kind 0) without a searched list there is no partner to move to, so
            // the unit is dropped on the ground instead.
            OstrakUIItemsPresenter* from =
                main && main->GetSelectedSlotElement() ? main : ListPresenters[LIST_SEARCHED];
            if ((Kind != 0 || ListPresenters[LIST_SEARCHED]) && from)
                from->TransferSelectedToLinked(false, false);
            else
                DropOne(nullptr);
        }
        else if (TakeGamepadActionPress(22, *input))
            Equip(nullptr);
    }
    OstrakUIPanel::Update();
}

// Judges the buttons by the selection and the room left, after a refresh and whenever another slot
// is selected.
void OstrakUIPanelInventory::UpdateButtons()
{
    OstrakUIItemsPresenter* main = ListPresenters[LIST_MAIN];
    OstrakUIItemsPresenter* searched = ListPresenters[LIST_SEARCHED];
    const bool mainSelected = main && main->GetSelectedSlotEntry() && main->GetSelectedSlotEntry()->Count > 0;
    // A unit can only be dropped if it has somewhere to go: the ground at a location, or another
    // list.
    SetButtonEnabled(DropOneButton.Get(), mainSelected && (!InShelter || Kind == 2 || searched));
    // Using needs a dweller, so it stays off when the stock was opened without a receiver.
    SetButtonEnabled(UseButton.Get(), mainSelected && HasReceiver);
    const OstrakUIItemSlotEntry* entry = searched ? searched->GetSelectedSlotEntry() : nullptr;
    SetButtonEnabled(TakeButton.Get(),
                     entry && entry->Count > 0 && main && main->GetFreeCapacityFor(entry->GetItemName()) > 0);
    // Without the stock's list the recipe shows no slots to judge the room
    // by: taking all stays offered (and takes what fits).
    if (main && SearchedContainer && TakeAllButton.Get() && TakeAllButton.Get()->IsVisibleFlag())
        SetButtonEnabled(TakeAllButton.Get(), MainContainer && SearchedContainer->GetTotalItemCount() > 0 &&
                                                  MainContainer->CanAcceptAll(*SearchedContainer, main->StackAll));
    const OstrakItemElementConfig* item = main ? main->GetSlotItemConfig(main->GetSelectedSlotElement())
                                               : nullptr;
    // An item whose Slot is 0 cannot be equipped; without a selected item the button is off too.
    SetButtonEnabled(EquipButton.Get(), item && item->Slot != 0);
}

// Keeps a single selection across the lists. Take reads the searched list's and DropOne the main
// list's, so one left behind in the other list would keep both buttons offered.
void OstrakUIPanelInventory::OnItemSelected(OstrakUIItemsPresenter* presenter)
{
    for (OstrakUIItemsPresenter* other : ListPresenters)
        if (other && other != presenter)
            other->OnSlotSelected(nullptr);
    UpdateButtons();
}

// Taking off an item that adds slots shrinks its container, so units that would lose their place
// go over to the searched container. Without a second container, or when both are the same,
// nothing is moved.
void OstrakUIPanelInventory::OnItemUnequipped(OstrakUIItemsPresenter* presenter, const OstrakItemElementConfig* item)
{
    OstrakInventoryContainer* container = presenter ? presenter->GetContainer() : nullptr;
    OstrakUIItemsPresenter* searched = ListPresenters[LIST_SEARCHED];
    OstrakInventoryContainer* target = searched ? searched->GetContainer() : nullptr;
    if (container && item && item->AddSlotsToContainer > 0 && target && target != container)
    {
        // The slots to be emptied before the extra ones can go: an item that adds 4 while 1 is
        // free leaves 3 missing. Zero or less moves nothing.
        int32_t missing = item->AddSlotsToContainer - container->GetFreeSlotCount();
        // One pass over the elements: with every unit equipped nothing can
        // move and nothing lowers `missing`, so walking again would never end.
        for (int32_t i = container->GetElementCount() - 1; i >= 0 && missing > 0; --i)
        {
            // Moving units out can drop elements, so the index may lie past the new end.
            if (i >= container->GetElementCount())
                continue;
            OstrakInventoryElement& element = container->GetElement(i);
            const int32_t stack = element.GetStackSize();
            const int32_t units = element.GetCount();
            const int32_t equipped = element.GetEquippedCount();
            // Both divisions round up: 7 units in stacks of 3 take 3 slots, and 1 equipped unit
            // takes 1.
            const int32_t slotsAll = (units + stack - 1) / stack;
            const int32_t slotsEquipped = (equipped + stack - 1) / stack;
            if (slotsAll > slotsEquipped)
            {
                // Keeps the equipped slots and frees no more than is missing. With 7 units, stacks
                // of 3, 1 equipped and 1 slot missing, it keeps max(3, 4) = 4 and moves 3, going
                // from 3 slots to 2. With 5 missing it keeps max(3, -8) = 3 and moves 4.
                const int32_t keep = std::max(slotsEquipped * stack, units - stack * missing);
                const NameString name = element.Name;
                target->MoveUnequippedItems(*container, name, units - keep);
            }
            missing -= slotsAll + slotsEquipped;
        }
    }
    MarkDirty();
}

// The entry is read only to make sure something is selected; the transfer itself, including how
// many units go, is left to the presenter and its link.
void OstrakUIPanelInventory::Take(void* argument)
{
    (void)argument;
    OstrakUIItemsPresenter* searched = ListPresenters[LIST_SEARCHED];
    const OstrakUIItemSlotEntry* entry = searched ? searched->GetSelectedSlotEntry() : nullptr;
    if (!entry || !ContainersAlive() || !MainContainer)
        return;
    searched->TransferSelectedToLinked(false, false);
}

// Only writes the log. The direction is told by the list the units left, and a move from any other
// presenter goes unlogged.
void OstrakUIPanelInventory::OnUnitsMoved(OstrakUIItemsPresenter* from, OstrakUIItemsPresenter* to,
                                          const NameString& item, int32_t count)
{
    (void)to;
    if (from == ListPresenters[LIST_SEARCHED])
        GameConsole::Print(1, 4, "Inventory: %s takes %d %s from %s", ReceiverName(), count, item.GetTextSafe(),
                           GiverName());
    else if (from == ListPresenters[LIST_MAIN])
        GameConsole::Print(1, 4, "Inventory: %s puts %d %s into %s", ReceiverName(), count, item.GetTextSafe(),
                           GiverName());
}

// Moves one unit of the main list's selection to the searched list or, if there is none, to the
// ground entity. If that entity cannot be made, for instance because no receiver was named, the
// unit stays where it is.
void OstrakUIPanelInventory::DropOne(void* argument)
{
    (void)argument;
    OstrakUIItemsPresenter* main = ListPresenters[LIST_MAIN];
    OstrakUIItemsPresenter* searched = ListPresenters[LIST_SEARCHED];
    const OstrakUIItemSlotEntry* entry = main ? main->GetSelectedSlotEntry() : nullptr;
    if (!entry || entry->Count < 1 || !ContainersAlive() || !MainContainer)
        return;
    if (searched)
    {
        main->TransferSelectedTo(searched, 1, false);
        MarkDirty();
        return;
    }
    // Without a searched container the unit goes on the ground, into the
    // entity made to hold what this opening drops.
    OstrakItemEntity* ground = GetDropEntity();
    if (!ground)
        return;
    // Copied before the calls below, which can change the slot the entry belongs to; the log still
    // needs the name afterwards.
    const NameString name = entry->GetItemName();
    const int32_t index = MainContainer->FindElementIndex(name, false);
    if (index < 0)
        return;
    // If all units are equipped, say 1 of 1, the item is taken off first so there is a loose one
    // to drop. With 1 of 2 equipped it stays on.
    if (UIElement* slot = main->GetSelectedSlotElement())
        if (MainContainer->GetElement(index).GetCount() <= MainContainer->GetElement(index).GetEquippedCount())
            main->ToggleEquipped(slot);
    // The difference in the ground's count shows whether the unit really arrived, and only then is
    // a drop logged.
    const int32_t before = ground->EquipmentContainer.GetItemCount(name);
    ground->EquipmentContainer.TransferItemsFrom(*MainContainer, name, 1);
    const int32_t moved = ground->EquipmentContainer.GetItemCount(name) - before;
    if (moved > 0)
        GameConsole::Print(1, 4, "Inventory: %s drops %d %s on the ground at (%.2f, %.2f, %.2f)", ReceiverName(),
                           moved, name.GetTextSafe(), ground->GetGlobalPosition().x,
                           ground->GetGlobalPosition().y, ground->GetGlobalPosition().z);
    MarkDirty();
}

// Makes the ground entity at the first drop, at the receiver's position, and hands out the same
// one for the rest of the opening, so later drops join the first. Returns null without a receiver
// or a template, or when the template makes nothing usable.
OstrakItemEntity* OstrakUIPanelInventory::GetDropEntity()
{
    if (OstrakItemEntity* made = DropEntity.Get())
        return made;
    OstrakItemEntity* dweller = HasReceiver ? Receiver.Get() : nullptr;
    const NameString& path = gOstrakGraphicsConfig.DroppedItemTemplate;
    if (!dweller || path.IsEmpty())
        return nullptr;
    Matrix at;
    at.LoadTranslation(dweller->GetGlobalPosition());
    Entity* entity = gEntityManager.CreateEntityInGame(path.GetTextSafe(), nullptr, at, 0);
    if (!entity)
        return nullptr;
    // Checked before the cast below, which is only valid for an item entity. One of another type
    // is destroyed again, so a wrong template leaves nothing behind.
    if (!TemplateRegister::GetInstance().IsA(entity->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY))
    {
        GameConsole::PrintError(4, "Inventory: the dropped-items template %s makes no item entity",
                                path.GetTextSafe());
        gEntityManager.DestroyEntity(entity);
        return nullptr;
    }
    OstrakItemEntity* item = static_cast<OstrakItemEntity*>(entity);
    if (gOstrakScene)
        gOstrakScene->AddEntity(item);
    DropEntity = SafePointer<OstrakItemEntity>(item);
    return item;
}

// Lets the receiver use one unit straight from the main container. The lists are refreshed only on
// success, as a refused use changes nothing in them.
void OstrakUIPanelInventory::Use(void* argument)
{
    (void)argument;
    OstrakUIItemsPresenter* main = ListPresenters[LIST_MAIN];
    const OstrakUIItemSlotEntry* entry = main ? main->GetSelectedSlotEntry() : nullptr;
    OstrakItemEntity* user = Receiver.Get();
    if (!entry || !HasReceiver || !user || !MainContainer || !ContainersAlive())
        return;
    const NameString name = entry->GetItemName();
    if (user->ActivateItemFromContainer(*MainContainer, MainContainer->FindElementIndex(name, false)))
    {
        GameConsole::Print(1, 4, "Inventory: %s uses 1 %s", ReceiverName(), name.GetTextSafe());
        MarkDirty();
    }
}

// Works as a switch: the same button puts the selected item on and takes it off.
void OstrakUIPanelInventory::Equip(void* argument)
{
    (void)argument;
    if (OstrakUIItemsPresenter* main = ListPresenters[LIST_MAIN])
        if (UIElement* slot = main->GetSelectedSlotElement())
            main->ToggleEquipped(slot);
}

// Ends an opening from the exit button, the gamepad or a back press. The giver's handle is still
// needed here for the location and the animation, so the handles are reset only in OnHidden.
void OstrakUIPanelInventory::Close(void* argument)
{
    // Has to come before DestroyPresenters, which clears the list pointers this uses to pick the
    // container.
    ReturnHeldBack();
    OstrakGameEntity* other = HasGiver ? Giver.Get() : nullptr;
    if (other && ContainersAlive())
    {
        if (Kind == 0)
            if (OstrakLocationStateInfo* location = OstrakScene::GetLocationState())
            {
                // Filled in by OnContainerClosed; a theft marks the receiver with a tag, if that
                // dweller still exists.
                bool stolen = false;
                location->OnContainerClosed(other, stolen);
                if (stolen && Receiver.Get())
                    Receiver.Get()->AddTag(NameString("ItemsStolen"));
            }
        // An emptied container shows itself opened; one that was empty
        // already stays as it was.
        if (SearchedContainer && SearchedContainer->GetTotalItemCount() == 0 && SearchedCountAtOpen > 0)
            if (MeshEntity* mesh = other->GetCollidableChild())
                if (mesh->StartAnimation("root", "open", nullptr))
                    GameConsole::Print(1, 4, "Inventory: %s opens", GiverName());
    }
    // With the lists gone before the closing begins, Take, DropOne, Use and Equip find no
    // presenter and do nothing while it runs.
    DestroyPresenters();
    BeginClose(argument);
}

bool OstrakUIPanelInventory::OnBackPressed()
{
    Close(nullptr);
    return true;
}

// Fills whichever of the two elements exists as a text. If neither does, the description is not
// even built or logged.
void OstrakUIPanelInventory::ShowShelterDescription()
{
    UIElement* title = ShelterTitle.Get();
    UIElement* body = ShelterText.Get();
    if (!(title && title->IsUITextBase()) && !(body && body->IsUITextBase()))
        return;
    OstrakShelterDescription description;
    OstrakShelterTextDefinition::BuildShelterDescription(description);
    if (title && title->IsUITextBase())
        static_cast<UITextBase*>(title)->SetTextRawWide(description.Title.GetData());
    if (body && body->IsUITextBase())
        static_cast<UITextBase*>(body)->SetTextRawWide(description.Body.GetData());
    // The log carries the shown texts (line breaks as "|"), so a played run
    // can compare them with the screen.
    auto ascii = [](const DynArray<char16_t>& text) {
        // Zero units, such as a terminator, are left out and units from 128 up become "?", so a
        // title "Ä1" is logged as "?1".
        std::string line;
        for (char16_t unit : text)
            if (unit)
                line += unit == u'\n' ? '|' : (unit < 128 ? static_cast<char>(unit) : '?');
        return line;
    };
    GameConsole::Print(1, 4, "Shelter description title: %s", ascii(description.Title).c_str());
    GameConsole::Print(1, 4, "Shelter description: %s", ascii(description.Body).c_str());
}

// The last cleanup, whether or not Close ran before. The held units need the lists and containers,
// and the dweller's comment needs both handles, so all of these are cleared only afterwards.
void OstrakUIPanelInventory::OnHidden()
{
    OstrakUIPanel::OnHidden();
    // Hidden without a close: nothing held back is lost.
    ReturnHeldBack();
    DestroyPresenters();
    Dirty = false;
    // Called for a living dweller each time the panel is hidden, whether or not anything was
    // taken.
    if (OstrakItemEntity* dweller = HasReceiver ? Receiver.Get() : nullptr)
        gOstrakSpeakableCommentsConfig.OnItemFind(dweller, HasGiver ? Giver.Get() : nullptr);
    Receiver.Reset();
    Giver.Reset();
    MainContainer = nullptr;
    SearchedContainer = nullptr;
    HasReceiver = HasGiver = false;
    // Reset before ShowButtons, which reads it and would otherwise leave the packing buttons
    // shown.
    Kind = 0;
    ShowButtons(false);
}

// Moves everything that fits from the searched container to the main one. What does not fit stays
// behind, and the log counts only the difference.
void OstrakUIPanelInventory::TakeAll(void* argument)
{
    (void)argument;
    // A container whose entity has gone is not touched.
    if ((HasReceiver && !Receiver.Get()) || (HasGiver && !Giver.Get()))
        return;
    // The same container on both sides would be emptied into itself, so it is refused like a
    // missing one.
    if (!MainContainer || !SearchedContainer || MainContainer == SearchedContainer)
        return;
    const int before = SearchedContainer->GetTotalItemCount();
    MainContainer->TransferItemsFrom(*SearchedContainer, NameString(), -1);
    const int taken = before - SearchedContainer->GetTotalItemCount();
    MarkDirty();
    // The entities' names are read without a null check because the first check has already
    // returned if a named one had gone.
    GameConsole::Print(1, 4, "Inventory: %s takes %d item(s) from %s",
                       HasReceiver ? Receiver.Get()->GetNameText() : "the shelter", taken,
                       HasGiver ? Giver.Get()->GetNameText() : "a container");
}

// Sets buttons, title and hint from Kind and the argument together, so Kind must be set before the
// call. Packing shows only back and go; a search shows take, take all and exit; the rest show only
// exit.
void OstrakUIPanelInventory::ShowButtons(bool searching)
{
    // A search takes one unit or all; packing for the night goes back to
    // the night setup or out (the evening's flow binds those two); every
    // other opening, the shelter's store and the backpack at a location,
    // closes like a search with "BUTTON_EXIT".
    const bool packing = Kind == 2;
    const struct
    {
        UIElement* Button;
        bool Shown;
    } buttons[] = {{TakeButton.Get(), searching},  {TakeAllButton.Get(), searching}, {ExitButton.Get(), !packing},
                   {BackButton.Get(), packing},    {GoButton.Get(), packing}};
    for (const auto& b : buttons)
        if (b.Button)
        {
            b.Button->SetVisible(b.Shown, true, true);
            b.Button->SetEnable(b.Shown, true);
        }
    // These first keys are the ones for packing, and the branches replace them for other openings.
    // The search is tested before the store, so a store opened together with a second container
    // gets the search texts.
    const char* title = "UI/Inventory/Title";
    const char* hint = "UI/Inventory/EquipHint";
    if (searching)
    {
        title = "UI/Inventory/SearchTitle";
        hint = "UI/Inventory/SearchHint";
    }
    else if (Kind == 1)
    {
        title = "UI/Inventory/StockTitle";
        hint = "UI/Inventory/StockHint";
    }
    else if (!packing)
    {
        title = "UI/Inventory/BackpackTitle";
        hint = "UI/Inventory/BackpackHint";
    }
    const struct
    {
        UIElement* Element;
        const char* Key;
    } texts[] = {{Title.Get(), title}, {Hint.Get(), hint}};
    for (const auto& text : texts)
        if (text.Element && text.Element->IsUITextBase())
            static_cast<UITextBase*>(text.Element)->SetLocalizedText(text.Key);
    // Only the shelter's store tells of the shelter: another opening does
    // not keep the last store's description.
    if (Kind != 1)
        for (UIElement* element : {ShelterTitle.Get(), ShelterText.Get()})
            if (element && element->IsUITextBase())
                static_cast<UITextBase*>(element)->SetTextRaw("");
}

// The handlers from here on only forward to the members. The agent is the panel that Init passed
// when binding, so the cast back is valid.
void OstrakUIPanelInventory::OnTakeAllButton(SafePointerRoot* agent, const UIEvent& event)
{
    (void)event;
    static_cast<OstrakUIPanelInventory*>(agent)->TakeAll(nullptr);
}

void OstrakUIPanelInventory::OnExitButton(SafePointerRoot* agent, const UIEvent& event)
{
    (void)event;
    static_cast<OstrakUIPanelInventory*>(agent)->Close(nullptr);
}

void OstrakUIPanelInventory::OnTakeButton(SafePointerRoot* agent, const UIEvent& event)
{
    (void)event;
    static_cast<OstrakUIPanelInventory*>(agent)->Take(nullptr);
}

void OstrakUIPanelInventory::OnDropOneButton(SafePointerRoot* agent, const UIEvent& event)
{
    (void)event;
    static_cast<OstrakUIPanelInventory*>(agent)->DropOne(nullptr);
}

void OstrakUIPanelInventory::OnUseButton(SafePointerRoot* agent, const UIEvent& event)
{
    (void)event;
    static_cast<OstrakUIPanelInventory*>(agent)->Use(nullptr);
}

void OstrakUIPanelInventory::OnEquipButton(SafePointerRoot* agent, const UIEvent& event)
{
    (void)event;
    static_cast<OstrakUIPanelInventory*>(agent)->Equip(nullptr);
}
