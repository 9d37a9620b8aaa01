// ConsoleScreen: the in-game console, a screen kept outside the screen stack
// that shows the last log lines, newest first, above a command line. A key
// opens and closes it; typed characters go to the command line, and an
// entered command waits until the game takes it.
#pragma once

#include <cstdint>

#include "Core/Vector.h"
#include "Engine/UI/UIScreen.h"

class UIText;
class UIUniTextInput;

class ConsoleScreen : public UIScreen
{
public:
    static const int LINE_COUNT = 11;

    // Builds the background, the panel with its lines and the command line
    // in the given font; the console starts closed.
    explicit ConsoleScreen(const char* fontName = "DejaVuSans", uint32_t fontSize = 16);
    ~ConsoleScreen() override;
    void OnRemove() override;

    // Opens or closes the console; a pending command is discarded.
    void Toggle();
    bool IsActive() const { return Active; }
    // Inserts the character into the command line; Enter (13) makes the
    // line the pending command and empties it.
    void TypeCharacter(uint32_t character);
    // Every line moves one place (the oldest is lost); the newest shows the
    // text (null: empty) in the colour.
    void AppendLine(const char* text, const Vector& color);
    // Copies the pending command (at most size - 1 characters) and frees
    // it; false when there is none.
    bool TakePendingCommand(char* buffer, uint32_t size);

    UIText* GetLine(int index) const { return index >= 0 && index < LINE_COUNT ? Lines[index] : nullptr; }
    UIElement* GetPanel() const { return Panel; }
    UIElement* GetBackground() const { return Background; }
    UIUniTextInput* GetCommandLine() const { return CommandLine; }
    int32_t GetHistoryIndex() const { return HistoryIndex; }

private:
    bool Active = false;
    int32_t HistoryIndex = -1;
    UIElement* Panel = nullptr;
    UIElement* Background = nullptr;
    UIUniTextInput* CommandLine = nullptr;
    UIText* Lines[LINE_COUNT] = {};
    char* PendingCommand = nullptr;
};
