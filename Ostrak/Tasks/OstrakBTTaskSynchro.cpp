// Property tables of the Synchro tasks.
#include "Ostrak/Tasks/OstrakBTTaskSynchro.h"

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"

using namespace OstrakBTTaskRegistration;

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityStartSynchroAnimation, BehaviourNode,
                      "Takes the target and tries to start a synchronised animation together with it. It works like "
                      "a dialogue: it waits until the target reaches a "
                      "BTTaskOstrakEntityAcceptSynchroAnimation node and only then starts the synchronised "
                      "animations on both entities. Reads the target.", 0)

void BTTaskOstrakEntityStartSynchroAnimation::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityStartSynchroAnimation C;
    m->AddNameStringProperty("AnimationName", &C::AnimationName, 0, nullptr, "name of this entity's animation");
    m->AddNameStringProperty("TargetAnimationName", &C::TargetAnimationName, 0, nullptr,
                             "name of the target's animation");
    m->AddFloatProperty("Timeout", &C::Timeout, 0, nullptr, "longest wait for the target; after it the node fails");
    m->AddBoolProperty("BreakTargetAnimationOnMyBreak", &C::BreakTargetAnimationOnMyBreak, 0, nullptr,
                       "stop the target's animation when this node is interrupted, for instance pre-empted");
    m->AddFloatProperty("DistanceBetweenEntities", &C::DistanceBetweenEntities, 0, nullptr,
                        "distance to which the two characters come up to each other");
    m->AddBoolProperty("DontMoveMe", &C::DontMoveMe, 0, nullptr,
                       "this character does not move; the other one adjusts its position");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityAcceptSynchroAnimation, BehaviourNode,
                      "Checks whether another entity asked this entity to play a synchronised animation; if so, "
                      "plays it and runs until the animation ends; if not, fails at once. Reads the target.", 0)

void BTTaskOstrakEntityAcceptSynchroAnimation::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityAcceptSynchroAnimation C;
    m->AddBoolProperty("BreakTargetAnimationOnMyBreak", &C::BreakTargetAnimationOnMyBreak, 0, nullptr,
                       "stop the other entity's animation when this node is interrupted, for instance pre-empted");
    m->AddBoolProperty("DontMoveMe", &C::DontMoveMe, 0, nullptr,
                       "this character does not move; the other one adjusts its position");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityAddAnimationTag, BehaviourNode,
                      "Puts the given animation tag on or takes it off; always succeeds.", 0)

void BTTaskOstrakEntityAddAnimationTag::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityAddAnimationTag C;
    m->AddNameStringProperty("Tag", &C::Tag, BINDABLE, nullptr, "the animation tag");
    m->AddEnumProperty("Task", &C::Task, ENUM_NAMES, Names(BTTaskOstrakEntityAddTagInTarget::TaskNames),
                       "put on or take off");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityWaitForAnimation, BehaviourNode,
                      "Waits until the entity finishes an animation started, for instance, by the play-animation "
                      "task (not an item action); always succeeds.", 0)

void BTTaskOstrakEntityWaitForAnimation::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityWaitForSpeak, BehaviourNode,
                      "Waits until the speech bubble above this entity disappears; always succeeds.", 0)

void BTTaskOstrakEntityWaitForSpeak::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityWaitWhileBlockingSpeech, BehaviourNode,
                      "Waits until the end of the speech block (the blocking option of a speech), then succeeds; "
                      "when the entity is not in a speech block when the node starts, the node fails.", 0)

void BTTaskOstrakEntityWaitWhileBlockingSpeech::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityWaitAfterSpeech, BehaviourNode,
                      "Waits a given time after any speech or dialogue, then succeeds; when the entity is not within "
                      "that period when the node starts, the node fails.", 0)

void BTTaskOstrakEntityWaitAfterSpeech::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddFloatProperty("TimeToWait", &BTTaskOstrakEntityWaitAfterSpeech::TimeToWait, 0, nullptr,
                        "seconds to wait after any speech or dialogue");
}
