// The HUD's target markers and the selected character's panel.
#include "Engine/Scene/TemplateManager.h"
#include "Engine/UI/UIPicture.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/UI/OstrakHudLayout.h"
#include "Ostrak/UI/OstrakHudScreen.h"

void OstrakHudScreen::SetSelectedEntity(OstrakGameEntity* entity)
{
    SelectedEntity = entity;
    ++SelectedEntityRefreshes;
    if (Layout)
        Layout->SetSelectedEntity(entity);
}

OstrakGameEntity* OstrakHudScreen::GetSelectedEntity() const { return SelectedEntity.Get(); }

void OstrakHudScreen::ShowCharacterInfo(OstrakGameEntity* entity, bool show)
{
    if (show)
        CharacterInfoEntity = entity;
    else if (CharacterInfoEntity.Get() == entity)
        CharacterInfoEntity = nullptr;
    if (Layout)
        Layout->ShowCharacterInfo(show, entity);
    // The selection marker follows the shown character.
    UIElement* marker = SelectedMarker.Get();
    if (!marker)
        return;
    if (show && entity)
    {
        EnableEntityTracking(marker, entity, 0, Vector(0.0f, 0.0f, 0.0f, 0.0f), 0, 1.0f);
        marker->SetVisible(true, true, true);
    }
    else
    {
        DisableEntityTracking(marker);
        marker->SetVisible(false, true, true);
    }
}

OstrakGameEntity* OstrakHudScreen::GetCharacterInfoEntity() const { return CharacterInfoEntity.Get(); }

namespace
{
UIElement* NewPart(UIElement* parent, const char* name, bool picture)
{
    UIElement* part = picture ? static_cast<UIElement*>(UIPicture::Construct()) : UIElement::Construct();
    part->SetName(name);
    parent->AddChild(part);
    return part;
}
}  // namespace

UIElement* OstrakHudScreen::CreateCrosshair(UIProperties* properties)
{
    UIElement* marker = nullptr;
    if (gTemplateManager.IsInitialized() && gTemplateManager.FindTemplateByName(TemplateName.GetTextSafe(), false))
        marker = UIElement::CreateFromRecipe(TemplateName.GetText(), "Crosshair", properties);
    if (!marker)
    {
        marker = UIElement::Construct();
        marker->SetName("Crosshair");
        UIElement* crosshair = NewPart(marker, "CROSSHAIR", false);
        crosshair->SetSizeXY(64.0f, 64.0f);
        NewPart(crosshair, "RING", true);
        NewPart(crosshair, "DEBUG", false);
        NewPart(marker, "CooldownBar", false);
        NewPart(marker, "Bar", false);
        NewPart(marker, "SkullElement", true);
        NewPart(marker, "CENTER", true);
        NewPart(marker, "CENTER_SKULL", true);
        NewPart(marker, "CENTER_FISTFIGHT", true);
    }
    AddChild(marker);
    return marker;
}
