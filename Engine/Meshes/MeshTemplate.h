// MeshTemplate: the template of every mesh entity (ENTITY_MESH). Its mesh
// block (levels of detail with rendering data and bone hierarchies) follows
// the template's property block in its binary data.
#pragma once

#include "Core/NameString.h"
#include "Engine/Scene/EntityTemplate.h"

// The shader preset mesh entities fall back to; "Default" while the template
// directory is up, empty otherwise.
extern NameString DefaultShaderPresetName;

class MeshTemplate : public EntityTemplate
{
    RTTI_DECLARE_CLASS(MeshTemplate)

public:
    MeshTemplate() = default;

    const char* GetClassName() const override { return "MeshTemplate"; }
    bool IsMeshTemplate() const override { return true; }
    // A new MeshEntity.
    Entity* CreateEntity() override;
    const char* GetEntityClassName() const override { return "MeshEntity"; }
    // The base block; the mesh block is read by the mesh data reader.
    bool ReadBinaryData(TemplateBinaryReader& reader, uint32_t dataVersion) override;
    // The base load; the rendering data is prepared once it succeeded.
    bool LoadBinary() override;
};
