#include "Engine/UI/UITemplateView.h"

#include <cstring>

#include "Engine/Effects/SFXContext.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Renderer/RenderTask.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Scene/TemplateManager.h"
#include "Engine/UI/UIAction.h"

UITemplateView::UITemplateView(const char* templateName)
{
    LuaClassName = "UITemplateView";
    if (templateName)
    {
        SetTemplate(templateName);
        SetShaderPreset(nullptr);
    }
}

UITemplateView::~UITemplateView() = default;

void UITemplateView::PostTemplateCommand(uint32_t command, const void* data, uint32_t length)
{
    PostCommand(&UICommandEntry<&UITemplateView::ExecuteTemplateViewCommand>, command, this, data, length);
}

void UITemplateView::ReleaseEffectContext()
{
    if (!EffectContext)
        return;
    EffectContext->Release();
    EffectContext = nullptr;
}

void UITemplateView::OnMark(uint32_t mark)
{
    if (Template)
        Template->AddResourceFlags(mark);
}

void UITemplateView::OnRemove()
{
    UIElement::OnRemove();
    ReleaseEffectContext();
    if (Template)
        Template->Release();
    Template = nullptr;
}

void UITemplateView::SetTemplate(const char* name)
{
    BindTemplate(name && *name ? gTemplateManager.FindTemplateByName(name, true) : nullptr);
}

void UITemplateView::BindTemplate(EntityTemplate* entityTemplate)
{
    ReleaseEffectContext();
    if (Template)
        Template->Release();
    Template = entityTemplate;
    if (Template)
        Template->AddRef();

    MeshTemplateRenderingData* data = nullptr;
    Vector box[2] = {Vector(-1, -1, -1, 1), Vector(1, 1, 1, 1)};
    if (Template && TemplateRegister::GetInstance().IsA(Template->GetType(), ENTITY_MESH))
    {
        data = static_cast<MeshTemplate*>(Template)->GetRenderingData(0);
        box[0] = Template->StaticBoundingBox.Min;
        box[1] = Template->StaticBoundingBox.Max;
    }
    uint8_t record[8 + 32];
    const uint64_t word = reinterpret_cast<uintptr_t>(data);
    std::memcpy(record, &word, 8);
    std::memcpy(record + 8, box, 32);
    PostTemplateCommand(UICOMMAND_TEMPLATEVIEW_TEMPLATE, record, sizeof(record));
}

void UITemplateView::SetShaderPreset(const char* name)
{
    if (!Template || !TemplateRegister::GetInstance().IsA(Template->GetType(), ENTITY_MESH))
        return;
    const int32_t index = name ? static_cast<MeshTemplate*>(Template)->FindShaderPreset(name) : -1;
    const uint32_t value = index > 0 ? static_cast<uint32_t>(index) : 0u;
    PostTemplateCommand(UICOMMAND_TEMPLATEVIEW_VALUE0, &value, 4);
}

void UITemplateView::SetTemplateAndShaderPreset(const char* name, const char* preset)
{
    SetTemplate(name);
    SetShaderPreset(preset);
}

void UITemplateView::SetLocalMatrix(const Matrix& matrix)
{
    PostTemplateCommand(UICOMMAND_TEMPLATEVIEW_MODELMATRIX, &matrix, 64);
}

void UITemplateView::LocalRotateWithOffset(const Quaternion& rotation, const Vector& offset, uint32_t flags,
                                           uint32_t channel, float duration)
{
    AddAction(new UIActionLocalRotate(rotation, offset, flags, channel, duration));
}

void UITemplateView::Restart()
{
    ReleaseEffectContext();
    if (!Template || !TemplateRegister::GetInstance().IsA(Template->GetType(), ENTITY_SFX))
        return;
    EffectContext = new SFXContext(nullptr, Template, GetFlags() | 1);
    EffectContext->Init(Template, Matrix::ONE);
    const uint64_t word = reinterpret_cast<uintptr_t>(EffectContext);
    PostTemplateCommand(UICOMMAND_TEMPLATEVIEW_EFFECT, &word, 8);
}

void UITemplateView::BreakLoop(const char* name)
{
    if (EffectContext)
        EffectContext->BreakLoop(name);
}
