// The HUD's target markers and the selected character's panel.
#include "Engine/Scene/TemplateManager.h"
#include "Engine/UI/UIProperties.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/UI/OstrakHudLayout.h"
#include "Ostrak/UI/OstrakHudScreen.h"

// Counts every call in SelectedEntityRefreshes, even when the same entity is selected again, and
// passes the entity on only when there is a layout.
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
    // A hide request clears the stored entity only if it names the one stored. Show A, show B,
    // then hide A: B stays stored.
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
    // Showing with a null entity takes the hide path, since the marker would have nothing to
    // follow.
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
// Bars over a character stay hidden while their entity is hidden.
constexpr uint32_t kBarTrackingFlags = UIENTITYTRACKING_HIDEWITHENTITY;
}  // namespace

// Builds the named sub-recipe of the HUD's own template and hangs it over the entity. Returns
// null, with nothing added to the HUD, when the entity, the template manager or the recipe is
// missing.
UIElement* OstrakHudScreen::CreateEntityBar(Entity* entity, const char* recipe)
{
    if (!entity || !gTemplateManager.IsInitialized())
        return nullptr;
    UIElement* bar = UIElement::CreateFromRecipe(TemplateName.GetText(), recipe, &gUIProperties);
    if (!bar)
        return nullptr;
    bar->SetVisible(true, true, true);
    if (UIElement* container = ContentContainer.Get())
        container->AddChild(bar);
    else
        AddChild(bar);
    // The bar sits on top of the entity: its offset is the height of the
    // world box's top over the entity's position.
    const float top = entity->GetWorldBoundingBox().Max.z - entity->GetGlobalPosition().z;
    // With the box top at z 3.2 and the entity at z 1.0, the bar floats 2.2 above the entity's
    // position.
    EnableEntityTracking(bar, entity, kBarTrackingFlags, Vector(0.0f, 0.0f, top, 0.0f), 0, 1.0f);
    return bar;
}

UIElement* OstrakHudScreen::CreateHPBar(Entity* entity) { return CreateEntityBar(entity, "HPBar"); }

UIElement* OstrakHudScreen::CreateStaminaBar(Entity* entity) { return CreateEntityBar(entity, "StaminaBar"); }

UIElement* OstrakHudScreen::CreateCrosshair(UIProperties* properties)
{
    if (!gTemplateManager.IsInitialized())
        return nullptr;
    UIElement* crosshair = UIElement::CreateFromRecipe(TemplateName.GetText(), "CROSSHAIR", properties);
    if (!crosshair)
        return nullptr;
    // The recipe has to yield a button. Anything else is released here, before it has a parent,
    // and the caller gets null.
    if (!crosshair->IsUIButton())
    {
        crosshair->Release();
        return nullptr;
    }
    // The button is wrapped in a transparent parent, and it is this parent that joins the HUD and
    // is returned, not the button.
    UIElement* marker = UIElement::Construct();
    marker->RaiseFlag(UIFLAG_TRANSPARENT);
    marker->AddChild(crosshair);
    if (UIElement* container = ContentContainer.Get())
        container->AddChild(marker);
    else
        AddChild(marker);
    return marker;
}
