// The single-byte line editing of the console's command line.
#include <gtest/gtest.h>

#include <string>

#include "Engine/UI/UIElementTextInput.h"

namespace
{
std::string Shown(const UITextBase* text)
{
    const std::u16string wide(text->GetText());
    return std::string(wide.begin(), wide.end());
}
}  // namespace

TEST(UIElementTextInputTest, InsertingReplacesTheSelectionAndStopsAtTheCapacity)
{
    UIElementTextInput* input = new UIElementTextInput(5);
    for (char c : std::string("abc"))
        input->InsertCharacter(c);
    EXPECT_EQ(Shown(input), "abc");
    EXPECT_EQ(input->GetCursorPosition(), 3u);
    // A selection over "b" with the cursor at the end: removed, the cursor
    // moves back with the tail and the byte goes there.
    input->SetSelection(1, 1);
    input->InsertCharacter('X');
    EXPECT_EQ(Shown(input), "acX");
    EXPECT_EQ(input->GetCursorPosition(), 3u);
    EXPECT_EQ(input->GetSelectionLength(), 0u);
    // A selection clamped to the text; the cursor inside it goes to its start.
    input->SetCursorPosition(2);
    input->SetSelection(1, 99);
    EXPECT_EQ(input->GetSelectionLength(), 2u);
    input->InsertCharacter('Y');
    EXPECT_EQ(Shown(input), "aY");
    EXPECT_EQ(input->GetCursorPosition(), 2u);
    for (char c : std::string("1234"))
        input->InsertCharacter(c);
    EXPECT_EQ(Shown(input), "aY123");
    EXPECT_EQ(input->GetInputLength(), 5u);
    // In the middle at full capacity the last byte falls off.
    input->SetCursorPosition(1);
    input->InsertCharacter('-');
    EXPECT_EQ(Shown(input), "a-Y12");
    EXPECT_EQ(input->HistoryIndex, -1);
    input->Release();
}
