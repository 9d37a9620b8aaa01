// Choosing a random reachable room as the character's next position. Logic
// and property tables in OstrakBTTaskRandomRoom.cpp. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Engine/Behaviour/BehaviourTreeTask.h"
#include "Ostrak/Tasks/OstrakBTTaskRegistration.h"

struct OstrakSceneRoom;

// Finds a random room that the entity can reach, other than the one it stands
// in, and sets the room's centre as the position. Fails when no room meets the
// conditions. Writes the position and, optionally, the target.
class BTTaskOstrakEntityFindRandomRoom : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityFindRandomRoom)

public:
    // The search: chooses the room and stages it as the condition
    // destination (and target).
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    // Makes the chosen room the destination; ends at once.
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    int DpGetDataSize() const override { return BEHAVIOUR_HEADER_SIZE + int(sizeof(OwnData)); }

    NameString AvoidEntityWithTag;
    uint32_t IgnoreWalkingNodesMask = 0u;
    NameString IgnoreWalkingNodeEntityTag;
    DynArray<NameString> AdditionalIgnoreWalkingNodeEntityTags;
    DynArray<NameString> GoToTags;
    bool SaveRoomAsTarget = false;
    float CheckPathDistance = -1.0f;

private:
    struct OwnData
    {
        // The scene's record of the last chosen room (the scene keeps it).
        const OstrakSceneRoom* Room;
    };
};
