/*
 * Registers and resets the records that describe the start of a new game: the shelter setup with
 * its parameter levels, and the set of dwellers. Each record's constructor calls its Clear, so a
 * new element starts out in the same state as a cleared one. A member added to either of those two
 * structs therefore belongs in both RegisterProperties and Clear.
 */
#include "Ostrak/Data/OstrakInitialSetup.h"

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"

RTTI_IMPLEMENT_RECORD(OstrakInitialCharacterParameterEntry, "A dweller parameter and its starting level")

void OstrakInitialCharacterParameterEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakInitialCharacterParameterEntry C;
    m->AddNameStringProperty("ParameterName", &C::ParameterName, 0, nullptr, "A dweller parameter");
    m->AddIntProperty("ParameterLevel", &C::ParameterLevel, 0, nullptr, "Its starting level");
}

RTTI_IMPLEMENT_RECORD(OstrakInitialShelterSetup, "What the shelter of a new game starts with")

void OstrakInitialShelterSetup::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakInitialShelterSetup C;
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "Name by which scenarios refer to the setup");
    m->AddNameStringProperty("LootGeneratorName", &C::LootGeneratorName, 0, nullptr,
                             "Loot generator handed to the shelter scene of a new game");
    m->AddNameStringProperty("SceneSetupName", &C::SceneSetupName, 0, nullptr,
                             "Scene setup applied to the shelter scene of a new game");
    // Each element is a name and level pair, so the array is bound as embedded objects that use
    // the properties registered for OstrakInitialCharacterParameterEntry.
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakInitialCharacterParameterEntry>>(
        "InitialParameters", &C::InitialParameters, 0x100000, nullptr, "Starting parameter levels of the dwellers");
}

// Also runs from the constructor, so it may rely only on the members having been
// default-constructed.
void OstrakInitialShelterSetup::Clear()
{
    Name = NameString();
    LootGeneratorName = NameString();
    SceneSetupName = NameString();
    InitialParameters.Reset();
}

RTTI_IMPLEMENT_RECORD(OstrakInitialDwellerSet, "The dwellers a new game starts with")

void OstrakInitialDwellerSet::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakInitialDwellerSet C;
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "Name by which scenarios refer to the set");
    m->AddNameStringProperty("IntroLocalizedText", &C::IntroLocalizedText, 0, nullptr,
                             "Localised text introducing the set's dwellers");
    // The elements are bare names, so the array takes the name-string property kind as its element
    // type instead of the embedded-object kind used for InitialParameters.
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("DwellerTemplates", &C::DwellerTemplates, 0,
                                                                       nullptr, "Templates of the dwellers to create");
}

void OstrakInitialDwellerSet::Clear()
{
    Name = NameString();
    IntroLocalizedText = NameString();
    DwellerTemplates.Reset();
}
