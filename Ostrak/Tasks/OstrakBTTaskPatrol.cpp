// Property tables of the patrol tasks.
#include "Ostrak/Tasks/OstrakBTTaskPatrol.h"

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"

using namespace OstrakBTTaskRegistration;

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityEnemyChoosePatrolNode, BehaviourNode,
                      "Sets the next node of the active patrol path as the patrol node (NextPatrolNode) and the "
                      "position (GoToDestination), the nearest node when the path starts. Fails without a path "
                      "or nodes.",
                      0)

void BTTaskOstrakEntityEnemyChoosePatrolNode::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityEnemyChoosePatrolNode C;
    m->AddBoolProperty("RandomNode", &C::RandomNode, BINDABLE, nullptr, "choose the next node at random");
    m->AddBoolProperty("AvoidPreviousNode", &C::AvoidPreviousNode, 0, nullptr,
                       "leave the node drawn last out of the random choice where possible");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("GoToTags", &C::GoToTags, 0, nullptr,
                                                                        "tags set on the resulting position");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityEnemyChangePatrolPath, BehaviourNode,
                      "Changes the enemy's active patrol path.", 0)

void BTTaskOstrakEntityEnemyChangePatrolPath::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityEnemyChangePatrolPath C;
    m->AddNameStringProperty("PathName", &C::PathName, BINDABLE, nullptr, "the new patrol path");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityEnemyExecutePatrolNode, BehaviourNode,
                      "Succeeds when the current patrol node's action is ActionName. Reads the patrol node; "
                      "writes the position and the target when asked to.",
                      0)

void BTTaskOstrakEntityEnemyExecutePatrolNode::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityEnemyExecutePatrolNode C;
    m->AddNameStringProperty("ActionName", &C::ActionName, 0, nullptr, "the patrol action");
    m->AddBoolProperty("SaveItemTargetAsPosition", &C::SaveItemTargetAsPosition, 0, nullptr,
                       "save a random one of the node's target items found as the position");
    m->AddBoolProperty("SaveItemTargetAsTarget", &C::SaveItemTargetAsTarget, 0, nullptr,
                       "save a random one of the node's target items found as the target");
    m->AddNameStringProperty("TargetItemActionTag", &C::TargetItemActionTag, 0, nullptr,
                             "with a saved position: the item's action with this tag is performed there");
}
