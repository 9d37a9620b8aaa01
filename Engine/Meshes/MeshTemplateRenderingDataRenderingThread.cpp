// The render-thread half of mesh rendering data: pipeline states and the
// release of device objects.
#include "Core/CoreConfig.h"
#include "Core/CoreInit.h"
#include "Core/Memory.h"
#include "Engine/Graphics/ResourceShader.h"
#include "Engine/Graphics/ShaderManager.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"
#include "Engine/Renderer/BrenilRenderer.h"

namespace
{
// Returns null when a shader resource, or the shader it should hold, is absent, so the caller's
// slot stays empty. Otherwise the state never blends and has depth-stencil. With colour false all
// four channel writes are off, as for the shadow states; with colour true all four are on.
DevicePipelineState* MakeState(RenderingDeviceBase* device, ResourceShader* vertex, ResourceShader* pixel,
                               const VertexDeclarationDesc& declaration, const char* structureId, bool colour)
{
    if (!vertex || !pixel || !vertex->GetVertexShader() || !pixel->GetPixelShader())
        return nullptr;
    PipelineStateDesc desc;
    desc.VertexShader = vertex->GetVertexShader();
    desc.PixelShader = pixel->GetPixelShader();
    desc.BlendMode = BLEND_NONE;
    desc.HasDepthStencil = 1;
    desc.WritesR = desc.WritesG = desc.WritesB = desc.WritesA = colour ? 1 : 0;
    return device->GetPipelineState(desc, declaration, NameString(structureId));
}

// Gives a reference into the shader manager's table, not a copy. The index is not checked, so pass
// only STANDARDSHADER_ constants.
const ShaderDefinition& Standard(uint32_t index) { return gShaderManager.StandardShaderDefinitions[index]; }
}  // namespace

// Called by the mesh's CreatePipelineStates for each of its draw calls. A slot must be null before
// it is filled, because overwriting it would lose the state held there.
void MeshTemplateDrawCallDefinition::CreatePipelineStates(const VertexDeclarationDesc& declaration, bool skinnedMesh)
{
    RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
    if (!device)
        return;
    // Without both shaders no standard state is made, but the shadow states below still are, since
    // they take the simple standard shader instead.
    if (VertexShaderResource && PixelShaderResource && VertexShaderResource->GetVertexShader() &&
        PixelShaderResource->GetPixelShader())
    {
        PipelineStateDesc desc;
        desc.VertexShader = VertexShaderResource->GetVertexShader();
        desc.PixelShader = PixelShaderResource->GetPixelShader();
        desc.BlendMode = BlendMode;
        desc.HasDepthStencil = 1;
        desc.WritesR = desc.WritesG = desc.WritesB = 1;
        desc.WritesA = GetTransparencyClass() != 0 ? 1 : 0;
        // A draw call that writes alpha must not blend. GetTransparencyClass decides the first and
        // BlendMode the second, so the two settings have to agree.
        BR_ASSERT(!desc.WritesA || desc.BlendMode == BLEND_NONE);
        BR_ASSERT(!StandardPipelineState[0][1]);
        StandardPipelineState[0][1] = device->GetPipelineState(desc, declaration, NameString("MobileMesh"));
        // The first index is 0 for the plain vertex shader and 1 for the skinned one. Only the
        // vertex shader in desc changes, so both states share pixel shader, blend mode and channel
        // writes.
        if (SkinnedVertexShaderResource && SkinnedVertexShaderResource->GetVertexShader())
        {
            desc.VertexShader = SkinnedVertexShaderResource->GetVertexShader();
            BR_ASSERT(!StandardPipelineState[1][1]);
            StandardPipelineState[1][1] = device->GetPipelineState(desc, declaration, NameString("MobileMesh"));
        }
    }
    const ShaderDefinition& simple = Standard(STANDARDSHADER_SIMPLE);
    BR_ASSERT(!ShadowPipelineState[0]);
    ShadowPipelineState[0] = MakeState(device, simple.vsRes, simple.psRes, declaration, "Simple", false);
    if (skinnedMesh && BoneIndex == 255)
    {
        BR_ASSERT(!ShadowPipelineState[1]);
        ShadowPipelineState[1] = MakeState(device, simple.vsRes, simple.psRes, declaration, "Simple", false);
    }
}

// Covers the pipeline states and texture interfaces of one draw call and leaves its shader
// resources alone. The loops bind references, so SafeRelease is given the stored pointer itself
// and not a loop copy.
void MeshTemplateDrawCallDefinition::ReleaseDeviceObjects()
{
    for (DevicePipelineState*& state : ShadowPipelineState)
        BrenilRenderer::SafeRelease(state);
    for (auto& row : StandardPipelineState)
        for (DevicePipelineState*& state : row)
            BrenilRenderer::SafeRelease(state);
    for (MeshTemplateTextureValue& value : TextureValues)
        BrenilRenderer::SafeRelease(value._TextureInterface);
}

void MeshTemplateRenderingData::CreatePipelineStates()
{
    RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
    if (!device || !VertexDeclaration || PrimaryDeclaration.Strides[0] == 0)
        return;
    CoreConfig* config = GetCoreConfig();
    // A missing config counts as a non-standalone build. In a standalone build the wireframe,
    // collision, lightmap and outline slots are not filled here.
    if (!(config && config->IsStandaloneBuild()))
    {
        const VertexDeclarationDesc& decl = PrimaryDeclaration;
        BR_ASSERT(!WireframePipelineState[0] && !WireframePipelineState[1]);
        WireframePipelineState[0] = MakeState(device, Standard(STANDARDSHADER_WIREFRAME).vsRes,
                                              Standard(STANDARDSHADER_WIREFRAME).psRes, decl, "MeshWireframe", true);
        // Skinning changes only the vertex stage, so this pairs the skinning vertex shader with
        // the plain wireframe pixel shader. The outline states below do the same with theirs.
        WireframePipelineState[1] = MakeState(device, Standard(STANDARDSHADER_WIREFRAME_SKINNING).vsRes,
                                              Standard(STANDARDSHADER_WIREFRAME).psRes, decl, "MeshWireframe", true);
        BR_ASSERT(!CollisionVisPipelineState);
        CollisionVisPipelineState = MakeState(device, Standard(STANDARDSHADER_COLLISION_VIS).vsRes,
                                              Standard(STANDARDSHADER_COLLISION_VIS).psRes, decl, "CollisionVis", true);
        // The row picks plain or terrain, the column unskinned or skinned. So lightmap[1][0] is
        // the terrain shader without skinning, and its state lands in LightmapPipelineState[1][0].
        const uint32_t lightmap[2][2] = {{STANDARDSHADER_LIGHTMAP_VIEW, STANDARDSHADER_LIGHTMAP_VIEW_SKINNING},
                                         {STANDARDSHADER_LIGHTMAP_VIEW_TERRAIN,
                                          STANDARDSHADER_LIGHTMAP_VIEW_TERRAIN_SKINNING}};
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
            {
                BR_ASSERT(!LightmapPipelineState[i][j]);
                LightmapPipelineState[i][j] = MakeState(device, Standard(lightmap[i][j]).vsRes,
                                                        Standard(lightmap[i][j]).psRes, decl, "MobileMesh", true);
            }
        const uint32_t outline[2] = {STANDARDSHADER_OUTLINES, STANDARDSHADER_OUTLINES_SKINNING};
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 4; ++j)
            {
                BR_ASSERT(!OutlinePipelineState[i][j]);
                OutlinePipelineState[i][j] = MakeState(device, Standard(outline[i]).vsRes,
                                                       Standard(STANDARDSHADER_OUTLINES).psRes, decl, "MeshOutlines", true);
            }
    }
    for (ShaderPresetDefinition& preset : ShaderPresetDefinitions)
        for (MeshTemplateDrawCallDefinition& call : preset.DrawCallDefinitions)
            call.CreatePipelineStates(PrimaryDeclaration, BoneCount != 0);
}

// Last step in the life of a mesh that the render thread controls. The draw calls are released
// while the preset array still exists, and the object goes last. It must have been made with new,
// and no member may be touched after the delete.
void MeshTemplateRenderingData::DeleteRendererObject()
{
    BR_ASSERT(ControlledByBRThread);
    for (DevicePipelineState*& state : WireframePipelineState)
        BrenilRenderer::SafeRelease(state);
    for (auto& row : OutlinePipelineState)
        for (DevicePipelineState*& state : row)
            BrenilRenderer::SafeRelease(state);
    for (auto& row : LightmapPipelineState)
        for (DevicePipelineState*& state : row)
            BrenilRenderer::SafeRelease(state);
    BrenilRenderer::SafeRelease(CollisionVisPipelineState);
    BrenilRenderer::SafeRelease(VertexDeclaration);
    BrenilRenderer::SafeRelease(InstancingVertexDeclaration);
    BrenilRenderer::SafeRelease(PrimaryVertexBuffer);
    BrenilRenderer::SafeRelease(PrimaryIndexBuffer);
    BrenilRenderer::SafeRelease(EdgeIndexBuffer);
    FreeCPUCopies();
    for (ShaderPresetDefinition& preset : ShaderPresetDefinitions)
        for (MeshTemplateDrawCallDefinition& call : preset.DrawCallDefinitions)
            call.ReleaseDeviceObjects();
    delete this;
}
