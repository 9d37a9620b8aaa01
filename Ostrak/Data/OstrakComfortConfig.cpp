/*
 * Describes the comfort tables and shelter texts to the reflection system and answers lookups in
 * the two tables. The lookups scan from the front and return pointers into the arrays, so a result
 * must not be kept across Clear or any other change to the tables. Both return null when nothing
 * matches, which callers have to handle.
 */
#include "Ostrak/Data/OstrakComfortConfig.h"

#include "Core/ClassFactory.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RTTIPropertyObjects.h"

RTTI_IMPLEMENT_RECORD(OstrakComfortEntry, "A comfort range and its effect on depression")

void OstrakComfortEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakComfortEntry C;
    m->AddIntProperty("FromComfort", &C::FromComfort, 0, nullptr, nullptr);
    m->AddIntProperty("ToComfort", &C::ToComfort, 0, nullptr, nullptr);
    m->AddIntProperty("DepressionLoss", &C::DepressionLoss, 0, nullptr, nullptr);
    m->AddIntProperty("DepressionThreshold", &C::DepressionThreshold, 0, nullptr, nullptr);
}

RTTI_IMPLEMENT_RECORD(OstrakComfortClassEntry, "The comfort cap of a comfort class")

void OstrakComfortClassEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakComfortClassEntry C;
    m->AddNameStringProperty("ClassName", &C::ClassName, 0, nullptr, nullptr);
    m->AddIntProperty("MaxComfort", &C::MaxComfort, 0, nullptr, nullptr);
}

RTTIPropertyManager* OstrakComfortConfig::GetPropertyManager() const { return BuildPropertyManager(); }
RTTI_IMPLEMENT_BUILDER(OstrakComfortConfig, (void)0, "RTTIPropertiesBase", "Ostrak Comfort Config",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "RTTIPropertiesBase",
                            &RTTIRegistration::CreateForFactory<OstrakComfortConfig>),
                        manager->CreateFunction = &RTTIRegistration::Create<OstrakComfortConfig>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakComfortConfig>))

void OstrakComfortConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakComfortConfig C;
    // The property text is separate from the member's name, so renaming the member leaves the text
    // unchanged. Both description sets are members held by value, with nothing to allocate or
    // delete.
    m->AddMemberProperty<RTTIPropertyEmbeddedRecord<OstrakShelterTextDefinition>>(
        "Shelter description(One)", &C::ShelterDescriptionOne, 0x500000, nullptr, nullptr);
    m->AddMemberProperty<RTTIPropertyEmbeddedRecord<OstrakShelterTextDefinition>>(
        "Shelter description(Many)", &C::ShelterDescriptionMany, 0x500000, nullptr, nullptr);
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakComfortEntry>>(
        "ComfortEntries", &C::ComfortEntries, 0x110000, nullptr, nullptr);
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakComfortClassEntry>>(
        "ComfortClasses", &C::ComfortClasses, 0x110000, nullptr, nullptr);
    // Clear leaves this value alone: if it was set to 8, it is still 8 after Clear and does not
    // return to the initial 5.
    m->AddIntProperty("ComfortAddAfterSleepInBed", &C::ComfortAddAfterSleepInBed, 0, nullptr, nullptr);
}

void OstrakComfortConfig::Clear()
{
    ComfortEntries.Reset();
    ComfortClasses.Reset();
    // The sets are emptied in place and not replaced by new objects, because the constructor marks
    // only the first one as Singular and nothing here would set that mark again.
    ShelterDescriptionOne.Clear();
    ShelterDescriptionMany.Clear();
}

const OstrakComfortEntry* OstrakComfortConfig::GetEntryForComfort(int32_t comfort) const
{
    // With ranges 0 to 10 and 10 to 20, comfort 10 gives the first entry and 11 the second. With 0
    // to 10 and 12 to 20, comfort 11 falls in the gap and gives null. An entry whose FromComfort
    // is above its ToComfort matches nothing.
    for (const OstrakComfortEntry& entry : ComfortEntries)
        if (entry.FromComfort <= comfort && comfort <= entry.ToComfort)
            return &entry;
    return nullptr;
}

const OstrakComfortClassEntry* OstrakComfortConfig::FindComfortClass(const NameString& className) const
{
    // If a name is listed twice, with caps 10 and then 20, the result is the entry with 10 and the
    // second is never reached. Null means that the class has no entry, which differs from an entry
    // whose cap is 0.
    for (const OstrakComfortClassEntry& entry : ComfortClasses)
        if (entry.ClassName == className)
            return &entry;
    return nullptr;
}

OstrakComfortConfig gOstrakComfortConfig;
