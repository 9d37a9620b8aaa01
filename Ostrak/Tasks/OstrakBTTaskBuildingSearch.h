// The search of a building for enemies, floor by floor and room by room,
// and the pool of searches in progress that searchers near each other share.
// Property tables in OstrakBTTaskBuildingSearch.cpp; until their logic lands
// the tasks keep the task layer's hooks. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/Vector.h"
#include "Engine/Behaviour/BehaviourTreeTask.h"
#include "Ostrak/Tasks/OstrakBTTaskRegistration.h"

// One search of a building in progress.
struct LevelSearchRecord
{
    int32_t SearchId = 0;
    // Where the search began.
    Vector Origin{0.0f, 0.0f, 0.0f, 1.0f};
    // The rooms checked so far, so that joint searchers take other rooms.
    DynArray<int32_t> CheckedRooms;
};
typedef DynArray<LevelSearchRecord> LevelSearchRecordPool;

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
    DynArray<NameString> GoToTags;
};

// Fails while it finds a next room, so that a sequence forced to completion
// loops until the whole building has been searched.
class BTTaskOstrakEntityLookForEnemyGetNextRoomAtLevel : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityLookForEnemyGetNextRoomAtLevel)

public:
    float MaxRange = -1.0f;
    int32_t FloorsLimitUp = -1;
    int32_t FloorsLimitDown = -1;
    NameString RangeTriggerName;
    DynArray<NameString> GoToTags;
};

// Wraps a whole search of a building.
class BTTaskOstrakEntityLookForEnemyDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityLookForEnemyDecorator)
};
