// The render-side half of UITemplateView: commands 67 to 71 and the draw of
// the template's mesh and effect under the element's placement.
#include <cstring>

#include "Core/Memory.h"
#include "Engine/Effects/SFXContext.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/RenderTask.h"
#include "Engine/UI/UIElementRecipe.h"
#include "Engine/UI/UIRendering.h"
#include "Engine/UI/UITemplateView.h"

void UITemplateView::ExecuteTemplateViewCommand(UIElement* element, uint32_t command, RenderTaskStream& stream)
{
    UITemplateView* view = static_cast<UITemplateView*>(element);
    switch (command)
    {
    case UICOMMAND_TEMPLATEVIEW_TEMPLATE:
    {
        MeshTemplateRenderingData* data = stream.GetPointer<MeshTemplateRenderingData>();
        Vector box[2];
        stream.Read(box, 32);
        if (stream.HasFailed())
            return;
        view->_MeshData = data;
        view->_DrawBox[0] = box[0];
        view->_DrawBox[1] = box[1];
        return;
    }
    case UICOMMAND_TEMPLATEVIEW_VALUE0:
    case UICOMMAND_TEMPLATEVIEW_VALUE1:
    {
        const uint32_t value = stream.Get<uint32_t>();
        if (!stream.HasFailed())
            view->_Values[command - UICOMMAND_TEMPLATEVIEW_VALUE0] = value;
        return;
    }
    case UICOMMAND_TEMPLATEVIEW_EFFECT:
    {
        SFXContext* context = stream.GetPointer<SFXContext>();
        if (stream.HasFailed())
            return;
        view->_Effect = context;
        view->_Restart = true;
        return;
    }
    case UICOMMAND_TEMPLATEVIEW_MODELMATRIX:
    {
        Matrix model;
        stream.Read(model);
        if (!stream.HasFailed())
            view->_ModelMatrix = model;
        return;
    }
    default:
        UIElement::ExecuteRenderCommand(element, command, stream);
        return;
    }
}

void UITemplateView::RenderDraw(const Matrix& drawMatrix, const Vector& color, bool parity)
{
    MeshTemplateRenderingData* data = _MeshData.Get();
    SFXContext* effect = _Effect.Get();
    if (!data && !effect)
        return;
    // The model keeps its place among the quads drawn before it.
    UIRendering::FlushChannels();
    const bool ownCamera = (_Flags & UIFLAG_ORTHOPROJECTION) != 0;
    Matrix savedProjection;
    if (ownCamera)
    {
        savedProjection = gBrenilRenderer.GetCameraState().Projection;
        gBrenilRenderer.SetCameraMatricesForView(gUIFrameState.Orthographic, true);
    }
    Matrix model;
    model.Mul(drawMatrix, _ModelMatrix);
    if (data)
    {
        // The UI's camera stands far from its elements: the scene's fog
        // would wash the model out.
        gBrenilRenderer.SetFogEnabled(false);
        MeshDrawParams params;
        params.World = model;
        params.LocalBounds.Min = _DrawBox[0];
        params.LocalBounds.Max = _DrawBox[1];
        params.Colour = color;
        params.Mirrored = parity ? 1 : 0;
        params.ShaderPreset = static_cast<int32_t>(_Values[0]);
        params.SkinningPreset = static_cast<int32_t>(_Values[1]);
        // Drawn at once with the mobile pipeline states, lit by the default
        // light probes.
        params.Technique = GATHERTECHNIQUE_IMMEDIATE | GATHERTECHNIQUE_MOBILE;
        MeshTemplateRenderingData::GatherDrawCalls(data, params);
    }
    if (effect)
    {
        effect->SetRenderWorldMatrix(model);
        if (_Restart)
        {
            SFXContext::StartOnRenderThread(effect, 0);
            _Restart = false;
        }
        effect->GatherRenderTasks(color);
    }
    if (ownCamera)
        gBrenilRenderer.SetCameraMatricesForView(savedProjection, true);
}
