/*
 * Stores a mesh skeleton as flat arrays plus a separate animation tree, reads both from binary
 * data, checks them and answers lookups. Load reads the counts, lets Allocate size the arrays,
 * then fills them through ReadNodes and ReadTree; a failure leaves the object empty. Matrices
 * holds the node matrices first and the bone matrices behind them, so NodeCount is also the offset
 * of the first bone matrix.
 */
#include "Engine/Meshes/MeshHierarchy.h"

#include <cstring>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Meshes/MeshDataStream.h"
#include "Engine/Scene/EntityTemplate.h"

MeshHierarchy::~MeshHierarchy()
{
    Free();
    BuildAnimationTree();
}

// Zeroing the counts makes loops see an empty skeleton, and repeated calls are harmless. The
// animation tree is not touched.
void MeshHierarchy::Free()
{
    delete[] Matrices;
    delete[] Nodes;
    Matrices = nullptr;
    Nodes = nullptr;
    NodeCount = 0;
    BoneCount = 0;
}

// The limit keeps 255 free as the mark for no parent: 254 nodes pass, with 253 as the highest
// index, and 255 nodes are refused. Bone indices end at 126 likewise.
bool MeshHierarchy::Allocate(uint32_t size, uint32_t boneCount)
{
    // The counts come from a mesh file: outside data, said in a line.
    if (!(size < MeshHierarchy::MAX_HIERARCHY_MATRICES_COUNT - 1 && boneCount < 128))
    {
        GameConsole::PrintError(0, "Mesh hierarchy of %u nodes and %u bones refused: at most %u nodes and 127 bones",
                                size, boneCount, unsigned(MeshHierarchy::MAX_HIERARCHY_MATRICES_COUNT - 2));
        return false;
    }
    Free();
    // BoneCount stays 0 here even when boneCount is not; ReadNodes gets the stored count as an
    // argument to know what to skip.
    if (size == 0)
        return true;
    NodeCount = size;
    BoneCount = boneCount;
    Matrices = new Matrix[size + boneCount];
    Nodes = new HierarchyNode[size];
    return true;
}

// The old tree is deleted first, so nodes must not be the tree already held. A null pointer forces
// size 0, which keeps loops off it.
void MeshHierarchy::SetAnimationTree(AnimationTreeNode* nodes, int32_t size)
{
    BuildAnimationTree();
    AnimationTreeDefinition = nodes;
    AnimationTreeSize = nodes ? size : 0;
}

void MeshHierarchy::BuildAnimationTree()
{
    delete[] AnimationTreeDefinition;
    AnimationTreeDefinition = nullptr;
    AnimationTreeSize = 0;
}

// Allocate must have run with the same counts, as this writes straight into its arrays. The data
// holds all node matrices, one record per node, then all bone matrices.
bool MeshHierarchy::ReadNodes(TemplateBinaryReader& reader, uint32_t version, uint32_t nodeCount, uint32_t boneCount)
{
    // With no nodes nothing is kept: the stored matrices are passed over.
    if (nodeCount == 0)
        return reader.Skip(boneCount * 64);
    if (!reader.Read(Matrices, nodeCount * 64))
        return false;
    // Node 3 may name 0, 1, 2 or 255 as parent; node 0 can only be a root.
    for (uint32_t i = 0; i < nodeCount; ++i)
    {
        HierarchyNode& node = Nodes[i];
        if (!ReadMeshDataName(reader, node.Name) || !ReadMeshDataU8(reader, node.Parent) ||
            !ReadMeshDataU8(reader, node.BoneIndex))
            return false;
        node.Flags = 0;
        if (version > 50 && !ReadMeshDataU8(reader, node.Flags))
            return false;
        // Parents come first, so the evaluation meets them before their children.
        if ((node.Parent != 255 && node.Parent >= i) || (node.BoneIndex != 255 && node.BoneIndex >= boneCount))
            return false;
    }
    return reader.Read(Matrices + nodeCount, boneCount * 64);
}

bool MeshHierarchy::ReadTree(TemplateBinaryReader& reader)
{
    uint32_t treeSize = 0;
    // A tree node takes at least 24 bytes.
    if (!reader.ReadU32(treeSize) || treeSize > reader.GetRemaining() / 24 || treeSize > 0x10000)
        return false;
    if (treeSize == 0)
        return true;
    AnimationTreeNode* tree = new AnimationTreeNode[treeSize];
    // The object owns the tree before its entries are read, so an early return leaks nothing.
    SetAnimationTree(tree, int32_t(treeSize));
    for (uint32_t i = 0; i < treeSize; ++i)
    {
        AnimationTreeNode& node = tree[i];
        if (!ReadMeshDataName(reader, node.Name) || !reader.Read(&node.FirstNode, 4) || !reader.Read(&node.NodeCount, 4) ||
            !reader.Read(&node.Parent, 4) || !reader.Read(&node.FirstChild, 4) || !reader.Read(&node.NextSibling, 4))
            return false;
    }
    return TreeIsValid();
}

bool MeshHierarchy::TreeIsValid() const
{
    const int32_t nodes = int32_t(NodeCount);
    for (int32_t i = 0; i < AnimationTreeSize; ++i)
    {
        const AnimationTreeNode& node = AnimationTreeDefinition[i];
        // Subtracting instead of adding keeps huge values from overflowing. With 10 nodes and
        // FirstNode 8, a NodeCount of 2 passes and 3 is refused.
        if (node.FirstNode < 0 || node.NodeCount < 0 || node.FirstNode > nodes || node.NodeCount > nodes - node.FirstNode)
            return false;
        // Pre-order: parents before, children and later siblings after the node,
        // which also rules out cycles in the links.
        if (node.Parent < -1 || node.Parent >= i || (i > 0 && node.Parent < 0))
            return false;
        if (node.FirstChild != -1 && (node.FirstChild <= i || node.FirstChild >= AnimationTreeSize))
            return false;
        if (node.NextSibling != -1 && (node.NextSibling <= i || node.NextSibling >= AnimationTreeSize))
            return false;
        if (node.Parent >= 0)
        {
            // A child's range must lie within its parent's: if the parent covers nodes 2 to 9, a
            // child starting at 5 may span 5 nodes but not 6.
            const AnimationTreeNode& parent = AnimationTreeDefinition[node.Parent];
            if (node.FirstNode < parent.FirstNode ||
                node.FirstNode + node.NodeCount > parent.FirstNode + parent.NodeCount)
                return false;
        }
    }
    return true;
}

// Each step runs only if the earlier ones succeeded. The size test is a lower bound, 64 matrix
// bytes plus at least 3 for name, parent and bone index per node, so the later reads still check
// for themselves. Data up to version 8 has no tree.
bool MeshHierarchy::Load(TemplateBinaryReader& reader, uint32_t version)
{
    BR_ASSERT(!AnimationTreeDefinition);
    uint32_t nodeCount = 0;
    uint32_t boneCount = 0;
    bool ok = reader.ReadU32(nodeCount) && reader.ReadU32(boneCount);
    ok = ok && Allocate(nodeCount, boneCount);
    // The counts are bounded now; the bytes they promise must be there.
    ok = ok && uint64_t(nodeCount) * 67 + uint64_t(boneCount) * 64 <= reader.GetRemaining();
    ok = ok && ReadNodes(reader, version, nodeCount, boneCount);
    if (ok && version > 8)
        ok = ReadTree(reader);
    if (!ok)
    {
        GameConsole::PrintError(2, "Broken mesh hierarchy data");
        Free();
        BuildAnimationTree();
    }
    return ok;
}

void MeshHierarchy::Save(MeshDataWriter& writer) const
{
    writer.U32(NodeCount);
    // A bone count without nodes would make ReadNodes skip matrices that are not written below.
    writer.U32(NodeCount ? BoneCount : 0);
    writer.Bytes(Matrices, NodeCount * 64);
    for (uint32_t i = 0; i < NodeCount; ++i)
    {
        writer.Name(Nodes[i].Name);
        writer.U8(Nodes[i].Parent);
        writer.U8(Nodes[i].BoneIndex);
        writer.U8(Nodes[i].Flags);
    }
    if (NodeCount)
        writer.Bytes(Matrices + NodeCount, BoneCount * 64);
    writer.U32(uint32_t(AnimationTreeSize));
    for (int32_t i = 0; i < AnimationTreeSize; ++i)
    {
        const AnimationTreeNode& node = AnimationTreeDefinition[i];
        writer.Name(node.Name);
        writer.I32(node.FirstNode);
        writer.I32(node.NodeCount);
        writer.I32(node.Parent);
        writer.I32(node.FirstChild);
        writer.I32(node.NextSibling);
    }
}

int32_t MeshHierarchy::FindNode(const NameString& name) const
{
    for (uint32_t i = 0; i < NodeCount; ++i)
        if (Nodes[i].Name == name)
            return int32_t(i);
    return -1;
}

int32_t MeshHierarchy::FindTreeNode(const NameString& name) const
{
    for (int32_t i = 0; i < AnimationTreeSize; ++i)
        if (AnimationTreeDefinition[i].Name == name)
            return i;
    return -1;
}

// A bad index gives identity. For node 5 under node 2 under root 0, the result starts as matrix 5,
// then is multiplied from the left by matrix 2 and matrix 0.
Matrix MeshHierarchy::GetNodeModelMatrix(int32_t index) const
{
    Matrix result;
    result.LoadIdentity();
    if (!BR_CHECK(index >= 0 && uint32_t(index) < NodeCount))
        return result;
    result = Matrices[index];
    // Parents have smaller indices, so the walk ends within NodeCount steps.
    for (uint32_t parent = Nodes[index].Parent; parent != 255 && parent < NodeCount; parent = Nodes[parent].Parent)
        result.Mul(Matrices[parent], result);
    return result;
}

void MeshHierarchy::CollectNodeNames(DynArray<NameString>& names, bool bonesOnly) const
{
    names.Clear();
    for (uint32_t i = 0; i < NodeCount; ++i)
    {
        if (Nodes[i].Name.IsEmpty() || (bonesOnly && Nodes[i].BoneIndex == 255))
            continue;
        names.Add(Nodes[i].Name);
    }
}

bool MeshHierarchy::Equals(const MeshHierarchy& other) const
{
    if (NodeCount != other.NodeCount || BoneCount != other.BoneCount || AnimationTreeSize != other.AnimationTreeSize)
        return false;
    // This compares bytes, so 0.0 and -0.0 count as different. The equal counts tested above
    // guarantee that both arrays have the same length.
    if (NodeCount && std::memcmp(Matrices, other.Matrices, (NodeCount + BoneCount) * sizeof(Matrix)) != 0)
        return false;
    for (uint32_t i = 0; i < NodeCount; ++i)
    {
        const HierarchyNode& a = Nodes[i];
        const HierarchyNode& b = other.Nodes[i];
        if (a.Name != b.Name || a.Parent != b.Parent || a.BoneIndex != b.BoneIndex || a.Flags != b.Flags)
            return false;
    }
    for (int32_t i = 0; i < AnimationTreeSize; ++i)
    {
        const AnimationTreeNode& a = AnimationTreeDefinition[i];
        const AnimationTreeNode& b = other.AnimationTreeDefinition[i];
        if (a.Name != b.Name || a.FirstNode != b.FirstNode || a.NodeCount != b.NodeCount || a.Parent != b.Parent ||
            a.FirstChild != b.FirstChild || a.NextSibling != b.NextSibling)
            return false;
    }
    return true;
}
