// OstrakUIPanelCrafting: the "Crafting" panel, opened by a workshop's
// crafting component when a dweller starts to use it. It lists what the
// workshop can make from its recipes (greyed rows for what cannot be made
// now), shows the chosen recipe's ingredients and crafting time, and asks the
// workshop to craft it (OSTRAK_EVENT_CRAFT); leaving cancels the use.
//
// Recipe elements: "CRAFTED_ITEM_LIST" holds "LAYOUT", which receives one
// row per listed recipe built from the row template "RECIPE" below it (the
// template is removed at Init); a row is named "RECIPE_<item name>" and holds
// the text "TEXT". Buttons "BUTTON_CRAFT" and "BUTTON_EXIT". UI properties:
// "SelectedItemName", "CraftingScreen_SelectedItemCount",
// "CraftingScreen_SelectedItemIngredients", "CraftingScreen_SelectedItemTime",
// "CraftingScreen_SelectedItemCrafterClass". Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Ostrak/UI/OstrakUIPanel.h"

class Entity;
class OstrakInventoryContainer;
struct OstrakItemElementCraftingRecipe;

// One listed recipe.
struct OstrakCraftingRecipeRow
{
    static constexpr uint32_t UNBOUNDED = 0xFFFFFFFFu;

    NameString ItemName;
    int32_t ItemIndex = -1;
    // How many can be made now; 0 for a greyed row.
    uint32_t Count = 0;
    const OstrakItemElementCraftingRecipe* Recipe = nullptr;  // not owned
    // This crafter may make it.
    bool CrafterAllowed = true;
};

class OstrakUIPanelCrafting : public OstrakUIPanel
{
public:
    // Sounds "UI_WorkshopMenu" and "UI_WorkshopExit".
    OstrakUIPanelCrafting();

    void Init(OstrakPanelScreen* owner, UIElement* root) override;
    void Open(OstrakUIPanelParams* params) override;
    // Exit; true.
    bool OnBackPressed() override;

    // Cancels the workshop's use, stops the crafter and closes.
    void Exit(void* argument = nullptr);
    // Orders the selected row from the workshop, then closes.
    void OnCraft();
    // Selects the row (-1: none).
    void SelectRow(int32_t index);

    int32_t GetSelectedIndex() const { return SelectedIndex; }
    uint32_t GetCount() const { return Count; }
    const DynArray<OstrakCraftingRecipeRow>& GetRows() const { return Rows; }

    // The row the recipes make for the crafter and the store (pure; no UI).
    static bool BuildRow(const OstrakItemElementCraftingRecipe& recipe, Entity* crafter,
                         const OstrakInventoryContainer* store, OstrakCraftingRecipeRow& row);

private:
    void BuildRecipeList(const DynArray<const OstrakItemElementCraftingRecipe*>& recipes);
    void UpdateDetails();
    void CancelAtWorkshop();
    static void OnCraftButton(SafePointerRoot* panel, const UIEvent& event);
    static void OnExitButton(SafePointerRoot* panel, const UIEvent& event);
    static void OnRowButton(SafePointerRoot* panel, const UIEvent& event);

    int32_t SelectedIndex = -1;
    uint32_t Count = 1;
    DynArray<OstrakCraftingRecipeRow> Rows;
    DynArray<SafePointer<UIElement>> RowElements;
    SafePointer<UIElement> CraftButton;
    SafePointer<UIElement> CraftedList;
    SafePointer<UIElement> RowTemplateHolder;
    SafePointer<Entity> Workshop;
    SafePointer<Entity> Crafter;
    SafePointer<OstrakInventoryContainer> IngredientStore;
};
