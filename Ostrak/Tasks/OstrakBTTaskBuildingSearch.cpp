// The building search: the shared searches and the three tasks.
#include "Ostrak/Tasks/OstrakBTTaskBuildingSearch.h"

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Scene/TriggerEntity.h"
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

// ---------------------------------------------------------------------------
// The searches in progress.

namespace
{
// Lets characters search a building room by room through one shared record of visited rooms and
// levels. The first task finds or creates the record and notes the character's level, room and
// search id in its blackboard's level data. The next-room task then picks the unvisited room that
// is quickest to reach, moving to another level when the current one is done. The decorator marks
// rooms the character passes through and takes it off the record when the search ends. The tasks
// find the record again by id on each call, because records change places in the pool.
int32_t gNextSearchId = 0;

// The bounds of the record's fixed arrays, not of the building. A room of -1, used for no room
// yet, falls outside them, so marking it does nothing.
bool InBounds(int32_t level, int32_t room)
{
    return level >= 0 && level < LevelSearchRecord::MAX_LEVELS && room >= 0 && room < LevelSearchRecord::MAX_ROOMS;
}

int IndexOf(int32_t id)
{
    LevelSearchRecordPool* pool = GetLevelSearchRecordPool();
    for (int i = 0; pool && i < pool->Size(); ++i)
        if ((*pool)[i].Id == id)
            return i;
    return -1;
}
}  // namespace

void LevelSearchRecord::MarkLevel(int32_t level)
{
    if (level >= 0 && level < MAX_LEVELS)
        LevelVisited[level] = 1;
}

void LevelSearchRecord::MarkRoom(int32_t level, int32_t room)
{
    if (InBounds(level, room))
        RoomVisited[level][room] = 1;
}

// A level outside the bounds reads as not visited, and MarkLevel can't change that. Callers must
// therefore limit the levels they offer, as TrackedLevels does.
bool LevelSearchRecord::IsLevelVisited(int32_t level) const
{
    return level >= 0 && level < MAX_LEVELS && LevelVisited[level];
}

bool LevelSearchRecord::IsRoomVisited(int32_t level, int32_t room) const
{
    return InBounds(level, room) && RoomVisited[level][room];
}

// Any search under way is joined, whatever its start; the position is used only when the pool is
// empty. The result points into the pool, where Remove may later put another search in the same
// slot, so keep the id and not the pointer.
LevelSearchRecord* LevelSearchRegistry::GetOrCreate(const Vector& position)
{
    LevelSearchRecordPool* pool = GetLevelSearchRecordPool();
    if (!pool)
        return nullptr;
    if (pool->Size() > 0)
        return &(*pool)[0];
    LevelSearchRecord record;
    record.StartPosition = position;
    // Ids count up and are not handed out again when a search ends, so an old id left in a
    // character's level data finds nothing instead of a newer search.
    record.Id = gNextSearchId++;
    pool->Add(record);
    return &(*pool)[pool->Size() - 1];
}

void LevelSearchRegistry::Join(int32_t id, Entity* character)
{
    if (LevelSearchRecord* search = Find(id))
        search->Searchers.Add(character);
}

LevelSearchRecord* LevelSearchRegistry::Find(int32_t id)
{
    // A valid index implies that the pool exists, which is why it is used below without another
    // test.
    const int index = IndexOf(id);
    return index >= 0 ? &(*GetLevelSearchRecordPool())[index] : nullptr;
}

void LevelSearchRegistry::Leave(int32_t id, Entity* character)
{
    LevelSearchRecord* search = Find(id);
    if (!search)
        return;
    // Goes backwards so that removing an entry can't make the loop skip one. It does not stop at
    // the first match, so a character added twice is gone completely.
    for (int i = search->Searchers.Size() - 1; i >= 0; --i)
        if (search->Searchers[i] == character)
            search->Searchers.Remove(i);
    // The last one out ends the search. After this call the caller's pointer to it may be stale.
    if (search->Searchers.Size() == 0)
        Remove(id);
}

// Drops the search even if characters are still in it. Their ids then find nothing, which the
// next-room task takes as the end of the search.
void LevelSearchRegistry::Remove(int32_t id)
{
    const int index = IndexOf(id);
    if (index < 0)
        return;
    LevelSearchRecordPool& pool = *GetLevelSearchRecordPool();
    // The last search takes the place of the ended one.
    if (index != pool.Size() - 1)
        pool[index] = pool[pool.Size() - 1];
    pool.Remove(pool.Size() - 1);
}

// ---------------------------------------------------------------------------
// The tasks.

namespace
{
// The level of a position; outside the building's heights, the nearest.
int32_t LevelAt(const Vector& p)
{
    if (!gOstrakScene || gOstrakScene->GetLevelCount() == 0)
        return 0;
    if (p.z < gOstrakScene->GetMinLevel())
        return 0;
    // Clamping at both ends gives a character below or above the building a valid level to start
    // from. The top level reaches 4 units above its own height before the clamp applies.
    if (p.z > gOstrakScene->GetMaxLevel() + 4.0f)
        return int32_t(gOstrakScene->GetLevelCount()) - 1;
    return int32_t(gOstrakScene->GetLevelAt(p));
}

// The levels a search tracks: the scene's, at most the record's bound.
int32_t TrackedLevels()
{
    // The bound matters to the level loop of the next-room task: a level past it could not be
    // marked, would be accepted again and again, and the loop might not end.
    const int32_t n = gOstrakScene ? int32_t(gOstrakScene->GetLevelCount()) : 0;
    return n < LevelSearchRecord::MAX_LEVELS ? n : int32_t(LevelSearchRecord::MAX_LEVELS);
}

int32_t RoomCount(int32_t level)
{
    // The test for a negative level must come before the cast, which would turn it into a huge
    // unsigned number. With no scene the count is 0, and RoomOn depends on that to avoid using a
    // null scene.
    if (!gOstrakScene || level < 0 || level >= int32_t(gOstrakScene->GetLevelCount()))
        return 0;
    return int32_t(gOstrakScene->GetRoomCountOnLevel(uint32_t(level)));
}

const OstrakSceneRoom* RoomOn(int32_t level, int32_t index)
{
    return index >= 0 && index < RoomCount(level) ? gOstrakScene->GetRoomOnLevel(uint32_t(level), uint32_t(index))
                                                   : nullptr;
}

Vector CentreOf(const OstrakSceneRoom& room)
{
    Vector c;
    room.Box.GetCenter(c);
    c.w = 1.0f;
    return c;
}
}  // namespace

BehaviourStatus BTTaskOstrakEntityLookForEnemyGetFirstLevelAndRoom::OnStart(BehaviourTreeContext* context, int)
{
    OstrakGameEntity* owner = GetCharacter(context);
    AILevelData* data = owner ? owner->GetBlackboard().GetLevelData(NameString("LevelData")) : nullptr;
    if (!data)
        return BEHAVIOUR_SUCCESS;
    Vector p = owner->GetGlobalPosition();
    // Lifted off the floor so that the point falls inside a room's box and not on its lower edge.
    p.z += 0.5f;
    LevelSearchRecord* search = LevelSearchRegistry::GetOrCreate(p);
    if (!search)
        return BEHAVIOUR_SUCCESS;
    // From here on the character counts as a searcher, and the record lives at least until it
    // leaves or the search is removed.
    search->Searchers.Add(owner);
    data->Direction = 1;
    data->SearchId = data->StartRoom = data->StartLevel = -1;
    data->Level = LevelAt(p);
    for (int32_t i = 0; i < RoomCount(data->Level); ++i)
        if (const OstrakSceneRoom* room = RoomOn(data->Level, i))
            if (room->Box.Inside3DPoint(p))
                data->Room = i;
    // Keeps others in the same search from choosing this level as their next one. The character's
    // own rooms here are still searched, because the next-room task tests levels only when it
    // changes to another.
    search->MarkLevel(data->Level);
    search->MarkRoom(data->Level, data->Room);
    data->StartRoom = data->Room;
    data->StartLevel = data->Level;
    data->SearchId = search->Id;
    AITarget* target = owner->GetBlackboard().GetTarget(KeyAttackTarget());
    // Sets which way to go first once this level is done: down for an enemy that is lower,
    // otherwise up, also when there is no enemy.
    if (Entity* enemy = target ? target->Target.Get() : nullptr)
        data->Direction = enemy->GetGlobalPosition().z < p.z ? -1 : 1;
    PointAt(owner->GetBlackboard().GetDestination(KeyGoToDestination()), p, true);
    return BEHAVIOUR_SUCCESS;
}

// Fails when it has set a new room and succeeds when nothing is left, so a loop around it can go
// on until success. A search that can't be found, for instance because another searcher finished
// it, also gives success.
BehaviourStatus BTTaskOstrakEntityLookForEnemyGetNextRoomAtLevel::OnStart(BehaviourTreeContext* context, int)
{
    OstrakGameEntity* owner = GetCharacter(context);
    AIBlackboard* board = owner ? &owner->GetBlackboard() : nullptr;
    AILevelData* data = board ? board->GetLevelData(NameString("LevelData")) : nullptr;
    LevelSearchRecord* search = data ? LevelSearchRegistry::Find(data->SearchId) : nullptr;
    if (!search)
        return BEHAVIOUR_SUCCESS;
    const float maxRange = ReadBoundFloat(context, "MaxRange", MaxRange);
    const int32_t limitUp = ReadBoundInt(context, "FloorsLimitUp", FloorsLimitUp);
    const int32_t limitDown = ReadBoundInt(context, "FloorsLimitDown", FloorsLimitDown);
    const NameString triggerName = ReadBoundName(this, context, "RangeTriggerName", RangeTriggerName);
    TriggerEntity* trigger = nullptr;
    if (!triggerName.IsEmpty())
    {
        // If the name matches nothing or something that is not a trigger, the pointer stays null
        // and the search is not bounded by it.
        Entity* named = gEntityManager.FindEntityByName(triggerName.GetTextSafe());
        if (named && TemplateRegister::GetInstance().IsA(named->GetTypeId(), ENTITY_TRIGGER))
            trigger = static_cast<TriggerEntity*>(named);
    }
    const int32_t levels = TrackedLevels();
    Ostrak* shelter = gOstrakScene ? gOstrakScene->GetShelter() : nullptr;
    const Vector from = owner->GetGlobalPosition();
    // Limits count from the level where this character began, and a negative one is off. With a
    // start on level 2 and FloorsLimitUp 1, level 3 is accepted and level 4 is not, since 4 - 2 is
    // above 1. A limit of 0 closes that direction.
    const auto accepted = [&](int32_t m) {
        return !search->IsLevelVisited(m) && !(limitDown >= 0 && data->StartLevel - m > limitDown) &&
               !(limitUp >= 0 && m - data->StartLevel > limitUp);
    };
    // Each pass handles one level and returns as soon as it has a room. Otherwise it marks the
    // level and moves to an unvisited one, so the passes run out.
    for (;;)
    {
        int32_t best = -1;
        float bestEntry = 0.0f;
        // Rooms past MAX_ROOMS can't be marked as visited; without this bound such a room could be
        // chosen on every call.
        for (int32_t i = 0; i < RoomCount(data->Level) && i < LevelSearchRecord::MAX_ROOMS; ++i)
        {
            const OstrakSceneRoom* room = RoomOn(data->Level, i);
            if (!room || search->IsRoomVisited(data->Level, i))
                continue;
            Vector c = CentreOf(*room);
            c.y = 0.0f;
            const float dx = c.x - search->StartPosition.x;
            const float dz = c.z - search->StartPosition.z;
            // Compares squares, with distance measured in x and z only. At a MaxRange of 10,
            // offsets of 8 and 7 give 113 against 100, so the room is out.
            if ((maxRange >= 0.0f && maxRange * maxRange < dx * dx + dz * dz) ||
                (trigger && !trigger->IsPositionInside(c)))
            {
                // Ruled out by marking it visited in the shared record, so it is not tested again,
                // by this character or by others in the search.
                search->MarkRoom(data->Level, i);
                continue;
            }
            if (!shelter)
                continue;
            WalkingPathQuery query;
            query.Mover = SafePointer<Entity>(owner);
            query.CheckEvaluators = true;
            uint32_t mask = 0;
            owner->GetHost().SendEvent(OSTRAK_EVENT_GETADDITIONALIGNOREMASK, &mask, true);
            DynArray<OstrakPathPoint> path;
            // A room without a path is passed over but not marked, so a later call on this level
            // tries it again in case the way has opened.
            if (!shelter->FindPath(from, c, path, mask, false, nullptr, -1.0f, &query, -1, nullptr) ||
                path.Size() == 0)
                continue;
            const float length = path[0].RemainingDistance;
            // Rooms are compared by the walk to their first path point inside the box, not to
            // their centre, so a large room close by is not put behind a small one. On a path of
            // 10 with 4 remaining at that point the entry is 6. If no point lies inside, the whole
            // length counts.
            float entry = length;
            for (const OstrakPathPoint& point : path)
            {
                Vector raised = point.Position;
                raised.z += 0.5f;
                if (room->Box.Inside3DPoint(raised))
                {
                    entry = length - point.RemainingDistance;
                    break;
                }
            }
            if (best < 0 || entry < bestEntry)
            {
                best = i;
                bestEntry = entry;
            }
        }
        if (best >= 0)
        {
            data->Room = best;
            // Marked when chosen, not on arrival, so another searcher asking meanwhile is sent to
            // a different room.
            search->MarkRoom(data->Level, best);
            Vector target = CentreOf(*RoomOn(data->Level, best));
            target.z -= 1.32f;
            PointAt(board->GetDestination(KeyGoToDestination()), target, true);
            PointAt(board->GetDestination(KeyConditionGoToDestination()), target, false);
            return BEHAVIOUR_FAILURE;
        }
        search->MarkLevel(data->Level);
        int32_t next = -1;
        // Looks onward in the current direction, then turns round once. In a building of five
        // levels, starting upwards from 2, the order is 2, 3, 4, then 1 and 0, because visited
        // levels are stepped over.
        for (int32_t turn = 0; turn < 2 && next < 0; ++turn)
        {
            const int32_t d = data->Direction;
            for (int32_t m = data->Level + d; m >= 0 && m < levels; m += d)
                if (accepted(m))
                {
                    next = m;
                    break;
                }
            if (next < 0 && turn == 0)
                data->Direction = -d;
        }
        if (next < 0)
        {
            // Copied first because Leave may already remove the record and make the search pointer
            // stale. The Remove that follows ends the search for everyone else in it.
            const int32_t id = data->SearchId;
            LevelSearchRegistry::Leave(search->Id, owner);
            LevelSearchRegistry::Remove(id);
            return BEHAVIOUR_SUCCESS;
        }
        data->Level = next;
        data->Room = -1;
    }
}

// Marks the room the character is in at each update, so rooms crossed on the way to another are
// not visited again. It never ends by itself, so the search lasts until something else finishes
// this node.
BehaviourStatus BTTaskOstrakEntityLookForEnemyDecorator::OnUpdate(BehaviourTreeContext* context, int)
{
    OstrakGameEntity* owner = GetCharacter(context);
    AILevelData* data = owner ? owner->GetBlackboard().GetLevelData(NameString("LevelData")) : nullptr;
    LevelSearchRecord* search = data ? LevelSearchRegistry::Find(data->SearchId) : nullptr;
    if (!search || !gOstrakScene)
        return BEHAVIOUR_RUNNING;
    Vector p = GetMovingPosition(owner);
    p.z += 0.5f;
    const OstrakSceneRoom* room = gOstrakScene->FindRoomAt(p);
    if (!room)
        return BEHAVIOUR_RUNNING;
    // The record is indexed by the room's place on its level, which is found by comparing
    // pointers.
    for (int32_t i = 0; i < RoomCount(room->Level); ++i)
        if (RoomOn(room->Level, i) == room)
        {
            search->MarkRoom(room->Level, i);
            break;
        }
    return BEHAVIOUR_RUNNING;
}

// Covers a search that ends early as well as a complete one. If the record is already gone, Leave
// finds nothing and does nothing.
void BTTaskOstrakEntityLookForEnemyDecorator::OnFinish(BehaviourTreeContext* context, int, bool)
{
    OstrakGameEntity* owner = GetCharacter(context);
    AILevelData* data = owner ? owner->GetBlackboard().GetLevelData(NameString("LevelData")) : nullptr;
    if (data)
        LevelSearchRegistry::Leave(data->SearchId, owner);
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityLookForEnemyGetFirstLevelAndRoom, BehaviourNode,
                      "Starts the search of a building (or joins one begun nearby) and sets the first room to "
                      "check as the position; always succeeds.",
                      0)

void BTTaskOstrakEntityLookForEnemyGetFirstLevelAndRoom::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddMemberProperty<NameList>("GoToTags", &BTTaskOstrakEntityLookForEnemyGetFirstLevelAndRoom::GoToTags, 0,
                                   nullptr, "tags of the position");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityLookForEnemyGetNextRoomAtLevel, BehaviourNode,
                      "Sets the next room of the search as the position and fails; succeeds when the whole "
                      "building has been searched.",
                      0)

void BTTaskOstrakEntityLookForEnemyGetNextRoomAtLevel::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityLookForEnemyGetNextRoomAtLevel C;
    // The names in this table are the same strings that OnStart passes to the ReadBound functions,
    // so a rename has to be made in both places.
    m->AddFloatProperty("MaxRange", &C::MaxRange, BINDABLE, nullptr,
                        "how far from the start the search goes; negative: no bound");
    m->AddIntProperty("FloorsLimitUp", &C::FloorsLimitUp, BINDABLE, nullptr, "most floors up; negative: no bound");
    m->AddIntProperty("FloorsLimitDown", &C::FloorsLimitDown, BINDABLE, nullptr,
                      "most floors down; negative: no bound");
    m->AddNameStringProperty("RangeTriggerName", &C::RangeTriggerName, BINDABLE, nullptr,
                             "a trigger of this name bounds the search");
    m->AddMemberProperty<NameList>("GoToTags", &C::GoToTags, 0, nullptr, "tags of the position");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityLookForEnemyDecorator, BehaviourNode,
                      "Wraps the whole search of a building; the search tasks need it.", 0)

void BTTaskOstrakEntityLookForEnemyDecorator::RegisterProperties(RTTIPropertyManager* m) { (void)m; }
