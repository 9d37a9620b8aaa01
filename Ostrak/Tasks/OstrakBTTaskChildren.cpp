// Children, protectors and parameters.
#include "Ostrak/Tasks/OstrakBTTaskChildren.h"

#include <cstring>

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakScavengeReturnSystem.h"
#include "Ostrak/Psyche/OstrakEmotionalInfluenceConfig.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"
#include "Ostrak/Visits/OstrakVisitsSystem.h"

using namespace OstrakBTTask;
using namespace OstrakBTTaskRegistration;

namespace
{
// Lets children find and follow their protector or favourite adult, and lets characters be picked,
// tested or changed by their parameters and psyche. Questions about children and psyche go out as
// events to the character's components, which fill in a record that the task reads straight after.
// A condition judges or writes the staged "Condition" target and destination; OnStart commits the
// choice to the plain values. What must last from one call to the next is kept in the context's
// own data as GUIDs and looked up again when needed, so an entity that has gone is noticed instead
// of being followed through an old pointer.
OstrakGameEntity* AsCharacter(Entity* entity)
{
    return entity && entity->IsInGroups(OSTRAK_GROUP_GAMEENTITY) ? static_cast<OstrakGameEntity*>(entity) : nullptr;
}

// The holder of parameters, or null.
OstrakItemEntity* AsParameterHolder(Entity* entity)
{
    // Two checks stand before the downcast: the entity must be in the game entity group and its
    // type must derive from the item entity. Null passes through as null, so callers may hand in a
    // lookup result unchecked.
    OstrakGameEntity* character = AsCharacter(entity);
    if (!character || !TemplateRegister::GetInstance().IsA(character->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY))
        return nullptr;
    return static_cast<OstrakItemEntity*>(character);
}

// The child component's answer about its protector; a character without one
// leaves the record as sent (no protector, null GUID).
OstrakChildProtectorInfo AskProtector(OstrakGameEntity* child)
{
    // The record lives on this stack frame and is returned right after the send, so a component
    // has to fill it in during the call. A null child gives the same record as a child without a
    // protector.
    OstrakChildProtectorInfo info;
    if (child)
        child->GetHost().SendEvent(OSTRAK_EVENT_GETCHILDPROTECTOR, &info, true);
    return info;
}

// Makes the adult the target of both target values and a plain move to it
// the destination of both destination values.
void TargetAdult(AIBlackboard& board, Entity* adult)
{
    // The adult is dereferenced below and must not be null; both callers check it first. Staged
    // and committed values are written together, so conditions checked later in the branch see the
    // same adult as running tasks.
    board.GetTarget(KeyAttackTarget())->Target = SafePointer<Entity>(adult);
    board.GetTarget(KeyConditionAttackTarget())->Target = SafePointer<Entity>(adult);
    PointAt(board.GetDestination(KeyConditionGoToDestination()), adult->GetGlobalPosition(), false);
    PointAt(board.GetDestination(KeyGoToDestination()), adult->GetGlobalPosition(), false);
}

// One tag is enough, and an empty list gives false, so an unset ExcludeTags excludes nobody.
bool CarriesAny(const OstrakGameEntity* character, const DynArray<NameString>& tags)
{
    for (const NameString& tag : tags)
        if (character->HasTagName(tag))
            return true;
    return false;
}
}  // namespace

// ---------------------------------------------------------------------------
// The protector

BehaviourStatus BTTaskOstrakEntityChildGetProtector::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    // Changes nothing on the blackboard; it merely tells whether OnStart would have somebody to
    // set.
    return AskProtector(GetCharacter(context)).Protector ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
}

BehaviourStatus BTTaskOstrakEntityChildGetProtector::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    // Asked again instead of being remembered from the condition, so a protector lost in between
    // makes the start fail.
    Entity* protector = AskProtector(GetCharacter(context)).Protector;
    AIBlackboard* board = GetBlackboard(context);
    if (!protector || !board)
        return BEHAVIOUR_FAILURE;
    TargetAdult(*board, protector);
    return BEHAVIOUR_SUCCESS;
}

// The own data belongs to one context and not to the task object, so the state of one run is not
// kept in members. It gets defined values here, before the first condition check reads it.
void BTTaskOstrakEntityChildGetProtectorDecorator::InitContextData(BehaviourTreeContext* context, int offset)
{
    BTTaskDecoratorBase::InitContextData(context, offset);
    if (OwnData* own = GetOwnData<OwnData>(context, offset))
    {
        own->SavedTarget = SimpleGUID();
        own->SavedDestination = AIDestination();
        own->Chosen = SimpleGUID();
    }
}

// A zero SavedTarget means that there is nothing to put back. Clearing it alone is enough to turn
// off OnConditionRejected, which then never reads the saved destination.
void BTTaskOstrakEntityChildGetProtectorDecorator::ResetOwnData(BehaviourTreeContext* context, int offset)
{
    if (OwnData* own = GetOwnData<OwnData>(context, offset))
        own->SavedTarget = SimpleGUID();
}

// The protector, or without one (when asked) the adult the child has most
// points with; children ("Kid") never protect. A protector that fails the
// tag filters is not replaced by the best adult.
BehaviourStatus BTTaskOstrakEntityChildGetProtectorDecorator::OnCheckCondition(BehaviourTreeContext* context,
                                                                              int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    OstrakGameEntity* me = GetCharacter(context);
    AIBlackboard* board = GetBlackboard(context);
    if (!own || !me || !board)
        return BEHAVIOUR_FAILURE;
    // Cleared before any test, so a check that fails leaves no adult from an earlier check for
    // OnStart to pick up.
    own->Chosen = SimpleGUID();
    OstrakGameEntity* candidate = AsCharacter(AskProtector(me).Protector);
    if (!candidate)
    {
        // The search for a favourite runs only without a protector and only when asked for;
        // otherwise the missing protector fails the node.
        if (!GetDwellerWithMostPoints || !gOstrakScene)
            return BEHAVIOUR_FAILURE;
        const NameString kid("Kid");
        // Starts below zero so that an adult with 0 points can still be chosen. With scores 0, 3
        // and 3 the first adult is taken, then replaced by the second; the third does not beat 3,
        // so a tie goes to the earlier dweller.
        float best = -1.0f;
        for (int i = 0; i < gOstrakScene->GetDwellerCount(); ++i)
        {
            OstrakGameEntity* adult = gOstrakScene->GetDweller(i);
            if (!adult || adult == me || adult->HasTagName(kid))
                continue;
            // A fresh record for each dweller keeps the points of the one before from counting for
            // this one.
            OstrakChildInteractionPoints points;
            points.Dweller = adult;
            me->GetHost().SendEvent(OSTRAK_EVENT_GETCHILDINTERACTIONPOINTS, &points, true);
            if (points.Points > best)
            {
                best = points.Points;
                candidate = adult;
            }
        }
        if (!candidate)
            return BEHAVIOUR_FAILURE;
    }
    // Both tag filters apply to the candidate from either source. They run before the blackboard
    // is touched, so a refused candidate leaves the staged values as they were.
    if (!Tag.IsEmpty() && !candidate->HasTagName(Tag))
        return BEHAVIOUR_FAILURE;
    // Exclusion has the last word: an adult that carries the required tag and also an excluded one
    // is refused.
    if (CarriesAny(candidate, ExcludeTags))
        return BEHAVIOUR_FAILURE;

    AIDestination* destination = board->GetDestination(KeyConditionGoToDestination());
    AITarget* target = board->GetTarget(KeyConditionAttackTarget());
    if (destination && target)
    {
        // The old destination has to be copied before PointAt overwrites it, as this copy is what
        // OnConditionRejected puts back.
        own->SavedDestination = *destination;
        PointAt(destination, candidate->GetGlobalPosition(), false);
        Entity* previous = target->Target.Get();
        // The earlier target is kept by GUID, since it may leave the scene before it is restored.
        // No earlier target is stored as the zero GUID.
        own->SavedTarget = previous ? previous->GetGUID() : SimpleGUID();
        target->Target = SafePointer<Entity>(candidate);
    }
    // Set only once every filter has passed; this is the one result OnStart takes from the check.
    own->Chosen = candidate->GetGUID();
    return BEHAVIOUR_SUCCESS;
}

// Undoes the staging done by OnCheckCondition: the staged destination and target go back to what
// they were before the check. It touches the "Condition" values alone, because the committed ones
// are not written until OnStart.
void BTTaskOstrakEntityChildGetProtectorDecorator::OnConditionRejected(BehaviourTreeContext* context, int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    AIBlackboard* board = GetBlackboard(context);
    // The saved target must still exist; the lookup by GUID shows whether it does.
    Entity* saved = own && !own->SavedTarget.IsZero() ? gEntityManager.FindEntityByGUID(own->SavedTarget) : nullptr;
    if (!board || !saved)
        return;
    if (AIDestination* destination = board->GetDestination(KeyConditionGoToDestination()))
        *destination = own->SavedDestination;
    board->GetTarget(KeyConditionAttackTarget())->Target = SafePointer<Entity>(saved);
}

// Commits the adult chosen by the condition, so the check has to come first. The adult's position
// is read again here, which gives the destination its current place and not the one at the time of
// the check. RUNNING lets the subtree go on.
BehaviourStatus BTTaskOstrakEntityChildGetProtectorDecorator::OnStart(BehaviourTreeContext* context, int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    AIBlackboard* board = GetBlackboard(context);
    // Fails when the chosen adult has gone since the check.
    Entity* adult = own ? gEntityManager.FindEntityByGUID(own->Chosen) : nullptr;
    if (!board || !adult)
        return BEHAVIOUR_FAILURE;
    TargetAdult(*board, adult);
    return BEHAVIOUR_RUNNING;
}

BehaviourStatus BTTaskOstrakEntityChildAddInteractionPoints::OnCheckCondition(BehaviourTreeContext* context,
                                                                             int offset)
{
    (void)offset;
    AIBlackboard* board = GetBlackboard(context);
    // Needs a staged target only. That the character is a child is not tested here; the points are
    // left to the component that answers the event.
    return board && TargetIn(*board, "ConditionAttackTarget") ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
}

BehaviourStatus BTTaskOstrakEntityChildAddInteractionPoints::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    OstrakGameEntity* me = GetCharacter(context);
    AIBlackboard* board = GetBlackboard(context);
    if (!me || !board)
        return BEHAVIOUR_SUCCESS;
    OstrakChildInteraction interaction;
    // The adult comes from the committed target, whereas the condition looked at the staged one.
    // The event goes to the child's own components, with the adult as part of the message.
    interaction.Adult = TargetIn(*board, "AttackTarget");
    interaction.InteractionName = InteractionName;
    me->GetHost().SendEvent(OSTRAK_EVENT_ADDCHILDINTERACTIONPOINTS, &interaction, true);
    return BEHAVIOUR_SUCCESS;
}

// Compares the protector with the staged target as entities, not by name or tag. InvertCondition
// flips the outcome: a target that is the protector succeeds with it off and fails with it on.
BehaviourStatus BTTaskOstrakEntityIsTargetMyProtectorDecorator::OnCheckCondition(BehaviourTreeContext* context,
                                                                                int offset)
{
    (void)offset;
    AIBlackboard* board = GetBlackboard(context);
    Entity* target = board ? TargetIn(*board, "ConditionAttackTarget") : nullptr;
    const bool same = AskProtector(GetCharacter(context)).Protector == target;
    return same != InvertCondition ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
}

// Asks from the adult's side: the record starts with a zero child GUID, and a component that knows
// of a child fills it in. A character without such a component therefore counts as nobody's
// protector, which succeeds when InvertCondition is set.
BehaviourStatus BTTaskOstrakEntityIsProtectorDecorator::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    OstrakChildInfo child;
    if (OstrakGameEntity* me = GetCharacter(context))
        me->GetHost().SendEvent(OSTRAK_EVENT_GETCHILD, &child, true);
    const bool protects = !child.ChildGUID.IsZero();
    return protects != InvertCondition ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
}

BehaviourStatus BTTaskOstrakEntityIsProtectorOutsideDecorator::OnCheckCondition(BehaviourTreeContext* context,
                                                                               int offset)
{
    (void)offset;
    // Takes the GUID from the answer and not the entity pointer, because both systems below are
    // asked by GUID. The test thus does not depend on the protector having an entity in the scene.
    const SimpleGUID protector = AskProtector(GetCharacter(context)).ProtectorGUID;
    if (protector.IsZero())
        return BEHAVIOUR_FAILURE;
    // Each flag switches on one reason for being away, and one that holds is enough. With both
    // flags off the node fails even for an absent protector.
    if (LateFromScavenge && gOstrakScavengeReturnSystem.IsScavenging(protector))
        return BEHAVIOUR_SUCCESS;
    if (OnVisit && gOstrakVisitsSystem.IsCharacterAwayOnVisit(protector))
        return BEHAVIOUR_SUCCESS;
    return BEHAVIOUR_FAILURE;
}

// ---------------------------------------------------------------------------
// Recovery hints

void BTTaskOstrakEntityRecoveryInfoDecorator::InitContextData(BehaviourTreeContext* context, int offset)
{
    BTTaskDecoratorBase::InitContextData(context, offset);
    // The own data is a single GUID, that of the target given a hint; zero means none.
    if (SimpleGUID* marked = GetOwnData<SimpleGUID>(context, offset))
        *marked = SimpleGUID();
}

// Adds the hint to the character and to its target, each only if it can hold parameters. OnFinish
// takes both away again, so the hints last as long as the branch.
BehaviourStatus BTTaskOstrakEntityRecoveryInfoDecorator::OnStart(BehaviourTreeContext* context, int offset)
{
    SimpleGUID* marked = GetOwnData<SimpleGUID>(context, offset);
    if (OstrakItemEntity* me = AsParameterHolder(GetCharacter(context)))
        me->AddRecoveryInfo(ParameterName, StringName, true);
    AIBlackboard* board = GetBlackboard(context);
    Entity* target = board ? TargetIn(*board, "AttackTarget") : nullptr;
    // Remembered because the committed target may change while the branch runs; the hint has to
    // come off the entity that received it. It is written without a target too, which clears the
    // GUID of an earlier run.
    if (marked)
        *marked = target ? target->GetGUID() : SimpleGUID();
    if (OstrakItemEntity* other = AsParameterHolder(target))
        other->AddRecoveryInfo(ParameterName, StringName, true);
    return BEHAVIOUR_RUNNING;
}

// Cleans up in the same way after a normal end and an abort. ParameterName and StringName together
// identify the hint, so they must be the same values that OnStart added.
void BTTaskOstrakEntityRecoveryInfoDecorator::OnFinish(BehaviourTreeContext* context, int offset, bool aborted)
{
    (void)aborted;
    if (OstrakItemEntity* me = AsParameterHolder(GetCharacter(context)))
        me->RemoveRecoveryInfo(ParameterName, StringName);
    SimpleGUID* marked = GetOwnData<SimpleGUID>(context, offset);
    // No target was marked at the start, so the character's own hint was the only one to remove.
    if (!marked || marked->IsZero())
        return;
    // A target that has left the scene comes back as null and is skipped.
    if (OstrakItemEntity* other = AsParameterHolder(gEntityManager.FindEntityByGUID(*marked)))
        other->RemoveRecoveryInfo(ParameterName, StringName);
}

// ---------------------------------------------------------------------------
// Parameters and psyche

void BTTaskOstrakEntityFindDwellerByParameter::InitContextData(BehaviourTreeContext* context, int offset)
{
    BTTaskBase::InitContextData(context, offset);
    // Holds the dweller found by the condition until OnStart looks it up.
    if (SimpleGUID* found = GetOwnData<SimpleGUID>(context, offset))
        *found = SimpleGUID();
}

// One entry whose level lies within its bounds (both inclusive) is enough.
BehaviourStatus BTTaskOstrakEntityFindDwellerByParameter::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    SimpleGUID* found = GetOwnData<SimpleGUID>(context, offset);
    OstrakGameEntity* me = GetCharacter(context);
    if (!found || !me || !gOstrakScene)
        return BEHAVIOUR_FAILURE;
    // Asked once before the loop, and only when the answer is going to be used.
    Entity* protector = ExcludeProtector ? AskProtector(me).Protector : nullptr;
    for (int i = 0; i < gOstrakScene->GetDwellerCount(); ++i)
    {
        OstrakGameEntity* dweller = gOstrakScene->GetDweller(i);
        // The searching character is passed over, so it never finds itself.
        if (!dweller || dweller == me)
            continue;
        OstrakItemEntity* holder = AsParameterHolder(dweller);
        bool matches = false;
        // Entries are alternatives, not joint demands. With an empty list nothing matches and the
        // node fails.
        for (const OstrakFindDwellerByParameterEntry& entry : Parameters)
        {
            // A dweller that holds no parameters counts as level 0 for every entry, so a range
            // that includes 0 accepts it.
            const int32_t level = holder ? holder->GetParameterLevelByNameString(entry.ParameterName) : 0;
            // With bounds 2 and 3, levels 2 and 3 match while 1 and 4 do not. A minimum above the
            // maximum matches no level.
            if (entry.MinParameterLevel <= level && level <= entry.MaxParameterLevel)
                matches = true;
        }
        if (!matches || (ExcludeProtector && dweller == protector))
            continue;
        *found = dweller->GetGUID();
        // The first match in the scene's dweller order wins; later dwellers are not compared for a
        // better fit.
        return BEHAVIOUR_SUCCESS;
    }
    return BEHAVIOUR_FAILURE;
}

// Sets the target alone, in its staged and committed form. Unlike TargetAdult it leaves the
// destinations as they are, so a task that moves to the dweller needs its destination set
// separately.
BehaviourStatus BTTaskOstrakEntityFindDwellerByParameter::OnStart(BehaviourTreeContext* context, int offset)
{
    SimpleGUID* found = GetOwnData<SimpleGUID>(context, offset);
    AIBlackboard* board = GetBlackboard(context);
    Entity* dweller = found ? gEntityManager.FindEntityByGUID(*found) : nullptr;
    if (!board || !dweller)
        return BEHAVIOUR_FAILURE;
    board->GetTarget(KeyAttackTarget())->Target = SafePointer<Entity>(dweller);
    board->GetTarget(KeyConditionAttackTarget())->Target = SafePointer<Entity>(dweller);
    return BEHAVIOUR_SUCCESS;
}

BehaviourStatus BTTaskOstrakEntityCheckPsycheDecorator::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    AIBlackboard* board = GetBlackboard(context);
    // The staged target is read, as this is a condition. When the target is asked for and missing,
    // the node fails instead of falling back to the character.
    Entity* tested = CheckTargetInsteadOfMe ? (board ? TargetIn(*board, "ConditionAttackTarget") : nullptr)
                                            : GetCharacter(context);
    OstrakGameEntity* character = AsCharacter(tested);
    if (!character)
        return BEHAVIOUR_FAILURE;
    OstrakPsycheInfo info;
    character->GetHost().SendEvent(OSTRAK_EVENT_GETPSYCHEINFO, &info, true);
    // Tag and modifier must both be equal; a match on the main tag alone fails.
    return info.PsycheTag == PsycheTag && info.PsycheTagModifier == PsycheSubTag ? BEHAVIOUR_SUCCESS
                                                                                 : BEHAVIOUR_FAILURE;
}

BehaviourStatus BTTaskOstrakEntitySolveParameterDependencyShelter::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    // A character that cannot hold parameters is left alone, and the task succeeds all the same.
    if (OstrakItemEntity* me = AsParameterHolder(GetCharacter(context)))
        me->SolveParameterDependency(false);
    return BEHAVIOUR_SUCCESS;
}

// Each change adds to the current value; the level argument 2147483647
// leaves the parameter's level as it is.
BehaviourStatus BTTaskOstrakEntityChangeParameter::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    AIBlackboard* board = GetBlackboard(context);
    // Here the committed target is read, since the change is made in OnStart.
    Entity* subject = ChangeInTargetInsteadOfMe ? (board ? TargetIn(*board, "AttackTarget") : nullptr)
                                                : GetCharacter(context);
    // Only a missing subject fails. A subject that holds no parameters goes on and is simply left
    // unchanged.
    if (!subject)
        return BEHAVIOUR_FAILURE;
    OstrakItemEntity* holder = AsParameterHolder(subject);
    for (const OstrakParametersChangeSchemeData& scheme : gOstrakEmotionalInfluenceConfig.Schemes)
    {
        // An unknown scheme name runs through the whole list and changes nothing.
        if (scheme.SchemeName != ParameterChangeSchemeName)
            continue;
        if (holder)
            for (const OstrakParameterChangeData& change : scheme.Parameters)
            {
                // The value is read afresh for each change, so a second entry for the same
                // parameter builds on the first. A value of 40 with a change of -15 is set to 25.
                const float value = holder->GetParameterValue(change.ParameterName);
                holder->SetParameterValue(change.ParameterName, 2147483647, value + change.ChangeValue);
            }
        // Names are expected once: the first scheme that matches is applied and any later one of
        // the same name is ignored.
        break;
    }
    return BEHAVIOUR_RUNNING;
}

// ---------------------------------------------------------------------------
// Property tables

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
    // Also applies to the adult picked by points, not just to a protector.
    m->AddMemberProperty<NameList>("ExcludeTags", &C::ExcludeTags, 0, nullptr,
                                   "when the protector carries any of these tags, it is not written to the target "
                                   "and the node fails");
    // Comes into play only when the child has no protector; an existing one is kept even if
    // another adult has more points.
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
    // This record is the element type of the Parameters list registered further down, so its
    // properties are what one entry of that list offers.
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
    // Leaves the protector out of the search, not the search itself: another dweller that matches
    // is still found.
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
    // Decides whose parameters change; the scheme is looked up in the same way for both.
    m->AddBoolProperty("ChangeInTargetInsteadOfMe", &C::ChangeInTargetInsteadOfMe, 0, nullptr,
                       "change the parameters of the target instead of this entity; when set and no target is set, "
                       "the node fails");
    m->AddNameStringProperty("ParameterChangeSchemeName", &C::ParameterChangeSchemeName, 0, nullptr,
                             "name of the parameter-change scheme; the schemes are in the emotion configuration");
}
