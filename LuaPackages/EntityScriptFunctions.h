// The script functions of the entity classes whose arguments or results
// differ from the entity operation of the same name: those that hand an
// argument back, answer a masked number instead of a boolean, order their
// arguments for scripts, or test a list index. The entity package binds them
// as methods.
#pragma once

#include <cstdint>

struct lua_State;
class Entity;
class FlagEntity;
class SFXEntity;
class TriggerEntity;

// Re-parents (nil: the scene root) and hands the parent back.
Entity* Entity_SetParent(Entity* self, Entity* parent);
// The same keeping the world transform.
Entity* Entity_SetParentInPlace(Entity* self, Entity* parent);
// Renames and hands the name back.
const char* Entity_SetName(Entity* self, const char* name);
// The flags (or replication flags) AND mask.
uint32_t Entity_CheckFlag(Entity* self, uint32_t mask);
uint32_t Entity_CheckReplicationFlag(Entity* self, uint32_t mask);
void Entity_GhostModeOn(Entity* self, bool recursive);
void Entity_GhostModeOff(Entity* self, bool recursive);
// Scripts pass the delay before the flags.
void Entity_ScheduleScriptCall(Entity* self, const char* method, float delay, uint32_t flags);
// List entries at a 0-based index; an index outside the list is a Lua error.
Entity* Entity_GetChild(Entity* self, lua_State* L, int index);
const char* Entity_GetSetName(Entity* self, lua_State* L, int index);
Entity* TriggerEntity_GetEntityInside(TriggerEntity* self, lua_State* L, int index);
FlagEntity* FlagEntity_GetNeighbour(FlagEntity* self, lua_State* L, int index);

// The colour given as four numbers.
void SFXEntity_SetElementLocalColor(SFXEntity* self, const char* element, float r, float g, float b, float a);

// Hand-written entries of the entity package, added after its generated
// registration: GetTemplateGUID of Entity, whose result goes under the
// usertype "const" (a reference to the template's GUID that scripts only pass on),
// and the refusal to assign NULL_ENTITY_MULTIPLAYER_ID.
void EntityScriptFunctions_Register(lua_State* L);
