// MobileFakeShadow (gMobileFakeShadow): on mobile devices characters get
// textured quads lying on the ground under their body and up to two head
// bones instead of a shadow map, shifted away from the sun and faded by the
// scene's shadow strengths. Mesh rendering contexts append their quads while
// the scene is drawn; the renderer draws and empties both buffers once per
// frame after the opaque technique. Render thread only.
#pragma once

#include <cstdint>

#include "Core/Matrix.h"
#include "Core/Vector.h"

struct MeshFakeShadowDefinition;
class DeviceVertexDeclaration;
class DevicePipelineState;

// One vertex: position and (u, v, opacity).
struct FakeShadowVertex
{
    float X, Y, Z;
    float U, V, Opacity;
};
static_assert(sizeof(FakeShadowVertex) == 24, "24-byte vertices");

class MobileFakeShadow
{
public:
    static const uint32_t QUAD_CAPACITY = 128;

    MobileFakeShadow() = default;
    ~MobileFakeShadow();
    MobileFakeShadow(const MobileFakeShadow&) = delete;
    MobileFakeShadow& operator=(const MobileFakeShadow&) = delete;

    // With the renderer's predefined shapes: the declaration, both arrays and,
    // when the shaders exist, the three pipeline states.
    void Init();
    void Release();

    // Appends the body quad and, with bone matrices (three rows of four floats
    // each), the head quads of one character, lit by the sun of the scene
    // parameter set in force. Quads beyond the capacity are dropped.
    void Render(const Matrix& objectMatrix, const Matrix& lightMatrix, const float* boneMatrices, uint32_t boneCount,
                const MeshFakeShadowDefinition& definition, float factor);
    // The same with the sun given: its direction and the two strengths.
    void RenderWithLight(const Matrix& objectMatrix, const Matrix& lightMatrix, const float* boneMatrices,
                         uint32_t boneCount, const MeshFakeShadowDefinition& definition, float factor,
                         const Vector& sunDirection, float shadowStrength, float fakeShadowStrength);
    // Draws both buffers into the bound target (pipeline A, the standard
    // fake-shadow texture, depth test without writes), then empties them.
    void DrawQuads();

    const FakeShadowVertex* GetVertices(uint32_t buffer) const { return buffer ? _VertexData2 : _VertexData; }

    uint32_t QuadCounts[2] = {0, 0};
    uint32_t Capacity = 0;
    FakeShadowVertex* _VertexData = nullptr;
    FakeShadowVertex* _VertexData2 = nullptr;
    DeviceVertexDeclaration* _FakeShadowVertexDeclaration = nullptr;
    DevicePipelineState* FakeShadowPipelineA = nullptr;
    DevicePipelineState* FakeShadowPipelineB = nullptr;
    DevicePipelineState* LightmapCompositionPipeline = nullptr;

private:
    // Writes one quad of four corners and its mapping rectangle.
    void WriteQuad(uint32_t buffer, const Vector corners[4], const Vector& mapping, float opacity);
};

extern MobileFakeShadow gMobileFakeShadow;
