/*
 * Applies one named shader preset to the mesh entities of a tree, parents before children.
 */
#include "Ostrak/Entities/OstrakEntityShaderPreset.h"

#include "Core/NameString.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Scene/Entity.h"

void SetShaderPresetRecursive(Entity* entity, const char* name)
{
    if (!entity)
        return;
    if (entity->IsMesh())
    {
        MeshEntity* mesh = static_cast<MeshEntity*>(entity);
        mesh->SetCustomTemporaryShaderPreset(name);
        mesh->SetShaderPreset(NameString(name), 0);
    }
    // Runs for entities that are not meshes too, so meshes below them are reached.
    for (int i = 0; i < entity->GetChildrenCount(); ++i)
        SetShaderPresetRecursive(entity->GetChild(i), name);
}
