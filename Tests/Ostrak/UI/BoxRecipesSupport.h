// Message box and settings tests: the recipes written by
// Tests/scripts/ui_box_recipes.py, compiled once per process.
#pragma once

#include "Tests/Ostrak/UI/PanelRecipesSupport.h"

namespace PanelTest
{
inline const std::string& CompiledBoxRecipes()
{
    static const std::string templates = CompileRecipeScript("ui_box_recipes.py", "brenil_boxes_");
    return templates;
}
}  // namespace PanelTest
