// Visit entries: one visit each (who comes to the shelter door, what the
// visitor menu says, when the visitors arrive and leave, under which
// conditions the visit may be planned and what each answer of the player
// does), and the kinds that give a visit its request. The visits
// configuration holds the definitions; the visits system owns its own copies
// and drives them. Every class is reflected and creatable by name, so lists
// store each visit with its class name. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIRegistration.h"
#include "Core/SafePointer.h"
#include "Core/Vector.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Flow/OstrakGlobalStateRecords.h"
#include "Ostrak/Items/OstrakInventoryContainer.h"

class Entity;
class OstrakGameEntity;

// Visit types: the type whose daily points bring a visit.
enum : uint32_t
{
    OSTRAK_VISIT_HELPER = 0,
    OSTRAK_VISIT_TRADER = 1,
    OSTRAK_VISIT_DWELLER = 2,
    OSTRAK_VISIT_QUEST = 3,
    OSTRAK_VISIT_TYPE_COUNT = 4,
};
// "Helper", "Trader", "Dweller", "Quest" and a terminating null: the value
// names of every visit type property.
extern const char* const OstrakVisitTypeNames[];
// The name of a type number, "?" past the table.
const char* OstrakVisitTypeName(uint32_t type);

// States of a visit entry.
enum : uint32_t
{
    OSTRAK_VISIT_WAITING = 0,     // active, waiting for the arrival hour
    OSTRAK_VISIT_ARRIVING = 1,    // visitors created, on their way
    OSTRAK_VISIT_AT_DOOR = 2,     // a visitor at the door, the menu possible
    OSTRAK_VISIT_FINISHED = 3,
    OSTRAK_VISIT_AWAY = 4,        // a dweller left with the visitor
    OSTRAK_VISIT_POSTPONED = 5,
};

// Kinds of visit (GetKind).
enum : int
{
    OSTRAK_VISIT_KIND_TALK = 0,
    OSTRAK_VISIT_KIND_GIVE_ITEMS = 1,
    OSTRAK_VISIT_KIND_DEMAND_ITEMS = 2,
    OSTRAK_VISIT_KIND_DEMAND_CHARACTER = 3,
    OSTRAK_VISIT_KIND_END_WAR = 4,
};

// Answers written into the visitor's "LastNPCRequestResult".
enum : uint32_t
{
    OSTRAK_VISIT_ANSWER_EXIT = 0,
    OSTRAK_VISIT_ANSWER_OK = 1,
    OSTRAK_VISIT_ANSWER_WAIT = 2,
    OSTRAK_VISIT_ANSWER_CANTHELP = 3,
    OSTRAK_VISIT_ANSWER_POSTPONE = 5,
};

// Results of a visitor entry in the diary.
enum : int
{
    OSTRAK_VISIT_RESULT_SUCCEEDED = 0,
    OSTRAK_VISIT_RESULT_FAILED = 1,
    OSTRAK_VISIT_RESULT_CANTMAKEIT = 2,
    OSTRAK_VISIT_RESULT_IGNORED = 3,
};

class OstrakVisitEntry : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakVisitEntry)
public:
    OstrakVisitEntry();
    ~OstrakVisitEntry() override;
    OstrakVisitEntry(const OstrakVisitEntry&) = delete;
    OstrakVisitEntry& operator=(const OstrakVisitEntry&) = delete;

    virtual const char* GetClassName() const { return "OstrakVisitEntry"; }
    virtual void OnDayBegin() {}
    // A schedulable visit that answers true is deleted at day begin.
    virtual bool IsObsolete() { return false; }
    virtual void OnDayEnd();
    // Arrival at the arrival hour, leaving from the exit hour, the end of a
    // visit whose visitors are gone.
    virtual void Update();
    virtual void OnGameFinished() {}
    virtual bool IsAvailable();
    virtual NameString GetDescription() const { return Postponed ? PostponedVisitDescription : VisitDescription; }
    virtual NameString GetTitle() const { return Postponed ? PostponedVisitTitle : VisitTitle; }
    virtual bool CanBeHelped() { return true; }
    virtual int GetKind() const { return OSTRAK_VISIT_KIND_TALK; }
    virtual void GetOfferedItems(DynArray<OstrakSimpleItemListEntry>& list) { (void)list; }
    virtual bool ReservedQueryA() { return false; }
    virtual bool IsHoldingCharacter() const { return false; }
    virtual bool HoldsCharacter(const SimpleGUID& guid) const
    {
        (void)guid;
        return false;
    }
    virtual bool ReservedQueryB() { return false; }
    // The five answers of the visitor menu.
    virtual void OnAccept();
    virtual void OnWait();
    virtual void OnExit();
    virtual void OnCantHelp();
    virtual void OnPostpone();
    virtual void PrefetchTemplates();
    virtual void CollectResourceNames(DynArray<NameString>& names);
    virtual void SpawnVisitors();
    virtual NameString GetDiaryName() const { return Name; }
    // Makes an entry that a saved entry of its class is about to be read
    // over equal to a new one in all that the saved form does not hold: its
    // weak references read null, as after its destruction, and its run-time
    // members go back to their defaults (their storage kept).
    virtual void PrepareForReuse();
    // Whether PrepareForReuse has nothing to do: no weak reference was ever
    // taken and the run-time members hold their defaults (an entry of a
    // class with run-time members of its own answers false).
    bool HoldsNoRunTimeState() const
    {
        return !OwnRunTimeMembers && !HasSafePointerNode() && !Missed && !NextStoryVisit.GetNode() &&
               SpawnedEntities.IsEmpty() && !Visitor.GetNode() && !Dweller.GetNode();
    }

    // Opens the "Visit" panel when the visitor is one of this visit's.
    void OnVisitAction(OstrakGameEntity* visitor, OstrakGameEntity* dweller);
    // A visitor of this visit reached the door: state 1 becomes 2.
    void BeginVisit(Entity* entity);
    // The answer into the visitor's blackboard; nothing when it is gone.
    void SetRequestResult(uint32_t result);
    // Whether the entity is one of the spawned visitors.
    bool IsSpawnedVisitor(const Entity* entity) const;

    NameString Name;
    uint32_t Type = OSTRAK_VISIT_QUEST;
    NameString VisitTitle;
    NameString VisitDescription;
    DynArray<NameString> TemplatesToSpawn;
    DynArray<NameString> TagsForSawnedEntities;
    DynArray<NameString> SpeechTagsForSawnedEntities;
    NameString SpeechVariantForSawnedEntities;
    NameString PortraitTextureName;
    Vector PortraitTextureTileData;
    uint32_t State = OSTRAK_VISIT_WAITING;
    uint32_t ChildDependency = 0;
    bool isImportant = false;
    bool isRepetable = false;
    int32_t FixedSpawnHour = -1;
    int32_t FixedExitHour = -1;
    bool CanBePostponed = false;
    bool NeverendingPostpone = false;
    int32_t FixedDaysPostpone = -1;
    bool Postponed = false;
    NameString PostponedVisitDescription;
    NameString PostponedVisitTitle;
    bool StoryEnabled = false;
    bool InitialVisit = false;
    NameString PositiveNextVisitName;
    NameString NegativeNextVisitName;

    // Run-time members, neither reflected nor saved.
    bool Missed = false;
    // A weak reference: the entry belongs to the visits system's lists.
    SafePointer<OstrakVisitEntry> NextStoryVisit;
    DynArray<SafePointer<OstrakGameEntity>> SpawnedEntities;
    SafePointer<OstrakGameEntity> Visitor;
    SafePointer<OstrakGameEntity> Dweller;

protected:
    // Set by the classes whose PrepareForReuse resets members of their own.
    bool OwnRunTimeMembers = false;

    // The diary's visitor entry of this visit.
    void LogVisitor(OstrakGameEntity* character, int result, const NameString& name);
    // Hides the HUD's visitor text over 1 second.
    static void HideVisitorText();
    // NextStoryVisit := the visits system's visit of that name.
    void LinkStory(const NameString& next);
    void DropDeadVisitors();
};

// A visitor who hands items over.
class OstrakGiveItemsVisitEntry : public OstrakVisitEntry
{
    RTTI_DECLARE_CLASS(OstrakGiveItemsVisitEntry)
public:
    const char* GetClassName() const override { return "OstrakGiveItemsVisitEntry"; }
    int GetKind() const override { return OSTRAK_VISIT_KIND_GIVE_ITEMS; }
    void GetOfferedItems(DynArray<OstrakSimpleItemListEntry>& list) override;
    void OnAccept() override;
    void OnAfterDeserialize(uint32_t flags) override;

    DynArray<OstrakSimpleItemListEntry> ItemsToGive;
};

struct OstrakVisitItemSetEntry
{
    DynArray<OstrakSimpleItemListEntry> Items;

    RTTI_DECLARE_RECORD(OstrakVisitItemSetEntry)
};

// A set is nothing but its list: a list of sets read again reads each set
// it keeps over itself, and the items' storage stays.
template <>
struct RTTIRecordReadsInPlace<OstrakVisitItemSetEntry> : std::true_type
{
};

// The first set whose every item the inventory holds in enough unequipped
// units (a set without items always can be paid); -1 when none.
int OstrakFindPayableItemSet(const DynArray<OstrakVisitItemSetEntry>& sets, OstrakInventoryContainer& inventory);

class OstrakDemandItemsVisitEntry : public OstrakVisitEntry
{
    RTTI_DECLARE_CLASS(OstrakDemandItemsVisitEntry)
public:
    const char* GetClassName() const override { return "OstrakDemandItemsVisitEntry"; }
    bool CanBeHelped() override { return FindPayableDemandSet() >= 0; }
    int GetKind() const override { return OSTRAK_VISIT_KIND_DEMAND_ITEMS; }
    void GetOfferedItems(DynArray<OstrakSimpleItemListEntry>& list) override;
    void OnAccept() override;
    virtual bool IsAlmsMode() const { return AlmsMode; }

    // The first set the shared inventory can pay from unequipped units, -1
    // when none can.
    int FindPayableDemandSet() const;

    DynArray<OstrakVisitItemSetEntry> Demands;
    bool AlmsMode = true;
    DynArray<OstrakSimpleItemListEntry> Reward;
};

class OstrakDemandCharacterVisitEntry : public OstrakVisitEntry
{
    RTTI_DECLARE_CLASS(OstrakDemandCharacterVisitEntry)
public:
    OstrakDemandCharacterVisitEntry() { OwnRunTimeMembers = true; }
    const char* GetClassName() const override { return "OstrakDemandCharacterVisitEntry"; }
    void OnDayBegin() override;
    void OnDayEnd() override;
    void OnGameFinished() override;
    bool CanBeHelped() override;
    int GetKind() const override { return OSTRAK_VISIT_KIND_DEMAND_CHARACTER; }
    bool IsHoldingCharacter() const override { return !DwellerState.StateData.IsEmpty(); }
    bool HoldsCharacter(const SimpleGUID& guid) const override { return DwellerState.GUID == guid; }
    void OnAccept() override;
    virtual void OnCharacterReturned();
    virtual void GrantReturnRewards();
    void PrepareForReuse() override;

    // Recreates the dweller who left from DwellerState; null when its
    // template is gone.
    OstrakGameEntity* RestoreCharacter();

    int32_t BackAfterDays = 0;
    int32_t DayCounter = 0;
    DynArray<OstrakItemPoolItemEntry> Reward;
    OstrakGameStateEntityState DwellerState;
    SafePointer<OstrakGameEntity> ReturningCharacter;
};

class OstrakWoundsVisitEntry : public OstrakDemandCharacterVisitEntry
{
    RTTI_DECLARE_CLASS(OstrakWoundsVisitEntry)
public:
    const char* GetClassName() const override { return "OstrakWoundsVisitEntry"; }
    void OnCharacterReturned() override;

    int32_t MinWounds = 40;
    int32_t MaxWounds = 80;
    int32_t SubWounds = 30;
};

class OstrakSniperVisitEntry : public OstrakDemandCharacterVisitEntry
{
    RTTI_DECLARE_CLASS(OstrakSniperVisitEntry)
public:
    const char* GetClassName() const override { return "OstrakSniperVisitEntry"; }
    void OnCharacterReturned() override;

    float ChanceOfKillBySniper = 0.1f;
};

class OstrakJoiningDwellerVisitEntry : public OstrakVisitEntry
{
    RTTI_DECLARE_CLASS(OstrakJoiningDwellerVisitEntry)
public:
    OstrakJoiningDwellerVisitEntry() { OwnRunTimeMembers = true; }
    const char* GetClassName() const override { return "OstrakJoiningDwellerVisitEntry"; }
    bool IsObsolete() override;
    void OnDayEnd() override;
    bool IsAvailable() override;
    int GetKind() const override { return OSTRAK_VISIT_KIND_TALK; }
    void OnAccept() override;
    void SpawnVisitors() override;
    NameString GetDiaryName() const override { return NameString("DwellerVisit"); }
    // The configuration's initial state of the day for each spawned newcomer
    // (none when a child is among them); a variant is the C library's rand()
    // modulo the number of variants, one draw per newcomer.
    void ApplyInitialStates();
    void PrepareForReuse() override;

    int32_t NeededFreeDwellerSlots = 1;
    bool JoinsHurt = false;
};

class OstrakEndWarVisitEntry : public OstrakVisitEntry
{
    RTTI_DECLARE_CLASS(OstrakEndWarVisitEntry)
public:
    const char* GetClassName() const override { return "OstrakEndWarVisitEntry"; }
    void OnDayBegin() override {}
    void OnDayEnd() override {}
    int GetKind() const override { return OSTRAK_VISIT_KIND_END_WAR; }
    void OnAccept() override;
};
