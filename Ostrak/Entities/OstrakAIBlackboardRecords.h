// The object variables of a game entity's AI blackboard that the entity, its
// components and the game's behaviour-tree tasks share. Each type is stored
// through AIBlackboard::GetObject<T>, whose deleter (AIBlackboard::
// DeleteObject<T>) frees it with the variable; the type itself tells the
// variables apart, so every user must use these types.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Core/Vector.h"

class Entity;

// "Shooters": who shot at the entity recently. An entry stays during the
// update in which it was recorded and the next one.
struct OstrakShooterEntry
{
    SafePointer<Entity> Shooter;
    int32_t Age = 0;
};
typedef DynArray<OstrakShooterEntry> OstrakShooterList;

// "RememberedEnemies": enemies the entity keeps in mind, with where they
// were expected to stop and the walking-graph link the entity stood on.
struct OstrakRememberedEnemy
{
    SafePointer<Entity> Enemy;
    Vector Position;
    int32_t LinkIndex = -1;
    NameString Alias;
};
typedef DynArray<OstrakRememberedEnemy> OstrakRememberedEnemyList;

// "SightTargets": the entities the sensor components watch; SeenNow while
// the target is in sight (the entity is then among the target's observers).
struct OstrakSightTarget
{
    SafePointer<Entity> Target;
    bool SeenNow = false;
    float SeenTime = 0.0f;
};
typedef DynArray<OstrakSightTarget> OstrakSightTargetList;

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

// "CarriedItem": the item configuration of the carried item (null: nothing
// carried) and the movement component's second pointer.
struct OstrakCarriedItem
{
    const void* ItemConfig = nullptr;
    const void* Extra = nullptr;
};

// "ItemTree": the tree to run for an item action.
struct OstrakItemTree
{
    NameString TreeName;
    NameString SecondName;
    SafePointer<Entity> Target;
};

// "LastNPCRequestState": the state of the last request of a visitor and
// whether it is fresh (cleared by the next update).
struct OstrakLastNPCRequestState
{
    uint8_t State = 0;
    uint8_t Fresh = 0;
};
