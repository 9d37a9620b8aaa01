// Rendering data built in memory for collision tests: a float or snorm16
// collision copy, 16-bit indices and one shader preset whose draw calls
// cover given index ranges.
#pragma once

#include <cstring>
#include <utility>
#include <vector>

#include "Core/Memory.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"

namespace MeshCollisionFixtures
{
struct DrawCall
{
    uint32_t Start, Triangles, Flags;
};

// `vertexBytes` hold `vertexCount` vertices of `stride` bytes.
inline MeshTemplateRenderingData* MakeData(const std::vector<uint8_t>& vertexBytes, uint32_t vertexCount,
                                           uint32_t type, uint32_t stride, const std::vector<uint16_t>& indices,
                                           const std::vector<DrawCall>& calls)
{
    auto* d = new MeshTemplateRenderingData();
    d->VertexCount = vertexCount;
    d->CollisionVertexType = type;
    d->CollisionVertexStride = stride;
    d->CollisionVertexData = static_cast<uint8_t*>(CountedMalloc(vertexBytes.size()));
    std::memcpy(d->CollisionVertexData, vertexBytes.data(), vertexBytes.size());
    d->IndexBufferDesc.Size = uint32_t(indices.size() * 2);
    d->CollisionIndices = static_cast<uint16_t*>(CountedMalloc(indices.size() * 2));
    std::memcpy(d->CollisionIndices, indices.data(), indices.size() * 2);
    d->ShaderPresetDefinitions.Resize(1);
    d->ShaderPresetDefinitions[0].Name = NameString("Default");
    d->ShaderPresetDefinitions[0].DrawCallDefinitions.Resize(int(calls.size()));
    for (size_t i = 0; i < calls.size(); ++i)
    {
        MeshTemplateDrawCallDefinition& call = d->ShaderPresetDefinitions[0].DrawCallDefinitions[int(i)];
        call.StartIndex = calls[i].Start;
        call.PrimitiveCount = calls[i].Triangles;
        call.DrawCallFlags = calls[i].Flags;
    }
    return d;
}

inline MeshTemplateRenderingData* MakeFloatData(const std::vector<float>& xyz, const std::vector<uint16_t>& indices,
                                                const std::vector<DrawCall>& calls)
{
    std::vector<uint8_t> bytes(xyz.size() * 4);
    std::memcpy(bytes.data(), xyz.data(), bytes.size());
    return MakeData(bytes, uint32_t(xyz.size() / 3), MESHVERTEX_FLOAT3, 12, indices, calls);
}

// The corners of a triangle in the plane z = `z` that faces -z (its
// counter-clockwise side looks toward smaller z), covering x, y >= -1 and
// x + y <= 0 around (cx, cy).
inline void AddFacingTriangle(std::vector<float>& xyz, float cx, float cy, float z)
{
    const float corners[9] = {cx - 1, cy - 1, z, cx - 1, cy + 1, z, cx + 1, cy - 1, z};
    xyz.insert(xyz.end(), corners, corners + 9);
}
}  // namespace MeshCollisionFixtures
