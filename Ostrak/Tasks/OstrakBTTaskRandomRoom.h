// Choosing a random reachable room as the character's next position. Property
// tables in OstrakBTTaskRandomRoom.cpp; until their logic lands the tasks keep
// the task layer's hooks. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Engine/Behaviour/BehaviourTreeTask.h"
#include "Ostrak/Tasks/OstrakBTTaskRegistration.h"

// Finds a random room that the entity can reach, other than the one it stands
// in, and sets the room's centre as the position. Fails when no room meets the
// conditions. Writes the position and, optionally, the target.
class BTTaskOstrakEntityFindRandomRoom : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityFindRandomRoom)

public:
    NameString AvoidEntityWithTag;
    uint32_t IgnoreWalkingNodesMask = 0u;
    NameString IgnoreWalkingNodeEntityTag;
    DynArray<NameString> AdditionalIgnoreWalkingNodeEntityTags;
    DynArray<NameString> GoToTags;
    bool SaveRoomAsTarget = false;
    float CheckPathDistance = -1.0f;
};
