#include "Engine/Framework/GameStringPartitioner.h"

#include "Core/GameConsole.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/UI/UITextBase.h"

bool GameStringPartitioner::StartGameStringPartitioning(const char* stringId, UITextBase* textElement, float totalTime)
{
    if (!stringId)
        return false;

    Speaker = nullptr;
    const char16_t* text =
        gStringManager ? gStringManager->GetString(stringId, LANGUAGE_CURRENT, &Speaker, true, true) : nullptr;
    if (!text)
    {
        GameConsole::Print(3, 3, "stringId %s is empty!", stringId);
        return textElement != nullptr;
    }
    if (!textElement)
        return false;

    StringLines.Add(text);
    for (const char16_t* p = text; *p; ++p)
        if (*p == u'\n' && p[1] != 0)
            StringLines.Add(p + 1);

    TimePerLine = totalTime / static_cast<float>(StringLines.Size());
    TextElement = textElement;
    ShowLine(0);
    return true;
}

void GameStringPartitioner::ShowLine(int line)
{
    const char16_t* start = StringLines[line];
    // A line ends before the newline that precedes the next line's start; the
    // last line, or one whose successor came from another text, runs to its
    // terminator.
    const char16_t* next = line + 1 < StringLines.Size() ? StringLines[line + 1] : nullptr;
    char16_t buffer[MAX_LINE_LENGTH + 1];
    int length = 0;
    while (length < MAX_LINE_LENGTH && start[length] != 0 && !(next && start + length + 1 == next))
    {
        buffer[length] = start[length];
        ++length;
    }
    buffer[length] = 0;

    CurrentLine = line;
    UITextBase* element = TextElement.Get();
    if (!element)
        return;
    element->RemoveAllActions(-1);
    element->PostTextSmoothChange(buffer, TextFadeFlags, 0, TextFadeTime);
}

void GameStringPartitioner::Update(float time)
{
    if (CurrentLine == -1)
        return;
    // Negative and undefined times count as the start; a time past every line
    // (or lines of no duration) ends the partitioning.
    const float position = time / TimePerLine;
    uint32_t line = 0;
    if (position >= 4294967040.0f)
        line = 0xFFFFFFFFu;
    else if (position > 0)
        line = static_cast<uint32_t>(position);
    if (line == static_cast<uint32_t>(CurrentLine))
        return;
    if (line < static_cast<uint32_t>(StringLines.Size()))
        ShowLine(static_cast<int>(line));
    else
        CurrentLine = -1;
}

void GameStringPartitioner::Clear()
{
    UITextBase* element = TextElement.Get();
    if (!element)
        return;
    element->RemoveAllActions(-1);
    element->PostTextSmoothChange(u"", 0, 0, TextFadeTime);
}
