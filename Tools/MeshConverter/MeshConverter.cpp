/*
 * Reads a mesh file through assimp and turns it into level 0 of a MeshTemplate: shared vertex and
 * index buffers, one draw call per triangle mesh and, when there are bones, a node hierarchy.
 * ConvertMeshFile lists nodes and bones first, because their positions in those lists become the
 * byte indices stored in vertices and hierarchy. It then packs the meshes, derives the tinted
 * presets, hands the result to the template and writes the animations last. Those pass through
 * RelativeKeys, are measured into boxes and quantised against them; a record kept for the whole
 * process catches clashes of file names between meshes.
 */
#include "Tools/MeshConverter/MeshConverter.h"

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Meshes/MeshDataStream.h"
#include "Engine/Meshes/MeshHierarchy.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"
#include "Engine/Meshes/XSIFileAnimation.h"

namespace
{
// Assimp's matrices are for column vectors; the engine's for row vectors.
Matrix ToRowMatrix(const aiMatrix4x4& m)
{
    // A transposition: each row of the engine's matrix is a column of assimp's, so the translation
    // (a4, b4, c4) ends up in the fourth row.
    return Matrix(Vector(m.a1, m.b1, m.c1, m.d1), Vector(m.a2, m.b2, m.c2, m.d2), Vector(m.a3, m.b3, m.c3, m.d3),
                  Vector(m.a4, m.b4, m.c4, m.d4));
}

VertexElement Element(uint16_t offset, uint8_t type, uint8_t usage, uint8_t usageIndex = 0)
{
    VertexElement e;
    e.Stream = 0;
    e.Offset = offset;
    e.Type = type;
    e.Method = 0;
    e.Usage = usage;
    e.UsageIndex = usageIndex;
    return e;
}

// Appends the node and then its subtrees, each with its parent's position in the list. A root with
// children A and C, where A has a child B, gives root (255), A (0), B (1), C (0).
void CollectNodes(const aiNode* node, uint8_t parent, std::vector<std::pair<const aiNode*, uint8_t>>& nodes)
{
    // Taken before the node is appended, so it is the node's own position. It stops at 255, the
    // value for "no parent"; skinned meshes with more than 254 nodes are refused by
    // ConvertMeshFile, so indices that get stored are real ones.
    const uint8_t index = uint8_t(nodes.size() < 255 ? nodes.size() : 255);
    nodes.emplace_back(node, parent);
    for (unsigned i = 0; i < node->mNumChildren; ++i)
        CollectNodes(node->mChildren[i], index, nodes);
}

// Maps minimum..maximum onto the full range of a signed 16-bit number. In the range 0..1, the
// value 0.25 becomes -0.5 and is stored as -16384.
int16_t Quantise(float value, float minimum, float maximum)
{
    const float range = maximum - minimum;
    // A range of zero, as when a coordinate never changes, would divide by zero; it gives 0
    // instead.
    const float d = range > 0.0f ? (value - minimum) / range * 2.0f - 1.0f : 0.0f;
    // Rounding can carry a value at the edge slightly past 1, which would overflow the 16 bits.
    const float clamped = std::max(-1.0f, std::min(1.0f, d));
    // The negative side has one step more than the positive one, hence two factors: -1 gives
    // -32768 and 1 gives 32767.
    return int16_t(std::lround(clamped >= 0.0f ? clamped * 32767.0f : clamped * 32768.0f));
}

// The range of a set of points, used for the quantisation of keys and for the bounds of the mesh.
// The fourth component is not measured: it stays 0..1 and serves the key times, which are
// fractions of the duration.
struct Box
{
    // The first three axes start inside out, so the first point added sets both ends.
    float Min[4] = {3.4e38f, 3.4e38f, 3.4e38f, 0.0f};
    float Max[4] = {-3.4e38f, -3.4e38f, -3.4e38f, 1.0f};
    void Add(float x, float y, float z)
    {
        const float v[3] = {x, y, z};
        for (int i = 0; i < 3; ++i)
        {
            Min[i] = std::min(Min[i], v[i]);
            Max[i] = std::max(Max[i], v[i]);
        }
    }
    // Without any points the start values would remain and reach the file or the template. Such
    // axes become 0..0, so this has to run before Min and Max are used.
    void Finish()
    {
        for (int i = 0; i < 3; ++i)
            if (Min[i] > Max[i])
                Min[i] = Max[i] = 0.0f;
    }
};

// The authored look of a material: its base colour (glTF) or diffuse colour
// with its opacity (OBJ), and the file name of its colour texture. The
// material assimp makes up for a mesh without one stays white, so that the
// mesh shows its texture as it is.
struct MaterialLook
{
    aiColor4D Color{1.0f, 1.0f, 1.0f, 1.0f};
    std::string TextureFile;
};

MaterialLook ReadMaterial(const aiScene* scene, unsigned index)
{
    MaterialLook look;
    // An index without a material gives the default look: white and no texture.
    if (index >= scene->mNumMaterials || !scene->mMaterials[index])
        return look;
    const aiMaterial* material = scene->mMaterials[index];
    aiString name;
    if (material->Get(AI_MATKEY_NAME, name) == AI_SUCCESS && std::strcmp(name.C_Str(), AI_DEFAULT_MATERIAL_NAME) == 0)
        return look;
    aiColor4D color;
    // The base colour is asked for first, and its alpha is used as it comes. A diffuse colour
    // takes its alpha from the separate opacity, which stays 1 when the material names none.
    if (material->Get(AI_MATKEY_BASE_COLOR, color) == AI_SUCCESS)
        look.Color = color;
    else if (material->Get(AI_MATKEY_COLOR_DIFFUSE, color) == AI_SUCCESS)
    {
        float opacity = 1.0f;
        material->Get(AI_MATKEY_OPACITY, opacity);
        look.Color = aiColor4D(color.r, color.g, color.b, opacity);
    }
    aiString file;
    // The diffuse texture is only looked up when there is no base colour texture.
    if (material->GetTexture(aiTextureType_BASE_COLOR, 0, &file) == AI_SUCCESS ||
        material->GetTexture(aiTextureType_DIFFUSE, 0, &file) == AI_SUCCESS)
        look.TextureFile = file.C_Str();
    return look;
}

// The texture a draw call without a colour map samples: the shader
// manager's white standard texture.
const char* const kUntexturedMaterialTexture = "System/White_4x4$cxy.dds";

// The texture resource a material's texture file stands for: the file's name
// without folders and extension ("../textures/Rust.png" is "Rust"). Textures
// embedded in the file ("*0") have no resource.
std::string TextureResourceName(const std::string& file)
{
    if (file.empty() || file[0] == '*')
        return std::string();
    // Both separators are accepted, whatever system the converter runs on.
    const size_t slash = file.find_last_of("/\\");
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    const size_t dot = name.rfind('.');
    // Only the last extension goes, so "Rust.tga.png" gives "Rust.tga". A name that begins with
    // its only dot is kept whole instead of becoming empty.
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

// The animation files this process wrote, by path: their mesh file and
// bytes. Animation files share one folder, so a second mesh writing another
// animation under a name already taken would silently replace the first.
struct WrittenAnimation
{
    // The mesh file's path, used to name the other side of a clash in the error message.
    std::string Source;
    std::vector<uint8_t> Bytes;
};
std::map<std::string, WrittenAnimation>& WrittenAnimations()
{
    // Lives as long as the process, so that it spans several calls of ConvertMeshFile. The key is
    // the path as text; two spellings of one path count as different files.
    static std::map<std::string, WrittenAnimation> written;
    return written;
}

// One channel's keys as the engine plays them: it places a node by its rest
// transform R, then by the animation's transform S (the node's local
// transform is R * S), so the keys written are S = R^-1 * A for the source's
// absolute pose A, the rest pose itself becoming the identity.
struct RelativeChannel
{
    // Entry k belongs to key k of the source channel. WriteAnimationFile relies on this when it
    // takes the times from the channel and the values from here.
    std::vector<aiQuaternion> Rotations;
    std::vector<aiVector3D> Positions;
};

RelativeChannel RelativeKeys(const aiNodeAnim* channel, const aiNode* root)
{
    // The defaults describe an identity transform, so a channel whose node is not found keeps its
    // keys as they are, apart from the sign of a quaternion.
    aiVector3D restScale(1.0f, 1.0f, 1.0f), restPosition;
    aiQuaternion restRotation;
    if (const aiNode* node = root ? root->FindNode(channel->mNodeName) : nullptr)
        node->mTransformation.Decompose(restScale, restRotation, restPosition);
    // For a unit quaternion the conjugate is the inverse. Conjugate changes its object, hence the
    // copy.
    const aiQuaternion inverse = aiQuaternion(restRotation).Conjugate();
    const aiMatrix3x3 unrotate = inverse.GetMatrix();
    RelativeChannel out;
    for (unsigned k = 0; k < channel->mNumRotationKeys; ++k)
    {
        aiQuaternion q = inverse * channel->mRotationKeys[k].mValue;
        // q and -q are the same rotation. Only x, y and z are written, so the sign of w would be
        // lost; keeping w at 0 or above makes the three numbers unambiguous.
        if (q.w < 0)
            q = aiQuaternion(-q.w, -q.x, -q.y, -q.z);
        out.Rotations.push_back(q);
    }
    for (unsigned k = 0; k < channel->mNumPositionKeys; ++k)
    {
        // Undoes the rest transform in reverse order: first the translation, then the rotation,
        // then the scale. With rest position 2, scale 2 and no rotation, a key at 6 becomes 4 and
        // then 2.
        aiVector3D p = unrotate * (channel->mPositionKeys[k].mValue - restPosition);
        // An axis with a rest scale of zero cannot be divided and is left undivided.
        out.Positions.push_back(aiVector3D(restScale.x != 0.0f ? p.x / restScale.x : p.x,
                                           restScale.y != 0.0f ? p.y / restScale.y : p.y,
                                           restScale.z != 0.0f ? p.z / restScale.z : p.z));
    }
    return out;
}

// One animation file: the curves of the animation's channels, keys quantised
// into the three boxes, times as fractions of the duration. An animation of
// the same name that another mesh file wrote with other curves is refused;
// the same curves again are written once.
bool WriteAnimationFile(const aiAnimation* animation, const aiNode* root, const std::string& path,
                        const std::string& source, std::string& error)
{
    // The boxes span all channels of the animation, so they must be complete before the first key
    // is quantised. That is why the channels are gone through once here and again for writing.
    Box rotation, position, scale;
    // Key times are divided by this; 1 takes the place of a missing duration.
    const double duration = animation->mDuration > 0.0 ? animation->mDuration : 1.0;
    std::vector<RelativeChannel> relative;
    for (unsigned c = 0; c < animation->mNumChannels; ++c)
    {
        const aiNodeAnim* channel = animation->mChannels[c];
        relative.push_back(RelativeKeys(channel, root));
        for (const aiQuaternion& q : relative.back().Rotations)
            rotation.Add(q.x, q.y, q.z);
        for (const aiVector3D& p : relative.back().Positions)
            position.Add(p.x, p.y, p.z);
        for (unsigned k = 0; k < channel->mNumScalingKeys; ++k)
        {
            const aiVector3D& s = channel->mScalingKeys[k].mValue;
            scale.Add(s.x, s.y, s.z);
        }
    }
    rotation.Finish();
    position.Finish();
    scale.Finish();
    MeshDataWriter out;
    out.U32(ANIMATION_FILE_MAGIC);
    out.U32(4);
    out.U32(0);
    out.U32(0);
    out.U32(animation->mNumChannels);
    uint32_t keyCount = 0;
    for (unsigned c = 0; c < animation->mNumChannels; ++c)
    {
        const aiNodeAnim* channel = animation->mChannels[c];
        // The counts are written as 16-bit numbers. This check comes before the file is opened, so
        // a refusal leaves an existing file untouched.
        if (channel->mNumRotationKeys > 65535 || channel->mNumPositionKeys > 65535 || channel->mNumScalingKeys > 65535)
        {
            error = "more than 65535 keys in a curve of " + path;
            return false;
        }
        out.Text(channel->mNodeName.C_Str());
        out.U16(uint16_t(channel->mNumRotationKeys));
        out.U16(uint16_t(channel->mNumPositionKeys));
        out.U16(uint16_t(channel->mNumScalingKeys));
        // The total over all curves, which follows the table of channels and precedes the keys.
        keyCount += channel->mNumRotationKeys + channel->mNumPositionKeys + channel->mNumScalingKeys;
    }
    out.U32(keyCount);
    // One key is four 16-bit numbers: three coordinates and the time. Time uses the fourth, fixed
    // range of the box, so the start of the animation is -32768, the middle 0 and the end 32767.
    auto key = [&out](float x, float y, float z, double time, double duration, const Box& box) {
        out.U16(uint16_t(Quantise(x, box.Min[0], box.Max[0])));
        out.U16(uint16_t(Quantise(y, box.Min[1], box.Max[1])));
        out.U16(uint16_t(Quantise(z, box.Min[2], box.Max[2])));
        out.U16(uint16_t(Quantise(float(time / duration), box.Min[3], box.Max[3])));
    };
    // Keys carry no channel or kind. They are told apart by their order alone, which must stay
    // that of the table above: channel by channel, rotations, then positions, then scales.
    for (unsigned c = 0; c < animation->mNumChannels; ++c)
    {
        const aiNodeAnim* channel = animation->mChannels[c];
        for (unsigned k = 0; k < channel->mNumRotationKeys; ++k)
        {
            const aiQuaternion& q = relative[c].Rotations[k];
            key(q.x, q.y, q.z, channel->mRotationKeys[k].mTime, duration, rotation);
        }
        for (unsigned k = 0; k < channel->mNumPositionKeys; ++k)
        {
            const aiVector3D& p = relative[c].Positions[k];
            key(p.x, p.y, p.z, channel->mPositionKeys[k].mTime, duration, position);
        }
        for (unsigned k = 0; k < channel->mNumScalingKeys; ++k)
        {
            const aiVector3D& s = channel->mScalingKeys[k].mValue;
            key(s.x, s.y, s.z, channel->mScalingKeys[k].mTime, duration, scale);
        }
    }
    // The ranges are needed to turn the keys back into values; they follow in the order rotation,
    // position, scale.
    for (const Box* box : {&rotation, &position, &scale})
    {
        out.Floats(box->Min, 4);
        out.Floats(box->Max, 4);
    }
    // Rate and duration are stored as whole numbers, so 29.97 ticks per second becomes 30.
    out.U32(uint32_t(std::lround(animation->mTicksPerSecond)));
    out.U32(uint32_t(std::lround(duration)));
    const uint8_t* bytes = out.Buffer.GetData();
    std::vector<uint8_t> content(bytes, bytes + out.Buffer.Size());
    // Looked up before the stream is opened, because opening it would already empty the earlier
    // file.
    const auto earlier = WrittenAnimations().find(path);
    if (earlier != WrittenAnimations().end())
    {
        // Two meshes sharing a skeleton may bring the same animation; equal bytes count as success
        // and nothing is written again.
        if (earlier->second.Bytes == content)
            return true;
        error = "the animation file " + path + " of " + source + " differs from the one " + earlier->second.Source +
                " wrote: rename one of the two animations";
        return false;
    }
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(content.data()), std::streamsize(content.size()));
    if (!file)
    {
        error = "cannot write the animation file " + path;
        return false;
    }
    // Recorded only after a successful write, so a failed one cannot pass as an earlier version.
    WrittenAnimations()[path] = WrittenAnimation{source, std::move(content)};
    return true;
}
}  // namespace

// Fills level 0 and the bounding box of target. On failure it returns false with the reason in
// error. Until SetLevel the target is unchanged; a failing animation comes after that, so the
// template then already holds the mesh.
bool ConvertMeshFile(const std::string& path, const MeshConversionSettings& settings, MeshTemplate& target,
                     std::string& error)
{
    Assimp::Importer importer;
    // The code below builds on these steps: sorting by primitive type leaves one kind of face per
    // mesh, the weights are limited to four per vertex by default, and joined vertices keep the
    // index range small.
    const aiScene* scene = importer.ReadFile(path, aiProcess_Triangulate | aiProcess_JoinIdenticalVertices |
                                                       aiProcess_GenSmoothNormals | aiProcess_LimitBoneWeights |
                                                       aiProcess_SortByPType);
    if (!scene || !scene->mRootNode || scene->mNumMeshes == 0)
    {
        error = std::string("cannot read the mesh: ") + importer.GetErrorString();
        return false;
    }
    if (target.GetRenderingData(0))
    {
        error = "the template has a mesh already";
        return false;
    }

    // Nodes in depth-first order, parents first; bones in order of first use.
    std::vector<std::pair<const aiNode*, uint8_t>> nodes;
    CollectNodes(scene->mRootNode, 255, nodes);
    std::vector<std::string> boneNames;
    std::vector<aiMatrix4x4> boneOffsets;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m)
        for (unsigned b = 0; b < scene->mMeshes[m]->mNumBones; ++b)
        {
            const aiBone* bone = scene->mMeshes[m]->mBones[b];
            // Bones are identified by name, so a bone used by several meshes gets one index. The
            // offset matrix of its first use is the one kept.
            if (std::find(boneNames.begin(), boneNames.end(), bone->mName.C_Str()) == boneNames.end())
            {
                boneNames.push_back(bone->mName.C_Str());
                boneOffsets.push_back(bone->mOffsetMatrix);
            }
        }
    const bool skinned = !boneNames.empty();
    // Indices of nodes and bones are stored in single bytes, where 255 means "none".
    if (skinned && (nodes.size() > 254 || boneNames.size() > 127))
    {
        error = "too many nodes or bones";
        return false;
    }
    // Rigid meshes are placed by their nodes' transforms.
    std::map<unsigned, aiMatrix4x4> meshTransforms;
    {
        // Walks the tree with an explicit stack and gathers each node's transform from the root
        // down. Matrices are for column vectors, so the parent's stands on the left.
        std::vector<std::pair<const aiNode*, aiMatrix4x4>> stack{{scene->mRootNode, scene->mRootNode->mTransformation}};
        while (!stack.empty())
        {
            auto [node, transform] = stack.back();
            stack.pop_back();
            for (unsigned i = 0; i < node->mNumMeshes; ++i)
                meshTransforms.emplace(node->mMeshes[i], transform);
            for (unsigned i = 0; i < node->mNumChildren; ++i)
                stack.emplace_back(node->mChildren[i], transform * node->mChildren[i]->mTransformation);
        }
    }

    // Eight floats make 32 bytes; a skinned vertex adds four bone indices and four weights of one
    // byte each.
    const uint32_t stride = skinned ? 40 : 32;
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    // Each edge is kept once, with its smaller index first. The triangles 0-1-2 and 2-1-3 share
    // the edge 1-2, so they give five edges and not six.
    std::set<std::pair<uint16_t, uint16_t>> edges;
    // Owned by this function until SetLevel, which is why the error returns in the loop below
    // delete it.
    MeshTemplateRenderingData* data = new MeshTemplateRenderingData();
    data->ShaderPresetDefinitions.Resize(1);
    ShaderPresetDefinition& preset = data->ShaderPresetDefinitions[0];
    preset.Name = NameString(settings.PresetName.c_str());
    Box bounds;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m)
    {
        const aiMesh* mesh = scene->mMeshes[m];
        if (!(mesh->mPrimitiveTypes & aiPrimitiveType_TRIANGLE))
            continue;
        // Faces count vertices from 0 in each mesh. All meshes share one buffer, so this is added
        // to their indices.
        const uint32_t base = uint32_t(vertices.size() / stride);
        // Indices are 16-bit, so the last vertex may be number 65535: a base of 65000 leaves room
        // for exactly 536 more.
        if (base + mesh->mNumVertices > 65536)
        {
            delete data;
            error = "more than 65536 vertices";
            return false;
        }
        // Skinned vertices stay in the space of their mesh, from which the bones' offset matrices
        // start. Rigid ones have their node's transform worked in here, as they get no hierarchy.
        const aiMatrix4x4 transform = skinned ? aiMatrix4x4() : meshTransforms[m];
        aiMatrix3x3 normalTransform(transform);
        // Assimp lists weights by bone, the vertex buffer needs them by vertex; this turns them
        // round.
        std::vector<std::vector<std::pair<float, uint8_t>>> influences(mesh->mNumVertices);
        for (unsigned b = 0; b < mesh->mNumBones; ++b)
        {
            const aiBone* bone = mesh->mBones[b];
            // The name was collected above, so it is found, and the limit on bones makes the index
            // fit a byte.
            const uint8_t index =
                uint8_t(std::find(boneNames.begin(), boneNames.end(), bone->mName.C_Str()) - boneNames.begin());
            for (unsigned w = 0; w < bone->mNumWeights; ++w)
            {
                // The importer's own output is not checked: a weight of a
                // vertex the mesh has not is refused, not written past.
                if (bone->mWeights[w].mVertexId >= mesh->mNumVertices)
                {
                    delete data;
                    error = std::string("bone ") + bone->mName.C_Str() + " weighs a vertex the mesh has not";
                    return false;
                }
                influences[bone->mWeights[w].mVertexId].emplace_back(bone->mWeights[w].mWeight, index);
            }
        }
        for (unsigned v = 0; v < mesh->mNumVertices; ++v)
        {
            const aiVector3D p = transform * mesh->mVertices[v];
            aiVector3D n = mesh->mNormals ? normalTransform * mesh->mNormals[v] : aiVector3D(0, 1, 0);
            // Scaling in the transform changes the length, so the normal is normalised only after
            // it.
            n.Normalize();
            const aiVector3D uv = mesh->mTextureCoords[0] ? mesh->mTextureCoords[0][v] : aiVector3D(0, 0, 0);
            bounds.Add(p.x, p.y, p.z);
            // The V coordinate is turned over: 0.25 becomes 0.75. The order of these floats must
            // match the vertex declaration further down.
            const float floats[8] = {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, 1.0f - uv.y};
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(floats);
            vertices.insert(vertices.end(), bytes, bytes + sizeof(floats));
            if (skinned)
            {
                std::vector<std::pair<float, uint8_t>>& list = influences[v];
                // Largest weight first, so that trimming to four drops the smallest and the first
                // slot can take up the rounding error.
                std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
                // Also pads short lists, with weight 0 on bone 0.
                list.resize(4, {0.0f, 0});
                float total = 0.0f;
                for (const auto& entry : list)
                    total += entry.first;
                uint8_t boneBytes[8];
                int weightSum = 0;
                for (int i = 0; i < 4; ++i)
                {
                    boneBytes[i] = list[size_t(i)].second;
                    // Weights are divided by their sum, so the four kept ones count as a whole. A
                    // vertex without any weight is given fully to bone 0.
                    const int weight = total > 0.0f ? int(std::lround(list[size_t(i)].first / total * 255.0f)) : (i ? 0 : 255);
                    boneBytes[4 + i] = uint8_t(std::min(255, weight));
                    weightSum += boneBytes[4 + i];
                }
                // Rounding can miss 255 in total, and the largest weight absorbs the difference:
                // 0.5, 0.25, 0.25 give 128, 64, 64 = 256, so the first becomes 127.
                boneBytes[4] = uint8_t(std::max(0, std::min(255, boneBytes[4] + 255 - weightSum)));
                vertices.insert(vertices.end(), boneBytes, boneBytes + 8);
            }
        }
        MeshTemplateDrawCallDefinition call;
        call.StartIndex = uint32_t(indices.size());
        for (unsigned f = 0; f < mesh->mNumFaces; ++f)
        {
            const aiFace& face = mesh->mFaces[f];
            if (face.mNumIndices != 3)
                continue;
            if (face.mIndices[0] >= mesh->mNumVertices || face.mIndices[1] >= mesh->mNumVertices ||
                face.mIndices[2] >= mesh->mNumVertices)
            {
                delete data;
                error = "a face names a vertex the mesh has not";
                return false;
            }
            for (int i = 0; i < 3; ++i)
            {
                const uint16_t a = uint16_t(base + face.mIndices[i]);
                // The next corner, wrapping from the third to the first, so the three passes give
                // the triangle's three edges.
                const uint16_t b = uint16_t(base + face.mIndices[(i + 1) % 3]);
                indices.push_back(a);
                edges.insert({std::min(a, b), std::max(a, b)});
            }
        }
        // Counted from the indices added, not from mNumFaces, because faces without three corners
        // are skipped.
        call.PrimitiveCount = (uint32_t(indices.size()) - call.StartIndex) / 3;
        call.ShaderFamilyName = NameString(settings.ShaderFamily.c_str());
        call.ShaderOptionsText = NameString(settings.ShaderOptions.empty() ? nullptr : settings.ShaderOptions.c_str());
        const MaterialLook look = ReadMaterial(scene, mesh->mMaterialIndex);
        call.DiffuseColor() = Vector(look.Color.r, look.Color.g, look.Color.b, look.Color.a);
        call.MappingTransform() = Vector(1, 1, 0, 0);
        // Only the transparency bits are taken from the setting, so it cannot switch on other
        // flags.
        call.DrawCallFlags |= settings.TransparencyClass & DRAWCALLFLAG_TRANSPARENCY_MASK;
        // The mesh shaders multiply the colour by texture 0 on every draw
        // call: a material without a colour map takes the white standard
        // texture (shared with the shader manager's slot, full size), else
        // its draw call would sample whatever an earlier draw call left on
        // the stage, or nothing (black).
        const std::string textureName = settings.Texture.empty() ? TextureResourceName(look.TextureFile) : settings.Texture;
        // A texture named in the settings replaces those of all materials; otherwise each draw
        // call uses its own material's.
        MeshTemplateTextureValue texture;
        texture.Name = NameString(textureName.empty() ? kUntexturedMaterialTexture : textureName.c_str());
        texture.KeepFullSize = textureName.empty() ? 1 : 0;
        call.TextureValues.Add(texture);
        if (settings.ScrollU != 0.0f || settings.ScrollV != 0.0f)
        {
            call.DrawCallFlags |= DRAWCALLFLAG_SCROLLING_MAPPING;
            call.MappingScrollSpeed = Vector(settings.ScrollU, settings.ScrollV, 0, 0);
        }
        if (skinned)
            call.DrawCallFlags |= DRAWCALLFLAG_SKINNED_VARIANT;
        preset.DrawCallDefinitions.Add(call);
    }
    bounds.Finish();
    // Each extra preset repeats the first one's draw calls over the same buffers and differs only
    // in name and colour. The tint multiplies the material's colour: 0.8 with a tint of 0.5 gives
    // 0.4.
    for (const TintedShaderPreset& extra : settings.ExtraPresets)
    {
        ShaderPresetDefinition tinted;
        tinted.Name = NameString(extra.Name.c_str());
        tinted.OutlineGroups = data->ShaderPresetDefinitions[0].OutlineGroups;
        for (const MeshTemplateDrawCallDefinition& source : data->ShaderPresetDefinitions[0].DrawCallDefinitions)
        {
            MeshTemplateDrawCallDefinition call = source;
            Vector& color = call.DiffuseColor();
            color = Vector(color.x * extra.Tint[0], color.y * extra.Tint[1], color.z * extra.Tint[2],
                           color.w * extra.Tint[3]);
            tinted.DrawCallDefinitions.Add(call);
        }
        data->ShaderPresetDefinitions.Add(tinted);
    }

    // The offsets describe the bytes as packed above: position at 0, normal at 12, texture
    // coordinate at 24, bone indices at 32, weights at 36. Declaration, packing and stride must
    // change together.
    VertexDeclarationDesc& decl = data->PrimaryDeclaration;
    decl.VertexElements[0] = Element(0, MESHDECLTYPE_FLOAT3, MESHDECLUSAGE_POSITION);
    decl.VertexElements[1] = Element(12, MESHDECLTYPE_FLOAT3, 3);  // normal
    decl.VertexElements[2] = Element(24, 1, MESHDECLUSAGE_TEXCOORD);  // two floats
    if (skinned)
    {
        decl.VertexElements[3] = Element(32, 5, MESHDECLUSAGE_BLENDINDICES);  // four bytes
        decl.VertexElements[4] = Element(36, 8, MESHDECLUSAGE_BLENDWEIGHT);   // four normalised bytes
    }
    decl.Strides[0] = stride;
    data->SecondaryDeclaration = decl;
    data->SecondaryDeclaration.Strides[1] = 52;
    data->VertexStride = stride;
    data->VertexCount = uint32_t(vertices.size() / stride);
    data->VertexBufferDesc.Type = 1;
    data->VertexBufferDesc.Pool = 1;
    data->VertexBufferDesc.Size = uint32_t(vertices.size());
    // At least one byte is requested, so that a file without triangles does not ask for an
    // allocation of size zero.
    data->VertexData = static_cast<uint8_t*>(CountedMalloc(vertices.size() ? vertices.size() : 1));
    std::memcpy(data->VertexData, vertices.data(), vertices.size());
    data->PrimitiveCount = uint32_t(indices.size() / 3);
    data->IndexBufferDesc.Format = 101;  // 16-bit indices
    data->IndexBufferDesc.Type = 2;
    data->IndexBufferDesc.Pool = 1;
    data->IndexBufferDesc.Size = uint32_t(indices.size() * 2);
    // The two extra bytes do the same for an empty index list; the sizes in the buffer
    // descriptions do not include them.
    data->CollisionIndices = static_cast<uint16_t*>(CountedMalloc(indices.size() * 2 + 2));
    std::memcpy(data->CollisionIndices, indices.data(), indices.size() * 2);
    std::vector<uint16_t> edgeIndices;
    // Written as a list of lines, two indices per edge, so the primitive count is the number of
    // edges.
    for (const auto& edge : edges)
    {
        edgeIndices.push_back(edge.first);
        edgeIndices.push_back(edge.second);
    }
    data->EdgePrimitiveCount = uint32_t(edges.size());
    data->EdgeIndexBufferDesc = data->IndexBufferDesc;
    data->EdgeIndexBufferDesc.Size = uint32_t(edgeIndices.size() * 2);
    data->EdgeIndices = static_cast<uint16_t*>(CountedMalloc(edgeIndices.size() * 2 + 2));
    std::memcpy(data->EdgeIndices, edgeIndices.data(), edgeIndices.size() * 2);
    data->BoneCount = uint32_t(boneNames.size());
    // Byte 0: drawn as an opaque object; 4: rendering-context flag 2; 6: the
    // context samples the scene's light probes.
    const uint8_t flags[8] = {1, 0, 0, 0, 1, 0, 1, 0};
    std::memcpy(data->Flags, flags, 8);

    MeshHierarchy* hierarchy = nullptr;
    if (skinned)
    {
        hierarchy = new MeshHierarchy();
        hierarchy->Allocate(uint32_t(nodes.size()), uint32_t(boneNames.size()));
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            HierarchyNode& node = hierarchy->GetNode(uint32_t(i));
            node.Name = NameString(nodes[i].first->mName.C_Str());
            node.Parent = nodes[i].second;
            const auto bone = std::find(boneNames.begin(), boneNames.end(), nodes[i].first->mName.C_Str());
            // Links a node to the bone of the same name; 255 marks a node that moves no vertices
            // itself. The number is the one stored in the vertices and also selects the offset
            // matrix below.
            node.BoneIndex = bone == boneNames.end() ? 255 : uint8_t(bone - boneNames.begin());
            hierarchy->GetNodeMatrix(uint32_t(i)) = ToRowMatrix(nodes[i].first->mTransformation);
        }
        for (size_t b = 0; b < boneNames.size(); ++b)
            hierarchy->GetBoneOffsetMatrix(uint32_t(b)) = ToRowMatrix(boneOffsets[b]);
        // One tree node covering every node, so animations start on "root".
        AnimationTreeNode* tree = new AnimationTreeNode[1];
        tree[0].Name = NameString("root");
        tree[0].NodeCount = int32_t(nodes.size());
        hierarchy->SetAnimationTree(tree, 1);
    }
    // From here on data and hierarchy are no longer released by this function. For a rigid mesh
    // the hierarchy is null.
    target.SetLevel(0, data, hierarchy);
    // Encloses the positions as written to the buffer; movement by animations is not included.
    target.StaticBoundingBox = BoundingBox4(Vector(bounds.Min[0], bounds.Min[1], bounds.Min[2], 1.0f),
                                            Vector(bounds.Max[0], bounds.Max[1], bounds.Max[2], 1.0f));

    for (unsigned a = 0; a < scene->mNumAnimations; ++a)
    {
        const aiAnimation* animation = scene->mAnimations[a];
        // An animation without a name is called after its position, such as "animation0".
        const std::string name = animation->mName.length ? animation->mName.C_Str() : "animation" + std::to_string(a);
        // An empty directory means that no animations are wanted.
        if (settings.AnimationDirectory.empty())
            break;
        const std::string file = settings.AnimationDirectory + "/" + name + ".bin";
        // Stops at the first failure; animation files written before it stay on disk.
        if (!WriteAnimationFile(animation, scene->mRootNode, file, path, error))
            return false;
    }
    return true;
}
