// A menu of the widget kinds written by an independent writer (Python's
// xml.etree, Tests/scripts/ui_widget_menu_template.py), read as a UI recipe
// template and built: each recipe kind builds its element kind, and the
// layouts place their children as the layout rules say (without a renderer
// the placement applies at once).
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "Core/GameConsole.h"
#include "Engine/UI/UIElementRecipe.h"
#include "Engine/UI/UILayout.h"
#include "Engine/UI/UIRecipeTemplate.h"
#include "Engine/UI/UITemplateView.h"
#include "Tests/Support/TestFiles.h"

TEST(UIWidgetMenuTemplateTest, ThePythonWrittenMenuBuildsEveryKindAndLaysItOut)
{
    const std::string path = TestSupport::MakeProcessTempDir("uimenu") + "/Menu.template.xml";
    const std::string command =
        std::string("python3 '") + BRENIL_TEST_SCRIPTS_DIR + "/ui_widget_menu_template.py' '" + path + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    TiXmlDocument doc;
    ASSERT_TRUE(doc.LoadFile(path.c_str()) && doc.RootElement());
    auto recipes = std::make_unique<UIRecipeTemplate>();
    recipes->ReadXML(doc.RootElement(), 0);
    ASSERT_NE(recipes->FindRecipeRoot(), nullptr);

    const int32_t live = UIElement::GetLiveElementCount();
    UIElement* page = UIElementRecipe::Instantiate(recipes->FindRecipeRoot(), recipes.get(), "Page", nullptr);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsUIPage());
    struct Kind
    {
        const char* Name;
        bool (UIElement::*Test)() const;
    };
    const Kind kinds[] = {
        {"Panel", &UIElement::IsUIPanel},           {"Column", &UIElement::IsUILayout},
        {"Choice", &UIElement::IsUIRadioContainer}, {"Day", &UIElement::IsUIButton},
        {"Model", &UIElement::IsUITemplateView},    {"Input", &UIElement::IsUIUniTextInput},
        {"Centred", &UIElement::IsUILayout},
    };
    for (const Kind& kind : kinds)
    {
        UIElement* e = page->FindElementByName(kind.Name);
        ASSERT_NE(e, nullptr) << kind.Name;
        EXPECT_TRUE((e->*kind.Test)()) << kind.Name;
    }
    UITemplateView* model = static_cast<UITemplateView*>(page->FindElementByName("Model"));
    EXPECT_NE(model->GetFlags() & UIFLAG_ORTHOPROJECTION, 0u);
    EXPECT_EQ(model->GetRenderModelMatrix().v[3], Vector(1, 2, 3, 1));
    EXPECT_EQ(model->GetEffectContext(), nullptr);  // not started, and no template

    // The column: 5 above the first child, 2 below each, 3 from the left.
    // The children are anchored at their centres ("Anchor by" "Center"):
    // the layout places their top-left corners, so their positions are the
    // corners plus half their sizes.
    static_cast<UILayout*>(page->FindElementByName("Column"))->RequestLayout();
    const float expected[][2] = {{3 + 20, 5 + 5},   {3 + 20, 17 + 10},  {3 + 20, 39 + 15},
                                 {3 + 100, 71 + 20}, {3 + 100, 113 + 50}, {3 + 100, 215 + 14}};
    const char* order[] = {"Row1", "Row2", "Row3", "Choice", "Model", "Input"};
    for (int i = 0; i < 6; ++i)
    {
        const Vector& p = page->FindElementByName(order[i])->GetRenderPosition();
        EXPECT_FLOAT_EQ(p.x, expected[i][0]) << order[i];
        EXPECT_FLOAT_EQ(p.y, expected[i][1]) << order[i];
    }
    // "CENTER": the 20 x 20 child in the middle of its 100 x 100 layout.
    static_cast<UILayout*>(page->FindElementByName("Centred"))->RequestLayout();
    EXPECT_EQ(page->FindElementByName("Middle")->GetRenderPosition(), Vector(40 + 10, 40 + 10, 0, 1));

    page->Release();
    GameConsole::Flush();
    EXPECT_EQ(UIElement::GetLiveElementCount(), live);
}
