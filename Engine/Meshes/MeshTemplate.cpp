#include "Engine/Meshes/MeshTemplate.h"

#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Scene/EntityTemplateRegister.h"

NameString DefaultShaderPresetName;

namespace
{
[[maybe_unused]] const bool MeshTemplateTypeRegistered =
    (TemplateRegister::GetInstance().Register(ENTITY_MESH, ENTITY_NULL, "MeshTemplate"), true);
}  // namespace

RTTI_IMPLEMENT_CLASS(MeshTemplate, EntityTemplate, "Template of mesh entities")

void MeshTemplate::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

bool MeshTemplate::ReadBinaryData(TemplateBinaryReader& reader, uint32_t dataVersion)
{
    return EntityTemplate::ReadBinaryData(reader, dataVersion);
}

bool MeshTemplate::LoadBinary() { return EntityTemplate::LoadBinary(); }

Entity* MeshTemplate::CreateEntity() { return new MeshEntity(); }
