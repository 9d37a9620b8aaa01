/*
 * Decides for a path search which links a character may use and how much each one costs.
 * IsLinkAllowed runs through a chain of refusals: unknown ground, script evaluators, tagged items
 * on the target node, climbs without a climbable item and links close to a danger.
 * GetLinkCostFactor multiplies independent factors for tagged items, link class and obstacles.
 * Both work from the scene, its walking graph and the settings stored in the query, and skip the
 * tests whose scene, graph or record is absent.
 */
#include "Ostrak/Shelter/WalkingPathQuery.h"

#include "Engine/Behaviour/NearEntitiesGatherer.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Shelter/OstrakRoomEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakShelter.h"
#include "Ostrak/Shelter/QVOstrakWalkingLinkEvaluator.h"

WalkingPathQuery gOstrakDefaultPathQuery;

namespace
{
// Indices into WalkObstacleCostMultipliers, so the values must keep matching that table, including
// the step from 3 to 5.
enum : uint32_t
{
    WALK_OBSTACLE_OPENDOOR = 0,
    WALK_OBSTACLE_CLOSEDDOOR = 1,
    WALK_OBSTACLE_LOCKEDDOOR = 2,
    WALK_OBSTACLE_BLOCKEDDOOR = 3,
    WALK_OBSTACLE_CRATE = 5,
    WALK_OBSTACLE_RUBBLE = 6,
};

OstrakGameEntity* AsGameEntity(Entity* entity)
{
    if (!entity || !TemplateRegister::GetInstance().IsA(entity->GetTypeId(), OSTRAK_ENTITY_GAMEENTITY))
        return nullptr;
    return static_cast<OstrakGameEntity*>(entity);
}

bool CarriesTag(Entity* entity, const NameString& tag)
{
    OstrakGameEntity* game = AsGameEntity(entity);
    return game && game->HasTag(tag);
}

// The items standing within 0.6 of the node in x and z, at any depth.
void GatherItemsOnNode(NearEntitiesGatherer& gatherer, const OstrakWalkingNode& node)
{
    const Vector point(node.Position[0], 0.0f, node.Position[2], 1.0f);
    BoundingBox4 box(point, point);
    // Depth is opened wide so that only x and z decide. Grow then adds the 0.6 reach around the
    // node.
    box.Min.y = -1000.0f;
    box.Max.y = 1000.0f;
    box.Grow(0.6f);
    gatherer.InitWithBoundingBox(OSTRAK_GROUP_ITEM, box);
}

// The world position of a character's collidable child, else its own.
Vector CharacterPosition(Entity* entity)
{
    OstrakGameEntity* game = AsGameEntity(entity);
    if (MeshEntity* child = game ? game->GetCollidableChild() : nullptr)
        return child->GetGlobalPosition();
    return entity->GetGlobalPosition();
}

const OstrakSceneRoom* RoomAt(const OstrakScene& scene, float x, float z)
{
    return scene.FindRoomAt(Vector(x, 0.0f, z, 1.0f));
}
}  // namespace

bool WalkingPathQuery::IsLinkAllowed(const OstrakWalkingEdge& edge, const OstrakWalkingNode& from,
                                     const OstrakWalkingNode& to)
{
    OstrakScene* scene = gOstrakScene;
    Ostrak* graph = scene ? scene->GetShelter() : nullptr;

    // Refuses a target whose room is neither discovered nor lit. The point is raised by 0.5 in z
    // before the lookup, and a target outside any room is not refused.
    if (KnownGroundOnly && scene)
        if (const OstrakSceneRoom* room = RoomAt(*scene, to.Position[0], to.Position[2] + 0.5f))
            if (!room->Discovered && !room->Lit)
                return false;

    OstrakEdgeRecord* record = graph ? graph->GetEdgeRecord(edge.EdgeRecordIndex) : nullptr;
    Entity* mover = Mover.Get();
    if (CheckEvaluators && mover && !SkipEvaluators && record)
    {
        // The record may grow while a script answers; index it afresh.
        for (int i = 0; i < record->Evaluators.Size(); ++i)
            if (QVOstrakWalkingLinkEvaluator* evaluator = record->Evaluators[i].Get())
            {
                // The evaluator is told that this is planning, not the actual use of the link. The
                // first refusal settles the matter.
                if (!evaluator->Evaluate(mover, true))
                    return false;
                record = graph->GetEdgeRecord(edge.EdgeRecordIndex);
                if (!record)
                    break;
            }
    }

    if (!IgnoreWalkingNodeEntityTags.IsEmpty())
    {
        NearEntitiesGatherer gatherer;
        GatherItemsOnNode(gatherer, to);
        for (int i = 0; i < NearEntitiesGatherer::GetEntitiesNumber(); ++i)
            for (const NameString& tag : IgnoreWalkingNodeEntityTags)
                if (CarriesTag(NearEntitiesGatherer::GetEntity(i), tag))
                    return false;
    }

    // Only the climb towards greater z needs a climbable item beside the start. The way down over
    // the same kind of link passes untested.
    if ((edge.LinkClass == OSTRAK_LINK_EDGELEFT || edge.LinkClass == OSTRAK_LINK_EDGERIGHT) &&
        from.Position[2] < to.Position[2])
    {
        if (!scene || !scene->IsThereAClimableItemNextTo(from.Position[0], from.Position[2]))
            return false;
        static const NameString Kid("Kid");
        if (CarriesTag(mover, Kid))
            return false;
    }

    // The danger test works on the room that owns the link, so without an edge record there is
    // nothing to measure against.
    if (!DangerReference || !record)
        return true;
    OstrakGameEntity* danger = AsGameEntity(DangerReference);
    // Danger closes only the link classes from STAIRS to HOLE, and a danger in double-sided cover
    // closes none.
    if ((danger && danger->IsInDoubleSidedCover()) || edge.LinkClass < OSTRAK_LINK_STAIRS ||
        edge.LinkClass > OSTRAK_LINK_HOLE)
        return true;
    OstrakRoomEntity* owner = record->OwnerRoom.Get();
    if (!owner)
        return true;
    const Vector p = CharacterPosition(DangerReference);
    Vector c;
    owner->GetBaseWorldBox().GetCenter(c);
    if (scene)
    {
        const OstrakSceneRoom* dangerRoom = RoomAt(*scene, p.x, p.z + 0.5f);
        const OstrakSceneRoom* linkRoom = RoomAt(*scene, c.x, c.z);
        // A danger more than one level away is ignored: levels 3 and 1 allow the link, levels 3
        // and 2 go on to the distance test.
        if (dangerRoom && linkRoom && (dangerRoom->Level - linkRoom->Level > 1 || linkRoom->Level - dangerRoom->Level > 1))
            return true;
    }
    const float dx = p.x - c.x, dz = p.z - c.z;
    // Exactly at the limit the link is still allowed: with a DangerDistance of 5, offsets of 3 and
    // 4 give 25, which is not below 25.
    return !(dx * dx + dz * dz < DangerDistance * DangerDistance);
}

float WalkingPathQuery::GetLinkCostFactor(const OstrakWalkingEdge& edge, const OstrakWalkingNode&,
                                          const OstrakWalkingNode& to)
{
    OstrakScene* scene = gOstrakScene;
    float f = 1.0f;
    if (!AvoidEntityTag.IsEmpty() && scene)
        if (const OstrakSceneRoom* room = RoomAt(*scene, to.Position[0], to.Position[2]))
        {
            NearEntitiesGatherer gatherer;
            // The whole room of the target node is searched. One tagged item is enough and further
            // ones do not raise the cost again.
            gatherer.InitWithBoundingBox(OSTRAK_GROUP_ITEM, room->Box);
            for (int i = 0; i < NearEntitiesGatherer::GetEntitiesNumber(); ++i)
                if (CarriesTag(NearEntitiesGatherer::GetEntity(i), AvoidEntityTag))
                {
                    f = AvoidEntityCostMult;
                    break;
                }
        }
    if (!AvoidWalkingNodeEntityTag.IsEmpty())
    {
        NearEntitiesGatherer gatherer;
        GatherItemsOnNode(gatherer, to);
        for (int i = 0; i < NearEntitiesGatherer::GetEntitiesNumber(); ++i)
            if (CarriesTag(NearEntitiesGatherer::GetEntity(i), AvoidWalkingNodeEntityTag))
            {
                f *= AvoidWalkingNodeCostMult;
                break;
            }
    }
    // SimpleNonStop has no multiplier of its own: it counts 1.
    if (edge.LinkClass <= OSTRAK_LINK_DOOROUT)
        f *= gOstrakMainParams.ConnectorCostMultipliers[edge.LinkClass];

    Ostrak* graph = scene ? scene->GetShelter() : nullptr;
    const int toIndex = graph ? graph->GetNodeIndex(to) : -1;
    OstrakNodeRecord* record = toIndex >= 0 ? graph->GetNodeRecordIfAny(static_cast<uint32_t>(toIndex)) : nullptr;
    if (!record)
        return f;
    const float* obstacles = gOstrakMainParams.WalkObstacleCostMultipliers;
    // The door is taken from the target node's record. A door-in link is priced by its door alone,
    // so the special node types below are not looked at for it.
    if (edge.LinkClass == OSTRAK_LINK_DOORIN)
    {
        Entity* door = record->Door.Get();
        if (!door)
            return f;
        static const NameString Locked("Locked");
        static const NameString Blocked("Blocked");
        static const NameString Closed("Closed");
        // The first matching tag decides: a door tagged both Locked and Closed is charged as
        // locked only. A door with none of the three counts as open.
        if (CarriesTag(door, Locked))
            f *= obstacles[WALK_OBSTACLE_LOCKEDDOOR];
        else if (CarriesTag(door, Blocked))
            f *= obstacles[WALK_OBSTACLE_BLOCKEDDOOR];
        else if (CarriesTag(door, Closed))
            f *= obstacles[WALK_OBSTACLE_CLOSEDDOOR];
        else
            f *= obstacles[WALK_OBSTACLE_OPENDOOR];
    }
    else if (record->SpecialNodeType == 1)
        f *= obstacles[WALK_OBSTACLE_CRATE];
    else if (record->SpecialNodeType == 2)
        f *= obstacles[WALK_OBSTACLE_RUBBLE];
    // The factors multiply: a link class at 2 leading to a node of special type 1 with a crate
    // multiplier of 3 gives 6.
    return f;
}
