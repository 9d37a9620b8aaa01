/*
 * Describes archetype records to the reflection system and frees what they own. Ownership has two
 * levels: the configuration holds its records by pointer, and a record holds its component
 * configurations by pointer. Clear therefore deletes only the records, and each record's
 * destructor deletes its own components.
 */
#include "Ostrak/Data/OstrakArchetypesConfig.h"

#include "Core/ClassFactory.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Ostrak/Entities/OstrakComponentBase.h"

OstrakArchetypesConfig gOstrakArchetypesConfig;

// Records are made by the Archetypes array itself, never by name.
RTTIPropertyManager* OstrakArchetypeData::GetPropertyManager() const { return BuildPropertyManager(); }

RTTI_IMPLEMENT_BUILDER(OstrakArchetypeData, (void)0, "RTTIPropertiesBase", nullptr,
                       (manager->CreateFunction = &RTTIRegistration::Create<OstrakArchetypeData>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakArchetypeData>))

void OstrakArchetypeData::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakArchetypeData C;
    m->AddNameStringProperty("Archetype Name", &C::ArchetypeName, 0, nullptr, nullptr);
    m->AddNameStringProperty("Child Of", &C::ChildOf, 0, nullptr, nullptr);
    // The elements are pointers because one list may mix different classes derived from
    // OstrakComponentConfig. The tags below are held by value, so the destructor has nothing to
    // delete for them.
    m->AddMemberProperty<RTTIPropertyDynarrayOfPolyObjectPointers<OstrakComponentConfig>>("Components", &C::Components,
                                                                                           0, nullptr, nullptr);
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakTagEntry>>("AdditionalTags", &C::AdditionalTags,
                                                                                0x100000, nullptr, nullptr);
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>(
        "AdditionalBehaviourTreeNames", &C::AdditionalBehaviourTreeNames, 0, nullptr, nullptr);
}

// Defined here and not in the header, which only forward-declares OstrakComponentConfig: delete
// needs the complete type to run the right destructor. Null elements need no test, since deleting
// null does nothing.
OstrakArchetypeData::~OstrakArchetypeData()
{
    for (OstrakComponentConfig* config : Components)
        delete config;
    Components.Reset();
}

// The reflected class stands directly on RTTIPropertiesBase: the
// configuration base adds operations, not properties.
RTTIPropertyManager* OstrakArchetypesConfig::GetPropertyManager() const { return BuildPropertyManager(); }
RTTI_IMPLEMENT_BUILDER(OstrakArchetypesConfig, (void)0, "RTTIPropertiesBase", nullptr,
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "RTTIPropertiesBase",
                            &RTTIRegistration::CreateForFactory<OstrakArchetypesConfig>),
                        manager->CreateFunction = &RTTIRegistration::Create<OstrakArchetypesConfig>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakArchetypesConfig>))

void OstrakArchetypesConfig::RegisterProperties(RTTIPropertyManager* m)
{
    // Held by pointer because a record cannot be copied; this also keeps a record's address the
    // same when the array grows.
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjectPointers<OstrakArchetypeData>>(
        "Archetypes", &OstrakArchetypesConfig::Archetypes, 0x100000, nullptr, nullptr);
}

void OstrakArchetypesConfig::Clear()
{
    for (OstrakArchetypeData* record : Archetypes)
        delete record;
    // Without this the array would keep pointers to deleted records. The destructor calls Clear
    // again, and after an earlier Clear it finds an empty array and deletes nothing twice.
    Archetypes.Reset();
}
