// The random room search: its logic and property table.
#include "Ostrak/Tasks/OstrakBTTaskRandomRoom.h"

#include <cstdlib>

#include "Core/GameConsole.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Engine/Behaviour/NearEntitiesGatherer.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Shelter/OstrakRoomEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakShelter.h"
#include "Ostrak/Shelter/WalkingPathQuery.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"

using namespace OstrakBTTask;
using namespace OstrakBTTaskRegistration;

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityFindRandomRoom, BehaviourNode,
                      "Finds a random room that the entity can reach, other than the one it stands in, and sets the "
                      "room's centre as the position. Fails when no room meets the conditions. Writes the "
                      "position and, optionally, the target.", 2)

void BTTaskOstrakEntityFindRandomRoom::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityFindRandomRoom C;
    m->AddNameStringProperty("AvoidEntityWithTag", &C::AvoidEntityWithTag, BINDABLE, nullptr,
                             "ignore rooms containing at least one entity with this tag");
    m->AddMemberProperty<RTTIPropertyUnsigned>(
        "IgnoreWalkingNodesMask", &C::IgnoreWalkingNodesMask, BINDABLE_MASK, nullptr,
        "bit mask of the walking nodes to ignore");
    m->AddNameStringProperty("IgnoreWalkingNodeEntityTag", &C::IgnoreWalkingNodeEntityTag, BINDABLE, nullptr,
                             "ignore walking nodes on which an entity with this tag stands");
    m->AddMemberProperty<NameList>(
        "AdditionalIgnoreWalkingNodeEntityTags", &C::AdditionalIgnoreWalkingNodeEntityTags, BINDABLE, nullptr,
        "further tags treated like IgnoreWalkingNodeEntityTag");
    m->AddMemberProperty<NameList>("GoToTags", &C::GoToTags, 0, nullptr, "tags set on the resulting position");
    m->AddBoolProperty("SaveRoomAsTarget", &C::SaveRoomAsTarget, 0, nullptr,
                       "besides the position, save one of the room's modules as the target");
    m->AddFloatProperty("CheckPathDistance", &C::CheckPathDistance, 0, nullptr,
                        "longest path distance to the room; negative: the path length is not tested");
    m->SetLastPropertyVersion(2);
}

namespace
{
// Where a character goes in a room: the centre of its box, one unit above
// its floor.
Vector RoomPoint(const OstrakSceneRoom& room)
{
    Vector centre;
    room.Box.GetCenter(centre);
    centre.z = room.Box.Min.z + 1.0f;
    centre.w = 1.0f;
    return centre;
}

// The character's own position, or the centre of its body.
Vector StartOf(OstrakGameEntity* character)
{
    const MeshEntity* body = character->GetCollidableChild();
    if (!body)
        return character->GetGlobalPosition();
    BoundingBox4 box = BoundingBox4::INVALID;
    box.Expand3D(body->GetLocalBoundingBox(), body->GetGlobalLocationMatrix());
    Vector centre;
    box.GetCenter(centre);
    centre.w = 1.0f;
    return centre;
}

bool HoldsTaggedItem(const OstrakSceneRoom& room, const NameString& tag)
{
    if (tag.IsEmpty())
        return false;
    // One gatherer at a time: this one lives for this room only.
    NearEntitiesGatherer gatherer;
    gatherer.InitWithBoundingBox(OSTRAK_GROUP_ITEM, room.Box);
    for (int i = 0; i < NearEntitiesGatherer::GetEntitiesNumber(); ++i)
    {
        Entity* entity = NearEntitiesGatherer::GetEntity(i);
        if (entity && entity->IsInGroups(OSTRAK_GROUP_GAMEENTITY) &&
            static_cast<OstrakGameEntity*>(entity)->HasTagName(tag))
            return true;
    }
    return false;
}
}  // namespace

BehaviourStatus BTTaskOstrakEntityFindRandomRoom::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    OstrakGameEntity* me = GetCharacter(context);
    Ostrak* shelter = gOstrakScene ? gOstrakScene->GetShelter() : nullptr;
    if (!own || !me || !shelter)
        return BEHAVIOUR_FAILURE;
    const Vector start = StartOf(me);
    const NameString avoid = ReadBoundName(this, context, "AvoidEntityWithTag", AvoidEntityWithTag);
    const NameString ignoreTag = ReadBoundName(this, context, "IgnoreWalkingNodeEntityTag", IgnoreWalkingNodeEntityTag);
    const DynArray<NameString> moreTags = ReadBoundNameList(this, context, "AdditionalIgnoreWalkingNodeEntityTags",
                                                            AdditionalIgnoreWalkingNodeEntityTags);
    WalkingPathQuery query;
    if (!ignoreTag.IsEmpty())
        query.AddName(ignoreTag);
    for (const NameString& tag : moreTags)
        query.AddName(tag);
    query.Mover = SafePointer<Entity>(me);
    query.CheckEvaluators = true;
    uint32_t additional = 0;
    me->GetHost().SendEvent(OSTRAK_EVENT_GETADDITIONALIGNOREMASK, &additional, true);
    const uint32_t mask = ReadBoundUnsigned(context, "IgnoreWalkingNodesMask", IgnoreWalkingNodesMask) | additional;

    DynArray<int32_t> reachable;
    shelter->CollectReachableRooms(mask, reachable, &query, start.x, start.z);
    const DynArray<OstrakSceneRoom>& rooms = gOstrakScene->GetRooms();
    DynArray<const OstrakSceneRoom*> candidates;
    for (int32_t index : reachable)
    {
        if (index < 0 || index >= rooms.Size())
            continue;
        const OstrakSceneRoom& room = rooms[index];
        // Cheap tests first: the room I stand in, then its items.
        if (room.Box.Inside3DPoint(start) || HoldsTaggedItem(room, avoid))
            continue;
        if (Entity* point = room.Helper.Get())
        {
            DynArray<OstrakPathPoint> path;
            if (!shelter->FindPath(start, point->GetGlobalPosition(), path, mask, false, nullptr, -1.0f, &query, -1,
                                   nullptr))
                continue;
            if (CheckPathDistance >= 0.0f && path.Size() > 0 && CheckPathDistance < path[0].RemainingDistance)
                continue;
        }
        candidates.Add(&room);
    }
    if (candidates.Size() == 0)
        return BEHAVIOUR_FAILURE;
    own->Room = candidates[std::rand() % candidates.Size()];
    AIBlackboard& board = me->GetBlackboard();
    PointAt(board.GetDestination(KeyConditionGoToDestination()), RoomPoint(*own->Room), false);
    if (SaveRoomAsTarget)
        if (Entity* point = own->Room->Helper.Get())
            if (AITarget* target = board.GetTarget(KeyConditionAttackTarget()))
                target->Target = SafePointer<Entity>(point);
    return BEHAVIOUR_SUCCESS;
}

BehaviourStatus BTTaskOstrakEntityFindRandomRoom::OnStart(BehaviourTreeContext* context, int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    OstrakGameEntity* me = GetCharacter(context);
    if (!own || !own->Room || !me)
        return BEHAVIOUR_FAILURE;
    AIBlackboard& board = me->GetBlackboard();
    const Vector at = RoomPoint(*own->Room);
    PointAt(board.GetDestination(KeyGoToDestination()), at, true);
    PointAt(board.GetDestination(KeyConditionGoToDestination()), at, false);
    if (SaveRoomAsTarget)
    {
        Entity* point = own->Room->Helper.Get();
        if (!point)
            GameConsole::PrintError(0, "BTTaskOstrakEntityFindRandomRoom: the chosen room has no navigation point set");
        for (const char* record : {"AttackTarget", "ConditionAttackTarget"})
            if (AITarget* target = board.GetTarget(NameString(record)))
                target->Target = SafePointer<Entity>(point);
    }
    return BEHAVIOUR_SUCCESS;
}
