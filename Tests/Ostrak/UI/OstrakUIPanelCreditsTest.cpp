// The credits on the sample recipe "UI/CreditsUI": the tokens "HEADER", a
// string, "BR", a string stack the second line one line height below the
// end of the first, below the panel; the scroll lasts the stack's height
// at 50 units a second, and the panel closes 2 s after it.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Framework/Game.h"
#include "Engine/UI/UIElement.h"
#include "Engine/UI/UIFontTable.h"
#include "Engine/UI/UIElementRecipe.h"
#include "Engine/UI/UIProperties.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/UI/OstrakUIPanelCredits.h"
#include "Support/SampleDataTestSupport.h"

#ifdef BRENIL_SAMPLE_DATA_DIR
TEST(OstrakUIPanelCreditsTest, LinesStackAndScrollAtFiftyUnitsASecond)
{
    ASSERT_TRUE(TestSupport::MountSampleContainers());
    TestSupport::StartSampleManagers();
    const DynArray<UIFontDefinition> savedFonts = gUIFontTable.FontDefinitions;
    testing::internal::CaptureStderr();
    UIFontTable::LoadConfig();
    testing::internal::GetCapturedStderr();
    const GameTimer savedTimer = gGame.GameTimer;
    gGame.GameTimer.Reset();
    OstrakUIPanel::ClearCloseState();
    testing::internal::CaptureStderr();
    UIElement* root = UIElement::CreateFromRecipe("UI/CreditsUI", "ROOT", &gUIProperties);
    testing::internal::GetCapturedStderr();
    ASSERT_NE(root, nullptr);
    {
        OstrakUIPanelCredits credits;
        credits.Init(nullptr, root);
        UIElement* parent = root->FindElementByName("TEXT_PARENT");
        ASSERT_NE(parent, nullptr);
        EXPECT_EQ(parent->GetFirstChild(), nullptr);  // the styles are templates only
        const float height = parent->GetRecipe()->Size.y;

        testing::internal::CaptureStderr();
        const float duration = credits.BuildCredits(u"<HEADER>First line<BR>Second line");
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(credits.GetLineCount(), 2);
        UIElement* first = parent->GetFirstChild();
        ASSERT_NE(first, nullptr);
        ASSERT_TRUE(first->IsUITextBase());
        const float h = static_cast<UITextBase*>(first)->GetFontHeight();
        ASSERT_GT(h, 0.0f);
        const float firstExtent = credits.GetLineStart(0) - height;
        EXPECT_GT(firstExtent, 0.0f);
        // The second line starts h below the end of the first and is as
        // tall (the same style).
        EXPECT_NEAR(credits.GetLineStart(1) - credits.GetLineStart(0), h + firstExtent, 1e-3f);
        EXPECT_NEAR(duration, credits.GetEndY() / 50.0f, 1e-4f);
        EXPECT_TRUE(first->GetFlags() & UIFLAG_FADEATPARENTBORDERUPDOWN);

        // An unknown style makes no line; a text without strings none at all.
        testing::internal::CaptureStderr();
        EXPECT_NEAR(credits.BuildCredits(u"<NOSUCHSTYLE>lost"), height / 50.0f, 1e-4f);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(credits.GetLineCount(), 0);

        // Opened: closes 2 s after the scroll, not before.
        testing::internal::CaptureStderr();
        credits.Open(nullptr);
        testing::internal::GetCapturedStderr();
        const double scroll = credits.GetEndY() / 50.0;
        gGame.GameTimer.ResetTime(Time(int64_t((scroll + 1.9) * Timer::TicksPerSecond)));
        credits.Update();
        EXPECT_FALSE(OstrakUIPanel::IsClosePending());
        credits.SetCloseDelay(10.0f);
        gGame.GameTimer.ResetTime(Time(int64_t((scroll + 2.1) * Timer::TicksPerSecond)));
        testing::internal::CaptureStderr();
        credits.Update();
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(OstrakUIPanel::IsClosePending());
        EXPECT_EQ(parent->GetFirstChild(), nullptr);  // the close empties the lines
    }
    OstrakUIPanel::ClearCloseState();
    root->Release();
    UIElement::ReleasePendingDeletion();
    gGame.GameTimer = savedTimer;
    gUIFontTable.FontDefinitions = savedFonts;
    TestSupport::StopSampleManagers();
}
#endif
