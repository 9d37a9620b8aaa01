// OstrakUIPanelCrafting: the "Crafting" panel, opened by a workshop's
// crafting component when a dweller starts to use it. It lists what the
// workshop can make from its recipes (greyed rows for what cannot be made
// now), shows the chosen recipe's ingredients and crafting time, and asks the
// workshop to craft it (OSTRAK_EVENT_CRAFT); leaving cancels the use.
//
// Recipe elements: "CRAFTED_ITEM_LIST" holds "LAYOUT" (emptied on each
// build) and "ITEMS_LAYOUT", where an items presenter shows one slot per
// listed recipe (greyed when it cannot be made now), named "SLOT_<item>"
// ("SLOT_<item>#2" for the item's second recipe). "INGREDIENTS_PARENT"
// receives one cell per ingredient made from its template "INGREDIENT"
// (removed at Init; "ICON", "COUNT" as needed/held, preset "LOW" when the
// store holds too few). Buttons "BUTTON_CRAFT", "BUTTON_EXIT", "BUTTON_TEACH"
// (a single run taught to a living child), "BUTTON_MOVE" (shown when the
// workshop may be moved), "BUTTON_INCREASECOUNT", "BUTTON_DECREASECOUNT";
// "QUANTITY" takes "ONE_ITEM" for a shelter object, else "MORE_ITEMS";
// "CRAFTER_NAME" names the workshop and "DESCRIPTION" the owned count; the
// texts "SELECTED_NAME", "INGREDIENTS", "TIME" and "SELECTED_COUNT" show the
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
class OstrakUIItemsPresenter;
class UIElementRecipe;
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
    ~OstrakUIPanelCrafting() override;

    void Init(OstrakPanelScreen* owner, UIElement* root) override;
    void Open(OstrakUIPanelParams* params) override;
    // Exit; true.
    bool OnBackPressed() override;
    // Drops the recipe store and the presenter of this opening.
    void BeginClose(void* argument) override;

    // Cancels the workshop's use, stops the crafter and closes.
    void Exit(void* argument = nullptr);
    // Orders the selected row from the workshop, then closes.
    void OnCraft();
    // Orders one run of the selected row taught to a child.
    void OnTeach();
    // Closes and lets the player move the workshop elsewhere.
    void OnMove();
    // Selects the row (the presenter's slot of the same index; -1: none).
    void SelectRow(int32_t index);
    // The count moves by one run's yield within the row's craftable count.
    void OnIncreaseCount();
    void OnDecreaseCount();

    int32_t GetSelectedIndex() const { return SelectedIndex; }
    uint32_t GetCount() const { return Count; }
    uint32_t GetMaxCount() const { return MaxCount; }
    uint32_t GetStep() const { return Step; }
    const DynArray<OstrakCraftingRecipeRow>& GetRows() const { return Rows; }
    OstrakUIItemsPresenter* GetPresenter() const { return Presenter; }
    bool IsTeachAvailable() const { return TeachAvailable; }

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
    // Puts the rows into the presenter's slot order and names the slots.
    void SortRecipeRows();
    void DestroyPresenter();
    void AddIngredientCell(const OstrakEquipmentItemEntryCraftingIngredient& ingredient, uint32_t index,
                           uint32_t perRun, const OstrakCostMultiplierQuery& cost);
    void UpdateOwnedCount();
    // Sends the selected row to the workshop (count items; teaching one run).
    void Order(uint32_t count, bool teach);
    void SetCount(uint32_t count);
    void UpdateDetails();
    void CancelAtWorkshop();
    static void OnCraftButton(SafePointerRoot* panel, const UIEvent& event);
    static void OnExitButton(SafePointerRoot* panel, const UIEvent& event);
    static void OnIncreaseButton(SafePointerRoot* panel, const UIEvent& event);
    static void OnDecreaseButton(SafePointerRoot* panel, const UIEvent& event);
    static void OnTeachButton(SafePointerRoot* panel, const UIEvent& event);
    static void OnMoveButton(SafePointerRoot* panel, const UIEvent& event);
    static void OnRecipeSelected(SafePointerRoot* panel, const UIEvent& event);
    static void OnRecipeUnselected(SafePointerRoot* panel, const UIEvent& event);
    static void OnIngredientClicked(SafePointerRoot* panel, const UIEvent& event);

    int32_t SelectedIndex = -1;
    uint32_t Count = 1;
    uint32_t MaxCount = 1;
    uint32_t Step = 1;
    DynArray<OstrakCraftingRecipeRow> Rows;
    OstrakUIItemsPresenter* Presenter = nullptr;      // owned
    OstrakInventoryContainer* RecipeStore = nullptr;  // owned
    SafePointer<UIElement> IngredientsParent;
    UIElementRecipe* IngredientRecipe = nullptr;  // of the recipe template
    uint32_t IngredientColumns = 0;
    uint32_t CellWidth = 0;
    uint32_t CellHeight = 0;
    bool TeachAvailable = false;
    SafePointer<UIElement> TeachButton;
    SafePointer<UIElement> MoveButton;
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
