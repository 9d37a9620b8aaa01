// The "Inventory" panel: a character's (or the shelter's) stock beside a
// searched container, whose contents the player takes over. Its parameters
// say who takes what from whom; the panel reads them when it opens (the
// record stays its opener's). Game thread only.
#pragma once

#include "Core/SafePointer.h"
#include "Ostrak/UI/OstrakPanelScreen.h"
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
class OstrakUIPanelInventory : public OstrakUIPanel
{
public:
    OstrakUIPanelInventory();
    ~OstrakUIPanelInventory() override;

    void Init(OstrakPanelScreen* owner, UIElement* root) override;
    void Open(OstrakUIPanelParams* params) override;
    void OnHidden() override;

    // Everything of the searched container into the receiver's stock.
    void TakeAll(void* argument);

    OstrakInventoryContainer* GetMainContainer() const { return MainContainer; }
    OstrakInventoryContainer* GetSearchedContainer() const { return SearchedContainer; }

private:
    static void OnTakeAllButton(SafePointerRoot* agent, const UIEvent& event);
    static void OnExitButton(SafePointerRoot* agent, const UIEvent& event);
    void ShowSearchButtons(bool shown);
    // The shelter's description into "SHELTER_INFO_TEXT_TITLE" and
    // "SHELTER_INFO_TEXT" when the layout has them.
    void ShowShelterDescription();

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
};
