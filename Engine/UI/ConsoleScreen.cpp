/*
 * Shows log lines and a command line on a panel, and holds one entered command until it is taken.
 * Typed characters go through TypeCharacter to the input element; Enter turns its content into a
 * malloc'ed byte string, which TakePendingCommand copies out and frees. Toggle, a new Enter,
 * OnRemove and the destructor also free that string, so at most one command waits. Toggle,
 * TypeCharacter and AppendLine use the child elements without a test and must not run after
 * OnRemove, which clears those pointers.
 */
#include "Engine/UI/ConsoleScreen.h"

#include <cstdlib>
#include <cstring>

#include "Engine/UI/UIAction.h"
#include "Engine/UI/UITextBase.h"
#include "Engine/UI/UIUniTextInput.h"

namespace
{
const float LINE_HEIGHT = 22.0f;
const uint32_t COMMAND_LENGTH = 255;
}  // namespace

ConsoleScreen::ConsoleScreen(const char* fontName, uint32_t fontSize)
{
    LuaClassName = "ConsoleScreen";
    Background = new UIElement();
    Background->SetName("ConsoleBackground");
    Background->SetSizeXY(1280, 720);
    Background->SetColorRGBA(1, 1, 1, 1);
    AddChild(Background);
    Panel = new UIElement();
    Panel->SetName("ConsolePanel");
    Panel->SetSizeXY(1240, LINE_HEIGHT * (LINE_COUNT + 1) + 24);
    Panel->SetPositionXYZ(20, 20, 0);
    Panel->SetColorRGBA(0.05f, 0.05f, 0.08f, 0.9f);
    AddChild(Panel);
    // The newest line sits just above the command line.
    for (int i = 0; i < LINE_COUNT; ++i)
    {
        UIText* line = new UIText(nullptr, fontName, fontSize);
        // With 11 lines of 22 units, Lines[0] lies at y 242, Lines[10] at 22 and the command line
        // at 272.
        line->SetPositionXYZ(12, LINE_HEIGHT * (LINE_COUNT - i), 0);
        line->SetColorMode(UICOLOR_STATIC);
        Panel->AddChild(line);
        Lines[i] = line;
    }
    CommandLine = new UIUniTextInput(fontName, fontSize, true, COMMAND_LENGTH);
    CommandLine->SetName("ConsoleCommandLine");
    CommandLine->SetPositionXYZ(12, LINE_HEIGHT * (LINE_COUNT + 1) + 8, 0);
    Panel->AddChild(CommandLine);
    Panel->Hide();
    Background->Hide();
}

ConsoleScreen::~ConsoleScreen() { std::free(PendingCommand); }

void ConsoleScreen::OnRemove()
{
    std::free(PendingCommand);
    // Needed because the destructor frees the same pointer again.
    PendingCommand = nullptr;
    Panel = Background = nullptr;
    CommandLine = nullptr;
    for (UIText*& line : Lines)
        line = nullptr;
    UIScreen::OnRemove();
}

void ConsoleScreen::Toggle()
{
    Active = !Active;
    Panel->RemoveAllActions(-1);
    if (!Active)
    {
        // The panel collapses to a line, then to nothing.
        Panel->Scale3(2, 0, 0.1f, 1.0f, 0.01f, 1.0f);
        Panel->Scale3(2, 0, 0.1f, 0.0f, 0.01f, 1.0f);
        Panel->BlendOutAndHide(0, 0, true, 0.0f);
        Background->RemoveAllActions(-1);
        Background->ChangeColorRGBA(0, 1, 0.1f, 1, 1, 1, 1);
    }
    else
    {
        // A line that opens up.
        Background->Show();
        Panel->ShowAndBlendIn(0, 0, 0.0f);
        Panel->Scale3(2, 0, 0.1f, 0.01f, 1.0f, 1.0f);
        Panel->Scale3(2, 0, 0.1f, 1.0f, 1.0f, 1.0f);
        Background->RemoveAllActions(-1);
        Background->ChangeColorRGBA(0, 1, 0.1f, 1, 1, 1, 1);
        Background->ChangeColorRGBA(0, 1, 0.3f, 0.3f, 0.0f, 0.3f, 0.95f);
    }
    std::free(PendingCommand);
    PendingCommand = nullptr;
}

void ConsoleScreen::TypeCharacter(uint32_t character)
{
    if (character == 13 || character == 10)
    {
        // The line becomes the pending command.
        const char16_t* typed = CommandLine->GetInputStringUnicharPtr();
        const uint32_t length = CommandLine->GetCurrentLength();
        std::free(PendingCommand);
        PendingCommand = static_cast<char*>(std::malloc(length + 1));
        // Only the low byte of each UTF-16 unit is kept, so U+00E9 becomes the byte 0xE9. The copy
        // has to be made before ResetInput empties the line. An empty line still leaves a pending
        // command, of length 0.
        for (uint32_t i = 0; i < length; ++i)
            PendingCommand[i] = static_cast<char>(typed[i] & 0xff);
        PendingCommand[length] = 0;
        CommandLine->ResetInput();
    }
    else if (character == 8)
    {
        // Backspace: the command line is typed anew without its last unit.
        const uint32_t length = CommandLine->GetCurrentLength();
        // The length is unsigned: on an empty line, length - 1 would wrap to 4294967295.
        if (length > 0)
        {
            CommandLine->SetSelection(length - 1, 1);
            CommandLine->PasteString(u"");
        }
    }
    else
    {
        CommandLine->ProcessKeyCharEvent(character);
    }
    HistoryIndex = -1;
}

void ConsoleScreen::AppendLine(const char* text, const Vector& color)
{
    // Runs from the oldest line towards the newest, so that each text is copied on before it is
    // overwritten.
    for (int k = LINE_COUNT - 1; k > 0; --k)
        Lines[k]->SetTextWide(Lines[k - 1]->GetText());
    Lines[0]->SetText(text ? text : "");
    Lines[0]->SetColor(color);
}

bool ConsoleScreen::TakePendingCommand(char* buffer, uint32_t size)
{
    if (!PendingCommand || !buffer || size == 0)
        return false;
    // strncpy writes no terminator when the command fills the space, hence the next line. With a
    // size of 4, "quit" arrives as "qui" and the rest is lost with the free.
    std::strncpy(buffer, PendingCommand, size - 1);
    buffer[size - 1] = 0;
    std::free(PendingCommand);
    PendingCommand = nullptr;
    return true;
}
