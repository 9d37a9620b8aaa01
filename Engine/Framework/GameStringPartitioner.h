// GameStringPartitioner: shows one localised text line by line in a UI text
// element, each line for an equal share of a given time, each change as a
// smooth text change (subtitles under a spoken line, for example). Scripts
// create one, start it with a string id, an element and a duration, and call
// Update with the time since the start. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/SafePointer.h"

class UITextBase;

class GameStringPartitioner
{
public:
    // Longest line shown, in UTF-16 units.
    static constexpr int MAX_LINE_LENGTH = 2047;

    GameStringPartitioner() = default;
    // A copy starts afresh: it takes nothing from its source.
    GameStringPartitioner(const GameStringPartitioner&) {}
    GameStringPartitioner& operator=(const GameStringPartitioner&) = delete;

    // A new partitioner with the defaults, for scripts (owned by Lua).
    static GameStringPartitioner* Instance() { return new GameStringPartitioner(); }

    // Looks the string up and, with an element, appends its lines to the
    // list, spreads the time over all listed lines and shows line 0. True
    // when both the id and the element are given.
    bool StartGameStringPartitioning(const char* stringId, UITextBase* textElement, float totalTime);
    // Seconds since the start: shows the line due then, and stops past the last.
    void Update(float time);
    // Fades the element's text out (the line list stays).
    void Clear();

    void SetTextFadeTime(float seconds) { TextFadeTime = seconds; }
    void SetTextFadeFlags(uint32_t flags) { TextFadeFlags = flags; }
    // The speaker of the string looked up last; null when none.
    const char* GetSpeaker() const { return Speaker; }

    int GetCurrentLine() const { return CurrentLine; }
    float GetTimePerLine() const { return TimePerLine; }
    int GetLineCount() const { return StringLines.Size(); }
    float GetTextFadeTime() const { return TextFadeTime; }
    uint32_t GetTextFadeFlags() const { return TextFadeFlags; }

private:
    void ShowLine(int line);

    // Starts of the lines inside the texts that StringManager holds.
    DynArray<const char16_t*> StringLines;
    int CurrentLine = 0;  // -1 once the time has passed the last line
    float TimePerLine = 1.0f;
    float TextFadeTime = 0.3f;
    uint32_t TextFadeFlags = 0;
    // Weak: the element belongs to its UI tree and may go first.
    SafePointer<UITextBase> TextElement;
    const char* Speaker = nullptr;
};
