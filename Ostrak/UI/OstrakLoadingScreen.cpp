/*
 * Picks the phone or full-size recipe once, at construction, so a later layout change leaves a
 * built screen alone; if creation fails, it stays childless.
 */
#include "Ostrak/UI/OstrakLoadingScreen.h"

#include "Engine/Scene/TemplateManager.h"
#include "Engine/UI/UIProperties.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"

OstrakLoadingScreen::OstrakLoadingScreen()
{
    if (!gTemplateManager.IsInitialized())
        return;
    const char* recipe = gOstrakGameDelegate.IsPhoneLayout() ? "UI/Phones/LoadingScreen" : "UI/LoadingScreen";
    if (UIElement* content = UIElement::CreateFromRecipe(recipe, nullptr, &gUIProperties))
        AddChild(content);
}
