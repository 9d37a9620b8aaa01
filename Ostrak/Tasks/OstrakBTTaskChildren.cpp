// Property tables of the Children tasks.
#include "Ostrak/Tasks/OstrakBTTaskChildren.h"

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"

using namespace OstrakBTTaskRegistration;

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityChildGetProtector, BehaviourNode,
                      "Sets the child's protector as the target and the position and succeeds; a child without a "
                      "protector fails. Writes the target and the position.", 0)

void BTTaskOstrakEntityChildGetProtector::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityChildGetProtectorDecorator, BehaviourNode,
                      "Sets the child's protector as the target and the position and runs its subtree; a child "
                      "without a protector fails. Writes the target and the position.", 0)

void BTTaskOstrakEntityChildGetProtectorDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityChildGetProtectorDecorator C;
    m->AddNameStringProperty("Tag", &C::Tag, 0, nullptr,
                             "when set, the protector is given only when it carries this tag; otherwise FAILURE");
    m->AddMemberProperty<NameList>("ExcludeTags", &C::ExcludeTags, 0, nullptr,
                                   "when the protector carries any of these tags, it is not written to the target "
                                   "and the node fails");
    m->AddBoolProperty("GetDwellerWithMostPoints", &C::GetDwellerWithMostPoints, 0, nullptr,
                       "give the dweller with the most points with the child, even when the child has no protector");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityChildAddInteractionPoints, BehaviourNode,
                      "Takes the target as the adult with whom the child interacts, adds interaction points to it "
                      "and succeeds; without a target fails. Reads the target.", 0)

void BTTaskOstrakEntityChildAddInteractionPoints::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty(
        "InteractionName", &BTTaskOstrakEntityChildAddInteractionPoints::InteractionName, 0, nullptr,
        "name of the interaction; the interactions are defined in the emotion configuration "
        "(OstrakEmotionalInfluenceConfig)");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityIsTargetMyProtectorDecorator, BehaviourNode,
                      "Checks whether the target is this entity's protector; without a target the node fails. Reads "
                      "the target.", 0)

void BTTaskOstrakEntityIsTargetMyProtectorDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddBoolProperty(
        "InvertCondition", &BTTaskOstrakEntityIsTargetMyProtectorDecorator::InvertCondition, 0, nullptr,
        "check that the target is not this entity's protector");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityIsProtectorDecorator, BehaviourNode,
                      "Checks whether the entity is somebody's protector.", 0)

void BTTaskOstrakEntityIsProtectorDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddBoolProperty("InvertCondition", &BTTaskOstrakEntityIsProtectorDecorator::InvertCondition, 0, nullptr,
                       "check that the entity is nobody's protector");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityIsProtectorOutsideDecorator, BehaviourNode,
                      "Checks whether this entity's protector is outside the shelter, for instance late from "
                      "scavenging or on a visit.", 0)

void BTTaskOstrakEntityIsProtectorOutsideDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityIsProtectorOutsideDecorator C;
    m->AddBoolProperty("LateFromScavenge", &C::LateFromScavenge, 0, nullptr,
                       "check whether the protector is late from scavenging");
    m->AddBoolProperty("OnVisit", &C::OnVisit, 0, nullptr, "check whether the protector is on a visit");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityRecoveryInfoDecorator, BehaviourNode,
                      "Shows the given text in brackets next to the given parameter, for this entity and for the "
                      "target. Reads the target.", 0)

void BTTaskOstrakEntityRecoveryInfoDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityRecoveryInfoDecorator C;
    m->AddNameStringProperty("ParameterName", &C::ParameterName, 0, nullptr,
                             "parameter next to which the bracketed text is shown");
    m->AddNameStringProperty("StringName", &C::StringName, 0, nullptr, "path of the localised text");
}

OSTRAK_IMPLEMENT_RECORD(OstrakFindDwellerByParameterEntry)

void OstrakFindDwellerByParameterEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakFindDwellerByParameterEntry C;
    m->AddNameStringProperty("ParameterName", &C::ParameterName, 0, nullptr, "name of the parameter");
    m->AddIntProperty("MinParameterLevel", &C::MinParameterLevel, 0, nullptr, "lowest level sought");
    m->AddIntProperty("MaxParameterLevel", &C::MaxParameterLevel, 0, nullptr, "highest level sought");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityFindDwellerByParameter, BehaviourNode,
                      "Searches the shelter for a dweller whose parameters lie within the given ranges; when it "
                      "finds one, sets it as the target and succeeds; otherwise fails. Writes the target.", 0)

void BTTaskOstrakEntityFindDwellerByParameter::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityFindDwellerByParameter C;
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakFindDwellerByParameterEntry>>(
        "Parameters", &C::Parameters, 0, nullptr,
        "the required parameters; one of them within its range is enough for success");
    m->AddBoolProperty("ExcludeProtector", &C::ExcludeProtector, 0, nullptr, "leave this entity's own protector out");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCheckPsycheDecorator, BehaviourNode,
                      "Checks whether the entity has the given psyche tags. Reads the target (optional).", 0)

void BTTaskOstrakEntityCheckPsycheDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityCheckPsycheDecorator C;
    m->AddNameStringProperty("PsycheTag", &C::PsycheTag, 0, nullptr, "psyche tag to check");
    m->AddNameStringProperty("PsycheSubTag", &C::PsycheSubTag, 0, nullptr, "psyche sub-tag to check");
    m->AddBoolProperty("CheckTargetInsteadOfMe", &C::CheckTargetInsteadOfMe, 0, nullptr,
                       "test the target instead of this entity");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntitySolveParameterDependencyShelter, BehaviourNode,
                      "Forces the entity's parameters to be worked out again; always succeeds.", 0)

void BTTaskOstrakEntitySolveParameterDependencyShelter::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityChangeParameter, BehaviourNode,
                      "Changes the entity's parameters by the given scheme and succeeds. Reads the target (optional).", 0)

void BTTaskOstrakEntityChangeParameter::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityChangeParameter C;
    m->AddBoolProperty("ChangeInTargetInsteadOfMe", &C::ChangeInTargetInsteadOfMe, 0, nullptr,
                       "change the parameters of the target instead of this entity; when set and no target is set, "
                       "the node fails");
    m->AddNameStringProperty("ParameterChangeSchemeName", &C::ParameterChangeSchemeName, 0, nullptr,
                             "name of the parameter-change scheme; the schemes are in the emotion configuration");
}
