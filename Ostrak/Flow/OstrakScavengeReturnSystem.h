// OstrakScavengeReturnSystem: who is out scavenging, with what, and when
// each comes back. At the end of the night every scavenger gets a return
// time (late ones a shared random delay) and the table is sorted by it; at
// day begin (or during the day for the late ones) each due scavenger is
// rebuilt in the shelter from its home entity state, hands its haul to the
// shelter's inventory and gets remark tags; one that cannot be rebuilt is
// reported killed. One global object (gOstrakScavengeReturnSystem) whose
// only content, the return table, is saved with the game. Game thread only.
//
// OstrakScavengerData: one scavenger's record, held by value in the table.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Core/SimpleGUID.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Items/OstrakInventoryContainer.h"

class OstrakGameEntity;
class Entity;
class OstrakItemEntity;

struct OstrakScavengerData
{
    SimpleGUID EntityGUID;
    // The dweller's personal name at departure.
    NameString DwellerName;
    // Item names and unit counts taken along.
    OstrakInventoryContainer InitialEquipment;
    // What came back beyond the initial equipment.
    DynArray<OstrakSimpleItemListEntry> Loot;
    // Day number plus fraction of the day of the return.
    float ReturnTime = 0.0f;
    // Comes back late, and wounded.
    bool DelayedReturn = false;
    // An enemy had the dweller in range as the night ended (wounds double).
    bool SeenByEnemies = false;

    RTTI_DECLARE_RECORD(OstrakScavengerData)
};

class OstrakScavengeReturnSystem : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakScavengeReturnSystem)
public:
    OstrakScavengeReturnSystem() = default;
    ~OstrakScavengeReturnSystem() override = default;
    OstrakScavengeReturnSystem(const OstrakScavengeReturnSystem&) = delete;
    OstrakScavengeReturnSystem& operator=(const OstrakScavengeReturnSystem&) = delete;

    // Empties the table (a game begins / the game closes).
    void Reset() { ScavengeReturnTable.Reset(); }
    void Clear() { ScavengeReturnTable.Reset(); }

    // Appends a record for the dweller: GUID, personal name, and the names
    // and unit counts of its equipment.
    void RegisterScavenger(OstrakGameEntity* dweller);
    // The night ends: every dweller of the scene gets its return time (late
    // and outside a "SafeReturnTrigger": one drawn delay shared by all) and
    // whether an enemy sees it; the table is sorted. True when anyone is late.
    bool OnLeaveLocation(bool late);
    // Places the records due by CurrentDay + dayOffset, from the front, and
    // drops them; the last placed dweller, or null.
    OstrakGameEntity* OnDayBegin(bool logMissing, bool late, float dayOffset);
    // The day was ended early: everyone still out comes back now (or is
    // reported killed); the table is emptied.
    void OnNightEnd();
    // Smallest ReturnTime - CurrentDay; the largest float for an empty table.
    float GetEarliestReturnDelay() const;
    // Places the first record without loot and drops it; the dweller or null.
    OstrakGameEntity* RecallFirstScavenger();
    // Drops the first record of the entity's GUID; nothing without one.
    void RemoveScavenger(Entity* entity);
    bool IsScavenging(const SimpleGUID& guid) const;

    // Rebuilds the record's dweller from its home entity state; null when it
    // cannot be (no state, not away, creation failed, not a game entity).
    OstrakGameEntity* PlaceReturnedScavenger(OstrakScavengerData& record, bool late, bool noLoot);
    // Remark tags on the returned dweller from its haul and the shelter's state.
    void ApplyReturnComments(OstrakItemEntity* dweller, const DynArray<OstrakSimpleItemListEntry>& loot);
    // Return time CurrentDay + delay with the flags for the record of the
    // GUID, then the table sorted; nothing without a record.
    void SetReturn(const SimpleGUID& guid, bool delayed, bool seen, float delay);
    // The dweller's equipment beyond the record's initial equipment becomes
    // Loot; everything it carries goes to the shelter's inventory.
    static void AccountLoot(OstrakItemEntity* dweller, OstrakScavengerData& record);

    int GetCount() const { return ScavengeReturnTable.Size(); }
    OstrakScavengerData& GetRecord(int index) { return ScavengeReturnTable[index]; }

    DynArray<OstrakScavengerData> ScavengeReturnTable;
};

extern OstrakScavengeReturnSystem gOstrakScavengeReturnSystem;
