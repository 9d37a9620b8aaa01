// OstrakUIPanelCrafting: the "Crafting" panel, opened by a workshop's
// crafting component when a dweller starts to use it. It lists what the
// workshop can make from its recipes (greyed rows for what cannot be made
// now), shows the chosen recipe's ingredients and crafting time, and asks the
// workshop to craft it (OSTRAK_EVENT_CRAFT); leaving cancels the use.
//
// Recipe elements: "CRAFTED_ITEM_LIST" holds "LAYOUT", which receives one
// row per listed recipe built from the row template "RECIPE" below it (the
// template is removed at Init; greyed when it cannot be made now), named
// "RECIPE_<item>" ("RECIPE_<item>#2" for the item's second recipe), with
// the text "TEXT". Buttons "BUTTON_CRAFT",
// "BUTTON_EXIT", "BUTTON_INCREASECOUNT", "BUTTON_DECREASECOUNT"; "QUANTITY"
// takes "ONE_ITEM" for a shelter object, else "MORE_ITEMS"; the texts
// "SELECTED_NAME", "INGREDIENTS", "TIME" and "SELECTED_COUNT" show the
// selection as the UI properties do. UI properties:
// "SelectedItemName", "SelectedItemDescription",
// "CraftingScreen_SelectedItemCount", "CraftingScreen_SelectedItemIngredients",
// "CraftingScreen_SelectedItemTime", "CraftingScreen_SelectedItemCrafterClass".
// Game thread only.
#pragma once

#include <cstdint>
#include <string>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Ostrak/UI/OstrakUIPanel.h"

class Entity;
class OstrakInventoryContainer;
struct OstrakCostMultiplierQuery;
struct OstrakEquipmentItemEntryCraftingIngredient;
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
    // The count moves by one run's yield within the row's craftable count.
    void OnIncreaseCount();
    void OnDecreaseCount();

    int32_t GetSelectedIndex() const { return SelectedIndex; }
    uint32_t GetCount() const { return Count; }
    uint32_t GetMaxCount() const { return MaxCount; }
    uint32_t GetStep() const { return Step; }
    const DynArray<OstrakCraftingRecipeRow>& GetRows() const { return Rows; }

    // Whether some dweller of the scene carries the tag; tests set their own.
    static bool (*IsTagCarried)(const NameString& tag);
    static bool DefaultIsTagCarried(const NameString& tag);
    // The shelter objects (finished or half-built) made from a template;
    // tests set their own.
    static int (*CountShelterObjects)(const NameString& templateName);
    static int DefaultCountShelterObjects(const NameString& templateName);

    // The count after one step up or down. Up adds a step while the count is
    // below the maximum, so it may pass it by less than a step (2 to 5 gives
    // 6); down takes a step while more than a step is chosen.
    static uint32_t SteppedCount(uint32_t count, uint32_t step, uint32_t maxCount, bool up);
    // The chosen recipe's ingredient list: names (localised when they have
    // one), ", " between them, " x<n>" after an amount above one.
    static std::u16string IngredientText(const OstrakItemElementCraftingRecipe& recipe,
                                      const OstrakCostMultiplierQuery& cost, uint32_t perRun, uint32_t count);
    // The crafting time: "<h> <hour>" for the whole count, or one run's
    // "<h> <hour> (+<wait> <hour>)" when the work waits; `unknown` for a
    // random time.
    static std::u16string TimeText(const OstrakItemElementCraftingRecipe& recipe, uint32_t count,
                                   const std::u16string& hour, const std::u16string& unknown);

    // The row the recipes make for the crafter and the store (pure; no UI).
    static bool BuildRow(const OstrakItemElementCraftingRecipe& recipe, Entity* crafter,
                         const OstrakInventoryContainer* store, OstrakCraftingRecipeRow& row);

private:
    void BuildRecipeList(const DynArray<const OstrakItemElementCraftingRecipe*>& recipes);
    void SetCount(uint32_t count);
    void UpdateDetails();
    void CancelAtWorkshop();
    static void OnCraftButton(SafePointerRoot* panel, const UIEvent& event);
    static void OnExitButton(SafePointerRoot* panel, const UIEvent& event);
    static void OnIncreaseButton(SafePointerRoot* panel, const UIEvent& event);
    static void OnDecreaseButton(SafePointerRoot* panel, const UIEvent& event);
    static void OnRowButton(SafePointerRoot* panel, const UIEvent& event);

    int32_t SelectedIndex = -1;
    uint32_t Count = 1;
    uint32_t MaxCount = 1;
    uint32_t Step = 1;
    DynArray<OstrakCraftingRecipeRow> Rows;
    DynArray<SafePointer<UIElement>> RowElements;
    SafePointer<UIElement> RowTemplateHolder;
    SafePointer<UIElement> CraftButton;
    SafePointer<UIElement> IncreaseButton;
    SafePointer<UIElement> DecreaseButton;
    SafePointer<UIElement> Quantity;
    SafePointer<UIElement> Skill;
    SafePointer<UIElement> CraftedList;
    SafePointer<Entity> Workshop;
    SafePointer<Entity> Crafter;
    SafePointer<OstrakInventoryContainer> IngredientStore;
};
