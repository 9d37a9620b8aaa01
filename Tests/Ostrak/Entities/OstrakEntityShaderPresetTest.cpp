/*
 * Builds a small entity tree on the stack and checks that setting a shader preset by name on the
 * root reaches both meshes, including one below a non-mesh entity. The two meshes share one
 * template whose preset list gives each name its index, so both the name and the index can be
 * compared. A null root must be accepted without effect.
 */
#include <gtest/gtest.h>

#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Ostrak/Entities/OstrakEntityShaderPreset.h"
#include "Ostrak/Entities/OstrakGameEntity.h"

TEST(OstrakEntityShaderPresetTest, EveryMeshOfTheTreeSelectsThePresetAndOthersAreWalkedThrough)
{
    MeshTemplate t;
    t.Type = ENTITY_MESH;
    auto* data = new MeshTemplateRenderingData();
    data->ShaderPresetDefinitions.Resize(3);
    const char* names[] = {"Default", "Ghost", "GhostDisabled"};
    // A preset's index is its position here: "Default" is 0 and "GhostDisabled" is 2, the numbers
    // expected below.
    for (int i = 0; i < 3; ++i)
        data->ShaderPresetDefinitions[i].Name = NameString(names[i]);
    t.SetLevel(0, data, nullptr);
    const uint32_t flags = ENTITYCREATION_NOGUIDGENERATION | ENTITYCREATION_DONOTCREATERENDERINGCONTEXT;

    // A character with a mesh child, below it a plain entity holding a
    // second mesh: the walk reaches meshes under entities of other kinds.
    OstrakGameEntity root;
    OstrakGameEntity middle;
    MeshEntity body;
    MeshEntity hat;
    body.SetTemplate(&t, flags);
    hat.SetTemplate(&t, flags);
    root.Entity::AddChild(&body);
    root.Entity::AddChild(&middle);
    middle.Entity::AddChild(&hat);

    SetShaderPresetRecursive(&root, "GhostDisabled");
    for (MeshEntity* mesh : {&body, &hat})
    {
        EXPECT_EQ(mesh->GetShaderPreset(), "GhostDisabled");
        EXPECT_EQ(mesh->GetShaderPresetIndex(), 2u);
    }
    SetShaderPresetRecursive(&root, "Default");
    EXPECT_EQ(hat.GetShaderPresetIndex(), 0u);
    SetShaderPresetRecursive(nullptr, "Ghost");

    // The entities are locals, so they are detached before their destructors run and no parent is
    // left pointing at a destroyed child.
    middle.Entity::RemoveChild(&hat);
    root.Entity::RemoveChild(&middle);
    root.Entity::RemoveChild(&body);
}
