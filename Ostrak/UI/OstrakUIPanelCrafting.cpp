#include "Ostrak/UI/OstrakUIPanelCrafting.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "Core/GameConsole.h"
#include "Engine/UI/UIProperties.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Components/OstrakCraftingComponent.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Shelter/OstrakShelterCameraController.h"
#include "Ostrak/UI/OstrakDwellerSelection.h"

namespace
{
OstrakGameEntity* AsGameEntity(Entity* entity) { return dynamic_cast<OstrakGameEntity*>(entity); }

void Send(Entity* entity, uint32_t eventId, void* data)
{
    if (OstrakGameEntity* target = AsGameEntity(entity))
        target->GetHost().SendEvent(eventId, data, true);
}

void SetEnabled(UIElement* element, bool enabled)
{
    if (!element)
        return;
    element->ApplyRecipePreset(enabled ? "ENABLED" : "DISABLED", true, 32, 0, false, false, 0.0f);
    element->SetEnable(enabled, true);
}

// The camera goes back to the selected dweller when another one worked.
void FocusSelectedDweller(Entity* crafter)
{
    OstrakDwellerSelection* selection = gOstrakGameDelegate.GetFocusData();
    OstrakGameEntity* selected = selection ? selection->GetSelected() : nullptr;
    if (crafter && selected && selected != crafter)
        gOstrakShelterCameraController.FocusOnPoint(selected->GetGlobalPosition(), 1.0f);
}

// The named text below the root shows the text (the key's, when localised).
void ShowText(UIElement* root, const char* name, const char* text, bool localised)
{
    UIElement* element = root ? root->FindElementByName(name) : nullptr;
    if (!element || !element->IsUITextBase())
        return;
    UITextBase* label = static_cast<UITextBase*>(element);
    if (!localised || label->SetLocalizedText(text) == 0)
        label->SetText(text);
}
}  // namespace

OstrakUIPanelCrafting::OstrakUIPanelCrafting()
{
    SetOpenSound("UI_WorkshopMenu");
    SetCloseSound("UI_WorkshopExit");
}

void OstrakUIPanelCrafting::Init(OstrakPanelScreen* owner, UIElement* root)
{
    OstrakUIPanel::Init(owner, root);
    SetBackHandler(static_cast<Handler>(&OstrakUIPanelCrafting::Exit));
    if (!root)
        return;
    root->BindButtonHandler("BUTTON_EXIT", this, &OnExitButton, UIEVENT_CLICK, 0, true);
    CraftButton = SafePointer<UIElement>(
        root->BindButtonHandler("BUTTON_CRAFT", this, &OnCraftButton, UIEVENT_CLICK, 0, true));
    BindGamepadButton(1, root->FindElementByName("BUTTON_EXIT"));
    BindGamepadButton(0, CraftButton.Get());
    UIElement* list = root->FindElementByName("CRAFTED_ITEM_LIST");
    CraftedList = SafePointer<UIElement>(list);
    if (list)
        AddWheelElement(list);
    // The row template is taken out: rows are made from its recipe.
    UIElement* layout = list ? list->FindElementByName("LAYOUT") : nullptr;
    RowTemplateHolder = SafePointer<UIElement>(layout);
    if (UIElement* row = layout ? layout->FindElementByName("RECIPE") : nullptr)
    {
        layout->RemoveChild(row);
        row->Release();
    }
}

bool OstrakUIPanelCrafting::OnBackPressed()
{
    Exit(nullptr);
    return true;
}

void OstrakUIPanelCrafting::Open(OstrakUIPanelParams* params)
{
    OstrakUIPanel::Open(params);
    if (!params || std::strcmp(params->GetClassName(), "OstrakCraftingPanelParams") != 0)
        return;
    const OstrakCraftingPanelParams& open = static_cast<const OstrakCraftingPanelParams&>(*params);
    IngredientStore = SafePointer<OstrakInventoryContainer>(open.SourceContainer);
    Workshop = SafePointer<Entity>(open.Device);
    Crafter = SafePointer<Entity>(open.Operator);
    SetEnabled(CraftButton.Get(), false);
    BuildRecipeList(open.Recipes);
    if (UIElement* root = GetRoot())
        if (UIElement* exit = root->FindElementByName("BUTTON_EXIT"))
            exit->ApplyRecipePreset("ENABLED", true, 0, 0, false, false, 0.0f);
}

bool OstrakUIPanelCrafting::BuildRow(const OstrakItemElementCraftingRecipe& recipe, Entity* crafter,
                                     const OstrakInventoryContainer* store, OstrakCraftingRecipeRow& row)
{
    const int32_t index = gOstrakItemConfig.GetEntryIndexByName(recipe.ResultItemName);
    if (index < 0)
        return false;
    const OstrakItemElementConfig& item = gOstrakItemConfig.Entries[index];
    OstrakGameEntity* character = AsGameEntity(crafter);
    row.ItemName = item.Name;
    row.ItemIndex = index;
    row.Recipe = &recipe;
    row.CrafterAllowed = recipe.CrafterOperator.IsEmpty() || (character && character->HasTag(recipe.CrafterOperator));
    if (recipe.OnlyForChildren && !(character && character->HasTag(NameString("Kid"))))
        return false;
    const OstrakCostMultiplierQuery cost = OstrakCraftingComponent::AskCostMultipliers(crafter, item.Name);
    const uint32_t perRun = OstrakCraftingComponent::ItemsPerRun(recipe, cost);
    uint32_t bound = OstrakCraftingRecipeRow::UNBOUNDED;
    if (recipe.Ingredients.Size() == 0 && !recipe.CrafterAcceptNoIngredients)
        return false;
    for (const OstrakEquipmentItemEntryCraftingIngredient& ingredient : recipe.Ingredients)
    {
        if (gOstrakItemConfig.GetEntryIndexByName(ingredient.Item) < 0)
            continue;
        const int have = store ? store->GetItemCount(ingredient.Item) : 0;
        const float need = std::ceil(ingredient.Count * cost.CostMultiplier);
        const uint32_t runs = need > 0.0f ? static_cast<uint32_t>(static_cast<float>(have) / need) : 0u;
        const uint32_t made = perRun * runs;
        if (made == 0 && ingredient.RequiredToShow)
            return false;
        if (made < bound)
            bound = made;
    }
    if (recipe.CraftingAtOnceLimit != 0 && recipe.CraftingAtOnceLimit < bound)
        bound = recipe.CraftingAtOnceLimit;
    row.Count = bound;
    return true;
}

void OstrakUIPanelCrafting::BuildRecipeList(const DynArray<const OstrakItemElementCraftingRecipe*>& recipes)
{
    for (const SafePointer<UIElement>& element : RowElements)
        if (UIElement* row = element.Get())
        {
            if (UIElement* parent = row->GetParent())
                parent->RemoveChild(row);
            row->Release();
        }
    RowElements.Reset();
    Rows.Reset();
    SelectedIndex = -1;
    UIElement* layout = RowTemplateHolder.Get();
    float y = 0.0f;
    for (const OstrakItemElementCraftingRecipe* recipe : recipes)
    {
        OstrakCraftingRecipeRow row;
        if (!recipe || !BuildRow(*recipe, Crafter.Get(), IngredientStore.Get(), row))
            continue;
        const int index = Rows.Size();
        Rows.Add(row);
        UIElement* element = layout ? layout->CreateElementFromSubRecipe("RECIPE") : nullptr;
        RowElements.Add(SafePointer<UIElement>(element));
        if (!element)
            continue;
        const OstrakItemElementConfig& item = gOstrakItemConfig.Entries[row.ItemIndex];
        element->SetName((std::string("RECIPE_") + item.Name.GetTextSafe()).c_str());
        if (UIElement* label = element->FindElementByName("TEXT"))
            if (label->IsUITextBase())
            {
                UITextBase* text = static_cast<UITextBase*>(label);
                if (item.StringName.IsEmpty() || text->SetLocalizedText(item.StringName.GetText()) == 0)
                    text->SetText(item.Name.GetTextSafe());
            }
        // Rows one below the other from the layout's top left corner.
        Vector size(0.0f, 0.0f, 0.0f, 0.0f), anchor(0.0f, 0.0f, 0.0f, 0.0f);
        element->LoadRecipeVectorProperty(&size, "Size", nullptr);
        element->LoadRecipeVectorProperty(&anchor, "Anchor", nullptr);
        element->SetPositionXYZ(anchor.x, y + anchor.y, 0.0f);
        y += size.y + 4.0f;
        layout->AddChild(element);
        // Made after the panel was shown: shown with it.
        element->SetVisible(true, true, true);
        element->AddEventListener(this, &OnRowButton, UIEVENT_CLICK, static_cast<uint64_t>(index),
                                  UIEVENTFLAG_ONENABLE);
        element->ApplyRecipePreset(row.Count != 0 ? "ENABLED" : "DISABLED", true, 32, 0, false, false, 0.0f);
        if (!row.CrafterAllowed)
            element->SetEnable(false, true);
    }
    // The first row that can be made is chosen.
    int32_t first = Rows.Size() > 0 ? 0 : -1;
    for (int i = 0; i < Rows.Size(); ++i)
        if (Rows[i].Count != 0 && Rows[i].CrafterAllowed)
        {
            first = i;
            break;
        }
    SelectRow(first);
}

void OstrakUIPanelCrafting::SelectRow(int32_t index)
{
    SelectedIndex = index >= 0 && index < Rows.Size() ? index : -1;
    Count = 1;
    if (SelectedIndex >= 0)
    {
        const OstrakCraftingRecipeRow& row = Rows[SelectedIndex];
        const bool craftable = row.Count != 0 && row.CrafterAllowed;
        SetEnabled(CraftButton.Get(), craftable);
        // One run's yield: the count the order starts with.
        if (row.Recipe)
            Count = OstrakCraftingComponent::ItemsPerRun(
                *row.Recipe, OstrakCraftingComponent::AskCostMultipliers(Crafter.Get(), row.ItemName));
        for (int i = 0; i < RowElements.Size(); ++i)
            if (UIElement* element = RowElements[i].Get())
                element->ApplyRecipePreset(i == SelectedIndex ? "SELECTED" : "UNSELECTED", false, 0, 0, false, false,
                                           0.0f);
    }
    else
        SetEnabled(CraftButton.Get(), false);
    char text[16];
    std::snprintf(text, sizeof(text), "%u", Count);
    gUIProperties.SetTextNamed("CraftingScreen_SelectedItemCount", text);
    UpdateDetails();
}

void OstrakUIPanelCrafting::UpdateDetails()
{
    // The UI properties for recipes that bind them; the panel's own texts
    // are written as well.
    const NameString name("SelectedItemName");
    const NameString ingredients("CraftingScreen_SelectedItemIngredients");
    const NameString time("CraftingScreen_SelectedItemTime");
    const NameString crafterClass("CraftingScreen_SelectedItemCrafterClass");
    UIElement* root = GetRoot();
    if (SelectedIndex < 0 || !Rows[SelectedIndex].Recipe)
    {
        for (const NameString* property : {&name, &ingredients, &time, &crafterClass})
            gUIProperties.SetText(*property, "");
        for (const char* text : {"SELECTED_NAME", "INGREDIENTS", "TIME"})
            ShowText(root, text, "", false);
        return;
    }
    const OstrakCraftingRecipeRow& row = Rows[SelectedIndex];
    const OstrakItemElementCraftingRecipe& recipe = *row.Recipe;
    const OstrakItemElementConfig& item = gOstrakItemConfig.Entries[row.ItemIndex];
    if (item.StringName.IsEmpty())
        gUIProperties.SetText(name, item.Name.GetTextSafe());
    else
        gUIProperties.SetLocalizedText(name, item.StringName);
    const bool named = !item.StringName.IsEmpty();
    ShowText(root, "SELECTED_NAME", named ? item.StringName.GetText() : item.Name.GetTextSafe(), named);
    const OstrakCostMultiplierQuery cost = OstrakCraftingComponent::AskCostMultipliers(Crafter.Get(), item.Name);
    const uint32_t perRun = OstrakCraftingComponent::ItemsPerRun(recipe, cost);
    std::string list;
    for (const OstrakEquipmentItemEntryCraftingIngredient& ingredient : recipe.Ingredients)
    {
        if (gOstrakItemConfig.GetEntryIndexByName(ingredient.Item) < 0)
            continue;
        if (!list.empty())
            list += ", ";
        list += ingredient.Item.GetTextSafe();
        const uint32_t amount = OstrakCraftingComponent::IngredientUnits(ingredient, cost, perRun, Count);
        if (amount > 1)
            list += " x" + std::to_string(amount);
    }
    gUIProperties.SetText(ingredients, list.c_str());
    ShowText(root, "INGREDIENTS", list.c_str(), false);
    char hours[64];
    if (recipe.CraftWaitInHours > 0.0f)
        std::snprintf(hours, sizeof(hours), "%.1f h (+%.1f h)", double(recipe.CraftTimeInHours),
                      double(recipe.CraftWaitInHours));
    else
        std::snprintf(hours, sizeof(hours), "%.1f h", double(recipe.CraftTimeInHours * static_cast<float>(Count)));
    gUIProperties.SetText(time, hours);
    ShowText(root, "TIME", hours, false);
    gUIProperties.SetText(crafterClass, recipe.CrafterOperator.GetTextSafe());
}

void OstrakUIPanelCrafting::CancelAtWorkshop()
{
    OstrakCraftingCancel cancel;
    cancel.Inventory = IngredientStore.Get();
    Send(Workshop.Get(), OSTRAK_EVENT_CANCELCRAFTING, &cancel);
}

void OstrakUIPanelCrafting::Exit(void*)
{
    CancelAtWorkshop();
    Send(Crafter.Get(), OSTRAK_EVENT_STOPCURRENTACTION, nullptr);
    BeginClose(nullptr);
    FocusSelectedDweller(Crafter.Get());
}

void OstrakUIPanelCrafting::OnCraft()
{
    const bool valid = SelectedIndex >= 0 && Rows[SelectedIndex].Count != 0 && Rows[SelectedIndex].CrafterAllowed &&
                       Workshop.Get() && IngredientStore.Get() && Crafter.Get() && Count != 0;
    if (valid)
    {
        const OstrakCraftingRecipeRow& row = Rows[SelectedIndex];
        OstrakCraftRequest request;
        request.Device = Workshop;
        request.ItemIndex = static_cast<uint32_t>(row.ItemIndex);
        request.CraftCount = Count;
        request.SourceContainer = IngredientStore.Get();
        request.Recipe = row.Recipe;
        request.Operator = Crafter.Get();
        GameConsole::Print(1, 0, "Crafting panel: %s orders %u x %s", Crafter.Get()->GetName().GetTextSafe(), Count,
                           row.ItemName.GetTextSafe());
        Send(Workshop.Get(), OSTRAK_EVENT_CRAFT, &request);
        if (!request.Started)
            FocusSelectedDweller(Crafter.Get());
        BeginClose(nullptr);
        return;
    }
    CancelAtWorkshop();
    FocusSelectedDweller(Crafter.Get());
    BeginClose(nullptr);
}

void OstrakUIPanelCrafting::OnCraftButton(SafePointerRoot* panel, const UIEvent&)
{
    if (panel)
        static_cast<OstrakUIPanelCrafting*>(panel)->OnCraft();
}

void OstrakUIPanelCrafting::OnExitButton(SafePointerRoot* panel, const UIEvent&)
{
    if (panel)
        static_cast<OstrakUIPanelCrafting*>(panel)->Exit(nullptr);
}

void OstrakUIPanelCrafting::OnRowButton(SafePointerRoot* panel, const UIEvent& event)
{
    if (panel)
        static_cast<OstrakUIPanelCrafting*>(panel)->SelectRow(static_cast<int32_t>(event.UserValue));
}
