/*
 * Adapts mesh entity and targeting animation operations to what scripts pass and receive. The
 * hierarchy readers run CheckBoneIndex before they ask the mesh for a matrix or vector, so a bad
 * index ends in a Lua error instead of a read; the mounting functions make no such test and hand
 * names and indices straight on. LuaProcTgtAnimPointer wraps a SafePointer, and its Instance
 * functions allocate the wrapper, not the animation.
 */
#include "LuaPackages/MeshScriptFunctions.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "Core/Matrix.h"
#include "Core/NameString.h"
#include "Engine/Meshes/AnimationParams.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Meshes/MeshHierarchy.h"
#include "Engine/Meshes/ProceduralTargetingAnimation.h"

namespace
{
// A bone index outside the current hierarchy raises; without a hierarchy the
// operations answer their identity forms and any index passes.
void CheckBoneIndex(MeshEntity* self, int index, lua_State* L)
{
    const MeshHierarchy* hierarchy = self->GetCurrentHierarchy();
    // The cast to int keeps the comparison signed. With 20 nodes, 0 to 19 pass and 20 raises "out
    // of range 0..19". luaL_error does not return, so the caller's read never runs after a failed
    // test.
    if (hierarchy && (index < 0 || index >= static_cast<int>(hierarchy->GetNodeCount())))
        luaL_error(L, "bone index %d out of range 0..%d", index, static_cast<int>(hierarchy->GetNodeCount()) - 1);
}
}  // namespace

int MeshEntity_StartAnimation(MeshEntity* self, const char* nodeName, const char* animationName,
                              const AnimationParams* params)
{
    // Lua treats the number 0 as true, so a script has to compare this result with 0 or 1 rather
    // than test it directly.
    return self->StartAnimation(nodeName, animationName, params) ? 1 : 0;
}

void MeshEntity_GetGlobalHierarchyPosition(MeshEntity* self, int index, Matrix& out, lua_State* L)
{
    CheckBoneIndex(self, index, L);
    out = self->GetGlobalHierarchyPosition(index);
}

void MeshEntity_GetTemplateHierarchyPosition(MeshEntity* self, int index, Matrix& out, lua_State* L)
{
    CheckBoneIndex(self, index, L);
    out = self->GetTemplateHierarchyPosition(index);
}

void MeshEntity_GetGlobalHierarchyPositionVector(MeshEntity* self, int index, Vector& out, lua_State* L)
{
    CheckBoneIndex(self, index, L);
    out = self->GetGlobalHierarchyPositionVector(index);
}

bool MeshEntity_MountEntityByName(MeshEntity* self, const char* boneName, Entity* child, const Matrix& offset)
{
    return self->MountEntityByName(boneName, child, offset, 0);
}

bool MeshEntity_MountEntityByNameIdentity(MeshEntity* self, const char* boneName, Entity* child)
{
    return self->MountEntityByName(boneName, child, Matrix::ONE, 0);
}

void MeshEntity_AddAnimationTag(MeshEntity* self, const char* tag)
{
    // Null and empty tags are both dropped before a NameString is built from them; the removal
    // below applies the same test.
    if (tag && *tag)
        self->AddAnimationTag(NameString(tag));
}

void MeshEntity_RemoveAnimationTag(MeshEntity* self, const char* tag)
{
    if (tag && *tag)
        self->RemoveAnimationTag(NameString(tag));
}

// Neither argument is read, so scripts may keep calling this with no effect.
void MeshEntity_PausePhysXBodySimulation(MeshEntity*, bool) {}

LuaProcTgtAnimPointer::LuaProcTgtAnimPointer(ProceduralTargetingAnimation* animation) : Pointer(animation) {}

LuaProcTgtAnimPointer* LuaProcTgtAnimPointer::Instance(ProceduralTargetingAnimation* animation)
{
    // Each call allocates a new holder that the caller must delete; deleting it leaves the
    // animation itself alone.
    return new LuaProcTgtAnimPointer(animation);
}

LuaProcTgtAnimPointer* LuaProcTgtAnimPointer::Instance() { return new LuaProcTgtAnimPointer(); }

ProceduralTargetingAnimation* LuaProcTgtAnimPointer::Get() const { return Pointer.Get(); }

void LuaProcTgtAnimPointer::Set(ProceduralTargetingAnimation* animation) { Pointer = animation; }

void LuaProcTgtAnimPointer::SetNull() { Pointer.Reset(); }

bool ProceduralTargetingAnimation_GetTargetPoint(ProceduralTargetingAnimation* self, Vector& out)
{
    return self->GetTargetPoint(&out);
}

void ProceduralTargetingAnimation_SetTimer(ProceduralTargetingAnimation* self, const GameTimer* timer)
{
    self->SetTimer(timer);
}

bool MeshEntity_MountEntityByIndexIdentity(MeshEntity* self, int boneIndex, Entity* child)
{
    return self->MountEntityByIndex(boneIndex, child, Matrix::ONE);
}

void MeshEntity_SetMountedEntityOffsetIdentity(MeshEntity* self, Entity* child)
{
    self->SetMountedEntityOffset(child, Matrix::ONE);
}

Matrix MeshEntity_GetLocalHierarchyPosition(MeshEntity* self, int index, lua_State* L)
{
    CheckBoneIndex(self, index, L);
    return self->GetLocalHierarchyPosition(index);
}
