// The console screen's operations: opening and closing, the lines that
// scroll (newest first) and the command line that hands over its command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/CoreInit.h"
#include "Core/GameConsole.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/LUAConfigHelper.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/UI/ConsoleScreen.h"
#include "Engine/UI/UITextBase.h"
#include "Engine/UI/UIUniTextInput.h"

namespace
{
std::string Narrow(const char16_t* text)
{
    // A null text gives an empty string, and each UTF-16 unit is cut to its low byte. That loses
    // nothing here, since the texts compared are plain ASCII.
    std::string out;
    for (const char16_t* c = text; c && *c; ++c)
        out += static_cast<char>(*c);
    return out;
}
}  // namespace

TEST(ConsoleScreenTest, TwelveLinesKeepTheNewestEleven)
{
    // Taken before the console exists, so the last check can show that releasing the console also
    // frees the elements it created.
    const int32_t live = UIElement::GetLiveElementCount();
    ConsoleScreen* console = new ConsoleScreen();
    for (int i = 1; i <= 12; ++i)
        console->AppendLine(("line " + std::to_string(i)).c_str(), Vector(1, 1, 1, 1));
    EXPECT_EQ(Narrow(console->GetLine(0)->GetText()), "line 12");
    EXPECT_EQ(Narrow(console->GetLine(10)->GetText()), "line 2");
    console->AppendLine(nullptr, Vector(1, 0, 0, 1));
    // A null text still takes a line of its own, shown as empty, and pushes the older ones down.
    EXPECT_EQ(Narrow(console->GetLine(0)->GetText()), "");
    console->Release();
    GameConsole::Flush();
    EXPECT_EQ(UIElement::GetLiveElementCount(), live);
}

TEST(ConsoleScreenTest, ToggleOpensAndClosesAndDropsThePendingCommand)
{
    ConsoleScreen* console = new ConsoleScreen();
    EXPECT_FALSE(console->IsActive());
    console->Toggle();
    EXPECT_TRUE(console->IsActive());
    EXPECT_TRUE(console->GetPanel()->IsVisibleFlag());
    for (char c : std::string("print(1)"))
        console->TypeCharacter(static_cast<uint8_t>(c));
    // Backspace removes the closing bracket and the next call types it again, so the line reads
    // "print(1)" once more before it is entered.
    console->TypeCharacter(8);  // backspace
    console->TypeCharacter(')');
    EXPECT_EQ(console->GetHistoryIndex(), -1);
    // 13 is the carriage return: it empties the command line and leaves its text pending until
    // someone takes it.
    console->TypeCharacter(13);
    EXPECT_EQ(console->GetCommandLine()->GetCurrentLength(), 0u);
    // Room for five characters and the terminator, so "print(1)" comes back as "print".
    char buffer[6];
    ASSERT_TRUE(console->TakePendingCommand(buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "print");  // cut to the buffer
    // Taking a command uses it up even when it was cut; the remaining "(1)" is not handed out
    // later.
    EXPECT_FALSE(console->TakePendingCommand(buffer, sizeof(buffer)));

    // The trailing \r enters the command, so one is pending when the console closes.
    for (char c : std::string("x=1\r"))
        console->TypeCharacter(static_cast<uint8_t>(c));
    console->Toggle();
    EXPECT_FALSE(console->IsActive());
    EXPECT_FALSE(console->TakePendingCommand(buffer, sizeof(buffer)));
    console->Release();
    GameConsole::Flush();
}

// Input icons: tagged picture children of a text, one per gamepad icon in
// the table's order; mode 1 only while the pad is the input mode.
TEST(InputIconsTest, ModesAddAndRemoveTheEighteenTaggedPictures)
{
    // The configuration lives on the stack, so the previous pointer has to be put back before the
    // test returns.
    EngineConfig config;
    CoreConfig* previous = GetCoreConfig();
    SetCoreConfig(&config);
    config.InputMode = INPUTMODE_TOUCH;
    const int32_t live = UIElement::GetLiveElementCount();

    // Collects the children flagged as text tags in sibling order, which lets the checks below
    // index them by icon number.
    auto icons = [](UIElement* text) {
        std::vector<UIElement*> found;
        for (UIElement* c = text->GetFirstChild(); c; c = c->GetNextSibling())
            if (c->GetFlags() & UIFLAG_TEXTTAG)
                found.push_back(c);
        return found;
    };
    UIText* text = new UIText("Press ^XPadA^");
    UIElement* plain = new UIElement();  // an ordinary child stays
    text->AddChild(plain);

    // Mode 2 shows the icons although the input mode is touch.
    text->SetInputIconMode(2);
    std::vector<UIElement*> first = icons(text);
    ASSERT_EQ(first.size(), UITextBase::INPUT_ICON_COUNT);
    EXPECT_TRUE(first[0]->IsUIPicture());
    // Queued render tasks are run before the render tags are read.
    if (gBrenilRenderer.IsThreadInterfaceInitialized())
        gBrenilRenderer.FlushTasks(true);
    EXPECT_STREQ(first[0]->GetRenderTag().GetTextSafe(), "XPadStart");
    EXPECT_STREQ(first[17]->GetRenderTag().GetTextSafe(), "RightStick");
    EXPECT_STREQ(UITextBase::GetInputIconTexture(10), "dpad_up.dds");
    // 18 is one past the last icon, and the lookup answers null.
    EXPECT_EQ(UITextBase::GetInputIconTag(18), nullptr);

    text->SetInputIconMode(2);  // the same mode: the icons are kept
    // Compares pointers, so icons that were removed and built again would fail here.
    EXPECT_EQ(icons(text), first);
    text->SetInputIconMode(0);
    EXPECT_TRUE(icons(text).empty());
    EXPECT_EQ(text->GetFirstChild(), plain);

    text->SetInputIconMode(1);  // touch: none
    EXPECT_TRUE(icons(text).empty());
    // The text is not called directly; the change of input mode alone brings its icons in, and the
    // switch back to touch removes them.
    gConfigHelper.SetInputMode(INPUTMODE_GAMEPAD);  // refreshes every text
    EXPECT_EQ(icons(text).size(), UITextBase::INPUT_ICON_COUNT);
    gConfigHelper.SetInputMode(INPUTMODE_TOUCH);
    EXPECT_TRUE(icons(text).empty());

    text->Release();
    if (gBrenilRenderer.IsThreadInterfaceInitialized())
        gBrenilRenderer.FlushTasks(true);
    GameConsole::Flush();
    // The plain child was never released by itself, so an equal count also shows that the text
    // released its children.
    EXPECT_EQ(UIElement::GetLiveElementCount(), live);
    SetCoreConfig(previous);
}
