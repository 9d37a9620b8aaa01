#include "Ostrak/Visits/OstrakDiary.h"

OstrakDiary gOstrakDiary;

void OstrakDiary::LogQuestEvent(const NameString& group, const NameString& event, bool flag, int32_t value)
{
    QuestEvent entry;
    entry.Group = group;
    entry.Event = event;
    entry.Flag = flag;
    entry.Value = value;
    QuestEvents.Add(entry);
}
