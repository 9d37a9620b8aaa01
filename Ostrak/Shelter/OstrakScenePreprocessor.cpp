/*
 * Prepares a location's scene for play: it fills containers with loot, puts characters at spawn
 * points, clears away scavenge markers and character prototypes, and then tells the game entities
 * that the scene is ready. Process drives this, and its order matters, because later steps destroy
 * the markers and spawn points that earlier ones read. What outlasts a visit sits in the location
 * record of gOstrakGlobalState, whose loot pool limits item counts and whose Visited flag keeps
 * characters from being spawned again. Separate calls strip tagged items after winter, look up
 * price changes and read or write scene configurations by index.
 */
#include "Ostrak/Shelter/OstrakScenePreprocessor.h"

#include <cfloat>
#include <cstdlib>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/RandomSeed.h"
#include "Engine/Scene/EntityLayer.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Components/OstrakScavengableItem.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakLocationStateInfo.h"
#include "Ostrak/Data/OstrakLootGenerator.h"
#include "Ostrak/Data/OstrakWinterConfig.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Shelter/OstrakScene.h"

OstrakScenePreprocessor gOstrakScenePreprocessor;

namespace
{
// Null counts as no kind at all, so results of a name search or GetParent can be passed in
// unchecked, and a true result allows the cast that follows.
bool IsKind(const Entity* entity, uint32_t type)
{
    return entity && TemplateRegister::GetInstance().IsA(entity->GetTypeId(), type);
}

NameString CurrentSceneName() { return NameString(gEntityManager.GetSceneFileName()); }

// Enough for finding the nearest of several, since squaring keeps the order of distances and saves
// the root.
float SquaredDistance(const Vector& a, const Vector& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Sends the event to the component host of every spawn point, in list order.
void GatherSpawnPoints(OstrakSpawnPointQuery& query)
{
    if (!gOstrakScene)
        return;
    // The answers travel back through the list that query.Result points to, which SpawnCharacter
    // reads afterwards. The count is read anew on each turn in case a listener changes the list.
    for (int i = 0; i < gOstrakScene->GetSpawnPointCount(); ++i)
        if (OstrakGameEntity* point = gOstrakScene->GetSpawnPoint(i))
            point->Host.SendEvent(OSTRAK_EVENT_GATHERSPAWNPOINTS, &query, true);
}
}  // namespace

// ---------------------------------------------------------------------------
// The whole preparation

void OstrakScenePreprocessor::Process(bool firstVisit)
{
    // A first visit hands out generated loot and the contents of the markers. A later one moves
    // entities to spawn points, which has to happen before ApplyLocationState, as that may destroy
    // the points.
    if (firstVisit)
    {
        if (gOstrakScene && gOstrakScene->GetLootGenerator())
        {
            const OstrakLootGenerator generator(gOstrakScene->GetLootGenerator(), 255);
            DynArray<OstrakSimpleItemListEntry> loot;
            generator.Generate(loot);
            generator.Distribute(loot);
        }
        AssignScavengableItems();
    }
    else if (gOstrakScene && gOstrakScene->GetSpawnPointCount() > 0)
        PlaceEntitiesAtSpawnPoints();
    ApplyLocationState();
    // Comes after AssignScavengableItems, which still needs the markers' templates and positions.
    // It runs on later visits too.
    DestroyScavengableItemMarkers();

    // Collected only now, so that characters spawned by ApplyLocationState are included and the
    // prototypes it removed are not.
    DynArray<Entity*> entities;
    gEntityManager.CollectLiveEntitiesByIndex(entities);
    DynArray<SafePointer<OstrakGameEntity>> gameEntities;
    for (Entity* entity : entities)
        if (IsKind(entity, OSTRAK_ENTITY_GAMEENTITY))
            gameEntities.Add(SafePointer<OstrakGameEntity>(static_cast<OstrakGameEntity*>(entity)));
    for (SafePointer<OstrakGameEntity>& entry : gameEntities)
    {
        OstrakGameEntity* entity = entry.Get();
        if (!entity)
            continue;
        if (firstVisit)
            entity->Host.SendEvent(OSTRAK_EVENT_ONAFTERFIRSTSCENEINIT, nullptr, true);
        // Fetched again because the event just sent may have destroyed the entity.
        if ((entity = entry.Get()) != nullptr)
            entity->OnAfterSceneInit();
    }
    if (gOstrakScene)
        gOstrakScene->UpdateRoomOccupation();
}

// Passes the equipment of each marker to one item entity: the marker's parent if that is an item,
// otherwise the nearest item with a Scavenge action. The parent is taken even if it has no such
// action.
void OstrakScenePreprocessor::AssignScavengableItems()
{
    DynArray<Entity*> entities;
    gEntityManager.CollectLiveEntitiesByIndex(entities);
    DynArray<SafePointer<OstrakScavengableItemEntity>> markers;
    DynArray<SafePointer<OstrakItemEntity>> containers;
    for (Entity* entity : entities)
    {
        if (IsKind(entity, OSTRAK_ENTITY_SCAVENGABLEITEM))
            markers.Add(SafePointer<OstrakScavengableItemEntity>(static_cast<OstrakScavengableItemEntity*>(entity)));
        else if (IsKind(entity, OSTRAK_ENTITY_ITEMENTITY) &&
                 static_cast<OstrakItemEntity*>(entity)->GetActionWithTag("Scavenge"))
            containers.Add(SafePointer<OstrakItemEntity>(static_cast<OstrakItemEntity*>(entity)));
    }

    for (SafePointer<OstrakScavengableItemEntity>& entry : markers)
    {
        OstrakScavengableItemEntity* marker = entry.Get();
        if (!marker)
            continue;
        OstrakItemEntity* target = nullptr;
        if (IsKind(marker->GetParent(), OSTRAK_ENTITY_ITEMENTITY))
            target = static_cast<OstrakItemEntity*>(marker->GetParent());
        else
        {
            float best = FLT_MAX;
            const Vector& at = marker->GetGlobalPosition();
            for (SafePointer<OstrakItemEntity>& candidate : containers)
            {
                OstrakItemEntity* container = candidate.Get();
                if (!container)
                    continue;
                const float d = SquaredDistance(container->GetGlobalPosition(), at);
                // The strict comparison lets the first of two equally near containers win. Without
                // a container, target stays null and the marker's equipment is not handed out.
                if (d < best)
                {
                    best = d;
                    target = container;
                }
            }
        }
        const OstrakScavengableItemTemplate* t = marker->GetScavengableTemplate();
        if (target && t)
            target->AddEquipmentEntries(t->Equipment);
    }
}

void OstrakScenePreprocessor::PlaceEntitiesAtSpawnPoints()
{
    DynArray<Entity*> entities;
    gEntityManager.CollectLiveEntitiesByIndex(entities);
    DynArray<SafePointer<OstrakGameEntity>> movers;
    // Entities opt in through UseSpawnPoints. They are gathered before the first one is moved and
    // checked again when their turn comes.
    for (Entity* entity : entities)
        if (IsKind(entity, OSTRAK_ENTITY_GAMEENTITY) && static_cast<OstrakGameEntity*>(entity)->UseSpawnPoints)
            movers.Add(SafePointer<OstrakGameEntity>(static_cast<OstrakGameEntity*>(entity)));
    for (SafePointer<OstrakGameEntity>& mover : movers)
        if (OstrakGameEntity* entity = mover.Get())
            entity->PlaceAtSpawnPoint();
}

// Brings the scene in line with the record kept for this location. Characters are spawned while
// their prototypes and the spawn points still exist; both are removed further down.
void OstrakScenePreprocessor::ApplyLocationState()
{
    OstrakLocationStateInfo* state = gOstrakGlobalState.FindLocationStateInfo(CurrentSceneName());
    // A scene without a record is left as it is, spawn points included.
    if (!state)
        return;
    if (state->Visited)
        TrimLootToPool(state->LootItemPool);
    else
    {
        // Distribution works on a copy, so whatever it does to the list, the recorded pool keeps
        // its counts for the trimming that follows and for later visits.
        DynArray<OstrakSimpleItemListEntry> pool(state->LootItemPool);
        const OstrakLootGenerator generator(state->GetLootGenerator(), 255);
        generator.Distribute(pool);
        TrimLootToPool(state->LootItemPool);
        // The record itself is passed, not a copy, because SpawnCharacter writes the new
        // character's GUID into it.
        for (int i = 0; i < state->CharacterSpawns.Size(); ++i)
            SpawnCharacter(state->CharacterSpawns[i]);
    }

    // The character prototypes of the design layer go.
    EntityLayerSystem* layers = gEntityManager.GetLayerSystem();
    EntityLayerGroup* design = layers ? layers->Root.FindGroupByName("Design") : nullptr;
    const char* layerName = state->Config.CharactersLayer.GetText();
    // The design group, the layer name or the layer may be missing; then no prototypes are
    // removed.
    EntityLayer* layer = design && layerName && *layerName ? design->FindLayerByName(layerName) : nullptr;
    if (layer)
    {
        DynArray<Entity*> entities;
        gEntityManager.CollectLiveEntitiesByIndex(entities);
        DynArray<SafePointer<OstrakGameEntity>> prototypes;
        for (Entity* entity : entities)
            if (IsKind(entity, OSTRAK_ENTITY_GAMEENTITY) && entity->GetLayer() == layer->GetId())
                prototypes.Add(SafePointer<OstrakGameEntity>(static_cast<OstrakGameEntity*>(entity)));
        for (SafePointer<OstrakGameEntity>& prototype : prototypes)
            if (OstrakGameEntity* entity = prototype.Get())
            {
                // With a scene present, removal goes through it; the entity manager is called
                // directly only when there is none.
                if (gOstrakScene)
                    gOstrakScene->RemoveEntity(entity);
                else
                    gEntityManager.DestroyEntity(entity);
            }
    }

    // From now on, entering this location trims the loot but spawns no characters and distributes
    // nothing from the pool.
    state->Visited = true;
    if (gOstrakScene)
        gOstrakScene->DestroySpawnPoints();
    if (gOstrakGlobalState.IsWinter || gOstrakWinterConfig.DebugWinter)
        ApplyWinterChopping();
    state->RefreshCharacterInfo();
}

// Removes items at random until the containers hold no more of each pooled item than the pool
// states. Missing items are not added, and items the pool does not name are left alone.
void OstrakScenePreprocessor::TrimLootToPool(const DynArray<OstrakSimpleItemListEntry>& pool)
{
    DynArray<Entity*> entities;
    gEntityManager.CollectLiveEntitiesByIndex(entities);
    DynArray<OstrakInventoryContainer*> stores;
    for (Entity* entity : entities)
    {
        // What dwellers and enemies carry is neither counted nor taken away.
        if (!IsKind(entity, OSTRAK_ENTITY_ITEMENTITY) ||
            (entity->GetGroup() & (OSTRAK_GROUP_DWELLER | OSTRAK_GROUP_ENEMY)))
            continue;
        OstrakInventoryContainer& store = static_cast<OstrakItemEntity*>(entity)->EquipmentContainer;
        // These are raw pointers into the entities, so no entity may be destroyed before the
        // trimming is done.
        if (store.GetElementCount() > 0)
            stores.Add(&store);
    }

    DynArray<OstrakInventoryContainer*> holders;
    for (const OstrakSimpleItemListEntry& entry : pool)
    {
        holders.Clear();
        // Counted in 64 bits, so adding up many containers cannot overflow an int.
        int64_t total = 0;
        for (OstrakInventoryContainer* store : stores)
        {
            const int count = store->GetItemCount(entry.Name);
            if (count > 0)
            {
                holders.Add(store);
                total += count;
            }
        }
        // With 5 and 2 items found and 3 in the pool, the surplus is 7 - 3 = 4, so four single
        // items go. A shortage makes it negative and skips the loop.
        int64_t surplus = total - int64_t(entry.Count);
        while (surplus > 0 && holders.Size() > 0)
        {
            // The draw is between containers, not items: the one with 5 and the one with 2 are
            // equally likely to lose the next item.
            const int index = int(gRandomSeed.MultiplyCarryRandom() % uint32_t(holders.Size()));
            OstrakInventoryContainer* store = holders[index];
            store->RemoveItems(entry.Name, 1, false);
            // An emptied container leaves the draw, or later turns would be spent on it without
            // removing anything.
            if (store->GetItemCount(entry.Name) == 0)
                holders.RemoveFast(index);
            --surplus;
        }
    }
}

// Clones the named prototype, copies its saved component state, and puts the clone at a random
// free spawn point of the wanted group, using that point up. Without a prototype or a point, no
// character appears.
void OstrakScenePreprocessor::SpawnCharacter(OstrakCharacterSpawnEntry& spawn)
{
    const char* name = spawn.CharacterEntityName.GetText();
    Entity* found = name && *name ? gEntityManager.FindEntityByName(name) : nullptr;
    if (!IsKind(found, OSTRAK_ENTITY_GAMEENTITY))
        return;
    OstrakGameEntity* prototype = static_cast<OstrakGameEntity*>(found);
    // The copy starts with nothing equipped.
    if (IsKind(prototype, OSTRAK_ENTITY_ITEMENTITY))
    {
        // The slots are cleared on the prototype itself, before cloning. It therefore stays
        // unequipped even if no spawn point is found below.
        OstrakItemEntity* item = static_cast<OstrakItemEntity*>(prototype);
        for (uint32_t slot = 0; slot < uint32_t(OstrakCarriedItems::SLOT_COUNT); ++slot)
            if (!item->GetEquippedItemInSlot(slot).IsEmpty())
                item->UnequipSlot(slot);
    }

    DynArray<SafePointer<Entity>> result;
    OstrakSpawnPointQuery query;
    query.GroupName = spawn.SpawnerGroupName;
    query.EntityName = spawn.CharacterEntityName;
    query.Result = &result;
    GatherSpawnPoints(query);
    // Drops points that are gone, so that the emptiness test below counts usable ones.
    for (int i = result.Size() - 1; i >= 0; --i)
        if (!result[i].Get())
            result.Remove(i);
    if (result.Size() == 0)
    {
        const char* group = spawn.SpawnerGroupName.GetText();
        GameConsole::PrintWarning(0, "Spawn point group [%s] is EMPTY!", group ? group : "");
        return;
    }

    Entity* cloned = gEntityManager.CloneEntity(prototype, false);
    if (!IsKind(cloned, OSTRAK_ENTITY_GAMEENTITY))
    {
        gEntityManager.DestroyEntity(cloned);
        return;
    }
    OstrakGameEntity* clone = static_cast<OstrakGameEntity*>(cloned);
    // Watches the clone, since OnInit or joining the scene may destroy it. The raw pointer may be
    // used further only while this one is still set.
    SafePointer<OstrakGameEntity> alive(clone);
    clone->OnInit();
    if (gOstrakScene && alive.Get())
        gOstrakScene->AddEntity(clone);
    if (!alive.Get())
        return;

    const int components = prototype->Host.GetComponentCount();
    BR_ASSERT(components == clone->Host.GetComponentCount() &&
              "gent->GetComponentCount() == spawnedGent->GetComponentCount()");
    DynArray<char> scratch;
    // State is matched by index, so both entities need the same components in the same order.
    // Testing both counts keeps the loop in bounds if they differ.
    for (int i = 0; i < components && i < clone->Host.GetComponentCount(); ++i)
    {
        OstrakComponent* from = prototype->Host.GetComponent(i);
        OstrakComponent* to = clone->Host.GetComponent(i);
        if (!from || !to || !from->HasSaveState())
            continue;
        // The call with a null buffer yields the size and the second one writes the data. The
        // buffer is reused from one component to the next.
        const uint32_t size = from->SolidSerialize(nullptr, 0);
        scratch.Resize(int(size));
        from->SolidSerialize(scratch.GetData(), 0);
        to->SolidDeserialize(scratch.GetData(), scratch.GetData() + size, 0);
    }

    // A recorded GUID is given to the clone, so that the character keeps its identity; with none
    // recorded, the clone's own is stored for next time.
    if (!spawn.EntityGUID.IsZero())
        clone->SetGUID(spawn.EntityGUID);
    else
        spawn.EntityGUID = clone->GetGUID();

    // The list cannot be empty here, so the remainder is never taken by zero.
    Entity* point = result[std::rand() % result.Size()].Get();
    clone->SetGlobalPosition(point->GetGlobalPosition());
    // The clone leaves the prototype's layer for that of its point. Otherwise the clearing of the
    // characters layer in ApplyLocationState would remove it along with the prototypes.
    clone->SetLayer(point->GetLayer());
    if (gOstrakScene)
    {
        OstrakGameEntity* spawnPoint = IsKind(point, OSTRAK_ENTITY_GAMEENTITY) ? static_cast<OstrakGameEntity*>(point)
                                                                              : nullptr;
        // Taken off the list before it is destroyed, so the next character cannot be given the
        // same point.
        gOstrakScene->RemoveSpawnPoint(spawnPoint);
        if (spawnPoint)
            gOstrakScene->RemoveEntity(spawnPoint);
        else
            gEntityManager.DestroyEntity(point);
    }
}

// Carries out choppings that were recorded as a number only. The first items in collection order
// that listen for the event receive it, as many as the record states.
void OstrakScenePreprocessor::ApplyWinterChopping()
{
    DynArray<Entity*> entities;
    gEntityManager.CollectLiveEntitiesByIndex(entities);
    DynArray<SafePointer<OstrakItemEntity>> choppable;
    for (Entity* entity : entities)
        if (IsKind(entity, OSTRAK_ENTITY_ITEMENTITY) &&
            static_cast<OstrakItemEntity*>(entity)->Host.HasListener(OSTRAK_EVENT_KILL_CHOPPING_ITEM, true))
            choppable.Add(SafePointer<OstrakItemEntity>(static_cast<OstrakItemEntity*>(entity)));

    OstrakWinterLocationData* winter = gOstrakGlobalState.GetWinterLocationData(CurrentSceneName(), false);
    if (!winter)
        return;
    // Read before the events are sent, as they may change the records. With 3 recorded and 2 items
    // found, both get the event and the rest is dropped.
    const uint32_t count = winter->RemovedChoppingComponents;
    for (uint32_t i = 0; i < count && i < uint32_t(choppable.Size()); ++i)
        if (OstrakItemEntity* item = choppable[int(i)].Get())
            item->Host.SendEvent(OSTRAK_EVENT_KILL_CHOPPING_ITEM, nullptr, true);
    // The event may have changed the records: look the location up again.
    if ((winter = gOstrakGlobalState.GetWinterLocationData(CurrentSceneName(), false)) != nullptr)
        winter->RemovedChoppingComponents = 0;
}

void OstrakScenePreprocessor::DestroyScavengableItemMarkers()
{
    DynArray<Entity*> entities;
    gEntityManager.CollectLiveEntitiesByIndex(entities);
    DynArray<SafePointer<Entity>> markers;
    for (Entity* entity : entities)
        if (IsKind(entity, OSTRAK_ENTITY_SCAVENGABLEITEM))
            markers.Add(SafePointer<Entity>(entity));
    // Deletes in a second pass, over safe pointers, so that a marker that went with an earlier one
    // is skipped.
    for (SafePointer<Entity>& marker : markers)
        if (Entity* entity = marker.Get())
            entity->DeleteMe();
}

// ---------------------------------------------------------------------------
// Winter's end and prices

void OstrakScenePreprocessor::RemoveItemsAfterWinter()
{
    // Clears the tagged items from three places in turn: crafting items that hold finished goods,
    // the global inventory and the loot containers.
    DynArray<NameString> tags;
    tags.Add(gOstrakWinterConfig.RemoveItemsMatchingTagAfterWinter);

    DynArray<Entity*> entities;
    gEntityManager.CollectLiveEntitiesByIndex(entities);
    DynArray<SafePointer<OstrakItemEntity>> crafters;
    for (Entity* entity : entities)
        if (IsKind(entity, OSTRAK_ENTITY_ITEMENTITY) &&
            static_cast<OstrakItemEntity*>(entity)->Host.HasListener(OSTRAK_EVENT_TAKECRAFTEDITEMS, true))
            crafters.Add(SafePointer<OstrakItemEntity>(static_cast<OstrakItemEntity*>(entity)));
    for (SafePointer<OstrakItemEntity>& crafter : crafters)
        if (OstrakItemEntity* item = crafter.Get())
        {
            // Each listener gets its own copy, so one that changes the list does not affect the
            // next or the name lookup below.
            DynArray<NameString> copy(tags);
            item->Host.SendEvent(OSTRAK_EVENT_DESTROYCRAFTEDITEMS, &copy, true);
        }

    DynArray<NameString> names;
    gOstrakItemConfig.GetEntryNamesWithTags(tags, names);
    OstrakInventoryContainer& shelter = gOstrakGlobalState.GlobalInventory;
    // Runs from the end, because taking out a whole stack may remove its entry and shift those
    // behind it.
    for (int i = shelter.GetElementCount() - 1; i >= 0; --i)
        if (names.Contains(shelter.GetElement(i).Name))
            shelter.RemoveItemsAt(i, shelter.GetElement(i).GetCount(), false);

    DynArray<OstrakLootGenerator::LootContainerInfo> containers;
    OstrakLootGenerator::CollectContainers(containers);
    for (const NameString& name : names)
        for (OstrakLootGenerator::LootContainerInfo& container : containers)
            if (OstrakItemEntity* item = container.Container.Get())
            {
                OstrakInventoryContainer& store = item->EquipmentContainer;
                for (int i = store.GetElementCount() - 1; i >= 0; --i)
                    if (store.GetElement(i).Name == name)
                        store.RemoveItemsAt(i, store.GetElement(i).GetCount(), false);
            }
}

// The first rule that fits decides; overlapping rules are not multiplied together. An item without
// a fitting rule keeps its price, with a factor of 1.
float OstrakScenePreprocessor::GetItemPriceMultiplier(const NameString& itemName) const
{
    const DynArray<OstrakItemPriceChangeRule>* rules = gOstrakGlobalState.GetItemPriceChangeRules();
    if (!rules)
        return 1.0f;
    const int64_t day = gOstrakGlobalState.CurrentDay;
    // Both end days count: a rule from 5 to 8 holds on days 5 and 8 but not on day 9.
    for (const OstrakItemPriceChangeRule& rule : *rules)
        if (rule.From <= day && day <= rule.To && rule.ItemNames.Contains(itemName))
            return rule.PriceMult;
    return 1.0f;
}

// ---------------------------------------------------------------------------
// Scene configuration files

void OstrakScenePreprocessor::AddSceneFile(const NameString& sceneName)
{
    const char* name = sceneName.GetText();
    // A scene without a name or an xml file is skipped silently. Indices therefore count the
    // scenes accepted, not the calls made.
    if (!name || !*name || !FileSystem::FileExists(name, "xml", "scenes"))
        return;
    OstrakLocationConfig config;
    config.Load(sceneName);
    SceneConfigs.Add(config);
}

NameString OstrakScenePreprocessor::GetSceneName(int index) const
{
    BR_ASSERT(index >= 0 && index < SceneConfigs.Size());
    // The range is tested again here, so a bad index gives an empty name where the assert does not
    // stop the program.
    return index >= 0 && index < SceneConfigs.Size() ? SceneConfigs[index].SceneName : NameString();
}

// Stores one entry, numbered in the order AddSceneFile accepted them. A bad index writes nothing
// and returns false, as a failed write may.
bool OstrakScenePreprocessor::WriteSceneConfig(int index, FileWriter& writer)
{
    BR_ASSERT(index >= 0 && index < SceneConfigs.Size());
    if (index < 0 || index >= SceneConfigs.Size())
        return false;
    return SceneConfigs[index].SolidSerializeToFileWriter(writer, 0);
}

// Reads into an existing entry, so the scene must have been added before, and under the same index
// it was written with.
bool OstrakScenePreprocessor::ReadSceneConfig(int index, FileReader& reader)
{
    BR_ASSERT(index >= 0 && index < SceneConfigs.Size());
    if (index < 0 || index >= SceneConfigs.Size())
        return false;
    return SceneConfigs[index].SolidDeserializeFromFileReader(reader, 0);
}
