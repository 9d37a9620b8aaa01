#include "Engine/Scene/GraphEntityRenderingContext.h"

#include <utility>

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
    }
    geometry.StraightPieces.Reset();
    geometry.CurvePieces.Reset();
    geometry.Arrows.Reset();
}
