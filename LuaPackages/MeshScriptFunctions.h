// Script forms of the mesh entity's operations: results written into the
// script's objects, numbers in place of booleans, bone indices checked
// against the hierarchy (outside it a Lua error), identity offsets.
#pragma once

#include <cstdint>

#include "Core/SafePointer.h"

struct lua_State;
struct Matrix;
struct Vector;
struct AnimationParams;
class Entity;
class MeshEntity;
class ProceduralTargetingAnimation;
class GameTimer;

// A weak handle on a procedural targeting animation, which its mesh's
// animation state deletes when it ends: reads null from then on.
class LuaProcTgtAnimPointer
{
public:
    LuaProcTgtAnimPointer() = default;
    explicit LuaProcTgtAnimPointer(ProceduralTargetingAnimation* animation);

    static LuaProcTgtAnimPointer* Instance(ProceduralTargetingAnimation* animation);
    static LuaProcTgtAnimPointer* Instance();

    ProceduralTargetingAnimation* Get() const;
    void Set(ProceduralTargetingAnimation* animation);
    bool IsNull() const { return Get() == nullptr; }
    void SetNull();

private:
    SafePointer<ProceduralTargetingAnimation> Pointer;
};

bool ProceduralTargetingAnimation_GetTargetPoint(ProceduralTargetingAnimation* self, Vector& out);
void ProceduralTargetingAnimation_SetTimer(ProceduralTargetingAnimation* self, const GameTimer* timer);
bool MeshEntity_MountEntityByIndexIdentity(MeshEntity* self, int boneIndex, Entity* child);
void MeshEntity_SetMountedEntityOffsetIdentity(MeshEntity* self, Entity* child);
Matrix MeshEntity_GetLocalHierarchyPosition(MeshEntity* self, int index, lua_State* L);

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
