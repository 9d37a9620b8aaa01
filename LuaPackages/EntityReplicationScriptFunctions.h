// Script forms of the entity's replicated-property adders and of the owner
// and encoded-animation setters: their argument orders differ from the
// entity operations', and names passed by scripts are not stored.
#pragma once

#include <cstdint>

class Entity;
class Player;
struct Vector;

int Entity_MPPropAddFloat(Entity* self, float value, uint8_t type, uint8_t flags, float a, float b, float c,
                          const char* name);
int Entity_MPPropAddBool(Entity* self, bool value, uint8_t type, uint8_t flags, const char* name);
int Entity_MPPropAddVec(Entity* self, const Vector& value, uint8_t type, uint8_t flags, const char* name);
int Entity_MPPropAddInt(Entity* self, int value, uint8_t type, uint8_t flags, int a, int b, const char* name);
// n is not used.
int Entity_MPPropAddEntity(Entity* self, int n, uint8_t flags, const char* name);
int Entity_MPPropAddAnim(Entity* self, int n, uint8_t flags, const char* name);
void Entity_SetPlayerOwner(Entity* self, Player* player);
