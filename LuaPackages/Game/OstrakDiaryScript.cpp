/*
 * Lets scripts query and write a diary by forwarding to the OstrakDiary method of the same name,
 * once Name has turned the Lua texts into NameStrings. The last two functions expose the game's
 * diary as a variable: reading gives the object itself, assigning replaces its contents through
 * the stored form.
 */
#include "LuaPackages/Game/OstrakDiaryScript.h"

#include <cstdint>
#include <vector>

#include "Core/NameString.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Visits/OstrakDiary.h"

namespace
{
// The null test has to come before the look at the first character. Null and "" both become the
// default NameString, so a script that leaves a text out gets the same answer as one passing an
// empty text.
NameString Name(const char* text) { return text && *text ? NameString(text) : NameString(); }
}  // namespace

void OstrakDiary_PrintEntries(OstrakDiary* self) { self->PrintEntries(); }
bool OstrakDiary_HasKilledCharacter(OstrakDiary* self, const char* name)
{
    return self->HasKilledCharacter(Name(name));
}
bool OstrakDiary_HasFulfilledCharacterRequest(OstrakDiary* self, const char* name)
{
    return self->HasFulfilledCharacterRequest(Name(name));
}
int OstrakDiary_GetLocationLastVisitedDay(OstrakDiary* self, const char* location)
{
    return self->GetLocationLastVisitedDay(Name(location));
}
int OstrakDiary_GetLocationFirstVisitedDay(OstrakDiary* self, const char* location)
{
    return self->GetLocationFirstVisitedDay(Name(location));
}
int OstrakDiary_GetDaysSinceLocationLastVisited(OstrakDiary* self, const char* location)
{
    return self->GetDaysSinceLocationLastVisited(Name(location));
}
int OstrakDiary_GetDaysSinceLocationFirstVisited(OstrakDiary* self, const char* location)
{
    return self->GetDaysSinceLocationFirstVisited(Name(location));
}
int OstrakDiary_GetDaysSinceDwellerWasAttacked(OstrakDiary* self, const char* opponent)
{
    return self->GetDaysSinceDwellerWasAttacked(Name(opponent));
}
int OstrakDiary_GetDaysSinceCharacterWasAttacked(OstrakDiary* self, const char* opponent)
{
    return self->GetDaysSinceCharacterWasAttacked(Name(opponent));
}
int OstrakDiary_GetDaysSinceCharacterEnteredTrigger(OstrakDiary* self, const char* character, const char* trigger)
{
    return self->GetDaysSinceCharacterEnteredTrigger(Name(character), Name(trigger));
}
int OstrakDiary_GetDaysSinceDwellerEnteredTrigger(OstrakDiary* self, const char* trigger)
{
    return self->GetDaysSinceDwellerEnteredTrigger(Name(trigger));
}
int OstrakDiary_GetDaysFromEvent(OstrakDiary* self, const char* typeName, const char* subId)
{
    return self->GetDaysFromEvent(Name(typeName), Name(subId));
}
void OstrakDiary_LogCharacterJoinShelter(OstrakDiary* self, Entity* entity, bool accepted, int flags)
{
    // An entity that is null or not an OstrakGameEntity turns into null in the cast, and the diary
    // is still called with it. The signed flags keep their bits: -1 from a script becomes
    // 0xFFFFFFFF.
    self->LogCharacterJoinShelter(dynamic_cast<OstrakGameEntity*>(entity), accepted, static_cast<uint32_t>(flags));
}
void OstrakDiary_LogPlainText(OstrakDiary* self, const char* title, const char* description, bool showTexts,
                              int flags)
{
    self->LogPlainText(Name(title), Name(description), showTexts, static_cast<uint32_t>(flags), nullptr);
}
void OstrakDiary_LogQuestEvent(OstrakDiary* self, const char* title, const char* description, bool showTexts,
                               int flags)
{
    self->LogQuestEvent(Name(title), Name(description), showTexts, static_cast<uint32_t>(flags));
}

// Returns a reference, so what a script calls on the variable acts on the game's diary and not on
// a copy.
OstrakDiary& GetgOstrakDiary() { return gOstrakDiary; }

void SetgOstrakDiary(const OstrakDiary& source)
{
    // Compares addresses, not contents: another diary with equal entries is still copied.
    if (&source == &gOstrakDiary)
        return;
    // The copy goes through the diary's stored form, so the game's diary owns
    // entries of its own and the source keeps its.
    OstrakDiary& from = const_cast<OstrakDiary&>(source);
    // With a null buffer Capture only reports the size needed; the second call fills a buffer of
    // exactly that size. The source must not change between the two calls. The const_cast is
    // needed because Capture is called on a non-const diary.
    const uint32_t size = from.Capture(nullptr);
    std::vector<char> bytes(size);
    from.Capture(bytes.data());
    // The lock flag is copied separately, and only once Apply has succeeded; if it fails, the
    // game's diary keeps its own lock state.
    if (gOstrakDiary.Apply(bytes.data(), size))
        gOstrakDiary.Locked = source.Locked;
}
