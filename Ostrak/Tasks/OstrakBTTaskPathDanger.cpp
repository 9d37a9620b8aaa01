// Dangerous modules on the path and the position-conflict switch.
#include "Ostrak/Tasks/OstrakBTTaskPathDanger.h"

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Shelter/OstrakRoomEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakShelter.h"
#include "Ostrak/Shelter/OstrakShelterPathfinder.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"

using namespace OstrakBTTask;
using namespace OstrakBTTaskRegistration;

namespace
{
// The centre of the module's world box.
Vector ModuleCentre(Entity* module)
{
    // The local box goes through the module's global matrix first, so the midpoint is in world
    // coordinates: Min.x 2 and Max.x 6 give x 4.
    BoundingBox4 box;
    box.Transform3D(module->GetLocalBoundingBox(), module->GetGlobalLocationMatrix());
    return Vector((box.Min.x + box.Max.x) * 0.5f, (box.Min.y + box.Max.y) * 0.5f, (box.Min.z + box.Max.z) * 0.5f,
                  1.0f);
}

// Whether a dweller stands within the distance of the passage's centre. A
// dweller two or more floors away from the passage does not count; one
// outside every room, or beside a passage outside every room, always does.
bool DwellerNear(const Vector& centre, float distance)
{
    // Looked up once for all dwellers. When it is null the floor test below is left out for each
    // of them, and distance alone decides.
    const OstrakSceneRoom* passageRoom = gOstrakScene->FindRoomAt(centre);
    for (int i = 0; i < gOstrakScene->GetDwellerCount(); ++i)
    {
        OstrakGameEntity* dweller = gOstrakScene->GetDweller(i);
        if (!dweller || dweller->IsInDoubleSidedCover())
            continue;
        const Entity* body = dweller->GetCollidableChild();
        if (!body)
            continue;
        const Vector p = body->GetGlobalPosition();
        // The room is looked up 0.5 further along z than the body's position, while the distance
        // test below uses the position as it is.
        const OstrakSceneRoom* room = gOstrakScene->FindRoomAt(Vector(p.x, p.y, p.z + 0.5f, 1.0f));
        if (room && passageRoom)
        {
            // With the passage on level 1, a dweller on level 3 gives 2 and is skipped; one on
            // level 2 or 0 gives 1 or -1 and goes on to the distance test.
            const int32_t floors = room->Level - passageRoom->Level;
            if (floors >= 2 || floors <= -2)
                continue;
        }
        // Squares are compared, so no root is needed, and y plays no part. With a distance of 2,
        // offsets of 1 in x and 1.5 in z give 3.25 < 4 and count; exactly 2 away does not. A
        // distance of 0 matches nobody.
        if (DistanceSquaredXZ(p, centre) < distance * distance)
            return true;
    }
    return false;
}
}  // namespace

// A class without a case here is never dangerous. As the switches start false, a decorator with
// none of them set finds no danger on any path.
bool BTTaskOstrakEntityIsDangerModuleOnMyPathDecorator::IsDangerous(uint32_t linkClass) const
{
    switch (linkClass)
    {
    case OSTRAK_LINK_STAIRS:
        return IsStairsDanger;
    case OSTRAK_LINK_LADDER:
        return IsLadderDanger;
    case OSTRAK_LINK_EDGELEFT:
        return IsEdgeLeftDanger;
    case OSTRAK_LINK_EDGERIGHT:
        return IsEdgeRightDanger;
    case OSTRAK_LINK_HOLE:
        return IsHoleDanger;
    default:
        return false;
    }
}

void BTTaskOstrakEntityIsDangerModuleOnMyPathDecorator::InitContextData(BehaviourTreeContext* context, int offset)
{
    BTTaskDecoratorBase::InitContextData(context, offset);
    if (OwnData* own = GetOwnData<OwnData>(context, offset))
    {
        own->Module = SimpleGUID();
        own->SavedTarget = SimpleGUID();
        own->SavedDestination = AIDestination();
    }
}

void BTTaskOstrakEntityIsDangerModuleOnMyPathDecorator::ResetOwnData(BehaviourTreeContext* context, int offset)
{
    // Clearing SavedTarget alone is enough to disarm OnConditionRejected, which reads
    // SavedDestination only after SavedTarget has led to an entity.
    if (OwnData* own = GetOwnData<OwnData>(context, offset))
        own->SavedTarget = SimpleGUID();
}

// Walks the path from its first point and stops at the first step that passes three tests: a link
// class switched on as dangerous, a module behind its edge record, and a dweller near that
// module's centre. Later dangers are not looked at.
BehaviourStatus BTTaskOstrakEntityIsDangerModuleOnMyPathDecorator::OnCheckCondition(BehaviourTreeContext* context,
                                                                                   int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    OstrakGameEntity* me = GetCharacter(context);
    // Also the answer when the own data, character, scene, shelter or path is missing, so an
    // inverted check succeeds in those cases.
    const BehaviourStatus notFound = InvertCondition ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
    if (!own || !me || !gOstrakScene || !gOstrakScene->GetShelter())
        return notFound;
    const DynArray<OstrakPathPoint>* path = nullptr;
    // The event carries the address of the local pointer for the receiver to fill. If it stays
    // null, that counts as no danger. The points are read in place, not copied.
    me->GetHost().SendEvent(OSTRAK_EVENT_GETMOVEMENTPATH, &path, true);
    if (!path)
        return notFound;
    Ostrak* shelter = gOstrakScene->GetShelter();
    for (const OstrakPathPoint& step : *path)
    {
        // The range test stands before the cast because a negative LinkType would turn into a huge
        // unsigned value.
        if (step.LinkType < 0 || step.LinkType > 8 || !IsDangerous(uint32_t(step.LinkType)))
            continue;
        const OstrakEdgeRecord* passage = shelter->GetEdgeRecord(step.EdgeRecordIndex);
        Entity* module = passage ? passage->OwnerRoom.Get() : nullptr;
        if (!module)
            continue;
        const Vector centre = ModuleCentre(module);
        if (!DwellerNear(centre, DistanceFromModuleToDweller))
            continue;
        own->Module = module->GetGUID();
        // An inverted check only tells; it never stages.
        if (SaveModuleAsTargetAndPosition && !InvertCondition)
        {
            // Staging writes the condition records only; OnStart writes the plain ones once the
            // branch starts. If either record is missing neither is touched, yet the check still
            // passes.
            AIBlackboard& board = me->GetBlackboard();
            AITarget* target = board.GetTarget(KeyConditionAttackTarget());
            AIDestination* destination = board.GetDestination(KeyConditionGoToDestination());
            if (target && destination)
            {
                // The old target and destination must be read before the module and its centre
                // overwrite them, or OnConditionRejected would put the staged values back instead
                // of the earlier ones.
                Entity* previous = target->Target.Get();
                own->SavedTarget = previous ? previous->GetGUID() : SimpleGUID();
                target->Target = SafePointer<Entity>(module);
                own->SavedDestination = *destination;
                PointAt(destination, centre, false);
            }
        }
        return InvertCondition ? BEHAVIOUR_FAILURE : BEHAVIOUR_SUCCESS;
    }
    return notFound;
}

// Undoes the staging done by OnCheckCondition. It acts only if a target was saved and its entity
// can still be found; otherwise target and destination both stay as they are.
void BTTaskOstrakEntityIsDangerModuleOnMyPathDecorator::OnConditionRejected(BehaviourTreeContext* context, int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    AIBlackboard* board = GetBlackboard(context);
    Entity* saved = own && !own->SavedTarget.IsZero() ? gEntityManager.FindEntityByGUID(own->SavedTarget) : nullptr;
    if (!board || !saved)
        return;
    if (AIDestination* destination = board->GetDestination(KeyConditionGoToDestination()))
        *destination = own->SavedDestination;
    board->GetTarget(KeyConditionAttackTarget())->Target = SafePointer<Entity>(saved);
}

// Returns running in every case, so a module that has gone since the check does not fail the
// branch; the records are then left alone.
BehaviourStatus BTTaskOstrakEntityIsDangerModuleOnMyPathDecorator::OnStart(BehaviourTreeContext* context, int offset)
{
    if (!SaveModuleAsTargetAndPosition || InvertCondition)
        return BEHAVIOUR_RUNNING;
    OwnData* own = GetOwnData<OwnData>(context, offset);
    AIBlackboard* board = GetBlackboard(context);
    Entity* module = own ? gEntityManager.FindEntityByGUID(own->Module) : nullptr;
    if (!board || !module)
        return BEHAVIOUR_RUNNING;
    // The condition records are written again beside the plain ones, so both pairs name the same
    // module and the same centre, worked out anew from where the module is now.
    board->GetTarget(KeyConditionAttackTarget())->Target = SafePointer<Entity>(module);
    board->GetTarget(KeyAttackTarget())->Target = SafePointer<Entity>(module);
    const Vector centre = ModuleCentre(module);
    PointAt(board->GetDestination(KeyConditionGoToDestination()), centre, false);
    PointAt(board->GetDestination(KeyGoToDestination()), centre, true);
    return BEHAVIOUR_RUNNING;
}

BehaviourStatus BTTaskOstrakEntitySetResolvePositionConflicts::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    // The setting stays in force after this task ends, unlike with the decorator below, which
    // flips it in OnFinish. Without a character nothing is set and the task still succeeds.
    if (OstrakGameEntity* me = GetCharacter(context))
        me->ResolvePositionConflicts = ReadBoundBool(context, "ResolvePositionConflicts", ResolvePositionConflicts);
    return BEHAVIOUR_SUCCESS;
}

BehaviourStatus BTTaskOstrakEntitySetResolvePositionConflictsDecorator::OnStart(BehaviourTreeContext* context,
                                                                               int offset)
{
    (void)offset;
    if (OstrakGameEntity* me = GetCharacter(context))
        me->ResolvePositionConflicts = ReadBoundBool(context, "ResolvePositionConflicts", ResolvePositionConflicts);
    return BEHAVIOUR_RUNNING;
}

// The switch ends opposite to the property, whatever it was before the
// branch.
void BTTaskOstrakEntitySetResolvePositionConflictsDecorator::OnFinish(BehaviourTreeContext* context, int offset,
                                                                     bool aborted)
{
    (void)offset, (void)aborted;
    // Runs alike for a finished and an aborted branch. With the property true the switch ends
    // false, even if it was already false before OnStart. The property is read again here, not
    // remembered from OnStart.
    if (OstrakGameEntity* me = GetCharacter(context))
        me->ResolvePositionConflicts = !ReadBoundBool(context, "ResolvePositionConflicts", ResolvePositionConflicts);
}

// ---------------------------------------------------------------------------
// Property tables

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityIsDangerModuleOnMyPathDecorator, BehaviourNode,
                      "Checks whether a dangerous module (stairs, a ladder, a hole, an edge) next to which a dweller "
                      "stands, within the given distance, lies on this entity's path. Writes the target "
                      "(optional) and the position (optional).", 0)

void BTTaskOstrakEntityIsDangerModuleOnMyPathDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityIsDangerModuleOnMyPathDecorator C;
    m->AddBoolProperty("SaveModuleAsTargetAndPosition", &C::SaveModuleAsTargetAndPosition, 0, nullptr,
                       "save the module found as the target and the position");
    m->AddFloatProperty("DistanceFromModuleToDweller", &C::DistanceFromModuleToDweller, 0, nullptr,
                        "largest distance of the module from a dweller for the module to count as dangerous");
    m->AddBoolProperty("InvertCondition", &C::InvertCondition, 0, nullptr,
                       "inverts the condition; when true, the decorator never saves a new target and position");
    m->AddBoolProperty("Is Stairs Danger", &C::IsStairsDanger, 0, nullptr, "stairs are dangerous");
    m->AddBoolProperty("Is Edge left Danger", &C::IsEdgeLeftDanger, 0, nullptr,
                       "a drop or climb on the left is dangerous");
    m->AddBoolProperty("Is Edge right Danger", &C::IsEdgeRightDanger, 0, nullptr,
                       "a drop or climb on the right is dangerous");
    m->AddBoolProperty("Is Hole Danger", &C::IsHoleDanger, 0, nullptr, "a hole is dangerous");
    m->AddBoolProperty("Is Ladder Danger", &C::IsLadderDanger, 0, nullptr, "a ladder is dangerous");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntitySetResolvePositionConflicts, BehaviourNode, "", 0)

void BTTaskOstrakEntitySetResolvePositionConflicts::RegisterProperties(RTTIPropertyManager* m)
{
    // BINDABLE goes with the ReadBoundBool call in OnStart, which asks for the property by this
    // same name, so the two strings have to change together.
    m->AddBoolProperty(
        "ResolvePositionConflicts", &BTTaskOstrakEntitySetResolvePositionConflicts::ResolvePositionConflicts, BINDABLE, nullptr,
        "the setting to apply");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntitySetResolvePositionConflictsDecorator, BehaviourNode, "", 0)

void BTTaskOstrakEntitySetResolvePositionConflictsDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddBoolProperty(
        "ResolvePositionConflicts", &BTTaskOstrakEntitySetResolvePositionConflictsDecorator::ResolvePositionConflicts, BINDABLE, nullptr,
        "the setting to apply");
}
