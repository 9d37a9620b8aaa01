// OstrakDiary: the record of what happened in the running game, one global
// object (gOstrakDiary). This form keeps the quest events that the game
// logs (group, event, flag and value); the other entry kinds, the character
// records and the day summaries join it with the code that writes them.
// Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"

class OstrakDiary
{
public:
    struct QuestEvent
    {
        NameString Group;
        NameString Event;
        bool Flag = false;
        int32_t Value = 0;
    };

    // Adds a quest-event entry.
    void LogQuestEvent(const NameString& group, const NameString& event, bool flag, int32_t value);
    // A plain entry of a title and a message key.
    struct PlainTextEntry
    {
        NameString Title;
        NameString Message;
        int32_t Kind = 0;
        int32_t Priority = 0;
    };

    // Adds a plain-text entry.
    void LogPlainText(const NameString& title, const NameString& message, int32_t kind, int32_t priority)
    {
        PlainTextEntries.Add(PlainTextEntry{title, message, kind, priority});
    }
    // Removes every entry and character record.
    void Clear()
    {
        QuestEvents.Reset();
        PlainTextEntries.Reset();
    }
    int GetPlainTextCount() const { return PlainTextEntries.Size(); }
    const PlainTextEntry& GetPlainText(int index) const { return PlainTextEntries[index]; }

    int GetQuestEventCount() const { return QuestEvents.Size(); }
    const QuestEvent& GetQuestEvent(int index) const { return QuestEvents[index]; }

private:
    DynArray<QuestEvent> QuestEvents;
    DynArray<PlainTextEntry> PlainTextEntries;
};

extern OstrakDiary gOstrakDiary;
