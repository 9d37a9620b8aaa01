// Reading and writing the rendering-data block of mesh templates, for every
// data version from 0 on. The version decides which fields are present; the
// writers produce the newest layout only.
#include <cstring>
#include <memory>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Graphics/MeshDataCreationJob.h"
#include "Engine/Meshes/MeshDataStream.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Scene/EntityTemplate.h"

namespace
{
// Counts above this are never real: a preset or draw call takes far more than one byte.
constexpr uint32_t MAX_RECORDS = 0x10000;

// Reads into a local array first, so v keeps its old value when the read fails.
bool ReadVector(TemplateBinaryReader& reader, Vector& v)
{
    float f[4];
    if (!ReadMeshDataFloats(reader, f, 4))
        return false;
    v = Vector(f[0], f[1], f[2], f[3]);
    return true;
}

// Stores x, y, z and w in the order ReadVector takes them back; the two must change together.
void WriteVector(MeshDataWriter& writer, const Vector& v)
{
    const float f[4] = {v.x, v.y, v.z, v.w};
    writer.Floats(f, 4);
}

// A block of `size` bytes of which the first `keep` land in `target`.
bool ReadClippedBlock(TemplateBinaryReader& reader, void* target, uint32_t keep)
{
    uint32_t size = 0;
    // The whole block must fit in the remaining data, including the part that will be dropped.
    if (!reader.ReadU32(size) || size > reader.GetRemaining())
        return false;
    // A longer block loses its tail, and a shorter one leaves the rest of target as it was. With
    // keep 64, a size of 80 reads 64 bytes and skips 16, while a size of 48 reads 48 and skips
    // none.
    const uint32_t taken = size < keep ? size : keep;
    return reader.Read(target, taken) && reader.Skip(size - taken);
}

// u32 n, then n records of `recordSize` bytes, all skipped.
bool SkipCountedRecords(TemplateBinaryReader& reader, uint32_t recordSize)
{
    uint32_t count = 0;
    // The product is checked in 64 bits because it can wrap in 32: 0x20000001 records of 8 bytes
    // would come out as 8 and pass.
    return reader.ReadU32(count) && uint64_t(count) * recordSize <= reader.GetRemaining() &&
           reader.Skip(count * recordSize);
}

bool BytesEqual(const void* a, const void* b, uint32_t size)
{
    // With size 0 the pointers do not matter, so two empty buffers match even if one of them is
    // null. With bytes to compare, null equals only null, and memcmp is not reached with a null
    // pointer.
    if (size == 0)
        return true;
    if (!a || !b)
        return a == b;
    return std::memcmp(a, b, size) == 0;
}
}  // namespace

// ---------------------------------------------------------------------------
// Draw calls

bool MeshTemplateDrawCallDefinition::ReadTextureValue(TemplateBinaryReader& reader, uint32_t version, bool& keep)
{
    // The value is built locally and added to TextureValues only when it is complete and wanted.
    // False means the data could not be read; a value that is merely dropped returns true with
    // keep false.
    MeshTemplateTextureValue value;
    if (!ReadMeshDataName(reader, value.Name))
        return false;
    // From version 55 the stage takes two bytes and KeepFullSize follows it. Before that the stage
    // filled four bytes, of which the low half counts (0x00020003 gives stage 3), and KeepFullSize
    // keeps its initial value.
    if (version >= 55)
    {
        if (!ReadMeshDataU16(reader, value.Stage) || !ReadMeshDataU8(reader, value.KeepFullSize))
            return false;
    }
    else
    {
        uint32_t stage = 0;
        if (!reader.ReadU32(stage))
            return false;
        value.Stage = uint16_t(stage & 0xFFFF);
    }
    if (!reader.ReadU32(value.SamplerFlags))
        return false;
    // Stage 1 was used by older data for textures the renderer no longer takes.
    keep = value.Stage != 1;
    if (keep)
        TextureValues.Add(value);
    return true;
}

// Keeps the exponent and the vector derived from it in step, so a new exponent should be set
// through here. For e = 0.225 the sum is 1.0, k is 1.442695 and the vector becomes (1.442695,
// -1.442695, 0.225, 0).
void MeshTemplateDrawCallDefinition::SetStoredExponent(float e)
{
    StoredExponent = e;
    const float k = (e + 0.775f) * 1.442695f;
    StoredExponentVector = Vector(k, -k, e, 0.0f);
}

// Walks one draw call in file order, with version tests that add, widen or skip fields. One wrong
// width shifts everything after it, so a new field needs its own version test here and a matching
// line in Write. The object must be fresh: fields a version lacks keep their initial values, and
// textures are appended. A false return can leave it half filled.
bool MeshTemplateDrawCallDefinition::Read(TemplateBinaryReader& reader, uint32_t v)
{
    BR_ASSERT(!VertexShaderResource && !PixelShaderResource);
    BR_ASSERT(TextureValues.Size()==0);
    NameString unused;
    // Up to version 13 there are no shader values and no texture list, just four bytes and a name
    // to pass over.
    if (v <= 13)
    {
        if (!reader.Skip(4) || !ReadMeshDataName(reader, unused))
            return false;
    }
    else
    {
        if (v <= 56)
        {
            // Up to version 56 two counted lists stand here, with records of 8 and 16 bytes. They
            // are skipped, so PixelValues and VertexValues keep their initial contents.
            if (!SkipCountedRecords(reader, 8) || !SkipCountedRecords(reader, 16))
                return false;
        }
        else if (!ReadClippedBlock(reader, PixelValues, PIXEL_VALUES_SIZE) ||
                 !ReadClippedBlock(reader, VertexValues, VERTEX_VALUES_SIZE))
            return false;
        uint32_t textureCount = 0;
        // A texture value takes at least 10 bytes.
        if (!reader.ReadU32(textureCount) || textureCount > reader.GetRemaining() / 10)
            return false;
        // Dropped textures count here too, so TextureValues can end up shorter than textureCount.
        for (uint32_t i = 0; i < textureCount; ++i)
        {
            bool keep = false;
            if (!ReadTextureValue(reader, v, keep))
                return false;
        }
        if (v >= 16 && v <= 56 && !reader.Skip(4))
            return false;
        if (v == 14 && !ReadMeshDataName(reader, unused))
            return false;
    }
    // Versions up to 4 store neither shader name. The family is fixed, and ShaderOptionsText stays
    // as it was.
    if (v <= 4)
        ShaderFamilyName = NameString("MeshSolid");
    else if (!ReadMeshDataName(reader, ShaderFamilyName) || !ReadMeshDataName(reader, ShaderOptionsText))
        return false;

    // Render settings.
    if (v >= 56)
    {
        if (v <= 57 && !reader.Skip(8))
            return false;
        if (!ReadMeshDataU8(reader, BlendMode) || !ReadMeshDataU8(reader, CullMode) ||
            !ReadMeshDataFloats(reader, &DrawDepthBias, 1) || !reader.ReadU32(DepthWriteMode) ||
            !reader.ReadU32(DepthTest))
            return false;
    }
    else if (v >= 18)
    {
        // Versions 18 to 55 hold the blend mode in four bytes, of which the lowest is used. No
        // cull mode is read for them, so CullMode keeps its initial value. Below 18 none of these
        // settings is read.
        uint32_t blend = 0;
        if (!reader.Skip(8) || !reader.ReadU32(blend))
            return false;
        BlendMode = uint8_t(blend);
        if (v >= 19 && !ReadMeshDataFloats(reader, &DrawDepthBias, 1))
            return false;
        if (v >= 37 && !reader.ReadU32(DepthWriteMode))
            return false;
        if (v >= 38 && !reader.ReadU32(DepthTest))
            return false;
    }
    if (v >= 17 && !reader.ReadU32(DrawCallFlags))
        return false;
    if (!reader.ReadU32(StartIndex) || !reader.ReadU32(PrimitiveCount))
        return false;
    // Older data counted the start in triangles.
    if (v < 59)
    {
        // The limit is 1431655765, the largest value that can be tripled in 32 bits. A start of 20
        // triangles becomes index 60. CheckRanges and Write rely on StartIndex counting indices
        // from here on.
        if (StartIndex > 0xFFFFFFFFu / 3)
            return false;
        StartIndex *= 3;
    }

    // Versions 13 and 14 end with 16 skipped bytes, and the others up to 20 end right here. None
    // of them reaches the mapping and frame fields below, which keep their initial values.
    if (v == 13 || v == 14)
        return reader.Skip(16);
    if (v <= 20)
        return true;
    if (v >= 37)
    {
        if (!ReadMeshDataU16(reader, StoredShorts[0]) || !ReadMeshDataU16(reader, StoredShorts[1]))
            return false;
        // Sums the bytes that only some versions have at this place: 2 in version 39, 4 in
        // versions 40 to 53, and 0 in 37, 38 and from 54 on.
        uint32_t skipped = 0;
        if (v >= 39 && v <= 49)
            skipped += 2;
        if (v >= 40 && v <= 49)
            skipped += 2;
        if (v >= 50 && v <= 53)
            skipped += 4;
        if (!reader.Skip(skipped))
            return false;
        if (v >= 41 && !ReadMeshDataFloats(reader, StoredFloats, 2))
            return false;
        if (v >= 45)
        {
            float e = 0.0f;
            if (!ReadMeshDataFloats(reader, &e, 1))
                return false;
            // Goes through the setter so that StoredExponentVector follows the value just read.
            SetStoredExponent(e);
        }
        if (!ReadMeshDataU8(reader, OutlineGroup) || !ReadMeshDataU8(reader, BoneIndex) || !reader.ReadU32(StoredWord))
            return false;
    }
    else if (v >= 30)
    {
        // These fields arrived one by one: version 21 has none, OutlineGroup comes with 22,
        // StoredWord with 29, and BoneIndex with 30, placed between the other two.
        if (!ReadMeshDataU8(reader, OutlineGroup) || !ReadMeshDataU8(reader, BoneIndex) || !reader.ReadU32(StoredWord))
            return false;
    }
    else if (v == 29)
    {
        if (!ReadMeshDataU8(reader, OutlineGroup) || !reader.ReadU32(StoredWord))
            return false;
    }
    else if (v >= 22)
    {
        if (!ReadMeshDataU8(reader, OutlineGroup))
            return false;
    }
    if (v >= 29 && v <= 45 && !reader.Skip(4))
        return false;
    if (!ReadVector(reader, MappingScale) || !ReadVector(reader, MappingOffset) || !ReadVector(reader, MappingScrollSpeed))
        return false;
    if (v >= 53)
    {
        if (!reader.Read(MappingAnimationFramesCount, 2) || !ReadMeshDataFloats(reader, &FrameDuration, 1))
            return false;
    }
    if (v >= 60 && !reader.Read(StoredBytes, 16))
        return false;

    // At least two frames means that both factors are non-zero, so the divisions below have no
    // zero divisor. A 4 by 2 grid with a duration of 0.1 gives the inverses 0.25 and 0.5 and a
    // FrameDurationInverse of 10. A 3 by 0 grid gives 0 frames and no animation.
    const uint32_t frames = uint32_t(MappingAnimationFramesCount[0]) * MappingAnimationFramesCount[1];
    if (frames >= 2 && FrameDuration > 0.0f)
    {
        MappingAnimationFramesInverse[0] = 1.0f / float(MappingAnimationFramesCount[0]);
        MappingAnimationFramesInverse[1] = 1.0f / float(MappingAnimationFramesCount[1]);
        FrameDurationInverse = 1.0f / FrameDuration;
        // Whatever the stored flags said, this bit is set or cleared from the frame fields, so it
        // is never set without the inverses above being filled.
        DrawCallFlags |= DRAWCALLFLAG_FRAME_ANIMATION;
    }
    else
        DrawCallFlags &= ~uint32_t(DRAWCALLFLAG_FRAME_ANIMATION);
    return true;
}

// Must mirror the path Read takes for the newest version, field by field and width by width.
// StartIndex goes out in indices, as Read expects from version 59 on. Only the exponent itself is
// written, because SetStoredExponent rebuilds its vector.
void MeshTemplateDrawCallDefinition::Write(MeshDataWriter& writer) const
{
    // A size stands before each value block, so ReadClippedBlock can still take the data if the
    // array sizes change later.
    writer.U32(PIXEL_VALUES_SIZE);
    writer.Bytes(PixelValues, PIXEL_VALUES_SIZE);
    writer.U32(VERTEX_VALUES_SIZE);
    writer.Bytes(VertexValues, VERTEX_VALUES_SIZE);
    writer.U32(uint32_t(TextureValues.Size()));
    for (const MeshTemplateTextureValue& value : TextureValues)
    {
        writer.Name(value.Name);
        writer.U16(value.Stage);
        writer.U8(value.KeepFullSize);
        writer.U32(value.SamplerFlags);
    }
    writer.Name(ShaderFamilyName);
    writer.Name(ShaderOptionsText);
    writer.U8(BlendMode);
    writer.U8(CullMode);
    writer.F32(DrawDepthBias);
    writer.U32(DepthWriteMode);
    writer.U32(DepthTest);
    // The frame-animation bit is derived from the frame fields when read.
    writer.U32(DrawCallFlags & ~uint32_t(DRAWCALLFLAG_FRAME_ANIMATION));
    writer.U32(StartIndex);
    writer.U32(PrimitiveCount);
    writer.U16(StoredShorts[0]);
    writer.U16(StoredShorts[1]);
    writer.Floats(StoredFloats, 2);
    writer.F32(StoredExponent);
    writer.U8(OutlineGroup);
    writer.U8(BoneIndex);
    writer.U32(StoredWord);
    WriteVector(writer, MappingScale);
    WriteVector(writer, MappingOffset);
    WriteVector(writer, MappingScrollSpeed);
    writer.Bytes(MappingAnimationFramesCount, 2);
    writer.F32(FrameDuration);
    writer.Bytes(StoredBytes, 16);
}

// Compares the stored settings of two draw calls. Shader resources, device objects and values
// derived on reading, such as StoredExponentVector and the frame inverses, are left out. Textures
// must match in order as well as in content.
bool MeshTemplateDrawCallDefinition::Equals(const MeshTemplateDrawCallDefinition& o) const
{
    if (TextureValues.Size() != o.TextureValues.Size())
        return false;
    for (int i = 0; i < TextureValues.Size(); ++i)
    {
        const MeshTemplateTextureValue& a = TextureValues[i];
        const MeshTemplateTextureValue& b = o.TextureValues[i];
        if (a.Name != b.Name || a.Stage != b.Stage || a.KeepFullSize != b.KeepFullSize || a.SamplerFlags != b.SamplerFlags)
            return false;
    }
    // Byte comparison and == treat floats differently. In StoredFloats 0.0 and -0.0 count as
    // different, while for FrameDuration they are equal; a NaN in FrameDuration makes a draw call
    // differ even from itself.
    return BytesEqual(PixelValues, o.PixelValues, sizeof(PixelValues)) &&
           BytesEqual(VertexValues, o.VertexValues, sizeof(VertexValues)) && MappingScale == o.MappingScale &&
           MappingOffset == o.MappingOffset && MappingScrollSpeed == o.MappingScrollSpeed &&
           BytesEqual(MappingAnimationFramesCount, o.MappingAnimationFramesCount, 2) &&
           FrameDuration == o.FrameDuration && ShaderFamilyName == o.ShaderFamilyName &&
           ShaderOptionsText == o.ShaderOptionsText && DrawDepthBias == o.DrawDepthBias &&
           DepthWriteMode == o.DepthWriteMode && DepthTest == o.DepthTest && DrawCallFlags == o.DrawCallFlags &&
           StartIndex == o.StartIndex && PrimitiveCount == o.PrimitiveCount &&
           BytesEqual(StoredShorts, o.StoredShorts, 4) && BytesEqual(StoredFloats, o.StoredFloats, 8) &&
           StoredExponent == o.StoredExponent && OutlineGroup == o.OutlineGroup && BoneIndex == o.BoneIndex &&
           BlendMode == o.BlendMode && CullMode == o.CullMode && StoredWord == o.StoredWord &&
           BytesEqual(StoredBytes, o.StoredBytes, 16);
}

// ---------------------------------------------------------------------------
// Presets

bool ShaderPresetDefinition::Read(TemplateBinaryReader& reader, uint32_t version)
{
    BR_ASSERT(DrawCallDefinitions.Size()==0);
    if (version >= 12 && !ReadMeshDataName(reader, Name))
        return false;
    uint32_t count = 0;
    // A draw call takes at least 16 bytes.
    if (!reader.ReadU32(count) || count > reader.GetRemaining() / 16 || count > MAX_RECORDS)
        return false;
    // The count is bounded by the remaining bytes before the array is sized: with 1000 bytes left,
    // at most 62 draw calls are accepted. If one of them fails, the array keeps its full size with
    // the later entries unread.
    DrawCallDefinitions.Resize(int(count));
    for (uint32_t i = 0; i < count; ++i)
        if (!DrawCallDefinitions[int(i)].Read(reader, version))
            return false;
    if (version >= 34)
        return reader.ReadU32(OutlineGroups);
    // Before version 34 the mask is not stored, so it is derived from the draw calls just read.
    // Groups 1 and 3 give 2 | 8 = 10. Group 0 and groups above 4 set no bit.
    OutlineGroups = 0;
    for (const MeshTemplateDrawCallDefinition& call : DrawCallDefinitions)
        if (call.OutlineGroup >= 1 && call.OutlineGroup <= 4)
            OutlineGroups |= 1u << call.OutlineGroup;
    return true;
}

// OutlineGroups is written as held and not recomputed, so code that changes the group of a draw
// call must update the mask as well.
void ShaderPresetDefinition::Write(MeshDataWriter& writer) const
{
    writer.Name(Name);
    writer.U32(uint32_t(DrawCallDefinitions.Size()));
    for (const MeshTemplateDrawCallDefinition& call : DrawCallDefinitions)
        call.Write(writer);
    writer.U32(OutlineGroups);
}

// Each entry is one byte, so the count can be compared directly with the remaining bytes before
// the array is sized.
bool SkinningPresetDefinition::Read(TemplateBinaryReader& reader)
{
    uint32_t count = 0;
    if (!ReadMeshDataName(reader, Name) || !reader.ReadU32(count) || count > reader.GetRemaining())
        return false;
    RigidDrawCalls.Resize(int(count));
    return reader.Read(RigidDrawCalls.GetData(), count);
}

void SkinningPresetDefinition::Write(MeshDataWriter& writer) const
{
    writer.Name(Name);
    writer.U32(uint32_t(RigidDrawCalls.Size()));
    writer.Bytes(RigidDrawCalls.GetData(), uint32_t(RigidDrawCalls.Size()));
}

// ---------------------------------------------------------------------------
// Rendering data

namespace
{
// Fills the leading elements of desc and leaves the strides to the caller. Elements past the count
// stay as they were, and later loops stop at the first one of type MESHDECLTYPE_UNUSED.
bool ReadDeclarationElements(TemplateBinaryReader& reader, VertexDeclarationDesc& desc)
{
    uint32_t count = 0;
    if (!reader.ReadU32(count))
        return false;
    // The count comes from the mesh file: outside data, said in a line.
    if (count > VertexDeclarationDesc::MAX_ELEMENTS)
    {
        GameConsole::PrintError(0, "Broken mesh data: a vertex declaration of %u elements, more than %u", count,
                                unsigned(VertexDeclarationDesc::MAX_ELEMENTS));
        return false;
    }
    // The bound on count keeps this read inside the array. The 8-byte elements are copied raw, so
    // the memory layout of VertexElement is part of the file format.
    if (!reader.Read(desc.VertexElements, count * 8))
        return false;
    // The offset limit applies to used elements only; an unused one may carry any offset.
    for (uint32_t i = 0; i < count; ++i)
        if (desc.VertexElements[i].Type != MESHDECLTYPE_UNUSED && desc.VertexElements[i].Offset >= 256)
            return false;
    return true;
}

// The descriptor is copied byte for byte, so the order and width of its members are part of the
// file format.
bool ReadIndexDesc(TemplateBinaryReader& reader, MeshIndexBufferDesc& desc)
{
    return reader.Read(&desc, sizeof(desc));
}

// Every index below the vertex count.
bool IndicesInRange(const uint16_t* indices, uint32_t count, uint32_t vertexCount)
{
    // An empty list passes without the pointer being read, which lets an empty index block through
    // even when there are no vertices. With a vertexCount of 0, any index at all fails.
    for (uint32_t i = 0; i < count; ++i)
        if (indices[i] >= vertexCount)
            return false;
    return true;
}

// Bytes one element of a declaration type takes (0 for types the copy does not know).
uint32_t ElementSize(uint8_t type)
{
    switch (type)
    {
    case MESHDECLTYPE_FLOAT3:
        return 12;
    case MESHDECLTYPE_SHORT4N:
        return 8;
    default:
        // Types other than the two above count as 4 bytes when ReadBlock holds an element against
        // the stride.
        return 4;
    }
}

// The job of a block of `size` bytes read straight from the file.
template <class Job>
bool ReadIntoJob(TemplateBinaryReader& reader, Job& job, uint32_t size)
{
    // An empty block counts as read and leaves job.Data untouched.
    return size == 0 || reader.Read(job.Data, size);
}

// ReadBlock asks this once, before it makes any job. When the answer is false the jobs serve only
// as buffers: the block is still parsed and checked and the CPU copies are kept, but no job is
// submitted.
bool RendererTakesJobs() { return gBrenilRenderer.IsRunning() && gBrenilRenderer.GetDevice(); }

// Moves the buffer out of the job; the cleared pointer leaves the caller to own the bytes. Call it
// only after the job has been waited for, since a submitted job may still be reading them.
uint8_t* TakeJobData(DataCreationJob& job)
{
    uint8_t* data = job.Data;
    job.Data = nullptr;
    job.DataSize = 0;
    return data;
}

// The creation jobs of one block. Whatever a failed read leaves in them is
// waited for and handed back to the render thread.
struct MeshCreationJobs
{
    std::unique_ptr<VertexDeclarationCreationJob> Declaration, Instancing;
    std::unique_ptr<VertexBufferCreationJob> Vertices;
    std::unique_ptr<IndexBufferCreationJob> Indices, Edges;

    // Runs on every way out of ReadBlock once the jobs exist. Waiting comes first because a
    // submitted job may still be using its data or storing its result. Where ReadBlock has already
    // taken the results, the pointers here are null, so nothing the mesh now holds is released
    // twice.
    ~MeshCreationJobs()
    {
        WaitAll();
        if (Declaration)
            BrenilRendererStreamingInterface::ReleaseResourceJob(TakeDeclaration(*Declaration), false);
        if (Instancing)
            BrenilRendererStreamingInterface::ReleaseResourceJob(TakeDeclaration(*Instancing), false);
        if (Vertices)
            BrenilRendererStreamingInterface::ReleaseResourceJob(Vertices->VertexBuffer, false);
        if (Indices)
            BrenilRendererStreamingInterface::ReleaseResourceJob(Indices->IndexBuffer, false);
        if (Edges)
            BrenilRendererStreamingInterface::ReleaseResourceJob(Edges->IndexBuffer, false);
    }
    // The jobs have different types, so the casts bring them to their common base for one loop.
    // Slots not filled yet are null and passed over. Wait is also called on jobs that were never
    // submitted and has to return for those.
    void WaitAll()
    {
        for (BrenilRendererStreamingInterface* job : {static_cast<BrenilRendererStreamingInterface*>(Declaration.get()),
                                                      static_cast<BrenilRendererStreamingInterface*>(Instancing.get()),
                                                      static_cast<BrenilRendererStreamingInterface*>(Vertices.get()),
                                                      static_cast<BrenilRendererStreamingInterface*>(Indices.get()),
                                                      static_cast<BrenilRendererStreamingInterface*>(Edges.get())})
            if (job)
                job->Wait();
    }
    // The job's result; a job that never ran drops its signature here.
    static DeviceVertexDeclaration* TakeDeclaration(VertexDeclarationCreationJob& job)
    {
        // A second call on the same job deletes null and returns null. That happens after each
        // read that gets past WaitAll: ReadBlock takes the declaration first, and the destructor
        // asks again.
        delete job.Signature;
        job.Signature = nullptr;
        DeviceVertexDeclaration* result = job.VertexDeclaration;
        job.VertexDeclaration = nullptr;
        return result;
    }
};
}  // namespace

bool MeshTemplateRenderingData::ReadFlagBytes(TemplateBinaryReader& reader, uint32_t v)
{
    // Bytes in file order per version; -1 is a skipped byte.
    static const int8_t order20[] = {0, 2};
    static const int8_t order22[] = {0, 2, 3};
    static const int8_t order24[] = {0, 2, 3, 4};
    static const int8_t order27[] = {0, 2, 1, 3, 4};
    static const int8_t order28[] = {0, 2, 1, 3, 4, -1};
    static const int8_t order31[] = {0, 2, 1, 7, 3, 4, -1};
    static const int8_t order35[] = {0, 2, 1, 7, 3, 4};
    static const int8_t order48[] = {0, 2, 1, 7, 3, 4, 6};
    static const int8_t order49[] = {0, 2, 1, 5, 7, 3, 4, 6};
    const int8_t* order = nullptr;
    uint32_t count = 0;
// The macro takes the array itself and not the pointer, so sizeof gives the whole table, and with
// one-byte entries that is also the number of entries.
#define MESH_FLAG_ORDER(o) (order = o, count = sizeof(o))
    if (v < 20)
        ;
    else if (v <= 21)
        MESH_FLAG_ORDER(order20);
    else if (v <= 23)
        MESH_FLAG_ORDER(order22);
    else if (v <= 26)
        MESH_FLAG_ORDER(order24);
    else if (v <= 27)
        MESH_FLAG_ORDER(order27);
    else if (v <= 30)
        MESH_FLAG_ORDER(order28);
    else if (v <= 34)
        MESH_FLAG_ORDER(order31);
    else if (v <= 47)
        MESH_FLAG_ORDER(order35);
    else if (v == 48)
        MESH_FLAG_ORDER(order48);
    else
        MESH_FLAG_ORDER(order49);
#undef MESH_FLAG_ORDER
    // Marks the flags that came from the file, so that the defaults fill only the gaps. Version 22
    // stores three bytes, for Flags 0, 2 and 3; afterwards 1, 5 and 6 become 0, 4 becomes 1, and 7
    // is left alone.
    bool read[8] = {};
    for (uint32_t i = 0; i < count; ++i)
    {
        uint8_t value = 0;
        if (!ReadMeshDataU8(reader, value))
            return false;
        // Versions 28 to 34 end with a byte that has no flag. It is still read, because the data
        // that follows starts after it.
        if (order[i] >= 0)
        {
            Flags[order[i]] = value;
            read[order[i]] = true;
        }
    }
    // Defaults of the bytes the version does not store; 3 and 7 keep their value.
    static const uint8_t defaults[8] = {1, 0, 0, 0, 1, 0, 0, 0};
    // Below version 20 no byte is stored at all, so Flags 0 and 4 become 1 and Flags 1, 2, 5 and 6
    // become 0.
    for (int i = 0; i < 8; ++i)
        if (!read[i] && i != 3 && i != 7)
            Flags[i] = defaults[i];
    return true;
}

// Entry point for reading. The block does not contain its version, so the caller has to know it.
// The mesh must not be under render-thread control yet and must hold no buffers, since ReadBlock
// overwrites those pointers without freeing them. Only a mesh that was read completely is handed
// over.
bool MeshTemplateRenderingData::ReadBinary(TemplateBinaryReader& reader, uint32_t version, const char* templateName)
{
    BR_ASSERT(!ControlledByBRThread);
    BR_ASSERT(!PrimaryVertexBuffer && !PrimaryIndexBuffer && !EdgeIndexBuffer && !VertexDeclaration && !CollisionVertexData && !CollisionIndices);
    if (!ReadBlock(reader, version, templateName))
    {
        GameConsole::PrintError(2, "Broken mesh data in %s", templateName ? templateName : "");
        // The caller deletes the object on its own thread: the device objects
        // made so far go back to the render thread.
        DeviceResource* made[] = {VertexDeclaration, InstancingVertexDeclaration, PrimaryVertexBuffer,
                                  PrimaryIndexBuffer, EdgeIndexBuffer};
        // These are just the objects the mesh had already taken over. Results still in the jobs
        // were given back by the MeshCreationJobs destructor when ReadBlock returned, so the two
        // sets do not overlap.
        for (DeviceResource* resource : made)
            BrenilRendererStreamingInterface::ReleaseResourceJob(resource, false);
        // Cleared so that the mesh keeps no pointer to an object it has given up. CPU copies made
        // so far stay with the mesh.
        VertexDeclaration = InstancingVertexDeclaration = nullptr;
        PrimaryVertexBuffer = nullptr;
        PrimaryIndexBuffer = EdgeIndexBuffer = nullptr;
        return false;
    }
    HandOverToRenderThread();
    return true;
}

// Reads the block strictly in file order. Each buffer is submitted as soon as its bytes are in and
// checked, so the render thread can work while the rest is parsed; WaitAll then lets the results
// move into the mesh. When a read fails earlier, the jobs still hold the device objects; when it
// fails later, the mesh does. Either way they go back to the render thread.
bool MeshTemplateRenderingData::ReadBlock(TemplateBinaryReader& reader, uint32_t v, const char* templateName)
{
    const uint32_t version = v;
    // A word whose value is ignored; WriteBinary puts 0 there.
    if (v >= 36 && !reader.Skip(4))
        return false;
    if (v >= 25 && (!ReadVector(reader, PositionBoxOffset) || !ReadVector(reader, PositionBoxScale)))
        return false;
    if (v >= 26 && v <= 42 && !reader.Skip(64))
        return false;
    if (v >= 44 && (!ReadVector(reader, MappingBoxOffset) || !ReadVector(reader, MappingBoxScale)))
        return false;
    if (!ReadDeclarationElements(reader, PrimaryDeclaration))
        return false;
    if (v >= 23 && !ReadDeclarationElements(reader, SecondaryDeclaration))
        return false;
    if (!reader.ReadU32(VertexCount) || !reader.ReadU32(VertexStride) || !reader.Read(&VertexBufferDesc, 24))
        return false;
    // The product needs 64 bits: 0x10000 vertices with a stride of 0x10000 would wrap to 0 in 32
    // bits and agree with an empty buffer.
    if (!BR_CHECK(uint64_t(VertexBufferDesc.Size)==uint64_t(VertexCount)*VertexStride && "vbDesc.Size==VertexCount*primaryVertexBufferStride"))
        return false;
    // Indices are 16 bits wide, so vertices beyond the first 65536 could not be addressed.
    if (VertexBufferDesc.Size > reader.GetRemaining() || VertexCount > 0x10000)
        return false;

    // The two declarations: the stored elements, then the strides.
    PrimaryDeclaration.Strides[0] = VertexStride;
    // The strides are not among the stored elements and must be set before the declaration jobs
    // are built from these descriptions. The primary declaration uses one stream; the secondary
    // one has a second stream with a stride of 52.
    PrimaryDeclaration.Strides[1] = 0;
    SecondaryDeclaration.Strides[0] = VertexStride;
    SecondaryDeclaration.Strides[1] = 52;
    for (uint32_t i = 0; i < VertexDeclarationDesc::MAX_ELEMENTS; ++i)
    {
        const VertexElement& e = PrimaryDeclaration.VertexElements[i];
        if (e.Type == MESHDECLTYPE_UNUSED)
            break;
        // Each element must belong to stream 0 and end within the vertex. A FLOAT3 at offset 24
        // needs a stride of at least 36.
        if (e.Stream != 0 || uint32_t(e.Offset) + ElementSize(e.Type) > VertexStride)
            return false;
    }
    Name = NameString(templateName);
    const bool submit = RendererTakesJobs();
    MeshCreationJobs jobs;
    jobs.Declaration.reset(new VertexDeclarationCreationJob(PrimaryDeclaration));
    jobs.Instancing.reset(new VertexDeclarationCreationJob(SecondaryDeclaration));

    bool mapping = false;
    for (uint32_t i = 0; i < VertexDeclarationDesc::MAX_ELEMENTS; ++i)
    {
        const VertexElement& e = PrimaryDeclaration.VertexElements[i];
        if (e.Type == MESHDECLTYPE_UNUSED)
            break;
        if (e.Usage == MESHDECLUSAGE_TEXCOORD && e.UsageIndex == 0)
            mapping = true;
    }
    // Only reported: a mesh without a first texture coordinate set is still loaded.
    if (!mapping)
        GameConsole::PrintError(2, "Mesh without mapping: %s", templateName ? templateName : "");
    if (submit)
    {
        // The declarations need nothing more from the file, so their jobs can start before the
        // large blocks are read.
        jobs.Declaration->Submit(false);
        jobs.Instancing->Submit(false);
    }

    // Vertex and index bytes go straight from the file into the jobs.
    jobs.Vertices.reset(new VertexBufferCreationJob(nullptr, VertexBufferDesc.Size, VertexBufferDesc.Size,
                                                    VertexBufferDesc.Usage & ~uint32_t(D3DUSAGE_DYNAMIC),
                                                    VertexBufferDesc.FVF, VertexBufferDesc.Pool, nullptr, false));
    // The dynamic flag was masked out for the device buffer alone. VertexBufferDesc keeps the
    // stored usage, so WriteBinary returns it unchanged.
    if (!ReadIntoJob(reader, *jobs.Vertices, VertexBufferDesc.Size))
        return false;
    // Once submitted, the bytes are shared with the render thread. This thread does not touch them
    // again until WaitAll has returned.
    if (submit && VertexBufferDesc.Size)
        jobs.Vertices->Submit(false);

    // The size must be even, because each index takes two bytes.
    if (!reader.ReadU32(PrimitiveCount) || !ReadIndexDesc(reader, IndexBufferDesc) ||
        IndexBufferDesc.Size > reader.GetRemaining() || (IndexBufferDesc.Size & 1))
        return false;
    jobs.Indices.reset(new IndexBufferCreationJob(nullptr, IndexBufferDesc.Size, IndexBufferDesc.Size,
                                                  IndexBufferDesc.Usage, IndexBufferDesc.Format, IndexBufferDesc.Pool));
    // The indices are checked before Submit, so none that points past the vertices reaches the
    // device through this job, and the check runs while no other thread uses the bytes.
    if (!ReadIntoJob(reader, *jobs.Indices, IndexBufferDesc.Size) ||
        !IndicesInRange(reinterpret_cast<const uint16_t*>(jobs.Indices->Data), IndexBufferDesc.Size / 2, VertexCount))
        return false;
    if (submit && IndexBufferDesc.Size)
        jobs.Indices->Submit(false);

    if (!reader.ReadU32(EdgePrimitiveCount) || !ReadIndexDesc(reader, EdgeIndexBufferDesc) ||
        EdgeIndexBufferDesc.Size > reader.GetRemaining() || (EdgeIndexBufferDesc.Size & 1))
        return false;
    jobs.Edges.reset(new IndexBufferCreationJob(nullptr, EdgeIndexBufferDesc.Size, EdgeIndexBufferDesc.Size,
                                                EdgeIndexBufferDesc.Usage, EdgeIndexBufferDesc.Format,
                                                EdgeIndexBufferDesc.Pool));
    if (!ReadIntoJob(reader, *jobs.Edges, EdgeIndexBufferDesc.Size) ||
        !IndicesInRange(reinterpret_cast<const uint16_t*>(jobs.Edges->Data), EdgeIndexBufferDesc.Size / 2, VertexCount))
        return false;
    if (submit && EdgeIndexBufferDesc.Size)
        jobs.Edges->Submit(false);

    // Skipped data before the bone count.
    bool ok = true;
    // From here to WaitAll a failure is kept in ok instead of being returned. The results are
    // first moved into the mesh, where ReadBinary finds them and gives them back.
    if (v == 6)
        ok = reader.Skip(4);
    else if (v >= 39 && v <= 53)
    {
        MeshVertexBufferDesc skippedVertices;
        // Versions 39 to 49 hold a vertex descriptor followed by twice its Size in bytes. Versions
        // 50 to 53 hold Size bytes, then an index descriptor with its own bytes. A Size of 100
        // therefore skips 200 bytes in the first form and 100 in the second, before the index
        // part.
        ok = reader.Skip(v >= 50 ? 8 : 4) && reader.Read(&skippedVertices, 24);
        if (ok && v <= 49)
            ok = uint64_t(skippedVertices.Size) * 2 <= reader.GetRemaining() && reader.Skip(skippedVertices.Size * 2);
        else if (ok)
        {
            MeshIndexBufferDesc skippedIndices;
            ok = reader.Skip(skippedVertices.Size) && ReadIndexDesc(reader, skippedIndices) &&
                 reader.Skip(skippedIndices.Size);
        }
    }
    // Versions below 6 store no bone count and get 0. Counts of 128 and more are refused. Any
    // non-zero count makes CreatePipelineStates treat the mesh as skinned.
    BoneCount = 0;
    if (ok && v >= 6)
        ok = reader.ReadU32(BoneCount) && BoneCount < 128;

    // The device objects, once the render thread has made them.
    jobs.WaitAll();
    // Each job pointer is cleared as its result is taken; otherwise the destructor of jobs would
    // release an object the mesh now holds.
    VertexDeclaration = jobs.TakeDeclaration(*jobs.Declaration);
    InstancingVertexDeclaration = jobs.TakeDeclaration(*jobs.Instancing);
    PrimaryVertexBuffer = jobs.Vertices->VertexBuffer;
    jobs.Vertices->VertexBuffer = nullptr;
    PrimaryIndexBuffer = jobs.Indices->IndexBuffer;
    jobs.Indices->IndexBuffer = nullptr;
    EdgeIndexBuffer = jobs.Edges->IndexBuffer;
    jobs.Edges->IndexBuffer = nullptr;
    // The CPU copies: the index bytes are taken over from the jobs, the vertex bytes kept.
    CollisionIndices = reinterpret_cast<uint16_t*>(TakeJobData(*jobs.Indices));
    EdgeIndices = reinterpret_cast<uint16_t*>(TakeJobData(*jobs.Edges));
    VertexData = TakeJobData(*jobs.Vertices);
    if (!ok)
        return false;

    if (v <= 10)
    {
        uint32_t count = 0;
        if (!reader.ReadU32(count) || count > reader.GetRemaining() / 16)
            return false;
        for (uint32_t i = 0; i < count; ++i)
        {
            // Up to version 10 the draw calls stand in this flat list. Their length varies, so
            // they have to be parsed to get past them, and then they are dropped. Presets are read
            // only from version 11 on, so such a mesh ends up without draw calls.
            MeshTemplateDrawCallDefinition discarded;
            if (!discarded.Read(reader, v))
                return false;
        }
    }
    if (v >= 3 && v <= 9)
    {
        if (!SkipCountedRecords(reader, 12))
            return false;
        GameConsole::PrintError(2, "Collision info for %s outdated. Please use mesh editor to refresh it",
                                templateName ? templateName : "");
    }
    if (v >= 10)
    {
        if (v <= 32)
        {
            // The skipped part is a records of c bytes, so 100 and 12 pass over 1200 bytes. The
            // middle value b is read but has no effect.
            uint32_t a = 0, b = 0, c = 0;
            if (!reader.ReadU32(a) || !reader.ReadU32(b) || !reader.ReadU32(c) ||
                uint64_t(a) * c > reader.GetRemaining() || !reader.Skip(a * c))
                return false;
        }
        // Collision vertices are not stored in this form but built from the vertex bytes, so
        // VertexData must already have been taken from its job. Below version 10 none are built.
        BuildCollisionVertices(PrimaryDeclaration, VertexData, VertexCount);
    }
    if (v >= 3 && v <= 31 && !SkipCountedRecords(reader, 6))
        return false;
    if (v >= 11)
    {
        BR_ASSERT(ShaderPresetDefinitions.Size()==0);
        uint32_t count = 0;
        // A preset holds at least the 4 bytes of its draw call count, hence the division by 4.
        // MAX_RECORDS also caps the array when the file is large.
        if (!reader.ReadU32(count) || count > reader.GetRemaining() / 4 || count > MAX_RECORDS)
            return false;
        ShaderPresetDefinitions.Resize(int(count));
        for (uint32_t i = 0; i < count; ++i)
            if (!ShaderPresetDefinitions[int(i)].Read(reader, version))
                return false;
    }
    if (!ReadFlagBytes(reader, v))
        return false;
    if (v >= 61)
    {
        BR_ASSERT(SkinningPresetDefinitions.Size()==0);
        uint32_t count = 0;
        if (!reader.ReadU32(count) || count > reader.GetRemaining() / 8 || count > MAX_RECORDS)
            return false;
        SkinningPresetDefinitions.Resize(int(count));
        for (uint32_t i = 0; i < count; ++i)
            if (!SkinningPresetDefinitions[int(i)].Read(reader))
                return false;
    }
    // Needs the index buffer sizes and all draw calls, so it comes after the whole block. It also
    // comes before the loading below, so a mesh that fails requests no shaders or textures.
    if (!CheckRanges())
        return false;
    // The draw calls start loading their shaders and textures.
    for (ShaderPresetDefinition& preset : ShaderPresetDefinitions)
        for (MeshTemplateDrawCallDefinition& call : preset.DrawCallDefinitions)
        {
            call.LoadTextures();
            call.LoadShaders(false);
        }
    return true;
}

// Makes sure that no draw call reaches past the index buffer. A start of 60 with 20 triangles
// needs 60 + 60 = 120 indices, which is a buffer of 240 bytes. The sums are in 64 bits because
// PrimitiveCount times 3 can exceed 32. Edges are lines and take two indices each.
bool MeshTemplateRenderingData::CheckRanges() const
{
    const uint64_t indexCount = IndexBufferDesc.Size / 2;
    for (const ShaderPresetDefinition& preset : ShaderPresetDefinitions)
        for (const MeshTemplateDrawCallDefinition& call : preset.DrawCallDefinitions)
            if (uint64_t(call.StartIndex) + uint64_t(call.PrimitiveCount) * 3 > indexCount)
                return false;
    return uint64_t(EdgePrimitiveCount) * 2 <= EdgeIndexBufferDesc.Size / 2;
}

// Packs the position of each vertex, and its bone influences where they fit, into a separate
// array. On every early return data, stride and type are null, 0 and 0 together, so a zero stride
// means there are no collision vertices. The old array is freed first, which allows a rebuild.
void MeshTemplateRenderingData::BuildCollisionVertices(const VertexDeclarationDesc& declaration,
                                                       const uint8_t* vertexData, uint32_t vertexCount)
{
    MemoryFree(CollisionVertexData);
    CollisionVertexData = nullptr;
    CollisionVertexStride = 0;
    CollisionVertexType = 0;
    if (!gProjectConfig.GetCollisionVertices() || !vertexData ||
        declaration.VertexElements[0].Type == MESHDECLTYPE_UNUSED)
        return;
    int position = -1, weights = -1, indices = -1;
    for (int i = 0; i < int(VertexDeclarationDesc::MAX_ELEMENTS); ++i)
    {
        const VertexElement& e = declaration.VertexElements[i];
        if (e.Type == MESHDECLTYPE_UNUSED)
            break;
        // The loop runs on to the end, so if a usage occurs more than once the last element wins.
        // UsageIndex is not looked at.
        if (e.Usage == MESHDECLUSAGE_POSITION)
            position = i;
        else if (e.Usage == MESHDECLUSAGE_BLENDWEIGHT)
            weights = i;
        else if (e.Usage == MESHDECLUSAGE_BLENDINDICES)
            indices = i;
    }
    if (vertexCount == 0 || position < 0)
        return;
    const VertexElement& p = declaration.VertexElements[position];
    uint32_t positionBytes = 0;
    if (p.Type == MESHDECLTYPE_FLOAT3)
    {
        positionBytes = 12;
        CollisionVertexType = MESHVERTEX_FLOAT3;
    }
    else if (p.Type == MESHDECLTYPE_SHORT4N)
    {
        positionBytes = 8;
        CollisionVertexType = MESHVERTEX_SHORT4N;
    }
    else
        return;
    const uint32_t stride = declaration.Strides[0];
    // Influences are copied as one piece of 8 bytes. That works only if the weights are the next
    // element after the indices and start exactly 4 bytes later, for instance indices at offset 24
    // and weights at 28.
    bool influences = indices >= 0 && weights == indices + 1 &&
                      declaration.VertexElements[weights].Offset == declaration.VertexElements[indices].Offset + 4;
    // The eight influence bytes must lie inside the vertex.
    if (influences && uint32_t(declaration.VertexElements[indices].Offset) + 8 > stride)
        influences = false;
    // The type was set before this check, so it has to be cleared again to keep it in step with
    // the zero stride.
    if (uint32_t(p.Offset) + positionBytes > stride)
    {
        CollisionVertexType = 0;
        return;
    }
    // FLOAT3 positions give 12 bytes or 20 with influences, SHORT4N positions 8 or 16. The
    // influence bit in the type tells the two layouts apart.
    CollisionVertexStride = positionBytes + (influences ? 8 : 0);
    if (influences)
        CollisionVertexType |= MESHVERTEX_INFLUENCES;
    CollisionVertexData = static_cast<uint8_t*>(CountedMalloc(size_t(vertexCount) * CollisionVertexStride));
    uint8_t* out = CollisionVertexData;
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        const uint8_t* vertex = vertexData + size_t(i) * stride;
        // Positions are copied in their stored form. SHORT4N values are not converted here, so a
        // user of the array has to go by CollisionVertexType.
        std::memcpy(out, vertex + p.Offset, positionBytes);
        out += positionBytes;
        if (influences)
        {
            std::memcpy(out, vertex + declaration.VertexElements[indices].Offset, 8);
            out += 8;
        }
    }
}

// Writes the block for the newest version and must follow the order of ReadBlock. The version
// number, the template name and the strides inside the declarations are not written: the first two
// reach ReadBinary as arguments, and the strides are set again from VertexStride. Collision
// vertices are left out too, as reading rebuilds them.
void MeshTemplateRenderingData::WriteBinary(MeshDataWriter& writer) const
{
    BR_ASSERT(!ScheduledForDeletion);
    writer.U32(0);
    WriteVector(writer, PositionBoxOffset);
    WriteVector(writer, PositionBoxScale);
    WriteVector(writer, MappingBoxOffset);
    WriteVector(writer, MappingBoxScale);
    // Only the elements counted by GetElementCount are stored, each in 8 bytes, matching the raw
    // read in ReadDeclarationElements.
    const uint32_t primaryCount = PrimaryDeclaration.GetElementCount();
    writer.U32(primaryCount);
    writer.Bytes(PrimaryDeclaration.VertexElements, primaryCount * 8);
    const uint32_t secondaryCount = SecondaryDeclaration.GetElementCount();
    writer.U32(secondaryCount);
    writer.Bytes(SecondaryDeclaration.VertexElements, secondaryCount * 8);
    writer.U32(VertexCount);
    writer.U32(VertexStride);
    writer.Bytes(&VertexBufferDesc, 24);
    writer.Bytes(VertexData, VertexData ? VertexBufferDesc.Size : 0);
    writer.U32(PrimitiveCount);
    writer.Bytes(&IndexBufferDesc, 20);
    writer.Bytes(CollisionIndices, CollisionIndices ? IndexBufferDesc.Size : 0);
    writer.U32(EdgePrimitiveCount);
    writer.Bytes(&EdgeIndexBufferDesc, 20);
    writer.Bytes(EdgeIndices, EdgeIndices ? EdgeIndexBufferDesc.Size : 0);
    writer.U32(BoneCount);
    writer.U32(uint32_t(ShaderPresetDefinitions.Size()));
    for (const ShaderPresetDefinition& preset : ShaderPresetDefinitions)
        preset.Write(writer);
    // The same order as the table for version 49 and up in ReadFlagBytes. If one changes without
    // the other, flags come back in the wrong places.
    static const int order[] = {0, 2, 1, 5, 7, 3, 4, 6};
    for (int index : order)
        writer.U8(Flags[index]);
    writer.U32(uint32_t(SkinningPresetDefinitions.Size()));
    for (const SkinningPresetDefinition& preset : SkinningPresetDefinitions)
        preset.Write(writer);
}

// Compares file contents and CPU data, not device objects. The name counts as well, so the same
// mesh read under two template names is not equal.
bool MeshTemplateRenderingData::Equals(const MeshTemplateRenderingData& o) const
{
    // The order of the tests matters. The descriptors and counts are compared before the buffers,
    // so by the time the bytes are compared both sides are known to have the same size, and the
    // size taken from this object fits the other one too.
    if (!(PositionBoxOffset == o.PositionBoxOffset && PositionBoxScale == o.PositionBoxScale &&
          MappingBoxOffset == o.MappingBoxOffset && MappingBoxScale == o.MappingBoxScale &&
          VertexDeclarationDesc::Compare(PrimaryDeclaration, o.PrimaryDeclaration) == 0 &&
          VertexDeclarationDesc::Compare(SecondaryDeclaration, o.SecondaryDeclaration) == 0 &&
          VertexCount == o.VertexCount && VertexStride == o.VertexStride && PrimitiveCount == o.PrimitiveCount &&
          EdgePrimitiveCount == o.EdgePrimitiveCount && BoneCount == o.BoneCount &&
          BytesEqual(&VertexBufferDesc, &o.VertexBufferDesc, 24) && BytesEqual(&IndexBufferDesc, &o.IndexBufferDesc, 20) &&
          BytesEqual(&EdgeIndexBufferDesc, &o.EdgeIndexBufferDesc, 20) &&
          BytesEqual(VertexData, o.VertexData, VertexBufferDesc.Size) &&
          BytesEqual(CollisionIndices, o.CollisionIndices, IndexBufferDesc.Size) &&
          BytesEqual(EdgeIndices, o.EdgeIndices, EdgeIndexBufferDesc.Size) && BytesEqual(Flags, o.Flags, 8) &&
          CollisionVertexStride == o.CollisionVertexStride && CollisionVertexType == o.CollisionVertexType &&
          BytesEqual(CollisionVertexData, o.CollisionVertexData, VertexCount * CollisionVertexStride) &&
          Name == o.Name))
        return false;
    // Equal preset counts are required before the loops below index both arrays with the same i.
    if (ShaderPresetDefinitions.Size() != o.ShaderPresetDefinitions.Size() ||
        SkinningPresetDefinitions.Size() != o.SkinningPresetDefinitions.Size())
        return false;
    for (int i = 0; i < ShaderPresetDefinitions.Size(); ++i)
    {
        const ShaderPresetDefinition& a = ShaderPresetDefinitions[i];
        const ShaderPresetDefinition& b = o.ShaderPresetDefinitions[i];
        if (a.Name != b.Name || a.OutlineGroups != b.OutlineGroups ||
            a.DrawCallDefinitions.Size() != b.DrawCallDefinitions.Size())
            return false;
        // Draw calls are compared by position, so two presets with the same calls in another order
        // are not equal.
        for (int j = 0; j < a.DrawCallDefinitions.Size(); ++j)
            if (!a.DrawCallDefinitions[j].Equals(b.DrawCallDefinitions[j]))
                return false;
    }
    for (int i = 0; i < SkinningPresetDefinitions.Size(); ++i)
    {
        const SkinningPresetDefinition& a = SkinningPresetDefinitions[i];
        const SkinningPresetDefinition& b = o.SkinningPresetDefinitions[i];
        if (a.Name != b.Name || a.RigidDrawCalls.Size() != b.RigidDrawCalls.Size() ||
            !BytesEqual(a.RigidDrawCalls.GetData(), b.RigidDrawCalls.GetData(), uint32_t(a.RigidDrawCalls.Size())))
            return false;
    }
    return true;
}
