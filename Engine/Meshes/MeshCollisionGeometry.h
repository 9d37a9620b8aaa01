// MeshCollisionGeometry: the collision triangles of one level of detail of a
// mesh, as line-of-sight tests and the character controller's sweep read
// them: the draw calls (sub-meshes) of one shader preset over the rendering
// data's 16-bit index copy, and positions of three floats or four snorm16
// values decoded with the position box. The positions are the data's own
// CPU copy or a caller's array (a skinned copy) of the same vertex count.
// A view only: it owns nothing and lives no longer than the data.
#pragma once

#include <cstdint>

#include "Core/Vector.h"

class MeshTemplateDrawCallDefinition;
class MeshTemplateRenderingData;

class MeshCollisionGeometry
{
public:
    // vertexType 0 takes the data's own copy (its type and stride) and
    // ignores `vertices` and `stride`. False, and nothing to read, without
    // data, positions or indices, for a preset the data lacks, or for a
    // position format other than three floats (bit 0x1) or snorm16 (0x4).
    bool Init(const MeshTemplateRenderingData* data, int32_t presetIndex, uint32_t vertexType = 0,
              const uint8_t* vertices = nullptr, uint32_t stride = 0);

    uint32_t GetSubMeshCount() const { return SubMeshCount; }
    const MeshTemplateDrawCallDefinition& GetSubMesh(uint32_t index) const;
    // The triangles of the sub-mesh that lie inside the index list.
    uint32_t GetTriangleCount(const MeshTemplateDrawCallDefinition& subMesh) const;
    // Triangle `triangle` of the sub-mesh in local space (w = 1); false when
    // one of its indices names no vertex (caller-supplied data is not
    // trusted to match the indices).
    bool GetTriangle(const MeshTemplateDrawCallDefinition& subMesh, uint32_t triangle, Vector out[3]) const;
    // MESHVERTEX_FLOAT3 or MESHVERTEX_SHORT4N.
    uint32_t GetPositionFormat() const { return PositionFormat; }

private:
    Vector GetPosition(uint32_t index) const;

    const MeshTemplateRenderingData* Data = nullptr;
    const MeshTemplateDrawCallDefinition* SubMeshes = nullptr;
    uint32_t SubMeshCount = 0;
    const uint8_t* Vertices = nullptr;
    uint32_t Stride = 0;
    uint32_t VertexCount = 0;
    uint32_t PositionFormat = 0;
    const uint16_t* Indices = nullptr;
    uint32_t IndexCount = 0;
};
