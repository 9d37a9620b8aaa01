// The speech bubble's frame on Mesa: the render thread fits "BOX" to the
// number of lines the text box laid the spoken text out in, with the sample
// font the font compiler made.
#include <gtest/gtest.h>

#include <string>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/TemplateManager.h"
#include "Engine/UI/UIFontTable.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Components/OstrakSpeechComponenet.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Tests/Engine/UI/UIScreenOpenGLFixture.h"
#include "Tests/Ostrak/UI/PanelRecipesSupport.h"
#include "Tests/Support/TestFiles.h"

#if defined(BRENIL_SAMPLE_DATA_DIR) && defined(BRENIL_DATA_COMPILER)
namespace
{
// Renders a real speech bubble and checks how its frame is scaled. SetUp puts one font, compiled
// strings and compiled templates in place, then creates a speaking entity whose bubbles hang under
// the test screen. The test sends a speak event, draws one frame and reads the scale from the
// bubble's elements. The bubble's parent is found through a static function pointer, which can't
// carry the fixture along, so the screen is handed over in this global.
UIElement* gScreen = nullptr;
UIElement* ScreenParent() { return gScreen; }

class OstrakSpeechBubbleOpenGLTest : public UIScreenOpenGLFixture
{
protected:
    void SetUp() override
    {
        // Saved before the base SetUp, which may skip the test: TearDown restores the table in
        // that case too.
        SavedFonts = gUIFontTable.FontDefinitions;
        UIScreenOpenGLFixture::SetUp();
        if (IsSkipped())
            return;
        // Leaves one font at size 20 as the only choice, so that line breaks, and with them the
        // line counts, don't depend on other fonts.
        gUIFontTable.FontDefinitions.Reset();
        gUIFontTable.FontDefinitions.Add(UIFontDefinition());
        gUIFontTable.FontDefinitions.Last().Font = NameString("dejavusans");
        gUIFontTable.FontDefinitions.Last().SupportedSizes.Add(20);
        ASSERT_NO_FATAL_FAILURE(Start(640, 480));
        char shaders[FILESYSTEM_MAX_PATH];
        ASSERT_TRUE(FileSystem::GetPhysicalPath("Shaders", nullptr, "Common", shaders, sizeof(shaders)));
        // Fonts belong beside the shader folder, so the path goes up one level from it.
        const std::string common = std::string(shaders) + "/..";
        TestSupport::RunCommand("mkdir -p '" + common + "/Fonts' && cp '" + std::string(BRENIL_SAMPLE_DATA_DIR) +
                                "/data/common/Fonts/'dejavusans~020.BinFont '" + common + "/Fonts/'");
        // Starts as a failure, so a script that never sets the status can't pass as one that
        // returned 0.
        int status = -1;
        TestSupport::RunTestScript("speech_strings.py", "'" + common + "'", &status);
        ASSERT_EQ(status, 0);
        Previous = gStringManager;
        Manager = new StringManager();
        Manager->LoadCompiled();
        gStringManager = Manager;
        const std::string templates = PanelTest::CompileRecipeScript("ui_speech_box_recipes.py", "brenil_bubble_");
        ASSERT_TRUE(FileSystem::MountDirectory("templates", templates.c_str()));
        testing::internal::CaptureStderr();
        gTemplateManager.Init(true);
        gEntityManager.Clear();
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
        testing::internal::GetCapturedStderr();
        // Tells BeforeRigStop that there are entities, templates and a string manager to take
        // down. It stays false when the test is skipped.
        TemplatesStarted = true;
        gScreen = Screen;
        OstrakSpeechComponent::FindBubbleParent = &ScreenParent;
        Template.SetName("Chars/Speaker");
        Speaker = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, 0));
        Speech = static_cast<OstrakSpeechComponent*>(Config.CreateComponent());
        Speaker->GetHost().AddComponent(Speech);
    }
    // Order matters: the entities go before the templates they came from, the renderer then works
    // off its remaining tasks, and the string manager is deleted last, after the global has been
    // pointed back at the previous one.
    void BeforeRigStop() override
    {
        OstrakSpeechComponent::FindBubbleParent = &OstrakSpeechComponent::DefaultBubbleParent;
        gScreen = nullptr;
        if (!TemplatesStarted)
            return;
        testing::internal::CaptureStderr();
        gEntityManager.Clear();
        gTemplateManager.Close();
        gBrenilRenderer.FlushTasks(true);
        GameConsole::Flush();
        testing::internal::GetCapturedStderr();
        gStringManager = Previous;
        delete Manager;
    }
    void TearDown() override
    {
        UIScreenOpenGLFixture::TearDown();
        gUIFontTable.FontDefinitions = SavedFonts;
    }

    DynArray<UIFontDefinition> SavedFonts;
    bool TemplatesStarted = false;
    StringManager* Manager = nullptr;
    StringManager* Previous = nullptr;
    OstrakItemEntityTemplate Template;
    OstrakSpeechComponentConfig Config;
    OstrakItemEntity* Speaker = nullptr;
    OstrakSpeechComponent* Speech = nullptr;
};

TEST_F(OstrakSpeechBubbleOpenGLTest, TheFrameGrowsWithTheLinesOfItsText)
{
    struct Case
    {
        const char* Text;
        int Lines;
        float Factor;
    };
    // The factor doesn't grow evenly: two more lines, from 1 to 3, add 0.61, while three more,
    // from 3 to 6, add 1.69. A formula with a fixed amount per line would fail here.
    const Case cases[] = {{"Lines/1", 1, 0.7f}, {"Lines/3", 3, 1.31f}, {"Lines/6", 6, 3.0f}};
    for (const Case& c : cases)
    {
        SpeechRequest request;
        request.Texts.Add(NameString(c.Text));
        request.ExactTextIds = true;
        request.ShowBubble = true;
        Speaker->GetHost().SendEvent(OSTRAK_EVENT_SPEAK, &request, false);
        Frame();
        // Fetched anew for each text, because a new request of equal priority replaces the bubble
        // and an older pointer would be stale.
        UIElement* bubble = Speech->GetBubble();
        ASSERT_NE(bubble, nullptr) << c.Text;
        auto* text = dynamic_cast<UITextBox*>(bubble->FindElementByName("TEXT"));
        ASSERT_NE(text, nullptr);
        // Read after the frame: the render thread waits for the next one.
        EXPECT_EQ(text->GetRenderLineCount(), c.Lines) << c.Text;
        EXPECT_FLOAT_EQ(bubble->FindElementByName("BOX")->GetRenderScale().y, c.Factor) << c.Text;
        // Only the height follows the text; the width keeps its scale.
        EXPECT_FLOAT_EQ(bubble->FindElementByName("BOX")->GetRenderScale().x, 1.0f) << c.Text;
    }
}
}  // namespace
#endif
