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
    // Removes every entry and character record.
    void Clear() { QuestEvents.Reset(); }

    int GetQuestEventCount() const { return QuestEvents.Size(); }
    const QuestEvent& GetQuestEvent(int index) const { return QuestEvents[index]; }

private:
    DynArray<QuestEvent> QuestEvents;
};

extern OstrakDiary gOstrakDiary;
