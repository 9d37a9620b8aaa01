// Script forms of the mesh entity's operations: results written into the
// script's objects, numbers in place of booleans, bone indices checked
// against the hierarchy (outside it a Lua error), identity offsets.
#pragma once

#include <cstdint>

struct lua_State;
struct Matrix;
struct Vector;
struct AnimationParams;
class Entity;
class MeshEntity;

// 1 when the animation started, 0 otherwise.
int MeshEntity_StartAnimation(MeshEntity* self, const char* nodeName, const char* animationName,
                              const AnimationParams* params);
void MeshEntity_GetGlobalHierarchyPosition(MeshEntity* self, int index, Matrix& out, lua_State* L);
void MeshEntity_GetTemplateHierarchyPosition(MeshEntity* self, int index, Matrix& out, lua_State* L);
void MeshEntity_GetGlobalHierarchyPositionVector(MeshEntity* self, int index, Vector& out, lua_State* L);
bool MeshEntity_MountEntityByName(MeshEntity* self, const char* boneName, Entity* child, const Matrix& offset);
bool MeshEntity_MountEntityByNameIdentity(MeshEntity* self, const char* boneName, Entity* child);
// An empty tag is not added.
void MeshEntity_AddAnimationTag(MeshEntity* self, const char* tag);
void MeshEntity_RemoveAnimationTag(MeshEntity* self, const char* tag);
// No physics bodies on this platform.
void MeshEntity_PausePhysXBodySimulation(MeshEntity* self, bool pause);
