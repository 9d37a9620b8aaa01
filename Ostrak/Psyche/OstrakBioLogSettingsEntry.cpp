#include "Ostrak/Psyche/OstrakBioLogSettingsEntry.h"

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Data/OstrakRecordRegistration.h"

OSTRAK_IMPLEMENT_VERSIONED_RECORD(OstrakBioLogSettingsEntry, 2, "Biography settings of one character")

void OstrakBioLogSettingsEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakBioLogSettingsEntry C;
    m->AddNameStringProperty("DwellerID", &C::DwellerID, 0, nullptr, "Biography id of the character");
    m->AddNameStringProperty("EndLogDeathLocalizedText", &C::EndLogDeathLocalizedText, 0, nullptr,
                             "End text when the character died");
    m->AddNameStringProperty("EndLogSuicideLocalizedText", &C::EndLogSuicideLocalizedText, 0, nullptr,
                             "End text when the character took their life");
    m->AddNameStringProperty("EndLogLeftLocalizedText", &C::EndLogLeftLocalizedText, 0, nullptr,
                             "End text when the character left the shelter");
    m->AddNameStringProperty("EndLogChildLeftLocalizedText", &C::EndLogChildLeftLocalizedText, 0, nullptr,
                             "End text when the character, a child, left the shelter");
    m->SetLastPropertyVersion(2);
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakBioLogDwellerHistory>>(
        "DwellerHistory", &C::DwellerHistory, 0x100000, nullptr, "History tiers; the last is the epilogue");
}

RTTI_IMPLEMENT_RECORD(OstrakBioLogDwellerHistory, "One tier of a character's history")

void OstrakBioLogDwellerHistory::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakBioLogDwellerHistoryEntry>>(
        "DwellerHistoryEntries", &OstrakBioLogDwellerHistory::DwellerHistoryEntries, 0x100000, nullptr,
        "Alternative texts in order of preference");
}

RTTI_IMPLEMENT_RECORD(OstrakBioLogDwellerHistoryEntry, "A history text and its conditions")

void OstrakBioLogDwellerHistoryEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakBioLogDwellerHistoryEntry C;
    m->AddNameStringProperty("Text", &C::Text, 0, nullptr, "Localisation path of the text");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakBioLogRequiredEventsEntry>>(
        "RequiredEvents", &C::RequiredEvents, 0x100000, nullptr, "Conditions that must all hold");
}

RTTI_IMPLEMENT_RECORD(OstrakBioLogRequiredEventsEntry, "A condition on the diary or the trauma")

void OstrakBioLogRequiredEventsEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakBioLogRequiredEventsEntry C;
    m->AddNameStringProperty("EventID", &C::EventID, 0, nullptr, "Group of a diary entry; empty: trauma condition");
    m->AddNameStringProperty("EventSubID", &C::EventSubID, 0, nullptr, "Event id within the group; empty: any");
    m->AddBoolProperty("EventHero", &C::EventHero, 0, nullptr, "The event happened to the character itself");
    m->AddBoolProperty("InvertCondition", &C::InvertCondition, 0, nullptr, "Holds when no such event happened");
    m->AddIntProperty("TraumaLimit", &C::TraumaLimit, 0, nullptr, "Highest trauma value allowed; negative: never");
}
