// Property tables of the Conversations tasks.
#include "Ostrak/Tasks/OstrakBTTaskConversations.h"

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"

using namespace OstrakBTTaskRegistration;

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityStartConversation, BehaviourNode,
                      "Sends a request to start a dialogue to the target and runs until the dialogue ends (or while "
                      "it waits for it); never fails. Reads the target.", 0)

void BTTaskOstrakEntityStartConversation::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityStartConversation C;
    m->AddBoolProperty("WaitForCompletion", &C::WaitForCompletion, 0, nullptr, "wait for the end of the dialogue");
    m->AddNameStringProperty("MyRole", &C::MyRole, 0, nullptr, "name of this entity's role in the dialogue");
    m->AddMemberProperty<NameList>("TheirRoles", &C::TheirRoles, 0, nullptr,
                                   "roles of the other participants; only one other participant is supported");
    m->AddNameStringProperty("ConversationId", &C::ConversationId, 0, nullptr, "id of the dialogue");
    m->AddFloatProperty("Timeout", &C::Timeout, 0, nullptr, "how long to wait for the dialogue to start");
    m->AddBoolProperty(
        "InterruptConversationOnNodeInterruption", &C::InterruptConversationOnNodeInterruption, 0, nullptr,
        "interrupt the dialogue when this node is interrupted");
    m->AddBoolProperty("RotateToSpeaker", &C::RotateToSpeaker, 0, nullptr,
                       "turn towards the other speaker, interrupting the current action when necessary");
    m->AddMemberProperty<NameList>("ConversationAnimations", &C::ConversationAnimations, 0, nullptr,
                                   "one of these animations is started when the dialogue begins");
    m->AddBoolProperty("LoopedConversationAnimation", &C::LoopedConversationAnimation, 0, nullptr,
                       "loop the dialogue animation; it is then stopped when the dialogue ends");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityAcceptConversation, BehaviourNode,
                      "Accepts a dialogue request and runs until the dialogue ends. Without a request the node fails "
                      "at once, unless a timeout is set.", 2)

void BTTaskOstrakEntityAcceptConversation::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityAcceptConversation C;
    m->AddBoolProperty("WaitForCompletion", &C::WaitForCompletion, 0, nullptr, "wait for the end of the dialogue");
    m->AddBoolProperty(
        "InterruptConversationOnNodeInterruption", &C::InterruptConversationOnNodeInterruption, 0, nullptr,
        "interrupt the dialogue when this node is interrupted");
    m->AddBoolProperty("RotateToSpeaker", &C::RotateToSpeaker, 0, nullptr,
                       "turn towards the other speaker, interrupting the current action when necessary");
    m->AddMemberProperty<NameList>("ConversationAnimations", &C::ConversationAnimations, 0, nullptr,
                                   "one of these animations is started when the dialogue begins");
    m->AddBoolProperty("LoopedConversationAnimation", &C::LoopedConversationAnimation, 0, nullptr,
                       "loop the dialogue animation; it is then stopped when the dialogue ends");
    m->AddFloatProperty("Timeout", &C::Timeout, 0, nullptr,
                        "when greater than 0, how long the node waits for an incoming dialogue request; when none "
                        "comes within it, the node fails");
    m->SetLastPropertyVersion(2);
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakIsDuringConversationDecorator, BehaviourNode,
                      "Checks whether the entity is in a dialogue.", 0)

void BTTaskOstrakIsDuringConversationDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakIsDuringConversationDecorator C;
    m->AddBoolProperty("InvertCondition", &C::InvertCondition, 0, nullptr,
                       "check that the character is not in a dialogue");
    m->AddBoolProperty("BreakOnConditionChange", &C::BreakOnConditionChange, 0, nullptr,
                       "stop the subtree, with FAILURE, when the condition turns into its opposite");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityWaitForConversationEnd, BehaviourNode,
                      "Waits until the entity ends its dialogue; always succeeds.", 0)

void BTTaskOstrakEntityWaitForConversationEnd::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityRunItemTree, BehaviourNode,
                      "Runs the tree attached to an item; the tree must have been assigned before by running, on "
                      "that item, the action that assigns it. The node's result is the tree's result; the node "
                      "runs as long as that tree and may be pre-empted or interrupted like any node.", 0)

void BTTaskOstrakEntityRunItemTree::RegisterProperties(RTTIPropertyManager* m) { (void)m; }
