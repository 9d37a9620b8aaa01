// The render thread's handler of task chunks: executes each task of a chunk in
// order, reading exactly its payload, until the chunk's terminator.
#include <cstring>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/UI/UIElement.h"
#include "Engine/Renderer/BrenilRendererObject.h"
#include "Engine/Renderer/BrenilRendererStreamingInterface.h"
#include "Engine/Graphics/RenderingDeviceBase.h"

namespace
{
BrenilRenderer::BoneCountQuery gBoneCountQuery = nullptr;
}

void BrenilRenderer::SetBoneCountQuery(BoneCountQuery query) { gBoneCountQuery = query; }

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
    std::memcpy(&written, Queue.GetReadCursor() + length - 4, 4);
    const uint32_t counted = ExecuteChunk(Queue.GetReadCursor(), length - 4);
    // A dropped chunk, or one misframed by an unknown opcode, still leaves the
    // executed count where the writer's count says, so that creation jobs
    // stamped behind it do not wait for ever.
    if (counted != written)
        ExecutedTaskCounter.fetch_add(written - counted, std::memory_order_acq_rel);
}

uint32_t BrenilRenderer::ExecuteChunk(const uint8_t* data, uint32_t length)
{
    RenderTaskStream stream(data, length);
    uint32_t counted = 0;
    for (;;)
    {
        if (State.LoadingScreen)
            TickLoadingScreen();
        stream.AlignTo4();
        uint32_t opcode = 0;
        if (!stream.Read(opcode))
        {
            BR_ASSERT(false && "Render task chunk ends without a terminator");
            return counted;
        }
        const uint8_t* payload = stream.GetCursor();
        const int32_t size = GetRenderTaskPayloadSize(opcode);
        if (size >= 0 && stream.GetRemaining() < static_cast<uint32_t>(size))
            stream.Fail();
        else if (opcode == RENDERTASK_END_OF_CHUNK_SYNC)
        {
            // The terminator's own position counts as executed while the queue
            // drains, so that jobs stamped with it may run.
            ExecutedTaskCounter.fetch_add(1, std::memory_order_acq_rel);
            DrainCreationQueue();
            ExecutedTaskCounter.fetch_sub(1, std::memory_order_acq_rel);
        }
        else if (opcode != RENDERTASK_END_OF_CHUNK)
        {
            ExecuteTask(opcode, stream);
            // A fixed payload is consumed whole, whatever its handler read.
            const uint32_t consumed = static_cast<uint32_t>(stream.GetCursor() - payload);
            if (size >= 0 && !stream.HasFailed())
            {
                BR_ASSERT(consumed <= static_cast<uint32_t>(size) && "Render task read past its payload");
                if (consumed < static_cast<uint32_t>(size))
                    stream.Skip(static_cast<uint32_t>(size) - consumed);
            }
        }

        PreviousOpcode = opcode;
        ExecutedTaskCounter.fetch_add(1, std::memory_order_acq_rel);
        ++counted;
        if (stream.HasFailed())
        {
            // The rest of the chunk cannot be framed any more.
            GameConsole::PrintError(5, "Render task %u does not fit its chunk; the rest of the chunk is dropped", opcode);
            BR_ASSERT(false);
            return counted;
        }
        if (Trace)
            Trace(opcode, payload, static_cast<uint32_t>(stream.GetCursor() - payload));
        if (opcode <= RENDERTASK_END_OF_CHUNK_SYNC)
            return counted;
    }
}

bool BrenilRenderer::ReadBonePalette(RenderTaskStream& stream, const void* renderingData, uint32_t maxBones)
{
    if (!BR_CHECK(gBoneCountQuery && "Skinned render task without a bone count query"))
    {
        stream.Fail();
        return false;
    }
    const uint32_t bones = gBoneCountQuery(renderingData);
    if (!BR_CHECK(bones <= maxBones))
    {
        stream.Fail();
        return false;
    }
    const uint32_t pad = stream.AlignTo16();
    // The palette goes to the mesh draw of the rendering data.
    stream.Take(bones * RENDERTASK_BONE_MATRIX_SIZE);
    stream.Skip(RENDERTASK_BONE_SLACK - pad);
    return !stream.HasFailed();
}

bool BrenilRenderer::ExecuteTask(uint32_t opcode, RenderTaskStream& stream)
{
    switch (opcode)
    {
    case RENDERTASK_INIT_DEVICE:
    {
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
        DrainCreationQueue();
        // The UI batching, font displays, postprocess chain, profiler and
        // particle renderer release theirs first.
        ReleasePredefinedShapes();
        if (Device)
        {
            Device->ReleaseUnusedResources();
            ReleaseRenderTargetsNow();
            ReleaseDeviceStatesNow();
            Device->ReleaseUnusedResources();
        }
        break;
    case RENDERTASK_CLOSE_DEVICE:
        CloseDX();
        break;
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
        State.AmbientLightListVersion = 0xFFFFFFFFu;
        break;
    case RENDERTASK_SET_FRAME_PARAMETERS:
        stream.Read(State.LayerMask, sizeof(State.LayerMask));
        State.RenderFlags = stream.Get<uint32_t>();
        break;
    case RENDERTASK_CHANGE_SCREEN_LAYOUT:
        ExecuteChangeScreenLayout(stream);
        break;
    case RENDERTASK_BEGIN_SCENE:
    {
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
        GatheringActive = false;
        break;
    }
    case RENDERTASK_SET_CAMERA:
    {
        Matrix view, projection, third;
        stream.Read(view);
        stream.Read(projection);
        stream.Read(third);
        stream.Read(Camera.FrustumPlanes, sizeof(Camera.FrustumPlanes));
        if (!stream.HasFailed())
            SetCameraMatrices(view, projection, third, true);
        break;
    }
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
    case RENDERTASK_RENDER_PARTICLE_SYSTEM:
        // Both draw without fog; the mesh and particle drawing follow.
        SetFogEnabled(false);
        break;
    case RENDERTASK_SET_RENDER_LAYER_MASK:
        State.RenderLayerMask = stream.Get<uint32_t>() & 0xEu;
        break;
    case RENDERTASK_SET_TECHNIQUE_ENABLED:
    {
        const uint32_t bit = stream.Get<uint32_t>();
        const bool enable = stream.GetBool();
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
        Sleep(stream.Get<uint32_t>());
        break;
    case RENDERTASK_SCHEDULE_FRAME:
    {
        for (int clock = 0; clock < 3; ++clock)
        {
            State.FrameTimes[clock] = stream.Get<int64_t>();
            const float step = stream.Get<float>();
            if (clock == 0)
                State.FrameStep = step > 0.0f ? step : 0.0f;
            State.FrameTimeSeconds[clock] = Time(State.FrameTimes[clock]).ToSeconds();
        }
        State.ScheduleFlags = stream.Get<uint32_t>();
        // Effects and particles come first here as those parts arrive; then
        // the scene-parameter blending and the hand-over of one deleted UI
        // element; the render-side UI update follows.
        UpdateSceneParameters();
        UIElement::HandOverDeletedElement();
        break;
    }
    case RENDERTASK_RESERVED_36:
        stream.Skip(32);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        break;
    case RENDERTASK_RESERVED_37:
        if (stream.Get<uint32_t>() != 0)
            stream.Skip(16);
        stream.Skip(1);
        break;
    case RENDERTASK_DRAW_TEXT:
    {
        // Font display, matrix, colour, count; the text is drawn by the font
        // display of the UI system.
        stream.Skip(8 + 64 + 16 + 4);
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
        reinterpret_cast<RenderTaskCallHandler>(static_cast<uintptr_t>(handler))(this, argument, stream);
        break;
    }
    case RENDERTASK_ADD_VISIBLE_LIGHT:
    {
        RendererLight* light = stream.GetPointer<RendererLight>();
        if (!stream.HasFailed() && light && GatheringActive && VisibleLightCount < MAX_VISIBLE_LIGHTS)
            VisibleLights[VisibleLightCount++] = light;
        break;
    }
    case RENDERTASK_BEGIN_GATHERING:
        // The gathering lists follow with the gathering itself.
        VisibleLightCount = 0;
        GatheringActive = true;
        break;
    case RENDERTASK_DELETE_OBJECT:
        if (BrenilRendererObject* object = stream.GetPointer<BrenilRendererObject>())
            object->DeleteRendererObject();
        break;
    case RENDERTASK_RUN_JOB:
        RunJobImmediately(stream.GetPointer<BrenilRendererStreamingInterface>());
        break;
    case RENDERTASK_EFFECTS_END:
        break;
    case RENDERTASK_RENDER_MESH_INSTANCE_SKINNED:
    {
        SetFogEnabled(false);
        const void* renderingData = stream.GetPointer<const void>();
        stream.Skip(RENDERTASK_MESH_INSTANCE_SIZE - 8);
        ReadBonePalette(stream, renderingData, RENDERTASK_MAX_INSTANCE_BONES);
        break;
    }
    case RENDERTASK_RENDER_MESH_TEMPLATE_SKINNED:
    {
        const void* renderingData = stream.GetPointer<const void>();
        stream.Skip(RENDERTASK_MESH_TEMPLATE_SIZE - 8);
        ReadBonePalette(stream, renderingData, RENDERTASK_MAX_TEMPLATE_BONES);
        break;
    }

    // Tasks whose handlers belong to the other renderer parts (grid, outline,
    // shadows, gathering, meshes, render objects): their fixed payloads are
    // framed and skipped by the caller until those handlers are in place.
    case RENDERTASK_CREATE_SUBDIVISION_GRID:
    case RENDERTASK_SET_SUBDIVISION_GRID_PARAMETERS:
    case RENDERTASK_SET_OUTLINE_PARAMETERS:
    case RENDERTASK_RENDER_SHADOW_MAP:
    case RENDERTASK_RENDER_CASCADED_SHADOW_MAPS:
    case RENDERTASK_RESERVED_35:
    case RENDERTASK_RESERVED_47:
    case RENDERTASK_RENDER_MESH_TEMPLATE:
    case RENDERTASK_REGISTER_RENDER_OBJECT:
    case RENDERTASK_RESERVED_65:
    case RENDERTASK_NOP:
        break;

    default:
        GameConsole::PrintError(5, "Unknown BR task: %u, previous: %u", opcode, PreviousOpcode);
        BR_ASSERT(false);
        return false;
    }
    return true;
}
