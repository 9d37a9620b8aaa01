// GraphEntityRenderingContext: the render-thread twin of a graph entity. It
// takes the display the graph built on the game thread (straight pieces,
// curve pieces and arrows in the graph's space) with the template's band
// width, texture repeat, blend mode, texture and "Graph" shader pairs; its
// pipeline states are made on the render thread by a task its constructor
// posts. Graphs are a designer's aid: the band is drawn, in the template's
// wireframe colour, only while the engine's "Render pathfinder debug" was on
// when the context was made. GraphEntityRendering owns the vertex and index
// buffers all graphs share (render thread, made and released with the
// renderer's predefined shapes).
#pragma once

#include <cstdint>

#include "Engine/Scene/EntityRenderingContext.h"
#include "Engine/Scene/FlagEntity.h"

class DevicePipelineState;
class DeviceTexture;
class RenderingDeviceBase;
class ShaderObject;

class GraphEntityRenderingContext : public EntityRenderingContext
{
public:
    // The pipeline-state task's only operation.
    enum : uint32_t
    {
        OPERATION_CREATE_PIPELINE_STATES = 0,
    };

    // Game thread. With a GraphTemplate, keeps the geometry (emptying
    // `geometry`), its width, 1 / "Mappnig size", blend mode, texture and the
    // shader pairs whose halves both loaded; otherwise drops the geometry and
    // keeps width 1, mapping 1, blend 0 and nothing to draw with. Then posts
    // the pipeline-state task (when a render thread runs).
    GraphEntityRenderingContext(uint32_t ownerIndex, const Entity* owner, const EntityTemplate* entityTemplate,
                                GraphGeometry& geometry);
    // Render thread: releases the pipeline states.
    ~GraphEntityRenderingContext() override;

    const GraphGeometry& GetGeometry() const { return Geometry; }
    float GetWidth() const { return Width; }
    float GetInverseMappingSize() const { return InverseMappingSize; }
    uint32_t GetBlendMode() const { return BlendMode; }
    bool IsDrawn() const { return Drawn; }

    // Render thread: the straight and curve states with the template's blend
    // mode, the arrow state without blending.
    void CreatePipelineStates(RenderingDeviceBase* device);
    bool HasPipelineState(uint32_t variant) const { return variant < GRAPHSHADER_COUNT && PipelineStates[variant]; }
    // Render thread: the batches of straight pieces, curve pieces and arrows
    // in the forward pass (nothing when not drawn).
    void GatherRenderTasks(const Matrix& world, const Vector& tint, uint32_t flags, uint32_t technique) override;
    // Render thread: the same batches placed by `world`, whatever the pass.
    void Draw(const Matrix& world);

private:
    static void ExecuteTask(BrenilRenderer* renderer, uint32_t operation, RenderTaskStream& stream);

    GraphGeometry Geometry;
    float Width = 1.0f;
    float InverseMappingSize = 1.0f;
    uint32_t BlendMode = 0;
    bool Drawn = false;
    DeviceTexture* Texture = nullptr;
    ShaderObject* VertexShaders[GRAPHSHADER_COUNT] = {};
    ShaderObject* PixelShaders[GRAPHSHADER_COUNT] = {};
    DevicePipelineState* PipelineStates[GRAPHSHADER_COUNT] = {};
};

// The buffers every graph draws from: a batch holds up to 8 straight pieces
// (quads), 4 curve pieces (strips of 8 point pairs) or 8 arrows (triangles),
// the vertex's third coordinate picking the piece.
namespace GraphEntityRendering
{
enum : uint32_t
{
    STRAIGHT_PIECES_PER_BATCH = 8,
    CURVE_PIECES_PER_BATCH = 4,
    ARROWS_PER_BATCH = 8,
    CURVE_STEPS = 7,
};
void CreateDeviceResources(RenderingDeviceBase* device);
void ReleaseDeviceResources();
bool HasDeviceResources();
}  // namespace GraphEntityRendering
