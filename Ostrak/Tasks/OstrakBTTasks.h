// The game's behaviour-tree tasks: the task classes that the characters'
// trees are made of, and what they share.
//
// A task runs for the character that owns the tree: the context's Owner is
// the character's behaviour-tree entity, whose parent is the OstrakGameEntity.
// Tasks reach its AI blackboard (OstrakAIBlackboardRecords.h), send game
// events to its components and read its position. All per-run state lives in
// the node's block of the context, never in the node.
//
// Every class is declared once, in its family's header (included below), and
// registered, in its fixed place, by the one ordered table of
// OstrakBTTasks.cpp; the tasks' own behaviour and property tables live in one
// source per family (OstrakBTTaskGoTo.cpp...). Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/Timer.h"
#include "Core/Vector.h"
#include "Engine/Behaviour/BehaviourTreeTask.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"

class AIBlackboard;
class Entity;
class OstrakGameEntity;
class OstrakSoundEntry;
struct MovementRequest;

namespace OstrakBTTask
{
// The character the tree runs for, or null (no owner, or an owner that is
// not a game entity's tree).
OstrakGameEntity* GetCharacter(BehaviourTreeContext* context);
// The character's blackboard, or null.
AIBlackboard* GetBlackboard(BehaviourTreeContext* context);
// The character's position; where the character's own movement is measured,
// the position of its collidable child (the character's own without one).
Vector GetPosition(const Entity* entity);
Vector GetMovingPosition(OstrakGameEntity* character);
// Squared distance in the x-z plane.
float DistanceSquaredXZ(const Vector& a, const Vector& b);
// The blackboard names the tasks share (OstrakAIBlackboardRecords.h tells
// what each holds), interned once instead of on every tick.
const NameString& KeyAttackTarget();
const NameString& KeyConditionAttackTarget();
const NameString& KeyConditionGoToDestination();
const NameString& KeyForcedDestination();
const NameString& KeyGoToDestination();
const NameString& KeyHearingTargets();
const NameString& KeyRememberedEnemies();
const NameString& KeySightTargets();
// The entity of the named target value, or null (no record, or a dead one).
Entity* TargetIn(AIBlackboard& board, const char* name);
// Makes the destination a plain move to the position: no action, no entity;
// the animation override is cleared too when asked. Nothing without a record.
void PointAt(AIDestination* destination, const Vector& position, bool clearAnimation);
// The tree debugger's target line: "*Target*" and the name of the entity of
// "AttackTarget", "NULL" without one.
void AttackTargetDebugInfo(BehaviourTreeContext* context, NameString* labelAndValue);

// A bound enumeration reads its speaker value by name ("Run") or by number.
uint32_t ReadBoundEnum(const BehaviourNode* node, BehaviourTreeContext* context, const char* propertyName,
                       const char* const* names, uint32_t own);
NameString ReadBoundName(const BehaviourNode* node, BehaviourTreeContext* context, const char* propertyName,
                         const NameString& own);
// A bound name list reads its speaker value split at each ','.
DynArray<NameString> ReadBoundNameList(const BehaviourNode* node, BehaviourTreeContext* context,
                                       const char* propertyName, const DynArray<NameString>& own);

// The class at a place of the ordered registration table (from 0), or null
// past its end.
const char* GetRegisteredClassName(int index);
// Measuring start-up: frees every manager of the table, last first (as at
// exit), and runs its builders again in order. The caller owns the class
// factory's entries meanwhile.
void DestroyRegisteredManagers();
void BuildRegisteredManagers();
}  // namespace OstrakBTTask


#include "Ostrak/Tasks/OstrakBTTaskAnimation.h"
#include "Ostrak/Tasks/OstrakBTTaskBuildingSearch.h"
#include "Ostrak/Tasks/OstrakBTTaskCharacter.h"
#include "Ostrak/Tasks/OstrakBTTaskChildren.h"
#include "Ostrak/Tasks/OstrakBTTaskCloseCombat.h"
#include "Ostrak/Tasks/OstrakBTTaskCombatSensing.h"
#include "Ostrak/Tasks/OstrakBTTaskConditions.h"
#include "Ostrak/Tasks/OstrakBTTaskConversations.h"
#include "Ostrak/Tasks/OstrakBTTaskEvents.h"
#include "Ostrak/Tasks/OstrakBTTaskGameFlow.h"
#include "Ostrak/Tasks/OstrakBTTaskGamepad.h"
#include "Ostrak/Tasks/OstrakBTTaskGeometry.h"
#include "Ostrak/Tasks/OstrakBTTaskGoTo.h"
#include "Ostrak/Tasks/OstrakBTTaskItems.h"
#include "Ostrak/Tasks/OstrakBTTaskMemory.h"
#include "Ostrak/Tasks/OstrakBTTaskPathDanger.h"
#include "Ostrak/Tasks/OstrakBTTaskPatrol.h"
#include "Ostrak/Tasks/OstrakBTTaskPerception.h"
#include "Ostrak/Tasks/OstrakBTTaskPlayerOrders.h"
#include "Ostrak/Tasks/OstrakBTTaskRandomRoom.h"
#include "Ostrak/Tasks/OstrakBTTaskSceneSteps.h"
#include "Ostrak/Tasks/OstrakBTTaskSmartItems.h"
#include "Ostrak/Tasks/OstrakBTTaskSpeech.h"
#include "Ostrak/Tasks/OstrakBTTaskSynchro.h"
#include "Ostrak/Tasks/OstrakBTTaskTags.h"
#include "Ostrak/Tasks/OstrakBTTaskTiming.h"
