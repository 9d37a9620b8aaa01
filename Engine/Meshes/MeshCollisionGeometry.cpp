/*
 * Serves the triangles of one shader preset's draw calls to collision code, reading index and
 * vertex arrays it does not own. Init validates the inputs and stores the pointers; the other
 * methods rely on it having returned true. GetTriangle turns a draw call and a triangle number
 * into three indices, checks them, and lets GetPosition decode each vertex.
 */
#include "Engine/Meshes/MeshCollisionGeometry.h"

#include <cstring>

#include "Engine/Meshes/MeshTemplateRenderingData.h"

bool MeshCollisionGeometry::Init(const MeshTemplateRenderingData* data, int32_t presetIndex, uint32_t vertexType,
                                 const uint8_t* vertices, uint32_t stride)
{
    *this = MeshCollisionGeometry();
    if (!data)
        return false;
    if (vertexType == 0)
    {
        vertexType = data->CollisionVertexType;
        vertices = data->CollisionVertexData;
        stride = data->CollisionVertexStride;
    }
    const uint32_t format = vertexType & (MESHVERTEX_FLOAT3 | MESHVERTEX_SHORT4N);
    // The two format bits must not both be set: 0x1 | 0x4 gives 0x5, which equals neither constant
    // and is refused.
    if (!vertices || !data->CollisionIndices || presetIndex < 0 ||
        presetIndex >= data->ShaderPresetDefinitions.Size() ||
        (format != MESHVERTEX_FLOAT3 && format != MESHVERTEX_SHORT4N))
        return false;
    // A stride shorter than the position would read past the array's end.
    if (stride < (format == MESHVERTEX_FLOAT3 ? 12u : 8u))
        return false;
    const auto& calls = data->ShaderPresetDefinitions[presetIndex].DrawCallDefinitions;
    Data = data;
    SubMeshes = calls.Size() ? &calls[0] : nullptr;
    SubMeshCount = uint32_t(calls.Size());
    Vertices = vertices;
    Stride = stride;
    VertexCount = data->VertexCount;
    PositionFormat = format;
    Indices = data->CollisionIndices;
    // Size is in bytes and an index takes two, so 600 bytes hold 300 indices.
    IndexCount = data->IndexBufferDesc.Size / 2;
    return true;
}

const MeshTemplateDrawCallDefinition& MeshCollisionGeometry::GetSubMesh(uint32_t index) const
{
    return SubMeshes[index];
}

uint32_t MeshCollisionGeometry::GetTriangleCount(const MeshTemplateDrawCallDefinition& subMesh) const
{
    if (subMesh.StartIndex >= IndexCount)
        return 0;
    // The test above keeps this subtraction from wrapping. With 100 indices and a start of 90, 10
    // / 3 leaves 3 whole triangles even if PrimitiveCount is 5.
    const uint32_t available = (IndexCount - subMesh.StartIndex) / 3;
    return subMesh.PrimitiveCount < available ? subMesh.PrimitiveCount : available;
}

Vector MeshCollisionGeometry::GetPosition(uint32_t index) const
{
    const uint8_t* vertex = Vertices + size_t(index) * Stride;
    if (PositionFormat == MESHVERTEX_FLOAT3)
    {
        float p[3];
        std::memcpy(p, vertex, 12);
        return Vector(p[0], p[1], p[2], 1.0f);
    }
    int16_t q[4];
    std::memcpy(q, vertex, 8);
    Vector p = Data->DecodePosition(q);
    p.w = 1.0f;
    return p;
}

bool MeshCollisionGeometry::GetTriangle(const MeshTemplateDrawCallDefinition& subMesh, uint32_t triangle,
                                        Vector out[3]) const
{
    const size_t first = size_t(subMesh.StartIndex) + size_t(triangle) * 3;
    if (first + 3 > IndexCount)
        return false;
    for (int i = 0; i < 3; ++i)
    {
        const uint32_t index = Indices[first + i];
        if (index >= VertexCount)
            return false;
        // Corners before a bad index are already written, so `out` is meaningful only when true is
        // returned.
        out[i] = GetPosition(index);
    }
    return true;
}
