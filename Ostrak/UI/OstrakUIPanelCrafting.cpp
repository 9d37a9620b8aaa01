#include "Ostrak/UI/OstrakUIPanelCrafting.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Core/GameConsole.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/UI/UIProperties.h"
#include "Engine/UI/UIScrollPane.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Components/OstrakCraftingComponent.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakShelterCameraController.h"
#include "Ostrak/UI/OstrakUIPanelNightSetup.h"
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

// The string slot of the language in use.
constexpr uint32_t CURRENT_LANGUAGE = 14;

const NameString& KidTag()
{
    static const NameString tag("Kid");
    return tag;
}

// The localised text of a key ("" without strings or for an unknown key).
std::u16string Localized(const char* key)
{
    const char16_t* text =
        gStringManager && key && *key
            ? gStringManager->GetStringForLanguage(key, 2, 2, CURRENT_LANGUAGE, nullptr, true, false)
            : nullptr;
    return text ? std::u16string(text) : std::u16string();
}

std::u16string Widened(const char* text)
{
    std::u16string out;
    for (; text && *text; ++text)
        out += char16_t(static_cast<unsigned char>(*text));
    return out;
}

// An item's shown name: its localised name, else its name.
std::u16string ItemLabel(const OstrakItemElementConfig& item)
{
    const std::u16string text = item.StringName.IsEmpty() ? std::u16string() : Localized(item.StringName.GetText());
    return text.empty() ? Widened(item.Name.GetTextSafe()) : text;
}

// The named text below the root shows the text. The recipe's texts read
// their UI properties when made, so the panel writes them itself as well.
void ShowWide(UIElement* root, const char* name, const std::u16string& text)
{
    UIElement* element = root ? root->FindElementByName(name) : nullptr;
    if (element && element->IsUITextBase())
        static_cast<UITextBase*>(element)->SetTextWide(text.c_str());
}

// Whether the recipe is valid in the season now in force.
bool SeasonAllows(const OstrakItemElementCraftingRecipe& recipe)
{
    const bool winter = OstrakUIPanelNightSetup::IsWinterInForce();
    switch (recipe.ResipeValiditySeason)
    {
        case OstrakItemElementCraftingRecipe::SEASON_ALWAYS:
            return true;
        case OstrakItemElementCraftingRecipe::SEASON_WINTER:
            return winter;
        case OstrakItemElementCraftingRecipe::SEASON_SUMMER:
            return !winter;
        default:
            return false;
    }
}

bool AnyChildAlive() { return gOstrakScene && gOstrakScene->IsAnyChildAlive(); }

bool TaughtToCraft(Entity* character, const NameString& itemName)
{
    OstrakTaughtToCraftInfo query;
    query.ItemName = itemName;
    Send(character, OSTRAK_EVENT_ISTAUGHTTOCRAFTCRAFTING, &query);
    return query.Taught;
}
}  // namespace

bool (*OstrakUIPanelCrafting::IsTagCarried)(const NameString&) = &OstrakUIPanelCrafting::DefaultIsTagCarried;
int (*OstrakUIPanelCrafting::CountShelterObjects)(const NameString&) =
    &OstrakUIPanelCrafting::DefaultCountShelterObjects;

bool OstrakUIPanelCrafting::DefaultIsTagCarried(const NameString& tag)
{
    if (!gOstrakScene)
        return false;
    for (int i = 0; i < gOstrakScene->GetDwellerCount(); ++i)
        if (OstrakGameEntity* dweller = gOstrakScene->GetDweller(i))
            if (dweller->HasTag(tag))
                return true;
    return false;
}

int OstrakUIPanelCrafting::DefaultCountShelterObjects(const NameString& templateName)
{
    return gOstrakScene ? gOstrakScene->CountEntitiesOfTemplate(templateName) : 0;
}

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
    IncreaseButton = SafePointer<UIElement>(
        root->BindButtonHandler("BUTTON_INCREASECOUNT", this, &OnIncreaseButton, UIEVENT_CLICK, 0, true));
    DecreaseButton = SafePointer<UIElement>(
        root->BindButtonHandler("BUTTON_DECREASECOUNT", this, &OnDecreaseButton, UIEVENT_CLICK, 0, true));
    BindGamepadButton(1, root->FindElementByName("BUTTON_EXIT"));
    BindGamepadButton(0, CraftButton.Get());
    UIElement* list = root->FindElementByName("CRAFTED_ITEM_LIST");
    CraftedList = SafePointer<UIElement>(list);
    if (list && list->IsUIScrollPane())
        AddWheelElement(list);
    // The row template is taken out: rows are made from its recipe.
    UIElement* layout = list ? list->FindElementByName("LAYOUT") : nullptr;
    RowTemplateHolder = SafePointer<UIElement>(layout);
    if (UIElement* row = layout ? layout->FindElementByName("RECIPE") : nullptr)
    {
        layout->RemoveChild(row);
        row->Release();
    }
    Skill = SafePointer<UIElement>(root->FindElementByName("SKILL"));
    Quantity = SafePointer<UIElement>(root->FindElementByName("QUANTITY"));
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
    const OstrakCostMultiplierQuery cost = OstrakCraftingComponent::AskCostMultipliers(crafter, item.Name);
    // A recipe for a tag nobody in the shelter carries is not shown; one only
    // another dweller can make is shown but cannot be ordered from here.
    row.CrafterAllowed = recipe.CrafterOperator.IsEmpty() || (character && character->HasTag(recipe.CrafterOperator));
    if (!row.CrafterAllowed && !(IsTagCarried && IsTagCarried(recipe.CrafterOperator)))
        return false;
    if (character && character->HasTag(KidTag()))
    {
        if (!recipe.OnlyForChildren && !(item.ChildCanBeTaught && TaughtToCraft(crafter, item.Name)))
            return false;
    }
    else if (recipe.OnlyForChildren)
        return false;
    const bool seasonOK = SeasonAllows(recipe) && (!recipe.OnlyWhenChildInShelter || AnyChildAlive());
    uint32_t bound = OstrakCraftingRecipeRow::UNBOUNDED;
    bool showOK = true;
    if (recipe.Ingredients.Size() == 0)
    {
        if (!recipe.CrafterAcceptNoIngredients || !seasonOK)
            return false;
    }
    else
    {
        if (!seasonOK)
            return false;
        const uint32_t perRun = OstrakCraftingComponent::ItemsPerRun(recipe, cost);
        for (const OstrakEquipmentItemEntryCraftingIngredient& ingredient : recipe.Ingredients)
        {
            const OstrakItemElementConfig* used = gOstrakItemConfig.GetEntryByName(ingredient.Item);
            if (!used)
                continue;
            uint32_t made = 0;
            if (!used->ShelterItemName.IsEmpty())
            {
                const int objects = CountShelterObjects ? CountShelterObjects(used->ShelterItemName) : 0;
                made = objects > 0 ? static_cast<uint32_t>(objects) : 0u;
            }
            else
            {
                const float need = std::ceil(ingredient.Count * cost.CostMultiplier);
                // An ingredient of no units per run does not limit the runs.
                if (!(need > 0.0f))
                    continue;
                const int have = store ? store->GetItemCount(ingredient.Item) : 0;
                const float runs = have > 0 ? std::floor(static_cast<float>(have) / need) : 0.0f;
                const float total = static_cast<float>(perRun) * runs;
                made = total >= 4294967295.0f ? OstrakCraftingRecipeRow::UNBOUNDED - 1 : static_cast<uint32_t>(total);
            }
            showOK = showOK && (made > 0 || !ingredient.RequiredToShow);
            if (made < bound)
                bound = made;
        }
        if (!showOK)
            return false;
    }
    // Shelter objects up to the shelter's cap, half-built ones included.
    if (item.MaxCountInShelter >= 0)
    {
        int existing = 0;
        if (CountShelterObjects)
        {
            if (!item.ShelterItemName.IsEmpty())
                existing += CountShelterObjects(item.ShelterItemName);
            if (!item.IncompleteShelterItemName.IsEmpty())
                existing += CountShelterObjects(item.IncompleteShelterItemName);
        }
        const int room = item.MaxCountInShelter - existing;
        const uint32_t left = room > 0 ? static_cast<uint32_t>(room) : 0u;
        if (left < bound)
            bound = left;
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
    // Rows of one item are told apart: "RECIPE_<item>", then "#2" and on.
    std::vector<std::string> names;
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
        std::string name = std::string("RECIPE_") + item.Name.GetTextSafe();
        int same = 0;
        for (const std::string& earlier : names)
            same += earlier == name ? 1 : 0;
        names.push_back(name);
        if (same > 0)
            name += "#" + std::to_string(same + 1);
        element->SetName(name.c_str());
        ShowWide(element, "TEXT", ItemLabel(item));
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
    for (int i = 0; i < RowElements.Size(); ++i)
        if (UIElement* element = RowElements[i].Get())
            element->ApplyRecipePreset(i == SelectedIndex ? "SELECTED" : "UNSELECTED", false, 0, 0, false, false,
                                       0.0f);
    if (SelectedIndex < 0)
    {
        SetEnabled(CraftButton.Get(), false);
        MaxCount = 1;
        SetCount(1);
        UpdateDetails();
        return;
    }
    const OstrakCraftingRecipeRow& row = Rows[SelectedIndex];
    const bool craftable = row.Count != 0 && row.CrafterAllowed;
    SetEnabled(CraftButton.Get(), craftable);
    MaxCount = row.Count;
    // One run's yield: the count the order starts with and moves by.
    Step = row.Recipe ? OstrakCraftingComponent::ItemsPerRun(
                            *row.Recipe, OstrakCraftingComponent::AskCostMultipliers(Crafter.Get(), row.ItemName))
                      : 1u;
    SetCount(Step);
    UpdateDetails();
}

uint32_t OstrakUIPanelCrafting::SteppedCount(uint32_t count, uint32_t step, uint32_t maxCount, bool up)
{
    if (up)
        return count >= maxCount ? count : count + step;
    return step >= count ? count : count - step;
}

void OstrakUIPanelCrafting::SetCount(uint32_t count)
{
    Count = count;
    char text[16];
    std::snprintf(text, sizeof(text), "%u", count);
    gUIProperties.SetTextNamed("CraftingScreen_SelectedItemCount", text);
    ShowWide(GetRoot(), "SELECTED_COUNT", Widened(text));
    if (UIElement* decrease = DecreaseButton.Get())
        decrease->SetEnable(Step < Count, true);
    if (UIElement* increase = IncreaseButton.Get())
        increase->SetEnable(Count < MaxCount, true);
}

void OstrakUIPanelCrafting::OnIncreaseCount()
{
    const uint32_t next = SteppedCount(Count, Step, MaxCount, true);
    if (next == Count)
        return;
    SetCount(next);
    UpdateDetails();
}

void OstrakUIPanelCrafting::OnDecreaseCount()
{
    const uint32_t next = SteppedCount(Count, Step, MaxCount, false);
    if (next == Count)
        return;
    SetCount(next);
    UpdateDetails();
}

std::u16string OstrakUIPanelCrafting::IngredientText(const OstrakItemElementCraftingRecipe& recipe,
                                                  const OstrakCostMultiplierQuery& cost, uint32_t perRun,
                                                  uint32_t count)
{
    std::u16string list;
    for (const OstrakEquipmentItemEntryCraftingIngredient& ingredient : recipe.Ingredients)
    {
        const OstrakItemElementConfig* used = gOstrakItemConfig.GetEntryByName(ingredient.Item);
        if (!used)
            continue;
        if (!list.empty())
            list += u", ";
        list += ItemLabel(*used);
        const uint32_t amount = OstrakCraftingComponent::IngredientUnits(ingredient, cost, perRun, count);
        if (amount > 1)
            list += Widened((" x" + std::to_string(amount)).c_str());
    }
    return list;
}

std::u16string OstrakUIPanelCrafting::TimeText(const OstrakItemElementCraftingRecipe& recipe, uint32_t count,
                                               const std::u16string& hour, const std::u16string& unknown)
{
    if (recipe.CraftTimeRandom)
        return unknown;
    char number[48];
    if (recipe.CraftWaitInHours > 0.0f)
    {
        std::snprintf(number, sizeof(number), "%.1f ", double(recipe.CraftTimeInHours));
        std::u16string text = Widened(number) + hour;
        std::snprintf(number, sizeof(number), " (+%.1f ", double(recipe.CraftWaitInHours));
        return text + Widened(number) + hour + u")";
    }
    std::snprintf(number, sizeof(number), "%.1f ", double(recipe.CraftTimeInHours * static_cast<float>(count)));
    return Widened(number) + hour;
}

void OstrakUIPanelCrafting::UpdateDetails()
{
    const NameString name("SelectedItemName");
    const NameString description("SelectedItemDescription");
    const NameString ingredients("CraftingScreen_SelectedItemIngredients");
    const NameString time("CraftingScreen_SelectedItemTime");
    const NameString crafterClass("CraftingScreen_SelectedItemCrafterClass");
    UIElement* root = GetRoot();
    gUIProperties.SetTextNamed("CraftingScreen_SelectedIngredientName", "");
    if (SelectedIndex < 0 || !Rows[SelectedIndex].Recipe)
    {
        for (const NameString* property : {&name, &ingredients, &time, &crafterClass})
            gUIProperties.SetText(*property, "");
        for (const char* text : {"SELECTED_NAME", "INGREDIENTS", "TIME"})
            ShowWide(root, text, std::u16string());
        return;
    }
    const OstrakCraftingRecipeRow& row = Rows[SelectedIndex];
    const OstrakItemElementCraftingRecipe& recipe = *row.Recipe;
    const OstrakItemElementConfig& item = gOstrakItemConfig.Entries[row.ItemIndex];
    if (item.StringName.IsEmpty())
        gUIProperties.SetText(name, item.Name.GetTextSafe());
    else
        gUIProperties.SetLocalizedText(name, item.StringName);
    ShowWide(root, "SELECTED_NAME", ItemLabel(item));
    if (item.StringDescription.IsEmpty())
        gUIProperties.SetText(description, item.Name.GetTextSafe());
    else
        gUIProperties.SetLocalizedText(description, item.StringDescription);
    const OstrakCostMultiplierQuery cost = OstrakCraftingComponent::AskCostMultipliers(Crafter.Get(), item.Name);
    const uint32_t perRun = OstrakCraftingComponent::ItemsPerRun(recipe, cost);
    if (root)
        if (UIElement* shown = root->FindElementByName("INGREDIENTS"))
            if (!shown->IsUITextBase())
                shown->SetVisible(recipe.Ingredients.Size() > 0, true, true);
    if (UIElement* skill = Skill.Get())
        skill->SetVisible(false, true, true);
    // A shelter object is made one at a time: the shoulder buttons do not
    // change its count.
    const bool shelterObject = !item.ShelterItemName.IsEmpty();
    if (UIElement* quantity = Quantity.Get())
        quantity->ApplyRecipePreset(shelterObject ? "ONE_ITEM" : "MORE_ITEMS", true, 0, 0, false, false, 0.0f);
    const bool fixedCount = recipe.CraftingAtOnceLimit != 0 && recipe.CraftingAtOnceLimit == Step;
    for (UIElement* button : {IncreaseButton.Get(), DecreaseButton.Get()})
        if (button)
            button->SetVisible(!fixedCount, true, true);
    const bool shoulders = !fixedCount && !shelterObject;
    BindGamepadButton(16, shoulders ? DecreaseButton.Get() : nullptr);
    BindGamepadButton(15, shoulders ? IncreaseButton.Get() : nullptr);
    const std::u16string list = IngredientText(recipe, cost, perRun, Count);
    gUIProperties.SetWideText(ingredients, list.c_str());
    ShowWide(root, "INGREDIENTS", list);
    const std::u16string hours =
        TimeText(recipe, Count, Localized("UI/Crafting/Hour"), Localized("UI/Crafting/TrapTimeUnknown"));
    gUIProperties.SetWideText(time, hours.c_str());
    ShowWide(root, "TIME", hours);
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

void OstrakUIPanelCrafting::OnIncreaseButton(SafePointerRoot* panel, const UIEvent&)
{
    if (panel)
        static_cast<OstrakUIPanelCrafting*>(panel)->OnIncreaseCount();
}

void OstrakUIPanelCrafting::OnDecreaseButton(SafePointerRoot* panel, const UIEvent&)
{
    if (panel)
        static_cast<OstrakUIPanelCrafting*>(panel)->OnDecreaseCount();
}

void OstrakUIPanelCrafting::OnRowButton(SafePointerRoot* panel, const UIEvent& event)
{
    if (panel)
        static_cast<OstrakUIPanelCrafting*>(panel)->SelectRow(static_cast<int32_t>(event.UserValue));
}
