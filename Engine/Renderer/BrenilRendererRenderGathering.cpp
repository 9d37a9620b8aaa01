// Render gathering: the frame's gathering window (render tasks 41, 64, 39 and
// 42), the three fixed-size lists that registrations are filed into, their
// sort orders and the sequence of techniques that draws them. The objects
// draw themselves through their rendering contexts.
#include <algorithm>
#include <cstring>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Graphics/InstancingManager.h"
#include "Engine/Graphics/PostprocessManager.h"
#include "Engine/Graphics/RenderingDeviceBase.h"
#include "Engine/Graphics/ShaderManager.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/MobileFakeShadow.h"
#include "Engine/Renderer/SceneParameters.h"
#include "Engine/Renderer/SceneParametersWrapper.h"
#include "Engine/Scene/EntityRenderingContext.h"

namespace
{
// Added to view depths so that sort keys stay positive for anything less than 10000 units behind
// the camera. The forward sort compares keys by their bits, which works only without a sign bit.
const float kKeyOffset = 10000.0f;

// For non-negative floats the bits rise with the value: 1.0f is 0x3F800000 and 2.0f is 0x40000000.
// A negative value has the top bit set and would compare above every positive one. Comparing
// integers also keeps a NaN key from breaking the strict ordering that std::stable_sort requires.
uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}
}  // namespace

// ---------------------------------------------------------------------------
// Lists

void BrenilRenderer::AllocateGatheringLists()
{
    // OpaqueList stands for all seven arrays: they are allocated together and freed together, so
    // later calls only reset the counters.
    if (!OpaqueList)
    {
        OpaqueList = new GatheredObject[MAX_OPAQUE_OBJECTS];
        OpaqueSortCopy = new GatheredObject[MAX_OPAQUE_OBJECTS];
        OpaqueSortKeys = new float[MAX_OPAQUE_OBJECTS];
        LayerList = new GatheredObject[MAX_LAYER_OBJECTS];
        _RenderGatheringTaskArray = new GatheredTask[MAX_TRANSPARENT_TASKS];
        _RenderGatheringDistanceArray = new GatheredDistance[MAX_TRANSPARENT_TASKS];
        GroupedDistances = new GatheredDistance[MAX_TRANSPARENT_TASKS];
    }
    OpaqueCount = TransparentCount = TransparentWriteIndex = LayerCount = 0;
    TransparentOverflow = false;
}

// The pointers are cleared as well as freed, so a second call does nothing harmful and
// AllocateGatheringLists can start again. With OpaqueList null, registrations draw at once and
// RenderGatheredNow returns early.
void BrenilRenderer::FreeGatheringLists()
{
    delete[] OpaqueList;
    delete[] OpaqueSortCopy;
    delete[] OpaqueSortKeys;
    delete[] LayerList;
    delete[] _RenderGatheringTaskArray;
    delete[] _RenderGatheringDistanceArray;
    delete[] GroupedDistances;
    OpaqueList = OpaqueSortCopy = LayerList = nullptr;
    OpaqueSortKeys = nullptr;
    _RenderGatheringTaskArray = nullptr;
    _RenderGatheringDistanceArray = GroupedDistances = nullptr;
    OpaqueCount = TransparentCount = TransparentWriteIndex = LayerCount = 0;
}

Vector BrenilRenderer::GetSceneColorVector() const
{
    const SceneParametersWrapper* set = gSceneParameters.GetActiveParams();
    return set ? set->Postprocess.ColorMultipliers[0] : Vector(1.0f, 1.0f, 1.0f, 1.0f);
}

// ---------------------------------------------------------------------------
// The gathering window

void BrenilRenderer::BeginGatheringNow()
{
    // Only the counters are reset; old entries stay in the arrays and are overwritten. The lists
    // hold plain context pointers, so a registered context has to stay alive until
    // RenderGatheredNow is done.
    OpaqueCount = TransparentCount = TransparentWriteIndex = LayerCount = 0;
    VisibleLightCount = 0;
    TransparentOverflow = false;
    GatheringActive = true;
    if (Instancing)
        Instancing->BeginFrame();
}

void BrenilRenderer::AddVisibleLightNow(RendererLight* light)
{
    // A null light, one added outside the window or one beyond the limit is dropped silently.
    if (light && GatheringActive && VisibleLightCount < MAX_VISIBLE_LIGHTS)
        VisibleLights[VisibleLightCount++] = light;
}

// The key is the depth along the view direction of the nearest point of the bounds, not the
// straight distance. With the camera at the origin looking along z, a nearest point of (3, 0, 20)
// and no SortOffset give 10020. Smaller keys are drawn first.
float BrenilRenderer::ComputeOpaqueSortKey(const EntityRenderingContext* context) const
{
    // Without valid bounds there is no nearest point, so the object sorts as if it were at depth
    // 0, and its SortOffset is not applied.
    if (!context->LocalBounds.IsValid())
        return kKeyOffset;
    const Vector& position = Camera.CameraToWorld.v[3];
    const Vector& forward = Camera.CameraToWorld.v[2];
    Vector nearest;
    context->LocalBounds.GetNearestPoint(position, context->World, nearest);
    const Vector d(nearest.x - position.x, nearest.y - position.y, nearest.z - position.z, 0.0f);
    return context->SortOffset + d.Dot3(forward) + kKeyOffset;
}

// The multiplier scales the shifted depth, so small changes weigh heavily: at depth 20, a
// multiplier of 1.01 turns 10020 into 10120.2, as if the object were 100 units farther away.
// SortOffset is added afterwards and is not scaled. The key is computed at registration, so the
// camera must already be set for the frame, whereas opaque keys are computed when drawing starts.
float BrenilRenderer::ComputeTransparentSortKey(const EntityRenderingContext* context) const
{
    const Vector& position = Camera.CameraToWorld.v[3];
    const Vector& forward = Camera.CameraToWorld.v[2];
    Vector nearest;
    context->LocalBounds.GetNearestPoint(position, context->World, nearest);
    const Vector d(nearest.x - position.x, nearest.y - position.y, nearest.z - position.z, 0.0f);
    return context->SortDistanceMultiplier * (d.Dot3(forward) + kKeyOffset) + context->SortOffset;
}

void BrenilRenderer::RegisterRenderObjectNow(EntityRenderingContext* context, uint32_t renderFlags)
{
    if (!context)
        return;
    // This path is also taken while the lists are not allocated, so the code below can index them
    // without further checks. The scene colour is then plain white instead of that of the active
    // parameters.
    if (!GatheringActive || !OpaqueList)
    {
        // Outside a window the object draws at once.
        context->Gather(Vector(1.0f, 1.0f, 1.0f, 1.0f), renderFlags, GATHERTECHNIQUE_IMMEDIATE);
        return;
    }
    // The flag tests are independent, so one object can enter several lists. An object that is
    // both deferred and solid gets a single entry here, and the techniques test its flags again.
    // Once the list is full, further objects are left out.
    if ((renderFlags & (GATHERFLAG_DEFERRED | GATHERFLAG_SOLID)) && OpaqueCount < MAX_OPAQUE_OBJECTS)
        OpaqueList[OpaqueCount++] = GatheredObject{context, renderFlags};
    if (renderFlags & GATHERFLAG_TRANSPARENT)
    {
        // A full list wraps: the oldest entries are overwritten, so the
        // newest MAX_TRANSPARENT_TASKS are drawn.
        if (TransparentWriteIndex >= MAX_TRANSPARENT_TASKS)
        {
            // The flag is needed because TransparentCount stops at the capacity and cannot tell a
            // list that is exactly full from one that has wrapped.
            TransparentOverflow = true;
            TransparentWriteIndex = 0;
        }
        const uint32_t index = TransparentWriteIndex++;
        if (TransparentCount < MAX_TRANSPARENT_TASKS)
            ++TransparentCount;
        GatheredTask& task = _RenderGatheringTaskArray[index];
        task.World = context->World;
        task.Context = context;
        task.RenderFlags = renderFlags;
        task.Technique = context->RenderingPass;
        // Each entry stores the slot of its task, so sorting and grouping move only these small
        // entries while the tasks stay in place.
        _RenderGatheringDistanceArray[index] = GatheredDistance{ComputeTransparentSortKey(context), index};
    }
    // The layer list feeds the outlines. An object enters it only if its draw flags share at least
    // one bit with the current layer mask.
    if ((renderFlags & GATHERFLAG_LAYER) && (context->GetDrawFlags(renderFlags) & State.RenderLayerMask) &&
        LayerCount < MAX_LAYER_OBJECTS)
        LayerList[LayerCount++] = GatheredObject{context, renderFlags};
}

// ---------------------------------------------------------------------------
// Sorting

void BrenilRenderer::SortByBuckets(const GatheredObject* in, const float* keys, uint32_t count, GatheredObject* out,
                                   uint32_t* counts)
{
    // The range below starts from keys[0], which an empty list does not have.
    if (!count)
        return;
    // This is a counting sort over equal slices of the range the keys span. Buckets come out in
    // ascending order, but keys within one bucket keep their input order, so the result is only
    // approximately sorted. With 5 buckets and keys from 0 to 100, key 30 gives 30 * 4 / 100 = 1.2
    // and key 49 gives 1.96, so both land in bucket 1.
    float low = keys[0], high = keys[0];
    for (uint32_t i = 1; i < count; ++i)
    {
        low = std::min(low, keys[i]);
        high = std::max(high, keys[i]);
    }
    const float range = high - low;
    auto bucketOf = [&](float key) -> uint32_t {
        // Equal keys give a range of 0, which must not be divided by. The negated test also
        // catches a NaN range, and the one on b below catches a NaN quotient, whose conversion to
        // an integer would be undefined.
        if (!(range > 0.0f))
            return 0;
        const float b = (key - low) * static_cast<float>(SORT_BUCKET_COUNT - 1) / range;
        if (!(b > 0.0f))
            return 0;
        return b >= static_cast<float>(SORT_BUCKET_COUNT - 1) ? SORT_BUCKET_COUNT - 1 : static_cast<uint32_t>(b);
    };
    std::memset(counts, 0, sizeof(uint32_t) * SORT_BUCKET_COUNT);
    for (uint32_t i = 0; i < count; ++i)
        ++counts[bucketOf(keys[i])];
    // Turns the counts into the first output slot of each bucket: counts of 2, 0, 3 become 0, 2,
    // 2.
    uint32_t start = 0;
    for (uint32_t b = 0; b < SORT_BUCKET_COUNT; ++b)
    {
        const uint32_t n = counts[b];
        counts[b] = start;
        start += n;
    }
    // Each placement advances the start of its bucket. Input is read in order, which makes the
    // sort stable, and `out` must not be the same array as `in`, or entries would be overwritten
    // before they are read.
    for (uint32_t i = 0; i < count; ++i)
        out[counts[bucketOf(keys[i])]++] = in[i];
}

void BrenilRenderer::SortOpaqueFrontToBack()
{
    if (OpaqueCount < 2)
        return;
    for (uint32_t i = 0; i < OpaqueCount; ++i)
        OpaqueSortKeys[i] = ComputeOpaqueSortKey(OpaqueList[i].Context);
    uint32_t counts[SORT_BUCKET_COUNT];
    // The sort cannot work in place, so it reads from this copy and writes back to OpaqueList. The
    // keys belong to the order of the copy and no longer match OpaqueList afterwards.
    std::memcpy(OpaqueSortCopy, OpaqueList, sizeof(GatheredObject) * OpaqueCount);
    SortByBuckets(OpaqueSortCopy, OpaqueSortKeys, OpaqueCount, OpaqueList, counts);
}

// Sorts the transparent entries by technique into GroupedDistances, where TechniqueStart and
// TechniqueCount then describe one run per technique. For registrations with techniques 5, 0, 5,
// technique 0 gets slot 0 and technique 5 gets slots 1 and 2.
void BrenilRenderer::GroupTransparentTasks()
{
    std::memset(TechniqueCount, 0, sizeof(TechniqueCount));
    for (uint32_t i = 0; i < TransparentCount; ++i)
    {
        const uint32_t technique = _RenderGatheringTaskArray[_RenderGatheringDistanceArray[i].Index].Technique;
        // The technique comes from the context and is used as an array index, so both this loop
        // and the filling loop test its range.
        if (BR_CHECK(technique<RENDERINGTECHNIQUE_MAX))
            ++TechniqueCount[technique];
    }
    uint32_t start = 0;
    for (uint32_t t = 0; t < RENDERINGTECHNIQUE_MAX; ++t)
    {
        TechniqueStart[t] = start;
        start += TechniqueCount[t];
    }
    // The filling loop advances its own copy, because RenderForwardTechnique still needs the real
    // starts.
    uint32_t fill[RENDERINGTECHNIQUE_MAX];
    std::memcpy(fill, TechniqueStart, sizeof(fill));
    // Registration order: oldest first, also after the list wrapped.
    const uint32_t first = TransparentCount < MAX_TRANSPARENT_TASKS ? 0 : TransparentWriteIndex % MAX_TRANSPARENT_TASKS;
    // With 4 slots and registrations 0 to 5, the slots hold 4, 5, 2, 3 and the write index is 2,
    // so the walk visits slots 2, 3, 0, 1 and yields 2, 3, 4, 5. This order decides how technique
    // 5 is drawn and how equal keys are resolved in the others.
    for (uint32_t n = 0; n < TransparentCount; ++n)
    {
        const GatheredDistance& entry = _RenderGatheringDistanceArray[(first + n) % MAX_TRANSPARENT_TASKS];
        const uint32_t technique = _RenderGatheringTaskArray[entry.Index].Technique;
        if (technique < RENDERINGTECHNIQUE_MAX)
            GroupedDistances[fill[technique]++] = entry;
    }
}

// ---------------------------------------------------------------------------
// Techniques

void BrenilRenderer::RenderGBufferTechnique(const Vector& sceneColor)
{
    static const float kZero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    Device->BeginPass(17, kZero, 0);
    Device->SetDepthStencilState(DSGBuffer);
    for (uint32_t i = 0; i < OpaqueCount; ++i)
        if (OpaqueList[i].RenderFlags & GATHERFLAG_DEFERRED)
            OpaqueList[i].Context->Gather(sceneColor, OpaqueList[i].RenderFlags, GATHERTECHNIQUE_GBUFFER);
    // Announced before the pass ends, so that whatever the delegate draws still falls inside it.
    NotifyGatheringStage(GATHERINGSTAGE_AFTER_GBUFFER);
    Device->EndPass(17);
}

void BrenilRenderer::RenderLightingTechnique(uint32_t flags)
{
    static const float kZero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    Device->BeginPass(18, kZero, 0);
    CreateSunLightBuffer((flags & GATHERFLAG_NO_SHADOW_MASK) == 0);
    Device->EndPass(18);
    // Ambient occlusion belongs to the full postprocess chain, which mobile
    // devices do not run.
    const SceneParametersWrapper* set = gSceneParameters.GetActiveParams();
    const BrenilRendererHooks& hooks = GetHooks();
    // `set` is tested before its intensity is read, and an intensity of 0.001 or less counts as
    // switched off.
    if ((flags & GATHERFLAG_ALLOW_SSAO) && (Device->SupportedPostprocessPaths & 1) && !Device->IsMobileDevice() && set &&
        set->Postprocess.SSAOIntensity > 0.001f && hooks.RenderSSAO)
        hooks.RenderSSAO(*set);
}

void BrenilRenderer::RenderComposeTechnique(const Vector& clearColor)
{
    const float color[4] = {clearColor.x, clearColor.y, clearColor.z, clearColor.w};
    Device->BeginPass(0, color, 0);
    Device->SetStencilReference(255);
    Device->SetDepthStencilState(DSCompose);
    SetCullMode(0);
    const ShaderDefinition& shaders = gShaderManager.StandardShaderDefinitions[STANDARDSHADER_DEFERRED_COMPOSITION];
    // If the declaration or a shader is missing, only the quad is left out; the pass is still
    // opened and closed and the stage is still announced.
    if (FullScreenQuadVertexDeclaration && shaders.VertexShader && shaders.PixelShader)
    {
        PipelineStateDesc desc;
        desc.VertexShader = shaders.VertexShader;
        desc.PixelShader = shaders.PixelShader;
        DevicePipelineState* state =
            Device->GetPipelineState(desc, FullScreenQuadVertexDeclaration->Desc, NameString("DeferredComposition"));
        Device->SetPipelineState(state);
        alignas(16) Vector block[4];
        const Matrix& c = Camera.CameraToWorld;
        const Vector& fog = Camera.FogParams;
        // The y components of the camera's rows, scaled by fog.x. The dot product with a
        // view-space point (x, y, z, 1) gives its world height times fog.x: for an unrotated
        // camera at height 5 and fog.x 0.1, the row is (0, 0.1, 0, 0.5), and a point 3 above the
        // camera yields 0.8.
        block[0] = Vector(c.v[0].y * fog.x, c.v[1].y * fog.x, c.v[2].y * fog.x, c.v[3].y * fog.x);
        block[1] = Vector(fog.y, fog.z, 0.0f, 0.0f);
        // The top left and bottom right corners of the screen at projected depth 1, taken back
        // through the inverse projection. They are the same corners that kWhole gives the quad.
        block[2].SetTransformedHomogen(Camera.InverseDrawingProjection, Vector(-1.0f, 1.0f, 1.0f, 1.0f));
        block[3].SetTransformedHomogen(Camera.InverseDrawingProjection, Vector(1.0f, -1.0f, 1.0f, 1.0f));
        static const AutoUniform kNone[1] = {{AUTOUNIFORM_END, 0}};
        Device->SetPixelShaderUniforms(UNIFORMFREQUENCY_PER_DRAW_CALL, block, sizeof(block), kNone, nullptr);
        static const float kWhole[4] = {-1.0f, 1.0f, 1.0f, -1.0f};
        static const float kTexCoords[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        DrawScreenQuad(kWhole, kTexCoords);
        // The state is unbound before the reference obtained from GetPipelineState is given back.
        Device->SetPipelineState(nullptr);
        if (state)
            state->Release();
    }
    NotifyGatheringStage(GATHERINGSTAGE_AFTER_COMPOSE);
    Device->EndPass(0);
}

void BrenilRenderer::RenderSolidTechnique(const Vector& clearColor, const Vector& sceneColor)
{
    const float color[4] = {clearColor.x, clearColor.y, clearColor.z, clearColor.w};
    // The G-buffer, lighting and compose steps do not run in this mode, so deferred objects are
    // drawn here together with the solid ones.
    if (State.VisualizationMode == 1)
    {
        Device->BeginPass(2, color, 0);
        Device->SetStencilReference(255);
        for (uint32_t i = 0; i < OpaqueCount; ++i)
            if (OpaqueList[i].RenderFlags & (GATHERFLAG_DEFERRED | GATHERFLAG_SOLID))
                OpaqueList[i].Context->Gather(sceneColor, OpaqueList[i].RenderFlags, GATHERTECHNIQUE_MOBILE_SOLID);
        Device->EndPass(2);
        return;
    }
    Device->BeginPass(1, color, 0);
    Device->SetStencilReference(255);
    for (uint32_t i = 0; i < OpaqueCount; ++i)
        if (OpaqueList[i].RenderFlags & GATHERFLAG_SOLID)
            OpaqueList[i].Context->Gather(sceneColor, OpaqueList[i].RenderFlags, GATHERTECHNIQUE_SOLID);
    Device->EndPass(1);
}

void BrenilRenderer::RenderForwardTechnique(const Vector& sceneColor)
{
    // The shader manager's shared slot (slot 0 of its standard textures) on
    // stage 8 for every forward technique; it is never loaded, so the stage
    // is left empty rather than holding a texture of an earlier pass.
    Device->SetTexture(8, gShaderManager.StandardTextures[STANDARDTEXTURE_NONE].txt, SAMPLER_FILTER_LINEAR);
    // Announced before the early return, so the delegate hears of this stage even when nothing
    // transparent was gathered.
    NotifyGatheringStage(GATHERINGSTAGE_BEFORE_FORWARD);
    if (!TransparentCount)
        return;
    const uint32_t code = State.VisualizationMode == 0 ? GATHERTECHNIQUE_FORWARD : GATHERTECHNIQUE_MOBILE_FORWARD;
    for (uint32_t technique = 0; technique < RENDERINGTECHNIQUE_MAX; ++technique)
    {
        const uint32_t count = TechniqueCount[technique];
        // One mask bit per technique: a mask of 0x21 lets only techniques 0 and 5 draw.
        if (!count || !(State.EnabledTechniques & (1u << technique)))
            continue;
        GatheredDistance* run = GroupedDistances + TechniqueStart[technique];
        uint32_t runFlags = 0;
        if (technique == 0)
        {
            Device->SetStencilReference(16);
            Device->SetDepthStencilState(AlphaStencil);
            runFlags = GATHERFLAG_KEEP_DEPTH_STENCIL;
        }
        // Technique 5 is not sorted and keeps registration order. It runs under its own
        // depth-stencil state, which is replaced after its last object.
        if (technique == 5)
            SetNoStencilDepthStencilState(0, 0);
        else
            std::stable_sort(run, run + count, [](const GatheredDistance& a, const GatheredDistance& b) {
                // Larger keys come first, so objects are drawn from far to near, as blending over
                // the background needs: 10020 goes before 10005. Equal keys keep registration
                // order because the sort is stable.
                return FloatBits(a.Key) > FloatBits(b.Key);
            });
        for (uint32_t i = 0; i < count; ++i)
        {
            const GatheredTask& task = _RenderGatheringTaskArray[run[i].Index];
            task.Context->Gather(sceneColor, runFlags | task.RenderFlags, code);
        }
        if (technique == 5)
            SetNoStencilDepthStencilState(2, 1);
        if (technique == 0)
            SetNoStencilDepthStencilState(0, 0);
    }
}

void BrenilRenderer::ReportGatheringOverflows()
{
    if (OpaqueCount == MAX_OPAQUE_OBJECTS)
        GameConsole::PrintError(5, "Too many deferred meshes visible at once. Please kick the nearest programmer's butt "
                                   "and ask him to increase the buffer size or develop a better solution.");
    if (LayerCount == MAX_LAYER_OBJECTS)
        GameConsole::PrintError(5, "Too many outlined entities visible at once. Please kick the nearest programmer's "
                                   "butt and ask him to increase the buffer size or develop a better solution.");
    if (TransparentOverflow)
        GameConsole::PrintError(5, "Too many gathered render tasks. Certain objects will not display at all.");
}

void BrenilRenderer::RenderGatheredNow(const Vector& clearColor, uint32_t flags)
{
    if (!Device || !OpaqueList)
        return;
    if (Instancing)
        Instancing->Render();
    // With outlines disabled in the layout the call is still made, with a mask of 0.
    if (!(flags & GATHERFLAG_SKIP_OUTLINES))
        gPostprocessManager.GatherOutlines(CurrentLayout.OutlinesEnabled ? State.RenderLayerMask : 0, LayerCount,
                                           LayerList);
    SetFogEnabled(!(flags & GATHERFLAG_NO_FOG));
    NotifyGatheringStage(GATHERINGSTAGE_BEGIN);
    Device->SetStencilReference(255);
    const Vector sceneColor = GetSceneColorVector();
    // Lights that gathered objects carry (effects) join the frame's list
    // before anything lit is drawn.
    for (uint32_t i = 0; i < TransparentCount; ++i)
        _RenderGatheringTaskArray[i].Context->GatherLights(_RenderGatheringTaskArray[i].World, sceneColor,
                                                           _RenderGatheringTaskArray[i].RenderFlags);
    for (uint32_t i = 0; i < OpaqueCount; ++i)
        OpaqueList[i].Context->GatherLights(OpaqueList[i].Context->World, sceneColor, OpaqueList[i].RenderFlags);
    if (!(flags & GATHERFLAG_SKIP_OPAQUE))
    {
        // The opaque list is sorted only on this path, and before its first use. Lighting follows
        // the G-buffer pass and composition follows lighting; the solid objects come afterwards.
        if (State.VisualizationMode == 0)
        {
            if (State.FrontToBackSorting)
                SortOpaqueFrontToBack();
            RenderGBufferTechnique(sceneColor);
            RenderLightingTechnique(flags);
            RenderComposeTechnique(clearColor);
        }
        RenderSolidTechnique(clearColor, sceneColor);
    }
    // Every opaque mesh appends its fake shadow; the quads land on what was
    // drawn.
    if (gMobileFakeShadow.Capacity)
    {
        for (uint32_t i = 0; i < OpaqueCount; ++i)
            OpaqueList[i].Context->DrawFakeShadow(OpaqueList[i].Context->World);
        gMobileFakeShadow.DrawQuads();
    }
    NotifyGatheringStage(GATHERINGSTAGE_AFTER_OPAQUE);
    // Fills the runs that RenderForwardTechnique reads, so it has to come directly before it. A
    // transparent object registered after this point is in no run and is not drawn this frame.
    GroupTransparentTasks();
    RenderForwardTechnique(sceneColor);
    // Cleared only after the lights were collected and everything was drawn, since
    // AddVisibleLightNow ignores lights once it is false. From here on, registered objects draw at
    // once.
    GatheringActive = false;
    ReportGatheringOverflows();
    if (Instancing)
        Instancing->Reset();
    NotifyGatheringStage(GATHERINGSTAGE_END);
    if (State.VisualizationMode == 0)
        Device->EndPass(1);
}

void BrenilRenderer::NotifyGatheringStage(uint32_t stage)
{
    // Stages are reported only when both a delegate and the hook are set.
    if (State.Delegate && GetHooks().GatheringStage)
        GetHooks().GatheringStage(State.Delegate, stage);
}
