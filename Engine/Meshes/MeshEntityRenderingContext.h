// MeshEntityRenderingContext: the render-thread twin of a MeshEntity. The
// mesh entity creates it on the game thread and afterwards only posts
// sub-commands (rendering data of the current level, presets, outline,
// lightmap mapping, bone matrices, per-draw-call colours) inside render task
// 40; the render thread applies them in queue order and answers the render
// gathering by handing its state to the rendering data's draws. While no
// render thread takes tasks, the commands are applied at once.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/SafePointer.h"
#include "Engine/Graphics/LightmapMapping.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"
#include "Engine/Renderer/RenderTask.h"
#include "Engine/Scene/EntityRenderingContext.h"

class RenderTaskStream;

// Sub-commands of the context's task.
enum : int32_t
{
    MESHCONTEXTCOMMAND_RENDERINGDATA = 0,
    MESHCONTEXTCOMMAND_SHADERPRESET = 1,
    MESHCONTEXTCOMMAND_SKINNINGPRESET = 2,
    MESHCONTEXTCOMMAND_OUTLINEINDEX = 3,
    MESHCONTEXTCOMMAND_BONEMATRICES = 4,
    MESHCONTEXTCOMMAND_LIGHTMAPMAPPING = 5,
    MESHCONTEXTCOMMAND_OUTLINESTATE = 6,
    MESHCONTEXTCOMMAND_FAKESHADOWDATA = 7,
    MESHCONTEXTCOMMAND_FAKESHADOWSTRENGTH = 8,
    MESHCONTEXTCOMMAND_DRAWCALLCOLORS = 10,
    // A run of a palette too large for one task: the palette's bone count,
    // the first bone and the run's count, then the run's matrices.
    MESHCONTEXTCOMMAND_BONEMATRIXRANGE = 11,
};

class MeshEntityRenderingContext : public EntityRenderingContext
{
public:
    // Game thread. Posts the rendering data when one is given.
    MeshEntityRenderingContext(uint32_t ownerIndex, const Entity* entity, const EntityTemplate* entityTemplate,
                               uint32_t renderFlags, MeshTemplateRenderingData* renderingData, int32_t shaderPreset,
                               int32_t skinningPreset, const Vector& colour, const LightmapMapping& mapping);
    // Render thread: frees the palette and the colours.
    ~MeshEntityRenderingContext() override;

    // ---- Game thread: one task each.
    void PostRenderingData(MeshTemplateRenderingData* renderingData);
    void PostShaderPreset(int32_t index);
    void PostSkinningPreset(int32_t index);
    void PostOutlineIndex(int32_t index);
    // `count` matrices of three rows of four floats: one sub-command 4 when
    // they fit one task, else runs of MAX_BONES_PER_RANGE in sub-commands 11.
    void PostBoneMatrices(uint32_t count, const float* matrices);
    void PostLightmapMapping(const LightmapMapping& mapping);
    void PostOutlineState(uint8_t state);
    void PostFakeShadowData(const void* data);
    void PostFakeShadowStrength(float strength);
    // A null list clears the colours.
    void PostDrawCallColors(const DynArray<Vector>* colours);

    // ---- Render thread.
    // Applies one sub-command (the task handler; also the inline path). False
    // for data of the wrong size.
    bool Execute(int32_t command, const uint8_t* data, uint32_t size);
    void SetRenderingData(MeshTemplateRenderingData* renderingData);
    void GatherRenderTasks(const Matrix& world, const Vector& tint, uint32_t flags, uint32_t technique) override;
    uint32_t GetDrawFlags(uint32_t renderFlags) const override;
    // The rendering data's instance: world matrix, base colour, the shader
    // preset and the mirrored flag.
    void AddInstance(InstancingManager& instancing) override;
    // The fake-shadow record's quads (body and heads posed by the palette),
    // lit in the mesh's own space, faded by FakeShadowStrength.
    void DrawFakeShadow(const Matrix& world) override;
    // The shadow-map draw.
    void Draw(bool flag);
    // Effect elements that show the mesh.
    void DrawSimple(const Matrix& matrix);
    MeshTemplateRenderingData* GetRenderingData() const { return RenderingData.Get(); }

    SafePointer<MeshTemplateRenderingData> RenderingData;
    LightmapMapping Lightmap;
    int32_t ShaderPresetIndex = 0;
    int32_t SkinningPresetIndex = -1;
    uint32_t BoneCount = 0;
    float* BoneMatrices = nullptr;
    const void* FakeShadowData = nullptr;
    float FakeShadowStrength = 1.0f;
    uint8_t OutlineState = 1;
    int32_t OutlineIndex = -1;
    DynArray<Vector> DrawCallColors;
    float RandomValue = 0.0f;
    // The base's alpha.
    float Alpha = 1.0f;

    // Largest palette of one sub-command 4 and bones per sub-command 11 (the
    // task's call header, the context pointer and the counts beside them).
    static constexpr uint32_t MAX_BONES_PER_TASK = (RENDERTASK_MAX_PAYLOAD - RENDERTASK_CALL_HEADER - 8 - 4) / 48;
    static constexpr uint32_t MAX_BONES_PER_RANGE = (RENDERTASK_MAX_PAYLOAD - RENDERTASK_CALL_HEADER - 8 - 12) / 48;
    // Bones a palette may hold (a hierarchy has fewer nodes).
    static constexpr uint32_t MAX_PALETTE_BONES = 255;

    // Bytes of a sub-command's data when they do not depend on a count.
    static uint32_t GetFixedDataSize(int32_t command);

private:
    void Post(int32_t command, const void* data, uint32_t size);
    static void HandleTask(BrenilRenderer* renderer, uint32_t argument, RenderTaskStream& stream);
};
