// UIRenderGathering: batches of up to 64 UI quads that share one state (blend
// mode, UI shader kind, two textures with their sampler flags), each drawn
// with one indexed draw from memory through the device's shared quad index
// buffer. Four process-wide batches, the gathering channels, let UI elements
// draw in separate layers. The module also owns the UI vertex declaration and
// the table of UI pipeline states. Render thread only.
#pragma once

#include <cstdint>

#include "Core/Matrix.h"
#include "Core/Vector.h"

class DevicePipelineState;
class DeviceTexture;
class DeviceVertexDeclaration;

// One UI vertex (36 bytes): colour, position, texture coordinate.
struct UIVertex
{
    float Color[4];
    float Position[3];
    float UV[2];
};
static_assert(sizeof(UIVertex) == 36, "UI vertex layout");

// UI shader kinds, the columns of the pipeline-state table.
enum : uint32_t
{
    UIPIPELINESTATE_NOTEXSHADER = 0,
    UIPIPELINESTATE_TEXSHADER = 1,
    UIPIPELINESTATE_VIDEOSHADER = 2,
    UIPIPELINESTATE_BLURSHADER = 3,
    UIPIPELINESTATE_BLURSATURATIONSHADER = 4,
    UIPIPELINESTATE_STENCILSHADER = 5,
    UIPIPELINESTATE_SHADERCOUNT = 6,
};

class UIRenderGathering
{
public:
    static const uint32_t MAX_QUADS = 64;
    static const uint32_t MAX_VERTICES = MAX_QUADS * 4;

    // The declaration of UIVertex; created once per device.
    static void CreateVertexDeclaration();
    // The scissor stack's depth-stencil states, then the 10 x 6 pipeline
    // states (the stencil kind only for blend mode 0). Entries whose shaders
    // are not loaded yet are made on first use.
    static void CreateDeviceStates();
    // Resets the scissor stack and releases the declaration and every state.
    static void ReleaseDeviceStates();
    // The table entry for a blend mode below 10 and a shader kind below 6
    // (null when the shaders are missing).
    static DevicePipelineState* SetBlendAndShader(uint32_t blendMode, uint32_t shader);
    static DeviceVertexDeclaration* GetVertexDeclaration();

    // Flushes first when any of the six values differs from the batch's.
    // Only kinds 0, 1 and 5 are batched.
    void SetState(uint32_t blendMode, uint32_t shader, DeviceTexture* texture0, uint32_t samplerFlags0,
                  DeviceTexture* texture1, uint32_t samplerFlags1);
    // One quad: the unit square through `matrix`, texture coordinates
    // origin + corner * size; `reverse` emits the corners from (0, 1) so
    // that a mirrored quad keeps its winding. Flushes at 64 quads.
    void AddQuad(const Matrix& matrix, const Vector& color, bool reverse, const Vector& size, const Vector& origin);
    void AddQuadFourColours(const Matrix& matrix, const Vector colors[4], bool reverse, const Vector& size,
                            const Vector& origin);
    // Whole quads already in vertex form (count a multiple of 4, at most
    // 256); positions go through `matrix`.
    void AddVertices(const Matrix& matrix, const UIVertex* vertices, uint32_t count);
    // Fills one quad in the caller's memory without batching.
    static void BuildQuad(UIVertex out[4], const Matrix& matrix, const Vector& color, bool reverse, const Vector& size,
                          const Vector& origin);
    // Draws the batched quads, if any, and empties the batch.
    void Flush();
    // The four channels in order 0 to 3.
    static void FlushAll();

    uint32_t GetQuadCount() const { return _QuadCount; }
    uint32_t GetBlendMode() const { return BlendMode; }
    uint32_t GetShader() const { return Shader; }
    const UIVertex* GetVertices() const { return _Vertices; }
    // Back to the start state: no quads, blend mode and kind 0xFFFFFFFF, no
    // textures (tests and device resets).
    void Reset();

private:
    static void FillQuadCorners(UIVertex* out, const Matrix& matrix, bool reverse, const Vector& size,
                                const Vector& origin);

    UIVertex _Vertices[MAX_VERTICES];
    uint32_t _QuadCount = 0;
    uint32_t BlendMode = 0xFFFFFFFFu;
    uint32_t Shader = 0xFFFFFFFFu;
    DeviceTexture* Texture0 = nullptr;
    DeviceTexture* Texture1 = nullptr;
    uint32_t SamplerFlags0 = 0;
    uint32_t SamplerFlags1 = 0;
};

static const uint32_t UIRENDERGATHERING_CHANNELS = 4;
extern UIRenderGathering gUIRenderGatheringChannels[UIRENDERGATHERING_CHANNELS];
