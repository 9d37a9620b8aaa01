/*
 * Builds the screen's content from the named recipe and attaches it as a child; without one,
 * ContentRoot stays null.
 */
#include "Ostrak/Flow/OstrakUIRecipeScreen.h"

#include "Engine/Scene/TemplateManager.h"
#include "Engine/UI/UIProperties.h"

OstrakUIRecipeScreen::OstrakUIRecipeScreen(const char* recipeName)
{
    if (!recipeName || !gTemplateManager.IsInitialized())
        return;
    ContentRoot = UIElement::CreateFromRecipe(recipeName, nullptr, &gUIProperties);
    if (ContentRoot)
        AddChild(ContentRoot);
}
