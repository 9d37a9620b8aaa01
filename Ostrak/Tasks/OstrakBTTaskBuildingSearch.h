// The search of a building for enemies, floor by floor and room by room,
// and the searches in progress, which every searcher joins wherever it
// stands, so that searchers take different rooms. A character's own place in
// the search is its "LevelData" value. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/Vector.h"
#include "Engine/Behaviour/BehaviourTreeTask.h"
#include "Ostrak/Tasks/OstrakBTTaskRegistration.h"

class Entity;

// One search of a building in progress: the levels and rooms searched (1)
// by any of its searchers. Levels and rooms past the bounds are not tracked.
struct LevelSearchRecord
{
    enum
    {
        MAX_LEVELS = 20,
        MAX_ROOMS = 20,
    };
    int32_t Id = 0;
    // Where the search began; the range of its rooms is measured from here.
    Vector StartPosition{0.0f, 0.0f, 0.0f, 1.0f};
    uint8_t LevelVisited[MAX_LEVELS] = {};
    uint8_t RoomVisited[MAX_LEVELS][MAX_ROOMS] = {};
    // One entry per join (plain: compared only).
    DynArray<Entity*> Searchers;

    // Marks, within the bounds only.
    void MarkLevel(int32_t level);
    void MarkRoom(int32_t level, int32_t room);
    bool IsLevelVisited(int32_t level) const;
    bool IsRoomVisited(int32_t level, int32_t room) const;
};
typedef DynArray<LevelSearchRecord> LevelSearchRecordPool;

// The searches in progress, kept in the pool below.
struct LevelSearchRegistry
{
    // The first search of the pool (wherever it began), else a new one
    // begun at the position with the next id.
    static LevelSearchRecord* GetOrCreate(const Vector& position);
    static void Join(int32_t id, Entity* character);
    static LevelSearchRecord* Find(int32_t id);
    // Takes every entry of the character out; a search left without
    // searchers ends.
    static void Leave(int32_t id, Entity* character);
    // Ends the search (nothing when it has ended already).
    static void Remove(int32_t id);
};

namespace OstrakBTTask
{
// The searches in progress: made empty right after the task classes are
// registered and freed at exit; null before and after.
LevelSearchRecordPool* GetLevelSearchRecordPool();
}  // namespace OstrakBTTask

class BTTaskOstrakEntityLookForEnemyGetFirstLevelAndRoom : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityLookForEnemyGetFirstLevelAndRoom)

public:
    // Starts or joins the search at the character's position.
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;

    DynArray<NameString> GoToTags;
};

// Fails while it finds a next room, so that a sequence forced to completion
// loops until the whole building has been searched.
class BTTaskOstrakEntityLookForEnemyGetNextRoomAtLevel : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityLookForEnemyGetNextRoomAtLevel)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;

    float MaxRange = -1.0f;
    int32_t FloorsLimitUp = -1;
    int32_t FloorsLimitDown = -1;
    NameString RangeTriggerName;
    DynArray<NameString> GoToTags;
};

// Wraps a whole search of a building: marks the rooms the character passes
// as searched, and takes it out of the search when the branch ends.
class BTTaskOstrakEntityLookForEnemyDecorator : public BTTaskMonitoringDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityLookForEnemyDecorator)

public:
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;
    void OnFinish(BehaviourTreeContext* context, int offset, bool aborted) override;
};
