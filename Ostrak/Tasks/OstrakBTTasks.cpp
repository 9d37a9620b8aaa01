// The one registration unit of the game's task classes: their property
// tables, registered before main in the fixed order of the task list (the
// order the tree data and its layout signatures rely on), and what every task
// shares. Tasks of later families take their places in the same list.
#include "Ostrak/Tasks/OstrakBTTasks.h"

#include <cstdlib>
#include <cstring>

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Engine/Behaviour/BehaviourTreeEntity.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Ostrak/Entities/OstrakGameEntity.h"

namespace
{
void* Names(const char* const* names) { return const_cast<void*>(static_cast<const void*>(names)); }

// Flags of the task properties: bindable to a speaker value, an enumeration
// shown by its names, a bit mask.
constexpr uint32_t BINDABLE = 0x80000;
constexpr uint32_t BINDABLE_ENUM = 0x80080;
constexpr uint32_t BINDABLE_MASK = 0xA0000;
}  // namespace

// ---------------------------------------------------------------------------
// What the tasks share.

OstrakGameEntity* OstrakBTTask::GetCharacter(BehaviourTreeContext* context)
{
    if (!context)
        return nullptr;
    BehaviourTreeEntity* tree = context->Owner.Get();
    Entity* parent = tree ? tree->GetParent() : nullptr;
    if (!parent || !parent->IsInGroups(OSTRAK_GROUP_GAMEENTITY))
        return nullptr;
    return static_cast<OstrakGameEntity*>(parent);
}

AIBlackboard* OstrakBTTask::GetBlackboard(BehaviourTreeContext* context)
{
    OstrakGameEntity* character = GetCharacter(context);
    return character ? &character->GetBlackboard() : nullptr;
}

Vector OstrakBTTask::GetPosition(const Entity* entity) { return entity->GetGlobalPosition(); }

Vector OstrakBTTask::GetMovingPosition(OstrakGameEntity* character)
{
    if (const MeshEntity* body = character->GetCollidableChild())
        return body->GetGlobalPosition();
    return character->GetGlobalPosition();
}

float OstrakBTTask::DistanceSquaredXZ(const Vector& a, const Vector& b)
{
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return dx * dx + dz * dz;
}

uint32_t OstrakBTTask::ReadBoundEnum(const BehaviourNode* node, BehaviourTreeContext* context,
                                     const char* propertyName, const char* const* names, uint32_t own)
{
    int entry = -1;
    const BehaviourTreeSpeakerValues* values = node->FindBoundValue(context, propertyName, entry);
    if (!values)
        return own;
    const char* text = (*values)[entry].Value.GetTextSafe();
    for (uint32_t i = 0; names[i]; ++i)
        if (std::strcmp(names[i], text) == 0)
            return i;
    return static_cast<uint32_t>(values->GetIntAt(entry));
}

NameString OstrakBTTask::ReadBoundName(const BehaviourNode* node, BehaviourTreeContext* context,
                                       const char* propertyName, const NameString& own)
{
    int entry = -1;
    const BehaviourTreeSpeakerValues* values = node->FindBoundValue(context, propertyName, entry);
    return values ? (*values)[entry].Value : own;
}

DynArray<NameString> OstrakBTTask::ReadBoundNameList(const BehaviourNode* node, BehaviourTreeContext* context,
                                                     const char* propertyName, const DynArray<NameString>& own)
{
    int entry = -1;
    const BehaviourTreeSpeakerValues* values = node->FindBoundValue(context, propertyName, entry);
    if (!values)
        return own;
    return values->GetNameStringList((*values)[entry].Name.GetTextSafe());
}

// ---------------------------------------------------------------------------
// The task classes, in their registration order.

const char* const BTTaskOstrakEntityGoTo::DoorModeNames[] = {"Leave Open", "Close when previously closed",
                                                             "Close All", nullptr};
const char* const BTTaskOstrakEntityGoTo::MoveModeNames[] = {"Walk", "Run", "Slow Walk", nullptr};

RTTI_IMPLEMENT_CLASS(BTTaskOstrakEntityGoTo, BehaviourNode,
                     "Starts the character's movement to the position (GoToDestination) and, by default, waits "
                     "for its end; can also stop the character. Reads the position and its optional action.")

void BTTaskOstrakEntityGoTo::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityGoTo C;
    m->AddEnumProperty("Door Mode", &C::DoorMode, BINDABLE_ENUM, Names(DoorModeNames),
                       "how doors passed on the way are closed");
    m->AddBoolProperty("Unlock locked doors", &C::UnlockLockedDoors, 0, nullptr, "open locked doors");
    m->AddEnumProperty("Move Mode", &C::MoveMode, BINDABLE_ENUM, Names(MoveModeNames), "gait");
    m->AddBoolProperty("InstantStop", &C::InstantStop, 0, nullptr, "stop as soon as the character can stop");
    m->AddBoolProperty("PushToTarget", &C::PushToTarget, 0, nullptr,
                       "with the stop: close in to the target instead of the nearest free place");
    m->AddVectorProperty("StopOffset", &C::StopOffset, 0, nullptr,
                         "with InstantStop: offset of the stop point from the current position");
    m->AddMemberProperty<RTTIPropertyUnsigned>("IgnoreMask", &C::IgnoreMask, BINDABLE_MASK, nullptr,
                                                "walking-link classes the path search leaves out");
    m->AddFloatProperty("MaskCostMultiplier", &C::MaskCostMultiplier, 0, nullptr,
                        "0 or more: links of IgnoreMask cost this much more instead of being left out");
    m->AddBoolProperty("WithItemActionReservation", &C::WithItemActionReservation, 0, nullptr,
                       "reserve the action's item when the move starts");
    m->AddBoolProperty("WaitForCompletion", &C::WaitForCompletion, 0, nullptr,
                       "run until the move ends; off: succeed once the move is issued");
    m->AddFloatProperty("DistanceToStop", &C::DistanceToStop, BINDABLE, nullptr,
                        "stop this far from the destination");
    m->AddNameStringProperty("AvoidEntityTag", &C::AvoidEntityTag, BINDABLE, nullptr,
                             "rooms holding an entity with this tag cost more");
    m->AddFloatProperty("AvoidEntityCostMult", &C::AvoidEntityCostMult, 0, nullptr, "cost multiplier of those rooms");
    m->AddNameStringProperty("AvoidWalkingNodeEntityTag", &C::AvoidWalkingNodeEntityTag, 0, nullptr,
                             "walking nodes with an entity of this tag on them cost more");
    m->AddFloatProperty("AvoidWalkingNodeCostMult", &C::AvoidWalkingNodeCostMult, 0, nullptr,
                        "cost multiplier of those nodes");
    m->AddBoolProperty("FailOnPathNotFound", &C::FailOnPathNotFound, BINDABLE, nullptr, "fail when no path is found");
    m->AddNameStringProperty("IgnoreWalkingNodeEntityTag", &C::IgnoreWalkingNodeEntityTag, BINDABLE, nullptr,
                             "walking nodes with an entity of this tag on them are skipped");
    m->AddBoolProperty("CheckReturnPath", &C::CheckReturnPath, 0, nullptr,
                       "accept only destinations with a way back");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>(
        "AdditionalIgnoreWalkingNodeEntityTags", &C::AdditionalIgnoreWalkingNodeEntityTags, BINDABLE, nullptr,
        "more tags like IgnoreWalkingNodeEntityTag");
    m->AddBoolProperty("InheritAllGoToData", &C::InheritAllGoToData, 0, nullptr,
                       "send the player's order (ForcedDestination) as it stands");
    m->AddBoolProperty("SkipActionExecution", &C::SkipActionExecution, 0, nullptr,
                       "do not perform the destination's action");
    m->AddBoolProperty("FailWhenDestinationNotReached", &C::FailWhenDestinationNotReached, 0, nullptr,
                       "fail when the move ends away from the destination");
    m->AddBoolProperty("IgnoreDangerModules", &C::IgnoreDangerModules, 0, nullptr,
                       "avoid stairs, ladders and edges near a dweller");
    m->AddFloatProperty("DistanceFromDwellerToDangerModule", &C::DistanceFromDwellerToDangerModule, 0, nullptr,
                        "how near a dweller makes such a module dangerous");
    m->AddBoolProperty("RespectReservations", &C::RespectReservations, 0, nullptr,
                       "look for a destination place nobody reserved");
    m->AddBoolProperty("RespectReservationsWithTarget", &C::RespectReservationsWithTarget, 0, nullptr,
                       "with RespectReservations: the target's visibility counts");
    m->AddBoolProperty("AllowRunOnShortDistances", &C::AllowRunOnShortDistances, 0, nullptr,
                       "run even where the run-up does not fit");
}

RTTI_IMPLEMENT_CLASS(BTTaskOstrakEntityChaseTarget, BTTaskOstrakEntityGoTo,
                     "Follows the target (AttackTarget) until the character has run up to it; keeps following "
                     "the entity it began with. Fails without a target.")

void BTTaskOstrakEntityChaseTarget::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

const char* const BTTaskOstrakDwellerIsForcedTargetPresentDecorator::TargetTypeNames[] = {"Shoot", "Close Combat",
                                                                                        nullptr};

RTTI_IMPLEMENT_CLASS(BTTaskOstrakDwellerIsForcedTargetPresentDecorator, BehaviourNode,
                     "Runs its branch while the player's attack order of the chosen kind stands; breaks off with "
                     "FAILURE when the order goes or changes. Reads the forced target; writes the position and the "
                     "target.")

void BTTaskOstrakDwellerIsForcedTargetPresentDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakDwellerIsForcedTargetPresentDecorator C;
    m->AddEnumProperty("Target Type", &C::TargetType, 0x80, Names(TargetTypeNames),
                       "which order: a shot or close combat");
    m->AddBoolProperty("CheckMoveMode", &C::CheckMoveMode, 0, nullptr,
                       "test the order's movement mode instead of taking its target");
    m->AddEnumProperty("AcceptedMoveMode", &C::AcceptedMoveMode, 0x80,
                       Names(BTTaskOstrakEntityGoTo::MoveModeNames), "with CheckMoveMode: the mode accepted");
}

RTTI_IMPLEMENT_CLASS(BTTaskOstrakDwellerIsForcedGoToDestinationPresentDecorator, BehaviourNode,
                     "Runs its branch for each new move order of the player; breaks off with FAILURE when a newer "
                     "order comes. Reads the forced position; writes the position and its action.")

void BTTaskOstrakDwellerIsForcedGoToDestinationPresentDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    (void)m;
}

RTTI_IMPLEMENT_CLASS(BTTaskOstrakDwellerIsControlledWithGamepad, BehaviourNode,
                     "Admits its branch when the player steers this dweller with a gamepad now.")

void BTTaskOstrakDwellerIsControlledWithGamepad::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakDwellerIsControlledWithGamepad C;
    m->AddBoolProperty("InvertCondition", &C::InvertCondition, 0, nullptr,
                       "admit the branch when the dweller is not steered with a gamepad");
}

RTTI_IMPLEMENT_CLASS(BTTaskOstrakEntitySensorConditionDecorator, BehaviourNode,
                     "Tests what the sight and hearing sensors perceive. Reads the sensor data; writes the position "
                     "and the target, or a remembered entity when SaveAsRememberedEntityName is given.")

void BTTaskOstrakEntitySensorConditionDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntitySensorConditionDecorator C;
    m->AddIntProperty("AtLeastVisibleEnemies", &C::AtLeastVisibleEnemies, BINDABLE, nullptr,
                      "least number of seen targets that meets the condition");
    m->AddFloatProperty("MaxDistToVisibleEnemies", &C::MaxDistToVisibleEnemies, BINDABLE, nullptr,
                        "sight range in which targets count; negative: any distance");
    m->AddIntProperty("AtLeastHeardEnemies", &C::AtLeastHeardEnemies, BINDABLE, nullptr,
                      "least number of heard targets that meets the condition");
    m->AddFloatProperty("MaxDistToHeardEnemies", &C::MaxDistToHeardEnemies, BINDABLE, nullptr,
                        "hearing range in which targets count; negative: any distance");
    m->AddBoolProperty("SaveLastHeardPos", &C::SaveLastHeardPos, BINDABLE, nullptr,
                       "save position and target of the last heard sound that passed");
    m->AddBoolProperty("SaveLastSightedPos", &C::SaveLastSightedPos, BINDABLE, nullptr,
                       "save position and target of the last seen target that passed");
    m->AddBoolProperty("OnlyActiveTargets", &C::OnlyActiveTargets, BINDABLE, nullptr,
                       "only targets seen or heard now; off: remembered ones count too");
    m->AddBoolProperty("IgnoreCovers", &C::IgnoreCovers, BINDABLE, nullptr, "count targets hidden in covers as seen");
    m->AddNameStringProperty("TargetTag", &C::TargetTag, BINDABLE, nullptr, "tag a target must have to count");
    m->AddNameStringProperty("SoundTag", &C::SoundTag, BINDABLE, nullptr, "tag a sound must have to count");
    m->AddBoolProperty("BreakOnTargetOutOfRange", &C::BreakOnTargetOutOfRange, BINDABLE, nullptr,
                       "fail when the chosen target no longer passes");
    m->AddBoolProperty("FirstTime", &C::FirstTime, BINDABLE, nullptr,
                       "count only targets that appeared in the latest sensor update");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>(
        "AdditionalTargetTags", &C::AdditionalTargetTags, BINDABLE, nullptr, "further tags a target may have");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>(
        "ExcludeTargetTags", &C::ExcludeTargetTags, BINDABLE, nullptr, "a target with any of these does not count");
    m->AddBoolProperty("FilterOutDeadBodies", &C::FilterOutDeadBodies, 0, nullptr, "dead targets do not count");
    m->AddNameStringProperty("SaveAsRememberedEntityName", &C::SaveAsRememberedEntityName, BINDABLE, nullptr,
                             "remember the target under this name instead of making it the target");
    m->AddBoolProperty("SameGroupAsMine", &C::SameGroupAsMine, 0, nullptr,
                       "count only targets sharing a group tag with this entity");
    m->AddBoolProperty("FirstTimePerTarget", &C::FirstTimePerTarget, BINDABLE, nullptr,
                       "catch a target only once until the sensor perceives it anew");
}

RTTI_IMPLEMENT_CLASS(BTTaskOstrakWait, BehaviourNode,
                     "Waits WaitTime seconds, give or take up to WaitTimeVar, then succeeds.")

void BTTaskOstrakWait::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakWait C;
    m->AddFloatProperty("WaitTime", &C::WaitTime, BINDABLE, nullptr, "seconds to wait");
    m->AddFloatProperty("WaitTimeVar", &C::WaitTimeVar, BINDABLE, nullptr,
                        "the wait is drawn this many seconds either side of WaitTime");
}

RTTI_IMPLEMENT_CLASS(BTTaskOstrakEntityCheckTagDecorator, BehaviourNode,
                     "Runs its branch when this entity (or the condition target) carries the tag, or, inverted, "
                     "when it does not.")

void BTTaskOstrakEntityCheckTagDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityCheckTagDecorator C;
    m->AddNameStringProperty("Tag", &C::Tag, BINDABLE, nullptr, "the tag tested");
    m->AddBoolProperty("CheckTargetInsteadOfMe", &C::CheckTargetInsteadOfMe, 0, nullptr,
                       "test the condition target instead of this entity");
    m->AddBoolProperty("InvertCondition", &C::InvertCondition, 0, nullptr, "run the branch when the tag is missing");
}

const char* const BTTaskOstrakEntityAddTagInTarget::TaskNames[] = {"Add", "Remove", "Do nothing", nullptr};

RTTI_IMPLEMENT_CLASS(BTTaskOstrakEntityAddTagInTarget, BehaviourNode,
                     "Puts the tag on the target or takes it off. Fails without a target, otherwise always "
                     "succeeds. Reads the target.")

void BTTaskOstrakEntityAddTagInTarget::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityAddTagInTarget C;
    m->AddNameStringProperty("Tag", &C::Tag, BINDABLE, nullptr, "the tag");
    m->AddEnumProperty("Task", &C::Task, 0x80, Names(TaskNames), "put on or take off");
    m->AddBoolProperty("UseMeInsteadOfTarget", &C::UseMeInsteadOfTarget, 0, nullptr,
                       "act on this entity instead of the target");
}
