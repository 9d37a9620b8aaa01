/*
 * Turns an order from the crafting panel into goods or into a construction elsewhere. An idle
 * device opens the panel, and the panel's choice comes back through Craft, which either moves the
 * ingredients into BlockedItems and starts work here or hands them to a construction site. The
 * inherited ticks then call CompleteCrafting, which makes one item per operator phase, or the
 * whole order after a device phase. Products wait in CraftedItems or go straight into the global
 * inventory. A list shared by the devices mirrors the waiting units, one entry per unit, and must
 * change whenever CraftedItems does.
 */
#include "Ostrak/Components/OstrakCraftingComponent.h"

#include <cmath>
#include <string>

#include "Core/GameConsole.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RTTIPropertyObjects.h"
#include "Core/RandomSeed.h"
#include "Core/SafePointer.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Ostrak/Components/OstrakShelterDefenceComponent.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Data/OstrakWinterConfig.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakAchievementProfileData.h"
#include "Ostrak/Flow/OstrakAchievementTracker.h"
#include "Ostrak/Flow/OstrakDateTime.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameStates.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/QVOstrakGamerProfile.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Tasks/MovementRequest.h"
#include "Ostrak/UI/OstrakGameInputController.h"
#include "Ostrak/UI/OstrakPanelScreen.h"

namespace
{
// Stands for one single unit, so three meals in a device are three equal entries. The safe pointer
// lets an entry outlive its device: it then reads null and is dropped by the next removal.
struct CrafterConsumable
{
    NameString Item;
    SafePointer<OstrakItemEntity> Crafter;
};

DynArray<CrafterConsumable>& CrafterConsumables()
{
    // Created at the first call, so it does not depend on the order in which static objects of
    // different source files are set up. One list serves all devices.
    static DynArray<CrafterConsumable> list;
    return list;
}

// No length is handed over with this array, so the closing nullptr has to mark its end.
const char* const SeasonNames[] = {"NEVER", "WINTER", "SUMMER", nullptr};

OstrakGameEntity* AsGameEntity(Entity* entity) { return dynamic_cast<OstrakGameEntity*>(entity); }

OstrakItemEntity* AsItemEntity(Entity* entity) { return dynamic_cast<OstrakItemEntity*>(entity); }

// Null for an index outside the table, without the assertion of GetCraftedItem. That suits indices
// that come in with a request.
const OstrakItemElementConfig* ItemAt(uint32_t index)
{
    return index < static_cast<uint32_t>(gOstrakItemConfig.Entries.Size())
               ? &gOstrakItemConfig.Entries[static_cast<int>(index)]
               : nullptr;
}

// A dweller ate a warm meal from a device: remembered in the logged-in
// profile; the achievement once every dweller of the scene had one.
void RememberWarmMeal(OstrakItemEntity* eater)
{
    GameConsole::Print(1, 0, "Eat host %s ", eater->GetName().GetTextSafe());
    QVOstrakGamerProfile* profile = gOstrakGameDelegate.GetLoggedInProfile();
    OstrakAchievementProfileData* data = profile ? &profile->GetAchievementData() : nullptr;
    // A name is added only once, so the size counts different dwellers. Without a logged-in
    // profile nothing is remembered, and the achievement test below runs only when a new name has
    // been added.
    if (!data || data->DwellersWarmMeal.Contains(eater->GetName()))
        return;
    GameConsole::Print(1, 0, "New dweller eat host %s ", eater->GetName().GetTextSafe());
    data->DwellersWarmMeal.Add(eater->GetName());
    if (gOstrakScene && data->DwellersWarmMeal.Size() == gOstrakScene->GetDwellerCount())
        gOstrakAchievementTracker.UnlockAchievement("WARM_MEAL_FOR_ALL_DWELLERS");
}

const NameString& AdultCraftingTag()
{
    static const NameString tag("AdultCrafting");
    return tag;
}
}  // namespace

// One flag for all devices. CancelCrafting raises it just while it takes the adult tag off, so
// code that runs from that tag change can tell a cancellation from a completion.
bool OstrakCraftingComponent::CancelledCountPending = false;

// ---------------------------------------------------------------------------
// Registration

RTTIPropertyManager* OstrakCraftingComponentConfig::GetPropertyManager() const { return BuildPropertyManager(); }
RTTI_IMPLEMENT_BUILDER(OstrakCraftingComponentConfig, OstrakCraftingBaseComponentConfig::BuildPropertyManager(),
                       "OstrakCraftingBaseComponentConfig", "A device that crafts items from recipes",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "OstrakCraftingBaseComponentConfig",
                            &RTTIRegistration::CreateForFactory<OstrakCraftingComponentConfig>),
                        manager->CreateFunction = &RTTIRegistration::Create<OstrakCraftingComponentConfig>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakCraftingComponentConfig>,
                        manager->SetClassVersion(2)))

void OstrakCraftingComponentConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakCraftingComponentConfig C;
    m->AddBoolProperty("Triggerable", &C::Triggerable, 0, nullptr, "Passed to the script's SetupCrafter");
    m->AddBoolProperty("BlockedByRemoteCrafting", &C::BlockedByRemoteCrafting, 0, nullptr,
                       "Not usable while one of its constructions is built");
    m->AddBoolProperty("BlockedByStoredItems", &C::BlockedByStoredItems, 0, nullptr,
                       "Not usable while crafted items wait in it");
    m->AddBoolProperty("ItemMovingEnabled", &C::ItemMovingEnabled, 0, nullptr, "The device may be moved");
    m->AddNameStringProperty("CraftingUIPreset", &C::CraftingUIPreset, 0, nullptr, "Look of the crafting panel");
    m->AddEnumProperty("Crafter Disabled Season", &C::CrafterDisabledSeason, 0,
                       const_cast<char**>(SeasonNames), "Season in which the device cannot be used");
    // Applies to the property added just before it, so it must stay directly behind the season
    // property.
    m->SetLastPropertyVersion(2);
    m->AddNameStringProperty("CraftingCompleteTag", &C::CraftingCompleteTag, 0, nullptr,
                             "Tag on the device while crafted items wait in it");
}

OstrakComponent* OstrakCraftingComponentConfig::CreateComponent() { return new OstrakCraftingComponent(this); }

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakCraftingComponent, OstrakCraftingBaseComponent,
                              "Crafts items from recipes on a device")

void OstrakCraftingComponent::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakCraftingComponent C;
    m->AddEnumProperty("ItemsToCraft", &C::ItemsToCraft, 2, nullptr, "Items of the order still to make");
    m->AddEnumProperty("TotalItemsToCraft", &C::TotalItemsToCraft, 2, nullptr, "Size of the order");
    m->AddEnumProperty("RemoteConstructionSiteCount", &C::RemoteConstructionSiteCount, 2, nullptr,
                       "Constructions started from this device and not yet finished");
    m->AddMemberProperty<RTTIPropertyEmbeddedObject<OstrakInventoryContainer>>(
        "CraftedItems", &C::CraftedItems, 2, nullptr, "Crafted items waiting to be taken");
}

OstrakCraftingComponent::OstrakCraftingComponent(OstrakCraftingComponentConfig* config)
    : OstrakCraftingBaseComponent(config)
{
    if (config)
    {
        // Decides later whether Craft leaves the device waiting after it has ordered a
        // construction, and whether it can be used or upgraded meanwhile. Without a configuration
        // the defaults of the class stand.
        RemoteCraftingBlocked = config->BlockedByRemoteCrafting;
        ItemMovingEnabledCopy = config->ItemMovingEnabled;
    }
    // Added to the events the base constructor has already listed. The questions about using,
    // taking and upgrading are answered in HandleEvent below but are listed by the base.
    for (uint32_t id : {OSTRAK_EVENT_CRAFT, OSTRAK_EVENT_REMOTECRAFTINGCOMPLETED, OSTRAK_EVENT_TAKECRAFTEDITEMS,
                        OSTRAK_EVENT_CANTAKECRAFTEDITEMS, OSTRAK_EVENT_DESTROYCRAFTEDITEMS,
                        OSTRAK_EVENT_GETCRAFTEDITEMS, OSTRAK_EVENT_GETCONSUMETIMEOFRISTCRAFTEDITEM,
                        OSTRAK_EVENT_GETNAMEOFRISTCRAFTEDITEM, OSTRAK_EVENT_GETCRAFTERPROPERTIES,
                        OSTRAK_EVENT_CAN_USE_ITEM})
        EventList.Add(id);
}

const OstrakCraftingComponentConfig* OstrakCraftingComponent::GetCraftingConfig() const
{
    // Null when the component was made without a configuration or with one of another class, so
    // callers must test it.
    return dynamic_cast<const OstrakCraftingComponentConfig*>(Config);
}

OstrakItemEntity* OstrakCraftingComponent::GetDeviceItem() const { return AsItemEntity(GetOwnerEntity()); }

// Units of an unfinished order do not count. With 3 ordered and 1 made, one unit lies in
// CraftedItems, but ItemsToCraft is 2 and the answer is no until the last item is finished.
bool OstrakCraftingComponent::ItemsWaiting() const { return CraftedItems.GetTotalItemCount() > 0 && ItemsToCraft == 0; }

void OstrakCraftingComponent::CallCount(const char* method, double value)
{
    gLua.PushFloat(static_cast<float>(value));
    CallLua(method, 1);
}

void OstrakCraftingComponent::AddDeviceTag(const NameString& tag)
{
    if (OstrakGameEntity* device = AsGameEntity(GetOwnerEntity()))
        if (!tag.IsEmpty())
            device->AddTag(tag);
}

void OstrakCraftingComponent::RemoveDeviceTag(const NameString& tag)
{
    if (OstrakGameEntity* device = AsGameEntity(GetOwnerEntity()))
        if (!tag.IsEmpty())
            device->RemoveTag(tag);
}

void OstrakCraftingComponent::SendDynamicUpdate(int32_t value)
{
    // Sends the address of a parameter, so a receiver must not keep the pointer after the send.
    // The value is 1 when a local craft starts, 2 when the device phase has finished the order and
    // 0 after items were taken.
    if (OstrakComponentHost* host = GetMyHost())
        host->SendEvent(OSTRAK_EVENT_UPDATE_DYNAMICCOMPONENT, &value, true);
}

OstrakCostMultiplierQuery OstrakCraftingComponent::AskCostMultipliers(Entity* user, const NameString& itemName)
{
    // The operator's handlers change the multipliers in this record during the send. With no
    // operator, or one that is not a game entity, the defaults come back unchanged.
    OstrakCostMultiplierQuery cost;
    cost.ItemName = itemName;
    if (OstrakGameEntity* character = AsGameEntity(user))
        character->GetHost().SendEvent(OSTRAK_EVENT_GETCOSTMULTFORCRAFTINGITEM, &cost, true);
    return cost;
}

uint32_t OstrakCraftingComponent::ItemsPerRun(const OstrakItemElementCraftingRecipe& recipe,
                                              const OstrakCostMultiplierQuery& cost)
{
    const float perRun = static_cast<float>(recipe.CraftingResultItemsCount);
    // Rounded up in the operator's favour: 3 items at a multiplier of 1.5 are 4.5 and give 5. A
    // multiplier of exactly 1 skips the rounding.
    const float d = cost.ResultMultiplier == 1.0f ? perRun : std::ceil(cost.ResultMultiplier * perRun);
    // Tested before the cast, since converting a negative float to an unsigned integer is
    // undefined.
    return d > 0.0f ? static_cast<uint32_t>(d) : 0u;
}

uint32_t OstrakCraftingComponent::IngredientUnits(const OstrakEquipmentItemEntryCraftingIngredient& ingredient,
                                                  const OstrakCostMultiplierQuery& cost, uint32_t perRun,
                                                  uint32_t craftCount)
{
    // A recipe that yields nothing a run is paid as if it yielded one,
    // rather than dividing by zero.
    if (perRun == 0)
        perRun = 1;
    // The cost of one run, rounded up first, so the multiplier is applied to a run and not to the
    // whole order.
    const float needed = std::ceil(ingredient.Count * cost.CostMultiplier);
    // craftCount is in items, not runs. A run that costs 5 and yields 2 makes an order of 3 cost 5
    // x 3 / 2 = 7.5, so 8 units. The small subtraction absorbs float error: a result of 6.0001
    // stays 6 and is not raised to 7.
    const float units = std::ceil(needed * static_cast<float>(craftCount) / static_cast<float>(perRun) - 0.0005f);
    return units > 0.0f ? static_cast<uint32_t>(units) : 0u;
}

// ---------------------------------------------------------------------------
// Lifecycle

void OstrakCraftingComponent::OnAddToHost(OstrakComponentHost* host)
{
    // The base attaches the host and collects the recipes before the script is told to set up the
    // crafter. Without a configuration the script gets false.
    OstrakCraftingBaseComponent::OnAddToHost(host);
    const OstrakCraftingComponentConfig* config = GetCraftingConfig();
    gLua.PushBool(config && config->Triggerable);
    CallLua("SetupCrafter", 1);
}

void OstrakCraftingComponent::OnRemoveFromHost(OstrakComponentHost* host)
{
    // Must come before the base call, because the device is found through the host that the base
    // call is about to detach.
    CraftedItemRegistry::RemoveCrafterConsumables(GetDeviceItem());
    OstrakCraftingBaseComponent::OnRemoveFromHost(host);
}

void OstrakCraftingComponent::OnAfterDeserialize(uint32_t flags)
{
    OstrakCraftingBaseComponent::OnAfterDeserialize(flags);
    const int units = CraftedItems.GetTotalItemCount();
    if (units > 0)
    {
        // One more is shown for an operator-only craft whose progress has reached 1, so 2 waiting
        // units are reported as 3.
        const int shown = units + ((DeviceCraftTotalTime == 0.0f && Progress >= 1.0f) ? 1 : 0);
        CallCount("OnItemCountUpdated", shown);
        // The shared list is not saved, so it is rebuilt from the loaded CraftedItems. Old entries
        // of this device go first; otherwise a second load would count its units twice.
        CraftedItemRegistry::RemoveCrafterConsumables(GetDeviceItem());
        for (int i = 0; i < CraftedItems.GetElementCount(); ++i)
        {
            const OstrakInventoryElement& element = CraftedItems.GetElement(i);
            for (int unit = 0; unit < element.GetCount(); ++unit)
                CraftedItemRegistry::AddCrafterConsumable(element.Name, GetDeviceItem());
        }
    }
    // A panel open at the save is not open any more.
    if (State == OSTRAK_CRAFTING_CHOOSINGRECIPE)
        State = OSTRAK_CRAFTING_IDLE;
}

void OstrakCraftingComponent::CollectRecipes()
{
    // Emptied first, so that collecting again does not double the recipes. If the device cannot be
    // found, the list stays empty.
    Recipes.Reset();
    const OstrakGameEntity* device = AsGameEntity(GetOwnerEntity());
    if (!device)
        return;
    for (const OstrakItemElementConfig& item : gOstrakItemConfig.Entries)
    {
        // Items deployed as an upgrade are left out of this device's recipes.
        if (item.DeploymentMode == OstrakItemElementConfig::DEPLOY_UPGRADE)
            continue;
        for (const OstrakItemElementCraftingRecipe& recipe : item.CraftingRecipes)
            if (!recipe.CrafterDevice.IsEmpty() && device->HasTag(recipe.CrafterDevice))
                Recipes.Add(&recipe);
    }
}

// ---------------------------------------------------------------------------
// Events

bool OstrakCraftingComponent::IsSeasonBlocked() const
{
    const OstrakCraftingComponentConfig* config = GetCraftingConfig();
    const uint32_t season =
        config ? config->CrafterDisabledSeason : uint32_t(OstrakCraftingComponentConfig::SEASON_NEVER);
    // The debug switch counts as winter, so it closes the winter-disabled devices and opens the
    // summer-disabled ones.
    const bool winter = gOstrakGlobalState.IsWinter || gOstrakWinterConfig.DebugWinter;
    switch (season)
    {
        case OstrakCraftingComponentConfig::SEASON_NEVER:
            return false;
        case OstrakCraftingComponentConfig::SEASON_WINTER:
            return winter;
        case OstrakCraftingComponentConfig::SEASON_SUMMER:
            return !winter;
        default:
            // A season value the code does not know blocks the device.
            return true;
    }
}

void OstrakCraftingComponent::HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result)
{
    switch (eventId)
    {
        case OSTRAK_EVENT_CRAFT:
            if (data)
                Craft(*static_cast<OstrakCraftRequest*>(data));
            break;
        case OSTRAK_EVENT_REMOTECRAFTINGCOMPLETED:
            if (data)
                OnRemoteCraftingCompleted(*static_cast<const OstrakRemoteCraftingCompleted*>(data));
            // The count goes down even when no record came with the event. The test stops a
            // completion without a counted start from taking it below zero.
            if (RemoteConstructionSiteCount > 0)
                --RemoteConstructionSiteCount;
            break;
        case OSTRAK_EVENT_TAKECRAFTEDITEMS:
            TakeCraftedItems(data ? static_cast<OstrakCraftingTake*>(data)->User : nullptr);
            break;
        case OSTRAK_EVENT_CANTAKECRAFTEDITEMS:
            if (auto* query = static_cast<OstrakCraftingCanTake*>(data))
            {
                // Goods are free to take unless they are consumed on the spot. Then the taker must
                // be an item entity able to consume the item of the device's last order.
                query->Result = true;
                const OstrakItemElementConfig* item = ItemAt(CraftedItemIndex);
                if (item && item->DeploymentMode == OstrakItemElementConfig::DEPLOY_CONSUME)
                {
                    OstrakItemEntity* taker = AsItemEntity(query->User);
                    query->Result = taker && taker->CanConsumedItem(item->Name, true);
                }
            }
            break;
        case OSTRAK_EVENT_DESTROYCRAFTEDITEMS:
            if (data)
                DestroyCraftedItems(*static_cast<const DynArray<NameString>*>(data));
            break;
        case OSTRAK_EVENT_GETCRAFTEDITEMS:
            if (data)
                static_cast<OstrakCraftedItems*>(data)->Items = &CraftedItems;
            break;
        case OSTRAK_EVENT_GETCONSUMETIMEOFRISTCRAFTEDITEM:
            if (auto* answer = static_cast<OstrakCraftedItemConsumeTime*>(data))
            {
                // Looks at the first element only; an empty device answers with a time of 0.
                const OstrakItemElementConfig* item =
                    CraftedItems.GetElementCount() > 0 ? CraftedItems.GetElement(0).GetDefinition() : nullptr;
                answer->Time = item ? item->ConsumeTime : 0.0f;
            }
            break;
        case OSTRAK_EVENT_GETNAMEOFRISTCRAFTEDITEM:
            if (auto* answer = static_cast<OstrakCraftedItemName*>(data))
                answer->Name = CraftedItems.GetElementCount() > 0 ? CraftedItems.GetElement(0).Name : NameString();
            break;
        case OSTRAK_EVENT_GETCRAFTERPROPERTIES:
            if (auto* answer = static_cast<OstrakCrafterProperties*>(data))
            {
                const OstrakCraftingComponentConfig* config = GetCraftingConfig();
                answer->ItemMovingEnabled = ItemMovingEnabledCopy;
                answer->UIPreset = config ? config->CraftingUIPreset : NameString();
            }
            break;
        case OSTRAK_EVENT_CAN_USE_ITEM:
            if (auto* answer = static_cast<OstrakItemActionCanUseRecord*>(data))
            {
                if (IsSeasonBlocked())
                {
                    answer->Allowed = false;
                    answer->Index = 1;
                }
                else
                    answer->Allowed = true;
            }
            break;
        case OSTRAK_EVENT_ISUSINGCRAFTERENABLED:
            if (auto* answer = static_cast<OstrakCraftingEnabled*>(data))
            {
                const OstrakCraftingComponentConfig* config = GetCraftingConfig();
                // A device without a configuration is treated as blocked by its waiting items. The
                // cases below can only turn the answer down, so the caller has to start it at
                // true.
                const bool blockedByStored = config ? config->BlockedByStoredItems : true;
                if (blockedByStored && ItemsWaiting())
                    answer->Result = false;
                else if (RemoteConstructionSiteCount > 0)
                    answer->Result = answer->Result && !RemoteCraftingBlocked;
            }
            break;
        case OSTRAK_EVENT_ISUPGRADEENABLED:
            if (auto* answer = static_cast<OstrakCraftingEnabled*>(data))
            {
                // Exactly 0 and exactly 1 do not count as running, nor does the -1 of a phase with
                // nothing to show.
                const bool running = (Progress > 0.0f && Progress < 1.0f) ||
                                     (DeviceProgress > 0.0f && DeviceProgress < 1.0f);
                if (ItemsWaiting() || (RemoteConstructionSiteCount > 0 && RemoteCraftingBlocked) || running)
                    answer->Result = false;
            }
            break;
        case OSTRAK_EVENT_ISTAKINGCRAFTEDITEMSENABLED:
            // This question works the other way round: the answer can only be raised, so a yes
            // given by someone else is kept.
            if (auto* answer = static_cast<OstrakCraftingEnabled*>(data))
                answer->Result = answer->Result || ItemsWaiting();
            break;
        default:
            OstrakCraftingBaseComponent::HandleEvent(host, eventId, data, result);
            break;
    }
}

// ---------------------------------------------------------------------------
// Opening the panel and ordering

void OstrakCraftingComponent::BeginOrContinueCrafting(OstrakCraftingContinueRequest& request)
{
    // A craft already under way is resumed by the base, which checks the operator's tag. Only an
    // idle device goes on to open the panel.
    if (State != OSTRAK_CRAFTING_IDLE)
    {
        OstrakCraftingBaseComponent::BeginOrContinueCrafting(request);
        return;
    }
    // When the current date-time's Progress has reached 1, or a crafting panel is already open,
    // the device stays idle. Otherwise it would stand in the choosing state with no panel of its
    // own to end it.
    if (gOstrakCurrentDateTime.Progress >= 1.0f)
        return;
    if (gOstrakGameDelegate.GetActivePanelName() == NameString("Crafting"))
        return;
    Progress = 0.0f;
    // Set before the panel opens, because Craft accepts an order only in this state or while a
    // construction is being placed.
    State = OSTRAK_CRAFTING_CHOOSINGRECIPE;
    OstrakCraftingPanelParams params;
    params.SourceContainer = request.SourceContainer;
    params.Device = GetOwnerEntity();
    params.Operator = request.Operator;
    params.Recipes = Recipes;
    GameConsole::Print(1, 0, "%s opens the crafting panel for %s",
                       params.Device ? params.Device->GetName().GetTextSafe() : "?",
                       request.Operator ? request.Operator->GetName().GetTextSafe() : "nobody");
    gOstrakGameDelegate.OpenUIPanel("Crafting", &params, false);
}

void OstrakCraftingComponent::Craft(OstrakCraftRequest& request)
{
    // Cleared first, so that an order turned away by a bad index or a missing container does not
    // carry an old value back.
    request.Started = false;
    const OstrakItemElementConfig* item = ItemAt(request.ItemIndex);
    if (!item || !request.SourceContainer)
        return;
    const OstrakItemElementCraftingRecipe* recipe = request.Recipe;
    ProgressUndetermined = recipe && recipe->CraftTimeRandom;
    const NameString operatorClass = recipe ? recipe->CrafterOperator : NameString();
    // A shelter construction passes through Craft twice: the first call, in this state, begins the
    // placement, and the second brings the chosen site. Other orders are settled in one call.
    if (State == OSTRAK_CRAFTING_CHOOSINGRECIPE)
    {
        switch (item->DeploymentMode)
        {
            case OstrakItemElementConfig::DEPLOY_SHELTER_DEFENCE:
                ContinueOperatorClass = operatorClass;
                // The work is done at the defence spot, so the device itself is free at once. A
                // spot is looked for only when the ingredients are there.
                State = OSTRAK_CRAFTING_IDLE;
                if (HasIngredients(request))
                {
                    request.ConstructionSite =
                        SafePointer<Entity>(OstrakShelterDefenceComponent::FindNearestSpot(*item, request.Operator));
                    if (request.ConstructionSite.Get())
                        StartRemoteConstruction(request);
                    else
                        GameConsole::Print(1, 0, "Crafting %s: no free site %s can reach", item->Name.GetTextSafe(),
                                           request.Operator ? request.Operator->GetNameText() : "nobody");
                }
                break;
            case OstrakItemElementConfig::DEPLOY_SHELTER:
                // The ingredients are not checked yet. That happens when Craft is called again in
                // the placing state, and nothing is taken from the store before then.
                BeginConstructionPlacement(request);
                State = OSTRAK_CRAFTING_PLACINGCONSTRUCTION;
                request.Started = true;
                break;
            default:
                ContinueOperatorClass = operatorClass;
                // When ingredients are missing the state stays at choosing a recipe, so another
                // order can follow from the same panel.
                if (HasIngredients(request))
                    StartLocalCrafting(request);
                else
                    GameConsole::Print(1, 0, "Crafting %s refused: the ingredients are missing",
                                       item->Name.GetTextSafe());
                break;
        }
    }
    else if (State == OSTRAK_CRAFTING_PLACINGCONSTRUCTION)
    {
        ContinueOperatorClass = operatorClass;
        // A device that its constructions block waits here until OnRemoteCraftingCompleted frees
        // it. Any other can take its next order while the site is being built.
        State = RemoteCraftingBlocked ? OSTRAK_CRAFTING_WAITINGFORREMOTECONSTRUCTION : OSTRAK_CRAFTING_IDLE;
        if (HasIngredients(request) && request.ConstructionSite.Get())
            StartRemoteConstruction(request);
    }
    else
        return;
    // Not reached by an order that came in any other state, so a running craft keeps its own
    // crafter.
    Crafter = SafePointer<Entity>(request.Operator);
}

void OstrakCraftingComponent::MoveIngredients(const OstrakCraftRequest& request, OstrakInventoryContainer& destination)
{
    const OstrakItemElementCraftingRecipe* recipe = request.Recipe;
    const OstrakItemElementConfig* item = ItemAt(request.ItemIndex);
    if (!recipe || !item || !request.SourceContainer)
        return;
    // Uses the same cost, run size and rounding as HasIngredients, so what was checked is what is
    // taken. Change the two together, or an order could start without being fully paid.
    const OstrakCostMultiplierQuery cost = AskCostMultipliers(request.Operator, item->Name);
    const uint32_t perRun = ItemsPerRun(*recipe, cost);
    for (const OstrakEquipmentItemEntryCraftingIngredient& ingredient : recipe->Ingredients)
    {
        const uint32_t n = IngredientUnits(ingredient, cost, perRun, request.CraftCount);
        if (n > 0)
            destination.TransferItemsFrom(*request.SourceContainer, ingredient.Item, static_cast<int>(n));
    }
}

bool OstrakCraftingComponent::HasIngredients(const OstrakCraftRequest& request)
{
    // Checks one craft and also rejects a null recipe or container, which the code below uses
    // without a further test.
    if (!OstrakCraftingBaseComponent::HasIngredients(request))
        return false;
    // The whole order is paid at its start, so the store must hold every
    // unit of it; otherwise the later items would be made from nothing.
    const OstrakItemElementConfig* item = ItemAt(request.ItemIndex);
    if (!item)
        return false;
    const OstrakCostMultiplierQuery cost = AskCostMultipliers(request.Operator, item->Name);
    const uint32_t perRun = ItemsPerRun(*request.Recipe, cost);
    for (const OstrakEquipmentItemEntryCraftingIngredient& ingredient : request.Recipe->Ingredients)
    {
        if (!gOstrakItemConfig.GetEntryWithName(ingredient.Item.GetText()))
            continue;
        // At 2 units an item and one item a run, an order of 5 needs 10 units. A store of 9 passes
        // the base check, which asks for 2, and fails here.
        const uint32_t n = IngredientUnits(ingredient, cost, perRun, request.CraftCount);
        // Widened to 64 bits so that the unsigned need and the signed stock are compared by value.
        if (static_cast<int64_t>(n) > request.SourceContainer->GetItemCount(ingredient.Item))
            return false;
    }
    return true;
}

void OstrakCraftingComponent::SendCountNotifications()
{
    // Without a device phase the items are made one by one, so the script is given the number of
    // the item in work and the size of the order: 1 and 3 at the start of three. With a device
    // phase the order is finished in one go and only its size is sent.
    if (DeviceCraftTotalTime == 0.0f)
    {
        CallCount("OnItemCountUpdated", CraftedItems.GetTotalItemCount() + 1);
        CallCount("OnItemCountTotalUpdated", TotalItemsToCraft);
    }
    else
        CallCount("OnItemCountUpdated", TotalItemsToCraft);
}

void OstrakCraftingComponent::StartLocalCrafting(const OstrakCraftRequest& request)
{
    const OstrakItemElementConfig* item = ItemAt(request.ItemIndex);
    const OstrakItemElementCraftingRecipe* recipe = request.Recipe;
    if (!item || !recipe)
        return;
    CraftedItemIndex = request.ItemIndex;
    // Both counts start equal. ItemsToCraft goes down as items are finished, and the difference
    // gives the number made and the share to be returned on a cancellation.
    ItemsToCraft = TotalItemsToCraft = request.CraftCount;
    // The ingredients of the whole order are taken now, not item by item. They stay in
    // BlockedItems until the craft ends, so that CancelCrafting can return the unused part.
    MoveIngredients(request, BlockedItems);
    Progress = 0.0f;
    UserCraftElapsedTime = 0.0f;
    // The operator's time applies to each item of an operator-only order, but just once to an
    // order with a device phase, which then delivers everything together.
    UserCraftTotalTime = GameHoursToSeconds(recipe->CraftTimeInHours);
    DeviceCraftElapsedTime = 0.0f;
    if (!recipe->CraftTimeRandom)
        DeviceCraftTotalTime = GameHoursToSeconds(recipe->CraftWaitInHours);
    else
    {
        // The wait ends an hour before the day begins, one to
        // trunc(CraftWaitInHours) days from now.
        const uint32_t r = gRandomSeed.MultiplyCarryRandom();
        // For a random wait the recipe's value is read as a number of days. A value below 1 gives
        // a span of 0, which would divide by zero, so one day is used.
        const uint32_t span = static_cast<uint32_t>(recipe->CraftWaitInHours);
        const uint32_t days = (span > 0 ? r % span : 0u) + 1u;
        // With a drawn wait of 2 days, the clock at 14:30 and the day beginning at 8, this is 48 -
        // (14 - 8 + 1) - 0.5 = 40.5 hours. Counted from 14:30 that ends at 7:00 on the second day
        // from now.
        const float hours = static_cast<float>(days) * 24.0f -
                            (static_cast<float>(gOstrakCurrentDateTime.Time.Hours) -
                             static_cast<float>(gOstrakMainParams.DayBeginHour) + 1.0f) -
                            static_cast<float>(gOstrakCurrentDateTime.Time.Minutes) / 60.0f;
        DeviceCraftTotalTime = GameHoursToSeconds(hours);
    }
    State = OSTRAK_CRAFTING_USERCRAFTING;
    OstrakGameEntity* user = AsGameEntity(request.Operator);
    const bool kid = user && user->HasTag(NameString("Kid"));
    // Teaching takes precedence: a lesson uses only the teaching factor, and the child factor
    // applies only to a child working alone on an item that can be taught.
    if (request.Teaching)
        UserCraftTotalTime *= item->TeachingTimeMult;
    else if (item->ChildCanBeTaught && kid)
        UserCraftTotalTime *= item->ChildCraftingTimeMult;
    // Comes after the state, the times and their factors are set, so the script finds the craft as
    // it will run.
    CallLua("OnBeginCrafting", 0);
    SendCountNotifications();
    SendDynamicUpdate(1);
    if (request.Teaching)
    {
        if (OstrakItemEntity* teacher = AsItemEntity(request.Operator))
            teacher->AddTag(NameString("Teacher"));
        // The device carries this tag only while the two calls below run, so whatever reacts to
        // them can see that a lesson is meant. Afterwards TeachingActive alone marks it.
        AddDeviceTag(NameString("Teaching"));
        if (user)
        {
            user->RememberEntityInBlackboard(GetOwnerEntity(), NameString("TeachCrafter"));
            user->GetHost().SendEvent(OSTRAK_EVENT_STOPCURRENTACTION, nullptr, true);
        }
        // Raised after the operator's current action was stopped. When the operator takes up the
        // work again, BeginOrContinueCrafting finds the flag and adds the dialogue tag.
        TeachingActive = true;
        // Kept by the component because the same tag must be taken off the operator later, when
        // the request is gone.
        TeachingDialogueTagCopy = recipe->TeachingDialogueTag;
        RemoveDeviceTag(NameString("Teaching"));
    }
    else
    {
        TeachingActive = false;
        // Marks an adult working without teaching. CompleteCrafting and CancelCrafting both take
        // the tag off again.
        if (!kid)
            AddDeviceTag(AdultCraftingTag());
    }
    Crafter = SafePointer<Entity>(request.Operator);
    std::string taken;
    // BlockedItems is listed after the transfer, so the log shows what was really moved and what
    // the store still holds of each.
    for (int i = 0; i < BlockedItems.GetElementCount(); ++i)
    {
        const OstrakInventoryElement& element = BlockedItems.GetElement(i);
        taken += (taken.empty() ? "" : ", ") + std::to_string(element.GetCount()) + " " + element.Name.GetTextSafe() +
                 " (" + std::to_string(request.SourceContainer->GetItemCount(element.Name)) + " left)";
    }
    GameConsole::Print(1, 0, "%s starts crafting %u x %s at %s, taking %s from the shelter's store",
                       user ? user->GetName().GetTextSafe() : "Nobody", TotalItemsToCraft, item->Name.GetTextSafe(),
                       GetOwnerEntity() ? GetOwnerEntity()->GetName().GetTextSafe() : "?",
                       taken.empty() ? "nothing" : taken.c_str());
}

void OstrakCraftingComponent::StartRemoteConstruction(const OstrakCraftRequest& request)
{
    const OstrakItemElementCraftingRecipe* recipe = request.Recipe;
    OstrakGameEntity* site = AsGameEntity(request.ConstructionSite.Get());
    if (!recipe || !site)
        return;
    // Lives only until this function returns, so the site has to move the ingredients out while it
    // handles the start event.
    OstrakInventoryContainer ingredients;
    MoveIngredients(request, ingredients);
    OstrakConstructionStart start;
    start.Crafter = SafePointer<Entity>(GetOwnerEntity());
    start.ItemIndex = static_cast<int32_t>(request.ItemIndex);
    start.Ingredients = &ingredients;
    start.UserCraftTotalTime = GameHoursToSeconds(recipe->CraftTimeInHours);
    start.DeviceCraftTotalTime = GameHoursToSeconds(recipe->CraftWaitInHours);
    // The start event may remove the site. From here on the raw pointer is used only after this
    // safe one has been found to be still set.
    SafePointer<OstrakGameEntity> alive(site);
    site->GetHost().SendEvent(OSTRAK_EVENT_INITCONSTRUCTION, &start, true);
    // Whatever the site left in the temporary store is destroyed with it.
    if (recipe->OnlyForChildren && alive.Get())
    {
        site->AddTag(NameString("AllowChildCrafting"));
        site->AddTag(NameString("AllowChildCraftingCancel"));
    }
    OstrakItemEntity* user = AsItemEntity(request.Operator);
    OstrakItemEntity* siteItem = AsItemEntity(alive.Get());
    if (user && GetDeviceItem() && siteItem)
    {
        // Sends the operator to the site's own work place. If the site has no such action, the
        // construction has still been started, but nobody is sent there.
        if (QVOstrakItemAction* action = siteItem->GetActionWithTag("UseCrafter"))
        {
            MovementRequest move;
            move.TargetAction = action;
            move.Destination = action->GetUserStopTransform(user);
            // The operator runs if its Power level reaches the configured minimum and walks below
            // it.
            const bool run = user->GetParameterLevel("Power") >= gOstrakItemConfig.MinPowerLevelToRunForCrafting;
            move.MoveMode = run ? 1u : 0u;
            user->GetHost().SendEvent(OSTRAK_EVENT_GOTOCELL, &move, true);
        }
    }
    // Lowered again by the remote completion event. While it is above zero, a device blocked by
    // its constructions can be neither used nor upgraded.
    ++RemoteConstructionSiteCount;
    SendCountNotifications();
    const OstrakItemElementConfig* item = ItemAt(request.ItemIndex);
    GameConsole::Print(1, 0, "%s starts the construction of %s at %s",
                       GetOwnerEntity() ? GetOwnerEntity()->GetNameText() : "?",
                       item ? item->Name.GetTextSafe() : "?", alive.Get() ? alive.Get()->GetNameText() : "?");
}

void OstrakCraftingComponent::OnRemoteCraftingCompleted(const OstrakRemoteCraftingCompleted& record)
{
    // Only a device waiting for its site is freed. One that has meanwhile begun another job keeps
    // its state.
    if (State == OSTRAK_CRAFTING_WAITINGFORREMOTECONSTRUCTION)
        State = OSTRAK_CRAFTING_IDLE;
    if (Entity* site = record.Site.Get())
        if (site->GetName() == NameString("ShelterBridge_000"))
            gOstrakAchievementTracker.UnlockAchievement("NARREL_HOME_SHELLED_HOME");
}

// ---------------------------------------------------------------------------
// Crafting

void OstrakCraftingComponent::CompleteCrafting()
{
    const OstrakItemElementConfig* item = ItemAt(CraftedItemIndex);
    // Replaces the base completion altogether. A craft with a device phase has already taught the
    // child and cleared this flag in TickUserCrafting, so the block serves operator-only crafts.
    if (TeachingActive)
    {
        TeachFirstLivingKid();
        SendToCrafter(OSTRAK_EVENT_REMOVEDIALOGUETAG, const_cast<char*>(TeachingDialogueTagCopy.GetTextSafe()));
    }
    RemoveDeviceTag(AdultCraftingTag());
    if (Crafter.Get())
        SendToCrafter(OSTRAK_EVENT_CRAFTINGCOMPLETE, const_cast<OstrakItemElementConfig*>(item));
    // The state on entry tells which phase has just ended, and with it whether one item or the
    // whole order is finished.
    if (State == OSTRAK_CRAFTING_USERCRAFTING)
    {
        // Made before the count goes down, because AddCraftedItems works out the number it shows
        // from an ItemsToCraft that still includes this item.
        AddCraftedItems(1);
        if (ItemsToCraft > 0)
            --ItemsToCraft;
        if (ItemsToCraft == 0)
        {
            State = OSTRAK_CRAFTING_COMPLETE;
            CallCount("OnItemCountUpdated", TotalItemsToCraft);
            TotalItemsToCraft = 0;
            CallCount("OnItemCountTotalUpdated", 0);
        }
        else
        {
            // Readies the next item while the state stays in the operator phase, so the loop in
            // TickUserCrafting can spend leftover time on it. Without the reset the next item
            // would be finished at once.
            Progress = 0.0f;
            UserCraftElapsedTime = 0.0f;
            if (OstrakItemEntity* device = GetDeviceItem())
                device->RefreshContextMenu(false, false);
            CallCount("OnItemCountTotalUpdated", TotalItemsToCraft);
            // After the first of 3 items, ItemsToCraft is 2 and this sends 3 - 2 + 1 = 2, the
            // number of the item now in work.
            CallCount("OnItemCountUpdated", static_cast<double>(TotalItemsToCraft - ItemsToCraft + 1));
            CallCount("OnItemCountTotalUpdated", TotalItemsToCraft);
        }
    }
    else if (State == OSTRAK_CRAFTING_DEVICECRAFTING)
    {
        // The device phase covers the whole order, so an order of 4 delivers 4 units here. The
        // counts are cleared afterwards, and ItemsWaiting can then say yes.
        AddCraftedItems(ItemsToCraft);
        ItemsToCraft = TotalItemsToCraft = 0;
        State = OSTRAK_CRAFTING_COMPLETE;
        SendDynamicUpdate(2);
    }
}

void OstrakCraftingComponent::TickDeviceCrafting(float seconds)
{
    // The base resets just the operator's progress when it ends a completed craft, so the device's
    // own is reset here first.
    if (State == OSTRAK_CRAFTING_COMPLETE)
        DeviceProgress = -1.0f;
    OstrakCraftingBaseComponent::TickDeviceCrafting(seconds);
}

void OstrakCraftingComponent::AddCraftedItems(uint32_t count)
{
    // The ingredients are not touched here, unlike in the base version. They are destroyed when
    // the completed state ends, since an order still in work may yet be cancelled.
    const OstrakItemElementConfig* item = ItemAt(CraftedItemIndex);
    if (!item)
        return;
    if (item->Name == NameString("Hooch"))
        gOstrakAchievementTracker.UnlockAchievement("CRAFT_ALCOHOL_WITH_MOONSHINE_STILL");
    OstrakInventoryContainer& store = gOstrakGlobalState.GlobalInventory;
    switch (item->DeploymentMode)
    {
        case OstrakItemElementConfig::DEPLOY_COLLECT:
        case OstrakItemElementConfig::DEPLOY_CONSUME:
        {
            const OstrakCraftingComponentConfig* config = GetCraftingConfig();
            // Must be tested before the items are added: the tag goes on with the first units put
            // into an empty device.
            if (count > 0 && CraftedItems.GetTotalItemCount() == 0 && config)
                AddDeviceTag(config->CraftingCompleteTag);
            CraftedItems.AddItems(item->Name, static_cast<int>(count));
            CallCount("OnItemCountUpdated", CraftedItems.GetTotalItemCount());
            // One entry per unit, to match the way entries are removed when a unit is eaten or
            // destroyed.
            for (uint32_t i = 0; i < count; ++i)
                CraftedItemRegistry::AddCrafterConsumable(item->Name, GetDeviceItem());
            // The store itself has not changed, as these goods wait in the device; its listeners
            // are told all the same.
            store.NotifyChangeListeners(0);
            break;
        }
        case OstrakItemElementConfig::DEPLOY_INVENTORY:
        {
            // For an order of 3 this gives 0, 2 and 3 for the first, second and third item. It
            // also gives 0 when a device phase delivers everything at once, since no item has been
            // counted off yet.
            const int32_t made = TotalItemsToCraft == ItemsToCraft
                                     ? 0
                                     : static_cast<int32_t>(TotalItemsToCraft) - static_cast<int32_t>(ItemsToCraft) + 1;
            CallCount("OnItemCountUpdated", made);
            const int before = store.GetItemCount(item->Name);
            store.AddItems(item->Name, static_cast<int>(count));
            GameConsole::Print(1, 0, "%s crafted %u x %s at %s: the shelter's store holds %d %s (was %d)",
                               Crafter.Get() ? Crafter.Get()->GetName().GetTextSafe() : "Nobody", count,
                               item->Name.GetTextSafe(),
                               GetOwnerEntity() ? GetOwnerEntity()->GetName().GetTextSafe() : "?",
                               store.GetItemCount(item->Name), item->Name.GetTextSafe(), before);
            break;
        }
        default:
            // Other kinds of item leave no goods here. Shelter constructions and defences are made
            // at their own sites.
            break;
    }
}

void OstrakCraftingComponent::CancelCrafting(OstrakInventoryContainer* container)
{
    // The part of the order still unmade. The item in work counts as unmade, so a cancellation
    // before the first one is finished gives everything back.
    const float share =
        TotalItemsToCraft > 0 ? static_cast<float>(ItemsToCraft) / static_cast<float>(TotalItemsToCraft) : 0.0f;
    for (int i = BlockedItems.GetElementCount() - 1; i >= 0; --i)
    {
        const int c = BlockedItems.GetElement(i).GetCount();
        // The returned amount is rounded down. With 3 of 4 items unmade and 5 units held, 3.75
        // becomes 3 returned and 2 used up.
        const int used = c - static_cast<int>(share * static_cast<float>(c));
        if (used > 0)
            BlockedItems.RemoveItemsAt(i, used, false);
    }
    // Must follow the loop, because the base moves all that is left in BlockedItems to the
    // container.
    OstrakCraftingBaseComponent::CancelCrafting(container);
    ItemsToCraft = 0;
    CancelledCountPending = true;
    RemoveDeviceTag(AdultCraftingTag());
    CancelledCountPending = false;
}

void OstrakCraftingComponent::SkipTime(const OstrakSkipTimeInfo& info)
{
    float t = info.Seconds;
    if (State == OSTRAK_CRAFTING_USERCRAFTING)
    {
        // The flag holds back only the operator phase; a device phase goes on through any skip.
        if (!info.Flag)
            return;
        float rest = UserCraftTotalTime - UserCraftElapsedTime;
        if (ItemsToCraft > 1)
            rest += UserCraftTotalTime * static_cast<float>(ItemsToCraft);
        const float w = std::min(t, rest);
        // TickUserCrafting carries leftover time from one item to the next, so this single call
        // can finish several items of the order.
        TickUserCrafting(w);
        t -= w;
    }
    if (State == OSTRAK_CRAFTING_DEVICECRAFTING)
        TickDeviceCrafting(std::min(t, DeviceCraftTotalTime - DeviceCraftElapsedTime));
}

// ---------------------------------------------------------------------------
// Crafted items

void OstrakCraftingComponent::TakeCraftedItems(Entity* taker)
{
    const OstrakItemElementConfig* item = ItemAt(CraftedItemIndex);
    const OstrakCraftingComponentConfig* config = GetCraftingConfig();
    const NameString completeTag = config ? config->CraftingCompleteTag : NameString();
    OstrakItemEntity* device = GetDeviceItem();
    // Goods to be consumed are taken one unit at a time and only if the taker manages to use them.
    // Everything else goes to the global inventory in one go.
    if (item && item->DeploymentMode == OstrakItemElementConfig::DEPLOY_CONSUME)
    {
        OstrakItemEntity* eater = AsItemEntity(taker);
        if (CraftedItems.GetElementCount() > 0 && eater)
        {
            // Copied first, because using the last unit can remove the element that holds the
            // name.
            const NameString name = CraftedItems.GetElement(0).Name;
            if (eater->ActivateItemFromContainer(CraftedItems, 0))
            {
                DynArray<CrafterConsumable>& registry = CrafterConsumables();
                for (int i = 0; i < registry.Size(); ++i)
                {
                    GameConsole::Print(1, 0, "Consume crafted item");
                    GameConsole::Print(1, 0, "item %s", registry[i].Item.GetTextSafe());
                    // Another device may hold the same item, so both the device and the name must
                    // match. One unit was used, so the loop stops after removing one entry.
                    if (registry[i].Crafter.Get() != device || registry[i].Item != name)
                        continue;
                    if (name == NameString("CookedFood") || name == NameString("CookedFood2"))
                        RememberWarmMeal(eater);
                    registry.Remove(i);
                    break;
                }
                // The tag stays as long as units are left for the next eater.
                if (CraftedItems.GetTotalItemCount() == 0)
                    RemoveDeviceTag(completeTag);
            }
        }
    }
    else
    {
        OstrakInventoryContainer& store = gOstrakGlobalState.GlobalInventory;
        // Runs from the end because a transfer empties elements and can take them out of the
        // container. The -1 in the calls below covers all units of the name.
        for (int i = CraftedItems.GetElementCount() - 1; i >= 0; --i)
        {
            const NameString name = CraftedItems.GetElement(i).Name;
            CraftedItemRegistry::RemoveCrafterConsumable(name, device, -1);
            store.TransferItemsFrom(CraftedItems, name, -1);
        }
        RemoveDeviceTag(completeTag);
    }
    CallCount("OnItemCountUpdated", CraftedItems.GetTotalItemCount());
    SendDynamicUpdate(0);
}

void OstrakCraftingComponent::DestroyCraftedItems(const DynArray<NameString>& tags)
{
    if (CraftedItems.GetElementCount() == 0)
        return;
    DynArray<NameString> names;
    // The event names tags, not items, so they are first turned into the names of the matching
    // entries.
    gOstrakItemConfig.GetEntryNamesWithTags(tags, names);
    for (const NameString& name : names)
    {
        const int index = CraftedItems.FindElementIndex(name, false);
        if (index < 0)
            continue;
        // Read before the removal, since the element may be gone afterwards and the shared list
        // has to lose exactly as many entries.
        const int units = CraftedItems.GetElement(index).GetCount();
        CraftedItems.RemoveItemsAt(index, -1, false);
        CraftedItemRegistry::RemoveCrafterConsumable(name, GetDeviceItem(), units);
    }
    const OstrakCraftingComponentConfig* config = GetCraftingConfig();
    if (config)
        RemoveDeviceTag(config->CraftingCompleteTag);
}

// ---------------------------------------------------------------------------
// The crafted-item registry

void CraftedItemRegistry::AddCrafterConsumable(const NameString& itemName, OstrakItemEntity* crafter)
{
    if (itemName.IsEmpty() || !crafter)
        return;
    CrafterConsumable entry;
    entry.Item = itemName;
    entry.Crafter = crafter;
    // Equal entries are wanted: adding the same item twice means two units.
    CrafterConsumables().Add(entry);
}

void CraftedItemRegistry::RemoveCrafterConsumable(const NameString& itemName, const OstrakItemEntity* crafter,
                                                      int count)
{
    DynArray<CrafterConsumable>& list = CrafterConsumables();
    // A positive count removes at most that many matches, -1 removes them all, and 0 only clears
    // out entries whose device is gone. With a count of 2 and three matches, the third stays. The
    // loop runs to the end in each case, and i stands still after a removal because another entry
    // has moved into its place.
    for (int i = 0; i < list.Size();)
    {
        if (!list[i].Crafter.Get())
            list.Remove(i);
        else if (count != 0 && list[i].Crafter.Get() == crafter && list[i].Item == itemName)
        {
            list.Remove(i);
            if (count > 0)
                --count;
        }
        else
            ++i;
    }
}

void CraftedItemRegistry::RemoveCrafterConsumables(const OstrakItemEntity* crafter)
{
    DynArray<CrafterConsumable>& list = CrafterConsumables();
    // Removes from the end, so the indices still to come stay valid. A null crafter matches only
    // entries whose device is gone.
    for (int i = list.Size() - 1; i >= 0; --i)
        if (list[i].Crafter.Get() == crafter || !list[i].Crafter.Get())
            list.Remove(i);
}

OstrakItemEntity* CraftedItemRegistry::GetCrafterWithCrafterConsumable(const NameString& itemName)
{
    // Entries of vanished devices are skipped but left in the list. If several devices hold the
    // item, the first one found is returned, whatever its distance.
    for (const CrafterConsumable& entry : CrafterConsumables())
        if (entry.Item == itemName && entry.Crafter.Get())
            return entry.Crafter.Get();
    return nullptr;
}

// Counts units, and includes entries of vanished devices that no removal has cleared yet.
int CraftedItemRegistry::GetCrafterConsumableCount() { return CrafterConsumables().Size(); }

// Empties the list for all devices but leaves their CraftedItems as they are. The waiting units
// are registered again when a device is loaded.
void CraftedItemRegistry::ClearCrafterConsumables() { CrafterConsumables().Reset(); }
