/*
 * Keeps a table with one record per dweller out scavenging and brings those dwellers back to the
 * shelter. A dweller is registered first, then given a return time by OnLeaveLocation, which also
 * sorts the table by that time; OnDayBegin takes the due records from its front, while OnNightEnd
 * brings everybody back at once. A returning dweller is rebuilt from its stored state in
 * gOstrakGlobalState.HomeEntities, where a flag marks it as away, and its equipment goes to the
 * shared GlobalInventory. A dweller that can't be rebuilt yields null, which the callers may log
 * as a death.
 */
#include "Ostrak/Flow/OstrakScavengeReturnSystem.h"

#include <cfloat>
#include <cmath>

#include "Core/GameConsole.h"
#include "Core/MiddlePivotQuickSort.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RTTIPropertyObjects.h"
#include "Core/RandomSeed.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakItemElementConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Data/OstrakRecordRegistration.h"
#include "Ostrak/Data/OstrakScavengeReturnConfig.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakGameEntityTemplate.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Flow/OstrakAchievementTracker.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakDiaryEntry.h"

OstrakScavengeReturnSystem gOstrakScavengeReturnSystem;

namespace
{
constexpr uint8_t CHANNEL_GAME = 0;
constexpr uint8_t CHANNEL_SCRIPT = 4;

// False for null, so a failed creation can be passed straight in before a cast.
bool IsA(const Entity* entity, uint32_t type)
{
    return entity && TemplateRegister::GetInstance().IsA(entity->GetTypeId(), type);
}

// Every dweller of the scene (its children included) hears who came back.
void TellDwellersBackFromScavenge(OstrakGameEntity* returned)
{
    // `returned` may be null: OnDayBegin and OnNightEnd send the event also when nobody could be
    // rebuilt, so its handlers have to expect that.
    if (!gOstrakScene)
        return;
    for (int i = 0; i < gOstrakScene->GetDwellerCount(); ++i)
        if (OstrakGameEntity* dweller = gOstrakScene->GetDweller(i))
            dweller->GetHost().SendEvent(OSTRAK_EVENT_BACKFROMSCAVENGE, returned, true);
}

// The stored entity bytes over the new entity, read within their length; a
// record that fails to read leaves the entity as created.
void ReadStoredEntity(Entity* entity, const OstrakGameStateEntityState& state)
{
    if (state.StateData.Size() == 0)
        return;
    const char* data = reinterpret_cast<const char*>(state.StateData.GetData());
    if (entity->SolidDeserialize(data, data + state.StateData.Size(), 1) == RTTI_READ_FAILED)
        GameConsole::Print(3, CHANNEL_GAME, "Stored state of a returning scavenger could not be read");
}

// The dweller's state in the shelter's stored entities when it is marked
// away; with `created`, the entity rebuilt from it with its GUID.
OstrakGameStateEntityState* AwayState(const SimpleGUID& guid)
{
    OstrakGameStateEntityState* state = gOstrakGlobalState.HomeEntities.Find(guid);
    // Once a return has cleared the flag, the same state is no longer found here, so a dweller
    // isn't rebuilt a second time from it.
    if (!state || !(state->Flags & OstrakGameStateEntityState::FLAG_SCAVENGING))
        return nullptr;
    return state;
}

Entity* CreateFromState(const OstrakGameStateEntityState& state, const SimpleGUID& guid)
{
    Entity* entity = gEntityManager.CreateEntityInGame(state.TemplateGUID, nullptr, Matrix::ONE, 0);
    if (!entity)
        return nullptr;
    ReadStoredEntity(entity, state);
    // Set after the stored bytes are read, so the entity ends up with the record's GUID whatever
    // the read did.
    entity->SetGUID(guid);
    return entity;
}

void SendWounded(OstrakGameEntity* dweller, bool seen)
{
    OstrakReduceParameterLevel reduce;
    reduce.Name = NameString("Wounded");
    // A dweller that an enemy had in range is hit with 2, any other with 1.
    reduce.Amount = seen ? 2 : 1;
    dweller->GetHost().SendEvent(OSTRAK_EVENT_REDUCEPARAMLEVEL, &reduce, true);
}

// The day-begin parameter step of a rebuilt dweller, then its haul.
void TickReturnedParameters(OstrakItemEntity* dweller)
{
    // Both callers run this before AccountLoot, so the activated items are applied while the
    // dweller still has its equipment.
    dweller->TickParameters(true);
    dweller->GetHost().SendEvent(OSTRAK_EVENT_ONDAYBEGINTICKPARAMETERS, nullptr, false);
    dweller->ApplyActivatedItems(false, -1);
}

NameString PersonalName(OstrakGameEntity* dweller)
{
    // The event's handlers fill this local struct, so it must be delivered before SendEvent
    // returns; when none answers, the name stays at its default.
    OstrakPersonalInfo info;
    dweller->GetHost().SendEvent(OSTRAK_EVENT_GETPERSONALINFO_SIMPLE, &info, true);
    return info.Name;
}

bool HasShelterAttackToday()
{
    DynArray<OstrakDiaryEntry*> attacks;
    gOstrakDiary.CollectEntriesOfKind(attacks, OSTRAK_DIARY_SHELTERATTACKED);
    // Only an entry of the current day counts; empty and disabled entries are passed over.
    for (OstrakDiaryEntry* entry : attacks)
        if (entry && !entry->IsDisabled() && entry->Day == gOstrakGlobalState.CurrentDay)
            return true;
    return false;
}

// The world box of a trigger's volume.
bool IsInsideVolume(const Entity* volume, const Vector& point)
{
    // Starts inside out, with the minimum above the maximum, so that the first expansion sets both
    // ends. The result is aligned to the world axes, so for a rotated trigger it can take in
    // points outside the trigger itself.
    BoundingBox4 box(Vector(FLT_MAX, FLT_MAX, FLT_MAX, 1.0f), Vector(-FLT_MAX, -FLT_MAX, -FLT_MAX, 1.0f));
    box.Expand3D(volume->GetLocalBoundingBox(), volume->GetGlobalLocationMatrix());
    return box.Inside3DPoint(point);
}
}  // namespace

RTTI_IMPLEMENT_RECORD(OstrakScavengerData, "A dweller out scavenging")

void OstrakScavengerData::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakScavengerData C;
    m->AddGUIDProperty("EntityGUID", &C::EntityGUID, 0, nullptr, "The dweller's entity");
    m->AddNameStringProperty("DwellerName", &C::DwellerName, 0, nullptr, "Personal name at departure");
    m->AddFloatProperty("ReturnTime", &C::ReturnTime, 0, nullptr, "Day (with fraction) of the return");
    m->AddBoolProperty("DelayedReturn", &C::DelayedReturn, 0, nullptr, "Comes back late and wounded");
    m->AddBoolProperty("SeenByEnemies", &C::SeenByEnemies, 0, nullptr, "An enemy had the dweller in range");
    m->AddMemberProperty<RTTIPropertyEmbeddedObject<OstrakInventoryContainer>>(
        "InitialEquipment", &C::InitialEquipment, 0, nullptr, "What the dweller took along");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakSimpleItemListEntry>>(
        "Loot", &C::Loot, 0, nullptr, "What came back beyond the initial equipment");
}

// Not versioned: the saved form is the bare table.
OSTRAK_IMPLEMENT_EMBEDDED_CLASS(OstrakScavengeReturnSystem, 0, "Dwellers out scavenging and their return")

void OstrakScavengeReturnSystem::RegisterProperties(RTTIPropertyManager* m)
{
    // Only the table is stored here. The entity states and away flags it depends on live in the
    // global state, so a table is of use only together with the global state of the same game.
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakScavengerData>>(
        "ScavengeReturnTable", &OstrakScavengeReturnSystem::ScavengeReturnTable, 0, nullptr,
        "One record per dweller out scavenging");
}

// To be called once per departure: existing records are not looked for, and SetReturn and
// RemoveScavenger stop at the first match. The record goes to the end of the table, out of order
// until SetReturn sorts it.
void OstrakScavengeReturnSystem::RegisterScavenger(OstrakGameEntity* dweller)
{
    if (!dweller)
        return;
    OstrakScavengerData record;
    record.EntityGUID = dweller->GetGUID();
    record.DwellerName = PersonalName(dweller);
    if (IsA(dweller, OSTRAK_ENTITY_ITEMENTITY))
    {
        // Copies names and counts as they are at departure; AccountLoot later subtracts them to
        // tell loot from what the dweller already had.
        const OstrakInventoryContainer& equipment = static_cast<OstrakItemEntity*>(dweller)->EquipmentContainer;
        for (int i = 0; i < equipment.GetElementCount(); ++i)
            record.InitialEquipment.AddItems(equipment.GetElement(i).Name, equipment.GetElement(i).GetCount());
    }
    ScavengeReturnTable.Add(record);
}

// Dates the return of every dweller in the scene and answers whether any of them is delayed. Only
// a dweller outside all the safe triggers at a late departure is delayed; the others are due on
// the current day.
bool OstrakScavengeReturnSystem::OnLeaveLocation(bool late)
{
    float delay = 0.0f;
    if (late)
    {
        const float u = gRandomSeed.CongruentialRandom();
        const float t = 0.1f + 0.79999995f * u;
        // A weighted mean of the two limits plus one day, where a larger t leans towards the
        // minimum. With limits 1 and 3 and u = 0.5, t is about 0.5 and the delay 1 + 0.5 + 1.5 = 3
        // days. It is drawn once, so all delayed dwellers of this departure share it.
        delay = 1.0f + gOstrakMainParams.ScavengeReturnInDaysMin * t + gOstrakMainParams.ScavengeReturnInDaysMax * (1.0f - t);
    }
    // One pass over the live entities gathers both lists, so the loop over the dwellers needn't
    // search the world again.
    DynArray<Entity*> live;
    gEntityManager.CollectLiveEntitiesByIndex(live);
    DynArray<Entity*> safeTriggers;
    DynArray<OstrakGameEntity*> enemies;
    const NameString safeName("SafeReturnTrigger");
    for (Entity* entity : live)
    {
        if (entity->GetName() == safeName)
            safeTriggers.Add(entity);
        // The type test is what makes the cast below valid; the group alone doesn't prove it.
        if (entity->IsInGroups(OSTRAK_GROUP_ENEMY) && IsA(entity, OSTRAK_ENTITY_GAMEENTITY))
            enemies.Add(static_cast<OstrakGameEntity*>(entity));
    }
    bool anyDelayed = false;
    // Without a scene the loop doesn't run, no record is dated and the answer is false.
    for (int i = 0; gOstrakScene && i < gOstrakScene->GetDwellerCount(); ++i)
    {
        OstrakGameEntity* dweller = gOstrakScene->GetDweller(i);
        if (!dweller)
            continue;
        bool safe = false;
        for (Entity* trigger : safeTriggers)
            safe = safe || IsInsideVolume(trigger, dweller->GetGlobalPosition());
        const bool delayed = late && !safe;
        // A new query for each dweller, since InRange stays set once an enemy has answered and
        // also ends the loop over the enemies.
        OstrakIsInRangeQuery query;
        query.Target = dweller;
        for (int e = 0; e < enemies.Size() && !query.InRange; ++e)
            enemies[e]->GetHost().SendEvent(OSTRAK_EVENT_ISINRANGE, &query, true);
        // Does nothing for a dweller that wasn't registered, so RegisterScavenger has to come
        // first.
        SetReturn(dweller->GetGUID(), delayed, query.InRange, delayed ? delay : 0.0f);
        anyDelayed = anyDelayed || delayed;
    }
    return anyDelayed;
}

void OstrakScavengeReturnSystem::SetReturn(const SimpleGUID& guid, bool delayed, bool seen, float delay)
{
    for (OstrakScavengerData& record : ScavengeReturnTable)
    {
        if (!(record.EntityGUID == guid))
            continue;
        // Counted in days from now: on day 5 a delay of 3 gives 8.0, and no delay gives 5.0, which
        // is due at once.
        record.ReturnTime = float(gOstrakGlobalState.CurrentDay) + delay;
        record.DelayedReturn = delayed;
        record.SeenByEnemies = seen;
        // OnDayBegin stops at the first record that isn't due, so the table must stay in ascending
        // order of return time. The sort moves records, so `record` may refer to another dweller
        // afterwards; that's why its fields are set before and the method returns right after.
        if (ScavengeReturnTable.Size() > 1)
            MiddlePivotQuickSort(ScavengeReturnTable, 0, ScavengeReturnTable.Size() - 1,
                                 [](const OstrakScavengerData& a, const OstrakScavengerData& pivot) {
                                     return a.ReturnTime <= pivot.ReturnTime;
                                 });
        return;
    }
}

// Splits what the dweller carries into its own things and loot, then hands all of it to the
// shelter. It uses up InitialEquipment and appends to Loot, so it may run only once per record.
void OstrakScavengeReturnSystem::AccountLoot(OstrakItemEntity* dweller, OstrakScavengerData& record)
{
    OstrakInventoryContainer& equipment = dweller->EquipmentContainer;
    const int before = gOstrakGlobalState.GlobalInventory.GetTotalItemCount();
    for (int i = 0; i < equipment.GetElementCount(); ++i)
    {
        const OstrakInventoryElement& element = equipment.GetElement(i);
        // Each removal lowers what is left to subtract, so several stacks of one item add up
        // correctly. With 3 taken along and stacks of 2 and 4 brought back, the first takes 2 and
        // leaves no loot, the second takes the last 1 and leaves 3.
        const int taken = record.InitialEquipment.RemoveItems(element.Name, element.GetCount(), false);
        const int beyond = element.GetCount() - taken;
        if (beyond > 0)
        {
            record.Loot.Add(OstrakSimpleItemListEntry(element.Name, uint32_t(beyond)));
            GameConsole::Print(1, 4, "Scavenge return: %s brings home %d %s", dweller->GetNameText(), beyond,
                               element.Name.GetTextSafe());
        }
    }
    // Comes after the loop, which still reads the equipment that is moved here. The dweller's
    // initial items go to the stock too, though they are not listed as loot.
    gOstrakGlobalState.GlobalInventory.TransferItemsFrom(equipment, NameString(), -1);
    GameConsole::Print(1, 4, "Scavenge return: the shelter's stock holds %d item(s), %d before",
                       gOstrakGlobalState.GlobalInventory.GetTotalItemCount(), before);
}

// Rebuilds one dweller, places it, restores it and, unless `noLoot`, ticks its parameters and
// unloads it. It leaves the table alone, so the caller removes the record. Null means there was no
// state marked away, the creation failed or the entity is not a game entity.
OstrakGameEntity* OstrakScavengeReturnSystem::PlaceReturnedScavenger(OstrakScavengerData& record, bool late,
                                                                      bool noLoot)
{
    OstrakGameStateEntityState* state = AwayState(record.EntityGUID);
    if (!state)
        return nullptr;
    Entity* created = CreateFromState(*state, record.EntityGUID);
    if (!created)
    {
        // The dweller can't be made, so it stops counting as away and no later call tries again.
        state->Flags &= ~OstrakGameStateEntityState::FLAG_SCAVENGING;
        return nullptr;
    }

    // Placement: after a shelter attack a child's protector comes back to
    // the child; everyone else at the (late) return spawn point.
    bool placed = false;
    OstrakGameEntity* kid = gOstrakScene ? gOstrakScene->GetFirstLivingKid() : nullptr;
    if (kid && !late)
    {
        OstrakChildProtectorInfo protector;
        kid->GetHost().SendEvent(OSTRAK_EVENT_GETCHILDPROTECTOR, &protector, true);
        // The GUID is compared first, so the diary is searched only for the child's actual
        // protector.
        if (protector.ProtectorGUID == record.EntityGUID && HasShelterAttackToday())
        {
            const NameString& childPointName = gOstrakMainParams.ProtectorBackFromScavengeChildSpawnPoint;
            if (Entity* childPoint = gEntityManager.FindEntityByName(childPointName.GetText()))
            {
                kid->SetGlobalPosition(childPoint->GetGlobalPosition());
                kid->SetGlobalRotation(childPoint->GetGlobalRotation());
                // The tag is set only when the child was really moved; a missing child point
                // doesn't keep the protector from being placed.
                kid->AddTag(NameString("AlreadyRepositioned"));
            }
            const NameString& pointName = gOstrakMainParams.ProtectorBackFromScavengeSpawnPoint;
            if (Entity* point = gEntityManager.FindEntityByName(pointName.GetText()))
            {
                created->SetGlobalLocationMatrix(point->GetGlobalLocationMatrix());
                // Stays false when the protector's own point isn't found, so the general spawn
                // point below is used instead.
                placed = true;
            }
        }
    }
    if (!placed)
    {
        const NameString& pointName = late ? gOstrakMainParams.LateBackFromScavengeSpawnPoint
                                           : gOstrakMainParams.BackFromScavengeSpawnPoint;
        // Without the named point only an error is printed: the return goes on and the dweller
        // stays where its creation and stored bytes put it.
        if (Entity* point = gEntityManager.FindEntityByName(pointName.GetText()))
            created->SetGlobalLocationMatrix(point->GetGlobalLocationMatrix());
        else
            GameConsole::PrintError(CHANNEL_SCRIPT,
                                    "Cannot find entitiy named 'Entrance'. It's required by the scavenging system");
    }

    // Left out of the scene, and left alive: whoever made a non-game entity
    // from a dweller's template may still hold it.
    if (!IsA(created, OSTRAK_ENTITY_GAMEENTITY))
        return nullptr;
    OstrakGameEntity* dweller = static_cast<OstrakGameEntity*>(created);
    if (gOstrakScene)
        gOstrakScene->AddEntity(dweller);
    gOstrakGlobalState.RestoreComponentStates(*state, dweller);
    if (gOstrakScene)
        gOstrakScene->SendCharacterToPosition(dweller, dweller->GetGlobalPosition());
    dweller->GetHost().SendEvent(OSTRAK_EVENT_TICK_ACTIVATED_ITEMS, nullptr, true);
    // The wound comes before the parameter tick and the unloading, the same order as in
    // OnNightEnd.
    if (record.DelayedReturn)
        SendWounded(dweller, record.SeenByEnemies);
    if (!noLoot && IsA(dweller, OSTRAK_ENTITY_ITEMENTITY))
    {
        OstrakItemEntity* item = static_cast<OstrakItemEntity*>(dweller);
        TickReturnedParameters(item);
        AccountLoot(item, record);
    }
    // Cleared last, after the state has been used for the restore; from here on AwayState no
    // longer finds this dweller.
    state->Flags &= ~OstrakGameStateEntityState::FLAG_SCAVENGING;
    return dweller;
}

// Brings back each dweller due by the current day plus `dayOffset` and returns the entity of the
// last record handled, which is null when that one couldn't be rebuilt, even if earlier ones were.
// On day 5 with an offset of 0.5, records at 5.0 and 5.3 are handled and one at 6.2 ends the loop.
OstrakGameEntity* OstrakScavengeReturnSystem::OnDayBegin(bool logMissing, bool late, float dayOffset)
{
    OstrakGameEntity* last = nullptr;
    const float due = float(gOstrakGlobalState.CurrentDay) + dayOffset;
    int processed = 0;
    while (processed < ScavengeReturnTable.Size() && ScavengeReturnTable[processed].ReturnTime <= due)
    {
        // A reference into the table, used to the end of this pass; the handled records are
        // therefore counted here and removed only after the loop.
        OstrakScavengerData& record = ScavengeReturnTable[processed];
        OstrakGameEntity* placed = PlaceReturnedScavenger(record, late, false);
        if (placed)
        {
            gOstrakDiary.LogReturnedFromScavenge(placed, record.Loot, OSTRAK_DIARY_SHELTER_EVENT);
            if (late)
            {
                // Reset is wrapped in saving and setting the selection, so a late return clears
                // the focus data without changing who is selected.
                OstrakFocusData* focus = gOstrakGameDelegate.GetFocusData();
                OstrakGameEntity* held = focus->GetSelected();
                const int index = focus->GetIndex();
                focus->Reset();
                focus->SetSelected(held, index);
                placed->AddTag(NameString("BackFromScavenge"));
                placed->AddTag(NameString("LateFromScavenge"));
            }
            if (gOstrakDiary.GetDaysSinceCombat(PersonalName(placed), NameString()) > 0)
                gOstrakAchievementTracker.UnlockAchievement("SURVIVE_FIGHT_WITH_ARMED_ENEMY");
            for (int i = 0; gOstrakScene && i < gOstrakScene->GetDwellerCount(); ++i)
            {
                OstrakGameEntity* other = gOstrakScene->GetDweller(i);
                // The returned dweller is in the scene by now, so it has to be left out here or it
                // would remember itself.
                if (other && other != placed)
                    other->RememberEntityInBlackboard(placed, NameString("ReturnedScavenger"));
            }
        }
        else if (logMissing)
        {
            // There is no entity to ask, so the name and GUID kept at departure are used. Without
            // `logMissing` the record goes without a diary entry.
            gOstrakDiary.LogDwellerDiedOnScavenge(record.DwellerName, record.EntityGUID, NameString("KilledOnScavenge"),
                                                 OSTRAK_DIARY_GRAVE_EVENT | OSTRAK_DIARY_SCAVENGE_EVENT);
        }
        TellDwellersBackFromScavenge(placed);
        if (placed)
        {
            // A delayed dweller gets its parameter changes and its own day begin now; only one
            // that came back in time is tagged for comments on its haul.
            if (record.DelayedReturn)
            {
                placed->GetHost().SendEvent(OSTRAK_EVENT_PROCESSPARAMTERCHANGES, nullptr, false);
                placed->OnDayBegin();
            }
            else if (IsA(placed, OSTRAK_ENTITY_ITEMENTITY))
            {
                ApplyReturnComments(static_cast<OstrakItemEntity*>(placed), record.Loot);
            }
        }
        last = placed;
        ++processed;
    }
    // The handled records are exactly the first ones, and removing from the front keeps the rest
    // in order.
    for (int i = 0; i < processed; ++i)
        ScavengeReturnTable.Remove(0);
    // Runs after the removal, so only dwellers still out are reported late, and only when somebody
    // is in the shelter.
    if (logMissing && gOstrakScene && gOstrakScene->GetDwellerCount() > 0)
        for (const OstrakScavengerData& record : ScavengeReturnTable)
            gOstrakDiary.LogLateFromScavenge(record.DwellerName, record.EntityGUID, OSTRAK_DIARY_SHELTER_EVENT);
    return last;
}

// Brings everybody back whatever their return time, and empties the table. Unlike OnDayBegin it
// uses no spawn points, adds no comment tags and logs a death for each dweller that can't be
// rebuilt.
void OstrakScavengeReturnSystem::OnNightEnd()
{
    for (OstrakScavengerData& record : ScavengeReturnTable)
    {
        OstrakGameStateEntityState* state = gOstrakGlobalState.HomeEntities.Find(record.EntityGUID);
        OstrakGameEntity* dweller = nullptr;
        if (state && (state->Flags & OstrakGameStateEntityState::FLAG_SCAVENGING))
        {
            Entity* created = CreateFromState(*state, record.EntityGUID);
            // Also false when the creation failed; `dweller` then stays null and the record is
            // logged as a death below.
            if (IsA(created, OSTRAK_ENTITY_GAMEENTITY))
            {
                dweller = static_cast<OstrakGameEntity*>(created);
                if (gOstrakScene)
                    gOstrakScene->AddEntity(dweller);
                dweller->GetHost().SendEvent(OSTRAK_EVENT_PLACE_IN_RANDOM_POSITION, nullptr, true);
                gOstrakGlobalState.RestoreComponentStates(*state, dweller);
                dweller->GetHost().SendEvent(OSTRAK_EVENT_TICK_ACTIVATED_ITEMS, nullptr, true);
                // Sent to every dweller here, without looking at DelayedReturn.
                SendWounded(dweller, record.SeenByEnemies);
                if (IsA(dweller, OSTRAK_ENTITY_ITEMENTITY))
                {
                    OstrakItemEntity* item = static_cast<OstrakItemEntity*>(dweller);
                    TickReturnedParameters(item);
                    AccountLoot(item, record);
                }
            }
        }
        // Done whether or not the rebuild worked, so no state stays marked as away once its record
        // is gone.
        if (state)
            state->Flags &= ~OstrakGameStateEntityState::FLAG_SCAVENGING;
        if (dweller)
            gOstrakDiary.LogReturnedFromScavenge(dweller, record.Loot, 0);
        else
            gOstrakDiary.LogDwellerDiedOnScavenge(record.DwellerName, record.EntityGUID, NameString("KilledOnScavenge"),
                                                 OSTRAK_DIARY_GRAVE_EVENT | OSTRAK_DIARY_SCAVENGE_EVENT);
        TellDwellersBackFromScavenge(dweller);
    }
    ScavengeReturnTable.Reset();
}

// Days until the next return: on day 5 with returns at 8.0 and 6.5 it is 1.5. It is 0 or negative
// when a return is already due, and FLT_MAX when nobody is out, which callers must check for. The
// whole table is scanned, as newly registered records may not be sorted yet.
float OstrakScavengeReturnSystem::GetEarliestReturnDelay() const
{
    float earliest = FLT_MAX;
    for (const OstrakScavengerData& record : ScavengeReturnTable)
    {
        const float delay = record.ReturnTime - float(gOstrakGlobalState.CurrentDay);
        if (delay < earliest)
            earliest = delay;
    }
    return earliest;
}

// Brings back the dweller at the front of the table whether or not it is due. It keeps its
// equipment, and there is no diary entry and no event to the others.
OstrakGameEntity* OstrakScavengeReturnSystem::RecallFirstScavenger()
{
    if (ScavengeReturnTable.Size() == 0)
        return nullptr;
    OstrakGameEntity* placed = PlaceReturnedScavenger(ScavengeReturnTable[0], false, true);
    // Removed only after the call, which works on the record by reference, and also when nobody
    // could be rebuilt.
    ScavengeReturnTable.Remove(0);
    return placed;
}

// Drops the record only; the away flag in the stored state is left as it is.
void OstrakScavengeReturnSystem::RemoveScavenger(Entity* entity)
{
    if (!entity)
        return;
    for (int i = 0; i < ScavengeReturnTable.Size(); ++i)
        if (ScavengeReturnTable[i].EntityGUID == entity->GetGUID())
        {
            ScavengeReturnTable.Remove(i);
            return;
        }
}

// Answers from the table alone, not from the away flag of the stored state.
bool OstrakScavengeReturnSystem::IsScavenging(const SimpleGUID& guid) const
{
    for (const OstrakScavengerData& record : ScavengeReturnTable)
        if (record.EntityGUID == guid)
            return true;
    return false;
}

// Sums up the loot, looks at the needs of those in the shelter and tags the dweller accordingly.
// It has to run after AccountLoot, which fills the loot list and moves the haul into the stock
// compared below.
void OstrakScavengeReturnSystem::ApplyReturnComments(OstrakItemEntity* dweller,
                                                     const DynArray<OstrakSimpleItemListEntry>& loot)
{
    if (!dweller)
        return;
    const OstrakScavengeReturnConfig& config = gOstrakScavengeReturnConfig;
    float value = 0.0f;
    uint32_t slots = 0;
    bool bandages = false, meds = false, toy = false, food = false;
    const NameString foodTag("Food");
    for (const OstrakSimpleItemListEntry& entry : loot)
    {
        // An item without a configuration adds neither value nor slots, but still counts for the
        // name checks below.
        const OstrakItemElementConfig* item = gOstrakItemConfig.GetEntryByName(entry.Name);
        if (item)
        {
            value += item->Value * float(entry.Count);
            // A stack size of 0 counts as 1.
            const uint32_t stack = item->StackSize ? item->StackSize : 1u;
            // Rounds up to whole stacks: 5 items in stacks of 2 give (5 + 1) / 2 = 3 slots. Each
            // entry is rounded by itself, so two entries of one item may take more slots than a
            // single joined one.
            slots += (entry.Count + stack - 1) / stack;
            for (const NameString& tag : item->Tags)
                food = food || tag == foodTag;
        }
        bandages = bandages || entry.Name == NameString("Bandages");
        meds = meds || entry.Name == NameString("Meds");
        toy = toy || entry.Name == NameString("BrokenToy");
    }

    bool wounded = false, sick = false, hungry = false;
    for (int i = 0; gOstrakScene && i < gOstrakScene->GetDwellerCount(); ++i)
    {
        OstrakGameEntity* other = gOstrakScene->GetDweller(i);
        // Skips empty entries as well as other kinds of entity. The returned dweller isn't left
        // out, so its own needs count too.
        if (!IsA(other, OSTRAK_ENTITY_ITEMENTITY))
            continue;
        const OstrakItemEntity* item = static_cast<OstrakItemEntity*>(other);
        int32_t level = 0;
        item->GetParameterValue(NameString("Wounded"), &level);
        wounded = wounded || level > 0;
        // Set back before each query, so a level that the call doesn't fill in counts as 0 and not
        // as the previous parameter's.
        level = 0;
        item->GetParameterValue(NameString("Sick"), &level);
        sick = sick || level > 0;
        level = 0;
        item->GetParameterValue(NameString("Hungry"), &level);
        // Hunger counts only from level 2, while wounds and sickness count from level 1.
        hungry = hungry || level > 1;
    }

    // The value and slot tests are independent, so one haul can earn several of these tags. An
    // empty haul goes through them with value 0 and 0 slots.
    if (value <= config.InvaluableGoodsMaxValue)
        dweller->AddTag(config.InvaluableGoodsTag);
    if (value >= config.ValuableGoodsMinValue)
        dweller->AddTag(config.ValuableGoodsTag);
    // The check for a positive slot count also guards the division: 9 slots filled out of 12 give
    // 0.75, which is compared with the configured share.
    const int32_t inventorySlots = dweller->GetInventorySlots();
    if (slots >= config.LotsOfGoodsMinSlots && value >= config.LotsOfGoodsMinValue && inventorySlots > 0 &&
        float(slots) / float(inventorySlots) >= config.LotsOfGoodsMinInventoryPercentage)
        dweller->AddTag(config.LotsOfGoodsTag);
    if (slots <= config.FewGoodsMaxSlots)
        dweller->AddTag(config.FewGoodsTag);

    const NameString morale("Morale");
    const float moraleNow = dweller->GetParameterValue(morale);
    const float moraleBefore = dweller->GetParameterValueOnDayBegin(morale);
    // Both values are cut to whole levels before subtracting, so a rise from 2.1 to 2.9 is no
    // change, while one from 2.9 to 3.1 counts as 1.
    const int d = int(moraleNow) - int(moraleBefore);
    if (d > 0)
        dweller->AddTag(config.CameBackHigherMoraleTag);
    else if (d < 0)
        dweller->AddTag(config.CameBackLowerMoraleTag);

    int32_t woundedNow = 0, woundedBefore = 0;
    dweller->GetParameterValue(NameString("Wounded"), &woundedNow);
    dweller->GetParameterValueOnDayBegin(NameString("Wounded"), &woundedBefore);
    // A rise of 2 or more is serious and of exactly 1 slight; unchanged or healed wounds get no
    // tag.
    const int32_t w = woundedNow - woundedBefore;
    if (w > 1)
        dweller->AddTag(config.CameBackSeriouslyWoundedTag);
    else if (w == 1)
        dweller->AddTag(config.CameBackSlightlyWoundedTag);

    const OstrakInventoryContainer& shelter = gOstrakGlobalState.GlobalInventory;
    // The stock already includes this haul. Bringing 2 to an empty stock gives 2 and earns the
    // tag, but with 1 already there the total is 3 and it doesn't. The same limit holds for meds,
    // while food has none.
    if (wounded && bandages && shelter.GetItemCount(NameString("Bandages")) <= 2)
        dweller->AddTag(config.IBroughtBandagesTag);
    if (sick && meds && shelter.GetItemCount(NameString("Meds")) <= 2)
        dweller->AddTag(config.IBroughtMedsTag);
    if (hungry && food)
        dweller->AddTag(config.IBroughtFoodTag);
    if (toy)
        dweller->AddTag(config.IBroughtBrokenToy);

    GameConsole::Print(3, CHANNEL_GAME, "Scavenger morale at day begin %f, now %f", double(moraleBefore),
                       double(moraleNow));
    // Lists all the tags the dweller has now, including those it got before this method.
    for (int i = 0; i < dweller->GetTagCount(); ++i)
        GameConsole::Print(3, CHANNEL_GAME, "Scavenger tag [%s]", dweller->GetTag(i).GetText());
}
