// The render thread's handler of task chunks: executes each task of a chunk in
// order, reading exactly its payload, until the chunk's terminator.
#include <cstring>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Effects/ParticleSystemContext.h"
#include "Engine/Effects/SFXContext.h"
#include "Engine/Renderer/BrenilRenderer.h"

#include "Engine/Graphics/PostprocessManager.h"
#include "Engine/Renderer/RendererSceneSubdivisionGrid.h"
#include "Engine/UI/UIElement.h"
#include "Engine/Renderer/BrenilRendererObject.h"
#include "Engine/Renderer/BrenilRendererStreamingInterface.h"
#include "Engine/Graphics/RenderingDeviceBase.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"
#include "Engine/Scene/EntityRenderingContext.h"

namespace
{
// While this is null, ReadBonePalette takes the bone count from the rendering data itself.
BrenilRenderer::BoneCountQuery gBoneCountQuery = nullptr;
}

// The count this query returns decides how many palette bytes a skinned task takes from the
// stream, so it must agree with the count the writer of the chunk used. Passing null brings back
// the BoneCount fallback.
void BrenilRenderer::SetBoneCountQuery(BoneCountQuery query) { gBoneCountQuery = query; }

// Handles one message as one chunk: tasks first, then a four-byte count of the tasks the writer
// put in. In a message of 100 bytes the tasks fill the first 96 and the count sits at offset 96.
void BrenilRenderer::OnMessage(uint32_t type)
{
    if (type != RENDERTASK_CHUNK_MESSAGE)
    {
        BR_ASSERT(false && "Unknown message type of the render thread");
        return;
    }
    const uint32_t length = Queue.GetReadRemaining();
    if (!BR_CHECK(length >= 4 && "Task chunk without its task count"))
        return;
    uint32_t written = 0;
    // Copied with memcpy because the end of the tasks need not be aligned for a uint32_t.
    std::memcpy(&written, Queue.GetReadCursor() + length - 4, 4);
    // The trailing count is cut off the length, so that it cannot be read as an opcode. If the
    // writer counted 10 tasks and 7 were executed, the counter is moved on by the other 3 below.
    const uint32_t counted = ExecuteChunk(Queue.GetReadCursor(), length - 4);
    // A dropped chunk, or one misframed by an unknown opcode, still leaves the
    // executed count where the writer's count says, so that creation jobs
    // stamped behind it do not wait for ever.
    if (counted != written)
        ExecutedTaskCounter.fetch_add(written - counted, std::memory_order_acq_rel);
}

// Returns how many tasks were added to ExecutedTaskCounter: the terminator is among them, and so
// is a task that failed to fit. OnMessage needs this number to make up the difference to the
// writer's count.
uint32_t BrenilRenderer::ExecuteChunk(const uint8_t* data, uint32_t length)
{
    RenderTaskStream stream(data, length);
    uint32_t counted = 0;
    for (;;)
    {
        // Checked before each task, so the loading screen keeps moving through a long chunk and
        // starts or stops as soon as a task has changed State.LoadingScreen.
        if (State.LoadingScreen)
            TickLoadingScreen();
        // A payload may end off a four-byte boundary, for instance after a bool, while opcodes are
        // read from aligned positions.
        stream.AlignTo4();
        uint32_t opcode = 0;
        if (!stream.Read(opcode))
        {
            BR_ASSERT(false && "Render task chunk ends without a terminator");
            return counted;
        }
        // Kept to measure what the handler consumed and to show the payload to Trace.
        const uint8_t* payload = stream.GetCursor();
        // A negative size marks a payload of variable length. Its handler alone decides where the
        // next task begins, so it must consume exactly what was written.
        const int32_t size = GetRenderTaskPayloadSize(opcode);
        // A fixed payload that is cut short fails before its handler runs, so that the handler
        // does not act on half of its arguments.
        if (size >= 0 && stream.GetRemaining() < static_cast<uint32_t>(size))
            stream.Fail();
        else if (opcode == RENDERTASK_END_OF_CHUNK_SYNC)
        {
            // The terminator's own position counts as executed while the queue
            // drains, so that jobs stamped with it may run.
            ExecutedTaskCounter.fetch_add(1, std::memory_order_acq_rel);
            DrainCreationQueue();
            // Taken back because the common path below counts the terminator like any other task;
            // without this it would count twice.
            ExecutedTaskCounter.fetch_sub(1, std::memory_order_acq_rel);
        }
        else if (opcode != RENDERTASK_END_OF_CHUNK)
        {
            ExecuteTask(opcode, stream);
            // A fixed payload is consumed whole, whatever its handler read.
            const uint32_t consumed = static_cast<uint32_t>(stream.GetCursor() - payload);
            if (size >= 0 && !stream.HasFailed())
            {
                // Reading less than the fixed size is allowed and made up by the skip below.
                // Reading more would already have eaten into the next task.
                BR_ASSERT(consumed <= static_cast<uint32_t>(size) && "Render task read past its payload");
                if (consumed < static_cast<uint32_t>(size))
                    stream.Skip(static_cast<uint32_t>(size) - consumed);
            }
        }

        // Stored after execution, so that ExecuteTask still sees the opcode of the task before
        // when it reports an unknown one.
        PreviousOpcode = opcode;
        // A failed task is counted too, ahead of the failure check, which keeps the counter and
        // the return value in step.
        ExecutedTaskCounter.fetch_add(1, std::memory_order_acq_rel);
        ++counted;
        if (stream.HasFailed())
        {
            // The rest of the chunk cannot be framed any more.
            GameConsole::PrintError(5, "Render task %u does not fit its chunk; the rest of the chunk is dropped", opcode);
            BR_ASSERT(false);
            return counted;
        }
        // The trace runs after the task and gets a pointer into the chunk itself, with the number
        // of bytes consumed. Tasks that failed do not reach it.
        if (Trace)
            Trace(opcode, payload, static_cast<uint32_t>(stream.GetCursor() - payload));
        // One comparison covers both terminators and relies on their numbers: a task numbered at
        // or below RENDERTASK_END_OF_CHUNK_SYNC would end the chunk once it had run.
        if (opcode <= RENDERTASK_END_OF_CHUNK_SYNC)
            return counted;
    }
}

// Returns a pointer into the chunk rather than a copy, so the palette is usable only while the
// chunk's memory is. Null means that the stream has failed or that there was no palette to point
// at.
const float* BrenilRenderer::ReadBonePalette(RenderTaskStream& stream, const void* renderingData, uint32_t maxBones)
{
    // Without a query of its own the palette is as long as the rendering
    // data's bone count.
    const uint32_t bones = gBoneCountQuery ? gBoneCountQuery(renderingData)
                                           : (renderingData ? static_cast<const MeshTemplateRenderingData*>(renderingData)->BoneCount : 0);
    // With too many bones the palette's length cannot be relied on, so the stream is failed and
    // ExecuteChunk drops the rest of the chunk.
    if (!BR_CHECK(bones <= maxBones))
    {
        stream.Fail();
        return nullptr;
    }
    // Matrices start on a 16-byte boundary, and the padding this takes depends on where the task
    // landed in the chunk.
    const uint32_t pad = stream.AlignTo16();
    const uint8_t* palette = stream.Take(bones * RENDERTASK_BONE_MATRIX_SIZE);
    // The writer reserves a fixed slack, part of which went into the padding. With a pad of 4 and
    // 2 bones the total is 4 + 2 matrices + (slack - 4), which is 2 matrices + slack wherever the
    // task lies.
    stream.Skip(RENDERTASK_BONE_SLACK - pad);
    if (stream.HasFailed())
        return nullptr;
    return palette ? reinterpret_cast<const float*>(palette) : nullptr;
}

// Decodes one payload and acts on it. Fields must be read in the order they were written, since
// the stream carries no names or types. The result is false only for an unknown opcode; a payload
// that does not fit is reported through the stream's failed state instead.
bool BrenilRenderer::ExecuteTask(uint32_t opcode, RenderTaskStream& stream)
{
    switch (opcode)
    {
    case RENDERTASK_INIT_DEVICE:
    {
        // Read into locals first: C++ leaves the order in which call arguments are evaluated open,
        // and reads inside the call could swap the fields.
        const uint32_t parameter = stream.Get<uint32_t>();
        const bool scaled = stream.GetBool();
        const bool flag = stream.GetBool();
        InitDX(parameter, scaled, flag);
        break;
    }
    case RENDERTASK_CREATE_DEVICE_STATES:
        CreateDeviceStatesNow();
        break;
    case RENDERTASK_RELEASE_DEVICE_STATES:
        // Creation jobs still queued are run before the device's objects are released underneath
        // them.
        DrainCreationQueue();
        // The UI batching, font displays, postprocess chain, profiler and
        // particle renderer release theirs first.
        ReleasePredefinedShapes();
        if (Device)
        {
            // Called again after the targets and states are released, so that whatever those two
            // steps left unused can go as well.
            Device->ReleaseUnusedResources();
            ReleaseRenderTargetsNow();
            ReleaseDeviceStatesNow();
            Device->ReleaseUnusedResources();
        }
        break;
    case RENDERTASK_CLOSE_DEVICE:
        CloseDX();
        break;
    // Has no work of its own; its effect is that ExecutedTaskCounter moves past it like past any
    // other task.
    case RENDERTASK_SYNC_POINT:
        break;
    case RENDERTASK_SET_GAME_DELEGATE:
        State.Delegate = stream.GetPointer<GameDelegate>();
        break;
    case RENDERTASK_RELEASE_RENDER_TARGETS:
        OnRenderTargetsLost(true);
        break;
    case RENDERTASK_RECREATE_RENDER_TARGETS:
        OnRenderTargetsLost(false);
        break;
    case RENDERTASK_SET_LOADING_SCREEN:
        ExecuteSetLoadingScreen(stream);
        break;
    case RENDERTASK_SET_OPTION_14:
        State.Option14 = stream.Get<uint32_t>() != 0;
        break;
    case RENDERTASK_ENABLE_FRONT_TO_BACK_SORTING:
        State.FrontToBackSorting = stream.GetBool();
        break;
    case RENDERTASK_RESET_SHADER_STATE:
        // Forgets the remembered light list version, so that the next BeginSceneNow on a device
        // that is not mobile finds a difference and refreshes the ambient cube.
        State.AmbientLightListVersion = 0xFFFFFFFFu;
        break;
    case RENDERTASK_SET_FRAME_PARAMETERS:
        // The mask is copied raw at the size of the member, so changing that member's size changes
        // the layout of this payload.
        stream.Read(State.LayerMask, sizeof(State.LayerMask));
        State.RenderFlags = stream.Get<uint32_t>();
        break;
    case RENDERTASK_CHANGE_SCREEN_LAYOUT:
        ExecuteChangeScreenLayout(stream);
        break;
    case RENDERTASK_BEGIN_SCENE:
    {
        // The target is read in a statement of its own, ahead of the bool, to keep the order of
        // the payload.
        const DeviceRenderTargetHandle target = stream.GetPointer<const void>();
        BeginSceneNow(target, stream.GetBool());
        break;
    }
    case RENDERTASK_END_SCENE:
        EndSceneNow();
        break;
    case RENDERTASK_RUN_POSTPROCESS:
    {
        const uint32_t flags = stream.Get<uint32_t>();
        if (!stream.HasFailed())
            RunPostprocessNow(flags);
        break;
    }
    case RENDERTASK_RENDER_GATHERED:
    {
        Vector clearColor;
        stream.Read(clearColor);
        const uint32_t flags = stream.Get<uint32_t>();
        if (!stream.HasFailed())
            RenderGatheredNow(clearColor, flags);
        // Cleared even when the payload could not be read, so that a failed task does not leave
        // gathering switched on.
        GatheringActive = false;
        break;
    }
    case RENDERTASK_REGISTER_RENDER_OBJECT:
    {
        EntityRenderingContext* context = stream.GetPointer<EntityRenderingContext>();
        const uint32_t flags = stream.Get<uint32_t>();
        if (!stream.HasFailed())
            RegisterRenderObjectNow(context, flags);
        break;
    }
    case RENDERTASK_SET_CAMERA:
    {
        Matrix view, projection, third;
        stream.Read(view);
        stream.Read(projection);
        stream.Read(third);
        // The planes go straight into Camera because SetCameraMatrices derives the matrices but
        // not the frustum planes. They come last in the payload, after the three matrices.
        stream.Read(Camera.FrustumPlanes, sizeof(Camera.FrustumPlanes));
        if (!stream.HasFailed())
            SetCameraMatrices(view, projection, third, true);
        break;
    }
    // The shapes share one handler, which needs the opcode to know which payload follows.
    case RENDERTASK_DEBUG_BOX:
    case RENDERTASK_DEBUG_BOX_EX:
    case RENDERTASK_DEBUG_SPHERE:
    case RENDERTASK_DEBUG_SOLID_SPHERE:
    case RENDERTASK_DEBUG_POINT_LIGHT:
    case RENDERTASK_DEBUG_SPOT_LIGHT:
    case RENDERTASK_DEBUG_TUBE_LIGHT:
    case RENDERTASK_DEBUG_LIGHT_MARKER:
    case RENDERTASK_DEBUG_AXES:
    case RENDERTASK_DEBUG_GRID:
    case RENDERTASK_DEBUG_FLAG:
        ExecuteDebugShape(opcode, stream);
        break;
    case RENDERTASK_RENDER_MESH_INSTANCE:
        ExecuteRenderMeshInstance(stream, false);
        break;
    case RENDERTASK_RENDER_PARTICLE_SYSTEM:
        ExecuteParticleDrawTask(stream);
        break;
    case RENDERTASK_SET_RENDER_LAYER_MASK:
        // Keeps bits 1 to 3 only: 0xF becomes 0xE, and 0x11 becomes 0.
        State.RenderLayerMask = stream.Get<uint32_t>() & 0xEu;
        break;
    case RENDERTASK_SET_TECHNIQUE_ENABLED:
    {
        const uint32_t bit = stream.Get<uint32_t>();
        const bool enable = stream.GetBool();
        // The check matters because shifting a 32-bit value by 32 or more is undefined. Enabling
        // bit 3 sets 0x8 in the mask, disabling it clears just that bit.
        if (BR_CHECK(bit < 32))
            State.EnabledTechniques = enable ? (State.EnabledTechniques | (1u << bit)) : (State.EnabledTechniques & ~(1u << bit));
        break;
    }
    case RENDERTASK_SET_BRIGHTNESS:
    {
        const float brightness = stream.Get<float>();
        if (brightness != State.Brightness)
            State.Brightness = brightness;
        break;
    }
    case RENDERTASK_SET_VIEWPORT_PARAMETERS:
        State.NearPlane = stream.Get<float>();
        State.FarPlane = stream.Get<float>();
        State.FieldOfView = stream.Get<float>();
        State.AspectRatio = stream.Get<float>();
        break;
    case RENDERTASK_SET_CAMERA_SCALE:
        State.CameraScale = stream.Get<float>();
        break;
    case RENDERTASK_SET_VISUALIZATION_MODE:
        State.VisualizationMode = stream.Get<uint32_t>();
        break;
    case RENDERTASK_SET_OPTION_31:
    {
        const uint8_t value = stream.Get<uint8_t>();
        if (value != State.Option31)
            State.Option31 = value;
        break;
    }
    case RENDERTASK_PRESENT:
        ExecutePresent(stream);
        break;
    case RENDERTASK_SLEEP:
        // Blocks the thread that executes the chunk, so the tasks behind this one wait as well.
        Sleep(stream.Get<uint32_t>());
        break;
    case RENDERTASK_SCHEDULE_FRAME:
    {
        // Each of the three clocks sends an eight-byte time and a four-byte step, 12 bytes in all.
        // With the flags that follow the payload is 3 * 12 + 4 = 40 bytes.
        float steps[3];
        for (int clock = 0; clock < 3; ++clock)
        {
            State.FrameTimes[clock] = stream.Get<int64_t>();
            steps[clock] = stream.Get<float>();
            // A negative step becomes 0, and so does NaN, because the comparison is false for it.
            if (clock == 0)
                State.FrameStep = steps[0] > 0.0f ? steps[0] : 0.0f;
            // The time in seconds is stored beside the raw one; the effects below and the
            // FrameTime uniform in UpdatePerFrameUniforms use the seconds.
            State.FrameTimeSeconds[clock] = Time(State.FrameTimes[clock]).ToSeconds();
        }
        State.ScheduleFlags = stream.Get<uint32_t>();
        // The particle pass and the effects (unless the frame skips them:
        // a UI frame), then the scene-parameter blending and the hand-over
        // of one deleted UI element; the render-side UI update follows.
        ParticleRendering::SetFrameValues(CurrentLayout.QualityLevel, ExecutedFrameCounter.load(std::memory_order_relaxed));
        // Bit 0 of the flags leaves out simulation and effects, but the particle frame values
        // above and the steps after this block still run.
        if (!(State.ScheduleFlags & 1u))
        {
            ParticleRendering::SimulateAndGather(State.FrameStep, steps[1], steps[2]);
            SFXContext::UpdateAll(State.FrameTimeSeconds[0], State.FrameTimeSeconds[1], State.FrameTimeSeconds[2],
                                  State.FrameStep, steps[1] > 0.0f ? steps[1] : 0.0f, steps[2] > 0.0f ? steps[2] : 0.0f);
        }
        UpdateSceneParameters();
        UIElement::HandOverDeletedElement();
        break;
    }
    case RENDERTASK_RESERVED_36:
        // The 32 bytes are passed over unread; what remains of the task is a full memory fence on
        // this thread.
        stream.Skip(32);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        break;
    case RENDERTASK_RESERVED_37:
        // The length depends on the first word: 4 + 1 = 5 bytes when it is zero, 4 + 16 + 1 = 21
        // bytes otherwise.
        if (stream.Get<uint32_t>() != 0)
            stream.Skip(16);
        stream.Skip(1);
        break;
    case RENDERTASK_DRAW_TEXT:
    {
        // Font display, matrix, colour, count; the text is drawn by the font
        // display of the UI system.
        stream.Skip(8 + 64 + 16 + 4);
        // The text's byte count follows 92 bytes of fixed fields and is followed by one more byte
        // and the text. A text of 10 bytes thus makes a payload of 92 + 4 + 1 + 10 = 107 bytes.
        const uint32_t textBytes = stream.Get<uint32_t>();
        stream.Skip(1);
        stream.Skip(textBytes);
        break;
    }
    case RENDERTASK_CALL:
    {
        const uint64_t handler = stream.Get<uint64_t>();
        const uint64_t adjustment = stream.Get<uint64_t>();
        const uint32_t argument = stream.Get<uint32_t>();
        // Every sender uses a plain handler; anything else cannot be framed.
        if (stream.HasFailed() || !BR_CHECK(handler && adjustment == 0))
        {
            stream.Fail();
            break;
        }
        // The handler gets the stream itself, so any data behind the argument is its own to read,
        // and it must leave the cursor where that data ends.
        reinterpret_cast<RenderTaskCallHandler>(static_cast<uintptr_t>(handler))(this, argument, stream);
        break;
    }
    case RENDERTASK_ADD_VISIBLE_LIGHT:
    {
        RendererLight* light = stream.GetPointer<RendererLight>();
        if (!stream.HasFailed())
            AddVisibleLightNow(light);
        break;
    }
    case RENDERTASK_BEGIN_GATHERING:
        BeginGatheringNow();
        break;
    case RENDERTASK_DELETE_OBJECT:
        // A null object is passed over.
        if (BrenilRendererObject* object = stream.GetPointer<BrenilRendererObject>())
            object->DeleteRendererObject();
        break;
    case RENDERTASK_RUN_JOB:
        RunJobImmediately(stream.GetPointer<BrenilRendererStreamingInterface>());
        break;
    case RENDERTASK_EFFECTS_END:
        break;
    case RENDERTASK_RENDER_MESH_INSTANCE_SKINNED:
        ExecuteRenderMeshInstance(stream, true);
        break;
    case RENDERTASK_RENDER_MESH_TEMPLATE:
        ExecuteRenderMeshTemplate(stream, false);
        break;
    case RENDERTASK_RENDER_MESH_TEMPLATE_SKINNED:
        ExecuteRenderMeshTemplate(stream, true);
        break;

    // Tasks whose handlers belong to the other renderer parts (grid, outline,
    // shadows, gathering, meshes, render objects): their fixed payloads are
    // framed and skipped by the caller until those handlers are in place.
    case RENDERTASK_CREATE_SUBDIVISION_GRID:
    {
        BoundingBox4 box;
        stream.Read(box.Min);
        stream.Read(box.Max);
        const float cellSize = stream.Get<float>();
        if (!stream.HasFailed())
        {
            // While loading, the old cells go with the loading screen ticking.
            if (State.LoadingScreen)
                _RendererSceneSubdivisionGrid.Create(box, cellSize, &BrenilRenderer::TickLoadingScreenOf, this);
            else
                _RendererSceneSubdivisionGrid.Create(box, cellSize);
        }
        break;
    }
    case RENDERTASK_SET_SUBDIVISION_GRID_PARAMETERS:
    {
        const float minimumY = stream.Get<float>();
        const float maximumY = stream.Get<float>();
        if (!stream.HasFailed())
            _RendererSceneSubdivisionGrid.SetHeightRange(minimumY, maximumY);
        break;
    }
    case RENDERTASK_SET_OUTLINE_PARAMETERS:
    {
        // The structure is read as raw bytes, so writer and reader must agree on its exact layout
        // and size.
        OutlineParams parameters;
        stream.Read(&parameters, sizeof(parameters));
        if (!stream.HasFailed())
            gPostprocessManager.SetOutlineParameters(parameters);
        break;
    }
    case RENDERTASK_RENDER_SHADOW_MAP:
    {
        // Shadow maps are drawn only where ShadowMath::ShadowPassAllowed holds,
        // which needs a device that is not mobile: both devices of this
        // platform are mobile (their characters get the fake shadow).
        const uint32_t renderFlags = stream.Get<uint32_t>();
        // A plain shadow map goes through the same Render call as the cascades, as a single map
        // with an alpha of 0.
        const bool debug = stream.GetBool();
        if (!stream.HasFailed())
            gRendererShadowMaps.Render(*this, false, renderFlags, 1, 0.0f, debug);
        break;
    }
    case RENDERTASK_RENDER_CASCADED_SHADOW_MAPS:
    {
        const uint32_t renderFlags = stream.Get<uint32_t>();
        const uint32_t cascadeCount = stream.Get<uint32_t>();
        const float alpha = stream.Get<float>();
        const bool debug = stream.GetBool();
        if (!stream.HasFailed())
            gRendererShadowMaps.Render(*this, true, renderFlags, cascadeCount, alpha, debug);
        break;
    }
    // Nothing to do here: ExecuteChunk skips the fixed payload of these tasks.
    case RENDERTASK_RESERVED_35:
    case RENDERTASK_RESERVED_47:
    case RENDERTASK_RESERVED_65:
    case RENDERTASK_NOP:
        break;

    default:
        // The previous opcode is printed because a task that consumed too few or too many bytes
        // makes the next read land on data that is no opcode.
        GameConsole::PrintError(5, "Unknown BR task: %u, previous: %u", opcode, PreviousOpcode);
        BR_ASSERT(false);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Render tasks 59 to 62: one mesh drawn at once

void BrenilRenderer::ExecuteRenderMeshInstance(RenderTaskStream& stream, bool skinned)
{
    // This comes before any drawing data is read, and it uploads the per-frame block again if fog
    // was on.
    SetFogEnabled(false);
    MeshTemplateRenderingData* data = stream.GetPointer<MeshTemplateRenderingData>();
    MeshDrawParams params;
    stream.Read(params.World);
    stream.Read(params.InverseWorld);
    // The bounds are copied as 32 raw bytes, so their layout in MeshDrawParams is part of the
    // task's format.
    stream.Read(&params.LocalBounds, 32);
    stream.Read(params.Colour);
    params.ShaderPreset = stream.Get<int32_t>();
    params.SkinningPreset = stream.Get<int32_t>();
    params.Mirrored = stream.Get<uint8_t>();
    if (skinned)
        params.BonePalette = ReadBonePalette(stream, data, RENDERTASK_MAX_INSTANCE_BONES);
    // Missing rendering data is tested only after the whole payload has been read. Returning
    // earlier would leave the cursor inside this task, and the next opcode would be read from its
    // remains.
    if (stream.HasFailed() || !data)
        return;
    // The task does not carry the values from here on; each is set to the fixed choice for a mesh
    // drawn on its own.
    params.Alpha = 1.0f;
    params.OutlineEnabled = 1;
    params.OutlineIndex = -1;
    params.Lightmap = LightmapMapping::GetDefault();
    params.LightProbes = MeshDrawParams::GetDefaultLightProbes();
    params.Technique = GATHERTECHNIQUE_IMMEDIATE;
    params.Reserved = 1;
    MeshTemplateRenderingData::GatherDrawCalls(data, params);
}

// Reads its fields in the order data, world, colour, palette, and draws the mesh as wireframe. Its
// bone limit is separate from the one for mesh instances.
void BrenilRenderer::ExecuteRenderMeshTemplate(RenderTaskStream& stream, bool skinned)
{
    MeshTemplateRenderingData* data = stream.GetPointer<MeshTemplateRenderingData>();
    Matrix world;
    stream.Read(world);
    float color[4];
    stream.Read(color, 16);
    // Without skinning the palette stays null and nothing is read for it.
    const float* palette = skinned ? ReadBonePalette(stream, data, RENDERTASK_MAX_TEMPLATE_BONES) : nullptr;
    if (stream.HasFailed() || !data)
        return;
    data->DrawWireframe(world, color, palette);
}
