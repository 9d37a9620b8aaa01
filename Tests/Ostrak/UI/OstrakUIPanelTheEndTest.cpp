// The end of a game on the sample recipe "UI/EndingUI": the summary page of
// each ending, the time before the end log or the continue question (7 s,
// or until the page's last line has gone; asked once, after a defeat
// only), the end log's scroll time on a small screen and its OK that first
// skips to the fates, then closes; the end log's photo filter playing the
// configured colour envelope.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/GameConsole.h"
#include "Engine/Framework/Game.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/UI/UIElement.h"
#include "Engine/UI/UIElementRecipe.h"
#include "Engine/UI/UIProperties.h"
#include "Engine/UI/UIScreen.h"
#include "Ostrak/Data/OstrakGraphicsConfig.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/UI/OstrakUIPanelTheEnd.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakDiaryConfig.h"
#include "Ostrak/Visits/OstrakDiaryEntry.h"
#include "Support/SampleDataTestSupport.h"
#include "iPhone/PlatformEnvironment.h"

#ifdef BRENIL_SAMPLE_DATA_DIR
namespace
{
Time Seconds(double s) { return Time(int64_t(s * Timer::TicksPerSecond)); }

// The console lines written since the capture began.
std::string TakeConsole()
{
    GameConsole::Flush();
    return testing::internal::GetCapturedStderr();
}

class OstrakUIPanelTheEndTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestSupport::MountSampleContainers());
        TestSupport::StartSampleManagers();
        SavedTimer = gGame.GameTimer;
        gGame.GameTimer.Reset();
        OstrakUIPanel::ClearCloseState();
    }
    void TearDown() override
    {
        OstrakUIPanel::ClearCloseState();
        for (UIElement* r : Roots)
            r->Release();
        UIElement::ReleasePendingDeletion();
        gOstrakDiary.Clear();
        gOstrakGlobalState.Clear();
        gOstrakGraphicsConfig.Clear();
        gGame.GameTimer = SavedTimer;
        gGame.SceneRequestPending = false;
        TestSupport::StopSampleManagers();
    }
    UIElement* Root(const char* recipe, const char* name)
    {
        testing::internal::CaptureStderr();
        UIElement* root = UIElement::CreateFromRecipe(recipe, name, &gUIProperties);
        testing::internal::GetCapturedStderr();
        if (root)
            Roots.push_back(root);
        return root;
    }
    // The game clock at `seconds`; one tick of `step` seconds ends there.
    static void ClockAt(double seconds, float step = 0.1f)
    {
        gGame.GameTimer.ResetTime(Seconds(seconds - step));
        gGame.GameTimer.Tick(step);
    }

    GameTimer SavedTimer;
    std::vector<UIElement*> Roots;
};
}  // namespace

TEST_F(OstrakUIPanelTheEndTest, EachEndingShowsItsPage)
{
    const struct
    {
        bool Victory, Escaped, Alternate;
        const char* Page;
    } cases[] = {{false, false, false, "DEFEAT"},
                 {true, false, false, "VICTORY"},
                 {true, true, false, "ESCAPED"},
                 {true, false, true, "KV1_SUICIDE"},
                 {false, true, false, "DEFEAT"}};
    for (const auto& c : cases)
    {
        gOstrakGlobalState.Victory = c.Victory;
        gOstrakGlobalState.Escaped = c.Escaped;
        gOstrakGlobalState.KV1_AlternateVictory = c.Alternate;
        EXPECT_STREQ(OstrakUIPanelTheEnd::PickPage(), c.Page);
    }

    UIElement* root = Root("UI/EndingUI", "THE_END");
    ASSERT_NE(root, nullptr);
    gOstrakGlobalState.Victory = false;
    gOstrakGlobalState.Escaped = false;
    gOstrakGlobalState.KV1_AlternateVictory = false;
    gOstrakGlobalState.CurrentDay = 12;
    OstrakUIPanelTheEnd end;
    end.Init(nullptr, root);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    end.Open(nullptr);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(end.GetLineCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(end.GetLine(i)->IsDescendantOf(root->FindElementByName("DEFEAT"))) << i;
    EXPECT_TRUE(root->FindElementByName("DEFEAT")->IsVisibleFlag());
    EXPECT_FALSE(root->FindElementByName("VICTORY")->IsVisibleFlag());
    EXPECT_FALSE(root->FindElementByName("ESCAPED")->IsVisibleFlag());
}

// The question or the end log comes 7 s after the opening, or once the
// page's last line has gone when that is later: lines start 4 s apart, show
// fully 2 s after they start and are gone 1 s later.
TEST(OstrakUIPanelTheEndTiming, TheEndLogWaitsForThePagesLastLine)
{
    const struct
    {
        int Lines;
        float Seconds;
    } cases[] = {{0, 7.0f}, {1, 7.0f}, {2, 7.0f}, {3, 11.0f}, {4, 15.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(OstrakUIPanelTheEnd::SummarySeconds(c.Lines), c.Seconds) << c.Lines;
}

// After a defeat the question comes once the sample's three lines have gone
// (11 s after the opening), once; a victory never asks.
TEST_F(OstrakUIPanelTheEndTest, ADefeatAsksOnceAfterItsLines)
{
    for (bool victory : {false, true})
    {
        UIElement* root = Root("UI/EndingUI", "THE_END");
        ASSERT_NE(root, nullptr);
        gOstrakGlobalState.Victory = victory;
        OstrakUIPanelTheEnd end;
        end.Init(nullptr, root);
        ClockAt(100.0);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        end.Open(nullptr);
        ASSERT_EQ(end.GetLineCount(), 3);
        ClockAt(110.9);
        end.Update();
        const bool before = end.WasContinueAsked();
        ClockAt(111.1);
        end.Update();
        const bool after = end.WasContinueAsked();
        ClockAt(111.2);
        end.Update();
        testing::internal::GetCapturedStdout();
        const std::string log = TakeConsole();
        EXPECT_FALSE(before) << victory;
        EXPECT_EQ(after, !victory);
        size_t asked = 0;
        for (size_t at = log.find("asks whether"); at != std::string::npos; at = log.find("asks whether", at + 1))
            ++asked;
        EXPECT_EQ(asked, victory ? 0u : 1u);
        EXPECT_NE(log.find("TheEnd: the end log opens"), std::string::npos) << victory;
    }
}

// Ten entries on a small screen scroll (H + 10 (h + 30)) / V seconds; the
// fade to the fates starts 2 s before the end. OK while scrolling jumps to
// the fates; a second OK closes.
TEST_F(OstrakUIPanelTheEndTest, TheEndLogScrollsThenShowsTheFates)
{
    char savedModel[64];
    GetDeviceModelIdentifier(savedModel, sizeof(savedModel));
    SetDeviceModelIdentifier("iPhone12,1");
    CacheDeviceHardwareInfo();
    gOstrakGameDelegate.DetectPhoneLayout();
    ASSERT_TRUE(gOstrakGameDelegate.IsPhoneLayout());
    for (int i = 0; i < 10; ++i)
    {
        auto* death = new OstrakDiaryEntryDwellerDied();
        death->Day = uint32_t(i + 1);
        gOstrakDiary.AddEntry(death, true);
    }
    UIElement* root = Root("UI/Phones/EndingUI", "END_LOG");
    ASSERT_NE(root, nullptr);
    const Vector slide = root->FindElementByName("SLIDE")->GetRecipe()->Size;
    const Vector entry = root->FindElementByName("ENTRY")->GetRecipe()->Size;
    OstrakUIPanelEndLog log;
    log.Init(nullptr, root);
    const float velocity = gOstrakDiaryConfig.EndLogVelocity;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    log.Open(nullptr);
    testing::internal::GetCapturedStdout();
    std::string out = TakeConsole();
    ASSERT_EQ(log.GetEntryCount(), 10) << out;
    const float expected = (slide.y + 10.0f * (entry.y + 30.0f)) / velocity;
    EXPECT_NEAR(log.GetRemainingTime(), expected, 1e-3f);
    EXPECT_TRUE(log.IsRunning());

    // Run to the end in 0.25 s steps: the fade starts with 2 s left.
    testing::internal::CaptureStderr();
    double t = 0.0;
    double fadeAt = -1.0, fatesAt = -1.0;
    for (int step = 0; step < 4000 && log.IsRunning(); ++step)
    {
        t += 0.25;
        ClockAt(t, 0.25f);
        const float before = log.GetRemainingTime();
        log.Update();
        if (fadeAt < 0 && before - 2.0f >= 0.0f && before - 2.0f < 0.25f)
            fadeAt = t;
        if (log.IsSummaryShown() && fatesAt < 0)
            fatesAt = t;
    }
    out = TakeConsole();
    EXPECT_NE(out.find("EndLog: the slide fades with"), std::string::npos);
    ASSERT_GT(fatesAt, 0.0);
    EXPECT_NEAR(fatesAt, expected, 0.25 + 1e-3);
    EXPECT_NEAR(fatesAt - fadeAt, 2.0, 0.25 + 1e-3);
    EXPECT_NEAR(log.GetScrollY(), -expected * velocity, 0.25 * velocity + 1e-2);

    // Again, with OK while it scrolls.
    OstrakUIPanelEndLog skipped;
    skipped.Init(nullptr, root);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    skipped.Open(nullptr);
    skipped.OnOk();
    EXPECT_FALSE(skipped.IsRunning());
    EXPECT_TRUE(skipped.IsSummaryShown());
    EXPECT_FALSE(OstrakUIPanel::IsClosePending());
    skipped.OnOk();
    testing::internal::GetCapturedStdout();
    out = TakeConsole();
    EXPECT_TRUE(OstrakUIPanel::IsClosePending());
    EXPECT_NE(out.find("the fates are shown (skipped)"), std::string::npos);

    SetDeviceModelIdentifier(savedModel);
    CacheDeviceHardwareInfo();
    gOstrakGameDelegate.DetectPhoneLayout();
}

// The sample's end log lies under a photo filter whose colour follows the
// envelope the graphics configuration names ("Lighting/EndLogPhoto": alpha
// 88 at 0 s, 8 at 3 s, 88 again at 6 s, looping), frame by frame; the
// envelope's entity lives as long as the panel. A template that is not a
// colour envelope, or none, leaves the filter its recipe colour.
TEST_F(OstrakUIPanelTheEndTest, TheEndLogsPhotoFilterFollowsTheConfiguredEnvelope)
{
    gOstrakGraphicsConfig.Load();
    ASSERT_EQ(gOstrakGraphicsConfig.PhotoEffectEndLogEnvelope, "Lighting/EndLogPhoto");
    testing::internal::CaptureStderr();
    UIElement* recipe = UIElement::CreateFromRecipe("UI/EndingUI", "END_LOG", &gUIProperties);
    testing::internal::GetCapturedStderr();
    ASSERT_NE(recipe, nullptr);
    UIScreen* screen = new UIScreen();
    screen->AddChild(recipe);
    UIElement* filter = recipe->FindElementByName("PHOTO_FILTER");
    ASSERT_NE(filter, nullptr);
    double frame = 1.0;
    const auto draw = [&]() {
        frame += 0.05;
        const Time at(static_cast<int64_t>(frame * Timer::TicksPerSecond));
        screen->PostFrame(at, at, 1280, 720);
    };
    draw();
    const float recipeAlpha = filter->GetRenderColor().w;
    EXPECT_NEAR(recipeAlpha, 36.0f / 255.0f, 1e-3f);

    const uint32_t before = gEntityManager.GetLiveEntityCount();
    {
        OstrakUIPanelEndLog log;
        testing::internal::CaptureStderr();
        log.Init(nullptr, recipe);
        std::string out = TakeConsole();
        ASSERT_NE(log.GetPhotoEnvelope(), nullptr) << out;
        EXPECT_NE(out.find("EndLog: the photo filter plays Lighting/EndLogPhoto"), std::string::npos) << out;
        EXPECT_EQ(gEntityManager.GetLiveEntityCount(), before + 1u);

        // Each update shows the envelope's colour at the time reached so
        // far, then moves the envelope on by the frame's time (0.5 s).
        struct Expected
        {
            double Seconds;
            float Alpha;
        };
        const Expected table[] = {{0.0, 88.0f}, {3.0, 8.0f}, {6.0, 88.0f}, {9.0, 8.0f}};
        std::vector<float> alphas;
        for (int step = 0; step <= 18; ++step)
        {
            ClockAt(1.0 + 0.5 * step, 0.5f);
            log.Update();
            draw();
            alphas.push_back(filter->GetRenderColor().w);
        }
        for (const Expected& e : table)
            EXPECT_NEAR(alphas[size_t(e.Seconds * 2.0)], e.Alpha / 255.0f, 2e-3f) << e.Seconds << " s";
        // Between the keys the wash lifts steadily, then deepens again.
        for (int step = 1; step <= 6; ++step)
            EXPECT_LT(alphas[size_t(step)], alphas[size_t(step - 1)]) << step;
        for (int step = 7; step <= 12; ++step)
            EXPECT_GT(alphas[size_t(step)], alphas[size_t(step - 1)]) << step;
    }
    EXPECT_EQ(gEntityManager.GetLiveEntityCount(), before);

    struct Case
    {
        const char* Template;
        const char* Says;
    };
    const Case cases[] = {
        {"", nullptr},
        {"Props/Crate", "EndLog: Props/Crate is no colour envelope"},
        {"Lighting/NoSuchEnvelope", nullptr},
    };
    for (const Case& c : cases)
    {
        gOstrakGraphicsConfig.PhotoEffectEndLogEnvelope = NameString(c.Template);
        filter->SetColorRGBA(1.0f, 226.0f / 255.0f, 180.0f / 255.0f, 36.0f / 255.0f);
        OstrakUIPanelEndLog log;
        testing::internal::CaptureStderr();
        log.Init(nullptr, recipe);
        for (int step = 0; step < 4; ++step)
        {
            ClockAt(20.0 + 0.5 * step, 0.5f);
            log.Update();
            draw();
        }
        const std::string out = TakeConsole();
        EXPECT_EQ(log.GetPhotoEnvelope(), nullptr) << c.Template;
        EXPECT_EQ(gEntityManager.GetLiveEntityCount(), before) << c.Template;
        EXPECT_NEAR(filter->GetRenderColor().w, recipeAlpha, 1e-3f) << c.Template;
        if (c.Says)
            EXPECT_NE(out.find(c.Says), std::string::npos) << out;
    }
    screen->Release();
    UIElement::ReleasePendingDeletion();
}
#endif
