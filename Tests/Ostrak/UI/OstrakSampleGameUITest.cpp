// The sample game UI recipes of both layouts: the placement modes find their
// elements there ("ShelterItemPlacement" with its OK and Cancel buttons and
// its "OK"/"WRONG" looks, the button "InputModeExitButton"), and the HUD's
// character strip draws no quad of its own over the HUD.
#include <gtest/gtest.h>

#include "Engine/UI/UIElement.h"
#include "Engine/UI/UIProperties.h"
#include "Support/SampleDataTestSupport.h"

#ifdef BRENIL_SAMPLE_DATA_DIR
TEST(OstrakSampleGameUITest, BothLayoutsCarryThePlacementElementsAndAClearCharacterStrip)
{
    ASSERT_TRUE(TestSupport::MountSampleContainers());
    TestSupport::StartSampleManagers();
    const struct
    {
        const char* GameUI;
        const char* CharacterBox;
    } layouts[] = {{"UI/GameUI", "UI/CharacterInfoBox"}, {"UI/Phones/GameUI", "UI/Phones/CharacterInfoBox"}};
    for (const auto& layout : layouts)
    {
        SCOPED_TRACE(layout.GameUI);
        testing::internal::CaptureStderr();
        UIElement* placement = UIElement::CreateFromRecipe(layout.GameUI, "ShelterItemPlacement");
        UIElement* exitButton = UIElement::CreateFromRecipe(layout.GameUI, "InputModeExitButton");
        UIElement* strip = UIElement::CreateFromRecipe(layout.CharacterBox, "CHARACTER_SELECT");
        testing::internal::GetCapturedStderr();
        ASSERT_NE(placement, nullptr);
        ASSERT_NE(exitButton, nullptr);
        ASSERT_NE(strip, nullptr);
        for (const char* name : {"BUTTON_OK", "BUTTON_CANCEL"})
        {
            UIElement* button = placement->FindElementByName(name);
            ASSERT_NE(button, nullptr) << name;
            EXPECT_TRUE(button->IsUIButton()) << name;
        }
        Vector ok, wrong;
        placement->LoadRecipeLinearColorProperty(&ok, "Color", "OK");
        placement->LoadRecipeLinearColorProperty(&wrong, "Color", "WRONG");
        EXPECT_GT(ok.y, ok.x);
        EXPECT_GT(wrong.x, wrong.y);
        EXPECT_TRUE(exitButton->IsUIButton());
        EXPECT_TRUE(strip->GetFlags() & UIFLAG_TRANSPARENT);
        for (UIElement* element : {placement, exitButton, strip})
            element->Release();
        UIElement::ReleasePendingDeletion();
    }
    TestSupport::StopSampleManagers();
}
#endif
