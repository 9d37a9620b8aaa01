// Small in-memory animation fixtures: hierarchies with their animation trees
// and constant-pose animation resources.
#pragma once

#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "Core/Matrix.h"
#include "Core/Quaternion.h"
#include "Engine/Meshes/MeshHierarchy.h"
#include "Engine/Meshes/ResourceAnimation.h"

namespace AnimationTestSupport
{
// Builds heap-allocated animation fixtures from short literal lists. MakeHierarchy turns node and
// tree lists into a MeshHierarchy, deriving the bone offsets from the rest pose. MakePoseAnimation
// turns curve names and quaternions into an animation with a single key per curve, packing
// components through Snorm, and Turn supplies such quaternions from an axis and an angle. Both
// builders return a raw pointer to a new object.
struct NodeSpec
{
    const char* Name;
    uint8_t Parent;
    uint8_t Bone;
    Vector Translation;
};

struct TreeSpec
{
    const char* Name;
    int32_t First, Count, Parent, FirstChild, NextSibling;
};

// Nodes with translations only; bone offsets are the inverse rest model
// matrices.
inline MeshHierarchy* MakeHierarchy(const std::vector<NodeSpec>& nodes, uint32_t boneCount,
                                    const std::vector<TreeSpec>& tree)
{
    auto* h = new MeshHierarchy();
    h->Allocate(uint32_t(nodes.size()), boneCount);
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        HierarchyNode& n = h->GetNode(uint32_t(i));
        n.Name = NameString(nodes[i].Name);
        n.Parent = nodes[i].Parent;
        n.BoneIndex = nodes[i].Bone;
        h->GetNodeMatrix(uint32_t(i)).LoadTranslation(nodes[i].Translation);
    }
    // This needs its own pass: a node's model matrix depends on its ancestors, so all local
    // matrices must be in place first. A Bone value of boneCount or more, such as 255, leaves the
    // node without an offset.
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].Bone < boneCount)
            h->GetBoneOffsetMatrix(nodes[i].Bone).InverseFrom(h->GetNodeModelMatrix(int32_t(i)));
    if (!tree.empty())
    {
        auto* t = new AnimationTreeNode[tree.size()];
        for (size_t i = 0; i < tree.size(); ++i)
        {
            t[i].Name = NameString(tree[i].Name);
            t[i].FirstNode = tree[i].First;
            t[i].NodeCount = tree[i].Count;
            t[i].Parent = tree[i].Parent;
            t[i].FirstChild = tree[i].FirstChild;
            t[i].NextSibling = tree[i].NextSibling;
        }
        h->SetAnimationTree(t, int32_t(tree.size()));
    }
    return h;
}

inline int16_t Snorm(float v)
{
    const float c = v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
    // The two halves scale differently because int16_t is not symmetric: -1 gives -32768 and 1
    // gives 32767, while 1 * 32768 would overflow. 0.5 gives 16383.5, which rounds to 16384.
    return int16_t(std::lround(c < 0 ? c * 32768.0f : c * 32767.0f));
}

// One constant rotation key per named curve (rotation box -1..1).
inline ResourceAnimation* MakePoseAnimation(const char* name,
                                            std::initializer_list<std::pair<const char*, Quaternion>> curves)
{
    auto* resource = new ResourceAnimation(name);
    XSIFileAnimation& a = resource->GetAnimationForUpdate();
    // Free comes before the new buffers are assigned, so it cannot release them.
    a.Free();
    a.CurveCount = uint32_t(curves.size());
    a.CurveBuffer = new AnimationCurveRecord[curves.size()];
    a.KeyCount = uint32_t(curves.size());
    a.KeyBuffer = new AnimationKey[curves.size()];
    uint32_t i = 0;
    for (const auto& c : curves)
    {
        a.CurveBuffer[i].Name = NameString(c.first);
        a.CurveBuffer[i].RotationKeyCount = 1;
        // Curve i owns exactly key i, so curve and key counts must stay equal.
        a.CurveBuffer[i].FirstKey = i;
        a.KeyBuffer[i] = AnimationKey{Snorm(c.second.x), Snorm(c.second.y), Snorm(c.second.z), -32768};
        ++i;
    }
    a.RotationBounds.Min = Vector(-1, -1, -1, 0);
    a.RotationBounds.Max = Vector(1, 1, 1, 1);
    a.PositionBounds.Min = Vector(-1, -1, -1, 0);
    a.PositionBounds.Max = Vector(1, 1, 1, 1);
    // This box is centred on 1, the position box on 0.
    a.ScaleBounds.Min = Vector(0, 0, 0, 0);
    a.ScaleBounds.Max = Vector(2, 2, 2, 1);
    return resource;
}

inline Quaternion Turn(const Vector& axis, float degrees)
{
    Quaternion q;
    q.SetAxisAlpha(axis, degrees);
    return q;
}
}  // namespace AnimationTestSupport
