// The global state's scavenge locations: setting a location scene up when
// the night's scavenger arrives and capturing it when the scavenger leaves.
#include <cfloat>

#include "Core/Memory.h"
#include "Core/GameConsole.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityLayer.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Data/OstrakScavengeLocationsConfig.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakGameEntityTemplate.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Shelter/OstrakFieldOfVision.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakScenePreprocessor.h"

namespace
{
constexpr uint8_t CHANNEL_SCRIPT = 4;

// A null entity is of no type, so callers can pass a lookup result without testing it first.
bool IsA(const Entity* entity, uint32_t type)
{
    return entity && TemplateRegister::GetInstance().IsA(entity->GetTypeId(), type);
}

// A method of the scene's Lua class, with the first-visit flag when given.
void CallSceneHook(const char* method, const bool* firstVisit)
{
    // Without a scene or an open Lua state the hook is skipped silently, and the callers carry on
    // with their remaining steps.
    if (!gOstrakScene || !gLua.IsOpen())
        return;
    // The argument count in the call below has to match what is pushed here: one with the flag,
    // none without.
    if (firstVisit)
        gLua.PushBool(*firstVisit);
    gLua.CallClassMethod(firstVisit ? 1 : 0, 0, gOstrakScene, "OstrakScene", method);
}

// The live game entities carrying the dweller flag.
void CollectDwellers(DynArray<OstrakGameEntity*>& out)
{
    DynArray<Entity*> live;
    gEntityManager.CollectLiveEntitiesByIndex(live);
    for (Entity* entity : live)
        if (entity->IsInGroups(OSTRAK_GROUP_DWELLER) && IsA(entity, OSTRAK_ENTITY_GAMEENTITY))
            out.Add(static_cast<OstrakGameEntity*>(entity));
}

// Every dweller leaves the scene (de-initialised, out of every list).
void RemoveDwellersFromScene()
{
    // Gathered in full before the first dweller goes, so that no removal changes a list that is
    // still being walked.
    DynArray<OstrakGameEntity*> dwellers;
    CollectDwellers(dwellers);
    for (OstrakGameEntity* dweller : dwellers)
    {
        // Without a scene there are no scene lists to leave, so the entity manager destroys the
        // dweller directly.
        if (gOstrakScene)
            gOstrakScene->RemoveEntity(dweller);
        else
            gEntityManager.DestroyEntity(dweller);
    }
    if (gOstrakScene)
        gOstrakScene->PurgeDeadEntries();
}

// Gives an index rather than a pointer because the array can grow and move its elements. -1 means
// the location has no record yet, which InitLevel takes as a first visit.
int FindStateIndex(const DynArray<OstrakScavengeLocationState>& states, const NameString& location)
{
    for (int i = 0; i < states.Size(); ++i)
        if (states[i].LocationId == location)
            return i;
    return -1;
}

// Discovered flags of the scene's rooms into the bit vector; the areas of
// all rooms and of the discovered ones (floor rectangle, x by z).
void CaptureRooms(BitVector& bits, float& totalArea, float& visitedArea)
{
    totalArea = 0.0f;
    visitedArea = 0.0f;
    const int count = gOstrakScene ? gOstrakScene->GetRooms().Size() : 0;
    // Resized and cleared together, so that no flag of an earlier capture survives. Without a
    // scene the vector ends up with no bits and both areas stay 0.
    bits.Resize(uint32_t(count));
    bits.ClearAll();
    for (int i = 0; i < count; ++i)
    {
        const OstrakSceneRoom& room = gOstrakScene->GetRooms()[i];
        // A room from x 0 to 8 and z 2 to 5 gives 8 * 3 = 24; its height plays no part.
        const float area = (room.Box.Max.x - room.Box.Min.x) * (room.Box.Max.z - room.Box.Min.z);
        totalArea += area;
        if (room.Discovered)
        {
            bits.Set(uint32_t(i));
            visitedArea += area;
        }
    }
}

// The rooms' discovered flags from the bits when the counts agree.
void RestoreRooms(const BitVector& bits)
{
    if (!gOstrakScene)
        return;
    DynArray<OstrakSceneRoom>& rooms = gOstrakScene->GetRooms();
    // Bits belong to rooms by position alone. With 12 rooms and 10 stored bits no flag could be
    // matched to its room, so the scene keeps its own flags.
    if (uint32_t(rooms.Size()) != bits.GetBitCount())
        return;
    for (int i = 0; i < rooms.Size(); ++i)
        rooms[i].Discovered = bits.Get(uint32_t(i));
    // Submitted after the loop, so that the field of vision gets the finished set of flags.
    gOstrakFieldOfVision.SubmitRoomQuads();
}
}  // namespace

// The pointer goes into the array itself, so it must not be kept across the adding of a record;
// null when the location has none.
OstrakScavengeLocationState* OstrakGlobalState::FindScavengeLocationState(const NameString& location)
{
    const int index = FindStateIndex(ScavengeLocationStates, location);
    return index >= 0 ? &ScavengeLocationStates[index] : nullptr;
}

// Counts locations, not visits: a location visited three times adds 1, and one without a setup
// entry, or with CountVisits off, adds nothing.
int OstrakGlobalState::CountCountedVisits()
{
    int count = 0;
    for (const OstrakScavengeLocationState& state : ScavengeLocationStates)
    {
        const OstrakScavengeLocationEntry* entry = GameSetup.FindLocationEntry(state.LocationId);
        if (entry && entry->CountVisits)
            ++count;
    }
    return count;
}

// Containers with 3 and 2 elements give 5. What a dweller carries is left out, so loot counts as
// taken once a dweller has it.
uint32_t OstrakGlobalState::CountLootElements()
{
    uint32_t count = 0;
    DynArray<Entity*> live;
    gEntityManager.CollectLiveEntitiesByIndex(live);
    for (Entity* entity : live)
        if (IsA(entity, OSTRAK_ENTITY_ITEMENTITY) && !entity->IsInGroups(OSTRAK_GROUP_DWELLER))
            count += uint32_t(static_cast<OstrakItemEntity*>(entity)->EquipmentContainer.GetElementCount());
    return count;
}

// Overwrites the record from the live scene, so it has to run while the location's entities still
// exist.
void OstrakGlobalState::CaptureScavengeLocation(OstrakScavengeLocationState& state)
{
    SaveEntityStates(state.Entities);

    float totalArea = 0.0f;
    float visitedArea = 0.0f;
    CaptureRooms(state.RoomVisibilityFlags, totalArea, visitedArea);

    state.PreservedAIValues.Reset();
    if (gOstrakScene)
        for (const OstrakRememberedValue& value : gOstrakScene->GetRememberedValues())
        {
            OstrakPreservedAIValueEntry entry;
            entry.Name = value.Name;
            entry.Value = value.Value;
            state.PreservedAIValues.Add(entry);
        }

    // A location without room area counts as fully explored; without an
    // original count the item term drops out but keeps its weight. Weights
    // summing to 0 leave no progress to show.
    const float areaWeight = gOstrakMainParams.ScavengeProgressAreaWeight;
    const float itemsWeight = gOstrakMainParams.ScavengeProgressItemsWeight;
    // With weights 0.5 and 0.5, 30 of 40 area units discovered and 5 of 20 items left, this gives
    // 0.375 + 0.375 = 0.75, divided by the weight sum of 1.
    float progress = totalArea > 0.0f ? areaWeight * visitedArea / totalArea : areaWeight;
    if (state.OriginalItemCount != 0)
        progress += itemsWeight * (1.0f - float(CountLootElements()) / float(state.OriginalItemCount));
    const float weights = areaWeight + itemsWeight;
    state.ScavengeProgress = weights != 0.0f ? progress / weights : 0.0f;

    // Dead enemies are remembered by GUID; InitLevel destroys the entities with these GUIDs on a
    // later visit, so that the dead do not return.
    state.RemovedEntities.Reset();
    DynArray<Entity*> live;
    gEntityManager.CollectLiveEntitiesByIndex(live);
    for (Entity* entity : live)
        if (entity->IsInGroups(OSTRAK_GROUP_ENEMY) && IsA(entity, OSTRAK_ENTITY_GAMEENTITY) &&
            static_cast<OstrakGameEntity*>(entity)->IsDead())
            state.RemovedEntities.Add(entity->GetGUID());

    state.VisitedOnDay = CurrentDay;
}

// Handles container components, rooms and remembered values; InitLevel has dealt with the entities
// themselves before the scene was initialised.
void OstrakGlobalState::RestoreScavengeLocation(OstrakScavengeLocationState& state)
{
    RestoreContainerComponentStates(state.Entities);
    RestoreRooms(state.RoomVisibilityFlags);
    if (!gOstrakScene)
        return;
    // Remembering again may grow the scene's list; the record's copy stays.
    const DynArray<OstrakPreservedAIValueEntry> values = state.PreservedAIValues;
    for (const OstrakPreservedAIValueEntry& entry : values)
    {
        // A name without a slot on the blackboard is still remembered below. Capturing rebuilds
        // the record from the scene's remembered values, so a value not remembered here would be
        // lost at the next capture.
        if (NameString* slot = gOstrakScene->GetGlobalBlackboard().GetObject<NameString>(entry.Name))
            *slot = entry.Value;
        gOstrakScene->RememberValue(entry.Name, entry.Value);
    }
}

// The order matters: entities are captured or restored before the scene initialises, the scavenger
// is placed afterwards, and containers, rooms and remembered values follow once the scene is up. A
// scavengeTime is stored first, so the hooks already run with it set.
void OstrakGlobalState::InitLevel(const NameString& location, const SimpleGUID& scavenger,
                                  const SimpleGUID& templateGUID, float scavengeTime)
{
    ScavengeTime = scavengeTime;
    // Has to be read before the new record is added, since from then on the location is found.
    const bool firstVisit = FindStateIndex(ScavengeLocationStates, location) < 0;
    CallSceneHook("OnBeforeInit", &firstVisit);

    if (firstVisit)
    {
        OstrakScavengeLocationState fresh;
        fresh.LocationId = location;
        ScavengeLocationStates.Add(fresh);
        OstrakScavengeLocationState& state = ScavengeLocationStates[ScavengeLocationStates.Size() - 1];
        CaptureScavengeLocation(state);
        ApplySceneSetupLayers(state.Entities, false);
    }
    else
    {
        OstrakScavengeLocationState& state = ScavengeLocationStates[FindStateIndex(ScavengeLocationStates, location)];
        RestoreEntities(state.Entities);
        for (const SimpleGUID& guid : state.RemovedEntities)
            if (Entity* removed = gEntityManager.FindEntityByGUID(guid))
                gEntityManager.DestroyEntity(removed);
    }

    CallSceneHook("Init", nullptr);
    if (gOstrakScene)
        gOstrakScene->InitLevel();
    // If either GUID is zero, the dwellers already in the scene stay and no scavenger is created.
    if (!scavenger.IsZero() && !templateGUID.IsZero())
    {
        RemoveDwellersFromScene();
        PrepareScavenging(scavenger, templateGUID);
    }

    // Looked up again instead of keeping the reference from the branches above, which would dangle
    // if the array had grown in the meantime.
    const int stateIndex = FindStateIndex(ScavengeLocationStates, location);
    if (!BR_CHECK(stateIndex >= 0))
        return;
    ++ScavengeLocationStates[stateIndex].VisitCount;
    RestoreScavengeLocation(ScavengeLocationStates[stateIndex]);
    gOstrakScenePreprocessor.Process(firstVisit);
    // Counted after the preprocessor, so that loot it adds or takes is part of the baseline. Later
    // captures measure progress against this number.
    if (firstVisit)
        ScavengeLocationStates[stateIndex].OriginalItemCount = CountLootElements();
    CallSceneHook("OnAfterInit", &firstVisit);
}

// Builds the scavenger from the template, lays the state stored at home over it and moves it to
// the entrance. InitLevel has removed the dwellers by then, so an early return here leaves the
// scene without a scavenger.
void OstrakGlobalState::PrepareScavenging(const SimpleGUID& scavenger, const SimpleGUID& templateGUID)
{
    Entity* entrance = gEntityManager.FindEntityByName("Entrance");
    if (!entrance)
    {
        GameConsole::PrintError(CHANNEL_SCRIPT,
                                "Cannot find entitiy named 'Entrance'. It's required by the scavenging system");
        return;
    }
    Entity* entity = gEntityManager.CreateEntityInGame(templateGUID, nullptr, Matrix::ONE, 2);
    if (!entity)
        return;
    // A scavenger without a record, or with empty state data, starts with the template's values. A
    // failed read is only reported and the entity is used as it is.
    const OstrakGameStateEntityState* record = GetEntityState(HomeEntities, scavenger);
    if (record && record->StateData.Size() > 0)
    {
        const char* data = reinterpret_cast<const char*>(record->StateData.GetData());
        if (entity->SolidDeserialize(data, data + record->StateData.Size(), 1) == RTTI_READ_FAILED)
            GameConsole::Print(3, 0, "Stored state of the scavenger could not be read");
    }
    // Set after reading the state, so that the entity has the home dweller's identity;
    // OnSaveScavengeState finds the home record by this GUID.
    entity->SetGUID(scavenger);
    // Also after the read, so that a position in the stored data cannot replace the entrance's.
    entity->SetGlobalLocationMatrix(entrance->GetGlobalLocationMatrix());
    if (EntityLayerSystem* layers = gEntityManager.GetLayerSystem())
        if (EntityLayer* layer = layers->Root.FindLayerByName("Default"))
            entity->SetLayer(layer->GetId());
    if (!IsA(entity, OSTRAK_ENTITY_GAMEENTITY))
        return;
    OstrakGameEntity* character = static_cast<OstrakGameEntity*>(entity);
    if (gOstrakScene)
        gOstrakScene->AddEntity(character);
    if (record)
        RestoreComponentStates(*record, character);
}

// The steps depend on each other: the dwellers' state goes into the home records while they still
// exist, then they leave, and only then is the location captured, so that it does not store them
// as its own.
void OstrakGlobalState::OnSaveScavengeState(const NameString& location)
{
    if (OstrakLocationStateInfo* info = FindLocationStateInfo(location))
        info->SaveScavengeState();
    CallSceneHook("OnSaveScavengeState", nullptr);

    DynArray<OstrakGameEntity*> dwellers;
    CollectDwellers(dwellers);
    // Dwellers without a home record are not written back; they go with the removal below.
    for (OstrakGameEntity* dweller : dwellers)
        if (GetEntityState(HomeEntities, dweller->GetGUID()))
            UpdateEntityState(HomeEntities, dweller, true);
    RemoveDwellersFromScene();

    int index = FindStateIndex(ScavengeLocationStates, location);
    if (index < 0)
    {
        OstrakScavengeLocationState fresh;
        fresh.LocationId = location;
        ScavengeLocationStates.Add(fresh);
        index = ScavengeLocationStates.Size() - 1;
    }
    CaptureScavengeLocation(ScavengeLocationStates[index]);
}
