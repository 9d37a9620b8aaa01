// The message box on recipes compiled by the project's data compiler: the
// pressed button reaches the opener, a close without a button answers the
// declining one, the button label, the literal text and the picture.
#include <gtest/gtest.h>

#include <string>

#include "Support/ExpectedAssertions.h"
#include "Core/CoreInit.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/Game.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/UI/OstrakPanelScreen.h"
#include "Ostrak/UI/OstrakUIPanelMessageBox.h"
#include "Tests/Ostrak/UI/BoxRecipesSupport.h"

namespace
{
struct Opener : SafePointerRoot
{
    uint64_t Heard = 99;
    int Calls = 0;
    static void Answer(SafePointerRoot* agent, const UIEvent& event)
    {
        Opener* self = static_cast<Opener*>(agent);
        self->Heard = event.UserValue;
        ++self->Calls;
    }
};

class OstrakUIPanelMessageBoxTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Templates.Mount(PanelTest::CompiledBoxRecipes()));
        SavedGameTimer = gGame.GameTimer;
        SavedGameplay = gGame.GameplayTimer;
        SavedSmoothGameplay = gGame.SmoothGameplayTimer;
        SavedConfig = GetCoreConfig();
        SetCoreConfig(&Config);
        OstrakUIPanel::ClearCloseState();
        Screen = new OstrakPanelScreen();
        Screen->AddPanel(new OstrakUIPanelMessageBox(), "MessageBox", "UI/Test/MessageBox", "FRAME");
        ASSERT_EQ(Screen->GetPanelCount(), 1);
        Box = static_cast<OstrakUIPanelMessageBox*>(Screen->GetPanel(0));
        Params.Callback = &Opener::Answer;
        Params.CallbackTarget = SafePointer<SafePointerRoot>(&Listener);
    }
    void TearDown() override
    {
        Screen->Release();
        UIElement::ReleasePendingDeletion();
        gGame.GameTimer = SavedGameTimer;
        gGame.GameplayTimer = SavedGameplay;
        gGame.SmoothGameplayTimer = SavedSmoothGameplay;
        SetCoreConfig(SavedConfig);
        OstrakUIPanel::ClearCloseState();
        Templates.Unmount();
    }

    UIElement* Find(const char* name) const { return Box->GetRoot()->FindElementByName(name); }
    UITextBase* Text(const char* name) const { return static_cast<UITextBase*>(Find(name)); }
    bool Available(const char* name) const { return Find(name)->IsVisibleFlag() && Find(name)->IsEnabledFlag(); }
    // Opens the box, then closes it with the button (null: the back key);
    // what the opener heard.
    uint64_t Answer(int kind, const char* button)
    {
        Params.Kind = kind;
        Screen->OpenPanel("MessageBox", &Params);
        if (button)
            Screen->SimulateClick(Find(button));
        else
            Screen->OnBackPressed();
        Screen->UpdateActivePanel();
        EXPECT_EQ(Screen->GetActiveUIPanel(), nullptr);
        return Listener.Heard;
    }

    PanelTest::MountedTemplates Templates;
    OstrakPanelScreen* Screen = nullptr;
    OstrakUIPanelMessageBox* Box = nullptr;
    OstrakMessageBoxParams Params;
    Opener Listener;
    GameTimer SavedGameTimer, SavedGameplay, SavedSmoothGameplay;
    CoreConfig* SavedConfig = nullptr;
    EngineConfig Config;
};
}  // namespace

TEST_F(OstrakUIPanelMessageBoxTest, TheOpenerHearsThePressedButtonAndABackCloseDeclines)
{
    const struct
    {
        int Kind;
        const char* Button;
        uint64_t Expected;
    } cases[] = {
        {OstrakMessageBoxParams::KIND_YES_NO, "BUTTON_NO", 2},
        {OstrakMessageBoxParams::KIND_YES_NO, "BUTTON_YES", 1},
        // The back key after a YES never repeats it.
        {OstrakMessageBoxParams::KIND_YES_NO, nullptr, 2},
        {OstrakMessageBoxParams::KIND_CONFIRM, "BUTTON_OK", 0},
        {OstrakMessageBoxParams::KIND_YES_NO, "BUTTON_YES", 1},
        {OstrakMessageBoxParams::KIND_CONFIRM, nullptr, 0},
    };
    int calls = 0;
    for (const auto& c : cases)
    {
        EXPECT_EQ(Answer(c.Kind, c.Button), c.Expected) << (c.Button ? c.Button : "back");
        EXPECT_EQ(Listener.Calls, ++calls);
    }
}

TEST_F(OstrakUIPanelMessageBoxTest, TheKindChoosesTheButtonsAndTheGamepadActions)
{
    Params.Kind = OstrakMessageBoxParams::KIND_YES_NO;
    Screen->OpenPanel("MessageBox", &Params);
    EXPECT_FALSE(Find("BUTTON_OK")->IsVisibleFlag());
    EXPECT_FALSE(Find("BUTTON_OK")->IsEnabledFlag());
    EXPECT_TRUE(Available("BUTTON_YES"));
    EXPECT_TRUE(Available("BUTTON_NO"));
    ASSERT_EQ(Box->GetGamepadBindingCount(), 2);
    EXPECT_EQ(Box->GetGamepadBinding(0).Element.Get(), Find("BUTTON_YES"));
    EXPECT_EQ(Box->GetGamepadBinding(1).Element.Get(), Find("BUTTON_NO"));
    EXPECT_EQ(Box->GetRoot()->IsModal(), 2u);

    // The box is reused: the next open shows one OK button.
    Screen->OnBackPressed();
    Screen->UpdateActivePanel();
    EXPECT_EQ(Box->GetRoot()->IsModalFlag(), 0u);
    Params.Kind = OstrakMessageBoxParams::KIND_CONFIRM;
    Screen->OpenPanel("MessageBox", &Params);
    EXPECT_TRUE(Available("BUTTON_OK"));
    EXPECT_FALSE(Find("BUTTON_YES")->IsVisibleFlag());
    EXPECT_FALSE(Find("BUTTON_NO")->IsEnabledFlag());
    ASSERT_EQ(Box->GetGamepadBindingCount(), 2);
    EXPECT_EQ(Box->GetGamepadBinding(0).Element.Get(), Find("BUTTON_OK"));
    EXPECT_EQ(Box->GetGamepadBinding(1).Element.Get(), Find("BUTTON_OK"));
}

TEST_F(OstrakUIPanelMessageBoxTest, TextsAndThePicture)
{
    // The key and the default button label; no picture hides it.
    Params.Message = NameString("UI/MessageBox/LossProgressWarning");
    Screen->OpenPanel("MessageBox", &Params);
    EXPECT_STREQ(Text("MESSAGE")->GetLocalizationKey().GetTextSafe(), "UI/MessageBox/LossProgressWarning");
    EXPECT_STREQ(Text("TEXT")->GetLocalizationKey().GetTextSafe(), "UI/Buttons/Ok");
    EXPECT_FALSE(Find("MESSAGE_IMG")->IsVisibleFlag());
    Screen->OnBackPressed();
    Screen->UpdateActivePanel();

    // A literal of one character wins over the key; a named picture shows.
    Params.Text.Add(u'!');
    Params.ButtonText = NameString("UI/Buttons/Continue");
    Params.Picture = NameString("NoSuchTexture");
    Screen->OpenPanel("MessageBox", &Params);
    EXPECT_EQ(std::u16string(Text("MESSAGE")->GetText()), u"!");
    EXPECT_TRUE(Text("MESSAGE")->GetLocalizationKey().IsEmpty());
    EXPECT_STREQ(Text("TEXT")->GetLocalizationKey().GetTextSafe(), "UI/Buttons/Continue");
    EXPECT_TRUE(Find("MESSAGE_IMG")->IsVisibleFlag());
    Screen->OnBackPressed();
    Screen->UpdateActivePanel();

    // Params of another class are refused: nothing is read from them.
    OstrakUIPanelParams plain;
    testing::internal::CaptureStderr();
    {
        const TestSupport::ExpectedAssertions assertionsExpected{
            "params && \"OstrakUIPanelMessageBox::Open needs its params\""};
        Screen->OpenPanel("MessageBox", &plain);
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Screen->GetActiveUIPanel(), Box);
}

namespace
{
struct Presses : SafePointerRoot
{
    int Count = 0;
    static void Hear(SafePointerRoot* agent, const UIEvent&) { ++static_cast<Presses*>(agent)->Count; }
};
}  // namespace

// A script shows an info box over another panel and goes back twice, so the
// box is hidden without its close. The box must not stay the screen's modal
// element: when the other panel shows again, its buttons take presses.
TEST_F(OstrakUIPanelMessageBoxTest, ABoxPutAwayWithoutItsCloseLeavesNoModalBehind)
{
    Screen->AddPanel(new OstrakUIPanel(), "Other", "UI/Test/MessageBox", "FRAME");
    OstrakUIPanel* other = Screen->GetPanel(NameString("Other"));
    ASSERT_NE(other, nullptr);
    UIElement* button = other->GetRoot()->FindElementByName("BUTTON_OK");
    ASSERT_NE(button, nullptr);
    Presses presses;
    button->AddEventListener(&presses, &Presses::Hear, UIEVENT_MOUSEDOWN, 0, UIEVENTFLAG_ONENABLE);

    Screen->OpenPanel("Other", nullptr);
    Screen->OpenPanel("MessageBox", &Params);
    EXPECT_EQ(Box->GetRoot()->IsModalFlag(), 2u);
    Screen->GoBack();
    Screen->GoBack();
    Screen->UpdateActivePanel();
    EXPECT_EQ(Box->GetRoot()->IsModalFlag(), 0u);
    EXPECT_EQ(Screen->GetModalElement(), nullptr);

    Screen->OpenPanel("Other", nullptr);
    EXPECT_EQ(Screen->GetModalElement(), nullptr);
    UIElement::ConsumeMouseDown(button, 0, 0);
    EXPECT_EQ(presses.Count, 1);
}
