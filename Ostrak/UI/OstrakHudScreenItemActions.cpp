// The HUD's item context menus: one element per item with its action buttons.
#include <cstdio>
#include <utility>

#include "Engine/Scene/TemplateManager.h"
#include "Engine/UI/UIButton.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/UI/OstrakHudScreen.h"

namespace
{
constexpr float kButtonSize = 48.0f;
constexpr float kButtonGap = 8.0f;

UIElement* NewGroup(UIElement* parent, const char* name)
{
    UIElement* group = UIElement::Construct();
    group->SetName(name);
    parent->AddChild(group);
    return group;
}
}  // namespace

UIElement* OstrakHudScreen::CreateItemActionButton(OstrakItemEntity* item, const Vector& anchor, int count)
{
    if (!item || count <= 0)
        return nullptr;
    UIElement* menu = nullptr;
    if (gTemplateManager.IsInitialized() && gTemplateManager.FindTemplateByName(TemplateName.GetTextSafe(), false))
        menu = UIElement::CreateFromRecipe(TemplateName.GetText(), "ItemActionButtonParent");
    if (!menu)
    {
        menu = UIElement::Construct();
        menu->SetName("ItemActionButtonParent");
        menu->SetColorRGBA(1.0f, 1.0f, 1.0f, 0.0f);
    }
    UIElement* active = menu->FindElementByName("ACTIVE");
    if (!active)
        active = NewGroup(menu, "ACTIVE");
    if (!menu->FindElementByName("INACTIVE"))
        NewGroup(menu, "INACTIVE")->SetVisible(false);
    int buttons = 0;
    for (UIElement* child = active->GetFirstChild(); child; child = child->GetNextSibling())
        buttons += child->IsUIButton() ? 1 : 0;
    // A row of buttons centred over the anchor.
    const float width = count * kButtonSize + (count - 1) * kButtonGap;
    for (; buttons < count; ++buttons)
    {
        UIButton* button = UIButton::Construct();
        char name[32];
        std::snprintf(name, sizeof(name), "Button%d", buttons);
        button->SetName(name);
        button->SetSizeXY(kButtonSize, kButtonSize);
        button->SetPositionXYZ(buttons * (kButtonSize + kButtonGap) - 0.5f * width, -kButtonSize, 0.0f);
        button->SetColorRGBA(0.85f, 0.8f, 0.6f, 1.0f);
        active->AddChild(button);
    }
    if (UIElement* context = ContextContent.Get())
        context->AddChild(menu);
    else
        AddChild(menu);
    EnableEntityTracking(menu, item, 0, anchor);
    return menu;
}

bool OstrakHudScreen::SetItemActionButtonActive(UIElement* menu, uint32_t state)
{
    constexpr uint32_t kStateShift = 28;
    constexpr uint32_t kStateMask = 3u << kStateShift;
    if (!menu || state > 3 || !ContextContent.Get() || menu->GetParent() != ContextContent.Get())
        return false;
    const uint32_t tag = menu->GetIntTag();
    if (((tag & kStateMask) >> kStateShift) == state)
        return false;
    menu->SetIntTag((tag & ~kStateMask) | (state << kStateShift));
    const bool showActive = state == 1;
    const bool showInactive = state == 2;
    for (const auto& group : {std::make_pair("ACTIVE", showActive), std::make_pair("INACTIVE", showInactive)})
        if (UIElement* element = menu->FindElementByName(group.first))
        {
            element->RemoveAllActions();
            if (group.second)
                element->ShowAndBlendIn(0, 0, 0.2f);
            else
                element->BlendOutAndHide(0, 0, false, 0.2f);
        }
    return true;
}

void OstrakHudScreen::ReleaseItemActionButton(UIElement* menu)
{
    if (menu)
        DisableEntityTracking(menu);
}
