// MultiplayerEngine: the replication session. This build never creates one,
// so gMultiplayerEngine stays null and every caller treats the local game as
// the authority. The entity's replicated-property operations that the Game's
// lists drive are here too, until entities carry replicated properties.
#pragma once

#include <cstdint>

class Entity;

class MultiplayerEngine
{
public:
    virtual ~MultiplayerEngine() = default;
    virtual bool IsAuthority() const = 0;
    virtual bool AreAllCommandsProcessed() const { return true; }
    virtual void ProcessMethodCallQueue(bool flag) { (void)flag; }
    virtual void PostFrameTime(int64_t time) { (void)time; }
    virtual void ProcessMessagesAndProfile() {}
};

extern MultiplayerEngine* gMultiplayerEngine;

// No session, or the session is the authority.
inline bool IsLocalAuthority() { return !gMultiplayerEngine || gMultiplayerEngine->IsAuthority(); }

// Whether the entity has replicated properties (a property container).
bool EntityHasMultiplayerProperties(const Entity* entity);
// Applies received replicated values at the real time; true while values
// remain to be applied.
bool EntityApplyMultiplayerProperties(Entity* entity, int64_t realTime);
// Writes the entity's current values into its replicated properties.
void EntityCollectMultiplayerProperties(Entity* entity, int64_t time, int64_t previousTime);
