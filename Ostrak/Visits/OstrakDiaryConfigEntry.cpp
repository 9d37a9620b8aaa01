/*
 * Registers the diary text records with the reflection system: the derived records share one base
 * record, each has its own create and destroy functions, and their fields are exposed under string
 * names. A leveled parameter reaches its texts through a list of per-level records, which are
 * registered here as a type of their own.
 */
#include "Ostrak/Visits/OstrakDiaryConfigEntry.h"

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"

// The two assignments are joined by a comma inside parentheses, so the preprocessor passes them on
// as one macro argument; without the parentheses the comma would split them in two.
#define OSTRAK_DIARY_CONFIG_RECORD(Cls, Description)                                                     \
    RTTI_IMPLEMENT_BUILDER(Cls, OstrakDiaryConfigEntryBase::BuildPropertyManager(), "OstrakDiaryConfigEntryBase", \
                           Description,                                                                  \
                           (manager->CreateFunction = &RTTIRegistration::Create<Cls>,                    \
                            manager->DestroyFunction = &RTTIRegistration::Destroy<Cls>))

RTTI_IMPLEMENT_RECORD(OstrakDiaryConfigEntryBase, "A diary text record")
void OstrakDiaryConfigEntryBase::RegisterProperties(RTTIPropertyManager*) {}

OSTRAK_DIARY_CONFIG_RECORD(OstrakDiaryConfigEntry, "A diary title and text")
void OstrakDiaryConfigEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakDiaryConfigEntry C;
    m->AddNameStringProperty("Title", &C::Title, 0, nullptr, "Title key");
    m->AddNameStringProperty("Text", &C::Text, 0, nullptr, "Text key");
}

OSTRAK_DIARY_CONFIG_RECORD(OstrakDiaryConfigLeveledParamEntry, "Diary texts per level of a parameter")
void OstrakDiaryConfigLeveledParamEntry::RegisterProperties(RTTIPropertyManager* m)
{
    // The list holds its level records by value, hence the embedded-object kind of property.
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakDiaryEntryConfigParamLevel>>(
        "Levels", &OstrakDiaryConfigLeveledParamEntry::Levels, 0, nullptr, "Texts per level");
}

OSTRAK_DIARY_CONFIG_RECORD(OstrakDiaryEntryConfigParamLevel, "Diary texts of one level")
void OstrakDiaryEntryConfigParamLevel::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakDiaryEntryConfigParamLevel C;
    m->AddIntProperty("Level", &C::Level, 0, nullptr, "Level");
    m->AddNameStringProperty("Title", &C::Title, 0, nullptr, "Title key");
    m->AddNameStringProperty("Text", &C::Text, 0, nullptr, "Text key");
}
