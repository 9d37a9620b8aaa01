// Script-facing forms of the diary's operations: texts from Lua become
// NameStrings before the call; the defaults are those scripts rely on.
#pragma once

class Entity;
class OstrakDiary;

void OstrakDiary_PrintEntries(OstrakDiary* self);
bool OstrakDiary_HasKilledCharacter(OstrakDiary* self, const char* name);
bool OstrakDiary_HasFulfilledCharacterRequest(OstrakDiary* self, const char* name);
int OstrakDiary_GetLocationLastVisitedDay(OstrakDiary* self, const char* location);
int OstrakDiary_GetLocationFirstVisitedDay(OstrakDiary* self, const char* location);
int OstrakDiary_GetDaysSinceLocationLastVisited(OstrakDiary* self, const char* location);
int OstrakDiary_GetDaysSinceLocationFirstVisited(OstrakDiary* self, const char* location);
int OstrakDiary_GetDaysSinceDwellerWasAttacked(OstrakDiary* self, const char* opponent);
int OstrakDiary_GetDaysSinceCharacterWasAttacked(OstrakDiary* self, const char* opponent);
int OstrakDiary_GetDaysSinceCharacterEnteredTrigger(OstrakDiary* self, const char* character, const char* trigger);
int OstrakDiary_GetDaysSinceDwellerEnteredTrigger(OstrakDiary* self, const char* trigger);
int OstrakDiary_GetDaysFromEvent(OstrakDiary* self, const char* typeName, const char* subId);
void OstrakDiary_LogCharacterJoinShelter(OstrakDiary* self, Entity* entity, bool accepted, int flags);
void OstrakDiary_LogPlainText(OstrakDiary* self, const char* title, const char* description, bool showTexts,
                              int flags);
void OstrakDiary_LogQuestEvent(OstrakDiary* self, const char* title, const char* description, bool showTexts,
                               int flags);

// The variable gOstrakDiary: the game's diary; assigning another diary
// copies its entries (as the saved game keeps them), characters and lock
// flag into it (the game's diary assigned to itself is left as it is).
OstrakDiary& GetgOstrakDiary();
void SetgOstrakDiary(const OstrakDiary& source);
