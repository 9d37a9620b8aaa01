// The console screen's operations: opening and closing, the lines that
// scroll (newest first) and the command line that hands over its command.
#include <gtest/gtest.h>

#include <string>

#include "Core/GameConsole.h"
#include "Engine/UI/ConsoleScreen.h"
#include "Engine/UI/UITextBase.h"
#include "Engine/UI/UIUniTextInput.h"

namespace
{
std::string Narrow(const char16_t* text)
{
    std::string out;
    for (const char16_t* c = text; c && *c; ++c)
        out += static_cast<char>(*c);
    return out;
}
}  // namespace

TEST(ConsoleScreenTest, TwelveLinesKeepTheNewestEleven)
{
    const int32_t live = UIElement::GetLiveElementCount();
    ConsoleScreen* console = new ConsoleScreen();
    for (int i = 1; i <= 12; ++i)
        console->AppendLine(("line " + std::to_string(i)).c_str(), Vector(1, 1, 1, 1));
    EXPECT_EQ(Narrow(console->GetLine(0)->GetText()), "line 12");
    EXPECT_EQ(Narrow(console->GetLine(10)->GetText()), "line 2");
    console->AppendLine(nullptr, Vector(1, 0, 0, 1));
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
    console->TypeCharacter(8);  // backspace
    console->TypeCharacter(')');
    EXPECT_EQ(console->GetHistoryIndex(), -1);
    console->TypeCharacter(13);
    EXPECT_EQ(console->GetCommandLine()->GetCurrentLength(), 0u);
    char buffer[6];
    ASSERT_TRUE(console->TakePendingCommand(buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "print");  // cut to the buffer
    EXPECT_FALSE(console->TakePendingCommand(buffer, sizeof(buffer)));

    for (char c : std::string("x=1\r"))
        console->TypeCharacter(static_cast<uint8_t>(c));
    console->Toggle();
    EXPECT_FALSE(console->IsActive());
    EXPECT_FALSE(console->TakePendingCommand(buffer, sizeof(buffer)));
    console->Release();
    GameConsole::Flush();
}
