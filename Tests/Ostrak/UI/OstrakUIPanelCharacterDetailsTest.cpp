// The character details panel: the arrows step through the small select's
// list (hidden without one), and the biography's font is a point smaller
// for the text languages that allow it.
#include <gtest/gtest.h>

#include "Engine/UI/UIButton.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/UI/OstrakUIPanelCharacterDetails.h"

namespace
{
TEST(OstrakUIPanelCharacterDetails, TheArrowsWalkTheListAndWrapPastItsLivingSlots)
{
    OstrakItemEntity big, first, current;
    // [0] the big frame, [1] and [2] the filled slots (the current character
    // in [2]), [3] and [4] empty.
    SafePointer<OstrakGameEntity> list[OstrakUIPanelCharacterDetails::LIST_SIZE] = {
        SafePointer<OstrakGameEntity>(&big), SafePointer<OstrakGameEntity>(&first),
        SafePointer<OstrakGameEntity>(&current), SafePointer<OstrakGameEntity>(), SafePointer<OstrakGameEntity>()};
    EXPECT_EQ(OstrakUIPanelCharacterDetails::StepInList(list, &current, true), 1) << "slot 3 is empty: back to 1";
    EXPECT_EQ(OstrakUIPanelCharacterDetails::StepInList(list, &first, true), 2);
    EXPECT_EQ(OstrakUIPanelCharacterDetails::StepInList(list, &first, false), 2) << "from 4 down to 2";
    EXPECT_EQ(OstrakUIPanelCharacterDetails::StepInList(list, &current, false), 1);
    // The big frame's character is in no slot: next is slot 0, previous the
    // first living one from 0.
    EXPECT_EQ(OstrakUIPanelCharacterDetails::StepInList(list, &big, true), 0);
    EXPECT_EQ(OstrakUIPanelCharacterDetails::StepInList(list, &big, false), 0);
    EXPECT_EQ(OstrakUIPanelCharacterDetails::StepInList(nullptr, &current, true), -1);
    list[0] = SafePointer<OstrakGameEntity>();
    list[1] = SafePointer<OstrakGameEntity>();
    EXPECT_EQ(OstrakUIPanelCharacterDetails::StepInList(list, &big, false), -1) << "nobody alive: stays";
}

TEST(OstrakUIPanelCharacterDetails, WithoutAListTheArrowsAreHiddenAndDoNothing)
{
    UIElement* root = new UIElement();
    for (const char* name : {"LEFT_BTN", "RIGHT_BTN"})
    {
        UIButton* button = new UIButton();
        button->SetName(name);
        button->SetVisible(true, true, true);
        root->AddChild(button);
    }
    OstrakItemEntity a, b, c;
    SafePointer<OstrakGameEntity> list[OstrakUIPanelCharacterDetails::LIST_SIZE] = {
        SafePointer<OstrakGameEntity>(&a), SafePointer<OstrakGameEntity>(&b), SafePointer<OstrakGameEntity>(&c),
        SafePointer<OstrakGameEntity>(), SafePointer<OstrakGameEntity>()};
    {
        OstrakUIPanelCharacterDetails panel;
        panel.Init(nullptr, root);
        OstrakUIPanelCharacterDetailsParams params;
        params.Entity = &b;
        params.Silent = true;
        panel.Open(&params);
        EXPECT_FALSE(root->FindElementByName("LEFT_BTN")->IsVisibleFlag());
        EXPECT_FALSE(root->FindElementByName("RIGHT_BTN")->IsVisibleFlag());
        panel.ShowNextCharacter();
        EXPECT_EQ(panel.GetCurrent(), &b);
        panel.BeginClose(nullptr);

        params.Characters = list;
        panel.Open(&params);
        EXPECT_TRUE(root->FindElementByName("LEFT_BTN")->IsVisibleFlag());
        EXPECT_TRUE(root->FindElementByName("RIGHT_BTN")->IsVisibleFlag());
        panel.ShowNextCharacter();
        EXPECT_EQ(panel.GetCurrent(), &c);
        panel.ShowPreviousCharacter();
        EXPECT_EQ(panel.GetCurrent(), &b);
        EXPECT_EQ(panel.GetResult(), reinterpret_cast<uint64_t>(&b));
        panel.BeginClose(nullptr);
    }
    root->Release();
    UIElement::ReleasePendingDeletion();
}

TEST(OstrakUIPanelCharacterDetails, TheBiographyIsAPointSmallerExceptForLanguagesZeroOneAndFifteen)
{
    for (uint32_t language = 0; language < 20; ++language)
    {
        const bool full = language == 0 || language == 1 || language == 15;
        EXPECT_EQ(OstrakUIPanelCharacterDetails::BioFontSize(22, language), full ? 22u : 21u) << language;
    }
}
}  // namespace
