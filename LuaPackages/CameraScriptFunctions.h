// Script forms of the camera controller's operations that need the Lua
// state: a subcontroller reaches scripts only under a class they know.
#pragma once

#include <cstdint>

#include "Engine/Framework/GameCameraController.h"
#include "Engine/Framework/QVBaseCameraSubcontroller.h"
#include "LuaPackages/BindingSupport.h"

// Creates and lists a subcontroller of the kind (none for an unknown kind).
// The result is null when the subcontroller's Lua class is not registered
// (the target-keeping kind): scripts get nil rather than an object posing
// as another class, and the controller keeps it until it goes away.
inline QVBaseCameraSubcontroller* GameCameraController_AddNewSubcontroller(GameCameraController* self, lua_State* L,
                                                                           int32_t kind)
{
    QVBaseCameraSubcontroller* created = self->AddNewSubcontroller(kind);
    if (!created || !BindingSupport::IsClassRegistered(L, created->GetLuaClassName()))
        return nullptr;
    return created;
}
