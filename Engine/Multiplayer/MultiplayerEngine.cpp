#include "Engine/Multiplayer/MultiplayerEngine.h"

MultiplayerEngine* gMultiplayerEngine = nullptr;

// No entity of this build owns a replicated-property container: nothing to
// apply or collect.
bool EntityHasMultiplayerProperties(const Entity* entity)
{
    (void)entity;
    return false;
}

bool EntityApplyMultiplayerProperties(Entity* entity, int64_t realTime)
{
    (void)entity;
    (void)realTime;
    return false;
}

void EntityCollectMultiplayerProperties(Entity* entity, int64_t time, int64_t previousTime)
{
    (void)entity;
    (void)time;
    (void)previousTime;
}
