// Target geometry and destinations.
#include "Ostrak/Tasks/OstrakBTTaskGeometry.h"

#include <cmath>

#include "Core/GameConsole.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Engine/Behaviour/NearEntitiesGatherer.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Data/OstrakItemElementConfig.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"

using namespace OstrakBTTask;
using namespace OstrakBTTaskRegistration;

namespace
{
// Keeps the record's name in one place for the tasks below. The result can be null, and callers
// test it before looping.
RememberedEnemyList* MemoriesOf(AIBlackboard& board)
{
    return board.GetRememberedEnemies(NameString("RememberedEnemies"));
}

// Leaves out y, the depth axis, so two entities at different depths can be at distance 0. Offsets
// of 3 in x and 4 in z give 5, whatever y is. Neither pointer may be null.
float DistanceXZ(const Entity* a, const Entity* b)
{
    return std::sqrt(DistanceSquaredXZ(a->GetGlobalPosition(), b->GetGlobalPosition()));
}

// The first tagged action of an item entity, or null.
QVOstrakItemAction* TaggedAction(Entity* entity, const NameString& tag)
{
    // The group test must come first, because the static_cast below does no check of its own and
    // relies on the entity really being an item.
    if (!entity || !entity->IsInGroups(OSTRAK_GROUP_ITEM))
        return nullptr;
    return static_cast<OstrakItemEntity*>(entity)->GetActionWithTag(tag.GetTextSafe());
}

// The room of the entity's floor: its body's (else its own) position with
// the depth dropped, raised by 0.5.
const OstrakSceneRoom* FloorRoomOf(Entity* entity)
{
    if (!gOstrakScene)
        return nullptr;
    // The entity's own position is the fallback. For game entities it is replaced by the moving
    // position, which can differ from that of the entity itself.
    Vector p = entity->GetGlobalPosition();
    if (entity->IsInGroups(OSTRAK_GROUP_GAMEENTITY))
        p = GetMovingPosition(static_cast<OstrakGameEntity*>(entity));
    p.y = 0.0f;
    // Lifts the point off the floor line, so that an entity standing at height 3 is looked up at
    // 3.5, inside the room and not on its lower edge.
    p.z += 0.5f;
    return gOstrakScene->FindRoomAt(p);
}
}  // namespace

// Finds the action and leaves it in the node's own data, where OnStart picks it up. The check
// itself writes nothing to the blackboard.
BehaviourStatus BTTaskOstrakEntitySetDestinationAction::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    AIBlackboard* board = GetBlackboard(context);
    OwnData* own = GetOwnData<OwnData>(context, offset);
    if (!board || !own)
        return BEHAVIOUR_FAILURE;
    // Both names may be bound to speaker values, so they are read anew on each check.
    const NameString itemName = ReadBoundName(this, context, "RememberedItemName", RememberedItemName);
    const NameString tag = ReadBoundName(this, context, "ActionTag", ActionTag);
    // Without a name the item is the target seen by conditions. TaggedAction copes with a null
    // target, so this case needs no test of its own.
    if (itemName.IsEmpty())
        own->Action = TaggedAction(TargetIn(*board, "ConditionAttackTarget"), tag);
    else if (RememberedEnemyList* memories = MemoriesOf(*board))
    {
        // Drops the result of an earlier check, so a list without a match ends in failure and not
        // with an old action.
        own->Action = nullptr;
        // A memory with the right name but no matching action doesn't end the search. With two
        // memories of the same name, the first one's entity gone and the second one's carrying the
        // tag, the second is taken.
        for (const AIRememberedEnemy& memory : *memories)
            if (memory.Name == itemName && (own->Action = TaggedAction(memory.Target.Get(), tag)) != nullptr)
                break;
    }
    return own->Action ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
}

// Copies the action found by the check into the two destination records. A record that doesn't
// exist is skipped, and the node still succeeds.
BehaviourStatus BTTaskOstrakEntitySetDestinationAction::OnStart(BehaviourTreeContext* context, int offset)
{
    OstrakGameEntity* character = GetCharacter(context);
    OwnData* own = GetOwnData<OwnData>(context, offset);
    // The action comes from the check of this same tick; without one, fail.
    if (!character || !own || !own->Action || !own->Action->GetOwner())
        return BEHAVIOUR_FAILURE;
    AIBlackboard& board = character->GetBlackboard();
    // Where the character has to stand for this action. It is worked out once so that both records
    // get the same transform.
    const Matrix stop = own->Action->GetUserStopTransform(character);
    if (AIDestination* destination = board.GetDestination(KeyGoToDestination()))
    {
        // Action, transform and target entity describe one destination and have to be written
        // together.
        destination->Action = own->Action;
        destination->Transform = stop;
        destination->TargetEntity = own->Action->GetOwner();
        // The record keeps a pointer to the name: the bound speaker value's
        // own text when bound, else the node's.
        int entry = -1;
        // The call fills `entry` only for use with the list it returns, so the index below is
        // touched just when that list is not null.
        const BehaviourTreeSpeakerValues* values = FindBoundValue(context, "OverrideActionAnimation", entry);
        // This must stay a pointer to text that outlives the call. A local copy, such as a name
        // returned by ReadBoundName, would leave the record pointing at a destroyed object.
        const NameString* animation = values ? &(*values)[entry].Value : &OverrideActionAnimation;
        // An empty name is stored as null, so the record doesn't carry an override made of empty
        // text.
        destination->AnimationOverride = animation->IsEmpty() ? nullptr : animation;
    }
    // Conditions read this second record, among them BTTaskOstrakCheckPositionDecorator. Updating
    // it here lets them see the new destination and not the previous one. The animation is written
    // to the first record only.
    if (AIDestination* destination = board.GetDestination(KeyConditionGoToDestination()))
    {
        destination->Action = own->Action;
        destination->Transform = stop;
        destination->TargetEntity = own->Action->GetOwner();
    }
    return BEHAVIOUR_SUCCESS;
}

// Checks that there is something to measure before OnStart runs. A missing target is reported as
// an error, a missing memory only fails the node.
BehaviourStatus BTTaskOstrakEntitySaveDistanceToTarget::OnCheckCondition(BehaviourTreeContext* context, int)
{
    AIBlackboard* board = GetBlackboard(context);
    if (!board || !TargetIn(*board, "ConditionAttackTarget"))
    {
        GameConsole::PrintError(0, "Not specified target for BTTaskOstrakEntitySaveDistanceToTarget");
        return BEHAVIOUR_FAILURE;
    }
    const NameString name = ReadBoundName(this, context, "RememberedInsteadOfMeName", RememberedInsteadOfMeName);
    if (name.IsEmpty())
        return BEHAVIOUR_SUCCESS;
    // Only the presence of the name is tested here. Whether the remembered entity still exists is
    // found out in OnStart.
    if (RememberedEnemyList* memories = MemoriesOf(*board))
        for (const AIRememberedEnemy& memory : *memories)
            if (memory.Name == name)
                return BEHAVIOUR_SUCCESS;
    return BEHAVIOUR_FAILURE;
}

// Stores a base distance which BTTaskOstrakEntityCheckDistanceToTargetChangeDecorator later
// compares with the current one, so this task has to run before that check means anything.
BehaviourStatus BTTaskOstrakEntitySaveDistanceToTarget::OnStart(BehaviourTreeContext* context, int)
{
    OstrakGameEntity* character = GetCharacter(context);
    if (!character)
        return BEHAVIOUR_FAILURE;
    AIBlackboard& board = character->GetBlackboard();
    // The running part reads "AttackTarget", while the checks read "ConditionAttackTarget". These
    // are separate records and must not be swapped.
    Entity* target = TargetIn(board, "AttackTarget");
    AISavedDistance* saved = board.GetSavedDistance(NameString("SavedDistance"));
    if (!target || !saved)
        return BEHAVIOUR_FAILURE;
    const NameString name = ReadBoundName(this, context, "RememberedInsteadOfMeName", RememberedInsteadOfMeName);
    // The character itself is the starting point unless a name is given.
    Entity* from = character;
    if (!name.IsEmpty())
    {
        // Cleared so that an unknown name fails below and doesn't quietly fall back to the
        // character's own distance.
        from = nullptr;
        RememberedEnemyList* memories = MemoriesOf(board);
        for (int i = 0; memories && i < memories->Size(); ++i)
            if ((*memories)[i].Name == name)
            {
                // Only the first memory of the name counts, even when its entity is gone.
                from = (*memories)[i].Target.Get();
                break;
            }
        if (!from)
            return BEHAVIOUR_FAILURE;
    }
    // Replaces any distance saved earlier, as there is one slot under this name on the blackboard.
    saved->Value = DistanceXZ(target, from);
    return BEHAVIOUR_SUCCESS;
}

// Compares a change of distance x, current minus saved, with the threshold d. Negative x means the
// two have come closer. The numbers are the values stored in Relation, so they must keep to the
// order of RelationNames.
bool BTTaskOstrakEntityCheckDistanceToTargetChangeDecorator::Holds(uint32_t relation, float x, float d)
{
    const float m = std::fabs(x);
    switch (relation)
    {
    // Closer by more than d: with d at 2, a change of -3 holds, while -2 does not. The sign test
    // is needed because m has lost the sign, and +3 would otherwise pass too.
    case 0:
        return x < 0.0f && m > d;
    // Closer by at least d, so -2 holds for d at 2. With d at 0, an unchanged distance holds as
    // well.
    case 1:
        return x <= 0.0f && m >= d;
    // Unchanged. Here d is ignored, and the small margin absorbs rounding in the distances.
    case 2:
        return m < 0.00001f;
    // Farther by more than d: with d at 2, a change of 3 holds and 2 does not.
    case 3:
        return x > d;
    // Farther by at least d, so a change of exactly 2 holds for d at 2.
    case 4:
        return x >= d;
    // An unknown relation never holds, so the decorator fails.
    default:
        return false;
    }
}

// Measures the current distance, subtracts the saved one and lets Holds judge the difference. With
// 5 saved and 8 measured, the change is 3.
BehaviourStatus BTTaskOstrakEntityCheckDistanceToTargetChangeDecorator::OnCheckCondition(
    BehaviourTreeContext* context, int)
{
    OstrakGameEntity* character = GetCharacter(context);
    Entity* target = character ? TargetIn(character->GetBlackboard(), "ConditionAttackTarget") : nullptr;
    if (!target)
    {
        GameConsole::PrintError(0, "Not specified target for BTTaskOstrakEntityCheckDistanceToTargetChangeDecorator");
        return BEHAVIOUR_FAILURE;
    }
    AIBlackboard& board = character->GetBlackboard();
    const AISavedDistance* saved = board.GetSavedDistance(NameString("SavedDistance"));
    // Without the record there is no base to compare with, so the check fails.
    if (!saved)
        return BEHAVIOUR_FAILURE;
    const float d = ReadBoundFloat(context, "Distance", Distance);
    const uint32_t relation = ReadBoundEnum(this, context, "Relation", RelationNames, Relation);
    const NameString name = ReadBoundName(this, context, "RememberedInsteadOfMeName", RememberedInsteadOfMeName);
    if (name.IsEmpty())
        return Holds(relation, DistanceXZ(target, character) - saved->Value, d) ? BEHAVIOUR_SUCCESS
                                                                                : BEHAVIOUR_FAILURE;
    // All memories of the name are tried, whereas saving uses only the first one. With 5 saved,
    // distances of 6 and 9 and "farther by more than 2", the changes are 1 and 4, and the second
    // satisfies the check.
    if (RememberedEnemyList* memories = MemoriesOf(board))
        for (const AIRememberedEnemy& memory : *memories)
        {
            // The entity is tested before it is measured, so a memory whose entity is gone is
            // passed over and doesn't fail the whole check.
            Entity* from = memory.Target.Get();
            if (memory.Name == name && from && Holds(relation, DistanceXZ(target, from) - saved->Value, d))
                return BEHAVIOUR_SUCCESS;
        }
    return BEHAVIOUR_FAILURE;
}

BehaviourStatus BTTaskOstrakEntityIsTargetRememberedDecorator::OnCheckCondition(BehaviourTreeContext* context, int)
{
    AIBlackboard* board = GetBlackboard(context);
    Entity* target = board ? TargetIn(*board, "ConditionAttackTarget") : nullptr;
    // Comes before the inversion, so a missing target fails the node even when InvertCondition is
    // set.
    if (!target)
        return BEHAVIOUR_FAILURE;
    bool found = false;
    // The target is known not to be null here, so a memory whose entity is gone can't match it by
    // accident.
    if (RememberedEnemyList* memories = MemoriesOf(*board))
        for (const AIRememberedEnemy& memory : *memories)
            found = found || memory.Target.Get() == target;
    // Comparing the two bools flips the result when InvertCondition is set: found with inversion
    // fails, not found with inversion succeeds.
    return found != InvertCondition ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
}

BehaviourStatus BTTaskOstrakEntityIsTargetOnMyMovementPathDecorator::OnCheckCondition(
    BehaviourTreeContext* context, int)
{
    OstrakGameEntity* character = GetCharacter(context);
    Entity* target = character ? TargetIn(character->GetBlackboard(), "ConditionAttackTarget") : nullptr;
    // Having no target is a failure in both modes; InvertCondition only turns round the answer
    // about the path.
    if (!target)
        return BEHAVIOUR_FAILURE;
    return character->IsEntityOnPath(target) != InvertCondition ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
}

BehaviourStatus BTTaskOstrakEntityCheckIfTargetIsOnSameFloorDecorator::OnCheckCondition(
    BehaviourTreeContext* context, int)
{
    OstrakGameEntity* character = GetCharacter(context);
    Entity* target = character ? TargetIn(character->GetBlackboard(), "ConditionAttackTarget") : nullptr;
    if (!target)
        return BEHAVIOUR_FAILURE;
    const OstrakSceneRoom* mine = FloorRoomOf(character);
    // The target's room is looked up only when the character's own is known. If either is in no
    // room, or there is no scene, the check fails.
    const OstrakSceneRoom* theirs = mine ? FloorRoomOf(target) : nullptr;
    // Levels are compared, not rooms, so two different rooms on one floor count as the same.
    return theirs && theirs->Level == mine->Level ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
}

// Rejects a destination only when its room holds an entity with an excluded tag. Where no room can
// be found, there is nothing to exclude and the check succeeds.
BehaviourStatus BTTaskOstrakCheckPositionDecorator::OnCheckCondition(BehaviourTreeContext* context, int)
{
    AIBlackboard* board = GetBlackboard(context);
    const AIDestination* destination = board ? board->GetDestination(KeyConditionGoToDestination()) : nullptr;
    // One test for two cases: no destination fails, while a destination without a scene succeeds.
    if (!destination || !gOstrakScene)
        return destination ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
    Vector p = destination->Transform.v[3];
    p.z += 0.5f;
    const OstrakSceneRoom* room = gOstrakScene->FindRoomAt(p);
    if (!room)
        return BEHAVIOUR_SUCCESS;
    const DynArray<NameString> tags =
        ReadBoundNameList(this, context, "ExcludeRoomsWithEntityTags", ExcludeRoomsWithEntityTags);
    // A copy, so stretching it below leaves the room's own box as it is.
    BoundingBox4 box = room->Box;
    // Opens the box along the depth axis, so that how far back or forward an entity stands doesn't
    // keep it out of the search. Width and height stay those of the room.
    box.Min.y = -1000.0f;
    box.Max.y = 1000.0f;
    NearEntitiesGatherer gatherer;
    gatherer.InitWithBoundingBox(OSTRAK_GROUP_ITEM, box);
    // The results are read through static functions and thus are not tied to this gatherer object.
    // They should be used up before another gathering starts.
    for (int i = 0; i < NearEntitiesGatherer::GetEntitiesNumber(); ++i)
    {
        Entity* entity = NearEntitiesGatherer::GetEntity(i);
        // The group is tested before the static_cast below, which relies on it.
        if (!entity || !entity->IsInGroups(OSTRAK_GROUP_GAMEENTITY))
            continue;
        // One matching tag on one entity is enough to fail. With an empty list the loop does
        // nothing and the position is accepted.
        for (const NameString& tag : tags)
            if (static_cast<OstrakGameEntity*>(entity)->HasTagName(tag))
                return BEHAVIOUR_FAILURE;
    }
    return BEHAVIOUR_SUCCESS;
}

namespace
{
// The weapon range test: 1 in range, 0 out of range, -1 no weapon.
int InWeaponsRange(OstrakGameEntity* character, Entity* target)
{
    // Both the record and its configuration may be missing, and either case counts as having no
    // weapon.
    const AICarriedItem* carried = character->GetBlackboard().GetCarriedItem(NameString("CarriedItem"));
    const OstrakItemElementConfig* weapon =
        carried ? static_cast<const OstrakItemElementConfig*>(carried->ItemConfig) : nullptr;
    if (!weapon)
        return -1;
    // A negative range means no limit, so the target is in range at any distance. It has to be
    // caught before squaring, which would lose the sign.
    const float r = weapon->WeaponRange;
    if (r < 0.0f)
        return 1;
    // Comparing squares saves the root. The edge counts as in range: with r at 3, a squared
    // distance of 9 passes and 9.5 does not.
    return DistanceSquaredXZ(target->GetGlobalPosition(), character->GetGlobalPosition()) <= r * r ? 1 : 0;
}
}  // namespace

// The test made on entering, against the target seen by conditions.
BehaviourStatus BTTaskOstrakEntityIsTargetInWeaponsRangeDecorator::OnCheckCondition(BehaviourTreeContext* context,
                                                                                   int)
{
    OstrakGameEntity* character = GetCharacter(context);
    Entity* target = character ? TargetIn(character->GetBlackboard(), "ConditionAttackTarget") : nullptr;
    if (!target)
        return BEHAVIOUR_FAILURE;
    const int in = InWeaponsRange(character, target);
    // Without a weapon there is no range to test, so the node's setting decides alone.
    if (in < 0)
        return ReadBoundBool(context, "FailOnNoWeapon", FailOnNoWeapon) ? BEHAVIOUR_FAILURE : BEHAVIOUR_SUCCESS;
    return in ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
}

// Repeats the range test while the subtree runs, now against the current target. It returns
// running or failure and never success.
BehaviourStatus BTTaskOstrakEntityIsTargetInWeaponsRangeDecorator::OnUpdate(BehaviourTreeContext* context, int)
{
    // With watching switched off, the result on entering stands and later changes of target,
    // weapon or distance are not looked at.
    if (!BreakOnConditionChange)
        return BEHAVIOUR_RUNNING;
    OstrakGameEntity* character = GetCharacter(context);
    Entity* target = character ? TargetIn(character->GetBlackboard(), "AttackTarget") : nullptr;
    // Losing the target while watching breaks off the subtree, just as moving out of range does.
    if (!target)
        return BEHAVIOUR_FAILURE;
    const int in = InWeaponsRange(character, target);
    if (in < 0)
        return ReadBoundBool(context, "FailOnNoWeapon", FailOnNoWeapon) ? BEHAVIOUR_FAILURE : BEHAVIOUR_RUNNING;
    return in ? BEHAVIOUR_RUNNING : BEHAVIOUR_FAILURE;
}

// Tells whether the body looks away from x as seen from fromX. Only the x direction matters. It
// stands outside the unnamed namespace, so other source files can link to it.
bool IsFacingAwayFrom(const OstrakGameEntity& character, float fromX, float x)
{
    const MeshEntity* body = character.GetCollidableChild();
    // Nothing can face away without a body, so callers won't ask for a turn.
    if (!body)
        return false;
    // Row 2 of the matrix is the body's forward axis. It may carry scale, so it is brought to unit
    // length below.
    const Vector& forward = body->GetGlobalLocationMatrix().v[2];
    const float length = std::sqrt(forward.x * forward.x + forward.y * forward.y + forward.z * forward.z);
    // A zero-length axis would divide by zero; it gives 0 instead, which the next line treats as
    // facing away.
    const float f = length > 0.0f ? forward.x / length : 0.0f;
    // The product is negative when the target lies on the other side from where the body looks.
    // From 2 to 5 with f at -1 it is -3, so the character faces away; with f at 1 it is 3. Looking
    // straight along another axis, f at 0, also counts as away.
    return f == 0.0f || (x - fromX) * f < 0.0f;
}

// Asks for a turn when one is needed, and returns running whatever happens, so this update never
// ends the subtree.
BehaviourStatus BTTaskOstrakEntityRotateTowardsTargetDecorator::OnUpdate(BehaviourTreeContext* context, int)
{
    OstrakGameEntity* character = GetCharacter(context);
    Entity* target = character ? TargetIn(character->GetBlackboard(), "AttackTarget") : nullptr;
    // A moving character is left alone, so that the turn request doesn't interfere with its walk.
    if (!target || character->IsDuringMovement())
        return BEHAVIOUR_RUNNING;
    // Without a body there is nothing to turn.
    const MeshEntity* body = character->GetCollidableChild();
    if (!body)
        return BEHAVIOUR_RUNNING;
    const Vector there = target->GetGlobalPosition();
    // Sent only while the body looks the wrong way, so a character already turned gets no further
    // requests.
    if (IsFacingAwayFrom(*character, character->GetGlobalPosition().x, there.x))
    {
        // The request lives on the stack for this block, so a receiver has to copy the point and
        // not keep the pointer.
        OstrakTurnRequest request;
        request.Point = there;
        character->GetHost().SendEvent(OSTRAK_EVENT_TURNTOWARDSPOINT, &request, true);
    }
    return BEHAVIOUR_RUNNING;
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntitySetDestinationAction, BehaviourNode,
                      "Sets the action to perform on an item from memory. When no item is remembered under the given "
                      "name, or the item has no action with the given tag, the node fails and sets nothing; "
                      "otherwise it sets the position with the action and succeeds. Reads the remembered "
                      "entities and the target (optional); writes the position with the action.", 0)

void BTTaskOstrakEntitySetDestinationAction::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntitySetDestinationAction C;
    // The logic looks up bound values by these same strings. Renaming one here without the
    // matching ReadBoundName call would cut off its binding.
    m->AddNameStringProperty("RememberedItemName", &C::RememberedItemName, BINDABLE, nullptr,
                             "the item is the entity remembered under this name; when empty, the current target is "
                             "the item");
    m->AddNameStringProperty("ActionTag", &C::ActionTag, BINDABLE, nullptr,
                             "the item's action with this tag is assigned to the position");
    // This one is looked up through FindBoundValue and not ReadBoundName, because the destination
    // keeps a pointer to the text.
    m->AddNameStringProperty("OverrideActionAnimation", &C::OverrideActionAnimation, BINDABLE, nullptr,
                             "when given, this animation is played as part of the action instead of the one from the "
                             "action's or item's configuration");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntitySaveDistanceToTarget, BehaviourNode,
                      "Saves in the blackboard the distance from this entity (or from a remembered entity) to the "
                      "target, for later distance-change tests. Fails when there is no target (or no "
                      "remembered entity, when one is asked for); otherwise succeeds. Reads the target; writes "
                      "the saved distance.", 0)

void BTTaskOstrakEntitySaveDistanceToTarget::RegisterProperties(RTTIPropertyManager* m)
{
    // The check and the start both read this name, and they have to use the same string for it.
    m->AddNameStringProperty(
        "RememberedInsteadOfMeName", &BTTaskOstrakEntitySaveDistanceToTarget::RememberedInsteadOfMeName, BINDABLE, nullptr,
        "when given, the distance is measured from the entity remembered under this name instead of from this entity");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCheckDistanceToTargetChangeDecorator, BehaviourNode,
                      "Checks how the distance from this entity (or from a remembered entity) to the target has "
                      "changed since the base distance was saved by BTTaskOstrakEntitySaveDistanceToTarget. "
                      "Reads the target, the saved distance and the remembered entities (optional).", 0)

void BTTaskOstrakEntityCheckDistanceToTargetChangeDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityCheckDistanceToTargetChangeDecorator C;
    m->AddFloatProperty("Distance", &C::Distance, BINDABLE, nullptr, "change of distance that meets the condition");
    // The list of names gives the relation its number, which Holds then switches on.
    m->AddEnumProperty("Relation", &C::Relation, BINDABLE_ENUM, Names(RelationNames),
                       "relation between the change of the distance (current against saved) and Distance that "
                       "satisfies the decorator");
    // Should name the same entity as the task that saved the distance, or the change would mix
    // distances from two different starting points.
    m->AddNameStringProperty("RememberedInsteadOfMeName", &C::RememberedInsteadOfMeName, BINDABLE, nullptr,
                             "when given, the entity remembered under this name is compared with the target instead "
                             "of this entity; when several entities are remembered under the name, one of them "
                             "meeting the condition is enough");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityIsTargetRememberedDecorator, BehaviourNode,
                      "Checks whether the target is remembered under any name; without a target the node fails. "
                      "Reads the target and the remembered entities.", 0)

void BTTaskOstrakEntityIsTargetRememberedDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    // Registered without BINDABLE, as the check reads the member directly.
    m->AddBoolProperty(
        "InvertCondition", &BTTaskOstrakEntityIsTargetRememberedDecorator::InvertCondition, 0, nullptr,
        "check that the target is not remembered");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityIsTargetOnMyMovementPathDecorator, BehaviourNode,
                      "Checks whether the target lies on this entity's current movement path; without a target the "
                      "node fails. Reads the target.", 0)

void BTTaskOstrakEntityIsTargetOnMyMovementPathDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddBoolProperty(
        "InvertCondition", &BTTaskOstrakEntityIsTargetOnMyMovementPathDecorator::InvertCondition, 0, nullptr,
        "check that the target is not on the path");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCheckIfTargetIsOnSameFloorDecorator, BehaviourNode,
                      "Checks whether the target is on the same floor as this entity; without a target the node "
                      "fails. Reads the target.", 0)

void BTTaskOstrakEntityCheckIfTargetIsOnSameFloorDecorator::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakCheckPositionDecorator, BehaviourNode,
                      "Checks whether the position meets the given conditions. Reads the position.", 0)

void BTTaskOstrakCheckPositionDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    // NameList is the property kind for the array of names, and the check reads it through
    // ReadBoundNameList under this string.
    m->AddMemberProperty<NameList>(
        "ExcludeRoomsWithEntityTags", &BTTaskOstrakCheckPositionDecorator::ExcludeRoomsWithEntityTags, BINDABLE, nullptr,
        "fail when the position lies in a room with at least one entity carrying any of these tags");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityIsTargetInWeaponsRangeDecorator, BehaviourNode,
                      "Checks whether the target is within the range of the weapon in hand; without a target the "
                      "node always fails. Reads the target.", 0)

void BTTaskOstrakEntityIsTargetInWeaponsRangeDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityIsTargetInWeaponsRangeDecorator C;
    // Read again on each update while the condition is watched, so a change of the bound value
    // takes effect during the run.
    m->AddBoolProperty("FailOnNoWeapon", &C::FailOnNoWeapon, BINDABLE, nullptr, "fail when no weapon is held");
    m->AddBoolProperty("BreakOnConditionChange", &C::BreakOnConditionChange, 0, nullptr,
                       "watch the condition all the time instead of only on entering");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityRotateTowardsTargetDecorator, BehaviourNode,
                      "While its subtree runs, the entity turns towards the target automatically; always succeeds. "
                      "Reads the target.", 0)

void BTTaskOstrakEntityRotateTowardsTargetDecorator::RegisterProperties(RTTIPropertyManager* m) { (void)m; }
