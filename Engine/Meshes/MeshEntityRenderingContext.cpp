/*
 * Carries mesh state from the game thread to the render thread and hands it to the draws. Each
 * Post method packs its value into bytes; Post either queues them as a render task, which
 * HandleTask later unpacks, or applies them at once, and both routes end in Execute, which changes
 * the fields. The layout is therefore agreed in three places: the packing method, the size logic
 * in HandleTask and the size check in Execute. The gather and draw methods read what Execute last
 * stored and, apart from DrawFakeShadow, do nothing without rendering data.
 */
#include "Engine/Meshes/MeshEntityRenderingContext.h"

#include <cstring>
#include <vector>

#include "Core/Memory.h"
#include "Core/RandomSeed.h"
#include "Engine/Graphics/InstancingManager.h"
#include "Engine/Graphics/MeshFakeShadowDefinition.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/MobileFakeShadow.h"
#include "Engine/Renderer/RenderTask.h"
#include "Engine/Renderer/RendererLight.h"
#include "Engine/Scene/Entity.h"

namespace
{
// Sent as 20 bytes, 16 for the vector and 4 for the id. The size is written out as a number
// because sizeof could include padding after the id.
struct MappingPayload
{
    Vector UVMulAdd;
    uint32_t LightmapID;
};
}  // namespace

MeshEntityRenderingContext::MeshEntityRenderingContext(uint32_t ownerIndex, const Entity* entity,
                                                       const EntityTemplate* entityTemplate, uint32_t renderFlags,
                                                       MeshTemplateRenderingData* renderingData, int32_t shaderPreset,
                                                       int32_t skinningPreset, const Vector& colour,
                                                       const LightmapMapping& mapping)
    : EntityRenderingContext(ownerIndex, entity, entityTemplate, renderFlags),
      Lightmap(mapping),
      ShaderPresetIndex(shaderPreset),
      SkinningPresetIndex(skinningPreset)
{
    BR_ASSERT(entity && entity->IsMesh());
    RandomValue = gRandomSeed.CongruentialRandom();
    Alpha = 1.0f;
    Value = 1;
    SetColorMultiplierNow(colour);
    // Comes last because Post may run Execute immediately, and SetRenderingData then works on this
    // object while the constructor is still running.
    if (renderingData)
        PostRenderingData(renderingData);
}

MeshEntityRenderingContext::~MeshEntityRenderingContext()
{
    // The context owns the palette. FakeShadowData is a borrowed pointer and is not freed here.
    delete[] BoneMatrices;
    BoneMatrices = nullptr;
    DrawCallColors.Clear();
    RenderingData = nullptr;
}

// ---------------------------------------------------------------------------
// Game thread

void MeshEntityRenderingContext::Post(int32_t command, const void* data, uint32_t size)
{
    // Both branches must leave the same state behind. The extra 8 bytes in the task are the
    // context pointer, which HandleTask has to read before the data.
    if (gBrenilRenderer.IsThreadInterfaceInitialized())
    {
        // The task: function, adjustment, sub-command, the context, then the
        // sub-command's data (its size follows from the sub-command).
        RenderTaskWriter writer =
            gBrenilRenderer.BeginCall(&MeshEntityRenderingContext::HandleTask, static_cast<uint32_t>(command), 8 + size);
        writer.PutPointer(this);
        if (size)
            writer.PutBytes(data, size);
        return;
    }
    Execute(command, static_cast<const uint8_t*>(data), size);
}

uint32_t MeshEntityRenderingContext::GetFixedDataSize(int32_t command)
{
    // These sizes have to equal the ones the Post methods send and Execute checks. Commands with a
    // count, and unknown ones, give 0; HandleTask deals with the counted ones before it asks here.
    switch (command)
    {
    case MESHCONTEXTCOMMAND_RENDERINGDATA:
    case MESHCONTEXTCOMMAND_FAKESHADOWDATA:
        return 8;
    case MESHCONTEXTCOMMAND_SHADERPRESET:
    case MESHCONTEXTCOMMAND_SKINNINGPRESET:
    case MESHCONTEXTCOMMAND_OUTLINEINDEX:
    case MESHCONTEXTCOMMAND_FAKESHADOWSTRENGTH:
        return 4;
    case MESHCONTEXTCOMMAND_LIGHTMAPMAPPING:
        return 20;
    case MESHCONTEXTCOMMAND_OUTLINESTATE:
        return 1;
    default:
        return 0;
    }
}

void MeshEntityRenderingContext::HandleTask(BrenilRenderer* renderer, uint32_t argument, RenderTaskStream& stream)
{
    (void)renderer;
    const int32_t command = static_cast<int32_t>(argument);
    MeshEntityRenderingContext* context = stream.GetPointer<MeshEntityRenderingContext>();
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    if (command == MESHCONTEXTCOMMAND_BONEMATRIXRANGE)
    {
        // Palette size, first bone, count, then the run.
        data = stream.Take(12);
        uint32_t count = 0;
        if (data)
            std::memcpy(&count, data + 8, 4);
        // The product needs 64 bits: 89,478,486 matrices would wrap to 32 bytes in 32 bits and
        // pass the limit test. Two matrices give 96 bytes and a size of 108.
        const uint64_t records = uint64_t(count) * 48u;
        if (!data || records > RENDERTASK_MAX_PAYLOAD || (records && !stream.Take(uint32_t(records))))
        {
            stream.Fail();
            return;
        }
        size = 12 + uint32_t(records);
    }
    else if (command == MESHCONTEXTCOMMAND_BONEMATRICES || command == MESHCONTEXTCOMMAND_DRAWCALLCOLORS)
    {
        // A count, then that many records; the records follow the count in
        // the task, so both are one block.
        data = stream.Take(4);
        uint32_t count = 0;
        if (data)
            std::memcpy(&count, data, 4);
        // A matrix is 12 floats (48 bytes), a colour 4 floats (16 bytes). Three colours make 48
        // bytes of records and a size of 52.
        const uint64_t records = uint64_t(count) * (command == MESHCONTEXTCOMMAND_BONEMATRICES ? 48u : 16u);
        if (!data || records > RENDERTASK_MAX_PAYLOAD || (records && !stream.Take(uint32_t(records))))
        {
            stream.Fail();
            return;
        }
        size = 4 + uint32_t(records);
    }
    else
    {
        size = GetFixedDataSize(command);
        data = size ? stream.Take(size) : nullptr;
    }
    // A command without data is valid with a null pointer; a missing context, or missing data for
    // a nonzero size, fails the stream.
    if (stream.HasFailed() || !context || (size && !data))
    {
        stream.Fail();
        return;
    }
    if (!context->Execute(command, data, size))
        stream.Fail();
}

void MeshEntityRenderingContext::PostRenderingData(MeshTemplateRenderingData* renderingData)
{
    // Widened to 64 bits so that the payload is 8 bytes whatever the platform's pointer size. Only
    // the address travels, so the object must still exist when the command is applied.
    const uint64_t pointer = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(renderingData));
    Post(MESHCONTEXTCOMMAND_RENDERINGDATA, &pointer, 8);
}

void MeshEntityRenderingContext::PostShaderPreset(int32_t index) { Post(MESHCONTEXTCOMMAND_SHADERPRESET, &index, 4); }
void MeshEntityRenderingContext::PostSkinningPreset(int32_t index) { Post(MESHCONTEXTCOMMAND_SKINNINGPRESET, &index, 4); }
void MeshEntityRenderingContext::PostOutlineIndex(int32_t index) { Post(MESHCONTEXTCOMMAND_OUTLINEINDEX, &index, 4); }

void MeshEntityRenderingContext::PostBoneMatrices(uint32_t count, const float* matrices)
{
    // A palette that fits one task is sent whole further down. A larger one is cut into runs, each
    // of which Execute can apply without the others.
    if (count > MAX_BONES_PER_TASK && matrices)
    {
        // Execute refuses a larger total as well; stopping here keeps such runs from being posted
        // at all.
        if (!BR_CHECK(count <= MAX_PALETTE_BONES))
            return;
        std::vector<uint8_t> data(12 + size_t(MAX_BONES_PER_RANGE) * 48);
        for (uint32_t first = 0; first < count; first += MAX_BONES_PER_RANGE)
        {
            // The last run takes the remainder. If a run held 80 bones, 200 bones would go out as
            // 80, 80 and 40, starting at 0, 80 and 160.
            const uint32_t run = count - first < MAX_BONES_PER_RANGE ? count - first : MAX_BONES_PER_RANGE;
            // Every run repeats the full bone count, because whichever arrives first has to size
            // the whole palette.
            const uint32_t header[3] = {count, first, run};
            std::memcpy(data.data(), header, 12);
            std::memcpy(data.data() + 12, matrices + size_t(first) * 12, size_t(run) * 48);
            Post(MESHCONTEXTCOMMAND_BONEMATRIXRANGE, data.data(), 12 + run * 48);
        }
        return;
    }
    // The vector starts zeroed, so a null pointer with a nonzero count sends zero matrices. A
    // count of 0 sends just the 4-byte count, which makes Execute drop the palette.
    std::vector<uint8_t> data(4 + size_t(count) * 48);
    std::memcpy(data.data(), &count, 4);
    if (count && matrices)
        std::memcpy(data.data() + 4, matrices, size_t(count) * 48);
    Post(MESHCONTEXTCOMMAND_BONEMATRICES, data.data(), static_cast<uint32_t>(data.size()));
}

void MeshEntityRenderingContext::PostLightmapMapping(const LightmapMapping& mapping)
{
    MappingPayload payload{mapping.UVMulAdd, mapping.LightmapID};
    Post(MESHCONTEXTCOMMAND_LIGHTMAPMAPPING, &payload, 20);
}

void MeshEntityRenderingContext::PostOutlineState(uint8_t state) { Post(MESHCONTEXTCOMMAND_OUTLINESTATE, &state, 1); }

void MeshEntityRenderingContext::PostFakeShadowData(const void* data)
{
    // The context stores this address and reads through it at every DrawFakeShadow. It must point
    // to a MeshFakeShadowDefinition that lives until another pointer, or null, has been applied.
    const uint64_t pointer = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(data));
    Post(MESHCONTEXTCOMMAND_FAKESHADOWDATA, &pointer, 8);
}

void MeshEntityRenderingContext::PostFakeShadowStrength(float strength)
{
    Post(MESHCONTEXTCOMMAND_FAKESHADOWSTRENGTH, &strength, 4);
}

void MeshEntityRenderingContext::PostDrawCallColors(const DynArray<Vector>* colours)
{
    // A null list becomes a count of 0, which Execute turns into an empty list. Two colours give 4
    // + 32 = 36 bytes.
    const uint32_t count = colours ? static_cast<uint32_t>(colours->Size()) : 0;
    std::vector<uint8_t> data(4 + size_t(count) * 16);
    std::memcpy(data.data(), &count, 4);
    for (uint32_t i = 0; i < count; ++i)
        std::memcpy(data.data() + 4 + i * 16, &(*colours)[int(i)], 16);
    Post(MESHCONTEXTCOMMAND_DRAWCALLCOLORS, data.data(), static_cast<uint32_t>(data.size()));
}

// ---------------------------------------------------------------------------
// Render thread

bool MeshEntityRenderingContext::Execute(int32_t command, const uint8_t* data, uint32_t size)
{
    // Each case checks the size before it reads, and returns false without touching the state if
    // it is wrong. Values are read with memcpy since the byte block promises no alignment.
    switch (command)
    {
    case MESHCONTEXTCOMMAND_RENDERINGDATA:
    {
        if (size != 8)
            return false;
        uint64_t pointer;
        std::memcpy(&pointer, data, 8);
        SetRenderingData(reinterpret_cast<MeshTemplateRenderingData*>(static_cast<uintptr_t>(pointer)));
        return true;
    }
    case MESHCONTEXTCOMMAND_SHADERPRESET:
    case MESHCONTEXTCOMMAND_SKINNINGPRESET:
    case MESHCONTEXTCOMMAND_OUTLINEINDEX:
    {
        if (size != 4)
            return false;
        int32_t value;
        std::memcpy(&value, data, 4);
        (command == MESHCONTEXTCOMMAND_SHADERPRESET
             ? ShaderPresetIndex
             : (command == MESHCONTEXTCOMMAND_SKINNINGPRESET ? SkinningPresetIndex : OutlineIndex)) = value;
        return true;
    }
    case MESHCONTEXTCOMMAND_BONEMATRICES:
    {
        uint32_t count = 0;
        if (size < 4)
            return false;
        std::memcpy(&count, data, 4);
        // The size must match the count exactly, so the copy below can neither read past the data
        // nor leave bones unset.
        if (size != 4 + uint64_t(count) * 48)
            return false;
        // The storage is replaced only when the count changes; an ordinary pose update overwrites
        // it in place. BoneMatrices is null exactly when BoneCount is 0, which the draws rely on.
        if (count != BoneCount)
        {
            delete[] BoneMatrices;
            BoneMatrices = count ? new float[size_t(count) * 12] : nullptr;
            BoneCount = count;
        }
        if (count)
            std::memcpy(BoneMatrices, data + 4, size_t(count) * 48);
        return true;
    }
    case MESHCONTEXTCOMMAND_BONEMATRIXRANGE:
    {
        if (size < 12)
            return false;
        uint32_t header[3];
        std::memcpy(header, data, 12);
        const uint32_t total = header[0], first = header[1], count = header[2];
        // The order of the tests matters: once first is known not to exceed total, total - first
        // cannot wrap. With total 200 and first 160, a count of 40 passes and 41 fails.
        if (size != 12 + uint64_t(count) * 48 || total > MAX_PALETTE_BONES || first > total || count > total - first)
            return false;
        if (total != BoneCount)
        {
            delete[] BoneMatrices;
            // Zeroed, because this run fills only part of the palette. When the total is
            // unchanged, bones whose run has not arrived yet keep their previous matrices.
            BoneMatrices = total ? new float[size_t(total) * 12]() : nullptr;
            BoneCount = total;
        }
        if (count)
            std::memcpy(BoneMatrices + size_t(first) * 12, data + 12, size_t(count) * 48);
        return true;
    }
    case MESHCONTEXTCOMMAND_LIGHTMAPMAPPING:
    {
        if (size != 20)
            return false;
        MappingPayload payload;
        std::memcpy(static_cast<void*>(&payload), data, 20);
        Lightmap = LightmapMapping(payload.UVMulAdd, payload.LightmapID);
        return true;
    }
    case MESHCONTEXTCOMMAND_OUTLINESTATE:
        if (size != 1)
            return false;
        OutlineState = data[0];
        return true;
    case MESHCONTEXTCOMMAND_FAKESHADOWDATA:
    {
        if (size != 8)
            return false;
        uint64_t pointer;
        std::memcpy(&pointer, data, 8);
        FakeShadowData = reinterpret_cast<const void*>(static_cast<uintptr_t>(pointer));
        return true;
    }
    case MESHCONTEXTCOMMAND_FAKESHADOWSTRENGTH:
        if (size != 4)
            return false;
        std::memcpy(&FakeShadowStrength, data, 4);
        return true;
    case MESHCONTEXTCOMMAND_DRAWCALLCOLORS:
    {
        uint32_t count = 0;
        if (size < 4)
            return false;
        std::memcpy(&count, data, 4);
        if (size != 4 + uint64_t(count) * 16)
            return false;
        // The new list replaces the old one instead of extending it; a count of 0 leaves it empty.
        DrawCallColors.Clear();
        for (uint32_t i = 0; i < count; ++i)
        {
            Vector colour;
            std::memcpy(static_cast<void*>(&colour), data + 4 + i * 16, 16);
            DrawCallColors.Add(colour);
        }
        return true;
    }
    default:
        // Returns true after the assertion, so an unknown command does not make HandleTask fail
        // the stream.
        BR_ASSERT(false);
        return true;
    }
}

void MeshEntityRenderingContext::SetRenderingData(MeshTemplateRenderingData* renderingData)
{
    RenderingData = renderingData;
    // Cleared first because the lines below only set bits. Without this, bits of the previous
    // rendering data would survive a switch, or a change to null.
    RenderFlags &= ~(0x2u | 0x20u | 0x40u);
    if (!renderingData)
        return;
    // Flags[4] sets 0x2, Flags[6] sets 0x20 and Flags[5] sets 0x40; these are the same three bits
    // that were cleared above.
    RenderFlags |= (renderingData->Flags[4] ? 0x2u : 0u) | (renderingData->Flags[6] ? 0x20u : 0u);
    if (renderingData->Flags[5])
        RenderFlags |= 0x40u;
    // A context that samples the light probes does so for its new look.
    RefreshLightProbe();
}

void MeshEntityRenderingContext::AddInstance(InstancingManager& instancing)
{
    MeshTemplateRenderingData* data = RenderingData.Get();
    if (!data)
        return;
    // The rendering data is identified by its address. The preset is narrowed to 16 bits, so a
    // value of -1 would arrive as 65535.
    instancing.AddInstance(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(data)), World, LinearColor,
                           static_cast<uint16_t>(ShaderPresetIndex), Mirrored ? 1 : 0);
}

void MeshEntityRenderingContext::DrawFakeShadow(const Matrix& world)
{
    if (!FakeShadowData)
        return;
    // The bone count is passed as 0 when there is no palette, so the two arguments agree.
    gMobileFakeShadow.Render(world, InverseWorld, BoneMatrices, BoneMatrices ? BoneCount : 0,
                             *static_cast<const MeshFakeShadowDefinition*>(FakeShadowData), FakeShadowStrength);
}

void MeshEntityRenderingContext::GatherRenderTasks(const Matrix& world, const Vector& tint, uint32_t flags,
                                                   uint32_t technique)
{
    MeshTemplateRenderingData* data = RenderingData.Get();
    if (!data)
        return;
    MeshDrawParams params;
    params.World = world;
    params.InverseWorld = InverseWorld;
    params.LocalBounds = LocalBounds;
    // The tint multiplies the context's own colour for this gathering only; LinearColor is left
    // alone.
    params.Colour.Mul(LinearColor, tint);
    params.Alpha = Alpha;
    params.Mirrored = Mirrored ? 1 : 0;
    params.OutlineEnabled = OutlineState;
    params.OutlineIndex = OutlineIndex;
    params.ShaderPreset = ShaderPresetIndex;
    params.SkinningPreset = SkinningPresetIndex;
    // Palette and draw-call colours point into the context's own storage. Execute may free or
    // rebuild that storage, so the pointers are good only until the next such command.
    params.BonePalette = BoneCount ? BoneMatrices : nullptr;
    params.Lightmap = Lightmap;
    // Has to be set before the mobile branch, which works the visible lights into
    // params.LightProbes; assigning it later would overwrite them.
    params.LightProbes = LightProbe;
    if (technique & GATHERTECHNIQUE_MOBILE)
    {
        // The midpoint of the local box: a minimum of -1 and a maximum of 3 give 1. Setting w to 1
        // afterwards lets the world matrix's translation apply.
        Vector centre = (LocalBounds.Min + LocalBounds.Max) * 0.5f;
        centre.w = 1.0f;
        AddLightsToAmbientCube(gBrenilRenderer.GetVisibleLights(), gBrenilRenderer.GetVisibleLightCount(),
                               world.RowTimes(centre), params.LightProbes);
    }
    params.Technique = technique;
    params.Reserved = 1;
    params.RenderFlags = flags;
    params.ClockIndex = 0;
    params.TimeOffset = RandomValue;
    // An empty list gives null rather than the address of an element that does not exist.
    params.PerDrawCallColours = DrawCallColors.Size() ? &DrawCallColors[0] : nullptr;
    params.PerDrawCallColourCount = static_cast<uint32_t>(DrawCallColors.Size());
    MeshTemplateRenderingData::GatherDrawCalls(data, params);
}

uint32_t MeshEntityRenderingContext::GetDrawFlags(uint32_t renderFlags) const
{
    (void)renderFlags;
    const MeshTemplateRenderingData* data = RenderingData.Get();
    if (!data)
        return 0;
    uint32_t flags = data->GetShaderPresetFlags(ShaderPresetIndex);
    // Adds one bit for the outline: index 5 gives 0x20. The default of -1 adds none, and the range
    // test also keeps the shift inside 32 bits, beyond which it is undefined.
    if (OutlineIndex >= 0 && OutlineIndex < 32)
        flags |= 1u << OutlineIndex;
    return flags;
}

void MeshEntityRenderingContext::Draw(bool flag)
{
    // The flag inverts the mirroring: if both are set they cancel out, and if just one is set the
    // draw receives true.
    if (MeshTemplateRenderingData* data = RenderingData.Get())
        data->DrawLod(World, flag != Mirrored, ShaderPresetIndex, SkinningPresetIndex, BoneCount ? BoneMatrices : nullptr,
                      false);
}

void MeshEntityRenderingContext::DrawSimple(const Matrix& matrix)
{
    // The caller's matrix replaces World, while Mirrored still comes from the context and is
    // passed on unchanged.
    if (MeshTemplateRenderingData* data = RenderingData.Get())
        data->DrawLodSimple(matrix, Mirrored, ShaderPresetIndex, SkinningPresetIndex, BoneCount ? BoneMatrices : nullptr);
}
