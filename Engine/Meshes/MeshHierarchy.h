// MeshHierarchy: the skeleton of one level of detail of a mesh template: a
// flat list of transform nodes (parents first), some of them skinning bones,
// and the animation tree that splits the nodes into ranges on which
// animations are layered. Immutable shared data once loaded.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/Matrix.h"
#include "Core/NameString.h"

class TemplateBinaryReader;
class MeshDataWriter;

struct HierarchyNode
{
    NameString Name;
    uint8_t Parent = 255;     // 255: a root
    uint8_t BoneIndex = 255;  // 255: not a bone
    uint8_t Flags = 0;        // bit 0: the root-motion node
};

struct AnimationTreeNode
{
    NameString Name;
    int32_t FirstNode = 0;
    int32_t NodeCount = 0;
    int32_t Parent = -1;
    int32_t FirstChild = -1;
    int32_t NextSibling = -1;
};

class MeshHierarchy
{
public:
    enum : uint32_t
    {
        MAX_HIERARCHY_MATRICES_COUNT = 256,
    };

    MeshHierarchy() = default;
    ~MeshHierarchy();
    MeshHierarchy(const MeshHierarchy&) = delete;
    MeshHierarchy& operator=(const MeshHierarchy&) = delete;

    // Says "Mesh hierarchy of N nodes and B bones refused: ..." and returns
    // false (nothing changed) past 254 nodes or 127 bones.
    // Otherwise frees the previous nodes and matrices and makes room for the
    // new ones (none for 0 nodes), names empty, parents and bones 255.
    bool Allocate(uint32_t nodeCount, uint32_t boneCount);
    // The stored form of data version `version`. Every count, parent, bone
    // index and tree range is checked; a failure logs one error and leaves
    // the hierarchy empty (false).
    bool Load(TemplateBinaryReader& reader, uint32_t version);
    // The newest stored form (flags byte and tree included).
    void Save(MeshDataWriter& writer) const;

    // First node of that name (interned identity), -1 when none.
    int32_t FindNode(const NameString& name) const;
    int32_t FindTreeNode(const NameString& name) const;
    // The node's rest transform in model space: node × parent × grandparent …
    Matrix GetNodeModelMatrix(int32_t index) const;
    // Resets the list, then appends every non-empty node name in node order;
    // with `bonesOnly` nodes that are not bones are passed over.
    void CollectNodeNames(DynArray<NameString>& names, bool bonesOnly) const;
    // Discards the animation tree (trees come only from the template's data).
    void BuildAnimationTree();

    uint32_t GetNodeCount() const { return NodeCount; }
    uint32_t GetBoneCount() const { return BoneCount; }
    int32_t GetAnimationTreeSize() const { return AnimationTreeSize; }
    const HierarchyNode& GetNode(uint32_t index) const { return Nodes[index]; }
    HierarchyNode& GetNode(uint32_t index) { return Nodes[index]; }
    const Matrix& GetNodeMatrix(uint32_t index) const { return Matrices[index]; }
    Matrix& GetNodeMatrix(uint32_t index) { return Matrices[index]; }
    const Matrix& GetBoneOffsetMatrix(uint32_t index) const { return Matrices[NodeCount + index]; }
    Matrix& GetBoneOffsetMatrix(uint32_t index) { return Matrices[NodeCount + index]; }
    const AnimationTreeNode* GetAnimationTree() const { return AnimationTreeDefinition; }
    // Replaces the tree (takes ownership of `nodes`, allocated with new[]).
    void SetAnimationTree(AnimationTreeNode* nodes, int32_t size);

    bool Equals(const MeshHierarchy& other) const;

private:
    void Free();
    bool ReadNodes(TemplateBinaryReader& reader, uint32_t version, uint32_t nodeCount, uint32_t boneCount);
    bool ReadTree(TemplateBinaryReader& reader);
    bool TreeIsValid() const;

    uint32_t NodeCount = 0;
    uint32_t BoneCount = 0;
    Matrix* Matrices = nullptr;  // nodes, then bone offsets
    HierarchyNode* Nodes = nullptr;
    AnimationTreeNode* AnimationTreeDefinition = nullptr;
    int32_t AnimationTreeSize = 0;
};
