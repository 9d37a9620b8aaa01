// GraphEntityRenderingContext: the render-thread twin of a graph entity. It
// takes the display the graph built on the game thread (straight pieces,
// curve pieces and arrows in the graph's space) with the template's band
// width, texture repeat and blend mode. Nothing draws the prepared pieces
// yet: the context's draw does nothing.
#pragma once

#include <cstdint>

#include "Engine/Scene/EntityRenderingContext.h"
#include "Engine/Scene/FlagEntity.h"

class GraphEntityRenderingContext : public EntityRenderingContext
{
public:
    // Game thread. With a GraphTemplate, keeps the geometry (emptying
    // `geometry`), its width, 1 / "Mappnig size" and blend mode; otherwise
    // drops the geometry and keeps width 1, mapping 1 and blend 0.
    GraphEntityRenderingContext(uint32_t ownerIndex, const Entity* owner, const EntityTemplate* entityTemplate,
                                GraphGeometry& geometry);

    const GraphGeometry& GetGeometry() const { return Geometry; }
    float GetWidth() const { return Width; }
    float GetInverseMappingSize() const { return InverseMappingSize; }
    uint32_t GetBlendMode() const { return BlendMode; }

private:
    GraphGeometry Geometry;
    float Width = 1.0f;
    float InverseMappingSize = 1.0f;
    uint32_t BlendMode = 0;
};
