// OstrakUIRecipeScreen: a UI screen whose whole content is one UI recipe
// template, built by name when the screen is constructed (texts bound to
// gUIProperties). Base of the in-game HUD screen. Game thread only.
#pragma once

#include "Engine/UI/UIScreen.h"

class OstrakUIRecipeScreen : public UIScreen
{
public:
    // A missing recipe (the recipe builder logs it) or no running template
    // manager leaves the screen without content.
    explicit OstrakUIRecipeScreen(const char* recipeName);
    ~OstrakUIRecipeScreen() override = default;

    // The per-step hook; nothing here.
    virtual void Update(float time) { (void)time; }

    UIElement* GetContentRoot() const { return ContentRoot; }

protected:
    UIElement* ContentRoot = nullptr;  // a child of the screen, owned by the tree
};
