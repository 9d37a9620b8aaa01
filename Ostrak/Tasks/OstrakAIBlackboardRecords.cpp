/*
 * Binds the blackboard's typed accessors to their record types and pins the layout of those
 * records at compile time. An accessor passes its name to GetObject with one fixed type, so
 * choosing the accessor chooses the type the variable must have. The layout checks add no code to
 * the program; a field that is added, moved or resized so that a pinned size or offset changes
 * stops the build here.
 */
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"

#include <cstddef>

#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Tasks/MovementRequest.h"

AIPatrolPathName* AIBlackboard::GetPatrolPath(const NameString& name) { return GetObject<AIPatrolPathName>(name); }
AIPatrolNode* AIBlackboard::GetPatrolNode(const NameString& name) { return GetObject<AIPatrolNode>(name); }
AIDestination* AIBlackboard::GetDestination(const NameString& name) { return GetObject<AIDestination>(name); }
AITarget* AIBlackboard::GetTarget(const NameString& name) { return GetObject<AITarget>(name); }
// This record has its own header and no layout check below, so a change to its fields does not
// stop the build here.
MovementRequest* AIBlackboard::GetMovementRequest(const NameString& name) { return GetObject<MovementRequest>(name); }
AIChaseTarget* AIBlackboard::GetChaseTarget(const NameString& name) { return GetObject<AIChaseTarget>(name); }
AICarriedItem* AIBlackboard::GetCarriedItem(const NameString& name) { return GetObject<AICarriedItem>(name); }
AIForcedTarget* AIBlackboard::GetForcedTarget(const NameString& name) { return GetObject<AIForcedTarget>(name); }
AIHeardTargetList* AIBlackboard::GetHearingTargets(const NameString& name)
{
    return GetObject<AIHeardTargetList>(name);
}
AISightTargetList* AIBlackboard::GetSightTargets(const NameString& name) { return GetObject<AISightTargetList>(name); }
RememberedEnemyList* AIBlackboard::GetRememberedEnemies(const NameString& name)
{
    return GetObject<RememberedEnemyList>(name);
}
AIFoundItems* AIBlackboard::GetFoundItems(const NameString& name) { return GetObject<AIFoundItems>(name); }
AILevelData* AIBlackboard::GetLevelData(const NameString& name) { return GetObject<AILevelData>(name); }
// AINameValue is a typedef of NameString, not a type of its own, so the result can be returned as
// a plain NameString pointer.
NameString* AIBlackboard::GetNameString(const NameString& name) { return GetObject<AINameValue>(name); }
AIHPReducerList* AIBlackboard::GetHPReducers(const NameString& name) { return GetObject<AIHPReducerList>(name); }
AIShooterList* AIBlackboard::GetShooters(const NameString& name) { return GetObject<AIShooterList>(name); }
AICloseCombatAwareness* AIBlackboard::GetCloseCombatAwereness(const NameString& name)
{
    return GetObject<AICloseCombatAwareness>(name);
}
AIItemTree* AIBlackboard::GetItemTree(const NameString& name) { return GetObject<AIItemTree>(name); }
AIConversationRequest* AIBlackboard::GetConversationRequest(const NameString& name)
{
    return GetObject<AIConversationRequest>(name);
}
AIStopper* AIBlackboard::GetStopper(const NameString& name) { return GetObject<AIStopper>(name); }
// AIShootTargetList and DwellerTargetingList are one type, so this accessor fits a list made under
// either name.
AIShootTargetList* AIBlackboard::GetShootTargets(const NameString& name) { return GetObject<AIShootTargetList>(name); }
AINPCRequestState* AIBlackboard::GetNPCRequestState(const NameString& name)
{
    return GetObject<AINPCRequestState>(name);
}
AINPCRequestResult* AIBlackboard::GetNPCRequestResult(const NameString& name)
{
    return GetObject<AINPCRequestResult>(name);
}
AISavedDistance* AIBlackboard::GetSavedDistance(const NameString& name) { return GetObject<AISavedDistance>(name); }
AISoundInstanceId* AIBlackboard::GetSoundInstanceId(const NameString& name)
{
    return GetObject<AISoundInstanceId>(name);
}
AISynchroAnimationRequest* AIBlackboard::GetAnimationRequest(const NameString& name)
{
    return GetObject<AISynchroAnimationRequest>(name);
}

// The records' sizes and the places of their references and names on a
// 64-bit build: the blackboard hands them between the tasks and the
// components of other families, which rely on these shapes.
namespace
{
// Bytes in a word. Where pointers have another size, the first half of each guarded condition is
// true and the check passes without testing anything.
constexpr size_t WORD = 8;
static_assert(sizeof(void*) != WORD || sizeof(NameString) == WORD, "a name is one word");
static_assert(sizeof(void*) != WORD || sizeof(SafePointer<Entity>) == WORD, "a weak reference is one word");
}  // namespace

// The parentheses around words matter for sums: 9 + 2 + 4 must give 15 * 8 = 120 bytes, while
// without them 9 + 2 + 4 * 8 would give 43.
#define RECORD_SIZE(type, words) \
    static_assert(sizeof(void*) != WORD || sizeof(type) == (words) * WORD, #type " is " #words " words")
#define RECORD_FIELD(type, field, word) \
    static_assert(sizeof(void*) != WORD || offsetof(type, field) == (word) * WORD, #type "::" #field " at word " #word)

RECORD_SIZE(AIPatrolPathName, 1);
RECORD_SIZE(AIPatrolNode, 2);
RECORD_FIELD(AIPatrolNode, Node, 0);
// Transform fills words 2 to 9 and AnimationOverride word 10; word 11 is tail padding, as a
// 16-byte aligned Matrix requires.
RECORD_SIZE(AIDestination, 12);
RECORD_FIELD(AIDestination, Action, 0);
RECORD_FIELD(AIDestination, TargetEntity, 1);
RECORD_FIELD(AIDestination, Transform, 2);
RECORD_FIELD(AIDestination, AnimationOverride, 10);
RECORD_SIZE(AITarget, 1);
RECORD_SIZE(AIChaseTarget, 1);
RECORD_SIZE(AICloseCombatAwareness, 1);
RECORD_SIZE(AICarriedItem, 2);
// MoveMode and SetCount are 32 bits each and share word 1.
RECORD_SIZE(AIForcedTarget, 2);
RECORD_FIELD(AIForcedTarget, Target, 0);
RECORD_FIELD(AIForcedTarget, MoveMode, 1);
// Lost and TimeSinceLost share word 2; UpdatesSinceHeard and Reported share word 3, with three
// bytes of padding at the end.
RECORD_SIZE(AIHeardTarget, 4);
RECORD_FIELD(AIHeardTarget, Noise, 0);
RECORD_FIELD(AIHeardTarget, Marker, 1);
RECORD_FIELD(AIHeardTarget, Lost, 2);
RECORD_FIELD(AISightTarget, Target, 0);
RECORD_FIELD(AISightTarget, Marker, 1);
RECORD_FIELD(AISightTarget, Lost, 2);
RECORD_FIELD(AIRememberedEnemy, Target, 0);
// Word 1 is padding that brings the Vector to a 16-byte boundary.
RECORD_FIELD(AIRememberedEnemy, Position, 2);
RECORD_FIELD(AIRememberedEnemy, LinkIndex, 4);
RECORD_FIELD(AIRememberedEnemy, Name, 5);
// Sixteen slots of two words (pointer and double) fill words 0 to 31, and Count takes word 32.
// Raising MAX_ITEMS to 20 would move Count to word 40 and fail both checks.
RECORD_SIZE(AIFoundItems, 33);
RECORD_FIELD(AIFoundItems, Count, 32);
RECORD_SIZE(AILevelData, 3);
RECORD_SIZE(AINameValue, 1);
// The float Amount takes half of word 0; the rest is padding before the reference.
RECORD_FIELD(AIHPReducer, Source, 1);
RECORD_SIZE(AIShooter, 2);
RECORD_FIELD(AIShooter, Shooter, 0);
RECORD_SIZE(AIItemTree, 3);
RECORD_FIELD(AIItemTree, SecondName, 1);
RECORD_FIELD(AIItemTree, Target, 2);
RECORD_SIZE(AIConversationRequest, 4);
RECORD_FIELD(AIConversationRequest, AnimationName, 2);
RECORD_FIELD(AIConversationRequest, Looped, 3);
RECORD_SIZE(AIStopper, 3);
RECORD_FIELD(AIStopper, Name, 1);
RECORD_FIELD(AIStopper, Active, 2);
// The targeting record: the target and the marker's seven parts, the
// marker id, the properties set, then four words of plain data. The set is
// held through a handle shared by the record's copies (two words).
namespace
{
// Taken from the library's own type, so the offsets after the handle follow its real size; with
// two words, CloseCombat is at word 11.
constexpr size_t PROPERTIES_WORDS = sizeof(std::shared_ptr<UIProperties>) / WORD;
}  // namespace
RECORD_SIZE(DwellerTargetingRecord, 9 + PROPERTIES_WORDS + 4);
RECORD_FIELD(DwellerTargetingRecord, Target, 0);
RECORD_FIELD(DwellerTargetingRecord, Crosshair, 1);
RECORD_FIELD(DwellerTargetingRecord, Skull, 7);
RECORD_FIELD(DwellerTargetingRecord, MarkerId, 8);
RECORD_FIELD(DwellerTargetingRecord, Properties, 9);
// The small fields are packed in pairs: CloseCombat with SkullScale, SkullTargetScale with
// SkullActive, Priority with IconTile. CriticalIconTile stands alone in the last word, so
// reordering them can shift the offsets even when the total stays the same.
RECORD_FIELD(DwellerTargetingRecord, CloseCombat, 9 + PROPERTIES_WORDS);
RECORD_FIELD(DwellerTargetingRecord, SkullTargetScale, 10 + PROPERTIES_WORDS);
RECORD_FIELD(DwellerTargetingRecord, Priority, 11 + PROPERTIES_WORDS);
RECORD_FIELD(DwellerTargetingRecord, CriticalIconTile, 12 + PROPERTIES_WORDS);
// These records hold no pointers or names, so their sizes are checked on every build, without the
// word-size guard.
static_assert(sizeof(AINPCRequestState) == 2, "AINPCRequestState is 16 bits");
static_assert(sizeof(AINPCRequestResult) == 4 && sizeof(AISavedDistance) == 4 && sizeof(AISoundInstanceId) == 4,
              "the 32-bit records");
RECORD_SIZE(AISynchroAnimationRequest, 2);
