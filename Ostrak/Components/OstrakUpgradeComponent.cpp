/*
 * Turns an order for a better device into a construction site on the spot where the old device
 * stands, and cleans up when that construction ends. CollectRecipes fills the list from one item
 * definition, Craft hides the device, places the site and starts the remote construction, and
 * OnRemoteCraftingCompleted later removes the device, after putting back a copy if the work was
 * cancelled. State and RemoteConstructionSiteCount, both inherited, tie the steps together: an
 * order is taken only while a recipe is being chosen, and a completion only while a site is
 * counted.
 */
#include "Ostrak/Components/OstrakUpgradeComponent.h"

#include <string>

#include "Core/ClassFactory.h"
#include "Core/GameConsole.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"

namespace
{
// A new entity of the template at the matrix, added to the scene when it is
// an item entity; deleted and null otherwise.
OstrakItemEntity* CreateItemInScene(const char* templateName, const Matrix& where)
{
    if (!templateName || !templateName[0])
        return nullptr;
    Entity* made = gEntityManager.CreateEntityInGame(templateName, nullptr, where, 0);
    if (!made)
        return nullptr;
    // The template name comes from configuration and may make any kind of entity, so the type is
    // tested before the cast.
    if (!TemplateRegister::GetInstance().IsA(made->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY))
    {
        GameConsole::PrintWarning(1, "%s makes no item: nothing is built from it", templateName);
        made->DeleteMe();
        return nullptr;
    }
    auto* item = static_cast<OstrakItemEntity*>(made);
    // Without a scene the item is still returned, but not added anywhere.
    if (gOstrakScene)
        gOstrakScene->AddEntity(item);
    return item;
}
}  // namespace

RTTIPropertyManager* OstrakUpgradeComponentConfig::GetPropertyManager() const { return BuildPropertyManager(); }
RTTI_IMPLEMENT_BUILDER(OstrakUpgradeComponentConfig, OstrakCraftingComponentConfig::BuildPropertyManager(),
                       "OstrakCraftingComponentConfig", "A device rebuilt into a better one",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "OstrakCraftingComponentConfig",
                            &RTTIRegistration::CreateForFactory<OstrakUpgradeComponentConfig>),
                        manager->CreateFunction = &RTTIRegistration::Create<OstrakUpgradeComponentConfig>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakUpgradeComponentConfig>))

void OstrakUpgradeComponentConfig::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty("UpgradedItemName", &OstrakUpgradeComponentConfig::UpgradedItemName, 0, nullptr,
                             "The item whose Upgrade recipes the device offers");
}

OstrakComponent* OstrakUpgradeComponentConfig::CreateComponent() { return new OstrakUpgradeComponent(this); }

// Reflected under the crafting base, with no properties of its own.
RTTIPropertyManager* OstrakUpgradeComponent::GetPropertyManager() const { return BuildPropertyManager(); }
RTTI_IMPLEMENT_BUILDER(OstrakUpgradeComponent, OstrakCraftingBaseComponent::BuildPropertyManager(),
                       "OstrakCraftingBaseComponent", "Rebuilds its device into a better one", (void)0)

void OstrakUpgradeComponent::RegisterProperties(RTTIPropertyManager*) {}

OstrakUpgradeComponent::OstrakUpgradeComponent(OstrakUpgradeComponentConfig* config)
    : OstrakCraftingComponent(config), UpgradeConfig(config)
{
    // The device is hidden while its construction runs: it is never usable
    // meanwhile, whatever the configuration says.
    RemoteCraftingBlocked = true;
    // Upgrading has an event of its own, which HandleEvent leads into the ordinary crafting start.
    EventList.Add(OSTRAK_EVENT_BEGINORCONTINUEUPGRADING);
}

void OstrakUpgradeComponent::OnAddToHost(OstrakComponentHost* host) { OstrakCraftingBaseComponent::OnAddToHost(host); }

// Events with a case here do not reach OstrakCraftingComponent; everything else does. An event
// added to that class therefore works for upgrades too unless it is stopped here.
void OstrakUpgradeComponent::HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result)
{
    switch (eventId)
    {
        case OSTRAK_EVENT_BEGINORCONTINUEUPGRADING:
            if (data)
                BeginOrContinueCrafting(*static_cast<OstrakCraftingContinueRequest*>(data));
            break;
        case OSTRAK_EVENT_REMOTECRAFTINGCOMPLETED:
            // The count is kept by OnRemoteCraftingCompleted itself.
            if (data)
                OnRemoteCraftingCompleted(*static_cast<const OstrakRemoteCraftingCompleted*>(data));
            break;
        // Events for ordinary crafting and for finished items end here with result untouched,
        // because an upgrade leaves no items to collect in the device.
        case OSTRAK_EVENT_BEGINORCONTINUECRAFTING:
        case OSTRAK_EVENT_TAKECRAFTEDITEMS:
        case OSTRAK_EVENT_CANTAKECRAFTEDITEMS:
        case OSTRAK_EVENT_GETCRAFTEDITEMS:
        case OSTRAK_EVENT_GETCONSUMETIMEOFRISTCRAFTEDITEM:
        case OSTRAK_EVENT_GETNAMEOFRISTCRAFTEDITEM:
            break;
        default:
            OstrakCraftingComponent::HandleEvent(host, eventId, data, result);
            break;
    }
}

// Rebuilds the list from nothing, so calling it again adds no duplicates. It stays empty when the
// device, the configuration or the item definition is missing, or when the item is not deployed as
// an upgrade.
void OstrakUpgradeComponent::CollectRecipes()
{
    Recipes.Reset();
    const auto* device = dynamic_cast<const OstrakGameEntity*>(GetOwnerEntity());
    const OstrakItemElementConfig* item =
        UpgradeConfig ? gOstrakItemConfig.GetEntryWithName(UpgradeConfig->UpgradedItemName.GetText()) : nullptr;
    if (!device || !item || item->DeploymentMode != OstrakItemElementConfig::DEPLOY_UPGRADE)
        return;
    // A recipe must name a crafter device, and the device must carry that name as a tag: with the
    // tag "A", a recipe for "A" is offered, one for "B" or with an empty name is not. The list
    // holds pointers into gOstrakItemConfig, so it is valid only while those entries stay in
    // place.
    for (const OstrakItemElementCraftingRecipe& recipe : item->CraftingRecipes)
        if (!recipe.CrafterDevice.IsEmpty() && device->HasTag(recipe.CrafterDevice))
            Recipes.Add(&recipe);
}

void OstrakUpgradeComponent::Craft(OstrakCraftRequest& request)
{
    // Cleared first, so that each early return reports an order that did not start.
    request.Started = false;
    // With 3 entries the valid indices are 0 to 2, and 3 or more is refused before the array is
    // read.
    if (request.ItemIndex >= static_cast<uint32_t>(gOstrakItemConfig.Entries.Size()) || !request.SourceContainer)
        return;
    // Once an order is accepted the state changes below, so a second order for the same device is
    // turned away here.
    if (State != OSTRAK_CRAFTING_CHOOSINGRECIPE)
        return;
    const OstrakItemElementConfig& item = gOstrakItemConfig.Entries[static_cast<int>(request.ItemIndex)];
    Entity* device = GetOwnerEntity();
    if (device)
    {
        device->Hide(true);
        if (OstrakItemEntity* site =
                CreateItemInScene(item.IncompleteShelterItemName.GetText(), device->GetGlobalLocationMatrix()))
        {
            // The site has to be in the request before StartRemoteConstruction receives it.
            request.ConstructionSite = SafePointer<Entity>(site);
            StartRemoteConstruction(request);
        }
    }
    State = OSTRAK_CRAFTING_WAITINGFORREMOTECONSTRUCTION;
}

void OstrakUpgradeComponent::OnRemoteCraftingCompleted(const OstrakRemoteCraftingCompleted& record)
{
    // A completion that no counted site accounts for is ignored; it would otherwise take the count
    // below zero and remove the device.
    if (RemoteConstructionSiteCount == 0)
        return;
    State = OSTRAK_CRAFTING_IDLE;
    auto* device = dynamic_cast<OstrakGameEntity*>(GetOwnerEntity());
    // The device may go with what follows: keep the count on this side.
    --RemoteConstructionSiteCount;
    if (!device)
        return;
    if (!record.Success)
    {
        // The name's buffer is shared with the creation below.
        const std::string own = device->GetTemplateFullName(false);
        // The copy is made while the old device still exists, since both the template name and the
        // position are read from it.
        CreateItemInScene(own.c_str(), device->GetGlobalLocationMatrix());
    }
    // Reached after success and after cancelling alike: the hidden original goes in both cases,
    // and only the copy made above differs.
    if (gOstrakScene)
        gOstrakScene->ScheduleKill(device);
}
