#include "Engine/Meshes/MeshEntityCPUSkinning.h"

#include <cstring>

#include "Core/Memory.h"
#include "Engine/Framework/Profiler.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"
#include "Engine/Meshes/XSIFileAnimation.h"

namespace
{
constexpr float WEIGHT_SCALE = 0.003921569f;  // 1/255

// out += weight × (palette matrix `bone` · p); the identity for a bone the
// palette lacks, so that bad vertex data never reads past it.
inline void AddInfluence(float out[3], const float* palette, uint32_t boneCount, uint8_t bone, float weight,
                         const float p[4])
{
    if (bone >= boneCount)
    {
        for (int r = 0; r < 3; ++r)
            out[r] += weight * p[r];
        return;
    }
    const float* m = palette + size_t(bone) * 12;
    for (int r = 0; r < 3; ++r)
        out[r] += weight * (m[r * 4 + 0] * p[0] + m[r * 4 + 1] * p[1] + m[r * 4 + 2] * p[2] + m[r * 4 + 3] * p[3]);
}
}  // namespace

void SkinVertices(uint32_t vertexType, const uint8_t* vertices, uint32_t stride, uint32_t count, const float* palette,
                  uint32_t boneCount, const Vector& positionOffset, const Vector& positionScale, float* output)
{
    gProfiler.StartTimer(PROFILE_CPUSKINNING, PROFILERTHREAD_GAME);
    BR_ASSERT((vertexType & MESHVERTEX_INFLUENCES) && "vertexType&MESHVERTEX_INFLUENCES");
    const bool floats = (vertexType & 0x1) && !(vertexType & 0x4);
    const bool snorms = (vertexType & 0x4) && !(vertexType & 0x1);
    if (vertices && output && (floats || snorms))
    {
        const size_t influencesAt = floats ? 12 : 8;
        for (uint32_t v = 0; v < count; ++v)
        {
            const uint8_t* vertex = vertices + size_t(v) * stride;
            float p[4];
            if (floats)
            {
                std::memcpy(p, vertex, 12);
                p[3] = 1.0f;
            }
            else
            {
                int16_t q[4];
                std::memcpy(q, vertex, 8);
                const Vector d = DecodeSnorm16Vector(q);
                p[0] = positionOffset.x + positionScale.x * d.x;
                p[1] = positionOffset.y + positionScale.y * d.y;
                p[2] = positionOffset.z + positionScale.z * d.z;
                p[3] = positionOffset.w + positionScale.w * d.w;
            }
            const uint8_t* bones = vertex + influencesAt;
            const uint8_t* weights = bones + 4;
            float out[3] = {0.0f, 0.0f, 0.0f};
            AddInfluence(out, palette, boneCount, bones[0], weights[0] * WEIGHT_SCALE, p);
            for (int i = 1; i < 4 && weights[i]; ++i)
                AddInfluence(out, palette, boneCount, bones[i], weights[i] * WEIGHT_SCALE, p);
            std::memcpy(output + size_t(v) * 3, out, 12);
        }
    }
    gProfiler.StopTimer(PROFILE_CPUSKINNING, PROFILERTHREAD_GAME);
}
