// The game delegate's rendering hooks: the entities visible in the tactical
// view drawn in a pass of their own between two mask-pass tasks, the
// effect-mask target kept in step with the renderer's targets, the camera
// taken when gathering begins, and the field-of-vision overlay's draw and
// composition in the postprocess chain.
#include "Ostrak/Flow/OstrakGameDelegate.h"

#include "Core/HDRColor.h"
#include "Core/Memory.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameCameraController.h"
#include "Engine/Graphics/RenderingDeviceBase.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/RenderTask.h"
#include "Engine/Renderer/SceneParameters.h"
#include "Engine/Renderer/SceneParametersWrapper.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityGathering.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Shelter/OstrakFieldOfVision.h"

namespace
{
enum : uint32_t
{
    MASKPASS_BEGIN = 0,
    MASKPASS_END = 1,
};
// The render flag that enters an object in the frame's transparent list.
const uint32_t TRANSPARENT_LIST_FLAG = 32;
}  // namespace

void OstrakGameDelegate::OnBeforeRenderEntities(RendererSceneData* sceneData, uint32_t renderFlags)
{
    if (sceneData && sceneData->VisibleEntities)
        OnBeforeRenderEntities(*sceneData->VisibleEntities, renderFlags);
}

SceneRenderParams OstrakGameDelegate::GetSceneRenderParams(RendererSceneData* sceneData, uint32_t renderFlags)
{
    if (sceneData && sceneData->VisibleEntities)
        OnAfterRenderEntities(*sceneData->VisibleEntities, renderFlags);
    return LuaGameDelegate::GetSceneRenderParams(sceneData, renderFlags);
}

void OstrakGameDelegate::OnBeforeRenderEntities(DynArray<Entity*>& visible, uint32_t renderFlags)
{
    // The scene clears with alpha 0 under the overlay, so that the
    // postprocess chain can tell the overlay's pixels.
    if (GameCameraController* camera = gGame.CameraController)
    {
        const Vector& color = camera->GetBackgroundColor();
        camera->SetBackgroundColor(Vector(color.x, color.y, color.z, gOstrakFieldOfVision.IsEnabled() ? 0.0f : 1.0f));
    }
    BR_ASSERT(!PostprocessMaskingEntities.Size());

    const Vector dark = gOstrakMainParams.DarkColor.ToVector();
    QueueMaskPassTask(MASKPASS_BEGIN, 16).Put(dark);
    for (int i = 0; i < visible.Size();)
    {
        Entity* entity = visible[i];
        if (!entity->IsVisibleInTacticalView())
        {
            ++i;
            continue;
        }
        // Registered as the engine's draw would (with the entity's own pass
        // bits), and entered in the transparent list as well.
        if (entity->GetRenderingContext())
            entity->Render(renderFlags | TRANSPARENT_LIST_FLAG);
        if (renderFlags & RENDERFLAG_EDITORHELPERS)
            entity->DebugDraw(renderFlags);
        PostprocessMaskingEntities.Add(entity);
        visible.RemoveFast(i);  // the last one comes here and is looked at next
    }
    QueueMaskPassTask(MASKPASS_END, 0);
}

void OstrakGameDelegate::OnAfterRenderEntities(DynArray<Entity*>& visible, uint32_t renderFlags)
{
    (void)renderFlags;
    for (Entity* entity : PostprocessMaskingEntities)
        visible.Add(entity);
    PostprocessMaskingEntities.Reset();
}

RenderTaskWriter OstrakGameDelegate::QueueMaskPassTask(uint32_t code, uint32_t payloadSize)
{
    if (!gBrenilRenderer.CanWriteTasks())
        return RenderTaskWriter(nullptr, nullptr);
    RenderTaskWriter writer = gBrenilRenderer.BeginCall(&OnMaskPassTask, code, 8 + payloadSize);
    writer.PutPointer(this);
    return writer;
}

void OstrakGameDelegate::OnMaskPassTask(BrenilRenderer* renderer, uint32_t code, RenderTaskStream& stream)
{
    (void)renderer;
    OstrakGameDelegate* delegate = stream.GetPointer<OstrakGameDelegate>();
    if (!stream.HasFailed() && delegate)
        delegate->ExecuteMaskPassTask(code, stream);
}

void OstrakGameDelegate::ExecuteMaskPassTask(uint32_t code, RenderTaskStream& stream)
{
    RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
    switch (code)
    {
    case MASKPASS_BEGIN:
    {
        const Vector color = stream.Get<Vector>();
        if (stream.HasFailed())
            return;
        MaskColor = color;
        static const float kClear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        if (device)
            device->BeginMaskPass(_PostprocessEffectMask, kClear);
        SavedColorMultiplier = gBrenilRenderer.GetGlobalColorMultiplier();
        gBrenilRenderer.SetGlobalColorMultiplier(Vector(1.0f, 1.0f, 1.0f, 1.0f));
        break;
    }
    case MASKPASS_END:
        if (device)
            device->EndMaskPass(_PostprocessEffectMask);
        gBrenilRenderer.SetGlobalColorMultiplier(SavedColorMultiplier);
        break;
    default:
        BR_ASSERT(false);
        break;
    }
}

void OstrakGameDelegate::OnRenderTargetsCreated() { BR_ASSERT(!_PostprocessEffectMask); }

void OstrakGameDelegate::OnRenderTargetsReleased()
{
    if (_PostprocessEffectMask)
        BrenilRenderer::SafeRelease(_PostprocessEffectMask);
}

void OstrakGameDelegate::OnBeginRenderGathered()
{
    const RenderCameraState& camera = gBrenilRenderer.GetCameraState();
    GatheredCameraMatrices[0] = camera.View;
    GatheredCameraMatrices[1] = camera.Projection;
    GatheredCameraMatrices[2] = camera.Third;
}

namespace
{
// The overlay draws in the scene's world: the camera of the gathering is
// made current for the draw and the chain's own comes back afterwards.
template <class Draw>
void DrawWithCamera(const Matrix (&gathered)[3], Draw draw)
{
    const RenderCameraState& camera = gBrenilRenderer.GetCameraState();
    const Matrix view = camera.View, projection = camera.Projection, third = camera.Third;
    gBrenilRenderer.SetCameraMatrices(gathered[0], gathered[1], gathered[2], false);
    draw();
    gBrenilRenderer.SetCameraMatrices(view, projection, third, false);
}
}  // namespace

void OstrakGameDelegate::OnRenderFieldOfVision()
{
    // What the viewer does not see goes as dark as the dark colour's alpha.
    const float unseen = MaskColor.w;
    DrawWithCamera(GatheredCameraMatrices, [unseen] { gOstrakFieldOfVision.Draw(unseen); });
}

void OstrakGameDelegate::OnComposeFieldOfVision()
{
    DrawWithCamera(GatheredCameraMatrices, [] {
        const SceneParametersWrapper* params = gSceneParameters.GetActiveParams();
        gOstrakFieldOfVision.DrawRoomQuads(params ? params->Postprocess.RoomDarkColor : Vector(0.0f, 0.0f, 0.0f, 1.0f),
                                           true);
    });
}

void OstrakGameDelegate::AdjustPostprocessParams(Vector* customVertexParams, Vector* customPixelParams)
{
    (void)customVertexParams;
    if (customPixelParams && gOstrakFieldOfVision.GetIsPostprocessNeeded())
        customPixelParams[3] = Vector(MaskColor.x, MaskColor.y, MaskColor.z, 1.0f);
}

bool OstrakGameDelegate::IsFieldOfVisionPostprocessNeeded() { return gOstrakFieldOfVision.GetIsPostprocessNeeded(); }
