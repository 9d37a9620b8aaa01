// The "Inventory" panel: a character's (or the shelter's) stock beside a
// searched container, whose contents the player takes over. Its parameters
// say who takes what from whom; the panel reads them when it opens (the
// record stays its opener's). Game thread only.
#pragma once

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Ostrak/UI/OstrakPanelScreen.h"
#include "Ostrak/UI/OstrakUIItemsPresenter.h"
#include "Ostrak/UI/OstrakUIPanel.h"

class OstrakInventoryContainer;
class OstrakItemEntity;

class OstrakInventoryPanelParams : public OstrakUIPanelParams
{
public:
    const char* GetClassName() const override { return "OstrakInventoryPanelParams"; }

    OstrakItemEntity* Receiver = nullptr;
    OstrakItemEntity* Giver = nullptr;
    // The receiver's usable stock: its own container while scavenging, the
    // shelter's shared stock otherwise.
    OstrakInventoryContainer* ReceiverStock = nullptr;
    OstrakInventoryContainer* GiverContainer = nullptr;
    bool InShelter = true;
    // 0 a dweller's own equipment (at a location), 1 the shelter's stock,
    // 2 equipping the night's scavenger from the shelter's stock.
    int Mode = 0;
};

// The panel. "BUTTON_TAKE_ALL" moves everything of the searched container
// into the receiver's stock, "BUTTON_EXIT" closes; both show only while a
// container is searched, with the search's title and hint, and the evening's
// buttons ("BUTTON_BACK", "BUTTON_GOSCAVENGE", which its flow binds) show
// otherwise.
//
// The lists "MAIN_INVENTORY" (the receiver's stock) and "SEARCHED_ITEMS"
// (the searched container) each show their items in an items presenter on
// their "ITEMS_LAYOUT"; a tap on a selected slot moves units to the other
// list. "BUTTON_TAKE" takes one unit of the searched list's selection,
// "BUTTON_DROP_ONE" puts one unit of the stock's selection into the searched
// container, "BUTTON_USE" has the receiver use one unit (eating, for food)
// and "BUTTON_EQUIP" toggles the selection's equipment.
// "InventoryScreen_SlotsUsedAndTotal" shows the stock's used and total slots.
// A slot dragged from one list and let go over the other moves all its
// units the other list has room for; let go elsewhere, nothing moves.
class OstrakUIPanelInventory : public OstrakUIPanel, public OstrakUIItemsPresenterListener
{
public:
    enum ListKind
    {
        LIST_MAIN = 0,
        LIST_SEARCHED = 1,
        LIST_HANDS = 2,
        LIST_WEARED = 3,
        LIST_COUNT = 4,
    };

    OstrakUIPanelInventory();
    ~OstrakUIPanelInventory() override;

    void Init(OstrakPanelScreen* owner, UIElement* root) override;
    void Open(OstrakUIPanelParams* params) override;
    void OnHidden() override;
    // Rebuilds the lists after a change, then the gamepad: B closes (when
    // equipping the scavenger, after giving everything back), A moves one
    // unit of the selection to the other list, Y toggles its equipment.
    void Update() override;
    bool OnBackPressed() override;
    // The HUD's weapon menu is free again and shows the selected dweller.
    void BeginClose(void* argument) override;

    // Everything of the searched container into the receiver's stock.
    void TakeAll(void* argument);
    // One unit of the searched list's selection into the stock.
    void Take(void* argument);
    // One unit of the stock's selection into the searched container.
    void DropOne(void* argument);
    // The receiver uses one unit of the stock's selection.
    void Use(void* argument);
    void Equip(void* argument);
    // Gives back what waited, plays the searched object's "open" animation
    // when it was emptied, and begins the close.
    void Close(void* argument);
    // Units taken out of the lists while the panel is open (winter keeps
    // them out of a backpack's grid), not yet given back.
    int GetHeldBackCount() const { return HeldBack.Size(); }

    // Presenter events.
    void OnItemSelected(OstrakUIItemsPresenter* presenter) override;
    void OnItemUnequipped(OstrakUIItemsPresenter* presenter, const OstrakItemElementConfig* item) override;
    void OnItemsChanged() override { Dirty = true; }
    // Every move between the lists is logged, whatever made it.
    void OnUnitsMoved(OstrakUIItemsPresenter* from, OstrakUIItemsPresenter* to, const NameString& item,
                      int32_t count) override;
    void OnDragBegin(OstrakUIItemsPresenter* presenter, const Vector& pointer) override;
    // The dragged slot let go over the list of the kind: its units move
    // there as far as the list has room.
    void DropDragged(int kind);
    const OstrakUIItemsDrag& GetDrag() const { return Drag; }
    void MarkDirty() { Dirty = true; }

    OstrakUIItemsPresenter* GetListPresenter(int kind) const
    {
        return kind >= 0 && kind < LIST_COUNT ? ListPresenters[kind] : nullptr;
    }
    int GetKind() const { return Kind; }

    // The slot of the item (by its item name) in the list of that entity's
    // items: the searched entity's list or the receiver's, while open;
    // null when neither is that entity or the list has no slot of the item.
    UIElement* FindSlotOf(const NameString& entity, const char* item) const;

    OstrakInventoryContainer* GetMainContainer() const { return MainContainer; }
    OstrakInventoryContainer* GetSearchedContainer() const { return SearchedContainer; }

private:
    static void OnTakeAllButton(SafePointerRoot* agent, const UIEvent& event);
    static void OnExitButton(SafePointerRoot* agent, const UIEvent& event);
    static void OnTakeButton(SafePointerRoot* agent, const UIEvent& event);
    static void OnDropOneButton(SafePointerRoot* agent, const UIEvent& event);
    static void OnUseButton(SafePointerRoot* agent, const UIEvent& event);
    static void OnEquipButton(SafePointerRoot* agent, const UIEvent& event);
    static void OnListReleased(SafePointerRoot* agent, const UIEvent& event);
    static void OnRootReleased(SafePointerRoot* agent, const UIEvent& event);
    static void OnPointerMoved(SafePointerRoot* agent, const UIEvent& event);
    void CreatePresenters();
    void DestroyPresenters();
    void UpdateButtons();
    // A container whose entity went is not touched.
    bool ContainersAlive() const;
    const char* ReceiverName() const;
    const char* GiverName() const;
    // The buttons and texts of the opening's kind (a search has its own).
    void ShowButtons(bool searching);
    // The shelter's description into "SHELTER_INFO_TEXT_TITLE" and
    // "SHELTER_INFO_TEXT" when the layout has them.
    void ShowShelterDescription();
    // In winter, every unit of the items tagged to go after winter leaves
    // the container until the panel closes.
    void HoldBackWinterItems(OstrakInventoryContainer& container);
    // What was held back goes into the searched list's container, or
    // without one back where it came from.
    void ReturnHeldBack();
    OstrakItemEntity* GetDropEntity();

    SafePointer<UIElement> TakeAllButton;
    SafePointer<UIElement> ExitButton;
    SafePointer<UIElement> BackButton;
    SafePointer<UIElement> GoButton;
    SafePointer<UIElement> Title;
    SafePointer<UIElement> Hint;
    SafePointer<UIElement> ShelterTitle;
    SafePointer<UIElement> ShelterText;
    // The opener's containers, kept while the panel is open (they belong to
    // the entities named below, which may go: then they are not used).
    SafePointer<OstrakItemEntity> Receiver;
    SafePointer<OstrakItemEntity> Giver;
    OstrakInventoryContainer* MainContainer = nullptr;
    OstrakInventoryContainer* SearchedContainer = nullptr;
    bool HasReceiver = false;
    bool HasGiver = false;
    OstrakUIItemsPresenter* ListPresenters[LIST_COUNT] = {};  // owned
    OstrakUIItemsDrag Drag;
    SafePointer<UIElement> UseButton;
    SafePointer<UIElement> DropOneButton;
    SafePointer<UIElement> TakeButton;
    SafePointer<UIElement> EquipButton;
    // What this opening dropped on the ground lies in it (made on the first
    // drop, from the graphics configuration's dropped-items template).
    SafePointer<OstrakItemEntity> DropEntity;
    int Kind = 0;
    bool InShelter = true;
    bool Dirty = false;
    int SearchedCountAtOpen = 0;
    struct HeldBackUnits
    {
        NameString Name;
        int32_t Count = 0;
    };
    DynArray<HeldBackUnits> HeldBack;
};
