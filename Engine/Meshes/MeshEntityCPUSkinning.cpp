/*
 * Answers segment queries against a mesh entity on the CPU, with its vertices posed by the bone
 * palette where the data carries influences. TestLineOfSight wraps TestCollision, which moves the
 * segment into local space and tests either a bounding box or the mesh's faces. For the faces,
 * GetCollisionVertices picks the vertex data, has SkinVertices pose it and keeps the result in the
 * hierarchy state while the animation buffer's generation stands. The results read in opposite
 * senses: TestCollision gives 0 for a hit and 1 for none, TestLineOfSight gives true for a clear
 * line.
 */
#include "Engine/Meshes/MeshEntityCPUSkinning.h"

#include <cstdint>
#include <cstring>

#include "Core/Memory.h"
#include "Engine/Framework/Profiler.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"
#include "Engine/Meshes/XSIFileAnimation.h"
#include "Engine/Renderer/AnimationBuffer.h"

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
    // Twelve floats per bone, so bone 2 starts at float 24. The fourth value of each row is the
    // translation and is scaled by p[3].
    const float* m = palette + size_t(bone) * 12;
    for (int r = 0; r < 3; ++r)
        out[r] += weight * (m[r * 4 + 0] * p[0] + m[r * 4 + 1] * p[1] + m[r * 4 + 2] * p[2] + m[r * 4 + 3] * p[3]);
}
}  // namespace

void SkinVertices(uint32_t vertexType, const uint8_t* vertices, uint32_t stride, uint32_t count, const float* palette,
                  uint32_t boneCount, const Vector& positionOffset, const Vector& positionScale, float* output)
{
    // Paired with the StopTimer at the end; an early return added between them would leave the
    // timer running.
    gProfiler.StartTimer(PROFILE_CPUSKINNING, PROFILERTHREAD_GAME);
    BR_ASSERT((vertexType & MESHVERTEX_INFLUENCES) && "vertexType&MESHVERTEX_INFLUENCES");
    const bool floats = (vertexType & 0x1) && !(vertexType & 0x4);
    const bool snorms = (vertexType & 0x4) && !(vertexType & 0x1);
    if (vertices && output && (floats || snorms))
    {
        // The influences follow the position directly: after three floats (12 bytes) or four
        // 16-bit values (8 bytes). They are four bone indices, then four weights.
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
                // Maps the decoded value back into the position box: offset 2, scale 4 and a
                // decoded -0.5 give 2 + 4 * -0.5 = 0. The w component goes the same way and ends
                // up scaling the bone translation.
                p[0] = positionOffset.x + positionScale.x * d.x;
                p[1] = positionOffset.y + positionScale.y * d.y;
                p[2] = positionOffset.z + positionScale.z * d.z;
                p[3] = positionOffset.w + positionScale.w * d.w;
            }
            const uint8_t* bones = vertex + influencesAt;
            const uint8_t* weights = bones + 4;
            float out[3] = {0.0f, 0.0f, 0.0f};
            AddInfluence(out, palette, boneCount, bones[0], weights[0] * WEIGHT_SCALE, p);
            // Weights 128, 127, 0, 0 apply two bones and sum to 255 / 255 = 1. The sum is not
            // normalised, so weights that add up to less than 255 pull the vertex towards the
            // local origin.
            for (int i = 1; i < 4 && weights[i]; ++i)
                AddInfluence(out, palette, boneCount, bones[i], weights[i] * WEIGHT_SCALE, p);
            std::memcpy(output + size_t(v) * 3, out, 12);
        }
    }
    gProfiler.StopTimer(PROFILE_CPUSKINNING, PROFILERTHREAD_GAME);
}

bool MeshEntity::GetCollisionVertices(uint32_t& outVertexType, const uint8_t*& outData, uint32_t& outStride)
{
    outVertexType = MESHVERTEX_FLOAT3;
    outData = nullptr;
    outStride = 0;
    uint32_t count = 0;
    const MeshTemplateRenderingData* data = GetCurrentRenderingData();
    if (data)
    {
        outData = data->CollisionVertexData;
        count = outData ? data->VertexCount : 0;
        outVertexType = data->CollisionVertexType;
        outStride = data->CollisionVertexStride;
    }
    MeshHierarchyState* state = HierarchyState;
    // Without a hierarchy or influences the template's data goes out as it is, in its own format
    // and stride.
    if (!state || !outData || !(outVertexType & MESHVERTEX_INFLUENCES))
        return outData != nullptr;
    // The skinned copy lives in the animation buffer, so the pointer counts only while the
    // buffer's generation matches the one stored with it.
    if (!state->SkinnedCollisionVertices || state->SkinnedCollisionGeneration != gAnimationBuffer.GetGeneration())
    {
        // Dropped before the attempt, so that a failure below leaves no stale pointer and the next
        // call tries again.
        state->SkinnedCollisionVertices = nullptr;
        void* space = nullptr;
        uint32_t generation = 0;
        // Computed in 64 bits because 357,913,942 vertices already need more than UINT32_MAX
        // bytes; the test below must precede the narrowing cast.
        const uint64_t bytes = uint64_t(count) * 12;
        // Without a pose, or without room in this frame's buffer, the rest
        // pose is what the face test sees.
        if (!state->GetBoneMatrices() || bytes > UINT32_MAX ||
            !gAnimationBuffer.Allocate(uint32_t(bytes), space, generation))
            return true;
        float* skinned = static_cast<float*>(space);
        SkinVertices(outVertexType, outData, outStride, count, state->GetBoneMatrices(), state->GetBoneCount(),
                     data->PositionBoxOffset, data->PositionBoxScale, skinned);
        state->SkinnedCollisionVertices = skinned;
        state->SkinnedCollisionGeneration = generation;
    }
    // Type and stride must change together with the pointer: the skinned copy is packed floats
    // without influences.
    outVertexType = MESHVERTEX_FLOAT3;
    outStride = 12;
    outData = reinterpret_cast<const uint8_t*>(state->SkinnedCollisionVertices);
    return true;
}

uint32_t MeshEntity::TestCollision(const Vector& start, const Vector& end, uint32_t flags, uint32_t mask,
                                   MeshCollisionHit& hit)
{
    const MeshTemplate* mesh = GetMeshTemplate();
    if (!mesh)
        return 1;
    // One bit shared by the caller's mask and LOSMask is enough to leave the mesh out.
    if ((mask & mesh->LOSMask) || ((flags & MESHCOLLISION_HONOUR_DISABLE) && (GetFlags() & ENTITYFLAG_DISABLE_LOS)))
        return 1;
    const bool exact = (flags & MESHCOLLISION_EXACT) && !(flags & MESHCOLLISION_PLAYER);
    const uint32_t type = (flags & MESHCOLLISION_PLAYER) ? mesh->PlayerCollisionType
                          : exact                        ? mesh->ExactLOSCollisionType
                                                         : mesh->RoughLOSCollisionType;
    if (type == 0)
        return 1;
    const Matrix& inverse = GetInversedGlobalLocationMatrix();
    const Matrix& world = GetGlobalLocationMatrix();
    Vector localStart = start, localEnd = end;
    // With w at 1 the inverse matrix's translation applies to both end points.
    localStart.w = localEnd.w = 1.0f;
    localStart.Transform(inverse);
    localEnd.Transform(inverse);

    // An exact query uses the box for type 1 alone; player and rough queries use it for every type
    // but 2. So type 3 means faces when exact and the box otherwise.
    const bool boxTest = exact ? type == 1 : type != 2;
    if (boxTest)
    {
        const BoundingBox4& box = (flags & MESHCOLLISION_ENTITY_BOX) ? GetLocalBoundingBox()
                                                                      : mesh->CollisionBoundingBoxNonSource;
        Vector entry;
        if (!box.CollidesWithSegment3DHit(localStart, localEnd, entry))
            return 1;
        entry.w = 1.0f;
        entry.Transform(world);
        hit.Point = entry;
        // For a box the direction is the unnormalised world-space segment; the face test below
        // stores a transformed normal in the same field.
        hit.Direction = end - start;
        hit.Hit = 1;
        hit.Ent = this;
        return 0;
    }

    uint32_t vertexType = 0, stride = 0;
    const uint8_t* vertices = nullptr;
    // An entity without a hierarchy passes type 0 and null vertices on to the template's test.
    if (HierarchyState && !GetCollisionVertices(vertexType, vertices, stride))
        vertexType = 0;
    MeshLineOfSightHit local;
    if (mesh->TestLineOfSight(localStart, localEnd, flags, &local, vertexType, vertices, stride,
                              int32_t(ShaderPresetIndex)))
        return 1;
    local.Position.Transform(world);
    local.Normal.Transform(world);
    hit.Point = local.Position;
    hit.Direction = local.Normal;
    hit.Hit = 1;
    hit.Ent = this;
    return 0;
}

bool MeshEntity::TestLineOfSight(const Vector& from, const Vector& to, uint32_t flags, Vector* hit, float* distance)
{
    (void)distance;
    MeshCollisionHit result;
    // Mask 0 shares no bit with LOSMask, so that filter cannot exclude the mesh here.
    if (TestCollision(from, to, flags, 0, result))
        return true;
    if (hit)
        *hit = result.Point;
    return false;
}
