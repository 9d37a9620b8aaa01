// Property tables of the animation and shooting tasks.
#include "Ostrak/Tasks/OstrakBTTaskAnimation.h"

#include "Core/RTTIPropertyKinds.h"

using namespace OstrakBTTaskRegistration;

const char* const BTTaskOstrakEntityPlayAnimation::PivotDriveDirNames[] = {"Disabled", "SightDir",
                                                                           "ReverseSightDir", nullptr};

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityPlayAnimation, BehaviourNode,
                      "Plays an animation on the character (its -enter, -idle and -exit parts where they exist) "
                      "and runs while it plays; succeeds when it ends or could not start.",
                      2)

void BTTaskOstrakEntityPlayAnimation::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityPlayAnimation C;
    m->AddNameStringProperty("AnimationName", &C::AnimationName, BINDABLE, nullptr,
                             "the animation; its -enter, -idle and -exit parts are tried first");
    m->AddBoolProperty("Looped", &C::Looped, BINDABLE, nullptr, "loop the animation");
    m->AddFloatProperty("LoopTime", &C::LoopTime, BINDABLE, nullptr, "seconds the loop lasts");
    m->AddEnumProperty("PivotDriveDir", &C::PivotDriveDir, BINDABLE_ENUM, Names(PivotDriveDirNames),
                       "whether the pivot drives the animation, and which way");
    m->AddBoolProperty("WaitForCompletion", &C::WaitForCompletion, 0, nullptr,
                       "run until the animation ends; off: end right after starting it");
    m->AddBoolProperty("BreakAnimationOnNodeInterrupt", &C::BreakAnimationOnNodeInterrupt, 0, nullptr,
                       "stop the animation when the node is interrupted");
    m->AddFloatProperty("Blend Time", &C::BlendTime, 0, nullptr, "blend time of every part");
    m->AddBoolProperty("WaitForTarget", &C::WaitForTarget, 0, nullptr,
                       "start together with the target playing such a node with this entity as its target");
    m->AddBoolProperty("Force", &C::Force, BINDABLE, nullptr, "force the animation");
    m->SetLastPropertyVersion(2);
    m->AddBoolProperty("SpecialItemActionAnimation", &C::SpecialItemActionAnimation, 0, nullptr,
                       "play as the special animation of the item action in progress (never looped, not waited for)");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityShoot, BehaviourNode,
                      "Shoots the weapon in hand and runs until its shooting sequence has ended. Fails without "
                      "ammunition or when the shot is refused.",
                      0)

void BTTaskOstrakEntityShoot::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityShoot C;
    m->AddFloatProperty("HitProbabilityMultiplier", &C::HitProbabilityMultiplier, BINDABLE, nullptr,
                        "extra multiplier of the hit probability");
}
