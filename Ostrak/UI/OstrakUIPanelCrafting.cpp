/*
 * Turns a workshop's recipes into selectable rows and sends the chosen one to the workshop as an
 * order event. Open stores the workshop, the crafter and the ingredient container; BuildRecipeList
 * then filters the recipes through BuildRow, shows them as slots and has SortRecipeRows put the
 * rows in slot order. From there a row index and a slot index mean the same thing, so the sorting
 * must come before a selection. SelectRow sets MaxCount, Step and Count, and UpdateDetails redraws
 * the texts and ingredient cells from them. Order sends the craft or teach request and closes;
 * Exit cancels at the workshop instead.
 */
#include "Ostrak/UI/OstrakUIPanelCrafting.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Core/GameConsole.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/UI/StringReplacementContainer.h"
#include "Engine/UI/UIElementRecipe.h"
#include "Engine/UI/UIPicture.h"
#include "Engine/UI/UIProperties.h"
#include "Engine/UI/UIScrollPane.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Components/OstrakCraftingComponent.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakShelterCameraController.h"
#include "Ostrak/UI/OstrakDwellerSelection.h"
#include "Ostrak/UI/OstrakGameInputController.h"
#include "Ostrak/UI/OstrakUIItemsPresenter.h"
#include "Ostrak/UI/OstrakUIPanelNightSetup.h"

namespace
{
OstrakGameEntity* AsGameEntity(Entity* entity) { return dynamic_cast<OstrakGameEntity*>(entity); }

// An entity that is null or not a game entity drops the event silently. Callers that read an
// answer out of the data then see the values the structure was made with.
void Send(Entity* entity, uint32_t eventId, void* data)
{
    if (OstrakGameEntity* target = AsGameEntity(entity))
        target->GetHost().SendEvent(eventId, data, true);
}

// The preset changes the look and SetEnable the button's state; doing both here keeps them in
// step. A null element is accepted, since a panel's recipe may lack the button.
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
    // The camera stays where it is when the crafter is the selected dweller, or when either of
    // them is gone.
    if (crafter && selected && selected != crafter)
        gOstrakShelterCameraController.FocusOnPoint(selected->GetGlobalPosition(), 1.0f);
}

// The string slot of the language in use.
constexpr uint32_t CURRENT_LANGUAGE = 14;

const NameString& KidTag()
{
    // Built at the first call and kept, so the repeated child checks do not make a new name each
    // time.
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

// Each byte becomes one UTF-16 unit, which suits plain ASCII but does not decode UTF-8 sequences.
// The cast to unsigned char stops sign extension where char is signed: byte 0xE9 becomes 0x00E9,
// not 0xFFE9. Null gives an empty string.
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
    // The name is used in two cases: the item has no string key, or its key yields no text.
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

// The text's localised string with the tag replaced.
void ShowReplaced(UIElement* element, const char* tag, const std::u16string& value)
{
    if (!element || !element->IsUITextBase())
        return;
    UITextBase* text = static_cast<UITextBase*>(element);
    const NameString key = text->GetLocalizationKey();
    const std::u16string body = key.IsEmpty() ? std::u16string() : Localized(key.GetText());
    StringReplacementContainer replacements;
    replacements.AddWideText(NameString(tag), value.c_str());
    DynArray<char16_t> built;
    replacements.Substitute(built, body.c_str());
    // SetTextRawWide gets a bare pointer without a length, so the text needs a closing zero.
    built.Add(0);
    // Raw: the key stays, so the next replacement reads it again.
    text->SetTextRawWide(built.GetData());
}

// The item's icon on a picture, its tile counted in the picture's columns.
void ShowIcon(UIElement* element, const OstrakItemElementConfig& item)
{
    if (!element || !element->IsUIPicture())
        return;
    UIPicture* picture = static_cast<UIPicture*>(element);
    picture->SetTexture(item.IconTextureName.IsEmpty() ? nullptr : item.IconTextureName.GetText());
    picture->SetTextureTile(item.IconIndex);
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
            // A season value outside the three known ones hides the recipe, because BuildRow turns
            // down whatever is not allowed here.
            return false;
    }
}

bool AnyChildAlive() { return gOstrakScene && gOstrakScene->IsAnyChildAlive(); }

bool TaughtToCraft(Entity* character, const NameString& itemName)
{
    // The answer comes back inside the query, so the event must be handled before Send returns. If
    // nobody answers, Taught keeps its initial value.
    OstrakTaughtToCraftInfo query;
    query.ItemName = itemName;
    Send(character, OSTRAK_EVENT_ISTAUGHTTOCRAFTCRAFTING, &query);
    return query.Taught;
}
}  // namespace

// Both lookups are replaceable function pointers, and the code below tests them before calling. A
// null IsTagCarried counts as a tag nobody carries, a null CountShelterObjects as zero objects.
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

OstrakUIPanelCrafting::~OstrakUIPanelCrafting() { DestroyPresenter(); }

// The presenter was given the store by pointer, so it is deleted first. Both pointers are cleared
// because this runs again on a rebuild, on closing and in the destructor, where a second delete of
// the same object would corrupt the heap.
void OstrakUIPanelCrafting::DestroyPresenter()
{
    delete Presenter;
    Presenter = nullptr;
    delete RecipeStore;
    RecipeStore = nullptr;
}

// The slots' presenter goes before the base starts closing. A select event that still arrives
// during the close finds Presenter null, and OnRecipeSelected then just drops the selection.
void OstrakUIPanelCrafting::BeginClose(void* argument)
{
    DestroyPresenter();
    OstrakUIPanel::BeginClose(argument);
}


void OstrakUIPanelCrafting::Init(OstrakPanelScreen* owner, UIElement* root)
{
    OstrakUIPanel::Init(owner, root);
    SetBackHandler(static_cast<Handler>(&OstrakUIPanelCrafting::Exit));
    // Without a root the element pointers stay empty; the other methods test what Get() returns
    // before using it.
    if (!root)
        return;
    root->BindButtonHandler("BUTTON_EXIT", this, &OnExitButton, UIEVENT_CLICK, 0, true);
    CraftButton = SafePointer<UIElement>(
        root->BindButtonHandler("BUTTON_CRAFT", this, &OnCraftButton, UIEVENT_CLICK, 0, true));
    IncreaseButton = SafePointer<UIElement>(
        root->BindButtonHandler("BUTTON_INCREASECOUNT", this, &OnIncreaseButton, UIEVENT_CLICK, 0, true));
    DecreaseButton = SafePointer<UIElement>(
        root->BindButtonHandler("BUTTON_DECREASECOUNT", this, &OnDecreaseButton, UIEVENT_CLICK, 0, true));
    TeachButton =
        SafePointer<UIElement>(root->BindButtonHandler("BUTTON_TEACH", this, &OnTeachButton, UIEVENT_CLICK, 0, true));
    MoveButton =
        SafePointer<UIElement>(root->BindButtonHandler("BUTTON_MOVE", this, &OnMoveButton, UIEVENT_CLICK, 0, true));
    BindGamepadButton(1, root->FindElementByName("BUTTON_EXIT"));
    BindGamepadButton(0, CraftButton.Get());
    BindGamepadButton(22, TeachButton.Get());
    UIElement* list = root->FindElementByName("CRAFTED_ITEM_LIST");
    CraftedList = SafePointer<UIElement>(list);
    if (list && list->IsUIScrollPane())
        AddWheelElement(list);
    // The ingredient cell's template is taken out: cells are made from its
    // recipe, in a grid as wide as the parent's recipe.
    UIElement* parent = root->FindElementByName("INGREDIENTS_PARENT");
    BR_ASSERT_INFO(parent, "IngredientsParent");
    IngredientsParent = SafePointer<UIElement>(parent);
    UIElement* cell = parent ? parent->FindElementByName("INGREDIENT") : nullptr;
    BR_ASSERT_INFO(!parent || cell, "ingredientSlot");
    // Read while the cell still exists, because the cell is released at the end of this block of
    // work. A null recipe here means AddIngredientCell makes no cells at all.
    IngredientRecipe = cell ? cell->GetRecipe() : nullptr;
    if (IngredientRecipe)
    {
        CellWidth = static_cast<uint32_t>(IngredientRecipe->Size.x);
        CellHeight = static_cast<uint32_t>(IngredientRecipe->Size.y);
        const UIElementRecipe* parentRecipe = parent->GetRecipe();
        // A parent 400 wide with cells 100 wide gives 4 columns. Zero, from a cell without width
        // or a parent without a recipe, makes AddIngredientCell put all cells in one row. The
        // columns are counted before the phone layout widens the cells, so that layout keeps 4
        // columns and spaces them 150 apart.
        IngredientColumns =
            CellWidth && parentRecipe ? static_cast<uint32_t>(parentRecipe->Size.x / static_cast<float>(CellWidth)) : 0;
        if (gOstrakGameDelegate.IsPhoneLayout())
            CellWidth = static_cast<uint32_t>(static_cast<float>(CellWidth) * 1.5f);
    }
    if (cell)
    {
        // The cell leaves its parent before its reference is dropped, and must not be used after
        // that.
        parent->RemoveChild(cell);
        cell->Release();
    }
    Skill = SafePointer<UIElement>(root->FindElementByName("SKILL"));
    Quantity = SafePointer<UIElement>(root->FindElementByName("QUANTITY"));
}

bool OstrakUIPanelCrafting::OnBackPressed()
{
    // Back takes the same way out as BUTTON_EXIT, so the workshop hears of the cancel in both
    // cases.
    Exit(nullptr);
    return true;
}

void OstrakUIPanelCrafting::Open(OstrakUIPanelParams* params)
{
    OstrakUIPanel::Open(params);
    // The static_cast below checks nothing by itself, so the class name is compared first. With
    // null or other parameters only the base's opening takes place.
    if (!params || std::strcmp(params->GetClassName(), "OstrakCraftingPanelParams") != 0)
        return;
    const OstrakCraftingPanelParams& open = static_cast<const OstrakCraftingPanelParams&>(*params);
    IngredientStore = SafePointer<OstrakInventoryContainer>(open.SourceContainer);
    Workshop = SafePointer<Entity>(open.Device);
    Crafter = SafePointer<Entity>(open.Operator);
    // SelectRow writes this only when a grown-up crafter and a living child are both there.
    // Without the reset, a value from an earlier opening could survive into this one.
    TeachAvailable = false;
    OstrakGameEntity* crafter = AsGameEntity(open.Operator);
    if (UIElement* teach = TeachButton.Get())
        teach->SetVisible(!crafter || (!crafter->HasTag(KidTag()) && AnyChildAlive()), true, true);
    SetEnabled(CraftButton.Get(), false);
    SetEnabled(TeachButton.Get(), false);
    UIElement* root = GetRoot();
    if (crafter && root)
    {
        OstrakPersonalInfo info;
        crafter->GetHost().SendEvent(OSTRAK_EVENT_GETPERSONALINFO_SIMPLE, &info, true);
        ShowPortrait(root->FindElementByName("CharacterPortrait"), info.PortraitTextureName,
                     info.PortraitTextureTileData);
    }
    // The workshop's name: the item placed in the shelter as this workshop.
    const char* workshopTemplate = open.Device ? open.Device->GetTemplateFullName(false) : nullptr;
    if (workshopTemplate && *workshopTemplate)
        if (const OstrakItemElementConfig* station = gOstrakItemConfig.GetShelterItemConfigWithName(workshopTemplate))
            ShowWide(root, "CRAFTER_NAME", ItemLabel(*station));
    OstrakCrafterProperties properties;
    Send(open.Device, OSTRAK_EVENT_GETCRAFTERPROPERTIES, &properties);
    if (UIElement* move = MoveButton.Get())
        move->SetVisible(properties.ItemMovingEnabled, true, true);
    if (root && !properties.UIPreset.IsEmpty())
        root->ApplyRecipePreset(properties.UIPreset.GetText(), true, 0, 0, false, false, 0.0f);
    // Rows keep pointers to these recipes, not copies, so the recipes must outlive the rows. The
    // crafter and the ingredient container must be stored by now, as BuildRow is given both.
    BuildRecipeList(open.Recipes);
    // Another dweller works here: the camera goes over to them.
    OstrakDwellerSelection* selection = gOstrakGameDelegate.GetFocusData();
    OstrakGameEntity* selected = selection ? selection->GetSelected() : nullptr;
    if (open.Operator && selected && selected != open.Operator)
    {
        gOstrakShelterCameraController.FocusOnPoint(open.Operator->GetGlobalPosition(), 1.0f);
        FadeInAfterCameraMove(root);
    }
    if (root)
        if (UIElement* exit = root->FindElementByName("BUTTON_EXIT"))
            exit->ApplyRecipePreset("ENABLED", true, 0, 0, false, false, 0.0f);
}

// Returns false at the first rule that hides the recipe; the row may be half filled by then and
// must be thrown away. On true, Count is the smallest of the ingredient, shelter and at-once
// limits, in items and not in runs. A Count of 0 is a valid result: the recipe is shown but cannot
// be ordered.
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
    // A child sees the recipes meant for children, plus teachable items it was already taught.
    // Everyone else, a missing crafter included, sees the recipes not reserved for children.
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
        // With nothing to use up, the bound stays UNBOUNDED unless the shelter cap or the at-once
        // limit below lowers it.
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
            // An ingredient missing from the item table neither limits nor hides the recipe.
            // IngredientText and UpdateDetails leave it out in the same way.
            const OstrakItemElementConfig* used = gOstrakItemConfig.GetEntryByName(ingredient.Item);
            if (!used)
                continue;
            uint32_t made = 0;
            if (!used->ShelterItemName.IsEmpty())
            {
                // For an ingredient that is a shelter object, the number of such objects is the
                // bound as it stands; the units per run play no part.
                const int objects = CountShelterObjects ? CountShelterObjects(used->ShelterItemName) : 0;
                made = objects > 0 ? static_cast<uint32_t>(objects) : 0u;
            }
            else
            {
                // The cost of a run is rounded up to whole units before the runs are counted. With
                // a count of 3, a multiplier of 0.5, 7 units in the container and 2 items per run:
                // the need is 2, which allows 3 runs, so 6 items can be made.
                const float need = std::ceil(ingredient.Count * cost.CostMultiplier);
                // An ingredient of no units per run does not limit the runs.
                if (!(need > 0.0f))
                    continue;
                const int have = store ? store->GetItemCount(ingredient.Item) : 0;
                const float runs = have > 0 ? std::floor(static_cast<float>(have) / need) : 0.0f;
                const float total = static_cast<float>(perRun) * runs;
                // Converting a float too large for 32 bits is undefined, so such totals are capped
                // first. The cap is one below UNBOUNDED, which keeps a huge but counted amount
                // apart from no limit at all.
                made = total >= 4294967295.0f ? OstrakCraftingRecipeRow::UNBOUNDED - 1 : static_cast<uint32_t>(total);
            }
            // One RequiredToShow ingredient that allows no item hides the whole recipe. Other
            // missing ingredients only bring the bound down to 0, leaving the recipe visible with
            // crafting disabled.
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
        // A negative cap means no cap. With a cap of 3, two finished objects and one half-built
        // one, nothing is left, so Count becomes 0 and the recipe is shown but cannot be ordered.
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
    // A limit of 0 stands for no limit and must not reach the comparison, where it would make each
    // such recipe impossible to order.
    if (recipe.CraftingAtOnceLimit != 0 && recipe.CraftingAtOnceLimit < bound)
        bound = recipe.CraftingAtOnceLimit;
    row.Count = bound;
    return true;
}

void OstrakUIPanelCrafting::BuildRecipeList(const DynArray<const OstrakItemElementCraftingRecipe*>& recipes)
{
    UIElement* list = CraftedList.Get();
    if (!list)
        return;
    // Presenter, slots, rows and store are all replaced together, because SortRecipeRows matches
    // them by index. The old presenter goes before the slots it worked with are deleted.
    DestroyPresenter();
    if (UIElement* layout = list->FindElementByName("LAYOUT"))
        layout->DeleteChildren();
    Rows.Reset();
    SelectedIndex = -1;
    RecipeStore = new OstrakInventoryContainer();
    for (const OstrakItemElementCraftingRecipe* recipe : recipes)
    {
        OstrakCraftingRecipeRow row;
        if (!recipe || !BuildRow(*recipe, Crafter.Get(), IngredientStore.Get(), row))
            continue;
        // Two recipes of one item are two entries of the store, so two slots.
        const int units = row.Count != 0 ? 1 : 0;
        const int element = recipes.Size() >= 2 ? RecipeStore->AppendElement(row.ItemName, units)
                                                : RecipeStore->AddItems(row.ItemName, units);
        // A recipe the store did not take gets no row either. This keeps row i and store element i
        // the same recipe, which SortRecipeRows relies on.
        if (element < 0)
            continue;
        Rows.Add(row);
    }
    UIElement* itemsLayout = list->FindElementByName("ITEMS_LAYOUT");
    if (itemsLayout && itemsLayout->IsUILayout())
    {
        Presenter = new OstrakUIItemsPresenter(itemsLayout);
        Presenter->SetContainer(RecipeStore);
        // The slots only choose a recipe: nothing moves on a tap or a drag.
        Presenter->TransferOnTap = false;
        Presenter->DragEnabled = false;
        Presenter->AddSlotHandler(this, &OnRecipeSelected, 0, UIEVENT_ONSELECT);
        Presenter->AddSlotHandler(this, &OnRecipeUnselected, 0, UIEVENT_ONUNSELECT);
        Presenter->Refresh(false);
    }
    // Needs the slots as Refresh left them. Without a presenter it leaves Rows empty, so the
    // selection below ends up as none.
    SortRecipeRows();
    if (list->IsUIScrollPane())
        static_cast<UIScrollPane*>(list)->UpdateTotalSize();
    if (Presenter)
    {
        Presenter->SelectFirst();
        // Called directly, so the details are filled even if SelectFirst raises no select event.
        // Running twice for the same index does no harm, as SelectRow sets everything afresh.
        SelectRow(Presenter->GetSelectedIndex());
    }
    else
        SelectRow(-1);
}

void OstrakUIPanelCrafting::SortRecipeRows()
{
    // Rows is refilled from this copy in slot order. If the store holds axe, soup and knife and
    // the slots show axe, knife and soup, the rows are taken in the order 0, 2, 1. From then on
    // the presenter's selected index can be used on Rows directly.
    DynArray<OstrakCraftingRecipeRow> remaining = Rows;
    Rows.Reset();
    if (!Presenter || !RecipeStore)
        return;
    // Each store element is the row of the same index; the slots show them
    // grouped by category, and the rows follow the slots.
    DynArray<bool> taken;
    for (int i = 0; i < remaining.Size(); ++i)
        taken.Add(false);
    // Item names of the slots so far (DynArray moves its elements as raw
    // bytes, which std::string does not survive).
    std::vector<std::string> names;
    for (int32_t g = 0; g < Presenter->GetGroupCount(); ++g)
    {
        OstrakUIItemsPresenterHelper* group = Presenter->GetGroup(g);
        for (int32_t b = 0; b < group->GetButtonCount(); ++b)
        {
            UIElement* button = group->GetButton(b);
            OstrakUIItemSlotEntry* entry = OstrakUIItemSlotEntry::FromButton(button);
            BR_ASSERT_INFO(entry, "info");
            if (!entry || RecipeStore->GetElementCount() == 0)
                continue;
            // The entry points into the store's element array, so the distance from the first
            // element is the index. This holds while the store is not changed after Refresh; the
            // empty store is ruled out above because it has no first element to point at.
            const int index = static_cast<int>(entry->Element - &RecipeStore->GetElement(0));
            BR_ASSERT_INFO(index >= 0 && index < remaining.Size(), "idx >= 0");
            // Besides a bad index, this skips a second slot that shows an element already handled,
            // so no row is added twice.
            if (index < 0 || index >= remaining.Size() || taken[index])
                continue;
            taken[index] = true;
            Rows.Add(remaining[index]);
            // The second recipe of an item is "SLOT_<item>#2", and so on.
            std::string name = std::string("SLOT_") + remaining[index].ItemName.GetTextSafe();
            int same = 0;
            for (const std::string& earlier : names)
                if (earlier == remaining[index].ItemName.GetTextSafe())
                    ++same;
            // Added after the counting, so a slot does not count itself: the first one of an item
            // finds 0 earlier names and keeps the plain name.
            names.push_back(remaining[index].ItemName.GetTextSafe());
            if (same > 0)
                name += "#" + std::to_string(same + 1);
            if (button)
            {
                button->SetName(name.c_str());
                // A recipe only another dweller can make cannot be chosen.
                if (!remaining[index].CrafterAllowed)
                    button->SetEnable(false, true);
            }
        }
    }
    BR_ASSERT_INFO(Rows.Size() == remaining.Size(), "itemsAdded == ListHelper.Size()");
}

// Makes a row the current one; an index out of range becomes -1, meaning no selection. The
// buttons, counts and details are then set from that row, so this must run after Rows has been
// rebuilt or sorted.
void OstrakUIPanelCrafting::SelectRow(int32_t index)
{
    SelectedIndex = index >= 0 && index < Rows.Size() ? index : -1;
    // The presenter is told only when it differs. When the call comes from OnRecipeSelected, the
    // index is the presenter's own, so the selection is not applied again from inside its own
    // event.
    if (Presenter && SelectedIndex >= 0 && Presenter->GetSelectedIndex() != SelectedIndex)
    {
        Presenter->SetSelectedIndex(SelectedIndex);
        Presenter->ApplySelection();
    }
    if (SelectedIndex < 0)
    {
        SetEnabled(CraftButton.Get(), false);
        // With Count and MaxCount both 1, SetCount leaves the increase button disabled.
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
    // SetCount reads both Step and MaxCount to enable the two count buttons, so both must hold the
    // new row's values by now.
    SetCount(Step);
    UpdateOwnedCount();
    // A grown-up may teach a living child what the child was not taught yet.
    OstrakGameEntity* crafter = AsGameEntity(Crafter.Get());
    OstrakGameEntity* kid = gOstrakScene ? gOstrakScene->GetFirstLivingKid() : nullptr;
    if (crafter && !crafter->HasTag(KidTag()) && kid && TeachButton.Get())
    {
        const OstrakItemElementConfig& item = gOstrakItemConfig.Entries[row.ItemIndex];
        // Teaching asks for three things: an order that could be placed now, an item a child can
        // be taught, and the first living child not knowing it yet. The result is kept because the
        // count buttons switch the teach button off and on later.
        TeachAvailable = craftable && item.ChildCanBeTaught && !TaughtToCraft(kid, row.ItemName);
        SetEnabled(TeachButton.Get(), TeachAvailable);
    }
    UpdateDetails();
}

// Gives the next count, or the same one when no move is possible. With a step of 2 and a maximum
// of 6, going up runs 2, 4, 6 and stays there; going down stops at 2. Testing the step against the
// count first keeps the unsigned subtraction from reaching zero or wrapping around.
uint32_t OstrakUIPanelCrafting::SteppedCount(uint32_t count, uint32_t step, uint32_t maxCount, bool up)
{
    if (up)
        return count >= maxCount ? count : count + step;
    return step >= count ? count : count - step;
}

// Takes the count as given, without clamping it; the callers choose a fitting value. The decrease
// button is enabled while more than one step is set and the increase button below MaxCount, the
// same tests SteppedCount makes.
void OstrakUIPanelCrafting::SetCount(uint32_t count)
{
    Count = count;
    // The largest 32-bit value has 10 digits, so it fits with its closing zero.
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
    // An unchanged count skips the redraw, which would delete and remake the ingredient cells.
    if (next == Count)
        return;
    SetCount(next);
    UpdateDetails();
    // Teaching is a single run.
    if (TeachAvailable && Step < Count)
        SetEnabled(TeachButton.Get(), false);
}

void OstrakUIPanelCrafting::OnDecreaseCount()
{
    const uint32_t next = SteppedCount(Count, Step, MaxCount, false);
    if (next == Count)
        return;
    SetCount(next);
    UpdateDetails();
    // Back at a single run, so teaching is possible again if SelectRow had found it available for
    // this row.
    if (TeachAvailable && Count == Step)
        SetEnabled(TeachButton.Get(), true);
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
        // The list shows whole units of the runs asked for, rounded down: an
        // order that is not a whole number of runs shows what the whole runs
        // take, as the cells' counts do (the payment rounds up instead).
        const float perOrder = std::ceil(ingredient.Count * cost.CostMultiplier) * static_cast<float>(count);
        // For 2 units per run, 2 items per run and an order of 6 items this gives 2 * 6 / 2 = 6,
        // shown as " x6". A run size of 0 gives 0 instead of a division by zero, and amounts of 0
        // or 1 show the name alone.
        const uint32_t amount = perRun ? static_cast<uint32_t>(perOrder / static_cast<float>(perRun)) : 0u;
        if (amount > 1)
            list += Widened((" x" + std::to_string(amount)).c_str());
    }
    return list;
}

// Has three forms. A random time gives the unknown text; a recipe with a waiting time gives
// crafting and waiting time side by side, neither multiplied by the count; the others give the
// time for the whole count.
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
    // At 0.5 hours and a count of 3 this prints "1.5 " followed by the word for hours.
    std::snprintf(number, sizeof(number), "%.1f ", double(recipe.CraftTimeInHours * static_cast<float>(count)));
    return Widened(number) + hour;
}

// Redraws what depends on the selected row and on Count, so callers set both first. The ingredient
// cells are deleted and made anew each time, because their numbers belong to the count they were
// made for.
void OstrakUIPanelCrafting::UpdateDetails()
{
    const NameString name("SelectedItemName");
    const NameString description("SelectedItemDescription");
    const NameString ingredients("CraftingScreen_SelectedItemIngredients");
    const NameString time("CraftingScreen_SelectedItemTime");
    const NameString crafterClass("CraftingScreen_SelectedItemCrafterClass");
    UIElement* root = GetRoot();
    gUIProperties.SetTextNamed("CraftingScreen_SelectedIngredientName", "");
    if (UIElement* cells = IngredientsParent.Get())
        cells->DeleteChildren();
    // The index is tested first, since -1 must not be used on Rows.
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
    if (UIElement* info = root ? root->FindElementByName("ITEM_INFO") : nullptr)
        ShowIcon(info->FindElementByName("ICON"), item);
    // The element of this name can be a plain container instead of a text. The container is hidden
    // for a recipe without ingredients, while a text gets the list from ShowWide further down.
    if (root)
        if (UIElement* shown = root->FindElementByName("INGREDIENTS"))
            if (!shown->IsUITextBase())
                shown->SetVisible(recipe.Ingredients.Size() > 0, true, true);
    // One cell per known ingredient, at its place in the recipe's list.
    for (int32_t i = 0; i < recipe.Ingredients.Size(); ++i)
        if (gOstrakItemConfig.GetEntryByName(recipe.Ingredients[i].Item))
            AddIngredientCell(recipe.Ingredients[i], static_cast<uint32_t>(i), perRun, cost);
    if (UIElement* skill = Skill.Get())
        skill->SetVisible(false, true, true);
    // A shelter object is made one at a time: the shoulder buttons do not
    // change its count.
    const bool shelterObject = !item.ShelterItemName.IsEmpty();
    if (UIElement* quantity = Quantity.Get())
    {
        quantity->ApplyRecipePreset(shelterObject ? "ONE_ITEM" : "MORE_ITEMS", true, 0, 0, false, false, 0.0f);
        if (shelterObject)
            ShowReplaced(quantity->FindElementByName("ONE_ITEM"), "ItemName", ItemLabel(item));
    }
    // If the at-once limit equals one run's yield, the starting count is already the highest: with
    // a limit of 2 and a step of 2 there is nothing to step to. Both count buttons are then
    // hidden.
    const bool fixedCount = recipe.CraftingAtOnceLimit != 0 && recipe.CraftingAtOnceLimit == Step;
    for (UIElement* button : {IncreaseButton.Get(), DecreaseButton.Get()})
        if (button)
            button->SetVisible(!fixedCount, true, true);
    const bool shoulders = !fixedCount && !shelterObject;
    // Bound anew at each redraw, because whether the count may change depends on the selected row.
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

// Leaving without an order also stops the crafter's current action, which the refusal path in
// Order does not do.
void OstrakUIPanelCrafting::Exit(void*)
{
    CancelAtWorkshop();
    Send(Crafter.Get(), OSTRAK_EVENT_STOPCURRENTACTION, nullptr);
    BeginClose(nullptr);
    FocusSelectedDweller(Crafter.Get());
}

void OstrakUIPanelCrafting::AddIngredientCell(const OstrakEquipmentItemEntryCraftingIngredient& ingredient,
                                              uint32_t index, uint32_t perRun, const OstrakCostMultiplierQuery& cost)
{
    UIElement* parent = IngredientsParent.Get();
    const OstrakItemElementConfig* used = gOstrakItemConfig.GetEntryByName(ingredient.Item);
    // The cell is made from the parent's sub-recipe, as Init took the template cell itself out of
    // the panel. If the parent, the recipe or the item is missing, nothing is added.
    UIElement* cell = parent && IngredientRecipe && used ? parent->CreateElementFromSubRecipe("INGREDIENT") : nullptr;
    if (!cell)
        return;
    ShowIcon(cell->FindElementByName("ICON"), *used);
    // What the whole runs of the order take: an order that is not a whole
    // number of runs counts its whole runs only (rounded down).
    const float need = std::ceil(ingredient.Count * cost.CostMultiplier) *
                       static_cast<float>(perRun ? Count / perRun : 0u);
    const OstrakInventoryContainer* store = IngredientStore.Get();
    // Counted the way BuildRow counts: objects standing in the shelter for an ingredient that is
    // one, units in the ingredient container otherwise.
    int have = 0;
    if (!used->ShelterItemName.IsEmpty())
        have = CountShelterObjects ? CountShelterObjects(used->ShelterItemName) : 0;
    else if (store)
        have = store->GetItemCount(ingredient.Item);
    // Without an ingredient container no cell is marked as short, not even one for a shelter
    // object.
    if (store && need > static_cast<float>(have))
        cell->ApplyRecipePreset("LOW", true, 0, 0, false, false, 0.0f);
    // With 4 columns, index 5 falls in column 1 of row 1. For cells of 100 by 80 the position is
    // then 150, 120: the middle of the cell's place in the grid, hence the added halves.
    const uint32_t column = IngredientColumns ? index % IngredientColumns : index;
    const uint32_t row = IngredientColumns ? index / IngredientColumns : 0u;
    cell->SetPositionXYZ(static_cast<float>(CellWidth * column + CellWidth / 2),
                         static_cast<float>(row * CellHeight + CellHeight / 2), 0.0f);
    parent->AddChild(cell);
    // Made after the panel was shown: shown with it.
    cell->SetVisible(true, true, true);
    char count[32];
    // Shows needed and owned amounts, such as "4/7". The small subtraction keeps a tiny float
    // excess from being rounded up to a further unit: 4.0002 still shows 4.
    std::snprintf(count, sizeof(count), "%u/%d", static_cast<uint32_t>(std::ceil(need - 0.0005f)), have);
    ShowWide(cell, "COUNT", Widened(count));
    if (cell->IsUIButton())
        cell->AddEventListener(this, &OnIngredientClicked, UIEVENT_ACTION,
                               static_cast<uint64_t>(gOstrakItemConfig.GetEntryIndexByName(ingredient.Item)),
                               UIEVENTFLAG_ONENABLE);
}

void OstrakUIPanelCrafting::UpdateOwnedCount()
{
    UIElement* root = GetRoot();
    UIElement* description = root ? root->FindElementByName("DESCRIPTION") : nullptr;
    // Tested before Rows is indexed below, since -1 stands for no selection.
    if (SelectedIndex < 0 || !description || !description->IsUITextBase())
        return;
    const OstrakItemElementConfig& item = gOstrakItemConfig.Entries[Rows[SelectedIndex].ItemIndex];
    int owned = 0;
    // Items with a mode up to 2 are counted in the ingredient container. The others are counted as
    // objects in the shelter, or shown as 0 if they have no shelter object name.
    if (item.DeploymentMode <= 2)
    {
        if (const OstrakInventoryContainer* store = IngredientStore.Get())
            owned = store->GetItemCount(item.Name);
    }
    else if (!item.ShelterItemName.IsEmpty() && CountShelterObjects)
        owned = CountShelterObjects(item.ShelterItemName);
    char text[24];
    std::snprintf(text, sizeof(text), " %d", owned);
    ShowReplaced(description, "Count", Widened(text));
}

void OstrakUIPanelCrafting::Order(uint32_t count, bool teach)
{
    // The index comes first in the chain because the later tests read Rows with it. The workshop,
    // crafter and container are held by safe pointers and may have gone since the panel was
    // opened, so they are tested again here.
    const bool valid = SelectedIndex >= 0 && Rows[SelectedIndex].Count != 0 && Rows[SelectedIndex].CrafterAllowed &&
                       Workshop.Get() && IngredientStore.Get() && Crafter.Get() && count != 0;
    if (valid)
    {
        const OstrakCraftingRecipeRow& row = Rows[SelectedIndex];
        OstrakCraftRequest request;
        request.Device = Workshop;
        request.ItemIndex = static_cast<uint32_t>(row.ItemIndex);
        request.CraftCount = count;
        request.SourceContainer = IngredientStore.Get();
        request.Recipe = row.Recipe;
        request.Operator = Crafter.Get();
        request.Teaching = teach;
        GameConsole::Print(1, 0, "Crafting panel: %s orders %u x %s%s", Crafter.Get()->GetName().GetTextSafe(), count,
                           row.ItemName.GetTextSafe(), teach ? ", taught to a child" : "");
        // The request lives on the stack and is read again right after this call, so a receiver
        // must copy what it wants to keep.
        Send(Workshop.Get(), OSTRAK_EVENT_CRAFT, &request);
        // The camera returns to the selected dweller only if the workshop did not start the work;
        // otherwise it stays with the crafter.
        if (!request.Started)
            FocusSelectedDweller(Crafter.Get());
        BeginClose(nullptr);
        return;
    }
    // An order that cannot be placed ends as a cancel at the workshop, and the panel closes in
    // this case too.
    CancelAtWorkshop();
    FocusSelectedDweller(Crafter.Get());
    BeginClose(nullptr);
}

void OstrakUIPanelCrafting::OnCraft() { Order(Count, false); }

// Orders exactly one run, whatever count is on display.
void OstrakUIPanelCrafting::OnTeach() { Order(Step, true); }

void OstrakUIPanelCrafting::OnMove()
{
    // A craft request serves here as the carrier for the workshop and its operator. It is filled
    // before the close begins and handed to those input controllers that are game input
    // controllers; the cast skips the rest. No cancel event is sent on this path.
    OstrakCraftRequest request;
    request.Device = Workshop;
    request.Operator = Crafter.Get();
    request.ItemIndex = 0;
    request.CraftCount = 1;
    BeginClose(nullptr);
    for (OstrakInputController* controller : gOstrakGameDelegate.GetInputControllers())
        if (OstrakGameInputController* game = dynamic_cast<OstrakGameInputController*>(controller))
            game->EnterMoveItemMode(request);
}

void OstrakUIPanelCrafting::OnCraftButton(SafePointerRoot* panel, const UIEvent&)
{
    // The pointer is the panel that Init passed when binding the button, which is what makes the
    // static_cast valid here and in the handlers below.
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

void OstrakUIPanelCrafting::OnTeachButton(SafePointerRoot* panel, const UIEvent&)
{
    if (panel)
        static_cast<OstrakUIPanelCrafting*>(panel)->OnTeach();
}

void OstrakUIPanelCrafting::OnMoveButton(SafePointerRoot* panel, const UIEvent&)
{
    if (panel)
        static_cast<OstrakUIPanelCrafting*>(panel)->OnMove();
}

void OstrakUIPanelCrafting::OnRecipeSelected(SafePointerRoot* panel, const UIEvent& event)
{
    OstrakUIPanelCrafting* self = static_cast<OstrakUIPanelCrafting*>(panel);
    if (!self)
        return;
    // With no target or no presenter left, the selection is dropped without a redraw. An order
    // placed after that fails the index test in Order and ends as a cancel.
    if (!event.Target || !self->Presenter)
    {
        self->SelectedIndex = -1;
        return;
    }
    self->SelectRow(self->Presenter->GetSelectedIndex());
}

// Does nothing, so the last chosen row stays current until another one is selected.
void OstrakUIPanelCrafting::OnRecipeUnselected(SafePointerRoot*, const UIEvent&) {}

void OstrakUIPanelCrafting::OnIngredientClicked(SafePointerRoot*, const UIEvent& event)
{
    // The user value is the item's table index that AddIngredientCell registered with the
    // listener. It is checked against the table before use, so an index of -1 for an unknown item
    // is ignored.
    const int32_t index = static_cast<int32_t>(event.UserValue);
    if (index < 0 || index >= gOstrakItemConfig.Entries.Size())
        return;
    const OstrakItemElementConfig& item = gOstrakItemConfig.Entries[index];
    gUIProperties.SetWideText(NameString("CraftingScreen_SelectedIngredientName"), ItemLabel(item).c_str());
}
