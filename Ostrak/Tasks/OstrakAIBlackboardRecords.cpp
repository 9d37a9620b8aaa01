#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"

#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Tasks/MovementRequest.h"

AIPatrolPathName* AIBlackboard::GetPatrolPath(const NameString& name) { return GetObject<AIPatrolPathName>(name); }
AIPatrolNode* AIBlackboard::GetPatrolNode(const NameString& name) { return GetObject<AIPatrolNode>(name); }
AIDestination* AIBlackboard::GetDestination(const NameString& name) { return GetObject<AIDestination>(name); }
AITarget* AIBlackboard::GetTarget(const NameString& name) { return GetObject<AITarget>(name); }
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
