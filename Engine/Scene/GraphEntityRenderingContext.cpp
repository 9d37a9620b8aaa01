/*
 * Fills a graph's render context on the game thread: it takes over the built geometry, copies the
 * template's drawing settings and resolves its texture and shaders to device objects. Last of all
 * it posts a task that makes the pipeline states from these members on the render thread, so they
 * must be complete by then.
 */
#include "Engine/Scene/GraphEntityRenderingContext.h"

#include <utility>

#include "Engine/Framework/EngineConfig.h"
#include "Engine/Graphics/ResourceShader.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Scene/ResourceTexture.h"

GraphEntityRenderingContext::GraphEntityRenderingContext(uint32_t ownerIndex, const Entity* owner,
                                                         const EntityTemplate* entityTemplate, GraphGeometry& geometry)
    : EntityRenderingContext(ownerIndex, owner, entityTemplate, 0)
{
    const auto* graphTemplate = dynamic_cast<const GraphTemplate*>(entityTemplate);
    if (graphTemplate)
    {
        Geometry.StraightPieces = std::move(geometry.StraightPieces);
        Geometry.CurvePieces = std::move(geometry.CurvePieces);
        Geometry.Arrows = std::move(geometry.Arrows);
        Width = graphTemplate->Width;
        // A repeat length of 0 would make the coordinate infinite along the band.
        InverseMappingSize = graphTemplate->MappingSize != 0.0f ? 1.0f / graphTemplate->MappingSize : 1.0f;
        BlendMode = graphTemplate->BlendMode;
        // Stays null if the template has no texture resource.
        if (ResourceTexture* texture = graphTemplate->GetTextureResource())
            Texture = texture->GetTexture();
        for (uint32_t i = 0; i < GRAPHSHADER_COUNT; ++i)
        {
            ResourceShader* vertex = graphTemplate->GetVertexShader(i);
            ResourceShader* pixel = graphTemplate->GetPixelShader(i);
            ShaderObject* vertexShader = vertex ? vertex->GetVertexShader() : nullptr;
            ShaderObject* pixelShader = pixel ? pixel->GetPixelShader() : nullptr;
            // A pair is kept whole or not at all; CreatePipelineStates skips a variant whose
            // pointers are null.
            if (vertexShader && pixelShader)
                VertexShaders[i] = vertexShader, PixelShaders[i] = pixelShader;
        }
        const EngineConfig* config = GetEngineConfig();
        Drawn = config && config->RenderPathfinderDebug;
    }
    // Leaves the caller's lists empty in both cases, whether they were moved from or not taken.
    geometry.StraightPieces.Reset();
    geometry.CurvePieces.Reset();
    geometry.Arrows.Reset();
    // The task carries a bare pointer to this context, which must still exist when the task runs.
    if (gBrenilRenderer.IsThreadInterfaceInitialized())
        gBrenilRenderer.BeginCall(&GraphEntityRenderingContext::ExecuteTask, OPERATION_CREATE_PIPELINE_STATES, 8)
            .PutPointer(this);
}
