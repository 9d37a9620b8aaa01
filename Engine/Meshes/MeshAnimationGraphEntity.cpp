#include "Engine/Meshes/MeshAnimationGraphEntity.h"

#include "Core/GameConsole.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Scene/EntityTemplateRegister.h"

namespace
{
[[maybe_unused]] const bool AnimationGraphTypeRegistered =
    (TemplateRegister::GetInstance().Register(ENTITY_ANIMATIONGRAPH, ENTITY_NULL, "MeshAnimationGraphTemplate"), true);
}  // namespace

RTTI_IMPLEMENT_CLASS(MeshAnimationGraphTemplate, EntityTemplate, "Template of mesh animation graphs")

void MeshAnimationGraphTemplate::RegisterProperties(RTTIPropertyManager*) {}

MeshAnimationGraphTemplate::MeshAnimationGraphTemplate() { Type = ENTITY_ANIMATIONGRAPH; }

Entity* MeshAnimationGraphTemplate::CreateEntity() { return new MeshAnimationGraphEntity(); }

RTTI_IMPLEMENT_CLASS(MeshAnimationGraphEntity, Entity, "Animation state graph driving a mesh")

void MeshAnimationGraphEntity::RegisterProperties(RTTIPropertyManager*) {}

void MeshAnimationGraphEntity::SetControlledMesh(MeshEntity* mesh, const char* nodeName)
{
    ControlledMesh = mesh;
    ControlledNode = NameString(nodeName ? nodeName : "root");
}

void MeshAnimationGraphEntity::StartAnimation(const char*, const char* stateName)
{
    // No states are defined yet: every state is unknown.
    GameConsole::PrintError(2, "Undefined animation state %s in entity %s", stateName ? stateName : "",
                            GetNameText() ? GetNameText() : "");
}
