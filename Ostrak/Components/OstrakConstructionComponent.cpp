/*
 * Runs a shelter construction site, from the order to the finished object, and starts sites that
 * were placed ready-made. A start record reaches the site as an INITCONSTRUCTION event, sent
 * either by an ordering crafter or by the automatic starter, which finds the item by comparing the
 * site's template name with the item table. The site stores the item index, times and ingredients,
 * while the crafting base it derives from supplies the crafting underneath. Completion or
 * cancellation is reported to the ordering crafter, and the item's deployment mode then decides
 * whether the site is replaced, removed or told through a defence event.
 */
#include "Ostrak/Components/OstrakConstructionComponent.h"

#include <cstring>

#include "Core/GameConsole.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakGameEntityTemplate.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakAchievementTracker.h"
#include "Ostrak/Shelter/OstrakScene.h"

namespace
{
// Gives null both for a null entity and for one of another type, so callers need a single test.
OstrakGameEntity* AsGameEntity(Entity* entity) { return dynamic_cast<OstrakGameEntity*>(entity); }

// Null means the index names no entry. The parameter is 64-bit so that signed and unsigned 32-bit
// indices both keep their value: -1 fails the first test, and 4294967295 stays positive and fails
// the upper bound instead of wrapping to -1.
const OstrakItemElementConfig* ItemAt(int64_t index)
{
    if (index < 0 || index >= gOstrakItemConfig.Entries.Size())
        return nullptr;
    return &gOstrakItemConfig.Entries[static_cast<int>(index)];
}
}  // namespace

RTTI_IMPLEMENT_CLASS(OstrakConstructionComponentConfig, OstrakCraftingBaseComponentConfig,
                     "A construction site of the shelter")

void OstrakConstructionComponentConfig::RegisterProperties(RTTIPropertyManager*) {}

OstrakComponent* OstrakConstructionComponentConfig::CreateComponent()
{
    return new OstrakConstructionComponent(this);
}

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakConstructionComponent, OstrakCraftingBaseComponent,
                              "Builds a shelter object in the site's place")

void OstrakConstructionComponent::RegisterProperties(RTTIPropertyManager* m)
{
    // OrderingCrafter itself is not registered, only this GUID, from which the pointer is found
    // again after scene initialisation. The two must therefore be set together.
    m->AddGUIDProperty("CrafterGUID", &OstrakConstructionComponent::CrafterGUID, 0, nullptr,
                       "The crafter that ordered the construction; zero when none");
    m->AddBoolProperty("Initialized", &OstrakConstructionComponent::Initialized, 0, nullptr,
                       "A construction was started and has not ended");
}

OstrakConstructionComponent::OstrakConstructionComponent(OstrakConstructionComponentConfig* config)
    : OstrakCraftingBaseComponent(config)
{
    EventList.Add(OSTRAK_EVENT_INITCONSTRUCTION);
    EventList.Add(OSTRAK_EVENT_ONAFTERSCENEINIT);
}

// An index outside the table counts as DEPLOY_INVENTORY, the mode for which neither completion nor
// cancellation sends a defence event.
uint32_t OstrakConstructionComponent::GetDeploymentMode() const
{
    const OstrakItemElementConfig* item = ItemAt(CraftedItemIndex);
    return item ? item->DeploymentMode : uint32_t(OstrakItemElementConfig::DEPLOY_INVENTORY);
}

// The three events handled here are not passed on to the base class; everything else is.
void OstrakConstructionComponent::HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data,
                                              void* result)
{
    switch (eventId)
    {
        case OSTRAK_EVENT_ONAFTERSCENEINIT:
            OrderingCrafter = SafePointer<Entity>(CrafterGUID.IsZero() ? nullptr
                                                                       : gEntityManager.FindEntityByGUID(CrafterGUID));
            break;
        // Usable by a crafter only between a successful InitConstruction and the end or
        // cancellation of the work.
        case OSTRAK_EVENT_ISUSINGCRAFTERENABLED:
            if (data)
                static_cast<OstrakCraftingEnabled*>(data)->Result = Initialized;
            break;
        case OSTRAK_EVENT_INITCONSTRUCTION:
            if (data)
                InitConstruction(*static_cast<const OstrakConstructionStart*>(data));
            break;
        default:
            OstrakCraftingBaseComponent::HandleEvent(host, eventId, data, result);
            break;
    }
}

// Rejects a bad index before touching any field, so a failed start leaves the current state as it
// was. A successful start resets both elapsed times to zero.
void OstrakConstructionComponent::InitConstruction(const OstrakConstructionStart& start)
{
    // An index outside the item table cannot be built (nor later looked up).
    if (!ItemAt(start.ItemIndex))
    {
        GameConsole::PrintWarning(2, "OstrakConstructionComponent: no item %d to construct at %s", start.ItemIndex,
                                  GetOwnerEntity() ? GetOwnerEntity()->GetNameText() : "");
        return;
    }
    Initialized = true;
    OrderingCrafter = start.Crafter;
    CrafterGUID = OrderingCrafter.Get() ? OrderingCrafter.Get()->GetGUID() : SimpleGUID();
    CraftedItemIndex = static_cast<uint32_t>(start.ItemIndex);
    UserCraftTotalTime = start.UserCraftTotalTime;
    DeviceCraftTotalTime = start.DeviceCraftTotalTime;
    UserCraftElapsedTime = 0.0f;
    DeviceCraftElapsedTime = 0.0f;
    // The ingredients are moved, not copied, so the sender's container gives them up. The address
    // test avoids transferring BlockedItems into itself when the sender passed this site's own
    // container.
    if (start.Ingredients && start.Ingredients != &BlockedItems)
        BlockedItems.TransferItemsFrom(*start.Ingredients, NameString(), -1);
    if (OstrakGameEntity* site = AsGameEntity(GetOwnerEntity()))
        site->AddTag(NameString("ForceActiveContextMenu"));
    // Reads the mode through CraftedItemIndex, so it has to come after that field is assigned
    // above.
    if (GetDeploymentMode() == OstrakItemElementConfig::DEPLOY_SHELTER_DEFENCE && GetMyHost())
        GetMyHost()->SendEvent(OSTRAK_EVENT_BEGINDEFENCECONSTRUCTION, nullptr, true);
}

// Reports to the entity that ordered the work, not the one operating the site. Does nothing when
// there was no such entity, as with a GUID of zero, or when it is no longer a game entity that can
// be reached.
void OstrakConstructionComponent::TellCrafter(bool success)
{
    OstrakGameEntity* crafter = AsGameEntity(OrderingCrafter.Get());
    if (!crafter)
        return;
    OstrakRemoteCraftingCompleted record;
    record.Site = SafePointer<Entity>(GetOwnerEntity());
    record.Success = success;
    crafter->GetHost().SendEvent(OSTRAK_EVENT_REMOTECRAFTINGCOMPLETED, &record, true);
}

// Crafter is the entity working at the site and may differ from OrderingCrafter, which only
// receives the result.
void OstrakConstructionComponent::StopOperator()
{
    if (OstrakGameEntity* operatorEntity = AsGameEntity(Crafter.Get()))
        operatorEntity->GetHost().SendEvent(OSTRAK_EVENT_STOPCURRENTACTION, nullptr, true);
}

void OstrakConstructionComponent::CompleteCrafting()
{
    // The component may be destroyed with its site below: keep what follows
    // on this host's side until the end.
    SafePointer<OstrakConstructionComponent> self(this);
    OstrakCraftingBaseComponent::CompleteCrafting();
    TellCrafter(true);
    AddCraftedItems(1);
    // A null pointer here means this object is gone; writing State or Initialized, or calling a
    // member, would then touch freed memory.
    if (!self.Get())
        return;
    State = OSTRAK_CRAFTING_IDLE;
    if (auto* site = dynamic_cast<OstrakItemEntity*>(GetOwnerEntity()))
        site->RefreshContextMenu(true, false);
    StopOperator();
    Initialized = false;
}

// Shelter objects and upgrades replace the site, defences are finished by an event on the site's
// own host, and other modes do neither. The base class's handling follows in every case.
void OstrakConstructionComponent::AddCraftedItems(uint32_t count)
{
    const OstrakItemElementConfig* item = ItemAt(CraftedItemIndex);
    Entity* site = GetOwnerEntity();
    const uint32_t mode = item ? item->DeploymentMode : uint32_t(OstrakItemElementConfig::DEPLOY_INVENTORY);
    // These modes can only have come from a real item, because a missing one yields
    // DEPLOY_INVENTORY; item is therefore dereferenced below without a test.
    if ((mode == OstrakItemElementConfig::DEPLOY_SHELTER || mode == OstrakItemElementConfig::DEPLOY_UPGRADE) &&
        gOstrakScene && site)
    {
        Entity* built = gEntityManager.CreateEntityInGame(item->ShelterItemName.GetTextSafe(), nullptr,
                                                          site->GetGlobalLocationMatrix(), 0);
        if (built)
        {
            built->SetLayer(site->GetLayer());
            // The type check is what permits the static_cast. A template that is not a game entity
            // cannot be added to the scene, so the entity just created is deleted again.
            if (TemplateRegister::GetInstance().IsA(built->GetTypeId(), OSTRAK_ENTITY_GAMEENTITY))
            {
                auto* game = static_cast<OstrakGameEntity*>(built);
                gOstrakScene->AddEntity(game);
                game->SetSavable(true);
            }
            else
            {
                built->DeleteMe();
            }
        }
        if (OstrakGameEntity* gameSite = AsGameEntity(site))
            gOstrakScene->ScheduleKill(gameSite);
    }
    else if (mode == OstrakItemElementConfig::DEPLOY_SHELTER_DEFENCE && GetMyHost())
    {
        GetMyHost()->SendEvent(OSTRAK_EVENT_COMPLETEDEFENCECONSTRUCTION, nullptr, true);
    }
    GameConsole::Print(1, 0, "The construction of %s at %s is finished", item ? item->Name.GetTextSafe() : "?",
                       site ? site->GetNameText() : "?");
    OstrakCraftingBaseComponent::AddCraftedItems(count);
    if (item && item->Name == NameString("Bed") && gOstrakScene &&
        OstrakScene::GetBedCount() >= gOstrakScene->GetDwellerCount() - 1)
        gOstrakAchievementTracker.UnlockAchievement("BEDS_FOR_ALL_DWELLERS");
}

// A defence site is kept and told of the cancellation; for any other mode, an unknown item
// included, the site itself is scheduled for removal.
void OstrakConstructionComponent::CancelCrafting(OstrakInventoryContainer* container)
{
    OstrakCraftingBaseComponent::CancelCrafting(container);
    TellCrafter(false);
    // Cleared before the events below, so a usability query raised while they are handled already
    // gets false.
    Initialized = false;
    if (GetDeploymentMode() == OstrakItemElementConfig::DEPLOY_SHELTER_DEFENCE)
    {
        if (GetMyHost())
            GetMyHost()->SendEvent(OSTRAK_EVENT_CANCELDEFENCECONSTRUCTION, nullptr, true);
    }
    else if (gOstrakScene)
    {
        if (OstrakGameEntity* site = AsGameEntity(GetOwnerEntity()))
            gOstrakScene->ScheduleKill(site);
    }
    StopOperator();
}

// ---------------------------------------------------------------------------
// Automatic start

RTTI_IMPLEMENT_CLASS(OstrakAutoConstructionComponentConfig, OstrakComponentConfig,
                     "Starts the construction of a site placed ready-made")

void OstrakAutoConstructionComponentConfig::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddFloatProperty("CraftTotalTime", &OstrakAutoConstructionComponentConfig::CraftTotalTime, 0, nullptr,
                        "Seconds of work the construction needs");
}

OstrakComponent* OstrakAutoConstructionComponentConfig::CreateComponent()
{
    return new OstrakAutoConstructionComponent(this);
}

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakAutoConstructionComponent, OstrakComponent,
                              "Starts its site's construction after the entity's initialisation")

void OstrakAutoConstructionComponent::RegisterProperties(RTTIPropertyManager*) {}

OstrakAutoConstructionComponent::OstrakAutoConstructionComponent(OstrakAutoConstructionComponentConfig* config)
    : OstrakComponent(config), AutoConfig(config)
{
    EventList.Add(OSTRAK_EVENT_ONAFTERINIT);
}

// Acts once the entity is initialised, since it needs the site's template name. The first table
// entry whose incomplete-item name equals that name exactly, case included, gives the item index.
void OstrakAutoConstructionComponent::HandleEvent(OstrakComponentHost* host, uint32_t eventId, void*, void*)
{
    if (eventId != OSTRAK_EVENT_ONAFTERINIT || !GetMyHost())
        return;
    (void)host;
    Entity* site = GetMyHost()->GetOwnerEntity();
    const char* templateName = site ? site->GetTemplateFullName(false) : nullptr;
    int32_t index = -1;
    // A null template name ends the loop at once, leaving index at -1 for the warning below; it
    // also keeps null out of strcmp.
    for (int i = 0; i < gOstrakItemConfig.Entries.Size() && templateName; ++i)
    {
        const NameString& incomplete = gOstrakItemConfig.Entries[i].IncompleteShelterItemName;
        // Items without an incomplete form have an empty name and are skipped.
        if (!incomplete.IsEmpty() && std::strcmp(incomplete.GetText(), templateName) == 0)
        {
            index = i;
            break;
        }
    }
    if (index < 0)
    {
        GameConsole::PrintWarning(2, "OstrakAutoConstructionComponent: no item is built at %s (template %s)",
                                  site ? site->GetNameText() : "", templateName ? templateName : "");
        return;
    }
    OstrakConstructionStart start;
    start.ItemIndex = index;
    // All the work is the user's: a CraftTotalTime of 30 gives 30 seconds of user time and none of
    // device time.
    start.UserCraftTotalTime = AutoConfig ? AutoConfig->CraftTotalTime : 0.0f;
    start.DeviceCraftTotalTime = 0.0f;
    // Goes through the host, so the construction component on the same entity receives it just as
    // it would a crafter's order.
    GetMyHost()->SendEvent(OSTRAK_EVENT_INITCONSTRUCTION, &start, true);
}
