// The object variables of a game entity's AI blackboard that the entity, its
// components and the game's behaviour-tree tasks share. Each type is stored
// through AIBlackboard::GetObject<T> (or the typed accessor named beside it),
// whose deleter (AIBlackboard::DeleteObject<T>) frees it with the variable;
// the type itself tells the variables apart, so every user must use these
// types. Records of equal layout (AITarget, AIChaseTarget,
// AICloseCombatAwareness) are still different types: a name made as one of
// them is refused as the others.
//
// Entity references are weak (SafePointer) unless a field says it is a plain,
// unowned pointer that is not cleared when its target dies.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>

#include "Core/DynArray.h"
#include "Core/Matrix.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Core/Vector.h"

class Entity;
class OstrakSoundEntry;
class QVOstrakItemAction;
class UIElement;
class UIProperties;

// "CurrentPatrolPath", "PreviousPatrolPath": an enemy patrol path's name.
struct AIPatrolPathName
{
    NameString Name;
};

// "NextPatrolNode": the patrol node to visit next and its entry in the
// resolved patrol path (plain; gives the action name and item targets).
struct AIPatrolNode
{
    SafePointer<Entity> Node;
    const void* PathEntry = nullptr;
};

// "GoToDestination", "ConditionGoToDestination": where the next go-to goes
// and what it does there. Writers of a plain position clear Action and
// TargetEntity and load Transform as a translation.
struct AIDestination
{
    // The item action to perform on arrival (plain); null for a plain move.
    QVOstrakItemAction* Action = nullptr;
    // The item or entity the destination belongs to (plain); null for a position.
    Entity* TargetEntity = nullptr;
    // The translation row is the position; with an action, its stop transform.
    // A new record holds the identity: a position at the origin.
    Matrix Transform = Matrix::ONE;
    // Replaces the action's own animation; copied into the movement request.
    const NameString* AnimationOverride = nullptr;
};

// "AttackTarget", "ConditionAttackTarget": the entity the character deals with.
struct AITarget
{
    SafePointer<Entity> Target;
};

// "ChaseTarget": the entity being chased; cleared when the chase ends.
struct AIChaseTarget
{
    SafePointer<Entity> Target;
};

// "CloseCombatAwereness": the opponent the character is aware of in close combat.
struct AICloseCombatAwareness
{
    SafePointer<Entity> Target;
};

// "ForcedTarget", "ForcedCloseCombatTarget": an attack the player ordered.
struct AIForcedTarget
{
    SafePointer<Entity> Target;
    // 0 walk, 1 run, 2 slow walk.
    int32_t MoveMode = 0;
    // Raised by the dweller controller for every close-combat order, so that
    // a repeated order is seen as new.
    int32_t SetCount = 0;
};

// "CarriedItem": the item definition in hand (null: nothing carried) and
// the game-clock tick at which it may be used again.
struct AICarriedItem
{
    const void* ItemConfig = nullptr;
    int64_t CooldownEnd = 0;
};

// One element of "HearingTargets", kept by the hearing sensor: the noise
// the scene keeps while it lasts (its position, its source (Owner, may be
// null) and its sound tag) and how long ago it was heard. The noise reads
// null once the scene has ended it.
struct AIHeardTarget
{
    SafePointer<OstrakSoundEntry> Noise;
    // The HUD marker shown for the noise, or null.
    SafePointer<UIElement> Marker;
    // 1 once the noise stopped; TimeSinceLost then counts seconds.
    int32_t Lost = 0;
    float TimeSinceLost = 0.0f;
    // 0 when the noise started (or started again) in the latest update.
    int32_t UpdatesSinceHeard = 0;
    // The sensor decorator acted on it; cleared when it is heard anew.
    uint8_t Reported = 0;
};
typedef DynArray<AIHeardTarget> AIHeardTargetList;

// One element of "SightTargets", kept by the sight sensor.
struct AISightTarget
{
    SafePointer<Entity> Target;
    // The HUD marker that follows it while it is in sight, or null.
    SafePointer<UIElement> Marker;
    // 1 once it left sight; TimeSinceLost then counts seconds.
    int32_t Lost = 0;
    float TimeSinceLost = 0.0f;
    // Seen and not hidden by its cover (the owner is then among the target's
    // observers); cleared when it is lost.
    uint8_t TrulyInSight = 0;
    // 0 when it entered sight in the latest update.
    int32_t UpdatesSinceSeen = 0;
    // Copied from the sensor's visibility record of the entity.
    uint32_t VisibilityValue = 0;
    DynArray<uint32_t> VisibilityEntries;
    // The sensor decorator acted on it; cleared when it is seen again.
    uint8_t Reported = 0;
};
typedef DynArray<AISightTarget> AISightTargetList;

// One element of "RememberedEnemies": an entity remembered under a name (the
// pair is unique), with where it was expected to stop and the walking-graph
// link the rememberer stood on. A vacated slot reads as this default.
struct AIRememberedEnemy
{
    SafePointer<Entity> Target;
    Vector Position{0.0f, 0.0f, 0.0f, 0.0f};
    int32_t LinkIndex = 0;
    NameString Name;
};
// Adding grows the storage by doubling; an element read from the list itself
// is copied before the storage moves. Removing shifts the tail down and
// resets the vacated last slot.
typedef DynArray<AIRememberedEnemy> RememberedEnemyList;

// "FoundItems", "ConditionFoundItems": the result of an item search, the
// first Count slots valid, ordered by Value (squared distance or path length).
struct AIFoundItems
{
    enum
    {
        MAX_ITEMS = 16
    };
    struct Slot
    {
        Entity* Item = nullptr;  // plain
        double Value = 0.0;
    };
    Slot Items[MAX_ITEMS];
    int32_t Count = 0;
};

// "LevelData": the state of a floor-by-floor search.
struct AILevelData
{
    int32_t Level = 0;
    int32_t Room = 0;
    int32_t Direction = 0;  // +1 or -1
    int32_t SearchId = 0;
    int32_t StartRoom = 0;
    int32_t StartLevel = 0;
};

// Free text values ("Attitude", "ShowVisitNotification", "SomeoneIsDead",
// remembered values).
typedef NameString AINameValue;

// One element of "HPReducers": a copy of an OSTRAK_EVENT_REDUCEHP payload.
struct AIHPReducer
{
    float Amount = 0.0f;
    SafePointer<Entity> Source;
    uint8_t Critical = 0;
    int32_t HitKind = 0;  // 1 for shots
    float HitReactionTime = 0.0f;
    int32_t Covered = 0;
    int32_t Side = 0;
    uint8_t Flags[4] = {0, 0, 0, 0};  // kill, killed, no visualisation, push after shot
    NameString Name;
    uint32_t Age = 0;  // updates since the hit; dropped after ten
};
typedef DynArray<AIHPReducer> AIHPReducerList;

// One element of "Shooters": who shot at the entity recently. An entry stays
// during the update in which it was recorded and the next one.
struct AIShooter
{
    SafePointer<Entity> Shooter;
    int32_t Age = 0;
};
typedef DynArray<AIShooter> AIShooterList;

// One element of "ShootTargets" (the close-combat list, CloseCombat set)
// and "HitTargets" (the ranged list, CloseCombat clear): an enemy the
// dweller controller keeps in one of a dweller's target lists, with the
// parts of its on-screen marker. Copied by value when it moves between the
// lists; the marker and its properties set stay with the copy. The
// controller fills and empties the lists; the tasks only ask whether a list
// is empty. The operations are the controller's.
struct DwellerTargetingRecord
{
    SafePointer<Entity> Target;
    SafePointer<UIElement> Crosshair;   // "CROSSHAIR" in the marker
    SafePointer<UIElement> MarkerRoot;  // the marker itself
    SafePointer<UIElement> Ring;        // "RING" in "CROSSHAIR"
    SafePointer<UIElement> Debug;       // "DEBUG" in "CROSSHAIR"
    SafePointer<UIElement> CooldownBar;
    SafePointer<UIElement> Bar;
    SafePointer<UIElement> Skull;       // "SkullElement"
    uint64_t MarkerId = 0;
    // The texts "Targeter_Distance", "Targeter_Probability" and
    // "Targeter_EnemyProbability" of the marker; shared by the copies of the
    // record and freed with the marker or the last copy.
    std::shared_ptr<UIProperties> Properties;
    uint8_t CloseCombat = 0;
    float SkullScale = 0.0f;
    float SkullTargetScale = 0.0f;
    uint8_t SkullActive = 1;
    int32_t Priority = 0;
    int32_t IconTile = 0;
    int32_t CriticalIconTile = 0;

    // Drops the eight weak references (skull, bar, cooldown bar, debug,
    // ring, marker root, crosshair, target).
    void Release();
    // Deletes the marker element and frees the properties set.
    void DestroyMarker();
    // Selects the weapon icon tile in every picture of the marker's centre.
    void SetWeaponIconTiles(int32_t icon, int32_t critical);
    // The skull follows its target scale by at most 5 per second.
    void UpdateSkullScale(float dt);
    void SetSkullState(bool active, float value);
    // The skull's size from its recipe size and the current scale.
    void ApplySkullSize();
};
typedef DynArray<DwellerTargetingRecord> DwellerTargetingList;
// The names the tasks use for the same record and list.
typedef DwellerTargetingRecord AIShootTarget;
typedef DwellerTargetingList AIShootTargetList;

// "ItemTree": the tree to run for an item action (a template's path and a
// tree name in it) and the item whose action handed it over.
struct AIItemTree
{
    NameString TreeName;
    NameString SecondName;
    SafePointer<Entity> Target;
};

// "ConversationRequest": a conversation offered to the character (the
// leader in Requester), and, as the character's behaviour tree accepts it
// (the data of OSTRAK_EVENT_ACCEPTCONVERSATION), whether it turns to the
// speaker and the animation it plays meanwhile.
struct AIConversationRequest
{
    SafePointer<Entity> Requester;
    uint8_t TurnToSpeaker = 0;
    NameString AnimationName;
    uint8_t Looped = 0;
};

// A named timer: active with an end time that is never reached until reset.
struct AIStopper
{
    int64_t EndTime = std::numeric_limits<int64_t>::max();
    NameString Name;
    uint8_t Active = 1;
};

// "AnimationRequest": a partner's request to join a synchronised animation.
struct AISynchroAnimationRequest
{
    SafePointer<Entity> Requester;
    uint8_t Accepted = 0;
    uint8_t DontMoveMe = 0;
};

// "LastNPCRequestState": the state of the last request of a visitor and
// whether it is fresh (cleared by the next update).
struct AINPCRequestState
{
    uint8_t State = 0;
    uint8_t Fresh = 0;
};

// "LastNPCRequestResult": the outcome of the visitor's request.
struct AINPCRequestResult
{
    uint32_t Value = 0;
};

// "SavedDistance": a distance saved for a later comparison.
struct AISavedDistance
{
    float Value = 0.0f;
};

// The id of a started sound, under a name a task's property gives.
struct AISoundInstanceId
{
    int32_t Value = 0;
};
